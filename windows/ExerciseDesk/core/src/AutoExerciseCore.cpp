// The automatic exercise page's rules without windows.
#include "KrAutoExerciseCore.h"
#include "KrErrorLine.h"
#include "KrQueryKitCore.h"

#include <cstdio>
#include <cstring>

namespace krautoex {

namespace {

// Reads a fixed-width field up to its first zero byte or its full width. A field filled to the
// last byte has no terminator, so a 16-character code in 16 bytes comes back whole instead of
// running on into the next field.
std::string AutoText(const char* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n]) ++n;
  return std::string(p, n);
}

// Writes no terminating zero and leaves the bytes after a short text alone, so the row must be
// zeroed beforehand. A longer text is cut at size.
void AutoCopyField(char* to, size_t size, const std::string& text) {
  std::memcpy(to, text.data(), text.size() < size ? text.size() : size);
}

// The shareholder code (44, 16 bytes) and the account text (84, 32 bytes) of a shareholder row.
std::string HolderCode(const char* holder) { return AutoText(holder + 44, 16); }
std::string HolderAccountText(const char* holder) { return AutoText(holder + 84, 32); }

template <class Row>
void PutCommon(Row& row, const char* common) {
  // A null common block leaves the row's zeros in place; otherwise the caller must supply at least
  // sizeof row.Common bytes.
  if (common) std::memcpy(row.Common, common, sizeof row.Common);
}

}  // namespace

int MarketExchangeToTradeExchange(int marketKind) {
  return marketKind == 0 ? -1 : krquery::TradeMarketOf(marketKind);  // kind 0 is taken apart (TakenMarket)
}

// Kind 0 gives 1 here, while the plain conversion gives -1 for it. An unknown kind such as 8 still
// comes back as -1.
int TakenMarket(int marketKind) { return marketKind == 0 ? 1 : MarketExchangeToTradeExchange(marketKind); }

std::string ConversionFailureLog(int marketKind, int line) {
  char out[256];
  // The placeholders in the head macro come first, so the function name and line must precede
  // marketKind.
  std::snprintf(out, sizeof out, KR_ERROR_LINE_HEAD "行情市场类型转交易市场类型失败[%d]!",
                "CKR_AutoExerciseDlg::MarketExchangeToTradeExchange", line, marketKind);
  return out;
}

// An unknown type gives an empty text, never null, so the result can go straight to %s or be
// joined to a string.
const char* StrategyText(int type) {
  switch (type) {
    case 1: return "实值X元即行权";
    case 2: return "盈利X元即行权";
    case 3: return "盈利百分比即行权";
    case 4: return "亏损百分比即行权";
    default: return "";
  }
}

// Case matters: 'C' gives 35 and 'P' gives 36, but 'c' gives -1.
int OptionKindCode(char optionType) { return optionType == 'C' ? kCallKind : optionType == 'P' ? kPutKind : -1; }

CKROptionReqFun0500 AddRow(const char* common, const FormContract& f, const char* holder, const char* ref) {
  CKROptionReqFun0500 r;
  // The zero fill ends every text shorter than its field and is what remains when common, ref or
  // holder is null.
  std::memset(&r, 0, sizeof r);
  PutCommon(r, common);
  r.nMarket = f.market;
  r.dStrategyValue = kFormStrategyValue;
  r.llAgreementQty = 0;
  r.nTradeType = f.optionKind;
  r.nStrategyType = f.strategyType;
  AutoCopyField(r.szContractCode, sizeof r.szContractCode, f.contract);
  // The size less one bounds both the read and the copy, so the last byte stays zero: in this
  // 24-byte field a 30-character reference is cut to 23.
  if (ref) AutoCopyField(r.szBatchNo, sizeof r.szBatchNo - 1, AutoText(ref, sizeof r.szBatchNo - 1));
  if (holder) {
    AutoCopyField(r.szShareholderAccount, sizeof r.szShareholderAccount, HolderCode(holder));
    AutoCopyField(r.szSeat, sizeof r.szSeat, HolderAccountText(holder));
  }
  return r;
}

