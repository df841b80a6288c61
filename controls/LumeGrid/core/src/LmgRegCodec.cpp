// The stored forms of LumeGrid's registry arrays.
#include "LmgRegCodec.h"

#include <cstring>

namespace lmg {
namespace {

// Shifting writes the lowest byte first on any machine: 1536 becomes 00 06 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(v >> (8 * i)));
}

// Each byte is widened before its shift, so a top byte of 0x80 or more does not shift into an
// int's sign bit. The caller must have checked that four bytes are there.
uint32_t GetU32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

}  // namespace

std::vector<uint8_t> EncodeIntArray(const std::vector<int32_t>& values) {
    std::vector<uint8_t> out;
    out.reserve(4 + 4 * values.size());
    PutU32(out, (uint32_t)values.size());
    for (int32_t v : values) PutU32(out, (uint32_t)v);
    return out;
}

bool DecodeIntArray(const uint8_t* data, size_t size, std::vector<int32_t>& out) {
    if (!data || size < 4) return false;
    uint32_t n = GetU32(data);
    // Divides the size instead of multiplying the count, which could overflow: 12 bytes fit only n
    // = 2.
    if ((size - 4) % 4 != 0 || (size - 4) / 4 != n) return false;
    std::vector<int32_t> v;
    v.reserve(n);
    for (uint32_t i = 0; i < n; ++i) v.push_back((int32_t)GetU32(data + 4 + 4 * (size_t)i));
    out.swap(v);
    return true;
}

// Builds in buf and swaps at the end, so a refused text leaves out as it was.
bool EncodeStringArray(const std::vector<std::string>& values, std::vector<uint8_t>& out) {
    std::vector<uint8_t> buf;
    PutU32(buf, (uint32_t)values.size());
    for (const std::string& s : values) {
        if (s.find('\0') != std::string::npos || s.size() > 0xFFFFFFFFu) return false;
        PutU32(buf, (uint32_t)s.size());
        buf.insert(buf.end(), s.begin(), s.end());
    }
    out.swap(buf);
    return true;
}

bool DecodeStringArray(const uint8_t* data, size_t size, std::vector<std::string>& out) {
    if (!data || size < 4) return false;
    uint32_t n = GetU32(data);
    // Every text takes at least its 4-byte length: a count that cannot fit is false.
    if (n > (size - 4) / 4) return false;
    std::vector<std::string> v;
    // The count check above also bounds this reservation by the input's size.
    v.reserve(n);
    size_t at = 4;
    for (uint32_t i = 0; i < n; ++i) {
        // at never passes size, so the unsigned subtraction cannot wrap. Comparing len with what
        // remains also avoids overflow in at + len.
        if (size - at < 4) return false;
        uint32_t len = GetU32(data + at);
        at += 4;
        if (len > size - at) return false;
        const char* p = (const char*)data + at;
        // EncodeStringArray refuses such texts, so accepting one would break the round trip.
        if (len && memchr(p, 0, len)) return false;
        v.emplace_back(p, len);
        at += len;
    }
    if (at != size) return false;
    out.swap(v);
    return true;
}

}  // namespace lmg
