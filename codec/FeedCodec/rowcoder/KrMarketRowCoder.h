// Field descriptors the two market codecs (FeedCodec, TickCodec) add to the
// row layouts of RowLayout.h, and the record-set coders they share.
//
// Market rows use the core's descriptors for most fields (I32, I64, Dbl with 3
// decimals, Chr, Txt; Delta<20130101> for dates, Delta<93000000> for times;
// SameRow<X> for a field coded relative to another field of the same row) and
// add:
//
//   U32<off, Rule>        unsigned 32-bit field, UINT32 primitive (prices,
//                         volumes; with SameRow<X> a price relative to X,
//                         sent as the difference modulo 2^32)
//   Ladder<off, X, n>     n price levels of one book side (n bits). Level 0 is
//                         predicted as X (first row) or X plus the previous
//                         row's distance of level 0 from X; level 1 as
//                         2*level0 - X; level k as 2*level(k-1) - level(k-2).
//                         A level that differs from its prediction is sent as
//                         UINT32 of level - X; an absent level is its prediction.
//   Flag<off>             one byte whose presence bit alone is the value:
//                         present when the byte is not 0; read back as 1 or 0.
//   Block<off, lenOff>    a file block of 32768 bytes, always present: the
//                         byte count min(max(int32 at lenOff, 0), 32768) as
//                         UINT32, then that many bytes. The reader refuses a
//                         count above 32768 or past the row's end and zeroes
//                         the block when the field is absent.
//   Status<off, T>        eight one-character fields (absent value 0) followed
//                         by a T (int32 or uint32) that lies over the last four
//                         of them: 9 bits. The writer codes the eight bytes and
//                         then the number; the reader decodes them in the same
//                         order, so the number ends up in its four bytes.
//   Ordered<lo, hi, F...> the descriptors F..., coded in the listed order, that
//                         together fill bytes [lo, hi) of the record (for a base
//                         field coded before fields at lower offsets that refer
//                         to it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "RecordSet.h"
#include "RowLayout.h"

namespace kr {
namespace row {
namespace detail {

// Unsigned 32-bit fields of the market rows travel as UINT32.
template <>
struct Prim<uint32_t> {
    static constexpr int kMax = PACKCORE_MAX_UINT32;
    static KR_ROW_INLINE int Put(unsigned char* d, uint32_t v, int) { return packcore::EncodeUInt32(d, v); }
    static KR_ROW_INLINE int Get(const unsigned char* s, const unsigned char* e, uint32_t* v, int) {
        return packcore::DecodeUInt32(s, e, v);
    }
};

}  // namespace detail
}  // namespace row
}  // namespace kr

namespace krmkt {

using namespace kr::row;

constexpr int kDecimals = 3;  // every double of the market protocols
constexpr int kBlockBytes = 32768;
constexpr int kRowPrefixMax = PACKCORE_MAX_UINT32;

template <int Off, class Rule = Dflt<>>
using U32 = Num<uint32_t, Off, Rule>;
template <int Off>
using MDbl = Dbl<Off, kDecimals>;
template <int Off>
using Date = I32<Off, Delta<20130101>>;
template <int Off>
using Time = I32<Off, Delta<93000000>>;
template <int Off>
using Chr0 = Chr<Off, Dflt<0>>;
template <int Off, int X>
using RelI32 = I32<Off, SameRow<X>>;
template <int Off, int X>
using RelU32 = U32<Off, SameRow<X>>;
template <int Off, int X>
using RelI64 = I64<Off, SameRow<X>>;

template <int Off, int X, int N>
struct Ladder : detail::PlainEntries<Ladder<Off, X, N>> {
    static_assert(N >= 1, "a ladder has at least one level");
    static constexpr int kOffset = Off;
    static constexpr int kWidth = 4 * N;
    static constexpr int kBits = N;
    static constexpr int kEncBits = N;
    static constexpr int kMaxWire = N * PACKCORE_MAX_UINT32;

    using L = detail::Prim<uint32_t>;
    static KR_ROW_INLINE uint32_t At(const unsigned char* row, int off) { return detail::Load<uint32_t>(row + off); }
    // Prediction of level k of row, from the levels of row before it.
    template <bool First>
    static KR_ROW_INLINE uint32_t Predict(const unsigned char* row, const unsigned char* prev, int k) {
        const uint32_t x = At(row, X);
        if (k == 0) return First ? x : x + (At(prev, Off) - At(prev, X));
        if (k == 1) return 2u * At(row, Off) - x;
        return 2u * At(row, Off + 4 * (k - 1)) - At(row, Off + 4 * (k - 2));
    }
    static constexpr bool kFixedBits = true;

