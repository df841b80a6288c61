// The trade server's queries: funds, holdings, orders of the day, cancellable orders, fills (all or after
#include <winsock2.h>
#include <windows.h>

// a position string), option contracts, yesterday's option holdings, the forced re-queries and the credit
// queries. Every answer is linear in the rows it carries.
#include <cstdio>
#include <cstring>

#include "PeerCore.h"
#include "PeerRows.h"
#include "TradeInline.h"
#include "TradeRecCreditQuery.h"
#include "TradeRecFutureQuery.h"
#include "TradeRecOptionExercise.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockQuery.h"

namespace {

// Where the position string of an incremental fill query sits in its request row.
const int kStockPosition = 297;   // 110306, 130306
// The offset differs from the stock one because it counts bytes in a different request record;
// ServeFills reads 40 bytes from here, so an incremental option request must be at least 353 bytes
// long.
const int kOptionPosition = 313;  // 140306

// The three targets are buffers of the answer row. The option rows pass their fund account field
// as the third one, so the order of the arguments matters.
void Texts(const PeerAccount& acc, char* t1, char* t2, char* t3) {
  PeerBroker::AccountTexts(acc, t1, t2, t3);
}

// The account of a query; null with the error answer made. kinds: accepted account kinds.
PeerAccount* QueryAccount(PeerBroker& b, const PeerTradeRequest& q, std::initializer_list<int> kinds, TradeAnswer& a) {
  int err = 0;
  // Session finds the account from the connection and the start of the request row; a missing row
  // is passed with size 0 so that the size never claims bytes that are not there.
  PeerAccount* acc = b.Session(q.connId, q.row, q.row ? q.rowSize : 0, &err);
  if (!acc) {
    PeerError(a, q.funNo, err, err == KR_PEER_ERR_MALFORMED ? "请求记录不完整" : "账号未在本连接登录");
    return nullptr;
  }
  for (int k : kinds)
    if (acc->kind == k) {
      // Set only once the account is accepted. An answer that ends up with no rows, such as a day
      // without orders, therefore still carries its function number and is not an error.
      a.funNo = q.funNo;
      return acc;
    }
  PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "账号类型不符");
  return nullptr;
}

// Hands the held lock back through the caller's variable, so it lasts until the handler returns.
// Handlers call this before QueryAccount because the account pointer and the lists behind it
// belong to the broker and are read until the last row is built.
void Lock(PeerBroker& b, std::unique_lock<std::mutex>& lock) {
  lock = std::unique_lock<std::mutex>(b.mx);
}

double HoldValue(const PeerInstrument* s, long long q, long long p) {
  // Prices are in ten-thousandths: 2 contracts at 500 with a unit of 10,000 give 2 * 500 / 10000 *
  // 10000 = 1000. Converting to double before multiplying keeps a large quantity times price from
  // overflowing. An unknown instrument is worth 0.
  return s ? static_cast<double>(q) * static_cast<double>(p) / 10000.0 * s->unit : 0;
}

// Net value of the positions at the last price: side '0' adds and every other side subtracts, so a
// long worth 1000 and a short worth 300 give 700. The result can be negative for an account that
// is mostly short.
double MarketValue(const PeerBroker& b, const PeerAccount& acc) {
  double v = 0;
  for (const auto& p : acc.positions) {
    const PeerInstrument* s = b.market.Find(p.code);
    // The last price is read only when the instrument was found; otherwise HoldValue gets a null
    // and the position adds nothing.
    v += (p.side == '0' ? 1 : -1) * HoldValue(s, p.total, s ? s->last : 0);
  }
  return v;
}

// ---- funds -----------------------------------------------------------------------------------------

void ServeStockFunds(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  std::unique_lock<std::mutex> lock;
  Lock(c.broker, lock);
  PeerAccount* acc = QueryAccount(c.broker, q, {KR_PEER_STOCK, KR_PEER_CREDIT}, a);
  if (!acc) return;
  CKRStockAnsFun0301 r;
  // Clearing the whole record first leaves every field that is not set below as zero bytes. The
  // other row builders here start the same way.
  std::memset(&r, 0, sizeof r);
  Texts(*acc, r.szAccText1, r.szAccText2, r.szAccText3);
  r.cCurrency = '0';
  r.cFlag = '0';
  r.dAvailable = acc->available;
  r.dAmount2 = acc->frozen;
  r.dAmount3 = acc->available;
  r.dMarketValue = MarketValue(c.broker, *acc);
  // Uses the market value stored just above, so that line must come first. With 5000 available,
  // 1000 frozen and holdings of 4000 the total is 10000, while dAmount7 leaves the holdings out
  // and shows 6000.
  r.dTotalAssets = acc->available + acc->frozen + r.dMarketValue;
  r.dAmount7 = acc->available + acc->frozen;
  PeerAddRow(a, 0, r);
}

