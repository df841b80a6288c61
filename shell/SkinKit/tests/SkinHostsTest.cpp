// The skin hosts under the display: a frame host with buttons, a login host and popups with and without
// a background image. Screenshots go to bin/screenshots for people to look at.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KrPath.h"
#include "KrSkinHosts.h"
#include "KrWindowTest.h"
#include "SkinTestUtil.h"

namespace {

using skin_test::BinFolder;
using skin_test::Ms;
using skin_test::Shot;

// A frame host with a row of push buttons, a check box and an image button.
class TestFrame : public CFrameDlgBase {
public:
  std::vector<std::pair<UINT, UINT>> messages;
  int sizeUI = 0;
  int controls;
  explicit TestFrame(int width, int controlCount = 0) : CFrameDlgBase(width, 200), controls(controlCount) {
    SetTitle("测试主框架");
  }
  void InitUI(const CRect&) override {
    const char* names[] = {"行情", "交易", "查询", "工具"};
    for (int i = 0; i < 4; ++i) {
      CButtonEx* b = new CButtonEx(m_hWnd, this, 2001 + i, CRect(200 + i * 90, 22, 281 + i * 90, 52), names[i]);
      EXPECT_TRUE(b->SetImage(160, "PNG"));
      b->SetFont("宋体", 14, 1);
      m_vecUser.push_back(b);
    }
    CCheckButton* c = new CCheckButton(m_hWnd, this, 2010, CRect(570, 25, 660, 45), "保存账号");
    c->SetImage(157, "PNG");
    m_vecUser.push_back(c);
    for (int i = 0; i < controls; ++i) m_vecUser.push_back(new CImageButton(m_hWnd, this, 3100 + i, CRect(5 + i, 60, 6 + i, 61)));
  }
  void OnSizeUI(const CRect&) override { ++sizeUI; }
  LRESULT OnControlMessage(UINT id, UINT code, WPARAM, LPARAM) override {
    messages.push_back({id, code});
    if (onMessage) onMessage(id, code);
    return 0;
  }
  using CFrameDlgBase::Deactivated;
  std::function<void(UINT, UINT)> onMessage;
};

// A window that records what reaches it.
class Listener : public CWnd {
public:
  std::vector<std::pair<UINT, WPARAM>> got;
  BOOL Make() { return CreateEx(0, nullptr, "listener", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr); }
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == KR_WM_EXIT_REQUEST || msg == KR_WM_POPUP_DESTROYED || msg == WM_USER + 50) got.push_back({msg, w});
    if (msg == KR_WM_EXIT_REQUEST) return 77;
    return CWnd::WindowProc(msg, w, l);
  }
};

class SkinHosts : public KrWindowTest {
protected:
  KrGdipScope gdip;
};

