// The trade statistics rules, by table: lines of fills, fees, floating profit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrQueryKitCore.h"
#include "KrTradeStatistics.h"

using namespace krquery;

namespace {

// Checks the trade statistics functions on small hand-made records whose results can be worked out
// on paper. The helpers build zeroed records, and the tests pass them through GroupFills, then
// hand the resulting lines to LineMarketKeys or CalcDayProfit; CalcFillFee is also tested alone.
// Fill prefixes the contract code with T for the trade code and N for the name, while Code writes
// TABLE as trade code, so an expected text shows which record a line took it from.
CKROptionAnsFun0306 Fill(const char* code, int side, char oc, char cov, long long qty, long long price,
                         char kind = '0', int exchange = 12) {
  CKROptionAnsFun0306 f;
  std::memset(&f, 0, sizeof f);
  std::strcpy(f.szContractCode, code);
  std::string trade = std::string("T") + code;
  std::strcpy(f.szTradeCode, trade.c_str());
  std::string name = std::string("N") + code;
  std::strcpy(f.szContractName, name.c_str());
  f.nMarket = exchange;
  f.cFillStatus = kind;
  f.nTradeType = side;
  f.cOpenClose = oc;
  f.cCovered = cov;
  f.llFilledQty = qty;
  f.llAvgPrice = price;
  return f;
}

// The fixed trade code matches no fill's, so a line that copied it from the table would fail the
// trade code checks.
CKRDCM_struOptionMarketCode Code(const char* code, const char* name, int market) {
  CKRDCM_struOptionMarketCode c;
  std::memset(&c, 0, sizeof c);
  std::strcpy(c.szOptionCode, code);
  std::strcpy(c.szTradeCode, "TABLE");
  std::strcpy(c.szName, name);
  c.nMarket = market;
  return c;
}

KRMD_struOptionBasicInfo Basic(const char* code, long long unit) {
  KRMD_struOptionBasicInfo b;
  std::memset(&b, 0, sizeof b);
  std::strcpy(b.szOptionCode, code);
  b.iContractUnit = unit;
  return b;
}

// Last price is in the same unit as a fill's price, so the two can be subtracted directly.
KRMD_struOptionSnapshot Snap(const char* code, unsigned last) {
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.szCode, code);
  s.nLastPrice = last;
  return s;
}

std::string Text(const char* p, size_t n) { return FieldText(p, n); }

// What a line is expected to hold.
struct LineWant {
  const char* code;
  int side;
  char oc, cov;
  long long buyQty, buyAvg, sellQty, sellAvg;
  int market;
};

// The expected lines stand in the order in which their first counted fill appears, since the test
// compares them index by index.
struct GroupCase {
  const char* name;
  std::vector<CKROptionAnsFun0306> fills;
  std::vector<LineWant> lines;
};

