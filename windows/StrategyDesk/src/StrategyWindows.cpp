// The frame dialog, the main window with its tab strip, the manage page, the selection bar, the kind panel,
// the tip and the order confirmation.
#include <winsock2.h>

#include <cstring>

#include "KrLegBook.h"
#include "KrPlaybookStore.h"
#include "KrStrategyDesk.h"
#include "KrWindowHub.h"
#include "LogSink.h"
#include "KrErrorLog.h"
#include "ToolBox.h"

namespace {

const DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const DWORD kStyle1440 = 0x56001440;
const char kStopQuestion[] = "当前存在品种自动监控，确定中止监控?";

// The question before monitoring stops; true to go on.
bool MayStopMonitoring(CWnd* owner) {
  StrategyDeskContext& c = KR_StrategyDeskContext();
  // With nothing monitored there is no question and the caller goes on. Otherwise an OK clears the
  // whole map, not just one row, and a cancel makes the caller keep its old selection.
  if (c.monitored.Count() == 0) return true;
  // A watched row that could not be told for want of prices: the question says why it has not ordered.
  CString question = kStopQuestion;
  if (c.monitored.AnyLastAnswer(KR_MONITOR_NO_DATA)) question += KrMonitorNoDataNote(KR_MONITOR_NO_DATA);
  if (owner->MessageBox(question, "提示", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return false;
  c.monitored.Clear();
  return true;
}

}  // namespace

// Turns the result code of a close into the text of the tip; a code other than -1, -2 and -3 reads
// as a close that was triggered. The id is printed as a long, which is 32 bits on Windows, so a
// larger one shows its low half.
CString KrStrategyCloseReport(LPARAM result, int createDate, WPARAM id) {
  CString text;
  switch (static_cast<int>(result)) {
    case -1:
      text = "平仓已完成";
      break;
    case -2:
      text = "已经进行平仓操作，不能再进行平仓操作";
      break;
    case -3:
      text.Format("触发自动平仓，但平仓委托未能发出，策略编号：%d-%ld", createDate, static_cast<long>(id));
      break;
    default:
      text.Format("触发自动平仓，策略编号：%d-%ld", createDate, static_cast<long>(id));
  }
  return text;
}

// ---- the dialogs' common base ---------------------------------------------------------------------------

BOOL CKR_StrategyDialog::PreTranslateMessage(MSG* pMsg) {
  // Enter and Escape are swallowed here. The dialog manager would turn them into OK and Cancel,
  // and a panel embedded in a page would close under the user's hands.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

// The module state is switched so that the template is looked up in this library and not in the
// calling program. The result is true only if a window really exists, which lets the owners give
// up their own creation.
BOOL CKR_StrategyDialog::CreateChild(CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  m_pParentWnd = parent;
  const BOOL ok = CKR_DialogExt::Create(m_nTemplateId, parent) && m_hWnd;
  m_nModeless = 0;  // a member of its owner: never deleted with its window
  return ok;
}

// ---- frame dialog ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRDialog_CallStrategy, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKRDialog_CallStrategy, CKR_DialogExt)
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_GETMINMAXINFO()
ON_WM_HELPINFO()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CKRDialog_CallStrategy::CKRDialog_CallStrategy() : CKR_DialogExt(KR_IDD_CALLSTRATEGY, nullptr) {}

// The window is destroyed before the object is deleted. Usually OnDestroy has done so already, and
// the handle test then skips it.
CKRDialog_CallStrategy::~CKRDialog_CallStrategy() {
  if (m_pMain && m_pMain->m_hWnd) m_pMain->DestroyWindow();
  delete m_pMain;
}

BOOL CKRDialog_CallStrategy::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  CRect rc;
  GetClientRect(&rc);
  m_pMain = new CKRWnd_Strategy;
  const BOOL ok = m_pMain->Create(nullptr, "期权策略", kStyle1440, CRect(0, 0, rc.Width(), rc.Height()), this,
                                  KR_STRATEGY_MAIN_ID);
  // A failure is logged and the dialog stays open without its main window, which is why the other
  // methods test the pointer and the handle.
  if (!ok) KR_AddErrorLog(40004, 6, "CKRDialog_CallStrategy::OnInitDialog", __LINE__, "主窗口创建失败");
  return ok;
}

BOOL CKRDialog_CallStrategy::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

// Size messages can arrive before OnInitDialog has created the main window, so both the pointer
// and the handle are tested.
void CKRDialog_CallStrategy::FitMain() {
  if (!m_pMain || !m_pMain->m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  // One pixel in from the left and the right, its last column inside the client.
  m_pMain->SetWindowPos(nullptr, 1, 0, rc.Width() - 2, rc.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
}

void CKRDialog_CallStrategy::OnSize(UINT nType, int cx, int cy) {
  CKR_DialogExt::OnSize(nType, cx, cy);
  FitMain();
}

void CKRDialog_CallStrategy::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CKR_DialogExt::OnWindowPosChanged(lpwndpos);
  FitMain();
}

// Keeps the frame from being dragged below 600 by 200.
void CKRDialog_CallStrategy::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  lpMMI->ptMinTrackSize.x = 600;
  lpMMI->ptMinTrackSize.y = 200;
}

void CKRDialog_CallStrategy::OnDestroy() {
  // The main window goes first, and with it the monitor page, whose OnDestroy stops the worker.
  // The context outlives the dialog, so the kind is put back to 1 for the next opening.
  if (m_pMain && m_pMain->m_hWnd) m_pMain->DestroyWindow();
  KR_StrategyDeskContext().kind = 1;
  CKR_DialogExt::OnDestroy();
}

// ---- main window -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRWnd_Strategy, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_TIMER()
ON_MESSAGE(WM_KR_STRATEGYRELOAD, OnReload)
ON_MESSAGE(WM_KR_STRATEGYGRAPH, OnGraph)
ON_MESSAGE(WM_KR_STRATEGYTABCHANGED, OnTabChanged)
ON_MESSAGE(WM_KR_STRATEGYOPENED, OnOpened)
ON_MESSAGE(WM_KR_POSITIONINFO, OnPositionInfo)
END_MESSAGE_MAP()

CKRWnd_Strategy::CKRWnd_Strategy() {
  CString folder;
  // Runs in the constructor, before any child exists. The data folder thus wins over the current
  // directory, which the monitor page passes later in its own OnCreate and which then has no
  // effect.
  if (KR_OnGetDataFilePath(folder) == 0) OnInitPosit(folder.GetBuffer());
}

CKRWnd_Strategy::~CKRWnd_Strategy() {}

int CKRWnd_Strategy::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_choice.CreateChild(this)) return -1;
  m_choice.ShowWindow(SW_SHOW);
  if (!m_tab.Create(CRect(0, 0, 400, 400), this)) return -1;
  m_tab.SetDlgCtrlID(KR_STRATEGY_TAB_ID);
  CRect rc;
  GetClientRect(&rc);
  // Set before the page is created, so that ManualOpen has a window to report an opening to.
  m_monitor.m_hMain = m_hWnd;
  if (!m_monitor.Create(nullptr, "策略监控", 0x56000000, rc, &m_tab, KR_STRATEGY_MONITOR_ID)) return 0;
  if (!m_manage.Create(nullptr, "策略管理", 0x56000000, rc, &m_tab, KR_STRATEGY_MANAGE_ID)) return 0;
  // The timer drives LoadTick, which fills the window as soon as servers and lists are available.
  // It is not stopped afterwards, because a change of server has to be noticed too.
  SetTimer(KR_STRATEGY_LOAD_TIMER, 500, nullptr);
  m_tab.AddPage(&m_monitor, "策略监控");
  m_tab.AddPage(&m_manage, "策略管理");
  m_tab.SetActivePage(0);
  KrCoolTabFlatLook look;
  look.tabHeight = 26;
  look.caption = 0;
  look.back = 0xF0F0F0;
  look.stripBack = ::GetSysColor(COLOR_BTNFACE);
  look.activeCaption = 0;
  look.activeBack = 0x6EB4F5;
  look.frameStyle = 2;
  // The strip reports a change of page with this message to this window, where OnTabChanged shows
  // and hides the pages.
  look.pageMsg = WM_KR_STRATEGYTABCHANGED;
  look.pageWnd = m_hWnd;
  look.specialPage = 0;
  m_tab.SetFlatLook(look);
  // The bar sits on the tab row, over the strip.
  m_choice.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Until this is set OnSize leaves the tab strip alone, so no layout runs on a strip that lacks
  // its pages or its look.
  m_bCreated = TRUE;
  return 0;
}

