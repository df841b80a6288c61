// The two trading centres of a stock account: the ordinary centre (system 0), whose renminbi are the
// account's available funds and whose positions are the account's own, and the fast centre (system 1).
// Available funds per currency (110406), transferable quantities (110407), and the allocations of funds
// (110404) and shares (110405) between them.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "PeerCore.h"
#include "TradeInline.h"
#include "TradeRecStockStatement.h"

namespace {

// A record's text field has a fixed size and may be filled to its last byte with no terminator, so
// the length is bounded by n; a shorter text ends at its first zero byte.
std::string CentreField(const char* p, size_t n) {
  return std::string(p, strnlen(p, n));
}

// Returns a reference, so the same call reads a balance and books a change to it. System 0 with
// currency 0 lands on the broker's own available funds, and the other five pairs live in
// centreFunds. It checks no range: callers must first refuse a system above 1 and a currency index
// of -1.
double& Funds(PeerAccount& acc, PeerAccountServices& s, int system, int currency) {
  return system == 0 && currency == 0 ? acc.available : s.centreFunds[system][currency];
}

// Maps '0', '1' and '2' to 0, 1 and 2; another character gives -1, which must be refused before it
// reaches an array index.
int CurrencyIndex(char c) {
  return c >= '0' && c <= '2' ? c - '0' : -1;
}

// One allocation answer row; a refusal also marks the head.
void AllocationAnswer(TradeAnswer& a, const char* refusal, const char* done) {
  // The row carries the outcome either way, with the success text when refusal is null. Zeroing
  // the record first keeps stray stack bytes out of the answer.
  CKRStockAnsFun0404 r;
  std::memset(&r, 0, sizeof r);
  r.nResult = refusal ? KR_PEER_ERR_REFUSED : 0;
  PeerCopyText(r.szResultMsg, sizeof r.szResultMsg, refusal ? refusal : done);
  PeerAddRow(a, 0, r);
  if (refusal) PeerRefuse(a, refusal);
}

void ServeCentreFunds(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRStockReqFun0406 req;
  if (!q.Read(req, a)) return;
  // The account pointer and the balances belong to the broker's guarded state, so the lock is held
  // from the lookup until the last row is added.
  std::lock_guard<std::mutex> lock(c.broker.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_STOCK, a);
  if (!acc) return;
  // The centre is a raw byte value, not a digit: 0 and 1 pass, while the character '1' is 49 and
  // is refused.
  const int system = static_cast<unsigned char>(req.cSelect1);
  if (system > 1) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "交易系统不存在");
  // A zero byte means no filter (-2) and gives a row for each of the three currencies. '1' gives
  // index 1 and a single row, and an unknown character gives -1 and is refused below.
  const int only = req.cSelect2 ? CurrencyIndex(req.cSelect2) : -2;
  if (only == -1) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "币种不存在");
  PeerAccountServices& s = c.services.Of(acc->id);
  for (int k = 0; k < 3; ++k) {
    if (only >= 0 && k != only) continue;
    CKRStockAnsFun0406 r;
    std::memset(&r, 0, sizeof r);
    r.cLeading = static_cast<char>(system);
    PeerBroker::AccountTexts(*acc, r.szText1, r.szText2, r.szText3);
    r.cCurrency = static_cast<char>('0' + k);
    r.dAvailable = Funds(*acc, s, system, k);
    PeerAddRow(a, 0, r);
  }
}

void ServeCentreStocks(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRStockReqFun0407 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_STOCK, a);
  if (!acc) return;
  const int system = static_cast<unsigned char>(req.cAllocDirection);
  if (system > 1) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "交易系统不存在");
  const std::string only = CentreField(req.szSecCode, sizeof req.szSecCode);
  // Both centres share this row builder. A code the market does not know still gets a row, with
  // market 0 and an empty name.
  auto add = [&](const std::string& code, long long quantity) {
    if (!only.empty() && code != only) return;
    const PeerInstrument* s = b.market.Find(code);
    CKRStockAnsFun0407 r;
    std::memset(&r, 0, sizeof r);
    r.cLeading = static_cast<char>(system);
    PeerBroker::AccountTexts(*acc, r.szText1, r.szText2, r.szText3);
    r.nInteger = s ? s->market : 0;
    PeerCopyText(r.szText4, sizeof r.szText4, b.HolderOf(*acc, r.nInteger).c_str());
    PeerCopyText(r.szSecCode, sizeof r.szSecCode, code.c_str());
    if (s) PeerCopyText(r.szSecName, sizeof r.szSecName, s->name.c_str());
    r.llQuantity1 = quantity;
    r.llTransferableQty = quantity;
    PeerAddRow(a, 0, r);
  };
  // The ordinary centre lists long positions with shares in them, even when none is available:
  // total 500 with available 0 gives a row with quantity 0. The fast centre keeps just a number
  // per code, and entries emptied by an allocation stay in the map, so zeros are skipped.
  if (system == 0) {
    for (const auto& p : acc->positions)
      if (p.side == '0' && p.total > 0) add(p.code, p.available);
  } else {
    for (const auto& p : c.services.Of(acc->id).fastPositions)
      if (p.second > 0) add(p.first, p.second);
  }
}

