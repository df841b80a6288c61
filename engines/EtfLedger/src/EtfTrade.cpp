// The trading of a position: the basket and ETF legs, the creation or redemption, cancels and
// cancel-and-resend, the lookup of sent requests, and the resend of cancelled plan records.
#include <algorithm>
#include <cstring>
#include <set>

#include "EtfLedgerCore.h"
#include "EtfOrderPrice.h"
#include "ToolBox.h"

namespace {

const int64_t kPieceShares = 1000000;  // no order row carries more

// Log rows gathered by one operation and handed to the position's log at once.
struct LogBatch {
  CKRETFPosBase& pos;
  std::vector<__KR_ETFTradeLog> rows;
  explicit LogBatch(CKRETFPosBase& p) : pos(p) {}
  void Add(int type, const char* category, const std::string& text, char result) {
    rows.emplace_back();
    int n = 0;
    pos.AddLogRow(&rows.back(), n, 1, type, category, text.c_str(), result);
  }
  // Passes the gathered rows on and empties the batch, so a second call writes nothing. There is
  // no destructor that does this: rows not handed over are lost, which is how callers drop the log
  // of a failed send.
  void Hand() {
    if (rows.empty()) return;
    __KR_ETFTradeLog* a = new (std::nothrow) __KR_ETFTradeLog[rows.size()];
    if (!a) return;
    // A plain byte copy, so the log row type has to stay trivially copyable.
    std::memcpy(a, rows.data(), sizeof(__KR_ETFTradeLog) * rows.size());
    // The array is given up to the position here; nothing in this struct frees it afterwards.
    pos.AddLogRows(a, static_cast<int>(rows.size()));
    rows.clear();
  }
};

long long LL(int64_t v) {
  return static_cast<long long>(v);
}

// Rounds up to a full hundred: 250 gives 300, 300 stays 300. Zero and negative quantities come
// back unchanged, so the callers' tests for nothing to order still work.
int64_t RoundUp100(int64_t q) {
  const int64_t r = q % 100;
  return r > 0 ? q - r + 100 : q;
}

// The number of rows SplitRows makes from a quantity: 2,500,000 gives 3, 1,000,000 gives 1 and 0
// gives 0. The two must agree, since a plan record waits for this many answers.
int PiecesOf(int64_t qty) {
  return static_cast<int>((qty + kPieceShares - 1) / kPieceShares);
}

// States 5, 6 and 7 are a cancel that is sent, answered and settled. 9, 10 and 11 are the same
// steps of a cancel with resend, so adding or taking away 4 switches between the two.
bool IsCancelState(int s) {
  return s == 5 || s == 6 || s == 7 || s == 9 || s == 10 || s == 11;
}

// The request rows with each row replaced by its pieces of at most 1,000,000 shares.
std::vector<CKRStockReqFun0200> SplitRows(const std::vector<CKRStockReqFun0200>& rows) {
  std::vector<CKRStockReqFun0200> out;
  for (const CKRStockReqFun0200& r : rows) {
    // A row of 2,500,000 becomes 1,000,000, 1,000,000 and 500,000, alike in all other fields. A
    // row with no quantity gives no piece.
    int64_t left = r.llQuantity;
    while (left > 0) {
      CKRStockReqFun0200 piece = r;
      piece.llQuantity = left > kPieceShares ? kPieceShares : left;
      left -= piece.llQuantity;
      out.push_back(piece);
    }
  }
  return out;
}

// Orders the records by code with the same comparison FindPlan searches by. A list stored in
// m_plans must be sorted this way, or the search misses codes that are there.
void SortPlans(std::vector<KrEtfPlan>& plans) {
  std::sort(plans.begin(), plans.end(),
            [](const KrEtfPlan& a, const KrEtfPlan& b) { return KrEtfCompareText(a.rec.szCode, b.rec.szCode) < 0; });
}

// The plan record of a code among records sorted by code, or -1.
int FindPlan(const std::vector<KrEtfPlan>& plans, const char* code) {
  // With no records `hi` starts at -1, so the loop does not run and the result is -1.
  int lo = 0, hi = static_cast<int>(plans.size()) - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = KrEtfCompareText(plans[mid].rec.szCode, code);
    if (c == 0) return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

// Blanks the pieces but keeps the vector's size, so the record's nPieceCapacity stays true.
void ClearPieces(KrEtfPlan& p) {
  std::fill(p.pieces.begin(), p.pieces.end(), __KR_ETFPlanPiece());
  p.rec.nPiecesExpected = 0;
  p.rec.nPiecesFilled = 0;
}

}  // namespace

// ---- helpers ------------------------------------------------------------------------------------------
const CKRStockAnsFun0300* CKRETFPosBase::HolderOf(int market, const CKRStockAnsFun0300*& hint) const {
  // `hint` carries the last holder found from row to row, so a run of rows of one market is
  // scanned for once. It points into m_login and must not outlive it.
  if (hint && hint->nMarket == market) return hint;
  // The stored count is capped at the size of the holder array before it is used as a bound.
  const int n = std::min<int>(m_login.nHolderCount, KR_ETF_MAX_HOLDERS);
  for (int i = 0; i < n; ++i) {
    const auto* h = reinterpret_cast<const CKRStockAnsFun0300*>(m_login.szHolders[i]);
    if (h->nMarket == market) {
      hint = h;
      return h;
    }
  }
  return nullptr;
}

void CKRETFPosBase::FillAccount(CKRStockReqFun0200& row, const CKRStockAnsFun0300* holder) const {
  std::memcpy(row.Common, m_login.szAccount, sizeof row.Common);
  // Without a holder the holder account and seat stay as they were in the row, which is blank for
  // the zeroed rows the callers pass.
  if (holder) {
    KrEtfCopyText(row.szHolderAccount, sizeof row.szHolderAccount, holder->szHolderAccount);
    KrEtfCopyText(row.szSeat, sizeof row.szSeat, holder->szSeat);
  }
}

// The caller must hold the sent-request lock, from before the send until this returns. Otherwise
// an answer could look the request up before it is entered. The account, batch reference and kind
// are kept under the request's id.
void CKRETFPosBase::RegisterPack(int64_t packId, const char* batchRef, int kind, const char* etfCode,
                                 const char* exCode) {
  __KR_ETFSentPack rec{};
  rec.llPackID = packId;
  KrEtfCopyText(rec.szAccount, sizeof rec.szAccount, m_login.szAccount + KR_ETF_ACCOUNT_ID_AT);
  std::memcpy(rec.szBatchRef, batchRef, sizeof rec.szBatchRef);
  rec.nKind = kind;
  if (etfCode) KrEtfCopyText(rec.szEtfCode, sizeof rec.szEtfCode, etfCode);
  if (exCode) KrEtfCopyText(rec.szExCode, sizeof rec.szExCode, exCode);
  m_sentPacks[packId] = rec;
}

int CKRETFPosBase::FindSentPack(int64_t packId, int* kind, char* code1, char* code2) {
  // Waits while a send is under way, because the senders keep this lock until the request is
  // registered.
  CKRCriticalLock lock(Lock(KR_ETFLOCK_SENTPACK));
  auto it = m_sentPacks.find(packId);
  if (it == m_sentPacks.end()) return 0;
  if (kind) *kind = it->second.nKind;
  // Each code buffer has to hold 24 bytes. Null pointers are allowed for whatever the caller does
  // not want.
  if (code1) KrEtfCopyText(code1, 24, it->second.szEtfCode);
  if (code2) KrEtfCopyText(code2, 24, it->second.szExCode);
  return 1;
}

// ---- the two trading legs -----------------------------------------------------------------------------
int CKRETFPosBase::SendBasketEntrust(HWND notifyWnd, int answerMsg, int kind) {
  return SendLeg(0, notifyWnd, answerMsg, kind);
}

int CKRETFPosBase::SendETFEntrust(HWND notifyWnd, int answerMsg, int kind) {
  return SendLeg(1, notifyWnd, answerMsg, kind);
}

// Runs one leg: collects order rows with their plan and summary records, sends them as one
// request, then moves the stage. Refusals before the send give a negative result. A failed send
// returns 0 but leaves the stage, so the result alone does not tell whether orders went out.
int CKRETFPosBase::SendLeg(int etf, HWND notifyWnd, int answerMsg, int kind) {
  // Side 1 buys and 2 sells. Kind 0 buys the basket and later sells the ETF; any other kind buys
  // the ETF and later sells the basket.
  const int side = etf ? (kind == 0 ? 2 : 1) : (kind == 0 ? 1 : 2);
  const char* sideText = side == 1 ? "买入" : "卖出";
  const char* cat = etf ? "ETF买卖" : "篮子买卖";
  const char* what = etf ? "ETF" : "篮子";
  // Comes before the basket is copied below, since the quantities, prices and quote states of the
  // order rows are read from that copy.
  if (!etf) RecalcBasket(1);
  if (etf ? !CanOrderEtf(kind) : !CanOrderBasket(kind)) return -1;
  if (const int refused = CheckOrderServers(cat)) return refused;
  __KR_ETFBasketStock* basketRows = nullptr;
  int basketCount = 0;
  GetBasketInfo(basketRows, basketCount);
  // The rows move into a vector and the array is freed at once, so the returns that follow have
  // nothing to clean up. A null array becomes an empty basket, which stops only the basket leg.
  std::vector<__KR_ETFBasketStock> basket(basketRows, basketRows + (basketRows ? basketCount : 0));
  delete[] basketRows;
  if (!etf && basket.empty()) {
    AddLog(1, cat, "没有篮子信息，无法下单！", '1');
    return -4;
  }
  const __KR_ETFPosInfo info = m_info;
  const int64_t units = info.nUnits;
  LogBatch batch(*this);
  batch.Add(1, cat, KrEtfFormat("开始%s%s", sideText, what), '0');
  char ref[24] = {};
  MakeBatchReference(ref, '0');

  std::vector<CKRStockReqFun0200> req;
  std::vector<KrEtfPlan> plans;
  // Holds a row for each basket record, skipped ones too, while `req` and `plans` hold only
  // accepted orders. The positions in `sums` therefore match the basket.
  std::vector<__KR_ETFTradeSum> sums;
  const CKRStockAnsFun0300* hint = nullptr;
  // Takes one order into the run: the request row, a plan record to follow it by, and the ordered
  // amounts of its summary row. It is the one place that fills `req` and `plans`, so the two keep
  // the same codes.
  auto accept = [&](const char* code, const char* name, int market, const CKRStockAnsFun0300* holder, int64_t qty,
                    int64_t price, __KR_ETFTradeSum& sum) {
    CKRStockReqFun0200 row{};
    FillAccount(row, holder);
    row.nMarket = market;
    KrEtfCopyText(row.szSecCode, sizeof row.szSecCode, code);
    std::memcpy(row.szBatchNo, ref, sizeof row.szBatchNo);
    row.nTradeType = side;
    row.nPriceType = 1;
    row.llQuantity = qty;
    row.llPrice = price;
    req.push_back(row);
    KrEtfPlan plan;
    KrEtfCopyText(plan.rec.szCode, sizeof plan.rec.szCode, code);
    KrEtfCopyText(plan.rec.szName, sizeof plan.rec.szName, name);
    plan.rec.nMarket = market;
    plan.rec.nSide = side;
    plan.rec.llOrderQty = qty;
    plan.rec.llRemainQty = qty;
    plan.rec.nIdle = 1;
    plan.rec.llPrice = price;
    // Prices are whole numbers in ten-thousandths. A price of 123400 is 12.34, and with 200 shares
    // the amount is 2468.
    plan.rec.dAmount = price / 10000.0 * static_cast<double>(qty);
    // The order leaves split into this many rows and each is answered separately, so the record
    // gets one piece slot per row.
    plan.rec.nPiecesExpected = plan.rec.nPieceCapacity = PiecesOf(qty);
    plan.pieces.assign(static_cast<size_t>(plan.rec.nPieceCapacity), __KR_ETFPlanPiece());
    plans.push_back(plan);
    sum.nNothing = 0;
    sum.llOrdered = sum.llUnfilled = qty;
    // What the run still lacks after this order: a need of 1000 with 800 ordered leaves 200. A buy
    // rounded up from 250 to 300 leaves 0, not -50.
    sum.llRemaining = sum.llRemaining > qty ? sum.llRemaining - qty : 0;
  };
  // Returns true when the quote forbids an order, and logs why. A missing quote or a suspension
  // forbids it in any case; a price at its limit does so only while the position's nUpDown is 0.
  auto skipLimit = [&](int quoteState, const char* code) {
    if (quoteState == KR_ETFQUOTE_NONE) {
      batch.Add(2, cat, KrEtfFormat("没有此股票的行情，不委托，代码是%s", code), '0');
      return true;
    }
    if (quoteState == KR_ETFQUOTE_SUSPENDED) {
      batch.Add(2, cat, KrEtfFormat("已停牌不委托，代码是%s", code), '0');
      return true;
    }
    if (info.nUpDown == 0 && (quoteState == KR_ETFQUOTE_LIMITUP || quoteState == KR_ETFQUOTE_LIMITDOWN)) {
      batch.Add(2, cat, KrEtfFormat("已%s不委托，代码是%s", quoteState == KR_ETFQUOTE_LIMITUP ? "涨停" : "跌停", code),
                '0');
      return true;
    }
    return false;
  };
  // The price is printed as its whole part and four padded digits, so 10050 appears as 1.0050 and
  // not as 1.50.
  auto orderText = [&](const char* code, int market, int64_t qty, int64_t price, bool useStore, int64_t held) {
    std::string t = KrEtfFormat("证券%s，代码是%s，市场是%d，数量是%lld，价格是%lld.%04d", sideText, code, market,
                                LL(qty), LL(price / 10000), static_cast<int>(price % 10000));
    if (useStore) t += KrEtfFormat("，使用库存，库存量是%lld", LL(held));
    batch.Add(1, cat, t, '0');
  };
  // No order row leaves with a price at or below zero.
  auto badPrice = [&](const char* code, int64_t price) {
    if (price > 0) return false;
    batch.Add(2, cat, KrEtfFormat("委托价格无效，不委托，代码是%s", code), '0');
    return true;
  };

  if (!etf) {
    for (const __KR_ETFBasketStock& r : basket) {
      __KR_ETFTradeSum s{};
      KrEtfCopyText(s.szCode, sizeof s.szCode, r.szCode);
      s.nMarket = r.nMarket;
      s.nSide = side;
      // Stays 1 for a record that is skipped below; accept sets it to 0. The full need remains in
      // llRemaining until then.
      s.nNothing = 1;
      s.llRemaining = units * r.llUnitQty;
      s.dCash = info.dCashDiff;
      s.dSubst = static_cast<double>(units) * r.dCashAmount;
      sums.push_back(s);
      // A reference into `sums`, good only until the next push_back, so it must not be used beyond
      // this record's turn.
      __KR_ETFTradeSum& sum = sums.back();
      if (r.nUnTrade == 1) {
        batch.Add(2, cat, KrEtfFormat("已勾选不交易，代码是%s", r.szCode), '0');
        continue;
      }
      // Only flags '0' and '1' lead to an order. '2' and '4' are replaced by cash, '3' and '5' are
      // settled by refund, and anything else is logged as unknown and left alone.
      const char f = r.cSubFlag;
      if (f == '2' || f == '4') {
        batch.Add(2, cat, KrEtfFormat("必须现金替代，代码是%s", r.szCode), '0');
        continue;
      }
      if (f == '3' || f == '5') {
        batch.Add(2, cat, KrEtfFormat("退补，不交易，代码是%s", r.szCode), '0');
        continue;
      }
      if (f != '0' && f != '1') {
        batch.Add(2, cat, KrEtfFormat("未知的现金替代标志，不交易，代码是%s", r.szCode), '0');
        continue;
      }
      if (skipLimit(r.nQuoteState, r.szCode)) continue;
      // Only buys are rounded up to full hundreds: 250 to buy becomes 300, while 250 to sell stays
      // 250 so that it does not exceed what the record allows.
      const int64_t qty = side == 1 ? RoundUp100(r.llBuyQty) : r.llSellQty;
      const int64_t price = side == 1 ? r.llBuyPrice : r.llSellPrice;
      // For a buy that uses stock on hand, zero means the holding already covers the need, and the
      // log says so with both numbers.
      if (qty <= 0) {
        if (side == 1 && info.nUseStore == 1)
          batch.Add(2, cat,
                    KrEtfFormat("买入数量%lld，不大于库存数量%lld，不委托，代码是%s", LL(units * r.llUnitQty),
                                LL(r.llHeld), r.szCode),
                    '0');
        else
          batch.Add(2, cat, KrEtfFormat("委托数量为零，不委托，代码是%s", r.szCode), '0');
        continue;
      }
      if (badPrice(r.szCode, price)) continue;
      const CKRStockAnsFun0300* holder = HolderOf(r.nMarket, hint);
      // Without a holder for the market the order could not name the account it belongs to, so the
      // record is skipped and the rest of the basket goes on.
      if (!holder) {
        batch.Add(2, cat, KrEtfFormat("找不到股东，代码是%s，市场是%d", r.szCode, r.nMarket), '0');
        continue;
      }
      accept(r.szCode, r.szName, r.nMarket, holder, qty, price, sum);
      orderText(r.szCode, r.nMarket, qty, price, side == 1 && info.nUseStore == 1, r.llHeld);
    }
  } else {
    __KR_ETFTradeSum s{};
    KrEtfCopyText(s.szCode, sizeof s.szCode, info.szEtfCode);
    s.nMarket = info.nMarket;
    s.nSide = side;
    s.nNothing = 1;
    s.llRemaining = static_cast<int64_t>(info.nUnits * info.nMinUnit);
    sums.push_back(s);
    __KR_ETFTradeSum& sum = sums.back();
    const CKRStockAnsFun0300* holder = HolderOf(info.nMarket, hint);
    if (!holder) {
      batch.Add(2, cat, KrEtfFormat("找不到股东，代码是%s，市场是%d", info.szEtfCode, info.nMarket), '0');
    } else {
      // A scratch row that is never sent. It tells CalcEtfOrder the market, code, side and full
      // quantity; the order itself is built by accept from the figures that come back.
      CKRStockReqFun0200 probe{};
      probe.nMarket = info.nMarket;
      KrEtfCopyText(probe.szSecCode, sizeof probe.szSecCode, info.szEtfCode);
      probe.nTradeType = side;
      probe.llQuantity = static_cast<int64_t>(info.nUnits * info.nMinUnit);
      OrderFigures fig{};
      // Preset so that figures the calculation leaves unset count as no quote and are refused by
      // skipLimit.
      fig.quoteState = KR_ETFQUOTE_NONE;
      __KR_ETFTradeType setting;
      {
        // The setting is copied under its lock, and the calculation then runs on the copy with the
        // lock released.
        CKRCriticalLock lock(Lock(KR_ETFLOCK_BASKET));
        setting = m_tradeType;
      }
      CalcEtfOrder(&setting, probe, &fig);
      // With a quantity and an available amount of 250, rounding gives 300, which a sell could not
      // cover, so the unrounded 250 is used.
      int64_t qty = RoundUp100(fig.quantity);
      // A sell never goes above what is available.
      if (side == 2 && qty > fig.available) qty = fig.quantity;
      if (!skipLimit(fig.quoteState, info.szEtfCode)) {
        if (qty <= 0) {
          if (side == 1 && info.nUseStore == 1)
            batch.Add(2, cat,
                      KrEtfFormat("买入数量%d，不大于库存数量%lld，不委托，代码是%s", info.nUnits * info.nMinUnit,
                                  LL(fig.creatable), info.szEtfCode),
                      '0');
          else
            batch.Add(2, cat, KrEtfFormat("委托数量为零，不委托，代码是%s", info.szEtfCode), '0');
        } else if (!badPrice(info.szEtfCode, fig.price)) {
          accept(info.szEtfCode, info.szEtfName, info.nMarket, holder, qty, fig.price, sum);
          orderText(info.szEtfCode, info.nMarket, qty, fig.price, side == 1 && info.nUseStore == 1, fig.creatable);
        }
      }
    }
  }

  const std::vector<CKRStockReqFun0200> rows = SplitRows(req);
  const int n = static_cast<int>(rows.size());
  // A run in which each record was skipped sends nothing, yet it counts as done: the stage, times
  // and summary below still change, and the existing plan records stay.
  if (n == 0) {
    batch.Add(1, cat, KrEtfFormat("完成%s%s，共下单%d笔", sideText, what, 0), '0');
    batch.Hand();
  } else {
    // Held from the send to the storing of the plans. FindSentPack takes the same lock, so an
    // answer that arrives early waits until the request is known.
    CKRCriticalLock sentLock(Lock(KR_ETFLOCK_SENTPACK));
    int64_t packId = 0;
    if (SendTradeRequest(TradeServer(), static_cast<UINT>(answerMsg), 110200, n, sizeof(CKRStockReqFun0200),
                         notifyWnd, reinterpret_cast<const char*>(rows.data()), packId) != 0) {
      AddLog(1, cat, KrEtfFormat("%s%s的下单指令发送失败！", sideText, what).c_str(), '1');
      return 0;  // the batch is dropped; plans, summary and stage stay
    }
    // The rows of a leg share one side, so the first row's trade type stands for the whole
    // request.
    RegisterPack(packId, ref, rows[0].nTradeType, nullptr, nullptr);
    batch.Add(1, cat, KrEtfFormat("完成%s%s，共下单%d笔", sideText, what, n), '0');
    batch.Hand();
    int date, time;
    KrEtfNow(date, time);
    for (KrEtfPlan& p : plans) {
      // State 1 with this request id is what OnPlanEntrustAns looks for when it assigns answers to
      // records.
      p.rec.nState = 1;
      p.rec.llPackID = packId;
      p.rec.nSendDate = date;
      p.rec.nSendTime = time;
    }
    SortPlans(plans);
    // Taken while the sent-request lock is held. FinishCancels and ReEntrust nest the two in the
    // same order, and turning it round in one place could deadlock.
    CKRCriticalLock planLock(Lock(KR_ETFLOCK_PLAN));
    // The list is replaced as a whole, so the records of the previous leg end here.
    m_plans = plans;
  }

  int date, time;
  KrEtfNow(date, time);
  // For kind 0 the stages run 1 basket buy, 3 creation, 5 ETF sale. For the other kind they run 2
  // ETF buy, 4 redemption, 6 basket sale.
  const int step = etf ? (kind == 0 ? 5 : 2) : (kind == 0 ? 1 : 6);
  CKRCriticalLock infoLock(Lock(KR_ETFLOCK_INFO));  // the stage and the leg's information change together
  SetStage(step);
  // Stages 1 and 2 open a run and stamp the first leg; 5 and 6 close it and stamp the second.
  if (step == 1 || step == 2) {
    m_info.nLeg1Date = date;
    m_info.nLeg1Time = time;
  } else {
    m_info.nLeg2Date = date;
    m_info.nLeg2Time = time;
  }
  m_info.nProgress = 0;
  if (IsSelfTradeStep()) m_nSumFlag = 1;
  // The value 100 gives way to the direction of the first send. Later sends leave the direction
  // alone.
  if (m_info.nKind == 100) m_info.nKind = kind;

  // The unfinished rows of this run's plan records (sorted by code when they were sent); none without.
  if (n > 0)
    SetUnfinish(plans.data(), static_cast<int>(plans.size()));
  else
    SetUnfinish(nullptr, 0);

  CKRCriticalLock sumLock(Lock(KR_ETFLOCK_TRADESUM));
  const bool created = m_tradeSum.empty();
  // One row per basket record plus a last one for the ETF. The table is created by whichever leg
  // runs first and then shared by both.
  if (created) m_tradeSum.assign(basket.size() + 1, __KR_ETFTradeSum());
  if (!etf) {
    // No more rows than both the table and this basket hold.
    const size_t k = std::min(sums.size(), m_tradeSum.size() - 1);
    std::copy(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(k), m_tradeSum.begin());
  } else {
    m_tradeSum.back() = sums[0];
    // When the ETF leg made the table, its basket rows are still blank. The first gets the
    // opposite side, since a bought ETF is followed by a basket sale and a sold one belongs to a
    // basket purchase.
    if (created && m_tradeSum.size() > 1) m_tradeSum[0].nSide = side == 1 ? 2 : 1;
  }
  return 0;
}

// Gives 0 when both servers are set, -2 without a quote server and -3 without a trade server. Each
// refusal is logged here, so the callers simply pass the code on.
int CKRETFPosBase::CheckOrderServers(const char* cat) {
  if (KrEtfQuoteServer() == 0) {
    AddLog(1, cat, "行情实例句柄为空，无法下单！", '1');
    return -2;
  }
  if (TradeServer() == 0) {
    AddLog(1, cat, "交易实例句柄为空，无法下单！", '1');
    return -3;
  }
  return 0;
}

// ---- creation and redemption ----------------------------------------------------------------------------
int CKRETFPosBase::SendExchangeEntrust(HWND notifyWnd, int answerMsg, int kind) {
  const char* cat = "ETF申赎 ";
  const char* op = kind == 0 ? "申购" : "赎回";
  if (!CanExchange(kind)) return -1;
  if (const int refused = CheckOrderServers(cat)) return refused;
  char ref[24] = {};
  MakeBatchReference(ref, '1');
  const __KR_ETFPosInfo info = m_info;
  CKRStockReqFun0200 row{};
  const CKRStockAnsFun0300* hint = nullptr;
  FillAccount(row, HolderOf(info.nMarket, hint));
  row.nMarket = info.nMarket;
  // The order goes out under the exchange code, not the ETF's trading code. Both are kept below,
  // as a fill may be reported under either.
  KrEtfCopyText(row.szSecCode, sizeof row.szSecCode, info.szExCode);
  std::memcpy(row.szBatchNo, ref, sizeof row.szBatchNo);
  // 3 is a creation and 4 a redemption; a cross-market ETF adds 2, giving 5 and 6. The answer's
  // trade type is compared with this number.
  row.nTradeType = (kind == 0 ? 3 : 4) + (m_nCrossMarket == 1 ? 2 : 0);
  row.nPriceType = 1;
  row.llQuantity = static_cast<int64_t>(info.nUnits * info.nMinUnit);
  // In ten-thousandths, so this is a price of 1.0000.
  row.llPrice = 10000;

  // The info lock before the sent-request lock, in the worker's order: the exchange's stage and information
  // change under it below.
  CKRCriticalLock infoLock(Lock(KR_ETFLOCK_INFO));
  CKRCriticalLock sentLock(Lock(KR_ETFLOCK_SENTPACK));
  int64_t packId = 0;
  if (SendTradeRequest(TradeServer(), static_cast<UINT>(answerMsg), 110200, 1, sizeof row, notifyWnd,
                       reinterpret_cast<const char*>(&row), packId) != 0) {
    AddLog(1, cat, KrEtfFormat("ETF%s指令发送失败！", op).c_str(), '1');
    // As in SendLeg, a failed send returns 0 and changes neither the stage nor m_exchange.
    return 0;
  }
  RegisterPack(packId, ref, row.nTradeType, info.szEtfCode, info.szExCode);
  AddLog(
      1, cat,
      KrEtfFormat("ETF%s指令已发，代码是%s，市场是%d，数量是%lld", op, info.szExCode, info.nMarket, LL(row.llQuantity))
          .c_str(),
      '0');
  int date, time;
  KrEtfNow(date, time);
  __KR_ETFExchange ex{};
  std::memcpy(ex.szEtfCode, info.szEtfCode, sizeof ex.szEtfCode);
  std::memcpy(ex.szEtfName, info.szEtfName, sizeof ex.szEtfName);
  std::memcpy(ex.szExCode, info.szExCode, sizeof ex.szExCode);
  ex.nDate = date;
  ex.nMarket = info.nMarket;
  ex.nKind = row.nTradeType;
  ex.llQty = row.llQuantity;
  // The progress from before the exchange is saved, because it is set to 0 below.
  // CheckExchangeDone puts it back if the exchange is refused.
  ex.nProgress = info.nProgress;
  ex.llPackID = packId;
  ex.nAnswered = 0;
  // Kept for the cancels that CheckExchangeDone sends once the exchange has gone through, so their
  // answers go to the same window and message.
  ex.hWnd = HandleToLong(notifyWnd);
  ex.nMsg = answerMsg;
  m_exchange = ex;
  SetStage(kind == 0 ? 3 : 4);
  if (m_info.nKind == 100) m_info.nKind = kind;
  m_info.nExDate = date;
  m_info.nExTime = time;
  m_info.nProgress = 0;
  return 0;
}

// ---- cancels --------------------------------------------------------------------------------------------
namespace {

// The cancel row and piece of one cancellable order row.
void CancelRowOf(const CKRStockAnsFun0304& r, const char* account, const char* ref, CKRStockReqFun0201& row,
                 __KR_ETFPlanPiece& piece) {
  row = CKRStockReqFun0201();
  std::memcpy(row.Common, account, sizeof row.Common);
  row.nMarket = r.nMarket;
  KrEtfCopyText(row.szHolderAccount, sizeof row.szHolderAccount, r.szHolderAccount);
  KrEtfCopyText(row.szSeat, sizeof row.szSeat, r.szText1);
  KrEtfCopyText(row.szSecCode, sizeof row.szSecCode, r.szSecCode);
  // The order number goes into the cancel row and, as szContract, into the piece. OnCancelAns
  // finds the piece of an answer by it, so the two must stay equal.
  KrEtfCopyText(row.szOrderNo, sizeof row.szOrderNo, r.szOrderNo);
  KrEtfCopyText(row.szDeclareNo, sizeof row.szDeclareNo, r.szText2);
  std::memcpy(row.szBatchNo, ref, sizeof row.szBatchNo);
  row.nTradeType = r.nKind;
  row.nPriceType = r.nInteger;
  row.nOrderDate = r.nDate;
  row.nOrderTime = r.nTime;
  row.llQuantity = r.llOrderQty;
  row.llPrice = r.llOrderPrice;
  row.llFilledQuantity = r.llFilledQty;
  piece = __KR_ETFPlanPiece();
  piece.nDate = r.nDate;
  piece.nMarket = r.nMarket;
  KrEtfCopyText(piece.szCode, sizeof piece.szCode, r.szSecCode);
  KrEtfCopyText(piece.szContract, sizeof piece.szContract, r.szOrderNo);
}

// The first rows of both cancel calls and their batch reference.
void StartCancels(LogBatch& batch, const char* op, int mode, const __KR_ETFTradeType* resend, char* ref) {
  batch.Add(1, op, KrEtfFormat("开始%s", op), '0');
  // `resend` is read in mode 1 only, so a plain cancel may pass null.
  if (mode == 1)
    batch.Add(2, op,
              KrEtfFormat("价格类型是%s，浮动类型是%s", KrEtfPriceTypeText(resend->nPriceType),
                          KrEtfFloatText(resend->nFloat)),
              '0');
  MakeBatchReference(ref, '2');
}

}  // namespace

// Shared by both cancel calls: the cancel marks of one plan record and its cancel piece. `touched` holds
// the records already cleared by this call, so several orders of one code keep all their pieces.
static void MarkCancel(KrEtfPlan& p, int index, std::set<int>& touched, int mode, int date, int time,
                       const __KR_ETFTradeType* resend, HWND wnd, int msg) {
  int& s = p.rec.nState;
  // A working order (3) goes to 5, or to 9 when it is to be resent. A plain cancel already under
  // way joins the resend by adding 4, so 6 becomes 10. Other states stay.
  if (s == 3)
    s = mode == 1 ? 9 : 5;
  else if (mode == 1 && (s == 5 || s == 6 || s == 7))
    s += 4;
  // The insert succeeds only the first time this call meets the record. The old pieces are dropped
  // then, and the pieces of further orders for the same code are kept.
  if (touched.insert(index).second) ClearPieces(p);
  // Cleared until FinishCancels writes the id of the cancel request, so answers to the earlier
  // order request no longer match this record.
  p.rec.llPackID = 0;
  p.rec.nSendDate = date;
  p.rec.nSendTime = time;
  if (mode == 1) {
    // Stored with the record because ReEntrust runs later, on its own, and prices the new order
    // and picks the window from here.
    p.rec.tradeType = *resend;
    p.rec.hWnd = HandleToLong(wnd);
    p.rec.nMsg = msg;
  }
}

static void AppendPiece(KrEtfPlan& p, const __KR_ETFPlanPiece& piece) {
  // The expected count doubles as the index of the next free slot. With 3 pieces in 3 slots the
  // vector grows to 5, the new one goes to index 3 and the count becomes 4.
  const int at = p.rec.nPiecesExpected;
  if (at >= static_cast<int>(p.pieces.size())) p.pieces.resize(static_cast<size_t>(at) + 2, __KR_ETFPlanPiece());
  p.pieces[static_cast<size_t>(at)] = piece;
  p.rec.nPiecesExpected = at + 1;
  p.rec.nPieceCapacity = static_cast<int>(p.pieces.size());
}

namespace {

// What one cancel call gathers: its log rows (opened with the call's first rows), its batch reference,
// the cancel rows to send and the codes they name, and the time its marks carry.
struct CancelRun {
  const char* op;
  LogBatch batch;
  char ref[24] = {};
  std::vector<CKRStockReqFun0201> cancels;
  std::vector<std::string> codes;
  int date = 0, time = 0;
  int mode;
  const __KR_ETFTradeType* resend;
  HWND wnd;
  int msg;

