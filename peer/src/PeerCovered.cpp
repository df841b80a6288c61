// Covered locks of the option accounts: shares of the stock part locked for covered calls and unlocked again.
// Per option account and security the locked quantity lies beside the stock part's holding: 140204 answers
// what can be locked (the stock part's available shares) or unlocked (locked shares no covered short uses),
// 140203 with trade type 33 moves shares from the stock part into the locked quantity and 34 back, 140307
// lists each security's lockable and locked quantities and 140504 (query type 34) the unlockable ones.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "PeerCore.h"
#include "TradeRecOptionExercise.h"
#include "TradeRecOptionHistory.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecStockQuery.h"

namespace {

// The same two numbers serve twice: as the trade type of 140203 and 140204, and kUnlock also as
// the query type that 140504 accepts.
enum { kLock = 33, kUnlock = 34 };

// The request's text fields have a fixed size, and strnlen stops at the field's end, so a field
// filled to its last byte without a terminator is still read correctly.
std::string CoveredField(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// The stock part's long position of a code (null when none).
PeerPosition* PartPosition(PeerBroker& b, PeerAccount& acc, const std::string& code, bool create) {
  // An option account without a linked stock part skips the lookup, and an unknown part gives null
  // too, so callers get one null for "no part" and "no holding". Side '0' is the long side.
  PeerAccount* part = acc.stockPart.empty() ? nullptr : b.Find(acc.stockPart);
  return part ? b.Position(*part, code, '0', create) : nullptr;
}

// Counts the available shares, not the total, so shares held but not available cannot be locked.
// No stock part, no position or nothing available all give 0. The caller holds the broker's lock.
long long Lockable(PeerBroker& b, PeerAccount& acc, const std::string& code) {
  PeerPosition* p = PartPosition(b, acc, code, false);
  return p && p->available > 0 ? p->available : 0;
}

// Locked shares that no covered short position of the account uses.
long long Unlockable(PeerBroker& b, PeerAccount& acc, PeerAccountServices& s, const std::string& code) {
  // Worked out on each call from the locked quantity and the open shorts, with no stored counter
  // to keep in step. With 30000 locked and a covered short of 2 contracts of unit 10000, 30000 - 2
  // * 10000 leaves 10000 to unlock.
  auto it = s.coveredLocked.find(code);
  long long free = it == s.coveredLocked.end() ? 0 : it->second;
  for (const PeerPosition& p : acc.positions) {
    // Side '2' is the covered short; other sides and emptied positions use no locked shares.
    if (p.side != '2' || p.total <= 0) continue;
    const PeerInstrument* o = b.market.Find(p.code);
    // Several contracts can share one underlying, so each of them lowers the same figure. A
    // contract the market does not know is passed over.
    if (o && o->underlying == code) free -= p.total * o->unit;
  }
  // Shorts that need more than is locked would give a negative figure; the callers get 0 instead.
  return free > 0 ? free : 0;
}

// Accepts null, so the result of a market lookup can be passed straight in and an unknown code
// counts as no security.
bool IsSecurity(const PeerInstrument* s) { return s && s->kind == KR_INSTR_STOCK; }

// A query that moves nothing. The figure holds only while the broker's lock is held, which is why
// ServeLock works out the limit again before it moves shares.
void ServeTransferable(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0204 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  const std::string code = CoveredField(req.szSecCode, sizeof req.szSecCode);
  if (!IsSecurity(b.market.Find(code))) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "证券代码不存在");
  // Checked before the quantity is worked out, because the choice below treats whatever is not
  // kLock as an unlock.
  if (req.nTradeType != kLock && req.nTradeType != kUnlock)
    return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "划转类型不存在");
  CKROptionAnsFun0204 r;
  std::memset(&r, 0, sizeof r);
  r.llAvailQuantity = req.nTradeType == kLock ? Lockable(b, *acc, code) : Unlockable(b, *acc, c.services.Of(acc->id), code);
  r.nMarket = req.nMarket;
  // These copies take whole fields by the size of the answer's field, so the request's field must
  // be at least as large.
  std::memcpy(r.szHolderAccount, req.szHolderAccount, sizeof r.szHolderAccount);
  std::memcpy(r.szContractCode, req.szContractCode, sizeof r.szContractCode);
  std::memcpy(r.szSecCode, req.szSecCode, sizeof r.szSecCode);
  r.nTradeType = req.nTradeType;
  std::memcpy(r.szPeerFundAccount, req.szPeerFundAccount, sizeof r.szPeerFundAccount);
  std::memcpy(r.szPeerHolderAccount, req.szPeerHolderAccount, sizeof r.szPeerHolderAccount);
  PeerAddRow(a, 0, r);
}

