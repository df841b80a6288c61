// The stock hot-key window's query area and its plain panes. See KrSkdQueryWnd.h.
#include <string.h>

#include "KrDialogExt.h"
#include "KrSkdQueryWnd.h"
#include "KrStockKeyDesk.h"
#include "KrTradePipe.h"
#include "KrErrorLog.h"
#include "LogSink.h"

namespace skd {

namespace {

// Shows four trade queries (cancellable orders, orders, fills, positions) as grids on two tab
// strips, one above the other. Each pane looks up a trade server, sends its query with the first
// login row and returns at once; the answer message later makes it fetch the rows and hand them to
// its grid. A timer watches the held server and repeats the query when another server or a new
// login takes its place. The row buffers belong to the pane and are emptied when a load fails.
const COLORREF kPaneBack = RGB(219, 217, 218);
const int kQueryLevelError = 6;

// The log texts of each pane's query: request not sent, answer with an error.
struct PaneLog {
  const char* sendFn;
  const char* sendText;
  int sendLine;
  const char* answerFn;
  const char* answerText;
  int answerLine;
};
// Picked by m_nPane, so the entries must stay in the order of the pane numbers. Each send text is
// formatted with one int and each answer text with one string; a changed text must keep that
// placeholder.
const PaneLog kLogs[] = {
    {"CancelBoard::ReqCancelData", "请求可撤单数据失败![%d]", 451, "CancelBoard::OnMsgKRTradeCenter", "查询可撤单数据失败[%s]",
     520},
    {"CKR_EntrustQueryWnd::ReqEntrustData", "发送请求委托数据指令失败![%d]", 280, "CKR_EntrustQueryWnd::OnMsgKRTradeCenter",
     "查询委托数据失败[%s]", 311},
    {"CKR_BusinessQueryWnd::ReqBusinessData", "发送请求成交数据指令失败![%d]", 281,
     "CKR_BusinessQueryWnd::OnMsgKRTradeCenter", "查询成交数据失败[%s]", 313},
    {"CKR_PositionQueryWnd::ReqPositionData", "发送请求持仓数据指令失败![%d]", 240,
     "CKR_PositionQueryWnd::OnMsgKRTradeCenter", "查询持仓数据失败[%s]", 271},
};

// The buffer takes 511 characters and the terminator; vsnprintf cuts a longer text rather than
// overrunning it.
void QueryLog(const char* fn, int line, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  KR_AddErrorLog(KR_SKD_LOG_MODULE, kQueryLevelError, fn, line, text);
}

}  // namespace

// ---- the panes ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSkdQueryPane, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_MESSAGE(KR_SKD_TRADE_ANSWER, OnTradeAnswer)
  ON_MESSAGE(WM_USER + 31477, OnRefresh)
  ON_MESSAGE(WM_USER + 31482, OnRefresh)
  ON_MESSAGE(WM_USER + 31483, OnRefresh)
  ON_MESSAGE(WM_USER + 31484, OnRefresh)
END_MESSAGE_MAP()

CSkdQueryPane::CSkdQueryPane(int pane) : m_nPane(pane), m_info(krskd::PaneOf(pane)) {
  m_nHeads = krskd::PaneHeads(pane, m_heads);
}

CSkdQueryPane::~CSkdQueryPane() {
  KR_ZIVeravFreeAccountInfo(m_pServers, m_nServers);
  delete[] m_pRequest;
  FreeRows();
}

// Pointers and counts are cleared together, so the next load starts from an empty state. The grid
// was given m_pRows, so after a call outside the destructor it has to be given new or null data,
// as OnTimer and OnTradeAnswer do.
void CSkdQueryPane::FreeRows() {
  delete[] m_pRows;
  m_pRows = nullptr;
  m_nRows = m_nRowBytes = 0;
  delete[] m_pLocal;
  m_pLocal = nullptr;
  m_nLocal = m_nLocalBytes = 0;
}

// Returning -1 makes the window's creation fail, which in turn stops CKR_QueryWnd::OnCreate.
int CSkdQueryPane::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  BeforeGrid();
  if (!m_grid.Create(CRect(0, 0, 0, 0), this, m_info.gridId, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN)) return -1;
  m_grid.SetKind(m_info.kind);
  m_grid.SetVirtualMode(m_info.virtualGrid ? TRUE : FALSE);
  if (m_nPane == krskd::kPaneCancel) {
    // Light alternating rows: the stock grid's yellow and olive texts, made for its black body, cannot be read
    // on them; the texts are black as in the other panes, the coded columns keep their own colours.
    m_grid.SetDefaultCellType(RUNTIME_CLASS(CKR_DefGridCell));
    for (BOOL fixedColumn : {FALSE, TRUE})
      if (CGridDefaultCell* cell = m_grid.GetDefaultCell(FALSE, fixedColumn)) cell->SetTextClr(RGB(0, 0, 0));
  }
  m_grid.SetHeadInfo(m_heads, m_nHeads, m_info.rowSize);
  // Has to follow SetHeadInfo, which gives the grid the columns this loop walks. It starts at the
  // fixed column count in force before m_info.fixedColumns is applied below.
  if (m_nPane == krskd::kPaneCancel && m_grid.GetRowCount() > 0)
    for (int c = m_grid.GetFixedColumnCount(); c < m_grid.GetColumnCount(); ++c)
      m_grid.SetCellType(0, c, RUNTIME_CLASS(CKR_HeadGridCell));
  m_grid.SetFixedColumnCount(m_info.fixedColumns);
  // A negative sortColumn leaves the grid without a preset sort; otherwise the rows start in
  // descending order.
  if (m_info.sortColumn >= 0) {
    m_grid.SetSortColumn(m_info.sortColumn);
    m_grid.SetSortAscending(FALSE);
  }
  PickTradeServer();
  if (m_nServerId != -1) SendQuery();
  AfterQuery();
  SetTimer(KR_SKD_SERVER_TIMER, KR_SKD_SERVER_MS, nullptr);
  return 0;
}