  CancelRun(CKRETFPosBase& pos, int m, const __KR_ETFTradeType* r, HWND w, int answerMsg)
      : op(m == 1 ? "撤单重下" : "委托撤单"), batch(pos), mode(m), resend(r), wnd(w), msg(answerMsg) {
    // Runs in the constructor's body, after the members are initialised, because it uses the
    // batch, the mode and the reference buffer.
    StartCancels(batch, op, mode, resend, ref);
    KrEtfNow(date, time);
  }
  // Marks plan record p (at `index`) for the cancel of order row r, and adds that cancel row and its piece.
  void Add(KrEtfPlan& p, int index, std::set<int>& touched, const CKRStockAnsFun0304& r, const char* account,
           const char* code) {
    // Has to come before AppendPiece: on a record's first order it clears the pieces, and would
    // otherwise wipe the one just added.
    MarkCancel(p, index, touched, mode, date, time, resend, wnd, msg);
    CKRStockReqFun0201 row;
    __KR_ETFPlanPiece piece;
    CancelRowOf(r, account, ref, row, piece);
    cancels.push_back(row);
    AppendPiece(p, piece);
    batch.Add(1, op, KrEtfFormat("发送撤单指令，代码是%s，合同号是%s", code, row.szOrderNo), '0');
  }
};

}  // namespace

// Cancels the given order rows. The plan records are marked first and the request is sent
// afterwards, and FinishCancels undoes the marks if the send fails. `dropPlans` set to 1 ends the
// records altogether after the send.
int CKRETFPosBase::CancelEntrust(HWND notifyWnd, int answerMsg, const __KR_ETFTradeType* resend,
                                 const CKRStockAnsFun0304* rows, int count, int mode, int dropPlans) {
  if (!rows || count < 1) return -1;
  if (mode == 1 && !resend) return -1;
  CancelRun run(*this, mode, resend, notifyWnd, answerMsg);
  {
    CKRCriticalLock planLock(Lock(KR_ETFLOCK_PLAN));
    // Takes back pending resends: 9, 10 and 11 become 5, 6 and 7, so ReEntrust finds none of them
    // in state 11 while the cancels go out.
    if (dropPlans == 1)
      for (KrEtfPlan& p : m_plans)
        if (p.rec.nState >= 9 && p.rec.nState <= 11) p.rec.nState -= 4;
    std::set<int> touched;
    for (int i = 0; i < count; ++i) {
      const int at = FindPlan(m_plans, rows[i].szSecCode);
      // Orders whose code has no plan record are logged and not cancelled, as they are not from
      // this position's current leg.
      if (at < 0) {
        run.batch.Add(2, run.op, KrEtfFormat("在篮子已交易中找不到该证券，代码是%s", rows[i].szSecCode), '0');
        continue;
      }
      KrEtfPlan& p = m_plans[static_cast<size_t>(at)];
      run.codes.push_back(p.rec.szCode);
      run.Add(p, at, touched, rows[i], m_login.szAccount, rows[i].szSecCode);
    }
  }
  // Called after the plan lock is released, because it takes the sent-request lock first and then
  // the plan lock.
  FinishCancels(notifyWnd, answerMsg, run.op, run.ref, run.cancels, run.codes, run.batch.rows);
  if (dropPlans == 1) {
    CKRCriticalLock planLock(Lock(KR_ETFLOCK_PLAN));
    m_plans.clear();
  }
  return 0;
}

// Cancels by unfinished row instead of by order: each code is looked up among the cancellable
// orders and may yield several cancels, or none.
int CKRETFPosBase::CancelUnfinishEntrust(HWND notifyWnd, int answerMsg, const __KR_ETFTradeType* resend,
                                         const __KR_ETFUnfinish* rows, int count, int mode) {
  if (!rows || count < 1) return -1;
  if (mode == 1 && !resend) return -1;
  std::vector<CKRStockAnsFun0304> revoc;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_REVOC));
    // Copied so that the cancellable-order lock is released before the plan lock is taken.
    revoc = m_revoc;
  }
  CancelRun run(*this, mode, resend, notifyWnd, answerMsg);
  {
    CKRCriticalLock planLock(Lock(KR_ETFLOCK_PLAN));
    std::set<int> touched;
    for (int i = 0; i < count; ++i) {
      const char* code = rows[i].szCode;
      const int at = FindPlan(m_plans, code);
      if (at < 0) {
        run.batch.Add(2, run.op, KrEtfFormat("在篮子已交易中找不到该证券，代码是%s", code), '0');
        continue;
      }
      KrEtfPlan& p = m_plans[static_cast<size_t>(at)];
      run.codes.push_back(p.rec.szCode);
      if (IsCancelState(p.rec.nState)) {
        // A repeated request with resend sends no second cancel; it turns the running one into a
        // resend, for example 5 into 9.
        if (mode == 1 && p.rec.nState <= 7) p.rec.nState += 4;
        if (mode == 1) {
          p.rec.tradeType = *resend;
          p.rec.hWnd = HandleToLong(notifyWnd);
          p.rec.nMsg = answerMsg;
        }
        p.rec.llPackID = 0;
        p.rec.nSendDate = run.date;
        p.rec.nSendTime = run.time;
        run.batch.Add(2, run.op, KrEtfFormat("该证券的撤单指令已发，不重复发送，代码是%s", code), '0');
        continue;
      }
      // States 1 and 2 are orders sent but not yet seen by SettlePieces as working, refused or
      // finished, so there may be no order number to cancel by.
      if (p.rec.nState != 3) {
        run.batch.Add(2, run.op, KrEtfFormat("下单指令尚未确认，不发送撤单指令，代码是%s", code), '0');
        continue;
      }
      bool any = false;
      for (const CKRStockAnsFun0304& r : revoc) {
        // One code can have several open orders, since large quantities are split, so the loop
        // goes on after a match.
        if (KrEtfCompareText(r.szSecCode, code) != 0) continue;
        any = true;
        run.Add(p, at, touched, r, m_login.szAccount, code);
      }
      if (!any) {
        run.batch.Add(2, run.op, KrEtfFormat("未找到该证券的可撤单，不发送撤单指令，代码是%s", code), '0');
        // Nothing is left to cancel, but part of the quantity is unfilled. The record skips the
        // cancel states and goes straight to 11, where ReEntrust picks up the rest.
        if (mode == 1 && p.rec.llFilledQty < p.rec.llOrderQty) {
          p.rec.nState = 11;
          p.rec.tradeType = *resend;
          p.rec.hWnd = HandleToLong(notifyWnd);
          p.rec.nMsg = answerMsg;
        }
      }
    }
  }
  FinishCancels(notifyWnd, answerMsg, run.op, run.ref, run.cancels, run.codes, run.batch.rows);
  return 0;
}

