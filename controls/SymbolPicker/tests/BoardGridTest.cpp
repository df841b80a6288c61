// The board grid alone on a host window: which clicks it reports, the combo's choices and its draw states.
#include <string>
#include <vector>

#include "PickerTestKit.h"

namespace {

struct Heard {
  UINT msg;
  WPARAM w;
  LPARAM l;
  std::string text;
};

class CBoardHost : public CWnd {
 public:
  std::vector<Heard> heard;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_KR_BOARDCLICK && message <= WM_KR_BOARDUNDERLYING)
      heard.push_back({message, wParam, lParam, message == WM_KR_BOARDUNDERLYING && wParam ? (const char*)wParam : ""});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class BoardGridTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "期权T型板", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(100, 100, 500, 420), nullptr, 0));
    ASSERT_TRUE(grid_.Create(CRect(0, 0, 360, 260), &host_, 100006));
    grid_.InitBoardLayout(6, krboard::kColumns);
  }
  void TearDown() override {
    host_.DestroyWindow();
    PickerTest::TearDown();
  }
  CBoardHost host_;
  CKR_VerifyChoiceGridCtrl grid_;
};

TEST_F(BoardGridTest, ReportsClicksOffTheHeaderAndStrikeColumnAndChoicesMadeWithTheMouse) {
  struct Case {
    int row, col;
    bool twice;
    std::vector<UINT> expect;
  } cases[] = {
      {0, 0, false, {}},                       // header
      {2, krboard::kStrikeColumn, false, {}},  // strike column
      {3, 1, false, {WM_KR_BOARDCLICK}},       // any other cell, contract or not
      {5, 8, true, {WM_KR_BOARDCLICK, WM_KR_BOARDDBLCLICK}},
  };
  for (const Case& c : cases) {
    host_.heard.clear();
    ClickCell(grid_, c.row, c.col, c.twice);
    Drain(host_.m_hWnd);
    std::vector<UINT> got;
    for (const Heard& h : host_.heard) {
      got.push_back(h.msg);
      EXPECT_EQ((WPARAM)c.row, h.w);
      EXPECT_EQ((LPARAM)c.col, h.l);
    }
    EXPECT_EQ(c.expect, got) << c.row << "," << c.col;
  }
  EXPECT_EQ(0, (int)(grid_.GetStyle() & WS_HSCROLL)) << "never a horizontal scroll bar";

  // The first entry beginning with "50ETF" wins, also one that merely begins so; else the first entry.
  CStringArray names;
  names.Add("180ETF");
  names.Add("50ETFX");
  names.Add("50ETF");
  grid_.FillUnderlyingCombo(names);
  CString cur;
  grid_.GetCurUnderlying(cur);
  EXPECT_EQ(CString("50ETFX"), cur);
  grid_.SelectUnderlying("50ETF");
  grid_.GetCurUnderlying(cur);
  EXPECT_EQ(CString("50ETFX"), cur) << "a prefix search";
  grid_.SelectUnderlying("300ETF");  // not listed: back to 50ETF's entry
  grid_.GetCurUnderlying(cur);
  EXPECT_EQ(CString("50ETFX"), cur);
  names.RemoveAll();
  names.Add("180ETF");
  names.Add("300ETF");
  grid_.FillUnderlyingCombo(names);
  grid_.GetCurUnderlying(cur);
  EXPECT_EQ(CString("180ETF"), cur);

  // A pick with the mouse reports once with its text; typed keys pick nothing.
  host_.heard.clear();
  PickUnderlying(grid_, "300ETF");
  Drain(host_.m_hWnd);
  ASSERT_EQ(1u, host_.heard.size());
  EXPECT_EQ((UINT)WM_KR_BOARDUNDERLYING, host_.heard[0].msg);
  EXPECT_EQ("300ETF", host_.heard[0].text);
  HWND edit = ::GetWindow(grid_.GetCombo().m_hWnd, GW_CHILD);
  PostKey(edit, VK_UP);
  PostKey(edit, 'X');
  Drain(edit);
  grid_.GetCurUnderlying(cur);
  EXPECT_EQ(CString("300ETF"), cur);
  EXPECT_EQ(1u, host_.heard.size());
}

TEST_F(BoardGridTest, OnlyChosenAndOpenCellsArePaintedWithGradientsAndChosenWinsOverOpen) {
  CRect rc;
  grid_.GetCellRect(2, 1, &rc);
  grid_.SetItemState(2, 1, KR_BOARD_STATE_CHOSEN | KR_BOARD_STATE_OPEN);
  grid_.SetItemState(3, 1, KR_BOARD_STATE_OPEN);
  grid_.SetItemState(4, 1, KR_BOARD_STATE_CHOSEN);
  long before = CKR_VerifyChoiceItemCell::GetGradientCount();
  grid_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(3, CKR_VerifyChoiceItemCell::GetGradientCount() - before);
  // The chosen gradient runs from (0,64,128) to (0,0,128): blue, never the open cell's white top.
  HDC dc = ::GetDC(grid_.m_hWnd);
  COLORREF both = ::GetPixel(dc, rc.CenterPoint().x, rc.top + 3);
  CRect open;
  grid_.GetCellRect(3, 1, &open);
  COLORREF openTop = ::GetPixel(dc, open.CenterPoint().x, open.top + 3);
  ::ReleaseDC(grid_.m_hWnd, dc);
  EXPECT_LT(GetRValue(both), 40) << std::hex << both;
  EXPECT_GT(GetRValue(openTop), 180) << std::hex << openTop;
  EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, ShotPath("SymbolPicker-cells.png").c_str()));
}

}  // namespace
