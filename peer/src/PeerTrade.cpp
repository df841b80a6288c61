// The trade server's logins, orders, cancels and transfers, and the service requests 999997-999999.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrHeads.h"
#include "PeerCore.h"
#include "PeerInternal.h"
#include "TradeInline.h"
#include "TradeRecCreditRepay.h"
#include "TradeRecFutureOrder.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecService.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

namespace {

// ---- logins ---------------------------------------------------------------------------------------

// The account block of a login row: branch at 0, the account at 8 and 24, the account's text at 40 and
// the kind flag at 216 (1 credit, 2 the stock part of an option account).
void FillBlock(char* block, const PeerAccount& acc, const char* branch, char flag) {
  PeerCopyText(block, 8, branch);
  PeerCopyText(block + 8, 16, acc.id.c_str());
  PeerCopyText(block + 24, 16, acc.id.c_str());
  PeerCopyText(block + 40, 32, acc.text40.c_str());
  block[216] = flag;
}

CKRStockAnsFun0300 HolderRow(const PeerBroker& b, const PeerAccount& acc, int market) {
  CKRStockAnsFun0300 h;
  std::memset(&h, 0, sizeof h);
  PeerCopyText(h.szAccText1, sizeof h.szAccText1, "0001");
  PeerCopyText(h.szAccText2, sizeof h.szAccText2, acc.id.c_str());
  PeerCopyText(h.szAccText3, sizeof h.szAccText3, acc.id.c_str());
  h.nMarket = market;
  PeerCopyText(h.szHolderAccount, sizeof h.szHolderAccount, b.HolderOf(acc, market).c_str());
  std::snprintf(h.szSeat, sizeof h.szSeat, "%05d", 10000 + market);
  h.cFlag1 = '1';
  return h;
}

// Checks account and password (the copy of the password is zeroed by the caller). The account, or null
// with the error answer made.
PeerAccount* CheckLogin(PeerBroker& b, const char* account, const char* password, int funNo, bool future,
                        TradeAnswer& a) {
  PeerAccount* acc = b.Find(account);
  const bool refused = b.refuseAny || (acc && b.refuseAccounts.count(acc->id));
  if (refused) {
    b.refuseAny = false;
    if (acc) b.refuseAccounts.erase(acc->id);
    PeerError(a, funNo, KR_PEER_ERR_LOGIN, "登录被拒绝");
    return nullptr;
  }
  if (!acc || acc->password != password) {
    PeerError(a, funNo, KR_PEER_ERR_LOGIN, "账号或密码错误");
    return nullptr;
  }
  if ((acc->kind == KR_PEER_FUTURE) != future) {
    PeerError(a, funNo, KR_PEER_ERR_LOGIN, future ? "不是期货账号" : "期货账号请用期货登录");
    return nullptr;
  }
  return acc;
}

// The account a login request names, checked under the broker's lock; the password is wiped from the
// request either way. On success the answer starts over as the login's own, empty but for its text.
template <class Req>
PeerAccount* LoginAccount(PeerBroker& b, const PeerTradeRequest& q, bool future, Req& req, TradeAnswer& a) {
  req.szAccount[sizeof req.szAccount - 1] = 0;
  req.szPassword[sizeof req.szPassword - 1] = 0;
  PeerAccount* acc = CheckLogin(b, req.szAccount, req.szPassword, q.funNo, future, a);
  SecureZeroMemory(req.szPassword, sizeof req.szPassword);
  if (!acc) return nullptr;
  a = TradeAnswer();
  a.funNo = q.funNo;
  PeerCopyText(a.text, sizeof a.text, "登录成功");
  return acc;
}

void ServeLogin(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRStockReqFun0100 req;
  if (!q.Read(req, a, offsetof(CKRStockReqFun0100, szExtText1))) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = LoginAccount(b, q, false, req, a);
  if (!acc) return;
  std::set<std::string>& session = b.sessions[q.connId];
  session.insert(acc->id);
  CKRStockAnsFun0100 row;
  std::memset(&row, 0, sizeof row);
  FillBlock(row.Common, *acc, req.szBranch, acc->kind == KR_PEER_CREDIT ? 1 : 0);
  PeerCopyText(row.szAnsText, sizeof row.szAnsText, "欢迎");
  PeerAddRow(a, 0, row);
  PeerAccount* part = acc->kind == KR_PEER_OPTION && !acc->stockPart.empty() ? b.Find(acc->stockPart) : nullptr;
  if (part) {
    std::memset(&row, 0, sizeof row);
    FillBlock(row.Common, *part, req.szBranch, 2);
    PeerCopyText(row.szAnsText, sizeof row.szAnsText, "欢迎");
    PeerAddRow(a, 0, row);
    session.insert(part->id);
  }
  if (acc->kind == KR_PEER_OPTION) {
    for (int market : {12, 11})
      if (market != acc->holderlessMarket) PeerAddRow(a, 1, HolderRow(b, *acc, market));
  }
  const PeerAccount* stock = acc->kind == KR_PEER_OPTION ? part : acc;
  if (stock) {
    PeerAddRow(a, 1, HolderRow(b, *stock, 1));
    PeerAddRow(a, 1, HolderRow(b, *stock, 2));
  }
  const int32_t item = 1;
  PeerAddRow(a, 2, item);
}

void ServeFutureLogin(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRFutureReqFun0100 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = LoginAccount(b, q, true, req, a);
  if (!acc) return;
  b.sessions[q.connId].insert(acc->id);
  CKRFutureAnsFun0100 row;
  std::memset(&row, 0, sizeof row);
  FillBlock(row.Common, *acc, req.szBranchOffice, 0);
  PeerCopyText(row.szAnswerText, sizeof row.szAnswerText, "欢迎");
  row.cFlag = '1';
  row.nDate = b.Today();
  PeerAddRow(a, 0, row);
  PeerAddRow(a, 1, HolderRow(b, *acc, 5));
  CKRFutureAnsFun0100Set3 item{100001};
  PeerAddRow(a, 2, item);
}

// 110104: keeps the request's text as the text of the account's later login rows.
void ServeChangeText(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRStockReqFun0104 req;
  if (!q.Read(req, a, 220 + sizeof req.szText1)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  int err = 0;
  PeerAccount* acc = b.Session(q.connId, req.Common, sizeof req.Common, &err);
  if (!acc) return PeerError(a, q.funNo, err, "账号未在本连接登录");
  acc->text40.assign(req.szText1, strnlen(req.szText1, sizeof req.szText1));
  a.funNo = q.funNo;
  PeerCopyText(a.text, sizeof a.text, "修改成功");
  CKRStockAnsFun0104 row;
  std::memset(&row, 0, sizeof row);
  row.cFlag = 2;
  row.nNumber = 0;
  PeerCopyText(row.szText, sizeof row.szText, "修改成功");
  PeerAddRow(a, 0, row);
}

// ---- orders ----------------------------------------------------------------------------------------

// The account of an order or cancel row; null with the error answer made.
PeerAccount* OrderAccount(PeerBroker& b, const PeerTradeRequest& q, const char* block, TradeAnswer& a) {
  int err = 0;
  PeerAccount* acc = b.Session(q.connId, block, 220, &err);
  if (!acc) PeerError(a, q.funNo, err, "账号未在本连接登录");
  return acc;
}

// Head of an accepted or refused order answer; a refusal keeps its row so that the caller sees both.
void OrderHead(TradeAnswer& a, int funNo, const char* refusal) {
  a = TradeAnswer();
  a.funNo = funNo;
  a.result = refusal ? KR_PEER_ERR_REFUSED : 0;
  PeerCopyText(a.text, sizeof a.text, refusal ? refusal : "委托成功");
}

std::string TradeText(const char* s, size_t n) {
  return std::string(s, strnlen(s, n));
}

// The part of an order's echo row that stock and option orders share: the result, its text, the batch and
// the holder account as the request gave them.
template <class Req, class Ans>
void EchoHead(const Req& r, int result, const char* text, Ans& row) {
  row.nResult = result;
  PeerCopyText(row.szErrText, sizeof row.szErrText, text);
  std::memcpy(row.szBatchNo, r.szBatchNo, sizeof row.szBatchNo);
  std::memcpy(row.szHolderAccount, r.szHolderAccount, sizeof row.szHolderAccount);
}

// What differs between the order rows of the three kinds; the fields they share (batch, trade type, price
// type, quantity, price, market) have the same names in every request row.
struct StockOrderKind {
  typedef CKRStockReqFun0200 Req;
  typedef CKRStockAnsFun0200 Ans;
  static bool Accepts(int kind) { return kind == KR_PEER_STOCK || kind == KR_PEER_CREDIT; }
  static void ToOrder(const Req& r, PeerOrder& o) {
    o.code = TradeText(r.szSecCode, sizeof r.szSecCode);
    o.askedMarket = r.nMarket;
  }
  // Business types 3 to 6 of an ordinary account create or redeem ETF shares.
  static const char* Place(KR_PeerCore& c, PeerAccount& acc, PeerOrder& o) {
    if (acc.kind == KR_PEER_STOCK && o.tradeType >= 3 && o.tradeType <= 6) return PeerPlaceCreateRedeem(c, acc, o);
    return c.broker.PlaceOrder(acc, o);
  }
  static void Echo(const Req& r, int result, const char* text, Ans& row) {
    EchoHead(r, result, text, row);
    std::memcpy(row.szSecCode, r.szSecCode, sizeof row.szSecCode);
  }
};

struct OptionOrderKind {
  typedef CKROptionReqFun0200 Req;
  typedef CKROptionAnsFun0200 Ans;
  static bool Accepts(int kind) { return kind == KR_PEER_OPTION; }
  static const char* Place(KR_PeerCore& c, PeerAccount& acc, PeerOrder& o) { return c.broker.PlaceOrder(acc, o); }
  static void ToOrder(const Req& r, PeerOrder& o) {
    o.code = TradeText(r.szContractCode, sizeof r.szContractCode);
    o.openClose = r.cOpenClose;
    o.covered = r.cCovered;
  }
  static void Echo(const Req& r, int result, const char* text, Ans& row) {
    EchoHead(r, result, text, row);
    std::memcpy(row.szContractCode, r.szContractCode, sizeof row.szContractCode);
    row.cOpenClose = r.cOpenClose;
    row.cCovered = r.cCovered;
  }
};

struct FutureOrderKind {
  typedef CKRFutureReqFun0200 Req;
  typedef CKRFutureAnsFun0200 Ans;
  static bool Accepts(int kind) { return kind == KR_PEER_FUTURE; }
  static const char* Place(KR_PeerCore& c, PeerAccount& acc, PeerOrder& o) { return c.broker.PlaceOrder(acc, o); }
  static void ToOrder(const Req& r, PeerOrder& o) {
    o.code = TradeText(r.szContract, sizeof r.szContract);
    o.openClose = r.cOpenClose;
  }
  static void Echo(const Req& r, int result, const char* text, Ans& row) {
    row.nInteger1 = result;
    PeerCopyText(row.szResultMsg, sizeof row.szResultMsg, text);
    std::memcpy(row.szRefText2, r.szBatchNo, sizeof row.szRefText2);
    std::memcpy(row.szTradeCode, r.szTradeCode, sizeof row.szTradeCode);
    std::memcpy(row.szContract, r.szContract, sizeof row.szContract);
    row.cOpenClose = r.cOpenClose;
    row.cHedgeFlag = r.cHedgeFlag;
  }
};

// An order row: placed (or refused and kept as a rejection) and answered with its echo row.
template <class Kind>
void ServeOrder(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  typename Kind::Req req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = OrderAccount(b, q, req.Common, a);
  if (!acc) return;
  if (!Kind::Accepts(acc->kind)) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "账号类型不符");
  PeerOrder o;
  Kind::ToOrder(req, o);
  o.batchNo = TradeText(req.szBatchNo, sizeof req.szBatchNo);
  o.tradeType = req.nTradeType;
  o.priceType = req.nPriceType;
  o.quantity = req.llQuantity;
  o.price = req.llPrice;
  const char* refusal = Kind::Place(c, *acc, o);
  OrderHead(a, q.funNo, refusal);
  typename Kind::Ans row;
  std::memset(&row, 0, sizeof row);
  Kind::Echo(req, a.result, a.text, row);
  PeerCopyText(row.szOrderNo, sizeof row.szOrderNo, acc->orders.back().orderNo.c_str());
  row.nMarket = req.nMarket;
  row.nTradeType = req.nTradeType;
  row.nPriceType = req.nPriceType;
  row.llQuantity = req.llQuantity;
  row.llPrice = req.llPrice;
  PeerAddRow(a, 0, row);
}

// Cancels of the three kinds: the order number sits at a different place of each request row.
template <class Kind, class Req>
void ServeCancel(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  Req req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = OrderAccount(b, q, req.Common, a);
  if (!acc) return;
  if (!Kind::Accepts(acc->kind)) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "账号类型不符");
  PeerOrder* done = nullptr;
  const char* refusal = b.Cancel(*acc, TradeText(req.szOrderNo, sizeof req.szOrderNo), &done);
  a = TradeAnswer();
  a.funNo = q.funNo;
  a.result = refusal ? KR_PEER_ERR_REFUSED : 0;
  PeerCopyText(a.text, sizeof a.text, refusal ? refusal : "撤单成功");
  CKRStockAnsFun0201 row;
  std::memset(&row, 0, sizeof row);
  row.nResult = a.result;
  PeerCopyText(row.szErrText, sizeof row.szErrText, a.text);
  std::memcpy(row.szText1, req.szOrderNo, sizeof row.szText1);
  if (done) std::snprintf(row.szText2, sizeof row.szText2, "%lld", done->cancelled);
  PeerAddRow(a, 0, row);
}

