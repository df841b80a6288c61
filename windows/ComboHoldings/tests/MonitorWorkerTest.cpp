// The monitor lists' worker thread: passes and their event, one thread however often it is started, and a
// stop that gives up after its bound while a pass still runs (the pass keeps its state until it ends).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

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

}  // namespace
