// The stock order rows' split and the chase and cancel log lines. See KrStockTradeLines.h.
#include "KrStockTradeLines.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "KrStockKitCore.h"

namespace krstock {

namespace {
// Splits order rows that exceed a per-order maximum and makes the texts for chased, cancelled and
// unanswered orders. SplitOrderRows counts through SplitRowCount first and builds rows only within
// the bound, so a huge quantity never costs memory. The WaitedKey overloads give a request and its
// answer the same string, which is how KrWaitedRows pairs them. Texts are read with a bounded
// length because a full field has no terminator.
template <size_t N>
std::string Field(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}
}  // namespace

long long SplitCount(long long quantity, long long max) {
  if (max <= 0) return 0;
  if (quantity <= max) return 1;
  // Dividing first avoids the overflow of quantity + max - 1; 2500 by 1000 gives 2 + 1 = 3.
  return quantity / max + (quantity % max != 0 ? 1 : 0);
}

bool SplitWithinBound(long long quantity, long long max) {
  // SplitCount gives 0 for a bad max, which would pass the bound, so max is tested on its own.
  return max > 0 && SplitCount(quantity, max) <= kMaxSplitOrders;
}

std::string SplitBoundRefusal(long long quantity) {
  char text[160];
  snprintf(text, sizeof text, "委托数量[%lld]拆单后超过%lld笔,禁止委托下单!", quantity, (long long)kMaxSplitOrders);
  return text;
}

long long SplitRowCount(const std::vector<CKRStockReqFun0200>& rows, long long max) {
  if (max <= 0) return 0;
  long long n = 0;
  for (const CKRStockReqFun0200& r : rows) {
    const long long add = SplitCount(r.llQuantity, max);
    // The sum stops at LLONG_MAX; a wrapped total could look small and pass the bound.
    n = add > LLONG_MAX - n ? LLONG_MAX : n + add;
  }
  return n;
}

bool SplitOrderRows(std::vector<CKRStockReqFun0200>* rows, long long max) {
  if (max <= 0 || !rows || rows->empty()) return false;
  const long long need = SplitRowCount(*rows, max);
  // Each row counts at least once, so a total equal to the size means nothing to split. This comes
  // before the bound, so 1,200 rows that need no split still return true.
  if (need <= (long long)rows->size()) return true;
  if (need > kMaxSplitOrders) return false;
  std::vector<CKRStockReqFun0200> out;
  out.reserve((size_t)need);
  for (const CKRStockReqFun0200& r : *rows) {
    if (r.llQuantity <= max) {
      out.push_back(r);
      continue;
    }
    long long left = r.llQuantity;
    // The strict comparison leaves a full max as the last row: 2000 by 1000 gives two rows and no
    // row of zero.
    while (left > max) {
      out.push_back(r);
      out.back().llQuantity = max;
      left -= max;
    }
    out.push_back(r);
    out.back().llQuantity = left;
  }
  // The rows are built aside and swapped in at the end, in the order of the rows they came from.
  rows->swap(out);
  return true;
}

std::string ResentOrderLine(const CKRStockReqFun0200& row) {
  char text[256];
  const std::string code = Field(row.szSecCode);
  const char* market = MarketText(row.nMarket);
  if (row.nPriceType == 1)
    snprintf(text, sizeof text, "证券重下发送委托:代码:%s,市场:%s,数量:%lld,价格:%.4f", code.c_str(), market,
             (long long)row.llQuantity, row.llPrice / 10000.0);
  else if (row.nPriceType >= 2 && row.nPriceType <= 7)
    snprintf(text, sizeof text, "证券重下发送委托:代码:%s,市场:%s,数量:%lld,市价:%s", code.c_str(), market,
             (long long)row.llQuantity, MarketPriceName(row.nPriceType));
  else
    return std::string();
  return text;
}

std::string CancelRequestLine(const CKRStockReqFun0201& row) {
  char text[256];
  // Quantities come from the server: their difference wraps rather than overflows.
  const long long left =
      static_cast<long long>(static_cast<uint64_t>(row.llQuantity) - static_cast<uint64_t>(row.llFilledQuantity));
  snprintf(text, sizeof text, "股票撤单:  合同号: %s 代码: %s 撤单数量: %lld  委托价格: %.3f",
           Field(row.szOrderNo).c_str(), Field(row.szSecCode).c_str(), left, row.llPrice / 10000.0);
  return text;
}

std::string CancelAnswerLine(const CKRStockAnsFun0201& row) {
  // A row is judged by its own result code, not by whether a text came with it.
  const std::string error = Field(row.szErrText), number = Field(row.szText1), renewed = Field(row.szText2);
  // The new contract number is shown in both outcomes, but only when the answer carries one.
  if (row.nResult == 0)
    return renewed.empty() ? "合同号:" + number + " 股票撤单指令已发送"
                           : "合同号:" + number + " 新合同号:" + renewed + " 股票撤单指令已发送";
  return renewed.empty() ? "股票撤单失败,合同号:" + number + "," + error + " "
                         : "股票撤单失败,合同号:" + number + ",新合同号:" + renewed + ",:" + error + " ";
}

std::string WaitedKey(const CKRStockReqFun0201& cancel) { return Field(cancel.szOrderNo); }

// The answer carries the order number in szText1, to be matched with the request's szOrderNo.
std::string WaitedKey(const CKRStockAnsFun0201& answer) { return Field(answer.szText1); }

std::string WaitedKey(const CKRStockReqFun0200& order) {
  // Equal split rows share one key, so each answer takes off just one of them.
  return Field(order.szBatchNo) + "|" + Field(order.szSecCode) + "|" + std::to_string(order.llQuantity);
}

std::string WaitedKey(const CKRStockAnsFun0200& answer) {
  // Without this test the key would be "||0" or the like and match no order; an empty key takes
  // off the first one still awaited.
  if (Field(answer.szSecCode).empty()) return "";
  return Field(answer.szBatchNo) + "|" + Field(answer.szSecCode) + "|" + std::to_string(answer.llQuantity);
}

std::string UnansweredOrdersText(const std::vector<CKRStockReqFun0200>& rows) {
  if (rows.empty()) return "";
  char line[160];
  snprintf(line, sizeof line, "%lld笔委托未收到应答,请在当日委托中查询:", static_cast<long long>(rows.size()));
  std::string text = line;
  for (const CKRStockReqFun0200& r : rows) {
    // A side without a label is shown as its number.
    const char* side = DirectionLabel(r.nTradeType);
    snprintf(line, sizeof line, "\r\n证券代码:%s 买卖方向:%s 委托数量:%lld", Field(r.szSecCode).c_str(),
             *side ? side : std::to_string(r.nTradeType).c_str(), static_cast<long long>(r.llQuantity));
    text += line;
  }
  return text;
}

std::string UnansweredCancelsText(const std::vector<CKRStockReqFun0201>& rows) {
  if (rows.empty()) return "";
  char line[160];
  snprintf(line, sizeof line, "%lld笔撤单未收到应答,请在当日委托中查询:", static_cast<long long>(rows.size()));
  std::string text = line;
  for (const CKRStockReqFun0201& r : rows) {
    // This is the order's whole quantity, while CancelRequestLine shows the unfilled rest.
    snprintf(line, sizeof line, "\r\n合同号:%s 证券代码:%s 委托数量:%lld", Field(r.szOrderNo).c_str(),
             Field(r.szSecCode).c_str(), static_cast<long long>(r.llQuantity));
    text += line;
  }
  return text;
}

std::string CancelAllQuestion(size_t count, const std::string& question) {
  char head[64];
  snprintf(head, sizeof head, "共%lld笔可撤单,", static_cast<long long>(count));
  // Only the count goes through the fixed buffer, so a long question is not cut.
  return head + question;
}

}  // namespace krstock
