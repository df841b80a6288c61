// The frame dialog base, the login dialog base and the skin popup.
#include <algorithm>
#include "KrAfxPlace.h"

#include "KrSkinHosts.h"

namespace {
// Held in a variable because ON_REGISTERED_MESSAGE stores its address in both message maps and
// reads the number when a message is dispatched.
UINT g_tickMsg = KrTimerExMessage();

// A linear search: with duplicate ids the control added first wins, and an unknown id gives
// nullptr, which the control setters pass over.
CControlBase* FindIn(const std::vector<CControlBase*>& v, UINT id) {
  for (CControlBase* c : v)
    if (c->GetId() == id) return c;
  return nullptr;
}

CPoint CursorIn(HWND h) {
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(h, &pt);
  return CPoint(pt.x, pt.y);
}

// Asks the system for one WM_MOUSELEAVE and one WM_MOUSEHOVER, the latter after 1 ms of rest. The
// request is used up once the leave message comes, so the leave handlers clear the flag and the
// next move asks again. If the call fails the flag stays FALSE, and the move code then treats the
// pointer as not being over the window.
void TrackMouse(HWND h, BOOL& tracking) {
  if (tracking) return;
  TRACKMOUSEEVENT tme = {sizeof tme, TME_HOVER | TME_LEAVE, h, 1};
  tracking = ::TrackMouseEvent(&tme);
}

// ---- what every host does with its control lists

using ControlList = std::vector<CControlBase*>;
using ListOrder = std::initializer_list<const ControlList*>;

// Invalidation as every host answers it: after initialisation, every later visible control over the
// given rectangle is rebuilt and joins the repainted area.
LRESULT InvalidateWalk(HWND hWnd, BOOL bInit, ListOrder order, const CRect& rc, BOOL bReset, CControlBase* pControl) {
  if (pControl == nullptr) return 0;
  if (bReset) pControl->SetUpdate(FALSE);
  CRect dirty = rc;
  if (bInit) {
    // The lists come in painting order, so what follows pControl lies on top of it. Overlap is
    // tested against rc and not against the growing dirty area: with rc (0,0,10,10) a later
    // control at (5,5,30,30) joins and dirty becomes (0,0,30,30), but one at (20,20,40,40) does
    // not. A control found in none of the lists leaves the flag false, and rc alone is repainted.
    bool after = false;
    for (const ControlList* v : order)
      for (CControlBase* c : *v) {
        if (!after) {
          after = c == pControl;
          continue;
        }
        CRect meet, r = c->GetRect();
        if (c->IsVisible() && meet.IntersectRect(&r, &rc)) {
          dirty.UnionRect(&dirty, &r);
          c->SetUpdate(FALSE);
        }
      }
  }
  if (hWnd != nullptr) ::InvalidateRect(hWnd, &dirty, TRUE);
  return 0;
}

// The repaint is asked for even when the visibility did not change, and also when hiding, so that
// whatever lies behind the control shows again. Without an owner just the state changes.
void ShowAndRepaint(CControlBase* p, BOOL bVisible) {
  p->SetVisible(bVisible);
  if (p->GetOwner() != nullptr) p->GetOwner()->InvalidateControl(p->GetRect(), TRUE, p);
}

void DisableAndRepaint(CControlBase* p, BOOL bDisabled) {
  // Both sides are reduced to true or false first, because a BOOL may hold any nonzero value: 1
  // against 2 counts as no change and causes no repaint.
  if ((p->IsDisabled() != FALSE) == (bDisabled != FALSE)) return;
  p->SetDisable(bDisabled);
  if (p->IsVisible() && p->GetOwner() != nullptr) p->GetOwner()->InvalidateControl(p->GetRect(), TRUE, p);
}

// The hover search of the frame and popup hosts: the hover control keeps the moves while it is hit or
// the button is down; otherwise every control gets the move and the last hit, responsive one of the
// first list that has one becomes the hover control.
void RouteHostMove(HWND hWnd, BOOL& tracking, BOOL buttonDown, CControlBase*& hover, ListOrder order, UINT f,
                   CPoint pt) {
  TrackMouse(hWnd, tracking);
  // With tracking on, a kept hover control is the sole receiver of the move. With tracking off, it
  // survives just while the button is down; otherwise control falls through to the end and the
  // hover is dropped. A press without a hover control ends the search at once, so dragging over a
  // control does not light it.
  if (hover != nullptr && (hover->HitTest(pt) || buttonDown)) {
    if (tracking) {
      hover->RouteMouseMove(f, pt);
      return;
    }
    if (buttonDown) return;
  } else if (hover == nullptr && buttonDown) {
    return;
  }
  if (tracking) {
    CControlBase* found = nullptr;
    for (const ControlList* v : order) {
      // Read before the list starts, so a hit in an earlier list cannot be replaced by a later
      // list, while inside one list the last hit wins because it is painted on top. If A and B of
      // the first list and C of the second are all hit, B becomes the hover control, though C
      // still gets the move.
      bool earlier = found != nullptr;
      for (CControlBase* c : *v) {
        c->RouteMouseMove(f, pt);
        if (!earlier && c->HitTest(pt) && c->IsResponsive()) found = c;
      }
    }
    if (found != nullptr) {
      hover = found;
      return;
    }
  }
  hover = nullptr;
}

// Lets the capture go (marked first, so that the WM_CAPTURECHANGED it causes is known as the host's own).
void LetCaptureGo(BOOL& capture) {
  if (!capture) return;
  capture = FALSE;
  ::ReleaseCapture();
}

// A press that ends without its release coming here (another window took the mouse, the host was
// deactivated): the capture goes and the pressed control hears a release outside itself, so it shows its
// normal look again and acts on nothing.
void HostEndPress(BOOL& capture, BOOL& buttonDown, CControlBase* hover) {
  // The flags are cleared before the control is told, so anything it calls back into finds the
  // press already over. The point (-1,-1) lies outside the client area. The hover pointer comes by
  // value and stays set in the host; callers that want it dropped do so themselves.
  LetCaptureGo(capture);
  if (!buttonDown) return;
  buttonDown = FALSE;
  if (hover != nullptr) hover->RouteLButtonUp(0, CPoint(-1, -1));
}

// WM_CAPTURECHANGED as every host takes it: when another window took the mouse from a press the host held
// (a menu, a modal window its control opened), that press is over.
void HostCaptureTaken(HWND self, HWND taker, BOOL& capture, BOOL& buttonDown, CControlBase* hover) {
  // An unset flag means the host let the capture go itself, since LetCaptureGo clears it before
  // ReleaseCapture sends this message.
  if (!capture || taker == self) return;
  // Cleared before HostEndPress, so that LetCaptureGo inside it does nothing. A ReleaseCapture
  // here would take the mouse away from the window that has just got it.
  capture = FALSE;
  HostEndPress(capture, buttonDown, hover);
}

// A release: the capture goes, a visible hover control gets it and stays hover only while the point
// is on it; an invisible one is dropped.
void HostButtonUp(BOOL& capture, BOOL& buttonDown, CControlBase*& hover, UINT f, CPoint pt) {
  LetCaptureGo(capture);
  buttonDown = FALSE;
  if (hover == nullptr) return;
  if (!hover->IsVisible()) {
    hover = nullptr;
    return;
  }
  // Rectangle and pointer are taken before the control acts, because its click may move the
  // control or change the hover. The point is tested against the place where the control was
  // released, and a hover set meanwhile by the action is left alone.
  CRect r = hover->GetRect();
  CControlBase* h = hover;
  h->RouteLButtonUp(f, pt);
  if (!r.PtInRect(pt) && hover == h) hover = nullptr;
}

// A press as the frame and popup hosts take it: a focus control other than the hover control loses the
// focus; a visible hover control under the point gets the press, the focus and the capture (true when
// a control took the press). dropHidden: a hidden hover control is dropped. The capture is taken before
// the control acts: an action that takes the mouse itself (a menu, a modal window) then ends the press
// through WM_CAPTURECHANGED instead of leaving the capture behind with no release to come.
bool HostButtonDown(HWND hWnd, BOOL& capture, BOOL& buttonDown, CControlBase*& hover, CControlBase*& focus,
                    bool dropHidden, UINT f, CPoint pt) {
  if (focus != nullptr && focus != hover) {
    focus->SetFocus(FALSE);
    focus = nullptr;
  }
  if (hover == nullptr) return false;
  if (!hover->IsVisible()) {
    if (dropHidden) hover = nullptr;
    return false;
  }
  // Hover is set by moves and not by the press, so the control is tested again at the pressed
  // point. False tells the caller that the press is still its own to handle, for example as the
  // start of a window drag.
  if (!hover->HitTest(pt)) return false;
  // The press is fully recorded before the control hears of it. If its action opens a menu,
  // WM_CAPTURECHANGED arrives inside RouteLButtonDown, and HostEndPress needs these flags to end
  // the press.
  buttonDown = TRUE;
  focus = hover;
  if (!capture) {
    capture = TRUE;
    ::SetCapture(hWnd);
  }
  hover->RouteLButtonDown(f, pt);
  return true;
}

// Whether a press at this client point is on the host's own window (and not on one over it or beside it
// that the press reached the host through a capture from).
bool PressOnSelf(HWND hWnd, CPoint pt) {
  RECT rc;
  ::GetClientRect(hWnd, &rc);
  // Two tests are needed: the rectangle rules out points beside the window, and the window lookup
  // rules out points inside it that another window covers. Child windows count as the host's own.
  if (!::PtInRect(&rc, pt)) return false;
  POINT screen = pt;
  ::ClientToScreen(hWnd, &screen);
  HWND at = ::WindowFromPoint(screen);
  return at == hWnd || ::IsChild(hWnd, at);
}

}  // namespace

