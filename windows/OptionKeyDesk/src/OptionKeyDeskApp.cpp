// The plug-in's application object and its entry points: the hot-key trade window 40000/40005.
#include <imm.h>

#include "CrashDump.h"
#include "KrAfx.h"
#include "KrGdiPlus.h"
#include "KrOkdHotTrade.h"
#include "KrPlugin.h"
#include "KrQueryKitLayers.h"
#include "KrWindowHub.h"

namespace {
HMODULE g_module = nullptr;  // kept when the library starts
}  // namespace

class COptionKeyDeskApp : public CWinApp {
 public:
  // Runs outside the loader lock (the MFC-like layer starts the application object after loading).
  BOOL InitInstance() override {
    m_bGdip = KrGdipStartup();
    CWinApp::InitInstance();
    KR_InstallCrashDumpFilter();
    ::ImmDisableIME(::GetCurrentThreadId());
    g_module = (HMODULE)AfxGetInstanceHandle();
    KR_BindQueryKitLayers();  // the panes reach the trade data layer and the settings through QueryKit
    return TRUE;
  }
  int ExitInstance() override {
    if (m_bGdip) KrGdipShutdown();
    m_bGdip = FALSE;
    return CWinApp::ExitInstance();
  }
  BOOL m_bGdip = FALSE;
};

COptionKeyDeskApp theApp;

namespace {
HMODULE Module() { return g_module ? g_module : (HMODULE)AfxGetInstanceHandle(); }
}  // namespace

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(40000, 40005, 1, "热键交易", "热键交易", Module(), RUNTIME_CLASS(CKRDialog_HotTrade), nullptr);
  return 0;
}

KR_PLUGIN_EXPORT int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (cls) *cls = RUNTIME_CLASS(CKRDialog_HotTrade);
  if (module) *module = Module();
  if (templateId) *templateId = IDD_OKD_HOTTRADE;
  return 0;
}

KR_PLUGIN_EXPORT int KR_Exit() { return 0; }
