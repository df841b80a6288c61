// The ladder's pure rules, its grid and cells on a host window, and the window itself created from its
// template (linked into this binary): dressing, size rule, settings reload, quick quantities, the market-type
// boxes, and the exit question over CondTrigger's table. Screenshots go to bin\screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KrAdapterMac.h"
#include "KrCondTrigger.h"
#include "KrFakeAdapters.h"
#include "KrPeerTrade.h"
#include "ToolBox.h"
#include "TradeRecOptionQuery.h"
#include "KrLadderDesk.h"
#include "KrNumberEntryTest.h"
#include "KrPath.h"
#include "KrSymbolPicker.h"
#include "KrTradeWindowTest.h"
#include "KrWindowKeys.h"
#include "KrWindowTest.h"
#include "KrLadderRows.h"
#include "LayoutStore.h"
#include "SettingsVault.h"

using namespace krladder;

namespace {

// bin\screenshots\name beside the test program (the folder made on first use).
std::string ShotPath(const char* name) {
  char exe[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe);
  // The name is cut at its last separator, whichever of the two slashes it is, so
  // C:\x\bin\test.exe gives C:\x\bin and then C:\x\bin\screenshots. With no separator at all
  // find_last_of gives npos and the whole string is kept.
  dir = KrPathJoin(dir.substr(0, dir.find_last_of("\\/")), "screenshots");
  ::CreateDirectoryA(dir.c_str(), nullptr);
  return KrPathJoin(dir, name);
}

// ---- pure rules --------------------------------------------------------------------------------------------

TEST(LadderRules, ScrollToMiddleOverVisibleRangesAndRowsNearTheEnds) {
  // The expected numbers take V as last - first + 2 and H as V / 2 rounded down. Visible rows 30
  // to 49 give V 21 and H 10, so row 50 wants first row 50 + 10 - 21 = 39. Row 99 of 100 gives 88
  // by the same sum, with no clamp at the end. A row at or under H goes to the top instead, which
  // is why 10 and 11 differ in kind though both end at row 0.
  struct Case {
    int row, rows, first, last;
    MiddleScroll::Kind kind;
    int firstRow;
  } cases[] = {
      {-1, 100, 2, 21, MiddleScroll::kNothing, -1},  // outside
      {100, 100, 2, 21, MiddleScroll::kNothing, -1},
      {5, 100, 2, 21, MiddleScroll::kTop, 0},        // V 21, H 10: 5 - 10 <= 0
      {11, 100, 2, 21, MiddleScroll::kFirstRow, 0},  // 11 + 10 - 21
      {10, 100, 2, 21, MiddleScroll::kTop, 0},       // exactly H
      {50, 100, 30, 49, MiddleScroll::kFirstRow, 39},
      {99, 100, 2, 21, MiddleScroll::kFirstRow, 88},  // the last row
      {3, 4, 2, 3, MiddleScroll::kFirstRow, 1},       // V 3, H 1: 3 + 1 - 3
  };
  for (const Case& c : cases) {
    const MiddleScroll s = ScrollToMiddle(c.row, c.rows, c.first, c.last);
    EXPECT_EQ(c.kind, s.kind) << c.row << " of " << c.rows << " visible " << c.first << "-" << c.last;
    // The first row counts for kFirstRow alone; the -1 and 0 in the other entries of the table are
    // fillers and are not compared.
    if (c.kind == MiddleScroll::kFirstRow) EXPECT_EQ(c.firstRow, s.firstRow) << c.row;
  }
}

// A head's partner is 8 minus its column: 0 with 8, 1 with 7, 2 with 6, 3 with 5; column 4 has
// none. One pair at most is pressed. The expected lists are ordered: the clicked head stands
// before its partner, and when another pair was pressed its two heads come first in the changed
// list, as in 1, 7, 3, 5 after clicking 1 and then 3.
TEST(LadderRules, HeadPairsPressAndReleaseOverClickSequences) {
  struct Case {
    std::vector<int> clicks;
    std::vector<int> pressed;  // after the last click
    std::vector<int> changed;  // by the last click
  } cases[] = {
      {{1}, {1, 7}, {1, 7}},
      {{1, 1}, {}, {1, 7}},
      {{7, 1}, {}, {1, 7}},          // either head of a pressed pair releases it
      {{1, 3}, {3, 5}, {1, 7, 3, 5}},  // another pair releases the first
      {{0, 8, 8}, {8, 0}, {8, 0}},
      {{2, 4}, {2, 6}, {}},          // the price head changes nothing
      {{4}, {}, {}},
      {{6}, {6, 2}, {6, 2}},
  };
  for (const Case& c : cases) {
    std::vector<int> pressed, changed;
    for (int col : c.clicks) {
      // Emptied before each click, so that what is compared after the loop belongs to the last
      // click alone. The pressed list is carried from click to click instead, because ClickHead
      // keeps no state between these calls: it takes the old list and returns the new one.
      changed.clear();
      pressed = ClickHead(pressed, col, &changed);
    }
    EXPECT_EQ(c.pressed, pressed) << c.clicks.size() << " clicks ending " << c.clicks.back();
    EXPECT_EQ(c.changed, changed) << c.clicks.size() << " clicks ending " << c.clicks.back();
  }
  // The price head and a column past the last one both answer -1, so a caller needs one test for
  // "no partner". Column 3 gives 8 - 3 = 5.
  EXPECT_EQ(-1, HeadPartner(4));
  EXPECT_EQ(-1, HeadPartner(9));
  EXPECT_EQ(5, HeadPartner(3));
}

// The table pins where a hover shows. In the head row a pressed head does not hover, except the
// price head, which hovers either way. Below the heads columns 0, 4 and 8 do not hover; columns 3
// and 5 do from row 2 on, but column 3 of the totals row does not, while columns 1 and 6 of that
// row do. Columns 9 and 12 lie outside and get nothing.
TEST(LadderRules, HoverAndHintForEveryRowColumnAndPressedState) {
  const char* conds = "只显示当前条件单";
  const char* cancels = "只显示当前可撤单";
  const char* deals = "只显示当前成交单";
  const char* five = "五档盘口显示模式";
  const char* back = "恢复默认显示模式";
  struct Case {
    int row, col;
    bool pressed;
    bool hover;
    const char* hint;
  } cases[] = {
      {0, 0, false, true, deals},   {0, 0, true, false, nullptr},  {1, 0, false, false, nullptr},
      {5, 8, false, false, nullptr}, {0, 8, false, true, deals},   {0, 1, false, true, conds},
      {0, 7, true, false, nullptr}, {1, 1, false, true, nullptr},  {9, 7, false, true, nullptr},
      {0, 2, false, true, cancels}, {0, 6, false, true, cancels},  {0, 6, true, false, nullptr},
      {3, 2, false, true, nullptr}, {1, 6, false, true, nullptr},  {0, 3, false, true, five},
      {0, 5, true, false, back},    {1, 3, false, false, nullptr}, {2, 5, false, true, nullptr},
      {0, 4, false, true, nullptr}, {0, 4, true, true, nullptr},   {1, 4, false, false, nullptr},
      {7, 4, false, false, nullptr}, {0, 9, false, false, nullptr}, {3, 12, false, false, nullptr},
  };
  for (const Case& c : cases) {
    const HoverPlan p = PlanHover(c.row, c.col, c.pressed);
    EXPECT_EQ(c.hover, p.hover) << c.row << "," << c.col << " pressed " << c.pressed;
    // Building a std::string from a null pointer is undefined, so both sides turn null into an
    // empty text first. The comparison therefore does not tell a null hint from an empty one.
    EXPECT_EQ(std::string(c.hint ? c.hint : ""), std::string(p.hint ? p.hint : ""))
        << c.row << "," << c.col << " pressed " << c.pressed;
  }
}

// The height is the sum of the rows capped at 500, plus the scroll bar width, the border and 160.
// Ten rows of 20 give 200 + 17 + 1 + 160 = 378; thirty give 600, capped, so 500 + 178 = 678. The
// width is 485 plus the frame, and a negative frame counts as 0, as the entry with -1 shows.
TEST(LadderRules, WindowSizeForSeveralRowCountsSplitAndExitDecision) {
  const std::vector<int> widths(kColumnWidths, kColumnWidths + kColumns);
  // The width is the columns' (485) and the frame's left and right of the client.
  struct Case {
    int rows, height, frameCx, cx, cy;
  } cases[] = {{10, 20, 0, 485, 200 + 17 + 1 + 160}, {25, 20, 8, 493, 500 + 178}, {30, 20, 8, 493, 500 + 178},
               {2000, 20, 12, 497, 500 + 178},       {3, 16, -1, 485, 48 + 178}};
  for (const Case& c : cases) {
    const Size s = LadderWindowSize(widths, std::vector<int>(c.rows, c.height), 17, 1, c.frameCx);
    EXPECT_EQ(c.cx, s.cx) << c.rows;
    EXPECT_EQ(c.cy, s.cy) << c.rows;
  }
  // The split is the left edge plus the share of the width: 10 + 100 * 0.25 = 35. Shares of 0 and
  // 1 land exactly on the two edges, so one of the two colours then has no width.
  EXPECT_EQ(10 + 25, SpecialSplitX(10, 100, 0.25f));
  EXPECT_EQ(10, SpecialSplitX(10, 100, 0.0f));
  EXPECT_EQ(110, SpecialSplitX(10, 100, 1.0f));

  EXPECT_FALSE(ExitAsks(0, 0));
  EXPECT_FALSE(ExitAsks(-1, 3));  // an unreadable table lets the exit go
  EXPECT_TRUE(ExitAsks(0, 1));
  // The answers follow the exit hook's convention: 0 lets the program go and -1 holds it. The
  // first argument is the user's confirmation, the second the result of removing the conditions,
  // so a confirmed exit is still held when that removal failed.
  EXPECT_EQ(-1, ExitAnswer(false, 0));
  EXPECT_EQ(0, ExitAnswer(true, 0));
  EXPECT_EQ(-1, ExitAnswer(true, -1));  // the conditions could not be removed
}

// ---- grid on a host ----------------------------------------------------------------------------------------

struct Click {
  UINT msg;
  int row, col;
};

// Stands in for the ladder window as the grid's parent and keeps the two click messages in the
// order they arrive, with the row taken from wParam and the column from lParam. Every message
// still goes on to CWnd, so the host behaves as a normal window.
class CClickHost : public CWnd {
 public:
  std::vector<Click> clicks;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KR_LADDER_LCLICK || message == WM_KR_LADDER_RCLICK)
      clicks.push_back(Click{message, (int)wParam, (int)lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class LadderGridTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "阶梯", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(60, 60, 600, 560), nullptr, 0));
    // The grid is exactly as wide as its nine columns and 420 pixels high, which shows 21 rows of
    // 20 pixels. The tests that aim the mouse at a cell therefore stay in the first rows, since a
    // cell scrolled out of sight has no point to hit.
    ASSERT_TRUE(grid_.Create(CRect(0, 0, 485, 420), &host_, IDC_KR_LADDER_GRID, WS_CHILD | WS_VISIBLE));
    grid_.DressLadder(30);
    // The first paint is done here and the queue is emptied after it, so that a test starts from a
    // drawn grid and counts no paint left over from its creation.
    grid_.UpdateWindow();
    PumpFor(0);
  }
  // The child window goes before its host and both go before the base fixture closes. The two
  // window objects are members of the fixture, so their windows have to be gone by the time the
  // fixture is destroyed.
  void TearDown() override {
    grid_.DestroyWindow();
    host_.DestroyWindow();
    KrWindowTest::TearDown();
  }
  CPoint Centre(int row, int col) {
    CRect rc;
    grid_.GetCellRect(row, col, &rc);
    return rc.CenterPoint();
  }
  // The message is posted straight to the grid with client coordinates, so the real cursor stays
  // where it is. PumpFor(0) then lets the grid handle the move and whatever it posted in answer
  // before the test looks at the result.
  void Move(int row, int col) {
    const CPoint p = Centre(row, col);
    grid_.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    PumpFor(0);
  }
  // Only the button-down message is posted and no button-up follows, so everything the tests see
  // afterwards comes from the press itself. The message can be changed to press the right button
  // at the same point.
  void Press(int row, int col, UINT msg = WM_LBUTTONDOWN) {
    const CPoint p = Centre(row, col);
    grid_.PostMessage(msg, 0, MAKELPARAM(p.x, p.y));
    PumpFor(0);
  }
  // The tip may have no window yet, in which case its text is read as empty. The text can outlive
  // the display, so TipShown is the check for visibility and this one only for the wording.
  std::string Tip() { return grid_.GetTitleTip().m_hWnd ? std::string(grid_.GetTitleTip().GetTipText()) : ""; }
  bool TipShown() { return grid_.GetTitleTip().IsShown(); }

  CClickHost host_;
  CKR_QuicklyTradeGridCtrl grid_;
};

// The grid named fresh has no window and shows what the constructor alone sets. The fixture's grid
// went through DressLadder, which gives it the rows, heads, totals, fonts and grounds checked in
// the loop.
TEST_F(LadderGridTest, ConstructionDefaultsAndDressing) {
  CKR_QuicklyTradeGridCtrl fresh;
  EXPECT_EQ(-1, fresh.m_nHoverRow);
  EXPECT_EQ(-1, fresh.m_nHoverCol);
  EXPECT_TRUE(fresh.m_pressed.empty());
  EXPECT_EQ(0, fresh.m_nTrackLeave);
  EXPECT_EQ(0, fresh.m_nFocusOnHover);
  EXPECT_EQ(RGB(102, 99, 106), fresh.GetGridLineColor());
  EXPECT_EQ(RGB(208, 206, 207), fresh.GetGridBkColor()) << "below the rows the window's ground";
  EXPECT_EQ(RUNTIME_CLASS(CKR_QuicklyTradeItemCell), fresh.GetDefaultCellType());
  EXPECT_EQ(RGB(1, 28, 58), fresh.GetDefaultCell(FALSE, FALSE)->GetBackClr());
  EXPECT_EQ(20, fresh.GetDefaultCell(FALSE, FALSE)->GetHeight());

  ASSERT_EQ(30, grid_.GetRowCount());
  ASSERT_EQ(9, grid_.GetColumnCount());
  EXPECT_EQ(2, grid_.GetFixedRowCount());
  const char* heads[] = {"买成(0)", "条件单", "委托", "市场", "价  格", "市场", "委托", "条件单", "卖成(0)"};
  const char* totals[] = {"0.00000", "0", "0", "0", "0:0", "0", "0", "0", "0.00000"};
  int width = 0;
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(std::string(heads[c]), std::string(grid_.GetItemText(0, c))) << c;
    EXPECT_EQ(std::string(totals[c]), std::string(grid_.GetItemText(1, c))) << c;
    EXPECT_TRUE(grid_.GetCell(0, c)->IsKindOf(RUNTIME_CLASS(CKR_QuicklyTradeHeadCell))) << c;
    EXPECT_EQ(RGB(255, 255, 255), grid_.GetItemFgColour(0, c)) << c;
    EXPECT_EQ(RGB(0, 0, 0), grid_.GetItemFgColour(1, c)) << c;
    EXPECT_EQ(RGB(105, 29, 29), grid_.GetItemBkColour(0, c)) << c;
    EXPECT_EQ(RGB(181, 179, 180), grid_.GetItemBkColour(1, c)) << c;
    const LOGFONTA* f0 = grid_.GetItemFont(0, c);
    EXPECT_STREQ("宋体", f0->lfFaceName);
    EXPECT_EQ(14, f0->lfHeight);
    EXPECT_EQ(700, f0->lfWeight);
    const LOGFONTA* f1 = grid_.GetItemFont(1, c);
    EXPECT_STREQ("Arial", f1->lfFaceName);
    EXPECT_EQ(16, f1->lfHeight);
    width += grid_.GetColumnWidth(c);
    // Three grounds are expected below the fixed rows: the darkest for the price column, a second
    // for the order columns 2 and 6, and a third for the rest. Row 2 and row 29 are both looked
    // at, so a fill that stops short of the last row is noticed.
    const COLORREF back = c == 4 ? RGB(1, 11, 23) : (c == 2 || c == 6) ? RGB(1, 20, 40) : RGB(1, 28, 58);
    EXPECT_EQ(back, grid_.GetItemBkColour(2, c)) << c;
    EXPECT_EQ(back, grid_.GetItemBkColour(29, c)) << c;
    EXPECT_TRUE(grid_.GetCell(5, c)->IsKindOf(RUNTIME_CLASS(CKR_QuicklyTradeItemCell))) << c;
  }
  // The window's size rule rests on this sum: the client is made as wide as the columns, so a
  // changed column width has to change the expected 485 in the other tests as well.
  EXPECT_EQ(485, width);
  EXPECT_TRUE(grid_.GetCell(1, 4)->IsKindOf(RUNTIME_CLASS(CKR_QuicklyTradeSpecialCell)));
  EXPECT_EQ(std::string("0:0"), std::string(grid_.GetItemText(1, 4))) << "the special cell keeps the contents";
  EXPECT_EQ(RGB(255, 255, 255), grid_.GetItemFgColour(17, 4));
}

