// The order panels' rules as tables: the HotKeyTrade.ini switches, kinds and their cycle, the Enter and focus
// tables, selections, steps, prices from a snapshot, the maximum buy and the automatic quantity; and the
// stock kit's split and chase/cancel log lines (GBK bytes as written).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KrStockKeyDeskCore.h"
#include "KrStockTradeLines.h"

using namespace krskd;

namespace {
// The map is captured by value, so the reader stays valid after the temporary map a test passes in
// is gone. A key not in the map returns false and leaves *text untouched; a key present with an
// empty value returns true. Missing and empty are therefore two separate inputs to the parser.
KeyReader Keys(const std::map<std::string, std::string>& keys) {
  return [keys](const char* key, std::string* text) {
    auto it = keys.find(key);
    if (it == keys.end()) return false;
    *text = it->second;
    return true;
  };
}
}  // namespace

TEST(StockKeyDeskIni, MissingKeysTakeTheDefaults) {
  const HotKeySwitches s = ParseHotKeySwitches(Keys({}));
  EXPECT_TRUE(s.orderSuccessTip);
  EXPECT_TRUE(s.orderFailedTip);
  EXPECT_TRUE(s.beforeCancelSure);
  EXPECT_FALSE(s.bsAutoChange);
  EXPECT_EQ(0, s.afterAutoChangeFocus);
  // A missing kind key must give the normal kind and not an empty set: as the kinds test below
  // shows, FirstKind answers an empty buy set with 13, not 1.
  EXPECT_EQ(kBuyNormal, s.buyKinds);
  EXPECT_EQ(kSellNormal, s.sellKinds);
  EXPECT_FALSE(s.cancelQuery || s.entrustQuery || s.businessQuery);
}

TEST(StockKeyDeskIni, EdgeValuesOfEveryKey) {
  struct Case {
    std::map<std::string, std::string> keys;
    HotKeySwitches want;
  };
  // Starts from a default HotKeySwitches, so a case names just the fields its keys should change.
  // A case with an empty lambda says that the keys given, though present, must leave every default
  // as it was.
  auto with = [](std::function<void(HotKeySwitches&)> f) {
    HotKeySwitches s;
    f(s);
    return s;
  };
  // The keys don't share one rule for numbers. A tip switch is on for "5" and off for "0" or
  // "abc", while BSAutoChange is on for "1" but not for "2". The focus setting takes 2 and a
  // leading blank (" 1"), but 3 and -1 fall back to 0. A kind key is read digit by digit: "345"
  // gives normal, short and repay together, and text without a usable digit ("0", "xyz", "") gives
  // the normal kind.
  const std::vector<Case> cases = {
      {{{"OrderSuccessTip", "5"}, {"OrderFailedTip", "0"}, {"BeforeCancelSure", "0"}},
       with([](HotKeySwitches& s) { s.orderFailedTip = false; s.beforeCancelSure = false; })},
      {{{"OrderSuccessTip", "abc"}}, with([](HotKeySwitches& s) { s.orderSuccessTip = false; })},
      {{{"BSAutoChange", "1"}, {"AfterAutoChangeFoucs", "2"}},
       with([](HotKeySwitches& s) { s.bsAutoChange = true; s.afterAutoChangeFocus = 2; })},
      {{{"BSAutoChange", "2"}, {"AfterAutoChangeFoucs", "3"}}, with([](HotKeySwitches&) {})},
      {{{"AfterAutoChangeFoucs", "-1"}}, with([](HotKeySwitches&) {})},
      {{{"AfterAutoChangeFoucs", " 1"}}, with([](HotKeySwitches& s) { s.afterAutoChangeFocus = 1; })},
      {{{"BuyTradeType", "12"}, {"SellTradeType", ""}},
       with([](HotKeySwitches& s) { s.buyKinds = kBuyMargin | kBuyReturn; })},
      {{{"BuyTradeType", "0"}, {"SellTradeType", "345"}},
       with([](HotKeySwitches& s) { s.sellKinds = kSellNormal | kSellShort | kSellRepay; })},
      {{{"BuyTradeType", "xyz"}, {"SellTradeType", "4"}}, with([](HotKeySwitches& s) { s.sellKinds = kSellShort; })},
      // Only the first 9 characters are read: the "2" and "5" at the tenth place are not seen.
      {{{"BuyTradeType", "1xxxxxxxx2"}, {"SellTradeType", "4xxxxxxxx5"}},
       with([](HotKeySwitches& s) { s.buyKinds = kBuyMargin; s.sellKinds = kSellShort; })},
      {{{"CancelQuery", "2"}, {"EntrustQuery", "1"}, {"BusinessQuery", "1"}},
       with([](HotKeySwitches& s) { s.entrustQuery = true; s.businessQuery = true; })},
      {{{"CancelQuery", "1"}}, with([](HotKeySwitches& s) { s.cancelQuery = true; })},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // The structs are compared field by field, with the case index printed, so a failure names
    // both the switch and the row of the table.
    const HotKeySwitches g = ParseHotKeySwitches(Keys(cases[i].keys)), w = cases[i].want;
    EXPECT_EQ(w.orderSuccessTip, g.orderSuccessTip) << i;
    EXPECT_EQ(w.orderFailedTip, g.orderFailedTip) << i;
    EXPECT_EQ(w.beforeCancelSure, g.beforeCancelSure) << i;
    EXPECT_EQ(w.bsAutoChange, g.bsAutoChange) << i;
    EXPECT_EQ(w.afterAutoChangeFocus, g.afterAutoChangeFocus) << i;
    EXPECT_EQ(w.buyKinds, g.buyKinds) << i;
    EXPECT_EQ(w.sellKinds, g.sellKinds) << i;
    EXPECT_EQ(w.cancelQuery, g.cancelQuery) << i;
    EXPECT_EQ(w.entrustQuery, g.entrustQuery) << i;
    EXPECT_EQ(w.businessQuery, g.businessQuery) << i;
  }
}

