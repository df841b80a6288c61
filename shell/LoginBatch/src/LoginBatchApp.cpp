// The library's application object and its entry point. The MFC-like layer runs InitInstance after
// loading, never under the loader lock: the shared crash filter, the input method switched off for the
// calling thread, GDI+ for the login button, and the instance handle the dialog's resources come from.
#include <winsock2.h>

#include "MultiLoginDlg.h"  // windows.h, after winsock2.h

#include <imm.h>

#include "CrashDump.h"

class CLoginBatchApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    KR_InstallCrashDumpFilter();
    ::ImmDisableIME(::GetCurrentThreadId());
    m_bGdip = KrGdipStartup();
    m_hOwn = AfxGetInstanceHandle();
    return TRUE;
  }
  int ExitInstance() override {
    if (m_bGdip) KrGdipShutdown();
    m_bGdip = FALSE;
    return CWinApp::ExitInstance();
  }
  BOOL m_bGdip = FALSE;
  HINSTANCE m_hOwn = nullptr;
};

CLoginBatchApp theApp;

extern "C" LOGINBATCH_API int KR_Multi_Login() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CDlg_Multi_Login dlg(nullptr);
  HINSTANCE prev = AfxGetResourceHandle();
  AfxSetResourceHandle(theApp.m_hOwn != nullptr ? theApp.m_hOwn : AfxGetInstanceHandle());
  const INT_PTR r = dlg.DoModal();
  AfxSetResourceHandle(prev);
  if (dlg.m_hWnd) dlg.DestroyWindow();
  return r == IDOK || r == IDCANCEL ? static_cast<int>(r) : -1;
}
