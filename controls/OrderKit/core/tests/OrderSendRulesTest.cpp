// The option order rows' rules as tables: the planner's cases, the 140200 row's bytes, the position match,
// the summary and warning texts, the risk check's pass rule and the send, answer and failure texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrOrderSendRules.h"
#include "KrQueryKitCore.h"

namespace {

// Writes a plan as one text, such as "买平3 备平2 买开5", so a single comparison covers the number of
// rows, their order, kind and quantity. A row without a word shows as "?".
std::string Rows(const KrPlannedRow* r, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    const char* w = KrTradeWayWord(r[i].side, r[i].openClose, r[i].covered);
    s += std::string(w ? w : "?") + std::to_string(r[i].quantity) + (i + 1 < n ? " " : "");
  }
  return s;
}

TEST(OrderSendRules, PlannerCases) {
  // The held quantities are used up in turn and the rest is opened: buying 10 over short 3 and
  // covered 2 closes 3, then 2, and opens 5. Buying 2 stops within the short position. Priority 1
  // puts covered before short. The covered flag changes only what a sell opens.
  struct Case {
    int side;
    long long q;
    bool covered, held;
    long long shortA, coveredA, longA;
    int priority;
    const char* want;
  } cases[] = {
      // buy: short, then covered, then open the rest
      {1, 10, false, true, 3, 2, 0, 0, "买平3 备平2 买开5"},
      // the builder box's automatic example: buy 10 over short 3 and covered 4; sell 10 over long 4
      {1, 10, false, true, 3, 4, 0, 0, "买平3 备平4 买开3"},
      {2, 10, true, true, 0, 0, 4, 0, "卖平4 备开6"},
      {2, 10, false, true, 0, 0, 4, 0, "卖平4 卖开6"},
      {1, 2, false, true, 3, 2, 0, 0, "买平2"},
      {1, 4, true, true, 3, 2, 0, 0, "买平3 备平1"},
      {1, 5, false, true, 0, 2, 7, 0, "备平2 买开3"},
      {1, 5, false, true, 0, 0, 7, 0, "买开5"},  // a long position does not close a buy
      {1, 10, false, true, 3, 2, 0, 1, "备平2 买平3 买开5"},
      {1, 5, false, false, 0, 0, 0, 0, "买开5"},
      {1, 5, true, false, 0, 0, 0, 0, "买开5"},  // a buy never opens covered
      // sell: long first, then open (covered in the covered case)
      {2, 5, false, true, 0, 0, 3, 0, "卖平3 卖开2"},
      {2, 5, true, true, 0, 0, 3, 0, "卖平3 备开2"},
      {2, 2, true, true, 0, 0, 3, 0, "卖平2"},
      {2, 4, true, false, 0, 0, 0, 0, "备开4"},
      {2, 4, false, false, 0, 0, 0, 0, "卖开4"},
      {2, 4, false, true, 9, 9, 0, 0, "卖开4"},
      {3, 4, false, false, 0, 0, 0, 0, ""},
      {1, 0, false, false, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    KrPlanInput in = {c.side, c.q, c.covered, c.held, c.shortA, c.coveredA, c.longA, c.priority};
    // A buy can need three rows, one each for short, covered and the part opened, so the array has
    // to hold three.
    KrPlannedRow out[3];
    EXPECT_EQ(c.want, Rows(out, KrPlanOrderRows(in, out))) << c.side << " " << c.q << " " << c.covered;
  }
}

TEST(OrderSendRules, Row0200Bytes) {
  std::vector<char> login(220, 'L');
  std::vector<char> holders(2 * 119, 0);
  // The rows are told apart by their first 40 bytes, all 'a' or all 'b'. Market 11 comes first, so
  // an order for market 12 has to be found by searching. The copied texts carry no zero of their
  // own and end at the zeros the vector was filled with.
  for (int h = 0; h < 2; ++h) {
    char* r = holders.data() + h * 119;
    std::memset(r, 'a' + h, 40);
    const int32_t m = h == 0 ? 11 : 12;
    std::memcpy(r + 40, &m, 4);
    std::memcpy(r + 44, h == 0 ? "SZACC" : "SHACC", 5);
    std::memcpy(r + 84, h == 0 ? "SZSEAT" : "SHSEAT", 6);
  }
  // The inner braces are the fields shared with the 140202 row, and the 7 after them is the
  // quantity, which only this row has. Values are given by position, so the order of the fields
  // matters.
  KrRow0200Input in = {{6, "10000001", 2, '1', '0', 9, 1234, login.data(), holders.data(), 2, "TAG1"}, 7};
  CKROptionReqFun0200 row;
  int market = 0, holder = 0;
  ASSERT_EQ(KR_ROW0202_OK, KrFill0200Row(in, &row, &market, &holder));
  EXPECT_EQ(12, market);
  EXPECT_EQ(1, holder);
  // The first 40 bytes come from the chosen shareholder row and the other 180 from the login
  // block. The 140202 row differs here: its first 220 bytes are the login block throughout.
  EXPECT_EQ(std::string(40, 'b'), std::string(row.Common, 40));
  EXPECT_EQ(std::string(180, 'L'), std::string(row.Common + 40, 180));
  // The unary plus makes a value of the field, so that the macro's reference is not bound to the
  // row itself.
  EXPECT_EQ(12, +row.nMarket);
  EXPECT_STREQ("SHACC", row.szHolderAccount);
  EXPECT_STREQ("SHSEAT", row.szSeat);
  EXPECT_STREQ("10000001", row.szContractCode);
  EXPECT_STREQ("TAG1", row.szBatchNo);
  EXPECT_EQ(2, +row.nTradeType);
  EXPECT_EQ('1', row.cOpenClose);
  EXPECT_EQ('0', row.cCovered);
  EXPECT_EQ(9, +row.nPriceType);
  EXPECT_EQ(7, +row.llQuantity);
  EXPECT_EQ(1234, +row.llPrice);
  // The market is mapped before the shareholder row is looked up, which is why the failure still
  // reports trade market 1.
  in.base.mdMarket = 0;  // trade market 1: no shareholder row of it
  EXPECT_EQ(KR_ROW0202_NO_HOLDER, KrFill0200Row(in, &row, &market, &holder));
  EXPECT_EQ(1, market);
  in.base.mdMarket = -1;
  EXPECT_EQ(KR_ROW0202_BAD_MARKET, KrFill0200Row(in, &row, &market, &holder));
}

// Builds one position row with everything else zero. The kind is '0' for long, '1' for short and
// '2' for covered. strncpy keeps within the field, but adds no zero to a text that fills it.
CKROptionAnsFun0302 Held(const char* contract, const char* code, char kind, long long avail) {
  CKROptionAnsFun0302 r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.szContractCode, contract, sizeof r.szContractCode);
  std::strncpy(r.szTradeCode, code, sizeof r.szTradeCode);
  r.cPositionSide = kind;
  r.llAvailable = avail;
  return r;
}