void ServeOptionFunds(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  std::unique_lock<std::mutex> lock;
  Lock(c.broker, lock);
  PeerAccount* acc = QueryAccount(c.broker, q, {KR_PEER_OPTION}, a);
  if (!acc) return;
  CKROptionAnsFun0301 r;
  std::memset(&r, 0, sizeof r);
  Texts(*acc, r.szAccText1, r.szAccText2, r.szFundAccount);
  r.cCurrency = '0';
  r.cCode2 = '0';
  r.dAvailable = acc->available;
  r.dWithdrawable = acc->available;
  r.dAmount3 = acc->frozen;
  r.dOptionMarketValue = MarketValue(c.broker, *acc);
  // Margin is held apart from available and frozen, so all three are added to get the cash side.
  // The option value is already signed: short positions lower the equity.
  r.dDynamicEquity = acc->available + acc->frozen + acc->margin + r.dOptionMarketValue;
  r.dMarginFrozen = acc->margin + acc->frozen;
  // The base of the risk degree is the cash side alone, without the option value. A margin of 2000
  // beside 7000 available and 1000 frozen gives 2000 / 10000 = 0.2. With no positive equity the
  // degree is 0, which also avoids dividing by zero.
  const double equity = acc->available + acc->frozen + acc->margin;
  r.dRiskDegree1 = equity > 0 ? acc->margin / equity : 0;
  // Copied before the overrides are applied, so a value set for the first degree does not spill
  // into the second. Each override counts from 0 upward; a negative one leaves the computed degree
  // in place.
  r.dRiskDegree2 = r.dRiskDegree1;
  if (acc->riskDegree1 >= 0) r.dRiskDegree1 = acc->riskDegree1;
  if (acc->riskDegree2 >= 0) r.dRiskDegree2 = acc->riskDegree2;
  PeerAddRow(a, 0, r);
}

// Futures funds: 1 available, 2 frozen, 3 margin in use, 4 dynamic equity, 5 floating profit.
void ServeFutureFunds(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  std::unique_lock<std::mutex> lock;
  Lock(c.broker, lock);
  PeerAccount* acc = QueryAccount(c.broker, q, {KR_PEER_FUTURE}, a);
  if (!acc) return;
  double floating = 0;
  for (const auto& p : acc->positions) {
    const PeerInstrument* s = c.broker.market.Find(p.code);
    if (s)
      floating += (p.side == '0' ? 1 : -1) * (HoldValue(s, p.total, s->last) - p.total * p.avgCost / 10000.0 * s->unit);
  }
  CKRFutureAnsFun0301 r;
  std::memset(&r, 0, sizeof r);
  Texts(*acc, r.szAccText1, r.szAccText2, r.szAccText3);
  r.cFlag1 = '0';
  r.cFlag2 = '0';
  r.dFundFigure1 = acc->available;
  r.dFundFigure2 = acc->frozen;
  r.dFundFigure3 = acc->margin;
  // The floating profit is added here because the three cash figures do not contain it; an open
  // loss lowers this figure.
  r.dFundFigure4 = acc->available + acc->frozen + acc->margin + floating;
  r.dFundFigure5 = floating;
  PeerAddRow(a, 0, r);
}

void ServeCreditAssets(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  std::unique_lock<std::mutex> lock;
  Lock(c.broker, lock);
  PeerAccount* acc = QueryAccount(c.broker, q, {KR_PEER_CREDIT}, a);
  if (!acc) return;
  CKRCreditAnsFun0302 r;
  std::memset(&r, 0, sizeof r);
  Texts(*acc, r.szAccText1, r.szAccText2, r.szAccText3);
  r.cCurrency = '0';
  r.dAvailable = acc->available;
  r.dAmount2 = acc->frozen;
  // Stored first because the sum in dAmount4 reads it back from the row.
  r.dAmount3 = MarketValue(c.broker, *acc);
  r.dAmount4 = acc->available + acc->frozen + r.dAmount3;
  PeerAddRow(a, 0, r);
}

