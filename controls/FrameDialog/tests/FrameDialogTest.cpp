// The skinned frame on real windows: hit test, caption clicks, pinning, activation, both ways of
// minimising, the modeless life through the window hub, and what the default procedure paints.
#include <string>
#include <vector>

#include "FrameDialogTestRes.h"
#include "KrDialogExt.h"
#include "KrPath.h"
#include "KrWindowHubHost.h"
#include "KrWindowTest.h"

namespace {

int g_destroyed = 0;         // test dialogs deleted so far
int g_exchangeSaves = 0;     // save-direction data exchanges
int g_hubKnewAtExchange = -1;  // whether the hub still listed the window during the last save

const int kHubGroup = 40000, kHubWnd = 49001;

class CFrameTestDlg : public CKR_DialogExt {
    DECLARE_DYNCREATE(CFrameTestDlg)
public:
    CFrameTestDlg() : CKR_DialogExt(IDD_FRAME_TEST, nullptr) {}
    ~CFrameTestDlg() override { ++g_destroyed; }
    std::vector<UINT> sysCommands;  // move and size commands, recorded (and run only when runLoops)
    bool runLoops = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CKR_DialogExt::DoDataExchange(pDX);
        if (!pDX->m_bSaveAndValidate) return;
        ++g_exchangeSaves;
        CObject* wnd = nullptr;
        KR_GetWnd(-1, kHubGroup, kHubWnd, wnd);
        g_hubKnewAtExchange = wnd == this ? 1 : 0;
    }
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam) {
        UINT cmd = nID & 0xFFF0;
        // The move and size loops would block the test: record them instead.
        if (cmd == SC_MOVE || cmd == SC_SIZE) {
            sysCommands.push_back(nID);
            if (!runLoops) return;
        }
        CKR_DialogExt::DefWindowProc(WM_SYSCOMMAND, nID, lParam);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CFrameTestDlg, CKR_DialogExt)
BEGIN_MESSAGE_MAP(CFrameTestDlg, CKR_DialogExt)
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

