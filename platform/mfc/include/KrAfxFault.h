// Faults of callers that the libraries find and report, and the test kit's way to hear of them. Kept apart
// from KrAfxCore.h so that only the libraries that check for such a fault include it.
#pragma once

#include <windows.h>

#include "KrAfxCore.h"

// Faults a library finds in how it is called and that must never happen (a blocking connect on a thread
// that owns a window, which freezes that window). Each goes to the debugger's output and, when one is
// installed, to the hook, from whatever thread found it: the window test kit installs one and fails the
// test that caused the fault.
typedef void (*AFX_FAULT_HOOK)(LPCSTR lpszFault);
KRAFX_API void AfxSetFaultHook(AFX_FAULT_HOOK pfn);
KRAFX_API void AfxReportFault(LPCSTR lpszFault);
// TRUE while the calling thread handles a message of one of its windows (inside the window procedure of a
// CWnd, handlers, dialog set-up and timers included): a thread whose windows wait for it while it blocks.
// Code that only runs beside the windows (a test body between its pumps, a worker) is not inside.
KRAFX_API BOOL AfxInWindowMessage();
