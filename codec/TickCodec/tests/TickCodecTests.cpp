// Tests of the market protocol codec: heads, the row rules of its layouts,
// round trips of every function number and malformed frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../TickLayouts.h"
#include "KrMarketFrame.h"
#include "MarketTestKit.h"
#include "RowLayoutTesting.h"
#include "TickCodec.h"

using namespace krmkt;
using namespace krmkt::testkit;

// The tick service's answers in these tests are stamped 10:10:10.
static KR_struMarketAnsFrameHead TickAnsHead(int funNo, int groups, std::initializer_list<std::pair<int, int>> sets) {
    return AnsHead(funNo, groups, sets, 101010000);
}

namespace {

// Builds a request head with plain values. It is zeroed first, so fields not set here compare
// equal after a round trip. The date 20130101 and the time 93000000 are the values that Date and
// Time fields leave out of a first row, as the Answer20003 test shows; a test that wants their
// bits must change them.
KR_struMarketReqHead ReqHead(int funNo, int count, int size) {
    KR_struMarketReqHead h;
    std::memset(&h, 0, sizeof h);
    h.nHeadSize = 41;
    h.nFunNo = funNo;
    h.nRecordCount = count;
    h.nRecordSize = size;
    h.cFlag = '0';
    h.nDate = 20130101;
    h.nTime = 93000000;
    return h;
}

// Runs the shared layout check on a layout's own encoder and decoder. The result is a text, and an
// empty one means that the check found nothing.
template <class L>
std::string Check() {
    return kr::rowtest::CheckLayout<L>(&L::Encode, &L::Decode);
}

}  // namespace

TEST(TickHead, RequestHeadBitmapAndDefaults) {
    KR_struMarketReqHead h = ReqHead(20003, 1, 20);
    // Date, time and the int at 37 are moved off their defaults so that their presence bits appear
    // in the head row.
    h.nDate = 20240105;
    h.nTime = 100000000;
    h.nValue37 = 3;
    KRMK_struReqTextInt row;
    std::memset(&row, 0, sizeof row);
    std::strcpy(row.szText, "510050");
    Frame f;
    ASSERT_EQ(0, KRMarket_ReqData_Compress(&f.p, &f.len, 0, &h, reinterpret_cast<const char*>(&row)));
    // The first word of a frame is U, the size of the decompressed result: 41 for the head and 20
    // for the row. The second word is the number of fields in the head row.
    EXPECT_EQ(41 + 20, GetWord(f.p));
    EXPECT_EQ(10, GetWord(f.p + 4));
    Wire r = HeadRow(f);
    // A bitmap byte holds seven presence bits, so fields 7, 8 and 9 are 0x40, 0x20 and 0x10 of the
    // second byte. The 0x80 belongs to no field.
    EXPECT_EQ(0x80 | 0x40 | 0x20 | 0x10, r[1]);  // date, time, the int at 37
    // These fields differ from their defaults: head size 41 against 196, function number 20003
    // against 100000, and record size 20 against 0.
    EXPECT_TRUE(Bit(r, 0) && Bit(r, 2) && Bit(r, 3));
    EXPECT_FALSE(Bit(r, 4) || Bit(r, 5) || Bit(r, 6));  // one record, tag '0', no int64

    Frame back;
    ASSERT_EQ(0, KRMarket_ReqData_Decompress(&back.p, &back.len, f.p, f.len));
    ASSERT_EQ(61, back.len);
    EXPECT_EQ(0, std::memcmp(back.p, &h, 41));
    EXPECT_EQ(0, std::memcmp(back.p + 41, &row, 20));
}

TEST(TickHead, AnswerFunctionNumberAgainst100000) {
    // A function number equal to its base of 100000 has nothing to send, so bit 2 stays clear.
    // With 20013 further down it differs and the bit must be set.
    KR_struMarketAnsFrameHead h = TickAnsHead(100000, 0, {});
    Frame f;
    ASSERT_EQ(0, KRMarket_AnsData_Compress(&f.p, &f.len, 0, &h, nullptr, nullptr));
    EXPECT_FALSE(Bit(HeadRow(f), 2));
    // The market-data-center head carries the same number.
    Wire feed = RowBytes<tick::AnsHead>(&h, nullptr);
    EXPECT_FALSE(Bit(feed, 2));
    h.nFunNo = 20013;
    EXPECT_TRUE(Bit(RowBytes<tick::AnsHead>(&h, nullptr), 2));
}

