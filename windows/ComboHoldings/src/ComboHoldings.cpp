// The position list: application object, the outer exported window, the grid with its texts and menu,
// the inner list window with its reload, actions, answers and the automatic-close worker.
#include <winsock2.h>

#include <process.h>

#include <cstring>
#include <memory>

#include "CrashDump.h"
#include "GridFormat.h"
#include "KrComboHoldings.h"
#include "KrPluginApp.h"
#include "KrLegBook.h"
#include "LogSink.h"
#include "KrErrorLog.h"
#include "KrPlaybookStore.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "KrPostedHeads.h"
#include "KrQueryKitLayers.h"
#include "KrServerHeld.h"

// ---- application object ----------------------------------------------------------------------------------

CKR_PluginApp theApp(TRUE, KR_InstallCrashDumpFilter, "_ComboHoldings");

// The worker thread calls this too, and the static is initialised once even if two threads arrive
// together. Since the context is never deleted, a worker that outlasts its window can still reach
// it.
ComboHoldingsContext& KR_ComboHoldingsContext() {
  static ComboHoldingsContext* context = new ComboHoldingsContext;  // lives as long as the library
  return *context;
}

namespace {

// Stride between position records in the raw row buffers; row arithmetic here and the grid's
// SetHeadInfo both depend on it.
const int kHeadSize = sizeof(__KR_ArbPositionHead);
// Stride of one strategy catalogue record: the id is in the first 8 bytes and the name starts at
// byte 8.
const int kCatalogueRecord = 606;
DWORD g_workerPeriod = 1500;
// Longest time in milliseconds that destroying the list may block the window's thread while the
// worker finishes a pass.
const DWORD kWorkerStopBound = 3000;

// Offset and size locate a field, in bytes, inside the raw position head, so a change of that
// structure's layout has to be followed in the table below. Delta, for instance, starts at 212 and
// takes 16 bytes, and Theta follows at 228.
struct Column {
  const char* title;
  int type, offset, size, decimals, width;
};
// The position in this table is the column number: FigureText relies on 10 and 11, and OnCreate
// gives 10 to 12 their own cell class. Inserting a column before them means changing both places.
// Types 31011 to 31013 get their text from OnUpdateNormalItemParam.
const Column kColumns[13] = {
    {"序", 31000, 0, 0, 0, 40},
    {"策略编号", 31011, 8, 8, 0, 90},
    {"关联期权", 31006, 68, 64, 0, 120},
    {"策略类型", 31012, 8, 8, 0, 90},
    {"状态", 31013, 40, 4, 0, 80},
    {"建仓进度(%)", 31004, 44, 8, 2, 80},
    {"平仓进度(%)", 31004, 52, 8, 2, 80},
    {"浮动盈亏", 31004, 60, 8, 2, 80},
    {"建仓时间", 31003, 28, 4, 0, 65},
    {"平仓时间", 31003, 36, 4, 0, 65},
    {"Delta", 31004, 212, 16, 4, 60},
    {"Theta", 31004, 228, 16, 4, 60},
    {"操作", 31005, 0, 0, 0, 155},
};

// This is a view into the record and not a copy; don't keep the pointer across a Reload, which
// hands the grid new data.
const __KR_ArbPositionHead* HeadOf(const char* record) {
  return reinterpret_cast<const __KR_ArbPositionHead*>(record);
}

// The structure is cleared first, so copying at most one byte less than the name field leaves a
// terminator: up to 31 of its 32 bytes are used.
void MakeFont(LOGFONTA& lf, const char* face, int height) {
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = GB2312_CHARSET;
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
}

}  // namespace



// ---- the grid -------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_FrontGridCtrlExt, CKR_GridCtrlExt)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_COMMAND(12500, OnMenuRefresh)
ON_COMMAND(12501, OnMenuDelete)
END_MESSAGE_MAP()

CKR_FrontGridCtrlExt::CKR_FrontGridCtrlExt() {}
CKR_FrontGridCtrlExt::~CKR_FrontGridCtrlExt() { delete[] m_pCatalogue; }