TEST_F(LadderGridTest, HoverGivesTheStateAndTheHintsAndALeaveClearsThem) {
  Move(0, 1);
  EXPECT_EQ(0, grid_.HoverRow());
  EXPECT_EQ(1, grid_.HoverCol());
  // Under the mask the state must equal the hover bit exactly, so the check also fails when the
  // pressed bit, which lies under the same mask, is set beside it.
  EXPECT_EQ((UINT)kStateHover, grid_.GetItemState(0, 1) & 0x3C0);
  EXPECT_TRUE(grid_.IsTrackingLeave());
  EXPECT_TRUE(TipShown());
  EXPECT_EQ("只显示当前条件单", Tip());

  // The new hint has to replace the old one in the same tip, and the cell left behind must drop
  // its hover bit. Without that last step a trail of lit cells would stay behind the mouse.
  Move(0, 3);
  EXPECT_EQ(0u, grid_.GetItemState(0, 1) & kStateHover) << "the old cell loses the hover";
  EXPECT_EQ("五档盘口显示模式", Tip());
  Move(0, 6);
  EXPECT_EQ("只显示当前可撤单", Tip());
  Move(0, 8);
  EXPECT_EQ("只显示当前成交单", Tip());

  Move(12, 2);  // an item cell: hover, no hint
  EXPECT_EQ(12, grid_.HoverRow());
  EXPECT_EQ((UINT)kStateHover, grid_.GetItemState(12, 2) & kStateHover);
  EXPECT_FALSE(TipShown());

  Move(12, 4);  // the price column below the heads: no hover anywhere
  EXPECT_EQ(0u, grid_.GetItemState(12, 2) & kStateHover);

  // A pressed volume head offers the way back; a pressed deals head shows no hint.
  Press(0, 3);
  Move(0, 5);
  EXPECT_EQ("恢复默认显示模式", Tip());
  EXPECT_TRUE(TipShown());
  // Pressing column 0 releases the pair 3 and 5 and presses 0 with 8, so the move to column 8
  // lands on a pressed head though that head itself was not clicked.
  Press(0, 0);
  Move(0, 8);
  EXPECT_FALSE(TipShown());

  // Column 2 is not pressed at this point, so its hint has to show first; otherwise the checks
  // after the leave would pass with nothing to clear.
  Move(0, 2);
  ASSERT_TRUE(TipShown());
  // WM_MOUSELEAVE is posted by hand because the real cursor was not over the grid for these moves.
  // The grid must end its tracking, drop the hover bit and hide the tip on this one message.
  grid_.PostMessage(WM_MOUSELEAVE, 0, 0);
  PumpFor(0);
  EXPECT_FALSE(grid_.IsTrackingLeave());
  EXPECT_EQ(0u, grid_.GetItemState(0, 2) & kStateHover);
  EXPECT_FALSE(TipShown());

  // Focus on hover (from the trade settings): a move over the grid takes the keyboard focus.
  host_.SetFocus();
  // The first move is made with the setting off and must leave the focus where it is. The second
  // goes to another cell with the setting on, so the two moves differ in the setting and not just
  // in the place.
  Move(4, 2);
  EXPECT_NE(grid_.m_hWnd, ::GetFocus());
  grid_.m_nFocusOnHover = 1;
  Move(4, 3);
  EXPECT_EQ(grid_.m_hWnd, ::GetFocus());
}

// Each press reports its cell to the host, even the price head that changes no pressed state, and
// a right press reports as well without touching the heads. The pressed pair is walked through
// press, change to another pair, no change and release.
TEST_F(LadderGridTest, ClicksPostRowAndColumnAndHeadPairsPressAndRelease) {
  Press(0, 1);
  EXPECT_EQ((std::vector<int>{1, 7}), grid_.PressedHeads());
  EXPECT_EQ((UINT)kStatePressed, grid_.GetItemState(0, 1) & 0x3C0);
  EXPECT_EQ((UINT)kStatePressed, grid_.GetItemState(0, 7) & 0x3C0);
  Press(0, 2);
  EXPECT_EQ((std::vector<int>{2, 6}), grid_.PressedHeads());
  EXPECT_EQ(0u, grid_.GetItemState(0, 1) & kStatePressed);
  EXPECT_EQ(0u, grid_.GetItemState(0, 7) & kStatePressed);
  Press(0, 4);  // the price head changes nothing
  EXPECT_EQ((std::vector<int>{2, 6}), grid_.PressedHeads());
  EXPECT_EQ(0u, grid_.GetItemState(0, 4) & kStatePressed);
  // Column 6 was pressed as the partner of column 2, so clicking it releases both. The list must
  // then be empty and not hold the pair in the other order.
  Press(0, 6);
  EXPECT_TRUE(grid_.PressedHeads().empty());
  EXPECT_EQ(0u, grid_.GetItemState(0, 2) & kStatePressed);
  Press(14, 3);
  Press(9, 8, WM_RBUTTONDOWN);
  Press(1, 5, WM_RBUTTONDOWN);

  // The expected messages in the order of the presses, each as message, row and column. The right
  // press on row 1 shows that the totals row reports its clicks as the item rows do.
  const std::vector<std::vector<int>> want = {{WM_KR_LADDER_LCLICK, 0, 1}, {WM_KR_LADDER_LCLICK, 0, 2},
                                              {WM_KR_LADDER_LCLICK, 0, 4}, {WM_KR_LADDER_LCLICK, 0, 6},
                                              {WM_KR_LADDER_LCLICK, 14, 3}, {WM_KR_LADDER_RCLICK, 9, 8},
                                              {WM_KR_LADDER_RCLICK, 1, 5}};
  ASSERT_EQ(want.size(), host_.clicks.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ((UINT)want[i][0], host_.clicks[i].msg) << i;
    EXPECT_EQ(want[i][1], host_.clicks[i].row) << i;
    EXPECT_EQ(want[i][2], host_.clicks[i].col) << i;
  }
  // Outside all cells (right of the last column): nothing posted.
  grid_.MoveWindow(0, 0, 520, 420);
  // The grid is 520 pixels wide now while its columns end at 485, so x 505 falls on the ground
  // beside the last column. The count of recorded clicks must stay as it was.
  grid_.PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(505, 100));
  PumpFor(0);  // the press handled, and all it posted in turn
  EXPECT_EQ(want.size(), host_.clicks.size());
}

TEST_F(LadderGridTest, HoverClicksAndHeadsRedrawSingleCellsOnly) {
  grid_.Invalidate(FALSE);
  grid_.UpdateWindow();
  const int whole = grid_.GetPaintStats().nCellsDrawn;
  const double wholeMs = grid_.GetPaintStats().dLastPaintMs;
  // This first move creates the hover cell that the measured move will leave. The counters are
  // reset after its paint, so the two cells counted below are row 5, which loses the hover, and
  // row 6, which gains it.
  Move(5, 1);
  grid_.UpdateWindow();
  grid_.ResetPaintStats();
  Move(6, 1);
  grid_.UpdateWindow();
  EXPECT_EQ(2, grid_.GetPaintStats().nCellsDrawn) << "the old and the new hover cell";
  std::printf("ladder paint: whole grid %d cells %.2f ms; hover move %d cells %.2f ms\n", whole, wholeMs,
              grid_.GetPaintStats().nCellsDrawn, grid_.GetPaintStats().dLastPaintMs);
  std::vector<CCellID> cells = grid_.GetLastPaintedCells();
  EXPECT_EQ(2u, cells.size());

  Press(0, 3);
  grid_.UpdateWindow();
  // Pressing a pair redraws its two heads (the focus change redraws nothing else).
  EXPECT_LE(grid_.GetPaintStats().nCellsDrawn, 3);
  Press(0, 1);
  grid_.UpdateWindow();
  EXPECT_LE(grid_.GetPaintStats().nCellsDrawn, 5) << "two heads off, two heads on (and the hover cell)";
}

TEST_F(LadderGridTest, NoScrollBarsWithTwoThousandRowsAndScrollRowToMiddle) {
  grid_.DressLadder(2000);
  grid_.MoveWindow(0, 0, 485, 420);
  PumpFor(0);
  const LONG style = ::GetWindowLongA(grid_.m_hWnd, GWL_STYLE);
  EXPECT_EQ(0, style & (WS_VSCROLL | WS_HSCROLL));
  // The size member has to be filled in before the call. When GetScrollBarInfo fails there is no
  // bar to ask about and the check is skipped; the style bits tested above cover that case.
  SCROLLBARINFO sb = {sizeof sb};
  if (::GetScrollBarInfo(grid_.m_hWnd, OBJID_VSCROLL, &sb)) EXPECT_TRUE(sb.rgstate[0] & STATE_SYSTEM_INVISIBLE);

  grid_.ScrollRowToMiddle(1000);
  const CCellRange v = grid_.GetVisibleNonFixedCellRange(nullptr, TRUE);
  EXPECT_LE(v.GetMinRow(), 1000);
  EXPECT_GE(v.GetMaxRow(), 1000);
  // The middle of the visible range may miss row 1000 by one, since with an even number of visible
  // rows no row is the exact middle.
  EXPECT_LE(std::abs((v.GetMinRow() + v.GetMaxRow()) / 2 - 1000), 1);
  // Row 3 is nearer to the top than half the visible rows, so the grid goes to position 0. The
  // next call names a row beyond the 2000 and has to leave that position alone.
  grid_.ScrollRowToMiddle(3);
  EXPECT_EQ(0, grid_.GetScrollPos32(SB_VERT));
  grid_.ScrollRowToMiddle(5000);  // outside: nothing
  EXPECT_EQ(0, grid_.GetScrollPos32(SB_VERT));

  // The wheel scrolls and leaves its flag set for good.
  EXPECT_FALSE(grid_.m_bWheelScrolled);
  CRect w;
  grid_.GetWindowRect(&w);
  // The wheel distance sits in the high word of wParam and is signed; the negative value turns the
  // wheel towards the user and scrolls down from position 0. WM_MOUSEWHEEL carries screen
  // coordinates, unlike the mouse moves above, so the point is built from the window rectangle.
  grid_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), MAKELPARAM(w.left + 50, w.top + 100));
  EXPECT_TRUE(grid_.m_bWheelScrolled);
  EXPECT_GT(grid_.GetScrollPos32(SB_VERT), 0);
}

TEST_F(LadderGridTest, ColumnColourAndPriceTextFromTheRowBeforeTheNewRows) {
  const COLORREF red = RGB(200, 0, 0);
  // The price texts are made black first. They are white after the dressing, so without this the
  // white written below could not be told from what was already there.
  for (int r = 2; r < 30; ++r) grid_.SetItemFgColour(r, 4, RGB(0, 0, 0));
  // The first argument is the row count before new rows were added, and the colour starts one row
  // earlier: 25 colours from row 24 to the end and leaves row 23 alone. The white text follows the
  // same rule, 28 starting at row 27.
  grid_.SetColumnBackColour(25, 3, red);
  EXPECT_NE(red, grid_.GetItemBkColour(23, 3));
  for (int r = 24; r < 30; ++r) EXPECT_EQ(red, grid_.GetItemBkColour(r, 3)) << r;
  grid_.SetPriceColumnTextWhite(28);
  EXPECT_EQ(RGB(0, 0, 0), grid_.GetItemFgColour(26, 4));
  EXPECT_EQ(RGB(255, 255, 255), grid_.GetItemFgColour(27, 4));
  EXPECT_EQ(RGB(255, 255, 255), grid_.GetItemFgColour(29, 4));
  // Nothing when no rows were added or the column is outside.
  const COLORREF blue = RGB(0, 0, 200);
  // The old count 30 equals the present one, so no row is new. Columns 9 and -1 lie just past
  // either edge of the nine columns and must be turned away before a cell is looked up.
  grid_.SetColumnBackColour(30, 2, blue);
  grid_.SetColumnBackColour(10, 9, blue);
  grid_.SetColumnBackColour(10, -1, blue);
  grid_.SetPriceColumnTextWhite(30);
  EXPECT_NE(blue, grid_.GetItemBkColour(29, 2));
  EXPECT_EQ(RGB(0, 0, 0), grid_.GetItemFgColour(26, 4));
}

TEST_F(LadderGridTest, CellsDrawHoverPressedMarkAndSplitColours) {
  auto* special = dynamic_cast<CKR_QuicklyTradeSpecialCell*>(grid_.GetCell(1, 4));
  ASSERT_NE(nullptr, special);
  // The share is the part of the cell's width drawn in the first colour, so a quarter puts the
  // change of colour at a fourth of the width. The cell does not repaint itself when the field is
  // written, which is why RedrawCell follows.
  special->m_fShare = 0.25f;
  grid_.RedrawCell(1, 4);
  Press(0, 3);      // pressed pair 3/5
  Move(0, 1);       // hovered head
  grid_.SetItemState(8, 4, kStateMark);
  grid_.SetItemState(10, 2, kStatePressed);
  grid_.Invalidate();
  grid_.UpdateWindow();
  PumpFor(50);  // the screenshot's settling: the pixels below are read from the surface

  CClientDC dc(&grid_);
  // Reads one pixel at an offset from the cell's top left corner. The offsets of 2 and 3 keep
  // clear of the frame, and none of the points lies in the middle of the cell, where text would be
  // drawn.
  auto at = [&](int row, int col, int dx, int dy) {
    CRect rc;
    grid_.GetCellRect(row, col, &rc);
    return ::GetPixel(dc.GetSafeHdc(), rc.left + dx, rc.top + dy);
  };
  CRect rc;
  grid_.GetCellRect(1, 4, &rc);
  EXPECT_EQ(RGB(214, 0, 2), at(1, 4, 2, 2));
  // The two samples lie two pixels to either side of the split, so a rounding of the split by one
  // pixel does not turn the result.
  EXPECT_EQ(RGB(214, 0, 2), at(1, 4, rc.Width() / 4 - 2, 2));
  EXPECT_EQ(RGB(0, 222, 38), at(1, 4, rc.Width() / 4 + 2, 2));
  EXPECT_EQ(RGB(0, 222, 38), at(1, 4, rc.Width() - 3, 2));
  EXPECT_EQ(RGB(108, 160, 181), at(0, 1, 2, 2)) << "hovered head";
  EXPECT_EQ(RGB(189, 187, 188), at(0, 3, 2, 2)) << "a pressed head draws as a head";
  EXPECT_EQ(RGB(244, 29, 29), at(10, 2, 3, 3)) << "pressed item";
  EXPECT_EQ(RGB(255, 255, 0), at(8, 4, 3, 3)) << "the mark colour";
  EXPECT_EQ(RGB(1, 28, 58), at(12, 0, 3, 3));
  // Moves the hover from the head to an item cell. The same cell's corner pixel is black while its
  // inside has the hover colour, which shows that a hovered item is drawn with a frame.
  Move(12, 1);
  grid_.UpdateWindow();
  EXPECT_EQ(RGB(1, 70, 98), at(12, 1, 3, 3)) << "hovered item";
  EXPECT_EQ(RGB(0, 0, 0), at(12, 1, 0, 0)) << "its frame";
  SaveScreenshot(host_.m_hWnd, ShotPath("ladder_grid_states.png").c_str(), false);
}


// ---- the ladder's content on a grid -------------------------------------------------------------------------

class LadderContentTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "阶梯内容", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(40, 40, 560, 560), nullptr, 0));
    ASSERT_TRUE(grid_.Create(CRect(0, 0, 485, 440), &host_, IDC_KR_LADDER_GRID, WS_CHILD | WS_VISIBLE));
    grid_.DressLadder(30);
    // The content keeps its own row count beside the grid's, and the fixture dressed the grid
    // directly, so the count has to be set by hand to agree with it.
    ladder_.m_state.rows = 30;
    std::memset(&snap_, 0, sizeof snap_);
    // The content reaches its surroundings through three functions, and here they are plain
    // lambdas, so no ladder window is needed. The snapshot is null until Quote has been called,
    // which lets the tests cover a contract without any market data.
    ladder_.snapshot = [this]() -> const KRMD_struOptionSnapshot* { return hasSnap_ ? &snap_ : nullptr; };
    // Records which overlay was asked for and in what order, without drawing one. The tests
    // compare the recorded lists, so the order of the calls is part of the expected behaviour.
    ladder_.refresh = [this](CKR_LadderContent::Overlay o) { refreshes_.push_back(int(o)); };
    ladder_.hasContract = [this] { return contract_; };
    PumpFor(0);
  }
  void TearDown() override {
    grid_.DestroyWindow();
    host_.DestroyWindow();
    KrWindowTest::TearDown();
  }
  // Limits, settlement and precision, then the rows.
  void Build(long long upper, long long lower, long long settle, bool four) {
    // Prices are whole numbers in steps of 0.0001, whatever the precision shown: 600 reads as
    // 0.0600 with four decimals and 1500 as 0.150 with three. These four fields have to be set
    // before the rows are built, because the rows take their prices, colours and mark from them.
    ladder_.m_state.upper = upper;
    ladder_.m_state.lower = lower;
    ladder_.m_state.settle = settle;
    ladder_.m_state.fourDecimals = four;
    ladder_.ResetPriceRows(krladderrows::Levels(upper, lower, four));
  }
  // The snapshot's last price and its book: bid levels one tick apart below the last, asks above.
  void Quote(long long last, long long tick, long long bidVol = 10, long long askVol = 20) {
    hasSnap_ = true;
    snap_.nLastPrice = uint32_t(last);
    for (int i = 0; i < 5; ++i) {
      // The value is narrowed to 32 bits without a sign. For a last price of 0 the bids wrap round
      // to values near the top of that range, far above any upper limit used here, so they match
      // no row of the ladder.
      snap_.arrnSide1Price[i] = uint32_t(last - (i + 1) * tick);
      // The volumes grow with the level: the defaults give bids of 10 to 50 and asks of 20 to 100.
      // Every level then has its own text, and a level written into the wrong row is seen.
      snap_.arriSide1Volume[i] = bidVol * (i + 1);
      snap_.arrnSide2Price[i] = uint32_t(last + (i + 1) * tick);
      snap_.arriSide2Volume[i] = askVol * (i + 1);
    }
  }
  std::string Text(int r, int c) { return std::string(grid_.GetItemText(r, c)); }
  // The mark is a state bit of the price cell, while its colour is a field of the cell object. The
  // two are read separately because a cell can keep an old colour after its mark is gone.
  bool Marked(int r) { return (grid_.GetItemState(r, kColPrice) & kStateMark) != 0; }
  COLORREF MarkColour(int r) { return dynamic_cast<CKR_QuicklyTradeItemCell*>(grid_.GetCell(r, kColPrice))->m_crMark; }
  int MarkedCount() {
    int n = 0;
    // Counting starts below the head and totals rows. The tests expect exactly one marked row
    // after each update, which catches a mark left behind when the price moved.
    for (int r = 2; r < grid_.GetRowCount(); ++r) n += Marked(r);
    return n;
  }
  bool Visible(int r) {
    const CCellRange v = grid_.GetVisibleNonFixedCellRange(nullptr, TRUE);
    return r >= v.GetMinRow() && r <= v.GetMaxRow();
  }

  CWnd host_;
  CKR_QuicklyTradeGridCtrl grid_;
  // The content is built on the grid above it, and members are constructed in the order they are
  // declared, so the grid has to stay declared before this line.
  CKR_LadderContent ladder_{grid_};
  KRMD_struOptionSnapshot snap_;
  bool hasSnap_ = false, contract_ = true;
  std::vector<int> refreshes_;
};

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 192, 0), kDarkGreen = RGB(0, 156, 0),
               kOlive = RGB(128, 128, 0), kWhite = RGB(255, 255, 255);

