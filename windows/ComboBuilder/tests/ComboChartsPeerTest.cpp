// The builder's charts against the test peer: the trend chart fed with the peer's one-tick-a-minute 1200 ticks
// of 510050 through QuoteStore and with a synthetic full day; the payoff graphic fed with legs of the 50ETF
// chain through PlaybookStore's OnGetPolicyData after the snapshots are held; the 5 s refresh after the peer
// moved a price, skipped while hidden; the empty state; the paint time of both beside a bare memory-DC fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KrComboCharts.h"
#include "KrDialogExt.h"  // CKR_MemDC
#include "KrPlaybookStore.h"
#include "KrTradeWindowTest.h"
#include "KrTrendWndCore.h"  // UnderlyingKey

namespace {

std::string Text(const char* field, size_t n) { return std::string(field, strnlen(field, n)); }

// A window that only fills its client area through the memory DC: the baseline of the paint figures.
class CBareFill : public CWnd {
 public:
  int paints = 0;

 protected:
  afx_msg void OnPaint() {
    CPaintDC paint(this);
    {
      CKR_MemDC dc(&paint);
      CRect rc;
      GetClientRect(&rc);
      dc.FillSolidRect(&rc, RGB(195, 195, 195));
    }
    ++paints;
  }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBareFill, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// A 105-byte leg record as the builder's leg list fills it (the fields PlaybookStore reads).
std::vector<char> LegRecords(const std::vector<std::pair<KRMD_struOptionBasicInfo, std::pair<char, int64_t>>>& legs) {
  std::vector<char> out(legs.size() * KR_POLICYLEG_SIZE, 0);
  for (size_t i = 0; i < legs.size(); ++i) {
    char* r = out.data() + i * KR_POLICYLEG_SIZE;
    std::memcpy(r + KR_POLICYLEG_TRADECODE, legs[i].first.szTradeCode, 24);
    std::memcpy(r + KR_POLICYLEG_OPTIONCODE, legs[i].first.szOptionCode, 16);
    r[KR_POLICYLEG_SIDE] = legs[i].second.first;
    std::memcpy(r + KR_POLICYLEG_QUANTITY, &legs[i].second.second, sizeof(int64_t));
  }
  return out;
}

class ComboChartsTest : public KrTradeWindowTest {
 protected:
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    KR_PlaybookStoreTestReset();  // this test's market server is new
    const std::string dir = KrPathJoin(KrPathJoin(KrHubHome::ProgramFolder(), "screenshots"), "ComboBuilder");
    ShotPath("x");  // makes the screenshots folder
    ::CreateDirectoryA(dir.c_str(), nullptr);
  }

  void TearDown() override {
    for (CWnd* w : windows_) {
      if (w->m_hWnd) w->DestroyWindow();
      delete w;
    }
    windows_.clear();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }

  static std::string Shot(const char* name) { return ShotPath((std::string("ComboBuilder\\") + name).c_str()); }

