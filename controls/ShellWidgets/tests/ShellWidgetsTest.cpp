// The numeric edit's typing and tidy rules by table, the edit itself driven by messages, and the record
// lists' popup commands (copy to the clipboard, every other command to the parent).
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "KrShellWidgets.h"
#include "KrWindowTest.h"
#include "ButtonTestKit.h"

namespace {

// Leaves nSet and the digit counts at the struct's defaults, so the tables that use it pin those
// too: '4' after "123" is taken and '5' after "1234" refused (four integer digits), '7' after
// "1234.56" is taken and '9' after "12.345" refused (three decimals).
KrNumEditRules Rules(BOOL decimal, BOOL negative = FALSE, BOOL grouping = FALSE) {
  KrNumEditRules r;
  r.bDecimal = decimal;
  r.bNegative = negative;
  r.bGrouping = grouping;
  return r;
}

// A caret and a real selection are judged differently. At the end of "1234.56" a '7' is taken, yet
// a '9' over the last two characters of "1234.567" is refused, because the text left of the
// selection, "1234.5", already has its point after four integer digits. With "123.567" the same
// selection leaves "123.5", and the key passes.
TEST(NumEditRules, TypingTable) {
  struct Case {
    BOOL decimal, negative;
    const char* text;
    // Byte offsets, the end exclusive; equal values mean a caret with nothing selected.
    int selStart, selEnd;
    // Unsigned, so that bytes above 0x7F such as 0xA3 reach the rule as 163 and not as a negative
    // number.
    unsigned char ch;
    BOOL accepted;
  } cases[] = {
      {FALSE, FALSE, "", 0, 0, '0', FALSE},
      {FALSE, FALSE, "1", 1, 1, '0', TRUE},
      {FALSE, FALSE, "12", 2, 2, 'a', FALSE},
      {FALSE, FALSE, "12", 2, 2, 8, TRUE},
      {FALSE, FALSE, "12", 2, 2, '.', FALSE},
      {FALSE, FALSE, "", 0, 0, 0xA3, FALSE},
      {TRUE, FALSE, "1234", 4, 4, '5', FALSE},
      {TRUE, FALSE, "123", 3, 3, '4', TRUE},
      {TRUE, FALSE, "1234.567", 8, 8, '8', FALSE},
      {TRUE, FALSE, "1234.56", 7, 7, '7', TRUE},
      {TRUE, FALSE, "1.5", 3, 3, '.', FALSE},
      {TRUE, FALSE, "15", 2, 2, '.', TRUE},
      {TRUE, FALSE, "", 0, 0, '-', FALSE},
      {TRUE, TRUE, "", 0, 0, '-', TRUE},
      {TRUE, TRUE, "12", 1, 1, '-', FALSE},
      {TRUE, FALSE, "1234.5", 2, 2, '9', FALSE},
      {TRUE, FALSE, "123.5", 2, 2, '9', TRUE},
      {TRUE, FALSE, "", 0, 0, 0xA1, FALSE},
      // Over a selection: the text before it decides.
      {TRUE, FALSE, "1234", 0, 4, '9', TRUE},
      {TRUE, FALSE, "1234", 4, 4, '9', FALSE},
      {TRUE, FALSE, "1234.567", 6, 8, '9', FALSE},
      {TRUE, FALSE, "123.567", 5, 7, '9', TRUE},
      {TRUE, FALSE, "1234.567", 8, 8, '9', FALSE},
      {TRUE, FALSE, "12.345", 6, 6, '9', FALSE},
      {TRUE, FALSE, "12.345x", 6, 7, '9', FALSE},
      {TRUE, FALSE, "1234", 4, 4, '.', TRUE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KrNumEditAccepts(c.text, c.selStart, c.selEnd, c.ch, Rules(c.decimal, c.negative)), c.accepted)
        << c.text << " sel " << c.selStart << "-" << c.selEnd << " '" << c.ch << "'";
  // The prefix is what stays left of a selection, with the new key still to come after it. That
  // makes it stricter than typing at a caret: the table above takes '.' after "1234", while
  // "1234." as a prefix fails.
  EXPECT_FALSE(KrNumEditPrefixOk("12345", Rules(TRUE)));
  EXPECT_FALSE(KrNumEditPrefixOk("1234.", Rules(TRUE)));  // the point at the integer-digit limit
  EXPECT_TRUE(KrNumEditPrefixOk("123.", Rules(TRUE)));
}

// Grouping drops the old commas and leading zeros before it sets new commas from the right, so
// "1,2,3,4" becomes 1234 and then "1,234", and "000" ends empty. Tidying keeps one zero instead:
// "0000" gives "0" and ".5" gives "0.5". A lone "-" becomes "0" when negatives are allowed and is
// left as it stands when they are not.
TEST(NumEditRules, GroupAndTidyTable) {
  struct {
    const char* in;
    const char* out;
  } groups[] = {{"0001234567", "1,234,567"}, {"000", ""}, {"1,2,3,4", "1,234"}, {"999", "999"}};
  for (auto g : groups) EXPECT_EQ(KrNumEditGroup(g.in), g.out) << g.in;
  struct {
    const char* in;
    BOOL negative;
    const char* out;
  } tidy[] = {{"007.500", FALSE, "7.5"}, {"12.", FALSE, "12"},   {".5", FALSE, "0.5"}, {"0000", FALSE, "0"},
              {"-", TRUE, "0"},          {"-", FALSE, "-"},      {"", FALSE, ""},      {"0.000", FALSE, "0"},
              {"100", FALSE, "100"},     {"-1.50", TRUE, "-1.5"}, {"0.0", FALSE, "0"},   {"0.", FALSE, "0"},
              {".", FALSE, "0"}};
  for (auto t : tidy) EXPECT_EQ(KrNumEditTidy(t.in, t.negative), t.out) << t.in;
}

// The row is 110 - 10 = 100 wide. Widths 30 + 40 fit, giving 11 to 40 and 41 to 80. Widths 30 + 50
// + 60 = 140 do not, so each tab gets at most 100 / 3 = 33: 10 + 30 = 40, 41 + 33 = 74, 75 + 33 =
// 108. In every case the next tab starts one pixel after the previous right edge, so a change to
// either width formula has to move the following start as well.
TEST(TabRects, NaturalShrinkAndEqual) {
  RECT row = {10, 0, 110, 18};
  struct Case {
    std::vector<int> widths;
    UINT style;
    std::vector<std::pair<int, int>> lr;  // left, right of each tab
  } cases[] = {
      // Natural widths that fit: [x, x + w - 1], the first at the row's left + 1.
      {{30, 40}, KR_TAB_TOP, {{11, 40}, {41, 80}}},
      // Too wide (30 + 50 + 60 > 100): share 33, [x, x + min(w, share)], the next one pixel further.
      {{30, 50, 60}, KR_TAB_TOP, {{10, 40}, {41, 74}, {75, 108}}},
      // Equal widths: 100 / 3 each, no shrink pass.
      {{30, 50, 60}, KR_TAB_TOP | KR_TAB_EQUAL, {{11, 43}, {44, 76}, {77, 109}}},
  };
  for (const Case& c : cases) {
    std::vector<RECT> r = KrTabRects(c.widths, row, c.style);
    // Stops here on a wrong count, as the loop below indexes both lists with the same i.
    ASSERT_EQ(r.size(), c.lr.size());
    for (size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].left, c.lr[i].first) << i;
      EXPECT_EQ(r[i].right, c.lr[i].second) << i;
      EXPECT_EQ(r[i].top, 0);
      EXPECT_EQ(r[i].bottom, 18);
    }
  }
  // No tabs gives no rectangles; a share of the row has no meaning for a count of zero.
  EXPECT_TRUE(KrTabRects({}, row, KR_TAB_TOP).empty());
  RECT client = {0, 0, 200, 100};
  // The row is inset 6 on both sides (200 - 6 = 194), starts 18 above the client's bottom (100 -
  // 18 = 82) and ends one pixel short of it. The page area of bottom tabs ends at the same 82, so
  // page and tabs meet without overlapping.
  RECT bottom = KrTabRow(client, KR_TAB_BOTTOM | KR_TAB_TOP);  // bit 2 wins
  EXPECT_EQ(bottom.left, 6);
  EXPECT_EQ(bottom.right, 194);
  EXPECT_EQ(bottom.top, 82);
  EXPECT_EQ(bottom.bottom, 99);
  EXPECT_EQ(KrTabPageArea(client, KR_TAB_TOP).top, 20);
  EXPECT_EQ(KrTabPageArea(client, KR_TAB_BOTTOM).bottom, 82);
}

