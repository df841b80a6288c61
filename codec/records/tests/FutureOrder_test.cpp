// Futures login, bill, contract, order, cancel and maximum-quantity rows.
#include <gtest/gtest.h>

#include "RowTestKit.h"
#include "TradeRecFutureOrderCoders.h"

using namespace rowkit;
namespace R = kr::records;

namespace {

TEST(FutureOrderRows, EveryLayoutRoundTripsAndStaysInsideItsRow) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(R::LayoutTradeReq130100, EncodeTradeReq130100, DecodeTradeReq130100),
        KR_LAYOUT_CASE(R::LayoutTradeAns130100, EncodeTradeAns130100, DecodeTradeAns130100),
        KR_LAYOUT_CASE(R::LayoutTradeAns130100Set3, R::LayoutTradeAns130100Set3::Encode, DecodeTradeAns130100Set3),
        KR_LAYOUT_CASE(R::LayoutTradeReq130120, EncodeTradeReq130120, DecodeTradeReq130120),
        KR_LAYOUT_CASE(R::LayoutTradeReq130121, EncodeTradeReq130121, DecodeTradeReq130121),
        KR_LAYOUT_CASE(R::LayoutTradeReq130122, EncodeTradeReq130122, DecodeTradeReq130122),
        KR_LAYOUT_CASE(R::LayoutTradeAns130122, EncodeTradeAns130122, DecodeTradeAns130122),
        KR_LAYOUT_CASE(R::LayoutTradeReq130200, EncodeTradeReq130200, DecodeTradeReq130200),
        KR_LAYOUT_CASE(R::LayoutTradeAns130200, EncodeTradeAns130200, DecodeTradeAns130200),
        KR_LAYOUT_CASE(R::LayoutTradeReq130201, EncodeTradeReq130201, DecodeTradeReq130201),
        KR_LAYOUT_CASE(R::LayoutTradeReq130202, EncodeTradeReq130202, DecodeTradeReq130202),
        KR_LAYOUT_CASE(R::LayoutTradeAns130202, EncodeTradeAns130202, DecodeTradeAns130202),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

// The login request stores 6 in the count word for its five fields; one bitmap
// byte, and a decoder given 6 reads all five.
TEST(FutureOrderRows, LoginRequestCountWordExceedsItsFields) {
    CKRFutureReqFun0100 row = Zero<CKRFutureReqFun0100>();
    row.cLoginType = '1';
    row.nMarket = 7;
    SetText(row.szBranchOffice, "0101");
    SetText(row.szAccount, "880012345678");
    SetText(row.szPassword, "secret");
    const Coded coded = EncodeRow(EncodeTradeReq130100, row, nullptr);
    const Bytes& wire = coded.bytes;
    const int32_t word = coded.word;
    EXPECT_EQ(6, word);
    const Bytes want = Wire(6)
                           .Chr(0, '1')
                           .I32(1, 7)
                           .Str(2, "0101", 8)
                           .Str(3, "880012345678", 39)
                           .Str(4, "secret", 32)
                           .Get();
    EXPECT_EQ(Hex(want), Hex(wire));
    EXPECT_EQ(0xFC, wire[0]);
    const CKRFutureReqFun0100 back = Decode<CKRFutureReqFun0100>(DecodeTradeReq130100, wire, nullptr, word);
    EXPECT_TRUE(SameBytes(row, back));
}

// Dates and times run down the set from 20130101 and 93000; quantities and
// prices are compared with 100 and 80000 on every row.
TEST(FutureOrderRows, DatesRunDownTheSetAndQuantitiesAgainstConstants) {
    // Bill dates on consecutive days: first row minus 20130101, then 1.
    CKRFutureReqFun0120 a = Zero<CKRFutureReqFun0120>(), b = Zero<CKRFutureReqFun0120>();
    a.nBillDate = 20240314;
    b.nBillDate = 20240315;
    EXPECT_EQ(Hex(Wire(9).I32(8, 20240314 - 20130101).Get()), Hex(EncodeRow(EncodeTradeReq130120, a, nullptr).bytes));
    EXPECT_EQ(Hex(Wire(9).I32(8, 1).Get()), Hex(EncodeRow(EncodeTradeReq130120, b, &a).bytes));

    // An order of quantity 100 at 80000 sends neither.
    CKRFutureReqFun0200 order = Zero<CKRFutureReqFun0200>();
    order.cOpenClose = '0';
    order.cHedgeFlag = '0';
    order.llQuantity = 100;
    order.llPrice = 80000;
    EXPECT_EQ(Hex(Wire(19).Get()), Hex(EncodeRow(EncodeTradeReq130200, order, nullptr).bytes));

    // Two identical cancel rows: the second sends only the quantities and the
    // price that differ from their constants.
    CKRFutureReqFun0201 c = Zero<CKRFutureReqFun0201>();
    SetText(c.Common, "8888");
    c.nMarket = 3;
    SetText(c.szContract, "IF2406");
    SetText(c.szOrderNo, "A1");
    c.cOpenClose = '1';
    c.cHedgeFlag = '0';
    c.nOrderDate = 20240314;
    c.nOrderTime = 101500;
    c.llQuantity = 5;
    c.llPrice = 80000;
    c.llFilledQty = 102;
    EXPECT_EQ(Hex(Wire(24).I64(21, 5 - 100).I64(23, 2).Get()), Hex(EncodeRow(EncodeTradeReq130201, c, &c).bytes));

    // First-row date 20130101 is absent and comes back as 20130101, not 0.
    CKRFutureAnsFun0100 login = Zero<CKRFutureAnsFun0100>();
    login.cFlag = '0';
    login.nDate = 20130101;
    const Bytes bare = EncodeRow(EncodeTradeAns130100, login, nullptr).bytes;
    EXPECT_EQ(Hex(Wire(11).Get()), Hex(bare));
    EXPECT_EQ(20130101, +Decode<CKRFutureAnsFun0100>(DecodeTradeAns130100, bare, nullptr, 11).nDate);
}

// Set 3 of the login answer: one number per row against 100000, then as
// differences down the set; the body coder writes these rows with the layout.
TEST(FutureOrderRows, LoginAnswerSetThreeNumbers) {
    const int32_t numbers[] = {130100, 130101, 130101};
    const Bytes want[] = {Wire(1).I32(0, 30100).Get(), Wire(1).I32(0, 1).Get(), Wire(1).Get()};
    CKRFutureAnsFun0100Set3 rows[3], out[3];
    for (int i = 0; i < 3; ++i) {
        rows[i].nNumber = numbers[i];
        const Coded coded = EncodeRow(R::LayoutTradeAns130100Set3::Encode, rows[i], i ? &rows[i - 1] : nullptr);
        EXPECT_EQ(1, coded.word);
        EXPECT_EQ(Hex(want[i]), Hex(coded.bytes)) << "row " << i;
        out[i] = Decode<CKRFutureAnsFun0100Set3>(DecodeTradeAns130100Set3, want[i], i ? &out[i - 1] : nullptr, 1);
        EXPECT_EQ(numbers[i], +out[i].nNumber) << "row " << i;
    }
    // A first row without the number is 100000; a field count of 0 leaves 0.
    EXPECT_EQ(100000, +Decode<CKRFutureAnsFun0100Set3>(DecodeTradeAns130100Set3, Wire(1).Get(), nullptr, 1).nNumber);
    EXPECT_EQ(0, +Decode<CKRFutureAnsFun0100Set3>(DecodeTradeAns130100Set3, want[0], nullptr, 0).nNumber);
}

// Restoration on the decoder side: defaults on a first row, constants again on
// later rows, and a short field count that leaves zeros instead of defaults.
TEST(FutureOrderRows, DecoderRestoresDefaultsConstantsAndStopsAtTheCount) {
    const Bytes bare = Wire(19).Get();
    const CKRFutureReqFun0200 first = Decode<CKRFutureReqFun0200>(DecodeTradeReq130200, bare, nullptr, 19);
    EXPECT_EQ('0', +first.cOpenClose);
    EXPECT_EQ(100, +first.llQuantity);
    EXPECT_EQ(80000, +first.llPrice);

    CKRFutureReqFun0200 prev = first;
    prev.llQuantity = 900;
    prev.llPrice = 123456;
    prev.nMarket = 2;
    SetText(prev.szContract, "IF2406");
    const CKRFutureReqFun0200 next = Decode<CKRFutureReqFun0200>(DecodeTradeReq130200, bare, &prev, 19);
    EXPECT_EQ(2, +next.nMarket);
    EXPECT_STREQ("IF2406", next.szContract);
    EXPECT_EQ(100, +next.llQuantity);
    EXPECT_EQ(80000, +next.llPrice);

    const CKRFutureReqFun0200 shortCount = Decode<CKRFutureReqFun0200>(DecodeTradeReq130200, bare, nullptr, 17);
    EXPECT_EQ(0, +shortCount.llQuantity);
    EXPECT_EQ(0, +shortCount.llPrice);
    EXPECT_EQ('0', +shortCount.cHedgeFlag);

    // Dates present on later rows add up: 1 and 2 after the first row's date.
    CKRFutureReqFun0121 d0 = Decode<CKRFutureReqFun0121>(DecodeTradeReq130121, Wire(10).I32(8, 3).I32(9, -1).Get(),
                                                         nullptr, 10);
    EXPECT_EQ(20130104, +d0.nDate);
    EXPECT_EQ(92999, +d0.nTime);
    CKRFutureReqFun0121 d1 = Decode<CKRFutureReqFun0121>(DecodeTradeReq130121, Wire(10).I32(8, 1).Get(), &d0, 10);
    CKRFutureReqFun0121 d2 = Decode<CKRFutureReqFun0121>(DecodeTradeReq130121, Wire(10).I32(8, 2).I32(9, 5).Get(),
                                                         &d1, 10);
    EXPECT_EQ(20130105, +d1.nDate);
    EXPECT_EQ(92999, +d1.nTime);
    EXPECT_EQ(20130107, +d2.nDate);
    EXPECT_EQ(93004, +d2.nTime);

    // An empty text on a later row is sent and comes back empty.
    CKRFutureAnsFun0200 a = Zero<CKRFutureAnsFun0200>(), b;
    a.cOpenClose = a.cHedgeFlag = '0';
    a.llQuantity = 100;
    a.llPrice = 80000;
    SetText(a.szResultMsg, "rejected");
    b = a;
    SetText(b.szResultMsg, "");
    const Bytes wb = EncodeRow(EncodeTradeAns130200, b, &a).bytes;
    EXPECT_EQ(Hex(Wire(13).Str(1, "", 96).Get()), Hex(wb));
    EXPECT_STREQ("", Decode<CKRFutureAnsFun0200>(DecodeTradeAns130200, wb, &a, 13).szResultMsg);
}

}  // namespace
