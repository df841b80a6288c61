// Stock query rows: shareholder accounts, funds, positions, orders and fills.
// Quantities and prices against 100 and 80000 on every row, the second price
// against the first of the same row, dates and times down the set.
#include "TradeRecStockQueryCoders.h"

#include "RowTestKit.h"

using namespace rowkit;
namespace rec = kr::records;

namespace {

TEST(StockQueryRows, EveryLayoutRoundTrips) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(rec::LayoutTradeAns110300, EncodeTradeAns110300, DecodeTradeAns110300, 1),
        KR_LAYOUT_CASE(rec::LayoutTradeReq110301, EncodeTradeReq110301, DecodeTradeReq110301, 2),
        KR_LAYOUT_CASE(rec::LayoutTradeAns110301, EncodeTradeAns110301, DecodeTradeAns110301, 3),
        KR_LAYOUT_CASE(rec::LayoutTradeReq110302, EncodeTradeReq110302, DecodeTradeReq110302, 4),
        KR_LAYOUT_CASE(rec::LayoutTradeAns110302, EncodeTradeAns110302, DecodeTradeAns110302, 5),
        KR_LAYOUT_CASE(rec::LayoutTradeReq110303, EncodeTradeReq110303, DecodeTradeReq110303, 6),
        KR_LAYOUT_CASE(rec::LayoutTradeAns110303, EncodeTradeAns110303, DecodeTradeAns110303, 7),
        KR_LAYOUT_CASE(rec::LayoutTradeAns110305, EncodeTradeAns110305, DecodeTradeAns110305, 8),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

// Position rows (N = 23, four bitmap bytes): cost price bit 17 (0x08) against
// 80000, second price bit 18 (0x04) against the cost price of the same row.
TEST(StockQueryRows, PositionPrices) {
    struct Case {
        const char* what;
        int64_t cost, second;
        Bytes coded;
    };
    const Case cases[] = {
        {"both at 8 yuan", 80000, 80000, {0, 0, 0, 0x80}},
        {"second price 0", 80000, 0, Cat({{0, 0, 0x04, 0x80}, I64(-80000)})},
        {"both at 9 yuan", 90000, 90000, Cat({{0, 0, 0x08, 0x80}, I64(10000)})},
        {"second 25 below cost", 90000, 89975, Cat({{0, 0, 0x0C, 0x80}, I64(10000), I64(-25)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = Zero<CKRStockAnsFun0302>();
        row.cFlag = '0';
        row.llCostPrice = c.cost;
        row.llPrice2 = c.second;
        auto other = row;
        other.llCostPrice = 1;
        other.llPrice2 = 2;
        const CodedSet first = EncodeSet(EncodeTradeAns110302, std::vector<CKRStockAnsFun0302>{row});
        const CodedSet later = EncodeSet(EncodeTradeAns110302, std::vector<CKRStockAnsFun0302>{other, row});
        EXPECT_EQ(23, first.word);
        EXPECT_EQ(c.coded, first.rows[0]);
        EXPECT_EQ(c.coded, later.rows[1]);
        const auto back = DecodeSet<CKRStockAnsFun0302>(DecodeTradeAns110302, later.rows, 23);
        EXPECT_TRUE(SameBytes(row, back[1]));
    }
}

CKRStockAnsFun0303 OrderRow(int32_t date, int32_t time) {
    auto r = Zero<CKRStockAnsFun0303>();
    SetText(r.szAccText3, "880001");
    SetText(r.szSecCode, "600000");
    r.cFlag = '0';
    r.cOrderStatus = '8';
    r.nDate = date;
    r.nTime = time;
    r.llOrderQty = 300;
    r.llOrderPrice = 12000;
    r.llFilledQty = 100;
    r.llAvgPrice = 12000;
    return r;
}

// Order rows (N = 27): date bit 19 (0x02) and time bit 20 (0x01) of the third
// byte; order quantity bit 21 (0x40), order price bit 22 (0x20), filled
// quantity bit 23 (0x10) and average price bit 24 (0x08) of the fourth.
TEST(StockQueryRows, OrderRowsDownTheSet) {
    const std::vector<CKRStockAnsFun0303> rows = {OrderRow(20130102, 93000), OrderRow(20130102, 93000)};
    const CodedSet c = EncodeSet(EncodeTradeAns110303, rows);
    EXPECT_EQ(27, c.word);
    // The first row: account text 3 (bit 2, 0x10), the code's prefix letter and
    // remainder (bits 6-7: 0x01 of the first byte, 0x40 of the second), the
    // status (bit 16, 0x04 of the third), the date as 1.
    EXPECT_EQ(Cat({{0x11, 0x40, 0x12, 0xE0}, Str("880001", 16), Str("n", 3), Str("000", 21), Chr('8'), I32(1),
                   I64(200), I64(12000 - 80000)}),
              c.rows[0]);
    // The identical second row: only the quantity and the price that differ
    // from their constants; the average price equals the order price.
    EXPECT_EQ(Cat({{0, 0, 0, 0xE0}, I64(200), I64(12000 - 80000)}), c.rows[1]);
    const auto back = DecodeSet<CKRStockAnsFun0303>(DecodeTradeAns110303, c.rows, 27);
    EXPECT_TRUE(SameBytes(rows[0], back[0]));
    EXPECT_TRUE(SameBytes(rows[1], back[1]));

    // A fill at its order price sends no fill price (bit 25, 0x04).
    auto fill = Zero<CKRStockAnsFun0306>();
    fill.cFlag = fill.cFillStatus = '0';
    fill.nDate = 20130101;
    fill.nTime = 93000;
    fill.llOrderQty = fill.llFillQty = 100;
    fill.llOrderPrice = fill.llFillPrice = 25000;
    const CodedSet f = EncodeSet(EncodeTradeAns110305, std::vector<CKRStockAnsFun0306>{fill});
    EXPECT_EQ(28, f.word);
    EXPECT_EQ(Cat({{0, 0, 0, 0x90}, I64(25000 - 80000)}), f.rows[0]);
}

TEST(StockQueryRows, DecodingAbsentFieldsAndShortFieldCounts) {
    // A bare first row takes every default; a bare second row copies the
    // first, except the constants and the average price of its own row.
    const auto orders = DecodeSet<CKRStockAnsFun0303>(
        DecodeTradeAns110303,
        {{0x80}, Cat({{0, 0, 0x13, 0xF8}, Chr('6'), I32(5), I32(-1), I64(1), I64(2), I64(3), I64(4)}), {0x80}}, 27);
    EXPECT_EQ('0', orders[0].cOrderStatus);
    EXPECT_EQ(20130101, V(orders[0].nDate));
    EXPECT_EQ(93000, V(orders[0].nTime));
    EXPECT_EQ(100, V(orders[0].llOrderQty));
    EXPECT_EQ(80000, V(orders[0].llOrderPrice));
    EXPECT_EQ(100, V(orders[0].llFilledQty));
    EXPECT_EQ(80000, V(orders[0].llAvgPrice));
    EXPECT_EQ('6', orders[1].cOrderStatus);
    EXPECT_EQ(20130106, V(orders[1].nDate));
    EXPECT_EQ(92999, V(orders[1].nTime));
    EXPECT_EQ(101, V(orders[1].llOrderQty));
    EXPECT_EQ(80002, V(orders[1].llOrderPrice));
    EXPECT_EQ(103, V(orders[1].llFilledQty));
    EXPECT_EQ(80006, V(orders[1].llAvgPrice));
    EXPECT_EQ('6', orders[2].cOrderStatus);
    EXPECT_EQ(20130106, V(orders[2].nDate));
    EXPECT_EQ(92999, V(orders[2].nTime));
    EXPECT_EQ(100, V(orders[2].llOrderQty));
    EXPECT_EQ(80000, V(orders[2].llOrderPrice));
    EXPECT_EQ(80000, V(orders[2].llAvgPrice));

    // A set of 15 fields from an older sender: the later fields keep the zero
    // fill, not their defaults.
    const auto older = DecodeSet<CKRStockAnsFun0303>(DecodeTradeAns110303, {{0x80}, {0x80}}, 15);
    for (const auto& r : older) {
        EXPECT_EQ(0, r.cFlag);
        EXPECT_EQ(0, r.cOrderStatus);
        EXPECT_EQ(0, V(r.nDate));
        EXPECT_EQ(0, V(r.llOrderQty));
        EXPECT_EQ(0, V(r.llAvgPrice));
    }

    // A fund row with currency '0' sends no currency and reads back '0'.
    auto fund = Zero<CKRStockAnsFun0301>();
    fund.cCurrency = fund.cFlag = '0';
    fund.dAvailable = 1234.567;
    const CodedSet fc = EncodeSet(EncodeTradeAns110301, std::vector<CKRStockAnsFun0301>{fund});
    EXPECT_EQ(Cat({{0x02, 0x80}, Dbl(1234.567, 3)}), fc.rows[0]);
    const auto fb = DecodeSet<CKRStockAnsFun0301>(DecodeTradeAns110301, fc.rows, 12);
    EXPECT_EQ('0', fb[0].cCurrency);
    EXPECT_EQ(1234.567, V(fb[0].dAvailable));
}

// A shareholder row whose seat empties after a non-empty seat sends the empty
// text (seat bit 6, 0x01); an absent seat copies the previous buffer whole.
TEST(StockQueryRows, ShareholderSeatEmptied) {
    auto a = Zero<CKRStockAnsFun0300>();
    a.cFlag1 = a.cFlag2 = a.cFlag3 = '0';
    SetText(a.szSeat, "SEAT01");
    auto b = a;
    SetText(b.szSeat, "");
    const CodedSet c = EncodeSet(EncodeTradeAns110300, std::vector<CKRStockAnsFun0300>{a, b, b});
    EXPECT_EQ(10, c.word);
    EXPECT_EQ(Cat({{0x01, 0x80}, Str("SEAT01", 32)}), c.rows[0]);
    EXPECT_EQ((Bytes{0x01, 0x80, 0x00}), c.rows[1]);
    EXPECT_EQ((Bytes{0x00, 0x80}), c.rows[2]);
    const auto back = DecodeSet<CKRStockAnsFun0300>(DecodeTradeAns110300, c.rows, 10);
    EXPECT_STREQ("SEAT01", back[0].szSeat);
    EXPECT_STREQ("", back[1].szSeat);
    EXPECT_STREQ("", back[2].szSeat);
}

}  // namespace
