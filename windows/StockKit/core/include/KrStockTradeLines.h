// The stock order rows' split over a per-order maximum and the trade log lines of chased orders and cancels,
// shared by the stock windows (the hot-key desk's panels and query area, the stock trade window's order box).
// Portable; tested natively.
#pragma once

#include <string>
#include <vector>

#include "TradeRecStockOrder.h"

namespace krstock {

// Splits 344-byte order rows whose quantity (int64 at byte 328) exceeds max into rows of max and one
// remainder (a full max when it divides evenly), in row order. False (rows unchanged) when max is not above 0
// or there are no rows; rows unchanged (true) when no row exceeds max.
bool SplitOrderRows(std::vector<CKRStockReqFun0200>* rows, long long max);
// The number of rows a split gives (0 for max not above 0).
long long SplitRowCount(const std::vector<CKRStockReqFun0200>& rows, long long max);

// The re-sent line of a chased row by its price type 1-7 (GBK); "" for another price type.
std::string ResentOrderLine(const CKRStockReqFun0200& row);
// The line of a cancel request row (110201).
std::string CancelRequestLine(const CKRStockReqFun0201& row);
// The line of a cancel answer row (110201): by its own result code, with its error text and new contract number.
std::string CancelAnswerLine(const CKRStockAnsFun0201& row);

}  // namespace krstock
