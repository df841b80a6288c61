// The price edit in a host dialog: the click opens the price-level list under it (once), picks by click
// and by Enter write the name and reach the parent as EN_CHANGE, Enter closes the list without an IDOK,
// Escape, a double click, Tab, CloseDropDown and Escape in the list close it, the arrows wrap, and a
// header click or an Enter on no row picks nothing.
#include <gtest/gtest.h>

#include <string>

#include "KrOrderKit.h"
#include "KrWindowTest.h"
#include "OrderKitTestHost.h"

namespace {

const UINT kPriceId = 1062;

BOOL CALLBACK CountList(HWND h, LPARAM l) {
  char cls[64] = {0};
  ::GetClassNameA(h, cls, sizeof cls);
  if (strcmp(cls, "ZSTRATEGYTIP11") == 0) ++*reinterpret_cast<int*>(l);
  return TRUE;
}

class PriceEditTest : public KrWindowTest {
 protected:
  KrOrderHostDialog dlg;
  CPriceEdit edit;
  CEdit other;
  CKR_DropDownWnd* list = nullptr;

  void SetUp() override {
    KrWindowTest::SetUp();
    ASSERT_TRUE(dlg.Make("价格输入", 200, 130));
    dlg.changeId = kPriceId;
    edit.m_bDecimal = -1;
    edit.m_nIntDigits = 4;
    edit.m_nDecDigits = 3;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, CRect(20, 20, 140, 42),
                            &dlg, kPriceId));
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(200, 20, 300, 42), &dlg, 1063));
    ASSERT_TRUE(edit.CreatePriceList());
    list = edit.m_pDropDown;
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(IsVisible(list->m_hWnd));
    // The price list loads nothing: its load timer stops at its first tick.
    EXPECT_TRUE(list->IsLoading());
    ASSERT_TRUE(PumpUntil([&] { return !list->IsLoading(); }, 3000));
    dlg.SetForegroundWindow();
    edit.SetFocus();
  }
  void TearDown() override {
    dlg.DestroyWindow();
    KrWindowTest::TearDown();
  }
  static void Drain() {
    PumpUntil([] { return false; }, 0);
  }
  bool Shown() const { return IsVisible(list->m_hWnd) && edit.m_nListShown == 1; }
  bool Closed() const { return !IsVisible(list->m_hWnd) && edit.m_nListShown == 0; }
  CKR_SpecialGridCtrl& Grid() { return list->GetGrid(); }
  void Open() {
    Click(edit.m_hWnd, 5, 5);
    ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  }
  int Lists() {
    int n = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), CountList, reinterpret_cast<LPARAM>(&n));
    return n;
  }
  void ClickRow(int row) {
    CRect rc;
    ASSERT_TRUE(Grid().GetCellRect(row, 0, &rc));
    Click(Grid().m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  }
  void Key(HWND h, UINT vk) {
    PostKey(h, vk);
    Drain();
  }
  // Whether the display shows the list's head cell in its colour.
  bool ListOnScreen() {
    CRect rc;
    if (!Grid().GetCellRect(0, 0, &rc)) return false;
    Grid().ClientToScreen(&rc);
    HDC screen = ::GetDC(nullptr);
    const COLORREF seen = ::GetPixel(screen, rc.left + 2, rc.CenterPoint().y);
    ::ReleaseDC(nullptr, screen);
    return seen == RGB(192, 190, 191);
  }
  std::pair<int, int> Sel() {
    int s = -1, e = -1;
    edit.GetSel(s, e);
    return {s, e};
  }
};

TEST_F(PriceEditTest, ClickOpensTheListUnderTheEditOnce) {
  Open();
  CRect er, lr;
  edit.GetWindowRect(&er);
  list->GetWindowRect(&lr);
  EXPECT_EQ(lr, CRect(er.left, er.bottom, er.right, er.bottom + 130));
  EXPECT_TRUE(list->GetExStyle() & WS_EX_TOPMOST);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd) << "the list opens without taking the focus";
  // One head over the four price names.
  ASSERT_EQ(Grid().GetRowCount(), 5);
  EXPECT_STREQ((LPCSTR)Grid().GetItemText(0, 0), "盘口价位");
  const char* names[] = {"对手价", "涨停价", "跌停价", "最新价"};
  for (int r = 1; r <= 4; ++r) EXPECT_STREQ((LPCSTR)Grid().GetItemText(r, 0), names[r - 1]);
  EXPECT_EQ(list->GetOptionCount() + list->GetStockCount(), 0) << "no code tables";
  const int before = Lists();
  EXPECT_GE(before, 1);
  Click(edit.m_hWnd, 8, 5);
  Drain();
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Lists(), before) << "a second click makes no second list";
  // For people: the list open with a row highlighted, once the display shows it.
  Grid().SetRowHighLight(2);
  PumpUntil([&] { return ListOnScreen(); }, 2000);
  EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, KrOrderShotPath("PriceEdit_list_open.png").c_str()));
}

