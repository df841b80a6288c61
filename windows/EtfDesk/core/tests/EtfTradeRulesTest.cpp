// The ETF desk's trade rules: splits, request rows by their bytes, quantities by the holding, the
// own-order file's text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrEtfTradeRules.h"

using namespace etfdesk;

namespace {

// Builds a request row on zeroed memory, so fields a test doesn't set read as zero. The code and
// the price of 123400 are fixed, which lets the split test check that both reach the resulting
// rows unchanged.
CKRStockReqFun0200 Row(int direction, int64_t quantity) {
    CKRStockReqFun0200 r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.szSecCode, "600000");
    r.nTradeType = direction;
    r.llQuantity = quantity;
    r.llPrice = 123400;
    return r;
}

// Takes the market in the 1-based numbering of the shareholder rows. An order item counts from 0,
// so an item with market 1 matches a holder built here with 2.
CKRStockAnsFun0300 Holder(int marketCode, const char* holder, const char* seat, const char* text0) {
    CKRStockAnsFun0300 h;
    std::memset(&h, 0, sizeof h);
    h.nMarket = marketCode;
    std::strcpy(h.szHolderAccount, holder);
    std::strcpy(h.szSeat, seat);
    std::strcpy(h.szAccText1, text0);
    return h;
}

// Copies the bytes out instead of casting the pointer, because some offsets read in these tests,
// such as 17 and 37 in the request head, are not multiples of four. T may also be a plain char
// array.
template <class T>
int32_t IntAt(const T& row, size_t at) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&row) + at, sizeof v);
    return v;
}
template <class T>
int64_t Int64At(const T& row, size_t at) {
    int64_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&row) + at, sizeof v);
    return v;
}
// Stops at the first zero byte or at the field's size, so a text that fills its field without a
// terminator is not read past its end.
template <class T>
std::string TextAt(const T& row, size_t at, size_t size) {
    const char* p = reinterpret_cast<const char*>(&row) + at;
    return std::string(p, strnlen(p, size));
}

}  // namespace

// Buys and sells are cut into rows of at most 1000000 with the remainder last: 2500030 gives
// 1000000, 1000000 and 500030. Creations and redemptions stay in one row even at 3000000. A
// quantity of zero or less gives no row.
TEST(EtfTradeRules, SplitOrderByDirection) {
    struct Case {
        int direction;
        int64_t quantity;
        std::vector<int64_t> rows;
    } cases[] = {
        // Rows carry exactly what was confirmed: a buy's odd lot is not rounded after the confirmation.
        {kDirBuy, 2500030, {1000000, 1000000, 500030}},
        {kDirBuy, 2000070, {1000000, 1000000, 70}},
        {kDirSell, 2000070, {1000000, 1000000, 70}},
        {kDirCreate, 900000, {900000}},
        {kDirRedeem, 3000000, {3000000}},
        {kDirBuy, 30, {30}},
        {kDirBuy, 50, {50}},
        {kDirBuy, 149, {149}},
        {kDirBuy, 1000000, {1000000}},
        {kDirBuy, 1000049, {1000000, 49}},
        {kDirSell, 1000001, {1000000, 1}},
        {kDirSell, 0, {}},
        {kDirBuy, -300, {}},
        {kDirCreate, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<CKRStockReqFun0200> out(1, Row(kDirBuy, 7));  // appended after what is there
        // The return value counts the rows added by this call, not the vector's size; the row of 7
        // already there is outside the count.
        const int n = SplitOrder(Row(c.direction, c.quantity), out);
        ASSERT_EQ(int(c.rows.size()), n) << c.direction << " " << c.quantity;
        // Must be an ASSERT, since the loop below indexes out[i + 1] and would read past the end
        // if rows were missing.
        ASSERT_EQ(c.rows.size() + 1, out.size());
        EXPECT_EQ(7, out[0].llQuantity);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(c.rows[i], out[i + 1].llQuantity) << c.quantity << " row " << i;
            EXPECT_EQ(c.direction, out[i + 1].nTradeType);
            EXPECT_EQ(123400, out[i + 1].llPrice);
            EXPECT_STREQ("600000", out[i + 1].szSecCode);
        }
    }
}

