// Five boards on one window thread over a month of 400 options, the peer stepping in its measuring mode (the
// step number in every option price row): first twice a second, then ten times a second. Printed per phase:
// market notices per board per second by kind, push-to-screen p50/p99 (the peer's send of a step to the end
// of the first grid paint after a rebuild that used a row stamped with it) beside a floor (the step posted
// to a bare window that copies the same bytes), cells drawn per paint, an update's drawing beside a full
// paint's, and the window thread's CPU share. Only the notice bound is asserted. KR_MEASURE_FULL=1 runs the
// long form (20 s and 10 s); the default is shorter to keep the binary's run brief.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "KrChainBoard.h"
#include "KrPeerMarket.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"

namespace {

double NowMs() {
  LARGE_INTEGER f, c;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&c);
  return double(c.QuadPart) * 1000.0 / double(f.QuadPart);
}
double ThreadCpuMs() {
  FILETIME a, b, k, u;
  ::GetThreadTimes(::GetCurrentThread(), &a, &b, &k, &u);
  auto ms = [](const FILETIME& t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0; };
  return ms(k) + ms(u);
}
double Pct(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}
double OwnMs(const GRID_PAINTSTATS& s) { return s.dLastPaintMs - s.dBeginPaintMs - s.dEndPaintMs; }

// The floor: a bare window that copies the rows' bytes for each posted step.
class FloorWnd : public CWnd {
 public:
  static const UINT kMsg = WM_APP + 79;
  std::vector<char> bytes, copy;
  std::vector<double>* out = nullptr;
  std::map<int, double>* sent = nullptr;
  std::mutex* mx = nullptr;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == kMsg) {
      copy.assign(bytes.begin(), bytes.end());
      std::lock_guard<std::mutex> lock(*mx);
      auto it = sent->find(int(w));
      if (it != sent->end()) out->push_back(NowMs() - it->second);
      return 0;
    }
    return CWnd::WindowProc(msg, w, l);
  }
};

class ChainBoardMeasure : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "ChainBoard\n"; }
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    std::snprintf(cfg.underlyings, sizeof cfg.underlyings, "%s", "510050:50ETF:25000:100:6");
    cfg.strikes = 200;
  }
  void TearDown() override {
    KR_PeerSetPushMode(0, 0);
    for (CKR_MarketQuoteDlg* b : boards_)
      if (b && ::IsWindow(b->m_hWnd)) b->SendMessage(WM_CLOSE);
    KrTradeWindowTest::TearDown();
  }
  std::vector<CKR_MarketQuoteDlg*> boards_;
  std::mutex mx_;
  std::map<int, double> sent_;  // by stamp: when the peer began sending the step
};

