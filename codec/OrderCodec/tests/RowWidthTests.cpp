// Answers whose rows are announced at another width than the client's record: wider rows are read at their
// width (the record's bytes, then zeros), rows narrower than their decoder writes are refused, and the fault
// export says what the head announced and why a frame is refused.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "CodecTestKit.h"

using kit::BodyOf;
using kit::Bytes;

namespace {

// In the sizes that follow, 119 is not a multiple of four, so at the record's width the second
// shareholder row and the third set begin at odd offsets.
constexpr int kLogin = 110100;
constexpr int kAccountSize = 244, kHolderSize = 119, kThirdSize = 4;

// A login answer with one account row, two shareholder rows announced `width` bytes wide (each the same
// 119-byte record, then noise the encoder does not read) and one row of the third set.
struct Login {
    Bytes account = kit::NoiseRecords(1, kAccountSize, 5);
    Bytes records = kit::NoiseRecords(2, kHolderSize, 6);
    Bytes third = Bytes(kThirdSize, 0);
    // Only the middle set's width varies. The account row and the third set keep theirs, so a
    // change in the decoded size comes from the two shareholder rows alone.
    KR_struTradeAnsFrameHead Head(int width) const {
        const int counts[3] = {1, 2, 1}, sizes[3] = {kAccountSize, width, kThirdSize};
        return kit::AnsHead(kLogin, 3, counts, sizes);
    }
    // Each row starts with as much of its record as fits. At width 120, row 1 starts at byte 120
    // but takes its record from byte 119 of records, and bytes 119 and 239 stay noise. At width
    // 118 each record loses its last byte.
    Bytes Holders(int width) const {
        Bytes rows = kit::NoiseRecords(2, width > kHolderSize ? width : kHolderSize, 7);
        // For widths below 119 the noise was made at 119 bytes per row, so it is cut here to the
        // two rows announced.
        rows.resize(2 * static_cast<size_t>(width));
        for (int r = 0; r < 2; ++r)
            std::memcpy(&rows[static_cast<size_t>(r) * width], &records[static_cast<size_t>(r) * kHolderSize],
                        static_cast<size_t>(width < kHolderSize ? width : kHolderSize));
        return rows;
    }
    // The widened rows live in a local buffer, which has to outlast the CompressAns call that
    // reads them through a bare pointer.
    int Compress(int width, Bytes* frame) const {
        const Bytes holders = Holders(width);
        return kit::CompressAns(Head(width), account.data(), holders.data(), third.data(), frame);
    }
};

int Fault(const Bytes& frame, KR_struCodecFault* f) {
    return KRTrade_AnsData_Fault(reinterpret_cast<const char*>(frame.data()), static_cast<int>(frame.size()), f);
}

}  // namespace

