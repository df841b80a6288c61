// Option bank account and bank transfer rows.
#include <gtest/gtest.h>

#include "RowTestKit.h"
#include "TradeRecOptionBankCoders.h"

using namespace rowkit;
namespace R = kr::records;

namespace {

TEST(OptionBankRows, EveryLayoutRoundTripsAndStaysInsideItsRow) {
    const LayoutCase cases[] = {
        KR_LAYOUT_CASE(R::LayoutTradeReq140400, EncodeTradeReq140400, DecodeTradeReq140400),
        KR_LAYOUT_CASE(R::LayoutTradeAns140400, EncodeTradeAns140400, DecodeTradeAns140400),
        KR_LAYOUT_CASE(R::LayoutTradeReq140402, EncodeTradeReq140402, DecodeTradeReq140402),
        KR_LAYOUT_CASE(R::LayoutTradeAns140402, EncodeTradeAns140402, DecodeTradeAns140402),
        KR_LAYOUT_CASE(R::LayoutTradeReq140403, EncodeTradeReq140403, DecodeTradeReq140403),
        KR_LAYOUT_CASE(R::LayoutTradeAns140403, EncodeTradeAns140403, DecodeTradeAns140403),
    };
    for (const LayoutCase& c : cases) EXPECT_EQ("", c.check()) << c.name;
}

CKROptionReqFun0402 TransferRequest(int32_t op, double amount, const char* bankPwd, const char* fundPwd) {
    CKROptionReqFun0402 r = Zero<CKROptionReqFun0402>();
    SetText(r.szBankCode, "B01");
    SetText(r.szBankAccount, "6222");
    r.cCurrency = '0';
    r.nBankType = 1;
    r.nInitDirection = 2;
    r.nOperationType = op;
    SetText(r.szBankPassword, bankPwd);
    SetText(r.szFundPassword, fundPwd);
    r.dTransferAmount = amount;
    return r;
}

// A transfer sends its passwords like any text and its amount; a balance query
// of amount 0.0 sends no amount.
TEST(OptionBankRows, TransferAndBalanceQueryRequests) {
    struct Case {
        const char* name;
        CKROptionReqFun0402 row;
        Bytes want;
    } const cases[] = {
        {"bank to broker", TransferRequest(1, 2500.5, "b-pass", "f-pass"),
         Wire(17)
             .Str(8, "B01", 16)
             .Str(9, "6222", 32)
             .I32(11, 1)
             .I32(12, 2)
             .I32(13, 1)
             .Str(14, "b-pass", 32)
             .Str(15, "f-pass", 32)
             .Dbl(16, 2500.5, 3)
             .Get()},
        {"balance query", TransferRequest(3, 0.0, "b-pass", ""),
         Wire(17).Str(8, "B01", 16).Str(9, "6222", 32).I32(11, 1).I32(12, 2).I32(13, 3).Str(14, "b-pass", 32).Get()},
    };
    for (const Case& c : cases) {
        const Coded coded = EncodeRow(EncodeTradeReq140402, c.row, nullptr);
        EXPECT_EQ(17, coded.word) << c.name;
        EXPECT_EQ(Hex(c.want), Hex(coded.bytes)) << c.name;
        EXPECT_TRUE(SameBytes(c.row, Decode<CKROptionReqFun0402>(DecodeTradeReq140402, coded.bytes, nullptr, 17)))
            << c.name;
    }

    // A count of 13 leaves operation type, both passwords and the amount zero.
    const Bytes w = EncodeRow(EncodeTradeReq140402, cases[0].row, nullptr).bytes;
    const CKROptionReqFun0402 cut = Decode<CKROptionReqFun0402>(DecodeTradeReq140402, w, nullptr, 13);
    EXPECT_EQ(2, +cut.nInitDirection);
    EXPECT_EQ(0, +cut.nOperationType);
    EXPECT_EQ(0, cut.szBankPassword[0]);
    EXPECT_EQ(0, cut.szFundPassword[0]);
    EXPECT_EQ(0.0, +cut.dTransferAmount);
}

TEST(OptionBankRows, AccountQueryRequests) {
    // A zero-filled row writes its NUL currency.
    const CKROptionReqFun0400 zero = Zero<CKROptionReqFun0400>();
    EXPECT_EQ(Hex(Wire(11).Chr(9, 0).Get()), Hex(EncodeRow(EncodeTradeReq140400, zero, nullptr).bytes));

    // The history request with both integers zero codes like the account query.
    CKROptionReqFun0400 q = Zero<CKROptionReqFun0400>();
    SetText(q.Common, "0001");
    q.nQueryMode = 1;
    q.cCurrency = '1';
    SetText(q.szBankCode, "B07");
    CKROptionReqFun0403 h = Zero<CKROptionReqFun0403>();
    std::memcpy(&h, &q, sizeof q);
    const Coded c0 = EncodeRow(EncodeTradeReq140400, q, nullptr), c3 = EncodeRow(EncodeTradeReq140403, h, nullptr);
    EXPECT_EQ(Hex(c0.bytes), Hex(c3.bytes));
    EXPECT_EQ(11, c0.word);
    EXPECT_EQ(13, c3.word);
    // The integers: non-zero on a first row, changed on later rows, no constant.
    CKROptionReqFun0403 h2 = h;
    h2.nInteger2 = -4;
    EXPECT_EQ(Hex(Wire(13).I32(12, -4).Get()), Hex(EncodeRow(EncodeTradeReq140403, h2, &h).bytes));
}

CKROptionAnsFun0403 HistoryRow(int32_t date, int32_t time) {
    CKROptionAnsFun0403 r = Zero<CKROptionAnsFun0403>();
    r.cCurrency = '0';
    r.nDate = date;
    r.nTime = time;
    return r;
}

// History dates and times run down the set; the yyyymmdd difference is plain
// integer arithmetic.
TEST(OptionBankRows, HistoryDatesAndTimes) {
    const CKROptionAnsFun0403 rows[] = {HistoryRow(20130101, 93000), HistoryRow(20130101, 93005),
                                        HistoryRow(20130102, 93001), HistoryRow(20130201, 92959)};
    const Bytes want[] = {Wire(17).Get(), Wire(17).I32(12, 5).Get(), Wire(17).I32(11, 1).I32(12, -4).Get(),
                              Wire(17).I32(11, 99).I32(12, -42).Get()};
    CKROptionAnsFun0403 out[4];
    for (int i = 0; i < 4; ++i) {
        const Bytes wire = EncodeRow(EncodeTradeAns140403, rows[i], i ? &rows[i - 1] : nullptr).bytes;
        EXPECT_EQ(Hex(want[i]), Hex(wire)) << "row " << i;
        out[i] = Decode<CKROptionAnsFun0403>(DecodeTradeAns140403, wire, i ? &out[i - 1] : nullptr, 17);
        EXPECT_TRUE(SameBytes(rows[i], out[i])) << "row " << i;
    }
    // A bare first row: empty texts, currency '0', zeros, 20130101 and 93000.
    EXPECT_TRUE(SameBytes(rows[0], Decode<CKROptionAnsFun0403>(DecodeTradeAns140403, Wire(17).Get(), nullptr, 17)));
}

// Absent texts on later rows copy the previous row's whole buffer; a failed
// transfer answer keeps the previous remark.
TEST(OptionBankRows, LaterRowsCopyWholeTextBuffers) {
    CKROptionAnsFun0402 a = Zero<CKROptionAnsFun0402>();
    a.cCurrency = '0';
    SetText(a.szRemark, "ok");
    a.szRemark[10] = 'x';  // a byte behind the terminator
    const CKROptionAnsFun0402 b =
        Decode<CKROptionAnsFun0402>(DecodeTradeAns140402, Wire(12).I32(0, 17).Str(1, "refused", 96).Get(), &a, 12);
    EXPECT_EQ(17, +b.nResult);
    EXPECT_STREQ("refused", b.szResultMsg);
    EXPECT_EQ(0, std::memcmp(a.szRemark, b.szRemark, sizeof a.szRemark));
}

}  // namespace
