// The monitor page: candidate rows with their grid and payoff graph, the risk refresh, the quantity edit,
// the tip; orders: the open sequence, the monitored rows and their worker, the answers of the orders.
#include <winsock2.h>

#include <process.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "KrLegBook.h"
#include "KrMarketHead.h"
#include "KrOrderBoxRules.h"
#include "KrPlaybookStore.h"
#include "KrStrategyDesk.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LogSink.h"
#include "KrErrorLog.h"
#include "ToolBox.h"

namespace {

// Size in bytes of one row record: the stride handed to the grid with the headers, and the step
// SwitchMonitor uses to reach a row in the grid's raw data.
const int kRowSize = krstrategy::kRowSize;
// Milliseconds handed to the worker by StartMonitor, which runs inside OnCreate.
// SetMonitorPeriodForTest therefore has to be called before the page window is created for its
// value to be used.
DWORD g_monitorPeriod = 1500;
// Milliseconds StopMonitor gives the worker to end, in OnDestroy and in the destructor. On a
// timeout both go on, and the error log tells it.
const DWORD kMonitorStopBound = 3000;

struct Column {
  const char* title;
  int type, offset, size, decimals, width;
};
// Offset and size are byte positions in the row record: the price cell reads 4 bytes at 96, Delta
// 16 bytes at 394, and Theta follows at 410. A change of the record's layout must be followed
// here. The place of a column in this table is also used as a bare number by Draw (2 and 4),
// FigureText (7 to 13), OnEndEditCell (3) and OnCreate, so no column can be moved on its own.
const Column kColumns[14] = {
    {"操作", 31005, 0, 0, 0, 155},       {"序", 31000, 0, 0, 0, 40},
    {"品种名称", 31006, 0, 36, 0, 150},  {"交易单位", 31007, 310, 8, 0, 100},
    {"现价", 31009, 96, 4, 4, 100},      {"权利金市值", 31004, 318, 8, 2, 100},
    {"所需保证金", 31004, 326, 8, 2, 100}, {"最大收益", 31004, 334, 8, 2, 100},
    {"最大亏损", 31004, 342, 8, 2, 100}, {"Delta", 31004, 394, 16, 4, 100},
    {"Theta", 31004, 410, 16, 4, 100},   {"Gamma", 31004, 426, 16, 4, 100},
    {"Vega", 31004, 442, 16, 4, 100},    {"Rho", 31004, 458, 16, 4, 100},
};

// The structure is zeroed first and at most one byte less than the face field is copied, so the
// name stays terminated however long it is.
void MakeFont(LOGFONTA& lf, const char* face, int height) {
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = GB2312_CHARSET;
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
}

// A typed view of the caller's bytes, not a copy: it must not be kept longer than the record
// buffer it points into.
const KR_struPolicyCode* RowOf(const char* record) { return reinterpret_cast<const KR_struPolicyCode*>(record); }

}  // namespace


// ---- the cell -------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_StrategyListCell, CKR_GridListCell)

BOOL CKR_StrategyListCell::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd) {
  // Kinds with two legs show two stacked texts in columns 2 and 4. Other cells, and a row without
  // a record behind it, go to the ordinary drawing of the list cell.
  const bool twoLines = (nCol == 2 || nCol == 4) && krstrategy::IsTwoLegKind(static_cast<int>(KR_StrategyDeskContext().kind));
  const char* record = Record(nRow);
  if (!twoLines || !record) return CKR_GridListCell::Draw(pDC, nRow, nCol, rect, bEraseBkgnd);
  // The cell's own text is emptied and CKR_GridCtrlItem draws in place of CKR_GridListCell, so
  // that no single text lies under the two lines painted next.
  SetText("");
  const BOOL done = CKR_GridCtrlItem::Draw(pDC, nRow, nCol, rect, bEraseBkgnd);
  const std::pair<std::string, std::string> lines = krstrategy::TwoLines(*RowOf(record), nCol);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = pDC->SetTextColor(RGB(255, 255, 255));
  // For a cell from 100 to 156 the middle is 128: the first text gets 104 to 128, the second 132
  // to 156, and the dividing line runs at 128.
  const int mid = rect.top + rect.Height() / 2;
  CRect top(rect.left, rect.top + 4, rect.right, mid);
  CRect bottom(rect.left, mid + 4, rect.right, rect.bottom);
  pDC->DrawText(lines.first.c_str(), -1, &top, DT_CENTER | DT_SINGLELINE);
  pDC->DrawText(lines.second.c_str(), -1, &bottom, DT_CENTER | DT_SINGLELINE);
  CPen pen(PS_SOLID, 1, RGB(136, 136, 136));
  CPen* old = pDC->SelectObject(&pen);
  pDC->MoveTo(rect.left, mid);
  pDC->LineTo(rect.right, mid);
  // The old pen goes back before the local one is destroyed, because GDI must not delete a pen
  // that is still selected. Text colour and background mode are restored too, as the caller goes
  // on using the same device context.
  pDC->SelectObject(old);
  pDC->SetTextColor(oldColour);
  pDC->SetBkMode(oldMode);
  return done;
}

