// The unify hub: a second registry, for window variants that other windows embed as children.
// Several libraries may register one key; each library keeps its own registration of it, and
// creation takes the first one registered.
#include "KrAfx.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "KrPlugin.h"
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
  KR_struRegitWnd r = {};
  r.group = group;
  r.wndId = wndId;
  r.kind = kind;
  lstrcpynA(r.name, name ? name : "", sizeof(r.name));
  lstrcpynA(r.caption, caption ? caption : "", sizeof(r.caption));
  r.module = module;
  r.cls = cls;
  r.reserved = reserved;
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
  table = nullptr;
  count = 0;
  std::lock_guard<std::mutex> g(Unify().lock);
  if (Unify().regs.empty()) return -1;
  KR_struRegitWnd* t = new KR_struRegitWnd[Unify().regs.size()];
  std::copy(Unify().regs.begin(), Unify().regs.end(), t);
  table = t;
  count = (int)Unify().regs.size();
  return 0;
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
  HINSTANCE prevRes = AfxGetResourceHandle();
  if (reg.module) AfxSetResourceHandle(reg.module);
  struct RestoreRes {
    HINSTANCE h;
    ~RestoreRes() { AfxSetResourceHandle(h); }
  } restore{prevRes};

  CObject* obj = nullptr;
  try {
    obj = reg.cls->CreateObject();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  CDialog* dlg = obj && obj->IsKindOf(RUNTIME_CLASS(CDialog)) ? static_cast<CDialog*>(obj) : nullptr;
  if (!dlg) {
    delete obj;
    return nullptr;
  }
  // The variant's own template, else the one its library hands out for the main window.
  LPCSTR name = dlg->m_lpszTemplateName;
  if (!name && reg.module) {
    if (auto regit = KR_GetEntry<KR_PFN_RegitWnd>(reg.module, KR_ENTRY_REGITWND)) {
      CRuntimeClass* c = nullptr;
      HMODULE m = nullptr;
      UINT t = 0;
      if (regit(&c, &m, &t) == 0 && t) name = MAKEINTRESOURCEA(t);
    }
  }
  if (!name || !::FindResourceA(AfxGetResourceHandle(), name, (LPCSTR)RT_DIALOG)) {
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
