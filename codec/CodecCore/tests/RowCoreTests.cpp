/*
 * Checks the building blocks that rows are made of: the presence bitmap, 32-bit words,
 * length-prefixed rows and the typed field coder. Most tests write into a buffer, then read the
 * same bytes back and compare both the values and how far the position moved. A row is always
 * begun with its field count, which fixes the size of the bitmap before any value is written
 * behind it. Where input is cut short, the tests expect a refusal.
 */
#include "RowCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RowLayout.h"

using namespace kr::row;

// Field 0 sits at 0x40 and field 6 at 0x01, with 0x80 kept for the marker. For the 11-field case,
// fields 0 and 2 to 6 give 0x5F without a marker; fields 8 and 10 give 0x20 and 0x08, and with the
// marker 0xA8.
TEST(Bitmap, BitsSevenPerByteWithTheMarkerOnTheLastByte) {
    struct Case {
        int fieldCount;
        std::vector<int> present;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {7, {}, {0x80}},
        {7, {0, 6}, {0xC1}},
        {8, {7}, {0x00, 0xC0}},
        {18, {14, 15, 16, 17}, {0x00, 0x00, 0xF8}},
        {11, {0, 2, 3, 4, 5, 6, 8, 10}, {0x5F, 0xA8}},
    };
    for (const Case& c : cases) {
        // The 0xEE filling proves that BeginRow clears the bitmap bytes itself; a stale bit would
        // show in the comparison below.
        std::vector<unsigned char> buf(8, 0xEE);
        RowWriter w = BeginRow(buf.data(), c.fieldCount);
        for (int i : c.present) SetPresenceBit(w, i);
        EXPECT_EQ(static_cast<int>(c.bytes.size()), w.len);
        EXPECT_EQ(c.bytes, std::vector<unsigned char>(buf.begin(), buf.begin() + w.len)) << c.fieldCount;

        RowReader r = BeginRead(buf.data(), w.len, c.fieldCount);
        EXPECT_EQ(w.len, r.bitmapLen);
        // Reads three fields more than the row has: they come back absent, yet the field index
        // keeps counting.
        for (int i = 0; i < c.fieldCount + 3; ++i) {
            const bool expected = std::find(c.present.begin(), c.present.end(), i) != c.present.end();
            EXPECT_EQ(expected, ReadPresenceBit(r)) << "field " << i;
        }
        EXPECT_EQ(c.fieldCount + 3, r.field);
    }
}

TEST(Bitmap, FoundByItsMarkerWithinTheRowOnly) {
    // 0x00 0x80 and 0x00 0x00 0x80 both read; a row without any marker reads as
    // all absent with its values starting at the row.
    const unsigned char two[] = {0x00, 0x80, 0x05};
    const unsigned char three[] = {0x00, 0x00, 0x80};
    const unsigned char none[] = {0x7F, 0x7F};
    EXPECT_EQ(2, BeginRead(two, 3, 9).bitmapLen);
    EXPECT_EQ(two + 2, BeginRead(two, 3, 9).cur);
    EXPECT_EQ(3, BeginRead(three, 3, 9).bitmapLen);
    RowReader r = BeginRead(none, 2, 14);
    EXPECT_EQ(0, r.bitmapLen);
    for (int i = 0; i < 14; ++i) EXPECT_FALSE(ReadPresenceBit(r));
    // The marker behind the row length is not seen.
    EXPECT_EQ(0, BeginRead(two, 1, 9).bitmapLen);
    // A negative index has no bit and reads as absent, but it still moves up by one.
    int negative = -1;
    EXPECT_FALSE(ReadPresenceBit(negative, two, 2));
    EXPECT_EQ(0, negative);
}

TEST(Words, LittleEndianAtAnyAlignmentAndBoundedReads) {
    unsigned char buf[7] = {};
    PutWord(buf + 1, -2);
    EXPECT_EQ(0xFE, buf[1]);
    EXPECT_EQ(0xFF, buf[4]);
    EXPECT_EQ(-2, GetWord(buf + 1));
    const unsigned char* p = buf + 1;
    int32_t v = 0;
    // Exactly four bytes remain, which is just enough. The next read has only two left and must
    // fail.
    EXPECT_TRUE(ReadWord(p, buf + 5, &v));
    EXPECT_EQ(buf + 5, p);
    EXPECT_FALSE(ReadWord(p, buf + 7, &v));
}

