// Record layouts written once as a field list, expanded by the compiler into a
// straight-line row encoder and decoder.
//
// HOW TO WRITE A RECORD'S CODERS
//
// 1. The record: a packed struct in include/ (#pragma pack(push, 1)).
//
// 2. Its field list: kr::row::Layout<Record, N, fields...>, where N is the field
//    count the encoder stores in the set's field-count word (it may exceed the
//    bits the fields use) and the fields are listed in presence-bit order, one
//    descriptor per table line:
//
//      I32<off, Rule>             int32               INT32
//      I64<off, Rule>             int64               INT64
//      Dbl<off, dec, Rule>        double              Double dec
//      Dbl<off, dec, Rule, dec2>  double, `dec` decimals on a set's first row, `dec2` on later rows
//      Chr<off, Rule>             char                Char        (default rule: first row not '0')
//      Txt<off, width, Rule>      text width          String width
//      Bin<off, width>            binary width        BinaryStr width
//      Common<off>                common block (220)  8 bits
//      SecCode<off>               security code (24)  2 bits
//      Triple<off>                text triple (40)    3 bits
//      Typed<off, type, maxLen, dec>  typed field (type 0 double, 1 int32, 2 int64, 3 char, 4 text)
//      DecodeOnly<descriptor>     a field only the decoder knows: the encoder
//                                 neither writes it nor counts its bit
//
//    Rules (the "Present when" and "Value sent" columns):
//
//      Dflt<C>        differs from the previous row (first row: differs from C); value.
//                     Dflt<> is "first row: non-zero / non-empty", Dflt<0> on a
//                     char is "first row: not NUL", Dflt<'0'> "first row: not '0'".
//      Delta<C>       differs from the previous row (first row: differs from C);
//                     value minus the previous row's value (first row: value minus C)
//      Const<C>       differs from C (every row); value minus C
//      FirstMinus<C>  first row: differs from C, value minus C; later rows:
//                     differs from the previous row, value
//      SameRow<X>     differs from the value at offset X of the same row (every
//                     row); value minus that value (X names an earlier field of
//                     the same type)
//      Sticky         non-zero (non-empty), or differs from the previous row; value
//      FirstAbove<N, D>  doubles: differs from the previous row (first row:
//                     greater than N / D, e.g. FirstAbove<5, 1000000>); value
//
//    The decoder restores absent fields by the same rule: the previous decoded
//    row's value (texts and byte blocks as their whole buffer), or on a first
//    row the default C (0, the empty text, zero bytes), C for Const, the field
//    at X for SameRow; differences are added back in the field's width with
//    wrap-around. It stops at the sender's field count, leaving later fields as
//    the caller zeroed them, and never reads past the row. A field that is read
//    or restored writes all its bytes (zeros behind a text's terminator), so a
//    layout of such fields that covers its record writes every byte of it once
//    the sender's field count reaches Layout::kFillsFrom; a record-set reader
//    then need not clear the row first (RecordSet.h: Cleared).
//
// 3. The named functions: in a header, KR_DECLARE_ROW_CODERS(TradeReq110200);
//    in one source file, KR_DEFINE_ROW_CODERS(TradeReq110200, Layout0200). This
//    defines
//
//      int EncodeTradeReq110200(const void* row, const void* prev,
//                               unsigned char** cursor, int* byteCount,
//                               void* fieldCountWord);
//      int DecodeTradeReq110200(void* out, const void* prev,
//                               const unsigned char* data, int length,
//                               int fieldCount);
//
//    The encoder stores N into the field-count word (a raw little-endian int32
//    at that address; null: not stored), writes the bitmap and the present
//    fields at *cursor, advances *cursor and adds the bytes to *byteCount; prev
//    is null for the first row of a set. It returns 0. The decoder restores one
//    row from [data, data + length) against prev (null for a first row) and
//    returns 0, or kRowMalformed when a value ran past the row.
//    KR_DEFINE_ROW_ENCODER / KR_DEFINE_ROW_DECODER define one side only, for
//    layouts whose two sides differ. Layout0200::kMaxEncoded is the worst-case
//    width of one coded row (bitmap included), for sizing buffers.
//
//    Every Layout checks at compile time that its record has the layout's size
//    interest (sizeof), that the fields lie inside the record in increasing,
//    non-overlapping order, and that the bits the encoder uses fit in N.
//    Layout::kCoversRecord tells whether the fields cover every byte,
//    Layout::kFillsFrom from which field count the decoder writes them all.
//    KR_ROW_CHECK_OFFSET(Record, member, offset) checks a member's offset.
//
// THE WORKED EXAMPLE: the stock order request of 110200, 344 bytes, 18 fields.
//
//   #pragma pack(push, 1)
//   struct CKRStockReqFun0200 {
//       char block[220];       // common block
//       int32_t market;        // 220
//       char holder[16];       // 224 shareholder account
//       char seat[32];         // 240
//       char code[24];         // 272 security code
//       char batch[24];        // 296 batch number
//       int32_t tradeType;     // 320
//       int32_t priceType;     // 324
//       int64_t quantity;      // 328
//       int64_t price;         // 336
//   };
//   #pragma pack(pop)
//
//   using namespace kr::row;
//   using Layout0200 = Layout<CKRStockReqFun0200, 18,
//       Common<0>,                  // bits 0-7
//       I32<220>,                   // 8   differs from the previous row (first row: non-zero)
//       Txt<224, 16>,               // 9   differs from the previous row (first row: non-empty)
//       Txt<240, 32>,               // 10
//       SecCode<272>,               // 11-12
//       Txt<296, 24>,               // 13
//       I32<320>,                   // 14
//       I32<324>,                   // 15
//       I64<328, Const<100>>,       // 16  differs from 100 (every row); value minus 100
//       I64<336, Const<80000>>>;    // 17  differs from 80000 (every row); value minus 80000
//   KR_DEFINE_ROW_CODERS(TradeReq110200, Layout0200)
//
// Tests: kr::rowtest::CheckLayout (RowLayoutTesting.h) runs any Layout through generated tables of rows
// (defaults, edges, repeats, changes) and checks round trips, worst-case
// widths, truncation and short field counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "PackCoreInline.h"
#include "RowCore.h"

