/*
 * Round-trips integers, doubles, strings, single chars and raw blocks through the PackCore_Quick
 * encoders and decoders. The usual path is to encode into a local buffer, hand exactly the
 * returned number of bytes to the decoder, and expect the same count and the same value back.
 * Shortened input must give PACKCORE_E_TRUNCATED and overlong varints PACKCORE_E_MALFORMED. Many
 * destinations are preset to a telltale value, which shows up a missing write after success or a
 * stray one after a refusal. The tests share no state and can run in any order.
 */
#include "PackCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Decodes from an exact-size heap copy so that a read past the end is caught
// by AddressSanitizer in the host build.
template <class F>
int DecodeExact(const unsigned char* bytes, int n, F&& decode) {
    // With n of 0 the vector is empty, so the decoder gets begin equal to end, and both may be
    // null.
    std::vector<unsigned char> v(bytes, bytes + n);
    return decode(v.data(), v.data() + v.size());
}

// The cases sit on both sides of each width step. One byte covers -64 to 63 because the sign takes
// one of its seven value bits; two bytes reach 8191, and 8192 already needs three.
TEST(PackCoreInt, RoundTripsAtTheEdgesWithTheDocumentedWidths) {
    struct Case {
        int32_t v;
        int width;
    } cases[] = {{0, 1},     {-1, 1},     {63, 1},      {-64, 1},    {64, 2},  {-65, 2},
                 {8191, 2},  {8192, 3},   {-124, 2},    {40200, 3},  {INT32_MAX, 5}, {INT32_MIN, 5}};
    for (const Case& c : cases) {
        unsigned char buf[PACKCORE_MAX_INT32 + 1];
        const int n = PackCore_Quick_Encode_INT32(buf, c.v);
        EXPECT_EQ(c.width, n) << c.v;
        // 12345 is not among the cases, so a decoder that returns the right count without storing
        // anything fails the comparison below.
        int32_t back = 12345;
        EXPECT_EQ(n, DecodeExact(buf, n, [&](auto* b, auto* e) { return PackCore_Quick_Decode_INT32(b, e, &back); }));
        EXPECT_EQ(c.v, back);
    }
    const int64_t cases64[] = {0, 1, -1, INT32_MIN, INT32_MAX, INT64_MAX, INT64_MIN, INT64_MIN + 1, 1LL << 56};
    for (int64_t v : cases64) {
        unsigned char buf[PACKCORE_MAX_INT64];
        const int n = PackCore_Quick_Encode_INT64(buf, v);
        EXPECT_LE(n, PACKCORE_MAX_INT64);
        int64_t back = 7;
        EXPECT_EQ(n, DecodeExact(buf, n, [&](auto* b, auto* e) { return PackCore_Quick_Decode_INT64(b, e, &back); }));
        EXPECT_EQ(v, back);
    }
    unsigned char buf[PACKCORE_MAX_INT64];
    // At seven value bits a byte, nine bytes carry 63 bits, so the 64-bit extreme needs a tenth.
    EXPECT_EQ(10, PackCore_Quick_Encode_INT64(buf, INT64_MIN));
}

// Without a sign all seven value bits count: 127 is the last one-byte value and 16383, which is
// 2^14 - 1, the last two-byte one.
TEST(PackCoreInt, Uint32PrefixWidths) {
    struct Case {
        uint32_t v;
        int width;
    } cases[] = {{0, 1}, {127, 1}, {128, 2}, {16383, 2}, {16384, 3}, {UINT32_MAX, 5}};
    for (const Case& c : cases) {
        unsigned char buf[PACKCORE_MAX_UINT32];
        const int n = PackCore_Quick_Encode_UINT32(buf, c.v);
        EXPECT_EQ(c.width, n);
        uint32_t back = 0;
        EXPECT_EQ(n, DecodeExact(buf, n, [&](auto* b, auto* e) { return PackCore_Quick_Decode_UINT32(b, e, &back); }));
        EXPECT_EQ(c.v, back);
    }
}

