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
