// The position view's figures, subscription records and close rules, as tables over a small market: a call
// and a put on 510050 (Shanghai), a call on 159919 (Shenzhen), and two fee records of which the last counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrComboHoldRules.h"

namespace {

using namespace krbuilder;

// Checks the arithmetic and selection rules for option positions against hand-worked figures.
// Small builders make zeroed records holding just the fields a case needs, a fixed market bundles
// them, and each test hands position rows to the code under test and compares what comes back.
// Option prices, strikes and fees are integers in 1/10000 yuan, so 25000 is 2.5 yuan. The records
// are reached through raw pointers, so the market object has to outlive the sources made from it.
KRMD_struOptionBasicInfo Basic(const char* code, const char* under, char cp, int64_t unit, uint32_t strike) {
  KRMD_struOptionBasicInfo b;
  std::memset(&b, 0, sizeof b);
  std::snprintf(b.szOptionCode, sizeof b.szOptionCode, "%s", code);
  std::memcpy(b.szUnderlyingCode, under, std::min(sizeof b.szUnderlyingCode, std::strlen(under)));
  b.cCallOrPut = cp;
  b.iContractUnit = unit;
  b.nExercisePrice = strike;
  return b;
}
// Fills just the first level of each side of the book: side 1 holds the bid, side 2 the ask. A
// price left at 0 stands for a quote that is absent, which the fall-back cases rely on.
KRMD_struOptionSnapshot Snap(const char* code, int exchange, uint32_t last, uint32_t ref, uint32_t bid, uint32_t ask) {
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  std::snprintf(s.szCode, sizeof s.szCode, "%s", code);
  s.nExchange = exchange;
  s.nLastPrice = last;
  s.nRefPrice = ref;
  s.arrnSide1Price[0] = bid;
  s.arrnSide2Price[0] = ask;
  return s;
}
CKRDCM_struStockMarketData Under(const char* code, int32_t last, int32_t close) {
  CKRDCM_struStockMarketData u;
  std::memset(&u, 0, sizeof u);
  std::snprintf(u.szCode, sizeof u.szCode, "%s", code);
  u.nLastPrice = last;
  u.nPreClose = close;
  return u;
}
// A negative available quantity means "same as total"; an explicit 0 is kept, and the close rules
// need that to describe a position with nothing left to close.
CKROptionAnsFun0302 Pos(const char* code, const char* under, int market, char kind, int64_t total, int64_t cost,
                        double contractCost = 0, int64_t available = -1) {
  CKROptionAnsFun0302 r;
  std::memset(&r, 0, sizeof r);
  std::snprintf(r.szContractCode, sizeof r.szContractCode, "%s", code);
  std::snprintf(r.szSecCode, sizeof r.szSecCode, "%s", under);
  std::snprintf(r.szContractName, sizeof r.szContractName, "name of %s", code);
  r.nMarket = market;
  r.cPositionSide = kind;
  r.llTotalPosition = total;
  r.llAvailable = available < 0 ? total : available;
  r.llCostPrice = cost;
  r.dContractCost = contractCost;
  // This and the next three values are markers that no calculation here yields. A test that still
  // finds 11.5 or 77.0 afterwards knows the field was left alone, and one that finds another
  // figure knows it was written.
  r.dExerciseProfit = 11.5;  // as delivered
  r.dFloatProfit = 77.0;
  r.dMarketValue = 99.0;
  r.llCurPrice = 1234;
  return r;
}

struct Market {
  std::vector<KRMD_struOptionBasicInfo> basics = {Basic("10000001", "510050", 'C', 10000, 25000),
                                                  Basic("10000002", "510050", 'P', 10000, 26000),
                                                  Basic("90000001", "159919", 'C', 10000, 40000)};
  // Each snapshot serves a path: 10000002 has no last price, so its reference price 2100 must step
  // in, and 10009999 has a quote but no entry in basics.
  std::vector<KRMD_struOptionSnapshot> options = {
      Snap("10000001", 6, 2000, 1900, 1990, 2010), Snap("10000002", 6, 0, 2100, 0, 2200),
      Snap("90000001", 7, 1500, 1450, 1490, 1600), Snap("10009999", 6, 500, 400, 490, 510)};
  // 159919 has no last price, so its previous close 41000 has to be used for the underlying.
  std::vector<CKRDCM_struStockMarketData> unders = {Under("510050", 26000, 25500), Under("159919", 0, 41000)};
  // Shanghai: buy open, buy close, sell open, sell close, covered open, covered close, exercise; Shenzhen
  // the same. The first record is overridden by the second.
  std::vector<int32_t> fees = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                               2,   3,   4,   5,   6,   7,   8,   12,  13,  14,  15,  16,  17,  18};
  // Hands out pointers into this object's vectors and copies nothing, so the result is valid only
  // while the Market lives and its vectors are not resized.
  HoldSources Sources(bool withFees, int selfCalc) const {
    HoldSources s;
    s.basics = basics.data();
    s.basicCount = (int)basics.size();
    s.options = options.data();
    s.optionCount = (int)options.size();
    s.underlyings = unders.data();
    s.underlyingCount = (int)unders.size();
    s.fees = withFees ? fees.data() : nullptr;
    // Counts records, not integers: the 28 fees form two records of 14, seven for each exchange.
    s.feeCount = withFees ? 2 : 0;
    s.selfCalc = selfCalc;
    return s;
  }
};

