// A window's layout as a trader sees it: the first child squeezed, cut off or lying over a sibling, and the least
// size a window answers for the trader's drag. Header only.
#pragma once

#include <string>

#include "KrAfx.h"

inline CRect KrInParent(HWND parent, HWND h) {
  CRect r;
  ::GetWindowRect(h, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline std::string KrChildNamed(HWND h) {
  char cls[64] = "";
  ::GetClassNameA(h, cls, sizeof cls);
  return std::string(cls) + " " + std::to_string(::GetDlgCtrlID(h));
}

// The first visible child of `parent` (and, depth levels down, of its children) that is squeezed to nothing,
// reaches out of its parent's client or lies partly over a visible sibling; "" when none does. A child wholly
// inside another (a page on its tab strip, a control in its group frame) is no overlap.
inline std::string KrLayoutFault(HWND parent, int depth) {
  CRect client;
  ::GetClientRect(parent, &client);
  for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(c)) continue;
    const CRect r = KrInParent(parent, c);
    if (r.Width() <= 0 || r.Height() <= 0) return KrChildNamed(c) + " is squeezed to nothing";
    CRect inside;
    inside.IntersectRect(&r, &client);
    if (inside != r)
      return KrChildNamed(c) + " (" + std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
             std::to_string(r.bottom) + ") reaches out of its parent's client " + std::to_string(client.right) + "x" +
             std::to_string(client.bottom);
    for (HWND d = ::GetWindow(c, GW_HWNDNEXT); d; d = ::GetWindow(d, GW_HWNDNEXT)) {
      if (!::IsWindowVisible(d)) continue;
      const CRect s = KrInParent(parent, d);
      CRect shared;
      if (!shared.IntersectRect(&r, &s)) continue;
      if (shared == r || shared == s) continue;  // one wholly inside the other
      return KrChildNamed(c) + " and " + KrChildNamed(d) + " overlap";
    }
    if (depth > 0) {
      const std::string deeper = KrLayoutFault(c, depth - 1);
      if (!deeper.empty()) return KrChildNamed(c) + " > " + deeper;
    }
  }
  return "";
}

inline CSize KrLeastSizeOf(HWND h) {
  MINMAXINFO info = {};
  info.ptMaxTrackSize = CPoint(100000, 100000);
  ::SendMessageA(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return CSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
}
