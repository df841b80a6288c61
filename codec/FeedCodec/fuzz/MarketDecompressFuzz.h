// Shared body of the market codecs' fuzz targets: decompress the input; when
// it decodes, compress the result again and check that the new frame decodes
// to the same head and rows. The first cycle may normalise values (fields past
// the sender's field count, doubles rounded to 3 decimals), so the check is
// between the second and third decodes. A double of 3 decimals beyond about
// 4.5e12 can drift by an ulp per cycle (value * 1000 is no longer exact), so
// bytes that lie in such a double may differ by a few ulps.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace marketfuzz {

using Decompress = int (*)(char**, int*, const char*, int);
using Recompress = int (*)(const char* result, int len, char** out, int* outLen);

// A result as the decompressor handed it back (exactly its bytes, so reads past it are caught).
struct Result {
    std::unique_ptr<char[]> p;
    int len = 0;
};

inline bool Cycle(Decompress dec, Recompress enc, const Result& in, Result& result) {
    char* frame = nullptr;
    int frameLen = 0;
    const int erc = enc(in.p.get(), in.len, &frame, &frameLen);
    std::unique_ptr<char[]> keep(frame);
    if (erc == 1) return false;  // decodes, but not codable by design (an unlisted number)
    if (erc != 0) abort();
    char* out = nullptr;
    int outLen = 0;
    int rc = dec(&out, &outLen, frame, frameLen);
    result.p.reset(out);
    result.len = outLen;
    if (rc != 0 || out == nullptr) abort();
    return true;
}

// Whether byte i lies in an 8-byte window that holds, in both results, one
// large double (beyond 10^12, where 3 decimals reach the last bits of a
// double) a few ulps apart.
inline bool InDriftingDouble(const char* a, const char* b, size_t size, size_t i) {
    for (size_t k = 0; k < 8 && k <= i; ++k) {
        const size_t j = i - k;
        if (j + 8 > size) continue;
        int64_t x, y;
        double dx, dy;
        std::memcpy(&x, &a[j], 8);
        std::memcpy(&y, &b[j], 8);
        std::memcpy(&dx, &a[j], 8);
        std::memcpy(&dy, &b[j], 8);
        if ((x < 0) != (y < 0) || !(std::fabs(dx) > 1.0e12)) continue;
        const uint64_t ulps = x > y ? uint64_t(x) - uint64_t(y) : uint64_t(y) - uint64_t(x);
        if (ulps <= 8) return true;
    }
    return false;
}

inline int Run(const uint8_t* data, size_t size, Decompress dec, Recompress enc) {
    char* out = nullptr;
    int outLen = 0;
    const int rc = dec(&out, &outLen, reinterpret_cast<const char*>(data), int(size));
    Result r1, r2, r3;
    r1.p.reset(out);
    r1.len = outLen;
    if (rc < 0 && out != nullptr) abort();
    if (rc != 0 || out == nullptr) return 0;
    if (!Cycle(dec, enc, r1, r2) || !Cycle(dec, enc, r2, r3)) return 0;
    if (r2.len != r3.len) abort();
    if (std::memcmp(r2.p.get(), r3.p.get(), size_t(r2.len)) == 0) return 0;
    for (size_t i = 0; i < size_t(r2.len); ++i)
        if (r2.p[i] != r3.p[i] && !InDriftingDouble(r2.p.get(), r3.p.get(), size_t(r2.len), i)) abort();
    return 0;
}

}  // namespace marketfuzz
