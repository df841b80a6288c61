// The library's application object and its plug-in entry point.
#include "KrPlugin.h"
#include "KrRapidOrderPad.h"
#include "KrWindowHub.h"
#include "ToolBox.h"

namespace {
HINSTANCE g_module = nullptr;
}

class CRapidOrderPadApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    g_module = AfxGetInstanceHandle();
    CKR_CrashDumper::Init();
    return TRUE;
  }
};

CRapidOrderPadApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(40000, 40016, 3, "高频交易", "高频交易", (HMODULE)(g_module ? g_module : AfxGetInstanceHandle()),
                   RUNTIME_CLASS(CQXRapidOrderPad), nullptr);
  return 0;
}
