// The payoff graph window against the test peer: the eight catalogue strategies on the 510050 chain, fed by
// PlaybookStore from QuoteStore's maintained snapshots, side by side in one host; the once-a-second refresh
// after the peer moves a price; the accepted and refused contract data; the paint time of a long curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KrPayoffPlot.h"
#include "KrPlaybookStore.h"
#include "KrTradeWindowTest.h"

namespace {

std::string Text(const char* field, size_t n) { return std::string(field, strnlen(field, n)); }

class PayoffPlotTest : public KrTradeWindowTest {
 protected:
  bool UsesLegBook() override { return true; }

  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    KR_PlaybookStoreTestReset();  // this test's market server is new
    PickContracts();
  }

  void TearDown() override {
    for (CPayoffPlotic* p : plots_) {
      if (p->m_hWnd) p->DestroyWindow();
      delete p;
    }
    plots_.clear();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }

  // The nearest month of the 510050 chain: a middle strike with its call and put, a put below and a call
  // above it for the strangles.
  void PickContracts() {
    std::vector<KRMD_struOptionBasicInfo> chain;
    for (const KRMD_struOptionBasicInfo& b : OptionBasics())
      if (Text(b.szUnderlyingCode, sizeof b.szUnderlyingCode) == "510050") chain.push_back(b);
    ASSERT_FALSE(chain.empty());
    int month = chain[0].nExpireDate;
    for (const KRMD_struOptionBasicInfo& b : chain) month = std::min(month, b.nExpireDate);
    std::map<uint32_t, std::map<char, KRMD_struOptionBasicInfo>> byStrike;
    for (const KRMD_struOptionBasicInfo& b : chain)
      if (b.nExpireDate == month) byStrike[b.nExercisePrice][b.cCallOrPut] = b;
    std::vector<uint32_t> strikes;
    for (auto& kv : byStrike)
      if (kv.second.count('C') && kv.second.count('P')) strikes.push_back(kv.first);
    ASSERT_GE(strikes.size(), 3u);
    const size_t mid = strikes.size() / 2;
    call_ = byStrike[strikes[mid]]['C'];
    put_ = byStrike[strikes[mid]]['P'];
    lowPut_ = byStrike[strikes[mid - 1]]['P'];
    highCall_ = byStrike[strikes[mid + 1]]['C'];
  }

  static std::string Code(const KRMD_struOptionBasicInfo& b) { return Text(b.szOptionCode, sizeof b.szOptionCode); }

  // The contract records StrategyDesk hands over for a kind: one option, or a call and a put.
  std::vector<KRMD_struOptionBasicInfo> Legs(int kind) const {
    switch (kind) {
      case 1: case 4: return {call_};
      case 2: case 3: return {put_};
      case 5: case 7: return {call_, put_};
      default: return {highCall_, lowPut_};
    }
  }

  void MakeHost(int width, int height) {
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "PayoffPlot", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(0, 0, width, height), nullptr, 0));
  }

  CPayoffPlotic* AddPlot(const CRect& at) {
    CPayoffPlotic* p = new CPayoffPlotic();
    plots_.push_back(p);
    EXPECT_TRUE(p->Create(nullptr, "", WS_CHILD | WS_VISIBLE, at, &host_, 100 + static_cast<UINT>(plots_.size())));
    return p;
  }

  // What PlaybookStore gives for a kind's legs now.
  static std::vector<KR_struPolicyPoint> Curve(int kind, std::vector<KRMD_struOptionBasicInfo> legs) {
    char* pts = nullptr;
    int count = 0;
    std::vector<KR_struPolicyPoint> out;
    if (OnGetPolicyData(kind, reinterpret_cast<char*>(legs.data()), 6, pts, count, 0) == 0 && pts)
      out.assign(reinterpret_cast<KR_struPolicyPoint*>(pts), reinterpret_cast<KR_struPolicyPoint*>(pts) + count);
    delete[] pts;
    return out;
  }

  static bool SameCurve(const CPayoffPlotic& p, const std::vector<KR_struPolicyPoint>& c) {
    return p.PointCount() == static_cast<int>(c.size()) && !c.empty() &&
           std::memcmp(p.Points(), c.data(), c.size() * sizeof c[0]) == 0;
  }

  KRMD_struOptionBasicInfo call_{}, put_{}, lowPut_{}, highCall_{};
  CWnd host_;
  std::vector<CPayoffPlotic*> plots_;
};