TEST_F(PriceEditTest, PickByClickAndByEnterWritesTheNameAndTellsTheParent) {
  edit.SetWindowText("3.456");
  Open();
  int changes = dlg.changes;
  ClickRow(2);
  ASSERT_TRUE(PumpUntil([&] { return TextOf(edit.m_hWnd) == "涨停价"; }));
  EXPECT_TRUE(PumpUntil([&] { return Closed(); }));
  EXPECT_GT(dlg.changes, changes) << "the parent sees the change";
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);

  // Down moves into the list with the row picked last highlighted; Down again, then Enter picks.
  Open();
  Key(edit.m_hWnd, VK_DOWN);
  EXPECT_EQ(::GetFocus(), Grid().m_hWnd);
  EXPECT_EQ(Grid().GetRowHighLight(), 2);
  Key(Grid().m_hWnd, VK_DOWN);
  EXPECT_EQ(Grid().GetRowHighLight(), 3);
  changes = dlg.changes;
  Key(Grid().m_hWnd, VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return TextOf(edit.m_hWnd) == "跌停价"; }));
  EXPECT_TRUE(Closed());
  EXPECT_GT(dlg.changes, changes);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  EXPECT_EQ(dlg.oks, 0) << "an Enter in the list sends no order";
}

TEST_F(PriceEditTest, EnterClosesTheListAndOnlyTheNextEnterReachesTheDialog) {
  Open();
  Key(edit.m_hWnd, VK_RETURN);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(dlg.oks, 0);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  PostKey(edit.m_hWnd, VK_RETURN);
  EXPECT_TRUE(PumpUntil([&] { return dlg.oks == 1; }));
}

TEST_F(PriceEditTest, EveryWayOfClosingClearsTheFlag) {
  struct Case {
    const char* name;
    int how;                  // 0 Escape, 1 double click, 2 Tab, 3 CloseDropDown, 4/5 Escape in/focus off the list
    std::pair<int, int> sel;  // the selection afterwards; -1: not looked at
    HWND* focus;
  } cases[] = {
      {"Escape", 0, {0, 0}, &edit.m_hWnd},
      {"double click", 1, {0, 5}, &edit.m_hWnd},
      {"Tab", 2, {-1, -1}, &other.m_hWnd},
      {"CloseDropDown", 3, {0, 0}, &edit.m_hWnd},
      {"Escape in the list", 4, {-1, -1}, &edit.m_hWnd},
      {"focus from the list elsewhere", 5, {-1, -1}, &other.m_hWnd},
  };
  for (const Case& c : cases) {
    edit.SetFocus();
    edit.SetWindowText("1.250");
    Open();
    switch (c.how) {
      case 0:
        Key(edit.m_hWnd, VK_ESCAPE);
        break;
      case 1:
        edit.PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        edit.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        Drain();
        break;
      case 2:
        Key(edit.m_hWnd, VK_TAB);
        break;
      case 3:
        edit.CloseDropDown();
        break;
      case 4:
        Key(edit.m_hWnd, VK_DOWN);
        ASSERT_EQ(::GetFocus(), Grid().m_hWnd);
        Key(Grid().m_hWnd, VK_ESCAPE);
        break;
      case 5:
        Key(edit.m_hWnd, VK_DOWN);
        ASSERT_EQ(::GetFocus(), Grid().m_hWnd);
        other.SetFocus();
        break;
    }
    EXPECT_TRUE(PumpUntil([&] { return Closed(); }, 2000)) << c.name;
    EXPECT_EQ(::GetFocus(), *c.focus) << c.name;
    if (c.sel.first >= 0) {
      EXPECT_EQ(Sel(), c.sel) << c.name;
    }
    EXPECT_EQ(dlg.oks + dlg.cancels, 0) << c.name << ": the key stays with the edit";
    EXPECT_STREQ((LPCSTR)TextOf(edit.m_hWnd), "1.250") << c.name;
  }
  // With the list closed, Down stays in the edit, CloseDropDown does nothing and Escape reaches the dialog.
  edit.SetFocus();
  Key(edit.m_hWnd, VK_DOWN);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  EXPECT_FALSE(IsVisible(list->m_hWnd));
  edit.SetSel(2, 2);
  edit.CloseDropDown();
  EXPECT_EQ(Sel(), std::make_pair(2, 2));
  Key(edit.m_hWnd, VK_ESCAPE);
  EXPECT_EQ(dlg.cancels, 1);
  EXPECT_TRUE(Closed());
}

TEST_F(PriceEditTest, ArrowsWrapAndHeaderOrNoRowPicksNothing) {
  edit.SetWindowText("2.5");
  Open();
  Key(edit.m_hWnd, VK_DOWN);
  ASSERT_EQ(::GetFocus(), Grid().m_hWnd);
  EXPECT_EQ(Grid().GetRowHighLight(), -1) << "nothing picked yet";
  const struct {
    UINT vk;
    int row;
  } steps[] = {{VK_UP, 4}, {VK_DOWN, 1}, {VK_UP, 4}, {VK_UP, 3}, {VK_DOWN, 4}, {VK_DOWN, 1}, {VK_DOWN, 2}};
  for (const auto& s : steps) {
    Key(Grid().m_hWnd, s.vk);
    EXPECT_EQ(Grid().GetRowHighLight(), s.row) << (s.vk == VK_UP ? "up" : "down");
  }
  ClickRow(0);
  Drain();
  EXPECT_STREQ((LPCSTR)TextOf(edit.m_hWnd), "2.5") << "a header click picks nothing";
  EXPECT_TRUE(IsVisible(list->m_hWnd));
  Grid().SetRowHighLight(-1);
  Grid().SetFocus();
  Key(Grid().m_hWnd, VK_RETURN);
  EXPECT_STREQ((LPCSTR)TextOf(edit.m_hWnd), "2.5") << "Enter on no row picks nothing";
  EXPECT_EQ(dlg.oks, 0);
}

}  // namespace
