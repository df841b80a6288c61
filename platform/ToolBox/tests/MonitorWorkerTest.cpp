// The monitor worker thread: passes and their event, one thread however often it is started, a stop that
// gives up after its bound while a pass still runs (the pass keeps its state until it ends), the run gate,
// and a pass that fires once (closing the gate unless it was opened again meanwhile) with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "KrMonitorWorker.h"

namespace {

TEST(MonitorWorker, PassesRunOnOneThreadUntilStopped) {
  KrMonitorWorker worker;
  EXPECT_TRUE(worker.Stop(0)) << "never started: nothing to wait for";
  EXPECT_EQ(nullptr, worker.PassEvent());
  auto passes = std::make_shared<std::atomic<int>>(0);
  auto targets = std::make_shared<std::atomic<int>>(0);
  const HWND target = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
  ASSERT_TRUE(worker.Start(target, 10, [passes, targets, target](HWND to, const std::atomic<int>& stop) {
    if (to == target) ++*targets;
    if (!stop.load()) ++*passes;
  }));
  ASSERT_TRUE(worker.Running());
  ASSERT_TRUE(worker.Start(nullptr, 10, [](HWND, const std::atomic<int>&) { ADD_FAILURE() << "a second thread ran"; }));
  HANDLE pass = worker.PassEvent();
  ASSERT_NE(nullptr, pass);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pass, 5000)) << "pass " << i;
  EXPECT_TRUE(worker.Stop(5000));
  EXPECT_FALSE(worker.Running());
  EXPECT_EQ(nullptr, worker.PassEvent());
  const int done = passes->load();
  EXPECT_GE(done, 3);
  EXPECT_EQ(done, targets->load());
  EXPECT_EQ(done, passes->load()) << "the thread has ended: no pass after the stop";
  // Started again after a stop: a new thread runs passes.
  ASSERT_TRUE(worker.Start(target, 10, [passes](HWND, const std::atomic<int>&) { ++*passes; }));
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(worker.PassEvent(), 5000));
  EXPECT_TRUE(worker.Stop(5000));
  EXPECT_GT(passes->load(), done);
}

TEST(MonitorWorker, StopGivesUpAfterItsBoundAndThePassEndsLater) {
  HANDLE entered = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE ended = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(entered && release && ended);
  auto sawStop = std::make_shared<std::atomic<int>>(-1);
  {
    KrMonitorWorker worker;
    ASSERT_TRUE(worker.Start(nullptr, 1, [=](HWND, const std::atomic<int>& stop) {
      ::SetEvent(entered);
      ::WaitForSingleObject(release, 10000);  // a pass stuck in a slow call
      sawStop->store(stop.load());
      ::SetEvent(ended);
    }));
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(entered, 5000));
    const ULONGLONG t0 = ::GetTickCount64();
    EXPECT_FALSE(worker.Stop(100)) << "the pass still runs";
    EXPECT_LT(::GetTickCount64() - t0, 3000u);
    EXPECT_FALSE(worker.Running());
  }  // the owner is gone; the thread keeps its own state
  ::SetEvent(release);
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(ended, 5000));
  EXPECT_EQ(1, sawStop->load()) << "the pass sees the stop";
  ::CloseHandle(entered);
  ::CloseHandle(release);
  ::CloseHandle(ended);
}

// A message-only window on the test's thread that notes the fire messages it is posted.
constexpr UINT kFire = WM_APP + 7;

struct FireReceiver {
  HWND hwnd = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  std::vector<WPARAM> fired;
  std::vector<long> passesAtFire;  // the worker's pass count when each message was handled
  const KrMonitorWorker* worker = nullptr;
  ~FireReceiver() {
    if (hwnd) ::DestroyWindow(hwnd);
  }
  // Handles this thread's messages until cond holds or ms have passed.
  bool PumpUntil(const std::function<bool()>& cond, DWORD ms) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    for (;;) {
      MSG m;
      while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.hwnd == hwnd && m.message == kFire) {
          fired.push_back(m.wParam);
          passesAtFire.push_back(worker ? worker->Passes() : -1);
        } else {
          ::DispatchMessageA(&m);
        }
      }
      if (cond()) return true;
      const ULONGLONG now = ::GetTickCount64();
      if (now >= end) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, (DWORD)std::min<ULONGLONG>(end - now, 20), QS_ALLINPUT);
    }
  }
};

TEST(MonitorWorker, TheGateHoldsPassesBackUntilItOpens) {
  KrMonitorWorker worker;
  EXPECT_FALSE(worker.Paused()) << "no thread: nothing is paused";
  worker.Resume();  // no thread: nothing happens
  KrMonitorWorker::Options options;
  options.paused = true;
  auto passes = std::make_shared<std::atomic<int>>(0);
  ASSERT_TRUE(worker.Start(nullptr, 1, KrMonitorWorker::FiringPass([passes](HWND, const std::atomic<int>&) {
                             ++*passes;
                             return WPARAM(0);
                           }),
                           options));
  HANDLE pass = worker.PassEvent();
  EXPECT_TRUE(worker.Paused());
  EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(pass, 200)) << "started paused: no pass";
  EXPECT_EQ(0, passes->load());
  worker.Resume();
  EXPECT_FALSE(worker.Paused());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pass, 5000)) << "pass " << i;
  worker.Pause();
  EXPECT_TRUE(worker.Paused());
  const int held = passes->load();
  // Running, a pass came every millisecond or so; paused, only one that had passed the gate may still end
  // (and the event of one before the pause may still be set). Three events in a row would be passes made.
  for (int i = 0; i < 3 && ::WaitForSingleObject(pass, 300) == WAIT_OBJECT_0; ++i) {
  }
  EXPECT_LE(passes->load(), held + 1) << "paused: no further pass";
  EXPECT_EQ(passes->load(), worker.Passes());
  worker.Resume();
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pass, 5000)) << "opened again";
  worker.Pause();
  const ULONGLONG t0 = ::GetTickCount64();
  EXPECT_TRUE(worker.Stop(5000)) << "a paused worker ends on its stop";
  EXPECT_LT(::GetTickCount64() - t0, 3000u);
  EXPECT_FALSE(worker.Paused());
  EXPECT_EQ(0, worker.Passes());
}

