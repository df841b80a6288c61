// The compare container (two trend windows), the multi-chart dialog (one, two, four or nine), the
// library's application object and its plug-in entries.
#include <winsock2.h>

#include <cstring>
#include <string>

#include "CrashDump.h"
#include "KrMarketTrendWnd.h"
#include "KrPluginApp.h"
#include "KrPath.h"
#include "KrSymbolPicker.h"
#include "KrTrendWndCore.h"
#include "KrUnifyHub.h"
#include "KrWindowHub.h"
#include "LayoutStore.h"
#include "LogSink.h"
#include "TrendScopeRes.h"

// Hosts groups of trend charts: a compare container with two side by side, and a dialog that shows
// one, two, four or nine of its nine child windows. The two KR_Regist functions hand the dialog's
// runtime class to the hubs; its charts are created later, when OnHubIndex delivers the instance
// number that names the data file. Charts report activation through OnChildActive, and the stored
// index then decides where keys, combo choices and picked codes go. In the dialog, each change of
// size or chart count passes through InvalidateShowNum, which recomputes m_rc before placing the
// charts. On exit the old data file is deleted before the charts are asked to save.
CString KrTrendDataFolder(const char* fn);
CString KrTrendDataFile(const CString& folder, const char* name);

namespace {
// Shared by all dialogs of this module: OnCreate raises it after the limit test, the destructor
// lowers it.
int g_openDialogs = 0;

// An empty path or a missing file is skipped, and a failed delete goes unreported.
void DeleteIfThere(const CString& path) {
  if (!path.IsEmpty() && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) DeleteFileA(path);
}

CRect ToCRect(const krtrend::Rect& r) { return CRect(r.l, r.t, r.r, r.b); }
}  // namespace

// ---- application object and entries --------------------------------------------------------------------

CKR_PluginApp theApp(TRUE, KR_InstallCrashDumpFilter);

// The module state must be switched first: AfxGetInstanceHandle reads it, and would otherwise give
// the handle of whichever module is current in the caller rather than this library's.
extern "C" int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(30000, 30003, 2, "行情走势", "行情走势", (HMODULE)AfxGetInstanceHandle(),
                          RUNTIME_CLASS(CKR_MultiTrendDlg), nullptr);
}

extern "C" int KR_RegistUnifyInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistUnifyWndInfo(30000, 30001, 1, "行情走势", "行情走势", (HMODULE)AfxGetInstanceHandle(),
                               RUNTIME_CLASS(CKR_MultiTrendDlg), nullptr);
}

// ---- compare container ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_MultiTrendWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
ON_WM_PAINT()
ON_MESSAGE(WM_KR_TRENDACTIVE, OnChildActive)
END_MESSAGE_MAP()

CKR_MultiTrendWnd::CKR_MultiTrendWnd() {}
CKR_MultiTrendWnd::~CKR_MultiTrendWnd() {}

// The children are created here with whatever m_rc holds; OnWindowPosChanged gives them their real
// halves. Returning -1 makes the window creation fail.
int CKR_MultiTrendWnd::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  PostMessage(WM_SETFOCUS, 0, 0);
  ModifyStyle(0, WS_CLIPCHILDREN);
  CString folder = KrTrendDataFolder("CKR_MultiTrendWnd::InitUICompareData");
  m_strPath = KrTrendDataFile(folder, "UIDataMulti.data");
  for (int i = 0; i < 2; ++i) {
    if (m_child[i].m_hWnd) continue;
    // Indexes 10 and 11 keep these charts apart from the dialog's 0 to 8, and PreTranslateMessage
    // subtracts the 10 again. Index and path are set before Create, so they are in place while the
    // window is being created.
    m_child[i].SetMultiWndPara(10 + i, m_strPath);
    m_child[i].Create(nullptr, "T型", WS_CHILD | WS_VISIBLE, m_rc[i], this, KR_IDC_TREND_CHILD);
  }
  return 0;
}

// The file goes first and the charts save afterwards; in the other order the delete could remove
// what was just saved. WM_DESTROY reaches a parent before its children, so the chart windows still
// exist here.
void CKR_MultiTrendWnd::OnDestroy() {
  DeleteIfThere(m_strPath);
  for (int i = 0; i < 2; ++i)
    if (m_child[i].m_hWnd) m_child[i].SaveData();
  CWnd::OnDestroy();
}

