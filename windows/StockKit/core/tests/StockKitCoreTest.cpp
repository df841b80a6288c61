// The stock windows' portable rules: markets and texts, the order row's bytes, the box texts, the limit check,
// every log line, the default amounts, key prices, the change text, the amount file and the grid's menus and
// copy text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrStockKitCore.h"
#include "KrStockTradeLines.h"

namespace {

using namespace krstock;

TEST(StockKitLines, MarketPriceNamesOfTypesTwoToSeven) {
  const char* const names[] = {"",         "",         "对方最优价格",   "本方最优价格",      "即时成交剩余撤销",
                               "最优五档剩余撤销", "全额成交或撤销", "最优五档剩余转限价", ""};
  for (int type = 0; type <= 8; ++type) EXPECT_STREQ(names[type], MarketPriceName(type)) << type;
  EXPECT_STREQ("", MarketPriceName(-1));
}

TEST(StockKitCore, MarketsAndTheirTexts) {
  const struct {
    int type, market;
  } kMap[] = {{0, 1}, {1, 2}, {2, 100}, {3, 101}, {4, 102}, {5, 103}, {6, 12}, {7, 11}};
  for (const auto& c : kMap) {
    int m = -1;
    EXPECT_TRUE(TradeMarketOf(c.type, &m)) << c.type;
    EXPECT_EQ(c.market, m) << c.type;
  }
  for (int bad : {-1, 8, 100}) {
    int m = -7;
    EXPECT_FALSE(TradeMarketOf(bad, &m)) << bad;
    EXPECT_EQ(-7, m);
  }
  const struct {
    int market;
    const char* text;
  } kTexts[] = {{1, "SZ"}, {2, "SH"}, {3, "SZB"}, {4, "SHB"}, {0, ""}, {5, ""}, {100, ""}};
  for (const auto& c : kTexts) EXPECT_STREQ(c.text, MarketText(c.market)) << c.market;
}

std::vector<char> Holders() {
  std::vector<char> rows(3 * kHolderRowSize, 0);
  const int markets[] = {2, 1, 1};
  const char* codes[] = {"A100000001", "0100000001", "0199999999"};
  for (int i = 0; i < 3; ++i) {
    CKRStockAnsFun0300 h;
    std::memset(&h, 0, sizeof h);
    h.nMarket = markets[i];
    std::strcpy(h.szHolderAccount, codes[i]);
    std::snprintf(h.szSeat, sizeof h.szSeat, "SEAT%d", i);
    std::memcpy(&rows[i * kHolderRowSize], &h, sizeof h);
  }
  return rows;
}

TEST(StockKitCore, OrderRowTakesTheShareholderRowOfItsMarket) {
  std::vector<char> holders = Holders();
  EXPECT_EQ(&holders[0], HolderRowOf(holders.data(), 3, 2));
  EXPECT_EQ(&holders[kHolderRowSize], HolderRowOf(holders.data(), 3, 1)) << "the first row of the market";
  EXPECT_EQ(nullptr, HolderRowOf(holders.data(), 3, 3));
  EXPECT_EQ(nullptr, HolderRowOf(holders.data(), 0, 2));
  EXPECT_EQ(nullptr, HolderRowOf(nullptr, 3, 2));

  char login[kLoginBlockSize];
  for (int i = 0; i < kLoginBlockSize; ++i) login[i] = char('a' + i % 26);
  std::memcpy(login + 24, "0123456789ABCDEFXYZ", 19);  // the third field is 16 characters; XYZ belongs to the next
  OrderFields f;
  f.code = "600000";
  f.market = 2;
  f.tradeType = 12;
  f.quantity = 1500;
  f.price = 105200;
  CKRStockReqFun0200 row;
  ASSERT_TRUE(FillOrderRow(f, login, HolderRowOf(holders.data(), 3, 2), &row));
  EXPECT_EQ(0, std::memcmp(row.Common, login, kLoginBlockSize));
  EXPECT_EQ(2, row.nMarket);
  EXPECT_STREQ("A100000001", row.szHolderAccount);
  EXPECT_STREQ("SEAT0", row.szSeat);
  EXPECT_STREQ("600000", row.szSecCode);
  EXPECT_STREQ("0123456789ABCDEF", row.szBatchNo);
  EXPECT_EQ(12, row.nTradeType);
  EXPECT_EQ(1, row.nPriceType);
  EXPECT_EQ(1500, row.llQuantity);
  EXPECT_EQ(105200, row.llPrice);
  // Every byte past the filled texts is zero.
  const char* b = reinterpret_cast<const char*>(&row);
  for (size_t i = 224 + 10; i < 240; ++i) EXPECT_EQ(0, b[i]) << i;
  for (size_t i = 272 + 6; i < 296; ++i) EXPECT_EQ(0, b[i]) << i;

  // No shareholder row: both fields empty; no login block: a zero common block; no code: no row.
  ASSERT_TRUE(FillOrderRow(f, nullptr, nullptr, &row));
  EXPECT_STREQ("", row.szHolderAccount);
  EXPECT_STREQ("", row.szSeat);
  EXPECT_STREQ("", row.szBatchNo);
  for (int i = 0; i < kLoginBlockSize; ++i) EXPECT_EQ(0, row.Common[i]);
  f.code.clear();
  EXPECT_FALSE(FillOrderRow(f, login, nullptr, &row));
  EXPECT_EQ(0, row.nMarket);
}

TEST(StockKitCore, RoundLots) {
  for (int d : {1, 11, 12, 13}) EXPECT_TRUE(NeedsRoundLot(d)) << d;
  for (int d : {2, 14, 0, 3}) EXPECT_FALSE(NeedsRoundLot(d)) << d;
}

// The one strict parse: a field's number is taken exactly as shown or refused whole; nothing is cut into another
// number (the entries a trader types or pastes: more decimals than the stock's, a fraction, a grouping, a sign).
TEST(StockKitCore, OrderPriceAndQuantityTakeTheNumberShownOrRefuseIt) {
  const struct {
    const char* text;
    int decimals;
    int64_t units;
  } kPrices[] = {
      {"10.52", 2, 105200}, {"9.775", 3, 97750}, {"9.775", 2, 0},  // more decimals than the stock's: refused
      {"0.23456", 3, 0},    {"0.234", 3, 2340},  {"1.5", 2, 15000},    {"12", 2, 120000},     {"12.", 2, 120000},
      {".5", 2, 5000},      {"0", 2, 0},         {"0.00", 2, 0},       {"", 2, 0},            {".", 2, 0},
      {"-1", 2, 0},         {"+1", 2, 0},        {" 1", 2, 10000},     {"1,000", 2, 0},       {"1.2.3", 3, 0},
      {" 9.80 ", 2, 98000}, {"9.80\r\n", 2, 98000}, {"\t9.975\n", 2, 0},  {"9. 80", 2, 0},       {"  ", 2, 0},
      {"99999999.99", 2, 999999999900LL},        {"100000000", 2, 0},  // a ninth digit before the point
      {"1e3", 2, 0},        {"0x10", 2, 0},      {"abc", 2, 0},        {"1.2345", 4, 12345},  // four decimals
      {"1.23456", 6, 0},    // at most four decimals whatever is asked
  };
  for (const auto& c : kPrices) EXPECT_EQ(c.units, OrderPrice(c.text, c.decimals)) << c.text << " /" << c.decimals;
  const struct {
    const char* text;
    int64_t qty;
  } kQty[] = {
      {"1000", 1000},       {"1,000", 1000},         {"12,345,678", 12345678}, {"999,999,999,999", 999999999999LL},
      {"", 0},              {"0", 0},                {"1.5", -1},              {"-1", -1},
      {"+1", -1},           {" 1", 1},               {"1,00", -1},             {"10,00", -1},
      {"1000\r\n", 1000},    {" 1,000 ", 1000},       {"10 00", -1},            {" ", -1},
      {"0,001", -1},        {"00,100", -1},          {"0,000", -1},            {"0", 0},
      {",100", -1},         {"100,", -1},            {"1,,000", -1},           {"1000,000", -1},
      {"1,0000", -1},       {",", -1},               {"999999999999999", 999999999999999LL},
      {"1000000000000000", -1},  // 16 digits
  };
  for (const auto& c : kQty) EXPECT_EQ(c.qty, OrderQuantity(c.text)) << c.text;
}

// A code edit takes a paste whole or refuses it: never cut at the edit's limit into another code.
TEST(StockKitCore, CodePasteIsTakenWholeOrRefused) {
  const struct {
    const char* text;
    int selStart, selEnd;
    const char* pasted;
    bool taken;
    const char* code;
  } kCases[] = {
      {"", 0, 0, "5100501", false, ""},   {"600000", 0, 6, "5100501", false, ""}, {"", 0, 0, "510050", true, "510050"},
      {"600000", 0, 6, "510050", true, "510050"},  {"600000", 6, 6, "1", false, ""},  {"60", 2, 2, "0000", true, "0000"},
      {"", 0, 0, " 510050\r\n", true, "510050"},  {"", 0, 0, "51 0050", false, ""}, {"", 0, 0, "\r\n", false, ""},
      {"", 0, 0, "51005-", false, ""},      {"", 0, 0, "IF2406", true, "IF2406"},
  };
  for (const auto& c : kCases) {
    std::string code;
    EXPECT_EQ(c.taken, CodePasteText(c.text, c.selStart, c.selEnd, c.pasted, 6, &code)) << c.text << " + " << c.pasted;
    if (c.taken) EXPECT_EQ(c.code, code) << c.pasted;
  }
  EXPECT_EQ(3, CodePriceDecimals("510050"));
  EXPECT_EQ(3, CodePriceDecimals("159919"));
  EXPECT_EQ(2, CodePriceDecimals("600000"));
  EXPECT_EQ(2, CodePriceDecimals("000001"));
}

// The cancels of a request of several rows still awaited: each answer row takes its own cancel off by number,
// a row without number the first one left; the cancels left are named for the trader.
TEST(StockKitCore, WaitedCancelsNameTheCancelsWhoseAnswersNeverCame) {
  const auto cancel = [](const char* number, const char* code, long long qty) {
    CKRStockReqFun0201 r = {};
    std::strcpy(r.szOrderNo, number);
    std::strcpy(r.szSecCode, code);
    r.llQuantity = qty;
    return r;
  };
  const auto answer = [](const char* number) {
    CKRStockAnsFun0201 a = {};
    std::strcpy(a.szText1, number);
    return a;
  };
  krstock::WaitedCancels w;
  w.Sent(7, {cancel("11", "600000", 100), cancel("12", "000001", 200), cancel("13", "600000", 300)});
  w.Sent(8, {cancel("21", "600000", 100)});
  w.Sent(0, {cancel("31", "600000", 100)});  // no pack id: not kept
  EXPECT_EQ(2u, w.Requests());
  const CKRStockAnsFun0201 part[] = {answer("12"), answer("99")};  // a number of no cancel of the request
  w.Answered(7, part, 2);
  w.Answered(9, part, 2);  // another request's answer
  const std::vector<CKRStockReqFun0201> left = w.Unanswered(7);
  ASSERT_EQ(2u, left.size());
  EXPECT_STREQ("11", left[0].szOrderNo);
  EXPECT_STREQ("13", left[1].szOrderNo);
  EXPECT_TRUE(w.Unanswered(7).empty()) << "forgotten once named";
  EXPECT_EQ("2笔撤单未收到应答,请在当日委托中查询:\r\n合同号:11 证券代码:600000 委托数量:100\r\n"
            "合同号:13 证券代码:600000 委托数量:300",
            krstock::UnansweredCancelsText(left));
  EXPECT_EQ("", krstock::UnansweredCancelsText({}));
  const CKRStockAnsFun0201 whole[] = {answer("")};  // a row without number
  w.Answered(8, whole, 1);
  EXPECT_EQ(0u, w.Requests()) << "a request answered in full is forgotten";
  EXPECT_EQ("共3笔可撤单,确定是否进行撤单操作", krstock::CancelAllQuestion(3, "确定是否进行撤单操作"));
}

// The orders of a split request still awaited: an answer row takes off the order of its batch, code and
// quantity (equal split rows one each), a row without code the first one left; those left are named by code,
// side and quantity.
TEST(StockKitCore, WaitedOrdersNameTheOrdersWhoseAnswersNeverCame) {
  const auto order = [](const char* code, int side, long long qty) {
    CKRStockReqFun0200 r = {};
    std::strcpy(r.szSecCode, code);
    std::strcpy(r.szBatchNo, "B1");
    r.nTradeType = side;
    r.llQuantity = qty;
    return r;
  };
  const auto answer = [](const char* code, long long qty) {
    CKRStockAnsFun0200 a = {};
    std::strcpy(a.szSecCode, code);
    std::strcpy(a.szBatchNo, "B1");
    a.llQuantity = qty;
    return a;
  };
  krstock::WaitedOrders w;
  w.Sent(5, {order("600000", 1, 1000), order("600000", 1, 1000), order("600000", 1, 500)});
  const CKRStockAnsFun0200 part[] = {answer("600000", 500), answer("000001", 1000)};  // the second of no order here
  w.Answered(5, part, 2);
  std::vector<CKRStockReqFun0200> left = w.Unanswered(5);
  ASSERT_EQ(2u, left.size());
  EXPECT_EQ(1000, left[0].llQuantity);
  EXPECT_EQ(1000, left[1].llQuantity);
  EXPECT_EQ("2笔委托未收到应答,请在当日委托中查询:\r\n证券代码:600000 买卖方向:普通买入 委托数量:1000\r\n"
            "证券代码:600000 买卖方向:普通买入 委托数量:1000",
            krstock::UnansweredOrdersText(left));
  w.Sent(6, {order("000001", 2, 300), order("000001", 12, 200)});
  const CKRStockAnsFun0200 bare[] = {CKRStockAnsFun0200()};  // a failed row without code
  w.Answered(6, bare, 1);
  left = w.Unanswered(6);
  ASSERT_EQ(1u, left.size());
  EXPECT_EQ("1笔委托未收到应答,请在当日委托中查询:\r\n证券代码:000001 买卖方向:融劵卖出 委托数量:200",
            krstock::UnansweredOrdersText(left));
  EXPECT_EQ(0u, w.Requests());
}

TEST(StockKitCore, LimitCheckSkipsABoundWithoutData) {
  CKRDCM_struStockMarketData s;
  std::memset(&s, 0, sizeof s);
  s.nUpperLimit = 115000;
  s.nLowerLimit = 95000;
  std::string text;
  EXPECT_EQ(kLimitOk, CheckLimitPrice("600000", 115000, &s, &text));
  EXPECT_EQ(kLimitOk, CheckLimitPrice("600000", 95000, &s, &text));
  EXPECT_EQ(kAboveLimitUp, CheckLimitPrice("600000", 115100, &s, &text));
  EXPECT_EQ("证券代码:600000 委托价格[11.510]大于涨停价[11.500]", text);
  EXPECT_EQ(kBelowLimitDown, CheckLimitPrice("600000", 94990, &s, &text));
  EXPECT_EQ("证券代码:600000 委托价格[9.499]小于跌停价[9.500]", text);
  EXPECT_EQ(kLimitOk, CheckLimitPrice("600000", 1, nullptr, &text)) << "no snapshot, no check";
  s.nUpperLimit = 0;
  EXPECT_EQ(kLimitOk, CheckLimitPrice("600000", 999999999, &s, &text)) << "a limit of 0 is no limit data";
  s.nLowerLimit = 0;
  EXPECT_EQ(kLimitOk, CheckLimitPrice("600000", 1, &s, &text));
}

TEST(StockKitCore, LogLinesPerPriceType) {
  CKRStockReqFun0200 sent;
  std::memset(&sent, 0, sizeof sent);
  std::strcpy(sent.szSecCode, "000001");
  sent.nMarket = 1;
  sent.llQuantity = 1500;
  sent.llPrice = 105200;
  EXPECT_EQ("证券发送委托:代码:000001,市场:SZ,数量:1500,价格:10.5200", OrderSentLine(sent));
  sent.nMarket = 100;
  EXPECT_EQ("证券发送委托:代码:000001,市场:,数量:1500,价格:10.5200", OrderSentLine(sent));

  CKRStockAnsFun0200 a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.szOrderNo, "88");
  std::strcpy(a.szSecCode, "600000");
  a.nMarket = 2;
  a.llQuantity = 300;
  a.llPrice = 98700;
  const struct {
    int priceType, tradeType;
    const char* line;
  } kLines[] = {
      {1, 1, "股票委托成功，合同号:88 买入,代码:600000,市场:SH,数量:300,价格:9.8700 "},
      {1, 12, "股票委托成功，合同号:88 ,代码:600000,市场:SH,数量:300,价格:9.8700 "},
      {2, 2, "股票委托成功,合同号:88 卖出 ,代码:600000,市场:SH,数量:300,市价:对方最优价格 "},
      {3, 1, "股票委托成功,合同号:88 买入 ,代码:600000,市场:SH,数量:300,市价:本方最优价格"},
      {4, 1, "股票委托成功,合同号:88 买入 ,代码:600000,市场:SH,数量:300,市价:即时成交剩余撤销"},
      {5, 1, "股票委托成功,合同号:88 买入 ,代码:600000,市场:SH,数量:300,市价:最优五档剩余撤销 "},
      {6, 1, "股票委托成功,合同号:88 买入 ,代码:600000,市场:SH,数量:300,市价:全额成交或撤销"},
      {7, 2, "股票委托成功,合同号:88 卖出 ,代码:600000,市场:SH,数量:300,市价:最优五档剩余转限价"},
      {8, 1, ""},
      {0, 1, ""},
  };
  for (const auto& c : kLines) {
    a.nPriceType = c.priceType;
    a.nTradeType = c.tradeType;
    EXPECT_EQ(c.line, OrderAnswerLine(a)) << c.priceType;
  }
  // An accepted row with a text beside it is still accepted; a refused one shows its text.
  std::strcpy(a.szErrText, "委托成功");
  a.nPriceType = 1;
  a.nTradeType = 1;
  EXPECT_EQ("股票委托成功，合同号:88 买入,代码:600000,市场:SH,数量:300,价格:9.8700 ", OrderAnswerLine(a));
  a.nResult = -1;
  std::strcpy(a.szErrText, "资金不足");
  EXPECT_EQ("委托失败,代码:600000,市场:SH,资金不足 ", OrderAnswerLine(a));
  // Texts that fill their fields are read within them.
  std::memset(a.szErrText, 'E', sizeof a.szErrText);
  std::memset(a.szSecCode, '6', sizeof a.szSecCode);
  EXPECT_EQ("委托失败,代码:" + std::string(24, '6') + ",市场:SH," + std::string(96, 'E') + " ", OrderAnswerLine(a));
  EXPECT_EQ("函数名:CQXRapidOrderPad::EntrustOrder 代码行号:1087 错误日志:市场类型转换失败",
            ErrorLine("CQXRapidOrderPad::EntrustOrder", 1087, "市场类型转换失败"));
}