TEST(TickFrames, HeadAloneCases) {
    // An answer-only number in a request: the head row alone.
    KR_struMarketReqHead r = ReqHead(20002, 2, 74);
    std::vector<char> recs(148, 1);
    Frame f;
    ASSERT_EQ(0, KRMarket_ReqData_Compress(&f.p, &f.len, 0, &r, recs.data()));
    const unsigned char* after;
    HeadRow(f, &after);
    // Nothing follows the head row, so the two rows of 74 bytes are not in the frame.
    EXPECT_EQ(f.u() + f.len, after);
    Frame back;
    ASSERT_EQ(0, KRMarket_ReqData_Decompress(&back.p, &back.len, f.p, f.len));
    // U still counts the rows that were not sent, so the result has room for them. Their contents
    // do not come back, and the test checks just the length.
    EXPECT_EQ(41 + 148, back.len);

    // An answer with no item group: the head row alone, whatever the number.
    KR_struMarketAnsFrameHead a = TickAnsHead(20013, 0, {{3, 4}});
    Frame g;
    ASSERT_EQ(0, KRMarket_AnsData_Compress(&g.p, &g.len, 0, &a, recs.data(), nullptr));
    HeadRow(g, &after);
    EXPECT_EQ(g.u() + g.len, after);
    // The head lists a set of 3 rows of 4 bytes, but with a group count of 0 it adds nothing to U:
    // 205 and not 217.
    EXPECT_EQ(205, GetWord(g.p));

    // U of 0: no buffer.
    std::vector<char> zero = {0, 0, 0, 0, 10, 0, 0, 0, 0};
    Frame z;
    // A U of 0 counts as done and not as an error, so a caller has to check the pointer even when
    // the result is 0.
    EXPECT_EQ(0, KRMarket_ReqData_Decompress(&z.p, &z.len, zero.data(), int(zero.size())));
    EXPECT_EQ(nullptr, z.p);
}

TEST(TickRows, Answer20003RelativeLevelsAndDates) {
    KRMK_struAns20003 a;
    std::memset(&a, 0, sizeof a);
    a.nDate = 20130101;
    a.nTime = 93000000;
    a.nPrice = 12345;
    for (auto& p : a.arrnPrice92) p = a.nPrice;
    // 12000 - 12345 wraps to 4294966951 in 32 bits. Adding the base 12345 on decoding wraps back
    // to 12000, so levels below the price need no sign.
    a.arrnPrice76[0] = 12000;  // below P: a 32-bit unsigned difference
    // A null previous row marks the first row of a set; date and time are then held against their
    // defaults, which this row matches.
    Wire r1 = RowBytes<tick::Ans20003>(&a, nullptr);
    EXPECT_FALSE(Bit(r1, 1) || Bit(r1, 2));
    // Bits 13 to 22 are the ten levels at 92. They equal the price at 72 in the same row, so their
    // differences are zero and nothing is sent.
    for (int i = 13; i <= 22; ++i) EXPECT_FALSE(Bit(r1, i)) << i;
    EXPECT_TRUE(Bit(r1, 9));
    KRMK_struAns20003 b = a;
    b.nDate = 20240105;
    b.nTime = 140000000;
    b.nPrice = 12400;
    for (auto& p : b.arrnPrice92) p = b.nPrice;
    // The third row repeats the second. Its date and time bits must be clear because those fields
    // are coded against the previous row, while the levels stay absent in both rows because their
    // base is the price of their own row, even when that moves from 12345 to 12400.
    KRMK_struAns20003 c = b;
    Wire r2 = RowBytes<tick::Ans20003>(&b, &a);
    Wire r3 = RowBytes<tick::Ans20003>(&c, &b);
    EXPECT_TRUE(Bit(r2, 1) && Bit(r2, 2));
    EXPECT_FALSE(Bit(r3, 1) || Bit(r3, 2));
    for (int i = 13; i <= 22; ++i) EXPECT_FALSE(Bit(r2, i) || Bit(r3, i)) << i;

    std::vector<KRMK_struAns20003> out(3);
    std::memset(out.data(), 0, 3 * sizeof(KRMK_struAns20003));
    // Rows must be decoded in order, each with the row decoded before it as its reference. Passing
    // another row would give wrong dates and times. The 114 is the field count of the layout.
    ASSERT_EQ(0, tick::Ans20003::Decode(&out[0], nullptr, r1.data(), int(r1.size()), 114));
    ASSERT_EQ(0, tick::Ans20003::Decode(&out[1], &out[0], r2.data(), int(r2.size()), 114));
    ASSERT_EQ(0, tick::Ans20003::Decode(&out[2], &out[1], r3.data(), int(r3.size()), 114));
    EXPECT_EQ(0, std::memcmp(&out[0], &a, sizeof a));
    EXPECT_EQ(0, std::memcmp(&out[1], &b, sizeof b));
    EXPECT_EQ(0, std::memcmp(&out[2], &c, sizeof c));
    // The unary plus makes a temporary value, so EXPECT_EQ binds its reference to that and not to
    // a member of the record.
    EXPECT_EQ(12000u, +out[0].arrnPrice76[0]);
}

