// What the window hub and the unify hub share inside: registration records, the plug-in's
// KR_RegitWnd, and making a dialog object with its resources switched to the plug-in's module.
// Header only: each hub compiles its own copy.
#pragma once

#include "KrAfx.h"

#include <algorithm>
#include <vector>

#include "KrPlugin.h"
#include "KrWindowHub.h"

inline KR_struRegitWnd KrHubMakeReg(int group, int wndId, int kind, const char* name, const char* caption,
                                    HMODULE module, CRuntimeClass* cls, const char* reserved) {
  KR_struRegitWnd r = {};
  r.group = group;
  r.wndId = wndId;
  r.kind = kind;
  lstrcpynA(r.name, name ? name : "", sizeof(r.name));
  lstrcpynA(r.caption, caption ? caption : "", sizeof(r.caption));
  r.module = module;
  r.cls = cls;
  r.reserved = reserved;
  return r;
}

// new[] copy for the caller, who frees it with delete[]; -1 and null when there is none.
inline int KrHubCopyRegs(const std::vector<KR_struRegitWnd>& regs, void*& table, int& count) {
  table = nullptr;
  count = 0;
  if (regs.empty()) return -1;
  KR_struRegitWnd* t = new KR_struRegitWnd[regs.size()];
  std::copy(regs.begin(), regs.end(), t);
  table = t;
  count = (int)regs.size();
  return 0;
}

// What the library's KR_RegitWnd says about its window, when it exports one and names cls (or
// no class): the class to create, the resource module and the template id. False otherwise.
inline bool KrHubAskRegitWnd(HMODULE module, CRuntimeClass* cls, CRuntimeClass** outCls, HMODULE* outModule,
                             UINT* outTemplate) {
  auto regit = KR_GetEntry<KR_PFN_RegitWnd>(module, KR_ENTRY_REGITWND);
  if (!regit) return false;
  CRuntimeClass* c = nullptr;
  HMODULE m = nullptr;
  UINT t = 0;
  int r = -1;
  try {
    r = regit(&c, &m, &t);
  } catch (...) {
    r = -1;
  }
  if (r != 0 || (c && cls && c != cls)) return false;
  *outCls = c ? c : cls;
  *outModule = m ? m : module;
  *outTemplate = t;
  return true;
}

// Resources come from the plug-in's module while it lives. Use inside the hub's own module state.
class KrHubResourceScope {
public:
  explicit KrHubResourceScope(HMODULE module) : prev_(AfxGetResourceHandle()) {
    if (module) AfxSetResourceHandle(module);
  }
  ~KrHubResourceScope() { AfxSetResourceHandle(prev_); }
  KrHubResourceScope(const KrHubResourceScope&) = delete;
  KrHubResourceScope& operator=(const KrHubResourceScope&) = delete;

private:
  HINSTANCE prev_;
};

// A new dialog object of cls; null (nothing left behind) when the class makes no dialog.
inline CDialog* KrHubNewDialog(CRuntimeClass* cls) {
  CObject* obj = nullptr;
  try {
    obj = cls ? cls->CreateObject() : nullptr;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  if (obj && obj->IsKindOf(RUNTIME_CLASS(CDialog))) return static_cast<CDialog*>(obj);
  delete obj;
  return nullptr;
}

// Whether the dialog template is there under the current resource handle.
inline bool KrHubHasTemplate(LPCSTR name) {
  return name && ::FindResourceA(AfxGetResourceHandle(), name, (LPCSTR)RT_DIALOG) != nullptr;
}
