// The library's application object and its plug-in entry point.
#include "KrAccountServiceLayers.h"
#include "KrAllocationDesk.h"
#include "KrPlugin.h"

class CAllocationDeskApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    m_hModule = AfxGetInstanceHandle();
    KR_BindAccountServiceKit();
    return TRUE;
  }
  HINSTANCE m_hModule = nullptr;
};

CAllocationDeskApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KrServiceRegister("AllocationDesk", (HMODULE)theApp.m_hModule, RUNTIME_CLASS(CKR_FundStockTransferDlg));
}
