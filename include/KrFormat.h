// printf-style text into a std::string, up to 511 bytes (longer text is cut). Portable: no Windows header.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

inline std::string KrFormatV(const char* fmt, va_list ap) {
  char buf[512];
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  return buf;
}

inline std::string KrFormat(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = KrFormatV(fmt, ap);
  va_end(ap);
  return text;
}