// The echo row of a credit request: the result, a new order number, and what the request named.
template <class Req, class Ans>
void CreditEcho(PeerBroker& b, const Req& req, const TradeAnswer& a, Ans& row) {
  row.nResult = a.result;
  PeerCopyText(row.szResultMsg, sizeof row.szResultMsg, a.text);
  PeerCopyText(row.szOrderNo, sizeof row.szOrderNo, std::to_string(100000 + b.nextOrder++).c_str());
  std::memcpy(row.szBatchNo, req.szBatchNo, sizeof row.szBatchNo);
  row.nMarket = req.nMarket;
  std::memcpy(row.szHolderAccount, req.szHolderAccount, sizeof row.szHolderAccount);
  std::memcpy(row.szSecCode, req.szSecCode, sizeof row.szSecCode);
  row.llQuantity = req.llQuantity;
}

// 120200 repays a securities loan with securities held; 120202 moves securities in (trade type 1) or out.
void ServeCreditRepay(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRCreditReqFun0200 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = OrderAccount(b, q, req.Common, a);
  if (!acc) return;
  if (acc->kind != KR_PEER_CREDIT) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "账号类型不符");
  PeerPosition* p = b.Position(*acc, TradeText(req.szSecCode, sizeof req.szSecCode), '0', false);
  const char* refusal = req.llQuantity <= 0                   ? "数量必须大于0"
                        : !p || p->available < req.llQuantity ? "可用股份不足"
                                                              : nullptr;
  if (!refusal) {
    p->total -= req.llQuantity;
    p->available -= req.llQuantity;
    p->createRedeem = std::min(p->createRedeem, p->total);
  }
  OrderHead(a, q.funNo, refusal);
  if (!refusal) PeerCopyText(a.text, sizeof a.text, "还券成功");
  CKRCreditAnsFun0200 row;
  std::memset(&row, 0, sizeof row);
  CreditEcho(b, req, a, row);
  row.cRepayMode = req.cRepayMode;
  PeerAddRow(a, 0, row);
}