TEST(TickRows, Answer40004BaseBeforeItsRelatives) {
    KRMK_struAns40004 a;
    std::memset(&a, 0, sizeof a);
    a.nDate = 20240105;
    std::strcpy(a.szText4, "510050");
    a.nValue36 = 7;
    std::strcpy(a.szText40, "x");
    // The base takes bit 4 although it lies behind the two fields that refer to it. The field at
    // 72 differs from it by -1000 and takes bit 5; the one at 80 equals it, so bit 6 stays clear.
    a.iBase = 1000000;
    a.iValue72 = 999000;
    a.iValue80 = 1000000;
    // Fields further on use the same base: -5 is held as a difference of -1000005.
    a.arriValue104[0] = -5;
    Wire r = RowBytes<tick::Ans40004>(&a, nullptr);
    EXPECT_TRUE(Bit(r, 4) && Bit(r, 5));
    EXPECT_FALSE(Bit(r, 6));
    KRMK_struAns40004 full, four;
    std::memset(&full, 0, sizeof full);
    std::memset(&four, 0, sizeof four);
    ASSERT_EQ(0, tick::Ans40004::Decode(&full, nullptr, r.data(), int(r.size()), 63));
    EXPECT_EQ(0, std::memcmp(&full, &a, sizeof a));
    // With a field count of 4 the decoder stops after the text at 40, which fills bytes 0 to 71.
    // The base and its relatives must then keep the zeros set above, even though the row carries
    // data for them.
    ASSERT_EQ(0, tick::Ans40004::Decode(&four, nullptr, r.data(), int(r.size()), 4));
    EXPECT_EQ(0, std::memcmp(&four, &a, 72));
    EXPECT_EQ(0, +four.iBase);
    EXPECT_EQ(0, +four.iValue72);
    EXPECT_EQ(0, +four.arriValue104[0]);
}

// Every layout of TickLayouts.h is checked here, so a new one needs its own line.
TEST(TickLayouts, GeneratedTables) {
    EXPECT_EQ("", Check<tick::ReqHead>());
    EXPECT_EQ("", Check<tick::AnsHead>());
    EXPECT_EQ("", Check<tick::ReqTextInt>());
    EXPECT_EQ("", Check<tick::ReqTextIntTimes>());
    EXPECT_EQ("", Check<tick::ReqInt>());
    EXPECT_EQ("", Check<tick::ReqLongTextInt>());
    EXPECT_EQ("", Check<tick::Ans20002>());
    EXPECT_EQ("", Check<tick::Ans20003>());
    EXPECT_EQ("", Check<tick::Ans20005>());
    EXPECT_EQ("", Check<tick::Ans20011>());
    EXPECT_EQ("", Check<tick::Ans20011Set2>());
    EXPECT_EQ("", Check<tick::Ans20013>());
    EXPECT_EQ("", Check<tick::Ans21005>());
    EXPECT_EQ("", Check<tick::Ans21006>());
    EXPECT_EQ("", Check<tick::Ans40004>());
}

