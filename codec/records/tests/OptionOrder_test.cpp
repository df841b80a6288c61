// Option contract query, order, cancel, maximum-quantity and covered-transfer
// rows: split orders, contract prices against the reference price of the same
// row, contract dates down the set, and short field counts.
#include "TradeRecOptionOrderCoders.h"

#include "RowTestKit.h"

using namespace rowkit;
namespace rec = kr::records;

namespace {

TEST(OptionOrderRows, EveryLayoutRoundTrips) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(rec::LayoutTradeReq140122, EncodeTradeReq140122, DecodeTradeReq140122, 1),
        KR_LAYOUT_CASE(rec::LayoutTradeAns140122, EncodeTradeAns140122, DecodeTradeAns140122, 2),
        KR_LAYOUT_CASE(rec::LayoutTradeReq140200, EncodeTradeReq140200, DecodeTradeReq140200, 3),
        KR_LAYOUT_CASE(rec::LayoutTradeAns140200, EncodeTradeAns140200, DecodeTradeAns140200, 4),
        KR_LAYOUT_CASE(rec::LayoutTradeReq140201, EncodeTradeReq140201, DecodeTradeReq140201, 5),
        KR_LAYOUT_CASE(rec::LayoutTradeReq140202, EncodeTradeReq140202, DecodeTradeReq140202, 6),
        KR_LAYOUT_CASE(rec::LayoutTradeAns140202, EncodeTradeAns140202, DecodeTradeAns140202, 7),
        KR_LAYOUT_CASE(rec::LayoutTradeReq140203, EncodeTradeReq140203, DecodeTradeReq140203, 8),
        KR_LAYOUT_CASE(rec::LayoutTradeAns140203, EncodeTradeAns140203, DecodeTradeAns140203, 9),
        KR_LAYOUT_CASE(rec::LayoutTradeReq140204, EncodeTradeReq140204, DecodeTradeReq140204, 10),
        KR_LAYOUT_CASE(rec::LayoutTradeAns140204, EncodeTradeAns140204, DecodeTradeAns140204, 11),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

CKROptionReqFun0200 BuyOpen(int64_t quantity, int64_t price) {
    auto r = Zero<CKROptionReqFun0200>();
    r.nMarket = 1;
    SetText(r.szContractCode, "10002345");
    r.nTradeType = KR_OPT_TRADE_BUY;
    r.cOpenClose = KR_OPT_OPEN;
    r.cCovered = KR_OPT_NOT_COVERED;
    r.nPriceType = KR_OPT_PRICE_LIMIT;
    r.llQuantity = quantity;
    r.llPrice = price;
    return r;
}

// An order split into smaller rows: after the first row only the quantity
// travels (and the price, when it is not 8 yuan, since prices follow 80000 on
// every row). 140200: N = 19; market bit 8 (0x20), contract bit 11 (0x04),
// trade type bit 13 (0x01) in the second byte; price type bit 16 (0x10),
// quantity bit 17 (0x08), price bit 18 (0x04) in the third. A buy-open row's
// two '0' characters are never sent.
TEST(OptionOrderRows, SplitOrderRows) {
    struct Case {
        const char* what;
        int64_t price;
        Bytes first, second;
    };
    const Case cases[] = {
        {"at 8 yuan", 80000,
         Cat({{0x00, 0x25, 0x98}, I32(1), Str("10002345", 16), I32(1), I32(1), I64(30 - 100)}),
         Cat({{0x00, 0x00, 0x88}, I64(20 - 100)})},
        {"at 0.1235 yuan", 1235,
         Cat({{0x00, 0x25, 0x9C}, I32(1), Str("10002345", 16), I32(1), I32(1), I64(30 - 100), I64(1235 - 80000)}),
         Cat({{0x00, 0x00, 0x8C}, I64(20 - 100), I64(1235 - 80000)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CKROptionReqFun0200> rows = {BuyOpen(30, c.price), BuyOpen(20, c.price)};
        const CodedSet coded = EncodeSet(EncodeTradeReq140200, rows);
        EXPECT_EQ(19, coded.word);
        EXPECT_EQ(c.first, coded.rows[0]);
        EXPECT_EQ(c.second, coded.rows[1]);
        const auto back = DecodeSet<CKROptionReqFun0200>(DecodeTradeReq140200, coded.rows, 19);
        EXPECT_TRUE(SameBytes(rows[0], back[0]));
        EXPECT_TRUE(SameBytes(rows[1], back[1]));
    }
    // 100 contracts at 8 yuan on a first row: only the other fields.
    const CodedSet plain = EncodeSet(EncodeTradeReq140200, std::vector<CKROptionReqFun0200>{BuyOpen(100, 80000)});
    EXPECT_EQ(Cat({{0x00, 0x25, 0x90}, I32(1), Str("10002345", 16), I32(1), I32(1)}), plain.rows[0]);
}

CKROptionAnsFun0122 Contract(int64_t ref, int64_t p3, int64_t p4, int32_t lastTradeDate) {
    auto r = Zero<CKROptionAnsFun0122>();
    r.cCallPut = r.cFlag1 = r.cFlag2 = '0';
    std::memset(r.cStatus, '0', sizeof r.cStatus);
    r.nDeliveryDate = r.nExpireDate = r.nExerciseDate = 20130101;
    r.nLastTradeDate = lastTradeDate;
    r.llRefPrice = ref;
    r.llPrice2 = r.llPrice5 = 80000;
    r.llPrice3 = p3;
    r.llPrice4 = p4;
    return r;
}

// The contract answer (N = 35, five bitmap bytes): the prices at 215 and 223
// against the reference price at 199 of the same row (bits 21, 22: 0x40, 0x20
// of the fourth byte; reference bit 19: 0x02 of the third), and the last
// trading day (bit 16: 0x10 of the third) against 20130101 on a first row.
TEST(OptionOrderRows, ContractPricesAgainstTheReferencePrice) {
    struct Case {
        const char* what;
        CKROptionAnsFun0122 row;
        Bytes coded;
    };
    const Case cases[] = {
        {"all at 8 yuan, dates on the base", Contract(80000, 80000, 80000, 20130101), {0, 0, 0, 0, 0x80}},
        {"prices equal to the reference", Contract(90000, 90000, 90000, 20130101),
         Cat({{0, 0, 0x02, 0, 0x80}, I64(10000)})},
        {"one price 500 above the reference", Contract(90000, 90500, 90000, 20130101),
         Cat({{0, 0, 0x02, 0x40, 0x80}, I64(10000), I64(500)})},
        {"both below the reference", Contract(90000, 89000, 0, 20130101),
         Cat({{0, 0, 0x02, 0x60, 0x80}, I64(10000), I64(-1000), I64(-90000)})},
        {"last trading day one after the base", Contract(80000, 80000, 80000, 20130102),
         Cat({{0, 0, 0x10, 0, 0x80}, I32(1)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same bytes on a later row behind an identical row, except the
        // date, which then follows the previous row.
        const CodedSet coded = EncodeSet(EncodeTradeAns140122, std::vector<CKROptionAnsFun0122>{c.row, c.row});
        EXPECT_EQ(35, coded.word);
        EXPECT_EQ(c.coded, coded.rows[0]);
        Bytes later = c.coded;
        if (c.row.nLastTradeDate != 20130101) later = {0, 0, 0, 0, 0x80};
        EXPECT_EQ(later, coded.rows[1]);
        const auto back = DecodeSet<CKROptionAnsFun0122>(DecodeTradeAns140122, coded.rows, 35);
        EXPECT_TRUE(SameBytes(c.row, back[0]));
        EXPECT_TRUE(SameBytes(c.row, back[1]));
    }
}

TEST(OptionOrderRows, DecodingAbsentFieldsAndShortFieldCounts) {
    // A bare order row: quantity 100, price 80000, the two characters '0'.
    auto orders = DecodeSet<CKROptionReqFun0200>(DecodeTradeReq140200, {{0x80}}, 19);
    EXPECT_EQ(100, V(orders[0].llQuantity));
    EXPECT_EQ(80000, V(orders[0].llPrice));
    EXPECT_EQ('0', orders[0].cOpenClose);
    EXPECT_EQ('0', orders[0].cCovered);
    EXPECT_EQ(0, V(orders[0].nTradeType));
    EXPECT_STREQ("", orders[0].szContractCode);

    // Contract rows without the two same-row prices take the reference price,
    // on every row; without the reference price too, all three are 80000.
    const auto contracts = DecodeSet<CKROptionAnsFun0122>(
        DecodeTradeAns140122, {Cat({{0, 0, 0x02, 0, 0x80}, I64(5)}), Cat({{0, 0, 0x02, 0, 0x80}, I64(7)}),
                               {0, 0, 0, 0, 0x80}},
        35);
    const int64_t expected[] = {80005, 80007, 80000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i], V(contracts[i].llRefPrice)) << i;
        EXPECT_EQ(expected[i], V(contracts[i].llPrice3)) << i;
        EXPECT_EQ(expected[i], V(contracts[i].llPrice4)) << i;
    }

    // A set that announces 24 fields: the ratio, the quantity limits and the
    // status characters stay 0 and NUL on every row.
    const auto shortSet = DecodeSet<CKROptionAnsFun0122>(
        DecodeTradeAns140122, {Cat({{0, 0, 0, 0, 0xFF}, I32(9)}), {0, 0, 0, 0, 0x80}}, 24);
    for (const auto& r : shortSet) {
        EXPECT_EQ(80000, V(r.llPrice5));
        EXPECT_EQ(0.0, V(r.dRatio));
        EXPECT_EQ(0, V(r.llMarketMaxQty));
        EXPECT_EQ(0, V(r.llLimitMinQty));
        for (char s : r.cStatus) EXPECT_EQ(0, s);
    }

    // A cancel row: date and time on the base on a first row, copied from the
    // previous row when absent later (date bit 19 0x02, time bit 20 0x01 of
    // the third bitmap byte).
    const auto cancels = DecodeSet<CKROptionReqFun0201>(
        DecodeTradeReq140201, {{0x80}, Cat({{0, 0, 0x03, 0x80}, I32(5), I32(100)}), {0x80}}, 24);
    EXPECT_EQ(20130101, V(cancels[0].nOrderDate));
    EXPECT_EQ(93000, V(cancels[0].nOrderTime));
    EXPECT_EQ(20130106, V(cancels[1].nOrderDate));
    EXPECT_EQ(93100, V(cancels[1].nOrderTime));
    EXPECT_EQ(20130106, V(cancels[2].nOrderDate));
    EXPECT_EQ(93100, V(cancels[2].nOrderTime));
    EXPECT_EQ(100, V(cancels[2].llFilledQuantity));
}

// Maximum and transferable quantities are plain fields: 0 on a first row is
// not sent (bit 2: 0x10 of the first bitmap byte).
TEST(OptionOrderRows, ZeroQuantitiesOfQuantityAnswers) {
    auto maxq = Zero<CKROptionAnsFun0202>();
    maxq.cOpenClose = maxq.cCovered = '0';
    maxq.llPrice = 80000;
    EXPECT_EQ((Bytes{0x00, 0x80}), EncodeSet(EncodeTradeAns140202, std::vector<CKROptionAnsFun0202>{maxq}).rows[0]);
    auto avail = Zero<CKROptionAnsFun0204>();
    EXPECT_EQ((Bytes{0x00, 0x80}), EncodeSet(EncodeTradeAns140204, std::vector<CKROptionAnsFun0204>{avail}).rows[0]);
    avail.llAvailQuantity = 3000;
    EXPECT_EQ(Cat({{0x10, 0x80}, I64(3000)}),
              EncodeSet(EncodeTradeAns140204, std::vector<CKROptionAnsFun0204>{avail}).rows[0]);
}

// A lock row of the covered transfer: quantity against 100, counterpart texts
// plain; unlock after lock sends the trade type and nothing else changed.
TEST(OptionOrderRows, CoveredTransferRows) {
    auto lock = Zero<CKROptionReqFun0203>();
    SetText(lock.szSecCode, "510050");
    lock.nTradeType = KR_OPT_TRADE_LOCK;
    lock.llQuantity = 10000;
    auto unlock = lock;
    unlock.nTradeType = KR_OPT_TRADE_UNLOCK;
    // N = 20: security code bits 12-13 (0x02, 0x01 of the second byte), trade
    // type bit 15 (0x20 of the third), quantity bit 16 (0x10).
    const CodedSet c = EncodeSet(EncodeTradeReq140203, std::vector<CKROptionReqFun0203>{lock, unlock});
    EXPECT_EQ(20, c.word);
    EXPECT_EQ(Cat({{0x00, 0x03, 0xB0}, Str("l", 3), Str("050", 21), I32(33), I64(9900)}), c.rows[0]);
    EXPECT_EQ(Cat({{0x00, 0x00, 0xB0}, I32(34), I64(9900)}), c.rows[1]);
    const auto back = DecodeSet<CKROptionReqFun0203>(DecodeTradeReq140203, c.rows, 20);
    EXPECT_TRUE(SameBytes(lock, back[0]));
    EXPECT_TRUE(SameBytes(unlock, back[1]));
}

}  // namespace
