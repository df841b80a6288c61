// The row scheme shared by the trade and market codecs.
//
// A row is one head or one record as it travels: a presence bitmap followed by
// the coded values of the fields that are present, in field order.
//
//   bitmap     ceil(N / 7) bytes for a layout of N fields. Field i is present when
//              bit 0x40 >> (i % 7) of byte i / 7 is set. Bit 0x80 (the marker) is
//              set in the last bitmap byte and in no other.
//   values     each present field written by its PackCore primitive.
//
// A row carries neither its length nor its field count: a row length prefix
// (PackCore UINT32) stands in front of it, and a raw little-endian int32
// field-count word stands in front of a head row or a record set.
//
// Reading is bounded: the bitmap is looked for within the row length, a bitmap
// shorter than the field count makes the later fields absent, and a value that
// would run past the row end stops the row with kRowMalformed. Nothing here
// reads outside [row, row + length).
//
// Writing is unchecked but bounded by construction: every layout knows its
// worst-case coded width (RowLayout.h: Layout::kMaxEncoded), and callers size
// their buffers with it.
//
// Portable C++, no platform header, no state: callable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "PackCore.h"
#include "PackCoreInline.h"

// The per-field steps of the row coders are folded into each generated coder.
#define KR_ROW_INLINE PACKCORE_FORCE_INLINE
// A rare step kept out of the generated coders (one copy per unit, called). GCC's noipa besides noinline: the
// test units instantiate the same steps at another optimisation level and the linker keeps one copy of each, so
// a caller must not assume which registers its own unit's copy leaves alone (-fipa-ra would).
#if defined(__clang__)
#define KR_ROW_OUTLINE __attribute__((noinline))
#elif defined(__GNUC__)
#define KR_ROW_OUTLINE __attribute__((noipa))
#else
#define KR_ROW_OUTLINE
#endif

