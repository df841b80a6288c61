// The pane base of the query panes.
#include <cstring>

#include <mutex>
#include <string>
#include "KrQueryKit.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LogSink.h"
#include "KrErrorLog.h"

IMPLEMENT_DYNCREATE(CKR_QueryPaneBase, CWnd)

BEGIN_MESSAGE_MAP(CKR_QueryPaneBase, CWnd)
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

namespace {
const COLORREF kPaneBack = RGB(239, 239, 239);
const COLORREF kPaneTextBack = RGB(229, 221, 207);
const int kPaneListId = 1001;
}  // namespace

CKR_QueryPaneBase::CKR_QueryPaneBase() : m_nServer(-1), m_pAnswer(nullptr), m_nAnswerBytes(0), m_nAnswerRows(0), m_nRowSize(0) {}

CKR_QueryPaneBase::~CKR_QueryPaneBase() {
  delete[] m_pAnswer;
  m_pAnswer = nullptr;
}

namespace {
std::mutex g_callsLock;
KR_QueryKitCalls g_calls = {nullptr, nullptr, nullptr};
}  // namespace

void KR_BindQueryKit(const KR_QueryKitCalls& calls) {
  std::lock_guard<std::mutex> g(g_callsLock);
  g_calls = calls;
}

KR_QueryKitCalls KR_QueryKitBound() {
  std::lock_guard<std::mutex> g(g_callsLock);
  return g_calls;
}

int CKR_QueryPaneBase::OptionServer() const {
  if (m_nServer < 0) return -1;
  // Only a server the layer knew when it was found can end; one it never knew is kept (the pipe refuses it).
  const KR_QueryKitCalls calls = KR_QueryKitBound();
  if (!calls.ServerState || !m_bServerKnown) return m_nServer;
  return KrHeldServerStale(m_nServer, calls.ServerState, !m_login.empty()) ? -1 : m_nServer;
}

bool CKR_QueryPaneBase::FindOptionServer() {
  const KR_QueryKitCalls calls = KR_QueryKitBound();
  int server = -1;
  std::vector<char> login, accounts;
  if (!calls.FindTradeServer || !calls.FindTradeServer(kOptionTradeType, &server, &login, &accounts)) return false;
  m_nServer = server;
  int state = -1;
  m_bServerKnown = calls.ServerState && calls.ServerState(server, state) != -1;
  m_login.swap(login);
  if (m_login.size() < (size_t)krquery::kLoginBlockSize) m_login.clear();
  m_accounts.swap(accounts);
  return !m_login.empty();
}

const char* CKR_QueryPaneBase::AccountRecords(int& count) const {
  count = (int)(m_accounts.size() / krquery::kAccountRecordSize);
  return count ? m_accounts.data() : nullptr;
}

int CKR_QueryPaneBase::FindMarketServer(int type) {
  CKRRADorivuServerAccountInfo* list = nullptr;
  int count = 0;
  int handle = -1;
  if (KR_RADorivuGetServerAccoutInfo(list, count, 0) == 0 && list) {
    for (int i = 0; i < count; ++i)
      if (list[i].nType == type) {
        handle = list[i].nHandle;
        break;
      }
  }
  delete[] list;
  return handle;
}

int CKR_QueryPaneBase::HoldMarketServer(int held, int type) {
  return KrHeldServerStale(held, &KR_RADorivuGetServerState) ? FindMarketServer(type) : held;
}