TEST(OrderSendRules, PositionMatch) {
  // Either the trade code or the contract number is enough for a match, so rows with one of them
  // empty still count. The short quantity is 5, not 3 + 5, since the last match wins. The row of
  // kind '9' matches by contract but adds to none of the three quantities.
  const CKROptionAnsFun0302 rows[] = {
      Held("10000001", "510050C2412M02500", '0', 4), Held("10000002", "512997C6005W30128", '1', 9),
      Held("", "510050C2412M02500", '1', 3),          Held("10000001", "", '2', 2),
      Held("10000001", "", '1', 5),  // a later short row of the contract replaces the earlier one
      Held("10000001", "X", '9', 8),
  };
  KrHeldQuantities h = KrMatchPositions(rows, 6, "510050C2412M02500", "10000001");
  EXPECT_TRUE(h.matched);
  EXPECT_EQ(4, h.longAvail);
  EXPECT_EQ(5, h.shortAvail);
  EXPECT_EQ(2, h.coveredAvail);
  h = KrMatchPositions(rows, 6, "510050C2412M02700", "10000003");
  EXPECT_FALSE(h.matched);
  EXPECT_EQ(0, h.longAvail + h.shortAvail + h.coveredAvail);
  h = KrMatchPositions(rows, 0, "510050C2412M02500", "10000001");
  EXPECT_FALSE(h.matched);
}