namespace kr {
namespace row {

// A record of n bytes, for layouts written against raw bytes.
template <int n>
struct Bytes {
    unsigned char b[n];
};

// ---------------------------------------------------------------------------
// Rules.

template <long long C = 0>
struct Dflt {};
template <long long C = 0>
struct Delta {};
template <long long C>
struct Const {};
template <long long C>
struct FirstMinus {};
template <int X>
struct SameRow {};
struct Sticky {};
// Doubles only: differs from the previous row (first row: greater than
// Num / Den); value. Lossy by design: a first-row value at or below the
// threshold (a negative one included) is not sent and decodes as 0.
template <long long Num, long long Den>
struct FirstAbove {};

namespace detail {

template <class T>
KR_ROW_INLINE T Load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
template <class T>
KR_ROW_INLINE void Store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof(T));
}

// Differences in the field's own width, wrapping.
template <class T>
KR_ROW_INLINE T Sub(T a, T b) {
    if constexpr (std::is_integral<T>::value) {
        using U = typename std::make_unsigned<T>::type;
        return static_cast<T>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
    } else {
        return a - b;
    }
}
template <class T>
KR_ROW_INLINE T Add(T a, T b) {
    if constexpr (std::is_integral<T>::value) {
        using U = typename std::make_unsigned<T>::type;
        return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
    } else {
        return a + b;
    }
}

// The primitive of each value type.
template <class T>
struct Prim;
template <>
struct Prim<int32_t> {
    static constexpr int kMax = PACKCORE_MAX_INT32;
    static KR_ROW_INLINE int Put(unsigned char* d, int32_t v, int) { return packcore::EncodeInt32(d, v); }
    static KR_ROW_INLINE int Get(const unsigned char* s, const unsigned char* e, int32_t* v, int) {
        return packcore::DecodeInt32(s, e, v);
    }
};
template <>
struct Prim<int64_t> {
    static constexpr int kMax = PACKCORE_MAX_INT64;
    static KR_ROW_INLINE int Put(unsigned char* d, int64_t v, int) { return packcore::EncodeInt64(d, v); }
    static KR_ROW_INLINE int Get(const unsigned char* s, const unsigned char* e, int64_t* v, int) {
        return packcore::DecodeInt64(s, e, v);
    }
};
template <>
struct Prim<double> {
    static constexpr int kMax = PACKCORE_MAX_DOUBLE;
    static KR_ROW_INLINE int Put(unsigned char* d, double v, int dec) { return packcore::EncodeDouble(d, v, dec); }
    static KR_ROW_INLINE int Get(const unsigned char* s, const unsigned char* e, double* v, int dec) {
        return packcore::DecodeDouble(s, e, v, dec);
    }
};
template <>
struct Prim<char> {
    static constexpr int kMax = PACKCORE_MAX_CHAR;
    static KR_ROW_INLINE int Put(unsigned char* d, char v, int) { return packcore::EncodeChar(d, v); }
    static KR_ROW_INLINE int Get(const unsigned char* s, const unsigned char* e, char* v, int) {
        return packcore::DecodeChar(s, e, v);
    }
};

// What a rule means for a value of type T: presence, the value sent and the
// restoration, on a first row and on later rows. `row` is the row being coded
// (for SameRow), `p` the previous row's value.
template <class Rule, class T>
struct RuleOps;

template <long long C, class T>
struct RuleOps<Dflt<C>, T> {
    static constexpr T kC = static_cast<T>(C);
    static KR_ROW_INLINE bool PresentFirst(T v, const unsigned char*) { return v != kC; }
    static KR_ROW_INLINE T SentFirst(T v, const unsigned char*) { return v; }
    static KR_ROW_INLINE T RestoreFirst(T d, const unsigned char*) { return d; }
    static KR_ROW_INLINE T AbsentFirst(const unsigned char*) { return kC; }
    static KR_ROW_INLINE bool PresentNext(T v, T p, const unsigned char*) { return v != p; }
    static KR_ROW_INLINE T SentNext(T v, T, const unsigned char*) { return v; }
    static KR_ROW_INLINE T RestoreNext(T d, T, const unsigned char*) { return d; }
    static KR_ROW_INLINE T AbsentNext(T p, const unsigned char*) { return p; }
};

template <long long C, class T>
struct RuleOps<Delta<C>, T> {
    static_assert(std::is_integral<T>::value, "differences are coded for integer fields only");
    static constexpr T kC = static_cast<T>(C);
    static KR_ROW_INLINE bool PresentFirst(T v, const unsigned char*) { return v != kC; }
    static KR_ROW_INLINE T SentFirst(T v, const unsigned char*) { return Sub(v, kC); }
    static KR_ROW_INLINE T RestoreFirst(T d, const unsigned char*) { return Add(d, kC); }
    static KR_ROW_INLINE T AbsentFirst(const unsigned char*) { return kC; }
    static KR_ROW_INLINE bool PresentNext(T v, T p, const unsigned char*) { return v != p; }
    static KR_ROW_INLINE T SentNext(T v, T p, const unsigned char*) { return Sub(v, p); }
    static KR_ROW_INLINE T RestoreNext(T d, T p, const unsigned char*) { return Add(d, p); }
    static KR_ROW_INLINE T AbsentNext(T p, const unsigned char*) { return p; }
};

template <long long C, class T>
struct RuleOps<Const<C>, T> {
    static_assert(std::is_integral<T>::value, "differences are coded for integer fields only");
    static constexpr T kC = static_cast<T>(C);
    static KR_ROW_INLINE bool PresentFirst(T v, const unsigned char*) { return v != kC; }
    static KR_ROW_INLINE T SentFirst(T v, const unsigned char*) { return Sub(v, kC); }
    static KR_ROW_INLINE T RestoreFirst(T d, const unsigned char*) { return Add(d, kC); }
    static KR_ROW_INLINE T AbsentFirst(const unsigned char*) { return kC; }
    static KR_ROW_INLINE bool PresentNext(T v, T, const unsigned char*) { return v != kC; }
    static KR_ROW_INLINE T SentNext(T v, T, const unsigned char*) { return Sub(v, kC); }
    static KR_ROW_INLINE T RestoreNext(T d, T, const unsigned char*) { return Add(d, kC); }
    static KR_ROW_INLINE T AbsentNext(T, const unsigned char*) { return kC; }
};

template <long long C, class T>
struct RuleOps<FirstMinus<C>, T> {
    static_assert(std::is_integral<T>::value, "differences are coded for integer fields only");
    static constexpr T kC = static_cast<T>(C);
    static KR_ROW_INLINE bool PresentFirst(T v, const unsigned char*) { return v != kC; }
    static KR_ROW_INLINE T SentFirst(T v, const unsigned char*) { return Sub(v, kC); }
    static KR_ROW_INLINE T RestoreFirst(T d, const unsigned char*) { return Add(d, kC); }
    static KR_ROW_INLINE T AbsentFirst(const unsigned char*) { return kC; }
    static KR_ROW_INLINE bool PresentNext(T v, T p, const unsigned char*) { return v != p; }
    static KR_ROW_INLINE T SentNext(T v, T, const unsigned char*) { return v; }
    static KR_ROW_INLINE T RestoreNext(T d, T, const unsigned char*) { return d; }
    static KR_ROW_INLINE T AbsentNext(T p, const unsigned char*) { return p; }
};

template <int X, class T>
struct RuleOps<SameRow<X>, T> {
    static_assert(std::is_integral<T>::value, "differences are coded for integer fields only");
    static KR_ROW_INLINE T Ref(const unsigned char* row) { return Load<T>(row + X); }
    static KR_ROW_INLINE bool PresentFirst(T v, const unsigned char* row) { return v != Ref(row); }
    static KR_ROW_INLINE T SentFirst(T v, const unsigned char* row) { return Sub(v, Ref(row)); }
    static KR_ROW_INLINE T RestoreFirst(T d, const unsigned char* row) { return Add(d, Ref(row)); }
    static KR_ROW_INLINE T AbsentFirst(const unsigned char* row) { return Ref(row); }
    static KR_ROW_INLINE bool PresentNext(T v, T, const unsigned char* row) { return v != Ref(row); }
    static KR_ROW_INLINE T SentNext(T v, T, const unsigned char* row) { return Sub(v, Ref(row)); }
    static KR_ROW_INLINE T RestoreNext(T d, T, const unsigned char* row) { return Add(d, Ref(row)); }
    static KR_ROW_INLINE T AbsentNext(T, const unsigned char* row) { return Ref(row); }
};

template <class T>
struct RuleOps<Sticky, T> {
    static KR_ROW_INLINE bool PresentFirst(T v, const unsigned char*) { return v != T(0); }
    static KR_ROW_INLINE T SentFirst(T v, const unsigned char*) { return v; }
    static KR_ROW_INLINE T RestoreFirst(T d, const unsigned char*) { return d; }
    static KR_ROW_INLINE T AbsentFirst(const unsigned char*) { return T(0); }
    static KR_ROW_INLINE bool PresentNext(T v, T p, const unsigned char*) { return v != T(0) || v != p; }
    static KR_ROW_INLINE T SentNext(T v, T, const unsigned char*) { return v; }
    static KR_ROW_INLINE T RestoreNext(T d, T, const unsigned char*) { return d; }
    static KR_ROW_INLINE T AbsentNext(T p, const unsigned char*) { return p; }
};

template <long long Num, long long Den, class T>
struct RuleOps<FirstAbove<Num, Den>, T> : RuleOps<Dflt<0>, T> {
    static_assert(std::is_floating_point<T>::value, "FirstAbove is a rule for doubles");
    static KR_ROW_INLINE bool PresentFirst(T v, const unsigned char*) {
        return v > static_cast<T>(Num) / static_cast<T>(Den);
    }
};

template <class Rule>
struct IsFirstAbove : std::false_type {};
template <long long Num, long long Den>
struct IsFirstAbove<FirstAbove<Num, Den>> : std::true_type {};

template <class Rule>
struct IsSameRow : std::false_type {};
template <int X>
struct IsSameRow<SameRow<X>> : std::true_type {
    static constexpr int kRef = X;
};

// Whether a descriptor writes every byte of its field whenever it is read or restored (kFills); descriptors
// that do not say are taken as leaving some.
template <class F, class = void>
struct Fills : std::false_type {};
template <class F>
struct Fills<F, std::void_t<decltype(F::kFills)>> : std::bool_constant<F::kFills> {};

// Whether two texts of w readable bytes differ up to their terminator (never
// past w bytes): strncmp(a, b, w) != 0, eight bytes at a time.
KR_ROW_INLINE bool TextsDiffer(const unsigned char* a, const unsigned char* b, size_t w) {
    size_t i = 0;
#ifdef PACKCORE_WORD_SCAN
    // Of two words that differ: the texts differ when the first byte that differs comes no later than a's
    // first zero byte (the first byte is the lowest).
    const auto firstStopDiffers = [](uint64_t x, uint64_t y) {
        const uint64_t diff = packcore::detail::NonZeroBytes(x ^ y);
        const uint64_t stop = diff | (~packcore::detail::NonZeroBytes(x) & 0x8080808080808080ull);
        return (stop & (0 - stop) & diff) != 0;
    };
    uint64_t wa, wb;
    for (; i + 8 <= w; i += 8) {
        std::memcpy(&wa, a + i, 8);
        std::memcpy(&wb, b + i, 8);
        if (wa != wb) return firstStopDiffers(wa, wb);
        if (packcore::detail::HasZeroByte(wa)) return false;
    }
    if (i == w) return false;
    if (w >= 8) {
        // The last bytes as one word that overlaps the one before (whose bytes are equal and not zero).
        std::memcpy(&wa, a + w - 8, 8);
        std::memcpy(&wb, b + w - 8, 8);
        return wa != wb && firstStopDiffers(wa, wb);
    }
#endif
    for (; i + 8 <= w; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
        if (packcore::detail::HasZeroByte(x)) return false;
    }
    for (; i < w; ++i) {
        if (a[i] != b[i]) return true;
        if (a[i] == 0) return false;
    }
    return false;
}

// A small deterministic generator for the test tables.
inline uint64_t NextRandom(uint64_t& s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

// Presence bits at a position known when the layout is compiled (B >= 0), or at the running index of the
// row state (B < 0, the general path that also honours the sender's field count). The layouts take the
// first for a row whose bitmap and field count cover every field, with the bitmap bytes copied to bm once.
template <int B>
KR_ROW_INLINE void MarkWritten(RowWriter& w, int n) {
    if constexpr (B < 0) {
        Wrote(w, n);
    } else {
        // w.len is left: Layout::Encode measures the row from the cursor.
        w.bitmap[B / 7] |= kPresenceMask[B % 7];
        w.cur += n;
    }
}
template <int B>
KR_ROW_INLINE void MarkPresent(RowWriter& w) {
    if constexpr (B < 0) {
        SetPresenceBit(w, w.bit);
    } else {
        w.bitmap[B / 7] |= kPresenceMask[B % 7];
    }
}
template <int B>
KR_ROW_INLINE void EndField(RowWriter& w) {
    if constexpr (B < 0) ++w.bit;
}
template <int B>
KR_ROW_INLINE bool Stopped(const RowReader& r) {
    if constexpr (B < 0) {
        return r.Stop();
    } else {
        (void)r;
        return false;
    }
}
template <int B>
KR_ROW_INLINE bool Present(RowReader& r, const unsigned char* bm) {
    if constexpr (B < 0) {
        (void)bm;
        return ReadPresenceBit(r);
    } else {
        (void)r;
        return (bm[B / 7] & kPresenceMask[B % 7]) != 0;
    }
}
// Bit k of a descriptor whose first bit is B.
template <int B, int k>
constexpr int BitOf() {
    return B < 0 ? -1 : B + k;
}

// The plain entry points of a field descriptor F: its coders at bit position
// -1 (the bit found at run time). F inherits them from here.
template <class F>
struct PlainEntries {
    static KR_ROW_INLINE void EncFirst(const unsigned char* row, RowWriter& w) { F::template EncFirstAt<-1>(row, w); }
    static KR_ROW_INLINE void EncNext(const unsigned char* row, const unsigned char* prev, RowWriter& w) {
        F::template EncNextAt<-1>(row, prev, w);
    }
    static KR_ROW_INLINE bool DecFirst(unsigned char* out, RowReader& r) {
        return F::template DecFirstAt<-1>(out, r, nullptr);
    }
    static KR_ROW_INLINE bool DecNext(unsigned char* out, const unsigned char* prev, RowReader& r) {
        return F::template DecNextAt<-1>(out, prev, r, nullptr);
    }
};

}  // namespace detail

// ---------------------------------------------------------------------------
// Field descriptors. Each has: kOffset, kWidth (bytes in the record), kBits
// (presence bits), kEncBits (bits the encoder counts), kMaxWire (worst-case
// coded bytes), EncFirst/EncNext, DecFirst/DecNext (false: stop the row), and
// TestFill (fills the field for the generated test tables).

// Test fill modes: 0 the first-row default (absent on a first row), 1 an edge
// or random value.
template <class T, int Off, class Rule, int DecFirstRow = 0, int DecLaterRows = DecFirstRow>
struct Num : detail::PlainEntries<Num<T, Off, Rule, DecFirstRow, DecLaterRows>> {
    using Ops = detail::RuleOps<Rule, T>;
    using P = detail::Prim<T>;
    static constexpr int kOffset = Off;
    static constexpr int kWidth = static_cast<int>(sizeof(T));
    static constexpr int kBits = 1;
    static constexpr int kEncBits = 1;
    static constexpr int kMaxWire = P::kMax;

