// The T-quote board grid with synthetic board rows and the leg grid, in a host that answers the strategy
// kind and records what the grids post and send; and the board's paint figures.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "ComboTestHost.h"

using krbuilder::PackCell;

namespace {

// Drives the strategy board grid and the leg grid with real mouse and keyboard messages inside a
// host window, then checks cell state, shown text and the messages the host recorded. Board data
// is built as raw 657-byte rows that column heads address by byte offset, while the leg grid reads
// an array of row structs the same way. Each fixture creates its grid on the host, sets the heads
// and only then loads rows. Grid row 0 is the heading, so data index i appears in row i + 1. The
// last board test measures painting and thread time.
KRGRIDCTRL_HEAD BoardHead(const char* title, int type, int offset, int size, int decimals, int id) {
  KRGRIDCTRL_HEAD h;
  lstrcpynA(h.szTitle, title, sizeof h.szTitle);
  h.nType = type;
  h.nOffset = offset;
  h.nSize = size;
  h.nDecimals = decimals;
  // With the fixture's heads this gives six columns of 60, one of 80 and four of 25, 540 in all,
  // so every column fits in the 710 wide board and can be clicked without scrolling.
  h.nWidth = id == 37 ? 80 : id == 77 ? 25 : 60;
  h.nId = id;
  h.nAlign = 1;
  return h;
}

// Copies bytes instead of casting the row pointer, because offsets such as 421 and 645 are not
// aligned for 8-byte values. There is no bounds check: offset + sizeof v must stay within the
// 657-byte row.
template <class T>
void Put(std::vector<char>& row, int offset, T v) {
  std::memcpy(row.data() + offset, &v, sizeof v);
}

// Nine strikes (or n), prices moving with the seed; bar ratios running from -1 to 1.
std::vector<char> BoardRows(int n, int seed) {
  std::vector<char> rows((size_t)n * 657, 0);
  for (int i = 0; i < n; ++i) {
    std::vector<char> r(657, 0);
    // The seed moves the call price by seed % 7 and the put price by seed % 5, while settlement
    // and strike stay put. Seed 3 therefore raises both last prices by 3 in every row.
    const int64_t last = 1000 + 100 * i + seed % 7;
    Put<int64_t>(r, 72, last);                              // call last
    Put<double>(r, 88, i % 3 == 0 ? 0.01 : i % 3 == 1 ? -0.01 : 0.0);  // call change
    Put<int64_t>(r, 96, last - 5);                          // call bid
    Put<int64_t>(r, 168, 1000 + 100 * i);                   // call previous settlement
    // The divisor n / 2 + 1 keeps the ratio strictly inside -1 and 1: nine rows run from -4/5 to
    // 4/5. The put ratio below has the opposite sign, so the two bars of a row mirror each other.
    Put<double>(r, 288, (i - n / 2) / (double)(n / 2 + 1));  // call bar ratio
    // Prices are integers shown with four decimals, so index 0 gives 25000, shown as 2.5000, and
    // index 4 gives 27000, shown as 2.7000.
    Put<int64_t>(r, 308, 25000 + 500 * i);                  // strike
    // Index 4 alone gets the letter A, which the strike cell appends to its text; the M of the
    // other rows is not shown.
    r[320] = i == 4 ? 'A' : 'M';
    Put<int64_t>(r, 72 + 349, 3000 - 100 * i + seed % 5);   // put last
    Put<double>(r, 88 + 349, i % 2 ? 0.02 : -0.02);
    Put<int64_t>(r, 96 + 349, 2990 - 100 * i);
    Put<int64_t>(r, 168 + 349, 3000 - 100 * i);
    Put<double>(r, 645, -(i - n / 2) / (double)(n / 2 + 1));  // put bar ratio
    std::memcpy(rows.data() + (size_t)i * 657, r.data(), 657);
  }
  return rows;
}

class ComboBoardTest : public ComboHostTest {
 public:
  CKR_StrategyGridCtrl board;
  // The heads in column order: calls fill columns 0 to 2, middle 3 to 7 with the strike at 5, and
  // puts 8 to 10. The row and column numbers in the tests rest on this layout.
  std::vector<KRGRIDCTRL_HEAD> calls, middle, puts;
  std::vector<char> rows;