TEST(PackCoreInt, TruncatedAndOverlongVarintsAreRefusedAndLeaveTheDestination) {
    unsigned char buf[PACKCORE_MAX_INT64];
    const int n = PackCore_Quick_Encode_INT64(buf, INT64_MIN);
    // Tries each proper prefix of the ten-byte encoding, the empty one included. The 42 must
    // survive, so a decoder may not store a partial value before it has seen the last byte.
    for (int cut = 0; cut < n; ++cut) {
        int64_t v = 42;
        EXPECT_EQ(PACKCORE_E_TRUNCATED,
                  DecodeExact(buf, cut, [&](auto* b, auto* e) { return PackCore_Quick_Decode_INT64(b, e, &v); }));
        EXPECT_EQ(42, v);
    }
    // Six bytes for an int32, a fifth byte carrying more than 32 bits, eleven for an int64.
    const unsigned char six[] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x00};
    // Four bytes give 28 bits, which leaves room for four more. The fifth byte, 0x1F, has a fifth
    // bit set, and that would land on bit 32.
    const unsigned char wide[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x1F};
    const unsigned char eleven[] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00};
    // These are reused across the refusals below and checked once afterwards, so a write by either
    // int32 call shows up in v32.
    int32_t v32 = 9;
    uint32_t u32 = 9;
    int64_t v64 = 9;
    EXPECT_EQ(PACKCORE_E_MALFORMED, PackCore_Quick_Decode_INT32(six, six + 6, &v32));
    EXPECT_EQ(PACKCORE_E_MALFORMED, PackCore_Quick_Decode_INT32(wide, wide + 5, &v32));
    EXPECT_EQ(PACKCORE_E_MALFORMED, PackCore_Quick_Decode_UINT32(wide, wide + 5, &u32));
    EXPECT_EQ(PACKCORE_E_MALFORMED, PackCore_Quick_Decode_INT64(eleven, eleven + 11, &v64));
    EXPECT_EQ(9, v32);
    EXPECT_EQ(9u, u32);
    EXPECT_EQ(9, v64);
    // No bytes at all counts as truncated, not malformed: more input could still complete the
    // value.
    EXPECT_EQ(PACKCORE_E_TRUNCATED, PackCore_Quick_Decode_INT32(six, six, &v32));
}

// 0.125 and 2.5 are exact in binary and so are true halves: 0.125 at 2 decimals scales to 12.5 and
// must become 0.13, and 2.5 at 0 decimals must become 3, where rounding to even would give 2. For
// -0.0004 the comparison accepts either sign of zero.
TEST(PackCoreDouble, KeepsTheGivenDecimalsRoundingHalvesAwayFromZero) {
    struct Case {
        double in;
        int decimals;
        double out;
    } cases[] = {
        {12.345, 2, 12.35},        {-12.345, 2, -12.35},       {0.125, 2, 0.13},      {-0.125, 2, -0.13},
        {1234.5678, 3, 1234.568},  {0.0005, 3, 0.001},         {-0.0004, 3, 0.0},     {3.14159265, 4, 3.1416},
        {0.1234565, 6, 0.123457},  {99999999.99, 2, 99999999.99}, {1.23456, 4, 1.2346}, {1.23456, 3, 1.235},
        {7.0, 0, 7.0},             {2.5, 0, 3.0},              {-2.5, 0, -3.0},       {5e-06, 6, 5e-06},
    };
    for (const Case& c : cases) {
        unsigned char buf[PACKCORE_MAX_DOUBLE];
        const int n = PackCore_Quick_Encode_Double(buf, c.in, c.decimals);
        EXPECT_LE(n, PACKCORE_MAX_DOUBLE);
        double back = -1;
        EXPECT_EQ(n, DecodeExact(buf, n, [&](auto* b, auto* e) {
                      return PackCore_Quick_Decode_Double(b, e, &back, c.decimals);
                  }));
        // The comparison is exact on purpose: the decoder has to give the very double that the
        // decimal literal stands for, not merely a close one.
        EXPECT_EQ(c.out, back) << c.in << " at " << c.decimals;
    }
}

