// The option position calculator: yesterday's holdings, today's fills and the cancellable orders make
// the account's holdings, handed back as a holdings answer.
#include <cmath>

#include "CalcRowUtil.h"
#include "LocalCalcCore.h"

using kr_calc::CopyArr;
using kr_calc::Row;
using kr_calc::SameRows;
using kr_calc::TextEq;

namespace {

// The duplicate key of a fill: contract number, market, shareholder code and fill number.
const KR_RowField kFillKey[] = {
    {92, 16, KR_ROWFIELD_TEXT}, {40, 0, KR_ROWFIELD_INT32}, {44, 16, KR_ROWFIELD_TEXT}, {332, 24, KR_ROWFIELD_TEXT}};
// A cancellable list is unchanged when every held row has a new row equal on these.
const KR_RowField kOrderFields[] = {{92, 16, KR_ROWFIELD_TEXT},  {334, 0, KR_ROWFIELD_INT32},
                                    {348, 0, KR_ROWFIELD_INT32}, {352, 0, KR_ROWFIELD_INT64},
                                    {368, 0, KR_ROWFIELD_INT64}, {360, 0, KR_ROWFIELD_INT64}};

bool Empty(const char* s) {
  return s[0] == 0;
}

// The type a pending closing order holds quantity of, or 0 when the order freezes nothing.
char FreezingType(const CKROptionAnsFun0304& o) {
  // Only statuses '2' and '7' count as pending here. The 0 returned for "freezes nothing" is the
  // null character, not the position type '0', so callers can test the result as a plain boolean.
  if (o.cOrderStatus != '2' && o.cOrderStatus != '7') return 0;
  if (o.cOpenClose == '0') return 0;
  return KR_OptionPositionType(o.nTradeType, o.cOpenClose, o.cCovered);
}

}  // namespace

// The covered flag wins over everything else, so a covered row is type '2' even with a direction
// other than 1 or 2. For the rest, direction 1 opening gives '0' and direction 2 opening gives
// '1'; any open flag other than '0' counts as closing and swaps the two. Direction 2 with flag '1'
// therefore finds the '0' position it reduces. A null character means no position type applies.
char KR_OptionPositionType(int direction, char openFlag, char coveredFlag) {
  if (coveredFlag == '1') return '2';
  if (direction != 1 && direction != 2) return 0;
  if (openFlag == '0') return direction == 1 ? '0' : '1';
  return direction == 2 ? '0' : '1';  // selling closes a long, buying closes a short
}

// Weights the old average by the old quantity and the fill price by the filled quantity. Holding
// 10 at 200 and opening 5 more at 260 gives (2000 + 1300) / 15 = 220. newTotal must not be zero;
// ApplyFills calls this only after checking that the new total is above zero.
double KR_OptionAverageCost(int64_t oldTotal, double oldAverage, int64_t price, int64_t filled, int64_t newTotal) {
  return (static_cast<double>(oldTotal) * oldAverage + static_cast<double>(price * filled) + 0.00000005) /
         static_cast<double>(newTotal);
}

int64_t KR_CostPriceOf(double average) {
  return static_cast<int64_t>(average + 0.5);
}

// The pointer returned goes into m_pos, so it holds only until a position is added or the list is
// rebuilt. Look it up again for every fill instead of keeping it.
CKR_OptionPosCalc::Position* CKR_OptionPosCalc::Find(const char* contract, int market, char type) {
  for (Position& p : m_pos)
    if (p.row.cPositionSide == type && p.row.nMarket == market && TextEq(p.row.szContractCode, contract, 16)) return &p;
  return nullptr;
}

