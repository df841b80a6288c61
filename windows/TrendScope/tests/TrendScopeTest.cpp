// The charts, panels, tab strips and image button on real windows, fed a synthetic trading day.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "KrDialogExt.h"
#include "KrTrendScope.h"
#include "KrWindowTest.h"
#include "TrendTestRows.h"

namespace {

// Writes the window's picture under the build tree's screenshots folder. Wine shows what a window
// painted when its thread next waits for messages, so the picture is taken after a short pump.
bool Shot(HWND h, const char* name) {
  CreateDirectoryA("..\\screenshots", nullptr);
  ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  KrWindowTest::PumpFor(80);
  return KrWindowTest::SaveScreenshot(h, (std::string("..\\screenshots\\") + name).c_str());
}

// The trend window stand-in: records what its pieces post to it.
class CTrendHost : public CWnd {
 public:
  // In order of arrival and never cleared, so the tests compare running totals or the size before
  // a step. An lParam that is a pointer is kept as a bare address.
  std::vector<MSG> posted;
  int Count(UINT msg) const {
    return (int)std::count_if(posted.begin(), posted.end(), [msg](const MSG& m) { return m.message == msg; });
  }
  // Searches from the newest back and gives null when the message never came. The pointer goes
  // into the vector, so the next recorded message may leave it dangling: read it before pumping
  // again.
  const MSG* Last(UINT msg) const {
    for (auto it = posted.rbegin(); it != posted.rend(); ++it)
      if (it->message == msg) return &*it;
    return nullptr;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KR_TRENDCLICK || message == WM_KR_SHOWCONTRACT || message == WM_KR_TABCLICK ||
        message == WM_NOTIFY) {
      MSG m = {m_hWnd, message, wParam, lParam, 0, {0, 0}};
      posted.push_back(m);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

const char kCode[] = "10000001";

// A seeded walk, the same on every run.
struct Walk {
  unsigned s = 12345;
  int Next(int span) {
    // Unsigned arithmetic wraps by definition, so the sequence repeats exactly. The step comes
    // from the upper half because the low bits of such a generator repeat after a short cycle. For
    // span 6 the remainder by 13 is 0 to 12, so the step is -6 to 6.
    s = s * 1103515245u + 12345u;
    return (int)((s >> 16) % (2 * span + 1)) - span;
  }
};

// One option tick per minute of a day, the call auction first.
std::vector<CKRMD_struOptionTickData> OptionDay() {
  // Gives 242 rows: the 09:25 auction, 240 minutes from 09:30 to 14:59, and the 15:00 close.
  // Volume and amount in each row are running totals since the start of the day, not the minute's
  // own figures.
  std::vector<CKRMD_struOptionTickData> v;
  Walk w;
  int price = 850;
  int64_t cum = 0, oi = 12000;
  double amount = 0;
  auto add = [&](int t) {
    CKRMD_struOptionTickData r;
    memset(&r, 0, sizeof r);
    strcpy(r.szCode, kCode);
    strcpy(r.szTradeCode, kCode);
    strcpy(r.szName, "50ETF购3月2950");
    r.nTime = t;
    r.nRefPrice = 840;
    r.nOpenPrice = 845;
    // Prices are whole ten-thousandths, 850 for 0.0850. The floor at 600 keeps the walk from
    // drifting towards zero.
    price = std::max(600, price + w.Next(6));
    // The walk's -40 to 40 is shifted to 0 to 80, so a row trades 5 to 85 contracts and the
    // running volume rises at each one.
    const int vol = 5 + (w.Next(40) + 40);
    cum += vol;
    // Contracts times price times the 10000 units of a contract: 45 contracts at 850 add 45 *
    // 0.085 * 10000 = 38250.
    amount += vol * price / 10000.0 * 10000;
    oi += w.Next(15);
    r.nLastPrice = price;
    r.iTotalVolume = cum;
    r.dTotalAmount = amount;
    r.iOpenInterest = oi;
    v.push_back(r);
  };
  add(92500000);
  for (int h = 9; h <= 14; ++h)
    for (int m = 0; m < 60; ++m) {
      const int hm = h * 100 + m;
      if (hm < 930 || (hm >= 1130 && hm < 1300)) continue;
      // Time is HHMMSSmmm in one integer: 930 gives 93010000, ten seconds past 09:30.
      add(hm * 100000 + 10000);
    }
  add(150000000);
  return v;
}

// Walks with its own seed, so the two lines differ. Rows are stamped on the whole minute and end
// at 14:59, yet the full-day test expects the last slot to be 240 here too.
std::vector<KRMD_struStockMinute> UnderlyingDay() {
  std::vector<KRMD_struStockMinute> v;
  Walk w;
  w.s = 777;
  int price = 29500;
  int64_t cum = 0;
  double amount = 0;
  auto add = [&](int t) {
    KRMD_struStockMinute r;
    memset(&r, 0, sizeof r);
    strcpy(r.szCode, "510050");
    strcpy(r.szName, "50ETF");
    r.nTime = t;
    r.nRefPrice = 29400;
    r.nOpenPrice = 29450;
    price += w.Next(20);
    const int vol = 100 * (200 + w.Next(150));
    cum += vol;
    amount += vol * price / 10000.0;
    r.nLastPrice = price;
    r.iTotalVolume = cum;
    r.dTotalAmount = amount;
    v.push_back(r);
  };
  add(92500000);
  for (int h = 9; h <= 14; ++h)
    for (int m = 0; m < 60; ++m) {
      const int hm = h * 100 + m;
      if (hm < 930 || (hm >= 1130 && hm < 1300)) continue;
      add(hm * 100000);
    }
  return v;
}

// n trades spread over the day.
std::vector<CKRMD_struOptionTickData> Ticks(int n, int from = 0, int span = 14400) {
  std::vector<CKRMD_struOptionTickData> v(n);
  Walk w;
  w.s = 99 + from;
  int price = 850;
  int64_t cum = 1000 + from * 3;
  for (int i = 0; i < n; ++i) {
    CKRMD_struOptionTickData& r = v[i];
    memset(&r, 0, sizeof r);
    strcpy(r.szTradeCode, kCode);
    const int k = from + i;  // 20000 trades over span seconds of trading
    // Trade k falls k * span / 20000 seconds into trading time, so the pace depends on span and
    // not on n. The 64-bit product matters for long spans, as 20000 * 200000 exceeds an int.
    const int at = (int)((int64_t)k * span / 20000);
    // Trading seconds from 7200 on lie after lunch and skip its 5400 seconds: trade 10000 of the
    // default span has at = 7200, and 34200 + 7200 + 5400 = 46800 is 13:00:00.
    const int sec = 9 * 3600 + 30 * 60 + at + (at >= 7200 ? 5400 : 0);
    r.nTime = (sec / 3600 * 10000 + sec / 60 % 60 * 100 + sec % 60) * 1000;
    price = std::max(500, price + w.Next(3));
    r.nLastPrice = price;
    cum += 1 + (w.Next(10) + 10);
    r.iTotalVolume = cum;
  }
  return v;
}

KRMD_struOptionSnapshot OptionSnapshot() {
  KRMD_struOptionSnapshot s = TrendTestSnapshot("");
  // Fits the prices of the snapshot: 2.0e7 over 23456 contracts of 10000 units is an average of
  // about 0.0853, between the low 0.0822 and the high 0.0880.
  s.dTotalAmount = 2.0e7;
  return s;
}

double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return (b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart;
}

// Timing samples in milliseconds. Both figures sort the samples in place, so their order of
// arrival is gone after the first call, and both give 0 when there are none.
struct Figure {
  std::vector<double> ms;
  double Median() {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
  }
  double P99() {
    std::sort(ms.begin(), ms.end());
    // Nearest rank: 60 samples give ceil(59.4) - 1 = 59, so with the 60 rounds used here the
    // figure is the slowest one. The empty test comes first because size() - 1 would wrap.
    return ms.empty() ? 0 : ms[std::min(ms.size() - 1, (size_t)std::ceil(ms.size() * 0.99) - 1)];
  }
};

// Area of a region and whether it lies inside the union of rects.
int RegionArea(HRGN rgn) {
  // The first call only asks for the size in bytes. The rectangles that follow the header do not
  // overlap, so adding their areas gives the exact area; an empty region has none and gives 0.
  DWORD size = GetRegionData(rgn, 0, nullptr);
  std::vector<char> buf(size);
  RGNDATA* d = (RGNDATA*)buf.data();
  GetRegionData(rgn, size, d);
  int area = 0;
  const RECT* r = (const RECT*)d->Buffer;
  for (DWORD i = 0; i < d->rdh.nCount; ++i) area += (r[i].right - r[i].left) * (r[i].bottom - r[i].top);
  return area;
}
// Takes the union of the rectangles away from the region and tests that nothing is left. An empty
// region passes too, so a caller that needs a repaint has to check the area as well.
bool InsideRects(HRGN rgn, const std::vector<CRect>& rects) {
  HRGN all = CreateRectRgn(0, 0, 0, 0);
  for (const CRect& r : rects) {
    HRGN one = CreateRectRgnIndirect(&r);
    CombineRgn(all, all, one, RGN_OR);
    DeleteObject(one);
  }
  HRGN rest = CreateRectRgn(0, 0, 0, 0);
  const int kind = CombineRgn(rest, rgn, all, RGN_DIFF);
  DeleteObject(all);
  DeleteObject(rest);
  return kind == NULLREGION;
}

// Fixture of one host window with a tab strip of charts, 1280 wide, on the left and a strip of
// panels, 260 wide, on the right. SetUp feeds no data; a test that needs a trading day calls
// FeedDay itself.
class TrendScopeTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    ASSERT_TRUE(gdip_.Ok());
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "走势测试", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(0, 0, 1280 + 260, 720), nullptr, 0));
    // Outer strip (tabs on top): "Tick" and "分时" pages.
    ASSERT_TRUE(outer_.Create(WS_CHILD | WS_VISIBLE | kTabTopStyle, CRect(0, 0, 1280, 720), &host_, 20007));
    ASSERT_TRUE(page_.Create(nullptr, "走势图", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &outer_, 20009));
    ASSERT_TRUE(tick_.Create(nullptr, "Tick走势", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &outer_, 20010));
    // The order of adding gives the page index the tests use: 0 for the tick view, 1 for the
    // minute charts.
    outer_.AddPage(&tick_, "Tick");
    outer_.AddPage(&page_, "分时");
    outer_.SetActivePage(1);
    outer_.Relayout();
    // Right strip (tabs at the bottom): "盘口" and "指标".
    ASSERT_TRUE(right_.Create(WS_CHILD | WS_VISIBLE | 2, CRect(1280, 0, 1280 + 260, 720), &host_, 20011));
    ASSERT_TRUE(book_.CreateEx(0, nullptr, "盘口", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &right_, 20012));
    ASSERT_TRUE(ind_.CreateEx(0, nullptr, "指标", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &right_, 20013));
    right_.AddPage(&book_, "盘口");
    right_.AddPage(&ind_, "指标");
    right_.Relayout();
    PumpFor(0);
  }
  void TearDown() override {
    // Destroying the host takes the child windows along while the objects that handle their
    // messages are still alive.
    host_.DestroyWindow();
    KrWindowTest::TearDown();
  }
  // Sets each minute chart's reference price and code, empties it, then feeds the rows. The rows
  // stay in members so that tests can feed the same day again.
  void FeedDay() {
    CKR_TrendChart& c = page_.m_chart;
    c.SetOptionPrice(840, 12000, 3, 10000);
    c.SetOptionTradeCode(kCode);
    c.CleanGraph();
    day_ = OptionDay();
    c.SetTrendChartData(day_.data(), (int)day_.size());
    CKR_TrendChart_BD& b = page_.m_chartBD;
    b.SetOptionPrice(840, 12000, 3, 10000);
    b.SetOptionTradeCode(kCode);
    b.CleanGraph();
    b.SetTrendChartData(day_.data(), (int)day_.size());
    CKRDCM_struStockMarketData snap;
    memset(&snap, 0, sizeof snap);
    snap.nPreClose = 29400;
    snap.nDecimals = 3;
    // The chart takes snapshot and rows as bare bytes, so the compiler cannot catch a wrong struct
    // or a count in bytes instead of rows.
    b.SetBDSnapShot((const char*)&snap);
    under_ = UnderlyingDay();
    b.SetBDTrendData((const char*)under_.data(), (int)under_.size());
    tick_.SetTradeCode(kCode);
    tick_.SetPrePrice(840, 3);
    ticks_ = Ticks(20000);
    tick_.SetTickData(ticks_.data(), (int)ticks_.size());
  }
  // Paints before it returns, children included, and so leaves no update region behind; the
  // repaint test builds on that.
  static void Paint(CWnd& w) { w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }
  static const int kTabTopStyle = 1;
  // Declared first and so destroyed last, after the window objects that may still hold GDI+
  // objects.
  KrGdipScope gdip_;
  CTrendHost host_;
  CCoolTabCtrl_Ex outer_, right_;
  CKR_TrendWnd page_;
  CKR_TickTrend tick_;
  CKR_HandicapWnd book_;
  CKR_IndicatorWnd ind_;
  std::vector<CKRMD_struOptionTickData> day_, ticks_;
  std::vector<KRMD_struStockMinute> under_;
};