// config\\icon\\ beside the test program, with its trailing separator.
std::string IconFolder() {
  // A null module handle yields the running program's own path, so the result does not depend on
  // the working directory. n is the length copied, and the cut at the last backslash removes the
  // program's name.
  char exe[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string s(exe, n);
  return s.substr(0, s.find_last_of('\\')) + "\\config\\icon\\";
}

// Shared by the whole test program, so a test clears it before counting entries.
std::vector<std::string> g_clip;
// Copies the text into a string of its own, because the pointer need not stay valid after the
// call.
BOOL KeepClip(LPCSTR text) {
  g_clip.push_back(text);
  return TRUE;
}

// The command ids of the last popup menu, kept before the window test kit answers it.
std::vector<UINT> g_menuIds;
// The answerer that was installed before KeepMenuIds. It is filled from the return value of
// AfxSetModalAnswerer and serves twice: KeepMenuIds forwards to it, and the test puts it back
// afterwards.
AFX_MODAL_ANSWERER g_kitAnswerer = nullptr;
// Reads the ids while the menu still exists, then hands the request on unchanged, so the answer
// prepared with AnswerMenu still decides the result. Requests of other kinds pass straight
// through.
BOOL KeepMenuIds(const AFX_MODAL_REQUEST* r, INT_PTR* result) {
  if (r->nKind == AFX_MODAL_MENU && r->hMenu) {
    g_menuIds.clear();
    for (int i = 0; i < ::GetMenuItemCount(r->hMenu); ++i) g_menuIds.push_back(::GetMenuItemID(r->hMenu, i));
  }
  return g_kitAnswerer ? g_kitAnswerer(r, result) : FALSE;
}

class ShellWidgetsWindows : public KrWindowTest {};

// The height depends on the item and the font height alone; index and look move the sides. In the
// family look the first tab starts one pixel inside its item (10 + 1 = 11) and the second one
// pixel before it (10 - 1 = 9). In the wide look the first tab also starts at 9 but reaches one
// pixel further right, 61 in place of 60.
TEST(TabRects, TopTabDrawAreaOfBothLooks) {
  const RECT item = {10, 0, 60, 18};
  struct Case {
    int index, look;
    RECT want;
  } cases[] = {
      {0, KR_TOPTAB_FAMILY, {11, 1, 60, 19}},  // 18 - 12 - 5 = 1 at the top, 1 below the bottom
      {1, KR_TOPTAB_FAMILY, {9, 1, 60, 19}},
      {0, KR_TOPTAB_WIDE, {9, 1, 61, 19}},
      {2, KR_TOPTAB_WIDE, {9, 1, 60, 19}},
  };
  for (const Case& c : cases) {
    const RECT r = KrTopTabDrawArea(item, 12, c.index, c.look);
    EXPECT_EQ(c.want.left, r.left) << c.index << "/" << c.look;
    EXPECT_EQ(c.want.top, r.top) << c.index << "/" << c.look;
    EXPECT_EQ(c.want.right, r.right) << c.index << "/" << c.look;
    EXPECT_EQ(c.want.bottom, r.bottom) << c.index << "/" << c.look;
  }
}

// Traced key by key, "0a07.5.0-09" gives 0, 0, 7, point, 5, 0, 0, while 'a', the second point, '-'
// and the final '9' are dropped. The leading zeros get in because this is decimal mode; the
// whole-number rule refuses a 0 into an empty text. They stay until the focus moves on, when the
// text is tidied to "7.5".
TEST_F(ShellWidgetsWindows, NumEditTypesAndTidies) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr, nullptr));
  CNumEdit edit;
  edit.m_bDecimal = TRUE;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 150, 25), &host, 100));
  // A second field in the same window, there to take the focus from the first; the move between
  // them is what triggers the tidying.
  CEdit other;
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(5, 40, 150, 60), &host, 101));
  edit.SetFocus();
  TypeText(edit.m_hWnd, "0a07.5.0-09");
  // The wait's own result is dropped: if the text does not arrive within the time given, the next
  // line fails and shows what the edit held instead.
  PumpUntil([&] { return TextOf(edit.m_hWnd) == "007.500"; }, 3000);
  EXPECT_STREQ((LPCSTR)TextOf(edit.m_hWnd), "007.500");  // letters, a second point, a minus, a fourth decimal refused
  other.SetFocus();

  EXPECT_STREQ((LPCSTR)TextOf(edit.m_hWnd), "7.5");
  host.DestroyWindow();
}