TEST(StockKitCore, DefaultAmountsOverBothRules) {
  const struct {
    int direction;
    bool found;
    int64_t held, sellable, saved, amount;
  } kCases[] = {
      {1, true, 0, 250, 0, 200},      {1, true, 0, 37, 0, 100},      {1, false, 0, 0, 500, 500},
      {1, true, 0, 300, 0, 300},      {11, true, 100, 0, 700, 700},  {13, true, 0, 100, 0, 100},
      {13, true, 10, 10, 400, 400},   {2, true, 37, 0, 600, 600},    {2, true, 350, 0, 0, 300},
      {2, true, 500, 500, 600, 0},    {12, true, 100, 0, 0, 100},    {14, true, 0, 50, 800, 800},
      {14, false, 0, 0, 800, 800},    {12, true, 1000, 0, 0, 1000},  {2, true, 101, 0, 900, 100},
  };
  for (const auto& c : kCases) {
    HeldPosition p;
    p.found = c.found;
    p.held = c.held;
    p.sellable = c.sellable;
    int64_t amount = -1;
    ASSERT_TRUE(DefaultAmount(c.direction, p, c.saved, &amount)) << c.direction;
    EXPECT_EQ(c.amount, amount) << c.direction << " held " << c.held << " sellable " << c.sellable;
  }
  int64_t amount = 42;
  EXPECT_FALSE(DefaultAmount(3, HeldPosition(), 500, &amount));
  EXPECT_EQ(42, amount);
  EXPECT_EQ("5000000000", AmountText(5000000000LL)) << "a 64-bit amount for every direction";

  // The position row of the code: its first six characters.
  std::vector<char> rows(2 * kPositionRowSize, 0);
  CKRStockAnsFun0302 r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szSecCode, "600036");
  r.llShareBalance = 900;
  std::memcpy(&rows[0], &r, sizeof r);
  std::strcpy(r.szSecCode, "600000XX");
  r.llShareBalance = 300;
  r.llSellable = 200;
  std::memcpy(&rows[kPositionRowSize], &r, sizeof r);
  const HeldPosition p = PositionOf(rows.data(), 2, "600000");
  EXPECT_TRUE(p.found);
  EXPECT_EQ(300, p.held);
  EXPECT_EQ(200, p.sellable);
  EXPECT_FALSE(PositionOf(rows.data(), 2, "000001").found);
  EXPECT_FALSE(PositionOf(rows.data(), 0, "600000").found);
}

