// The option T-board's rows and columns, shared by the boards that show one underlying and one month with
// the calls left, the strike in the middle and the puts right: the packed 657-byte row the T-grid reads,
// strike texts, the row forming over the basic information, the snapshots (1104) and the indicators (1105)
// indexed by trade code, the column heads (defaults, a saved column set turned into both halves), the
// column chooser's catalogue, days to expiry, the free trend-window instance and the saved selection.
// Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FeedRows.h"
#include "KrLayoutRecords.h"
#include "KrMarketCodes.h"
#include "KrOptionBoard.h"
#include "KrQuoteRows.h"

#pragma pack(push, 1)
// The figures of one half (call or put) of a row, 288 bytes. Prices and quantities are 64-bit integers
// (prices in 1/10000), the change and its percent doubles.
struct KR_TBoardHalf {
  char szCode[16];       // contract code
  char szTradeCode[24];  // trade code
  char szName[32];       // contract name
  int64_t iLast;
  double dChangePct;
  double dChange;  // in price units
  int64_t iBid1, iAsk1, iBidVol1, iAskVol1;
  int64_t iGreeks[5];  // 601 Delta, 602 Theta, 603 Gamma, 604 Vega, 605 Rho
  int64_t iPreSettle, iSettle, iOpen, iHigh, iLow;
  int64_t iOpenInterest, iOpenInterestChange;
  int64_t iValue616, iValue617, iValue618, iValue619;  // premium rate, intrinsic, time value, exercise value
  int64_t iValue609;                                   // theoretical price
  int64_t iValue607, iValue608;                        // volatility, implied volatility
  int64_t iVolume;
};

// One strike row: the call half, the strike block, the put half.
struct KR_TBoardRow {
  KR_TBoardHalf call;
  char zero288[8];
  int32_t nCallMoneyness;  // 1 in the money, 0 at, -1 out (0 without an underlying snapshot)
  int32_t nCallExpiry;     // YYYYMMDD
  int32_t nCallExercise;   // YYYYMMDD
  int64_t iStrike;
  int32_t nAtTheMoney;  // 1 on the row nearest the underlying's last price
  char cAdjust;         // the trade code's contract letter
  char szUnderlyingCode[8];
  char szUnderlyingName[16];
  int32_t nFourDecimals;  // 1 when the strike text has four decimals
  KR_TBoardHalf put;
  int32_t nPutExpiry;
  int32_t nPutExercise;
  char zero645[8];
  int32_t nPutMoneyness;
};
#pragma pack(pop)

static_assert(sizeof(KR_TBoardHalf) == 288, "T-board half");
static_assert(offsetof(KR_TBoardHalf, iLast) == 72 && offsetof(KR_TBoardHalf, dChangePct) == 80 &&
                  offsetof(KR_TBoardHalf, iBid1) == 96 && offsetof(KR_TBoardHalf, iAskVol1) == 120 &&
                  offsetof(KR_TBoardHalf, iGreeks) == 128 && offsetof(KR_TBoardHalf, iPreSettle) == 168 &&
                  offsetof(KR_TBoardHalf, iLow) == 200 && offsetof(KR_TBoardHalf, iOpenInterestChange) == 216 &&
                  offsetof(KR_TBoardHalf, iValue616) == 224 && offsetof(KR_TBoardHalf, iValue609) == 256 &&
                  offsetof(KR_TBoardHalf, iValue607) == 264 && offsetof(KR_TBoardHalf, iVolume) == 280,
              "T-board half fields");
static_assert(sizeof(KR_TBoardRow) == 657, "T-board row");
static_assert(offsetof(KR_TBoardRow, nCallMoneyness) == 296 && offsetof(KR_TBoardRow, nCallExpiry) == 300 &&
                  offsetof(KR_TBoardRow, nCallExercise) == 304 && offsetof(KR_TBoardRow, iStrike) == 308 &&
                  offsetof(KR_TBoardRow, nAtTheMoney) == 316 && offsetof(KR_TBoardRow, cAdjust) == 320 &&
                  offsetof(KR_TBoardRow, szUnderlyingCode) == 321 && offsetof(KR_TBoardRow, szUnderlyingName) == 329 &&
                  offsetof(KR_TBoardRow, nFourDecimals) == 345 && offsetof(KR_TBoardRow, put) == 349 &&
                  offsetof(KR_TBoardRow, nPutExpiry) == 637 && offsetof(KR_TBoardRow, nPutExercise) == 641 &&
                  offsetof(KR_TBoardRow, nPutMoneyness) == 653,
              "T-board row fields");

