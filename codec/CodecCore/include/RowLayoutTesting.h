// Generated test tables for any row layout (tests only).
//
//   EXPECT_EQ("", kr::rowtest::CheckLayout<Layout0200>(EncodeTradeReq110200, DecodeTradeReq110200));
//
// builds sets of rows from the layout's own field list (first rows at their
// defaults and at edge values, repeated rows, rows with some fields changed),
// codes each set row by row as a body coder does and checks, for every row:
//   - the encoder stores N and writes at most Layout::kMaxEncoded bytes;
//   - a first row at its defaults is the bare bitmap;
//   - the decoder, given exactly the row's bytes in a buffer of that size (so
//     AddressSanitizer sees any read past it), restores the row;
//   - every shorter cut of a row that carries values is refused with
//     kRowMalformed;
//   - a smaller field count leaves every field from that bit on untouched, and
//     a field count of 0 the whole row;
//   - a larger field count reads the same row.
// It returns an empty text, or a description of the first failure.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RowLayout.h"

namespace kr {
namespace rowtest {

using namespace kr::row;

inline std::string Hex(const unsigned char* p, int n) {
    std::string s;
    char b[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X ", p[i]);
        s += b;
    }
    return s;
}

template <class L>
std::string CheckLayout(RowEncoderFn enc, RowDecoderFn dec, uint64_t seed = 0x9E3779B97F4A7C15ull, int sets = 60,
                        int rowsPerSet = 6) {
    const int size = L::kRecordSize;
    const int n = L::kFieldCount;
    uint64_t s = seed | 1;
    char where[160];
    for (int set = 0; set < sets; ++set) {
        std::vector<std::vector<unsigned char>> rows(rowsPerSet, std::vector<unsigned char>(size, 0));
        L::TestFill(rows[0].data(), set % 3 == 0 ? 0 : 1, s);
        for (int i = 1; i < rowsPerSet; ++i) {
            rows[i] = rows[i - 1];
            if (detail::NextRandom(s) % 4 == 0) continue;  // an unchanged row
            for (int f = 0; f < L::kFields; ++f) {
                const uint64_t k = detail::NextRandom(s) % 6;
                if (k < 2) L::TestFillField(rows[i].data(), f, static_cast<int>(k), s);
            }
        }
        std::vector<std::vector<unsigned char>> out(rowsPerSet, std::vector<unsigned char>(size, 0));
        for (int i = 0; i < rowsPerSet; ++i) {
            std::snprintf(where, sizeof where, "set %d row %d: ", set, i);
            std::vector<unsigned char> buf(static_cast<size_t>(L::kMaxEncoded) + 64, 0xCD);
            unsigned char* cur = buf.data();
            int len = 0;
            unsigned char word[4] = {0, 0, 0, 0};
            enc(rows[i].data(), i ? rows[i - 1].data() : nullptr, &cur, &len, word);
            if (GetWord(word) != n) return std::string(where) + "field-count word not stored";
            if (cur - buf.data() != len) return std::string(where) + "cursor and byte count disagree";
            if (len > L::kMaxEncoded || len < L::kBitmapBytes)
                return std::string(where) + "row length " + std::to_string(len) + " outside the bounds";
            if (buf[L::kBitmapBytes - 1] & 0x80) {
            } else {
                return std::string(where) + "no marker on the last bitmap byte";
            }
            if (set % 3 == 0 && i == 0 && len != L::kBitmapBytes)
                return std::string(where) + "a first row at its defaults is not the bare bitmap: " + Hex(buf.data(), len);

            // Exact-size copy: any read past the row is an out-of-bounds read.
            std::vector<unsigned char> wire(buf.begin(), buf.begin() + len);
            const void* prevOut = i ? out[i - 1].data() : nullptr;
            const int rc = dec(out[i].data(), prevOut, wire.data(), len, n);
            if (rc != 0) return std::string(where) + "decoder failed on " + Hex(wire.data(), len);
            if (std::memcmp(out[i].data(), rows[i].data(), static_cast<size_t>(size)) != 0) {
                for (int b = 0; b < size; ++b) {
                    if (out[i][b] != rows[i][b])
                        return std::string(where) + "decoded row differs at byte " + std::to_string(b) +
                               "; wire " + Hex(wire.data(), len);
                }
            }
            // Every cut that drops value bytes is refused.
            for (int cut = L::kBitmapBytes; cut < len; ++cut) {
                std::vector<unsigned char> part(wire.begin(), wire.begin() + cut);
                std::vector<unsigned char> tmp(static_cast<size_t>(size), 0);
                if (dec(tmp.data(), prevOut, part.data(), cut, n) != kRowMalformed)
                    return std::string(where) + "a row cut to " + std::to_string(cut) + " bytes was not refused";
            }
            // A smaller field count leaves the later fields alone.
            const int k = static_cast<int>(detail::NextRandom(s) % static_cast<uint64_t>(n + 1));
            std::vector<unsigned char> tmp(static_cast<size_t>(size), 0);
            if (dec(tmp.data(), prevOut, wire.data(), len, k) != 0) return std::string(where) + "short count failed";
            for (int f = 0; f < L::kFields; ++f) {
                if (L::FirstBit(f) < k) continue;
                const int off = L::kPlacement.off[f], wid = L::kPlacement.wid[f];
                for (int b = off; b < off + wid; ++b) {
                    if (tmp[b] != 0)
                        return std::string(where) + "field count " + std::to_string(k) + " wrote field " +
                               std::to_string(f);
                }
            }
            // A larger field count reads the same row (when the decoder knows
            // no more fields than the encoder writes).
            if (L::kDecodedBits <= L::kEncodedBits) {
                std::vector<unsigned char> more(static_cast<size_t>(size), 0);
                if (dec(more.data(), prevOut, wire.data(), len, n + 7) != 0 ||
                    std::memcmp(more.data(), out[i].data(), static_cast<size_t>(size)) != 0)
                    return std::string(where) + "a larger field count changed the row";
            }
        }
    }
    return std::string();
}

}  // namespace rowtest
}  // namespace kr
