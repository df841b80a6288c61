// The builder window's order sender. See KrComboLegOrders.h.
#include "KrComboLegOrders.h"

#include <cstdio>
#include <cstring>

#include "KrAdapterMac.h"
#include "ComboHeldServers.h"
#include "KrComboCancelQuery.h"
#include "KrErrorLine.h"
#include "KrHeads.h"
#include "KrOrderRowCheck.h"
#include "KrQueryKitCore.h"
#include "KrQueryKitLayers.h"
#include "KrReqDataApi.h"
#include "KrRiskGate.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LogSink.h"
#include "KrErrorLog.h"

namespace {

const int kLegOrderModule = 40009;

// The line comes from the caller, since __LINE__ written here would name this helper in the log
// and not the place that failed.
void LegOrderFailure(const char* function, int line, const char* text) {
  KR_AddErrorLog(kLegOrderModule, 6, function, line, text);
}

}  // namespace

CKR_LegOrderSender::CKR_LegOrderSender()
    : m_pAccounts(nullptr),
      m_nAccountCount(0),
      m_nAccountIndex(-1),
      m_nServerId(-1),
      m_nHolderIndex(-1),
      m_pAnswer(nullptr),
      m_nAnswerBytes(0),
      m_nAnswerRows(0) {
  m_refs.SetAdapterRule(nullptr, KR_ADAPTER_FALLBACK_FIRST);
  KR_BindQueryKitLayers();  // the trade sounds read the order-default settings through QueryKit
}

CKR_LegOrderSender::~CKR_LegOrderSender() {
  // The account list goes back through the trade layer's own function, while the answer buffer is
  // a plain array.
  KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccountCount);
  delete[] m_pAnswer;
}

// Looks the server up afresh each time, whereas HoldOptionAccount keeps the one held as long as it
// is usable. Either may free the account list, so pointers got from Account() earlier must not be
// used afterwards.
bool CKR_LegOrderSender::FindOptionAccount() {
  return krbuilder::FindOptionTradeServer(m_pAccounts, m_nAccountCount, m_nAccountIndex, m_nServerId);
}

// Whether the server is a newly held one is dropped here; callers learn only whether there is one
// to send to.
bool CKR_LegOrderSender::HoldOptionAccount() {
  krbuilder::HoldOptionTradeServer(m_pAccounts, m_nAccountCount, m_nAccountIndex, m_nServerId);
  return m_nServerId >= 0;
}

// A view into the held account list, not a copy. Without a valid index it comes back empty, and
// the holder count is 0 when there are no holder rows, so the two always agree.
krbuilder::OrderAccount CKR_LegOrderSender::Account() const {
  krbuilder::OrderAccount a;
  if (m_nAccountIndex < 0 || m_nAccountIndex >= m_nAccountCount) return a;
  const CKRZIVeravServerAccountInfo& info = m_pAccounts[m_nAccountIndex];
  if (info.pLoginRows && info.nLoginCount > 0) a.login220 = info.pLoginRows;
  a.holders = info.pHolderRows;
  a.holderCount = info.pHolderRows ? info.nHolderCount : 0;
  return a;
}

std::string CKR_LegOrderSender::MakeOrderReference() {
  char ref[24];
  m_refs.MakeOrderRef(ref);
  // The length is bounded by the buffer, so a reference that fills it without a closing null is
  // still read correctly.
  return std::string(ref, strnlen(ref, sizeof ref));
}

int CKR_LegOrderSender::FindShareholder(int tradeMarket) {
  m_nHolderIndex = krbuilder::FindShareholder(Account(), tradeMarket);
  return m_nHolderIndex;
}