namespace krtboard {

enum { kRowSize = 657, kMaxHeads = 40, kInstanceLimit = 200 };

// Column value types of the grid.
enum { kTypeDate = 31002, kTypeDouble = 31004, kTypeText = 31006, kTypeInt64 = 31007, kTypePrice = 31009 };

// A text field up to its first zero byte, never past its width.
std::string Field(const char* field, size_t width);

// Strike / 10000 (+0.0000005) with four decimals when the underlying kind text is exactly "EBS" or "30",
// else three.
std::string StrikeText(const KRMD_struOptionBasicInfo& r);
bool FourDecimals(const KRMD_struOptionBasicInfo& r);
// Trade code characters 7 to 10 (YYMM) and 11 (the contract letter).
std::string MonthOf(const KRMD_struOptionBasicInfo& r);
char AdjustOf(const KRMD_struOptionBasicInfo& r);
// The strike entry of a record (text and letter, not a repeat).
KR_struExercisePrice StrikeEntry(const KRMD_struOptionBasicInfo& r);

// The basic information's records (count of them from basics) grouped by underlying name, names in the order
// of first appearance, records in list order.
typedef std::vector<std::pair<std::string, std::vector<const KRMD_struOptionBasicInfo*>>> UnderlyingIndex;
void IndexUnderlyings(const char* basics, int count, UnderlyingIndex& out);
// The months (YYMM) of records, each once, in the order of first appearance (not sorted).
std::vector<std::string> MonthsOf(const std::vector<const KRMD_struOptionBasicInfo*>& records);
// The first option code record (1012) of a trade code among count records; null when there is none.
const CKRDCM_struOptionMarketCode* CodeOf(const char* codes, int count, const char* tradeCode);

// What the rows are formed from. records: the current underlying's records of the current month (any order);
// strikes: the strike list (one row each, in order). hasUnderlying: an underlying snapshot exists, with its
// last price (1/10000).
struct FormInput {
  const std::vector<KR_struExercisePrice>* strikes = nullptr;
  const std::vector<const KRMD_struOptionBasicInfo*>* records = nullptr;
  const KRMD_struOptionSnapshot* snapshots = nullptr;
  int snapshotCount = 0;
  const KRMD_struOptionIndicator* indicators = nullptr;
  int indicatorCount = 0;
  bool hasUnderlying = false;
  uint32_t underlyingLast = 0;
};
// Forms one row per strike entry into rows (resized, every row zeroed first). Snapshots and indicators are
// found through an index by trade code built once per call; records through one by strike text and letter.
void FormRows(const FormInput& in, std::vector<KR_TBoardRow>& rows);

// ---- columns
// A head with the shown flag set.
KRGRIDCTRL_HEAD Head(const char* title, int type, int offset, int size, int decimals, int width, int id, int align);
// The middle column "C <行权价> P" over the strike.
KRGRIDCTRL_HEAD MiddleHead();
// The board's 14 default heads for each half (same names, the put offsets and ids on the right).
void DefaultHeads(std::vector<KRGRIDCTRL_HEAD>& call, std::vector<KRGRIDCTRL_HEAD>& put);
// Where a saved column id puts its value on each half; false for an id outside the table.
struct Slot {
  int id, size, callOffset, callId, putOffset, putId;
};
bool SlotOf(int savedId, Slot* out);
// A saved column set turned into the two halves: name, type, decimals, width, shown flag and display code
// from the saved head, size, offsets and ids from the slot table. At most kMaxHeads are taken; ids outside
// the table are skipped and listed in skipped. False when nothing usable was given.
bool FillListHeads(const KRGRIDCTRL_HEAD* saved, int count, std::vector<KRGRIDCTRL_HEAD>& call,
                   std::vector<KRGRIDCTRL_HEAD>& put, std::vector<int>* skipped = nullptr);
// The column chooser's catalogue (33 heads) and its default shown set (14) for this board.
std::vector<KRGRIDCTRL_HEAD> ChooserCatalogue();
std::vector<KRGRIDCTRL_HEAD> ChooserDefaults();

// ---- the rest
// Whole days from today (YYYYMMDD) to the expiry date (YYYYMMDD); 0 when past, today, or either is not a
// calendar date.
int DaysLeft(int expiry, int today);
// The same count, but -1 when either is not a calendar date (for a text that shows "-" then).
int DaysLeftOrInvalid(int expiry, int today);
// The next instance number, from counter on, that is not among the open ones (199 wraps to 0). counter
// receives it. -1 (counter unchanged) when kInstanceLimit numbers were tried and all are open.
int NextFreeInstance(int& counter, const std::set<int64_t>& open);
// Copies text into a field of width bytes: at most width - 1 bytes, never ending inside a two-byte GBK
// character; the rest zero.
void CopyGbk(char* field, size_t width, const std::string& text);
// The saved selection record: underlying name (cut by CopyGbk) and month, each only when not empty.
KR_MarketQuoteSaveData SaveRecord(const std::string& underlying, const std::string& month);

}  // namespace krtboard