TEST_F(TrendScopeTest, ChartsOfAFullDayInEveryMode) {
  FeedDay();
  CKR_TrendChart& c = page_.m_chart;
  // 240 trading minutes have 241 slots, 0 to 240, which is why the loop below includes 240.
  EXPECT_EQ(240, c.Day().lastSlot);
  EXPECT_STREQ("50ETF购3月2950", (LPCSTR)c.OptionName());
  EXPECT_GE(c.PriceRows(), 2);
  // Only an even number of rows has a grid line at the middle, where the reference belongs.
  EXPECT_EQ(0, c.PriceRows() % 2);
  EXPECT_TRUE(c.IsWindowVisible());
  Paint(host_);
  // The reference sits on the middle row of the price axis; every price is inside the range.
  EXPECT_NEAR(c.Axis().ref, (c.Axis().top + c.Axis().bottom) / 2, 1e-9);
  for (int i = 0; i <= 240; ++i) {
    EXPECT_GE(c.Day().price[i], c.Axis().bottom - 1e-9);
    EXPECT_LE(c.Day().price[i], c.Axis().top + 1e-9);
  }
  // Cursor in the price area for the value boxes.
  CPoint in(c.FrameRect().left + c.FrameRect().Width() / 3, c.PriceRect().top + 40);
  c.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(in.x, in.y));
  Paint(host_);
  EXPECT_TRUE(Shot(host_.m_hWnd, "TrendScope-option-chart.png"));
  CPoint vol(c.FrameRect().left + c.FrameRect().Width() / 2, c.VolumeRect().top + 20);
  c.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(vol.x, vol.y));
  Paint(host_);
  EXPECT_TRUE(Shot(c.m_hWnd, "TrendScope-option-chart-volume-cursor.png"));
  // Nine-screen mode: a small chart with the name in the title.
  c.SetIsNineScreen(1);
  page_.MoveWindow(0, 0, 420, 240);
  Paint(page_);
  EXPECT_TRUE(Shot(page_.m_hWnd, "TrendScope-option-chart-nine.png"));
  c.SetIsNineScreen(0);
  // Gives the page back the size that MoveWindow took from it for the small chart.
  outer_.Relayout();
  // The underlying chart in both modes, through its tab.
  CCoolTabCtrl_Ex& inner = page_.m_tab;
  ASSERT_EQ(2, inner.GetItemCount());
  const CRect tab1 = inner.GetItem(1)->rect;
  Click(inner.m_hWnd, tab1.CenterPoint().x, tab1.CenterPoint().y);
  ASSERT_TRUE(PumpUntil([&] { return inner.GetActiveIndex() == 1; }));
  CKR_TrendChart_BD& b = page_.m_chartBD;
  EXPECT_TRUE(b.IsWindowVisible());
  EXPECT_FALSE(c.IsWindowVisible());
  EXPECT_EQ(240, b.UnderDay().lastSlot);
  EXPECT_NEAR(2.94, b.UnderRefPrice(), 1e-12) << "the snapshot's reference without an offset";
  Paint(host_);
  EXPECT_TRUE(Shot(page_.m_hWnd, "TrendScope-underlying-mode0.png"));
  const int top0 = b.FrameRect().top;
  b.SetShowMode(1);
  EXPECT_EQ(52, b.FrameRect().top);
  b.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(b.FrameRect().left + 300, b.UpperRect().top + 60));
  Paint(host_);
  EXPECT_TRUE(Shot(page_.m_hWnd, "TrendScope-underlying-mode1.png"));
  b.SetShowMode(0);
  EXPECT_EQ(top0, b.FrameRect().top);
  // The tick view through the outer strip.
  const CRect tickTab = outer_.GetItem(0)->rect;
  Click(outer_.m_hWnd, tickTab.CenterPoint().x, tickTab.CenterPoint().y);
  ASSERT_TRUE(PumpUntil([&] { return outer_.GetActiveIndex() == 0; }));
  EXPECT_TRUE(tick_.IsWindowVisible());
  tick_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(tick_.FrameRect().left + 500, tick_.FrameRect().top + 100));
  Paint(host_);
  EXPECT_TRUE(Shot(host_.m_hWnd, "TrendScope-tick-view.png"));
  tick_.SendMessage(WM_KR_TICKZOOM, 0, VK_DOWN);
  tick_.SendMessage(WM_KR_TICKZOOM, 0, VK_DOWN);
  Paint(host_);
  EXPECT_TRUE(Shot(tick_.m_hWnd, "TrendScope-tick-view-zoom50.png"));
  // One trade every ten seconds, 400 shown: time marks every ten minutes.
  tick_.SendMessage(WM_KR_TICKZOOM, 0, VK_UP);
  tick_.SendMessage(WM_KR_TICKZOOM, 0, VK_UP);
  tick_.SendMessage(WM_KR_TICKZOOM, 0, VK_UP);
  // SetTickData adds to what is there, so the dense day has to go first.
  tick_.CleanData();
  // Span 200000 puts trade k at 10 * k seconds; the last, 399, is 3990 seconds after 09:30, at
  // 10:36:30.
  std::vector<CKRMD_struOptionTickData> sparse = Ticks(400, 0, 200000);
  tick_.SetTickData(sparse.data(), (int)sparse.size());
  EXPECT_EQ(400, tick_.Shown());
  EXPECT_TRUE(Shot(tick_.m_hWnd, "TrendScope-tick-view-marks.png"));
}

