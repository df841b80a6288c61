// The amount dialog. See KrStockKit.h.
#include "KrStockKit.h"

CCInputNumber::CCInputNumber(CWnd* pParent) : CDialogEx(KR_IDD_STOCK_INPUTNUMBER, pParent) {}

INT_PTR CCInputNumber::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CDialogEx::DoModal();
}

BOOL CCInputNumber::OnInitDialog() {
  CDialogEx::OnInitDialog();
  ::SendDlgItemMessageA(m_hWnd, KR_IDC_STOCK_INPUTNUMBER, EM_LIMITTEXT, 9, 0);
  return TRUE;
}

void CCInputNumber::OnOK() {
  CString text;
  GetDlgItemText(KR_IDC_STOCK_INPUTNUMBER, text);
  if (!krstock::AmountTextAccepted((LPCSTR)text)) {
    MessageBox("请输入100的整数倍的委托数!", "提示", MB_OK);
    return;
  }
  m_strNumber = text;
  CDialogEx::OnOK();
}