// At 4 decimals -9.3e15 scales to -9.3e19, which is beyond a signed 64-bit integer. Such values,
// like NaN and the infinities, take nine bytes: the eight of the double and one more.
TEST(PackCoreDouble, ValuesOutsideTheScaleTravelBitForBit) {
    const double cases[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e300, -9.3e15, std::numeric_limits<double>::max()};
    for (double v : cases) {
        unsigned char buf[PACKCORE_MAX_DOUBLE];
        const int n = PackCore_Quick_Encode_Double(buf, v, 4);
        EXPECT_EQ(9, n);
        double back = 0;
        EXPECT_EQ(9, DecodeExact(buf, n, [&](auto* b, auto* e) { return PackCore_Quick_Decode_Double(b, e, &back, 4); }));
        // Compares bytes because NaN is unequal to itself, so EXPECT_EQ on the doubles would fail
        // even for a perfect copy.
        EXPECT_EQ(0, std::memcmp(&v, &back, 8));
        for (int cut = 0; cut < n; ++cut) {
            EXPECT_EQ(PACKCORE_E_TRUNCATED, DecodeExact(buf, cut, [&](auto* b, auto* e) {
                          return PackCore_Quick_Decode_Double(b, e, &back, 4);
                      }));
        }
    }
    // Small amounts take few bytes.
    unsigned char buf[PACKCORE_MAX_DOUBLE];
    EXPECT_EQ(1, PackCore_Quick_Encode_Double(buf, 0.0, 3));
    // Scaled by 10^3 the amount is 123456. That needs 17 bits, one more than two bytes can hold.
    EXPECT_EQ(3, PackCore_Quick_Encode_Double(buf, 123.456, 3));
}

// A value decoded and sent on codes to the same bytes, however large: no drift of the last decimal.
TEST(PackCoreDouble, DecodedValuesReencodeToTheSameBytes) {
    struct Case { double value; int decimals; };
    // Most of these are so large that the spacing of doubles is close to the last decimal. Near
    // 9.007e12 neighbours lie 2^-9, about 0.00195, apart, wider than the third decimal, so scaling
    // a decoded value again could easily land on another integer.
    const Case cases[] = {{4.5e12 + 2 * 0.0137, 3}, {4.5e12 + 0.123, 3}, {-7654321098765.432, 3}, {9.007e12 + 0.001, 3},
                          {3.3e13 + 0.07, 2},  {1.2e9 + 0.000123, 6},   {8.1e14 + 0.5, 1},
                          {123456.789, 3},     {-0.125, 2},             {5e11 + 0.0001, 4}};
    for (const Case& c : cases) {
        unsigned char first[PACKCORE_MAX_DOUBLE], second[PACKCORE_MAX_DOUBLE];
        const int n1 = PackCore_Quick_Encode_Double(first, c.value, c.decimals);
        double back = 0;
        ASSERT_EQ(n1, PackCore_Quick_Decode_Double(first, first + n1, &back, c.decimals));
        const int n2 = PackCore_Quick_Encode_Double(second, back, c.decimals);
        // ASSERT rather than EXPECT, because the memcmp below compares n1 bytes of both buffers
        // and means something only when the lengths agree.
        ASSERT_EQ(n1, n2) << c.value;
        EXPECT_EQ(0, std::memcmp(first, second, n1)) << c.value << " at " << c.decimals;
        double again = 0;
        ASSERT_EQ(n2, PackCore_Quick_Decode_Double(second, second + n2, &again, c.decimals));
        EXPECT_EQ(back, again);
        // The decoded value keeps the given decimals to within a unit of the last one.
        EXPECT_NEAR(back, c.value, std::pow(10.0, -c.decimals)) << c.value;
    }
}

