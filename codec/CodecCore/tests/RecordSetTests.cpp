// The record-set walker's own seams: where it stops on a failing row coder or
// a short frame, the previous-row chain it hands the coders, and prefixes that
// change width between rows.
#include "RecordSet.h"

#include <gtest/gtest.h>

#include "RowLayout.h"

#include <cstring>
#include <vector>

using namespace kr::row;

namespace {

// A 4-byte record: its first byte is the coded length of its row; the row is
// that many copies of the second byte.
struct Rec {
    unsigned char len;
    unsigned char fill;
    unsigned char pad[2];
};

struct Calls {
    std::vector<const void*> prevs;  // the previous row each call was given
    std::vector<int> lens;
};

// Writes a set of rows with the test encoder and returns the frame bytes.
std::vector<unsigned char> WriteSet(const std::vector<Rec>& recs, Calls* calls = nullptr) {
    std::vector<unsigned char> buf(4 + recs.size() * (PACKCORE_MAX_UINT32 + 256) + 16, 0xEE);
    int prefixWidth = 1;
    auto enc = [&](const void* row, const void* prev, unsigned char** cur, int* rowLen, void* word) {
        const Rec* r = static_cast<const Rec*>(row);
        if (calls) calls->prevs.push_back(prev);
        std::memset(*cur, r->fill, r->len);
        *cur += r->len;
        *rowLen = r->len;
        PutWord(static_cast<unsigned char*>(word), 7);
        return 0;
    };
    unsigned char* end = PutSet(buf.data(), reinterpret_cast<const char*>(recs.data()), int(recs.size()),
                                sizeof(Rec), prefixWidth, enc);
    buf.resize(size_t(end - buf.data()));
    return buf;
}

}  // namespace

TEST(RecordSet, PrefixesWidenAndNarrowBetweenRowsAndReadBack) {
    // 5, 200 (a two-byte prefix), 3, 0 and 130 bytes: each row moves when its
    // prefix is wider or narrower than the one before it.
    const std::vector<Rec> recs = {{5, 'a', {}}, {200, 'b', {}}, {3, 'c', {}}, {0, 'd', {}}, {130, 'e', {}}};
    Calls enc;
    std::vector<unsigned char> wire = WriteSet(recs, &enc);
    EXPECT_EQ(size_t(4 + (1 + 5) + (2 + 200) + (1 + 3) + (1 + 0) + (2 + 130)), wire.size());
    ASSERT_EQ(recs.size(), enc.prevs.size());
    EXPECT_EQ(nullptr, enc.prevs[0]);
    for (size_t i = 1; i < recs.size(); ++i) EXPECT_EQ(&recs[i - 1], enc.prevs[i]) << i;

    std::vector<Rec> back(recs.size());
    Calls dec;
    int32_t seenFc = -1;
    auto decode = [&](void* out, const void* prev, const unsigned char* row, int rowLen, int fc) {
        dec.prevs.push_back(prev);
        dec.lens.push_back(rowLen);
        seenFc = fc;
        Rec* r = static_cast<Rec*>(out);
        r->len = static_cast<unsigned char>(rowLen);
        r->fill = rowLen ? row[0] : 'd';
        for (int i = 0; i < rowLen; ++i)
            if (row[i] != r->fill) return -1;
        return 0;
    };
    const unsigned char* p = wire.data();
    ASSERT_TRUE(TakeSet(p, wire.data() + wire.size(), reinterpret_cast<unsigned char*>(back.data()),
                        int(back.size()), sizeof(Rec), decode));
    EXPECT_EQ(wire.data() + wire.size(), p);
    EXPECT_EQ(7, seenFc);
    EXPECT_EQ(nullptr, dec.prevs[0]);
    for (size_t i = 0; i < recs.size(); ++i) {
        EXPECT_EQ(recs[i].len, dec.lens[i]) << i;
        EXPECT_EQ(recs[i].fill, back[i].fill) << i;
        if (i > 0) EXPECT_EQ(&back[i - 1], dec.prevs[i]) << i;
    }
}

TEST(RecordSet, StopsWhereTheFailingRowBegins) {
    const std::vector<Rec> recs = {{2, 'a', {}}, {3, 'b', {}}, {4, 'c', {}}};
    const std::vector<unsigned char> wire = WriteSet(recs);
    const unsigned char* rowStart[3] = {wire.data() + 4, wire.data() + 4 + 3, wire.data() + 4 + 3 + 4};

    // A coder that fails at row k (3: never); the walker stops at row k's
    // prefix, decodes nothing after it, and reports the set as bad.
    for (int k = 0; k <= 3; ++k) {
        std::vector<Rec> out(3, Rec{0x55, 0x55, {0x55, 0x55}});
        int called = 0;
        auto decode = [&](void* o, const void*, const unsigned char*, int rowLen, int) {
            if (called++ == k) return -1;
            static_cast<Rec*>(o)->len = static_cast<unsigned char>(rowLen);
            return 0;
        };
        const unsigned char* p = wire.data();
        const bool ok = TakeSet(p, wire.data() + wire.size(), reinterpret_cast<unsigned char*>(out.data()), 3,
                                sizeof(Rec), decode);
        EXPECT_EQ(k == 3, ok) << k;
        EXPECT_EQ(k == 3 ? 3 : k + 1, called) << k;
        EXPECT_EQ(k == 3 ? wire.data() + wire.size() : rowStart[k], p) << k;
        for (int i = k + 1; i < 3; ++i) EXPECT_EQ(0x55, out[size_t(i)].len) << k << " row " << i;
    }
}

