// The local calculation of holdings and stock orders: the two calculators, the T+0 list and which
// answers the library takes. Portable (no Windows header), so that it is tested with the sanitizers
// and measured in the bench build; the LocalCalc DLL adds the queues, the workers and the hand-back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "KrHeads.h"
#include "QueryRows.h"
#include "TradeRecOptionExercise.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockQuery.h"

// ---------------------------------------------------------------------------------------------
// The answers the library takes
// ---------------------------------------------------------------------------------------------
enum KR_CalcWorker { KR_CALC_NONE = 0, KR_CALC_STOCK = 1, KR_CALC_OPTION = 2 };

// Which worker an answer of funNo goes to (KR_CALC_NONE: refused).
KR_CalcWorker KR_CalcWorkerOf(int funNo);
// What the library answers for a queued answer: 0 when its own version replaces the server's (the
// caller must not deliver it), -1 when the caller delivers it as usual. holdBase/orderBase: the stock
// calculator of that server already holds its holdings (orders) base.
int KR_CalcTakeResult(int funNo, bool holdBase, bool orderBase);

// Row sizes of the answers the calculators read and hand back.
enum {
  KR_CALC_OPT_HOLD = sizeof(CKROptionAnsFun0302),   // 359
  KR_CALC_OPT_ORDER = sizeof(CKROptionAnsFun0304),  // 464
  KR_CALC_OPT_FILL = sizeof(CKROptionAnsFun0306),   // 424
  KR_CALC_OPT_YEST = sizeof(CKROptionAnsFun0505),   // 311
  KR_CALC_STK_HOLD = sizeof(CKRStockAnsFun0302),    // 237
  KR_CALC_STK_ORDER = sizeof(CKRStockAnsFun0303),   // 318
  KR_CALC_STK_FILL = sizeof(CKRStockAnsFun0306),    // 342
};

// One queued answer: the answer message id, a copy of the head and copies of its row groups.
struct KR_CalcItem {
  int msg = -1;
  bool hasHead = false;
  __KR_AnsHead_Normal head{};
  std::vector<char> rows[KR_MAX_ITEM_GROUPS];

  // A copy of an answer as the trade data layer hands it over. Groups the head declares, whose count
  // times size is above 0 and whose array is set, are copied.
  static KR_CalcItem Copy(int msg, const __KR_AnsHead_Normal* head, char* const rows[KR_MAX_ITEM_GROUPS]);
  // The rows of group 0 as records of rowSize bytes: each row cut or zero-filled to that size.
  template <class Row>
  std::vector<Row> Rows() const;
};

