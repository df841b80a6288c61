// The query list and the cancellable-order pane of the hot-key window. See KrOkdQuery.h.
#include <algorithm>
#include <cstring>

#include "KrCancelRefusals.h"
#include "KrOkdQuery.h"
#include "KrOrderKit.h"
#include "KrOrderRowCheck.h"
#include "KrReqDataApi.h"
#include "KrQueryKept.h"
#include "KrQuoteStore.h"
#include "KrTradePipe.h"
#include "LogSink.h"
#include "OptionKeyDeskRes.h"
#include "KrQueryKitCore.h"

namespace okd {

namespace {

// Background that OnPaint fills; it stays visible in the kBarHeight strip that PlaceList leaves
// free under the list.
const COLORREF kPaneFill = RGB(15, 179, 178);

// Columns of the cancellable rows: title, code, offset, length, decimals, width, -, sort kind, alignment.
const KRLISTCTRL_HEAD kCancelColumns[] = {
    {"时间", 31002, 348, 4, 0, 60, 0, 1, 2},       {"类别", 31214, 334, 4, 0, 60, 0, 1, 2},
    {"合约名称", 31005, 132, 40, 0, 130, 0, 5, 2}, {"委托量", 31006, 352, 8, 0, 50, 0, 3, 2},
    {"成交量", 31006, 368, 8, 0, 50, 0, 3, 2},     {"委托价", 31216, 360, 8, 4, 60, 0, 3, 2},
    {"成交均价", 31010, 376, 8, 4, 50, 0, 3, 2},   {"合同号", 31009, 260, 24, 0, 80, 0, 5, 2},
    {"合约编码", 31005, 92, 16, 0, 80, 0, 5, 2},   {"序", 31000, 0, 0, 0, 45, 0, 1, 2},
};

}  // namespace

// ---- the query list -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_ListQueryTrade, ::CKR_ListQueryTrade)
  ON_WM_CREATE()
  ON_WM_NCCALCSIZE()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CKR_ListQueryTrade::CKR_ListQueryTrade() : m_nListKind(0), m_hKeyWnd(nullptr) {}

CKR_ListQueryTrade::~CKR_ListQueryTrade() {}

// The kind kept here picks the right-button menu and the coded cell texts; the base gets the same
// value so both agree.
void CKR_ListQueryTrade::SetListKind(int kind) {
  m_nListKind = kind;
  SetPaneKind(kind);
}

int CKR_ListQueryTrade::OnCreate(LPCREATESTRUCTA cs) {
  if (::CKR_ListQueryTrade::OnCreate(cs) == -1) return -1;
  SetListTextColor(RGB(244, 249, 146));
  SetListBackColor(0, 0);
  SetBkColor(0);
  SetTextBkColor(0);
  ModifyExtendedStyle(LVS_EX_GRIDLINES, 0);
  // The header control is fetched after the base has created the list, since it does not exist
  // before that; a list without a header is left as it is.
  if (HWND header = ListView_GetHeader(m_hWnd)) m_headerCl.SubclassWindow(header);
  return 0;
}

void CKR_ListQueryTrade::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  // The style is dropped before the base works out the client area, because the list control can
  // set it again when its columns outgrow the width. Done later, room for a horizontal scroll bar
  // would already have been taken.
  ModifyStyle(WS_HSCROLL, 0);
  ::CKR_ListQueryTrade::OnNcCalcSize(bCalcValidRects, lpncsp);
}

void CKR_ListQueryTrade::OnRButtonDown(UINT nFlags, CPoint point) {
  // The press selects the row under it as a left press; the cancellable list reports no check mark for it.
  const int checks = m_bCheckBox;
  // Switched off for the one call below and put back right after it, so left presses keep their
  // check marks.
  if (m_nListKind == okdq::kListCancel) m_bCheckBox = 0;
  CKR_Com_ListCtrl::OnLButtonDown(nFlags, point);
  m_bCheckBox = checks;
  // The press can run handlers that close the list; without a window there is nothing to map the
  // point or own the menu.
  if (!m_hWnd) return;
  CPoint screen = point;
  // The mouse point is relative to the client area, while TrackPopupMenu takes screen coordinates.
  ClientToScreen(&screen);
  CCustomMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.SetQueryLook();
  menu.m_hOwner = m_hWnd;  // measured and drawn through the list, its commands come back to it
  for (const krquery::MenuItem& item : okdq::MenuOfKind(m_nListKind)) menu.AppendMenu(MF_STRING, item.id, item.caption);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
}