// A price's row is 2 plus its distance in ticks from the upper limit, since rows 0 and 1 are the
// heads and the totals. With limits 600 and 1 the settlement 300 stands in row 2 + 300 = 302, and
// the lower limit in row 601, the last of 602.
TEST_F(LadderContentTest, ResetPriceRowsAtBothPrecisionsMarksTheReferenceRowAndLeavesRowsBelowTheLimitEmpty) {
  Build(600, 1, 300, true);
  ASSERT_EQ(602, grid_.GetRowCount());
  EXPECT_EQ(602, ladder_.m_state.rows);
  EXPECT_EQ("0.0600", Text(2, 4));
  EXPECT_EQ("0.0001", Text(601, 4));
  EXPECT_EQ(302, ladder_.m_state.markedRow) << "the settlement's row";
  EXPECT_TRUE(Marked(302));
  EXPECT_EQ(1, MarkedCount());
  EXPECT_EQ(kOlive, MarkColour(302));
  EXPECT_EQ(kWhite, grid_.GetItemFgColour(302, 4));
  // With no last price the rows are coloured around the settlement: red above it, dark green below
  // it, and white on the marked row itself.
  EXPECT_EQ(kRed, grid_.GetItemFgColour(301, 4));
  EXPECT_EQ(kDarkGreen, grid_.GetItemFgColour(303, 4));
  EXPECT_EQ(RGB(1, 11, 23), grid_.GetItemBkColour(600, 4));
  EXPECT_EQ(RGB(1, 20, 40), grid_.GetItemBkColour(600, 6));
  EXPECT_TRUE(Visible(302)) << "centred on the reference row";
  EXPECT_FALSE(ladder_.m_state.rangePending);

  // A short ladder: 25 levels in 30 rows; the rows below the lower limit stay empty.
  Build(25, 1, 10, true);
  // 25 levels and the two fixed rows need 27 rows, but the ladder does not go below 30. The lowest
  // price stands in row 2 + 24 = 26, and the settlement 10 in row 2 + 15 = 17.
  ASSERT_EQ(30, grid_.GetRowCount());
  EXPECT_EQ("0.0001", Text(26, 4));
  for (int r = 27; r < 30; ++r) EXPECT_EQ("", Text(r, 4)) << r;
  EXPECT_EQ(17, ladder_.m_state.markedRow);
  EXPECT_EQ(1, MarkedCount()) << "the old mark went with the rebuild";

  // Three decimals: one row per 0.001.
  Build(1500, 500, 1000, false);
  // At three decimals a row covers ten price units: 1500 to 500 is 100 steps, so 101 levels and
  // 103 rows. The settlement 1000 lies 50 steps down, in row 52.
  ASSERT_EQ(103, grid_.GetRowCount());
  EXPECT_EQ("0.150", Text(2, 4));
  EXPECT_EQ("0.050", Text(102, 4));
  EXPECT_EQ(52, ladder_.m_state.markedRow);
  // Fewer than two levels or no upper limit: nothing is rebuilt.
  ladder_.ResetPriceRows(1);
  EXPECT_EQ(103, grid_.GetRowCount());
}

// Each step feeds one last price and checks the mark, the colours and the book together. The row
// is 602 less the price, so 303 gives 299, and the mark's colour compares the price with the
// settlement 300: red above, olive on it and dark green below.
TEST_F(LadderContentTest, LadderUpdatesMoveTheMarkRecolourBetweenOldAndNewRowsAndWriteTheBook) {
  Build(600, 1, 300, true);  // mark on row 302
  struct Step {
    long long last;
    int row;
    COLORREF mark;
  } steps[] = {{303, 299, kRed},       // up three ticks
               {302, 300, kRed},       // down one
               {300, 302, kOlive},     // down two, to the settlement
               {290, 312, kDarkGreen}, // down ten
               {291, 311, kDarkGreen}};
  int before = ladder_.m_state.markedRow;
  for (const Step& s : steps) {
    Quote(s.last, 1);
    ladder_.UpdateLadderMarket();
    ASSERT_EQ(s.row, ladder_.m_state.markedRow) << s.last;
    EXPECT_TRUE(Marked(s.row));
    EXPECT_EQ(1, MarkedCount()) << s.last;
    EXPECT_EQ(s.mark, MarkColour(s.row)) << s.last;
    EXPECT_EQ(kWhite, grid_.GetItemFgColour(s.row, 4));
    // The step from 300 to 303 takes the mark from row 302 to 299, and rows 300 to 302 must turn
    // green. The step from 303 to 302 takes it from 299 to 300, and row 299 must turn red. Rows
    // outside the stretch between the old and the new mark are not recoloured by the step.
    if (before > s.row)  // rose: the rows from the new one down to the old one turn green
      for (int r = s.row + 1; r <= before; ++r) EXPECT_EQ(kGreen, grid_.GetItemFgColour(r, 4)) << s.last << " " << r;
    else
      for (int r = before; r < s.row; ++r) EXPECT_EQ(kRed, grid_.GetItemFgColour(r, 4)) << s.last << " " << r;
    EXPECT_NE(kGreen, grid_.GetItemFgColour(s.row - 1, 4)) << "above the last price stays red";
    // Book: bids in column 3 below, asks in column 5 above, and nothing else in those columns.
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(std::to_string(10 * (i + 1)), Text(s.row + 1 + i, 3)) << s.last;
      EXPECT_EQ(std::to_string(20 * (i + 1)), Text(s.row - 1 - i, 5)) << s.last;
    }
    // Counts every filled cell of the two book columns. Five bids and five asks make 10, so a
    // level left over from the step before raises the count even when the ten new ones are right.
    int filled = 0;
    for (int r = 2; r < grid_.GetRowCount(); ++r) filled += !Text(r, 3).empty() + !Text(r, 5).empty();
    EXPECT_EQ(10, filled) << "the last update's levels only";
    before = s.row;
  }
  // Levels beyond the limits have no row: the heads and totals keep their texts.
  Quote(600, 1);
  // The last price stands on the upper limit in row 2, so the asks above it would fall on rows 1,
  // 0 and less. The checks below show that such levels are dropped and not written over the totals
  // or the heads.
  ladder_.UpdateLadderMarket();
  EXPECT_EQ(2, ladder_.m_state.markedRow);
  EXPECT_EQ("市场", Text(0, 5));
  EXPECT_EQ("0", Text(1, 5));
  EXPECT_EQ("", Text(2, 5));
  EXPECT_EQ("10", Text(3, 3));
  // Brings the mark back to row 311, so that the refused price that follows is seen to leave a
  // known row alone.
  Quote(291, 1);
  ladder_.UpdateLadderMarket();
  // A last price above the upper limit changes nothing; a 0 last price falls back to the snapshot's
  // reference, then to the settlement.
  Quote(700, 1);
  ladder_.UpdateLadderMarket();
  EXPECT_EQ(311, ladder_.m_state.markedRow);
  Quote(0, 1);
  // The reference 305 belongs to row 602 - 305 = 297. With the reference at 0 as well, the
  // settlement 300 is taken and the mark returns to row 302.
  snap_.nRefPrice = 305;
  ladder_.UpdateLadderMarket();
  EXPECT_EQ(297, ladder_.m_state.markedRow);
  snap_.nRefPrice = 0;
  ladder_.UpdateLadderMarket();
  EXPECT_EQ(302, ladder_.m_state.markedRow);
  // Without a snapshot nothing happens.
  hasSnap_ = false;
  ladder_.UpdateLadderMarket();
  EXPECT_EQ(302, ladder_.m_state.markedRow);
}

TEST_F(LadderContentTest, CentresOnceAfterASwitchAndFollowsTheLastPriceUntilTheWheelTurned) {
  Build(6000, 1, 3000, true);
  // Building the rows centred them on the settlement's row 3002. The scroll position is put back
  // to the top so that the centring asked for by the pending flag is what brings the price into
  // view.
  grid_.SetScrollPos32(SB_VERT, 0);
  ladder_.m_state.centrePending = true;
  Quote(5000, 1);
  ladder_.UpdateLadderMarket();
  // With 6000 levels a price stands in row 6002 less the price, so 5000 is row 1002. The flag is
  // spent by this one centring.
  EXPECT_TRUE(Visible(1002));
  EXPECT_FALSE(ladder_.m_state.centrePending);
  // Leaving the visible rows scrolls again while the wheel has not been turned.
  Quote(2000, 1);
  ladder_.UpdateLadderMarket();
  EXPECT_TRUE(Visible(4002));
  // A move inside the visible rows does not scroll.
  const int pos = grid_.GetScrollPos32(SB_VERT);
  // Two ticks up moves the mark from row 4002 to 4000, still among the 22 rows the grid shows, so
  // the position must stay exactly the same.
  Quote(2002, 1);
  ladder_.UpdateLadderMarket();
  EXPECT_EQ(pos, grid_.GetScrollPos32(SB_VERT));
  // After the wheel: no more following, but a switch centres once.
  grid_.m_bWheelScrolled = TRUE;
  Quote(4000, 1);
  ladder_.UpdateLadderMarket();
  EXPECT_FALSE(Visible(2002));
  EXPECT_EQ(pos, grid_.GetScrollPos32(SB_VERT));
  // The pending flag counts for more than the turned wheel: the same price that was left out of
  // sight a moment ago is centred once it is set.
  ladder_.m_state.centrePending = true;
  ladder_.UpdateLadderMarket();
  EXPECT_TRUE(Visible(2002));
  // The price head centres the marked row in the default ladder.
  grid_.SetScrollPos32(SB_VERT, 0);
  ladder_.CentreMarkedRow();
  EXPECT_TRUE(Visible(2002));
}

// The book takes 13 rows from row 2 on: the upper limit, the asks from level 5 down to level 1,
// the last price in row 8, the bids from level 1 to 5 and the lower limit in row 14. An ask of
// level n stands in row 8 - n and a bid in row 8 + n, so ask 1 at 311 is in row 7.
TEST_F(LadderContentTest, BookModeShowsLimitsLevelsAndTotalsAndTogglesBackUnlessARebuildIsPending) {
  Build(600, 1, 300, true);
  Quote(310, 1, 3, 4);
  snap_.arrnSide1Price[4] = 0;  // the fifth bid level is empty
  snap_.arriSide1Volume[4] = 0;
  ladder_.ShowBookMode();
  EXPECT_EQ(1, ladder_.m_state.mode);
  EXPECT_EQ(13, ladder_.m_state.compactRows);
  EXPECT_EQ("0.0600", Text(2, 4));
  EXPECT_EQ(kRed, grid_.GetItemFgColour(2, 4));
  EXPECT_EQ("涨停", Text(2, 5));
  EXPECT_EQ("0.0001", Text(14, 4));
  EXPECT_EQ("跌停", Text(14, 3));
  EXPECT_EQ(kGreen, grid_.GetItemFgColour(14, 4));
  for (int level = 1; level <= 5; ++level) {
    EXPECT_EQ(PriceText(310 + level, true), Text(8 - level, 4)) << level;
    EXPECT_EQ(std::to_string(4 * level), Text(8 - level, 5)) << level;
    EXPECT_EQ(kRed, grid_.GetItemFgColour(8 - level, 4));
  }
  for (int level = 1; level <= 4; ++level) {
    EXPECT_EQ(PriceText(310 - level, true), Text(8 + level, 4)) << level;
    EXPECT_EQ(std::to_string(3 * level), Text(8 + level, 3)) << level;
    EXPECT_EQ(kGreen, grid_.GetItemFgColour(8 + level, 4));
  }
  EXPECT_EQ("", Text(13, 4)) << "a level with price 0 leaves its row empty";
  EXPECT_EQ("", Text(13, 3));
  EXPECT_EQ("0.0310", Text(8, 4));
  EXPECT_TRUE(Marked(8));
  EXPECT_EQ(kRed, MarkColour(8));
  EXPECT_EQ(1, MarkedCount());
  // The totals add up the levels of a side: bids 3 + 6 + 9 + 12 = 30, with the emptied fifth level
  // left out, and asks 4 + 8 + 12 + 16 + 20 = 60.
  EXPECT_EQ("30", Text(1, 3));
  EXPECT_EQ("60", Text(1, 5));
  EXPECT_EQ("", Text(20, 4)) << "the ladder's rows are emptied";
  EXPECT_EQ((std::vector<int>{0, 1, 2}), refreshes_);

  // The book follows the snapshot.
  Quote(305, 1, 0, 0);
  // The second snapshot has prices but volumes of 0. The prices must still be written, while the
  // volume cells have to be emptied of the numbers they held before.
  ladder_.UpdateBookMarket();
  EXPECT_EQ("0.0305", Text(8, 4));
  EXPECT_EQ("", Text(9, 3)) << "a volume of 0 shows nothing";
  EXPECT_EQ(kRed, MarkColour(8));

  // The same head again: the ladder comes back with its prices and the mark on the last price.
  refreshes_.clear();
  // ShowBookMode is both the way in and the way out: called in its own mode it restores the
  // ladder. The mark is then taken from the latest last price, 602 - 305 = 297, and not from the
  // row it had before the book was opened.
  ladder_.ShowBookMode();
  EXPECT_EQ(0, ladder_.m_state.mode);
  EXPECT_EQ("0.0200", Text(402, 4));
  EXPECT_EQ(297, ladder_.m_state.markedRow);
  EXPECT_TRUE(Marked(297));
  EXPECT_EQ(1, MarkedCount());
  EXPECT_EQ(kRed, grid_.GetItemFgColour(296, 4));
  EXPECT_EQ(kGreen, grid_.GetItemFgColour(298, 4));
  EXPECT_EQ((std::vector<int>{0, 1, 2}), refreshes_);

  // With a rebuild pending the book is built again instead of left; the flag goes with the builder.
  ladder_.ShowBookMode();
  ladder_.m_state.rebuildPending = true;
  ladder_.ShowBookMode();
  EXPECT_EQ(1, ladder_.m_state.mode);
  EXPECT_FALSE(ladder_.m_state.rebuildPending);
  // Totals of a snapshot whose volumes are all 0.
  EXPECT_EQ("0", Text(1, 3));
  EXPECT_EQ("0", Text(1, 5));
  // A rebuild of the rows in the book mode shows the book again.
  ladder_.ResetPriceRows(600);
  EXPECT_EQ(0, ladder_.m_state.mode) << "the builder meets its own mode: back to the ladder";
  // A switch picked in the book mode (rebuild pending) keeps the book, and the range it applied is no
  // longer awaited from the next snapshot.
  ladder_.ShowBookMode();
  ladder_.m_state.rebuildPending = true;
  ladder_.m_state.rangePending = true;
  ladder_.ResetPriceRows(600);
  EXPECT_EQ(1, ladder_.m_state.mode);
  EXPECT_FALSE(ladder_.m_state.rangePending);
  EXPECT_EQ("涨停", Text(2, 5));
}

