// The position pane's portable rules, by table: the valuation of crafted rows, the close dialog's price
// resolution and its checks, the close rows and their per-order maximum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "KrQueryHoldCore.h"

using namespace krhold;

namespace {

HoldRow Pos(const char* code, int exchange, char kind, long long total, long long available = -1) {
  HoldRow r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szContractCode, code);
  std::strcpy(r.szTradeCode, (std::string("T") + code).c_str());
  std::strcpy(r.szSecCode, exchange == 12 ? "510050" : "159919");
  r.nMarket = exchange;
  r.cPositionSide = kind;
  r.llTotalPosition = total;
  r.llAvailable = available < 0 ? total : available;
  return r;
}

BasicInfo Basic(const char* code, char callPut, long long unit, unsigned strike, const char* underlying = "510050",
                const char* kind = "EBS") {
  BasicInfo b;
  std::memset(&b, 0, sizeof b);
  std::strcpy(b.szOptionCode, code);
  std::strcpy(b.szTradeCode, (std::string("T") + code).c_str());
  std::strcpy(b.szUnderlyingCode, underlying);
  std::memcpy(b.szUnderlyingType, kind, std::strlen(kind));
  b.cCallOrPut = callPut;
  b.iContractUnit = unit;
  b.nExercisePrice = strike;
  return b;
}

OptionSnap Snapshot(const char* code, int market, unsigned last, unsigned bid, unsigned ask, unsigned prev = 0) {
  OptionSnap s;
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.szCode, code);
  std::strcpy(s.szTradeCode, (std::string("T") + code).c_str());
  s.nExchange = market;
  s.nLastPrice = last;
  s.arrnSide1Price[0] = bid;
  s.arrnSide2Price[0] = ask;
  s.nRefPrice = prev;
  return s;
}

StockSnap Under(const char* code, int last, int prev) {
  StockSnap s;
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.szCode, code);
  s.nPreClose = prev;
  std::memcpy(reinterpret_cast<char*>(&s) + 88, &last, 4);
  return s;
}

const int32_t kRates[kRateFees] = {2, 4, 6, 3, 7, 8, 1, /* Shenzhen */ 12, 14, 16, 13, 17, 18, 11};

}  // namespace

