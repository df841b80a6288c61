// printf-style text into a std::string, up to 511 bytes (longer text is cut). Portable: no Windows header.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// An encoding error gives an empty text rather than whatever the buffer held.
inline std::string KrFormatV(const char* fmt, va_list ap) {
  char buf[512];
  if (std::vsnprintf(buf, sizeof buf, fmt, ap) < 0) return std::string();
  return buf;
}

inline std::string KrFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string KrFormat(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = KrFormatV(fmt, ap);
  va_end(ap);
  return text;
}