TEST_F(TrendScopeTest, ClicksReachTheTrendWindowAndTabsReportTheirPage) {
  FeedDay();
  CKR_TrendChart& c = page_.m_chart;
  c.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 100));
  c.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 100));
  page_.m_chartBD.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 100));
  // The counts are totals: one press on the option chart, and a double click on each of the two
  // charts. The messages are sent straight to the windows, so neither chart has to be on top.
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(WM_KR_TRENDCLICK) == 1 && host_.Count(WM_KR_SHOWCONTRACT) == 2; }));
  tick_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 100));
  tick_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 100));
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(WM_KR_TRENDCLICK) == 2 && host_.Count(WM_KR_SHOWCONTRACT) == 3; }));
  EXPECT_EQ(0u, host_.Last(WM_KR_SHOWCONTRACT)->wParam);
  // Tabs: "Tick" and "分时" report 1, the others 0; the page index in wParam.
  const struct {
    CCoolTabCtrl_Ex* strip;
    int index;
    LPARAM expect;
  } tabs[] = {{&outer_, 0, 1}, {&outer_, 1, 1}, {&right_, 1, 0}, {&right_, 0, 0}};
  // The outer strip starts on page 1, so clicking 0 and then 1 changes the page both times. With
  // two pages, 1 - index is the one that must be hidden.
  for (const auto& t : tabs) {
    const size_t before = host_.posted.size();
    const CRect r = t.strip->GetItem(t.index)->rect;
    Click(t.strip->m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    ASSERT_TRUE(PumpUntil([&] { return host_.posted.size() > before; })) << t.index;
    const MSG* m = host_.Last(WM_KR_TABCLICK);
    ASSERT_TRUE(m);
    EXPECT_EQ((WPARAM)t.index, m->wParam);
    EXPECT_EQ(t.expect, m->lParam);
    EXPECT_EQ(t.index, t.strip->GetActiveIndex());
    EXPECT_TRUE(t.strip->GetItem(t.index)->pWnd->IsWindowVisible());
    EXPECT_FALSE(t.strip->GetItem(1 - t.index)->pWnd->IsWindowVisible());
  }
  // Notifications of a page go on to the strip's parent unchanged.
  NMHDR nm = {tick_.m_hWnd, 20010, 4242};
  // SendMessage returns after the host has handled it, and 0 is the host's own answer handed back.
  // The host kept only the address of nm, which is all that is compared.
  EXPECT_EQ(0, outer_.SendMessage(WM_NOTIFY, 20010, (LPARAM)&nm));
  ASSERT_TRUE(host_.Last(WM_NOTIFY));
  EXPECT_EQ((LPARAM)&nm, host_.Last(WM_NOTIFY)->lParam);
  EXPECT_EQ(20010u, host_.Last(WM_NOTIFY)->wParam);
  // A click beside every tab changes nothing; an index beyond the last only hides the page.
  const size_t before = host_.posted.size();
  outer_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 10));
  PumpFor(20);  // time for a post, which must not come
  EXPECT_EQ(before, host_.posted.size());
  right_.SetActivePage(5);
  EXPECT_EQ(0, right_.GetActiveIndex());
  EXPECT_FALSE(book_.IsWindowVisible());
}

