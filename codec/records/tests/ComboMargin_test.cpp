// Combination-margin orders and combination positions: typed fields that are
// sent again whenever they are not zero, zero first-row defaults, field counts
// larger or smaller than the layout.
#include "TradeRecComboMarginCoders.h"

#include "RowTestKit.h"

using namespace rowkit;
namespace R = kr::records;

namespace {

// Combination-margin rows are encoded, checked flag by flag and decoded again. A set is coded in
// order, each row against the one before it, so most tests use two rows to separate first-row from
// later-row behaviour. Decoding with a field count below the layout's plays the part of a shorter
// sender. The rule under test is that a typed field is sent when it is not zero or differs from
// the previous row.
TEST(ComboMarginRows, EveryLayoutRoundTrips) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(R::LayoutTradeReq140509, EncodeTradeReq140509, DecodeTradeReq140509, 50901),
        KR_LAYOUT_CASE(R::LayoutTradeAns140509, EncodeTradeAns140509, DecodeTradeAns140509, 50902),
        KR_LAYOUT_CASE(R::LayoutTradeReq140510, EncodeTradeReq140510, DecodeTradeReq140510, 51001),
        KR_LAYOUT_CASE(R::LayoutTradeAns140510, EncodeTradeAns140510, DecodeTradeAns140510, 51002),
    };
    // An empty string means the layout passed. EXPECT lets the loop go on, so one run reports all
    // failing layouts by name.
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

// The order the window sends to combine two legs.
CKROptionReqFun0509 CombineOrder() {
    // The record starts zeroed so that bytes not set below have known values; the tests later
    // compare whole records byte by byte.
    auto r = Zero<CKROptionReqFun0509>();
    SetText(r.Common, 8, "0");
    // Common is filled by offset and width: this text occupies bytes 24 to 39, while bytes 8 to 23
    // stay empty.
    SetText(r.Common + 24, 16, "12345678");
    r.nMarket = 12;
    SetText(r.szSeat, "S01");
    SetText(r.szShareholderAccount, "A123456789");
    SetText(r.szStrategyCode, "CNSJC");
    // Only two of the four legs are named, which leaves the others to show that empty leg fields
    // are not sent.
    SetText(r.szLegContract[0], "10004001");
    SetText(r.szLegContract[1], "10004002");
    r.cDirection = 'H';
    r.cCoveredConversion = '0';
    r.llOrderQty = 2;
    r.cChar1 = r.cChar2 = '0';
    r.cLegSide[1] = 1;
    return r;
}

TEST(ComboMarginRows, OrderRequestResendsEveryNonZeroField) {
    // Both rows are identical, so a flag set on the second one can only come from the resend rule,
    // not from a change.
    std::vector<CKROptionReqFun0509> rows(2, CombineOrder());
    const CodedSet coded = EncodeSet<R::LayoutTradeReq140509>(EncodeTradeReq140509, rows);
    EXPECT_EQ(28, coded.word);
    // Typed fields of the repeated row are all there again; only the common
    // block (its own rule) drops out.
    for (int b = 8; b < 28; ++b) EXPECT_EQ(Bit(coded.rows[0], b), Bit(coded.rows[1], b)) << b;
    // Bit 0 is the first text of the common block. It did not change, so the second row omits it
    // and the decoder takes it from the first.
    EXPECT_FALSE(Bit(coded.rows[1], 0));
    EXPECT_FALSE(Bit(coded.rows[0], 27));  // counted, never used
    // '0' is not zero: direction, conversion and both characters are sent;
    // leg 1's side (byte 0) is not, leg 2's (byte 1) is; the empty legs 3, 4 are not.
    const int sent[] = {8, 9, 10, 11, 12, 13, 16, 17, 18, 20, 21, 23};
    // Together the two lists name each bit from 8 to 26 once, 12 sent and 7 absent; bit 27 was
    // checked above.
    const int absent[] = {14, 15, 19, 22, 24, 25, 26};
    for (int b : sent) EXPECT_TRUE(Bit(coded.rows[1], b)) << b;
    for (int b : absent) EXPECT_FALSE(Bit(coded.rows[1], b)) << b;
    const auto back = DecodeSet<CKROptionReqFun0509>(DecodeTradeReq140509, coded.rows, 28);
    EXPECT_TRUE(SameBytes(rows[0], back[0]));
    EXPECT_TRUE(SameBytes(rows[1], back[1]));
}

