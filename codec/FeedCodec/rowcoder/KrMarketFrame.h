// Frame pieces shared by the two market codecs: the frame starts with the raw
// int32 size U of the decompressed result and the raw int32 field count of the
// head row, then the head row behind its length prefix, then the record sets
// that the body coder of the function number writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "KrCodecFault.h"
#include "KrMarketRowCoder.h"

namespace krmkt {

// One record set of a body: its row coder and the numbers the frame needs.
struct SetCoder {
    size_t worstRow;
    int extent;  // bytes of a row that the coded fields reach
    unsigned char* (*encode)(unsigned char* cur, const char* rows, int32_t count, int32_t stride, int& prefixWidth);
    bool (*decode)(const unsigned char*& cur, const unsigned char* end, unsigned char* out, int32_t count,
                   int32_t stride);
    int recordSize;  // bytes of the record the decoder fills
};

template <class Lay>
constexpr SetCoder MakeSet() {
    return {WorstRow<Lay>(), Extent<Lay>(), &EncodeSet<Lay>, &DecodeSet<Lay>, Lay::kRecordSize};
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

// Notes why a frame is refused, when the caller asks (fault may be null).
inline void Refuse(KR_struCodecFault* fault, int reason, int set = -1, int64_t needed = 0) {
    if (fault == nullptr) return;
    fault->reason = reason;
    fault->set = set;
    fault->needed = needed > INT32_MAX ? INT32_MAX : static_cast<int>(needed);
}

// The first steps of both decompressors: reads U and the head row into head.
// Returns 1 to go on with the body; otherwise the result: 0 for U of 0 (no
// buffer), -1 U negative, -3 U below the decoded head size, -4 a frame too
// short for its head, U above bound or a head size below headBytes (its rows
// would lie over the head). *outLen holds U, or 0 after a failure. fault, when
// given, learns why.
template <class HeadLay, class Head>
int ReadFrameHead(const char* in, int inLen, int headBytes, int32_t bound, char** out, int* outLen, Head& head,
                  const unsigned char** body, int* prefixWidth, KR_struCodecFault* fault = nullptr) {
    *out = nullptr;
    *outLen = 0;
    std::memset(&head, 0, sizeof head);
    if (in == nullptr || inLen < 8) {
        Refuse(fault, KR_CODEC_FAULT_HEAD);
        return -4;
    }
    const int32_t U = GetWord(in);
    if (fault != nullptr) fault->decoded = U;
    *outLen = U;
    if (U < 0) {
        Refuse(fault, KR_CODEC_FAULT_SIZE);
        return -1;
    }
    if (U == 0) return 0;
    const auto* bin = reinterpret_cast<const unsigned char*>(in);
    const bool read = U <= bound && ReadHead<HeadLay>(bin, bin + inLen, &head, body, prefixWidth);
    if (!read || head.nHeadSize < headBytes) {
        Refuse(fault, U <= bound && !read ? KR_CODEC_FAULT_HEAD : KR_CODEC_FAULT_SIZE, -1, headBytes);
        *outLen = 0;
        return -4;
    }
    if (U < head.nHeadSize) {
        Refuse(fault, KR_CODEC_FAULT_SIZE, -1, head.nHeadSize);
        *outLen = 0;
        return -3;
    }
    return 1;
}

// Zero bytes that the rows of a number without a body may take in a result.
constexpr int64_t kUncheckedRows = 64 * 1024;

// Whether U is no more than a frame can fill: the head size and, per group,
// at most one row for each byte left behind the head row (a coded row takes
// at least its one-byte prefix), each row as wide as the head says up to the
// widest stride believed for the record the set's decoder fills (a wider row
// counts as that record; as the head says for a group the body does not read;
// a group the body does not carry on the wire is never sent, so its rows,
// zero, are taken as announced). Checked before the result is allocated, so
// that a short frame cannot have a large result made. fault, when given,
// learns which group was counted short, and how.
inline bool Fillable(int32_t U, int32_t headSize, const Body* body, int groups, const int32_t* count,
                     const int32_t* size, int64_t left, KR_struCodecFault* fault = nullptr) {
    int64_t total = headSize;
    int shortSet = -1, reason = KR_CODEC_FAULT_COUNT;
    int64_t needed = 0;
    for (int k = 0; k < groups; ++k) {
        const bool carried = body == nullptr || k < body->nsets;
        const int64_t rows = !carried || count[k] < left ? count[k] : left;
        int64_t bytes = size[k];
        if (body != nullptr && k < body->nsets) {
            const int64_t filled = body->sets[k].recordSize > body->sets[k].extent ? body->sets[k].recordSize
                                                                                    : body->sets[k].extent;
            const int64_t widest = WidestRowStride(filled);
            if (bytes > widest) {
                bytes = filled;
                if (shortSet < 0) shortSet = k, reason = KR_CODEC_FAULT_WIDE, needed = widest;
            }
        }
        if (rows < count[k] && shortSet < 0) shortSet = k, reason = KR_CODEC_FAULT_ROWS, needed = left;
        if (rows > 0 && bytes > 0) total += rows * bytes;
    }
    // Without a body the rows are not read: up to kUncheckedRows zero bytes.
    if (body == nullptr && total < headSize + kUncheckedRows) total = headSize + kUncheckedRows;
    if (U <= total) return true;
    Refuse(fault, reason, shortSet, shortSet < 0 ? total : needed);
    return false;
}

// The first of the first n sets whose rows are narrower than the fields its
// decoder writes; -1 when there is none.
inline int NarrowSet(const Body& body, int n, const int32_t* count, const int32_t* size) {
    for (int k = 0; k < n; ++k)
        if (count[k] > 0 && size[k] < body.sets[k].extent) return k;
    return -1;
}

// Allocates without throwing.
inline char* NewBytes(size_t n) { return new (std::nothrow) char[n]; }

// Size of a decompressed result: the head size and count * size of the first
// `sets` record sets. False for a negative count or size, or a total outside
// 0..bound.
inline bool ResultSize(int32_t headSize, int sets, const int32_t* count, const int32_t* size, int64_t bound,
                       int64_t& total) {
    total = headSize;
    for (int i = 0; i < sets; ++i) {
        if (count[i] < 0 || size[i] < 0) return false;
        total += int64_t(count[i]) * int64_t(size[i]);
        if (total > bound) return false;
    }
    return total >= 0 && total <= bound;
}

constexpr size_t kFrameSlack = 8;

// Allocates reserve zero bytes and the frame's worst case, and writes the
// frame. 0 done; -1 no memory; -3 counts, sizes or rows the body cannot code.
template <class HeadLay>
int CompressFrame(char** out, int* outLen, int reserve, const void* head, int32_t U, const Body& body,
                  const SetRows& s) {
    size_t worst;
    if (!CheckSets(body, s, worst)) return -3;
    const size_t alloc = size_t(reserve) + WorstHeadFrame<HeadLay>() + worst;
    char* buf = NewBytes(alloc);
    if (buf == nullptr) return -1;
    std::memset(buf, 0, size_t(reserve));
    auto* f = reinterpret_cast<unsigned char*>(buf + reserve);
    const int len = WriteFrame<HeadLay>(f, U, head, body, s);
    // A few zero bytes behind the frame, not the whole worst-case room.
    const size_t rest = alloc - size_t(reserve) - size_t(len);
    std::memset(f + len, 0, rest < kFrameSlack ? rest : kFrameSlack);
    *out = buf;
    *outLen = len;
    return 0;
}

// Reads the first n sets of a body into out, set after set at their strides.
// The caller checked that the sets fit in the result. False for a row size
// below the rows' fields or a frame that ends early or runs past a row. The
// sets' rows are cleared as they are decoded; *filled receives the bytes of
// out that the sets take.
inline bool ReadSets(const Body& body, int n, const int32_t* count, const int32_t* size, const unsigned char* cur,
                     const unsigned char* end, unsigned char* out, size_t* filled = nullptr) {
    unsigned char* start = out;
    if (NarrowSet(body, n, count, size) >= 0) return false;
    for (int k = 0; k < n; ++k) {
        if (!body.sets[k].decode(cur, end, out, count[k], size[k])) return false;
        out += size_t(count[k] > 0 ? count[k] : 0) * size_t(size[k]);
    }
    if (filled != nullptr) *filled = size_t(out - start);
    return true;
}

// The U-byte result of a frame: the head's bytes, the first n sets read behind
// the head size, and every other byte zero. Null for a malformed body.
inline char* DecodeResult(int32_t U, const void* head, size_t headBytes, int32_t headSize, const Body& body, int n,
                          const int32_t* count, const int32_t* size, const unsigned char* cur,
                          const unsigned char* end, bool* noMemory) {
    *noMemory = false;
    char* buf = NewBytes(size_t(U));
    if (buf == nullptr) {
        *noMemory = true;
        return nullptr;
    }
    std::memset(buf, 0, size_t(headSize));
    std::memcpy(buf, head, headBytes);
    size_t filled = 0;
    if (!ReadSets(body, n, count, size, cur, end, reinterpret_cast<unsigned char*>(buf) + headSize, &filled)) {
        delete[] buf;
        return nullptr;
    }
    std::memset(buf + size_t(headSize) + filled, 0, size_t(U) - size_t(headSize) - filled);
    return buf;
}

}  // namespace krmkt
