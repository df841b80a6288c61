// The watch list opened through the hub against the peer: the ranking pages of the all-options page (the
// 1303 bodies in the peer's log, the wheel with its wraps, a header click), the own list with live prices,
// its menu and its file, copy, the links to a stand-in order window and to a trend window, the column
// chooser, and the state, own options and columns restored from LayoutStore's files. Screenshots of both
// pages, an open menu and the chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "KrPeerMarket.h"
#include "KrPostedHeads.h"
#include "KrShowSetDlg.h"
#include "KrShowSetSteps.h"
#include "KrTradeWindowTest.h"
#include "KrMarketTrendWnd.h"
#include "KrWatchlist.h"
#include "KrWindowHub.h"
#include "LayoutStore.h"

namespace {

// Stands for the ordinary option trade window: keeps the texts of WM_USER+709 while it handles it.
class CWatchStandIn : public CDialog {
  DECLARE_DYNCREATE(CWatchStandIn)
 public:
  CWatchStandIn() : CDialog(29001, nullptr) {}
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_KR_TO_ORDERWND && wp)
      Texts().push_back(std::string(reinterpret_cast<const char*>(wp)) + "|" +
                        (lp ? reinterpret_cast<const char*>(lp) : ""));
    return CDialog::WindowProc(msg, wp, lp);
  }
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> t;
    return t;
  }
};
IMPLEMENT_DYNCREATE(CWatchStandIn, CDialog)

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
int32_t IntAt(const std::string& bytes, size_t at) {
  int32_t v = 0;
  if (bytes.size() >= at + 4) std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The watch strip laid out on its own, without pages: tabs on top and at the bottom, equal widths, and tabs
// wider together than the strip.
class WatchTabStripTest : public KrWindowTest {};

TEST_F(WatchTabStripTest, TabsOnTopAtTheBottomOfEqualWidthAndTooWideForTheStrip) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "strip", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 240), nullptr, 0));
  const struct {
    UINT style;
    int width;
    RECT strip;
    RECT first, second;  // the first two tabs; {} when they follow the captions (checked by their spacing)
    RECT page;
  } cases[] = {
      {KR_TAB_TOP, 600, {0, 0, 600, 22}, {}, {}, {0, 23, 600, 200}},
      {KR_TAB_BOTTOM, 600, {6, 177, 594, 199}, {}, {}, {0, 0, 600, 178}},
      {KR_TAB_TOP | KR_TAB_EQUAL, 600, {0, 0, 600, 22}, {3, 0, 202, 22}, {203, 0, 402, 22}, {0, 23, 600, 200}},
      {KR_TAB_TOP, 60, {0, 0, 60, 22}, {0, 0, 20, 22}, {21, 0, 41, 22}, {0, 23, 60, 200}},  // the equal share
  };
  for (const auto& c : cases) {
    CKR_WatchTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(CRect(0, 0, c.width, 200), &host));
    tabs.SetStyle(c.style);  // the strip takes tabs on top when it is made
    for (const char* caption : {"全部期权", "自选期权", "第三页"}) tabs.AddPage(nullptr, caption);
    tabs.Layout();
    const RECT strip = tabs.StripArea(), page = tabs.PageArea();
    EXPECT_TRUE(::EqualRect(&c.strip, &strip)) << c.style << ": " << strip.left << "," << strip.top << ","
                                                 << strip.right << "," << strip.bottom;
    EXPECT_TRUE(::EqualRect(&c.page, &page)) << c.style << ": " << page.top << "," << page.bottom;
    const RECT t0 = tabs.GetItem(0)->rc, t1 = tabs.GetItem(1)->rc;
    if (c.first.right) {
      EXPECT_TRUE(::EqualRect(&c.first, &t0)) << c.style << "/" << c.width << ": " << t0.left << "," << t0.right;
      EXPECT_TRUE(::EqualRect(&c.second, &t1)) << c.style << "/" << c.width << ": " << t1.left << "," << t1.right;
    } else {
      EXPECT_EQ(c.strip.left + 3, t0.left) << c.style;
      EXPECT_EQ(c.strip.top, t0.top) << c.style;
      EXPECT_EQ(c.strip.bottom, t0.bottom) << c.style;
      EXPECT_EQ(t0.right + 1, t1.left) << c.style;
    }
    tabs.DestroyWindow();
  }
  host.DestroyWindow();
}

