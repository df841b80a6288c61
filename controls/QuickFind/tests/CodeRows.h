// Code records for the QuickFind tests.
#pragma once
#include <stdio.h>
#include <string.h>

#include "KrMarketCodes.h"

// Copies text into a field of n bytes, filling it whole when the text is that long.
inline void Put(char* field, size_t n, const char* text) {
  memcpy(field, text, strnlen(text, n));
}

inline CKRDCM_struOptionMarketCode Option(const char* code, const char* name, int market = 1) {
  CKRDCM_struOptionMarketCode o = {};
  Put(o.szOptionCode, sizeof o.szOptionCode, code);
  snprintf(o.szTradeCode, sizeof o.szTradeCode, "%.8sC2703M02500", code);
  Put(o.szName, sizeof o.szName - 1, name);
  o.nMarket = market;
  return o;
}

inline CKRDCM_struStockMarketCode Stock(const char* code, const char* name, int market) {
  CKRDCM_struStockMarketCode s = {};
  Put(s.szCode, sizeof s.szCode - 1, code);
  Put(s.szName, sizeof s.szName - 1, name);
  s.nMarket = market;
  return s;
}
