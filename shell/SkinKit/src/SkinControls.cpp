// Control bases of the skin framework and the three skin buttons.
#include <string.h>

#include "KrSkinKit.h"
#include "SkinShared.h"

using kr_skin::CaptionFont;
using kr_skin::DrawCaption;
using kr_skin::LoadStrip;
using kr_skin::MakeFormat;

// ---- CControlBase

CControlBase::CControlBase(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, BOOL bVisible,
                           BOOL bDisabled, BOOL bResponsive)
    : m_pOwner(pOwner), m_hWnd(hWnd), m_nId(nId), m_rc(rc), m_bVisible(bVisible), m_bDisabled(bDisabled),
      m_bResponsive(bResponsive), m_bPressed(FALSE), m_bUpdate(FALSE), m_bAnimating(FALSE), m_pMouseChild(nullptr),
      m_nCacheW(0), m_nCacheH(0), m_hCacheBmp(nullptr), m_hCacheDC(nullptr), m_hCacheOld(nullptr) {}

// The control owns its children: whatever went in through AddChild is deleted here, so it must
// come from new and have no other owner.
CControlBase::~CControlBase() {
  for (CControlBase* c : m_children) delete c;
  m_children.clear();
  if (m_hCacheDC != nullptr) {
    ::SelectObject(m_hCacheDC, m_hCacheOld);
    ::DeleteDC(m_hCacheDC);
  }
  // The bitmap goes last because GDI does not delete a bitmap that is still selected into a DC.
  if (m_hCacheBmp != nullptr) ::DeleteObject(m_hCacheBmp);
}

// A control paints before its children, so they lie on top. When the update area misses the
// parent's rectangle the children are skipped too, even one that sticks out of it.
void CControlBase::DrawControl(CDC& dc, const CRect& rcUpdate) {
  CRect meet;
  if (!m_bVisible || !meet.IntersectRect(&m_rc, &rcUpdate)) return;
  Draw(dc, rcUpdate);
  for (CControlBase* c : m_children)
    if (c->IsVisible()) c->DrawControl(dc, rcUpdate);
}

// m_pMouseChild remembers the child under the cursor. While the cursor stays on it, or a press
// that began in this control is held, that child alone gets the moves, even from outside its
// rectangle. Otherwise the search starts again.
BOOL CControlBase::RouteMouseMove(UINT nFlags, CPoint pt) {
  if (!m_bVisible || !m_bResponsive) return FALSE;
  if (m_pMouseChild != nullptr && (m_pMouseChild->HitTest(pt) || m_bPressed))
    return m_pMouseChild->RouteMouseMove(nFlags, pt) ? TRUE : FALSE;
  CControlBase* old = m_pMouseChild;
  m_pMouseChild = nullptr;
  BOOL result = OnMouseMove(nFlags, pt);
  // During a press that began on the control itself no child is offered the move, so none lights
  // up under a drag.
  if (!m_bPressed) {
    for (CControlBase* c : m_children) {
      // Children away from the cursor hear the move as well; that is how the one just left drops
      // its hover look. Where children overlap, the last added wins, which is also the one painted
      // on top.
      if (c->RouteMouseMove(nFlags, pt)) result = TRUE;
      if (c->HitTest(pt)) m_pMouseChild = c;
    }
  }
  // Entering, leaving or changing a child counts as a change even when the handlers returned
  // FALSE.
  if (old != nullptr || m_pMouseChild != nullptr) result = TRUE;
  return result;
}

// The press goes to the child found by the last mouse move, not to one searched for at pt; without
// such a child the control handles it itself.
BOOL CControlBase::RouteLButtonDown(UINT nFlags, CPoint pt) {
  if (!m_bResponsive) return FALSE;
  m_bPressed = m_rc.PtInRect(pt);
  if (m_pMouseChild != nullptr) return m_pMouseChild->RouteLButtonDown(nFlags, pt) ? TRUE : FALSE;
  return OnLButtonDown(nFlags, pt);
}

// The release reaches the child that got the press even when the cursor has left it, because the
// held press kept m_pMouseChild in place. With m_bPressed cleared, the next move outside that
// child looks for a new one.
BOOL CControlBase::RouteLButtonUp(UINT nFlags, CPoint pt) {
  if (!m_bResponsive) return FALSE;
  m_bPressed = FALSE;
  if (m_pMouseChild != nullptr) return m_pMouseChild->RouteLButtonUp(nFlags, pt) ? TRUE : FALSE;
  return OnLButtonUp(nFlags, pt);
}

