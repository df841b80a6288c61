// OrderSplitter: splits option order rows whose quantity is above the greatest quantity of one order.
#pragma once

#include "KrExport.h"
#include "TradeRecOptionOrder.h"

#ifdef ORDERSPLITTER_BUILD
#define ORDERSPLITTER_API KR_DLL_EXPORT
#else
#define ORDERSPLITTER_API KR_DLL_IMPORT
#endif

// rows: the caller's new[] array of count prepared rows. Each row whose quantity (byte 322) is above
// maxPerOrder becomes ceil(quantity / maxPerOrder) rows of maxPerOrder, the remainder last, every other
// byte copied; rows within the maximum are kept as they are, in their place. When a row was split the
// rows are a new new[] array (the old one is freed) and count is their number; the caller frees the
// last array with delete[]. 0 on success. Non-zero, with the caller's array and count untouched, for a
// null array, a count of 0 or less, a maximum of 0 or less, a quantity of 0 or less, or more than
// KR_SPLIT_MAX_ROWS rows in all.
enum { KR_SPLIT_MAX_ROWS = 10000 };
ORDERSPLITTER_API int SplitEntrust(CKROptionReqFun0200*& rows, int& count, long long maxPerOrder);

// For callers that hold the rows as bytes of a CKROptionReqFun0200[] array.
inline int SplitEntrust(char*& rows, int& count, long long maxPerOrder) {
  return SplitEntrust(reinterpret_cast<CKROptionReqFun0200*&>(rows), count, maxPerOrder);
}