int CKR_FrontGridCtrlExt::OnUpdateItem(int nRow, int nCol, CString& strText, unsigned long& crText,
                                       unsigned long& crBack, unsigned int& nFormat, LOGFONTA*& pFont,
                                       unsigned long& nState) {
  (void)nState;
  if (nRow < GetFixedRowCount()) return -1;
  UpdateOwnerItem(nRow, nCol, strText, crText, crBack, nFormat, pFont);
  return 0;
}

// Supplies the texts that cannot be read from one field: position number, strategy name and state.
// Other column types pass through with pText untouched.
int CKR_FrontGridCtrlExt::OnUpdateNormalItemParam(int nRow, int nCol, KRGRIDCTRL_HEAD* pHead, char*& pText,
                                                  unsigned long&, unsigned long&, unsigned int&, LOGFONTA*&) {
  (void)nCol;
  if (!pHead || !pText) return -1;
  // The catalogue is fetched on first need and then kept. While it is empty, each further cell
  // asks again, so an early failed fetch mends itself without a separate retry.
  if (m_nCatalogue == 0) {
    int count = 0;
    OnGetPolicy(-1, m_pCatalogue, count, 0);
    m_nCatalogue = m_pCatalogue ? count : 0;
  }
  const char* record = GetRecord(nRow);
  if (!record) return -1;
  const __KR_ArbPositionHead& h = *HeadOf(record);
  switch (pHead->nType) {
    case 31011:
      krcombo::PositionNumber(h, pText, kr::grid::KR_GRID_FIELD_MAX + 1);
      break;
    case 31012:
      // Emptied first, so a strategy id that the catalogue does not hold shows as a blank cell.
      pText[0] = 0;
      for (int i = 0; i < m_nCatalogue; ++i) {
        int64_t id;
        // Copied out because records of 606 bytes do not keep an 8-byte alignment: the second one
        // starts at 606, which is 6 past a multiple of 8.
        std::memcpy(&id, m_pCatalogue + i * kCatalogueRecord, 8);
        if (id == h.nReference) {
          std::strncpy(pText, m_pCatalogue + i * kCatalogueRecord + 8, kr::grid::KR_GRID_FIELD_MAX);
          break;
        }
      }
      break;
    case 31013:
      if (const char* t = krcombo::StateText(h.nStatus)) std::strcpy(pText, t);
      break;
  }
  return 0;
}

const wchar_t* CKR_FrontGridCtrlExt::ButtonImage(int button, int state) const {
  static const wchar_t* const kImages[2][3] = {
      {L"config\\icon\\pc-1.png", L"config\\icon\\pc-2.png", L"config\\icon\\pc-3.png"},
      {L"config\\icon\\zdjk-1.png", L"config\\icon\\zdjk-2.png", L"config\\icon\\zdjk-3.png"},
  };
  if (button < 0 || button > 1 || state < 0 || state > 2) return nullptr;
  return kImages[button][state];
}

// Status 8 still leaves the buttons usable; 9 is the first that disables them.
bool CKR_FrontGridCtrlExt::ButtonsDisabled(const char* record) const { return HeadOf(record)->nStatus > 8; }

// The watch list is keyed by position id and not by row, so the mark stays with its position when
// rows move.
bool CKR_FrontGridCtrlExt::IsMonitored(int, const char* record) const {
  return KR_ComboHoldingsContext().monitored.Has(HeadOf(record)->nId);
}

bool CKR_FrontGridCtrlExt::FigureText(int col, const char* record, CString& text) const {
  if (col == 10) text.Format("%.4f", krcombo::DeltaOf(*HeadOf(record)));
  else if (col == 11) text.Format("%.4f", krcombo::ThetaOf(*HeadOf(record)));
  else return false;
  return true;
}

// Clicks on a heading row or outside the cells select nothing. The message is posted, so the list
// acts on it only after the mouse handler has returned.
void CKR_FrontGridCtrlExt::PostSelected(CPoint point) {
  const CCellID cell = GetCellFromPt(point);
  if (IsValid(cell) && cell.row >= GetFixedRowCount() && GetParent())
    GetParent()->PostMessage(WM_KR_POSITIONSELECTED, 1, cell.row);
}

void CKR_FrontGridCtrlExt::OnLButtonDown(UINT nFlags, CPoint point) {
  CKR_GridCtrlExt::OnLButtonDown(nFlags, point);
  PostSelected(point);
}