// Pages added to the strip and the slide to a page end in the strip's own page area: 23 pixels down with tabs
// on top, 22 up from the bottom with tabs at the bottom (the shell strip's would be 20 and 18).
TEST_F(WatchTabStripTest, PagesAddedAndSlidInTheStripsPageArea) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "strip", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 240), nullptr, 0));
  const struct {
    UINT style;
    RECT added;  // a page as AddPage places it
    RECT slid;   // the second page once the slide to it has ended (the area less the inset and one pixel)
  } cases[] = {
      {KR_TAB_TOP | KR_TAB_SLIDE, {0, 23, 600, 200}, {2, 25, 598, 198}},
      {KR_TAB_BOTTOM | KR_TAB_SLIDE, {0, 0, 600, 178}, {2, 2, 598, 176}},
  };
  for (const auto& c : cases) {
    CKR_WatchTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(CRect(0, 0, 600, 200), &host));
    tabs.SetStyle(c.style);
    CWnd pages[2];
    for (CWnd& page : pages)
      ASSERT_TRUE(page.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 10, 10), &tabs, 0));
    auto placed = [&](CWnd& page) {
      CRect rc;
      page.GetWindowRect(&rc);
      tabs.ScreenToClient(&rc);
      return rc;
    };
    tabs.AddPage(&pages[0], "全部期权");
    tabs.AddPage(&pages[1], "自选期权");
    for (CWnd& page : pages)
      EXPECT_EQ(placed(page), CRect(c.added)) << c.style << ": " << placed(page).top << "," << placed(page).bottom;
    tabs.SetActivePage(1);
    EXPECT_TRUE(PumpUntil([&] { return placed(pages[1]) == CRect(c.slid); }, 5000))
        << c.style << ": " << placed(pages[1]).left << "," << placed(pages[1]).top << "," << placed(pages[1]).right << ","
        << placed(pages[1]).bottom;
    EXPECT_TRUE(pages[1].IsWindowVisible());
    for (CWnd& page : pages) page.DestroyWindow();
    tabs.DestroyWindow();
  }
  host.DestroyWindow();
}

class WatchlistTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "Watchlist\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, KR_Init());
    KR_WatchResetOwnList();  // as a new process: the list comes from this test's files
    CWatchStandIn::Texts().clear();
    wnd_ = Open();
    ASSERT_NE(nullptr, wnd_);
  }
  void TearDown() override {
    Close(30000, 30004);
    Close(30000, 30003);
    Close(40000, 40002);
    KrTradeWindowTest::TearDown();
  }
  static void Close(int group, int id) {
    for (int64_t instance = 0; instance < 4; ++instance) {
      CObject* w = nullptr;
      if (KR_GetWnd(instance, group, id, w) == 0 && w)
        if (CWnd* cw = dynamic_cast<CWnd*>(w))
          if (HWND h = cw->m_hWnd) {
            ::SendMessageA(h, WM_CLOSE, 0, 0);
            if (::IsWindow(h)) ::DestroyWindow(h);  // the stand-in only hides on a close
          }
    }
    PumpUntil([&] { CObject* w = nullptr; return KR_GetWnd(0, group, id, w) != 0; }, 5000);
  }
  // Opens the watch list through the hub and waits for the first page of the ranking.
  CKR_SelectOption* Open() {
    if (KR_ActivaWnd(0, 30000, 30004, RECT{10, 10, 0, 0}) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 30000, 30004, w) != 0) return nullptr;
    auto* s = dynamic_cast<CKR_SelectOption*>(w);
    if (!s) return nullptr;
    s->ShowWindow(SW_SHOW);
    if (!PumpUntil([&] { return Shown(s->AllPage()) > 0; }, 20000)) return nullptr;
    return s;
  }
  static int Shown(CKR_WatchPageBase& page) { return int(page.Rows().size()); }
  // The option contract codes ranked as the peer does for the code column.
  std::vector<std::string> SortedCodes(bool descending) {
    std::vector<std::string> codes;
    for (const KRMD_struOptionBasicInfo& r : OptionBasics()) codes.push_back(krwatch::Field(r.szOptionCode, 16));
    std::sort(codes.begin(), codes.end());
    if (descending) std::reverse(codes.begin(), codes.end());
    return codes;
  }
  static std::vector<std::string> CodesShown(CKR_WatchPageBase& page) {
    std::vector<std::string> out;
    for (const WatchOptionRow& r : page.Rows()) out.push_back(krwatch::Field(r.szCode, 16));
    return out;
  }
  static std::vector<std::string> Slice(const std::vector<std::string>& v, int from, int n) {
    std::vector<std::string> out;
    for (int i = from; i < from + n && i < int(v.size()); ++i) out.push_back(v[size_t(i)]);
    return out;
  }
  // The last 1303 body the peer saw.
  static krwatch::RankingBody LastRanking() {
    krwatch::RankingBody b = {-1, -1, -1, -1};
    const int n = KR_PeerMarketRequestCount(1303);
    KR_PeerMarketRequest r;
    if (n > 0 && KR_PeerGetMarketRequest(1303, n - 1, &r) == 0) std::memcpy(&b, r.body, sizeof b);
    return b;
  }
  static bool Same(const krwatch::RankingBody& a, const krwatch::RankingBody& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
  static POINT CellPoint(CKR_WatchGridBase& g, int row, int col) {
    RECT rc = {};
    g.GetCellRect(row, col, &rc);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  static void RightClickRow(CKR_WatchGridBase& g, int row) {
    const POINT p = CellPoint(g, row, 1);
    g.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  static void DoubleClickRow(CKR_WatchGridBase& g, int row) {
    const POINT p = CellPoint(g, row, 1);
    g.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  }
  static std::string DataFile(const char* name) {
    CString path;
    if (!KrDataFilePath("SelectOptionWnd", name, path)) return std::string();
    return (LPCSTR)path;
  }
  CKR_SelectOption* wnd_ = nullptr;
};

TEST_F(WatchlistTest, RankingPagesWheelAndHeader) {
  CKR_AllOption& all = wnd_->AllPage();
  const int R = all.Paging().visible, T = int(SortedCodes(false).size());
  ASSERT_GT(R, 3);
  ASSERT_GT(T, 2 * R) << "the peer lists more than two pages";
  EXPECT_EQ(T, all.Paging().total);
  // Without a main frame the window keeps its template's size; rows 1 to R by contract code ascending.
  EXPECT_EQ(nullptr, wnd_->GetParent());
  const krwatch::RankingBody first = {0, 0, 1, R};
  EXPECT_TRUE(Same(first, LastRanking()));
  const std::vector<std::string> asc = SortedCodes(false);
  ASSERT_TRUE(PumpUntil([&] { return CodesShown(all) == Slice(asc, 0, R); }, 10000));
  // Rows carry prices and basic information.
  KR_PeerQuote q;
  ASSERT_TRUE(peer_.Quote(asc[0].c_str(), &q));
  EXPECT_TRUE(PumpUntil([&] { return all.Rows()[0].iLast != 0 && all.Rows()[0].iStrike != 0; }, 10000));
  // The ranking's price fields: the previous settlement, the first bid and ask volumes, the open interest.
  EXPECT_TRUE(PumpUntil([&] { return all.Rows()[0].iPreSettle == q.prevClose; }, 10000)) << +all.Rows()[0].iPreSettle;
  EXPECT_EQ(10, +all.Rows()[0].iBidVolume);
  EXPECT_EQ(20, +all.Rows()[0].iAskVolume);
  EXPECT_GE(all.Rows()[0].iOpenInterest, 1000);
  EXPECT_EQ(CString("1"), all.Grid().GetItemText(1, 0)) << "the row number";
  PumpFor(200);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(wnd_->m_hWnd, ShotPath("Watchlist_all.png").c_str()));

  // The wheel: down one page, up back, up again wraps to the last page, down from there wraps to the top.
  const int P = krwatch::LastPageStart(T, R);
  struct Step {
    short delta;
    int first, rows;
  } steps[] = {{-120, R + 1, R}, {120, 1, R}, {120, P, T - P + 1}, {-120, 1, R}, {-240, 2 * R + 1, R}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.first);
    all.Grid().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, s.delta), 0);
    const krwatch::RankingBody want = {0, 0, s.first, R};
    ASSERT_TRUE(PumpUntil([&] { return Same(want, LastRanking()); }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return CodesShown(all) == Slice(asc, s.first - 1, s.rows); }, 10000));
    EXPECT_EQ(s.first, all.Paging().first);
  }
  const CString firstNumber(std::to_string(2 * R + 1).c_str());
  EXPECT_TRUE(PumpUntil([&] { return all.Grid().GetItemText(1, 0) == firstNumber; }, 5000));
  EXPECT_EQ(firstNumber, all.Grid().GetItemText(1, 0));

  // A click on the code header flips to descending from row 1; the row-number header asks nothing.
  const int asked = KR_PeerMarketRequestCount(1303);
  Click(all.Grid().m_hWnd, CellPoint(all.Grid(), 0, 0).x, CellPoint(all.Grid(), 0, 0).y);
  PumpFor(100);  // time for a request, which must not come
  EXPECT_EQ(asked, KR_PeerMarketRequestCount(1303));
  Click(all.Grid().m_hWnd, CellPoint(all.Grid(), 0, 1).x, CellPoint(all.Grid(), 0, 1).y);
  const krwatch::RankingBody desc = {0, 1, 1, R};
  ASSERT_TRUE(PumpUntil([&] { return Same(desc, LastRanking()); }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return CodesShown(all) == Slice(SortedCodes(true), 0, R); }, 10000));
  // Another column: its id, ascending kept.
  Click(all.Grid().m_hWnd, CellPoint(all.Grid(), 0, 3).x, CellPoint(all.Grid(), 0, 3).y);
  const krwatch::RankingBody byLast = {3, 1, 1, R};
  EXPECT_TRUE(PumpUntil([&] { return Same(byLast, LastRanking()); }, 5000));

  // Up from the first data row wraps to the last, Down from the last to the first.
  CKR_WatchGridBase& grid = all.Grid();
  const int lastRow = grid.GetRowCount() - 1;
  grid.SetFocus();
  grid.SetRowHighLight(1);
  PostKey(grid.m_hWnd, VK_UP);
  EXPECT_TRUE(PumpUntil([&] { return grid.GetRowHighLight() == lastRow; }, 3000)) << grid.GetRowHighLight();
  PostKey(grid.m_hWnd, VK_DOWN);
  EXPECT_TRUE(PumpUntil([&] { return grid.GetRowHighLight() == 1; }, 3000)) << grid.GetRowHighLight();
  PostKey(grid.m_hWnd, VK_DOWN);
  EXPECT_TRUE(PumpUntil([&] { return grid.GetRowHighLight() == 2; }, 3000)) << grid.GetRowHighLight();

  // Enter and Escape close nothing.
  PostKey(all.Grid().m_hWnd, VK_ESCAPE);
  PostKey(all.Grid().m_hWnd, VK_RETURN);
  PumpFor(100);  // both keys handled: the window must stay
  EXPECT_TRUE(::IsWindow(wnd_->m_hWnd));
  EXPECT_TRUE(IsVisible(wnd_->m_hWnd));
}

