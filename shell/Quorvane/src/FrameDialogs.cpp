// The frame's small dialogs: the confirmation box and the exit dialog.
#include "KrMainFrame.h"

namespace {

const COLORREF kBackColour = RGB(230, 230, 230);

// Each dialog passes its own global handle by reference, so the brush is created on the first
// paint and reused on later ones. The handle has to outlive this call, because Windows fills the
// background with it after the handler has returned.
HBRUSH PaintCtl(CDC* pDC, HBRUSH& brush) {
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 0, 0));
  pDC->SetBkColor(kBackColour);
  if (brush == nullptr) brush = ::CreateSolidBrush(kBackColour);  // kept for the rest of the run
  return brush;
}

HBRUSH g_confirmBrush = nullptr;
HBRUSH g_exitBrush = nullptr;

}  // namespace

// ---- confirmation box

BEGIN_MESSAGE_MAP(CKR_Confirm_Dlg, CKR_DialogExt)
ON_WM_CTLCOLOR()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CKR_Confirm_Dlg::CKR_Confirm_Dlg()
    : CKR_DialogExt(KR_IDD_CONFIRM, nullptr),
      m_strMessage("是否恢复默认界面，当前界面将不保留，恢复默认的初始界面。"),
      m_strCaption("确认") {}

BOOL CKR_Confirm_Dlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  SetDlgItemText(1014, m_strMessage);
  SetWindowText(m_strCaption);
  // With this caption the box becomes a one-button notice: the Cancel button is hidden and OK
  // takes over its place.
  if (m_strCaption == "提示") {
    CWnd* yes = GetDlgItem(IDOK);
    CWnd* no = GetDlgItem(IDCANCEL);
    if (yes != nullptr && no != nullptr) {
      CRect rc;
      no->GetWindowRect(&rc);
      // GetWindowRect gives screen coordinates, while MoveWindow on a child expects the dialog's
      // client coordinates.
      ScreenToClient(&rc);
      no->ShowWindow(SW_HIDE);
      yes->MoveWindow(&rc);
    }
  }
  return TRUE;
}

HBRUSH CKR_Confirm_Dlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // The base runs first, so the colours PaintCtl sets afterwards are the ones left in the DC.
  CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  return PaintCtl(pDC, g_confirmBrush);
}

// ---- exit dialog

BEGIN_MESSAGE_MAP(CKR_Exit_Dlg, CKR_DialogExt)
ON_WM_CTLCOLOR()
ON_WM_HELPINFO()
ON_BN_CLICKED(1008, OnOkButton)
ON_BN_CLICKED(1010, OnCancelButton)
END_MESSAGE_MAP()

CKR_Exit_Dlg::CKR_Exit_Dlg() : CKR_DialogExt(KR_IDD_EXIT, nullptr), m_nSaveLayout(1), m_hNotify(nullptr) {}

void CKR_Exit_Dlg::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, 1011, m_label);
  DDX_Check(pDX, 1020, m_nSaveLayout);
}

BOOL CKR_Exit_Dlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  m_label.SetTextColor(RGB(255, 0, 0));
  m_label.SetBkColor(kBackColour);
  m_label.SetFontBold(false);
  m_label.SetFontName("宋体");
  m_label.SetFontItalic(false);
  m_label.SetFontSize(20);
  m_label.SetText("您确认要退出程序吗？");
  m_nSaveLayout = 1;
  // Copies the member into check box 1020, so the member must be set first; the box opens ticked.
  UpdateData(FALSE);
  SetDlgItemText(1020, "保存当前界面");
  OnSetWindowTop();
  return TRUE;
}

// Enter reaches the default button (Cancel); OK is only the button itself.
void CKR_Exit_Dlg::OnOK() {
  OnCancelButton();
}

void CKR_Exit_Dlg::OnOkButton() {
  UpdateData(TRUE);
  // The flag is inverted on the way out: a ticked box posts 0 and a cleared one posts 1.
  if (m_hNotify != nullptr) ::PostMessageA(m_hNotify, WM_KR_EXITCONFIRM, m_nSaveLayout ? 0 : 1, 0);
  EndDialog(IDOK);
}

void CKR_Exit_Dlg::OnCancelButton() {
  EndDialog(IDCANCEL);
}

HBRUSH CKR_Exit_Dlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  return PaintCtl(pDC, g_exitBrush);
}