void CKR_FrontGridCtrlExt::OnRButtonUp(UINT nFlags, CPoint point) {
  // The selection is posted before the menu opens. TrackPopupMenu runs its own message loop, so
  // the list can take up the new row while the menu is still showing.
  CKR_GridCtrlExt::OnRButtonUp(nFlags, point);
  PostSelected(point);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, 12500, "刷新");
  menu.AppendMenu(MF_STRING, 12501, "删除");
  CPoint screen = point;
  ClientToScreen(&screen);
  // The grid itself is the menu's owner, so the chosen command arrives at its message map as 12500
  // or 12501. The point has to be in screen coordinates, hence the conversion above.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CKR_FrontGridCtrlExt::OnMenuRefresh() {
  if (GetParent()) GetParent()->PostMessage(WM_KR_POSITIONREFRESH, 0, 0);
}
// No row is sent along: OnPositionDelete takes the row highlighted when it handles the message.
void CKR_FrontGridCtrlExt::OnMenuDelete() {
  if (GetParent()) GetParent()->PostMessage(WM_KR_POSITIONDELETE, 0, 0);
}

// ---- the inner list window ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRWnd_ComboHoldings, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_TIMER()
ON_MESSAGE(WM_KR_POSITIONACTION, OnPositionAction)
ON_MESSAGE(WM_KR_POSITIONSELECTED, OnPositionSelected)
ON_MESSAGE(WM_KR_POSITIONREFRESH, OnPositionRefresh)
ON_MESSAGE(WM_KR_POSITIONDELETE, OnPositionDelete)
ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
ON_MESSAGE(WM_KR_POSITIONAUTOCLOSE, OnAutoClose)
END_MESSAGE_MAP()

CKRWnd_ComboHoldings::CKRWnd_ComboHoldings() {
  // Done in the constructor so that the heads are complete when OnCreate passes them to the grid.
  // m_heads must have room for every entry of kColumns.
  for (const Column& c : kColumns) {
    KRGRIDCTRL_HEAD& h = m_heads[m_nHeads++];
    std::strncpy(h.szTitle, c.title, sizeof h.szTitle - 1);
    h.nType = c.type;
    h.nOffset = c.offset;
    h.nSize = c.size;
    h.nDecimals = c.decimals;
    h.nWidth = c.width;
  }
}

// Covers a list whose window was never created or destroyed. After OnDestroy the stop returns at
// once, because the worker has already let go of its thread.
CKRWnd_ComboHoldings::~CKRWnd_ComboHoldings() {
  StopWorker(kWorkerStopBound);
  delete[] m_pPositions;
  delete[] m_pOrderAns;
  delete[] m_pCancelAns;
}

// Takes effect when the next list window is created; a running worker keeps the period it was
// started with.
void CKRWnd_ComboHoldings::SetWorkerPeriodForTest(DWORD ms) { g_workerPeriod = ms; }