TEST(ComboHoldRules, FiguresOfRightObligationAndCoveredPositions) {
  const Market m;
  struct Case {
    const char* what;
    CKROptionAnsFun0302 row;
    bool fees;
    int selfCalc;
    int64_t current, cost;
    // ref is the expected floating profit. In the obligation put it is (2500 - 2200) x 2 = 600,
    // less fees of (3 + 4) x 2 = 14, giving 586; the cost becomes 2500 - 4 = 2496, because the
    // opening fee lowers what the sale brought in.
    double value, exercise, ref;
  } cases[] = {
      // right call: close at bid 1990; exercise (2.6 - 0.2 - 2.5) x 3 x 10000; no fees: profit and cost kept.
      {"right call, no fees", Pos("10000001", "510050", 12, '0', 3, 1800), false, 0, 2000, 1800, 6000.00000005,
       -3000, 77.0},
      // fees of the last record: sell close 5, buy open 2; cost (3 x 1800 + 6) / 3; 3 x 190 - 21.
      {"right call, fees", Pos("10000001", "510050", 12, '0', 3, 1800), true, 0, 2000, 1802, 6000.00000005, -3000,
       549},
      // obligation put: current = previous settlement 2100, close at ask 2200; buy close 3, sell open 4.
      {"obligation put", Pos("10000002", "510050", 12, '1', 2, 2500), true, 0, 2100, 2496, 0.00000005 - 4200, -4200,
       586},
      // covered call in Shenzhen: underlying from its previous close; cost from the contract cost 1400 yuan;
      // covered close 17, covered open 16.
      {"covered call, cost from contract cost", Pos("90000001", "159919", 11, '2', 1, 0, 1400.0), true, 0, 1500, 1384,
       0.00000005 - 1500, -500, -233},
      {"covered call, switch 1 keeps cost 0", Pos("90000001", "159919", 11, '2', 1, 0, 1400.0), true, 1, 1500, -15,
       0.00000005 - 1500, -500, -1633},
      {"total quantity 0", Pos("10000001", "510050", 12, '0', 0, 1800), true, 0, 2000, 0, 0.00000005, 0, 0},
      // no basic record: unit 0, value 0, delivered exercise, cost and profit kept.
      {"contract without basic record", Pos("10009999", "510050", 12, '0', 4, 600), true, 0, 500, 600, 0.00000005,
       11.5, 77.0},
  };
  for (const Case& c : cases) {
    // The calculation rewrites the row in place, so it works on a copy of the constant case.
    CKROptionAnsFun0302 row = c.row;
    CalcHoldProfit(row, m.Sources(c.fees, c.selfCalc));
    // The unary plus turns the field into a temporary value. The gtest macros take their arguments
    // by reference, and a reference cannot be bound to a field of a packed struct.
    EXPECT_EQ(c.current, +row.llCurPrice) << c.what;
    EXPECT_EQ(c.cost, +row.llCostPrice) << c.what;
    // The tolerance 1e-9 is finer than the 0.00000005 in the expected values, so that small offset
    // is itself part of what is checked.
    EXPECT_NEAR(c.value, +row.dMarketValue, 1e-9) << c.what;
    EXPECT_NEAR(c.exercise, +row.dExerciseProfit, 1e-9) << c.what;
    EXPECT_NEAR(c.ref, +row.dFloatProfit, 1e-9) << c.what;
  }

  // Without snapshots of either kind or without basic records the row stays as delivered.
  for (int missing = 0; missing < 3; ++missing) {
    HoldSources s = m.Sources(true, 0);
    if (missing == 0) s.optionCount = 0;
    if (missing == 1) s.underlyingCount = 0;
    // Only the pointer is cleared and basicCount stays 3, so a null table has to be noticed
    // whatever its count says.
    if (missing == 2) s.basics = nullptr;
    const CKROptionAnsFun0302 before = Pos("10000001", "510050", 12, '0', 3, 1800);
    CKROptionAnsFun0302 row = before;
    CalcHoldProfit(row, s);
    // Comparing raw bytes covers every field at once. It works because Pos zeroes the whole struct
    // before filling it, padding included.
    EXPECT_EQ(0, std::memcmp(&before, &row, sizeof row)) << missing;
  }
  // A snapshot of another quote market is not the row's: current price 0.
  CKROptionAnsFun0302 other = Pos("10000001", "510050", 11, '0', 1, 100);
  // Position market 11 pairs with snapshot exchange 7, while the only snapshot of 10000001 carries
  // exchange 6.
  CalcHoldProfit(other, m.Sources(false, 0));
  EXPECT_EQ(0, +other.llCurPrice);
}

