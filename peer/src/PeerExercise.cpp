// Exercise of option longs: which trade type fits a contract, the exercisable quantity, and the automatic
// exercise agreements (140500 add, 140502 delete, 140503 list), one per contract and account, numbered in
// the order they were made.
#include <winsock2.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "PeerCore.h"
#include "PeerRows.h"
#include "TradeInline.h"
#include "TradeRecOptionExercise.h"
#include "TradeRecOptionOrder.h"

// A callPut of '0' is a call and any other value counts as a put. Trade types other than the two
// exercise types pass without a refusal.
const char* PeerBroker::ExerciseTypeRefusal(const PeerInstrument& s, int tradeType) {
  if (tradeType == KR_OPT_TRADE_EXERCISE1 && s.callPut != '0') return "认沽合约不能按认购行权";
  if (tradeType == KR_OPT_TRADE_EXERCISE2 && s.callPut == '0') return "认购合约不能按认沽行权";
  return nullptr;
}

// The type is checked first, so a call contract sent with the put type gets the mismatch text even
// while exercise is closed. Null means the exercise may go ahead.
const char* PeerBroker::ExerciseRefusal(const PeerInstrument& s, int tradeType) const {
  if (const char* r = ExerciseTypeRefusal(s, tradeType)) return r;
  return exerciseClosed ? "当前不在行权时间" : nullptr;
}

// A wrong type or a closed exercise period gives 0 here, not an error. The lookup creates no
// position, so asking leaves the account unchanged. It does not take the broker's lock itself.
long long PeerBroker::ExercisableQuantity(PeerAccount& acc, const PeerInstrument& s, int tradeType) {
  if (ExerciseRefusal(s, tradeType)) return 0;
  PeerPosition* p = Position(acc, s.code, '0', false);
  return p && p->available > 0 ? p->available : 0;
}

