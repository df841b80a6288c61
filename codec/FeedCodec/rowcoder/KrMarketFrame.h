// Frame pieces shared by the two market codecs: the frame starts with the raw
// int32 size U of the decompressed result and the raw int32 field count of the
// head row, then the head row behind its length prefix, then the record sets
// that the body coder of the function number writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "KrMarketRowCoder.h"

namespace krmkt {

// One record set of a body: its row coder and the numbers the frame needs.
struct SetCoder {
    size_t worstRow;
    int extent;  // bytes of a row that the coded fields reach
    unsigned char* (*encode)(unsigned char* cur, const char* rows, int32_t count, int32_t stride, int& prefixWidth);
    bool (*decode)(const unsigned char*& cur, const unsigned char* end, unsigned char* out, int32_t count,
                   int32_t stride);
};

template <class Lay>
constexpr SetCoder MakeSet() {
    return {WorstRow<Lay>(), Extent<Lay>(), &EncodeSet<Lay>, &DecodeSet<Lay>};
}

// The body of a function number: nsets 0 is the head alone.
struct Body {
    int nsets;
    SetCoder sets[3];
};

// The sets a frame carries: where their rows are, how many and how large.
struct SetRows {
    const char* rows[5];
    int32_t count[5];
    int32_t size[5];
    int n;  // sets the body writes or reads
};

// Checks that every count and size is usable and that the row sizes hold the
// rows' fields; sums the worst-case frame bytes of the sets.
inline bool CheckSets(const Body& body, const SetRows& s, size_t& worst) {
    worst = 0;
    for (int k = 0; k < s.n; ++k) {
        if (s.count[k] < 0 || s.size[k] < 0) return false;
        worst += 4;
        if (s.count[k] == 0) continue;
        if (s.size[k] < body.sets[k].extent || s.rows[k] == nullptr) return false;
        worst += size_t(s.count[k]) * body.sets[k].worstRow;
    }
    return true;
}

// Writes the frame: U, the head's field count, the head row behind its prefix
// and the sets. buf has room for HeadLay's worst row and the sets' worst
// bytes (CheckSets) behind 8 bytes. Returns the frame length.
template <class HeadLay>
int WriteFrame(unsigned char* f, int32_t U, const void* head, const Body& body, const SetRows& s) {
    PutWord(f, U);
    unsigned char* slot = f + 8;
    unsigned char* c = slot + 1;
    int len = 0;
    HeadLay::Encode(head, nullptr, &c, &len, f + 4);
    int pw = FinishPrefixedRow(slot, 1, len);
    unsigned char* cur = slot + pw + len;
    int rowPrefix = 1;
    for (int k = 0; k < s.n; ++k) cur = body.sets[k].encode(cur, s.rows[k], s.count[k], s.size[k], rowPrefix);
    return static_cast<int>(cur - f);
}

template <class HeadLay>
constexpr size_t WorstHeadFrame() {
    return 8 + WorstRow<HeadLay>();
}

// Reads U, the head row's field count and the head row into head (zero-filled
// by the caller). False for a frame too short for them or a malformed row;
// *body is set behind the head row and *prefixWidth to the head prefix's width.
template <class HeadLay>
bool ReadHead(const unsigned char* in, const unsigned char* end, void* head, const unsigned char** body,
              int* prefixWidth) {
    if (in == nullptr || end - in < 8) return false;
    const int32_t fc = GetWord(in + 4);
    const unsigned char* p = in + 8;
    const unsigned char* row;
    int len;
    if (!NextPrefixedRow(p, end, &row, &len)) return false;
    if (HeadLay::Decode(head, nullptr, row, len, fc < 0 ? 0 : fc) != 0) return false;
    *body = p;
    *prefixWidth = static_cast<int>(row - (in + 8));
    return true;
}

// Allocates without throwing.
inline char* NewBytes(size_t n) { return new (std::nothrow) char[n]; }

}  // namespace krmkt
