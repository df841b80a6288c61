// Rows for the RiskGate tests: a basic record, risk-control records, account rows.
#pragma once

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "FeedRows.h"
#include "SettingsVault.h"
#include "TradeRecOptionQuery.h"

namespace risktest {

// Call on 510050, strike 3.0000, last trading day 2027-03-24 unless given.
inline KRMD_struOptionBasicInfo Basic(const char* code = "10000001", char cp = 'C', uint32_t strike = 30000,
                                      int lastDay = 20270324) {
  KRMD_struOptionBasicInfo b;
  std::memset(&b, 0, sizeof b);
  std::strncpy(b.szOptionCode, code, sizeof b.szOptionCode);
  const std::string trade = std::string("510050") + cp + "2703M" + code;
  std::strncpy(b.szTradeCode, trade.c_str(), sizeof b.szTradeCode - 1);
  std::strncpy(b.szContractName, "50ETF", sizeof b.szContractName);
  std::strncpy(b.szUnderlyingCode, "510050", sizeof b.szUnderlyingCode);
  b.cCallOrPut = cp;
  b.iContractUnit = 10000;
  b.nExercisePrice = strike;
  std::memcpy(reinterpret_cast<char*>(&b) + 110, &lastDay, sizeof lastDay);
  return b;
}

// The ten records in the stored order (kinds 0, 1, 3, 4, 5, 6, 7, 8, 9, 2), all off with their defaults,
// then the listed kinds switched on with the given first value.
inline std::vector<KR_struWindContTrade> Limits(std::initializer_list<std::pair<int, long long>> on = {}) {
  static const int kOrder[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 2};
  static const long long kValue[] = {50000, 5950, 2950, 1000000, 10000, 5000, 100, 19000, 500, 5};
  std::vector<KR_struWindContTrade> v;
  for (int k : kOrder) {
    KR_struWindContTrade r;
    std::memset(&r, 0, sizeof r);
    r.kind = k;
    r.value1 = kValue[k];
    r.value2 = k == 8 ? 500 : k == 1 ? 2950 : 0;
    v.push_back(r);
  }
  for (const auto& p : on)
    for (auto& r : v)
      if (r.kind == p.first) {
        r.enabled = 1;
        r.value1 = p.second;
      }
  return v;
}

inline CKROptionAnsFun0302 Pos(const char* code, char side, long long available, long long total,
                               const char* underlying = "510050", const char* tradeCode = "") {
  CKROptionAnsFun0302 p;
  std::memset(&p, 0, sizeof p);
  std::strncpy(p.szContractCode, code, sizeof p.szContractCode);
  std::strncpy(p.szTradeCode, tradeCode, sizeof p.szTradeCode);
  std::strncpy(p.szSecCode, underlying, sizeof p.szSecCode);
  p.cPositionSide = side;
  p.llAvailable = available;
  p.llTotalPosition = total;
  return p;
}

// n orders of the day, the first `cancelled` with a cancelled quantity.
inline std::vector<CKROptionAnsFun0303> Orders(int n, int cancelled = 0) {
  std::vector<CKROptionAnsFun0303> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::memset(&v[i], 0, sizeof v[i]);
    std::snprintf(v[i].szOrderNo, sizeof v[i].szOrderNo, "%d", i + 1);
    v[i].llOrderQty = 1;
    v[i].llCancelledQty = i < cancelled ? 1 : 0;
  }
  return v;
}

inline CKROptionAnsFun0301 Funds(double available, double optionValue) {
  CKROptionAnsFun0301 f;
  std::memset(&f, 0, sizeof f);
  f.cCurrency = '0';
  f.dAvailable = available;
  f.dOptionMarketValue = optionValue;
  return f;
}

}  // namespace risktest
