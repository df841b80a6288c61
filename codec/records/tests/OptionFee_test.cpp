// The option fee query and the combination order query: fees re-sent on every
// row, bytes of the fee row that are never coded, position sides held as the
// bytes 0 and 1, and the sender's field count.
#include "TradeRecOptionFeeCoders.h"

#include "RowTestKit.h"

using namespace rowkit;
namespace R = kr::records;

namespace {

TEST(OptionFeeRows, EveryLayoutRoundTrips) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(R::LayoutTradeReq140514, EncodeTradeReq140514, DecodeTradeReq140514, 51401),
        KR_LAYOUT_CASE(R::LayoutTradeAns140514, EncodeTradeAns140514, DecodeTradeAns140514, 51402),
        KR_LAYOUT_CASE(R::LayoutTradeReq140515, EncodeTradeReq140515, DecodeTradeReq140515, 51501),
        KR_LAYOUT_CASE(R::LayoutTradeAns140515, EncodeTradeAns140515, DecodeTradeAns140515, 51502),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

TEST(OptionFeeRows, RequestsAsTheWindowsSendThem) {
    auto fee = Zero<CKROptionReqFun0514>();
    SetText(fee.Common + 24, 16, "12345678");
    Coded c = EncodeRow<R::LayoutTradeReq140514>(EncodeTradeReq140514, fee, nullptr);
    EXPECT_EQ(13, c.word);
    EXPECT_EQ(Cat({{0x10, 0x80}, Str("12345678", 16)}), c.bytes);

    auto orders = Zero<CKROptionReqFun0515>();
    SetText(orders.Common + 24, 16, "12345678");
    c = EncodeRow<R::LayoutTradeReq140515>(EncodeTradeReq140515, orders, nullptr);
    EXPECT_EQ(20, c.word);
    EXPECT_EQ(Cat({{0x10, 0x00, 0x80}, Str("12345678", 16)}), c.bytes);
}

std::vector<CKROptionAnsFun0514> FeeRows(int n) {
    std::vector<CKROptionAnsFun0514> rows(static_cast<size_t>(n), Zero<CKROptionAnsFun0514>());
    return rows;
}

TEST(OptionFeeRows, FeesAndTheBytesThatAreNotCoded) {
    // Market is bit 3 (byte 0 under 0x08), the buy-to-open fee bit 11 (byte 1 under 0x04).
    std::vector<CKROptionAnsFun0514> rows = FeeRows(3);
    rows[0].nMarket = rows[1].nMarket = rows[2].nMarket = 12;
    rows[0].dFeeBuyOpen = rows[1].dFeeBuyOpen = 1.6;
    rows[2].dFeeBuyOpen = 0.0;
    CodedSet coded = EncodeSet<R::LayoutTradeAns140514>(EncodeTradeAns140514, rows);
    EXPECT_EQ(26, coded.word);
    const Bytes feeRow = Cat({{0x08, 0x04, 0x00, 0x80}, I32(12), Dbl(1.6, 3)});
    EXPECT_EQ(feeRow, coded.rows[0]);
    EXPECT_EQ(feeRow, coded.rows[1]);  // unchanged and sent again
    EXPECT_EQ(Cat({{0x08, 0x04, 0x00, 0x80}, I32(12), Dbl(0.0, 3)}), coded.rows[2]);

    // Whatever bytes 96-99 and 156-163 hold, the coded row is the same, and
    // they come back zero.
    std::vector<CKROptionAnsFun0514> dirty = rows;
    for (auto& r : dirty) {
        std::memset(r.bReserved1, 0xA5, sizeof r.bReserved1);
        std::memset(r.bReserved2, 0x5A, sizeof r.bReserved2);
    }
    const CodedSet dirtyCoded = EncodeSet<R::LayoutTradeAns140514>(EncodeTradeAns140514, dirty);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(coded.rows[i], dirtyCoded.rows[i]);
    const auto back = DecodeSet<CKROptionAnsFun0514>(DecodeTradeAns140514, dirtyCoded.rows, 26);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(SameBytes(rows[i], back[i])) << i;

    // A first row that is its bitmap alone: market 0, every fee 0.0.
    auto first = Zero<CKROptionAnsFun0514>();
    ASSERT_EQ(0, DecodeRow(DecodeTradeAns140514, first, nullptr, Bytes{0, 0, 0, 0x80}, 26));
    EXPECT_TRUE(SameBytes(Zero<CKROptionAnsFun0514>(), first));
}

std::vector<CKROptionAnsFun0515> ComboOrders(int n) {
    std::vector<CKROptionAnsFun0515> rows(static_cast<size_t>(n), Zero<CKROptionAnsFun0515>());
    for (auto& r : rows) {
        SetText(r.szStrategyCode, "CNSJC");
        SetText(r.szTransactionNo, "T0001");
        SetText(r.legs[0].szContractCode, "10004001");
        SetText(r.legs[0].szShortName, std::string(39, 'n'));  // full width
        r.cDirection = 'H';
        r.nOrderDate = 20240328;
        r.nOrderTime = 93512;
        r.llOrderQty = 1;
    }
    return rows;
}

TEST(OptionFeeRows, CombinationOrderSides) {
    std::vector<CKROptionAnsFun0515> rows = ComboOrders(3);
    rows[1].cLegSide[1] = 1;  // sell on leg 2, rows 2 and 3
    rows[2].cLegSide[1] = 1;
    CodedSet coded = EncodeSet<R::LayoutTradeAns140515>(EncodeTradeAns140515, rows);
    EXPECT_EQ(45, coded.word);
    for (int b = 37; b <= 40; ++b) EXPECT_FALSE(Bit(coded.rows[0], b)) << b;  // buy sides: byte 0
    EXPECT_TRUE(Bit(coded.rows[1], 38));
    EXPECT_TRUE(Bit(coded.rows[2], 38));
    // Back to buy: the change is sent, and read as the byte 0.
    rows[2].cLegSide[1] = 0;
    coded = EncodeSet<R::LayoutTradeAns140515>(EncodeTradeAns140515, rows);
    EXPECT_TRUE(Bit(coded.rows[2], 38));
    const auto back = DecodeSet<CKROptionAnsFun0515>(DecodeTradeAns140515, coded.rows, 45);
    EXPECT_EQ(1, +back[1].cLegSide[1]);
    EXPECT_EQ(0, +back[2].cLegSide[1]);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(SameBytes(rows[i], back[i])) << i;

    // A later row that is its bitmap alone copies the previous row; the full
    // 39-character short name comes with its terminator at the last byte.
    auto copy = Zero<CKROptionAnsFun0515>();
    ASSERT_EQ(0, DecodeRow(DecodeTradeAns140515, copy, &back[1], Bytes{0, 0, 0, 0, 0, 0, 0x80}, 45));
    EXPECT_EQ(std::string(39, 'n'), std::string(copy.legs[0].szShortName));
    EXPECT_EQ(0, copy.legs[0].szShortName[39]);
    EXPECT_TRUE(SameBytes(back[1], copy));
}

TEST(OptionFeeRows, CombinationOrdersFromShorterSenders) {
    const std::vector<CKROptionAnsFun0515> rows = ComboOrders(2);
    const CodedSet coded = EncodeSet<R::LayoutTradeAns140515>(EncodeTradeAns140515, rows);
    const auto cut = DecodeSet<CKROptionAnsFun0515>(DecodeTradeAns140515, coded.rows, 41);
    for (const auto& r : cut) {
        EXPECT_STREQ("T0001", r.szTransactionNo);
        EXPECT_EQ(0, +r.nOrderDate);
        EXPECT_EQ(0, +r.nOrderTime);
        EXPECT_EQ(0, +r.llOrderQty);
        EXPECT_EQ(0, r.szRejectReason[0]);
    }

    // A request set read with the count 8: the common block alone.
    std::vector<CKROptionReqFun0515> req(2, Zero<CKROptionReqFun0515>());
    for (auto& r : req) {
        SetText(r.Common, 8, "0");
        r.nNumber1 = 7;
        SetText(r.szCode, "600000");
        SetText(r.szTriple + 18, 22, "pos");
    }
    const auto onlyBlock = DecodeSet<CKROptionReqFun0515>(
        DecodeTradeReq140515, EncodeSet<R::LayoutTradeReq140515>(EncodeTradeReq140515, req).rows, 8);
    for (const auto& r : onlyBlock) {
        EXPECT_STREQ("0", r.Common);
        EXPECT_EQ(0, +r.nNumber1);
        EXPECT_EQ(0, r.szCode[0]);
        EXPECT_EQ(0, r.szTriple[18]);
    }
}

}  // namespace
