/*
 * Checks the shared group coders for security codes, common blocks and text triples, both by the
 * exact bytes they write and by reading them back. The security code tests go through two helpers:
 * one encodes and then takes the row apart by hand, the other sends the row through the real
 * decoder. The block and triple tests drive the writer and reader directly. In all of them a row
 * must be begun with the group's number of fields, and both sides must be given matching previous
 * records, because absent fields are restored from there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RowCore.h"
#include "RowLayout.h"

using namespace kr::row;

namespace {

struct Code {
    char c[24];
};

// Zeroes the whole array first, since the round trip compares all 24 bytes and not just the text.
Code MakeCode(const char* s) {
    Code k;
    std::memset(k.c, 0, sizeof k.c);
    std::memcpy(k.c, s, std::strlen(s));
    return k;
}

// One bitmap byte is enough, as a security code takes two presence bits and a byte holds seven.
struct Coded {
    unsigned char bitmap;
    std::vector<std::string> texts;  // the String values written, in order
};

// Unpacks the row with the plain string decoder instead of DecodeSecurityCode, so an error made
// alike in both directions of the group coder would still show.
Coded EncodeCode(const Code& cur, const Code* prev) {
    std::vector<unsigned char> buf(64, 0);
    RowWriter w = BeginRow(buf.data(), 2);
    EncodeSecurityCode(cur.c, prev ? prev->c : nullptr, w);
    EXPECT_EQ(2, w.bit);
    Coded out{buf[0], {}};
    const unsigned char* p = buf.data() + 1;
    const unsigned char* end = buf.data() + w.len;
    // The 24 bytes of a code travel as two texts: a prefix of up to 3 characters and the remaining
    // 21.
    const int widths[] = {3, 21};
    for (int i = 0; i < 2; ++i) {
        if (!(buf[0] & kPresenceMask[i])) continue;
        char t[24] = {};
        const int n = PackCore_Quick_Decode_String(p, end, t, widths[i]);
        EXPECT_GT(n, 0);
        p += n;
        // The length is bounded by the field's width because a prefix such as "688" fills all
        // three bytes.
        out.texts.push_back(std::string(t, strnlen(t, static_cast<size_t>(widths[i]))));
    }
    EXPECT_EQ(end, p);
    return out;
}

// Takes the previous code separately for each side, and a field count that may be lower than the
// two fields written, as from a sender that knows fewer fields.
Code DecodeCode(const Code& cur, const Code* prevEncoded, const Code* prevDecoded, int fieldCount = 2) {
    std::vector<unsigned char> buf(64, 0);
    RowWriter w = BeginRow(buf.data(), 2);
    EncodeSecurityCode(cur.c, prevEncoded ? prevEncoded->c : nullptr, w);
    std::vector<unsigned char> wire(buf.begin(), buf.begin() + w.len);
    Code out;
    std::memset(out.c, 0, sizeof out.c);
    RowReader r = BeginRead(wire.data(), w.len, fieldCount);
    EXPECT_EQ(0, DecodeSecurityCode(out.c, prevDecoded ? prevDecoded->c : nullptr, r));
    return out;
}

}  // namespace

TEST(SecurityCode, PrefixTableAndWhatIsSent) {
    struct Case {
        const char* prev;  // null: first row
        const char* code;
        // 0x80 is the marker of the last bitmap byte, 0x40 the prefix and 0x20 the rest. Going
        // from "600000" to "600001" gives 0xA0, as only the rest changed.
        unsigned char bitmap;
        // A prefix from the table is sent as its letter, others as they are. Emptying a code sends
        // two empty texts, because absent fields would bring the previous code back.
        std::vector<std::string> sent;
    } cases[] = {
        {nullptr, "600000", 0xE0, {"n", "000"}},
        {"600000", "600001", 0xA0, {"001"}},
        {nullptr, "688001", 0xE0, {"688", "001"}},
        {nullptr, "123456", 0xE0, {"123", "456"}},
        {nullptr, "000001", 0xE0, {"a", "001"}},
        {nullptr, "999999", 0xE0, {"v", "999"}},
        {nullptr, "12", 0xC0, {"12"}},
        {nullptr, "", 0x80, {}},
        {"600000", "601000", 0xC0, {"o"}},
        {"688001", "600001", 0xC0, {"n"}},
        {"600000", "600000", 0x80, {}},
        {"600000", "", 0xE0, {"", ""}},
    };
    for (const Case& c : cases) {
        const Code cur = MakeCode(c.code);
        const Code prev = MakeCode(c.prev ? c.prev : "");
        const Coded got = EncodeCode(cur, c.prev ? &prev : nullptr);
        EXPECT_EQ(c.bitmap, got.bitmap) << c.code;
        EXPECT_EQ(c.sent, got.texts) << c.code;
        const Code back = DecodeCode(cur, c.prev ? &prev : nullptr, c.prev ? &prev : nullptr);
        EXPECT_EQ(0, std::memcmp(cur.c, back.c, 24)) << c.code;
    }
    for (int i = 0; i < 22; ++i) {
        const char letter = static_cast<char>('a' + i);
        EXPECT_EQ(letter, SecurityPrefixLetter(SecurityPrefixOfLetter(letter)));
    }
    EXPECT_EQ(nullptr, SecurityPrefixOfLetter('w'));
}

// On the wire a lone "b" looks just like the letter for prefix 001, so it is read as "001". "x"
// lies beyond the last letter 'v' and stays as it is.
TEST(SecurityCode, ALoneLetterDecodesAsItsPrefix) {
    const Code cur = MakeCode("b");
    const Code back = DecodeCode(cur, nullptr, nullptr);
    EXPECT_STREQ("001", back.c);
    const Code other = MakeCode("x");
    EXPECT_STREQ("x", DecodeCode(other, nullptr, nullptr).c);
}

TEST(SecurityCode, APrefixReadBeforeTheFieldCountEndsIsKept) {
    const Code cur = MakeCode("600123");
    const Code back = DecodeCode(cur, nullptr, nullptr, 1);
    // The second presence bit is never read, so only the prefix arrives and the bytes behind it
    // stay zero.
    EXPECT_EQ(0, std::memcmp("600\0\0", back.c, 5));
}

TEST(CommonBlock, FirstRowDefaultsAndLaterRowsAgainstThePrevious) {
    unsigned char block[220] = {};
    unsigned char buf[400];
    RowWriter w = BeginRow(buf, 8);
    EncodeCommonBlock(block, nullptr, w);
    EXPECT_EQ(8, w.bit);
    EXPECT_EQ(2, w.len);  // all defaults: the bare bitmap
    EXPECT_EQ(0x00, buf[0]);
    EXPECT_EQ(0x80, buf[1]);

    std::memcpy(block, "0001", 4);           // field 0
    std::memcpy(block + 88, "session", 7);   // field 5
    // Only the last byte of the field is set, so the coder must look at its full width and not
    // stop at the leading zero.
    block[152 + 63] = 1;                     // field 6
    PutWord(block + 216, 9);                 // field 7
    w = BeginRow(buf, 8);
    EncodeCommonBlock(block, nullptr, w);
    // Seven fields fit in a byte: field 0 is 0x40, field 5 is 0x02 and field 6 is 0x01, which add
    // up to 0x43. Field 7 opens the second byte, next to the marker.
    EXPECT_EQ(0x43, buf[0]);
    EXPECT_EQ(0xC0, buf[1]);

    unsigned char next[220];
    std::memcpy(next, block, 220);
    next[8] = 'z';  // field 1 changes; the rest repeat
    w = BeginRow(buf, 8);
    EncodeCommonBlock(next, block, w);
    EXPECT_EQ(0x20, buf[0]);
    EXPECT_EQ(0x80, buf[1]);

    unsigned char out1[220] = {}, out2[220] = {};
    // The second row is copied out here because buf is used again for the first row below.
    std::vector<unsigned char> wire(buf, buf + w.len);
    RowWriter w1 = BeginRow(buf, 8);
    EncodeCommonBlock(block, nullptr, w1);
    std::vector<unsigned char> wire1(buf, buf + w1.len);
    RowReader r1 = BeginRead(wire1.data(), w1.len, 8);
    EXPECT_EQ(0, DecodeCommonBlock(out1, nullptr, r1));
    RowReader r2 = BeginRead(wire.data(), static_cast<int>(wire.size()), 8);
    // Decodes against out1, the row just decoded, as a receiver has no access to the sender's
    // original.
    EXPECT_EQ(0, DecodeCommonBlock(out2, out1, r2));
    EXPECT_EQ(0, std::memcmp(block, out1, 220));
    EXPECT_EQ(0, std::memcmp(next, out2, 220));
}

TEST(TextTriple, TheFirstTwoTextsCompareOverTheirWidthOnly) {
    unsigned char prev[40] = {}, cur[40] = {};
    std::memcpy(prev, "ABCDEFGH", 8);          // fills text 1 (no terminator)
    std::memcpy(prev + 8, "0123456789", 10);   // fills text 2
    std::memcpy(prev + 18, "pos", 3);
    std::memcpy(cur, prev, 40);
    unsigned char buf[64];
    RowWriter w = BeginRow(buf, 3);
    EncodeTextTriple(cur, prev, w);
    EXPECT_EQ(3, w.bit);
    EXPECT_EQ(1, w.len);
    cur[20] = 'X';  // text 3 changes behind "po"
    w = BeginRow(buf, 3);
    EncodeTextTriple(cur, prev, w);
    // 0x90 is the marker plus the bit of text 3. Texts 1 and 2 have no terminator, so a comparison
    // running past their widths would reach the changed byte 20 and set their bits too.
    EXPECT_EQ(0x90, buf[0]);

    unsigned char out[40] = {};
    std::vector<unsigned char> wire(buf, buf + w.len);
    RowReader r = BeginRead(wire.data(), w.len, 3);
    EXPECT_EQ(0, DecodeTextTriple(out, prev, r));
    EXPECT_EQ(0, std::memcmp(cur, out, 40));
}