void CKRETFPosBase::FinishCancels(HWND notifyWnd, int answerMsg, const char* op, const char* ref,
                                  const std::vector<CKRStockReqFun0201>& cancels, const std::vector<std::string>& codes,
                                  std::vector<__KR_ETFTradeLog>& rows) {
  LogBatch batch(*this);
  // Takes over the log rows gathered by the caller, so that they and the closing row are written
  // together.
  batch.rows.swap(rows);
  if (cancels.empty()) {
    batch.Add(1, op, KrEtfFormat("完成%s，共撤单%d笔", op, 0), '0');
    batch.Hand();
    return;
  }
  // The send, its registration and the marks of its records under the sent-request lock, so that an
  // answer never finds the request unknown.
  CKRCriticalLock sentLock(Lock(KR_ETFLOCK_SENTPACK));
  int64_t packId = 0;
  const int sent =
      SendTradeRequest(TradeServer(), static_cast<UINT>(answerMsg), 110201, static_cast<int>(cancels.size()),
                       sizeof(CKRStockReqFun0201), notifyWnd, reinterpret_cast<const char*>(cancels.data()), packId);
  if (sent == 0) {
    RegisterPack(packId, ref, cancels[0].nTradeType, nullptr, nullptr);
    batch.Add(1, op, KrEtfFormat("完成%s，共撤单%d笔", op, static_cast<int>(cancels.size())), '0');
    batch.Hand();
  } else {
    AddLog(1, "篮子买卖", "批量撤单指令发送失败！", '1');  // the call's other rows are dropped
  }
  CKRCriticalLock planLock(Lock(KR_ETFLOCK_PLAN));
  for (const std::string& code : codes) {
    // The codes are looked up again because the plan lock was released since the marking, and the
    // list may have been replaced or cleared meanwhile.
    const int at = FindPlan(m_plans, code.c_str());
    if (at < 0) continue;
    KrEtfPlan& p = m_plans[static_cast<size_t>(at)];
    if (sent == 0) {
      p.rec.llPackID = packId;
    } else {
      // After a failed send the records return to state 3 with no pieces, so the orders can be
      // cancelled again.
      p.rec.nState = 3;
      ClearPieces(p);
    }
  }
}

