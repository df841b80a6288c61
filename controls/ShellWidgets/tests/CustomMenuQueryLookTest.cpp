// The owner-drawn menu in the query windows' look, measured and drawn on a memory DC: the geometry of its
// items, its colours, the disabled text and the embossed check mark. The themes' drawing is checked in
// ShellWidgetsTest.cpp and stays as it was.
#include <gtest/gtest.h>

#include "ButtonTestKit.h"
#include "KrShellWidgets.h"
#include "KrWindowTest.h"

namespace {

class CustomMenuQueryLook : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr));
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.m_hOwner = owner.m_hWnd;
    menu.SetQueryLook();
  }
  void TearDown() override {
    if (owner.m_hWnd) owner.DestroyWindow();
    KrWindowTest::TearDown();
  }
  void Draw(ItemCanvas& c, int item, UINT state, RECT rc) {
    DRAWITEMSTRUCT dis = {ODT_MENU, 0, 32500, ODA_DRAWENTIRE, state, nullptr, c.dc, rc,
                          reinterpret_cast<ULONG_PTR>(menu.Items()[item])};
    menu.DrawItem(&dis);
  }
  static int Count(const ItemCanvas& c, RECT r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += c.At(x, y) == colour;
    return n;
  }
  CWnd owner;
  CCustomMenu menu;
};

const COLORREF kBack = RGB(239, 243, 255), kStrip = RGB(19, 151, 193), kFrame = RGB(49, 106, 197),
               kFill = RGB(193, 210, 238), kSeparator = RGB(64, 0, 128), kWhite = RGB(255, 255, 255),
               kEmboss = RGB(127, 127, 127), kBlack = RGB(0, 0, 0);

TEST_F(CustomMenuQueryLook, MeasuresOneCopyItem26HighAndTextPlus8Wide) {
  menu.AppendMenu(MF_STRING, 32500, "复制");
  menu.AppendMenu(MF_SEPARATOR);
  HDC dc = ::GetDC(owner.m_hWnd);
  SIZE ext;
  ::GetTextExtentPoint32A(dc, "复制", 4, &ext);
  ::ReleaseDC(owner.m_hWnd, dc);
  MEASUREITEMSTRUCT mis = {ODT_MENU, 0, 32500, 0, 0, reinterpret_cast<ULONG_PTR>(menu.Items()[0])};
  menu.MeasureItem(&mis);
  EXPECT_EQ(26u, mis.itemHeight);
  EXPECT_EQ((UINT)ext.cx + 8, mis.itemWidth);
  MEASUREITEMSTRUCT sep = {ODT_MENU, 0, 0, 0, 0, reinterpret_cast<ULONG_PTR>(menu.Items()[1])};
  menu.MeasureItem(&sep);
  EXPECT_EQ(10u, sep.itemHeight);
}

TEST_F(CustomMenuQueryLook, DrawsStripHighlightFromX11AndTwoColourSeparator) {
  menu.AppendMenu(MF_STRING, 32500, "复制");
  menu.AppendMenu(MF_SEPARATOR);
  ItemCanvas c(220, 90);
  // Selected: the frame from x = 11 to the right edge, filled inside; the strip down the left.
  Draw(c, 0, ODS_SELECTED, {0, 0, 200, 26});
  EXPECT_EQ(kStrip, c.At(2, 13));
  EXPECT_EQ(kStrip, c.At(10, 13));
  EXPECT_EQ(kFrame, c.At(11, 13));
  EXPECT_EQ(kFrame, c.At(100, 0));
  EXPECT_EQ(kFrame, c.At(199, 13));
  EXPECT_EQ(kFill, c.At(190, 2));
  // Not selected: only the background beside the strip.
  Draw(c, 0, 0, {0, 30, 200, 56});
  EXPECT_EQ(kStrip, c.At(2, 43));
  EXPECT_EQ(kBack, c.At(11, 43));
  EXPECT_EQ(kBack, c.At(190, 32));
  EXPECT_EQ(0, Count(c, {11, 30, 200, 56}, kFrame));
  // The separator: purple over white across the middle of the text area, 2 pixels short of the right.
  Draw(c, 1, 0, {0, 60, 200, 70});
  EXPECT_EQ(kStrip, c.At(2, 65));
  EXPECT_EQ(kBack, c.At(17, 65));
  EXPECT_EQ(kSeparator, c.At(18, 65));
  EXPECT_EQ(kSeparator, c.At(100, 65));
  EXPECT_EQ(kWhite, c.At(100, 66));
  EXPECT_EQ(kBack, c.At(100, 64));
  EXPECT_EQ(kBack, c.At(198, 65));
}

TEST_F(CustomMenuQueryLook, GrayedTextIsDisabledAndAGrayedCheckIsEmbossed) {
  menu.AppendMenu(MF_STRING, 32501, "刷新");
  ItemCanvas c(220, 140);
  const RECT text = {30, 0, 200, 0};
  // Enabled, unchecked: black text from the top of the text area (top + 4), nothing below it in a tall item.
  Draw(c, 0, 0, {0, 0, 200, 60});
  EXPECT_GT(Count(c, {18, 4, 200, 26}, kBlack), 0);
  EXPECT_EQ(0, Count(c, {18, 30, 200, 60}, kBlack));
  EXPECT_EQ(0, Count(c, {11, 0, 200, 60}, kEmboss));
  // Grayed: the disabled look (no black), and no check mark.
  Draw(c, 0, ODS_GRAYED, {0, 70, 200, 96});
  EXPECT_EQ(0, Count(c, {text.left, 70, text.right, 96}, kBlack));
  EXPECT_GT(Count(c, {text.left, 70, text.right, 96}, kWhite), 0);
  EXPECT_EQ(0, Count(c, {11, 70, 200, 96}, kEmboss));
  // Grayed and checked: "√" in white and in RGB(127,127,127) in the mark box (x 11 to 23).
  Draw(c, 0, ODS_GRAYED | ODS_CHECKED, {0, 100, 200, 126});
  EXPECT_GT(Count(c, {11, 100, 24, 126}, kEmboss), 0);
  EXPECT_GT(Count(c, {11, 100, 24, 126}, kWhite), 0);
}

TEST_F(CustomMenuQueryLook, EmbossedTextIsWhiteOneDownRightThenGrey) {
  ItemCanvas c(60, 30);
  ::FillRect(c.dc, CRect(0, 0, 60, 30), static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::SetBkMode(c.dc, TRANSPARENT);
  CCustomMenu::DrawEmbossedText(CDC::FromHandle(c.dc), 10, 0, 60, 30, "|");
  // The rightmost column of each colour: the white copy lies one pixel right of the grey one.
  int grey = -1, white = -1;
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 30; ++y) {
      if (c.At(x, y) == kEmboss) grey = x;
      if (c.At(x, y) == kWhite) white = x;
    }
  ASSERT_GE(grey, 10);
  EXPECT_EQ(grey + 1, white);
}

}  // namespace