// The program's main window, which takes over dialogs minimised in integration mode.
class CMainProbe : public CWnd {
public:
    struct Got {
        HWND wnd;
        std::string text;
    };
    std::vector<Got> got;
    afx_msg LRESULT OnDlgMinimize(WPARAM w, LPARAM l) {
        got.push_back({(HWND)w, l ? (const char*)l : ""});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMainProbe, CWnd)
    ON_MESSAGE(WM_KRDLG_MINIMIZE, OnDlgMinimize)
END_MESSAGE_MAP()

std::string ScreenshotPath(const char* name) {
    CreateDirectoryA("..\\screenshots", nullptr);
    return std::string("..\\screenshots\\") + name;
}

CPoint ScreenPointOf(HWND h, const CRect& windowRelative) {
    RECT wr;
    GetWindowRect(h, &wr);
    CPoint c = windowRelative.CenterPoint();
    return CPoint(wr.left + c.x, wr.top + c.y);
}

COLORREF WindowPixel(HWND h, int x, int y) {
    HDC dc = GetWindowDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
}
// Whether the display shows what the window's own DC holds at this point.
bool OnScreen(HWND h, int x, int y) {
    RECT wr;
    GetWindowRect(h, &wr);
    HDC sdc = GetDC(nullptr);
    COLORREF s = GetPixel(sdc, wr.left + x, wr.top + y);
    ReleaseDC(nullptr, sdc);
    return s == WindowPixel(h, x, y);
}
bool Reddish(COLORREF c) { return GetRValue(c) > GetGValue(c) + 40 && GetRValue(c) > GetBValue(c) + 40; }
bool Greyish(COLORREF c) {
    return abs(GetRValue(c) - GetGValue(c)) < 12 && abs(GetGValue(c) - GetBValue(c)) < 12 && GetRValue(c) > 100;
}

class FrameDialogTest : public KrWindowTest {
protected:
    void SetUp() override {
        KrWindowTest::SetUp();
        char tmp[MAX_PATH] = {};
        GetTempPathA(sizeof(tmp), tmp);
        static int n = 0;
        home_ = KrPathJoin(tmp, "KrFrameTest_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++n));
        CreateDirectoryA(home_.c_str(), nullptr);
        CreateDirectoryA(KrPathJoin(home_, "config").c_str(), nullptr);
        KR_SetHubHomeFolder(home_.c_str());
    }
    void TearDown() override {
        KR_ResetHub();
        KR_SetHubHomeFolder(nullptr);
        DeleteFileA(Ini().c_str());
        RemoveDirectoryA(KrPathJoin(home_, "config").c_str());
        RemoveDirectoryA(home_.c_str());
        KrWindowTest::TearDown();
    }
    std::string Ini() const { return KrPathJoin(home_, "config", "UserConfig.ini"); }
    void SetIntegration(const char* value) {
        WritePrivateProfileStringA("INTEGRATION", "INTEGRATION", value, Ini().c_str());
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, Ini().c_str());  // flush
    }
    // A modeless test dialog, shown and painted once.
    static CFrameTestDlg* OpenModeless(int x = 60, int y = 60) {
        auto* dlg = new CFrameTestDlg;
        EXPECT_TRUE(dlg->Create());
        dlg->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        dlg->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        PumpFor(0);
        return dlg;
    }
    static void NcClick(CKR_DialogExt* dlg, const CRect& glyph, UINT hit = HTCAPTION) {
        CPoint p = ScreenPointOf(dlg->m_hWnd, glyph);
        dlg->SendMessage(WM_NCLBUTTONDOWN, hit, MAKELPARAM(p.x, p.y));
    }
    std::string home_;
};

TEST_F(FrameDialogTest, HitTestAnswersEdgesAndCornersAndLeavesTheRest) {
    int before = g_destroyed;
    CFrameTestDlg* dlg = OpenModeless();
    HWND h = dlg->m_hWnd;
    RECT wr;
    GetWindowRect(h, &wr);
    auto hit = [&](int x, int y) { return (int)SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
    EXPECT_EQ(HTLEFT, hit(wr.left + 3, (wr.top + wr.bottom) / 2));
    EXPECT_EQ(HTRIGHT, hit(wr.right - 3, (wr.top + wr.bottom) / 2));
    EXPECT_EQ(HTBOTTOM, hit((wr.left + wr.right) / 2, wr.bottom - 2));
    EXPECT_EQ(HTTOPLEFT, hit(wr.left + 10, wr.top + 10));
    EXPECT_EQ(HTBOTTOMRIGHT, hit(wr.right - 10, wr.bottom - 10));
    EXPECT_EQ(HTCLIENT, hit((wr.left + wr.right) / 2, (wr.top + wr.bottom) / 2)) << "the middle is the default's";
    EXPECT_EQ(HTCAPTION, hit((wr.left + wr.right) / 2, wr.top + 12));
    // A modal-frame dialog gets the default answer everywhere: the corner the frame's rule answers is the
    // default's caption (its sizing border, outside the client, is the default's own too).
    dlg->ModifyStyleEx(0, WS_EX_DLGMODALFRAME);
    EXPECT_NE(HTTOPLEFT, hit(wr.left + 10, wr.top + 10));
    dlg->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
    dlg->DestroyWindow();
    EXPECT_EQ(before + 1, g_destroyed) << "a modeless dialog deletes itself with its window";
}

TEST_F(FrameDialogTest, CaptionGlyphClicksMaximisePinAndClose) {
    int before = g_destroyed;
    CFrameTestDlg* dlg = OpenModeless();
    HWND h = dlg->m_hWnd;
    EXPECT_GT(dlg->GetTitleHeight(), 0);
    ASSERT_FALSE(dlg->m_rcClose.IsRectEmpty());
    ASSERT_FALSE(dlg->m_rcMax.IsRectEmpty());
    ASSERT_FALSE(dlg->m_rcMin.IsRectEmpty());
    ASSERT_FALSE(dlg->m_rcHelp.IsRectEmpty());
    EXPECT_EQ(0, GetWindowLongA(h, GWL_STYLE) & WS_SYSMENU) << "the system menu goes at initialisation";

    // Maximise, then restore.
    NcClick(dlg, dlg->m_rcMax);
    EXPECT_TRUE(IsZoomed(h));
    dlg->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    NcClick(dlg, dlg->m_rcMax);
    EXPECT_FALSE(IsZoomed(h));
    dlg->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);

    // Unpinned, caption and border drags become system commands.
    RECT wr;
    GetWindowRect(h, &wr);
    CPoint title(wr.left + 60, wr.top + 10);
    dlg->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(title.x, title.y));
    dlg->SendMessage(WM_NCLBUTTONDOWN, HTLEFT, MAKELPARAM(wr.left + 1, wr.top + 60));
    ASSERT_EQ(2u, dlg->sysCommands.size());
    EXPECT_EQ(0xF012u, dlg->sysCommands[0]) << "the standard move by the caption";
    EXPECT_EQ(0xF001u, dlg->sysCommands[1]);