    static constexpr bool kFixedBits = true;
    static constexpr bool kFills = true;

    template <int B = -1>
    static KR_ROW_INLINE void EncFirstAt(const unsigned char* row, RowWriter& w) {
        const T v = detail::Load<T>(row + Off);
        if (Ops::PresentFirst(v, row)) detail::MarkWritten<B>(w, P::Put(w.cur, Ops::SentFirst(v, row), DecFirstRow));
        detail::EndField<B>(w);
    }
    template <int B = -1>
    static KR_ROW_INLINE void EncNextAt(const unsigned char* row, const unsigned char* prev, RowWriter& w) {
        const T v = detail::Load<T>(row + Off);
        const T p = detail::Load<T>(prev + Off);
        if (Ops::PresentNext(v, p, row))
            detail::MarkWritten<B>(w, P::Put(w.cur, Ops::SentNext(v, p, row), DecLaterRows));
        detail::EndField<B>(w);
    }
    template <int B = -1>
    static KR_ROW_INLINE bool DecFirstAt(unsigned char* out, RowReader& r, const unsigned char* bm) {
        if (detail::Stopped<B>(r)) return false;
        T v;
        if (detail::Present<B>(r, bm)) {
            T d{};
            if (!r.Took(P::Get(r.cur, r.end, &d, DecFirstRow))) return false;
            v = Ops::RestoreFirst(d, out);
        } else {
            v = Ops::AbsentFirst(out);
        }
        detail::Store<T>(out + Off, v);
        return true;
    }
    template <int B = -1>
    static KR_ROW_INLINE bool DecNextAt(unsigned char* out, const unsigned char* prev, RowReader& r,
                                        const unsigned char* bm) {
        if (detail::Stopped<B>(r)) return false;
        const T p = detail::Load<T>(prev + Off);
        T v;
        if (detail::Present<B>(r, bm)) {
            T d{};
            if (!r.Took(P::Get(r.cur, r.end, &d, DecLaterRows))) return false;
            v = Ops::RestoreNext(d, p, out);
        } else {
            v = Ops::AbsentNext(p, out);
        }
        detail::Store<T>(out + Off, v);
        return true;
    }
    static void TestFill(unsigned char* row, int mode, uint64_t& s);
};


template <int Off, class Rule = Dflt<>>
using I32 = Num<int32_t, Off, Rule>;
template <int Off, class Rule = Dflt<>>
using I64 = Num<int64_t, Off, Rule>;
template <int Off, int Dec, class Rule = Dflt<>, int DecLater = Dec>
using Dbl = Num<double, Off, Rule, Dec, DecLater>;
template <int Off, class Rule = Dflt<'0'>>
using Chr = Num<char, Off, Rule>;

// A zero-terminated text of W bytes, compared up to its terminator (never past
// W bytes). Rules: Dflt<> (first row: non-empty) or Sticky.
template <int Off, int W, class Rule = Dflt<>>
struct Txt : detail::PlainEntries<Txt<Off, W, Rule>> {
    static_assert(std::is_same<Rule, Dflt<>>::value || std::is_same<Rule, Sticky>::value,
                  "a text is coded with Dflt<> or Sticky");
    static constexpr int kOffset = Off;
    static constexpr int kWidth = W;
    static constexpr int kBits = 1;
    static constexpr int kEncBits = 1;
    static constexpr int kMaxWire = W;