// The rules' worked cases, one row each, through the refresh's function over one set of records.
TEST(QueryHoldCore, ValuationOfCraftedRows) {
  const std::vector<BasicInfo> basics = {
      Basic("10000001", 'C', 10000, 25000), Basic("10000002", 'P', 10000, 27000),
      Basic("10000003", 'C', 10000, 26000), Basic("10000004", 'C', 10000, 26000),
      // A Shenzhen contract: its market comes from the underlying code, not "600"/"51".
      Basic("90000001", 'C', 10000, 4000, "159919", "30"),
  };
  const std::vector<OptionSnap> snaps = {
      Snapshot("10000001", 6, 1100, 1200, 1300),
      Snapshot("10000002", 6, 500, 400, 600),
      Snapshot("10000003", 6, 0, 0, 0, 700),  // no last: the previous close for P and C
      Snapshot("10000001", 7, 9999, 9999, 9999),  // another market: not this contract's
      Snapshot("90000001", 7, 3000, 2900, 3100),
  };
  const std::vector<StockSnap> unders = {Under("510050", 0, 26000), Under("159919", 4200, 4100)};
  HoldMarket m;
  m.basics = basics.data(), m.basicCount = (int)basics.size();
  m.options = snaps.data(), m.optionCount = (int)snaps.size();
  m.underlyings = unders.data(), m.underlyingCount = (int)unders.size();
  m.rates = kRates;

  std::vector<HoldRow> rows = {
      Pos("10000001", 12, '0', 5),  // Shanghai long with fees: the worked case
      Pos("10000002", 12, '1', 2),  // short put: market value negative
      Pos("10000003", 12, '2', 3),  // covered: market value as received
      Pos("77777777", 12, '0', 4),  // no basic record
      Pos("90000001", 11, '1', 1),  // Shenzhen short call
  };
  rows[0].llCostPrice = 1000;
  rows[2].dMarketValue = 123.45;
  rows[2].dContractCost = 2100.0;  // cost 0: derived as 2100 * 10000 / (3 * 10000) = 700
  rows[3].llCostPrice = 1500;
  rows[3].dFloatProfit = -8.5;
  rows[3].dMarketValue = 77.0;
  rows[4].llCostPrice = 3200;
  CalcHoldProfit(rows.data(), (int)rows.size(), m);

  // Long call 5 x 10000, cost 0.1000, bid 0.1200, buy open 2 and sell close 3 a contract.
  EXPECT_DOUBLE_EQ(975.0, +rows[0].dFloatProfit);
  EXPECT_EQ(1002, +rows[0].llCostPrice);
  EXPECT_EQ(1100, +rows[0].llCurPrice);
  EXPECT_DOUBLE_EQ(1100 / 10000.0 * 50000, +rows[0].dMarketValue);
  EXPECT_NEAR((26000 - 1100 - 25000) / 10000.0 * 10000 * 5, +rows[0].dExerciseProfit, 1e-9);
  // Short put 2 x 10000 at 0.0500: market value -1000; close at the ask 600; fees sell open 6, buy close 4.
  EXPECT_DOUBLE_EQ(-1000.0, +rows[1].dMarketValue);
  EXPECT_NEAR(10000 * ((27000 - 500 - 26000) / 10000.0) * 2, +rows[1].dExerciseProfit, 1e-9);
  EXPECT_DOUBLE_EQ(2 * (10000 * ((0 - 600) / 10000.0)) - (4 * 2 + 6 * 2), +rows[1].dFloatProfit);
  EXPECT_EQ((long long)(0 - 6 * 10000.0 / 10000 + 0.5), +rows[1].llCostPrice);
  // Covered: the received market value stays; price from the previous close; cost derived, then less fee 7.
  EXPECT_DOUBLE_EQ(123.45, +rows[2].dMarketValue);
  EXPECT_EQ(700, +rows[2].llCurPrice);
  EXPECT_EQ(700 - 7, +rows[2].llCostPrice);
  EXPECT_DOUBLE_EQ(3 * (10000 * (0 / 10000.0)) - (8 * 3 + 7 * 3), +rows[2].dFloatProfit);
  // No basic record: exercise profit and market value 0, the received cost and reference profit kept.
  EXPECT_EQ(0.0, +rows[3].dExerciseProfit);
  EXPECT_EQ(0.0, +rows[3].dMarketValue);
  EXPECT_EQ(1500, +rows[3].llCostPrice);
  EXPECT_EQ(-8.5, +rows[3].dFloatProfit);
  // Shenzhen: its own snapshot and underlying, the Shenzhen fee group (sell open 16, buy close 14).
  EXPECT_EQ(3000, +rows[4].llCurPrice);
  EXPECT_DOUBLE_EQ(-1.0 * 10000 * (3000 / 10000.0), +rows[4].dMarketValue);
  EXPECT_NEAR((4200 - 3000 - 4000) / 10000.0 * 10000 * 1, +rows[4].dExerciseProfit, 1e-9);
  EXPECT_DOUBLE_EQ(1 * (10000 * ((3200 - 3100) / 10000.0)) - (14 + 16), +rows[4].dFloatProfit);
  EXPECT_EQ((long long)(3200 - 16 + 0.5), +rows[4].llCostPrice);
}