// A reader that hands out a fixed answer as the trade data layer would.
int g_readResult = -1;
// Both globals are shared by the tests below, and each sets them before it reads. The rows are
// handed out only while g_readResult is 0.
std::vector<CKROptionAnsFun0302> g_readRows;
int FakeRead(int id, int funNo, char*& buf, int& count, int) {
  // Any other connection or function number fails, so a successful read also proves that the
  // caller passed on its id and asked for 140302.
  if (id != 5 || funNo != 140302) return -1;
  count = g_readResult == 0 ? int(g_readRows.size()) : 0;
  if (count > 0) {
    // The buffer becomes the caller's; with no rows, buf is left as it was passed in.
    buf = new char[g_readRows.size() * sizeof(CKROptionAnsFun0302)];
    std::memcpy(buf, g_readRows.data(), g_readRows.size() * sizeof(CKROptionAnsFun0302));
  }
  return g_readResult;
}

TEST(OrderSendRules, HeldPositionReadOutcomes) {
  KrHeldQuantities h;
  CKROptionAnsFun0302* rows = nullptr;
  int n = -1;
  g_readResult = -1;
  EXPECT_EQ(KR_HELD_READ_FAILED, KrReadHeldPositions(FakeRead, 5, "C", "1", &h, &rows, &n));
  EXPECT_EQ(KR_HELD_READ_FAILED, KrReadHeldPositions(nullptr, 5, "C", "1", &h, &rows, &n));
  EXPECT_EQ(KR_HELD_READ_FAILED, KrReadHeldPositions(FakeRead, -1, "C", "1", &h, &rows, &n));
  // A result of 1 is an answer without rows. It is kept apart from a failed read, and the count
  // goes from -1 to 0.
  g_readResult = 1;
  EXPECT_EQ(KR_HELD_NONE, KrReadHeldPositions(FakeRead, 5, "C", "1", &h, &rows, &n));
  EXPECT_EQ(0, n);
  EXPECT_FALSE(h.matched);
  g_readResult = 0;
  // The rows handed out are the whole answer, including the one of contract "D", while the
  // quantities count only the contract asked for.
  g_readRows = {Held("1", "C", '1', 6), Held("2", "D", '0', 4)};
  EXPECT_EQ(KR_HELD_ROWS, KrReadHeldPositions(FakeRead, 5, "C", "1", &h, &rows, &n));
  ASSERT_EQ(2, n);
  ASSERT_NE(nullptr, rows);
  EXPECT_STREQ("D", rows[1].szTradeCode);
  EXPECT_TRUE(h.matched);
  EXPECT_EQ(6, h.shortAvail);
  // Rows handed out through the pointer belong to the caller, who frees them.
  delete[] rows;
  // Both row outputs may be null when only the quantities are wanted. KR_HELD_ROWS says that rows
  // were read, not that one matched: the quantities left from the last call are reset and matched
  // is false.
  EXPECT_EQ(KR_HELD_ROWS, KrReadHeldPositions(FakeRead, 5, "E", "3", &h, nullptr, nullptr));
  EXPECT_FALSE(h.matched);
  EXPECT_EQ(0, h.longAvail);
}