TEST_F(PayoffPlotTest, TheEightStrategiesFromLivePeerData) {
  ASSERT_TRUE(SubscribeOptions({Code(call_), Code(put_), Code(lowPut_), Code(highCall_)}))
      << "the legs' snapshots held by QuoteStore";
  const int w = 300, h = 220;
  MakeHost(4 * w, 2 * h);
  for (int kind = 1; kind <= 8; ++kind) {
    CPayoffPlotic* p = AddPlot(CRect(((kind - 1) % 4) * w, ((kind - 1) / 4) * h, ((kind - 1) % 4 + 1) * w,
                                     ((kind - 1) / 4 + 1) * h));
    std::vector<KRMD_struOptionBasicInfo> legs = Legs(kind);
    p->SetReqPolicyData(kind, reinterpret_cast<char*>(legs.data()), static_cast<int>(legs.size() * sizeof legs[0]), 6);
    EXPECT_EQ(kind, p->StrategyId());
    EXPECT_EQ(6, p->Market());
  }
  ASSERT_TRUE(PumpUntil([&] {
    for (CPayoffPlotic* p : plots_)
      if (p->PaintCount() == 0 || p->LastDrawList().backgroundOnly) return false;
    return true;
  }, 10000)) << "every kind painted its shape";
  for (int kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    const CPayoffPlotic& p = *plots_[kind - 1];
    EXPECT_TRUE(SameCurve(p, Curve(kind, Legs(kind)))) << "the window holds PlaybookStore's curve";
    EXPECT_GE(p.Capacity(), p.PointCount() * static_cast<int>(sizeof(KR_struPolicyPoint)));
    const krpayoff::DrawList& d = p.LastDrawList();
    int strikes = 0, breakEvens = 0;
    ASSERT_TRUE(krpayoff::KindNeeds(kind, strikes, breakEvens));
    EXPECT_EQ(static_cast<size_t>(strikes + breakEvens), d.markers.size());
    EXPECT_EQ(static_cast<size_t>(p.PointCount()), d.curve.size());
    EXPECT_FALSE(d.labels.empty());
  }
  EXPECT_TRUE(KrWindowTest::SaveScreenshot(host_.m_hWnd, ShotPath("PayoffPlot_eight_kinds.png").c_str()));
}

TEST_F(PayoffPlotTest, TheRefreshFollowsThePeerAndSkipsAHiddenWindow) {
  ASSERT_TRUE(SubscribeOptions({Code(call_)}));
  MakeHost(640, 240);
  CPayoffPlotic* shown = AddPlot(CRect(0, 0, 320, 240));
  CPayoffPlotic* hidden = AddPlot(CRect(320, 0, 640, 240));
  std::vector<KRMD_struOptionBasicInfo> legs = Legs(1);
  for (CPayoffPlotic* p : {shown, hidden})
    p->SetReqPolicyData(1, reinterpret_cast<char*>(legs.data()), static_cast<int>(sizeof legs[0]), 6);
  ASSERT_TRUE(PumpUntil([&] { return shown->PaintCount() > 0 && shown->PointCount() > 0; }, 10000));
  hidden->ShowWindow(SW_HIDE);
  const std::vector<KR_struPolicyPoint> before = Curve(1, legs);
  ASSERT_TRUE(SameCurve(*shown, before));
  ASSERT_TRUE(SameCurve(*hidden, before));

  // The option's price moves at the peer; once QuoteStore holds it, a timer tick takes the new curve.
  KRMD_struOptionSnapshot snap;
  ASSERT_TRUE(OptionSnapshot(Code(call_), &snap));
  const uint32_t moved = snap.nLastPrice + 100;
  ASSERT_EQ(0, peer_.SetPrice(Code(call_).c_str(), moved));
  peer_.Step(0);  // the moved price goes out to the subscribers (the peer pushes rows only with a step)
  ASSERT_TRUE(WaitOptionLast(Code(call_), moved));
  const std::vector<KR_struPolicyPoint> after = Curve(1, legs);
  ASSERT_FALSE(SameCurve(*shown, after)) << "the peer's move changes the curve";
  const int paints = shown->PaintCount();
  for (CPayoffPlotic* p : {shown, hidden}) p->SendMessage(WM_TIMER, KR_PAYOFF_TIMER, 0);
  EXPECT_TRUE(SameCurve(*shown, after));
  EXPECT_TRUE(PumpUntil([&] { return shown->PaintCount() > paints; }, 5000)) << "the new curve is painted";
  EXPECT_TRUE(SameCurve(*hidden, before)) << "a hidden window keeps its curve";
}

