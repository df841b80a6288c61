// Option fund, position, order and fill rows: the rows almost every trade
// window reads. Constants, same-row average prices, times down the set, the
// six-decimal risk degrees, short field counts and full-width texts.
#include "TradeRecOptionQueryCoders.h"

#include "RowTestKit.h"

using namespace rowkit;
namespace rec = kr::records;

namespace {

TEST(OptionQueryRows, EveryLayoutRoundTrips) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(rec::LayoutTradeAns140301, EncodeTradeAns140301, DecodeTradeAns140301, 1),
        KR_LAYOUT_CASE(rec::LayoutTradeReq140302, EncodeTradeReq140302, DecodeTradeReq140302, 2),
        KR_LAYOUT_CASE(rec::LayoutTradeAns140302, EncodeTradeAns140302, DecodeTradeAns140302, 3),
        KR_LAYOUT_CASE(rec::LayoutTradeReq140303, EncodeTradeReq140303, DecodeTradeReq140303, 4),
        KR_LAYOUT_CASE(rec::LayoutTradeAns140303, EncodeTradeAns140303, DecodeTradeAns140303, 5),
        KR_LAYOUT_CASE(rec::LayoutTradeAns140305, EncodeTradeAns140305, DecodeTradeAns140305, 6),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

CKROptionAnsFun0303 Order(int32_t time, int64_t quantity, int64_t avgPrice) {
    auto r = Zero<CKROptionAnsFun0303>();
    SetText(r.szFundAccount, "880001");
    SetText(r.szContractCode, "10002345");
    r.cCode = '0';
    r.cOrderStatus = KR_ORDER_STATUS_FILLED;
    r.nTradeType = KR_OPT_TRADE_SELL;
    r.cOpenClose = KR_OPT_CLOSE;
    r.cCovered = KR_OPT_NOT_COVERED;
    r.nOrderDate = 20130101;
    r.nOrderTime = time;
    r.llOrderQty = quantity;
    r.llOrderPrice = 80000;
    r.llFilledQty = 100;
    r.llAvgPrice = avgPrice;
    return r;
}

// Order rows (N = 33, five bitmap bytes): fund account bit 2 (0x10) and
// contract bit 6 (0x01) of the first byte; status bit 19 (0x02) and trade type
// bit 20 (0x01) of the third; open or close bit 21 (0x40), time bit 25 (0x04)
// and order quantity bit 26 (0x02) of the fourth; average price bit 29 (0x20)
// of the fifth.
TEST(OptionQueryRows, OrderRowsDownTheSet) {
    struct Case {
        const char* what;
        std::vector<CKROptionAnsFun0303> rows;
        std::vector<Bytes> coded;
    };
    const Case cases[] = {
        {"100 filled of 100 at 8 yuan costs no quantity or price; a repeat costs its bitmap",
         {Order(93000, 100, 80000), Order(93000, 100, 80000)},
         {Cat({{0x11, 0x00, 0x03, 0x40, 0x80}, Str("880001", 16), Str("10002345", 16), Chr('8'), I32(2), Chr('1')}),
          {0, 0, 0, 0, 0x80}}},
        {"the average price is sent when it differs from the order price, on every row",
         {Order(93000, 100, 80500), Order(93000, 100, 80500)},
         {Cat({{0x11, 0x00, 0x03, 0x40, 0xA0}, Str("880001", 16), Str("10002345", 16), Chr('8'), I32(2), Chr('1'),
               I64(500)}),
          Cat({{0, 0, 0, 0, 0xA0}, I64(500)})}},
        {"times 09:30:00, 09:30:01, 09:30:01 send nothing, 1, nothing",
         {Order(93000, 5, 80000), Order(93001, 5, 80000), Order(93001, 5, 80000)},
         {Cat({{0x11, 0x00, 0x03, 0x42, 0x80}, Str("880001", 16), Str("10002345", 16), Chr('8'), I32(2), Chr('1'),
               I64(-95)}),
          Cat({{0, 0, 0, 0x06, 0x80}, I32(1), I64(-95)}), Cat({{0, 0, 0, 0x02, 0x80}, I64(-95)})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CodedSet coded = EncodeSet(EncodeTradeAns140303, c.rows);
        EXPECT_EQ(33, coded.word);
        ASSERT_EQ(c.coded.size(), coded.rows.size());
        for (size_t i = 0; i < c.coded.size(); ++i) EXPECT_EQ(c.coded[i], coded.rows[i]) << "row " << i;
        const auto back = DecodeSet<CKROptionAnsFun0303>(DecodeTradeAns140303, coded.rows, 33);
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_TRUE(SameBytes(c.rows[i], back[i])) << "row " << i;
    }
}

// The fund row: currency '0' is not sent; amounts keep three decimals, the
// risk degrees six (available funds bit 5: 0x02; risk degree 1 bit 15: 0x20
// of the third byte).
TEST(OptionQueryRows, FundRowDecimals) {
    auto fund = Zero<CKROptionAnsFun0301>();
    fund.cCurrency = fund.cCode2 = '0';
    fund.dAvailable = 1.23456;
    fund.dRiskDegree1 = 0.123456;
    const CodedSet c = EncodeSet(EncodeTradeAns140301, std::vector<CKROptionAnsFun0301>{fund});
    EXPECT_EQ(17, c.word);
    EXPECT_EQ(Cat({{0x02, 0x00, 0xA0}, Dbl(1.23456, 3), Dbl(0.123456, 6)}), c.rows[0]);
    const auto back = DecodeSet<CKROptionAnsFun0301>(DecodeTradeAns140301, c.rows, 17);
    EXPECT_EQ('0', back[0].cCurrency);
    EXPECT_DOUBLE_EQ(1.235, V(back[0].dAvailable));
    EXPECT_DOUBLE_EQ(0.123456, V(back[0].dRiskDegree1));

    // A bare row: empty texts, '0' codes, zero amounts first; a copy later.
    const auto bare = DecodeSet<CKROptionAnsFun0301>(DecodeTradeAns140301, {{0x80}, {0x80}}, 17);
    EXPECT_EQ('0', bare[0].cCurrency);
    EXPECT_EQ('0', bare[0].cCode2);
    EXPECT_EQ(0.0, V(bare[0].dRiskDegree2));
    const auto later = DecodeSet<CKROptionAnsFun0301>(DecodeTradeAns140301, {c.rows[0], {0x80}}, 17);
    EXPECT_TRUE(SameBytes(later[0], later[1]));
}

// A position row with cost price 80000 never sends it (bit 28: 0x40 of the
// fifth byte), even after a row with another cost price.
TEST(OptionQueryRows, PositionCostPriceAgainst80000) {
    auto a = Zero<CKROptionAnsFun0302>();
    a.cCode1 = a.cCode2 = a.cPositionSide = KR_POS_SIDE_RIGHT;
    a.llCostPrice = 90000;
    auto b = a;
    b.llCostPrice = 80000;
    const CodedSet c = EncodeSet(EncodeTradeAns140302, std::vector<CKROptionAnsFun0302>{a, b});
    EXPECT_EQ(33, c.word);
    EXPECT_EQ(Cat({{0, 0, 0, 0, 0xC0}, I64(10000)}), c.rows[0]);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0x80}), c.rows[1]);
    const auto back = DecodeSet<CKROptionAnsFun0302>(DecodeTradeAns140302, c.rows, 33);
    EXPECT_EQ(90000, V(back[0].llCostPrice));
    EXPECT_EQ(80000, V(back[1].llCostPrice));
}

