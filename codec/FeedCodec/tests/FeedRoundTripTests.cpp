// Round trips of every function number's body through the exports, and
// frames that must be refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "../FeedLayouts.h"
#include "FeedCodec.h"
#include "KrMarketFrame.h"
#include "MarketTestKit.h"

using namespace krmkt;
using namespace krmkt::testkit;

namespace {

// Erases the row type of a field list down to function pointers and sizes, so that different rows
// can sit in one vector and MakeRows can fill them as raw bytes.
struct SetSpec {
    // Mode 1 asks for edge values and mode 0 for defaults, as MakeRows uses them. The seed is
    // taken by reference so that a filler can advance it from row to row.
    void (*fill)(void* row, int mode, uint64_t& s);
    void (*fillField)(void* row, int field, int mode, uint64_t& s);
    int fields;
    // Serves both as the stride between rows in MakeRows and as the nItemSize announced in the
    // heads, so the two cannot disagree.
    int size;
};

template <class Lay>
SetSpec Spec() {
    return {&Lay::TestFill, &Lay::TestFillField, Lay::kFields, int(sizeof(typename Lay::Record))};
}

// One body shape shared by several function numbers. The position in sets is the item group index:
// sets[k] fills nItemCount[k] and nItemSize[k].
struct BodyCase {
    // AnswerSample finds a body by the first number in this list only, so the order matters there.
    std::vector<int> funNos;
    std::vector<SetSpec> sets;
};

// Four rows per set: edge values, the same row again, one field changed, and
// every field at its first-row default.
std::vector<char> MakeRows(const SetSpec& s, int count, uint64_t& seed) {
    // The zero start gives any byte a filler leaves alone a known value, which matters because the
    // tests compare whole rows with memcmp.
    std::vector<char> rows(size_t(count) * size_t(s.size), 0);
    for (int i = 0; i < count; ++i) {
        char* r = rows.data() + size_t(i) * size_t(s.size);
        // Cases 1 and 2 read the row before them. Row 0 falls in case 0, so neither can reach in
        // front of the buffer. Nine rows run the cases 0, 1, 2, 3 twice and end on a case 0 row
        // that follows a default row.
        switch (i % 4) {
            case 0: s.fill(r, 1, seed); break;
            case 1: std::memcpy(r, r - s.size, size_t(s.size)); break;
            case 2:
                std::memcpy(r, r - s.size, size_t(s.size));
                s.fillField(r, int(seed % uint64_t(s.fields)), 1, seed);
                break;
            default: s.fill(r, 0, seed); break;
        }
        // SetSpec carries no type, so a block is recognised by its record size alone; another row
        // type of exactly that size would be trimmed here as well.
        if (s.size == int(sizeof(KRMD_struFileBlock))) {
            // A block carries its first min(max(length, 0), 32768) bytes only.
            KRMD_struFileBlock* b = reinterpret_cast<KRMD_struFileBlock*>(r);
            // A length of -1 gives n = 0 and clears the whole array, 100 clears the last 32668
            // bytes, and 40000 is capped at 32768 and clears nothing. Without this, tail bytes
            // that are not carried would fail the comparison after a round trip.
            const int32_t n = b->nBlockLen < 0 ? 0 : (b->nBlockLen > 32768 ? 32768 : b->nBlockLen);
            std::memset(b->arrBlock + n, 0, size_t(32768 - n));
        }
    }
    return rows;
}

// Built once on first use and handed out by reference. A request body's sets travel in one buffer,
// so their order here is also their order in memory.
const std::vector<BodyCase>& RequestBodies() {
    static const std::vector<BodyCase> cases = {
        {{100}, {Spec<feed::LoginReq>()}},
        {{102, 2100}, {Spec<feed::ReqFun102>()}},
        {{1010, 1011, 1012, 1032, 1101, 1102, 1103, 1104, 1105, 2101, 2102, 3100, 3101}, {Spec<feed::ReqParam>()}},
        {{1034, 1310}, {Spec<feed::ReqParam>(), Spec<feed::ReqParam>()}},
        {{1200, 1201, 1202, 1203}, {Spec<feed::TickReq>()}},
        {{1300, 1301, 1302, 1303}, {Spec<feed::RankingReq>()}},
        {{2000}, {Spec<feed::ReqFun2000>()}},
        {{2200, 3200}, {Spec<feed::CodeListInfo>(), Spec<feed::ReqParam>()}},
        {{3102}, {Spec<feed::FileInfo>(), Spec<feed::FileReq>(), Spec<feed::FileBlock>()}},
        {{9001}, {Spec<feed::ReqFun9001>()}},
    };
    return cases;
}

// No body here may have more than three sets: the answer export takes three row pointers, and the
// tests keep three counts. The static lifetime also lets AnswerSample hold a pointer to an entry.
const std::vector<BodyCase>& AnswerBodies() {
    static const std::vector<BodyCase> cases = {
        {{2}, {Spec<feed::AnsFun2>()}},
        {{20}, {Spec<feed::AnsFun20>()}},
        {{100}, {Spec<feed::LoginAns>()}},
        {{1010, 1011, 1012}, {Spec<feed::CodeListInfo>(), Spec<feed::SecurityCode>()}},
        {{1030}, {Spec<feed::IntRow>()}},
        {{1031}, {Spec<feed::ETFInfo>(), Spec<feed::IntRow>(), Spec<feed::ETFBasket>()}},
        {{1032}, {Spec<feed::OptionBasicInfo>()}},
        {{1034, 3100}, {Spec<feed::FileInfo>()}},
        {{1101}, {Spec<feed::StockPrice>()}},
        {{1102, 1201}, {Spec<feed::StockBrief>()}},
        {{1103}, {Spec<feed::FuturePrice>()}},
        {{1104}, {Spec<feed::OptionPrice>()}},
        {{1105}, {Spec<feed::OptionIndex>()}},
        {{1200}, {Spec<feed::StockTick>()}},
        {{1202}, {Spec<feed::FutureTick>()}},
        {{1203}, {Spec<feed::OptionTick>()}},
        {{1300, 1301, 1302, 1303}, {Spec<feed::IntRow>(), Spec<feed::Ranking>()}},
        {{1310}, {Spec<feed::IntRow>(), Spec<feed::IntRow>(), Spec<feed::StatValue>()}},
        {{2000}, {Spec<feed::AnsFun2000>()}},
        {{2101}, {Spec<feed::AnsFun2101>(), Spec<feed::AnsFun2101Item>()}},
        {{2102}, {Spec<feed::AnsFun2101>(), Spec<feed::DatedBasicInfo>()}},
        {{2300}, {Spec<feed::AnsFun2300>()}},
        {{2301}, {Spec<feed::AnsFun2301>()}},
        {{3101}, {Spec<feed::FileInfo>(), Spec<feed::FileName>(), Spec<feed::FileBlock>()}},
        {{3102}, {Spec<feed::FileVersion>(), Spec<feed::FileEntry>()}},
        {{3200}, {Spec<feed::IntRow>(), Spec<feed::ClosePrice>()}},
    };
    return cases;
}

// counts must hold at least one entry per set; entries beyond sets.size() are not read.
KR_struMarketAnsFrameHead AnswerHead(int funNo, const std::vector<SetSpec>& sets, const int* counts) {
    KR_struMarketAnsFrameHead h;
    // Clears the unused group slots and the rest of the error text, so that all 205 bytes of the
    // head can be compared later.
    std::memset(&h, 0, sizeof h);
    h.nHeadSize = 205;
    h.nServiceType = 1000000;
    h.nFunNo = funNo;
    h.iPackId = 0x1122334455667788LL;
    h.nItemGroups = int32_t(sets.size());
    for (size_t k = 0; k < sets.size(); ++k) {
        h.nItemCount[k] = counts[k];
        h.nItemSize[k] = sets[k].size;
    }
    h.nDate = 20240105;
    h.nTime = 150000000;
    h.cFlag = '1';
    std::strcpy(h.szErrorText, "ok");
    return h;
}

}  // namespace