// The focus leaving for another window (the trader switched away) leaves the text as typed, "10." to go on with;
// leaving for a box its window owns (a confirmation) tidies it as leaving for another field does.
TEST_F(ShellWidgetsWindows, NumEditKeepsItsTextWhenItsWindowIsLeft) {
  const char* cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1));
  CWnd host, away, box;
  ASSERT_TRUE(host.CreateEx(0, cls, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr, nullptr));
  ASSERT_TRUE(away.CreateEx(0, cls, "away", WS_POPUP | WS_VISIBLE, 320, 0, 200, 100, nullptr, nullptr, nullptr));
  // Unlike the window "away", this popup is created with the host as its owner. That ownership is
  // the one difference the two halves of the test turn on.
  ASSERT_TRUE(box.CreateEx(0, cls, "box", WS_POPUP | WS_VISIBLE, 40, 120, 200, 80, host.m_hWnd, nullptr, nullptr));
  CNumEdit edit;
  edit.m_bDecimal = TRUE;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 150, 25), &host, 100));
  // The edit has to hold the real focus before another window comes forward, otherwise it has none
  // to lose and the check proves nothing.
  ASSERT_TRUE(BringToForeground(host.m_hWnd));
  edit.SetFocus();
  // Set directly and not typed. The trailing point is the part tidying would remove, so it shows
  // whether tidying ran.
  edit.SetWindowText("10.");
  ASSERT_TRUE(BringToForeground(away.m_hWnd));
  EXPECT_STREQ("10.", (LPCSTR)TextOf(edit.m_hWnd)) << "another window";
  ASSERT_TRUE(BringToForeground(host.m_hWnd));
  // Returning to the host is not relied on to restore the focus to the edit; the second departure
  // needs it there again.
  edit.SetFocus();
  ASSERT_TRUE(BringToForeground(box.m_hWnd));
  EXPECT_STREQ("10", (LPCSTR)TextOf(edit.m_hWnd)) << "a box of its window";
  box.DestroyWindow();
  away.DestroyWindow();
  host.DestroyWindow();
}

