// The value primitives; the byte format is described in PackCore.h.
#include "PackCore.h"

#include <cmath>
#include <cstring>

namespace {

inline int PutVarint64(unsigned char* dst, uint64_t v) {
    int n = 0;
    while (v >= 0x80) {
        dst[n++] = static_cast<unsigned char>(v | 0x80);
        v >>= 7;
    }
    dst[n++] = static_cast<unsigned char>(v);
    return n;
}

inline int PutVarint32(unsigned char* dst, uint32_t v) {
    if (v < 0x80) {
        dst[0] = static_cast<unsigned char>(v);
        return 1;
    }
    return PutVarint64(dst, v);
}

// Reads a varint of at most maxBytes bytes whose value fits in bits bits.
inline int GetVarint(const unsigned char* src, const unsigned char* end, int maxBytes, int bits, uint64_t* out) {
    if (src == nullptr || src >= end) return PACKCORE_E_TRUNCATED;
    if (src[0] < 0x80) {  // the common one-byte case
        *out = src[0];
        return 1;
    }
    uint64_t v = 0;
    int shift = 0;
    for (int i = 0; i < maxBytes; ++i) {
        if (src + i >= end) return PACKCORE_E_TRUNCATED;
        const uint64_t b = src[i];
        const uint64_t part = b & 0x7F;
        if (shift > 0 && bits - shift < 7 && (part >> (bits - shift)) != 0) return PACKCORE_E_MALFORMED;
        v |= part << shift;
        if ((b & 0x80) == 0) {
            *out = v;
            return i + 1;
        }
        shift += 7;
    }
    return PACKCORE_E_MALFORMED;
}

inline uint32_t ZigZag32(int32_t v) {
    return (static_cast<uint32_t>(v) << 1) ^ (0u - (static_cast<uint32_t>(v) >> 31));
}
inline int32_t UnZigZag32(uint32_t u) { return static_cast<int32_t>((u >> 1) ^ (0u - (u & 1u))); }
inline uint64_t ZigZag64(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ (0ull - (static_cast<uint64_t>(v) >> 63));
}
inline int64_t UnZigZag64(uint64_t u) { return static_cast<int64_t>((u >> 1) ^ (0ull - (u & 1ull))); }

const double kPow10[PACKCORE_MAX_DECIMALS + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

inline int ClampDecimals(int d) { return d < 0 ? 0 : (d > PACKCORE_MAX_DECIMALS ? PACKCORE_MAX_DECIMALS : d); }

const double kScaleLimit = 4611686018427387904.0;  // 2^62
// Above this the spacing of doubles near value * 10^d reaches a quarter: the scaled integer may no longer
// survive a decode and a second encode unchanged, so it is checked.
const double kScaleExact = 1125899906842624.0;     // 2^50

}  // namespace

extern "C" {

int PackCore_Quick_Encode_INT32(unsigned char* dst, int32_t value) { return PutVarint32(dst, ZigZag32(value)); }

int PackCore_Quick_Encode_INT64(unsigned char* dst, int64_t value) { return PutVarint64(dst, ZigZag64(value)); }

int PackCore_Quick_Encode_UINT32(unsigned char* dst, uint32_t value) { return PutVarint32(dst, value); }

int PackCore_Quick_Encode_Double(unsigned char* dst, double value, int decimals) {
    const double pow10 = kPow10[ClampDecimals(decimals)];
    const double scaled = std::round(value * pow10);
    if (std::isfinite(scaled) && std::fabs(scaled) < kScaleLimit) {
        const int64_t s = static_cast<int64_t>(scaled);
        // Large values go raw unless the decoded value codes back to the same integer: a row that is
        // decoded and sent on must not drift by one unit of the last decimal each time.
        if (std::fabs(scaled) < kScaleExact || std::round((static_cast<double>(s) / pow10) * pow10) == scaled) {
            return PutVarint64(dst, ZigZag64(s) + 1);
        }
    }
    dst[0] = 0;
    std::memcpy(dst + 1, &value, 8);
    return 9;
}

int PackCore_Quick_Encode_Char(unsigned char* dst, char value) {
    dst[0] = static_cast<unsigned char>(value);
    return 1;
}

int PackCore_Quick_Encode_String(unsigned char* dst, const char* text, int maxLen) {
    if (maxLen <= 0) return 0;
    const size_t cap = static_cast<size_t>(maxLen);
    size_t n = 0;
    if (text != nullptr) {
        const void* z = std::memchr(text, 0, cap);
        n = z ? static_cast<size_t>(static_cast<const char*>(z) - text) : cap;
        std::memcpy(dst, text, n);
    }
    if (n < cap) {
        dst[n] = 0;
        return static_cast<int>(n + 1);
    }
    return static_cast<int>(n);
}

int PackCore_Quick_Encode_BinaryStr(unsigned char* dst, const void* src, int length) {
    if (length <= 0) return 0;
    std::memcpy(dst, src, static_cast<size_t>(length));
    return length;
}

int PackCore_Quick_Decode_INT32(const unsigned char* src, const unsigned char* end, int32_t* value) {
    uint64_t u = 0;
    const int n = GetVarint(src, end, PACKCORE_MAX_INT32, 32, &u);
    if (n > 0) *value = UnZigZag32(static_cast<uint32_t>(u));
    return n;
}

int PackCore_Quick_Decode_INT64(const unsigned char* src, const unsigned char* end, int64_t* value) {
    uint64_t u = 0;
    const int n = GetVarint(src, end, PACKCORE_MAX_INT64, 64, &u);
    if (n > 0) *value = UnZigZag64(u);
    return n;
}

int PackCore_Quick_Decode_UINT32(const unsigned char* src, const unsigned char* end, uint32_t* value) {
    uint64_t u = 0;
    const int n = GetVarint(src, end, PACKCORE_MAX_UINT32, 32, &u);
    if (n > 0) *value = static_cast<uint32_t>(u);
    return n;
}

int PackCore_Quick_Decode_Double(const unsigned char* src, const unsigned char* end, double* value, int decimals) {
    uint64_t u = 0;
    const int n = GetVarint(src, end, PACKCORE_MAX_DOUBLE, 64, &u);
    if (n <= 0) return n;
    if (u == 0) {
        if (end - (src + 1) < 8) return PACKCORE_E_TRUNCATED;
        std::memcpy(value, src + 1, 8);
        return 9;
    }
    *value = static_cast<double>(UnZigZag64(u - 1)) / kPow10[ClampDecimals(decimals)];
    return n;
}

int PackCore_Quick_Decode_Char(const unsigned char* src, const unsigned char* end, char* value) {
    if (src == nullptr || src >= end) return PACKCORE_E_TRUNCATED;
    *value = static_cast<char>(src[0]);
    return 1;
}

int PackCore_Quick_Decode_String(const unsigned char* src, const unsigned char* end, char* text, int maxLen) {
    if (maxLen <= 0) return 0;
    if (src == nullptr || src >= end) return PACKCORE_E_TRUNCATED;
    const size_t avail = static_cast<size_t>(end - src);
    const size_t cap = static_cast<size_t>(maxLen);
    const size_t look = avail < cap ? avail : cap;
    const void* z = std::memchr(src, 0, look);
    if (z != nullptr) {
        const size_t n = static_cast<size_t>(static_cast<const unsigned char*>(z) - src);
        std::memcpy(text, src, n);
        text[n] = 0;
        return static_cast<int>(n + 1);
    }
    if (avail < cap) return PACKCORE_E_TRUNCATED;
    std::memcpy(text, src, cap);
    return maxLen;
}

int PackCore_Quick_Decode_BinaryStr(const unsigned char* src, const unsigned char* end, void* dst, int length) {
    if (length <= 0) return 0;
    if (src == nullptr || src > end || end - src < length) return PACKCORE_E_TRUNCATED;
    std::memcpy(dst, src, static_cast<size_t>(length));
    return length;
}

}  // extern "C"
