// The last look at option order rows before a 140200 request is sent: every option order window calls
// KrOptionOrderRowsSendable right before KR_SendRequest and sends nothing when it is false.
#pragma once

#include "TradeRecOptionOrder.h"

// True when there is at least one row and every row has side 1 or 2, open/close '0' or '1', covered '0'
// or '1', a quantity above 0 and, for the limit price types 1 and 9, a price above 0.
inline bool KrOptionOrderRowsSendable(const CKROptionReqFun0200* rows, int count) {
  if (!rows || count <= 0) return false;
  for (int i = 0; i < count; ++i) {
    const CKROptionReqFun0200& r = rows[i];
    if (r.nTradeType != 1 && r.nTradeType != 2) return false;
    if (r.cOpenClose != '0' && r.cOpenClose != '1') return false;
    if (r.cCovered != '0' && r.cCovered != '1') return false;
    if (r.llQuantity <= 0) return false;
    if ((r.nPriceType == 1 || r.nPriceType == 9) && r.llPrice <= 0) return false;
  }
  return true;
}