TEST_F(WatchlistTest, OwnListAddRemoveCopyAndLivePrices) {
  CKR_AllOption& all = wnd_->AllPage();
  CKR_OneSelfOption& own = wnd_->OwnPage();
  ASSERT_GE(Shown(all), 3);
  const WatchOptionRow picked = all.Rows()[1];
  const std::string code = krwatch::Field(picked.szCode, 16), name = krwatch::Field(picked.szName, 32);
  // "加入自选" from the menu of the second row: the cyan name on the first page at once, the file written.
  AnswerMenu(1327);
  RightClickRow(all.Grid(), 2);
  ASSERT_TRUE(PumpUntil([&] { return KR_WatchOwnList().size() == 1u; }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return all.Rows()[1].nOwn == 1; }, 5000));
  EXPECT_EQ(0, all.Rows()[0].nOwn);
  EXPECT_EQ(RGB(0, 255, 255), krwatch::LookOf(1, &all.Rows()[1]).text);
  // The same option again: not added twice.
  AnswerMenu(1327);
  RightClickRow(all.Grid(), 2);
  PumpFor(100);  // time for a second entry, which must not come
  EXPECT_EQ(1u, KR_WatchOwnList().size());
  std::string file = ReadFile(DataFile("selfOption"));
  ASSERT_EQ(12u + 48u, file.size());
  EXPECT_EQ(12, IntAt(file, 0));
  EXPECT_EQ(1, IntAt(file, 4));
  EXPECT_EQ(48, IntAt(file, 8));
  EXPECT_EQ(code, std::string(file.c_str() + 12));
  EXPECT_EQ(name, std::string(file.c_str() + 28));

  // Copy: the titles then the rows, tab-separated.
  ClearCaught();
  AnswerMenu(1326);
  RightClickRow(all.Grid(), 1);
  ASSERT_TRUE(PumpUntil([&] { return !ClipboardTexts().empty(); }, 5000));
  const std::string copied = ClipboardTexts().back();
  EXPECT_EQ(0u, copied.find("序号\t合约编码\t合约名称\t")) << copied.substr(0, 80);
  EXPECT_NE(std::string::npos, copied.find(code + "\t" + name + "\t"));

  // The strip: 22 pixels of tabs from 3 pixels in, the pages below; a click on the second tab shows the own
  // page, a click on the active tab changes nothing.
  CKR_WatchTabCtrl& tabs = wnd_->Tabs();
  ASSERT_EQ(2, tabs.GetPageCount());
  const RECT t0 = tabs.GetItem(0)->rc, t1 = tabs.GetItem(1)->rc;
  EXPECT_EQ(3, t0.left);
  EXPECT_EQ(22, t0.bottom - t0.top);
  EXPECT_EQ(t0.right + 1, t1.left);
  CRect pageRect;
  own.GetWindowRect(&pageRect);
  tabs.ScreenToClient(&pageRect);
  EXPECT_EQ(23, pageRect.top);
  for (int i = 0; i < 2; ++i) Click(tabs.m_hWnd, (t1.left + t1.right) / 2, (t1.top + t1.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return tabs.GetActiveIndex() == 1 && IsVisible(own.m_hWnd); }, 3000));
  EXPECT_FALSE(IsVisible(all.m_hWnd));
  // The own page: subscribed when shown, live prices rebuilt every 2 s.
  ASSERT_TRUE(PumpUntil([&] { return own.Subscribed() == 1 && Shown(own) == 1; }, 10000));
  auto follows = [&] {
    KR_PeerQuote q;
    return peer_.Quote(code.c_str(), &q) && Shown(own) == 1 && own.Rows()[0].iLast == q.last && q.last > 0;
  };
  EXPECT_TRUE(PumpUntil(follows, 10000));
  const int builds = own.Builds();
  peer_.Step(4);
  EXPECT_TRUE(PumpUntil([&] { return own.Builds() > builds && follows(); }, 10000));
  EXPECT_EQ(name, krwatch::Field(own.Rows()[0].szName, 32));
  EXPECT_EQ(0, own.Rows()[0].nOwn);
  PumpFor(200);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(wnd_->m_hWnd, ShotPath("Watchlist_own.png").c_str()));
  // The menu, open for real, for a look.
  EXPECT_TRUE(WithOpenMenu(
      own.Grid().m_hWnd, [&] { RightClickRow(own.Grid(), 1); },
      [&](HWND menu) { SaveScreenshot(menu, ShotPath("Watchlist_menu.png").c_str(), false); }));
  PumpFor(0);

  // "移除自选": the list and the file empty, the grid too.
  AnswerMenu(1327);
  RightClickRow(own.Grid(), 1);
  ASSERT_TRUE(PumpUntil([&] { return KR_WatchOwnList().empty() && Shown(own) == 0; }, 5000));
  EXPECT_EQ(1, own.Grid().GetRowCount()) << "the header only";
  file = ReadFile(DataFile("selfOption"));
  ASSERT_EQ(12u, file.size());
  EXPECT_EQ(0, IntAt(file, 4));
  // A removal of what is gone (no row under the kept cell) changes nothing; a click below the rows opens no menu.
  own.SendMessage(KR_WATCH_REMOVE, 0, 0);
  EXPECT_TRUE(KR_WatchOwnList().empty());
  EXPECT_EQ(0, Shown(own));
}