int CKRWnd_ComboHoldings::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // Without a grid the window still lives, but it gets neither timer nor worker. That is why other
  // methods test m_grid.m_hWnd before using it.
  if (!m_grid.Create(CRect(5, 5, 100, 100), this, KR_COMBO_GRID_ID, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP))
    return 0;
  m_grid.SetHeadInfo(m_heads, m_nHeads, kHeadSize);
  for (int c : {10, 11, 12}) m_grid.SetColumnType(c, RUNTIME_CLASS(CKR_GridListCell));
  m_grid.SetGridLines(3);
  m_grid.SetDefCellHeight(25);
  m_grid.SetGridCtrlRowHeight(25);
  m_grid.SetGridBkColor(RGB(35, 65, 100));
  m_grid.SetGridLineColor(RGB(136, 136, 136));
  LOGFONTA lf;
  if (CGridDefaultCell* normal = m_grid.GetDefaultCell(FALSE, FALSE)) {
    normal->SetBackClr(RGB(9, 58, 117));
    normal->SetTextClr(RGB(255, 255, 255));
    normal->SetFormat(DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
  MakeFont(lf, "宋体", 14);
  // Both kinds of heading cell are styled: those in ordinary columns and those where a fixed row
  // meets a fixed column.
  for (BOOL col : {FALSE, TRUE})
    if (CGridDefaultCell* head = m_grid.GetDefaultCell(TRUE, col)) {
      head->SetBackClr(RGB(38, 73, 103));
      head->SetTextClr(RGB(255, 255, 255));
      head->SetFont(&lf);
    }
  m_grid.ShowWindow(SW_SHOW);
  SetTimer(KR_COMBO_TIMER, 1000, nullptr);
  m_hSelf = m_hWnd;
  // The pass runs on the worker thread and captures nothing of this object; it uses only the
  // window handle, the stop flag and the lasting context. Keep it so, since the thread may outlive
  // the window when a stop times out.
  m_worker.Start(m_hWnd, g_workerPeriod, [](HWND target, const std::atomic<int>& stop) {
    ComboHoldingsContext& context = KR_ComboHoldingsContext();
    auto met = context.monitored.TakeMet([&](const krcombo::PositionMonitorEntry& e) {
      if (stop.load()) return krcombo::MonitorMap::kNotAsked;  // no LegBook call once the list is going
      __KR_BasketStock leg;
      std::memset(&leg, 0, sizeof leg);
      std::memcpy(leg.szCode, e.szCode, sizeof leg.szCode);
      // A copy is passed, so whatever the call writes into the parameter does not reach the
      // watched entry.
      KR_PolicyMonitorParam p = e.param;
      return OnGetPolicyMonitor(&leg, 1, &p);
    });
    for (auto& m : met) {
      // The heap copy travels with the message and belongs to OnAutoClose from then on. If posting
      // fails, for example because the window is gone, nobody else will free it, so it is deleted
      // here.
      auto* copy = new krcombo::PositionMonitorEntry(m.second);
      if (!::PostMessageA(target, WM_KR_POSITIONAUTOCLOSE, static_cast<WPARAM>(m.first), reinterpret_cast<LPARAM>(copy)))
        delete copy;
    }
  });
  return 0;
}

// A timeout is only logged, and the thread is then left to end by itself. A second call finds no
// thread and returns true, so one timeout is not logged twice.
bool CKRWnd_ComboHoldings::StopWorker(DWORD ms) {
  const bool ended = m_worker.Stop(ms);
  if (!ended) KR_AddErrorLog(40004, 6, "CKRWnd_ComboHoldings::StopWorker", __LINE__, "自动平仓线程未按时结束");
  return ended;
}

void CKRWnd_ComboHoldings::OnDestroy() {
  // The worker is stopped before the queue is emptied below; the other way round, a pass still
  // running could post another entry after the clean-up.
  StopWorker(kWorkerStopBound);
  KillTimer(KR_COMBO_TIMER);
  KillTimer(KR_COMBO_RELOAD_TIMER);
  // Met entries posted but not handled: their copies are freed here.
  MSG msg;
  while (::PeekMessageA(&msg, m_hWnd, WM_KR_POSITIONAUTOCLOSE, WM_KR_POSITIONAUTOCLOSE, PM_REMOVE))
    delete reinterpret_cast<krcombo::PositionMonitorEntry*>(msg.lParam);
  KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccounts);
  m_nAccounts = 0;
  CWnd::OnDestroy();
}

void CKRWnd_ComboHoldings::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_grid.m_hWnd) {
    m_grid.MoveWindow(0, 0, cx, cy);
    m_grid.ShowWindow(SW_SHOW);
  }
}

void CKRWnd_ComboHoldings::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  // The one-second tick skips a hidden list, so the rows may be old when it appears; this brings
  // them up to date without waiting for the next tick.
  if (bShow) Reload();
}

void CKRWnd_ComboHoldings::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == KR_COMBO_RELOAD_TIMER) {
    // Windows timers repeat, so this one is killed on its first tick to make it fire once for each
    // arming.
    KillTimer(KR_COMBO_RELOAD_TIMER);
    m_gate.Begin();
    Reload();
    return;
  }
  if (nIDEvent != KR_COMBO_TIMER) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // IsWindowVisible is also false while a parent is hidden, so a list on a covered page costs no
  // queries.
  if (!IsWindowVisible()) return;
  FindServer();
  Reload();
}