void CKRWnd_Strategy::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // The bar starts 200 pixels in, to the right of the tab captions, and is 26 high like the tabs.
  // With cx at 1000 it ends at 990.
  if (m_choice.m_hWnd) m_choice.MoveWindow(200, 0, cx - 210, 26);
  if (m_bCreated && m_tab.m_hWnd) {
    m_tab.MoveWindow(2, 0, cx - 5, cy);
    m_tab.Relayout();
  }
}

void CKRWnd_Strategy::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == KR_STRATEGY_LOAD_TIMER) LoadTick();
  CWnd::OnTimer(nIDEvent);
}

void CKRWnd_Strategy::LoadTick() {
  // Keeps a tick from entering again if one of the loads below lets messages through.
  if (m_bBusy) return;
  m_bBusy = TRUE;
  StrategyDeskContext& c = KR_StrategyDeskContext();
  if (c.FindMarketServers()) {
    // The quotes follow the option market server: asked once its code list is held, and again on a new server
    // (a switch of site, a new login), whichever reader of the window read the codes there first (the page's
    // showing and its risk refresh read them too; asking only when this tick read them missed the new server
    // whenever another reader came first).
    if ((c.codes || c.LoadCodes()) && m_nQuotesServer != c.optionMarketServer) {
      m_nQuotesServer = c.optionMarketServer;
      m_monitor.RequestQuotes();
      m_choice.RequestUnderlyingQuotes();
    }
    // The basic information is the library's and the bar, the page's showing and its risk refresh read it too:
    // whichever read it first, the window fills itself from it once, going by its own bar, never by whether
    // this tick was the one that read it.
    if ((c.basics || c.LoadBasics()) && m_choice.m_underlyings.empty()) {
      // The lists are filled before a default is picked from them, and the default is set before
      // the quotes are asked. ReloadRows then builds the code table again, this time for the
      // chosen underlying and month. If the basics yield no underlying, the list stays empty and
      // the next tick tries again.
      m_monitor.BuildCodeTable();
      m_choice.FillUnderlyings();
      m_choice.FillMonths();
      m_choice.DefaultSelection();
      m_choice.RequestUnderlyingQuotes();  // the underlying is known only now
      m_monitor.ReloadRows();
      m_monitor.ShowGraph(0);
    }
  }
  m_bBusy = FALSE;
}

