// The ETF desk's skinned controls on a real display: the ETF picker's drop list (markets, tabs, thumb,
// wheel, a click on a painted row), the image tab strip, the visual manager with image scroll bars,
// the panel base and Enter, and every control still working with the skin folder gone. Screenshots
// of the open picker, the tab strip and a grid with both bars.
#include <string>

#include "EtfDeskTestHost.h"
#include "KrEtfGrids.h"
#include "KrEtfSkin.h"

#define IDD_ETF_TESTPANEL 9101
#define IDC_ETF_TESTEDIT 9102

namespace {

::testing::Environment* const g_skinGdip = ::testing::AddGlobalTestEnvironment(new EtfGdiplusEnvironment);

// 25 Shenzhen ETFs (more than the list shows) and 3 Shanghai ones.
int FixedEtfs(std::vector<etfdesk::EtfPickRow>& rows, int market) {
    rows.clear();
    if (market == 0) {
        for (int i = 0; i < 25; ++i) {
            char code[8], name[32];
            snprintf(code, sizeof code, "1599%02d", i);
            snprintf(name, sizeof name, "\xC9\xEE" "ETF%02d", i);  // 深ETFnn
            rows.push_back({code, name});
        }
    } else if (market == 1) {
        rows.push_back({"510050", "50ETF"});
        rows.push_back({"510300", "300ETF"});
        rows.push_back({"510500", "500ETF"});
    }
    return (int)rows.size();
}

class EtfSkinTest : public KrWindowTest {
protected:
    CEtfTestHost host;
    void SetUp() override {
        KrWindowTest::SetUp();
        ASSERT_TRUE(host.CreateHost("ETF skin", 820, 560));
    }
    void TearDown() override {
        host.DestroyWindow();
        CLMGVisualManager::SetDefaultManager(nullptr);
        etfdesk::ReloadSkinImages(etfdesk::SkinFolder());
        KrWindowTest::TearDown();
    }
    static void Down(HWND h, CPoint p, UINT msg = WM_LBUTTONDOWN, WPARAM keys = MK_LBUTTON) {
        ::SendMessageA(h, msg, keys, MAKELPARAM(p.x, p.y));
    }
    static void Wheel(HWND h, int delta) { ::SendMessageA(h, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)delta), 0); }
    static void PaintNow(HWND h) { ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

    // The picker's whole walk: fill once, market tabs, thumb and wheel, a click on a painted row.
    void PickerWalk(bool shots) {
        LmComboBox combo;
        combo.SetEtfSource(&FixedEtfs);
        ASSERT_TRUE(combo.Create(CBS_DROPDOWN | WS_VISIBLE | WS_TABSTOP, CRect(20, 20, 280, 320), &host, 501));
        ASSERT_TRUE(combo.GetEditBox().m_hWnd);
        EXPECT_EQ(6u, combo.GetEditBox().GetLimitText());
        LmListboxForCombo& list = combo.GetDropList();
        ASSERT_TRUE(list.m_hWnd);

        combo.ShowDropDown(TRUE);
        ASSERT_TRUE(PumpUntil([&] { return combo.GetDroppedState() && ::IsWindowVisible(list.m_hWnd); }, 3000));
        ASSERT_EQ(28, combo.GetCount());
        ASSERT_EQ(2, list.GetGroupCount());
        EXPECT_EQ(25, list.GetGroupItemCount(0));
        EXPECT_EQ(3, list.GetGroupItemCount(1));
        CString first, shanghai;
        combo.GetLBText(0, first);
        combo.GetLBText(25, shanghai);
        EXPECT_STREQ("159900    \xC9\xEE" "ETF00", first.GetString());
        EXPECT_STREQ("510050  50ETF", shanghai.GetString());
        EXPECT_STREQ("\xC9\xEE\xCA\xD0", list.GetItems()[0].group.GetString());   // 深市
        EXPECT_STREQ("\xBB\xA6\xCA\xD0", list.GetItems()[27].group.GetString());  // 沪市
        EXPECT_EQ(0, list.GetSelectedGroup());

        PaintNow(list.m_hWnd);
        CRect rc;
        list.GetClientRect(&rc);
        ASSERT_GT(rc.Height(), 100);
        ASSERT_EQ(2u, list.GetTabRects().size());
        EXPECT_TRUE(list.IsThumbShown());  // 25 x 18 pixels do not fit
        if (shots) {
            EXPECT_TRUE(SaveScreenshot(list.m_hWnd, ShotFile("etfdesk-picker-open.png").c_str()));
        }

        // The wheel: 18 pixels a notch, stopping short of both ends.
        EXPECT_EQ(22, list.GetScrollPosition());
        Wheel(list.m_hWnd, -120);
        EXPECT_EQ(40, list.GetScrollPosition());
        Wheel(list.m_hWnd, 120);
        Wheel(list.m_hWnd, 120);  // 4 would pass the top
        EXPECT_EQ(22, list.GetScrollPosition());
        for (int i = 0; i < 40; ++i) Wheel(list.m_hWnd, -120);
        const int bottom = list.GetScrollPosition();
        EXPECT_LT(bottom, rc.Height() - 20);
        EXPECT_GE(bottom + 18, rc.Height() - 20);
        // The strip: a press moves the thumb there, a drag with the button held follows, a move after the
        // button came up does nothing.
        const int strip = rc.right - 5;
        Down(list.m_hWnd, CPoint(strip, 80));
        EXPECT_EQ(80, list.GetScrollPosition());
        Down(list.m_hWnd, CPoint(strip, 120), WM_MOUSEMOVE, MK_LBUTTON);
        EXPECT_EQ(120, list.GetScrollPosition());
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(strip, 120));
        Down(list.m_hWnd, CPoint(strip, 60), WM_MOUSEMOVE, MK_LBUTTON);
        EXPECT_EQ(120, list.GetScrollPosition());
        PaintNow(list.m_hWnd);

        // The second market's tab switches the group; its three rows fit.
        const CRect tab1 = list.GetTabRects().at(1);
        Down(list.m_hWnd, tab1.CenterPoint());
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(tab1.CenterPoint().x, tab1.CenterPoint().y));
        EXPECT_EQ(1, list.GetSelectedGroup());
        EXPECT_TRUE(::IsWindowVisible(list.m_hWnd));
        PaintNow(list.m_hWnd);
        EXPECT_FALSE(list.IsThumbShown());
        Wheel(list.m_hWnd, 120);  // back towards the top for the rows below
        Down(list.m_hWnd, CPoint(5, 10));  // the tab band: home position, nothing chosen
        EXPECT_EQ(22, list.GetScrollPosition());
        EXPECT_TRUE(combo.GetDroppedState());

        // A click on the second painted row chooses exactly that ETF.
        Down(list.m_hWnd, CPoint(40, etfdesk::kPickFirstRow + 18 + 9));
        EXPECT_EQ(26, combo.GetCurSel());
        EXPECT_FALSE(combo.GetDroppedState());
        EXPECT_STREQ("510300  300ETF", KrWindowTest::TextOf(combo.m_hWnd).GetString());
        EXPECT_EQ(1, host.Count(WM_COMMAND));

        // A second drop adds nothing.
        combo.ShowDropDown(TRUE);
        ASSERT_TRUE(PumpUntil([&] { return combo.GetDroppedState() != FALSE; }, 3000));
        EXPECT_EQ(28, combo.GetCount());
        EXPECT_EQ(1, list.GetSelectedGroup());
        combo.ShowDropDown(FALSE);
        combo.DestroyWindow();
    }

    // The tab strip: a click on a painted tab, the parent's notice, the extra label on tab 0 only.
    void TabWalk(bool shots) {
        LmTabCtrl tabs;
        ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(10, 340, 790, 370), &host, 601));
        const char* titles[] = {"\xBF\xC9\xB3\xB7\xB5\xA5", "\xB5\xB1\xC8\xD5\xCE\xAF\xCD\xD0",
                                "\xB5\xB1\xC8\xD5\xB3\xC9\xBD\xBB", "\xB3\xD6\xB2\xD6"};  // 可撤单 当日委托 当日成交 持仓
        for (int i = 0; i < 4; ++i) tabs.AddTab(i, titles[i], 0);
        EXPECT_EQ(4, tabs.GetItemCount());
        EXPECT_STREQ(titles[2], tabs.GetTabTitle(2).GetString());
        tabs.SetCurSel(0);
        PaintNow(tabs.m_hWnd);
        ASSERT_EQ(4u, tabs.GetTabRects().size());
        EXPECT_FALSE(tabs.GetExtraLabelRect().IsRectEmpty());
        if (shots) {
            EXPECT_TRUE(SaveScreenshot(tabs.m_hWnd, ShotFile("etfdesk-tabs.png").c_str()));
        }

        const CRect r2 = tabs.GetTabRects().at(2);
        host.got.clear();
        Down(tabs.m_hWnd, CPoint(r2.right - 12, r2.top + 5));  // clear of tab 3, which overlaps its last 10 pixels
        EXPECT_EQ(2, tabs.GetCurSel());
        EXPECT_EQ(1, std::count_if(host.got.begin(), host.got.end(), [](const EtfSentMessage& m) {
                      return m.msg == WM_NOTIFY && m.lParam == (LPARAM)TCN_SELCHANGE;
                  }));
        EXPECT_TRUE(tabs.GetExtraLabelRect().IsRectEmpty());
        Down(tabs.m_hWnd, CPoint(2, 2));  // outside every tab
        EXPECT_EQ(2, tabs.GetCurSel());
        const CRect r0 = tabs.GetTabRects().at(0);
        Down(tabs.m_hWnd, CPoint(r0.left + 3, r0.top + 5));
        EXPECT_EQ(0, tabs.GetCurSel());
        EXPECT_FALSE(tabs.GetExtraLabelRect().IsRectEmpty());
        tabs.DestroyWindow();
    }

    // A grid under the module's manager with both scroll bars.
    void GridWithBars(bool shots) {
        CKR_CLMGGridCtrl g;
        ASSERT_TRUE(g.Create(WS_VISIBLE | WS_BORDER, CRect(300, 20, 790, 320), &host, 701));
        g.SetColorTheme(EtfGridColors(), TRUE);
        for (int c = 0; c < 8; ++c) {
            CString t;
            t.Format("\xC1\xD0%d", c);
            g.InsertColumn(c, t, 90);
        }
        for (int i = 0; i < 30; ++i) {
            CLMGGridRow* r = g.CreateRow(8);
            for (int c = 0; c < 8; ++c) r->GetItem(c)->SetValue(COleVariant(i * 10 + c, VT_INT), FALSE);
            g.AddRow(r, FALSE);
        }
        g.AdjustLayout();
        g.Sort(0, FALSE, FALSE);
        PaintNow(g.m_hWnd);
        EXPECT_TRUE(::IsWindowVisible(g.GetScrollBarCtrl(SB_VERT)->m_hWnd));
        EXPECT_TRUE(::IsWindowVisible(g.GetScrollBarCtrl(SB_HORZ)->m_hWnd));
        // The bar still scrolls.
        g.SendMessage(WM_VSCROLL, SB_LINEDOWN, (LPARAM)g.GetScrollBarCtrl(SB_VERT)->m_hWnd);
        EXPECT_EQ(1, g.GetTopRow());
        if (shots) {
            EXPECT_TRUE(SaveScreenshot(g.m_hWnd, ShotFile("etfdesk-grid-bars.png").c_str()));
        }
        g.DestroyWindow();
    }
};