namespace {

// Holds a layout's row filler and record size without its type, so that layouts with different
// records can share one table.
struct SetSpec {
    void (*fill)(void*, int, uint64_t&);
    int size;
};
template <class L>
SetSpec Spec() {
    return {&L::TestFill, int(sizeof(typename L::Record))};
}
// Builds count rows in a cycle of three: a fill with mode 1, a copy of the row before, and a fill
// with mode 0. Five rows are fill, copy, fill, fill, copy. The copies exercise fields coded
// against the previous row. The seed is passed by reference, so the filler can carry its state on
// from row to row and call to call.
std::vector<char> Rows(const SetSpec& s, int count, uint64_t& seed) {
    std::vector<char> rows(size_t(count) * size_t(s.size), 0);
    for (int i = 0; i < count; ++i) {
        char* r = rows.data() + size_t(i) * size_t(s.size);
        // The remainder is 1 at the earliest for i = 1, so there is a row before this one to copy.
        if (i % 3 == 1) std::memcpy(r, r - s.size, size_t(s.size));
        else s.fill(r, i % 3 == 2 ? 0 : 1, seed);
    }
    return rows;
}

}  // namespace

TEST(TickRoundTrip, EveryFunctionNumber) {
    // A fixed seed makes each run use the same rows, so a failure can be repeated.
    uint64_t seed = 12345;
    struct Req {
        int funNo;
        SetSpec set;
    } reqs[] = {{20003, Spec<tick::ReqTextInt>()},     {20004, Spec<tick::ReqTextInt>()},
                {20005, Spec<tick::ReqTextInt>()},     {20011, Spec<tick::ReqTextInt>()},
                {21005, Spec<tick::ReqTextIntTimes>()}, {21006, Spec<tick::ReqInt>()},
                {40002, Spec<tick::ReqLongTextInt>()}, {40003, Spec<tick::ReqLongTextInt>()},
                {40004, Spec<tick::ReqLongTextInt>()}};
    for (const Req& q : reqs) {
        // 0 covers a request without rows, 1 the default record count in the head, and 5 a full
        // cycle of Rows and the start of the next.
        for (int count : {0, 1, 5}) {
            KR_struMarketReqHead h = ReqHead(q.funNo, count, q.set.size);
            // A negative value also sends the int64 of the head through the round trip, which the
            // head test leaves at zero.
            h.iValue21 = -9;
            std::vector<char> rows = Rows(q.set, count, seed);
            Frame f, r;
            // A reserve of 2 leaves two bytes free in front of the frame. The frame starts at f.p
            // + 2, and f.len does not count the reserve, as the next call shows.
            ASSERT_EQ(0, KRMarket_ReqData_Compress(&f.p, &f.len, 2, &h, rows.data())) << q.funNo;
            ASSERT_EQ(0, KRMarket_ReqData_Decompress(&r.p, &r.len, f.p + 2, f.len)) << q.funNo;
            if (count == 5) KeepSeed("TickReqDecompressFuzzer", std::to_string(q.funNo), f.p + 2, f.len);
            ASSERT_EQ(int(41 + rows.size()), r.len);
            EXPECT_EQ(0, std::memcmp(r.p, &h, 41));
            // With a count of 0 the vector is empty and its data pointer may be null, which memcmp
            // must not be given.
            if (!rows.empty()) {
                EXPECT_EQ(0, std::memcmp(r.p + 41, rows.data(), rows.size())) << q.funNo;
            }
        }
    }
    // Numbers with two entries have two record sets in the answer. 21005 reuses the row of 20005
    // as its second set, so a change to that layout affects both numbers.
    struct Ans {
        int funNo;
        std::vector<SetSpec> sets;
    } answers[] = {{20002, {Spec<tick::Ans20002>()}},
                   {20003, {Spec<tick::Ans20003>()}},
                   {20004, {Spec<tick::Ans20003>()}},
                   {20005, {Spec<tick::Ans20005>()}},
                   {20011, {Spec<tick::Ans20011>(), Spec<tick::Ans20011Set2>()}},
                   {20012, {Spec<tick::Ans20011>(), Spec<tick::Ans20011Set2>()}},
                   {20013, {Spec<tick::Ans20013>()}},
                   {21005, {Spec<tick::Ans21005>(), Spec<tick::Ans20005>()}},
                   {21006, {Spec<tick::Ans21006>()}},
                   {40004, {Spec<tick::Ans40004>()}}};
    for (const Ans& a : answers) {
        for (int count : {1, 4}) {
            KR_struMarketAnsFrameHead h = TickAnsHead(a.funNo, int(a.sets.size()), {});
            // An answer with one set leaves sets[1] empty; its pointer is still passed, but the
            // group count in the head is then 1.
            std::vector<char> sets[2], all;
            for (size_t k = 0; k < a.sets.size(); ++k) {
                // The second set gets one row more than the first, 2 against 1 or 5 against 4, so
                // a mix-up of the two counts would show.
                h.nItemCount[k] = count + int(k);
                h.nItemSize[k] = a.sets[k].size;
                sets[k] = Rows(a.sets[k], count + int(k), seed);
                // The decompressed answer holds the sets one after the other without a gap, so
                // their concatenation is what is expected behind the 205-byte head.
                all.insert(all.end(), sets[k].begin(), sets[k].end());
            }
            Frame f, r;
            ASSERT_EQ(0, KRMarket_AnsData_Compress(&f.p, &f.len, 0, &h, sets[0].data(), sets[1].data())) << a.funNo;
            ASSERT_EQ(0, KRMarket_AnsData_Decompress(&r.p, &r.len, f.p, f.len)) << a.funNo;
            if (count == 4) KeepSeed("TickAnsDecompressFuzzer", std::to_string(a.funNo), f.p, f.len);
            ASSERT_EQ(int(205 + all.size()), r.len);
            EXPECT_EQ(0, std::memcmp(r.p, &h, 205));
            EXPECT_EQ(0, std::memcmp(r.p + 205, all.data(), all.size())) << a.funNo;
        }
    }
}