// Posted by the selection bar after a change. The rows come before the graph, because the legs of
// the graph are taken from them; wParam is the record index, counted from 0.
LRESULT CKRWnd_Strategy::OnReload(WPARAM wParam, LPARAM) {
  m_monitor.ReloadRows();
  m_monitor.ShowGraph(static_cast<int>(wParam));
  return 0;
}

LRESULT CKRWnd_Strategy::OnGraph(WPARAM wParam, LPARAM) {
  m_monitor.ShowGraph(static_cast<int>(wParam));
  return 0;
}

LRESULT CKRWnd_Strategy::OnTabChanged(WPARAM wParam, LPARAM lParam) {
  // The handle in lParam names the strip that changed; a message from another one is ignored.
  if (reinterpret_cast<HWND>(lParam) != m_tab.m_hWnd) return 0;
  const bool monitor = wParam == 0;
  m_monitor.ShowWindow(monitor ? SW_SHOW : SW_HIDE);
  // The bar belongs to the monitor page only in use, not as a child, so it has to be shown and
  // hidden along with it.
  m_choice.ShowWindow(monitor ? SW_SHOW : SW_HIDE);
  m_manage.ShowWindow(monitor ? SW_HIDE : SW_SHOW);
  return 0;
}

// Posted by ManualOpen after a confirmed order: the manage page comes to the front, where the new
// position is listed.
LRESULT CKRWnd_Strategy::OnOpened(WPARAM, LPARAM) {
  m_tab.SetActivePage(1);
  m_manage.m_holdings.SetHomeOrEnd(0);
  return 0;
}