TEST(TradeStatistics, GroupFillsByTable) {
  const std::vector<CKRDCM_struOptionMarketCode> table = {Code("10000001", "50ETF购", 6), Code("10000002", "50ETF沽", 6)};
  // Traced for the first case: (1000 * 2 + 1200 * 3) / 5 = 1120. In the second, the sell-close
  // leaves the bought 4 at 1000 alone and fills the sold side with 1 at 1500. In the last, 2 and
  // -2 add up to 0, so there is nothing to divide by and 800 stays.
  const GroupCase cases[] = {
      {"two buy-open fills average by weight",
       {Fill("10000001", 1, '0', '0', 2, 1000), Fill("10000001", 1, '0', '0', 3, 1200)},
       {{"10000001", 1, '0', '0', 5, 1120, 0, 0, 6}}},
      {"sell-close joins the buy-open line, buy-close makes its own",
       {Fill("10000001", 1, '0', '0', 4, 1000), Fill("10000001", 2, '1', '0', 1, 1500),
        Fill("10000001", 1, '1', '0', 2, 900)},
       {{"10000001", 1, '0', '0', 4, 1000, 1, 1500, 6}, {"10000001", 1, '1', '0', 2, 900, 0, 0, 6}}},
      {"a cancel fill first makes and feeds nothing",
       {Fill("10000001", 1, '0', '0', 7, 1, '1'), Fill("10000001", 1, '0', '0', 1, 1000),
        Fill("10000001", 1, '0', '0', 9, 2, '2')},
       {{"10000001", 1, '0', '0', 1, 1000, 0, 0, 6}}},
      {"covered flag and contract keep lines apart",
       {Fill("10000001", 2, '0', '1', 1, 500), Fill("10000001", 2, '0', '0', 2, 600), Fill("10000002", 2, '0', '1', 3, 700)},
       {{"10000001", 2, '0', '1', 0, 0, 1, 500, 6},
        {"10000001", 2, '0', '0', 0, 0, 2, 600, 6},
        {"10000002", 2, '0', '1', 0, 0, 3, 700, 6}}},
      {"a contract outside the code table keeps market 0 and the fill's name",
       {Fill("90000001", 1, '0', '0', 1, 100)},
       {{"90000001", 1, '0', '0', 1, 100, 0, 0, 0}}},
      {"empty code and sides other than 1 and 2 make no line",
       {Fill("", 1, '0', '0', 1, 100), Fill("10000002", 31, '0', '0', 1, 100)},
       {}},
      {"a buy that brings the bought quantity to 0 keeps the average",
       {Fill("10000002", 1, '0', '0', 2, 800), Fill("10000002", 1, '0', '0', -2, 100)},
       {{"10000002", 1, '0', '0', 0, 800, 0, 0, 6}}},
  };
  for (const GroupCase& c : cases) {
    const std::vector<StatLine> lines =
        GroupFills(c.fills.data(), (int)c.fills.size(), table.data(), (int)table.size());
    // The count must match before the loop indexes c.lines. A mismatch ends the whole test, so the
    // cases after it don't run.
    ASSERT_EQ(c.lines.size(), lines.size()) << c.name;
    for (size_t i = 0; i < lines.size(); ++i) {
      const StatLine& l = lines[i];
      const LineWant& w = c.lines[i];
      // The right side is a std::string, so this compares text and not pointers.
      EXPECT_EQ(w.code, Text(l.szContractCode, 16)) << c.name;
      // The unary plus passes a promoted copy, so the macro binds no reference to the field
      // itself; a packed struct's field could not be bound that way.
      EXPECT_EQ(w.side, +l.nSide) << c.name;
      EXPECT_EQ(w.oc, +l.cOpenClose) << c.name;
      EXPECT_EQ(w.cov, +l.cCovered) << c.name;
      EXPECT_EQ(w.buyQty, +l.llBuyQty) << c.name;
      EXPECT_EQ(w.buyAvg, +l.llBuyAvg) << c.name;
      EXPECT_EQ(w.sellQty, +l.llSellQty) << c.name;
      EXPECT_EQ(w.sellAvg, +l.llSellAvg) << c.name;
      EXPECT_EQ(w.market, +l.nMarket) << c.name;
      // Grouping leaves the profit at 0; CalcDayProfit is what fills it.
      EXPECT_EQ(0.0, +l.dProfit) << c.name;
    }
  }
  // Names and trade codes: the table's name when it holds the contract, the fill's otherwise; the trade
  // code always the fill's.
  const CKROptionAnsFun0306 two[] = {Fill("10000001", 1, '0', '0', 1, 1), Fill("90000001", 1, '0', '0', 1, 1)};
  const std::vector<StatLine> lines = GroupFills(two, 2, table.data(), (int)table.size());
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("50ETF购", Text(lines[0].szContractName, 40));
  // The table record carries TABLE here, so this value can only have come from the fill.
  EXPECT_EQ("T10000001", Text(lines[0].szTradeCode, 24));
  EXPECT_EQ("N90000001", Text(lines[1].szContractName, 40));
  // A null fill pointer yields no lines even with a count of 3.
  EXPECT_TRUE(GroupFills(nullptr, 3, table.data(), 2).empty());
  EXPECT_TRUE(GroupFills(two, 0, table.data(), 2).empty());
}