    // Level k, its bit B + k (or the running index).
    template <bool First, int B, int k>
    static KR_ROW_INLINE void EncLevel(const unsigned char* row, const unsigned char* prev, RowWriter& w,
                                       uint32_t x) {
        const uint32_t v = At(row, Off + 4 * k);
        if (v != Predict<First>(row, prev, k)) detail::MarkWritten<detail::BitOf<B, k>()>(w, L::Put(w.cur, v - x, 0));
        detail::EndField<B>(w);
    }
    template <bool First, int B, int k>
    static KR_ROW_INLINE bool DecLevel(unsigned char* out, const unsigned char* prev, RowReader& r,
                                       const unsigned char* bm, uint32_t x) {
        if (detail::Stopped<B>(r)) return false;
        uint32_t v;
        if (detail::Present<detail::BitOf<B, k>()>(r, bm)) {
            uint32_t d = 0;
            if (!r.Took(L::Get(r.cur, r.end, &d, 0))) return false;
            v = x + d;
        } else {
            v = Predict<First>(out, prev, k);
        }
        detail::Store<uint32_t>(out + Off + 4 * k, v);
        return true;
    }
    template <bool First, int B, int... k>
    static KR_ROW_INLINE void Enc(const unsigned char* row, const unsigned char* prev, RowWriter& w,
                                  std::integer_sequence<int, k...>) {
        const uint32_t x = At(row, X);
        (EncLevel<First, B, k>(row, prev, w, x), ...);
    }
    template <bool First, int B, int... k>
    static KR_ROW_INLINE bool Dec(unsigned char* out, const unsigned char* prev, RowReader& r,
                                  const unsigned char* bm, std::integer_sequence<int, k...>) {
        const uint32_t x = At(out, X);
        return (DecLevel<First, B, k>(out, prev, r, bm, x) && ...);
    }
    using Levels = std::make_integer_sequence<int, N>;
    template <int B = -1>
    static KR_ROW_INLINE void EncFirstAt(const unsigned char* row, RowWriter& w) {
        Enc<true, B>(row, nullptr, w, Levels());
    }
    template <int B = -1>
    static KR_ROW_INLINE void EncNextAt(const unsigned char* row, const unsigned char* prev, RowWriter& w) {
        Enc<false, B>(row, prev, w, Levels());
    }
    template <int B = -1>
    static KR_ROW_INLINE bool DecFirstAt(unsigned char* out, RowReader& r, const unsigned char* bm) {
        return Dec<true, B>(out, nullptr, r, bm, Levels());
    }
    template <int B = -1>
    static KR_ROW_INLINE bool DecNextAt(unsigned char* out, const unsigned char* prev, RowReader& r,
                                        const unsigned char* bm) {
        return Dec<false, B>(out, prev, r, bm, Levels());
    }
    static void TestFill(unsigned char* row, int mode, uint64_t& s) {
        for (int k = 0; k < N; ++k)
            detail::Store<uint32_t>(row + Off + 4 * k, mode == 0 ? 0u : uint32_t(detail::NextRandom(s) % 5 ? 10000u + 10u * k : 0u));
    }
};

template <int Off>
struct Flag : detail::PlainEntries<Flag<Off>> {
    static constexpr int kOffset = Off;
    static constexpr int kWidth = 1;
    static constexpr int kBits = 1;
    static constexpr int kEncBits = 1;
    static constexpr int kMaxWire = 0;
    static constexpr bool kFixedBits = true;

