// The bank transfer window's rules without windows.
#include "KrBankLinkCore.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace krbank {

namespace {

// The caller's block must hold at least 220 readable bytes, since the whole block is copied
// whatever it contains. Null stands for no account and gives zeros.
void CopyCommon(char* to, const char* common) {
  if (common)
    std::memcpy(to, common, kCommonSize);
  else
    std::memset(to, 0, kCommonSize);
}

// Copies at most size bytes of a text (up to its end) into a field of size bytes; the rest stays zero.
void CopyField(char* to, size_t size, const char* text) {
  // The field must already be zeroed: a null text writes nothing, and a shorter one leaves its
  // tail as it was. A text that fills the field gets no terminator.
  if (!text) return;
  size_t n = 0;
  while (n < size && text[n]) ++n;
  std::memcpy(to, text, n);
}

// Stops at the first zero byte or at the field's size, so a full field without a terminator is
// still read within its bounds.
std::string Text(const char* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n]) ++n;
  return std::string(p, n);
}

}  // namespace

CKROptionReqFun0400 BanksRow(const char* common) {
  CKROptionReqFun0400 r;
  // Zeroing comes first because the currency and bank code are left unset here, and CopyField
  // relies on a zeroed code in BankRightsRow.
  std::memset(&r, 0, sizeof r);
  CopyCommon(r.Common, common);
  r.nQueryMode = 0;
  return r;
}

CKROptionReqFun0400 BankRightsRow(const char* common, const char* bankCode) {
  CKROptionReqFun0400 r = BanksRow(common);
  r.nQueryMode = 11;
  CopyField(r.szBankCode, sizeof r.szBankCode, bankCode);
  return r;
}

// The same bytes as the bank query; only the function number they are sent under tells the two
// apart.
CKROptionReqFun0400 HistoryRow(const char* common) { return BanksRow(common); }

CKRStockReqFun0301 WithdrawableRow(const char* common) {
  CKRStockReqFun0301 r;
  std::memset(&r, 0, sizeof r);
  CopyCommon(r.Common, common);
  r.nQueryMode = 1;
  // The character '0', not a zero byte as in the bank query.
  r.cCurrency = '0';
  return r;
}

// Takes an operation type, not a list index: direction 0 has to pass through OperationOf first to
// become 1.
void FillTransferRow(CKROptionReqFun0402& row, const char* common, const CKROptionAnsFun0400& bank, int operation,
                     const char* bankPassword, const char* fundPassword, double amount) {
  // Must precede the copies: it clears longer passwords left from an earlier use of the row, whose
  // tails CopyField would not overwrite.
  std::memset(&row, 0, sizeof row);
  CopyCommon(row.Common, common);
  CopyField(row.szBankCode, sizeof row.szBankCode, bank.szBankCode);
  CopyField(row.szBankAccount, sizeof row.szBankAccount, bank.szBankAccount);
  row.cCurrency = bank.cCurrency;
  row.nBankType = bank.nBankType;
  row.nInitDirection = bank.nInitDirection;
  row.nOperationType = operation;
  CopyField(row.szBankPassword, sizeof row.szBankPassword, bankPassword);
  CopyField(row.szFundPassword, sizeof row.szFundPassword, fundPassword);
  row.dTransferAmount = amount;
}

const std::vector<const char*>& DirectionTexts() {
  static const std::vector<const char*> texts = {"银行转券商", "券商转银行", "查询银行余额"};
  return texts;
}

int OperationOf(int direction) { return direction >= 0 && direction <= 2 ? direction + 1 : 0; }

const char* SendCaption(int direction) { return direction == 2 ? "查询" : "转账"; }

const char* TransferName(int direction) {
  return direction == 0 ? "银行转券商" : direction == 1 ? "券商转银行" : "银行余额";
}

std::string TransferLogLine(int direction, double amount) {
  char line[128];
  std::snprintf(line, sizeof line, "转账:%s,转账金额：%.2f", TransferName(direction), amount);
  return line;
}

std::string BankEntry(const CKROptionAnsFun0400& bank) {
  return Text(bank.szBankCode, sizeof bank.szBankCode) + "_" + Text(bank.szBankName, sizeof bank.szBankName);
}