void CKRWnd_ComboHoldings::FindServer() {
  // The server found is kept while the trade data layer knows it and its account is logged in; after a lost
  // link and a new login on a new server (or a switch of site) it has ended and the list is asked again.
  if (m_pAccounts && m_nServer >= 0) {
    const int held = KrQueryKitTradeServerIndex(m_pAccounts, m_nAccounts, KR_ARB_ACC_OPTION);
    if (!KrHeldServerStale(m_nServer, &KR_ZIVeravGetServerState, held >= 0 && m_pAccounts[held].nLoginCount > 0))
      return;
  }
  // Cleared before asking again, so each early exit below leaves -1, meaning no server.
  m_nServer = -1;
  if (m_pAccounts) KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccounts);
  m_pAccounts = nullptr;
  m_nAccounts = 0;
  KR_ZIVeravGetServerAccoutInfo(m_pAccounts, m_nAccounts, 0);
  if (!m_pAccounts) {
    m_nAccounts = 0;
    return;
  }
  const int at = KrQueryKitTradeServerIndex(m_pAccounts, m_nAccounts, KR_ARB_ACC_OPTION);
  if (at >= 0) {
    // The account list is kept on this path, because the check at the top of the next call looks
    // the server up in it.
    m_nServer = m_pAccounts[at].nServerId;
    return;
  }
  // Not logged in yet: look again next time.
  KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccounts);
  m_nAccounts = 0;
}

// Fetches the positions, gives them to the grid, then restores the selection by id. It runs from
// the timers, on showing and after each action, so it must cope with an empty list and with a
// missing grid.
void CKRWnd_ComboHoldings::Reload() {
  ++m_nReloads;
  // Read before the new data goes in, since AfterReload needs the row highlighted under the old
  // rows.
  const int oldRow = m_grid.m_hWnd ? m_grid.GetRowHighLight() : 0;
  int count = 0;
  OnGetArbPosit(m_pPositions, count);
  m_nPositions = m_pPositions ? count : 0;
  if (!m_grid.m_hWnd) return;
  m_grid.SetGridCtrlData(reinterpret_cast<char*>(m_pPositions), m_nPositions);
  char* rows = nullptr;
  int shown = 0;
  m_grid.GetGridData(rows, shown);
  std::vector<int64_t> ids;
  // The ids come from the grid's own rows and not from m_pPositions, because highlight and
  // selection count rows as the grid shows them.
  for (int i = 0; rows && i < shown; ++i) ids.push_back(HeadOf(rows + i * kHeadSize)->nId);
  const krcombo::Selection s = krcombo::AfterReload(oldRow, m_nSelected, ids.data(), static_cast<int>(ids.size()));
  if (s.row != oldRow) m_grid.SetRowHighLight(s.row > 0 ? s.row : -1);
  // Rows count from 1 and ids from 0, so row 3 is ids[2]. When no row results, the highlight is
  // cleared with -1 above, but m_nSelected keeps its id.
  if (s.row > 0) m_nSelected = ids[s.row - 1];
  if (s.announce) Announce(s.row);
}

// Reloads first so that the first or last row is worked out from the present count. A negative n,
// or a list that yields no row, changes nothing.
void CKRWnd_ComboHoldings::SetHomeOrEnd(int n) {
  if (n < 0) return;
  Reload();
  char* rows = nullptr;
  int shown = 0;
  m_grid.GetGridData(rows, shown);
  const int row = krcombo::HomeOrEndRow(n, shown);
  if (row <= 0) return;
  m_grid.SetRowHighLight(row);
  m_nSelected = HeadOf(rows + (row - 1) * kHeadSize)->nId;
  Announce(row);
}

// Tells the window that holds the exported outer window which position is current, with 1 in
// wParam and the low 32 bits of the id in lParam. The row is checked against freshly read rows, so
// one that no longer exists is dropped silently.
void CKRWnd_ComboHoldings::Announce(int row) {
  char* rows = nullptr;
  int shown = 0;
  m_grid.GetGridData(rows, shown);
  if (row < 1 || row > shown || !rows) return;
  CWnd* parent = GetParent();
  CWnd* grand = parent ? parent->GetParent() : nullptr;
  if (grand && grand->m_hWnd)
    grand->PostMessage(WM_KR_POSITIONINFO, 1, krcombo::Low32(HeadOf(rows + (row - 1) * kHeadSize)->nId));
}

