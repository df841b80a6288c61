// Frame, views and the static splitter, built as a two-pane main window is: a child frame on a
// class the caller registered, a 2 x 1 splitter whose panes are views created by class.
#include "KrWindowTest.h"

#include <map>

namespace {

// Tallies live outside the views, because a view deletes itself with its window and its destroyed
// count has to be read afterwards.
struct ViewCounts {
    int created = 0, destroyed = 0, initialUpdates = 0, draws = 0;
};
// Keyed by view name. Indexing a name that was never counted adds a zeroed entry, so a test can
// read it without looking it up first.
std::map<std::string, ViewCounts> g_counts;
// Addresses noted during WM_CREATE and not owned here. They are only good for comparing while the
// views live.
std::map<std::string, CWnd*> g_objects;

// Has a message map but no runtime class of its own, which is why the two concrete views name
// CView as their base in IMPLEMENT_DYNCREATE.
class CCountedView : public CView {
public:
    std::string name;
    void OnDraw(CDC* pDC) override {
        ++g_counts[name].draws;
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, name == "upper" ? RGB(250, 240, 200) : RGB(200, 230, 250));
        pDC->TextOut(8, 8, name.c_str());
    }
    void OnInitialUpdate() override { ++g_counts[name].initialUpdates; }
    // The name member is still alive in the destructor's body, so it can serve as the key.
    ~CCountedView() override { ++g_counts[name].destroyed; }

protected:
    explicit CCountedView(const char* n) : name(n) {}
    // Counts and records before calling the base, so an attempt to create the window shows up even
    // if CView::OnCreate refuses it.
    afx_msg int OnCreate(LPCREATESTRUCTA cs) {
        ++g_counts[name].created;
        g_objects[name] = this;
        return CView::OnCreate(cs);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCountedView, CView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

class CUpperView : public CCountedView {
    DECLARE_DYNCREATE(CUpperView)
public:
    CUpperView() : CCountedView("upper") {}
};
IMPLEMENT_DYNCREATE(CUpperView, CView)

class CLowerView : public CCountedView {
    DECLARE_DYNCREATE(CLowerView)
public:
    CLowerView() : CCountedView("lower") {}
};
IMPLEMENT_DYNCREATE(CLowerView, CView)

int g_framesDeleted = 0;
// Lives on the heap, since a frame deletes itself when its window is destroyed. The counter shows
// that this happened exactly once.
class CCountedFrame : public CFrameWnd {
public:
    ~CCountedFrame() override { ++g_framesDeleted; }
};

class SplitterTest : public KrWindowTest {
protected:
    static constexpr int kWidth = 700, kHeight = 600;
    CWnd host;
    CCountedFrame* frame = nullptr;
    CSplitterWnd splitter;

    // The tallies are globals shared by the tests, so they are cleared before the first window
    // exists. What they hold afterwards comes from this test alone.
    void SetUp() override {
        KrWindowTest::SetUp();
        g_counts.clear();
        g_objects.clear();
        g_framesDeleted = 0;
        // The frame's class is the caller's: no class style, cursor, brush or icon.
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "KrAfxViewTestFrame";
        WNDCLASSA known = {};
        // A registered class outlives the test that registered it. SetUp runs again for each test,
        // and a second registration of the same name would fail.
        if (!::GetClassInfoA(wc.hInstance, wc.lpszClassName, &known)) {
            ASSERT_TRUE(::RegisterClassA(&wc));
        }
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "分栏测试",
                                  WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, kWidth + 40, kHeight + 60, nullptr,
                                  nullptr));
        frame = new CCountedFrame;
        CRect client;
        host.GetClientRect(&client);
        ASSERT_TRUE(frame->Create("KrAfxViewTestFrame", "", 0x40000005, client, &host));
        // Kept smaller than the final size while the splitter is made: at 300 high, the upper
        // row's wanted 318 does not fit. The later growth to 600 must bring the 318 back.
        frame->MoveWindow(0, 0, 300, 300);
        ASSERT_TRUE(splitter.CreateStatic(frame, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST));
        // The upper pane is half the height and a sixteenth of that; the lower one asks for 100.
        int h = kHeight;
        // With h = 600 the wanted height is 300 + 300 / 16 = 300 + 18 = 318, in integer division.
        // The tests below rely on this number.
        ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(CUpperView), CSize(100, h / 2 + (h / 2) / 16), nullptr));
        ASSERT_TRUE(splitter.CreateView(1, 0, RUNTIME_CLASS(CLowerView), CSize(100, 100), nullptr));
        frame->ShowWindow(SW_SHOW);
        frame->MoveWindow(0, 0, kWidth, kHeight);
        splitter.MoveWindow(0, 0, kWidth, kHeight);
    }
    void TearDown() override {
        // A test that destroys the frame must set the pointer to null, because the object is
        // deleted and its m_hWnd can no longer be read. The pointer is also null when SetUp
        // stopped before making the frame.
        if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        host.DestroyWindow();
        KrWindowTest::TearDown();
    }
    // Gives a pane's rectangle in the splitter's client coordinates, so its edges compare directly
    // with the bar's position and the splitter's size. A missing pane gives a default rectangle.
    CRect PaneRect(int row) {
        CRect rc;
        CWnd* p = splitter.GetPane(row, 0);
        if (!p) return rc;
        p->GetWindowRect(&rc);
        splitter.ScreenToClient(&rc);
        return rc;
    }
};

