// Tests of the market-data-center codec: worked examples, codings, round trips
// of every function number, and malformed frames.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../FeedLayouts.h"
#include "FeedCodec.h"
#include "KrMarketFrame.h"
#include "MarketTestKit.h"

using namespace krmkt;
using namespace krmkt::testkit;

namespace {

// Builds a request head whose date and time are the bases of the Date and Time descriptors
// (20130101 and 93000000), so tests that care about those fields set their own values. Item slots
// not given in sets stay 0 from the memset. The list must not be longer than the head's item
// arrays, because the loop does not check.
KR_struMarketFrameHead ReqHead(int funNo, int groups, std::initializer_list<std::pair<int, int>> sets) {
    KR_struMarketFrameHead h;
    std::memset(&h, 0, sizeof h);
    h.nHeadSize = 77;
    h.nServiceType = 1000000;
    h.nFunNo = funNo;
    h.nItemGroups = groups;
    h.cTag = '0';
    h.nDate = 20130101;
    h.nTime = 93000000;
    int i = 0;
    for (auto& s : sets) {
        h.nItemCount[i] = s.first;
        h.nItemSize[i] = s.second;
        ++i;
    }
    return h;
}

}  // namespace

// ---------------------------------------------------------------------------
// Heads

TEST(FeedHead, RequestHeadPresenceBytesAndSizeDifference) {
    KR_struMarketFrameHead h = ReqHead(1104, 1, {{1, 4}});
    h.nDate = 20240105;
    h.nTime = 101500000;
    KRMD_struReqParam p{10000001};
    Frame f;
    ASSERT_EQ(0, KRMDCenter_ReqData_Compress(&f.p, &f.len, 0, &h, reinterpret_cast<const char*>(&p)));
    // The frame opens with two raw words: the decoded length, here the 77-byte head plus one
    // 4-byte row, and at byte 4 the head's field count. The head row's length prefix starts at
    // byte 8.
    EXPECT_EQ(77 + 4, GetWord(f.u()));
    EXPECT_EQ(19, GetWord(f.u() + 4));
    Wire row = HeadRow(f);
    ASSERT_GE(row.size(), 4u);
    // Nineteen fields at seven bits a byte need three presence bytes. 0x7C sets bits 0 to 4, 0x10
    // sets bit 9 and 0x98 sets bits 16 and 17. The high bit of 0x98 marks the last presence byte,
    // and the first value follows at offset 3.
    EXPECT_EQ(0x7C, row[0]);
    EXPECT_EQ(0x10, row[1]);
    EXPECT_EQ(0x98, row[2]);
    Wire first = Int32Code(-119);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), row.begin() + 3));
}

// With no error text and a group count of 1, bits 5 and 6 of the head row must stay clear, yet
// decoding has to restore both values. The final memcmp covers the whole head, so a wrong default
// in another field shows up too.
TEST(FeedHead, AnswerHeadWithoutTextAndOneGroupCodesNeither) {
    KR_struMarketAnsFrameHead h = AnsHead(10, 1, {});
    Frame f;
    ASSERT_EQ(0, KRMDCenter_AnsData_Compress(&f.p, &f.len, 0, &h, nullptr, nullptr, nullptr));
    Wire row = HeadRow(f);
    EXPECT_FALSE(Bit(row, 5));
    EXPECT_FALSE(Bit(row, 6));
    // The answer head has 20 fields, so its presence bits also fill three bytes and the end marker
    // sits in the third.
    EXPECT_EQ(0x80, row[2] & 0x80);
    char* out = nullptr;
    int outLen = 0;
    ASSERT_EQ(0, KRMDCenter_AnsData_Decompress(&out, &outLen, f.p, f.len));
    std::unique_ptr<char[]> keep(out);
    ASSERT_EQ(205, outLen);
    KR_struMarketAnsFrameHead back;
    std::memcpy(&back, out, sizeof back);
    // The unary + hands gtest a temporary copy. Its reference parameters then do not bind straight
    // to a record field that may lie at an unaligned address.
    EXPECT_EQ(0, +back.szErrorText[0]);
    EXPECT_EQ(1, +back.nItemGroups);
    EXPECT_EQ(0, std::memcmp(&back, &h, sizeof h));
}

// The row is written with the full layout and then only the frame's field-count word is lowered to
// 3. Date, time and tag hold non-zero values here, so reading them back as 0 shows that the reader
// stops at the count, and that fields past it become 0 and not their coding defaults (the date
// would otherwise be 20130101).
TEST(FeedHead, HeadFieldCountThreeLeavesTheRestZero) {
    KR_struMarketFrameHead h = ReqHead(1104, 0, {});
    h.nDate = 20240105;
    h.nTime = 101500000;
    std::vector<char> frame = RawFrame<feed::ReqHead>(h, 77, 3);
    char* out = nullptr;
    int outLen = 0;
    ASSERT_EQ(0, KRMDCenter_ReqData_Decompress(&out, &outLen, frame.data(), int(frame.size())));
    std::unique_ptr<char[]> keep(out);
    KR_struMarketFrameHead back;
    std::memcpy(&back, out, sizeof back);
    EXPECT_EQ(77, +back.nHeadSize);
    EXPECT_EQ(1000000, +back.nServiceType);
    EXPECT_EQ(1104, +back.nFunNo);
    EXPECT_EQ(0, +back.nDate);
    EXPECT_EQ(0, +back.nTime);
    EXPECT_EQ(0, +back.cTag);
}

