// Date and time of day as the system's numbers (YYYYMMDD, HHMMSS) from one clock reading: both come from
// the same SYSTEMTIME, so they always belong together. Portable: any struct with the SYSTEMTIME fields.
#pragma once

template <class TimeStruct>
inline void KrTimeInfoFrom(const TimeStruct& st, long& date, long& time) {
  date = (long)st.wYear * 10000L + (long)st.wMonth * 100L + (long)st.wDay;
  time = (long)st.wHour * 10000L + (long)st.wMinute * 100L + (long)st.wSecond;
}
