// The stock order rows' split over a per-order maximum and the trade log lines of chased orders and cancels,
// shared by the stock windows (the hot-key desk's panels and query area, the stock trade window's order box).
// Portable; tested natively.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "KrWaitedRows.h"
#include "TradeRecStockOrder.h"

namespace krstock {

// The most orders one entry of the stock windows may become when its quantity is split: a larger split is
// refused, never built. 1,000 rows of 344 bytes make one request of 344 KB, far inside a packet's bound, and
// no trader means to send more orders than this with one key press.
enum : long long { kMaxSplitOrders = 1000 };

// The number of orders a quantity becomes when split into orders of at most max (1 for a quantity at or below
// max; 0 for max not above 0). Never overflows.
long long SplitCount(long long quantity, long long max);
// Whether a quantity splits into at most kMaxSplitOrders orders of at most max (false for max not above 0).
bool SplitWithinBound(long long quantity, long long max);
// The refusal a stock window shows for a quantity that would split into more than kMaxSplitOrders orders.
std::string SplitBoundRefusal(long long quantity);

// Splits 344-byte order rows whose quantity (int64 at byte 328) exceeds max into rows of max and one
// remainder (a full max when it divides evenly), in row order. False (rows unchanged) when max is not above 0,
// there are no rows or the split would give more than kMaxSplitOrders rows; rows unchanged (true) when no row
// exceeds max.
bool SplitOrderRows(std::vector<CKRStockReqFun0200>* rows, long long max);
// The number of rows a split gives (0 for max not above 0).
long long SplitRowCount(const std::vector<CKRStockReqFun0200>& rows, long long max);

// The re-sent line of a chased row by its price type 1-7 (GBK); "" for another price type.
std::string ResentOrderLine(const CKRStockReqFun0200& row);
// The line of a cancel request row (110201).
std::string CancelRequestLine(const CKRStockReqFun0201& row);
// The line of a cancel answer row (110201): by its own result code, with its error text and new contract number.
std::string CancelAnswerLine(const CKRStockAnsFun0201& row);

// The rows of requests of several rows whose answers are still awaited, by pack id (KrWaitedRows.h): the
// cancels (110201) or the orders (110200) a window sent. Each answer row takes its own row off (the row whose
// key it names; a row without key takes off the first row still awaited; a row naming no row of the request
// takes nothing); when the transport says the rest of a request never came (or its link went before), the rows
// left are the ones whose outcome is unknown, which the trader is told to look up in 当日委托.
std::string WaitedKey(const CKRStockReqFun0201& cancel);  // its order number
std::string WaitedKey(const CKRStockAnsFun0201& answer);  // the order number it answers
std::string WaitedKey(const CKRStockReqFun0200& order);   // batch number, code and quantity
std::string WaitedKey(const CKRStockAnsFun0200& answer);  // the same of the row it answers ("" with no code)
struct WaitedKeyOf {
  template <class Row>
  std::string operator()(const Row& row) const {
    return WaitedKey(row);
  }
};
using WaitedCancels = KrWaitedRows<CKRStockReqFun0201, WaitedKeyOf>;
using WaitedOrders = KrWaitedRows<CKRStockReqFun0200, WaitedKeyOf>;
// The box text for orders whose answers never came: one line per order with its code, side and quantity, and
// where to look. "" for none.
std::string UnansweredOrdersText(const std::vector<CKRStockReqFun0200>& rows);
// The box text for cancels whose answers never came: one line per cancel with its order number, code and
// quantity, and where to look. "" for none.
std::string UnansweredCancelsText(const std::vector<CKRStockReqFun0201>& rows);
// The question of a cancel of all: the count of the orders it acts on named before the window's question.
std::string CancelAllQuestion(size_t count, const std::string& question);

}  // namespace krstock
