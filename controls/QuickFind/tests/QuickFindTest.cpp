// QuickFind: the search edit of kind 3 in a window, over code tables served by a small fake of the market
// data layer (two servers, the option code list 1012 and the stock code list 1010). Keys and characters are
// posted so they pass the message loop's filters as the user's would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodeRows.h"
#include "KrAfxPlace.h"
#include "KrQuickFind.h"
#include "KrQuoteStore.h"
#include "KrWindowTest.h"

namespace {

struct FakeTables {
  std::vector<CKRDCM_struOptionMarketCode> options;
  std::vector<CKRDCM_struStockMarketCode> stocks;
  int serverCalls = 0;
  int optionHandle = 2;  // the option market server's handle; 0: the layer has none (yet)
  static FakeTables* me;

  static int Servers(CKRRADorivuServerAccountInfo*& entries, int& count, int handle) {
    ++me->serverCalls;
    if (handle != 0) return -1;
    count = me->optionHandle > 0 ? 2 : 1;
    entries = new CKRRADorivuServerAccountInfo[2];
    entries[0] = {1, KRRADORIVU_STOCK};
    entries[1] = {me->optionHandle, KRRADORIVU_OPTION};
    return 0;
  }
  template <class T>
  static int CopyOut(const std::vector<T>& table, char*& rows, int& count) {
    if (table.empty()) {
      delete[] rows;
      rows = nullptr;
      count = 0;
      return -1;
    }
    delete[] rows;
    count = (int)table.size();
    rows = new char[table.size() * sizeof(T) + 10]();
    memcpy(rows, table.data(), table.size() * sizeof(T));
    return 0;
  }
  static int Read(int handle, int kind, char*& rows, int& count, int, char*, int, int) {
    if (handle == me->optionHandle && kind == 1012) return CopyOut(me->options, rows, count);
    if (handle == 1 && kind == 1010) return CopyOut(me->stocks, rows, count);
    return -1;
  }
  static int Send(int, char*, char*, char*, char*, char*, char*) { return -1; }
};
FakeTables* FakeTables::me = nullptr;

struct Pick {
  std::string code;
  LPARAM market;
};

class CSearchHost : public CWnd {
 public:
  std::vector<Pick> picks;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_KRSEARCH_PICK) picks.push_back({w ? (const char*)w : "", l});
    return CWnd::WindowProc(m, w, l);
  }
};

class QuickFindTest : public KrWindowTest {
 protected:
  FakeTables tables;
  CSearchHost host;
  CKR_SmartSearchEdit edit;
  CButton other;
  CKR_DropDownWnd* drop = nullptr;

  void SetUp() override {
    KrWindowTest::SetUp();
    tables.options = {Option("10000001", "50ETF购3月2500"), Option("10000002", "50ETF购3月2550"),
                      Option("10000003", "50ETF沽3月2500"), Option("10000104", "50ETF购6月2500")};
    tables.stocks = {Stock("600000", "浦发银行", 1), Stock("159915", "创业板ETF", 0), Stock("600036", "招商银行", 1),
                     Stock("000001", "平安银行", 0)};
    FakeTables::me = &tables;
    static const KR_MarketCalls calls = {&FakeTables::Servers, &FakeTables::Read, &FakeTables::Send};
    KR_QuickFindSetMarketCalls(&calls);
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    ASSERT_TRUE(host.CreateEx(0, cls, "代码查找", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 560, 360,
                              nullptr, nullptr));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(20, 20, 160, 44), &host, 1001));
    ASSERT_TRUE(other.Create("确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(300, 20, 380, 44), &host, 1002));
    EXPECT_EQ(0, edit.OnCreate_Drop(KR_SEARCH_BOTH));
    drop = edit.GetDropDown();
    ASSERT_TRUE(drop && drop->m_hWnd);
    EXPECT_FALSE(IsVisible(drop->m_hWnd));
    host.SetForegroundWindow();
    edit.SetFocus();
    // The pop-up loads both tables on its timer.
    ASSERT_TRUE(PumpUntil([&] { return drop->GetOptionCount() == 4 && drop->GetStockCount() == 4; }));
  }
  void TearDown() override {
    host.DestroyWindow();
    KR_QuickFindSetMarketCalls(nullptr);
    KrWindowTest::TearDown();
  }
  bool Shown() { return IsVisible(drop->m_hWnd) && edit.GetTipShowState() == 1; }
  void Clear() {
    edit.SetEditText("", -1);
    edit.SetFocus();
  }
  void Type(const char* text) {
    TypeText(edit.m_hWnd, text);
    std::string want = std::string(TextOf(edit.m_hWnd)) + text;
    ASSERT_TRUE(PumpUntil([&] { return std::string(TextOf(edit.m_hWnd)) == want; })) << text;
  }
  // Handles everything queued now, and what that queued in turn.
  static void Drain() {
    PumpUntil([] { return false; }, 0);
  }
  void Key(HWND h, UINT vk) {
    PostKey(h, vk);
    Drain();
  }
  std::vector<std::string> ListCodes() {
    std::vector<std::string> out;
    for (int i = 0; i < drop->GetRowCount(); ++i) out.push_back(std::string(drop->GetRows()[i].szOptionCode, 8).c_str());
    return out;
  }
};

