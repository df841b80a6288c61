// The query grid on a real window with synthetic records: its type-code cells read back through the grid, the
// right-click menu and action row, the messages of Enter, double clicks and heading clicks per pane kind, the
// Up/Down highlight and the copy onto the clipboard hook.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrQueryGrid.h"
#include "KrWindowTest.h"

namespace {

#pragma pack(push, 1)
// Drives a real grid with posted mouse and key messages and checks its cell texts, colours, sort
// order and what it posts to its parent. The fixture creates a recording host and three packed
// records; a test then calls Make for a pane kind, which builds a fresh grid and empties the
// host's record. Input is only queued, so Drain has to run before the results are read. The last
// test brings its own records and grid setup but shares the host and these helpers.
struct Rec {
  int32_t time;    //  0
  int32_t kind;    //  4  business kind
  char status;     //  8
  char fill;       //  9
  int32_t market;  // 10
  int32_t kb;      // 14
  int64_t qty;     // 18
  int64_t price;   // 26
  char code[16];   // 34
};
#pragma pack(pop)
// The heads in SetUp name these offsets as plain numbers. Without the packing, market would move
// from 10 to 12 and the columns behind it would read the wrong bytes; this check stops the build
// if the layout changes.
static_assert(sizeof(Rec) == 50, "record");

// Marks a place in the host's queue. Its value, 1024 + 3001 = 4025, lies outside the range the
// host records, so it cannot be taken for a command.
const UINT kDrain = WM_USER + 3001;

// Keeps what the grid posts to its parent.
class GridHost : public CWnd {
 public:
  struct Got {
    UINT msg;
    WPARAM w;
    LPARAM l;
  };
  std::vector<Got> got;
  int drained = 0;

 protected:
  // The marker is counted and goes no further, while recorded messages still reach CWnd. An empty
  // got means no message of the kinds listed here, not that the host received nothing at all.
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == kDrain) {
      ++drained;
      return 0;
    }
    if (m == WM_KRGRID_DBLCLK || (m >= 32500 && m <= 32600) || m == WM_KRGRID_ROWCLICK || m == WM_KRGRID_ROWOPEN)
      got.push_back(Got{m, w, l});
    return CWnd::WindowProc(m, w, l);
  }
};

// Global because the clipboard hook is a plain function and cannot reach the fixture. SetUp
// empties it, as it would otherwise carry over between tests.
std::vector<std::string> g_clip;
BOOL KeepClip(LPCSTR t) {
  g_clip.push_back(t ? t : "");
  return TRUE;
}

KRGRIDCTRL_HEAD Head(const char* title, int type, int offset, int size, int decimals = 0) {
  KRGRIDCTRL_HEAD h;
  std::snprintf(h.szTitle, sizeof h.szTitle, "%s", title);
  h.nType = type;
  h.nOffset = offset;
  h.nSize = size;
  h.nDecimals = decimals;
  h.nWidth = 70;
  h.nAlign = 1;
  return h;
}

// Unset bytes are zero. The code must fit in 15 characters plus its end, since strcpy does not
// check.
Rec MakeRec(int time, int kind, char status, char fill, int market, int kb, long long qty, long long price,
            const char* code) {
  Rec r;
  std::memset(&r, 0, sizeof r);
  r.time = time, r.kind = kind, r.status = status, r.fill = fill, r.market = market, r.kb = kb;
  r.qty = qty, r.price = price;
  std::strcpy(r.code, code);
  return r;
}