TEST_F(ShellWidgetsWindows, ListCommandsCopyAndRoute) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &host, 200));
  // From here the copied text goes to KeepClip, where the test can compare it byte for byte.
  AfxSetClipboardHook(&KeepClip);
  g_clip.clear();
  list.InsertColumn(0, "站点", LVCFMT_LEFT, 80);
  list.InsertColumn(1, "地址", LVCFMT_LEFT, 80);
  EXPECT_FALSE(KrCopyListToClipboard(&list));  // columns but no rows: nothing copied
  EXPECT_TRUE(g_clip.empty());
  list.InsertItem(0, "上海");
  list.SetItemText(0, 1, "10.0.0.1");
  list.InsertItem(1, "深圳");
  KrRouteListCommand(&list, KR_LIST_CMD_COPY);
  ASSERT_EQ(g_clip.size(), 1u);
  // The header line comes first, each cell is followed by a tab, the last one included, and each
  // line ends in CR LF. The second row has no address, yet its empty cell still gets its tab,
  // which keeps the columns aligned.
  EXPECT_EQ(g_clip[0], "站点\t地址\t\r\n上海\t10.0.0.1\t\r\n深圳\t\t\r\n");
  // The hook is global; left in place it would catch the copies of later tests.
  AfxSetClipboardHook(nullptr);
  MSG msg;
  // An id other than the copy command is posted to the list's parent with the id itself as the
  // message number, which is why the next line looks for message 32510 in the host's queue.
  KrRouteListCommand(&list, 32510);
  EXPECT_TRUE(::PeekMessageA(&msg, host.m_hWnd, 32510, 32510, PM_REMOVE));
  // The copy-and-refresh menu: its two items, the refresh under the caller's id.
  AnswerMenu(32510);
  // Installed after AnswerMenu and before the menu opens, so KeepMenuIds sees the menu first and
  // the kit still answers it.
  g_kitAnswerer = AfxSetModalAnswerer(&KeepMenuIds);
  KrShowCopyRefreshMenu(&list, CPoint(10, 10), 32510);
  // Puts the kit's answerer back, so later menus no longer pass through KeepMenuIds.
  AfxSetModalAnswerer(g_kitAnswerer);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ(AFX_MODAL_MENU, ModalLog().back().kind);
  EXPECT_EQ("复制|刷新", ModalLog().back().text);
  EXPECT_EQ((std::vector<UINT>{KR_LIST_CMD_COPY, 32510}), g_menuIds);
  host.DestroyWindow();
}