TEST(QueryHoldCore, SelfCalculationRatesSnappingAndNoBasicList) {
  const BasicInfo call = Basic("10000001", 'C', 10000, 25000);
  const OptionSnap s = Snapshot("10000001", 6, 1000, 990, 1010);
  const StockSnap u = Under("510050", 26000, 0);  // U - P - K = 0: exercise profit exactly 0

  // KRSELFCALC_OPTION on: a cost of 0 is not derived; without rate records the fees are 0.
  HoldRow r = Pos("10000001", 12, '0', 2);
  r.dContractCost = 5000;
  CalcHoldRow(r, &call, &s, &u, 1, nullptr);
  EXPECT_EQ(0, +r.llCostPrice);
  EXPECT_DOUBLE_EQ(2 * (10000 * (990 / 10000.0)), +r.dFloatProfit);
  EXPECT_EQ(0.0, +r.dExerciseProfit);
  // Off: derived from the contract cost, 5000 * 10000 / 20000 = 2500.
  HoldRow d = Pos("10000001", 12, '0', 2);
  d.dContractCost = 5000;
  CalcHoldRow(d, &call, &s, &u, 0, nullptr);
  EXPECT_EQ(2500, +d.llCostPrice);

  // Snapping: a short position of a price so small its value is within 0.000001 of 0.
  BasicInfo tiny = Basic("10000001", 'C', 1, 0);
  OptionSnap t = Snapshot("10000001", 6, 0, 0, 0, 0);
  HoldRow sh = Pos("10000001", 12, '1', 1);
  sh.dMarketValue = 5;
  CalcHoldRow(sh, &tiny, &t, nullptr, 0, nullptr);
  EXPECT_EQ(0.0, +sh.dMarketValue);
  EXPECT_FALSE(std::signbit(+sh.dMarketValue)) << "-0 is snapped to 0";

  // A price missing: the exercise profit has no figure (shown "-"), never one worked out from a 0.
  HoldRow noUnder = Pos("10000001", 12, '0', 2);
  CalcHoldRow(noUnder, &call, &s, nullptr, 0, nullptr);
  EXPECT_TRUE(std::isnan(+noUnder.dExerciseProfit)) << "no underlying snapshot";
  HoldRow noOption = Pos("10000001", 12, '0', 2);
  CalcHoldRow(noOption, &call, nullptr, &u, 0, nullptr);
  EXPECT_TRUE(std::isnan(+noOption.dExerciseProfit)) << "no option snapshot";

  // Without basic records the refresh changes nothing.
  HoldRow keep = Pos("10000001", 12, '0', 2);
  keep.dMarketValue = 42;
  HoldMarket none;
  none.options = &s, none.optionCount = 1;
  CalcHoldProfit(&keep, 1, none);
  EXPECT_EQ(42, +keep.dMarketValue);
  EXPECT_EQ(0, +keep.llCurPrice);

  // A multiplier of 0 or less: no fee step at all.
  HoldRow f = Pos("10000001", 12, '0', 2);
  f.dFloatProfit = 3;
  f.llCostPrice = 77;
  CalcFee(0, 1000, f, kRates);
  EXPECT_EQ(3, +f.dFloatProfit);
  EXPECT_EQ(77, +f.llCostPrice);
}

TEST(QueryHoldCore, IndexFindsTheFirstBasicTheLastSnapshotAndTheUnderlyingBySixCharacters) {
  std::vector<BasicInfo> b = {Basic("10000001", 'C', 10000, 1), Basic("10000001", 'C', 10000, 2),
                              Basic("10000001", 'C', 10000, 3, "159919")};
  std::vector<OptionSnap> o = {Snapshot("10000001", 6, 1, 0, 0), Snapshot("10000001", 6, 2, 0, 0)};
  std::vector<StockSnap> u = {Under("510050X", 5, 0), Under("510050", 6, 0)};
  HoldMarket m;
  m.basics = b.data(), m.basicCount = 3, m.options = o.data(), m.optionCount = 2;
  m.underlyings = u.data(), m.underlyingCount = 2;
  const std::vector<HoldRow> rows = {Pos("10000001", 12, '0', 1), Pos("10000001", 11, '0', 1)};
  HoldIndex ix(m, rows.data(), 2);
  ASSERT_NE(nullptr, ix.Basic("10000001", 6));
  EXPECT_EQ(1u, ix.Basic("10000001", 6)->nExercisePrice + 0);
  EXPECT_EQ(3u, ix.Basic("10000001", 7)->nExercisePrice + 0);
  EXPECT_EQ(2u, ix.Option("10000001", 6)->nLastPrice + 0);
  EXPECT_EQ(nullptr, ix.Option("10000001", 7));
  EXPECT_EQ(&u[0], ix.Underlying("510050"));
  EXPECT_EQ(nullptr, ix.Basic("10000002", 6)) << "a code no row asks for is not kept";
}

