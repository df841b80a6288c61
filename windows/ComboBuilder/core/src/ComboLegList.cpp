/*
 * Turns picked option contracts into legs and keeps the leg list and its editable cells
 * consistent. A leg, such as one built by OtherContractLeg, enters the vector through AddBoardLeg
 * and is then projected by LegGridRowOf and PayoffRowOf into grid and payoff rows; LegQuoteOf and
 * LegFiguresOf supply the quote and figures that LegGridRowOf merges in. The spin and text
 * functions compute the next cell content from the current one and hand it back with the button
 * state, so the caller has to store both. Nothing here keeps state between calls.
 */
#include "KrComboLegList.h"

#include "KrOrderBoxRules.h"

#include <cstdio>
#include <cstring>

namespace krbuilder {

namespace {

// A text field copied within both fields: at most n bytes, stopping at the terminator; the rest zero.
template <size_t To, size_t From>
void CopyText(char (&to)[To], const char (&from)[From], size_t n) {
  std::memset(to, 0, To);
  // Text that fills the target is stored without a terminator, so readers of these fields need a
  // length bound, as the strnlen and strncmp calls below have.
  const size_t limit = n < To ? n : To;
  std::memcpy(to, from, strnlen(from, limit < From ? limit : From));
}

// The text without the spaces around it (the copies box's reading: CopiesOf).
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  // A non-space character exists here, so the second search cannot fail: " 12 " gives first 1,
  // last 2 and a length of 2.
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// A price text of nothing but zeros (and a point) within the contract's decimals: the 0 KrOrderPrice gives it
// is the number shown, not a refusal.
bool IsZeroPrice(const char* text, int decimals) {
  if (!KrIsPriceNumber(text) || std::strspn(text, "0.") != std::strlen(text)) return false;
  const char* point = std::strchr(text, '.');
  // With 3 decimals "0.000" passes and "0.0000" does not.
  return !point || int(std::strlen(point + 1)) <= decimals;
}

}  // namespace

KR_struLegGridRow LegGridRowOf(const KR_struStrategyLeg& leg, const LegQuote* quote, const LegFigures* figures) {
  KR_struLegGridRow row;
  std::memset(&row, 0, sizeof row);
  CopyText(row.szContractCode, leg.szContractCode, sizeof leg.szContractCode);
  CopyText(row.szTradeCode, leg.szTradeCode, sizeof leg.szTradeCode);
  CopyText(row.szName, leg.szName, sizeof leg.szName);
  row.nQuantity = leg.nQuantity;
  row.nPriceMode = leg.nPriceMode;
  int64_t price = leg.nPrice;
  // The leg's own price wins; a leg at 0 shows the last price, or the previous settlement while
  // nothing has traded. Without a quote it stays 0.
  if (price == 0 && quote) price = quote->last != 0 ? quote->last : quote->prevSettle;
  row.nPrice = price;
  row.nSide = leg.nSide;
  if (figures) {
    row.nImpliedVol = figures->impliedVol;
    row.nDelta = figures->delta;
    row.nTheta = figures->theta;
    row.nGamma = figures->gamma;
    row.nVega = figures->vega;
  }
  row.nQuoteRow = leg.nQuoteRow;
  row.nQuoteCol = leg.nQuoteCol;
  row.nFourDecimals = leg.nFourDecimals;
  return row;
}

KR_struPayoffLegRow PayoffRowOf(const KR_struStrategyLeg& leg) {
  KR_struPayoffLegRow row;
  std::memset(&row, 0, sizeof row);
  CopyText(row.szName, leg.szName, 24);
  CopyText(row.szTradeCode, leg.szTradeCode, sizeof leg.szTradeCode);
  CopyText(row.szContractCode, leg.szContractCode, 16);
  // Side 1 becomes 'S'; every other value falls to 'B'.
  row.cSide = leg.nSide == 1 ? 'S' : 'B';
  row.nQuantity = leg.nQuantity;
  return row;
}

// Returns the index where the leg now stands. Outside the custom kind a quote column holds one
// leg, so a new pick in the same column replaces the old leg in place. Legs with column -1 are
// appended, as are all legs of the custom kind.
size_t AddBoardLeg(std::vector<KR_struStrategyLeg>& legs, const KR_struStrategyLeg& leg, bool customKind) {
  if (!customKind) {
    for (size_t i = 0; i < legs.size(); ++i) {
      if (legs[i].nQuoteCol == leg.nQuoteCol && leg.nQuoteCol >= 0) {
        legs[i] = leg;
        return i;
      }
    }
  }
  legs.push_back(leg);
  return legs.size() - 1;
}

// Removes every leg with this code and side and returns how many went. Lengths are compared as
// well as bytes, so a code that is a mere prefix of another does not match.
size_t RemoveLegsOf(std::vector<KR_struStrategyLeg>& legs, const char* tradeCode, int side) {
  if (!tradeCode) return 0;
  const size_t n = strnlen(tradeCode, 24);
  size_t removed = 0;
  // Runs from the back because erase shifts the later legs down; those have been visited already,
  // so none is skipped.
  for (size_t i = legs.size(); i-- > 0;) {
    const KR_struStrategyLeg& l = legs[i];
    if (l.nSide == side && strnlen(l.szTradeCode, 24) == n && std::memcmp(l.szTradeCode, tradeCode, n) == 0) {
      legs.erase(legs.begin() + std::ptrdiff_t(i));
      ++removed;
    }
  }
  return removed;
}

bool HasTradeCode(const std::vector<KR_struStrategyLeg>& legs, const char* tradeCode) {
  if (!tradeCode) return false;
  const size_t n = strnlen(tradeCode, 24);
  for (const KR_struStrategyLeg& l : legs)
    if (strnlen(l.szTradeCode, 24) == n && std::memcmp(l.szTradeCode, tradeCode, n) == 0) return true;
  return false;
}

// The sign is reversed: a negative delta raises the copies, a positive one lowers them. The result
// is held to 1..999, so "999" raised stays "999", and a blank box becomes "1" in either direction.
std::string CopiesAfterStep(const std::string& text, int delta) {
  const std::string shown = Trimmed(text);
  if (shown.empty()) return "1";
  // The copies the order would take, read whole: a text that is no whole number ("1.5", "+5", "-3") is left for
  // the trader to mend, never stepped from a number cut out of it.
  long long copies = KrOrderQuantity(shown.c_str());
  if (copies < 0) return text;
  if (delta < 0) copies = copies + 1;
  if (delta > 0) copies = copies - 1;
  if (copies > 999) copies = 999;
  if (copies < 1) copies = 1;
  return std::to_string(copies);
}

// Returns the new quantity and whether the down button is now disabled. Going down from 2 gives 1
// and disables it; going up from 1 gives 2 and enables it; a quantity below 1 goes up to 1 only.
QuantityStep QuantitySpin(int64_t quantity, bool downDisabled, bool up) {
  if (up) {
    const int64_t q = quantity < 1 ? 1 : quantity + 1;
    return QuantityStep{q, q <= 1};
  }
  if (downDisabled) return QuantityStep{quantity, true};
  const int64_t q = quantity - 1 < 1 ? 1 : quantity - 1;
  return QuantityStep{q, q <= 1};
}

QuantityEdit QuantityFromText(const std::string& text) {
  // Whole as typed: "1.5", "1,000", "-3" or "x" is refused (the leg keeps its quantity), never read as another
  // number.
  const long long q = KrOrderQuantity(text.c_str());
  if (q < 0) return QuantityEdit{0, 0, true};
  // A typed 0 is raised to 1, and 1 gets its own cell state because there is no lower quantity to
  // step to.
  if (q <= 1) return QuantityEdit{1, kQtyCellStateAtOne};
  return QuantityEdit{q, kQtyCellState};
}

// Works in whole steps: for three decimals 1230 is 123 steps of 10, and one step up gives 124,
// that is 1240. The text comes back untouched when it is refused or when down is disabled.
PriceStep PriceSpin(const std::string& text, bool fourDecimals, bool downDisabled, bool up) {
  const int decimals = fourDecimals ? 4 : 3;
  const long long unit = fourDecimals ? 1 : 10;  // one step in 1/10000 yuan
  // The price the order would take, read whole at the leg's decimals (an empty cell is 0): a text the order
  // refuses ("1.2345" for three decimals, "2.45x", "1e1") stays as it is, never stepped from another number.
  const long long value = text.empty() ? 0 : KrOrderPrice(text.c_str(), decimals);
  if (value <= 0 && !text.empty() && !IsZeroPrice(text.c_str(), decimals)) return PriceStep{text, downDisabled};
  // Integer division drops any remainder below one step before stepping.
  long long steps = value / unit;
  bool disabled = downDisabled;
  if (up) {
    ++steps;
    // Up enables the down button even when it lands on a single step; the next down press then
    // stays at 1 and disables it.
    disabled = false;
  } else if (!downDisabled) {
    --steps;
    if (steps <= 1) {
      steps = 1;
      disabled = true;
    }
  } else {
    return PriceStep{text, true};
  }
  return PriceStep{KrPriceText(steps * unit, decimals), disabled};
}

}  // namespace krbuilder

