// The label on real windows: flashing by its timer, the link click through the shell hook, the hover
// colour, fonts and copies.
#include <string>
#include <vector>

#include "ListTestKit.h"

namespace {

// Runs the label control on a real host window and judges it by its painted pixels, its getters
// and the messages its parent receives. Opening a link goes through a hook that writes the file
// name into this list instead of starting a program. Timer ticks are posted by hand and the tests
// wait for the phase to change, so they don't depend on a real interval. Exact colours are
// counted, which is why the tests give text and background plain, distinct colours.
std::vector<std::string> g_opened;

class LabelTest : public KrWindowTest {
protected:
    void SetUp() override {
        KrWindowTest::SetUp();
        // The list is global and outlives a test, so each one starts by emptying it.
        g_opened.clear();
        // The lambda captures nothing, so it can only record into a global. It stays installed
        // until TearDown takes it out.
        AfxSetShellOpenHook([](LPCSTR, LPCSTR file, int) -> BOOL {
            g_opened.push_back(file);
            return TRUE;
        });
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "标签测试", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 460, 260),
                                   nullptr, 0));
    }
    void TearDown() override {
        AfxSetShellOpenHook(nullptr);
        host_.DestroyWindow();
        KrWindowTest::TearDown();
    }
    // Pixels of the given colour in the label's client area, as painted.
    static int PixelsOf(CWnd& w, COLORREF c) {
        // Paints at once, so the pixels read below show the label's present state and not an
        // earlier one.
        w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        CRect rc;
        w.GetClientRect(&rc);
        HDC dc = ::GetDC(w.m_hWnd);
        int n = 0;
        for (int y = 0; y < rc.Height(); ++y)
            for (int x = 0; x < rc.Width(); ++x) n += ::GetPixel(dc, x, y) == c;
        ::ReleaseDC(w.m_hWnd, dc);
        return n;
    }
    // Also records the messages it gets; the link test counts its WM_COMMANDs.
    CListHost host_;
};

TEST_F(LabelTest, TextFlashesEveryOtherTimerTick) {
    CKR_Com_Label label;
    ASSERT_TRUE(label.Create("涨停 10.25", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 40), &host_, 2001));
    label.SetBkColor(RGB(255, 255, 255));
    label.SetTextColor(RGB(200, 0, 0));
    EXPECT_TRUE(label.SetFontSize(20));
    // Smoothed glyph edges have mixed colours and don't count, so the test asks for more than 10
    // exact pixels and not for a certain number.
    EXPECT_GT(PixelsOf(label, RGB(200, 0, 0)), 10) << "no flashing: the text shows";

    EXPECT_FALSE(label.SetFlashType(5));
    EXPECT_EQ(3, label.GetFlashType());
    EXPECT_TRUE(label.SetFlashType(1));
    // A minute is far longer than the test should take, so the phase changes by the posted ticks
    // and not by the timer itself.
    EXPECT_TRUE(label.StartFlash(60000));
    EXPECT_TRUE(label.IsFlashTimerRunning());
    std::vector<bool> shown;
    for (int tick = 0; tick < 4; ++tick) {
        // Sampled before the tick is posted: the first entry is the phase the label starts in,
        // with the text hidden, and three of the four ticks show in the later entries.
        shown.push_back(PixelsOf(label, RGB(200, 0, 0)) > 10);
        label.PostMessage(WM_TIMER, KR_LABEL_FLASH_TIMER);
        bool phase = label.GetFlashPhase();
        // Waits until the tick is handled; otherwise the next sample could still see the old
        // phase.
        PumpUntil([&] { return label.GetFlashPhase() != phase; }, 2000);
    }
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), shown);

    // The background kind swaps the fill, the text stays.
    EXPECT_TRUE(label.SetFlashType(2));
    // The phase is read and not assumed, since the ticks above have already moved it.
    bool phase = label.GetFlashPhase();
    EXPECT_EQ(phase, PixelsOf(label, RGB(255, 255, 255)) > 0) << "the fill shows only in the phase on";
    label.PostMessage(WM_TIMER, KR_LABEL_FLASH_TIMER);
    PumpUntil([&] { return label.GetFlashPhase() != phase; }, 2000);
    EXPECT_EQ(!phase, PixelsOf(label, RGB(255, 255, 255)) > 0);
    EXPECT_GT(PixelsOf(label, RGB(200, 0, 0)), 10) << "the text stays";
    label.StopFlash();
    EXPECT_FALSE(label.IsFlashTimerRunning());
    label.DestroyWindow();
}

