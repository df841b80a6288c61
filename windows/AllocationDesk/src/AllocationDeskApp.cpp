// The library's application object and its plug-in entry point.
#include "KrAccountServiceLayers.h"
#include "KrAllocationDesk.h"
#include "KrPlugin.h"

CKR_ServicePluginApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KrServiceRegister("AllocationDesk", (HMODULE)theApp.m_hModule, RUNTIME_CLASS(CKR_FundStockTransferDlg));
}
