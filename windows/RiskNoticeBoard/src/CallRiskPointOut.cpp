// The host dialog "风险提示": the seven kind buttons over the alert pane.
#include <algorithm>
#include "KrRiskNoticeBoard.h"

// Lets MFC create the dialog from its runtime class, which needs the constructor without
// arguments.
IMPLEMENT_DYNCREATE(CKRDialog_CallRiskPointOut, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKRDialog_CallRiskPointOut, CKR_DialogExt)
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_HELPINFO()
  ON_COMMAND_RANGE(KR_IDC_RISK_FIRSTKIND, KR_IDC_RISK_LASTKIND, OnKind)
END_MESSAGE_MAP()

CKRDialog_CallRiskPointOut::CKRDialog_CallRiskPointOut() : CKR_DialogExt(KR_IDD_CALLRISKPOINTOUT, nullptr) {}

CKRDialog_CallRiskPointOut::~CKRDialog_CallRiskPointOut() {}

BOOL CKRDialog_CallRiskPointOut::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  // Keeps the dialog's background painting off the pane and the buttons.
  ModifyStyle(0, WS_CLIPCHILDREN);
  CRect client;
  GetClientRect(&client);
  // The rectangle is provisional; PlacePane below sets the real one.
  if (!m_pane.Create(nullptr, "风险提示", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                     CRect(0, 0, client.Width() - 2, client.Height()), this, kPaneId))
    return FALSE;
  // Only marks the first button. It sends no command, so OnKind does not run and no kind message
  // is posted from here.
  CheckRadioButton(KR_IDC_RISK_FIRSTKIND, KR_IDC_RISK_LASTKIND, KR_IDC_RISK_FIRSTKIND);
  PlacePane();
  // Posted, so it is handled after the initialization has returned.
  PostMessage(WM_SETFOCUS, (WPARAM)m_hWnd, 0);
  return TRUE;
}

BOOL CKRDialog_CallRiskPointOut::PreTranslateMessage(MSG* pMsg) {
  // Neither Enter nor Esc closes the window.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CKRDialog_CallRiskPointOut::OnKind(UINT id) {
  // Button 3001 posts krrisk::kAll and 3007 the value six higher, so the ids and the kinds must
  // keep the same order. Nothing is posted while there is no pane.
  if (HWND pane = KR_RiskNoticePane())
    ::PostMessageA(pane, WM_KR_RISKKIND(krrisk::kAll + (int)(id - KR_IDC_RISK_FIRSTKIND)), 0, 0);
}

void CKRDialog_CallRiskPointOut::PlacePane() {
  // Size and position messages can arrive before OnInitDialog has created the pane.
  if (!m_pane.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // Below the kinds' row down to the client's bottom, its last rows and its scroll bar inside.
  m_pane.SetWindowPos(nullptr, 1, kPaneTop, client.Width() - 2, std::max<int>(0, client.Height() - kPaneTop),
                      SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKRDialog_CallRiskPointOut::OnSize(UINT nType, int cx, int cy) {
  CKR_DialogExt::OnSize(nType, cx, cy);
  PlacePane();
}

void CKRDialog_CallRiskPointOut::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  PlacePane();
}

// Turns the least outside size into a client size by taking off the frame: with a frame 16 wide
// and 39 high, 600 x 200 becomes 584 x 161, and the height then rises to 30 + 140 = 170. Without a
// window there is nothing to measure and it returns 0 x 0.
CSize CKRDialog_CallRiskPointOut::LeastClientSize() const {
  if (!m_hWnd) return CSize(0, 0);
  CRect outer, client;
  GetWindowRect(&outer);
  GetClientRect(&client);
  // The kinds' buttons stand where the template put them, above the pane.
  int right = 0;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    // The pane follows the client's width, so counting it would stop the window from shrinking;
    // hidden controls need no room.
    if (c == m_pane.m_hWnd || !(::GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE)) continue;
    CRect r;
    ::GetWindowRect(c, &r);
    ScreenToClient(&r);
    right = std::max<int>(right, r.right + 4);
  }
  return CSize(std::max<int>(kMinWidth - (outer.Width() - client.Width()), right),
               std::max<int>(kMinHeight - (outer.Height() - client.Height()), kPaneTop + kPaneLeastHeight));
}
