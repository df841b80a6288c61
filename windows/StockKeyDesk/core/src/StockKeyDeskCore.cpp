// The stock hot-key window's order-panel rules. See KrStockKeyDeskCore.h.
#include "KrStockKeyDeskCore.h"
#include "KrStockKitCore.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace krskd {

namespace {
// Holds the order panel's rules as functions without shared state: settings, order kinds, focus
// moves, text selection, and price and quantity arithmetic. ParseHotKeySwitches turns setting
// texts into switches and two kind masks; FirstKind and NextKind then pick from a mask through
// KindBit. Prices are integers in ten-thousandths, so 101000 is 10.10, and become text at the end.
// Quantities of -1 stand for unknown and must not be treated as 0.
std::string Format(const char* fmt, double v, int decimals) {
  char text[64];
  snprintf(text, sizeof text, fmt, decimals, v);
  return text;
}
bool Has(const std::string& text, char c) { return text.find(c) != std::string::npos; }
}  // namespace

// Reads blanks, one sign and digits, and stops at the first other character: " -12ab" gives -12,
// while "abc" and an empty text give 0.
int ProfileInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Capping after each digit keeps the next multiplication inside long long however long the
    // text is, and lets the result fit an int with either sign.
    if (v > 0x7fffffffLL) v = 0x7fffffffLL;
  }
  return (int)(negative ? -v : v);
}

// Looks for the digits anywhere in the first 9 characters, so "0,2" enables normal and return.
// With none found the normal kind is set, which keeps the mask from being empty.
int BuyKindsOf(const std::string& text) {
  const std::string t = text.substr(0, 9);
  int set = (Has(t, '0') ? kBuyNormal : 0) | (Has(t, '1') ? kBuyMargin : 0) | (Has(t, '2') ? kBuyReturn : 0);
  return set ? set : kBuyNormal;
}

int SellKindsOf(const std::string& text) {
  const std::string t = text.substr(0, 9);
  int set = (Has(t, '3') ? kSellNormal : 0) | (Has(t, '4') ? kSellShort : 0) | (Has(t, '5') ? kSellRepay : 0);
  return set ? set : kSellNormal;
}

// A missing reader or key gives the default, but a key present with empty text reads as 0: an
// empty OrderSuccessTip turns the tip off although its default is 1.
HotKeySwitches ParseHotKeySwitches(const KeyReader& read) {
  HotKeySwitches s;
  auto integer = [&](const char* key, int def) {
    std::string text;
    return read && read(key, &text) ? ProfileInt(text) : def;
  };
  auto kinds = [&](const char* key, const char* def) {
    std::string text;
    return read && read(key, &text) ? text : std::string(def);
  };
  s.orderSuccessTip = integer("OrderSuccessTip", 1) != 0;
  s.orderFailedTip = integer("OrderFailedTip", 1) != 0;
  s.beforeCancelSure = integer("BeforeCancelSure", 1) != 0;
  // Stricter than the tips above: a value of 2 turns a tip on but leaves this switch off.
  s.bsAutoChange = integer("BSAutoChange", 0) == 1;
  const int focus = integer("AfterAutoChangeFoucs", 0);
  s.afterAutoChangeFocus = focus >= 0 && focus <= 2 ? focus : 0;
  s.buyKinds = BuyKindsOf(kinds("BuyTradeType", "0"));
  s.sellKinds = SellKindsOf(kinds("SellTradeType", "3"));
  s.cancelQuery = integer("CancelQuery", 0) == 1;
  s.entrustQuery = integer("EntrustQuery", 0) == 1;
  s.businessQuery = integer("BusinessQuery", 0) == 1;
  return s;
}

// The last kind is returned without a test of its bit, so the mask must hold at least one kind of
// the given side, as BuyKindsOf and SellKindsOf ensure.
int FirstKind(int side, int kinds) {
  if (side == 0) return kinds & kBuyNormal ? 1 : kinds & kBuyMargin ? 11 : 13;
  return kinds & kSellNormal ? 2 : kinds & kSellShort ? 12 : 14;
}

int KindBit(int kind) {
  switch (kind) {
    case 1: return kBuyNormal;
    case 11: return kBuyMargin;
    case 13: return kBuyReturn;
    case 2: return kSellNormal;
    case 12: return kSellShort;
    case 14: return kSellRepay;
    default: return 0;
  }
}

// Each row holds the current kind and then the two candidates in order. With normal and return
// enabled, 1 skips 11 and gives 13, and 13 goes back to 1. If neither candidate is enabled, or the
// kind is unknown, it stays as it is.
int NextKind(int kind, int kinds) {
  static const int kCycle[][3] = {{1, 11, 13}, {11, 13, 1}, {13, 1, 11}, {2, 12, 14}, {12, 14, 2}, {14, 2, 12}};
  for (const auto& c : kCycle) {
    if (c[0] != kind) continue;
    if (kinds & KindBit(c[1])) return c[1];
    if (kinds & KindBit(c[2])) return c[2];
    return kind;
  }
  return kind;
}