TEST(QueryHoldCore, DialogPriceResolution) {
  BasicInfo ebs = Basic("10000001", 'C', 10000, 25000, "510050", "EBS");
  ebs.nChartRefPrice = 900;
  ebs.nHighLimitPrice = 2000;
  ebs.nLowLimitPrice = 0;
  OptionSnap s = Snapshot("10000001", 6, 1234, 0, 0, 1111);
  s.arrnSide2Price[0] = 1300;  // ask only on level 1
  s.arrnSide1Price[0] = 1200;
  s.arrnSide1Price[1] = 1190;
  OptionSnap empty = Snapshot("10000001", 6, 0, 0, 0, 0);
  BasicInfo three = ebs;
  std::memcpy(three.szUnderlyingType, "ASH", 3);
  OptionSnap big = Snapshot("10000001", 6, 12340, 0, 0, 0);
  struct Case {
    int code, steps;
    const OptionSnap* snap;
    const BasicInfo* basic;
    long long price;
    const char* text;
  } cases[] = {
      {6, 2, &s, &ebs, 1236, "0.1236"},       // "现价", "上浮2单位", 4 decimals
      {6, 2, &big, &three, 12360, "1.236"},   // 3 decimals: one step is 0.001
      {3, 0, &s, &ebs, 1300, "0.1300"},       // "卖3" with asks on level 1 only
      {1, 0, &s, &ebs, 1300, "0.1300"},       // "卖5" the same
      {8, -1, &s, &ebs, 1189, "0.1189"},      // "买2" down one step
      {11, 0, &s, &ebs, 1190, "0.1190"},      // "买5" falls to level 2
      {0, 0, &s, &ebs, 2000, "0.2000"},       // "涨停价"
      {12, 0, &s, &ebs, 900, "0.0900"},       // "跌停价" without a lower limit: the previous price
      {5, 0, &empty, &ebs, 900, "0.0900"},    // no levels, no last, no close: the previous price
      {7, 0, &empty, &three, 900, "0.090"},   // the same on the bids, 3 decimals
      {6, 0, &empty, &ebs, 900, "0.0900"},
      {99, 5, &s, &ebs, 905, "0.0905"},       // an unknown code: the previous price
  };
  for (const Case& c : cases) {
    const ProposedPrice p = ResolvePrice(c.code, c.steps, *c.snap, *c.basic);
    EXPECT_EQ(c.price, p.price) << c.code << " " << c.steps;
    EXPECT_EQ(c.text, p.text) << c.code << " " << c.steps;
  }
  // No upper limit and no previous price: 0 stays 0 whatever the steps.
  BasicInfo bare = Basic("10000001", 'C', 10000, 25000);
  EXPECT_EQ(0, ResolvePrice(0, 20, s, bare).price);
  // A previous close but no last: the previous close.
  OptionSnap prev = Snapshot("10000001", 6, 0, 0, 0, 1111);
  EXPECT_EQ(1111, ResolvePrice(6, 0, prev, bare).price);
  // The lists: 13 choices, "现价" code 6 at item 6; 11 steps, "不浮动" at item 5, "下浮5单位" -5.
  ASSERT_EQ(13u, PriceChoices().size());
  EXPECT_STREQ("现价", PriceChoices()[kChoiceStartItem].text);
  ASSERT_EQ(11u, PriceSteps().size());
  EXPECT_STREQ("不浮动", PriceSteps()[kStepStartItem].text);
  EXPECT_EQ(-5, +PriceSteps()[8].steps);
  EXPECT_EQ(-3, PriceSteps()[8].code);
}

