// The builder's T-quote board without windows: the 657-byte board row (the shared T-board row of
// OrderKitCore, KrQuoteBoardRows.h, with the bar ratios of the chosen column at bytes 288 and 645), the rows
// of one underlying and month formed from the option price rows (1104) and figure rows (1105) through an
// index by trade code, the bar ratios, the column heads (defaults, a show-settings record turned into heads,
// the field id -> column id and offset table) and the column widths.
// Called by the builder window (ComboBuilder.dll) and its tests; portable, no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrComboKinds.h"
#include "KrLayoutRecords.h"
#include "KrQuoteBoardRows.h"
#include "KrQuoteRows.h"

namespace krbuilder {

// The board row: call half 0-307, strike block 308-348, put half 349-656 (put fields 349 further on).
typedef KR_TBoardRow KR_struTQuoteRow;
const int kTQuoteRowSize = 657;
const int kCallBarAt = 288;  // double: the call half's bar ratio
const int kPutBarAt = 645;   // double: the put half's bar ratio
const int kPutShift = 349;

// The bar ratios of a row.
double CallBarRatio(const KR_struTQuoteRow& row);
double PutBarRatio(const KR_struTQuoteRow& row);

// What one rebuild reads. records: the current underlying's basic rows of the current month, in list order;
// strikes: the strike list in board order (one board row each). The price and figure rows are the held
// answer arrays (null with a count of 0 when none).
struct TQuoteInput {
  const std::vector<KR_struStrikeRow>* strikes = nullptr;
  const std::vector<const KRMD_struOptionBasicInfo*>* records = nullptr;
  const KRMD_struOptionSnapshot* prices = nullptr;
  int priceCount = 0;
  const KRMD_struOptionIndicator* figures = nullptr;
  int figureCount = 0;
  int barColumn = 18;  // the field id whose figures are drawn as bars
};

// Forms one zeroed row per strike row (rows resized to the strike count; its storage only grows): the strike
// block and the halves from the basic rows whose strike text and adjustment letter equal the strike row's,
// the prices from the price row of the same trade code and the figures from its figure rows (the half chosen
// by the 7th character of the row's trade code; unknown figure ids ignored), then the bar ratios. Bytes the
// board does not define stay zero.
void BuildTQuoteRows(const TQuoteInput& in, std::vector<KR_struTQuoteRow>& rows);

// The bar ratios of the field id over all rows and both halves (see KrComboTQuote.cpp for the rule): ratio
// = value / maximum + 0.0000005, signed; 0 for every row when the maximum is 0 (below 0.0000001 for the
// change and change percent); ids outside the bar table leave the ratios as they are. Returns whether the id
// is in the table.
bool ComputeBarRatios(std::vector<KR_struTQuoteRow>& rows, int fieldId);

// The basic rows of one month (characters 7 to 10 of the trade code), in list order.
std::vector<const KRMD_struOptionBasicInfo*> MonthRecords(const std::vector<const KRMD_struOptionBasicInfo*>& records,
                                                          const std::string& month);
// The distinct months of the records, sorted.
std::vector<std::string> SortedMonths(const std::vector<const KRMD_struOptionBasicInfo*>& records);
// The strike rows of the records (text, adjustment letter), de-duplicated and sorted in the board's order.
std::vector<KR_struStrikeRow> StrikeRowsOf(const std::vector<const KRMD_struOptionBasicInfo*>& records, bool ascending);

// ---- columns --------------------------------------------------------------------------------------------
// Column ids of the two empty heads shown when a side has no column.
const int kEmptyCallHeadId = 9425;
const int kEmptyPutHeadId = 11347;
// Whether a field id has a place in the board row (0-10, 12-14, 18, 21, 601-605, 607-609, 616-619).
bool IsBoardField(int fieldId);
// Turns field ids into column ids, offsets and sizes for one side: a call head's id is the field's id (601-619
// map to 24-36), a put head's the call id + 40 for the price fields and + 38 for the figures, its offset 349
// further on; the size 16 for field 0, 32 for field 1, 8 for the rest. Heads of other ids are left unchanged.
void MapShowColumns(bool callSide, KRGRIDCTRL_HEAD* heads, int count);
// The field id of a board column id (either side); -1 for an id that is not a board column.
int FieldOfColumn(int columnId);
// The default heads (no show settings): four call heads, the five middle heads, four put heads in mirror
// order.
void SetDefaultBoardColumns(std::vector<KRGRIDCTRL_HEAD>& call, std::vector<KRGRIDCTRL_HEAD>& middle,
                            std::vector<KRGRIDCTRL_HEAD>& put);
std::vector<KRGRIDCTRL_HEAD> MiddleBoardHeads();
// The heads of a show-settings record: its call heads and its put heads (reversed for side link 1), mapped;
// a side without heads gets one empty head (column ids 9425 and 11347). At most 40 per side; a head whose id
// has no place in the row reads nothing (offset and size 0).
void ShowSetBoardHeads(const KR_SelfHelpShowSet& record, std::vector<KRGRIDCTRL_HEAD>& call,
                       std::vector<KRGRIDCTRL_HEAD>& put);
// The board's font size of a record: its size, or 15 below 1.
int ShowSetFontSize(const KR_SelfHelpShowSet& record);

// The widths of the side columns for a board width: half = (width - 200) / 2 (never below 0), each side's
// columns half / count pixels and the first (half mod count) one more. calls then puts; empty for a width of
// 0 or less or no columns.
std::vector<int> SetBoardColumnWidths(int boardWidth, int calls, int puts);

}  // namespace krbuilder
