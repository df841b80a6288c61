// The record-set walker shared by the trade bodies, the market frames and the journal entries.
//
// A record set travels as a raw little-endian int32 field-count word followed by its rows, each a PackCore
// UINT32 length prefix and a row of RowCore.h coded against the row before it (the first row against the
// caller's previous row, or against the layout's defaults when there is none).
//
// Writing: a row is coded in place behind a prefix slot as wide as the prefix written last, and moved only
// when its prefix turns out wider or narrower (FinishPrefixedRow). The row encoder is a template parameter
// with the signature of the generated coders: encode(row, prev, &cursor, &rowLen, fieldCountWord).
//
// Reading: every row length is checked against the end of the readable bytes before the row decoder sees
// the row; decode(out, prev, row, rowLen, fieldCount) returns a negative value for a malformed row.
//
// Portable C++, header only, no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "RowCore.h"

namespace kr {
namespace row {

// Writes a zero field-count word at p (the first row encoder stores the real one) and returns the place of
// the first row behind it.
inline unsigned char* PutSetWord(unsigned char* p) {
    PutWord(p, 0);
    return p + 4;
}

// Writes count rows at p, record i at records + i * stride (records may be null: the rows then code null),
// each against the one before it and the first against prev. word is where the encoder stores its field
// count. prefixWidth carries the width of the prefix written last (1 before the first row of a frame or
// entry). Returns the place behind the last row. The buffer must hold count worst-case rows and prefixes.
template <class EncodeRow>
KR_ROW_INLINE unsigned char* PutRows(unsigned char* p, void* word, const char* records, int count, size_t stride,
                                     const void* prev, int& prefixWidth, EncodeRow&& encode) {
    for (int i = 0; i < count; ++i) {
        const char* rec = records != nullptr ? records + static_cast<size_t>(i) * stride : nullptr;
        unsigned char* slot = p;
        unsigned char* c = slot + prefixWidth;
        int rowLen = 0;
        encode(rec, prev, &c, &rowLen, word);
        prefixWidth = FinishPrefixedRow(slot, prefixWidth, rowLen);
        p = slot + prefixWidth + rowLen;
        prev = rec;
    }
    return p;
}

// A whole set: its field-count word and count rows (the first coded without a previous row).
template <class EncodeRow>
KR_ROW_INLINE unsigned char* PutSet(unsigned char* p, const char* records, int count, size_t stride,
                                    int& prefixWidth, EncodeRow&& encode) {
    unsigned char* word = p;
    return PutRows(PutSetWord(p), word, records, count, stride, nullptr, prefixWidth, encode);
}

// Reads count rows from p into dest at stride bytes, each decoded against the one before it and the first
// against prev, with the sender's fieldCount. False when a prefix or a row runs past end or a row is
// malformed; p is then left where the failing row began. dest may be null only for count 0.
template <class DecodeRow>
KR_ROW_INLINE bool TakeRows(const unsigned char*& p, const unsigned char* end, int32_t fieldCount,
                            unsigned char* dest, int count, size_t stride, const void* prev, DecodeRow&& decode) {
    for (int i = 0; i < count; ++i) {
        const unsigned char* const at = p;
        const unsigned char* row = nullptr;
        int rowLen = 0;
        if (!NextPrefixedRow(p, end, &row, &rowLen)) return false;
        unsigned char* out = dest + static_cast<size_t>(i) * stride;
        if (decode(out, prev, row, rowLen, fieldCount) < 0) {
            p = at;
            return false;
        }
        prev = out;
    }
    return true;
}

// A whole set: its field-count word and count rows (the first decoded without a previous row).
template <class DecodeRow>
KR_ROW_INLINE bool TakeSet(const unsigned char*& p, const unsigned char* end, unsigned char* dest, int count,
                           size_t stride, DecodeRow&& decode) {
    int32_t fieldCount = 0;
    if (!ReadWord(p, end, &fieldCount)) return false;
    return TakeRows(p, end, fieldCount, dest, count, stride, nullptr, decode);
}

// Rows announced wider than the record their decoder fills: a sender whose record has grown by fields this
// reader does not know sends its own width, and the rows are read at that stride with the bytes behind the
// record left zero (the data layers cut each row to the size they keep, as they do for uncompressed rows).
// A width is believed up to twice the record, and at least kWiderRowSlack bytes beyond it; a frame that
// announces wider rows announces more than it can fill, and is refused before anything of its size is
// allocated.
constexpr int64_t kWiderRowSlack = 256;
constexpr int64_t WidestRowStride(int64_t filled) {
    return filled + (filled > kWiderRowSlack ? filled : kWiderRowSlack);
}

// A row decoder that first clears the row's whole stride, for results whose rows are not cleared beforehand:
// bytes the decoder leaves (text tails, gaps, fields past the sender's field count) read as zero, and each
// row is cleared while it is about to be written rather than in a pass of its own. A decoder that writes
// every byte of its record once the sender's field count reaches fillsFrom (Layout::kFillsFrom) has only
// the stride's bytes behind the record cleared.
template <class DecodeRow>
struct ClearedRows {
    DecodeRow decode;
    size_t stride;
    size_t recordSize;
    int fillsFrom;
    KR_ROW_INLINE int operator()(void* out, const void* prev, const unsigned char* row, int rowLen,
                                 int fieldCount) const {
        if (fieldCount >= fillsFrom && recordSize <= stride) {
            if (stride > recordSize) std::memset(static_cast<unsigned char*>(out) + recordSize, 0, stride - recordSize);
        } else {
            std::memset(out, 0, stride);
        }
        return decode(out, prev, row, rowLen, fieldCount);
    }
};
template <class DecodeRow>
ClearedRows<DecodeRow> Cleared(DecodeRow decode, size_t stride, size_t recordSize = 0, int fillsFrom = kNeverFills) {
    return ClearedRows<DecodeRow>{decode, stride, recordSize, fillsFrom};
}

// The generated coders of a layout L as row coders of the walker.
template <class L>
struct LayoutRows {
    KR_ROW_INLINE int operator()(const void* row, const void* prev, unsigned char** cursor, int* rowLen,
                                 void* word) const {
        return L::Encode(row, prev, cursor, rowLen, word);
    }
    KR_ROW_INLINE int operator()(void* out, const void* prev, const unsigned char* row, int rowLen,
                                 int fieldCount) const {
        return L::Decode(out, prev, row, rowLen, fieldCount);
    }
};

}  // namespace row
}  // namespace kr