// ---- resend ---------------------------------------------------------------------------------------------
int CKRETFPosBase::ReEntrust() {
  const char* cat = "重下委托";
  KrEtfPlan* copy = nullptr;
  int count = 0;
  CopyPlans(copy, count);
  // Owns the array from CopyPlans, so each return below frees it.
  std::unique_ptr<KrEtfPlan[]> own(copy);
  if (count == 0) return 0;
  LogBatch batch(*this);
  batch.Add(1, cat, "开始重下委托", '0');
  char ref[24] = {};
  MakeBatchReference(ref, '3');
  const int upDown = m_info.nUpDown;
  std::vector<KrEtfPlan> chosen;
  std::vector<CKRStockReqFun0200> req;
  const CKRStockAnsFun0300* hint = nullptr;
  for (int i = 0; i < count; ++i) {
    const __KR_ETFStockPlan& p = own[i].rec;
    if (p.nState != 11) continue;
    const CKRStockAnsFun0300* holder = HolderOf(p.nMarket, hint);
    if (!holder) {
      batch.Add(2, cat, KrEtfFormat("找不到股东，代码是%s，市场是%d", p.szCode, p.nMarket), '0');
      continue;
    }
    CKRStockReqFun0200 row{};
    FillAccount(row, holder);
    row.nMarket = p.nMarket;
    KrEtfCopyText(row.szSecCode, sizeof row.szSecCode, p.szCode);
    std::memcpy(row.szBatchNo, ref, sizeof row.szBatchNo);
    // Only the unfilled part is resent: 5000 ordered with 1200 filled leaves 3800.
    row.llQuantity = p.llOrderQty - p.llFilledQty;
    if (row.llQuantity <= 0) {
      batch.Add(2, cat, KrEtfFormat("委托数量为零，不委托，代码是%s", p.szCode), '0');
      continue;
    }
    row.nTradeType = p.nSide;
    row.nPriceType = 1;
    OrderFigures fig{};
    fig.quoteState = KR_ETFQUOTE_NONE;
    // Uses the price setting stored with the record when its cancel was asked for, not the
    // position's own. The quantity may come back changed as well as the price.
    CalcEtfOrder(&p.tradeType, row, &fig);
    row.llQuantity = fig.quantity;
    row.llPrice = fig.price;
    if (row.nTradeType == 1) row.llQuantity = RoundUp100(row.llQuantity);
    const int qs = fig.quoteState;
    if (qs == KR_ETFQUOTE_NONE) {
      batch.Add(2, cat, KrEtfFormat("没有此股票的行情，不委托，代码是%s", p.szCode), '0');
      continue;
    }
    if (qs == KR_ETFQUOTE_SUSPENDED) {
      batch.Add(2, cat, KrEtfFormat("已停牌不委托，代码是%s", p.szCode), '0');
      continue;
    }
    if (upDown == 0 && (qs == KR_ETFQUOTE_LIMITUP || qs == KR_ETFQUOTE_LIMITDOWN)) {
      batch.Add(2, cat, KrEtfFormat("已%s不委托，代码是%s", qs == KR_ETFQUOTE_LIMITUP ? "涨停" : "跌停", p.szCode),
                '0');
      continue;
    }
    // No order row leaves with a price at or below zero or no quantity.
    if (row.llQuantity <= 0) {
      batch.Add(2, cat, KrEtfFormat("委托数量为零，不委托，代码是%s", p.szCode), '0');
      continue;
    }
    if (row.llPrice <= 0) {
      batch.Add(2, cat, KrEtfFormat("委托价格无效，不委托，代码是%s", p.szCode), '0');
      continue;
    }
    batch.Add(1, cat,
              KrEtfFormat("证券%s，代码是%s，市场是%d，数量是%lld，价格是%lld.%04d",
                          row.nTradeType == 1 ? "买入" : "卖出", p.szCode, p.nMarket, LL(row.llQuantity),
                          LL(row.llPrice / 10000), static_cast<int>(row.llPrice % 10000)),
              '0');
    req.push_back(row);
    KrEtfPlan next;
    next.rec = p;
    // Only this count and the record's data are used later; the new pieces are set up in m_plans
    // after the send.
    next.rec.nPiecesExpected = PiecesOf(row.llQuantity);
    chosen.push_back(next);
  }
  if (req.empty()) return 0;  // the skip rows are not written
  const std::vector<CKRStockReqFun0200> rows = SplitRows(req);
  CKRCriticalLock sentLock(Lock(KR_ETFLOCK_SENTPACK));
  CKRCriticalLock planLock(Lock(KR_ETFLOCK_PLAN));
  for (const KrEtfPlan& c : chosen) {
    const int at = FindPlan(m_plans, c.rec.szCode);
    // If one chosen record is gone or has left state 11, the whole resend is given up before
    // anything is sent. Both locks stay held from here on, so the records cannot change between
    // this test and the updates below.
    if (at < 0 || m_plans[static_cast<size_t>(at)].rec.nState != 11) return 0;  // changed meanwhile
  }
  int64_t packId = 0;
  // The rows go out as one request with one window and message, taken from the first chosen
  // record.
  if (SendTradeRequest(TradeServer(), static_cast<UINT>(chosen[0].rec.nMsg), 110200,
                       static_cast<int>(rows.size()), sizeof(CKRStockReqFun0200),
                       static_cast<HWND>(LongToHandle(chosen[0].rec.hWnd)), reinterpret_cast<const char*>(rows.data()),
                       packId) != 0) {
    AddLog(1, cat, "重下委托的下单指令发送失败！", '1');
    return 0;
  }
  RegisterPack(packId, ref, rows[0].nTradeType, nullptr, nullptr);
  batch.Add(1, cat, KrEtfFormat("完成重下委托，共下单%d笔", static_cast<int>(rows.size())), '0');
  batch.Hand();
  int date, time;
  KrEtfNow(date, time);
  for (const KrEtfPlan& c : chosen) {
    // The search cannot fail here, because the same codes were found above and the plan lock has
    // been held since.
    KrEtfPlan& p = m_plans[static_cast<size_t>(FindPlan(m_plans, c.rec.szCode))];
    p.rec.llPackID = packId;
    // Back to the first state, so answers and settling run as for a new order. llOrderQty is left
    // alone, so a later resend still counts its rest from the original quantity.
    p.rec.nState = 1;
    p.rec.nSendDate = date;
    p.rec.nSendTime = time;
    p.rec.nPiecesFilled = 0;
    p.rec.nPiecesExpected = c.rec.nPiecesExpected;
    // Never shrinks below the old capacity: 3 expected pieces with a capacity of 5 give 5 blank
    // slots.
    p.pieces.assign(static_cast<size_t>(std::max(c.rec.nPiecesExpected, p.rec.nPieceCapacity)), __KR_ETFPlanPiece());
    p.rec.nPieceCapacity = static_cast<int>(p.pieces.size());
  }
  return 0;
}