    static constexpr bool kFixedBits = true;
    static constexpr bool kFills = true;

    template <int B = -1>
    static KR_ROW_INLINE void EncFirstAt(const unsigned char* row, RowWriter& w) {
        const char* v = reinterpret_cast<const char*>(row + Off);
        if (v[0] != 0) Put<B>(w, v);
        detail::EndField<B>(w);
    }
    template <int B = -1>
    static KR_ROW_INLINE void EncNextAt(const unsigned char* row, const unsigned char* prev, RowWriter& w) {
        const char* v = reinterpret_cast<const char*>(row + Off);
        const bool differs = detail::TextsDiffer(row + Off, prev + Off, W);
        if (differs || (std::is_same<Rule, Sticky>::value && v[0] != 0)) Put<B>(w, v);
        detail::EndField<B>(w);
    }
    template <int B = -1>
    static KR_ROW_INLINE bool DecFirstAt(unsigned char* out, RowReader& r, const unsigned char* bm) {
        if (detail::Stopped<B>(r)) return false;
        if (detail::Present<B>(r, bm)) return Get(out, r);
        std::memset(out + Off, 0, W);
        return true;
    }
    template <int B = -1>
    static KR_ROW_INLINE bool DecNextAt(unsigned char* out, const unsigned char* prev, RowReader& r,
                                        const unsigned char* bm) {
        if (detail::Stopped<B>(r)) return false;
        if (detail::Present<B>(r, bm)) return Get(out, r);
        std::memcpy(out + Off, prev + Off, W);
        return true;
    }
    static void TestFill(unsigned char* row, int mode, uint64_t& s) {
        std::memset(row + Off, 0, W);
        if (mode == 0) return;
        const uint64_t k = detail::NextRandom(s);
        int n = static_cast<int>(k % (W + 1));
        if ((k >> 20) % 4 == 0) n = W;  // full width, no terminator
        for (int i = 0; i < n; ++i) row[Off + i] = static_cast<unsigned char>('!' + (detail::NextRandom(s) % 200));
    }

  private:
    template <int B>
    static KR_ROW_INLINE void Put(RowWriter& w, const char* v) {
        detail::MarkWritten<B>(w, packcore::EncodeStringField(w.cur, v, W));
    }
    // The text and zeros behind it to the field's end.
    static KR_ROW_INLINE bool Get(unsigned char* out, RowReader& r) {
        std::memset(out + Off, 0, W);
        return r.Took(packcore::DecodeString(r.cur, r.end, reinterpret_cast<char*>(out + Off), W));
    }
};

// W raw bytes, present when any byte differs (first row: any byte non-zero, or
// always when AlwaysFirst).
template <int Off, int W, bool AlwaysFirst = false>
struct Bin : detail::PlainEntries<Bin<Off, W, AlwaysFirst>> {
    static constexpr int kOffset = Off;
    static constexpr int kWidth = W;
    static constexpr int kBits = 1;
    static constexpr int kEncBits = 1;
    static constexpr int kMaxWire = W;

