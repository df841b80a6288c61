#include "RowLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "RowLayoutTesting.h"

using namespace kr::row;

namespace example {

// The stock order request as the header documents it.
#pragma pack(push, 1)
struct Order {
    char block[220];
    int32_t market;
    char holder[16];
    char seat[32];
    char code[24];
    char batch[24];
    int32_t tradeType;
    int32_t priceType;
    int64_t quantity;
    int64_t price;
};
#pragma pack(pop)
KR_ROW_CHECK_OFFSET(Order, code, 272);
KR_ROW_CHECK_OFFSET(Order, price, 336);

using Layout0200 = Layout<Order, 18, Common<0>, I32<220>, Txt<224, 16>, Txt<240, 32>, SecCode<272>, Txt<296, 24>,
                          I32<320>, I32<324>, I64<328, Const<100>>, I64<336, Const<80000>>>;
static_assert(Layout0200::kCoversRecord, "the order request is coded whole");
static_assert(Layout0200::kBitmapBytes == 3, "18 fields take three bitmap bytes");
KR_DECLARE_ROW_CODERS(TradeReq110200);
KR_DEFINE_ROW_CODERS(TradeReq110200, Layout0200);

// Every kind of field and rule in one record.
#pragma pack(push, 1)
struct Mixed {
    char flag;            // 0   Chr, first row not '0'
    char dir;             // 1   Chr, first row not NUL
    int32_t date;         // 2   Delta<20130101>
    int32_t time;         // 6   Delta<93000>
    int64_t qty;          // 10  Const<100>
    int64_t price;        // 18  Const<80000>
    int64_t cost;         // 26  SameRow<18>
    int32_t market;       // 34  Dflt<12>
    int32_t count;        // 38  FirstMinus<1>
    double amount;        // 42  Dbl 3
    double rate;          // 50  Dbl 4 first, 3 later
    double sticky;        // 58  Dbl 2 Sticky
    int64_t stickyQty;    // 66  Sticky
    char note[32];        // 74  Txt Sticky
    unsigned char mac[12];  // 106 Bin
    char code[24];        // 118 SecCode
    char pos[40];         // 142 Triple
    double typedD;        // 182 Typed double 6
    char typedT[16];      // 190 Typed text 16
    int32_t typedI;       // 206 Typed int32
    int32_t extra;        // 210 decode only
};
#pragma pack(pop)

using MixedLayout =
    Layout<Mixed, 24, Chr<0>, Chr<1, Dflt<0>>, I32<2, Delta<20130101>>, I32<6, Delta<93000>>, I64<10, Const<100>>,
           I64<18, Const<80000>>, I64<26, SameRow<18>>, I32<34, Dflt<12>>, I32<38, FirstMinus<1>>, Dbl<42, 3>,
           Dbl<50, 4, Dflt<>, 3>, Dbl<58, 2, Sticky>, I64<66, Sticky>, Txt<74, 32, Sticky>, Bin<106, 12>,
           SecCode<118>, Triple<142>, Typed<182, kTypedDouble, 0, 6>, Typed<190, kTypedText, 16>,
           Typed<206, kTypedInt32>, DecodeOnly<I32<210>>>;
static_assert(MixedLayout::kCoversRecord, "every byte of the mixed record is a field");
static_assert(MixedLayout::kEncodedBits == 23 && MixedLayout::kDecodedBits == 24, "bits");
KR_DEFINE_ROW_CODERS(MixedRow, MixedLayout);

// Decoders that disagree with the order encoder in one rule each, to show that
// the generated tables catch them.
using WrongConst = Layout<Order, 18, Common<0>, I32<220>, Txt<224, 16>, Txt<240, 32>, SecCode<272>, Txt<296, 24>,
                          I32<320>, I32<324>, I64<328, Const<101>>, I64<336, Const<80000>>>;
using WrongText = Layout<Order, 18, Common<0>, I32<220>, Txt<224, 16>, Txt<240, 31>, SecCode<272>, Txt<296, 24>,
                         I32<320>, I32<324>, I64<328, Const<100>>, I64<336, Const<80000>>>;
using WrongRule = Layout<Order, 18, Common<0>, I32<220, Delta<>>, Txt<224, 16>, Txt<240, 32>, SecCode<272>,
                         Txt<296, 24>, I32<320>, I32<324>, I64<328, Const<100>>, I64<336, Const<80000>>>;
KR_DEFINE_ROW_DECODER(WrongConst, WrongConst);
KR_DEFINE_ROW_DECODER(WrongText, WrongText);
KR_DEFINE_ROW_DECODER(WrongRule, WrongRule);

}  // namespace example