// With the flag set, a basket buy is reduced by what the holding already offers for creation, and
// a basket sell is capped at the sellable amount. Without the flag the asked quantity passes
// through, holding or not.
TEST(EtfTradeRules, AdjustQuantityByHolding) {
    CKRStockAnsFun0302 pos;
    std::memset(&pos, 0, sizeof pos);
    // Shared by the cases below: a sell of 1000 is capped to 700, while a sell of 500 fits and
    // stays 500.
    pos.llSellable = 700;
    struct Case {
        int side;
        bool flag;
        int quantity;
        int64_t creatable;
        bool held;
        int64_t want;
    } cases[] = {
        {kSideBasketBuy, true, 1000, 600, true, 400},
        {kSideBasketBuy, true, 1000, 1200, true, 0},
        {kSideBasketBuy, true, 1000, 0, false, 1000},
        {kSideBasketBuy, false, 1000, 600, true, 1000},
        {kSideBasketSell, true, 1000, 0, true, 700},
        {kSideBasketSell, true, 500, 0, true, 500},
        {kSideBasketSell, true, 500, 0, false, 0},
        {kSideBasketSell, false, 500, 0, false, 500},
        {0, true, 800, 600, true, 800},  // a single buy trades what was asked
        {1, true, 800, 600, false, 800},
    };
    for (const Case& c : cases) {
        PriceParam p;
        p.nSide = c.side;
        p.bFlag = c.flag;
        p.nQuantity = c.quantity;
        // Only this field of the holding changes between cases. A buy of 1000 with 600 creatable
        // leaves 400; with 1200 creatable the result stops at 0 instead of going negative.
        pos.llCreateRedeem = c.creatable;
        // A null position means the security is not held: the basket buy then keeps its full 1000
        // and the flagged basket sell drops to 0.
        EXPECT_EQ(c.want, AdjustQuantity(p, c.held ? &pos : nullptr))
            << c.side << " " << c.flag << " " << c.quantity << " " << c.held;
    }
}