TEST(TickMalformed, RefusedFrames) {
    KR_struMarketAnsFrameHead h = TickAnsHead(20005, 1, {{3, 128}});
    std::vector<char> rows(3 * 128, 0);
    uint64_t seed = 5;
    rows = Rows(Spec<tick::Ans20005>(), 3, seed);
    Frame f;
    ASSERT_EQ(0, KRMarket_AnsData_Compress(&f.p, &f.len, 0, &h, rows.data(), nullptr));
    std::vector<char> frame(f.p, f.p + f.len);
    // Tries every length short of the full frame, from 0 up. Each must give a negative result and
    // leave the pointer null, so a caller has nothing to free.
    for (size_t n = 0; n < frame.size(); ++n) {
        Frame r;
        EXPECT_LT(KRMarket_AnsData_Decompress(&r.p, &r.len, frame.data(), int(n)), 0) << n;
        EXPECT_EQ(nullptr, r.p);
    }
    // Each case changes U alone: negative gives -1, and 100 is below the 205-byte head and gives
    // -3. With 405 the head fits, but three rows of 128 bytes need 384 where 200 are left, so the
    // result is -4.
    struct Case {
        int32_t U;
        int rc;
    } sizes[] = {{-1, -1}, {100, -3}, {205 + 200, -4}};
    for (const Case& c : sizes) {
        std::vector<char> g = frame;
        PutWord(g.data(), c.U);
        Frame r;
        EXPECT_EQ(c.rc, KRMarket_AnsData_Decompress(&r.p, &r.len, g.data(), int(g.size()))) << c.U;
        EXPECT_EQ(nullptr, r.p);
    }
    // Heads the compressors refuse rather than read past the caller's rows.
    KR_struMarketAnsFrameHead bad = h;
    bad.nItemGroups = 6;
    Frame g;
    EXPECT_EQ(-3, KRMarket_AnsData_Compress(&g.p, &g.len, 0, &bad, rows.data(), nullptr));
    bad = h;
    // A row of 20005 takes 128 bytes, so a record size of 100 would have the encoder read beyond
    // each row.
    bad.nItemSize[0] = 100;
    EXPECT_EQ(-3, KRMarket_AnsData_Compress(&g.p, &g.len, 0, &bad, rows.data(), nullptr));
    // The record size 28 is right for 21005, so the count of -1 is what gets refused.
    KR_struMarketReqHead req = ReqHead(21005, -1, 28);
    EXPECT_EQ(-3, KRMarket_ReqData_Compress(&g.p, &g.len, 0, &req, rows.data()));
    EXPECT_EQ(nullptr, g.p);
}