// ---- answers --------------------------------------------------------------------------------------------
namespace {

const char* KindText(int kind) {
  switch (kind) {
    case 1:
      return "证券买入";
    case 2:
      return "证券卖出";
    case 3:
      return "ETF申购 ";
    case 4:
      return "ETF赎回 ";
    case 5:
      return "跨市申购 ";
    case 6:
      return "跨市赎回 ";
    default:
      return "下单";
  }
}

// Returns a new[] copy, or null when memory is short, and the callers then skip the notice. A
// posted text is not freed by its sender any more.
char* NewText(const std::string& text) {
  char* p = new (std::nothrow) char[text.size() + 1];
  if (p) std::memcpy(p, text.c_str(), text.size() + 1);
  return p;
}

// Milliseconds from (d1, t1) to (d2, t2); a later day counts as a full day at least.
int64_t Elapsed(int d1, int t1, int d2, int t2) {
  if (d2 > d1) return 86400000;
  // A date before the start gives -1, so a clock set back does not make ExpireCancels end a
  // cancel.
  if (d2 < d1) return -1;
  return KrEtfDiffMillis(t1, t2);
}

}  // namespace

int CKRETFPosBase::OnEntrustAns(const CKRStockAnsFun0200* rows, int count, int withLog) {
  if (!rows || count < 1) return 0;
  LogBatch batch(*this);
  CKRCriticalLock lock(Lock(KR_ETFLOCK_SENT));
  // Room for the whole answer is made before anything is stored. If that fails, -1 is returned
  // with m_sent unchanged, and the push_back calls below cannot run out of space midway. The extra
  // 100 spares a new allocation for each small answer.
  if (m_sent.capacity() < m_sent.size() + static_cast<size_t>(count)) {
    try {
      m_sent.reserve(m_sent.size() + static_cast<size_t>(count) + 100);
    } catch (...) {
      return -1;
    }
  }
  int date, time;
  KrEtfNow(date, time);
  // The search for known orders covers just the rows present at the start, which are sorted. Rows
  // appended by this call stand unsorted behind them until the sort at the end.
  const int before = static_cast<int>(m_sent.size());
  bool appended = false;
  for (int i = 0; i < count; ++i) {
    const CKRStockAnsFun0200& r = rows[i];
    const int64_t price = r.llPrice;
    if (withLog) {
      if (r.nResult == 0)
        batch.Add(1, "下单应答",
                  KrEtfFormat("%s成功，合同号是%s，代码是%s，市场是%d，数量是%lld，价格是%lld.%04d",
                              KindText(r.nTradeType), r.szOrderNo, r.szSecCode, r.nMarket, LL(r.llQuantity),
                              LL(price / 10000), static_cast<int>(price % 10000)),
                  '0');
      else
        batch.Add(1, "下单应答",
                  KrEtfFormat("%s失败，代码是%s，市场是%d，数量是%lld，价格是%lld.%04d，%s", KindText(r.nTradeType),
                              r.szSecCode, r.nMarket, LL(r.llQuantity), LL(price / 10000),
                              static_cast<int>(price % 10000), r.szErrText),
                  '1');
    }
    // Refused orders are logged above but not kept, since m_sent lists orders that were accepted.
    if (r.nResult != 0) continue;
    if (before > 0 && KrEtfFindSentOrder(m_sent.data(), date, r.szOrderNo, r.szSecCode, 0, before - 1) >= 0) continue;
    __KR_ETFSentEntrust e{};
    e.nDate = date;
    e.nTime = time;
    e.ans = r;
    m_sent.push_back(e);
    appended = true;
  }
  if (appended) KrEtfSortSentOrders(m_sent.data(), 0, static_cast<int>(m_sent.size()) - 1);
  if (withLog) batch.Hand();
  return 0;
}

