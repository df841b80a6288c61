// PackCore: the value primitives under the trade and market codecs.
//
// Every primitive writes or reads one value at a byte position and returns the
// number of bytes it wrote or read. The byte encoding below is frozen: frames in
// journals and on the wire depend on it.
//
//   INT32      zigzag (0,-1,1,-2,... -> 0,1,2,3,...) then LEB128 varint:
//              7 value bits per byte, low bits first, 0x80 = "more bytes follow".
//              1 byte for -64..63, at most 5 bytes.
//   INT64      the same in 64 bits, at most 10 bytes.
//   UINT32     plain LEB128 varint (row length prefixes), at most 5 bytes:
//              1 byte below 128, 2 bytes below 16384.
//   Double     with d decimals (d is clamped to 0..15): s = round(value * 10^d),
//              halves away from zero. When value is finite and |s| < 2^62 the
//              varint of (zigzag(s) + 1) is written (at most 10 bytes) and the
//              reader gives back s / 10^d. Otherwise (NaN, infinities, values too
//              large for the scale, and values with |s| >= 2^50 whose s / 10^d would
//              not scale back to s, so a decoded value re-encodes unchanged) one 0x00 byte is followed by the 8 IEEE-754
//              bytes of the value, little-endian: 9 bytes, restored bit for bit.
//   Char       the byte itself, 1 byte.
//   String     with maximum length m: the text's bytes up to its terminator but
//              at most m of them, then one 0x00 byte when fewer than m bytes were
//              written. So a text of length n takes min(n + 1, m) bytes, never more
//              than m; a full-width text without terminator takes exactly m bytes
//              and comes back the same, without terminator. m <= 0 writes nothing.
//   BinaryStr  with length n: exactly n raw bytes (n <= 0 writes nothing).
//
// Worst-case widths (PACKCORE_MAX_*) let a caller size a buffer before coding.
// Encoders never write more than those widths and need no end pointer.
//
// Decoders take the end of the readable bytes (one past the last) and never read
// at or past it. They return the bytes read (0 or more) or a negative code:
// PACKCORE_E_TRUNCATED when the value runs past the end, PACKCORE_E_MALFORMED when
// a varint is longer than its type allows or its value does not fit. On a
// negative result the destination is left unchanged.
//
// Portable C++, no platform header; all functions are thread-safe (no state).
#pragma once

#include <stdint.h>

#include "KrExport.h"

#ifdef PACKCORE_BUILD
#define PACKCORE_API KR_DLL_EXPORT
#else
#define PACKCORE_API KR_DLL_IMPORT
#endif

#define PACKCORE_MAX_INT32 5
#define PACKCORE_MAX_INT64 10
#define PACKCORE_MAX_UINT32 5
#define PACKCORE_MAX_DOUBLE 10
#define PACKCORE_MAX_CHAR 1
#define PACKCORE_MAX_DECIMALS 15

#define PACKCORE_E_TRUNCATED (-1)
#define PACKCORE_E_MALFORMED (-2)

#ifdef __cplusplus
extern "C" {
#endif

PACKCORE_API int PackCore_Quick_Encode_INT32(unsigned char* dst, int32_t value);
PACKCORE_API int PackCore_Quick_Encode_INT64(unsigned char* dst, int64_t value);
PACKCORE_API int PackCore_Quick_Encode_UINT32(unsigned char* dst, uint32_t value);
PACKCORE_API int PackCore_Quick_Encode_Double(unsigned char* dst, double value, int decimals);
PACKCORE_API int PackCore_Quick_Encode_Char(unsigned char* dst, char value);
// text may be null (coded as the empty text).
PACKCORE_API int PackCore_Quick_Encode_String(unsigned char* dst, const char* text, int maxLen);
PACKCORE_API int PackCore_Quick_Encode_BinaryStr(unsigned char* dst, const void* src, int length);

PACKCORE_API int PackCore_Quick_Decode_INT32(const unsigned char* src, const unsigned char* end, int32_t* value);
PACKCORE_API int PackCore_Quick_Decode_INT64(const unsigned char* src, const unsigned char* end, int64_t* value);
PACKCORE_API int PackCore_Quick_Decode_UINT32(const unsigned char* src, const unsigned char* end, uint32_t* value);
PACKCORE_API int PackCore_Quick_Decode_Double(const unsigned char* src, const unsigned char* end, double* value,
                                              int decimals);
PACKCORE_API int PackCore_Quick_Decode_Char(const unsigned char* src, const unsigned char* end, char* value);
// Writes the text into text[0..maxLen): its bytes, then a terminator when it is
// shorter than maxLen. Bytes behind the terminator are not touched.
PACKCORE_API int PackCore_Quick_Decode_String(const unsigned char* src, const unsigned char* end, char* text,
                                              int maxLen);
PACKCORE_API int PackCore_Quick_Decode_BinaryStr(const unsigned char* src, const unsigned char* end, void* dst,
                                                 int length);

// Worst-case bytes that PackCore_Quick_Encode_String / _BinaryStr write for a
// maximum length or length (0 for a negative one).
static inline int PackCore_MaxStringWidth(int maxLen) { return maxLen > 0 ? maxLen : 0; }

#ifdef __cplusplus
}
#endif