    // The pin: topmost, no maximise or minimise glyph, the pin in place, drags ignored.
    CRect helpBefore = dlg->m_rcHelp;
    NcClick(dlg, dlg->m_rcHelp);
    EXPECT_TRUE(dlg->IsPinned());
    EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(dlg->m_rcMax.IsRectEmpty());
    EXPECT_TRUE(dlg->m_rcMin.IsRectEmpty());
    EXPECT_TRUE(dlg->m_rcHelp == helpBefore);
    dlg->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(title.x, title.y));
    dlg->SendMessage(WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, MAKELPARAM(wr.right - 2, wr.bottom - 2));
    EXPECT_EQ(2u, dlg->sysCommands.size()) << "a pinned window is neither moved nor sized";
    dlg->ClickMax(CPoint(0, 0));
    dlg->ClickMin();
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(-1, dlg->OnSetWindowTop()) << "already pinned";

    // Hovering the pin shows its hovered image; the screenshot shows a pinned title.
    CPoint pin = ScreenPointOf(h, dlg->m_rcHelp);
    dlg->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(pin.x, pin.y));
    EXPECT_EQ(KR_GLYPH_HELP, dlg->GetHover());
    EXPECT_TRUE(SaveScreenshot(h, ScreenshotPath("FrameDialog-pinned-hover.png").c_str()));

    // Unpin through the pin again: no longer topmost.
    NcClick(dlg, dlg->m_rcHelp);
    EXPECT_FALSE(dlg->IsPinned());
    EXPECT_FALSE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(0, dlg->OnSetWindowTop());
    EXPECT_TRUE(dlg->IsPinned());
    dlg->ClickHelp();
    EXPECT_FALSE(dlg->IsPinned());

    // Close: WM_CLOSE, Cancel, and the modeless object goes.
    dlg->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    NcClick(dlg, dlg->m_rcClose);
    PumpUntil([&] { return !IsWindow(h); }, 2000);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(before + 1, g_destroyed);
}

// The top-level window a click at this screen point reaches (this test's display holds only its own).
HWND TopAt(CPoint pt) { return GetAncestor(WindowFromPoint(pt), GA_ROOT); }

// Every input taken and nobody holding the mouse: a move or sizing the system ran has ended.
bool InputSettled() {
    return KrWindowTest::PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0 && ::GetCapture() == nullptr; },
                                   5000);
}

// The real pointer on a sizable window: the caption dragged moves the window by the drag, the right edge and
// the bottom-right corner dragged size it, also where a child covers the client up to the edges, as the
// panes of the larger windows do; a window without a sizing frame is moved, never sized.
TEST_F(FrameDialogTest, CaptionAndEdgeDragsMoveAndSizeTheWindowUnderTheRealPointer) {
    CFrameTestDlg* dlg = OpenModeless(100, 120);
    dlg->runLoops = true;
    HWND h = dlg->m_hWnd;
    ASSERT_TRUE(BringToForeground(h));
    CRect before;
    GetWindowRect(h, &before);
    const CPoint title(before.left + 40, before.top + dlg->GetTitleHeight() / 2);
    ASSERT_EQ(WindowAtPoint(h, title), h);
    ASSERT_TRUE(SendDrag(title, title + CPoint(70, 45)));
    ASSERT_TRUE(InputSettled());
    CRect moved;
    GetWindowRect(h, &moved);
    EXPECT_TRUE(moved == before + CPoint(70, 45)) << "moved to (" << moved.left << ", " << moved.top << ") from ("
                                                  << before.left << ", " << before.top << ")";

    // A child over the whole client, as a window's panes lie.
    CRect client;
    dlg->GetClientRect(&client);
    HWND pane = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, 0, 0, client.Width(),
                                client.Height(), h, nullptr, nullptr, nullptr);
    ASSERT_NE(pane, nullptr);
    dlg->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const struct {
        const char* name;
        int x, y;  // the pressed point, from the window's right and bottom edges
        int dx, dy;
        bool wider, higher;
    } edges[] = {{"right edge", 1, -1, 60, 0, true, false}, {"bottom-right corner", 5, 5, 40, 30, true, true}};
    for (const auto& e : edges) {
        SCOPED_TRACE(e.name);
        CRect was;
        GetWindowRect(h, &was);
        const CPoint at(was.right - e.x, e.y < 0 ? was.CenterPoint().y : was.bottom - e.y);
        EXPECT_EQ(WindowAtPoint(h, at), h) << "the edge is the frame's, not the pane's";
        ASSERT_TRUE(SendDrag(at, at + CPoint(e.dx, e.dy)));
        ASSERT_TRUE(InputSettled());
        CRect now;
        GetWindowRect(h, &now);
        EXPECT_EQ(was.TopLeft(), now.TopLeft());
        EXPECT_EQ(was.Width() + (e.wider ? e.dx : 0), now.Width());
        EXPECT_EQ(was.Height() + (e.higher ? e.dy : 0), now.Height());
    }
    EXPECT_TRUE(SaveScreenshot(h, ScreenshotPath("FrameDialog-sized.png").c_str()));

    // Without a sizing frame the edge is no sizing edge.
    dlg->ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    CRect fixed;
    GetWindowRect(h, &fixed);
    EXPECT_NE(HTRIGHT, (int)SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(fixed.right - 1, fixed.CenterPoint().y)));
    dlg->DestroyWindow();
}