// Passes a copy of each key press to m_hKeyWnd by posting it. The message still goes on to the
// base, so the list keeps its own reaction to the key, such as moving the selection.
BOOL CKR_ListQueryTrade::PreTranslateMessage(MSG* pMsg) {
  // Combinations with Alt arrive as WM_SYSKEYDOWN, so both messages are needed. Nothing is posted
  // while no window of this thread has the focus.
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) && m_hKeyWnd && ::GetFocus()) {
    // GetKeyState returns a negative value while the key is down, because the high bit of its
    // short result is set.
    const int modifier = okdq::KeyModifier(::GetKeyState(VK_MENU) < 0, ::GetKeyState(VK_SHIFT) < 0,
                                           ::GetKeyState(VK_CONTROL) < 0);
    ::PostMessageA(m_hKeyWnd, KR_OKDQ_KEY, (WPARAM)modifier, (LPARAM)pMsg->wParam);
  }
  return ::CKR_ListQueryTrade::PreTranslateMessage(pMsg);
}

// Replaces the text of cells that show a code. When CodedCell has nothing for the column, it
// returns 0 and leaves pText and the colour as they came. The result is -1 just for a negative
// row.
int CKR_ListQueryTrade::OnUpDataItemParam(int nRow, int, int, KRLISTCTRL_HEAD* pHead, char*& pText,
                                          unsigned long& crText, unsigned long&) {
  if (nRow < 0) return -1;
  // The row is checked against the list's own count before Record is used, as a repaint may ask
  // for a row that a shorter reload has removed.
  if (!pHead || !pText || nRow >= m_nRows || m_nRecordSize <= 0) return 0;
  krquery::Cell cell;
  if (!okdq::CodedCell(m_nListKind, pHead->nFormat, Record(m_display, nRow), m_nRecordSize, pHead->nOffset,
                       pHead->nLength, cell))
    return 0;
  // The text stays inside the cell buffer that pText points into.
  const size_t room = m_cell.empty() || pText != m_cell.data() ? (size_t)std::max(pHead->nLength, 1) : m_cell.size();
  // One byte is held back for the closing zero: a room of 4 takes at most 3 bytes of text. The
  // room is at least 1 for a column of length 0, so the subtraction cannot wrap and the cell
  // becomes an empty string.
  const size_t n = std::min(cell.text.size(), room - 1);
  std::memcpy(pText, cell.text.data(), n);
  pText[n] = 0;
  // crText is written for coloured cells alone; otherwise the caller's colour stays.
  if (cell.coloured) crText = cell.colour;
  return 0;
}

// ---- the cancellable-order pane ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRWnd_QueryCancel, CKR_QueryPaneBase)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_WM_PAINT()
  ON_MESSAGE(KR_OKDQ_CMD_REFRESH, OnRefresh)
  ON_MESSAGE(KR_OKDQ_CMD_CANCEL, OnCancelSelected)
  ON_MESSAGE(KR_OKDQ_CMD_CANCELALL, OnCancelAllCmd)
  ON_MESSAGE(KR_OKDQ_BAR_CANCELALL, OnCancelAllCmd)
  ON_MESSAGE(KR_OKDQ_CMD_CHASE, OnChaseSelected)
  ON_MESSAGE(KR_OKDQ_CMD_CHASEALL, OnChaseAll)
  ON_MESSAGE(KR_OKDQ_BAR_CHASEALL, OnChaseAll)
  ON_MESSAGE(KR_OKDQ_LIST_DBLCLK, OnListDblClick)
  ON_MESSAGE(KR_OKDQ_CHASE_PARAM, OnSetChaseParam)
  ON_MESSAGE(KR_OKDQ_TRADE_ANSWER, OnTradeAnswer)
  ON_MESSAGE(KR_OKDQ_CANCEL_ROWS, OnCancelRowsChanged)
END_MESSAGE_MAP()

CKRWnd_QueryCancel::CKRWnd_QueryCancel()
    : m_nHeads(0),
      m_hHost(nullptr),
      m_nMarket(-1),
      m_nChaseType(1),
      m_nChaseChoice(1002),
      m_nChaseFlag(0),
      m_nAllFlag(0),
      m_nKind(0),
      m_bBusy(false),
      m_nTicks(0) {
  std::memset(m_heads, 0, sizeof m_heads);
  // Set before the table is copied in, so any entries past the table's ten columns have this
  // alignment too.
  for (KRLISTCTRL_HEAD& h : m_heads) h.nAlign = 2;
  // The count follows the table. A column added there is picked up here, provided m_heads has room
  // for it.
  m_nHeads = (int)(sizeof kCancelColumns / sizeof kCancelColumns[0]);
  std::copy(kCancelColumns, kCancelColumns + m_nHeads, m_heads);
  // All zero means confirmOrder is off, so cancels go out without a question unless OnCreate reads
  // parameters that switch it on.
  std::memset(&m_param, 0, sizeof m_param);
  m_refs.SetYearBase(256);  // the year's low byte
}

