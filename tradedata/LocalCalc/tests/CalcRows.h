// Rows and answers for the calculator tests and the benchmark: answer items built as the trade data
// layer hands them over, and an environment that records what is handed back.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "LocalCalcCore.h"

namespace calc_rows {

// Clears the whole row with memset, so a field that a builder below leaves alone reads as 0 or as
// an empty string. It suits plain row structs only, as it writes over the raw bytes.
template <class R>
R Zero() {
  R r;
  std::memset(&r, 0, sizeof r);
  return r;
}

// Clears the array before copying at most N - 1 characters, so the text is terminated and no old
// bytes stay behind it. Longer text is cut: a char[7] field keeps six characters.
template <size_t N>
void Put(char (&dst)[N], const char* s) {
  std::memset(dst, 0, N);
  std::strncpy(dst, s, N - 1);
}

// Builds a one-group answer whose head takes its count and row size from the vector: two rows of R
// give nItemCount[0] = 2 and nItemSize[0] = sizeof(R). An empty vector gives a null group with
// count 0 and still carries the row size.
template <class R>
KR_CalcItem Answer(int funNo, int msg, const std::vector<R>& rows) {
  __KR_AnsHead_Normal head = Zero<__KR_AnsHead_Normal>();
  head.nHeadSize = sizeof head;
  head.nServiceType = KR_SERVICE_TRADE;
  head.nFunNo = funNo;
  head.nItemGroups = 1;
  head.nItemCount[0] = static_cast<int32_t>(rows.size());
  head.nItemSize[0] = sizeof(R);
  // Groups 1 to 4 are null through the aggregate initialiser. The const_cast is there only because
  // Copy takes plain char pointers.
  char* groups[KR_MAX_ITEM_GROUPS] = {rows.empty() ? nullptr : const_cast<char*>(reinterpret_cast<const char*>(rows.data()))};
  return KR_CalcItem::Copy(msg, &head, groups);
}

// --- option rows ---
inline CKROptionAnsFun0505 Yesterday(const char* contract, char type, int64_t qty, int64_t cost, int market = 1) {
  CKROptionAnsFun0505 y = Zero<CKROptionAnsFun0505>();
  Put(y.szContractCode, contract);
  Put(y.szContractTradeCode, "510050C2703M02500");
  Put(y.szContractName, "50ETF购3月2500");
  y.nMarket = market;
  y.cPositionSide = type;
  // Both quantities start equal, as for a position nothing has touched since yesterday.
  y.llPreviousPosition = y.llTotalPosition = qty;
  y.llCostPrice = cost;
  return y;
}

// Direction 1 is a buy and 2 a sell; open '0' opens a position and '1' closes one. The defaults
// give an uncovered fill in market 1, so a test names only what it checks.
inline CKROptionAnsFun0306 OptFill(const char* contract, int direction, char open, int64_t qty, int64_t price,
                                   const char* fillNo, int time = 93000000, char covered = '0', int market = 1) {
  CKROptionAnsFun0306 f = Zero<CKROptionAnsFun0306>();
  Put(f.szContractCode, contract);
  Put(f.szTradeCode, "510050C2703M02500");
  Put(f.szContractName, "50ETF购3月2500");
  Put(f.szHolderAccount, "A000001");
  Put(f.szFillNo, fillNo);
  // The fill number doubles as the order number, so fills with different numbers also belong to
  // different orders.
  Put(f.szOrderNo, fillNo);
  f.nMarket = market;
  f.cFillStatus = '0';
  f.nTradeType = direction;
  f.cOpenClose = open;
  f.cCovered = covered;
  f.nFillTime = time;
  f.llFilledQty = qty;
  f.llAvgPrice = price;
  return f;
}

// Uses the same direction and open/close codes as OptFill. The row carries no order number and the
// price is fixed at 1000, so it suits tests that look at quantities and status.
inline CKROptionAnsFun0304 OptOrder(const char* contract, int direction, char open, int64_t qty, char status = '2',
                                    int64_t filled = 0, int time = 93000000) {
  CKROptionAnsFun0304 o = Zero<CKROptionAnsFun0304>();
  Put(o.szContractCode, contract);
  o.nMarket = 1;
  o.cOrderStatus = status;
  o.nTradeType = direction;
  o.cOpenClose = open;
  o.cCovered = '0';
  o.nOrderTime = time;
  o.llOrderQty = qty;
  o.llFilledQty = filled;
  o.llOrderPrice = 1000;
  return o;
}

// --- stock rows ---
inline CKRStockAnsFun0302 Hold(const char* code, int64_t q, int64_t a, int64_t b = 0, int market = 1) {
  CKRStockAnsFun0302 h = Zero<CKRStockAnsFun0302>();
  Put(h.szSecCode, code);
  h.nMarket = market;
  h.llHolding = q;
  h.llSellable = a;
  h.llCreateRedeem = b;
  return h;
}

// By default one fill completes its order. Pass orderQty for a partial fill: qty 100 with orderQty
// 500 describes an order for 500 of which this fill brought 100.
inline CKRStockAnsFun0306 StkFill(const char* code, int direction, int64_t qty, int64_t price, const char* orderNo,
                                  const char* fillNo, int market = 1, int64_t orderQty = 0, int64_t cancelled = 0,
                                  char status = '0') {
  CKRStockAnsFun0306 f = Zero<CKRStockAnsFun0306>();
  Put(f.szSecCode, code);
  Put(f.szSecName, "股票");
  Put(f.szHolderAccount, "A000001");
  Put(f.szOrderNo, orderNo);
  // The stock fill row keeps its fill number in szText4, apart from the order number above.
  Put(f.szText4, fillNo);
  f.nMarket = market;
  f.cFillStatus = status;
  f.nKind = direction;
  // 0 stands for "not given", so an order quantity of 0 cannot be built here; it becomes qty.
  f.llOrderQty = orderQty ? orderQty : qty;
  f.llOrderPrice = price;
  f.llFillQty = qty;
  f.llFillPrice = price;
  f.llCancelledQty = cancelled;
  return f;
}

// Also fills the rows of a 110304 answer in the tests, not only those of 110303.
inline CKRStockAnsFun0303 StkOrder(const char* code, int direction, int64_t qty, const char* orderNo, char status = '2',
                                   int64_t filled = 0) {
  CKRStockAnsFun0303 o = Zero<CKRStockAnsFun0303>();
  Put(o.szSecCode, code);
  Put(o.szOrderNo, orderNo);
  o.nMarket = 1;
  o.cOrderStatus = status;
  o.nKind = direction;
  o.llOrderQty = qty;
  o.llOrderPrice = 1000;
  o.llFilledQty = filled;
  return o;
}

// What the calculators hand back, and a stable sort by the 32-bit key.
struct Recorder {
  // Holds its own copy of the head and row bytes, so a test can look at them after the calculator
  // has moved on.
  struct Back {
    int msg;
    __KR_AnsHead_Normal head;
    std::vector<char> rows;
  };
  std::vector<Back> backs;
  KR_T0List t0;
  KR_CalcEnv env;

