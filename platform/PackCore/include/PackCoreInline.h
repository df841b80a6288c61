// PackCoreInline: the one implementation of the PackCore primitives, inline.
//
// The exported PackCore_Quick_* functions (PackCore.h) are thin wrappers around
// these. Code that codes many values in a row (the row layouts of the codecs)
// calls these directly, so the compiler can fold each value step into the row
// coder instead of calling into the library once per value. Behaviour, byte
// format and results are exactly those described in PackCore.h.
//
// Portable C++17, header only, no state.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "PackCore.h"

// The sanitizer build leaves inlining to the compiler: forced inlining of every field step multiplies the
// instrumented code of the large record coders and their compile time many times over.
#if defined(KR_PLAIN_INLINE)
#define PACKCORE_FORCE_INLINE inline
#elif defined(__GNUC__) || defined(__clang__)
#define PACKCORE_FORCE_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define PACKCORE_FORCE_INLINE __forceinline
#else
#define PACKCORE_FORCE_INLINE inline
#endif

namespace packcore {

namespace detail {

PACKCORE_FORCE_INLINE int PutVarint64(unsigned char* dst, uint64_t v) {
    int n = 0;
    while (v >= 0x80) {
        dst[n++] = static_cast<unsigned char>(v | 0x80);
        v >>= 7;
    }
    dst[n++] = static_cast<unsigned char>(v);
    return n;
}

PACKCORE_FORCE_INLINE int PutVarint32(unsigned char* dst, uint32_t v) {
    if (v < 0x80) {
        dst[0] = static_cast<unsigned char>(v);
        return 1;
    }
    return PutVarint64(dst, v);
}

// Reads a varint of at most MaxBytes bytes whose value fits in Bits bits.
// Byte i is checked in this order: past the end (truncated), then bits beyond
// the type (malformed); a varint longer than MaxBytes is malformed.
template <int MaxBytes, int Bits>
PACKCORE_FORCE_INLINE int GetVarint(const unsigned char* src, const unsigned char* end, uint64_t* out) {
    if (src == nullptr || src >= end) return PACKCORE_E_TRUNCATED;
    if (src[0] < 0x80) {  // the common one-byte case
        *out = src[0];
        return 1;
    }
    // With MaxBytes readable bytes the end cannot be reached inside the varint;
    // otherwise every byte is checked against it.
    const bool roomy = end - src >= MaxBytes;
    uint64_t v = src[0] & 0x7F;
    int shift = 7;
    for (int i = 1; i < MaxBytes; ++i) {
        if (!roomy && src + i >= end) return PACKCORE_E_TRUNCATED;
        const uint64_t b = src[i];
        const uint64_t part = b & 0x7F;
        if (Bits - shift < 7 && (part >> (Bits - shift)) != 0) return PACKCORE_E_MALFORMED;
        v |= part << shift;
        if ((b & 0x80) == 0) {
            *out = v;
            return i + 1;
        }
        shift += 7;
    }
    return PACKCORE_E_MALFORMED;
}

PACKCORE_FORCE_INLINE uint32_t ZigZag32(int32_t v) {
    return (static_cast<uint32_t>(v) << 1) ^ (0u - (static_cast<uint32_t>(v) >> 31));
}
PACKCORE_FORCE_INLINE int32_t UnZigZag32(uint32_t u) { return static_cast<int32_t>((u >> 1) ^ (0u - (u & 1u))); }
PACKCORE_FORCE_INLINE uint64_t ZigZag64(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ (0ull - (static_cast<uint64_t>(v) >> 63));
}
PACKCORE_FORCE_INLINE int64_t UnZigZag64(uint64_t u) { return static_cast<int64_t>((u >> 1) ^ (0ull - (u & 1ull))); }

inline constexpr double kPow10[PACKCORE_MAX_DECIMALS + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

PACKCORE_FORCE_INLINE int ClampDecimals(int d) {
    return d < 0 ? 0 : (d > PACKCORE_MAX_DECIMALS ? PACKCORE_MAX_DECIMALS : d);
}

constexpr double kScaleLimit = 4611686018427387904.0;  // 2^62
// Above this the spacing of doubles near value * 10^d reaches a quarter: the scaled integer may no longer
// survive a decode and a second encode unchanged, so it is checked.
constexpr double kScaleExact = 1125899906842624.0;  // 2^50

// Whether any of the eight bytes of x is zero.
PACKCORE_FORCE_INLINE bool HasZeroByte(uint64_t x) {
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

#if (defined(__GNUC__) || defined(__clang__)) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define PACKCORE_WORD_SCAN 1
// Index of the first zero byte of the eight bytes loaded into x, which hold one. The lowest flag of the
// zero test is exact (a borrow only starts at a zero byte), and the first byte is the lowest.
PACKCORE_FORCE_INLINE size_t FirstZeroByte(uint64_t x) {
    return static_cast<size_t>(__builtin_ctzll((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull)) >> 3;
}
#endif

// 0x80 in each byte of x that is not zero, nothing else (no carry crosses a byte).
PACKCORE_FORCE_INLINE uint64_t NonZeroBytes(uint64_t x) {
    return (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
}

// Index of the first zero byte in src[0..n), or n. Reads nothing at or past n.
PACKCORE_FORCE_INLINE size_t FindZero(const unsigned char* src, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, src + i, 8);
        if (HasZeroByte(x)) {
#ifdef PACKCORE_WORD_SCAN
            return i + FirstZeroByte(x);
#else
            break;
#endif
        }
    }
#ifdef PACKCORE_WORD_SCAN
    if (i == n) return n;
    if (n >= 8) {
        // The last bytes as one word that overlaps the one before (whose bytes are not zero).
        uint64_t x;
        std::memcpy(&x, src + n - 8, 8);
        return HasZeroByte(x) ? n - 8 + FirstZeroByte(x) : n;
    }
#endif
    while (i < n && src[i] != 0) ++i;
    return i;
}

// std::round (halves away from zero) without the library call: below 2^52 the truncated value and the
// difference x - t are exact, at and above it every double is already whole (infinities and NaN pass).
PACKCORE_FORCE_INLINE double RoundHalfAway(double x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return x;
    const double t = static_cast<double>(static_cast<int64_t>(x));
    const double d = x - t;
    const double r = d >= 0.5 ? t + 1.0 : d <= -0.5 ? t - 1.0 : t;
    return std::copysign(r, x);
}

// Copies n bytes, writing nothing at or past dst + n.
PACKCORE_FORCE_INLINE void CopyShort(void* dst, const void* src, size_t n) {
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    if (n >= 8) {
        // Eight-byte steps, the last one overlapping the one before.
        size_t i = 0;
        for (; i + 8 < n; i += 8) std::memcpy(d + i, s + i, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
        return;
    }
    if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
        return;
    }
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Encoders.

PACKCORE_FORCE_INLINE int EncodeInt32(unsigned char* dst, int32_t value) {
    return detail::PutVarint32(dst, detail::ZigZag32(value));
}

PACKCORE_FORCE_INLINE int EncodeInt64(unsigned char* dst, int64_t value) {
    return detail::PutVarint64(dst, detail::ZigZag64(value));
}

PACKCORE_FORCE_INLINE int EncodeUInt32(unsigned char* dst, uint32_t value) { return detail::PutVarint32(dst, value); }

PACKCORE_FORCE_INLINE int EncodeDouble(unsigned char* dst, double value, int decimals) {
    const double pow10 = detail::kPow10[detail::ClampDecimals(decimals)];
    const double scaled = detail::RoundHalfAway(value * pow10);
    if (std::isfinite(scaled) && std::fabs(scaled) < detail::kScaleLimit) {
        const int64_t s = static_cast<int64_t>(scaled);
        // Large values go raw unless the decoded value codes back to the same integer: a row that is
        // decoded and sent on must not drift by one unit of the last decimal each time.
        if (std::fabs(scaled) < detail::kScaleExact ||
            detail::RoundHalfAway((static_cast<double>(s) / pow10) * pow10) == scaled) {
            return detail::PutVarint64(dst, detail::ZigZag64(s) + 1);
        }
    }
    dst[0] = 0;
    std::memcpy(dst + 1, &value, 8);
    return 9;
}

PACKCORE_FORCE_INLINE int EncodeChar(unsigned char* dst, char value) {
    dst[0] = static_cast<unsigned char>(value);
    return 1;
}

namespace detail {
// The text of n bytes (its terminator excluded) written as a String of maxLen.
PACKCORE_FORCE_INLINE int PutText(unsigned char* dst, const char* text, size_t n, size_t cap) {
    detail::CopyShort(dst, text, n);
    if (n < cap) {
        dst[n] = 0;
        return static_cast<int>(n + 1);
    }
    return static_cast<int>(n);
}
}  // namespace detail

// text may be null or a terminated text in a shorter buffer: nothing past its
// terminator is read.
PACKCORE_FORCE_INLINE int EncodeString(unsigned char* dst, const char* text, int maxLen) {
    if (maxLen <= 0) return 0;
    const size_t cap = static_cast<size_t>(maxLen);
    size_t n = 0;
    if (text != nullptr) {
        const void* z = std::memchr(text, 0, cap);
        n = z ? static_cast<size_t>(static_cast<const char*>(z) - text) : cap;
    }
    return detail::PutText(dst, text, n, cap);
}

// The same for a text in a buffer of at least maxLen readable bytes (a record
// field): scanned eight bytes at a time.
PACKCORE_FORCE_INLINE int EncodeStringField(unsigned char* dst, const char* text, int maxLen) {
    if (maxLen <= 0) return 0;
    const size_t cap = static_cast<size_t>(maxLen);
    return detail::PutText(dst, text, detail::FindZero(reinterpret_cast<const unsigned char*>(text), cap), cap);
}

PACKCORE_FORCE_INLINE int EncodeBinaryStr(unsigned char* dst, const void* src, int length) {
    if (length <= 0) return 0;
    std::memcpy(dst, src, static_cast<size_t>(length));
    return length;
}

// ---------------------------------------------------------------------------
// Decoders.

PACKCORE_FORCE_INLINE int DecodeInt32(const unsigned char* src, const unsigned char* end, int32_t* value) {
    uint64_t u = 0;
    const int n = detail::GetVarint<PACKCORE_MAX_INT32, 32>(src, end, &u);
    if (n > 0) *value = detail::UnZigZag32(static_cast<uint32_t>(u));
    return n;
}

PACKCORE_FORCE_INLINE int DecodeInt64(const unsigned char* src, const unsigned char* end, int64_t* value) {
    uint64_t u = 0;
    const int n = detail::GetVarint<PACKCORE_MAX_INT64, 64>(src, end, &u);
    if (n > 0) *value = detail::UnZigZag64(u);
    return n;
}

PACKCORE_FORCE_INLINE int DecodeUInt32(const unsigned char* src, const unsigned char* end, uint32_t* value) {
    uint64_t u = 0;
    const int n = detail::GetVarint<PACKCORE_MAX_UINT32, 32>(src, end, &u);
    if (n > 0) *value = static_cast<uint32_t>(u);
    return n;
}

PACKCORE_FORCE_INLINE int DecodeDouble(const unsigned char* src, const unsigned char* end, double* value,
                                       int decimals) {
    uint64_t u = 0;
    const int n = detail::GetVarint<PACKCORE_MAX_DOUBLE, 64>(src, end, &u);
    if (n <= 0) return n;
    if (u == 0) {
        if (end - (src + 1) < 8) return PACKCORE_E_TRUNCATED;
        std::memcpy(value, src + 1, 8);
        return 9;
    }
    *value = static_cast<double>(detail::UnZigZag64(u - 1)) / detail::kPow10[detail::ClampDecimals(decimals)];
    return n;
}

PACKCORE_FORCE_INLINE int DecodeChar(const unsigned char* src, const unsigned char* end, char* value) {
    if (src == nullptr || src >= end) return PACKCORE_E_TRUNCATED;
    *value = static_cast<char>(src[0]);
    return 1;
}

PACKCORE_FORCE_INLINE int DecodeString(const unsigned char* src, const unsigned char* end, char* text,
                                       int maxLen) {
    if (maxLen <= 0) return 0;
    if (src == nullptr || src >= end) return PACKCORE_E_TRUNCATED;
    const size_t avail = static_cast<size_t>(end - src);
    const size_t cap = static_cast<size_t>(maxLen);
    if (avail >= cap) {
        // The whole width is readable (the usual case inside a row): the scan has a fixed length, which a
        // caller with a constant width gets unrolled.
        const size_t n = detail::FindZero(src, cap);
        detail::CopyShort(text, src, n);
        if (n == cap) return maxLen;
        text[n] = 0;
        return static_cast<int>(n + 1);
    }
    // Fewer bytes than the width: the text must end inside them.
    const size_t n = detail::FindZero(src, avail);
    if (n == avail) return PACKCORE_E_TRUNCATED;
    detail::CopyShort(text, src, n);
    text[n] = 0;
    return static_cast<int>(n + 1);
}

PACKCORE_FORCE_INLINE int DecodeBinaryStr(const unsigned char* src, const unsigned char* end, void* dst,
                                          int length) {
    if (length <= 0) return 0;
    if (src == nullptr || src > end || end - src < length) return PACKCORE_E_TRUNCATED;
    std::memcpy(dst, src, static_cast<size_t>(length));
    return length;
}

}  // namespace packcore