// Fills one order row from a leg and returns 1, or 0 when the row must not be sent. The reference
// is made before the row is checked, so a refused leg uses one as well. Only a missing shareholder
// is logged here.
int CKR_LegOrderSender::PrepareData0200Single(int mdMarket, CKROptionReqFun0200& row,
                                              const krbuilder::KR_struLegGridRow& leg, int side, int priceType,
                                              long long quantity, long long price) {
  const std::string ref = MakeOrderReference();
  const krbuilder::PrepareResult r = krbuilder::PrepareLegOrderRow(mdMarket, leg.szContractCode, side, priceType,
                                                                   quantity, price, Account(), ref.c_str(), row);
  if (r == krbuilder::kPrepareNoHolder) {
    char text[64];
    std::snprintf(text, sizeof text, "获取操作股东失败![%d]", row.nMarket);
    LegOrderFailure("CKR_SelfHelpStrategy::PrepareData0200Single", __LINE__, text);
  } else if (r == krbuilder::kPrepared) {
    FindShareholder(row.nMarket);
  }
  return r == krbuilder::kPrepared ? 1 : 0;
}

// The returned function captures nothing, so it may outlive this sender. Its buffer starts zeroed:
// if the check writes no text, the result is an empty string.
krbuilder::LegRiskCheck CKR_LegOrderSender::RiskCheck() {
  return [](const KRMD_struOptionBasicInfo& basic, int64_t quantity, int side, int64_t unit) {
    char text[256] = {};
    KR_JudgeRiskControl(reinterpret_cast<const char*>(&basic), int(quantity & 0xffffffff), side, text, sizeof text,
                        (__int64)unit, 0);
    return std::string(text, strnlen(text, sizeof text));
  };
}

// The log lines are written even when there is no box text. An owner without a window falls back
// to AfxMessageBox.
void CKR_LegOrderSender::ShowRefusal(CWnd* owner, const std::string& box, krbuilder::BoxIcon icon,
                                     const std::vector<std::string>& logs) {
  for (const std::string& line : logs) KR_AddLogInfo(kLegOrderModule, 6, "%s", line.c_str());
  if (box.empty()) return;
  const UINT type = MB_OK | (icon == krbuilder::kBoxWarning ? MB_ICONWARNING : MB_ICONERROR);
  if (owner && owner->GetSafeHwnd())
    owner->MessageBox(box.c_str(), "提示", type);
  else
    AfxMessageBox(box.c_str(), type);
}

// Sends the rows as one request and returns 0, or -1 after telling the user.
int CKR_LegOrderSender::EntrustOrder(CWnd* owner, HWND notify, const CKROptionReqFun0200* rows, int count,
                                     const krbuilder::OrderMarketData& md) {
  // Starting at -1 lets a failed precondition take the same refusal path as a failed send.
  int sent = -1;
  if (rows && count > 0 && m_nServerId >= 0 && KrOptionOrderRowsSendable(rows, count))
    sent = KR_SendRequest(notify, 140200, WM_KR_TRADEANSWER, m_nServerId,
                          reinterpret_cast<char*>(const_cast<CKROptionReqFun0200*>(rows)), count, nullptr, 0, nullptr, 0);
  if (sent <= 0) {
    char text[96];
    std::snprintf(text, sizeof text, "%s行数[%d] 服务器[%d] 返回[%d]", krbuilder::kSendFailed, count, m_nServerId, sent);
    ShowRefusal(owner, krbuilder::kSendFailed, krbuilder::kBoxWarning,
                {KrErrorLine("CKR_SelfHelpStrategy::EntrustOrder", __LINE__, text)});
    return -1;
  }
  // A positive result identifies the package. It is stored with its rows so that OnOrderAnswer can
  // match head.nPackId to the legs still waited for.
  m_waiting.Sent(sent, rows, count);
  for (int i = 0; i < count; ++i) {
    const CKROptionReqFun0200& row = rows[i];
    std::string name;
    int decimals = 3;
    // The orders are already sent at this point, so an unknown contract costs only its log line;
    // the loop goes on and the return value stays 0.
    if (!krbuilder::OrderLineFacts(row, md, &name, &decimals)) {
      char text[96];
      std::snprintf(text, sizeof text, "在期权代码表中找不到合约[%s]",
                    krquery::FieldText(row.szContractCode, sizeof row.szContractCode).c_str());
      LegOrderFailure("CKR_SelfHelpStrategy::EntrustOrder", __LINE__, text);
      continue;
    }
    const std::string code = krquery::FieldText(row.szContractCode, sizeof row.szContractCode);
    LogOrderLine(krquery::DirectionText(row.nTradeType, row.cOpenClose, row.cCovered), (long long)row.llQuantity,
                 row.nPriceType, (long long)row.llPrice, name.c_str(), code.c_str(), decimals, kLegOrderModule);
  }
  return 0;
}