TEST_F(SkinHosts, FrameCloseEscapeEnterAndMinimumSize) {
  TestFrame f(800);
  ASSERT_TRUE(f.Create(200));
  Listener exitWnd;
  ASSERT_TRUE(exitWnd.Make());
  f.SetExitRequestWnd(exitWnd.m_hWnd);
  EXPECT_TRUE(f.IsInitialised());
  CRect wr;
  f.GetWindowRect(&wr);
  EXPECT_EQ(wr.Size(), CSize(800, 71));

  ::SendMessageA(f.m_hWnd, WM_CLOSE, 0, 0);
  ASSERT_EQ(exitWnd.got.size(), 1u);
  EXPECT_EQ(exitWnd.got[0].first, (UINT)(WM_USER + 900));
  EXPECT_TRUE(::IsWindowVisible(f.m_hWnd));
  // The close button's click is the same request.
  f.OnMessage(1002, KR_SKIN_CLICKED, 0, 0);
  EXPECT_EQ(exitWnd.got.size(), 2u);
  // Codes other than a click from the window buttons reach nobody; other controls' codes all do.
  f.OnMessage(1002, KR_SKIN_HOVER, 0, 0);
  f.OnMessage(2001, KR_SKIN_HOVER, 0, 0);
  EXPECT_EQ(exitWnd.got.size(), 2u);
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_EQ(f.messages[0], std::make_pair(2001u, 3u));

  PostKey(f.m_hWnd, VK_ESCAPE);
  PostKey(f.m_hWnd, VK_RETURN);
  PumpUntil([&] { return !::IsWindowVisible(f.m_hWnd); }, 300);
  EXPECT_TRUE(::IsWindowVisible(f.m_hWnd));

  ::SetWindowPos(f.m_hWnd, nullptr, 0, 0, 100, 20, SWP_NOMOVE | SWP_NOZORDER);
  f.GetWindowRect(&wr);
  EXPECT_EQ(wr.Size(), CSize(800, 71));
  MINMAXINFO mmi = {};
  ::SendMessageA(f.m_hWnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  EXPECT_EQ(mmi.ptMinTrackSize.x, 800);
  EXPECT_EQ(mmi.ptMinTrackSize.y, 71);
  EXPECT_TRUE(f.OnRestore());  // not maximized: nothing to restore
  f.DestroyWindow();
  exitWnd.DestroyWindow();
}

TEST_F(SkinHosts, HitTestTableWhenResizable) {
  TestFrame f(800);
  f.SetResizable(TRUE);
  ASSERT_TRUE(f.Create(200));
  ::SetWindowPos(f.m_hWnd, nullptr, 50, 60, 800, 100, SWP_NOZORDER);
  CRect wr;
  f.GetWindowRect(&wr);
  const int w = wr.Width(), h = wr.Height();
  const struct {
    int x, y;
    LRESULT hit;
  } cases[] = {{1, 1, HTTOPLEFT},      {3, h - 3, HTBOTTOMLEFT}, {w - 2, 1, HTTOPRIGHT}, {w - 3, h - 3, HTBOTTOMRIGHT},
               {1, 50, HTLEFT},        {w - 3, 50, HTRIGHT},     {100, 1, HTTOP},        {100, h - 2, HTBOTTOM},
               {100, 20, HTCAPTION},   {w - 100, 20, HTCLIENT}};
  for (const auto& c : cases) {
    LRESULT got = ::SendMessageA(f.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(wr.left + c.x, wr.top + c.y));
    EXPECT_EQ(got, c.hit) << c.x << "," << c.y;
  }
  f.SetResizable(FALSE);
  EXPECT_EQ(::SendMessageA(f.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 1, wr.top + 1)), HTCLIENT);
  f.DestroyWindow();
}

