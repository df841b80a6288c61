// Writes one error line ("函数名:... 代码行号:... 错误日志:..." of KrErrorLine.h) to a module's log at a level
// (6 for the windows' errors). Header-only over KR_AddLogInfo; the text is the caller's, never a format.
#pragma once

#include "KrErrorLine.h"
#include "LogSink.h"

inline int KR_AddErrorLog(int module, int level, const char* function, int line, const char* text) {
  return KR_AddLogInfo(module, level, "%s", KrErrorLine(function, line, text ? text : "").c_str());
}

// The same line with its text from a printf format literal and its values, all formatted in one call:
// KR_ADD_ERROR_LOGF(module, level, function, __LINE__, "...%d...", value).
#define KR_ADD_ERROR_LOGF(module, level, function, line, fmt, ...) \
  KR_AddLogInfo((module), (level), KR_ERROR_LINE_HEAD fmt, (function), (line), ##__VA_ARGS__)