void CSkdQueryPane::PickTradeServer() {
  KR_ZIVeravFreeAccountInfo(m_pServers, m_nServers);
  // The first stock or credit server, its account logged in or not.
  m_nServerId = KrStockFindTradeServer(m_pServers, m_nServers, &m_nServerIndex, kStockOrCreditServer, false);
  const CKRZIVeravServerAccountInfo* s = Server();
  // The account is read from byte 24 of the first login row, at most 16 bytes, so a name filling
  // all 16 needs no terminator. Without a login row the earlier account stays. LoadQueryRows uses
  // it to find the local orders.
  if (m_nPane != krskd::kPanePositions && s && s->pLoginRows && s->nLoginCount > 0)
    m_strAccount = CString(s->pLoginRows + 24, (int)strnlen(s->pLoginRows + 24, 16));
}

// True only when the pane should ask again. With server 5 held and stale, finding 7 gives true,
// and so does finding 5 again if it has gained a login row; finding 5 with no such change gives
// false.
bool CSkdQueryPane::HoldTradeServer() {
  const bool hadLogin = LoginRow() != nullptr;
  if (!KrStockTradeServerStale(m_nServerId, hadLogin)) return false;
  const int held = m_nServerId;
  PickTradeServer();
  // None there now: the ended one stays held, so a cancel meets its refusal in a box rather than silence.
  if (m_nServerId == -1) {
    m_nServerId = held;
    return false;
  }
  return m_nServerId != held || (!hadLogin && LoginRow() != nullptr);
}

void CSkdQueryPane::OnTimer(UINT_PTR id) {
  if (id != KR_SKD_SERVER_TIMER) {
    CWnd::OnTimer(id);
    return;
  }
  // A server found anew is asked for the pane's list: the rows of the one that ended end with it.
  if (HoldTradeServer()) {
    FreeRows();
    if (m_grid.m_hWnd) m_grid.SetGridCtrlData(nullptr, 0);
    SendQuery();
  }
}

// An index outside the list, such as -1, gives null, so callers test the result instead of the
// index.
const CKRZIVeravServerAccountInfo* CSkdQueryPane::Server() const {
  return m_nServerIndex >= 0 && m_nServerIndex < m_nServers ? &m_pServers[m_nServerIndex] : nullptr;
}

// The pointer leads into the account list that PickTradeServer frees, so it must not be kept
// across a HoldTradeServer call. SendQuery therefore fetches it after that call.
const char* CSkdQueryPane::LoginRow() const {
  const CKRZIVeravServerAccountInfo* s = Server();
  return s && s->pLoginRows && s->nLoginCount > 0 ? s->pLoginRows : nullptr;
}