int CKR_QueryPaneBase::TakeAnswer(WPARAM wParam, int funNo) {
  if (!wParam) return -1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the head is the layer's: copied
  if (head.nFunNo != funNo || m_nServer < 0) return -1;
  const __int64 packId = head.nPackId;
  if (head.nResult == 0) {
    const int count = ReadRows(funNo, packId);
    m_nShownPack = packId;
    return count;
  }
  // A failure: the rows of the parts that came before it (with the head, or already taken under the same
  // pack id) are shown, never as a complete list. A kept query's notice (pack id 0) names no answer.
  if (packId == 0) return -1;
  const bool shown = packId == m_nShownPack;
  const int shownRows = m_nAnswerRows;
  int count = ReadRows(funNo, packId);  // also frees the layer's copy of the failed answer
  if (count <= 0) {
    m_nAnswerRows = shownRows;  // an empty read leaves the buffer as it was
    if (!shown) return -1;      // failed as a whole: the pane's list stays as it is
    count = shownRows;
  }
  m_nShownPack = packId;
  ReportIncomplete(head);
  return count;
}

void CKR_QueryPaneBase::ReportIncomplete(const __KR_AnsHead_Normal& head) {
  const __int64 packId = head.nPackId;
  const std::string text = std::string(head.szResult, strnlen(head.szResult, sizeof head.szResult));
  if (packId == m_nIncompletePack) return;  // told once per answer
  m_nIncompletePack = packId;
  KR_ADD_ERROR_LOGF(50001, 6, "CKR_QueryPaneBase::TakeAnswer", __LINE__, "查询结果不完整[%d][%s]", (int)head.nFunNo,
                    text.c_str());
  const std::string tip = "查询结果不完整: " + text;
  MessageBox(tip.c_str(), "提示", MB_OK | MB_ICONWARNING);
}

int CKR_QueryPaneBase::ReadRows(int funNo, __int64 packId) {
  int count = 0;
  char* before = m_pAnswer;
  if (KR_GetAns(funNo, m_nServer, m_pAnswer, count, m_nAnswerBytes, 0, packId) != 0 || !m_pAnswer) count = 0;
  // A new block holds exactly the rows it was made for; a reused one keeps its size.
  if (m_pAnswer != before) m_nAnswerBytes = m_pAnswer ? count * m_nRowSize : 0;
  m_nAnswerRows = count;
  return count;
}

int CKR_QueryPaneBase::ReadKeptRows(int funNo) {
  if (m_nServer < 0) return 0;
  return ReadRows(funNo, 0);
}

bool CKR_QueryPaneBase::SendTradeRequest(int funNo, char* rows, int count, int* counts, int nCounts, int* sizes,
                                         int nSizes) {
  if (m_nServer < 0 || !m_hWnd) return false;
  const long long pack =
      KR_SendRequest(m_hWnd, funNo, WM_KR_TRADEANSWER, m_nServer, rows, count, counts, nCounts, sizes, nSizes);
  if (pack > 0) m_llLastPack = pack;
  return pack > 0;
}

bool CKR_QueryPaneBase::CreateList(int kind, KRLISTCTRL_HEAD* heads, int count, int recordSize, bool virtualList) {
  CRect rc;
  GetClientRect(&rc);
  const DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | (virtualList ? LVS_OWNERDATA : 0);
  if (!m_list.Create(style, rc, this, kPaneListId)) return false;
  m_list.ModifyExtendedStyle(0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_list.EnableSort(TRUE, TRUE);
  m_list.SetPaneKind(kind);
  m_nRowSize = recordSize;
  m_list.SetHeadDef(heads, count, recordSize, 2);
  m_list.SetBkColor(kPaneBack);
  m_list.SetTextBkColor(kPaneTextBack);
  m_list.SetListBackColor(kPaneTextBack, kPaneTextBack);
  PlaceList();
  return true;
}

void CKR_QueryPaneBase::PlaceList() {
  if (!m_list.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_list.MoveWindow(rc.left + 1, rc.top, rc.Width() - 2, rc.Height());
  m_list.ShowWindow(SW_SHOW);
}

void CKR_QueryPaneBase::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  PlaceList();
}

void CKR_QueryPaneBase::OnWindowPosChanged(WINDOWPOS* pPos) {
  CWnd::OnWindowPosChanged(pPos);
  PlaceList();
}
