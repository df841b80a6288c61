// The settings dialog's "常用" boxes as the tests read and click them.
#pragma once

#include <windows.h>

#include "KrEtfSettingDlg.h"

namespace etfsteps {

inline CLMGGridCheckItem* Box(CLMGGridCtrl& g, int row) {
    CLMGGridRow* r = g.GetRow(row);
    return r ? dynamic_cast<CLMGGridCheckItem*>(r->GetItem(1)) : nullptr;
}
inline bool Ticked(CLMGGridCtrl& g, int row) {
    CLMGGridCheckItem* b = Box(g, row);
    return b && b->GetState();
}
// A left click on a row's "常用" box, as the mouse gives it.
inline void ClickBox(CLMGGridCtrl& g, int row) {
    ::UpdateWindow(g.m_hWnd);
    g.EnsureVisible(row);
    ::UpdateWindow(g.m_hWnd);
    const CRect r = Box(g, row)->GetRect();
    const CPoint at = r.CenterPoint();
    ::SendMessageA(g.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageA(g.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

}  // namespace etfsteps