void ServeFundAllocation(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRStockReqFun0404 req;
  if (!q.Read(req, a)) return;
  std::lock_guard<std::mutex> lock(c.broker.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_STOCK, a);
  if (!acc) return;
  PeerAccountServices& s = c.services.Of(acc->id);
  const int from = static_cast<unsigned char>(req.cSelect1);
  const int currency = CurrencyIndex(req.cSelect2);
  const double amount = req.dAmount;
  const char* refusal = nullptr;
  // The order of the tests matters: direction and currency are proven in range before Funds
  // indexes with them. Writing the amount test as !(amount > 0) also refuses NaN, and the 1e-9
  // absorbs rounding when a whole balance is moved.
  if (from > 1)
    refusal = "划转方向不存在";
  else if (currency < 0)
    refusal = "币种不存在";
  else if (!(amount > 0))
    refusal = "划转金额必须大于0";
  else if (amount > Funds(*acc, s, from, currency) + 1e-9)
    refusal = "可划转资金不足";
  if (!refusal) {
    // Both sides change by the same amount, so the sum over the centres is kept. Moving 300 out of
    // 1000 from system 0 leaves 700 there and adds 300 to system 1.
    Funds(*acc, s, from, currency) -= amount;
    Funds(*acc, s, 1 - from, currency) += amount;
  }
  AllocationAnswer(a, refusal, "资金划转成功");
}

void ServeStockAllocation(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRStockReqFun0405 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_STOCK, a);
  if (!acc) return;
  PeerAccountServices& s = c.services.Of(acc->id);
  const int from = static_cast<unsigned char>(req.cAllocDirection);
  const std::string code = CentreField(req.szSecCode, sizeof req.szSecCode);
  const long long quantity = req.llQuantity;
  PeerPosition* ordinary = b.Position(*acc, code, '0', false);
  // -1 stands for no holding and 0 for a holding with nothing available, so the two get different
  // refusal texts. Position is asked not to create here, so a refused request leaves no empty
  // position behind.
  const long long held = from == 0 ? (ordinary && ordinary->total > 0 ? ordinary->available : -1)
                                   : (s.fastPositions.count(code) && s.fastPositions[code] > 0 ? s.fastPositions[code] : -1);
  const char* refusal = nullptr;
  if (from > 1)
    refusal = "划转方向不存在";
  else if (quantity <= 0)
    refusal = "划转数量必须大于0";
  else if (held < 0)
    refusal = "转出交易中心无该证券持仓";
  else if (quantity > held)
    refusal = "可划转数量不足";
  if (!refusal) {
    if (from == 0) {
      ordinary->available -= quantity;
      ordinary->total -= quantity;
      // The creatable quantity may not exceed what is left: with total 1000 and createRedeem 800,
      // moving 500 out leaves both at 500.
      ordinary->createRedeem = std::min(ordinary->createRedeem, ordinary->total);
      s.fastPositions[code] += quantity;
    } else {
      s.fastPositions[code] -= quantity;
      // The ordinary position may not exist when shares come back, so this lookup creates it.
      PeerPosition* p = b.Position(*acc, code, '0', true);
      p->total += quantity;
      p->available += quantity;
    }
  }
  AllocationAnswer(a, refusal, "股份划转成功");
}

// Ties each function number to its handler; all four are served on the trade connection type.
const KR_PeerHandlerEntry kCentres[] = {
    {110404, KR_PEER_ON_TRADE, &ServeFundAllocation}, {110405, KR_PEER_ON_TRADE, &ServeStockAllocation},
    {110406, KR_PEER_ON_TRADE, &ServeCentreFunds},    {110407, KR_PEER_ON_TRADE, &ServeCentreStocks},
};
// Constructed during static initialisation, which hands the table over without a call from
// elsewhere. It stands after the table it refers to.
const KR_PeerHandlerRegistrar kCentresReg(kCentres);

}  // namespace
