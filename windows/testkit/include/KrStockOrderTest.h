// A stock order row for window tests that place orders of their own at the test peer: the login block and
// the holder account of a market taken from a trade server's one account. Header only.
#pragma once

#include <cstring>

#include "KrAccountStore.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

// Fills row's login block, market and the account's holder of that market (zeroing the rest); false when
// the server does not hold exactly one account.
inline bool KrStockOrderRowOf(int server, int market, CKRStockReqFun0200* row) {
  std::memset(row, 0, sizeof *row);
  CKRZIVeravServerAccountInfo* list = nullptr;
  int count = 0;
  if (KR_ZIVeravGetServerAccoutInfo(list, count, server) != 0 || count != 1) {
    KR_ZIVeravFreeAccountInfo(list, count);
    return false;
  }
  std::memcpy(row->Common, list[0].pLoginRows, sizeof row->Common);
  row->nMarket = market;
  for (int i = 0; i < list[0].nHolderCount; ++i) {
    const CKRStockAnsFun0300* h = reinterpret_cast<const CKRStockAnsFun0300*>(list[0].pHolderRows) + i;
    if (h->nMarket == market) std::memcpy(row->szHolderAccount, h->szHolderAccount, sizeof row->szHolderAccount);
  }
  KR_ZIVeravFreeAccountInfo(list, count);
  return true;
}
