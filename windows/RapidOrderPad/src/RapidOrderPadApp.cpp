// The library's application object and its plug-in entry point.
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrRapidOrderPad.h"
#include "KrWindowHub.h"
#include "ToolBox.h"

CKR_PluginApp theApp(FALSE, [](const char*) { return CKR_CrashDumper::Init(); });

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(40000, 40016, 3, "高频交易", "高频交易", theApp.ModuleHandle(),
                   RUNTIME_CLASS(CQXRapidOrderPad), nullptr);
  return 0;
}