// Frames whose U is more than their rows can fill are refused before a result
// of that size is made; a frame that announces what it carries keeps working.
TEST(TickMalformed, FramesThatAnnounceMoreThanTheirRowsAreRefused) {
    const int rec = int(sizeof(KRMK_struAns20005));
    const int req = int(sizeof(KRMK_struReqTextIntTimes));
    // A head and `rows` empty rows behind it (every field absent).
    auto rowsBehind = [](std::vector<char> f, int fields, int rows) {
        // The field count goes into the low byte of the word, which is enough for the 18 and 4
        // fields used here. Behind it each empty row takes one zero byte.
        const char word[4] = {char(fields), 0, 0, 0};
        f.insert(f.end(), word, word + 4);
        f.insert(f.end(), size_t(rows), 0);
        return f;
    };
    // U is passed apart from count and size so that a case can make them disagree. The 20 is the
    // field count of the answer head; the request helper below passes 10.
    auto ans = [&](int32_t U, int count, int size, int rows) {
        return rowsBehind(RawFrame<tick::AnsHead>(TickAnsHead(20005, 1, {{count, size}}), U, 20),
                          tick::Ans20005::kFieldCount, rows);
    };
    auto ask = [&](int32_t U, int count, int size, int rows) {
        return rowsBehind(RawFrame<tick::ReqHead>(ReqHead(21005, count, size), U, 10),
                          tick::ReqTextIntTimes::kFieldCount, rows);
    };
    // An outLen of 0 stands for a refused frame, which must also leave the pointer null. In the
    // refused cases for count and row size, U agrees with count times size, so the refusal has to
    // come from comparing the head with the bytes present or with the row width, not from a
    // mismatch in U.
    struct Case {
        const char* what;
        bool answer;
        std::vector<char> frame;
        int rc;
        int outLen;
    } cases[] = {
        {"answer rows as announced", true, ans(205 + 2 * rec, 2, rec, 2), 0, 205 + 2 * rec},
        {"answer U above the rows", true, ans(205 + 2 * rec + 64, 2, rec, 2), -4, 0},
        {"answer count beyond the frame's bytes", true, ans(205 + 100000 * rec, 100000, rec, 2), -4, 0},
        {"answer row size beyond what the decoder fills", true, ans(205 + 2 * 1000000, 2, 1000000, 2), -4, 0},
        {"request rows as announced", false, ask(41 + 3 * req, 3, req, 3), 0, 41 + 3 * req},
        {"request count beyond the frame's bytes", false, ask(41 + 50000 * req, 50000, req, 3), -4, 0},
        {"request row size beyond what the decoder fills", false, ask(41 + 3 * 500000, 3, 500000, 3), -4, 0},
    };
    for (const Case& c : cases) {
        Frame r;
        const int rc = c.answer ? KRMarket_AnsData_Decompress(&r.p, &r.len, c.frame.data(), int(c.frame.size()))
                                : KRMarket_ReqData_Decompress(&r.p, &r.len, c.frame.data(), int(c.frame.size()));
        EXPECT_EQ(c.rc, rc) << c.what;
        EXPECT_EQ(c.outLen, r.len) << c.what;
        EXPECT_EQ(c.outLen != 0, r.p != nullptr) << c.what;
    }
}

