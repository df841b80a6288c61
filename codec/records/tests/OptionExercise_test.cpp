// Automatic-exercise agreements, covered transferable quantities and
// yesterday's positions: dates and times coded down the set, the cost price
// against 8 yuan, decimals that change after a set's first row, field counts
// larger than the bits a row uses, and the journal's reading of 140504.
#include "TradeRecOptionExerciseCoders.h"

#include "RowTestKit.h"

using namespace rowkit;
namespace R = kr::records;

namespace {

TEST(OptionExerciseRows, EveryLayoutRoundTrips) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(R::LayoutTradeReq140500, EncodeTradeReq140500, DecodeTradeReq140500, 50001),
        KR_LAYOUT_CASE(R::LayoutTradeAns140500, EncodeTradeAns140500, DecodeTradeAns140500, 50002),
        KR_LAYOUT_CASE(R::LayoutTradeReq140501, EncodeTradeReq140501, DecodeTradeReq140501, 50101),
        KR_LAYOUT_CASE(R::LayoutTradeReq140503, EncodeTradeReq140503, DecodeTradeReq140503, 50301),
        KR_LAYOUT_CASE(R::LayoutTradeAns140503, EncodeTradeAns140503, DecodeTradeAns140503, 50302),
        KR_LAYOUT_CASE(R::LayoutTradeReq140504, EncodeTradeReq140504, DecodeTradeReq140504, 50401),
        KR_LAYOUT_CASE(R::LayoutTradeAns140504, EncodeTradeAns140504, DecodeTradeAns140504, 50402),
        KR_LAYOUT_CASE(R::LayoutTradeAns140505, EncodeTradeAns140505, DecodeTradeAns140505, 50502),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

CKROptionAnsFun0503 AgreementAtDefaults() {
    auto r = Zero<CKROptionAnsFun0503>();
    r.cChar1 = '0';
    r.nDate1 = 20130101;
    r.nTime1 = 93000;
    r.nExerciseDate = 20130101;
    return r;
}

TEST(OptionExerciseRows, AgreementDatesAndTime) {
    // A first row at every default is its four bitmap bytes alone, and reads
    // back to those defaults.
    auto first = AgreementAtDefaults();
    const Coded bare = EncodeRow<R::LayoutTradeAns140503>(EncodeTradeAns140503, first, nullptr);
    EXPECT_EQ(22, bare.word);
    EXPECT_EQ((Bytes{0, 0, 0, 0x80}), bare.bytes);
    auto out = Zero<CKROptionAnsFun0503>();
    ASSERT_EQ(0, DecodeRow(DecodeTradeAns140503, out, nullptr, bare.bytes, 22));
    EXPECT_TRUE(SameBytes(first, out));

    // Later rows: the exercise date (bit 21, byte 3 under 0x40) as the difference.
    struct Case {
        const char* what;
        int32_t exerciseDate;
        Bytes row;
    };
    const int32_t prevDate = 20240326;
    const Case cases[] = {
        {"one day later", 20240327, Cat({{0, 0, 0, 0xC0}, I32(1)})},
        {"the same day", 20240326, {0, 0, 0, 0x80}},
        {"one day earlier", 20240325, Cat({{0, 0, 0, 0xC0}, I32(-1)})},
        {"next month", 20240401, Cat({{0, 0, 0, 0xC0}, I32(75)})},
    };
    auto prev = AgreementAtDefaults();
    prev.nExerciseDate = prevDate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = AgreementAtDefaults();
        row = prev;
        row.nExerciseDate = c.exerciseDate;
        const Coded coded = EncodeRow<R::LayoutTradeAns140503>(EncodeTradeAns140503, row, &prev);
        EXPECT_EQ(c.row, coded.bytes);
        auto back = Zero<CKROptionAnsFun0503>();
        ASSERT_EQ(0, DecodeRow(DecodeTradeAns140503, back, &prev, coded.bytes, 22));
        EXPECT_EQ(c.exerciseDate, +back.nExerciseDate);
    }

