// The ladder's pure rules: where ScrollRowToMiddle scrolls, how the head buttons press and release in pairs,
// what a mouse move over a cell does (hover and hint), the window size for the dressed grid, where the
// proportion cell splits and what the exit question decides. The grid and the window apply them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krladder {

// Columns of the ladder.
enum { kColBuyDeals = 0, kColBuyConds = 1, kColBuyOrders = 2, kColBid = 3, kColPrice = 4, kColAsk = 5,
       kColSellOrders = 6, kColSellConds = 7, kColSellDeals = 8, kColumns = 9 };

// Initial column widths (sum 485).
constexpr int kColumnWidths[kColumns] = {65, 65, 35, 45, 65, 45, 35, 65, 65};

// Cell state bits of the ladder (clear of the grid kit's own bits).
enum : unsigned { kStatePressed = 0x40, kStateHover = 0x100, kStateMark = 0x200 };

// Where ScrollRowToMiddle goes for a row: nothing (a row outside the grid), the top, or a first visible row.
struct MiddleScroll {
  enum Kind { kNothing, kTop, kFirstRow } kind;
  int firstRow;  // kFirstRow only
};
MiddleScroll ScrollToMiddle(int row, int rowCount, int firstVisible, int lastVisible);

// The head column paired with a head column (0/8, 1/7, 2/6, 3/5); -1 for the price head and outside.
int HeadPartner(int col);
// A click on head column col with the pressed head columns `pressed`: the new pressed list; `changed` gets the
// head columns whose pressed state changed (to be redrawn). The price head changes nothing.
std::vector<int> ClickHead(const std::vector<int>& pressed, int col, std::vector<int>* changed);

// What a mouse move over (row, col) does: the hover is always cleared first; `hover` tells whether the cell
// then takes the hover state, `hint` the text shown below the head (null: none). headPressed is the state
// of the head of the column (row 0 only).
struct HoverPlan {
  bool hover;
  const char* hint;  // GBK
};
HoverPlan PlanHover(int row, int col, bool headPressed);

// The window size for the dressed grid: width the sum of the column widths; height the smaller of the sum of
// the row heights and 500, plus the scroll bar's and the border's widths, plus 160 for the strip above.
struct Size {
  int cx, cy;
};
Size LadderWindowSize(const std::vector<int>& colWidths, const std::vector<int>& rowHeights, int cxVScroll,
                      int cxBorder);

// The x where the proportion cell turns from red to green.
int SpecialSplitX(int left, int width, float share);

// The exit: whether the question is asked (the condition table read with `readResult` holds `count`), and
// the answer to the hub for the user's choice and the cancel-all result.
bool ExitAsks(int readResult, int count);
int ExitAnswer(bool confirmed, int cancelAllResult);

// ---- the contract: title, price types, moneyness, totals, saved record ---------------------------------------

// The title base of a contract: "<name>-剩余<n>天-<suffix>" while days are left, "<name>-到期日-<suffix>" on the
// expiry day, "<name>-已过期-<suffix>" after it; the suffix "限开仓" when opening is restricted. Days are counted
// between calendar dates (YYYYMMDD); an expiry that is not a date gives "<name>-<suffix>".
std::string TitleBase(const char* shortName, int expiryDate, int today, bool restrictOpen);
// The phase suffix after a contract switch and the one after a phase change of the snapshot (they differ for
// 'P'); "" for '0' and any character outside the tables.
const char* SwitchPhaseSuffix(char phase);
const char* SnapshotPhaseSuffix(char phase);

// The market price types a market offers (6: three, 7: five, others none); the count, items in *items.
int MarketPriceTypes(int market, const char* const** items);
// The item a price-type box selects after its list was refilled for the market: the one with the text it
// showed before, else 0; -1 when the market offers none.
int ReselectPriceType(int market, const char* before);
// The six items every price-type box holds before a contract chooses its market's.
int AllMarketPriceTypes(const char* const** items);

// The moneyness label of an option (call or put) with strike and underlying price (1/10000 yuan, price > 0);
// outOfMoney is set for "虚值期权".
const char* Moneyness(bool call, int64_t strike, int64_t underlying, bool* outOfMoney);
// A price as the ladder shows it: value / 10000 + 0.0000005 with four or three decimals.
std::string PriceText(int64_t value, bool fourDecimals);
// The underlying price label: three decimals in four-decimal mode, else two.
std::string UnderlyingPriceText(int64_t value, bool fourDecimals);

// The bid share of the totals row: "b:a" percentages of the bid and ask sums, "50:50" when both are 0;
// *share gets the fraction the special cell fills (0 when both are 0).
std::string BidShareText(int64_t bidSum, int64_t askSum, float* share);

// The saved settings of one window (the 52-byte record's fields, host order).
struct SavedSettings {
  std::string contract;  // at most 23 characters
  int covered = 0, bilateral = 1, shortcut = 0;
  int64_t quantity = 0;
  int marketBuy = 1, marketSell = 1;  // selection index of the price-type boxes (0..5)
};
// The record's 52 bytes from the settings and back. Read: the quantity text ("1" for 0) and the selections
// (-1 for a value outside 0..5: the box keeps its selection).
void WriteSavedRecord(const SavedSettings& s, char out[52]);
SavedSettings ReadSavedRecord(const char in[52]);
std::string SavedQuantityText(int64_t quantity);
int SavedSelection(int value);

}  // namespace krladder
