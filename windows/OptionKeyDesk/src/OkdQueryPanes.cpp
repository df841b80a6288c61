// The order and fill panes of the hot-key window's query side. See KrOkdQuery.h.
#include <algorithm>
#include <cstring>

#include "KrOkdQuery.h"
#include "KrTradePipe.h"

namespace okd {

namespace {

// Shows the day's option orders and fills in two panes built on the same helpers. The order pane
// has two timers, one sending the 140303 query and one showing the rows the trade layer keeps, and
// it also shows an answer as it arrives. The fill pane sends no query: it reads the kept 140306
// rows and passes them through NewestKeptFills. In both panes the rows are raw bytes in m_rows,
// and the list is pointed at that storage, so new rows are followed by ShowPaneRows. Timer work is
// skipped while a pane is hidden or busy.
const KRLISTCTRL_HEAD kOrderColumns[] = {
    {"时间", 31002, 348, 4, 0, 60, 0, 1, 2},       {"类别", 31213, 334, 4, 0, 60, 0, 1, 2},
    {"合约名称", 31005, 132, 40, 0, 130, 0, 5, 2}, {"委托量", 31006, 352, 8, 0, 50, 0, 3, 2},
    {"成交量", 31006, 368, 8, 0, 50, 0, 3, 2},     {"撤单量", 31006, 384, 8, 0, 50, 0, 3, 2},
    {"委托价", 31216, 360, 8, 4, 60, 0, 3, 2},     {"成交均价", 31010, 376, 8, 4, 50, 0, 3, 2},
    {"委托状态", 31203, 333, 1, 0, 70, 0, 5, 2},   {"合约编码", 31005, 92, 16, 0, 80, 0, 5, 2},
    {"合同号", 31009, 260, 24, 0, 65, 0, 5, 2},    {"日期", 31001, 344, 4, 0, 80, 0, 1, 2},
    {"股东代码", 31005, 44, 16, 0, 90, 0, 5, 2},   {"序", 31000, 0, 0, 0, 30, 0, 1, 2},
};
const KRLISTCTRL_HEAD kFillColumns[] = {
    {"时间", 31002, 372, 4, 0, 60, 0, 1, 2},       {"类别", 31212, 358, 4, 0, 60, 0, 1, 2},
    {"合约名称", 31005, 132, 40, 0, 130, 0, 5, 2}, {"合同号", 31009, 260, 24, 0, 50, 0, 5, 2},
    {"成交状态", 31202, 357, 1, 0, 65, 0, 5, 2},   {"委托量", 31006, 376, 8, 0, 50, 0, 3, 2},
    {"成交量", 31006, 392, 8, 2, 50, 0, 3, 2},     {"撤单量", 31006, 408, 8, 0, 50, 0, 3, 2},
    {"委托价", 31010, 384, 8, 4, 50, 0, 3, 2},     {"成交均价", 31010, 400, 8, 4, 50, 0, 3, 2},
    {"合约编码", 31005, 92, 16, 0, 80, 0, 5, 2},   {"日期", 31001, 368, 4, 0, 80, 0, 1, 2},
    {"成交编号", 31005, 332, 24, 0, 80, 0, 5, 2},  {"序", 31000, 0, 0, 0, 30, 0, 1, 2},
};
// Both tables have exactly this many entries, and the constructors copy that many into m_heads. A
// column added to one table needs this count and the other table changed with it.
const int kColumns = 14;

// Reads the rows the trade data layer keeps (pack id 0) or an answer's rows into out; false when none came.
bool ReadPaneRows(int server, int funNo, int rowSize, __int64 packId, std::vector<char>& out) {
  char* rows = nullptr;
  int count = 0;
  // The result says only whether the call succeeded. Success without rows gives true and an empty
  // out, which lets callers empty their list.
  const bool ok = KR_GetAns(funNo, server, rows, count, 0, 0, packId) == 0;
  out.clear();
  // Both factors are widened before the multiplication, so a large count cannot overflow int.
  // Three rows of 400 bytes would give 1200 bytes, and ShowPaneRows divides by the row size to get
  // 3 back.
  if (ok && rows && count > 0) out.assign(rows, rows + (size_t)count * (size_t)rowSize);
  delete[] rows;
  return ok;
}

// Creates a pane's owner-data list with its columns.
bool CreatePaneList(CWnd* pane, CKR_ListQueryTrade& list, int id, KRLISTCTRL_HEAD* heads, int rowSize, int kind) {
  // The list starts with no size; the pane's PlaceList sizes it afterwards. A failure here makes
  // OnCreate return -1, which stops the window's creation.
  if (!list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 0, 0), pane, (UINT)id)) return false;
  list.ModifyExtendedStyle(0, LVS_EX_FULLROWSELECT);
  list.EnableSort(1, 0);
  list.SetHeadDef(heads, kColumns, rowSize, 2);
  list.SetListKind(kind);
  list.ShowWindow(SW_SHOW);
  return true;
}