// Answers may come in any order. Orders and fills that arrive before yesterday's holdings are
// stored but not applied, and the arrival of those holdings replays them. Once they are here, each
// changed order list or batch of new fills is applied on top of the current positions and the
// whole list is handed back.
void CKR_OptionPosCalc::Process(const KR_CalcItem& item, const KR_CalcEnv& env) {
  if (!item.hasHead) return;
  switch (item.head.nFunNo) {
    case 140302: {
      // Only the head and message of this answer are used, as the envelope for later hand-backs;
      // its rows are not read. The first one triggers a hand-back if yesterday's holdings are
      // already here. Later ones just refresh the envelope.
      m_holdHead = item.head;
      m_holdMsg = item.msg;
      if (!m_holdPending) return;
      m_holdPending = false;
      if (m_yesterdayPending) return;
      HandBack(env);
      return;
    }
    case 140304: {
      std::vector<CKROptionAnsFun0304> rows = item.Rows<CKROptionAnsFun0304>();
      // The first list skips the comparison because there is no earlier list to compare it with;
      // even an empty one goes on to the hand-back.
      if (m_firstCancel) {
        m_firstCancel = false;
      } else if (SameRows(m_cancel, rows, KR_RowFields(kOrderFields))) {
        return;
      }
      // The list the positions hold is taken out and the new one put in; until yesterday's holdings are
      // here the new list is only kept, for the replay.
      if (!m_yesterdayPending) {
        // m_cancelApplied makes sure that only a list which was really frozen is released. With 10
        // available before any freeze, an old order of 4 and a new one of 6, available goes 6, 10,
        // 4 and frozen goes 4, 0, 6.
        if (m_cancelApplied) ApplyOrders(m_cancel, -1);
        ApplyOrders(rows, +1);
        m_cancelApplied = true;
      }
      // The swap has to come after both ApplyOrders calls, since the release needs the old list
      // still in m_cancel.
      m_cancel.swap(rows);
      if (!m_yesterdayPending) HandBack(env);
      return;
    }
    case 140306: {
      const KR_RowFields key(kFillKey);
      std::vector<CKROptionAnsFun0306> all = item.Rows<CKROptionAnsFun0306>();
      std::vector<CKROptionAnsFun0306> fresh;
      fresh.reserve(all.size());
      CKR_RowIndex seen;
      seen.Reserve(all.size());
      for (const CKROptionAnsFun0306& r : all) {
        if (r.cFillStatus != '0') continue;
        if (m_dedupe) {
          const uint64_t h = KR_RowHashOn(Row(&r), key);
          // Two indexes are searched: seen numbers the rows of fresh, for repeats within this
          // answer, and m_fillIndex numbers the rows of m_fills, for repeats of earlier answers. A
          // hash match is confirmed field by field, so two fills that merely share a hash are both
          // kept.
          if (seen.Find(h, [&](int i) { return KR_RowsEqualOn(Row(&r), Row(&fresh[i]), key); })) continue;
          if (m_fillIndex.Find(h, [&](int i) { return KR_RowsEqualOn(Row(&r), Row(&m_fills[i]), key); })) continue;
          seen.Add(h, static_cast<int>(fresh.size()));
        }
        fresh.push_back(r);
      }
      const bool first = m_firstFills;
      m_firstFills = false;
      // The first answer goes on even when it holds no usable fill, so one hand-back still
      // happens; after that an answer without new fills changes nothing and stops here.
      if (fresh.empty() && !first) return;
      // Sorting must wait until the duplicate check is over, because seen refers to rows of fresh
      // by their position.
      if (env.sortByInt32 && fresh.size() > 1)
        env.sortByInt32(reinterpret_cast<char*>(fresh.data()), static_cast<unsigned>(fresh.size()), KR_CALC_OPT_FILL,
                        372);
      // Every new fill is held once, also before yesterday's holdings are here (the replay needs it).
      for (const CKROptionAnsFun0306& r : fresh) {
        // The index entry is the position the row is about to take in m_fills, so it has to be
        // added before the push.
        if (m_dedupe) m_fillIndex.Add(KR_RowHashOn(Row(&r), key), static_cast<int>(m_fills.size()));
        m_fills.push_back(r);
      }
      if (m_yesterdayPending) return;
      ApplyFills(fresh, env);
      HandBack(env);
      return;
    }
    case 140505: {
      m_yesterday = item.Rows<CKROptionAnsFun0505>();
      m_yesterdayPending = false;
      // Rebuild throws away every position along with its frozen quantities. That is why the
      // applied flag is cleared next and the stored orders and fills are put on again from the
      // start.
      Rebuild(env);
      m_cancelApplied = false;
      if (!m_cancel.empty()) {
        ApplyOrders(m_cancel, +1);
        m_cancelApplied = true;
      }
      if (!m_fills.empty()) {
        // A copy is sorted, not m_fills itself: m_fillIndex points at rows of m_fills by position,
        // and reordering them would break the duplicate check.
        std::vector<CKROptionAnsFun0306> replay = m_fills;
        if (env.sortByInt32 && replay.size() > 1)
          env.sortByInt32(reinterpret_cast<char*>(replay.data()), static_cast<unsigned>(replay.size()),
                          KR_CALC_OPT_FILL, 372);
        ApplyFills(replay, env);
      }
      HandBack(env);
      return;
    }
    default:
      return;
  }
}