TEST_F(EtfSkinTest, ThemeManagerColoursAndImages) {
    for (int i = 0; i < etfdesk::kSkinImageCount; ++i)
        EXPECT_TRUE(etfdesk::GetSkinImage((etfdesk::SkinImageId)i)) << etfdesk::SkinFileName((etfdesk::SkinImageId)i);
    etfdesk::SkinImage tab = etfdesk::GetSkinImage(etfdesk::kSkinTab);
    ASSERT_TRUE(tab);
    EXPECT_GE((int)tab->GetWidth(), 40);
    EXPECT_GE((int)tab->GetHeight(), 25);
    EXPECT_EQ(10u, etfdesk::GetSkinImage(etfdesk::kSkinThumbV)->GetWidth());

    CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(LmWinThemeManager));
    LmWinThemeManager* vm = dynamic_cast<LmWinThemeManager*>(CLMGVisualManager::GetInstance());
    ASSERT_TRUE(vm);
    EXPECT_EQ(ETF_DLG_BACK, globalData.clrDlgBack);
    LOGBRUSH lb = {};
    ::GetObjectA(globalData.brDlgBack.m_hObject, sizeof lb, &lb);
    EXPECT_EQ(ETF_DLG_BACK, lb.lbColor);
    EXPECT_EQ(&globalData.brDlgBack, &vm->GetDlgBackBrush(nullptr));
    vm->OnUpdateSystemColors();
    if (globalData.m_nBitsPerPixel >= 9 && !globalData.IsHighContrastMode()) {
        EXPECT_EQ(RGB(255, 239, 187), vm->m_clrHighlight);
        EXPECT_EQ(RGB(229, 195, 101), vm->m_clrHighlightBorder);
    }
    EXPECT_EQ(ETF_DLG_BACK, globalData.clrDlgBack);  // the system colours do not take it back
    GridWithBars(true);
}

