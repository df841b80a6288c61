// The order boxes' rules as tables: market maps, the four-decimal rule, price texts and typed prices at both
// precisions, the price types, the phase texts of both markets, the spins with their edge cases, the button
// prices, the 140202 row's bytes and the pick of its answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KrOrderBoxRules.h"

namespace {

// The three arrays are read in parallel, so entry i of each belongs to one case. Market 6 becomes
// trade market 12 and stock market 1, and market 7 becomes 11 and 0. The other values tried have
// no stock market, and those outside 0 to 7 give -1 in both maps. The 12 in the input is no market
// of the source numbering, although it is a result of the first map.
TEST(OrderBoxRules, MarketMapsWithUnknownValues) {
  const int md[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 12};
  const int trade[] = {-1, 1, 2, 100, 101, 102, 103, 12, 11, -1, -1};
  const int stock[] = {-1, -1, -1, -1, -1, -1, -1, 1, 0, -1, -1};
  // The bound comes from md alone, so a value added there needs its partner in both trade and
  // stock, or the loop reads past their ends.
  for (size_t i = 0; i < sizeof md / sizeof md[0]; ++i) {
    EXPECT_EQ(trade[i], KrMarketToTradeMarket(md[i])) << md[i];
    EXPECT_EQ(stock[i], KrOptionToStockMarket(md[i])) << md[i];
  }
}

TEST(OrderBoxRules, FourDecimalsPriceTextsAndTypedPrices) {
  // Five bytes leave room for the terminator of "EBSX". The last row has a zero after "30" and an
  // X behind it: the text ends at the first zero, so it still counts as "30".
  const struct {
    const char kind[5];
    bool four;
  } kinds[] = {{"EBS", true}, {"30", true}, {"A", false}, {"", false}, {"EBSX", false}, {"300", false}, {"30\0X", true}};
  for (const auto& k : kinds) {
    EXPECT_EQ(k.four, KrFourDecimals(k.kind)) << k.kind;
    EXPECT_EQ(k.four ? 4 : 3, KrPriceDecimals(k.kind)) << k.kind;
  }
  // With no zero in its four bytes, the field cannot be read as a C string. The X where "EBS"
  // would need its terminator makes it a different kind.
  const char unterminated[4] = {'E', 'B', 'S', 'X'};
  EXPECT_FALSE(KrFourDecimals(unterminated)) << "read within the field";

  // Prices are whole numbers of ten-thousandths. Three decimals are rounded, not cut: 23456 is
  // 2.3456 and shows as 2.346, 5 shows as 0.001, while 1 shows as 0.000 although the price is not
  // zero.
  const struct {
    long long value;
    const char* three;
    const char* four;
  } texts[] = {{0, "0.000", "0.0000"}, {1, "0.000", "0.0001"}, {5, "0.001", "0.0005"}, {23456, "2.346", "2.3456"},
               {1234567, "123.457", "123.4567"}, {10, "0.001", "0.0010"}};
  for (const auto& t : texts) {
    EXPECT_EQ(t.three, KrPriceText(t.value, 3)) << t.value;
    EXPECT_EQ(t.four, KrPriceText(t.value, 4)) << t.value;
  }
  // Here further decimals are dropped, so "1.00019" gives 10001; KrOrderPrice below refuses such a
  // text instead. Refused texts and the empty one both give 0, so 0 alone does not tell them
  // apart.
  const struct {
    const char* text;
    long long value;
  } typed[] = {{"0.001", 10}, {"0.0001", 1}, {"2.3456", 23456}, {"2.345", 23450}, {"0.29", 2900},
               {"1.00019", 10001}, {"12", 120000}, {".5", 5000}, {"", 0}, {"1.2.3", 0}, {"-1", 0},
               {"对手价", 0}, {"1e3", 0}, {".", 0}};
  for (const auto& t : typed) {
    EXPECT_EQ(t.value, KrTypedPrice(t.text)) << t.text;
    EXPECT_EQ(t.value > 0 || std::string(t.text) == "0", KrIsPriceNumber(t.text)) << t.text;
  }
}

// What an order takes from the price and quantity edits: a price with more decimals than the contract's, or a
// quantity that is no whole number, is refused, never cut to another number.
TEST(OrderBoxRules, OrderPriceAndQuantityAreRefusedRatherThanCut) {
  // The result is in ten-thousandths whatever the decimals, so "0.234" at three gives 2340. The
  // decimals only limit what may be typed: "0.2345" gives 2345 at four and 0, a refusal, at three.
  // Ten whole digits are still taken, eleven are refused.
  const struct {
    const char* text;
    int decimals;
    long long price;
  } prices[] = {{"0.2345", 4, 2345}, {"0.23456", 4, 0}, {"0.234", 3, 2340}, {"0.2345", 3, 0}, {"12", 3, 120000},
                {"12.", 3, 120000}, {".5", 4, 5000},    {"-0.5", 4, 0},     {"0.5", 4, 5000}, {"1.2.3", 4, 0},
                {"对手价", 4, 0},   {"", 4, 0},         {"1,000", 4, 0},    {"0.23456", 4, 0}, {"1.5", 3, 15000},
                {"0.0010", 4, 10},  {"0.001", 3, 10},   {"2.0005", 4, 20005}, {"9999999999.9999", 4, 99999999999999LL},
                {"10000000000", 4, 0}, {"123456789012345", 4, 0}, {"0.00000", 4, 0}};
  for (const auto& p : prices) EXPECT_EQ(p.price, KrOrderPrice(p.text, p.decimals)) << p.text << " " << p.decimals;
  // There are three outcomes: the number, 0 for an empty text and -1 for a refused one, so a
  // caller can tell nothing typed from something wrong. Eighteen digits are the longest number
  // taken here, and the nineteen-digit one is refused.
  const struct {
    const char* text;
    long long qty;
  } quantities[] = {{"1", 1},    {"15", 15},   {"007", 7},  {"", 0},     {"1.5", -1},  {"-5", -1}, {" 5", -1},
                    {"5 ", -1},  {"1e3", -1},  {"１", -1},  {"999999999999999999", 999999999999999999LL},
                    {"1000000000000000000", -1}};
  for (const auto& q : quantities) EXPECT_EQ(q.qty, KrOrderQuantity(q.text)) << q.text;
  // A null text is refused with -1, unlike the empty text, which gives 0.
  EXPECT_EQ(-1, KrOrderQuantity(nullptr));
}

// A typed signed decimal is exactly the number shown, or refused: none of the C library's other forms (an
// exponent, a hex number, "inf", "nan", a sign '+', spaces) is read as a number.
TEST(OrderBoxRules, SignedDecimalTakesOnlyAPlainNumber) {
  // The limit is fifteen digits, which a double can hold and give back unchanged. Zeros count too:
  // "0.000000000000001" has sixteen digits with the one before the point and is refused, while
  // "1234567890.12345" has fifteen and passes.
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"2.75", true, 2.75},   {"-0.5", true, -0.5},   {"3", true, 3},        {"0", true, 0},
               {".5", true, 0.5},      {"-.5", true, -0.5},    {"12.", true, 12},     {"0.1", true, 0.1},
               {"-1.000000", true, -1}, {"123456789012345", true, 123456789012345.0},
               {"1234567890.12345", true, 1234567890.12345}, {"0.000000000000001", false, 0},
               {"1234567890123456", false, 0}, {"", false, 0}, {"-", false, 0},   {".", false, 0},
               {"-.", false, 0},       {"+1", false, 0},       {"--1", false, 0}, {"1-", false, 0},
               {" 1", false, 0},       {"1 ", false, 0},       {"1e3", false, 0}, {"1E-3", false, 0},
               {"0x10", false, 0},     {"inf", false, 0},      {"-inf", false, 0}, {"nan", false, 0},
               {"infinity", false, 0}, {"1,000", false, 0},    {"1.2.3", false, 0}, {"１", false, 0},
               {"1.2x", false, 0}};
  for (const auto& c : cases) {
    // No row has this value, so a refused text that still wrote to the output would show.
    double v = -12345;
    EXPECT_EQ(c.ok, KrSignedDecimal(c.text, &v)) << "'" << c.text << "'";
    EXPECT_EQ(c.ok ? c.value : -12345, v) << "'" << c.text << "'";  // exact: the nearest double, or untouched
  }
  double v = 0;
  EXPECT_FALSE(KrSignedDecimal(nullptr, &v));
  EXPECT_FALSE(KrSignedDecimal("1", nullptr));
}

