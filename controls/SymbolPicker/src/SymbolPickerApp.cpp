// The library's application object and its plug-in entry point. The MFC-like layer runs InitInstance
// after loading, never under the loader lock: the crash-dump filter goes first, then the counted GDI+
// start-up that the board's gradients need; GDI+ is stopped again in ExitInstance.
#include "KrSymbolPicker.h"  // windows.h, after winsock2.h

#include "CrashDump.h"
#include "KrGdiPlus.h"
#include "KrPlugin.h"
#include "KrWindowHub.h"
#include "KrVerifyChoice.h"

class CSymbolPickerApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    KR_InstallCrashDumpFilter();
    m_bGdip = KrGdipStartup();
    return CWinApp::InitInstance();
  }
  int ExitInstance() override {
    if (m_bGdip) KrGdipShutdown();
    m_bGdip = FALSE;
    return CWinApp::ExitInstance();
  }
  BOOL m_bGdip = FALSE;
};

CSymbolPickerApp theApp;

extern "C" SYMBOLPICKER_API int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(20000, 20001, 1, "品种选择", "品种选择", (HMODULE)AfxGetInstanceHandle(),
                   RUNTIME_CLASS(CKR_VerifyChoice), 0);
  return 0;
}
