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
    size_t extent;  // bytes of a row the coded fields reach
    char* (*encode)(char* cur, const char* rows, int32_t count, int32_t stride, int& prefixWidth);
    bool (*decode)(const char*& cur, const char* end, char* out, int32_t count, int32_t stride);
};

template <class Lay>
constexpr SetCoder MakeSet()
{
    return {Lay::worstRow, Lay::extent, &EncodeSet<Lay>, &DecodeSet<Lay>};
}

// The body of a function number: nsets 0 is the head alone.
struct Body {
    int nsets;
    SetCoder sets[3];
};

// The rows of the sets a frame carries: where they are and how many.
struct SetRows {
    const char* rows[5];
    int32_t count[5];
    int32_t size[5];
    int n;  // sets the body writes or reads
};

// Checks that a body's row sizes hold its rows' fields and that every count
// and size is usable; sums the worst-case frame bytes of the rows.
inline bool CheckSets(const Body& body, const SetRows& s, size_t& worst)
{
    worst = 0;
    for (int k = 0; k < s.n; ++k) {
        if (s.count[k] < 0 || s.size[k] < 0) return false;
        if (s.count[k] == 0) {
            worst += 4;
            continue;
        }
        if (size_t(s.size[k]) < body.sets[k].extent) return false;
        worst += 4 + size_t(s.count[k]) * body.sets[k].worstRow;
    }
    return true;
}

// Writes the head row behind a one-byte prefix slot at cur, moving it when the
// prefix needs more bytes; returns the cursor behind the row.
template <class HeadLay>
inline char* PutHeadRow(char* cur, const void* head)
{
    size_t len = EncodeRow<HeadLay>(cur + 1, head, nullptr);
    char pre[kWorstUInt32];
    int pw = PutU32(pre, uint32_t(len));
    if (pw != 1) std::memmove(cur + pw, cur + 1, len);
    std::memcpy(cur, pre, size_t(pw));
    return cur + pw + len;
}

// Reads the frame's U, the head row's field count and the head row into head
// (zero-filled by the caller). Returns false for a frame too short for them;
// *bodyCur is set behind the head row.
template <class HeadLay>
inline bool GetHeadRow(const char* in, const char* end, void* head, int32_t* U, const char** bodyCur,
                       int* prefixWidth = nullptr)
{
    if (end - in < 8) return false;
    std::memcpy(U, in, 4);
    int32_t fc;
    std::memcpy(&fc, in + 4, 4);
    uint32_t len = 0;
    int pw = GetU32(in + 8, end, &len);
    if (pw < 0) return false;
    const char* row = in + 8 + pw;
    if (size_t(end - row) < len) return false;
    if (!DecodeRow<HeadLay>(row, len, fc < 0 ? 0 : size_t(fc), head, nullptr)) return false;
    *bodyCur = row + len;
    if (prefixWidth) *prefixWidth = pw;
    return true;
}

// Allocates without throwing.
inline char* NewBytes(size_t n) { return new (std::nothrow) char[n]; }

}  // namespace krmkt