TEST_F(ShellWidgetsWindows, TabStripActivatesNotifiesAndKeepsItsImages) {
  // Declared before the strip and therefore destroyed after it, so GDI+ is still running when the
  // strip is destroyed.
  KrGdipScope gdip;
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr));
  CCoolTabCtrl tab;
  ASSERT_TRUE(tab.Create(CRect(0, 0, 300, 200), &host));
  EXPECT_EQ(tab.GetStyle(), (UINT)KR_TAB_TOP);
  CStatic pages[3];
  const char* captions[] = {"交易站点", "行情站点", "期权行情"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pages[i].Create(captions[i], WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &tab, 300 + i));
    tab.AddPage(&pages[i], captions[i]);
    // The page was created visible, so this shows that AddPage hides it; a page appears when it is
    // made active.
    EXPECT_FALSE(IsVisible(pages[i].m_hWnd));
  }
  tab.SetActivePage(0);
  tab.Relayout();
  EXPECT_TRUE(IsVisible(pages[0].m_hWnd));
  CRect pr;
  pages[0].GetWindowRect(&pr);
  tab.ScreenToClient(&pr);
  EXPECT_EQ(pr, CRect(0, 20, 300, 200));
  // A copy of the second tab's rectangle, used further down as the place to click.
  const RECT r1 = tab.GetItem(1)->rc;
  EXPECT_EQ(r1.left, tab.GetItem(0)->rc.right + 1);
  // The counter belongs to the class and not to this strip, so the test compares a difference:
  // three paints may add two loads, not six.
  int loads = CCoolTabCtrl::ImageLoads();
  for (int i = 0; i < 3; ++i) {
    tab.Invalidate();
    tab.UpdateWindow();
  }
  EXPECT_EQ(CCoolTabCtrl::ImageLoads(), loads + 2);  // both images once, kept
  // Figures: a paint with the kept images beside a paint that first reads both files, as reading them at
  // every paint would.
  std::string folder = IconFolder();
  const int kPaints = 40;
  LARGE_INTEGER f, t0, t1, t2;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&t0);
  for (int i = 0; i < kPaints; ++i) {
    tab.Invalidate();
    tab.UpdateWindow();
  }
  ::QueryPerformanceCounter(&t1);
  for (int i = 0; i < kPaints; ++i) {
    Gdiplus::Image a(KrWideText((folder + "imag_cx.png").c_str())), b(KrWideText((folder + "imag_cx2.png").c_str()));
    // Reading a missing file would cost next to nothing and make the second figure meaningless.
    EXPECT_EQ(a.GetLastStatus(), Gdiplus::Ok);
    tab.Invalidate();
    tab.UpdateWindow();
  }
  ::QueryPerformanceCounter(&t2);
  // Ticks times 1000 divided by the ticks per second and by the 40 paints gives milliseconds per
  // paint. The figures are printed without a limit, so a slow machine does not fail the test.
  printf("[ figures  ] tab strip paint: kept images %.3f ms, reading both PNGs per paint %.3f ms\n",
         (t1.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart / kPaints,
         (t2.QuadPart - t1.QuadPart) * 1000.0 / f.QuadPart / kPaints);
  MSG msg;
  // Empties the queue of earlier notices, so that the ones found below come from the clicks.
  while (::PeekMessageA(&msg, host.m_hWnd, KR_WM_TAB_CLICKED, KR_WM_TAB_CLICKED, PM_REMOVE)) {
  }
  for (int click = 0; click < 2; ++click) {  // the second click hits the tab already active
    ::SendMessageA(tab.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r1.left + 2, r1.top + 5));
    ASSERT_TRUE(::PeekMessageA(&msg, host.m_hWnd, KR_WM_TAB_CLICKED, KR_WM_TAB_CLICKED, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
  }
  EXPECT_EQ(tab.GetActiveIndex(), 1);
  EXPECT_FALSE(IsVisible(pages[0].m_hWnd));
  EXPECT_TRUE(IsVisible(pages[1].m_hWnd));
  tab.SetActivePage(7);  // no such tab: the page goes, the index stays
  EXPECT_FALSE(IsVisible(pages[1].m_hWnd));
  EXPECT_EQ(tab.GetActiveIndex(), 1);
  host.DestroyWindow();
}

// Counts one unit per byte, so a Chinese character is two wide and the expected cuts do not depend
// on a font.
bool FitsWidth(const std::string& s, void* width) { return int(s.size()) <= *static_cast<int*>(width); }

// For "策略管理" at width 6, the first cut leaves "策略管", 6 bytes, which fits; one more character goes
// and the dots follow. For "abcdefghijklmn" at width 2, ten cuts leave "abcd", still too wide, but
// the cutting stops there and the last removal gives "abc...".
TEST(TabRects, FlatCaptionCutByWholeCharacters) {
  struct Case {
    const char* caption;
    int width;
    const char* shown;
  } cases[] = {
      {"策略管理", 8, "策略管理"},      // fits
      {"策略管理", 6, "策略..."},       // one cut, then one more character
      {"策略ab管理", 7, "策略a..."},    // "策略ab" fits after two two-byte cuts, then "b" goes
      {"abcdefghijklmn", 2, "abc..."},  // ten cuts at most, then one more
      {"", 0, ""},
  };
  for (const Case& k : cases) {
    // A writable copy, because the row is const and the callback takes its width through a plain
    // void pointer.
    int w = k.width;
    EXPECT_EQ(k.shown, KrTabCutCaption(k.caption, &FitsWidth, &w)) << k.caption << " " << k.width;
  }
}

// The flat look: the band of its tab height, the page-change notice to its window, and the special page the
// owner shows itself.
TEST_F(ShellWidgetsWindows, FramedImageTabsAtTheBottomDrawTheColourTabsOutline) {
  KrGdipScope gdip;
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr));
  CCoolTabCtrl tab;
  ASSERT_TRUE(tab.Create(CRect(0, 0, 300, 200), &host));
  tab.SetFramedLook(TRUE);
  tab.SetStyle(KR_TAB_BOTTOM);
  tab.SetTabImages(".\\config\\icon\\imag_cx.png", ".\\config\\icon\\imag_cx2.png");
  CStatic pages[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(pages[i].Create("", WS_CHILD, CRect(0, 0, 10, 10), &tab, 300 + i));
    tab.AddPage(&pages[i], i == 0 ? "可撤单" : "委托");
  }
  tab.SetActivePage(0);
  tab.Relayout();
  tab.Invalidate();
  // Paints at once, so the pixels read below are already on the window.
  tab.UpdateWindow();
  CDC* dc = tab.GetDC();
  TEXTMETRICA tm;
  // The expected lines depend on the height of the strip's own font, so that font is selected for
  // the measurement and the old one put back before the DC is used further.
  CFont* old = dc->SelectObject(CFont::FromHandle((HFONT)tab.SendMessage(WM_GETFONT)));
  dc->GetTextMetrics(&tm);
  dc->SelectObject(old);
  // The tab's text rectangle runs from its bottom up by the font's height; the inactive tab's black bottom
  // line is one pixel above the bottom, the active tab's at it; both have their white left edge.
  for (int i = 0; i < 2; ++i) {
    const RECT r = tab.GetItem(i)->rc;
    // The probes lie 5 pixels in from the left; a narrower tab would have them hit its border or
    // its neighbour.
    ASSERT_GT(r.right - r.left, 8) << i;
    // Tab 0 is the active one. With a font 12 high and a tab bottom of 199, for instance, its
    // black line is at 199 and its top at 186; the inactive tab has them at 198 and 187.
    const int bottom = i == 0 ? r.bottom : r.bottom - 1;
    const int top = i == 0 ? r.bottom - tm.tmHeight - 1 : r.bottom - tm.tmHeight;
    EXPECT_EQ(RGB(0, 0, 0), dc->GetPixel(r.left + 5, bottom)) << i;
    EXPECT_EQ(RGB(255, 255, 255), dc->GetPixel(r.left, top + 1)) << i;
    EXPECT_EQ(RGB(203, 228, 253), dc->GetPixel(r.left + 5, top + 2)) << i;
  }
  tab.ReleaseDC(dc);
  tab.DestroyWindow();
  host.DestroyWindow();
}