CKROptionReqFun0501 DeleteRow(const char* common, const FormContract& f, const char* holder) {
  CKROptionReqFun0501 r;
  std::memset(&r, 0, sizeof r);
  PutCommon(r, common);
  r.nMarket = f.market;
  // The form's rows carry a fixed strategy value and a zero quantity; DeleteRowOf takes both from
  // the listed agreement instead.
  r.dStrategyValue = kFormStrategyValue;
  r.llAgreementQty = 0;
  r.nTradeType = f.optionKind;
  r.nStrategyType = f.strategyType;
  AutoCopyField(r.szContractCode, sizeof r.szContractCode, f.contract);
  AutoCopyField(r.szAgreementNo, sizeof r.szAgreementNo, f.agreement);
  if (holder) {
    AutoCopyField(r.szShareholderAccount, sizeof r.szShareholderAccount, HolderCode(holder));
    const std::string text = HolderAccountText(holder);
    // The holder's text wins and the form's stands in for a blank one. With no holder at all the
    // seat stays zero, and the form's text is not used.
    AutoCopyField(r.szSeat, sizeof r.szSeat, text.empty() ? f.accountText : text);
  }
  return r;
}

CKROptionReqFun0501 DeleteRowOf(const char* common, const CKROptionAnsFun0503& a, const char* holder) {
  CKROptionReqFun0501 r;
  std::memset(&r, 0, sizeof r);
  PutCommon(r, common);
  // Without a shareholder row the result holds the common block and nothing of the agreement, so
  // an empty szAgreementNo marks this case.
  if (!holder) return r;
  r.llAgreementQty = a.llAgreementQty;
  r.nMarket = a.nMarket;
  r.nStrategyType = a.nStrategyType;
  r.dStrategyValue = a.dStrategyValue;
  // The option kind of a listed agreement arrives in nNumber1, for example 35 for a call.
  r.nTradeType = a.nNumber1;
  // These copies take the full width of the request field, so the answer's field must be at least
  // as wide. Bytes after the first zero come along too.
  std::memcpy(r.szContractCode, a.szContractCode, sizeof r.szContractCode);
  std::memcpy(r.szShareholderAccount, a.szShareholderAccount, sizeof r.szShareholderAccount);
  const std::string own = AutoText(a.szSeat, sizeof a.szSeat);
  // The agreement's own text comes first and the holder's is the fallback, so "OWNTEXT" is kept
  // and a blank is replaced.
  AutoCopyField(r.szSeat, sizeof r.szSeat, own.empty() ? HolderAccountText(holder) : own);
  std::memcpy(r.szBatchNo, a.szText2, sizeof r.szBatchNo);
  std::memcpy(r.szAgreementNo, a.szAgreementNo, sizeof r.szAgreementNo);
  return r;
}

CKROptionReqFun0503 ListRow(const char* common) {
  CKROptionReqFun0503 r;
  std::memset(&r, 0, sizeof r);
  PutCommon(r, common);
  r.nQueryMode = 0;
  // This is the character '0', not a zero byte, so the memset above does not provide it.
  r.cPagingDirection = '0';
  return r;
}

std::string AlreadyText(const std::string& contract, const std::string& name) {
  return "合约编码:" + contract + "\n合约名称:" + name + "\n已进行自动行权";
}

std::string AddQuestion(const std::string& contract, const std::string& name, int strategyType) {
  return "合约编码:" + contract + "\n合约名称:" + name + "\n策略类型:" + StrategyText(strategyType) +
         "\n----------------确认添加自动行权?";
}

std::string DeleteQuestion(const std::string& contract, const std::string& name, const std::string& agreement,
                           int strategyType) {
  return "合约编码:" + contract + "\n合约名称:" + name + "\n协议编码:" + agreement + "\n策略类型:" +
         StrategyText(strategyType) + "\n----------------确认删除自动行权?";
}

std::string ListDeleteQuestion(const CKROptionAnsFun0503& a) {
  char out[512];
  // The quantity is narrowed to its low 32 bits for %d, so 0x100000005 is shown as 5. The
  // temporary strings behind c_str() live until the call ends, which is long enough for snprintf.
  std::snprintf(out, sizeof out,
                "合约编码:%s\n合约名称:%s\n协议编号:%s\n行权策略类型:%s\n策略值:%.4f\n协议数量:%d\n"
                "----------------确认删除自动行权?",
                AutoText(a.szContractCode, sizeof a.szContractCode).c_str(),
                AutoText(a.szContractName, sizeof a.szContractName).c_str(),
                AutoText(a.szAgreementNo, sizeof a.szAgreementNo).c_str(), StrategyText(a.nStrategyType), a.dStrategyValue,
                static_cast<int>(static_cast<uint32_t>(a.llAgreementQty & 0xffffffffLL)));
  return out;
}

