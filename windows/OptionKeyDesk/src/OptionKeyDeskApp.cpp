// The plug-in's application object and its entry points: the hot-key trade window 40000/40005.
#include <windows.h>
#include <imm.h>

#include "CrashDump.h"
#include "KrAfx.h"
#include "KrOkdHotTrade.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrQueryKitLayers.h"
#include "KrWindowHub.h"

class COptionKeyDeskApp : public CKR_PluginApp {
 public:
  COptionKeyDeskApp() : CKR_PluginApp(TRUE, KR_InstallCrashDumpFilter) {}
  BOOL InitInstance() override {
    CKR_PluginApp::InitInstance();
    ::ImmDisableIME(::GetCurrentThreadId());
    KR_BindQueryKitLayers();  // the panes reach the trade data layer and the settings through QueryKit
    return TRUE;
  }
};

COptionKeyDeskApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(40000, 40005, 1, "热键交易", "热键交易", theApp.ModuleHandle(), RUNTIME_CLASS(CKRDialog_HotTrade), nullptr);
  return 0;
}

KR_PLUGIN_EXPORT int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (cls) *cls = RUNTIME_CLASS(CKRDialog_HotTrade);
  if (module) *module = theApp.ModuleHandle();
  if (templateId) *templateId = IDD_OKD_HOTTRADE;
  return 0;
}

KR_PLUGIN_EXPORT int KR_Exit() { return 0; }