    static constexpr bool kFixedBits = true;
    static constexpr bool kFills = true;

    template <int B = -1>
    static KR_ROW_INLINE void EncFirstAt(const unsigned char* row, RowWriter& w) {
        bool present = AlwaysFirst;
        for (int i = 0; i < W && !present; ++i) present = row[Off + i] != 0;
        if (present) detail::MarkWritten<B>(w, packcore::EncodeBinaryStr(w.cur, row + Off, W));
        detail::EndField<B>(w);
    }
    template <int B = -1>
    static KR_ROW_INLINE void EncNextAt(const unsigned char* row, const unsigned char* prev, RowWriter& w) {
        if (std::memcmp(row + Off, prev + Off, W) != 0)
            detail::MarkWritten<B>(w, packcore::EncodeBinaryStr(w.cur, row + Off, W));
        detail::EndField<B>(w);
    }
    template <int B = -1>
    static KR_ROW_INLINE bool DecFirstAt(unsigned char* out, RowReader& r, const unsigned char* bm) {
        if (detail::Stopped<B>(r)) return false;
        if (detail::Present<B>(r, bm)) return r.Took(packcore::DecodeBinaryStr(r.cur, r.end, out + Off, W));
        std::memset(out + Off, 0, W);
        return true;
    }
    template <int B = -1>
    static KR_ROW_INLINE bool DecNextAt(unsigned char* out, const unsigned char* prev, RowReader& r,
                                        const unsigned char* bm) {
        if (detail::Stopped<B>(r)) return false;
        if (detail::Present<B>(r, bm)) return r.Took(packcore::DecodeBinaryStr(r.cur, r.end, out + Off, W));
        std::memcpy(out + Off, prev + Off, W);
        return true;
    }
    static void TestFill(unsigned char* row, int mode, uint64_t& s) {
        std::memset(row + Off, 0, W);
        if (mode == 0) return;
        for (int i = 0; i < W; ++i) row[Off + i] = static_cast<unsigned char>(detail::NextRandom(s));
    }
};

// A group of consecutive fields at Off, coded by Steps: folded into the row
// coder (detail::FieldSteps) or a call to a shared group coder (detail::CallSteps).
template <int Off, int Size, int Bits, int MaxWire, class Steps, void (*Fill)(unsigned char*, int, uint64_t&)>
struct InlineGroup {
    static constexpr int kOffset = Off;
    static constexpr int kWidth = Size;
    static constexpr int kBits = Bits;
    static constexpr int kEncBits = Bits;
    static constexpr int kMaxWire = MaxWire;
    static constexpr bool kFills = Steps::kFills;
    static KR_ROW_INLINE void EncFirst(const unsigned char* row, RowWriter& w) { Steps::Enc(row + Off, nullptr, w); }
    static KR_ROW_INLINE void EncNext(const unsigned char* row, const unsigned char* prev, RowWriter& w) {
        Steps::Enc(row + Off, prev + Off, w);
    }
    static KR_ROW_INLINE bool DecFirst(unsigned char* out, RowReader& r) {
        if (r.Stop()) return false;
        Steps::Dec(out + Off, nullptr, r);
        return r.error == 0;
    }
    static KR_ROW_INLINE bool DecNext(unsigned char* out, const unsigned char* prev, RowReader& r) {
        if (r.Stop()) return false;
        Steps::Dec(out + Off, prev + Off, r);
        return r.error == 0;
    }
    static void TestFill(unsigned char* row, int mode, uint64_t& s) { Fill(row + Off, mode, s); }
};

namespace detail {
// Steps that call one of the shared group coders of RowCore.h.
template <int (*EncFn)(const void*, const void*, RowWriter&), int (*DecFn)(void*, const void*, RowReader&),
          bool Fills>
struct CallSteps {
    static constexpr bool kFills = Fills;
    static KR_ROW_INLINE void Enc(const unsigned char* g, const unsigned char* p, RowWriter& w) { EncFn(g, p, w); }
    static KR_ROW_INLINE void Dec(unsigned char* g, const unsigned char* p, RowReader& r) { DecFn(g, p, r); }
};
}  // namespace detail

// A group coded by one of the shared group coders of RowCore.h.
// Fills: the group coder writes every byte of the group once the sender's field count covers its fields.
template <int Off, int Size, int Bits, int MaxWire, int (*Enc)(const void*, const void*, RowWriter&),
          int (*Dec)(void*, const void*, RowReader&), void (*Fill)(unsigned char*, int, uint64_t&),
          bool Fills = false>
using Group = InlineGroup<Off, Size, Bits, MaxWire, detail::CallSteps<Enc, Dec, Fills>, Fill>;

namespace detail {
void FillCommonBlock(unsigned char* block, int mode, uint64_t& s);
void FillSecurityCode(unsigned char* code, int mode, uint64_t& s);
void FillTextTriple(unsigned char* triple, int mode, uint64_t& s);

// Fields coded one after the other inside a group (offsets relative to it).
template <class... F>
struct FieldSteps {
    static constexpr bool kFills = (F::kFills && ...);
    static KR_ROW_INLINE void Enc(const unsigned char* g, const unsigned char* p, RowWriter& w) {
        if (p != nullptr) {
            (F::EncNext(g, p, w), ...);
        } else {
            (F::EncFirst(g, w), ...);
        }
    }
    static KR_ROW_INLINE void Dec(unsigned char* g, const unsigned char* p, RowReader& r) {
        if (p != nullptr) {
            (void)(F::DecNext(g, p, r) && ...);
        } else {
            (void)(F::DecFirst(g, r) && ...);
        }
    }
    static void Fill(unsigned char* g, int mode, uint64_t& s) { (F::TestFill(g, mode, s), ...); }
};

using CommonBlockSteps =
    FieldSteps<Txt<0, 8>, Txt<8, 16>, Txt<24, 16>, Txt<40, 32>, Txt<72, 16>, Txt<88, 64>, Bin<152, 64>, I32<216>>;
using TextTripleSteps = FieldSteps<Txt<0, 8>, Txt<8, 10>, Txt<18, 22>>;

// The security code's two fields (see EncodeSecurityCode).
KR_ROW_INLINE void EncodeSecurityCodeSteps(const char* c, const char* p, RowWriter& w) {
    const unsigned char* uc = reinterpret_cast<const unsigned char*>(c);
    const unsigned char* up = reinterpret_cast<const unsigned char*>(p);
    // The prefix's form is only worked out when it is sent: a first row with a prefix, a change.
    const bool prefixPresent = p ? TextsDiffer(uc, up, 3) : c[0] != 0;
    if (prefixPresent) {
        char form[4] = {0, 0, 0, 0};
        form[0] = SecurityPrefixLetter(c);
        if (form[0] == 0) {
            for (int i = 0; i < 3 && c[i] != 0; ++i) form[i] = c[i];
        }
        Wrote(w, packcore::EncodeStringField(w.cur, form, 3));
    }
    ++w.bit;
    const bool restPresent = p ? TextsDiffer(uc + 3, up + 3, 21) : c[3] != 0;
    if (restPresent) Wrote(w, packcore::EncodeStringField(w.cur, c + 3, 21));
    ++w.bit;
}

// The security code's two fields (see EncodeSecurityCode / DecodeSecurityCode). Each part read or restored
// fills its bytes: an absent first-row part and an empty prefix are zeros.
KR_ROW_INLINE void DecodeSecurityCodeSteps(char* c, const char* p, RowReader& r) {
    if (r.Stop()) return;
    if (ReadPresenceBit(r)) {
        char holder[4] = {0, 0, 0, 0};
        if (!r.Took(packcore::DecodeString(r.cur, r.end, holder, 3))) return;
        // A prefix that was read is kept even when the sender's field count ends before the remainder.
        const char* full = holder[1] == 0 ? SecurityPrefixOfLetter(holder[0]) : nullptr;
        std::memcpy(c, full != nullptr ? full : holder, 3);  // holder is zero-padded
    } else if (p != nullptr) {
        std::memcpy(c, p, 3);
    } else {
        std::memset(c, 0, 3);
    }
    if (r.Stop()) return;
    if (ReadPresenceBit(r)) {
        std::memset(c + 3, 0, 21);
        r.Took(packcore::DecodeString(r.cur, r.end, c + 3, 21));
    } else if (p != nullptr) {
        std::memcpy(c + 3, p + 3, 21);
    } else {
        std::memset(c + 3, 0, 21);
    }
}
}  // namespace detail

namespace detail {
// The security code, coded inline.
struct SecurityCodeSteps {
    static constexpr bool kFills = true;
    static KR_ROW_INLINE void Enc(const unsigned char* g, const unsigned char* p, RowWriter& w) {
        EncodeSecurityCodeSteps(reinterpret_cast<const char*>(g), reinterpret_cast<const char*>(p), w);
    }
    static KR_ROW_INLINE void Dec(unsigned char* g, const unsigned char* p, RowReader& r) {
        DecodeSecurityCodeSteps(reinterpret_cast<char*>(g), reinterpret_cast<const char*>(p), r);
    }
};
}  // namespace detail

// The common block (eight fields) stays a call: it stands once in a request.
template <int Off>
using Common = Group<Off, kCommonBlockSize, kCommonBlockFields, 8 + 16 + 16 + 32 + 16 + 64 + 64 + PACKCORE_MAX_INT32,
                     EncodeCommonBlock, DecodeCommonBlock, detail::FillCommonBlock, detail::CommonBlockSteps::kFills>;
template <int Off>
using SecCode = InlineGroup<Off, kSecurityCodeSize, kSecurityCodeFields, 3 + 21, detail::SecurityCodeSteps,
                            detail::FillSecurityCode>;
template <int Off>
using Triple = InlineGroup<Off, kTextTripleSize, kTextTripleFields, 8 + 10 + 22, detail::TextTripleSteps,
                           detail::FillTextTriple>;

// A typed field: present when non-zero (non-empty) or different from the
// previous row; coded by EncodeTypedField / DecodeTypedField.
template <int Off, int Type, int MaxLen = 0, int Dec = 0>
struct Typed {
    static_assert(Type >= kTypedDouble && Type <= kTypedText, "type code 0..4");
    static constexpr int kOffset = Off;
    static constexpr int kWidth = Type == kTypedDouble  ? 8
                                  : Type == kTypedInt32 ? 4
                                  : Type == kTypedInt64 ? 8
                                  : Type == kTypedChar  ? 1
                                                        : MaxLen;
    static constexpr int kBits = 1;
    static constexpr int kEncBits = 1;
    static constexpr int kMaxWire = TypedFieldMaxWidth(Type, MaxLen);
    static constexpr bool kFills = false;  // a text's bytes behind its terminator are left
    static KR_ROW_INLINE void EncFirst(const unsigned char* row, RowWriter& w) {
        EncodeTypedField(Type, row + Off, nullptr, MaxLen, Dec, w, nullptr);
    }
    static KR_ROW_INLINE void EncNext(const unsigned char* row, const unsigned char* prev, RowWriter& w) {
        EncodeTypedField(Type, row + Off, prev + Off, MaxLen, Dec, w, nullptr);
    }
    static KR_ROW_INLINE bool DecFirst(unsigned char* out, RowReader& r) {
        if (r.Stop()) return false;
        return DecodeTypedField(Type, out + Off, nullptr, MaxLen, Dec, r, nullptr) == 0;
    }
    static KR_ROW_INLINE bool DecNext(unsigned char* out, const unsigned char* prev, RowReader& r) {
        if (r.Stop()) return false;
        return DecodeTypedField(Type, out + Off, prev + Off, MaxLen, Dec, r, nullptr) == 0;
    }
    static void TestFill(unsigned char* row, int mode, uint64_t& s);
};

// A field that only the decoder knows.
template <class F>
struct DecodeOnly {
    static constexpr int kOffset = F::kOffset;
    static constexpr int kWidth = F::kWidth;
    static constexpr int kBits = F::kBits;
    static constexpr int kEncBits = 0;
    static constexpr int kMaxWire = 0;
    static constexpr bool kFills = detail::Fills<F>::value;
    static KR_ROW_INLINE void EncFirst(const unsigned char*, RowWriter&) {}
    static KR_ROW_INLINE void EncNext(const unsigned char*, const unsigned char*, RowWriter&) {}
    static KR_ROW_INLINE bool DecFirst(unsigned char* out, RowReader& r) { return F::DecFirst(out, r); }
    static KR_ROW_INLINE bool DecNext(unsigned char* out, const unsigned char* prev, RowReader& r) {
        return F::DecNext(out, prev, r);
    }
    // The encoder never sends it, so a decoded row holds 0 there.
    static void TestFill(unsigned char* row, int, uint64_t&) { std::memset(row + kOffset, 0, kWidth); }
};

// ---------------------------------------------------------------------------
// A layout: the record, the field count the encoder stores, the fields in bit
// order.

namespace detail {
template <int n>
struct Placement {
    int off[n > 0 ? n : 1];
    int wid[n > 0 ? n : 1];
};
template <int n>
constexpr bool PlacedInOrder(const Placement<n>& p, int size) {
    for (int i = 0; i < n; ++i) {
        if (p.off[i] < 0 || p.wid[i] < 0) return false;
        const int limit = i + 1 < n ? p.off[i + 1] : size;
        if (p.off[i] + p.wid[i] > limit) return false;
    }
    return true;
}
// The first bit of each field, from the bits of the fields before it.
template <size_t n>
constexpr std::array<int, n> BitStarts(std::array<int, n> bits) {
    int at = 0;
    for (size_t i = 0; i < n; ++i) {
        const int b = bits[i];
        bits[i] = at;
        at += b;
    }
    return bits;
}

template <class F, class = void>
struct HasFixedBits : std::false_type {};
template <class F>
struct HasFixedBits<F, std::void_t<decltype(F::kFixedBits)>> : std::bool_constant<F::kFixedBits> {};

// A field at its compile-time bits: EB the encoder's first bit, DB the decoder's. Descriptors without
// compile-time steps run their general steps with the running index set to their first bit.
template <class F, int EB, int DB, bool = HasFixedBits<F>::value>
struct AtBits {
    static KR_ROW_INLINE void EncFirst(const unsigned char* row, RowWriter& w) {
        w.bit = EB;
        F::EncFirst(row, w);
    }
    static KR_ROW_INLINE void EncNext(const unsigned char* row, const unsigned char* prev, RowWriter& w) {
        w.bit = EB;
        F::EncNext(row, prev, w);
    }
    static KR_ROW_INLINE bool DecFirst(unsigned char* out, RowReader& r, const unsigned char*) {
        r.field = DB;
        return F::DecFirst(out, r);
    }
    static KR_ROW_INLINE bool DecNext(unsigned char* out, const unsigned char* prev, RowReader& r,
                                      const unsigned char*) {
        r.field = DB;
        return F::DecNext(out, prev, r);
    }
};
template <class F, int EB, int DB>
struct AtBits<F, EB, DB, true> {
    static KR_ROW_INLINE void EncFirst(const unsigned char* row, RowWriter& w) { F::template EncFirstAt<EB>(row, w); }
    static KR_ROW_INLINE void EncNext(const unsigned char* row, const unsigned char* prev, RowWriter& w) {
        F::template EncNextAt<EB>(row, prev, w);
    }
    static KR_ROW_INLINE bool DecFirst(unsigned char* out, RowReader& r, const unsigned char* bm) {
        return F::template DecFirstAt<DB>(out, r, bm);
    }
    static KR_ROW_INLINE bool DecNext(unsigned char* out, const unsigned char* prev, RowReader& r,
                                      const unsigned char* bm) {
        return F::template DecNextAt<DB>(out, prev, r, bm);
    }
};

// The steps of a row whose sender's field count or bitmap stops short of the layout's fields (an older or
// newer peer): rare, so each field's step is a small function of its own, shared by every layout of the unit
// that has the same field, rather than a second copy of the whole row folded into each decoder. A row that
// carries every field takes the folded steps above.
template <class F>
KR_ROW_OUTLINE bool DecFirstAnyCount(unsigned char* out, RowReader& r) {
    return F::DecFirst(out, r);
}
template <class F>
KR_ROW_OUTLINE bool DecNextAnyCount(unsigned char* out, const unsigned char* prev, RowReader& r) {
    return F::DecNext(out, prev, r);
}

template <int n>
constexpr bool Covers(const Placement<n>& p, int size) {
    if (n == 0) return size == 0;
    if (p.off[0] != 0) return false;
    for (int i = 0; i < n; ++i) {
        const int next = i + 1 < n ? p.off[i + 1] : size;
        if (p.off[i] + p.wid[i] != next) return false;
    }
    return true;
}
}  // namespace detail

template <class Rec, int N, class... F>
struct Layout {
    using Record = Rec;
    static constexpr int kFieldCount = N;
    static constexpr int kRecordSize = static_cast<int>(sizeof(Rec));
    static constexpr int kBitmapBytes = BitmapBytes(N);
    static constexpr int kEncodedBits = (0 + ... + F::kEncBits);
    static constexpr int kDecodedBits = (0 + ... + F::kBits);
    static constexpr int kMaxEncoded = kBitmapBytes + (0 + ... + F::kMaxWire);
    static constexpr int kFields = static_cast<int>(sizeof...(F));
    static constexpr detail::Placement<sizeof...(F)> kPlacement = {{F::kOffset...}, {F::kWidth...}};
    static constexpr bool kCoversRecord = detail::Covers(kPlacement, kRecordSize);
    // The sender's field count from which the decoder writes every byte of the record (every field is then
    // read or restored, and each field fills its bytes), or kNeverFills.
    static constexpr int kFillsFrom = kCoversRecord && (detail::Fills<F>::value && ...) ? kDecodedBits : kNeverFills;