// The option market server ends, as on a switch of site, and a new one is made: the wheel's page is asked of the
// new one, and the own page, shown, subscribes its option there and follows its price again.
TEST_F(WatchlistTest, AfterANewMarketServerThePagesFollowThePeerAgain) {
  CKR_AllOption& all = wnd_->AllPage();
  CKR_OneSelfOption& own = wnd_->OwnPage();
  ASSERT_GE(Shown(all), 3);
  const int R = all.Paging().visible;
  const std::string code = krwatch::Field(all.Rows()[0].szCode, 16);
  AnswerMenu(1327);  // "加入自选" on the first row
  RightClickRow(all.Grid(), 1);
  ASSERT_TRUE(PumpUntil([&] { return KR_WatchOwnList().size() == 1u; }, 5000));
  const int ended = all.OptionHandle();
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));
  ASSERT_NE(ended, optionMarket_);

  all.Grid().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
  const krwatch::RankingBody next = {0, 0, R + 1, R};
  ASSERT_TRUE(PumpUntil([&] { return Same(next, LastRanking()); }, 5000)) << "asked of " << all.OptionHandle();
  EXPECT_EQ(optionMarket_, all.OptionHandle());
  EXPECT_TRUE(PumpUntil([&] { return CodesShown(all) == Slice(SortedCodes(false), R, R); }, 10000));

  CKR_WatchTabCtrl& tabs = wnd_->Tabs();
  const RECT t1 = tabs.GetItem(1)->rc;
  Click(tabs.m_hWnd, (t1.left + t1.right) / 2, (t1.top + t1.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return IsVisible(own.m_hWnd); }, 3000));
  auto follows = [&] {
    KR_PeerQuote q;
    return peer_.Quote(code.c_str(), &q) && Shown(own) == 1 && own.Rows()[0].iLast == q.last && q.last > 0;
  };
  ASSERT_TRUE(PumpUntil([&] { return own.Subscribed() == 1 && follows(); }, 10000));
  EXPECT_EQ(optionMarket_, own.OptionHandle());
  const int builds = own.Builds();
  peer_.Step(4);
  EXPECT_TRUE(PumpUntil([&] { return own.Builds() > builds && follows(); }, 10000));
}

