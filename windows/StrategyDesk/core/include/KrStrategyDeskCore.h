// StrategyDeskCore: the strategy window's rules without windows. The selection lists from the option basic
// records, the code table of a selection, the quote list and the request head, the legs of a candidate row,
// the kind panel's texts, the figures of the candidate grid's cells, and for orders: the confirmation texts,
// the opening trade type, the leg records of a row, the monitored-rows entries and their map, and the row a
// met condition opens. No Windows header: it builds for the program and natively.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrComboHoldingsCore.h"  // MonitorSettings, the code tables of the dialogs
#include "KrHeads.h"
#include "KrLegBookRecords.h"
#include "KrMarketCodes.h"
#include "KrPlaybookCore.h"

namespace krstrategy {

enum {
  kBasicSize = 220,  // option basic record (1032)
  kCodeSize = 76,    // option code record (1012)
  kRowSize = 474,    // candidate row
};
static_assert(sizeof(KRMD_struOptionBasicInfo) == kBasicSize, "basic record");
static_assert(sizeof(CKRDCM_struOptionMarketCode) == kCodeSize, "code record");
static_assert(sizeof(KR_struPolicyCode) == kRowSize, "candidate row");

// A fixed text field as a string (up to its first zero byte).
std::string Field(const char* p, size_t n);
// The four characters of the trade code that give the expiry month (record bytes 23..26).
std::string MonthOf(const KRMD_struOptionBasicInfo& b);

// ---- selection bar
// The underlying names (+72) of the records, each once, in the order they first occur.
std::vector<std::string> Underlyings(const KRMD_struOptionBasicInfo* b, int n);
// The expiry months of the records, each once, in the order they first occur (whatever the underlying).
std::vector<std::string> Months(const KRMD_struOptionBasicInfo* b, int n);
// The code records whose name (+40) contains the underlying's name (empty name: none).
std::vector<CKRDCM_struOptionMarketCode> UnderlyingCodes(const CKRDCM_struOptionMarketCode* codes, int n,
                                                         const std::string& underlying);

// ---- monitor page
// The records of the selected underlying and month, in data order.
std::vector<KRMD_struOptionBasicInfo> CodeTable(const KRMD_struOptionBasicInfo* b, int n,
                                                const std::string& underlying, const std::string& month);
// For each record of the table the first code record with the same trade code or the same first text.
std::vector<CKRDCM_struOptionMarketCode> QuoteList(const CKRDCM_struOptionMarketCode* codes, int nCodes,
                                                  const KRMD_struOptionBasicInfo* table, int nTable);
// The head of a market request of `count` 76-byte code records for a window, answered with 1925, dated
// with one local clock reading.
__KR_ReqHead_Normal QuoteHead(int kind, int count, int32_t wnd, int date, int time);
// The option basic records of the legs of row r (two at most, in data order). Without rows: the first
// record of the selection. A row index outside the rows: none.
std::vector<KRMD_struOptionBasicInfo> LegsOfRow(const KR_struPolicyCode* rows, int nRows, int r,
                                                const KRMD_struOptionBasicInfo* b, int n,
                                                const std::string& underlying, const std::string& month);

// ---- kinds
bool IsTwoLegKind(int kind);  // 5..8
int RowHeightOf(int kind);    // 50 for two legs, 28 otherwise
// The kind panel's texts of a row's maximum gain and loss ("无限" for the unlimited marker).
std::string GainText(double v);
std::string LossText(double v);
// A maximum gain or loss in the grid: "∞", "-∞" or "%.2f".
std::string LimitText(double v);
// The figure of Greek column 9..13 of a row: both legs' values summed, times the quantity.
double GreekFigure(const KR_struPolicyCode& row, int col);
// The two lines of columns 2 (names) and 4 (prices) of a two-leg row.
std::pair<std::string, std::string> TwoLines(const KR_struPolicyCode& row, int col);

// ---- orders
struct Confirmation {
  std::string action, first, second;
};
// The three texts of the order confirmation of row for a kind (the second line empty for one leg).
Confirmation ConfirmTexts(int kind, const KR_struPolicyCode& row);
// The order code of a kind: 6 buying (1, 3, 7, 8), 7 selling (2, 4, 5, 6), `keep` for another kind.
int OrderCodeOf(int kind, int keep);
int LegCountOf(int kind);  // 2 for 5..8, else 1
// The two zeroed leg records of a row (code, name, market, unit 1).
void OrderLegs(const KR_struPolicyCode& row, __KR_BasketStock legs[2]);

// The value of the monitored-rows map: the 57-byte condition and the first leg's code (89 bytes, as LegBook
// reads them), and beside them the second leg's code and the strategy the row belongs to.
struct MonitorEntry {
  krcombo::PositionMonitorEntry image;
  char secondCode[32];
  int64_t strategyId;
};
// The entry of row for the settings (a "=" keeps the typed threshold; see ParseThreshold).
MonitorEntry MakeEntry(const krcombo::MonitorSettings& s, const KR_struPolicyCode* row, int64_t strategyId);
// The row (0-based) whose legs are the entry's, if the rows are of the entry's strategy: the entry's own
// row number first, then any other; -1 when none.
int TriggeredRow(const KR_struPolicyCode* rows, int n, int64_t rowsStrategy, int key, const MonitorEntry& e);
// The report of a triggered open for a kind and the row's underlying name ("" for another kind).
std::string TriggerText(int kind, const std::string& underlyingName);

// The monitored rows by 1-based row number, behind one lock.
using MonitorMap = krcombo::KrMonitorMap<int, MonitorEntry>;

}  // namespace krstrategy
