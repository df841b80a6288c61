// The library's application object and its plug-in entry. The MFC-like layer runs InitInstance after
// loading, never under the loader lock.
#include "CrashDump.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrWatchlist.h"
#include "KrWindowHub.h"

CKR_PluginApp theApp(TRUE, KR_InstallCrashDumpFilter);  // GDI+ for the strip's shaded tab

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(30000, 30004, 1, "自选期权", "自选期权", (HMODULE)AfxGetInstanceHandle(),
                          RUNTIME_CLASS(CKR_SelectOption), nullptr);
}