TEST_F(TrendScopeTest, ZoomByMessageAndCoverModes) {
  FeedDay();
  const struct {
    LPARAM key;
    int shown;
  } steps[] = {{VK_UP, 400}, {VK_UP, 400}, {VK_DOWN, 200}, {VK_DOWN, 100}, {VK_DOWN, 50}, {VK_DOWN, 25}, {VK_DOWN, 25}};
  // The second VK_UP stays at 400 and the last VK_DOWN at 25: the zoom stops at its ends, and the
  // message is answered with 1 even then.
  for (const auto& s : steps) {
    EXPECT_EQ(1, tick_.SendMessage(WM_KR_TICKZOOM, 0, s.key));
    EXPECT_EQ(s.shown, tick_.Shown());
  }
  // Cover mode 1 with two tabs: the pages reach 22 and 36 px above the page area.
  CRect pageArea;
  outer_.GetClientRect(&pageArea);
  // The tabs on top take 30 px. In cover mode page 0 then starts at 30 - 22 = 8 and page 1 at 30 -
  // 36 = -6, above the client area.
  pageArea.top += 30;
  outer_.SetPageCoverMode(1);
  CRect p0, p1;
  tick_.GetWindowRect(&p0);
  outer_.ScreenToClient(&p0);
  page_.GetWindowRect(&p1);
  outer_.ScreenToClient(&p1);
  EXPECT_EQ(pageArea.top - 22, p0.top);
  EXPECT_EQ(pageArea.top - 36, p1.top);
  outer_.SetPageCoverMode(0);
}