TEST(FeedRoundTrip, EveryRequestNumber) {
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (const BodyCase& c : RequestBodies()) {
        for (int funNo : c.funNos) {
            // One row has no predecessor, four rows go once through the cases of MakeRows, and
            // nine go through them twice with one row over.
            for (int count : {1, 4, 9}) {
                KR_struMarketFrameHead h;
                std::memset(&h, 0, sizeof h);
                h.nHeadSize = 77;
                h.nServiceType = 1000000;
                h.nFunNo = funNo;
                h.nItemGroups = int32_t(c.sets.size());
                h.cTag = 'K';
                h.nDate = 20240105;
                h.nTime = 100000123;
                h.nReqClass = 2000000;
                // Requests take all sets back to back in a single buffer, so the counts and sizes
                // in the head are what tell where each set begins.
                std::vector<char> rows;
                for (size_t k = 0; k < c.sets.size(); ++k) {
                    h.nItemCount[k] = count;
                    h.nItemSize[k] = c.sets[k].size;
                    std::vector<char> set = MakeRows(c.sets[k], count, seed);
                    rows.insert(rows.end(), set.begin(), set.end());
                }
                Frame f, r;
                // The argument 3 reserves three bytes in front of the frame. They must come out
                // zero, and the frame itself starts at f.p + 3 with f.len as its length.
                ASSERT_EQ(0, KRMDCenter_ReqData_Compress(&f.p, &f.len, 3, &h, rows.data())) << funNo;
                EXPECT_EQ(0, f.p[0] | f.p[1] | f.p[2]);
                ASSERT_EQ(0, KRMDCenter_ReqData_Decompress(&r.p, &r.len, f.p + 3, f.len)) << funNo;
                // Only the four-row run passes its frame to KeepSeed, which gives one per function
                // number.
                if (count == 4)
                    KeepSeed("FeedReqDecompressFuzzer", std::to_string(funNo), f.p + 3, f.len);
                // For 1203 with four 12-byte rows this is 77 + 48 = 125. The length is asserted
                // first because the memcmp calls below read that far.
                ASSERT_EQ(int(77 + rows.size()), r.len) << funNo;
                EXPECT_EQ(0, std::memcmp(r.p, &h, 77)) << funNo;
                EXPECT_EQ(0, std::memcmp(r.p + 77, rows.data(), rows.size())) << funNo << " count " << count;
            }
        }
    }
}

