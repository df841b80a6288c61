/*
 * Works out the ladder's display and exit decisions from plain numbers, without touching a window.
 * The functions keep no state between calls: the caller passes in rows, columns, pressed heads or
 * results and applies the answer itself. Column heads act in pairs mirrored about the price
 * column, and ClickHead relies on HeadPartner for that pairing.
 */
#include "KrLadderRules.h"

#include <algorithm>

namespace krladder {

// With rows 10 to 28 visible, v is 20 and h is 10: row 50 gives first row 50 + 10 - 20 = 40, and
// row 10 gives the top. A row outside the table gives no scroll.
MiddleScroll ScrollToMiddle(int row, int rowCount, int firstVisible, int lastVisible) {
  if (row < 0 || row >= rowCount) return {MiddleScroll::kNothing, -1};
  const int v = (lastVisible - firstVisible) + 2;
  const int h = v / 2;
  if (row - h <= 0) return {MiddleScroll::kTop, 0};
  if (row - h < rowCount) return {MiddleScroll::kFirstRow, row + h - v};
  return {MiddleScroll::kNothing, -1};
}

int HeadPartner(int col) {
  if (col < 0 || col >= kColumns || col == kColPrice) return -1;
  return kColumns - 1 - col;
}

// A click on a pressed head releases its pair; any other click replaces the pressed set. The
// changed list collects the heads to redraw, without duplicates.
std::vector<int> ClickHead(const std::vector<int>& pressed, int col, std::vector<int>* changed) {
  std::vector<int> out = pressed;
  const int partner = HeadPartner(col);
  if (partner < 0) return out;
  auto note = [&](int c) {
    if (changed && std::find(changed->begin(), changed->end(), c) == changed->end()) changed->push_back(c);
  };
  if (std::find(pressed.begin(), pressed.end(), col) != pressed.end()) {
    out.erase(std::remove_if(out.begin(), out.end(), [&](int c) { return c == col || c == partner; }), out.end());
    note(col);
    note(partner);
    return out;
  }
  for (int c : pressed) note(c);
  out.clear();
  out.push_back(col);
  out.push_back(partner);
  note(col);
  note(partner);
  return out;
}

HoverPlan PlanHover(int row, int col, bool headPressed) {
  if (row < 0 || col < 0 || col >= kColumns) return {false, nullptr};
  switch (col) {
    case kColPrice:
      return {row == 0, nullptr};
    case kColBid:
    case kColAsk:
      if (row == 1) return {false, nullptr};
      if (row >= 2) return {true, nullptr};
      return headPressed ? HoverPlan{false, "恢复默认显示模式"} : HoverPlan{true, "五档盘口显示模式"};
    case kColBuyDeals:
    case kColSellDeals:
      if (row >= 1) return {false, nullptr};
      return headPressed ? HoverPlan{false, nullptr} : HoverPlan{true, "只显示当前成交单"};
    default:  // 1, 2, 6, 7
      if (row >= 1) return {true, nullptr};
      if (headPressed) return {false, nullptr};
      return {true, (col == kColBuyConds || col == kColSellConds) ? "只显示当前条件单" : "只显示当前可撤单"};
  }
}

// The 500 cap applies to the rows alone: 600 of rows counts as 500 before the scroll bar, border
// and 160 are added.
Size LadderWindowSize(const std::vector<int>& colWidths, const std::vector<int>& rowHeights, int cxVScroll,
                      int cxBorder) {
  int w = 0, h = 0;
  for (int c : colWidths) w += c;
  for (int r : rowHeights) h += r;
  return {w, std::min(h, 500) + cxVScroll + cxBorder + 160};
}

int SpecialSplitX(int left, int width, float share) {
  return left + static_cast<int>(static_cast<float>(width) * share);
}

bool ExitAsks(int readResult, int count) { return readResult == 0 && count > 0; }

int ExitAnswer(bool confirmed, int cancelAllResult) { return confirmed && cancelAllResult == 0 ? 0 : -1; }

}  // namespace krladder
