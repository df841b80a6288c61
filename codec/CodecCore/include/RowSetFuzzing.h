// The body of the row-set fuzz targets: one input is
// [selector][field count][rows, each behind a row length prefix], decoded as
// one set by the layout the selector picks, each row against the previous
// decoded row. Each coded row is copied into a buffer of its exact size and
// each record has an allocation of exactly its size, so AddressSanitizer
// reports a read past a row or a write past a record. For layouts that code
// losslessly, every row decoded with the full field count must code back to
// bytes that decode to the same row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "RowCore.h"
#include "RowLayout.h"

namespace kr {
namespace row {
namespace fuzzing {

struct RowTarget {
    int size;        // record bytes
    int fieldCount;  // the layout's fields
    int maxEncoded;  // most bytes one coded row may take
    bool lossless;   // no doubles: decode(encode(row)) gives the row back
    RowEncoderFn enc;
    RowDecoderFn dec;
};

// `chainBit`: when set, the selector's high bit decodes the first row against
// a zeroed previous row instead of none (for coders that take a previous head).
inline int RunRowSet(const uint8_t* data, size_t size, const RowTarget* targets, size_t targetCount,
                     int fieldCountModulo, bool chainBit = false) {
    if (size < 2) return 0;
    const RowTarget& t = targets[data[0] % targetCount];
    const bool chain = chainBit && (data[0] & 0x80) != 0;
    const int fc = data[1] % fieldCountModulo;
    std::vector<unsigned char> in(data + 2, data + size);
    const unsigned char* p = in.data();
    const unsigned char* end = in.data() + in.size();

    const size_t rec = static_cast<size_t>(t.size);
    std::vector<unsigned char> prev(rec, 0), cur(rec, 0), again(rec, 0);
    std::vector<unsigned char> buf(static_cast<size_t>(t.maxEncoded), 0);
    bool first = true;
    const unsigned char* row = nullptr;
    int rowLen = 0;
    while (NextPrefixedRow(p, end, &row, &rowLen)) {
        std::vector<unsigned char> exact(row, row + rowLen);
        std::fill(cur.begin(), cur.end(), 0);
        const void* pv = (first && !chain) ? nullptr : prev.data();
        const int rc = t.dec(cur.data(), pv, exact.data(), rowLen, fc);
        if (rc != 0 && rc != kRowMalformed) std::abort();
        if (rc == 0 && t.lossless && fc >= t.fieldCount) {
            std::fill(buf.begin(), buf.end(), 0);
            unsigned char* w = buf.data();
            int len = 0;
            t.enc(cur.data(), pv, &w, &len, nullptr);
            if (len > t.maxEncoded || w - buf.data() != len) std::abort();
            std::vector<unsigned char> wire(buf.begin(), buf.begin() + len);
            std::fill(again.begin(), again.end(), 0);
            if (t.dec(again.data(), pv, wire.data(), len, t.fieldCount) != 0) std::abort();
            if (std::memcmp(again.data(), cur.data(), rec) != 0) std::abort();
        }
        prev.swap(cur);
        first = false;
    }
    return 0;
}

}  // namespace fuzzing
}  // namespace row
}  // namespace kr