class QueryGridTest : public KrWindowTest {
 protected:
  // Each value is the index of that column in heads_. Column 0 is the row number, which has no
  // bytes in the record.
  enum { kColTime = 1, kColKind = 2, kColStatus = 3, kColFill = 4, kColMarket = 5, kColKb = 6, kColQty = 7,
         kColPrice = 8, kColCode = 9 };
  void SetUp() override {
    KrWindowTest::SetUp();
    g_clip.clear();
    AfxSetClipboardHook(KeepClip);
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "查询网格", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 930, 330),
                               nullptr, 0));
    // Type, offset and size follow Rec. The price column shows 3 decimals of a value counted in
    // ten-thousandths: 91230 reads as 9.123.
    heads_ = {Head("序", 31000, 0, 0),        Head("时间", 31001, 0, 4),     Head("类别", 31011, 4, 4),
              Head("状态", 31012, 8, 1),      Head("成交类别", 31014, 9, 1), Head("市场", 31013, 10, 4),
              Head("大小", 31008, 14, 4),     Head("数量", 31007, 18, 8),    Head("价格", 31009, 26, 8, 3),
              Head("代码", 31006, 34, 16)};
    // The third record carries codes outside the text tables, to show how these are displayed. The
    // sizes sit on the unit limits: 1023 stays in KB, 1024 becomes 1.00 M, and 5 * 1048576 becomes
    // 5.00 G. The quantities 300, 100 and 200 are in no order, so a sort in either direction moves
    // rows.
    rows_ = {MakeRec(93015, 1, '2', '0', 1, 1023, 300, 91230, "600000"),
             MakeRec(101500, 2, '7', '1', 2, 1024, 100, 118500, "000001"),
             MakeRec(140001, 5, 'z', '9', 9, 5 * 1048576, 200, 25000, "510050")};
  }
  void TearDown() override {
    // The grid is a child of the host and goes first. It may not exist at all if SetUp stopped
    // early.
    if (grid_.m_hWnd) grid_.DestroyWindow();
    host_.DestroyWindow();
    AfxSetClipboardHook(nullptr);
    KrWindowTest::TearDown();
  }
  // Can be called repeatedly in one test; the earlier grid is destroyed, so sort column, highlight
  // and action row start afresh. Grid rows count from 1 after this, as row 0 is the heading.
  void Make(int kind, bool withRows = true) {
    if (grid_.m_hWnd) grid_.DestroyWindow();
    ASSERT_TRUE(grid_.Create(CRect(0, 0, 880, 260), &host_, 200009, WS_CHILD | WS_VISIBLE));
    grid_.SetPaneKind(kind);
    grid_.SetActionRow(-1);
    grid_.SetHeadInfo(heads_.data(), (int)heads_.size(), sizeof(Rec));
    grid_.SetDefaultCellType(RUNTIME_CLASS(CKR_DefGridCell));
    for (int c = 0; c < grid_.GetColumnCount(); ++c) grid_.SetCellType(0, c, RUNTIME_CLASS(CKR_HeadGridCell));
    grid_.SetSortColumn(-1);
    if (withRows)
      grid_.SetGridCtrlData(reinterpret_cast<char*>(rows_.data()), (int)rows_.size());
    else
      grid_.SetGridCtrlData(nullptr, 0);
    // Comes last, so that messages caused by the setup itself are not counted.
    host_.got.clear();
  }
  CPoint CellCentre(int row, int col) {
    RECT rc;
    EXPECT_TRUE(grid_.GetCellRect(row, col, &rc));
    return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  // Handles what is queued, and what that queued in turn (a menu's command, then what the command posts).
  void Drain() {
    // One marker only proves that messages queued before it are done; whatever their handlers post
    // lands behind it. Three rounds cover the longest chain used here: the click that opens the
    // menu, the menu's command, and the message this command posts.
    for (int i = 0; i < 3; ++i) {
      const int want = host_.drained + 1;
      host_.PostMessage(kDrain, 0, 0);
      ASSERT_TRUE(PumpUntil([&] { return host_.drained >= want; }, 5000));
    }
  }
  // The button flag goes with the press messages and not with the release, as in real mouse input.
  // The point is in the grid's client coordinates.
  void Post(UINT m, CPoint p) {
    grid_.PostMessage(m, m == WM_LBUTTONDBLCLK || m == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(p.x, p.y));
  }
  // Follows the order Windows uses, so the grid also sees an ordinary click first. That first
  // press is what moves the highlight to the row.
  void DoubleClick(CPoint p) {
    Post(WM_LBUTTONDOWN, p);
    Post(WM_LBUTTONUP, p);
    Post(WM_LBUTTONDBLCLK, p);
    Post(WM_LBUTTONUP, p);
    Drain();
  }
  // Counts all menus logged so far in the test and leaves out other modal windows such as message
  // boxes.
  int MenusShown() const {
    int n = 0;
    for (const ModalRecord& r : ModalLog()) n += r.kind == AFX_MODAL_MENU;
    return n;
  }

  GridHost host_;
  CKR_QueryGridCtrl grid_;
  std::vector<KRGRIDCTRL_HEAD> heads_;
  std::vector<Rec> rows_;
};