RightDecision ApplyBankRight(const CKROptionAnsFun0401* rows, int count, const CKROptionAnsFun0400* banks,
                             int bankCount, int bankIndex, int direction) {
  RightDecision d;
  // Tested before the bank index, so an empty answer turns both password fields on even when no
  // bank is chosen.
  if (!rows || count <= 0) {
    d.changeControls = true;
    return d;
  }
  if (!banks || bankIndex < 0 || bankIndex >= bankCount) return d;
  d.changeControls = true;
  const int op = OperationOf(direction);
  const CKROptionAnsFun0400& bank = banks[bankIndex];
  for (int i = 0; i < count; ++i) {
    // The whole code field is compared, bytes after a terminator included, because a full code has
    // no terminator to stop at.
    if (rows[i].nDirection != op || std::memcmp(rows[i].szBankCode, bank.szBankCode, sizeof bank.szBankCode) != 0)
      continue;
    // Enabled and required are set together from one flag. With flags 1, 1 & 2 is 0, so the fund
    // password is off, while 1 & 1 turns the bank password on.
    d.fundEnabled = d.fundRequired = (rows[i].nFlags & kNeedFundPassword) != 0;
    d.bankEnabled = d.bankRequired = (rows[i].nFlags & kNeedBankPassword) != 0;
    return d;
  }
  // No row fits this bank and direction: both passwords are asked for again, undoing what a
  // previous choice may have disabled.
  return d;
}

RangeCheck CheckHistoryRange(int start, int end) {
  if (start > end) return kRangeStartAfterEnd;
  const int sy = start / 10000, sm = start / 100 % 100, sd = start % 100;
  const int ey = end / 10000, em = end / 100 % 100, ed = end % 100;
  // Counting months from year 0 carries over the year's end: 20261120 to 20270210 gives 24326 -
  // 24323 = 3. With exactly 3 the days decide, and 10 is not past 20, so the range is allowed.
  const int months = (ey * 12 + em) - (sy * 12 + sm);
  if (months > 3 || (months == 3 && ed > sd)) return kRangeOverThreeMonths;
  return kRangeOk;
}

// Compares codes instead of subtracting 1, so INT_MIN cannot overflow.
std::string OperationText(int operation) {
  // Operations count from 1; anything else reads as a balance query, as a direction past 1 does.
  return TransferName(operation == 1 ? 0 : operation == 2 ? 1 : 2);
}

std::string StateText(int state) {
  static const char* const texts[] = {"未报", "正在处理", "处理成功", "处理失败", "正在冲正", "冲正成功", "冲正失败"};
  if (state >= 1 && state <= 7) return texts[state - 1];
  return std::to_string(state);
}

std::string RowError(const CKROptionAnsFun0402& row) { return Text(row.szResultMsg, sizeof row.szResultMsg); }

std::string RowMessage(const CKROptionAnsFun0402& row) { return Text(row.szRemark, sizeof row.szRemark); }

TransferOutcome PlanTransferAnswer(int headResult, const std::string& headError, const CKROptionAnsFun0402* rows,
                                   int count) {
  TransferOutcome o;
  // With null rows the count becomes 0, so the branches that index rows are not entered.
  if (!rows) count = 0;
  if (headResult == 0) {
    if (count <= 0) return o;
    // The first row's operation decides for the whole answer; a balance goes to the box alone and
    // is not logged.
    if (rows[0].nOperationType == kOpBalance) {
      o.box = RowMessage(rows[0]);
      return o;
    }
    // Every row is logged at level 7, failed ones too, but the box shows just the first.
    for (int i = 0; i < count; ++i)
      o.logs.push_back({7, rows[i].nResult == 0 ? RowMessage(rows[i]) : "银衍转账失败," + RowError(rows[i])});
    o.box = rows[0].nResult == 0 ? RowMessage(rows[0]) : "银衍转账失败," + RowError(rows[0]);
    return o;
  }
  if (count > 0) {
    int failed = -1;
    for (int i = 0; i < count && failed < 0; ++i)
      if (rows[i].nResult != 0) failed = i;
    const std::string prefix = rows[0].nOperationType == kOpBalance ? "查询余额失败," : "银衍转账失败,";
    // One line at level 3 for the first failed row. The prefix goes to the log; the box gets the
    // bare error text.
    if (failed >= 0) o.logs.push_back({3, prefix + RowError(rows[failed])});
    o.box = RowError(rows[failed >= 0 ? failed : 0]);
    return o;
  }
  // The head's text is used only when no row came with the failure.
  o.box = headError;
  return o;
}

std::string AmountText(double amount) {
  char text[64];
  // An infinite or NaN amount is shown as "0.00".
  if (!std::isfinite(amount)) amount = 0;
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

}  // namespace krbank
