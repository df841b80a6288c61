// LmgRegCodec.h - the stored forms of LumeGrid's registry arrays (portable, no Windows header).
//
// Integer array: a 32-bit little-endian count, then each value as 32-bit little-endian.
// Text array: a 32-bit count, then per text a 32-bit length and its bytes (GBK, no zero byte).
// Decoding is bounded by the given size: a count or length that disagrees with the bytes, trailing
// bytes, or a zero byte inside a text make the value invalid (false, output untouched).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lmg {

std::vector<uint8_t> EncodeIntArray(const std::vector<int32_t>& values);
bool DecodeIntArray(const uint8_t* data, size_t size, std::vector<int32_t>& out);

// Texts holding a zero byte cannot be stored: false, nothing encoded.
bool EncodeStringArray(const std::vector<std::string>& values, std::vector<uint8_t>& out);
bool DecodeStringArray(const uint8_t* data, size_t size, std::vector<std::string>& out);

}  // namespace lmg