TEST(OrderBoxRules, PriceTypesOfEachMarket) {
  const KrPriceTypeEntry* list = nullptr;
  // The count is asserted, not just expected, because the loop below indexes the list by it.
  // Market 6 alone of the two has code 8, while market 7 has 3, 2 and 5 instead.
  ASSERT_EQ(5, KrPriceTypes(6, &list));
  const int sh[] = {1, 9, 4, 6, 8};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(sh[i], list[i].code);
  EXPECT_STREQ("市价GFD", list[4].text);
  ASSERT_EQ(7, KrPriceTypes(7, &list));
  const int sz[] = {1, 9, 4, 6, 3, 2, 5};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(sz[i], list[i].code);
  // The pointer still holds the list of market 7 here, so the null check proves that a market
  // without price types resets it.
  EXPECT_EQ(0, KrPriceTypes(1, &list));
  EXPECT_EQ(nullptr, list);
  // Only the two limit types, 1 and 9, need a price. The text has to match in full: "市价" by itself
  // begins several entries but gives -1, and -1 needs no price either.
  const struct {
    const char* text;
    int code;
    bool price;
  } codes[] = {{"限价", 1, true},     {"限价FOK", 9, true},  {"市价FAK", 4, false}, {"市价FOK", 6, false},
               {"市价GFD", 8, false}, {"本方最优", 3, false}, {"对方最优", 2, false}, {"五档FAK", 5, false},
               {"市价", -1, false},   {"", -1, false}};
  for (const auto& c : codes) {
    EXPECT_EQ(c.code, KrPriceTypeCode(c.text)) << c.text;
    EXPECT_EQ(c.price, KrPriceTypeNeedsPrice(c.code)) << c.text;
  }
  EXPECT_FALSE(KrPriceTypeNeedsPrice(7));
}

