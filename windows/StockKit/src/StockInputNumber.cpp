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

// ---- the code edit ----------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRStockCodeEdit, CEdit)
  ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

BOOL CKRStockCodeEdit::PreTranslateMessage(MSG* pMsg) {
  // Shift+Insert pastes through WM_PASTE (the edit control would paste by itself), so it meets the paste rule.
  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd && pMsg->wParam == VK_INSERT &&
      ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_CONTROL) >= 0) {
    SendMessage(WM_PASTE);
    return TRUE;
  }
  return CEdit::PreTranslateMessage(pMsg);
}

LRESULT CKRStockCodeEdit::OnPaste(WPARAM, LPARAM) {
  if (GetStyle() & ES_READONLY) return 0;
  const std::string pasted = KrClipboardText(m_hWnd);
  if (pasted.empty()) return 0;
  int start = 0, end = 0;
  GetSel(start, end);
  CString text;
  GetWindowText(text);
  const int limit = static_cast<int>(SendMessage(EM_GETLIMITTEXT, 0, 0));
  std::string taken;
  if (!krstock::CodePasteText(std::string(text.GetString()), start, end, pasted, limit, &taken)) {
    ++m_nRefusals;
    ::MessageBeep(MB_OK);
    return 0;
  }
  ReplaceSel(taken.c_str(), TRUE);
  return 0;
}

// ---- the quantity edit ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKRStockQuantityEdit, CNumEdit)
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CKRStockQuantityEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == '.') {
    Default();  // shown as typed: the window refuses a quantity that is no whole number
    return;
  }
  CNumEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CKRStockQuantityEdit::OnKillFocus(CWnd* pNewWnd) {
  CString text;
  GetWindowText(text);
  if (text.Find('.') >= 0) {
    Default();
    return;
  }
  CNumEdit::OnKillFocus(pNewWnd);
}
