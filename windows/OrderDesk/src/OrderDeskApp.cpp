// The library's application object and its plug-in entry points.
#include "CrashDump.h"
#include "KrAfx.h"
#include "KrPlugin.h"
#include "KrPluginApp.h"
#include "KrTradeFrame.h"
#include "KrUnifyHub.h"
#include "KrWindowHub.h"

// Registers the ordinary trade window with the host, once as a plain and once as a unified window,
// both under number 40002. KR_RegitWnd hands out the plain window's class, module and template
// directly. The registrations take their module handle from the shared theApp.
CKR_PluginApp theApp(TRUE, KR_InstallCrashDumpFilter);

KR_PLUGIN_EXPORT int KR_RegistInit() {
  // Makes this library's MFC module state current, so that MFC looks for resources here and not in
  // the host.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(KR_GROUP_TRADE, 40002, KR_WNDKIND_SINGLE, "普通交易", "普通交易", theApp.ModuleHandle(),
                   RUNTIME_CLASS(CKRDialog_StockTrade), nullptr);
  return 0;
}

KR_PLUGIN_EXPORT int KR_RegistUnifyInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistUnifyWndInfo(KR_GROUP_TRADE, 40002, KR_WNDKIND_SINGLE, "普通交易", "普通交易", theApp.ModuleHandle(),
                               RUNTIME_CLASS(CKRUnityDlg_StockTrade), nullptr);
}

KR_PLUGIN_EXPORT int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // A caller may pass null for a value it does not want.
  if (cls) *cls = RUNTIME_CLASS(CKRDialog_StockTrade);
  if (module) *module = theApp.ModuleHandle();
  if (templateId) *templateId = KR_TEMPLATE_ORDERDESK;
  return 0;
}

KR_PLUGIN_EXPORT int KR_Exit() { return 0; }