// A text with a line break shows as two lines (drawn on one line the break would show as a box and the second
// line would run off the label's right edge).
TEST_F(LabelTest, ATextOfTwoLinesShowsBoth) {
    CKR_Com_Label label;
    ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 60), &host_, 2002));
    label.SetBkColor(RGB(255, 255, 255));
    label.SetTextColor(RGB(200, 0, 0));
    // The rows of the label holding some of the text, and the rightmost column.
    auto extent = [&](int* right) {
        label.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        CRect rc;
        label.GetClientRect(&rc);
        HDC dc = ::GetDC(label.m_hWnd);
        int rows = 0;
        *right = 0;
        for (int y = 0; y < rc.Height(); ++y) {
            bool any = false;
            for (int x = 0; x < rc.Width(); ++x)
                if (::GetPixel(dc, x, y) == RGB(200, 0, 0)) {
                    any = true;
                    if (x > *right) *right = x;
                }
            // Adds 1 for a pixel row that holds any text colour, so the sum is the height of the
            // inked rows without the gaps between them.
            rows += any;
        }
        ::ReleaseDC(label.m_hWnd, dc);
        return rows;
    };
    int oneRight = 0, twoRight = 0;
    label.SetText("当前无行情数据");
    const int one = extent(&oneRight);
    label.SetText("当前无行情数据\n当前无行情数据");
    const int two = extent(&twoRight);
    // Fewer than five rows would mean the text was hardly drawn, and the comparison below would
    // prove nothing.
    ASSERT_GT(one, 4);
    // If one line inks 12 rows, two lines must ink at least 23; one row is allowed for rounding.
    EXPECT_GE(two, one * 2 - 1) << "a second row of text";
    EXPECT_LE(twoRight, oneRight + 1) << "one line's width";
    label.DestroyWindow();
}

TEST_F(LabelTest, LinkOpensOnlyWebAddressesAndAlwaysTellsTheParent) {
    CKR_Com_Label label;
    ASSERT_TRUE(label.Create("https://example.invalid/help", WS_CHILD | WS_VISIBLE, CRect(10, 50, 300, 70), &host_, 2002));
    // IDC_HAND is a resource number in the form of a pointer, so it goes through UINT_PTR before
    // it is narrowed to UINT.
    label.SetLink(true, (UINT)(UINT_PTR)IDC_HAND, 777);
    EXPECT_TRUE(label.IsLink());
    EXPECT_TRUE(label.IsFontUnderline());
    // A static control reports clicks to its parent only with SS_NOTIFY, so SetLink has to switch
    // it on.
    EXPECT_TRUE(label.GetStyle() & SS_NOTIFY);
    Click(label.m_hWnd, 5, 5);
    PumpUntil([&] { return host_.Count(WM_COMMAND) > 0; }, 2000);
    ASSERT_EQ(1u, g_opened.size());
    EXPECT_EQ("https://example.invalid/help", g_opened[0]);
    // The low word is the command number given to SetLink, 777, and not the label's control id,
    // 2002.
    EXPECT_EQ(777u, LOWORD(host_.Last(WM_COMMAND)->w));

    // The scheme is matched without regard to case. Paths, other schemes and an empty text open
    // nothing, yet the parent still hears of the click.
    struct Case {
        const char* text;
        bool opens;
    } cases[] = {{"http://example.invalid", true},
                 {"HTTPS://EXAMPLE.INVALID", true},
                 {"C:\\Windows\\notepad.exe", false},
                 {"file:///C:/x.txt", false},
                 {"mailto:a@example.invalid", false},
                 {"", false}};
    for (const Case& c : cases) {
        // Both counts go on growing over the cases, so each case compares with the values taken
        // just before its click.
        size_t opened = g_opened.size();
        int told = host_.Count(WM_COMMAND);
        label.SetText(c.text);
        Click(label.m_hWnd, 5, 5);
        // The command comes whether or not anything opens, which gives the cases that open nothing
        // a definite end to their wait.
        PumpUntil([&] { return host_.Count(WM_COMMAND) > told; }, 2000);
        EXPECT_EQ(told + 1, host_.Count(WM_COMMAND)) << c.text;
        EXPECT_EQ(opened + (c.opens ? 1 : 0), g_opened.size()) << c.text;
    }
    // The mouse over a link turns its text red.
    EXPECT_NE(RGB(255, 0, 0), label.GetTextColor());
    label.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(RGB(255, 0, 0), label.GetTextColor());
    // Off again: no command, no cursor.
    label.SetLink(false, 0, 0);
    EXPECT_FALSE(label.GetStyle() & SS_NOTIFY);
    int told = host_.Count(WM_COMMAND);
    // Sent straight to the label, so it arrives even without SS_NOTIFY; the unchanged count shows
    // that the label itself stays silent.
    label.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    // Lets a command that was posted and not sent reach the host before the count is compared.
    PumpFor(0);
    EXPECT_EQ(told, host_.Count(WM_COMMAND));
    label.DestroyWindow();
}

