// The alert pane: the alerts of the basic information, the positions and the assignments, by kind.
#include <cstring>

#include "LogSink.h"
#include "KrQueryColumns.h"
#include "KrQuoteStore.h"
#include "KrRiskNoticeBoard.h"
#include "KrServerHeld.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "ToolBox.h"
#include "KrQueryKitCore.h"

namespace {

// Keeps one set of alert rows from three sources and lists the part of it that the chosen kind
// selects. Showing the pane and its timers look up the servers, read basic information and
// positions, and send the assignment query, whose answer arrives later as a window message. Each
// source rebuilds its rows in m_alerts and may then post a kind message to the pane itself;
// handling that message is what fills the list. Position and assignment rows are built with
// m_infos and m_index, so those two must come from the same load.
HWND g_pane = nullptr;  // the most recently created pane

const krquery::ListColumn kColumns[] = {
    {"序", 31000, 0, 0, 0, 40, 1, 2},           {"合约编码", 31005, 24, 16, 0, 90, 5, 2},
    {"交易代码", 31005, 0, 24, 0, 150, 5, 2},   {"合约简称", 31005, 40, 40, 0, 140, 5, 2},
    {"合约类型", 31214, 80, 4, 0, 70, 1, 2},    {"最后交易日", 31213, 92, 4, 0, 120, 1, 2},
    {"剩余天数", 31212, 96, 4, 0, 70, 1, 2},    {"行权交割日", 31211, 88, 4, 0, 110, 1, 2},
    {"特别提示", 31005, 113, 64, 0, 230, 5, 2},
};

// Market records of a kind from a market handle into out; whether the read succeeded with records.
template <class T>
bool ReadMarket(int handle, int kind, std::vector<T>& out, char* key = nullptr, int keys = 0) {
  if (handle < 0) return false;
  char* rows = nullptr;
  int count = 0;
  const int rc = KR_RADorivuGetMaintianData(handle, kind, rows, count, 0, key, keys, (KR_ENUM_TICKDATA)0);
  const bool ok = rc == 0 && rows && count > 0;
  // When the read fails, out keeps its previous records.
  if (ok) out.assign(reinterpret_cast<T*>(rows), reinterpret_cast<T*>(rows) + count);
  // The buffer is released here on every path, even when the read reports failure; delete[] of
  // null does nothing.
  delete[] rows;
  return ok;
}

}  // namespace

HWND KR_RiskNoticePane() { return g_pane; }

IMPLEMENT_DYNCREATE(CKRWnd_RiskPointOut, CKR_QueryPaneBase)

BEGIN_MESSAGE_MAP(CKRWnd_RiskPointOut, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_WM_DESTROY()
  ON_MESSAGE(CKRWnd_RiskPointOut::kCmdRefresh, OnMsgRefresh)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgKRTradeCenter)
END_MESSAGE_MAP()

CKRWnd_RiskPointOut::CKRWnd_RiskPointOut()
    : m_nHeads(0), m_nOptionMarket(-1), m_nStockMarket(-1), m_nKind(0), m_nAssignRequests(0), m_nAssignAnswers(0),
      m_nSubscriptions(0), m_nBasicLoads(0), m_nPositionPasses(0), m_nKindShows(0), m_nSubscribedOn(-1) {
  std::memset(m_heads, 0, sizeof m_heads);
  for (KRLISTCTRL_HEAD& h : m_heads) h.nAlign = 2;
}

CKRWnd_RiskPointOut::~CKRWnd_RiskPointOut() {}

void CKRWnd_RiskPointOut::OnDestroy() {
  // A newer pane may have taken over the handle, so it is cleared only if it is still this one.
  if (g_pane == m_hWnd) g_pane = nullptr;  // the buttons post nowhere once the pane is gone
  CKR_QueryPaneBase::OnDestroy();
}

void CKRWnd_RiskPointOut::InitListHead() { m_nHeads = krquery::MakeListHeads(m_heads, kColumns); }

int CKRWnd_RiskPointOut::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  InitListHead();
  if (!CreateList(kListKind, m_heads, m_nHeads, (int)sizeof(KrRiskAlertRow))) return -1;
  m_list.SetContractEdition(true);
  // Set only once the list exists, so a creation that fails above leaves the earlier handle in
  // place.
  g_pane = m_hWnd;
  SetTimer(kTimerAssign, kAssignPeriod, nullptr);
  return 0;
}

