// The price family's portable part: matching window code records against a code table, the stored rows
// of the price, indicator and stock maintainers (keyed by contract), the records handed to windows, and
// the two process-wide stores the option ranking fills (option prices by contract, option indicators by
// contract and field). Portable: no Windows header. The caller guards the row stores; the two shared
// stores guard themselves (one reader-writer lock each).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KrCodeTable.h"

// ---------------------------------------------------------------------------------------------
// Matching a window's code record to a code row (index in the table, or -1)
// ---------------------------------------------------------------------------------------------
enum KR_MatchRule {
  KR_MATCH_EITHER,  // option record: (code = code or second code = second code) and market = number % 100
  KR_MATCH_BOTH,    // option record: code = code and second code = second code
  KR_MATCH_FUTURE,  // underlying record (60 bytes): its code = the row's second code
  KR_MATCH_STOCK,   // stock record (60 bytes): its code = the row's second code (the stock's code text)
};
// record: a 76-byte option code record for EITHER and BOTH, a 60-byte record otherwise. The first row (in
// list order) that matches; found through the table's indexes, walking the list only where an index's
// first row with the key does not decide.
int KR_MatchCodeRow(const CKR_CodeTable& table, KR_MatchRule rule, const char* record);

// ---------------------------------------------------------------------------------------------
// Records handed to windows
// ---------------------------------------------------------------------------------------------
enum {
  KR_OPTION_PRICE_RECORD = 292,  // 1104 (the 1109 record is 280)
  KR_OPTION_INDEX_RECORD = 92,   // 1105
  KR_STOCK_RECORD = 324,         // 1101 (the 1106 record is 332)
};
// The code row's int at 81 (the price's decimal places).
int32_t KR_CodeRowDecimals(const KRMD_struSecurityCode& row);

// An option price record (1104: 292, 1109: 280 bytes): code, second code, name (texts to their zero
// byte), market, decimals, then the wire row from its byte 4 on. out has recordSize bytes.
void KR_MakeOptionPrice(char* out, int recordSize, const char* code16, const char* second24, const char* name32,
                        int32_t market, int32_t decimals, const char* wireRow, int wireSize);
// A future price record (1103: 280, 1108: 288 bytes): code (24), name, market, decimals, wire bytes 4 on.
void KR_MakeFuturePrice(char* out, int recordSize, const char* code24, const char* name32, int32_t market,
                        int32_t decimals, const char* wireRow, int wireSize);
// The shared store's newer values over a kept 1104 record: when the store record's int at 80 is greater
// (signed), the kept record takes its bytes 76-99, 112-115, 128-143, 160-167, 200-203, 220-227 and 260-263.
void KR_MergeStorePrice(char* kept, const char* store);
// Zeroes the snapshot values of a 1104 or 1109 wire row after a market reset: bytes 8-23, 36-39 and
// 52-187 (number, time and the other fields stay).
void KR_ZeroOptionWireRow(char* row, int size);

// A stock record (324, or 332 for the second source) from a full row (264/272) or a compact row (44/52).
// market and decimals as the caller decides.
void KR_MakeStockRecord(char* out, bool second, const KRMD_struSecurityCode& row, int32_t market, const char* full,
                        const char* compact);
// Zeroes a stored stock row after a market reset (full: the day's values; compact: everything from 8 on,
// the second source's extra ints included).
void KR_ResetStockFull(char* row);
void KR_ResetStockCompact(char* row, bool second);

// The indicator id of a field id: 0-9 -> 601-610, 10-13 -> 616-619, any other -> 0.
int32_t KR_IndicatorId(int32_t fieldId);
// A 92-byte indicator record (value at 0 is 0).
void KR_MakeIndicator(char* out, const char* code16, const char* second24, const char* name32, int32_t market,
                      int32_t indicatorId, int64_t value);