TEST_F(LabelTest, FontsColoursAndCopies) {
    // This label never gets a window: its fonts, colours and link settings must work before
    // Create.
    CKR_Com_Label a;
    EXPECT_EQ(nullptr, a.GetLabelFont()) << "no font until a setter runs";
    EXPECT_TRUE(a.SetFontBold(true));
    // The sign is dropped: -20 is kept as 20, and the font below is made with that height.
    EXPECT_TRUE(a.SetFontSize(-20));
    EXPECT_TRUE(a.IsFontBold());
    EXPECT_EQ(20, a.GetFontSize());
    LOGFONTA lf = {};
    ASSERT_NE(nullptr, a.GetLabelFont());
    // Reads the attributes back from the GDI font itself, which shows that the bold set earlier
    // survived the change of size.
    GetObjectA(a.GetLabelFont(), sizeof(lf), &lf);
    EXPECT_EQ(20, lf.lfHeight);
    EXPECT_EQ(FW_BOLD, lf.lfWeight);
    EXPECT_TRUE(a.SetFontName("黑体"));
    EXPECT_STREQ("黑体", a.GetFontName());
    EXPECT_TRUE(a.SetFontItalic(true));
    EXPECT_TRUE(a.IsFontItalic());
    a.SetTextColor(RGB(1, 2, 3));
    a.SetBkColor(RGB(4, 5, 6));
    a.SetLink(true, (UINT)(UINT_PTR)IDC_HAND, 55);
    a.SetFlashType(2);

    // The copy takes over colours, link, font and flash type. The assignment below is checked
    // separately, since it is a different operation.
    CKR_Com_Label b(a);
    EXPECT_EQ(RGB(1, 2, 3), b.GetTextColor());
    EXPECT_EQ(RGB(4, 5, 6), b.GetBkColor());
    EXPECT_TRUE(b.IsLink());
    EXPECT_TRUE(b.IsFontBold());
    EXPECT_EQ(2, b.GetFlashType());
    EXPECT_FALSE(b.GetFlashPhase());
    CKR_Com_Label c;
    c = a;
    EXPECT_STREQ("黑体", c.GetFontName());
    EXPECT_EQ(20, c.GetFontSize());

    // A look for people: plain, bold red, a link and a flashing background.
    CKR_Com_Label plain, bold, link, warn;
    ASSERT_TRUE(plain.Create("可用资金 1,234,567.89", WS_CHILD | WS_VISIBLE, CRect(10, 10, 380, 34), &host_, 2011));
    ASSERT_TRUE(bold.Create("风险度 87.5%", WS_CHILD | WS_VISIBLE | SS_CENTER, CRect(10, 40, 380, 70), &host_, 2012));
    ASSERT_TRUE(link.Create("https://example.invalid/help", WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(10, 76, 380, 100), &host_, 2013));
    ASSERT_TRUE(warn.Create("保证金不足", WS_CHILD | WS_VISIBLE, CRect(10, 106, 380, 134), &host_, 2014));
    bold.SetFontBold(true);
    bold.SetFontSize(22);
    bold.SetTextColor(RGB(200, 0, 0));
    link.SetLink(true, (UINT)(UINT_PTR)IDC_HAND, 56);
    link.SetTextColor(RGB(0, 0, 200));
    link.SetFontName("宋体");
    warn.SetBkColor(RGB(255, 220, 120));
    warn.SetFlashType(2);
    // No flash timer was started here: one posted tick turns the phase on, so the screenshot
    // catches the warning in that phase.
    warn.PostMessage(WM_TIMER, KR_LABEL_FLASH_TIMER);
    PumpUntil([&] { return warn.GetFlashPhase(); }, 2000);
    // The labels are child windows, so RDW_ALLCHILDREN is needed to have them painted before the
    // picture is taken.
    host_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, KitScreenshot("WidgetKit-labels.png").c_str()));
    // Disabled, the text takes the inactive caption text colour.
    plain.SetTextColor(RGB(0, 128, 0));
    plain.EnableWindow(FALSE);
    // Not one pixel of the label's own green may remain while it is disabled, although that colour
    // was set just before.
    EXPECT_EQ(0, PixelsOf(plain, RGB(0, 128, 0)));
}

}  // namespace