void CKRWnd_RiskPointOut::PlaceList() {
  if (!m_list.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_list.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height() - kListBottom);
  m_list.ShowWindow(SW_SHOW);
}

int CKRWnd_RiskPointOut::Today() {
  int date = 0;
  KRComBaseTool_GetDateMillTime(&date, nullptr);
  return date;
}

// With today 20270120, 20270127 gives 7 and 20270119 gives -1. A date of 0 or an impossible one
// such as 20270231 gives 0, the same as today.
int CKRWnd_RiskPointOut::GetRemainDays(int date) { return krrisk::RemainDays(date, Today()); }

void CKRWnd_RiskPointOut::FindTradeServer() {
  if (OptionServer() < 0 || !LoginBlock()) FindOptionServer();
}

void CKRWnd_RiskPointOut::FindMarketServers() {
  // Each market server held is looked up again once its layer no longer knows it (a switch of site, a new
  // login); the underlyings' quotes are asked again of a stock server they were not asked of.
  if (KrHeldServerStale(m_nOptionMarket, &KR_RADorivuGetServerState))
    m_nOptionMarket = FindMarketServer(kOptionMarketType);
  if (KrHeldServerStale(m_nStockMarket, &KR_RADorivuGetServerState)) m_nStockMarket = FindMarketServer(kStockMarketType);
  // m_nSubscribedOn changes only after a request was accepted, so one that failed, for instance
  // before the server was linked, is tried again at the next call.
  if (m_nStockMarket > 0 && m_nStockMarket != m_nSubscribedOn) SendMarketRequest();
}

bool CKRWnd_RiskPointOut::ReadOptionCodes() { return ReadMarket(m_nOptionMarket, 1012, m_codes); }

bool CKRWnd_RiskPointOut::ReadBasicInfo() {
  if (!ReadMarket(m_nOptionMarket, 1032, m_infos)) return false;
  // Built at once from the records just read, because the position rebuild takes both; a failed
  // read returns earlier and changes neither.
  m_index = krrisk::IndexBasics(m_infos.data(), (int)m_infos.size());
  ++m_nBasicLoads;
  return true;
}

bool CKRWnd_RiskPointOut::ReadPositions() {
  if (OptionServer() < 0) return false;
  const int count = ReadKeptRows(140302);
  if (count <= 0 || !AnswerRows()) return false;
  const CKROptionAnsFun0302* rows = reinterpret_cast<const CKROptionAnsFun0302*>(AnswerRows());
  // AnswerRows also serves the 140308 answer, so the positions are copied out for later rebuilds.
  m_positions.assign(rows, rows + count);
  return true;
}

void CKRWnd_RiskPointOut::PrepareData0308() {
  int holders = 0;
  const char* accounts = AccountRecords(holders);
  m_request = krrisk::AssignmentRequest(LoginBlock(), holders > 0 ? accounts : nullptr);
}

bool CKRWnd_RiskPointOut::SendAssignmentQuery() {
  PrepareData0308();
  // No request without the option trade server and its login block: a row without them reaches no one.
  if (OptionServer() < 0 || !LoginBlock()) return false;
  if (!SendTradeRequest(140308, m_request.data(), 1)) {
    KR_AddLogInfo(50004, 2, "风险提示：行权指派查询请求未能发出");
    return false;
  }
  ++m_nAssignRequests;
  return true;
}

void CKRWnd_RiskPointOut::ShowPane() {
  if (OptionServer() < 0 || !LoginBlock()) FindTradeServer();
  FindMarketServers();
  if (m_codes.empty()) ReadOptionCodes();
  SendAssignmentQuery();
  if (m_nOptionMarket >= 0 && ReadBasicInfo()) OnBasicInfoLoaded();
  // SetTimer with an id already in use restarts that timer, so showing or refreshing again adds
  // none.
  SetTimer(kTimerBasic, kFastPeriod, nullptr);
  SetTimer(kTimerPosition, kFastPeriod, nullptr);
  SetTimer(kTimerIdle, kFastPeriod, nullptr);
}

void CKRWnd_RiskPointOut::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKR_QueryPaneBase::OnShowWindow(bShow, nStatus);
  if (bShow) ShowPane();
}

void CKRWnd_RiskPointOut::OnTimer(UINT_PTR nIDEvent) {
  CKR_QueryPaneBase::OnTimer(nIDEvent);
  // The timers go on while the pane is hidden, but their ticks then send, read and rebuild nothing
  // here.
  if (!IsWindowVisible()) return;
  switch (nIDEvent) {
    case kTimerAssign:
      if (OptionServer() < 0 || !LoginBlock()) FindTradeServer();
      SendAssignmentQuery();
      FindMarketServers();
      if (m_codes.empty()) ReadOptionCodes();
      break;
    case kTimerBasic:
      // Retries until a load succeeds, here or in ShowPane; the next tick then finds records and
      // ends the timer.
      if (!m_infos.empty()) {
        KillTimer(kTimerBasic);
      } else {
        FindMarketServers();
        if (ReadBasicInfo()) OnBasicInfoLoaded();
      }
      break;
    case kTimerPosition:
      if (OptionServer() < 0) FindTradeServer();
      FindMarketServers();
      if (ReadPositions()) BuildPositionAlerts();
      break;
    default:
      break;
  }
}

void CKRWnd_RiskPointOut::OnBasicInfoLoaded() {
  if (m_infos.empty()) return;
  BuildBasicAlerts();
  // BuildBasicAlerts has just replaced all of m_alerts, so the position and assignment rows must
  // be added again; if the positions cannot be read now, a later rebuild does it.
  if (ReadPositions()) BuildPositionAlerts();
}

void CKRWnd_RiskPointOut::BuildBasicAlerts() {
  m_alerts = krrisk::BuildBasicAlerts(m_infos.data(), (int)m_infos.size(), Today());
  // Posts kAll whatever radio button is checked, so a new load switches the list to all alerts. As
  // the message is only queued, the position rows added next by OnBasicInfoLoaded are in the list
  // as well.
  PostMessage(WM_KR_RISKKIND(krrisk::kAll), 0, 0);
}

void CKRWnd_RiskPointOut::BuildPositionAlerts() {
  // Must come first: IsInTheMoney, called during the rebuild, looks up the underlying in
  // m_subscribed.
  SubscribeUnderlyings();
  krrisk::RebuildPositionAlerts(
      m_alerts, m_positions.data(), (int)m_positions.size(), m_assigned, m_infos.data(), m_index,
      [this](const KRMD_struOptionBasicInfo& info) { return IsInTheMoney(info); }, Today());
  ++m_nPositionPasses;
  PostCheckedKind();
}

void CKRWnd_RiskPointOut::AddAssignmentAlerts() {
  // The last answer's rows replace the previous answer's; the position rows are built again with them.
  krrisk::RebuildPositionAlerts(
      m_alerts, m_positions.data(), (int)m_positions.size(), m_assigned, m_infos.data(), m_index,
      [this](const KRMD_struOptionBasicInfo& info) { return IsInTheMoney(info); }, Today());
  PostCheckedKind();
}

// The radio buttons belong to the host dialog, not to the pane; without a parent window none
// counts as checked.
bool CKRWnd_RiskPointOut::RadioChecked(int id) {
  CWnd* host = GetParent();
  return host && host->m_hWnd && ::IsDlgButtonChecked(host->m_hWnd, id) == BST_CHECKED;
}

// Posts nothing for the kinds in between, so a position pass leaves their list alone: with button
// 3003 checked, m_alerts changes but the rows on screen stay.
void CKRWnd_RiskPointOut::PostCheckedKind() {
  if (RadioChecked(KR_IDC_RISK_FIRSTKIND))
    PostMessage(WM_KR_RISKKIND(krrisk::kAll), 0, 0);
  else if (RadioChecked(KR_IDC_RISK_LASTKIND))
    PostMessage(WM_KR_RISKKIND(krrisk::kPositions), 0, 0);
}

