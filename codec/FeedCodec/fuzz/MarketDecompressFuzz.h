// Shared body of the market codecs' fuzz targets: decompress the input; when
// it decodes, compress the result again and check that the new frame decodes
// to the same head and rows. The first cycle may normalise values (fields past
// the sender's field count, doubles rounded to 3 decimals), so the check is
// between the second and third decodes. Doubles whose scaled value exceeds
// 2^53 drift by an ulp per cycle (their scaled integer is not exact in a
// double), so a byte may differ by at most 2.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace marketfuzz {

using Decompress = int (*)(char**, int*, const char*, int);
using Recompress = int (*)(const char* result, int len, char** out, int* outLen);

inline bool Cycle(Decompress dec, Recompress enc, const std::vector<char>& in, std::vector<char>& result) {
    char* frame = nullptr;
    int frameLen = 0;
    const int erc = enc(in.data(), int(in.size()), &frame, &frameLen);
    if (erc == 1) return false;  // decodes, but not codable by design (an unlisted number)
    if (erc != 0) abort();
    char* out = nullptr;
    int outLen = 0;
    int rc = dec(&out, &outLen, frame, frameLen);
    delete[] frame;
    if (rc != 0 || out == nullptr) abort();
    result.assign(out, out + outLen);
    delete[] out;
    return true;
}

inline int Run(const uint8_t* data, size_t size, Decompress dec, Recompress enc) {
    char* out = nullptr;
    int outLen = 0;
    const int rc = dec(&out, &outLen, reinterpret_cast<const char*>(data), int(size));
    if (rc < 0 && out != nullptr) abort();
    if (rc != 0 || out == nullptr) {
        delete[] out;
        return 0;
    }
    std::vector<char> r1(out, out + outLen), r2, r3;
    delete[] out;
    if (!Cycle(dec, enc, r1, r2) || !Cycle(dec, enc, r2, r3)) return 0;
    if (r2.size() != r3.size()) abort();
    for (size_t i = 0; i < r2.size(); ++i) {
        const int d = int(static_cast<unsigned char>(r2[i])) - int(static_cast<unsigned char>(r3[i]));
        if (d > 2 || d < -2) abort();
    }
    return 0;
}

}  // namespace marketfuzz
