// Row coder of the two market codecs (FeedCodec and TickCodec).
//
// A row layout is a constexpr array of Field entries, one per presence bit, in
// coding order. The templates below expand such an array at compile time into
// a straight-line encoder and decoder (separately for the first row of a set,
// coded against the defaults, and for later rows, coded against the previous
// row); nothing interprets a layout at run time.
//
// Codings:
//   I32, U32, I64   value; present when it differs from the previous row's
//                   (first row: from 0)
//   Dbl             double with 3 decimals; same rule, compared exactly
//   Chr             one character; default given per field ('0' or 0)
//   Txt             zero-terminated text of n bytes; compared up to the
//                   terminator; an absent text copies all n bytes
//   Delta           int32 coded as the difference from the constant base
//                   (first row) or from the previous row's value (dates, times
//                   and head fields with a default)
//   RelI32/U32/I64  difference from another field of the same row, judged in
//                   every row against that field
//   Ladder          price level k of a book side, predicted from the levels
//                   before it; sent as level - base field when it differs
//   Flag            one byte, the presence bit alone is the value (0 or 1)
//   Block           a file block of up to 32768 bytes whose byte count is the
//                   int32 field named by ref; always present
//
// All arithmetic on differences wraps modulo 2^32 or 2^64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "KrMarketPrim.h"

