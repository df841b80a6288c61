// Test helpers for the trade row coders: expected wire bytes built from the
// PackCore primitives, a record set coded as a body coder codes it (one
// field-count word, each row against the previous record) and read back into
// a zero-filled array, each coded row in a buffer of its exact size so that
// AddressSanitizer sees any read past it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "PackCore.h"
#include "RowLayout.h"

namespace rowkit {

using Bytes = std::vector<unsigned char>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline Bytes I32(int32_t v) {
    unsigned char b[PACKCORE_MAX_INT32];
    return Bytes(b, b + PackCore_Quick_Encode_INT32(b, v));
}
inline Bytes I64(int64_t v) {
    unsigned char b[PACKCORE_MAX_INT64];
    return Bytes(b, b + PackCore_Quick_Encode_INT64(b, v));
}
inline Bytes Dbl(double v, int decimals) {
    unsigned char b[PACKCORE_MAX_DOUBLE];
    return Bytes(b, b + PackCore_Quick_Encode_Double(b, v, decimals));
}
inline Bytes Chr(char c) { return Bytes(1, static_cast<unsigned char>(c)); }
inline Bytes Str(const char* s, int maxLen) {
    Bytes b(static_cast<size_t>(maxLen) + 1);
    b.resize(static_cast<size_t>(PackCore_Quick_Encode_String(b.data(), s, maxLen)));
    return b;
}

// A copy of a packed field, for the assertion macros (which bind references).
template <class T>
T V(T v) {
    return v;
}

template <class R>
R Zero() {
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}
template <class R>
bool SameBytes(const R& a, const R& b) {
    return std::memcmp(&a, &b, sizeof(R)) == 0;
}
template <size_t N>
void SetText(char (&field)[N], const char* s) {
    std::memset(field, 0, N);
    std::strncpy(field, s, N);
}

struct Coded {
    int word = 0;  // the field-count word the set ends with
    std::vector<Bytes> rows;
};

// Codes rows as one record set.
template <class R>
Coded EncodeSet(kr::row::RowEncoderFn enc, const std::vector<R>& rows) {
    Coded c;
    unsigned char word[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < rows.size(); ++i) {
        Bytes buf(sizeof(R) * 2 + 64);
        unsigned char* cur = buf.data();
        int len = 0;
        enc(&rows[i], i ? &rows[i - 1] : nullptr, &cur, &len, word);
        EXPECT_EQ(cur - buf.data(), len);
        buf.resize(static_cast<size_t>(len));
        c.rows.push_back(buf);
    }
    c.word = kr::row::GetWord(word);
    return c;
}

// Decodes coded rows into a zero-filled array, each against the previous
// decoded record.
template <class R>
std::vector<R> DecodeSet(kr::row::RowDecoderFn dec, const std::vector<Bytes>& rows, int fieldCount) {
    std::vector<R> out(rows.size(), Zero<R>());
    for (size_t i = 0; i < rows.size(); ++i) {
        Bytes exact(rows[i]);
        EXPECT_EQ(0, dec(&out[i], i ? &out[i - 1] : nullptr, exact.data(), static_cast<int>(exact.size()),
                         fieldCount));
    }
    return out;
}

}  // namespace rowkit