TEST_F(SkinHosts, WindowButtonsPinAndDeactivation) {
  TestFrame f(900);
  ASSERT_TRUE(f.Create(200));
  CRect rc;
  f.GetClientRect(&rc);
  const int R = rc.right;
  EXPECT_EQ(f.SysButton(1002)->GetRect(), CRect(R - 26, 4, R - 7, 19));
  EXPECT_FALSE(f.SysButton(1004)->IsVisible());
  EXPECT_EQ(f.GetControl(1002), nullptr);  // window buttons are not user controls
  ::SendMessageA(f.m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));
  const struct {
    UINT id;
    CRect rc;
  } placed[] = {{1000, CRect(R - 54, 12, R - 35, 27)}, {1002, CRect(R - 26, 12, R - 7, 27)},
                {1004, CRect(R - 82, 12, R - 63, 27)}, {1005, CRect(R - 82, 12, R - 63, 27)}};
  for (const auto& p : placed) EXPECT_EQ(f.SysButton(p.id)->GetRect(), p.rc) << p.id;
  EXPECT_GE(f.sizeUI, 1);

  // Unpinned, a press outside the controls asks for a window drag; pinned, it does not.
  MSG m;
  ::SendMessageA(f.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 40));
  ::SendMessageA(f.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 40));
  EXPECT_TRUE(::PeekMessageA(&m, f.m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
  f.OnMessage(1005, KR_SKIN_CLICKED, 0, 0);
  EXPECT_TRUE(f.IsPinned());
  EXPECT_TRUE(::GetWindowLongA(f.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(f.SysButton(1004)->IsVisible());
  EXPECT_FALSE(f.SysButton(1005)->IsVisible());
  ::SendMessageA(f.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 40));
  ::SendMessageA(f.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 40));
  EXPECT_FALSE(::PeekMessageA(&m, f.m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
  f.OnMessage(1004, KR_SKIN_CLICKED, 0, 0);
  EXPECT_FALSE(f.IsPinned());
  EXPECT_FALSE(::GetWindowLongA(f.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);

  // A hovered button, and a pressed one, return to normal when the frame is deactivated.
  CButtonEx* b = static_cast<CButtonEx*>(f.GetControl(2001));
  CPoint in = b->GetRect().CenterPoint();
  ::SendMessageA(f.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(in.x, in.y));
  ASSERT_EQ(f.HoverControl(), b);
  EXPECT_EQ(b->GetState(), 1);
  ::SendMessageA(f.m_hWnd, WM_NCACTIVATE, FALSE, 0);
  EXPECT_EQ(b->GetState(), 0);
  EXPECT_EQ(f.HoverControl(), nullptr);
  ::SendMessageA(f.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(in.x, in.y));
  ::SendMessageA(f.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(in.x, in.y));
  EXPECT_EQ(b->GetState(), 2);
  ::SendMessageA(f.m_hWnd, WM_NCACTIVATE, FALSE, 0);
  EXPECT_EQ(b->GetState(), 0);
  ::ReleaseCapture();
  // A click through the window: pressed, then clicked, reported to the frame.
  f.messages.clear();
  ::SendMessageA(f.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(in.x, in.y));
  ::SendMessageA(f.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(in.x, in.y));
  ::SendMessageA(f.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(in.x, in.y));
  ASSERT_GE(f.messages.size(), 3u);
  EXPECT_EQ(f.messages[f.messages.size() - 2], std::make_pair(2001u, 1u));
  EXPECT_EQ(f.messages.back(), std::make_pair(2001u, 2u));
  f.DestroyWindow();
}

TEST_F(SkinHosts, InvalidationWalkBeforeAndAfterInitialisation) {
  TestFrame f(800);
  CButtonEx* low = new CButtonEx(nullptr, &f, 1, CRect(0, 0, 50, 20));
  CButtonEx* over = new CButtonEx(nullptr, &f, 2, CRect(40, 0, 90, 20));
  f.m_vecUser = {low, over};
  EXPECT_EQ(f.InvalidateControl(CRect(0, 0, 50, 20), TRUE, nullptr), 0);
  over->SetUpdate(TRUE);
  f.InvalidateControl(low->GetRect(), TRUE, low);
  EXPECT_FALSE(low->IsCacheValid());
  EXPECT_TRUE(over->IsCacheValid()) << "before initialisation only the given rectangle is repainted";

  ASSERT_TRUE(f.Create(200));  // InitUI adds its controls after these two
  over->SetUpdate(TRUE);
  low->SetUpdate(TRUE);
  f.InvalidateControl(over->GetRect(), TRUE, over);
  EXPECT_TRUE(low->IsCacheValid()) << "controls painted before the given one stay";
  f.InvalidateControl(low->GetRect(), FALSE, low);
  EXPECT_FALSE(over->IsCacheValid()) << "a later control over the repainted one is rebuilt";
  f.DestroyWindow();
}

TEST_F(SkinHosts, FrameScreenshotWithButtonsInEveryState) {
  TestFrame f(1000);
  ASSERT_TRUE(f.Create(200));
  std::string skin = KrPathJoin(BinFolder(), "config", "Skin", "100", "Main_SKIN_PIC_0.png");
  ASSERT_TRUE(f.LoadSkinFromFile(skin.c_str()));
  EXPECT_EQ(f.FadeDepth(), CSize(0, 0));  // 1600 wide: no fade in a 1000-wide frame
  CButtonEx* hover = static_cast<CButtonEx*>(f.GetControl(2002));
  CButtonEx* pressed = static_cast<CButtonEx*>(f.GetControl(2003));
  f.SetControlDisable(2004, TRUE);
  static_cast<CCheckButton*>(f.GetControl(2010))->SetCheck();
  ::SetWindowPos(f.m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  PumpUntil([&] { return !::GetUpdateRect(f.m_hWnd, nullptr, FALSE); }, 2000);
  // No pumping from here on: the real cursor is elsewhere and its leave notice would end the hover.
  CPoint p = hover->GetRect().CenterPoint();
  ::SendMessageA(f.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  pressed->RouteLButtonDown(0, pressed->GetRect().CenterPoint());
  CImageButton* close = static_cast<CImageButton*>(f.SysButton(1002));
  close->RouteMouseMove(0, close->GetRect().CenterPoint());
  EXPECT_EQ(close->ShownFrame(), 7);  // half-way into the cross-fade
  for (int i = 0; i < 4; ++i) close->RouteTimer();  // the animation ticks, without pumping
  EXPECT_EQ(close->ShownFrame(), 1);
  EXPECT_EQ(hover->GetState(), 1);
  EXPECT_EQ(pressed->GetState(), 2);
  EXPECT_TRUE(SaveScreenshot(f.m_hWnd, Shot("SkinFrame.png").c_str()));
  f.DestroyWindow();
}

TEST_F(SkinHosts, SkinPreparationAndTickCosts) {
  TestFrame wide(1921, 20);
  ASSERT_TRUE(wide.Create(200));
  std::string bar = KrPathJoin(BinFolder(), "config", "Skin", "100", "Main_SKIN_PIC_0.png");
  LARGE_INTEGER t0, t1, t2, t3;
  ::QueryPerformanceCounter(&t0);
  ASSERT_TRUE(wide.LoadSkinFromFile(bar.c_str()));
  ::QueryPerformanceCounter(&t1);
  EXPECT_EQ(wide.FadeDepth(), CSize(100, 0));
  COLORREF bk = wide.BackgroundColour();
  EXPECT_NE(bk, RGB(186, 226, 239)) << "the skin's average colour replaces the default";

  // A skin narrower and lower than the frame needs the corner fade too.
  std::string small = KrPathJoin(BinFolder(), "config", "Skin", "100", "Main_BarTool.png");
  TestFrame big(1921);
  ASSERT_TRUE(big.Create(200));
  ::QueryPerformanceCounter(&t2);
  ASSERT_TRUE(big.LoadSkinFromFile(small.c_str()));
  ::QueryPerformanceCounter(&t3);
  EXPECT_EQ(big.FadeDepth(), CSize(100, 28));
  printf("[figure] skin preparation: bar 1600x71 in 1921: %.2f ms; 324x30 with corner fade: %.2f ms\n", Ms(t0, t1),
         Ms(t2, t3));

  // The animation tick of a host with 20 idle controls, posted, beside an empty posted message.
  const int n = 200;
  UINT tick = KrTimerExMessage();
  ::QueryPerformanceCounter(&t0);
  for (int i = 0; i < n; ++i) {
    ::PostMessageA(wide.m_hWnd, WM_NULL, 0, 0);
    MSG m;
    while (::PeekMessageA(&m, wide.m_hWnd, WM_NULL, WM_NULL, PM_REMOVE)) ::DispatchMessageA(&m);
  }
  ::QueryPerformanceCounter(&t1);
  for (int i = 0; i < n; ++i) {
    ::PostMessageA(wide.m_hWnd, WM_USER + 1, 0, 0);  // same road as the tick message
    MSG m;
    while (::PeekMessageA(&m, wide.m_hWnd, WM_USER + 1, WM_USER + 1, PM_REMOVE)) ::DispatchMessageA(&m);
    wide.OnTimerEx(0);
  }
  ::QueryPerformanceCounter(&t2);
  (void)tick;
  printf("[figure] animation tick, 20 idle controls, posting included: %.4f ms; empty posted message: %.4f ms\n",
         Ms(t1, t2) / n, Ms(t0, t1) / n);
  big.DestroyWindow();
  wide.DestroyWindow();
}

// ---- the login base

class TestLogin : public CLoginDlgBase {
public:
  void InitUI(const CRect&) override {
    CButtonEx* ok = new CButtonEx(m_hWnd, this, 2907, CRect(150, 320, 256, 358), "登 录");
    EXPECT_TRUE(ok->SetImage(160, "PNG"));
    m_vecUser.push_back(ok);
    CButtonEx* sites = new CButtonEx(m_hWnd, this, 2908, CRect(300, 320, 406, 358), "站 点");
    EXPECT_TRUE(sites->SetImage(160, "PNG"));
    m_vecUser.push_back(sites);
    CCheckButton* save = new CCheckButton(m_hWnd, this, 2906, CRect(340, 234, 435, 258), "保存账号");
    save->SetImage(157, "PNG");
    save->SetCheck();
    m_vecUser.push_back(save);
  }
  void OnSizeUI(const CRect&) override {}
  LRESULT OnControlMessage(UINT id, UINT code, WPARAM, LPARAM) override {
    messages.push_back({id, code});
    if (onMessage) onMessage(id, code);
    return 0;
  }
  std::vector<std::pair<UINT, UINT>> messages;
  std::function<void(UINT, UINT)> onMessage;
};

// A control whose press takes the mouse itself (as a menu or a modal window does, whose loop then takes the
// release), then a press on another control of the same host: that press reaches its control, and no window
// drag is asked for (the capture the host took for the first press is not left behind).
template <class Host>
void PressAfterAnActionThatTookTheMouse(Host& host, HWND h, UINT first, UINT second, CPoint a, CPoint b) {
  Listener menu;
  ASSERT_TRUE(menu.Make());
  host.onMessage = [&](UINT id, UINT code) {
    if (id == first && code == KR_SKIN_PRESSED) ::SetCapture(menu.m_hWnd);
  };
  ::SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(a.x, a.y));
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  EXPECT_EQ(::GetCapture(), menu.m_hWnd) << "the action holds the mouse, not the host";
  ::ReleaseCapture();  // the action ends; its loop took the release
  host.onMessage = nullptr;
  host.messages.clear();
  ::SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(b.x, b.y));
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(b.x, b.y));
  MSG m;
  EXPECT_FALSE(::PeekMessageA(&m, h, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE)) << "a press on a control drags nothing";
  EXPECT_NE(std::find(host.messages.begin(), host.messages.end(), std::make_pair(second, (UINT)KR_SKIN_PRESSED)),
            host.messages.end())
      << "the second control got its press";
  ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
  EXPECT_NE(::GetCapture(), h) << "the release let the mouse go";
  menu.DestroyWindow();
}

TEST_F(SkinHosts, APressAfterAnActionThatTookTheMouseReachesItsControlInBothHosts) {
  TestFrame f(900);
  ASSERT_TRUE(f.Create(200));
  PressAfterAnActionThatTookTheMouse(f, f.m_hWnd, 2001, 2002, f.GetControl(2001)->GetRect().CenterPoint(),
                                     f.GetControl(2002)->GetRect().CenterPoint());
  f.DestroyWindow();

  TestLogin dlg;
  OnModalShown([&](CWnd* w) {
    PressAfterAnActionThatTookTheMouse(dlg, w->m_hWnd, 2907, 2908, CPoint(200, 340), CPoint(350, 340));
    ::PostMessageA(w->m_hWnd, WM_CLOSE, 0, 0);
  });
  AllowReal(AFX_MODAL_DIALOG);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(SkinHosts, LoginBaseSizeCloseAndScreenshot) {
  TestLogin dlg;
  dlg.SetTitle("登录");
  int seen = 0;
  OnModalShown([&](CWnd* w) {
    HWND h = w->m_hWnd;
    CRect wr;
    ::GetWindowRect(h, &wr);
    EXPECT_EQ(wr.Size(), CSize(580, 426));
    CRect rc;
    ::GetClientRect(h, &rc);
    EXPECT_EQ(dlg.SysButton(3002)->GetRect(), CRect(rc.right - 31, 34, rc.right - 12, 49));
    ::SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));
    EXPECT_EQ(dlg.SysButton(3002)->GetRect(), CRect(rc.right - 31, 8, rc.right - 12, 23));
    EXPECT_EQ(dlg.SysButton(1002), nullptr);
    EXPECT_EQ(::SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 20, wr.top + 10)), HTCAPTION);
    ::SetWindowPos(h, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    ::GetWindowRect(h, &wr);
    EXPECT_EQ(wr.Size(), CSize(580, 426));
    std::string skin = KrPathJoin(BinFolder(), "config", "Skin", "100", "Login_Bkg.png");
    EXPECT_TRUE(dlg.LoadSkinFromFile(skin.c_str()));
    // A double-click on a control only marks it pressed.
    ::SendMessageA(h, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, 340));
    EXPECT_EQ(dlg.PressedRect(), CRect(150, 320, 256, 358));
    EXPECT_EQ(static_cast<CButtonEx*>(dlg.GetControl(2907))->GetState(), 0);
    ::UpdateWindow(h);
    EXPECT_TRUE(SaveScreenshot(h, Shot("SkinLogin.png").c_str()));
    PostKey(h, VK_ESCAPE);  // never closes
    PostKey(h, VK_RETURN);
    ::PostMessageA(h, WM_CLOSE, 0, 0);  // cancels
    ++seen;
  });
  AllowReal(AFX_MODAL_DIALOG);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(seen, 1);
}

