// The plug-in's application object and its one export.
#include "CrashDump.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrSkdHotKeyTrade.h"
#include "KrWindowHub.h"

// Sets up the plug-in's application object and registers the stock hot-key window's class with the
// hub, switching to this module's state first.
CKR_PluginApp theApp(TRUE, KR_InstallCrashDumpFilter, "_StockKeyDesk");

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(40000, 40012, 1, "股票热键", "股票热键", theApp.ModuleHandle(),
                          RUNTIME_CLASS(CKR_StockHotKeyTrade), nullptr);
}