    // The time against 09:30:00 on the first row: bit 17 (byte 2 under 0x08).
    first.nTime1 = 93001;
    EXPECT_EQ(Cat({{0, 0, 0x08, 0x80}, I32(1)}),
              EncodeRow<R::LayoutTradeAns140503>(EncodeTradeAns140503, first, nullptr).bytes);
}

std::vector<CKROptionAnsFun0505> Positions(int n) {
    std::vector<CKROptionAnsFun0505> rows(static_cast<size_t>(n), Zero<CKROptionAnsFun0505>());
    for (auto& r : rows) {
        r.cCodeChar1 = r.cCodeChar2 = r.cPositionSide = '0';
        r.llCostPrice = 80000;
    }
    return rows;
}

TEST(OptionExerciseRows, YesterdaysPositionCostPriceAndDecimals) {
    // N = 33 gives five bitmap bytes; the cost price is bit 23 (byte 3 under 0x10).
    std::vector<CKROptionAnsFun0505> rows = Positions(2);
    CodedSet coded = EncodeSet<R::LayoutTradeAns140505>(EncodeTradeAns140505, rows);
    EXPECT_EQ(33, coded.word);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0x80}), coded.rows[0]);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0x80}), coded.rows[1]);

    rows[0].llCostPrice = rows[1].llCostPrice = 0;
    coded = EncodeSet<R::LayoutTradeAns140505>(EncodeTradeAns140505, rows);
    EXPECT_EQ(Cat({{0, 0, 0, 0x10, 0x80}, I64(-80000)}), coded.rows[0]);
    EXPECT_EQ(Cat({{0, 0, 0, 0x10, 0x80}, I64(-80000)}), coded.rows[1]);
    auto back = DecodeSet<CKROptionAnsFun0505>(DecodeTradeAns140505, coded.rows, 33);
    EXPECT_EQ(0, +back[1].llCostPrice);

    // Amount 1 (bit 21, byte 3 under 0x40): four decimals on the first row,
    // three on a later row where it changed.
    rows = Positions(2);
    rows[0].dAmount1 = 1.23456;
    rows[1].dAmount1 = 2.34567;
    coded = EncodeSet<R::LayoutTradeAns140505>(EncodeTradeAns140505, rows);
    EXPECT_EQ(Cat({{0, 0, 0, 0x40, 0x80}, Dbl(1.23456, 4)}), coded.rows[0]);
    EXPECT_EQ(Cat({{0, 0, 0, 0x40, 0x80}, Dbl(2.34567, 3)}), coded.rows[1]);
    back = DecodeSet<CKROptionAnsFun0505>(DecodeTradeAns140505, coded.rows, 33);
    EXPECT_DOUBLE_EQ(1.2346, +back[0].dAmount1);
    EXPECT_DOUBLE_EQ(2.346, +back[1].dAmount1);
}

TEST(OptionExerciseRows, YesterdaysPositionFromAShorterSender) {
    std::vector<CKROptionAnsFun0505> rows = Positions(2);
    for (auto& r : rows) {
        r.llPreviousPosition = 10, r.llAvailableQty = 8, r.llTotalPosition = 12;
        r.dAmount1 = 1.5, r.llCostPrice = 1234, r.dAmount5 = 9.25;
    }
    const auto back =
        DecodeSet<CKROptionAnsFun0505>(DecodeTradeAns140505, EncodeSet<R::LayoutTradeAns140505>(EncodeTradeAns140505, rows).rows, 20);
    for (const auto& r : back) {
        EXPECT_EQ(10, +r.llPreviousPosition);
        EXPECT_EQ(8, +r.llAvailableQty);
        EXPECT_EQ(0, +r.llTotalPosition);  // bit 20 and later are not read
        EXPECT_EQ(0.0, +r.dAmount1);
        EXPECT_EQ(0, +r.llCostPrice);      // 0, not 80000
        EXPECT_EQ(0.0, +r.dAmount5);
    }
}