// The row is checked at fixed byte offsets as well as through its struct, so a changed field size,
// order or packing fails here even if the code still compiles.
TEST(EtfTradeRules, OrderRowBytes) {
    char block[kAccountBlockSize];
    // A running alphabet rather than one repeated letter, so a block copied a few bytes out of
    // place would not compare equal.
    for (int i = 0; i < kAccountBlockSize; ++i) block[i] = char('a' + i % 26);
    // Two holders share market 2. The expected SH0001, SEAT-SH and T0SH show that the first match
    // in the array is used, and the SZ entry before it shows that the market is really compared.
    const CKRStockAnsFun0300 holders[] = {Holder(1, "SZ0001", "SEAT-SZ", "T0SZ"), Holder(2, "SH0001", "SEAT-SH", "T0SH"),
                                          Holder(2, "SH0002", "SEAT-2", "T0X")};
    CKRStockReqFun0200 row;
    ASSERT_TRUE(BuildOrderRow(block, holders, 3, MakeOrderItem("510050", 1, 900, 27500, kDirSell), row));
    EXPECT_EQ(0, std::memcmp(&row, block, kAccountBlockSize));
    EXPECT_EQ(2, IntAt(row, 220));  // market number 1 + 1
    EXPECT_EQ("SH0001", TextAt(row, 224, 16));
    EXPECT_EQ("SEAT-SH", TextAt(row, 240, 32));
    EXPECT_EQ("510050", TextAt(row, 272, 24));
    EXPECT_EQ("T0SH", TextAt(row, 296, 24));
    EXPECT_EQ(kDirSell, IntAt(row, 320));
    EXPECT_EQ(1, IntAt(row, 324));
    EXPECT_EQ(900, Int64At(row, 328));
    EXPECT_EQ(27500, Int64At(row, 336));
    // No shareholder row for the market: refused, the row untouched.
    std::memset(&row, 0x5a, sizeof row);
    // Item market 2 becomes market number 3, which none of the holders has. The 0x5a fill makes a
    // write to the row before the refusal visible.
    EXPECT_FALSE(BuildOrderRow(block, holders, 3, MakeOrderItem("200001", 2, 100, 100, kDirBuy), row));
    EXPECT_EQ(0x5a, (unsigned char)row.szSecCode[0]);
    // An empty holder list is passed as null with a count of 0 and is refused in the same way as a
    // list without a match.
    EXPECT_FALSE(BuildOrderRow(block, nullptr, 0, MakeOrderItem("000001", 0, 100, 100, kDirBuy), row));

    // A buy needs a multiple of 100, so 250 and 30 are refused, while a sell of 250 and a creation
    // of 1000050 pass. Buys and sells need a price above zero; a creation passes with price 0.
    // Zero quantity, direction 0, market 6 and an empty code are refused.
    struct Refusal {
        OrderItem item;
        bool refused;
    } refusals[] = {
        {MakeOrderItem("000001", 0, 100, 100, kDirBuy), false},
        {MakeOrderItem("159901", 0, 1000000, 0, kDirCreate), false},
        {MakeOrderItem("000001", 0, 0, 100, kDirBuy), true},
        {MakeOrderItem("000001", 0, 100, 0, kDirSell), true},
        {MakeOrderItem("000001", 0, 100, -5, kDirBuy), true},
        {MakeOrderItem("000001", 0, 100, 100, 0), true},
        {MakeOrderItem("000001", 6, 100, 100, kDirBuy), true},
        {MakeOrderItem("", 0, 100, 100, kDirBuy), true},
        {MakeOrderItem("000001", 0, 250, 100, kDirBuy), true},  // an odd-lot buy
        {MakeOrderItem("000001", 0, 30, 100, kDirBuy), true},
        {MakeOrderItem("000001", 0, 250, 100, kDirSell), false},  // a sell of what is held may be odd
        {MakeOrderItem("159901", 0, 1000050, 0, kDirCreate), false},
    };
    // OrderItemRefusal returns null for an acceptable item, so a non-null result is the refusal.
    for (const Refusal& r : refusals)
        EXPECT_EQ(r.refused, OrderItemRefusal(r.item) != nullptr) << r.item.szCode << " " << r.item.nQuantity;
    // A code of 24 bytes and more is cut, never left without its end.
    EXPECT_EQ(23u, strnlen(MakeOrderItem("123456789012345678901234567", 0, 1, 1, 1).szCode, 24));
}

