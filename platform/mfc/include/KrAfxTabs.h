// KrAfxTabs.h - a tab control that holds its pages as child windows (CMFCTabCtrl), with tabs drawn on
// top or at the bottom, per-tab background colours, automatic colours and a frame. Pages are not dragged
// out: the detachable flag of AddTab and the tab-documents menu switch are kept, nothing more.
#pragma once

#include <string>
#include <vector>

#include "KrAfx.h"

// Sent to the owner when the active tab changed: wParam the new tab, lParam the tab control.
KRAFX_API extern const UINT AFX_WM_CHANGE_ACTIVE_TAB;

class KRAFX_API CMFCTabCtrl : public CWnd {
    DECLARE_DYNCREATE(CMFCTabCtrl)
public:
    enum Style { STYLE_3D = 0, STYLE_FLAT = 1, STYLE_FLAT_SHARED_HORZ_SCROLL = 2, STYLE_3D_SCROLLED = 3,
                 STYLE_3D_ONENOTE = 4, STYLE_3D_VS2005 = 5, STYLE_3D_ROUNDED = 6, STYLE_3D_ROUNDED_SCROLL = 7 };
    enum Location { LOCATION_BOTTOM = 0, LOCATION_TOP = 1 };
    enum { kTabHeight = 22 };

    CMFCTabCtrl();
    ~CMFCTabCtrl() override;

    BOOL Create(Style style, const RECT& rect, CWnd* pParentWnd, UINT nID, Location location = LOCATION_BOTTOM,
                BOOL bCloseBtn = FALSE);

    // Adds a page (a child window of this control); the first page becomes active.
    void AddTab(CWnd* pTabWnd, LPCSTR lpszTabLabel, UINT uiImageId = (UINT)-1, BOOL bDetachable = TRUE);
    int GetTabsNum() const { return (int)m_tabs.size(); }
    int GetActiveTab() const { return m_nActive; }
    // Shows page i and hides the others; the owner hears of it (AFX_WM_CHANGE_ACTIVE_TAB) when it changed.
    BOOL SetActiveTab(int iTab);
    CWnd* GetTabWnd(int iTab) const;
    CWnd* GetActiveWnd() const { return GetTabWnd(m_nActive); }
    BOOL GetTabLabel(int iTab, CString& label) const;
    BOOL IsTabDetachable(int iTab) const;
    // The tab's rectangle in client coordinates (empty for an unknown tab).
    BOOL GetTabRect(int iTab, CRect& rect) const;
    // The tab under a client point, -1 for none.
    int GetTabFromPoint(CPoint pt) const;

    // Colours: a tab's own background wins; else, with automatic colours on, the colours in turn.
    void SetTabBkColor(int iTab, COLORREF color = (COLORREF)-1);
    COLORREF GetTabBkColor(int iTab) const;
    void EnableAutoColor(BOOL bEnable = TRUE) { m_bAutoColor = bEnable; }
    void SetAutoColors(const CArray<COLORREF, COLORREF>& colors);
    BOOL IsAutoColor() const { return m_bAutoColor; }

    void EnableActiveTabCloseButton(BOOL bEnable = TRUE) { m_bCloseButton = bEnable; }
    BOOL IsActiveTabCloseButton() const { return m_bCloseButton; }
    void EnableTabDocumentsMenu(BOOL bEnable = TRUE) { m_bDocumentsMenu = bEnable; }
    void SetDrawFrame(BOOL bDraw = TRUE) { m_bDrawFrame = bDraw; }
    BOOL IsDrawFrame() const { return m_bDrawFrame; }
    Location GetLocation() const { return m_location; }
    Style GetStyle3D() const { return m_style; }

    // The area the pages take (client coordinates).
    void GetPageRect(CRect& rect) const;

protected:
    struct Tab {
        CWnd* wnd;
        std::string label;
        BOOL detachable;
        COLORREF back;  // (COLORREF)-1: none of its own
    };
    void PlacePages();
    COLORREF ShownColor(int iTab) const;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    std::vector<Tab> m_tabs;
    std::vector<COLORREF> m_autoColors;
    int m_nActive;
    Style m_style;
    Location m_location;
    BOOL m_bCloseButton, m_bDocumentsMenu, m_bDrawFrame, m_bAutoColor;
};
