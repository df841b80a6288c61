// The unify hub: a second registry, for window variants that other windows embed as children.
// Several libraries may register one key; each library keeps its own registration of it, and
// creation takes the first one registered.
#include "KrAfx.h"

#include <mutex>
#include <vector>

#include "HubShared.h"
#include "KrUnifyHub.h"
#include "KrWindowHub.h"

namespace {

struct UnifyState {
  std::mutex lock;
  std::vector<KR_struRegitWnd> regs;
};

UnifyState& Unify() {
  static UnifyState s;
  return s;
}

bool Find(int group, int wndId, KR_struRegitWnd* out) {
  std::lock_guard<std::mutex> g(Unify().lock);
  for (const KR_struRegitWnd& r : Unify().regs)
    if (r.group == group && r.wndId == wndId) {
      *out = r;
      return true;
    }
  return false;
}

}  // namespace

int KR_RegistUnifyWndInfo(int group, int wndId, int kind, const char* name, const char* caption,
                          HMODULE module, CRuntimeClass* cls, const char* reserved) {
  if (group == 0 || wndId == 0 || !cls) return -1;
  KR_struRegitWnd r = KrHubMakeReg(group, wndId, kind, name, caption, module, cls, reserved);
  std::lock_guard<std::mutex> g(Unify().lock);
  for (KR_struRegitWnd& old : Unify().regs)
    if (old.group == group && old.wndId == wndId && old.module == module) {
      old = r;  // the same library registering its key again
      return 0;
    }
  Unify().regs.push_back(r);
  return 0;
}

int KR_GetUnifyRegitWnd(void*& table, int& count) {
  std::lock_guard<std::mutex> g(Unify().lock);
  return KrHubCopyRegs(Unify().regs, table, count);
}

int KR_ResetUnifyHub() {
  std::lock_guard<std::mutex> g(Unify().lock);
  Unify().regs.clear();
  return 0;
}

CWnd* KR_UnifyCreateWnd(int group, int wndId, CWnd* parent, RECT rc) {
  KR_struRegitWnd reg;
  if (!parent || !parent->GetSafeHwnd() || !Find(group, wndId, &reg)) return nullptr;

  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KrHubResourceScope resources(reg.module);
  CDialog* dlg = KrHubNewDialog(reg.cls);
  if (!dlg) return nullptr;
  // The variant's own template, else the one its library hands out for its main window.
  LPCSTR name = dlg->m_lpszTemplateName;
  CRuntimeClass* c = nullptr;
  HMODULE m = nullptr;
  UINT t = 0;
  if (!name && reg.module && KrHubAskRegitWnd(reg.module, nullptr, &c, &m, &t) && t) name = MAKEINTRESOURCEA(t);
  if (!KrHubHasTemplate(name)) {
    delete dlg;  // never had a window
    return nullptr;
  }
  if (!dlg->Create(name, parent) || !dlg->m_hWnd) return nullptr;  // a failed modeless dialog ends itself
  // A child of the host, whatever style the template gives.
  HWND h = dlg->m_hWnd;
  LONG style = ::GetWindowLongA(h, GWL_STYLE);
  style = (style & ~WS_POPUP) | WS_CHILD | WS_VISIBLE;
  ::SetWindowLongA(h, GWL_STYLE, style);
  ::SetParent(h, parent->m_hWnd);
  ::SetWindowPos(h, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  return dlg;
}
