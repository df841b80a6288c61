// The stock calculator: on top of the server's first orders and holdings answers, new cancellable
// orders and new fills update the orders of the day and the holdings, handed back as answers.
#include <algorithm>

#include "CalcRowUtil.h"
#include "LocalCalcCore.h"

using kr_calc::CopyArr;
using kr_calc::Row;
using kr_calc::SameRows;
using kr_calc::TextEq;

namespace {

// A fill already held: same security, market, shareholder, the text at 252 and fill status.
const KR_RowField kStockFillKey[] = {{92, 24, KR_ROWFIELD_TEXT},
                                {40, 0, KR_ROWFIELD_INT32},
                                {44, 16, KR_ROWFIELD_TEXT},
                                {252, 24, KR_ROWFIELD_TEXT},
                                {277, 0, KR_ROWFIELD_BYTE}};
// A cancellable list is unchanged when every held row has a new row equal on these.
const KR_RowField kCancelFields[] = {
    {92, 24, KR_ROWFIELD_TEXT},  {254, 0, KR_ROWFIELD_INT32}, {266, 0, KR_ROWFIELD_INT32}, {270, 0, KR_ROWFIELD_INT64},
    {278, 0, KR_ROWFIELD_INT64}, {286, 0, KR_ROWFIELD_INT64}, {294, 0, KR_ROWFIELD_INT64}};
// One order of the day: security code, direction and order number (same places in order and fill
// rows but the direction: 254 of an order).
const KR_RowField kOrderKey[] = {{92, 24, KR_ROWFIELD_TEXT}, {254, 0, KR_ROWFIELD_INT32}, {180, 24, KR_ROWFIELD_TEXT}};

// Puts the three key values into an otherwise empty order row, so that the lookup hash is computed
// from the same field table as the hash AddOrder stores. If the two ever differed, FindOrder would
// miss existing orders.
uint64_t OrderKeyHash(const char* code, int direction, const char* orderNo) {
  CKRStockAnsFun0303 probe;
  std::memset(&probe, 0, sizeof probe);
  std::strncpy(probe.szSecCode, code, sizeof probe.szSecCode);
  probe.nKind = direction;
  std::strncpy(probe.szOrderNo, orderNo, sizeof probe.szOrderNo);
  return KR_RowHashOn(Row(&probe), KR_RowFields(kOrderKey));
}

// Only sells (direction 2) in status '2' or '7' hold shares back; pending buys leave the holdings
// untouched.
bool Freezes(const CKRStockAnsFun0304& o) {
  return (o.cOrderStatus == '2' || o.cOrderStatus == '7') && o.nKind == 2;
}

bool Starts(const char* code, const char* prefix) {
  return std::strncmp(code, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

// Chooses the rule set KR_ApplyStockFill follows. s and r come from the fill's own direction, 3 or
// 4, but are set only if some other row counts; x is set when such a row is in another market. A
// "51" code in direction 3 with a counting row in another market gives s, x and class 4. A code
// without either prefix in direction 1 or 2 is class 0.
KR_EtfClass KR_StockEtfClass(const CKRStockAnsFun0306& f, const CKRStockAnsFun0306* others, size_t otherCount,
                             const CKRStockAnsFun0306* stored, size_t storedCount) {
  KR_EtfClass c;
  auto look = [&](const CKRStockAnsFun0306* rows, size_t n) {
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
      const CKRStockAnsFun0306& o = rows[i];
      // A row counts only if both its security code and its order number differ from those of the
      // fill, which also rules out the fill itself.
      if (&o == &f || TextEq(o.szSecCode, f.szSecCode, sizeof f.szSecCode) ||
          TextEq(o.szOrderNo, f.szOrderNo, sizeof f.szOrderNo))
        continue;
      any = true;
      if (f.nKind == 3) c.s = true;
      if (f.nKind == 4) c.r = true;
      if (o.nMarket != f.nMarket) c.x = true;
    }
    return any;
  };
  // Stored fills are searched only when the current batch has no counting row at all.
  if (!look(others, otherCount)) look(stored, storedCount);
  if (Starts(f.szSecCode, "51"))
    c.cls = c.x ? 4 : 2;
  else if (Starts(f.szSecCode, "159"))
    c.cls = c.x ? 3 : 1;
  else if (c.s || c.r)
    c.cls = f.nMarket == 2 ? (c.x ? 8 : 6) : (c.x ? 7 : 5);
  else
    c.cls = 0;
  return c;
}

// Works in two modes. Without a holding it may build a new row in made, and returns true only if
// that row is to be added. With a holding it changes it in place, returns false and leaves made
// untouched.
bool KR_ApplyStockFill(CKRStockAnsFun0302* h, const CKRStockAnsFun0306& fill, const KR_EtfClass& c, bool t0,
                       CKRStockAnsFun0302* made) {
  const int64_t f = fill.llFillQty;
  const int dir = fill.nKind;
  if (!h) {
    int64_t q = 0, a = 0, b = 0;
    switch (c.cls) {
      case 0:
        // A first buy of 100 gives 100 held and 100 in llCreateRedeem, but sellable stays 0 unless
        // the security is on the t0 list, which makes it 100 as well.
        if (dir == 1) q = b = f, a = t0 ? f : 0;
        break;
      case 1:
      case 2:
      case 4:
        // Direction 3 is the opposite of a buy here: the quantity is sellable at once but does not
        // count in llCreateRedeem.
        if (dir == 3)
          q = a = f;
        else if (dir == 1)
          q = b = f, a = t0 ? f : 0;
        break;
      case 3:
        if (dir == 1) q = f, a = t0 ? f : 0;
        break;
      case 5:
      case 6:
      case 8:
        if (c.r) q = a = f;
        break;
      default:
        break;
    }
    // When no rule gave a quantity, as with a sell of something not held, no row is made.
    if (q == 0 && a == 0 && b == 0) return false;
    std::memset(made, 0, sizeof *made);
    std::memcpy(made->szAccText1, fill.szText3, sizeof made->szAccText1);
    CopyArr(made->szAccText2, fill.szAccText2);
    CopyArr(made->szAccText3, fill.szAccText3);
    CopyArr(made->szHolderAccount, fill.szHolderAccount);
    CopyArr(made->szSecCode, fill.szSecCode);
    CopyArr(made->szSecName, fill.szSecName);
    CopyArr(made->szPosition, fill.szPosition);
    made->cFlag = fill.cFlag;
    made->nMarket = fill.nMarket;
    made->llHolding = q;
    made->llSellable = a;
    made->llCreateRedeem = b;
    return true;
  }
  // Work is done on local copies that are written back together at the end, because std::min and
  // std::max take references and those cannot bind to packed fields.
  int64_t Q = h->llHolding, A = h->llSellable, B = h->llCreateRedeem, Z = h->llFrozen;  // the row is packed
  // freeQ is the part of the holding that is not sellable, and take is what the fill needs beyond
  // it. With 100 held, 60 sellable and a fill of 50, freeQ is 40 and take is 10.
  const int64_t freeQ = std::max<int64_t>(Q - A, 0);
  const int64_t take = std::max<int64_t>(f - freeQ, 0);
  auto buy = [&] {
    Q += f;
    B += f;
    if (t0) A += f;
  };
  // Both held and sellable drop by the full fill, and llCreateRedeem is capped at what is left:
  // with 100 held and 100 in it, selling 30 leaves 70 in both, whereas a value of 50 would stay
  // 50.
  auto sell = [&] {
    Q -= f;
    A -= f;
    B = std::min(B, Q);
  };
  // Uses up the shares that cannot be sold first and lowers sellable only by take. In the example
  // of 100 held, 60 sellable and a fill of 50, this leaves 50 held and 50 sellable.
  auto redeem = [&] {
    Q -= f;
    B -= f;
    A -= take;
  };
  switch (c.cls) {
    case 0:
      if (dir == 1)
        buy();
      else if (dir == 2)
        sell();
      break;
    case 1:
    case 2:
    case 4:
      if (dir == 1)
        buy();
      else if (dir == 2)
        sell();
      else if (dir == 3)
        Q += f, A += f;
      else if (dir == 4)
        redeem();
      break;
    case 3:
      // Unlike the shared buy step, a class 3 buy does not raise llCreateRedeem.
      if (dir == 1) {
        Q += f;
        if (t0) A += f;
      } else if (dir == 2) {
        Q -= f;
        A -= f;
        B -= Q;
      } else if (dir == 4)
        redeem();
      break;
    case 5:
    case 6:
    case 8:
      // s and r are never both set by KR_StockEtfClass, as one fill has one direction. Here s
      // takes shares out of the holding and r puts sellable ones in.
      if (c.s)
        redeem();
      else if (c.r)
        Q += f, A += f;
      break;
    case 7:
      // Class 7 reacts only to s, and besides taking the shares out it adds the quantity to
      // llFrozen.
      if (c.s && !c.r) {
        redeem();
        Z += f;
      }
      break;
    default:
      break;
  }
  h->llHolding = Q;
  h->llSellable = A;
  h->llCreateRedeem = B;
  h->llFrozen = Z;
  return false;
}

// The first answers of the four kinds form the base and cause no hand-back. From then on only a
// changed cancellable list or new fills alter the state, and each of them updates and hands back
// the orders first and the holdings second.
void CKR_StockCalc::Process(const KR_CalcItem& item, const KR_CalcEnv& env) {
  if (!item.hasHead) return;
  switch (item.head.nFunNo) {
    case 110303:
      m_orderHead = item.head;
      m_orderMsg = item.msg;
      // Only the first orders answer supplies rows; later ones just refresh the head and message,
      // so the orders worked out here are not overwritten. The index is cleared with the list
      // because its entries are positions in it.
      if (m_orderBasePending) {
        m_orders.clear();
        m_orderIndex.Clear();
        for (const CKRStockAnsFun0303& r : item.Rows<CKRStockAnsFun0303>()) AddOrder(r);
        m_orderBasePending = false;
      }
      return;
    case 110302:
      m_holdHead = item.head;
      m_holdMsg = item.msg;
      if (m_holdBasePending) {
        m_holds = item.Rows<CKRStockAnsFun0302>();
        m_holdBasePending = false;
      }
      return;
    case 110304: {
      std::vector<CKRStockAnsFun0304> rows = item.Rows<CKRStockAnsFun0304>();
      // The first list is only remembered and freezes nothing here. The next change releases it
      // all the same, so the base holdings are taken to have these orders frozen already.
      if (m_firstCancel) {
        m_firstCancel = false;
        m_cancel.swap(rows);
        return;
      }
      if (SameRows(m_cancel, rows, KR_RowFields(kCancelFields))) return;
      OrdersFromCancel(rows);
      HandBackOrders(env);
      // HoldsFromCancel still needs the previous list in m_cancel, so the swap may come only after
      // it.
      HoldsFromCancel(rows);
      m_cancel.swap(rows);
      HandBackHolds(env);
      return;
    }
    case 110306: {
      std::vector<CKRStockAnsFun0306> rows = item.Rows<CKRStockAnsFun0306>();
      // The first fills are stored for the duplicate check and for classifying later fills, but
      // they change neither orders nor holdings.
      if (m_firstFills) {
        m_firstFills = false;
        StoreFills(rows);
        return;
      }
      if (m_dedupe) {
        const KR_RowFields key(kStockFillKey);
        // Drops the rows already in m_fills. Rows are compared with stored fills only, not with
        // each other.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const CKRStockAnsFun0306& r) {
                                    return m_fillIndex.Find(KR_RowHashOn(Row(&r), key), [&](int i) {
                                      return KR_RowsEqualOn(Row(&r), Row(&m_fills[i]), key);
                                    });
                                  }),
                   rows.end());
      }
      if (rows.empty()) return;
      OrdersFromFills(rows);
      HandBackOrders(env);
      // Runs before StoreFills, so while fills are being classified m_fills still holds only those
      // of earlier answers.
      HoldsFromFills(rows, env);
      StoreFills(rows);
      HandBackHolds(env);
      return;
    }
    default:
      return;
  }
}