// ---------------------------------------------------------------------------
// Function table

TEST(FeedTable, UnlistedNumberIsRefusedOrReturnedWithItsHead) {
    KR_struMarketFrameHead h = ReqHead(2250, 1, {{1, 4}});
    KRMD_struReqParam p{1};
    Frame f;
    // A non-null pointer and a non-zero length go in, so the two checks after the call prove that
    // a refusal resets both outputs. The reset also matters to Frame, whose destructor would
    // otherwise pass this made-up pointer to delete[].
    f.p = reinterpret_cast<char*>(1);
    f.len = 99;
    EXPECT_EQ(-2, KRMDCenter_ReqData_Compress(&f.p, &f.len, 8, &h, reinterpret_cast<const char*>(&p)));
    EXPECT_EQ(nullptr, f.p);
    EXPECT_EQ(0, f.len);

    // The compressor refuses 2250, so the frame is assembled by hand: the head row from RawFrame,
    // then one set made of the field-count word 1, a length prefix and a two-byte row. In that row
    // 0xC0 is the end marker plus presence bit 0.
    std::vector<char> frame = RawFrame<feed::ReqHead>(h, 81, 19);
    const char set[] = {1, 0, 0, 0, 2, char(0xC0), 2};  // one row: field 0 present, value 1
    frame.insert(frame.end(), set, set + sizeof set);
    char* out = nullptr;
    int outLen = 0;
    // Return code 2 still delivers a buffer. It has the full announced 81 bytes with the head in
    // front, and the caller has to free it as after a success.
    EXPECT_EQ(2, KRMDCenter_ReqData_Decompress(&out, &outLen, frame.data(), int(frame.size())));
    std::unique_ptr<char[]> keep(out);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(81, outLen);
    EXPECT_EQ(2250, +reinterpret_cast<KR_struMarketFrameHead*>(out)->nFunNo);

    KR_struMarketAnsFrameHead a = AnsHead(2250, 0, {});
    std::vector<char> ans = RawFrame<feed::AnsHead>(a, 205, 20);
    char* out2 = nullptr;
    EXPECT_EQ(2, KRMDCenter_AnsData_Decompress(&out2, &outLen, ans.data(), int(ans.size())));
    delete[] out2;
}

// Pins the number of body sets per function number, for the request and for the answer. For
// example 1034 has two request sets and one answer set. A count of 0 means a listed number whose
// message is the head alone, while -1 means the number is not in the table.
TEST(FeedTable, HeadOnlyAndRowNumbers) {
    struct Case {
        int funNo;
        int req;
        int ans;
    } cases[] = {{2, 0, 1},    {10, 0, 0},   {20, 0, 1},   {100, 1, 1},  {101, 0, 0},  {102, 1, 0},  {1030, 0, 1},
                 {1031, 0, 3}, {1034, 2, 1}, {1104, 1, 1}, {1310, 2, 3}, {2100, 1, 0}, {2200, 2, 0}, {2301, 0, 1},
                 {3101, 1, 3}, {3102, 3, 2}, {3200, 2, 2}, {9001, 1, 0}, {2201, -1, -1}, {2299, -1, -1},
                 {0, -1, -1},  {1106, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.req, FeedBodySets(c.funNo, false)) << c.funNo;
        EXPECT_EQ(c.ans, FeedBodySets(c.funNo, true)) << c.funNo;
    }
}

// The request head announces a group of two 12-byte rows and the caller passes them, but 2301 has
// no request set in the table. The frame must therefore end right behind the head row. The answer
// direction has one set, so there the same 24 bytes make the round trip.
TEST(FeedTable, HeadOnlyRequestAndAnswerOf2301) {
    KR_struMarketFrameHead h = ReqHead(2301, 1, {{2, 12}});
    KRMD_struAnsFun2301 rows[2] = {{1, 20240105, 20240110}, {2, 20240105, 20240105}};
    Frame f;
    ASSERT_EQ(0, KRMDCenter_ReqData_Compress(&f.p, &f.len, 0, &h, reinterpret_cast<const char*>(rows)));
    const unsigned char* after;
    HeadRow(f, &after);
    EXPECT_EQ(f.u() + f.len, after);

    KR_struMarketAnsFrameHead a = AnsHead(2301, 1, {{2, 12}});
    Frame g;
    ASSERT_EQ(0, KRMDCenter_AnsData_Compress(&g.p, &g.len, 0, &a, reinterpret_cast<const char*>(rows), nullptr,
                                             nullptr));
    char* out = nullptr;
    int outLen = 0;
    ASSERT_EQ(0, KRMDCenter_AnsData_Decompress(&out, &outLen, g.p, g.len));
    std::unique_ptr<char[]> keep(out);
    ASSERT_EQ(205 + 24, outLen);
    EXPECT_EQ(0, std::memcmp(out + 205, rows, sizeof rows));
}