TEST(TradeRowWidth, WiderRowsAreReadAtTheirWidthAndNarrowerOrFarWiderOnesAreRefusedWithTheirReason) {
    const kr::trade::AnsDispatch* d = kr::trade::FindAnsBody(kLogin);
    ASSERT_NE(nullptr, d);
    // Set 1 is the shareholder set, and decodeExtent is how many bytes of a row its decoder
    // writes. The two asserts after it hold this to 112..119, so a row at the record's width has
    // room for everything written.
    const int writes = d->shape->set[1].decodeExtent;
    ASSERT_GT(writes, kHolderSize - 8);
    ASSERT_LE(writes, kHolderSize);
    // 119 + 256 gives 375: the cases expect 375 to be accepted and 376 to be refused with 375
    // reported in needed.
    const int widest = kHolderSize + 256;  // twice the record would be less

    const Login login;
    // The answer at the record's own width is the reference: its decoded bytes are compared with
    // each accepted wider answer, and its coded body is reused for the narrower one.
    Bytes plainFrame, plain;
    ASSERT_EQ(0, login.Compress(kHolderSize, &plainFrame));
    ASSERT_EQ(KR_TRADE_OK, kit::DecompressAns(plainFrame, &plain));
    // 156 bytes of head and 244 of account row put the first shareholder row at 400. The two
    // 119-byte rows end at 638, and the 4 bytes of the third set make 642.
    const size_t holdersAt = 156 + kAccountSize;
    const Bytes decodedHolders(plain.begin() + static_cast<long>(holdersAt),
                               plain.begin() + static_cast<long>(holdersAt + 2 * kHolderSize));

    struct Case {
        const char* what;
        int width;
        int result;
        int reason;
        int needed;
    } cases[] = {
        {"the record's width", kHolderSize, KR_TRADE_OK, KR_CODEC_FAULT_NONE, 0},
        {"one byte wider", kHolderSize + 1, KR_TRADE_OK, KR_CODEC_FAULT_NONE, 0},
        {"the widest believed", widest, KR_TRADE_OK, KR_CODEC_FAULT_NONE, 0},
        {"one byte beyond the widest believed", widest + 1, KR_TRADE_E_MALFORMED, KR_CODEC_FAULT_WIDE, widest},
        {"one byte narrower", kHolderSize - 1, KR_TRADE_E_MALFORMED,
         writes > kHolderSize - 1 ? KR_CODEC_FAULT_NARROW : KR_CODEC_FAULT_NONE, writes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes frame;
        // Compress is used only from the record's width upwards. At 118 the body coded at 119 goes
        // under a head that announces 118, with a total of 156 + 244 + 236 + 4 = 640 bytes.
        if (c.width >= kHolderSize) {
            ASSERT_EQ(0, login.Compress(c.width, &frame));
        } else {
            // A server's own coder would write the same rows; only the head announces the narrower width.
            const KR_struTradeAnsFrameHead h = login.Head(c.width);
            frame = kit::RawAnsFrame(156 + kAccountSize + 2 * c.width + kThirdSize, h, BodyOf(plainFrame));
        }
        Bytes result;
        EXPECT_EQ(c.result, kit::DecompressAns(frame, &result));
        // f is not initialised, so the checks below hold only if the export fills the fields
        // itself, for accepted frames as well as refused ones.
        KR_struCodecFault f;
        EXPECT_EQ(c.result, Fault(frame, &f));
        EXPECT_EQ(c.result, f.result);
        EXPECT_EQ(c.reason, f.reason);
        EXPECT_EQ(kLogin, f.funNo);
        EXPECT_EQ(3, f.groups);
        EXPECT_EQ(c.width, f.sizes[1]);
        EXPECT_EQ(2, f.counts[1]);
        // A refusal must leave no decoded bytes and must point at set 1. needed is then the widest
        // width accepted for a row that is too wide, or the decoder's extent for the narrow one.
        if (c.result != KR_TRADE_OK) {
            EXPECT_TRUE(result.empty());
            EXPECT_EQ(1, f.set) << "the shareholder rows";
            EXPECT_EQ(c.needed, f.needed);
            continue;
        }
        // Set 0 is a real set, so -1 is what says that no set is at fault.
        EXPECT_EQ(-1, f.set);
        // The result keeps the announced width instead of shrinking rows to the record: at 120 it
        // is 156 + 244 + 240 + 4 = 644 bytes.
        ASSERT_EQ(156u + kAccountSize + 2u * c.width + kThirdSize, result.size());
        Bytes front(result.begin(), result.begin() + static_cast<long>(holdersAt));
        // The decoded head repeats the announced width. Writing 119 into the second rowSize entry,
        // 4 bytes into that array, lets the head and the account row be compared byte for byte
        // with the reference.
        kr::row::PutWord(&front[offsetof(KR_struTradeAnsFrameHead, rowSize) + 4], kHolderSize);
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + static_cast<long>(holdersAt)), front)
            << "the head (but the width it announces) and the account row as at the record's width";
        for (int r = 0; r < 2; ++r) {
            // Rows are stepped by the announced width: at 120 they start at 400 and 520, while the
            // reference rows start at 400 and 519.
            const size_t row = holdersAt + static_cast<size_t>(r) * c.width;
            EXPECT_EQ(Bytes(decodedHolders.begin() + r * kHolderSize, decodedHolders.begin() + (r + 1) * kHolderSize),
                      Bytes(result.begin() + static_cast<long>(row), result.begin() + static_cast<long>(row) + kHolderSize))
                << "row " << r << ": the record";
            // Holders put noise in these bytes, so zeros show that the padding does not carry the
            // sender's bytes. At 375 there are 256 of them per row, at 119 none.
            EXPECT_EQ(Bytes(static_cast<size_t>(c.width - kHolderSize), 0),
                      Bytes(result.begin() + static_cast<long>(row) + kHolderSize,
                            result.begin() + static_cast<long>(row) + c.width))
                << "row " << r << ": zeros behind it";
        }
    }
}