TEST(ComboHoldRules, RefProfitByMarketGroupAndTinyResults) {
  const Market m;
  struct Case {
    const char* what;
    int market;
    char kind;
    int64_t unit, close;
    double ref;
    int64_t cost;
  } cases[] = {
      {"Shanghai right: sell close 5, buy open 2", 12, '0', 10000, 1100, 2 * 100 - 14, 1002},
      {"Shenzhen right: sell close 15, buy open 12", 11, '0', 10000, 1100, 2 * 100 - 54, 1012},
      {"Shenzhen obligation: buy close 13, sell open 14", 11, '1', 10000, 900, 2 * 100 - 54, 986},
      {"unknown kind: no fees", 12, '9', 10000, 900, 2 * 100, 1000},
      {"unit 0: nothing", 12, '0', 0, 1100, 77.0, 1000},
  };
  for (const Case& c : cases) {
    CKROptionAnsFun0302 row = Pos("x", "y", c.market, c.kind, 2, 1000);
    // Two contracts at cost 1000. A right gains when the close price is higher: (1100 - 1000) x 2
    // = 200, less (5 + 2) x 2 = 14, gives 186. An obligation gains when it is lower, and the
    // unknown kind '9' follows that same direction, so 900 gives it +200. Fees also shift the unit
    // cost, up for a right and down for an obligation.
    CalcRefProfit(c.unit, c.close, row, m.fees.data(), 2);
    EXPECT_NEAR(c.ref, +row.dFloatProfit, 1e-9) << c.what;
    EXPECT_EQ(c.cost, +row.llCostPrice) << c.what;
  }
  // Only the first record: its fees count.
  CKROptionAnsFun0302 row = Pos("x", "y", 12, '0', 1, 1000);
  // Close price equals cost, so only the fees remain: 100 to close and 100 to open, for one
  // contract.
  CalcRefProfit(10000, 1000, row, m.fees.data(), 1);
  EXPECT_NEAR(-200.0, +row.dFloatProfit, 1e-9);
  // A result within 0.00001 of 0 is 0; no fee records: nothing.
  row = Pos("x", "y", 12, '9', 1, 1000);
  CalcRefProfit(10000, 1000, row, m.fees.data(), 2);
  EXPECT_EQ(0.0, +row.dFloatProfit);
  row = Pos("x", "y", 12, '0', 1, 1000);
  // The price gap alone would give 4000, so the surviving 77.0 shows that nothing is computed
  // without fee records.
  CalcRefProfit(10000, 5000, row, nullptr, 0);
  EXPECT_EQ(77.0, +row.dFloatProfit);
}