// The order in which the overlays are refreshed depends on the mode: mode 2 ends with overlay 1,
// mode 3 with 2 and mode 4 with 0. Back in the ladder the order is 0, 1, 2 for each of them.
TEST_F(LadderContentTest, ListModesEmptyTheBodyRefreshInTheirOrderAndToggle) {
  Build(600, 1, 300, true);
  Quote(300, 1);
  ladder_.UpdateLadderMarket();
  struct Case {
    int mode;
    std::vector<int> order;
  } cases[] = {{2, {0, 2, 1}}, {3, {1, 0, 2}}, {4, {2, 1, 0}}};
  for (const Case& c : cases) {
    refreshes_.clear();
    ladder_.ShowListMode(c.mode);
    EXPECT_EQ(c.mode, ladder_.m_state.mode);
    EXPECT_EQ(c.order, refreshes_) << c.mode;
    EXPECT_EQ("", Text(302, 4));
    EXPECT_EQ("", Text(301, 3));
    EXPECT_EQ(0, MarkedCount());
    // The list starts right below the fixed rows, so the grid has to be at the top; the ladder had
    // been scrolled to row 302 before.
    EXPECT_EQ(0, grid_.GetScrollPos32(SB_VERT));
    // Again: back to the ladder, the overlays in the default order.
    refreshes_.clear();
    ladder_.ShowListMode(c.mode);
    EXPECT_EQ(0, ladder_.m_state.mode);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), refreshes_);
    EXPECT_EQ("0.0300", Text(302, 4));
    EXPECT_TRUE(Marked(302));
  }
  // A pending rebuild builds the mode again; without a contract or limits nothing happens.
  ladder_.ShowListMode(3);
  // The same call twice would normally leave the mode. With the rebuild pending the second one
  // fills the list again and mode 3 stays.
  ladder_.m_state.rebuildPending = true;
  ladder_.ShowListMode(3);
  EXPECT_EQ(3, ladder_.m_state.mode);
  // Without a contract both calls must return before they touch the mode or ask for an overlay, so
  // mode 3 stays and the recorded list stays empty.
  contract_ = false;
  refreshes_.clear();
  ladder_.ShowListMode(3);
  ladder_.ShowBookMode();
  EXPECT_EQ(3, ladder_.m_state.mode);
  EXPECT_TRUE(refreshes_.empty());
}

// An update that moves the last price one tick and changes two book levels repaints those cells only, and
// costs the same on a long ladder. The sizes and times go to the test log.
TEST_F(LadderContentTest, AnUpdateRepaintsOnlyTheCellsItChangedOnShortAndLongLadders) {
  struct Size {
    long long levels;
    double dressMs, resetMs, updateMs, paintMs, fullMs;
    int fullCells;
  } sizes[] = {{1001, 0, 0, 0, 0, 0, 0}, {10000, 0, 0, 0, 0, 0, 0}};
  for (Size& z : sizes) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    // Reads the counters a and b at the moment it is called, so it gives the time between the two
    // latest readings. It has to be called before the next measurement overwrites them.
    auto ms = [&] { return double(b.QuadPart - a.QuadPart) * 1000.0 / double(f.QuadPart); };
    QueryPerformanceCounter(&a);
    grid_.DressLadder(int(z.levels) + 2);
    QueryPerformanceCounter(&b);
    z.dressMs = ms();
    ladder_.m_state.rows = int(z.levels) + 2;
    // With the lower limit at 1 the upper limit equals the number of levels, which keeps the row
    // sums simple. The settlement in the middle leaves room for the price to move either way.
    ladder_.m_state.upper = z.levels;
    ladder_.m_state.lower = 1;
    ladder_.m_state.settle = z.levels / 2;
    ladder_.m_state.fourDecimals = true;
    QueryPerformanceCounter(&a);
    ladder_.ResetPriceRows(z.levels);
    QueryPerformanceCounter(&b);
    z.resetMs = ms();
    grid_.Invalidate(FALSE);
    grid_.UpdateWindow();
    z.fullCells = grid_.GetPaintStats().nCellsDrawn;
    z.fullMs = grid_.GetPaintStats().dLastPaintMs;

    long long last = z.levels / 2;
    // The changed cells must be in view, because a cell scrolled out of sight is not painted and
    // would be missing from the list compared below. The first update does the centring, and its
    // paint is finished before the counters are reset.
    ladder_.m_state.centrePending = true;
    Quote(last, 1);
    ladder_.UpdateLadderMarket();
    grid_.UpdateWindow();
    // One tick up; the book keeps its prices and its first bid and ask volumes change.
    snap_.nLastPrice = uint32_t(last + 1);
    snap_.arriSide1Volume[0] = 77;
    snap_.arriSide2Volume[0] = 88;
    grid_.ResetPaintStats();
    ladder_.m_nChangedCells = 0;
    ladder_.UpdateLadderMarket();
    grid_.UpdateWindow();
    // The price rose one tick, so the new mark is one row above the old one. The book still has
    // its old prices: the first ask equals the new last price and stands in the same row, the
    // first bid lies two ticks below it, in row + 2.
    const int row = int(2 + (z.levels - (last + 1)));
    std::vector<std::pair<int, int>> got;
    for (const CCellID& c : grid_.GetLastPaintedCells()) got.emplace_back(c.row, c.col);
    // The order in which cells are painted does not matter here, so the list is sorted before it
    // is compared with the expected one, which is written in sorted order.
    std::sort(got.begin(), got.end());
    const std::vector<std::pair<int, int>> want = {{row, 4}, {row, 5}, {row + 1, 4}, {row + 2, 3}};
    EXPECT_EQ(want, got) << z.levels << ": the new and the old last-price cell and the two changed levels";
    EXPECT_LE(ladder_.m_nChangedCells, 5) << z.levels << ": the old mark cell may be asked twice (mark, colour)";
    EXPECT_EQ(4, grid_.GetPaintStats().nCellsDrawn) << z.levels;
    last += 1;

    // 100 updates, each one tick up or down with its book, and the paint of each.
    double paint = 0;
    QueryPerformanceCounter(&a);
    for (int i = 0; i < 100; ++i) {
      // The price goes up twice and down twice, so it stays within two ticks of its start and the
      // ladder has no need to scroll, which would repaint the visible rows and spoil the timing.
      // The volumes change with their own periods, so the book has something to write as well.
      last += (i % 4 < 2) ? 1 : -1;
      Quote(last, 1, 10 + i % 3, 20 + i % 5);
      ladder_.UpdateLadderMarket();
      grid_.UpdateWindow();
      paint += grid_.GetPaintStats().dLastPaintMs;
    }
    QueryPerformanceCounter(&b);
    z.updateMs = ms() / 100.0;
    z.paintMs = paint / 100.0;
  }
  for (const Size& z : sizes)
    std::printf("ladder of %lld levels: dress %.2f ms, ResetPriceRows %.2f ms; update %.3f ms of which paint "
                "%.3f ms; full visible repaint %d cells %.3f ms\n",
                z.levels, z.dressMs, z.resetMs, z.updateMs, z.paintMs, z.fullCells, z.fullMs);
  std::printf("ladder update on 10000 rows / on 1001 rows: %.2f; update paint / full repaint: %.2f\n",
              sizes[1].updateMs / sizes[0].updateMs, sizes[1].paintMs / sizes[1].fullMs);
}

TEST_F(LadderContentTest, TheEmptyMarkIsDrawnOverTheRowsWhileThereIsNothingToShow) {
  Build(600, 1, 300, true);
  // Counts yellowish pixels on every second row and column. It starts 40 pixels down, below the
  // two fixed rows. The olive mark of the settlement row has red and green of 128, under the bound
  // of 140, so it is not taken for the empty mark and the count before the flag is set can be 0.
  auto markPixels = [&] {
    grid_.Invalidate(FALSE);
    grid_.UpdateWindow();
    CClientDC dc(&grid_);
    CRect rc;
    grid_.GetClientRect(&rc);
    int n = 0;
    for (int y = rc.top + 40; y < rc.bottom; y += 2)
      for (int x = rc.left; x < rc.right; x += 2) {
        const COLORREF p = ::GetPixel(dc.GetSafeHdc(), x, y);  // yellow over the dark cells
        n += GetRValue(p) > 140 && GetGValue(p) > 140 && GetBValue(p) < 90;
      }
    return n;
  };
  EXPECT_EQ(0, markPixels());
  grid_.m_bNothingToShow = TRUE;
  EXPECT_GT(markPixels(), 200) << "the mark fills part of the rows";
  SaveScreenshot(host_.m_hWnd, ShotPath("ladder_empty_mark.png").c_str());
  // Going back to the default mode has to clear the flag itself; the next repaint then shows the
  // rows without the mark.
  ladder_.RestoreDefaultMode();
  EXPECT_FALSE(grid_.m_bNothingToShow);
  EXPECT_EQ(0, markPixels());
}

// ---- the window from its template --------------------------------------------------------------------------

class LadderWindowTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    wnd_ = new CKR_QuicklyTrade;  // modeless: deletes itself when destroyed
    ASSERT_TRUE(wnd_->Create(IDD_KR_QUICKLYTRADE, nullptr));
    wnd_->ShowWindow(SW_SHOW);
    PumpFor(0);
  }
  void TearDown() override {
    if (wnd_ && ::IsWindow(wnd_->m_hWnd)) wnd_->DestroyWindow();
    KrWindowTest::TearDown();
  }
  std::string Text(int id) { return std::string(TextOf(::GetDlgItem(wnd_->m_hWnd, id))); }
  CKR_QuicklyTrade* wnd_ = nullptr;
};

// The expected sizes are those of the pure size rule, with the scroll bar width and the border
// taken from the system in place of the fixed 17 and 1. The grid begins 130 pixels down the client
// and is 160 lower than the window.
TEST_F(LadderWindowTest, DressedWithThirtyRowsSizedByTheRuleAndOnlyTheHeightCanChange) {
  CKR_QuicklyTradeGridCtrl& g = wnd_->Grid();
  ASSERT_TRUE(g.m_hWnd);
  EXPECT_EQ(IDC_KR_LADDER_GRID, g.GetDlgCtrlID());
  EXPECT_EQ(30, wnd_->m_nRows);
  EXPECT_EQ(30, g.GetRowCount());
  EXPECT_EQ(-1, wnd_->m_nRefPriceRow);
  EXPECT_EQ(0, wnd_->m_nDisplayMode);
  EXPECT_TRUE(wnd_->GetStyle() & WS_CLIPCHILDREN);

  // The client is as wide as the columns (485): every column shows whole; the window is wider by its frame.
  CRect rc, client;
  wnd_->GetWindowRect(&rc);
  wnd_->GetClientRect(&client);
  EXPECT_EQ(485, client.Width()) << "the client is as wide as the columns";
  const int frameCx = rc.Width() - client.Width();
  EXPECT_GE(frameCx, 0);
  EXPECT_EQ(500 + GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXBORDER) + 160, rc.Height())
      << "30 rows of 20 pixels are capped at 500";
  CRect grid;
  g.GetWindowRect(&grid);
  wnd_->ScreenToClient(&grid);
  EXPECT_EQ(0, grid.left);
  EXPECT_EQ(130, grid.top);
  EXPECT_EQ(rc.Height() - 160, grid.Height());
  EXPECT_EQ(485, grid.Width()) << "the grid shows its last column whole";

  MINMAXINFO mmi = {};
  // The maximum is filled with 4000 both ways beforehand, so it can be seen that the window
  // overwrites the width and leaves the height. Equal minimum and maximum widths are what keeps
  // the user from changing the width.
  mmi.ptMaxTrackSize = {4000, 4000};
  wnd_->SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  EXPECT_EQ(485 + frameCx, mmi.ptMinTrackSize.x);
  EXPECT_EQ(485 + frameCx, mmi.ptMaxTrackSize.x);
  EXPECT_GT(mmi.ptMaxTrackSize.y, 500) << "the height stays free";
  // Asked for the columns' width only (a layout's width) or for more, the ladder keeps its client the columns'.
  for (const int asked : {485, 700}) {
    // 485 is too narrow when the frame takes some of it and 700 is too wide. Both have to end with
    // the same client, so the window corrects the width it is asked for on this path too, where
    // the size comes from code and not from a drag.
    wnd_->SetWindowPos(nullptr, 0, 0, asked, rc.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    wnd_->GetClientRect(&client);
    EXPECT_EQ(485, client.Width()) << asked;
    g.GetWindowRect(&grid);
    EXPECT_EQ(485, grid.Width()) << asked;
  }

  // A ladder of few rows is as high as its rows.
  wnd_->DressLadder(10);
  // Ten rows of 20 are 200 pixels, under the cap of 500, so the height follows the rows. The
  // window resizes itself as part of DressLadder; the test does not ask for a size.
  wnd_->GetWindowRect(&rc);
  EXPECT_EQ(200 + GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXBORDER) + 160, rc.Height());
  wnd_->DressLadder(30);

  // The quantity edit, the template's captions and texts.
  EXPECT_EQ("1", Text(23005));
  // The edit takes three characters, so 999 is the largest quantity that can be typed.
  EXPECT_EQ(3, (int)::SendMessageA(::GetDlgItem(wnd_->m_hWnd, 23005), EM_GETLIMITTEXT, 0, 0));
  EXPECT_EQ("合约代码", Text(23016));
  EXPECT_EQ("换", Text(23002));
  EXPECT_EQ("市买", Text(23010));
  EXPECT_EQ("市卖", Text(23013));
  EXPECT_EQ(1, ::SendMessageA(wnd_->m_hWnd, WM_ERASEBKGND, 0, 0));
  wnd_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(wnd_->m_hWnd, ShotPath("ladder_window_empty.png").c_str());
}

TEST_F(LadderWindowTest, SettingsChangeShowsQuickQuantitiesAndLegendsAndAButtonFillsTheQuantity) {
  void* savedD = nullptr;
  int savedDn = 0;
  void* savedS = nullptr;
  int savedSn = 0;
  // The settings belong to the whole process and not to this window. They are fetched before the
  // test writes its own and put back at the end, so tests that run later find what was there.
  KR_GetDefaultParam(savedD, savedDn, 0);
  KR_GetShortCut(savedS, savedSn, 0);

  KR_struDefaultParam d;
  std::memset(&d, 0, sizeof d);
  d.quickAmount[0] = 3;
  d.quickAmount[1] = 7;
  d.quickAmount[2] = 15;
  d.quickAmount[3] = 120;
  d.activateOnHover = 1;
  KR_SetDefaultParam(&d, 1);
  // Each entry ties an action to the control that shows its key. A key of 0 or -1 means that the
  // shortcut is off, and the label says so even when a name is stored with it, as F6 is for action
  // 1.
  struct Key {
    int action, key;
    const char* name;
    int id;
    const char* shown;
  } keys[] = {{0, VK_F5, "F5", 23024, "F5"}, {1, 0, "F6", 23027, "关"}, {2, VK_F7, "F7", 23034, "F7"},
              {3, -1, "", 23029, "关"},     {7, 'X', "X", 23033, "X"},  {8, 'Z', "Z", 23031, "Z"}};
  std::vector<KR_struShortCut> cuts;
  for (const Key& k : keys) {
    KR_struShortCut c;
    std::memset(&c, 0, sizeof c);
    c.action = k.action;
    c.key = k.key;
    // The record was zeroed and one byte less than the field is copied, so the name stays
    // terminated whatever its length.
    std::strncpy(c.keyName, k.name, sizeof c.keyName - 1);
    cuts.push_back(c);
  }
  KR_SetShortCut(cuts.data(), (int)cuts.size());

  // The window does not watch the settings; it reads them again when this message comes and
  // answers 1.
  EXPECT_EQ(1, wnd_->SendMessage(WM_KR_SETTINGCHANGED, 0, 0));
  EXPECT_EQ("3", Text(23006));
  EXPECT_EQ("7", Text(23007));
  EXPECT_EQ("15", Text(23008));
  EXPECT_EQ("120", Text(23011));
  for (const Key& k : keys) EXPECT_EQ(k.shown, Text(k.id)) << k.action;
  EXPECT_TRUE(IsVisible(::GetDlgItem(wnd_->m_hWnd, 23023)));
  EXPECT_EQ(1, wnd_->Grid().m_nFocusOnHover);
  EXPECT_EQ(VK_F5, wnd_->m_shortcutKey[0]);

  ClickButton(::GetDlgItem(wnd_->m_hWnd, 23008));
  // The click reaches the window through its message queue, so the test pumps until the quantity
  // shows and gives up after three seconds.
  EXPECT_TRUE(PumpUntil([&] { return Text(23005) == "15"; }, 3000));
  EXPECT_EQ("15", Text(23005));
  ClickButton(::GetDlgItem(wnd_->m_hWnd, 23011));
  EXPECT_TRUE(PumpUntil([&] { return Text(23005) == "120"; }, 3000));
  EXPECT_EQ("120", Text(23005));

  // The checks between the save and this point are all EXPECT, which go on after a failure, so the
  // settings are put back even when one fails. An ASSERT added above would return early and leave
  // the test's settings in place.
  KR_SetDefaultParam(savedD, savedDn);
  KR_SetShortCut(savedS, savedSn);
  delete[] static_cast<char*>(savedD);
  delete[] static_cast<char*>(savedS);
}

TEST_F(LadderWindowTest, TypedKeysDoNotChangeTheMarketTypeBoxes) {
  for (int id : {23009, 23012}) {
    HWND box = ::GetDlgItem(wnd_->m_hWnd, id);
    ASSERT_TRUE(box);
    for (const char* s : {"最优五档即时成交剩余撤销", "最优五档即时成交剩余转限价", "对手方最优价格"})
      ::SendMessageA(box, CB_ADDSTRING, 0, (LPARAM)s);
    ::SendMessageA(box, CB_SETCURSEL, 0, 0);
    ::SetFocus(box);
    // Down, End and a typed digit are keys that an ordinary drop-down list takes as a choice. The
    // first item is selected before them, so a key that got through to the list would show as
    // another index.
    for (UINT vk : {(UINT)VK_DOWN, (UINT)VK_END, (UINT)'2'}) PostKey(box, vk);
    PumpFor(0);  // the keys handled, and all they posted in turn
    EXPECT_EQ(0, (int)::SendMessageA(box, CB_GETCURSEL, 0, 0)) << id;
  }
}

