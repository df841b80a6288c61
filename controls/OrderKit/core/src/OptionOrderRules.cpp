/*
 * Words, log lines and row plans for option orders, computed from plain arguments with no state
 * kept between calls. Held quantities flow from KrOptionPositionsOf into KrOptionPlanRows, which
 * closes what it can before it opens the rest and leaves the cutting into order-sized rows to
 * AddRows. The trade words come from one function whose form argument decides how strictly odd
 * side, open/close and covered values are taken. Prices are whole numbers of 1/10000 yuan.
 */
#include "KrOptionOrderRules.h"

#include <stdio.h>
#include <string.h>

#include "KrOrderBoxRules.h"
#include "TradeRecOptionQuery.h"

// The order boxes' market map, with 0 rather than -1 for a market it does not know.
int KrOptionExchangeOfMarket(int market) {
  const int exchange = KrMarketToTradeMarket(market);
  return exchange < 0 ? 0 : exchange;
}

// The one four-decimal rule, over a field of n bytes.
int KrOptionPriceDecimals(const char* underlyingType, size_t n) {
  if (!underlyingType) return 3;
  char kind[4] = {};
  // A field shorter than four bytes leaves zeros behind it; a longer one is cut to four.
  memcpy(kind, underlyingType, n < sizeof kind ? n : sizeof kind);
  return KrPriceDecimals(kind);
}

// Side 1 buys and 2 sells; the exercise and lock sides 31 to 34 have words in the side-word form
// alone. For values it can't name, the exact form gives null, so callers of that form must test
// the result before printing it. Side 2, '0', '1' gives "备开".
const char* KrOptionTradeWayWord(int side, char openClose, char covered, KrTradeWayForm form) {
  if (form == KR_WAY_SIDE_WORD) {
    switch (side) {
      case 31: return "认购行权";
      case 32: return "认沽行权";
      case 33: return "锁定";
      case 34: return "解锁";
      default: break;
    }
  }
  if (side != 1 && side != 2) return form == KR_WAY_EXACT ? nullptr : "";
  const bool buy = side == 1;
  const bool open = openClose == '0';
  // The loose form passes through here and is worded as a close: side 1 with a blank open/close
  // flag and covered '0' reads "买平".
  if (!open && openClose != '1') {  // neither open nor close
    if (form == KR_WAY_EXACT) return nullptr;
    if (form == KR_WAY_SIDE_WORD) return buy ? "买入" : "卖出";
  }
  if (buy == open) return buy ? "买开" : "卖平";  // words without a covered form
  // This test stands after the two words that have no covered form, so the exact form gives "买开"
  // and "卖平" whatever the covered flag holds.
  if (form == KR_WAY_EXACT && covered != '0' && covered != '1') return nullptr;
  if (buy) return covered == '1' ? "备平" : "买平";
  return covered == '1' ? "备开" : "卖开";
}

const char* KrOptionTradeTypeText(int side, char openClose, char covered) {
  return KrOptionTradeWayWord(side, openClose, covered, KR_WAY_LOOSE);
}

// True means that the price type is known, not that the whole text fitted: snprintf cuts it to
// outSize. An unknown type leaves out as an empty string. Price 12300 prints as 1.2300 or 1.230.
bool KrOptionSentOrderLine(int priceType, const char* tradeType, const char* code, const char* name,
                           int64_t quantity, int64_t price, bool fourDecimals, char* out, size_t outSize) {
  if (!out || outSize == 0) return false;
  out[0] = '\0';
  const char* t = tradeType ? tradeType : "";
  const char* c = code ? code : "";
  const char* n = name ? name : "";
  long long q = quantity;
  double p = price / 10000.0;
  const char* market = nullptr;
  switch (priceType) {
    case 1:
      snprintf(out, outSize, fourDecimals ? "限价下单:  %s %s %s 委托数量:%lld张  委托价格:%.4f元"
                                          : "限价下单:  %s %s %s 委托数量:%lld张  委托价格:%.3f元",
               t, c, n, q, p);
      return true;
    case 9:
      snprintf(out, outSize, fourDecimals ? "限价FOK下单:  %s %s %s 委托数量:%lld张  委托价格:%.4f元"
                                          : "限价FOK下单:  %s %s %s 委托数量:%lld张  委托价格:%.3f元",
               t, c, n, q, p);
      return true;
    case 4: market = "FAK"; break;
    case 6: market = "FOK"; break;
    case 8: market = "GFD"; break;
    default: return false;
  }
  snprintf(out, outSize, "市价下单:  %s %s %s 委托数量:%lld张  委托方式:%s", t, c, n, q, market);
  return true;
}