TEST(ComboMarginRows, OrderRequestFirstRowDefaultsAreZero) {
    // Market, characters and sides absent on a first row come back as 0 / NUL.
    const Bytes bare = {0, 0, 0, 0x80};
    auto out = Zero<CKROptionReqFun0509>();
    // The 0x5A fill makes leftovers visible: a zero found below must have been written by the
    // decoder.
    std::memset(static_cast<void*>(&out), 0x5A, sizeof out);
    // The null previous row marks a first row. ASSERT ends the test on failure, so fields of a
    // failed decode are not examined.
    ASSERT_EQ(0, DecodeRow(DecodeTradeReq140509, out, nullptr, bare, 28));
    // Unary plus makes a temporary value, so the macro does not bind a reference to the record's
    // member, and characters print as numbers.
    EXPECT_EQ(0, +out.nMarket);
    EXPECT_EQ(0, +out.cChar1);
    EXPECT_EQ(0, +out.cChar2);
    EXPECT_EQ(0, +out.cLegSide[0]);
    EXPECT_EQ(0, +out.llOrderQty);
    EXPECT_EQ(0, out.szStrategyCode[0]);
    EXPECT_EQ(0, out.Common[0]);
}

TEST(ComboMarginRows, OrderRequestFromAShorterSender) {
    std::vector<CKROptionReqFun0509> rows(2, CombineOrder());
    // Fields past the cut get non-zero values, so finding them zero after decoding proves that
    // they were not read.
    for (auto& r : rows) {
        SetText(r.szCombinationId, "C0001");
        r.cLegSide[0] = r.cLegSide[3] = 1;
    }
    rows[1].llOrderQty = 5;
    // The rows are encoded with all 28 flags in four bytes but decoded as 20 fields, which would
    // need only three. Where the values start therefore cannot be worked out from the count.
    const auto back = DecodeSet<CKROptionReqFun0509>(
        DecodeTradeReq140509, EncodeSet<R::LayoutTradeReq140509>(EncodeTradeReq140509, rows).rows, 20);
    for (const auto& r : back) {
        EXPECT_EQ('H', +r.cDirection);
        EXPECT_EQ(0, +r.cChar1);  // bits 20 and later are not read
        EXPECT_EQ(0, +r.cChar2);
        for (int leg = 0; leg < 4; ++leg) EXPECT_EQ(0, +r.cLegSide[leg]);
        EXPECT_EQ(0, r.szCombinationId[0]);
    }
    // Different quantities on the two rows show that fields before the cut are still read from
    // each row.
    EXPECT_EQ(2, +back[0].llOrderQty);
    EXPECT_EQ(5, +back[1].llOrderQty);
}

