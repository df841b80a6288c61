// Credit account query rows.
#include <gtest/gtest.h>

#include <cmath>

#include "RowTestKit.h"
#include "TradeRecCreditQueryCoders.h"

using namespace rowkit;
namespace R = kr::records;

namespace {

TEST(CreditQueryRows, EveryLayoutRoundTripsAndStaysInsideItsRow) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(R::LayoutTradeAns120300, EncodeTradeAns120300, DecodeTradeAns120300),
        KR_LAYOUT_CASE(R::LayoutTradeAns120302, EncodeTradeAns120302, DecodeTradeAns120302),
        KR_LAYOUT_CASE(R::LayoutTradeReq120303, EncodeTradeReq120303, DecodeTradeReq120303),
        KR_LAYOUT_CASE(R::LayoutTradeAns120303, EncodeTradeAns120303, DecodeTradeAns120303),
        KR_LAYOUT_CASE(R::LayoutTradeAns120305, EncodeTradeAns120305, DecodeTradeAns120305),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

CKRCreditReqFun0303 StatusRequest(int32_t start, int32_t end) {
    CKRCreditReqFun0303 r = Zero<CKRCreditReqFun0303>();
    r.cDebtStatus = r.cDirection = '0';
    r.nStartDate = start;
    r.nEndDate = end;
    return r;
}

// The start date runs down the set; the end date is sent against the start
// date of the same row as a plain difference of the yyyymmdd numbers.
TEST(CreditQueryRows, StatusRequestDates) {
    struct Case {
        const char* name;
        int32_t start0, end0, start1, end1;
        Bytes row0, row1;
    } const cases[] = {
        {"end before start", 20240301, 20240215, 20240301, 20240301,
         Wire(22).I32(15, 20240301 - 20130101).I32(16, -86).Get(), Wire(22).Get()},
        {"same start, end differs", 20240101, 20240101, 20240101, 20240131,
         Wire(22).I32(15, 20240101 - 20130101).Get(), Wire(22).I32(16, 30).Get()},
        {"across a month", 20130101, 20130131, 20130102, 20130102, Wire(22).I32(16, 30).Get(),
         Wire(22).I32(15, 1).Get()},
    };
    for (const Case& c : cases) {
        const CKRCreditReqFun0303 a = StatusRequest(c.start0, c.end0), b = StatusRequest(c.start1, c.end1);
        const Bytes w0 = EncodeRow(EncodeTradeReq120303, a, nullptr).bytes, w1 = EncodeRow(EncodeTradeReq120303, b, &a).bytes;
        EXPECT_EQ(Hex(c.row0), Hex(w0)) << c.name;
        EXPECT_EQ(Hex(c.row1), Hex(w1)) << c.name;
        const CKRCreditReqFun0303 d0 = Decode<CKRCreditReqFun0303>(DecodeTradeReq120303, w0, nullptr, 22);
        const CKRCreditReqFun0303 d1 = Decode<CKRCreditReqFun0303>(DecodeTradeReq120303, w1, &d0, 22);
        EXPECT_TRUE(SameBytes(a, d0)) << c.name;
        EXPECT_TRUE(SameBytes(b, d1)) << c.name;
    }
}

TEST(CreditQueryRows, CollateralPricesAgainstConstantAndSameRow) {
    CKRCreditAnsFun0305 a = Zero<CKRCreditAnsFun0305>();
    a.cFlag = a.cFlag2 = '0';
    a.llCostPrice = 123400;
    a.llPrice2 = 99;
    CKRCreditAnsFun0305 b = a;
    b.llCostPrice = 80000;
    b.llPrice2 = 80000;
    // Neither price on the second row, whatever the first held.
    EXPECT_EQ(Hex(Wire(25).Get()), Hex(EncodeRow(EncodeTradeAns120305, b, &a).bytes));

    // Cost price present as -80000 is 0, and the absent second price follows it.
    const CKRCreditAnsFun0305 z =
        Decode<CKRCreditAnsFun0305>(DecodeTradeAns120305, Wire(25).I64(17, -80000).Get(), nullptr, 25);
    EXPECT_EQ(0, +z.llCostPrice);
    EXPECT_EQ(0, +z.llPrice2);

    // Five fields short: the tail stays zero, the flag NUL rather than '0'.
    CKRCreditAnsFun0305 full = a;
    full.dMarketValue = 1.5;
    full.dFloatProfit = -2.25;
    full.dAmount4 = 3;
    full.cFlag2 = '1';
    full.dAmount5 = 0.0625;
    const CKRCreditAnsFun0305 cut =
        Decode<CKRCreditAnsFun0305>(DecodeTradeAns120305, EncodeRow(EncodeTradeAns120305, full, nullptr).bytes, nullptr, 20);
    EXPECT_EQ(0.0, +cut.dMarketValue);
    EXPECT_EQ(0.0, +cut.dFloatProfit);
    EXPECT_EQ(0.0, +cut.dAmount4);
    EXPECT_EQ(0, +cut.cFlag2);
    EXPECT_EQ(0.0, +cut.dAmount5);
    EXPECT_EQ(123400, +cut.llCostPrice);
}

TEST(CreditQueryRows, DoublesEachOnTheirOwnWithTheirDecimals) {
    // Changing only amount 9 of the credit assets writes one double (bit 12).
    CKRCreditAnsFun0302 a = Zero<CKRCreditAnsFun0302>();
    a.cCurrency = '0';
    a.dAvailable = 1000;
    a.dAmount9 = 5;
    CKRCreditAnsFun0302 b = a;
    b.dAmount9 = 6.5;
    const Bytes w = EncodeRow(EncodeTradeAns120302, b, &a).bytes;
    EXPECT_EQ(Hex(Wire(20).Dbl(12, 6.5, 3).Get()), Hex(w));
    EXPECT_EQ(0x02, w[1]);

    // Eligible securities keep four decimals, credit assets three.
    CKRCreditAnsFun0300 e = Zero<CKRCreditAnsFun0300>();
    e.dAmount1 = 0.12346;
    CKRCreditAnsFun0302 c = Zero<CKRCreditAnsFun0302>();
    c.cCurrency = '0';
    c.dAvailable = 0.12346;
    const double e4 = Decode<CKRCreditAnsFun0300>(DecodeTradeAns120300, EncodeRow(EncodeTradeAns120300, e, nullptr).bytes,
                                                  nullptr, 11)
                          .dAmount1;
    const double c3 = Decode<CKRCreditAnsFun0302>(DecodeTradeAns120302, EncodeRow(EncodeTradeAns120302, c, nullptr).bytes,
                                                  nullptr, 20)
                          .dAvailable;
    EXPECT_NEAR(0.1235, e4, 1e-12);
    EXPECT_NEAR(0.123, c3, 1e-12);

    // A later status answer with a bare bitmap copies the whole first row.
    CKRCreditAnsFun0303 s = Zero<CKRCreditAnsFun0303>();
    SetText(s.szAccText3, "F001");
    SetText(s.szSecCode, "600036");
    s.cFlag1 = '1';
    s.cFlag2 = '2';
    s.nDate = 20240105;
    s.llInteger1 = 7;
    s.dAmount2 = 9.5;
    EXPECT_TRUE(SameBytes(s, Decode<CKRCreditAnsFun0303>(DecodeTradeAns120303, Wire(21).Get(), &s, 21)));
}

}  // namespace