TEST_F(TrendScopeTest, PanelsShowTheQuoteAndIndicators) {
  KRMD_struOptionSnapshot s = OptionSnapshot();
  book_.m_nUpperLimit = 1840;
  book_.m_nLowerLimit = 1;
  book_.m_iRefOpenInterest = 12000;
  book_.m_iContractUnit = 10000;
  book_.m_nDays = 12;
  book_.m_nWindowIndex = 0;
  book_.SetOptionQuote(&s, 1);
  EXPECT_EQ(862u, book_.AskPrice(1));
  // Levels count from 1, the snapshot's arrays from 0: level 5 is index 4, 10 + 7 * 4 = 38.
  EXPECT_EQ(38, book_.BidVolume(5));
  EXPECT_EQ(22, book_.Quote().change);
  EXPECT_EQ(CString("连续交易"), book_.StateText());
  Paint(host_);
  EXPECT_TRUE(Shot(book_.m_hWnd, "TrendScope-order-book.png"));
  // Stock mode ignores option snapshots and shows lots.
  book_.SetStockMode(1);
  // Without emptying the panel the 862 of the first quote could remain, and the zero below would
  // prove nothing about the ignored snapshot.
  book_.ClearQuote();
  book_.SetOptionQuote(&s, 1);
  EXPECT_EQ(0u, book_.AskPrice(1));
  CKRDCM_struStockMarketData st;
  memset(&st, 0, sizeof st);
  st.nDecimals = 3;
  st.nPreClose = 29400;
  st.nLastPrice = 29150;
  st.nOpenPrice = 29450;
  st.nHighPrice = 29600;
  st.nLowPrice = 29100;
  st.nVolume = 523456700;
  st.dAmount = 1.53e9;
  st.cPhase = 'T';
  st.nUpperLimit = 32340;
  st.nLowerLimit = 26460;
  for (int i = 0; i < 5; ++i) {
    st.nAskPrice[i] = 29160 + 10 * i;
    st.nAskVolume[i] = 12000 + 3300 * i;
    st.nBidPrice[i] = 29150 - 10 * i;
    st.nBidVolume[i] = 25000 + 1200 * i;
  }
  book_.SetStockQuote(&st, 1);
  EXPECT_EQ(29160u, book_.AskPrice(1));
  EXPECT_EQ(CString("—"), book_.StateText());
  Paint(host_);
  EXPECT_TRUE(Shot(book_.m_hWnd, "TrendScope-order-book-stock.png"));
  // The indicator page.
  const CRect r = right_.GetItem(1)->rect;
  Click(right_.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  ASSERT_TRUE(PumpUntil([&] { return right_.GetActiveIndex() == 1; }));
  strcpy(ind_.m_block.szCode, kCode);
  ind_.m_block.nMoneyness = 1;
  ind_.m_block.iVolume = 5000000000LL;
  ind_.m_block.dTheoretical = 0.0861;
  ind_.m_block.dIntrinsic = 0.0312;
  // Intrinsic and time value add up to 0.0862, the last price of the snapshot used above.
  ind_.m_block.dTimeValue = 0.0550;
  ind_.m_block.dDelta = 0.5123;
  ind_.m_block.dGamma = 1.9876;
  ind_.m_block.dTheta = -0.0003;
  ind_.m_block.dVega = 0.0041;
  ind_.m_block.dImpliedVol = 0.1834;
  ind_.m_block.dHigh = 0.0880;
  ind_.m_block.dLow = 0.0822;
  Paint(host_);
  EXPECT_TRUE(Shot(right_.m_hWnd, "TrendScope-indicators.png"));
  ind_.ClearData();
  // The empty state of nMoneyness is 2, not 0, so clearing is more than zeroing the block.
  EXPECT_EQ(2, ind_.m_block.nMoneyness);
  EXPECT_EQ(0, ind_.m_block.iVolume);
}

TEST_F(TrendScopeTest, MouseMoveInvalidatesOnlyTheCursorAndDataCallsTheWholeChart) {
  FeedDay();
  CKR_TrendChart& c = page_.m_chart;
  Paint(host_);
  CRect client;
  c.GetClientRect(&client);
  CRect pending;
  // Nothing may be pending before the moves, or the region measured below would hold more than the
  // cursor's share.
  EXPECT_FALSE(GetUpdateRect(c.m_hWnd, &pending, FALSE))
      << pending.left << "," << pending.top << "," << pending.right << "," << pending.bottom;
  const struct {
    CWnd* w;
    CRect frame;
  } charts[] = {{&c, c.FrameRect()}};
  for (const auto& k : charts) {
    for (int step = 0; step < 3; ++step) {
      const CPoint pt(k.frame.left + 100 + 173 * step, k.frame.top + 60 + 97 * step);
      // The strips of the cursor before the move (the real pointer may have moved it) and after.
      std::vector<CRect> rects;
      c.CursorRects(rects);
      k.w->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
      HRGN rgn = CreateRectRgn(0, 0, 0, 0);
      ASSERT_NE(ERROR, GetUpdateRgn(k.w->m_hWnd, rgn, FALSE));
      // The second call adds to the list, which then holds the strips of the old and the new
      // place; a move has to repaint both.
      c.CursorRects(rects);
      EXPECT_TRUE(InsideRects(rgn, rects)) << step;
      EXPECT_LT(RegionArea(rgn), client.Width() * client.Height() * 5 / 100) << step;
      EXPECT_GT(RegionArea(rgn), 0);
      DeleteObject(rgn);
      k.w->UpdateWindow();
    }
  }
  c.SetTrendChartData(day_.data(), (int)day_.size());
  CRect upd;
  ASSERT_TRUE(GetUpdateRect(c.m_hWnd, &upd, FALSE));
  EXPECT_EQ(client, upd) << "a data call repaints the whole chart";
  c.UpdateWindow();
  // The tick view alike.
  Paint(host_);
  outer_.SetActivePage(0);
  tick_.UpdateWindow();
  CRect tc;
  tick_.GetClientRect(&tc);
  std::vector<CRect> rects;
  tick_.CursorRects(rects);
  tick_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(tick_.FrameRect().left + 200, tick_.FrameRect().top + 50));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(tick_.m_hWnd, rgn, FALSE);
  tick_.CursorRects(rects);
  EXPECT_TRUE(InsideRects(rgn, rects));
  EXPECT_LT(RegionArea(rgn), tc.Width() * tc.Height() * 5 / 100);
  DeleteObject(rgn);
}