// The row is written behind a reserved slot before its length is known, and FinishPrefixedRow then
// closes or opens the gap. A prefix byte carries seven bits of the length: 127 needs one byte, 128
// two, and 20000 three because two end at 16383. With two bytes reserved and 127 to store, the row
// moves down by one.
TEST(PrefixedRows, TheRowMovesWhenItsPrefixOutgrowsTheSlot) {
    struct Case {
        int reserved;
        int rowLen;
        int width;
    } cases[] = {{1, 127, 1}, {1, 128, 2}, {2, 127, 1}, {2, 300, 2}, {1, 20000, 3}, {1, 0, 1}};
    for (const Case& c : cases) {
        std::vector<unsigned char> buf(static_cast<size_t>(c.rowLen) + 8, 0);
        unsigned char* row = RowBehindSlot(buf.data(), c.reserved);
        // Neighbouring bytes differ in this pattern, so a row moved by the wrong distance cannot
        // pass the comparison.
        for (int i = 0; i < c.rowLen; ++i) row[i] = static_cast<unsigned char>(i * 7 + 1);
        const int width = FinishPrefixedRow(buf.data(), c.reserved, c.rowLen);
        EXPECT_EQ(c.width, width);
        std::vector<unsigned char> frame(buf.begin(), buf.begin() + width + c.rowLen);
        const unsigned char* p = frame.data();
        const unsigned char* got = nullptr;
        int len = -1;
        ASSERT_TRUE(NextPrefixedRow(p, frame.data() + frame.size(), &got, &len));
        EXPECT_EQ(c.rowLen, len);
        EXPECT_EQ(frame.data() + frame.size(), p);
        for (int i = 0; i < c.rowLen; ++i) ASSERT_EQ(static_cast<unsigned char>(i * 7 + 1), got[i]) << i;
        // The same frame cut anywhere is refused and leaves the position.
        for (size_t cut = 0; cut < frame.size(); cut += (cut < 8 ? 1 : 997)) {
            // The first eight cuts go byte by byte to hit every place inside the prefix; after
            // that, steps of 997 keep the 20000-byte case short.
            std::vector<unsigned char> part(frame.begin(), frame.begin() + cut);
            const unsigned char* q = part.data();
            EXPECT_FALSE(NextPrefixedRow(q, part.data() + part.size(), &got, &len));
            // The position must not move on a refusal, even when the prefix itself could be read
            // in full.
            EXPECT_EQ(part.data(), q);
        }
    }
}

TEST(TypedField, PresentWhenNonZeroOrChanged) {
    // int32 values 5, 5, 0, 0 in four rows: present, present, present, absent.
    const int32_t values[] = {5, 5, 0, 0};
    // The third value is zero but still sent, because it replaces a 5 that the decoder would
    // otherwise copy.
    const bool present[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i) {
        unsigned char buf[16];
        RowWriter w = BeginRow(buf, 1);
        int written = -1;
        EXPECT_EQ(0, EncodeTypedField(kTypedInt32, &values[i], i ? &values[i - 1] : nullptr, 0, 0, w, &written));
        EXPECT_EQ(1, w.bit);
        EXPECT_EQ(present[i], (buf[0] & 0x40) != 0) << i;
        EXPECT_EQ(present[i] ? 1 : 0, written);

        // Starts at a value that occurs in no row, so a decoder that writes nothing for the absent
        // field is noticed.
        int32_t out = 99;
        const int32_t prevOut = i ? values[i - 1] : 0;
        RowReader r = BeginRead(buf, w.len, 1);
        int read = -1;
        EXPECT_EQ(0, DecodeTypedField(kTypedInt32, &out, i ? &prevOut : nullptr, 0, 0, r, &read));
        EXPECT_EQ(values[i], out);
        EXPECT_EQ(written, read);
    }
}