// ---- the grid -------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_ListStrategyMonitor, CKR_GridCtrlExt)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CKR_ListStrategyMonitor::CKR_ListStrategyMonitor() {}

// The first index is the button, the second its state: button 1 in state 0 gives zdjk-1.png. A
// value outside 0 and 1 gives nullptr. The paths are relative, so the images depend on the current
// directory.
const wchar_t* CKR_ListStrategyMonitor::ButtonImage(int button, int state) const {
  static const wchar_t* const kImages[2][2] = {
      {L"config\\icon\\xd-1.png", L"config\\icon\\xd-2.png"},
      {L"config\\icon\\zdjk-1.png", L"config\\icon\\zdjk-2.png"},
  };
  if (button < 0 || button > 1 || state < 0 || state > 1) return nullptr;
  return kImages[button][state];
}

// The keys of the map are the 1-based row numbers SwitchMonitor stored, so the row asked for must
// be counted the same way. The key names a position in the list, not a contract.
bool CKR_ListStrategyMonitor::IsMonitored(int row, const char*) const {
  return KR_StrategyDeskContext().monitored.Has(row);
}

// Supplies the text of the limit and Greek columns. False means the column is not handled here,
// and the text is then left untouched.
bool CKR_ListStrategyMonitor::FigureText(int col, const char* record, CString& text) const {
  const KR_struPolicyCode& row = *RowOf(record);
  if (col == 7 || col == 8) {
    text = krstrategy::LimitText(col == 7 ? row.dMaxProfit : row.dMaxLoss).c_str();
    return true;
  }
  if (col >= 9 && col <= 13) {
    text.Format("%.4f", krstrategy::GreekFigure(row, col));
    return true;
  }
  return false;
}

// The base handles the click first, then the cell is looked up. Header rows are skipped. The
// message is posted, so the graph is drawn after this handler has returned. It carries the grid's
// 1-based row, from which OnAction takes one.
void CKR_ListStrategyMonitor::OnLButtonDown(UINT nFlags, CPoint point) {
  CKR_GridCtrlExt::OnLButtonDown(nFlags, point);
  const CCellID cell = GetCellFromPt(point);
  if (IsValid(cell) && cell.row >= GetFixedRowCount() && GetParent())
    GetParent()->PostMessage(WM_KR_STRATEGYACTION, 4, cell.row);
}

void CKR_ListStrategyMonitor::OnEndEditCell(int nRow, int nCol, CString strNew, CString strOld) {
  // The quantity as typed, whole: "1.5", "1,000" or "-1" is refused with the edits' beep and the cell keeps
  // its quantity; it is never read as another number.
  const long long value = nCol == 3 ? KrOrderQuantity(strNew) : 0;
  // An unchanged text is not refused, so leaving the cell without typing causes no beep.
  if (nCol == 3 && value <= 0 && strNew != strOld) {
    ::MessageBeep(MB_OK);
    CKR_GridCtrlExt::OnEndEditCell(nRow, nCol, strOld, strOld);
    return;
  }
  // The edit is kept in the three members and OnQtyChanged reads it from there, not from the
  // message. Grid row 1 is record 0, hence the minus one. Being posted, the message is handled
  // after the base has finished the edit below.
  if (nCol == 3 && value > 0 && GetRecordCount() > 0) {
    m_nEditRow = nRow - 1;
    m_nEditCol = 3;
    m_nEditValue = value;
    if (GetParent()) GetParent()->PostMessage(WM_KR_STRATEGYQTYCHANGED, nRow - 1, 3);
  }
  CKR_GridCtrlExt::OnEndEditCell(nRow, nCol, strNew, strOld);
}

// ---- the page -------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRWnd_StrategyMonitor, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_TIMER()
ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
ON_MESSAGE(WM_KR_STRATEGYACTION, OnAction)
ON_MESSAGE(WM_KR_STRATEGYRELOAD, OnReload)
ON_MESSAGE(WM_KR_STRATEGYGRAPH, OnGraph)
ON_MESSAGE(WM_KR_STRATEGYORDERANSWER, OnOrderAnswer)
ON_MESSAGE(WM_KR_STRATEGYQTYCHANGED, OnQtyChanged)
ON_MESSAGE(WM_KR_STRATEGYTRIGGER, OnTrigger)
END_MESSAGE_MAP()