// ---------------------------------------------------------------------------------------------
// Stored rows of one maintainer, keyed by contract number
// ---------------------------------------------------------------------------------------------
// The latest wire row of each contract (price maintainers; the stock maintainers keep one per form).
class CKR_RowStore {
 public:
  explicit CKR_RowStore(int rowSize) : m_size(rowSize) {}
  int RowSize() const { return m_size; }
  // Merges count rows of size bytes (the first int each row's contract number); rows of another size
  // are refused (-1). Rows whose contract has a row replace it whole. The number merged.
  int Merge(const char* rows, int count, int size);
  // The row of a contract, or null. A row reached through FindMutable counts as changed.
  const char* Find(int32_t contractNo) const;
  char* FindMutable(int32_t contractNo);
  int Count() const { return int(m_rows.size()); }
  // Calls fn on every stored row (every row counts as changed).
  void ForEach(const std::function<void(char*)>& fn);
  // Change stamps for the board reads: the stamp of the last change, and the stamp at which a contract's
  // row last changed (0: never).
  uint64_t Stamp() const { return m_stamp; }
  uint64_t ChangedAt(int32_t contractNo) const;

 private:
  int m_size;
  std::unordered_map<int32_t, std::vector<char>> m_rows;
  uint64_t m_stamp = 0, m_allAt = 0;
  std::unordered_map<int32_t, uint64_t> m_changed;
};

// The latest indicator row (16 bytes: contract, field id, value) of each (contract, field), in ascending
// (contract, field) order.
class CKR_IndicatorRows {
 public:
  // Merges count 16-byte rows; -1 for another size. The number merged.
  int Merge(const char* rows, int count, int size);
  // Calls fn(fieldId, value) for each row of the contract, ascending field ids.
  void ForContract(int32_t contractNo, const std::function<void(int32_t, int64_t)>& fn) const;
  int Count() const { return int(m_rows.size()); }
  // Change stamps, as the row store's.
  uint64_t Stamp() const { return m_stamp; }
  uint64_t ChangedAt(int32_t contractNo) const;

 private:
  std::map<std::pair<int32_t, int32_t>, int64_t> m_rows;
  uint64_t m_stamp = 0;
  std::unordered_map<int32_t, uint64_t> m_changed;
};

// ---------------------------------------------------------------------------------------------
// The shared option stores the ranking fills and the price and index maintainers read
// ---------------------------------------------------------------------------------------------
class CKR_OptionPriceStore {
 public:
  // Copies the contract's 292-byte record into out. false when there is none.
  bool Get(int32_t contractNo, char* out) const;
  // Writes one ranking value into the contract's record, making the record from the code row first.
  void Apply(const KRMD_struSecurityCode& row, int32_t fieldId, int64_t value);
  int Count() const;
  void Clear();
  // Grows with every change (Apply, Clear).
  uint64_t Version() const { return m_version.load(); }

 private:
  mutable std::shared_timed_mutex m_mx;
  std::unordered_map<int32_t, std::array<char, KR_OPTION_PRICE_RECORD>> m_records;
  std::atomic<uint64_t> m_version{0};
};

class CKR_OptionIndexStore {
 public:
  // Calls fn on the contract's 92-byte records, ascending field ids, under the read lock.
  void ForContract(int32_t contractNo, const std::function<void(const char*)>& fn) const;
  void Apply(const KRMD_struSecurityCode& row, int32_t fieldId, int64_t value);
  int Count() const;
  void Clear();
  uint64_t Version() const { return m_version.load(); }

 private:
  mutable std::shared_timed_mutex m_mx;
  std::map<std::pair<int32_t, int32_t>, std::array<char, KR_OPTION_INDEX_RECORD>> m_records;
  std::atomic<uint64_t> m_version{0};
};

CKR_OptionPriceStore& KR_SharedOptionPrices();
CKR_OptionIndexStore& KR_SharedOptionIndexes();

// Ranking value fields that go to the price store: 0, 1, 3-10, 12, 13, 16, 18, 19, 20.
bool KR_RankingFieldIsPrice(int32_t fieldId);
// Writes a ranking value into a record: mode 1 a 292-byte price record by field id, any other mode the
// value of a 92-byte indicator record (at 84). -1 for a null record, else 0.
int KR_ApplyRankingValue(char* record, int32_t fieldId, int64_t value, int mode);
// Merges ranking value rows (16 bytes: contract, field id, value) into the shared stores; rows of contracts
// the table does not hold are skipped. -1 for null rows, a count below 1 or another row size; else 0.
int KR_MergeRankingValues(const CKR_CodeTable& table, const char* rows, int count, int size,
                          CKR_OptionPriceStore& prices, CKR_OptionIndexStore& indexes);