TEST(RecordSet, ShortFramesAreRefusedBeforeTheCoderSeesThem) {
    const std::vector<Rec> recs = {{2, 'a', {}}, {200, 'b', {}}};
    const std::vector<unsigned char> wire = WriteSet(recs);
    std::vector<Rec> out(2);
    // Every cut of the frame: the word, either prefix or either row is short.
    for (size_t cut = 0; cut < wire.size(); ++cut) {
        std::vector<unsigned char> exact(wire.begin(), wire.begin() + long(cut));
        int called = 0;
        auto decode = [&](void*, const void*, const unsigned char* row, int rowLen, int) {
            ++called;
            // The row lies wholly inside the readable bytes.
            EXPECT_LE(row + rowLen, exact.data() + exact.size());
            return 0;
        };
        const unsigned char* p = exact.data();
        EXPECT_FALSE(TakeSet(p, exact.data() + exact.size(), reinterpret_cast<unsigned char*>(out.data()), 2,
                             sizeof(Rec), decode))
            << cut;
        EXPECT_EQ(cut >= 4 + 3 ? 1 : 0, called) << cut;
    }
    // More rows announced than the frame holds.
    const unsigned char* p = wire.data();
    std::vector<Rec> more(3);
    EXPECT_FALSE(TakeSet(p, wire.data() + wire.size(), reinterpret_cast<unsigned char*>(more.data()), 3, sizeof(Rec),
                         [](void*, const void*, const unsigned char*, int, int) { return 0; }));
    EXPECT_EQ(wire.data() + wire.size(), p);
}

namespace {

#pragma pack(push, 1)
struct FillRec {
    char name[12];
    int32_t qty;
    char code[24];
    char tag[10];
    unsigned char raw[3];
};
#pragma pack(pop)

// Six presence bits; every byte of the record is coded.
using FillLayout = Layout<FillRec, 6, Txt<0, 12>, I32<12>, SecCode<16>, Txt<40, 10>, Bin<50, 3>>;
static_assert(FillLayout::kFillsFrom == 6, "a layout of filling fields over its whole record fills it");
// A typed text leaves its bytes behind the terminator; a gap is never written.
static_assert(Layout<Bytes<8>, 1, Typed<0, kTypedText, 8>>::kFillsFrom == kNeverFills, "typed text");
static_assert(Layout<Bytes<8>, 1, I32<4>>::kFillsFrom == kNeverFills, "gap before the field");

FillRec MakeFill(const char* name, int32_t qty, const char* code, const char* tag, unsigned char raw) {
    FillRec r;
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.name, name, sizeof r.name);
    r.qty = qty;
    std::strncpy(r.code, code, sizeof r.code);
    std::strncpy(r.tag, tag, sizeof r.tag);
    std::memset(r.raw, raw, sizeof r.raw);
    return r;
}

}  // namespace

TEST(RecordSet, RowsOfALayoutThatFillsItsRecordComeBackWholeIntoDirtyMemory) {
    // Long texts followed by shorter ones (their old tails must not show through), a full-width name, an
    // emptied code and tag, and the stride five bytes longer than the record.
    const std::vector<FillRec> recs = {MakeFill("ABCDEFGHIJK", 7, "600000123", "tag-long!", 1),
                                       MakeFill("AB", 7, "510050", "t", 2),
                                       MakeFill("ABCDEFGHIJKL", -3, "", "", 2)};
    std::vector<unsigned char> wire(4 + recs.size() * (PACKCORE_MAX_UINT32 + FillLayout::kMaxEncoded), 0);
    int prefixWidth = 1;
    wire.resize(size_t(PutSet(wire.data(), reinterpret_cast<const char*>(recs.data()), int(recs.size()),
                              sizeof(FillRec), prefixWidth, LayoutRows<FillLayout>()) -
                       wire.data()));
    constexpr size_t kStride = sizeof(FillRec) + 5;

    // The sender's field count: all six fields (the decoder fills each record, only the stride's tail is
    // cleared), or four (name, quantity and code only: the rest of each row is cleared).
    for (int32_t fieldCount : {6, 4}) {
        SCOPED_TRACE(fieldCount);
        std::vector<unsigned char> frame = wire;
        PutWord(frame.data(), fieldCount);
        std::vector<unsigned char> out(recs.size() * kStride, 0xEE);
        const unsigned char* p = frame.data();
        ASSERT_TRUE(TakeSet(p, frame.data() + frame.size(), out.data(), int(recs.size()), kStride,
                            Cleared(LayoutRows<FillLayout>(), kStride, sizeof(FillRec), FillLayout::kFillsFrom)));
        for (size_t i = 0; i < recs.size(); ++i) {
            FillRec want = recs[i];
            if (fieldCount < 6) {
                std::memset(want.tag, 0, sizeof want.tag);
                std::memset(want.raw, 0, sizeof want.raw);
            }
            std::vector<unsigned char> expect(kStride, 0);
            std::memcpy(expect.data(), &want, sizeof want);
            EXPECT_EQ(expect, std::vector<unsigned char>(out.begin() + long(i * kStride),
                                                         out.begin() + long((i + 1) * kStride)))
                << "row " << i;
        }
    }
}
