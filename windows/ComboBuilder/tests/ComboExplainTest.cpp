// The explanation panel with a kind button: shown on the first move, hidden on leave, press or key; keys go
// to the owner, presses to the window below in client or non-client form, fast second presses as double
// clicks; never shown while the thread has no focus window.
#include "ComboTestHost.h"

namespace {

class ComboExplainTest : public ComboHostTest {
 public:
  CKRStrategyExplain panel;
  krbuilder::PngButton button;

  void SetUp() override {
    ComboHostTest::SetUp();
    ASSERT_TRUE(panel.Create(&host));
    panel.ShowWindow(SW_HIDE);
    ASSERT_TRUE(button.Create("不涨不跌", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 96, 50), &host, 6001));
    button.LoadImageFile(L"config\\icon\\KindButton.png");
    button.m_strCaption = "不涨不跌";
    button.m_nKind = 6;
    button.m_pExplain = &panel;
    host.SetFocus();
  }
  // Shows the panel as a first move over the button does (the pointer put there so no leave comes first).
  // The pointer comes from outside: a leave ends an earlier visit, whose hover (reported by the mouse
  // tracking once the pointer has rested there a moment) keeps the panel down. The panel shows only while
  // this thread has the focus window: on a display shared with other programs one of theirs may have been
  // made the foreground window meanwhile, so the host is brought back first.
  bool ShowByMove() {
    if (!::GetFocus() && !BringToForeground(host.m_hWnd, 10000)) return false;
    CRect r;
    button.GetWindowRect(&r);
    button.SendMessage(WM_MOUSELEAVE, 0, 0);
    ::SetCursorPos(r.left + 5, r.top + 5);
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    return PumpUntil([&] { return IsVisible(panel.m_hWnd); }, 2000);
  }
};

TEST_F(ComboExplainTest, ShownOnMoveBesideTheButtonHiddenOnLeaveAndPress) {
  ASSERT_TRUE(ShowByMove());
  CString title, text;
  panel.GetExplainText(title, text);
  EXPECT_STREQ("不涨不跌", title);
  CRect p, b;
  panel.GetWindowRect(&p);
  button.GetWindowRect(&b);
  EXPECT_EQ(CRect(b.right, b.top, b.right + 180, b.top + 95), p);
  Shot(panel.m_hWnd, "explain-panel");
  button.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(IsVisible(panel.m_hWnd));
  ASSERT_TRUE(ShowByMove());
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(IsVisible(panel.m_hWnd));
  // Only a first move shows it: once the pointer rests on the button, moves leave it down until a leave.
  button.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
  button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));
  EXPECT_FALSE(IsVisible(panel.m_hWnd));
  // A kind without a text shows an empty panel.
  button.m_nKind = 5;
  ASSERT_TRUE(ShowByMove());
  panel.GetExplainText(title, text);
  EXPECT_STREQ("", title);
  EXPECT_STREQ("", text);
}

TEST_F(ComboExplainTest, KeyGoesToTheOwnerAndPressesToTheWindowBelow) {
  host.watched = {WM_KEYDOWN, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN};
  ASSERT_TRUE(ShowByMove());
  ::PostMessageA(panel.m_hWnd, WM_KEYDOWN, 'A', 0x1E0001);
  ASSERT_TRUE(PumpUntil([&] { return !PostedOf(WM_KEYDOWN).empty(); }, 2000));
  EXPECT_EQ((WPARAM)'A', PostedOf(WM_KEYDOWN)[0].w);
  EXPECT_FALSE(IsVisible(panel.m_hWnd));

  // Two left presses in quick succession on the panel: a press, then a double click, both in the host's
  // client coordinates; a right press after them is a right press.
  ASSERT_TRUE(ShowByMove());
  const POINT at = {40, 30};
  POINT screen = at;
  ::ClientToScreen(panel.m_hWnd, &screen);
  POINT expect = screen;
  host.ScreenToClient(&expect);
  ::PostMessageA(panel.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::PostMessageA(panel.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ASSERT_TRUE(PumpUntil([&] { return !PostedOf(WM_LBUTTONDBLCLK).empty(); }, 2000));
  EXPECT_FALSE(IsVisible(panel.m_hWnd));
  ASSERT_EQ(1u, PostedOf(WM_LBUTTONDOWN).size());
  EXPECT_EQ(MAKELPARAM(expect.x, expect.y), PostedOf(WM_LBUTTONDOWN)[0].l);
  EXPECT_EQ(MAKELPARAM(expect.x, expect.y), PostedOf(WM_LBUTTONDBLCLK)[0].l);
  ::PostMessageA(panel.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  ASSERT_TRUE(PumpUntil([&] { return !PostedOf(WM_RBUTTONDOWN).empty(); }, 2000));
}

TEST_F(ComboExplainTest, PressOverACaptionArrivesInNonClientForm) {
  ASSERT_TRUE(ShowByMove());
  CRect p;
  panel.GetWindowRect(&p);
  // A captioned window under the panel's lower half.
  CComboHostWnd below;
  below.watched = {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN};
  below.swallowed = {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN};  // no move loop in a test
  LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  ASSERT_TRUE(below.CreateEx(WS_EX_TOPMOST, cls, "下层", WS_POPUP | WS_CAPTION | WS_VISIBLE, p.left, p.top + 50, 200, 120,
                             nullptr, nullptr));
  panel.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const POINT at = {60, 55};  // 5 pixels into the caption
  POINT screen = at;
  ::ClientToScreen(panel.m_hWnd, &screen);
  ::PostMessageA(panel.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  ASSERT_TRUE(PumpUntil([&] { return !below.posted.empty(); }, 2000));
  EXPECT_EQ((UINT)WM_NCRBUTTONDOWN, below.posted[0].msg);
  EXPECT_EQ((WPARAM)HTCAPTION, below.posted[0].w);
  EXPECT_EQ(MAKELPARAM(screen.x, screen.y), below.posted[0].l);
  below.DestroyWindow();
}

TEST_F(ComboExplainTest, NotShownWhileTheThreadHasNoFocusWindow) {
  ::SetFocus(nullptr);
  ASSERT_EQ(nullptr, ::GetFocus());
  CRect r;
  button.GetWindowRect(&r);
  host.ScreenToClient(&r);
  panel.m_nKind = 1;
  panel.ShowExplain(&host, r);
  EXPECT_FALSE(IsVisible(panel.m_hWnd));
  host.SetFocus();
  panel.ShowExplain(&host, CRect(0, 0, 0, 0));  // an empty rectangle
  EXPECT_FALSE(IsVisible(panel.m_hWnd));
  panel.ShowExplain(&host, r);
  EXPECT_TRUE(IsVisible(panel.m_hWnd));
}

}  // namespace