// 120301: the securities that may be sold short, 100,000 of each.
void ServeLendable(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  std::unique_lock<std::mutex> lock;
  Lock(c.broker, lock);
  PeerAccount* acc = QueryAccount(c.broker, q, {KR_PEER_CREDIT}, a);
  if (!acc) return;
  int n = 0;
  for (const auto& s : c.broker.market.Instruments()) {
    // Only instruments of the stock kind are offered. The skip comes before the counter is raised,
    // so the position strings run 1, 2, 3 without gaps.
    if (s.kind != KR_INSTR_STOCK) continue;
    CKRCreditAnsFun0301 r;
    std::memset(&r, 0, sizeof r);
    r.nNumber = s.market;
    PeerCopyText(r.szSecCode, sizeof r.szSecCode, s.code.c_str());
    PeerCopyText(r.szText, sizeof r.szText, s.name.c_str());
    PeerBroker::PositionText(r.szTriple, sizeof r.szTriple, ++n);
    // Looked up with find, since indexing the map would insert an empty entry for every stock the
    // account owes nothing of, and a query must not change the books.
    const auto owed = acc->owed.find(s.code);
    // What the account already owes is taken off its allowance: with 3,000 owed, 97,000 of the
    // 100,000 remain. The allowance is worked out per account, so borrowing by one does not reduce
    // another's.
    r.llShortSellable = KR_PEER_LENDABLE - (owed == acc->owed.end() ? 0 : owed->second);
    PeerAddRow(a, 0, r);
  }
}

// ---- holdings ----------------------------------------------------------------------------------------

void ServeStockHoldings(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  std::unique_lock<std::mutex> lock;
  Lock(c.broker, lock);
  PeerAccount* acc = QueryAccount(c.broker, q, {KR_PEER_STOCK, KR_PEER_CREDIT}, a);
  if (!acc) return;
  int n = 0;
  for (const auto& p : acc->positions) {
    const PeerInstrument* s = c.broker.market.Find(p.code);
    CKRStockAnsFun0302 r;
    std::memset(&r, 0, sizeof r);
    // A holding whose instrument is not found still gets a row, with market 0; its price, values
    // and profit then come out as 0.
    PeerStockHead(c.broker, *acc, p.code, s, s ? s->market : 0, ++n, r);
    r.cFlag = '0';
    r.llShareBalance = p.total;
    r.llSellable = p.available;
    r.llCreateRedeem = p.createRedeem;
    r.llHolding = p.total;
    r.llFrozen = p.frozen;
    r.llCostPrice = p.costPrice;
    r.llPrice2 = s ? s->last : 0;
    r.dAmount1 = HoldValue(s, p.total, p.costPrice);
    r.dMarketValue = HoldValue(s, p.total, s ? s->last : 0);
    // Needs both amounts set above. 200 shares with a unit of 1, a cost of 100,000 and a last
    // price of 105,000 give 2100 - 2000 = 100.
    r.dFloatProfit = r.dMarketValue - r.dAmount1;
    PeerAddRow(a, 0, r);
  }
}

void ServeOptionHoldings(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  std::unique_lock<std::mutex> lock;
  Lock(c.broker, lock);
  PeerAccount* acc = QueryAccount(c.broker, q, {KR_PEER_OPTION}, a);
  if (!acc) return;
  int n = 0;
  for (const auto& p : acc->positions) {
    const PeerInstrument* s = c.broker.market.Find(p.code);
    CKROptionAnsFun0302 r;
    std::memset(&r, 0, sizeof r);
    // An unknown contract falls back to market 12, so the head of the row can still be filled and
    // the position does not vanish from the list.
    PeerOptionHead(c.broker, *acc, p.code, s ? s->market : 12, ++n, r);
    r.cCode1 = '0';
    r.cCode2 = s ? s->callPut : '0';
    r.cPositionSide = p.side;
    r.llPrevPosition = p.yesterday;
    r.llQuantity2 = p.yesterday;
    r.llAvailable = p.available;
    r.llTotalPosition = p.total;
    r.llQuantity5 = p.frozen;
    r.llCurPrice = s ? s->last : 0;
    r.llOpenedToday = p.openedToday;
    r.llClosedToday = p.closedToday;
    r.dMargin = p.margin;
    r.llCostPrice = p.costPrice;
    r.dContractCost = HoldValue(s, p.total, p.costPrice);
    r.dMarketValue = HoldValue(s, p.total, s ? s->last : 0);
    // Contract cost and market value are both unsigned here, unlike in MarketValue, so the side
    // has to be applied to the difference. A short opened for 1000 and now worth 800 has gained
    // 200.
    r.dFloatProfit = (p.side == '0' ? 1 : -1) * (r.dMarketValue - r.dContractCost);
    PeerAddRow(a, 0, r);
  }
}

