// The program's run: one copy per machine, the process set-up, the login and the main frame.
#include <commctrl.h>

#include "CrashDump.h"
#include "KrGdiPlus.h"
#include "KrLoginDlg.h"
#include "KrMainFrame.h"

CDlg_Login* CKR_StartupParts::MakeLogin() { return new CDlg_Login(); }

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
  HANDLE mutex = ::CreateMutexA(nullptr, TRUE, parts->MutexName());
  if (mutex != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    CKR_Confirm_Dlg box;
    box.SetMessage("交易系统已经在运行!");
    box.SetCaption("提示");
    box.DoModal();
    ::CloseHandle(mutex);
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
  if (result == 2) {
    // Cancelled. The market-only frame belongs here; until it exists a cancelled login ends the run
    // as its close button does.
    exitCode = 0;
  } else if (result == 1) {
    CQuorvaneDlg* frame = parts->MakeFrame(FrameWidth(parts));
    CWinApp* app = theApp;
    CWnd* previous = app != nullptr ? app->m_pMainWnd : nullptr;
    if (app != nullptr) app->m_pMainWnd = frame;
    frame->DoModal();
    if (app != nullptr) app->m_pMainWnd = previous;
    delete frame;
  } else {
    // The login dialog could not be shown: no frame opens without a login.
    exitCode = 1;
  }
  KrGdipShutdown();
  delete login;
  // The mutex is held to the end of the run, which is the end of the process.
  if (mutex != nullptr) {
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
  }
  return exitCode;
}