TEST(ComboMarginRows, TypedFieldPresenceRule) {
    // One field at a time of the answer row, first row then a later row.
    struct Case {
        const char* what;
        void (*first)(CKROptionAnsFun0509&);
        // This is applied to a zeroed row, not to a copy of the first, so whatever it leaves alone
        // is zero on the later row.
        void (*later)(CKROptionAnsFun0509&);
        int bit;
        bool onFirst, onLater;
    };
    // Negative zero has other bytes than 0.0 but compares equal to it, so presence must be decided
    // by value. A zero after 1.25 has to be sent, or the receiver could not learn that the amount
    // was cleared.
    const Case cases[] = {
        {"'0' is sent, on every row", [](CKROptionAnsFun0509& r) { r.cDirection = '0'; },
         [](CKROptionAnsFun0509& r) { r.cDirection = '0'; }, 12, true, true},
        {"NUL is not sent", [](CKROptionAnsFun0509&) {}, [](CKROptionAnsFun0509&) {}, 12, false, false},
        {"-0.0 is zero", [](CKROptionAnsFun0509& r) { r.dAmount1 = -0.0; },
         [](CKROptionAnsFun0509& r) { r.dAmount1 = 0.0; }, 27, false, false},
        {"0.0 after a non-zero amount is sent", [](CKROptionAnsFun0509& r) { r.dAmount1 = 1.25; },
         [](CKROptionAnsFun0509& r) { r.dAmount1 = 0.0; }, 27, true, true},
        {"an empty text after a non-empty one is sent", [](CKROptionAnsFun0509& r) { SetText(r.szErrorText, "x"); },
         [](CKROptionAnsFun0509&) {}, 1, true, true},
        {"an unchanged number is sent again", [](CKROptionAnsFun0509& r) { r.nNumber7 = -1; },
         [](CKROptionAnsFun0509& r) { r.nNumber7 = -1; }, 34, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CKROptionAnsFun0509> rows(2, Zero<CKROptionAnsFun0509>());
        c.first(rows[0]);
        c.later(rows[1]);
        const CodedSet coded = EncodeSet<R::LayoutTradeAns140509>(EncodeTradeAns140509, rows);
        EXPECT_EQ(38, coded.word);
        EXPECT_EQ(c.onFirst, Bit(coded.rows[0], c.bit));
        EXPECT_EQ(c.onLater, Bit(coded.rows[1], c.bit));
        const auto back = DecodeSet<CKROptionAnsFun0509>(DecodeTradeAns140509, coded.rows, 38);
        // Only the later row is compared. In the negative-zero case the first row's amount is not
        // sent and comes back as plain 0.0, so its bytes would differ.
        EXPECT_EQ(0, std::memcmp(&rows[1], &back[1], sizeof rows[1]));
    }
}

TEST(ComboMarginRows, PositionQueryAsTheWindowSendsIt) {
    auto row = Zero<CKROptionReqFun0510>();
    SetText(row.Common + 8, 16, "8001");
    const Coded c = EncodeRow<R::LayoutTradeReq140510>(EncodeTradeReq140510, row, nullptr);
    EXPECT_EQ(16, c.word);
    // Bytes 8 to 23 of the common block are field 1. Flags run down from 0x40, so bit 1 is 0x20;
    // 16 flags take three bytes, and the last carries the 0x80 end mark.
    EXPECT_EQ(Cat({{0x20, 0x00, 0x80}, Str("8001", 16)}), c.bytes);
}

TEST(ComboMarginRows, PositionAnswerLastLegQuantity) {
    std::vector<CKROptionAnsFun0510> rows(2, Zero<CKROptionAnsFun0510>());
    for (auto& r : rows) {
        SetText(r.szStrategyCode, "KS");
        r.dMargin = 1234.5;
        r.llLegQty[3] = 4;
    }
    rows[1].llLegQty[3] = 9;
    const CodedSet coded = EncodeSet<R::LayoutTradeAns140510>(EncodeTradeAns140510, rows);
    EXPECT_EQ(27, coded.word);
    // Bit 26 is 3 * 7 + 5, so it lies in byte 3 as 0x40 >> 5 = 0x02. Adding the end mark 0x80
    // gives 0x82.
    EXPECT_EQ(0x82, coded.rows[0][3]);  // bit 26: byte 3 under 0x02
    const auto back = DecodeSet<CKROptionAnsFun0510>(DecodeTradeAns140510, coded.rows, 27);
    EXPECT_EQ(4, +back[0].llLegQty[3]);
    EXPECT_EQ(9, +back[1].llLegQty[3]);
    // A count of 26 covers bits 0 to 25, which drops just the last leg's quantity and keeps the
    // margin before it.
    const auto cut = DecodeSet<CKROptionAnsFun0510>(DecodeTradeAns140510, coded.rows, 26);
    EXPECT_EQ(0, +cut[1].llLegQty[3]);
    EXPECT_DOUBLE_EQ(1234.5, +cut[1].dMargin);
}

}  // namespace