CKRWnd_QueryCancel::~CKRWnd_QueryCancel() {}

int CKRWnd_QueryCancel::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_QueryPaneBase::OnCreate(cs) == -1) return -1;
  CRect rc;
  GetClientRect(&rc);
  if (!m_qlist.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, rc, this, kListId)) return -1;
  m_qlist.ModifyExtendedStyle(0, LVS_EX_FULLROWSELECT);
  m_qlist.EnableSort(1, 0);
  // The record size must be that of the rows ReadKept loads into m_cancellable, because the column
  // offsets are counted inside one such record.
  m_qlist.SetHeadDef(m_heads, m_nHeads, krquery::kOrderRowSize, 2);
  m_qlist.SetListKind(okdq::kListCancel);
  m_qlist.AutoRecoverCheckBox(1);
  m_qlist.ModifyExtendedStyle(LVS_EX_GRIDLINES, 0);
  // From here on OnTimer reloads the data and drives waiting chases, also while the pane is
  // hidden. OnDestroy stops it.
  SetTimer(kTimer, kTimerMs, nullptr);
  PlaceList();
  void* buffer = nullptr;
  int count = 0;
  // The call hands over a buffer that this method must free. One record is copied out, and without
  // a usable one m_param keeps its zeros. The delete below runs on each path and is harmless on
  // null.
  if (KR_GetParam_HotKeyTrd(buffer, count, 0) == 0 && buffer && count > 0)
    m_param = *static_cast<KR_struParamHotKeyTrd*>(buffer);
  delete[] static_cast<KR_struParamHotKeyTrd*>(buffer);
  return 0;
}

void CKRWnd_QueryCancel::OnDestroy() {
  KillTimer(kTimer);
  CKR_QueryPaneBase::OnDestroy();
}

// Fills the pane with the list except for kBarHeight at the bottom. The max keeps the height at 0
// when the pane is lower than that bar. Does nothing until the list window exists.
void CKRWnd_QueryCancel::PlaceList() {
  if (!m_qlist.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_qlist.MoveWindow(rc.left, rc.top, rc.Width(), std::max(0, rc.Height() - kBarHeight));
  m_qlist.ShowWindow(SW_SHOW);
}

void CKRWnd_QueryCancel::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.SetBkMode(TRANSPARENT);
  dc.FillSolidRect(&rc, kPaneFill);
}

// ---- data -------------------------------------------------------------------------------------------------

void CKRWnd_QueryCancel::ReadKept(int funNo, int rowSize, Rows& rows, __int64 packId) {
  rows.Read(OptionServer(), funNo, rowSize, packId);
}

// The market server is looked up on each call, so a changed index is noticed; the option server is
// searched for just while none is known.
void CKRWnd_QueryCancel::FindServers() {
  m_nMarket = FindMarketServer(kOptionMarketType);
  if (OptionServer() < 0) FindOptionServer();
}

void CKRWnd_QueryCancel::LoadCodes() {
  // Read while the table is empty and then kept, so the frequent callers cost nothing after the
  // first successful read.
  if (m_codes.empty()) krquery::ReadKeptMarket(m_nMarket, 1012, m_codes);
}

void CKRWnd_QueryCancel::LoadBasics() {
  // OnTimer calls this before FindServers, and also while the pane is hidden, so m_nMarket may
  // still be -1. The server is then looked up for this read without being stored.
  if (m_basics.empty()) krquery::ReadKeptMarket(m_nMarket < 0 ? FindMarketServer(kOptionMarketType) : m_nMarket, 1032, m_basics);
}

// Reloads the three tables of the account, then lets waiting chases go on. Without an option
// server the tables keep their last content.
void CKRWnd_QueryCancel::LoadTradeData() {
  if (OptionServer() < 0) return;
  ReadKept(140304, krquery::kOrderRowSize, m_cancellable);
  ReadKept(140306, krquery::kFillRowSize, m_fills);
  ReadKept(140303, krquery::kOrderRowSize, m_orders);
  // Must follow the reads above, because ChaseReorder judges the waiting orders by m_fills and
  // m_orders.
  if (!m_chase.empty()) ChaseReorder();
}

void CKRWnd_QueryCancel::ShowRows() {
  // The list is given the pane's rows here, and CollectRows later asks the list for them again, so
  // an operation acts on what is displayed.
  m_qlist.SetListDataPiont(m_cancellable.count > 0 ? m_cancellable.data : nullptr, m_cancellable.count);
}

