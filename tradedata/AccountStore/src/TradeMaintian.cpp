// The base of the queries a trade server keeps fresh: subscriptions and notices. The polling rules,
// the answers and the copy-out belong to each query.
#include "KrAfx.h"

#include <algorithm>
#include <cstring>

#include "AccountStoreCore.h"
#include "KrPostedHeads.h"
#include "ToolBox.h"

CKR_TradeMaintian::CKR_TradeMaintian(int funNo)
    : m_pStockLogin(nullptr), m_pOptionLogin(nullptr), m_pLink(nullptr), m_nFunNo(funNo), m_nReqMarker(0),
      m_nPollInterval(250), m_nIntervalStep(250), m_nLastPoll(0), m_nLastSend(0), m_nServerId(0) {
  InitializeCriticalSection(&m_csWnds);
  InitializeCriticalSection(&m_csPending);
  InitializeCriticalSection(&m_csRows);
  std::memset(&m_reqHead, 0, sizeof m_reqHead);
  std::memset(&m_ansHead, 0, sizeof m_ansHead);
  m_reqHead.nHeadSize = sizeof m_reqHead;
  m_ansHead.nHeadSize = sizeof m_ansHead;
  // A window told before the first answer still reads which query it is.
  m_ansHead.nServiceType = KR_SERVICE_TRADE;
  m_ansHead.nFunNo = funNo;
  std::memset(m_accountBlock, 0, sizeof m_accountBlock);
}

CKR_TradeMaintian::~CKR_TradeMaintian() {
  DeleteCriticalSection(&m_csRows);
  DeleteCriticalSection(&m_csPending);
  DeleteCriticalSection(&m_csWnds);
}

void CKR_TradeMaintian::OnPoll(int) {}
void CKR_TradeMaintian::OnAnswer(KR_struAnsPack*) {}
int CKR_TradeMaintian::GetAnsData(__KR_AnsHead_Normal*, int, char*&, int&, int) { return 0; }
int CKR_TradeMaintian::GetMaintainData(char*&, int&, int) { return 0; }

void CKR_TradeMaintian::Bind(KR_struTradeLoginInfo* stockLogin, KR_struTradeLoginInfo* optionLogin,
                             IKR_TradeLink* link) {
  m_pStockLogin = stockLogin;
  m_pOptionLogin = optionLogin;
  m_pLink = link;
  m_nReqMarker = KR_SERVICE_TRADE;
  const KR_struTradeLoginInfo* login = optionLogin ? optionLogin : stockLogin;
  std::memset(m_accountBlock, 0, sizeof m_accountBlock);
  if (login && login->pLoginRows && login->nLoginCount > 0)
    std::memcpy(m_accountBlock, login->pLoginRows, sizeof m_accountBlock);
}

void CKR_TradeMaintian::ListenWindow(HWND wnd) {
  CKRCriticalLock lock(m_csWnds);
  auto it = std::lower_bound(m_wnds.begin(), m_wnds.end(), wnd);
  if (it == m_wnds.end() || *it != wnd) m_wnds.insert(it, wnd);
}

void CKR_TradeMaintian::AddWindow(HWND wnd) {
  ListenWindow(wnd);
  // Before the query is bound the window is only recorded; it hears of the rows with the next poll.
  if (m_pLink) OnPoll(10000);
}

std::vector<HWND> CKR_TradeMaintian::Windows() {
  CKRCriticalLock lock(m_csWnds);
  return m_wnds;
}

int CKR_TradeMaintian::NotifyWindows() {
  int posted = 0;
  InterlockedIncrement(&m_nNotices);
  CKRCriticalLock lock(m_csWnds);
  for (auto it = m_wnds.begin(); it != m_wnds.end();) {
    // A handle that is no window any more goes: Windows hands the number out again to another window.
    if (!IsWindow(*it)) {
      it = m_wnds.erase(it);
      continue;
    }
    // Each window gets a registered copy: the query may change its head or end before the window reads.
    if (KR_PostAnsHead(*it, WM_KR_TRADEANSWER_MSG, &m_ansHead)) ++posted;
    ++it;
  }
  return posted;
}
