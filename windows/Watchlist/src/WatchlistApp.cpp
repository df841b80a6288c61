// The library's application object and its plug-in entry. The MFC-like layer runs InitInstance after
// loading, never under the loader lock.
#include "CrashDump.h"
#include "KrGdiPlus.h"
#include "KrPlugin.h"
#include "KrWatchlist.h"
#include "KrWindowHub.h"

class CWatchlistApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    m_bGdip = KrGdipStartup();  // the strip's shaded tab
    const BOOL ok = CWinApp::InitInstance();
    KR_InstallCrashDumpFilter();
    return ok;
  }
  int ExitInstance() override {
    if (m_bGdip) KrGdipShutdown();
    m_bGdip = FALSE;
    return CWinApp::ExitInstance();
  }
  BOOL m_bGdip = FALSE;
};

CWatchlistApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(30000, 30004, 1, "自选期权", "自选期权", (HMODULE)AfxGetInstanceHandle(),
                          RUNTIME_CLASS(CKR_SelectOption), nullptr);
}
