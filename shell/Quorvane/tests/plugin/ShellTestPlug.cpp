// A plug-in for the shell's tests (not shipped): small windows on the shared dialog frame in every
// window group, a KR_BeforExit whose answer the test sets and a KR_Exit that counts its calls.
#include "KrDialogExt.h"
#include "KrPlugin.h"
#include "KrWindowHub.h"
#include "ShellTestPlug.h"

namespace {

ShellPlugCounts g_counts = {0, 0};
int g_beforExitAnswer = 0;

class CShellPlugApp : public CWinApp {};
CShellPlugApp theApp;

}  // namespace

// One plug-in window: modeless, it tells the hub when it closes and deletes itself afterwards.
class CShellPlugDlg : public CKR_DialogExt {
  DECLARE_DYNCREATE(CShellPlugDlg)
 public:
  explicit CShellPlugDlg(UINT nTemplate = 300) : CKR_DialogExt(nTemplate, nullptr) {}
  void OnOK() override { OnCancel(); }
  void OnCancel() override {
    KR_OnExitWindow(m_hWnd);
    DestroyWindow();
  }

 protected:
  void PostNcDestroy() override { delete this; }
};
IMPLEMENT_DYNCREATE(CShellPlugDlg, CKR_DialogExt)

// A window with a sizing frame, as the larger windows have (template 301).
class CShellPlugSizableDlg : public CShellPlugDlg {
  DECLARE_DYNCREATE(CShellPlugSizableDlg)
 public:
  CShellPlugSizableDlg() : CShellPlugDlg(301) {}
};
IMPLEMENT_DYNCREATE(CShellPlugSizableDlg, CShellPlugDlg)

KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  HMODULE self = AfxGetInstanceHandle();
  const struct {
    int group, id, kind;
    const char* caption;
  } windows[] = {
      {10000, 10001, KR_WNDKIND_SINGLE, "期权计算器"}, {10000, 10003, KR_WNDKIND_SINGLE, "交易设置"},
      {30000, 30001, KR_WNDKIND_SINGLE, "T型报价"},    {30000, 30002, KR_WNDKIND_SINGLE, "分时走势"},
      {40000, 40002, KR_WNDKIND_SINGLE, "普通交易"},   {40000, 40006, KR_WNDKIND_SINGLE, "行权"},
      {40000, 40008, KR_WNDKIND_SINGLE, "股票交易"},   {50000, 50001, KR_WNDKIND_MULTI, "委托查询"},
      {50000, 50004, KR_WNDKIND_SINGLE, "风险提示"},
  };
  for (const auto& w : windows)
    KR_RegistWndInfo(w.group, w.id, w.kind, w.caption, w.caption, self, RUNTIME_CLASS(CShellPlugDlg), nullptr);
  return 0;
}

KR_PLUGIN_EXPORT int KR_BeforExit() {
  ++g_counts.beforExit;
  return g_beforExitAnswer;
}

KR_PLUGIN_EXPORT int KR_Exit() {
  ++g_counts.exitCalls;
  return 0;
}

// Registers a window of several instances (40001 "极速交易") for the tests that need one; the others keep
// the plug-in's own set.
extern "C" __declspec(dllexport) void ShellPlug_RegisterMulti() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(40000, 40001, KR_WNDKIND_MULTI, "极速交易", "极速交易", AfxGetInstanceHandle(),
                   RUNTIME_CLASS(CShellPlugDlg), nullptr);
}

extern "C" __declspec(dllexport) void ShellPlug_SetBeforExit(int answer) {
  g_beforExitAnswer = answer;
}
extern "C" __declspec(dllexport) void ShellPlug_Counts(ShellPlugCounts* out) {
  *out = g_counts;
}

// Registers a window with a sizing frame (40003 "热键交易") for the tests that size one by its edge.
extern "C" __declspec(dllexport) void ShellPlug_RegisterSizable() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KR_RegistWndInfo(40000, 40003, KR_WNDKIND_SINGLE, "热键交易", "热键交易", AfxGetInstanceHandle(),
                   RUNTIME_CLASS(CShellPlugSizableDlg), nullptr);
}