// Ticks reach hidden and disabled controls too, and each child gets its tick whatever the others
// return.
BOOL CControlBase::RouteTimer() {
  BOOL result = OnTimer();
  for (CControlBase* c : m_children)
    if (c->RouteTimer()) result = TRUE;
  return result;
}

// FALSE marks the strips of the whole subtree stale, so that each is painted anew at its next
// Draw.
void CControlBase::SetUpdate(BOOL bValid) {
  m_bUpdate = bValid;
  for (CControlBase* c : m_children) c->SetUpdate(bValid);
}

// Provides a strip bitmap of cx by cy and keeps the present one when the size is unchanged. The
// cache already counts as valid on return, so the caller has to paint the frames right away.
void CControlBase::PrepareMemDC(CDC& dc, int cx, int cy) {
  m_bUpdate = TRUE;
  if (m_hCacheDC != nullptr && cx == m_nCacheW && cy == m_nCacheH) return;
  if (m_hCacheDC != nullptr) {
    ::SelectObject(m_hCacheDC, m_hCacheOld);
    ::DeleteDC(m_hCacheDC);
  }
  if (m_hCacheBmp != nullptr) ::DeleteObject(m_hCacheBmp);
  m_hCacheDC = ::CreateCompatibleDC(dc.GetSafeHdc());
  // The bitmap is made from the target DC, since a fresh memory DC would yield a monochrome one. A
  // zero size would do the same, hence the minimum of 1; the fields below keep the size as asked
  // for, so the comparison above still matches.
  m_hCacheBmp = ::CreateCompatibleBitmap(dc.GetSafeHdc(), cx > 0 ? cx : 1, cy > 0 ? cy : 1);
  m_hCacheOld = ::SelectObject(m_hCacheDC, m_hCacheBmp);
  m_nCacheW = cx;
  m_nCacheH = cy;
}

// Repaints the union of the old and new rectangles, as Redraw would cover only the new one and
// leave the old picture standing. The cache is reset because the strip contains the host's pixels
// from the old place.
void CControlBase::SetControlRect(const CRect& rc) {
  CRect both;
  both.UnionRect(&m_rc, &rc);
  SetRect(rc);
  if (m_bVisible && m_pOwner != nullptr) m_pOwner->InvalidateControl(both, TRUE, this);
}

// The repaint is requested when hiding as well, so that the host's background comes back.
void CControlBase::SetVisibleRedraw(BOOL bVisible) {
  SetVisible(bVisible);
  Redraw(TRUE);
}

// Both values are compared as truth values, so 2 and TRUE count as the same state.
void CControlBase::SetDisableRedraw(BOOL bDisabled) {
  if ((m_bDisabled != FALSE) == (bDisabled != FALSE)) return;
  SetDisable(bDisabled);
  if (m_bVisible) Redraw(TRUE);
}

// Frame n starts at n times the control's width: at width 80, frame 2 is copied from x = 160.
// Before the first strip exists nothing is drawn.
void CControlBase::BlitFrame(CDC& dc, int nFrame) {
  if (m_hCacheDC == nullptr) return;
  ::BitBlt(dc.GetSafeHdc(), m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height(), m_hCacheDC, nFrame * m_rc.Width(), 0,
           SRCCOPY);
}

// ---- CControlBaseFont

CControlBaseFont::CControlBaseFont(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc,
                                   const CString& strTitle, BOOL bVisible, BOOL bDisabled, BOOL bResponsive,
                                   LPCSTR lpszFont, int nFontSize, int nFontStyle)
    : CControlBase(hWnd, pOwner, nId, rc, bVisible, bDisabled, bResponsive), m_strTitle(strTitle),
      m_strFont(lpszFont), m_nFontSize(nFontSize), m_nFontStyle(nFontStyle), m_nHAlign(0), m_nVAlign(0),
      m_clrDisabledText(Gdiplus::Color::MakeARGB(255, 128, 128, 128)),
      m_clrText(Gdiplus::Color::MakeARGB(255, 0, 0, 0)) {}

// h is 1 for centred, 2 for right, otherwise left; v is 4 for middle, 8 for bottom, otherwise top.
// The caption is part of the strip, so a change needs a cache reset.
void CControlBaseFont::SetAlign(int h, int v) {
  if (h == m_nHAlign && v == m_nVAlign) return;
  m_nHAlign = h;
  m_nVAlign = v;
  if (m_bVisible) Redraw(TRUE);
}

