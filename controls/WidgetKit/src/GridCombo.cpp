/*
 * Two thin MFC subclasses: a grid that styles whole rows or columns in one call, and a combo box
 * that filters key presses. The grid's row and column setters check the index first and return 0
 * with nothing changed, or 1 once the cells are written. Colours and fonts go to the cells past
 * the fixed ones, while the headings go into a fixed row.
 */
#include "KrGridCombo.h"

IMPLEMENT_DYNCREATE(CKR_GridCtrl, CGridCtrl)

BEGIN_MESSAGE_MAP(CKR_GridCtrl, CGridCtrl)
END_MESSAGE_MAP()

CKR_GridCtrl::CKR_GridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols)
    : CGridCtrl(nRows, nCols, nFixedRows, nFixedCols) {}

CKR_GridCtrl::~CKR_GridCtrl() {}

void CKR_GridCtrl::ResetSelection() {
  m_SelectedCellMap.clear();
}

void CKR_GridCtrl::InitDefaultCells(int value) {
  for (CGridDefaultCell* cell : {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef})
    cell->SetHeight(value);
}

int CKR_GridCtrl::SetColumnBackColor(int column, COLORREF colour) {
  if (column < 0 || column >= GetColumnCount()) return 0;
  for (int r = GetFixedRowCount(); r < GetRowCount(); ++r) SetItemBkColour(r, column, colour);
  return 1;
}

int CKR_GridCtrl::SetRowBackColor(int row, COLORREF colour) {
  if (row < 0 || row >= GetRowCount()) return 0;
  for (int c = GetFixedColumnCount(); c < GetColumnCount(); ++c) SetItemBkColour(row, c, colour);
  return 1;
}

int CKR_GridCtrl::SetRowFont(int row, const LOGFONTA& font) {
  if (row < 0 || row >= GetRowCount()) return 0;
  for (int c = GetFixedColumnCount(); c < GetColumnCount(); ++c) SetItemFont(row, c, &font);
  return 1;
}

int CKR_GridCtrl::SetFixedRowHeads(int row, const KR_GridHeadItem heads[9]) {
  // The loop below writes columns 0 to 8, so a grid with fewer than nine columns is refused before
  // a cell is touched.
  if (row < 0 || row >= GetFixedRowCount() || GetColumnCount() < 9 || GetVirtualMode() || !heads) return 0;
  for (int c = 0; c < 9; ++c) {
    SetItemText(row, c, heads[c].text);
    RedrawCell(row, c);
    SetItemFormat(row, c, heads[c].format);
    SetItemFgColour(row, c, heads[c].color);
  }
  return 1;
}

BEGIN_MESSAGE_MAP(CKRComboBox, CComboBox)
END_MESSAGE_MAP()

CKRComboBox::CKRComboBox() : m_passKeys{VK_TAB, VK_ESCAPE} {}

CKRComboBox::~CKRComboBox() {}

BOOL CKRComboBox::PreTranslateMessage(MSG* pMsg) {
  // The message is blanked in place, so later handling also sees key 0: a key outside m_passKeys
  // neither types nor moves the selection.
  if (pMsg->message == WM_KEYDOWN && !m_passKeys.count((UINT)pMsg->wParam)) {
    pMsg->wParam = 0;
    pMsg->lParam = 0;
  }
  return CComboBox::PreTranslateMessage(pMsg);
}