// The expected width is the text plus its terminator, capped at maxLen. "abc" in 8 takes 4 bytes;
// "1234567" and "12345678" both take 8, the latter with no terminator.
TEST(PackCoreText, StringsStopAtTheTerminatorOrTheMaximumLength) {
    struct Case {
        const char* text;  // the field's bytes (width maxLen)
        int maxLen;
        int width;
    } cases[] = {
        {"", 8, 1}, {"abc", 8, 4}, {"1234567", 8, 8}, {"12345678", 8, 8}, {"x", 1, 1}, {"", 1, 1},
        // Texts around the eight-byte steps of the scan and the copy.
        {"abcdefgh", 16, 9}, {"abcdefghi", 16, 10}, {"abcdefghijklmno", 16, 16}, {"abcdefghijklmnop", 16, 16},
        {"abcde", 24, 6}, {"abcdefghijklmnopq", 24, 18}, {"abcdefghijklmnopqrstuvwx", 24, 24},
        {"0123456789012345678901234567890123456789", 64, 41},
    };
    for (const Case& c : cases) {
        // The field is exactly maxLen bytes on the heap, so a text that fills it has no zero
        // behind it and a scan past the width leaves the allocation.
        std::vector<char> field(static_cast<size_t>(c.maxLen), 0);
        std::memcpy(field.data(), c.text, std::min<size_t>(std::strlen(c.text), field.size()));
        // The filler is nonzero, so a terminator the encoder forgot to write cannot pass for one
        // that was there by chance.
        std::vector<unsigned char> buf(static_cast<size_t>(c.maxLen) + 4, 0xEE);
        const int n = PackCore_Quick_Encode_String(buf.data(), field.data(), c.maxLen);
        EXPECT_EQ(c.width, n) << c.text;
        std::vector<char> out(static_cast<size_t>(c.maxLen), 'Z');
        EXPECT_EQ(n, DecodeExact(buf.data(), n, [&](auto* b, auto* e) {
                      return PackCore_Quick_Decode_String(b, e, out.data(), c.maxLen);
                  }));
        EXPECT_EQ(0, std::strncmp(field.data(), out.data(), static_cast<size_t>(c.maxLen))) << c.text;
        const int len = static_cast<int>(std::strlen(c.text));
        if (len < c.maxLen) {
            EXPECT_EQ(0, out[static_cast<size_t>(len)]);
        }
        // Nothing behind the terminator is written.
        if (len + 1 < c.maxLen) {
            EXPECT_EQ('Z', out[static_cast<size_t>(len) + 1]) << c.text;
        }
        // A cut of 3 in "abc" leaves the whole text but no terminator. As 3 is below maxLen this
        // must still be refused, and before anything is copied out.
        for (int cut = 0; cut < n; ++cut) {
            std::vector<char> untouched(static_cast<size_t>(c.maxLen), 'Y');
            EXPECT_EQ(PACKCORE_E_TRUNCATED, DecodeExact(buf.data(), cut, [&](auto* b, auto* e) {
                          return PackCore_Quick_Decode_String(b, e, untouched.data(), c.maxLen);
                      }));
            EXPECT_EQ(std::vector<char>(static_cast<size_t>(c.maxLen), 'Y'), untouched) << c.text << " cut " << cut;
        }
    }
    // A full-width text without terminator is read back into exactly its width.
    const char full[4] = {'a', 'b', 'c', 'd'};
    unsigned char buf[4];
    EXPECT_EQ(4, PackCore_Quick_Encode_String(buf, full, 4));
    // The G behind the four bytes catches a terminator written past the width.
    char out[5] = {0, 0, 0, 0, 'G'};
    EXPECT_EQ(4, PackCore_Quick_Decode_String(buf, buf + 4, out, 4));
    EXPECT_EQ(0, std::memcmp(out, "abcdG", 5));
    // Maximum length 0 and a null text.
    EXPECT_EQ(0, PackCore_Quick_Encode_String(buf, "abc", 0));
    // A null text encodes like an empty one, as a single zero byte.
    EXPECT_EQ(1, PackCore_Quick_Encode_String(buf, nullptr, 4));
    EXPECT_EQ(0, buf[0]);
}

TEST(PackCoreBytes, CharAndBinaryStrAreCopiedAsTheyAre) {
    unsigned char buf[16];
    // 0xB0 has its top bit set, so a char that went through the varint coding would not fit in one
    // byte.
    EXPECT_EQ(1, PackCore_Quick_Encode_Char(buf, '\xB0'));
    char c = 0;
    EXPECT_EQ(1, PackCore_Quick_Decode_Char(buf, buf + 1, &c));
    EXPECT_EQ('\xB0', c);
    EXPECT_EQ(PACKCORE_E_TRUNCATED, PackCore_Quick_Decode_Char(buf, buf, &c));

    // The zeros inside the block show that the copy runs by length and does not stop at a
    // terminator as the string functions do. The length itself is not stored, so both sides have
    // to pass the same 12.
    const unsigned char block[12] = {192, 168, 1, 20, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(12, PackCore_Quick_Encode_BinaryStr(buf, block, 12));
    unsigned char back[12] = {};
    EXPECT_EQ(12, DecodeExact(buf, 12, [&](auto* b, auto* e) { return PackCore_Quick_Decode_BinaryStr(b, e, back, 12); }));
    EXPECT_EQ(0, std::memcmp(block, back, 12));
    EXPECT_EQ(PACKCORE_E_TRUNCATED,
              DecodeExact(buf, 11, [&](auto* b, auto* e) { return PackCore_Quick_Decode_BinaryStr(b, e, back, 12); }));
    EXPECT_EQ(0, PackCore_Quick_Encode_BinaryStr(buf, block, 0));
}

}  // namespace
