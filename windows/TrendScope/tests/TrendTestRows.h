// A market snapshot of an option the trend windows' tests show: prices at precision 4 around 0.0862, five
// levels a side, trading phase.
#pragma once

#include <cstring>

#include "KrQuoteRows.h"

inline KRMD_struOptionSnapshot TrendTestSnapshot(const char* code) {
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.szCode, code);
  s.nPrecision = 4;
  s.nRefPrice = 840;
  s.nLastPrice = 862;
  s.nOpenPrice = 845;
  s.nHighPrice = 880;
  s.nLowPrice = 822;
  s.iTotalVolume = 23456;
  s.iOpenInterest = 12100;
  for (int i = 0; i < 5; ++i) {
    s.arrnSide1Price[i] = 861 - i;
    s.arriSide1Volume[i] = 10 + 7 * i;
    s.arrnSide2Price[i] = 862 + i;
    s.arriSide2Volume[i] = 12 + 5 * i;
  }
  std::memcpy(s.arrcPhase, "T   ", 4);
  return s;
}
