// The query list's contract-list edition: its right-click menu.
#include "KrQueryContractEdition.h"
#include "KrQueryKit.h"
#include "KrShellWidgets.h"

void CKR_ListQueryTrade::ShowEditionMenu(CPoint point) {
  // The press does not select the row under it; the menu is owner-drawn in the query look, measured on the
  // list, and its command comes back to the list (OnQueryCommand: copy, or posted to the pane).
  if (!m_hWnd) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  CCustomMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.SetQueryLook();
  menu.m_hOwner = m_hWnd;
  for (const krquery::MenuItem& item : krquery::ContractEditionMenu(m_nPaneKind))
    menu.AppendMenu(MF_STRING, item.id, item.caption);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}
