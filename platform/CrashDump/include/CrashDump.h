// The crash-dump filter every module of the system installs.
//
// When an exception escapes every handler of the process, the filter writes a
// minidump next to the program's executable, named by the executable and the
// local time ("client.exe" crashing on 12 December 2026 at 06:11:21 leaves
// "client20261212061121.dmp"), and ends the process without the system's error
// dialog. This is a static library: each module that links it keeps its own
// copy; the process keeps the filter installed last.
#pragma once

#include <windows.h>

struct KR_CrashDumpTime {
    int year;    // full year, 0 when the local time could not be read
    int month;   // 1..12, 0 when unknown
    int day;     // 1..31, 0 when unknown
    int hour;    // -1 when unknown
    int minute;  // -1 when unknown
    int second;  // -1 when unknown
};

// Installs OnUnhandledException as the process's unhandled-exception filter;
// its dumps carry nameSuffix (null: none; at most 31 characters kept) between
// the time and ".dmp". Returns 1.
int KR_InstallCrashDumpFilter(const char* nameSuffix = nullptr);

// Builds the dump path for an executable path and a local time into out (size
// bytes). The path is lowered (ASCII letters only: the second bytes of GBK
// characters are left alone), and in its file name every ".exe", then every
// ".dll", is replaced by "YYYYMMDDhhmmss<suffix>.dmp" (suffix null or empty:
// "YYYYMMDDhhmmss.dmp"); a file name with neither gets that ending appended,
// so the dump never replaces the executable. Returns the length written, or
// -1 when out is too small or the suffix longer than 31 characters (out then
// holds the empty text).
int KR_BuildCrashDumpPath(const char* modulePath, const KR_CrashDumpTime& t, char* out, int size,
                          const char* suffix = nullptr);

// The filter: builds the dump path from the executable's path and the current
// local time, writes the dump and returns EXCEPTION_EXECUTE_HANDLER (1).
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exceptionPointers);

// Writes a normal minidump of the current process to path (an existing file is
// replaced): the fault, every thread with its registers and stack, the module
// list; no symbols and no unwind data, so that a crashed process ends within a
// second or two even on a busy machine. Nothing is reported when the file
// cannot be created.
void WriteMiniDump(const char* path, EXCEPTION_POINTERS* exceptionPointers);

// The filter writes through writer instead of WriteMiniDump (null: WriteMiniDump again); for tests. The filter
// runs once per process: a fault inside it (while the dump is written) ends the process at once, and a second
// thread crashing meanwhile waits for the first to end it.
void KR_SetCrashDumpWriter(void (*writer)(const char* path, EXCEPTION_POINTERS* exceptionPointers));
