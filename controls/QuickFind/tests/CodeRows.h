// Code records for the QuickFind tests.
#pragma once
#include <stdio.h>
#include <string.h>

#include "KrMarketCodes.h"

inline CKRDCM_struOptionMarketCode Option(const char* code, const char* name, int market = 1) {
  CKRDCM_struOptionMarketCode o = {};
  strncpy(o.szCode, code, sizeof o.szCode);
  snprintf(o.szTradeCode, sizeof o.szTradeCode, "%.8sC2703M02500", code);
  strncpy(o.szName, name, sizeof o.szName - 1);
  o.nMarket = market;
  return o;
}

inline CKRDCM_struStockMarketCode Stock(const char* code, const char* name, int market) {
  CKRDCM_struStockMarketCode s = {};
  strncpy(s.szCode, code, sizeof s.szCode - 1);
  strncpy(s.szName, name, sizeof s.szName - 1);
  s.nMarket = market;
  return s;
}
