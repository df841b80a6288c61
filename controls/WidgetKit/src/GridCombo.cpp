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

BEGIN_MESSAGE_MAP(CKRComboBox, CComboBox)
END_MESSAGE_MAP()

CKRComboBox::CKRComboBox() : m_passKeys{VK_TAB, VK_ESCAPE} {}

CKRComboBox::~CKRComboBox() {}

BOOL CKRComboBox::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && !m_passKeys.count((UINT)pMsg->wParam)) {
    pMsg->wParam = 0;
    pMsg->lParam = 0;
  }
  return CComboBox::PreTranslateMessage(pMsg);
}
