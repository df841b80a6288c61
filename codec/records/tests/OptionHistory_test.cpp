// Covered positions, covered shortages, exercise assignments and the history
// requests: dates coded down the set, end dates against the start date of the
// same row, strike prices against 8 yuan, and the sender's field count.
#include "TradeRecOptionHistoryCoders.h"

#include "RowTestKit.h"

using namespace rowkit;
namespace R = kr::records;

namespace {

TEST(OptionHistoryRows, EveryLayoutRoundTrips) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(R::LayoutTradeAns140307, EncodeTradeAns140307, DecodeTradeAns140307, 30701),
        KR_LAYOUT_CASE(R::LayoutTradeAns140309, EncodeTradeAns140309, DecodeTradeAns140309, 30901),
        KR_LAYOUT_CASE(R::LayoutTradeAns140308, EncodeTradeAns140308, DecodeTradeAns140308, 30801),
        KR_LAYOUT_CASE(R::LayoutTradeReq140320, EncodeTradeReq140320, DecodeTradeReq140320, 32001),
        KR_LAYOUT_CASE(R::LayoutTradeReq140322, EncodeTradeReq140322, DecodeTradeReq140322, 32201),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

// Start and end dates of a history request, row after row: what each row sends.
TEST(OptionHistoryRows, HistoryRequestDates) {
    struct Case {
        const char* what;
        int32_t start1, end1, start2, end2;
        Bytes row1, row2;  // the coded rows after the common block (which stays empty)
    };
    // Bits 15 (start) and 16 (end) sit in the third bitmap byte under 0x20 and 0x10.
    const Case cases[] = {
        {"one-day query on the base date sends no date", 20130101, 20130101, 20130101, 20130101,
         {0, 0, 0, 0x80}, {0, 0, 0, 0x80}},
        {"same start date twice, end one day later", 20240315, 20240316, 20240315, 20240316,
         Cat({{0, 0, 0x30, 0x80}, I32(20240315 - 20130101), I32(1)}), Cat({{0, 0, 0x10, 0x80}, I32(1)})},
        {"end four days after start in the month", 20240301, 20240305, 20240302, 20240302,
         Cat({{0, 0, 0x30, 0x80}, I32(20240301 - 20130101), I32(4)}), Cat({{0, 0, 0x20, 0x80}, I32(1)})},
        {"start moves back a month", 20240301, 20240301, 20240201, 20240229,
         Cat({{0, 0, 0x20, 0x80}, I32(20240301 - 20130101)}), Cat({{0, 0, 0x30, 0x80}, I32(-100), I32(28)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CKROptionReqFun0320> rows(2, Zero<CKROptionReqFun0320>());
        rows[0].cQueryDirection = rows[1].cQueryDirection = '0';
        rows[0].nStartDate = c.start1, rows[0].nEndDate = c.end1;
        rows[1].nStartDate = c.start2, rows[1].nEndDate = c.end2;
        const CodedSet coded = EncodeSet<R::LayoutTradeReq140320>(EncodeTradeReq140320, rows);
        EXPECT_EQ(22, coded.word);
        EXPECT_EQ(c.row1, coded.rows[0]);
        EXPECT_EQ(c.row2, coded.rows[1]);
        const auto back = DecodeSet<CKROptionReqFun0320>(DecodeTradeReq140320, coded.rows, 22);
        EXPECT_TRUE(SameBytes(rows[0], back[0]));
        EXPECT_TRUE(SameBytes(rows[1], back[1]));
    }
}

// Absent dates: the start date comes from the base or the previous row, the
// end date always from the start date of the row being read.
TEST(OptionHistoryRows, AbsentDatesOfTheExerciseHistoryRequest) {
    const Bytes bare = {0, 0, 0x80};  // 140322: N = 20, three bitmap bytes
    auto first = Zero<CKROptionReqFun0322>();
    ASSERT_EQ(0, DecodeRow(DecodeTradeReq140322, first, nullptr, bare, 20));
    EXPECT_EQ(20130101, +first.nStartDate);
    EXPECT_EQ(20130101, +first.nEndDate);
    EXPECT_EQ('0', +first.cPositionKind);
    EXPECT_EQ('0', +first.cQueryDirection);

    auto prev = Zero<CKROptionReqFun0322>();
    prev.nStartDate = 20240105;
    prev.nEndDate = 20240131;
    auto next = Zero<CKROptionReqFun0322>();
    ASSERT_EQ(0, DecodeRow(DecodeTradeReq140322, next, &prev, bare, 20));
    EXPECT_EQ(20240105, +next.nStartDate);
    EXPECT_EQ(20240105, +next.nEndDate);  // not the previous row's end date

    // End date bit 14 present with 4: four days after the restored start.
    const Bytes end4 = Cat({{0, 0, 0xC0}, I32(4)});
    ASSERT_EQ(0, DecodeRow(DecodeTradeReq140322, next, &prev, end4, 20));
    EXPECT_EQ(20240109, +next.nEndDate);
}

TEST(OptionHistoryRows, StrikePriceAgainstEightYuanOnEveryRow) {
    std::vector<CKROptionAnsFun0308> rows(3, Zero<CKROptionAnsFun0308>());
    for (auto& r : rows) {
        r.cCodeChar1 = r.cCodeChar2 = r.cPositionSide = '0';
        r.nDate = 20130101;
        r.llStrikePrice = 80000;
    }
    CodedSet coded = EncodeSet<R::LayoutTradeAns140308>(EncodeTradeAns140308, rows);
    EXPECT_EQ(25, coded.word);
    for (const Bytes& row : coded.rows) EXPECT_EQ((Bytes{0, 0, 0, 0x80}), row);

    rows[0].llStrikePrice = rows[1].llStrikePrice = 0;  // sent as -80000 on both rows
    rows[2].llStrikePrice = 80001;
    coded = EncodeSet<R::LayoutTradeAns140308>(EncodeTradeAns140308, rows);
    // Bit 19: byte 2 under 0x40 >> 5 = 0x02.
    EXPECT_EQ(Cat({{0, 0, 0x02, 0x80}, I64(-80000)}), coded.rows[0]);
    EXPECT_EQ(Cat({{0, 0, 0x02, 0x80}, I64(-80000)}), coded.rows[1]);
    EXPECT_EQ(Cat({{0, 0, 0x02, 0x80}, I64(1)}), coded.rows[2]);
    const auto back = DecodeSet<CKROptionAnsFun0308>(DecodeTradeAns140308, coded.rows, 25);
    EXPECT_EQ(0, +back[0].llStrikePrice);
    EXPECT_EQ(0, +back[1].llStrikePrice);
    EXPECT_EQ(80001, +back[2].llStrikePrice);
}

// A sender with fewer fields: what lies past its count stays as zeroed, on
// every row, without taking defaults or the previous row's values.
TEST(OptionHistoryRows, ShortFieldCountsLeaveLaterFieldsZero) {
    std::vector<CKROptionAnsFun0308> rows(2, Zero<CKROptionAnsFun0308>());
    for (auto& r : rows) {
        SetText(r.szContractCode, "10004321");
        r.cPositionSide = '1';
        r.nDate = 20240320;
        r.llExerciseQty = 5;
        r.llStrikePrice = 30000;
        r.dShortfallAmount = 12.5;
    }
    rows[1].llExerciseQty = 7;
    const CodedSet coded = EncodeSet<R::LayoutTradeAns140308>(EncodeTradeAns140308, rows);
    const auto back = DecodeSet<CKROptionAnsFun0308>(DecodeTradeAns140308, coded.rows, 19);
    for (const auto& r : back) {
        EXPECT_STREQ("10004321", r.szContractCode);
        EXPECT_EQ('1', +r.cPositionSide);
        EXPECT_EQ(20240320, +r.nDate);
        EXPECT_EQ(0, +r.llStrikePrice);  // bit 19 not read: 0, not 80000
        EXPECT_EQ(0.0, +r.dShortfallAmount);
    }
    EXPECT_EQ(5, +back[0].llExerciseQty);
    EXPECT_EQ(7, +back[1].llExerciseQty);

    // A shortage set sent with the covered-position count 14: quantity 3 stays 0.
    std::vector<CKROptionAnsFun0309> shortage(2, Zero<CKROptionAnsFun0309>());
    shortage[0].cCodeChar = shortage[1].cCodeChar = '0';
    shortage[0].llShortfallQty = 300, shortage[0].llQuantity3 = 9;
    shortage[1].llShortfallQty = 200, shortage[1].llQuantity3 = 9;
    const auto cut = DecodeSet<CKROptionAnsFun0309>(
        DecodeTradeAns140309, EncodeSet<R::LayoutTradeAns140309>(EncodeTradeAns140309, shortage).rows, 14);
    EXPECT_EQ(300, +cut[0].llShortfallQty);
    EXPECT_EQ(200, +cut[1].llShortfallQty);
    EXPECT_EQ(0, +cut[0].llQuantity3);
    EXPECT_EQ(0, +cut[1].llQuantity3);
}

TEST(OptionHistoryRows, CoveredPositionQuantities) {
    std::vector<CKROptionAnsFun0307> rows(2, Zero<CKROptionAnsFun0307>());
    rows[0].cCodeChar = rows[1].cCodeChar = '0';
    SetText(rows[0].szSecurityCode, "510050");
    SetText(rows[1].szSecurityCode, "510050");
    rows[1].llCoveredLockedQty = 10000;  // from 0: present
    const CodedSet coded = EncodeSet<R::LayoutTradeAns140307>(EncodeTradeAns140307, rows);
    // First row: only the code, prefix letter 'l' ("510") and the remainder "050".
    EXPECT_EQ(Cat({{0x03, 0x80}, Str("l", 3), Str("050", 21)}), coded.rows[0]);
    EXPECT_EQ(Cat({{0x00, 0x82}, I64(10000)}), coded.rows[1]);  // bit 12

    // A later row whose quantity drops back to 0 sends the 0.
    rows[0] = rows[1];
    rows[1].llCoveredLockedQty = 0;
    const CodedSet drop = EncodeSet<R::LayoutTradeAns140307>(EncodeTradeAns140307, rows);
    EXPECT_EQ(Cat({{0x00, 0x82}, I64(0)}), drop.rows[1]);

    // A first row with no bit set: empty texts, code character '0', quantities 0.
    auto out = Zero<CKROptionAnsFun0307>();
    std::memset(static_cast<void*>(&out), 0, sizeof out);
    ASSERT_EQ(0, DecodeRow(DecodeTradeAns140307, out, nullptr, Bytes{0x00, 0x80}, 14));
    EXPECT_EQ('0', +out.cCodeChar);
    EXPECT_EQ(0, +out.llLockableQty);
    EXPECT_EQ(0, out.szSecurityCode[0]);
}

}  // namespace