using example::Order;

namespace {

std::vector<unsigned char> Enc(const Order& o, const Order* prev) {
    std::vector<unsigned char> buf(static_cast<size_t>(example::Layout0200::kMaxEncoded));
    unsigned char* cur = buf.data();
    int len = 0;
    unsigned char word[4] = {};
    example::EncodeTradeReq110200(&o, prev, &cur, &len, word);
    EXPECT_EQ(18, GetWord(word));
    buf.resize(static_cast<size_t>(len));
    return buf;
}

Order BaseOrder() {
    Order o;
    std::memset(&o, 0, sizeof o);
    o.quantity = 100;
    o.price = 80000;
    return o;
}

}  // namespace

TEST(RowLayout, TheOrderRequestExample) {
    // A first row at its defaults is the bare bitmap.
    Order o = BaseOrder();
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x00, 0x80}), Enc(o, nullptr));

    // Bits 14 to 17 sit in the third byte under 0x40, 0x20, 0x10, 0x08.
    o.tradeType = 1;
    o.priceType = 2;
    o.quantity = 0;      // present as -100
    o.price = 123400;    // present as 43400
    std::vector<unsigned char> row = Enc(o, nullptr);
    EXPECT_EQ(0x00, row[0]);
    EXPECT_EQ(0x00, row[1]);
    EXPECT_EQ(0x80 | 0x40 | 0x20 | 0x10 | 0x08, row[2]);
    const unsigned char* p = row.data() + 3;
    const unsigned char* end = row.data() + row.size();
    int32_t t = 0;
    int64_t q = 0;
    p += PackCore_Quick_Decode_INT32(p, end, &t);
    EXPECT_EQ(1, t);
    p += PackCore_Quick_Decode_INT32(p, end, &t);
    EXPECT_EQ(2, t);
    p += PackCore_Quick_Decode_INT64(p, end, &q);
    EXPECT_EQ(-100, q);
    p += PackCore_Quick_Decode_INT64(p, end, &q);
    EXPECT_EQ(43400, q);
    EXPECT_EQ(end, p);

    // Quantity and price are coded against their constants on every row: a
    // repeated row sends them again until they hold exactly 100 and 80000.
    Order next = o;
    EXPECT_EQ(0x80 | 0x10 | 0x08, Enc(next, &o)[2]);
    next.quantity = 100;
    next.price = 80000;
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x00, 0x80}), Enc(next, &o));
    Order again = next;
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x00, 0x80}), Enc(again, &next));

    // Texts equal up to their terminator are equal whatever lies behind it; a
    // text that becomes empty is sent as the empty text.
    Order t1 = BaseOrder(), t2 = BaseOrder();
    std::memcpy(t1.holder, "A1\0X", 4);
    std::memcpy(t2.holder, "A1\0Y", 4);
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x00, 0x80}), Enc(t2, &t1));
    Order t3 = BaseOrder();
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x10, 0x80, 0x00}), Enc(t3, &t1));  // bit 9

    // The security code: 600000 first, 600001 next sends only the remainder.
    Order a = BaseOrder(), b = BaseOrder();
    std::strcpy(a.code, "600000");
    std::strcpy(b.code, "600001");
    std::vector<unsigned char> ra = Enc(a, nullptr), rb = Enc(b, &a);
    EXPECT_EQ(0x04 | 0x02, ra[1]);  // bits 11 and 12
    EXPECT_EQ(0x02, rb[1]);         // bit 12 only
    Order da, db;
    std::memset(&da, 0, sizeof da);
    std::memset(&db, 0, sizeof db);
    EXPECT_EQ(0, example::DecodeTradeReq110200(&da, nullptr, ra.data(), static_cast<int>(ra.size()), 18));
    EXPECT_EQ(0, example::DecodeTradeReq110200(&db, &da, rb.data(), static_cast<int>(rb.size()), 18));
    EXPECT_EQ(0, std::memcmp(&a, &da, sizeof a));
    EXPECT_EQ(0, std::memcmp(&b, &db, sizeof b));
}

