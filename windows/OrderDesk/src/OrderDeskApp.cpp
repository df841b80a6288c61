// The library's application object and its plug-in entry points.
#include "CrashDump.h"
#include "KrAfx.h"
#include "KrGdiPlus.h"
#include "KrPlugin.h"
#include "KrTradeFrame.h"
#include "KrUnifyHub.h"
#include "KrWindowHub.h"

namespace {
HMODULE g_module = nullptr;  // kept when the library starts
}  // namespace

class COrderDeskApp : public CWinApp {
 public:
  // Runs outside the loader lock (the MFC-like layer starts the application object after loading).
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    KR_InstallCrashDumpFilter();
    g_module = (HMODULE)AfxGetInstanceHandle();
    m_bGdip = KrGdipStartup();
    return TRUE;
  }
  int ExitInstance() override {
    if (m_bGdip) KrGdipShutdown();
    m_bGdip = FALSE;
    return CWinApp::ExitInstance();
  }
  BOOL m_bGdip = FALSE;
};

COrderDeskApp theApp;

namespace {
HMODULE Module() { return g_module ? g_module : (HMODULE)AfxGetInstanceHandle(); }
}  // namespace

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(KR_GROUP_TRADE, 40002, KR_WNDKIND_SINGLE, "普通交易", "普通交易", Module(),
                   RUNTIME_CLASS(CKRDialog_StockTrade), nullptr);
  return 0;
}

KR_PLUGIN_EXPORT int KR_RegistUnifyInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KR_RegistUnifyWndInfo(KR_GROUP_TRADE, 40002, KR_WNDKIND_SINGLE, "普通交易", "普通交易", Module(),
                               RUNTIME_CLASS(CKRUnityDlg_StockTrade), nullptr);
}

KR_PLUGIN_EXPORT int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (cls) *cls = RUNTIME_CLASS(CKRDialog_StockTrade);
  if (module) *module = Module();
  if (templateId) *templateId = KR_TEMPLATE_ORDERDESK;
  return 0;
}

KR_PLUGIN_EXPORT int KR_Exit() { return 0; }