// ---------------------------------------------------------------------------
// Request bodies

TEST(FeedRequest, TickRequestTimeOnlyRow) {
    KR_struMarketFrameHead h = ReqHead(1203, 1, {{2, 12}});
    KRMD_struTickReq rows[2] = {{10000017, 93000000, 5}, {10000017, 93105250, 5}};
    Frame f;
    ASSERT_EQ(0, KRMDCenter_ReqData_Compress(&f.p, &f.len, 0, &h, reinterpret_cast<const char*>(rows)));
    const unsigned char* p;
    HeadRow(f, &p);
    int32_t fc = 0;
    std::vector<Wire> set = SetRowsAt(p, f.u() + f.len, 2, &fc);
    EXPECT_EQ(3, fc);
    EXPECT_FALSE(Bit(set[0], 1));  // 93000000 is the first row's default
    // 0xA0 is the end marker plus bit 1. The first and third fields repeat the previous row and
    // stay absent, so the row is this byte followed by the time difference 105250.
    Wire second{0xA0};
    Wire diff = Int32Code(93105250 - 93000000);
    second.insert(second.end(), diff.begin(), diff.end());
    EXPECT_EQ(second, set[1]);

    char* out = nullptr;
    int outLen = 0;
    ASSERT_EQ(0, KRMDCenter_ReqData_Decompress(&out, &outLen, f.p, f.len));
    std::unique_ptr<char[]> keep(out);
    EXPECT_EQ(0, std::memcmp(out + 77, rows, sizeof rows));
}

TEST(FeedRequest, GroupsBoundTheSetsWritten) {
    // 1310 with one group: only set 1 travels.
    KR_struMarketFrameHead h = ReqHead(1310, 1, {{2, 4}, {3, 4}});
    // The request export takes its sets back to back from one buffer: the first two values are set
    // 1, the next three would be set 2.
    int32_t rows[5] = {11, 12, 601, 602, 603};
    Frame f;
    ASSERT_EQ(0, KRMDCenter_ReqData_Compress(&f.p, &f.len, 0, &h, reinterpret_cast<const char*>(rows)));
    EXPECT_EQ(77 + 8, GetWord(f.u()));
    const unsigned char* p;
    HeadRow(f, &p);
    // SetRowsAt moves p past the field-count word and the two rows, so p meeting the frame's end
    // proves that nothing of the second set was written.
    SetRowsAt(p, f.u() + f.len, 2);
    EXPECT_EQ(f.u() + f.len, p);

    // No group: the head alone, U the head size.
    KR_struMarketFrameHead none = ReqHead(1104, 0, {{5, 4}});
    // The head still announces five rows in its first slot. With a group count of 0 that slot is
    // ignored, both for the length and for the body.
    Frame g;
    ASSERT_EQ(0, KRMDCenter_ReqData_Compress(&g.p, &g.len, 0, &none, reinterpret_cast<const char*>(rows)));
    EXPECT_EQ(77, GetWord(g.u()));
    HeadRow(g, &p);
    EXPECT_EQ(g.u() + g.len, p);

    // Above five groups only the first five count.
    KR_struMarketFrameHead many = ReqHead(1104, 7, {{1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}});
    // The group count is 7, but the decoded length adds five slots of one 4-byte row: 77 + 5 * 4 =
    // 97. The length follows the announced groups up to five, even though 1104 has a single
    // request set in the table.
    Frame m;
    ASSERT_EQ(0, KRMDCenter_ReqData_Compress(&m.p, &m.len, 0, &many, reinterpret_cast<const char*>(rows)));
    EXPECT_EQ(77 + 20, GetWord(m.u()));
}

// Two kinds of emptiness: a text field that equals its default leaves its presence bit clear
// (field 0) while the filled tag next to it is sent, and a set with no rows still takes up its
// 4-byte field-count word.
TEST(FeedRequest, EmptySetAndEmptyLoginAddress) {
    KR_struMarketFrameHead h = ReqHead(100, 1, {{1, 56}});
    KRMD_struLoginReq login;
    std::memset(&login, 0, sizeof login);
    std::strcpy(login.szClientTag, "KRTX");
    Frame f;
    ASSERT_EQ(0, KRMDCenter_ReqData_Compress(&f.p, &f.len, 0, &h, reinterpret_cast<const char*>(&login)));
    const unsigned char* p;
    HeadRow(f, &p);
    std::vector<Wire> set = SetRowsAt(p, f.u() + f.len, 1);
    EXPECT_FALSE(Bit(set[0], 0));
    EXPECT_TRUE(Bit(set[0], 1));
    char* out = nullptr;
    int outLen = 0;
    ASSERT_EQ(0, KRMDCenter_ReqData_Decompress(&out, &outLen, f.p, f.len));
    std::unique_ptr<char[]> keep(out);
    EXPECT_EQ(0, std::memcmp(out + 77, &login, sizeof login));

    KR_struMarketFrameHead zero = ReqHead(1101, 1, {{0, 4}});
    Frame g;
    // With a row count of 0 the row pointer may be null.
    ASSERT_EQ(0, KRMDCenter_ReqData_Compress(&g.p, &g.len, 0, &zero, nullptr));
    HeadRow(g, &p);
    int32_t fc = -1;
    SetRowsAt(p, g.u() + g.len, 0, &fc);
    EXPECT_EQ(0, fc);
    EXPECT_EQ(g.u() + g.len, p);
}