CKRWnd_StrategyMonitor::CKRWnd_StrategyMonitor() : m_tip(nullptr) {
  for (int i = 0; i < 14; ++i) {
    KRGRIDCTRL_HEAD& h = m_heads[i];
    std::strncpy(h.szTitle, kColumns[i].title, sizeof h.szTitle - 1);
    h.nType = kColumns[i].type;
    h.nOffset = kColumns[i].offset;
    h.nSize = kColumns[i].size;
    h.nDecimals = kColumns[i].decimals;
    h.nWidth = kColumns[i].width;
  }
  std::memset(m_orderLegs, 0, sizeof m_orderLegs);
}

// The worker is stopped here as well, for a page that goes without having passed through
// OnDestroy. The row buffer, the answer buffer and the position head were filled in by library
// calls, and the page owns them.
CKRWnd_StrategyMonitor::~CKRWnd_StrategyMonitor() {
  StopMonitor(kMonitorStopBound);
  delete[] m_pRows;
  delete[] m_pAnswer;
  delete m_pHead;
}

void CKRWnd_StrategyMonitor::SetMonitorPeriodForTest(DWORD ms) { g_monitorPeriod = ms; }

HANDLE CKRWnd_StrategyMonitor::PassEvent() const { return m_worker.PassEvent(); }

// The kind panel and m_nothing are required: if either fails, the window is not created. If the
// plot or the grid fails, the window stands, but the timers and the worker further down are not
// started. Creating the kind panel already selects kind 1, which posts a reload and a graph
// request to this page; being posted, they are handled once the grid exists.
int CKRWnd_StrategyMonitor::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_kinds.CreateChild(this)) return -1;
  m_kinds.ShowWindow(SW_SHOW);
  if (!m_nothing.CreateChild(this)) return -1;
  m_nothing.ShowWindow(SW_SHOW);
  {
    // The tip's template lies in this library, so the module state is switched for the lookup. The
    // braces put the caller's state back before the other windows are created.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_tip.m_pParentWnd = this;
    m_tip.Create(KR_IDD_TIP, this);
    m_tip.m_nModeless = 0;  // a member of the page: never deleted with its window
  }
  if (!m_plot.Create(nullptr, "图示", 0x56001440, CRect(0, 0, 400, 400), this, KR_STRATEGY_PLOT_ID)) return 0;
  if (!m_grid.Create(CRect(5, 5, 100, 100), this, KR_STRATEGY_GRID_ID, 0x50810000)) return 0;
  m_grid.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, 0x21);
  m_grid.SetDefCellHeight(28);
  m_grid.SetGridLines(3);
  m_grid.SetHeadInfo(m_heads, 14, kRowSize);
  // Column 3 is the quantity, the column whose edits OnEndEditCell checks and passes on.
  m_grid.SetColumnEdit(3, TRUE);
  for (int c : {0, 2, 4, 7, 8, 9, 10, 11, 12, 13}) m_grid.SetColumnType(c, RUNTIME_CLASS(CKR_StrategyListCell));
  m_grid.m_crHighLightBack = 0x644123;
  m_grid.m_crHighLightLine = 0x888888;
  if (CGridDefaultCell* normal = m_grid.GetDefaultCell(FALSE, FALSE)) {
    normal->SetBackClr(0x753A09);
    normal->SetTextClr(0xFFFFFF);
    normal->SetFormat(0x21 | DT_VCENTER);
  }
  LOGFONTA lf;
  MakeFont(lf, "宋体", 14);
  // Both header defaults get the same look, so the two rounds of this loop share one font
  // description.
  for (BOOL col : {FALSE, TRUE})
    if (CGridDefaultCell* head = m_grid.GetDefaultCell(TRUE, col)) {
      head->SetBackClr(0x674926);
      head->SetTextClr(0xFFFFFF);
      head->SetFont(&lf);
    }
  m_grid.ShowWindow(SW_SHOW);
  SetTimer(KR_STRATEGY_RISK_TIMER, 3000, nullptr);
  SetTimer(KR_STRATEGY_SAVE_TIMER, 1000, nullptr);
  m_nSaveFailSeen = KR_GetArbSaveFailure(0, nullptr, 0);  // the writes that fail from now on are told here
  char folder[MAX_PATH + 2] = {};
  const DWORD n = ::GetCurrentDirectoryA(MAX_PATH, folder);
  // When the buffer is too small the call returns the size it needs, which the upper bound
  // rejects. The longest accepted path has 259 characters; with the backslash and the terminator
  // that makes 261 of the 262 bytes.
  if (n > 0 && n < MAX_PATH) {
    std::strcat(folder, "\\");
    OnInitPosit(folder);  // does nothing once the main window's call ran
  }
  StartMonitor();
  return 0;
}

