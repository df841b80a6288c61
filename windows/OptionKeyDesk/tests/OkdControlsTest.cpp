// The library's small controls on screen: two flat combo boxes share one raised look (the mouse resting on
// the second does not raise it while the first is still raised), and the query lists' header draws every
// column as a gradient with its text aligned by the column's format, the sort column included.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "KrOkdControls.h"
#include "KrTradeWindowTest.h"
#include "KrWindowTest.h"

namespace {

// The trade kit's screenshot folder.
struct Shots : KrTradeWindowTest {
  using KrTradeWindowTest::ShotPath;
};

class OkdControlsTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    ASSERT_TRUE(host_.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "控件",
                               WS_POPUP | WS_VISIBLE, 60, 60, 420, 220, nullptr, nullptr, nullptr));
  }
  void TearDown() override {
    if (host_.m_hWnd) host_.DestroyWindow();
    KrWindowTest::TearDown();
  }
  static COLORREF PixelOf(HWND h, int x, int y) {
    HDC dc = ::GetDC(h);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(h, dc);
    return c;
  }
  static POINT CentreOf(HWND h) {
    RECT r;
    ::GetWindowRect(h, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Settle() {
    ::RedrawWindow(host_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(0);
  }
  CWnd host_;
};

TEST_F(OkdControlsTest, TwoFlatComboBoxesShareTheRaisedLook) {
  CFlatComboBox a, b;
  ASSERT_TRUE(a.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), &host_, 17003));
  ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(200, 10, 340, 200), &host_, 17004));
  a.AddString("限价");
  b.AddString("对手价");
  a.SetCurSel(0);
  b.SetCurSel(0);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  ASSERT_NE(face, shadow);
  // Away from both: nothing raised.
  ::SetCursorPos(380, 250);
  Settle();
  ASSERT_EQ(0, CFlatComboBox::RaisedFlag());
  EXPECT_EQ(face, PixelOf(a.m_hWnd, 0, 0));
  EXPECT_EQ(face, PixelOf(b.m_hWnd, 0, 0));

  // The mouse rests on the first: it is raised and holds the shared flag.
  POINT pa = CentreOf(a.m_hWnd), pb = CentreOf(b.m_hWnd);
  ::SetCursorPos(pa.x, pa.y);
  a.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 5));
  ASSERT_TRUE(PumpUntil([&] { return CFlatComboBox::RaisedFlag() == 1 && PixelOf(a.m_hWnd, 0, 0) == shadow; }, 5000));
  SaveScreenshot(host_.m_hWnd, Shots::ShotPath("optionkeydesk_flatcombo.png").c_str(), false);

  // Onto the second while the first still shows the raised look: the second stays flat.
  ::SetCursorPos(pb.x, pb.y);
  b.SendMessage(WM_TIMER, CFlatComboBox::kHoverTimer, 0);
  EXPECT_EQ(1, CFlatComboBox::RaisedFlag());
  EXPECT_EQ(face, PixelOf(b.m_hWnd, 0, 0)) << "raised while the other one was";
  EXPECT_EQ(shadow, PixelOf(a.m_hWnd, 0, 0));

  // Once the first has noticed the mouse left and drawn itself flat, the second is raised.
  b.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 5));
  ASSERT_TRUE(PumpUntil([&] {
    return PixelOf(a.m_hWnd, 0, 0) == face && PixelOf(b.m_hWnd, 0, 0) == shadow && CFlatComboBox::RaisedFlag() == 1;
  }, 5000));

  // The button held on the raised one: its timer ends, the pressed look drops the shared flag.
  b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
  EXPECT_EQ(1, b.ButtonDown());
  b.SendMessage(WM_TIMER, CFlatComboBox::kHoverTimer, 0);
  EXPECT_EQ(0, CFlatComboBox::RaisedFlag());
  b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
  b.SendMessage(CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(0, b.ButtonDown());

  // Raised again, then the mouse leaves: flat, flag free for the other box.
  b.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 5));
  ASSERT_TRUE(PumpUntil([&] { return CFlatComboBox::RaisedFlag() == 1; }, 5000));
  ::SetCursorPos(380, 250);
  ASSERT_TRUE(PumpUntil([&] { return CFlatComboBox::RaisedFlag() == 0 && PixelOf(b.m_hWnd, 0, 0) == face; }, 5000));
}