TEST(FeedRequest, DecodeMDCenterIntRow) {
    const int32_t prev = 77;
    // 0xC0 is the end marker plus presence bit 0; the coded value is copied in right behind it.
    unsigned char present[8] = {0xC0};
    Wire v = Int32Code(-5);
    std::memcpy(present + 1, v.data(), v.size());
    const unsigned char absent[1] = {0x80};
    // Neither byte has its high bit set, so the presence bytes never end. Bit 0 of the first byte
    // looks set, but the field must still count as absent and take the previous row's value.
    const unsigned char noMarker[2] = {0x40, 0x02};
    struct Case {
        const unsigned char* row;
        int len;
        const int32_t* prev;
        int fc;
        int32_t expect;
        int rc;
    } cases[] = {
        {present, 1 + int(v.size()), &prev, 1, -5, 0},
        {absent, 1, &prev, 1, 77, 0},
        {absent, 1, nullptr, 1, 0, 0},
        {noMarker, 2, &prev, 1, 77, 0},   // no presence bytes: absent
        {present, 1 + int(v.size()), &prev, 0, 1234, 0},  // field count 0: untouched
        {present, 1, &prev, 1, 1234, -1},  // value runs past the row
    };
    for (const Case& c : cases) {
        // 1234 is a sentinel: it tells an output the decoder left alone (field count 0) from one
        // it set to 0 or to the previous value.
        int32_t out = 1234;
        EXPECT_EQ(c.rc, DecodeMDCenterIntRow(reinterpret_cast<const char*>(c.row), c.len,
                                             reinterpret_cast<const char*>(c.prev), c.fc,
                                             reinterpret_cast<char*>(&out)));
        // After a failure the output is not compared, so the expect value of the last case has no
        // effect.
        if (c.rc == 0) {
            EXPECT_EQ(c.expect, out);
        }
    }
}

// ---------------------------------------------------------------------------
// Row codings

TEST(FeedRows, FlagIsThePresenceBitAlone) {
    KRMD_struSecurityCode a, b;
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0, sizeof b);
    a.nContractNo = 600000;
    a.cFlag = 1;
    b = a;
    b.cFlag = 0;
    // r1 is coded as a first row and r0 as a repeat of the same row. An ordinary field would be
    // absent in r0, but Flag has no value on the wire, so its bit has to be right in each row on
    // its own.
    Wire r1 = RowBytes<feed::SecurityCode>(&a, nullptr);
    Wire r0 = RowBytes<feed::SecurityCode>(&a, &a);
    EXPECT_TRUE(Bit(r1, 5));
    Wire v = Int32Code(600000);
    EXPECT_EQ(1 + v.size(), r1.size());  // the bitmap and field 0 only
    EXPECT_TRUE(Bit(r0, 5));              // judged in every row, not against the previous
    Wire r2 = RowBytes<feed::SecurityCode>(&b, &a);
    EXPECT_FALSE(Bit(r2, 5));

    KRMD_struSecurityCode out[2];
    // The 0x55 fill makes a flag byte that the decoder failed to write visible, as it would read
    // neither 1 nor 0. The second row must give 0 although the row before it holds 1.
    std::memset(out, 0x55, sizeof out);
    ASSERT_EQ(0, feed::SecurityCode::Decode(&out[0], nullptr, r1.data(), int(r1.size()), 7));
    ASSERT_EQ(0, feed::SecurityCode::Decode(&out[1], &out[0], r2.data(), int(r2.size()), 7));
    EXPECT_EQ(1, +out[0].cFlag);
    EXPECT_EQ(0, +out[1].cFlag);
}

// Three dates (bits 12 to 14) are coded against nDate2 of the same row. In the first row they are
// one day before it and are sent. In the second they equal it, 20240228, and are absent: the
// prediction is nDate2 itself, not nDate2 plus the previous row's distance, which is how level 0
// of a Ladder works.
TEST(FeedRows, BasicInformationDatesRelativeToTheSecondDate) {
    KRMD_struOptionBasicInfo a, b;
    std::memset(&a, 0, sizeof a);
    std::strcpy(a.szOptionCode, "10006001");
    a.nDate1 = 20240101;
    a.nDate2 = 20240125;
    a.nExerciseDate = a.nDate4 = a.nExpireDate = 20240124;
    b = a;
    b.nDate2 = 20240228;
    b.nExerciseDate = b.nDate4 = b.nExpireDate = 20240228;
    Wire r1 = RowBytes<feed::OptionBasicInfo>(&a, nullptr);
    Wire r2 = RowBytes<feed::OptionBasicInfo>(&b, &a);
    EXPECT_TRUE(Bit(r1, 12) && Bit(r1, 13) && Bit(r1, 14));
    EXPECT_FALSE(Bit(r2, 12) || Bit(r2, 13) || Bit(r2, 14));
    // nDate2 (bit 11) changed and is sent, while nDate1 (bit 10) repeats the row before.
    EXPECT_TRUE(Bit(r2, 11));
    EXPECT_FALSE(Bit(r2, 10));
    KRMD_struOptionBasicInfo out[2];
    std::memset(out, 0, sizeof out);
    ASSERT_EQ(0, feed::OptionBasicInfo::Decode(&out[0], nullptr, r1.data(), int(r1.size()), 39));
    ASSERT_EQ(0, feed::OptionBasicInfo::Decode(&out[1], &out[0], r2.data(), int(r2.size()), 39));
    EXPECT_EQ(0, std::memcmp(&out[0], &a, sizeof a));
    EXPECT_EQ(0, std::memcmp(&out[1], &b, sizeof b));
}