LRESULT CKRWnd_Strategy::OnPositionInfo(WPARAM wParam, LPARAM lParam) {
  __KR_ArbPositionHead* heads = nullptr;
  int count = 0;
  OnGetArbPosit(heads, count);
  // Only the low 32 bits are compared, since the id is 64 bits wide and WPARAM is 32 bits in a
  // 32-bit process. An id of 4294967301 arrives there as 5 and still finds its row. Without a
  // match no tip is shown.
  const int32_t low = static_cast<int32_t>(wParam);
  for (int i = 0; heads && i < count; ++i)
    if (static_cast<int32_t>(heads[i].nId) == low) {
      m_monitor.ShowTip(KrStrategyCloseReport(lParam, heads[i].nCreateDate, wParam), "平仓");
      break;
    }
  // The array is allocated by the call and owned here; deleting a null pointer does nothing.
  delete[] heads;
  return 0;
}

// ---- manage page -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRWnd_StrategyManage, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_MESSAGE(WM_KR_POSITIONINFO, OnPositionInfo)
END_MESSAGE_MAP()

int CKRWnd_StrategyManage::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_holdings.Create(nullptr, "头寸", kStyle1440, CRect(0, 0, 400, 400), this, KR_STRATEGY_HOLDINGS_ID)) return 0;
  if (!m_ledger.Create(nullptr, "详情", kStyle1440, CRect(0, 0, 400, 400), this, KR_STRATEGY_LEDGER_ID)) return 0;
  return 0;
}

void CKRWnd_StrategyManage::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // The two lists share the height. With an odd height of 501 each gets 250 and one pixel stays
  // free at the bottom.
  if (m_holdings.m_hWnd) m_holdings.SetWindowPos(nullptr, 0, 0, cx, cy / 2, SWP_NOACTIVATE | SWP_NOZORDER);
  if (m_ledger.m_hWnd) m_ledger.SetWindowPos(nullptr, 0, cy / 2, cx, cy / 2, SWP_NOACTIVATE | SWP_NOZORDER);
}

LRESULT CKRWnd_StrategyManage::OnPositionInfo(WPARAM wParam, LPARAM lParam) {
  // Passed on by post to both lists, so the sender does not wait for them to redraw.
  if (m_holdings.m_hWnd) m_holdings.PostMessage(WM_KR_POSITIONINFO, wParam, lParam);
  if (m_ledger.m_hWnd) m_ledger.PostMessage(WM_KR_POSITIONINFO, wParam, lParam);
  return 0;
}

// ---- selection bar ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRDialog_Choice, CKR_StrategyDialog)
ON_CBN_SELCHANGE(KR_IDC_CHOICE_UNDERLYING, OnSelUnderlying)
ON_CBN_SELCHANGE(KR_IDC_CHOICE_MONTH, OnSelMonth)
END_MESSAGE_MAP()

CKRDialog_Choice::CKRDialog_Choice() : CKR_StrategyDialog(KR_IDD_CHOICE, nullptr) {}
CKRDialog_Choice::~CKRDialog_Choice() {}

void CKRDialog_Choice::DoDataExchange(CDataExchange* pDX) {
  CKR_StrategyDialog::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_CHOICE_UNDERLYING, m_cbUnderlying);
  DDX_Control(pDX, KR_IDC_CHOICE_M, m_cbM);
  DDX_Control(pDX, KR_IDC_CHOICE_MONTH, m_cbMonth);
}

BOOL CKRDialog_Choice::OnInitDialog() {
  // The base call comes first, because it runs DoDataExchange and so attaches the combo boxes that
  // are filled below.
  CKR_StrategyDialog::OnInitDialog();
  StrategyDeskContext& c = KR_StrategyDeskContext();
  // Without a trade server the lists stay empty. LoadTick fills them later, since it goes by
  // whether m_underlyings is empty.
  if (!c.FindTradeServer()) return TRUE;
  if (c.FindMarketServers()) {
    c.LoadCodes();
    c.LoadBasics();
  }
  FillUnderlyings();
  m_cbUnderlying.SetCurSel(0);
  m_cbM.ResetContent();
  m_cbM.AddString("  M  ");
  m_cbM.SetCurSel(0);
  FillMonths();
  m_cbMonth.SetCurSel(0);
  m_nUnderlyingIndex = m_nMonthIndex = 0;
  CString text;
  // The choice is read back from the box. With empty lists this stores empty texts, which
  // DefaultSelection later takes as not yet chosen.
  m_cbUnderlying.GetWindowText(text);
  c.underlying = text;
  m_cbMonth.GetWindowText(text);
  c.month = text;
  RequestUnderlyingQuotes();
  return TRUE;
}