// 140505: the option positions as the day started.
void ServeOptionYesterday(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  std::unique_lock<std::mutex> lock;
  Lock(c.broker, lock);
  PeerAccount* acc = QueryAccount(c.broker, q, {KR_PEER_OPTION}, a);
  if (!acc) return;
  int n = 0;
  // Rows come from the separate yesterday list, not from positions, so a contract opened today has
  // no row through its current position.
  for (const auto& p : acc->yesterday) {
    const PeerInstrument* s = c.broker.market.Find(p.code);
    CKROptionAnsFun0505 r;
    std::memset(&r, 0, sizeof r);
    Texts(*acc, r.szAccountText1, r.szAccountText2, r.szFundAccount);
    r.nMarket = s ? s->market : 12;
    // The market must be set before this line, as it decides which holder account is looked up.
    PeerCopyText(r.szShareholderAccount, sizeof r.szShareholderAccount, c.broker.HolderOf(*acc, r.nMarket).c_str());
    c.broker.OptionTexts(p.code, r.szContractCode, r.szContractTradeCode, r.szContractName, r.szUnderlyingCode,
                         r.szUnderlyingName);
    PeerBroker::PositionText(r.szPositionString, sizeof r.szPositionString, ++n);
    r.cCodeChar1 = '0';
    r.cCodeChar2 = s ? s->callPut : '0';
    r.cPositionSide = p.side;
    // This list gives one quantity for each contract, so all four quantity fields carry the same
    // total.
    r.llPreviousPosition = p.total;
    r.llQuantity2 = p.total;
    r.llAvailableQty = p.total;
    r.llTotalPosition = p.total;
    r.llCostPrice = p.costPrice;
    PeerAddRow(a, 0, r);
  }
}

// Futures positions: flag 2 the side ('0' long, '1' short); long values 1 total, 2 available, 3 yesterday,
// 4 opened today, 5 frozen, 6 cost price; decimals 1 margin, 2 market value, 3 floating profit.
void ServeFutureHoldings(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  std::unique_lock<std::mutex> lock;
  Lock(c.broker, lock);
  PeerAccount* acc = QueryAccount(c.broker, q, {KR_PEER_FUTURE}, a);
  if (!acc) return;
  int n = 0;
  for (const auto& p : acc->positions) {
    const PeerInstrument* s = c.broker.market.Find(p.code);
    CKRFutureAnsFun0302 r;
    std::memset(&r, 0, sizeof r);
    // Futures fall back to market 5 when the instrument is unknown. The running number, raised
    // once for each position, becomes the position in the row head.
    PeerFutureHead(c.broker, *acc, p.code, s, s ? s->market : 5, ++n, r);
    r.cFlag1 = '0';
    r.cFlag2 = p.side;
    r.llLong1 = p.total;
    r.llLong2 = p.available;
    r.llLong3 = p.yesterday;
    r.llLong4 = p.openedToday;
    r.llLong5 = p.frozen;
    r.llLong6 = p.costPrice;
    r.dDecimal1 = p.margin;
    r.dDecimal2 = HoldValue(s, p.total, s ? s->last : 0);
    // Measured against costPrice, while the floating profit of the funds query uses avgCost. The
    // two need not add up to the same figure when these costs differ.
    r.dDecimal3 = (p.side == '0' ? 1 : -1) * (r.dDecimal2 - HoldValue(s, p.total, p.costPrice));
    PeerAddRow(a, 0, r);
  }
}

// ---- orders ------------------------------------------------------------------------------------------

bool Cancellable(const PeerOrder& o) {
  // Only these two states leave an order that can be withdrawn; every other status keeps it out of
  // the cancellable list.
  return o.status == KR_ORDER_STATUS_REPORTED || o.status == KR_ORDER_STATUS_PART_FILLED;
}