// Gives null when the chain of parents is shorter than four, and callers must test for that.
HWND CKRWnd_ComboHoldings::FourUp() const {
  HWND h = m_hWnd;
  for (int i = 0; i < 4 && h; ++i) h = ::GetParent(h);
  return h;
}

// The head of grid row r (1-based) as the grid shows it, copied; false outside 1..count.
static bool RowHead(CKR_GridCtrlExt& grid, int row, __KR_ArbPositionHead* out) {
  const char* r = grid.m_hWnd ? grid.GetRecord(row) : nullptr;
  if (row < 1 || !r) return false;
  // Callers show modal dialogs after this, and the timer goes on reloading meanwhile; the copy
  // keeps them on the position the user chose even if its row moves.
  std::memcpy(out, r, sizeof *out);
  return true;
}

// wParam tells the action and lParam the grid row. Heading rows, 0 or below, and unknown actions
// are ignored.
LRESULT CKRWnd_ComboHoldings::OnPositionAction(WPARAM wParam, LPARAM lParam) {
  const int row = static_cast<int>(lParam);
  if (row <= 0) return 0;
  switch (wParam) {
    case 1:
      ClosePosition(row);
      break;
    case 2:
      SwitchMonitor(row);
      break;
    case 3:
      // Mouse moves over the buttons: the first one arms a 100 ms timer and the moves until it fires are folded
      // into its one reload (the hover itself is redrawn by the cell at once).
      if (m_gate.Request()) SetTimer(KR_COMBO_RELOAD_TIMER, 100, nullptr);
      break;
  }
  return 0;
}

void CKRWnd_ComboHoldings::ClosePosition(int row) {
  __KR_ArbPositionHead h;
  if (!RowHead(m_grid, row, &h)) return;
  const krcombo::ClosePrompt p = krcombo::ClosePromptFor(h.nStatus);
  // The status decides how far this goes: only kCloseAsk leads to the dialog, while other steps
  // show their text and end here.
  if (p.step != krcombo::kCloseAsk) {
    MessageBox(p.text, p.caption, MB_OK);
    return;
  }
  CKR_ClosePosSure dlg(this);
  dlg.m_strQuestion = p.text;
  // Watched for automatic closing without prices to tell its condition: the question says why it is still open.
  dlg.m_strQuestion += KrMonitorNoDataNote(KR_ComboHoldingsContext().monitored.LastAnswer(h.nId));
  dlg.m_bHideCombos = FALSE;
  const INT_PTR answer = dlg.DoModal();
  ComboHoldingsContext& context = KR_ComboHoldingsContext();
  // Remembered even when the dialog is cancelled, so the context holds the last choice shown and
  // not the last one sent.
  context.closePriceType = dlg.m_nPriceType;
  context.closeOffset = dlg.m_nOffset;
  if (answer != IDOK) return;
  // Both legs get the same price type and offset, and they must be set before OnSendData starts
  // the close. That call is given this window as the one to notify.
  __KR_TradeType type = krcombo::CloseTradeType(context.closePriceType, context.closeOffset);
  OnSetTradeType(h.nId, KR_COMBPOS_FIRST, KR_OPENCLOSE_CLOSE, &type);
  OnSetTradeType(h.nId, KR_COMBPOS_SECOND, KR_OPENCLOSE_CLOSE, &type);
  OnSendData(h.nId, m_hWnd, static_cast<PRJSTATUS>(KR_PRJ_CLOSE_START), WM_KR_TRADEANSWER_MSG);
  Reload();
}

// Works as a switch: a watched position is taken off the list without asking, and one that is not
// watched goes through the settings dialog.
void CKRWnd_ComboHoldings::SwitchMonitor(int row) {
  __KR_ArbPositionHead h;
  if (!RowHead(m_grid, row, &h)) return;
  ComboHoldingsContext& context = KR_ComboHoldingsContext();
  if (context.monitored.Remove(h.nId)) {
    Reload();
    return;
  }
  CKR_MontiorSure dlg(this);
  dlg.m_bTwoLegs = krcombo::IsTwoLegStrategy(h.nReference) ? TRUE : FALSE;
  if (dlg.DoModal() != IDOK) return;
  context.monitor = dlg.m_settings;
  __KR_BasketStock* legs = nullptr;
  int count = 0;
  OnGetArbComb(h.nId, KR_COMBPOS_FIRST, legs, count);
  // One byte longer than the 32 copied and zeroed beforehand, so the code stays terminated even
  // when it fills its field.
  char code[33] = {};
  if (legs && count > 0) std::memcpy(code, legs[0].szCode, 32);
  delete[] legs;
  // From here on the worker can see the entry, so it is put in only when settings and code are
  // complete.
  context.monitored.Put(h.nId, krcombo::MakeMonitorEntry(context.monitor, code));
  Reload();
}