namespace {

// Option kind codes of the agreements.
enum { kAgreeCall = 35, kAgreePut = 36 };

std::string ExerciseField(const char* p, size_t n) {
  return std::string(p, strnlen(p, n));
}

// Fills the answer row before deciding, so a refusal echoes the request too. The agreement is
// stored only when every check has passed.
void ServeAddAgreement(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0500 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  PeerAccountServices& s = c.services.Of(acc->id);
  const std::string code = ExerciseField(req.szContractCode, sizeof req.szContractCode);
  const PeerInstrument* inst = b.market.Find(code);
  const char* refusal = nullptr;
  // Has to come first: the next check reads the instrument's callPut, which needs a known option.
  // Further down, a strategy value that is NaN or infinite is refused, while an agreement quantity
  // of 0 is accepted.
  if (!inst || inst->kind != KR_INSTR_OPTION)
    refusal = "合约代码不存在";
  else if (req.nTradeType != (inst->callPut == '0' ? kAgreeCall : kAgreePut))
    refusal = "期权类别与合约不符";
  else if (req.nStrategyType < 1 || req.nStrategyType > 4)
    refusal = "行权策略类型不存在";
  else if (!std::isfinite(req.dStrategyValue) || req.llAgreementQty < 0)
    refusal = "策略值或协议数量无效";
  // Keeps one agreement per contract and account. An earlier refusal stays in place, so the client
  // sees the first reason.
  for (const auto& g : s.agreements)
    if (!refusal && g.code == code) refusal = "该合约已有自动行权协议";

  CKROptionAnsFun0500 r;
  std::memset(&r, 0, sizeof r);
  // An unknown contract has no market of its own, so the refused row repeats the one from the
  // request.
  r.nMarket = inst ? inst->market : req.nMarket;
  std::memcpy(r.szShareholderAccount, req.szShareholderAccount, sizeof r.szShareholderAccount);
  PeerCopyText(r.szContractCode, sizeof r.szContractCode, code.c_str());
  r.nTradeType = req.nTradeType;
  r.nStrategyType = req.nStrategyType;
  r.dStrategyValue = req.dStrategyValue;
  r.llAgreementQty = req.llAgreementQty;
  // Leaves before a number is drawn, so a refused request uses up no agreement number and its row
  // carries none.
  if (refusal) {
    r.nResultCode = KR_PEER_ERR_REFUSED;
    PeerCopyText(r.szResultMessage, sizeof r.szResultMessage, refusal);
    PeerAddRow(a, 0, r);
    return PeerRefuse(a, refusal);
  }
  PeerAgreement g;
  // The counter is shared by the accounts, so a number is unique across them: a counter of 5 gives
  // 800005.
  g.agreementNo = std::to_string(800000 + c.services.nextAgreement++);
  g.code = code;
  g.holder = ExerciseField(req.szShareholderAccount, sizeof req.szShareholderAccount);
  g.seat = ExerciseField(req.szSeat, sizeof req.szSeat);
  // The instrument cannot be null here, since an unknown code was refused above.
  g.market = inst->market;
  g.optionKind = req.nTradeType;
  g.strategyType = req.nStrategyType;
  g.strategyValue = req.dStrategyValue;
  g.quantity = req.llAgreementQty;
  g.date = b.Today();
  g.time = b.NowHms();
  s.agreements.push_back(g);
  PeerCopyText(r.szAgreementNo, sizeof r.szAgreementNo, g.agreementNo.c_str());
  PeerAddRow(a, 0, r);
}

// Searches the agreements of the requesting account only, so another account's number is answered
// as not existing. nNumber is the result code, left at 0 by the memset on success.
void ServeDeleteAgreement(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0501 req;
  if (!q.Read(req, a)) return;
  std::lock_guard<std::mutex> lock(c.broker.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  PeerAccountServices& s = c.services.Of(acc->id);
  const std::string number = ExerciseField(req.szAgreementNo, sizeof req.szAgreementNo);
  CKROptionAnsFun0502 r;
  std::memset(&r, 0, sizeof r);
  PeerCopyText(r.szAgreementNo, sizeof r.szAgreementNo, number.c_str());
  for (auto it = s.agreements.begin(); it != s.agreements.end(); ++it) {
    if (number.empty() || it->agreementNo != number) continue;
    // Erasing invalidates the iterator, so the loop must not go on; the return below ends it.
    s.agreements.erase(it);
    PeerAddRow(a, 0, r);
    return;
  }
  r.nNumber = KR_PEER_ERR_REFUSED;
  PeerCopyText(r.szResultMsg, sizeof r.szResultMsg, "协议编号不存在");
  PeerAddRow(a, 0, r);
  PeerRefuse(a, "协议编号不存在");
}

// An account without agreements gets no rows and no error.
void ServeAgreements(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0503 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  int seq = 0;
  for (const auto& g : c.services.Of(acc->id).agreements) {
    const PeerInstrument* inst = b.market.Find(g.code);
    CKROptionAnsFun0503 r;
    std::memset(&r, 0, sizeof r);
    PeerBroker::AccountTexts(*acc, r.szAccountText1, r.szAccountText2, r.szFundAccount);
    r.nMarket = g.market;
    // The shareholder account named when the agreement was made wins; if that was empty, the
    // account's own holder for the market is shown.
    PeerCopyText(r.szShareholderAccount, sizeof r.szShareholderAccount,
                 g.holder.empty() ? b.HolderOf(*acc, g.market).c_str() : g.holder.c_str());
    PeerCopyText(r.szSeat, sizeof r.szSeat, g.seat.c_str());
    PeerCopyText(r.szContractCode, sizeof r.szContractCode, g.code.c_str());
    // An agreement whose contract the market no longer knows is still listed, with trade code,
    // name and exercise date left blank.
    if (inst) {
      PeerCopyText(r.szContractTradeCode, sizeof r.szContractTradeCode, inst->tradeCode.c_str());
      PeerCopyText(r.szContractName, sizeof r.szContractName, inst->name.c_str());
      // A contract without its own exercise date shows its expiry date.
      r.nExerciseDate = inst->exerciseDate ? inst->exerciseDate : inst->expireDate;
    }
    // Counts from 1 in each answer, so a row's position shifts after a deletion. Only the
    // agreement number identifies an agreement.
    PeerBroker::PositionText(r.szPositionString, sizeof r.szPositionString, ++seq);
    PeerCopyText(r.szAgreementNo, sizeof r.szAgreementNo, g.agreementNo.c_str());
    r.cChar1 = '0';
    r.nNumber1 = g.optionKind;
    r.nDate1 = g.date;
    r.nTime1 = g.time;
    r.nStrategyType = g.strategyType;
    r.dStrategyValue = g.strategyValue;
    r.llAgreementQty = g.quantity;
    PeerAddRow(a, 0, r);
  }
}

const KR_PeerHandlerEntry kAgreements[] = {
    {140500, KR_PEER_ON_TRADE, &ServeAddAgreement},
    {140502, KR_PEER_ON_TRADE, &ServeDeleteAgreement},
    {140503, KR_PEER_ON_TRADE, &ServeAgreements},
};
// Registers the handlers during static initialisation, so the table needs no explicit set-up call
// here.
const KR_PeerHandlerRegistrar kAgreementsReg(kAgreements);

}  // namespace
