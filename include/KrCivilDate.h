// Calendar dates as the system's YYYYMMDD numbers: whether one is a real date, and its day number, so two
// dates subtract to whole days. Portable: no Windows header.
#pragma once

#include <cstdint>

// Days since 1970-01-01 of a proleptic Gregorian date.
inline int64_t KrDaySerial(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// A YYYYMMDD value that names a real day of the years 1900 to 9999; its day number in serial.
inline bool KrCivilDate(int v, int64_t& serial) {
  const int y = v / 10000, m = v / 100 % 100, d = v % 100;
  if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kDays[m - 1] + (m == 2 && leap)) return false;
  serial = KrDaySerial(y, m, d);
  return true;
}
