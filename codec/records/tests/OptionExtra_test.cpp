// The three record sets of 140506, the paged query 140507 and the fund
// allocation 140508: a number coded as differences, first-row defaults other
// than zero, decimals that change after a set's first row, the 32772-byte row,
// the typed-field rows and the first-row amount threshold.
#include "TradeRecOptionExtraCoders.h"

#include "RowTestKit.h"

using namespace rowkit;
namespace R = kr::records;

namespace {

// The 140508 amount is sent on a set's first row only above 0.000005.
void PositiveFirstAmount(CKROptionReqFun0508& r, bool first) {
    double a;
    std::memcpy(&a, &r.dAmount, sizeof a);
    if (first && !(a > 5e-06)) {
        a = 0.0;
        std::memcpy(&r.dAmount, &a, sizeof a);
    }
}

TEST(OptionExtraRows, EveryLayoutRoundTrips) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(R::LayoutTradeAns140506, EncodeTradeAns140506, DecodeTradeAns140506, 50601),
        KR_LAYOUT_CASE(R::LayoutTradeAns140506Set3, EncodeTradeAns140506Set3, DecodeTradeAns140506Set3, 50603),
        KR_LAYOUT_CASE(R::LayoutTradeReq140507, EncodeTradeReq140507, DecodeTradeReq140507, 50701),
        KR_LAYOUT_CASE(R::LayoutTradeAns140507, EncodeTradeAns140507, DecodeTradeAns140507, 50702),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
    CheckRoundTrip<R::LayoutTradeAns140506Set2>(EncodeTradeAns140506Set2, DecodeTradeAns140506Set2, 50602, 12);
    CheckRoundTrip<R::LayoutTradeReq140508>(EncodeTradeReq140508, DecodeTradeReq140508, 50801, 40, PositiveFirstAmount);
}

TEST(OptionExtraRows, SetOneNumberAsDifferences) {
    const int32_t values[] = {7, 10, 10, 4};
    const Bytes sent[] = {Cat({{0x88}, I32(7)}), Cat({{0x88}, I32(3)}), {0x80}, Cat({{0x88}, I32(-6)})};
    std::vector<CKROptionAnsFun0506> rows(4, Zero<CKROptionAnsFun0506>());
    for (int i = 0; i < 4; ++i) rows[static_cast<size_t>(i)].nNumber1 = values[i];
    const CodedSet coded = EncodeSet<R::LayoutTradeAns140506>(EncodeTradeAns140506, rows);
    const auto back = DecodeSet<CKROptionAnsFun0506>(DecodeTradeAns140506, coded.rows, 5);
    EXPECT_EQ(5, coded.word);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i], coded.rows[static_cast<size_t>(i)]) << "row " << i;
        EXPECT_EQ(values[i], +back[static_cast<size_t>(i)].nNumber1) << "row " << i;
    }
}

CKROptionAnsFun0506Set3 SetThreeAtDefaults() {
    auto r = Zero<CKROptionAnsFun0506Set3>();
    r.nMarket = 12;
    r.nNumber1 = 5;
    r.cChar1 = '0';
    return r;
}

TEST(OptionExtraRows, SetThreeDefaultsAndBitmap) {
    auto row = SetThreeAtDefaults();
    Coded c = EncodeRow<R::LayoutTradeAns140506Set3>(EncodeTradeAns140506Set3, row, nullptr);
    EXPECT_EQ(45, c.word);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 0x80}), c.bytes);
    auto out = Zero<CKROptionAnsFun0506Set3>();
    ASSERT_EQ(0, DecodeRow(DecodeTradeAns140506Set3, out, nullptr, c.bytes, 45));
    EXPECT_TRUE(SameBytes(row, out));

    // A market of 0 is sent (bit 3), as 0; the last three numbers sit in the
    // seventh byte under 0x40, 0x20 and 0x10.
    row.nMarket = 0;
    row.nNumbers[7] = 1, row.nNumbers[8] = 2, row.nNumbers[9] = 3;
    c = EncodeRow<R::LayoutTradeAns140506Set3>(EncodeTradeAns140506Set3, row, nullptr);
    EXPECT_EQ(Cat({{0x08, 0, 0, 0, 0, 0, 0xF0}, I32(0), I32(1), I32(2), I32(3)}), c.bytes);
    ASSERT_EQ(0, DecodeRow(DecodeTradeAns140506Set3, out, nullptr, c.bytes, 45));
    EXPECT_TRUE(SameBytes(row, out));
}