  void SetUp() override {
    ComboHostTest::SetUp();
    ASSERT_TRUE(board.Create(CRect(0, 0, 710, 280), &host, 43319));
    calls = {BoardHead("最新", 31009, 72, 8, 4, 3), BoardHead("升跌", 31004, 88, 8, 4, 14),
             BoardHead("委买价", 31009, 96, 8, 4, 9)};
    middle = {BoardHead("卖", 31010, 0, 0, 0, 77), BoardHead("买", 31010, 0, 0, 0, 77),
              BoardHead("行权价", 31009, 308, 8, 4, 37), BoardHead("买", 31010, 0, 0, 0, 77),
              BoardHead("卖", 31010, 0, 0, 0, 77)};
    // Put fields lie 349 bytes after their call counterparts: 96 + 349 = 445, 88 + 349 = 437 and
    // 72 + 349 = 421. The columns run in the reverse order of the calls.
    puts = {BoardHead("委买价", 31009, 445, 8, 4, 49), BoardHead("升跌", 31004, 437, 8, 4, 54),
            BoardHead("最新", 31009, 421, 8, 4, 43)};
    ASSERT_TRUE(board.SetBoardHeadInfo(11, calls.data(), 3, middle.data(), 5, puts.data(), 3));
    rows = BoardRows(9, 0);
    board.SetGridCtrlData(rows.data(), 9);
    // The order of adding decides the menu command: the first item answers to 1325 and the second
    // to 1326, whatever message numbers they carry.
    board.AddMenuItem("显示设置", 38802);
    board.AddMenuItem("刷新", 38801);
    Paint();
  }
  // Repaints at once instead of waiting for the message loop. Tests call it before they read
  // colours, fonts or texts from the cells.
  void Paint() {
    board.Invalidate(FALSE);
    board.UpdateWindow();
  }
  CPoint CellMid(int row, int col) {
    CRect r;
    board.GetCellRect(row, col, &r);
    return Mid(r);
  }
  // Columns of the row whose cells carry the bit.
  std::vector<int> WithBit(int row, UINT bit) {
    // A cell the grid does not hold counts as unmarked, so the result lists just existing cells,
    // in ascending column order.
    std::vector<int> cols;
    for (int c = 0; c < board.GetColumnCount(); ++c)
      if (board.GetCell(row, c) && (board.GetCell(row, c)->GetState() & bit)) cols.push_back(c);
    return cols;
  }
};

TEST_F(ComboBoardTest, HeadSetsThatDoNotAddUpLeaveTheBoard) {
  EXPECT_FALSE(board.SetBoardHeadInfo(12, calls.data(), 3, middle.data(), 5, puts.data(), 3));
  // Here the counts do add up, 0 + 5 + 3 = 8, so this call shows that an empty call side is
  // refused in its own right.
  EXPECT_FALSE(board.SetBoardHeadInfo(8, calls.data(), 0, middle.data(), 5, puts.data(), 3));
  EXPECT_FALSE(board.SetBoardHeadInfo(11, calls.data(), 3, nullptr, 5, puts.data(), 3));
  // Each refusal must come before anything is changed: the 3 + 5 + 3 layout from SetUp is still in
  // force after three bad calls.
  EXPECT_EQ(11, board.GetColumnCount());
  int f = 0, g = 0, s = 0;
  board.GetHalfRowGroups(f, g, s);
  EXPECT_EQ(3, f);
  EXPECT_EQ(5, g);
  EXPECT_EQ(3, s);
}

TEST_F(ComboBoardTest, ClicksMarkTheHalfRowAndHoverMarksTheCell) {
  // The cases run in order on one board and build on each other: the last two press columns that
  // set no mark, so they expect the mark the second case left on row 5.
  struct Case {
    const char* what;
    int row, col;
    int markRow;
    std::vector<int> marked;  // columns of markRow with 0x100
  } cases[] = {
      {"call half of row 2", 2, 1, 2, {0, 1, 2}},
      {"put half of row 5", 5, 9, 5, {8, 9, 10}},
      {"strike column: unchanged", 3, 5, 5, {8, 9, 10}},
      {"leg column: unchanged", 3, 4, 5, {8, 9, 10}},
  };
  for (const Case& c : cases) {
    PressAt(board.m_hWnd, CellMid(c.row, c.col));
    EXPECT_EQ(c.markRow, board.GetMarkedRow()) << c.what;
    EXPECT_EQ(c.marked, WithBit(c.markRow, 0x100)) << c.what;
  }
  EXPECT_TRUE(WithBit(2, 0x100).empty()) << "the old mark is cleared";
  // The board's bits survive focus changes, a selection and a repaint (GridBox sets only its own bits).
  host.SetFocus();
  board.SetFocus();
  // The range covers row 5 and the focus goes to one of its marked cells, so a grid that overwrote
  // the whole state instead of its own bits would lose the mark here.
  board.SetSelectedRange(1, 0, 6, 10, TRUE);
  board.SetFocusCell(5, 9);
  Paint();
  EXPECT_EQ((std::vector<int>{8, 9, 10}), WithBit(5, 0x100));
  // The hovered figure cell carries 0x400 and is drawn larger and bold; moving on clears it.
  board.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(CellMid(3, 0).x, CellMid(3, 0).y));
  EXPECT_EQ(std::vector<int>{0}, WithBit(3, 0x400));
  Paint();
  const LOGFONTA* hovered = board.GetCell(3, 0)->GetFont();
  ASSERT_NE(nullptr, hovered);
  EXPECT_EQ(FW_BOLD, hovered->lfWeight);
  // The hovered font is five units taller than the base height of 15.
  EXPECT_EQ(15 + 5, hovered->lfHeight);
  const LOGFONTA* plain = board.GetCell(3, 1)->GetFont();
  // A null font is accepted as well as a normal weight, since a cell need not have a font of its
  // own.
  EXPECT_TRUE(plain == nullptr || plain->lfWeight == FW_NORMAL);
  board.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(CellMid(3, 5).x, CellMid(3, 5).y));  // the strike
  EXPECT_TRUE(WithBit(3, 0x400).empty());
  // New rows keep the mark.
  rows = BoardRows(9, 3);
  board.SetGridCtrlData(rows.data(), 9);
  Paint();
  EXPECT_EQ((std::vector<int>{8, 9, 10}), WithBit(5, 0x100));
}