    template <int B = -1>
    static KR_ROW_INLINE void EncFirstAt(const unsigned char* row, RowWriter& w) {
        if (row[Off] != 0) detail::MarkPresent<B>(w);
        detail::EndField<B>(w);
    }
    template <int B = -1>
    static KR_ROW_INLINE void EncNextAt(const unsigned char* row, const unsigned char*, RowWriter& w) {
        EncFirstAt<B>(row, w);
    }
    template <int B = -1>
    static KR_ROW_INLINE bool DecFirstAt(unsigned char* out, RowReader& r, const unsigned char* bm) {
        if (detail::Stopped<B>(r)) return false;
        out[Off] = detail::Present<B>(r, bm) ? 1 : 0;
        return true;
    }
    template <int B = -1>
    static KR_ROW_INLINE bool DecNextAt(unsigned char* out, const unsigned char*, RowReader& r,
                                        const unsigned char* bm) {
        return DecFirstAt<B>(out, r, bm);
    }
    static void TestFill(unsigned char* row, int mode, uint64_t& s) {
        row[Off] = mode == 0 ? 0 : static_cast<unsigned char>(detail::NextRandom(s) & 1);
    }
};

template <int Off, int LenOff>
struct Block {
    static constexpr int kOffset = Off;
    static constexpr int kWidth = kBlockBytes;
    static constexpr int kBits = 1;
    static constexpr int kEncBits = 1;
    static constexpr int kMaxWire = PACKCORE_MAX_UINT32 + kBlockBytes;

    static KR_ROW_INLINE int Length(const unsigned char* row) {
        const int32_t n = detail::Load<int32_t>(row + LenOff);
        return n < 0 ? 0 : (n > kBlockBytes ? kBlockBytes : n);
    }
    static KR_ROW_INLINE void EncFirst(const unsigned char* row, RowWriter& w) {
        const int n = Length(row);
        const int pw = packcore::EncodeUInt32(w.cur, static_cast<uint32_t>(n));
        Wrote(w, pw + packcore::EncodeBinaryStr(w.cur + pw, row + Off, n));
        ++w.bit;
    }
    static KR_ROW_INLINE void EncNext(const unsigned char* row, const unsigned char*, RowWriter& w) { EncFirst(row, w); }
    static KR_ROW_INLINE bool DecFirst(unsigned char* out, RowReader& r) {
        if (r.Stop()) return false;
        if (!ReadPresenceBit(r)) {
            std::memset(out + Off, 0, kBlockBytes);
            return true;
        }
        uint32_t n = 0;
        if (!r.Took(packcore::DecodeUInt32(r.cur, r.end, &n))) return false;
        if (n > static_cast<uint32_t>(kBlockBytes) || n > static_cast<uint32_t>(r.Remaining())) {
            r.error = kRowMalformed;
            return false;
        }
        std::memset(out + Off + n, 0, kBlockBytes - n);
        return r.Took(packcore::DecodeBinaryStr(r.cur, r.end, out + Off, static_cast<int>(n)));
    }
    static KR_ROW_INLINE bool DecNext(unsigned char* out, const unsigned char*, RowReader& r) { return DecFirst(out, r); }
    static void TestFill(unsigned char* row, int mode, uint64_t& s) {
        const int n = mode == 0 ? 0 : static_cast<int>(detail::NextRandom(s) % 64);
        std::memset(row + Off, 0, kBlockBytes);
        for (int i = 0; i < n; ++i) row[Off + i] = static_cast<unsigned char>(detail::NextRandom(s));
        detail::Store<int32_t>(row + LenOff, n);
    }
};

template <int Off, class T>
struct Status : detail::PlainEntries<Status<Off, T>> {
    using Chars = Chr0<0>;
    using Tail = Num<T, 4, Dflt<>>;
    static constexpr int kOffset = Off;
    static constexpr int kWidth = 8;
    static constexpr int kBits = 9;
    static constexpr int kEncBits = 9;
    static constexpr int kMaxWire = 8 * PACKCORE_MAX_CHAR + detail::Prim<T>::kMax;

    static constexpr bool kFixedBits = true;
    using Eight = std::make_integer_sequence<int, 8>;