// One tick has two parts. Basics and trade data are loaded even when the pane is hidden, so a
// chase goes on after the trader has switched to another tab. Servers, codes and the list are
// refreshed only for a visible pane.
void CKRWnd_QueryCancel::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTimer) return CKR_QueryPaneBase::OnTimer(nIDEvent);
  ++m_nTicks;
  // A tip is modal and keeps dispatching messages, so ticks arrive while an operation or an
  // earlier tick is still waiting for an answer. Such a tick ends here and changes no data.
  krquery::BusyScope busy(m_bBusy);
  if (!busy.Entered()) return;
  LoadBasics();
  LoadTradeData();
  if (!IsWindowVisible()) return;
  FindServers();
  LoadCodes();
  ShowRows();
}

void CKRWnd_QueryCancel::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKR_QueryPaneBase::OnShowWindow(bShow, nStatus);
  if (!bShow) return;
  krquery::BusyScope busy(m_bBusy);
  if (!busy.Entered()) return;
  // Loads at once when the pane appears, so the trader does not look at old rows until the next
  // tick.
  FindServers();
  LoadCodes();
  LoadTradeData();
  ShowRows();
}

// Reloads on request. While another operation holds the pane the request is dropped, yet the
// message still returns 1.
LRESULT CKRWnd_QueryCancel::OnRefresh(WPARAM, LPARAM) {
  krquery::BusyScope busy(m_bBusy);
  if (busy.Entered()) {
    FindServers();
    LoadTradeData();
    ShowRows();
  }
  return 1;
}

LRESULT CKRWnd_QueryCancel::OnCancelRowsChanged(WPARAM, LPARAM) {
  // Takes no busy scope, so it can run while a question is open. That is harmless to a pending
  // cancel: the plan holds copies of its rows, and just m_cancellable is replaced here.
  if (OptionServer() >= 0) ReadKept(140304, krquery::kOrderRowSize, m_cancellable);
  ShowRows();
  return 1;
}

// ---- checks and tips ------------------------------------------------------------------------------------------

int CKRWnd_QueryCancel::Tip(const char* text, bool twoButtons) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the templates are this library's, wherever it is linked
  CKR_Tip_Dlg dlg(this, IDD_OKD_TIP, IDC_OKD_TIP_TEXT, AfxGetResourceHandle());
  dlg.SetTipTitle("提示");
  dlg.SetTipText(text);
  dlg.m_bShowCancel = twoButtons ? 1 : 0;
  // DoModal dispatches messages until the trader answers, so timers, answers and commands reach
  // this pane meanwhile. Callers compare the result with IDOK.
  return (int)dlg.DoModal();
}

void CKRWnd_QueryCancel::FocusBack() {
  // Posted rather than sent, so the host handles it after the current operation has returned.
  if (m_hHost) ::PostMessageA(m_hHost, KR_OKDQ_FOCUS_BACK, 0, 0);
}

// Tells whether the market server is linked, and as a side effect refreshes m_nMarket. With no
// server found, the state is not queried.
bool CKRWnd_QueryCancel::MarketUp() {
  m_nMarket = FindMarketServer(kOptionMarketType);
  int state = -1;
  return m_nMarket >= 0 && krquery::ServerLinked(KR_RADorivuGetServerState(m_nMarket, state));
}

// True means go on: either the market is up, or the trader has accepted working without it.
bool CKRWnd_QueryCancel::AskMarket() {
  if (MarketUp()) return true;
  return Tip("行情服务器连接失败，是否继续操作!", true) == IDOK;
}

// ---- operations ---------------------------------------------------------------------------------------------

int CKRWnd_QueryCancel::CancelAll() { return RunOperation(kCancelAllHotKey); }

