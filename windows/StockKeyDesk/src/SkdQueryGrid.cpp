// The stock hot-key window's query grid. See KrSkdQueryGrid.h.
#include "KrSkdQueryGrid.h"

BEGIN_MESSAGE_MAP(CKR_SkdQueryGrid, CKR_StockGridCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CKR_SkdQueryGrid::SetKind(int kind) {
  SetMenuKind(kind);
  SetPaneKind(kind);
  SetHeaderSort(TRUE);
}

// The query grid's rule: sorting by the column, then the kind's refresh to the pane.
void CKR_SkdQueryGrid::OnFixedRowClick(CCellID& cell) { CKR_QueryGridCtrl::OnFixedRowClick(cell); }

void CKR_SkdQueryGrid::OnLButtonDown(UINT nFlags, CPoint point) {
  CCellID cell = GetCellFromPt(point);
  if (IsValid(cell) && cell.row < GetFixedRowCount()) {
    SetFocus();
    OnFixedRowClick(cell);
    return;
  }
  CKR_StockGridCtrl::OnLButtonDown(nFlags, point);
  if (IsValid(cell)) SetRowHighLight(cell.row);
}

void CKR_SkdQueryGrid::OnLButtonDblClk(UINT nFlags, CPoint point) { CKR_GridCtrlExt::OnLButtonDblClk(nFlags, point); }