// ---- popups

bool g_popupGone = false;
class TestPopup : public CDlgPopup {
public:
  ~TestPopup() override { g_popupGone = true; }
  void InitUI(const CRect& rc) override {
    CButtonEx* b = new CButtonEx(m_hWnd, this, 1, CRect(rc.Width() / 2 - 28, rc.Height() - 24, rc.Width() / 2 + 29,
                                                        rc.Height() - 10),
                                 "确定");
    EXPECT_TRUE(b->SetImage(160, "PNG"));
    m_vecControls.push_back(b);
  }
  LRESULT OnControlMessage(UINT, UINT, WPARAM, LPARAM) override { return 0; }
};

TEST_F(SkinHosts, PopupFacesModesAndClosing) {
  Listener parent;
  ASSERT_TRUE(parent.Make());

  // Mode 0 takes the image's size, whatever rectangle was given.
  TestPopup* withBk = new TestPopup;
  g_popupGone = false;
  ASSERT_EQ(withBk->Create(&parent, CRect(100, 100, 110, 110), WM_USER + 50, 141, 0, 6), 0);
  HWND h = withBk->m_hWnd;
  CRect wr;
  ::GetWindowRect(h, &wr);
  EXPECT_EQ(wr, CRect(100, 100, 300, 176));
  ::UpdateWindow(h);
  EXPECT_TRUE(SaveScreenshot(h, Shot("SkinPopupImage.png").c_str()));

  // Deactivated, it closes itself: its parent hears code 1, then the destroyed notice; it deletes itself.
  ::SendMessageA(h, WM_NCACTIVATE, FALSE, 0);
  ASSERT_TRUE(PumpUntil([&] { return g_popupGone; }));
  EXPECT_FALSE(::IsWindow(h));
  ASSERT_EQ(parent.got.size(), 2u);
  EXPECT_EQ(parent.got[0], std::make_pair((UINT)(WM_USER + 50), (WPARAM)1));
  EXPECT_EQ(parent.got[1].first, (UINT)KR_WM_POPUP_DESTROYED);

  // Mode 1 keeps the given rectangle; without an image: white with a blue frame.
  TestPopup* plain = new TestPopup;
  g_popupGone = false;
  ASSERT_EQ(plain->Create(&parent, CRect(120, 120, 320, 220), WM_USER + 50, 0, 1, 4), 0);
  h = plain->m_hWnd;
  ::ShowWindow(h, SW_SHOWNOACTIVATE);
  ::UpdateWindow(h);
  ::GetWindowRect(h, &wr);
  EXPECT_EQ(wr, CRect(120, 120, 320, 220));
  EXPECT_EQ(::SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(125, 125)), HTCLIENT);
  EXPECT_TRUE(SaveScreenshot(h, Shot("SkinPopupPlain.png").c_str()));
  // Without a parent the to-parent calls send nothing.
  ::SendMessageA(h, WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return g_popupGone; }));
  parent.DestroyWindow();
}