TEST(EtfTradeRules, CancelRowBytesAndReOrder) {
    char block[kAccountBlockSize];
    std::memset(block, 'k', sizeof block);
    const CKRStockAnsFun0300 holders[] = {Holder(1, "SZ0001", "SEAT-SZ", "T0SZ"), Holder(2, "SH0001", "SEAT-SH", "T0SH")};
    CKRStockAnsFun0304 order;
    std::memset(&order, 0, sizeof order);
    // An order answer already carries the 1-based market number, so it is matched with the holders
    // directly and written to the row as 1, without the step up that an order item needs.
    order.nMarket = 1;
    std::strcpy(order.szSecCode, "000002");
    std::strcpy(order.szOrderNo, "K123");
    std::strcpy(order.szText2, "D77");
    order.nKind = kDirBuy;
    order.nInteger = 9;
    order.nDate = 20261215;
    order.nTime = 93001;
    order.llOrderQty = 1500;
    order.llOrderPrice = 81200;
    order.llFilledQty = 400;
    CKRStockReqFun0201 row;
    ASSERT_TRUE(BuildCancelRow(block, holders, 2, order, row));
    EXPECT_EQ(0, std::memcmp(&row, block, kAccountBlockSize));
    EXPECT_EQ(1, IntAt(row, 220));
    EXPECT_EQ("SZ0001", TextAt(row, 224, 16));
    EXPECT_EQ("SEAT-SZ", TextAt(row, 240, 32));
    EXPECT_EQ("000002", TextAt(row, 272, 24));
    EXPECT_EQ("K123", TextAt(row, 296, 24));
    EXPECT_EQ("D77", TextAt(row, 320, 24));
    EXPECT_EQ("T0SZ", TextAt(row, 344, 24));
    // Forty bytes of the order answer, from its offset 254, are carried unchanged to offset 368 of
    // the cancel row. Both offsets depend on the struct layouts, so a change to either struct has
    // to keep them.
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<const char*>(&row) + 368, reinterpret_cast<const char*>(&order) + 254, 40));
    EXPECT_EQ(1500, row.llQuantity);
    EXPECT_EQ(400, row.llFilledQuantity);
    // No holder has market 4, so there is no account to cancel under and the row is refused.
    order.nMarket = 4;
    EXPECT_FALSE(BuildCancelRow(block, holders, 2, order, row));

    order.nMarket = 2;
    // The new item takes the unfilled rest, 1500 - 400 = 1100, at the price passed in rather than
    // the old 81200. The market goes back from 2 to the item's 0-based 1.
    const OrderItem again = ReOrderItem(order, 81300);
    EXPECT_STREQ("000002", again.szCode);
    EXPECT_EQ(1, again.nMarket);
    EXPECT_EQ(1100, again.nQuantity);
    EXPECT_EQ(81300, again.nPrice);
    EXPECT_EQ(kDirBuy, again.nDirection);
    // A completely filled order leaves a quantity of 0, which the caller can see before sending
    // anything.
    order.llFilledQty = 1500;
    EXPECT_EQ(0, ReOrderItem(order, 1).nQuantity);
}

// Each query row is the account block followed by zeros, with at most two marked positions. The
// function number and the grid kind must map to each other in both directions.
TEST(EtfTradeRules, QueryRowsHeadsAndKinds) {
    char block[kAccountBlockSize];
    std::memset(block, 'b', sizeof block);
    struct Case {
        int funNo;
        int size;
        int kind;
        int charAt;  // where a '0' stands, -1 none
        int intAt;   // where a 5 stands, -1 none
    } cases[] = {
        {110301, 225, 4, 224, 220}, {110302, 313, 3, -1, -1}, {110303, 337, 1, -1, -1},
        {110304, 337, 0, 292, -1},  {110306, 337, 2, -1, -1},
    };
    for (const Case& c : cases) {
        std::vector<char> row;
        ASSERT_EQ(c.size, BuildQueryRow(c.funNo, block, row)) << c.funNo;
        ASSERT_EQ(size_t(c.size), row.size());
        EXPECT_EQ(0, std::memcmp(row.data(), block, kAccountBlockSize));
        int nonZero = 0;
        // The 5 has one non-zero byte and so does the '0' character, so this count equals the
        // number of marked positions exactly when the rest after the block is zero.
        for (int i = kAccountBlockSize; i < c.size; ++i) nonZero += row[size_t(i)] != 0;
        EXPECT_EQ((c.charAt >= 0) + (c.intAt >= 0), nonZero) << c.funNo;
        if (c.charAt >= 0) {
            EXPECT_EQ('0', row[size_t(c.charAt)]);
        }
        if (c.intAt >= 0) {
            int32_t v;
            std::memcpy(&v, row.data() + c.intAt, 4);
            EXPECT_EQ(5, v);
        }
        EXPECT_EQ(c.kind, TradeDataKind(c.funNo));
        EXPECT_EQ(c.funNo, TradeQueryOfKind(c.kind));
    }
    // Starts with old content to show that an unknown function number empties the vector as well
    // as returning 0.
    std::vector<char> row(3, 'x');
    EXPECT_EQ(0, BuildQueryRow(110305, block, row));
    EXPECT_TRUE(row.empty());
    // Failure is -1 here because kind 0 is valid, being the kind of 110304. In the other direction
    // 0 can mean failure, as it is no function number.
    EXPECT_EQ(-1, TradeDataKind(110200));
    EXPECT_EQ(0, TradeQueryOfKind(5));

    char head[kReqHeadSize];
    // Filled with a non-zero byte first, so the zeros expected at offsets 12, 73 and 100 prove
    // that the builder clears what it does not set.
    std::memset(head, 0x33, sizeof head);
    BuildTradeRequestHead(head, 110200, 3, 344, 20261215, 93005);
    // The arguments land at 8 (function number), 17 (the 3), 37 (the 344), 85 (date) and 89
    // (time). The other values are put in by the builder itself.
    struct Field {
        int at;
        int32_t value;
    } fields[] = {{0, 101}, {4, 2000000}, {8, 110200}, {17, 3}, {37, 344}, {69, 1825}, {85, 20261215}, {89, 93005},
                  {93, 2000000}};
    for (const Field& f : fields) EXPECT_EQ(f.value, IntAt(head, size_t(f.at))) << f.at;
    EXPECT_EQ(0, head[12]);
    EXPECT_EQ(0, IntAt(head, 73));
    EXPECT_EQ(0, head[100]);
}

