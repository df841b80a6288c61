// The trade layer's answer policy: local row sizes per function number and the repeat rule.
#pragma once

#include "KrAccountStore.h"

struct KR_TradeRowSizes {
  int funNo;
  int sizes[5];  // item groups 0..4; 0: the group is not kept
};

// The local row sizes of a function number, or null when the received sizes stand.
ACCOUNTSTORE_API const KR_TradeRowSizes* KR_FindTradeRowSizes(int funNo);
// The table is strictly ascending (what the lookup relies on).
ACCOUNTSTORE_API bool KR_TradeRowSizeTableSorted();
// 1 when a repeated answer adds its rows (orders, cancels, transfers), 0 when it replaces (logins,
// queries, services).
ACCOUNTSTORE_API int AppendsRepeatedAnswers(int funNo);
