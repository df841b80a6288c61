// The plug-in's application object and its one export.
#include "CrashDump.h"
#include "KrGdiPlus.h"
#include "KrPlugin.h"
#include "KrSkdHotKeyTrade.h"
#include "KrWindowHub.h"

namespace {
HINSTANCE g_module = nullptr;
}

class CStockKeyDeskApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    m_bGdip = KrGdipStartup();
    CWinApp::InitInstance();
    g_module = AfxGetInstanceHandle();
    KR_InstallCrashDumpFilter("_StockKeyDesk");
    return TRUE;
  }
  int ExitInstance() override {
    if (m_bGdip) KrGdipShutdown();
    m_bGdip = FALSE;
    return CWinApp::ExitInstance();
  }
  BOOL m_bGdip = FALSE;
};

CStockKeyDeskApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(40000, 40012, 1, "股票热键", "股票热键", (HMODULE)(g_module ? g_module : AfxGetInstanceHandle()),
                          RUNTIME_CLASS(CKR_StockHotKeyTrade), nullptr);
}