void ServeCreditTransfer(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRCreditReqFun0202 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = OrderAccount(b, q, req.Common, a);
  if (!acc) return;
  if (acc->kind != KR_PEER_CREDIT) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "账号类型不符");
  const std::string code = TradeText(req.szSecCode, sizeof req.szSecCode);
  const PeerInstrument* s = b.market.Find(code);
  const bool in = req.nTradeType == 1;
  PeerPosition* p = b.Position(*acc, code, '0', false);
  const char* refusal = !s || s->kind != KR_INSTR_STOCK                ? "证券代码不存在"
                        : req.llQuantity <= 0                          ? "数量必须大于0"
                        : !in && (!p || p->available < req.llQuantity) ? "可用股份不足"
                                                                       : nullptr;
  if (!refusal) {
    p = b.Position(*acc, code, '0', true);
    const long long d = in ? req.llQuantity : -req.llQuantity;
    p->total += d;
    p->available += d;
    p->createRedeem = in ? p->createRedeem + d : std::min(p->createRedeem, p->total);
  }
  OrderHead(a, q.funNo, refusal);
  if (!refusal) PeerCopyText(a.text, sizeof a.text, "划转成功");
  CKRCreditAnsFun0202 row;
  std::memset(&row, 0, sizeof row);
  CreditEcho(b, req, a, row);
  row.nTradeType = req.nTradeType;
  std::memcpy(row.szCpFundAccount, req.szCpFundAccount, sizeof row.szCpFundAccount);
  std::memcpy(row.szCpHolderAccount, req.szCpHolderAccount, sizeof row.szCpHolderAccount);
  PeerAddRow(a, 0, row);
}

