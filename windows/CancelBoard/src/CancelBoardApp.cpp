// The library's application object and its plug-in entry point.
#include "CancelBoardPane.h"
#include "CrashDump.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrWindowHub.h"

CKR_PluginApp theApp(FALSE, KR_InstallCrashDumpFilter, "_CancelBoard");

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(50000, 50009, 3, "可撤单查询", "可撤单查询", (HMODULE)AfxGetInstanceHandle(),
                   RUNTIME_CLASS(CCancelDlg), nullptr);
  return 0;
}