    static_assert(N >= 1, "a layout has at least one field");
    static_assert(kEncodedBits <= N, "the fields use more presence bits than the layout's field count");
    static_assert(detail::PlacedInOrder(kPlacement, kRecordSize),
                  "fields must lie inside the record, in increasing and non-overlapping order");

    static constexpr std::array<int, sizeof...(F)> kEncStart = detail::BitStarts<sizeof...(F)>({F::kEncBits...});
    static constexpr std::array<int, sizeof...(F)> kDecStart = detail::BitStarts<sizeof...(F)>({F::kBits...});
    // Bitmap bytes that hold every bit the decoder reads.
    static constexpr int kDecodedBitmapBytes = BitmapBytes(kDecodedBits);

    // Every field at its compile-time bits.
    template <size_t... I>
    static KR_ROW_INLINE void EncodeFields(const unsigned char* r, const unsigned char* p, RowWriter& w,
                                           std::index_sequence<I...>) {
        if (p != nullptr) {
            (detail::AtBits<F, kEncStart[I], kDecStart[I]>::EncNext(r, p, w), ...);
        } else {
            (detail::AtBits<F, kEncStart[I], kDecStart[I]>::EncFirst(r, w), ...);
        }
    }
    template <size_t... I>
    static KR_ROW_INLINE void DecodeFields(unsigned char* o, const unsigned char* p, RowReader& r,
                                           const unsigned char* bm, std::index_sequence<I...>) {
        if (p != nullptr) {
            (void)(detail::AtBits<F, kEncStart[I], kDecStart[I]>::DecNext(o, p, r, bm) && ...);
        } else {
            (void)(detail::AtBits<F, kEncStart[I], kDecStart[I]>::DecFirst(o, r, bm) && ...);
        }
    }