// Common path of every cancel and chase command: choose the rows, copy them into a plan, ask what
// must be asked, then send. Returns -1 without an option account, 1 when the trader declines to go
// on without the market, and 0 otherwise, also when the pane was busy or no row was chosen.
int CKRWnd_QueryCancel::RunOperation(int op, int row) {
  krquery::BusyScope busy(m_bBusy);
  // A second command given while a question is open is dropped, not queued.
  if (!busy.Entered()) return 0;
  if (!FindOptionServer()) {
    Tip("未登录期权账号,无法进行操作!", false);
    FocusBack();
    return -1;
  }
  // The rows acted on are taken now, as the list shows them: a reload while a question is open changes
  // nothing that leaves.
  const int selected = m_qlist.GetNextItem(-1, LVNI_SELECTED);
  int target = -2;  // -2: nothing to act on, -1: every row
  bool focusBack = true;
  switch (op) {
    case kCancelSelected:
    case kEnterKey:
      // The chase flag must be set before CancelOrders runs: it picks the wording there and
      // decides whether the cancelled orders are entered in m_chase.
      m_nChaseFlag = 0, m_nAllFlag = 0, m_nKind = 0;
      target = selected >= 0 ? selected : -2;  // nothing selected: nothing to cancel (never all)
      focusBack = false;
      break;
    case kDoubleClick:
      m_nChaseFlag = 0, m_nAllFlag = 0, m_nKind = 0;
      // The row comes from a message, so it is checked against the current number of items; a
      // double click that carries -1 acts on nothing.
      target = row >= 0 && row < m_qlist.GetListItems() ? row : -2;
      break;
    case kCancelAll:
    case kCancelAllHotKey:
      m_nChaseFlag = 0, m_nAllFlag = 1, m_nKind = 0;
      target = -1;
      break;
    case kChaseSelected:
      m_nChaseFlag = 1, m_nAllFlag = 0, m_nKind = 1;
      target = selected >= 0 ? selected : -2;
      // Without a selected row the focus stays where it is, unless the market question below is
      // declined.
      focusBack = selected >= 0;
      break;
    case kChaseAll:
      m_nChaseFlag = 1, m_nAllFlag = 1, m_nKind = 2;
      target = -1;
      break;
    default: return 0;
  }
  m_nMarket = FindMarketServer(kOptionMarketType);
  // CollectRows looks up the contracts in m_codes, so the table has to be loaded first.
  LoadCodes();
  const CancelPlan plan = target >= -1 ? CollectRows(target) : CancelPlan();
  // Enter, a double click, the cancel of the selected row and the hot key skip the market
  // question; cancel-all by command and both chases put it when the market is down.
  const bool asked = op == kCancelAll || op == kChaseSelected || op == kChaseAll;
  if (asked && !AskMarket()) {
    FocusBack();
    return 1;
  }
  if (target >= -1) CancelOrders(plan);
  if (focusBack) FocusBack();
  return 0;
}

// Copies what is needed from the shown rows: order numbers, contract codes and ready cancel
// requests. Row -1 takes each shown row, another value that row alone. A row beyond the shown
// data, or an empty list, gives an empty plan.
CKRWnd_QueryCancel::CancelPlan CKRWnd_QueryCancel::CollectRows(int row) {
  CancelPlan plan;
  char* shown = nullptr;
  int count = 0;
  m_qlist.GetListDataPiont(shown, count);
  if (!shown || count <= 0 || row >= count) return plan;
  const CKROptionAnsFun0304* rows = reinterpret_cast<const CKROptionAnsFun0304*>(shown);
  // With 5 rows, -1 runs from 0 to 4, while row 3 runs once, for index 3.
  for (int i = row < 0 ? 0 : row; i < (row < 0 ? count : row + 1); ++i) {
    const CKROptionAnsFun0304& r = rows[i];
    // A repeated order number adds no second code. Two different orders of one contract do add its
    // code twice.
    if (!plan.numbers.insert(krquery::FieldText(r.szOrderNo, sizeof r.szOrderNo)).second) continue;
    for (const CKRDCM_struOptionMarketCode& c : m_codes)
      if (std::strncmp(c.szOptionCode, r.szContractCode, sizeof c.szOptionCode) == 0) {
        plan.codes.push_back(c);
        break;
      }
  }
  int accountCount = 0;
  const char* accounts = AccountRecords(accountCount);
  // The callback gathers the batches into plan.rows and sends nothing, since questions may still
  // follow. CancelOrders cuts them into batches again.
  okdq::BuildCancelAll(rows, count, plan.numbers, LoginBlock(), accounts, accountCount, okdq::kCancelBatch,
                       [&](const CKROptionReqFun0201* batch, int n) {
                         plan.rows.insert(plan.rows.end(), batch, batch + n);
                         return true;
                       });
  return plan;
}