// ---------------------------------------------------------------------------------------------
// A board's reads: the records of a list of code records, kept between reads
// ---------------------------------------------------------------------------------------------
// A board reads the records of the same list on every notice. The lists read last are kept with their
// records; a read of a kept list refreshes only the contracts whose stored rows changed since its last
// read, and builds the list again when the code table or the shared store changed, or a contract's set of
// records did. A read gives exactly what building the list afresh gives. The caller guards a cache
// together with the rows it reads; the returned records stay valid until its next call.
class CKR_BoardLists {
 public:
  explicit CKR_BoardLists(size_t keep = 8) : m_keep(keep) {}
  size_t Kept() const { return m_lists.size(); }
  // Tests: how many reads built their list from the start.
  uint64_t Builds() const { return m_builds; }

 protected:
  struct Slot {
    int32_t contract;
    int code;      // index of its code record in the list
    int at;        // its code row
    size_t first;  // its first record (index)
    int count;     // its records made from its own rows (price lists: 1 own record, 0 none, -1 the store's)
  };
  struct List {
    std::vector<char> codes;  // the list as given: its key
    std::shared_ptr<const CKR_CodeTable> table;
    uint64_t store = 0, seen = 0;  // the shared store's version and the rows' stamp it was read at
    uint64_t used = 0;
    bool built = false;
    std::vector<Slot> slots;
    std::vector<char> records;
    std::vector<int32_t> fields;  // indicator lists, per record: the field id of its own row
    std::vector<char> held;       // indicator lists, per record: its value comes from the store
  };
  // The kept list of these codes (the least recently read is dropped for a new one).
  List& Find(const char* codes, size_t bytes);
  // Whether the list must be built from the start (always when forced), and clears it then.
  bool MustBuild(List& l, const std::shared_ptr<const CKR_CodeTable>& table, uint64_t store, bool force = false);

  size_t m_keep;
  uint64_t m_clock = 0, m_builds = 0;
  std::vector<std::unique_ptr<List>> m_lists;
};

// Indicator records (92 bytes) of 76-byte option code records matched by the either-code rule: each
// contract's own rows in ascending field order, then the store's records of the contract: one with the
// indicator id and code text of a record already made updates that record's value and int at 0, any other
// is added whole.
class CKR_IndicatorLists : public CKR_BoardLists {
 public:
  using CKR_BoardLists::CKR_BoardLists;
  const std::vector<char>& Read(const std::shared_ptr<const CKR_CodeTable>& table, const CKR_IndicatorRows& rows,
                                const CKR_OptionIndexStore& store, const char* codes, int codeCount);

 private:
  void Build(List& l, const CKR_IndicatorRows& rows, const CKR_OptionIndexStore& store, int codeCount);
  bool Refresh(List& l, const Slot& s, const CKR_IndicatorRows& rows);
};

// Price records of code records (76-byte option or 60-byte underlying records) as the price maintainers
// make them: the contract's own row with the store's newer values merged, or the store's record whole
// when the contract has no row and the shape allows it.
struct KR_PriceListShape {
  KR_MatchRule rule;
  int codeRecordSize, wireSize, recordSize;
  bool future, storeMerge, storeFallback;
};
class CKR_PriceLists : public CKR_BoardLists {
 public:
  explicit CKR_PriceLists(const KR_PriceListShape& shape, size_t keep = 8) : CKR_BoardLists(keep), m_shape(shape) {}
  const std::vector<char>& Read(const std::shared_ptr<const CKR_CodeTable>& table, const CKR_RowStore& rows,
                                const CKR_OptionPriceStore& store, const char* codes, int codeCount);

 private:
  void Build(List& l, const CKR_RowStore& rows, const CKR_OptionPriceStore& store, int codeCount);
  // Makes the own record of a contract at out (with the store's newer values).
  void Make(char* out, const List& l, const Slot& s, const char* row, const CKR_OptionPriceStore& store);

  KR_PriceListShape m_shape;
};