// Contract 10000073 has an open and a close line with another contract's line between them, so the
// duplicate to be dropped is not next to its first occurrence.
TEST(TradeStatistics, MarketKeysOnePerContractInLineOrder) {
  const CKRDCM_struOptionMarketCode table[] = {Code("10000001", "A", 6), Code("10000073", "B", 7)};
  const CKROptionAnsFun0306 fills[] = {Fill("10000073", 1, '0', '0', 1, 1), Fill("10000001", 1, '0', '0', 1, 1),
                                       Fill("10000073", 1, '1', '0', 1, 1)};
  const std::vector<StatLine> lines = GroupFills(fills, 3, table, 2);
  ASSERT_EQ(3u, lines.size());
  const std::vector<CKRDCM_struOptionMarketCode> keys = LineMarketKeys(lines.data(), (int)lines.size());
  ASSERT_EQ(2u, keys.size());
  EXPECT_EQ("10000073", Text(keys[0].szOptionCode, 16));
  EXPECT_EQ("T10000073", Text(keys[0].szTradeCode, 24));
  EXPECT_EQ("B", Text(keys[0].szName, 32));
  // The market is the code table's 7, not the 12 that the fills carry as their exchange.
  EXPECT_EQ(7, +keys[0].nMarket);
  EXPECT_EQ("10000001", Text(keys[1].szOptionCode, 16));
  EXPECT_TRUE(LineMarketKeys(nullptr, 0).empty());
}

TEST(TradeStatistics, FillFeeByFlagsSideAndExchange) {
  StatRates r;
  // Each slot gets its own rate, so reading a wrong slot or the wrong exchange's array changes the
  // total. Slot 6 would give 48 or 78 for 3 contracts, which no case expects.
  for (int i = 0; i < 7; ++i) {
    r.shanghai[i] = 10 + i;  // 10 buy open .. 15 covered close
    r.shenzhen[i] = 20 + i;
  }
  struct Case {
    char cov, oc;
    int side, exchange;
    long long want;  // for 3 contracts
  } cases[] = {
      {'0', '0', 1, 12, 30}, {'0', '0', 2, 12, 36}, {'0', '1', 1, 12, 33}, {'0', '1', 2, 12, 39},
      {'1', '0', 1, 12, 42}, {'1', '0', 2, 12, 42}, {'1', '1', 1, 12, 45}, {'1', '1', 2, 12, 45},
      {'0', '0', 1, 11, 60}, {'0', '0', 2, 11, 66}, {'0', '1', 1, 11, 63}, {'0', '1', 2, 11, 69},
      {'1', '0', 1, 11, 72}, {'1', '0', 2, 11, 72}, {'1', '1', 1, 11, 75}, {'1', '1', 2, 11, 75},
      {'0', '0', 1, 13, 0},  {'1', '1', 2, 0, 0},   {'0', '2', 1, 12, 33},  // not '0' counts as close
  };
  for (const Case& c : cases) {
    const CKROptionAnsFun0306 f = Fill("10000001", c.side, c.oc, c.cov, 3, 1000, '0', c.exchange);
    EXPECT_EQ(c.want, CalcFillFee(f, &r)) << c.cov << c.oc << c.side << " " << c.exchange;
    EXPECT_EQ(0, CalcFillFee(f, nullptr)) << "no rate records";
  }
  EXPECT_EQ(0, CalcFillFee(Fill("10000001", 1, '0', '0', 3, 1000, '1'), &r)) << "a cancel fill costs nothing";
  // The whole quantity in 64 bits: 5e9 contracts at 3 yuan.
  r.shanghai[kRateBuyOpen] = 3;
  // Both the quantity and the product, 5000000000 * 3, are beyond 32 bits.
  EXPECT_EQ(15000000000LL, CalcFillFee(Fill("10000001", 1, '0', '0', 5000000000LL, 1), &r));
}