void FillClient(CWnd* pane, CListCtrl& list) {
  // Does nothing until the list window exists, so a call before creation has no effect.
  if (!list.m_hWnd) return;
  CRect rc;
  pane->GetClientRect(&rc);
  list.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
}

void ShowPaneRows(CKR_ListQueryTrade& list, std::vector<char>& rows, int rowSize) {
  const int n = (int)(rows.size() / (size_t)rowSize);
  // The list is given the address of the vector's storage, so the vector must outlive this call,
  // which is why callers pass a member and not a local.
  list.SetListDataPiont(n > 0 ? rows.data() : nullptr, n);
}

}  // namespace

// ---- orders -----------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRWnd_QueryEntrust, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(KR_OKDQ_CMD_ORDER_REFRESH, OnRefresh)
  ON_MESSAGE(KR_OKDQ_ORDERS_CHANGED, OnChanged)
  ON_MESSAGE(KR_OKDQ_TRADE_ANSWER, OnTradeAnswer)
END_MESSAGE_MAP()

CKRWnd_QueryEntrust::CKRWnd_QueryEntrust() : m_bBusy(false), m_nQueries(0) {
  std::memset(m_heads, 0, sizeof m_heads);
  for (KRLISTCTRL_HEAD& h : m_heads) h.nAlign = 2;
  // Replaces the zeroed defaults above with the order columns; m_heads must have room for kColumns
  // entries.
  std::copy(kOrderColumns, kOrderColumns + kColumns, m_heads);
}

CKRWnd_QueryEntrust::~CKRWnd_QueryEntrust() {}

int CKRWnd_QueryEntrust::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  if (!CreatePaneList(this, m_qlist, kListId, m_heads, kRowSize, okdq::kListOrder)) return -1;
  PlaceList();
  // Asking and showing run on separate timers with the same period, so a slow answer does not keep
  // the kept rows from being shown.
  SetTimer(kQueryTimer, kTimerMs, nullptr);
  SetTimer(kShowTimer, kTimerMs, nullptr);
  return 0;
}

void CKRWnd_QueryEntrust::PlaceList() { FillClient(this, m_qlist); }

// Asks for the orders but shows nothing itself. It returns false without sending when there is no
// option account or no login block, and m_nQueries counts only the requests that went out.
bool CKRWnd_QueryEntrust::RequestOrders() {
  if (OptionServer() < 0 && !FindOptionServer()) return false;
  if (!LoginBlock()) return false;
  CKROptionReqFun0303 row = krquery::QueryRow(LoginBlock(), 5);
  const bool sent = SendTradeRequest(140303, reinterpret_cast<char*>(&row), 1);
  if (sent) ++m_nQueries;
  return sent;
}

void CKRWnd_QueryEntrust::ReadAndShow() {
  if (OptionServer() < 0 && !FindOptionServer()) return;  // the list keeps the last rows it was given
  // Pack id 0 selects the rows the trade layer keeps, not the answer to one particular request.
  if (ReadPaneRows(OptionServer(), 140303, kRowSize, 0, m_rows)) ShowPaneRows(m_qlist, m_rows, kRowSize);
}

void CKRWnd_QueryEntrust::OnTimer(UINT_PTR nIDEvent) {
  CKR_QueryPaneBase::OnTimer(nIDEvent);
  if ((nIDEvent != kQueryTimer && nIDEvent != kShowTimer) || !IsWindowVisible() || m_bBusy) return;
  // Set for the length of the work so that a nested tick is ignored. A return added before the
  // reset below would leave it set and stop the timer refreshes for good.
  m_bBusy = true;
  if (nIDEvent == kQueryTimer)
    RequestOrders();
  else
    ReadAndShow();
  m_bBusy = false;
}