TEST(StockKitCore, KeyPricesOverBaseAndOffsetKindsAtBothTicks) {
  CKRDCM_struStockMarketData s;
  std::memset(&s, 0, sizeof s);
  s.nLastPrice = 105000;
  s.nUpperLimit = 115500;
  s.nLowerLimit = 94500;
  for (int i = 0; i < 10; ++i) {
    s.arrnAskPrice[i] = 105100 + i * 100;
    s.arrnBidPrice[i] = 104900 - i * 100;
  }
  const struct {
    int decimals, base, offset;
    const char* text;
  } kCases[] = {
      {2, 6, 3, "10.52"},  {2, 6, 5, "10.50"},  {2, 6, 10, "10.30"}, {2, 0, 5, "11.55"}, {2, 12, 6, "9.44"},
      {2, 1, 5, "10.55"},  {2, 5, 4, "10.52"},  {2, 7, 7, "10.47"},  {2, 11, 0, "10.65"}, {2, 6, 11, "10.50"},
      {3, 6, 3, "10.502"}, {3, 6, 0, "10.520"}, {3, 5, 9, "10.500"}, {0, 6, 8, "10.495"}, {2, 13, 5, ""},
      {3, 6, -1, "10.500"},
  };
  for (const auto& c : kCases) {
    s.nDecimals = c.decimals;
    EXPECT_EQ(c.text, KeyPriceText(s, c.base, c.offset)) << c.decimals << " " << c.base << " " << c.offset;
  }
  // No price to start from, or an offset to zero or below: no price at all, never zero or a negative one. A
  // snapshot zeroed by a market reset keeps its code and decimals.
  CKRDCM_struStockMarketData z;
  std::memset(&z, 0, sizeof z);
  z.arrnBidPrice[0] = 1000;  // 0.10
  z.arrnBidPrice[1] = 190;   // 0.019
  const struct {
    int decimals, base, offset;
    const char* text;
  } kNone[] = {
      {2, 12, 6, ""},    {2, 5, 0, ""},     {2, 6, 5, ""},     {3, 0, 4, ""},      // zeroed: limits, ask 1, last
      {2, 7, 9, ""},     {2, 7, 10, ""},    {2, 7, 8, "0.05"}, {2, 7, 6, "0.09"},  // 0.10 less 10, 20, 5, 1 ticks
      {3, 8, 6, "0.018"}, {3, 8, 10, ""},   {3, 8, 9, "0.009"},                    // 0.019 less 1, 20, 10 ticks
  };
  for (const auto& c : kNone) {
    z.nDecimals = c.decimals;
    EXPECT_EQ(c.text, KeyPriceText(z, c.base, c.offset)) << c.decimals << " " << c.base << " " << c.offset;
  }
  EXPECT_EQ(3, SnapshotDecimals(s)) << "decimals 0 shows three";
  EXPECT_EQ("10.500", PriceText(105000, 3));
  EXPECT_EQ("9.49", PriceText(94900, 2));
}