TEST(OptionExtraRows, SetThreeAmountDecimalsAndNegativeFirstRows) {
    std::vector<CKROptionAnsFun0506Set3> rows(2, SetThreeAtDefaults());
    rows[0].dAmount1 = 1.23456;
    rows[1].dAmount1 = 2.34567;
    // Bit 18: byte 2 under 0x04.
    CodedSet coded = EncodeSet<R::LayoutTradeAns140506Set3>(EncodeTradeAns140506Set3, rows);
    EXPECT_EQ(Cat({{0, 0, 0x04, 0, 0, 0, 0x80}, Dbl(1.23456, 3)}), coded.rows[0]);
    EXPECT_EQ(Cat({{0, 0, 0x04, 0, 0, 0, 0x80}, Dbl(2.34567, 4)}), coded.rows[1]);
    auto back = DecodeSet<CKROptionAnsFun0506Set3>(DecodeTradeAns140506Set3, coded.rows, 45);
    EXPECT_DOUBLE_EQ(1.235, +back[0].dAmount1);
    EXPECT_DOUBLE_EQ(2.3457, +back[1].dAmount1);

    // Negative amounts, quantities and numbers on a first row arrive intact.
    rows.assign(1, SetThreeAtDefaults());
    rows[0].dAmount2 = -3.5;
    rows[0].llQuantity1 = -100;
    rows[0].dAmounts[13] = -0.25;
    rows[0].nNumbers[0] = -7;
    coded = EncodeSet<R::LayoutTradeAns140506Set3>(EncodeTradeAns140506Set3, rows);
    back = DecodeSet<CKROptionAnsFun0506Set3>(DecodeTradeAns140506Set3, coded.rows, 45);
    EXPECT_TRUE(SameBytes(rows[0], back[0]));
}

TEST(OptionExtraRows, SetThreeFromAShorterSender) {
    std::vector<CKROptionAnsFun0506Set3> rows(2, SetThreeAtDefaults());
    for (auto& r : rows) {
        for (int i = 0; i < 10; ++i) r.nNumbers[i] = 100 + i;
        r.dAmounts[13] = 1.5;  // bit 34, the last one a count of 35 reads
    }
    const CodedSet coded = EncodeSet<R::LayoutTradeAns140506Set3>(EncodeTradeAns140506Set3, rows);
    const auto cut = DecodeSet<CKROptionAnsFun0506Set3>(DecodeTradeAns140506Set3, coded.rows, 35);
    const auto full = DecodeSet<CKROptionAnsFun0506Set3>(DecodeTradeAns140506Set3, coded.rows, 45);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(1.5, +cut[i].dAmounts[13]);
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(0, +cut[i].nNumbers[k]);
            EXPECT_EQ(100 + k, +full[i].nNumbers[k]);
        }
    }
}

// Set 2: one text of up to 32767 characters in a 32772-byte row.
TEST(OptionExtraRows, SetTwoLongText) {
    std::vector<CKROptionAnsFun0506Set2> rows(2, Zero<CKROptionAnsFun0506Set2>());
    rows[0].nNumber1 = 1;
    std::memset(rows[0].szLongText, 'x', 32767);
    rows[0].szLongText[100] = static_cast<char>(0xD6);  // GBK bytes pass as they are
    rows[0].szLongText[101] = static_cast<char>(0xD0);
    rows[1] = rows[0];
    const CodedSet coded = EncodeSet<R::LayoutTradeAns140506Set2>(EncodeTradeAns140506Set2, rows);
    EXPECT_EQ(2, coded.word);
    // Within the room the body coder gives a row: its record size plus 16.
    EXPECT_LE(coded.rows[0].size(), sizeof(CKROptionAnsFun0506Set2) + 16);
    EXPECT_EQ(Cat({{0xE0}, I32(1), Str(rows[0].szLongText, 32768)}), coded.rows[0]);
    EXPECT_EQ((Bytes{0x80}), coded.rows[1]);
    auto back = DecodeSet<CKROptionAnsFun0506Set2>(DecodeTradeAns140506Set2, coded.rows, 2);
    EXPECT_TRUE(SameBytes(rows[0], back[0]));
    EXPECT_TRUE(SameBytes(rows[1], back[1]));

    // Absent on a later row, the whole 32768-byte buffer is copied, bytes
    // behind the terminator included.
    auto prev = Zero<CKROptionAnsFun0506Set2>();
    std::memcpy(prev.szLongText, "short", 6);
    prev.szLongText[32767] = 'z';
    auto out = Zero<CKROptionAnsFun0506Set2>();
    ASSERT_EQ(0, DecodeRow(DecodeTradeAns140506Set2, out, &prev, Bytes{0x80}, 2));
    EXPECT_TRUE(SameBytes(prev, out));
}