TEST(EtfTradeRules, OwnOrderFileText) {
    const int64_t now = ExchangeSeconds(2026, 12, 15, 9, 30, 0);
    EXPECT_EQ(ExchangeSeconds(2026, 12, 14, 9, 30, 0) + 86400, now);
    // The clock is eight hours ahead of UTC: 08:00 on 1 January 1970 is second 0.
    EXPECT_EQ(0, ExchangeSeconds(1970, 1, 1, 8, 0, 0));

    const std::vector<std::string> numbers = {"A1", "1002", "X-9"};
    // The text is the save time and then the order numbers, with a blank after each part,
    // including the last.
    const std::string text = WriteOwnOrderText(now - 10, numbers);
    EXPECT_EQ(std::to_string(now - 10) + " A1 1002 X-9 ", text);
    // Numbers that would break the format stay out.
    EXPECT_EQ("5 ok ", WriteOwnOrderText(5, {"", "has blank", std::string(24, '1'), "ok"}));

    // A save is current for less than 86400 seconds: 86399 reads as 0 and 86400 as 1, too old. A
    // stamp later than now is accepted however far ahead, as the negative ages show.
    struct Case {
        int64_t age;  // seconds since the save
        int result;
    } ages[] = {{0, 0}, {86399, 0}, {86400, 1}, {200000, 1}, {-5000, 0}, {-10000000, 0}};
    for (const Case& c : ages) {
        // The entry already present shows that reading appends on success and leaves the vector
        // alone when the save is too old.
        std::vector<std::string> out = {"kept"};
        EXPECT_EQ(c.result, ReadOwnOrderText(WriteOwnOrderText(now - c.age, numbers), now, out)) << c.age;
        if (c.result == 0) {
            ASSERT_EQ(4u, out.size());
            EXPECT_EQ("kept", out[0]);
            EXPECT_EQ("X-9", out[3]);
        } else {
            EXPECT_EQ(1u, out.size());
        }
    }
    const std::string garbled[] = {"", "   ", "abc 1 2", "12x 1", std::to_string(now) + " ok " + std::string(24, '7'),
                                   std::to_string(now) + " a\x01b", "99999999999999999999999 1", "- 1"};
    // One bad part rejects the whole text. In the fifth sample a good number precedes one of 24
    // characters, and still nothing may reach the output. The stamp must be plain digits that fit
    // its type.
    for (const std::string& g : garbled) {
        std::vector<std::string> out;
        EXPECT_EQ(-1, ReadOwnOrderText(g, now, out)) << g;
        EXPECT_TRUE(out.empty());
    }
    // Line ends and a stamp alone are fine.
    std::vector<std::string> out;
    // Carriage returns and line feeds separate the parts just as blanks do.
    EXPECT_EQ(0, ReadOwnOrderText(std::to_string(now) + "\r\n1 2\n", now, out));
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), out);
    out.clear();
    EXPECT_EQ(0, ReadOwnOrderText(std::to_string(now), now, out));
    EXPECT_TRUE(out.empty());
}