TEST(TradeRowWidth, TheFaultExportNamesTheReasonOfEachRefusal) {
    // One row of two 8-byte integers makes a decoded size of 156 + 16 = 172, the figure the frame
    // for function 140999 also announces.
    const int counts[3] = {1, 0, 0}, sizes[3] = {16, 0, 0};
    const int64_t row[2] = {1, 2};
    Bytes good;
    ASSERT_EQ(0, kit::CompressAns(kit::AnsHead(140511, 1, counts, sizes), row, nullptr, nullptr, &good));
    const Bytes body = BodyOf(good);
    Bytes withU = good;
    // The first word of a frame is its decoded size. Setting it to 156 leaves room for the head
    // and none for the row the head still announces.
    kr::row::PutWord(withU.data(), 156);
    // 1000 rows of 16 bytes agree with the announced 156 + 16000, so size arithmetic alone does
    // not expose this frame. Its body still holds a single coded row.
    const int many[3] = {1000, 0, 0};
    struct Case {
        const char* what;
        Bytes frame;
        int result;
        int reason;
        int funNo;
    } cases[] = {
        {"good", good, KR_TRADE_OK, KR_CODEC_FAULT_NONE, 140511},
        {"truncated head", Bytes(good.begin(), good.begin() + 10), KR_TRADE_E_MALFORMED, KR_CODEC_FAULT_HEAD, 0},
        {"size below the head", [&] { Bytes f = good; kr::row::PutWord(f.data(), 100); return f; }(),
         KR_TRADE_E_SHORT, KR_CODEC_FAULT_SIZE, 0},
        {"head alone", withU, KR_TRADE_HEAD_ONLY, KR_CODEC_FAULT_HEAD_ONLY, 140511},
        {"no body decoder", kit::RawAnsFrame(172, kit::AnsHead(140999, 1, counts, sizes), body),
         KR_TRADE_NO_BODY_DECODER, KR_CODEC_FAULT_UNKNOWN, 140999},
        {"more rows than bytes", kit::RawAnsFrame(156 + 1000 * 16, kit::AnsHead(140511, 1, many, sizes), body),
         KR_TRADE_E_MALFORMED, KR_CODEC_FAULT_ROWS, 140511},
        {"last row cut short", Bytes(good.begin(), good.end() - 1), KR_TRADE_E_MALFORMED, KR_CODEC_FAULT_BODY, 140511},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KR_struCodecFault f;
        // The filler makes a field the export forgets to set differ from the expected values,
        // including the expected zeros.
        std::memset(&f, 0x5a, sizeof f);
        EXPECT_EQ(c.result, Fault(c.frame, &f));
        EXPECT_EQ(c.result, f.result);
        EXPECT_EQ(c.reason, f.reason);
        // The function number is expected to be 0 where the frame is refused for a cut head or for
        // a size below 156, and the head's own number in the other cases.
        EXPECT_EQ(c.funNo, f.funNo);
        Bytes result;
        EXPECT_EQ(c.result, kit::DecompressAns(c.frame, &result)) << "the same result as the decompression";
    }
    // The record is optional: with a null pointer the result is still returned.
    EXPECT_EQ(KR_TRADE_OK, Fault(good, nullptr));
}
