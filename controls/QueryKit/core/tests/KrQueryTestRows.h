// Rows the query kit's tests build: order rows of the day (464 bytes) and the option server's 119-byte
// account records. Shared by the portable core's tests and the Wine tests of QueryKit and its panes.
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

#include "TradeRecOptionQuery.h"

// An order row (464 bytes) with the side, flags, price type and price set.
inline CKROptionAnsFun0303 OrderRow(int side, char oc, char cov, int priceType = 1, long long price = 0) {
  CKROptionAnsFun0303 r;
  std::memset(&r, 0, sizeof r);
  r.nTradeType = side;
  r.cOpenClose = oc;
  r.cCovered = cov;
  r.nPriceType = priceType;
  r.llOrderPrice = price;
  return r;
}

// Account records (119 bytes each), one per exchange given, record i with the texts "A<i>" at 0, "B<i>" at
// 8, "C<i>" at 24, "H<i>" at 44 and "S<i>" at 84.
inline std::vector<char> AccountRecordsOf(const std::vector<int>& exchanges) {
  std::vector<char> records(exchanges.size() * 119, 0);
  for (size_t i = 0; i < exchanges.size(); ++i) {
    char* r = records.data() + i * 119;
    std::memcpy(r + 40, &exchanges[i], 4);
    std::snprintf(r + 0, 8, "A%d", (int)i);
    std::snprintf(r + 8, 16, "B%d", (int)i);
    std::snprintf(r + 24, 16, "C%d", (int)i);
    std::snprintf(r + 44, 16, "H%d", (int)i);
    std::snprintf(r + 84, 32, "S%d", (int)i);
  }
  return records;
}
