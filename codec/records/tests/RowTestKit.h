// Test helpers shared by the row coder tests of every family.
//
//   expected rows   the coded forms of single values (I32, I64, Dbl, Chr, Str)
//                   joined with Cat behind a hand-spelled bitmap, or a Wire
//                   that sets the presence bits itself; Bit reads one back.
//   records         Zero, SetText, SameBytes, V.
//   coding          EncodeRow / EncodeSet code rows as a body coder does (one
//                   field-count word per set, each row against the previous
//                   record); DecodeRow / Decode / DecodeSet read them back from
//                   a heap copy of exactly the row's bytes, so that
//                   AddressSanitizer sees any read past a row.
//                   EncodeRow and EncodeSet take an optional layout first
//                   (EncodeSet<LayoutTradeAns140303>(...)): the row must then
//                   also stay within the layout's worst case. A record type in
//                   that place (EncodeSet<CKRStockReqFun0200>(enc, {a, b}))
//                   only names the rows of a braced list.
//   whole layouts   LayoutCase tables (KR_LAYOUT_CASE) running the generated
//                   tables of RowLayoutTesting.h and whole-row changes;
//                   CheckRoundTrip for layouts whose first-row rules need a
//                   fix-up of the random rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "PackCore.h"
#include "RowLayout.h"
#include "RowLayoutTesting.h"

namespace rowkit {

using Bytes = std::vector<unsigned char>;

template <class T>
struct Same {
    using type = T;
};

// ---------------------------------------------------------------------------
// Expected rows.

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline Bytes I32(int32_t v) {
    unsigned char b[PACKCORE_MAX_INT32];
    return Bytes(b, b + PackCore_Quick_Encode_INT32(b, v));
}
inline Bytes I64(int64_t v) {
    unsigned char b[PACKCORE_MAX_INT64];
    return Bytes(b, b + PackCore_Quick_Encode_INT64(b, v));
}
inline Bytes Dbl(double v, int decimals) {
    unsigned char b[PACKCORE_MAX_DOUBLE];
    return Bytes(b, b + PackCore_Quick_Encode_Double(b, v, decimals));
}
inline Bytes Chr(char c) {
    unsigned char b[PACKCORE_MAX_CHAR];
    return Bytes(b, b + PackCore_Quick_Encode_Char(b, c));
}
inline Bytes Str(const char* s, int maxLen) {
    Bytes b(static_cast<size_t>(maxLen) + 1);
    b.resize(static_cast<size_t>(PackCore_Quick_Encode_String(b.data(), s, maxLen)));
    return b;
}

// The expected coded row: a bitmap for n fields, then the values in the order
// they are added (callers add them in bit order).
class Wire {
  public:
    explicit Wire(int n) : bitmap_(static_cast<size_t>(kr::row::BitmapBytes(n)), 0) { bitmap_.back() = 0x80; }

    Wire& I32(int bit, int32_t v) { return Put(bit, rowkit::I32(v)); }
    Wire& I64(int bit, int64_t v) { return Put(bit, rowkit::I64(v)); }
    Wire& Dbl(int bit, double v, int dec) { return Put(bit, rowkit::Dbl(v, dec)); }
    Wire& Chr(int bit, char v) { return Put(bit, rowkit::Chr(v)); }
    Wire& Str(int bit, const char* v, int maxLen) { return Put(bit, rowkit::Str(v, maxLen)); }

    Bytes Get() const { return Cat({bitmap_, values_}); }