TEST(FeedRows, LaddersEvenlySpacedAndEmptyLevels) {
    const uint32_t tick = 10;
    KRMD_struStockPrice a;
    std::memset(&a, 0, sizeof a);
    a.nContractNo = 600000;
    a.nRefPrice = 100000;
    a.nLastPrice = 100500;
    // Asks run 100510, 100520 and so on; bids run 100500, 100490 and so on. Ask level 0 misses its
    // prediction 100500, then level 1 is 2 * 100510 - 100500 = 100520 and fits. Bid level 0 fits,
    // but level 1 is predicted as 2 * 100500 - 100500 = 100500 and has to be sent; level 2 is then
    // 2 * 100490 - 100500 = 100480 and fits again.
    for (int k = 0; k < 10; ++k) {
        a.arrnAskPrice[k] = a.nLastPrice + tick * (k + 1);
        a.arrnBidPrice[k] = a.nLastPrice - tick * k;
    }
    Wire r1 = RowBytes<feed::StockPrice>(&a, nullptr);
    EXPECT_TRUE(Bit(r1, 8));  // best ask: one tick off the last price
    for (int k = 1; k < 10; ++k) EXPECT_FALSE(Bit(r1, 8 + k)) << k;
    EXPECT_FALSE(Bit(r1, 28));  // best bid equals the last price
    EXPECT_TRUE(Bit(r1, 29));   // level 1 is predicted at the last price again
    for (int k = 2; k < 10; ++k) EXPECT_FALSE(Bit(r1, 28 + k)) << k;

    // The same book again: no price level travels.
    Wire same = RowBytes<feed::StockPrice>(&a, &a);
    // Bid level 1 is exempt because its prediction uses this row's level 0 and last price, not the
    // previous row. It misses by one tick again and travels even in a repeated book.
    for (int k = 0; k < 10; ++k) EXPECT_FALSE(Bit(same, 8 + k) || (k != 1 && Bit(same, 28 + k))) << k;

    // The last price moves with the book: the levels follow from the previous distances.
    KRMD_struStockPrice b = a;
    // The last price becomes 100530, and ask level 0 is predicted as 100530 + (100510 - 100500) =
    // 100540, which is its new value. The higher ask levels follow from level 0 as before.
    b.nLastPrice += 3 * tick;
    for (int k = 0; k < 10; ++k) {
        b.arrnAskPrice[k] += 3 * tick;
        b.arrnBidPrice[k] += 3 * tick;
    }
    Wire moved = RowBytes<feed::StockPrice>(&b, &a);
    for (int k = 0; k < 10; ++k) EXPECT_FALSE(Bit(moved, 8 + k)) << k;
    EXPECT_TRUE(Bit(moved, 7));  // the last price itself

    // Empty levels behind filled ones.
    KRMD_struStockPrice c = b;
    // Level 3 is predicted as 2 * 100560 - 100550 = 100570, so its 0 is sent. Level 4 is predicted
    // as 0 - 100560 modulo 2^32 and is sent too. From level 5 on, two zeros predict a zero, so a
    // long empty tail costs two values.
    for (int k = 3; k < 10; ++k) c.arrnAskPrice[k] = 0;
    Wire empty = RowBytes<feed::StockPrice>(&c, &b);
    EXPECT_TRUE(Bit(empty, 8 + 3));
    EXPECT_FALSE(Bit(empty, 8 + 2));

    KRMD_struStockPrice out[4];
    std::memset(out, 0, sizeof out);
    // The rows form a chain: each one after the first needs the decoded row before it, so the
    // order of these calls matters. The last argument is the layout's field count.
    ASSERT_EQ(0, feed::StockPrice::Decode(&out[0], nullptr, r1.data(), int(r1.size()), 62));
    ASSERT_EQ(0, feed::StockPrice::Decode(&out[1], &out[0], same.data(), int(same.size()), 62));
    ASSERT_EQ(0, feed::StockPrice::Decode(&out[2], &out[1], moved.data(), int(moved.size()), 62));
    ASSERT_EQ(0, feed::StockPrice::Decode(&out[3], &out[2], empty.data(), int(empty.size()), 62));
    EXPECT_EQ(0, std::memcmp(&out[0], &a, sizeof a));
    EXPECT_EQ(0, std::memcmp(&out[1], &a, sizeof a));
    EXPECT_EQ(0, std::memcmp(&out[2], &b, sizeof b));
    EXPECT_EQ(0, std::memcmp(&out[3], &c, sizeof c));
    EXPECT_EQ(0u, +out[3].arrnAskPrice[9]);
}

