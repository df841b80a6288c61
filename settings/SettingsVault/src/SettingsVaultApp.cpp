// The library's application object and its plug-in entry points: the settings window "交易设置"
// is registered with the hub under group 10000, window 10001.
#include "KrAfx.h"  // windows.h, after winsock2.h

#include "CrashDump.h"
#include "KrPlugin.h"
#include "KrWindowHub.h"
#include "SettingsWindow.h"

class CSettingsVaultApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    KR_InstallCrashDumpFilter();
    return CWinApp::InitInstance();
  }
};

CSettingsVaultApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(10000, 10001, 1, "交易设置", "交易设置", AfxGetInstanceHandle(), RUNTIME_CLASS(CDialog_SysSet),
                   nullptr);
  return 0;
}

KR_PLUGIN_EXPORT int KR_Exit() {
  return 0;
}
