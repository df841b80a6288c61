// Stored forms of the registry arrays: round trips, and malformed values that must read as missing.
#include "LmgRegCodec.h"

#include <gtest/gtest.h>

namespace {

// Each int is cut to its low byte, so 0xFE, 'a' and 0 can stand in one list.
std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
    std::vector<uint8_t> v;
    for (int x : b) v.push_back((uint8_t)x);
    return v;
}

TEST(LmgRegCodec, IntArraysRoundTripLittleEndian) {
    std::vector<int32_t> thousand;
    // Values run from -500000 up to 7411081 and change sign between i = 63 and i = 64.
    for (int i = 0; i < 1000; ++i) thousand.push_back(i * 7919 - 500000);
    const std::vector<std::vector<int32_t>> cases = {{}, {1}, {0, 1, 1, 0, 1, 0, 1}, {INT32_MIN, -1, INT32_MAX}, thousand};
    for (const auto& c : cases) {
        std::vector<uint8_t> b = lmg::EncodeIntArray(c);
        // A 4-byte count, then 4 bytes for each value: three values take 16 bytes, the empty array
        // 4.
        ASSERT_EQ(4 + 4 * c.size(), b.size());
        // Starts filled, so a decoder that appended, or left the output alone for an empty array,
        // would fail the comparison.
        std::vector<int32_t> back = {42};
        ASSERT_TRUE(lmg::DecodeIntArray(b.data(), b.size(), back)) << c.size();
        EXPECT_EQ(c, back);
    }
    // A round trip alone cannot show the byte order; here the count 2 comes first, low byte
    // leading, and -2 ends as FE FF FF FF.
    EXPECT_EQ(Bytes({2, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}), lmg::EncodeIntArray({1, -2}));
}

TEST(LmgRegCodec, StringArraysRoundTrip) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"510050 "},
        {"\xC9\xEE\xCA\xD0 ", "\xBB\xA6\xCA\xD0  ", ""},  // GBK texts ending in blanks, and an empty one
        {std::string(300, 'x')},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b;
        ASSERT_TRUE(lmg::EncodeStringArray(c, b));
        std::vector<std::string> back = {"old"};
        ASSERT_TRUE(lmg::DecodeStringArray(b.data(), b.size(), back)) << c.size();
        EXPECT_EQ(c, back);
    }
    std::vector<uint8_t> b;
    // The length 3 keeps the bytes after the zero in the string. The encoder refuses such a text,
    // just as the decoder refuses a zero byte inside one.
    EXPECT_FALSE(lmg::EncodeStringArray({std::string("a\0b", 3)}, b));
}

TEST(LmgRegCodec, MalformedValuesReadAsMissingAndLeaveTheOutputAlone) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // The two decoders can disagree on the same bytes: a count of 1 followed by FF FF FF FF is
        // the valid integer -1, but as a text it claims 4294967295 bytes with none left.
        bool asInts, asTexts;
    } cases[] = {
        {"nothing", {}, false, false},
        {"short count", Bytes({1, 0, 0}), false, false},
        {"count beyond the values", Bytes({3, 0, 0, 0, 1, 0, 0, 0}), false, false},
        {"values beyond the count", Bytes({0, 0, 0, 0, 1, 0, 0, 0}), false, false},
        {"ragged tail", Bytes({1, 0, 0, 0, 1, 0, 0, 0, 9, 9}), false, false},
        {"huge count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), false, false},
        {"text longer than the value", Bytes({1, 0, 0, 0, 9, 0, 0, 0, 'a', 'b'}), false, false},
        {"text length past the end", Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), true, false},
        {"zero byte inside a text", Bytes({1, 0, 0, 0, 2, 0, 0, 0, 'a', 0}), false, false},
        {"trailing bytes after the texts", Bytes({1, 0, 0, 0, 1, 0, 0, 0, 'a', 'b'}), false, false},
        {"empty arrays", Bytes({0, 0, 0, 0}), true, true},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> ints = {5};
        std::vector<std::string> texts = {"kept"};
        // The "nothing" case passes size 0 with a data() that may be null.
        EXPECT_EQ(c.asInts, lmg::DecodeIntArray(c.bytes.data(), c.bytes.size(), ints)) << c.what;
        EXPECT_EQ(c.asTexts, lmg::DecodeStringArray(c.bytes.data(), c.bytes.size(), texts)) << c.what;
        if (!c.asInts) {
            EXPECT_EQ(std::vector<int32_t>{5}, ints) << c.what;
        }
        if (!c.asTexts) {
            EXPECT_EQ(std::vector<std::string>{"kept"}, texts) << c.what;
        }
    }
}

}  // namespace
