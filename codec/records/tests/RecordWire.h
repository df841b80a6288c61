// Test helpers for the row coders: expected wire bytes built from the PackCore
// primitives, and one-row encode / decode calls as a body coder makes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "RowLayout.h"
#include "RowLayoutTesting.h"

namespace rectest {

using WireBytes = std::vector<unsigned char>;

template <class T>
struct Same {
    using type = T;
};

// The expected coded row: a bitmap for n fields, then the values in the order
// they are added (callers add them in bit order).
class Wire {
  public:
    explicit Wire(int n) : bitmap_(static_cast<size_t>(kr::row::BitmapBytes(n)), 0) { bitmap_.back() = 0x80; }

    Wire& I32(int bit, int32_t v) { return Put(bit, PackCore_Quick_Encode_INT32(tmp_, v)); }
    Wire& I64(int bit, int64_t v) { return Put(bit, PackCore_Quick_Encode_INT64(tmp_, v)); }
    Wire& Dbl(int bit, double v, int dec) { return Put(bit, PackCore_Quick_Encode_Double(tmp_, v, dec)); }
    Wire& Chr(int bit, char v) { return Put(bit, PackCore_Quick_Encode_Char(tmp_, v)); }
    Wire& Str(int bit, const char* v, int maxLen) { return Put(bit, PackCore_Quick_Encode_String(tmp_, v, maxLen)); }

    WireBytes Get() const {
        WireBytes b = bitmap_;
        b.insert(b.end(), values_.begin(), values_.end());
        return b;
    }

  private:
    Wire& Put(int bit, int n) {
        bitmap_.at(static_cast<size_t>(bit / 7)) |= static_cast<unsigned char>(0x40 >> (bit % 7));
        values_.insert(values_.end(), tmp_, tmp_ + n);
        return *this;
    }
    WireBytes bitmap_;
    WireBytes values_;
    unsigned char tmp_[512];
};

// Encodes one row against prev (null: first row of a set). *word receives the
// field-count word the encoder stored.
template <class R>
WireBytes Encode(kr::row::RowEncoderFn enc, const R& row, const typename Same<R>::type* prev, int32_t* word = nullptr) {
    WireBytes buf(sizeof(R) * 2 + 64, 0xCD);
    unsigned char* cur = buf.data();
    int len = 0;
    unsigned char w[4] = {0, 0, 0, 0};
    enc(&row, prev, &cur, &len, w);
    if (word != nullptr) *word = kr::row::GetWord(w);
    buf.resize(static_cast<size_t>(len));
    return buf;
}

// Decodes one row into a zero-filled record against prev, with the sender's
// field count.
template <class R>
R Decode(kr::row::RowDecoderFn dec, const WireBytes& wire, const typename Same<R>::type* prev, int fieldCount,
         int* rc = nullptr) {
    R out;
    std::memset(&out, 0, sizeof out);
    WireBytes exact(wire);  // exactly the row's bytes: a read past them is caught
    const int r = dec(&out, prev, exact.empty() ? nullptr : exact.data(), static_cast<int>(exact.size()), fieldCount);
    if (rc != nullptr) *rc = r;
    return out;
}

// A zero-filled record.
template <class R>
R Zero() {
    R r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// Copies a text into a field, terminated inside it.
template <size_t N>
void Put(char (&dst)[N], const char* text) {
    std::memset(dst, 0, N);
    std::strncpy(dst, text, N - 1);
}

template <class R>
bool SameBytes(const R& a, const R& b) {
    return std::memcmp(&a, &b, sizeof(R)) == 0;
}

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

// One layout for the generated round-trip tables of RowLayoutTesting.h and
// the whole-row changes above.
struct LayoutCase {
    const char* name;
    std::string (*check)();
};
#define KR_LAYOUT_CASE(L, enc, dec) \
    { #L, [] { return kr::rowtest::CheckLayout<L>(enc, dec) + rectest::CheckWholeRowChanges<L>(enc, dec); } }

inline std::string Hex(const WireBytes& b) { return kr::rowtest::Hex(b.data(), static_cast<int>(b.size())); }

}  // namespace rectest