// Adds a row to the list and the index together; the hash is stored with the position the row is
// about to take. An order pushed without this could not be found by FindOrder.
void CKR_StockCalc::AddOrder(const CKRStockAnsFun0303& row) {
  m_orderIndex.Add(KR_RowHashOn(Row(&row), KR_RowFields(kOrderKey)), static_cast<int>(m_orders.size()));
  m_orders.push_back(row);
}

// Returns the position in m_orders, or -1 when there is no such order. Fields are compared again
// after the hash match, because different orders can share a hash.
int CKR_StockCalc::FindOrder(const char* code, int direction, const char* orderNo) const {
  int found = -1;
  m_orderIndex.Find(OrderKeyHash(code, direction, orderNo), [&](int i) {
    const CKRStockAnsFun0303& o = m_orders[i];
    if (o.nKind == direction && TextEq(o.szSecCode, code, sizeof o.szSecCode) &&
        TextEq(o.szOrderNo, orderNo, sizeof o.szOrderNo) && (found < 0 || i < found))
      found = i;
    return false;  // every candidate is looked at: the first order of the day is the one
  });
  return found;
}

// Fills are kept even when duplicate checking is off, since KR_StockEtfClass searches them too;
// only the index is left out.
void CKR_StockCalc::StoreFills(const std::vector<CKRStockAnsFun0306>& rows) {
  const KR_RowFields key(kStockFillKey);
  for (const CKRStockAnsFun0306& r : rows) {
    if (m_dedupe) m_fillIndex.Add(KR_RowHashOn(Row(&r), key), static_cast<int>(m_fills.size()));
    m_fills.push_back(r);
  }
}

