// Order prices from a snapshot and a price setting, quote states and order quantities, as tables.
#include <gtest/gtest.h>

#include <cstring>

#include "EtfOrderPrice.h"

namespace {

// A fund quoted with 3 decimals (one tick = 10): previous close 10.000, last 10.050, three ask levels
// 10.010/10.020/10.030 of 1,000 each, three bid levels 10.000/9.990/9.980 of 500 each, limits 11.000 and
// 9.000. Variants change one thing.
enum Variant { kBook, kNearUpper, kNearLower, kNoLimits, kNoAsks, kNoAsksNoLast, kNoLast, kTwoDecimals };

// Clearing the struct first leaves levels four and deeper, and whatever a variant skips, at price
// and volume 0. That is how a three-level book, an empty ask side and missing limits are
// expressed.
KRMD_struStockSnapshot Snap(Variant v) {
  KRMD_struStockSnapshot s;
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.szCode, "510050");
  // Precision sets the size of a tick: 10 price units with 3 decimals, 100 with 2. One tick above
  // the best ask 100100 is therefore 100110 here, but 100200 in the two-decimal variant.
  s.nPrecision = v == kTwoDecimals ? 2 : 3;
  s.nPreClose = 100000;
  s.nLastPrice = v == kNoAsksNoLast || v == kNoLast ? 0 : 100500;
  const uint32_t asks[3] = {100100, 100200, 100300}, bids[3] = {100000, 99900, 99800};
  for (int i = 0; i < 3; ++i) {
    if (v != kNoAsks && v != kNoAsksNoLast) {
      s.arrnAskPrice[i] = asks[i];
      s.arrnAskVolume[i] = 1000;
    }
    s.arrnBidPrice[i] = bids[i];
    s.arrnBidVolume[i] = 500;
  }
  // The near limits cut a 20-tick float short. Best ask 100100 + 200 = 100300 stops at 100150,
  // between ask levels one and two. Best bid 100000 - 200 = 99800 stops at 99900, exactly on the
  // second bid, which then still counts.
  s.nUpperLimit = v == kNoLimits ? 0 : (v == kNearUpper ? 100150 : 110000);
  s.nLowerLimit = v == kNoLimits ? 0 : (v == kNearLower ? 99900 : 90000);
  return s;
}

// Coverage is the share of the quantity that the opposite side offers at the final price or
// better, in hundredths of a percent, cut off and capped at 10000. Buying 1500 at 100100 reaches
// 1000 shares, so 1000 / 1500 gives 6666. A buy is measured against asks and a sell against bids,
// so a buy at the best bid covers 0.
TEST(EtfOrderPrice, PriceCoverageAndAmountOverPriceTypesSidesAndFloats) {
  struct Case {
    const char* what;
    Variant v;
    // Types 13 down to 4 name ask levels one to ten and 14 up to 23 bid levels one to ten; a level
    // beyond the filled ones falls back to the deepest filled one. Ticks are signed and shift the
    // chosen price. Direction 1 buys and 2 sells; with 3, the book walk uses the last price.
    int type, ticks, dir;
    int64_t qty, price;
    int percent;
    double amount;  // -1: not checked (only price type 0 fills it)
  } cases[] = {
      {"book walk, two levels", kBook, 0, 0, 1, 1500, 100200, 10000, 100100.0 * 1000 + 100200.0 * 500},
      {"book walk beyond the book", kBook, 0, 0, 1, 5000, 100300, 6000,
       100100.0 * 1000 + 100200.0 * 1000 + 100300.0 * 1000 + 100300.0 * 2000},
      {"book walk of a sell", kBook, 0, 0, 2, 800, 99900, 10000, 100000.0 * 500 + 99900.0 * 300},
      {"book walk, float up, covered", kBook, 0, 2, 1, 1500, 100220, 10000, -1},
      {"book walk, empty asks", kNoAsks, 0, 0, 1, 300, 100500, 0, 100500.0 * 300},
      {"book walk, empty asks, no trade", kNoAsksNoLast, 0, 0, 1, 300, 100000, 0, 100000.0 * 300},
      {"book walk, no direction", kBook, 0, 0, 3, 300, 100500, 0, 100500.0 * 300},
      {"best ask", kBook, 13, 0, 1, 1500, 100100, 6666, 0},
      {"best ask, float up recounts", kBook, 13, 2, 1, 1500, 100120, 6666, 0},
      {"best ask, float up to the limit", kNearUpper, 13, 20, 1, 1500, 100150, 6666, 0},
      {"best ask, float up, no limits", kNoLimits, 13, 20, 1, 1500, 100300, 10000, 0},
      {"best ask, float down below the book", kBook, 13, -1, 1, 100, 100090, 0, 0},
      {"second ask, float down still in the book", kBook, 12, -1, 1, 100, 100190, 10000, 0},
      {"second ask of a sell", kBook, 12, 0, 2, 500, 100200, 0, 0},
      {"third ask", kBook, 11, 0, 1, 2500, 100300, 10000, 0},
      {"tenth ask of a three-level book", kBook, 4, 0, 1, 1500, 100300, 10000, 0},
      {"best bid", kBook, 14, 0, 2, 800, 100000, 6250, 0},
      {"best bid, float down recounts", kBook, 14, -1, 2, 800, 99990, 6250, 0},
      {"best bid, float up out of the book", kBook, 14, 1, 2, 800, 100010, 0, 0},
      {"best bid of a buy", kBook, 14, 0, 1, 100, 100000, 0, 0},
      {"tenth bid of a three-level book", kBook, 23, 0, 2, 2000, 99800, 7500, 0},
      {"best bid, float down to the limit", kNearLower, 14, -20, 2, 800, 99900, 10000, 0},
      {"limit up", kBook, 1, 0, 1, 5000, 110000, 6000, 0},
      {"limit down", kBook, 2, 0, 2, 1000, 90000, 10000, 0},
      {"limit down of a buy", kBook, 2, 0, 1, 100, 90000, 0, 0},
      {"last price recounts the asks", kBook, 3, 0, 1, 1500, 100500, 10000, 0},
      {"last price, bids below it", kBook, 3, 0, 2, 2000, 100500, 0, 0},
      {"last price without a trade", kNoLast, 3, 0, 1, 100, 100000, 0, 0},
      {"two decimals, one tick up", kTwoDecimals, 13, 1, 1, 100, 100200, 10000, 0},
      {"unknown price type", kBook, 24, 0, 1, 100, 0, 0, 0},
      {"quantity 0", kBook, 13, 5, 1, 0, 0, 10000, 0},
  };
  for (const Case& c : cases) {
    const KRMD_struStockSnapshot s = Snap(c.v);
    const __KR_ETFTradeType setting = {c.type, c.ticks, 0};
    // The outputs start at -1, a value the table does not expect, so a result the call leaves
    // unwritten cannot pass for an expected 0.
    int64_t price = -1;
    int percent = -1;
    double amount = -1;
    ASSERT_EQ(0, KrEtfCalcOrderPrice(c.qty, price, percent, amount, s, setting, c.dir)) << c.what;
    EXPECT_EQ(c.price, price) << c.what;
    EXPECT_EQ(c.percent, percent) << c.what;
    if (c.amount >= 0) {
      EXPECT_DOUBLE_EQ(c.amount, amount) << c.what;
    }
  }
}

