// The ladder's pure rules: where ScrollRowToMiddle scrolls, how the head buttons press and release in pairs,
// what a mouse move over a cell does (hover and hint), the window size for the dressed grid, where the
// proportion cell splits and what the exit question decides. The grid and the window apply them.
#pragma once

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

}  // namespace krladder