TEST_F(ComboBoardTest, StrikeHighlightsLastThroughNewRows) {
  // Set once, before the loop: both rounds load new rows without setting the highlights again, so
  // colours that went with the old rows would fail. Row 5, between the two highlighted rows, must
  // not take the first colour.
  board.SetStrikeHighlights(4, RGB(200, 0, 0), 6, RGB(0, 0, 200));
  for (int round = 0; round < 2; ++round) {
    rows = BoardRows(9, round + 1);
    board.SetGridCtrlData(rows.data(), 9);
    Paint();
    EXPECT_EQ(RGB(200, 0, 0), board.GetCell(4, 5)->GetBackClr()) << round;
    EXPECT_EQ(RGB(0, 0, 200), board.GetCell(6, 5)->GetBackClr()) << round;
    EXPECT_NE(RGB(200, 0, 0), board.GetCell(5, 5)->GetBackClr()) << round;
  }
  // The adjusted contract's strike shows its letter (row 5 holds strike index 4).
  EXPECT_STREQ("2.7000A", board.GetCell(5, 5)->GetText());
  EXPECT_STREQ("2.5000", board.GetCell(1, 5)->GetText());
}

TEST_F(ComboBoardTest, LegCellsPostChooseAndUnchooseOnlyInTheCustomKind) {
  board.SetLegCellState(0x400, CCellID(2, 4));  // chosen buy call
  board.SetLegCellState(0x100, CCellID(3, 3));  // disabled sell call
  Paint();
  // Aims at the check picture inside the cell, not at the middle of the cell. The cast result is
  // used without a test, so the helper may only be given leg columns, here 3, 4 and 6.
  auto box = [&](int row, int col) {
    return Mid(dynamic_cast<CKR_StrategyGroupCheck*>(board.GetCell(row, col))->PictureBox());
  };
  // posted is the expected wParam: 1 asks to choose the leg and 0 to give it up. The same chosen
  // cell (2, 4) is pressed under both kinds, so the first press must leave it chosen for the
  // second to post 0.
  struct Case {
    const char* what;
    int kind, row, col;
    int posted;  // -1 none, else wParam
  } cases[] = {
      {"plain sell call", 1, 1, 3, 1},
      {"plain buy put", 1, 1, 6, 1},
      {"chosen, ordinary kind", 1, 2, 4, -1},
      {"chosen, custom kind", 990, 2, 4, 0},
      {"disabled", 990, 3, 3, -1},
  };
  for (const Case& c : cases) {
    host.kind = c.kind;
    host.posted.clear();
    PressAt(board.m_hWnd, box(c.row, c.col));
    const std::vector<ComboPosted> legs = PostedOf(WM_KR_LEGCELL);
    if (c.posted < 0) {
      EXPECT_TRUE(legs.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(1u, legs.size()) << c.what;
    EXPECT_EQ((WPARAM)c.posted, legs[0].w) << c.what;
    // lParam carries the row and column packed together, so the host can tell which strike and
    // which of the four leg columns was pressed.
    EXPECT_EQ((LPARAM)PackCell(c.row, c.col), legs[0].l) << c.what;
  }
  host.UpdateWindow();
  Shot(host.m_hWnd, "board");
}

TEST_F(ComboBoardTest, MenuItemsPostTheirMessages) {
  struct Case {
    UINT command, message;
  } cases[] = {{1325, 38802}, {1326, 38801}};
  host.watched = {38801, 38802};
  for (const Case& c : cases) {
    // Emptied for each click, so the count of one below belongs to this command alone.
    host.posted.clear();
    // The answer is prepared before the click is posted, because the menu opens while Drain is
    // pumping messages and nothing here could answer it by then.
    AnswerMenu(c.command);
    ::PostMessageA(board.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(CellMid(2, 0).x, CellMid(2, 0).y));
    Drain();
    ASSERT_EQ(1u, PostedOf(c.message).size()) << c.message;
  }
  EXPECT_EQ(2, board.GetMarkedRow());  // the right release marked the half-row too
  // Commands 1327 to 1334 take eight more items, the eleventh is refused; an item whose bitmap is not in any
  // module is listed without a picture and still posts.
  ASSERT_TRUE(board.AddMenuItem("图示", 38803, 59999));
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(board.AddMenuItem("其它", 38810 + i)) << i;
  // Two items from SetUp, one without a picture and seven from the loop make ten, which uses up
  // commands 1325 to 1334.
  EXPECT_FALSE(board.AddMenuItem("多余", 38820));
  host.watched = {38803};
  host.posted.clear();
  AnswerMenu(1327);
  ::PostMessageA(board.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(CellMid(3, 0).x, CellMid(3, 0).y));
  Drain();
  EXPECT_EQ(1u, PostedOf(38803).size());
}

// A 40-strike board with 12 columns a side whose prices move at every update: the drawing time of a full
// board beside a 10-cell update from GridBox's paint statistics, and the thread's share over a run of updates.
TEST_F(ComboBoardTest, PaintFiguresOfAFullBoardAndATenCellUpdate) {
  // The fixture's small board goes first, as the large one takes its place in the host and the
  // painting of both would otherwise share the measured thread time.
  board.DestroyWindow();
  CKR_StrategyGridCtrl big;
  ASSERT_TRUE(big.Create(CRect(0, 0, 710, 460), &host, 43320));
  std::vector<KRGRIDCTRL_HEAD> c12, p12;
  // Twelve different fields a side, so that a changed last price redraws one cell a side.
  const int offsets[12] = {72, 96, 104, 112, 120, 128, 136, 144, 152, 160, 168, 176};
  for (int i = 0; i < 12; ++i) {
    c12.push_back(BoardHead("最新", 31009, offsets[i], 8, 4, i == 0 ? 3 : 9));
    p12.push_back(BoardHead("最新", 31009, offsets[i] + 349, 8, 4, i == 0 ? 43 : 49));
  }
  ASSERT_TRUE(big.SetBoardHeadInfo(29, c12.data(), 12, middle.data(), 5, p12.data(), 12));
  big.SetDefCellWidth(24);
  // The whole board must be visible, or the cell counts below would not hold: 29 columns of 24
  // make 696 of 710, and 40 rows of 11 make 440 of 460, which leaves 20 for the heading.
  for (int c = 0; c < 29; ++c) big.SetColumnWidth(c, 24);
  big.SetGridCtrlRowHeight(11);
  std::vector<char> r = BoardRows(40, 0);
  big.SetGridCtrlData(r.data(), 40);
  // Gets the first paint out of the way before the counters are reset, so that full describes
  // exactly one complete redraw.
  big.UpdateWindow();
  big.ResetPaintStats();
  big.Invalidate(FALSE);
  big.UpdateWindow();
  const GRID_PAINTSTATS full = big.GetPaintStats();
  // Ten cells: the last price of five call rows and five put rows.
  double drawMs = 0, fixedMs = 0;
  int cells = 0;
  const int kUpdates = 10;
  // GetThreadTimes needs all four outputs, but only the kernel and user times are used; the exit
  // time means nothing for a running thread.
  FILETIME c0, e0, k0, u0, c1, e1, k1, u1;
  ::GetThreadTimes(::GetCurrentThread(), &c0, &e0, &k0, &u0);
  const auto t0 = std::chrono::steady_clock::now();
  for (int u = 0; u < kUpdates; ++u) {
    for (int i = 0; i < 5; ++i) {
      // Differs from the value before it at every update, the first included: rows 0, 7, 14, 21
      // and 28 start with calls from 1000 to 3800 and puts from 3000 down to 200, none of them
      // 2000. So ten cells really change each time.
      int64_t v = 2000 + u;
      std::memcpy(r.data() + (size_t)(i * 7) * 657 + 72, &v, 8);
      std::memcpy(r.data() + (size_t)(i * 7) * 657 + 421, &v, 8);
    }
    big.SetGridCtrlData(r.data(), 40);
    // Reset after the data call and before the paint, so the statistics cover this update's redraw
    // and nothing earlier.
    big.ResetPaintStats();
    big.UpdateWindow();
    const GRID_PAINTSTATS s = big.GetPaintStats();
    // BeginPaint and EndPaint are kept apart as a fixed cost that hardly depends on the number of
    // cells; what remains is the drawing itself, which can be compared with fullDraw.
    drawMs += s.dLastPaintMs - s.dBeginPaintMs - s.dEndPaintMs;
    fixedMs += s.dBeginPaintMs + s.dEndPaintMs;
    cells += s.nCellsDrawn;
  }
  const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  ::GetThreadTimes(::GetCurrentThread(), &c1, &e1, &k1, &u1);
  // FILETIME counts units of 100 ns, so 10000 of them make a millisecond: a difference of 156250
  // is 15.625 ms. The halves are joined through ULARGE_INTEGER, and a must not be later than b
  // because the subtraction is unsigned.
  auto ms = [](const FILETIME& a, const FILETIME& b) {
    ULARGE_INTEGER x, y;
    x.LowPart = a.dwLowDateTime, x.HighPart = a.dwHighDateTime;
    y.LowPart = b.dwLowDateTime, y.HighPart = b.dwHighDateTime;
    return (double)(y.QuadPart - x.QuadPart) / 10000.0;
  };
  const double cpuMs = ms(k0, k1) + ms(u0, u1);
  const double fullDraw = full.dLastPaintMs - full.dBeginPaintMs - full.dEndPaintMs;
  std::printf("[ figures ] board 40 strikes x (12+5+12) columns: full board drawing %.2f ms (%d cells; BeginPaint+EndPaint "
              "%.2f ms beside), 10-cell update drawing %.2f ms (%.1f cells; BeginPaint+EndPaint %.2f ms beside), ratio "
              "%.3f; %d updates in %.0f ms, thread CPU %.0f ms; at one update every 2 s that is %.2f%% of a core\n",
              fullDraw, full.nCellsDrawn, full.dBeginPaintMs + full.dEndPaintMs, drawMs / kUpdates,
              (double)cells / kUpdates, fixedMs / kUpdates, fullDraw > 0 ? drawMs / kUpdates / fullDraw : 0.0, kUpdates,
              wallMs, cpuMs, cpuMs / kUpdates / 2000.0 * 100.0 * 2);
  // 40 * 29 is 1160 cells; heading cells may come on top, hence a lower bound.
  EXPECT_GE(full.nCellsDrawn, 40 * 29);
  // The division drops the remainder, so up to 409 cells over the ten updates pass. That is about
  // four times the ten that change, yet far below the 1160 of a full redraw.
  EXPECT_LE(cells / kUpdates, 40);  // only changed cells are drawn

  // Five seconds in which every contract's figures move twice a second and the board takes each new set of
  // rows, the thread pumping its messages between: the window thread's share of a core over that time.
  const DWORD kRunMs = 5000, kStepMs = 500;
  ::GetThreadTimes(::GetCurrentThread(), &c0, &e0, &k0, &u0);
  const DWORD start = ::GetTickCount();
  int steps = 0;
  // Deadlines are counted from start, at 0, 500 and so on to 4500 ms, which makes ten steps. A
  // slow step does not push back the later ones, and the unsigned difference stays right when the
  // tick count wraps.
  for (DWORD next = start; next - start < kRunMs; next += kStepMs) {
    // The signed cast makes the difference negative until the deadline, also across a wrap;
    // unsigned, it would count as reached at once.
    PumpUntil([&] { return (LONG)(::GetTickCount() - next) >= 0; }, kStepMs + 100);
    ++steps;
    for (int row = 0; row < 40; ++row)
      for (int i = 0; i < 12; ++i) {
        // Each step adds 37 to every cell, so no cell keeps its value from one step to the next:
        // row 0, field 0 goes from 1537 to 1574. This is the opposite of the ten-cell update
        // above.
        const int64_t v = 1500 + 37 * steps + row + i;
        std::memcpy(r.data() + (size_t)row * 657 + offsets[i], &v, 8);
        std::memcpy(r.data() + (size_t)row * 657 + offsets[i] + 349, &v, 8);
      }
    big.SetGridCtrlData(r.data(), 40);
    // Paints within the step, so that several updates cannot merge into one redraw and make the
    // load look smaller.
    big.UpdateWindow();
  }
  // The last step starts at 4500 ms; waiting out the rest makes the CPU share refer to the full
  // five seconds.
  PumpUntil([&] { return ::GetTickCount() - start >= kRunMs; }, kStepMs + 100);
  const DWORD runWall = ::GetTickCount() - start;
  ::GetThreadTimes(::GetCurrentThread(), &c1, &e1, &k1, &u1);
  const double runCpu = ms(k0, k1) + ms(u0, u1);
  std::printf("[ figures ] board 40 strikes x 12 columns a side, every price moving twice a second: %d full updates in "
              "%lu ms, window thread CPU %.0f ms = %.2f%% of a core\n",
              steps, (unsigned long)runWall, runCpu, runWall ? runCpu * 100.0 / runWall : 0.0);
  EXPECT_GE(steps, 10);
  EXPECT_LT(runCpu * 100.0 / runWall, 80.0);  // a gross bound against a runaway redraw
}

// ---- leg grid ---------------------------------------------------------------------------------------------

class ComboLegGridTest : public ComboHostTest {
 public:
  CKR_OrderGridCtrl grid;
  std::vector<krbuilder::KR_struLegGridRow> legs;

  // BoardHead picks a width from the id; the leg grid's columns each need their own, so it is
  // replaced here.
  static KRGRIDCTRL_HEAD Head(const char* title, int type, int offset, int size, int decimals, int width, int id) {
    KRGRIDCTRL_HEAD h = BoardHead(title, type, offset, size, decimals, id);
    h.nWidth = width;
    return h;
  }
  void SetUp() override {
    ComboHostTest::SetUp();
    ASSERT_TRUE(grid.Create(CRect(5, 5, 705, 200), &host, kComboGridId));
    std::vector<KRGRIDCTRL_HEAD> heads = {
        Head("删除", 31010, 0, 0, 0, 40, KR_LEGCOL_DELETE),     Head("下单", 31010, 0, 0, 0, 50, KR_LEGCOL_ORDER),
        Head("合约名称", 31006, 40, 32, 0, 110, KR_LEGCOL_NAME), Head("数量", 31007, 72, 8, 0, 90, KR_LEGCOL_QUANTITY),
        Head("价格", 31009, 84, 8, 4, 110, KR_LEGCOL_PRICE),    Head("买卖", 31005, 92, 4, 0, 60, KR_LEGCOL_SIDE),
        Head("Delta", 31009, 104, 8, 4, 70, 601),               Head("Gamma", 31009, 112, 8, 4, 70, 602),
    };
    // The size of the struct tells the grid how far apart the rows are, and the heads' offsets
    // point into that struct. A change to its layout must be followed in the offsets above.
    grid.SetHeadInfo(heads.data(), (int)heads.size(), (int)sizeof(krbuilder::KR_struLegGridRow));
    // Column numbers here and below are positions in heads, not head ids, so reordering the heads
    // means renumbering these calls.
    grid.SetColumnType(0, RUNTIME_CLASS(CKRDeleteGridCell));
    grid.SetColumnType(1, RUNTIME_CLASS(CKROrderGridCell));
    grid.SetColumnType(3, RUNTIME_CLASS(CNumSpinCtrlButtonCell));
    grid.SetColumnType(4, RUNTIME_CLASS(CPriceSpinCtrlButtonCell));
    grid.SetColumnEdit(3, TRUE);
    grid.SetColumnEdit(4, TRUE);
    legs = {Leg(2, 0, 1234, 1, 0), Leg(1, 0, 5000, 0, 1)};
    std::strcpy(legs[0].szName, "50ETF购12月2500");
    std::strcpy(legs[1].szName, "50ETF沽12月2600");
    // Four decimals turn 5123 into 0.5123. The zero in the second leg covers the other way of
    // showing a Greek.
    legs[0].nDelta = 5123;
    legs[1].nDelta = 0;
    grid.SetGridCtrlData((char*)legs.data(), (int)legs.size());
    grid.UpdateWindow();
  }
  CPoint CellMid(int row, int col) {
    CRect r;
    grid.GetCellRect(row, col, &r);
    return Mid(r);
  }
};

TEST_F(ComboLegGridTest, DeleteAndOrderPressesPostTheRow) {
  // The last three cases are the heading cells of both button columns and a name cell in a leg
  // row, none of which may post.
  struct Case {
    int row, col;
    UINT msg;  // 0 none
  } cases[] = {{1, 0, WM_KR_DELETELEG}, {2, 1, WM_KR_ORDERLEG}, {0, 0, 0}, {0, 1, 0}, {1, 2, 0}};
  for (const Case& c : cases) {
    host.posted.clear();
    PressAt(grid.m_hWnd, CellMid(c.row, c.col));
    const std::vector<ComboPosted> del = PostedOf(WM_KR_DELETELEG), ord = PostedOf(WM_KR_ORDERLEG);
    if (!c.msg) {
      EXPECT_TRUE(del.empty() && ord.empty()) << c.row << "," << c.col;
      continue;
    }
    const std::vector<ComboPosted>& got = c.msg == WM_KR_DELETELEG ? del : ord;
    ASSERT_EQ(1u, got.size()) << c.row << "," << c.col;
    // wParam is the grid row with the heading counted, so 1 stands for legs[0].
    EXPECT_EQ((WPARAM)c.row, got[0].w);
    EXPECT_EQ(0, got[0].l);
  }
  // The texts: side by the row, a zero Greek as "-".
  grid.Invalidate(FALSE);
  grid.UpdateWindow();
  EXPECT_STREQ("买", grid.GetCell(1, 5)->GetText());
  EXPECT_STREQ("卖", grid.GetCell(2, 5)->GetText());
  EXPECT_STREQ("0.5123", grid.GetCell(1, 6)->GetText());
  EXPECT_STREQ("-", grid.GetCell(2, 6)->GetText());
  host.UpdateWindow();
  Shot(host.m_hWnd, "leg-grid");
}

TEST_F(ComboLegGridTest, WithoutHeadsNoPressPostsAnything) {
  CKR_OrderGridCtrl bare;
  ASSERT_TRUE(bare.Create(CRect(5, 210, 300, 300), &host, 4402));
  // Gives the bare grid the same shape as a leg grid with one heading row. Cell (1, 0) would
  // delete a leg in the fixture's grid; without heads the column has no such meaning.
  bare.SetRowCount(3);
  bare.SetColumnCount(2);
  bare.SetFixedRowCount(1);
  host.posted.clear();
  CRect r;
  bare.GetCellRect(1, 0, &r);
  PressAt(bare.m_hWnd, Mid(r));
  EXPECT_TRUE(PostedOf(WM_KR_DELETELEG).empty() && PostedOf(WM_KR_ORDERLEG).empty());
}

TEST_F(ComboLegGridTest, QuantityEditIsSentAndAnEmptyPriceKeepsTheOldOne) {
  // Quantity: typed and ended; the parent gets the text while the message is handled.
  grid.SetFocusCell(1, 3);
  // Opens the editor as a typed 5 would, with (-1, -1) in place of a mouse position; the key
  // becomes the first character of the text.
  grid.OnEditCell(1, 3, CPoint(-1, -1), '5');
  Drain();
  HWND edit = grid.GetCell(1, 3)->GetEditWnd() ? grid.GetCell(1, 3)->GetEditWnd()->m_hWnd : nullptr;
  ASSERT_NE(nullptr, edit);
  PostKey(edit, VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !PostedOf(WM_KR_LEGQUANTITYEDIT).empty(); }, 3000));
  // Return ends the edit, and by now the host has handled the message and kept its own copy of the
  // text.
  EXPECT_EQ("5", host.quantityText);
  EXPECT_EQ((LPARAM)PackCell(1, 3), PostedOf(WM_KR_LEGQUANTITYEDIT)[0].l);
  EXPECT_STREQ("5", grid.GetLastQuantityText());
  // Price: emptied and ended; the price shown stays.
  CKR_SpinCellBase* price = dynamic_cast<CKR_SpinCellBase*>(grid.GetCell(2, 4));
  ASSERT_NE(nullptr, price);
  // Copied now, because the edit that follows could change the cell's text.
  const CString before = price->GetShowText();
  grid.SetFocusCell(2, 4);
  grid.OnEditCell(2, 4, CPoint(-1, -1), VK_BACK);
  Drain();
  edit = price->GetEditWnd() ? price->GetEditWnd()->m_hWnd : nullptr;
  ASSERT_NE(nullptr, edit);
  ::SetWindowTextA(edit, "");
  PostKey(edit, VK_RETURN);
  // Waits for the editor to close, since the key is only posted and reading the text earlier could
  // catch the old state for the wrong reason.
  ASSERT_TRUE(PumpUntil([&] { return !price->IsEditing(); }, 3000));
  EXPECT_STREQ(before, price->GetShowText());
  EXPECT_EQ(PackCell(2, 4), grid.GetLastEditCell());
  // A typed price is kept by the cell.
  grid.OnEditCell(2, 4, CPoint(-1, -1), '7');
  Drain();
  edit = price->GetEditWnd()->m_hWnd;
  PostKey(edit, VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !price->IsEditing(); }, 3000));
  // The text stays as typed and is not brought to four decimals.
  EXPECT_STREQ("7", price->GetShowText());
}

TEST_F(ComboLegGridTest, DoubleClickOpensTheEditorOutsideTheSpinButtons) {
  CRect r;
  grid.GetCellRect(1, 4, &r);
  // The press that must not open the editor comes first; after the other one the cell would
  // already be editing and the check would say nothing. Five pixels from the right edge lies on
  // the spin buttons, ten from the left on the text.
  struct Case {
    CPoint at;
    bool opens;
  } cases[] = {{CPoint(r.right - 5, (r.top + r.bottom) / 2), false}, {CPoint(r.left + 10, (r.top + r.bottom) / 2), true}};
  for (const Case& c : cases) {
    const LPARAM lp = MAKELPARAM(c.at.x, c.at.y);
    ::PostMessageA(grid.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, lp);
    ::PostMessageA(grid.m_hWnd, WM_LBUTTONUP, 0, lp);
    Drain();
    EXPECT_EQ(c.opens, grid.GetCell(1, 4)->IsEditing() != FALSE) << c.at.x;
  }
}

}  // namespace
