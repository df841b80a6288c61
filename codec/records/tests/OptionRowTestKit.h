// Test helpers for the option row coders: code a record set as the body
// coders do (one field-count word, one coded row per record, each against
// the previous record) and read it back into a zero-filled array.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "PackCore.h"
#include "RowLayout.h"

namespace optkit {

using Bytes = std::vector<unsigned char>;

// One coded row: its bytes (bitmap first) and the field-count word it stored.
struct Coded {
    Bytes bytes;
    int32_t word = 0;
};

// Codes one row against prev (null: the set's first row). Checks that the
// coder stays within the layout's worst case and that its byte count matches
// the cursor.
template <class L>
Coded EncodeRow(kr::row::RowEncoderFn enc, const typename L::Record& row, const typename L::Record* prev) {
    const int room = L::kMaxEncoded + 64;
    Bytes buf(static_cast<size_t>(room), 0xEE);
    unsigned char* cur = buf.data();
    int count = 0;
    unsigned char word[4] = {0, 0, 0, 0};
    EXPECT_EQ(0, enc(&row, prev, &cur, &count, word));
    const int written = static_cast<int>(cur - buf.data());
    EXPECT_EQ(written, count);
    EXPECT_LE(written, L::kMaxEncoded);
    for (int i = L::kMaxEncoded; i < room; ++i) EXPECT_EQ(0xEE, buf[static_cast<size_t>(i)]) << "wrote past the worst case";
    Coded c;
    c.bytes.assign(buf.begin(), buf.begin() + written);
    c.word = kr::row::GetWord(word);
    return c;
}

template <class L>
std::vector<Coded> EncodeSet(kr::row::RowEncoderFn enc, const std::vector<typename L::Record>& rows) {
    std::vector<Coded> out;
    for (size_t i = 0; i < rows.size(); ++i) out.push_back(EncodeRow<L>(enc, rows[i], i ? &rows[i - 1] : nullptr));
    return out;
}

// Decodes one row from a heap copy of exactly its bytes, so that a read past
// the row shows under the address sanitizer.
template <class Rec>
int DecodeRow(kr::row::RowDecoderFn dec, Rec& out, const typename std::common_type<Rec>::type* prev, const Bytes& bytes,
              int fieldCount) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + 1]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return dec(&out, prev, copy.get(), static_cast<int>(bytes.size()), fieldCount);
}

// Decodes a coded set into a zero-filled array with the given field count.
template <class Rec>
std::vector<Rec> DecodeSet(kr::row::RowDecoderFn dec, const std::vector<Coded>& rows, int fieldCount) {
    std::vector<Rec> out(rows.size());
    std::memset(static_cast<void*>(out.data()), 0, out.size() * sizeof(Rec));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(0, DecodeRow(dec, out[i], i ? &out[i - 1] : nullptr, rows[i].bytes, fieldCount));
    return out;
}

template <class Rec>
bool SameBytes(const Rec& a, const Rec& b) {
    return std::memcmp(&a, &b, sizeof(Rec)) == 0;
}

template <class Rec>
std::unique_ptr<Rec> ZeroRecord() {
    std::unique_ptr<Rec> r(new Rec);
    std::memset(static_cast<void*>(r.get()), 0, sizeof(Rec));
    return r;
}

// Bit i of a coded row's bitmap.
inline bool Bit(const Bytes& row, int i) {
    return static_cast<size_t>(i / 7) < row.size() && (row[static_cast<size_t>(i / 7)] & (0x40 >> (i % 7))) != 0;
}

