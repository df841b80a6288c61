/*
 * Checks the request and answer head coders at byte level: heads are built with known values,
 * encoded, compared with the exact bitmap bytes expected, then decoded and compared bytewise with
 * the input. Request heads are raw 72-byte blocks addressed by offset, while answer heads use
 * their struct. The bitmap carries seven fields per byte, field 0 under 0x40, and its last byte is
 * marked with 0x80. A first row is coded against fixed defaults and a later one against the
 * previous head, so the expected bits depend on which of the two a test passes.
 */
#include "TradeHeadCoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RowLayout.h"
#include "TradeFrames.h"

using namespace kr::row;

namespace {

// The request head by offsets (72 bytes).
struct ReqHead {
    unsigned char b[72] = {};
    void I32(int off, int32_t v) { std::memcpy(b + off, &v, 4); }
    // Copied bytewise so that an offset that is no multiple of eight needs no aligned access.
    void I64(int off, int64_t v) { std::memcpy(b + off, &v, 8); }
    int32_t I32(int off) const {
        int32_t v;
        std::memcpy(&v, b + off, 4);
        return v;
    }
};

// A null prev encodes a first row. The encoder has to move cur and add to len by the same amount,
// which is checked here before the buffer is cut to the written length. word, when given, receives
// the field count.
std::vector<unsigned char> EncodeReq(const ReqHead& h, const ReqHead* prev, int32_t* word = nullptr) {
    std::vector<unsigned char> buf(static_cast<size_t>(kTradeReqHeadMaxRow), 0);
    unsigned char* cur = buf.data();
    int len = 0;
    unsigned char w[4] = {};
    EXPECT_EQ(0, EncodeTradeReqHead(w, &len, &cur, h.b, prev ? prev->b : nullptr));
    EXPECT_EQ(len, cur - buf.data());
    if (word) *word = GetWord(w);
    buf.resize(static_cast<size_t>(len));
    return buf;
}

// The record count at offset 64 holds its default of 1, so its bit stays clear in a first row; the
// date, time and function number differ from their defaults and must be sent.
ReqHead OrderHead() {
    ReqHead h;
    h.I32(0, 72);
    h.I32(12, 20260312);
    h.I32(16, 101530250);
    const unsigned char addr[4] = {10, 1, 2, 3};
    std::memcpy(h.b + 20, addr, 4);
    std::memcpy(h.b + 32, "00163E0A1B2C", 12);
    std::memcpy(h.b + 48, "R1", 2);
    h.I32(60, 140200);
    h.I32(64, 1);
    h.I32(68, 338);
    return h;
}

}  // namespace

TEST(TradeReqHead, TheOrderHeadExample) {
    const ReqHead h = OrderHead();
    int32_t word = 0;
    const std::vector<unsigned char> row = EncodeReq(h, nullptr, &word);
    EXPECT_EQ(11, word);
    ASSERT_GE(row.size(), 4u);
    // 0x5F is 0x40 plus 0x1F, so fields 0 and 2 to 6 are present. In the next byte 0xA8 is the
    // 0x80 end mark plus 0x20 and 0x08, fields 8 and 10.
    EXPECT_EQ(0x5F, row[0]);
    EXPECT_EQ(0xA8, row[1]);
    int32_t f0 = 0;
    EXPECT_EQ(2, PackCore_Quick_Decode_INT32(row.data() + 2, row.data() + row.size(), &f0));
    // The head size travels as its distance from 196: 72 - 196 = -124.
    EXPECT_EQ(-124, f0);

    ReqHead back;
    EXPECT_EQ(0, DecodeTradeReqHead(row.data(), static_cast<int>(row.size()), 11, back.b, nullptr));
    EXPECT_EQ(0, std::memcmp(h.b, back.b, 72));
    // Field 8 carries 40200: decode the function number alone from a head
    // whose only changed field it is.
    ReqHead fn;
    // These values are the first-row defaults, which keeps the fields ahead of the function number
    // absent except field 4.
    fn.I32(0, 196);
    fn.I32(12, 20130101);
    fn.I32(16, 93000000);
    fn.I32(60, 140200);
    fn.I32(64, 1);
    const std::vector<unsigned char> r2 = EncodeReq(fn, nullptr);
    EXPECT_EQ(0x04, r2[0]);  // only field 4, always sent
    EXPECT_EQ(0xA0, r2[1]);  // field 8
    int32_t f8 = 0;
    // Skips two bitmap bytes and the twelve bytes of field 4. The value is 140200 - 100000 =
    // 40200.
    PackCore_Quick_Decode_INT32(r2.data() + 2 + 12, r2.data() + r2.size(), &f8);
    EXPECT_EQ(40200, f8);
}

TEST(TradeReqHead, AllZeroStationAddressIsStillSentAndDefaultsFillAbsentFields) {
    ReqHead h;
    h.I32(0, 196);
    h.I32(12, 20130101);
    h.I32(16, 93000000);
    h.I32(60, 100000);
    h.I32(64, 1);
    const std::vector<unsigned char> row = EncodeReq(h, nullptr);
    ASSERT_EQ(2u + 12u, row.size());
    EXPECT_EQ(0x04, row[0]);
    EXPECT_EQ(0x80, row[1]);
    ReqHead back;
    EXPECT_EQ(0, DecodeTradeReqHead(row.data(), static_cast<int>(row.size()), 11, back.b, nullptr));
    EXPECT_EQ(0, std::memcmp(h.b, back.b, 72));
}