// The index in the box is used directly as an index into m_underlyings, so both must keep the same
// order. A sorting style on the box would break that; the same holds for the months.
void CKRDialog_Choice::FillUnderlyings() {
  const StrategyDeskContext& c = KR_StrategyDeskContext();
  m_underlyings = krstrategy::Underlyings(c.BasicRows(), c.basics ? c.basicCount : 0);
  m_cbUnderlying.ResetContent();
  for (const std::string& s : m_underlyings) m_cbUnderlying.AddString(s.c_str());
}

void CKRDialog_Choice::FillMonths() {
  const StrategyDeskContext& c = KR_StrategyDeskContext();
  m_months = krstrategy::Months(c.BasicRows(), c.basics ? c.basicCount : 0);
  m_cbMonth.ResetContent();
  for (const std::string& s : m_months) m_cbMonth.AddString(s.c_str());
}

void CKRDialog_Choice::DefaultSelection() {
  StrategyDeskContext& c = KR_StrategyDeskContext();
  // Only an empty choice is replaced, so one already held in the context survives. The reload at
  // the end is posted either way.
  if (c.underlying.IsEmpty() && !m_underlyings.empty()) {
    c.underlying = m_underlyings[0].c_str();
    m_cbUnderlying.SetCurSel(0);
    m_nUnderlyingIndex = 0;
  }
  if (c.month.IsEmpty() && !m_months.empty()) {
    c.month = m_months[0].c_str();
    m_cbMonth.SetCurSel(0);
    m_nMonthIndex = 0;
  }
  if (m_cbM.GetCount() == 0) {
    m_cbM.AddString("  M  ");
    m_cbM.SetCurSel(0);
  }
  if (GetParent()) GetParent()->PostMessage(WM_KR_STRATEGYRELOAD, 0, 0);
}

// Takes the underlying as an argument, so OnSelUnderlying can ask for one that is not yet stored
// as the choice. Without codes or an option market server nothing is sent.
void CKRDialog_Choice::RequestQuotesOf(const std::string& underlying) {
  StrategyDeskContext& c = KR_StrategyDeskContext();
  if (!c.codes) return;
  m_codes = krstrategy::UnderlyingCodes(c.CodeRows(), c.codeCount, underlying);
  if (m_codes.empty() || c.optionMarketServer < 0) return;
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);
  m_lastHead = krstrategy::QuoteHead(1104, static_cast<int>(m_codes.size()), HandleToLong(m_hWnd), date, time);
  KR_RADorivuSendReqData(c.optionMarketServer, reinterpret_cast<char*>(&m_lastHead),
                         reinterpret_cast<char*>(m_codes.data()), nullptr, nullptr, nullptr, nullptr);
}

void CKRDialog_Choice::RequestUnderlyingQuotes() {
  RequestQuotesOf(static_cast<LPCSTR>(KR_StrategyDeskContext().underlying));
}

void CKRDialog_Choice::OnSelUnderlying() {
  UpdateData(TRUE);
  const int index = m_cbUnderlying.GetCurSel();
  if (index < 0 || index >= static_cast<int>(m_underlyings.size())) return;
  // The quotes are asked before the question, so they are requested even if the user then keeps
  // the old underlying.
  RequestQuotesOf(m_underlyings[index]);
  if (!MayStopMonitoring(this)) {
    // The remembered index changes only when a choice is accepted, so it still names the old one
    // here. Setting the selection from code sends no change notice, so this handler is not entered
    // again.
    if (index != m_nUnderlyingIndex) m_cbUnderlying.SetCurSel(m_nUnderlyingIndex);
    return;
  }
  StrategyDeskContext& c = KR_StrategyDeskContext();
  c.underlying = m_underlyings[index].c_str();
  if (GetParent()) GetParent()->PostMessage(WM_KR_STRATEGYRELOAD, 0, 0);
  if (index != m_nUnderlyingIndex) m_nMonthIndex = 0;
  m_nUnderlyingIndex = index;
}

void CKRDialog_Choice::OnSelMonth() {
  UpdateData(TRUE);
  const int index = m_cbMonth.GetCurSel();
  if (index < 0 || index >= static_cast<int>(m_months.size())) return;
  // The same question as for the underlying, because the month also decides which rows exist and
  // the monitored keys are row numbers.
  if (!MayStopMonitoring(this)) {
    if (index != m_nMonthIndex) m_cbMonth.SetCurSel(m_nMonthIndex);
    return;
  }
  KR_StrategyDeskContext().month = m_months[index].c_str();
  if (GetParent()) GetParent()->PostMessage(WM_KR_STRATEGYRELOAD, 0, 0);
  m_nMonthIndex = index;
}

