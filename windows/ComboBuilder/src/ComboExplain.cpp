// The explanation panel of a strategy kind.
#include "KrAfxPlace.h"
#include "KrComboBuilderWidgets.h"

BEGIN_MESSAGE_MAP(CKRStrategyExplain, CWnd)
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

void MakeFont(CFont& font, int height, int weight, LPCSTR face) {
  LOGFONTA lf = {};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = VARIABLE_PITCH;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  font.CreateFontIndirect(&lf);
}

// The non-client form of a press.
UINT NonClientOf(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN: return WM_NCLBUTTONDOWN;
    case WM_LBUTTONDBLCLK: return WM_NCLBUTTONDBLCLK;
    case WM_RBUTTONDOWN: return WM_NCRBUTTONDOWN;
    case WM_MBUTTONDOWN: return WM_NCMBUTTONDOWN;
    case WM_MOUSEMOVE: return WM_NCMOUSEMOVE;
    default: return msg;
  }
}

}  // namespace

CKRStrategyExplain::CKRStrategyExplain()
    : m_nKind(-1), m_pOwner(nullptr), m_hCreated(nullptr), m_bRegion(FALSE), m_nLastPress(-1),
      m_nDblTime(::GetDoubleClickTime()) {
  WNDCLASSA wc = {};
  HINSTANCE inst = AfxGetInstanceHandle();
  if (!::GetClassInfoA(inst, ClassName(), &wc)) {
    wc = WNDCLASSA{};
    // Windows may keep the picture under the panel and put it back on hiding. Without CS_DBLCLKS
    // no double click messages are made for this class, so PreTranslateMessage times the presses
    // itself.
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = inst;
    wc.hCursor = ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_INFOBK + 1);
    wc.lpszClassName = ClassName();
    if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
  }
  MakeFont(m_fontText, 14, FW_NORMAL, "Arial");
  MakeFont(m_fontTitle, 16, FW_BOLD, "宋体");
}

CKRStrategyExplain::~CKRStrategyExplain() {
  if (m_hWnd) DestroyWindow();
}

// The handle is forgotten first, so a later Create makes a new window instead of returning early.
BOOL CKRStrategyExplain::DestroyWindow() {
  m_hCreated = nullptr;
  return CWnd::DestroyWindow();
}

// Makes the window hidden; ShowExplain places it. pOwner is not passed as the window's parent: it
// only receives handed on keys and mouse messages, and must stay valid while the panel is in use.
// A second call keeps the first owner.
BOOL CKRStrategyExplain::Create(CWnd* pOwner) {
  if (m_hCreated) return TRUE;
  m_pOwner = pOwner;
  if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ClassName(), "", WS_POPUP | WS_BORDER, CW_USEDEFAULT, CW_USEDEFAULT,
                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr))
    return FALSE;
  m_hCreated = m_hWnd;
  return TRUE;
}

void CKRStrategyExplain::GetExplainText(CString& title, CString& text) const {
  const krbuilder::ExplainText t = krbuilder::ExplainOf(m_nKind);
  title = t.title;
  text = t.text;
}

void CKRStrategyExplain::HideExplain() {
  if (!m_hWnd) return;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  ShowWindow(SW_HIDE);
}

// rect is in pParent's client coordinates, and m_nKind must be set before the call, as painting
// looks the text up from it. A panel already visible is left as it is, so HideExplain has to come
// between two kinds.
void CKRStrategyExplain::ShowExplain(CWnd* pParent, const CRect& rect) {
  if (!m_hWnd || !pParent || !pParent->m_hWnd || rect.IsRectEmpty() || IsWindowVisible()) return;
  if (!::GetFocus()) return;  // another application is active
  if (!m_bRegion) {
    HRGN rgn = ::CreateRoundRectRgn(1, 1, 179, 94, 5, 5);
    // After a successful SetWindowRgn the system owns the region; it is deleted here only on
    // failure.
    if (rgn && ::SetWindowRgn(m_hWnd, rgn, TRUE))
      m_bRegion = TRUE;
    else if (rgn)
      ::DeleteObject(rgn);
  }
  // Right of the rectangle, or left of it where the work area ends; always on the work area.
  CRect anchor = rect;
  ::ClientToScreen(pParent->m_hWnd, reinterpret_cast<POINT*>(&anchor.left));
  ::ClientToScreen(pParent->m_hWnd, reinterpret_cast<POINT*>(&anchor.right));
  CRect box(CPoint(anchor.right, anchor.top), CSize(180, 95));
  // With the anchor from 1800 to 1850 and a work area ending at 1920, the box of 1850 to 2030 does
  // not fit; it moves by 1800 - 180 - 1850 = -230 to 1620, and so ends at the anchor's left edge.
  if (box.right > AfxWorkAreaFor(box).right) box.OffsetRect(anchor.left - 180 - box.left, 0);
  box = AfxKeepOnWorkArea(box);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, box.left, box.top, 180, 95, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // Painted at once; a later paint of the window (shown, uncovered) draws the same.
  HDC dc = ::GetDC(m_hWnd);
  // With no DC the window stays invalid, and OnPaint draws it later.
  if (!dc) return;
  PaintPanel(dc);
  ::ReleaseDC(m_hWnd, dc);
  ::ValidateRect(m_hWnd, nullptr);
}

