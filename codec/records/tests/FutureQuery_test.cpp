// Futures fund, position, order and fill query rows.
#include <gtest/gtest.h>

#include "RowTestKit.h"
#include "TradeRecFutureQueryCoders.h"

using namespace rowkit;
namespace R = kr::records;

namespace {

TEST(FutureQueryRows, EveryLayoutRoundTripsAndStaysInsideItsRow) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(R::LayoutTradeAns130301, EncodeTradeAns130301, DecodeTradeAns130301),
        KR_LAYOUT_CASE(R::LayoutTradeReq130302, EncodeTradeReq130302, DecodeTradeReq130302),
        KR_LAYOUT_CASE(R::LayoutTradeAns130302, EncodeTradeAns130302, DecodeTradeAns130302),
        KR_LAYOUT_CASE(R::LayoutTradeReq130303, EncodeTradeReq130303, DecodeTradeReq130303),
        KR_LAYOUT_CASE(R::LayoutTradeAns130303, EncodeTradeAns130303, DecodeTradeAns130303),
        KR_LAYOUT_CASE(R::LayoutTradeAns130305, EncodeTradeAns130305, DecodeTradeAns130305),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

CKRFutureAnsFun0303 OrderRow() {
    CKRFutureAnsFun0303 r = Zero<CKRFutureAnsFun0303>();
    SetText(r.szAccText3, "100200300");
    r.nMarket = 5;
    SetText(r.szContractCode, "IF2406");
    SetText(r.szOrderNo, "7001");
    r.cFlag = r.cOrderStatus = r.cOpenClose = r.cHedgeFlag = '0';
    r.nOrderDate = 20240314;
    r.nOrderTime = 93000;
    return r;
}

// The average fill price and the fill price are coded against the order price
// of the same row, on every row; quantities and the order price against 100
// and 80000.
TEST(FutureQueryRows, FillPricesAgainstTheOrderPriceOfTheSameRow) {
    struct Case {
        const char* name;
        int64_t qty, price, filled, avg;
        bool later;  // coded as a second row equal to the first
        const Bytes want;
    };
    CKRFutureAnsFun0303 base = OrderRow();
    const Case cases[] = {
        {"order price 80000, fill 500 above", 100, 80000, 100, 80500, true, Wire(28).I64(25, 500).Get()},
        {"fill at the order price", 3, 123400, 3, 123400, true,
         Wire(28).I64(22, -97).I64(23, 43400).I64(24, -97).Get()},
        {"identical row at the constants", 100, 80000, 100, 80000, true, Wire(28).Get()},
        {"fill below the order price", 200, 90000, 0, 89990, true,
         Wire(28).I64(22, 100).I64(23, 10000).I64(24, -100).I64(25, -10).Get()},
    };
    for (const Case& c : cases) {
        CKRFutureAnsFun0303 r = base;
        r.llOrderQty = c.qty;
        r.llOrderPrice = c.price;
        r.llFilledQty = c.filled;
        r.llAvgFillPrice = c.avg;
        const Bytes wire = EncodeRow(EncodeTradeAns130303, r, &r).bytes;
        EXPECT_EQ(Hex(c.want), Hex(wire)) << c.name;
        const CKRFutureAnsFun0303 back = Decode<CKRFutureAnsFun0303>(DecodeTradeAns130303, wire, &r, 28);
        EXPECT_TRUE(SameBytes(r, back)) << c.name;
    }

    // A fill row whose fill price equals its order price: the bit stays clear
    // on a first row as on a later one, and the decoder restores it.
    CKRFutureAnsFun0305 f = Zero<CKRFutureAnsFun0305>();
    f.cFlag = f.cFillStatus = f.cOpenClose = f.cHedgeFlag = '0';
    f.nDate = 20130101;
    f.nTime = 93000;
    f.llOrderQty = f.llFillQty = 100;
    f.llOrderPrice = f.llFillPrice = 45678;
    const Bytes w1 = EncodeRow(EncodeTradeAns130305, f, nullptr).bytes;
    EXPECT_EQ(Hex(Wire(29).I64(24, 45678 - 80000).Get()), Hex(w1));
    EXPECT_EQ(Hex(w1), Hex(EncodeRow(EncodeTradeAns130305, f, &f).bytes));
    EXPECT_EQ(45678, +Decode<CKRFutureAnsFun0305>(DecodeTradeAns130305, w1, nullptr, 29).llFillPrice);
    // A field count that stops before the fill price leaves it 0.
    EXPECT_EQ(0, +Decode<CKRFutureAnsFun0305>(DecodeTradeAns130305, w1, nullptr, 26).llFillPrice);
    EXPECT_EQ(45678, +Decode<CKRFutureAnsFun0305>(DecodeTradeAns130305, w1, nullptr, 26).llOrderPrice);
}

// Order rows of one day carry the date once; later rows copy it.
TEST(FutureQueryRows, OrderDatesOfOneDayAreSentOnce) {
    CKRFutureAnsFun0303 rows[3] = {OrderRow(), OrderRow(), OrderRow()};
    rows[0].nOrderTime = 93015;
    rows[1].nOrderTime = 101500;
    rows[2].nOrderTime = 101500;
    for (CKRFutureAnsFun0303& r : rows) {
        r.llOrderQty = r.llFilledQty = 100;
        r.llOrderPrice = r.llAvgFillPrice = 80000;
    }
    CKRFutureAnsFun0303 out[3];
    for (int i = 0; i < 3; ++i) {
        const Bytes wire = EncodeRow(EncodeTradeAns130303, rows[i], i ? &rows[i - 1] : nullptr).bytes;
        const CKRFutureAnsFun0303* prev = i ? &out[i - 1] : nullptr;
        out[i] = Decode<CKRFutureAnsFun0303>(DecodeTradeAns130303, wire, prev, 28);
        EXPECT_TRUE(SameBytes(rows[i], out[i])) << "row " << i;
        if (i == 0) {
            EXPECT_EQ(Hex(Wire(28)
                              .Str(2, "100200300", 16)
                              .I32(3, 5)
                              .Str(6, "IF2406", 24)
                              .Str(11, "7001", 24)
                              .I32(20, 20240314 - 20130101)
                              .I32(21, 15)
                              .Get()),
                      Hex(wire));
        } else {
            const Bytes want = i == 1 ? Wire(28).I32(21, 101500 - 93015).Get() : Wire(28).Get();
            EXPECT_EQ(Hex(want), Hex(wire)) << "row " << i;
        }
    }
}

// A fund or position row of zeros, empty texts and '0' characters is the bare
// bitmap on a first row, and the bare bitmap decodes back to it.
TEST(FutureQueryRows, DefaultFirstRowsAreTheBareBitmap) {
    CKRFutureAnsFun0301 fund = Zero<CKRFutureAnsFun0301>();
    fund.cFlag1 = fund.cFlag2 = '0';
    EXPECT_EQ(Hex(Wire(14).Get()), Hex(EncodeRow(EncodeTradeAns130301, fund, nullptr).bytes));
    EXPECT_TRUE(SameBytes(fund, Decode<CKRFutureAnsFun0301>(DecodeTradeAns130301, Wire(14).Get(), nullptr, 14)));

    CKRFutureAnsFun0302 pos = Zero<CKRFutureAnsFun0302>();
    pos.cFlag1 = pos.cFlag2 = '0';
    EXPECT_EQ(Hex(Wire(23).Get()), Hex(EncodeRow(EncodeTradeAns130302, pos, nullptr).bytes));
    EXPECT_TRUE(SameBytes(pos, Decode<CKRFutureAnsFun0302>(DecodeTradeAns130302, Wire(23).Get(), nullptr, 23)));

    // The one request layout of the four order and fill queries.
    CKRFutureReqFun0303 q = Zero<CKRFutureReqFun0303>();
    q.cDirection = '1';
    q.nRowCount = 50;
    SetText(q.szPosition, "2024");
    EXPECT_EQ(Hex(Wire(18).Chr(13, '1').I32(14, 50).Str(15, "2024", 8).Get()),
              Hex(EncodeRow(EncodeTradeReq130303, q, nullptr).bytes));
}

}  // namespace