TEST(OptionQueryRows, DecodingShortFieldCountsAndMissingMarks) {
    auto a = Order(93000, 300, 80000);
    a.llCancelledQty = 200;
    a.dAmount = 1.5;
    SetText(a.szRemark, "remark");
    const CodedSet c = EncodeSet(EncodeTradeAns140303, std::vector<CKROptionAnsFun0303>{a, a});

    // 30 fields: cancelled quantity, amount and remark keep the zero fill on
    // every row, not copied from the previous row.
    auto back = DecodeSet<CKROptionAnsFun0303>(DecodeTradeAns140303, c.rows, 30);
    for (const auto& r : back) {
        EXPECT_EQ(0, V(r.llCancelledQty));
        EXPECT_EQ(0.0, V(r.dAmount));
        EXPECT_STREQ("", r.szRemark);
        EXPECT_EQ(300, V(r.llOrderQty));
    }
    // 26 fields: the order quantity too stays 0, not 100.
    back = DecodeSet<CKROptionAnsFun0303>(DecodeTradeAns140303, c.rows, 26);
    for (const auto& r : back) {
        EXPECT_EQ(0, V(r.llOrderQty));
        EXPECT_EQ(0, V(r.llOrderPrice));
        EXPECT_EQ(93000, V(r.nOrderTime));
    }
    // No byte carries the end mark: every field is absent.
    back = DecodeSet<CKROptionAnsFun0303>(DecodeTradeAns140303, {{0x7F, 0x7F}}, 33);
    EXPECT_STREQ("", back[0].szFundAccount);
    EXPECT_EQ('0', back[0].cOrderStatus);
    EXPECT_EQ(100, V(back[0].llOrderQty));
    EXPECT_EQ(80000, V(back[0].llAvgPrice));

    // A later fill row: date absent, time present as 1 (fill date bit 25:
    // 0x04, fill time bit 26: 0x02 of the fourth byte).
    const auto fills = DecodeSet<CKROptionAnsFun0306>(
        DecodeTradeAns140305, {Cat({{0, 0, 0, 0x04, 0x80}, I32(5)}), Cat({{0, 0, 0, 0x02, 0x80}, I32(1)})}, 33);
    EXPECT_EQ(20130106, V(fills[0].nFillDate));
    EXPECT_EQ(93000, V(fills[0].nFillTime));
    EXPECT_EQ(20130106, V(fills[1].nFillDate));
    EXPECT_EQ(93001, V(fills[1].nFillTime));
}

