// Cancel and re-order of a side's unfinished legs: the legs' open orders are cancelled, legs without one
// are ordered again under a new trade type; the re-order rows and the lifetime of re-send entries.
#include <cstdio>
#include <cstring>
#include <string>

#include "KrLegBookData.h"

namespace {

// Stops at 16 characters, so a full field without a terminator compares correctly and a wider
// stock code is matched by its first 16.
bool Same16(const char* a, const char* b) {
  return std::strncmp(a, b, 16) == 0;
}

// The side's kind for the status: the closing kind above 8, else the opening kind.
int KindFor(const KR_ArbSide& d, int status) {
  // Status 8 still gives the opening kind; CancelUnfinished therefore treats 8 apart.
  return status > 8 ? d.close.nTradeKind : d.open.nTradeKind;
}

// Goes by szCode for options too, while cancellable rows and pending orders go by the option code.
// The first match counts, and the pointer leads into d.legs.
const __KR_BasketStock* LegOf(const KR_ArbSide& d, const __KR_Unfinish& u) {
  for (const __KR_BasketStock& leg : d.legs)
    if (Same16(leg.szCode, u.szCode)) return &leg;
  return nullptr;
}

// Copied because offsets such as 254 and 334 are not multiples of four, so an int could not be
// read there directly.
int Int32At(const char* b, int at) {
  int v = 0;
  std::memcpy(&v, b + at, 4);
  return v;
}

// The first kept cancellable row of the side's kind whose code (16 characters at byte 92) is code and
// whose direction code (stock byte 254, option byte 334) is direction, or null.
template <class Row>
const Row* CancellableOf(const std::vector<Row>& rows, const char* code, int directionAt, int direction) {
  // The direction is compared besides the code, so that an order of the same code in the other
  // direction is not taken for the leg's own.
  for (const Row& r : rows) {
    const char* b = reinterpret_cast<const char*>(&r);
    if (Same16(b + 92, code) && Int32At(b, directionAt) == direction) return &r;
  }
  return nullptr;
}

}  // namespace

const char* KR_ArbUnopenedText(int reSend) {
  return reSend == 1 ? "对冲未开仓不能进行撤单重下" : "对冲未开仓不能进行撤单";
}

// Fills the row from the leg, then replaces quantity and price by the unfinished rest and a fresh
// quote. Returns -1 when the kind is unknown, the leg is not on the side or its market has no
// shareholder row. The batch number stays zero for the caller to set.
int KR_ArbPositionData::BuildStockReOrderRow(CKRStockReqFun0200* row, const __KR_Unfinish* u, int s,
                                             const __KR_TradeType* type, const KR_ArbQuoteFun& quotes) const {
  if (!row || !u || !type || !ValidSide(s)) return -1;
  const KR_ArbSide& d = side[s];
  const int status = head.nStatus;
  const int kind = KindFor(d, status);
  const int direction = KR_TradeKindDirection(kind);
  if (direction == 0) return -1;
  const __KR_BasketStock* leg = LegOf(d, *u);
  if (!leg) return -1;
  // Has to precede the fill, which copies the code without a terminator and skips the login part
  // when there is none.
  std::memset(row, 0, sizeof *row);
  if (KR_FillStockOrderRow(row, status > 8 ? '1' : '0', leg, &d.account) != 0) return -1;
  int64_t quantity = u->nRemain;
  // Rounded up, so a rest below one lot is still ordered: 250 gives 300 and 30 gives 100, while 0
  // stays 0. Kinds 1 and 5 keep 250.
  if (kind != 1 && kind != 5) quantity = (quantity + 99) / 100 * 100;
  row->llQuantity = quantity;
  row->nTradeType = direction;
  row->nPriceType = 1;
  // Replaces the leg's stored order price. The quote is not checked here; CancelUnfinished refuses
  // a price at or below 0.
  row->llPrice = quotes.StockPrice(*leg, type->nPriceKind, type->nStepCode);
  return 0;
}

int KR_ArbPositionData::BuildOptionReOrderRow(CKROptionReqFun0200* row, const __KR_Unfinish* u, int s,
                                              const __KR_TradeType* type, const KR_ArbQuoteFun& quotes) const {
  if (!row || !u || !type || !ValidSide(s)) return -1;
  const KR_ArbSide& d = side[s];
  const int status = head.nStatus;
  const int direction = KR_TradeKindDirection(KindFor(d, status));
  if (direction == 0) return -1;
  const __KR_BasketStock* leg = LegOf(d, *u);
  if (!leg) return -1;
  std::memset(row, 0, sizeof *row);
  const char openClose = status < 8 ? '0' : '1';
  if (KR_FillOptionOrderRow(row, openClose, leg, &d.account) != 0) return -1;
  row->cOpenClose = openClose;
  // An option's rest goes out as it is, without the rounding to 100 that stocks get.
  row->llQuantity = u->nRemain;
  row->cCovered = '0';
  row->nPriceType = 1;
  row->nTradeType = direction;
  row->llPrice = quotes.OptionPrice(*leg, type->nPriceKind, type->nStepCode);
  return 0;
}