    static int Encode(const void* row, const void* prev, unsigned char** cursor, int* byteCount,
                      void* fieldCountWord) {
        if (fieldCountWord != nullptr) PutWord(fieldCountWord, N);
        unsigned char* const start = *cursor;
        RowWriter w = BeginRow(start, N);
        EncodeFields(static_cast<const unsigned char*>(row), static_cast<const unsigned char*>(prev), w,
                     std::index_sequence_for<F...>());
        *cursor = w.cur;
        if (byteCount != nullptr) *byteCount += static_cast<int>(w.cur - start);
        return 0;
    }

    static int Decode(void* out, const void* prev, const unsigned char* data, int length, int fieldCount) {
        RowReader r = BeginRead(data, length, fieldCount);
        unsigned char* o = static_cast<unsigned char*>(out);
        const unsigned char* p = static_cast<const unsigned char*>(prev);
        if (fieldCount >= kDecodedBits && r.bitmapLen >= kDecodedBitmapBytes) {
            // Every field is read and every presence bit is in the bitmap: the bits are tested at their
            // compile-time places in a copy of the bitmap bytes, read once.
            unsigned char bm[kDecodedBitmapBytes > 0 ? kDecodedBitmapBytes : 1];
            std::memcpy(bm, r.bitmap, static_cast<size_t>(kDecodedBitmapBytes));
            DecodeFields(o, p, r, bm, std::index_sequence_for<F...>());
            return r.error;
        }
        return DecodeShort(o, p, r);
    }