TEST(QueryHoldCore, OkCheckByModeTextsAndSelections) {
  const char* price = "请输入正确的平仓价格!";
  const char* qty = "请输入正确的委托数量!";
  struct Case {
    bool all;
    int type, item;
    const char* priceText;
    const char* qtyText;
    const char* message;
    int wType;
    long long wPrice, quantity;
  } cases[] = {
      {false, 1, 0, "0.1236", "3", nullptr, 1, 1236, 3},
      {false, 1, 0, "", "3", price, 0, 0, 0},
      {false, 1, 0, "0.000001", "3", price, 0, 0, 0},
      {false, 1, 0, "0", "3", price, 0, 0, 0},  // a price of 0 is refused too
      {false, 1, 0, "-0.5", "3", price, 0, 0, 0},
      {false, 1, 0, "300000", "3", price, 0, 0, 0},  // beyond the 32-bit price the pane is posted
      {false, 1, 0, "nan", "3", price, 0, 0, 0},
      {false, 1, 0, "0.1", "0", qty, 0, 0, 0},
      {false, 1, 0, "0.1", "", qty, 0, 0, 0},
      {false, 1, 0, "1.2345", "9000000000", nullptr, 1, 12345, 9000000000LL},  // 64-bit quantity
      // Texts the strict parse refuses, never read as another number.
      {false, 1, 0, "1.23456", "3", price, 0, 0, 0},  // more decimals than the contract's
      {false, 1, 0, " 0.1", "3", price, 0, 0, 0},
      {false, 1, 0, "0.1", "1.5", qty, 0, 0, 0},  // not read as 1
      {false, 1, 0, "0.1", "1,000", qty, 0, 0, 0},
      {false, 1, 0, "0.1", " 3", qty, 0, 0, 0},
      {false, 1, 0, "0.1", "3 ", qty, 0, 0, 0},
      {false, 1, 0, "0.1", "-3", qty, 0, 0, 0},
      {false, 1, 0, "0.1", "3x", qty, 0, 0, 0},
      {false, 4, 0, "", "1.5", qty, 0, 0, 0},
      {false, 4, 0, "", "5", nullptr, 4, 0, 5},
      {false, 4, 1, "", "5", nullptr, 6, 0, 5},
      {false, 4, 1, "", "0", qty, 0, 0, 0},
      {true, 1, 0, "对手盘", "", nullptr, 1, 0, 0},  // all mode: nothing checked, price 0
      {true, 4, 1, "", "", nullptr, 6, 0, 0},
  };
  for (const Case& c : cases) {
    OkInput in;
    in.allMode = c.all, in.priceType = c.type, in.marketItem = c.item, in.priceText = c.priceText;
    in.quantityText = c.qtyText;
    const OkResult r = CheckOk(in);
    EXPECT_EQ(c.message == nullptr, r.ok) << c.priceText << "/" << c.qtyText;
    if (c.message) {
      EXPECT_STREQ(c.message, r.message) << c.priceText << "/" << c.qtyText;
      continue;
    }
    EXPECT_EQ(c.wType, r.priceType);
    EXPECT_EQ(c.wPrice, r.price);
    EXPECT_EQ(c.quantity, r.quantity);
  }
}