TEST(MonitorWorker, APassThatFiresClosesTheGateAndPostsItsAnswer) {
  struct Case {
    const char* name;
    bool fireOnce;
    UINT message;
    size_t messagesAfterFirst;  // messages once a few passes had the chance to run
    bool paused;                // the gate after them
  };
  const Case cases[] = {{"fire once, posted", true, kFire, 1, true},
                        {"fire once, not posted", true, 0, 0, true},
                        {"posted every pass", false, kFire, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FireReceiver rx;
    ASSERT_NE(nullptr, rx.hwnd);
    KrMonitorWorker worker;
    rx.worker = &worker;
    KrMonitorWorker::Options options;
    options.fireOnce = c.fireOnce;
    options.fireMessage = c.message;
    auto calls = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(worker.Start(rx.hwnd, 1, [calls](HWND, const std::atomic<int>&) { return WPARAM(100 + ++*calls); },
                             options));
    if (c.fireOnce) {
      ASSERT_TRUE(rx.PumpUntil([&] { return worker.Paused() && rx.fired.size() >= c.messagesAfterFirst; }, 5000))
          << "the first fire closes the gate";
      EXPECT_FALSE(rx.PumpUntil([&] { return worker.Passes() > 1; }, 200)) << "closed: no second pass";
      EXPECT_EQ(1, calls->load());
    } else {
      ASSERT_TRUE(rx.PumpUntil([&] { return rx.fired.size() >= 3; }, 5000));
    }
    ASSERT_GE(rx.fired.size(), c.messagesAfterFirst);
    if (c.fireOnce) {
      EXPECT_EQ(c.messagesAfterFirst, rx.fired.size());
    }
    EXPECT_EQ(c.paused, worker.Paused());
    for (size_t i = 0; i < rx.fired.size(); ++i) {
      EXPECT_EQ(WPARAM(101 + i), rx.fired[i]) << "the pass's own answer, in order";
      EXPECT_GE(rx.passesAtFire[i], long(i + 1)) << "the pass that fired is counted before its message";
    }
    if (c.fireOnce) {
      worker.Resume();  // a new watch: it fires again, once
      ASSERT_TRUE(rx.PumpUntil([&] { return worker.Passes() == 2 && worker.Paused(); }, 5000));
      EXPECT_EQ(2, calls->load());
      if (c.message) {
        ASSERT_TRUE(rx.PumpUntil([&] { return rx.fired.size() == 2; }, 5000));
        EXPECT_EQ(WPARAM(102), rx.fired[1]);
      }
    }
    EXPECT_TRUE(worker.Stop(5000));
  }
}

// The owner opens the gate again (a new watch) while a pass that fires runs: that pass does not close it,
// so the next pass runs; that one fires with nothing opened meanwhile and closes it.
TEST(MonitorWorker, AGateOpenedDuringTheFiringPassStaysOpen) {
  HANDLE entered = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(entered && release);
  FireReceiver rx;
  ASSERT_NE(nullptr, rx.hwnd);
  KrMonitorWorker worker;
  rx.worker = &worker;
  KrMonitorWorker::Options options;
  options.paused = true;
  options.fireOnce = true;
  options.fireMessage = kFire;
  auto calls = std::make_shared<std::atomic<int>>(0);
  ASSERT_TRUE(worker.Start(rx.hwnd, 1,
                           [=](HWND, const std::atomic<int>&) {
                             if (++*calls == 1) {
                               ::SetEvent(entered);
                               ::WaitForSingleObject(release, 10000);
                             }
                             return WPARAM(*calls);
                           },
                           options));
  worker.Resume();
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(entered, 5000));
  worker.Pause();   // the first watch stopped while its pass runs ...
  worker.Resume();  // ... and a new one started
  ::SetEvent(release);
  ASSERT_TRUE(rx.PumpUntil([&] { return rx.fired.size() == 2; }, 5000)) << "the second pass ran and fired";
  EXPECT_TRUE(worker.Paused());
  EXPECT_FALSE(rx.PumpUntil([&] { return worker.Passes() > 2; }, 200)) << "then the gate stays closed";
  EXPECT_EQ(2, calls->load());
  EXPECT_EQ((std::vector<WPARAM>{1, 2}), rx.fired);
  EXPECT_TRUE(worker.Stop(5000));
  ::CloseHandle(entered);
  ::CloseHandle(release);
}

}  // namespace