// Starts the positions over from m_yesterday in two passes: rows of the same position are merged
// first, then each merged row becomes a Position with nothing traded or frozen yet.
void CKR_OptionPosCalc::Rebuild(const KR_CalcEnv& env) {
  // Rows of one position (contract number, trade code, market, type, the character at 229) are merged.
  std::vector<CKROptionAnsFun0505> merged;
  for (const CKROptionAnsFun0505& y : m_yesterday) {
    CKROptionAnsFun0505* same = nullptr;
    for (CKROptionAnsFun0505& m : merged)
      if (TextEq(m.szContractCode, y.szContractCode, 16) && TextEq(m.szContractTradeCode, y.szContractTradeCode, 16) &&
          m.nMarket == y.nMarket && m.cPositionSide == y.cPositionSide && m.cCodeChar2 == y.cCodeChar2) {
        same = &m;
        break;
      }
    if (!same) {
      merged.push_back(y);
      continue;
    }
    // The merged cost is the quantity-weighted mean, cut down to a whole number: 10 at 200 and 30
    // at 240 give 9200 / 40 = 230. If the quantities add up to zero or less, the first row's cost
    // stays, which also avoids dividing by zero. Fields other than quantity and cost keep the
    // first row's values.
    const int64_t q1 = same->llPreviousPosition, q2 = y.llPreviousPosition;
    const int64_t c1 = same->llCostPrice, c2 = y.llCostPrice;
    same->llPreviousPosition = q1 + q2;
    if (q1 + q2 > 0)
      same->llCostPrice = static_cast<int64_t>((static_cast<double>(q1) * c1 + static_cast<double>(q2) * c2) /
                                               static_cast<double>(q1 + q2));
  }
  m_pos.clear();
  m_pos.reserve(merged.size() + 10);
  for (const CKROptionAnsFun0505& y : merged) {
    Position p;
    std::memset(&p, 0, sizeof p);
    p.yesterday = y;
    // This block copy relies on both row types having the same layout up to llPrevPosition; a
    // change to the leading fields of either one breaks it.
    std::memcpy(&p.row, &y, offsetof(CKROptionAnsFun0302, llPrevPosition));  // texts, market and type
    // Before any fill or order is applied, the previous, available and total quantities are all
    // the same number.
    p.row.llPrevPosition = p.row.llQuantity2 = p.row.llAvailable = p.row.llTotalPosition = y.llPreviousPosition;
    p.row.dAmount1 = y.dAmount1;
    p.row.dMargin = y.dAmount2;
    p.row.llCostPrice = y.llCostPrice;
    p.average = static_cast<double>(y.llCostPrice);
    // If either text is missing, both are cleared and looked up together, so the pair comes from
    // one source.
    if ((Empty(p.row.szContractName) || Empty(p.row.szTradeCode)) && env.lookupOption) {
      std::memset(p.row.szContractName, 0, sizeof p.row.szContractName);
      std::memset(p.row.szTradeCode, 0, sizeof p.row.szTradeCode);
      env.lookupOption(p.row.szContractCode, p.row.nMarket, p.row.szContractName, p.row.szTradeCode);
    }
    m_pos.push_back(p);
  }
}