  void MakeHost(int width, int height) {
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "ComboCharts", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(0, 0, width, height), nullptr, 0));
  }

  template <class T>
  T* Add(const CRect& at) {
    T* w = new T();
    windows_.push_back(w);
    EXPECT_TRUE(w->Create(nullptr, "", WS_CHILD | WS_VISIBLE, at, &host_, 100 + static_cast<UINT>(windows_.size())));
    return w;
  }

  // The nearest month of the 510050 chain by strike, call and put.
  std::map<uint32_t, std::map<char, KRMD_struOptionBasicInfo>> Chain(const char* underlying) const {
    std::vector<KRMD_struOptionBasicInfo> all;
    for (const KRMD_struOptionBasicInfo& b : OptionBasics())
      if (Text(b.szUnderlyingCode, sizeof b.szUnderlyingCode) == underlying) all.push_back(b);
    std::map<uint32_t, std::map<char, KRMD_struOptionBasicInfo>> out;
    if (all.empty()) return out;
    int month = all[0].nExpireDate;
    for (const KRMD_struOptionBasicInfo& b : all) month = std::min(month, b.nExpireDate);
    for (const KRMD_struOptionBasicInfo& b : all)
      if (b.nExpireDate == month) out[b.nExercisePrice][b.cCallOrPut] = b;
    return out;
  }

  static std::string Code(const KRMD_struOptionBasicInfo& b) { return Text(b.szOptionCode, sizeof b.szOptionCode); }

  // What PlaybookStore answers for these legs now.
  static std::vector<KR_struPolicyPoint> Curve(const std::vector<char>& legs, int* factor) {
    char* pts = nullptr;
    int count = 0;
    *factor = OnGetPolicyData(legs.data(), static_cast<int>(legs.size() / KR_POLICYLEG_SIZE), pts, count, 0);
    std::vector<KR_struPolicyPoint> out;
    if (pts && count > 0)
      out.assign(reinterpret_cast<KR_struPolicyPoint*>(pts), reinterpret_cast<KR_struPolicyPoint*>(pts) + count);
    delete[] pts;
    return out;
  }
  static bool Holds(const CKR_StrategyGraphic& g, const std::vector<KR_struPolicyPoint>& c) {
    return !c.empty() && g.PointCount() == static_cast<int>(c.size()) &&
           std::memcmp(g.Points(), c.data(), c.size() * sizeof c[0]) == 0;
  }

  // The stock code row of an underlying (1010).
  bool StockRow(const char* code, CKRDCM_struStockMarketCode* out) const {
    char* rows = nullptr;
    int count = 0;
    bool found = false;
    if (KR_RADorivuGetMaintianData(stockMarket_, 1010, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows) {
      const CKRDCM_struStockMarketCode* r = reinterpret_cast<const CKRDCM_struStockMarketCode*>(rows);
      for (int i = 0; i < count && !found; ++i)
        if (Text(r[i].szCode, sizeof r[i].szCode) == code) {
          *out = r[i];
          found = true;
        }
    }
    delete[] rows;
    return found;
  }

  // The maintained one-a-minute ticks of an underlying (kind 1200, mode 5).
  std::vector<KRMD_struStockMinute> MinuteTicks(KR_struStockTickQuery& key) const {
    char* rows = nullptr;
    int count = 0;
    std::vector<KRMD_struStockMinute> out;
    if (KR_RADorivuGetMaintianData(stockMarket_, 1200, rows, count, 0, reinterpret_cast<char*>(&key), 1,
                                   KR_TICKDATA_MINUTE) == 0 &&
        rows && count > 0)
      out.assign(reinterpret_cast<KRMD_struStockMinute*>(rows), reinterpret_cast<KRMD_struStockMinute*>(rows) + count);
    delete[] rows;
    return out;
  }

  // A pixel of the window's own picture, the one its paints leave for the display (client coordinates). The
  // display itself is shared with other programs' windows, which may lie over this one.
  static COLORREF PicturePixel(const CWnd& w, int x, int y) {
    HDC dc = ::GetDC(w.m_hWnd);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(w.m_hWnd, dc);
    return c;
  }

  // Whether the graphic's picture shows its last paint: its break-even marks white where the figure put them, or
  // the plot's grey in its upper half when it is empty.
  static bool PictureShows(const CKR_StrategyGraphic& g) {
    const krbuilder::PayoffFigure& f = g.LastFigure();
    const krbuilder::Box& plot = g.Layout().plot;
    if (!f.drawn) return PicturePixel(g, plot.right - 10, plot.top + 30) == RGB(165, 165, 165);
    for (const krbuilder::PixelF& m : f.marks) {
      if (m.x < plot.left || m.x >= plot.right || m.y < plot.top || m.y >= plot.bottom) continue;
      const COLORREF c = PicturePixel(g, static_cast<int>(m.x), static_cast<int>(m.y));
      if (GetRValue(c) < 230 || GetGValue(c) < 230 || GetBValue(c) < 230) return false;
    }
    return true;
  }

  CWnd host_;
  std::vector<CWnd*> windows_;
};