TEST_F(QueryGridTest, HeadingCellsDrawTheirRightAndBottomLinesInTheirOwnColour) {
  Make(1);
  const struct {
    CRuntimeClass* cell;
    COLORREF line;
  } cases[] = {{RUNTIME_CLASS(CKR_HeadGridCell), RGB(239, 239, 239)},
               {RUNTIME_CLASS(CKR_DarkHeadGridCell), RGB(152, 150, 151)}};
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  // Made from the screen and not from mem: a new memory DC holds a one-colour bitmap, and a bitmap
  // compatible with that would lose the colours tested here.
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 120, 40);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  for (const auto& c : cases) {
    ASSERT_TRUE(grid_.SetCellType(0, 1, c.cell));
    const CRect rect(10, 5, 90, 25);
    ::PatBlt(mem, 0, 0, 120, 40, WHITENESS);
    ASSERT_TRUE(grid_.GetCell(0, 1)->Draw(CDC::FromHandle(mem), 0, 1, rect, TRUE));
    // Right and bottom lie just outside a rectangle's area, so the lines are expected at x = 90
    // and y = 25. The canvas starts white, which neither line colour equals, so a line that was
    // not drawn fails.
    EXPECT_EQ(c.line, ::GetPixel(mem, rect.right, rect.top + 3)) << c.cell->m_lpszClassName;
    EXPECT_EQ(c.line, ::GetPixel(mem, rect.left + 3, rect.bottom)) << c.cell->m_lpszClassName;
  }
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
}

TEST_F(QueryGridTest, TypeCodeCellsReadBackThroughTheGrid) {
  Make(1);
  // Times are packed as digits: 93015 reads as 09:30:15. A kind or market outside its table comes
  // back as the raw byte, 5 as "\x05", and an unknown status or fill as its own character.
  struct Want {
    int row, col;
    std::string text;
  } wants[] = {
      {1, 0, "1"},           {3, 0, "3"},          {1, kColTime, "09:30:15"},  {2, kColTime, "10:15:00"},
      {1, kColKind, "买入"}, {2, kColKind, "卖出"}, {3, kColKind, "\x05"},       // outside the table: raw
      {1, kColStatus, "已报"}, {2, kColStatus, "部成"}, {3, kColStatus, "z"},
      {1, kColFill, "普通成交"}, {2, kColFill, "撤单成交"}, {3, kColFill, "9"},
      {1, kColMarket, "深A"}, {2, kColMarket, "沪A"}, {3, kColMarket, "\x09"},
      {1, kColKb, "1023 KB"}, {2, kColKb, "1.00 M"}, {3, kColKb, "5.00 G"},
      {1, kColQty, "300"},   {1, kColPrice, "9.123"}, {2, kColPrice, "11.850"}, {3, kColCode, "510050"},
      {0, kColKind, "类别"},
  };
  for (const Want& w : wants)
    EXPECT_EQ(w.text, std::string(grid_.GetItemText(w.row, w.col))) << w.row << "," << w.col;
  // The coded colours come with the paint.
  grid_.RedrawWindow();
  grid_.UpdateWindow();
  EXPECT_EQ(RGB(255, 0, 0), grid_.GetItemFgColour(1, kColKind));
  EXPECT_EQ(RGB(0, 186, 0), grid_.GetItemFgColour(2, kColKind));
  // Kind 5 has no entry of its own, so it is only required not to take the red of a buy.
  EXPECT_NE(RGB(255, 0, 0), grid_.GetItemFgColour(3, kColKind));
}