    template <int B, int... i>
    static KR_ROW_INLINE void EncChars(const unsigned char* row, const unsigned char* prev, RowWriter& w,
                                       std::integer_sequence<int, i...>) {
        if (prev != nullptr) {
            (Chars::template EncNextAt<detail::BitOf<B, i>()>(row + Off + i, prev + Off + i, w), ...);
        } else {
            (Chars::template EncFirstAt<detail::BitOf<B, i>()>(row + Off + i, w), ...);
        }
    }
    template <int B, int... i>
    static KR_ROW_INLINE bool DecChars(unsigned char* out, const unsigned char* prev, RowReader& r,
                                       const unsigned char* bm, std::integer_sequence<int, i...>) {
        if (prev != nullptr)
            return (Chars::template DecNextAt<detail::BitOf<B, i>()>(out + Off + i, prev + Off + i, r, bm) && ...);
        return (Chars::template DecFirstAt<detail::BitOf<B, i>()>(out + Off + i, r, bm) && ...);
    }
    template <int B = -1>
    static KR_ROW_INLINE void EncFirstAt(const unsigned char* row, RowWriter& w) {
        EncChars<B>(row, nullptr, w, Eight());
        Tail::template EncFirstAt<detail::BitOf<B, 8>()>(row + Off, w);
    }
    template <int B = -1>
    static KR_ROW_INLINE void EncNextAt(const unsigned char* row, const unsigned char* prev, RowWriter& w) {
        EncChars<B>(row, prev, w, Eight());
        Tail::template EncNextAt<detail::BitOf<B, 8>()>(row + Off, prev + Off, w);
    }
    template <int B = -1>
    static KR_ROW_INLINE bool DecFirstAt(unsigned char* out, RowReader& r, const unsigned char* bm) {
        return DecChars<B>(out, nullptr, r, bm, Eight()) &&
               Tail::template DecFirstAt<detail::BitOf<B, 8>()>(out + Off, r, bm);
    }
    template <int B = -1>
    static KR_ROW_INLINE bool DecNextAt(unsigned char* out, const unsigned char* prev, RowReader& r,
                                        const unsigned char* bm) {
        return DecChars<B>(out, prev, r, bm, Eight()) &&
               Tail::template DecNextAt<detail::BitOf<B, 8>()>(out + Off, prev + Off, r, bm);
    }
    static void TestFill(unsigned char* row, int mode, uint64_t& s) {
        for (int i = 0; i < 8; ++i) row[Off + i] = mode == 0 ? 0 : static_cast<unsigned char>(detail::NextRandom(s));
    }
};

template <int Lo, int Hi, class... F>
struct Ordered {
    static constexpr int kOffset = Lo;
    static constexpr int kWidth = Hi - Lo;
    static constexpr int kBits = (0 + ... + F::kBits);
    static constexpr int kEncBits = (0 + ... + F::kEncBits);
    static constexpr int kMaxWire = (0 + ... + F::kMaxWire);
    static KR_ROW_INLINE void EncFirst(const unsigned char* row, RowWriter& w) { (F::EncFirst(row, w), ...); }
    static KR_ROW_INLINE void EncNext(const unsigned char* row, const unsigned char* prev, RowWriter& w) {
        (F::EncNext(row, prev, w), ...);
    }
    static KR_ROW_INLINE bool DecFirst(unsigned char* out, RowReader& r) { return (F::DecFirst(out, r) && ...); }
    static KR_ROW_INLINE bool DecNext(unsigned char* out, const unsigned char* prev, RowReader& r) {
        return (F::DecNext(out, prev, r) && ...);
    }
    static void TestFill(unsigned char* row, int mode, uint64_t& s) { (F::TestFill(row, mode, s), ...); }
};

// Bytes of a record that a layout's fields reach (the smallest usable stride).
template <class Lay>
constexpr int Extent() {
    return Lay::kPlacement.off[Lay::kFields - 1] + Lay::kPlacement.wid[Lay::kFields - 1];
}

// Worst-case frame bytes of one row: its length prefix and the row.
template <class Lay>
constexpr size_t WorstRow() {
    return size_t(kRowPrefixMax) + size_t(Lay::kMaxEncoded);
}

// ---------------------------------------------------------------------------
// Record sets: a raw int32 field-count word (0 while the set has no row), then
// each row behind its length prefix, coded against the row before it.

// Writes a set of count rows taken at stride bytes from rows. prefixWidth
// carries the width of the last prefix (a row's prefix slot starts at that
// width). The buffer must hold 4 + count * WorstRow<Lay>() bytes at cur.
template <class Lay>
unsigned char* EncodeSet(unsigned char* cur, const char* rows, int32_t count, int32_t stride, int& prefixWidth) {
    return PutSet(cur, rows, count, size_t(stride), prefixWidth, LayoutRows<Lay>());
}

// Reads a set of count rows into out at stride bytes (stride >= Extent), each
// row cleared before it is decoded. False when the frame ends early or a row
// runs past its prefix.
template <class Lay>
bool DecodeSet(const unsigned char*& cur, const unsigned char* end, unsigned char* out, int32_t count,
               int32_t stride) {
    return TakeSet(cur, end, out, count, size_t(stride), Cleared(LayoutRows<Lay>(), size_t(stride)));
}

}  // namespace krmkt