// The encoded forms of single values, for spelling out expected rows.
inline Bytes I32(int32_t v) {
    unsigned char b[PACKCORE_MAX_INT32];
    return Bytes(b, b + PackCore_Quick_Encode_INT32(b, v));
}
inline Bytes I64(int64_t v) {
    unsigned char b[PACKCORE_MAX_INT64];
    return Bytes(b, b + PackCore_Quick_Encode_INT64(b, v));
}
inline Bytes Dbl(double v, int dec) {
    unsigned char b[PACKCORE_MAX_DOUBLE];
    return Bytes(b, b + PackCore_Quick_Encode_Double(b, v, dec));
}
inline Bytes Str(const char* s, int maxLen) {
    std::vector<unsigned char> b(static_cast<size_t>(maxLen) + 1);
    return Bytes(b.begin(), b.begin() + PackCore_Quick_Encode_String(b.data(), s, maxLen));
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline void SetText(char* field, size_t width, const std::string& s) {
    std::memset(field, 0, width);
    std::memcpy(field, s.data(), s.size() < width ? s.size() : width);
}
#define OPTKIT_SET_TEXT(field, s) ::optkit::SetText((field), sizeof(field), (s))

// A random set of `count` rows over the whole layout: fields at edge values,
// at their defaults, repeated from the previous row or changed one at a
// time. `fix` may adjust a row (first: whether it opens the set) for fields
// whose first-row rule cannot carry every value.
template <class L>
std::vector<typename L::Record> RandomSet(uint64_t seed, int count,
                                          void (*fix)(typename L::Record&, bool first) = nullptr) {
    using Rec = typename L::Record;
    std::vector<Rec> rows(static_cast<size_t>(count));
    std::memset(static_cast<void*>(rows.data()), 0, rows.size() * sizeof(Rec));
    uint64_t s = seed | 1;
    for (int i = 0; i < count; ++i) {
        Rec& r = rows[static_cast<size_t>(i)];
        const uint64_t k = kr::row::detail::NextRandom(s) % 5;
        if (i == 0 || k == 0) {
            L::TestFill(&r, 1, s);
        } else if (k == 1) {
            L::TestFill(&r, 0, s);  // every field at its first-row default
        } else {
            r = rows[static_cast<size_t>(i - 1)];
            const int changes = static_cast<int>(kr::row::detail::NextRandom(s) % 4);
            for (int c = 0; c < changes; ++c) {
                const int f = static_cast<int>(kr::row::detail::NextRandom(s) % L::kFields);
                L::TestFillField(&r, f, static_cast<int>(kr::row::detail::NextRandom(s) % 2), s);
            }
        }
        if (fix) fix(r, i == 0);
    }
    return rows;
}

// Codes a random set and reads it back: every record must come back byte for
// byte, every row must carry the layout's field count, and every cut of a row
// must be read without running past it.
template <class L>
void CheckRoundTrip(kr::row::RowEncoderFn enc, kr::row::RowDecoderFn dec, uint64_t seed, int count = 40,
                    void (*fix)(typename L::Record&, bool first) = nullptr) {
    using Rec = typename L::Record;
    const std::vector<Rec> rows = RandomSet<L>(seed, count, fix);
    const std::vector<Coded> coded = EncodeSet<L>(enc, rows);
    for (const Coded& c : coded) {
        ASSERT_EQ(L::kFieldCount, c.word);
        ASSERT_GE(c.bytes.size(), static_cast<size_t>(L::kBitmapBytes));
        EXPECT_EQ(0x80, c.bytes[L::kBitmapBytes - 1] & 0x80);
        for (int b = L::kEncodedBits; b < L::kBitmapBytes * 7; ++b) EXPECT_FALSE(Bit(c.bytes, b)) << "bit " << b;
    }
    const std::vector<Rec> back = DecodeSet<Rec>(dec, coded, L::kFieldCount);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(SameBytes(rows[i], back[i])) << "row " << i;

    // Cut rows: whatever is cut off, the decoder stays inside the row.
    std::unique_ptr<Rec> out = ZeroRecord<Rec>();
    for (size_t i = 0; i < coded.size(); i += 7) {
        const Bytes& full = coded[i].bytes;
        for (size_t n = 0; n < full.size(); n += 1 + full.size() / 16) {
            const Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
            const int rc = DecodeRow(dec, *out, i ? &back[i - 1] : nullptr, cut, L::kFieldCount);
            EXPECT_TRUE(rc == 0 || rc == kr::row::kRowMalformed);
        }
    }
}

}  // namespace optkit
