// The library's application object and its plug-in entry point.
#include "KrAccountServiceLayers.h"
#include "KrCoverLock.h"
#include "KrPlugin.h"
#include "KrWindowHub.h"

class CCoverLockApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    m_hModule = AfxGetInstanceHandle();
    KR_BindAccountServiceKit();
    return TRUE;
  }
  HINSTANCE m_hModule = nullptr;
};

CCoverLockApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(40000, 40007, 1, "锁定/解锁", "锁定/解锁", (HMODULE)theApp.m_hModule,
                   RUNTIME_CLASS(CKRDialog_CallLockSwitch), nullptr);
  return 0;
}