void FillEveryAnswerField(CKROptionAnsFun0507& r) {
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    SetText(r.szAccountText1, "a");
    SetText(r.szAccountText2, "b");
    SetText(r.szFundAccount, "c");
    r.nMarket = 12;
    SetText(r.szShareholderAccount, "d");
    SetText(r.szSeat, "e");
    SetText(r.szSecurityCode, "510050");
    for (char* t : {r.szText1, r.szText3, r.szText5, r.szText6, r.szText7}) SetText(t, 24, "t24");
    SetText(r.szText2, "t16");
    SetText(r.szText4, "t40");
    SetText(r.szPositionString, "p1");
    SetText(r.szPositionString + 8, 10, "p2");
    SetText(r.szPositionString + 18, 22, "p3");
    r.cChar1 = '0', r.cChar2 = 'A', r.cChar3 = 1;
    r.nNumber1 = 1, r.nNumber2 = -2, r.nNumber3 = 3, r.nNumber4 = 4, r.nNumber5 = 5, r.nNumber6 = 6;
    SetText(r.szText8, "t32");
    for (int i = 0; i < 5; ++i) r.llQuantities[i] = 10 + i;
    r.dAmount1 = 1.5, r.dAmount2 = 2.5, r.dAmount3 = -3.5, r.dAmount4 = 4.5;
    r.llQuantity6 = 600;
    for (int i = 0; i < 6; ++i) r.dAmounts[i] = (i + 1) / 10000.0;
    SetText(r.szRemark, "remark");
}

TEST(OptionExtraRows, PagedAnswerSendsNonZeroFieldsOnEveryRow) {
    std::vector<CKROptionAnsFun0507> rows(2);
    FillEveryAnswerField(rows[0]);
    rows[1] = rows[0];
    CodedSet coded = EncodeSet<R::LayoutTradeAns140507>(EncodeTradeAns140507, rows);
    EXPECT_EQ(45, coded.word);
    // Every typed field again; the security code and the position string follow
    // their own rule and are left out of the repeated row.
    for (int b = 0; b < 45; ++b) {
        const bool group = b == 6 || b == 7 || (b >= 12 && b <= 14);
        EXPECT_TRUE(Bit(coded.rows[0], b)) << b;
        EXPECT_EQ(!group, Bit(coded.rows[1], b)) << b;
    }
    EXPECT_EQ(0xF0, coded.rows[0][6]);  // bits 42-44 and the end mark
    auto back = DecodeSet<CKROptionAnsFun0507>(DecodeTradeAns140507, coded.rows, 45);
    EXPECT_TRUE(SameBytes(rows[1], back[1]));

    // All zero: only the bitmap, on a first row and after a zero row.
    std::memset(static_cast<void*>(rows.data()), 0, sizeof(CKROptionAnsFun0507) * 2);
    coded = EncodeSet<R::LayoutTradeAns140507>(EncodeTradeAns140507, rows);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 0x80}), coded.rows[0]);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 0x80}), coded.rows[1]);

    // A value that drops to zero is sent as zero and replaces the previous one.
    FillEveryAnswerField(rows[0]);
    rows[1] = rows[0];
    rows[1].llQuantity6 = 0;
    rows[1].szRemark[0] = 0;
    coded = EncodeSet<R::LayoutTradeAns140507>(EncodeTradeAns140507, rows);
    EXPECT_TRUE(Bit(coded.rows[1], 37));
    EXPECT_TRUE(Bit(coded.rows[1], 44));
    back = DecodeSet<CKROptionAnsFun0507>(DecodeTradeAns140507, coded.rows, 45);
    EXPECT_EQ(0, +back[1].llQuantity6);
    EXPECT_EQ(0, back[1].szRemark[0]);
}

TEST(OptionExtraRows, PagedAnswerRestoresTextsUpToTheirTerminator) {
    auto prev = Zero<CKROptionAnsFun0507>();
    FillEveryAnswerField(prev);
    prev.szRemark[100] = 'G';  // behind the terminator: not part of the text
    prev.szText1[20] = 'G';
    const Bytes bare = {0, 0, 0, 0, 0, 0, 0x80};
    auto out = Zero<CKROptionAnsFun0507>();
    ASSERT_EQ(0, DecodeRow(DecodeTradeAns140507, out, &prev, bare, 45));
    EXPECT_STREQ("remark", out.szRemark);
    EXPECT_EQ(0, out.szRemark[100]);
    EXPECT_EQ(0, out.szText1[20]);
    EXPECT_EQ(600, +out.llQuantity6);
    EXPECT_DOUBLE_EQ(-3.5, +out.dAmount3);
    EXPECT_STREQ("510050", out.szSecurityCode);
    EXPECT_STREQ("p3", out.szPositionString + 18);

    // The same bitmap on a first row: an all-zero record.
    auto first = Zero<CKROptionAnsFun0507>();
    ASSERT_EQ(0, DecodeRow(DecodeTradeAns140507, first, nullptr, bare, 45));
    EXPECT_TRUE(SameBytes(Zero<CKROptionAnsFun0507>(), first));
}