TEST_F(WatchlistTest, OwnPageHeaderSortSurvivesTheRebuilds) {
  CKR_AllOption& all = wnd_->AllPage();
  CKR_OneSelfOption& own = wnd_->OwnPage();
  // Two own options, the second row's first: the own page lists them in that order.
  for (int row : {2, 1}) {
    AnswerMenu(1327);
    RightClickRow(all.Grid(), row);
    ASSERT_TRUE(PumpUntil([&] { return KR_WatchOwnList().size() == size_t(3 - row); }, 5000));
  }
  const std::string first = krwatch::Field(all.Rows()[0].szCode, 16), second = krwatch::Field(all.Rows()[1].szCode, 16);
  wnd_->Tabs().SetActivePage(1);
  ASSERT_TRUE(PumpUntil([&] { return Shown(own) == 2; }, 10000));
  auto gridCode = [&](int row) {
    const WatchOptionRow* r = own.Grid().RowAt(row);
    return r ? krwatch::Field(r->szCode, 16) : std::string();
  };
  EXPECT_EQ(second, gridCode(1));
  // A click on the code header sorts the grid's rows ascending; the next rebuilds keep that order.
  const POINT head = CellPoint(own.Grid(), 0, 1);
  Click(own.Grid().m_hWnd, head.x, head.y);
  ASSERT_TRUE(PumpUntil([&] { return gridCode(1) == first; }, 3000));
  const int builds = own.Builds();
  ASSERT_TRUE(PumpUntil([&] { return own.Builds() >= builds + 1; }, 5000));
  EXPECT_EQ(first, gridCode(1));
  EXPECT_EQ(second, gridCode(2));
  EXPECT_EQ(second, krwatch::Field(own.Rows()[0].szCode, 16)) << "the page's rows stay in list order";
}

