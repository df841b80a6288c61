// Credit repayment, collateral transfer and debt query rows.
#include <gtest/gtest.h>

#include "RowTestKit.h"
#include "TradeRecCreditRepayCoders.h"

using namespace rowkit;
namespace R = kr::records;

namespace {

TEST(CreditRepayRows, EveryLayoutRoundTripsAndStaysInsideItsRow) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(R::LayoutTradeReq120200, EncodeTradeReq120200, DecodeTradeReq120200),
        KR_LAYOUT_CASE(R::LayoutTradeAns120200, EncodeTradeAns120200, DecodeTradeAns120200),
        KR_LAYOUT_CASE(R::LayoutTradeReq120201, EncodeTradeReq120201, DecodeTradeReq120201),
        KR_LAYOUT_CASE(R::LayoutTradeAns120201, R::LayoutTradeAns120201::Encode, DecodeTradeAns120201),
        KR_LAYOUT_CASE(R::LayoutTradeReq120202, EncodeTradeReq120202, DecodeTradeReq120202),
        KR_LAYOUT_CASE(R::LayoutTradeAns120202, EncodeTradeAns120202, DecodeTradeAns120202),
        KR_LAYOUT_CASE(R::LayoutTradeReq120203, EncodeTradeReq120203, DecodeTradeReq120203),
        KR_LAYOUT_CASE(R::LayoutTradeReq120204, EncodeTradeReq120204, DecodeTradeReq120204),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

TEST(CreditRepayRows, EncoderWritesOnlyWhatDiffersFromDefaultsAndConstants) {
    // A repayment request of only its common block, mode '0' and quantity 100
    // writes the common block's fields and nothing else.
    CKRCreditReqFun0200 r = Zero<CKRCreditReqFun0200>();
    SetText(r.Common, "0001");
    r.cRepayMode = '0';
    r.llQuantity = 100;
    const Coded c = EncodeRow(EncodeTradeReq120200, r, nullptr);
    EXPECT_EQ(Hex(Wire(16).Str(0, "0001", 8).Get()), Hex(c.bytes));
    EXPECT_EQ(16, c.word);

    // A zero-filled cash repayment row writes its NUL currency and mode.
    const CKRCreditReqFun0201 cash = Zero<CKRCreditReqFun0201>();
    EXPECT_EQ(Hex(Wire(13).Chr(8, 0).Chr(11, 0).Get()), Hex(EncodeRow(EncodeTradeReq120201, cash, nullptr).bytes));

    // A later collateral transfer that changes only the counterpart seat.
    CKRCreditReqFun0202 a = Zero<CKRCreditReqFun0202>();
    SetText(a.Common, "0001");
    a.nMarket = 1;
    SetText(a.szSecCode, "600000");
    a.llQuantity = 1000;
    SetText(a.szCpSeat, "12345");
    CKRCreditReqFun0202 b = a;
    SetText(b.szCpSeat, "54321");
    EXPECT_EQ(Hex(Wire(19).I64(15, 900).Str(18, "54321", 32).Get()), Hex(EncodeRow(EncodeTradeReq120202, b, &a).bytes));
}

// Quantities against 100 on every row: a later 100 after 500 is absent, a 0
// is sent as -100, and both come back.
TEST(CreditRepayRows, QuantitiesAgainstOneHundredOnEveryRow) {
    struct Case {
        int64_t prev, qty;
        bool present;
        int64_t sent;
    } const cases[] = {{500, 100, false, 0}, {500, 0, true, -100}, {100, 500, true, 400}, {0, 100, false, 0}};
    for (const Case& c : cases) {
        CKRCreditAnsFun0202 p = Zero<CKRCreditAnsFun0202>(), r;
        p.llQuantity = c.prev;
        r = p;
        r.llQuantity = c.qty;
        Wire want(12);
        if (c.present) want.I64(9, c.sent);
        const Bytes wire = EncodeRow(EncodeTradeAns120202, r, &p).bytes;
        EXPECT_EQ(Hex(want.Get()), Hex(wire)) << c.prev << " -> " << c.qty;
        EXPECT_EQ(c.qty, +Decode<CKRCreditAnsFun0202>(DecodeTradeAns120202, wire, &p, 12).llQuantity);
    }
}

TEST(CreditRepayRows, DecoderRestoresDefaultsAndStopsAtTheFieldCount) {
    const Bytes bare = Wire(16).Get();
    const CKRCreditReqFun0200 first = Decode<CKRCreditReqFun0200>(DecodeTradeReq120200, bare, nullptr, 16);
    CKRCreditReqFun0200 want = Zero<CKRCreditReqFun0200>();
    want.cRepayMode = '0';
    want.llQuantity = 100;
    EXPECT_TRUE(SameBytes(want, first));

    // A later bare row copies everything but the quantity, which is 100 again.
    CKRCreditReqFun0200 prev = want;
    SetText(prev.Common, "0001");
    prev.nMarket = 2;
    SetText(prev.szSecCode, "000001");
    prev.cRepayMode = '1';
    prev.llQuantity = 500;
    CKRCreditReqFun0200 next = Decode<CKRCreditReqFun0200>(DecodeTradeReq120200, bare, &prev, 16);
    EXPECT_EQ(100, +next.llQuantity);
    next.llQuantity = 500;
    EXPECT_TRUE(SameBytes(prev, next));

    // One field short: the quantity stays 0, not 100, on every row.
    EXPECT_EQ(0, +Decode<CKRCreditReqFun0200>(DecodeTradeReq120200, bare, nullptr, 15).llQuantity);
    EXPECT_EQ(0, +Decode<CKRCreditReqFun0200>(DecodeTradeReq120200, bare, &prev, 15).llQuantity);

    // The cash repayment answer: a count of 7 leaves the amount 0.0, a count of
    // 3 also leaves currency and mode NUL.
    CKRCreditAnsFun0201 ans = Zero<CKRCreditAnsFun0201>();
    ans.nResult = 0;
    SetText(ans.szOrderNo, "R1");
    ans.cCurrency = '0';
    ans.nMarket = 1;
    ans.cRepayMode = '0';
    ans.dAmount = 1234.5;
    const Bytes w = EncodeRow(R::LayoutTradeAns120201::Encode, ans, nullptr).bytes;
    EXPECT_EQ(Hex(Wire(8).Str(2, "R1", 24).I32(4, 1).Dbl(7, 1234.5, 3).Get()), Hex(w));
    const CKRCreditAnsFun0201 full = Decode<CKRCreditAnsFun0201>(DecodeTradeAns120201, w, nullptr, 8);
    EXPECT_TRUE(SameBytes(ans, full));
    const CKRCreditAnsFun0201 seven = Decode<CKRCreditAnsFun0201>(DecodeTradeAns120201, w, nullptr, 7);
    EXPECT_EQ(0.0, +seven.dAmount);
    EXPECT_EQ('0', +seven.cRepayMode);
    const CKRCreditAnsFun0201 three = Decode<CKRCreditAnsFun0201>(DecodeTradeAns120201, w, nullptr, 3);
    EXPECT_EQ(0, +three.cCurrency);
    EXPECT_EQ(0, +three.cRepayMode);
    EXPECT_STREQ("R1", three.szOrderNo);
}

}  // namespace