// The quantity (张数) as a trader edits it with the keyboard: click, End, Shift+Home, then 7 gives "7" (the ladder's
// own Home and End, which scroll the ladder, leave the keys of an edit alone); Shift+Left and Ctrl+A select too.
// A pasted cell goes in as its number; one past the three characters is refused with the reason under the field.
TEST_F(LadderWindowTest, TheQuantityTakesKeyboardSelectionAndPastedCells) {
  const HWND qty = ::GetDlgItem(wnd_->m_hWnd, 23005);
  ASSERT_TRUE(qty);
  ASSERT_EQ("1", Text(23005));
  EXPECT_TRUE(KrReplaceBySelection(qty, "7", "7")) << Text(23005);
  ::SetWindowTextA(qty, "12");
  ::SendMessageA(qty, EM_SETSEL, 2, 2);
  // The caret stands behind the 2, Shift+Left selects that one character and the typed 3 replaces
  // it, so 12 becomes 13. If the selection were lost the result would be 123.
  ASSERT_TRUE(SendKeyChord(MOD_SHIFT, VK_LEFT));
  ASSERT_TRUE(SendKeyChord(0, '3'));
  EXPECT_TRUE(PumpUntil([&] { return Text(23005) == "13"; }, 5000)) << Text(23005);
  ASSERT_TRUE(SendKeyChord(MOD_CONTROL, 'A'));
  ASSERT_TRUE(SendKeyChord(0, '5'));
  EXPECT_TRUE(PumpUntil([&] { return Text(23005) == "5"; }, 5000)) << Text(23005);

  // A cell copied from a table ends with a line break, which has to be dropped before the number
  // is checked. The four characters of 1000 are over the limit, and the earlier 10 must stay,
  // since a shortened number would be a quantity nobody asked for.
  ASSERT_TRUE(KrPasteByKeysInto(qty, "10\r\n", true));
  EXPECT_EQ("10", Text(23005));
  ASSERT_TRUE(KrPasteByKeysInto(qty, "1000\r\n", false));
  EXPECT_EQ("10", Text(23005)) << "refused whole, not cut to 100";
  EXPECT_NE(std::string::npos, KrEditTipText(qty).find("最多3个字符")) << KrEditTipText(qty);
  KrHideEditTip();
}

// End and Home typed in the contract box take the ladder to its last and first rows, and the next tick leaves it
// there: it neither follows the last price nor centres it, even when that tick is the first the ladder takes after
// a switch (the switch's centring still pending, as when the first tick came while the book was shown).
TEST_F(LadderWindowTest, EndAndHomeInTheContractBoxHoldTheLadderAgainstTheNextTick) {
  CKR_QuicklyTradeGridCtrl& g = wnd_->Grid();
  KrLadderState& st = wnd_->m_ladder.m_state;
  st.upper = 6000;
  st.lower = 1;
  st.settle = 3000;
  st.fourDecimals = true;
  st.mode = 0;
  // The limits are set in the window's own content object and the rows built from them, so the
  // ladder is long enough for the two ends to be far from the price without any server.
  wnd_->m_ladder.ResetPriceRows(krladderrows::Levels(st.upper, st.lower, true));
  KRMD_struOptionSnapshot snap;
  std::memset(&snap, 0, sizeof snap);
  snap.nLastPrice = 3000;
  wnd_->m_ladder.snapshot = [&]() -> const KRMD_struOptionSnapshot* { return &snap; };
  const int last = g.GetRowCount() - 1;
  ASSERT_GT(last, 5000);
  const auto shown = [&](int row) {
    const CCellRange v = g.GetVisibleNonFixedCellRange(nullptr, TRUE);
    return row >= v.GetMinRow() && row <= v.GetMaxRow();
  };
  // The contract control is a box around its edit, so the keys have to go to its child; focusing
  // the outer control would not put the caret into the text.
  HWND edit = ::GetWindow(::GetDlgItem(wnd_->m_hWnd, 20001), GW_CHILD);
  ASSERT_TRUE(edit);
  ASSERT_TRUE(BringToForeground(wnd_->m_hWnd));
  const struct {
    const char* key;
    UINT vk;
    int row;
  } cases[] = {{"End", VK_END, last}, {"Home", VK_HOME, 2}};
  for (const auto& c : cases) {
    // Set again for each key, because a centring that is still pending is the harder case: the key
    // must cancel it as well as the following of the price.
    st.centrePending = true;
    ::SetFocus(edit);
    ASSERT_TRUE(SendKeyChordTaken(0, c.vk)) << c.key;
    EXPECT_TRUE(shown(c.row)) << c.key;
    // The price switches between 3000 and 3001, so each tick really moves the mark. It stays near
    // row 3002, far from row 2 and from the last row 6001, and cannot be in view together with
    // either end.
    snap.nLastPrice = snap.nLastPrice == 3000 ? 3001 : 3000;
    wnd_->m_ladder.UpdateLadderMarket();
    const int marked = 2 + 6000 - int(snap.nLastPrice);
    EXPECT_EQ(marked, st.markedRow) << c.key << ": the tick was taken";
    EXPECT_TRUE(shown(c.row)) << c.key << ": the ladder stays where the trader put it";
    EXPECT_FALSE(shown(marked)) << c.key;
  }
}

// Replaces the loading of the saved file by a counter, so the test sees when the window asks for
// its settings without needing a file.
class CLoadProbe : public CKR_QuicklyTrade {
 public:
  int loads = 0;
  void LoadSavedSettings() override { ++loads; }
};

TEST_F(LadderWindowTest, IdentityFromTheHubMessageAndTheSavedSettingsHook) {
  auto* probe = new CLoadProbe;
  ASSERT_TRUE(probe->Create(IDD_KR_QUICKLYTRADE, nullptr));
  EXPECT_EQ(-1, probe->m_llIdentity);
  // Index 0 is stored and loads the settings like any other, but the message answers 0 for it and
  // 1 for index 7. The identity is -1 until the first such message.
  EXPECT_EQ(0, probe->SendMessage(WM_KR_WNDINIT, 0, 0));
  EXPECT_EQ(0, probe->m_llIdentity);
  EXPECT_EQ(1, probe->loads) << "loaded with index 0 too";
  EXPECT_EQ(1, probe->SendMessage(WM_KR_WNDINIT, 7, 0));
  EXPECT_EQ(7, probe->m_llIdentity);
  EXPECT_EQ(2, probe->loads);
  // With the flag off the message still arrives, but the saved settings are not asked for again
  // and the counter stays at 2.
  probe->m_bLoadSaved = FALSE;
  probe->SendMessage(WM_KR_WNDINIT, 8, 0);
  EXPECT_EQ(2, probe->loads);
  probe->DestroyWindow();
}

TEST_F(LadderWindowTest, ChooserCancelledChangesNothingAndAChoiceGivesAnIdentityAndStopsTheRestore) {
  wnd_->SendMessage(WM_KR_WNDINIT, 0, 0);
  // Lets the chooser open for real; the callback below runs while it is shown, fills in its result
  // and closes it. The callback holds the code, the name and the answer by reference, so each pass
  // of the loop changes what the next chooser returns.
  AllowReal(AFX_MODAL_DIALOG);
  CString code = "10000009", name = "50ETF购";
  INT_PTR answer = IDCANCEL;
  CRect at;
  OnModalShown([&](CWnd* dlg) {
    auto* pick = dynamic_cast<CKR_Com_VerifySelect*>(dlg);
    ASSERT_NE(nullptr, pick);
    dlg->GetWindowRect(&at);
    pick->m_strContractCode = code;
    pick->m_strContractName = name;
    pick->EndDialog(answer);
  });
  CRect button;
  ::GetWindowRect(::GetDlgItem(wnd_->m_hWnd, 23002), &button);

  // The accepted choice has to be the last entry. It gives the window a positive identity and
  // turns off the restore, and both would stay that way for any case after it. The first three
  // fail on the answer, the code and the name in turn.
  struct Case {
    INT_PTR answer;
    const char* code;
    const char* name;
    bool taken;
  } cases[] = {{IDCANCEL, "10000009", "50ETF购", false}, {IDOK, "", "50ETF购", false},
               {IDOK, "10000009", "", false},          {IDOK, "10000009", "50ETF购", true}};
  for (const Case& c : cases) {
    answer = c.answer;
    code = c.code;
    name = c.name;
    wnd_->SendMessage(WM_COMMAND, MAKEWPARAM(23002, BN_CLICKED), (LPARAM)::GetDlgItem(wnd_->m_hWnd, 23002));
    EXPECT_EQ(c.taken, wnd_->m_llIdentity > 0) << c.answer << " " << c.code << "/" << c.name;
    EXPECT_EQ(!c.taken, wnd_->m_bLoadSaved != FALSE) << c.answer << " " << c.code << "/" << c.name;
  }
  // The rectangle was taken while the chooser was open. Its top left corner has to meet the bottom
  // right corner of the button, both in screen coordinates.
  EXPECT_EQ(button.right, at.left) << "the chooser opens at the corner of the button";
  EXPECT_EQ(button.bottom, at.top);
}

TEST_F(LadderWindowTest, OverlayRefreshClearsItsCellsRowsAndTotalsThenReadsAndHandsOnByMode) {
  // The conditions live in one table for the process, so it is started and emptied first; a
  // condition left by another test would change the counts below.
  ASSERT_EQ(0, KR_SetCondTriggerRun());
  KR_CondTriggerCancelAll();
  CKR_QuicklyTradeGridCtrl& g = wnd_->Grid();
  for (int r : {5, 9}) {
    g.SetItemText(r, 1, "2");
    g.SetItemText(r, 7, "3");
    // The overlay keeps the set of rows it wrote to and a refresh empties those rows alone. A row
    // missing from the set would keep its old text, and that is why the test enters the rows it
    // fills by hand.
    wnd_->m_condRows.insert(r);
  }
  g.SetItemText(1, 1, "4");
  g.SetItemText(1, 7, "3");
  g.SetItemText(7, 2, "1");  // another overlay's cell stays
  wnd_->m_orderRows.insert(7);

  // Without a contract nothing is read, the mode's fill still runs.
  wnd_->m_nDisplayMode = 3;
  wnd_->RefreshCondTriggerColumns();
  for (int r : {5, 9}) {
    EXPECT_EQ("", std::string(g.GetItemText(r, 1)));
    EXPECT_EQ("", std::string(g.GetItemText(r, 7)));
  }
  EXPECT_TRUE(wnd_->m_condRows.empty());
  EXPECT_EQ("0", std::string(g.GetItemText(1, 1)));
  EXPECT_EQ("0", std::string(g.GetItemText(1, 7)));
  EXPECT_EQ("1", std::string(g.GetItemText(7, 2)));
  EXPECT_EQ(3, wnd_->m_nLastCondFill);
  EXPECT_EQ(0, wnd_->m_nConds);

  // Two conditions on the same contract, of two neighbouring kinds and with different trigger
  // prices. The window's contract code has to match theirs for the refresh to count them.
  KR_struCondTrigger c[2];
  std::memset(c, 0, sizeof c);
  for (int i = 0; i < 2; ++i) {
    c[i].nKind = KR_COND_BUY + i;
    std::strcpy(c[i].szOptionCode, "10000009");
    c[i].llQuantity = 1;
    c[i].llTriggerPrice = 1000 + i;
  }
  ASSERT_EQ(2, KR_SetCondTrigger(c, 2));
  wnd_->m_strOptionCode = "10000009";
  wnd_->m_nDisplayMode = 0;
  wnd_->RefreshCondTriggerColumns();
  EXPECT_EQ(2, wnd_->m_nConds);
  EXPECT_GE(wnd_->m_nCondBytes, 2 * 116);
  EXPECT_EQ(0, wnd_->m_nLastCondFill);
  wnd_->RefreshCondTriggerColumns();  // the buffer is reused
  EXPECT_EQ(2, wnd_->m_nConds);

  // Orders and deals need the option trade server: without one nothing changes.
  ASSERT_EQ(-1, wnd_->m_nTradeServer);
  wnd_->RefreshOrderColumns();
  wnd_->RefreshDealColumns();
  EXPECT_EQ("1", std::string(g.GetItemText(7, 2)));
  // -1 shows that neither fill has run: without a trade server the refresh returns before it
  // clears anything, so the order cell written at the start is still there.
  EXPECT_EQ(-1, wnd_->m_nLastOrderFill);
  EXPECT_EQ(-1, wnd_->m_nLastDealFill);
  KR_CondTriggerCancelAll();
  KR_ExitCondTriggerRun();
}

TEST_F(LadderWindowTest, TheEverySecondTimerRepaintsNothingWhileNothingChanged) {
  ASSERT_EQ(0, KR_SetCondTriggerRun());
  KR_CondTriggerCancelAll();
  CKR_QuicklyTradeGridCtrl& g = wnd_->Grid();
  // This first refresh brings the columns to their settled state, so the one wrong total planted
  // after it is the only thing left for the timer to correct.
  wnd_->RefreshCondTriggerColumns();
  g.SetItemText(1, 7, "5");  // a stale total the next refresh corrects
  g.UpdateWindow();
  g.ResetPaintStats();
  wnd_->SendMessage(WM_TIMER, 600001, 0);
  g.UpdateWindow();
  EXPECT_EQ("0", std::string(g.GetItemText(1, 7)));
  EXPECT_EQ(1, g.GetPaintStats().nCellsDrawn) << "the one total that changed";
  g.ResetPaintStats();
  // Three more ticks with nothing new must not cause a single paint. That holds as long as a
  // refresh compares the final text of a cell with the one it shows before asking for a redraw.
  for (int i = 0; i < 3; ++i) {
    wnd_->SendMessage(WM_TIMER, 600001, 0);
    g.UpdateWindow();
  }
  EXPECT_EQ(0u, g.GetPaintStats().nPaints);
  KR_ExitCondTriggerRun();
}

// ---- servers, lists and records against the peer -----------------------------------------------------------

class LadderPeerTest : public KrTradeWindowTest {
 protected:
  void TearDown() override {
    if (wnd_ && ::IsWindow(wnd_->m_hWnd)) wnd_->DestroyWindow();
    KrTradeWindowTest::TearDown();
  }
  CKR_QuicklyTrade* wnd_ = nullptr;
};

TEST_F(LadderPeerTest, FindsTheServersLoadsTheListsAndFindsTheContractsRecords) {
  // The window reads its lists when it is created, so the test first waits until the option market
  // server holds them; otherwise the counts checked below could still be 0.
  ASSERT_TRUE(PumpUntil([&] { return Held(optionMarket_, 1012) > 0; }, 15000));
  wnd_ = new CKR_QuicklyTrade;
  ASSERT_TRUE(wnd_->Create(IDD_KR_QUICKLYTRADE, nullptr));
  EXPECT_EQ(id_, wnd_->m_nTradeServer);
  EXPECT_GE(wnd_->m_nTradeIndex, 0);
  EXPECT_EQ(optionMarket_, wnd_->m_nOptionMarket);
  EXPECT_EQ(stockMarket_, wnd_->m_nStockMarket);
  EXPECT_GT(wnd_->m_nCodeCount, 0);
  EXPECT_GT(wnd_->m_nBasicCount, 0);
  // The contract list comes from the trade server and may arrive after the window was made, so
  // loading is tried again on each pass of the pump until it reports 0 or the rows are there.
  ASSERT_TRUE(PumpUntil([&] { return wnd_->m_nContractCount > 0 || wnd_->LoadContractList() == 0; }, 15000))
      << "the option contract list (140122)";

  EXPECT_FALSE(wnd_->FindBasicInfo(""));
  EXPECT_FALSE(wnd_->FindContractRow(""));
  EXPECT_FALSE(wnd_->FindBasicInfo("99999999"));
  EXPECT_FALSE(wnd_->FindContractRow("99999999"));
  ASSERT_TRUE(wnd_->FindBasicInfo("10000009"));
  EXPECT_EQ(0, std::strncmp(wnd_->m_basic, "10000009", 8));
  ASSERT_TRUE(wnd_->FindContractRow("10000075"));
  // The contract row carries its code four bytes in, while the basic row above begins with it. An
  // empty code and an unknown one must find nothing in either list.
  EXPECT_EQ(0, std::strncmp(wnd_->m_contract + 4, "10000075", 8));

  // Orders and deals are read from the kept queries; with none the fill does not run, the totals are reset.
  CKR_QuicklyTradeGridCtrl& g = wnd_->Grid();
  // Old texts are planted in a head, in a total and in a cell of the order overlay. The refresh
  // has to bring back the count in the head's brackets as well as the totals below it.
  g.SetItemText(0, 0, "买成(3)");
  g.SetItemText(1, 8, "2.00000");
  g.SetItemText(12, 6, "5");
  wnd_->m_orderRows.insert(12);
  wnd_->m_strOptionCode = "10000009";
  wnd_->RefreshOrderColumns();
  wnd_->RefreshDealColumns();
  EXPECT_EQ("", std::string(g.GetItemText(12, 6)));
  EXPECT_EQ("0", std::string(g.GetItemText(1, 6)));
  EXPECT_EQ("买成(0)", std::string(g.GetItemText(0, 0)));
  EXPECT_EQ("0.00000", std::string(g.GetItemText(1, 8)));
  EXPECT_EQ(0, wnd_->m_nOrders);
  EXPECT_EQ(0, wnd_->m_nLastOrderFill) << "no rows: the mode's fill runs with nothing to show";
}