TEST(FeedRoundTrip, EveryAnswerNumber) {
    uint64_t seed = 0xD1B54A32D192ED03ull;
    for (const BodyCase& c : AnswerBodies()) {
        for (int funNo : c.funNos) {
            for (int count : {1, 4, 7}) {
                // Gives {1, 2, 0}, {4, 5, 4} and {7, 8, 7}. The second set differs from its
                // neighbours so that mixed-up counts show, and the first run leaves the third set
                // empty.
                const int counts[3] = {count, count + 1, count == 1 ? 0 : count};
                KR_struMarketAnsFrameHead h = AnswerHead(funNo, c.sets, counts);
                std::vector<std::vector<char>> sets;
                std::vector<char> all;
                for (size_t k = 0; k < c.sets.size(); ++k) {
                    // Each set keeps its own buffer for the compressor's separate pointers, while
                    // all joins them in order as the expected decoded body.
                    sets.push_back(MakeRows(c.sets[k], counts[k], seed));
                    all.insert(all.end(), sets.back().begin(), sets.back().end());
                }
                while (sets.size() < 3) sets.emplace_back();
                Frame f, r;
                // sets has been padded to three entries by now, so indexing the second and third
                // is valid even for a body with one set.
                ASSERT_EQ(0, KRMDCenter_AnsData_Compress(&f.p, &f.len, 0, &h, sets[0].data(), sets[1].data(),
                                                         sets[2].data()))
                    << funNo;
                ASSERT_EQ(0, KRMDCenter_AnsData_Decompress(&r.p, &r.len, f.p, f.len)) << funNo;
                if (count == 4 && funNo != 3101)
                    KeepSeed("FeedAnsDecompressFuzzer", std::to_string(funNo), f.p, f.len);
                ASSERT_EQ(int(205 + all.size()), r.len) << funNo;
                EXPECT_EQ(0, std::memcmp(r.p, &h, 205)) << funNo;
                EXPECT_EQ(0, std::memcmp(r.p + 205, all.data(), all.size())) << funNo << " count " << count;
            }
        }
    }
}

