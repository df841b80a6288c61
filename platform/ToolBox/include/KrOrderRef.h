// The local order reference every order window stamps on its rows: four characters of the terminal (the
// end of its MAC text, or a running counter), then seven bytes of one local clock reading. Every time byte
// is kept in 1..255, so no byte of the reference is zero: it is never cut short by a copy that stops at a
// zero, and two references of the same moment never collide at an early zero.
#pragma once

#include <windows.h>

#include "KrExport.h"

#ifdef TOOLBOX_BUILD
#define TOOLBOX_ORDERREF_API KR_DLL_EXPORT
#else
#define TOOLBOX_ORDERREF_API KR_DLL_IMPORT
#endif

enum { KR_ORDERREF_LEN = 11 };

extern "C" {
// Builds the 11 reference bytes and a zero into out (outSize at least 12; else 0 and nothing written):
//   0..3  the last four characters of mac when it has at least four; else *counter as "%04d" (modulo
//         10000), and *counter rises by one (a null counter counts as 0 and is not raised);
//   4     the year modulo yearBase (the year itself when yearBase is not above 0), modulo 255, plus 1;
//   5..9  month, day, hour, minute, second, each plus 1;
//   10    the milliseconds modulo 255, plus 1.
// Result: 11.
TOOLBOX_ORDERREF_API int KRComBaseTool_OrderRefAt(const char* mac, int* counter, int yearBase, const SYSTEMTIME* t,
                                                  char* out, int outSize);
// The same at the local time of the clock hook (or the system).
TOOLBOX_ORDERREF_API int KRComBaseTool_MakeOrderRef(const char* mac, int* counter, int yearBase, char* out,
                                                    int outSize);
}