void CKR_MultiTrendWnd::OnWindowPosChanged(WINDOWPOS* wp) {
  CWnd::OnWindowPosChanged(wp);
  CRect c;
  GetClientRect(&c);
  // One column stays free between the halves for the line OnPaint draws. With a client width of
  // 801 the left chart covers columns 0 to 399, column 400 is the divider, and the right chart
  // starts at 401.
  m_rc[0].SetRect(c.left, c.top, c.right / 2, c.bottom);
  m_rc[1].SetRect(c.right / 2 + 1, c.top, c.right, c.bottom);
  for (int i = 0; i < 2; ++i)
    if (m_child[i].m_hWnd) m_child[i].MoveWindow(&m_rc[i], TRUE);
}

void CKR_MultiTrendWnd::OnPaint() {
  CPaintDC paint(this);
  CKR_MemDC dc(&paint);
  CRect c;
  GetClientRect(&c);
  CPen pen(PS_SOLID, 1, RGB(156, 0, 0));
  CPen* old = dc.SelectObject(&pen);
  dc.MoveTo(c.right / 2, 0);
  dc.LineTo(c.right / 2, c.bottom);
  // The old pen must be back in the DC before the local pen is destroyed, since GDI does not
  // delete a selected object.
  dc.SelectObject(old);
}

LRESULT CKR_MultiTrendWnd::OnChildActive(WPARAM index, LPARAM) {
  m_nActive = (int)index;
  return 1;
}

void CKR_MultiTrendWnd::HidDrwopWnd() {
  for (int i = 0; i < 2; ++i) m_child[i].HideDropWnd();
}

// Ignores an index other than 0 or 1, a chart without a window and an empty code; an empty name is
// passed on. The message carries bare pointers into the two strings, so it has to be sent, not
// posted: they die when this method returns.
void CKR_MultiTrendWnd::SetTrendPara(int index, CString tradeCode, CString name) {
  if (index != 0 && index != 1) return;
  if (!m_child[index].m_hWnd || tradeCode.IsEmpty()) return;
  m_child[index].SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)(LPCSTR)tradeCode, (LPARAM)(LPCSTR)name);
}

// Up and Down go to the active chart wherever the focus is within the container. An m_nActive of
// 11 selects m_child[1]; any value other than 10 or 11 falls through to the base class.
BOOL CKR_MultiTrendWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN) &&
      (m_nActive == 10 || m_nActive == 11) && m_child[m_nActive - 10].m_hWnd)
    return m_child[m_nActive - 10].PreTranslateMessage(pMsg);
  return CWnd::PreTranslateMessage(pMsg);
}

// ---- multi-chart dialog --------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_MultiTrendDlg, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKR_MultiTrendDlg, CKR_DialogExt)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_PAINT()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_GETMINMAXINFO()
ON_BN_CLICKED(KR_IDC_TREND_ONE, OnRadio1)
ON_BN_CLICKED(KR_IDC_TREND_TWO, OnRadio2)
ON_BN_CLICKED(KR_IDC_TREND_FOUR, OnRadio4)
ON_BN_CLICKED(KR_IDC_TREND_NINE, OnRadio9)
ON_CBN_SELCHANGE(KR_IDC_TREND_PERIOD, OnComboChange)
ON_BN_CLICKED(KR_IDC_TREND_CHANGE, OnChangeButton)
ON_EN_CHANGE(KR_IDC_TREND_EDIT, OnEditChange)
ON_MESSAGE(WM_KR_TRENDSEARCH, OnSearchPick)
ON_MESSAGE(WM_KR_DLGINDEX, OnHubIndex)
ON_MESSAGE(WM_KR_DLGEXIT, OnHubExit)
ON_MESSAGE(WM_KR_SHOWTRADECODE, OnShowTradeCode)
ON_MESSAGE(WM_USER + 725, OnAccept)
ON_MESSAGE(WM_USER + 733, OnAccept)
ON_MESSAGE(WM_KR_TRENDACTIVE, OnChildActive)
END_MESSAGE_MAP()

CKR_MultiTrendDlg::CKR_MultiTrendDlg(CWnd* pParent) : CKR_DialogExt(KR_IDD_MULTITREND, pParent) {}