TEST(RowLayout, DecodersStopAtTheSendersFieldCount) {
    // A bare bitmap read with the full count gives the defaults; with 16 fields
    // quantity and price keep the caller's zero instead of 100 and 80000.
    const unsigned char bare[] = {0x00, 0x00, 0x80};
    Order full, part;
    std::memset(&full, 0, sizeof full);
    std::memset(&part, 0, sizeof part);
    example::DecodeTradeReq110200(&full, nullptr, bare, 3, 18);
    example::DecodeTradeReq110200(&part, nullptr, bare, 3, 16);
    const int64_t fq = full.quantity, fp = full.price, pq = part.quantity, pp = part.price;
    EXPECT_EQ(100, fq);
    EXPECT_EQ(80000, fp);
    EXPECT_EQ(0, pq);
    EXPECT_EQ(0, pp);
    // Field count 0 leaves the whole row zero, also on a later row.
    Order prev = BaseOrder(), zero;
    prev.market = 11;
    std::memset(&zero, 0, sizeof zero);
    example::DecodeTradeReq110200(&zero, &prev, bare, 3, 0);
    const Order allZero = [] {
        Order z;
        std::memset(&z, 0, sizeof z);
        return z;
    }();
    EXPECT_EQ(0, std::memcmp(&zero, &allZero, sizeof zero));
    // A later bare row copies the previous row, every-row constants set.
    Order later;
    std::memset(&later, 0, sizeof later);
    prev.quantity = 5;
    example::DecodeTradeReq110200(&later, &prev, bare, 3, 18);
    const int32_t lm = later.market;
    const int64_t lq = later.quantity;
    EXPECT_EQ(11, lm);
    EXPECT_EQ(100, lq);
}

TEST(RowLayout, MixedRulesAgainstDefaultsAndTheSameRow) {
    using example::Mixed;
    Mixed m;
    std::memset(&m, 0, sizeof m);
    uint64_t s = 1;
    example::MixedLayout::TestFill(&m, 0, s);
    const char flag = m.flag;
    const int32_t date = m.date, market = m.market, count = m.count;
    EXPECT_EQ('0', flag);
    EXPECT_EQ(20130101, date);
    EXPECT_EQ(12, market);
    EXPECT_EQ(1, count);
    // A cost equal to the price of the same row is absent; one yuan below it
    // travels as -10000.
    m.price = 95000;
    m.cost = 95000;
    std::vector<unsigned char> buf(static_cast<size_t>(example::MixedLayout::kMaxEncoded));
    unsigned char* cur = buf.data();
    int len = 0;
    example::EncodeMixedRow(&m, nullptr, &cur, &len, nullptr);
    EXPECT_EQ(0x02, buf[0]);  // bit 5: the price alone
    m.cost = 85000;
    cur = buf.data();
    len = 0;
    example::EncodeMixedRow(&m, nullptr, &cur, &len, nullptr);
    EXPECT_EQ(0x02 | 0x01, buf[0]);  // bits 5 and 6
    int64_t v = 0;
    const int n = PackCore_Quick_Decode_INT64(buf.data() + 4, buf.data() + len, &v);
    EXPECT_EQ(15000, v);
    PackCore_Quick_Decode_INT64(buf.data() + 4 + n, buf.data() + len, &v);
    EXPECT_EQ(-10000, v);
    Mixed back;
    std::memset(&back, 0, sizeof back);
    EXPECT_EQ(0, example::DecodeMixedRow(&back, nullptr, buf.data(), len, 24));
    EXPECT_EQ(0, std::memcmp(&m, &back, sizeof m));
}