TEST_F(QueryGridTest, VirtualModeAsksTheGridForHeadingsAndFormattedFields) {
  Make(1);
  grid_.SetVirtualMode(TRUE);
  // The heading counts as a row, hence one more than the records.
  grid_.SetRowCount(1 + (int)rows_.size());
  struct Want {
    int row, col;
    const char* text;
    COLORREF back;
  } wants[] = {
      {0, kColKind, "类别", RGB(192, 190, 191)}, {1, 0, "1", RGB(239, 239, 239)},
      {1, kColTime, "09:30:15", RGB(239, 239, 239)}, {2, kColKb, "1.00 M", RGB(229, 221, 207)},
      {3, kColPrice, "2.500", RGB(239, 239, 239)},
  };
  for (const Want& w : wants) {
    GV_ITEM item;
    item.row = w.row;
    item.col = w.col;
    // Asks for text and background only. The expected backgrounds alternate, with rows 1 and 3 in
    // one shade and row 2 in another, and the heading has its own.
    item.mask = GVIF_TEXT | GVIF_BKCLR;
    ASSERT_TRUE(grid_.GetItem(&item));
    EXPECT_EQ(std::string(w.text), std::string(item.strText)) << w.row << "," << w.col;
    EXPECT_EQ(w.back, item.crBkClr) << w.row << "," << w.col;
  }
  grid_.RedrawWindow();
  grid_.UpdateWindow();  // every cell drawn through the display request and the owner's coded texts
}

TEST_F(QueryGridTest, RightClickMenuAndActionRow) {
  Make(1);
  // A value set beforehand makes the next check meaningful: 2 must still be there after the click
  // on the heading.
  grid_.SetActionRow(2);
  RightClick(grid_.m_hWnd, CellCentre(0, 3).x, CellCentre(0, 3).y);
  Drain();
  EXPECT_EQ(0, MenusShown()) << "no menu on the heading";
  EXPECT_EQ(2, grid_.GetActionRow());

  // Below the last row: the menu, and its command goes out with action row -1.
  AnswerMenu(32502);
  // y = 250 lies in the 260-high grid but below its three records, so the click hits no row.
  RightClick(grid_.m_hWnd, CellCentre(1, 3).x, 250);
  Drain();
  ASSERT_EQ(1, MenusShown());
  EXPECT_EQ("复制|刷新|撤单|全撤", ModalLog().back().text);
  EXPECT_EQ(-1, grid_.GetActionRow());
  ASSERT_EQ(1u, host_.got.size());
  EXPECT_EQ(32502u, host_.got[0].msg);
  EXPECT_EQ((WPARAM)-1, host_.got[0].w);

  // On a row: that row goes with every command but the copy.
  for (UINT id : {32501u, 32503u}) {
    // Emptied on each pass, since the host keeps adding and the check expects exactly one message.
    host_.got.clear();
    AnswerMenu(id);
    RightClick(grid_.m_hWnd, CellCentre(3, 4).x, CellCentre(3, 4).y);
    Drain();
    ASSERT_EQ(1u, host_.got.size()) << id;
    EXPECT_EQ(id, host_.got[0].msg);
    EXPECT_EQ(3u, host_.got[0].w);
    EXPECT_EQ(0, host_.got[0].l);
  }

  // Other kinds offer their own items.
  Make(2);
  AnswerMenu(32506);
  RightClick(grid_.m_hWnd, CellCentre(1, 3).x, CellCentre(1, 3).y);
  Drain();
  EXPECT_EQ("刷新|复制", ModalLog().back().text);
  ASSERT_EQ(1u, host_.got.size());
  EXPECT_EQ(32506u, host_.got[0].msg);
  EXPECT_EQ(1u, host_.got[0].w);
}

TEST_F(QueryGridTest, EnterAndDoubleClickPostForKindOneOnly) {
  for (int kind : {1, 2, 3, 4, 8}) {
    Make(kind);
    grid_.SetFocus();
    grid_.HighlightRow(2);
    PostKey(grid_.m_hWnd, VK_RETURN);
    // Drained before the double click, so the message from Enter is recorded first and the two can
    // be checked by position.
    Drain();
    DoubleClick(CellCentre(3, 5));
    if (kind != 1) {
      EXPECT_TRUE(host_.got.empty()) << kind;
      continue;
    }
    ASSERT_EQ(2u, host_.got.size());
    EXPECT_EQ(32502u, host_.got[0].msg);
    EXPECT_EQ(2u, host_.got[0].w);
    // Still 2 after the double click on row 3: Enter set the action row, while the double click
    // reports its row in its message and moves only the highlight.
    EXPECT_EQ(2, grid_.GetActionRow());
    EXPECT_EQ((UINT)WM_KRGRID_DBLCLK, host_.got[1].msg);
    EXPECT_EQ(3u, host_.got[1].w);
    EXPECT_EQ(5, host_.got[1].l);
    EXPECT_EQ(3, grid_.GetRowHighLight()) << "the press highlights its row";
  }
}