// A limit state needs two things: the last price at the limit and no volume at the first level of
// the side that would trade against it. Ten shares still offered at limit up keep the state
// normal. A limit of 0 means there is none, so a last price of 110000 is then ordinary.
TEST(EtfOrderPrice, QuoteStates) {
  struct Case {
    const char* what;
    uint32_t last, askVol, bidVol, upper, lower;
    int state;
  } cases[] = {
      {"trading", 100500, 1000, 500, 110000, 90000, KR_ETFQUOTE_NORMAL},
      {"at limit up, nothing offered", 110000, 0, 500, 110000, 90000, KR_ETFQUOTE_LIMITUP},
      {"at limit up, still offered", 110000, 10, 500, 110000, 90000, KR_ETFQUOTE_NORMAL},
      {"at limit down, nothing bid", 90000, 1000, 0, 110000, 90000, KR_ETFQUOTE_LIMITDOWN},
      {"no trade, no book", 0, 0, 0, 110000, 90000, KR_ETFQUOTE_SUSPENDED},
      {"no trade yet, a bid", 0, 0, 500, 110000, 90000, KR_ETFQUOTE_NORMAL},
      {"no limits, nothing offered", 110000, 0, 500, 0, 0, KR_ETFQUOTE_NORMAL},
  };
  for (const Case& c : cases) {
    // Levels two and three keep their volumes from the full book. The suspended row therefore also
    // shows that volume behind an empty first level does not make a fund count as trading.
    KRMD_struStockSnapshot s = Snap(kBook);
    s.nLastPrice = c.last;
    s.arrnAskVolume[0] = c.askVol;
    s.arrnBidVolume[0] = c.bidVol;
    s.nUpperLimit = c.upper;
    s.nLowerLimit = c.lower;
    EXPECT_EQ(c.state, KrEtfGetQuoteState(s)) << c.what;
  }
}

// With 2 as the last argument a sale is rounded up to hundreds and then capped by what is
// available: 350 becomes 400, and 1200 stops at 1000. With 1 the 350 stays as it is.
TEST(EtfOrderPrice, OrderQuantitiesAndPerShareFigures) {
  struct Sell {
    int64_t wanted, available;
    int lot;
    int64_t want;
  } sells[] = {{350, 1000, 2, 400}, {950, 1000, 2, 1000},  {350, 1000, 1, 350},
               {400, 1000, 2, 400}, {1200, 1000, 2, 1000}, {100, 0, 1, 0}};
  for (const Sell& s : sells)
    EXPECT_EQ(s.want, KrEtfSellQuantity(s.wanted, s.available, s.lot)) << s.wanted << "/" << s.available;
  // With 1 as the last argument the second figure is deducted and the result stops at 0: 1500 -
  // 2000 gives 0, 1500 - 1000 gives 500. With 0 nothing is deducted.
  EXPECT_EQ(0, KrEtfBuyQuantity(1500, 2000, 1));
  EXPECT_EQ(500, KrEtfBuyQuantity(1500, 1000, 1));
  EXPECT_EQ(1500, KrEtfBuyQuantity(1500, 2000, 0));
  EXPECT_EQ(3, KrEtfPerShare(25.0, 10, 7));  // 2.5 rounds up
  EXPECT_EQ(2, KrEtfPerShare(24.9, 10, 7));
  EXPECT_EQ(7, KrEtfPerShare(25.0, 0, 7));  // no shares: the previous figure stays
}

}  // namespace