// A whole synthetic day: the auction record, then one tick a minute from 9:30 to 15:00 with a gap at 10:00-10:09.
std::vector<KRMD_struStockMinute> SyntheticDay() {
  std::vector<KRMD_struStockMinute> v;
  auto add = [&](int time, uint32_t last, int64_t cum) {
    KRMD_struStockMinute r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.szCode, "510050");
    r.nTime = time;
    r.nRefPrice = 25000;
    r.nOpenPrice = 25050;
    r.nLastPrice = last;
    r.iTotalVolume = cum;
    v.push_back(r);
  };
  add(92500000, 25050, 1500);
  int64_t cum = 1500;
  for (int m = 0; m < 240; ++m) {
    const int minutes = m < 120 ? 9 * 60 + 30 + m : 13 * 60 + (m - 120);
    if (minutes >= 10 * 60 && minutes < 10 * 60 + 10) continue;
    cum += 1000 + (m * 37) % 900;
    const uint32_t last = static_cast<uint32_t>(25050 + (m < 120 ? m * 3 : 360 - (m - 120) * 5) + (m % 7) * 4);
    add((minutes / 60) * 10000000 + (minutes % 60) * 100000, last, cum);
  }
  return v;
}

TEST_F(ComboChartsTest, TrendChartFromThePeersMinuteTicksAndASyntheticDay) {
  CKRDCM_struStockMarketCode row;
  ASSERT_TRUE(StockRow("510050", &row)) << "the underlying in the stock code list";
  char name[33] = {};
  std::memcpy(name, row.szName, sizeof row.szName);
  KR_struStockTickQuery key = krtrend::UnderlyingKey("510050", name, row.nMarket, KR_TICKDATA_MINUTE);
  peer_.Step(400);  // twenty minutes of the peer's day
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);
  __KR_ReqHead_Normal head =
      KrMarketHeadOne(1200, 1, static_cast<int>(sizeof key), 0, static_cast<int>(date), static_cast<int>(time));
  ASSERT_GE(KR_RADorivuSendReqData(stockMarket_, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(&key), nullptr,
                                   nullptr, nullptr, nullptr),
            0);
  std::vector<KRMD_struStockMinute> ticks;
  ASSERT_TRUE(PumpUntil([&] {
    ticks = MinuteTicks(key);
    return !ticks.empty() && ticks.back().nTime >= 94500000;
  }, 20000)) << "QuoteStore holds the peer's ticks of the first twenty minutes";
  for (size_t i = 1; i < ticks.size(); ++i)
    ASSERT_NE(ticks[i - 1].nTime / 100000, ticks[i].nTime / 100000) << "one tick a minute";

  MakeHost(1200, 300);
  CKR_StockTrendChart* live = Add<CKR_StockTrendChart>(CRect(0, 0, 600, 300));
  CKR_StockTrendChart* day = Add<CKR_StockTrendChart>(CRect(600, 0, 1200, 300));
  live->SetMinuteData(static_cast<int>(ticks.size()), ticks.data());
  const std::vector<KRMD_struStockMinute> synthetic = SyntheticDay();
  day->SetMinuteData(static_cast<int>(synthetic.size()), synthetic.data());
  ASSERT_TRUE(PumpUntil([&] { return live->PaintCount() > 0 && day->PaintCount() > 0; }, 5000));

  // The peer's day: slots up to the last tick's minute, the reference its previous close on the middle row.
  const krbuilder::TrendContent& c = live->Content();
  EXPECT_EQ(krbuilder::TrendSlotOf(ticks.back().nTime), c.slotCount);
  EXPECT_DOUBLE_EQ(ticks.back().nLastPrice / 10000.0 + 0.0000005, c.price[c.slotCount]);
  EXPECT_DOUBLE_EQ(ticks.front().nRefPrice / 10000.0 + 0.0000005, c.reference);
  char mid[32];
  std::snprintf(mid, sizeof mid, "%.3f", c.reference);
  ASSERT_EQ(12u, live->LastLabels().size());
  EXPECT_EQ(mid, live->LastLabels()[6].text);
  EXPECT_EQ("+0.00%", live->LastLabels()[7].text);
  EXPECT_EQ(0u, live->LastLabels()[6].colour);

  // The synthetic day: every slot, the gap flat and without volume, the auction in slot 0.
  const krbuilder::TrendContent& d = day->Content();
  EXPECT_EQ(240, d.slotCount);
  EXPECT_DOUBLE_EQ(2.5050005, d.price[0]);
  EXPECT_EQ(1500, d.minuteVolume[0]);
  EXPECT_EQ(0, d.minuteVolume[krbuilder::TrendSlotOf(100500000)]);
  EXPECT_DOUBLE_EQ(d.price[30], d.price[krbuilder::TrendSlotOf(100500000)]);
  EXPECT_GT(day->Axes().volumeStep, 500);
  EXPECT_TRUE(KrWindowTest::SaveScreenshot(host_.m_hWnd, Shot("trend_peer_and_synthetic_day.png").c_str()));

  // Emptied: a new underlying clears and repaints; no records empty the slots without a repaint.
  const int paints = day->PaintCount();
  day->ClearTrend();
  ASSERT_TRUE(PumpUntil([&] { return day->PaintCount() > paints; }, 5000));
  EXPECT_EQ(0, day->Content().slotCount);
  EXPECT_EQ("0.004", day->LastLabels()[2].text);
  EXPECT_EQ("1", day->LastLabels()[0].text);
  live->SetMinuteData(0, nullptr);
  EXPECT_EQ(0, live->Content().slotCount);
  EXPECT_FALSE(::GetUpdateRect(live->m_hWnd, nullptr, FALSE)) << "no repaint asked";
  EXPECT_TRUE(KrWindowTest::SaveScreenshot(day->m_hWnd, Shot("trend_empty.png").c_str()));
}