// The ladder's position lookup over the one read: matched rows, rows of other contracts, none held, a failure.
TEST(OrderSendRules, ContractPositionsOverTheReadsOutcomes) {
  // The result is 0 for a match, 1 for nothing held in this contract and -1 for a failed read.
  // Rows of other contracts only and an answer without rows both give 1. The quantities are
  // written only with 0, so a caller must check the result before using them.
  struct Case {
    int read;
    std::vector<CKROptionAnsFun0302> rows;
    int want;
    long long shortAvail, coveredAvail, longAvail;  // -7: left as it was
  } cases[] = {
      {0, {Held("1", "C", '1', 6), Held("1", "C", '2', 4), Held("1", "C", '0', 2), Held("2", "D", '0', 9)}, 0, 6, 4, 2},
      {0, {Held("", "C", '1', 3)}, 0, 3, 0, 0},  // matched by the trade code alone
      {0, {Held("2", "D", '0', 9)}, 1, -7, -7, -7},
      {1, {}, 1, -7, -7, -7},  // answered without rows: nothing held
      {-1, {}, -1, -7, -7, -7},
  };
  for (const Case& c : cases) {
    g_readResult = c.read;
    g_readRows = c.rows;
    long long s = -7, cv = -7, l = -7;
    EXPECT_EQ(c.want, KrContractPositions(FakeRead, 5, "C", "1", &s, &cv, &l)) << c.read << " " << c.rows.size();
    EXPECT_EQ(c.shortAvail, s);
    EXPECT_EQ(c.coveredAvail, cv);
    EXPECT_EQ(c.longAvail, l);
  }
  // Null outputs are accepted along with the missing reader.
  EXPECT_EQ(-1, KrContractPositions(nullptr, 5, "C", "1", nullptr, nullptr, nullptr));
}

TEST(OrderSendRules, ShareholderRowOfATradeMarket) {
  char holders[3 * 119] = {};
  // Two rows share market 12 so that the choice between them is tested, and no row has market 11.
  const int32_t markets[3] = {1, 12, 12};
  for (int i = 0; i < 3; ++i) std::memcpy(holders + i * 119 + 40, &markets[i], 4);
  EXPECT_EQ(1, KrFindShareholderRow(holders, 3, 12)) << "the first of the market";
  EXPECT_EQ(0, KrFindShareholderRow(holders, 3, 1));
  EXPECT_EQ(-1, KrFindShareholderRow(holders, 3, 11));
  EXPECT_EQ(-1, KrFindShareholderRow(holders, 1, 12)) << "only the rows counted";
  EXPECT_EQ(-1, KrFindShareholderRow(nullptr, 3, 12));
}

