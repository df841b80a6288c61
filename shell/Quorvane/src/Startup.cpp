// The program's run: one copy per machine, the process set-up, the login and the main frame.

#include "CrashDump.h"
#include "KrGdiPlus.h"
#include "KrLoginDlg.h"
#include "KrMainFrame.h"

namespace {
CKR_StartupParts* g_current = nullptr;
}  // namespace

CDlg_Login* CKR_StartupParts::MakeLogin() {
  return new CDlg_Login();
}

CKR_StartupParts* CKR_StartupParts::Current() {
  return g_current != nullptr ? g_current : Default();
}

CKR_StartupParts* CKR_StartupParts::Default() {
  static CKR_StartupParts parts;
  return &parts;
}

namespace {

int FrameWidth(CKR_StartupParts* parts) {
  RECT work = {0, 0, 1024, 768};
  RECT asked = work;
  if (parts->WorkArea(asked)) work = asked;
  return work.right - work.left + 1;
}

}  // namespace

int KrRunStartup(CKR_StartupParts* parts) {
  if (parts == nullptr) parts = CKR_StartupParts::Default();
  g_current = parts;
  HANDLE mutex = ::CreateMutexA(nullptr, TRUE, parts->MutexName());
  if (mutex != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    CKR_Confirm_Dlg box;
    box.SetMessage("交易系统已经在运行!");
    box.SetCaption("提示");
    box.DoModal();
    ::CloseHandle(mutex);
    g_current = nullptr;
    return 0;
  }
  KR_InstallCrashDumpFilter();
  INITCOMMONCONTROLSEX icc = {sizeof icc, 0xFF};
  ::InitCommonControlsEx(&icc);
  CWinApp* theApp = AfxGetApp();
  if (theApp != nullptr) theApp->CWinApp::InitInstance();
  KrGdipStartup();
  if (theApp != nullptr) theApp->SetRegistryKey("应用程序向导生成的本地应用程序");

  int exitCode = 0;
  CDlg_Login* login = parts->MakeLogin();
  const INT_PTR result = login->DoModal();
  const int loginExit = login->GetExitFlag();
  if (result == 1 || (result == 2 && loginExit == 0)) {
    const int width = FrameWidth(parts);
    CQuorvaneDlgMarket* market = nullptr;
    bool leave = false;
    if (result == 2) {
      market = parts->MakeMarketFrame(width);
      market->DoModal();
      leave = market->GetExitFlag() == 1;
    }
    if (!leave) {
      CQuorvaneDlg* frame = parts->MakeFrame(width);
      CWinApp* app = theApp;
      CWnd* previous = app != nullptr ? app->m_pMainWnd : nullptr;
      if (app != nullptr) app->m_pMainWnd = frame;
      frame->DoModal();
      if (app != nullptr) app->m_pMainWnd = previous;
      delete frame;
    }
    delete market;
  } else if (result != 2) {
    // The login dialog could not be shown: no frame opens without a login.
    exitCode = 1;
  }
  KrGdipShutdown();
  delete login;
  g_current = nullptr;
  // The mutex is held to the end of the run, which is the end of the process.
  if (mutex != nullptr) {
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
  }
  return exitCode;
}
