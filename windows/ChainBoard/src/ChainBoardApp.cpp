// The library's application object and its two plug-in entries. The MFC-like layer runs InitInstance after
// loading, never under the loader lock: GDI+ for the image buttons, the module handle, the crash filter.
#include "CrashDump.h"
#include "KrChainBoard.h"
#include "KrGdiPlus.h"
#include "KrPlugin.h"
#include "KrUnifyHub.h"
#include "KrWindowHub.h"

class CChainBoardApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    m_bGdip = KrGdipStartup();
    const BOOL ok = CWinApp::InitInstance();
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

CChainBoardApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(30000, 30001, 1, "行情报价", "行情报价", (HMODULE)AfxGetInstanceHandle(),
                          RUNTIME_CLASS(CKR_MarketQuoteDlg), nullptr);
}

KR_PLUGIN_EXPORT int KR_RegistUnifyInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistUnifyWndInfo(30000, 30001, 1, "行情报价", "行情报价", (HMODULE)AfxGetInstanceHandle(),
                               RUNTIME_CLASS(CKR_UnityMarketQuote), nullptr);
}
