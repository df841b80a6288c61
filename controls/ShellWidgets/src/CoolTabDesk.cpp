// The tab strip's hot-key desk look. See KrTabDeskLook.h.
#include <string.h>

#include <algorithm>

#include "KrShellWidgets.h"
#include "KrTabDeskLook.h"
#include "CoolTabDraw.h"

namespace {
// The slide of the desk strips: one tick counter and step for all of them (one slides at a time).
int g_deskTick = 10;
// Pixels the sliding page moves per tick. DeskSlide sets it while g_deskTick is 10, before its
// first use, to a tenth of the target width: 20 for a page 200 wide.
int g_deskStep = 0;
const UINT kSlideTimer = 100;

// The structure is cleared first so that the fields not set here stay at the font mapper's
// defaults. A positive lfHeight asks for a cell height, so 15 includes the internal leading.
void MakeDeskFont(CFont& font) {
  LOGFONTA lf;
  memset(&lf, 0, sizeof lf);
  lf.lfHeight = 15;
  lf.lfWeight = 400;
  lf.lfCharSet = 0;
  lf.lfPitchAndFamily = FF_SWISS;
  strcpy(lf.lfFaceName, "宋体");
  font.CreateFontIndirect(&lf);
}
}  // namespace

void KrMakeTabDeskFont(CFont& font) { MakeDeskFont(font); }

// Nothing is posted on activation until a caller has set the mode, the window and a non-zero
// message. The system colours are read once here, so a later change of them does not reach a look
// already made.
KrTabDeskLook KrTabDeskDefaults() {
  KrTabDeskLook l;
  l.crText = RGB(0, 0, 0);
  l.crTab = ::GetSysColor(COLOR_BTNFACE);
  l.crActiveText = RGB(0, 0, 0);
  l.crActiveTab = RGB(255, 0, 0);
  l.crFrame = RGB(0, 0, 0);
  l.crBack = ::GetSysColor(COLOR_BTNFACE);
  l.crSpare = RGB(0, 0, 0);
  l.nFrameStyle = 1;
  l.nStripHeight = 23;
  l.nInset = 1;
  l.nActivateMsg = 0;
  l.hActivateWnd = nullptr;
  l.nActivateMode = KR_TABDESK_NO_MESSAGE;
  l.bDrawing = TRUE;
  return l;
}

// A client of 200 x 100 with a strip of 23 gives (2, 2, 198, 77) for tabs at the bottom and (2,
// 23, 198, 98) for tabs at the top. The bottom bit wins if both are set; with neither, the client
// comes back whole.
RECT KrTabDeskPageRect(const RECT& client, UINT style, int stripHeight) {
  RECT r = client;
  if (style & KR_TAB_BOTTOM) {
    r.left += 2, r.right -= 2, r.top += 2, r.bottom -= stripHeight;
  } else if (style & KR_TAB_TOP) {
    r.top += stripHeight, r.left += 2, r.right -= 2, r.bottom -= 2;
  }
  return r;
}

// Lays the tabs out left to right and returns one rectangle per caption, in the same order, or
// none for no captions. A missing icons entry counts as no icon.
std::vector<RECT> KrTabDeskItemRects(const RECT& window, UINT style, int stripHeight,
                                     const std::vector<int>& captionWidths, const std::vector<bool>& icons) {
  std::vector<RECT> out;
  const int n = (int)captionWidths.size();
  if (n == 0) return out;
  RECT strip = window;
  if (style & KR_TAB_BOTTOM) {
    strip.left += 6, strip.right -= 6, strip.bottom -= 1;
    strip.top = strip.bottom - stripHeight;
  } else if (style & KR_TAB_TOP) {
    strip.left += 2, strip.right -= 6;
    strip.bottom = strip.top + stripHeight;
  }
  const int stripW = std::max(0L, (long)(strip.right - strip.left));
  // A tab needs its caption plus 27 pixels with an icon, or plus 9 without: a caption of 40 gives
  // 67 or 49. DeskDrawItem takes 7 pixels for margins and 18 for the icon out of this, so changing
  // one side means changing the other.
  std::vector<int> natural(n);
  for (int i = 0; i < n; ++i)
    natural[i] = captionWidths[i] + 27 - (i < (int)icons.size() && icons[i] ? 0 : 18);
  const bool equal = (style & KR_TAB_EQUAL) != 0;
  int x = strip.left;
  long sum = 0;
  for (int i = 0; i < n; ++i) {
    // Equal tabs drop the remainder of the division: 3 tabs in 100 pixels get 33 each and one
    // pixel stays free.
    const int w = equal ? stripW / n : natural[i];
    // The right edge stops one pixel short of the next tab's left edge, which leaves a gap between
    // neighbours.
    out.push_back(RECT{x, strip.top, x + w - 1, strip.bottom});
    x += w;
    sum += w;
  }
  // Natural widths that overflow the strip are laid out again, each capped at an even share.
  // Widths 60, 30 and 40 in 100 pixels have a share of 33 and become 33, 30 and 33; a tab narrower
  // than the share keeps its width. Here the gap is added to x instead of being taken from the
  // tab.
  if (!equal && sum > stripW) {
    const int share = stripW / n;
    x = strip.left;
    for (int i = 0; i < n; ++i) {
      const int w = std::min(share, natural[i]);
      out[i] = RECT{x, strip.top, x + w, strip.bottom};
      x += w + 1;
    }
  }
  return out;
}

