// The bank transfer window's rules without windows: the request rows of the linked banks (140400), the
// passwords a transfer asks for (140401), the transfer and bank balance query (140402), the transfer history
// (140403) and the withdrawable funds (140310); which password fields the permission rows enable; the
// directions and their operation types; the history date range; the pacing of repeated queries; the texts of
// the history list and what a transfer answer shows and logs. Portable (no Windows header): tested natively
// and fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "TradeInline.h"
#include "TradeRecOptionBank.h"
#include "TradeRecStockQuery.h"

namespace krbank {

enum {
  kFunBanks = 140400,
  kFunBankRights = 140401,
  kFunTransfer = 140402,
  kFunHistory = 140403,
  kFunWithdrawable = 140310,
  kFunOptionFunds = 140301,
  kCommonSize = 220,
  kPasswordSize = 32,  // a typed password is cut to its field
  kLogModule = 50006,
};

// Operation types written into 140402 requests and read from answers.
enum { kOpBankToBroker = 1, kOpBrokerToBank = 2, kOpBalance = 3 };
// Permission flags of a 140401 row.
enum { kNeedBankPassword = 0x01, kNeedFundPassword = 0x02 };

// ---- request rows ------------------------------------------------------------------------------------------

// 140400: the linked bank accounts (mode 0, every currency, every bank).
CKROptionReqFun0400 BanksRow(const char* common);
// 140401: the permissions of one bank (mode 11, its 16-byte code).
CKROptionReqFun0400 BankRightsRow(const char* common, const char* bankCode);
// 140403: the history of every bank (the 241-byte bank query row: mode 0, no currency, no bank).
CKROptionReqFun0400 HistoryRow(const char* common);
// 140310: the withdrawable funds (mode 1, renminbi).
CKRStockReqFun0301 WithdrawableRow(const char* common);
// 140402, filled in place (no copy of the passwords is made): the bank fields of the chosen bank row, the
// operation, both passwords (each cut to 32 bytes; null is empty) and the amount.
void FillTransferRow(CKROptionReqFun0402& row, const char* common, const CKROptionAnsFun0400& bank, int operation,
                     const char* bankPassword, const char* fundPassword, double amount);

// ---- directions -----------------------------------------------------------------------------------------------

// The three entries of the direction list, in order.
const std::vector<const char*>& DirectionTexts();
// The operation type of a direction index (0, 1, 2 give 1, 2, 3); 0 for another index.
int OperationOf(int direction);
// The caption of the send button: "查询" for the balance query, else "转账".
const char* SendCaption(int direction);
// The name of an operation in the transfer log line: "银行转券商", "券商转银行", else "银行余额".
const char* TransferName(int direction);
// "转账:%s,转账金额：%.2f".
std::string TransferLogLine(int direction, double amount);
// One entry of the bank list: "code_name".
std::string BankEntry(const CKROptionAnsFun0400& bank);

// ---- permissions ----------------------------------------------------------------------------------------------

// What a 140401 answer does to the form. Both passwords are asked for unless a matching row says otherwise.
struct RightDecision {
  bool changeControls = false;  // false: the password fields stay as they are
  bool fundEnabled = true, bankEnabled = true;
  bool fundRequired = true, bankRequired = true;
};
// rows: the permission rows (count may be 0); banks: the bank rows and the chosen index; direction: the
// chosen direction index.
RightDecision ApplyBankRight(const CKROptionAnsFun0401* rows, int count, const CKROptionAnsFun0400* banks,
                             int bankCount, int bankIndex, int direction);

// ---- history ------------------------------------------------------------------------------------------------

enum RangeCheck { kRangeOk = 0, kRangeStartAfterEnd = 1, kRangeOverThreeMonths = 2 };
// Start and end as yyyymmdd.
RangeCheck CheckHistoryRange(int start, int end);
// The texts of the history list's operation (31201) and state (31202) codes; the state of another value is
// its number.
std::string OperationText(int operation);
std::string StateText(int state);

// ---- pacing ---------------------------------------------------------------------------------------------------

// At most one query per interval on a monotonic millisecond clock: Allow is true when none was sent yet or
// the interval has passed since the last one kept by Sent.
class Pacer {
 public:
  explicit Pacer(uint64_t intervalMs) : m_interval(intervalMs) {}
  bool Allow(uint64_t nowMs) const { return !m_sent || nowMs - m_last >= m_interval; }
  void Sent(uint64_t nowMs) {
    m_sent = true;
    m_last = nowMs;
  }
  void Forget() { m_sent = false; }

 private:
  uint64_t m_interval;
  uint64_t m_last = 0;
  bool m_sent = false;
};
enum { kWithdrawableGapMs = 5000, kHistoryGapMs = 5000 };

// ---- answers ------------------------------------------------------------------------------------------------

// What a 140402 answer shows and logs.
struct TransferOutcome {
  struct Line {
    int level;
    std::string text;
  };
  std::vector<Line> logs;
  std::string box;  // empty: no box
};
// headResult and headError: the answer head; rows the answer's rows.
TransferOutcome PlanTransferAnswer(int headResult, const std::string& headError, const CKROptionAnsFun0402* rows,
                                   int count);
// The texts of an answer row within their fields.
std::string RowError(const CKROptionAnsFun0402& row);
std::string RowMessage(const CKROptionAnsFun0402& row);
// The withdrawable amount as shown ("%.2f").
std::string AmountText(double amount);

}  // namespace krbank
