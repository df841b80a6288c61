// The value primitives; the byte format is described in PackCore.h, the one
// implementation is inline in PackCoreInline.h.
#include "PackCore.h"

#include "PackCoreInline.h"

extern "C" {

// Zigzag keeps small negatives short: -3 becomes 5, one byte, while 64 becomes 128 and takes two,
// 0x80 0x01.
int PackCore_Quick_Encode_INT32(unsigned char* dst, int32_t value) { return packcore::EncodeInt32(dst, value); }

int PackCore_Quick_Encode_INT64(unsigned char* dst, int64_t value) { return packcore::EncodeInt64(dst, value); }

int PackCore_Quick_Encode_UINT32(unsigned char* dst, uint32_t value) { return packcore::EncodeUInt32(dst, value); }

// 12.34 with 2 decimals scales to 1234, zigzags to 2468 and is stored as 2469, bytes 0xA5 0x13.
// The added 1 keeps a leading 0x00 free to mark the raw form.
int PackCore_Quick_Encode_Double(unsigned char* dst, double value, int decimals) {
    return packcore::EncodeDouble(dst, value, decimals);
}

int PackCore_Quick_Encode_Char(unsigned char* dst, char value) { return packcore::EncodeChar(dst, value); }

// With maxLen 4, "AB" takes three bytes including its terminator and "ABCD" takes four without
// one.
int PackCore_Quick_Encode_String(unsigned char* dst, const char* text, int maxLen) {
    return packcore::EncodeString(dst, text, maxLen);
}

int PackCore_Quick_Encode_BinaryStr(unsigned char* dst, const void* src, int length) {
    return packcore::EncodeBinaryStr(dst, src, length);
}

// The fifth byte may carry only 4 value bits, since 28 are already filled; more is malformed.
int PackCore_Quick_Decode_INT32(const unsigned char* src, const unsigned char* end, int32_t* value) {
    return packcore::DecodeInt32(src, end, value);
}

int PackCore_Quick_Decode_INT64(const unsigned char* src, const unsigned char* end, int64_t* value) {
    return packcore::DecodeInt64(src, end, value);
}

int PackCore_Quick_Decode_UINT32(const unsigned char* src, const unsigned char* end, uint32_t* value) {
    return packcore::DecodeUInt32(src, end, value);
}

// The scale is not in the bytes, so decimals must match the encoder's: a stored 1234 reads as
// 12.34 with 2 but 1.234 with 3.
int PackCore_Quick_Decode_Double(const unsigned char* src, const unsigned char* end, double* value, int decimals) {
    return packcore::DecodeDouble(src, end, value, decimals);
}

int PackCore_Quick_Decode_Char(const unsigned char* src, const unsigned char* end, char* value) {
    return packcore::DecodeChar(src, end, value);
}

// A result equal to maxLen does not tell whether text was terminated.
int PackCore_Quick_Decode_String(const unsigned char* src, const unsigned char* end, char* text, int maxLen) {
    return packcore::DecodeString(src, end, text, maxLen);
}

int PackCore_Quick_Decode_BinaryStr(const unsigned char* src, const unsigned char* end, void* dst, int length) {
    return packcore::DecodeBinaryStr(src, end, dst, length);
}

}  // extern "C"
