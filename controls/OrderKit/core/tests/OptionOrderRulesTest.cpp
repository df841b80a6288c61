/*
 * Checks the option order rules against fixed inputs and expected results, from market numbers,
 * price decimals and trade-way words to the sent-order text, position totals and the division of
 * an order into closing and opening rows. Apart from the position totals, each test walks a table,
 * so a new case is usually one more line. Pos builds the position rows for the totals, and Plan
 * flattens planned rows into a short string so that a whole plan is compared at once. The tests
 * share no state and do not depend on their order.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>

#include "KrOptionOrderRules.h"
#include "KrOrderSendRules.h"
#include "TradeRecOptionQuery.h"

TEST(OptionOrderRules, ExchangeOfMarket) {
  // Each pair is a market and its exchange; markets outside 0 to 7, here 8 and -1, must give 0.
  const int table[][2] = {{0, 1}, {1, 2}, {2, 100}, {3, 101}, {4, 102}, {5, 103}, {6, 12}, {7, 11}, {8, 0}, {-1, 0}};
  for (auto& r : table) EXPECT_EQ(r[1], KrOptionExchangeOfMarket(r[0])) << r[0];
}

TEST(OptionOrderRules, PriceDecimals) {
  // The last case fills all four bytes without a terminator: the rule has to stop at the given
  // width and must not take "EBSX" for "EBS". A partial "EB", an empty type and a null pointer all
  // fall back to three decimals.
  struct { const char t[4]; int d; } table[] = {{"EBS", 4}, {"30", 4}, {"A", 3}, {"", 3}, {"EB", 3}, {{'E', 'B', 'S', 'X'}, 3}};
  for (auto& r : table) EXPECT_EQ(r.d, KrOptionPriceDecimals(r.t, 4)) << r.t;
  EXPECT_EQ(3, KrOptionPriceDecimals(nullptr, 4));
}

TEST(OptionOrderRules, TradeTypeTexts) {
  // The covered flag changes the word only when buying to close or selling to open. An unknown
  // side must give an empty text, not null, since the comparison is made on strings.
  struct { int side; char oc, cov; const char* text; } table[] = {
      {1, '0', '0', "买开"}, {1, '0', '1', "买开"}, {1, '1', '0', "买平"}, {1, '1', '1', "备平"},
      {2, '0', '0', "卖开"}, {2, '0', '1', "备开"}, {2, '1', '0', "卖平"}, {2, '1', '1', "卖平"}, {3, '0', '0', ""}};
  for (auto& r : table) EXPECT_STREQ(r.text, KrOptionTradeTypeText(r.side, r.oc, r.cov)) << r.side << r.oc << r.cov;
}

// Every form of the trade-way word over sides, open/close and covered flags, the odd ones included. Each
// cell lists the words for covered '0', '1' and '2' ("-" for no word); the order send rules' exact name and
// the order boxes' loose name read as their forms.
TEST(OptionOrderRules, TradeWayWordForms) {
  struct {
    int side;
    char oc;
    const char* exact;
    const char* loose;
    const char* sideWord;
  } table[] = {
      {0, '0', "-|-|-", "||", "||"},
      {0, '1', "-|-|-", "||", "||"},
      {0, '2', "-|-|-", "||", "||"},
      {0, 0, "-|-|-", "||", "||"},
      {1, '0', "买开|买开|买开", "买开|买开|买开", "买开|买开|买开"},
      {1, '1', "买平|备平|-", "买平|备平|买平", "买平|备平|买平"},
      {1, '2', "-|-|-", "买平|备平|买平", "买入|买入|买入"},
      {1, 0, "-|-|-", "买平|备平|买平", "买入|买入|买入"},
      {2, '0', "卖开|备开|-", "卖开|备开|卖开", "卖开|备开|卖开"},
      {2, '1', "卖平|卖平|卖平", "卖平|卖平|卖平", "卖平|卖平|卖平"},
      {2, '2', "-|-|-", "卖平|卖平|卖平", "卖出|卖出|卖出"},
      {2, 0, "-|-|-", "卖平|卖平|卖平", "卖出|卖出|卖出"},
      {31, '0', "-|-|-", "||", "认购行权|认购行权|认购行权"},
      {31, '1', "-|-|-", "||", "认购行权|认购行权|认购行权"},
      {31, '2', "-|-|-", "||", "认购行权|认购行权|认购行权"},
      {31, 0, "-|-|-", "||", "认购行权|认购行权|认购行权"},
      {32, '0', "-|-|-", "||", "认沽行权|认沽行权|认沽行权"},
      {32, '1', "-|-|-", "||", "认沽行权|认沽行权|认沽行权"},
      {32, '2', "-|-|-", "||", "认沽行权|认沽行权|认沽行权"},
      {32, 0, "-|-|-", "||", "认沽行权|认沽行权|认沽行权"},
      {33, '0', "-|-|-", "||", "锁定|锁定|锁定"},
      {33, '1', "-|-|-", "||", "锁定|锁定|锁定"},
      {33, '2', "-|-|-", "||", "锁定|锁定|锁定"},
      {33, 0, "-|-|-", "||", "锁定|锁定|锁定"},
      {34, '0', "-|-|-", "||", "解锁|解锁|解锁"},
      {34, '1', "-|-|-", "||", "解锁|解锁|解锁"},
      {34, '2', "-|-|-", "||", "解锁|解锁|解锁"},
      {34, 0, "-|-|-", "||", "解锁|解锁|解锁"},
      {99, '0', "-|-|-", "||", "||"},
      {99, '1', "-|-|-", "||", "||"},
      {99, '2', "-|-|-", "||", "||"},
      {99, 0, "-|-|-", "||", "||"},
  };
  // A null word becomes "-" while an empty word adds nothing, so "-|-|-" stands for three nulls
  // and "||" for three empty texts. That keeps the two kinds of missing word apart.
  const auto cell = [](const std::function<const char*(char)>& word) {
    std::string s;
    for (char cov : {'0', '1', '2'}) {
      const char* w = word(cov);
      s += std::string(cov == '0' ? "" : "|") + (w ? w : "-");
    }
    return s;
  };
  for (auto& r : table) {
    // The open/close flag is printed as a number because one of the cases is the zero byte, which
    // would be invisible in a failure message.
    const std::string at = std::to_string(r.side) + " oc " + std::to_string(int(r.oc));
    const auto form = [&](KrTradeWayForm f) {
      return cell([&](char cov) { return KrOptionTradeWayWord(r.side, r.oc, cov, f); });
    };
    EXPECT_EQ(r.exact, form(KR_WAY_EXACT)) << at;
    EXPECT_EQ(r.loose, form(KR_WAY_LOOSE)) << at;
    EXPECT_EQ(r.sideWord, form(KR_WAY_SIDE_WORD)) << at;
    // These two functions must agree with the exact and the loose form in every cell, so a change
    // to a form shows up here as well.
    EXPECT_EQ(r.exact, cell([&](char cov) { return KrTradeWayWord(r.side, r.oc, cov); })) << at;
    EXPECT_EQ(r.loose, cell([&](char cov) { return KrOptionTradeTypeText(r.side, r.oc, cov); })) << at;
  }
}

TEST(OptionOrderRules, SentOrderLines) {
  char line[256];
  // Every line is made from price 1235 in ten-thousandths: three decimals cut it to 0.123 without
  // rounding up, four show 0.1235. Types 1 and 9 name the price, while 4, 6 and 8 name the order's
  // way instead.
  struct { int type; bool four; const char* text; } table[] = {
      {1, false, "限价下单:  买开 10000001 50ETF购 委托数量:3张  委托价格:0.123元"},
      {1, true, "限价下单:  买开 10000001 50ETF购 委托数量:3张  委托价格:0.1235元"},
      {9, false, "限价FOK下单:  买开 10000001 50ETF购 委托数量:3张  委托价格:0.123元"},
      {4, false, "市价下单:  买开 10000001 50ETF购 委托数量:3张  委托方式:FAK"},
      {6, false, "市价下单:  买开 10000001 50ETF购 委托数量:3张  委托方式:FOK"},
      {8, true, "市价下单:  买开 10000001 50ETF购 委托数量:3张  委托方式:GFD"}};
  for (auto& r : table) {
    ASSERT_TRUE(KrOptionSentOrderLine(r.type, "买开", "10000001", "50ETF购", 3, 1235, r.four, line, sizeof line));
    EXPECT_STREQ(r.text, line) << r.type;
  }
  // A type without a text must return false and also empty the buffer, so the previous line cannot
  // be shown by mistake.
  EXPECT_FALSE(KrOptionSentOrderLine(2, "买开", "10000001", "x", 3, 1235, false, line, sizeof line));
  EXPECT_STREQ("", line);
  char tiny[8];
  // Too small a buffer still counts as success.
  ASSERT_TRUE(KrOptionSentOrderLine(1, "买开", "10000001", "x", 3, 1235, false, tiny, sizeof tiny));
  EXPECT_EQ(7u, strlen(tiny));  // cut, terminated
}

static CKROptionAnsFun0302 Pos(const char* code, char kind, int64_t avail, int64_t total) {
  CKROptionAnsFun0302 r;
  // Fields not set below stay zero, so the totals depend only on the four arguments.
  memset(&r, 0, sizeof r);
  strncpy(r.szContractCode, code, sizeof r.szContractCode);
  r.cPositionSide = kind;
  r.llAvailable = avail;
  r.llTotalPosition = total;
  return r;
}

TEST(OptionOrderRules, PositionsOfOneContract) {
  // The rows mix two contracts and an unknown kind '9', whose 50 must not reach any total.
  CKROptionAnsFun0302 rows[] = {Pos("10000001", '0', 4, 5), Pos("10000002", '0', 9, 9), Pos("10000001", '0', 6, 7),
                                Pos("10000001", '1', 2, 3), Pos("10000001", '2', 1, 4), Pos("10000001", '9', 50, 50)};
  KrOptionPositionTotals t = KrOptionPositionsOf(rows, 6, "10000001");
  EXPECT_EQ(6, t.availLong);  // the last row of the kind
  // Totals add up over rows while the available count does not: 5 and 7 make 12, yet the available
  // longs are 6 and not 10.
  EXPECT_EQ(12, t.totalLong);
  EXPECT_EQ(2, t.availShort);
  EXPECT_EQ(1, t.availCovered);
  // Short and covered share one total, 3 plus 4.
  EXPECT_EQ(7, t.totalShortCovered);
  KrOptionPositionTotals none = KrOptionPositionsOf(rows, 6, "10000003");
  EXPECT_EQ(0, none.availLong + none.totalLong + none.totalShortCovered);
  // A null array must be ignored even though the count says 3.
  EXPECT_EQ(0, KrOptionPositionsOf(nullptr, 3, "10000001").availLong);
}

// Writes each row as its quantity followed directly by the open/close and covered flags: "410" is
// 4 closing, not covered, and "601" is 6 opening covered. Rows are separated by spaces and keep
// their order, so a wrong order fails too.
static std::string Plan(const KrOptionPlanInput& in) {
  std::string s;
  for (auto& r : KrOptionPlanRows(in)) {
    if (!s.empty()) s += ' ';
    s += std::to_string(r.quantity) + r.openClose + r.covered;
  }
  return s;
}

TEST(OptionOrderRules, CloseFirstPlan) {
  struct Row {
    // L, S and C are the available long, short and covered positions. In the split case with 230
    // longs, selling 250 at no more than 100 per order closes 100, 100 and 30 and then opens the
    // remaining 20. The last three cases, with no quantity, an unknown side and a split limit of
    // zero, must give no rows.
    int side; int64_t qty; bool covOpen, covFirst, split; int64_t max; bool held; int64_t L, S, C; const char* rows;
  } table[] = {
      // sell 10 with 4 longs: close 4 (never covered), open 6
      {2, 10, false, false, false, 0, true, 4, 0, 0, "410 600"},
      {2, 10, false, true, false, 0, true, 4, 0, 0, "410 600"},
      // sell opening covered
      {2, 10, true, false, false, 0, true, 4, 0, 0, "410 601"},
      {2, 3, true, false, false, 0, true, 4, 0, 0, "310"},
      // buy 10 with 3 short and 5 covered, shorts first: close 3, close 5 covered, open 2
      {1, 10, false, false, false, 0, true, 0, 3, 5, "310 511 200"},
      // covered first
      {1, 10, false, true, false, 0, true, 0, 3, 5, "511 310 200"},
      {1, 4, false, true, false, 0, true, 0, 3, 5, "411"},
      {1, 6, false, false, false, 0, true, 0, 3, 5, "310 311"},
      // buy 10 with 12 short: one closing row of 10
      {1, 10, false, false, false, 0, true, 0, 12, 0, "1010"},
      // a buy never opens covered
      {1, 2, true, false, false, 0, true, 0, 0, 0, "200"},
      // 250 split by 100, nothing to close
      {1, 250, false, false, true, 100, true, 0, 0, 0, "10000 10000 5000"},
      {1, 250, false, false, true, 100, false, 0, 0, 0, "10000 10000 5000"},
      // split also cuts closing rows
      {2, 250, false, false, true, 100, true, 230, 0, 0, "10010 10010 3010 2000"},
      // two-sided (no positions given): everything opens
      {2, 10, false, false, false, 0, false, 0, 0, 0, "1000"},
      {1, 0, false, false, false, 0, true, 0, 3, 0, ""},
      {3, 5, false, false, false, 0, true, 0, 0, 0, ""},
      {1, 5, false, false, true, 0, true, 0, 0, 0, ""},
  };
  for (auto& r : table) {
    KrOptionPositionTotals pos;
    pos.availLong = r.L;
    pos.availShort = r.S;
    pos.availCovered = r.C;
    KrOptionPlanInput in;
    in.side = r.side;
    in.quantity = r.qty;
    in.coveredOpen = r.covOpen;
    in.closeCoveredFirst = r.covFirst;
    in.split = r.split;
    in.maxPerOrder = r.max;
    // A null pointer means that no positions are given, which is a different input from totals
    // that are all zero; either way nothing can be closed and the whole quantity opens.
    in.positions = r.held ? &pos : nullptr;
    EXPECT_EQ(r.rows, Plan(in)) << "side " << r.side << " qty " << r.qty << " L" << r.L << " S" << r.S << " C" << r.C;
  }
}