TEST_F(SplitterTest, PanesAreTheViewsCreatedByClassWithTheirIdsAndSizes) {
    EXPECT_EQ(1, g_counts["upper"].created);
    EXPECT_EQ(1, g_counts["lower"].created);
    ASSERT_NE(nullptr, splitter.GetPane(0, 0));
    EXPECT_EQ(g_objects["upper"], splitter.GetPane(0, 0));
    EXPECT_EQ(g_objects["lower"], splitter.GetPane(1, 0));
    EXPECT_TRUE(splitter.GetPane(0, 0)->IsKindOf(RUNTIME_CLASS(CUpperView)));
    EXPECT_EQ(nullptr, splitter.GetPane(2, 0));
    EXPECT_EQ(nullptr, splitter.GetPane(0, 1));
    EXPECT_EQ(0xE900, splitter.GetPane(0, 0)->GetDlgCtrlID());
    EXPECT_EQ(0xE910, splitter.GetPane(1, 0)->GetDlgCtrlID());
    // The id is plain arithmetic, first id + row * 16 + column: 0xE900 + 16 + 1 = 0xE911. It is
    // answered even though this splitter has a single column and no pane at (1, 1).
    EXPECT_EQ(0xE911, splitter.IdFromRowCol(1, 1));
    EXPECT_FALSE(splitter.CreateView(0, 0, RUNTIME_CLASS(CLowerView), CSize(10, 10), nullptr));  // taken
    // The refused call made no window: the count rises in OnCreate and still stands at the one
    // lower view from SetUp.
    EXPECT_EQ(1, g_counts["lower"].created);

    // 600 high: the upper pane keeps 318 although the splitter was born 300 high.
    CRect up = PaneRect(0), low = PaneRect(1);
    EXPECT_EQ(CRect(0, 0, kWidth, 318), up);
    // The bar lies between the panes, so the lower one starts a gap below 318 and takes what is
    // left down to 600.
    EXPECT_EQ(318 + splitter.m_cySplitterGap, low.top);
    EXPECT_EQ(kHeight, low.bottom);
    EXPECT_EQ(kWidth, low.Width());

    // The call starts at the frame and has to pass through the splitter to reach the views, each
    // of which hears it once.
    frame->InitialUpdateFrame(nullptr, TRUE);
    EXPECT_EQ(1, g_counts["upper"].initialUpdates);
    EXPECT_EQ(1, g_counts["lower"].initialUpdates);
    splitter.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(PumpUntil([] { return g_counts["upper"].draws > 0 && g_counts["lower"].draws > 0; }));
    CreateDirectoryA("screenshots", nullptr);
    EXPECT_TRUE(SaveScreenshot(host.m_hWnd, "screenshots\\splitter.png"));
}