TEST_F(ShellWidgetsWindows, FlatLookNotifiesAndLeavesTheSpecialPageToItsOwner) {
  KrGdipScope gdip;
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr));
  CCoolTabCtrl tab;
  ASSERT_TRUE(tab.Create(CRect(0, 0, 300, 200), &host));
  EXPECT_FALSE(tab.IsFlatLook()) << "the family's look by default";
  CStatic pages[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(pages[i].Create("", WS_CHILD, CRect(0, 0, 10, 10), &tab, 300 + i));
    tab.AddPage(&pages[i], i ? "策略管理" : "策略监控");
  }
  // Done before the flat look is set, so page 0 starts out visible and the first case below has to
  // hide it.
  tab.SetActivePage(0);
  KrCoolTabFlatLook look;
  look.tabHeight = 26;
  look.pageMsg = WM_USER + 2977;
  look.pageWnd = host.m_hWnd;
  look.specialPage = 0;
  tab.SetFlatLook(look);
  tab.Relayout();
  MSG msg;
  struct Case {
    int page;
    bool shown;  // by the strip itself
  } cases[] = {{1, true}, {0, false}, {1, true}};
  // Page 0 is the special one: activating it hides page 1 and posts the notice, but page 0 stays
  // hidden until its owner shows it. Each round empties the queue first, so the notice found
  // belongs to that call.
  for (const Case& c : cases) {
    while (::PeekMessageA(&msg, host.m_hWnd, look.pageMsg, look.pageMsg, PM_REMOVE)) {
    }
    tab.SetActivePage(c.page);
    EXPECT_EQ(c.shown, IsVisible(pages[c.page].m_hWnd)) << c.page;
    EXPECT_FALSE(IsVisible(pages[1 - c.page].m_hWnd)) << c.page;
    ASSERT_TRUE(::PeekMessageA(&msg, host.m_hWnd, look.pageMsg, look.pageMsg, PM_REMOVE)) << c.page;
    EXPECT_EQ(WPARAM(c.page), msg.wParam);
    EXPECT_EQ(LPARAM(tab.m_hWnd), msg.lParam);
  }
  CRect pr;
  pages[1].GetWindowRect(&pr);
  tab.ScreenToClient(&pr);
  EXPECT_EQ(26, pr.top) << "pages below the band";
  EXPECT_EQ(26, tab.GetItem(0)->rc.bottom - tab.GetItem(0)->rc.top);
  tab.Invalidate();
  tab.UpdateWindow();
  EXPECT_STREQ("策略管理", tab.ShownCaption(1));
  // Without a special page (-2) the strip shows every page itself.
  look.specialPage = -2;
  // The changed setting is handed to the strip again, and page 0 is then activated anew to show
  // the effect.
  tab.SetFlatLook(look);
  tab.SetActivePage(0);
  EXPECT_TRUE(IsVisible(pages[0].m_hWnd));
  host.DestroyWindow();
}

// A strip of another look: its own tab drawing, over the strip's fill.
class DrawnTabs : public CCoolTabCtrl {
 public:
  // Tab index and active flag in the order of drawing.
  std::vector<std::pair<int, BOOL>> drawn;

 protected:
  // Records the call and then draws as the base class does, so the strip still looks the same.
  void DrawPageItem(CDC& dc, Item* p, BOOL bActive, int nIndex) override {
    drawn.push_back({nIndex, bActive});
    CCoolTabCtrl::DrawPageItem(dc, p, bActive, nIndex);
  }
};

TEST_F(ShellWidgetsWindows, TabDrawingIsOverridableAndTheStripFillsFirst) {
  KrGdipScope gdip;
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr));
  DrawnTabs tab;
  tab.SetStripFill(RGB(239, 239, 239));
  ASSERT_TRUE(tab.Create(CRect(0, 0, 300, 200), &host));
  CStatic pages[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(pages[i].Create("", WS_CHILD, CRect(0, 0, 10, 10), &tab, 300 + i));
    tab.AddPage(&pages[i], i ? " 成交 " : " 委托 ");
  }
  tab.SetActivePage(1);
  tab.Relayout();
  // Earlier steps may already have painted; after this the list holds the one paint forced below.
  tab.drawn.clear();
  tab.Invalidate();
  tab.UpdateWindow();
  // Two entries mean one call for each tab in a single paint, and the check guards the indexing
  // that follows.
  ASSERT_EQ(2u, tab.drawn.size());
  EXPECT_EQ(std::make_pair(0, FALSE), tab.drawn[0]);
  EXPECT_EQ(std::make_pair(1, TRUE), tab.drawn[1]);
  // Right of the last tab, on the tab row: the strip's fill.
  CDC* dc = tab.GetDC();
  // 20 pixels past the last tab and 5 down is still on the tab row, where no tab covers the fill.
  EXPECT_EQ(RGB(239, 239, 239), dc->GetPixel(tab.GetItem(1)->rc.right + 20, 5));
  tab.ReleaseDC(dc);
  host.DestroyWindow();
}

}  // namespace