// The code the peer's first option of market 6 trades under (call or put).
static std::string PeerOptionCode(const std::vector<KRMD_struOptionBasicInfo>& basics, bool call, std::string* name) {
  for (const KRMD_struOptionBasicInfo& b : basics)
    if ((b.cCallOrPut == 'C') == call) {
      // The name and code are fixed fields of 24 bytes that may be filled to the end, so strnlen
      // bounds the copy. The first option of the wanted kind is taken, and an empty string tells
      // the caller that there was none.
      if (name) *name = std::string(b.szContractName, strnlen(b.szContractName, 24));
      return std::string(b.szTradeCode, strnlen(b.szTradeCode, 24));
    }
  return std::string();
}

TEST_F(LadderPeerTest, AWindowOpenedBeforeTheListsSwitchesOnceTheTimerFindsThem) {
  std::string name;
  const std::string code = PeerOptionCode(OptionBasics(), true, &name);
  ASSERT_FALSE(code.empty());
  wnd_ = new CKR_QuicklyTrade;
  ASSERT_TRUE(wnd_->Create(IDD_KR_QUICKLYTRADE, nullptr));
  // As if the market server and its lists were not there yet when the window started.
  delete[] wnd_->m_pBasicList;
  // The pointer is cleared together with its count, because the window frees the list again when
  // it loads a new one and a stale pointer would be freed twice.
  wnd_->m_pBasicList = nullptr;
  wnd_->m_nBasicCount = 0;
  delete[] wnd_->m_pCodeList;
  wnd_->m_pCodeList = nullptr;
  wnd_->m_nCodeCount = 0;
  wnd_->m_nOptionMarket = -1;
  // The code is set without a switch. Only the timer can then complete the change, and the
  // contract's name at the start of the title is the sign that it did.
  wnd_->m_strOptionCode = code.c_str();
  wnd_->ShowWindow(SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] {
    CString t;
    wnd_->GetWindowText(t);
    return t.Find(name.c_str()) == 0;
  }, 10000)) << "the every-second timer loads the lists and switches";
  EXPECT_EQ(optionMarket_, wnd_->m_nOptionMarket);
  // A dressed but empty ladder has 30 rows, so a larger number shows that the rows were built from
  // the contract's limits.
  EXPECT_GT(wnd_->m_nRows, 30);
  EXPECT_EQ(1, wnd_->m_nCodeKeys);
}

// A stock market server the layer makes after the ladder looked (a site the login could not reach, reached on the
// frame's later pass) is taken on the timer's next look: the underlying's snapshot is asked of it and its price
// shows beside the contract. While none is there, and once it is held, the looks read the option lists no more.
TEST_F(LadderPeerTest, AStockServerMadeLaterBringsTheUnderlyingsPriceWithoutReadingTheListsAgain) {
  std::string name;
  const std::string code = PeerOptionCode(OptionBasics(), true, &name);
  ASSERT_FALSE(code.empty());
  // Ends the server that the fixture made, so that the ladder starts without one. The fixture's
  // number is set to -1 with it, and it takes the new server's number further down, so it never
  // names the ended one.
  ASSERT_EQ(0, KR_RADorivuEndServer(stockMarket_));
  stockMarket_ = -1;
  wnd_ = new CKR_QuicklyTrade;
  ASSERT_TRUE(wnd_->Create(IDD_KR_QUICKLYTRADE, nullptr));
  EXPECT_LE(wnd_->m_nStockMarket, 0) << "no stock server yet";
  ASSERT_GT(wnd_->m_nBasicCount, 0);
  wnd_->m_strOptionCode = code.c_str();
  wnd_->SwitchContract();
  // The underlying's key is worked out at the switch even though there is no server to ask. It has
  // to be kept, because the contract is not switched again when the stock server appears.
  ASSERT_EQ(1, wnd_->m_nUnderKeys) << "the underlying's key, kept for a stock server";
  EXPECT_EQ(nullptr, wnd_->m_pUnderSnap);
  // Counts one short of the lists read: a list read again puts them back.
  const int codes = --wnd_->m_nCodeCount, basics = --wnd_->m_nBasicCount;
  EXPECT_FALSE(wnd_->RenewServers()) << "still no stock server: nothing renewed";
  EXPECT_EQ(codes, wnd_->m_nCodeCount) << "no stock server: the code list is not read on every look";
  EXPECT_EQ(basics, wnd_->m_nBasicCount);

  const int option = wnd_->m_nOptionMarket;
  // The new server is made while the ladder is running and hidden; the timer has to find it
  // without any message to the window. The wait looks for both the snapshot and the visible price
  // label, since the label follows the data.
  stockMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_STOCK);
  ASSERT_GT(stockMarket_, 0);
  wnd_->ShowWindow(SW_SHOW);
  CWnd* price = wnd_->GetDlgItem(23067);
  ASSERT_NE(nullptr, price);
  EXPECT_TRUE(PumpUntil([&] { return wnd_->m_pUnderSnap != nullptr && price->IsWindowVisible(); }, 20000))
      << "the underlying's price from the stock server made later";
  EXPECT_EQ(stockMarket_, wnd_->m_nStockMarket);
  EXPECT_EQ(option, wnd_->m_nOptionMarket) << "the option server kept";
  EXPECT_EQ(codes, wnd_->m_nCodeCount) << "a new stock server does not read the option lists again";
  EXPECT_EQ(basics, wnd_->m_nBasicCount);
  // Returns true for a change alone, so once both servers are held the timer's look costs no
  // reading of lists. The lowered counts are still in place, which proves it.
  EXPECT_FALSE(wnd_->RenewServers()) << "both held: nothing renewed";
  EXPECT_EQ(codes, wnd_->m_nCodeCount);
}

// A code pasted into the contract box before the ladder holds its lists (the first start's ladder, the code pasted
// the moment it is there) is the contract the ladder switches to once the every-second timer finds them; it was
// refused with "在基本信息中找不到该合约" and lost, though the contract exists.
TEST_F(LadderPeerTest, ACodePastedBeforeTheListsIsTakenOnceTheTimerFindsThem) {
  std::string name;
  const std::string code = PeerOptionCode(OptionBasics(), true, &name);
  ASSERT_FALSE(code.empty());
  wnd_ = new CKR_QuicklyTrade;
  ASSERT_TRUE(wnd_->Create(IDD_KR_QUICKLYTRADE, nullptr));
  // As if the market server and its lists were not there yet when the window started.
  delete[] wnd_->m_pBasicList;
  wnd_->m_pBasicList = nullptr;
  wnd_->m_nBasicCount = 0;
  delete[] wnd_->m_pCodeList;
  wnd_->m_pCodeList = nullptr;
  wnd_->m_nCodeCount = 0;
  wnd_->m_nOptionMarket = -1;
  wnd_->ShowWindow(SW_SHOW);
  ASSERT_TRUE(BringToForeground(wnd_->m_hWnd));
  HWND edit = ::GetWindow(::GetDlgItem(wnd_->m_hWnd, 20001), GW_CHILD);
  ASSERT_TRUE(edit);
  ::SetFocus(edit);
  // The code goes through the clipboard and real key strokes, so the box's own paste handling is
  // tested and not just the window's setter. The window has to be in the foreground for the keys
  // to reach it.
  ASSERT_TRUE(PutOnClipboard(wnd_->m_hWnd, code.c_str()));
  ASSERT_TRUE(SendKeyChord(MOD_CONTROL, 'V'));
  // Any box (an unscripted modal) fails the test: the code must be kept, not refused.
  ASSERT_TRUE(PumpUntil([&] { return wnd_->m_strOptionCode == code.c_str(); }, 5000)) << "the pasted code kept";
  EXPECT_EQ(code, std::string(TextOf(::GetDlgItem(wnd_->m_hWnd, 20001)))) << "the box shows the code taken";
  ASSERT_TRUE(PumpUntil([&] {
    CString t;
    wnd_->GetWindowText(t);
    return t.Find(name.c_str()) == 0;
  }, 10000)) << "the every-second timer loads the lists and switches to the pasted contract";
  EXPECT_EQ(optionMarket_, wnd_->m_nOptionMarket);
  EXPECT_GT(wnd_->m_nRows, 30);
  EXPECT_EQ(1, wnd_->m_nCodeKeys);
  // The text after the arrow is evaluated when the check fails, and then the log holds at least
  // one entry, so front() has something to return.
  EXPECT_TRUE(ModalLog().empty()) << "no box: " << ModalLog().front().text;
}

TEST_F(LadderPeerTest, ACodeHandedOverBeforeTheInitMessageWinsOverTheSavedFile) {
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  std::string callName, putName;
  const std::string call = PeerOptionCode(basics, true, &callName), put = PeerOptionCode(basics, false, &putName);
  CString data;
  ASSERT_EQ(0, KR_OnGetDataFilePath(data));
  const std::string dir = KrPathJoin((LPCSTR)data, "QuicklyTradeWnd");
  ::CreateDirectoryA((LPCSTR)data, nullptr);
  ::CreateDirectoryA(dir.c_str(), nullptr);
  // The saved values differ from the defaults seen further down: the file brings back FOK and the
  // covered box, while a window without it shows FAK and the other box. That way each check can
  // tell which source was used.
  SavedSettings saved;
  saved.contract = call;
  saved.quantity = 0;
  saved.marketBuy = 0;
  saved.covered = 1;
  KR_QuicklyTradeSaveData rec;
  WriteSavedRecord(saved, reinterpret_cast<char*>(&rec));
  CKR_DataSaveEx store;
  // The number in the file name is the identity sent with the init message below; a window with
  // another identity would not read this file.
  ASSERT_EQ(0, store.KR_SetQuicklyTradeUIData(&rec, 1, KrPathJoin(dir, "UIData6.data").c_str()));

  // Without a handed code the file's contract and boxes come back (quantity 0 as 1).
  wnd_ = new CKR_QuicklyTrade;
  ASSERT_TRUE(wnd_->Create(IDD_KR_QUICKLYTRADE, nullptr));
  wnd_->SendMessage(WM_KR_WNDINIT, 6, 0);
  EXPECT_EQ(CString(call.c_str()), wnd_->m_strOptionCode);
  EXPECT_EQ("1", std::string(TextOf(::GetDlgItem(wnd_->m_hWnd, 23005))));
  EXPECT_EQ("FOK", std::string(TextOf(::GetDlgItem(wnd_->m_hWnd, 23009))));
  EXPECT_EQ(1, CheckOf(::GetDlgItem(wnd_->m_hWnd, 23003)));
  wnd_->DestroyWindow();

  // With a code handed over first, the file is left for the save: defaults, the handed contract.
  wnd_ = new CKR_QuicklyTrade;
  ASSERT_TRUE(wnd_->Create(IDD_KR_QUICKLYTRADE, nullptr));
  char buffer[24] = {};
  std::strncpy(buffer, put.c_str(), 23);
  // The code is handed over before the init message, and that order is the point: the init that
  // follows finds a contract already chosen and must not replace it with the file's.
  EXPECT_EQ(1, wnd_->SendMessage(WM_KR_QUICKTRADECODE, (WPARAM)buffer, 0));
  wnd_->SendMessage(WM_KR_WNDINIT, 6, 0);
  EXPECT_EQ(CString(put.c_str()), wnd_->m_strOptionCode);
  CString title;
  wnd_->GetWindowText(title);
  EXPECT_EQ(0, title.Find(putName.c_str())) << (LPCSTR)title;
  EXPECT_EQ("FAK", std::string(TextOf(::GetDlgItem(wnd_->m_hWnd, 23009))));
  EXPECT_EQ(0, CheckOf(::GetDlgItem(wnd_->m_hWnd, 23003)));
  EXPECT_EQ(1, CheckOf(::GetDlgItem(wnd_->m_hWnd, 23004)));
}

// Every market price type of a Shanghai (6) and a Shenzhen (7) contract, saved and restored, comes back as the
// type it was: a market-7 contract's five-item list once came back shifted (对方最优 as 本方最优, 五档FAK as
// 对方最优, 本方最优 as FOK), and the next market order went out with another type.
TEST_F(LadderPeerTest, EveryMarketPriceTypeOfBothMarketsComesBackAsSaved) {
  const int kIdentity = 9;
  for (int market : {6, 7}) {
    std::string code;
    for (const KRMD_struOptionBasicInfo& b : OptionBasics()) {
      CKRDCM_struOptionMarketCode row;
      // A basic row does not tell its market, so the code list is asked for the row with the same
      // option code. The first contract of the wanted market is used for every price type.
      if (OptionCodeRow(std::string(b.szOptionCode, strnlen(b.szOptionCode, 16)), &row) && row.nMarket == market) {
        code = std::string(b.szTradeCode, strnlen(b.szTradeCode, 24));
        break;
      }
    }
    ASSERT_FALSE(code.empty()) << "a contract of market " << market;
    const char* const* items = nullptr;
    const int n = MarketPriceTypes(market, &items);
    // The buy box takes item i and the sell box the item counted from the other end. The two
    // differ except for the middle item of an odd list, so a restore that mixes up the boxes or
    // shifts the index is noticed.
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(std::to_string(market) + " " + items[i] + " / " + items[n - 1 - i]);
      wnd_ = new CKR_QuicklyTrade;
      ASSERT_TRUE(wnd_->Create(IDD_KR_QUICKLYTRADE, nullptr));
      wnd_->SendMessage(WM_KR_WNDINIT, kIdentity, 0);
      char buffer[24] = {};
      std::strncpy(buffer, code.c_str(), 23);
      // The init message may have restored the contract saved by the pass before, so the wanted
      // one is handed over afterwards. The boxes then have to hold this market's list before an
      // index is chosen in it.
      ASSERT_EQ(1, wnd_->SendMessage(WM_KR_QUICKTRADECODE, (WPARAM)buffer, 0));
      HWND buy = ::GetDlgItem(wnd_->m_hWnd, 23009), sell = ::GetDlgItem(wnd_->m_hWnd, 23012);
      ASSERT_EQ(n, (int)::SendMessageA(buy, CB_GETCOUNT, 0, 0)) << "the market's own list";
      ::SendMessageA(buy, CB_SETCURSEL, i, 0);
      ::SendMessageA(sell, CB_SETCURSEL, n - 1 - i, 0);
      // The window writes its settings on this message, so it has to come before the window is
      // destroyed. The second window gets the same identity and reads them back.
      EXPECT_EQ(1, wnd_->SendMessage(WM_KR_WNDEXIT, 0, 1));
      wnd_->DestroyWindow();

      wnd_ = new CKR_QuicklyTrade;
      ASSERT_TRUE(wnd_->Create(IDD_KR_QUICKLYTRADE, nullptr));
      wnd_->SendMessage(WM_KR_WNDINIT, kIdentity, 0);
      EXPECT_EQ(CString(code.c_str()), wnd_->m_strOptionCode);
      EXPECT_EQ(n, (int)::SendMessageA(::GetDlgItem(wnd_->m_hWnd, 23009), CB_GETCOUNT, 0, 0));
      EXPECT_EQ(items[i], std::string(TextOf(::GetDlgItem(wnd_->m_hWnd, 23009))));
      EXPECT_EQ(items[n - 1 - i], std::string(TextOf(::GetDlgItem(wnd_->m_hWnd, 23012))));
      wnd_->DestroyWindow();
      // The window object deletes itself with its window, so the pointer is cleared; TearDown
      // looks through it and must not meet a deleted object.
      wnd_ = nullptr;
    }
  }
}

TEST_F(LadderPeerTest, FailedMarketAnswersWriteTheirLinesAndOtherContractsSnapshotsAreIgnored) {
  wnd_ = new CKR_QuicklyTrade;
  ASSERT_TRUE(wnd_->Create(IDD_KR_QUICKLYTRADE, nullptr));
  // Kind 1104 is reported as a failed option snapshot and 1101 as a failed stock one. A failure
  // without a text and a failure of another kind write nothing.
  struct Case {
    int kind;
    const char* text;
    const char* line;  // null: no line
  } cases[] = {{1104, "无此合约", "函数名:CKR_QuicklyTrade::OnMsgMarketCentre 代码行号:"},
               {1101, "服务忙", "错误日志:请求现货行情快照失败:服务忙"},
               {1104, "", nullptr},
               {1105, "其他", nullptr}};
  for (const Case& c : cases) {
    // The caught lines are emptied for each case, so a line of an earlier answer cannot satisfy a
    // later check.
    ClearCaught();
    __KR_AnsHead_Normal h;
    std::memset(&h, 0, sizeof h);
    h.nFunNo = c.kind;
    h.nResult = -3;
    std::strcpy(h.szResult, c.text);
    EXPECT_EQ(1, wnd_->SendMessage(WM_KR_MARKETANSWER, (WPARAM)&h, 0));
    const std::vector<std::string> lines = LogTexts(40001);
    if (!c.line) {
      EXPECT_TRUE(lines.empty()) << c.kind << " " << c.text;
      continue;
    }
    ASSERT_EQ(1u, lines.size()) << c.kind;
    EXPECT_NE(std::string::npos, lines[0].find(c.line)) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find(c.kind == 1101 ? "请求现货行情快照失败" : "请求期权行情快照失败"));
  }
  // A snapshot of a contract the window does not show changes nothing.
  std::string name;
  const std::string code = PeerOptionCode(OptionBasics(), true, &name);
  char buffer[24] = {};
  std::strncpy(buffer, code.c_str(), 23);
  wnd_->SendMessage(WM_KR_QUICKTRADECODE, (WPARAM)buffer, 0);
  ASSERT_TRUE(PumpUntil([&] { return wnd_->m_nRefPriceRow >= 2 && wnd_->m_nOptionSnaps > 0; }, 15000));
  // A real snapshot is held by now, and the window's code is changed behind its back, so the two
  // no longer belong together. The planted x in the totals row would be overwritten if the
  // snapshot were applied.
  wnd_->m_strOptionCode = "510050P2701M09999";
  const int marked = wnd_->m_nRefPriceRow;
  wnd_->Grid().SetItemText(1, 3, "x");
  wnd_->ApplyOptionSnapshot();
  EXPECT_EQ("x", std::string(wnd_->Grid().GetItemText(1, 3)));
  EXPECT_EQ(marked, wnd_->m_nRefPriceRow);
}