TEST_F(SplitterTest, ResizingKeepsTheUpperRowAndGivesTheLastRowTheRest) {
    const int gap = splitter.m_cySplitterGap;
    struct Case {
        int height;
        int upper, lower;
    } cases[] = {
        {500, 318, 500 - 318 - gap},
        {900, 318, 900 - 318 - gap},
        {200, 200 - gap, 0},  // too small: the upper row gives way first, nothing is negative
        {kHeight, 318, kHeight - 318 - gap},
    };
    // The sizes run in order on the same splitter. Squeezing it to 200 must not overwrite the
    // wanted 318, which the last case at 600 checks. At 200 the lower pane has no height but still
    // sits at the bottom edge.
    for (const Case& c : cases) {
        frame->MoveWindow(0, 0, kWidth, c.height);  // the frame sizes its pane, the splitter
        EXPECT_EQ(c.upper, PaneRect(0).Height()) << c.height;
        EXPECT_EQ(c.lower, PaneRect(1).Height()) << c.height;
        EXPECT_EQ(c.height, PaneRect(1).bottom) << c.height;
    }
    // SetRowInfo only stores the wanted and the least height; the panes move when RecalcLayout
    // runs.
    splitter.SetRowInfo(0, 250, 20);
    splitter.RecalcLayout();
    int cur = 0, min = 0;
    splitter.GetRowInfo(0, cur, min);
    EXPECT_EQ(250, cur);
    EXPECT_EQ(20, min);
    EXPECT_EQ(250 + gap, PaneRect(1).top);
}

TEST_F(SplitterTest, DraggingTheBarMovesTheSplit) {
    CRect bar = splitter.GetRowBarRect(0);
    ASSERT_EQ(318, bar.top);
    // The press lands two pixels inside the bar, and the drag keeps that offset: a move to y - 100
    // puts the split at 318 - 100 = 218.
    int x = 100, y = bar.top + 2;
    splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    EXPECT_EQ(splitter.m_hWnd, ::GetCapture());
    splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y - 100));
    EXPECT_EQ(218, PaneRect(0).Height());
    splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + 1000));  // past the end: held inside
    EXPECT_EQ(kHeight - splitter.m_cySplitterGap, PaneRect(0).Height());
    // Distances count from the press, not from the previous move, so after the overshoot y + 40
    // gives 318 + 40 = 358.
    splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + 40));
    splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y + 40));
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(358, PaneRect(0).Height());
    EXPECT_EQ(358 + splitter.m_cySplitterGap, PaneRect(1).top);
    // A move with the button up no longer drags; the new split survives a resize.
    splitter.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, 50));
    frame->MoveWindow(0, 0, kWidth, kHeight + 50);
    EXPECT_EQ(358, PaneRect(0).Height());
    // A click away from the bar takes nothing.
    splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 10));
    EXPECT_EQ(nullptr, ::GetCapture());
}

TEST_F(SplitterTest, DestroyingTheFrameEndsEachObjectOnce) {
    // The handle is saved first, because the pane cannot be asked for it once the frame is gone.
    HWND up = splitter.GetPane(0, 0)->m_hWnd;
    ASSERT_TRUE(frame->DestroyWindow());
    frame = nullptr;  // it deleted itself
    EXPECT_EQ(1, g_framesDeleted);
    EXPECT_EQ(1, g_counts["upper"].destroyed);
    EXPECT_EQ(1, g_counts["lower"].destroyed);
    EXPECT_FALSE(::IsWindow(up));
    // The splitter is a member of the fixture, so only its window dies with the frame. The object
    // stays readable and must have forgotten its handle and its panes.
    EXPECT_EQ(nullptr, splitter.m_hWnd);
    EXPECT_EQ(nullptr, splitter.GetPane(0, 0));
}

}  // namespace