namespace {

std::string ShotPath(const char* name) {
  char exe[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir = std::string(exe, n);
  dir = dir.substr(0, dir.find_last_of('\\')) + "\\screenshots";
  ::CreateDirectoryA(dir.c_str(), nullptr);
  return dir + "\\" + name;
}

TEST_F(ShellWidgetsWindows, OperationTipButtonsBoxAndNotice) {
  // Lets the dialog really open, so its controls can be inspected and pressed.
  AllowReal(AFX_MODAL_DIALOG);
  CWnd notify;
  ASSERT_TRUE(notify.CreateEx(0, AfxRegisterWndClass(0), "notify", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr));
  struct Case {
    int showCancel, showCheck, keepPlace;
    bool tick;
    UINT press;
    int posted;  // wParam of the notice, -1 none
    const char* shot;
  } cases[] = {
      {1, 1, 0, true, IDOK, 1, "OperationTip.png"},
      {1, 1, 1, false, IDOK, 0, nullptr},
      {1, 1, 0, true, IDCANCEL, -1, nullptr},
      {0, 0, 0, false, IDOK, 0, "OperationTipOneButton.png"},
  };
  int textTop[2] = {0, 0};
  // Pressing OK posts the notice with the state of the check box: 1 when ticked, 0 when not or
  // when the box is hidden. Cancel posts nothing, even with the box ticked.
  for (const Case& c : cases) {
    CKR_OperTip_Dlg dlg;
    dlg.SetTipText("账户未登录，请先登录股票账户");
    dlg.m_nShowCancel = c.showCancel;
    dlg.m_nShowCheck = c.showCheck;
    dlg.m_nKeepTextPlace = c.keepPlace;
    dlg.m_hNotify = notify.m_hWnd;
    // Set before DoModal, which does not return until the dialog is closed; the callback has to
    // end by pressing a button. It captures by reference, which holds because the case and textTop
    // outlive the DoModal call.
    OnModalShown([&](CWnd* w) {
      HWND h = w->m_hWnd;
      EXPECT_EQ(TextOf(h), "提示");
      EXPECT_EQ(TextOf(::GetDlgItem(h, KR_IDC_OPERTIP_TEXT)), "账户未登录，请先登录股票账户");
      EXPECT_EQ(IsVisible(::GetDlgItem(h, KR_IDC_OPERTIP_CHECK)), c.showCheck != 0);
      EXPECT_EQ(IsVisible(::GetDlgItem(h, IDCANCEL)), c.showCancel != 0);
      RECT ok, cancel, text;
      ::GetWindowRect(::GetDlgItem(h, IDOK), &ok);
      ::GetWindowRect(::GetDlgItem(h, IDCANCEL), &cancel);
      ::GetWindowRect(::GetDlgItem(h, KR_IDC_OPERTIP_TEXT), &text);
      // Without a Cancel button both buttons share one rectangle, so the remaining OK leaves no
      // gap beside it.
      if (c.showCancel == 0) {
        EXPECT_TRUE(::EqualRect(&ok, &cancel));
      } else {
        EXPECT_LT(ok.right, cancel.left);
      }
      // The last case has no check box and is skipped here, so its different layout cannot
      // overwrite the position taken for keepPlace 0.
      if (c.showCheck) textTop[c.keepPlace] = text.top;
      if (c.tick) ::SendDlgItemMessageA(h, KR_IDC_OPERTIP_CHECK, BM_SETCHECK, BST_CHECKED, 0);
      if (c.shot != nullptr) {
        EXPECT_TRUE(SaveScreenshot(h, ShotPath(c.shot).c_str()));
      }
      ::SendMessageA(h, WM_COMMAND, c.press, 0);
    });
    EXPECT_EQ(dlg.DoModal(), (INT_PTR)c.press);
    MSG msg;
    BOOL got = ::PeekMessageA(&msg, notify.m_hWnd, WM_KRTIP_DONTSHOW, WM_KRTIP_DONTSHOW, PM_REMOVE);
    EXPECT_EQ(got != FALSE, c.posted >= 0);
    if (got && c.posted >= 0) {
      EXPECT_EQ(msg.wParam, (WPARAM)c.posted);
    }
  }
  // With the check box shown, the text sits 15 pixels lower unless m_nKeepTextPlace is set.
  EXPECT_EQ(textTop[0] - textTop[1], 15);
  notify.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(ShellWidgetsWindows, CustomMenuMeasuresDrawsAndTellsItsEnd) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr));
  // On the heap, because the test deletes it midway to observe what its end does.
  CCustomMenu* menu = new CCustomMenu;
  ASSERT_TRUE(menu->CreatePopupMenu());
  menu->m_hOwner = owner.m_hWnd;
  menu->AppendMenu(MF_STRING, 21002, "保存界面");
  menu->AppendMenu(MF_SEPARATOR);
  menu->AppendMenu(MF_STRING, static_cast<UINT_PTR>(-1), "保存界面");
  ASSERT_EQ(menu->Items().size(), 3u);
  EXPECT_EQ(menu->GetMenuItemCount(), 3u);
  EXPECT_EQ(menu->Items()[1]->nId, 0);
  // The item was appended as a plain string; AppendMenu itself turns it into an owner-drawn one.
  EXPECT_TRUE(menu->GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW);