KrOptionPositionTotals KrOptionPositionsOf(const CKROptionAnsFun0302* rows, int count, const char* code) {
  KrOptionPositionTotals t;
  if (!rows || !code || !*code) return t;
  for (int i = 0; i < count; ++i) {
    const CKROptionAnsFun0302& r = rows[i];
    // The bound keeps the comparison inside the field, which may be full with no zero byte at its
    // end.
    if (strncmp(r.szContractCode, code, sizeof r.szContractCode) != 0) continue;
    switch (r.cPositionSide) {
      // The total adds up over the matching rows, while the available quantity is that of the last
      // one. Sides '1' and '2' keep separate available quantities but share one total.
      case '0': t.availLong = r.llAvailable; t.totalLong += r.llTotalPosition; break;
      case '1': t.availShort = r.llAvailable; t.totalShortCovered += r.llTotalPosition; break;
      case '2': t.availCovered = r.llAvailable; t.totalShortCovered += r.llTotalPosition; break;
      default: break;
    }
  }
  return t;
}

static void AddRows(std::vector<KrOptionPlannedRow>& out, int64_t quantity, char openClose, char covered,
                    int64_t chunk) {
  if (quantity <= 0) return;
  // One row for everything when there is no maximum. Without this a chunk of 0 would never reduce
  // the quantity and the loop would not end. Quantity 25 with chunk 10 gives 10, 10 and 5.
  if (chunk <= 0) chunk = quantity;
  while (quantity > 0) {
    int64_t q = quantity < chunk ? quantity : chunk;
    out.push_back({q, openClose, covered});
    quantity -= q;
  }
}

static int64_t MinQuantity(int64_t a, int64_t b) { return a < b ? a : b; }

// Buying 10 with 4 short and 3 covered available, uncovered first, plans close 4, close 3 and open
// 3. With no positions given, the whole quantity opens.
std::vector<KrOptionPlannedRow> KrOptionPlanRows(const KrOptionPlanInput& in) {
  std::vector<KrOptionPlannedRow> rows;
  if (in.quantity <= 0 || (in.side != 1 && in.side != 2)) return rows;
  const int64_t chunk = in.split ? in.maxPerOrder : 0;
  if (in.split && in.maxPerOrder <= 0) return rows;  // no per-order maximum to split by: nothing sendable
  int64_t open = in.quantity;
  if (in.positions) {
    const KrOptionPositionTotals& p = *in.positions;
    // Negative quantities count as 0; subtracted as they are, they would raise the quantity to
    // open above what was ordered.
    int64_t L = p.availLong > 0 ? p.availLong : 0;
    int64_t S = p.availShort > 0 ? p.availShort : 0;
    int64_t C = p.availCovered > 0 ? p.availCovered : 0;
    if (in.side == 2) {
      if (L > 0) AddRows(rows, MinQuantity(L, in.quantity), '1', '0', chunk);
      open = in.quantity - L;
    } else {
      int64_t first = in.closeCoveredFirst ? C : S, second = in.closeCoveredFirst ? S : C;
      char firstCovered = in.closeCoveredFirst ? '1' : '0', secondCovered = in.closeCoveredFirst ? '0' : '1';
      if (first > 0) AddRows(rows, MinQuantity(first, in.quantity), '1', firstCovered, chunk);
      if (second > 0 && in.quantity > first) AddRows(rows, MinQuantity(second, in.quantity - first), '1', secondCovered, chunk);
      // May be zero or negative when the positions cover the order; AddRows then adds nothing.
      open = in.quantity - S - C;
    }
  }
  const char coveredOpen = in.coveredOpen && in.side == 2 ? '1' : '0';
  AddRows(rows, open, '0', coveredOpen, chunk);
  return rows;
}