// Checks and move run under one hold of the broker's lock, so the limit cannot change in between.
// Once the account is found, one row goes back whether the move was made or refused.
void ServeLock(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0203 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  PeerAccountServices& s = c.services.Of(acc->id);
  const std::string code = CoveredField(req.szSecCode, sizeof req.szSecCode);
  const long long qty = req.llQuantity;
  const char* refusal = nullptr;
  // The first check that fails gives the reason. The trade type comes before the limit, which
  // reads all but kLock as an unlock, and the test for a positive quantity is needed because a
  // negative one would pass the limit and reverse the move.
  if (!IsSecurity(b.market.Find(code)))
    refusal = "证券代码不存在";
  else if (req.nTradeType != kLock && req.nTradeType != kUnlock)
    refusal = "划转类型不存在";
  else if (acc->stockPart.empty() || CoveredField(req.szPeerFundAccount, sizeof req.szPeerFundAccount) != acc->stockPart)
    refusal = "现货账号不存在";
  else if (qty <= 0)
    refusal = "划转数量必须大于0";
  else if (qty > (req.nTradeType == kLock ? Lockable(b, *acc, code) : Unlockable(b, *acc, s, code)))
    refusal = "可划转数量不足";
  CKROptionAnsFun0203 r;
  std::memset(&r, 0, sizeof r);
  if (!refusal) {
    // Asks for the position to be created because an unlock can return shares of a code the stock
    // part no longer lists. For a lock it already exists, since Lockable found shares in it.
    PeerPosition* p = PartPosition(b, *acc, code, true);
    // Total and available change by the same amount as the locked quantity, so total plus locked
    // stays constant. From 5000 held and available, locking 2000 leaves 3000 and 3000 with 2000
    // locked; unlocking 2000 restores 5000.
    if (req.nTradeType == kLock) {
      p->available -= qty;
      p->total -= qty;
      s.coveredLocked[code] += qty;
    } else {
      p->available += qty;
      p->total += qty;
      // Cannot go below zero, as Unlockable never exceeds the locked quantity. The entry stays at
      // 0 when all is unlocked, so code that walks the map has to skip zero quantities.
      s.coveredLocked[code] -= qty;
    }
    char no[24];
    // The counter is shared by the accounts and moves only on success, so refusals leave no gaps.
    // A counter of 7 gives CL000007.
    std::snprintf(no, sizeof no, "CL%06d", c.services.nextCoveredLock++);
    PeerCopyText(r.szOrderNo, sizeof r.szOrderNo, no);
  } else {
    // The refusal is reported twice, in the row's own result fields and on the answer as a whole.
    r.nResult = KR_PEER_ERR_REFUSED;
    PeerCopyText(r.szErrText, sizeof r.szErrText, refusal);
    PeerRefuse(a, refusal);
  }
  std::memcpy(r.szBatchNo, req.szBatchNo, sizeof r.szBatchNo);
  r.nMarket = req.nMarket;
  std::memcpy(r.szHolderAccount, req.szHolderAccount, sizeof r.szHolderAccount);
  std::memcpy(r.szContractCode, req.szContractCode, sizeof r.szContractCode);
  std::memcpy(r.szSecCode, req.szSecCode, sizeof r.szSecCode);
  r.nTradeType = req.nTradeType;
  r.llQuantity = qty;
  std::memcpy(r.szPeerFundAccount, req.szPeerFundAccount, sizeof r.szPeerFundAccount);
  std::memcpy(r.szPeerHolderAccount, req.szPeerHolderAccount, sizeof r.szPeerHolderAccount);
  PeerAddRow(a, 0, r);
}

