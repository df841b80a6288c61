// The library's application object and its plug-in entry points.
#include "CallTradeQuery.h"
#include "CrashDump.h"
#include "KrGdiPlus.h"
#include "KrPlugin.h"
#include "KrQueryKitLayers.h"
#include "KrWindowHub.h"
#include "QueryDeckRes.h"

class CQueryDeckApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    KR_InstallCrashDumpFilter("_TradeQuery");  // the deck's dumps end "_TradeQuery.dmp"
    KR_BindQueryKitLayers();
    m_bGdip = KrGdipStartup();
    return TRUE;
  }
  int ExitInstance() override {
    if (m_bGdip) KrGdipShutdown();
    m_bGdip = FALSE;
    return CWinApp::ExitInstance();
  }
  BOOL m_bGdip = FALSE;
};

CQueryDeckApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(50000, 50001, 2, "交易查询", "交易查询", (HMODULE)AfxGetInstanceHandle(),
                   RUNTIME_CLASS(CKRDialog_CallTradeQuery), nullptr);
  return 0;
}

KR_PLUGIN_EXPORT int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (cls) *cls = RUNTIME_CLASS(CKRDialog_CallTradeQuery);
  if (module) *module = (HMODULE)AfxGetInstanceHandle();
  if (templateId) *templateId = IDD_KR_CALLTRADEQUERY;
  return 0;
}