// A valid answer of 1104 (three rows) and 1105 (two rows) to break.
struct Sample {
    // Holds the leading words, the packed head row and then, from rowsAt on, the packed sets.
    std::vector<char> frame;
    int rowsAt;  // offset of set 1's field-count word
};

// funNo must be the first number of its case in AnswerBodies: 1102 is found but 1201, listed after
// it, would leave body null. The fixed seed makes the sample the same on each call.
Sample AnswerSample(int funNo) {
    uint64_t seed = 7;
    const BodyCase* body = nullptr;
    for (const BodyCase& c : AnswerBodies())
        if (c.funNos[0] == funNo) body = &c;
    // Three rows go into set 1 for any function number. Other sets of the body stay empty, which
    // is why their pointers can be null below.
    const int counts[3] = {3, 0, 0};
    KR_struMarketAnsFrameHead h = AnswerHead(funNo, body->sets, counts);
    std::vector<char> rows = MakeRows(body->sets[0], 3, seed);
    Frame f;
    EXPECT_EQ(0, KRMDCenter_AnsData_Compress(&f.p, &f.len, 0, &h, rows.data(), nullptr, nullptr));
    Sample s;
    s.frame.assign(f.p, f.p + f.len);
    // The head row begins eight bytes in. NextPrefixedRow moves p past it, and p then stands on
    // set 1's field-count word, the offset kept in rowsAt.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(f.p) + 8;
    const unsigned char* row;
    int len;
    EXPECT_TRUE(NextPrefixedRow(p, p + f.len, &row, &len));
    s.rowsAt = int(reinterpret_cast<const char*>(p) - f.p);
    return s;
}

// The answer head of a frame, re-coded with changes, in front of the same sets.
std::vector<char> WithHead(const Sample& s, void (*change)(KR_struMarketAnsFrameHead&), int32_t U) {
    // Decoding the sample recovers its plain head, so change only has to touch the fields under
    // test.
    Frame r;
    EXPECT_EQ(0, KRMDCenter_AnsData_Decompress(&r.p, &r.len, s.frame.data(), int(s.frame.size())));
    KR_struMarketAnsFrameHead h;
    std::memcpy(&h, r.p, sizeof h);
    change(h);
    std::vector<unsigned char> buf(8 + WorstRow<feed::AnsHead>(), 0);
    Body none{0, {}};
    SetRows sets{};
    // The size word U is passed separately from the head, so a test can choose whether the two
    // agree. The empty body writes the head with no sets behind it.
    const int len = WriteFrame<feed::AnsHead>(buf.data(), U, &h, none, sets);
    std::vector<char> out(buf.begin(), buf.begin() + len);
    // The sets are copied still packed and unchanged, so a head announcing four rows really does
    // stand in front of three.
    out.insert(out.end(), s.frame.begin() + s.rowsAt, s.frame.end());
    return out;
}

TEST(FeedMalformed, SizeWord) {
    Sample s = AnswerSample(1104);
    // The sample's true size is 205 + 3 * 216 = 853. A negative word is echoed in the length, zero
    // succeeds without a buffer, 100 is below the head size, and 421 has room for one row where
    // three are announced.
    struct Case {
        int32_t U;
        int rc;
        int outLen;
    } cases[] = {{-5, -1, -5}, {0, 0, 0}, {100, -3, 0}, {205 + 216, -4, 0}, {KRMD_MAX_FRAME_BYTES + 1, -4, 0}};
    for (const Case& c : cases) {
        std::vector<char> f = s.frame;
        // Only the first word changes, so the outcome depends on the size word alone.
        PutWord(f.data(), c.U);
        Frame r;
        EXPECT_EQ(c.rc, KRMDCenter_AnsData_Decompress(&r.p, &r.len, f.data(), int(f.size()))) << c.U;
        EXPECT_EQ(nullptr, r.p) << c.U;
        EXPECT_EQ(c.outLen, r.len) << c.U;
    }
    // U equal to the head size while rows are announced: the head alone.
    std::vector<char> f = s.frame;
    PutWord(f.data(), 205);
    Frame r;
    EXPECT_EQ(1, KRMDCenter_AnsData_Decompress(&r.p, &r.len, f.data(), int(f.size())));
    ASSERT_NE(nullptr, r.p);
    EXPECT_EQ(205, r.len);
    // The function number sits at byte 8 of the decoded head, which shows that the head was really
    // filled in.
    EXPECT_EQ(1104, GetWord(r.p + 8));
}