// The contract's decimals bound the price the check takes.
TEST(QueryHoldCore, OkCheckHoldsThePriceToTheContractsDecimals) {
  struct Case {
    const char* priceText;
    int decimals;
    bool bare;
    const char* message;
    long long price;
  } cases[] = {
      {"0.123", 3, false, nullptr, 1230},
      {"0.1235", 3, false, "请输入正确的平仓价格!", 0},
      {"0.1235", 3, true, "请输入正确的平仓价格", 0},
      {"0.1235", 4, false, nullptr, 1235},
  };
  for (const Case& c : cases) {
    OkInput in;
    in.priceText = c.priceText, in.decimals = c.decimals, in.quantityText = "8";
    in.bareTexts = c.bare;
    const OkResult r = CheckOk(in);
    EXPECT_EQ(c.message == nullptr, r.ok) << c.priceText << "/" << c.decimals;
    if (c.message) {
      EXPECT_STREQ(c.message, r.message);
      continue;
    }
    EXPECT_EQ(c.price, r.price);
    EXPECT_EQ(8, r.quantity);
  }
}

// The builder's texts: the same refusals without the closing "!", and the same answer when accepted.
TEST(QueryHoldCore, OkCheckBareTextsOfTheBuilder) {
  struct Case {
    const char* priceText;
    const char* qtyText;
    const char* message;
  } cases[] = {
      {"", "3", "请输入正确的平仓价格"},       {"0", "3", "请输入正确的平仓价格"},
      {"-1", "3", "请输入正确的平仓价格"},     {"0.000001", "3", "请输入正确的平仓价格"},
      {"0.1", "", "请输入正确的委托数量"},     {"0.1", "0", "请输入正确的委托数量"},
      {"0.0001", "2", nullptr},
  };
  for (const Case& c : cases) {
    OkInput in;
    in.priceText = c.priceText, in.quantityText = c.qtyText, in.bareTexts = true;
    const OkResult r = CheckOk(in);
    EXPECT_EQ(c.message == nullptr, r.ok) << c.priceText << "/" << c.qtyText;
    if (c.message) EXPECT_STREQ(c.message, r.message) << c.priceText << "/" << c.qtyText;
    in.bareTexts = false;
    const OkResult deck = CheckOk(in);
    EXPECT_EQ(r.ok, deck.ok);
    if (c.message) EXPECT_EQ(std::string(c.message) + "!", deck.message);
    else EXPECT_EQ(std::make_pair(1LL, 2LL), std::make_pair((long long)r.price, (long long)r.quantity));
  }
}

// The builder's quote: only the snapshot whose code and exchange are both the contract's.
TEST(QueryHoldCore, ExactSnapNeedsCodeAndExchange) {
  const OptionSnap snaps[] = {Snapshot("10000001", 7, 1, 0, 0), Snapshot("100000011", 6, 2, 0, 0),
                              Snapshot("10000001", 6, 3, 0, 0), Snapshot("10000002", 6, 4, 0, 0)};
  struct Case {
    const char* code;
    int exchange, count;
    unsigned last;  // 0: none
  } cases[] = {
      {"10000001", 6, 4, 3}, {"10000001", 7, 4, 1}, {"10000002", 7, 4, 0}, {"1000000", 6, 4, 0},
      {"10000001", 6, 2, 0},  // the match lies beyond the rows given
      {"10000002", 6, 0, 0},
  };
  for (const Case& c : cases) {
    const OptionSnap* s = ExactSnap(snaps, c.count, c.code, c.exchange);
    EXPECT_EQ(c.last, s ? s->nLastPrice : 0u) << c.code << "/" << c.exchange;
  }
  EXPECT_EQ(nullptr, ExactSnap(nullptr, 3, "10000001", 6));
  EXPECT_EQ(nullptr, ExactSnap(snaps, 4, nullptr, 6));
}

