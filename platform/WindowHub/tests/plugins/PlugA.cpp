// Test plug-in A: one single-instance trade window whose template comes from KR_RegitWnd, an
// embeddable variant for the unify hub, a registration whose class is not a dialog, and KR_Exit.
#define HUBTEST_PLUGIN
#include "HubTestPlugin.h"
#include "KrPlugin.h"
#include "KrUnifyHub.h"
#include "PlugARes.h"

namespace {
HubTestCounts g_counts;

class CPlugAApp : public CWinApp {
public:
  BOOL InitInstance() override {
    ++g_counts.appInit;
    return CWinApp::InitInstance();
  }
};
CPlugAApp theApp;
}  // namespace

// No template of its own: the hub takes it from KR_RegitWnd.
class CPlugATradeDlg : public CHubTestDlg {
  DECLARE_DYNCREATE(CPlugATradeDlg)
public:
  CPlugATradeDlg() : CHubTestDlg(&g_counts) {}
};
IMPLEMENT_DYNCREATE(CPlugATradeDlg, CDialog)

// The embeddable variant brings its own template.
class CPlugAUnityDlg : public CHubTestDlg {
  DECLARE_DYNCREATE(CPlugAUnityDlg)
public:
  CPlugAUnityDlg() : CHubTestDlg(&g_counts, IDD_PLUGA_UNITY) {}
};
IMPLEMENT_DYNCREATE(CPlugAUnityDlg, CDialog)

// Creatable, but not a dialog.
class CPlugANotADialog : public CObject {
  DECLARE_DYNCREATE(CPlugANotADialog)
};
IMPLEMENT_DYNCREATE(CPlugANotADialog, CObject)

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ++g_counts.registInit;
  HMODULE self = AfxGetInstanceHandle();
  KR_RegistWndInfo(10000, 10002, 1, "期权计算器", "期权计算器", self, RUNTIME_CLASS(CPlugANotADialog), nullptr);
  return KR_RegistWndInfo(40000, 40002, 1, "普通交易", "普通交易", self, RUNTIME_CLASS(CPlugATradeDlg), nullptr);
}

KR_PLUGIN_EXPORT int KR_RegistUnifyInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ++g_counts.unifyInit;
  return KR_RegistUnifyWndInfo(40000, 40002, 1, "普通交易", "普通交易", AfxGetInstanceHandle(),
                               RUNTIME_CLASS(CPlugAUnityDlg), nullptr);
}

KR_PLUGIN_EXPORT int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ++g_counts.regitWnd;
  *cls = RUNTIME_CLASS(CPlugATradeDlg);
  *module = AfxGetInstanceHandle();
  *templateId = IDD_PLUGA_TRADE;
  return 0;
}

KR_PLUGIN_EXPORT int KR_Exit() {
  ++g_counts.exitCalls;
  return 0;
}

extern "C" __declspec(dllexport) void PlugA_Counts(HubTestCounts* out) { *out = g_counts; }