// Sends a finished plan, after the confirmation if the parameters ask for one. For a chase it also
// enters the sent orders in m_chase and makes a first attempt to re-order.
void CKRWnd_QueryCancel::CancelOrders(const CancelPlan& plan) {
  if (plan.rows.empty()) {
    Tip(m_nChaseFlag ? "没有可撤单数据，不需要进行撤单重下" : "没有可撤单数据，不需要进行撤单", false);
    return;
  }
  if (m_param.confirmOrder && Tip(m_nChaseFlag ? "确定是否进行撤单重下操作" : "确定是否进行撤单操作", true) != IDOK)
    return;
  // Exactly the rows made before the question leave, in batches.
  std::vector<CKROptionReqFun0201> batch;
  // Order numbers of the batches that were accepted for sending. They decide which orders may be
  // chased and how many are logged as not sent.
  std::set<std::string> sent;
  bool refused = false;
  // If kCancelBatch were 10, 23 rows would leave as 10, 10 and 3. The first refused batch ends the
  // loop, and the batches before it stay sent.
  for (size_t at = 0; at < plan.rows.size() && !refused; at += (size_t)okdq::kCancelBatch) {
    batch.assign(plan.rows.begin() + at, plan.rows.begin() + std::min(plan.rows.size(), at + (size_t)okdq::kCancelBatch));
    if (!SendTradeRequest(140201, reinterpret_cast<char*>(batch.data()), (int)batch.size())) {
      refused = true;
      break;
    }
    // The pack id belongs to the latest request, so it is read before the next batch goes out.
    // OnTradeAnswer uses it to find the cancels that an answer covers.
    m_cancels.Sent(LastPackId(), batch);
    for (const CKROptionReqFun0201& r : batch) {
      KR_AddLogInfo(kModule, 2, "%s", okdq::CancelLine(r).c_str());
      sent.insert(krquery::FieldText(r.szOrderNo, sizeof r.szOrderNo));
    }
  }
  // A chased order whose cancel did not go out is never reported cancelled: it waits for nothing.
  if (m_nChaseFlag)
    for (const std::string& no : sent) m_chase.emplace(no, okdq::ChaseEntry());
  // For a chase, the orders of the accepted batches are already in m_chase. Their re-orders are
  // left to the next LoadTradeData, as this path returns early. With 23 rows and 20 sent, the log
  // says 3.
  if (refused) {
    KR_AddLogInfo(kModule, 7, "撤单指令发送失败,%d条", (int)(plan.rows.size() - sent.size()));
    Tip("撤单指令发送失败!", false);
    return;
  }
  if (!m_nChaseFlag) return;
  m_opCodes = plan.codes;
  // Asked for now so that prices are at hand when the re-orders are made; the answer is not waited
  // for.
  RequestSnapshots();
  ReadKept(140306, krquery::kFillRowSize, m_fills);
  ReadKept(140303, krquery::kOrderRowSize, m_orders);
  // The server may not have reported the cancels yet. Entries that RunChase leaves in m_chase come
  // up again with each LoadTradeData.
  if (!m_chase.empty()) ChaseReorder();
}

// Sends one request for the codes in m_opCodes. The kept result is read later by ReadSnapshot
// under the same function number, 1104.
void CKRWnd_QueryCancel::RequestSnapshots() {
  if (m_opCodes.empty() || m_nMarket < 0) return;
  __KR_ReqHead_Normal head =
      KrQueryMarketHead(1104, (int)m_opCodes.size(), (int)sizeof(CKRDCM_struOptionMarketCode), m_hWnd);
  std::vector<CKRDCM_struOptionMarketCode> body(m_opCodes);
  KR_RADorivuSendReqData(m_nMarket, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(body.data()), nullptr,
                         nullptr, nullptr, nullptr);
}

// Takes the first kept snapshot for one contract. When there is none it returns false and leaves
// snap untouched.
bool CKRWnd_QueryCancel::ReadSnapshot(const CKRDCM_struOptionMarketCode& key, KRMD_struOptionSnapshot& snap) {
  std::vector<KRMD_struOptionSnapshot> snaps;
  CKRDCM_struOptionMarketCode k = key;
  krquery::ReadKeptMarket(m_nMarket, 1104, snaps, reinterpret_cast<char*>(&k), 1);
  if (snaps.empty()) return false;
  snap = snaps.front();
  return true;
}

// Price callback for RunChase. An unknown contract or a missing snapshot still reaches
// ChoosePrice, with a snapshot of zeros, so the choice between price and no price is made there.
int64_t CKRWnd_QueryCancel::ReorderPrice(const char* code, int) {
  KRMD_struOptionSnapshot snap;
  std::memset(&snap, 0, sizeof snap);
  const CKRDCM_struOptionMarketCode* key = nullptr;
  for (const CKRDCM_struOptionMarketCode& c : m_codes)
    if (std::strncmp(c.szOptionCode, code, sizeof c.szOptionCode) == 0) {
      key = &c;
      break;
    }
  if (key) {
    m_opCodes.assign(1, *key);
    if (!ReadSnapshot(*key, snap)) std::memset(&snap, 0, sizeof snap);
  }
  return okdq::ChoosePrice(m_nChaseChoice, snap, m_basics.data(), (int)m_basics.size());
}