TEST_F(ChainBoardMeasure, FiveBoardsFollowTheSteppingPeer) {
  ASSERT_EQ(0, KR_Init());
  for (int i = 1; i <= 5; ++i) {
    ASSERT_EQ(0, KR_ActivaWnd(i, 30000, 30001, RECT{10 + 20 * i, 10 + 20 * i, 1230, 470}));
    CObject* w = nullptr;
    ASSERT_EQ(0, KR_GetWnd(i, 30000, 30001, w));
    boards_.push_back(dynamic_cast<CKR_MarketQuoteDlg*>(w));
    ASSERT_NE(nullptr, boards_.back());
    boards_.back()->MoveWindow(10 + 20 * i, 10 + 20 * i, 1220, 460);
  }
  ASSERT_TRUE(PumpUntil([&] {
    for (CKR_MarketQuoteDlg* b : boards_)
      if (b->Rows().size() < 200) return false;
    return true;
  }, 30000));
  const size_t options = boards_[0]->Rows().size() * 2;
  PumpFor(300);  // the boards settle before they are measured
  // A full paint of each board's visible grid.
  std::vector<double> fullMs;
  int fullCells = 0;
  for (CKR_MarketQuoteDlg* b : boards_) {
    CKR_GridCtrlExt* g = b->Grid().GetGrid();
    g->ResetPaintStats();
    g->Invalidate(FALSE);
    g->UpdateWindow();
    fullMs.push_back(OwnMs(g->GetPaintStats()));
    fullCells = g->GetPaintStats().nCellsDrawn;
  }
  KR_PeerSetPushMode(0, 1);
  const bool full = std::getenv("KR_MEASURE_FULL") != nullptr;
  struct Phase {
    int stepsPerSecond;
    int seconds;
  } phases[] = {{2, full ? 20 : 4}, {10, full ? 10 : 2}};
  for (const Phase& ph : phases) {
    const int steps = ph.stepsPerSecond * ph.seconds, gapMs = 1000 / ph.stepsPerSecond;
    std::vector<std::array<int, 3>> before;
    for (CKR_MarketQuoteDlg* b : boards_) before.push_back({b->NoticeCount(1101), b->NoticeCount(1104), b->NoticeCount(1105)});
    std::vector<int> seenPaints, pending(boards_.size(), 0), readStamp(boards_.size(), 0);
    for (CKR_MarketQuoteDlg* b : boards_) seenPaints.push_back(int(b->Grid().GetGrid()->GetPaintStats().nPaints));
    std::vector<double> latency, cells, drawMs;
    std::atomic<bool> done{false};
    const double cpu0 = ThreadCpuMs(), wall0 = NowMs();
    std::thread stepper([&] {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 1; i <= steps; ++i) {
        {
          std::lock_guard<std::mutex> lock(mx_);
          sent_[int(KR_PeerSessionSteps()) + 1] = NowMs();
        }
        peer_.Step(1);
        // The pace of the market: this spaces the load; the test waits on outcomes only.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(gapMs * i));
      }
      done = true;
    });
    PumpUntil([&] {
      for (size_t k = 0; k < boards_.size(); ++k) {
        CKR_MarketQuoteDlg* b = boards_[k];
        if (b->NewestStamp() > readStamp[k]) readStamp[k] = pending[k] = b->NewestStamp();
        const GRID_PAINTSTATS& s = b->Grid().GetGrid()->GetPaintStats();
        if (int(s.nPaints) == seenPaints[k]) continue;
        seenPaints[k] = int(s.nPaints);
        cells.push_back(s.nCellsDrawn);
        drawMs.push_back(OwnMs(s));
        if (pending[k]) {
          std::lock_guard<std::mutex> lock(mx_);
          auto it = sent_.find(pending[k]);
          if (it != sent_.end()) latency.push_back(NowMs() - it->second);
          pending[k] = 0;
        }
      }
      return done.load();
    }, DWORD(1000 * ph.seconds + 10000));
    stepper.join();
    PumpFor(1100);  // the last paced notices
    const double wall = NowMs() - wall0, cpu = ThreadCpuMs() - cpu0, secs = wall / 1000.0;
    std::printf("[chain board] %zu options, 5 boards, %d steps a second for %d s (%.1f s measured)\n", options,
                ph.stepsPerSecond, ph.seconds, secs);
    double worst = 0;
    for (size_t k = 0; k < boards_.size(); ++k) {
      const double n1101 = (boards_[k]->NoticeCount(1101) - before[k][0]) / secs,
                   n1104 = (boards_[k]->NoticeCount(1104) - before[k][1]) / secs,
                   n1105 = (boards_[k]->NoticeCount(1105) - before[k][2]) / secs;
      std::printf("[chain board]   board %zu notices/s: 1101 %.2f, 1104 %.2f, 1105 %.2f, all %.2f\n", k + 1, n1101, n1104,
                  n1105, n1101 + n1104 + n1105);
      worst = std::max(worst, n1101 + n1104 + n1105);
    }
    std::printf("[chain board]   push to screen p50 %.1f ms, p99 %.1f ms (%zu paints after stamped rebuilds)\n",
                Pct(latency, 0.5), Pct(latency, 0.99), latency.size());
    std::printf("[chain board]   cells per paint p50 %.0f (full visible grid %d); drawing per paint p50 %.3f ms, "
                "full paint %.3f ms (%.0f%%)\n",
                Pct(cells, 0.5), fullCells, Pct(drawMs, 0.5), Pct(fullMs, 0.5),
                Pct(fullMs, 0.5) > 0 ? Pct(drawMs, 0.5) * 100.0 / Pct(fullMs, 0.5) : 0.0);
    std::printf("[chain board]   window thread CPU %.1f%% of %.0f ms\n", wall > 0 ? cpu * 100.0 / wall : 0.0, wall);
    EXPECT_LE(worst, 2.0 * ph.stepsPerSecond + 2.0) << "notices per board per second";
    EXPECT_GT(latency.size(), 0u) << "the boards show stamped steps";
  }

  // The floor: one posted message per step to a bare window copying the same bytes.
  FloorWnd floor;
  ASSERT_TRUE(floor.CreateEx(0, AfxRegisterWndClass(0), "floor", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
  floor.bytes.assign(boards_[0]->Rows().size() * sizeof(KR_TBoardRow) + options * sizeof(KRMD_struOptionSnapshot), 1);
  std::vector<double> floorLatency;
  floor.out = &floorLatency;
  floor.sent = &sent_;
  floor.mx = &mx_;
  const int floorSteps = 20;
  std::thread poster([&] {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= floorSteps; ++i) {
      {
        std::lock_guard<std::mutex> lock(mx_);
        sent_[-i] = NowMs();
      }
      ::PostMessageA(floor.m_hWnd, FloorWnd::kMsg, WPARAM(-i), 0);
      std::this_thread::sleep_until(start + std::chrono::milliseconds(50 * i));
    }
  });
  EXPECT_TRUE(PumpUntil([&] { return floorLatency.size() == size_t(floorSteps); }, 20000));
  poster.join();
  floor.DestroyWindow();
  std::printf("[chain board] floor (post + copy of the rows' bytes): p50 %.2f ms, p99 %.2f ms\n", Pct(floorLatency, 0.5),
              Pct(floorLatency, 0.99));
}

}  // namespace