void AddStockOrder(const PeerBroker& b, const PeerAccount& acc, const PeerOrder& o, TradeAnswer& a) {
  const PeerInstrument* s = b.market.Find(o.code);
  CKRStockAnsFun0303 r;
  std::memset(&r, 0, sizeof r);
  // When the instrument is unknown the market recorded in the order itself is used. The position
  // is the order's own seq and not a row counter, so an order keeps its number in both the full
  // and the cancellable list.
  PeerStockHead(b, acc, o.code, s, s ? s->market : o.tradeMarket, o.seq, r);
  PeerOrderTexts(o, r, r.szText2, r.szText3);
  r.cFlag = '0';
  r.cOrderStatus = o.status;
  r.nKind = o.ShownKind();
  r.nInteger = o.priceType;
  r.nDate = o.date;
  r.nTime = o.time;
  r.llFilledQty = o.filled;
  // The cast drops the fraction and does not round: an average of 12345.67 is shown as 12345. The
  // amount below keeps its decimals, so average times quantity may fall slightly short of it.
  r.llAvgPrice = static_cast<long long>(o.avgPrice);
  r.llCancelledQty = o.cancelled;
  r.dAmount = o.amount;
  PeerAddRow(a, 0, r);
}

void AddOptionOrder(const PeerBroker& b, const PeerAccount& acc, const PeerOrder& o, TradeAnswer& a) {
  const PeerInstrument* s = b.market.Find(o.code);
  CKROptionAnsFun0303 r;
  std::memset(&r, 0, sizeof r);
  // Orders carry no fallback market here as the stock rows do: an unknown contract is shown under
  // 12, the same value the option holdings use.
  PeerOptionHead(b, acc, o.code, s ? s->market : 12, o.seq, r);
  PeerOrderTexts(o, r, r.szDeclareNo, r.szBatchNo);
  r.cCode = '0';
  r.cOrderStatus = o.status;
  r.nTradeType = o.ShownKind();
  r.cOpenClose = o.openClose;
  r.cCovered = o.covered;
  r.nPriceType = o.priceType;
  r.nOrderDate = o.date;
  r.nOrderTime = o.time;
  r.llFilledQty = o.filled;
  r.llAvgPrice = static_cast<long long>(o.avgPrice);
  r.llCancelledQty = o.cancelled;
  r.dAmount = o.amount;
  PeerAddRow(a, 0, r);
}

void AddFutureOrder(const PeerBroker& b, const PeerAccount& acc, const PeerOrder& o, TradeAnswer& a) {
  const PeerInstrument* s = b.market.Find(o.code);
  CKRFutureAnsFun0303 r;
  std::memset(&r, 0, sizeof r);
  // Passes the instrument as well as the market, so PeerFutureHead has to cope with a null one;
  // market 5 then stands in.
  PeerFutureHead(b, acc, o.code, s, s ? s->market : 5, o.seq, r);
  PeerOrderTexts(o, r, r.szDeclareNo, r.szBatchNo);
  r.cFlag = '0';
  r.cOrderStatus = o.status;
  r.nTradeType = o.ShownKind();
  r.cOpenClose = o.openClose;
  r.cHedgeFlag = '0';
  r.nPriceType = o.priceType;
  r.nOrderDate = o.date;
  r.nOrderTime = o.time;
  r.llFilledQty = o.filled;
  r.llAvgFillPrice = static_cast<long long>(o.avgPrice);
  r.llCancelledQty = o.cancelled;
  r.dDecimal = o.amount;
  PeerAddRow(a, 0, r);
}

// The row builder is a template argument, which lets one loop serve the three record types. Lock,
// account check and filter live here once, and the wrappers supply only the accepted account kinds
// and the filter flag. Rows follow the order of acc->orders.
template <void (*Add)(const PeerBroker&, const PeerAccount&, const PeerOrder&, TradeAnswer&)>
void ServeOrders(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a, std::initializer_list<int> kinds,
                 bool cancellableOnly) {
  std::unique_lock<std::mutex> lock;
  Lock(c.broker, lock);
  PeerAccount* acc = QueryAccount(c.broker, q, kinds, a);
  if (!acc) return;
  for (const auto& o : acc->orders)
    if (!cancellableOnly || Cancellable(o)) Add(c.broker, *acc, o, a);
}

