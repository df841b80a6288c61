// The bar under a trader's hand: real clicks and drags through SendInput (the pointer moved in one step),
// against the program's start-up with the real window hub and the shell's test plug-in.

#include "KrAfxPlace.h"
#include "KrPainted.h"
#include "StartupFixture.h"

namespace {

using shell_test::StartupTest;
using shell_test::TestParts;

// The screen rectangle of a control of the frame.
CRect OnScreen(CQuorvaneDlg* f, UINT id) {
  CRect rc = f->GetControl(id)->GetRect();
  f->ClientToScreen(&rc);
  return rc;
}

// The bar's menu buttons that are shown, together, on the screen.
CRect MenuStrip(CQuorvaneDlg* f) {
  CRect strip;
  for (UINT id : {KR_BAR_TOOL, KR_BAR_MARKET, KR_BAR_TRADE, KR_BAR_QUERY, KR_BAR_HELP}) {
    CControlBase* c = f->GetControl(id);
    if (c == nullptr || !c->IsVisible()) continue;
    CRect rc = OnScreen(f, id);
    strip.UnionRect(&strip, &rc);
  }
  return strip;
}

// Clicks one item of the menu that comes up on this thread, found by its text in the frame's last menu,
// from inside the menu's own loop (a thread timer); the click is a real one at the item's place.
struct MenuItemClicker {
  static MenuItemClicker* current;
  CQuorvaneDlg* frame = nullptr;
  std::string text;
  bool clicked = false;
  int ticks = 0;
  UINT_PTR timer = 0;

  static BOOL CALLBACK FindMenu(HWND h, LPARAM out) {
    char cls[16] = {};
    ::GetClassNameA(h, cls, sizeof cls);
    if (::IsWindowVisible(h) && strcmp(cls, "#32768") == 0) {
      *reinterpret_cast<HWND*>(out) = h;
      return FALSE;
    }
    return TRUE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    MenuItemClicker* self = current;
    if (self == nullptr || self->clicked) return;
    HWND menuWnd = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindMenu, reinterpret_cast<LPARAM>(&menuWnd));
    if (menuWnd == nullptr) return;
    const auto& items = self->frame->LastMenu();
    int index = -1;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].second == self->text) index = static_cast<int>(i);
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(menuWnd, MN_GETHMENU, 0, 0));
    CRect rc;
    if (index < 0 || menu == nullptr || !::GetMenuItemRect(nullptr, menu, index, &rc)) {
      // A menu without the item ends after 5 s instead of holding the test in its loop.
      if (++self->ticks > 100) ::EndMenu();
      return;
    }
    self->clicked = true;
    ::KillTimer(nullptr, self->timer);
    KrWindowTest::SendClick(rc.CenterPoint());
  }
  void Arm(CQuorvaneDlg* f, const char* itemText) {
    frame = f;
    text = itemText;
    current = this;
    timer = ::SetTimer(nullptr, 0, 50, Tick);
  }
  ~MenuItemClicker() {
    if (!clicked && timer != 0) ::KillTimer(nullptr, timer);
    current = nullptr;
  }
};
MenuItemClicker* MenuItemClicker::current = nullptr;

// The frame ends however a test's checks end.
struct ExitAtEnd {
  CQuorvaneDlg* f;
  ~ExitAtEnd() { f->PostMessage(WM_KR_EXITCONFIRM, 1, 0); }
};

// Whether a pop-up menu of this thread is up.
bool MenuUp() {
  HWND menuWnd = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), MenuItemClicker::FindMenu, reinterpret_cast<LPARAM>(&menuWnd));
  return menuWnd != nullptr;
}