// The x range of the text's pixels in a header column: cyan-ish (text edges are smoothed into the background).
struct Span {
  int lo = 1 << 30, hi = -1;
};
bool Cyanish(COLORREF c) { return GetRValue(c) < 96 && GetGValue(c) > 128 && GetBValue(c) > 128; }
Span SpanOf(HWND h, const RECT& r) {
  Span s;
  HDC dc = ::GetDC(h);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (Cyanish(::GetPixel(dc, x, y))) {
        s.lo = std::min(s.lo, x);
        s.hi = std::max(s.hi, x);
      }
  ::ReleaseDC(h, dc);
  return s;
}

TEST_F(OkdControlsTest, HeaderDrawsGradientColumnsWithAlignedText) {
  CHeaderCtrlCl header;  // outlives the list, which takes its header window down with it
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 400, 200), &host_, 2001));
  list.InsertColumn(0, "代码", LVCFMT_LEFT, 90);
  list.InsertColumn(1, "名称", LVCFMT_CENTER, 90);
  list.InsertColumn(2, "数量", LVCFMT_RIGHT, 90);
  ASSERT_TRUE(header.SubclassWindow(list.GetHeaderCtrl()->m_hWnd));
  const HWND h = header.m_hWnd;
  Settle();

  CRect item[3];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(header.GetItemRect(i, &item[i]));
  ASSERT_GT(item[0].Height(), 14);
  // At construction: black columns, cyan text, black right of the last column.
  EXPECT_EQ(RGB(0, 0, 0), PixelOf(h, item[0].left + 1, item[0].top + 1));
  EXPECT_EQ(RGB(0, 0, 0), PixelOf(h, item[2].right + 20, item[2].top + 3));
  const Span left = SpanOf(h, item[0]), centre = SpanOf(h, item[1]), right = SpanOf(h, item[2]);
  ASSERT_GE(left.hi, 0) << "no text drawn";
  ASSERT_GE(centre.hi, 0);
  ASSERT_GE(right.hi, 0);
  EXPECT_GE(left.lo, item[0].left + 3);
  EXPECT_LE(left.lo, item[0].left + 5);
  EXPECT_LE(std::abs((centre.lo + centre.hi + 1) / 2 - item[1].CenterPoint().x), 2);
  EXPECT_LE(right.hi, item[2].right - 4);
  EXPECT_GE(right.hi, item[2].right - 6);

  // A start colour and a step: each line darker by the step, never below 0, the area past the last column too;
  // the sort column (owner-drawn by the base header) is painted the same way.
  header.m_R = 200;
  header.m_G = 100;
  header.m_B = 50;
  header.m_Gradient = 10;
  header.SetSortArrow(1, 0);
  EXPECT_EQ(1, header.GetSortColumn());
  EXPECT_EQ(0, header.GetSortState());
  Settle();
  struct Line {
    int y;
    COLORREF c;
  } lines[] = {{0, RGB(200, 100, 50)}, {6, RGB(140, 40, 0)}, {12, RGB(80, 0, 0)}};
  for (const Line& l : lines) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(l.c, PixelOf(h, item[i].left + 1, item[i].top + l.y)) << "column " << i << " line " << l.y;
    EXPECT_EQ(l.c, PixelOf(h, item[2].right + 20, item[2].top + l.y)) << "past the last column, line " << l.y;
  }
  EXPECT_GE(SpanOf(h, item[1]).hi, 0) << "the sort column's text";
  SaveScreenshot(host_.m_hWnd, Shots::ShotPath("optionkeydesk_header.png").c_str(), false);
}

}  // namespace
