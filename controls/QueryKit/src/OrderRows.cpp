// The order-row helpers of the query panes: account fields and references, the terminal's MAC text, sounds
// and log lines.
#include <cstring>

#include "KrAdapterMac.h"
#include "KrOrderRef.h"
#include "KrQueryKit.h"
// clang-format off
#include <mmsystem.h>
// clang-format on
#include "LogSink.h"
#include "ToolBox.h"

void KR_QueryGetTerminalMac(char mac[13]) {
  KRComBaseTool_GetAdapterMacRule("127.0.0.1", KR_ADAPTER_FALLBACK_IP_GATEWAY, mac, 13);
}

CKR_QueryOrderRows::CKR_QueryOrderRows() : m_bMacRead(false), m_nCounter(0) {
  std::memset(m_szMac, 0, sizeof m_szMac);
  std::memset(m_szRef, 0, sizeof m_szRef);
}

void CKR_QueryOrderRows::MakeOrderRef(char ref[24]) {
  if (!m_bMacRead) {
    if (m_bOwnRule)
      KRComBaseTool_GetAdapterMacRule(m_szMatchIp[0] ? m_szMatchIp : nullptr, m_nFallbackRule, m_szMac, sizeof m_szMac);
    else
      KR_QueryGetTerminalMac(m_szMac);
    m_bMacRead = true;
  }
  std::memset(m_szRef, 0, sizeof m_szRef);
  KRComBaseTool_MakeOrderRef(m_szMac, &m_nCounter, m_nYearBase, m_szRef, sizeof m_szRef);
  std::memcpy(ref, m_szRef, sizeof m_szRef);
}

void CKR_QueryOrderRows::SetAdapterRule(const char* matchIp, int fallbackRule) {
  m_bOwnRule = true;
  std::memset(m_szMatchIp, 0, sizeof m_szMatchIp);
  if (matchIp) std::strncpy(m_szMatchIp, matchIp, sizeof m_szMatchIp - 1);
  m_nFallbackRule = fallbackRule;
  m_bMacRead = false;
}

bool CKR_QueryOrderRows::FillAccount(CKR_QueryPaneBase& pane, CKROptionReqFun0200& row) {
  // The login block of the server there is now: one kept from a server that has ended is found again. With no
  // server there the kept block stays, and the send to no server fails where the trader sees it.
  if ((!pane.LoginBlock() || pane.OptionServer() < 0) && !pane.FindOptionServer() && !pane.LoginBlock())
    return false;
  int count = 0;
  const char* records = pane.AccountRecords(count);
  return krquery::FillOrderAccount(row, pane.LoginBlock(), records, count, m_szRef);
}

bool KR_QueryPlayTradeSound(int kind) {
  const KR_QueryKitCalls calls = KR_QueryKitBound();
  std::vector<char> record;
  if (!calls.FirstDefaultParam || !calls.FirstDefaultParam(&record) || record.size() < krquery::kDefaultParamSize)
    return false;
  const std::string path = krquery::SoundPath(record.data(), kind);
  return !path.empty() && AfxPlaySound(path.c_str(), SND_FILENAME | SND_ASYNC) != FALSE;
}

void KR_QueryLogEntrustOrder(const CKROptionReqFun0200& row, const char* contractName, int decimals, int textSet) {
  const std::string line = krquery::EntrustOrderLine(row, contractName, decimals, textSet);
  if (!line.empty()) KR_AddLogInfo(krquery::ModuleOf(textSet), 2, "%s", line.c_str());
}

void KR_QueryLogEntrustAnswer(int count, const CKROptionAnsFun0200* rows) {
  for (const std::string& line : krquery::EntrustAnswerLines(rows, count)) KR_AddLogInfo(50001, 7, "%s", line.c_str());
}

void KR_QueryLogCancelAnswer(int count, const CKROptionAnsFun0201* rows) {
  for (const std::string& line : krquery::CancelAnswerLines(rows, count)) KR_AddLogInfo(50001, 7, "%s", line.c_str());
}

__KR_ReqHead_Normal KrQueryMarketHead(int kind, int count, int size, HWND wnd) {
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);
  return KrMarketHeadOne(kind, count, size, HandleToLong(wnd), (int)date, (int)time);
}