// The transferable-quantity request: 19 in the word, three bitmap bytes of
// which the third never carries a field.
TEST(OptionExerciseRows, TransferableQuantityRequest) {
    auto row = Zero<CKROptionReqFun0504>();
    SetText(row.szSecurityCode, "600000");
    const Coded code = EncodeRow<R::LayoutTradeReq140504>(EncodeTradeReq140504, row, nullptr);
    EXPECT_EQ(19, code.word);
    EXPECT_EQ(Cat({{0x00, 0x03, 0x80}, Str("n", 3), Str("000", 21)}), code.bytes);

    // The row the covered-lock pane sends, and a second one, read back as the
    // journal reads them.
    std::vector<CKROptionReqFun0504> rows(2, Zero<CKROptionReqFun0504>());
    for (auto& r : rows) {
        SetText(r.Common, 8, "0");
        SetText(r.Common + 8, 16, "8001");
        SetText(r.Common + 24, 16, "12345678");
        r.nMarket = 12, r.nQueryMode = 0, r.nQueryType = 34;
        SetText(r.szShareholderAccount, "A123456789");
    }
    SetText(rows[1].szSecurityCode, "510300");
    const CodedSet coded = EncodeSet<R::LayoutTradeReq140504>(EncodeTradeReq140504, rows);
    for (const Bytes& row : coded.rows) EXPECT_EQ(0x80, row[2]);
    const auto back = DecodeSet<CKROptionReqFun0504>(DecodeTradeReq140504, coded.rows, 19);
    EXPECT_TRUE(SameBytes(rows[0], back[0]));
    EXPECT_TRUE(SameBytes(rows[1], back[1]));
    EXPECT_EQ(34, +back[1].nQueryType);
    EXPECT_STREQ("510300", back[1].szSecurityCode);
}

TEST(OptionExerciseRows, TransferableQuantityAnswerWithItsWiderCount) {
    std::vector<CKROptionAnsFun0504> rows(2, Zero<CKROptionAnsFun0504>());
    SetText(rows[0].szSecurityCode, "510050");
    rows[0].llTransferableQty = 5000;
    rows[1] = rows[0];
    rows[1].llTransferableQty = 0;
    const CodedSet coded = EncodeSet<R::LayoutTradeAns140504>(EncodeTradeAns140504, rows);
    EXPECT_EQ(12, coded.word);
    // Bit 8 (byte 1 under 0x20); nothing else after the code on row 1.
    EXPECT_EQ(Cat({{0x06, 0xA0}, Str("l", 3), Str("050", 21), I64(5000)}), coded.rows[0]);
    EXPECT_EQ(Cat({{0x00, 0xA0}, I64(0)}), coded.rows[1]);
    const auto back = DecodeSet<CKROptionAnsFun0504>(DecodeTradeAns140504, coded.rows, 12);
    EXPECT_EQ(5000, +back[0].llTransferableQty);
    EXPECT_EQ(0, +back[1].llTransferableQty);
    EXPECT_STREQ("510050", back[1].szSecurityCode);
}

TEST(OptionExerciseRows, ModifyAndDeleteShareOneRequestRow) {
    auto row = Zero<CKROptionReqFun0501>();
    row.nMarket = 12;
    SetText(row.szContractCode, "10004321");
    SetText(row.szAgreementNo, "AG0001");
    row.nTradeType = 35;
    row.nStrategyType = 1;
    row.dStrategyValue = 0.123456;
    row.llAgreementQty = 3;
    const Coded c = EncodeRow<R::LayoutTradeReq140501>(EncodeTradeReq140501, row, nullptr);
    EXPECT_EQ(18, c.word);
    // Bits 8, 11, 12 in byte 1 (0x20, 0x04, 0x02) and 14-17 in byte 2 (0x78).
    EXPECT_EQ(Cat({{0x00, 0x26, 0xF8}, I32(12), Str("10004321", 16), Str("AG0001", 24), I32(35), I32(1),
                   Dbl(0.123456, 6), I64(3)}),
              c.bytes);
    auto back = Zero<CKROptionReqFun0501>();
    ASSERT_EQ(0, DecodeRow(DecodeTradeReq140501, back, nullptr, c.bytes, 18));
    EXPECT_TRUE(SameBytes(row, back));
}

}  // namespace
