// The owner-drawn tab strip of the trend windows and the chart page that holds both minute charts.
#include "KrPath.h"
#include "TrendDraw.h"

using namespace krtrend;
using namespace krdraw;

// Keeps a strip of captioned tabs above or below a set of page windows and shows one page at a
// time. AddPage only collects the pages. CalcItemRects then measures the captions and sets the
// item rectangles that both painting and click testing read, so a layout must follow once pages
// are added. A click goes through SetActivePage, which swaps the visible page, and is then
// reported to the parent. The chart page puts its two charts into such a strip, and its own
// resizing reaches them through the strip. The image button at the end loads its picture and
// counts presses.
BEGIN_MESSAGE_MAP(CCoolTabCtrl_Ex, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {
Rect ToRect(const CRect& r) {
  return Rect{r.left, r.top, r.right, r.bottom};
}
CRect FromRect(const Rect& r) {
  return CRect(r.l, r.t, r.r, r.b);
}
}  // namespace

CCoolTabCtrl_Ex::CCoolTabCtrl_Ex() {}

CCoolTabCtrl_Ex::~CCoolTabCtrl_Ex() {
  // Frees the item records only; the page windows stay with whoever passed them to AddPage.
  for (Item* it : m_items) delete it;
  m_items.clear();
}

LPCSTR CCoolTabCtrl_Ex::ClassName() {
  // MFC derives the class name from these arguments and registers it once, so repeated calls give
  // the same class.
  return AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                             (HBRUSH)::GetStockObject(LTGRAY_BRUSH));
}

BOOL CCoolTabCtrl_Ex::Create(DWORD style, const RECT& rect, CWnd* pParent, UINT nID) {
  // The low five bits of the style carry the tab flags. They are read here and masked off below,
  // so that Windows does not take them for window styles.
  m_nFlags = TabFlags((int)style);
  return CWnd::Create(ClassName(), nullptr, (style & ~0x1Fu) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, pParent, nID);
}

int CCoolTabCtrl_Ex::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_font.CreateFont(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS,
                    DRAFT_QUALITY, VARIABLE_PITCH, "宋体");
  SendMessage(WM_SETFONT, (WPARAM)m_font.GetSafeHandle(), 0);
  return 0;
}

CCoolTabCtrl_Ex::Item* CCoolTabCtrl_Ex::AddPage(CWnd* pWnd, LPCSTR caption) {
  // The items are allocated singly, so the returned pointer stays valid when the vector grows. The
  // rectangle is empty until CalcItemRects runs, and until then no click can hit the tab.
  Item* it = new Item{pWnd, CString(caption ? caption : ""), CRect()};
  m_items.push_back(it);
  if (pWnd && pWnd->m_hWnd && m_hWnd) {
    CRect r;
    GetClientRect(&r);
    if (m_nFlags & kTabTop)
      r.top += 30;
    else
      r.bottom -= 28;
    pWnd->MoveWindow(&r, TRUE);
    pWnd->ShowWindow(SW_HIDE);
  }
  return it;
}

void CCoolTabCtrl_Ex::SetActivePage(int i) {
  if (i == m_nActive) return;
  if (m_nActive >= 0 && m_nActive < (int)m_items.size() && m_items[m_nActive]->pWnd && m_items[m_nActive]->pWnd->m_hWnd)
    m_items[m_nActive]->pWnd->ShowWindow(SW_HIDE);
  if (i >= 0 && i < (int)m_items.size() && m_items[i]->pWnd) {
    m_nActive = i;
    if (m_items[i]->pWnd->m_hWnd) m_items[i]->pWnd->ShowWindow(SW_SHOW);
  }
}

void CCoolTabCtrl_Ex::Relayout() {
  CalcItemRects();
  // The active index starts at -1, so the first layout selects tab 0. Later calls pass the current
  // index, which SetActivePage ignores.
  SetActivePage(m_nActive >= 0 ? m_nActive : 0);
  if (m_hWnd) Invalidate(TRUE);
}

void CCoolTabCtrl_Ex::SetPageCoverMode(int mode) {
  m_nCover = mode;
  CalcItemRects();
  if (m_hWnd) Invalidate(TRUE);
}

void CCoolTabCtrl_Ex::CalcItemRects() {
  if (m_items.empty() || !m_hWnd) return;
  CRect client, win;
  GetClientRect(&client);
  GetWindowRect(&win);
  // Brings the window rectangle into client coordinates, so both rectangles given to LayoutTabs
  // share one origin.
  ScreenToClient(&win);
  std::vector<int> widths;
  CDC* pDC = GetDC();
  for (Item* it : m_items) {
    CSize s = pDC ? pDC->GetTextExtent(it->caption) : CSize(0, 0);
    // Nine pixels of room around the caption: a text 40 wide asks for a tab of 49. The widths must
    // stay in item order, because the layout is read back by the same index.
    widths.push_back(s.cx + 9);
  }
  if (pDC) ReleaseDC(pDC);
  const TabLayout L = LayoutTabs(m_nFlags, ToRect(client), ToRect(win), widths, m_nCover);
  m_rcBand = FromRect(L.band);
  for (size_t k = 0; k < m_items.size(); ++k) {
    m_items[k]->rect = FromRect(L.tabs[k]);
    // Hidden pages are moved too, so switching tabs only has to show and hide.
    if (m_items[k]->pWnd && m_items[k]->pWnd->m_hWnd) {
      CRect p = FromRect(L.pages[k]);
      m_items[k]->pWnd->MoveWindow(&p, TRUE);
    }
  }
}

