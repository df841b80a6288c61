// The builder's rules without windows.
#include "KrComboBuilderCore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace krbuilder {

// Works out cell geometry, cell texts, the price editor's key rules and the kind explanations as
// functions that share no changing state. The shifted cell is the base of the tick box and the
// drop button, and the two spin halves are cut from that button, so a change to the shift moves
// them all.
Box MovedCell(const Box& cell, int margin) {
  return Box{cell.left + margin, cell.top + margin, cell.right + margin, cell.bottom + margin};
}

// With a scroll width of 17 the side is 15: a cell 45 wide at left 0, margin 1, puts the box at 16
// to 31. Its top sits 2 below the moved cell's top, its bottom 15 below, so it is 13 high.
Box TickBox(const Box& cell, int margin, int scrollWidth) {
  const Box m = MovedCell(cell, margin);
  const int side = scrollWidth - 2;
  Box b;
  b.left = m.left + (m.Width() - side) / 2;
  b.right = b.left + side;
  b.top = m.top + 2;
  b.bottom = m.top + side;
  return b;
}

Box DropButton(const Box& cell, int margin, int scrollWidth) {
  const Box m = MovedCell(cell, margin);
  return Box{m.right - scrollWidth - 1, m.top, m.right, m.bottom};
}

Box SpinUp(const Box& cell, int margin, int scrollWidth) {
  Box b = DropButton(cell, margin, scrollWidth);
  b.bottom = b.top + b.Height() / 2;
  return b;
}

// Uses the same rounded-down half as SpinUp, so the two parts meet without a gap and an odd pixel
// goes here: height 21 splits into 10 and 11.
Box SpinDown(const Box& cell, int margin, int scrollWidth) {
  Box b = DropButton(cell, margin, scrollWidth);
  b.top = b.top + b.Height() / 2;
  return b;
}

Box CutAtButton(const Box& cell, const Box& button) {
  Box b = cell;
  // A button starting left of the cell gives zero width, not a negative one; a button starting at
  // or past the right edge cuts nothing.
  if (button.left < b.right) b.right = button.left < b.left ? b.left : button.left;
  return b;
}

Box CentredLine(const Box& text, int textHeight) {
  Box b = text;
  b.right += 1;
  b.bottom += 1;
  // The whole box moves and keeps its height. A 19-high box grows to 20, and a text height of 12
  // shifts it down by 4; a text taller than the box shifts it up.
  const int down = (b.Height() - textHeight) / 2;
  b.top += down;
  b.bottom += down;
  return b;
}

const char* MarketTypeText(int type) {
  if (type == 4) return "FAK";
  if (type == 6) return "FOK";
  return "";
}

// Applying it twice gives the first type back; types other than 4 and 6 pass through unchanged.
int SwapMarketType(int type) {
  if (type == 4) return 6;
  if (type == 6) return 4;
  return type;
}

const char* PriceModeText(int mode) {
  switch (mode) {
    case 0: return "限价";
    case 1: return "市价";
    case 2: return "对手盘";
    default: return "";
  }
}

int64_t ShownQuantity(int64_t quantity) { return quantity < 1 ? 1 : quantity; }

std::string QuantityText(int64_t quantity) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(quantity));
  return buf;
}

std::string PriceCellText(const std::string& shown, int64_t rowPrice, bool fourDecimals, bool rowsMatch) {
  if (shown.empty() || !rowsMatch) return shown;
  // atof gives 0 for a text without a leading number, so such a text is replaced by the row's
  // price just as "0.000" is.
  const double value = std::atof(shown.c_str());  // reads-no-entry: the price cell's shown text, tested for zero
  if (!(value > -0.000001 && value < 0.000001)) return shown;
  char buf[64];
  // The small addend settles halves upward: a row price of 12345 shows "1.2345" with four decimals
  // and "1.235" with three.
  std::snprintf(buf, sizeof buf, fourDecimals ? "%.4f" : "%.3f", static_cast<double>(rowPrice) / 10000.0 + 0.0000005);
  return buf;
}

// ---- in-place price editor

namespace {
// Digits after the last point of a text that has one.
int DecimalsAfterPoint(const std::string& s) {
  // The text must hold a point; both uses in PriceEditAccepts look for one first.
  const size_t last = s.rfind('.');
  return static_cast<int>(s.size() - last - 1);
}
}  // namespace

