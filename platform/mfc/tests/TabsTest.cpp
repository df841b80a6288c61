// The tab control with child-window pages: pages placed under the tabs on top, one page shown at a time,
// the owner told of a change (by a click too), colours and switches kept.
#include "KrAfxTabs.h"
#include "KrWindowTest.h"

#include <vector>

namespace {

class CTabOwner : public CWnd {
public:
    std::vector<int> changes;
    LRESULT OnChangeActiveTab(WPARAM wParam, LPARAM) {
        changes.push_back((int)wParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTabOwner, CWnd)
    ON_REGISTERED_MESSAGE(AFX_WM_CHANGE_ACTIVE_TAB, OnChangeActiveTab)
END_MESSAGE_MAP()

// A page that counts the times it was shown.
class CPage : public CWnd {
public:
    int shown = 0;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus) {
        CWnd::OnShowWindow(bShow, nStatus);
        if (bShow) ++shown;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPage, CWnd)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

class TabsTest : public KrWindowTest {};

TEST_F(TabsTest, PagesUnderTopTabsOneShownOwnerToldOfChanges) {
    CTabOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "页签", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(20, 20, 420, 320), nullptr, 0));
    CMFCTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(CMFCTabCtrl::STYLE_3D, CRect(0, 0, 300, 200), &owner, 32000, CMFCTabCtrl::LOCATION_TOP));
    EXPECT_EQ(-1, tabs.GetActiveTab());
    CPage pages[3];
    const char* names[3] = {"未完成", "委托", "成交"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pages[i].Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &tabs, 100 + i));
        tabs.AddTab(&pages[i], names[i], (UINT)-1, TRUE);
    }
    EXPECT_EQ(3, tabs.GetTabsNum());
    EXPECT_EQ(0, tabs.GetActiveTab());
    EXPECT_TRUE(tabs.IsTabDetachable(1));
    CString label;
    ASSERT_TRUE(tabs.GetTabLabel(2, label));
    EXPECT_STREQ("成交", (LPCSTR)label);
    EXPECT_TRUE(pages[0].IsWindowVisible());
    EXPECT_FALSE(pages[1].IsWindowVisible());
    CRect page;
    pages[0].GetWindowRect(&page);
    tabs.ScreenToClient(&page);
    EXPECT_EQ(CMFCTabCtrl::kTabHeight + 1, page.top) << "under the tabs, inside the frame";
    EXPECT_EQ(299, page.right) << "inside the frame";
    EXPECT_TRUE(owner.changes.empty()) << "adding the first page is no change";

    const int shownBefore = pages[2].shown;  // its creation as a visible window counts too
    ASSERT_TRUE(tabs.SetActiveTab(2));
    EXPECT_TRUE(pages[2].IsWindowVisible());
    EXPECT_FALSE(pages[0].IsWindowVisible());
    EXPECT_EQ(shownBefore + 1, pages[2].shown) << "a page hears that it is shown";
    EXPECT_EQ(tabs.GetActiveWnd(), &pages[2]);
    EXPECT_FALSE(tabs.SetActiveTab(3));
    EXPECT_TRUE(tabs.SetActiveTab(2)) << "the same tab again";
    ASSERT_EQ(1u, owner.changes.size()) << "told once per change";
    EXPECT_EQ(2, owner.changes[0]);

    // A click on the second tab activates it.
    CRect r;
    ASSERT_TRUE(tabs.GetTabRect(1, r));
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(1, tabs.GetTabFromPoint(r.CenterPoint()));
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
    tabs.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
    EXPECT_EQ(1, tabs.GetActiveTab());
    ASSERT_EQ(2u, owner.changes.size());
    EXPECT_EQ(1, owner.changes[1]);

    // Colours: automatic with one colour, a tab's own wins; switches kept.
    CArray<COLORREF, COLORREF> colours;
    colours.Add(RGB(158, 181, 196));
    tabs.EnableAutoColor(TRUE);
    tabs.SetAutoColors(colours);
    tabs.SetTabBkColor(1, RGB(255, 255, 255));
    EXPECT_EQ(RGB(255, 255, 255), tabs.GetTabBkColor(1));
    EXPECT_EQ((COLORREF)-1, tabs.GetTabBkColor(0));
    EXPECT_TRUE(tabs.IsAutoColor());
    tabs.EnableActiveTabCloseButton(FALSE);
    tabs.SetDrawFrame(TRUE);
    EXPECT_FALSE(tabs.IsActiveTabCloseButton());
    EXPECT_TRUE(tabs.IsDrawFrame());

    // Resizing keeps the page filling the area under the tabs.
    tabs.MoveWindow(0, 0, 360, 240);
    pages[1].GetWindowRect(&page);
    tabs.ScreenToClient(&page);
    EXPECT_EQ(359, page.right);
    EXPECT_EQ(239, page.bottom);
    for (CPage& p : pages) p.DestroyWindow();
    tabs.DestroyWindow();
    owner.DestroyWindow();
}

}  // namespace
