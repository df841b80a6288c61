/*
 * Sorts fixed-size records in place by ordering their indices first and moving the records once at
 * the end. KR_qSort checks its arguments, derives the key width from the key type, sorts the
 * indices through the comparison helpers, then gathers the records into a second buffer and copies
 * that back. Nothing is written to the records before that last copy, so a refused argument or a
 * failed allocation leaves them as they were.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "ToolBox.h"

namespace {

template <typename T>
T LoadKey(const char* p) {
    T v;
    // The key may start at any byte offset in a record, so it is copied out rather than read
    // through a possibly misaligned pointer.
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
int CompareNumbers(const char* a, const char* b) {
    T x = LoadKey<T>(a), y = LoadKey<T>(b);
    // Compared rather than subtracted, since a difference of two integers could overflow or wrap
    // and give the wrong sign.
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Doubles in a total order: NaN is greater than every number and equal to NaN,
// so the comparison stays a strict weak ordering.
int CompareDoubles(const char* a, const char* b) {
    double x = LoadKey<double>(a), y = LoadKey<double>(b);
    bool nx = std::isnan(x), ny = std::isnan(y);
    if (nx || ny) return nx == ny ? 0 : (nx ? 1 : -1);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Zero-terminated text within at most width bytes, compared as unsigned bytes
// (GBK text sorts by its byte values).
int CompareTexts(const char* a, const char* b, unsigned width) {
    for (unsigned i = 0; i < width; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
        // Both texts end here, so whatever bytes follow the zero in the field do not affect the
        // order.
        if (x == 0) return 0;
    }
    return 0;
}

}  // namespace

CKRSearchAndSort::CKRSearchAndSort() = default;
CKRSearchAndSort::~CKRSearchAndSort() = default;

int CKRSearchAndSort::KR_qSort(char* recs, unsigned count, unsigned recSize, char keyType,
                               unsigned keyOffset, unsigned order) {
    if (order > 1 || recSize == 0 || keyOffset >= recSize) return -1;
    if (!recs && count > 0) return -1;

    unsigned width;
    switch (keyType) {
        case KR_SORTKEY_INT32:
        case KR_SORTKEY_UINT32:
            width = 4;
            break;
        case KR_SORTKEY_INT64:
        case KR_SORTKEY_DOUBLE:
            width = 8;
            break;
        case KR_SORTKEY_TEXT:
            width = recSize - keyOffset;
            break;
        default:
            return -1;
    }
    // The subtraction cannot wrap because keyOffset is below recSize. With recSize 10 and
    // keyOffset 4, six bytes remain: a 4-byte key passes, an 8-byte key is refused.
    if (width > recSize - keyOffset) return -1;
    if (count < 2) return 0;
    // The permutation buffer needs count * recSize bytes.
    if (static_cast<uint64_t>(count) * recSize > SIZE_MAX / 2) return -1;

    auto compare = [&](const char* a, const char* b) -> int {
        a += keyOffset;
        b += keyOffset;
        switch (keyType) {
            case KR_SORTKEY_INT32: return CompareNumbers<int32_t>(a, b);
            case KR_SORTKEY_UINT32: return CompareNumbers<uint32_t>(a, b);
            case KR_SORTKEY_INT64: return CompareNumbers<int64_t>(a, b);
            case KR_SORTKEY_DOUBLE: return CompareDoubles(a, b);
            default: return CompareTexts(a, b, width);
        }
    };

    try {
        std::vector<unsigned> index(count);
        for (unsigned i = 0; i < count; ++i) index[i] = i;
        const bool ascending = order == 1;
        std::stable_sort(index.begin(), index.end(), [&](unsigned l, unsigned r) {
            int c = compare(recs + static_cast<size_t>(l) * recSize,
                            recs + static_cast<size_t>(r) * recSize);
            // Descending flips the test instead of reversing an ascending result, which would also
            // reverse equal keys. Keys 5, 7, 5 in descending order give the indices 1, 0, 2, so
            // the two fives stay in order.
            return ascending ? c < 0 : c > 0;
        });
        // A second buffer is needed because moving records directly would overwrite some that are
        // still to be read.
        std::vector<char> sorted(static_cast<size_t>(count) * recSize);
        for (unsigned i = 0; i < count; ++i)
            std::memcpy(&sorted[static_cast<size_t>(i) * recSize],
                        recs + static_cast<size_t>(index[i]) * recSize, recSize);
        std::memcpy(recs, sorted.data(), sorted.size());
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}
