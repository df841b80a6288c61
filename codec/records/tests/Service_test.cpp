// Service rows 999997-999999 and the connection-information answer, whose
// values B and E follow values A and D of the same row.
#include "TradeRecServiceCoders.h"

#include "RowTestKit.h"

using namespace rowkit;
namespace rec = kr::records;

namespace {

TEST(ServiceRows, EveryLayoutRoundTrips) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(rec::LayoutTradeReq999997, EncodeTradeReq999997, DecodeTradeReq999997, 1),
        KR_LAYOUT_CASE(rec::LayoutTradeReq999998, EncodeTradeReq999998, DecodeTradeReq999998, 2),
        KR_LAYOUT_CASE(rec::LayoutTradeAns999998, EncodeTradeAns999998, DecodeTradeAns999998, 3),
        KR_LAYOUT_CASE(rec::LayoutTradeReq999999, EncodeTradeReq999999, DecodeTradeReq999999, 4),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

TEST(ServiceRows, RequestRows) {
    const CKRServiceReqFun9997 upgrade = {1, 2, 3, 20240101};
    CodedSet c = EncodeSet(EncodeTradeReq999997, std::vector<CKRServiceReqFun9997>{upgrade, upgrade});
    EXPECT_EQ(4, c.word);
    EXPECT_EQ(Cat({{0xF8}, I32(1), I32(2), I32(3), I32(20240101)}), c.rows[0]);
    EXPECT_EQ((Bytes{0x80}), c.rows[1]);

    c = EncodeSet(EncodeTradeReq999998, std::vector<CKRServiceReqFun9998>{{0}});
    EXPECT_EQ(1, c.word);
    EXPECT_EQ((Bytes{0x80}), c.rows[0]);

    // A bare row reads as mode 0 first and as the previous mode later; with a
    // field count of 0 nothing is read and the row stays 0.
    auto modes = DecodeSet<CKRServiceReqFun9998>(DecodeTradeReq999998, {Cat({{0xC0}, I32(6)}), {0x80}}, 1);
    EXPECT_EQ(6, V(modes[0].nMode));
    EXPECT_EQ(6, V(modes[1].nMode));
    modes = DecodeSet<CKRServiceReqFun9998>(DecodeTradeReq999998, {{0x80}}, 1);
    EXPECT_EQ(0, V(modes[0].nMode));
    modes = DecodeSet<CKRServiceReqFun9998>(DecodeTradeReq999998, {Cat({{0xC0}, I32(6)}), {0x80}}, 0);
    EXPECT_EQ(0, V(modes[0].nMode));
    EXPECT_EQ(0, V(modes[1].nMode));
}

// Value B against value A (bit 2, 0x10) and value E against value D (bit 5,
// 0x02), on the first row as on later rows.
TEST(ServiceRows, ConnectionAnswerSameRowValues) {
    struct Case {
        const char* what;
        int64_t a, b, d, e;
        Bytes coded;
    };
    const Case cases[] = {
        {"B equal to A costs nothing", 5, 5, 0, 0, Cat({{0x20, 0x80}, I64(5)})},
        {"B of 0 with A of 5 is sent as -5", 5, 0, 0, 0, Cat({{0x30, 0x80}, I64(5), I64(-5)})},
        {"E above D", 0, 0, 100, 130, Cat({{0x06, 0x80}, I64(100), I64(30)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = Zero<CKRServiceAnsFun9998>();
        row.llValueA = c.a;
        row.llValueB = c.b;
        row.llValueD = c.d;
        row.llValueE = c.e;
        auto zero = Zero<CKRServiceAnsFun9998>();
        const CodedSet first = EncodeSet(EncodeTradeAns999998, std::vector<CKRServiceAnsFun9998>{row});
        const CodedSet later = EncodeSet(EncodeTradeAns999998, std::vector<CKRServiceAnsFun9998>{zero, row});
        EXPECT_EQ(8, first.word);
        EXPECT_EQ(c.coded, first.rows[0]);
        EXPECT_EQ(c.coded, later.rows[1]);
        const auto back = DecodeSet<CKRServiceAnsFun9998>(DecodeTradeAns999998, later.rows, 8);
        EXPECT_TRUE(SameBytes(row, back[1]));
    }

    // Absent B and E take A and D of their own row; a set of 7 fields leaves
    // the connection text empty on every row.
    const auto back = DecodeSet<CKRServiceAnsFun9998>(
        DecodeTradeAns999998,
        {Cat({{0x24, 0xC0}, I64(5), I64(9), Str("ignored", 96)}), Cat({{0x20, 0x80}, I64(6)})}, 7);
    EXPECT_EQ(5, V(back[0].llValueB));
    EXPECT_EQ(9, V(back[0].llValueE));
    EXPECT_EQ(6, V(back[1].llValueB));
    EXPECT_EQ(9, V(back[1].llValueE));
    EXPECT_STREQ("", back[0].szConnText);
    EXPECT_STREQ("", back[1].szConnText);
}

}  // namespace
