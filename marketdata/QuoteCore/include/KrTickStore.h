// The ticks of a trading day the market data layer keeps per watched code: the tick store with its merge
// rules, the rules that pick the ticks a window is handed, the records windows get, and the tick file a
// store is written to at exit and read back from on the same trading day. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrQuoteRows.h"

// The tick files' market numbers.
enum { KR_TICK_MARKET_OPTION = 0, KR_TICK_MARKET_STOCK = 100, KR_TICK_MARKET_FUTURE = 200 };
// Slot sizes: option and future ticks, stock ticks, compact (index) ticks.
enum { KR_TICK_SLOT = 76, KR_STOCK_TICK_SLOT = 72, KR_COMPACT_TICK_SLOT = 44 };

#pragma pack(push, 1)
// Head of a tick file, 116 bytes; the file goes on with one 181-byte code row and the ticks.
struct KR_struTickFileHead {
  int32_t nDate;  // trading date, yyyymmdd
  int32_t nZero;
  int32_t nCollectedPeriod;  // the period the ticks were collected with
  int32_t nHeadSize;         // 116
  int32_t nCodeCount;        // 1
  int32_t nCodeSize;         // 181
  int32_t nTickCount;
  int32_t nTickSize;  // 76 options and futures, 72 stocks, 44 compact ticks
  char szMagic[84];   // "KRTICKDATA20140613"
};
#pragma pack(pop)
static_assert(sizeof(KR_struTickFileHead) == 116, "");
static_assert(offsetof(KR_struTickFileHead, nCollectedPeriod) == 8, "");
static_assert(offsetof(KR_struTickFileHead, nTickCount) == 24, "");
static_assert(offsetof(KR_struTickFileHead, szMagic) == 32, "");
static_assert(sizeof(KRMD_struSecurityCode) == 181, "");

#define KR_TICKFILE_MAGIC "KRTICKDATA20140613"
enum { KR_TICKFILE_MAX_TICKS = 1000000, KR_TICKFILE_MAX_RECORD = 4096 };

// Where a push goes into a store that holds ticks.
enum KR_TickMergeRule {
  // Options and full stock ticks: a push that brings no tick later than the last held one is dropped;
  // a push starting on a held tick's time overwrites from that tick on, else it follows the last held
  // tick not later than its first row.
  KR_MERGE_OVERWRITE_EQUAL,
  // Futures and compact stock ticks: the push follows the last held tick older than its first row; a
  // push whose first row has the time of a held tick, or is older than every held tick, is dropped.
  KR_MERGE_AFTER_OLDER,
};

// One code's ticks in time order, in fixed-size slots (the time of day at byte 4 of each). The store
// grows geometrically, finds its merge point by binary search and copies only the kept ticks when it
// grows, so filling it with a day of pushes costs time and memory linear in its ticks.
class CKR_TickStore {
 public:
  explicit CKR_TickStore(int slotSize = KR_TICK_SLOT);
  CKR_TickStore(const CKR_TickStore&) = delete;
  CKR_TickStore& operator=(const CKR_TickStore&) = delete;

  KRMD_struSecurityCode code;  // the code's row: from its tick file, or at exit from the code list
  int period = 0;              // the tick spacing asked for the code (seconds, 0 every tick)
  int collected = -1;          // the spacing the held ticks were collected with; -1 when not known

  int SlotSize() const { return m_slot; }
  int Count() const { return m_count; }
  // Ticks read from the code's tick file.
  int Loaded() const { return m_loaded; }
  void SetLoaded(int n) { m_loaded = n < 0 ? 0 : n; }
  // True while the store has a tick array (also when emptied).
  bool HasArray() const { return m_rows != nullptr; }
  const char* Row(int i) const { return m_rows.get() + size_t(i) * size_t(m_slot); }
  int32_t Time(int i) const;
  // Time of the last tick; 0 when the store is empty.
  int32_t LastTime() const { return m_count > 0 ? Time(m_count - 1) : 0; }

  // Replaces every tick by n rows of the slot size (a new slot size when slotSize > 0).
  void Assign(const char* rows, int n, int slotSize = 0);
  // Keeps the first n ticks (the rows stay allocated).
  void CutTo(int n);
  // Merges a push of n rows of one code, each of the slot size. The number of rows taken: 0 when the
  // push was dropped. *sorted is set when the push was not in time order and was sorted stably first.
  int Merge(const char* rows, int n, KR_TickMergeRule rule, bool* sorted = nullptr);
  // Frees the tick array.
  void Release();

  // Measurements: bytes copied by growth so far, and the allocated slots.
  uint64_t BytesMoved() const { return m_moved; }
  int Capacity() const { return m_capacity; }

 private:
  // Room for n slots, keeping the first keep slots.
  void Reserve(int n, int keep);
  int m_slot;
  int m_count = 0;
  int m_capacity = 0;
  int m_loaded = 0;
  uint64_t m_moved = 0;
  std::unique_ptr<char[]> m_rows;
};

// Index of the first held tick whose time is not below t (binary search).
int KR_TickLowerBound(const CKR_TickStore& s, int32_t t);
// Index of the first held tick whose time is above t.
int KR_TickUpperBound(const CKR_TickStore& s, int32_t t);

