// The request-served sets of the market data layer, their byte work kept portable: the ETF list with its
// creation baskets (answer 1031), the option basic information (answer 1032) with its hand-out by code
// records, the option statistics (answer 1310) and their 12-byte rows, and the translation of a window's
// option code records into contract numbers. No Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "FeedRows.h"
#include "KrCodeTable.h"

// The most code records (or statistic item ids) one window request may name; larger requests are refused.
enum { KR_MAX_REQUEST_RECORDS = 10000 };

// A zero-terminated text of at most n bytes (the bytes need not hold a zero).
std::string KR_FixedText(const char* p, size_t n);

// ---------------------------------------------------------------------------------------------
// ETF list
// ---------------------------------------------------------------------------------------------
struct KR_EtfEntry {
  KRMD_struETFInfo info;
  std::vector<KRMD_struETFBasket> basket;
};

// One 1031 answer cut into its ETFs: each record, in order, owns the next basket rows its count says.
struct KR_EtfCut {
  std::vector<std::pair<std::string, KR_EtfEntry>> etfs;  // code text (record offset 1) -> entry
  int shortRecords = 0;  // records whose count ran past the basket rows: they got the rows that were there
};

// records: nRecords rows of recordSize bytes; baskets: nBaskets rows of basketSize bytes (rows brought to
// 112 and 77 bytes: cut, or padded with zeros). Null arrays or negative counts count as no rows. A record
// whose count is negative owns no rows; records without a code are kept under the empty text. Each kept
// record's count (offset 108) is the number of rows it got.
KR_EtfCut KR_CutEtfAnswer(const char* records, int nRecords, int recordSize, const char* baskets, int nBaskets,
                          int basketSize);

// The ETFs held, by code in code order. An answer replaces the entries it carries; the others stay.
class CKR_EtfBook {
 public:
  // The number of ETFs the cut replaced or added.
  int Apply(KR_EtfCut&& cut);
  int Count() const { return int(m_etfs.size()); }
  int BasketTotal() const;
  const KR_EtfEntry* Find(const std::string& code) const;
  // Every record in code order, into a new[] zero-filled array of (Count() + 2) records; null when empty.
  char* NewRecords() const;
  // Every basket row, ETF by ETF in code order, into a new[] zero-filled array of (BasketTotal() + 2)
  // rows; null when no ETF is held.
  char* NewBaskets() const;

 private:
  std::map<std::string, KR_EtfEntry> m_etfs;
};

// ---------------------------------------------------------------------------------------------
// Option basic information
// ---------------------------------------------------------------------------------------------
class CKR_BasicInfoSet {
 public:
  // Takes n rows of rowSize bytes (brought to 220 bytes); a null array or n below 0 gives no rows.
  void Assign(const char* rows, int n, int rowSize = int(sizeof(KRMD_struOptionBasicInfo)));
  void Clear();
  int Count() const { return int(m_rows.size()); }
  // Index of the first record whose code text (offset 0) is code, or -1.
  int Find(const std::string& code) const;
  // All records, or one slot per code record (76-byte option code records, text at offset 0; a code
  // without a record gives a zero slot), into a new[] zero-filled array of n x 220 + 10 bytes. n is set
  // to the number of records or slots; null when n is 0.
  char* NewHandOut(const char* codes, int codeCount, int& n) const;

 private:
  std::vector<KRMD_struOptionBasicInfo> m_rows;
  std::unordered_map<std::string, int> m_byCode;
};

// The contract numbers of a window's option code records (76 bytes each, code text at offset 0) found
// among the code table's first code texts, in the order of the records; codes not found are left out.
std::vector<int32_t> KR_ContractNumbersOf(const CKR_CodeTable* table, const char* records, int count);

// ---------------------------------------------------------------------------------------------
// Option statistics
// ---------------------------------------------------------------------------------------------
#pragma pack(push, 1)
// One statistic row handed to windows.
struct KR_struStatRow {
  int32_t nItemId;
  int64_t iValue;
};
#pragma pack(pop)
static_assert(sizeof(KR_struStatRow) == 12, "statistic row is 12 bytes");

// The three groups of the last 1310 answer.
struct KR_StatAnswer {
  std::vector<int32_t> numbers, ids;
  std::vector<int64_t> values;
  // Reads the groups (rows of the given sizes; int rows and value rows shorter than their field give
  // no rows). Counts below 0 or null arrays give empty groups.
  void Read(const char* g0, int n0, int s0, const char* g1, int n1, int s1, const char* g2, int n2, int s2);
  // The rows windows get: {id i, value i} for i below the fewer of ids and values.
  std::vector<KR_struStatRow> Rows() const;
};