void CKRStrategyExplain::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (dc) PaintPanel(dc);
  ::EndPaint(m_hWnd, &ps);
}

void CKRStrategyExplain::PaintPanel(HDC dc) {
  CString title, text;
  GetExplainText(title, text);
  RECT clip;
  ::GetClipBox(dc, &clip);
  HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(dc, &clip, white);
  ::DeleteObject(white);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  HRGN frame = ::CreateRoundRectRgn(client.left, client.top, client.right, client.bottom, 5, 5);
  HBRUSH grey = ::CreateSolidBrush(RGB(170, 170, 170));
  if (frame) ::FrameRgn(dc, frame, grey, 1, 1);
  ::DeleteObject(grey);
  if (frame) ::DeleteObject(frame);
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = ::SelectObject(dc, m_fontTitle.m_hObject);
  RECT rt = {client.left + 6, client.top + 3, client.right, client.top + 25};
  ::DrawTextA(dc, title, title.GetLength(), &rt, DT_WORDBREAK | DT_EDITCONTROL);
  ::SelectObject(dc, m_fontText.m_hObject);
  // DT_EDITCONTROL leaves out a last line that the bottom edge would cut.
  RECT rx = {client.left + 6, client.top + 25, client.right - 2, client.bottom};
  ::DrawTextA(dc, text, text.GetLength(), &rx, DT_WORDBREAK | DT_EDITCONTROL);
  ::SelectObject(dc, old);
}

// Passes a mouse message to the window under the point, or to the owner if there is none or it is
// the panel itself. Callers hide the panel first, since WindowFromPoint skips hidden windows.
void CKRStrategyExplain::HandOn(UINT msg, WPARAM wParam, POINT screen) {
  HWND target = ::WindowFromPoint(screen);
  if (!target || target == m_hWnd) target = m_pOwner ? m_pOwner->m_hWnd : nullptr;
  if (!target) return;
  // The target says which part of it was hit: a client hit gets client coordinates and the key
  // flags, anything else the non-client message with the hit code and screen coordinates.
  const LRESULT hit = ::SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  if (hit == HTCLIENT) {
    POINT client = screen;
    ::ScreenToClient(target, &client);
    ::PostMessageA(target, msg, wParam, MAKELPARAM(client.x, client.y));
  } else {
    ::PostMessageA(target, NonClientOf(msg), (WPARAM)hit, MAKELPARAM(screen.x, screen.y));
  }
}

BOOL CKRStrategyExplain::PreTranslateMessage(MSG* pMsg) {
  if (!m_hWnd || pMsg->hwnd != m_hWnd) return CWnd::PreTranslateMessage(pMsg);
  switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      HideExplain();
      if (m_pOwner && m_pOwner->m_hWnd) ::PostMessageA(m_pOwner->m_hWnd, pMsg->message, pMsg->wParam, pMsg->lParam);
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      UINT msg = pMsg->message;
      if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        const LONG now = (LONG)pMsg->time;
        // At a double click time of 500 ms, presses at 10000 and 10400 make a double click, as 400
        // is within it. The unsigned difference stays right when the tick count wraps; -1 means no
        // press so far.
        const bool dbl = m_nLastPress != -1 && (DWORD)(now - m_nLastPress) <= m_nDblTime;
        m_nLastPress = now;
        msg = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
      }
      POINT screen = {(short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam)};
      ::ClientToScreen(m_hWnd, &screen);
      HideExplain();
      HandOn(msg, pMsg->wParam, screen);
      return TRUE;
    }
    default: break;
  }
  // With no focus in this thread the panel goes away and the message is dropped.
  if (!::GetFocus()) {
    HideExplain();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

// A move over the panel hides it and goes on to the window below, so the panel does not block the
// controls it covers.
void CKRStrategyExplain::OnMouseMove(UINT nFlags, CPoint point) {
  HideExplain();
  POINT screen = {point.x, point.y};
  ::ClientToScreen(m_hWnd, &screen);
  HandOn(WM_MOUSEMOVE, nFlags, screen);
  Default();
}