void CControlBaseFont::SetFont(LPCSTR lpszName, int nSize, int nStyle) {
  if (m_strFont == lpszName && m_nFontSize == nSize && m_nFontStyle == nStyle) return;
  m_strFont = lpszName;
  m_nFontSize = nSize;
  m_nFontStyle = nStyle;
  if (m_bVisible) Redraw(TRUE);
}

void CControlBaseFont::SetTitleRedraw(const CString& s) {
  if (m_strTitle.Compare(s) == 0) return;
  SetTitle(s);
  if (m_bVisible) Redraw(TRUE);
}

void CControlBaseFont::CaptionOffsets(Gdiplus::Font& font, Gdiplus::StringFormat& fmt, int w, int h, int lead,
                                      int& x, int& y, CSize& text) const {
  text = TextSize(font, fmt, m_strTitle);
  // With w = 100, a text 40 wide and no lead, room is 60, so x is 30 centred or 60 at the right. A
  // lead of 13 also costs a gap of 3 and leaves 44. For a text wider than the box room is
  // negative, and a centred caption then overhangs both sides.
  int room = lead > 0 ? w - lead - text.cx - 3 : w - text.cx;
  x = m_nHAlign == 1 ? room / 2 : m_nHAlign == 2 ? room : 0;
  y = m_nVAlign == 4 ? (h - text.cy) / 2 : m_nVAlign == 8 ? h - text.cy : 0;
}

// ---- CButtonEx

CButtonEx::CButtonEx(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, const CString& strTitle,
                     BOOL bVisible, BOOL bDisabled)
    : CControlBaseFont(hWnd, pOwner, nId, rc, strTitle, bVisible, bDisabled, TRUE), m_pImage(nullptr), m_nFrameW(0),
      m_nFrameH(0), m_bLeaveNotified(FALSE), m_nState(bDisabled ? 3 : 0) {
  // Set directly, since SetAlign would ask the owner to repaint a control that is still being
  // constructed.
  m_nHAlign = 1;
  m_nVAlign = 4;
}

CButtonEx::~CButtonEx() { delete m_pImage; }

// The image holds four equal frames side by side in the order of m_nState: 0 normal, 1 hover, 2
// pressed, 3 disabled.
BOOL CButtonEx::SetImage(UINT nResId, LPCSTR lpszType) {
  BOOL ok = LoadStrip(nResId, lpszType, 4, m_pImage, m_nFrameW, m_nFrameH);
  Redraw(TRUE);
  return ok;
}

BOOL CButtonEx::SetImageFile(LPCSTR lpszPath) {
  // The old image is gone before the new one loads, so after a failure the button shows its
  // caption alone.
  delete m_pImage;
  m_pImage = KrLoadImageFile(lpszPath);
  BOOL ok = m_pImage != nullptr;
  if (ok) {
    // A picture 320 wide gives frames of 80; up to three surplus columns at the right are ignored.
    m_nFrameW = static_cast<int>(m_pImage->GetWidth()) / 4;
    m_nFrameH = static_cast<int>(m_pImage->GetHeight());
  }
  Redraw(TRUE);
  return ok;
}

// Changes the state without a repaint; SetDisableRedraw adds it.
void CButtonEx::SetDisable(BOOL b) {
  if ((m_bDisabled != FALSE) == (b != FALSE)) return;
  m_bDisabled = b;
  m_nState = b ? 3 : 0;
}

BOOL CButtonEx::Changed(int nOld) {
  if (m_nState == nOld) return FALSE;
  // All states are already in the strip, so a new state needs only another blit and no cache
  // reset.
  if (m_bVisible) Redraw(FALSE);
  return TRUE;
}

BOOL CButtonEx::OnMouseMove(UINT, CPoint pt) {
  // A pressed button ignores moves and keeps its pressed look until the release, even with the
  // cursor outside.
  if (m_bDisabled || m_nState == 2) return FALSE;
  int old = m_nState;
  if (m_rc.PtInRect(pt)) {
    m_nState = 1;
    m_bLeaveNotified = FALSE;
    // Sent for each move inside, not just on entry, whereas the leave report below comes once
    // until the next hover.
    Notify(KR_SKIN_HOVER);
  } else {
    m_nState = 0;
    if (!m_bLeaveNotified) {
      Notify(KR_SKIN_LEAVE);
      m_bLeaveNotified = TRUE;
    }
  }
  return Changed(old);
}