// Assigns order answers by stage: in stages 3 and 4 the answer belongs to the exchange, in the
// others to the plan records. Answers with another request id are ignored.
int CKRETFPosBase::OnPlanEntrustAns(int64_t packId, const CKRStockAnsFun0200* rows, int count) {
  if (!rows || count < 1) return 0;
  const int stage = GetStage();
  if (stage != 3 && stage != 4) {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_PLAN));
    for (int i = 0; i < count; ++i) {
      const int at = FindPlan(m_plans, rows[i].szSecCode);
      if (at < 0) continue;
      KrEtfPlan& p = m_plans[static_cast<size_t>(at)];
      if (p.rec.nState != 1 || p.rec.llPackID != packId) continue;
      if (p.rec.nPiecesFilled < static_cast<int>(p.pieces.size())) {
        // Answers fill the slots in the order they arrive. A refused row takes a slot too, so the
        // count reaches the expected number even when some pieces fail.
        __KR_ETFPlanPiece& piece = p.pieces[static_cast<size_t>(p.rec.nPiecesFilled)];
        KrEtfCopyText(piece.szCode, sizeof piece.szCode, rows[i].szSecCode);
        KrEtfCopyText(piece.szContract, sizeof piece.szContract, rows[i].szOrderNo);
        piece.nMarket = rows[i].nMarket;
        piece.nResult = rows[i].nResult;
        ++p.rec.nPiecesFilled;
      }
      // With 3 pieces expected, the third answer moves the record to state 2, and SettlePieces
      // takes it from there.
      if (p.rec.nPiecesFilled >= p.rec.nPiecesExpected) p.rec.nState = 2;
    }
    return 0;
  }
  // An exchange is sent as a single row, so only the first answer row matters. Id, code, type and
  // quantity must all match before it is accepted.
  const CKRStockAnsFun0200& r = rows[0];
  if (packId != m_exchange.llPackID || KrEtfCompareText(r.szSecCode, m_exchange.szExCode) != 0 ||
      r.nTradeType != m_exchange.nKind || r.llQuantity != m_exchange.llQty)
    return 0;
  m_exchange.nResult = r.nResult;
  KrEtfCopyText(m_exchange.szContract, sizeof m_exchange.szContract, r.szOrderNo);
  // Marked before anyone is told, as a success is: the window that gets the notice reads the position.
  m_exchange.nAnswered = 1;
  if (r.nResult != 0) {
    const char* head = stage == 3 ? "申购失败:" : "赎回失败: ";
    AddLog(1, "ETF申赎 ",
           KrEtfFormat("%s%s，代码是%s，单位是%d", head, r.szErrText, m_exchange.szEtfCode, m_info.nUnits).c_str(),
           '1');
    char* text = NewText(KrEtfFormat("%s%s\r\n      代码:%s\r\n      单位:%d\r\n", head, r.szErrText,
                                     m_exchange.szEtfCode, m_info.nUnits));
    // The text goes with the notice, so it is not deleted here.
    if (text) PostNotify(reinterpret_cast<INT_PTR>(text));
  }
  return 0;
}