// A popup whose button opens a modal window on its press, the real button held down meanwhile: once the
// modal window is forward the popup holds the mouse no more, and after it nothing holds the mouse and the
// button is not left pressed.
struct ModalInPopup {
  static ModalInPopup* current;
  HWND popup = nullptr;
  HWND captureSeen = reinterpret_cast<HWND>(-1);
  bool released = false;
  static void CALLBACK Look(HWND dlg, UINT, UINT_PTR id, DWORD) {
    ModalInPopup* self = current;
    // The modal window forward is the event looked for (its loop shows and activates it).
    if (self == nullptr || ::GetForegroundWindow() != dlg || !::IsWindowVisible(dlg)) return;
    ::KillTimer(dlg, id);
    self->captureSeen = ::GetCapture();
    self->released = KrWindowTest::SendLeftButton(true);
    ::PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
  }
};
ModalInPopup* ModalInPopup::current = nullptr;

class ModalPopup : public CDlgPopup {
public:
  CButtonEx* button = nullptr;
  int modals = 0;
  void InitUI(const CRect&) override {
    button = new CButtonEx(m_hWnd, this, 1, CRect(20, 20, 77, 34), "打开");
    EXPECT_TRUE(button->SetImage(160, "PNG"));
    m_vecControls.push_back(button);
  }
  LRESULT OnControlMessage(UINT nId, UINT nCode, WPARAM, LPARAM) override {
    if (nId == 1 && nCode == KR_SKIN_PRESSED) {
      ++modals;
      CDialog dlg(200);
      dlg.DoModal();
    }
    return 0;
  }
};