TEST_F(PayoffPlotTest, ContractDataAcceptedOrRefusedByLength) {
  ASSERT_TRUE(SubscribeOptions({Code(call_), Code(put_)}));
  MakeHost(320, 240);
  // Two records and the rest of 1023 bytes zero: the straddle's curve comes.
  std::vector<char> data(1024, 0);
  std::vector<KRMD_struOptionBasicInfo> legs = Legs(5);
  std::memcpy(data.data(), legs.data(), legs.size() * sizeof legs[0]);
  struct {
    const char* name;
    const char* data;
    int length;
    bool accepted;
  } rows[] = {
      {"null data", nullptr, 440, false}, {"no bytes", data.data(), 0, false},
      {"1024 bytes", data.data(), 1024, false}, {"negative length", data.data(), -1, false},
      {"one byte", data.data(), 1, true},  {"1023 bytes", data.data(), 1023, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CPayoffPlotic* p = AddPlot(CRect(0, 0, 320, 240));
    p->SetReqPolicyData(5, const_cast<char*>(r.data), r.length, 6);
    // The refresh timer runs only after an accepted call (KillTimer tells whether it was set).
    EXPECT_EQ(r.accepted, ::KillTimer(p->m_hWnd, KR_PAYOFF_TIMER) != FALSE);
    EXPECT_EQ(r.accepted ? 5 : -1, p->StrategyId());
    EXPECT_EQ(r.accepted ? 6 : -1, p->Market());
    if (!r.accepted || r.length == 1) {
      // Refused, or one byte of a record: no curve (PlaybookStore finds no snapshot for a blank record).
      EXPECT_EQ(0, p->PointCount());
    } else {
      EXPECT_TRUE(SameCurve(*p, Curve(5, legs)));
    }
    p->DestroyWindow();
  }
}

// A 200-point curve painted through the memory DC and GDI+, beside the same window painting only its
// background (the bare memory-DC fill of the same size), alternating, in one run.
TEST_F(PayoffPlotTest, PaintTimeOfALongCurve) {
  MakeHost(1200, 400);
  CPayoffPlotic* curve = AddPlot(CRect(0, 0, 600, 400));
  CPayoffPlotic* bare = AddPlot(CRect(600, 0, 1200, 400));
  std::vector<KR_struPolicyPoint> pts(200);
  for (int i = 0; i < 200; ++i) {
    pts[i].iPolicyId = 1;
    pts[i].dPrice = 20000 + i * 50.0;
    pts[i].dProfit = i <= 100 ? -1000.0 : (i - 120) * 50.0;  // a bought call: strike at 100, break-even at 120
    pts[i].cMark = i == 100 ? 1 : 0;
  }
  curve->ShowCurve(pts.data(), 200, 1);
  bare->ShowCurve(nullptr, 0, 1);
  ASSERT_TRUE(PumpUntil([&] { return curve->PaintCount() > 0 && bare->PaintCount() > 0; }, 5000));
  ASSERT_FALSE(curve->LastDrawList().backgroundOnly);
  ASSERT_TRUE(bare->LastDrawList().backgroundOnly);
  using Clock = std::chrono::steady_clock;
  double spent[2] = {0, 0};
  const int rounds = 20;
  for (int i = 0; i < rounds; ++i)
    for (int k = 0; k < 2; ++k) {
      CPayoffPlotic* p = k == 0 ? curve : bare;
      const auto t0 = Clock::now();
      p->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      spent[k] += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
  EXPECT_GE(curve->PaintCount(), rounds);
  std::printf("payoff paint, 600 x 400: 200-point curve %.3f ms, background fill only %.3f ms (mean of %d)\n",
              spent[0] / rounds, spent[1] / rounds, rounds);
  RecordProperty("curve_paint_ms", std::to_string(spent[0] / rounds));
  RecordProperty("fill_paint_ms", std::to_string(spent[1] / rounds));
  EXPECT_TRUE(KrWindowTest::SaveScreenshot(host_.m_hWnd, ShotPath("PayoffPlot_long_curve.png").c_str()));
}

}  // namespace