void CCoolTabCtrl_Ex::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  CalcItemRects();
  Invalidate(TRUE);
}

void CCoolTabCtrl_Ex::OnSizing(UINT side, LPRECT r) {
  CWnd::OnSizing(side, r);
  CalcItemRects();
}

BOOL CCoolTabCtrl_Ex::OnEraseBkgnd(CDC*) {
  // Skips the background erase, since OnPaint fills the whole client area itself; erasing first
  // would flicker.
  return TRUE;
}

void CCoolTabCtrl_Ex::OnLButtonDown(UINT nFlags, CPoint pt) {
  for (size_t k = 0; k < m_items.size(); ++k) {
    if (!m_items[k]->rect.PtInRect(pt)) continue;
    SetActivePage((int)k);
    const CString& c = m_items[k]->caption;
    CWnd* parent = GetParent();
    // Posted, so the parent acts after this handler has returned; a click on the tab already
    // active is reported too. The flag depends on the caption text, so renaming one of these two
    // tabs changes what the parent receives.
    if (parent) parent->PostMessage(WM_KR_TABCLICK, k, (c == "Tick" || c == "分时") ? 1 : 0);
    Invalidate(TRUE);
    break;
  }
  CWnd::OnLButtonDown(nFlags, pt);
}

BOOL CCoolTabCtrl_Ex::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Pages are children of the strip, so their notifications arrive here and are passed up to the
  // strip's parent. The parent's answer is dropped and the result is 0.
  CWnd* parent = GetParent();
  if (parent) parent->SendMessage(WM_NOTIFY, wParam, lParam);
  if (pResult) *pResult = 0;
  return TRUE;
}