// m_nCounted is set only after the count was raised, so a dialog refused in OnCreate does not
// lower it. The slot is freed when the C++ object dies, not when its window closes.
CKR_MultiTrendDlg::~CKR_MultiTrendDlg() {
  if (m_nCounted && g_openDialogs > 0) --g_openDialogs;
}

int CKR_MultiTrendDlg::OpenCount() { return g_openDialogs; }

// DDX_Control attaches only a member that has no window yet, so a button and edit already made in
// OnCreate are kept. The combo is not created in this class and has to come from the dialog
// template.
void CKR_MultiTrendDlg::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_TREND_CHANGE, m_btn);
  DDX_Control(pDX, KR_IDC_TREND_EDIT, m_edit);
  DDX_Control(pDX, KR_IDC_TREND_PERIOD, m_combo);
}

int CKR_MultiTrendDlg::OnCreate(LPCREATESTRUCTA lpcs) {
  CString config;
  // 16 applies when the config folder cannot be read and also when the ini file has no MultiTrend
  // entry.
  int limit = 16;
  if (KR_OnGetConfigPath(config) == 0 && !config.IsEmpty())
    limit = (int)GetPrivateProfileIntA("SYSTEM", "MultiTrend", 16,
                                       KrPathJoin(std::string((LPCSTR)config), "UserConfig.ini").c_str());
  // Tested before this dialog is counted: with a limit of 16 and 16 open, the seventeenth is
  // refused, and -1 ends its creation.
  if (g_openDialogs >= limit) {
    CString text;
    text.Format("激活走势窗口个数最多不能超过%d个!", limit);
    MessageBox(text, "提示", MB_OK);
    return -1;
  }
  if (CKR_DialogExt::OnCreate(lpcs) == -1) return -1;
  ++g_openDialogs;
  m_nCounted = 1;
  // Button and edit start with an empty rectangle; OnWindowPosChanged gives them position and
  // size, and they stay visible only in the nine-chart view.
  if (!m_btn.m_hWnd && m_btn.Create("换", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, KR_IDC_TREND_CHANGE)) {
    m_btn.LoadImage();
    m_btn.ShowWindow(SW_SHOW);
  }
  if (!m_edit.m_hWnd &&
      m_edit.Create(WS_CHILD | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_NOHIDESEL, CRect(0, 0, 0, 0), this,
                    KR_IDC_TREND_EDIT)) {
    m_edit.OnCreate_Drop(3);
    // Typing is capped at eight characters, and ES_NUMBER above admits digits only.
    m_edit.SendMessage(EM_LIMITTEXT, 8, 0);
  }
  return 0;
}

BOOL CKR_MultiTrendDlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  PostMessage(WM_SETFOCUS, 0, 0);
  ModifyStyle(0, WS_CLIPCHILDREN | WS_THICKFRAME);
  // Set before MoveWindow below, because that call triggers OnWindowPosChanged, which lays out by
  // m_nShown.
  m_nShown = 1;
  CheckRadioButton(KR_IDC_TREND_ONE, KR_IDC_TREND_NINE, KR_IDC_TREND_ONE);
  // The order of the items is a contract: SyncCombo and OnComboChange both take item 0 as page 1
  // and item 1 as page 0.
  if (m_combo.m_hWnd && m_combo.GetCount() == 0) {
    m_combo.AddString("周期：分时");
    m_combo.AddString("周期：Tick");
  }
  // On a 1920 by 1080 screen this gives a window of 1820 by 928 at the top left corner.
  MoveWindow(0, 0, GetSystemMetrics(SM_CXSCREEN) - 100, GetSystemMetrics(SM_CYSCREEN) - 152);
  if (m_combo.m_hWnd) m_combo.ShowWindow(SW_HIDE);
  return TRUE;
}

// Builds the file name from the instance number, so instance 2 uses MultiTrend_2.data. Without a
// folder it returns 0 and leaves m_strPath as it was.
int CKR_MultiTrendDlg::GetTrendDataPath() {
  CString folder = KrTrendDataFolder("CKR_MultiTrendDlg::GetTrendDataPath");
  if (folder.IsEmpty()) return 0;
  CString name;
  name.Format("MultiTrend_%d.data", m_nInstance);
  m_strPath = KrTrendDataFile(folder, name);
  return 1;
}