// Texts of 15 characters (terminator in the last byte) and of 16 (no
// terminator) stay inside their 16 bytes; the next field is untouched.
TEST(OptionQueryRows, FullWidthTexts) {
    auto a = Order(93000, 100, 80000);
    std::memset(a.szContractCode, 'C', 15);
    a.szContractCode[15] = 0;
    SetText(a.szTradeCode, "TRADE");
    auto b = a;
    std::memset(b.szContractCode, 'D', 16);
    const CodedSet c = EncodeSet(EncodeTradeAns140303, std::vector<CKROptionAnsFun0303>{a, b, b});
    const auto back = DecodeSet<CKROptionAnsFun0303>(DecodeTradeAns140303, c.rows, 33);
    EXPECT_TRUE(SameBytes(a, back[0]));
    EXPECT_TRUE(SameBytes(b, back[1]));
    EXPECT_TRUE(SameBytes(b, back[2]));
    EXPECT_EQ(0, back[0].szContractCode[15]);
    EXPECT_STREQ("TRADE", back[1].szTradeCode);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0x80}), c.rows[2]);
}

// The request rows repeat the account's block and send the position string
// of the last row received (query direction '1').
TEST(OptionQueryRows, IncrementalFillRequest) {
    auto first = Zero<CKROptionReqFun0303>();
    first.cDirection = KR_QUERY_DIR_ALL;
    auto next = first;
    next.cDirection = KR_QUERY_DIR_AFTER;
    std::memcpy(next.szPosition, "20240105", 8);
    std::memcpy(next.szPosition + 8, "0000012345", 10);
    std::strcpy(next.szPosition + 18, "tail");
    // N = 20: direction bit 15 (0x20 of the third byte); the triple's bits
    // 17-19 (0x08, 0x04, 0x02).
    const CodedSet c = EncodeSet(EncodeTradeReq140303, std::vector<CKROptionReqFun0303>{first, next});
    EXPECT_EQ(20, c.word);
    EXPECT_EQ((Bytes{0, 0, 0x80}), c.rows[0]);
    EXPECT_EQ(Cat({{0, 0, 0xAE}, Chr('1'), Str("20240105", 8), Str("0000012345", 10), Str("tail", 22)}), c.rows[1]);
    const auto back = DecodeSet<CKROptionReqFun0303>(DecodeTradeReq140303, c.rows, 20);
    EXPECT_TRUE(SameBytes(next, back[1]));
}

}  // namespace