// The six control setters every host offers, by control and by id (GetControl finds the id). A missing
// control is passed over; after a change the control under the cursor is looked up again, since the change
// may have moved, shown or hidden it.
#define KR_HOST_CONTROL_SETTERS(Host)                                                       \
  CControlBase* Host::SetControlRect(CControlBase* p, const CRect& rc) {                     \
    if (p == nullptr) return nullptr;                                                        \
    p->SetControlRect(rc);                                                                   \
    HoverRecheck();                                                                          \
    return p;                                                                                \
  }                                                                                          \
  CControlBase* Host::SetControlRect(UINT nId, const CRect& rc) {                            \
    return SetControlRect(GetControl(nId), rc);                                              \
  }                                                                                          \
  CControlBase* Host::SetControlVisible(CControlBase* p, BOOL bVisible) {                    \
    if (p == nullptr) return nullptr;                                                        \
    ShowAndRepaint(p, bVisible);                                                             \
    HoverRecheck();                                                                          \
    return p;                                                                                \
  }                                                                                          \
  CControlBase* Host::SetControlVisible(UINT nId, BOOL bVisible) {                           \
    return SetControlVisible(GetControl(nId), bVisible);                                     \
  }                                                                                          \
  CControlBase* Host::SetControlDisable(CControlBase* p, BOOL bDisabled) {                   \
    if (p == nullptr) return nullptr;                                                        \
    DisableAndRepaint(p, bDisabled);                                                         \
    HoverRecheck();                                                                          \
    return p;                                                                                \
  }                                                                                          \
  CControlBase* Host::SetControlDisable(UINT nId, BOOL bDisabled) {                          \
    return SetControlDisable(GetControl(nId), bDisabled);                                    \
  }

// ==== CFrameDlgBase

BEGIN_MESSAGE_MAP(CFrameDlgBase, CDialog)
  ON_WM_CREATE()
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_NCHITTEST()
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_NCACTIVATE()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_MOUSEHOVER()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CLOSE()
  ON_WM_DROPFILES()
  ON_WM_HELPINFO()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChangedMsg)
  ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDownMsg)
  ON_MESSAGE(WM_DISPLAYCHANGE, OnScreenChanged)
  ON_MESSAGE(WM_SETTINGCHANGE, OnScreenChanged)
  ON_REGISTERED_MESSAGE(g_tickMsg, OnTimerTick)
END_MESSAGE_MAP()

CFrameDlgBase::CFrameDlgBase(int nFrameWidth, UINT nIDTemplate) : CFrameDlgBase(nFrameWidth, 71, nIDTemplate) {}

