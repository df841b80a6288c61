// The error line of the windows' and engines' logs: "函数名:<function> 代码行号:<line> 错误日志:" and the text.
// Portable (no Windows header), so the portable cores build their lines with it too; window code writes the
// line with KR_AddErrorLog (KrErrorLog.h of LogSink).
#pragma once

#include <string>

inline std::string KrErrorLine(const char* function, int line, const std::string& text) {
  return "函数名:" + std::string(function ? function : "") + " 代码行号:" + std::to_string(line) + " 错误日志:" + text;
}

// The same head as a printf format taking the function (%s) and the line (%d), for a line whose text is a
// format literal written after it (KR_ADD_ERROR_LOGF of KrErrorLog.h).
#define KR_ERROR_LINE_HEAD "函数名:%s 代码行号:%d 错误日志:"
