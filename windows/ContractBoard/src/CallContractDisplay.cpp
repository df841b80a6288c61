// The plug-in window "合约列表".
#include "KrContractBoard.h"

// The dialog is a frame around a single child pane, which it creates once and then keeps fitted to
// its client area. Both the size and the position handlers let the base class work first and then
// call PlacePane, so the pane follows the dialog.
IMPLEMENT_DYNCREATE(CKRDialog_CallContractDisplay, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKRDialog_CallContractDisplay, CKR_DialogExt)
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_GETMINMAXINFO()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CKRDialog_CallContractDisplay::CKRDialog_CallContractDisplay()
    : CKR_DialogExt(KR_IDD_CALLCONTRACTDISPLAY, nullptr) {}

CKRDialog_CallContractDisplay::~CKRDialog_CallContractDisplay() {}

BOOL CKRDialog_CallContractDisplay::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  CRect client;
  GetClientRect(&client);
  // The pane has to exist before the resize below: that SetWindowPos sends WM_WINDOWPOSCHANGED,
  // whose handler moves the pane to its final place.
  if (!m_pane.Create(nullptr, "合约查询", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                     CRect(0, 0, client.Width() - 2, client.Height()), this, kPaneId))
    return FALSE;
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CKRDialog_CallContractDisplay::PreTranslateMessage(MSG* pMsg) {
  // Neither Enter nor Esc closes the window.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CKRDialog_CallContractDisplay::PlacePane() {
  // Size and position messages can arrive before OnInitDialog has created the pane.
  if (!m_pane.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // One pixel stays free on each side: a client 1000 wide gives a pane 998 wide, from x 1 to 999.
  m_pane.SetWindowPos(nullptr, 1, 0, client.Width() - 2, client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKRDialog_CallContractDisplay::OnSize(UINT nType, int cx, int cy) {
  CKR_DialogExt::OnSize(nType, cx, cy);
  PlacePane();
}

void CKRDialog_CallContractDisplay::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  PlacePane();
}

void CKRDialog_CallContractDisplay::OnGetMinMaxInfo(MINMAXINFO* pInfo) {
  CKR_DialogExt::OnGetMinMaxInfo(pInfo);
  pInfo->ptMinTrackSize.x = kMinWidth;
  pInfo->ptMinTrackSize.y = kMinHeight;
}