LRESULT CKRWnd_ComboHoldings::OnPositionSelected(WPARAM wParam, LPARAM lParam) {
  const int row = static_cast<int>(lParam);
  __KR_ArbPositionHead h;
  if (wParam != 1 || !RowHead(m_grid, row, &h)) return 0;
  // Kept as an id so that the next Reload can find the position again on another row.
  m_nSelected = h.nId;
  Announce(row);
  return 0;
}

LRESULT CKRWnd_ComboHoldings::OnPositionRefresh(WPARAM, LPARAM) {
  Reload();
  return 0;
}

LRESULT CKRWnd_ComboHoldings::OnPositionDelete(WPARAM, LPARAM) {
  const int row = m_grid.m_hWnd ? m_grid.GetRowHighLight() : 0;
  __KR_ArbPositionHead h;
  if (!RowHead(m_grid, row, &h)) return 0;
  if (MessageBox("确定是否进行删除操作", "确认删除", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return 0;
  OnDelArb(&h);
  // The watch entry goes together with the position, so the worker does not go on checking
  // something that was deleted.
  KR_ComboHoldingsContext().monitored.Remove(h.nId);
  Reload();
  // When the reload leaves no row highlighted, Announce has nothing to report; -1 in place of an
  // id tells the host that no position is current.
  if (m_grid.GetRowHighLight() <= 0) {
    CWnd* parent = GetParent();
    CWnd* grand = parent ? parent->GetParent() : nullptr;
    if (grand && grand->m_hWnd) grand->PostMessage(WM_KR_POSITIONINFO, 1, -1);
  }
  return 0;
}

// The rows of one answer into the kept buffer: the pipe reuses it while the bytes it really holds suffice,
// else frees it and hands out a larger one, whose size is then known. The row count.
template <class Row>
int CKRWnd_ComboHoldings::FetchAnswer(int funNo, __int64 packId, Row*& rows, int& bytes) {
  char* buf = reinterpret_cast<char*>(rows);
  int count = 0;
  if (KR_GetAns(funNo, m_nServer, buf, count, buf ? bytes : 0, 0, packId) != 0) count = 0;
  // A changed pointer means a new buffer, sized by this answer. With the same pointer the old size
  // stands: after 10 rows, an answer of 3 still leaves room for 10, and shrinking the figure would
  // force needless new buffers.
  if (buf != reinterpret_cast<char*>(rows)) bytes = buf ? count * static_cast<int>(sizeof(Row)) : 0;
  rows = reinterpret_cast<Row*>(buf);
  return rows ? count : 0;
}

LRESULT CKRWnd_ComboHoldings::OnTradeAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);
  // Must come before the fetch, because FetchAnswer asks the server held in m_nServer.
  FindServer();
  // The two answers have different row types, so each keeps its own buffer and size. Any other
  // function number is ignored.
  if (head.nFunNo == 140200) {
    const int n = FetchAnswer(140200, head.nPackId, m_pOrderAns, m_nOrderBytes);
    OnSetTradeCombData(head.nPackId, &head, m_pOrderAns, n);
  } else if (head.nFunNo == 140201) {
    const int n = FetchAnswer(140201, head.nPackId, m_pCancelAns, m_nCancelBytes);
    OnSetTradeCombData(head.nPackId, &head, m_pCancelAns, n);
  }
  return 1;
}