  // The hand-back lambda captures this and env.t0 points at the member t0, so a Recorder has to
  // stay where it was built: the env of a copy would still record into the first object and read
  // its list.
  Recorder() {
    env.sortByInt32 = [](char* recs, unsigned n, unsigned size, unsigned off) {
      // Each record is lifted into a vector of its own so that the sort moves whole records. Keys
      // are read with memcpy because the offset need not be aligned for an int32_t, and records
      // with equal keys keep their order.
      std::vector<std::vector<char>> v(n);
      for (unsigned i = 0; i < n; ++i) v[i].assign(recs + size_t(i) * size, recs + size_t(i + 1) * size);
      std::stable_sort(v.begin(), v.end(), [off](const std::vector<char>& a, const std::vector<char>& b) {
        int32_t x, y;
        std::memcpy(&x, a.data() + off, 4);
        std::memcpy(&y, b.data() + off, 4);
        return x < y;
      });
      for (unsigned i = 0; i < n; ++i) std::memcpy(recs + size_t(i) * size, v[i].data(), size);
    };
    env.handBack = [this](int msg, const __KR_AnsHead_Normal& head, const char* rows, int count) {
      backs.push_back({msg, head, std::vector<char>(rows, rows + size_t(count) * size_t(head.nItemSize[0]))});
    };
    env.t0 = &t0;
  }

  // Searches from the newest hand-back, so earlier ones of the same function are passed over. The
  // result is empty both when there was none and when it had no rows; Count tells the two apart.
  template <class R>
  std::vector<R> LastRows(int funNo) const {
    for (auto it = backs.rbegin(); it != backs.rend(); ++it)
      if (it->head.nFunNo == funNo) {
        std::vector<R> out(it->rows.size() / sizeof(R));
        if (!out.empty()) std::memcpy(out.data(), it->rows.data(), it->rows.size());
        return out;
      }
    return {};
  }
  size_t Count(int funNo) const {
    return static_cast<size_t>(std::count_if(backs.begin(), backs.end(), [&](const Back& b) { return b.head.nFunNo == funNo; }));
  }
};

}  // namespace calc_rows