// The securities of the covered books: the stock part's holdings, then the locked ones it no longer holds.
std::vector<std::string> CoveredCodes(PeerBroker& b, PeerAccount& acc, PeerAccountServices& s) {
  std::vector<std::string> codes;
  if (PeerAccount* part = acc.stockPart.empty() ? nullptr : b.Find(acc.stockPart))
    for (const PeerPosition& p : part->positions)
      if (p.side == '0' && p.total > 0 && IsSecurity(b.market.Find(p.code))) codes.push_back(p.code);
  // A code locked to the last share has a total of 0 in the stock part, so only this loop finds
  // it. The search keeps a partly locked code from being listed twice.
  for (const auto& l : s.coveredLocked)
    if (l.second > 0 && std::find(codes.begin(), codes.end(), l.first) == codes.end()) codes.push_back(l.first);
  return codes;
}

void ServeCoveredPositions(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRStockReqFun0302 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  PeerAccountServices& s = c.services.Of(acc->id);
  const std::string only = CoveredField(req.szSecCode, sizeof req.szSecCode);
  for (const std::string& code : CoveredCodes(b, *acc, s)) {
    // An empty code in the request lists every security of the covered books.
    if (!only.empty() && code != only) continue;
    const PeerInstrument* inst = b.market.Find(code);
    CKROptionAnsFun0307 r;
    std::memset(&r, 0, sizeof r);
    PeerBroker::AccountTexts(*acc, r.szAccountText1, r.szAccountText2, r.szFundAccount);
    r.nMarket = inst->market == KR_PEER_TRADE_SZ ? 11 : 12;
    PeerCopyText(r.szShareholderAccount, sizeof r.szShareholderAccount, b.HolderOf(*acc, r.nMarket).c_str());
    PeerCopyText(r.szSecurityCode, sizeof r.szSecurityCode, code.c_str());
    PeerCopyText(r.szSecurityName, sizeof r.szSecurityName, inst->name.c_str());
    auto it = s.coveredLocked.find(code);
    r.llCoveredLockedQty = it == s.coveredLocked.end() ? 0 : it->second;
    // Lockable and locked quantities never overlap, because locking takes the shares out of the
    // stock part's available ones.
    r.llLockableQty = Lockable(b, *acc, code);
    PeerAddRow(a, 0, r);
  }
}

void ServeUnlockable(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0504 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  if (req.nQueryType != kUnlock) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "查询类型不存在");
  PeerAccountServices& s = c.services.Of(acc->id);
  const std::string only = CoveredField(req.szSecurityCode, sizeof req.szSecurityCode);
  for (const auto& l : s.coveredLocked) {
    // Skips entries left at 0 by a full unlock. A code whose locked shares all back covered shorts
    // still gets a row, with a quantity of 0.
    if (l.second <= 0 || (!only.empty() && l.first != only)) continue;
    const PeerInstrument* inst = b.market.Find(l.first);
    CKROptionAnsFun0504 r;
    std::memset(&r, 0, sizeof r);
    // The row takes only the second account text and the fund account, so the first one goes into
    // this scratch buffer.
    char t1[8];
    PeerBroker::AccountTexts(*acc, t1, r.szAccountText2, r.szFundAccount);
    // An instrument the market does not know falls to 12, and its name stays empty from the
    // memset.
    r.nMarket = inst && inst->market == KR_PEER_TRADE_SZ ? 11 : 12;
    PeerCopyText(r.szShareholderAccount, sizeof r.szShareholderAccount, b.HolderOf(*acc, r.nMarket).c_str());
    PeerCopyText(r.szSecurityCode, sizeof r.szSecurityCode, l.first.c_str());
    if (inst) PeerCopyText(r.szSecurityName, sizeof r.szSecurityName, inst->name.c_str());
    r.llTransferableQty = Unlockable(b, *acc, s, l.first);
    PeerAddRow(a, 0, r);
  }
}

const KR_PeerHandlerEntry kCovered[] = {
    {140203, KR_PEER_ON_TRADE, &ServeLock},
    {140204, KR_PEER_ON_TRADE, &ServeTransferable},
    {140307, KR_PEER_ON_TRADE, &ServeCoveredPositions},
    {140504, KR_PEER_ON_TRADE, &ServeUnlockable},
};
// A namespace-scope object, so the table is handed over during static initialisation, with no call
// from elsewhere in this file.
const KR_PeerHandlerRegistrar kCoveredReg(kCovered);

}  // namespace
