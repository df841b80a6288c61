// The sent-order line of a stock order row by its price type, as the stock trade window's order box logs each
// row it sends (module 40012, level 2): a limit row with its price, a market row with the text of its type.
// The answer lines are StockKitCore's OrderAnswerLine.
#pragma once

#include <string>

#include "TradeRecStockOrder.h"

namespace krstock {

// "证券发送委托:代码:%s,市场:%s,数量:%I64d," then "价格:%.4f" (type 1), "价格:" and the type's text (2, 3, 4
// and 6) or "市价:" and the type's text (5 and 7); "" for any other type (not logged).
std::string OrderSentLineOfType(const CKRStockReqFun0200& row);

}  // namespace krstock