TEST_F(QuickFindTest, TypingOpensTheListUnderTheEditAndEnterPicksOnce) {
  Type("1");
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  CRect er, dr;
  edit.GetWindowRect(&er);
  drop->GetWindowRect(&dr);
  EXPECT_EQ(er.left, dr.left);
  EXPECT_EQ(er.bottom, dr.top);
  EXPECT_EQ(265, dr.Width());
  EXPECT_EQ(197, dr.Height());
  EXPECT_EQ((std::vector<std::string>{"10000001", "10000002", "10000003", "10000104", "159915"}), ListCodes());
  CKR_SpecialGridCtrl& grid = drop->GetGrid();
  EXPECT_EQ(6, grid.GetRowCount());
  // Cells: the code, the name, the market's name.
  grid.UpdateWindow();
  EXPECT_STREQ("10000002", grid.GetItemText(2, 0));
  EXPECT_STREQ("创业板ETF", grid.GetItemText(5, 1));
  EXPECT_STREQ("代码", grid.GetItemText(0, 0));
  EXPECT_TRUE(host.picks.empty());

  Type("0");  // narrows
  EXPECT_EQ((std::vector<std::string>{"10000001", "10000002", "10000003", "10000104"}), ListCodes());
  grid.UpdateWindow();
  CreateDirectoryA("screenshots", nullptr);
  EXPECT_TRUE(SaveScreenshot(host.m_hWnd, "screenshots\\quickfind-dropdown.png"));

  // Down, Up and their wrapping.
  struct {
    UINT vk;
    int row;
  } moves[] = {{VK_DOWN, 1}, {VK_UP, 4}, {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_UP, 1},
               {VK_UP, 4},   {VK_UP, 3}, {VK_DOWN, 4}, {VK_DOWN, 1}, {VK_DOWN, 2}};
  for (const auto& m : moves) {
    Key(edit.m_hWnd, m.vk);
    EXPECT_EQ(m.row, grid.GetRowHighLight()) << m.vk;
    EXPECT_STREQ("10", TextOf(edit.m_hWnd));  // the keys never reach the edit's text
  }
  grid.UpdateWindow();
  CreateDirectoryA("screenshots", nullptr);
  EXPECT_TRUE(SaveScreenshot(host.m_hWnd, "screenshots\\quickfind-highlight.png"));

  Key(edit.m_hWnd, VK_RETURN);
  ASSERT_EQ(1u, host.picks.size());
  EXPECT_EQ("10000002", host.picks[0].code);
  EXPECT_EQ(1, host.picks[0].market);
  EXPECT_STREQ("10000002", TextOf(edit.m_hWnd));
  EXPECT_STREQ("50ETF购3月2550", edit.GetName());
  EXPECT_EQ(1, edit.GetMarketType());
  EXPECT_FALSE(IsVisible(drop->m_hWnd));
  EXPECT_EQ(0, edit.GetTipShowState());
  int s = -1, e = -1;
  edit.GetSel(s, e);
  EXPECT_EQ(0, s);
  EXPECT_EQ(8, e);
  EXPECT_EQ(edit.m_hWnd, ::GetFocus());
  Drain();
  EXPECT_EQ(1u, host.picks.size());  // the key's later messages pick nothing more
}