// Push to screen: two ladders on peer options, the peer stepping twice a second with the step number stamped
// in the option rows; from the peer's send of a step to the end of the ladder paint that shows it. Beside it
// the floor (one post per push to a bare window that copies the same row) and a full visible repaint, the
// cells and time of each update's paint and the UI thread's CPU share. Printed to the test log.
class CFloorProbe : public CWnd {
 public:
  std::vector<char> row = std::vector<char>(292);
  std::vector<char> copy;
  std::function<void(int)> seen;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    // Does the least a push needs: takes the message, copies a row of 292 bytes and reports the
    // step number from wParam. The time this takes is the floor the ladder's figures are printed
    // against.
    if (m == WM_APP + 78) {
      copy.assign(row.begin(), row.end());
      if (seen) seen(int(w));
      return 0;
    }
    return CWnd::WindowProc(m, w, l);
  }
};

static double NowMs() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return double(c.QuadPart) * 1000.0 / double(f.QuadPart);
}

static double ThreadCpuMs() {
  FILETIME c, e, k, u;
  GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u);
  // FILETIME counts in units of 100 nanoseconds, so 10000 of them make a millisecond. Kernel and
  // user time are added, since painting spends time in both.
  auto ms = [](const FILETIME& f) { return double((ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 10000.0; };
  return ms(k) + ms(u);
}

// Takes the list by value because it sorts it. The index is rounded to the nearest: of 48 values p
// 0.5 gives 24 and p 0.99 gives 47, the last. An empty list gives 0, so the printout works without
// samples.
static double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

TEST_F(LadderPeerTest, PushToScreenOfTwoLaddersBesideTheFloor) {
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  ASSERT_GE(basics.size(), 4u);
  CKR_QuicklyTrade* ladders[2] = {};
  for (int i = 0; i < 2; ++i) {
    ladders[i] = new CKR_QuicklyTrade;
    ASSERT_TRUE(ladders[i]->Create(IDD_KR_QUICKLYTRADE, nullptr));
    ladders[i]->SetWindowPos(nullptr, 20 + 500 * i, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ladders[i]->ShowWindow(SW_SHOW);
    char code[24] = {};
    std::strncpy(code, basics[2 * i + 2].szTradeCode, 23);
    ladders[i]->SendMessage(WM_KR_QUICKTRADECODE, (WPARAM)code, 0);
  }
  // The first ladder is handed to the fixture, which closes it even when an ASSERT leaves the test
  // early. The second is closed by the test itself.
  wnd_ = ladders[0];
  for (CKR_QuicklyTrade* l : ladders)
    ASSERT_TRUE(PumpUntil([&] { return l->m_nOptionSnaps > 0 && l->m_nRefPriceRow >= 2; }, 15000));
  PumpFor(0);
  // The full visible repaint of one ladder.
  CKR_QuicklyTradeGridCtrl& g0 = ladders[0]->Grid();
  g0.Invalidate(FALSE);
  g0.UpdateWindow();
  const int fullCells = g0.GetPaintStats().nCellsDrawn;
  const double fullMs = g0.GetPaintStats().dLastPaintMs;

  KR_PeerSetPushMode(0, 1);
  // The stepping thread writes the send times and the UI thread reads them, so each access takes
  // the lock. The other lists belong to the UI thread alone.
  std::mutex mx;
  std::map<int, double> sent;
  std::vector<double> latencies, paintMs, reads;
  std::vector<int> cells;
  std::atomic<bool> done{false};
  const int kSteps = 24, kStepMs = 500;
  std::thread stepper([&] {
    const auto start = std::chrono::steady_clock::now();
    for (int n = 1; n <= kSteps; ++n) {
      // The number the step will carry is worked out ahead, and its time is noted before the step
      // is sent. Noting it afterwards could let the row arrive before its time is in the map.
      const int stamp = int(KR_PeerSessionSteps()) + 1;
      {
        std::lock_guard<std::mutex> lock(mx);
        sent[stamp] = NowMs();
      }
      peer_.Step(1);
      // Twice a second: this paces the load; the test waits on outcomes only.
      std::this_thread::sleep_until(start + std::chrono::milliseconds(n * kStepMs));
    }
    done = true;
  });
  // For each ladder, seen is the newest step whose row was found and pending the step still
  // waiting for its paint, with 0 for none. The paint counts start at their present values, so
  // paints made before the run are not taken as answers.
  int seen[2] = {0, 0}, pending[2] = {0, 0};
  UINT paints[2] = {ladders[0]->Grid().GetPaintStats().nPaints, ladders[1]->Grid().GetPaintStats().nPaints};
  auto check = [&] {
    for (int i = 0; i < 2; ++i) {
      CKR_QuicklyTrade* l = ladders[i];
      CKR_QuicklyTradeGridCtrl& g = l->Grid();
      if (l->m_nOptionSnaps > 0 && l->m_pOptionSnap) {
        uint32_t stamp;
        // The stamp is read from offset 280 of a raw byte row by memcpy, which does not depend on
        // the alignment of that address.
        std::memcpy(&stamp, l->m_pOptionSnap + 280, 4);
        if (int(stamp) > seen[i]) {
          seen[i] = int(stamp);
          {
            std::lock_guard<std::mutex> lock(mx);
            auto it = sent.find(int(stamp));
            if (it != sent.end()) reads.push_back(NowMs() - it->second);
          }
          // A step is waited for when it left something to repaint. One that changed no visible
          // cell causes no paint, and the next unrelated paint would otherwise be counted as its
          // answer.
          if (::GetUpdateRect(g.m_hWnd, nullptr, FALSE)) pending[i] = int(stamp);
        }
      }
      // A changed paint count means that the grid was painted since the last look. Only then is
      // the time taken, so the figure covers the way from the send to the finished paint, and the
      // step is cleared to be counted once.
      if (g.GetPaintStats().nPaints != paints[i]) {
        paints[i] = g.GetPaintStats().nPaints;
        if (pending[i]) {
          std::lock_guard<std::mutex> lock(mx);
          auto it = sent.find(pending[i]);
          if (it != sent.end()) {
            latencies.push_back(NowMs() - it->second);
            cells.push_back(g.GetPaintStats().nCellsDrawn);
            paintMs.push_back(g.GetPaintStats().dLastPaintMs);
          }
          pending[i] = 0;
        }
      }
    }
  };
  // A message loop of its own, because the check has to run after each dispatched message to catch
  // the moment of the paint. It ends when the thread is done or after 24 * 500 + 10000 = 22000 ms,
  // and the wait of 5 ms keeps it from using up the processor.
  auto pump = [&](const std::function<void()>& after) {
    const double deadline = NowMs() + kSteps * kStepMs + 10000;
    while (!done && NowMs() < deadline) {
      MSG m;
      while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageA(&m);
        after();
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      after();
    }
  };
  const double cpu0 = ThreadCpuMs(), t0 = NowMs();
  pump(check);
  stepper.join();
  // ThreadCpuMs measures the calling thread, so the share is that of the UI thread without the
  // stepping thread's work.
  const double cpuShare = (ThreadCpuMs() - cpu0) / (NowMs() - t0);
  KR_PeerSetPushMode(0, 0);

  // The floor: the same cadence, one post per ladder and push to a bare window that copies the row.
  CFloorProbe floor;
  ASSERT_TRUE(floor.CreateEx(0, AfxRegisterWndClass(0), "floor", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  std::map<int, double> posted;
  std::vector<double> floorLatencies;
  floor.seen = [&](int stamp) {
    std::lock_guard<std::mutex> lock(mx);
    auto it = posted.find(stamp);
    if (it != posted.end()) floorLatencies.push_back(NowMs() - it->second);
  };
  // The flag is still set from the first run and has to be cleared before the thread starts, or
  // the second pump would return at once.
  done = false;
  std::thread poster([&] {
    const auto start = std::chrono::steady_clock::now();
    for (int n = 1; n <= kSteps; ++n) {
      {
        std::lock_guard<std::mutex> lock(mx);
        posted[n] = NowMs();
      }
      // Two posts per step match the two ladders, so the floor is measured under the same number
      // of messages. Both posts of a step are timed against the same entry.
      for (int k = 0; k < 2; ++k) floor.PostMessage(WM_APP + 78, WPARAM(n), 0);
      std::this_thread::sleep_until(start + std::chrono::milliseconds(n * kStepMs));
    }
    done = true;
  });
  pump([] {});
  poster.join();
  floor.DestroyWindow();
  ladders[1]->DestroyWindow();

  // Each ladder can add one time per step, so a single ladder cannot pass 24; more than that needs
  // updates from both, out of 48 at most. It also makes sure that the lists averaged below are not
  // empty.
  ASSERT_GT(latencies.size(), size_t(kSteps)) << "most steps reached both ladders' screens";
  double meanCells = 0, meanPaint = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    meanCells += cells[i];
    meanPaint += paintMs[i];
  }
  meanCells /= double(cells.size());
  meanPaint /= double(cells.size());
  std::printf("ladder push to read: p50 %.2f ms, p99 %.2f ms (the market layer paces its notices)\n",
              Percentile(reads, 0.5), Percentile(reads, 0.99));
  std::printf("ladder push to screen: %zu updates, p50 %.2f ms, p99 %.2f ms; floor p50 %.2f ms, p99 %.2f ms; "
              "update paint %.1f cells %.3f ms; full visible repaint %d cells %.3f ms; UI thread CPU %.1f%%\n",
              latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.99),
              Percentile(floorLatencies, 0.5), Percentile(floorLatencies, 0.99), meanCells, meanPaint, fullCells,
              fullMs, cpuShare * 100.0);
  EXPECT_LT(meanCells, double(fullCells) / 4) << "an update repaints the cells it changed, not the ladder";
}

// ---- the exit question -------------------------------------------------------------------------------------

class LadderExitTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    // The trigger table has to run for conditions to be stored, and it is emptied so that the
    // first question of the test really meets none.
    ASSERT_EQ(0, KR_SetCondTriggerRun());
    KR_CondTriggerCancelAll();
  }
  void TearDown() override {
    KR_ExitCondTriggerRun();
    KrWindowTest::TearDown();
  }
  // The call allocates the rows and hands them over together with their number, so they are
  // deleted here although only the number is wanted.
  static int Count() {
    KR_struCondTrigger* rows = nullptr;
    int n = 0;
    KR_GetCondTrigger(rows, n, 0);
    delete[] rows;
    return n;
  }
};

TEST_F(LadderExitTest, AsksOnlyWhileConditionsWaitAndDeletesThemOnConfirm) {
  EXPECT_EQ(0, KrLadderBeforExit());
  EXPECT_TRUE(ModalLog().empty()) << "no question without conditions";

  KR_struCondTrigger c;
  std::memset(&c, 0, sizeof c);
  c.nKind = KR_COND_BUY;
  std::strcpy(c.szOptionCode, "10000009");
  c.llQuantity = 2;
  c.llTriggerPrice = 1234;
  ASSERT_EQ(1, KR_SetCondTrigger(&c, 1));

  // One answer is set before each call of the exit hook. The log at the end holds two questions,
  // so the first call, without conditions, asked nothing, and each later call asked once.
  AnswerDialog("退出提示", IDCANCEL);
  EXPECT_EQ(-1, KrLadderBeforExit());
  EXPECT_EQ(1, Count()) << "a refused exit keeps the conditions";
  AnswerDialog("退出提示", IDOK);
  EXPECT_EQ(0, KrLadderBeforExit());
  EXPECT_EQ(0, Count());
  ASSERT_EQ(2u, ModalLog().size());
  EXPECT_EQ("退出提示", ModalLog()[0].caption);
}

}  // namespace

// ---- the account view ----------------------------------------------------------------------------------------

namespace {
// A fixed account table: one stock entry, then the option server with its login row and two shareholder rows
// (Shenzhen 11, Shanghai 12, then stock market 1).
void GiveAccounts(CKR_QuicklyTrade& w, int holders = 3) {
  // What the window read itself is freed first, since the pointer is replaced in the next line.
  KR_ZIVeravFreeAccountInfo(w.m_pAccounts, w.m_nAccounts);
  w.m_pAccounts = new CKRZIVeravServerAccountInfo[2]();
  w.m_nAccounts = 2;
  w.m_pAccounts[0].nKind = KRZIVERAV_STOCK;
  CKRZIVeravServerAccountInfo& o = w.m_pAccounts[1];
  o.nServerId = 77;
  o.nKind = KRZIVERAV_OPTION;
  o.pLoginRows = new char[244];
  // The login row is filled with running letters, so a copy that starts a byte off or stops early
  // differs from it at once.
  for (int i = 0; i < 244; ++i) o.pLoginRows[i] = char('A' + i % 26);
  o.nLoginCount = 1;
  o.pHolderRows = new char[3 * 119]();
  // The number of shareholder rows can be set lower than the three that are always written. A test
  // can then hide a market's row without building another table.
  o.nHolderCount = holders;
  const int32_t markets[3] = {11, 12, 1};
  for (int h = 0; h < 3; ++h) {
    // A row is 119 bytes: 40 filler letters that differ from row to row, the market number at 40,
    // the account at 44 and the seat at 84. The number is copied by memcpy because rows of an odd
    // length leave it unaligned.
    char* r = o.pHolderRows + h * 119;
    for (int i = 0; i < 40; ++i) r[i] = char('a' + h);
    std::memcpy(r + 40, &markets[h], 4);
    std::snprintf(r + 44, 16, "HOLDER%d", h);
    std::snprintf(r + 84, 32, "SEAT%d", h);
  }
  w.m_nTradeIndex = 1;
  w.m_nTradeServer = 77;
}

SYSTEMTIME g_clock;
void FixedClock(SYSTEMTIME* now) { *now = g_clock; }

std::vector<std::string> g_logs;
void KeepLine(int, int, const char* text) { g_logs.push_back(text ? text : ""); }
}  // namespace