// ---------------------------------------------------------------------------------------------
// Picking the ticks a window is handed
// ---------------------------------------------------------------------------------------------
enum KR_TickPick {
  KR_PICK_NONE,
  KR_PICK_ALL,               // every tick
  KR_PICK_FIRST_PER_PERIOD,  // the first tick of every period (seconds of the day / period)
  KR_PICK_LAST_PER_MINUTE,   // the last tick of every minute
  KR_PICK_RISING_VOLUME,     // every tick, a tick whose cumulative volume does not rise replacing the last
};
struct KR_TickPickRule {
  KR_TickPick pick;
  int period;        // seconds, for KR_PICK_FIRST_PER_PERIOD
  int volumeOffset;  // the int64 cumulative volume's byte offset, for KR_PICK_RISING_VOLUME
};

// The rule for a code's requested period in a window's notice: every tick for 0 and 300 (and any other
// spacing), the first tick of each 5, 10, 15, 30 or 60 seconds.
KR_TickPickRule KR_PickForPeriod(int period);
// The spacing a future window's selector asks for: 0, 5, 10, 15, 0, 60, 300; other selectors 0.
int KR_FuturePeriodOfSelector(int selector);
// The spacing an option or stock window's tick mode asks for: 0, 5, 10, 15, 30, 60, 300; other 0.
int KR_PeriodOfTickMode(int mode);
// Seconds since midnight of a time HHMMSSmmm.
int KR_TickSecondOfDay(int32_t time);

// Appends to out the indexes of the held ticks a rule hands out among those whose time is above 0 and
// above since. Rows already in out (other codes) are never replaced.
void KR_PickTicks(const CKR_TickStore& s, int32_t since, const KR_TickPickRule& rule, std::vector<int>& out);

// ---------------------------------------------------------------------------------------------
// Records handed to windows. code is the code's row of the shared list, or null when the list does
// not hold it: the future record is then zero, the others are left as they were.
// ---------------------------------------------------------------------------------------------
void KR_FutureTickData(const KRMD_struSecurityCode* code, const char* tick76, CKRMD_struFutureTickData* out);
void KR_OptionTickData(const KRMD_struSecurityCode* code, const char* tick76, CKRMD_struOptionTickData* out);
void KR_StockTickData(const KRMD_struSecurityCode* code, const char* tick72, KR_struStockTickData* out);
// A compact tick leaves the fields it lacks (at 64 and from 104 on) as they were.
void KR_CompactTickData(const KRMD_struSecurityCode* code, const char* brief44, KR_struStockTickData* out);

// The records of many ticks at once, as the maintainers hand them out: the bytes the four functions above
// write, tick by tick, at memory speed. A record's head (texts and market) is the same for every tick of a
// code and is made once; each tick's bytes then go in by one block copy (three for a compact tick).
enum KR_TickRecordForm {
  KR_RECORD_FUTURE,   // CKRMD_struFutureTickData, 132 bytes, from 76-byte ticks
  KR_RECORD_OPTION,   // CKRMD_struOptionTickData, 148 bytes, from 76-byte ticks
  KR_RECORD_STOCK,    // KR_struStockTickData, 128 bytes, from 72-byte ticks
  KR_RECORD_COMPACT,  // KR_struStockTickData, 128 bytes, from 44-byte compact ticks
};
// The record size of a form; 0 for another value.
int KR_TickRecordSize(KR_TickRecordForm form);
// Writes n records, one after the other from out, of the held ticks of s whose indexes picks lists, each
// the bytes the form's function above writes for that tick. fresh: out is a new array that holds no record
// yet, so the bytes that function leaves as they were (all of a record whose code is null; a compact
// record's fields at 64 and from 104 on) are zeroed, as in a zero-filled array; otherwise they are left.
// The picks must be indexes of held ticks, and s's slot size that of the form.
void KR_WriteTickRecords(KR_TickRecordForm form, const KRMD_struSecurityCode* code, const CKR_TickStore& s,
                         const int* picks, size_t n, bool fresh, char* out);

// ---------------------------------------------------------------------------------------------
// Tick files
// ---------------------------------------------------------------------------------------------
// The file name of a code's ticks, without folder and extension: "sz" (contract number modulo 100 is 0)
// or "sh", then the code text (the option code for options, the security code for stocks and futures).
// Empty when the code has no text or the name is not a safe file name.
std::string KR_TickFileName(int market, const KRMD_struSecurityCode& code);
// The sub-folder of a market: "Option", "stock" or "future"; null for another number.
const char* KR_TickFileFolder(int market);
// The slot size of a market's ticks for a code row (stocks: 44 when the row marks a compact index).
int KR_TickSlotSize(int market, const KRMD_struSecurityCode& code);
// A store whose ticks were collected with a coarser spacing than the one now asked is not written:
// options and futures when 0 < collected < period, stocks when 0 <= collected < period.
bool KR_TickFileSkipsWrite(int market, int period, int collected);
// The bytes of a store's file: head (trading date), code row, ticks.
void KR_BuildTickFile(const CKR_TickStore& s, int date, std::vector<char>& out);
// The bytes a file with this head must hold from its start; 0 when the head is not trusted (head size
// not 116, tick count outside 0..1,000,000, record size outside 1..4096, code row size below 0 or
// above 4096).
uint64_t KR_TickFileLength(const KR_struTickFileHead& head);
// Fills the store from a file's bytes when they are a sound file of the trading date; the slot size
// follows the market and the file's code row. 1 when filled; 0 (the store unchanged) otherwise.
int KR_ParseTickFile(const char* data, size_t len, int market, int date, CKR_TickStore& s);