TEST(OptionExtraRows, PagedRequestCarriesItsPositionString) {
    auto row = Zero<CKROptionReqFun0507>();
    row.cPagingDirection = '1';
    row.nRowCount = 50;
    SetText(row.szPositionString, 8, "k1");
    SetText(row.szPositionString + 8, 10, "k2");
    SetText(row.szPositionString + 18, 22, "k3");
    const Coded c = EncodeRow<R::LayoutTradeReq140507>(EncodeTradeReq140507, row, nullptr);
    EXPECT_EQ(19, c.word);
    // Bits 14-18: byte 2 under 0x40, 0x20, 0x10, 0x08, 0x04.
    EXPECT_EQ(Cat({{0, 0, 0xFC}, {'1'}, I32(50), Str("k1", 8), Str("k2", 10), Str("k3", 22)}), c.bytes);
    auto back = Zero<CKROptionReqFun0507>();
    ASSERT_EQ(0, DecodeRow(DecodeTradeReq140507, back, nullptr, c.bytes, 19));
    EXPECT_TRUE(SameBytes(row, back));
}

// The allocation request: the journal writes it and reads it back.
TEST(OptionExtraRows, FundAllocationRequest) {
    struct Case {
        const char* what;
        char direction;
        double amount;
        Bytes row;        // coded as a set's first row (empty common block)
        double restored;  // the amount read back
    };
    const Case cases[] = {
        {"into the main system, 100.00", 0, 100.0, Cat({{0x00, 0x88}, Dbl(100.0, 2)}), 100.0},
        {"out to the fast system, 0.01", 1, 0.01, Cat({{0x00, 0xA8}, {1}, Dbl(0.01, 2)}), 0.01},
        {"an amount of 0.000005 stays out", 0, 5e-06, {0x00, 0x80}, 0.0},
        {"a negative amount stays out", 0, -5.0, {0x00, 0x80}, 0.0},
        {"rounded to cents", 0, 12.345, Cat({{0x00, 0x88}, Dbl(12.345, 2)}), 12.35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = Zero<CKROptionReqFun0508>();
        row.cDirection = c.direction;
        row.cCurrency = '0';
        row.dAmount = c.amount;
        const Coded coded = EncodeRow<R::LayoutTradeReq140508>(EncodeTradeReq140508, row, nullptr);
        EXPECT_EQ(11, coded.word);
        EXPECT_EQ(c.row, coded.bytes);
        auto back = Zero<CKROptionReqFun0508>();
        ASSERT_EQ(0, DecodeRow(DecodeTradeReq140508, back, nullptr, coded.bytes, 11));
        EXPECT_EQ(c.direction, +back.cDirection);
        EXPECT_EQ('0', +back.cCurrency);
        EXPECT_DOUBLE_EQ(c.restored, +back.dAmount);
    }

    // After the first row the amount goes whenever it changed, whatever its sign.
    std::vector<CKROptionReqFun0508> rows(3, Zero<CKROptionReqFun0508>());
    rows[0].cCurrency = '1', rows[0].dAmount = 10.0;
    rows[1] = rows[0], rows[1].dAmount = -2.0;
    rows[2] = rows[1], rows[2].cCurrency = '2';
    const CodedSet coded = EncodeSet<R::LayoutTradeReq140508>(EncodeTradeReq140508, rows);
    EXPECT_EQ(Cat({{0x00, 0x98}, {'1'}, Dbl(10.0, 2)}), coded.rows[0]);
    EXPECT_EQ(Cat({{0x00, 0x88}, Dbl(-2.0, 2)}), coded.rows[1]);
    EXPECT_EQ(Cat({{0x00, 0x90}, {'2'}}), coded.rows[2]);
    const auto back = DecodeSet<CKROptionReqFun0508>(DecodeTradeReq140508, coded.rows, 11);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(SameBytes(rows[i], back[i])) << i;
}

}  // namespace