// Expects rows in the order they should take effect, because the running average depends on what
// was held at each step. Opening fills raise or create a position, closing fills only lower one.
void CKR_OptionPosCalc::ApplyFills(std::vector<CKROptionAnsFun0306>& rows, const KR_CalcEnv& env) {
  for (const CKROptionAnsFun0306& f : rows) {
    if (f.cFillStatus != '0') continue;
    const char type = KR_OptionPositionType(f.nTradeType, f.cOpenClose, f.cCovered);
    if (!type) continue;
    const int64_t q = f.llFilledQty, price = f.llAvgPrice;
    const bool opening = f.cOpenClose == '0';
    Position* p = Find(f.szContractCode, f.nMarket, type);
    if (p) {
      CKROptionAnsFun0302& h = p->row;
      if (opening) {
        // The total before the fill is saved first, since it is the weight of the old average.
        const int64_t n0 = h.llTotalPosition;
        h.llAvailable += q;
        h.llTotalPosition += q;
        h.llOpenedToday += q;
        if (h.llTotalPosition > 0) {
          p->average = KR_OptionAverageCost(n0, p->average, price, q, h.llTotalPosition);
          h.llCostPrice = KR_CostPriceOf(p->average);
        }
      } else {
        // Closing leaves the average alone: after closing 4 of 10 held at 220, the other 6 still
        // cost 220. Only when the total reaches zero are average and cost reset, so a later
        // opening starts from its own price. The emptied row stays in the list, and its quantity
        // closed today keeps being reported.
        h.llAvailable -= q;
        h.llTotalPosition -= q;
        if (h.llTotalPosition < 0) h.llTotalPosition = 0;
        if (h.llTotalPosition == 0) {
          p->average = 0;
          h.llCostPrice = 0;
        }
        h.llClosedToday += q;
      }
      if (Empty(h.szContractName)) CopyArr(h.szContractName, f.szContractName);
      continue;
    }
    if (!opening) continue;  // closing what is not held makes nothing
    Position n;
    // Zeroing covers the fields not set below, such as the previous and frozen quantities: a
    // position opened today has no yesterday part.
    std::memset(&n, 0, sizeof n);
    CKROptionAnsFun0302& h = n.row;
    std::memcpy(h.szAccText1, f.szBatchNo, sizeof h.szAccText1);
    CopyArr(h.szAccText2, f.szAccText2);
    CopyArr(h.szFundAccount, f.szFundAccount);
    h.nMarket = f.nMarket;
    CopyArr(h.szHolderAccount, f.szHolderAccount);
    CopyArr(h.szContractCode, f.szContractCode);
    CopyArr(h.szTradeCode, f.szTradeCode);
    CopyArr(h.szContractName, f.szContractName);
    if ((Empty(h.szContractName) || Empty(h.szTradeCode)) && env.lookupOption) {
      std::memset(h.szContractName, 0, sizeof h.szContractName);
      std::memset(h.szTradeCode, 0, sizeof h.szTradeCode);
      env.lookupOption(h.szContractCode, h.nMarket, h.szContractName, h.szTradeCode);
    }
    CopyArr(h.szSecCode, f.szSecCode);
    CopyArr(h.szUnderlyingName, f.szUnderlyingName);
    CopyArr(h.szPosition, f.szPosition);
    h.cCode1 = f.cCode;
    h.cPositionSide = type;
    h.llAvailable = h.llTotalPosition = h.llOpenedToday = q;
    h.llCostPrice = price;
    n.average = static_cast<double>(price);
    // The new position can be found by the next fill of the same batch, which then adds to it
    // instead of creating a second row.
    m_pos.push_back(n);
  }
}

// sign +1 freezes what the pending closing orders of the list hold, -1 releases it again. Every
// pending order of a position counts, each with its whole quantity while it can be cancelled.
void CKR_OptionPosCalc::ApplyOrders(const std::vector<CKROptionAnsFun0304>& orders, int sign) {
  for (const CKROptionAnsFun0304& o : orders) {
    const char type = FreezingType(o);
    if (!type) continue;
    Position* p = nullptr;
    // The match is on type and contract number only; the market is not compared as it is in Find.
    for (Position& c : m_pos)
      if (c.row.cPositionSide == type && TextEq(c.row.szContractCode, o.szContractCode, 16)) {
        p = &c;
        break;
      }
    // An order for a position that is not held has nothing to freeze and is passed over.
    if (!p) continue;
    // Frozen and available move by the same amount in opposite directions, so their sum stays the
    // same: an order of 3 turns 10 available and 0 frozen into 7 and 3, and sign -1 turns it back.
    p->row.llQuantity5 += sign * o.llOrderQty;  // frozen
    p->row.llAvailable -= sign * o.llOrderQty;
    if (sign > 0 && Empty(p->row.szContractName)) CopyArr(p->row.szContractName, o.szContractName);
  }
}

void CKR_OptionPosCalc::HandBack(const KR_CalcEnv& env) {
  if (!env.handBack) return;
  const size_t n = m_pos.size();
  // The extra zeroed row keeps the buffer non-empty when there are no positions, so the receiver
  // still gets a valid pointer with a count of 0.
  std::vector<char> buf((n + 1) * KR_CALC_OPT_HOLD, 0);
  // Copied one by one because each Position also carries its average and yesterday's row, which
  // are not part of the answer.
  for (size_t i = 0; i < n; ++i) std::memcpy(buf.data() + i * KR_CALC_OPT_HOLD, &m_pos[i].row, KR_CALC_OPT_HOLD);
  __KR_AnsHead_Normal head = m_holdHead;
  head.nHeadSize = sizeof head;
  // With message -1 the service and function numbers are set here; otherwise those of the stored
  // holdings head are used.
  if (m_holdMsg == -1) {
    head.nServiceType = KR_SERVICE_TRADE;
    head.nFunNo = 140302;
  }
  head.nItemGroups = 1;
  head.nItemCount[0] = static_cast<int32_t>(n);
  head.nItemSize[0] = KR_CALC_OPT_HOLD;
  // Set to 0 whatever result the stored head carried, because these rows are computed here.
  head.nResult = 0;
  env.handBack(m_holdMsg, head, buf.data(), static_cast<int>(n));
}