TEST_F(QuickFindTest, DoubleClickPicksARow) {
  Type("6");
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  EXPECT_EQ((std::vector<std::string>{"600000", "600036"}), ListCodes());
  CKR_SpecialGridCtrl& grid = drop->GetGrid();
  grid.UpdateWindow();
  // The header row does not pick.
  CRect head;
  grid.GetCellRect(0, 0, &head);
  LPARAM hp = MAKELPARAM(head.CenterPoint().x, head.CenterPoint().y);
  ::PostMessageA(grid.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, hp);
  Drain();
  EXPECT_TRUE(host.picks.empty());
  CRect cell;
  ASSERT_TRUE(grid.GetCellRect(2, 1, &cell));
  LPARAM lp = MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y);
  ::PostMessageA(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lp);
  ::PostMessageA(grid.m_hWnd, WM_LBUTTONUP, 0, lp);
  ::PostMessageA(grid.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, lp);
  ::PostMessageA(grid.m_hWnd, WM_LBUTTONUP, 0, lp);
  ASSERT_TRUE(PumpUntil([&] { return !host.picks.empty() && !IsVisible(drop->m_hWnd); }));
  // A six-character stock code tells the parent as it is written.
  ASSERT_EQ(1u, host.picks.size());
  EXPECT_EQ("600036", host.picks[0].code);
  EXPECT_EQ(1, host.picks[0].market);
  EXPECT_STREQ("600036", TextOf(edit.m_hWnd));
  EXPECT_STREQ("招商银行", edit.GetName());
  EXPECT_EQ(edit.m_hWnd, ::GetFocus());
}

TEST_F(QuickFindTest, CompletedCodesTellTheParentAtOnce) {
  // The sixth character of a stock code, with the market of the last pick.
  edit.SetMarketType(1);
  Type("60003");
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  EXPECT_TRUE(host.picks.empty());
  Type("6");
  ASSERT_EQ(1u, host.picks.size());
  EXPECT_EQ("600036", host.picks[0].code);
  EXPECT_EQ(1, host.picks[0].market);

  // An eight-character option code with one match: told with that code's market, the list closes.
  Clear();
  host.picks.clear();
  edit.SetMarketType(5);
  Type("1000010");  // the sixth character already tells (a stock list is searched too)
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  Type("4");
  ASSERT_EQ(2u, host.picks.size());
  EXPECT_EQ("100001", host.picks[0].code);
  EXPECT_EQ("10000104", host.picks[1].code);
  EXPECT_EQ(1, host.picks[1].market);
  EXPECT_FALSE(IsVisible(drop->m_hWnd));
  EXPECT_EQ(0, edit.GetTipShowState());
  EXPECT_EQ(0, edit.GetMarketType());
  int s = -1, e = -1;
  edit.GetSel(s, e);
  EXPECT_EQ(0, s);
  EXPECT_EQ(8, e);

  // Eight characters with no matching code: told with market -1.
  Clear();
  host.picks.clear();
  edit.SetEditText("1000099", -1);
  edit.SetSel(7, 7);
  Type("9");
  ASSERT_EQ(1u, host.picks.size());
  EXPECT_EQ("10000999", host.picks[0].code);
  EXPECT_EQ(-1, host.picks[0].market);
}