// ---- service requests ----------------------------------------------------------------------------

void ServeVersion(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  a.funNo = q.funNo;
  CKRServiceAnsFun9997 v;
  std::memset(&v, 0, sizeof v);
  v.nNewestVersion = c.cfg.newestVersion;
  PeerCopyText(v.szDownloadUrl, sizeof v.szDownloadUrl, c.cfg.downloadUrl);
  PeerCopyText(v.szText, sizeof v.szText, "当前版本");
  PeerAddRow(a, 0, v);
}

// 999998: one row describing the connection.
void ServeProbe(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  a.funNo = q.funNo;
  CKRServiceAnsFun9998 r;
  std::memset(&r, 0, sizeof r);
  r.nNumber1 = c.servers[1].GetClientCount() + 1;
  r.llValueA = c.ports[1];
  r.llValueB = c.ports[1];
  r.llValueC = static_cast<long long>(c.requests.load());
  r.nNumber2 = 1;
  PeerCopyText(r.szConnText, sizeof r.szConnText, "连接正常");
  PeerAddRow(a, 0, r);
}

// 999999: the servers of the class asked for (10001-10004 trade, 20001-20003 market; a market request,
// server type 2, is answered with rows of type 2).
void ServeServerList(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRServiceReqFun9999 req;
  if (!q.Read(req, a)) return;
  std::vector<KR_PeerBalanceRow> rows;
  bool custom = false;
  {
    std::lock_guard<std::mutex> lock(c.cmdMx);
    c.balanceAsked = true;
    c.lastBalanceRequest[0] = req.nMode;
    c.lastBalanceRequest[1] = req.nServerType;
    c.lastBalanceRequest[2] = req.nServerSubType;
    if (c.balanceError != 0) return PeerError(a, q.funNo, c.balanceError, c.balanceErrorText.c_str());
    custom = c.customBalance;
    if (custom) rows = c.balanceRows;
  }
  a.funNo = q.funNo;
  if (!custom) {
    const int kind = req.nServerSubType;
    KR_PeerBalanceRow r{};
    PeerCopyText(r.address, sizeof r.address, c.cfg.address);
    if (req.nServerType == 2) {
      // The market port serves every market kind: one row per kind, the one asked for among them.
      for (int k = 20001; k <= 20003; ++k) {
        r.serverKind = k;
        r.port = c.ports[0];
        rows.push_back(r);
      }
    } else if (kind >= 10001 && kind <= 10004) {
      r.serverKind = kind;
      r.port = c.ports[1];
      rows.push_back(r);
    } else if (kind >= 20001 && kind <= 20003) {
      r.serverKind = kind;
      r.port = c.ports[0];
      rows.push_back(r);
    } else {  // no class: one trade and one market server
      rows.push_back(KR_PeerBalanceRow{10004, {}, c.ports[1]});
      rows.push_back(KR_PeerBalanceRow{20003, {}, c.ports[0]});
      for (auto& e : rows) PeerCopyText(e.address, sizeof e.address, c.cfg.address);
    }
  }
  for (const auto& r : rows) {
    CKRServiceAnsFun9999 e;
    std::memset(&e, 0, sizeof e);
    // Trade requests: 1, the row offers a server; market requests (type 2): the server type asked for.
    e.nServerClass = req.nServerType == 2 ? 2 : 1;
    e.nServerKind = r.serverKind;
    e.cCode = '1';
    PeerCopyText(e.szAddress, sizeof e.szAddress, r.address);
    e.nPort = r.port;
    PeerAddRow(a, 0, e);
  }
}

