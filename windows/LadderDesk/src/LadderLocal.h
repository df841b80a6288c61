// LadderLocal.h - what the ladder's sources share privately: the module number of their log lines, the
// ladder's colours and the readers of fixed-width record fields. Each source names what it uses in its own
// anonymous namespace (using krladderlocal::Field;), so the sources also compile together in one unit.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "KrAfx.h"
#include "LogSink.h"
#include "KrErrorLog.h"

namespace krladderlocal {

constexpr int kModule = 40001;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 192, 0);
constexpr COLORREF kDarkGreen = RGB(0, 156, 0);
constexpr COLORREF kOlive = RGB(128, 128, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A text field of n bytes, up to its first zero.
inline std::string Field(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

inline int32_t IntAt(const char* p, int at) {
  int32_t v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

inline void LogError(const char* function, int line, const char* text) {
  KR_AddErrorLog(kModule, 6, function, line, text);
}

}  // namespace krladderlocal