namespace krmkt {

enum Kind : uint8_t { kI32, kU32, kI64, kDbl, kChr, kTxt, kDelta, kRelI32, kRelU32, kRelI64, kLadder, kFlag, kBlock };

struct Field {
    Kind kind;
    uint32_t off;    // offset in the record
    uint32_t width;  // text width; ladder level index
    uint32_t ref;    // offset of the base field (relative, ladder, block length)
    int64_t def;     // delta base, or character default
};

constexpr Field I32(uint32_t off) { return {kI32, off, 4, 0, 0}; }
constexpr Field U32(uint32_t off) { return {kU32, off, 4, 0, 0}; }
constexpr Field I64(uint32_t off) { return {kI64, off, 8, 0, 0}; }
constexpr Field Dbl(uint32_t off) { return {kDbl, off, 8, 0, 0}; }
constexpr Field Chr(uint32_t off, char def) { return {kChr, off, 1, 0, def}; }
constexpr Field Txt(uint32_t off, uint32_t n) { return {kTxt, off, n, 0, 0}; }
constexpr Field Delta(uint32_t off, int32_t base) { return {kDelta, off, 4, 0, base}; }
constexpr Field Date(uint32_t off) { return Delta(off, 20130101); }
constexpr Field Time(uint32_t off) { return Delta(off, 93000000); }
constexpr Field RelI32(uint32_t off, uint32_t ref) { return {kRelI32, off, 4, ref, 0}; }
constexpr Field RelU32(uint32_t off, uint32_t ref) { return {kRelU32, off, 4, ref, 0}; }
constexpr Field RelI64(uint32_t off, uint32_t ref) { return {kRelI64, off, 8, ref, 0}; }
constexpr Field Ladder(uint32_t off, uint32_t ref, uint32_t level) { return {kLadder, off, level, ref, 0}; }
constexpr Field Flag(uint32_t off) { return {kFlag, off, 1, 0, 0}; }
constexpr Field Block(uint32_t off, uint32_t lenRef) { return {kBlock, off, kBlockBytes, lenRef, 0}; }

// Largest number of frame bytes one field can take.
constexpr size_t WorstBytes(const Field& f)
{
    switch (f.kind) {
    case kI32: case kDelta: case kRelI32: return kWorstInt32;
    case kU32: case kRelU32: case kLadder: return kWorstUInt32;
    case kI64: case kRelI64: return kWorstInt64;
    case kDbl: return kWorstDouble;
    case kChr: return kWorstChar;
    case kTxt: return WorstString(f.width);
    case kFlag: return 0;
    case kBlock: return WorstBlock(kBlockBytes);
    }
    return 0;
}

// Last byte of the record a field touches (for checking stated row sizes).
constexpr size_t FieldEnd(const Field& f)
{
    switch (f.kind) {
    case kTxt: return f.off + f.width;
    case kChr: case kFlag: return f.off + 1;
    case kI64: case kDbl: case kRelI64: return f.off + 8;
    case kBlock: return f.off + kBlockBytes;
    case kLadder: return f.off + 4;
    default: return f.off + 4;
    }
}

// A layout: the field array and its derived numbers.
template <const Field* L, size_t N>
struct Layout {
    static constexpr const Field* fields = L;
    static constexpr size_t count = N;
    static constexpr size_t bitmapBytes = (N + 6) / 7;
    static constexpr size_t WorstRow()
    {
        size_t s = bitmapBytes + kWorstUInt32;  // bitmap and length prefix
        for (size_t i = 0; i < N; ++i) s += WorstBytes(L[i]);
        return s;
    }
    static constexpr size_t Extent()
    {
        size_t e = 0;
        for (size_t i = 0; i < N; ++i) e = FieldEnd(L[i]) > e ? FieldEnd(L[i]) : e;
        return e;
    }
    static constexpr size_t worstRow = WorstRow();
    static constexpr size_t extent = Extent();
};

namespace detail {

template <class T>
inline T Ld(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
inline void St(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Text compare up to the terminator, within n bytes.
inline bool TextDiffers(const unsigned char* a, const unsigned char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return true;
        if (a[i] == 0) return false;
    }
    return false;
}

inline int32_t BlockLen(const unsigned char* row, uint32_t ref)
{
    int32_t n = Ld<int32_t>(row + ref);
    if (n < 0) return 0;
    return n > int32_t(kBlockBytes) ? int32_t(kBlockBytes) : n;
}

struct EncState {
    unsigned char* bitmap;
    char* p;
};

template <const Field* L, size_t I, bool First>
inline void EncodeOne(EncState& s, const unsigned char* row, const unsigned char* prev)
{
    constexpr Field f = L[I];
    constexpr unsigned char bit = (unsigned char)(0x40u >> (I % 7));
    constexpr size_t byte = I / 7;
    const unsigned char* v = row + f.off;
    bool present;
    if constexpr (f.kind == kI32) {
        int32_t x = Ld<int32_t>(v);
        present = First ? x != 0 : x != Ld<int32_t>(prev + f.off);
        if (present) s.p += PutI32(s.p, x);
    } else if constexpr (f.kind == kU32) {
        uint32_t x = Ld<uint32_t>(v);
        present = First ? x != 0 : x != Ld<uint32_t>(prev + f.off);
        if (present) s.p += PutU32(s.p, x);
    } else if constexpr (f.kind == kI64) {
        int64_t x = Ld<int64_t>(v);
        present = First ? x != 0 : x != Ld<int64_t>(prev + f.off);
        if (present) s.p += PutI64(s.p, x);
    } else if constexpr (f.kind == kDbl) {
        double x = Ld<double>(v);
        present = First ? !(x == 0.0) : !(x == Ld<double>(prev + f.off));
        if (present) s.p += PutDbl(s.p, x);
    } else if constexpr (f.kind == kChr) {
        char x = char(*v);
        present = First ? x != char(f.def) : x != char(prev[f.off]);
        if (present) s.p += PutChr(s.p, x);
    } else if constexpr (f.kind == kTxt) {
        present = First ? *v != 0 : TextDiffers(v, prev + f.off, f.width);
        if (present) s.p += PutTxt(s.p, reinterpret_cast<const char*>(v), f.width);
    } else if constexpr (f.kind == kDelta) {
        uint32_t x = Ld<uint32_t>(v);
        uint32_t base = First ? uint32_t(int32_t(f.def)) : Ld<uint32_t>(prev + f.off);
        present = x != base;
        if (present) s.p += PutI32(s.p, int32_t(x - base));
    } else if constexpr (f.kind == kRelI32 || f.kind == kRelU32) {
        uint32_t x = Ld<uint32_t>(v);
        uint32_t base = Ld<uint32_t>(row + f.ref);
        present = x != base;
        if (present) {
            if constexpr (f.kind == kRelI32) s.p += PutI32(s.p, int32_t(x - base));
            else s.p += PutU32(s.p, x - base);
        }
    } else if constexpr (f.kind == kRelI64) {
        uint64_t x = Ld<uint64_t>(v);
        uint64_t base = Ld<uint64_t>(row + f.ref);
        present = x != base;
        if (present) s.p += PutI64(s.p, int64_t(x - base));
    } else if constexpr (f.kind == kLadder) {
        uint32_t x = Ld<uint32_t>(v);
        uint32_t base = Ld<uint32_t>(row + f.ref);
        uint32_t pred;
        if constexpr (f.width == 0) {
            if constexpr (First) pred = base;
            else pred = base + (Ld<uint32_t>(prev + f.off) - Ld<uint32_t>(prev + f.ref));
        } else if constexpr (f.width == 1) {
            pred = 2u * Ld<uint32_t>(v - 4) - base;
        } else {
            pred = 2u * Ld<uint32_t>(v - 4) - Ld<uint32_t>(v - 8);
        }
        present = x != pred;
        if (present) s.p += PutU32(s.p, x - base);
    } else if constexpr (f.kind == kFlag) {
        present = *v != 0;
    } else if constexpr (f.kind == kBlock) {
        present = true;
        s.p += PutBlock(s.p, v, size_t(BlockLen(row, f.ref)));
    }
    if (present) s.bitmap[byte] |= bit;
}

template <const Field* L, bool First, size_t... I>
inline void EncodeAll(EncState& s, const unsigned char* row, const unsigned char* prev, std::index_sequence<I...>)
{
    (EncodeOne<L, I, First>(s, row, prev), ...);
}

struct DecState {
    const unsigned char* bitmap;
    size_t bitmapLen;
    const char* p;
    const char* end;
    size_t fieldCount;
    bool bad;
};

template <const Field* L, size_t I, bool First>
inline bool DecodeOne(DecState& s, unsigned char* row, const unsigned char* prev)
{
    if (I >= s.fieldCount) return false;
    constexpr Field f = L[I];
    constexpr unsigned char bit = (unsigned char)(0x40u >> (I % 7));
    constexpr size_t byte = I / 7;
    const bool present = byte < s.bitmapLen && (s.bitmap[byte] & bit) != 0;
    unsigned char* v = row + f.off;
    int n = 0;
    if constexpr (f.kind == kI32) {
        int32_t x = 0;
        if (present) n = GetI32(s.p, s.end, &x);
        else if (!First) x = Ld<int32_t>(prev + f.off);
        St(v, x);
    } else if constexpr (f.kind == kU32) {
        uint32_t x = 0;
        if (present) n = GetU32(s.p, s.end, &x);
        else if (!First) x = Ld<uint32_t>(prev + f.off);
        St(v, x);
    } else if constexpr (f.kind == kI64) {
        int64_t x = 0;
        if (present) n = GetI64(s.p, s.end, &x);
        else if (!First) x = Ld<int64_t>(prev + f.off);
        St(v, x);
    } else if constexpr (f.kind == kDbl) {
        double x = 0.0;
        if (present) n = GetDbl(s.p, s.end, &x);
        else if (!First) x = Ld<double>(prev + f.off);
        St(v, x);
    } else if constexpr (f.kind == kChr) {
        char x = char(f.def);
        if (present) n = GetChr(s.p, s.end, &x);
        else if (!First) x = char(prev[f.off]);
        *v = (unsigned char)x;
    } else if constexpr (f.kind == kTxt) {
        if (present) n = GetTxt(s.p, s.end, reinterpret_cast<char*>(v), f.width);
        else if (First) std::memset(v, 0, f.width);
        else std::memcpy(v, prev + f.off, f.width);
    } else if constexpr (f.kind == kDelta) {
        uint32_t base = First ? uint32_t(int32_t(f.def)) : Ld<uint32_t>(prev + f.off);
        int32_t d = 0;
        if (present) n = GetI32(s.p, s.end, &d);
        St(v, uint32_t(base + uint32_t(d)));
    } else if constexpr (f.kind == kRelI32 || f.kind == kRelU32) {
        uint32_t base = Ld<uint32_t>(row + f.ref);
        uint32_t d = 0;
        if (present) {
            if constexpr (f.kind == kRelI32) {
                int32_t sd = 0;
                n = GetI32(s.p, s.end, &sd);
                d = uint32_t(sd);
            } else {
                n = GetU32(s.p, s.end, &d);
            }
        }
        St(v, uint32_t(base + d));
    } else if constexpr (f.kind == kRelI64) {
        uint64_t base = Ld<uint64_t>(row + f.ref);
        int64_t d = 0;
        if (present) n = GetI64(s.p, s.end, &d);
        St(v, uint64_t(base + uint64_t(d)));
    } else if constexpr (f.kind == kLadder) {
        uint32_t base = Ld<uint32_t>(row + f.ref);
        uint32_t x;
        if (present) {
            uint32_t d = 0;
            n = GetU32(s.p, s.end, &d);
            x = base + d;
        } else if constexpr (f.width == 0) {
            if constexpr (First) x = base;
            else x = base + (Ld<uint32_t>(prev + f.off) - Ld<uint32_t>(prev + f.ref));
        } else if constexpr (f.width == 1) {
            x = 2u * Ld<uint32_t>(v - 4) - base;
        } else {
            x = 2u * Ld<uint32_t>(v - 4) - Ld<uint32_t>(v - 8);
        }
        St(v, x);
    } else if constexpr (f.kind == kFlag) {
        *v = present ? 1 : 0;
    } else if constexpr (f.kind == kBlock) {
        if (present) n = GetBlock(s.p, s.end, v, kBlockBytes);
        else std::memset(v, 0, kBlockBytes);
    }
    if (n < 0) {
        s.bad = true;
        return false;
    }
    s.p += n;
    return true;
}

template <const Field* L, bool First, size_t... I>
inline void DecodeAll(DecState& s, unsigned char* row, const unsigned char* prev, std::index_sequence<I...>)
{
    (void)(DecodeOne<L, I, First>(s, row, prev) && ...);
}

}  // namespace detail

// Writes one row (bitmap and present fields, no length prefix) at out and
// returns its length. prev is the previous row of the set, or null for the
// first row. out must have Layout::worstRow bytes.
template <class Lay>
inline size_t EncodeRow(char* out, const void* row, const void* prev)
{
    constexpr size_t bm = Lay::bitmapBytes;
    auto* bitmap = reinterpret_cast<unsigned char*>(out);
    std::memset(bitmap, 0, bm);
    bitmap[bm - 1] = 0x80;
    detail::EncState s{bitmap, out + bm};
    auto* r = static_cast<const unsigned char*>(row);
    auto* pv = static_cast<const unsigned char*>(prev);
    if (pv)
        detail::EncodeAll<Lay::fields, false>(s, r, pv, std::make_index_sequence<Lay::count>{});
    else
        detail::EncodeAll<Lay::fields, true>(s, r, pv, std::make_index_sequence<Lay::count>{});
    return size_t(s.p - out);
}

// Length of the presence bitmap of a row: up to and with the first byte that
// carries the marker 0x80; 0 when no byte of the row has it.
inline size_t BitmapLength(const char* row, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        if (static_cast<unsigned char>(row[i]) & 0x80) return i + 1;
    return 0;
}

// Reads one row of len bytes into dst (zero-filled by the caller), against the
// previous decoded row prev (null for the first row). Only fields below
// fieldCount are read or written. Returns false when a field runs past the row.
template <class Lay>
inline bool DecodeRow(const char* rowBytes, size_t len, size_t fieldCount, void* dst, const void* prev)
{
    size_t bm = BitmapLength(rowBytes, len);
    detail::DecState s{reinterpret_cast<const unsigned char*>(rowBytes), bm, rowBytes + bm, rowBytes + len,
                       fieldCount, false};
    auto* d = static_cast<unsigned char*>(dst);
    auto* pv = static_cast<const unsigned char*>(prev);
    if (pv)
        detail::DecodeAll<Lay::fields, false>(s, d, pv, std::make_index_sequence<Lay::count>{});
    else
        detail::DecodeAll<Lay::fields, true>(s, d, pv, std::make_index_sequence<Lay::count>{});
    return !s.bad;
}

// ---------------------------------------------------------------------------
// Frames: a field-count word, then rows each behind a length prefix.
// ---------------------------------------------------------------------------

// Writes a field-count word and count rows of Lay taken at stride bytes from
// rows, coding each against the one before it. prefixWidth carries the width
// of the last row length prefix across sets. Returns the new cursor. The
// caller sized the buffer with SetWorstBytes.
template <class Lay>
inline char* EncodeSet(char* cur, const char* rows, int32_t count, int32_t stride, int& prefixWidth)
{
    char* word = cur;
    std::memset(word, 0, 4);
    cur += 4;
    const char* prev = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* row = rows + size_t(i) * size_t(stride);
        int w = prefixWidth;
        size_t len = EncodeRow<Lay>(cur + w, row, prev);
        char pre[kWorstUInt32];
        int pw = PutU32(pre, uint32_t(len));
        if (pw != w) std::memmove(cur + pw, cur + w, len);
        std::memcpy(cur, pre, size_t(pw));
        cur += size_t(pw) + len;
        prefixWidth = pw;
        prev = row;
    }
    if (count > 0) {
        int32_t fc = int32_t(Lay::count);
        std::memcpy(word, &fc, 4);
    }
    return cur;
}

template <class Lay>
constexpr size_t SetWorstBytes(int64_t count)
{
    return 4 + size_t(count) * Lay::worstRow;
}

// Reads a set written by EncodeSet: count rows into out at stride bytes.
// Returns false for a frame that ends early or whose rows run past their
// length prefix. stride must be at least Lay::extent.
template <class Lay>
inline bool DecodeSet(const char*& cur, const char* end, char* out, int32_t count, int32_t stride)
{
    if (end - cur < 4) return false;
    int32_t fc;
    std::memcpy(&fc, cur, 4);
    cur += 4;
    size_t fieldCount = fc < 0 ? 0 : size_t(fc);
    const char* prev = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t len = 0;
        int pw = GetU32(cur, end, &len);
        if (pw < 0) return false;
        cur += pw;
        if (size_t(end - cur) < len) return false;
        char* dst = out + size_t(i) * size_t(stride);
        if (!DecodeRow<Lay>(cur, len, fieldCount, dst, prev)) return false;
        cur += len;
        prev = dst;
    }
    return true;
}

}  // namespace krmkt
