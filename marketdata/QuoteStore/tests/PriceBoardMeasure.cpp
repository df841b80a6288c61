// The board measurement: 408 options, the peer stepping ten times a second, five board windows on this UI
// thread, each subscribed to every contract under one 1104 tag and one 1105 tag and reading its records on
// every notice. Printed: posted messages per second per window, push-to-screen latency (from the peer's
// send of a step to the window's read of the record stamped with it: p50, p99) and the UI thread's CPU time
// per second, the mean time of one read of each kind and of the peer's step; with the layer's pacing, with
// pacing 0, beside a floor that posts one message per push and copies the same bytes, and with every
// contract pushed alone.
#include <algorithm>
#include <chrono>
#include <map>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "KrAfx.h"
#include "KrMarketCodes.h"
#include "KrPeerMarket.h"
#include "KrQuoteStore.h"
#include "KrQuoteStoreTest.h"
#include "KrTestPeer.h"
#include "KrWindowTest.h"

namespace {

const UINT kFloorMsg = WM_APP + 77;
const int kWindows = 5;
const int kStepMs = 100;
const int kFloorStamps = 10000000;  // the floor's stamps start here

double NowMs() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return double(c.QuadPart) * 1000.0 / double(f.QuadPart);
}

struct Shared {
  std::mutex mx;
  std::map<int, double> sent;  // by step number: when the push of the step began
  std::map<int, double> done;  // by step number: when the peer's step returned (its rows all sent)
  std::vector<double> latencies, afterStep;
  int handle = 0;
  std::vector<CKRDCM_struOptionMarketCode> codes;
  std::vector<char> floorBytes;
  double read1104Ms = 0, read1105Ms = 0;  // time in the reads, on the UI thread only
  long reads1104 = 0, reads1105 = 0;
  double stepMs = 0;  // time in the peer's steps (its walk, coding and sends), on the stepping thread
  long steps = 0;
};
Shared g;

class CBoardProbe : public CWnd {
 public:
  long notices1104 = 0, notices1105 = 0, floorMsgs = 0;
  int seen = 0;  // the newest step read
  char* prices = nullptr;
  int priceBytes = 0;
  char* indexes = nullptr;  // handed back to each read, as a board does
  int indexBytes = 0;
  std::vector<char> copy;