BOOL CButtonEx::OnLButtonDown(UINT, CPoint pt) {
  if (m_bDisabled || !m_rc.PtInRect(pt)) return FALSE;
  int old = m_nState;
  m_nState = 2;
  Notify(KR_SKIN_PRESSED);
  return Changed(old);
}

BOOL CButtonEx::OnLButtonUp(UINT, CPoint pt) {
  if (m_bDisabled) return FALSE;
  int old = m_nState;
  if (m_rc.PtInRect(pt)) {
    // The state is set before the report, so a handler that disables the button keeps its state 3.
    m_nState = 1;
    Notify(KR_SKIN_CLICKED);
  } else {
    m_nState = 0;
  }
  return Changed(old);
}

void CButtonEx::Draw(CDC& dc, const CRect&) {
  RebuildStrip(dc, 4, [&](Gdiplus::Graphics& g, int i, int x0, int w, int h) {
    if (m_pImage != nullptr)
      DrawNineGrid(g, m_pImage, 4, CRect(x0, 0, x0 + w, h), i * m_nFrameW, 0, m_nFrameW, m_nFrameH);
    if (m_strTitle.IsEmpty()) return;
    CaptionFont cf(m_strFont, m_nFontSize, m_nFontStyle);
    Gdiplus::StringFormat fmt;
    MakeFormat(fmt);
    int x, y;
    CSize text;
    CaptionOffsets(*cf.font, fmt, w, h, 0, x, y, text);
    // The pressed frame shifts the caption one pixel right and down.
    int d = i == 2 ? 1 : 0;
    DrawCaption(g, m_strTitle, *cf.font, fmt,
             Gdiplus::RectF((Gdiplus::REAL)(x0 + x + d), (Gdiplus::REAL)(y + d), (Gdiplus::REAL)(w - x),
                            (Gdiplus::REAL)text.cy),
             i == 3 ? m_clrDisabledText : m_clrText);
  });
  BlitFrame(dc, m_nState);
}

// ---- CCheckButton

CCheckButton::CCheckButton(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, const CString& strTitle,
                           BOOL bVisible, BOOL bDisabled)
    : CControlBaseFont(hWnd, pOwner, nId, rc, strTitle, bVisible, bDisabled, TRUE), m_pImage(nullptr), m_nFrameW(0),
      m_nFrameH(0), m_nState(bDisabled ? 3 : 0), m_bChecked(FALSE), m_bBoxPressed(FALSE) {
  m_nHAlign = 0;
  m_nVAlign = 4;
}

CCheckButton::~CCheckButton() { delete m_pImage; }

// Six frames in state order: 0 unticked, 1 unticked hover, 2 ticked, 3 disabled unticked, 4 ticked
// hover, 5 disabled ticked. No repaint is requested here.
BOOL CCheckButton::SetImage(UINT nResId, LPCSTR lpszType) {
  return LoadStrip(nResId, lpszType, 6, m_pImage, m_nFrameW, m_nFrameH);
}

// Only ever sets the tick, and sends no report. A disabled box stays as it is and returns its
// present tick.
BOOL CCheckButton::SetCheck() {
  if (m_bDisabled) return m_bChecked;
  BOOL was = m_bChecked;
  m_bChecked = TRUE;
  m_nState = 2;
  if (!was && m_bVisible) Redraw(FALSE);
  return m_bChecked;
}

void CCheckButton::SetDisable(BOOL b) {
  if ((m_bDisabled != FALSE) == (b != FALSE)) return;
  m_bDisabled = b;
  // The tick survives disabling: a ticked box goes to 5 and returns to 2, an unticked one goes to
  // 3 and returns to 0.
  m_nState = b ? (m_bChecked ? 5 : 3) : (m_bChecked ? 2 : 0);
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, &m_rc, TRUE);
}

BOOL CCheckButton::Changed(int nOld) {
  if (m_nState == nOld) return FALSE;
  if (m_bVisible) Redraw(FALSE);
  return TRUE;
}

BOOL CCheckButton::OnMouseMove(UINT, CPoint pt) {
  if (m_bDisabled || m_bBoxPressed) return FALSE;
  int old = m_nState;
  if (m_rc.PtInRect(pt)) {
    if (m_bChecked) {
      m_nState = 4;
    } else {
      m_nState = 1;
      Notify(KR_SKIN_HOVER);
    }
  } else {
    m_nState = m_bChecked ? 2 : 0;
  }
  return Changed(old);
}