// A click on the caption of a window that another covers brings it to the front, the pointer held still.
TEST_F(FrameDialogTest, ACaptionClickBringsACoveredWindowToTheFront) {
    CFrameTestDlg* under = OpenModeless(100, 120);
    CFrameTestDlg* over = OpenModeless(180, 150);
    under->runLoops = over->runLoops = true;
    ASSERT_TRUE(BringToForeground(over->m_hWnd));
    CRect ur, orc;
    under->GetWindowRect(&ur);
    over->GetWindowRect(&orc);
    const CPoint shared((orc.left + ur.right) / 2, (orc.top + ur.bottom) / 2);
    ASSERT_EQ(TopAt(shared), over->m_hWnd) << "the later window covers the first";
    const CPoint title(ur.left + 30, ur.top + under->GetTitleHeight() / 2);
    ASSERT_LT(title.x, orc.left);
    ASSERT_TRUE(SendClick(title));
    ASSERT_TRUE(InputSettled());
    EXPECT_TRUE(PumpUntil([&] { return TopAt(shared) == under->m_hWnd; }, 3000))
        << "the clicked window is in front";
    CRect still;
    under->GetWindowRect(&still);
    EXPECT_TRUE(still == ur) << "a click is no drag";
    over->DestroyWindow();
    under->DestroyWindow();
}

TEST_F(FrameDialogTest, ActivationSwapsTheTitleAndTheDefaultCaptionNeverShows) {
    CFrameTestDlg* dlg = OpenModeless();
    HWND h = dlg->m_hWnd;
    RECT wr;
    GetWindowRect(h, &wr);
    const int midX = (wr.right - wr.left) / 3, midY = 6;
    const CPoint glyph(dlg->m_rcClose.left + 1, dlg->m_rcClose.top + 1);
    dlg->SendMessage(WM_NCACTIVATE, TRUE);
    dlg->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(Reddish(WindowPixel(h, midX, midY))) << std::hex << WindowPixel(h, midX, midY);
    EXPECT_TRUE(Reddish(WindowPixel(h, glyph.x, glyph.y)));
    EXPECT_TRUE(SaveScreenshot(h, ScreenshotPath("FrameDialog-active.png").c_str()));

    EXPECT_TRUE(dlg->SendMessage(WM_NCACTIVATE, FALSE));
    EXPECT_EQ(0, dlg->m_nActive);
    EXPECT_TRUE(Greyish(WindowPixel(h, midX, midY))) << std::hex << WindowPixel(h, midX, midY);
    EXPECT_TRUE(Greyish(WindowPixel(h, glyph.x, glyph.y))) << "the inactive glyph set";
    EXPECT_TRUE(SaveScreenshot(h, ScreenshotPath("FrameDialog-inactive.png").c_str()));

    // The default procedure's own caption drawing (new text, activation by the system) is painted over.
    dlg->SendMessage(WM_NCACTIVATE, TRUE);
    dlg->SetWindowText("持仓查询 - 已更新");
    EXPECT_TRUE(Reddish(WindowPixel(h, midX, midY))) << std::hex << WindowPixel(h, midX, midY);
    dlg->SetActiveWindow();
    PumpFor(0);
    // Other programs on a shared test display may take the activation: the title shows whichever
    // look its state asks for, never the default caption.
    const COLORREF after = WindowPixel(h, midX, midY);
    EXPECT_TRUE(dlg->m_nActive ? Reddish(after) : Greyish(after)) << std::hex << after;
    // The one-pixel frame along the left and bottom edges.
    EXPECT_EQ(RGB(10, 10, 10), WindowPixel(h, 0, (wr.bottom - wr.top) / 2));
    EXPECT_EQ(RGB(10, 10, 10), WindowPixel(h, (wr.right - wr.left) / 2, wr.bottom - wr.top - 1));
    dlg->DestroyWindow();
}