// Adds only orders not yet known. An order already in the list is left as it is, and its
// quantities and status move on through OrdersFromFills.
void CKR_StockCalc::OrdersFromCancel(const std::vector<CKRStockAnsFun0304>& rows) {
  for (const CKRStockAnsFun0304& r : rows)
    if (FindOrder(r.szSecCode, r.nKind, r.szOrderNo) < 0) AddOrder(r);
}

// Takes fill records of every status, unlike HoldsFromFills, because cancelled quantities change
// an order as well. A record without a known order creates one.
void CKR_StockCalc::OrdersFromFills(const std::vector<CKRStockAnsFun0306>& rows) {
  for (const CKRStockAnsFun0306& f : rows) {
    const int i = FindOrder(f.szSecCode, f.nKind, f.szOrderNo);
    if (i >= 0) {
      CKRStockAnsFun0303& o = m_orders[static_cast<size_t>(i)];
      // An order with nothing left to fill or cancel ignores further records: 100 ordered, 60
      // filled and 40 cancelled is complete. An order quantity of 0 never counts as complete.
      const bool complete = o.llOrderQty > 0 && o.llFilledQty + o.llCancelledQty >= o.llOrderQty;
      if (complete) continue;
      // The old filled quantity is saved as the weight of the old average price. With 300 filled
      // at 1000 and 100 more at 1040, the price becomes 404000 / 400 = 1010; fractions are cut
      // off.
      const int64_t oldFilled = o.llFilledQty;
      o.llFilledQty += f.llFillQty;
      // A record with only a cancelled quantity leaves nothing to average: the price stays.
      if (o.llFilledQty != 0)
        o.llAvgPrice = static_cast<int64_t>((static_cast<double>(o.llAvgPrice) * static_cast<double>(oldFilled) +
                                             static_cast<double>(f.llFillPrice) * static_cast<double>(f.llFillQty)) /
                                            static_cast<double>(o.llFilledQty));
      o.llCancelledQty += f.llCancelledQty;
      // The status follows from the new sums: filled and cancelled gives '5', only cancelled '6',
      // completely filled '8', partly filled '7'. With 100 ordered, 40 filled and 60 cancelled it
      // is '5'. If both sums are zero the old status stays.
      if (o.llCancelledQty > 0 && o.llFilledQty > 0)
        o.cOrderStatus = '5';
      else if (o.llCancelledQty > 0 && o.llFilledQty == 0)
        o.cOrderStatus = '6';
      else if (o.llCancelledQty <= 0 && o.llFilledQty >= o.llOrderQty)
        o.cOrderStatus = '8';
      else if (o.llCancelledQty <= 0 && o.llFilledQty > 0)
        o.cOrderStatus = '7';
      continue;
    }
    CKRStockAnsFun0303 o;
    std::memset(&o, 0, sizeof o);
    std::memcpy(o.szAccText1, f.szText3, sizeof o.szAccText1);
    CopyArr(o.szAccText2, f.szAccText2);
    CopyArr(o.szAccText3, f.szAccText3);
    CopyArr(o.szHolderAccount, f.szHolderAccount);
    CopyArr(o.szText1, f.szText1);
    CopyArr(o.szSecCode, f.szSecCode);
    CopyArr(o.szSecName, f.szSecName);
    CopyArr(o.szPosition, f.szPosition);
    CopyArr(o.szOrderNo, f.szOrderNo);
    CopyArr(o.szText2, f.szText2);
    CopyArr(o.szText3, f.szText3);
    o.nMarket = f.nMarket;
    o.cFlag = f.cFlag;
    // For a new order the status depends on the record's own status and on whether its filled
    // quantity is below the ordered one: 40 of 100 with fill status '0' gives '7', and 100 of 100
    // gives '8'. An unlisted fill status leaves the field at zero.
    const bool part = f.llFillQty < f.llOrderQty;
    switch (f.cFillStatus) {
      case '0':
        o.cOrderStatus = part ? '7' : '8';
        break;
      case '1':
        o.cOrderStatus = part ? '5' : '6';
        break;
      case '2':
        o.cOrderStatus = '9';
        break;
      default:
        break;
    }
    o.nKind = f.nKind;
    o.nInteger = f.nInteger;
    o.nDate = f.nDate;
    o.nTime = f.nTime;
    o.llOrderQty = f.llOrderQty;
    o.llOrderPrice = f.llOrderPrice;
    o.llFilledQty = f.llFillQty;
    o.llAvgPrice = f.llFillPrice;
    o.llCancelledQty = f.llCancelledQty;
    o.dAmount = f.dAmount;
    // Added at once, so a second record of the same order in this batch updates this row and does
    // not create another.
    AddOrder(o);
  }
}

