// The library's application object and its plug-in entry point.
#include "KrAccountServiceLayers.h"
#include "KrCoverLock.h"
#include "KrPlugin.h"
#include "KrWindowHub.h"

CKR_ServicePluginApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(40000, 40007, 1, "锁定/解锁", "锁定/解锁", (HMODULE)theApp.m_hModule,
                   RUNTIME_CLASS(CKRDialog_CallLockSwitch), nullptr);
  return 0;
}
