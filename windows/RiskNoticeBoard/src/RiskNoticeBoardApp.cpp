// The library's application object and its plug-in entries.
#include "CrashDump.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrQueryKitLayers.h"
#include "KrRiskNoticeBoard.h"
#include "KrWindowHub.h"

// Makes the library a plug-in of the host. The application object binds the QueryKit layers when
// the library starts, and the two exports offer the dialog's runtime class, one by registering it
// under 50000 and 50004, the other through out parameters.
class CRiskNoticeBoardApp : public CKR_PluginApp {
 public:
  CRiskNoticeBoardApp() : CKR_PluginApp(FALSE, KR_InstallCrashDumpFilter) {}
  BOOL InitInstance() override {
    CKR_PluginApp::InitInstance();
    KR_BindQueryKitLayers();  // the pane finds the option trade server through QueryKit
    return TRUE;
  }
};

CRiskNoticeBoardApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  // Switches MFC to this library's module state; without it AfxGetInstanceHandle could name the
  // host's module.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(50000, 50004, 1, "风险提示", "风险提示", (HMODULE)AfxGetInstanceHandle(),
                   RUNTIME_CLASS(CKRDialog_CallRiskPointOut), nullptr);
  return 0;
}

KR_PLUGIN_EXPORT int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (cls) *cls = RUNTIME_CLASS(CKRDialog_CallRiskPointOut);
  if (module) *module = (HMODULE)AfxGetInstanceHandle();
  if (templateId) *templateId = KR_IDD_CALLRISKPOINTOUT;
  return 0;
}
