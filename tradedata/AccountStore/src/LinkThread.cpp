// The layer's link thread. The transport calls the link-status walk on a connection's own thread while
// it holds its object lock, so a connect decided there (failover, a retry after a refused connect) or a
// question to a balance front runs here, later, with no lock of the layer held.
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "AccountStoreCore.h"
#include "LogSink.h"

namespace {

typedef std::chrono::steady_clock Clock;

struct LinkThread {
  std::mutex mx;
  std::condition_variable cv;
  std::multimap<std::pair<Clock::time_point, unsigned long long>, std::function<void()>> jobs;
  unsigned long long seq = 0;
  std::thread thread;
  bool running = false;
  bool stop = false;
  int retryDelayMs = 5000;

  void Run() {
    std::unique_lock<std::mutex> lock(mx);
    while (!stop) {
      if (jobs.empty()) {
        cv.wait(lock);
        continue;
      }
      auto first = jobs.begin();
      if (first->first.first > Clock::now()) {
        cv.wait_until(lock, first->first.first);
        continue;
      }
      std::function<void()> job = std::move(first->second);
      jobs.erase(first);
      lock.unlock();
      try {
        job();
      } catch (...) {
        KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 6, "连接任务出现异常");
      }
      job = nullptr;  // what the job held is released outside the lock
      lock.lock();
    }
  }
};

LinkThread& Link() {
  static LinkThread* t = new LinkThread();  // kept for the process: jobs may be posted late
  return *t;
}

}  // namespace

void KR_PostLinkJob(std::function<void()> job, int delayMs) {
  if (!job) return;
  LinkThread& t = Link();
  std::lock_guard<std::mutex> lock(t.mx);
  if (!t.running) {
    t.stop = false;
    t.running = true;
    t.thread = std::thread([&t] { t.Run(); });
  }
  const Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs > 0 ? delayMs : 0);
  t.jobs.emplace(std::make_pair(due, ++t.seq), std::move(job));
  t.cv.notify_all();
}

bool KR_FlushLinkJobs(int timeoutMs) {
  struct Done {
    std::mutex mx;
    std::condition_variable cv;
    bool done = false;
  };
  auto done = std::make_shared<Done>();
  KR_PostLinkJob([done] {
    std::lock_guard<std::mutex> lock(done->mx);
    done->done = true;
    done->cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(done->mx);
  return done->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done->done; });
}

void KR_StopLinkThread(int timeoutMs) {
  LinkThread& t = Link();
  std::thread th;
  {
    std::lock_guard<std::mutex> lock(t.mx);
    if (!t.running) return;
    t.stop = true;
    t.running = false;
    t.jobs.clear();
    t.cv.notify_all();
    th = std::move(t.thread);
  }
  // A job that blocks in a connect is waited for at most timeoutMs; then the thread is left to end.
  HANDLE h = pthread_gethandle(th.native_handle());
  if (h && WaitForSingleObject(h, timeoutMs > 0 ? timeoutMs : 0) == WAIT_OBJECT_0)
    th.join();
  else
    th.detach();
}

int KR_SetConnectRetryDelay(int ms) {
  LinkThread& t = Link();
  std::lock_guard<std::mutex> lock(t.mx);
  const int previous = t.retryDelayMs;
  if (ms > 0) t.retryDelayMs = ms;
  return previous;
}

int KR_ConnectRetryDelay() {
  LinkThread& t = Link();
  std::lock_guard<std::mutex> lock(t.mx);
  return t.retryDelayMs;
}