// The charts wait for this message because their data path depends on the instance number. Charts
// that already have a window are skipped when it comes again. All nine are created visible, so the
// closing InvalidateShowNum is needed to hide those beyond m_nShown.
LRESULT CKR_MultiTrendDlg::OnHubIndex(WPARAM index, LPARAM) {
  m_nInstance = (int)index;
  GetTrendDataPath();
  for (int i = 0; i < 9; ++i) {
    if (m_child[i].m_hWnd) continue;
    m_child[i].SetMultiWndPara(i, m_strPath);
    m_child[i].Create(nullptr, "T型", WS_CHILD | WS_VISIBLE, m_rc[i], this, KR_IDC_TREND_CHILD);
  }
  SyncCombo();
  InvalidateShowNum();
  return 0;
}

// Shows the active chart's page in the combo: page 1 gives item 0, any other page item 1.
// SetCurSel sends no CBN_SELCHANGE, so this does not run OnComboChange in turn.
void CKR_MultiTrendDlg::SyncCombo() {
  if (m_nActive < 0 || m_nActive > 8 || !m_child[m_nActive].m_hWnd || !m_combo.m_hWnd) return;
  m_combo.SetCurSel(m_child[m_nActive].GetActivePage() == 1 ? 0 : 1);
}

void CKR_MultiTrendDlg::CalCulateChildWndRect(int count) {
  CRect c;
  GetClientRect(&c);
  krtrend::Rect out[9];
  const int n = krtrend::ChildWndRects({c.left, c.top, c.right, c.bottom}, count, out);
  // Only the first n rectangles are replaced; the entries after them keep their earlier values.
  for (int i = 0; i < n; ++i) m_rc[i] = ToCRect(out[i]);
  const int show = count == 9 ? SW_SHOW : SW_HIDE;
  if (m_btn.m_hWnd) m_btn.ShowWindow(show);
  if (m_edit.m_hWnd) m_edit.ShowWindow(show);
}

// Applies m_nShown to all nine charts: the first m_nShown are placed and shown, the rest hidden
// but kept alive. Set m_nShown before calling it.
void CKR_MultiTrendDlg::InvalidateShowNum() {
  CalCulateChildWndRect(m_nShown);
  for (int i = 0; i < 9; ++i) {
    if (!m_child[i].m_hWnd) continue;
    m_child[i].SetIsNineScreen(m_nShown == 9 ? 1 : 0);
    if (m_nShown == 9 && i == m_nActive && m_edit.m_hWnd) {
      m_edit.SetEditText(m_child[i].GetCurOptionID(), -1);
      // Selecting the whole code lets the next typed digit replace it.
      m_edit.SendMessage(EM_SETSEL, 0, -1);
      m_edit.SendMessage(EM_SCROLLCARET, 0, 0);
    }
    if (i < m_nShown) {
      m_child[i].MoveWindow(&m_rc[i], FALSE);
      m_child[i].SetWindowPos(&wndTop, m_rc[i].left, m_rc[i].top, m_rc[i].Width(), m_rc[i].Height(), SWP_SHOWWINDOW);
    } else {
      m_child[i].ShowWindow(SW_HIDE);
    }
  }
  // No background erase is needed, as OnPaint fills the whole client area itself.
  Invalidate(FALSE);
}

void CKR_MultiTrendDlg::OnWindowPosChanged(WINDOWPOS* wp) {
  InvalidateShowNum();
  HideDropWnd();
  CRect c;
  GetClientRect(&c);
  const int show = m_nShown == 9 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  // InvalidateShowNum has just put the charts at the top of the Z order, so button and edit are
  // raised after it.
  if (m_btn.m_hWnd) m_btn.SetWindowPos(&wndTop, c.left + 300, c.top + 3, 40, 19, show);
  if (m_edit.m_hWnd) m_edit.SetWindowPos(&wndTop, c.left + 350, c.top + 2, 70, 20, show);
  CKR_DialogExt::OnWindowPosChanged(wp);
}