TEST(ComboHoldRules, SubscriptionRecordsOncePerCodeAndMarket) {
  const std::vector<CKROptionAnsFun0302> rows = {
      Pos("10000001", "510050", 12, '0', 1, 1), Pos("10000001", "510050", 12, '1', 1, 1),
      Pos("10000001", "510050", 11, '0', 1, 1), Pos("90000001", "159919", 11, '2', 1, 1)};
  // Four rows give three records in order of first appearance. The second row differs from the
  // first only in position side and is dropped; the third has the same code on another market and
  // stays. Markets 12 and 11 become 6 and 7.
  const auto options = HoldOptionItems(rows.data(), (int)rows.size());
  // A fatal assertion, since the lines below index the vector and must not run on a shorter one.
  ASSERT_EQ(3u, options.size());
  EXPECT_STREQ("10000001", options[0].szOptionCode);
  EXPECT_EQ(6, options[0].nMarket);
  EXPECT_EQ(7, options[1].nMarket);
  EXPECT_STREQ("90000001", options[2].szOptionCode);
  EXPECT_EQ(7, options[2].nMarket);
  EXPECT_STREQ("name of 10000001", options[0].szName);
  // Here markets 12 and 11 become 1 and 0, unlike the option records. The third row, 510050 under
  // market 11, adds no second entry for that code.
  const auto unders = HoldUnderlyingItems(rows.data(), (int)rows.size());
  ASSERT_EQ(2u, unders.size());
  EXPECT_STREQ("510050", unders[0].szCode);
  EXPECT_EQ(1, +unders[0].nMarket);
  EXPECT_STREQ("159919", unders[1].szCode);
  EXPECT_EQ(0, +unders[1].nMarket);
  // A null row pointer yields an empty list even though the count claims two rows.
  EXPECT_TRUE(HoldOptionItems(nullptr, 2).empty());
}

TEST(ComboHoldRules, CloseRowsAndCloseAllPrices) {
  struct Case {
    char kind;
    int priceType;
    int64_t quantity, available;
    bool made;
    int side;
    char covered;
    int64_t qty, price;
  } cases[] = {
      {'0', 1, 2, 5, true, 2, '0', 2, 1234},  {'1', 1, 9, 5, true, 1, '0', 5, 1234}, {'2', 9, 3, 5, true, 1, '1', 3, 1234},
      {'2', 4, 3, 5, true, 1, '1', 3, 0},     {'0', 6, 3, 5, true, 2, '0', 3, 0},    {'3', 1, 1, 5, false, 0, 0, 0, 0},
      {'0', 1, 1, 0, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The total is 5 throughout, so the available quantity alone decides the cap: asking for 9
    // with 5 available gives a row for 5, and with 0 available no row is made.
    const CKROptionAnsFun0302 pos = Pos("10000001", "510050", 12, c.kind, 5, 1, 0, c.available);
    CKROptionReqFun0200 row;
    ASSERT_EQ(c.made, HoldCloseRow(pos, c.priceType, c.quantity, 1234, row)) << c.kind << c.priceType;
    // After a refusal the output row is not read, since it was never initialised here.
    if (!c.made) continue;
    EXPECT_STREQ("10000001", row.szContractCode);
    EXPECT_EQ(12, +row.nMarket);
    EXPECT_EQ('1', row.cOpenClose);
    // A right is closed by selling (2), an obligation or covered position by buying back (1). Only
    // kind '2' sets the covered flag to '1'.
    EXPECT_EQ(c.side, +row.nTradeType);
    EXPECT_EQ(c.covered, +row.cCovered);
    EXPECT_EQ(c.priceType, +row.nPriceType);
    EXPECT_EQ(c.qty, +row.llQuantity);
    // Price types 1 and 9 carry the given price 1234; types 4 and 6 send 0 instead.
    EXPECT_EQ(c.price, +row.llPrice);
  }

  // The rows step down the price fall-backs: A has a bid and ask, B only last and reference
  // prices, C only the reference price. D is quoted on the other exchange.
  const std::vector<KRMD_struOptionSnapshot> snaps = {Snap("A", 6, 300, 200, 290, 310), Snap("B", 6, 300, 200, 0, 0),
                                                      Snap("C", 6, 0, 200, 0, 0), Snap("D", 7, 300, 200, 290, 310)};
  struct PriceCase {
    const char* code;
    int market;
    char kind;
    int64_t price;
  } prices[] = {{"A", 12, '0', 290}, {"A", 12, '1', 310}, {"A", 12, '2', 310}, {"B", 12, '0', 300},
                {"C", 12, '1', 200}, {"D", 12, '0', 0},   {"E", 12, '0', 0},   {"D", 11, '0', 290}};
  // A right sells at the bid (290), the other two kinds buy at the ask (310). Without those, B
  // gives its last price 300 and C its reference price 200. An unlisted code, or D asked for under
  // market 12, gives 0.
  for (const PriceCase& p : prices)
    EXPECT_EQ(p.price, HoldCloseAllPrice(Pos(p.code, "u", p.market, p.kind, 1, 1), snaps.data(), (int)snaps.size()))
        << p.code << p.kind;
}

}  // namespace