// The rows live in the sender's own buffer, which the next answer overwrites. Go by the count: it
// can be 0 while the pointer still leads to an earlier answer.
const CKROptionAnsFun0200* CKR_LegOrderSender::AnswerRows(int& count) const {
  count = m_nAnswerRows;
  return reinterpret_cast<const CKROptionAnsFun0200*>(m_pAnswer);
}

// Returns -1 for a message that is no order answer, otherwise the number of boxes shown.
int CKR_LegOrderSender::OnOrderAnswer(CWnd* owner, WPARAM wParam, bool successTip) {
  if (!wParam) return -1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the layer's copy: never freed here
  if (head.nFunNo != 140200) return -1;
  // Reset before reading, so that rows of the previous answer are not taken for this one if
  // KR_GetAns fails.
  m_nAnswerRows = 0;
  int count = 0;
  if (m_nServerId >= 0 &&
      KR_GetAns(140200, m_nServerId, m_pAnswer, count, m_nAnswerBytes, 0, head.nPackId) == 0 && m_pAnswer &&
      count > 0) {
    const int bytes = count * (int)sizeof(CKROptionAnsFun0200);
    if (bytes > m_nAnswerBytes) m_nAnswerBytes = bytes;  // the buffer the pipe handed back holds at least this
    m_nAnswerRows = count;
  }
  const CKROptionAnsFun0200* rows = reinterpret_cast<const CKROptionAnsFun0200*>(m_pAnswer);
  if (m_nAnswerRows > 0) LogOrderAnswers(m_nAnswerRows, rows, kLegOrderModule);
  // With parts or the link lost, the orders may or may not have reached the other side. That is
  // kept apart from a refusal, which is any other result but 0.
  const bool unknown = head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST;
  const std::vector<CKROptionReqFun0200> lost =
      m_waiting.Answered(head.nPackId, unknown, head.nResult != 0 && !unknown, m_nAnswerRows > 0 ? rows : nullptr,
                         m_nAnswerRows);
  // If no leg of the package is still waited for, a lost link leaves nothing to warn about and the
  // answer is handled in the normal way below.
  if (unknown && !lost.empty()) {
    // The legs still waited for are named, to be looked up in 当日委托.
    const std::string text = krhold::UnknownOrdersText(lost);
    KR_AddLogInfo(kLegOrderModule, 6, "%s", text.c_str());
    KR_QueryPlayTradeSound(krquery::kSoundOrderFailed);
    if (owner && owner->GetSafeHwnd())
      owner->MessageBox(text.c_str(), "提示", MB_OK | MB_ICONWARNING);
    else
      AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING);
    return 1;
  }
  // The sound and the boxes are decided first, then played and shown here; MessageBox holds this
  // loop until the user closes each box.
  const krbuilder::AnswerPlan plan = krbuilder::PlanOrderAnswer(head.nResult, rows, m_nAnswerRows, successTip, head.szResult);
  KR_QueryPlayTradeSound(plan.sound);
  int shown = 0;
  for (const krbuilder::AnswerBox& b : plan.boxes) {
    const UINT type = MB_OK | (b.error ? MB_ICONERROR : 0);
    if (owner && owner->GetSafeHwnd())
      owner->MessageBox(b.text.c_str(), b.caption.c_str(), type);
    else
      AfxMessageBox(b.text.c_str(), type);
    ++shown;
  }
  return shown;
}