// Shortens by two bytes at a time, at most ten times, until width() fits room. After a cut two
// more bytes go to make place for the dots: ten bytes where eight fit become six bytes plus "...".
// A caption that fits comes back untouched.
std::string KrTabDeskCaption(const std::string& caption, int room, const std::function<int(const std::string&)>& width) {
  std::string text = caption;
  int cuts = 0;
  while (cuts < 10 && text.size() >= 2 && width(text) > room) {
    text.resize(text.size() - 2);
    ++cuts;
  }
  if (cuts > 0) {
    text.resize(text.size() >= 2 ? text.size() - 2 : 0);
    text += "...";
  }
  return text;
}

// Gives the page's place for one tick, coming in from the left. For a page 200 wide and a step of
// 20, tick 10 puts left at -189 so that ten pixels show, tick 9 at -179, tick 1 at -19, and tick 0
// returns the page rectangle itself.
RECT KrTabDeskSlideRect(const RECT& page, int tick, int step) {
  const int W = page.right - page.left;
  if (tick <= 0) return page;
  const int left = tick >= 10 ? 11 - W : 1 - tick * step;
  return RECT{left, page.top, left + W - 1, page.bottom};
}

// Besides its named values, mode can be a tab index: mode 2 hides the page of tab 2 and shows the
// others.
bool KrTabDeskShowsPage(int mode, int index) {
  if (mode == KR_TABDESK_NO_MESSAGE) return true;
  return !(mode == KR_TABDESK_HIDE_ALWAYS || mode == index);
}

// ---- the strip in the desk look ----------------------------------------------------------------------------

KrTabDeskLook& CCoolTabCtrl::UseDeskLook() {
  // A non-null m_pDesk is what switches GetPageRect and OnEraseBkgnd to the desk look. Later calls
  // return the same settings, so a caller's changes to them survive, and the font is created once.
  if (m_pDesk == nullptr) {
    m_pDesk = new KrTabDeskLook(KrTabDeskDefaults());
    MakeDeskFont(m_font);
    if (m_hWnd != nullptr) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
  }
  return *m_pDesk;
}

void CCoolTabCtrl::GetPageRect(RECT* rc) {
  CRect client(0, 0, 0, 0);
  if (m_hWnd != nullptr) GetClientRect(&client);
  *rc = m_pDesk != nullptr ? KrTabDeskPageRect(client, m_nStyle, m_pDesk->nStripHeight) : KrTabPageArea(client, m_nStyle);
}

// Needs a live window, since it measures with the window's device context. It also moves the tab
// pages, hidden ones included, so that a page already has its place when it is activated.
void CCoolTabCtrl::DeskCalcItemRects() {
  RECT page;
  GetPageRect(&page);
  ::InflateRect(&page, -(m_pDesk->nInset + 1), -(m_pDesk->nInset + 1));
  CRect win;
  GetWindowRect(&win);
  // The window rectangle is turned into client coordinates because the item rectangles are later
  // drawn in those.
  ScreenToClient(&win);
  std::vector<int> widths;
  std::vector<bool> icons;
  CDC* dc = GetDC();
  CFont* old = dc->SelectObject(&m_font);
  for (Item* p : m_items) {
    widths.push_back(dc->GetTextExtent(p->strCaption).cx);
    icons.push_back(p->hIcon != nullptr);
  }
  // The font has to leave the device context before the context is released.
  dc->SelectObject(old);
  ReleaseDC(dc);
  const std::vector<RECT> rects = KrTabDeskItemRects(win, m_nStyle, m_pDesk->nStripHeight, widths, icons);
  for (size_t i = 0; i < m_items.size(); ++i) {
    m_items[i]->rc = rects[i];
    CWnd* pg = m_items[i]->pPage;
    if (pg != nullptr && pg->m_hWnd != nullptr) pg->MoveWindow(&page, TRUE);
  }
}

// Hides the outgoing page, then either starts the slide or shows the new page at once. In the
// slide style the page is shown and moved by DeskSlide, and the activate mode and message are not
// consulted.
void CCoolTabCtrl::DeskSetActivePage(int nIndex) {
  if (nIndex == m_nActive) return;
  if (m_nActive >= 0 && m_nActive < (int)m_items.size()) {
    CWnd* old = m_items[m_nActive]->pPage;
    if (old != nullptr && old->m_hWnd != nullptr) old->ShowWindow(SW_HIDE);
  }
  if (nIndex < 0 || nIndex >= (int)m_items.size()) return;
  m_nActive = nIndex;
  CWnd* page = m_items[nIndex]->pPage;
  if (m_nStyle & KR_TAB_SLIDE) {
    SetTimer(kSlideTimer, 15, nullptr);
  } else {
    const bool show = KrTabDeskShowsPage(m_pDesk->nActivateMode, nIndex);
    if (page != nullptr && page->m_hWnd != nullptr) page->ShowWindow(show ? SW_SHOW : SW_HIDE);
    // The message is posted whether the page was shown or hidden, with the tab index in wParam and
    // the strip's window in lParam.
    if (m_pDesk->nActivateMode != KR_TABDESK_NO_MESSAGE && m_pDesk->hActivateWnd != nullptr && m_pDesk->nActivateMsg != 0)
      ::PostMessageA(m_pDesk->hActivateWnd, m_pDesk->nActivateMsg, (WPARAM)nIndex, (LPARAM)m_hWnd);
  }
  if (m_hWnd != nullptr) Invalidate(TRUE);
}

// One timer step. g_deskTick runs from 10 down to 0, so a slide takes eleven steps; the last puts
// the page on its final rectangle, stops the timer and resets the tick for the next slide.
void CCoolTabCtrl::DeskSlide() {
  if (m_nActive < 0 || m_nActive >= (int)m_items.size()) {
    KillTimer(kSlideTimer);
    return;
  }
  CWnd* page = m_items[m_nActive]->pPage;
  RECT target;
  GetPageRect(&target);
  ::InflateRect(&target, -(m_pDesk->nInset + 1), -(m_pDesk->nInset + 1));
  if (g_deskTick == 10) {
    g_deskStep = (target.right - target.left) / 10;
    // While this is FALSE, OnEraseBkgnd leaves the tab band unfilled, so the moving page does not
    // make it flicker.
    m_pDesk->bDrawing = FALSE;
    if (page != nullptr && page->m_hWnd != nullptr) page->ShowWindow(SW_SHOW);
  }
  const RECT r = KrTabDeskSlideRect(target, g_deskTick, g_deskStep);
  if (page != nullptr && page->m_hWnd != nullptr) page->MoveWindow(&r, TRUE);
  if (g_deskTick <= 0) {
    KillTimer(kSlideTimer);
    m_pDesk->bDrawing = TRUE;
    g_deskTick = 10;
  } else {
    --g_deskTick;
  }
}

// The band the tabs sit in: the strip's foot with tabs at the bottom, else its top.
static RECT DeskTabBand(const RECT& client, UINT style, int stripHeight) {
  RECT band = client;
  if (style & KR_TAB_BOTTOM)
    band.top = band.bottom - stripHeight;
  else
    band.bottom = band.top + stripHeight;
  return band;
}

BOOL CCoolTabCtrl::OnEraseBkgnd(CDC* pDC) {
  if (m_pDesk != nullptr && m_pDesk->bDrawing && pDC != nullptr) {
    CRect client;
    GetClientRect(&client);
    const RECT band = DeskTabBand(client, m_nStyle, m_pDesk->nStripHeight);
    pDC->FillSolidRect(&band, m_pDesk->crBack);
  }
  // TRUE tells Windows the background is done; the area outside the band is left as it is.
  return TRUE;
}

void CCoolTabCtrl::DeskPaint() {
  CPaintDC dc(this);
  CFont* oldFont = dc.SelectObject(&m_font);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(&client);
  const RECT band = DeskTabBand(client, m_nStyle, m_pDesk->nStripHeight);
  dc.FillSolidRect(&band, m_pDesk->crBack);
  // The page frame.
  RECT page;
  GetPageRect(&page);
  {
    CPen pen(PS_SOLID, 1, m_pDesk->crFrame);
    CPen* old = dc.SelectObject(&pen);
    // With the null brush Rectangle draws just the outline and does not paint over the page area.
    HGDIOBJ oldBrush = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
    dc.Rectangle(&page);
    ::SelectObject(dc.GetSafeHdc(), oldBrush);
    // The pen must be deselected before it goes out of scope and its GDI object is deleted.
    dc.SelectObject(old);
    if (m_pDesk->nFrameStyle == 2) {
      CRect inner(page);
      inner.DeflateRect(1, 1);
      dc.Draw3dRect(&inner, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNSHADOW));
    }
  }
  for (int i = 0; i < (int)m_items.size(); ++i) DeskDrawItem(dc, m_items[i], i == m_nActive);
  dc.SetBkMode(oldMode);
  dc.SelectObject(oldFont);
}

void CCoolTabCtrl::DeskDrawItem(CDC& dc, Item* p, BOOL bActive) {
  CRect r(p->rc);
  const KrTabDeskLook& k = *m_pDesk;
  if (m_nStyle & KR_TAB_BOTTOM) {
    CPen frame(PS_SOLID, 1, k.crFrame);
    CPen* oldPen = dc.SelectObject(&frame);
    if (bActive) {
      // Starting two pixels higher lets the active tab cover the page frame's lower line, so tab
      // and page look joined. In a borderless strip 100 high with a band of 23, that line is at y
      // 76, the tab's top is 76 and the fill starts at 74.
      dc.FillSolidRect(CRect(r.left, r.top - 2, r.right, r.bottom), k.crActiveTab);
    } else {
      dc.FillSolidRect(&r, k.crTab);
      r.bottom -= 1;
    }
    dc.FillSolidRect(CRect(r.left, r.top, r.left + 2, r.top + 2), k.crBack);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.left, r.bottom - 2);
    dc.LineTo(r.left + 2, r.bottom);
    dc.LineTo(r.right - 2, r.bottom);
    dc.LineTo(r.right, r.bottom - 2);
    // LineTo leaves out its end point, so aiming at top - 1 is what draws the pixel at r.top.
    dc.LineTo(r.right, r.top - 1);
    dc.SelectObject(oldPen);
  } else {
    KrDrawTopTab(dc, r, bActive, k.crActiveTab, k.crTab, k.crFrame, k.crBack);
  }
  // The caption, cut to the room it has.
  r.right -= 2;
  r.left += 5;
  // The icon gives way first: with 16 pixels or less it is dropped and the caption gets the room.
  if (r.Width() > 16 && p->hIcon != nullptr) {
    ::DrawIconEx(dc.GetSafeHdc(), r.left, r.top + 3, p->hIcon, 16, 16, 0, nullptr, DI_NORMAL);
    r.left += 18;
  }
  if (p->strCaption.IsEmpty()) return;
  r.top += 5;
  const std::string text = KrTabDeskCaption(std::string((LPCSTR)p->strCaption), r.Width(), [&](const std::string& t) {
    return (int)dc.GetTextExtent(CString(t.c_str())).cx;
  });
  dc.SetTextColor(bActive ? k.crActiveText : k.crText);
  dc.DrawText(CString(text.c_str()), &r, DT_SINGLELINE | DT_VCENTER);
}
