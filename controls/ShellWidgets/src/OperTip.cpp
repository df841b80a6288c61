// The operation tip: a modal tip with a text, OK, an optional Cancel and an optional "不再提示" box whose
// state OK reports to a window. Its template is this library's own.
#include "KrShellWidgets.h"

// Shows a modal tip whose title, text and buttons come from members that the caller sets before
// DoModal. OnInitDialog applies them once to the template's controls, and makes the font and the
// brush that painting and OnCtlColor then share. OK posts the box's state to the notify window, if
// there is one, before it closes the dialog; changing members while the dialog is open does not
// rearrange it.
BEGIN_MESSAGE_MAP(CKR_OperTip_Dlg, CKR_DialogExt)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_HELPINFO()
ON_BN_CLICKED(IDOK, OnOkButton)
END_MESSAGE_MAP()

CKR_OperTip_Dlg::CKR_OperTip_Dlg()
    : CKR_DialogExt(KR_IDD_OPERTIP, nullptr),
      m_crBack(RGB(230, 230, 230)),
      m_strTitle("提示"),
      m_nShowCancel(1),
      m_nShowCheck(0),
      m_hNotify(nullptr),
      m_nKeepTextPlace(0) {}

CKR_OperTip_Dlg::~CKR_OperTip_Dlg() {}

INT_PTR CKR_OperTip_Dlg::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the template is this library's
  return CKR_DialogExt::DoModal();
}

BOOL CKR_OperTip_Dlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  m_font.CreateFont(13, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, 16, "宋体");
  m_brBack.CreateSolidBrush(m_crBack);
  SetWindowText(m_strTitle);
  CWnd* text = GetDlgItem(KR_IDC_OPERTIP_TEXT);
  if (text != nullptr) {
    text->SetFont(&m_font, TRUE);
    text->SetWindowText(m_strTip);
  }
  CWnd* ok = GetDlgItem(IDOK);
  CWnd* cancel = GetDlgItem(IDCANCEL);
  // Without Cancel, OK moves into Cancel's place. The rectangle must be in client coordinates for
  // MoveWindow.
  if (m_nShowCancel == 0 && ok != nullptr && cancel != nullptr) {
    CRect rc;
    cancel->GetWindowRect(&rc);
    ScreenToClient(&rc);
    cancel->ShowWindow(SW_HIDE);
    ok->MoveWindow(&rc);
  }
  // The text moves down 15 pixels unless the caller asked to keep its place.
  if (m_nKeepTextPlace == 0 && text != nullptr) {
    CRect rc;
    text->GetWindowRect(&rc);
    ScreenToClient(&rc);
    rc.OffsetRect(0, 15);
    text->MoveWindow(&rc);
  }
  CWnd* check = GetDlgItem(KR_IDC_OPERTIP_CHECK);
  if (check != nullptr) check->ShowWindow(m_nShowCheck != 0 ? SW_SHOW : SW_HIDE);
  return TRUE;
}

void CKR_OperTip_Dlg::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  // The background is composed in memory and copied in one step, which avoids flicker.
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
  CBitmap* old = mem.SelectObject(&bmp);
  if (m_brBack.GetSafeHandle() != nullptr)
    ::FillRect(mem.GetSafeHdc(), &rc, static_cast<HBRUSH>(m_brBack.GetSafeHandle()));
  else
    mem.FillSolidRect(&rc, m_crBack);
  dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap has to be deselected before it is destroyed.
  mem.SelectObject(old);
}

HBRUSH CKR_OperTip_Dlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH br = CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd != nullptr ? pWnd->GetDlgCtrlID() : 0;
  if ((id == KR_IDC_OPERTIP_TEXT || id == KR_IDC_OPERTIP_CHECK) && m_brBack.GetSafeHandle() != nullptr) {
    pDC->SetBkMode(TRANSPARENT);
    // The dialog keeps ownership of the returned brush; it matches the painted background, so the
    // text and the box show no patch.
    return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
  }
  return br;
}

void CKR_OperTip_Dlg::OnOkButton() {
  if (m_hNotify != nullptr) {
    const BOOL ticked = ::SendDlgItemMessageA(m_hWnd, KR_IDC_OPERTIP_CHECK, BM_GETCHECK, 0, 0) == BST_CHECKED;
    ::PostMessageA(m_hNotify, WM_KRTIP_DONTSHOW, ticked ? 1 : 0, 0);
  }
  EndDialog(IDOK);
}