TEST_F(QueryGridTest, UpAndDownWrapAroundTheRows) {
  Make(1);
  // Key messages go to the grid's window. No row is highlighted yet, so the first Up goes to the
  // last row, 3; Down from there wraps to 1, and Up from 1 wraps back to 3.
  grid_.SetFocus();
  struct Step {
    UINT key;
    int want;
  } steps[] = {{VK_UP, 3}, {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_UP, 1}, {VK_UP, 3}, {VK_DOWN, 1}};
  for (const Step& s : steps) {
    PostKey(grid_.m_hWnd, s.key);
    Drain();
    EXPECT_EQ(s.want, grid_.GetRowHighLight());
    EXPECT_TRUE(grid_.IsCellSelected(s.want, 4)) << "the highlighted row shows selected";
  }
}

TEST_F(QueryGridTest, HeadingClicksSortAndPostTheKindsCommand) {
  Make(1);
  // A known state, column 1 descending, so that it can be seen that the click on column 0 changes
  // neither part.
  grid_.SetSortColumn(1);
  grid_.SetSortAscending(FALSE);
  // Reads the records from the grid's own data in their present order, independent of the texts on
  // screen.
  auto codes = [&] {
    char* recs = nullptr;
    int n = 0;
    grid_.GetGridData(recs, n);
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(reinterpret_cast<Rec*>(recs)[i].code);
    return v;
  };
  auto click = [&](int col) {
    Post(WM_LBUTTONDOWN, CellCentre(0, col));
    Post(WM_LBUTTONUP, CellCentre(0, col));
    Drain();
  };
  click(0);  // column 0 neither sorts nor posts
  EXPECT_TRUE(host_.got.empty());
  EXPECT_EQ(1, grid_.GetSortColumn());
  EXPECT_FALSE(grid_.GetSortAscending());

  click(kColQty);  // another column keeps the direction (descending)
  ASSERT_EQ(1u, host_.got.size());
  EXPECT_EQ(32501u, host_.got[0].msg);
  EXPECT_EQ(0u, host_.got[0].w);
  EXPECT_EQ(kColQty, grid_.GetSortColumn());
  EXPECT_FALSE(grid_.GetSortAscending());
  // By quantity 300, 200, 100 the codes run 600000, 510050, 000001. The next check confirms that
  // the displayed text moved with the data.
  EXPECT_EQ((std::vector<std::string>{"600000", "510050", "000001"}), codes());
  EXPECT_EQ("600000", std::string(grid_.GetItemText(1, kColCode)));

  click(kColQty);  // the same column reverses
  EXPECT_TRUE(grid_.GetSortAscending());
  EXPECT_EQ((std::vector<std::string>{"000001", "510050", "600000"}), codes());

  Make(3);
  // The new grid starts with no sort column, and Make has emptied the record, so the single
  // message below comes from this click.
  grid_.SetSortColumn(1);
  click(kColQty);
  ASSERT_EQ(1u, host_.got.size());
  EXPECT_EQ(32507u, host_.got[0].msg);
  Make(7);  // a kind without a table row sorts but posts nothing
  click(kColQty);
  EXPECT_TRUE(host_.got.empty());
}