// ---- kind panel ------------------------------------------------------------------------------------------

namespace {
// Entry k - 1 belongs to kind k in all three tables: kind 2 is button 10013 with 11.png and
// 12.png. The ids are not in ascending order, so a kind cannot be worked out from its id by
// subtraction.
const int kButtonIds[8] = {10003, 10013, 10005, 10004, 10006, 10008, 10007, 10010};
const char* const kNormal[8] = {"41.png", "11.png", "21.PNG", "31.png", "71.PNG", "81.png", "51.PNG", "61.png"};
const char* const kSelected[8] = {"42.png", "12.png", "22.png", "32.png", "72.png", "82.png", "52.png", "62.png"};
}  // namespace

// Keeps the bare file name and loads from config\\icon under the current directory, so changing
// that directory at run time would make later switches miss their images.
void CKR_KindButton::LoadStrip(const char* file) {
  m_strImageFile = file;
  CString path = CString(".\\config\\icon\\") + file;
  LoadImageFile(KrWideText(path));
}

BEGIN_MESSAGE_MAP(CKRDialog_StrategyMonitor, CKR_StrategyDialog)
END_MESSAGE_MAP()

CKRDialog_StrategyMonitor::CKRDialog_StrategyMonitor() : CKR_StrategyDialog(KR_IDD_STRATEGYMONITOR, nullptr) {}

int CKRDialog_StrategyMonitor::ButtonId(int kind) { return kind >= 1 && kind <= 8 ? kButtonIds[kind - 1] : 0; }

CKR_KindButton* CKRDialog_StrategyMonitor::Button(int kind) {
  return kind >= 1 && kind <= 8 ? &m_buttons[kind - 1] : nullptr;
}

void CKRDialog_StrategyMonitor::DoDataExchange(CDataExchange* pDX) {
  CKR_StrategyDialog::DoDataExchange(pDX);
  for (int k = 0; k < 8; ++k) DDX_Control(pDX, kButtonIds[k], m_buttons[k]);
  DDX_Control(pDX, KR_IDC_KIND_NAME, m_stName);
  DDX_Control(pDX, KR_IDC_KIND_OUTLOOK, m_stOutlook);
  DDX_Control(pDX, KR_IDC_KIND_RISK, m_stRisk);
  DDX_Control(pDX, KR_IDC_KIND_GAIN, m_stGain);
  DDX_Control(pDX, KR_IDC_KIND_LOSS, m_stLoss);
}

BOOL CKRDialog_StrategyMonitor::OnInitDialog() {
  CKR_StrategyDialog::OnInitDialog();
  StrategyDeskContext& c = KR_StrategyDeskContext();
  int count = 0;
  char* catalogue = c.catalogue;
  // The buffer held from an earlier opening is offered together with its size in bytes, 606 for
  // one record; with none, the size is 0. The call may hand back another buffer, so the pointer is
  // stored again.
  OnGetPolicy(-1, catalogue, count, c.catalogue ? c.catalogueCount * 606 : 0);
  c.catalogue = catalogue;
  c.catalogueCount = catalogue ? count : 0;
  for (int k = 1; k <= 8; ++k) m_buttons[k - 1].LoadStrip(kNormal[k - 1]);
  // SelectKind returns at once when the kind is already set. Putting 2 here first makes the call
  // for kind 1 run through and fill texts, id and images.
  c.kind = 2;
  SelectKind(1);
  return TRUE;
}

BOOL CKRDialog_StrategyMonitor::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A click on a kind button is used up here; other commands go to the base.
  if (HIWORD(wParam) == BN_CLICKED)
    for (int k = 1; k <= 8; ++k)
      if (LOWORD(wParam) == kButtonIds[k - 1]) {
        SelectKind(k);
        return TRUE;
      }
  return CKR_StrategyDialog::OnCommand(wParam, lParam);
}

