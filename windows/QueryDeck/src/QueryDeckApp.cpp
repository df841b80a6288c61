// The library's application object and its plug-in entry points.
#include "CallTradeQuery.h"
#include "CrashDump.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrQueryKitLayers.h"
#include "KrWindowHub.h"
#include "QueryDeckRes.h"

// Makes the library a plug-in for the host: the single application object binds the QueryKit
// layers at start, and the exported functions give the host the query dialog's runtime class,
// module and template id.
class CQueryDeckApp : public CKR_PluginApp {
 public:
  CQueryDeckApp() : CKR_PluginApp(TRUE, KR_InstallCrashDumpFilter, "_TradeQuery") {}  // dumps end "_TradeQuery.dmp"
  BOOL InitInstance() override {
    CKR_PluginApp::InitInstance();
    KR_BindQueryKitLayers();
    return TRUE;
  }
};

CQueryDeckApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  // Switches MFC to this library's module state first, so AfxGetInstanceHandle returns this
  // module's handle and not the host's.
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
