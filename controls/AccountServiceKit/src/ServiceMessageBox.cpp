// The plug-ins' message box.
#include "KrAccountServiceKit.h"

// Shows a text with OK and an optional Cancel and reports 1 or 2. The text and m_nShowCancel must
// be set before DoModal, because OnInitDialog applies them to the controls. The handlers store
// m_nResult and then end the dialog; KrServiceMessage wraps the whole sequence in one call.
BEGIN_MESSAGE_MAP(CKRDialog_MessageBox, CKR_DialogExt)
  ON_BN_CLICKED(KR_IDC_SERVICE_MESSAGE_OK, OnOk)
  ON_BN_CLICKED(KR_IDC_SERVICE_MESSAGE_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CKRDialog_MessageBox::CKRDialog_MessageBox(CWnd* pParent)
    : CKR_DialogExt(KR_IDD_SERVICE_MESSAGE, pParent), m_nResult(0), m_nShowCancel(0) {}

CKRDialog_MessageBox::~CKRDialog_MessageBox() {}

void CKRDialog_MessageBox::SetText(const char* text) { m_strText.Format("%s", text ? text : ""); }

INT_PTR CKRDialog_MessageBox::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the template is this library's
  return CKR_DialogExt::DoModal();
}

BOOL CKRDialog_MessageBox::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  if (CWnd* text = GetDlgItem(KR_IDC_SERVICE_MESSAGE_TEXT)) text->SetWindowText(m_strText);
  if (m_nShowCancel == 0) {
    CWnd* ok = GetDlgItem(KR_IDC_SERVICE_MESSAGE_OK);
    CWnd* cancel = GetDlgItem(KR_IDC_SERVICE_MESSAGE_CANCEL);
    if (cancel) cancel->ShowWindow(SW_HIDE);
    if (ok) {
      CRect rc;
      GetClientRect(&rc);
      // An 80 by 27 button with 10 pixels free on the right and 8 below: a client area of 300 by
      // 120 puts it from (210, 85) to (290, 112).
      ok->MoveWindow(rc.right - 90, rc.bottom - 35, 80, 27);
    }
  }
  return TRUE;
}

void CKRDialog_MessageBox::OnOk() {
  m_nResult = 1;
  CKR_DialogExt::OnOK();
}

void CKRDialog_MessageBox::OnCancelButton() {
  m_nResult = 2;
  CKR_DialogExt::OnCancel();
}

void CKRDialog_MessageBox::OnCancel() {
  // Escape and the close box count as Cancel.
  m_nResult = 2;
  CKR_DialogExt::OnCancel();
}

int KrServiceMessage(CWnd* parent, const char* text) {
  // It only tells: while another box waits for its window, it is kept until this window's turn.
  const HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
  // Copied because the kept call can run after the caller's text is gone; the owner is checked
  // again then for the same reason.
  const CString kept(text ? text : "");
  if (owner != nullptr && AfxKeepToldBox(owner, [owner, kept] {
        if (::IsWindow(owner)) KrServiceMessage(CWnd::FromHandle(owner), kept);
      }))
    return 1;
  CKRDialog_MessageBox box(parent);
  box.SetText(text);
  const INT_PTR r = box.DoModal();
  if (box.m_nResult != 0) return box.m_nResult;
  // Reached when no handler set a result. DoModal's own code then decides, and anything but IDOK
  // or IDCANCEL, such as -1 for a dialog that could not be created, gives 0.
  return r == IDOK ? 1 : r == IDCANCEL ? 2 : 0;
}