// Makes the re-orders for waiting chases. RunChase sorts the entries into made and unpriced ones;
// the made ones leave in one request, and the unpriced ones are reported. Callers must have loaded
// m_fills and m_orders.
void CKRWnd_QueryCancel::ChaseReorder() {
  if (!FindOptionServer()) {
    m_chase.clear();  // the account is gone: nothing can be re-ordered, and the tip would come every tick
    Tip("未登录期权账号,无法进行操作!", false);
    FocusBack();
    return;
  }
  // The timer can come here while the pane is hidden and FindServers has not run, so the market
  // may still be unknown.
  if (m_nMarket < 0) m_nMarket = FindMarketServer(kOptionMarketType);
  LoadCodes();
  LoadBasics();
  okdq::ChaseRows rows;
  // These are pointers into the pane's tables, not copies, so neither table may be reloaded before
  // RunChase has returned.
  rows.fills = reinterpret_cast<const CKROptionAnsFun0306*>(m_fills.data);
  rows.fillCount = m_fills.count;
  rows.orders = reinterpret_cast<const CKROptionAnsFun0303*>(m_orders.data);
  rows.orderCount = m_orders.count;
  const okdq::ChaseResult res = okdq::RunChase(m_chase, rows, m_nChaseType,
                                               [this](const char* code, int market) { return ReorderPrice(code, market); });
  // Entries without a price wait for the next tick: told once.
  std::string unpriced;
  for (const std::string& no : res.unpriced) {
    auto it = m_chase.find(no);
    // Skips entries that are gone from m_chase or were reported on an earlier tick; without the
    // flag the tip would open again on each one.
    if (it == m_chase.end() || it->second.toldNoPrice) continue;
    it->second.toldNoPrice = true;
    KR_AddLogInfo(kModule, 5, "追单:  合同号: %s 没有取得行情价格,暂不重下", no.c_str());
    unpriced += (unpriced.empty() ? "" : ",") + no;
  }
  if (!res.made.empty()) {
    std::vector<CKROptionReqFun0200> orders;
    char ref[24];
    m_refs.MakeOrderRef(ref);  // one reference for the rows of this request
    int accountCount = 0;
    const char* accounts = AccountRecords(accountCount);
    for (const okdq::ChaseMade& m : res.made) {
      CKROptionReqFun0200 row = m.row;
      okdq::FillReorderAccount(row, LoginBlock(), accounts, accountCount, ref);
      orders.push_back(row);
    }
    // Sending is tried only when the row check passes; a failure of either leads to the branch
    // that names the orders.
    bool sent = KrOptionOrderRowsSendable(orders.data(), (int)orders.size()) &&
                SendTradeRequest(140200, reinterpret_cast<char*>(orders.data()), (int)orders.size());
    if (sent) {
      // Remembered under the pack id, so that OnTradeAnswer can name these orders if their answer
      // is lost.
      m_reorders.Sent(LastPackId(), orders);
      for (const CKROptionReqFun0200& row : orders) {
        // Stays empty when the contract is not in m_codes; the log line is then made without a
        // name.
        std::string name;
        for (const CKRDCM_struOptionMarketCode& c : m_codes)
          if (std::strncmp(c.szOptionCode, row.szContractCode, sizeof c.szOptionCode) == 0) {
            name = krquery::FieldText(c.szName, sizeof c.szName);
            break;
          }
        const std::string line = okdq::ReorderLine(row, name.c_str());
        if (!line.empty()) KR_AddLogInfo(kModule, 2, "%s", line.c_str());
      }
    } else {
      // The orders are cancelled already; their re-orders are not tried again.
      std::string names;
      for (const okdq::ChaseMade& m : res.made) {
        KR_AddLogInfo(kModule, 7, "追单:  合同号: %s 重下委托发送失败", m.orderNo.c_str());
        names += (names.empty() ? "" : ",") + m.orderNo;
      }
      Tip(("发送委托失败! 合同号:" + names).c_str(), false);
    }
  }
  // Comes last because the dialog blocks: the orders that do have a price have been handed over by
  // then.
  if (!unpriced.empty()) Tip(("没有取得行情价格,暂不重下,合同号:" + unpriced).c_str(), false);
}

// ---- messages ------------------------------------------------------------------------------------------------

LRESULT CKRWnd_QueryCancel::OnCancelSelected(WPARAM, LPARAM) { return RunOperation(kCancelSelected); }
// Serves both the menu command and the bar button. The hot key goes through CancelAll instead,
// which skips the market question.
LRESULT CKRWnd_QueryCancel::OnCancelAllCmd(WPARAM, LPARAM) { return RunOperation(kCancelAll); }
LRESULT CKRWnd_QueryCancel::OnChaseSelected(WPARAM, LPARAM) { return RunOperation(kChaseSelected); }
LRESULT CKRWnd_QueryCancel::OnChaseAll(WPARAM, LPARAM) { return RunOperation(kChaseAll); }

LRESULT CKRWnd_QueryCancel::OnListDblClick(WPARAM wParam, LPARAM lParam) {
  // Double clicks from any other window are ignored, since their row number would not refer to
  // this list.
  if ((HWND)lParam != m_qlist.m_hWnd) return 0;
  return RunOperation(kDoubleClick, (int)wParam);
}

LRESULT CKRWnd_QueryCancel::OnSetChaseParam(WPARAM wParam, LPARAM lParam) {
  // Both values are read at each attempt to re-order, so a change also applies to chases that are
  // already waiting.
  m_nChaseType = (int)wParam;
  m_nChaseChoice = (int)lParam;
  return 1;
}