TEST(StockKitCore, ChangeText) {
  const struct {
    int64_t last, pre;
    const char* text;
  } kCases[] = {{0, 100000, "-"},      {100000, 100000, "-"}, {110000, 100000, "10.00%"},
                {99000, 100000, "-1.00%"}, {100000, 0, "-"},      {100000001, 100000000, "-"}};
  for (const auto& c : kCases) EXPECT_EQ(c.text, ChangeText(c.last, c.pre)) << c.last << " " << c.pre;
}

std::string File(int count, int size, const std::vector<std::pair<std::string, int32_t>>& recs, int recBytes) {
  KR_struStockAmountHead h = {12, count, size};
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  for (const auto& r : recs) {
    std::string rec(recBytes, '\0');
    std::memcpy(&rec[0], r.first.data(), std::min<size_t>(r.first.size(), 24));
    if (recBytes >= 28) std::memcpy(&rec[24], &r.second, 4);
    if (recBytes > 28) std::memset(&rec[28], 0x7F, recBytes - 28);
    out += rec;
  }
  return out;
}

TEST(StockKitCore, AmountFileRoundTripAndOddFiles) {
  AmountMap m;
  SetSavedAmount(&m, "600000", 300);
  SetSavedAmount(&m, "000001", 500);
  SetSavedAmount(&m, "510050", 1000);
  SetSavedAmount(&m, "600000", 200);  // the same code again
  const std::string bytes = AmountFileBytes(m);
  ASSERT_EQ(12u + 3 * 28, bytes.size());
  EXPECT_EQ(File(3, 28, {{"000001", 500}, {"510050", 1000}, {"600000", 200}}, 28), bytes) << "ascending codes";
  AmountMap back;
  ASSERT_TRUE(ParseAmountFile(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(m, back);
  EXPECT_EQ(200, SavedAmount(back, "600000"));
  EXPECT_EQ(0, SavedAmount(back, "600001"));

  // A head with count 0 loads nothing and clears nothing.
  const std::string empty = File(0, 28, {}, 28);
  EXPECT_FALSE(ParseAmountFile(empty.data(), empty.size(), &back));
  EXPECT_EQ(m, back);
  // A short head: nothing.
  EXPECT_FALSE(ParseAmountFile(bytes.data(), 8, &back));
  EXPECT_EQ(m, back);

  // Records stored wider than 28 bytes: the extra bytes are skipped, never kept.
  const std::string wide = File(2, 36, {{"600036", 700}, {"000002", 800}}, 36);
  ASSERT_TRUE(ParseAmountFile(wide.data(), wide.size(), &back));
  EXPECT_EQ((AmountMap{{"000002", 800}, {"600036", 700}}), back);

  // A file shorter than its count: what is there, the record cut at the end zero-filled.
  std::string cut = File(5, 28, {{"600000", 100}, {"000001", 70000}}, 28);
  cut.resize(cut.size() - 2);
  ASSERT_TRUE(ParseAmountFile(cut.data(), cut.size(), &back));
  EXPECT_EQ(2u, back.size());
  EXPECT_EQ(100, back["600000"]);
  EXPECT_EQ(70000 & 0xFFFF, back["000001"]);

  // The first record of a code wins; a code of 24 characters without its zero is cut to 23.
  const std::string twice =
      File(3, 28, {{"600000", 100}, {"600000", 900}, {"ABCDEFGHIJKLMNOPQRSTUVWX", 5}}, 28);
  ASSERT_TRUE(ParseAmountFile(twice.data(), twice.size(), &back));
  EXPECT_EQ((AmountMap{{"600000", 100}, {"ABCDEFGHIJKLMNOPQRSTUVW", 5}}), back);

  // A long code is kept to 23 characters when set.
  AmountMap longCode;
  SetSavedAmount(&longCode, std::string(30, '9'), 300);
  EXPECT_EQ((AmountMap{{std::string(23, '9'), 300}}), longCode);

  // The dialog's rule.
  for (const char* ok : {"200", "", "0", "100000"}) EXPECT_TRUE(AmountTextAccepted(ok)) << ok;
  for (const char* bad : {"150", "1", "99", "100.5", "1,00", "-100", "4294967300"}) EXPECT_FALSE(AmountTextAccepted(bad)) << bad;
}

TEST(StockKitCore, GridMenusPerKindAndCopyText) {
  const struct {
    int kind;
    std::vector<unsigned> ids;
  } kMenus[] = {{1, {32500, 32501, 32502, 32503, 32504, 32505}}, {2, {32506}}, {3, {32507}}, {4, {32508}},
                {0, {}},                                         {5, {}},     {-1, {}}};
  for (const auto& c : kMenus) {
    std::vector<unsigned> ids;
    for (const GridMenuItem& i : StockGridMenu(c.kind)) ids.push_back(i.id);
    EXPECT_EQ(c.ids, ids) << c.kind;
  }
  EXPECT_STREQ("追单", StockGridMenu(1)[4].caption);
  EXPECT_STREQ("全追", StockGridMenu(1)[5].caption);
  for (int k = 2; k <= 4; ++k) EXPECT_STREQ("刷新", StockGridMenu(k)[0].caption);

  EXPECT_EQ("买价\t买量\t卖价\t卖量\t\r\n", StockGridCopyText({{"买价", "买量", "卖价", "卖量"}}, 1));
  EXPECT_EQ("a\tb\t\r\n1\t\t\r\n", StockGridCopyText({{"a", "b"}, {"1", ""}}, 1));
  EXPECT_EQ("", StockGridCopyText({}, 1));
}

}  // namespace