TEST(FeedMalformed, TruncatedFramesAreRefused) {
    for (int funNo : {1104, 3101}) {
        Sample s = AnswerSample(funNo);
        // Covers every strict prefix, the empty one included; the full length is left out because
        // it is valid.
        for (size_t n = 0; n < s.frame.size(); ++n) {
            Frame r;
            const int rc = KRMDCenter_AnsData_Decompress(&r.p, &r.len, s.frame.data(), int(n));
            EXPECT_LT(rc, 0) << funNo << " at " << n;
            EXPECT_EQ(nullptr, r.p);
        }
    }
    // Requests: every prefix is refused or gives the head alone.
    KR_struMarketFrameHead h;
    std::memset(&h, 0, sizeof h);
    h.nHeadSize = 77;
    h.nFunNo = 1203;
    h.nItemGroups = 1;
    h.nItemCount[0] = 2;
    h.nItemSize[0] = 12;
    KRMD_struTickReq rows[2] = {{1, 93500000, 0}, {2, 94000000, 5}};
    Frame f;
    ASSERT_EQ(0, KRMDCenter_ReqData_Compress(&f.p, &f.len, 0, &h, reinterpret_cast<const char*>(rows)));
    for (int n = 0; n < f.len; ++n) {
        Frame r;
        const int rc = KRMDCenter_ReqData_Decompress(&r.p, &r.len, f.p, n);
        // A cut request may return 0, unlike a cut answer, but must not return a positive code.
        EXPECT_LE(rc, 0) << n;
        if (rc == 0) {
            ASSERT_NE(nullptr, r.p);
            EXPECT_EQ(0, std::memcmp(r.p, &h, 77));
            // Anything reported beyond the head must be zero, so a cut request never exposes
            // partly decoded rows.
            for (int i = 77; i < r.len; ++i) ASSERT_EQ(0, r.p[i]);
        }
    }
}