void CKRDialog_StrategyMonitor::SelectKind(int k) {
  StrategyDeskContext& c = KR_StrategyDeskContext();
  // The checks come before any change: the same kind, then the question about monitoring, then the
  // search in the catalogue.
  if (static_cast<int>(c.kind) == k) return;
  if (!MayStopMonitoring(this)) return;
  const KR_struPolicyInfo* found = nullptr;
  for (int i = 0; c.catalogue && i < c.catalogueCount; ++i) {
    const KR_struPolicyInfo* p = reinterpret_cast<const KR_struPolicyInfo*>(c.catalogue + i * 606);
    if (p->nPolicyKind == k) {
      found = p;
      break;
    }
  }
  if (!found) {
    // Kind, id, texts and images stay: an open must never pair one strategy's id with another kind's legs.
    KR_ADD_ERROR_LOGF(40004, 5, "CKRDialog_StrategyMonitor::SelectKind", __LINE__, "策略目录中没有类型%d", k);
    return;
  }
  m_stName.SetWindowText(krstrategy::Field(found->szName, sizeof found->szName).c_str());
  m_stOutlook.SetWindowText(("》" + krstrategy::Field(found->szOutlook, sizeof found->szOutlook)).c_str());
  m_stRisk.SetWindowText(("》" + krstrategy::Field(found->szRiskReturn, sizeof found->szRiskReturn)).c_str());
  // Id and kind are set together before the messages are posted, because the reload and the graph
  // read both from the context.
  c.strategyId = found->iPolicyId;
  c.kind = static_cast<unsigned>(k);
  if (GetParent()) {
    GetParent()->PostMessage(WM_KR_STRATEGYRELOAD, 0, 0);
    GetParent()->PostMessage(WM_KR_STRATEGYGRAPH, 0, 0);
  }
  for (int i = 1; i <= 8; ++i) m_buttons[i - 1].LoadStrip(i == k ? kSelected[i - 1] : kNormal[i - 1]);
  Invalidate();
}

// Shows the limits of one row; the page calls it with the highlighted row after a graph or a risk
// refresh.
void CKRDialog_StrategyMonitor::ShowRisk(const KR_struPolicyCode& row) {
  m_stGain.SetWindowText(krstrategy::GainText(row.dMaxProfit).c_str());
  m_stLoss.SetWindowText(krstrategy::LossText(row.dMaxLoss).c_str());
  m_stGain.Invalidate();
  m_stLoss.Invalidate();
}

// ---- tip ---------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_Tip_Dlg, CKR_DialogExt)
ON_WM_CLOSE()
ON_WM_HELPINFO()
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {
HBRUSH TipBrush() {
  // Created on the first use and kept. Windows does not free a brush returned for WM_CTLCOLOR, so
  // making a new one for each message would leak GDI handles.
  static HBRUSH brush = ::CreateSolidBrush(RGB(230, 230, 230));  // one for the library
  return brush;
}
}  // namespace

CKR_Tip_Dlg::CKR_Tip_Dlg(CWnd* parent) : CKR_DialogExt(KR_IDD_TIP, parent) {}
CKR_Tip_Dlg::~CKR_Tip_Dlg() {}

void CKR_Tip_Dlg::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_TIP_MESSAGE, m_stMessage);
  DDX_Control(pDX, KR_IDC_TIP_TITLE, m_stTitle);
}

BOOL CKR_Tip_Dlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  LOGFONTA lf;
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = 16;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = GB2312_CHARSET;
  std::strcpy(lf.lfFaceName, "宋体");
  // The font is a member because the label keeps only its handle: it must live as long as the
  // label does.
  m_fontTitle.CreateFontIndirect(&lf);
  m_stTitle.SetFont(&m_fontTitle);
  m_stTitle.SetWindowText(m_strTitle);
  return TRUE;
}