void ServeStockOrders(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  // One handler answers two numbers: 110304 keeps the cancellable orders, and 110303 lists them
  // all.
  ServeOrders<&AddStockOrder>(c, q, a, {KR_PEER_STOCK, KR_PEER_CREDIT}, q.funNo == 110304);
}
void ServeOptionOrders(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  ServeOrders<&AddOptionOrder>(c, q, a, {KR_PEER_OPTION}, q.funNo == 140304);
}
void ServeFutureOrders(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  ServeOrders<&AddFutureOrder>(c, q, a, {KR_PEER_FUTURE}, q.funNo == 130304);
}

// ---- fills ---------------------------------------------------------------------------------------------

// Fill records of the account's stream: all of them, or those after the request's position string.
void ServeFills(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a, std::initializer_list<int> kinds,
                int positionAt, bool incremental) {
  std::unique_lock<std::mutex> lock;
  Lock(c.broker, lock);
  PeerAccount* acc = QueryAccount(c.broker, q, kinds, a);
  if (!acc) return;
  size_t from = 0;
  // The whole 40-byte string must lie inside the request: for offset 297 that takes 337 bytes. A
  // shorter request is answered from the first fill on, as if it had no position.
  if (incremental && q.rowSize >= positionAt + 40)
    from = static_cast<size_t>(PeerBroker::PositionNumber(q.row + positionAt, 40));
  // A client that is up to date gets an answer without rows. The test also covers an empty stream,
  // which matters because fills[0] is read next.
  if (from >= acc->fills.size()) return;
  // The stored records are ready-made rows of bytes. One size is announced for the whole set, so
  // all records of an account must have the length of the first, or a reader stepping by that size
  // would lose its place.
  const int size = static_cast<int>(acc->fills[0].size());
  a.setCount = 1;
  a.sizes[0] = size;
  // A string standing for 5 skips fills[0] to fills[4] and starts at fills[5]. Bytes and count
  // grow together, so the buffer holds counts[0] rows of sizes[0] bytes.
  for (size_t i = from; i < acc->fills.size(); ++i) {
    a.rows[0].insert(a.rows[0].end(), acc->fills[i].begin(), acc->fills[i].end());
    ++a.counts[0];
  }
}

void ServeStockFills(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  // Only 110306 reads the position string; 110305 passes false and returns the whole stream.
  ServeFills(c, q, a, {KR_PEER_STOCK, KR_PEER_CREDIT}, kStockPosition, q.funNo == 110306);
}
void ServeOptionFills(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  ServeFills(c, q, a, {KR_PEER_OPTION}, kOptionPosition, q.funNo == 140306);
}
void ServeFutureFills(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  ServeFills(c, q, a, {KR_PEER_FUTURE}, kStockPosition, q.funNo == 130306);
}

// The forced re-queries: every order (990000) or every fill (990001) of the option account, under their
// own function numbers.
void ServeForcedOrders(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  ServeOrders<&AddOptionOrder>(c, q, a, {KR_PEER_OPTION}, false);
}
void ServeForcedFills(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  // With the flag false the offset is never used, so a position string in the request has no
  // effect.
  ServeFills(c, q, a, {KR_PEER_OPTION}, kOptionPosition, false);
}

// ---- contracts -----------------------------------------------------------------------------------------