// The worker is stopped first, so that it posts no more triggers while the queue is drained. The
// lParam of a queued trigger is a heap entry that OnTrigger would have freed; once the window is
// gone nobody would, so they are deleted here.
void CKRWnd_StrategyMonitor::OnDestroy() {
  StopMonitor(kMonitorStopBound);
  KillTimer(KR_STRATEGY_RISK_TIMER);
  KillTimer(KR_STRATEGY_SAVE_TIMER);
  MSG msg;
  while (::PeekMessageA(&msg, m_hWnd, WM_KR_STRATEGYTRIGGER, WM_KR_STRATEGYTRIGGER, PM_REMOVE))
    delete reinterpret_cast<krstrategy::MonitorEntry*>(msg.lParam);
  if (m_tip.m_hWnd) m_tip.DestroyWindow();
  if (m_nothing.m_hWnd) m_nothing.DestroyWindow();
  if (m_plot.m_hWnd) m_plot.DestroyWindow();
  if (m_kinds.m_hWnd) m_kinds.DestroyWindow();
  if (m_grid.m_hWnd) m_grid.DestroyWindow();
  CWnd::OnDestroy();
}

// The upper band is 280 high: the kind panel has a fixed width of 420, the plot takes what is
// left, and m_nothing gets 20 pixels at the right. With cx at 1000 the plot runs from 420 to 979
// and m_nothing from 979 to 999. The grid fills the space below.
void CKRWnd_StrategyMonitor::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  const UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  if (m_kinds.m_hWnd) m_kinds.SetWindowPos(nullptr, 0, 0, 420, 280, flags);
  if (m_plot.m_hWnd) m_plot.SetWindowPos(nullptr, 420, 0, cx - 441, 280, flags);
  if (m_nothing.m_hWnd) m_nothing.SetWindowPos(nullptr, cx - 21, 1, 20, 280, flags);
  if (m_grid.m_hWnd) {
    m_grid.SetWindowPos(nullptr, 0, 280, cx - 1, cy - 281, SWP_NOACTIVATE);
    m_grid.ShowWindow(SW_SHOW);
  }
}

void CKRWnd_StrategyMonitor::OnShowWindow(BOOL bShow, UINT nStatus) {
  if (bShow) {
    StrategyDeskContext& c = KR_StrategyDeskContext();
    if (!c.FindTradeServer()) return;
    // Codes and basics are loaded before the rows, because ReloadRows builds the code table from
    // the basics and its quote request from the codes.
    if (c.FindMarketServers()) {
      c.LoadCodes();
      c.LoadBasics();
    }
    ReloadRows();
    ShowGraph(0);
  }
  CWnd::OnShowWindow(bShow, nStatus);
}

// Without basics the previous table stays. Otherwise it is built anew for the underlying and month
// chosen in the shared context, so a change of either needs a new call.
void CKRWnd_StrategyMonitor::BuildCodeTable() {
  const StrategyDeskContext& c = KR_StrategyDeskContext();
  if (!c.basics || c.basicCount == 0) return;
  m_table = krstrategy::CodeTable(c.BasicRows(), c.basicCount, static_cast<LPCSTR>(c.underlying),
                                  static_cast<LPCSTR>(c.month));
}

// Runs from basics to code table, to strategy rows, to quotes, to grid. With an empty table the
// strategy rows are not fetched again. If the fetch leaves no buffer, the count becomes 0, so no
// loop runs over a null pointer.
void CKRWnd_StrategyMonitor::ReloadRows() {
  ++m_nReloads;
  const StrategyDeskContext& c = KR_StrategyDeskContext();
  if (c.basics && c.basicCount > 0) BuildCodeTable();
  if (!m_table.empty()) {
    int count = 0;
    OnGetPolicyCodeTable(c.strategyId, reinterpret_cast<char*>(m_table.data()), static_cast<int>(m_table.size()),
                         m_pRows, count, 0);
    m_nRows = m_pRows ? count : 0;
  }
  RequestQuotes();
  if (m_pRows && m_nRows > 0 && m_grid.m_hWnd) m_grid.SetGridCtrlData(m_pRows, m_nRows);
}

