// The library's application object, its plug-in entries and the exit question.
#include "CrashDump.h"
#include "KrCondTrigger.h"
#include "KrLadderDesk.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrWindowHub.h"

// The function is handed over by address, not called here.
CKR_PluginApp theApp(TRUE, KR_InstallCrashDumpFilter);

// The module state must be switched first, so that MFC and AfxGetInstanceHandle work with this
// library and not its host.
KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(40000, 40001, 2, "极速交易", "极速交易", (HMODULE)AfxGetInstanceHandle(),
                          RUNTIME_CLASS(CKR_QuicklyTrade), nullptr);
}

// Hands the answer of KrLadderBeforExit back unchanged.
KR_PLUGIN_EXPORT int KR_BeforExit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KrLadderBeforExit();
}
