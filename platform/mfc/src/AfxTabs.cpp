// The tab control with child-window pages.
#include "KrAfxTabs.h"

// Shows one page window at a time and draws a strip of labelled tabs beside it. AddTab and
// SetActiveTab change the shared tab list and active index, PlacePages then gives the page windows
// the area GetPageRect leaves free, and OnPaint draws the strip. Drawing and hit testing both take
// a tab's rectangle from GetTabRect, so they agree. A click goes through GetTabFromPoint to
// SetActiveTab, which sends the registered message to the parent when the active tab changes. Tabs
// can be added before the control has a window; placement then waits for OnSize.
const UINT AFX_WM_CHANGE_ACTIVE_TAB = ::RegisterWindowMessageA("AFX_WM_CHANGE_ACTIVE_TAB");

IMPLEMENT_DYNCREATE(CMFCTabCtrl, CWnd)

BEGIN_MESSAGE_MAP(CMFCTabCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CMFCTabCtrl::CMFCTabCtrl()
    : m_nActive(-1), m_style(STYLE_3D), m_location(LOCATION_BOTTOM), m_bCloseButton(FALSE),
      m_bDocumentsMenu(FALSE), m_bDrawFrame(TRUE), m_bAutoColor(FALSE) {}

CMFCTabCtrl::~CMFCTabCtrl() {}

BOOL CMFCTabCtrl::Create(Style style, const RECT& rect, CWnd* pParentWnd, UINT nID, Location location,
                         BOOL bCloseBtn) {
    // Stored before the window is created: creation sends WM_SIZE, and OnSize then places the
    // pages by m_location.
    m_style = style;
    m_location = location;
    m_bCloseButton = bCloseBtn;
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, pParentWnd, nID);
}

// Keeps the pointer as given, and nothing here deletes a page, so the caller must keep it alive
// while its tab exists. A null label becomes an empty one.
void CMFCTabCtrl::AddTab(CWnd* pTabWnd, LPCSTR lpszTabLabel, UINT, BOOL bDetachable) {
    if (!pTabWnd) return;
    m_tabs.push_back(Tab{pTabWnd, lpszTabLabel ? lpszTabLabel : "", bDetachable, (COLORREF)-1});
    // The first tab becomes active without a change message; a later one gets an index above
    // m_nActive and starts hidden.
    if (m_nActive < 0) m_nActive = 0;
    PlacePages();
    if (pTabWnd->GetSafeHwnd()) pTabWnd->ShowWindow((int)m_tabs.size() - 1 == m_nActive ? SW_SHOW : SW_HIDE);
    if (m_hWnd) Invalidate();
}

BOOL CMFCTabCtrl::SetActiveTab(int iTab) {
    if (iTab < 0 || iTab >= (int)m_tabs.size()) return FALSE;
    // Compared before m_nActive is overwritten: choosing the active tab again places and shows its
    // page but sends no message.
    const bool changed = iTab != m_nActive;
    m_nActive = iTab;
    for (int i = 0; i < (int)m_tabs.size(); ++i)
        if (m_tabs[i].wnd && m_tabs[i].wnd->GetSafeHwnd() && i != iTab) m_tabs[i].wnd->ShowWindow(SW_HIDE);
    PlacePages();
    if (CWnd* w = m_tabs[iTab].wnd)
        if (w->GetSafeHwnd()) w->ShowWindow(SW_SHOW);
    if (m_hWnd) Invalidate();
    // Sent last, so the parent's handler already sees the new page in place. wParam is the tab
    // index, lParam this control.
    if (changed && m_hWnd)
        if (CWnd* owner = GetParent()) owner->SendMessage(AFX_WM_CHANGE_ACTIVE_TAB, (WPARAM)iTab, (LPARAM)this);
    return TRUE;
}

CWnd* CMFCTabCtrl::GetTabWnd(int iTab) const {
    return iTab >= 0 && iTab < (int)m_tabs.size() ? m_tabs[iTab].wnd : nullptr;
}

BOOL CMFCTabCtrl::GetTabLabel(int iTab, CString& label) const {
    if (iTab < 0 || iTab >= (int)m_tabs.size()) return FALSE;
    label = m_tabs[iTab].label.c_str();
    return TRUE;
}

BOOL CMFCTabCtrl::IsTabDetachable(int iTab) const {
    return iTab >= 0 && iTab < (int)m_tabs.size() && m_tabs[iTab].detachable;
}

void CMFCTabCtrl::SetTabBkColor(int iTab, COLORREF color) {
    if (iTab < 0 || iTab >= (int)m_tabs.size()) return;
    m_tabs[iTab].back = color;
    if (m_hWnd) Invalidate();
}

COLORREF CMFCTabCtrl::GetTabBkColor(int iTab) const {
    return iTab >= 0 && iTab < (int)m_tabs.size() ? m_tabs[iTab].back : (COLORREF)-1;
}

void CMFCTabCtrl::SetAutoColors(const CArray<COLORREF, COLORREF>& colors) {
    m_autoColors.clear();
    for (INT_PTR i = 0; i < colors.GetSize(); ++i) m_autoColors.push_back(colors[i]);
    if (m_hWnd) Invalidate();
}