// Needs the code list, a code table and a known option market server, and returns quietly if one
// is missing; LoadTick calls it again when the server changes. The same list goes out under both
// function numbers.
void CKRWnd_StrategyMonitor::RequestQuotes() {
  const StrategyDeskContext& c = KR_StrategyDeskContext();
  if (!c.codes || m_table.empty()) return;
  m_quotes = krstrategy::QuoteList(c.CodeRows(), c.codeCount, m_table.data(), static_cast<int>(m_table.size()));
  if (m_quotes.empty() || c.optionMarketServer < 0) return;
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);  // one reading for both requests
  for (int kind : {1104, 1105}) {
    m_lastHead = krstrategy::QuoteHead(kind, static_cast<int>(m_quotes.size()), HandleToLong(m_hWnd), date, time);
    KR_RADorivuSendReqData(c.optionMarketServer, reinterpret_cast<char*>(&m_lastHead),
                           reinterpret_cast<char*>(m_quotes.data()), nullptr, nullptr, nullptr, nullptr);
  }
}

void CKRWnd_StrategyMonitor::ShowRiskOfHighlight() {
  if (RowCount() == 0 || !m_kinds.m_hWnd) return;
  // The highlight is counted with the header row, so grid row 3 is record 2. With no highlight the
  // result is negative and the first record is shown.
  int r = m_grid.m_hWnd ? m_grid.GetRowHighLight() - 1 : 0;
  if (r < 0) r = 0;
  if (r < RowCount()) m_kinds.ShowRisk(Rows()[r]);
}

// Takes a record index counted from 0. When no legs can be built for the row, the plot keeps what
// it shows. The legs are handed over as raw bytes, which is why the size is multiplied out.
void CKRWnd_StrategyMonitor::ShowGraph(int row) {
  const StrategyDeskContext& c = KR_StrategyDeskContext();
  if (!c.basics || c.basicCount == 0) return;
  m_legs = krstrategy::LegsOfRow(Rows(), RowCount(), row, c.BasicRows(), c.basicCount,
                                 static_cast<LPCSTR>(c.underlying), static_cast<LPCSTR>(c.month));
  if (m_legs.empty() || RowCount() == 0 || !m_plot.m_hWnd) return;
  m_plot.SetReqPolicyData(static_cast<int>(c.strategyId), reinterpret_cast<char*>(m_legs.data()),
                          static_cast<int>(m_legs.size() * sizeof m_legs[0]), 6);
  ShowRiskOfHighlight();
}

void CKRWnd_StrategyMonitor::ShowTip(const CString& text, const CString& caption) {
  if (text.IsEmpty() || !m_tip.m_hWnd) return;
  // The caption is set first, because Show copies it to the title label together with the text.
  m_tip.m_strTitle = caption;
  m_tip.Show(text);
}

void CKRWnd_StrategyMonitor::OnTimer(UINT_PTR nIDEvent) {
  CWnd::OnTimer(nIDEvent);
  if (nIDEvent == KR_STRATEGY_RISK_TIMER) RiskRefresh();
  if (nIDEvent == KR_STRATEGY_SAVE_TIMER) {
    // A position file the leg book could not write (its fill worker saves in the background): told once.
    char text[512];
    const int seq = KR_GetArbSaveFailure(m_nSaveFailSeen, text, sizeof text);
    if (seq > 0) {
      // The number is stored before the box opens: a message box runs its own message loop, so the
      // next tick of this timer would otherwise report the same failure in a second box.
      m_nSaveFailSeen = seq;
      MessageBox(text, "提示", MB_OK | MB_ICONWARNING);
    }
  }
}

void CKRWnd_StrategyMonitor::RiskRefresh() {
  StrategyDeskContext& c = KR_StrategyDeskContext();
  // A hidden page is not refreshed, which spares the risk calculation while the manage tab is in
  // front.
  if (!IsWindowVisible() || !c.FindTradeServer()) return;
  if (c.FindMarketServers()) {
    c.LoadCodes();
    c.LoadBasics();
  }
  if (RowCount() == 0) return;
  ++m_nRefreshes;
  OnGetPolicyRisk(c.strategyId, m_pRows, m_nRows);
  m_grid.SetGridCtrlData(m_pRows, m_nRows);
  ShowRiskOfHighlight();
}

LRESULT CKRWnd_StrategyMonitor::OnTradeAnswer(WPARAM, LPARAM) { return 1; }

LRESULT CKRWnd_StrategyMonitor::OnReload(WPARAM, LPARAM) {
  const int kind = static_cast<int>(KR_StrategyDeskContext().kind);
  if (kind >= 1 && kind <= 8) {
    // The height depends on the kind, as two-leg kinds draw two lines in a row. The default and
    // the existing rows are both set before data is shown. The highlight returns to the first row,
    // since the old one belonged to another list.
    m_grid.SetDefCellHeight(krstrategy::RowHeightOf(kind));
    m_grid.SetGridCtrlRowHeight(krstrategy::RowHeightOf(kind));
    if (RowCount() > 0) {
      m_grid.SetGridCtrlData(m_pRows, m_nRows);
      m_grid.SetRowHighLight(1);
    }
    ReloadRows();
  }
  return 0;
}