// Characters that reach the edit while no window of its thread has the focus (another program took it as they
// came, before the first or after the list had shown): the list stays hidden, yet its rows follow the text and
// the completed code is told with its own market.
TEST_F(QuickFindTest, CodesCompletedWithoutTheFocusAreToldByTheirOwnRow) {
  const struct {
    const char* before;  // typed while the edit has the focus
    const char* after;   // typed after the focus went away
  } cases[] = {{"", "10000002"}, {"1000000", "3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    Clear();
    host.picks.clear();
    if (*c.before) {
      Type(c.before);
      ASSERT_EQ(3u, ListCodes().size()) << "the rows of the first characters";
    }
    ::SetFocus(nullptr);
    ASSERT_EQ(nullptr, ::GetFocus());
    Type(c.after);
    ASSERT_FALSE(host.picks.empty()) << "the completed code told";
    const std::string code = std::string(c.before) + c.after;
    EXPECT_EQ(code, host.picks.back().code);
    EXPECT_EQ(1, host.picks.back().market) << "its row's market, not the unknown one";
    EXPECT_EQ(std::vector<std::string>{code}, ListCodes());
  }
}

TEST_F(QuickFindTest, ClearingEscapeBackspaceAndTheSilentText) {
  Type("15");
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  // Clearing hides the list and tells nobody.
  edit.SetWindowText("");
  EXPECT_FALSE(IsVisible(drop->m_hWnd));
  EXPECT_EQ(0, edit.GetTipShowState());
  EXPECT_TRUE(host.picks.empty());

  // From the list, Backspace gives the focus back without deleting; Escape closes the list.
  Type("1");
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  CKR_SpecialGridCtrl& grid = drop->GetGrid();
  grid.SetFocus();
  EXPECT_TRUE(Shown());  // the focus went into the list: it stays open
  Key(grid.m_hWnd, VK_BACK);
  EXPECT_EQ(edit.m_hWnd, ::GetFocus());
  EXPECT_STREQ("1", TextOf(edit.m_hWnd));
  // Whether the list stays open depends on how the focus travelled back; its state agrees either way.
  EXPECT_EQ(IsVisible(drop->m_hWnd), edit.GetTipShowState() == 1);
  Type("5");
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  grid.SetFocus();
  Key(grid.m_hWnd, VK_ESCAPE);
  EXPECT_EQ(edit.m_hWnd, ::GetFocus());
  EXPECT_FALSE(IsVisible(drop->m_hWnd));
  EXPECT_EQ(0, edit.GetTipShowState());
  EXPECT_TRUE(host.picks.empty());
  // Escape in the edit closes an open list too.
  Type("0");
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  Key(edit.m_hWnd, VK_ESCAPE);
  EXPECT_FALSE(IsVisible(drop->m_hWnd));
  EXPECT_EQ(edit.m_hWnd, ::GetFocus());

  // The owner's silent text: no search, no notice; the next change is an ordinary one again.
  host.picks.clear();
  edit.SetEditText("600000", -1);
  EXPECT_STREQ("600000", TextOf(edit.m_hWnd));
  EXPECT_EQ(0, edit.GetIsMsgChangeEdit());
  EXPECT_FALSE(IsVisible(drop->m_hWnd));
  EXPECT_TRUE(host.picks.empty());
  edit.SetEditText("600036", 0);
  ASSERT_EQ(1u, host.picks.size());
}

TEST_F(QuickFindTest, AfterLosingTheFocusTheNextClickSelectsAll) {
  Type("60");
  ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
  // The pointer resting over the list (no button down) is no click into it.
  RECT drc;
  ::GetWindowRect(drop->m_hWnd, &drc);
  ::SetCursorPos((drc.left + drc.right) / 2, (drc.top + drc.bottom) / 2);
  other.SetFocus();  // the focus leaves for another control: the list closes, the focus stays there
  EXPECT_FALSE(IsVisible(drop->m_hWnd));
  EXPECT_EQ(0, edit.GetTipShowState());
  EXPECT_EQ(other.m_hWnd, ::GetFocus());
  EXPECT_EQ(1, CKR_SmartSearchEdit::GetSelectAllOnClick());
  edit.SetSel(1, 1);
  Click(edit.m_hWnd, 5, 5);
  ASSERT_TRUE(PumpUntil([&] { return CKR_SmartSearchEdit::GetSelectAllOnClick() == 0; }));
  Drain();
  EXPECT_EQ(edit.m_hWnd, ::GetFocus());
  int s = -1, e = -1;
  edit.GetSel(s, e);
  EXPECT_EQ(0, s);
  EXPECT_EQ(2, e);
  EXPECT_FALSE(IsVisible(drop->m_hWnd));
  // The next click is an ordinary one.
  Click(edit.m_hWnd, 5, 5);
  Drain();
  edit.GetSel(s, e);
  EXPECT_EQ(s, e);
}

// The grid's cells: texts by type code, market names through OnUpdateItem, heads that do not fit.
TEST_F(QuickFindTest, GridCellsByHead) {
  CKR_SpecialGridCtrl grid;
  grid.InitGridAppearance();
  ASSERT_TRUE(grid.Create(CRect(20, 60, 520, 200), &host, 1003, WS_CHILD | WS_VISIBLE));
  grid.SetVirtualMode(TRUE);
  KRGRIDCTRL_HEAD heads[6];
  auto set = [](KRGRIDCTRL_HEAD& h, const char* title, int type, int offset, int size) {
    strncpy(h.szTitle, title, sizeof h.szTitle - 1);
    h.nType = type;
    h.nOffset = offset;
    h.nSize = size;
    h.nWidth = 80;
    h.nAlign = 1;
  };
  set(heads[0], "序号", 31000, 0, 0);
  set(heads[1], "时间", 31001, 0, 4);
  set(heads[2], "市场", KR_GRIDTYPE_MARKETNAME, 4, 4);
  set(heads[3], "过大", 31006, 0, 2000);  // larger than a field may be
  set(heads[4], "越界", 31006, 8, 16);    // passes the record's end
  set(heads[5], "数量", 31008, 0, 4);
  ASSERT_EQ(0, grid.SetHeadInfo(heads, 6, 12));
  struct Rec {
    int32_t a, market, c;
  } recs[] = {{93005, 7, 0}, {1024, 2, 0}, {500, 1, 0}};
  grid.SetGridCtrlData((char*)recs, 3);
  EXPECT_STREQ("时间", grid.GetItemText(0, 1));
  EXPECT_STREQ("1", grid.GetItemText(1, 0));
  EXPECT_STREQ("09:30:05", grid.GetItemText(1, 1));
  EXPECT_STREQ("", grid.GetItemText(1, 3));
  EXPECT_STREQ("", grid.GetItemText(1, 4));
  EXPECT_STREQ("1.00 M", grid.GetItemText(2, 5));
  EXPECT_STREQ("500 KB", grid.GetItemText(3, 5));
  struct {
    int row;
    std::string text;
  } markets[] = {{1, "深市"}, {3, "沪A"}, {2, std::string("\x02\0\0\0", 4).c_str()}};
  for (const auto& m : markets) {
    CString text = grid.GetItemText(m.row, 2);
    unsigned long fg = 0, bk = 0, state = 0;
    unsigned int fmt = 0;
    LOGFONTA lf = {};
    LOGFONTA* font = &lf;
    EXPECT_EQ(0, grid.OnUpdateItem(m.row, 2, text, fg, bk, fmt, font, state));
    EXPECT_EQ(m.text, std::string(text)) << m.row;
  }
  CString head = "x";
  unsigned long fg = 0, bk = 0, state = 0;
  unsigned int fmt = 0;
  LOGFONTA* font = nullptr;
  EXPECT_EQ(-1, grid.OnUpdateItem(0, 2, head, fg, bk, fmt, font, state));  // the header row is left alone
  // Three rows, none highlighted: Up goes to the last, Down then wraps to the first.
  grid.MoveHighLight(-1);
  EXPECT_EQ(3, grid.GetRowHighLight());
  grid.MoveHighLight(1);
  EXPECT_EQ(1, grid.GetRowHighLight());
  grid.SetGridCtrlData(nullptr, 0);
  EXPECT_EQ(-1, grid.GetRowHighLight());
  grid.MoveHighLight(1);
  EXPECT_EQ(-1, grid.GetRowHighLight());
  grid.DestroyWindow();
}

// The owner-list kind's grid: the query grid's coded texts, its own two market names, red only for a buy,
// doubles near zero as "0.00" (a loss keeps its sign), every data row on the grid's background.
TEST_F(QuickFindTest, OwnerListCellsCodedTextsAndColours) {
  CKR_SmartSearchEdit owner;
  ASSERT_TRUE(owner.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(20, 60, 160, 84), &host, 1004));
  EXPECT_EQ(0, owner.OnCreate_Drop(KR_SEARCH_OWNER_STOCK));
  ASSERT_TRUE(owner.GetDropDown() && owner.GetDropDown()->m_hWnd);
  CKR_SpecialGridCtrl& grid = owner.GetDropDown()->GetGrid();
  struct Rec {
    double ratio;
    int32_t kind, market;
    char status, fill, pad[6];
  };
  KRGRIDCTRL_HEAD heads[5];
  auto set = [](KRGRIDCTRL_HEAD& h, const char* title, int type, int offset, int size, int decimals) {
    strncpy(h.szTitle, title, sizeof h.szTitle - 1);
    h.nType = type;
    h.nOffset = offset;
    h.nSize = size;
    h.nDecimals = decimals;
    h.nWidth = 60;
    h.nAlign = 1;
  };
  set(heads[0], "比例", 31004, 0, 8, 2);
  set(heads[1], "类别", 31011, 8, 4, 0);
  set(heads[2], "市场", KR_GRIDTYPE_MARKETNAME, 12, 4, 0);
  set(heads[3], "状态", 31012, 16, 1, 0);
  set(heads[4], "成交", 31014, 17, 1, 0);
  ASSERT_EQ(0, grid.SetHeadInfo(heads, 5, (int)sizeof(Rec)));
  Rec recs[] = {{0.00004, 1, 0, '8', '0', {}},  {-0.00004, 2, 1, '2', '1', {}}, {-1.5, 11, 2, 'z', '2', {}},
                {0.00005, 13, 7, '6', 'x', {}}, {2.345, 99, 1, '9', '0', {}}};
  grid.SetGridCtrlData((char*)recs, 5);
  const unsigned long kRed = RGB(255, 0, 0), kInk = RGB(1, 2, 3);
  struct Want {
    const char* ratio;
    std::string kind, market, status, fill;
    unsigned long kindInk;
  } want[] = {{"0.00", "买入", "深A", "已成", "普通成交", kRed},
              {"0.00", "卖出", "沪A", "已报", "撤单成交", kInk},
              {"-1.50", "融资买入", std::string("\x02\0\0\0", 4).c_str(), "z", "废单成交", kInk},
              {"0.00", "买券还券", std::string("\x07\0\0\0", 4).c_str(), "已撤", "x", kInk},
              {"2.35", std::string("\x63\0\0\0", 4).c_str(), "沪A", "废单", "普通成交", kInk}};
  for (int i = 0; i < 5; ++i) {
    const int row = i + 1;
    GV_ITEM item;
    item.row = row;
    item.col = 0;
    item.mask = GVIF_TEXT | GVIF_BKCLR;
    ASSERT_TRUE(grid.GetItem(&item));
    EXPECT_EQ(want[i].ratio, std::string(item.strText)) << row;
    EXPECT_EQ(RGB(239, 239, 239), item.crBkClr) << row;  // no alternating rows
    const std::string* texts[] = {&want[i].kind, &want[i].market, &want[i].status, &want[i].fill};
    for (int col = 1; col <= 4; ++col) {
      CString text = grid.GetItemText(row, col);
      unsigned long fg = kInk, bk = 0, state = 0;
      unsigned int fmt = 0;
      LOGFONTA lf = {};
      LOGFONTA* font = &lf;
      ASSERT_EQ(0, grid.OnUpdateItem(row, col, text, fg, bk, fmt, font, state));
      EXPECT_EQ(*texts[col - 1], std::string(text)) << row << "," << col;
      EXPECT_EQ(col == 1 ? want[i].kindInk : kInk, fg) << row << "," << col;
    }
  }
  // Without data the grid leaves the cells alone.
  grid.SetGridCtrlData(nullptr, 0);
  CString text = "x";
  unsigned long fg = 0, bk = 0, state = 0;
  unsigned int fmt = 0;
  LOGFONTA* font = nullptr;
  EXPECT_EQ(-1, grid.OnUpdateItem(1, 1, text, fg, bk, fmt, font, state));
  owner.DestroyWindow();
}