// From inside the loop of the menu that comes up on this thread (a thread timer): a real click on a point of
// the bar, once. A menu the bar opens after that one is ended at once and counted, so that a bar that opens its
// menu again fails the test instead of holding it in the menu's loop.
struct BarClickInMenu {
  static BarClickInMenu* current;
  CQuorvaneDlg* frame = nullptr;
  CPoint at;
  int menusBefore = 0;
  bool clicked = false;
  int reopened = 0;
  UINT_PTR timer = 0;

  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    BarClickInMenu* self = current;
    if (self == nullptr || !MenuUp()) return;
    if (!self->clicked) {
      self->clicked = true;
      KrWindowTest::SendClick(self->at);
    } else if (self->frame->MenusShown() > self->menusBefore + 1) {
      ++self->reopened;
      ::EndMenu();
    }
  }
  void Arm(CQuorvaneDlg* f, CPoint point) {
    frame = f;
    at = point;
    menusBefore = f->MenusShown();
    current = this;
    timer = ::SetTimer(nullptr, 0, 50, Tick);
  }
  ~BarClickInMenu() {
    if (timer != 0) ::KillTimer(nullptr, timer);
    current = nullptr;
  }
};
BarClickInMenu* BarClickInMenu::current = nullptr;

// Every input taken and nobody holding the mouse: a click or a drag the system ran has ended.
bool InputSettled() {
  return KrWindowTest::PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0 && ::GetCapture() == nullptr; },
                                 5000);
}

// A real click on a bar button, the clicker armed to click the item of the menu it opens.
bool ClickForItem(CQuorvaneDlg* f, UINT button, const char* item, MenuItemClicker& clicker) {
  // The pointer over the button first: the bar takes a press on the control it saw the pointer enter.
  const CPoint at = OnScreen(f, button).CenterPoint();
  ::SetCursorPos(at.x, at.y);
  KrWindowTest::PumpUntil([&] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0; }, 3000);
  clicker.Arm(f, item);
  return KrWindowTest::SendClick(at);
}

// A window opened from a bar menu by real clicks (the button, then the item); null when it did not open.
CKR_DialogExt* OpenFromMenu(CQuorvaneDlg* f, UINT button, const char* item, int group, int id) {
  MenuItemClicker clicker;
  if (!ClickForItem(f, button, item, clicker)) return nullptr;
  CObject* obj = nullptr;
  KrWindowTest::PumpUntil([&] {
    obj = nullptr;
    return KR_GetWnd(-1, group, id, obj) == 0 && obj != nullptr && ::IsWindowVisible(static_cast<CWnd*>(obj)->m_hWnd);
  }, 10000);
  InputSettled();
  return dynamic_cast<CKR_DialogExt*>(obj);
}

// An item of a bar menu chosen by real clicks (the button, then the item), with what the choice runs done: the
// menu has gone and nothing the click posted is left in the queue. False when the item was not clicked.
bool PickFromMenu(CQuorvaneDlg* f, UINT button, const char* item) {
  MenuItemClicker clicker;
  if (!ClickForItem(f, button, item, clicker)) return false;
  return KrWindowTest::PumpUntil([&] {
    return clicker.clicked && !MenuUp() && HIWORD(::GetQueueStatus(QS_INPUT | QS_POSTMESSAGE)) == 0 &&
           ::GetCapture() == nullptr;
  }, 10000);
}

CRect WindowRect(CWnd* w) {
  CRect rc;
  ::GetWindowRect(w->m_hWnd, &rc);
  return rc;
}

// The top-level window a click at this screen point reaches.
HWND TopAt(CPoint pt) { return ::GetAncestor(::WindowFromPoint(pt), GA_ROOT); }

// A point of the window's caption clear of its glyphs.
CPoint CaptionPoint(CKR_DialogExt* w) {
  const CRect rc = WindowRect(w);
  return CPoint(rc.left + 12, rc.top + w->GetTitleHeight() / 2);
}

// Typed through the keyboard, as the trader types: digits only.
void TypeDigits(const char* digits) {
  for (const char* p = digits; *p; ++p) KrWindowTest::SendKeyChord(0, static_cast<UINT>(*p));
}

