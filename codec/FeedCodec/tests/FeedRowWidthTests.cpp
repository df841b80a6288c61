// Market answers whose rows are announced at another width than the record: wider rows are read at their
// width (the record's bytes, then zeros), rows narrower than their decoder writes are refused, and the fault
// export says what the head announced and why a frame is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../FeedLayouts.h"
#include "FeedCodec.h"
#include "KrMarketFrame.h"
#include "MarketTestKit.h"

using namespace krmkt;
using namespace krmkt::testkit;

namespace {

constexpr int kFun = 1104;
// Kept as a signed int so that widths one below or 256 above it can be worked out and compared
// without casts.
constexpr int kRecord = int(sizeof(KRMD_struOptionPrice));

// Two option price rows announced `width` bytes wide: each the same record, then bytes the encoder does not
// read.
std::vector<char> Rows(int width) {
    // The records are first filled side by side at their own size and from the same seed on each
    // call, which is what lets a wide frame be compared with the plain one row by row.
    std::vector<char> records(2 * size_t(kRecord), 0);
    uint64_t seed = 11;
    for (int r = 0; r < 2; ++r) feed::OptionPrice::TestFill(&records[size_t(r) * kRecord], r, seed);
    // The filler is not zero, so zeros found behind a decoded record cannot have come through from
    // the input.
    std::vector<char> rows(2 * size_t(width), 'x');
    // Clips the copy to the smaller of the two widths: a wider row keeps its filler at the end, a
    // narrower one loses the tail of the record.
    for (int r = 0; r < 2; ++r)
        std::memcpy(&rows[size_t(r) * width], &records[size_t(r) * kRecord], size_t(width < kRecord ? width : kRecord));
    return rows;
}

std::vector<char> Compress(int width) {
    KR_struMarketAnsFrameHead h = AnsHead(kFun, 1, {{2, width}});
    const std::vector<char> rows = Rows(width);
    Frame f;
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function has
    // to return one.
    EXPECT_EQ(0, KRMDCenter_AnsData_Compress(&f.p, &f.len, 0, &h, rows.data(), nullptr, nullptr));
    return std::vector<char>(f.p, f.p + f.len);
}

// The same sets behind a head that announces `width`.
std::vector<char> Reframed(const std::vector<char>& frame, int width) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(frame.data()) + 8;
    const unsigned char* row;
    int len;
    // Called for its effect on p, which then stands behind the old coded head; row and len are not
    // used further.
    EXPECT_TRUE(NextPrefixedRow(p, p + frame.size(), &row, &len));
    KR_struMarketAnsFrameHead h = AnsHead(kFun, 1, {{2, width}});
    std::vector<unsigned char> buf(8 + WorstRow<feed::AnsHead>(), 0);
    Body none{0, {}};
    SetRows sets{};
    // The size follows the new width as well: 205 bytes of head plus two rows, the same sum the
    // test expects as the length of a good result.
    const int n = WriteFrame<feed::AnsHead>(buf.data(), 205 + 2 * width, &h, none, sets);
    // The buffer has room for the worst head, so only the n bytes written are taken before the old
    // sets are appended unchanged.
    std::vector<char> out(buf.begin(), buf.begin() + n);
    out.insert(out.end(), reinterpret_cast<const char*>(p), frame.data() + frame.size());
    return out;
}

}  // namespace

