// Date and time of day as the system's numbers (YYYYMMDD, HHMMSS) from one clock reading: both come from
// the same SYSTEMTIME, so they always belong together. Portable: any struct with the SYSTEMTIME fields.
#pragma once

template <class TimeStruct>
inline void KrTimeInfoFrom(const TimeStruct& st, long& date, long& time) {
  date = (long)st.wYear * 10000L + (long)st.wMonth * 100L + (long)st.wDay;
  time = (long)st.wHour * 10000L + (long)st.wMinute * 100L + (long)st.wSecond;
}

// The one KR_GetTimeInfo of every library that carries it: the local date and time of day for request
// heads from one reading of ToolBox's clock (which tests can fix with its clock hook). A library that
// calls it links ToolBox.
#if defined(_WIN32) && defined(__has_include)
#if __has_include("ToolBox.h")
#include "ToolBox.h"
inline void KR_GetTimeInfo(long& date, long& time) {
  SYSTEMTIME st;
  KRComBaseTool_GetLocalTime(&st);
  KrTimeInfoFrom(st, date, time);
}
#endif
#endif