namespace kr {
namespace row {

// Result of a row decoder when a value ran past the end of its row.
constexpr int kRowMalformed = -1;

// A layout's field count from which its decoder writes every byte of the record, when it never does.
constexpr int kNeverFills = 0x7fffffff;

constexpr unsigned char kPresenceMask[7] = {64, 32, 16, 8, 4, 2, 1};
constexpr unsigned char kPresenceMarker = 128;

constexpr int BitmapBytes(int fieldCount) { return fieldCount <= 0 ? 0 : (fieldCount + 6) / 7; }

// ---------------------------------------------------------------------------
// Raw 32-bit words (field-count words, frame sizes): little-endian, unaligned.

inline void PutWord(void* at, int32_t v) {
    unsigned char* p = static_cast<unsigned char*>(at);
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

inline int32_t GetWord(const void* at) {
    const unsigned char* p = static_cast<const unsigned char*>(at);
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Reads a word at p when four bytes remain before end; advances p.
inline bool ReadWord(const unsigned char*& p, const unsigned char* end, int32_t* v) {
    if (p == nullptr || end - p < 4) return false;
    *v = GetWord(p);
    p += 4;
    return true;
}

// ---------------------------------------------------------------------------
// Writing a row.

struct RowWriter {
    unsigned char* cur = nullptr;     // where the next value goes
    unsigned char* bitmap = nullptr;  // first bitmap byte of the row
    int len = 0;                      // bytes of this row so far, bitmap included
    int bit = 0;                      // running field index
};

// Writes the zeroed bitmap with its marker at at and returns the writer placed
// behind it.
inline RowWriter BeginRow(unsigned char* at, int fieldCount) {
    RowWriter w;
    const int b = BitmapBytes(fieldCount);
    std::memset(at, 0, static_cast<size_t>(b));
    if (b > 0) at[b - 1] = kPresenceMarker;
    w.bitmap = at;
    w.cur = at + b;
    w.len = b;
    return w;
}

KR_ROW_INLINE void SetPresenceBit(RowWriter& w, int i) { w.bitmap[i / 7] |= kPresenceMask[i % 7]; }

// Marks field w.bit present, accounts for the n bytes just written at w.cur.
KR_ROW_INLINE void Wrote(RowWriter& w, int n) {
    SetPresenceBit(w, w.bit);
    w.cur += n;
    w.len += n;
}

// ---------------------------------------------------------------------------
// Reading a row.

struct RowReader {
    const unsigned char* cur = nullptr;     // next value
    const unsigned char* end = nullptr;     // one past the row's last byte
    const unsigned char* bitmap = nullptr;  // bitmap (bitmapLen bytes)
    int bitmapLen = 0;
    int field = 0;       // running field index
    int fieldCount = 0;  // the sender's field count
    int error = 0;       // 0, or kRowMalformed once a value ran past the row

    // The remaining row length.
    KR_ROW_INLINE int Remaining() const { return static_cast<int>(end - cur); }
    // True when the next field must not be read: the sender's field count is
    // reached or the row turned out malformed.
    KR_ROW_INLINE bool Stop() const { return error != 0 || field >= fieldCount; }
    // Accounts for a primitive's result: advances on success, records the
    // failure otherwise. Returns whether the value was read.
    KR_ROW_INLINE bool Took(int n) {
        if (n < 0) {
            error = kRowMalformed;
            return false;
        }
        cur += n;
        return true;
    }
};

// Finds the bitmap: the bytes up to and including the first one with the
// marker, looked for within length bytes. Without a marker the bitmap is empty
// (every field absent) and the values start at row.
inline RowReader BeginRead(const unsigned char* row, int length, int fieldCount) {
    RowReader r;
    if (row == nullptr || length < 0) length = 0;
    r.bitmap = row;
    r.end = row + length;
    r.cur = row;
    r.fieldCount = fieldCount;
    int i = 0;
#ifdef PACKCORE_WORD_SCAN
    // The usual bitmap ends in its first eight bytes: its marker is the lowest flag of one word.
    if (length >= 8) {
        uint64_t x;
        std::memcpy(&x, row, 8);
        const uint64_t marks = x & 0x8080808080808080ull;
        if (marks != 0) {
            r.bitmapLen = (__builtin_ctzll(marks) >> 3) + 1;
            r.cur = row + r.bitmapLen;
            return r;
        }
        i = 8;
    }
#endif
    for (; i < length; ++i) {
        if (row[i] & kPresenceMarker) {
            r.bitmapLen = i + 1;
            r.cur = row + i + 1;
            break;
        }
    }
    return r;
}

// Whether the field at the current index is present; the index always advances.
KR_ROW_INLINE bool ReadPresenceBit(int& field, const unsigned char* bitmap, int bitmapLen) {
    const int i = field++;
    if (i < 0 || i / 7 >= bitmapLen) return false;
    return (bitmap[i / 7] & kPresenceMask[i % 7]) != 0;
}

KR_ROW_INLINE bool ReadPresenceBit(RowReader& r) { return ReadPresenceBit(r.field, r.bitmap, r.bitmapLen); }

// ---------------------------------------------------------------------------
// Row length prefixes.
//
// A row is coded behind a slot of `reserved` bytes (1 for the first row of a
// set, then the width of the previous row's prefix). FinishPrefixedRow writes
// the prefix for rowLen bytes into the slot, moving the row when the prefix
// turns out wider or narrower than the slot, and returns the prefix width; the
// row then lies at slot + width. The buffer must have room for a prefix of
// PACKCORE_MAX_UINT32 bytes in front of the row.

inline unsigned char* RowBehindSlot(unsigned char* slot, int reserved) { return slot + reserved; }

KR_ROW_INLINE int FinishPrefixedRow(unsigned char* slot, int reserved, int rowLen) {
    unsigned char prefix[PACKCORE_MAX_UINT32];
    const int width = packcore::EncodeUInt32(prefix, static_cast<uint32_t>(rowLen < 0 ? 0 : rowLen));
    if (width != reserved && rowLen > 0) std::memmove(slot + width, slot + reserved, static_cast<size_t>(rowLen));
    packcore::detail::CopyShort(slot, prefix, static_cast<size_t>(width));
    return width;
}

// Reads a row length prefix at p and checks that the row fits before end. On
// success sets *row and *rowLen and moves p behind the row; else returns false
// and leaves p. Inline: the set walkers call it once per row.
KR_ROW_INLINE bool NextPrefixedRow(const unsigned char*& p, const unsigned char* end, const unsigned char** row,
                                   int* rowLen) {
    uint32_t len = 0;
    const int width = packcore::DecodeUInt32(p, end, &len);
    if (width <= 0) return false;
    const unsigned char* start = p + width;
    if (len > static_cast<uint32_t>(INT32_MAX) || static_cast<uint64_t>(end - start) < len) return false;
    *row = start;
    *rowLen = static_cast<int>(len);
    p = start + len;
    return true;
}

// ---------------------------------------------------------------------------
// Typed field: one field whose primitive is chosen by a type code.

enum TypedFieldType : int {
    kTypedDouble = 0,  // double, with a number of decimals
    kTypedInt32 = 1,
    kTypedInt64 = 2,
    kTypedChar = 3,
    kTypedText = 4,  // zero-terminated text, with a maximum length
};

// Present when a previous value is given and differs, or when the value is not
// zero (not the empty text); written unchanged. No value: -1 and no field
// consumed. A type code outside 0..4: 0, nothing written, no field consumed.
// Otherwise 0, the field index advanced by one; *bytesWritten (when given)
// receives the bytes written (0 when absent).
int EncodeTypedField(int type, const void* value, const void* prev, int maxLen, int decimals, RowWriter& w,
                     int* bytesWritten);

// No destination: -1. Field index at the sender's count or a type code outside
// 0..4: 0 without reading or writing. Otherwise reads the presence bit; present:
// decodes into dst; absent: copies prev (a text up to its terminator) or stores
// zero (the empty text). Returns 0, or kRowMalformed when the value ran past
// the row. *bytesRead (when given) receives the bytes read.
int DecodeTypedField(int type, void* dst, const void* prev, int maxLen, int decimals, RowReader& r, int* bytesRead);

// Worst-case coded width of a typed field.
constexpr int TypedFieldMaxWidth(int type, int maxLen) {
    return type == kTypedDouble  ? PACKCORE_MAX_DOUBLE
           : type == kTypedInt32 ? PACKCORE_MAX_INT32
           : type == kTypedInt64 ? PACKCORE_MAX_INT64
           : type == kTypedChar  ? PACKCORE_MAX_CHAR
           : type == kTypedText  ? (maxLen > 0 ? maxLen : 0)
                                 : 0;
}

// ---------------------------------------------------------------------------
// Groups of fields that many layouts share. Each takes the group inside the
// row, the same group of the previous row or null for a first row, and the row
// state; it codes its parts as consecutive fields of that row. Encoders return
// 0; decoders return 0 or kRowMalformed, and stop at the sender's field count
// leaving the group's remaining parts untouched.

// The 220-byte common block: texts of 8, 16, 16, 32, 16, 64 bytes at 0, 8, 24,
// 40, 72, 88, 64 raw bytes at 152, an int32 at 216. Eight fields.
constexpr int kCommonBlockSize = 220;
constexpr int kCommonBlockFields = 8;
int EncodeCommonBlock(const void* block, const void* prev, RowWriter& w);
int DecodeCommonBlock(void* block, const void* prev, RowReader& r);

// The 24-byte security code: a three-character prefix, sent as one letter
// 'a'..'v' when it is one of 22 frequent prefixes, and the text from the fourth
// character on. Two fields.
constexpr int kSecurityCodeSize = 24;
constexpr int kSecurityCodeFields = 2;
int EncodeSecurityCode(const void* code, const void* prev, RowWriter& w);
int DecodeSecurityCode(void* code, const void* prev, RowReader& r);
// The prefix letter of a code ('a'..'v'), or 0 when its first three characters
// are not one of the 22 prefixes.
char SecurityPrefixLetter(const char* code);
// The three-character prefix of a letter 'a'..'v', or null.
const char* SecurityPrefixOfLetter(char letter);

// The 40-byte text triple: texts of 8, 10 and 22 bytes at 0, 8, 18. Three fields.
constexpr int kTextTripleSize = 40;
constexpr int kTextTripleFields = 3;
int EncodeTextTriple(const void* triple, const void* prev, RowWriter& w);
int DecodeTextTriple(void* triple, const void* prev, RowReader& r);

}  // namespace row
}  // namespace kr
