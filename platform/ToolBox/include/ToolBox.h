// ToolBox: the small shared helpers of the data libraries: a scope lock over a
// critical section, the local date and time of day from one clock reading, a
// stable sort of fixed-size records by a typed key, and the crash-dump installer.
#pragma once

#include <windows.h>

#include "KrExport.h"
#include "KrTimeInfo.h"

#ifdef TOOLBOX_BUILD
#define TOOLBOX_API KR_DLL_EXPORT
#else
#define TOOLBOX_API KR_DLL_IMPORT
#endif

// Scope lock: enters the critical section on construction and leaves it on
// destruction. A null section is ignored rather than crashing the caller.
class CKRCriticalLock {
public:
    explicit CKRCriticalLock(CRITICAL_SECTION* cs) : m_cs(cs) {
        if (m_cs) EnterCriticalSection(m_cs);
    }
    explicit CKRCriticalLock(CRITICAL_SECTION& cs) : m_cs(&cs) { EnterCriticalSection(m_cs); }
    ~CKRCriticalLock() {
        if (m_cs) LeaveCriticalSection(m_cs);
    }
    CKRCriticalLock(const CKRCriticalLock&) = delete;
    CKRCriticalLock& operator=(const CKRCriticalLock&) = delete;

private:
    CRITICAL_SECTION* m_cs;
};

// The clock. Every reading of the date or the time of day that a trader or a server sees (request heads,
// order and fill times, trading dates, log and file stamps) goes through KRComBaseTool_GetLocalTime: the local
// time, which is the exchange's time (the runner sets TZ), unless a test clock stands in for it.
// A test clock comes, in this order, from:
//  - a clock hook (below), in-process only;
//  - KRComBaseTool_SetTestClock, in-process and handed on to the processes started afterwards;
//  - the environment variable KR_CLOCK, read at the first reading, so that the program and the peer a test
//    starts read the same time: "YYYYMMDD-HHMMSS" (or with 'T' or a space between) stands at that local time;
//    "+S" or "-S" (seconds, up to three decimals) is the local time shifted by S seconds, running on. Any
//    other text leaves the system clock (and says so on stderr).
// Intervals are not the clock's: they use KRComBaseTool_GetTickMs.

// Clock hook for tests: fills *now with the local time to use instead of the
// system clock. Null restores the system clock.
typedef void (*KR_ClockHookFun)(SYSTEMTIME* now);
// Tick hook for tests: the monotonic milliseconds to use instead of GetTickCount64.
typedef ULONGLONG (*KR_TickHookFun)();

extern "C" {
// Local date as yyyymmdd and time of day as HHMMSSmmm, both from one reading.
// Either pointer may be null.
TOOLBOX_API void KRComBaseTool_GetDateMillTime(int* date, int* time);
// The local time as the clock hook (or the system) gives it.
TOOLBOX_API void KRComBaseTool_GetLocalTime(SYSTEMTIME* now);

// Installs the clock hook; returns the previous one.
TOOLBOX_API KR_ClockHookFun KRComBaseTool_SetClockHook(KR_ClockHookFun fn);

// Sets the test clock: at non-null, the clock stands at *at (running 0) or runs on from *at as the wall
// clock does (running 1); null puts back the clock the process started with (KR_CLOCK's, else the system's).
// KR_CLOCK in this process's environment is set to the same clock (put back with null), so a peer or a
// program started afterwards reads the same time. Result 0, or -1 for a time that is no date (nothing changed).
TOOLBOX_API int KRComBaseTool_SetTestClock(const SYSTEMTIME* at, int running);
// The KR_CLOCK text of the test clock in use ("" for the system clock) into text (size bytes with its zero).
// Result its length, or -1 when it does not fit.
TOOLBOX_API int KRComBaseTool_GetTestClockText(char* text, int size);

// Milliseconds of a monotonic clock (GetTickCount64, or the tick hook) for every interval the
// data layers measure: poll intervals, expiries, time-outs. Never goes back with the system clock.
TOOLBOX_API ULONGLONG KRComBaseTool_GetTickMs();
// Installs the tick hook (tests move time on by hand); returns the previous one. Null restores
// GetTickCount64.
TOOLBOX_API KR_TickHookFun KRComBaseTool_SetTickHook(KR_TickHookFun fn);
}

// Key types understood by CKRSearchAndSort::KR_qSort.
enum {
    KR_SORTKEY_INT32 = 10,
    KR_SORTKEY_UINT32 = 12,
    KR_SORTKEY_TEXT = 14,
    KR_SORTKEY_INT64 = 15,
    KR_SORTKEY_DOUBLE = 17,
};

class TOOLBOX_API CKRSearchAndSort {
public:
    CKRSearchAndSort();
    ~CKRSearchAndSort();

    // Sorts count records of recSize bytes in place by the key at keyOffset.
    // keyType: 10 int32, 12 uint32, 14 zero-terminated text compared byte by
    // byte (bounded by the record end), 15 int64, 17 double (NaN last when
    // ascending). order: 1 ascending, 0 descending. The sort is stable: records
    // with equal keys keep their order. Result 0, or -1 on bad arguments (the
    // records are then untouched).
    int KR_qSort(char* recs, unsigned count, unsigned recSize, char keyType, unsigned keyOffset,
                 unsigned order);
};

class TOOLBOX_API CKR_CrashDumper {
public:
    // Installs the system's crash-dump filter (a minidump named after the
    // executable and the local time, beside the executable) as the process's
    // unhandled-exception filter. Result 0.
    static int Init();
};

// The one KR_GetTimeInfo of every library that carries it: the local date and time of day for request
// heads from one reading of the clock above (which tests can fix with its clock hook).
inline void KR_GetTimeInfo(long& date, long& time) {
  SYSTEMTIME st;
  KRComBaseTool_GetLocalTime(&st);
  KrTimeInfoFrom(st, date, time);
}