// The number lies over the last four of the eight status characters. Stored low byte first,
// 0x5A000000 puts 0x5A into character 7 and leaves the others 0, so one character and then the
// number itself are sent. The reader writes that byte twice with the same value.
TEST(FeedRows, OptionTickStatusCharactersUnderTheInt) {
    KRMD_struOptionTick t;
    std::memset(&t, 0, sizeof t);
    t.nStatusValue = int32_t(0x5A000000);
    Wire r = RowBytes<feed::OptionTick>(&t, nullptr);
    for (int i = 13; i < 20; ++i) EXPECT_FALSE(Bit(r, i)) << i;
    EXPECT_TRUE(Bit(r, 20));  // character 7: the int's high byte
    EXPECT_TRUE(Bit(r, 21));  // then the int
    KRMD_struOptionTick out;
    std::memset(&out, 0, sizeof out);
    ASSERT_EQ(0, feed::OptionTick::Decode(&out, nullptr, r.data(), int(r.size()), 22));
    EXPECT_EQ(int32_t(0x5A000000), out.nStatusValue);
}

TEST(FeedRows, OptionPriceSecondRowChangingTimeAndOpenInterest) {
    KRMD_struOptionPrice a;
    std::memset(&a, 0, sizeof a);
    a.nContractNo = 10006001;
    a.nTime = 93000500;
    a.iOpenInterest = 5000;
    a.nPreSettlePrice = 2000;
    // These prices equal nPreSettlePrice, so a field coded relative to it has a difference of 0
    // and stays absent. The last price, 100 above it, is sent in both rows.
    a.nOpenPrice = a.nPrice40 = a.nHighPrice = a.nLowPrice = 2000;
    a.nPrice204 = a.nPrice208 = a.nPrice212 = 2000;
    a.nLastPrice = 2100;
    // Bid level 0 equals the last price 2100, so level 1 is predicted as 2100 and its value 2090
    // is sent in each row. Ask level 1 is predicted as 2 * 2110 - 2100 = 2120 and fits.
    for (int k = 0; k < 5; ++k) {
        a.arrnBidPrice[k] = 2100 - 10 * k;
        a.arrnAskPrice[k] = 2110 + 10 * k;
        a.arriBidVolume[k] = 10 + k;
    }
    a.nSettlePrice = 2000;
    KRMD_struOptionPrice b = a;
    b.nTime = 93001000;
    b.iOpenInterest = 5002;
    Wire r = RowBytes<feed::OptionPrice>(&b, &a);
    // 46 presence bits at seven to a byte round up to 7 bytes.
    EXPECT_EQ(7u, size_t(feed::OptionPrice::kBitmapBytes));
    for (int i = 0; i < 46; ++i) {
        // Judged within the row: the last price against the previous settlement, and bid level 1
        // against its prediction from level 0 and the last price.
        const bool withinRow = i == 11 || i == 13;
        EXPECT_EQ(i == 1 || i == 2 || withinRow, Bit(r, i)) << i;
    }
}

// ---------------------------------------------------------------------------
// Answer bodies

TEST(FeedAnswer, OptionPricesWithTwoGroupsCodeSetOneOnly) {
    KRMD_struOptionPrice rows[2];
    std::memset(rows, 0, sizeof rows);
    rows[0].nContractNo = 1;
    rows[1].nContractNo = 2;
    rows[1].nLastPrice = 5;
    KR_struMarketAnsFrameHead h = AnsHead(1104, 2, {{2, 216}, {3, 16}});
    // The second group has no coded set in a 1104 answer. Its input is filled with 0x7F so that
    // the zeros at the end of the result cannot have come from the sender.
    char junk[48];
    std::memset(junk, 0x7F, sizeof junk);
    Frame f;
    ASSERT_EQ(0, KRMDCenter_AnsData_Compress(&f.p, &f.len, 0, &h, reinterpret_cast<const char*>(rows), junk,
                                             nullptr));
    // The decoded length still counts both groups: 2 * 216 = 432 and 3 * 16 = 48. The reader has
    // to hand back that much and zero the part for which no rows came.
    EXPECT_EQ(205 + 432 + 48, GetWord(f.u()));
    char* out = nullptr;
    int outLen = 0;
    ASSERT_EQ(0, KRMDCenter_AnsData_Decompress(&out, &outLen, f.p, f.len));
    std::unique_ptr<char[]> keep(out);
    ASSERT_EQ(205 + 432 + 48, outLen);
    EXPECT_EQ(0, std::memcmp(out + 205, rows, sizeof rows));
    for (int i = 0; i < 48; ++i) EXPECT_EQ(0, out[205 + 432 + i]);
}