LRESULT CKRWnd_ComboHoldings::OnAutoClose(WPARAM wParam, LPARAM lParam) {
  // Takes over the copy made by the worker's pass, so it is freed on each way out of this method.
  std::unique_ptr<krcombo::PositionMonitorEntry> entry(reinterpret_cast<krcombo::PositionMonitorEntry*>(lParam));
  const int64_t id = static_cast<int64_t>(wParam);
  if (!entry) return 0;
  Reload();  // the heads as they are now, never an empty copy
  __KR_ArbPositionHead h;
  bool found = false;
  for (int i = 0; i < m_nPositions; ++i)
    if (m_pPositions[i].nId == id) {
      h = m_pPositions[i];
      found = true;
      break;
    }
  if (!found) return 0;  // deleted meanwhile: its entry is gone, nothing to say
  // Zero means the position may be closed now. Any other value skips the orders and is reported
  // upward as it is.
  int result = krcombo::AutoCloseResult(h.nStatus);
  if (result == 0) {
    // In a watch entry nWnd1 carries the price type and nWnd2 the offset, the same pair that
    // ClosePosition takes from its dialog.
    __KR_TradeType type = krcombo::CloseTradeType(entry->param.nWnd1, entry->param.nWnd2);
    OnSetTradeType(id, KR_COMBPOS_FIRST, KR_OPENCLOSE_CLOSE, &type);
    OnSetTradeType(id, KR_COMBPOS_SECOND, KR_OPENCLOSE_CLOSE, &type);
    // A send that fails is reported as -3, whatever code it returned.
    result = OnSendData(id, m_hWnd, static_cast<PRJSTATUS>(KR_PRJ_CLOSE_START), WM_KR_TRADEANSWER_MSG) == 0 ? 0 : -3;
  }
  // The parameters differ from Announce: here wParam holds the low 32 bits of the id and lParam
  // the result.
  if (HWND up = FourUp()) ::PostMessageA(up, WM_KR_POSITIONINFO, static_cast<WPARAM>(krcombo::Low32(id)), result);
  Reload();
  return 0;
}

// ---- the exported outer window --------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_Clt_ComboHoldings, CWnd)

BEGIN_MESSAGE_MAP(CKR_Clt_ComboHoldings, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_GETMINMAXINFO()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CKR_Clt_ComboHoldings::CKR_Clt_ComboHoldings() : m_pInner(new CKRWnd_ComboHoldings) {
  // Set before any window message can arrive, so FitInner leaves the inner window alone until
  // OnCreate has made it.
  KR_ComboHoldingsContext().innerCreated = 0;
}

CKR_Clt_ComboHoldings::~CKR_Clt_ComboHoldings() {
  // The window goes before its object, so that OnDestroy still runs on a whole object and can stop
  // the worker and free posted entries.
  if (m_pInner && m_pInner->m_hWnd) m_pInner->DestroyWindow();
  delete m_pInner;
}

int CKR_Clt_ComboHoldings::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CRect rc;
  GetClientRect(&rc);
  // A failure here does not fail the outer window: it stays, empty, with innerCreated at 0.
  if (m_pInner->Create(nullptr, "头寸信息查询", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rc, this,
                       KR_COMBO_INNER_ID))
    KR_ComboHoldingsContext().innerCreated = 1;
  return 0;
}

// Called for both size and position changes, so it may run twice for one resize; that is harmless,
// as it just sets the same rectangle again. The handle is tested as well because the inner window
// may already be destroyed.
void CKR_Clt_ComboHoldings::FitInner() {
  if (KR_ComboHoldingsContext().innerCreated != 1 || !m_pInner->m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_pInner->SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
}

void CKR_Clt_ComboHoldings::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  FitInner();
}

void CKR_Clt_ComboHoldings::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CWnd::OnWindowPosChanged(lpwndpos);
  FitInner();
}

// Windows can send this before WM_CREATE, so it must not touch the inner window.
void CKR_Clt_ComboHoldings::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  lpMMI->ptMinTrackSize.x = 600;
  lpMMI->ptMinTrackSize.y = 200;
}

BOOL CKR_Clt_ComboHoldings::OnHelpInfo(HELPINFO*) { return TRUE; }

// Swallows Enter and Escape, which a surrounding dialog could otherwise take as OK or Cancel. MFC
// offers a message to the parents of its target window too, so keys pressed in the grid are caught
// as well.
BOOL CKR_Clt_ComboHoldings::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

void CKR_Clt_ComboHoldings::SetHomeOrEnd(int n) {
  // The host may call this at any time, also before the inner window exists or after it has been
  // destroyed.
  if (m_pInner && m_pInner->m_hWnd) m_pInner->SetHomeOrEnd(n);
}
