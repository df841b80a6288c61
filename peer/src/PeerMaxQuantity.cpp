// The option account's openable and closable quantity (140202), answered row by row from the books and the
// market model, and the test commands that ask the same rule or put an order into the books directly.
#include <winsock2.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>

#include "PeerCore.h"
#include "TradeRecOptionOrder.h"

// Works out how many contracts an account can still trade, by one rule that the query handler and
// the test method share. Exercises are split off first, then closes, bounded by the matching
// position, then opens, bounded by cash for a buy, by margin for a plain short and by underlying
// shares for a covered short. Other combinations give 0. OptionMaxQuantity takes no lock itself,
// so both callers hold b.mx from the account lookup until the result is there.
long long PeerBroker::OptionMaxQuantity(PeerAccount& acc, const PeerInstrument& s, int tradeType, char openClose,
                                        char covered, int priceType, long long price) {
  if (acc.kind != KR_PEER_OPTION || s.kind != KR_INSTR_OPTION) return 0;
  if (tradeType == KR_OPT_TRADE_EXERCISE1 || tradeType == KR_OPT_TRADE_EXERCISE2)
    return ExercisableQuantity(acc, s, tradeType);
  if (tradeType != KR_OPT_TRADE_BUY && tradeType != KR_OPT_TRADE_SELL) return 0;
  const bool buy = tradeType == KR_OPT_TRADE_BUY;
  if (openClose == KR_OPT_CLOSE) {
    // Buying closes a short (or the covered short), selling closes a long.
    const char side = buy ? (covered == KR_OPT_COVERED ? '2' : '1') : '0';
    PeerPosition* p = Position(acc, s.code, side, false);
    return p && p->available > 0 ? p->available : 0;
  }
  if (openClose != KR_OPT_OPEN) return 0;
  if (buy) {
    if (covered == KR_OPT_COVERED) return 0;
    const bool limit = priceType == KR_OPT_PRICE_LIMIT || priceType == KR_OPT_PRICE_LIMIT_FOK;
    // Without a positive limit price the estimate uses the current ask, which covers market types
    // and a limit request with price 0.
    const long long at = limit && price > 0 ? price : s.Ask();
    const double each = Value(s, 1, at);
    // The 1e-9 makes up for binary rounding: 0.3 / 0.1 comes out just under 3, and floor alone
    // would give 2. Testing each first avoids a division by zero.
    return each > 0 ? static_cast<long long>(std::floor(acc.available / each + 1e-9)) : 0;
  }
  if (covered == KR_OPT_COVERED) {
    PeerAccount* part = Find(acc.stockPart);
    PeerPosition* u = part ? Position(*part, s.underlying, '0', false) : nullptr;
    // Integer division keeps whole contracts: 25,000 available shares at a unit of 10,000 cover 2.
    return u && s.unit > 0 ? u->available / s.unit : 0;
  }
  const double each = OptionMargin(s);
  return each > 0 ? static_cast<long long>(std::floor(acc.available / each + 1e-9)) : 0;
}

namespace {

void ServeMaxQuantity(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0202 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  int err = 0;
  PeerAccount* acc = b.Session(q.connId, req.Common, sizeof req.Common, &err);
  if (!acc) return PeerError(a, q.funNo, err, "账号未在本连接登录");
  // strnlen bounds the read, as a code may fill its field without a terminator.
  const std::string code(req.szContractCode, strnlen(req.szContractCode, sizeof req.szContractCode));
  const PeerInstrument* s = b.market.Find(code);
  if (!s || s->kind != KR_INSTR_OPTION) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "合约代码不存在");
  if (const char* r = PeerBroker::ExerciseTypeRefusal(*s, req.nTradeType)) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, r);
  CKROptionAnsFun0202 row;
  std::memset(&row, 0, sizeof row);
  row.llMaxQuantity =
      b.OptionMaxQuantity(*acc, *s, req.nTradeType, req.cOpenClose, req.cCovered, req.nPriceType, req.llPrice);
  PeerEchoMaxQuantity(row, req, "查询成功");
  std::memcpy(row.szContractCode, req.szContractCode, sizeof row.szContractCode);
  row.cOpenClose = req.cOpenClose;
  row.cCovered = req.cCovered;
  PeerAnswerRow(a, q.funNo, "查询成功", row);
}

const KR_PeerHandlerEntry kMaxQuantity[] = {{140202, KR_PEER_ON_TRADE, &ServeMaxQuantity}};
const KR_PeerHandlerRegistrar kMaxQuantityReg(kMaxQuantity);

}  // namespace

long long CKR_TestPeer::MaxQuantity(const char* account, const char* code, int tradeType, char openClose,
                                    char covered, int priceType, long long price) const {
  PeerBroker& b = m_core->broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = account ? b.Find(account) : nullptr;
  const PeerInstrument* s = code ? b.market.Find(code) : nullptr;
  // 0 is a valid quantity, so an unknown account or contract is told apart by -1.
  if (!acc || !s || s->kind != KR_INSTR_OPTION) return -1;
  return b.OptionMaxQuantity(*acc, *s, tradeType, openClose, covered, priceType, price);
}

int CKR_TestPeer::PlaceOptionOrder(const char* account, const char* code, int tradeType, char openClose,
                                   char covered, int priceType, long long quantity, long long price,
                                   std::string* orderNo) {
  PeerBroker& b = m_core->broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = account ? b.Find(account) : nullptr;
  if (!acc || !code) return -1;
  PeerOrder o;
  o.code = code;
  o.tradeType = tradeType;
  o.openClose = openClose;
  o.covered = covered;
  o.priceType = priceType;
  o.quantity = quantity;
  o.price = price;
  const char* refusal = b.PlaceOrder(*acc, o);
  // Relies on PlaceOrder having appended the order, a refused one included, since back() is read
  // before the refusal is looked at.
  if (orderNo) *orderNo = acc->orders.back().orderNo;
  return refusal ? -2 : 0;
}