int CKRETFPosBase::OnCancelAns(int64_t packId, const CKRStockAnsFun0201* rows, int count) {
  if (!rows || count < 1) return 0;
  LogBatch batch(*this);
  CKRCriticalLock lock(Lock(KR_ETFLOCK_PLAN));
  for (int i = 0; i < count; ++i) {
    const CKRStockAnsFun0201& r = rows[i];
    if (r.nResult == 0)
      batch.Add(1, "撤单应答", KrEtfFormat("撤单成功，合同号是%s", r.szText1), '0');
    else
      batch.Add(1, "撤单应答", KrEtfFormat("撤单失败，合同号是%s，%s", r.szText1, r.szErrText), '1');
    bool done = false;
    for (KrEtfPlan& p : m_plans) {
      // Only records waiting for answers to this cancel request are searched: 5 for a plain cancel
      // and 9 for one with resend.
      if ((p.rec.nState != 5 && p.rec.nState != 9) || p.rec.llPackID != packId) continue;
      const int n = std::min<int>(p.rec.nPiecesExpected, static_cast<int>(p.pieces.size()));
      for (int k = 0; k < n; ++k) {
        __KR_ETFPlanPiece& piece = p.pieces[static_cast<size_t>(k)];
        // A piece already answered is passed over, so a repeated answer does not raise the count a
        // second time.
        if (piece.nAnswered || KrEtfCompareText(piece.szContract, r.szText1) != 0) continue;
        piece.nAnswered = 1;
        KrEtfCopyText(piece.szText, sizeof piece.szText, r.szText2);
        piece.nResult = r.nResult;
        // Refused cancels are counted as well. The last answer moves 5 to 6 and 9 to 10, and
        // SettlePieces then decides from the order and fill rows what became of the orders.
        ++p.rec.nPiecesFilled;
        if (p.rec.nPiecesFilled >= p.rec.nPiecesExpected) p.rec.nState = p.rec.nState == 5 ? 6 : 10;
        done = true;
        break;
      }
      if (done) break;
    }
  }
  batch.Hand();
  return 0;
}