// Rows announced wider than the record their decoder fills are read at their width, the bytes behind the
// record zero; rows narrower than what the decoder writes, or wider than a row is believed to take, are
// refused.
TEST(TickMalformed, RowsWiderThanTheRecordAreReadAtTheirWidth) {
    const int rec = int(sizeof(KRMK_struAns20005));
    uint64_t seed = 9;
    const std::vector<char> records = Rows(Spec<tick::Ans20005>(), 2, seed);
    // The same rows decoded at the record's own width; the wider results are compared with these.
    Frame plain;
    {
        KR_struMarketAnsFrameHead h = TickAnsHead(20005, 1, {{2, rec}});
        Frame f;
        ASSERT_EQ(0, KRMarket_AnsData_Compress(&f.p, &f.len, 0, &h, records.data(), nullptr));
        ASSERT_EQ(0, KRMarket_AnsData_Decompress(&plain.p, &plain.len, f.p, f.len));
    }
    // With a record of 128 bytes the widths are 129, 384, 385 and 127. Up to 256 extra bytes a row
    // are accepted, one more is refused, and so is one byte too few.
    struct Case {
        int width;
        int rc;
    } cases[] = {{rec + 1, 0}, {rec + 256, 0}, {rec + 257, -4}, {rec - 1, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        KR_struMarketAnsFrameHead h = TickAnsHead(20005, 1, {{2, c.width}});
        // The bytes behind each record are filled with 'x', so finding zeros there after the round
        // trip shows that they were not carried in the frame.
        std::vector<char> rows(2 * size_t(c.width), 'x');
        for (int r = 0; r < 2; ++r)
            std::memcpy(&rows[size_t(r) * c.width], &records[size_t(r) * rec], size_t(c.width < rec ? c.width : rec));
        Frame f;
        // The compressor refuses a record size below the row of the number, so the narrow frame
        // has to be put together by hand.
        if (c.width >= rec) {
            ASSERT_EQ(0, KRMarket_AnsData_Compress(&f.p, &f.len, 0, &h, rows.data(), nullptr));
        } else {
            // The rows as coded at the record's width, behind a head announcing the narrower one.
            KR_struMarketAnsFrameHead full = TickAnsHead(20005, 1, {{2, rec}});
            Frame g;
            ASSERT_EQ(0, KRMarket_AnsData_Compress(&g.p, &g.len, 0, &full, records.data(), nullptr));
            // Skips U and the field count word of the head. NextPrefixedRow then moves p past the
            // head row, which leaves p at the coded rows.
            const unsigned char* p = g.u() + 8;
            const unsigned char* row;
            int len;
            ASSERT_TRUE(NextPrefixedRow(p, g.u() + g.len, &row, &len));
            // The new head announces width 127 and a matching U of 205 + 254 = 459, so the row
            // width is the one thing wrong with the frame.
            std::vector<char> frame = RawFrame<tick::AnsHead>(h, 205 + 2 * c.width, 20);
            frame.insert(frame.end(), reinterpret_cast<const char*>(p), static_cast<const char*>(g.p) + g.len);
            // A Frame otherwise holds buffers that the exports made with new[], so this one has to
            // be allocated the same way.
            f.p = new char[frame.size()];
            f.len = int(frame.size());
            std::memcpy(f.p, frame.data(), frame.size());
        }
        Frame r;
        EXPECT_EQ(c.rc, KRMarket_AnsData_Decompress(&r.p, &r.len, f.p, f.len));
        if (c.rc != 0) {
            EXPECT_EQ(nullptr, r.p);
            continue;
        }
        ASSERT_EQ(205 + 2 * c.width, r.len);
        for (int row = 0; row < 2; ++row) {
            const char* got = r.p + 205 + size_t(row) * c.width;
            EXPECT_EQ(0, std::memcmp(plain.p + 205 + size_t(row) * rec, got, size_t(rec))) << row;
            // At width 129 this checks one byte per row and at 384 it checks 256; all must be
            // zero.
            EXPECT_EQ(std::vector<char>(size_t(c.width - rec), 0), std::vector<char>(got + rec, got + c.width)) << row;
        }
    }
}
