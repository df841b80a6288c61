// The host of the asset window, the library's application object and its plug-in entry points.
#include "AssetPanelRes.h"
#include "CrashDump.h"
#include "KrAssetPanel.h"
#include "KrPluginApp.h"
#include "KrPath.h"
#include "KrPlugin.h"
#include "KrWindowHub.h"
#include "LogSink.h"

// Puts two layouts of the same fund figures behind one plug-in window: a child panel inside the
// host and a separate popup strip, shown one at a time. The entry points hand out the host's
// runtime class and template. m_nFlag records the layout in use: OnInitDialog reads it after
// creating both layouts, the two switch commands change it, and the destructor writes it back.
CKR_PluginApp theApp(TRUE, KR_InstallCrashDumpFilter);

KR_PLUGIN_EXPORT int KR_RegistInit() {
  // Without this module state AfxGetInstanceHandle would return the calling program's handle
  // instead of this library's.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(50000, 50002, 1, "资产查询", "资产查询", (HMODULE)AfxGetInstanceHandle(),
                   RUNTIME_CLASS(CKRDialog_CallFundQuery), nullptr);
  return 0;
}

KR_PLUGIN_EXPORT int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (cls) *cls = RUNTIME_CLASS(CKRDialog_CallFundQuery);
  if (module) *module = (HMODULE)AfxGetInstanceHandle();
  if (templateId) *templateId = IDD_FUND_HOST;
  return 0;
}

IMPLEMENT_DYNCREATE(CKRDialog_CallFundQuery, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKRDialog_CallFundQuery, CKR_DialogExt)
  ON_WM_HELPINFO()
  ON_COMMAND(ID_FUND_TO_STRIP, OnToStrip)
  ON_COMMAND(ID_FUND_TO_PANEL, OnToPanel)
  ON_WM_PAINT()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CKRDialog_CallFundQuery::CKRDialog_CallFundQuery() : CKR_DialogExt(IDD_FUND_HOST, nullptr) {}

CKRDialog_CallFundQuery::~CKRDialog_CallFundQuery() {
  if (!krasset::WriteLayoutFlag(LayoutFilePath(), m_nFlag))
    KR_AddLogInfo(50002, 5, "布局未保存:%s", LayoutFilePath().c_str());
  if (m_strip.m_hWnd) m_strip.DestroyWindow();
  if (m_panel.m_hWnd) m_panel.DestroyWindow();
}

std::string CKRDialog_CallFundQuery::LayoutFilePath() {
  CString folder;
  KR_OnGetDataFilePath(folder);
  return KrPathJoin(std::string((LPCSTR)folder), "funddata.data");
}

BOOL CKRDialog_CallFundQuery::OnInitDialog() {
  CDialogEx::OnInitDialog();  // the plain initialisation
  if (!m_panel.Create(IDD_FUND_PANEL, this)) return -1;
  m_panel.ShowWindow(SW_SHOW);
  if (!m_strip.Create(IDD_FUND_STRIP, this)) return -1;
  m_strip.ShowWindow(SW_HIDE);
  if (!krasset::ReadLayoutFlag(LayoutFilePath(), m_nFlag))
    KR_AddLogInfo(50002, 5, "布局文件无法打开:%s", LayoutFilePath().c_str());
  // Posted, so OnToStrip runs after initialisation has returned; a hide done here could be undone
  // when the new window is shown.
  if (m_nFlag == krasset::kLayoutStrip) PostMessage(WM_COMMAND, ID_FUND_TO_STRIP, 0);
  return TRUE;
}

BOOL CKRDialog_CallFundQuery::PreTranslateMessage(MSG* pMsg) {
  // Neither Enter nor Esc closes the window.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CKRDialog_CallFundQuery::OnToStrip() {
  m_nFlag = krasset::kLayoutStrip;
  ShowWindow(SW_HIDE);
  m_strip.m_pOwner = this;
  m_strip.ShowWindow(SW_SHOW);
  m_strip.RefreshFund();
  // A hidden window keeps its rectangle, so the strip lands by the host's corner: a host at (60,
  // 60) puts it at (65, 65).
  CRect rc;
  GetWindowRect(&rc);
  m_strip.SetWindowPos(&CWnd::wndTopMost, rc.left + 5, rc.top + 5, 0, 0, SWP_NOSIZE);
}

void CKRDialog_CallFundQuery::OnToPanel() {
  m_nFlag = krasset::kLayoutPanel;
  ShowWindow(SW_SHOW);
  m_strip.ShowWindow(SW_HIDE);
  CRect rc;
  GetClientRect(&rc);
  // A 400 by 300 client gives the panel position (-2, 0) and size 396 by 290.
  m_panel.SetWindowPos(&CWnd::wndTop, rc.left - 2, rc.top, rc.right - 4, rc.bottom - 10, 0);
}

void CKRDialog_CallFundQuery::OnPaint() { CPaintDC dc(this); }  // validates; the panel covers the client

// Default() keeps the standard processing that produces WM_SIZE and WM_MOVE, bypassing the base
// class handler.
void CKRDialog_CallFundQuery::OnWindowPosChanged(WINDOWPOS*) { Default(); }