TEST(RowLayout, GeneratedTablesRoundTrip) {
    EXPECT_EQ("", kr::rowtest::CheckLayout<example::Layout0200>(example::EncodeTradeReq110200,
                                                            example::DecodeTradeReq110200));
    EXPECT_EQ("", kr::rowtest::CheckLayout<example::MixedLayout>(example::EncodeMixedRow, example::DecodeMixedRow));
    EXPECT_EQ("", kr::rowtest::CheckLayout<example::MixedLayout>(example::EncodeMixedRow, example::DecodeMixedRow, 77,
                                                             200, 4));
}

TEST(RowLayout, GeneratedTablesCatchADecoderThatDisagrees) {
    EXPECT_NE("", kr::rowtest::CheckLayout<example::Layout0200>(example::EncodeTradeReq110200, example::DecodeWrongConst));
    EXPECT_NE("", kr::rowtest::CheckLayout<example::Layout0200>(example::EncodeTradeReq110200, example::DecodeWrongText));
    EXPECT_NE("", kr::rowtest::CheckLayout<example::Layout0200>(example::EncodeTradeReq110200, example::DecodeWrongRule));
}

namespace example {
using AmountLayout = Layout<Bytes<9>, 2, Chr<0, Dflt<0>>, Dbl<1, 2, FirstAbove<5, 1000000>>>;
KR_DEFINE_ROW_CODERS(AmountRow, AmountLayout);
}  // namespace example

TEST(RowLayout, AFirstRowAmountIsSentOnlyAboveItsThreshold) {
    struct Case {
        double first;
        bool present;
    } cases[] = {{0.01, true}, {6e-06, true}, {5e-06, false}, {-3.5, false}, {0.0, false}};
    for (const Case& c : cases) {
        unsigned char row[9] = {};
        std::memcpy(row + 1, &c.first, 8);
        unsigned char buf[16];
        unsigned char* cur = buf;
        int len = 0;
        example::EncodeAmountRow(row, nullptr, &cur, &len, nullptr);
        EXPECT_EQ(c.present, (buf[0] & 0x20) != 0) << c.first;
        // On a later row a change is always sent.
        unsigned char next[9] = {};
        const double other = c.first + 1.0;
        std::memcpy(next + 1, &other, 8);
        cur = buf;
        len = 0;
        example::EncodeAmountRow(row, next, &cur, &len, nullptr);
        EXPECT_EQ(0x80 | 0x20, buf[0]);
    }
    EXPECT_EQ("", kr::rowtest::CheckLayout<example::AmountLayout>(example::EncodeAmountRow, example::DecodeAmountRow));
}

// A text field is sent on a later row exactly when strncmp over its width tells a difference: bytes behind
// equal terminators never count, a difference at any place of the eight-byte steps does.
TEST(RowLayout, TextChangesAreFoundAsStrncmpFindsThem) {
    struct Case {
        const char* a;
        const char* b;
    } cases[] = {
        {"", ""},
        {"600000", "600000"},
        {"600000", "600001"},
        {"abcdefgh", "abcdefgh"},
        {"abcdefgh", "abcdefgX"},
        {"abcdefghi", "abcdefgh"},
        {"abcdefghijklmnop", "abcdefghijklmnop"},
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqrsT"},
        {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},  // full width, no terminator
        {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwy"},
        {"ab", "abc"},
    };
    for (const Case& c : cases) {
        for (const bool junkBehind : {false, true}) {
            unsigned char a[24] = {}, b[24] = {};
            if (junkBehind) {  // different bytes behind the terminators
                std::memset(a, 'J', sizeof a);
                std::memset(b, 'K', sizeof b);
            }
            std::memcpy(a, c.a, std::min<size_t>(std::strlen(c.a) + 1, sizeof a));
            std::memcpy(b, c.b, std::min<size_t>(std::strlen(c.b) + 1, sizeof b));
            for (const size_t w : {size_t{3}, size_t{8}, size_t{9}, size_t{21}, size_t{24}}) {
                const bool expected = std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b),
                                                   w) != 0;
                EXPECT_EQ(expected, kr::row::detail::TextsDiffer(a, b, w)) << c.a << " / " << c.b << " w " << w;
            }
        }
    }
}