TEST_F(WatchlistTest, LinkFeedsTheOrderWindowOnlyWhenOn) {
  ASSERT_EQ(0, KR_RegistWndInfo(40000, 40002, 1, "普通交易", "普通交易", GetModuleHandleA(nullptr),
                                RUNTIME_CLASS(CWatchStandIn), nullptr));
  CKR_AllOption& all = wnd_->AllPage();
  // First run: link on, the trend target; then "普通下单".
  EXPECT_EQ(1, CheckOf(::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_LINK)));
  EXPECT_EQ(4, wnd_->LinkTarget());
  ClickButton(::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_ORDER));
  EXPECT_EQ(2, wnd_->LinkTarget());
  const std::string code = krwatch::Field(all.Rows()[0].szCode, 16);
  std::string trade;
  for (const KRMD_struOptionBasicInfo& r : OptionBasics())
    if (krwatch::Field(r.szOptionCode, 16) == code) trade = krwatch::Field(r.szTradeCode, 24);
  ASSERT_FALSE(trade.empty());
  DoubleClickRow(all.Grid(), 1);
  ASSERT_TRUE(PumpUntil([&] { return !CWatchStandIn::Texts().empty(); }, 5000));
  EXPECT_EQ(trade + "|" + code, CWatchStandIn::Texts().back());
  EXPECT_TRUE(PumpUntil([&] { return KR_GetPostedAnsHeadCount() == 0; }, 5000)) << "posted texts freed";
  // Link off (by its label): the radios are disabled and a double click sends nothing.
  wnd_->SendMessage(WM_COMMAND, MAKEWPARAM(CKR_SelectOption::IDC_LINK_LABEL, STN_CLICKED),
                    (LPARAM)::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_LINK_LABEL));
  EXPECT_EQ(0, CheckOf(::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_LINK)));
  EXPECT_FALSE(IsEnabled(::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_ORDER)));
  EXPECT_FALSE(IsEnabled(::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_TREND)));
  const size_t got = CWatchStandIn::Texts().size();
  DoubleClickRow(all.Grid(), 2);
  PumpFor(200);  // time for a text, which must not come
  EXPECT_EQ(got, CWatchStandIn::Texts().size());
  // The header row posts nothing either.
  wnd_->SendMessage(WM_COMMAND, MAKEWPARAM(CKR_SelectOption::IDC_LINK, BN_CLICKED), 0);
  ::SendMessageA(::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_LINK), BM_SETCHECK, 1, 0);
  DoubleClickRow(all.Grid(), 0);
  PumpFor(200);  // time for a text, which must not come
  EXPECT_EQ(got, CWatchStandIn::Texts().size());
}