// The owner-list kind: the focus leaving the edit hides the list but keeps the shown state; Down brings the
// hidden list back with the focus in it, and the focus going into the list keeps it shown.
TEST_F(QuickFindTest, OwnerListKeepsItsShownStateWhenTheFocusLeaves) {
  CKR_SmartSearchEdit owner;
  ASSERT_TRUE(owner.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(20, 60, 160, 84), &host, 1004));
  EXPECT_EQ(0, owner.OnCreate_Drop(KR_SEARCH_OWNER_STOCK));
  CKR_DropDownWnd* list = owner.GetDropDown();
  ASSERT_TRUE(list && list->m_hWnd);
  const CKRDCM_struStockMarketCode codes[] = {Stock("600000", "浦发银行", 1), Stock("000001", "平安银行", 0),
                                              Stock("600036", "招商银行", 1)};
  list->SetCodeList(codes, 3);
  owner.SetFocus();
  TypeText(owner.m_hWnd, "60");
  ASSERT_TRUE(PumpUntil([&] { return std::string(TextOf(owner.m_hWnd)) == "60"; }));
  ASSERT_TRUE(PumpUntil([&] { return IsVisible(list->m_hWnd); }));
  EXPECT_EQ(1, owner.GetTipShowState());
  EXPECT_EQ(2, list->GetGrid().GetRowCount() - list->GetGrid().GetFixedRowCount());

  // Away to another control: hidden, the state kept, the focus where it went.
  other.SetFocus();
  Drain();
  EXPECT_EQ(other.m_hWnd, ::GetFocus());
  EXPECT_FALSE(IsVisible(list->m_hWnd));
  EXPECT_EQ(1, owner.GetTipShowState());
  EXPECT_TRUE(host.picks.empty());

  // Back in the edit the search goes on: Down brings the list back and puts the focus in it (the list stays
  // shown), first row highlighted.
  owner.SetFocus();
  Drain();
  EXPECT_FALSE(IsVisible(list->m_hWnd));
  Key(owner.m_hWnd, VK_DOWN);
  EXPECT_TRUE(IsVisible(list->m_hWnd));
  EXPECT_EQ(list->GetGrid().m_hWnd, ::GetFocus());
  EXPECT_EQ(list->GetGrid().GetFixedRowCount(), list->GetGrid().GetRowHighLight());
  EXPECT_EQ(1, owner.GetTipShowState());

  // The completed code clears it all.
  owner.SetFocus();
  TypeText(owner.m_hWnd, "0036");
  ASSERT_TRUE(PumpUntil([&] { return std::string(TextOf(owner.m_hWnd)) == "600036"; }));
  EXPECT_FALSE(IsVisible(list->m_hWnd));
  EXPECT_EQ(0, owner.GetTipShowState());
  EXPECT_TRUE(host.picks.empty());
  owner.DestroyWindow();
}