void CCoolTabCtrl_Ex::OnPaint() {
  CPaintDC dc(this);
  CKR_MemDC mem(&dc);
  CDC* pDC = &mem;
  CRect c;
  GetClientRect(&c);
  const int saved = pDC->SaveDC();
  pDC->SelectObject(&m_font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->FillSolidRect(&c, RGB(0, 0, 0));
  CPen pen(PS_SOLID, 1, RGB(126, 0, 0));
  pDC->SelectObject(&pen);
  if (m_nFlags & kTabTop)
    HLine(pDC, m_rcBand.left, m_rcBand.right, m_rcBand.bottom);
  else if (m_nFlags & kTabBottom)
    HLine(pDC, m_rcBand.left + 50, m_rcBand.right - 50, m_rcBand.top);
  else
    HLine(pDC, m_rcBand.left, m_rcBand.right, m_rcBand.top);
  for (size_t k = 0; k < m_items.size(); ++k) DrawPageItem((int)k, (int)k == m_nActive, pDC, m_items[k], m_nFlags);
  // Takes the local pen out of the DC before its destructor deletes it.
  pDC->RestoreDC(saved);
}

void CCoolTabCtrl_Ex::DrawPageItem(int index, BOOL active, CDC* pDC, Item* item, int flags) {
  if (!pDC || !item) return;
  TEXTMETRICA tm;
  pDC->GetTextMetrics(&tm);
  const int h = tm.tmHeight;
  const bool top = (flags & kTabTop) != 0;
  CRect r = item->rect;
  if (top) {
    r.top = item->rect.bottom - h - 5;
    r.bottom = item->rect.bottom;
  } else {
    // Always 20 pixels tall, whatever the font: with a text height of 14 and an item bottom of
    // 100, the tab runs from 72 to 92. Clicks are still tested against the full item rectangle.
    r.top = item->rect.bottom - h - 14;
    r.bottom = item->rect.bottom - h + 6;
  }
  if (active) {
    pDC->SetTextColor(RGB(255, 255, 255));
    r.left -= 1;
    if (index == 0) r.right += 1;
    r.bottom += 1;
    Gdiplus::Point pts[6];
    // Two corners are cut by 2 pixels on the side away from the page; the side facing it stays
    // square.
    if (top) {
      pts[0] = Gdiplus::Point(r.left, r.bottom);
      pts[1] = Gdiplus::Point(r.left, r.top + 2);
      pts[2] = Gdiplus::Point(r.left + 2, r.top);
      pts[3] = Gdiplus::Point(r.right - 2, r.top);
      pts[4] = Gdiplus::Point(r.right, r.top + 2);
      pts[5] = Gdiplus::Point(r.right, r.bottom);
    } else {
      pts[0] = Gdiplus::Point(r.left, r.top);
      pts[1] = Gdiplus::Point(r.right, r.top);
      pts[2] = Gdiplus::Point(r.right, r.bottom - 2);
      pts[3] = Gdiplus::Point(r.right - 2, r.bottom);
      pts[4] = Gdiplus::Point(r.left + 2, r.bottom);
      pts[5] = Gdiplus::Point(r.left, r.bottom - 2);
    }
    Gdiplus::GraphicsPath path;
    path.AddPolygon(pts, 6);
    Gdiplus::PathGradientBrush brush(&path);
    brush.SetCenterPoint(Gdiplus::Point(r.left + 2, r.top));
    brush.SetCenterColor(Gdiplus::Color(255, 126, 0, 0));
    // Colour i belongs to polygon point i, so reordering the points moves the shading. A top tab
    // is darkest at its two lower corners, a bottom tab at its left side.
    Gdiplus::Color around[6] = {Gdiplus::Color(255, 95, 0, 0),  Gdiplus::Color(255, 110, 0, 0),
                                Gdiplus::Color(255, 126, 0, 0), Gdiplus::Color(255, 126, 0, 0),
                                Gdiplus::Color(255, 110, 0, 0), Gdiplus::Color(255, 95, 0, 0)};
    INT n = 6;
    brush.SetSurroundColors(around, &n);
    Gdiplus::Graphics g(pDC->m_hDC);
    g.FillPath(&brush, &path);
  } else {
    pDC->SetTextColor(RGB(134, 134, 134));
    CPen pen(PS_SOLID, 1, RGB(134, 134, 134));
    CPen* old = pDC->SelectObject(&pen);
    // With two tabs, a top strip draws the line between the inactive tab and the active one, a
    // bottom strip on the inactive tab's outer side.
    const bool leftEdge = top ? index != 0 : index == 0;
    VLine(pDC, leftEdge ? r.left : r.right, r.top, r.bottom);
    pDC->SelectObject(old);
  }
  if (!item->caption.IsEmpty()) {
    CRect t(r.left, r.top + 3, r.right, r.top + 3 + h);
    pDC->DrawText(item->caption, &t, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
}

// ---- chart page ----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKR_TrendWnd, CWnd)

BEGIN_MESSAGE_MAP(CKR_TrendWnd, CWnd)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CKR_TrendWnd::CKR_TrendWnd() {}

CKR_TrendWnd::~CKR_TrendWnd() {
  // The charts are children of the strip, so they go before it. The handle checks skip windows
  // already destroyed along with their parent.
  if (m_chartBD.m_hWnd) m_chartBD.DestroyWindow();
  if (m_chart.m_hWnd) m_chart.DestroyWindow();
  if (m_tab.m_hWnd) m_tab.DestroyWindow();
}

int CKR_TrendWnd::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  if (!m_tab.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kTabBottom, CRect(10, 10, 10, 10), this,
                    20008))
    return 0;
  // The strip is the parent because it positions its pages in its own client coordinates. The
  // empty size lasts until a layout.
  if (!m_chart.Create(nullptr, "成交量", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_tab, 20009)) return 0;
  if (!m_chartBD.Create(nullptr, "标的", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_tab, 20010)) return 0;
  m_tab.AddPage(&m_chart, "成交量");
  m_tab.AddPage(&m_chartBD, "标的");
  if (m_tab.m_hWnd) {
    m_tab.SetActivePage(0);
    m_tab.Relayout();
  }
  m_chart.ShowWindow(SW_SHOW);
  return 0;
}

void CKR_TrendWnd::OnWindowPosChanged(WINDOWPOS* wp) {
  CWnd::OnWindowPosChanged(wp);
  if (m_tab.m_hWnd) {
    CRect c;
    GetClientRect(&c);
    // Resizing the strip triggers its OnSize, which lays out the tabs and moves both charts.
    m_tab.MoveWindow(&c, TRUE);
  }
}

// ---- image button --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(TrentPngButton, ::PngButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

TrentPngButton::TrentPngButton() {
  m_nTextForm = KR_PNGTEXT_NONE;
}

BOOL TrentPngButton::LoadImage() {
  return LoadImageFrom("config\\icon\\Trend.png");
}

BOOL TrentPngButton::LoadImageFrom(LPCSTR path) {
  wchar_t wide[MAX_PATH] = {0};
  // A null path, or one that does not fit the buffer, becomes an empty string, so no
  // half-converted path is loaded.
  if (path == nullptr || ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) == 0) wide[0] = 0;
  LoadImageFile(wide);
  return m_pImage != nullptr;
}

void TrentPngButton::OnLButtonDown(UINT nFlags, CPoint pt) {
  ++m_nDownCount;
  ::PngButton::OnLButtonDown(nFlags, pt);
}

// The kit turns the double click into a press; it is counted as one here.
void TrentPngButton::OnLButtonDblClk(UINT, CPoint) {
  // Two quick clicks arrive as a button-down and a double click, so the count rises by two.
  ++m_nDownCount;
  Invalidate(TRUE);
  Default();
}
