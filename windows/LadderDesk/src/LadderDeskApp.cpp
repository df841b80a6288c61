// The library's application object, its plug-in entries and the exit question.
#include "CrashDump.h"
#include "KrCondTrigger.h"
#include "KrGdiPlus.h"
#include "KrLadderDesk.h"
#include "KrPlugin.h"
#include "KrWindowHub.h"

class CLadderDeskApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    m_bGdip = KrGdipStartup();
    BOOL ok = CWinApp::InitInstance();
    m_hModule = AfxGetInstanceHandle();
    KR_InstallCrashDumpFilter();
    return ok;
  }
  int ExitInstance() override {
    if (m_bGdip) KrGdipShutdown();
    m_bGdip = FALSE;
    return CWinApp::ExitInstance();
  }
  BOOL m_bGdip = FALSE;
  HINSTANCE m_hModule = nullptr;
};

CLadderDeskApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(40000, 40001, 2, "极速交易", "极速交易", (HMODULE)AfxGetInstanceHandle(),
                          RUNTIME_CLASS(CKR_QuicklyTrade), nullptr);
}

KR_PLUGIN_EXPORT int KR_BeforExit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KrLadderBeforExit();
}