void CKR_MultiTrendDlg::OnPaint() {
  CPaintDC paint(this);
  CKR_MemDC dc(&paint);
  CRect c;
  GetClientRect(&c);
  dc.FillSolidRect(&c, RGB(255, 255, 255));
  const int innerL = c.left + 1, innerR = c.right - 1, innerB = c.bottom - 1;
  CPen pen(PS_SOLID, 1, RGB(156, 0, 0));
  CPen* old = dc.SelectObject(&pen);
  // Starts at y 25, leaving the strip with the controls free of lines.
  auto vline = [&](int x) {
    dc.MoveTo(x, 25);
    dc.LineTo(x, innerB);
  };
  auto hline = [&](int y) {
    dc.MoveTo(innerL, y);
    dc.LineTo(innerR, y);
  };
  // Divider positions come from m_rc, which is filled row by row: with nine charts, entries 0 and
  // 1 give the two column edges, and 0 and 3 the two row edges. One or two charts get no divider.
  if (m_nShown == 4) {
    vline(m_rc[0].right);
    hline(m_rc[0].bottom);
  } else if (m_nShown == 9) {
    vline(m_rc[0].right);
    vline(m_rc[1].right);
    hline(m_rc[0].bottom);
    hline(m_rc[3].bottom);
  }
  if (m_nActive >= 0 && m_nActive <= 8) {
    CPen outline(PS_SOLID, 2, RGB(255, 255, 85));
    dc.SelectObject(&outline);
    const CRect& r = m_rc[m_nActive];
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
  }
  dc.SelectObject(old);
}

// Hands the double click straight to the default window procedure, past any handler of the base
// class.
void CKR_MultiTrendDlg::OnNcLButtonDblClk(UINT, CPoint) { Default(); }

void CKR_MultiTrendDlg::OnGetMinMaxInfo(MINMAXINFO* mmi) {
  // The division comes first and truncates: a width of 1920 gives 1280, and 1366 gives 910.
  mmi->ptMinTrackSize.x = GetSystemMetrics(SM_CXSCREEN) / 3 * 2;
  mmi->ptMinTrackSize.y = GetSystemMetrics(SM_CYSCREEN) / 3 * 2;
  Default();
}

// Common path of the four radio handlers. The count is stored first because InvalidateShowNum
// reads it. A count other than 1, 2 or 4 checks the nine button.
void CKR_MultiTrendDlg::SetShown(int count) {
  m_nShown = count;
  // The radio of the count stays checked also when the choice came as a command.
  CheckRadioButton(KR_IDC_TREND_ONE, KR_IDC_TREND_NINE,
                   count == 1 ? KR_IDC_TREND_ONE : count == 2 ? KR_IDC_TREND_TWO
                                                 : count == 4 ? KR_IDC_TREND_FOUR : KR_IDC_TREND_NINE);
  if (m_combo.m_hWnd) m_combo.ShowWindow(count == 9 ? SW_SHOW : SW_HIDE);
  HideDropWnd();
  InvalidateShowNum();
}

void CKR_MultiTrendDlg::OnRadio1() { SetShown(1); }
void CKR_MultiTrendDlg::OnRadio2() { SetShown(2); }
void CKR_MultiTrendDlg::OnRadio4() { SetShown(4); }
void CKR_MultiTrendDlg::OnRadio9() { SetShown(9); }

// Reverses the mapping of SyncCombo: item 0 opens page 1, item 1 opens page 0. With nothing
// selected GetCurSel returns -1, which the first test drops.
void CKR_MultiTrendDlg::OnComboChange() {
  const int s = m_combo.GetCurSel();
  if ((s != 0 && s != 1) || m_nActive < 0 || m_nActive > 8 || !m_child[m_nActive].m_hWnd) return;
  m_child[m_nActive].m_tabOuter.SetActivePage(1 - s);
  m_child[m_nActive].PostMessage(WM_KR_TABCLICK, 1 - s, 0);
}

