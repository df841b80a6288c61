// The thin grid base and the key-filtering combo box on real windows.
#include "KrGridCombo.h"
#include "ListTestKit.h"

namespace {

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
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "网格和下拉框", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(80, 80, 480, 380), nullptr, 0));
  }
  void TearDown() override {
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
  ASSERT_EQ(9, grid.GetSelectedCount());
  grid.ResetSelection();
  EXPECT_EQ(0, grid.GetSelectedCount());
  grid.InitDefaultCells(20);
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
  m = KeyDown(combo.m_hWnd, VK_TAB, 1);
  combo.PreTranslateMessage(&m);
  EXPECT_EQ(0u, m.wParam);
  combo.SetPassKeys({VK_TAB, VK_ESCAPE});

  // Through the message loop: a step key moves a plain combo's choice, not this one's.
  CComboBox plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(210, 10, 390, 200), &host_, 1003));
  for (CComboBox* cb : {(CComboBox*)&combo, &plain}) {
    cb->AddString("50ETF");
    cb->AddString("180ETF");
    cb->SetCurSel(0);
  }
  HWND plainEdit = ::GetWindow(plain.m_hWnd, GW_CHILD), comboEdit = ::GetWindow(combo.m_hWnd, GW_CHILD);
  ASSERT_TRUE(plainEdit && comboEdit);
  PostKey(plainEdit, VK_DOWN);
  PostKey(comboEdit, VK_DOWN);
  EXPECT_TRUE(PumpUntil([&] { return plain.GetCurSel() == 1; }, 3000));
  PumpFor(50);
  EXPECT_EQ(0, combo.GetCurSel());
  combo.DestroyWindow();
  plain.DestroyWindow();
}

}  // namespace