const char* KindLabel(int kind) {
  switch (kind) {
    case 1: return "普通买入";
    case 11: return "融资买入";
    case 13: return "买券还券";
    case 2: return "普通卖出";
    case 12: return "融券卖出";
    case 14: return "卖券还款";
    default: return "";
  }
}

const char* KindEmptyLine(int kind) {
  switch (kind) {
    case 1: return "可买数:                  持仓数:";
    case 11: return "可融资买:                  持仓数:";
    case 13: return "需还券数:                  持仓数:";
    case 2: return "可卖数:";
    case 12: return "可融券数:";
    case 14: return "可卖数:";
    default: return "";
  }
}

std::string AvailabilityText(int kind, const Availability& a) {
  // -1 leaves the number blank after its label; a real 0 is still shown.
  auto v = [](int64_t x) { return x == -1 ? std::string() : std::to_string((long long)x); };
  switch (kind) {
    case 1: return "可买数:" + v(a.maxBuy) + "      持仓数:" + v(a.holding);
    case 11: return "可融资买:" + v(a.maxMarginBuy) + "      持仓数:" + v(a.holding);
    case 13: return "需还券数:" + v(a.debtToReturn) + "      持仓数:" + v(a.holding);
    case 2:
    case 14: return "可卖数:" + v(a.sellable);
    case 12: return "可融券卖:" + v(a.lendable);
    default: return std::string();
  }
}

// Without qf the path is code, price, quantity; with qf it is code, quantity, price. A locked
// quantity is skipped on the way from code or price, so the price becomes the field that places
// the order.
EnterStep EnterFrom(Field at, bool qf, bool locked) {
  EnterStep s;
  switch (at) {
    case kFieldCode:
      if (!qf || locked) s = {kFieldPrice, kActAutoPrice};
      else s = {kFieldQuantity, kActAutoQuantity};
      break;
    case kFieldPrice:
      if (!qf && !locked) s = {kFieldQuantity, kActAutoQuantity};
      else s = {kFieldOther, kActPlace};
      break;
    case kFieldQuantity:
      if (!qf) s = {kFieldOther, kActPlace};
      else s = {kFieldPrice, kActAutoPrice};
      break;
    default: break;
  }
  return s;
}

// Follows the same field order as EnterFrom but places nothing and does not wrap: a move past
// either end gives kFieldOther.
Field FocusMove(bool up, Field at, bool qf, bool locked) {
  if (up) {
    if (at == kFieldPrice) return !qf ? kFieldCode : locked ? kFieldCode : kFieldQuantity;
    if (at == kFieldQuantity) return !qf ? kFieldPrice : kFieldCode;
    return kFieldOther;
  }
  if (at == kFieldCode) return !qf || locked ? kFieldPrice : kFieldQuantity;
  if (at == kFieldPrice && !qf) return locked ? kFieldOther : kFieldQuantity;
  if (at == kFieldQuantity && qf) return kFieldPrice;
  return kFieldOther;
}

Field FocusOfSetting(int setting, bool locked) {
  switch (setting) {
    case 0: return kFieldCode;
    case 1: return kFieldPrice;
    // A locked quantity cannot take the focus, so the code field does.
    case 2: return locked ? kFieldCode : kFieldQuantity;
    default: return kFieldOther;
  }
}

// Unlike FocusOfSetting, a lock gives kFieldOther whatever the setting is.
Field FocusAfterSwitch(int setting, bool locked) {
  if (locked) return kFieldOther;
  return setting == 1 ? kFieldPrice : setting == 2 ? kFieldQuantity : kFieldCode;
}

Field LastField(bool qf) { return qf ? kFieldPrice : kFieldQuantity; }

// Selects the tail of the price so that typing replaces it: "12.34" gives 3 to 5, the two
// decimals, and "123" gives 1 to 3.
void PriceSelection(const std::string& text, int* start, int* end) {
  const int n = (int)text.size();
  *start = 0;
  *end = n;
  if (n == 0) return;
  const size_t dot = text.find('.');
  if (dot != std::string::npos && (int)dot == n - 1) {  // the point is the last character: caret at the end
    *start = *end = n;
    return;
  }
  // One character, or one decimal after the point, selects just the last character, so the point
  // itself is kept: "12.3" gives 3 to 4.
  if (n == 1 || (dot != std::string::npos && (int)dot == n - 2)) {
    *start = n - 1;
    return;
  }
  *start = n - 2;
}

// Selects the leading digit, so "500" gives 0 to 1; an empty text gives 0 to -1.
void QuantitySelection(const std::string& text, int* start, int* end) {
  *start = 0;
  *end = text.empty() ? 0 : 1;
  if (text.empty()) *end = -1;
}

