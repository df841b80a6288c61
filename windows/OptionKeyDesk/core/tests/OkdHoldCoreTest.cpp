// The position pane's rules as tables: exercise and floating profits over calls and puts, long, short and
// covered positions and both markets' fees, missing records, the rounding to 0; close rows, close-all prices,
// trade texts, log lines and their decimals; the profit column's title.
#include <gtest/gtest.h>
#include <limits>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KrOkdQueryCore.h"

namespace okdholdtest {

using namespace okdq;

template <class T>
T Zero() {
  T v;
  std::memset(&v, 0, sizeof v);
  return v;
}

CKROptionAnsFun0302 Pos(const char* code, const char* under, int market, char kind, long long total, long long cost,
                        long long available = 0) {
  CKROptionAnsFun0302 r = Zero<CKROptionAnsFun0302>();
  std::strncpy(r.szContractCode, code, sizeof r.szContractCode);
  std::strncpy(r.szSecCode, under, sizeof r.szSecCode);
  r.nMarket = market;
  r.cPositionSide = kind;
  r.llTotalPosition = total;
  r.llCostPrice = cost;
  r.llAvailable = available;
  r.dFloatProfit = 12345.0;  // as the server sent them: kept where nothing is computed
  r.dExerciseProfit = 54321.0;
  return r;
}
KRMD_struOptionBasicInfo Basic(const char* code, char cp, unsigned strike, long long unit, const char* kind = "EBS") {
  KRMD_struOptionBasicInfo b = Zero<KRMD_struOptionBasicInfo>();
  std::strncpy(b.szOptionCode, code, sizeof b.szOptionCode);
  std::strncpy(b.szUnderlyingType, kind, sizeof b.szUnderlyingType);
  b.cCallOrPut = cp;
  b.nExercisePrice = strike;
  b.iContractUnit = unit;
  return b;
}
KRMD_struOptionSnapshot Snap(const char* code, unsigned last, unsigned prev, unsigned bid1 = 0, unsigned ask1 = 0) {
  KRMD_struOptionSnapshot s = Zero<KRMD_struOptionSnapshot>();
  std::strncpy(s.szCode, code, sizeof s.szCode);
  s.nLastPrice = last;
  s.nRefPrice = prev;
  s.arrnSide1Price[0] = bid1;
  s.arrnSide2Price[0] = ask1;
  return s;
}
CKRDCM_struStockMarketData Under(const char* code, int last, int prev) {
  CKRDCM_struStockMarketData u = Zero<CKRDCM_struStockMarketData>();
  std::strncpy(u.szCode, code, sizeof u.szCode);
  u.nLastPrice = last;
  u.nPreClose = prev;
  return u;
}

TEST(OkdHoldProfit, ExerciseAndFloatingOverKindsMarketsAndMissingRecords) {
  const double kNone = std::numeric_limits<double>::quiet_NaN();
  // Fees: Shanghai buy open 2, buy close 3, sell open 4, sell close 5; Shenzhen 7, 8, 9, 10.
  const int32_t rate[14] = {2, 3, 4, 5, 0, 0, 1, 7, 8, 9, 10, 0, 0, 1};
  const std::vector<KRMD_struOptionBasicInfo> basics = {
      Basic("C1", 'C', 24000, 10000), Basic("P1", 'P', 26000, 10000), Basic("NOUNIT", 'C', 24000, 0),
      Basic("C2", 'C', 24000, 10000)};
  // Two snapshots of C1: the last counts; P1 without a last price takes its previous close.
  const std::vector<KRMD_struOptionSnapshot> snaps = {Snap("C1", 9999, 1), Snap("C1", 1200, 1100),
                                                      Snap("P1", 0, 800), Snap("NOUNIT", 500, 0)};
  const std::vector<CKRDCM_struStockMarketData> unders = {Under("510050", 25000, 24800), Under("159919", 0, 40000)};
  struct Case {
    const char* what;
    CKROptionAnsFun0302 pos;
    double exercise, floating;
  } cases[] = {
      // (25000 - 24000 - 1200) / 10000 x 10000 x 3
      {"call, the worked example", Pos("C1", "510050", 12, '1', 3, 1300), -600.0, 3 * 10000 * 100 / 10000.0 - 3 * 9},
      // 2 x 10000 x 200 / 10000 - 2 x (2 + 3)
      {"long call, Shanghai fees", Pos("C1", "510050", 12, '0', 2, 1000), -400.0, 390.0},
      {"long call, Shenzhen fees", Pos("C1", "510050", 11, '0', 2, 1000), -400.0, 400.0 - 2 * 15},
      {"covered: no fees", Pos("C1", "510050", 12, '2', 2, 1300), -400.0, 200.0},
      // (26000 - 25000 - 800) / 10000 x 10000 x 1; short put: (1000 - 800) x 1 - (4 + 5)
      {"short put, previous close", Pos("P1", "510050", 12, '1', 1, 1000), 200.0, 200.0 - 9},
      // The underlying without a last price takes its previous close: (26000 - 40000 - 800) x 1.
      {"underlying previous close", Pos("P1", "159919", 11, '0', 1, 800), -14800.0, -15.0},
      // No underlying snapshot: no figure (shown "-"), never the whole strike less the price from a u of 0.
      {"no underlying snapshot", Pos("P1", "NONE", 12, '0', 1, 800), kNone, -5.0},
      // No basic record: everything 0, the floating profit as received.
      // No snapshot of the option: neither profit has a figure (a long position would show its whole cost lost).
      {"no option snapshot", Pos("C2", "510050", 12, '0', 1, 800), kNone, kNone},
      {"no basic record", Pos("X9", "510050", 12, '0', 1, 800), 0.0, 12345.0},
      // A unit of 0: exercise 0 (within the rounding), floating not computed.
      {"unit 0", Pos("NOUNIT", "510050", 12, '0', 1, 800), 0.0, 12345.0},
  };
  for (const Case& c : cases) {
    CKROptionAnsFun0302 row = c.pos;
    HoldMarket m;
    m.basics = basics.data(), m.basicCount = (int)basics.size();
    m.options = snaps.data(), m.optionCount = (int)snaps.size();
    m.underlyings = unders.data(), m.underlyingCount = (int)unders.size();
    m.rate = rate;
    CalcHoldProfit(&row, 1, m);
    if (std::isnan(c.exercise))
      EXPECT_TRUE(std::isnan((double)row.dExerciseProfit)) << c.what;
    else
      EXPECT_DOUBLE_EQ(c.exercise, (double)row.dExerciseProfit) << c.what;
    if (std::isnan(c.floating))
      EXPECT_TRUE(std::isnan((double)row.dFloatProfit)) << c.what;
    else
      EXPECT_DOUBLE_EQ(c.floating, (double)row.dFloatProfit) << c.what;
  }
  // No fee record: no fees.
  CKROptionAnsFun0302 row = Pos("C1", "510050", 12, '0', 2, 1000);
  HoldMarket m;
  m.basics = basics.data(), m.basicCount = (int)basics.size();
  m.options = snaps.data(), m.optionCount = (int)snaps.size();
  CalcHoldProfit(&row, 1, m);
  EXPECT_DOUBLE_EQ(400.0, (double)row.dFloatProfit);
  EXPECT_TRUE(std::isnan((double)row.dExerciseProfit)) << "no underlying: no figure";
  // Without option snapshots or basic records nothing is computed.
  for (int which = 0; which < 2; ++which) {
    CKROptionAnsFun0302 kept = Pos("C1", "510050", 12, '0', 2, 1000);
    HoldMarket missing = m;
    if (which == 0) missing.optionCount = 0; else missing.basics = nullptr;
    CalcHoldProfit(&kept, 1, missing);
    EXPECT_DOUBLE_EQ(12345.0, (double)kept.dFloatProfit) << which;
    EXPECT_DOUBLE_EQ(54321.0, (double)kept.dExerciseProfit) << which;
  }
}

TEST(OkdHoldProfit, NearZeroExerciseProfitIsStoredAsZero) {
  EXPECT_EQ(0.0, ExerciseProfit(true, 25000, 24000, 1000, 10000, 3));
  // A negative gap times a unit of 0 is -0: stored as a plain 0.
  EXPECT_FALSE(std::signbit(ExerciseProfit(false, 25000, 0, 0, 0, 1)));
  EXPECT_FALSE(std::signbit(ExerciseProfit(true, 0, 24000, 0, 10000, 0)));
  // The smallest real gap stays.
  EXPECT_DOUBLE_EQ(0.0001, ExerciseProfit(true, 1, 0, 0, 1, 1));
  EXPECT_DOUBLE_EQ(-0.0001, ExerciseProfit(false, 1, 0, 0, 1, 1));
  // The panes' figure: none without either price, the profit otherwise.
  EXPECT_TRUE(std::isnan(ExerciseFigure(false, 0, 26000, 800, 10000, 1))) << "no underlying price";
  EXPECT_TRUE(std::isnan(ExerciseFigure(true, 25000, 24000, 0, 10000, 1))) << "no option price";
  EXPECT_DOUBLE_EQ(ExerciseProfit(true, 25000, 24000, 1200, 10000, 3), ExerciseFigure(true, 25000, 24000, 1200, 10000, 3));
}

TEST(OkdHoldProfit, ServerPricesAtTheEndsOfTheRangeDoNotOverflow) {
  // A cost or price the server sent at the ends of 64 bits gives a huge profit, computed without overflow.
  const int64_t lo = INT64_MIN, hi = INT64_MAX;
  EXPECT_LT(ExerciseProfit(true, lo, 757935405, 1, 1, 1), -1e14);
  EXPECT_GT(ExerciseProfit(false, lo, hi, 0, 1, 1), 1e14);
  const CKROptionAnsFun0302 row = Pos("C1", "510050", 12, '0', 1, lo);
  EXPECT_GT(FloatProfit(row, hi, 1, nullptr), 1e14);
}

TEST(OkdHoldClose, RowsPricesTextsAndLines) {
  struct Case {
    char kind;
    int side;
    char covered;
    const char* text;
  } cases[] = {{'0', 2, '0', "卖平"}, {'1', 1, '0', "买平"}, {'2', 1, '1', "备平"}};
  for (const Case& c : cases) {
    CKROptionReqFun0200 row;
    CloseRow(Pos("10000009", "510050", 12, c.kind, 5, 0), 1, 3, 1234, row);
    EXPECT_EQ("10000009", std::string(row.szContractCode, 8));
    EXPECT_EQ(12, (int)row.nMarket);
    EXPECT_EQ('1', row.cOpenClose);
    EXPECT_EQ(c.side, (int)row.nTradeType) << c.kind;
    EXPECT_EQ(c.covered, row.cCovered) << c.kind;
    EXPECT_EQ(3, (long long)row.llQuantity);
    EXPECT_EQ(1234, (long long)row.llPrice);
    EXPECT_STREQ(c.text, CloseTradeText(row.nTradeType, row.cOpenClose, row.cCovered));
  }
  struct Text {
    int kind;
    char oc, covered;
    const char* text;
  } texts[] = {{1, '0', '0', "买开"}, {1, '2', '0', "买入"}, {2, '0', '0', "卖开"}, {2, '0', '1', "备开"},
               {2, '9', '0', "卖出"}, {31, '0', '0', "认购行权"}, {32, '0', '0', "认沽行权"}, {33, '0', '0', "锁定"},
               {34, '0', '0', "解锁"}, {7, '0', '0', ""}};
  for (const Text& t : texts) EXPECT_STREQ(t.text, CloseTradeText(t.kind, t.oc, t.covered)) << t.kind << t.oc;
  EXPECT_EQ('0', KindOfText("权利仓"));
  EXPECT_EQ('1', KindOfText("义务仓"));
  EXPECT_EQ('2', KindOfText("备兑仓"));
  EXPECT_EQ(0, KindOfText("其他"));

  // Close-all prices: ask 1 to buy back, bid 1 to sell, then last, then previous close; none without a snapshot.
  const std::vector<KRMD_struOptionSnapshot> snaps = {Snap("A", 1200, 1100, 1190, 1210), Snap("A", 1, 1, 1, 1),
                                                      Snap("B", 1300, 1250), Snap("C", 0, 900)};
  struct Price {
    const char* code;
    char kind;
    long long want;
  } prices[] = {{"A", '0', 1190}, {"A", '1', 1210}, {"A", '2', 1210}, {"B", '0', 1300},
                {"C", '1', 900},  {"D", '0', 0}};
  for (const Price& p : prices)
    EXPECT_EQ(p.want, CloseAllPrice(Pos(p.code, "", 12, p.kind, 1, 0), snaps.data(), (int)snaps.size()))
        << p.code << p.kind;

  // Log lines by price type and decimals.
  CKROptionReqFun0200 row;
  CloseRow(Pos("10000009", "510050", 12, '0', 5, 0), 1, 3, 1235, row);
  EXPECT_EQ("限价下单:  卖平 10000009 50ETF购 委托数量:3张  委托价格:0.1235元", CloseLine(row, "50ETF购", 4));
  EXPECT_EQ("限价下单:  卖平 10000009 50ETF购 委托数量:3张  委托价格:0.124元", CloseLine(row, "50ETF购", 3));
  row.nPriceType = 9;
  EXPECT_EQ("限价FOK下单:  卖平 10000009  委托数量:3张  委托价格:0.1235元", CloseLine(row, nullptr, 4));
  const struct { int type; const char* tail; } markets[] = {{4, "FAK"}, {6, "FOK"}, {8, "GFD"}};
  for (const auto& mk : markets) {
    row.nPriceType = mk.type;
    EXPECT_EQ(std::string("市价下单:  卖平 10000009 x 委托数量:3张  委托方式:") + mk.tail, CloseLine(row, "x", 4));
  }
  row.nPriceType = 2;
  EXPECT_EQ("", CloseLine(row, "x", 4));
  const std::vector<KRMD_struOptionBasicInfo> basics = {Basic("E", 'C', 1, 1, "EBS"), Basic("S", 'C', 1, 1, "ASH")};
  EXPECT_EQ(4, CloseDecimals("E", basics.data(), 2));
  EXPECT_EQ(3, CloseDecimals("S", basics.data(), 2));
  EXPECT_EQ(4, CloseDecimals("Z", basics.data(), 2));
}

TEST(OkdHoldClose, ProfitTitleByProductName) {
  EXPECT_STREQ("参考盈亏", ProfitTitle("PLREF"));
  for (const char* other : {"plref", "PLREF ", "KR", ""}) EXPECT_STREQ("浮动盈亏", ProfitTitle(other)) << other;
  EXPECT_STREQ("浮动盈亏", ProfitTitle(nullptr));
}

}  // namespace okdholdtest
