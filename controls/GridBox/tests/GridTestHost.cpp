/*
 * Hosts a grid for window tests and turns what the grid tells its parent into records that a test
 * can check. Notifications go through the message map into heard, while WindowProc notes messages
 * of the WM_USER range in posted before passing them on. Mouse input is posted to the target
 * window, then Drain pumps until the host has met its own marker message, so the records are
 * complete when a click helper returns.
 */
#include "GridTestHost.h"

// Registered messages start at 0xC000, above the recorded range's end of 0x83FF, so draining
// leaves no entry in posted.
static const UINT g_drainMsg = RegisterWindowMessageA("GridBoxTestDrain");

BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
    ON_NOTIFY(GVN_ENDLABELEDIT, kGridId, OnEndEdit)
    ON_NOTIFY(GVN_BEGINLABELEDIT, kGridId, OnBeginEdit)
    ON_REGISTERED_MESSAGE(g_drainMsg, OnDrain)
END_MESSAGE_MAP()

void CHostWnd::OnEndEdit(NMHDR* p, LRESULT* r) {
    GV_DISPINFO* di = (GV_DISPINFO*)p;
    // The text is copied into a std::string, so the record outlives the notification's structure.
    heard.push_back({p->code, di->item.row, di->item.col, (LPCSTR)di->item.strText, di->item.lParam});
    *r = 0;
}

void CHostWnd::OnBeginEdit(NMHDR* p, LRESULT* r) {
    NM_GRIDVIEW* nm = (NM_GRIDVIEW*)p;
    heard.push_back({p->code, nm->iRow, nm->iColumn, "", 0});
    *r = beginAnswer;
}

LRESULT CHostWnd::OnDrain(WPARAM, LPARAM) { return ++drained; }

LRESULT CHostWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER && message < WM_USER + 0x8000) {
        POINT pt = {-1, -1};
        if (message == pointMsg && lParam) pt = *(const POINT*)lParam;
        posted.push_back({message, wParam, lParam, pt});
    }
    // Recorded messages still go on, or the message map would not run.
    return CWnd::WindowProc(message, wParam, lParam);
}

void GridHostTest::SetUp() {
    KrWindowTest::SetUp();
    LPCSTR cls =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    // Off the corner where most window tests put theirs, and away from the pointer's start.
    ASSERT_TRUE(host.CreateEx(0, cls, "网格控件", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 860, 420, 700,
                              500, nullptr, nullptr));
    host.SetForegroundWindow();
}

void GridHostTest::TearDown() {
    // The window may be missing if creation failed or the test destroyed it.
    if (host.m_hWnd) host.DestroyWindow();
    KrWindowTest::TearDown();
}

void GridHostTest::Drain() {
    // The marker queues behind messages already posted; later rounds catch what their handlers
    // posted, up to three deep.
    for (int round = 0; round < 3; ++round) {
        int before = host.drained;
        host.PostMessage(g_drainMsg);
        PumpUntil([&] { return host.drained > before; }, 2000);
    }
}

void GridHostTest::ClickAt(HWND h, CPoint p, UINT flags) {
    ::PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(p.x, p.y));
    ::PostMessageA(h, WM_LBUTTONUP, flags, MAKELPARAM(p.x, p.y));
    Drain();
}

// Posted presses are not merged into a double click by Windows, so WM_LBUTTONDBLCLK is sent
// explicitly.
void GridHostTest::DoubleClickAt(HWND h, CPoint p) {
    LPARAM lp = MAKELPARAM(p.x, p.y);
    ::PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, lp);
    ::PostMessageA(h, WM_LBUTTONUP, 0, lp);
    ::PostMessageA(h, WM_LBUTTONDBLCLK, MK_LBUTTON, lp);
    ::PostMessageA(h, WM_LBUTTONUP, 0, lp);
    Drain();
}