// Enter on the pane or its list cancels the selected row. The message is cleared and reported as
// handled, so it is not dispatched to the list as well.
BOOL CKRWnd_QueryCancel::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
      (pMsg->hwnd == m_hWnd || pMsg->hwnd == m_qlist.m_hWnd)) {
    RunOperation(kEnterKey);
    pMsg->wParam = 0;
    pMsg->lParam = 0;
    return TRUE;
  }
  return CKR_QueryPaneBase::PreTranslateMessage(pMsg);
}

// Matches an answer to its request by pack id, first for orders (140200), then for cancels
// (140201). Each branch deals with lost answers before it reads rows, then settles the tracker and
// logs. Tips come after the bookkeeping because they block.
LRESULT CKRWnd_QueryCancel::OnTradeAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);  // the layer's copy: never freed here
  if (head.nFunNo == 140200) {
    // Re-orders whose outcome the transport cannot tell (the rest of the request never came, or the link was
    // lost) are named to the trader, to be looked up in 当日委托.
    if (head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST) {
      const std::vector<CKROptionReqFun0200> lost = m_reorders.Unanswered(head.nPackId);
      KR_AddLogInfo(kModule, 7, "委托失败,%s ", krquery::FieldText(head.szResult, sizeof head.szResult).c_str());
      if (!lost.empty()) {
        const std::string text = krhold::UnknownOrdersText(lost);
        KR_AddLogInfo(kModule, 5, "%s", text.c_str());
        Tip(text.c_str(), false);
      }
      return 1;
    }
    ReadKept(140200, (int)sizeof(CKROptionAnsFun0200), m_answer200, head.nPackId);
    CKROptionAnsFun0200* rows = reinterpret_cast<CKROptionAnsFun0200*>(m_answer200.data);
    const int count = rows ? m_answer200.count : 0;
    m_reorders.Answered(head.nPackId, false, head.nResult != 0, rows, count);  // no rows: one row answered
    if (head.nResult != 0) {
      // A failed order is logged with the error text of each row that has one; the head's text is
      // used when no rows came.
      for (int i = 0; rows && i < m_answer200.count; ++i)
        if (rows[i].szErrText[0])
          KR_AddLogInfo(kModule, 7, "委托失败,合约编码:%s,%s ",
                        krquery::FieldText(rows[i].szContractCode, sizeof rows[i].szContractCode).c_str(),
                        krquery::FieldText(rows[i].szErrText, sizeof rows[i].szErrText).c_str());
      if (m_answer200.count == 0)
        KR_AddLogInfo(kModule, 7, "委托失败,%s ", krquery::FieldText(head.szResult, sizeof head.szResult).c_str());
    } else if (rows && m_answer200.count > 0) {
      WriteOrderLog(m_answer200.count, reinterpret_cast<char*>(rows), kModule);
    }
  } else if (head.nFunNo == 140201) {
    // Cancels whose outcome the transport cannot tell are named the same way; an answer without rows stands for
    // one cancel.
    if (head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST) {
      const std::string text = krquery::UnknownCancelsText(m_cancels.Unanswered(head.nPackId));
      KR_AddLogInfo(kModule, 7, "撤单失败,%s ", krquery::FieldText(head.szResult, sizeof head.szResult).c_str());
      // The text is empty when no cancel of this request is left to name, and then no tip opens.
      if (!text.empty()) {
        KR_AddLogInfo(kModule, 5, "%s", text.c_str());
        Tip(text.c_str(), false);
      }
      return 1;
    }
    ReadKept(140201, (int)sizeof(CKROptionAnsFun0201), m_answer201, head.nPackId);
    const CKROptionAnsFun0201* rows = reinterpret_cast<const CKROptionAnsFun0201*>(m_answer201.data);
    m_cancels.Answered(head.nPackId, false, true, rows, rows ? m_answer201.count : 0);
    // Logged whatever the head's result is, since single rows can carry their own outcome.
    for (const std::string& line : krquery::CancelAnswerLines(rows, m_answer201.count))
      KR_AddLogInfo(kModule, 7, "%s", line.c_str());
    if (head.nResult != 0 && m_answer201.count == 0)
      KR_AddLogInfo(kModule, 7, "撤单失败,%s ", krquery::FieldText(head.szResult, sizeof head.szResult).c_str());
    // A cancel the server refused (filled or cancelled meanwhile) is said, with the server's text.
    const std::string refused = KrCancelRefusalText(head.nResult, krquery::FieldText(head.szResult, sizeof head.szResult),
                                                    rows, rows ? m_answer201.count : 0);
    if (!refused.empty()) Tip(refused.c_str(), false);
  }
  return 1;
}

}  // namespace okd
