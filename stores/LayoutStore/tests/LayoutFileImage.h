// Builds record files byte by byte for the tests and the fuzz seeds: a head of three little-endian int32 and
// the bodies as given, independent of the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace layout_test {

using Bytes = std::vector<unsigned char>;

inline void PutInt(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
}

inline Bytes Head(int32_t headSize, int32_t count, int32_t recordSize) {
  Bytes b;
  PutInt(b, headSize);
  PutInt(b, count);
  PutInt(b, recordSize);
  return b;
}

// n records of size bytes; record i is filled with the byte 'A' + i, its last byte 'z'.
inline Bytes Body(int n, int size) {
  Bytes b;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < size; ++k) b.push_back(static_cast<unsigned char>(k + 1 == size ? 'z' : 'A' + i % 26));
  }
  return b;
}

inline Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first n bytes of b.
inline Bytes Cut(const Bytes& b, size_t n) {
  return Bytes(b.begin(), b.begin() + static_cast<long>(n));
}

// A 52-byte trend record with its two texts and page.
inline Bytes Trend(const std::string& name, const std::string& code, int32_t page) {
  Bytes b(52, 0);
  for (size_t i = 0; i < name.size() && i < 24; ++i) b[i] = static_cast<unsigned char>(name[i]);
  for (size_t i = 0; i < code.size() && i < 24; ++i) b[24 + i] = static_cast<unsigned char>(code[i]);
  for (int i = 0; i < 4; ++i) b[48 + i] = static_cast<unsigned char>(static_cast<uint32_t>(page) >> (8 * i));
  return b;
}

}  // namespace layout_test