TEST_F(ComboChartsTest, PayoffGraphicOfThe50EtfChainThroughPlaybookStore) {
  auto chain = Chain("510050");
  std::vector<uint32_t> strikes;
  for (auto& kv : chain)
    if (kv.second.count('C') && kv.second.count('P')) strikes.push_back(kv.first);
  ASSERT_GE(strikes.size(), 4u);
  const size_t m = strikes.size() / 2;
  const KRMD_struOptionBasicInfo lowPut = chain[strikes[m - 1]]['P'], midPut = chain[strikes[m]]['P'],
                                 midCall = chain[strikes[m]]['C'], highCall = chain[strikes[m + 1]]['C'];
  ASSERT_TRUE(SubscribeOptions({Code(lowPut), Code(midPut), Code(midCall), Code(highCall)})) << "the legs' snapshots";
  KR_PeerQuote under;
  ASSERT_TRUE(peer_.Quote("510050", &under));
  const double underlying = under.last / 10000.0 + 0.000005;

  struct Case {
    const char* what;
    std::vector<char> legs;
    int breakEvens;
  } cases[] = {
      {"bull call spread", LegRecords({{midCall, {'B', 1}}, {highCall, {'S', 1}}}), 1},
      {"straddle", LegRecords({{midCall, {'B', 2}}, {midPut, {'B', 2}}}), 2},
      {"four custom legs", LegRecords({{lowPut, {'B', 1}}, {midPut, {'S', 2}}, {midCall, {'S', 2}}, {highCall, {'B', 1}}}),
       -1},
  };
  MakeHost(960, 560);
  std::vector<CKR_StrategyGraphic*> graphics;
  for (size_t i = 0; i < 3; ++i) {
    CKR_StrategyGraphic* g = Add<CKR_StrategyGraphic>(CRect(int(i) * 320, 0, int(i + 1) * 320, 560));
    g->SetUnderlyingPrice(underlying);
    g->SetStrategyLegs(static_cast<int>(cases[i].legs.size() / KR_POLICYLEG_SIZE), cases[i].legs.data());
    graphics.push_back(g);
  }
  ASSERT_TRUE(PumpUntil([&] {
    for (CKR_StrategyGraphic* g : graphics)
      if (g->PaintCount() == 0) return false;
    return true;
  }, 5000));
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].what);
    const CKR_StrategyGraphic& g = *graphics[i];
    int factor = 0;
    const std::vector<KR_struPolicyPoint> curve = Curve(cases[i].legs, &factor);
    ASSERT_GE(curve.size(), 2u) << "PlaybookStore computes the legs' curve from the held snapshots";
    EXPECT_TRUE(Holds(g, curve)) << "the graphic holds PlaybookStore's points";
    EXPECT_EQ(factor, g.Factor());
    EXPECT_GE(g.Factor(), 1);
    EXPECT_GE(g.PointBytes(), g.PointCount() * static_cast<int>(sizeof(KR_struPolicyPoint)));
    const krbuilder::PayoffFigure& f = g.LastFigure();
    ASSERT_TRUE(f.drawn);
    EXPECT_EQ(curve.size() + 2, f.pairs.size());
    int zeros = 0;
    for (const KR_struPolicyPoint& p : curve) zeros += p.dProfit == 0.0;
    if (cases[i].breakEvens >= 0) {
      EXPECT_EQ(cases[i].breakEvens, zeros);
    }
    EXPECT_EQ(static_cast<size_t>(zeros), f.marks.size() - (f.pairs.front().profit == 0) - (f.pairs.back().profit == 0));
    EXPECT_FALSE(f.breakEvens.empty());
    EXPECT_TRUE(f.triangle) << "the underlying's price lies inside the curve's range";
    EXPECT_TRUE(PictureShows(g)) << "the marks in the picture where the figure put them";
  }
  EXPECT_TRUE(KrWindowTest::SaveScreenshot(host_.m_hWnd, Shot("payoff_spread_straddle_four_legs.png").c_str()));

  // Legs the computation cannot serve: a contract whose snapshot is not held (a later month nobody subscribed)
  // and legs of two underlyings (510050 and 159919). The graphic shows the empty state.
  KRMD_struOptionBasicInfo later = midCall;
  for (const KRMD_struOptionBasicInfo& b : OptionBasics())
    if (Text(b.szUnderlyingCode, sizeof b.szUnderlyingCode) == "510050" && b.nExpireDate > later.nExpireDate) later = b;
  ASSERT_GT(later.nExpireDate, midCall.nExpireDate);
  auto other = Chain("159919");
  ASSERT_FALSE(other.empty());
  const KRMD_struOptionBasicInfo otherCall = other.begin()->second.begin()->second;
  ASSERT_TRUE(SubscribeOptions({Code(otherCall)}));
  const std::vector<char> unserved[2] = {LegRecords({{later, {'B', 1}}}),
                                         LegRecords({{midCall, {'B', 1}}, {otherCall, {'S', 1}}})};
  // The spread's profit area where the empty plot's grey will be.
  CKR_StrategyGraphic& g = *graphics[0];
  const krbuilder::Box plot = g.Layout().plot;
  EXPECT_NE(RGB(165, 165, 165), PicturePixel(g, plot.right - 10, plot.top + 30));
  for (const std::vector<char>& legs : unserved) {
    const int paints = g.PaintCount();
    g.SetStrategyLegs(static_cast<int>(legs.size() / KR_POLICYLEG_SIZE), legs.data());
    EXPECT_EQ(0, g.PointCount());
    EXPECT_LE(g.Factor(), 0);
    EXPECT_TRUE(g.HasLegs());
    ASSERT_TRUE(PumpUntil([&] { return g.PaintCount() > paints; }, 5000));
    EXPECT_FALSE(g.LastFigure().drawn);
    EXPECT_TRUE(g.LastFigure().summary.empty());
    EXPECT_TRUE(PictureShows(g)) << "the plot's grey where the spread's profit area was";
  }
  EXPECT_TRUE(KrWindowTest::SaveScreenshot(g.m_hWnd, Shot("payoff_empty.png").c_str()));
}

