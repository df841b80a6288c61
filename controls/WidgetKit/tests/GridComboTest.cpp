// The thin grid base and the key-filtering combo box on real windows.
#include <cstring>

#include "KrGridCombo.h"
#include "ListTestKit.h"

namespace {

// Checks the grid base and the combo box on real child windows of a host window that is made anew
// for each test. The grid tests call a setter and read the cells back, both inside and outside the
// range it should reach. The combo test hands key messages straight to the pre-translate step to
// see which are emptied, then posts a key through the message loop, with a plain combo beside it
// for comparison.
MSG KeyDown(HWND h, UINT vk, LPARAM flags) {
  MSG m = {};
  m.hwnd = h;
  m.message = WM_KEYDOWN;
  m.wParam = vk;
  m.lParam = flags;
  return m;
}

class GridComboTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    // A failed ASSERT in SetUp keeps the test body from running, so the tests may rely on the host
    // window being there.
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "网格和下拉框", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(80, 80, 480, 380), nullptr, 0));
  }
  void TearDown() override {
    // The host goes before the base class tears down, the reverse of the order in SetUp.
    host_.DestroyWindow();
    KrWindowTest::TearDown();
  }
  CWnd host_;
};

TEST_F(GridComboTest, GridBaseResetsSelectionAndSizesTheFourDefaultCells) {
  CKR_GridCtrl grid;
  ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 200), &host_, 1001));
  grid.SetRowCount(5);
  grid.SetColumnCount(4);
  grid.SetFixedRowCount(1);
  grid.SetSelectedRange(1, 0, 3, 2);
  // Rows 1 to 3 by columns 0 to 2 are 9 cells, which proves there is a selection for the reset to
  // clear.
  ASSERT_EQ(9, grid.GetSelectedCount());
  grid.ResetSelection();
  EXPECT_EQ(0, grid.GetSelectedCount());
  grid.InitDefaultCells(20);
  // One default cell for each pairing of the fixed-row and fixed-column flags, four in all.
  for (BOOL r : {FALSE, TRUE})
    for (BOOL c : {FALSE, TRUE}) EXPECT_EQ(20, grid.GetDefaultCell(r, c)->GetHeight()) << r << c;
  EXPECT_TRUE(grid.IsKindOf(RUNTIME_CLASS(CGridCtrl)));
  grid.DestroyWindow();
}

TEST_F(GridComboTest, ComboEmptiesEveryKeyDownButItsPassKeys) {
  CKRComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(10, 10, 200, 200), &host_, 1002));
  struct Case {
    UINT vk;
    bool passes;
  } cases[] = {{VK_TAB, true}, {VK_ESCAPE, true}, {VK_DOWN, false}, {'A', false}, {VK_RETURN, false}};
  for (const Case& c : cases) {
    // The lParam is nonzero so that its clearing can be seen as well as that of wParam.
    MSG m = KeyDown(combo.m_hWnd, c.vk, 0x001e0001);
    combo.PreTranslateMessage(&m);
    EXPECT_EQ(c.passes ? c.vk : 0u, (UINT)m.wParam) << c.vk;
    EXPECT_EQ(c.passes ? 0x001e0001 : 0, (LONG)m.lParam) << c.vk;
  }
  // Another edition's own set.
  combo.SetPassKeys({VK_RETURN});
  MSG m = KeyDown(combo.m_hWnd, VK_RETURN, 1);
  combo.PreTranslateMessage(&m);
  EXPECT_EQ((WPARAM)VK_RETURN, m.wParam);
  // Tab passed in the cases above and is emptied now: SetPassKeys replaces the set, it does not
  // add to it.
  m = KeyDown(combo.m_hWnd, VK_TAB, 1);
  combo.PreTranslateMessage(&m);
  EXPECT_EQ(0u, m.wParam);
  combo.SetPassKeys({VK_TAB, VK_ESCAPE});

  // Through the message loop: a step key moves a plain combo's choice, not this one's.
  CComboBox plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(210, 10, 390, 200), &host_, 1003));
  // Both combos start with the same two entries and the first one chosen, so a different outcome
  // comes from the key handling alone.
  for (CComboBox* cb : {(CComboBox*)&combo, &plain}) {
    cb->AddString("50ETF");
    cb->AddString("180ETF");
    cb->SetCurSel(0);
  }
  // A CBS_DROPDOWN combo holds its edit as a child window, and that edit is where typed keys
  // arrive.
  HWND plainEdit = ::GetWindow(plain.m_hWnd, GW_CHILD), comboEdit = ::GetWindow(combo.m_hWnd, GW_CHILD);
  ASSERT_TRUE(plainEdit && comboEdit);
  PostKey(plainEdit, VK_DOWN);
  PostKey(comboEdit, VK_DOWN);
  // The plain combo proves that the posted key does move a choice. A choice that stays put gives
  // nothing to wait for, so the other combo gets a fixed time instead.
  EXPECT_TRUE(PumpUntil([&] { return plain.GetCurSel() == 1; }, 3000));
  PumpFor(50);  // the combo's own key handled: its choice must not move
  EXPECT_EQ(0, combo.GetCurSel());
  combo.DestroyWindow();
  plain.DestroyWindow();
}

}  // namespace

