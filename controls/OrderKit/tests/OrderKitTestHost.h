// The order kit's window tests: a modeless host dialog made from a template in memory, so the dialog
// keys (Enter as IDOK, Escape as IDCANCEL, Tab) work as in an order box; it counts what reaches it.
#pragma once

#include <string>

#include "KrAfx.h"

class KrOrderHostDialog : public CDialog {
 public:
  int oks = 0, cancels = 0, changes = 0;
  UINT changeId = 0;  // the control whose EN_CHANGE is counted

  BOOL Make(const char* caption, int cx, int cy) {
    struct alignas(4) Template {
      DLGTEMPLATE t;
      WORD menu, cls, title;
    } tpl = {};
    tpl.t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME;
    tpl.t.x = 10;
    tpl.t.y = 10;
    tpl.t.cx = static_cast<short>(cx);
    tpl.t.cy = static_cast<short>(cy);
    if (!CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(&tpl.t), nullptr)) return FALSE;
    SetWindowText(caption);
    return TRUE;
  }
  BOOL OnCommand(WPARAM w, LPARAM l) override {
    if (LOWORD(w) == IDOK && HIWORD(w) == BN_CLICKED) {
      ++oks;
      return TRUE;
    }
    if (LOWORD(w) == IDCANCEL && HIWORD(w) == BN_CLICKED) {
      ++cancels;
      return TRUE;
    }
    if (HIWORD(w) == EN_CHANGE && LOWORD(w) == changeId) ++changes;
    return CDialog::OnCommand(w, l);
  }
};

// <folder of the test program>\screenshots\<name>, the folder made when missing.
inline std::string KrOrderShotPath(const char* name) {
  char exe[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe, n);
  dir = dir.substr(0, dir.find_last_of('\\')) + "\\screenshots";
  ::CreateDirectoryA(dir.c_str(), nullptr);
  return dir + "\\" + name;
}