TEST(FeedRowWidth, WiderRowsAreReadAtTheirWidthAndNarrowerOrFarWiderOnesAreRefusedWithTheirReason) {
    // The bound is the larger of twice the record and the record plus 256, so this holds only
    // while the record is shorter than 256 bytes; one of 300 would give 600 and not 556.
    const int widest = kRecord + 256;  // twice the record would be less
    const int writes = Extent<feed::OptionPrice>();
    // The decoder has to write up to the last byte of the record, otherwise a row one byte
    // narrower could still be wide enough and the last case would prove nothing.
    ASSERT_EQ(kRecord, writes);
    const std::vector<char> plainFrame = Compress(kRecord);
    Frame plain;
    ASSERT_EQ(0, KRMDCenter_AnsData_Decompress(&plain.p, &plain.len, plainFrame.data(), int(plainFrame.size())));

    struct Case {
        const char* what;
        int width;
        int rc;
        int reason;
        int needed;
    } cases[] = {
        {"the record's width", kRecord, 0, KR_CODEC_FAULT_NONE, 0},
        {"one byte wider", kRecord + 1, 0, KR_CODEC_FAULT_NONE, 0},
        {"the widest believed", widest, 0, KR_CODEC_FAULT_NONE, 0},
        {"one byte beyond the widest believed", widest + 1, KRMD_ERR_MALFORMED, KR_CODEC_FAULT_WIDE, widest},
        {"one byte narrower", kRecord - 1, KRMD_ERR_MALFORMED, KR_CODEC_FAULT_NARROW, writes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows shorter than the record are not given to the encoder; the good frame gets a new
        // head instead. The width just beyond the bound does go through Compress, so the encoder
        // has to take what the decoder then refuses.
        const std::vector<char> frame = c.width >= kRecord ? Compress(c.width) : Reframed(plainFrame, c.width);
        Frame r;
        EXPECT_EQ(c.rc, KRMDCenter_AnsData_Decompress(&r.p, &r.len, frame.data(), int(frame.size())));
        KR_struCodecFault f;
        EXPECT_EQ(c.rc, KRMDCenter_AnsData_Fault(frame.data(), int(frame.size()), &f));
        EXPECT_EQ(c.rc, f.result);
        EXPECT_EQ(c.reason, f.reason);
        // The head is readable in all five cases, so its numbers have to be reported for refused
        // frames too.
        EXPECT_EQ(kFun, f.funNo);
        EXPECT_EQ(1, f.groups);
        EXPECT_EQ(2, f.counts[0]);
        EXPECT_EQ(c.width, f.sizes[0]);
        if (c.rc != 0) {
            EXPECT_EQ(nullptr, r.p);
            EXPECT_EQ(0, f.set);
            // The width that would have passed: the upper bound for a row too wide, the decoder's
            // extent for one too narrow.
            EXPECT_EQ(c.needed, f.needed);
            continue;
        }
        // Stops the test on a wrong length, since the loop below reads r.p at offsets worked out
        // from this width.
        ASSERT_EQ(205 + 2 * c.width, r.len);
        for (int row = 0; row < 2; ++row) {
            const char* got = r.p + 205 + size_t(row) * c.width;
            EXPECT_EQ(0, std::memcmp(plain.p + 205 + size_t(row) * kRecord, got, kRecord)) << "row " << row;
            // At the record's own width both vectors are empty and equal; one byte wider, exactly
            // one zero is checked.
            EXPECT_EQ(std::vector<char>(size_t(c.width - kRecord), 0), std::vector<char>(got + kRecord, got + c.width))
                << "row " << row << ": zeros behind the record";
        }
    }
}

TEST(FeedRowWidth, TheFaultExportNamesTheReasonOfEachRefusal) {
    const std::vector<char> good = Compress(kRecord);
    std::vector<char> headAlone = good;
    // Overwrites the first word with 205, the length of the head by itself, while the head goes on
    // announcing two rows.
    PutWord(reinterpret_cast<unsigned char*>(headAlone.data()), 205);
    std::vector<char> unlisted = RawFrame<feed::AnsHead>(AnsHead(2250, 1, {{0, 0}}), 205 + 8, 20);
    struct Case {
        const char* what;
        std::vector<char> frame;
        int rc;
        int reason;
        int funNo;
    } cases[] = {
        {"good", good, 0, KR_CODEC_FAULT_NONE, kFun},
        {"truncated head", std::vector<char>(good.begin(), good.begin() + 12), KRMD_ERR_MALFORMED,
         KR_CODEC_FAULT_HEAD, 0},
        {"head alone", headAlone, KRMD_HEAD_ONLY, KR_CODEC_FAULT_HEAD_ONLY, kFun},
        {"no body decoder", unlisted, KRMD_UNLISTED, KR_CODEC_FAULT_UNKNOWN, 2250},
        {"last row cut short", std::vector<char>(good.begin(), good.end() - 1), KRMD_ERR_MALFORMED,
         KR_CODEC_FAULT_BODY, kFun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KR_struCodecFault f;
        // Fills the struct with a pattern, so a field the export leaves unwritten shows up; the
        // truncated head, for one, must give a function number of 0 and not leftover bytes.
        std::memset(&f, 0x5a, sizeof f);
        EXPECT_EQ(c.rc, KRMDCenter_AnsData_Fault(c.frame.data(), int(c.frame.size()), &f));
        EXPECT_EQ(c.rc, f.result);
        EXPECT_EQ(c.reason, f.reason);
        EXPECT_EQ(c.funNo, f.funNo);
        Frame r;
        EXPECT_EQ(c.rc, KRMDCenter_AnsData_Decompress(&r.p, &r.len, c.frame.data(), int(c.frame.size())))
            << "the same result as the decompression";
    }
    // Without a struct to fill, the export still has to give the result of the frame.
    EXPECT_EQ(0, KRMDCenter_AnsData_Fault(good.data(), int(good.size()), nullptr));
}
