// Shared body of the market codecs' fuzz targets: decompress the input; when
// it decodes, compress the result again and check that the new frame decodes
// to the same head and rows (after at most one normalisation of rounded
// doubles).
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
    if (enc(in.data(), int(in.size()), &frame, &frameLen) != 0) abort();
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
    Cycle(dec, enc, r1, r2);
    Cycle(dec, enc, r2, r3);
    if (r2 != r3) abort();
    return 0;
}

}  // namespace marketfuzz