  ~CBoardProbe() override {
    delete[] prices;
    delete[] indexes;
  }
  void Read(int stamp) {
    if (stamp <= seen) return;
    seen = stamp;
    std::lock_guard<std::mutex> lock(g.mx);
    auto it = g.sent.find(stamp);
    if (it != g.sent.end()) g.latencies.push_back(NowMs() - it->second);
    // A read before the peer's step returned counts 0: the client's part of the way was hidden in the step.
    auto end = g.done.find(stamp);
    if (stamp < kFloorStamps) g.afterStep.push_back(end != g.done.end() ? std::max(0.0, NowMs() - end->second) : 0.0);
  }
  afx_msg LRESULT OnNotice(WPARAM w, LPARAM) {
    __KR_AnsHead_Normal h;
    std::memcpy(&h, reinterpret_cast<const void*>(w), sizeof h);
    int count = 0;
    char* codes = reinterpret_cast<char*>(g.codes.data());
    if (h.nFunNo == 1104) {
      ++notices1104;
      const double t0 = NowMs();
      KR_RADorivuGetMaintianData(g.handle, 1104, prices, count, priceBytes, codes, int(g.codes.size()),
                                 KR_TICKDATA_ALL);
      g.read1104Ms += NowMs() - t0;
      ++g.reads1104;
      priceBytes = std::max(priceBytes, count * 292);
      int stamp = 0;
      for (int i = 0; i < count; ++i) {
        int32_t s;
        std::memcpy(&s, prices + size_t(i) * 292 + 280, 4);
        stamp = std::max(stamp, int(s));
      }
      Read(stamp);
    } else if (h.nFunNo == 1105) {
      ++notices1105;
      const double t0 = NowMs();
      KR_RADorivuGetMaintianData(g.handle, 1105, indexes, count, indexBytes, codes, int(g.codes.size()),
                                 KR_TICKDATA_ALL);
      indexBytes = std::max(indexBytes, count * 92);
      g.read1105Ms += NowMs() - t0;
      ++g.reads1105;
    }
    return 0;
  }
  afx_msg LRESULT OnFloor(WPARAM stamp, LPARAM) {
    ++floorMsgs;
    copy.assign(g.floorBytes.begin(), g.floorBytes.end());
    Read(int(stamp));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBoardProbe, CWnd)
ON_MESSAGE(1925, OnNotice)
ON_MESSAGE(kFloorMsg, OnFloor)
END_MESSAGE_MAP()

double ThreadCpuMs() {
  FILETIME c, e, k, u;
  GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u);
  auto ms = [](const FILETIME& f) { return double((ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 10000.0; };
  return ms(k) + ms(u);
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

class PriceBoardMeasure : public KrWindowTest {
 public:
  static void SetUpTestSuite() {
    KR_PeerConfig cfg;
    KR_PeerDefaultConfig(&cfg);
    // Three chains of four expiries by 17 strikes: 408 options.
    std::snprintf(cfg.underlyings, sizeof cfg.underlyings, "%s",
                  "510050:50ETF:25000:500:6;159919:300ETF:40000:1000:7;510500:500ETF:60000:1000:6");
    cfg.strikes = 17;
    peer_ = new CKR_TestPeer();
    ASSERT_EQ(0, peer_->Start(cfg));
  }
  static void TearDownTestSuite() {
    KR_PeerSetPushMode(0, 0);
    KR_QuoteStoreTest_Exit();
    KR_QuoteStoreTest_SetNoticePacing(50);
    delete peer_;
    peer_ = nullptr;
  }

 protected:
  struct Figures {
    double perWindowPerSecond, p50, p99, cpuPerSecond;
    double drained;  // messages handled after the market stopped, per window
    double read1104, read1105;  // mean time of one read (ms)
    double step;                // mean time of one peer step (ms)
    double afterP50, afterP99;  // p50 and p99 from the step's return to the read (ms)
  };
  // Steps the peer (or, for the floor, posts one message per push) ten times a second for ms, pumping the
  // windows meanwhile.
  Figures Run(CBoardProbe* boards, int ms, bool floor) {
    {
      std::lock_guard<std::mutex> lock(g.mx);
      g.latencies.clear();
      g.afterStep.clear();
    }
    g.read1104Ms = g.read1105Ms = g.stepMs = 0;
    g.reads1104 = g.reads1105 = g.steps = 0;
    long before = 0;
    for (int i = 0; i < kWindows; ++i) before += boards[i].notices1104 + boards[i].notices1105 + boards[i].floorMsgs;
    std::atomic<bool> done{false};
    std::vector<HWND> wnds;
    for (int i = 0; i < kWindows; ++i) wnds.push_back(boards[i].m_hWnd);
    for (int i = 0; i < kWindows; ++i) boards[i].seen = 0;
    std::thread stepper([&] {
      const auto start = std::chrono::steady_clock::now();
      const double startMs = NowMs();
      for (int n = 1; NowMs() - startMs < ms; ++n) {
        // The floor's stamps stay apart from the peer's step numbers.
        const int stamp = floor ? kFloorStamps + n : int(KR_PeerSessionSteps()) + 1;
        {
          std::lock_guard<std::mutex> lock(g.mx);
          g.sent[stamp] = NowMs();
        }
        if (floor) {
          for (HWND w : wnds)
            for (int k = 0; k < 2; ++k) PostMessageA(w, kFloorMsg, WPARAM(stamp), 0);  // a 1104 and a 1105 push
        } else {
          const double t0 = NowMs();
          peer_->Step(1);
          g.stepMs += NowMs() - t0;
          ++g.steps;
          std::lock_guard<std::mutex> lock(g.mx);
          g.done[stamp] = NowMs();
        }
        // Ten steps a second: this paces the load, the test waits on outcomes only.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(n * kStepMs));
      }
      done = true;
    });
    const double cpu0 = ThreadCpuMs(), t0 = NowMs();
    PumpUntil([&] { return done.load(); }, DWORD(ms + 10000));
    stepper.join();
    const double cpu1 = ThreadCpuMs(), t1 = NowMs();
    long after = 0;
    for (int i = 0; i < kWindows; ++i) after += boards[i].notices1104 + boards[i].notices1105 + boards[i].floorMsgs;
    // What the queues still held: handled after the market stopped, within a short bounded drain.
    long drainedBefore = after;
    PumpUntil([] { return false; }, 300);
    long drainedAfter = 0;
    for (int i = 0; i < kWindows; ++i)
      drainedAfter += boards[i].notices1104 + boards[i].notices1105 + boards[i].floorMsgs;
    Figures f;
    const double seconds = (t1 - t0) / 1000.0;
    f.perWindowPerSecond = double(after - before) / kWindows / seconds;
    f.cpuPerSecond = (cpu1 - cpu0) / seconds;
    f.drained = double(drainedAfter - drainedBefore) / kWindows;
    f.read1104 = g.reads1104 ? g.read1104Ms / double(g.reads1104) : 0;
    f.read1105 = g.reads1105 ? g.read1105Ms / double(g.reads1105) : 0;
    f.step = g.steps ? g.stepMs / double(g.steps) : 0;
    std::lock_guard<std::mutex> lock(g.mx);
    f.p50 = Percentile(g.latencies, 0.5);
    f.p99 = Percentile(g.latencies, 0.99);
    f.afterP50 = Percentile(g.afterStep, 0.5);
    f.afterP99 = Percentile(g.afterStep, 0.99);
    return f;
  }
  static void Print(const char* name, const Figures& f) {
    std::printf(
        "[board] %-28s messages/s/window %7.1f  push-to-screen p50 %6.1f ms p99 %6.1f ms  UI CPU %6.1f ms/s"
        "  drained %.1f  read 1104 %.2f ms 1105 %.2f ms  peer step %.1f ms, step end to read p50 %.1f ms"
        " p99 %.1f ms\n",
        name, f.perWindowPerSecond, f.p50, f.p99, f.cpuPerSecond, f.drained, f.read1104, f.read1105, f.step,
        f.afterP50, f.afterP99);
    std::fflush(stdout);
  }
  static CKR_TestPeer* peer_;
};
CKR_TestPeer* PriceBoardMeasure::peer_ = nullptr;

TEST_F(PriceBoardMeasure, FiveBoardsOf408Options) {
  CKRRADorivuServerInfo e;
  std::memset(&e, 0, sizeof e);
  std::strcpy(e.szAddress, "127.0.0.1");
  e.nPort = peer_->Port(KR_PEER_MARKET);
  e.nKind = KR_SERVERENTRY_DATA;
  g.handle = KR_RADorivuCreateServer(KRRADORIVU_OPTION, &e, 1, 0);
  ASSERT_GT(g.handle, 0);
  ASSERT_TRUE(PumpUntil(
      [&] {
        char* rows = nullptr;
        int count = 0;
        KR_RADorivuGetMaintianData(g.handle, 1012, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL);
        if (count == 408)
          g.codes.assign(reinterpret_cast<CKRDCM_struOptionMarketCode*>(rows),
                         reinterpret_cast<CKRDCM_struOptionMarketCode*>(rows) + count);
        delete[] rows;
        return count == 408;
      },
      30000));
  g.floorBytes.assign(408 * 292 + 408 * 14 * 92, 1);
  KR_PeerSetPushMode(0, 1);
  CBoardProbe boards[kWindows];
  for (int i = 0; i < kWindows; ++i) {
    ASSERT_TRUE(boards[i].CreateEx(0, nullptr, "board", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    for (int fun : {1104, 1105}) {
      __KR_ReqHead_Normal q;
      std::memset(&q, 0, sizeof q);
      q.nHeadSize = 101;
      q.nServiceType = KR_SERVICE_MARKET;
      q.nFunNo = fun;
      q.cTag = char(fun - 1100);
      q.nItemGroups = 1;
      q.nItemCount[0] = int(g.codes.size());
      q.nItemSize[0] = 76;
      q.nAnsMsg = 1925;
      KR_SetHeadWnd(q, boards[i].m_hWnd);
      ASSERT_EQ(0, KR_RADorivuSendReqData(g.handle, reinterpret_cast<char*>(&q),
                                          reinterpret_cast<char*>(g.codes.data()), nullptr, nullptr, nullptr, nullptr));
    }
  }
  ASSERT_TRUE(
      PumpUntil([&] { return boards[kWindows - 1].notices1104 > 0 && boards[kWindows - 1].notices1105 > 0; }, 20000));

  KR_QuoteStoreTest_SetNoticePacing(50);
  const Figures paced = Run(boards, 3000, false);
  Print("pacing 50 ms", paced);
  KR_QuoteStoreTest_SetNoticePacing(0);
  const Figures unpaced = Run(boards, 3000, false);
  Print("pacing 0", unpaced);
  const Figures floor = Run(boards, 3000, true);
  Print("floor (post + memcpy)", floor);
  KR_QuoteStoreTest_SetNoticePacing(50);
  KR_PeerSetPushMode(1, 1);
  const Figures alone = Run(boards, 3000, false);
  Print("pacing 50 ms, one per push", alone);
  KR_PeerSetPushMode(0, 1);

  // Two tags a window, at most one notice per tag per 50 ms (and a little for the window's first notice).
  EXPECT_LE(paced.perWindowPerSecond, 2 * 20.0 + 2);
  EXPECT_LE(alone.perWindowPerSecond, 2 * 20.0 + 2);
  EXPECT_GT(paced.p50, 0) << "the windows read stamped records";
  // The queues' backlog (messages handled after the market stopped) and the latencies are figures of the
  // machine: printed above, not asserted.
  for (auto& b : boards) b.DestroyWindow();
  EXPECT_EQ(0, KR_RADorivuEndServer(g.handle));
}

}  // namespace