TEST(FeedMalformed, CountsAndSizesThatDoNotFit) {
    Sample s = AnswerSample(1104);
    struct Case {
        const char* what;
        void (*change)(KR_struMarketAnsFrameHead&);
        int rc;
    } cases[] = {
        {"row size below the row's fields", [](KR_struMarketAnsFrameHead& h) { h.nItemSize[0] = 100; }, -4},
        {"negative count", [](KR_struMarketAnsFrameHead& h) { h.nItemCount[0] = -1; }, -4},
        {"more rows than the frame holds", [](KR_struMarketAnsFrameHead& h) { h.nItemCount[0] = 4; }, -4},
        {"head smaller than its fields", [](KR_struMarketAnsFrameHead& h) { h.nHeadSize = 150; }, -4},
        {"groups above five", [](KR_struMarketAnsFrameHead& h) { h.nItemGroups = 9; }, 0},
    };
    for (const Case& c : cases) {
        Frame r0;
        ASSERT_EQ(0, KRMDCenter_AnsData_Decompress(&r0.p, &r0.len, s.frame.data(), int(s.frame.size())));
        KR_struMarketAnsFrameHead h;
        std::memcpy(&h, r0.p, sizeof h);
        c.change(h);
        // Works out the size word that fits the changed head, so that a refusal comes from the bad
        // field and not from a mismatch in size. Four rows, for example, need 205 + 4 * 216 =
        // 1069. The sum is 64-bit and stops at the five group slots the head has.
        int64_t need = h.nHeadSize;
        for (int k = 0; k < 5 && k < h.nItemGroups; ++k) need += int64_t(h.nItemCount[k]) * h.nItemSize[k];
        // A count of -1 makes need 205 - 216 = -11, which would be refused for the size word
        // itself. The sample's own 853 is used instead, so the count is what gets tested.
        std::vector<char> f = WithHead(s, c.change, int32_t(need < 205 ? 205 + 3 * 216 : need));
        Frame r;
        EXPECT_EQ(c.rc, KRMDCenter_AnsData_Decompress(&r.p, &r.len, f.data(), int(f.size()))) << c.what;
        if (c.rc < 0) {
            EXPECT_EQ(nullptr, r.p) << c.what;
        }
    }
    // The compressor refuses what it cannot code without overrunning the caller's rows.
    KR_struMarketAnsFrameHead h;
    std::memset(&h, 0, sizeof h);
    h.nHeadSize = 205;
    h.nFunNo = 1104;
    h.nItemGroups = 1;
    h.nItemCount[0] = 2;
    // Rows of 1104 take 216 bytes, so 100 is too small for the fields the encoder would read.
    h.nItemSize[0] = 100;
    std::vector<char> rows(1000);
    Frame f;
    EXPECT_EQ(-3, KRMDCenter_AnsData_Compress(&f.p, &f.len, 0, &h, rows.data(), nullptr, nullptr));
    // With the row size now right, the null row pointer is the only thing left to refuse.
    h.nItemSize[0] = 216;
    EXPECT_EQ(-3, KRMDCenter_AnsData_Compress(&f.p, &f.len, 0, &h, nullptr, nullptr, nullptr));
    h.nItemCount[0] = -2;
    EXPECT_EQ(-3, KRMDCenter_AnsData_Compress(&f.p, &f.len, 0, &h, rows.data(), nullptr, nullptr));
    // This announces 2^30 bytes of rows, which still fits a signed 32-bit integer, so the size
    // itself has to be refused rather than an overflow.
    h.nItemCount[0] = 1 << 20;
    h.nItemSize[0] = 1 << 10;
    EXPECT_EQ(-3, KRMDCenter_AnsData_Compress(&f.p, &f.len, 0, &h, rows.data(), nullptr, nullptr));
    // f was shared by all the refused calls, so this shows that none of them left a buffer or a
    // length behind.
    EXPECT_EQ(nullptr, f.p);
    EXPECT_EQ(0, f.len);
}

TEST(FeedMalformed, SenderFieldCountsAboveAndBelowTheReader) {
    Sample s = AnswerSample(1105);
    Frame full;
    ASSERT_EQ(0, KRMDCenter_AnsData_Decompress(&full.p, &full.len, s.frame.data(), int(s.frame.size())));
    // Confirms that rowsAt points at the field count, three for an 1105 row, before the word is
    // overwritten below.
    ASSERT_EQ(3, GetWord(s.frame.data() + s.rowsAt));

    std::vector<char> more = s.frame;
    PutWord(more.data() + s.rowsAt, 12);  // a newer sender: fields the reader does not know
    Frame r;
    ASSERT_EQ(0, KRMDCenter_AnsData_Decompress(&r.p, &r.len, more.data(), int(more.size())));
    // Announcing twelve fields must not change a byte of the rows the reader does know.
    EXPECT_EQ(0, std::memcmp(r.p, full.p, size_t(r.len)));

    std::vector<char> fewer = s.frame;
    PutWord(fewer.data() + s.rowsAt, 1);  // an older sender: the contract number only
    Frame q;
    ASSERT_EQ(0, KRMDCenter_AnsData_Decompress(&q.p, &q.len, fewer.data(), int(fewer.size())));
    // The packed rows still carry data for the fields no longer counted, so each row must be
    // stepped over in full for the next to decode correctly.
    for (int i = 0; i < 3; ++i) {
        const char* a = full.p + 205 + 16 * i;
        const char* b = q.p + 205 + 16 * i;
        EXPECT_EQ(GetWord(a), GetWord(b));
        // Each row takes 16 bytes: the first word must survive, and the 12 bytes of the uncounted
        // fields must read as zero rather than keep stale data.
        for (int j = 4; j < 16; ++j) EXPECT_EQ(0, b[j]);
    }
}
