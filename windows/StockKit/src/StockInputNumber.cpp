// The amount dialog. See KrStockKit.h.
#include "KrShellWidgets.h"
#include "KrStockKit.h"

namespace {
// The dialog's amount edit: the kit's numeric edit in whole-number mode (a paste is taken whole or refused, never
// cut by the 9-character limit), freed with its window.
class CAmountEdit : public CNumEdit {
 public:
  CAmountEdit() : CNumEdit(KR_NUMEDIT_STOCK) { m_bNegative = FALSE; }

 protected:
  void PostNcDestroy() override { delete this; }
};
}  // namespace

CCInputNumber::CCInputNumber(CWnd* pParent) : CDialogEx(KR_IDD_STOCK_INPUTNUMBER, pParent) {}

INT_PTR CCInputNumber::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CDialogEx::DoModal();
}

BOOL CCInputNumber::OnInitDialog() {
  CDialogEx::OnInitDialog();
  (new CAmountEdit)->SubclassDlgItem(KR_IDC_STOCK_INPUTNUMBER, this);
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