TEST_F(QueryGridTest, CopyPutsEveryCellWithATabAndNothingForAnEmptyGrid) {
  // Must come before Make, which passes heads_ to the grid.
  heads_.resize(3);  // 序 时间 类别
  Make(1);
  AnswerMenu(32500);
  RightClick(grid_.m_hWnd, CellCentre(1, 1).x, CellCentre(1, 1).y);
  Drain();
  ASSERT_EQ(1u, g_clip.size());
  // The tab follows each cell, the last in a line included, and each line ends with \r\n. The
  // heading line is copied too, and the unknown kind goes out as its raw byte.
  EXPECT_EQ("序\t时间\t类别\t\r\n1\t09:30:15\t买入\t\r\n2\t10:15:00\t卖出\t\r\n3\t14:00:01\t\x05\t\r\n", g_clip[0]);
  EXPECT_TRUE(host_.got.empty()) << "the copy is the grid's own";

  Make(1, false);
  AnswerMenu(32500);
  // A fixed point, because without records there is no row whose cell centre could be used.
  RightClick(grid_.m_hWnd, 40, 200);
  Drain();
  EXPECT_EQ(1u, g_clip.size()) << "an empty grid copies nothing";
}

}  // namespace

// The strategy builder's form: 464-byte order rows whose side, state and price type read as its table gives
// them, its menus, the unsorted columns and the clicks it posts.
TEST_F(QueryGridTest, BuilderFormTextsMenusSortAndClicks) {
  // Zeroed, so that only the fields set below carry values and the rest of the 464 bytes reads as
  // nothing.
  std::vector<char> orders(3 * 464, 0);
  struct Order {
    int side;
    char openClose, covered, state;
    int priceType;
    int64_t price;
  } src[] = {{1, '0', '0', '2', 0, 5000}, {2, '0', '1', '8', 6, 0}, {2, '1', '0', 'z', 3, 4200}};
  for (int i = 0; i < 3; ++i) {
    char* r = orders.data() + i * 464;
    // Copied bytewise because offset 334 is not aligned for an int. These offsets must agree with
    // the heads further down.
    std::memcpy(r + 334, &src[i].side, 4);
    r[338] = src[i].openClose;
    r[339] = src[i].covered;
    r[333] = src[i].state;
    std::memcpy(r + 340, &src[i].priceType, 4);
    std::memcpy(r + 360, &src[i].price, 8);
  }
  KRGRIDCTRL_HEAD price = Head("委托价格", 31009, 360, 8, 4);
  // This is the one column with its own id. The expected texts show what it does: price type 0
  // prints the price, 5000 as 0.5000, while types 6 and 3 print their names, even though the third
  // order has a price of 4200.
  price.nId = 31025;
  std::vector<KRGRIDCTRL_HEAD> heads = {Head("撤", 31010, 0, 0), Head("类别", 31023, 334, 4),
                                        Head("状态", 31013, 333, 1), price, Head("序号", 31000, 0, 0)};
  auto make = [&](int kind) {
    if (grid_.m_hWnd) grid_.DestroyWindow();
    ASSERT_TRUE(grid_.Create(CRect(0, 0, 880, 260), &host_, 200009, WS_CHILD | WS_VISIBLE));
    grid_.SetBuilderTable(TRUE);
    grid_.SetPaneKind(kind);
    grid_.SetHeadInfo(heads.data(), (int)heads.size(), 464);
    grid_.SetSortColumn(-1);
    grid_.SetGridCtrlData(orders.data(), 3);
    host_.got.clear();
  };
  make(3);
  // The heading row takes the heading cell class; a grid without rows takes nothing.
  ASSERT_EQ(1, SetHeadCellType(&grid_, RUNTIME_CLASS(CKR_HeadGridCell)));
  for (int c = 0; c < grid_.GetColumnCount(); ++c)
    EXPECT_TRUE(grid_.GetCell(0, c)->IsKindOf(RUNTIME_CLASS(CKR_HeadGridCell))) << c;
  EXPECT_FALSE(grid_.GetCell(1, 1)->IsKindOf(RUNTIME_CLASS(CKR_HeadGridCell)));
  CKR_QueryGridCtrl bare;
  // A grid that was never created and a null pointer both return 0, so the function can be called
  // before there is anything to style.
  EXPECT_EQ(0, SetHeadCellType(&bare, RUNTIME_CLASS(CKR_HeadGridCell)));
  EXPECT_EQ(0, SetHeadCellType(nullptr, RUNTIME_CLASS(CKR_HeadGridCell)));
  struct Want {
    int row, col;
    const char* text;
  } wants[] = {{1, 1, "买开"}, {2, 1, "    备开"}, {3, 1, "    卖平"}, {1, 2, "已报"}, {2, 2, "已成"}, {3, 2, ""},
               {1, 3, "0.5000"}, {2, 3, "市价FOK"}, {3, 3, "本方最优"}};
  // The grid is painted before texts and colours are compared. Here an unknown state, 'z', gives
  // an empty text and not the raw character that the ordinary table shows.
  grid_.RedrawWindow();
  grid_.UpdateWindow();
  for (const Want& w : wants)
    EXPECT_EQ(std::string(w.text), std::string(grid_.GetItemText(w.row, w.col))) << w.row << "," << w.col;
  EXPECT_EQ(RGB(255, 0, 0), grid_.GetItemFgColour(1, 1));
  EXPECT_EQ(RGB(0, 128, 0), grid_.GetItemFgColour(2, 1));

  // Kind 3: its menu; a header click on the last column leaves the order, on another it sorts and posts nothing.
  AnswerMenu(32507);
  RightClick(grid_.m_hWnd, CellCentre(2, 1).x, CellCentre(2, 1).y);
  Drain();
  EXPECT_EQ("复制|刷新", ModalLog().back().text);
  ASSERT_EQ(1u, host_.got.size());
  EXPECT_EQ(32507u, host_.got[0].msg);
  EXPECT_EQ(2u, host_.got[0].w);
  host_.got.clear();
  // Column 4 is the row number, and a click on its heading leaves the sort column at -1. The click
  // on column 2 then shows that sorting works at all for this kind.
  Click(grid_.m_hWnd, CellCentre(0, 4).x, CellCentre(0, 4).y);
  Drain();
  EXPECT_EQ(-1, grid_.GetSortColumn());
  Click(grid_.m_hWnd, CellCentre(0, 2).x, CellCentre(0, 2).y);
  Drain();
  EXPECT_EQ(2, grid_.GetSortColumn());
  EXPECT_TRUE(host_.got.empty());

  // Kind 1: column 0 does not sort; a click in it and a double click elsewhere post the row click.
  make(1);
  Click(grid_.m_hWnd, CellCentre(0, 0).x, CellCentre(0, 0).y);
  Drain();
  EXPECT_EQ(-1, grid_.GetSortColumn());
  AnswerMenu(32504);
  RightClick(grid_.m_hWnd, CellCentre(3, 2).x, CellCentre(3, 2).y);
  Drain();
  EXPECT_EQ("复制|刷新|撤单|全撤|追单|全追", ModalLog().back().text);
  // The menu command answered above has been recorded as well and would spoil the count for the
  // next click.
  host_.got.clear();
  Click(grid_.m_hWnd, CellCentre(2, 0).x, CellCentre(2, 0).y);
  Drain();
  ASSERT_EQ(1u, host_.got.size());
  EXPECT_EQ((UINT)WM_KRGRID_ROWCLICK, host_.got[0].msg);
  EXPECT_EQ(2, grid_.GetActionRow());
  host_.got.clear();
  DoubleClick(CellCentre(3, 2));
  // Exactly one message, although a double click contains two presses: a plain press outside
  // column 0 posts nothing.
  ASSERT_EQ(1u, host_.got.size());
  EXPECT_EQ((UINT)WM_KRGRID_ROWCLICK, host_.got[0].msg);
  EXPECT_EQ(3, grid_.GetActionRow());

  // Kind 4: a double click outside column 0 opens the row; in column 0 nothing.
  make(4);
  // Tried in column 0 first, while the record is empty, so the one message counted afterwards must
  // come from column 3.
  DoubleClick(CellCentre(1, 0));
  EXPECT_TRUE(host_.got.empty());
  DoubleClick(CellCentre(1, 3));
  ASSERT_EQ(1u, host_.got.size());
  EXPECT_EQ((UINT)WM_KRGRID_ROWOPEN, host_.got[0].msg);
  EXPECT_EQ(1, grid_.GetActionRow());
}
