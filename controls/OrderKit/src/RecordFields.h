// Reads of the wire records' fields the order entry takes apart, each within its width (OrderKit only).
#pragma once

#include <stdint.h>

#include <cstring>
#include <string>

namespace krentry {

// A text field of a record, read within its width.
inline std::string Field(const char* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return std::string(p, len);
}
template <class T>
T ValueAt(const char* p, size_t at) {
  T v = 0;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
inline int32_t IntAt(const char* p, size_t at) { return ValueAt<int32_t>(p, at); }
inline uint32_t UIntAt(const char* p, size_t at) { return ValueAt<uint32_t>(p, at); }
inline long long Int64At(const char* p, size_t at) { return ValueAt<long long>(p, at); }

}  // namespace krentry