void CKRWnd_QueryEntrust::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKR_QueryPaneBase::OnShowWindow(bShow, nStatus);
  if (!bShow) return;
  // The query goes out first, then the rows already kept are shown at once, so the pane need not
  // wait for the answer.
  RequestOrders();
  ReadAndShow();
}

LRESULT CKRWnd_QueryEntrust::OnRefresh(WPARAM, LPARAM) {
  ReadAndShow();
  return 1;
}

LRESULT CKRWnd_QueryEntrust::OnChanged(WPARAM, LPARAM) {
  // A hidden pane ignores the notice, as OnShowWindow reads the rows again. OnRefresh, an explicit
  // command, has no such check.
  if (IsWindowVisible()) ReadAndShow();
  return 1;
}

LRESULT CKRWnd_QueryEntrust::OnTradeAnswer(WPARAM wParam, LPARAM) {
  if (!wParam || OptionServer() < 0) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the layer's copy: never freed here
  // Other functions' answers arrive under the same message and are passed over here.
  if (head.nResult != 0 || head.nFunNo != 140303) return 1;  // the rows stay as they were
  // Reads by the answer's own pack id, so the rows shown are those of this reply.
  if (ReadPaneRows(OptionServer(), 140303, kRowSize, head.nPackId, m_rows)) ShowPaneRows(m_qlist, m_rows, kRowSize);
  return 1;
}

// ---- fills --------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRWnd_QueryBusiness, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(KR_OKDQ_CMD_FILL_REFRESH, OnRefresh)
  ON_MESSAGE(KR_OKDQ_FILLS_CHANGED, OnChanged)
END_MESSAGE_MAP()

CKRWnd_QueryBusiness::CKRWnd_QueryBusiness() : m_bBusy(false) {
  std::memset(m_heads, 0, sizeof m_heads);
  for (KRLISTCTRL_HEAD& h : m_heads) h.nAlign = 2;
  std::copy(kFillColumns, kFillColumns + kColumns, m_heads);
}

CKRWnd_QueryBusiness::~CKRWnd_QueryBusiness() {}

int CKRWnd_QueryBusiness::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  if (!CreatePaneList(this, m_qlist, kListId, m_heads, kRowSize, okdq::kListFill)) return -1;
  PlaceList();
  SetTimer(kTimer, kTimerMs, nullptr);
  return 0;
}

void CKRWnd_QueryBusiness::PlaceList() { FillClient(this, m_qlist); }

void CKRWnd_QueryBusiness::ReadAndShow() {
  if (OptionServer() < 0 && !FindOptionServer()) return;
  // Read into a local first: when the read fails, m_rows and the list that points into it stay as
  // they were.
  std::vector<char> rows;
  if (!ReadPaneRows(OptionServer(), 140306, kRowSize, 0, rows)) return;
  // A count of 0 empties the list.
  m_rows = okdq::NewestKeptFills(rows.data(), (int)(rows.size() / kRowSize));
  ShowPaneRows(m_qlist, m_rows, kRowSize);
}

void CKRWnd_QueryBusiness::OnTimer(UINT_PTR nIDEvent) {
  // The same guard as in the order pane, but with one timer, since there is no query to send.
  if (nIDEvent == kTimer && IsWindowVisible() && !m_bBusy) {
    m_bBusy = true;
    ReadAndShow();
    m_bBusy = false;
  }
  CKR_QueryPaneBase::OnTimer(nIDEvent);
}

void CKRWnd_QueryBusiness::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKR_QueryPaneBase::OnShowWindow(bShow, nStatus);
  // Fills the pane as soon as it is shown instead of waiting for the next tick.
  if (bShow) ReadAndShow();
}

LRESULT CKRWnd_QueryBusiness::OnRefresh(WPARAM, LPARAM) {
  ReadAndShow();
  return 1;
}

LRESULT CKRWnd_QueryBusiness::OnChanged(WPARAM, LPARAM) {
  if (IsWindowVisible()) ReadAndShow();
  return 1;
}

}  // namespace okd
