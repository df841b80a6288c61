// The small form's code (KrQuickAx.h).
#include "KrQuickAx.h"

#include <cstdlib>

CKrQuickAxDlg::~CKrQuickAxDlg() = default;

void CKrQuickAxDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Text(pDX, KR_IDC_AX_AGREEMENT, m_strAgreement);
  DDX_Control(pDX, 1032, m_lots);
}

BOOL CKrQuickAxDlg::OnInitDialog() {
  // The base call runs the first DoDataExchange, so m_lots is attached to its control once this
  // returns.
  CDialogEx::OnInitDialog();
  m_nStrategy = 1;
  return TRUE;
}