TEST_F(ComboChartsTest, TimerRefreshFollowsThePeerWhileShownAndClearCurveEmpties) {
  auto chain = Chain("510050");
  ASSERT_FALSE(chain.empty());
  const KRMD_struOptionBasicInfo call = chain[chain.rbegin()->first]['C'];
  ASSERT_TRUE(SubscribeOptions({Code(call)}));
  const std::vector<char> legs = LegRecords({{call, {'B', 1}}});
  MakeHost(640, 480);
  CKR_StrategyGraphic* shown = Add<CKR_StrategyGraphic>(CRect(0, 0, 320, 480));
  CKR_StrategyGraphic* hidden = Add<CKR_StrategyGraphic>(CRect(320, 0, 640, 480));
  int factor = 0;
  const std::vector<KR_struPolicyPoint> before = Curve(legs, &factor);
  ASSERT_GE(before.size(), 2u);
  for (CKR_StrategyGraphic* g : {shown, hidden}) {
    g->SetStrategyLegs(1, legs.data());
    ASSERT_TRUE(Holds(*g, before));
  }
  hidden->ShowWindow(SW_HIDE);

  KRMD_struOptionSnapshot snap;
  ASSERT_TRUE(OptionSnapshot(Code(call), &snap));
  const uint32_t moved = snap.nLastPrice + 200;
  ASSERT_EQ(0, peer_.SetPrice(Code(call).c_str(), moved));
  peer_.Step(0);  // the moved price goes out to the subscribers (the peer pushes rows only with a step)
  ASSERT_TRUE(WaitOptionLast(Code(call), moved));
  const std::vector<KR_struPolicyPoint> after = Curve(legs, &factor);
  ASSERT_FALSE(after.size() == before.size() && std::memcmp(after.data(), before.data(), after.size() * sizeof after[0]) == 0)
      << "the peer's move changes the curve";

  const int asked[2] = {shown->CurveRequests(), hidden->CurveRequests()};
  const int paints = shown->PaintCount();
  for (CKR_StrategyGraphic* g : {shown, hidden}) g->PostMessage(WM_TIMER, KR_STRATEGYGRAPHIC_TIMER, 0);
  ASSERT_TRUE(PumpUntil([&] { return shown->CurveRequests() > asked[0] && shown->PaintCount() > paints; }, 5000));
  EXPECT_TRUE(Holds(*shown, after)) << "the shown graphic asked again and paints the new curve";
  EXPECT_EQ(asked[1], hidden->CurveRequests()) << "a hidden graphic does not ask";
  EXPECT_TRUE(Holds(*hidden, before));
  EXPECT_TRUE(PictureShows(*shown)) << "the moved break-even marked in the picture";
  EXPECT_TRUE(KrWindowTest::SaveScreenshot(shown->m_hWnd, Shot("payoff_refreshed_call.png").c_str()));

  // ClearCurve: the empty state, and the timer no longer asks.
  const int cleared = shown->PaintCount();
  shown->ClearCurve();
  EXPECT_EQ(0, shown->PointCount());
  EXPECT_FALSE(shown->HasLegs());
  EXPECT_EQ(1, shown->LegCount()) << "the leg buffer stays";
  ASSERT_TRUE(PumpUntil([&] { return shown->PaintCount() > cleared; }, 5000));
  EXPECT_FALSE(shown->LastFigure().drawn);
  const int requests = shown->CurveRequests();
  shown->SendMessage(WM_TIMER, KR_STRATEGYGRAPHIC_TIMER, 0);
  EXPECT_EQ(requests, shown->CurveRequests());
  // The real timer runs from creation: KillTimer tells it was set.
  EXPECT_TRUE(::KillTimer(shown->m_hWnd, KR_STRATEGYGRAPHIC_TIMER));
}