TEST_F(EtfSkinTest, PickerListsMarketsScrollsAndChoosesThePaintedRow) {
    CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(LmWinThemeManager));
    PickerWalk(true);
}

TEST_F(EtfSkinTest, TabStripSelectsByPaintedTabs) {
    CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(LmWinThemeManager));
    TabWalk(true);
}

TEST_F(EtfSkinTest, WithoutTheSkinFolderEverythingStillWorks) {
    const std::string empty = FreshTempFolder("etfdesk-noskin");
    etfdesk::ReloadSkinImages(empty.c_str());
    for (int i = 0; i < etfdesk::kSkinImageCount; ++i) EXPECT_FALSE(etfdesk::GetSkinImage((etfdesk::SkinImageId)i));
    CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(LmWinThemeManager));
    PickerWalk(false);
    TabWalk(false);
    GridWithBars(false);
    RemoveFolder(empty);
}

class CTestPanel : public LmDialog {
public:
    int oks = 0, marks = 0;
    CTestPanel() : LmDialog(IDD_ETF_TESTPANEL) {}
    void OnOK() override { ++oks; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP) ++marks;
        return LmDialog::WindowProc(message, wParam, lParam);
    }
};

TEST_F(EtfSkinTest, EnterNeitherClosesAPanelNorPressesItsDefaultButton) {
    CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(LmWinThemeManager));
    CTestPanel panel;
    ASSERT_TRUE(panel.Create(IDD_ETF_TESTPANEL, &host));
    panel.ShowWindow(SW_SHOW);
    HWND edit = ::GetDlgItem(panel.m_hWnd, IDC_ETF_TESTEDIT);
    ASSERT_TRUE(edit);
    ::SetFocus(edit);
    struct Case {
        HWND target;
        UINT msg;
    } cases[] = {{edit, WM_KEYDOWN}, {edit, WM_CHAR}, {panel.m_hWnd, WM_KEYDOWN}, {::GetDlgItem(panel.m_hWnd, IDOK), WM_KEYDOWN}};
    int n = 0;
    for (const Case& c : cases) {
        ::PostMessageA(c.target, c.msg, VK_RETURN, 1);
        ::PostMessageA(panel.m_hWnd, WM_APP, 0, 0);  // behind the key in the queue
        ++n;
        ASSERT_TRUE(PumpUntil([&] { return panel.marks == n; }, 3000));
        EXPECT_EQ(0, panel.oks);
        EXPECT_TRUE(::IsWindowVisible(panel.m_hWnd));
    }
    // Other keys pass.
    TypeText(edit, "51");
    ::PostMessageA(panel.m_hWnd, WM_APP, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return panel.marks == n + 1; }, 3000));
    EXPECT_STREQ("51", TextOf(edit).GetString());
    // A SysLink child is drawn in the dialog colour, on a brush of its own: the link control deletes the
    // brush it is given once it has painted, and the shared dialog brush must outlive it.
    HWND link = ::GetDlgItem(panel.m_hWnd, 9103);
    if (link) {
        HDC dc = ::GetDC(link);
        HBRUSH br = (HBRUSH)::SendMessageA(panel.m_hWnd, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)link);
        ::ReleaseDC(link, dc);
        LOGBRUSH lb = {};
        ASSERT_EQ(int(sizeof lb), ::GetObjectA(br, sizeof lb, &lb));
        EXPECT_EQ(globalData.clrDlgBack, lb.lbColor);
        EXPECT_NE((HBRUSH)globalData.brDlgBack.m_hObject, br);
        ::RedrawWindow(link, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        LOGBRUSH shared = {};
        EXPECT_EQ(int(sizeof shared), ::GetObjectA(globalData.brDlgBack.m_hObject, sizeof shared, &shared));
    }
    panel.DestroyWindow();
}

}  // namespace