// Expects a valid index. The palette repeats: with 3 automatic colours, tab 4 takes colour 4 % 3 =
// 1. A stored (COLORREF)-1 means the tab has no colour of its own.
COLORREF CMFCTabCtrl::ShownColor(int iTab) const {
    if (m_tabs[iTab].back != (COLORREF)-1) return m_tabs[iTab].back;
    if (m_bAutoColor && !m_autoColors.empty()) return m_autoColors[(size_t)iTab % m_autoColors.size()];
    return ::GetSysColor(COLOR_BTNFACE);
}

void CMFCTabCtrl::GetPageRect(CRect& rect) const {
    rect.SetRectEmpty();
    if (!m_hWnd) return;
    GetClientRect(&rect);
    const int inset = m_bDrawFrame ? 1 : 0;
    if (m_location == LOCATION_TOP)
        rect.top += kTabHeight;
    else
        rect.bottom -= kTabHeight;
    rect.DeflateRect(inset, inset);
    // A control smaller than its strip and frame would give a negative size; the page gets zero
    // size instead.
    if (rect.bottom < rect.top) rect.bottom = rect.top;
    if (rect.right < rect.left) rect.right = rect.left;
}

// Each tab starts where the one before ends, so all widths up to iTab are measured. Texts 40 and
// 30 pixels wide put tab 0 at x 2 to 66 and tab 1 at 66 to 120.
BOOL CMFCTabCtrl::GetTabRect(int iTab, CRect& rect) const {
    rect.SetRectEmpty();
    if (!m_hWnd || iTab < 0 || iTab >= (int)m_tabs.size()) return FALSE;
    CRect client;
    GetClientRect(&client);
    HDC dc = ::GetDC(m_hWnd);
    // Must be the font OnPaint selects, or labels would not fit the rectangles measured here.
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    int x = 2;
    for (int i = 0; i <= iTab; ++i) {
        SIZE sz = {0, 0};
        ::GetTextExtentPoint32A(dc, m_tabs[i].label.c_str(), (int)m_tabs[i].label.size(), &sz);
        const int w = sz.cx + 24;
        if (i == iTab) {
            const int top = m_location == LOCATION_TOP ? 0 : client.bottom - kTabHeight;
            rect.SetRect(x, top, x + w, top + kTabHeight);
        }
        x += w;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return TRUE;
}

// PtInRect leaves out the right edge, so a point on the border of two tabs belongs to the
// right-hand one.
int CMFCTabCtrl::GetTabFromPoint(CPoint pt) const {
    for (int i = 0; i < (int)m_tabs.size(); ++i) {
        CRect r;
        if (GetTabRect(i, r) && r.PtInRect(pt)) return i;
    }
    return -1;
}

void CMFCTabCtrl::PlacePages() {
    if (!m_hWnd) return;
    CRect page;
    GetPageRect(page);
    // Hidden pages are placed too, so a page already has its size when it is shown.
    for (int i = 0; i < (int)m_tabs.size(); ++i) {
        CWnd* w = m_tabs[i].wnd;
        if (!w || !w->GetSafeHwnd()) continue;
        // Visibility goes through ShowWindow, so a page hears WM_SHOWWINDOW when it is shown.
        w->SetWindowPos(nullptr, page.left, page.top, page.Width(), page.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CMFCTabCtrl::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    PlacePages();
    Invalidate();
}

BOOL CMFCTabCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CMFCTabCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRect strip = client;
    if (m_location == LOCATION_TOP)
        strip.bottom = strip.top + kTabHeight;
    else
        strip.top = strip.bottom - kTabHeight;
    dc.FillSolidRect(&strip, ::GetSysColor(COLOR_BTNFACE));
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_BTNSHADOW);
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < (int)m_tabs.size(); ++i) {
        CRect r;
        GetTabRect(i, r);
        // Inactive tabs are drawn two pixels shorter on the side away from the page; their click
        // area keeps the full height.
        if (i != m_nActive) {
            if (m_location == LOCATION_TOP)
                r.top += 2;
            else
                r.bottom -= 2;
        }
        dc.FillSolidRect(&r, ShownColor(i));
        if (m_style != STYLE_FLAT)
            dc.Draw3dRect(&r, light, dark);
        else
            dc.Draw3dRect(&r, dark, dark);
        dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        dc.DrawText(m_tabs[i].label.c_str(), (int)m_tabs[i].label.size(), &r,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (oldFont) ::SelectObject(dc.m_hDC, oldFont);
    CRect page;
    GetPageRect(page);
    if (m_bDrawFrame) {
        // GetPageRect left one pixel on each side for the frame; growing the page by one puts the
        // line there.
        page.InflateRect(1, 1);
        dc.Draw3dRect(&page, dark, dark);
    }
    if (m_tabs.empty()) {
        page.DeflateRect(1, 1);
        dc.FillSolidRect(&page, ::GetSysColor(COLOR_WINDOW));
    }
}

void CMFCTabCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
    const int hit = GetTabFromPoint(point);
    if (hit >= 0) SetActiveTab(hit);
    CWnd::OnLButtonDown(nFlags, point);
}
