// Stock login, logout, list query, order, cancel and maximum-quantity rows:
// quantities and prices against 100 and 80000 on every row, cancel dates and
// times down the set, the login request and its three decoder-only fields.
#include "TradeRecStockOrderCoders.h"

#include "RowTestKit.h"

using namespace rowkit;
namespace rec = kr::records;

namespace {

int DecodeLoginFull(void* out, const void* prev, const unsigned char* data, int length, int fieldCount) {
    return DecodeTradeReq110100(out, prev, data, length, fieldCount, sizeof(CKRStockReqFun0100));
}

TEST(StockOrderRows, EveryLayoutRoundTrips) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(rec::LayoutTradeReq110100, EncodeTradeReq110100, DecodeLoginFull, 100),
        KR_LAYOUT_CASE(rec::LayoutTradeAns110100, EncodeTradeAns110100, DecodeTradeAns110100, 101),
        KR_LAYOUT_CASE(rec::LayoutTradeReq110101, EncodeTradeReq110101, DecodeTradeReq110101, 102),
        KR_LAYOUT_CASE(rec::LayoutTradeReq110102, EncodeTradeReq110102, DecodeTradeReq110102, 103),
        KR_LAYOUT_CASE(rec::LayoutTradeReq110103, EncodeTradeReq110103, DecodeTradeReq110103, 104),
        KR_LAYOUT_CASE(rec::LayoutTradeReq110200, EncodeTradeReq110200, DecodeTradeReq110200, 105),
        KR_LAYOUT_CASE(rec::LayoutTradeAns110200, EncodeTradeAns110200, DecodeTradeAns110200, 106),
        KR_LAYOUT_CASE(rec::LayoutTradeReq110201, EncodeTradeReq110201, DecodeTradeReq110201, 107),
        KR_LAYOUT_CASE(rec::LayoutTradeReq110202, EncodeTradeReq110202, DecodeTradeReq110202, 108),
        KR_LAYOUT_CASE(rec::LayoutTradeAns110202, EncodeTradeAns110202, DecodeTradeAns110202, 109),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

// An order row of 110200 (N = 18, three bitmap bytes; quantity bit 16 under
// 0x10 and price bit 17 under 0x08 of the third byte): the same bytes on a
// first row and on a later row, since both fields follow a constant.
TEST(StockOrderRows, OrderQuantityAndPriceAgainstConstants) {
    struct Case {
        const char* what;
        int64_t quantity, price;
        Bytes coded;
    };
    const Case cases[] = {
        {"100 shares at 8 yuan cost nothing", 100, 80000, {0, 0, 0x80}},
        {"200 shares are sent as 100", 200, 80000, Cat({{0, 0, 0x90}, I64(100)})},
        {"no shares are sent as -100", 0, 80000, Cat({{0, 0, 0x90}, I64(-100)})},
        {"a price one above 8 yuan is sent as 1", 100, 80001, Cat({{0, 0, 0x88}, I64(1)})},
        {"a zero price is sent as -80000", 300, 0, Cat({{0, 0, 0x98}, I64(200), I64(-80000)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto other = Zero<CKRStockReqFun0200>();
        other.llQuantity = 700;
        other.llPrice = 12345;
        auto row = Zero<CKRStockReqFun0200>();
        row.llQuantity = c.quantity;
        row.llPrice = c.price;
        const CodedSet first = EncodeSet<CKRStockReqFun0200>(EncodeTradeReq110200, {row});
        const CodedSet later = EncodeSet<CKRStockReqFun0200>(EncodeTradeReq110200, {other, row});
        EXPECT_EQ(18, first.word);
        EXPECT_EQ(c.coded, first.rows[0]);
        EXPECT_EQ(c.coded, later.rows[1]);
        const auto back = DecodeSet<CKRStockReqFun0200>(DecodeTradeReq110200, later.rows, 18);
        EXPECT_TRUE(SameBytes(row, back[1]));
    }
}

// A batch of cancels of one day: the date once, as its difference to
// 20130101; each time as the difference to the previous row's (negative too).
TEST(StockOrderRows, CancelBatchDatesAndTimes) {
    // 110201: N = 23, four bitmap bytes; date bit 18 (0x04) and time bit 19
    // (0x02) in the third byte.
    const int32_t times[] = {93500, 93000, 101500};
    std::vector<CKRStockReqFun0201> rows(3, Zero<CKRStockReqFun0201>());
    for (int i = 0; i < 3; ++i) {
        rows[i].nOrderDate = 20240105;
        rows[i].nOrderTime = times[i];
        rows[i].llQuantity = 100;
        rows[i].llPrice = 80000;
        rows[i].llFilledQuantity = 100;
    }
    const CodedSet c = EncodeSet<CKRStockReqFun0201>(EncodeTradeReq110201, rows);
    EXPECT_EQ(23, c.word);
    EXPECT_EQ(Cat({{0, 0, 0x06, 0x80}, I32(20240105 - 20130101), I32(500)}), c.rows[0]);
    EXPECT_EQ(Cat({{0, 0, 0x02, 0x80}, I32(-500)}), c.rows[1]);
    EXPECT_EQ(Cat({{0, 0, 0x02, 0x80}, I32(8500)}), c.rows[2]);
    const auto back = DecodeSet<CKRStockReqFun0201>(DecodeTradeReq110201, c.rows, 23);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameBytes(rows[i], back[i])) << "row " << i;
}

// Rows read back: absent fields take defaults, constants or the previous row,
// and the sender's field count decides how far the decoder reads.
TEST(StockOrderRows, DecodingAbsentFieldsAndShortFieldCounts) {
    // An order request whose set announces 16 fields: quantity and price are
    // never reached and stay 0 on every row.
    auto orders = DecodeSet<CKRStockReqFun0200>(DecodeTradeReq110200, {{0, 0, 0x80}, {0, 0, 0x80}}, 16);
    for (const auto& r : orders) {
        EXPECT_EQ(0, V(r.llQuantity));
        EXPECT_EQ(0, V(r.llPrice));
    }
    orders = DecodeSet<CKRStockReqFun0200>(DecodeTradeReq110200, {{0, 0, 0x80}, {0, 0, 0x80}}, 18);
    for (const auto& r : orders) {
        EXPECT_EQ(100, V(r.llQuantity));
        EXPECT_EQ(80000, V(r.llPrice));
    }

    // Order answers (N = 12): a price present on the first row, absent on the
    // second, which takes 80000 again, not the previous price; the error text
    // of the first row carries over when absent.
    const auto answers = DecodeSet<CKRStockAnsFun0200>(
        DecodeTradeAns110200, {Cat({{0x20, 0x84}, Str("资金不足", 96), I64(5)}), {0x00, 0x80}}, 12);
    EXPECT_EQ(80005, V(answers[0].llPrice));
    EXPECT_EQ(80000, V(answers[1].llPrice));
    EXPECT_EQ(100, V(answers[1].llQuantity));
    EXPECT_STREQ("资金不足", answers[1].szErrText);

    // A maximum-quantity answer of 0 on the first row sends no quantity.
    auto maxq = Zero<CKRStockAnsFun0202>();
    maxq.llPrice = 80000;
    EXPECT_EQ((Bytes{0x00, 0x80}), EncodeSet<CKRStockAnsFun0202>(EncodeTradeAns110202, {maxq}).rows[0]);
    maxq.llMaxQuantity = 5;
    EXPECT_EQ(Cat({{0x10, 0x80}, I64(5)}), EncodeSet<CKRStockAnsFun0202>(EncodeTradeAns110202, {maxq}).rows[0]);
}

CKRStockReqFun0100 LoginRow() {
    auto r = Zero<CKRStockReqFun0100>();
    r.cLoginType = '1';
    SetText(r.szBranch, "0001");
    SetText(r.szAccount, "12345678");
    SetText(r.szPassword, "pw");
    return r;
}

// The login request always carries five fields (one bitmap byte), whatever
// bytes 84-151 of the record hold.
TEST(StockOrderRows, LoginRequestCodesItsFirst84Bytes) {
    const Bytes expected = Cat({{0xDC}, Chr('1'), Str("0001", 8), Str("12345678", 39), Str("pw", 32)});
    CKRStockReqFun0100 row = LoginRow();
    CodedSet c = EncodeSet<CKRStockReqFun0100>(EncodeTradeReq110100, {row});
    EXPECT_EQ(5, c.word);
    EXPECT_EQ(expected, c.rows[0]);
    SetText(row.szExtText1, "ignored");
    row.nExtNumber = 9;
    SetText(row.szExtText2, "ignored too");
    c = EncodeSet<CKRStockReqFun0100>(EncodeTradeReq110100, {row});
    EXPECT_EQ(5, c.word);
    EXPECT_EQ(expected, c.rows[0]);

    // Decoded from a system row: the trailing fields stay zero, 116 included.
    auto back = Zero<CKRStockReqFun0100>();
    EXPECT_EQ(0, DecodeTradeReq110100(&back, nullptr, c.rows[0].data(), static_cast<int>(c.rows[0].size()), 5,
                                      sizeof back));
    EXPECT_TRUE(SameBytes(LoginRow(), back));
}

// A sender that announces eight fields reaches the three trailing fields:
// absent on a first row, the number at 116 is 1; later rows copy it.
TEST(StockOrderRows, LoginRequestTrailingFieldsWhenAnnounced) {
    // N' = 8: two bitmap bytes; bits 5 and 6 under 0x02 and 0x01 of the first
    // byte, bit 7 under 0x40 of the second.
    const std::vector<Bytes> rows = {
        {0x00, 0x80},
        {0x00, 0x80},
        Cat({{0x01, 0x80}, I32(7)}),
        Cat({{0x02, 0xC0}, Str("ext one", 32), Str("ext two", 32)}),
        {0x00, 0x80},
    };
    auto out = std::vector<CKRStockReqFun0100>(rows.size(), Zero<CKRStockReqFun0100>());
    for (size_t i = 0; i < rows.size(); ++i) {
        Bytes exact(rows[i]);
        EXPECT_EQ(0, DecodeTradeReq110100(&out[i], i ? &out[i - 1] : nullptr, exact.data(),
                                          static_cast<int>(exact.size()), 8, sizeof(CKRStockReqFun0100)));
    }
    EXPECT_EQ('0', V(out[0].cLoginType));
    EXPECT_EQ(1, V(out[0].nExtNumber));
    EXPECT_STREQ("", out[0].szExtText1);
    EXPECT_EQ(1, V(out[1].nExtNumber));
    EXPECT_EQ(7, V(out[2].nExtNumber));
    EXPECT_EQ(7, V(out[3].nExtNumber));
    EXPECT_STREQ("ext one", out[3].szExtText1);
    EXPECT_STREQ("ext two", out[3].szExtText2);
    EXPECT_TRUE(SameBytes(out[3], out[4]));
}

// Rows smaller than the 152-byte record (the journal keeps 84): the trailing
// fields are not written even when the sender announces them, and a row too
// small for the coded fields is not written at all.
TEST(StockOrderRows, LoginRequestNeverWritesPastTheRecordSize) {
    const Bytes wire = Cat({{0x7F, 0xC0}, Chr('2'), I32(11), Str("0002", 8), Str("acc", 39), Str("pw", 32),
                            Str("ext one", 32), I32(3), Str("ext two", 32)});
    struct Case {
        int recordSize;
        int expect;
        int written;  // bytes of the row the decoder may change
    };
    const Case cases[] = {{152, 0, 152}, {151, 0, 84}, {100, 0, 84}, {84, 0, 84}, {83, kr::row::kRowMalformed, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordSize);
        unsigned char out[200];
        std::memset(out, 0xCD, sizeof out);
        unsigned char prev[200];
        std::memset(prev, 0xAB, sizeof prev);
        Bytes exact(wire);
        EXPECT_EQ(c.expect, DecodeTradeReq110100(out, nullptr, exact.data(), static_cast<int>(exact.size()), 8,
                                                 c.recordSize));
        for (int b = c.written; b < static_cast<int>(sizeof out); ++b) ASSERT_EQ(0xCD, out[b]) << "byte " << b;
        if (c.written >= 84) {
            CKRStockReqFun0100 r;
            std::memcpy(&r, out, sizeof r);
            EXPECT_EQ('2', V(r.cLoginType));
            EXPECT_EQ(11, V(r.nMarket));
            EXPECT_STREQ("pw", r.szPassword);
            if (c.written == 152) {
                EXPECT_EQ(3, V(r.nExtNumber));
            }
        }
        // A later row against a previous row of the same small size.
        std::memset(out, 0xCD, sizeof out);
        const Bytes bare = {0x00, 0x80};
        Bytes exact2(bare);
        DecodeTradeReq110100(out, prev, exact2.data(), 2, 8, c.recordSize);
        for (int b = c.written; b < static_cast<int>(sizeof out); ++b) ASSERT_EQ(0xCD, out[b]) << "byte " << b;
    }
}

// Texts that fill their whole buffer come back whole, and the neighbouring
// field is left alone.
TEST(StockOrderRows, FullWidthTextsStayInTheirFields) {
    auto row = Zero<CKRStockAnsFun0200>();
    std::memset(row.szOrderNo, '7', sizeof row.szOrderNo);  // 24 bytes, no terminator
    std::memset(row.szBatchNo, 'B', sizeof row.szBatchNo - 1);
    row.nMarket = 11;
    row.llQuantity = 100;
    row.llPrice = 80000;
    auto row2 = row;
    std::memset(row2.szOrderNo, '8', sizeof row2.szOrderNo);
    const CodedSet c = EncodeSet<CKRStockAnsFun0200>(EncodeTradeAns110200, {row, row2, row2});
    const auto back = DecodeSet<CKRStockAnsFun0200>(DecodeTradeAns110200, c.rows, c.word);
    EXPECT_TRUE(SameBytes(row, back[0]));
    EXPECT_TRUE(SameBytes(row2, back[1]));
    EXPECT_TRUE(SameBytes(row2, back[2]));
    EXPECT_EQ((Bytes{0x00, 0x80}), c.rows[2]);
}

}  // namespace