BOOL CCheckButton::OnLButtonDown(UINT, CPoint pt) {
  if (m_bDisabled || !m_rc.PtInRect(pt)) return FALSE;
  int old = m_nState;
  m_bBoxPressed = TRUE;
  // The strip has no pressed frame, so a held box shows its hover frame.
  m_nState = m_bChecked ? 4 : 1;
  return Changed(old);
}

BOOL CCheckButton::OnLButtonUp(UINT, CPoint pt) {
  if (m_bDisabled) {
    // A box disabled during a press must still drop it, or OnMouseMove would stay blocked after
    // enabling.
    m_bBoxPressed = FALSE;
    return FALSE;
  }
  int old = m_nState;
  if (m_rc.PtInRect(pt)) {
    // Only a press that began on this box toggles it. The tick flips before the report, so
    // GetCheck gives the handler the new value.
    if (m_bBoxPressed) {
      m_bChecked = !m_bChecked;
      Notify(KR_SKIN_CLICKED);
    }
    m_nState = m_bChecked ? 4 : 1;
  } else {
    m_nState = m_bChecked ? 2 : 0;
  }
  m_bBoxPressed = FALSE;
  return Changed(old);
}

void CCheckButton::Draw(CDC& dc, const CRect&) {
  RebuildStrip(dc, 6, [&](Gdiplus::Graphics& g, int i, int x0, int w, int h) {
    if (m_pImage != nullptr)
      g.DrawImage(m_pImage, Gdiplus::Rect(x0, (h - m_nFrameH) / 2, m_nFrameW, m_nFrameH), i * m_nFrameW, 0,
                  m_nFrameW, m_nFrameH, Gdiplus::UnitPixel);
    if (m_strTitle.IsEmpty()) return;
    CaptionFont cf(m_strFont, m_nFontSize, m_nFontStyle);
    Gdiplus::StringFormat fmt;
    MakeFormat(fmt);
    int x, y;
    CSize text;
    // The box width is the lead. With a box 13 wide and left alignment the caption starts at 13 +
    // 0 + 3 = 16.
    CaptionOffsets(*cf.font, fmt, w, h, m_nFrameW, x, y, text);
    y += 2;
    DrawCaption(g, m_strTitle, *cf.font, fmt,
             Gdiplus::RectF((Gdiplus::REAL)(x0 + m_nFrameW + x + 3), (Gdiplus::REAL)y,
                            (Gdiplus::REAL)(w - m_nFrameW - x - 3), (Gdiplus::REAL)text.cy),
             i == 3 ? m_clrDisabledText : m_clrText);
  });
  BlitFrame(dc, m_nState);
}

// ---- CImageButton

CImageButton::CImageButton(HWND hWnd, CMessageInterface* pOwner, UINT nId, const CRect& rc, const CString& strTitle,
                           BOOL bVisible, BOOL bDisabled)
    : CControlBaseFont(hWnd, pOwner, nId, rc, strTitle, bVisible, bDisabled, TRUE), m_pImage(nullptr), m_nFrameW(0),
      m_nFrameH(0), m_nState(bDisabled ? 3 : 0), m_nFadeStep(0), m_nFadeSteps(8), m_bFade(TRUE) {}

CImageButton::~CImageButton() { delete m_pImage; }

BOOL CImageButton::SetImage(UINT nResId, LPCSTR lpszType) {
  if (!LoadStrip(nResId, lpszType, 4, m_pImage, m_nFrameW, m_nFrameH)) return FALSE;
  if (m_bVisible) Redraw(TRUE);
  return TRUE;
}

// Strip frames 0 to 3 are the states and 4 to 11 the fade steps 1 to 8, so step 4 shows frame 7.
// Step 0 is excluded because it would land on frame 3, the disabled look.
int CImageButton::ShownFrame() const {
  return m_bFade && m_bAnimating && m_nFadeStep != 0 ? m_nFadeStep + 3 : m_nState;
}

void CImageButton::SetDisable(BOOL b) {
  if ((m_bDisabled != FALSE) == (b != FALSE)) return;
  m_bDisabled = b;
  m_nState = b ? 3 : 0;
  if (m_bVisible) Redraw(FALSE);
}

BOOL CImageButton::OnMouseMove(UINT, CPoint pt) {
  if (m_bDisabled || m_nState == 2) return FALSE;
  int old = m_nState;
  if (m_rc.PtInRect(pt)) {
    m_nState = 1;
    Notify(KR_SKIN_HOVER);
  } else {
    m_nState = 0;
  }
  if (m_nState == old) return FALSE;
  if (m_bFade) {
    if (!m_bVisible) return TRUE;
    // A fade is started only from rest. In the middle of one the new state is enough, as OnTimer
    // takes its direction from it and turns around.
    if ((m_nFadeStep == 0 || m_nFadeStep == m_nFadeSteps) && (old == 0 || old == 1)) {
      // Entering starts halfway, at step 4 of 8, so the hover shows at once.
      if (m_nFadeStep == 0) m_nFadeStep = m_nFadeSteps / 2;
      m_bAnimating = TRUE;
    }
  }
  if (m_bVisible) Redraw(FALSE);
  return TRUE;
}

BOOL CImageButton::OnLButtonDown(UINT, CPoint pt) {
  if (m_bDisabled || !m_rc.PtInRect(pt)) return FALSE;
  int old = m_nState;
  m_nState = 2;
  if (m_bFade) {
    // The press ends any fade so that ShownFrame gives the pressed frame; the full step lets a
    // later leave fade out from the hover look.
    m_bAnimating = FALSE;
    m_nFadeStep = m_nFadeSteps;
  }
  Notify(KR_SKIN_PRESSED);
  if (m_nState != old && m_bVisible) Redraw(FALSE);
  return m_nState != old;
}

BOOL CImageButton::OnLButtonUp(UINT, CPoint pt) {
  if (m_bDisabled) return FALSE;
  int old = m_nState;
  BOOL click = FALSE;
  if (m_rc.PtInRect(pt)) {
    m_nState = 1;
    // A release counts as a click only when this button was in the pressed state.
    click = old == 2;
  } else {
    m_nState = 0;
    if (m_bFade) {
      m_bAnimating = TRUE;
      m_nFadeStep = m_nFadeSteps;
    }
  }
  if (m_nState == old) return FALSE;
  if (m_bVisible) Redraw(FALSE);
  // The report comes last, when the new state is set and its repaint requested.
  if (click) Notify(KR_SKIN_CLICKED);
  return TRUE;
}

// Moves the fade one step per tick, up in state 1 and down in state 0. Entering from rest takes
// four ticks (4 to 8), leaving takes eight (8 to 0).
BOOL CImageButton::OnTimer() {
  if (!m_bAnimating) return FALSE;
  if (m_nState == 0 && m_nFadeStep > 0) --m_nFadeStep;
  else if (m_nState == 1 && m_nFadeStep < m_nFadeSteps) ++m_nFadeStep;
  // At either end the plain state frame takes over; step 8 shows the hover frame at full strength,
  // so the switch is not visible.
  if (m_nFadeStep == 0 || m_nFadeStep == m_nFadeSteps) m_bAnimating = FALSE;
  if (m_bVisible) Redraw(FALSE);
  return TRUE;
}

void CImageButton::Draw(CDC& dc, const CRect&) {
  RebuildStrip(dc, m_nFadeSteps + 4, [&](Gdiplus::Graphics& g, int i, int x0, int w, int h) {
    if (m_pImage == nullptr) return;
    Gdiplus::Rect dest(x0, 0, w, h);
    if (i < 4) {
      g.DrawImage(m_pImage, dest, i * m_nFrameW, 0, m_nFrameW, m_nFrameH, Gdiplus::UnitPixel);
      return;
    }
    // k is the hover share: frame 4 gives 1/8, frame 7 one half, frame 11 the full 1.
    float k = static_cast<float>(i - 3) / m_nFadeSteps;
    for (int layer = 0; layer < 2; ++layer) {
      // The matrix scales only alpha: the normal frame is drawn first with 1 - k, then the hover
      // frame over it with k.
      Gdiplus::ColorMatrix m = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0},
                                 {0, 0, 0, layer == 0 ? 1 - k : k, 0}, {0, 0, 0, 0, 1}}};
      Gdiplus::ImageAttributes attrs;
      attrs.SetColorMatrix(&m);
      g.DrawImage(m_pImage, dest, layer * m_nFrameW, 0, m_nFrameW, m_nFrameH, Gdiplus::UnitPixel, &attrs);
    }
  });
  BlitFrame(dc, ShownFrame());
}
