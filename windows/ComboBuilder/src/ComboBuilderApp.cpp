// The builder library's application object and its one plug-in entry. The MFC-like layer runs InitInstance
// after loading, never under the loader lock: GDI+ through the counted helpers, the module handle, the
// crash filter.
#include "CrashDump.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrSelfHelpStrategy.h"
#include "KrWindowHub.h"

CKR_PluginApp theComboBuilderApp(TRUE, KR_InstallCrashDumpFilter);

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(40000, 40009, 1, "自助策略", "自助策略", (HMODULE)AfxGetInstanceHandle(),
                          RUNTIME_CLASS(CKR_SelfHelpStrategy), nullptr);
}