// A window chosen from a bar menu by clicks, then at once a click into a code field of it and typed text:
// the click lands and the text arrives, the bar has not moved and holds the mouse no more.
TEST_F(StartupTest, BarLetsGoOfTheMouseAfterAMenu) {
  StartPeerAndConfig();
  TestParts parts;
  AllowReal(AFX_MODAL_MENU);
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    ASSERT_TRUE(BringToForeground(f->m_hWnd));
    CRect barBefore;
    f->GetWindowRect(&barBefore);
    MenuItemClicker clicker;
    clicker.Arm(f, "行权");
    ASSERT_TRUE(SendClick(OnScreen(f, KR_BAR_TRADE).CenterPoint()));
    CObject* obj = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
      obj = nullptr;
      return KR_GetWnd(-1, 40000, 40006, obj) == 0 && obj != nullptr && ::IsWindowVisible(static_cast<CWnd*>(obj)->m_hWnd);
    }, 10000)) << "the menu item opened its window";
    EXPECT_TRUE(clicker.clicked);
    HWND code = ::GetDlgItem(static_cast<CWnd*>(obj)->m_hWnd, 1003);
    ASSERT_NE(code, nullptr);
    CRect field;
    ::GetWindowRect(code, &field);
    ASSERT_TRUE(SendClick(field.CenterPoint()));
    TypeDigits("510");
    EXPECT_TRUE(PumpUntil([&] { return TextOf(code) == "510"; }, 3000))
        << "the click into the field and the text after it arrived: '" << (LPCSTR)TextOf(code) << "'";
    // The keys came after the click and the pointer's jump: a bar that followed the pointer has moved by now.
    CRect barAfter;
    f->GetWindowRect(&barAfter);
    EXPECT_TRUE(barAfter == barBefore) << "the bar stayed where it was, not at (" << barAfter.left << ", " << barAfter.top << ")";
    EXPECT_NE(::GetCapture(), f->m_hWnd) << "the bar let go of the mouse";
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// A bar button is a toggle under the pointer: a click on the button of the open menu closes that menu and
// opens none; the button is free again and the next click opens its menu. A click on another button while a
// menu is up closes it and opens that button's menu.
TEST_F(StartupTest, AClickOnTheButtonOfTheOpenMenuClosesIt) {
  StartPeerAndConfig();
  TestParts parts;
  AllowReal(AFX_MODAL_MENU);
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    ExitAtEnd exitAtEnd{f};
    ASSERT_TRUE(BringToForeground(f->m_hWnd));
    for (UINT id : {KR_BAR_TRADE, KR_BAR_TOOL, KR_BAR_HELP}) {
      SCOPED_TRACE(id);
      const CPoint at = OnScreen(f, id).CenterPoint();
      for (int round = 0; round < 2; ++round) {  // the second round: the button opens its menu after a toggle
        ::SetCursorPos(at.x, at.y);
        PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0; }, 3000);
        const int before = f->MenusShown();
        BarClickInMenu second;
        second.Arm(f, at);
        ASSERT_TRUE(SendClick(at));
        ASSERT_TRUE(PumpUntil([&] { return second.clicked; }, 10000)) << "the first click opened the menu";
        ASSERT_TRUE(InputSettled());
        PumpFor(300);  // guards the checks that no menu came up again: what the press left queued is taken
        EXPECT_EQ(before + 1, f->MenusShown()) << "round " << round << ": the second click opened the menu again";
        EXPECT_EQ(0, second.reopened);
        EXPECT_FALSE(MenuUp());
        EXPECT_FALSE(f->GetControl(id)->IsDisabled()) << "the button is free again";
      }
    }
    // The trade menu up, a click on the query button: the trade menu goes and the query menu comes up.
    const CPoint trade = OnScreen(f, KR_BAR_TRADE).CenterPoint(), query = OnScreen(f, KR_BAR_QUERY).CenterPoint();
    ::SetCursorPos(trade.x, trade.y);
    PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0; }, 3000);
    const int before = f->MenusShown();
    BarClickInMenu other;
    other.Arm(f, query);
    ASSERT_TRUE(SendClick(trade));
    ASSERT_TRUE(PumpUntil([&] { return other.clicked && f->MenusShown() == before + 2; }, 10000))
        << "the click on the other button opened its menu";
    ASSERT_TRUE(InputSettled());
    EXPECT_EQ(1, other.reopened) << "the other button's menu came up (and the test ended it)";
    EXPECT_TRUE(PumpUntil([&] { return !MenuUp() && !f->GetControl(KR_BAR_QUERY)->IsDisabled(); }, 5000));
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// The bar dragged by its own ground, the pointer thrown 3000 px left and up: its menu strip stays on the
// screen.
TEST_F(StartupTest, BarDraggedFarKeepsItsMenusOnScreen) {
  StartPeerAndConfig();
  TestParts parts;
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    ASSERT_TRUE(BringToForeground(f->m_hWnd));
    CRect bar;
    f->GetWindowRect(&bar);
    CPoint ground(OnScreen(f, KR_BAR_HELP).right + 15, bar.top + 6);  // right of the menus, above the lights
    ASSERT_EQ(KrWindowTest::WindowAtPoint(f->m_hWnd, ground), f->m_hWnd);
    ASSERT_TRUE(KrWindowTest::SendDrag(ground, CPoint(ground.x - 3000, ground.y - 3000)));
    // Every input taken and no one holding the mouse: the system's move ended with the release.
    EXPECT_TRUE(PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0 && ::GetCapture() == nullptr; }, 5000));
    CRect work, moved;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    f->GetWindowRect(&moved);
    const CRect strip = MenuStrip(f);
    CRect inside;
    inside.IntersectRect(&strip, &work);
    EXPECT_TRUE(inside == strip) << "the menu strip (" << strip.left << ", " << strip.top << ") stays inside the work area; the bar went to ("
                             << moved.left << ", " << moved.top << ")";
    EXPECT_LT(moved.left, bar.left + 1) << "the bar followed the drag as far as it may";
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// Windows a trader arranges with the real pointer through the real bar: three windows opened from the menus
// open apart, inside the work area below the bar; the sizable one moves by a caption drag and sizes by its
// right edge, and opened again after its close it stands where it was; a click on the caption of a covered
// window brings it to the front.
TEST_F(StartupTest, WindowsFromTheMenusOpenApartMoveSizeReopenWhereTheyWereAndRise) {
  StartPeerAndConfig();
  TestParts parts;
  AllowReal(AFX_MODAL_MENU);
  std::function<void(CQuorvaneDlg*)> body = [&](CQuorvaneDlg* f) {
    ExitAtEnd exitAtEnd{f};
    ASSERT_TRUE(BringToForeground(f->m_hWnd));
    CRect bar;
    f->GetWindowRect(&bar);
    const CRect area = AfxWorkAreaFor(bar, TRUE);
    CKR_DialogExt* calc = OpenFromMenu(f, KR_BAR_TOOL, "期权计算器", 10000, 10001);
    ASSERT_NE(calc, nullptr);
    CKR_DialogExt* trend = OpenFromMenu(f, KR_BAR_MARKET, "分时走势", 30000, 30002);
    ASSERT_NE(trend, nullptr);
    // A window with a sizing frame, registered now: the frame's table takes it.
    auto sizable = reinterpret_cast<ShellPlugRegisterSizableFn>(
        ::GetProcAddress(::GetModuleHandleA(SHELLPLUG_DLL), "ShellPlug_RegisterSizable"));
    ASSERT_NE(sizable, nullptr);
    sizable();
    f->LoadWindowTables();
    ASSERT_TRUE(BringToForeground(f->m_hWnd));
    CKR_DialogExt* keys = OpenFromMenu(f, KR_BAR_TRADE, "热键交易", 40000, 40003);
    ASSERT_NE(keys, nullptr);
    const CRect rects[] = {WindowRect(calc), WindowRect(trend), WindowRect(keys)};
    for (size_t i = 0; i < 3; ++i) {
      CRect inside;
      inside.IntersectRect(&rects[i], &area);
      EXPECT_TRUE(inside == rects[i]) << "window " << i << " at (" << rects[i].left << ", " << rects[i].top
                                      << ") inside the work area below the bar";
      for (size_t j = 0; j < i; ++j)
        EXPECT_NE(rects[i].TopLeft(), rects[j].TopLeft()) << "windows " << j << " and " << i << " share a corner";
    }
    EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), "..\\screenshots\\Frame-menu-windows.png", false));

    // The caption dragged: the window follows the drag.
    const CRect before = WindowRect(keys);
    const CPoint title = CaptionPoint(keys);
    ASSERT_EQ(TopAt(title), keys->m_hWnd);
    ASSERT_TRUE(KrWindowTest::SendDrag(title, title + CPoint(90, 60)));
    ASSERT_TRUE(InputSettled());
    EXPECT_TRUE(WindowRect(keys) == before + CPoint(90, 60)) << "moved to (" << WindowRect(keys).left << ", "
                                                             << WindowRect(keys).top << ")";
    // The right edge dragged, over the list that fills the window: the window is wider by the drag.
    const CRect moved = WindowRect(keys);
    const CPoint edge(moved.right - 1, moved.CenterPoint().y);
    ASSERT_EQ(TopAt(edge), keys->m_hWnd);
    ASSERT_TRUE(KrWindowTest::SendDrag(edge, edge + CPoint(50, 0)));
    ASSERT_TRUE(InputSettled());
    const CRect sized = WindowRect(keys);
    EXPECT_EQ(sized.TopLeft(), moved.TopLeft());
    EXPECT_EQ(sized.Width(), moved.Width() + 50);
    EXPECT_EQ(sized.Height(), moved.Height());

    // Closed and opened again from its menu: where it was, at its size.
    keys->SendMessage(WM_CLOSE);
    ASSERT_TRUE(PumpUntil([] { return !IsOpen(40000, 40003); }));
    keys = OpenFromMenu(f, KR_BAR_TRADE, "热键交易", 40000, 40003);
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(WindowRect(keys) == sized) << "opened again at (" << WindowRect(keys).left << ", "
                                           << WindowRect(keys).top << ")";

    // 分时走势 lies over 期权计算器; a click on the calculator's caption brings it forward.
    CRect shared;
    ASSERT_TRUE(shared.IntersectRect(&rects[0], &rects[1]));
    const CPoint overlap = shared.CenterPoint();
    ::SetWindowPos(keys->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(TopAt(overlap), trend->m_hWnd);
    const CPoint calcTitle = CaptionPoint(calc);
    ASSERT_EQ(TopAt(calcTitle), calc->m_hWnd);
    ASSERT_TRUE(SendClick(calcTitle));
    ASSERT_TRUE(InputSettled());
    EXPECT_TRUE(PumpUntil([&] { return TopAt(overlap) == calc->m_hWnd; }, 3000)) << "the calculator came forward";
    EXPECT_TRUE(WindowRect(calc) == rects[0]) << "a click is no drag";
  };
  OnModalShown([&](CWnd* w) {
    if (CDlg_Login* login = dynamic_cast<CDlg_Login*>(w)) {
      LogIn(login);
    } else if (CQuorvaneDlg* f = dynamic_cast<CQuorvaneDlg*>(w)) {
      body(f);
    }
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// Windows the frame opens centred (行权, 委托查询) moved by a caption drag and picked again from their menus by
// clicks: each comes forward where the trader put it, not centred again; minimised, it is picked again restored
// at that place.
TEST_F(StartupTest, AWindowMovedAndPickedAgainFromItsMenuStaysWhereItWasPut) {
  StartPeerAndConfig();
  TestParts parts;
  AllowReal(AFX_MODAL_MENU);
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    ExitAtEnd exitAtEnd{f};
    const struct {
      UINT button;
      const char* item;
      int group, id;
    } windows[] = {{KR_BAR_TRADE, "行权", 40000, 40006}, {KR_BAR_QUERY, "委托查询", 50000, 50001}};
    for (const auto& w : windows) {
      SCOPED_TRACE(w.item);
      ASSERT_TRUE(BringToForeground(f->m_hWnd));
      CKR_DialogExt* dlg = OpenFromMenu(f, w.button, w.item, w.group, w.id);
      ASSERT_NE(dlg, nullptr);
      const CRect opened = WindowRect(dlg);
      const CPoint title = CaptionPoint(dlg);
      ASSERT_EQ(TopAt(title), dlg->m_hWnd);
      ASSERT_TRUE(KrWindowTest::SendDrag(title, CPoint(title.x - 200, title.y - 150)));
      ASSERT_TRUE(InputSettled());
      const CRect moved = WindowRect(dlg);
      ASSERT_TRUE(moved == opened - CPoint(200, 150)) << "dragged to (" << moved.left << ", " << moved.top << ")";

      // Picked again from its menu, the bar in front: the same window comes forward where it was put.
      ASSERT_TRUE(BringToForeground(f->m_hWnd));
      ASSERT_TRUE(PickFromMenu(f, w.button, w.item));
      void* list = nullptr;
      int n = 0;
      KR_GetWnd(-1, w.group, w.id, list, n);
      delete[] static_cast<KR_struOpenWnd*>(list);
      EXPECT_EQ(1, n) << "the same window, no second one";
      EXPECT_TRUE(WindowRect(dlg) == moved) << "picked again at (" << WindowRect(dlg).left << ", " << WindowRect(dlg).top
                                            << "), put at (" << moved.left << ", " << moved.top << ")";
      EXPECT_TRUE(PumpUntil([&] { return TopAt(CaptionPoint(dlg)) == dlg->m_hWnd; }, 3000)) << "in front";

      // Minimised (as the system's minimise does), then picked again: restored where it was put.
      dlg->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
      ASSERT_TRUE(PumpUntil([&] { return dlg->IsIconic() != FALSE || !::IsWindowVisible(dlg->m_hWnd); }, 3000));
      ASSERT_TRUE(BringToForeground(f->m_hWnd));
      ASSERT_TRUE(PickFromMenu(f, w.button, w.item));
      EXPECT_TRUE(dlg->IsIconic() == FALSE && ::IsWindowVisible(dlg->m_hWnd)) << "restored";
      EXPECT_TRUE(WindowRect(dlg) == moved) << "restored at (" << WindowRect(dlg).left << ", " << WindowRect(dlg).top
                                            << ")";
    }
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// A quick-window button on the bar (the bar makes none itself: the test puts one there, as a layout with
// quick windows would) opens its window on the press, before the button is let go; the release afterwards
// leaves the bar holding nothing.
TEST_F(StartupTest, AQuickWindowButtonOpensItsWindowOnThePress) {
  StartPeerAndConfig();
  TestParts parts;
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    KR_struQuickWnd rec = {};
    rec.nWndId = 10001;
    rec.nButtonId = 2021;
    strcpy(rec.szName, "期权计算器");
    ASSERT_EQ(WriteQuickWndFile(1, &rec, KrPathJoin(m_home, "Data", "KeyWnd", "KeyWnd.data").c_str()), 0);
    ASSERT_EQ(f->SendMessage(WM_KR_QUICKWNDCHANGED), 1);
    ASSERT_EQ(f->QuickCount(), 1);
    CButtonEx* quick = new CButtonEx(f->m_hWnd, f, 2021, CRect(300, 29, 381, 59), "计算器");
    f->m_vecUser.push_back(quick);
    f->Invalidate();
    ASSERT_TRUE(BringToForeground(f->m_hWnd));
    ASSERT_FALSE(IsOpen(10000, 10001));

    ASSERT_TRUE(::SetCursorPos(OnScreen(f, 2021).CenterPoint().x, OnScreen(f, 2021).CenterPoint().y));
    ASSERT_TRUE(SendLeftButton(false));
    EXPECT_TRUE(PumpUntil([] { return IsOpen(10000, 10001); }, 5000)) << "the press opened the window";
    ASSERT_TRUE(SendLeftButton(true));
    EXPECT_TRUE(PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0; }, 5000));
    EXPECT_TRUE(IsOpen(10000, 10001));
    EXPECT_NE(::GetCapture(), f->m_hWnd) << "the bar holds the mouse no more";
    EXPECT_NE(quick->GetState(), 2) << "the button is not left pressed";
    f->PostMessage(WM_KR_EXITCONFIRM, 1, 0);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

// The real hot-key window (the option hot-key plug-in alone on the bar's trade menu) opened from the real
// bar by the real pointer maximises into the work area the bar leaves below it: the bar stands where it was,
// every one of its menu buttons is still the top window at its place, and a click there opens its menu.
TEST_F(StartupTest, TheHotKeyWindowMaximisesBelowTheRealBarAndLeavesItsMenusFree) {
  StartPeerAndConfig();
  WriteFile(KrPathJoin(m_config, KR_HUB_PLUGIN_LIST_FILE), "OptionKeyDesk\n");
  TestParts parts;
  AllowReal(AFX_MODAL_MENU);
  OnFrameAfterLogin([&](CQuorvaneDlg* f) {
    ExitAtEnd exitAtEnd{f};
    ASSERT_TRUE(BringToForeground(f->m_hWnd));
    const CRect bar = WindowRect(f);
    const CRect area = AfxWorkAreaFor(bar, TRUE);
    ASSERT_GE(area.top, bar.bottom) << "the bar keeps its strip out of the work area";
    CKR_DialogExt* keys = OpenFromMenu(f, KR_BAR_TRADE, "热键交易", 40000, 40005);
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return keys->IsZoomed() != FALSE; }, 5000)) << "the window maximises itself";
    ASSERT_TRUE(InputSettled());
    EXPECT_TRUE(WindowRect(keys) == area) << "maximised to (" << WindowRect(keys).left << ", " << WindowRect(keys).top
                                          << ", " << WindowRect(keys).right << ", " << WindowRect(keys).bottom
                                          << "), the work area below the bar is (" << area.left << ", " << area.top
                                          << ", " << area.right << ", " << area.bottom << ")";
    EXPECT_TRUE(WindowRect(f) == bar) << "the bar stayed where it was";
    for (UINT id : {KR_BAR_TOOL, KR_BAR_MARKET, KR_BAR_TRADE, KR_BAR_QUERY, KR_BAR_HELP}) {
      CControlBase* c = f->GetControl(id);
      if (c == nullptr || !c->IsVisible()) continue;
      EXPECT_EQ(TopAt(OnScreen(f, id).CenterPoint()), f->m_hWnd) << "menu button " << id << " is covered";
    }
    // Every paint the growth asked for done, the window and its children.
    EXPECT_TRUE(PumpUntil([&] { return KrAllPainted(keys->m_hWnd); }, 5000));
    PumpFor(200);  // the screenshot's settling
    EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), shell_test::Shot("Frame-hotkey-maximised.png").c_str(), false));

    // The trade menu under the real pointer while the window fills the work area: the menu comes up and
    // takes the click on its item (the open window is brought forward, still maximised).
    MenuItemClicker clicker;
    clicker.Arm(f, "热键交易");
    const CPoint trade = OnScreen(f, KR_BAR_TRADE).CenterPoint();
    ::SetCursorPos(trade.x, trade.y);
    PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0; }, 3000);
    ASSERT_TRUE(SendClick(trade));
    EXPECT_TRUE(PumpUntil([&] { return clicker.clicked; }, 10000)) << "the bar's menu came up under the pointer";
    ASSERT_TRUE(InputSettled());
    EXPECT_TRUE(keys->IsZoomed() != FALSE);
    EXPECT_TRUE(WindowRect(keys) == area);
  });
  EXPECT_EQ(KrRunStartup(&parts), 0);
}

}  // namespace