// 1031 has three answer sets, and the caller supplies data and a head slot for each, but the group
// count is 2. The third set must add neither rows nor length: 205 + 112 + 4 = 321.
TEST(FeedAnswer, EtfListWithTwoGroupsCarriesNoBaskets) {
    KRMD_struETFInfo etf;
    std::memset(&etf, 0, sizeof etf);
    std::strcpy(etf.szETFCode, "510050");
    etf.nBasketCount = 1;
    int32_t ints[1] = {7};
    KRMD_struETFBasket basket;
    std::memset(&basket, 0x31, sizeof basket);
    KR_struMarketAnsFrameHead h = AnsHead(1031, 2, {{1, 112}, {1, 4}, {1, 77}});
    Frame f;
    ASSERT_EQ(0, KRMDCenter_AnsData_Compress(&f.p, &f.len, 0, &h, reinterpret_cast<const char*>(&etf),
                                             reinterpret_cast<const char*>(ints),
                                             reinterpret_cast<const char*>(&basket)));
    char* out = nullptr;
    int outLen = 0;
    ASSERT_EQ(0, KRMDCenter_AnsData_Decompress(&out, &outLen, f.p, f.len));
    std::unique_ptr<char[]> keep(out);
    ASSERT_EQ(205 + 112 + 4, outLen);  // sets beyond the groups are not in the result
    EXPECT_EQ(0, std::memcmp(out + 205, &etf, sizeof etf));
    EXPECT_EQ(7, GetWord(out + 205 + 112));
}

TEST(FeedAnswer, CodeRowsOfStatedSize181KeepTheTailZero) {
    KRMD_struCodeListInfo info{3, 2};
    KRMD_struSecurityCode codes[2];
    std::memset(codes, 0x6B, sizeof codes);  // filled tails must not travel
    for (auto& c : codes) {
        // The 0x6B fill would leave the texts without an end, so their last characters are set to
        // 0. The flag has to be 1 because it reads back as 1 or 0, and a 0x6B there would fail the
        // comparison below.
        c.szCode[15] = c.szSecurityCode[23] = c.szName[31] = 0;
        c.cFlag = 1;
    }
    KR_struMarketAnsFrameHead h = AnsHead(1012, 2, {{1, 8}, {2, 181}});
    Frame f;
    ASSERT_EQ(0, KRMDCenter_AnsData_Compress(&f.p, &f.len, 0, &h, reinterpret_cast<const char*>(&info),
                                             reinterpret_cast<const char*>(codes), nullptr));
    char* out = nullptr;
    int outLen = 0;
    ASSERT_EQ(0, KRMDCenter_AnsData_Decompress(&out, &outLen, f.p, f.len));
    std::unique_ptr<char[]> keep(out);
    for (int i = 0; i < 2; ++i) {
        const char* row = out + 205 + 8 + 181 * i;
        // The coded fields reach 85 bytes into the row, so the comparison stops there. The rest of
        // the 181-byte stride must be zero and not the sender's 0x6B.
        EXPECT_EQ(0, std::memcmp(row, &codes[i], 85));
        for (int j = 85; j < 181; ++j) ASSERT_EQ(0, row[j]) << j;
    }
}

TEST(FeedAnswer, FileOf70000BytesInThreeBlocks) {
    const int size = 70000;
    std::vector<unsigned char> file(size);
    for (int i = 0; i < size; ++i) file[i] = static_cast<unsigned char>(i * 7 + 3);
    KRMD_struFileInfo info{12, 0};
    KRMD_struFileName name;
    std::memset(&name, 0, sizeof name);
    std::strcpy(name.szFileName, "plate.xls");
    name.nFileSize = size;
    // Rounds up: (70000 + 32767) / 32768 = 3. Two full blocks take 65536 bytes and the last one
    // holds the remaining 4464.
    name.nBlockCount = (size + 32767) / 32768;
    ASSERT_EQ(3, +name.nBlockCount);
    std::vector<KRMD_struFileBlock> blocks(3);
    // The unused end of the last block must be zero here, since the reader zeroes the bytes behind
    // the sent count and the test compares whole blocks.
    std::memset(blocks.data(), 0, blocks.size() * sizeof(KRMD_struFileBlock));
    for (int b = 0; b < 3; ++b) {
        const int n = std::min(32768, size - 32768 * b);
        blocks[b].nBlockLen = n;
        std::memcpy(blocks[b].arrBlock, file.data() + 32768 * b, size_t(n));
    }
    EXPECT_EQ(4464, +blocks[2].nBlockLen);
    KR_struMarketAnsFrameHead h = AnsHead(3101, 3, {{1, 12}, {1, 58}, {3, 32772}});
    Frame f;
    ASSERT_EQ(0, KRMDCenter_AnsData_Compress(&f.p, &f.len, 0, &h, reinterpret_cast<const char*>(&info),
                                             reinterpret_cast<const char*>(&name),
                                             reinterpret_cast<const char*>(blocks.data())));
    char* out = nullptr;
    int outLen = 0;
    ASSERT_EQ(0, KRMDCenter_AnsData_Decompress(&out, &outLen, f.p, f.len));
    std::unique_ptr<char[]> keep(out);
    ASSERT_EQ(205 + 12 + 58 + 3 * 32772, outLen);
    EXPECT_EQ(0, std::memcmp(out + 205 + 12, &name, sizeof name));
    EXPECT_EQ(0, std::memcmp(out + 205 + 12 + 58, blocks.data(), 3 * sizeof(KRMD_struFileBlock)));

    // A block equal to the previous one is still sent.
    KRMD_struFileBlock twice[2];
    std::memset(twice, 0, sizeof twice);
    twice[0].nBlockLen = twice[1].nBlockLen = 3;
    std::memcpy(twice[0].arrBlock, "abc", 3);
    std::memcpy(twice[1].arrBlock, "abc", 3);
    // The length field follows the usual rule and is absent when it repeats, whereas the block's
    // own bit is set in each row.
    Wire again = RowBytes<feed::FileBlock>(&twice[1], &twice[0]);
    EXPECT_TRUE(Bit(again, 1));
    EXPECT_FALSE(Bit(again, 0));
}