TEST_F(FrameDialogTest, MinimiseHandsTheWindowToTheMainWindowWithoutTheKey) {
    CWinApp app("帧测试程序");
    CMainProbe main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    app.m_pMainWnd = &main;
    CFrameTestDlg* dlg = OpenModeless();
    EXPECT_EQ(1, CKR_DialogExt::GetIntegration());
    HWND h = dlg->m_hWnd;
    NcClick(dlg, dlg->m_rcMin);
    ASSERT_EQ(1u, main.got.size());
    EXPECT_EQ(h, main.got[0].wnd);
    EXPECT_EQ("委托确认", main.got[0].text);
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_EQ(nullptr, dlg->GetMinBar());
    dlg->DestroyWindow();
    // Without a main window nothing happens.
    app.m_pMainWnd = nullptr;
    dlg = OpenModeless();
    dlg->ClickMin();
    EXPECT_TRUE(IsWindowVisible(dlg->m_hWnd));
    dlg->DestroyWindow();
    main.DestroyWindow();
}

TEST_F(FrameDialogTest, MinimiseToBarsPlacesReusesRestoresAndClosesFromTheBar) {
    SetIntegration("0");
    int destroyed = g_destroyed;
    CFrameTestDlg* a = OpenModeless(40, 40);
    CFrameTestDlg* b = OpenModeless(80, 80);
    ASSERT_EQ(0, CKR_DialogExt::GetIntegration());
    const long long start = CKR_DialogExt::GetNextBarPosition();
    const int screenW = GetSystemMetrics(SM_CXFULLSCREEN);
    ASSERT_LT(start + 220, screenW) << "the test wants two bars on the screen";

    NcClick(a, a->m_rcMin);
    CMinDailog* barA = a->GetMinBar();
    ASSERT_NE(nullptr, barA);
    ASSERT_TRUE(IsWindow(barA->m_hWnd));
    HWND hBarA = barA->m_hWnd;
    RECT r;
    GetWindowRect(hBarA, &r);
    EXPECT_EQ(start, r.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN) - 20, r.top);
    EXPECT_EQ(35, r.bottom - r.top) << "the bar is one strip high";
    EXPECT_TRUE(IsWindowVisible(hBarA));
    EXPECT_FALSE(IsWindowVisible(a->m_hWnd));
    EXPECT_EQ("委托确认", std::string((LPCSTR)TextOf(hBarA)));
    EXPECT_EQ(start + 220, CKR_DialogExt::GetNextBarPosition());
    EXPECT_EQ(a, CKR_DialogExt::GetLastMinimized());
    barA->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    // The bottom of the screen may run past the test display: the picture is taken higher up.
    barA->SetWindowPos(nullptr, 10, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    barA->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    // Drawing outside a paint cycle reaches the display once the window's surface is flushed.
    EXPECT_TRUE(PumpUntil([&] { return OnScreen(hBarA, 240, 10); }, 3000));
    EXPECT_TRUE(SaveScreenshot(hBarA, ScreenshotPath("FrameDialog-bar.png").c_str()));

    NcClick(b, b->m_rcMin);
    ASSERT_NE(nullptr, b->GetMinBar());
    GetWindowRect(b->GetMinBar()->m_hWnd, &r);
    EXPECT_EQ(start + 220, r.left);
    EXPECT_EQ(start + 440, CKR_DialogExt::GetNextBarPosition());

    // Restore from the bar, then minimise again: the same bar comes back, no new slot.
    auto barClick = [](CMinDailog* bar, const CRect& rc) {
        CPoint p = rc.CenterPoint();
        bar->ClientToScreen(&p);
        bar->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
    };
    ASSERT_FALSE(barA->m_rcRestore.IsRectEmpty());
    barClick(barA, barA->m_rcRestore);
    EXPECT_TRUE(IsWindowVisible(a->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(hBarA));
    a->ShowWindow(SW_SHOW);
    a->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    NcClick(a, a->m_rcMin);
    EXPECT_EQ(hBarA, a->GetMinBar()->m_hWnd);
    EXPECT_TRUE(IsWindowVisible(hBarA));
    EXPECT_EQ(start + 440, CKR_DialogExt::GetNextBarPosition());
    EXPECT_EQ(a, CKR_DialogExt::GetLastMinimized());

    // Close from the bar: the owner's Cancel runs, the owner and its bar go, the last slot comes back.
    HWND hA = a->m_hWnd;
    barClick(barA, barA->m_rcClose);
    EXPECT_FALSE(IsWindow(hA));
    EXPECT_FALSE(IsWindow(hBarA));
    EXPECT_EQ(destroyed + 1, g_destroyed);
    EXPECT_EQ(start + 220, CKR_DialogExt::GetNextBarPosition());
    EXPECT_EQ(nullptr, CKR_DialogExt::GetLastMinimized());

    // b was not the last minimised: closing it gives nothing back.
    HWND hBarB = b->GetMinBar()->m_hWnd;
    HWND hB = b->m_hWnd;
    b->ClickExit();  // the dialog manager posts the Cancel
    PumpUntil([&] { return !IsWindow(hB); }, 2000);
    EXPECT_FALSE(IsWindow(hBarB));
    EXPECT_EQ(destroyed + 2, g_destroyed);
    EXPECT_EQ(start + 220, CKR_DialogExt::GetNextBarPosition());
    // Put the module's slot back for the tests after this one.
    CFrameTestDlg* c = OpenModeless();
    c->ClickMin();
    EXPECT_EQ(start + 440, CKR_DialogExt::GetNextBarPosition());
    c->OnCancel();
    EXPECT_EQ(start + 220, CKR_DialogExt::GetNextBarPosition());
}

TEST_F(FrameDialogTest, ModelessThroughTheHubForgetsBeforeExchangeAndDeletesItself) {
    ASSERT_EQ(0, KR_RegistWndInfo(kHubGroup, kHubWnd, 1, "委托确认", "委托确认", GetModuleHandleA(nullptr),
                                  RUNTIME_CLASS(CFrameTestDlg), nullptr));
    int destroyed = g_destroyed, saves = g_exchangeSaves;
    ASSERT_EQ(0, KR_ActivaWnd(0, kHubGroup, kHubWnd, RECT{120, 120, 0, 0}));
    CObject* obj = nullptr;
    ASSERT_EQ(0, KR_GetWnd(-1, kHubGroup, kHubWnd, obj));
    auto* dlg = dynamic_cast<CFrameTestDlg*>(obj);
    ASSERT_NE(nullptr, dlg);
    EXPECT_TRUE(dlg->IsModeless()) << "the hub's creation is modeless";
    HWND h = dlg->m_hWnd;
    dlg->SendMessage(WM_COMMAND, IDOK);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(saves + 1, g_exchangeSaves);
    EXPECT_EQ(0, g_hubKnewAtExchange) << "the hub forgets the window before its data are saved";
    EXPECT_EQ(destroyed + 1, g_destroyed);
    obj = nullptr;
    KR_GetWnd(-1, kHubGroup, kHubWnd, obj);
    EXPECT_EQ(nullptr, obj);
}

TEST_F(FrameDialogTest, ModalDialogEndsWithOkAndIsNotDeleted) {
    AllowReal(AFX_MODAL_DIALOG);
    int destroyed = g_destroyed;
    OnModalShown([](CWnd* w) { w->PostMessage(WM_COMMAND, IDOK); });
    {
        CFrameTestDlg dlg;
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_FALSE(dlg.IsModeless());
        EXPECT_EQ(destroyed, g_destroyed);
    }
    EXPECT_EQ(destroyed + 1, g_destroyed);
}

TEST_F(FrameDialogTest, MemoryDcDrawsOnlyInsideTheClipBoxAndStraightToAPrinter) {
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 100, 100);
    HGDIOBJ old = SelectObject(target, bmp);
    ReleaseDC(nullptr, screen);
    CDC* t = CDC::FromHandle(target);
    t->FillSolidRect(0, 0, 100, 100, RGB(255, 255, 255));
    HRGN clip = CreateRectRgn(10, 20, 60, 70);
    SelectClipRgn(target, clip);
    DeleteObject(clip);
    SetBkColor(target, RGB(0, 0, 255));
    {
        CKR_MemDC mem(t);
        EXPECT_TRUE(mem.IsOffScreen());
        EXPECT_TRUE(mem.GetRect() == CRect(10, 20, 60, 70));
        mem.FillSolidRect(0, 0, 40, 100, RGB(255, 0, 0));  // wider than the clip box on purpose
    }
    SelectClipRgn(target, nullptr);
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(target, 15, 30));
    EXPECT_EQ(RGB(0, 0, 255), GetPixel(target, 50, 30)) << "the clip box starts in the target's background";
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(target, 5, 30)) << "outside the clip box nothing changes";
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(target, 15, 80));

    // A printing target is drawn into directly.
    CDC printer;
    printer.Attach(target);
    printer.m_bPrinting = TRUE;
    {
        CBCMemDC direct(&printer);
        EXPECT_FALSE(direct.IsOffScreen());
        EXPECT_EQ(target, direct.m_hDC);
        direct.FillSolidRect(70, 70, 5, 5, RGB(0, 128, 0));
        EXPECT_EQ(RGB(0, 128, 0), GetPixel(target, 72, 72)) << "no copy is waiting for the end";
    }
    printer.Detach();
    EXPECT_NE(0, GetObjectType(target)) << "the borrowed DC is still the target's";
    SelectObject(target, old);
    DeleteObject(bmp);
    DeleteDC(target);
}