// Returns 0 when there is no server or login row and nothing was sent, and a negative value,
// logged here, when sending fails. The rows arrive later through OnTradeAnswer.
int CSkdQueryPane::SendQuery() {
  HoldTradeServer();
  const char* login = LoginRow();
  if (m_nServerId == -1 || !login) return 0;
  if (!m_pRequest) m_pRequest = new char[m_info.requestSize];
  m_nRequestRows = 1;
  memset(m_pRequest, 0, m_info.requestSize);
  memcpy(m_pRequest, login, 220);
  memset(m_pRequest + 220, 0, 4);
  m_pRequest[m_info.requestZeroAt] = '0';
  // Five slots are passed but only the first is used: one row of requestSize bytes.
  int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {m_info.requestSize, 0, 0, 0, 0};
  const int r = KR_SendRequest(m_hWnd, m_info.funNo, KR_SKD_TRADE_ANSWER, m_nServerId, m_pRequest, 1, counts, 5,
                               sizes, 5);
  if (r < 0) QueryLog(kLogs[m_nPane].sendFn, kLogs[m_nPane].sendLine, kLogs[m_nPane].sendText, r);
  return r;
}

void CSkdQueryPane::LoadQueryRows() {
  if (m_nServerId == -1) return;
  // In this mode only orders found in the local data are shown. The account is copied into a
  // writable, terminated buffer because the call takes a char pointer that is not const. No local
  // rows means an empty pane, not an unfiltered list.
  if (OwnOrdersMode()) {
    std::string account = (LPCSTR)m_strAccount;
    std::vector<char> name(account.begin(), account.end());
    name.push_back(0);
    if (KR_ZIVeravGetLocalData(110200, name.data(), m_pLocal, m_nLocal, m_nLocalBytes) != 0 || !m_pLocal ||
        m_nLocal <= 0) {
      FreeRows();
      return;
    }
    const int localBytes = m_nLocal * (int)sizeof(CKRStockAnsFun0200);
    if (localBytes > m_nLocalBytes) m_nLocalBytes = localBytes;
  }
  if (KR_ZIVeravGetMaintianData(m_nServerId, m_info.funNo, m_pRows, m_nRows, m_nRowBytes) != 0 || !m_pRows ||
      m_nRows <= 0) {
    FreeRows();
    return;
  }
  // The byte count is raised to cover the rows received: 3 rows of 400 bytes lift a smaller value
  // to 1200.
  if (m_nRows * m_info.rowSize > m_nRowBytes) m_nRowBytes = m_nRows * m_info.rowSize;
  if (!OwnOrdersMode()) return;
  const std::unordered_set<std::string> local =
      krskd::LocalNumbers(reinterpret_cast<const CKRStockAnsFun0200*>(m_pLocal), m_nLocal);
  const std::vector<const char*> own = krskd::OwnRows(m_pRows, m_nRows, m_info.rowSize, 180, local);
  // Moved to the front in their order: each kept row lies at or after its new place.
  int at = 0;
  for (const char* row : own) {
    char* to = m_pRows + (size_t)at * m_info.rowSize;
    if (to != row) memmove(to, row, m_info.rowSize);
    ++at;
  }
  // Only the count shrinks, while the buffer and its byte count stay. If rows 1 and 3 of 0 to 3
  // are kept, they end up at 0 and 1 and the count becomes 2.
  m_nRows = at;
}

LRESULT CSkdQueryPane::OnTradeAnswer(WPARAM wp, LPARAM) {
  if (!wp) return 1;
  __KR_AnsHead_Normal head;
  memcpy(&head, reinterpret_cast<const void*>(wp), sizeof head);  // the layer's copy: read, never freed
  // Answers to other requests go to OtherAnswer and do not reload this pane's list.
  if (head.nFunNo != m_info.funNo) {
    OtherAnswer(head);
    return 1;
  }
  // A failed query is only logged; the rows already shown stay.
  if (head.nResult != 0) {
    QueryLog(kLogs[m_nPane].answerFn, kLogs[m_nPane].answerLine, kLogs[m_nPane].answerText,
             std::string(head.szResult, strnlen(head.szResult, sizeof head.szResult)).c_str());
    return 1;
  }
  LoadQueryRows();
  if (m_grid.m_hWnd) {
    if (m_pRows && m_nRows > 0)
      m_grid.SetGridCtrlData(m_pRows, m_nRows);
    else
      m_grid.SetGridCtrlData(nullptr, 0);
  }
  AfterReload();
  return 1;
}

// Four user messages share this handler. It only sends the query, so the old rows stay visible
// until the answer comes.
LRESULT CSkdQueryPane::OnRefresh(WPARAM, LPARAM) {
  SendQuery();
  return 1;
}

void CSkdQueryPane::PlaceChildren(const CRect& client) {
  if (m_grid.m_hWnd) m_grid.MoveWindow(&client);
}