template <class Row>
std::vector<Row> KR_CalcItem::Rows() const {
  std::vector<Row> out;
  if (!hasHead || head.nItemGroups < 1) return out;
  const int count = head.nItemCount[0];
  const int size = head.nItemSize[0];
  if (count <= 0 || size <= 0) return out;
  const size_t n = std::min(static_cast<size_t>(count), rows[0].size() / static_cast<size_t>(size));
  out.resize(n);
  const size_t take = std::min(static_cast<size_t>(size), sizeof(Row));
  for (size_t i = 0; i < n; ++i) {
    std::memset(&out[i], 0, sizeof(Row));
    std::memcpy(&out[i], rows[0].data() + i * static_cast<size_t>(size), take);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The T+0 list: securities that may be sold on the day they are bought
// ---------------------------------------------------------------------------------------------
struct KR_T0Entry {
  char szCode[16];   // lower case
  char szMarket[4];  // the two-letter market prefix, lower case
};
static_assert(sizeof(KR_T0Entry) == 20, "T+0 entry is 20 bytes");

typedef std::map<std::string, KR_T0Entry> KR_T0List;

// Reads the list text of the file (its first bytes up to KR_T0_MAX_BYTES). Lines that do not parse give
// no entry; a later line with the same code replaces the earlier one.
enum { KR_T0_MAX_BYTES = 1 << 20 };
KR_T0List KR_ParseT0List(const char* text, size_t size);
// True when the security code (any case, at most its first 6 characters) is in the list.
bool KR_InT0List(const KR_T0List& list, const char* code, size_t codeBytes);

// ---------------------------------------------------------------------------------------------
// What the calculators need from outside
// ---------------------------------------------------------------------------------------------
struct KR_CalcEnv {
  // Sorts count records of recSize bytes stably, ascending by the 32-bit integer at keyOffset.
  std::function<void(char* recs, unsigned count, unsigned recSize, unsigned keyOffset)> sortByInt32;
  // The option code list: the contract name (40) and code (24) of a contract number in a trade market;
  // false (both left empty) without the market server or the contract.
  std::function<bool(const char* contractNo, int market, char name[40], char code[24])> lookupOption;
  // A recalculated answer: the message id, the head (one group of count rows, result 0) and the rows.
  std::function<void(int msg, const __KR_AnsHead_Normal& head, const char* rows, int count)> handBack;
  const KR_T0List* t0 = nullptr;
};

// The market index of the option code list for a trade market code: 1 -> 0, 2 -> 1, 12 -> 6, 11 -> 7,
// else -1.
int KR_OptionCodeMarketIndex(int tradeMarket);

// ---------------------------------------------------------------------------------------------
// Option positions
// ---------------------------------------------------------------------------------------------
// The position type of a fill or an order: '0' long, '1' short, '2' covered short; 0 for no type.
char KR_OptionPositionType(int direction, char openFlag, char coveredFlag);
// The average cost after an opening fill and the cost price taken from it.
double KR_OptionAverageCost(int64_t oldTotal, double oldAverage, int64_t price, int64_t filled, int64_t newTotal);
int64_t KR_CostPriceOf(double average);

class CKR_OptionPosCalc {
 public:
  // dedupe false: the fill gate keeps every row (for measuring what the gate costs).
  explicit CKR_OptionPosCalc(bool dedupe = true) : m_dedupe(dedupe) {}
  void Process(const KR_CalcItem& item, const KR_CalcEnv& env);

  struct Position {
    CKROptionAnsFun0302 row;
    CKROptionAnsFun0505 yesterday;  // zero for positions opened today
    double average;
  };
  const std::vector<Position>& Positions() const { return m_pos; }
  int StoredFills() const { return static_cast<int>(m_fills.size()); }
  int StoredOrders() const { return static_cast<int>(m_cancel.size()); }
  bool YesterdayReceived() const { return !m_yesterdayPending; }

 private:
  void Rebuild(const KR_CalcEnv& env);
  void ApplyFills(std::vector<CKROptionAnsFun0306>& rows, const KR_CalcEnv& env);
  void ApplyOrders(const std::vector<CKROptionAnsFun0304>& orders, int sign);
  void HandBack(const KR_CalcEnv& env);
  Position* Find(const char* contract, int market, char type);

  bool m_dedupe;
  std::vector<CKROptionAnsFun0505> m_yesterday;
  bool m_yesterdayPending = true;
  std::vector<Position> m_pos;
  std::vector<CKROptionAnsFun0304> m_cancel;
  bool m_firstCancel = true;
  bool m_cancelApplied = false;  // the stored list is in the positions
  std::vector<CKROptionAnsFun0306> m_fills;
  CKR_RowIndex m_fillIndex;
  bool m_firstFills = true;
  bool m_holdPending = true;
  __KR_AnsHead_Normal m_holdHead{};
  int m_holdMsg = -1;
};

// ---------------------------------------------------------------------------------------------
// Stock orders and holdings
// ---------------------------------------------------------------------------------------------
// The ETF class of a fill and its flags (creation S, redemption R, cross-market X).
struct KR_EtfClass {
  int cls = 0;
  bool s = false, r = false, x = false;
};
// others: the other fills of the answer; stored: the fills held before it (looked at only when the
// answer has no fill of another security and another order).
KR_EtfClass KR_StockEtfClass(const CKRStockAnsFun0306& fill, const CKRStockAnsFun0306* others, size_t otherCount,
                             const CKRStockAnsFun0306* stored, size_t storedCount);
// Applies a fill to a holding by the update table; hold null: no holding yet. True when a new holding
// is to be made (written to *made).
bool KR_ApplyStockFill(CKRStockAnsFun0302* hold, const CKRStockAnsFun0306& fill, const KR_EtfClass& cls, bool t0,
                       CKRStockAnsFun0302* made);

class CKR_StockCalc {
 public:
  explicit CKR_StockCalc(bool dedupe = true) : m_dedupe(dedupe) {}
  void Process(const KR_CalcItem& item, const KR_CalcEnv& env);

  bool HoldBase() const { return !m_holdBasePending; }
  bool OrderBase() const { return !m_orderBasePending; }
  const std::vector<CKRStockAnsFun0303>& Orders() const { return m_orders; }
  const std::vector<CKRStockAnsFun0302>& Holdings() const { return m_holds; }
  int StoredFills() const { return static_cast<int>(m_fills.size()); }

 private:
  void OrdersFromCancel(const std::vector<CKRStockAnsFun0304>& rows);
  void OrdersFromFills(const std::vector<CKRStockAnsFun0306>& rows);
  void HoldsFromCancel(const std::vector<CKRStockAnsFun0304>& rows);
  void HoldsFromFills(const std::vector<CKRStockAnsFun0306>& rows, const KR_CalcEnv& env);
  void AddOrder(const CKRStockAnsFun0303& row);
  int FindOrder(const char* code, int direction, const char* orderNo) const;
  void StoreFills(const std::vector<CKRStockAnsFun0306>& rows);
  void HandBackOrders(const KR_CalcEnv& env);
  void HandBackHolds(const KR_CalcEnv& env);

  bool m_dedupe;
  std::vector<CKRStockAnsFun0304> m_cancel;
  bool m_firstCancel = true;
  std::vector<CKRStockAnsFun0306> m_fills;
  CKR_RowIndex m_fillIndex;
  bool m_firstFills = true;
  std::vector<CKRStockAnsFun0303> m_orders;
  CKR_RowIndex m_orderIndex;
  bool m_orderBasePending = true;
  std::vector<CKRStockAnsFun0302> m_holds;
  bool m_holdBasePending = true;
  __KR_AnsHead_Normal m_orderHead{};
  int m_orderMsg = -1;
  __KR_AnsHead_Normal m_holdHead{};
  int m_holdMsg = -1;
};
