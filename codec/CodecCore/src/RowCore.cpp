// Row length prefixes, the typed field coder and the shared group coders.
#include "RowCore.h"

#include <climits>
#include <cstring>

#include "RowLayout.h"

namespace kr {
namespace row {

int FinishPrefixedRow(unsigned char* slot, int reserved, int rowLen) {
    unsigned char prefix[PACKCORE_MAX_UINT32];
    const int width = PackCore_Quick_Encode_UINT32(prefix, static_cast<uint32_t>(rowLen < 0 ? 0 : rowLen));
    if (width != reserved && rowLen > 0) std::memmove(slot + width, slot + reserved, static_cast<size_t>(rowLen));
    std::memcpy(slot, prefix, static_cast<size_t>(width));
    return width;
}

bool NextPrefixedRow(const unsigned char*& p, const unsigned char* end, const unsigned char** row, int* rowLen) {
    uint32_t len = 0;
    const int width = PackCore_Quick_Decode_UINT32(p, end, &len);
    if (width <= 0) return false;
    const unsigned char* start = p + width;
    if (len > static_cast<uint32_t>(INT_MAX) || static_cast<uint64_t>(end - start) < len) return false;
    *row = start;
    *rowLen = static_cast<int>(len);
    p = start + len;
    return true;
}

// ---------------------------------------------------------------------------
// Typed field.

namespace {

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

int EncodeTypedField(int type, const void* value, const void* prev, int maxLen, int decimals, RowWriter& w,
                     int* bytesWritten) {
    if (value == nullptr) return -1;
    if (type < kTypedDouble || type > kTypedText) return 0;
    int n = 0;
    const bool present = (prev != nullptr && TypedDiffers(type, value, prev, maxLen)) || TypedNonZero(type, value, maxLen);
    if (present) {
        const unsigned char* v = static_cast<const unsigned char*>(value);
        switch (type) {
            case kTypedDouble: n = PackCore_Quick_Encode_Double(w.cur, detail::Load<double>(v), decimals); break;
            case kTypedInt32: n = PackCore_Quick_Encode_INT32(w.cur, detail::Load<int32_t>(v)); break;
            case kTypedInt64: n = PackCore_Quick_Encode_INT64(w.cur, detail::Load<int64_t>(v)); break;
            case kTypedChar: n = PackCore_Quick_Encode_Char(w.cur, static_cast<char>(v[0])); break;
            default: n = PackCore_Quick_Encode_String(w.cur, reinterpret_cast<const char*>(v), maxLen); break;
        }
        Wrote(w, n);
    }
    if (bytesWritten != nullptr) *bytesWritten = n;
    ++w.bit;
    return 0;
}

int DecodeTypedField(int type, void* dst, const void* prev, int maxLen, int decimals, RowReader& r, int* bytesRead) {
    if (bytesRead != nullptr) *bytesRead = 0;
    if (dst == nullptr) return -1;
    if (r.error != 0) return r.error;
    if (r.field >= r.fieldCount || type < kTypedDouble || type > kTypedText) return 0;
    unsigned char* d = static_cast<unsigned char*>(dst);
    if (ReadPresenceBit(r)) {
        int n;
        switch (type) {
            case kTypedDouble: {
                double v = 0;
                n = PackCore_Quick_Decode_Double(r.cur, r.end, &v, decimals);
                if (n > 0) detail::Store<double>(d, v);
                break;
            }
            case kTypedInt32: {
                int32_t v = 0;
                n = PackCore_Quick_Decode_INT32(r.cur, r.end, &v);
                if (n > 0) detail::Store<int32_t>(d, v);
                break;
            }
            case kTypedInt64: {
                int64_t v = 0;
                n = PackCore_Quick_Decode_INT64(r.cur, r.end, &v);
                if (n > 0) detail::Store<int64_t>(d, v);
                break;
            }
            case kTypedChar: n = PackCore_Quick_Decode_Char(r.cur, r.end, reinterpret_cast<char*>(d)); break;
            default: n = PackCore_Quick_Decode_String(r.cur, r.end, reinterpret_cast<char*>(d), maxLen); break;
        }
        if (!r.Took(n)) return r.error;
        if (bytesRead != nullptr) *bytesRead = n;
        return 0;
    }
    const int width = TypedWidth(type, maxLen);
    if (prev == nullptr) {
        if (type == kTypedText) {
            if (width > 0) d[0] = 0;
        } else {
            std::memset(d, 0, static_cast<size_t>(width));
        }
    } else if (type == kTypedText) {
        const void* z = std::memchr(prev, 0, static_cast<size_t>(width));
        const size_t n = z ? static_cast<size_t>(static_cast<const unsigned char*>(z) - static_cast<const unsigned char*>(prev))
                           : static_cast<size_t>(width);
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

template <class... F>
struct FieldGroup {
    static void Enc(const void* group, const void* prev, RowWriter& w) {
        const unsigned char* g = static_cast<const unsigned char*>(group);
        if (prev != nullptr) {
            const unsigned char* p = static_cast<const unsigned char*>(prev);
            (F::EncNext(g, p, w), ...);
        } else {
            (F::EncFirst(g, w), ...);
        }
    }
    static void Dec(void* group, const void* prev, RowReader& r) {
        unsigned char* g = static_cast<unsigned char*>(group);
        if (prev != nullptr) {
            const unsigned char* p = static_cast<const unsigned char*>(prev);
            (void)(F::DecNext(g, p, r) && ...);
        } else {
            (void)(F::DecFirst(g, r) && ...);
        }
    }
    static void Fill(unsigned char* group, int mode, uint64_t& s) { (F::TestFill(group, mode, s), ...); }
};

using CommonBlockFields =
    FieldGroup<Txt<0, 8>, Txt<8, 16>, Txt<24, 16>, Txt<40, 32>, Txt<72, 16>, Txt<88, 64>, Bin<152, 64>, I32<216>>;
using TextTripleFields = FieldGroup<Txt<0, 8>, Txt<8, 10>, Txt<18, 22>>;

const char kSecurityPrefixes[22][4] = {"000", "001", "002", "010", "019", "020", "090", "091", "300", "399", "500",
                                       "510", "519", "600", "601", "603", "738", "751", "799", "900", "990", "999"};

}  // namespace

int EncodeCommonBlock(const void* block, const void* prev, RowWriter& w) {
    CommonBlockFields::Enc(block, prev, w);
    return 0;
}

int DecodeCommonBlock(void* block, const void* prev, RowReader& r) {
    CommonBlockFields::Dec(block, prev, r);
    return r.error;
}

int EncodeTextTriple(const void* triple, const void* prev, RowWriter& w) {
    TextTripleFields::Enc(triple, prev, w);
    return 0;
}

int DecodeTextTriple(void* triple, const void* prev, RowReader& r) {
    TextTripleFields::Dec(triple, prev, r);
    return r.error;
}

char SecurityPrefixLetter(const char* code) {
    for (int i = 0; i < 22; ++i) {
        if (std::strncmp(code, kSecurityPrefixes[i], 3) == 0) return static_cast<char>('a' + i);
    }
    return 0;
}

const char* SecurityPrefixOfLetter(char letter) {
    if (letter < 'a' || letter > 'v') return nullptr;
    return kSecurityPrefixes[letter - 'a'];
}

int EncodeSecurityCode(const void* code, const void* prev, RowWriter& w) {
    const char* c = static_cast<const char*>(code);
    const char* p = static_cast<const char*>(prev);
    char form[4] = {0, 0, 0, 0};
    form[0] = SecurityPrefixLetter(c);
    if (form[0] == 0) {
        for (int i = 0; i < 3 && c[i] != 0; ++i) form[i] = c[i];
    }
    const bool prefixPresent = p ? std::strncmp(c, p, 3) != 0 : form[0] != 0;
    if (prefixPresent) Wrote(w, PackCore_Quick_Encode_String(w.cur, form, 3));
    ++w.bit;
    const bool restPresent = p ? std::strncmp(c + 3, p + 3, 21) != 0 : c[3] != 0;
    if (restPresent) Wrote(w, PackCore_Quick_Encode_String(w.cur, c + 3, 21));
    ++w.bit;
    return 0;
}

int DecodeSecurityCode(void* code, const void* prev, RowReader& r) {
    char* c = static_cast<char*>(code);
    const char* p = static_cast<const char*>(prev);
    if (r.Stop()) return r.error;
    char holder[4] = {0, 0, 0, 0};
    if (ReadPresenceBit(r)) {
        if (!r.Took(PackCore_Quick_Decode_String(r.cur, r.end, holder, 3))) return r.error;
    } else if (p != nullptr) {
        std::memcpy(c, p, 3);
    }
    if (!r.Stop()) {
        if (ReadPresenceBit(r)) {
            if (!r.Took(PackCore_Quick_Decode_String(r.cur, r.end, c + 3, 21))) return r.error;
        } else if (p != nullptr) {
            std::memcpy(c + 3, p + 3, 21);
        } else {
            c[3] = 0;
        }
    }
    // A prefix that was read is kept even when the sender's field count ends
    // before the remainder.
    const char* full = holder[1] == 0 ? SecurityPrefixOfLetter(holder[0]) : nullptr;
    if (full != nullptr) {
        std::memcpy(c, full, 3);
    } else if (holder[0] != 0) {
        for (int i = 0; i < 3; ++i) c[i] = holder[i];  // holder is zero-padded
    }
    return r.error;
}

// ---------------------------------------------------------------------------
// Test fills of the groups.

namespace detail {

void FillCommonBlock(unsigned char* block, int mode, uint64_t& s) { CommonBlockFields::Fill(block, mode, s); }

void FillTextTriple(unsigned char* triple, int mode, uint64_t& s) { TextTripleFields::Fill(triple, mode, s); }

void FillSecurityCode(unsigned char* code, int mode, uint64_t& s) {
    std::memset(code, 0, kSecurityCodeSize);
    if (mode == 0) return;
    static const char* const kCodes[] = {"600000", "600001", "000001", "688001", "123456", "12",
                                         "510050", "10002345", "90000000123456789012345"};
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