int KR_ArbPositionData::ExpireReSends(int nowSeconds) {
  int dropped = 0;
  for (KR_ArbSide& d : side)
    for (auto* map : {&d.stockReSends, &d.optReSends})
      for (auto it = map->begin(); it != map->end();) {
        const int age = nowSeconds - it->second.madeSeconds;
        // An entry made at 36000 with a lifetime of 30 goes at 36030. The test age > 0 keeps an
        // entry during the second it was made, even with lifetime 0, and one whose time lies after
        // nowSeconds.
        if (age > 0 && age >= it->second.lifetime) {
          // erase returns the next entry, which is why the loop header has no step of its own;
          // stepping there too would skip one.
          it = map->erase(it);
          ++dropped;
        } else {
          ++it;
        }
      }
  return dropped;
}

// A named leg is skipped while an order of it is pending, cancelled if a cancellable row is kept
// for it, and otherwise ordered again. Cancels and re-orders each go out as one request, cancels
// first. Once past the status checks the result is 0, even when a send fails.
int KR_ArbPositionData::CancelUnfinished(int s, const __KR_Unfinish* rows, int n, const __KR_TradeType* type,
                                         int reSend, const KR_ArbSendFun& send, const KR_ArbQuoteFun& quotes,
                                         uint64_t notify, int message) {
  const int status = head.nStatus;
  if (!ValidSide(s)) return -1;
  // Per side, the statuses in which only the other side has been run: for side 0 these are 2 and 6
  // while opening, 10 and 14 while closing.
  static const int kNotStarted[2][4] = {{2, 6, 10, 14}, {1, 4, 9, 12}};
  for (int st : kNotStarted[s])
    if (status == st) return -1;
  if (status <= 0) return KR_ARB_UNOPENED;
  // Missing rows are no error: the call then logs that there is nothing to cancel and still
  // expires old re-send entries.
  if (!rows || n < 0) n = 0;

  KR_ArbSide& d = side[s];
  const int now = KR_ArbSecondsOfDay();
  // At 8 the opening is complete and no closing has begun, so neither kind applies; 0 is no
  // direction of the kind table.
  const int direction = status == 8 ? 0 : KR_TradeKindDirection(KindFor(d, status));
  const char* kindText = status == 8 ? "" : KR_TradeKindText(KindFor(d, status));
  // Nothing is unfinished once a side has been opened or closed: no leg is ordered again then.
  const bool reOrders = type && status != 8 && status != 16;
  char ref[24];
  KR_MakeOrderRef(ref, reSend == 1 ? '2' : '1', s);
  const bool option = d.IsOption();
  const size_t cancelSize = option ? sizeof(CKROptionReqFun0201) : sizeof(CKRStockReqFun0201);
  const size_t orderSize = option ? sizeof(CKROptionReqFun0200) : sizeof(CKRStockReqFun0200);
  std::vector<char> cancels, orders;
  int nCancels = 0, nOrders = 0;
  char text[512];

  for (int i = 0; i < n; ++i) {
    const __KR_Unfinish& u = rows[i];
    // The code the side's rows carry for this leg: an option's exchange code, a stock's code.
    const char* code = option ? u.szOptionCode : u.szCode;
    // Comes before both branches, so such a leg is neither cancelled nor ordered a second time.
    if (d.pending.count(std::string(code, strnlen(code, 16)))) continue;  // an order of the leg is on its way
    if (!option) KR_MakeOrderRef(ref, '3', s);
    // Emptied below when no cancellable row is found; that emptiness decides between cancel and
    // re-order.
    std::vector<char> cancel(cancelSize, 0);
    if (option) {
      if (const CKROptionAnsFun0304* c = CancellableOf(d.optCancellables, code, 334, direction))
        KR_FillOptionCancelRow(reinterpret_cast<CKROptionReqFun0201*>(cancel.data()), c, &d.account, ref);
      else
        cancel.clear();
    } else {
      if (const CKRStockAnsFun0304* c = CancellableOf(d.stockCancellables, code, 254, direction))
        KR_FillStockCancelRow(reinterpret_cast<CKRStockReqFun0201*>(cancel.data()), c, &d.account, ref);
      else
        cancel.clear();
    }
    // A leg that is being cancelled is not ordered again in the same call: its open order could
    // still fill, and the rest would then be bought or sold twice.
    if (!cancel.empty()) {
      cancels.insert(cancels.end(), cancel.begin(), cancel.end());
      ++nCancels;
      continue;
    }
    if (!reOrders) continue;
    std::vector<char> order(orderSize, 0);
    int64_t quantity = 0, price = 0;
    if (option) {
      CKROptionReqFun0200* r = reinterpret_cast<CKROptionReqFun0200*>(order.data());
      // A leg whose row cannot be built is passed over without a log row, and the others go on.
      if (BuildOptionReOrderRow(r, &u, s, type, quotes) != 0) continue;
      std::memcpy(r->szBatchNo, ref, 24);
      quantity = r->llQuantity;
      price = r->llPrice;
    } else {
      CKRStockReqFun0200* r = reinterpret_cast<CKRStockReqFun0200*>(order.data());
      if (BuildStockReOrderRow(r, &u, s, type, quotes) != 0) continue;
      std::memcpy(r->szBatchNo, ref, 24);
      quantity = r->llQuantity;
      price = r->llPrice;
    }
    if (quantity <= 0 || price <= 0) {  // no order row leaves with quantity 0 or a price at or below 0
      std::snprintf(text, sizeof text, "品种:%.16s补单数量或价格无效(数量:%lld,价格:%.4f),无法委托", code,
                    static_cast<long long>(quantity), static_cast<double>(price) / 10000);
      AddLog(s, 0, text, "发送交易数据", '1');
      continue;
    }
    orders.insert(orders.end(), order.begin(), order.end());
    ++nOrders;
  }

  // The cancels.
  bool cancelsSent = false;
  if (nCancels > 0) {
    __KR_RequestMark mark{};
    // If this send fails, the cancellable rows are kept for a later call and no re-send entries
    // are made, but the re-orders below are still sent.
    cancelsSent = KR_SendCancelRows(&d.account, option, cancels.data(), nCancels, &mark, send) == 1;
    if (cancelsSent) {
      // The side's list is emptied as a whole, so the next call does not find the same rows and
      // send the cancels again.
      if (option)
        d.optCancellables.clear();
      else
        d.stockCancellables.clear();
      MarkRequest(mark.nPackId, d.account, ref);
      for (int i = 0; i < nCancels; ++i) {
        const char* row = cancels.data() + static_cast<size_t>(i) * cancelSize;
        __KR_OrderTrace trace;
        KR_MakeOrderTrace(trace, option ? KR_TRACE_OPTION_CANCEL : KR_TRACE_STOCK_CANCEL, row, ref, '1');
        AddPending(s, trace);
        // The precision is the width of the code field, 16 or 24, because a full field has no
        // terminator.
        std::snprintf(text, sizeof text, "撤单：合同号:%.24s,品种:%.*s ", trace.szContract, option ? 16 : 24,
                      row + 272);
        AddLog(s, 0, text, "撤单数据", '0');
      }
    }
  } else {
    AddLog(s, 0, "没有需要撤单数据", "撤单数据", '0');
  }

  // The re-orders.
  if (nOrders > 0) {
    // The re-orders are a request of their own, with their own pack id and mark.
    __KR_RequestMark mark{};
    if (KR_SendOrderRows(&d.account, option, orders.data(), nOrders, &mark, send) == 1) {
      MarkRequest(mark.nPackId, d.account, ref);
      for (int i = 0; i < nOrders; ++i) {
        const char* row = orders.data() + static_cast<size_t>(i) * orderSize;
        __KR_OrderTrace trace;
        KR_MakeOrderTrace(trace, option ? KR_TRACE_OPTION_ORDER : KR_TRACE_STOCK_ORDER, row, ref, '0');
        AddPending(s, trace);
        KR_OrderRowText(text, sizeof text, (std::string("补单:") + kindText).c_str(), row, option);
        AddLog(s, 0, text, "发送交易数据", '0');
      }
    }
  }

  // The re-send entries of the cancels: every option cancel; a stock cancel of a leg named in the rows.
  if (reSend == 1 && cancelsSent) {
    for (int i = 0; i < nCancels; ++i) {
      const char* row = cancels.data() + static_cast<size_t>(i) * cancelSize;
      if (option) {
        KR_AddReSend(d.optReSends, row, static_cast<int>(cancelSize), 16, type, notify, message, now);
        continue;
      }
      // One match is enough: KR_AddReSend would ignore a second entry for the same code anyway.
      for (int j = 0; j < n; ++j)
        if (Same16(row + 272, rows[j].szCode)) {
          KR_AddReSend(d.stockReSends, row, static_cast<int>(cancelSize), 24, type, notify, message, now);
          break;
        }
    }
  }

  // The new entries carry this same now, so their age is 0 and they are not dropped at once.
  ExpireReSends(now);
  return 0;
}