const KR_PeerHandlerEntry kTradeHandlers[] = {
    {110100, KR_PEER_ON_TRADE | KR_PEER_ON_MANAGE, &ServeLogin},
    {130100, KR_PEER_ON_TRADE | KR_PEER_ON_MANAGE, &ServeFutureLogin},
    {110104, KR_PEER_ON_TRADE | KR_PEER_ON_MANAGE, &ServeChangeText},
    {110200, KR_PEER_ON_TRADE, &ServeOrder<StockOrderKind>},
    {110201, KR_PEER_ON_TRADE, &ServeCancel<StockOrderKind, CKRStockReqFun0201>},
    {140200, KR_PEER_ON_TRADE, &ServeOrder<OptionOrderKind>},
    {140201, KR_PEER_ON_TRADE, &ServeCancel<OptionOrderKind, CKROptionReqFun0201>},
    {130200, KR_PEER_ON_TRADE, &ServeOrder<FutureOrderKind>},
    {130201, KR_PEER_ON_TRADE, &ServeCancel<FutureOrderKind, CKRFutureReqFun0201>},
    {120200, KR_PEER_ON_TRADE, &ServeCreditRepay},
    {120202, KR_PEER_ON_TRADE, &ServeCreditTransfer},
    {999997, KR_PEER_ON_TRADE | KR_PEER_ON_BALANCE, &ServeVersion},
    {999998, KR_PEER_ON_TRADE, &ServeProbe},
    {999999, KR_PEER_ON_BALANCE, &ServeServerList},
};
const KR_PeerHandlerRegistrar kTradeReg(kTradeHandlers);

}  // namespace
