// Steps of a test driving the column chooser CKR_ShowSet_Dlg as a user would. Header only: the test's window
// library brings ShellWidgets.
#pragma once

#include <initializer_list>
#include <string>

#include "KrShowSetDlg.h"
#include "KrWidgetKit.h"

namespace krtest {

// Picks each catalogue row in turn and presses 添加, as a click on the row and on the button would.
inline void AddChooserRows(CKR_ShowSet_Dlg& d, std::initializer_list<int> rows) {
  for (int row : rows) {
    d.CatalogueList().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    d.CatalogueList().SetSelectionMark(row);
    d.SendMessage(WM_KRLIST_SELECT, row, (LPARAM)d.CatalogueList().m_hWnd);
    ::SendMessageA(::GetDlgItem(d.m_hWnd, CKR_ShowSet_Dlg::kAdd), BM_CLICK, 0, 0);
  }
}

// The chooser's note line.
inline std::string ChooserNote(CKR_ShowSet_Dlg& d) {
  char text[256] = {};
  ::GetWindowTextA(::GetDlgItem(d.m_hWnd, CKR_ShowSet_Dlg::kLabel), text, sizeof text);
  return text;
}

}  // namespace krtest