  // Measuring: text width on the owner's context plus the strip; separators 10 high.
  HDC dc = ::GetDC(owner.m_hWnd);
  SIZE ext;
  ::GetTextExtentPoint32A(dc, "保存界面", 8, &ext);
  ::ReleaseDC(owner.m_hWnd, dc);
  // The extra width is 8 for an ordinary item with nExtra -1, 8 + 30 = 38 with nExtra 0, and 8 +
  // 15 = 23 for the item whose id is -1.
  struct {
    int item, extra;
    UINT width, height;
  } measures[] = {{0, -1, (UINT)ext.cx + 8, 24}, {0, 0, (UINT)ext.cx + 38, 24}, {2, -1, (UINT)ext.cx + 23, 24}};
  for (auto m : measures) {
    menu->Items()[m.item]->nExtra = m.extra;
    // The last field carries the item's address; MeasureItem and DrawItem find the item through
    // it.
    MEASUREITEMSTRUCT mis = {ODT_MENU, 0, 0, 0, 0, reinterpret_cast<ULONG_PTR>(menu->Items()[m.item])};
    menu->MeasureItem(&mis);
    EXPECT_EQ(mis.itemWidth, m.width) << m.item << " " << m.extra;
    EXPECT_EQ(mis.itemHeight, m.height);
  }
  // The width is preset to 77 to show that measuring a separator sets the height and leaves the
  // width alone.
  MEASUREITEMSTRUCT sep = {ODT_MENU, 0, 0, 77, 0, reinterpret_cast<ULONG_PTR>(menu->Items()[1])};
  menu->MeasureItem(&sep);
  EXPECT_EQ(sep.itemHeight, 10u);
  EXPECT_EQ(sep.itemWidth, 77u);

  // Drawing by theme: the strip, the highlight frame from x = 11 whatever the item's left, the etched line.
  struct {
    int theme;
    COLORREF strip, fill;
  } themes[] = {{0, RGB(92, 28, 28), RGB(193, 210, 238)}, {1, RGB(100, 164, 191), RGB(100, 164, 191)}};
  for (auto t : themes) {
    menu->m_nTheme = t.theme;
    ItemCanvas c(240, 40);
    ::FillRect(c.dc, CRect(0, 0, 240, 40), static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // The item starts at x = 30, well right of the expected frame at 11, so the frame's place
    // cannot come from the item's rectangle.
    DRAWITEMSTRUCT dis = {ODT_MENU, 0, 21002, ODA_DRAWENTIRE, ODS_SELECTED, nullptr, c.dc, {30, 0, 230, 24},
                          reinterpret_cast<ULONG_PTR>(menu->Items()[0])};
    menu->DrawItem(&dis);
    EXPECT_EQ(c.At(11, 12), t.strip) << t.theme;       // the highlight frame's left edge
    EXPECT_EQ(c.At(226, 2), t.fill) << t.theme;        // inside the highlight
    DRAWITEMSTRUCT plain = dis;
    plain.itemState = 0;
    // From 24 to 34 the middle is 29: the dark line is expected there and the white one just
    // below, at 30. The probe at 26 finds the menu's ground colour, so the white at 30 was drawn
    // and is not the bare canvas.
    plain.rcItem = {0, 24, 230, 34};
    plain.itemData = reinterpret_cast<ULONG_PTR>(menu->Items()[1]);
    menu->DrawItem(&plain);
    EXPECT_EQ(c.At(2, 29), t.strip) << t.theme;   // the strip down the left
    EXPECT_EQ(c.At(50, 29), t.strip) << t.theme;  // the separator's line at the middle
    EXPECT_EQ(c.At(50, 30), RGB(255, 255, 255));
    EXPECT_EQ(c.At(50, 26), RGB(239, 243, 255));
  }
  menu->m_nTheme = 5;  // no theme: no strip
  ItemCanvas c(240, 24);
  DRAWITEMSTRUCT dis = {ODT_MENU, 0, 21002, ODA_DRAWENTIRE, 0, nullptr, c.dc, {0, 0, 230, 24},
                        reinterpret_cast<ULONG_PTR>(menu->Items()[0])};
  menu->DrawItem(&dis);
  EXPECT_EQ(c.At(2, 5), RGB(239, 243, 255));

  // Its end: the Windows menu is gone and the owner is told once.
  HMENU h = menu->m_hMenu;
  // The handle was copied first, as the object that held it is gone after this.
  delete menu;
  EXPECT_FALSE(::IsMenu(h));
  MSG msg;
  int told = 0;
  while (::PeekMessageA(&msg, owner.m_hWnd, WM_KRMENU_CLOSED, WM_KRMENU_CLOSED, PM_REMOVE)) ++told;
  EXPECT_EQ(told, 1);
  owner.DestroyWindow();
}

}  // namespace