  private:
    Wire& Put(int bit, const Bytes& value) {
        bitmap_.at(static_cast<size_t>(bit / 7)) |= static_cast<unsigned char>(0x40 >> (bit % 7));
        values_.insert(values_.end(), value.begin(), value.end());
        return *this;
    }
    Bytes bitmap_;
    Bytes values_;
};

// Bit i of a coded row's bitmap.
inline bool Bit(const Bytes& row, int i) {
    return static_cast<size_t>(i / 7) < row.size() && (row[static_cast<size_t>(i / 7)] & (0x40 >> (i % 7))) != 0;
}

inline std::string Hex(const Bytes& b) { return kr::rowtest::Hex(b.data(), static_cast<int>(b.size())); }

// ---------------------------------------------------------------------------
// Records.

// A copy of a packed field, for the assertion macros (which bind references).
template <class T>
T V(T v) {
    return v;
}

template <class R>
R Zero() {
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

template <class R>
bool SameBytes(const R& a, const R& b) {
    return std::memcmp(&a, &b, sizeof(R)) == 0;
}

// Copies a text into a field of `width` bytes, zero-filled behind it; a text
// of the field's whole width is left without a terminator.
inline void SetText(char* field, size_t width, const std::string& s) {
    std::memset(field, 0, width);
    std::memcpy(field, s.data(), s.size() < width ? s.size() : width);
}
template <size_t N>
void SetText(char (&field)[N], const std::string& s) {
    SetText(field, N, s);
}

// ---------------------------------------------------------------------------
// Coding rows.

// What the first template argument of EncodeRow / EncodeSet names: a layout
// (its record and worst-case width) or a record alone (no worst case).
template <class T, class = void>
struct LayoutOf {
    using Record = T;
    static constexpr int kMaxEncoded = -1;
};
template <class T>
struct LayoutOf<T, std::void_t<typename T::Record>> {
    using Record = typename T::Record;
    static constexpr int kMaxEncoded = T::kMaxEncoded;
};
template <class T>
using RecordOf = typename LayoutOf<T>::Record;

// One coded row: its bytes (bitmap first) and the field-count word it stored.
struct Coded {
    Bytes bytes;
    int32_t word = 0;
};

// A coded record set: the set's field-count word and one coded row a record.
struct CodedSet {
    int32_t word = 0;
    std::vector<Bytes> rows;
};

// Codes one row against prev (null: the set's first row). Checks that the
// encoder succeeds, that its byte count matches the cursor, that it wrote
// nothing past that count and, given a layout, that it stays within the
// layout's worst case.
template <class L = void, class R = RecordOf<L>>
Coded EncodeRow(kr::row::RowEncoderFn enc, const R& row, const typename Same<R>::type* prev) {
    static_assert(std::is_void<L>::value || std::is_same<RecordOf<L>, R>::value, "a layout of another record");
    const int maxEncoded = LayoutOf<L>::kMaxEncoded;
    const size_t room = sizeof(R) * 2 + 64 + static_cast<size_t>(maxEncoded > 0 ? maxEncoded : 0);
    Bytes buf(room, 0xEE);
    unsigned char* cur = buf.data();
    int count = 0;
    unsigned char word[4] = {0, 0, 0, 0};
    EXPECT_EQ(0, enc(&row, prev, &cur, &count, word));
    const int written = static_cast<int>(cur - buf.data());
    EXPECT_EQ(written, count);
    if (maxEncoded >= 0) {
        EXPECT_LE(written, maxEncoded);
    }
    for (size_t i = static_cast<size_t>(written); i < room; ++i) {
        EXPECT_EQ(0xEE, buf[i]) << "wrote past its row at " << i;
        if (buf[i] != 0xEE) break;
    }
    Coded c;
    c.bytes.assign(buf.begin(), buf.begin() + written);
    c.word = kr::row::GetWord(word);
    return c;
}

// Codes rows as one record set; every row must store the same field count.
template <class L = void, class R = RecordOf<L>>
CodedSet EncodeSet(kr::row::RowEncoderFn enc, const std::vector<R>& rows) {
    CodedSet set;
    for (size_t i = 0; i < rows.size(); ++i) {
        Coded c = EncodeRow<L, R>(enc, rows[i], i ? &rows[i - 1] : nullptr);
        if (i == 0) set.word = c.word;
        EXPECT_EQ(set.word, c.word) << "row " << i << " stored another field count";
        set.rows.push_back(std::move(c.bytes));
    }
    return set;
}

// Decodes one row into out against prev, from a heap copy of exactly its
// bytes. Returns the decoder's result.
template <class R>
int DecodeRow(kr::row::RowDecoderFn dec, R& out, const typename Same<R>::type* prev, const Bytes& bytes,
              int fieldCount) {
    std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    return dec(&out, prev, exact.get(), static_cast<int>(bytes.size()), fieldCount);
}

// Decodes one row into a zero-filled record against prev.
template <class R>
R Decode(kr::row::RowDecoderFn dec, const Bytes& bytes, const typename Same<R>::type* prev, int fieldCount) {
    R out = Zero<R>();
    DecodeRow(dec, out, prev, bytes, fieldCount);
    return out;
}

// Decodes coded rows into a zero-filled array, each against the previous
// decoded record.
template <class R>
std::vector<R> DecodeSet(kr::row::RowDecoderFn dec, const std::vector<Bytes>& rows, int fieldCount) {
    std::vector<R> out(rows.size(), Zero<R>());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(0, DecodeRow(dec, out[i], i ? &out[i - 1] : nullptr, rows[i], fieldCount)) << "row " << i;
    return out;
}

// ---------------------------------------------------------------------------
// Whole layouts.

// A set in which every field changes from one row to the next, then a row
// equal to its predecessor, then a row back at the first-row defaults: each
// must decode to the row that was encoded. Returns "" or the first failure.
template <class L>
std::string CheckWholeRowChanges(kr::row::RowEncoderFn enc, kr::row::RowDecoderFn dec) {
    const size_t size = static_cast<size_t>(L::kRecordSize);
    uint64_t s = 0x5DEECE66Dull;
    std::vector<std::vector<unsigned char>> rows(5, std::vector<unsigned char>(size, 0));
    L::TestFill(rows[0].data(), 1, s);
    for (int i = 1; i <= 2; ++i) {
        // Refill until every field differs from the previous row's.
        for (int f = 0; f < L::kFields; ++f) {
            const int off = L::kPlacement.off[f], wid = L::kPlacement.wid[f];
            for (int tries = 0; tries < 64; ++tries) {
                L::TestFillField(rows[i].data(), f, 1, s);
                if (std::memcmp(rows[i].data() + off, rows[i - 1].data() + off, static_cast<size_t>(wid)) != 0) break;
            }
        }
    }
    rows[3] = rows[2];
    L::TestFill(rows[4].data(), 0, s);
    std::vector<unsigned char> prevOut;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<unsigned char> buf(static_cast<size_t>(L::kMaxEncoded), 0);
        unsigned char* cur = buf.data();
        int len = 0;
        enc(rows[i].data(), i ? rows[i - 1].data() : nullptr, &cur, &len, nullptr);
        std::vector<unsigned char> wire(buf.begin(), buf.begin() + len), out(size, 0);
        if (dec(out.data(), i ? prevOut.data() : nullptr, wire.data(), len, L::kFieldCount) != 0 || out != rows[i])
            return "row " + std::to_string(i) + " did not come back; wire " + kr::rowtest::Hex(wire.data(), len);
        prevOut = out;
    }
    return std::string();
}

// One layout for the generated round-trip tables of RowLayoutTesting.h (with
// the seed given after the coders, if any) and the whole-row changes above.
struct LayoutCase {
    const char* name;
    std::string (*check)();
};
#define KR_LAYOUT_CASE(L, enc, dec, ...)                                                                           \
    {                                                                                                              \
        #L, [] {                                                                                                   \
            return kr::rowtest::CheckLayout<L>(enc, dec, ##__VA_ARGS__) + rowkit::CheckWholeRowChanges<L>(enc, dec); \
        }                                                                                                          \
    }

// A random set of `count` rows over the whole layout: fields at edge values,
// at their defaults, repeated from the previous row or changed one at a
// time. `fix` may adjust a row (first: whether it opens the set) for fields
// whose first-row rule cannot carry every value.
template <class L>
std::vector<typename L::Record> RandomSet(uint64_t seed, int count,
                                          void (*fix)(typename L::Record&, bool first) = nullptr) {
    using Rec = typename L::Record;
    std::vector<Rec> rows(static_cast<size_t>(count), Zero<Rec>());
    uint64_t s = seed | 1;
    for (int i = 0; i < count; ++i) {
        Rec& r = rows[static_cast<size_t>(i)];
        const uint64_t k = kr::row::detail::NextRandom(s) % 5;
        if (i == 0 || k == 0) {
            L::TestFill(&r, 1, s);
        } else if (k == 1) {
            L::TestFill(&r, 0, s);  // every field at its first-row default
        } else {
            r = rows[static_cast<size_t>(i - 1)];
            const int changes = static_cast<int>(kr::row::detail::NextRandom(s) % 4);
            for (int c = 0; c < changes; ++c) {
                const int f = static_cast<int>(kr::row::detail::NextRandom(s) % L::kFields);
                L::TestFillField(&r, f, static_cast<int>(kr::row::detail::NextRandom(s) % 2), s);
            }
        }
        if (fix) fix(r, i == 0);
    }
    return rows;
}

// Codes a random set and reads it back: every record must come back byte for
// byte, every row must carry the layout's field count, and every cut of a row
// must be read without running past it.
template <class L>
void CheckRoundTrip(kr::row::RowEncoderFn enc, kr::row::RowDecoderFn dec, uint64_t seed, int count = 40,
                    void (*fix)(typename L::Record&, bool first) = nullptr) {
    using Rec = typename L::Record;
    const std::vector<Rec> rows = RandomSet<L>(seed, count, fix);
    const CodedSet coded = EncodeSet<L>(enc, rows);
    ASSERT_EQ(L::kFieldCount, coded.word);
    for (const Bytes& row : coded.rows) {
        ASSERT_GE(row.size(), static_cast<size_t>(L::kBitmapBytes));
        EXPECT_EQ(0x80, row[L::kBitmapBytes - 1] & 0x80);
        for (int b = L::kEncodedBits; b < L::kBitmapBytes * 7; ++b) EXPECT_FALSE(Bit(row, b)) << "bit " << b;
    }
    const std::vector<Rec> back = DecodeSet<Rec>(dec, coded.rows, L::kFieldCount);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(SameBytes(rows[i], back[i])) << "row " << i;

    // Cut rows: whatever is cut off, the decoder stays inside the row.
    std::unique_ptr<Rec> out(new Rec(Zero<Rec>()));
    for (size_t i = 0; i < coded.rows.size(); i += 7) {
        const Bytes& full = coded.rows[i];
        for (size_t n = 0; n < full.size(); n += 1 + full.size() / 16) {
            const Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
            const int rc = DecodeRow(dec, *out, i ? &back[i - 1] : nullptr, cut, L::kFieldCount);
            EXPECT_TRUE(rc == 0 || rc == kr::row::kRowMalformed);
        }
    }
}

}  // namespace rowkit