// A box whose list was just made: the search edit and its list, of the order boxes' option kind.
struct FreshBox {
  CKR_SmartSearchEdit edit;
  CKR_DropDownWnd* drop = nullptr;
  bool Open(CWnd& host, const CRect& rc, int kind = KR_SEARCH_OPTION) {
    if (!edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rc, &host, 1003)) return false;
    edit.OnCreate_Drop(kind);
    drop = edit.GetDropDown();
    edit.SetFocus();
    return drop && drop->m_hWnd;
  }
};

TEST_F(QuickFindTest, ACodeTypedTheMomentItsBoxOpensIsTakenWithItsMarket) {
  // No wait for any timer: the characters are typed as soon as the list exists.
  FreshBox box;
  ASSERT_TRUE(box.Open(host, CRect(20, 60, 160, 84)));
  TypeText(box.edit.m_hWnd, "10000104");
  ASSERT_TRUE(PumpUntil([&] { return !host.picks.empty(); }));
  ASSERT_EQ(1u, host.picks.size());
  EXPECT_EQ("10000104", host.picks[0].code);
  EXPECT_EQ(tables.options[3].nMarket, host.picks[0].market) << "the contract's market, never the unknown -1";
}

TEST_F(QuickFindTest, ACodeCompletedBeforeItsTableCameIsPickedOnceItComes) {
  const std::vector<CKRDCM_struOptionMarketCode> later = tables.options;
  struct Case {
    const char* what;
    int optionHandle;  // the option market server while the code is typed (0: none yet)
  } cases[] = {{"the server is there, its code list on its way", 2}, {"the option market comes later", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.picks.clear();
    tables.options.clear();
    tables.optionHandle = c.optionHandle;
    FreshBox box;
    ASSERT_TRUE(box.Open(host, CRect(20, 60, 160, 84)));
    TypeText(box.edit.m_hWnd, "10000002");
    ASSERT_TRUE(PumpUntil([&] { return TextOf(box.edit.m_hWnd) == "10000002"; }));
    if (c.optionHandle > 0) {
      PumpFor(700);  // time for the list's timer to tick, which must pick nothing while the table is missing
      EXPECT_TRUE(host.picks.empty()) << "no pick without a market";
    } else {
      // With no option market at all the code cannot wait: it goes out unknown, as before.
      ASSERT_TRUE(PumpUntil([&] { return !host.picks.empty(); }));
      EXPECT_EQ(-1, host.picks[0].market);
      host.picks.clear();
      tables.optionHandle = 7;  // the option market arrives under a handle of its own
      box.edit.SetEditText("", -1);
      TypeText(box.edit.m_hWnd, "1000000");
      ASSERT_TRUE(PumpUntil([&] { return TextOf(box.edit.m_hWnd) == "1000000"; }));
      TypeText(box.edit.m_hWnd, "2");
      ASSERT_TRUE(PumpUntil([&] { return TextOf(box.edit.m_hWnd) == "10000002"; }));
      PumpFor(0);
      EXPECT_TRUE(host.picks.empty()) << "the new server found, its code list still on its way";
      EXPECT_EQ(7, box.drop->GetOptionHandle());
    }
    tables.options = later;
    ASSERT_TRUE(PumpUntil([&] { return !host.picks.empty(); }));
    ASSERT_EQ(1u, host.picks.size());
    EXPECT_EQ("10000002", host.picks[0].code);
    EXPECT_EQ(later[1].nMarket, host.picks[0].market);
    EXPECT_FALSE(box.drop->IsLoading()) << "the timer stops once the table is there";
    tables.optionHandle = 2;
  }
}

// The trader goes on while the code waits for its table (an Enter moves to the next field): the pick, once the
// table comes, hands the code over with its market and leaves the focus where it went, with no list left open.
TEST_F(QuickFindTest, ALatePickLeavesTheFocusWhereTheTraderWent) {
  const std::vector<CKRDCM_struOptionMarketCode> later = tables.options;
  tables.options.clear();
  host.picks.clear();
  FreshBox box;
  ASSERT_TRUE(box.Open(host, CRect(20, 60, 160, 84)));
  TypeText(box.edit.m_hWnd, "10000002");
  ASSERT_TRUE(PumpUntil([&] { return TextOf(box.edit.m_hWnd) == "10000002"; }));
  other.SetFocus();
  tables.options = later;
  ASSERT_TRUE(PumpUntil([&] { return !host.picks.empty(); }));
  ASSERT_EQ(1u, host.picks.size());
  EXPECT_EQ(later[1].nMarket, host.picks[0].market);
  EXPECT_EQ(other.m_hWnd, ::GetFocus()) << "the focus taken back by the late pick";
  EXPECT_FALSE(IsVisible(box.drop->m_hWnd));
  EXPECT_EQ(0, box.edit.GetTipShowState());
}

TEST_F(QuickFindTest, TheListNearTheScreensBottomOpensAboveItsEditInsideTheWorkArea) {
  CRect hostRc;
  host.GetWindowRect(&hostRc);
  const CRect area = AfxWorkAreaFor(hostRc);
  struct Case {
    const char* what;
    int editBottomFromAreaBottom;
    bool above;
  } cases[] = {{"room below", 400, false}, {"near the bottom", 40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    // The host moved so its edit's bottom lies that far above the work area's bottom.
    CRect er;
    edit.GetWindowRect(&er);
    CRect now;
    host.GetWindowRect(&now);
    const int dy = (area.bottom - c.editBottomFromAreaBottom) - er.bottom;
    host.SetWindowPos(nullptr, now.left, now.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Drain();
    edit.SetFocus();
    Type("1");
    ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
    edit.GetWindowRect(&er);
    CRect dr;
    drop->GetWindowRect(&dr);
    EXPECT_EQ(197, dr.Height());
    EXPECT_EQ(er.left, dr.left);
    SCOPED_TRACE(testing::Message() << "area " << area.top << ".." << area.bottom << " edit " << er.top << ".."
                                    << er.bottom);
    if (c.above)
      EXPECT_EQ(er.top, dr.bottom) << "above the edit";
    else
      EXPECT_EQ(er.bottom, dr.top) << "under the edit";
    EXPECT_GE(dr.top, area.top);
    EXPECT_LE(dr.bottom, area.bottom);
    Key(edit.m_hWnd, VK_ESCAPE);
  }
  host.SetWindowPos(nullptr, hostRc.left, hostRc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace
