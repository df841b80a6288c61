// The builder's fill and order views. See KrComboQueryViews.h.
#include "KrComboQueryViews.h"
#include "ComboHeldServers.h"
#include "ComboViewColumns.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrDialogExt.h"
#include "KrHeads.h"
#include "KrQueryKitCore.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LogSink.h"
#include "TradeRecOptionQuery.h"
#include "KrErrorLog.h"
#include "KrQueryKitLayers.h"

namespace {

const int kModule = 40009;
const int kLevelError = 6;
// Guards the layout of the query row: RequestRows sends it as raw bytes, so a change of its size
// stops the build there instead of sending a misread request.
const int kQueryRowSize = 353;

}  // namespace

// The refresh messages are missing from this map because their id depends on the instance's
// settings; WindowProc handles them. WM_KR_TRADEANSWER is the message RequestRows names for the
// reply to its request.
BEGIN_MESSAGE_MAP(CKR_ComboQueryView, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgKRTradeCenter)
END_MESSAGE_MAP()

CKR_ComboQueryView::CKR_ComboQueryView(const Setting& setting)
    : m_set(setting), m_pAccounts(nullptr), m_nAccountCount(0), m_nServerId(-1), m_nServerIndex(-1),
      m_pRows(nullptr), m_nRowBytes(0) {}

// The two arrays are released differently: the account array through the trade API's own free
// function, the row buffer with delete[], just as RefreshRows does.
CKR_ComboQueryView::~CKR_ComboQueryView() {
  KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccountCount);
  delete[] m_pRows;
}

BOOL CKR_ComboQueryView::CreateView(CWnd* parent, const CRect& rect, UINT nId) {
  return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, nId);
}

// Picks out the refresh message of this view's grid kind, 2 for the fills and otherwise the
// orders, and leaves the rest to MFC's message map.
LRESULT CKR_ComboQueryView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The grid's "刷新" arrives as its menu id.
  const UINT refresh = m_set.gridKind == 2 ? KR_COMBOQ_FILL_REFRESH : KR_COMBOQ_ORDER_REFRESH;
  if (message == refresh) return OnRefresh(wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

// Returning -1 makes the window's creation fail, so a view never exists without its grid. If no
// server is found here, no request goes out yet; the timer or a refresh can send it later.
int CKR_ComboQueryView::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_grid.Create(CRect(0, 0, 0, 0), this, m_set.gridId, WS_CHILD | WS_VISIBLE)) return -1;
  m_grid.SetBuilderTable(TRUE);
  m_grid.SetPaneKind(m_set.gridKind);
  if (GetTradeAccountInfo()) RequestRows();
  SetColumns();
  SetTimer(m_set.timer, m_set.timerMs, nullptr);
  return AfterCreate();
}

// The heads are stored in the member before their address goes to the grid, so the pointer stays
// valid after the caller's vector is gone.
void CKR_ComboQueryView::ApplyHeads(const std::vector<KRGRIDCTRL_HEAD>& heads) {
  m_heads = heads;
  m_grid.SetHeadInfo(m_heads.data(), (int)m_heads.size(), m_set.recordSize);
  m_grid.SetDefaultCellType(RUNTIME_CLASS(CKR_DefGridCell));
  SetHeadCellType(&m_grid, RUNTIME_CLASS(CKR_HeadGridCell));
  m_grid.SetFixedColumnCount(4);
  m_grid.SetSortColumn(0);
}

void CKR_ComboQueryView::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // A size message can arrive while the grid has no window yet.
  if (m_grid.m_hWnd) m_grid.MoveWindow(0, 0, cx, cy);
}

void CKR_ComboQueryView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != m_set.timer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // IsWindowVisible is also false when a parent is hidden, so a view on a hidden page neither
  // holds the server nor sends requests.
  if (!IsWindowVisible()) return;
  HoldTradeServer();
}

void CKR_ComboQueryView::OnPaint() {
  CPaintDC dc(this);
  CKR_MemDC mem(&dc);
  CRect client;
  GetClientRect(&client);
  mem.FillSolidRect(&client, RGB(235, 235, 235));
}

void CKR_ComboQueryView::LogError(const char* function, int line, const char* text) {
  KR_AddErrorLog(kModule, kLevelError, function, line, text);
}

bool CKR_ComboQueryView::GetTradeAccountInfo() {
  return krbuilder::FindOptionTradeServer(m_pAccounts, m_nAccountCount, m_nServerIndex, m_nServerId);
}

// True means the server was newly held and RequestRows has already been called, whether or not its
// send worked; OnRefresh relies on this.
bool CKR_ComboQueryView::HoldTradeServer() {
  if (!krbuilder::HoldOptionTradeServer(m_pAccounts, m_nAccountCount, m_nServerIndex, m_nServerId)) return false;
  RequestRows();
  return true;
}

// Needs a server id, an index inside the account array and at least one login row; the query is
// built from the first login row. The rows don't come back from here: the reply arrives later in
// OnMsgKRTradeCenter.
bool CKR_ComboQueryView::RequestRows() {
  const CKRZIVeravServerAccountInfo* a =
      m_pAccounts && m_nServerIndex >= 0 && m_nServerIndex < m_nAccountCount ? &m_pAccounts[m_nServerIndex] : nullptr;
  if (m_nServerId < 0 || !a || !a->pLoginRows || a->nLoginCount <= 0) {
    LogError(m_set.requestName, __LINE__, m_set.prepareError);
    return false;
  }
  CKROptionReqFun0303 row = krquery::QueryRow(a->pLoginRows, 0);
  row.cDirection = '0';
  static_assert(sizeof row == kQueryRowSize, "query row");
  if (KR_SendRequest(m_hWnd, m_set.function, WM_KR_TRADEANSWER, m_nServerId, reinterpret_cast<char*>(&row), 1,
                     nullptr, 0, nullptr, 0) < 0) {
    LogError(m_set.requestName, __LINE__, m_set.sendError);
    return false;
  }
  return true;
}

LRESULT CKR_ComboQueryView::OnRefresh(WPARAM, LPARAM) {
  // HoldTradeServer requests the rows itself when it succeeds, so asking again in that case would
  // send the query twice.
  if (!HoldTradeServer()) RequestRows();
  return 0;
}

// wParam is the address of the answer's head, which is copied into a local before use. A failed
// answer returns before RefreshRows, so the rows already shown stay in the grid.
LRESULT CKR_ComboQueryView::OnMsgKRTradeCenter(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);
  if (head.nFunNo != m_set.function) return 1;
  if (head.nResult != 0) {
    // The result text may fill its field without a terminator; the extra zero byte ends it.
    char text[sizeof head.szResult + 1] = {};
    std::memcpy(text, head.szResult, sizeof head.szResult);
    if (text[0]) {
      char line[sizeof text + 4];
      std::snprintf(line, sizeof line, "[%s]", text);
      LogError(m_set.answerName, __LINE__, line);
    }
    return 1;
  }
  RefreshRows();
  return 1;
}

// Fetches the rows for the view's function, filters them in place and hands the buffer to the
// grid. A failure or an empty result clears the grid and drops the buffer with its byte count, so
// pointer and size stay in step.
void CKR_ComboQueryView::RefreshRows() {
  if (m_nServerId < 0) return;
  int count = 0;
  const int r = KR_ZIVeravGetMaintianData(m_nServerId, m_set.function, m_pRows, count, m_nRowBytes);
  if (r != 0 || !m_pRows || count <= 0) {
    delete[] m_pRows;
    m_pRows = nullptr;
    m_nRowBytes = 0;
    m_grid.SetGridCtrlData(nullptr, 0);
    return;
  }
  // Taken before the filter lowers count, and never reduced: with 200-byte records, 10 rows give
  // 2000, and a later answer of 3 rows leaves it at 2000.
  m_nRowBytes = std::max(m_nRowBytes, count * m_set.recordSize);
  FilterRows(m_pRows, count);
  m_grid.SetGridCtrlData(count > 0 ? m_pRows : nullptr, count);
}

// ---- the two views ------------------------------------------------------------------------------------------

CKR_BusinessQuery::CKR_BusinessQuery()
    : CKR_ComboQueryView({140306, KR_COMBOQ_FILL_GRID, 2, KR_COMBOQ_FILL_TIMER, (int)sizeof(CKROptionAnsFun0306),
                          "CKR_BusinessQuery::ReqBusinessData", "成交查询数据准备失败", "请求成交查询数据失败", "CKR_BusinessQuery::OnMsgKRTradeCenter"}) {}

void CKR_BusinessQuery::SetColumns() { ApplyHeads(krbuilderview::DayHeadsOf(krquery::kDayFillColumns)); }

// Copies the kept fills back over the same buffer, so ShownFills must not return more bytes than
// it was given. When nothing is kept, count becomes 0 and RefreshRows passes the grid a null
// pointer.
void CKR_BusinessQuery::FilterRows(char* rows, int& count) {
  const std::vector<char> kept = krquery::ShownFills(rows, count);
  if (!kept.empty()) std::memcpy(rows, kept.data(), kept.size());
  count = (int)(kept.size() / sizeof(CKROptionAnsFun0306));
}

CKR_EntrustQuery::CKR_EntrustQuery()
    : CKR_ComboQueryView({140303, KR_COMBOQ_ORDER_GRID, 3, KR_COMBOQ_ORDER_TIMER, (int)sizeof(CKROptionAnsFun0303),
                          "CKR_EntrustQuery::ReqEntrustData", "委托查询数据准备失败", "请求委托查询数据失败", "CKR_EntrustQuery::OnMsgKRTradeCenter"}) {}

void CKR_EntrustQuery::SetColumns() { ApplyHeads(krbuilderview::DayHeadsOf(krquery::kDayOrderColumns)); }