CFrameDlgBase::CFrameDlgBase(int nWidth, int nHeight, UINT nIDTemplate)
    : CDialog(nIDTemplate, nullptr), m_bInit(FALSE), m_bPinned(FALSE), m_nAnimTimer(0), m_bResizable(FALSE),
      m_nFrameW(nWidth), m_nFrameH(nHeight), m_clrBk(RGB(186, 226, 239)), m_hIcon(nullptr), m_nSkinW(100),
      m_nSkinH(100), m_hBkOld(nullptr), m_bSkinLoaded(FALSE), m_nBorderW(3), m_nBorderH(3), m_nFadeW(100),
      m_nFadeH(100), m_bTracking(FALSE), m_bButtonDown(FALSE), m_bCapture(FALSE), m_pHover(nullptr),
      m_pFocus(nullptr), m_hExitWnd(nullptr), m_bMinimizedAtPaint(0), m_bDragPress(FALSE), m_nDragAsked(0) {
  // Loaded without LR_SHARED, so this object owns the icon and the destructor destroys it. Width
  // and height 0 with LR_DEFAULTSIZE give the system's icon size.
  m_hIcon = (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(128), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
}

CFrameDlgBase::~CFrameDlgBase() {
  // The timers stop before the controls are deleted, because OnTimerEx walks the lists and calls
  // into the controls.
  KillAllTimers();
  if (m_hIcon != nullptr) ::DestroyIcon(m_hIcon);
  // GDI does not delete a bitmap that is selected into a device context, so the old one is
  // selected back before m_bmpBk is deleted further down.
  if (m_dcBk.GetSafeHdc() != nullptr) {
    ::SelectObject(m_dcBk.GetSafeHdc(), m_hBkOld);
    m_dcBk.DeleteDC();
  }
  m_bmpBk.DeleteObject();
  // The four lists own their controls. A control must therefore stand in one list and once, or it
  // would be deleted twice.
  for (auto* v : {&m_vecUser, &m_vecSys, &m_vecBack, &m_vecExtra}) {
    for (CControlBase* c : *v) delete c;
    v->clear();
  }
}

// Looks in the user list first and then in the back list. System and extra controls are not found
// here, so the setters by id do not reach them; SysButton is the lookup for those.
CControlBase* CFrameDlgBase::GetControl(UINT nId) const {
  CControlBase* c = FindIn(m_vecUser, nId);
  return c != nullptr ? c : FindIn(m_vecBack, nId);
}

CControlBase* CFrameDlgBase::SysButton(UINT nId) const {
  CControlBase* c = FindIn(m_vecSys, nId);
  return c != nullptr ? c : FindIn(m_vecExtra, nId);
}

// The painting order, from the bottom up. InvalidateControl hands InvalidateWalk the same order,
// and the two must stay alike, or controls lying on top of a changed one would not be rebuilt.
void CFrameDlgBase::DrawControls(CDC& dc, const CRect& rcUpdate) {
  for (auto* v : {&m_vecBack, &m_vecExtra, &m_vecUser, &m_vecSys})
    for (CControlBase* c : *v) c->DrawControl(dc, rcUpdate);
}

void CFrameDlgBase::ResetControls() {
  for (auto* v : {&m_vecBack, &m_vecExtra, &m_vecUser, &m_vecSys})
    for (CControlBase* c : *v) c->SetUpdate(FALSE);
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Plays a mouse move at the cursor's present place, without key flags, so the hover is right even
// though the mouse itself stood still while a control moved or vanished under it. Before the
// window exists nothing happens.
void CFrameDlgBase::HoverRecheck() {
  if (m_hWnd != nullptr) MouseMove(0, CursorIn(m_hWnd));
}

KR_HOST_CONTROL_SETTERS(CFrameDlgBase)

void CFrameDlgBase::CreateSysButtons(const CRect& rc) {
  const int R = rc.right;
  // The places count from the right edge in steps of 28, each button being 19 wide and 15 high.
  // With R = 400 the first spans 374 to 393, the second 346 to 365 and the last two 318 to 337.
  // Those two share one place because they are the two states of the pin; one is shown at a time.
  struct {
    UINT id, res;
    CRect rc;
    BOOL shown;
  } buttons[] = {{1002, 181, CRect(R - 26, 4, R - 7, 19), TRUE},
                 {1000, 130, CRect(R - 54, 4, R - 35, 19), TRUE},
                 {1005, 178, CRect(R - 82, 4, R - 63, 19), TRUE},
                 {1004, 177, CRect(R - 82, 4, R - 63, 19), FALSE}};
  for (const auto& b : buttons) {
    CImageButton* p = new CImageButton(m_hWnd, this, b.id, b.rc, "", TRUE, FALSE);
    p->SetImage(b.res, "PNG");
    m_vecSys.push_back(p);
    if (!b.shown) p->SetVisibleRedraw(FALSE);
  }
}

void CFrameDlgBase::LayoutSysButtons(const CRect& rc) {
  const int R = rc.right;
  // Works on a copy of the list: SetControlRect rechecks the hover, which calls into the controls,
  // and a change to m_vecSys during that would otherwise break the loop. The buttons keep their
  // horizontal places from CreateSysButtons but get the top 12.
  for (CControlBase* c : std::vector<CControlBase*>(m_vecSys)) {
    switch (c->GetId()) {
    case 1000: SetControlRect(c, CRect(R - 54, 12, R - 35, 27)); break;
    case 1002: SetControlRect(c, CRect(R - 26, 12, R - 7, 27)); break;
    case 1004:
    case 1005: SetControlRect(c, CRect(R - 82, 12, R - 63, 27)); break;
    default: break;
    }
  }
}

LRESULT CFrameDlgBase::OnCloseButton() {
  // With an exit window set, that window decides: it is asked synchronously, its answer is
  // returned, and the dialog does not close itself here.
  if (m_hExitWnd != nullptr) return ::SendMessageA(m_hExitWnd, KR_WM_EXIT_REQUEST, 0, 0);
  OnCancel();
  return 0;
}

void CFrameDlgBase::OnMinimize() { ::ShowWindow(m_hWnd, SW_MINIMIZE); }

// TRUE means the window was not maximised and nothing was done; FALSE means it has been restored.
BOOL CFrameDlgBase::OnRestore() {
  if (!::IsZoomed(m_hWnd)) return TRUE;
  ::ShowWindow(m_hWnd, SW_RESTORE);
  return FALSE;
}

// Turns a button id into the action number OnMessage switches on. 0 marks an id that is no system
// button, and its notifications go on to OnControlMessage. Both pin ids give the same action,
// since each click toggles.
int CFrameDlgBase::SysAction(UINT nId) const {
  switch (nId) {
  case 1000: return 1;
  case 1001: return 2;
  case 1002: return 3;
  case 1004:
  case 1005: return 4;
  default: return 0;
  }
}

void CFrameDlgBase::TogglePin() {
  // The flag is flipped first because the window order and both buttons are derived from it: 1005
  // shows while unpinned, 1004 while pinned. A pinned frame also does not start a drag from its
  // background, see LButtonDown.
  m_bPinned = !m_bPinned;
  ::SetWindowPos(m_hWnd, m_bPinned ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (CControlBase* pin = SysButton(1005)) pin->SetVisibleRedraw(!m_bPinned);
  if (CControlBase* unpin = SysButton(1004)) unpin->SetVisibleRedraw(m_bPinned);
}

LRESULT CFrameDlgBase::OnMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM lParam) {
  int action = SysAction(nId);
  if (action == 0) return OnControlMessage(nId, nCode, wParam, lParam);
  // Notifications of system buttons other than a click end here and do not reach OnControlMessage.
  if (nCode != KR_SKIN_CLICKED) return 0;
  switch (action) {
  case 1: OnMinimize(); break;
  case 2: OnRestore(); break;
  case 3: OnCloseButton(); break;
  case 4: TogglePin(); break;
  }
  return 0;
}

LRESULT CFrameDlgBase::InvalidateControl(const CRect& rc, BOOL bResetCache, CControlBase* pControl) {
  return InvalidateWalk(m_hWnd, m_bInit, {&m_vecBack, &m_vecExtra, &m_vecUser, &m_vecSys}, rc, bResetCache, pControl);
}

void CFrameDlgBase::OnTimerEx(UINT nTimerId) {
  // Ticks of other timers are ignored. The system and user controls get the animation tick; the
  // back and extra lists do not.
  if (nTimerId != m_nAnimTimer) return;
  for (CControlBase* c : m_vecSys) c->RouteTimer();
  for (CControlBase* c : m_vecUser) c->RouteTimer();
}

BOOL CFrameDlgBase::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  SetWindowText(m_strTitle);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_nFrameW, m_nFrameH,
                 SWP_NOMOVE | SWP_NOZORDER | (ShowAtInit() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  // Read after the window got its frame size, so that the buttons and InitUI are placed for the
  // size the dialog really has.
  CRect rc;
  GetClientRect(&rc);
  CreateSysButtons(rc);
  InitUI(rc);
  CenterWindow();
  ShowWindow(SW_SHOW);
  SetTimerWindow(m_hWnd);
  m_nAnimTimer = SetTimerEx(30);
  // Set last on purpose. Until then InvalidateControl repaints just the asked rectangle without
  // walking the lists, and KeptPosition leaves every position alone, including the one
  // CenterWindow chose.
  m_bInit = TRUE;
  if (ReservesStrip()) AfxReserveScreenStrip(m_hWnd, TRUE);
  return TRUE;
}

BOOL CFrameDlgBase::PreTranslateMessage(MSG* pMsg) {
  // Swallows Escape and Enter, which the dialog would otherwise take as Cancel and OK and close
  // on.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

int CFrameDlgBase::OnCreate(LPCREATESTRUCTA cs) {
  // The dialog paints its own title area, so the system caption goes. WS_THICKFRAME is either
  // added or removed according to m_bResizable, so what the template says about it does not
  // matter.
  DWORD add = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | DS_FIXEDSYS | ExtraCreateStyle();
  if (m_bResizable) add |= WS_THICKFRAME;
  ModifyStyle(WS_CAPTION | (m_bResizable ? 0 : WS_THICKFRAME), add, 0);
  ::DragAcceptFiles(m_hWnd, TRUE);
  return CDialog::OnCreate(cs);
}

void CFrameDlgBase::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {
  // The whole window is client area: the proposed rectangle stays as it is.
}

// Shared end of both loaders. After a failed load the old skin size stays, and PrepareBackground
// returns before touching the old background if the bitmap has no handle.
BOOL CFrameDlgBase::TakeSkin(BOOL bLoaded, CBitmap& skin, const CSize& size) {
  if (bLoaded) {
    m_nSkinW = size.cx;
    m_nSkinH = size.cy;
  }
  PrepareBackground(skin);
  return bLoaded ? TRUE : FALSE;
}

BOOL CFrameDlgBase::LoadSkinFromResource(UINT nResId, LPCSTR lpszType) {
  CBitmap skin;
  CSize size;
  return TakeSkin(LoadBitmapFromResource(nResId, lpszType, skin, size), skin, size);
}

BOOL CFrameDlgBase::LoadSkinFromFile(LPCSTR lpszPath) {
  CBitmap skin;
  CSize size;
  return TakeSkin(LoadBitmapFromFile(lpszPath, skin, size), skin, size);
}

void CFrameDlgBase::PrepareBackground(CBitmap& skin) {
  const int sw = m_nSkinW, sh = m_nSkinH;
  // A skin smaller than the frame gets a fading edge on the side where it falls short, at most 100
  // wide. With a frame of 580 x 426 and a skin of 400 x 500 the width falls short (400 < 578) and
  // the height does not (500 >= 424): m_nFadeW is 100 and m_nFadeH is 0.
  bool narrow = sw < m_nFrameW - 2, low = sh < m_nFrameH - 2;
  if (narrow || low || m_bResizable) {
    m_nFadeW = narrow ? std::min(sw - 2, 100) : 0;
    m_nFadeH = low ? std::min(sh - 2, 100) : 0;
  } else {
    m_nFadeW = m_nFadeH = 0;
  }
  if (skin.GetSafeHandle() == nullptr) return;
  m_bSkinLoaded = TRUE;
  HDC screen = ::GetDC(m_hWnd);
  // PrepareBackground may run again for a new skin, so the previous bitmap is first taken out of
  // its device context and both are deleted.
  if (m_dcBk.GetSafeHdc() != nullptr) {
    ::SelectObject(m_dcBk.GetSafeHdc(), m_hBkOld);
    m_dcBk.DeleteDC();
  }
  m_bmpBk.DeleteObject();
  m_dcBk.Attach(::CreateCompatibleDC(screen));
  // Made from the screen and not from the new memory context, which still holds a monochrome 1 x 1
  // bitmap and would yield a monochrome one.
  m_bmpBk.Attach(::CreateCompatibleBitmap(screen, sw, sh));
  m_hBkOld = ::SelectObject(m_dcBk.GetSafeHdc(), m_bmpBk.GetSafeHandle());
  CDC screenDC;
  screenDC.Attach(screen);
  AverageColour(m_clrBk, &screenDC, skin, CSize(sw, sh));
  // Detached because the handle came from GetDC: it has to go back through ReleaseDC and must not
  // be deleted by the wrapper's destructor.
  screenDC.Detach();
  ::ReleaseDC(m_hWnd, screen);

  CRect all(0, 0, sw, sh);
  // The same colour lies under the window in OnPaint wherever the skin does not reach, so the
  // fading strips drawn over this fill meet the rest of the window in one colour.
  HBRUSH brush = ::CreateSolidBrush(m_clrBk);
  ::FillRect(m_dcBk.GetSafeHdc(), &all, brush);
  ::DeleteObject(brush);

  CDC src;
  src.Attach(::CreateCompatibleDC(m_dcBk.GetSafeHdc()));
  HGDIOBJ old = ::SelectObject(src.GetSafeHdc(), skin.GetSafeHandle());
  HDC d = m_dcBk.GetSafeHdc(), s = src.GetSafeHdc();
  if (m_nFadeW > 0 && m_nFadeH > 0) {
    // One width serves both edges so that the corner is square. A skin of 400 x 80 in a frame of
    // 580 x 426 has fades of 100 and 78, so f is 78: the body is 322 x 2, the right strip spans
    // (322,0) to (400,2), the bottom strip (0,2) to (322,80), and the corner takes the remaining
    // 78 x 78.
    int f = std::min(m_nFadeW, m_nFadeH);
    ::BitBlt(d, 0, 0, sw - f, sh - f, s, 0, 0, SRCCOPY);
    FadeCorner(&m_dcBk, &src, f, 0, 0, sw, sh);
    CRect right(sw - f, 0, sw, sh - f), bottom(0, sh - f, sw - f, sh);
    FadeHorizontal(right, &m_dcBk, &src, right);
    FadeVertical(bottom, &m_dcBk, &src, bottom, 0, 100);
  } else if (m_nFadeW > 0) {
    ::BitBlt(d, 0, 0, sw - m_nFadeW, sh, s, 0, 0, SRCCOPY);
    CRect right(sw - m_nFadeW, 0, sw, sh);
    FadeHorizontal(right, &m_dcBk, &src, right);
  } else if (m_nFadeH > 0) {
    ::BitBlt(d, 0, 0, sw, sh - m_nFadeH, s, 0, 0, SRCCOPY);
    CRect bottom(0, sh - m_nFadeH, sw, sh);
    FadeVertical(bottom, &m_dcBk, &src, bottom, 0, 100);
  } else {
    ::BitBlt(d, 0, 0, sw, sh, s, 0, 0, SRCCOPY);
  }
  ::SelectObject(s, old);
  src.DeleteDC();
  // The controls lie on the background that has just changed, so all four lists are marked for
  // rebuilding and the whole window is repainted.
  ResetControls();
}

void CFrameDlgBase::DrawIconMinimized(CDC& dc) {
  CRect rc;
  GetClientRect(&rc);
  ::SendMessageA(m_hWnd, WM_ICONERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
  int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
  ::DrawIcon(dc.GetSafeHdc(), (rc.Width() - cx + 1) / 2, (rc.Height() - cy + 1) / 2, m_hIcon);
}

void CFrameDlgBase::OnPaint() {
  // Must come before CPaintDC: BeginPaint validates the update region, and the rectangle would be
  // empty afterwards.
  CRect upd;
  ::GetUpdateRect(m_hWnd, &upd, FALSE);
  CPaintDC pdc(this);
  bool minimized = ::IsIconic(m_hWnd) != FALSE;
  if (PaintsIconMinimized() && minimized) {
    DrawIconMinimized(pdc);
    return;
  }
  CRect rc;
  GetClientRect(&rc);
  CDC mem;
  mem.Attach(::CreateCompatibleDC(pdc.GetSafeHdc()));
  // At least 1 each way, so that a client area shrunk to nothing still gets a bitmap to select and
  // draw into.
  HBITMAP bmp = ::CreateCompatibleBitmap(pdc.GetSafeHdc(), std::max(1, (int)rc.Width()), std::max(1, (int)rc.Height()));
  HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), bmp);
  // Everything is drawn into the memory bitmap and copied to the window in one step, which avoids
  // flicker. Filling and copying cover the update rectangle alone; the rest of the bitmap holds
  // undefined pixels that do not reach the screen.
  HBRUSH brush = ::CreateSolidBrush(m_clrBk);
  ::FillRect(mem.GetSafeHdc(), &upd, brush);
  ::DeleteObject(brush);
  if (m_bSkinLoaded) {
    CRect skin(1, 1, m_nSkinW + 1, m_nSkinH + 1), part;
    if (part.IntersectRect(&upd, &skin))
      ::BitBlt(mem.GetSafeHdc(), part.left, part.top, part.Width(), part.Height(), m_dcBk.GetSafeHdc(), part.left,
               part.top, SRCCOPY);
  }
  DrawControls(mem, upd);
  ::BitBlt(pdc.GetSafeHdc(), upd.left, upd.top, upd.Width(), upd.Height(), mem.GetSafeHdc(), upd.left, upd.top,
           SRCCOPY);
  ::SelectObject(mem.GetSafeHdc(), old);
  ::DeleteObject(bmp);
  mem.DeleteDC();
  if (!PaintsIconMinimized()) m_bMinimizedAtPaint = minimized ? 1 : 0;
}

// Takes client coordinates and compares them with the window's size, which works because the whole
// window is client area. Corners are tested before edges, since a corner point also lies on an
// edge. With borders of 3 in a 580 x 426 window, (1,1) is the top left corner, (1,200) the left
// edge and (578,425) the bottom right corner. With borders of 0, as when maximised, no point
// inside matches.
LRESULT CFrameDlgBase::SizingHitTest(CPoint p) {
  CRect wr;
  GetWindowRect(&wr);
  const int w = wr.Width(), h = wr.Height(), W = m_nBorderW, H = m_nBorderH;
  const int x = p.x, y = p.y;
  if (x < W && y < H) return HTTOPLEFT;
  if (x <= W && y >= h - H) return HTBOTTOMLEFT;
  if (x > w - W && y < H) return HTTOPRIGHT;
  if (x >= w - W && y >= h - H) return HTBOTTOMRIGHT;
  if (x < W) return HTLEFT;
  if (x >= w - W) return HTRIGHT;
  if (y < H) return HTTOP;
  if (y > h - H) return HTBOTTOM;
  return HTNOWHERE;
}

LRESULT CFrameDlgBase::OnNcHitTest(CPoint pt) {
  if (!m_bResizable && !CaptionStrip()) return HTCLIENT;
  CPoint p = pt;
  ScreenToClient(&p);
  if (m_bResizable) {
    // Sizing zones win over the caption strip, otherwise the top edge of a resizable frame could
    // not be grabbed.
    LRESULT zone = SizingHitTest(p);
    if (zone != HTNOWHERE) return zone;
  }
  CRect rc;
  GetClientRect(&rc);
  // The top 30 rows act as the title bar, except for the last 160 columns, which stay client area
  // for the system buttons. In a window 580 wide the strip ends at 420. Client mouse messages do
  // not come for points reported as caption, so a control placed there gets no clicks.
  if (CRect(0, 0, rc.Width() - 160, 30).PtInRect(p)) return HTCAPTION;
  return Default();
}

void CFrameDlgBase::OnSize(UINT nType, int, int) {
  Default();
  if (nType == SIZE_MINIMIZED) {
    if (!PaintsIconMinimized()) m_bMinimizedAtPaint = 1;
    ::UpdateWindow(m_hWnd);
  } else {
    // A maximised window has no sizing border, and the old width returns with the next size that
    // is not maximised.
    m_nBorderW = m_nBorderH = nType == SIZE_MAXIMIZED ? 0 : 3;
  }
  CRect rc;
  GetClientRect(&rc);
  LayoutSysButtons(rc);
  // WM_SIZE also comes while the dialog is being created and when OnInitDialog sets the frame
  // size, so OnSizeUI may run before InitUI has made its controls and has to cope with that.
  OnSizeUI(rc);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CFrameDlgBase::OnGetMinMaxInfo(MINMAXINFO* p) {
  Default();
  // Written after Default so that these values stand. The frame size is the smallest size for
  // dragging, and maximising is limited to the work area, since a window without a caption would
  // otherwise cover the taskbar.
  p->ptMinTrackSize.x = m_nFrameW;
  p->ptMinTrackSize.y = m_nFrameH;
  RECT work = {0, 0, 1024, 768};
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) work = RECT{0, 0, 1024, 768};
  p->ptMaxPosition.x = work.left;
  p->ptMaxPosition.y = work.top;
  p->ptMaxSize.x = work.right - work.left;
  p->ptMaxSize.y = work.bottom - work.top;
}

void CFrameDlgBase::OnWindowPosChanging(WINDOWPOS* p) {
  // With SWP_NOSIZE set the sizes in the structure mean nothing, and likewise the position with
  // SWP_NOMOVE, so each pair is corrected just when it is really in use.
  if (!(p->flags & SWP_NOSIZE)) {
    if (p->cx < m_nFrameW) p->cx = m_nFrameW;
    if (p->cy < m_nFrameH) p->cy = m_nFrameH;
  }
  if (!(p->flags & SWP_NOMOVE)) {
    CPoint at = KeptPosition(CPoint(p->x, p->y));
    p->x = at.x;
    p->y = at.y;
  }
}

// Gives, in client coordinates, the part of the window that has to stay reachable: the union of
// all visible system and user controls. Without such controls it is the top strip of at most 30
// rows, by which the window can still be taken.
CRect CFrameDlgBase::KeptOnScreen() const {
  CRect keep;
  for (const auto* v : {&m_vecSys, &m_vecUser})
    for (CControlBase* c : *v) {
      CRect r = c->GetRect();
      if (c->IsVisible() && !r.IsRectEmpty()) keep.UnionRect(&keep, &r);
    }
  if (keep.IsRectEmpty() && m_hWnd != nullptr) {
    CRect rc;
    ::GetClientRect(m_hWnd, &rc);
    keep = CRect(0, 0, rc.Width(), std::min(30, (int)rc.Height()));
  }
  return keep;
}

CPoint CFrameDlgBase::KeptPosition(CPoint at) const {
  // Only a window on show is held: a minimised or maximised one is placed by the system.
  if (!m_bInit || m_hWnd == nullptr || ::IsIconic(m_hWnd) || ::IsZoomed(m_hWnd) || at.x <= -32000) return at;
  // The controls' area is kept on the work area, not the whole window, so empty margins may leave
  // the screen. With keep (100,10,300,60) and at (-150,0) the area starts at x = -50; if it comes
  // back starting at 0, the shift of 50 is added and the window goes to (-100,0).
  const CRect keep = KeptOnScreen();
  if (keep.IsRectEmpty()) return at;
  const CRect onScreen = keep + at;  // the whole window is client area
  const CRect kept = AfxKeepOnWorkArea(onScreen, FALSE, m_hWnd);
  return at + (kept.TopLeft() - onScreen.TopLeft());
}

LRESULT CFrameDlgBase::OnScreenChanged(WPARAM, LPARAM) {
  Default();
  CRect wr;
  if (m_hWnd == nullptr) return 0;
  ::GetWindowRect(m_hWnd, &wr);
  // A changed resolution or taskbar can leave the window out of reach. It is moved just when the
  // kept position differs, without changing size, order or activation.
  const CPoint at = KeptPosition(wr.TopLeft());
  if (at != wr.TopLeft()) ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

void CFrameDlgBase::EndPress() {
  m_bDragPress = FALSE;
  HostEndPress(m_bCapture, m_bButtonDown, m_pHover);
}

LRESULT CFrameDlgBase::OnCaptureChangedMsg(WPARAM, LPARAM lParam) {
  // Another window took the mouse (a menu, a modal window a control opened): the press is over, and its
  // release will not come here.
  if (m_bCapture && reinterpret_cast<HWND>(lParam) != m_hWnd) m_bDragPress = FALSE;
  // Comes after the drag flag is dealt with, because this call clears m_bCapture, which the test
  // above still needs.
  HostCaptureTaken(m_hWnd, reinterpret_cast<HWND>(lParam), m_bCapture, m_bButtonDown, m_pHover);
  return 0;
}

bool CFrameDlgBase::TakeNewPress(CPoint pt) {
  // True tells the caller to go on with the press. Without a held capture the press can have come
  // here directly, and there is no older press to end.
  if (!m_bCapture) return true;
  // The capture is still held, so the last press never got its release here: that press ends now. A
  // press elsewhere reached the window only through that capture and is not the window's.
  const bool own = PressOnSelf(m_hWnd, pt);
  EndPress();
  return own;
}

// The drag is posted and not sent, so the handling of this press finishes before the system's move
// loop starts. m_nDragAsked counts the posted messages still under way, and m_bDragPress says
// whether the press that asked is still going on.
void CFrameDlgBase::AskDrag(CPoint pt) {
  m_bDragPress = TRUE;
  ++m_nDragAsked;
  ::PostMessageA(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(pt.x, pt.y));
}

LRESULT CFrameDlgBase::OnNcLButtonDownMsg(WPARAM wParam, LPARAM) {
  // A press on the caption strip brings the same message from the system. With no asked drag
  // outstanding it goes straight to Default, which starts the normal window move.
  if (wParam == HTCAPTION && m_nDragAsked > 0) {
    --m_nDragAsked;
    // The drag a press asked for starts only while that press lasts: started after its release (a quick
    // click, a release that went to a menu) the system would move the window after the pointer until the
    // next click, which it would swallow.
    if (!m_bDragPress || !(::GetKeyState(VK_LBUTTON) & 0x8000)) return 0;
  }
  return Default();
}

void CFrameDlgBase::Deactivated() {
  m_bTracking = FALSE;
  m_bDragPress = FALSE;
  LetCaptureGo(m_bCapture);
  // The control hears one outside event: a release if it was pressed, so that it does not act, or
  // a move if it was just under the mouse. The hover is dropped in both cases.
  if (m_bButtonDown) {
    m_bButtonDown = FALSE;
    if (m_pHover != nullptr) m_pHover->RouteLButtonUp(0, CPoint(-1, -1));
  } else if (m_pHover != nullptr) {
    m_pHover->RouteMouseMove(0, CPoint(-1, -1));
  }
  m_pHover = nullptr;
}

BOOL CFrameDlgBase::OnNcActivate(BOOL bActive) {
  if (!bActive) {
    Deactivated();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  // The default handling is left out, because it would draw a system title bar over the window.
  // TRUE lets the activation change go ahead.
  return TRUE;
}

void CFrameDlgBase::OnMouseMove(UINT f, CPoint pt) { MouseMove(f, pt); }
void CFrameDlgBase::OnMouseLeave() { MouseLeave(); }
void CFrameDlgBase::OnMouseHover(UINT, CPoint) { MouseHover(); }
void CFrameDlgBase::OnLButtonDown(UINT f, CPoint pt) { LButtonDown(f, pt); }
void CFrameDlgBase::OnLButtonUp(UINT f, CPoint pt) { LButtonUp(f, pt); }
void CFrameDlgBase::OnLButtonDblClk(UINT f, CPoint pt) { LButtonDblClk(f, pt); }

// Just the system and user lists take part, system buttons first, so they win where both lie under
// the mouse. Back and extra controls get no moves.
void CFrameDlgBase::MouseMove(UINT f, CPoint pt) {
  RouteHostMove(m_hWnd, m_bTracking, m_bButtonDown, m_pHover, {&m_vecSys, &m_vecUser}, f, pt);
}

void CFrameDlgBase::MouseLeave() {
  m_bTracking = FALSE;
  // A pressed control stays the hover control outside the window too, because the capture still
  // brings its release here.
  if (m_bButtonDown) return;
  if (m_pHover != nullptr) m_pHover->RouteMouseMove(0, CPoint(-1, -1));
  m_pHover = nullptr;
}

void CFrameDlgBase::LButtonDown(UINT f, CPoint pt) {
  if (!TakeNewPress(pt)) return;
  // False means no control took the press, so it landed on the background and may drag the window
  // unless the frame is pinned.
  if (HostButtonDown(m_hWnd, m_bCapture, m_bButtonDown, m_pHover, m_pFocus, false, f, pt)) return;
  if (!m_bPinned) AskDrag(pt);
  Default();
}

void CFrameDlgBase::LButtonUp(UINT f, CPoint pt) {
  m_bDragPress = FALSE;
  HostButtonUp(m_bCapture, m_bButtonDown, m_pHover, f, pt);
  Default();
}

void CFrameDlgBase::LButtonDblClk(UINT f, CPoint pt) {
  if (m_pHover == nullptr) {
    Default();
    return;
  }
  // The second press of a quick pair arrives as a double click and not as a button-down, so it is
  // played as a press; otherwise every second fast click on a control would be lost.
  LButtonDown(f, pt);
}

void CFrameDlgBase::OnDestroy() {
  // Done first, while the window handle is still valid, and without asking whether a strip was
  // reserved at all.
  AfxReserveScreenStrip(m_hWnd, FALSE);
  Default();
  KillAllTimers();
}

// ==== CLoginDlgBase

CLoginDlgBase::CLoginDlgBase() : CFrameDlgBase(580, 426, 105), m_rcPressed(-1, -1, -1, -1) {}

void CLoginDlgBase::CreateSysButtons(const CRect& rc) {
  CImageButton* p = new CImageButton(m_hWnd, this, 3002, CRect(rc.right - 31, 34, rc.right - 12, 49), "", TRUE, FALSE);
  p->SetImage(181, "PNG");
  m_vecSys.push_back(p);
}

void CLoginDlgBase::LayoutSysButtons(const CRect& rc) {
  for (CControlBase* c : std::vector<CControlBase*>(m_vecSys))
    if (c->GetId() == 3002) SetControlRect(c, CRect(rc.right - 31, 8, rc.right - 12, 23));
}

// Goes straight to OnCancel and does not consult m_hExitWnd as the frame does.
LRESULT CLoginDlgBase::OnCloseButton() {
  OnCancel();
  return 0;
}

int CLoginDlgBase::SysAction(UINT nId) const {
  switch (nId) {
  case 3000: return 1;
  case 3001: return 2;
  case 3002: return 3;
  default: return 0;
  }
}

void CLoginDlgBase::InvalidateOf(CControlBase* p) {
  if (p == nullptr) return;
  CRect r = p->GetRect();
  ::InvalidateRect(m_hWnd, &r, TRUE);
}

// Unlike the frame's search this one goes by the controls' rectangles instead of HitTest, skips
// hidden and unresponsive controls, and repaints the hover control when RouteMouseMove reports a
// change.
void CLoginDlgBase::MouseMove(UINT f, CPoint pt) {
  TrackMouse(m_hWnd, m_bTracking);
  if (m_pHover != nullptr && m_pHover->GetRect().PtInRect(pt) && m_bTracking) {
    if (m_pHover->RouteMouseMove(f, pt)) InvalidateOf(m_pHover);
    return;
  }
  // Reached with the button down when the pointer has left the pressed control: the moves are
  // ignored and the hover stays, so the release still reaches that control.
  if (m_bButtonDown) return;
  CControlBase* old = m_pHover;
  CControlBase* found = nullptr;
  if (m_bTracking) {
    for (CControlBase* c : m_vecSys) {
      if (!c->IsVisible() || !c->IsResponsive()) continue;
      c->RouteMouseMove(f, pt);
      if (c->GetRect().PtInRect(pt)) found = c;
    }
    // The user controls are searched, and get the move, just when no system button was hit. Within
    // each list the last hit wins.
    if (found == nullptr)
      for (CControlBase* c : m_vecUser) {
        if (!c->IsVisible() || !c->IsResponsive()) continue;
        c->RouteMouseMove(f, pt);
        if (c->GetRect().PtInRect(pt)) found = c;
      }
  }
  if (old != nullptr) InvalidateOf(old);
  if (found != nullptr) InvalidateOf(found);
  m_pHover = found;
}

void CLoginDlgBase::MouseLeave() {
  m_bTracking = FALSE;
  if (m_bButtonDown || m_pHover == nullptr) return;
  CPoint cur = CursorIn(m_hWnd);
  // In a maximised window the cursor may still be over the control when the leave message comes;
  // the control then hears the true place. In the other cases it hears (-1,-1). The hover is
  // dropped either way.
  CPoint pt = ::IsZoomed(m_hWnd) && m_pHover->GetRect().PtInRect(cur) ? cur : CPoint(-1, -1);
  m_pHover->RouteMouseMove(0, pt);
  InvalidateOf(m_pHover);
  m_pHover = nullptr;
}

void CLoginDlgBase::MouseHover() {
  if (m_pHover != nullptr && m_pHover->GetRect().PtInRect(CursorIn(m_hWnd))) InvalidateOf(m_pHover);
}

void CLoginDlgBase::LButtonDown(UINT f, CPoint pt) {
  if (!TakeNewPress(pt)) return;
  if (m_pFocus != nullptr && m_pFocus != m_pHover) {
    m_pFocus->SetFocus(FALSE);
    m_pFocus = nullptr;
  }
  if (m_pHover != nullptr && m_pHover->GetRect().PtInRect(pt)) {
    // Kept in a local because the press may change m_pHover before the repaint. m_rcPressed
    // remembers where the control stood when it was pressed, for LButtonUp to compare with.
    CControlBase* pressed = m_pHover;
    m_rcPressed = pressed->GetRect();
    m_bButtonDown = TRUE;
    m_pFocus = pressed;
    // The capture first: a control whose press takes the mouse itself ends the press (WM_CAPTURECHANGED).
    m_bCapture = TRUE;
    ::SetCapture(m_hWnd);
    if (pressed->RouteLButtonDown(f, pt)) InvalidateOf(pressed);
    return;
  }
  // This rectangle is empty and contains no point, so it stands for no pressed control.
  m_rcPressed = CRect(-1, -1, -1, -1);
  AskDrag(pt);
}

void CLoginDlgBase::LButtonUp(UINT f, CPoint pt) {
  m_bDragPress = FALSE;
  LetCaptureGo(m_bCapture);
  m_bButtonDown = FALSE;
  if (m_pHover != nullptr) {
    CRect r = m_pHover->GetRect();
    CControlBase* h = m_pHover;
    if (h->RouteLButtonUp(f, pt)) ::InvalidateRect(m_hWnd, &r, TRUE);
    // The hover stays if the release lies in the control's place at the press or in its place just
    // before the release. Pressed at (10,10,60,30), moved to (100,10,150,30) and released at
    // (20,20), the control remains the hover control.
    if (m_pHover == h && !m_rcPressed.PtInRect(pt) && !r.PtInRect(pt)) m_pHover = nullptr;
  }
  m_rcPressed = CRect(-1, -1, -1, -1);
  Default();
}

void CLoginDlgBase::LButtonDblClk(UINT, CPoint pt) {
  // A double click gives the control no second press. Its rectangle is recorded for the release
  // that follows, which goes to the hover control as usual.
  for (auto* v : {&m_vecSys, &m_vecUser})
    for (CControlBase* c : *v)
      if (c->GetRect().PtInRect(pt)) {
        m_rcPressed = c->GetRect();
        return;
      }
  Default();
}

void CLoginDlgBase::Deactivated() {
  m_rcPressed = CRect(-1, -1, -1, -1);
  CFrameDlgBase::Deactivated();
}

// ==== CDlgPopup

BEGIN_MESSAGE_MAP(CDlgPopup, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_NCCALCSIZE()
  ON_WM_NCHITTEST()
  ON_WM_NCACTIVATE()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_MOUSEHOVER()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChangedMsg)
  ON_REGISTERED_MESSAGE(g_tickMsg, OnTimerTick)
END_MESSAGE_MAP()

CDlgPopup::CDlgPopup()
    : m_bCreated(FALSE), m_bTracking(FALSE), m_bButtonDown(FALSE), m_bCapture(FALSE), m_pBkImage(nullptr), m_nBkW(0),
      m_nBkH(0), m_nX(0), m_nY(0), m_nW(0), m_nH(0), m_nNotifyMsg(0), m_nBkMode(1), m_nCorner(0), m_bInit(FALSE),
      m_bCloseOnDeactivate(TRUE), m_pHover(nullptr), m_pFocus(nullptr), m_nAnimTimer(0) {}

CDlgPopup::~CDlgPopup() {
  KillAllTimers();
  for (CControlBase* c : m_vecControls) delete c;
  m_vecControls.clear();
  delete m_pBkImage;
}

// Returns 0 on success and 1 on failure. All members, the image included, are set before CreateEx,
// because OnCreate runs inside that call and reads them.
BOOL CDlgPopup::Create(CWnd* pParent, const CRect& rcAsked, UINT nNotifyMsg, UINT nBkResId, int nBkMode, int nCorner) {
  const CRect rc = AfxKeepOnWorkArea(rcAsked);
  m_nX = rc.left;
  m_nY = rc.top;
  m_nW = rc.Width();
  m_nH = rc.Height();
  m_nNotifyMsg = nNotifyMsg;
  m_nBkMode = nBkMode;
  m_nCorner = nCorner;
  if (nBkResId != 0) SetBkImage(nBkResId, nCorner);
  BOOL ok = CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, m_nX, m_nY, m_nW, m_nH,
                     pParent != nullptr ? pParent->GetSafeHwnd() : nullptr, nullptr, nullptr);
  return ok ? 0 : 1;
}

void CDlgPopup::SetBkImage(UINT nResId, int nCorner) {
  Gdiplus::Image* img = nullptr;
  // A failed load leaves the old image, its size and the corner as they were. The old image is
  // deleted once its successor is there; the popup owns it.
  if (!LoadImageFromResource(nResId, "PNG", img)) return;
  delete m_pBkImage;
  m_pBkImage = img;
  m_nBkW = static_cast<int>(img->GetWidth());
  m_nBkH = static_cast<int>(img->GetHeight());
  m_nCorner = nCorner;
  if (m_bInit && m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

CControlBase* CDlgPopup::GetControl(UINT nId) const { return FindIn(m_vecControls, nId); }

// The popup has WS_POPUP, so GetParent gives the owner window passed to Create. The message is
// handled before the call returns. FALSE means there was nobody to tell; the receiver's answer is
// not passed on.
BOOL CDlgPopup::SendMessageToParent(UINT msg, WPARAM w, LPARAM l) {
  HWND parent = m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr;
  if (parent == nullptr) return FALSE;
  ::SendMessageA(parent, msg, w, l);
  return TRUE;
}

BOOL CDlgPopup::PostMessageToParent(UINT msg, WPARAM w, LPARAM l) {
  HWND parent = m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr;
  if (parent == nullptr) return FALSE;
  ::PostMessageA(parent, msg, w, l);
  return TRUE;
}

void CDlgPopup::HoverRecheck() {
  if (m_hWnd != nullptr) OnMouseMove(0, CursorIn(m_hWnd));
}

KR_HOST_CONTROL_SETTERS(CDlgPopup)
#undef KR_HOST_CONTROL_SETTERS

LRESULT CDlgPopup::OnMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM lParam) {
  // The result of the handler is dropped; controls of a popup get 0 back whatever it returned.
  OnControlMessage(nId, nCode, wParam, lParam);
  return 0;
}

LRESULT CDlgPopup::InvalidateControl(const CRect& rc, BOOL bResetCache, CControlBase* pControl) {
  return InvalidateWalk(m_hWnd, m_bCreated, {&m_vecControls}, rc, bResetCache, pControl);
}

void CDlgPopup::OnTimerEx(UINT nTimerId) {
  if (nTimerId != m_nAnimTimer) return;
  for (CControlBase* c : m_vecControls) c->RouteTimer();
}

int CDlgPopup::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(WS_CAPTION, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME, 0);
  ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW | (::GetWindowLongA(m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST));
  // In mode 0 the window takes the size of its image. Create fitted the asked size to the work
  // area, so the position is checked again: an image 300 wide at x = 1800 would reach to 2100,
  // past the edge of a screen 1920 wide.
  if (m_nBkMode == 0 && m_pBkImage != nullptr) {
    m_nW = m_nBkW;
    m_nH = m_nBkH;
    const CRect kept = AfxKeepOnWorkArea(CRect(CPoint(m_nX, m_nY), CSize(m_nW, m_nH)));
    m_nX = kept.left;
    m_nY = kept.top;
    ::SetWindowPos(m_hWnd, nullptr, m_nX, m_nY, m_nW, m_nH, SWP_SHOWWINDOW | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  // Allows painting from here on. m_bCreated follows after InitUI, so that controls invalidating
  // themselves while they are being built do not start a walk over a half-filled list.
  m_bInit = TRUE;
  CRect rc(0, 0, m_nW, m_nH);
  InitUI(rc);
  SetTimerWindow(m_hWnd);
  m_nAnimTimer = SetTimerEx(30);
  m_bCreated = TRUE;
  return 0;
}

void CDlgPopup::OnPaint() {
  // Created even if nothing is drawn yet, because it validates the update region; without it
  // WM_PAINT would come again and again.
  CPaintDC pdc(this);
  if (!m_bInit) return;
  CRect rc;
  GetClientRect(&rc);
  int w = std::max(1, (int)rc.Width()), h = std::max(1, (int)rc.Height());
  DWORD* bits = nullptr;
  // A 32-bit bitmap whose pixels can be read directly, since the alpha bytes have to be corrected
  // after GDI has drawn.
  HBITMAP dib = CreateDib32(w, h, bits);
  CDC mem;
  mem.Attach(::CreateCompatibleDC(pdc.GetSafeHdc()));
  HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), dib);
  ::SetBkMode(mem.GetSafeHdc(), TRANSPARENT);
  if (m_pBkImage != nullptr) {
    Gdiplus::Graphics g(mem.GetSafeHdc());
    // Mode 1 fits the image to the window by the corner size; the other modes draw it at its own
    // size from the top left.
    if (m_nBkMode == 1) DrawNineGrid(g, m_pBkImage, m_nCorner, rc, 0, 0, m_nBkW, m_nBkH);
    else g.DrawImage(m_pBkImage, 0, 0, m_nBkW, m_nBkH);
  } else {
    HBRUSH blue = ::CreateSolidBrush(RGB(0, 147, 209));
    ::FillRect(mem.GetSafeHdc(), &rc, blue);
    ::DeleteObject(blue);
    CRect inner = rc;
    inner.DeflateRect(1, 1);
    ::FillRect(mem.GetSafeHdc(), &inner, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  }
  DrawWindowEx(mem, rc);
  // Controls are drawn for the whole client area and not for the update rectangle, because the
  // complete picture is built anew and shown each time.
  for (CControlBase* c : m_vecControls) c->DrawControl(mem, rc);
  ::GdiFlush();
  // GDI leaves alpha 0 where it paints: those pixels are opaque, except where a background image
  // gave them its own alpha. Without an image black is the transparent colour.
  DWORD* px = bits;
  // The blue border colour, for example, stands in the bitmap as 0x000093D1 and becomes
  // 0xFF0093D1. With an image, a pixel of 0 is left as it is and stays transparent. The null test
  // covers a bitmap that could not be made.
  for (int i = 0; px != nullptr && i < w * h; ++i)
    if ((px[i] >> 24) == 0 && (m_pBkImage == nullptr || (px[i] & 0xFFFFFF) != 0)) px[i] |= 0xFF000000;
  ShowLayered(m_hWnd, mem.GetSafeHdc(), w, h, m_pBkImage != nullptr);
  ::SelectObject(mem.GetSafeHdc(), old);
  ::DeleteObject(dib);
  mem.DeleteDC();
}

LRESULT CDlgPopup::OnCaptureChangedMsg(WPARAM, LPARAM lParam) {
  HostCaptureTaken(m_hWnd, reinterpret_cast<HWND>(lParam), m_bCapture, m_bButtonDown, m_pHover);
  return 0;
}

BOOL CDlgPopup::OnNcActivate(BOOL bActive) {
  if (!bActive) {
    // Another window came forward (a modal window a control opened, a click elsewhere): a press under way
    // ends and the mouse is let go, whether the popup closes or stays.
    m_bTracking = FALSE;
    // Read before HostEndPress clears it: a pressed control has then already heard a release
    // outside itself and needs no move outside as well.
    const BOOL wasDown = m_bButtonDown;
    HostEndPress(m_bCapture, m_bButtonDown, m_pHover);
    if (m_bCloseOnDeactivate) {
      ::PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
      return TRUE;
    }
    if (m_pHover != nullptr) {
      if (!wasDown) m_pHover->RouteMouseMove(0, CPoint(-1, -1));
      m_pHover = nullptr;
    }
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

void CDlgPopup::OnMouseMove(UINT f, CPoint pt) {
  RouteHostMove(m_hWnd, m_bTracking, m_bButtonDown, m_pHover, {&m_vecControls}, f, pt);
}

void CDlgPopup::OnMouseLeave() {
  m_bTracking = FALSE;
  if (!m_bButtonDown && m_pHover != nullptr) {
    m_pHover->RouteMouseMove(0, CPoint(-1, -1));
    m_pHover = nullptr;
  }
  // The parent is told of the leave even while a button is held. In this message wParam 4 stands
  // for leave, 3 for hover and 1 for close.
  PostMessageToParent(m_nNotifyMsg, 4, 0);
}

void CDlgPopup::OnMouseHover(UINT, CPoint) { PostMessageToParent(m_nNotifyMsg, 3, 0); }

void CDlgPopup::OnLButtonDown(UINT f, CPoint pt) {
  // The true argument drops a hover control that has been hidden meanwhile, which the frame keeps.
  if (HostButtonDown(m_hWnd, m_bCapture, m_bButtonDown, m_pHover, m_pFocus, true, f, pt)) return;
  Default();
}

void CDlgPopup::OnLButtonUp(UINT f, CPoint pt) {
  HostButtonUp(m_bCapture, m_bButtonDown, m_pHover, f, pt);
  Default();
}

void CDlgPopup::OnClose() {
  // Sent and not posted, so the parent hears of the closing while the popup still exists; Default
  // then destroys the window.
  SendMessageToParent(m_nNotifyMsg, 1, 0);
  Default();
}

void CDlgPopup::OnDestroy() {
  // Sent while the window handle is still valid, since the parent is found through it. It is the
  // parent's moment to forget its pointer, because the object deletes itself in PostNcDestroy.
  SendMessageToParent(KR_WM_POPUP_DESTROYED, 0, 0);
  Default();
  KillAllTimers();
}

void CDlgPopup::PostNcDestroy() {
  CWnd::PostNcDestroy();
  // The popup owns itself, so it must be made with new and must not be deleted by its creator once
  // its window exists. No member may be touched after this line.
  delete this;
}