LRESULT CKRWnd_StrategyMonitor::OnGraph(WPARAM wParam, LPARAM) {
  ShowGraph(static_cast<int>(wParam));
  return 0;
}

// Rows arrive here counted from 1, with the header as 0. ManualOpen and SwitchMonitor subtract the
// one themselves; the graph case does it here.
LRESULT CKRWnd_StrategyMonitor::OnAction(WPARAM wParam, LPARAM lParam) {
  const int row = static_cast<int>(lParam);
  switch (wParam) {
    case 1:
      return ManualOpen(row);
    case 2:
      return SwitchMonitor(row);
    case 3:
      if (RowCount() > 0) m_grid.SetGridCtrlData(m_pRows, m_nRows);
      return 0;
    case 4:
      ShowGraph(row - 1);
      return 0;
  }
  return 0;
}

LRESULT CKRWnd_StrategyMonitor::OnQtyChanged(WPARAM, LPARAM) {
  if (RowCount() == 0) return 0;
  const int r = m_grid.m_nEditRow;
  // The bounds are checked again because the message was posted and the list may have been
  // reloaded with fewer rows since. The risk is then worked out from the new quantity and the grid
  // refilled.
  if (r >= 0 && r < m_nRows && m_grid.m_nEditValue > 0)
    reinterpret_cast<KR_struPolicyCode*>(m_pRows)[r].iQuantity = m_grid.m_nEditValue;
  OnGetPolicyRisk(KR_StrategyDeskContext().strategyId, m_pRows, m_nRows);
  m_grid.SetGridCtrlData(m_pRows, m_nRows);
  return 0;
}

// ---- orders ---------------------------------------------------------------------------------------------

bool CKRWnd_StrategyMonitor::OpenRow(const KR_struPolicyCode& row, unsigned kindOfRow, int64_t strategyId, int priceType,
                                     int offset) {
  // The order of calls matters: the position is created first, and its id ties accounts, trade
  // types and legs to it before the send. Kind and strategy come in as arguments, so a caller can
  // open what it captured earlier.
  StrategyDeskContext& c = KR_StrategyDeskContext();
  if (!c.FindTradeServer()) {
    KR_AddErrorLog(40004, 5, "CKRWnd_StrategyMonitor::OpenRow", __LINE__, "未找到期权交易账户");
    ShowTip("未找到期权交易账户,无法开仓", "下单");
    return false;
  }
  ++m_nOpens;
  if (OnCreateArb(strategyId, m_pHead) != 0 || !m_pHead) return false;
  const int64_t id = m_pHead->nId;
  CKRZIVeravServerAccountInfo* account = &c.accounts[c.optionTradeIndex];
  OnSetTradeAcc(id, KR_COMBPOS_FIRST, account);
  OnSetTradeAcc(id, KR_COMBPOS_SECOND, account);
  // Allocated once, zeroed, and kept in the shared context, so later openings reuse it and
  // overwrite its fields.
  if (!c.tradeType) c.tradeType = new __KR_TradeType{};
  const int kind = static_cast<int>(kindOfRow);
  c.tradeType->nPriceKind = priceType;
  c.tradeType->nStepCode = offset;
  c.tradeType->nTradeKind = krstrategy::OrderCodeOf(kind, c.tradeType->nTradeKind);
  c.tradeType->nChaseKind = 0;
  OnSetTradeType(id, KR_COMBPOS_FIRST, KR_OPENCLOSE_OPEN, c.tradeType);
  OnSetTradeType(id, KR_COMBPOS_SECOND, KR_OPENCLOSE_OPEN, c.tradeType);
  krstrategy::OrderLegs(row, m_orderLegs);
  const double qty = static_cast<double>(row.iQuantity);
  char name[1] = {0};
  OnSetTradeComb(id, KR_COMBPOS_FIRST, qty, name, &m_orderLegs[0], 1);
  // Account and trade type are set for both sides, but the second leg is given only for kinds that
  // have two.
  if (krstrategy::LegCountOf(kind) == 2) OnSetTradeComb(id, KR_COMBPOS_SECOND, qty, name, &m_orderLegs[1], 1);
  // Zero means sent. The answers come back to this window as WM_KR_STRATEGYORDERANSWER and are
  // handled in OnOrderAnswer.
  const int sent = OnSendData(id, m_hWnd, static_cast<PRJSTATUS>(KR_PRJ_OPEN_START), WM_KR_STRATEGYORDERANSWER);
  KR_AddLogInfo(40004, 2, "策略建仓:策略%lld 头寸%lld 价格类型%d 浮动%d 数量%.0f 结果%d", static_cast<long long>(strategyId),
                static_cast<long long>(id), priceType, offset, qty, sent);
  return sent == 0;
}