TEST_F(SkinHosts, PopupLetsGoOfTheMouseWhenItsButtonOpensAModalWindow) {
  Listener parent;
  ASSERT_TRUE(parent.Make());
  ModalPopup* popup = new ModalPopup;
  popup->SetCloseWhenDeactivated(FALSE);
  ASSERT_EQ(popup->Create(&parent, CRect(200, 200, 400, 300), WM_USER + 50, 0, 1, 4), 0);
  HWND h = popup->m_hWnd;
  ASSERT_TRUE(BringToForeground(h));
  ::UpdateWindow(h);
  ModalInPopup watch;
  ModalInPopup::current = &watch;
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([](CWnd* dlg) { ::SetTimer(dlg->m_hWnd, 77, 20, &ModalInPopup::Look); });
  CRect b = popup->button->GetRect();
  popup->ClientToScreen(&b);
  ASSERT_TRUE(::SetCursorPos(b.CenterPoint().x, b.CenterPoint().y));
  PumpUntil([&] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0; }, 3000);  // the pointer's move taken
  ASSERT_TRUE(SendLeftButton(false));
  EXPECT_TRUE(PumpUntil([&] { return popup->modals == 1 && watch.captureSeen != reinterpret_cast<HWND>(-1); }, 10000));
  EXPECT_TRUE(watch.released);
  EXPECT_NE(watch.captureSeen, h) << "the popup let go of the mouse while the modal window was forward";
  EXPECT_TRUE(PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0; }, 3000));
  EXPECT_EQ(::GetCapture(), nullptr) << "nothing holds the mouse afterwards";
  EXPECT_FALSE(popup->button->IsPressed()) << "the button is not left pressed";
  ModalInPopup::current = nullptr;
  ::SendMessageA(h, WM_CLOSE, 0, 0);
  parent.DestroyWindow();
}

}  // namespace
