// The application, the registered window and the page host.
#include <windows.h>

#include <algorithm>

#include "KrAccountServiceLayers.h"
#include "KrExerciseDesk.h"
#include "KrPath.h"
#include "KrPlugin.h"
#include "KrQuoteStore.h"
#include "KrWindowHub.h"

// The application: GDI+ for the images, the kit's account reader and the crash-dump filter.
class CExerciseDeskApp : public CKR_ServicePluginApp {
 public:
  CExerciseDeskApp() : CKR_ServicePluginApp(TRUE) {}
  BOOL InitInstance() override {
    CKR_ServicePluginApp::InitInstance();
    KrServiceAppInit("ExerciseDesk");
    return TRUE;
  }
};

CExerciseDeskApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KrServiceRegister("ExerciseDesk", (HMODULE)theApp.m_hModule, RUNTIME_CLASS(CKRDialog_CallExercise));
}

int KrExerciseConfigInt(const char* key, int def) {
  CString folder;
  if (KR_OnGetConfigPath(folder) != 0 || folder.IsEmpty()) return def;
  const std::string path = KrPathJoin(std::string((LPCSTR)folder), "UserConfig.ini");
  return static_cast<int>(::GetPrivateProfileIntA("SYSTEM", key, def, path.c_str()));
}

// ---- the registered window

IMPLEMENT_DYNCREATE(CKRDialog_CallExercise, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKRDialog_CallExercise, CKR_DialogExt)
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_GETMINMAXINFO()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CKRDialog_CallExercise::CKRDialog_CallExercise() : CKR_DialogExt(KR_IDD_EXERCISE_WINDOW, nullptr) {}

CKRDialog_CallExercise::~CKRDialog_CallExercise() {
  if (m_host.m_hWnd) m_host.DestroyWindow();
}

BOOL CKRDialog_CallExercise::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the pages' templates are this library's
  CRect rc;
  GetClientRect(&rc);
  ModifyStyle(0, WS_CLIPCHILDREN);
  CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  if (!m_host.Create(cls, "行权操作", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rc, this, KR_ID_EX_HOST))
    return FALSE;
  PostMessage(WM_SETFOCUS, 0, 0);
  return TRUE;
}

BOOL CKRDialog_CallExercise::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CKRDialog_CallExercise::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  if (!m_host.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_host.SetWindowPos(nullptr, 1, 0, rc.Width() - 1, rc.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
}

void CKRDialog_CallExercise::OnGetMinMaxInfo(MINMAXINFO* pInfo) {
  pInfo->ptMinTrackSize.x = 600;
  pInfo->ptMinTrackSize.y = 400;
  CKR_DialogExt::OnGetMinMaxInfo(pInfo);
  pInfo->ptMinTrackSize.x = std::max<LONG>(pInfo->ptMinTrackSize.x, 600);
  pInfo->ptMinTrackSize.y = std::max<LONG>(pInfo->ptMinTrackSize.y, 400);
}

// ---- the page host

BEGIN_MESSAGE_MAP(CKRWnd_ExerciseOperate, CWnd)
  ON_WM_CREATE()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CKRWnd_ExerciseOperate::~CKRWnd_ExerciseOperate() {
  if (m_tab.m_hWnd) m_tab.DestroyWindow();
}

int CKRWnd_ExerciseOperate::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  m_nShowAuto = KrExerciseConfigInt("SHOWAUTOEXERCISE", 1);
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_tab.Create(CRect(0, 0, 400, 400), this)) return -1;
  m_tab.SetDlgCtrlID(KR_ID_EX_STRIP);
  m_tab.SetStyle(KR_TAB_TOP);
  m_tab.SetTopTabLook(KR_TOPTAB_WIDE);
  m_tab.SetStripFill(RGB(208, 207, 207));
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  bool all = true;
  std::vector<std::pair<CWnd*, const char*>> pages;
  for (const krexercise::Page& p : krexercise::Pages(m_nShowAuto)) {
    CWnd* w = p.id == 32001 ? static_cast<CWnd*>(&m_exercise) : p.id == 32002 ? static_cast<CWnd*>(&m_cancel) : &m_auto;
    if (!w->Create(cls, p.title, style, CRect(0, 0, 1000, 400), &m_tab, p.id)) {
      all = false;
      break;
    }
    pages.push_back({w, p.title});
  }
  if (all) {
    for (const auto& p : pages) m_tab.AddPage(p.first, p.second);
    m_tab.SetActivePage(0);
    m_tab.Relayout();
  }
  return 0;
}

void CKRWnd_ExerciseOperate::OnWindowPosChanged(WINDOWPOS* pPos) {
  CWnd::OnWindowPosChanged(pPos);
  if (!m_tab.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_tab.SetWindowPos(nullptr, 0, 0, rc.Width() - 1, rc.Height(), SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOREDRAW);
}

// ---- the market servers

bool KrExerciseMarkets::Bind() {
  option = stock = -1;
  CKRRADorivuServerAccountInfo* entries = nullptr;
  int count = 0;
  if (KR_RADorivuGetServerAccoutInfo(entries, count, 0) != 0 || !entries || count <= 0) {
    delete[] entries;
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (entries[i].nType == KRRADORIVU_OPTION) option = entries[i].nHandle;
    if (entries[i].nType == KRRADORIVU_STOCK) stock = entries[i].nHandle;
  }
  delete[] entries;
  return option > 0;
}