    // A row whose sender's field count or bitmap stops short of the fields: rare, kept out of Decode so that
    // the folded steps above are generated as if it were not there.
    static KR_ROW_OUTLINE int DecodeShort(unsigned char* o, const unsigned char* p, RowReader& r) {
        if (p != nullptr) {
            (void)(detail::DecNextAnyCount<F>(o, p, r) && ...);
        } else {
            (void)(detail::DecFirstAnyCount<F>(o, r) && ...);
        }
        return r.error;
    }

    // Fills a record for the generated test tables: mode 0 every field at its
    // first-row default, mode 1 every field at an edge or random value.
    static void TestFill(void* row, int mode, uint64_t& s) {
        unsigned char* r = static_cast<unsigned char*>(row);
        (F::TestFill(r, mode, s), ...);
    }
    // Re-fills one field (index in the list) with mode.
    static void TestFillField(void* row, int field, int mode, uint64_t& s) {
        unsigned char* r = static_cast<unsigned char*>(row);
        int i = 0;
        ((i++ == field ? F::TestFill(r, mode, s) : void()), ...);
    }
    // The first presence bit of each field in the list.
    static constexpr int FirstBit(int field) {
        const int bits[] = {F::kBits...};
        int b = 0;
        for (int i = 0; i < field; ++i) b += bits[i];
        return b;
    }
};

#define KR_ROW_CHECK_OFFSET(Rec, member, off) \
    static_assert(offsetof(Rec, member) == (off), #Rec "::" #member " is not at offset " #off)

#define KR_DECLARE_ROW_ENCODER(Name) \
    int Encode##Name(const void* row, const void* prev, unsigned char** cursor, int* byteCount, void* fieldCountWord)
#define KR_DECLARE_ROW_DECODER(Name) \
    int Decode##Name(void* out, const void* prev, const unsigned char* data, int length, int fieldCount)
#define KR_DECLARE_ROW_CODERS(Name) \
    KR_DECLARE_ROW_ENCODER(Name);   \
    KR_DECLARE_ROW_DECODER(Name)

#define KR_DEFINE_ROW_ENCODER(Name, L)                                                                   \
    KR_DECLARE_ROW_ENCODER(Name) { return L::Encode(row, prev, cursor, byteCount, fieldCountWord); } \
    static_assert(true, "")
#define KR_DEFINE_ROW_DECODER(Name, L)                                                    \
    KR_DECLARE_ROW_DECODER(Name) { return L::Decode(out, prev, data, length, fieldCount); } \
    static_assert(true, "")
#define KR_DEFINE_ROW_CODERS(Name, L) \
    KR_DEFINE_ROW_ENCODER(Name, L);   \
    KR_DEFINE_ROW_DECODER(Name, L)

// The signatures of every generated coder, for dispatch tables.
using RowEncoderFn = int (*)(const void* row, const void* prev, unsigned char** cursor, int* byteCount,
                             void* fieldCountWord);
using RowDecoderFn = int (*)(void* out, const void* prev, const unsigned char* data, int length, int fieldCount);

// ---------------------------------------------------------------------------
// Test fills of the numeric and typed descriptors.

namespace detail {
template <class T>
inline T EdgeValue(uint64_t& s, long long c) {
    const uint64_t k = NextRandom(s);
    if constexpr (std::is_same<T, char>::value) {
        const char picks[] = {'0', '1', 'A', 0, static_cast<char>(0xB0), static_cast<char>(k >> 8)};
        return picks[k % 6];
    } else {
        switch (k % 9) {
            case 0: return static_cast<T>(0);
            case 1: return static_cast<T>(c);
            case 2: return Add<T>(static_cast<T>(c), T(1));
            case 3: return Sub<T>(static_cast<T>(c), T(1));
            case 4: return std::numeric_limits<T>::min();
            case 5: return std::numeric_limits<T>::max();
            case 6: return static_cast<T>(-1);
            default: return static_cast<T>(NextRandom(s) >> (k % 60));
        }
    }
}
template <class Rule>
struct RuleConst {
    static constexpr long long kC = 0;
};
template <long long C>
struct RuleConst<Dflt<C>> {
    static constexpr long long kC = C;
};
template <long long C>
struct RuleConst<Delta<C>> {
    static constexpr long long kC = C;
};
template <long long C>
struct RuleConst<Const<C>> {
    static constexpr long long kC = C;
};
template <long long C>
struct RuleConst<FirstMinus<C>> {
    static constexpr long long kC = C;
};
inline double DecimalValue(uint64_t& s, int dec) {
    static const double p10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const uint64_t k = NextRandom(s);
    const int d = dec < 0 ? 0 : (dec > 9 ? 9 : dec);
    switch (k % 6) {
        case 0: return 0.0;
        case 1: return 1.0;
        case 2: return -static_cast<double>((k >> 8) % 100000000) / p10[d];
        case 3: return static_cast<double>((k >> 8) % 1000000000000ull) / p10[d];
        default: return static_cast<double>(static_cast<int64_t>(k >> 12) % 2000000000) / p10[d];
    }
}
}  // namespace detail

template <class T, int Off, class Rule, int D1, int D2>
void Num<T, Off, Rule, D1, D2>::TestFill(unsigned char* row, int mode, uint64_t& s) {
    T v;
    if (mode == 0) {
        v = Ops::AbsentFirst(row);
    } else if constexpr (std::is_same<T, double>::value) {
        v = detail::DecimalValue(s, D1 < D2 ? D1 : D2);
        if (v == 0.0) v = 0.0;  // never -0.0: it codes as 0.0
        // A first row cannot carry what FirstAbove drops.
        if (detail::IsFirstAbove<Rule>::value && v < 1.0) v = 0.0;
    } else if constexpr (detail::IsSameRow<Rule>::value) {
        v = (detail::NextRandom(s) % 3 == 0) ? Ops::AbsentFirst(row) : detail::EdgeValue<T>(s, 0);
    } else {
        v = detail::EdgeValue<T>(s, detail::RuleConst<Rule>::kC);
    }
    detail::Store<T>(row + Off, v);
}

template <int Off, int Type, int MaxLen, int Dec>
void Typed<Off, Type, MaxLen, Dec>::TestFill(unsigned char* row, int mode, uint64_t& s) {
    std::memset(row + Off, 0, kWidth);
    if (mode == 0) return;
    switch (Type) {
        case kTypedDouble: detail::Store<double>(row + Off, detail::DecimalValue(s, Dec) + 0.0); break;
        case kTypedInt32: detail::Store<int32_t>(row + Off, detail::EdgeValue<int32_t>(s, 0)); break;
        case kTypedInt64: detail::Store<int64_t>(row + Off, detail::EdgeValue<int64_t>(s, 0)); break;
        case kTypedChar: row[Off] = static_cast<unsigned char>(detail::EdgeValue<char>(s, 0)); break;
        default:
            if (MaxLen > 0) Txt<Off, (MaxLen > 0 ? MaxLen : 1)>::TestFill(row, 1, s);
            break;
    }
}

}  // namespace row
}  // namespace kr