TEST_F(TrendScopeTest, TinyWindowsPaintAndTakeMouseMoves) {
  FeedDay();
  CWnd* wins[] = {&page_.m_chart, &page_.m_chartBD, &tick_, &book_, &ind_, &page_.m_tab};
  const SIZE sizes[] = {{1, 1}, {3, 2}, {20, 17}, {60, 45}, {120, 60}};
  page_.m_chartBD.ShowWindow(SW_SHOW);
  for (CWnd* w : wins) {
    w->ShowWindow(SW_SHOW);
    for (const SIZE& s : sizes) {
      w->SetWindowPos(nullptr, 0, 0, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
      Paint(*w);
      // Runs from one pixel left of the window towards its far edge; -1 travels as 0xFFFF in the
      // low word. Width 20 gives -1, 5, 11 and 17. A third of width 1 is 0, and without the
      // minimum of 1 the loop would not end.
      for (int x = -1; x <= s.cx; x += std::max(1, (int)s.cx / 3))
        w->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, s.cy / 2));
      w->SendMessage(WM_MOUSELEAVE);
      w->UpdateWindow();
    }
    EXPECT_TRUE(::IsWindow(w->m_hWnd));
  }
  // In mode 1 the frame starts 52 px down, far outside a window 2 px high.
  page_.m_chartBD.SetShowMode(1);
  page_.m_chartBD.SetWindowPos(nullptr, 0, 0, 2, 2, SWP_NOZORDER);
  Paint(page_.m_chartBD);
}