// Pending sells hold their whole quantity: the held list is taken out, the new one put in.
void CKR_StockCalc::HoldsFromCancel(const std::vector<CKRStockAnsFun0304>& rows) {
  auto apply = [&](const std::vector<CKRStockAnsFun0304>& list, int sign) {
    for (const CKRStockAnsFun0304& o : list) {
      if (!Freezes(o)) continue;
      // Stops at the first holding with the security code, so one order is never frozen on two
      // rows. An order without a holding has no effect.
      for (CKRStockAnsFun0302& h : m_holds) {
        if (!TextEq(h.szSecCode, o.szSecCode, sizeof h.szSecCode)) continue;
        h.llFrozen += sign * o.llOrderQty;
        h.llSellable -= sign * o.llOrderQty;
        break;
      }
    }
  };
  // An order present in both lists cancels out, and only the difference remains: if a pending sell
  // grows from 300 to 500, frozen rises by 200 and sellable falls by 200.
  apply(m_cancel, -1);
  apply(rows, +1);
}

// Fills are applied one after another, each looking up its holding afresh, so a row added by one
// fill is found by the next one for that security and market.
void CKR_StockCalc::HoldsFromFills(const std::vector<CKRStockAnsFun0306>& rows, const KR_CalcEnv& env) {
  for (const CKRStockAnsFun0306& f : rows) {
    if (f.cFillStatus != '0') continue;
    const KR_EtfClass c = KR_StockEtfClass(f, rows.data(), rows.size(), m_fills.data(), m_fills.size());
    // Without a t0 list no security counts as sellable on the day it is bought.
    const bool t0 = env.t0 && KR_InT0List(*env.t0, f.szSecCode, sizeof f.szSecCode);
    CKRStockAnsFun0302* hold = nullptr;
    for (CKRStockAnsFun0302& h : m_holds)
      if (h.nMarket == f.nMarket && TextEq(h.szSecCode, f.szSecCode, sizeof h.szSecCode)) {
        hold = &h;
        break;
      }
    // Left uninitialized on purpose: KR_ApplyStockFill fills it before returning true, and it is
    // not read otherwise.
    CKRStockAnsFun0302 made;
    if (KR_ApplyStockFill(hold, f, c, t0, &made)) m_holds.push_back(made);
  }
}