TEST_F(LadderWindowTest, QueryRowsAndTheOpenableQuantityRowWithItsReferenceByteByByte) {
  // Without a table entry no row is made.
  EXPECT_FALSE(wnd_->PrepareData0304());
  EXPECT_FALSE(wnd_->PrepareData0302());
  GiveAccounts(*wnd_);
  ASSERT_TRUE(wnd_->PrepareData0304());
  ASSERT_TRUE(wnd_->PrepareData0306());
  ASSERT_TRUE(wnd_->PrepareData0302());
  const char* login = wnd_->m_pAccounts[1].pLoginRows;
  // Each request begins with the first 220 bytes of the login row. After that every byte is zero
  // except one character 0, whose place differs: 308 in the rows of 353 bytes and 261 in the row
  // of 306.
  struct Query {
    const char* row;
    int count, size, charAt;
  } queries[] = {{wnd_->m_pReq0304, wnd_->m_nReq0304, 353, 308},
                 {wnd_->m_pReq0306, wnd_->m_nReq0306, 353, 308},
                 {wnd_->m_pReq0302, wnd_->m_nReq0302, 306, 261}};
  for (const Query& q : queries) {
    EXPECT_EQ(1, q.count);
    for (int i = 0; i < q.size; ++i)
      ASSERT_EQ(i < 220 ? login[i] : i == q.charAt ? '0' : '\0', q.row[i]) << q.size << " byte " << i;
  }
  // The pointer is noted to show that a second preparation fills the same memory, so a request can
  // be made over and over without new allocations.
  char* kept = wnd_->m_pReq0304;
  ASSERT_TRUE(wnd_->PrepareData0304());
  EXPECT_EQ(kept, wnd_->m_pReq0304) << "the row is reused";

  // The 140202 row: a fixed clock and the first of an injected adapter list.
  KR_AdapterSourceFun prevSource = KRComBaseTool_SetAdapterSource(KrFakeAdapterSource);
  KR_ClockHookFun prevClock = KRComBaseTool_SetClockHook(FixedClock);
  KR_LogSinkHookFun prevLog = KR_SetLogSinkHook(KeepLine);
  // The third field of SYSTEMTIME is the day of the week, so the day is the 14 after it, followed
  // by 9:30:05 and 300 milliseconds. Those numbers come back in the expected reference.
  g_clock = SYSTEMTIME{2026, 12, 1, 14, 9, 30, 5, 300};
  KrFakeAdapters() = {{"10.0.0.5", "", "", 0x07}, {"127.0.0.1", "255.0.0.0", "10.0.0.1", 0x08}};
  wnd_->m_bAdapterRead = FALSE;
  char row[330];
  // The buffer is filled with a value that no field uses, so a byte the function forgets to write
  // does not pass for a zero.
  std::memset(row, 0x77, sizeof row);
  ASSERT_EQ(1, wnd_->KR_PrepareData0202("10000009", 6, 2, 1234, row));
  CKROptionReqFun0202 r;
  std::memcpy(&r, row, sizeof r);
  EXPECT_EQ(0, std::memcmp(r.Common, login, 220)) << "bytes 0 to 39 keep the login row";
  // Market 6 of the quotes becomes 12 for trading, and the shareholder row with 12 is the second
  // one. That is why HOLDER1 and SEAT1 are expected and not those of the first row.
  EXPECT_EQ(12, r.nMarket);
  EXPECT_STREQ("HOLDER1", r.szHolderAccount);
  EXPECT_STREQ("SEAT1", r.szSeat);
  EXPECT_STREQ("10000009", r.szContractCode);
  EXPECT_EQ(2, r.nTradeType);
  EXPECT_EQ('0', r.cOpenClose);
  EXPECT_EQ('0', r.cCovered);
  EXPECT_EQ(1, r.nPriceType);
  EXPECT_EQ(1234, r.llPrice);
  // Four characters from the adapter are followed by seven bytes of time, each raised by one so
  // that none can be zero and end the text early. The milliseconds are reduced first to fit a
  // byte: 300 % 255 + 1 = 46.
  const unsigned char ref[12] = {'4', 'D', '0', '7', 16 + 1, 12 + 1, 14 + 1, 9 + 1, 30 + 1, 5 + 1, 300 % 255 + 1, 0};
  EXPECT_EQ(0, std::memcmp(r.szBatchNo, ref, 12)) << "the first adapter's end and the time bytes";
  for (int i = 12; i < 24; ++i) EXPECT_EQ('\0', r.szBatchNo[i]);
  g_clock.wMinute = 0;
  ASSERT_EQ(1, wnd_->KR_PrepareData0202("10000009", 0, 1, 1, row));
  std::memcpy(&r, row, sizeof r);
  EXPECT_EQ(1, r.nMarket) << "market 0 trades on 1 without the map";
  EXPECT_EQ(11u, strnlen(r.szBatchNo, 24)) << "minute 0 does not end the reference";

  // Without an adapter the counter: 0000, 0001, ...
  KrFakeAdapters().clear();
  // The adapter is read once and remembered, so the flag has to be cleared for the emptied list to
  // be noticed. The counter starts at 0 and is written with four digits.
  wnd_->m_bAdapterRead = FALSE;
  wnd_->m_nRefCounter = 0;
  for (const char* want : {"0000", "0001", "0002"}) {
    wnd_->MakeOrderReference();
    EXPECT_EQ(std::string(want), std::string(wnd_->m_szOrderRef, 4));
  }

  // Refusals with their log lines: an unknown market, no shareholder row of the market (Shanghai dropped).
  g_logs.clear();
  // Market 8 has no trading market. Two lines are written, one for the failed conversion and one
  // naming the function that gave up, and 0 rows are reported.
  EXPECT_EQ(0, wnd_->KR_PrepareData0202("10000009", 8, 1, 1, row));
  ASSERT_EQ(2u, g_logs.size());
  EXPECT_NE(std::string::npos, g_logs[0].find("行情市场类型[8]转交易市场类型失败!"));
  EXPECT_NE(std::string::npos, g_logs[1].find("CKR_QuicklyTrade::KR_PrepareData0202"));
  // With one row left only the trading market 11 has a shareholder account. Market 6 needs 12 and
  // is refused, while market 7 still finds its row.
  wnd_->m_pAccounts[1].nHolderCount = 1;
  g_logs.clear();
  EXPECT_EQ(0, wnd_->KR_PrepareData0202("10000009", 6, 1, 1, row));
  ASSERT_EQ(1u, g_logs.size());
  EXPECT_NE(std::string::npos, g_logs[0].find("[品种名:10000009]获取股东代码失败[12]!")) << g_logs[0];
  EXPECT_EQ(1, wnd_->KR_PrepareData0202("10000009", 7, 1, 1, row)) << "Shenzhen still has its row";

  // The hooks reach beyond this window, so the earlier ones are put back; tests that run later
  // would otherwise see the fixed clock and the fake adapters.
  KR_SetLogSinkHook(prevLog);
  KRComBaseTool_SetClockHook(prevClock);
  KRComBaseTool_SetAdapterSource(prevSource);
  wnd_->m_nTradeServer = -1;  // nothing of the fixture reaches a layer
}

namespace {
CKROptionAnsFun0304 OrderRow(const char* number, int side, long long qty, long long filled, long long price) {
  CKROptionAnsFun0304 r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szContractCode, number);
  r.nTradeType = side;
  r.llOrderQty = qty;
  r.llFilledQty = filled;
  r.llOrderPrice = price;
  return r;
}
}  // namespace

// The cancellable orders' overlay on the window's grid in every mode, and the refresh's cost: 500 orders on a
// ladder of 10,000 rows and on one of 1,000, beside a full repaint of the visible rows (printed).
TEST_F(LadderWindowTest, OrderOverlayOnTheLadderInItsOwnModeOnTheBookAndItsCostOnLongLadders) {
  CKR_QuicklyTradeGridCtrl& g = wnd_->Grid();
  KrLadderState& st = wnd_->m_ladder.m_state;
  // The window knows the contract under two names. The orders carry the number, so that is the one
  // the overlay compares; an order with 10000010 is passed over.
  wnd_->m_strOptionCode = "50C2701M02300";
  wnd_->m_strContractNo = "10000009";
  auto build = [&](long long upper, long long lower, long long settle) {
    st.upper = upper;
    st.lower = lower;
    st.settle = settle;
    st.fourDecimals = true;
    st.mode = 0;
    wnd_->m_ladder.ResetPriceRows(krladderrows::Levels(upper, lower, true));
  };
  // Replaces the window's order buffer as an answer would. The extra byte keeps the allocation
  // from being empty when the list has no orders.
  auto give = [&](const std::vector<CKROptionAnsFun0304>& rows) {
    delete[] wnd_->m_pOrders;
    wnd_->m_pOrders = new char[rows.size() * sizeof(CKROptionAnsFun0304) + 1];
    std::memcpy(wnd_->m_pOrders, rows.data(), rows.size() * sizeof(CKROptionAnsFun0304));
    wnd_->m_nOrders = int(rows.size());
  };
  auto text = [&](int r, int c) { return std::string(g.GetItemText(r, c)); };
  // Rows are 3002 less the price here: 1500 stands in row 1502 and 2500 in 502. The order at 900
  // is below the lower limit of 1000 and has no row.
  build(3000, 1000, 2000);
  give({OrderRow("10000009", 1, 3, 1, 1500), OrderRow("10000009", 1, 2, 0, 1500), OrderRow("10000010", 1, 9, 0, 1500),
        OrderRow("10000009", 2, 4, 4, 2500), OrderRow("10000009", 2, 1, 0, 900)});
  wnd_->ShowCancelOnLadder();
  EXPECT_EQ("4", text(1502, 2)) << "3 less 1 filled, and 2; another contract's order not counted";
  EXPECT_EQ("4", text(1, 2));
  EXPECT_EQ("", text(502, 6)) << "a filled order writes nothing";
  EXPECT_EQ("0", text(1, 6)) << "and the order below the lower limit is outside the rows";
  // Row 502 is in the set although the filled order wrote no text there. Clearing such a row again
  // does no harm, while a row missing from the set would keep its text.
  EXPECT_EQ((std::set<int>{502, 1502}), wnd_->m_orderRows);

  // Its own mode: the prices with the settlement (no snapshot), the reference marked in olive.
  wnd_->m_orderRows.clear();
  st.mode = 2;
  wnd_->BuildCancelRows();
  // The list has one row for each price of the contract's orders and one for the settlement, from
  // high to low: 2500, 2000, 1500 and 900. The limits play no part here, so the order at 900 has a
  // row that the ladder could not give it.
  EXPECT_EQ(4, st.compactRows);
  const char* prices[] = {"0.2500", "0.2000", "0.1500", "0.0900"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(prices[i], text(2 + i, 4)) << i;
  EXPECT_EQ(RGB(255, 0, 0), g.GetItemFgColour(2, 4));
  EXPECT_EQ(RGB(0, 192, 0), g.GetItemFgColour(4, 4));
  EXPECT_TRUE(g.GetItemState(3, 4) & kStateMark);
  EXPECT_EQ(RGB(128, 128, 0), dynamic_cast<CKR_QuicklyTradeItemCell*>(g.GetCell(3, 4))->m_crMark);
  EXPECT_EQ("4", text(4, 2));
  EXPECT_EQ("1", text(5, 6));
  EXPECT_EQ("1", text(1, 6)) << "every sell of the contract counts in its own mode";
  EXPECT_FALSE(g.m_bNothingToShow);
  give({});
  // With no orders the settlement alone is not worth a list: the rows are emptied and the flag for
  // the empty mark is set instead.
  wnd_->BuildCancelRows();
  EXPECT_TRUE(g.m_bNothingToShow);
  EXPECT_EQ(0, st.compactRows);
  EXPECT_EQ("", text(2, 4));
  EXPECT_FALSE(g.GetItemState(3, 4) & kStateMark) << "the mark goes with the rows";

  // The book's rows: matched by price text.
  give({OrderRow("10000009", 1, 2, 0, 1500)});
  // Only row 3 carries the text of the order's price 1500. The overlay has to find it by comparing
  // texts, since the book's rows are not evenly spaced and a row cannot be worked out from the
  // price.
  for (int i = 0; i < 3; ++i) g.SetItemText(2 + i, 4, i == 1 ? "0.1500" : "0.1600");
  st.compactRows = 3;
  st.mode = 1;
  wnd_->m_orderRows.clear();
  wnd_->ShowCancelOnRows();
  EXPECT_EQ("2", text(3, 2));
  EXPECT_EQ("", text(2, 2));

  // The cost: 500 orders on 10,000 and on 1,000 rows, each refresh after a change of every order.
  for (long long levels : {10000LL, 1000LL}) {
    // The limits are chosen so that levels + 999 down to 1000 is exactly the wanted number of
    // levels.
    build(levels + 999, 1000, 1000 + levels / 2);
    ASSERT_EQ(int(levels) + 2, g.GetRowCount());
    std::vector<CKROptionAnsFun0304> rows;
    // 7919 has no factor in common with 10000 or 1000, so the 500 orders get 500 different prices,
    // spread over the ladder. Buys and sells alternate.
    for (int i = 0; i < 500; ++i) rows.push_back(OrderRow("10000009", 1 + i % 2, 3, 0, 1000 + (i * 7919) % levels));
    give(rows);
    wnd_->m_orderRows.clear();
    wnd_->ShowCancelOnLadder();
    g.UpdateWindow();
    double best = 1e9;
    long cells = 0;
    unsigned drawn = 0;
    for (int round = 0; round < 5; ++round) {
      // The filled part runs through 0, 1 and 2 of a quantity of 3, so no order is ever complete
      // and every order shows a new number in each round.
      for (auto& r : rows) r.llFilledQty = (r.llFilledQty + 1) % 3;
      give(rows);
      g.ResetPaintStats();
      wnd_->m_nOverlayCells = 0;
      LARGE_INTEGER f, a, b;
      ::QueryPerformanceFrequency(&f);
      ::QueryPerformanceCounter(&a);
      // Clearing the old rows and filling the new ones lie in one bracket, followed by a single
      // UpdateWindow. The time and the number of drawn cells are therefore those of a whole
      // refresh; the best of five rounds is kept to leave out disturbances.
      wnd_->BeginCells();
      for (int r : wnd_->m_orderRows)
        for (int c : {2, 6}) wnd_->SetCellText(r, c, "");
      wnd_->m_orderRows.clear();
      wnd_->ShowCancelOnLadder();
      wnd_->EndCells();
      g.UpdateWindow();
      ::QueryPerformanceCounter(&b);
      best = std::min(best, double(b.QuadPart - a.QuadPart) * 1000.0 / double(f.QuadPart));
      cells = wnd_->m_nOverlayCells;
      drawn = g.GetPaintStats().nCellsDrawn;
    }
    const CCellRange v = g.GetVisibleNonFixedCellRange(nullptr, TRUE);
    int visibleOverlay = 0;
    // Two cells count for each visible row of the set, the buy and the sell column. Together with
    // the two totals that is the most a refresh may draw, however long the ladder is.
    for (int r : wnd_->m_orderRows) visibleOverlay += r >= v.GetMinRow() && r <= v.GetMaxRow() ? 2 : 0;
    EXPECT_LE(drawn, unsigned(visibleOverlay + 2)) << "only the row set's visible cells and the totals";
    g.ResetPaintStats();
    LARGE_INTEGER f, a, b;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&a);
    g.Invalidate(FALSE);
    g.UpdateWindow();
    ::QueryPerformanceCounter(&b);
    std::printf("[ladder overlay] %lld rows, 500 orders: refresh %.3f ms, %ld cells written with a change, %u cells "
                "drawn; full visible repaint %.3f ms, %u cells drawn\n",
                levels + 2, best, cells, drawn, double(b.QuadPart - a.QuadPart) * 1000.0 / double(f.QuadPart),
                g.GetPaintStats().nCellsDrawn);
  }
  // The test's buffer is freed and the pointer and count are cleared together, so the window is
  // left without orders when it closes.
  delete[] wnd_->m_pOrders;
  wnd_->m_pOrders = nullptr;
  wnd_->m_nOrders = 0;
}

// A contract switch asks the trade server for the contract's orders, deals and positions (one row each) and
// for the openable quantities (one request of two rows); the answers fill the labels.
class LadderQueryPeerTest : public LadderPeerTest {
 protected:
  // The window's own queries reach the peer: the login keeps none of them.
  std::vector<int> KeptQueries() override { return {140303, 140301}; }
};

TEST_F(LadderQueryPeerTest, AContractSwitchSendsTheQueriesOfOneRowAndOneOpenableRequestOfTwoRows) {
  std::string name;
  const std::string code = PeerOptionCode(OptionBasics(), true, &name);
  wnd_ = new CKR_QuicklyTrade;
  ASSERT_TRUE(wnd_->Create(IDD_KR_QUICKLYTRADE, nullptr));
  // The window may have sent requests while it was being created. The log is emptied after that,
  // so the counts below belong to the switch.
  KR_PeerResetTradeLog();
  char buffer[24] = {};
  std::strncpy(buffer, code.c_str(), 23);
  ASSERT_EQ(1, wnd_->SendMessage(WM_KR_QUICKTRADECODE, (WPARAM)buffer, 0));
  ASSERT_TRUE(PumpUntil([] { return KR_PeerTradeRequestCount(140202) >= 1 && KR_PeerTradeRequestCount(140302) >= 1; },
                        15000));
  const char* login = wnd_->m_pAccounts[wnd_->m_nTradeIndex].pLoginRows;
  const struct {
    int funNo, size, charAt;
  } queries[] = {{140304, 353, 308}, {140306, 353, 308}, {140302, 306, 261}};
  // One request of one row is expected for each of the three queries. Its bytes 24 to 39 come from
  // the login row, the number at 220 is 0 and the character 0 stands at the same place as in the
  // rows the window prepares.
  for (const auto& q : queries) {
    EXPECT_EQ(1, KR_PeerTradeRequestCount(q.funNo)) << q.funNo;
    KR_PeerTradeRequest head;
    std::vector<char> rows(4096);
    ASSERT_EQ(q.size, KR_PeerGetTradeRequest(q.funNo, 0, &head, rows.data(), int(rows.size()))) << q.funNo;
    EXPECT_EQ(1, head.rowCount);
    EXPECT_EQ(0, std::memcmp(rows.data() + 24, login + 24, 16)) << "the account of the login row";
    int32_t mode = -1;
    std::memcpy(&mode, rows.data() + 220, 4);
    EXPECT_EQ(0, mode);
    EXPECT_EQ('0', rows[q.charAt]) << q.funNo;
  }
  KR_PeerTradeRequest head;
  CKROptionReqFun0202 two[2];
  // Both rows travel in one request: the returned size is that of two rows, the request count is 1
  // and the row count 2. The first row asks for buying, the second for selling.
  ASSERT_EQ(int(sizeof two), KR_PeerGetTradeRequest(140202, 0, &head, reinterpret_cast<char*>(two), sizeof two));
  EXPECT_EQ(1, KR_PeerTradeRequestCount(140202));
  EXPECT_EQ(2, head.rowCount);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(wnd_->m_strContractNo, &q));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(i + 1, two[i].nTradeType);
    EXPECT_EQ(12, two[i].nMarket);
    EXPECT_EQ(1, two[i].nPriceType);
    EXPECT_EQ('0', two[i].cOpenClose);
    EXPECT_EQ('0', two[i].cCovered);
    EXPECT_EQ(std::string((LPCSTR)wnd_->m_strContractNo), two[i].szContractCode);
    // Which price is used depends on whether the first snapshot came before the request was made,
    // so either the last price or the settlement is accepted.
    EXPECT_TRUE(two[i].llPrice == q.last || two[i].llPrice == wnd_->m_ladder.m_state.settle) << two[i].llPrice;
    EXPECT_EQ(11u, strnlen(two[i].szBatchNo, 24)) << "the order reference";
  }
  // The expected quantities are asked of the peer with the price that was actually sent, so the
  // check holds for either price. The label begins with the buy quantity followed by a slash.
  const long long buy = peer_.MaxQuantity("10000003", wnd_->m_strContractNo, 1, '0', '0', 1, two[0].llPrice);
  const long long sell = peer_.MaxQuantity("10000003", wnd_->m_strContractNo, 2, '0', '0', 1, two[1].llPrice);
  EXPECT_TRUE(PumpUntil([&] {
    return wnd_->m_llMaxBuy == buy && wnd_->m_llMaxSell == sell &&
           std::string(TextOf(::GetDlgItem(wnd_->m_hWnd, 23020))).find(std::to_string(buy) + "/") == 0;
  }, 15000)) << "the answer's quantities in the labels";
}