TEST(EtfTradeRules, BasketAndCreationItems) {
    std::vector<ListParam> rows(4);
    for (ListParam& r : rows) std::memset(&r, 0, sizeof r);
    const char* codes[] = {"600000", "000001", "600036", "510050"};
    for (size_t i = 0; i < rows.size(); ++i) {
        std::strcpy(rows[i].snapshot.szCode, codes[i]);
        // The market follows the first digit in this sample: 000001 gets 0 and the codes starting
        // with 5 or 6 get 1.
        rows[i].snapshot.nMarket = codes[i][0] == '0' ? 0 : 1;
        rows[i].nBuyQuantity = 100 * int(i + 1);
        rows[i].nBuyPrice = 10000 + int(i);
        rows[i].nSellQuantity = 50;
        rows[i].nSellPrice = 20000;
    }
    rows[1].nBuyPrice = 0;      // no buy
    rows[2].nSellQuantity = 0;  // no sell
    rows[3].nBuyQuantity = 0;   // no buy
    std::vector<OrderItem> items;
    // Rows with a zero buy price or quantity are skipped and the order is kept, so rows 0 and 2
    // remain; the second item has 300 at 10002.
    EXPECT_EQ(2, BasketOrderItems(rows, kKindBasketBuy, items));
    ASSERT_EQ(2u, items.size());
    EXPECT_STREQ("600000", items[0].szCode);
    EXPECT_EQ(1, items[0].nMarket);
    EXPECT_EQ(kDirBuy, items[0].nDirection);
    EXPECT_STREQ("600036", items[1].szCode);
    EXPECT_EQ(300, items[1].nQuantity);
    EXPECT_EQ(10002, items[1].nPrice);
    items.clear();
    // The sell side uses its own quantity and price, so the rows without a buy come back and only
    // row 2 drops out. Item 1 is therefore 000001, in market 0.
    EXPECT_EQ(3, BasketOrderItems(rows, kKindBasketSell, items));
    EXPECT_EQ(0, items[1].nMarket);
    EXPECT_EQ(kDirSell, items[2].nDirection);
    EXPECT_EQ(0, BasketOrderItems(rows, kKindCreate, items));

    KRMD_struETFInfo rec;
    std::memset(&rec, 0, sizeof rec);
    std::strcpy(rec.szETFCode, "510050");
    std::memcpy(rec.szText2, "5100510123456789", 16);  // a code filling its field
    rec.nValue = 1;
    rec.nCreationUnit = 900000;
    OrderItem item;
    // The code comes from szText2, not szETFCode, and all 16 characters must survive. The quantity
    // is 2 x 900000 = 1800000. Price 0 is what the refusal rules accept for a creation.
    ASSERT_TRUE(CreationItem(rec, 2, kKindCreate, item));
    EXPECT_STREQ("5100510123456789", item.szCode);
    EXPECT_EQ(1, item.nMarket);
    EXPECT_EQ(1800000, item.nQuantity);
    EXPECT_EQ(0, item.nPrice);
    EXPECT_EQ(kDirCreate, item.nDirection);
    ASSERT_TRUE(CreationItem(rec, 1, kKindRedeem, item));
    EXPECT_EQ(kDirRedeem, item.nDirection);
    EXPECT_FALSE(CreationItem(rec, 0, kKindCreate, item));
    // 3000 x 900000 = 2700000000 is above 2147483647, so the item is refused instead of wrapping
    // round.
    EXPECT_FALSE(CreationItem(rec, 3000, kKindCreate, item));  // beyond an int
    EXPECT_FALSE(CreationItem(rec, 1, kKindBasketBuy, item));
    // With szText2 empty there is no falling back to szETFCode, which is still filled in.
    rec.szText2[0] = 0;
    EXPECT_FALSE(CreationItem(rec, 1, kKindCreate, item));
}