LRESULT CKRWnd_StrategyMonitor::ManualOpen(int row) {
  if (RowCount() == 0) return 1;
  const int r = row - 1;
  if (r < 0 || r >= RowCount()) return 1;
  StrategyDeskContext& c = KR_StrategyDeskContext();
  // The strategy row, its kind and the strategy are taken before the question and are what is opened after
  // it: a reload of the list or another kind chosen while it is open changes nothing that leaves.
  const KR_struPolicyCode chosen = Rows()[r];
  const unsigned kind = c.kind;
  const int64_t strategyId = c.strategyId;
  const krstrategy::Confirmation texts = krstrategy::ConfirmTexts(static_cast<int>(kind), chosen);
  CKR_OrderSure dlg(this);
  dlg.m_strLine[0] = texts.action.c_str();
  dlg.m_strLine[1] = texts.first.c_str();
  dlg.m_strLine[2] = texts.second.c_str();
  const INT_PTR answer = dlg.DoModal();
  // The chosen price type and offset are stored in the shared context even when the dialog is
  // cancelled.
  c.orderPriceType = dlg.m_nPriceType;
  c.orderOffset = dlg.m_nOffset;
  if (answer != IDOK) return 0;
  OpenRow(chosen, kind, strategyId, c.orderPriceType, c.orderOffset);
  if (m_hMain) ::PostMessageA(m_hMain, WM_KR_STRATEGYOPENED, 0, 0);
  return 1;
}

// A toggle: if the key was in the map it is removed and nothing is asked. Otherwise the settings
// dialog decides whether it is added, and a cancel leaves the map as it was.
LRESULT CKRWnd_StrategyMonitor::SwitchMonitor(int key) {
  StrategyDeskContext& c = KR_StrategyDeskContext();
  if (c.monitored.Remove(key)) {
    if (m_grid.m_hWnd) m_grid.Invalidate();
    return 0;
  }
  // The monitor settings are the combination holdings' dialog, template and all (ComboHoldings' 5001, its
  // message label 5005), not a template of this library's own (10011 with label 10032): the two windows ask
  // the same five settings in the same layout, so one template serves both and cannot drift. The dialog loads
  // it from its own library whoever shows it; the settings come back in m_settings either way.
  CKR_MontiorSure dlg(this);
  dlg.m_bTwoLegs = krstrategy::IsTwoLegKind(static_cast<int>(c.kind)) ? TRUE : FALSE;
  if (dlg.DoModal() != IDOK) return 0;
  c.monitor = dlg.m_settings;
  char* rows = nullptr;
  int count = 0;
  if (m_grid.m_hWnd) m_grid.GetGridData(rows, count);
  const KR_struPolicyCode* row =
      rows && key >= 1 && key <= count ? reinterpret_cast<const KR_struPolicyCode*>(rows + (key - 1) * kRowSize) : nullptr;
  c.monitored.Put(key, krstrategy::MakeEntry(c.monitor, row, c.strategyId));
  // LegBook's test reads the underlying's last price as QuoteStore keeps it: subscribe it.
  if (row && c.stockMarketServer >= 0) {
    CKRDCM_struStockMarketCode item;
    // The item is zeroed and takes six bytes of the first leg's code, with no terminator copied.
    std::memset(&item, 0, sizeof item);
    std::memcpy(item.szCode, row->arrLeg[0].szTradeCode, 6);
    item.nMarket = row->nMarketType == 6 ? 1 : 0;
    long date = 0, time = 0;
    KR_GetTimeInfo(date, time);
    __KR_ReqHead_Normal head = KrMarketHeadOne(1101, 1, 60, HandleToLong(m_hWnd), date, time);
    KR_RADorivuSendReqData(c.stockMarketServer, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(&item), nullptr,
                           nullptr, nullptr, nullptr);
  }
  if (m_grid.m_hWnd) m_grid.Invalidate();
  return 1;
}