TEST_F(TrendScopeTest, ImageButtonFramesAndDoubleClick) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "按钮", WS_POPUP | WS_VISIBLE, CRect(100, 100, 300, 200), nullptr, 0));
  TrentPngButton b;
  ASSERT_TRUE(b.Create("换", WS_CHILD | BS_OWNERDRAW, CRect(10, 10, 80, 50), &parent, 5001));
  ASSERT_TRUE(b.LoadImage()) << "config\\icon\\Trend.png beside the program";
  b.ShowWindow(SW_SHOW);
  CRect r;
  b.GetWindowRect(&r);
  parent.ScreenToClient(&r);
  EXPECT_EQ(CRect(10, 10, 34, 34), r) << "a 96 x 24 strip gives a 24 x 24 button";
  // FrameShown tells what the last paint drew, hence an UpdateWindow before each check: 0 normal,
  // 1 hover, 2 pressed.
  b.UpdateWindow();
  EXPECT_EQ(0, b.FrameShown());
  b.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  b.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
  b.UpdateWindow();
  EXPECT_EQ(1, b.FrameShown());
  EXPECT_TRUE(Shot(parent.m_hWnd, "TrendScope-button-hover.png"));
  b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  b.UpdateWindow();
  EXPECT_EQ(2, b.FrameShown());
  EXPECT_TRUE(Shot(parent.m_hWnd, "TrendScope-button-pressed.png"));
  // With the press above this is the order Windows uses for a double click: down, up, double
  // click, up. A button that counted only WM_LBUTTONDOWN would end at 1.
  b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  b.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(2, b.m_nDownCount) << "the double click is a second click";
  // It is the kit's button: the kit's frame record is the one the trend window reads.
  const ::PngButton& kit = b;
  EXPECT_EQ(kit.GetLastFrame(), b.FrameShown());
  // Leaving clears the hover look even when the hover notification never came.
  b.SendMessage(WM_MOUSELEAVE);
  b.UpdateWindow();
  EXPECT_EQ(0, b.IsHovered());
  EXPECT_EQ(0, b.FrameShown());
  EXPECT_TRUE(Shot(parent.m_hWnd, "TrendScope-button-normal.png"));
  // A missing image leaves the button without size.
  EXPECT_FALSE(b.LoadImageFrom("config\\icon\\NoSuchImage.png"));
  b.GetWindowRect(&r);
  EXPECT_EQ(0, r.Width());
  EXPECT_EQ(0, r.Height());
  parent.DestroyWindow();
}

