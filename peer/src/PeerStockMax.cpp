// The stock and credit accounts' most tradable quantity of a code, kind and price (110202) and the credit
// account's shares owed per code (120203), answered from the books.
#include <winsock2.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>

#include "PeerCore.h"
#include "TradeInline.h"
#include "TradeRecCreditRepay.h"
#include "TradeRecStockOrder.h"

namespace {

std::string Code(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

long long Owed(const PeerAccount& acc, const std::string& code) {
  auto it = acc.owed.find(code);
  return it == acc.owed.end() ? 0 : it->second;
}

// Buys: what the available funds pay at the price (the ask without one), in whole lots of 100. Sells: the
// sellable position; a short sale: the lendable rest; a buy to return: at most what is owed.
long long MostOf(PeerBroker& b, PeerAccount& acc, const PeerInstrument& s, int kind, long long price) {
  const bool credit = acc.kind == KR_PEER_CREDIT;
  if (kind == 12) return credit ? KR_PEER_LENDABLE - Owed(acc, s.code) : 0;
  if (kind == 2 || (kind == 14 && credit)) {
    PeerPosition* p = b.Position(acc, s.code, '0', false);
    return p && p->available > 0 ? p->available : 0;
  }
  if (kind == 1 || (credit && (kind == 11 || kind == 13))) {
    const long long at = price > 0 ? price : s.Ask();
    if (at <= 0) return 0;
    long long most = static_cast<long long>(std::floor(acc.available * 10000.0 / static_cast<double>(at) + 1e-9));
    most -= most % 100;
    if (kind == 13) most = std::min(most, Owed(acc, s.code));
    return most;
  }
  return 0;
}

void ServeStockMax(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRStockReqFun0202 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  int err = 0;
  PeerAccount* acc = b.Session(q.connId, req.Common, sizeof req.Common, &err);
  if (!acc) return PeerError(a, q.funNo, err, "账号未在本连接登录");
  if (acc->kind != KR_PEER_STOCK && acc->kind != KR_PEER_CREDIT) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "账号类型不符");
  const PeerInstrument* s = b.market.Find(Code(req.szSecCode, sizeof req.szSecCode));
  if (!s || s->kind != KR_INSTR_STOCK) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "证券代码不存在");
  CKRStockAnsFun0202 row;
  std::memset(&row, 0, sizeof row);
  row.llMaxQuantity = MostOf(b, *acc, *s, req.nTradeType, req.llPrice);
  PeerEchoMaxQuantity(row, req, "查询成功");
  std::memcpy(row.szSecCode, req.szSecCode, sizeof row.szSecCode);
  PeerAnswerRow(a, q.funNo, "查询成功", row);
}

// One row per code owed (of the requested code only when the request names one).
void ServeOwed(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRCreditReqFun0203 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  int err = 0;
  PeerAccount* acc = b.Session(q.connId, req.Common, sizeof req.Common, &err);
  if (!acc) return PeerError(a, q.funNo, err, "账号未在本连接登录");
  if (acc->kind != KR_PEER_CREDIT) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "账号类型不符");
  const std::string only = Code(req.szSecCode, sizeof req.szSecCode);
  a = TradeAnswer();
  a.funNo = q.funNo;
  PeerCopyText(a.text, sizeof a.text, "查询成功");
  for (const auto& o : acc->owed) {
    if (o.second <= 0 || (!only.empty() && o.first != only)) continue;
    CKRCreditAnsFun0203 row;
    std::memset(&row, 0, sizeof row);
    const PeerInstrument* s = b.market.Find(o.first);
    row.nNumber1 = s ? s->market : 0;
    PeerCopyText(row.szSecCode, sizeof row.szSecCode, o.first.c_str());
    row.llToReturn = o.second;
    PeerAddRow(a, 0, row);
  }
}

const KR_PeerHandlerEntry kStockMax[] = {{110202, KR_PEER_ON_TRADE, &ServeStockMax}, {120203, KR_PEER_ON_TRADE, &ServeOwed}};
const KR_PeerHandlerRegistrar kStockMaxReg(kStockMax);

}  // namespace