TEST(FeedAnswer, BlockLengthsAreBoundedByTheBlockAndTheRow) {
    // A sender length above the block sends 32768 bytes and keeps its length field.
    std::unique_ptr<KRMD_struFileBlock> big(new KRMD_struFileBlock());
    big->nBlockLen = 40000;
    // The block's last byte is marked, so its return shows that the full 32768 bytes travelled.
    // The length 40000 is a field of its own and is not clamped.
    big->arrBlock[32767] = 9;
    Wire r = RowBytes<feed::FileBlock>(big.get(), nullptr);
    std::unique_ptr<KRMD_struFileBlock> back(new KRMD_struFileBlock());
    ASSERT_EQ(0, feed::FileBlock::Decode(back.get(), nullptr, r.data(), int(r.size()), 2));
    EXPECT_EQ(40000, +back->nBlockLen);
    EXPECT_EQ(9, +back->arrBlock[32767]);

    // A negative length sends an empty block, field still present.
    big->nBlockLen = -4;
    Wire e = RowBytes<feed::FileBlock>(big.get(), nullptr);
    EXPECT_TRUE(Bit(e, 1));

    // A frame whose block count is beyond 32768 or past the row is refused.
    Wire bad{0xE0};
    Wire n = Int32Code(5);
    bad.insert(bad.end(), n.begin(), n.end());
    Wire count = UInt32Code(32769);
    Wire evil = bad;
    evil.insert(evil.end(), count.begin(), count.end());
    // 32769 bytes really follow the count, so the row's end is no reason to refuse and the block
    // limit is what gets tested. The case below is the reverse: a count of 10 is within the limit
    // but has 9 bytes behind it.
    evil.resize(evil.size() + 32769, 1);
    EXPECT_EQ(kRowMalformed, feed::FileBlock::Decode(back.get(), nullptr, evil.data(), int(evil.size()), 2));
    Wire past = bad;
    Wire ten = UInt32Code(10);
    past.insert(past.end(), ten.begin(), ten.end());
    past.resize(past.size() + 9, 1);
    EXPECT_EQ(kRowMalformed, feed::FileBlock::Decode(back.get(), nullptr, past.data(), int(past.size()), 2));
}

// ---------------------------------------------------------------------------
// Announced sizes

TEST(FeedMalformed, FramesThatAnnounceMoreThanTheirRowsAreRefused) {
    const int rec = int(sizeof(KRMD_struOptionPrice));
    // A 1104 answer head and `rows` empty rows behind it (every field absent).
    auto frame = [](int32_t U, int count, int size, int rows) {
        std::vector<char> f = RawFrame<feed::AnsHead>(AnsHead(1104, 1, {{count, size}}), U, 20);
        // The set's field-count word, low byte first, for the 46 fields of an option price row.
        // Each zero byte appended after it is the length prefix of an empty row.
        const char word[4] = {46, 0, 0, 0};
        f.insert(f.end(), word, word + 4);
        f.insert(f.end(), size_t(rows), 0);
        return f;
    };
    // Each case changes one announced number against the first, valid one. The last announces
    // 100000 rows but a decoded length of 205, the head alone: the call returns 1 and still hands
    // back the head, where the refused frames give -4 and no buffer.
    struct Case {
        const char* what;
        std::vector<char> frame;
        int rc;
        int outLen;
    } cases[] = {
        {"rows as announced", frame(205 + 2 * rec, 2, rec, 2), 0, 205 + 2 * rec},
        {"U above the rows", frame(205 + 2 * rec + 64, 2, rec, 2), -4, 0},
        {"count beyond the frame's bytes", frame(205 + 100000 * rec, 100000, rec, 2), -4, 0},
        {"row size beyond what the decoder fills", frame(205 + 2 * 1000000, 2, 1000000, 2), -4, 0},
        {"U of the head alone", frame(205, 100000, rec, 0), 1, 205},
    };
    for (const Case& c : cases) {
        Frame r;
        EXPECT_EQ(c.rc, KRMDCenter_AnsData_Decompress(&r.p, &r.len, c.frame.data(), int(c.frame.size()))) << c.what;
        EXPECT_EQ(c.outLen, r.len) << c.what;
        // A buffer comes back exactly when the length is not 0. Frame r lives for one pass of the
        // loop, so each buffer is freed before the next case.
        EXPECT_EQ(c.outLen != 0, r.p != nullptr) << c.what;
    }
}