TEST(OrderSendRules, SummaryTexts) {
  const std::string tail = "\r\n\r\n---------------------";
  const std::string head = "合约编码:10000001\r\n合约简称:50ETF购12月2500\r\n委托数量:3\r\n";
  // The amount is price times quantity times multiplier, over 10000: 1234 * 3 * 10000 / 10000 is
  // 3702.00. The amount line has no line end of its own, so the tail begins with two; the unpriced
  // texts need only one more, as the head already ends with one.
  const std::string priced = head + "委托价格:0.1234元\r\n委托金额:3702.00元" + tail;
  // Only types 1 and 9 show price and amount. A sell of type 1, 4 or 6 starts with an empty line
  // and the other types do not, so the leading line break is part of the expected text. Type 7 is
  // unknown and gives nothing.
  struct Case {
    int side, type;
    std::string want;
  } cases[] = {
      {1, 1, "交易方式:限价买入\r\n" + priced},        {1, 9, "交易方式:限价FOK\r\n" + priced},
      {1, 6, "交易方式:市价FOK\r\n" + head + "\r\n---------------------"},
      {1, 5, "交易方式:五档FAK\r\n" + head + "\r\n---------------------"},
      {2, 1, "\r\n交易方式:限价卖出\r\n" + priced},    {2, 9, "交易方式:限价FOK\r\n" + priced},
      {2, 4, "\r\n交易方式:市价FAK\r\n" + head + "\r\n---------------------"},
      {2, 6, "\r\n交易方式:市价FOK\r\n" + head + "\r\n---------------------"},
      {2, 8, "交易方式:市价GFD\r\n" + head + "\r\n---------------------"},
      {2, 2, "交易方式:对方最优\r\n" + head + "\r\n---------------------"},
      {2, 3, "交易方式:本方最优\r\n" + head + "\r\n---------------------"},
      {1, 7, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, KrOrderSummary(c.side, c.type, "10000001", "50ETF购12月2500", 3, 1234, 10000))
        << c.side << " " << c.type;
  // A three-decimal contract's price at its own decimals; a split order says into how many orders.
  EXPECT_EQ("交易方式:限价买入\r\n合约编码:10000001\r\n合约简称:X\r\n委托数量:25\r\n拆单笔数:3\r\n委托价格:0.123元\r\n"
            "委托金额:3075.00元" + tail,
            KrOrderSummary(1, 1, "10000001", "X", 25, 1230, 1000, 3, 3));
  // A single order gets no 拆单笔数 line, so passing 1 gives the same text as leaving the argument
  // out.
  EXPECT_EQ(KrOrderSummary(1, 6, "10000001", "X", 25, 0, 1000), KrOrderSummary(1, 6, "10000001", "X", 25, 0, 1000, 4, 1));
}

TEST(OrderSendRules, WarningAndRiskPassRule) {
  // The text follows the bits both arguments share: 5 and 7 share 1 and 4 and give both warnings,
  // 7 and 4 share only 4, the expiry warning, and 4 and 3 share none.
  EXPECT_EQ("", KrContractWarning(0, 7));
  EXPECT_EQ("严重价外合约;合约临近到期日;", KrContractWarning(5, 7));
  EXPECT_EQ("合约临近到期日;", KrContractWarning(7, 4));
  EXPECT_EQ("", KrContractWarning(4, 3));
  // A result of 1 passes even with a message, and 0 passes only without one. The -2 with a message
  // passes for a covered sell alone: the flag without side 2, or side 2 without the flag, is
  // refused. A 0 with a message is refused even for a covered sell.
  struct Case {
    int result;
    const char* msg;
    bool covered;
    int side;
    bool pass;
  } cases[] = {
      {1, "", false, 1, true},   {1, "x", false, 1, true},  {0, "", false, 1, true},   {0, "拒绝", false, 1, false},
      {-2, "拒绝", true, 2, true}, {-2, "拒绝", false, 2, false}, {-2, "拒绝", true, 1, false}, {-8, "", true, 2, true},
      {0, "拒绝", true, 2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.pass, KrRiskCheckPasses(c.result, c.msg, c.covered, c.side)) << c.result << c.covered << c.side;
}

// In oc '0' opens and '1' closes; '1' in cov marks a covered order. The price is in
// ten-thousandths.
CKROptionReqFun0200 Order(int side, char oc, char cov, int type, long long q, long long p) {
  CKROptionReqFun0200 r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szContractCode, "10000001");
  r.nTradeType = side;
  r.cOpenClose = oc;
  r.cCovered = cov;
  r.nPriceType = type;
  r.llQuantity = q;
  r.llPrice = p;
  return r;
}

TEST(OrderSendRules, SendLogLines) {
  // A covered order reads 备 in place of 买 or 卖, whichever its side. Types 1 and 9 show the price,
  // at three or four decimals by the flag, and the others name their method instead. An unknown
  // covered mark or price type gives an empty line.
  struct Case {
    CKROptionReqFun0200 row;
    bool four;
    const char* want;
  } cases[] = {
      {Order(1, '0', '0', 1, 2, 1234), true, "限价下单:  买开 10000001 名 委托数量:2张  委托价格:0.1234元"},
      {Order(1, '0', '0', 1, 2, 1234), false, "限价下单:  买开 10000001 名 委托数量:2张  委托价格:0.123元"},
      {Order(2, '0', '1', 9, 2, 1500), false, "限价FOK下单:  备开 10000001 名 委托数量:2张  委托价格:0.150元"},
      {Order(1, '1', '1', 4, 3, 0), false, "市价下单:  备平 10000001 名 委托数量:3张  委托方式:FAK"},
      {Order(2, '1', '0', 6, 3, 0), false, "市价下单:  卖平 10000001 名 委托数量:3张  委托方式:FOK"},
      {Order(1, '1', '0', 8, 3, 0), false, "市价下单:  买平 10000001 名 委托数量:3张  委托方式:GFD"},
      {Order(2, '0', '0', 3, 3, 0), false, "市价下单:  卖开 10000001 名 委托数量:3张  委托方式:本方最优"},
      {Order(2, '0', '0', 2, 3, 0), false, "市价下单:  卖开 10000001 名 委托数量:3张  委托方式:对方最优"},
      {Order(2, '0', '0', 5, 3, 0), false, "市价下单:  卖开 10000001 名 委托数量:3张  委托方式:五档FAK"},
      {Order(1, '1', 'x', 1, 3, 10), false, ""},
      {Order(2, '0', '0', 7, 3, 0), false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, KrSendLogLine(c.row, "名", c.four));
}

// Builds one answer row. The result defaults to 0, the value of the accepted orders here, so only
// failures pass it.
CKROptionAnsFun0200 Answer(const char* err, int market, int side, char oc, char cov, int type, long long q,
                           long long p, int result = 0) {
  CKROptionAnsFun0200 a;
  std::memset(&a, 0, sizeof a);
  a.nResult = result;
  std::strcpy(a.szErrText, err);
  std::strcpy(a.szOrderNo, "OP0001");
  std::strcpy(a.szContractCode, "90000001");
  a.nMarket = market;
  a.nTradeType = side;
  a.cOpenClose = oc;
  a.cCovered = cov;
  a.nPriceType = type;
  a.llQuantity = q;
  a.llPrice = p;
  return a;
}

TEST(OrderSendRules, AnswerLogAndFailureTexts) {
  // The punctuation is part of the text and varies by price type: limit orders have a full-width
  // comma after 委托成功, market types a plain one and a space before the next comma. FAK ends with a
  // space, while FOK and 五档FAK do not.
  struct Case {
    CKROptionAnsFun0200 a;
    const char* log;
  } cases[] = {
      {Answer("资金不足", 11, 1, '0', '0', 1, 2, 1234, -1), "委托失败,合约编码:90000001,市场:SZ,资金不足 "},
      {Answer("", 12, 1, '0', '0', 1, 2, 1234), "委托成功，合同号:OP0001 买开,合约编码:90000001,市场:SH,数量:2,价格:0.1234元 "},
      {Answer("", 12, 2, '0', '1', 9, 2, 1234),
       "委托成功，合同号:OP0001 备开,合约编码:90000001,市场:SH,数量:2,价格(限价FOK):0.1234元 "},
      {Answer("", 11, 1, '1', '1', 4, 2, 0), "委托成功,合同号:OP0001 备平 ,合约编码:90000001,市场:SZ,数量:2,价格:FAK "},
      {Answer("", 11, 2, '1', '0', 6, 2, 0), "委托成功,合同号:OP0001 卖平 ,合约编码:90000001,市场:SZ,数量:2,价格:FOK"},
      {Answer("", 11, 2, '1', '0', 5, 2, 0), "委托成功,合同号:OP0001 卖平 ,合约编码:90000001,市场:SZ,数量:2,价格:五档FAK"},
      {Answer("", 11, 2, '1', '0', 7, 2, 0), ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = krquery::EntrustAnswerLines(&c.a, 1);
    // No line at all and an empty line compare as equal, which is what the unknown type 7 expects.
    EXPECT_EQ(c.log, lines.empty() ? std::string() : lines[0]);
  }
  // The first case's answer is reused for the failure text. A limit order ends with its price
  // line, closed by a lone line feed, while the 五档FAK order below leaves that line out.
  EXPECT_EQ(
      "\r\n委托失败:资金不足\r\n价格类型:限价\r\n交易方式:买开\r\n合约编码:90000001\r\n委托数量:2\r\n委托价格:0.1234元\n"
      "-------------------------------\n",
      KrAnswerFailureText(cases[0].a));
  EXPECT_EQ("\r\n委托失败:拒绝\r\n价格类型:五档FAK\r\n交易方式:卖开\r\n合约编码:90000001\r\n委托数量:4\r\n"
            "-------------------------------\n",
            KrAnswerFailureText(Answer("拒绝", 11, 2, '0', '0', 5, 4, 0, -1)));
}

}  // namespace