LRESULT CKRWnd_RiskPointOut::OnMsgKRTradeCenter(WPARAM wParam, LPARAM) {
  const int count = TakeAnswer(wParam, 140308);
  // A negative count leaves m_assigned as it was, whereas an answer with zero rows clears it.
  if (count < 0) return 1;
  const CKROptionAnsFun0308* rows = reinterpret_cast<const CKROptionAnsFun0308*>(AnswerRows());
  if (count > 0 && rows)
    m_assigned.assign(rows, rows + count);
  else
    m_assigned.clear();
  ++m_nAssignAnswers;
  // Without positions the rows wait in m_assigned until a position pass hands them to the rebuild.
  if (!m_positions.empty()) AddAssignmentAlerts();
  return 1;
}

LRESULT CKRWnd_RiskPointOut::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_KR_RISKKIND(krrisk::kAll) && message <= WM_KR_RISKKIND(krrisk::kPositions))
    return OnMsgShowKind(message, 0);
  return CKR_QueryPaneBase::WindowProc(message, wParam, lParam);
}

LRESULT CKRWnd_RiskPointOut::OnMsgShowKind(WPARAM message, LPARAM) {
  // Holds the message number, not the kind, so that OnMsgRefresh can post it again unchanged.
  // WM_USER + 103 is stored whole, while SelectKind gets 103.
  m_nKind = (int)message;
  ++m_nKindShows;
  std::vector<KrRiskAlertRow> shown = krrisk::SelectKind(m_alerts, (int)message - WM_USER);
  m_list.SetListDataPiont(shown.empty() ? nullptr : reinterpret_cast<char*>(shown.data()), (int)shown.size());
  return 1;
}

LRESULT CKRWnd_RiskPointOut::OnMsgRefresh(WPARAM, LPARAM) {
  // These two kinds query and load again; any other just repeats its message, which selects anew
  // from m_alerts. While m_nKind is 0 no kind has been shown and nothing happens.
  if (m_nKind == (int)WM_KR_RISKKIND(krrisk::kPositions) || m_nKind == (int)WM_KR_RISKKIND(krrisk::kAll)) {
    ShowPane();  // requests and rebuilds
  } else if (m_nKind) {
    PostMessage(m_nKind, 0, 0);
  }
  return 1;
}

void CKRWnd_RiskPointOut::SubscribeUnderlyings() {
  std::vector<CKRDCM_struStockMarketCode> records = krrisk::UnderlyingCodes(
      m_positions.data(), (int)m_positions.size(), m_codes.data(), (int)m_codes.size());
  // Keeps the earlier m_subscribed, which FindMarketServers needs to ask a new stock server for
  // the quotes.
  if (records.empty()) return;
  m_subscribed = records;
  SendMarketRequest();
}

void CKRWnd_RiskPointOut::SendMarketRequest() {
  if (m_nStockMarket < 0 || m_subscribed.empty()) return;
  int state = 0;
  if (!krquery::ServerLinked(KR_RADorivuGetServerState(m_nStockMarket, state))) return;
  __KR_ReqHead_Normal head =
      KrQueryMarketHead(1101, (int)m_subscribed.size(), (int)sizeof(CKRDCM_struStockMarketCode), m_hWnd);
  if (KR_RADorivuSendReqData(m_nStockMarket, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(m_subscribed.data()),
                             nullptr, nullptr, nullptr, nullptr) >= 0) {
    ++m_nSubscriptions;
    m_nSubscribedOn = m_nStockMarket;
  }
}

// Returns 0 without a stock server and -1 when the underlying is not in m_subscribed or has no
// snapshot yet; otherwise krrisk decides. A call whose underlying stands 1000 above the strike
// gives 1.
int CKRWnd_RiskPointOut::IsInTheMoney(const KRMD_struOptionBasicInfo& info) {
  // A switch of site may have ended the held server, so it is checked before each snapshot read.
  FindMarketServers();
  if (m_nStockMarket <= 0) return 0;
  CKRDCM_struStockMarketCode code;
  if (!krrisk::FindUnderlying(m_subscribed, info, &code)) return -1;
  std::vector<CKRDCM_struStockMarketData> snaps;
  if (!ReadMarket(m_nStockMarket, 1101, snaps, reinterpret_cast<char*>(&code), 1)) return -1;
  // ReadMarket succeeds only with at least one record, so the first element exists.
  return krrisk::IsInTheMoney(info, &snaps[0]);
}
