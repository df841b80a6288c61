// The plug-in's application object and its entry points: the stock trade window "股票交易" (40000/40008).
#include "CrashDump.h"
#include "KrAfx.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrStockDeskTrade.h"
#include "KrWindowHub.h"

// Ties the stock account block's life to the library's load and unload, and gives the host two
// ways to the trade frame: registration under 40008, or its class, module and template handed out.
class CStockDeskApp : public CKR_PluginApp {
 public:
  CStockDeskApp() : CKR_PluginApp(TRUE, KR_InstallCrashDumpFilter) {}
  BOOL InitInstance() override {
    CKR_PluginApp::InitInstance();
    // The result is ignored: a failed fill still lets the library load.
    stockdesk::FillAccountBlock();
    return TRUE;
  }
  int ExitInstance() override {
    stockdesk::ReleaseAccountBlock();
    return CKR_PluginApp::ExitInstance();
  }
};

CStockDeskApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  // Must come first, so MFC works with this library's state, not the caller's.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(KR_GROUP_TRADE, 40008, KR_WNDKIND_SINGLE, "股票交易", "股票交易", theApp.ModuleHandle(),
                   RUNTIME_CLASS(stockdesk::CKRDialog_StockTrade), nullptr);
  return 0;
}

// A null out pointer is skipped.
KR_PLUGIN_EXPORT int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (cls) *cls = RUNTIME_CLASS(stockdesk::CKRDialog_StockTrade);
  if (module) *module = theApp.ModuleHandle();
  if (templateId) *templateId = KR_IDD_STOCKDESK_FRAME;
  return 0;
}

KR_PLUGIN_EXPORT int KR_Exit() { return 0; }
