// The library's application object and its one plug-in entry. The MFC-like layer runs InitInstance after
// loading, never under the loader lock.
#include "CrashDump.h"
#include "KrBreadthView.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrWindowHub.h"

CKR_PluginApp theApp(FALSE, KR_InstallCrashDumpFilter);

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(30000, 30005, 1, "行情统计", "行情统计", (HMODULE)AfxGetInstanceHandle(),
                          RUNTIME_CLASS(CKR_MaketStatistic), nullptr);
}