BOOL CKR_Tip_Dlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CKR_Tip_Dlg::Show(const CString& text) {
  if (!m_hWnd) return;
  m_stMessage.ShowWindow(SW_HIDE);
  m_stMessage.SetWindowText(text);
  m_stMessage.ShowWindow(SW_SHOW);
  m_stTitle.SetWindowText(m_strTitle);
  // Placed and raised only when it is not already showing. A further text replaces the old one
  // where the tip stands, even if the user has moved it. With a work area 1920 wide and a client
  // 300 wide, x is 1620.
  if (!m_bShown) {
    RECT work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    CRect client;
    GetClientRect(&client);
    const int x = work.right - client.Width();
    const int y = work.bottom - ::GetSystemMetrics(SM_CYMINSPACING) - client.Height();
    SetWindowPos(&CWnd::wndTopMost, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    // Shown without activation, so a tip does not take the keyboard from what the user is typing
    // in.
    ShowWindow(SW_SHOWNOACTIVATE);
    m_bShown = TRUE;
  }
}

CString CKR_Tip_Dlg::Text() const {
  CString s;
  if (m_stMessage.m_hWnd) m_stMessage.GetWindowText(s);
  return s;
}

void CKR_Tip_Dlg::OnClose() {
  // Closing only hides the tip, so the window and its labels stay for the next text. Clearing the
  // flag makes the next Show place it in the corner again.
  ShowWindow(SW_HIDE);
  m_bShown = FALSE;
}

HBRUSH CKR_Tip_Dlg::OnCtlColor(CDC* pDC, CWnd*, UINT) {
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 0, 0));
  // The labels get the same brush OnEraseBkgnd fills the tip with, so they do not stand out as
  // boxes.
  return TipBrush();
}

BOOL CKR_Tip_Dlg::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  ::FillRect(pDC->m_hDC, &rc, TipBrush());
  return TRUE;
}

// ---- order confirmation -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_OrderSure, CKR_DialogExt)
ON_CBN_SELCHANGE(KR_IDC_SURE_PRICETYPE, OnSelPriceType)
ON_CBN_SELCHANGE(KR_IDC_SURE_OFFSET, OnSelOffset)
END_MESSAGE_MAP()

CKR_OrderSure::CKR_OrderSure(CWnd* parent) : CKR_DialogExt(KR_IDD_ORDERSURE, parent) {}

INT_PTR CKR_OrderSure::DoModal() {
  // Makes the template come from this library whichever module opens the dialog.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CKR_DialogExt::DoModal();
}

void CKR_OrderSure::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_SURE_PRICETYPE, m_cbPriceType);
  DDX_Control(pDX, KR_IDC_SURE_OFFSET, m_cbOffset);
  DDX_Control(pDX, KR_IDC_SURE_TITLE, m_stTitle);
  DDX_Control(pDX, KR_IDC_SURE_LINE1, m_stLine1);
  DDX_Control(pDX, KR_IDC_SURE_LINE2, m_stLine2);
}

BOOL CKR_OrderSure::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  m_cbPriceType.ResetContent();
  for (const krcombo::CodeItem& i : krcombo::kPriceTypes) m_cbPriceType.AddString(i.text);
  m_cbPriceType.SetCurSel(krcombo::kDefaultPriceTypeIndex);
  m_cbOffset.ResetContent();
  for (const krcombo::CodeItem& i : krcombo::kPriceOffsets) m_cbOffset.AddString(i.text);
  m_cbOffset.SetCurSel(krcombo::kDefaultOffsetIndex);
  // Setting the selection from code sends no change notice, so the codes are set by hand. They
  // must match the default entries selected above, or an order confirmed without touching the
  // boxes would differ from what they show.
  m_nPriceType = 2;
  m_nOffset = 0;
  LOGFONTA lf;
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = 16;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = GB2312_CHARSET;
  std::strcpy(lf.lfFaceName, "宋体");
  m_fontTitle.CreateFontIndirect(&lf);
  m_stTitle.SetFont(&m_fontTitle);
  m_stTitle.SetWindowText(m_strLine[0]);
  m_stLine1.SetWindowText(m_strLine[1]);
  m_stLine2.SetWindowText(m_strLine[2]);
  // A strategy with nothing for the second line gets no empty label.
  if (m_strLine[2].IsEmpty()) m_stLine2.ShowWindow(SW_HIDE);
  return TRUE;
}

void CKR_OrderSure::OnSelPriceType() {
  // The current code goes in as the last argument. The length 13 is written by hand while
  // OnInitDialog walks the whole table, so a price type added there needs this number changed too;
  // likewise the 11 for the offsets.
  m_nPriceType = krcombo::CodeAt(krcombo::kPriceTypes, 13, m_cbPriceType.GetCurSel(), m_nPriceType);
}
void CKR_OrderSure::OnSelOffset() {
  m_nOffset = krcombo::CodeAt(krcombo::kPriceOffsets, 11, m_cbOffset.GetCurSel(), m_nOffset);
}
