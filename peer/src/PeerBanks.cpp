// Banks of the option account: the linked bank accounts (140400), the passwords each operation asks for
// (140401), transfers between the bank and the account's funds and the bank balance (140402), the transfer
// history (140403) and the withdrawable amount (140310). The passwords of a transfer request are compared
// and wiped before anything else happens; none of them reaches an answer.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "PeerCore.h"
#include "TradeInline.h"
#include "TradeRecOptionBank.h"
#include "TradeRecStockQuery.h"

namespace {

// Five handlers share one path: read the request row, lock the broker, resolve the option account,
// then add rows to the answer or refuse. The state behind them is the account's services record,
// with its banks, fund password and past transfers, plus the account's own available funds. Only
// the transfer handler changes that state, and it appends the records the history handler later
// lists. A table at the end ties each function number to its handler and is registered during
// static initialisation.
std::string BankField(const char* p, size_t n) {
  // A fixed field filled to its last byte has no terminator, so the length is bounded by n.
  return std::string(p, strnlen(p, n));
}

// Returns a pointer into s.banks, so it holds only while that vector is unchanged and the lock is
// kept. An unknown code gives null.
PeerBank* FindBank(PeerAccountServices& s, const std::string& code) {
  for (auto& b : s.banks)
    if (b.code == code) return &b;
  return nullptr;
}

// Compares a typed password with the kept one in time that does not depend on where they differ.
bool SamePassword(const std::string& kept, const char* typed, size_t size) {
  const size_t n = strnlen(typed, size);
  // A difference in length already sets bits here. A kept password longer than the field can never
  // match, because n is at most size.
  unsigned diff = static_cast<unsigned>(n ^ kept.size());
  for (size_t i = 0; i < size; ++i) {
    const unsigned char k = i < kept.size() ? static_cast<unsigned char>(kept[i]) : 0;
    const unsigned char t = i < n ? static_cast<unsigned char>(typed[i]) : 0;
    // Differences gather by OR, so a later equal byte can't clear an earlier mismatch: '6' against
    // '7' leaves 1 in diff to the end.
    diff |= static_cast<unsigned>(k ^ t);
  }
  return diff == 0;
}

void ServeBanks(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0400 req;
  if (!q.Read(req, a)) return;
  // The lock is held to the end of the handler because the account and its banks are used in
  // place, not copied.
  std::lock_guard<std::mutex> lock(c.broker.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  for (const auto& b : c.services.Of(acc->id).banks) {
    CKROptionAnsFun0400 r;
    std::memset(&r, 0, sizeof r);
    PeerBroker::AccountTexts(*acc, r.szAccText1, r.szAccText2, r.szAccText3);
    PeerCopyText(r.szBankCode, sizeof r.szBankCode, b.code.c_str());
    PeerCopyText(r.szBankName, sizeof r.szBankName, b.name.c_str());
    PeerCopyText(r.szBankAccount, sizeof r.szBankAccount, b.account.c_str());
    r.cCurrency = b.currency;
    r.nBankType = b.type;
    r.nInitDirection = b.side;
    PeerAddRow(a, 0, r);
  }
}

void ServeBankRights(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0400 req;
  if (!q.Read(req, a)) return;
  std::lock_guard<std::mutex> lock(c.broker.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  const PeerBank* b = FindBank(c.services.Of(acc->id), BankField(req.szBankCode, sizeof req.szBankCode));
  if (!b) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "银行代码不存在");
  for (int op = 1; op <= 3; ++op) {
    CKROptionAnsFun0401 r;
    std::memset(&r, 0, sizeof r);
    PeerCopyText(r.szBankCode, sizeof r.szBankCode, b->code.c_str());
    r.cCode = '0';
    r.nDirection = op;
    // Operations count from 1 and the flags array from 0, so operation 2 reads flags[1].
    // ServeTransfer tests the same bits: 0x01 asks for the bank password, 0x02 for the fund
    // password, and 3 asks for both.
    r.nFlags = b->flags[op - 1];
    PeerAddRow(a, 0, r);
  }
}

void ServeTransfer(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0402 req;
  if (!q.Read(req, a)) return;
  // The typed passwords leave the request copy before anything can return.
  struct Typed {
    char bank[32], fund[32];
    // The destructor covers the early returns below, such as an unknown account or bank, where the
    // explicit wipe further down isn't reached.
    ~Typed() { PeerWipe(this, sizeof *this); }
  } typed;
  std::memcpy(typed.bank, req.szBankPassword, sizeof typed.bank);
  std::memcpy(typed.fund, req.szFundPassword, sizeof typed.fund);
  PeerWipe(req.szBankPassword, sizeof req.szBankPassword);
  PeerWipe(req.szFundPassword, sizeof req.szFundPassword);
  // The received row is the peer's own buffer (decrypted and unpacked for this request); its passwords go too.
  char* received = const_cast<char*>(q.row);
  const size_t from = offsetof(CKROptionReqFun0402, szBankPassword);
  const size_t to = offsetof(CKROptionReqFun0402, szFundPassword) + sizeof req.szFundPassword;
  // A short row may end before or inside the password fields. The test and the min keep the wipe
  // within the row: with fields spanning 100 to 164 and a row of 120 bytes, 20 bytes are wiped.
  if (static_cast<size_t>(q.rowSize) > from) PeerWipe(received + from, std::min(to, static_cast<size_t>(q.rowSize)) - from);

  PeerBroker& br = c.broker;
  std::lock_guard<std::mutex> lock(br.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  PeerAccountServices& s = c.services.Of(acc->id);
  PeerBank* b = FindBank(s, BankField(req.szBankCode, sizeof req.szBankCode));
  if (!b) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "银行代码不存在");
  const int op = req.nOperationType;
  if (op < 1 || op > 3) return PeerError(a, q.funNo, KR_PEER_ERR_REFUSED, "业务类别不存在");

  const char* refusal = nullptr;
  const int flags = b->flags[op - 1];
  // A password is compared only when its flag asks for it. Without the flag, whatever was typed is
  // ignored.
  const bool bankOk = !(flags & 0x01) || SamePassword(b->password, typed.bank, sizeof typed.bank);
  const bool fundOk = !(flags & 0x02) || SamePassword(s.fundPassword, typed.fund, sizeof typed.fund);
  // Both results are known by now, so the typed copies go before any answer or history record is
  // built.
  PeerWipe(&typed, sizeof typed);
  const double amount = req.dTransferAmount;
  // The first failing test gives the refusal, passwords ahead of amounts. Writing the amount test
  // as !(amount > 0) also refuses a NaN, and the 1e-9 lets a full balance move despite rounding in
  // the doubles.
  if (!bankOk)
    refusal = "银行密码错误";
  else if (!fundOk)
    refusal = "资金密码错误";
  else if (op != 3 && !(amount > 0) )
    refusal = "转账金额必须大于0";
  else if (op == 1 && amount > b->balance + 1e-9)
    refusal = "银行余额不足";
  else if (op == 2 && amount > acc->available + 1e-9)
    refusal = "可取资金不足";

  CKROptionAnsFun0402 r;
  std::memset(&r, 0, sizeof r);
  PeerCopyText(r.szBankCode, sizeof r.szBankCode, b->code.c_str());
  PeerCopyText(r.szBankAccount, sizeof r.szBankAccount, b->account.c_str());
  r.cCurrency = b->currency;
  r.nBankType = b->type;
  r.nInitDirection = b->side;
  r.nOperationType = op;
  r.dTransferAmount = op == 3 ? 0 : amount;
  // Operation 3 only asks for the balance: it moves no money, takes no serial number and leaves no
  // history record.
  if (op == 3) {
    if (refusal) {
      r.nResult = KR_PEER_ERR_REFUSED;
      PeerCopyText(r.szResultMsg, sizeof r.szResultMsg, refusal);
      PeerAddRow(a, 0, r);
      return PeerRefuse(a, refusal);
    }
    r.dAmount = b->balance;
    std::snprintf(r.szRemark, sizeof r.szRemark, "银行余额:%.2f", b->balance);
    PeerAddRow(a, 0, r);
    return;
  }
  // Both sides change together, so their sum stays the same. Moving 500 in with operation 1 takes
  // a bank balance of 2000 to 1500 and available funds of 100 to 600.
  if (!refusal) {
    if (op == 1) {
      b->balance -= amount;
      acc->available += amount;
    } else {
      b->balance += amount;
      acc->available -= amount;
    }
  }
  // A refused transfer is recorded as well, with state 4 instead of 3, so it uses up a serial
  // number and shows in the history.
  PeerTransfer t;
  char serial[24];
  // The counter belongs to the services as a whole, not to one account, so numbers don't repeat
  // between accounts. 7 becomes "00000007".
  std::snprintf(serial, sizeof serial, "%08d", c.services.nextSerial++);
  t.serialNo = serial;
  t.bankCode = b->code;
  t.operation = op;
  t.date = br.Today();
  t.time = br.NowHms();
  // A refused request can carry a NaN or an infinite amount. It is stored as 0 so that the history
  // holds finite numbers.
  t.amount = std::isfinite(amount) ? amount : 0;
  // This is the balance after the move, or the unchanged one after a refusal.
  t.bankBalance = b->balance;
  t.state = refusal ? 4 : 3;
  t.remark = refusal ? refusal : (op == 1 ? "银行转券商成功" : "券商转银行成功");
  s.transfers.push_back(t);

  PeerCopyText(r.szRefNo, sizeof r.szRefNo, serial);
  r.dAmount = b->balance;
  if (refusal) {
    r.nResult = KR_PEER_ERR_REFUSED;
    PeerCopyText(r.szResultMsg, sizeof r.szResultMsg, refusal);
    std::snprintf(r.szRemark, sizeof r.szRemark, "转账失败:%s", refusal);
    PeerAddRow(a, 0, r);
    return PeerRefuse(a, refusal);
  }
  std::snprintf(r.szRemark, sizeof r.szRemark, "%s,流水号%s,金额%.2f", t.remark.c_str(), serial, amount);
  PeerAddRow(a, 0, r);
}

void ServeTransferHistory(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0400 req;  // the first 241 bytes of the history request
  if (!q.Read(req, a)) return;
  std::lock_guard<std::mutex> lock(c.broker.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  PeerAccountServices& s = c.services.Of(acc->id);
  // An empty bank code selects the transfers of all banks.
  const std::string only = BankField(req.szBankCode, sizeof req.szBankCode);
  for (const auto& t : s.transfers) {
    if (!only.empty() && t.bankCode != only) continue;
    const PeerBank* b = FindBank(s, t.bankCode);
    CKROptionAnsFun0403 r;
    std::memset(&r, 0, sizeof r);
    PeerBroker::AccountTexts(*acc, r.szAccText1, r.szAccText2, r.szAccText3);
    PeerCopyText(r.szBankCode, sizeof r.szBankCode, t.bankCode.c_str());
    // The bank is looked up again for its name and account. If it isn't found, the row still goes
    // out with those fields zero.
    if (b) {
      PeerCopyText(r.szBankName, sizeof r.szBankName, b->name.c_str());
      PeerCopyText(r.szBankAccount, sizeof r.szBankAccount, b->account.c_str());
      r.cCurrency = b->currency;
      r.nBankType = b->type;
      r.nInitDirection = b->side;
    }
    PeerCopyText(r.szSerialNo, sizeof r.szSerialNo, t.serialNo.c_str());
    r.nOperationType = t.operation;
    r.nDate = t.date;
    r.nTime = t.time;
    r.dTransferAmount = t.amount;
    r.dBankBalance = t.bankBalance;
    r.nResult = t.state;
    PeerCopyText(r.szRemark, sizeof r.szRemark, t.remark.c_str());
    PeerAddRow(a, 0, r);
  }
}

// Reports the same available funds that ServeTransfer tests for operation 2, so the figure is the
// most a transfer to the bank can take, apart from the tiny rounding allowance.
void ServeWithdrawable(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKRStockReqFun0301 req;
  if (!q.Read(req, a)) return;
  std::lock_guard<std::mutex> lock(c.broker.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  CKROptionAnsFun0310 r;
  std::memset(&r, 0, sizeof r);
  PeerBroker::AccountTexts(*acc, r.szAccText1, r.szAccText2, r.szAccText3);
  r.cCode1 = '0';
  r.cCode2 = '0';
  r.dWithdrawable = acc->available;
  PeerAddRow(a, 0, r);
}

const KR_PeerHandlerEntry kBanks[] = {
    {140400, KR_PEER_ON_TRADE, &ServeBanks},           {140401, KR_PEER_ON_TRADE, &ServeBankRights},
    {140402, KR_PEER_ON_TRADE, &ServeTransfer},        {140403, KR_PEER_ON_TRADE, &ServeTransferHistory},
    {140310, KR_PEER_ON_TRADE, &ServeWithdrawable},
};
const KR_PeerHandlerRegistrar kBanksReg(kBanks);

}  // namespace