// ---- worker steps after the answers ----------------------------------------------------------------------
int CKRETFPosBase::SettlePieces() {
  const int stage = GetStage();
  if (stage != 1 && stage != 2 && stage != 5 && stage != 6) return 0;
  std::vector<CKRStockAnsFun0306> fills;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_BUSINESS));
    // Copied, so that merging and sorting leave the position's own rows alone and no other data
    // lock is held under the plan lock.
    fills = m_business;
  }
  int merged = static_cast<int>(fills.size());
  if (merged > 0) {
    KrEtfMergeFillsByOrder(fills.data(), merged);
    KrEtfSortFillRowsByOrder(fills.data(), merged);
  }
  std::vector<CKRStockAnsFun0304> revoc;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_REVOC));
    revoc = m_revoc;
  }
  if (revoc.size() > 1) KrEtfSortOrderRows(revoc.data(), 0, static_cast<int>(revoc.size()) - 1);
  CKRCriticalLock lock(Lock(KR_ETFLOCK_PLAN));
  for (KrEtfPlan& p : m_plans) {
    int& s = p.rec.nState;
    if (s != 2 && s != 6 && s != 10) continue;
    int used = std::min<int>(p.rec.nPiecesFilled, static_cast<int>(p.pieces.size()));
    // Goes backwards because erase shifts the pieces behind k, which have been handled already.
    for (int k = used - 1; k >= 0; --k) {
      const __KR_ETFPlanPiece& piece = p.pieces[static_cast<size_t>(k)];
      const int date = p.rec.nSendDate;
      const bool working = !revoc.empty() && KrEtfFindOrderRow(revoc.data(), date, piece.szContract, piece.szCode, 0,
                                                               static_cast<int>(revoc.size()) - 1) >= 0;
      const int f =
          merged > 0 ? KrEtfFindFillRowByOrder(fills.data(), date, piece.szContract, piece.szCode, 0, merged - 1) : -1;
      // A fill row counts as open while its status is '0' and less is filled than was ordered.
      const bool open = f >= 0 && fills[static_cast<size_t>(f)].cFillStatus == '0' &&
                        fills[static_cast<size_t>(f)].llFillQty < fills[static_cast<size_t>(f)].llOrderQty;
      bool remove;
      // After an order, a piece is settled once it was refused, shows up as cancellable or has a
      // finished fill row. If no trace of it has arrived yet, it stays for a later pass.
      if (s == 2)
        remove = piece.nResult != 0 || working || (f >= 0 && !open);
      else  // a cancelled order is settled once its fill row shows it finished, never while it still works
        remove = !working && f >= 0 && !open;
      if (!remove) continue;
      p.pieces.erase(p.pieces.begin() + k);
      // A blank slot is added for each one erased, so the vector keeps its size and nPieceCapacity
      // stays true.
      p.pieces.push_back(__KR_ETFPlanPiece());
      --used;
    }
    p.rec.nPiecesFilled = used;
    if (used == 0) s = s == 2 ? 3 : (s == 6 ? 7 : 11);
  }
  return 0;
}

int CKRETFPosBase::ExpireCancels() {
  if (GetStage() == 7) return 0;
  int date, time;
  KrEtfNow(date, time);
  CKRCriticalLock lock(Lock(KR_ETFLOCK_PLAN));
  for (KrEtfPlan& p : m_plans) {
    const int s = p.rec.nState;
    // These are the cancel states still waiting for something. 7 and 11 are settled and do not
    // expire.
    if (s != 5 && s != 6 && s != 9 && s != 10) continue;
    // After 20 seconds without an outcome the record is treated as working again, so the cancel
    // can be repeated. A resend that was still waiting is given up with it.
    if (Elapsed(p.rec.nSendDate, p.rec.nSendTime, date, time) >= 20000) p.rec.nState = 3;
  }
  return 0;
}

// Finishes the exchange once its order is answered and filled. It returns early, changing nothing,
// while either is outstanding, so it can be called again and again.
int CKRETFPosBase::CheckExchangeDone() {
  const int server = KrEtfQuoteServer();
  if (server == 0) return -1;
  const int stage = GetStage();
  if ((stage != 3 && stage != 4) || !m_exchange.szExCode[0] || !m_exchange.nAnswered) return 0;
  if (m_exchange.nResult != 0) {
    UndoExchange();
    // Puts back the progress that SendExchangeEntrust saved before it set the position's to 0.
    m_info.nProgress = m_exchange.nProgress;
    return 0;
  }
  std::vector<CKRStockAnsFun0306> fills;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_BUSINESS));
    fills = m_business;
  }
  int merged = static_cast<int>(fills.size());
  if (merged == 0) return 0;
  KrEtfMergeFillsByOrder(fills.data(), merged);
  KrEtfSortFillRowsByOrder(fills.data(), merged);
  int f = KrEtfFindFillRowByOrder(fills.data(), m_exchange.nDate, m_exchange.szContract, m_exchange.szExCode, 0,
                                  merged - 1);
  // The fill is looked for under the exchange code first and then under the ETF code.
  if (f < 0)
    f = KrEtfFindFillRowByOrder(fills.data(), m_exchange.nDate, m_exchange.szContract, m_exchange.szEtfCode, 0,
                                merged - 1);
  // A partial fill does not finish the exchange: with 900,000 filled of 1,800,000 it waits for a
  // later call.
  if (f < 0 || fills[static_cast<size_t>(f)].llFillQty < m_exchange.llQty) return 0;

  std::vector<CKRStockAnsFun0304> revoc;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_REVOC));
    revoc = m_revoc;
  }
  // Cancels what is still open from the leg before the exchange. Mode 0 means no resend, hence the
  // null setting.
  CancelEntrust(static_cast<HWND>(LongToHandle(m_exchange.hWnd)), m_exchange.nMsg, nullptr, revoc.data(),
                static_cast<int>(revoc.size()), 0, 1);
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_UNFINISH));
    // Swapping with an empty vector gives the memory back as well, which clear would not do.
    std::vector<__KR_ETFUnfinish>().swap(m_unfinish);
  }
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_TRADESUM));
    PriceTradeSum(server);
    m_nSumFlag = 1;
  }
  // Copied before the reset, because the log and the notice still need the code. The reset empties
  // szExCode, which makes the next call return early, so the success is announced once.
  const __KR_ETFExchange ex = m_exchange;
  m_exchange = __KR_ETFExchange();
  // The position shows the exchange complete before anyone is told: the window that gets the notice reads
  // the position at once, on its own thread.
  m_info.nProgress = 10000;
  const char* head = stage == 3 ? "申购成功！" : "赎回成功！";
  AddLog(1, "ETF申赎 ", KrEtfFormat("%s，代码是%s，单位是%d", head, ex.szEtfCode, m_info.nUnits).c_str(), '0');
  char* text = NewText(KrEtfFormat("%s\r\n代码:%s\r\n单位:%d\r\n", head, ex.szEtfCode, m_info.nUnits));
  if (text) PostNotify(reinterpret_cast<INT_PTR>(text));
  return 0;
}
