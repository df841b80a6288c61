// LogSink: the log writer. Lines go to <exe folder>\Log\<module>_<yyyymmdd>.log
// through a background writer: callers only format the line and queue it.
#pragma once

#include "KrExport.h"

#ifdef LOGSINK_BUILD
#define LOGSINK_API KR_DLL_EXPORT
#else
#define LOGSINK_API KR_DLL_IMPORT
#endif

// Receives every line as the caller formatted it (secrets already masked), on
// the caller's thread, before it is queued. For tests.
typedef void (*KR_LogSinkHookFun)(int module, int level, const char* text);

extern "C" {
// Formats one printf-style line (MSVC forms such as %I64d included) and queues
// it for the module's file of the day. Never waits for the disk and never shows
// anything. Values that follow a password key ("password=", "pwd:", "密码:"...)
// are written as ******. Result 0 when queued; -1 for a null format or when the
// queue is over its bound (the line is counted and reported later as dropped).
LOGSINK_API int KR_AddLogInfo(int module, int level, const char* format, ...);

// Installs the capture hook; returns the previous one. Null removes it.
LOGSINK_API KR_LogSinkHookFun KR_SetLogSinkHook(KR_LogSinkHookFun fn);

// Waits at most timeoutMs until every line queued before the call is written.
// Result 0, or -1 on time-out.
LOGSINK_API int KR_FlushLogSink(int timeoutMs);

// Writes what is queued and stops the writer thread (at most timeoutMs). Lines
// added later start a new writer. Call from the program's exit path.
LOGSINK_API int KR_ExitLogSink(int timeoutMs);

// Size at which a day's file continues in <module>_<yyyymmdd>_<n>.log. Values
// below 1024 restore the default (32 MiB). Returns the previous size.
LOGSINK_API unsigned KR_SetLogSinkFileLimit(unsigned bytes);
}
