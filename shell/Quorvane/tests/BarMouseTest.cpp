// The bar under a trader's hand: real clicks and drags through SendInput (the pointer moved in one step),
// against the program's start-up with the real window hub and the shell's test plug-in.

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
    if (index < 0 || menu == nullptr || !::GetMenuItemRect(nullptr, menu, index, &rc)) return;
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
    ASSERT_TRUE(SendDrag(ground, CPoint(ground.x - 3000, ground.y - 3000)));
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

}  // namespace