int CodeDecimals(const std::string& code) {
  return code.compare(0, 2, "51") == 0 || code.compare(0, 3, "159") == 0 ? 3 : 2;
}

// One tick is 0.001 with three decimals and 0.01 otherwise: 10.00 raised by 3 steps at two
// decimals is 100000 + 300, or 10.03.
std::string StepPrice(const std::string& text, int decimals, bool up, int steps) {
  const int places = decimals == 3 ? 3 : 2;
  const int64_t tick = places == 3 ? 10 : 100;
  const int64_t r = krstock::OrderPrice(text, places) + (up ? 1 : -1) * tick * steps;
  // Below one tick the edit empties; one tick is written.
  if (r < tick) return std::string();
  return krstock::PriceText(r, places);
}

int64_t QuantityValue(const std::string& text) {
  // At most 15 digits: a step cannot overflow.
  const int64_t q = krstock::OrderQuantity(text);
  return q < 0 ? 0 : q;
}

std::string StepQuantity(const std::string& text, bool up, int step) {
  // The step is widened before it is negated, so the smallest int does not overflow. A result of 0
  // or less empties the edit: 100 less 100 gives no text.
  const int64_t r = QuantityValue(text) + (up ? step : -(int64_t)step);
  return r > 0 ? std::to_string((long long)r) : std::string();
}

std::string GroupDigits(int64_t value) {
  std::string digits = std::to_string((long long)(value < 0 ? -value : value)), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 1234567 becomes
    // 1,234,567. The sign is added afterwards so that it does not count as a digit.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

// Levels run from top to bottom of the quote: 0 the upper limit, 1 to 5 the asks from fifth to
// first, 6 the latest price or else the previous close, 7 to 11 the bids from first to fifth, 12
// the lower limit. Other levels start from 0.
int64_t SnapshotPrice(const CKRDCM_struStockMarketData& s, int level, int offset, int decimals) {
  int64_t base = 0;
  if (level == 0) base = (uint32_t)s.nUpperLimit;
  else if (level >= 1 && level <= 5) base = s.arrnAskPrice[5 - level];
  else if (level == 6) base = s.nLastPrice != 0 ? s.nLastPrice : s.nPreClose;
  else if (level >= 7 && level <= 11) base = s.arrnBidPrice[level - 7];
  else if (level == 12) base = (uint32_t)s.nLowerLimit;
  static const int kTicks[] = {20, 10, 5, 2, 1, 0, -1, -2, -5, -10, -20};
  // Offset 5 adds nothing and an offset outside the table adds one tick. Offset 0 at two decimals
  // adds 20 * 100 = 2000, or 0.20.
  const int ticks = offset >= 0 && offset <= 10 ? kTicks[offset] : 1;
  return base + (int64_t)ticks * (decimals == 3 ? 10 : 100);
}

std::string SnapshotPriceText(int64_t price, int snapshotDecimals) {
  if (price <= 0) return std::string();
  // The added half of a ten-thousandth lifts exact halves: 101250 at two decimals prints 10.13,
  // where 10.125 alone could round to the even 10.12.
  return Format("%.*f", price / 10000.0 + 0.00005, snapshotDecimals == 2 ? 2 : 3);
}

int64_t MaxBuy(double funds, int64_t price) {
  // Written as a negated test so that a NaN is turned away too.
  if (!(funds > 0) || price <= 0) return 0;
  // Holds back 0.3 percent of the funds: 10000 at price 101000 leaves 9970 and gives 987 shares,
  // not yet cut to hundreds.
  return (int64_t)((funds - funds * 0.003) * 10000 / (double)price);
}

int64_t ShareQuantity(int64_t value, int percent) {
  if (value < 0) return -1;
  const int64_t kMost = 1000000000000000LL;  // no tradable quantity comes near this
  // With the value at most 10^15 and the percent at most 1000, the product is at most 10^18 and
  // fits int64_t.
  if (value > kMost) value = kMost;
  if (percent < 0) percent = 0;
  if (percent > 1000) percent = 1000;
  const int64_t q = value * percent / 100;
  // Cuts down to whole hundreds: 987 at 50 percent is 493, then 400.
  return q / 100 * 100;
}

std::string ConfirmText(const std::string& name, const std::string& code, int kind, int64_t price, int64_t quantity,
                        int decimals, int rows) {
  char text[400];
  snprintf(text, sizeof text, "证券名称:%s\n证券代码:%s\n交易方式:%s\n委托价格:%s\n委托数量:%lld\n", name.c_str(),
           code.c_str(), KindLabel(kind), krstock::PriceText(price, decimals == 3 ? 3 : 2).c_str(), (long long)quantity);
  std::string out = text;
  // Appended outside the fixed buffer, so long names that fill the buffer cannot cut off the row
  // count.
  if (rows > 1) out += "委托笔数:" + std::to_string(rows) + "\n";
  return out;
}

}  // namespace krskd
