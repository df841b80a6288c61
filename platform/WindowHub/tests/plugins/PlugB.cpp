// Test plug-in B: a multi-instance window and a small pad, both with their own templates (no
// KR_RegitWnd), KR_BeforExit whose answer the tests set, and no KR_Exit.
#define HUBTEST_PLUGIN
#include "HubTestPlugin.h"
#include "KrPlugin.h"
#include "PlugBRes.h"

namespace {
HubTestCounts g_counts;
int g_exitAnswer = 0;
}  // namespace

class CPlugBTrendDlg : public CHubTestDlg {
  DECLARE_DYNCREATE(CPlugBTrendDlg)
public:
  CPlugBTrendDlg() : CHubTestDlg(&g_counts, IDD_PLUGB_TREND) {}
};
IMPLEMENT_DYNCREATE(CPlugBTrendDlg, CDialog)

class CPlugBPadDlg : public CHubTestDlg {
  DECLARE_DYNCREATE(CPlugBPadDlg)
public:
  CPlugBPadDlg() : CHubTestDlg(&g_counts, IDD_PLUGB_PAD) {}
};
IMPLEMENT_DYNCREATE(CPlugBPadDlg, CDialog)

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ++g_counts.registInit;
  HMODULE self = AfxGetInstanceHandle();
  KR_RegistWndInfo(50000, 50009, 3, "可撤单查询", "可撤单查询", self, RUNTIME_CLASS(CPlugBPadDlg), nullptr);
  return KR_RegistWndInfo(30000, 30003, 2, "行情走势", "行情走势", self, RUNTIME_CLASS(CPlugBTrendDlg), nullptr);
}

KR_PLUGIN_EXPORT int KR_BeforExit() {
  ++g_counts.beforExit;
  return g_exitAnswer;
}

extern "C" __declspec(dllexport) void PlugB_Counts(HubTestCounts* out) { *out = g_counts; }
extern "C" __declspec(dllexport) void PlugB_SetExitAnswer(int answer) { g_exitAnswer = answer; }