namespace krbuilder {

namespace {
KRGRIDCTRL_HEAD LegGridHead(const char* title, int type, int offset, int size, int decimals, int width, int id, int align) {
  KRGRIDCTRL_HEAD h;
  std::snprintf(h.szTitle, sizeof h.szTitle, "%s", title);
  h.nType = type, h.nOffset = offset, h.nSize = size, h.nDecimals = decimals;
  h.nWidth = width, h.nId = id, h.nShow = 1, h.nAlign = align;
  return h;
}

bool SameLegCode(const char* a, const char* b24) { return std::strncmp(a, b24, 24) == 0; }
}  // namespace

// Offsets and sizes address the fields of KR_struLegGridRow (the name is 32 bytes at 40, behind a
// 16-byte and a 24-byte code), so a change to that layout has to be repeated here. Columns with
// size 0 read no field.
std::vector<KRGRIDCTRL_HEAD> LegGridHeads(bool customKind) {
  std::vector<KRGRIDCTRL_HEAD> h;
  if (customKind) h.push_back(LegGridHead("", 31010, 0, 0, 0, 30, 10094, 1));
  h.push_back(LegGridHead("", 31010, 0, 0, 0, 30, 10095, 1));
  h.push_back(LegGridHead("合约名称", 31006, 40, 32, 0, 135, 1, 5));
  h.push_back(LegGridHead("数量", 31010, 0, 0, 0, 60, 10087, 1));
  h.push_back(LegGridHead("方式", 31010, 0, 0, 0, 70, 10090, 1));
  h.push_back(LegGridHead("价格", 31010, 0, 0, 4, 70, 10089, 1));
  h.push_back(LegGridHead("买卖", 31005, 92, 4, 0, 60, 10088, 1));
  h.push_back(LegGridHead("隐含波动率", 31009, 96, 8, 2, 90, 608, 3));
  h.push_back(LegGridHead("Delta", 31009, 104, 8, 4, 65, 601, 3));
  // The ids 602 and 603 stay on these two heads; what they show comes from the offsets.
  h.push_back(LegGridHead("Gamma", 31009, 120, 8, 4, 65, 602, 3));
  h.push_back(LegGridHead("Theta", 31009, 112, 8, 4, 65, 603, 3));
  h.push_back(LegGridHead("Vega", 31009, 128, 8, 4, 65, 604, 3));
  return h;
}

// The first matching row wins. A null out turns the call into a mere existence test, and out is
// untouched when nothing matches.
bool LegQuoteOf(const KRMD_struOptionSnapshot* prices, int count, const char* tradeCode24, LegQuote* out) {
  if (!prices || !tradeCode24) return false;
  for (int i = 0; i < count; ++i)
    if (SameLegCode(prices[i].szTradeCode, tradeCode24)) {
      if (out) {
        out->last = prices[i].nLastPrice;
        out->prevSettle = prices[i].nRefPrice;
      }
      return true;
    }
  return false;
}

// Collects the figures of one contract, spread over one row per indicator, and returns whether any
// was found. A later row with the same id overwrites an earlier one.
bool LegFiguresOf(const KRMD_struOptionIndicator* figures, int count, const char* tradeCode24, LegFigures* out) {
  if (!figures || !tradeCode24) return false;
  LegFigures f;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    if (!SameLegCode(figures[i].szCode, tradeCode24)) continue;
    int64_t* to = nullptr;
    switch (figures[i].nIndicatorId) {
      case 608: to = &f.impliedVol; break;
      case 601: to = &f.delta; break;
      // In this data 602 is theta and 603 is gamma, while the grid heads carry 602 on Gamma and
      // 603 on Theta; do not match the two by id.
      case 602: to = &f.theta; break;
      case 603: to = &f.gamma; break;
      case 604: to = &f.vega; break;
      default: break;
    }
    if (!to) continue;
    *to = figures[i].iValue;
    any = true;
  }
  if (any && out) *out = f;
  return any;
}

// Builds a buy leg of quantity 1 with no price of its own, so LegGridRowOf shows the quote's price
// for it.
KR_struStrategyLeg OtherContractLeg(const KRMD_struOptionBasicInfo& basic) {
  KR_struStrategyLeg leg;
  std::memset(&leg, 0, sizeof leg);
  std::memcpy(leg.szContractCode, basic.szOptionCode, sizeof leg.szContractCode);
  std::memcpy(leg.szTradeCode, basic.szTradeCode, sizeof leg.szTradeCode);
  std::memcpy(leg.szName, basic.szContractName, sizeof leg.szName);
  std::memcpy(leg.szUnderlyingText, basic.szUnderlyingName, sizeof leg.szUnderlyingText);
  std::memcpy(leg.szUnderlyingCode, basic.szUnderlyingCode, sizeof leg.szUnderlyingCode);
  leg.nSide = 0;
  leg.nQuantity = 1;
  leg.nFourDecimals = KrFourDecimals(basic.szUnderlyingType) ? 1 : 0;
  // -1 marks a leg without a place on the board, which keeps AddBoardLeg from replacing another
  // leg with it.
  leg.nQuoteRow = -1;
  leg.nQuoteCol = -1;
  return leg;
}

}  // namespace krbuilder
