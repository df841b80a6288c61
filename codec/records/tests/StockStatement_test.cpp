// Stock statement, delivery-note and trading-centre allocation rows.
#include <gtest/gtest.h>

#include "RowTestKit.h"
#include "TradeRecStockStatementCoders.h"

using namespace rowkit;
namespace R = kr::records;

namespace {

TEST(StockStatementRows, EveryLayoutRoundTripsAndStaysInsideItsRow) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(R::LayoutTradeReq110402, EncodeTradeReq110402, DecodeTradeReq110402),
        KR_LAYOUT_CASE(R::LayoutTradeAns110402, EncodeTradeAns110402, DecodeTradeAns110402),
        KR_LAYOUT_CASE(R::LayoutTradeAns110403, EncodeTradeAns110403, DecodeTradeAns110403),
        KR_LAYOUT_CASE(R::LayoutTradeReq110405, EncodeTradeReq110405, DecodeTradeReq110405),
        KR_LAYOUT_CASE(R::LayoutTradeAns110406, EncodeTradeAns110406, DecodeTradeAns110406),
        KR_LAYOUT_CASE(R::LayoutTradeReq110407, EncodeTradeReq110407, DecodeTradeReq110407),
        KR_LAYOUT_CASE(R::LayoutTradeAns110407, EncodeTradeAns110407, DecodeTradeAns110407),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

// The end date goes against the start date of the same row, as a difference
// of the yyyymmdd numbers; an end date equal to the start date is absent.
TEST(StockStatementRows, StatementRequestEndDateAgainstStartDate) {
    struct Case {
        const char* name;
        int32_t start, end;
        Bytes first;  // coded as a first row
        Bytes later;  // coded after a row starting on 20240101
    } const cases[] = {
        {"one day", 20240131, 20240131, Wire(20).I32(13, 20240131 - 20130101).Get(), Wire(20).I32(13, 30).Get()},
        {"into the next month", 20240131, 20240201, Wire(20).I32(13, 20240131 - 20130101).I32(14, 70).Get(),
         Wire(20).I32(13, 30).I32(14, 70).Get()},
        {"default start", 20130101, 20130102, Wire(20).I32(14, 1).Get(),
         Wire(20).I32(13, 20130101 - 20240101).I32(14, 1).Get()},
    };
    for (const Case& c : cases) {
        CKRStockReqFun0402 r = Zero<CKRStockReqFun0402>(), p;
        r.cDirection = '0';
        r.nStartDate = c.start;
        r.nEndDate = c.end;
        p = r;
        p.nStartDate = p.nEndDate = 20240101;
        const Bytes w1 = EncodeRow(EncodeTradeReq110402, r, nullptr).bytes, w2 = EncodeRow(EncodeTradeReq110402, r, &p).bytes;
        EXPECT_EQ(Hex(c.first), Hex(w1)) << c.name;
        EXPECT_EQ(Hex(c.later), Hex(w2)) << c.name;
        EXPECT_TRUE(SameBytes(r, Decode<CKRStockReqFun0402>(DecodeTradeReq110402, w1, nullptr, 20))) << c.name;
        EXPECT_TRUE(SameBytes(r, Decode<CKRStockReqFun0402>(DecodeTradeReq110402, w2, &p, 20))) << c.name;
    }
}

// A statement line or delivery note at the defaults and constants of its coding.
template <class R>
R DefaultLine() {
    R r = Zero<R>();
    r.cFlag = '0';
    r.nDate = 20130101;
    r.nTime = 93000;
    r.llQuantity = r.llQuantity2 = 100;
    r.llPrice = r.llPrice2 = 80000;
    return r;
}

TEST(StockStatementRows, StatementAnswersAgainstDefaultsAndConstants) {
    // A first row at the date, time, quantity and price defaults is the bitmap.
    const CKRStockAnsFun0402 s = DefaultLine<CKRStockAnsFun0402>();
    const Coded c = EncodeRow(EncodeTradeAns110402, s, nullptr);
    EXPECT_EQ(Hex(Wire(29).Get()), Hex(c.bytes));
    EXPECT_EQ(29, c.word);
    EXPECT_TRUE(SameBytes(s, Decode<CKRStockAnsFun0402>(DecodeTradeAns110402, Wire(29).Get(), nullptr, 29)));
    // A count short of the second price leaves it 0, not the price.
    const CKRStockAnsFun0402 cut = Decode<CKRStockAnsFun0402>(DecodeTradeAns110402, Wire(29).Get(), nullptr, 25);
    EXPECT_EQ(80000, +cut.llPrice);
    EXPECT_EQ(100, +cut.llQuantity2);
    EXPECT_EQ(0, +cut.llPrice2);

    // A delivery note after one with other quantities: the constants again, and
    // the second price against this row's price.
    CKRStockAnsFun0403 a = DefaultLine<CKRStockAnsFun0403>(), b = DefaultLine<CKRStockAnsFun0403>();
    a.llQuantity = 700;
    a.llPrice = 12;
    a.llPrice2 = 13;
    b.llPrice = 90000;
    b.llPrice2 = 90000;
    b.nInteger4 = 4;
    b.dAmount7 = 0.5;
    const Bytes w = EncodeRow(EncodeTradeAns110403, b, &a).bytes;
    EXPECT_EQ(Hex(Wire(35).I64(23, 10000).I32(27, 4).Dbl(34, 0.5, 3).Get()), Hex(w));
    EXPECT_TRUE(SameBytes(b, Decode<CKRStockAnsFun0403>(DecodeTradeAns110403, w, &a, 35)));
}

// Allocation rows: zero first-row defaults (also for characters) and every
// non-zero field sent again on every row.
TEST(StockStatementRows, AllocationRowsResendNonZeroFields) {
    CKRStockAnsFun0406 f = Zero<CKRStockAnsFun0406>();
    SetText(f.szText3, "F001");
    f.cCurrency = '0';
    f.dAvailable = 1500.25;
    const Coded c1 = EncodeRow(EncodeTradeAns110406, f, nullptr);
    const Bytes& w1 = c1.bytes;
    const Bytes w2 = EncodeRow(EncodeTradeAns110406, f, &f).bytes;
    const Bytes want = Wire(11).Str(3, "F001", 16).Chr(4, '0').Dbl(5, 1500.25, 3).Get();
    EXPECT_EQ(11, c1.word);
    EXPECT_EQ(0x00, w1[0] & 0x80);  // two bitmap bytes
    EXPECT_EQ(0x80, w1[1] & 0x80);
    EXPECT_EQ(Hex(want), Hex(w1));
    EXPECT_EQ(Hex(want), Hex(w2));

    // With every field set the two bitmap bytes carry bits 0-9 only.
    CKRStockAnsFun0406 all = f;
    all.cLeading = 'L';
    SetText(all.szText1, "a");
    SetText(all.szText2, "b");
    all.dAmount2 = all.dAmount3 = all.dAmount4 = all.dAmount5 = 1;
    const Bytes wa = EncodeRow(EncodeTradeAns110406, all, nullptr).bytes;
    EXPECT_EQ(0x7F, wa[0]);
    EXPECT_EQ(0xF0, wa[1]);

    // The character at 297 of the stock allocation request is bit 15 (byte 2,
    // mask 0x20); a direction of 0 on a first row is absent and comes back 0.
    CKRStockReqFun0405 r = Zero<CKRStockReqFun0405>();
    r.cAllocDirection = 0;
    r.nMarket = 1;
    r.llQuantity = 300;
    r.cFlag = 'Y';
    const Coded cr = EncodeRow(EncodeTradeReq110405, r, nullptr);
    const Bytes& wr = cr.bytes;
    EXPECT_EQ(16, cr.word);
    EXPECT_EQ(Hex(Wire(16).I32(9, 1).I64(14, 300).Chr(15, 'Y').Get()), Hex(wr));
    EXPECT_EQ(0x80 | 0x40 | 0x20, +wr[2]);  // bits 14 and 15
    EXPECT_TRUE(SameBytes(r, Decode<CKRStockReqFun0405>(DecodeTradeReq110405, wr, nullptr, 16)));

    // The last amount of the transferable-stock answer is bit 20 (byte 2, 0x01).
    CKRStockAnsFun0407 t = Zero<CKRStockAnsFun0407>();
    t.dAmount3 = 2.5;
    const Coded ct = EncodeRow(EncodeTradeAns110407, t, nullptr);
    const Bytes& wt = ct.bytes;
    EXPECT_EQ(21, ct.word);
    EXPECT_EQ(Hex(Wire(21).Dbl(20, 2.5, 3).Get()), Hex(wt));
    EXPECT_EQ(0x81, wt[2]);
    EXPECT_EQ(2.5, +Decode<CKRStockAnsFun0407>(DecodeTradeAns110407, wt, nullptr, 21).dAmount3);
}

TEST(StockStatementRows, AllocationDecoderDefaultsAndCopies) {
    // A bare first row: characters are the byte 0, not '0'.
    const CKRStockAnsFun0406 z = Decode<CKRStockAnsFun0406>(DecodeTradeAns110406, Wire(11).Get(), nullptr, 11);
    EXPECT_TRUE(SameBytes(Zero<CKRStockAnsFun0406>(), z));

    // A bare later row copies the previous record; an absent text is copied up
    // to its terminator, while a statement text copies its whole buffer.
    CKRStockAnsFun0407 p = Zero<CKRStockAnsFun0407>();
    p.cLeading = 'A';
    SetText(p.szSecName, "ab");
    p.szSecName[5] = 'z';
    p.llTransferableQty = 800;
    p.dAmount1 = 0.0625;
    const CKRStockAnsFun0407 n = Decode<CKRStockAnsFun0407>(DecodeTradeAns110407, Wire(21).Get(), &p, 21);
    EXPECT_EQ('A', +n.cLeading);
    EXPECT_EQ(800, +n.llTransferableQty);
    EXPECT_EQ(0.0625, +n.dAmount1);
    EXPECT_STREQ("ab", n.szSecName);
    EXPECT_EQ(0, n.szSecName[5]);

    CKRStockAnsFun0402 sp = Zero<CKRStockAnsFun0402>();
    SetText(sp.szSecName, "ab");
    sp.szSecName[5] = 'z';
    const CKRStockAnsFun0402 sn = Decode<CKRStockAnsFun0402>(DecodeTradeAns110402, Wire(29).Get(), &sp, 29);
    EXPECT_EQ('z', sn.szSecName[5]);

    // Two request rows: the second's common block and fields from bit 8 on are
    // read against the first record.
    CKRStockReqFun0407 a = Zero<CKRStockReqFun0407>(), b;
    SetText(a.Common, "0001");
    a.cAllocDirection = 1;
    a.nMarket = 2;
    SetText(a.szSecCode, "600000");
    b = a;
    b.cAllocDirection = 0;
    const Bytes w = EncodeRow(EncodeTradeReq110407, b, &a).bytes;
    EXPECT_EQ(Hex(Wire(15).Chr(9, 0).I32(10, 2).Get()), Hex(w));
    EXPECT_TRUE(SameBytes(b, Decode<CKRStockReqFun0407>(DecodeTradeReq110407, w, &a, 15)));
}

}  // namespace