// The title fills the strip above the client and no more, whichever way it is painted: a window that was
// only moved since it opened (no size change measured its caption), its activation lost and won again, and
// the owner of a modal dialog that closes. The client's first row keeps its own colour, the strip's last row
// is the title.
TEST_F(FrameDialogTest, TheTitleStopsAtTheClientAlsoAfterAModalDialogCloses) {
    CFrameTestDlg* dlg = OpenModeless(80, 70);
    HWND h = dlg->m_hWnd;
    ASSERT_TRUE(BringToForeground(h));
    dlg->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    CRect wr;
    GetWindowRect(h, &wr);
    CPoint origin(0, 0);
    ClientToScreen(h, &origin);
    const int top = origin.y - wr.top;  // the client's first row, in the window
    const int x = wr.Width() * 3 / 4;    // clear of the caption's text and glyphs, and of the label
    ASSERT_GT(top, 10);
    const COLORREF ground = WindowPixel(h, x, top);
    EXPECT_FALSE(Reddish(ground)) << std::hex << ground;
    auto checkRows = [&](const char* when) {
        EXPECT_EQ(ground, WindowPixel(h, x, top)) << when << ": the title reaches into the client (title "
                                                  << dlg->GetTitleHeight() << ", client at " << top << ")";
        EXPECT_EQ(ground, WindowPixel(h, x, top + 4)) << when;
        const COLORREF last = WindowPixel(h, x, top - 1);
        EXPECT_TRUE(dlg->m_nActive ? Reddish(last) : Greyish(last)) << when << ": the strip's last row " << std::hex
                                                                     << last;
    };
    dlg->SendMessage(WM_NCACTIVATE, FALSE);
    checkRows("inactive");
    dlg->SendMessage(WM_NCACTIVATE, TRUE);
    checkRows("active again");

    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([](CWnd* w) { w->PostMessage(WM_COMMAND, IDOK); });
    {
        CDialog modal(IDD_FRAME_TEST, dlg);
        EXPECT_EQ(IDOK, modal.DoModal());
    }
    PumpFor(0);
    EXPECT_EQ(1, dlg->m_nActive) << "the owner is active again";
    checkRows("after the modal dialog");
    EXPECT_TRUE(SaveScreenshot(h, ScreenshotPath("FrameDialog-after-modal.png").c_str(), false));
    dlg->DestroyWindow();
}

}  // namespace
