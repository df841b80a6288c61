// The sent-order line of a stock order row by its price type.
#include "KrStockOrderLines.h"

#include <cstdio>
#include <cstring>

#include "KrStockKitCore.h"

namespace krstock {

// Builds the sent-order line in one buffer, a head with code, market and quantity and then a tail
// chosen by price type: type 1 gives the price, type 5 gives 市价 and the type's name.
std::string OrderSentLineOfType(const CKRStockReqFun0200& row) {
  const int type = row.nPriceType;
  if (type < 1 || type > 7) return std::string();
  char code[sizeof row.szSecCode + 1] = {};
  // The array is one byte longer than the field, so a full code still ends in zero.
  std::memcpy(code, row.szSecCode, strnlen(row.szSecCode, sizeof row.szSecCode));
  char line[256];
  const int n = std::snprintf(line, sizeof line, "证券发送委托:代码:%s,市场:%s,数量:%lld,", code, MarketText(row.nMarket),
                              static_cast<long long>(row.llQuantity));
  if (n < 0 || n >= (int)sizeof line) return std::string();
  if (type == 1)
    std::snprintf(line + n, sizeof line - n, "价格:%.4f", row.llPrice / 10000.0);
  else
    std::snprintf(line + n, sizeof line - n, "%s:%s", type == 5 || type == 7 ? "市价" : "价格", MarketPriceName(type));
  return line;
}

}  // namespace krstock