namespace {

// The head is taken by value, so the changes below do not touch the stored one. The complete list
// is sent each time, not just the changed rows.
template <class R>
void HandBackRows(const KR_CalcEnv& env, const std::vector<R>& rows, __KR_AnsHead_Normal head, int msg, int funNo) {
  if (!env.handBack) return;
  head.nHeadSize = sizeof head;
  if (msg == -1) {
    head.nServiceType = KR_SERVICE_TRADE;
    head.nFunNo = funNo;
  }
  head.nItemGroups = 1;
  head.nItemCount[0] = static_cast<int32_t>(rows.size());
  head.nItemSize[0] = sizeof(R);
  head.nResult = 0;
  // One zeroed row more than needed, so that an empty list still has a valid buffer to pass.
  std::vector<char> buf((rows.size() + 1) * sizeof(R), 0);
  if (!rows.empty()) std::memcpy(buf.data(), rows.data(), rows.size() * sizeof(R));
  env.handBack(msg, head, buf.data(), static_cast<int>(rows.size()));
}

}  // namespace

void CKR_StockCalc::HandBackOrders(const KR_CalcEnv& env) {
  HandBackRows(env, m_orders, m_orderHead, m_orderMsg, 110303);
}
void CKR_StockCalc::HandBackHolds(const KR_CalcEnv& env) {
  HandBackRows(env, m_holds, m_holdHead, m_holdMsg, 110302);
}