TEST(TradeReqHead, ShortFieldCountsAndEmptyRows) {
    const ReqHead h = OrderHead();
    const std::vector<unsigned char> row = EncodeReq(h, nullptr);
    // Announced with 8 fields: function number, record count and size stay 0.
    ReqHead back;
    EXPECT_EQ(0, DecodeTradeReqHead(row.data(), static_cast<int>(row.size()), 8, back.b, nullptr));
    // Fields 0 to 7 lie below offset 60. Fields past the announced count are not even given their
    // defaults, so the record count reads 0 and not 1.
    EXPECT_EQ(0, std::memcmp(h.b, back.b, 60));
    EXPECT_EQ(0, back.I32(60));
    EXPECT_EQ(0, back.I32(64));
    EXPECT_EQ(0, back.I32(68));
    // A head row that leaves field 0 absent decodes with head size 196; a row
    // without any marker decodes as every field at its default.
    const unsigned char bare[] = {0x00, 0x80};
    ReqHead d;
    EXPECT_EQ(0, DecodeTradeReqHead(bare, 2, 11, d.b, nullptr));
    EXPECT_EQ(196, d.I32(0));
    EXPECT_EQ(20130101, d.I32(12));
    EXPECT_EQ(93000000, d.I32(16));
    EXPECT_EQ(100000, d.I32(60));
    EXPECT_EQ(1, d.I32(64));
    // Every cut of the row is refused without reading past it.
    for (size_t cut = 2; cut < row.size(); ++cut) {
        // Starting at two bytes keeps the bitmap whole, so the cut always falls in the field data.
        std::vector<unsigned char> part(row.begin(), row.begin() + cut);
        ReqHead t;
        EXPECT_EQ(kRowMalformed, DecodeTradeReqHead(part.data(), static_cast<int>(cut), 11, t.b, nullptr)) << cut;
    }
}

TEST(TradeReqHead, AgainstAPreviousHeadForTheJournal) {
    const ReqHead a = OrderHead();
    ReqHead b = a;
    b.I32(16, a.I32(16) + 1);  // one millisecond later
    b.I32(64, 3);              // three records
    const std::vector<unsigned char> row = EncodeReq(b, &a);
    // Field 4, sent on every first row, is absent here because it equals the previous head's.
    EXPECT_EQ(0x08, row[0]);  // field 3 only
    EXPECT_EQ(0x90, row[1]);  // field 9
    int32_t v = 0;
    int n = PackCore_Quick_Decode_INT32(row.data() + 2, row.data() + row.size(), &v);
    EXPECT_EQ(1, v);  // the difference
    PackCore_Quick_Decode_INT32(row.data() + 2 + n, row.data() + row.size(), &v);
    EXPECT_EQ(3, v);  // the record count as it is
    ReqHead back;
    EXPECT_EQ(0, DecodeTradeReqHead(row.data(), static_cast<int>(row.size()), 11, back.b, a.b));
    EXPECT_EQ(0, std::memcmp(b.b, back.b, 72));
    // An identical head is the bare bitmap.
    const std::vector<unsigned char> same = EncodeReq(a, &a);
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x80}), same);
}

TEST(TradeAnsHead, FifteenFieldsInAThreeByteBitmap) {
    KR_struTradeAnsFrameHead h{};
    h.headSize = 196;
    h.requestId = 0x1122334455667788LL;
    h.date = 20260312;
    h.time = 93000000;
    h.funcNo = 140303;
    h.resultCode = -7;
    std::strcpy(h.resultText, "委托失败");
    h.setCount = 1;
    h.rowCount[0] = 5000;
    h.rowSize[0] = 400;
    std::vector<unsigned char> buf(static_cast<size_t>(kTradeAnsHeadMaxRow));
    unsigned char* cur = buf.data();
    int len = 0;
    unsigned char w[4] = {};
    EXPECT_EQ(0, EncodeTradeAnsHead(w, &len, &cur, &h));
    EXPECT_EQ(15, GetWord(w));
    // Values at their default, such as the head size of 196, set no bit, yet the comparison below
    // requires the decoder to restore them.
    EXPECT_EQ(0x20 | 0x10 | 0x02 | 0x01, buf[0]);  // fields 1, 2, 5, 6
    EXPECT_EQ(0x40 | 0x10 | 0x02, buf[1]);         // fields 7, 9, 12
    EXPECT_EQ(0x80, buf[2]);                       // fields 14..: none
    std::vector<unsigned char> wire(buf.begin(), buf.begin() + len);
    KR_struTradeAnsFrameHead back{};
    EXPECT_EQ(0, DecodeTradeAnsHead(wire.data(), len, &back, 15));
    EXPECT_EQ(0, std::memcmp(&h, &back, sizeof h));
    for (int cut = 3; cut < len; ++cut) {
        std::vector<unsigned char> part(wire.begin(), wire.begin() + cut);
        KR_struTradeAnsFrameHead t{};
        EXPECT_EQ(kRowMalformed, DecodeTradeAnsHead(part.data(), cut, &t, 15));
    }
}
