// The library's application object and its plug-in entry.
#include "CrashDump.h"
#include "KrContractBoard.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrQueryKitLayers.h"
#include "KrWindowHub.h"

class CContractBoardApp : public CKR_PluginApp {
 public:
  CContractBoardApp() : CKR_PluginApp(FALSE, KR_InstallCrashDumpFilter) {}
  BOOL InitInstance() override {
    CKR_PluginApp::InitInstance();
    KR_BindQueryKitLayers();  // the pane finds the option trade server through QueryKit
    return TRUE;
  }
};

CContractBoardApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(50000, 50007, 1, "合约列表", "合约列表", (HMODULE)AfxGetInstanceHandle(),
                   RUNTIME_CLASS(CKRDialog_CallContractDisplay), nullptr);
  return 0;
}