bool PriceEditAccepts(const std::string& text, int selStart, int selEnd, unsigned ch, int intDigits, int decDigits) {
  if (ch >= 0xA1 && ch <= 0xA4) return false;
  if (ch < '0' || ch > '9') {
    if (ch == '.') return text.find('.') == std::string::npos;
    return ch == 8;
  }
  if (selStart < 0) selStart = 0;
  // A start beyond the text would make substr throw below.
  if (selStart > static_cast<int>(text.size())) selStart = static_cast<int>(text.size());
  if (selStart == selEnd) {
    const size_t point = text.find('.');
    if (point == std::string::npos) return static_cast<int>(text.size()) < intDigits;
    // The caret's side of the point decides which limit applies. In "12.345" with limits 4 and 3,
    // a digit at caret 5 is refused (three decimals already), while one at caret 1 is accepted
    // (two integer digits).
    if (static_cast<int>(point) < selStart) return DecimalsAfterPoint(text) < decDigits;
    return static_cast<int>(point) < intDigits;
  }
  // With a selection, only the text left of it is counted against the limits.
  const std::string left = text.substr(0, static_cast<size_t>(selStart));
  const size_t point = left.find('.');
  if (point == std::string::npos) return static_cast<int>(left.size()) < intDigits;
  return DecimalsAfterPoint(left) < decDigits && static_cast<int>(point) < intDigits;
}

FirstChar PriceEditFirstChar(unsigned ch) {
  // A digit matches none of the branches below, so it keeps both selectAll and postChar; backspace
  // (8) loses only selectAll, and tab (9) only postChar.
  FirstChar f{true, true, ch > 127, ch != 1};
  if (ch == 1 || ch == 13) {
    f.selectAll = false;
    f.postChar = false;
  } else if (ch == 8) {
    f.selectAll = false;
  } else if (ch == 9 || (ch >= 32 && ch <= 40)) {
    f.postChar = false;
  }
  if (!f.postChar) f.imeChar = false;
  return f;
}

bool PriceEditKeyEnds(unsigned vk, bool exitOnArrows, bool ctrlDown) {
  // Page Up, Page Down and the four arrows; End and Home (0x23, 0x24) are left out and so do not
  // end the edit.
  const bool navigation = vk == 0x21 || vk == 0x22 || (vk >= 0x25 && vk <= 0x28);
  return navigation && (exitOnArrows || ctrlDown);
}

// ---- explanation texts

namespace {
struct KindText {
  int kind;
  ExplainText text;
};
const KindText kTexts[] = {
    {1, {"大涨", "买入认购期权.判断市场后期大幅走强.理论上此策略风险有限,收益无限."}},
    {2, {"不跌", "卖出认沽期权.判断市场后期温和上涨.理论上此策略风险有限,收益有限."}},
    {3, {"大跌", "买入认沽期权.判断市场后期大幅走弱.理论上此策略风险有限,收益有限."}},
    {4, {"不涨", "卖出认购期权.判断市场后期温和下跌.理论上此策略风险无限,收益有限."}},
    {6, {"不涨不跌", "同时卖出认沽和认购合约，判断后市标的在某个价格区间内盘整。理论上此策略风险无限收益有限。"}},
    {8, {"大涨大跌", "同时买入认沽和认购合约，判断后市标的突破某个价格区间。理论上此策略风险有限收益无限."}},
    {9, {"小涨", "同时买入低行权价认购合约,卖出高行权价认购合约.判断后市标的温和上涨.理论上此策略风险有限,收益有限."}},
    {10, {"可能不跌", "同时买入低行权价认沽合约,卖出高行权价认沽合约.判断后市标的温和上涨.理论上此策略风险有限,收益有限."}},
    {11, {"可能不涨", "同时买入高行权价认购合约,卖出低行权价认购合约.判断后市标的温和下跌.理论上此策略风险有限,收益有限."}},
    {12, {"小跌", "同时买入高行权价认沽合约,卖出低行权价认沽合约.判断后市标的温和下跌.理论上此策略风险有限,收益有限."}},
    {990, {"自定义", "交易的策略品种由用户自定义设置,可设置多个期权合约."}},
};
}  // namespace

// Same kinds in the same order as kTexts, kept in step by hand: a new kind needs an entry in both.
// The numbers have gaps (no 5 or 7), so they cannot serve as indexes.
const int kExplainKinds[11] = {1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 990};

ExplainText ExplainOf(int kind) {
  for (const KindText& k : kTexts)
    if (k.kind == kind) return k.text;
  // An unlisted kind yields two empty texts, not an error.
  return ExplainText{"", ""};
}

}  // namespace krbuilder