TEST(OrderBoxRules, PhaseTextsOfBothMarkets) {
  // Market 7 looks at the suspended flag first: '1' replaces the phase text and '2' gives an empty
  // one. Market 6 shows the phase even with '1'. The restriction prefix belongs to market 6 and is
  // put there even before an unknown phase, as the 'X' row shows. The letters differ as well: a
  // temporary halt is 'H' on 7 and 'P' on 6.
  const struct {
    int market;
    char phase, suspended;
    bool restrict;
    const char* text;
  } cases[] = {
      {7, 'T', '0', false, "连续交易"}, {7, 'T', '1', false, "全天停牌"}, {7, '0', '0', false, "集合竞价"},
      {7, 'A', '0', false, "盘后交易"}, {7, 'B', '0', false, "休市"},     {7, 'C', '0', false, "收盘集合竞价"},
      {7, 'E', '0', false, "闭市"},     {7, 'H', '0', false, "临时停牌"}, {7, 'S', '0', false, "开市前"},
      {7, 'U', '0', false, ""},         {7, 'T', '2', false, ""},         {7, 'T', '0', true, "连续交易"},
      {6, 'T', '1', false, "连续交易"}, {6, 'B', '0', false, "休市"},     {6, 'C', '0', false, "集合竞价"},
      {6, 'E', '0', false, "闭市"},     {6, 'P', '0', false, "临时停牌"}, {6, 'S', '0', false, "开市前"},
      {6, 'U', '0', false, "收盘集合竞价"}, {6, 'V', '0', false, "波动性中断"}, {6, 'H', '0', false, ""},
      {6, 'T', '0', true, "限开仓-连续交易"}, {6, 'X', '0', true, "限开仓-"}, {1, 'T', '0', false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.text, KrPhaseText(c.market, c.phase, c.suspended, c.restrict)) << c.market << c.phase << c.suspended;
}

TEST(OrderBoxRules, PriceSpinEdgeCases) {
  // The sign runs against intuition: a delta of -1 raises the value and 1 lowers it.
  const int up = -1, down = 1;
  // One step is the last decimal shown, so 1.5 at three decimals goes down to 1.499. A named price
  // starts from the last price, not from the limit it names: 2350 plus a step of 10 is 2360, shown
  // as 0.236. From a last price of 5 a step down would pass zero, so the result is raised to one
  // step. An empty text counts as zero going up and stays empty going down.
  const struct {
    const char* text;
    int delta, decimals;
    bool snapshot;
    long long last;
    bool changes;
    const char* out;
  } cases[] = {
      {"0.001", down, 3, false, 0, false, "0.001"},  // never below one step
      {"0.002", down, 3, false, 0, true, "0.001"},
      {"0.001", up, 3, false, 0, true, "0.002"},
      {"0.2000", up, 4, false, 0, true, "0.2001"},
      {"0.0001", down, 4, false, 0, false, "0.0001"},
      {"0.0002", down, 4, false, 0, true, "0.0001"},
      {"1.5", down, 3, false, 0, true, "1.499"},
      {"", up, 3, false, 0, true, "0.001"},
      {"", down, 3, false, 0, false, ""},
      {"对手价", up, 3, true, 2350, true, "0.236"},
      {"最新价", down, 4, true, 2350, true, "0.2349"},
      {"涨停价", down, 3, true, 5, true, "0.001"},
      {"跌停价", up, 3, false, 2350, false, ""},  // a named price without a snapshot does not move
      {"abc", up, 3, true, 2350, false, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(c.changes, KrPriceSpin(c.text, c.delta, c.decimals, c.snapshot, c.last, &out)) << c.text << c.delta;
    // The output is compared only after a reported change; what it holds otherwise is not part of
    // the rule tested here.
    if (c.changes) {
      EXPECT_EQ(c.out, out) << c.text << c.delta;
    }
  }
}

TEST(OrderBoxRules, QuantitySpinEdgeCases) {
  const int up = -1, down = 1;
  // The spin stays between 1 and 999. At either end a step outward reports no change, but "0"
  // stepped down is a change, because it is brought up to 1. Texts that are not plain whole
  // numbers are left alone.
  const struct {
    const char* text;
    int delta;
    bool changes;
    const char* out;
  } cases[] = {{"1", down, false, "1"}, {"2", down, true, "1"},   {"0", down, true, "1"},  {"999", up, false, "999"},
               {"998", up, true, "999"}, {"", up, true, "1"},     {"", down, false, ""},   {"5", up, true, "6"},
               {"5", down, true, "4"},   {"1.5", up, false, ""},  {"-1", down, false, ""}, {"1,000", up, false, ""}};
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(c.changes, KrQuantitySpin(c.text, c.delta, &out)) << c.text << c.delta;
    if (c.changes) {
      EXPECT_EQ(c.out, out) << c.text << c.delta;
    }
  }
}

TEST(OrderBoxRules, ButtonPricesByPriceText) {
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  s.nLastPrice = 2350;
  // The two sides differ so that a swap shows: at 对手价 the sell button takes the first side's 2340
  // and the buy button the second side's 2360.
  s.arrnSide1Price[0] = 2340;
  s.arrnSide2Price[0] = 2360;
  const struct {
    const char* text;
    long long sell, buy;
  } cases[] = {{"对手价", 2340, 2360}, {"最新价", 2350, 2350}, {"涨停价", 7350, 7350}, {"跌停价", 1, 1},
               {"0.2345", 2345, 2345}, {"", 0, 0},            {"限价", 0, 0}};
  for (const auto& c : cases) {
    // Starting from -1 proves that a text without a price writes 0 to both. The limits 7350 and 1
    // must come from the arguments, since the snapshot's own limit fields are zero.
    long long sell = -1, buy = -1;
    KrButtonPrices(c.text, s, 7350, 1, &sell, &buy);
    EXPECT_EQ(c.sell, sell) << c.text;
    EXPECT_EQ(c.buy, buy) << c.text;
  }
}

TEST(OrderBoxRules, Row0202BytesAndTheAnswerPick) {
  // The login block has no zero byte and its letters shift along, so a copy that stops early or
  // starts at the wrong offset fails the comparison.
  char login[220];
  for (int i = 0; i < 220; ++i) login[i] = char('a' + i % 26);
  // Each shareholder row is 119 bytes, with the market at offset 40, the account at 44 and the
  // seat at 84. The length is odd, so the market is not aligned in every row and is copied in with
  // memcpy.
  char holders[3][119];
  std::memset(holders, 0, sizeof holders);
  const int markets[3] = {12, 11, 1};
  for (int i = 0; i < 3; ++i) {
    std::memcpy(holders[i] + 40, &markets[i], 4);
    std::snprintf(holders[i] + 44, 16, "H%d", markets[i]);
    std::snprintf(holders[i] + 84, 32, "SEAT%d", markets[i]);
  }
  const char tag[] = "AB12\x7a\x0c\x0e\x0a\x1f\x2a\x37";
  KrRow0202Input in = {7, "10000073", KR_OPT_TRADE_SELL, '1', '1', 9, 2345, login, holders[0], 3, tag};
  CKROptionReqFun0202 row;
  // The row starts out full of a non-zero byte, so the zero checks below prove that the fill
  // clears what it does not set.
  std::memset(&row, 0x5a, sizeof row);
  int market = 0, holder = 0;
  ASSERT_EQ(KR_ROW0202_OK, KrFill0202Row(in, &row, &market, &holder));
  EXPECT_EQ(11, market);
  EXPECT_EQ(1, holder);
  const char* b = reinterpret_cast<const char*>(&row);
  EXPECT_EQ(0, std::memcmp(b, login, 220));
  // The assertion macros take their arguments by reference; the cast hands them a copied value
  // instead of the row's own field.
  EXPECT_EQ(11, static_cast<long long>(row.nMarket));
  EXPECT_STREQ("H11", b + 224);
  EXPECT_STREQ("SEAT11", b + 240);
  EXPECT_STREQ("10000073", b + 272);
  EXPECT_EQ(0, std::memcmp(b + 288, tag, 11));
  EXPECT_EQ(0, b[299]);
  EXPECT_EQ(2, static_cast<long long>(row.nTradeType));
  EXPECT_EQ('1', b[316]);
  EXPECT_EQ('1', b[317]);
  EXPECT_EQ(9, static_cast<long long>(row.nPriceType));
  EXPECT_EQ(2345, static_cast<long long>(row.llPrice));
  for (int i = 300; i < 312; ++i) EXPECT_EQ(0, b[i]) << "zeroed " << i;

  // The input is reused, but only its first shareholder row now counts. Market 6 maps to 12, which
  // that row holds.
  in.mdMarket = 6;
  in.holderCount = 1;
  ASSERT_EQ(KR_ROW0202_OK, KrFill0202Row(in, &row, &market, &holder));
  EXPECT_EQ(12, market);
  EXPECT_EQ(0, holder);
  // Market 7 needs trade market 11. Its row is still in the array at index 1, but lies beyond the
  // count of one.
  in.mdMarket = 7;
  EXPECT_EQ(KR_ROW0202_NO_HOLDER, KrFill0202Row(in, &row, &market, &holder)) << "no row of market 11";
  EXPECT_EQ(-1, holder);
  in.mdMarket = -1;
  EXPECT_EQ(KR_ROW0202_BAD_MARKET, KrFill0202Row(in, &row, &market, &holder));
  EXPECT_EQ(-1, market);

  CKROptionAnsFun0202 ans[4];
  std::memset(ans, 0, sizeof ans);
  // Against contract 10000073, market 11 and side 1, each of the first three rows differs in one
  // field: market, side, then contract. The answer 3 therefore needs all three to be compared.
  const struct {
    const char* contract;
    int market, side;
  } rows[4] = {{"10000073", 12, 1}, {"10000073", 11, 2}, {"10000001", 11, 1}, {"10000073", 11, 1}};
  for (int i = 0; i < 4; ++i) {
    std::strcpy(ans[i].szContractCode, rows[i].contract);
    ans[i].nMarket = rows[i].market;
    ans[i].nTradeType = rows[i].side;
  }
  EXPECT_EQ(3, KrPick0202Answer(ans, 4, "10000073", 11, 1));
  EXPECT_EQ(1, KrPick0202Answer(ans, 4, "10000073", 11, 2));
  EXPECT_EQ(0, KrPick0202Answer(ans, 4, "10000073", 12, 1));
  EXPECT_EQ(-1, KrPick0202Answer(ans, 4, "10000073", 12, 2)) << "another side";
  EXPECT_EQ(-1, KrPick0202Answer(ans, 4, "10000002", 11, 1));
  EXPECT_EQ(-1, KrPick0202Answer(ans, 4, "10000073", -1, 1));
  EXPECT_EQ(-1, KrPick0202Answer(ans, 3, "1000007", 11, 1)) << "the whole number";
}

}  // namespace