// The head is copied out of the message before use. Answers other than 140200 are ignored. A
// failed fetch counts as zero records, and the leg book is still told, with the package id to find
// the position.
LRESULT CKRWnd_StrategyMonitor::OnOrderAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);
  if (head.nFunNo != 140200) return 1;
  StrategyDeskContext& c = KR_StrategyDeskContext();
  if (!c.FindTradeServer()) return 1;
  char* buffer = m_pAnswer;
  int count = 0;
  if (KR_GetAns(140200, c.optionTradeServer, buffer, count, buffer ? m_nAnswerBytes : 0, 0, head.nPackId) != 0) count = 0;
  // The fetch may reuse the buffer or hand back another. The capacity is recomputed only for a new
  // one: three records in a new buffer give three times the record size, and a later answer of one
  // record in the same buffer leaves that capacity standing.
  if (buffer != m_pAnswer) m_nAnswerBytes = buffer ? count * static_cast<int>(sizeof(CKROptionAnsFun0200)) : 0;
  m_pAnswer = buffer;
  OnSetTradeCombData(head.nPackId, &head, reinterpret_cast<CKROptionAnsFun0200*>(m_pAnswer), m_pAnswer ? count : 0);
  return 1;
}

// ---- the monitor thread ---------------------------------------------------------------------------------

void CKRWnd_StrategyMonitor::StartMonitor() {
  // The function runs on the worker's thread and captures nothing of the page: it uses the window
  // handle and the shared map. A met entry travels as a heap copy that OnTrigger frees; if the
  // post fails, it is freed here.
  m_worker.Start(m_hWnd, g_monitorPeriod, [](HWND target, const std::atomic<int>& stop) {
    auto met = MonitorPass(KR_StrategyDeskContext().monitored, &stop);
    for (auto& m : met) {
      auto* copy = new krstrategy::MonitorEntry(m.second);
      if (!::PostMessageA(target, WM_KR_STRATEGYTRIGGER, static_cast<WPARAM>(m.first), reinterpret_cast<LPARAM>(copy)))
        delete copy;
    }
  });
}

std::vector<std::pair<int, krstrategy::MonitorEntry>> CKRWnd_StrategyMonitor::MonitorPass(
    krstrategy::MonitorMap& map, const std::atomic<int>* stop) {
  return map.TakeMet([&](const krstrategy::MonitorEntry& e) {
    if (stop && stop->load()) return krstrategy::MonitorMap::kNotAsked;  // no LegBook call once the page is going
    // The entry gives its code and a copy of its parameters, because the call takes pointers it
    // could write through. Its answer goes back to the map, which decides what counts as met.
    __KR_BasketStock leg;
    std::memset(&leg, 0, sizeof leg);
    std::memcpy(leg.szCode, e.image.szCode, sizeof leg.szCode);
    KR_PolicyMonitorParam p = e.image.param;
    return OnGetPolicyMonitor(&leg, 1, &p);
  });
}

bool CKRWnd_StrategyMonitor::StopMonitor(DWORD ms) {
  const bool ended = m_worker.Stop(ms);
  if (!ended)
    KR_AddErrorLog(40004, 6, "CKRWnd_StrategyMonitor::StopMonitor", __LINE__, "监控线程未按时结束");
  return ended;
}

LRESULT CKRWnd_StrategyMonitor::OnTrigger(WPARAM wParam, LPARAM lParam) {
  // Ownership is taken at once, so the entry is freed on every path out.
  std::unique_ptr<krstrategy::MonitorEntry> entry(reinterpret_cast<krstrategy::MonitorEntry*>(lParam));
  if (!entry) return 0;
  const int key = static_cast<int>(wParam);
  StrategyDeskContext& c = KR_StrategyDeskContext();
  // The list may have changed since the trigger was posted, so the row is looked up afresh from
  // the key, the strategy and the entry. If it is not found, no order goes out and the user is
  // told.
  const int r = krstrategy::TriggeredRow(Rows(), RowCount(), c.strategyId, key, *entry);
  if (r < 0) {
    KR_ADD_ERROR_LOGF(40004, 5, "CKRWnd_StrategyMonitor::OnTrigger", __LINE__, "监控的策略已不在列表中,未下单:%s",
                      krstrategy::Field(entry->image.szCode, 32).c_str());
    ShowTip("监控的策略已不在列表中,未下单", "下单");
    if (m_grid.m_hWnd) m_grid.Invalidate();
    return 0;
  }
  const std::string text = krstrategy::TriggerText(static_cast<int>(c.kind),
                                                   krstrategy::Field(Rows()[r].szUnderlyingName, 16));
  ShowTip(text.c_str(), "下单");
  // No confirmation is asked: price type and offset come from the settings stored with the entry,
  // not from the last manual order.
  OpenRow(Rows()[r], c.kind, c.strategyId, entry->image.param.nWnd1, entry->image.param.nWnd2);
  if (m_grid.m_hWnd) m_grid.Invalidate();
  return 1;
}