// The paint of each chart beside a window of the same size that only fills its memory DC, alternating, in one run.
TEST_F(ComboChartsTest, PaintTimeBesideABareMemoryDcFill) {
  MakeHost(1240, 560);
  CKR_StockTrendChart* trend = Add<CKR_StockTrendChart>(CRect(0, 0, 600, 300));
  CBareFill* trendBare = Add<CBareFill>(CRect(0, 300, 600, 600));
  CKR_StrategyGraphic* payoff = Add<CKR_StrategyGraphic>(CRect(600, 0, 920, 560));
  CBareFill* payoffBare = Add<CBareFill>(CRect(920, 0, 1240, 560));
  const std::vector<KRMD_struStockMinute> day = SyntheticDay();
  trend->SetMinuteData(static_cast<int>(day.size()), day.data());
  // The payoff of four legs of the 50ETF chain (its whole curve from PlaybookStore), the underlying's price marked.
  auto chain = Chain("510050");
  std::vector<KRMD_struOptionBasicInfo> byStrike;
  for (auto& kv : chain)
    if (kv.second.count('C') && kv.second.count('P')) byStrike.push_back(kv.second['C']);
  ASSERT_GE(byStrike.size(), 4u);
  std::vector<std::string> codes;
  for (const KRMD_struOptionBasicInfo& b : byStrike) codes.push_back(Code(b));
  ASSERT_TRUE(SubscribeOptions(codes));
  std::vector<std::pair<KRMD_struOptionBasicInfo, std::pair<char, int64_t>>> legs;
  for (size_t i = 0; i < byStrike.size(); ++i) legs.push_back({byStrike[i], {i % 2 ? 'S' : 'B', 1}});
  const std::vector<char> records = LegRecords(legs);
  payoff->SetStrategyLegs(static_cast<int>(legs.size()), records.data());
  ASSERT_GE(payoff->PointCount(), 2);
  payoff->SetUnderlyingPrice((payoff->Points()[0].dPrice + payoff->Points()[payoff->PointCount() - 1].dPrice) / 2);
  ASSERT_TRUE(PumpUntil([&] { return trend->PaintCount() > 0 && payoff->PaintCount() > 0; }, 5000));
  using Clock = std::chrono::steady_clock;
  const int rounds = 20;
  double spent[4] = {0, 0, 0, 0};
  CWnd* wnds[4] = {trend, trendBare, payoff, payoffBare};
  for (int r = 0; r < rounds; ++r)
    for (int k = 0; k < 4; ++k) {
      const auto t0 = Clock::now();
      wnds[k]->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      spent[k] += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
  EXPECT_GE(trend->PaintCount(), rounds);
  EXPECT_GE(trendBare->paints, rounds);
  std::printf("trend chart 600 x 300, 240 minutes: %.3f ms; bare memory-DC fill %.3f ms (mean of %d)\n",
              spent[0] / rounds, spent[1] / rounds, rounds);
  std::printf("payoff graphic 320 x 560, %d legs, %d points: %.3f ms; bare memory-DC fill %.3f ms (mean of %d)\n",
              static_cast<int>(legs.size()), payoff->PointCount(), spent[2] / rounds, spent[3] / rounds, rounds);
  RecordProperty("trend_paint_ms", std::to_string(spent[0] / rounds));
  RecordProperty("trend_fill_ms", std::to_string(spent[1] / rounds));
  RecordProperty("payoff_paint_ms", std::to_string(spent[2] / rounds));
  RecordProperty("payoff_fill_ms", std::to_string(spent[3] / rounds));
  EXPECT_TRUE(payoff->LastFigure().drawn);
  EXPECT_TRUE(KrWindowTest::SaveScreenshot(host_.m_hWnd, Shot("paint_time_charts.png").c_str()));
}

}  // namespace