// The buy side (0) has kinds 1, 11, 13 and the sell side (1) has 2, 12, 14. FirstKind returns the
// first of its side found in the set and ends at 13 or 14 when none is, so an empty set still
// yields a kind.
TEST(StockKeyDeskKinds, FirstKindAndCycleWithinTheSet) {
  EXPECT_EQ(1, FirstKind(0, kBuyNormal | kBuyReturn));
  EXPECT_EQ(11, FirstKind(0, kBuyMargin | kBuyReturn));
  EXPECT_EQ(13, FirstKind(0, 0));
  EXPECT_EQ(2, FirstKind(1, kSellNormal));
  EXPECT_EQ(12, FirstKind(1, kSellShort | kSellRepay));
  EXPECT_EQ(14, FirstKind(1, 8 - 8));
  // NextKind goes round the kinds of one side and skips those not in the set: with normal and
  // return set, 1 goes to 13 and 13 back to 1. 7 and 56 act as the full buy and sell sets. A kind
  // with no other choice stays as it is, also when the set holds only kinds of the other side
  // (last case).
  const struct {
    int kind, set, next;
  } cases[] = {
      {1, kBuyNormal, 1},           {1, kBuyNormal | kBuyMargin | kBuyReturn, 11}, {11, 7, 13}, {13, 7, 1},
      {1, kBuyNormal | kBuyReturn, 13}, {13, kBuyNormal | kBuyReturn, 1}, {11, kBuyMargin | kBuyNormal, 1},
      {2, kSellNormal, 2},          {2, 56, 12}, {12, 56, 14}, {14, 56, 2}, {12, kSellShort | kSellNormal, 2},
      {2, kSellNormal | kSellRepay, 14}, {1, kSellNormal | kSellShort, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.next, NextKind(c.kind, c.set)) << c.kind << " " << c.set;
}

TEST(StockKeyDeskKinds, AvailabilityLines) {
  // The quantity for short selling is left at its initial value on purpose, for the kind 12 line
  // below. A real 0, as in debtToReturn, is printed as "0", so the two can be told apart on the
  // panel.
  Availability a;
  a.maxBuy = 997;
  a.holding = 1500;
  a.sellable = 300;
  a.maxMarginBuy = 4000;
  a.debtToReturn = 0;
  EXPECT_EQ("可买数:997      持仓数:1500", AvailabilityText(1, a));
  EXPECT_EQ("可融资买:4000      持仓数:1500", AvailabilityText(11, a));
  EXPECT_EQ("需还券数:0      持仓数:1500", AvailabilityText(13, a));
  EXPECT_EQ("可卖数:300", AvailabilityText(2, a));
  EXPECT_EQ("可卖数:300", AvailabilityText(14, a));
  EXPECT_EQ("可融券卖:", AvailabilityText(12, a)) << "-1 prints empty";
  // A number that is no kind gives an empty line and not some other kind's label.
  EXPECT_EQ("", AvailabilityText(5, a));
  EXPECT_STREQ("可融券数:", KindEmptyLine(12));
  EXPECT_STREQ("买券还券", KindLabel(13));
}

// Enter walks the fields and places the order from the last one. With qf false the path is code,
// price, quantity, place; with qf true it is code, quantity, price, place. The lock takes quantity
// out of both, which leaves code, price, place. The act tells what to fill in for the field that
// gets the focus.
TEST(StockKeyDeskFields, EnterTableInBothOrdersWithAndWithoutTheLock) {
  const struct {
    Field at;
    bool qf, locked;
    Field focus;
    EnterAct act;
  } cases[] = {
      {kFieldCode, false, false, kFieldPrice, kActAutoPrice},
      {kFieldCode, false, true, kFieldPrice, kActAutoPrice},
      {kFieldCode, true, false, kFieldQuantity, kActAutoQuantity},
      {kFieldCode, true, true, kFieldPrice, kActAutoPrice},
      {kFieldPrice, false, false, kFieldQuantity, kActAutoQuantity},
      {kFieldPrice, false, true, kFieldOther, kActPlace},
      {kFieldPrice, true, false, kFieldOther, kActPlace},
      {kFieldPrice, true, true, kFieldOther, kActPlace},
      {kFieldQuantity, false, false, kFieldOther, kActPlace},
      {kFieldQuantity, true, false, kFieldPrice, kActAutoPrice},
      {kFieldOther, false, false, kFieldOther, kActNone},
  };
  for (const auto& c : cases) {
    const EnterStep s = EnterFrom(c.at, c.qf, c.locked);
    EXPECT_EQ(c.focus, s.focus) << c.at << c.qf << c.locked;
    EXPECT_EQ(c.act, s.act) << c.at << c.qf << c.locked;
  }
}

TEST(StockKeyDeskFields, FocusMovesAndSettings) {
  // Up and down follow the same field order as Enter, but never place an order: going past either
  // end gives kFieldOther. A locked quantity is skipped, so up from price goes straight to code
  // even with qf true.
  const struct {
    bool up;
    Field at;
    bool qf, locked;
    Field to;
  } cases[] = {
      {true, kFieldPrice, false, false, kFieldCode},      {true, kFieldPrice, true, false, kFieldQuantity},
      {true, kFieldPrice, true, true, kFieldCode},        {true, kFieldQuantity, false, false, kFieldPrice},
      {true, kFieldQuantity, true, false, kFieldCode},    {true, kFieldCode, false, false, kFieldOther},
      {false, kFieldCode, false, false, kFieldPrice},     {false, kFieldCode, true, false, kFieldQuantity},
      {false, kFieldCode, true, true, kFieldPrice},       {false, kFieldPrice, false, false, kFieldQuantity},
      {false, kFieldPrice, false, true, kFieldOther},     {false, kFieldQuantity, true, false, kFieldPrice},
      {false, kFieldQuantity, false, false, kFieldOther}, {false, kFieldPrice, true, false, kFieldOther},
  };
  for (const auto& c : cases) EXPECT_EQ(c.to, FocusMove(c.up, c.at, c.qf, c.locked)) << c.up << c.at << c.qf << c.locked;
  // Setting 2 means quantity, but gives the code field when the flag is true. A number without a
  // field, such as 7, gives kFieldOther.
  EXPECT_EQ(kFieldQuantity, FocusOfSetting(2, false));
  EXPECT_EQ(kFieldCode, FocusOfSetting(2, true));
  EXPECT_EQ(kFieldOther, FocusOfSetting(7, false));
  EXPECT_EQ(kFieldOther, FocusAfterSwitch(1, true));
  EXPECT_EQ(kFieldPrice, FocusAfterSwitch(1, false));
  EXPECT_EQ(kFieldQuantity, LastField(false));
  EXPECT_EQ(kFieldPrice, LastField(true));
}

TEST(StockKeyDeskFields, SelectionRules) {
  // With a decimal point only the digits after it are selected, so typing replaces the decimals:
  // "10.50" selects 3 to 5. "10." gives an empty selection at its end, and text without a point is
  // selected whole.
  const struct {
    const char* text;
    int start, end;
  } cases[] = {{"", 0, 0}, {"7", 0, 1}, {"10.5", 3, 4}, {"10.", 3, 3}, {"10.50", 3, 5}, {"12", 0, 2}, {"8.123", 3, 5}};
  for (const auto& c : cases) {
    // Both start at -1, which no case expects, so an output the function fails to write shows up
    // as a failure.
    int s = -1, e = -1;
    PriceSelection(c.text, &s, &e);
    EXPECT_EQ(c.start, s) << c.text;
    EXPECT_EQ(c.end, e) << c.text;
  }
  int s = -1, e = -1;
  QuantitySelection("1,000", &s, &e);
  EXPECT_EQ(0, s);
  EXPECT_EQ(1, e);
  // The end still holds 1 from the call before, so -1 here proves that the function writes it for
  // empty text. PriceSelection differs: it gives 0, 0 for empty text.
  QuantitySelection("", &s, &e);
  EXPECT_EQ(-1, e);
}

TEST(StockKeyDeskSteps, PriceAndQuantitySteps) {
  // One step is one unit of the last decimal: 3.456 less 6 steps at 3 decimals is 3.450, with the
  // trailing zero kept. A result of zero or below becomes empty text, never "0.00" or a negative
  // price. Text that is no valid price counts as 0, so "-5" up one step is 0.01.
  const struct {
    const char* text;
    int decimals;
    bool up;
    int steps;
    const char* want;
  } prices[] = {{"0.01", 2, false, 1, ""},      {"", 3, true, 5, "0.005"}, {"0.02", 2, false, 1, "0.01"},
                {"10.00", 2, true, 3, "10.03"}, {"3.456", 3, false, 6, "3.450"}, {"", 2, false, 1, ""},
                {"0.001", 3, false, 0, "0.001"}, {"9.775", 2, true, 1, "0.01"},  // no price at 2 decimals: from 0
                {"-5", 2, true, 1, "0.01"}};
  for (const auto& c : prices) EXPECT_EQ(c.want, StepPrice(c.text, c.decimals, c.up, c.steps)) << c.text;
  EXPECT_EQ("", StepQuantity("100", false, 100));
  // Thousands separators are accepted on input but not written back.
  EXPECT_EQ("1100", StepQuantity("1,000", true, 100));
  EXPECT_EQ("100", StepQuantity("", true, 100));
  EXPECT_EQ(1000, QuantityValue("1,000"));
  EXPECT_EQ(0, QuantityValue("1.5")) << "no whole number: never cut to 1";
  // Separators must stand at proper thousands; a badly grouped number counts as 0 rather than
  // being read as 100.
  EXPECT_EQ(0, QuantityValue("1,00"));
  EXPECT_EQ(999999999999999LL, QuantityValue("999999999999999")) << "as typed, not clamped";
  EXPECT_EQ("1,234,567", GroupDigits(1234567));
  EXPECT_EQ("100", GroupDigits(100));
  EXPECT_EQ(3, CodeDecimals("510050"));
  // The first two digits don't settle the decimals: 159915 has 3, while 150001 below has 2.
  EXPECT_EQ(3, CodeDecimals("159915"));
  EXPECT_EQ(2, CodeDecimals("600000"));
  EXPECT_EQ(2, CodeDecimals("150001"));
}

TEST(StockKeyDeskPrices, SnapshotLevelsAndOffsets) {
  CKRDCM_struStockMarketData s;
  std::memset(&s, 0, sizeof s);
  s.nUpperLimit = 110000;
  s.nLowerLimit = 90000;
  s.nPreClose = 100000;
  s.nLastPrice = 101000;
  // Prices are in ten-thousandths, so 101100 is 10.11. Index 0 is the best price on both sides,
  // asks rising and bids falling from it. Every level has a value of its own, so a wrong index
  // can't pass unnoticed.
  for (int i = 0; i < 5; ++i) {
    s.arrnAskPrice[i] = 101100 + 100 * i;
    s.arrnBidPrice[i] = 100900 - 100 * i;
  }
  // Levels run from the highest price down: 0 upper limit, 1 to 5 the asks from fifth to first, 6
  // last price, 7 to 11 the bids from first to fifth, 12 lower limit; 13 gives 0. Offset 5 adds
  // nothing. The others aren't linear: 4 adds one tick, 8 takes off five, 0 and 10 move twenty. A
  // tick is 100 at 2 decimals and 10 at 3. Offsets out of range (-1, 11) act like 4.
  const struct {
    int level, offset, decimals;
    int64_t want;
  } cases[] = {
      {0, 5, 2, 110000},  {1, 5, 2, 101500}, {5, 5, 2, 101100},  {6, 5, 2, 101000},  {7, 5, 2, 100900},
      {11, 5, 2, 100500}, {12, 5, 2, 90000}, {13, 5, 2, 0},      {6, 0, 2, 103000},  {6, 10, 2, 99000},
      {6, 11, 2, 101100}, {6, 4, 3, 101010}, {6, 8, 3, 100950},  {6, -1, 2, 101100},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, SnapshotPrice(s, c.level, c.offset, c.decimals)) << c.level << "/" << c.offset;
  s.nLastPrice = 0;
  EXPECT_EQ(100000, SnapshotPrice(s, 6, 5, 2)) << "no last price: the previous close";
  EXPECT_EQ("10.00", SnapshotPriceText(100000, 2));
  EXPECT_EQ("10.000", SnapshotPriceText(100000, 3));
  EXPECT_EQ("", SnapshotPriceText(0, 2));
}

TEST(StockKeyDeskPrices, MaxBuySharesAndConfirmation) {
  // 10000 at a price of 10.00 would pay for 1000 shares; the 997 expected leaves part of the money
  // unspent. The result isn't rounded down to a round lot. No money or no price gives 0.
  EXPECT_EQ(997, MaxBuy(10000.0, 100000));
  EXPECT_EQ(0, MaxBuy(0, 100000));
  EXPECT_EQ(0, MaxBuy(10000.0, 0));
  // 50 percent of 1250 is 625, cut down to whole hundreds: 600. The same cut turns 99 into 0, and
  // -1 is passed through unchanged.
  EXPECT_EQ(600, ShareQuantity(1250, 50));
  EXPECT_EQ(0, ShareQuantity(99, 100));
  EXPECT_EQ(-1, ShareQuantity(-1, 50));
  // The last argument is the number of orders. Its line is printed for 3 but left out for 1.
  EXPECT_EQ("证券名称:浦发银行\n证券代码:600000\n交易方式:融资买入\n委托价格:10.12\n委托数量:300\n",
            ConfirmText("浦发银行", "600000", 11, 101200, 300, 2, 1));
  EXPECT_EQ("证券名称:50ETF\n证券代码:510050\n交易方式:普通买入\n委托价格:2.775\n委托数量:2500\n委托笔数:3\n",
            ConfirmText("50ETF", "510050", 1, 27750, 2500, 3, 3));
}

TEST(StockKitSplit, RowsOverTheMaximum) {
  auto rows = [](std::vector<long long> q) {
    std::vector<CKRStockReqFun0200> v(q.size());
    for (size_t i = 0; i < q.size(); ++i) {
      std::memset(&v[i], 0, sizeof v[i]);
      v[i].llQuantity = q[i];
      // Numbers the rows from 1, so that after a split each piece can be traced to the row it came
      // from.
      v[i].nTradeType = (int)i + 1;
    }
    return v;
  };
  // Pieces of the maximum come first and the remainder last; an exact multiple such as 2000 leaves
  // no row of zero. The pieces take the place of their row, ahead of the rows that follow it. A
  // maximum of 0 or less, or an empty list, returns false and changes nothing.
  const struct {
    std::vector<long long> in;
    long long max;
    bool ok;
    std::vector<long long> out;
  } cases[] = {
      {{2500}, 1000, true, {1000, 1000, 500}}, {{2000}, 1000, true, {1000, 1000}}, {{1000}, 1000, true, {1000}},
      {{2500, 300}, 1000, true, {1000, 1000, 500, 300}}, {{100}, 0, false, {100}}, {{100}, -5, false, {100}},
      {{}, 1000, false, {}},
  };
  for (const auto& c : cases) {
    std::vector<CKRStockReqFun0200> v = rows(c.in);
    EXPECT_EQ(c.ok, krstock::SplitOrderRows(&v, c.max));
    ASSERT_EQ(c.out.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(c.out[i], v[i].llQuantity) << i;
  }
  std::vector<CKRStockReqFun0200> v = rows({2500, 300});
  krstock::SplitOrderRows(&v, 1000);
  // The rows are now 1000, 1000, 500, 300: index 2 is the last piece of the first row, index 3 the
  // untouched second row.
  EXPECT_EQ(1, v[2].nTradeType) << "the copies keep the row's other fields";
  EXPECT_EQ(2, v[3].nTradeType);
}

// One entry becomes at most kMaxSplitOrders orders: a larger split is refused before a row is built, whatever
// the quantity (up to the largest the record holds), and the counts never overflow.
TEST(StockKitSplit, SplitsBeyondTheBoundAreRefusedUnbuilt) {
  // The table below is built around 1000, so a changed bound stops the test here instead of
  // failing case by case.
  ASSERT_EQ(1000, krstock::kMaxSplitOrders);
  // The count rounds up: 100001 by 100 is 1001, one over the bound. For LLONG_MAX it must divide
  // first and then add 1, since adding max - 1 to the quantity would overflow. A maximum of 0 or
  // less counts 0 and is still not within the bound.
  const struct {
    long long quantity, max, count;
    bool within;
  } cases[] = {
      {100, 100, 1, true},           {100000, 100, 1000, true},     {100001, 100, 1001, false},
      {100000000, 100, 1000000, false}, {LLONG_MAX, 1, LLONG_MAX, false}, {LLONG_MAX, 1000000, LLONG_MAX / 1000000 + 1, false},
      {999, 0, 0, false},            {5, -1, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.count, krstock::SplitCount(c.quantity, c.max)) << c.quantity << "/" << c.max;
    EXPECT_EQ(c.within, krstock::SplitWithinBound(c.quantity, c.max)) << c.quantity << "/" << c.max;
    if (c.max <= 0) continue;
    std::vector<CKRStockReqFun0200> v(1);
    std::memset(&v[0], 0, sizeof v[0]);
    v[0].llQuantity = c.quantity;
    EXPECT_EQ(c.within, krstock::SplitOrderRows(&v, c.max)) << c.quantity << "/" << c.max;
    ASSERT_EQ(size_t(c.within ? c.count : 1), v.size()) << "a refused split leaves the one row";
    // This sum works because both accepted cases divide evenly. With a remainder the first row
    // would hold the maximum, not the rest, and the sum would come out too high (2500 by 1000
    // would give 3000).
    EXPECT_EQ(c.quantity, c.within ? v[0].llQuantity + (long long)(v.size() - 1) * c.max : v[0].llQuantity);
  }
  // The bound holds over all rows of one entry, and their count saturates.
  std::vector<CKRStockReqFun0200> two(2);
  std::memset(two.data(), 0, sizeof(CKRStockReqFun0200) * 2);
  // 600 and 401 pieces: each row alone is within the bound, but together they make 1001.
  two[0].llQuantity = 60000;
  two[1].llQuantity = 40100;
  EXPECT_FALSE(krstock::SplitOrderRows(&two, 100));
  EXPECT_EQ(2u, two.size());
  // Each row alone counts LLONG_MAX pieces at a maximum of 1, so a plain sum would overflow; the
  // total must stay at LLONG_MAX.
  two[0].llQuantity = two[1].llQuantity = LLONG_MAX;
  EXPECT_EQ(LLONG_MAX, krstock::SplitRowCount(two, 1));
  EXPECT_EQ("委托数量[100001]拆单后超过1000笔,禁止委托下单!", krstock::SplitBoundRefusal(100001));
}

TEST(StockKitSplit, ChaseAndCancelLines) {
  CKRStockReqFun0200 r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szSecCode, "600000");
  r.nMarket = 2;
  r.llQuantity = 300;
  r.llPrice = 101200;
  // Wordings for price types 2 to 7, in that order, hence the index t - 2. Type 1 prints the price
  // with four decimals instead, and type 8 has no wording and yields no line at all.
  const char* const tails[] = {"对方最优价格", "本方最优价格", "即时成交剩余撤销", "最优五档剩余撤销", "全额成交或撤销",
                               "最优五档剩余转限价"};
  r.nPriceType = 1;
  EXPECT_EQ("证券重下发送委托:代码:600000,市场:SH,数量:300,价格:10.1200", krstock::ResentOrderLine(r));
  for (int t = 2; t <= 7; ++t) {
    r.nPriceType = t;
    EXPECT_EQ(std::string("证券重下发送委托:代码:600000,市场:SH,数量:300,市价:") + tails[t - 2], krstock::ResentOrderLine(r));
  }
  r.nPriceType = 8;
  EXPECT_EQ("", krstock::ResentOrderLine(r));

  CKRStockReqFun0201 c;
  std::memset(&c, 0, sizeof c);
  std::strcpy(c.szOrderNo, "100123");
  std::strcpy(c.szSecCode, "000001");
  c.llQuantity = 1000;
  // The line shows what is left to cancel, 1000 - 300 = 700, and not the ordered quantity. The
  // price 123450 is printed with three decimals here, unlike the four of the resent order line.
  c.llFilledQuantity = 300;
  c.llPrice = 123450;
  EXPECT_EQ("股票撤单:  合同号: 100123 代码: 000001 撤单数量: 700  委托价格: 12.345", krstock::CancelRequestLine(c));

  CKRStockAnsFun0201 a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.szText1, "100123");
  EXPECT_EQ("合同号:100123 股票撤单指令已发送", krstock::CancelAnswerLine(a));
  // The new contract number is optional: its part of the line appears only once szText2 is filled.
  std::strcpy(a.szText2, "100130");
  EXPECT_EQ("合同号:100123 新合同号:100130 股票撤单指令已发送", krstock::CancelAnswerLine(a));
  a.nResult = -1;  // refused: judged by its result code
  std::strcpy(a.szErrText, "已成交");
  EXPECT_EQ("股票撤单失败,合同号:100123,新合同号:100130,:已成交 ", krstock::CancelAnswerLine(a));
  // Without a new number the refusal line loses that part and also the colon before the reason.
  // The comparison is exact, so punctuation and the trailing blank are part of the expected text.
  a.szText2[0] = 0;
  EXPECT_EQ("股票撤单失败,合同号:100123,已成交 ", krstock::CancelAnswerLine(a));
}