TEST(QueryHoldCore, CloseRowsByKindPriceTypeAndQuantity) {
  struct Case {
    char kind;
    int type;
    long long price, typed;
    int side;
    char covered;
    long long wantPrice, wantQty;
  } cases[] = {
      {'0', 1, 1234, 3, 2, '0', 1234, 3},   {'1', 1, 1234, 99, 1, '0', 1234, 10},
      {'2', 4, 1234, 5, 1, '1', 0, 5},      {'0', 6, 1, 10, 2, '0', 0, 10},
      {'9', 1, 1234, 3, 0, '0', 1234, 3},
  };
  for (const Case& c : cases) {
    const HoldRow p = Pos("10000009", 12, c.kind, 12, 10);
    CKROptionReqFun0200 r;
    CloseRow(p, c.type, c.price, c.typed, r);
    EXPECT_STREQ("10000009", r.szContractCode);
    EXPECT_EQ(12, +r.nMarket);
    EXPECT_EQ(c.side, +r.nTradeType) << c.kind;
    EXPECT_EQ(c.covered, +r.cCovered) << c.kind;
    EXPECT_EQ('1', +r.cOpenClose);
    EXPECT_EQ(c.type, +r.nPriceType);
    EXPECT_EQ(c.wantPrice, +r.llPrice);
    EXPECT_EQ(c.wantQty, +r.llQuantity);
  }

  // "全平": a long position at the bid, a short one at the ask, then last, then the previous close.
  const std::vector<OptionSnap> snaps = {Snapshot("10000009", 6, 1100, 1050, 1150, 1000),
                                         Snapshot("10000010", 6, 0, 0, 0, 1000),
                                         Snapshot("10000011", 6, 800, 0, 0, 0)};
  EXPECT_EQ(1050, CloseAllPrice(Pos("10000009", 12, '0', 1), snaps.data(), 3));
  EXPECT_EQ(1150, CloseAllPrice(Pos("10000009", 12, '1', 1), snaps.data(), 3));
  EXPECT_EQ(1150, CloseAllPrice(Pos("10000009", 12, '2', 1), snaps.data(), 3));
  EXPECT_EQ(1000, CloseAllPrice(Pos("10000010", 12, '0', 1), snaps.data(), 3));
  EXPECT_EQ(800, CloseAllPrice(Pos("10000011", 12, '1', 1), snaps.data(), 3));
  EXPECT_EQ(0, CloseAllPrice(Pos("10000012", 12, '1', 1), snaps.data(), 3));
}

TEST(QueryHoldCore, PerOrderMaximumByExchange) {
  CKROptionAnsFun0122 contract;
  std::memset(&contract, 0, sizeof contract);
  std::strcpy(contract.szTradeCode, "T90000001");
  contract.llLimitMaxQty = 30;
  contract.llMarketMaxQty = 10;
  BasicInfo basic = Basic("10000009", 'C', 10000, 25000);
  basic.iLimitOrderMaxQty = 50;
  basic.iMarketOrderMaxQty = 12;
  struct Case {
    const char* code;
    int exchange, type;
    long long max;
  } cases[] = {
      {"90000001", 11, 1, 30}, {"90000001", 11, 9, 30}, {"90000001", 11, 4, 10},
      {"10000009", 12, 1, 50}, {"10000009", 12, 6, 12},
      {"10000009", 11, 1, 0},   // Shenzhen looks in the contract rows only
      {"90000001", 12, 1, 0},   // Shanghai in the basic records only
      {"10000009", 2, 1, 0},    // another exchange: no maximum
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.max, CloseMaxPerOrder(Pos(c.code, c.exchange, '0', 1), c.type, &contract, 1, &basic, 1))
        << c.code << " " << c.exchange << " " << c.type;
  EXPECT_EQ(0, CloseMaxPerOrder(Pos("90000001", 11, '0', 1), 1, nullptr, 0, nullptr, 0));
  // Markets of the dialog and of the snapshots.
  EXPECT_EQ(6, DialogMarketOf(12));
  EXPECT_EQ(7, DialogMarketOf(11));
  EXPECT_EQ(0, DialogMarketOf(1));
  EXPECT_EQ(1, DialogMarketOf(2));
  EXPECT_EQ(-1, DialogMarketOf(5));
  EXPECT_EQ(0, SnapMarketOf(2));
}

