// The option watch list's rules without windows: the 300-byte display row both pages show, the column
// catalogue and its defaults, the check of a saved column set, the ranking request body and paging with
// the wheel, the rows built from ranking or own-list codes and the maintained prices (1104), indicators
// (1105) and basic information (1032), the cell colours and the "-" rule, the own list's add and remove,
// and the saved window state's rules. Portable (no Windows header); the Watchlist window library calls it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KrLayoutRecords.h"

#pragma pack(push, 1)
// One row of the watch-list grids; prices in 1/10000 as the market data layer gives them.
struct WatchOptionRow {
  char szCode[16];          // 0   contract code
  char szName[32];          // 16
  int64_t iLast;            // 48
  double dChangePct;        // 56
  double dChange;           // 64
  int64_t iBid;             // 72
  int64_t iAsk;             // 80
  int64_t iBidVolume;       // 88
  int64_t iAskVolume;       // 96
  int64_t iGreeks[5];       // 104 delta, theta, gamma, vega, rho (601-605)
  int64_t iPreSettle;       // 144
  int64_t iSettle;          // 152
  int64_t iOpen;            // 160
  int64_t iHigh;            // 168
  int64_t iLow;             // 176
  int64_t iOpenInterest;    // 184
  char szUnderlyingCode[8];   // 192
  char szUnderlyingName[16];  // 200
  int64_t iStrike;          // 216
  int32_t nExpireDate;      // 224
  int32_t nExerciseDate;    // 228
  int64_t iOpenInterestChange;  // 232 (indicator 21)
  int64_t iValue616;        // 240 premium
  int64_t iValue617;        // 248 intrinsic value
  int64_t iValue618;        // 256 time value
  int64_t iValue619;        // 264 exercise value
  int64_t iValue609;        // 272 theoretical price
  int64_t iValue607;        // 280 volatility
  int64_t iValue608;        // 288 implied volatility
  int32_t nOwn;             // 296 1: the contract is in the own list
};
#pragma pack(pop)
static_assert(sizeof(WatchOptionRow) == 300, "watch row");
static_assert(offsetof(WatchOptionRow, iLast) == 48 && offsetof(WatchOptionRow, iGreeks) == 104 &&
                  offsetof(WatchOptionRow, iPreSettle) == 144 && offsetof(WatchOptionRow, szUnderlyingCode) == 192 &&
                  offsetof(WatchOptionRow, iStrike) == 216 && offsetof(WatchOptionRow, nExerciseDate) == 228 &&
                  offsetof(WatchOptionRow, iOpenInterestChange) == 232 && offsetof(WatchOptionRow, iValue608) == 288 &&
                  offsetof(WatchOptionRow, nOwn) == 296,
              "watch row fields");

namespace krwatch {

enum { kRowSize = 300, kRowNumberId = 8997, kMaxMenuItems = 10, kFirstMenuCommand = 1325 };
enum { kCodeBytes = 76, kSnapshotBytes = 292, kIndicatorBytes = 92, kBasicBytes = 220 };

// ---- columns
// The chooser's 34 heads in order; the first 21 are the default set of both pages.
const std::vector<KRGRIDCTRL_HEAD>& Catalogue();
std::vector<KRGRIDCTRL_HEAD> Defaults();
// The heads of a saved column set that can be shown: the id is in the catalogue, the type is one the grid
// knows and the value lies inside the row. Empty when none is left (the caller shows the defaults).
std::vector<KRGRIDCTRL_HEAD> UsableHeads(const KRGRIDCTRL_HEAD* saved, int count);
// Fixed columns of a set of n heads: min(n, 3).
inline int FixedColumns(int n) { return n < 3 ? n : 3; }

// ---- paging of the ranking
struct Paging {
  int first = 1;    // first row number shown (1-based)
  int last = 0;     // last row number shown
  int visible = 0;  // rows the page shows
  int total = 0;    // options listed
};
// The first row of the last page of total rows by pages of visible.
int LastPageStart(int total, int visible);
// One wheel step: down (away == false) by notches pages, wrapping to the top after the end; up one page,
// wrapping to the last page from the first. False (nothing changed) with no visible rows or no options.
bool Wheel(Paging& p, bool away, int notches);
// The 16-byte body of a ranking request.
struct RankingBody {
  int32_t nSortFieldId, nOrder, nFirstRank, nRowCount;
};
static_assert(sizeof(RankingBody) == 16, "ranking body");

// ---- rows
// What the rows are built from: the maintained tables as the market data layer hands them out.
struct Tables {
  const char* snapshots = nullptr;  // 1104, 292 bytes each
  int snapshotCount = 0;
  const char* indicators = nullptr;  // 1105, 92 bytes each
  int indicatorCount = 0;
  const char* basics = nullptr;  // 1032, 220 bytes each
  int basicCount = 0;
};
// One row per ranking row (76-byte code records: code at 0, name at 40), completed from the tables; the
// own flag set when the code is in the own list (the name not compared).
void BuildRankingRows(const char* codes, int count, const Tables& t, const std::vector<struOneselfOption>& own,
                      std::vector<WatchOptionRow>& rows);
// One row per own entry in list order: code and name, prices with the change computed from the last price
// and the previous settlement, the indicators but 2, 14 and 21, and the open-interest change from the
// previous open interest of the basic information; the own flag stays 0.
void BuildOwnRows(const std::vector<struOneselfOption>& own, const Tables& t, std::vector<WatchOptionRow>& rows);
// The own page's change and percent of a last price and a previous settlement (0 and 0 when last is 0; the
// percent 0 when the settlement is 0).
void OwnChange(uint32_t last, uint32_t preSettle, double& change, double& pct);

// ---- the own list
// Appends code and name unless an entry has both already or either is empty; false when nothing was added.
bool AddOwn(std::vector<struOneselfOption>& list, const std::string& code, const std::string& name);
// Removes the first entry with this code and name; false when none has them.
bool RemoveOwn(std::vector<struOneselfOption>& list, const std::string& code, const std::string& name);
// The 76-byte code records (1012) of the own entries, in list order; entries without a code record skipped.
std::vector<char> OwnCodeRecords(const std::vector<struOneselfOption>& own, const char* codes, int count);

// ---- cells
struct CellLook {
  bool colour = false;  // the text colour below applies
  uint32_t text = 0;    // RGB as COLORREF (0x00BBGGRR)
  bool right = false;   // right-aligned
};
// The text colour and alignment of a data cell of column id for its row (null: no data).
CellLook LookOf(int columnId, const WatchOptionRow* row);
// The all-options page shows "-" for a value of (nearly) 0 in every column but 0, 1, 2, 14, 601-605 and
// 611-618.
bool DashColumn(int columnId);
bool ShowsDash(int columnId, const std::string& text);

// ---- the window
// The size of a window with a parent: 7/10 of the screen wide, the screen's height less the task bar's and
// the parent's (at least 1).
void WindowSize(int screenWidth, int screenHeight, int trayHeight, int parentHeight, int& width, int& height);

// ---- the window's saved state
struct State {
  bool linkOn = true;
  int target = 4;  // 2 order window, 4 trend chart
  bool radiosEnabled = true;
  int page = 0;
};
// The start state from the saved record (null: first run).
State StartState(const KR_SelectOptionSaveData* saved);
// The record saved at closing.
KR_SelectOptionSaveData SaveRecord(bool linkOn, bool orderSelected, bool trendSelected, int activePage);

// A text field up to its first zero, never past width.
std::string Field(const char* field, size_t width);

}  // namespace krwatch