// 140122: the option contracts, of one underlying when the request names one.
void ServeContracts(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  std::unique_lock<std::mutex> lock;
  Lock(c.broker, lock);
  PeerAccount* acc = QueryAccount(c.broker, q, {KR_PEER_OPTION}, a);
  if (!acc) return;
  std::string underlying;
  // The underlying takes 24 bytes from offset 244, hence the minimum of 268. A shorter request, or
  // an empty field, leaves the string empty and the filter off.
  if (q.rowSize >= 268) underlying.assign(q.row + 244, strnlen(q.row + 244, 24));
  int n = 0;
  for (const PeerInstrument* s : c.broker.market.Options()) {
    if (!underlying.empty() && s->underlying != underlying) continue;
    CKROptionAnsFun0122 r;
    std::memset(&r, 0, sizeof r);
    r.nLeading = s->market;
    PeerCopyText(r.szContractCode, sizeof r.szContractCode, s->code.c_str());
    PeerCopyText(r.szTradeCode, sizeof r.szTradeCode, s->tradeCode.c_str());
    PeerCopyText(r.szContractName, sizeof r.szContractName, s->name.c_str());
    r.cCallPut = s->callPut;
    PeerCopyText(r.szSecCode, sizeof r.szSecCode, s->underlying.c_str());
    const PeerInstrument* u = c.broker.market.Find(s->underlying);
    // If the underlying is not found, its name stays empty from the clearing above and its
    // previous close is sent as 0; the contract is still listed.
    if (u) PeerCopyText(r.szUnderlying, sizeof r.szUnderlying, u->name.c_str());
    r.cFlag1 = '0';
    // Raised only after the filter, so the numbers count the rows sent and not the contracts in
    // the market.
    PeerBroker::PositionText(r.szPosition, sizeof r.szPosition, ++n);
    r.cFlag2 = 'E';
    r.nContractUnit = s->unit;
    r.nNumber = 0;
    r.nDeliveryDate = s->expireDate + 1;
    r.nLastTradeDate = s->expireDate;
    r.nExpireDate = s->expireDate;
    r.nExerciseDate = s->expireDate;
    r.llRefPrice = s->prevClose;
    r.llPrice2 = s->strike;
    r.llPrice3 = s->upper;
    r.llPrice4 = s->lower;
    r.llPrice5 = u ? u->prevClose : 0;
    r.dRatio = 1.0;
    r.llMarketMaxQty = 10;
    r.llMarketMinQty = 1;
    r.llLimitMaxQty = 30;
    r.llLimitMinQty = 1;
    // Copies exactly six characters without a terminator.
    std::memcpy(r.cStatus, "000000", 6);
    PeerAddRow(a, 0, r);
  }
}

// Several numbers share a handler that tells them apart by q.funNo. A number added here for such a
// handler gets the unfiltered or full answer unless the comparison in that handler is changed too.
const KR_PeerHandlerEntry kQueryHandlers[] = {
    {110301, KR_PEER_ON_TRADE, &ServeStockFunds},      {140301, KR_PEER_ON_TRADE, &ServeOptionFunds},
    {130301, KR_PEER_ON_TRADE, &ServeFutureFunds},     {120301, KR_PEER_ON_TRADE, &ServeLendable},
    {120302, KR_PEER_ON_TRADE, &ServeCreditAssets},    {110302, KR_PEER_ON_TRADE, &ServeStockHoldings},
    {140302, KR_PEER_ON_TRADE, &ServeOptionHoldings},  {130302, KR_PEER_ON_TRADE, &ServeFutureHoldings},
    {140505, KR_PEER_ON_TRADE, &ServeOptionYesterday}, {110303, KR_PEER_ON_TRADE, &ServeStockOrders},
    {110304, KR_PEER_ON_TRADE, &ServeStockOrders},     {140303, KR_PEER_ON_TRADE, &ServeOptionOrders},
    {140304, KR_PEER_ON_TRADE, &ServeOptionOrders},    {130303, KR_PEER_ON_TRADE, &ServeFutureOrders},
    {130304, KR_PEER_ON_TRADE, &ServeFutureOrders},    {110305, KR_PEER_ON_TRADE, &ServeStockFills},
    {110306, KR_PEER_ON_TRADE, &ServeStockFills},      {140305, KR_PEER_ON_TRADE, &ServeOptionFills},
    {140306, KR_PEER_ON_TRADE, &ServeOptionFills},     {130305, KR_PEER_ON_TRADE, &ServeFutureFills},
    {130306, KR_PEER_ON_TRADE, &ServeFutureFills},     {990000, KR_PEER_ON_TRADE, &ServeForcedOrders},
    {990001, KR_PEER_ON_TRADE, &ServeForcedFills},     {140122, KR_PEER_ON_TRADE, &ServeContracts},
};
// Built during static initialisation, after the table above it, as objects in one source file are
// initialised in the order they are written.
const KR_PeerHandlerRegistrar kQueryReg(kQueryHandlers);

}  // namespace

bool CKR_TestPeer::SetRiskDegrees(const char* account, double degree1, double degree2) {
  std::lock_guard<std::mutex> lock(m_core->broker.mx);
  PeerAccount* acc = account ? m_core->broker.Find(account) : nullptr;
  if (!acc || acc->kind != KR_PEER_OPTION) return false;
  // Every negative input is stored as -1, which hands the figure back to the computed value, while
  // 0 is a real override. Calling with 0.85 and -1 fixes the first degree and leaves the second
  // computed.
  acc->riskDegree1 = degree1 < 0 ? -1 : degree1;
  acc->riskDegree2 = degree2 < 0 ? -1 : degree2;
  return true;
}