TEST(TradeStatistics, DayProfitWithAndWithoutBasicsAndSnapshots) {
  const CKRDCM_struOptionMarketCode table[] = {Code("10000001", "A", 6), Code("10000002", "B", 6)};
  const std::vector<CKROptionAnsFun0306> fills = {
      Fill("10000001", 1, '0', '0', 2, 1000), Fill("10000001", 1, '0', '0', 3, 1200),  // 5 @ 0.1120
      Fill("10000001", 2, '1', '0', 1, 1500),                                          // joins: sold 1 @ 0.15
      Fill("10000001", 1, '0', '0', 4, 99999, '1'),                                     // cancel: ignored
      Fill("10000002", 2, '0', '0', 1, 2000),                                          // sell open
  };
  StatRates rates;
  // Zero rates everywhere else make the expected fees come from the slots set below alone.
  std::memset(&rates, 0, sizeof rates);
  rates.shanghai[kRateBuyOpen] = 2;
  rates.shanghai[kRateSellClose] = 1;
  rates.shanghai[kRateSellOpen] = 0;

  std::vector<StatLine> lines = GroupFills(fills.data(), (int)fills.size(), table, 2);
  ASSERT_EQ(2u, lines.size());
  // The third record repeats the first contract with unit 1, and the snapshots do the same with
  // price 1, so taking a later duplicate would show in the results.
  const KRMD_struOptionBasicInfo basics[] = {Basic("10000001", 10000), Basic("10000002", 10000), Basic("10000001", 1)};
  const KRMD_struOptionSnapshot snaps[] = {Snap("10000001", 1300), Snap("10000002", 1800), Snap("10000001", 1)};

  // No basic information: nothing changes.
  CalcDayProfit(lines.data(), 2, fills.data(), (int)fills.size(), nullptr, 0, snaps, 3, &rates);
  // Without basics even the last price stays 0, although snapshots were passed.
  EXPECT_EQ(0, +lines[0].llMultiplier);
  EXPECT_EQ(0, +lines[0].llLastPrice);

  // Both: line 1 = (1300-1000)*2 + (1300-1200)*3 buys, (1500-1300)*1 sell, x 10000 / 10000, less fees 2*2 +
  // 2*3 + 1*1; line 2 = (2000-1800)*1 less 0.
  CalcDayProfit(lines.data(), 2, fills.data(), (int)fills.size(), basics, 3, snaps, 3, &rates);
  EXPECT_EQ(10000, +lines[0].llMultiplier) << "the first record counts";
  EXPECT_EQ(1300, +lines[0].llLastPrice);
  // 900 from the buys and 200 from the sell, less fees of 11, leave 1089.
  EXPECT_DOUBLE_EQ(600 + 300 + 200 - 4 - 6 - 1, +lines[0].dProfit);
  // A sell gains when the price falls: 2000 - 1800 on 1 contract, with a sell-open rate of 0.
  EXPECT_DOUBLE_EQ(200, +lines[1].dProfit);
  EXPECT_DOUBLE_EQ(1089 + 200, SumProfit(lines.data(), 2));

  // Without snapshots the lines keep their last price and multiplier; the profit is recomputed from 0.
  CalcDayProfit(lines.data(), 2, fills.data(), (int)fills.size(), basics, 3, nullptr, 0, &rates);
  EXPECT_EQ(1300, +lines[0].llLastPrice);
  // Still 1089 after a second run; adding to the earlier profit would give 2178.
  EXPECT_DOUBLE_EQ(1089, +lines[0].dProfit);

  // A new line without basic record or snapshot counts only the fees; without rates nothing.
  std::vector<StatLine> fresh = GroupFills(fills.data(), (int)fills.size(), table, 2);
  const KRMD_struOptionBasicInfo other[] = {Basic("10000099", 10000)};
  CalcDayProfit(fresh.data(), 2, fills.data(), (int)fills.size(), other, 1, nullptr, 0, &rates);
  // The multiplier is still 0, so each price term vanishes and the fees 4 + 6 + 1 remain.
  EXPECT_DOUBLE_EQ(-11, +fresh[0].dProfit);
  CalcDayProfit(fresh.data(), 2, fills.data(), (int)fills.size(), other, 1, nullptr, 0, nullptr);
  // The -11 of the call before is gone too, as the profit restarts from 0.
  EXPECT_DOUBLE_EQ(0, +fresh[0].dProfit);

  // A buy-open fee of 2 yuan on 3 contracts costs 6 yuan of the line's profit.
  const CKROptionAnsFun0306 three[] = {Fill("10000002", 1, '0', '0', 3, 1800)};
  std::vector<StatLine> l3 = GroupFills(three, 1, table, 2);
  CalcDayProfit(l3.data(), 1, three, 1, basics, 3, snaps, 3, &rates);
  // The last price equals the fill price, 1800, so the price part is 0 and only 2 * 3 is taken
  // off.
  EXPECT_DOUBLE_EQ(-6, +l3[0].dProfit);
}

}  // namespace
