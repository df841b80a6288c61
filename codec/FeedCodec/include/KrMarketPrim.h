// The PackCore primitives as the market row coder calls them, with the
// worst-case widths it sizes its buffers by. Every Get takes the end of the
// readable bytes and returns the bytes read, or a negative value when the
// value runs past the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PackCore.h"

namespace krmkt {

constexpr uint32_t kBlockBytes = 32768;
constexpr int kDecimals = 3;  // every double of the market protocols

constexpr size_t kWorstInt32 = 5;
constexpr size_t kWorstUInt32 = 5;
constexpr size_t kWorstInt64 = 10;
constexpr size_t kWorstDouble = 10;
constexpr size_t kWorstChar = 1;
constexpr size_t WorstString(size_t n) { return n + 5; }
constexpr size_t WorstBlock(size_t n) { return n + 5; }

inline int PutI32(char* p, int32_t v) { return PackCore_Quick_Encode_INT32(p, v); }
inline int PutU32(char* p, uint32_t v) { return PackCore_Quick_Encode_UINT32(p, v); }
inline int PutI64(char* p, int64_t v) { return PackCore_Quick_Encode_INT64(p, v); }
inline int PutDbl(char* p, double v) { return PackCore_Quick_Encode_Double(p, v, kDecimals); }
inline int PutChr(char* p, char v) { return PackCore_Quick_Encode_Char(p, v); }
inline int PutTxt(char* p, const char* s, size_t n) { return PackCore_Quick_Encode_String(p, s, int(n)); }

inline int GetI32(const char* p, const char* e, int32_t* v) { return PackCore_Quick_Decode_INT32(p, e, v); }
inline int GetU32(const char* p, const char* e, uint32_t* v) { return PackCore_Quick_Decode_UINT32(p, e, v); }
inline int GetI64(const char* p, const char* e, int64_t* v) { return PackCore_Quick_Decode_INT64(p, e, v); }
inline int GetDbl(const char* p, const char* e, double* v) { return PackCore_Quick_Decode_Double(p, e, v, kDecimals); }
inline int GetChr(const char* p, const char* e, char* v) { return PackCore_Quick_Decode_Char(p, e, v); }
inline int GetTxt(const char* p, const char* e, char* d, size_t n) { return PackCore_Quick_Decode_String(p, e, d, int(n)); }

// A file block: its byte count, then the bytes. The reader takes the count
// from the frame and refuses one above the block's room or the row's end.
inline int PutBlock(char* p, const unsigned char* src, size_t n)
{
    int w = PutU32(p, uint32_t(n));
    return w + PackCore_Quick_Encode_BinaryStr(p + w, reinterpret_cast<const char*>(src), int(n));
}
inline int GetBlock(const char* p, const char* e, unsigned char* dst, size_t room)
{
    uint32_t n = 0;
    int w = GetU32(p, e, &n);
    if (w < 0 || n > room || n > size_t(e - p - w)) return -1;
    int r = PackCore_Quick_Decode_BinaryStr(p + w, e, reinterpret_cast<char*>(dst), int(n));
    if (r < 0) return -1;
    return w + r;
}

}  // namespace krmkt