TEST(TypedField, EveryTypeRoundTripsAndBadCallsConsumeNothing) {
    const double d = 1234.567;
    const int64_t q = -5000000000LL;
    const char c = '1';
    const char text[8] = "abc";
    unsigned char buf[64];
    RowWriter w = BeginRow(buf, 6);
    EXPECT_EQ(-1, EncodeTypedField(kTypedInt32, nullptr, nullptr, 0, 0, w, nullptr));
    EXPECT_EQ(0, EncodeTypedField(9, &q, nullptr, 0, 0, w, nullptr));
    // Neither the null value nor the unknown type 9 may use up a bit, or every later field would
    // be read from the wrong position.
    EXPECT_EQ(0, w.bit);
    EncodeTypedField(kTypedDouble, &d, nullptr, 0, 3, w, nullptr);
    EncodeTypedField(kTypedInt64, &q, nullptr, 0, 0, w, nullptr);
    EncodeTypedField(kTypedChar, &c, nullptr, 0, 0, w, nullptr);
    EncodeTypedField(kTypedText, text, nullptr, 8, 0, w, nullptr);
    const double zero = 0.0;
    EncodeTypedField(kTypedDouble, &zero, nullptr, 0, 3, w, nullptr);  // absent
    EXPECT_EQ(5, w.bit);

    std::vector<unsigned char> wire(buf, buf + w.len);
    RowReader r = BeginRead(wire.data(), w.len, 5);
    // z2 starts at 7 because its field is absent: the decoder has to write the zero itself.
    double d2 = 0, z2 = 7;
    int64_t q2 = 0;
    char c2 = 0;
    char t2[8];
    // Filled with 'x' so that the comparison with "abc" holds only if the decoder writes the
    // terminator.
    std::memset(t2, 'x', 8);
    EXPECT_EQ(-1, DecodeTypedField(kTypedInt32, nullptr, nullptr, 0, 0, r, nullptr));
    EXPECT_EQ(0, DecodeTypedField(9, &q2, nullptr, 0, 0, r, nullptr));
    EXPECT_EQ(0, r.field);
    EXPECT_EQ(0, DecodeTypedField(kTypedDouble, &d2, nullptr, 0, 3, r, nullptr));
    EXPECT_EQ(0, DecodeTypedField(kTypedInt64, &q2, nullptr, 0, 0, r, nullptr));
    EXPECT_EQ(0, DecodeTypedField(kTypedChar, &c2, nullptr, 0, 0, r, nullptr));
    EXPECT_EQ(0, DecodeTypedField(kTypedText, t2, nullptr, 8, 0, r, nullptr));
    EXPECT_EQ(0, DecodeTypedField(kTypedDouble, &z2, nullptr, 0, 3, r, nullptr));
    EXPECT_EQ(d, d2);
    EXPECT_EQ(q, q2);
    EXPECT_EQ(c, c2);
    EXPECT_STREQ("abc", t2);
    EXPECT_EQ(0.0, z2);
    // Past the sender's field count nothing is read or written.
    int64_t untouched = 77;
    // Five fields have been read and the reader was begun with five, so this call returns 0
    // without touching its target.
    EXPECT_EQ(0, DecodeTypedField(kTypedInt64, &untouched, nullptr, 0, 0, r, nullptr));
    EXPECT_EQ(77, untouched);
    // A value cut short is refused.
    RowReader cut = BeginRead(wire.data(), 3, 5);
    // Three bytes leave one for the bitmap and two for the double, fewer than its coded form
    // takes.
    EXPECT_EQ(kRowMalformed, DecodeTypedField(kTypedDouble, &d2, nullptr, 0, 3, cut, nullptr));
}

TEST(TypedField, AbsentTextCopiesThePreviousTextUpToItsTerminator) {
    char prev[8] = {'a', 'b', 0, 'z', 'z', 'z', 'z', 'z'};
    char cur[8] = {};
    std::memcpy(cur, prev, 8);
    unsigned char buf[16];
    RowWriter w = BeginRow(buf, 1);
    EncodeTypedField(kTypedText, cur, prev, 8, 0, w, nullptr);
    EXPECT_EQ(0x40, buf[0] & 0x40);  // non-empty: sent again
    char empty[8] = {};
    // The text is empty although other bytes follow its terminator. The comparison stops at the
    // terminator, so the field counts as unchanged and is left out.
    char emptyPrev[8] = {0, 'q', 'q', 0, 0, 0, 0, 0};
    w = BeginRow(buf, 1);
    EncodeTypedField(kTypedText, empty, emptyPrev, 8, 0, w, nullptr);
    EXPECT_EQ(0x80, buf[0]);
    RowReader r = BeginRead(buf, w.len, 1);
    char out[8];
    std::memset(out, 'x', 8);
    DecodeTypedField(kTypedText, out, emptyPrev, 8, 0, r, nullptr);
    EXPECT_EQ(0, out[0]);
    // Only the terminator is written; the 'q' behind it in the previous record is not carried
    // over, and the target's own bytes remain.
    EXPECT_EQ('x', out[1]);
}