TEST_F(WatchlistTest, StateOwnOptionsAndColumnsComeBack) {
  CKR_AllOption& all = wnd_->AllPage();
  // Link off with the order window chosen, the own page active, one own option, one more column.
  ClickButton(::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_ORDER));
  ClickButton(::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_LINK));
  AnswerMenu(1327);
  RightClickRow(all.Grid(), 3);
  ASSERT_TRUE(PumpUntil([&] { return KR_WatchOwnList().size() == 1u; }, 5000));
  const std::string code = krwatch::Field(KR_WatchOwnList()[0].szCode, 16);
  AllowReal(AFX_MODAL_DIALOG);
  bool shown = false;
  OnModalShown([&](CWnd* w) {
    shown = true;
    CKR_ShowSet_Dlg& d = *static_cast<CKR_ShowSet_Dlg*>(w);
    EXPECT_EQ(34, d.CatalogueList().GetListItems());
    EXPECT_EQ(21u, d.Shown().size());
    krtest::AddChooserRows(d, {21});  // "仓差"
    EXPECT_EQ(22u, d.Shown().size());
    EXPECT_TRUE(SaveScreenshot(d.m_hWnd, ShotPath("Watchlist_chooser.png").c_str()));
    ::SendMessageA(::GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
  });
  wnd_->SendMessage(WM_COMMAND, MAKEWPARAM(CKR_SelectOption::IDC_SHOWSET, STN_CLICKED),
                    (LPARAM)::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_SHOWSET));
  ASSERT_TRUE(shown);
  EXPECT_EQ(22u, all.Heads().size()) << "both pages change at once";
  EXPECT_EQ(22u, wnd_->OwnPage().Heads().size());
  EXPECT_EQ(22, all.Grid().GetColumnCount());
  EXPECT_STREQ("仓差", all.Heads().back().szTitle);
  wnd_->Tabs().SetActivePage(1);

  // Closing writes the state record; the column set is in its file.
  wnd_->SendMessage(WM_CLOSE);
  wnd_ = nullptr;
  ASSERT_TRUE(PumpUntil([&] { CObject* w = nullptr; return KR_GetWnd(0, 30000, 30004, w) != 0; }, 5000));
  const std::string state = ReadFile(DataFile("SelectOptionUIData.data"));
  ASSERT_GE(state.size(), 12u);
  EXPECT_EQ(0, IntAt(state, state.size() - 12)) << "link off";
  EXPECT_EQ(2, IntAt(state, state.size() - 8)) << "the order window";
  EXPECT_EQ(1, IntAt(state, state.size() - 4)) << "the own page";
  const std::string columns = ReadFile(DataFile("ShowSetUIData.data"));
  EXPECT_EQ(12u + 22u * 96u, columns.size());

  // A new window as from a new process: state, own option and columns restored.
  KR_WatchResetOwnList();
  wnd_ = Open();
  ASSERT_NE(nullptr, wnd_);
  EXPECT_EQ(0, CheckOf(::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_LINK)));
  EXPECT_EQ(1, CheckOf(::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_ORDER)));
  EXPECT_FALSE(IsEnabled(::GetDlgItem(wnd_->m_hWnd, CKR_SelectOption::IDC_ORDER)));
  EXPECT_EQ(2, wnd_->LinkTarget());
  EXPECT_EQ(1, wnd_->Tabs().GetActiveIndex());
  ASSERT_EQ(1u, KR_WatchOwnList().size());
  EXPECT_EQ(code, krwatch::Field(KR_WatchOwnList()[0].szCode, 16));
  EXPECT_EQ(22u, wnd_->AllPage().Heads().size());
  EXPECT_TRUE(PumpUntil([&] { return Shown(wnd_->OwnPage()) == 1; }, 10000));

  // A damaged column set (an id outside the catalogue, a head past the row) gives the defaults.
  wnd_->SendMessage(WM_CLOSE);
  wnd_ = nullptr;
  ASSERT_TRUE(PumpUntil([&] { CObject* w = nullptr; return KR_GetWnd(0, 30000, 30004, w) != 0; }, 5000));
  std::vector<KRGRIDCTRL_HEAD> bad(2, krwatch::Catalogue()[3]);
  bad[0].nId = 4242;
  bad[1].nOffset = 1000;
  ASSERT_EQ(0, CKR_DataSaveEx().KR_SetShowSetData(bad.data(), 2, DataFile("ShowSetUIData.data").c_str()));
  wnd_ = Open();
  ASSERT_NE(nullptr, wnd_);
  EXPECT_EQ(21u, wnd_->AllPage().Heads().size());
  // An empty own list is written as its 12-byte head and restores empty.
  KR_WatchOwnList().clear();
  wnd_->SendMessage(WM_CLOSE);
  wnd_ = nullptr;
  ASSERT_TRUE(PumpUntil([&] { CObject* w = nullptr; return KR_GetWnd(0, 30000, 30004, w) != 0; }, 5000));
  EXPECT_EQ(12u, ReadFile(DataFile("selfOption")).size());
  KR_WatchResetOwnList();
  wnd_ = Open();
  ASSERT_NE(nullptr, wnd_);
  EXPECT_TRUE(KR_WatchOwnList().empty());
}

// With TrendScope loaded: "走势图" opens the trend window 30000/30003 with the double-clicked contract.
class WatchlistTrendTest : public WatchlistTest {
 protected:
  std::string Plugins() override { return "Watchlist\nTrendScope\n"; }
};

TEST_F(WatchlistTrendTest, LinkOpensTheTrendWindow) {
  CKR_AllOption& all = wnd_->AllPage();
  ASSERT_EQ(4, wnd_->LinkTarget());
  const std::string code = krwatch::Field(all.Rows()[1].szCode, 16);
  std::string trade;
  for (const KRMD_struOptionBasicInfo& r : OptionBasics())
    if (krwatch::Field(r.szOptionCode, 16) == code) trade = krwatch::Field(r.szTradeCode, 24);
  DoubleClickRow(all.Grid(), 2);
  CObject* obj = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return KR_GetWnd(0, 30000, 30003, obj) == 0 && obj; }, 10000));
  CKR_MultiTrendDlg* dlg = static_cast<CKR_MultiTrendDlg*>(obj);
  EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)dlg->Child(0).TradeCode()) == trade; }, 10000)) << trade;
  EXPECT_TRUE(PumpUntil([&] { return KR_GetPostedAnsHeadCount() == 0; }, 5000)) << "posted texts freed";
}

}  // namespace
