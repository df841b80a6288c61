// The plug-in's application object and its entry points: the stock trade window "股票交易" (40000/40008).
#include "CrashDump.h"
#include "KrAfx.h"
#include "KrGdiPlus.h"
#include "KrPlugin.h"
#include "KrStockDeskTrade.h"
#include "KrWindowHub.h"

namespace {
HMODULE g_module = nullptr;  // kept when the library starts
HMODULE Module() { return g_module ? g_module : (HMODULE)AfxGetInstanceHandle(); }
}  // namespace

class CStockDeskApp : public CWinApp {
 public:
  // Runs outside the loader lock (the MFC-like layer starts the application object after loading).
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    KR_InstallCrashDumpFilter();
    g_module = (HMODULE)AfxGetInstanceHandle();
    m_bGdip = KrGdipStartup();
    stockdesk::FillAccountBlock();
    return TRUE;
  }
  int ExitInstance() override {
    stockdesk::ReleaseAccountBlock();
    if (m_bGdip) KrGdipShutdown();
    m_bGdip = FALSE;
    return CWinApp::ExitInstance();
  }
  BOOL m_bGdip = FALSE;
};

CStockDeskApp theApp;

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(KR_GROUP_TRADE, 40008, KR_WNDKIND_SINGLE, "股票交易", "股票交易", Module(),
                   RUNTIME_CLASS(stockdesk::CKRDialog_StockTrade), nullptr);
  return 0;
}

KR_PLUGIN_EXPORT int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (cls) *cls = RUNTIME_CLASS(stockdesk::CKRDialog_StockTrade);
  if (module) *module = Module();
  if (templateId) *templateId = KR_IDD_STOCKDESK_FRAME;
  return 0;
}

KR_PLUGIN_EXPORT int KR_Exit() { return 0; }
