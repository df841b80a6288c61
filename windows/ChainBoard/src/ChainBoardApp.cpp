// The library's application object and its two plug-in entries. The MFC-like layer runs InitInstance after
// loading, never under the loader lock: GDI+ for the image buttons, the module handle, the crash filter.
#include "CrashDump.h"
#include "KrChainBoard.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrUnifyHub.h"
#include "KrWindowHub.h"

CKR_PluginApp theApp(TRUE, KR_InstallCrashDumpFilter);

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistWndInfo(30000, 30001, 1, "行情报价", "行情报价", (HMODULE)AfxGetInstanceHandle(),
                          RUNTIME_CLASS(CKR_MarketQuoteDlg), nullptr);
}

KR_PLUGIN_EXPORT int KR_RegistUnifyInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistUnifyWndInfo(30000, 30001, 1, "行情报价", "行情报价", (HMODULE)AfxGetInstanceHandle(),
                               RUNTIME_CLASS(CKR_UnityMarketQuote), nullptr);
}