// Works from the finished row rather than the form, so the log shows the values as cut to their
// fields. The quantity is printed with all 64 bits.
std::string AddSentLog(const CKROptionReqFun0500& r) {
  char out[256];
  std::snprintf(out, sizeof out, "添加自动行权 合约编码:%s 协议数量:%lld 策略类型:%s 策略值:%.4f",
                AutoText(r.szContractCode, sizeof r.szContractCode).c_str(), static_cast<long long>(r.llAgreementQty),
                StrategyText(r.nStrategyType), r.dStrategyValue);
  return out;
}

std::string DeleteSentLog(const CKROptionReqFun0501& r) {
  char out[256];
  std::snprintf(out, sizeof out, "删除自动行权:协议编号:%s 合约编码:%s 协议数量:%lld 策略类型:%s 策略值:%.4f",
                AutoText(r.szAgreementNo, sizeof r.szAgreementNo).c_str(),
                AutoText(r.szContractCode, sizeof r.szContractCode).c_str(), static_cast<long long>(r.llAgreementQty),
                StrategyText(r.nStrategyType), r.dStrategyValue);
  return out;
}

std::vector<krexercise::AnswerLine> AddAnswerLines(const CKROptionAnsFun0500* rows, int count) {
  std::vector<krexercise::AnswerLine> out;
  // Declared outside the loop on purpose: a row whose market is neither 12 nor 11 keeps the text
  // of the row before. Markets 12, 101, 11, 100 print SH, SH, SZ, SZ, and such a first row prints
  // an empty market.
  std::string market;
  char log[512], box[512];
  for (int i = 0; rows && i < count; ++i) {
    const CKROptionAnsFun0500& r = rows[i];
    if (r.nMarket == 12) market = "SH";
    if (r.nMarket == 11) market = "SZ";
    const std::string code = AutoText(r.szContractCode, sizeof r.szContractCode);
    const std::string why = AutoText(r.szResultMessage, sizeof r.szResultMessage);
    // There is no result code to test here: an empty message means success, and any text is the
    // reason for the failure.
    if (why.empty()) {
      std::snprintf(log, sizeof log, "添加自动行权成功,合约编码:%s 市场:%s 协议数量:%lld 策略类型:%s 策略值:%.4f",
                    code.c_str(), market.c_str(), static_cast<long long>(r.llAgreementQty),
                    StrategyText(r.nStrategyType), r.dStrategyValue);
      std::snprintf(box, sizeof box, "合约编码:[%s]市场[%s]添加自动行权成功", code.c_str(), market.c_str());
    } else {
      std::snprintf(log, sizeof log, "添加自动行权失败,合约编码:%s 市场:%s %s", code.c_str(), market.c_str(),
                    why.c_str());
      std::snprintf(box, sizeof box, "合约编码:[%s]市场:[%s]添加自动行权失败\n错误信息[%s]", code.c_str(),
                    market.c_str(), why.c_str());
    }
    // Level 7 is used for success and failure alike; DeleteAnswerLines likewise uses 2 for both.
    out.push_back({7, log, box});
  }
  return out;
}

std::vector<krexercise::AnswerLine> DeleteAnswerLines(const CKROptionAnsFun0502* rows, int count) {
  std::vector<krexercise::AnswerLine> out;
  char log[512], box[512];
  for (int i = 0; rows && i < count; ++i) {
    const std::string number = AutoText(rows[i].szAgreementNo, sizeof rows[i].szAgreementNo);
    const std::string why = AutoText(rows[i].szResultMsg, sizeof rows[i].szResultMsg);
    // An empty message is reported as the delete instruction having been sent, not as the
    // agreement being gone.
    if (why.empty()) {
      std::snprintf(log, sizeof log, "协议编号:%s  删除自动行权指令已发送", number.c_str());
      std::snprintf(box, sizeof box, "协议编号[%s]删除自动行权指令已发送", number.c_str());
    } else {
      std::snprintf(log, sizeof log, "删除自动行权失败,协议编号:%s,%s", number.c_str(), why.c_str());
      std::snprintf(box, sizeof box, "协议编号[%s]删除自动行权失败\n失败原因:[%s]", number.c_str(), why.c_str());
    }
    out.push_back({2, log, box});
  }
  return out;
}

}  // namespace krautoex
