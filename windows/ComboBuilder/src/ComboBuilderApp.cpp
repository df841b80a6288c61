// The builder library's application object and its one plug-in entry. The MFC-like layer runs InitInstance
// after loading, never under the loader lock: GDI+ through the counted helpers, the module handle, the
// crash filter.
#include "CrashDump.h"
#include "KrGdiPlus.h"
#include "KrPlugin.h"
#include "KrSelfHelpStrategy.h"
#include "KrWindowHub.h"

class CComboBuilderApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    m_bGdip = KrGdipStartup();
    CWinApp::InitInstance();
    m_hModule = AfxGetInstanceHandle();
    KR_InstallCrashDumpFilter();
    return TRUE;
  }
  int ExitInstance() override {
    if (m_bGdip) KrGdipShutdown();
    m_bGdip = FALSE;
    return CWinApp::ExitInstance();
  }
  BOOL m_bGdip = FALSE;
  HINSTANCE m_hModule = nullptr;
};

CComboBuilderApp theComboBuilderApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(40000, 40009, 1, "自助策略", "自助策略", (HMODULE)AfxGetInstanceHandle(),
                          RUNTIME_CLASS(CKR_SelfHelpStrategy), nullptr);
}