// Prints timings and sets no limit on them, so a slow machine does not fail the test; only the
// tick count at the end is checked.
TEST_F(TrendScopeTest, RedrawFigures) {
  FeedDay();
  CKR_TrendChart& c = page_.m_chart;
  page_.MoveWindow(0, 0, 1280, 720);
  outer_.MoveWindow(0, 0, 1280, 720 + 30);
  Paint(host_);
  CRect cc;
  c.GetClientRect(&cc);
  const int N = 60;
  Figure full, move, data, tickFull, tickData, blit;
  for (int i = 0; i < N; ++i) {
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    c.Invalidate(FALSE);
    c.UpdateWindow();
    QueryPerformanceCounter(&b);
    full.ms.push_back(Ms(a, b));
    const CPoint pt(c.FrameRect().left + 50 + 15 * i, c.FrameRect().top + 30 + 5 * i);
    QueryPerformanceCounter(&a);
    c.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    c.UpdateWindow();
    QueryPerformanceCounter(&b);
    move.ms.push_back(Ms(a, b));
    QueryPerformanceCounter(&a);
    c.SetTrendChartData(day_.data(), (int)day_.size());
    QueryPerformanceCounter(&b);
    data.ms.push_back(Ms(a, b));
    c.UpdateWindow();
  }
  // The floor: a BitBlt of the same area from a memory bitmap.
  {
    CClientDC dc(&c);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, cc.Width(), cc.Height());
    CBitmap* old = mem.SelectObject(&bmp);
    for (int i = 0; i < N; ++i) {
      LARGE_INTEGER a, b;
      QueryPerformanceCounter(&a);
      dc.BitBlt(0, 0, cc.Width(), cc.Height(), &mem, 0, 0, SRCCOPY);
      // GDI may queue calls for the thread; without the flush the clock could stop before the copy
      // is done.
      GdiFlush();
      QueryPerformanceCounter(&b);
      blit.ms.push_back(Ms(a, b));
    }
    // A bitmap cannot be deleted while selected, and bmp is destroyed before mem.
    mem.SelectObject(old);
  }
  outer_.SetActivePage(0);
  tick_.MoveWindow(0, 0, 1280, 720);
  Paint(host_);
  // Trades 20000 to 20049 at the same spacing, from 15:00:00 on, so they follow the day in time.
  std::vector<CKRMD_struOptionTickData> more = Ticks(50, 20000);
  for (int i = 0; i < N; ++i) {
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    tick_.Invalidate(FALSE);
    tick_.UpdateWindow();
    QueryPerformanceCounter(&b);
    tickFull.ms.push_back(Ms(a, b));
    // Each round starts again from 20000 ticks, outside the clock; otherwise the series would grow
    // from round to round and the timings would not compare.
    tick_.SetTickData(ticks_.data(), 0);  // empties
    tick_.SetTickData(ticks_.data(), (int)ticks_.size());
    QueryPerformanceCounter(&a);
    tick_.SetTickData(more.data(), (int)more.size());
    QueryPerformanceCounter(&b);
    tickData.ms.push_back(Ms(a, b));
  }
  CRect tc;
  tick_.GetClientRect(&tc);
  printf(
      "[figures] chart %dx%d: full repaint median %.3f ms p99 %.3f ms; mouse-move repaint median %.3f ms p99 %.3f "
      "ms; SetTrendChartData (241 rows) median %.3f ms p99 %.3f ms\n",
      cc.Width(), cc.Height(), full.Median(), full.P99(), move.Median(), move.P99(), data.Median(), data.P99());
  printf(
      "[figures] tick view %dx%d: full repaint median %.3f ms p99 %.3f ms; SetTickData +50 to 20000 median %.3f ms "
      "p99 %.3f ms; BitBlt floor median %.3f ms p99 %.3f ms\n",
      tc.Width(), tc.Height(), tickFull.Median(), tickFull.P99(), tickData.Median(), tickData.P99(), blit.Median(),
      blit.P99());
  EXPECT_EQ(20050, tick_.Series().Size());
}

}  // namespace
