// The service windows' page host. See KrAccountServiceKit.h.
#include <algorithm>

#include "KrAccountServiceKit.h"

// Nests three levels of windows: a dialog frame holds the host, the host holds a tab strip, and
// the strip is the parent of the pages. The frame creates the host in OnInitDialog, and the host's
// OnCreate builds the strip and pages from m_look and Pages(), so both must be ready by then. Size
// changes travel the same way down, from the frame through PlaceIn to the host and on to the
// strip.
BEGIN_MESSAGE_MAP(CKR_ServicePageHost, CWnd)
  ON_WM_CREATE()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

namespace {

// The host's and the pages' class: arrow cursor, the dialog face behind.
LPCSTR PlainClass() { return AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1)); }

}  // namespace

CKR_ServicePageHost::~CKR_ServicePageHost() { DestroyStrip(); }

void CKR_ServicePageHost::DestroyStrip() {
  if (m_tab.m_hWnd) m_tab.DestroyWindow();
}

BOOL CKR_ServicePageHost::CreateIn(CWnd* frame, UINT id) {
  if (!frame || !frame->m_hWnd) return FALSE;
  frame->ModifyStyle(0, WS_CLIPCHILDREN);
  CRect rc;
  frame->GetClientRect(&rc);
  return Create(PlainClass(), "行权操作", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | m_look.hostStyle, rc, frame, id);
}

void CKR_ServicePageHost::PlaceIn(CWnd* frame) {
  if (!m_hWnd || !frame) return;
  CRect rc;
  frame->GetClientRect(&rc);
  // Leaves one pixel free at the left: a client 500 wide gives x 1 and width 499, so the right
  // edges still meet.
  SetWindowPos(nullptr, 1, 0, rc.Width() - 1, rc.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
}

void CKR_ServicePageHost::LimitTracking(MINMAXINFO* info) const {
  // Limits are only raised, so a larger minimum set by the dialog stands.
  info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, m_look.minWidth);
  info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, m_look.minHeight);
}

int CKR_ServicePageHost::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Returning -1 makes the host's creation fail; a look that can do without the strip gets an
  // empty host instead.
  if (!m_tab.Create(CRect(0, 0, 400, 400), this)) return m_look.needsStrip ? -1 : 0;
  m_tab.SetDlgCtrlID(m_look.stripId);
  m_tab.SetStyle(KR_TAB_TOP);
  m_tab.SetTopTabLook(KR_TOPTAB_WIDE);
  if (m_look.stripFilled) m_tab.SetStripFill(m_look.stripFill);
  const std::vector<KrServicePage> pages = Pages();
  for (const KrServicePage& p : pages)
    if (!p.wnd->Create(PlainClass(), p.title, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 1000, 400), &m_tab, p.id))
      return 0;  // none is added; those made stay
  for (const KrServicePage& p : pages) m_tab.AddPage(p.wnd, p.title);
  m_tab.SetActivePage(0);
  m_tab.Relayout();
  return 0;
}

void CKR_ServicePageHost::OnWindowPosChanged(WINDOWPOS* pPos) {
  CWnd::OnWindowPosChanged(pPos);
  // Position messages can come before OnCreate has made the strip, or when it could not be made.
  if (!m_tab.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_tab.SetWindowPos(nullptr, 0, 0, rc.Width() - m_look.stripGap, rc.Height(),
                     SWP_NOACTIVATE | SWP_NOZORDER | (m_look.stripRepaints ? 0 : SWP_NOREDRAW));
}

// ---- the frame

IMPLEMENT_DYNAMIC(CKR_ServicePageFrame, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKR_ServicePageFrame, CKR_DialogExt)
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_GETMINMAXINFO()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CKR_ServicePageFrame::CKR_ServicePageFrame(UINT idd, AFX_MODULE_STATE* pages, CKR_ServicePageHost& host, UINT hostId)
    : CKR_DialogExt(idd, nullptr), m_pPageState(pages), m_rHost(host), m_nHostId(hostId) {}

BOOL CKR_ServicePageFrame::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  // From here on the pages' module is current, so the window class and the pages are created under
  // its state, not the dialog's.
  AFX_MANAGE_STATE(m_pPageState);
  if (!m_rHost.CreateIn(this, m_nHostId)) return FALSE;
  PostMessage(WM_SETFOCUS, 0, 0);
  return TRUE;
}

BOOL CKR_ServicePageFrame::PreTranslateMessage(MSG* pMsg) {
  // Swallowed, since the dialog would otherwise turn Enter and Escape into its OK and Cancel
  // commands and close the frame.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CKR_ServicePageFrame::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  // Also runs before the host exists; PlaceIn then does nothing.
  m_rHost.PlaceIn(this);
}

void CKR_ServicePageFrame::OnGetMinMaxInfo(MINMAXINFO* pInfo) {
  CKR_DialogExt::OnGetMinMaxInfo(pInfo);
  m_rHost.LimitTracking(pInfo);
}