// Lets the user pick a contract and sends it to the active chart. A cancelled dialog, an empty
// code or name, or the code picked last time changes nothing.
void CKR_MultiTrendDlg::OnChangeButton() {
  // The chooser's template is looked up through the module state, so it must be this library's
  // before the dialog is built.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CKR_Com_VerifySelect dlg(KR_IDD_TREND_CHOOSER, this);
  if (dlg.DoModal() != IDOK) return;
  SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (dlg.m_strContractCode.IsEmpty() || dlg.m_strContractName.IsEmpty()) return;
  if (dlg.m_strContractCode == m_strLastCode) return;
  m_strLastName = dlg.m_strContractName;
  m_strLastCode = dlg.m_strContractCode;
  if (m_nActive < 0 || m_nActive > 8 || !m_child[m_nActive].m_hWnd) return;
  m_child[m_nActive].SendMessage(WM_KR_SHOWTRADECODE, (WPARAM)(LPCSTR)m_strLastCode, (LPARAM)(LPCSTR)m_strLastName);
  if (m_edit.m_hWnd) {
    m_edit.SetEditText(m_child[m_nActive].GetCurOptionID(), -1);
    m_edit.SendMessage(EM_SETSEL, 0, -1);
    m_edit.SendMessage(EM_SCROLLCARET, 0, 0);
  }
}

void CKR_MultiTrendDlg::OnEditChange() {}

// A nonzero reply from the active chart is taken as the pick being handled, and only then is the
// tip window hidden.
LRESULT CKR_MultiTrendDlg::OnSearchPick(WPARAM code, LPARAM key) {
  if (m_nActive >= 0 && m_nActive <= 8 && m_child[m_nActive].m_hWnd &&
      m_child[m_nActive].SendMessage(WM_KR_TRENDSEARCH, code, key) != 0)
    HideDropWnd();
  return 1;
}

// Mode 0 deletes the data file and saves nothing; mode 1 deletes it and then has each existing
// chart save. Other modes are ignored.
LRESULT CKR_MultiTrendDlg::OnHubExit(WPARAM, LPARAM mode) {
  if (mode != 0 && mode != 1) return 0;
  DeleteIfThere(m_strPath);
  if (mode == 1)
    for (int i = 0; i < 9; ++i)
      if (m_child[i].m_hWnd) m_child[i].SaveData();
  return 0;
}

// Hidden charts receive the code too, so they already have it when a larger count brings them into
// view.
LRESULT CKR_MultiTrendDlg::OnShowTradeCode(WPARAM code, LPARAM name) {
  // Sent, not posted: the texts are the sender's (a posted copy is freed once this handler returns).
  for (int i = 0; i < 9; ++i)
    if (m_child[i].m_hWnd) m_child[i].SendMessage(WM_KR_SHOWTRADECODE, code, name);
  return 1;
}

LRESULT CKR_MultiTrendDlg::OnAccept(WPARAM, LPARAM) { return 1; }

// The index is stored unchecked, which is why its users test for 0 to 8 before indexing m_child. A
// code of 0 clears the edit; otherwise it must point to text that stays valid during the call.
LRESULT CKR_MultiTrendDlg::OnChildActive(WPARAM index, LPARAM code) {
  m_nActive = (int)index;
  if (m_edit.m_hWnd) {
    m_edit.SetEditText(code ? CString((const char*)code) : CString(), -1);
    m_edit.SetTipWndHide();
  }
  SyncCombo();
  // Repaints so that the outline moves to the newly active chart.
  Invalidate(TRUE);
  if (m_edit.m_hWnd) {
    m_edit.SendMessage(EM_SETSEL, 0, -1);
    m_edit.SendMessage(EM_SCROLLCARET, 0, 0);
  }
  return 1;
}

void CKR_MultiTrendDlg::HideDropWnd() {
  if (m_edit.m_hWnd) m_edit.SetTipWndHide();
}

// Sees keys before the dialog manager does. Enter goes to the active chart, or is swallowed if
// there is none, and Escape is always swallowed, because the dialog manager would turn them into
// IDOK and IDCANCEL, which by default close a dialog.
BOOL CKR_MultiTrendDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    const bool active = m_nActive >= 0 && m_nActive <= 8 && m_child[m_nActive].m_hWnd;
    if (pMsg->wParam == VK_RETURN) return active ? m_child[m_nActive].PreTranslateMessage(pMsg) : TRUE;
    if (pMsg->wParam == VK_ESCAPE) return TRUE;
    if ((pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN) && active)
      return m_child[m_nActive].PreTranslateMessage(pMsg);
  }
  // A click, in the client area or on the frame, closes the drop windows but is still passed on,
  // so it also reaches its target.
  if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_NCLBUTTONDOWN) {
    for (int i = 0; i < 9; ++i) m_child[i].HideDropWnd();
    HideDropWnd();
  }
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}
