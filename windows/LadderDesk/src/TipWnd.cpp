// The quantity tip under the ladder window's position labels: a borderless topmost strip, black with the text
// in the caller's colour, shown only when the text does not fit the rectangle under the label.
#include "KrAfxPlace.h"
#include "KrLadderDesk.h"

namespace {
const char kTipClass[] = "CTIPWND";

// The tip's window class, once per module instance.
void RegisterTipClass() {
  HINSTANCE inst = AfxGetInstanceHandle();
  WNDCLASSA wc = {};
  if (::GetClassInfoA(inst, kTipClass, &wc)) return;
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = inst;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_INFOBK + 1);
  wc.lpszClassName = kTipClass;
  if (!::RegisterClassA(&wc)) AfxThrowResourceException();
}
}  // namespace

IMPLEMENT_DYNAMIC(CTipWnd, CWnd)

BEGIN_MESSAGE_MAP(CTipWnd, CWnd)
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CTipWnd::CTipWnd()
    : m_pParent(nullptr), m_bCreated(FALSE), m_rcTitle(0, 0, 0, 0), m_rcHover(0, 0, 0, 0), m_crText(0) {
  RegisterTipClass();
}

CTipWnd::~CTipWnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CTipWnd::Create(CWnd* pParent) {
  if (m_bCreated) return TRUE;
  m_pParent = pParent;
  // The module that creates the tip may not be the one whose state was current at construction (a plug-in
  // window made by the hub): the class is made known to the instance the window is created under.
  RegisterTipClass();
  m_bCreated = CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kTipClass, nullptr, WS_POPUP | WS_BORDER, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr);
  return m_bCreated;
}

BOOL CTipWnd::DestroyWindow() {
  m_bCreated = FALSE;
  return CWnd::DestroyWindow();
}

void CTipWnd::Show(const CRect* hover, const char* text, const LOGFONTA* font, COLORREF colour, CRect rect) {
  if (!m_hWnd && !Create(m_pParent)) return;
  if (rect.IsRectEmpty() || IsWindowVisible()) return;
  if (!m_pParent || !m_pParent->m_hWnd) return;
  // The hover area in the tip's own coordinates once it stands at the rectangle's top-left corner.
  CRect area = hover ? *hover : rect;
  area.right += 1;
  area.bottom += 1;
  area.OffsetRect(-rect.left, -rect.top);
  m_rcHover = area;
  if (!::GetFocus()) return;

  m_rcTitle.SetRect(-1, -1, rect.Width(), rect.Height() + 1);
  m_pParent->ClientToScreen(&rect);
  m_strText = CString(" ") + (text ? text : "") + " ";
  m_crText = colour;

  CClientDC dc(this);
  CFont made;
  CFont* used = nullptr;
  if (font && made.CreateFontIndirect(font)) used = &made;
  else used = m_pParent->GetFont();
  CFont* old = used ? dc.SelectObject(used) : nullptr;
  TEXTMETRICA tm = {};
  dc.GetTextMetrics(&tm);
  const int w = dc.GetTextExtent(m_strText).cx + tm.tmOverhang;
  if (old) dc.SelectObject(old);
  if (rect.right >= rect.left + w) return;  // the text fits: no tip
  m_font.DeleteObject();
  LOGFONTA lf = {};
  if (font) lf = *font;
  else if (used) used->GetLogFont(&lf);
  m_font.CreateFontIndirect(&lf);
  SetWindowText(m_strText);  // no caption shows it; it names the tip to accessibility tools and tests
  // On the work area: a cell near the screen's right edge has its tip moved left, the cell's place in the
  // tip moved with it.
  const CRect kept = AfxKeepOnWorkArea(CRect(rect.TopLeft(), CSize(w, rect.Height())));
  const CPoint shift = rect.TopLeft() - kept.TopLeft();
  m_rcHover.OffsetRect(shift);
  m_rcTitle.OffsetRect(shift);
  SetWindowPos(&wndTopMost, kept.left, kept.top, w, rect.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  UpdateWindow();
}

void CTipWnd::Hide() {
  if (!m_hWnd) return;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  ShowWindow(SW_HIDE);
}

void CTipWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, RGB(0, 0, 0));
  CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_crText);
  dc.TextOut(0, 0, m_strText);
  if (old) dc.SelectObject(old);
}

void CTipWnd::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_rcHover.PtInRect(point)) return;
  Hide();
  CPoint screen = point;
  ClientToScreen(&screen);
  HWND under = ::WindowFromPoint(screen);
  if (under == m_hWnd || !under) under = m_pParent ? m_pParent->m_hWnd : nullptr;
  if (!under) return;
  const LRESULT hit = ::SendMessageA(under, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  if (hit == HTCLIENT) {
    CPoint client = screen;
    ::ScreenToClient(under, &client);
    ::PostMessageA(under, WM_MOUSEMOVE, nFlags, MAKELPARAM(client.x, client.y));
  } else {
    ::PostMessageA(under, WM_NCMOUSEMOVE, (WPARAM)hit, MAKELPARAM(screen.x, screen.y));
  }
}
