// Reading a field of a fixed record and filling a list cell, for the query rules of every subsystem.
// Header only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "KrQueryKitCore.h"

namespace krquery {

// Reads a value of a field; bytes outside the record read as zero.
template <class T>
T FieldValue(const char* record, int recordSize, int offset, int length) {
  T v{};
  if (!record || offset < 0 || length <= 0 || offset >= recordSize) return v;
  const int n = std::min<int>(std::min<int>(length, (int)sizeof v), recordSize - offset);
  std::memcpy(&v, record + offset, (size_t)n);
  return v;
}

// One byte of the record; zero outside it.
inline char ByteAt(const char* record, int recordSize, int at) {
  return record && at >= 0 && at < recordSize ? record[at] : 0;
}

inline void SetCell(Cell& c, const char* text) { c.text = text; }
inline void SetCell(Cell& c, const char* text, uint32_t colour) {
  c.text = text;
  c.coloured = true;
  c.colour = colour;
}

// printf into a string (at most 1023 bytes).
template <class... A>
std::string FormatText(const char* fmt, A... args) {
  char buf[1024];
  const int n = std::snprintf(buf, sizeof buf, fmt, args...);
  if (n < 0) return std::string();
  return std::string(buf, (size_t)std::min(n, (int)sizeof buf - 1));
}

}  // namespace krquery