namespace {

class GridDressTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "网格装扮", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(80, 80, 600, 380),
                               nullptr, 0));
  }
  void TearDown() override {
    host_.DestroyWindow();
    KrWindowTest::TearDown();
  }
  CWnd host_;
};

// With 2 fixed rows and 1 fixed column the body starts at row 2, column 1. The setters return 1
// when done and 0 when the index is refused.
TEST_F(GridDressTest, RowAndColumnColoursFontsAndFixedRowHeadsSkipTheFixedPartAndRefuseBadIndexes) {
  CKR_GridCtrl grid;
  ASSERT_TRUE(grid.Create(CRect(0, 0, 500, 250), &host_, 1002));
  grid.SetRowCount(6);
  grid.SetColumnCount(9);
  grid.SetFixedRowCount(2);
  grid.SetFixedColumnCount(1);
  const COLORREF red = RGB(200, 0, 0), blue = RGB(0, 0, 200);
  EXPECT_EQ(1, grid.SetColumnBackColor(3, red));
  // Rows 2 and 5 are the first and last of the body, so the colour must reach both ends.
  EXPECT_EQ(red, grid.GetItemBkColour(2, 3));
  EXPECT_EQ(red, grid.GetItemBkColour(5, 3));
  EXPECT_NE(red, grid.GetItemBkColour(1, 3)) << "the fixed rows keep theirs";
  EXPECT_EQ(1, grid.SetRowBackColor(4, blue));
  EXPECT_EQ(blue, grid.GetItemBkColour(4, 1));
  EXPECT_NE(blue, grid.GetItemBkColour(4, 0)) << "the fixed column keeps its own";
  LOGFONTA lf = {};
  lf.lfHeight = 18;
  std::strcpy(lf.lfFaceName, "Arial");
  EXPECT_EQ(1, grid.SetRowFont(2, lf));
  EXPECT_STREQ("Arial", grid.GetItemFont(2, 8)->lfFaceName);
  EXPECT_EQ(18, grid.GetItemFont(2, 8)->lfHeight);
  // The bad indexes sit just outside the range: -1, and the count itself, 9 columns here and 6
  // rows below.
  for (int bad : {-1, 9}) EXPECT_EQ(0, grid.SetColumnBackColor(bad, red)) << bad;
  for (int bad : {-1, 6}) {
    EXPECT_EQ(0, grid.SetRowBackColor(bad, red)) << bad;
    EXPECT_EQ(0, grid.SetRowFont(bad, lf)) << bad;
  }

  KR_GridHeadItem heads[9];
  for (int c = 0; c < 9; ++c) {
    heads[c].text.Format("H%d", c);
    // A different colour and text for each column, so a head put in the wrong column would show.
    heads[c].color = RGB(c, 0, 0);
  }
  // Only this head sets a format; column 3 below shows that the others default to DT_CENTER.
  heads[2].format = DT_LEFT;
  EXPECT_EQ(1, grid.SetFixedRowHeads(1, heads));
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(std::string(heads[c].text), std::string(grid.GetItemText(1, c)));
    EXPECT_EQ(RGB(c, 0, 0), grid.GetItemFgColour(1, c));
  }
  EXPECT_EQ((UINT)DT_LEFT, grid.GetItemFormat(1, 2));
  EXPECT_EQ((UINT)DT_CENTER, grid.GetItemFormat(1, 3));
  EXPECT_EQ(0, grid.SetFixedRowHeads(2, heads)) << "not a fixed row";
  // Row 0 is still a fixed row, so the refusal that follows can only come from the column count.
  grid.SetColumnCount(8);
  EXPECT_EQ(0, grid.SetFixedRowHeads(0, heads)) << "fewer than nine columns";
  grid.DestroyWindow();
}

}  // namespace