void CSkdQueryPane::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  CRect client;
  GetClientRect(&client);
  PlaceChildren(client);
}

void CSkdQueryPane::OnPaint() {
  CPaintDC paint(this);
  CKR_MemDC dc(&paint);
  dc.SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kPaneBack);
}

// The switch is read at each call, so a changed setting counts from the next load. The window
// reads the settings file before it creates this area.
bool CKR_EntrustQueryWnd::OwnOrdersMode() const { return KrSkdSwitches().entrustQuery; }
bool CKR_BusinessQueryWnd::OwnOrdersMode() const { return KrSkdSwitches().businessQuery; }

// ---- the area -------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_QueryWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKR_QueryWnd::CKR_QueryWnd() {}
CKR_QueryWnd::~CKR_QueryWnd() {}

// WM_CREATE is handled inside this call, so on success both strips and all four panes exist and
// have tried their first query.
BOOL CKR_QueryWnd::CreateArea(CWnd* parent, const RECT& rc) {
  return CWnd::Create(nullptr, "查询", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, parent, KR_IDC_SKD_QUERY);
}

int CKR_QueryWnd::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  const CRect none(0, 0, 0, 0);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  m_upper.SetStyle(KR_TAB_TOP);
  if (!m_upper.Create(none, this, KR_IDC_SKD_UPPER_TABS)) return -1;
  m_upper.SetStripFill(kPaneBack);
  if (!m_cancel.Create(nullptr, "可撤单", style, none, &m_upper, KR_IDC_SKD_PANE_CANCEL)) return -1;
  if (!m_orders.Create(nullptr, "委托", style, none, &m_upper, KR_IDC_SKD_PANE_ORDERS)) return -1;
  m_upper.AddPage(&m_cancel, "可撤单");
  m_upper.AddPage(&m_orders, "委托");
  // Page 0 must remain the cancel pane: FrontCancelPage and the hot keys rely on that index.
  m_upper.SetActivePage(0);
  m_upper.Relayout();
  if (!m_lower.Create(none, this, KR_IDC_SKD_LOWER_TABS)) return -1;
  m_lower.SetStripFill(kPaneBack);
  if (!m_fills.Create(nullptr, "成交", style, none, &m_lower, KR_IDC_SKD_PANE_FILLS)) return -1;
  if (!m_positions.Create(nullptr, "持仓", style, none, &m_lower, KR_IDC_SKD_PANE_POSITIONS)) return -1;
  m_lower.AddPage(&m_fills, "成交");
  m_lower.AddPage(&m_positions, "持仓");
  m_lower.SetActivePage(0);
  m_lower.Relayout();
  return 0;
}

void CKR_QueryWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  CRect c;
  GetClientRect(&c);
  const int h = krskd::UpperHeight(c.Height());
  if (m_upper.m_hWnd) m_upper.MoveWindow(c.left, c.top, c.Width(), h);
  // The lower strip takes what the upper leaves, so no gap opens: with 401 in all and 200 above,
  // it gets 201.
  if (m_lower.m_hWnd) m_lower.MoveWindow(c.left, c.top + h, c.Width(), c.Height() - h);
}

void CKR_QueryWnd::OnPaint() {
  CPaintDC paint(this);
  CKR_MemDC dc(&paint);
  dc.SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(0, 0, 0));
}

void CKR_QueryWnd::FrontCancelPage() {
  if (m_upper.GetActiveIndex() == 0) return;
  m_upper.SetActivePage(0);
  m_upper.Relayout();
  m_upper.Invalidate();
}

void CKR_QueryWnd::FocusCancelList() {
  if (!m_upper.m_hWnd) return;
  FrontCancelPage();
  CKR_SkdQueryGrid& grid = m_cancel.Grid();
  if (!m_cancel.m_hWnd || !grid.m_hWnd) return;
  grid.SetFocus();
  // The first data row follows the fixed ones, so with one heading row it is row 1. A list with
  // headings alone gets the focus but no highlight.
  if (grid.GetRowCount() > grid.GetFixedRowCount()) grid.SetRowHighLight(grid.GetFixedRowCount());
}

// The cancel page comes to the front first, so the list concerned is in view while its orders are
// cancelled.
void CKR_QueryWnd::CancelAllFromHotKey() {
  if (!m_upper.m_hWnd) return;
  FrontCancelPage();
  if (m_cancel.m_hWnd) m_cancel.AllCancelEntrust(false);
}

}  // namespace skd
