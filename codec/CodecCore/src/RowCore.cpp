// The typed field coder and the shared group coders.
#include "RowCore.h"

#include <cstring>

#include "RowLayout.h"

namespace kr {
namespace row {

// ---------------------------------------------------------------------------
// Typed field.

namespace {

// A double is compared by value, so 0.0 equals -0.0 and a NaN differs even from itself. Integers
// are compared as raw bytes, which works at any alignment. Text is compared up to its terminator
// or maxLen, so bytes behind the terminator never count as a change.
bool TypedDiffers(int type, const void* a, const void* b, int maxLen) {
    switch (type) {
        case kTypedDouble: return detail::Load<double>(static_cast<const unsigned char*>(a)) !=
                                  detail::Load<double>(static_cast<const unsigned char*>(b));
        case kTypedInt32: return std::memcmp(a, b, 4) != 0;
        case kTypedInt64: return std::memcmp(a, b, 8) != 0;
        case kTypedChar: return *static_cast<const char*>(a) != *static_cast<const char*>(b);
        default:
            return maxLen > 0 &&
                   std::strncmp(static_cast<const char*>(a), static_cast<const char*>(b), static_cast<size_t>(maxLen)) != 0;
    }
}

// Text counts as non-zero when its first byte is set; whatever lies behind a leading terminator is
// ignored, in line with TypedDiffers.
bool TypedNonZero(int type, const void* v, int maxLen) {
    const unsigned char* p = static_cast<const unsigned char*>(v);
    switch (type) {
        case kTypedDouble: return detail::Load<double>(p) != 0.0;
        case kTypedInt32: return detail::Load<int32_t>(p) != 0;
        case kTypedInt64: return detail::Load<int64_t>(p) != 0;
        case kTypedChar: return p[0] != 0;
        default: return maxLen > 0 && p[0] != 0;
    }
}

// Gives the bytes an absent field takes from the previous row. A negative maxLen becomes 0 here
// because the caller casts the width to size_t, where it would turn into a huge count.
int TypedWidth(int type, int maxLen) {
    switch (type) {
        case kTypedDouble:
        case kTypedInt64: return 8;
        case kTypedInt32: return 4;
        case kTypedChar: return 1;
        default: return maxLen > 0 ? maxLen : 0;
    }
}

}  // namespace

// Writes one field at w.cur and uses up one presence bit. A null value returns -1 and an unknown
// type returns 0; both leave the row, its bit index and *bytesWritten as they were.
int EncodeTypedField(int type, const void* value, const void* prev, int maxLen, int decimals, RowWriter& w,
                     int* bytesWritten) {
    if (value == nullptr) return -1;
    if (type < kTypedDouble || type > kTypedText) return 0;
    int n = 0;
    // A non-zero value is sent even when it repeats, and a zero is sent only when it replaces
    // something else. The int32 values 5, 5, 0, 0 in successive rows are thus present, present,
    // present, absent. Without the first test, the zero after 5 would be left out and the decoder
    // would copy the old 5.
    const bool present = (prev != nullptr && TypedDiffers(type, value, prev, maxLen)) || TypedNonZero(type, value, maxLen);
    if (present) {
        const unsigned char* v = static_cast<const unsigned char*>(value);
        switch (type) {
            case kTypedDouble: n = packcore::EncodeDouble(w.cur, detail::Load<double>(v), decimals); break;
            case kTypedInt32: n = packcore::EncodeInt32(w.cur, detail::Load<int32_t>(v)); break;
            case kTypedInt64: n = packcore::EncodeInt64(w.cur, detail::Load<int64_t>(v)); break;
            case kTypedChar: n = packcore::EncodeChar(w.cur, static_cast<char>(v[0])); break;
            default: n = packcore::EncodeString(w.cur, reinterpret_cast<const char*>(v), maxLen); break;
        }
        Wrote(w, n);
    }
    if (bytesWritten != nullptr) *bytesWritten = n;
    // The bit index moves for an absent field as well, since the decoder finds each field by its
    // position in the bitmap.
    ++w.bit;
    return 0;
}

// Mirrors EncodeTypedField: a present field is decoded from r.cur, an absent one is rebuilt from
// prev, or as zero when there is no previous row. An error left in the reader by an earlier field
// is returned at once, so a caller may decode a run of fields and look at the result at the end.
int DecodeTypedField(int type, void* dst, const void* prev, int maxLen, int decimals, RowReader& r, int* bytesRead) {
    if (bytesRead != nullptr) *bytesRead = 0;
    if (dst == nullptr) return -1;
    if (r.error != 0) return r.error;
    // Fields beyond the sender's count are not an error: dst keeps what it held, so the caller has
    // to set its defaults beforehand. No presence bit is used up here, nor for an unknown type.
    if (r.field >= r.fieldCount || type < kTypedDouble || type > kTypedText) return 0;
    unsigned char* d = static_cast<unsigned char*>(dst);
    if (ReadPresenceBit(r)) {
        int n;
        switch (type) {
            case kTypedDouble: {
                double v = 0;
                n = packcore::DecodeDouble(r.cur, r.end, &v, decimals);
                // The value goes through a local and is stored only after a successful decode, so
                // malformed input leaves the number in dst unchanged.
                if (n > 0) detail::Store<double>(d, v);
                break;
            }
            case kTypedInt32: {
                int32_t v = 0;
                n = packcore::DecodeInt32(r.cur, r.end, &v);
                if (n > 0) detail::Store<int32_t>(d, v);
                break;
            }
            case kTypedInt64: {
                int64_t v = 0;
                n = packcore::DecodeInt64(r.cur, r.end, &v);
                if (n > 0) detail::Store<int64_t>(d, v);
                break;
            }
            case kTypedChar: n = packcore::DecodeChar(r.cur, r.end, reinterpret_cast<char*>(d)); break;
            default: n = packcore::DecodeString(r.cur, r.end, reinterpret_cast<char*>(d), maxLen); break;
        }
        if (!r.Took(n)) return r.error;
        if (bytesRead != nullptr) *bytesRead = n;
        return 0;
    }
    const int width = TypedWidth(type, maxLen);
    if (prev == nullptr) {
        if (type == kTypedText) {
            // Only the first byte is cleared, which is enough for an empty text; the bytes behind
            // it keep their old content.
            if (width > 0) d[0] = 0;
        } else {
            std::memset(d, 0, static_cast<size_t>(width));
        }
    } else if (type == kTypedText) {
        // The search is bounded by the width because a text may fill its field without a
        // terminator. With width 8 and a previous text of 'a', 'b', 0, 'z', n is 2: two bytes are
        // copied, d[2] becomes 0 and d[3] onwards stays untouched. With no terminator found, n is
        // 8 and none is added.
        const void* z = std::memchr(prev, 0, static_cast<size_t>(width));
        const size_t n = z ? static_cast<size_t>(static_cast<const unsigned char*>(z) - static_cast<const unsigned char*>(prev))
                           : static_cast<size_t>(width);
        // memmove rather than memcpy lets dst and prev be the same record.
        std::memmove(d, prev, n);
        if (n < static_cast<size_t>(width)) d[n] = 0;
    } else {
        std::memmove(d, prev, static_cast<size_t>(width));
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Groups.

namespace {

// The position in this table is the wire value: entry i travels as the letter 'a' + i, so "600" at
// index 13 is sent as 'n'. Reordering or inserting entries would change the meaning of rows
// exchanged with a peer that uses the present order. The fourth byte of each entry holds the
// terminator, so an entry can be handed out as a C string.
const char kSecurityPrefixes[22][4] = {"000", "001", "002", "010", "019", "020", "090", "091", "300", "399", "500",
                                       "510", "519", "600", "601", "603", "738", "751", "799", "900", "990", "999"};

}  // namespace

int EncodeCommonBlock(const void* block, const void* prev, RowWriter& w) {
    detail::CommonBlockSteps::Enc(static_cast<const unsigned char*>(block), static_cast<const unsigned char*>(prev), w);
    return 0;
}

int DecodeCommonBlock(void* block, const void* prev, RowReader& r) {
    detail::CommonBlockSteps::Dec(static_cast<unsigned char*>(block), static_cast<const unsigned char*>(prev), r);
    return r.error;
}

int EncodeTextTriple(const void* triple, const void* prev, RowWriter& w) {
    detail::TextTripleSteps::Enc(static_cast<const unsigned char*>(triple), static_cast<const unsigned char*>(prev), w);
    return 0;
}

int DecodeTextTriple(void* triple, const void* prev, RowReader& r) {
    detail::TextTripleSteps::Dec(static_cast<unsigned char*>(triple), static_cast<const unsigned char*>(prev), r);
    return r.error;
}

// Looks at the first three characters only, so "600519" gives 'n'. A code shorter than three
// characters matches no entry, as its terminator differs from the digit there. The result 0 means
// that the prefix has no letter.
char SecurityPrefixLetter(const char* code) {
    for (int i = 0; i < 22; ++i) {
        if (std::strncmp(code, kSecurityPrefixes[i], 3) == 0) return static_cast<char>('a' + i);
    }
    return 0;
}

const char* SecurityPrefixOfLetter(char letter) {
    // The range check keeps the index within the 22 entries, 'a' to 'v'; other letters give null,
    // which callers must test for.
    if (letter < 'a' || letter > 'v') return nullptr;
    return kSecurityPrefixes[letter - 'a'];
}

int EncodeSecurityCode(const void* code, const void* prev, RowWriter& w) {
    detail::EncodeSecurityCodeSteps(static_cast<const char*>(code), static_cast<const char*>(prev), w);
    return 0;
}

int DecodeSecurityCode(void* code, const void* prev, RowReader& r) {
    detail::DecodeSecurityCodeSteps(static_cast<char*>(code), static_cast<const char*>(prev), r);
    return r.error;
}

// ---------------------------------------------------------------------------
// Test fills of the groups.

namespace detail {

void FillCommonBlock(unsigned char* block, int mode, uint64_t& s) { CommonBlockSteps::Fill(block, mode, s); }

void FillTextTriple(unsigned char* triple, int mode, uint64_t& s) { TextTripleSteps::Fill(triple, mode, s); }

void FillSecurityCode(unsigned char* code, int mode, uint64_t& s) {
    std::memset(code, 0, kSecurityCodeSize);
    if (mode == 0) return;
    // The samples mix prefixes from the table, one that is not in it (123), a code shorter than a
    // prefix, and one of 23 characters that just leaves room for a terminator.
    static const char* const kCodes[] = {"600000", "600001", "000001", "688001", "123456", "12",
                                         "510050", "10002345", "90000000123456789012345"};
    // One random number serves two choices: its lowest two bits select the branch, and the bits
    // from 8 up select the sample or the length, so the choices do not share bits.
    const uint64_t k = NextRandom(s);
    if (k % 4 != 0) {
        const char* pick = kCodes[(k >> 8) % (sizeof(kCodes) / sizeof(kCodes[0]))];
        std::memcpy(code, pick, std::strlen(pick));
        return;
    }
    // Digits up to the full width, sometimes without terminator.
    const int n = static_cast<int>((k >> 8) % (kSecurityCodeSize + 1));
    for (int i = 0; i < n; ++i) code[i] = static_cast<unsigned char>('0' + NextRandom(s) % 10);
}

}  // namespace detail

}  // namespace row
}  // namespace kr