TEST(QueryHoldCore, OptionKeyOfAPositionRow) {
  const struct {
    int exchange, market;
  } cases[] = {{12, 6}, {11, 7}, {1, 0}, {2, 0}, {0, 0}, {-1, 0}};
  for (const auto& c : cases) {
    HoldRow r = Pos("10000001", c.exchange, '0', 1);
    std::memset(r.szContractName, 'N', sizeof r.szContractName);  // longer than the key's name
    const OptionCode k = OptionKeyOf(r);
    EXPECT_EQ(c.market, k.nMarket) << c.exchange;
    EXPECT_STREQ("10000001", k.szOptionCode);
    EXPECT_STREQ("T10000001", k.szTradeCode);
    EXPECT_EQ(std::string(sizeof k.szName, 'N'), std::string(k.szName, sizeof k.szName));
  }
}

namespace {

CKROptionReqFun0200 Waited(const char* code, int side, long long qty) {
  CKROptionReqFun0200 r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szContractCode, code);
  r.nTradeType = side;
  r.cOpenClose = '1';
  r.llQuantity = qty;
  return r;
}
CKROptionAnsFun0200 AnswerRow(const char* code, int side, long long qty) {
  CKROptionAnsFun0200 a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.szContractCode, code);
  a.nTradeType = side;
  a.llQuantity = qty;
  return a;
}

}  // namespace

// A request of three rows answered in parts: the rows an answer names leave, and the transport's answer for
// the rest names exactly the rows still waited for; a failed part without rows answers one row.
TEST(QueryHoldCore, WaitingOrdersNameTheRowsWhoseOutcomeIsUnknown) {
  using krhold::WaitingOrders;
  const CKROptionReqFun0200 rows[] = {Waited("10000009", 2, 50), Waited("10000009", 2, 10), Waited("10000012", 1, 5)};
  const CKROptionAnsFun0200 second = AnswerRow("10000009", 2, 10);
  {
    WaitingOrders w;
    w.Sent(7, rows, 3);
    EXPECT_TRUE(w.Answered(7, false, false, &second, 1).empty());
    EXPECT_EQ(2u, w.Waiting(7));
    const std::vector<CKROptionReqFun0200> lost = w.Answered(7, true, false, nullptr, 0);
    ASSERT_EQ(2u, lost.size());
    EXPECT_EQ(50, (long long)lost[0].llQuantity);
    EXPECT_STREQ("10000012", lost[1].szContractCode);
    EXPECT_EQ(0u, w.Waiting(7)) << "forgotten once told";
    EXPECT_EQ("部分委托未收到应答,请查询当日委托:\n合约编码:10000009 卖出平仓 数量:50\n合约编码:10000012 买入平仓 数量:5",
              krhold::UnknownOrdersText(lost));
  }
  {
    WaitingOrders w;
    w.Sent(8, rows, 3);
    EXPECT_TRUE(w.Answered(8, false, true, nullptr, 0).empty()) << "a failed part";
    EXPECT_EQ(2u, w.Waiting(8));
    EXPECT_TRUE(w.Answered(8, false, false, &second, 1).empty());
    const std::vector<CKROptionReqFun0200> lost = w.Answered(8, true, false, nullptr, 0);
    ASSERT_EQ(1u, lost.size());
    EXPECT_STREQ("10000012", lost[0].szContractCode);
    EXPECT_TRUE(w.Answered(8, true, false, nullptr, 0).empty()) << "nothing waits any more";
  }
  {
    WaitingOrders w;
    w.Sent(9, rows, 3);
    const CKROptionAnsFun0200 all[] = {AnswerRow("10000009", 2, 50), second, AnswerRow("10000012", 1, 5)};
    EXPECT_TRUE(w.Answered(9, false, false, all, 3).empty());
    EXPECT_EQ(0u, w.Waiting(9));
    EXPECT_TRUE(w.Answered(5, true, false, nullptr, 0).empty()) << "an unknown pack id";
  }
}
