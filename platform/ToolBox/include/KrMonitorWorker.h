// KrMonitorWorker.h - the worker thread of a monitor: the combination positions' auto-close list, the
// strategy desk's monitor page and the strategy builder's watch. Every period it runs one pass and then sets
// its pass event; it ends on its stop event or flag. Its events, target, gate and pass live in a state it
// shares with the thread, so an owner that does not see it end in time lets it go without leaving it a
// dangling window object.
//
// Two options serve a watch that runs only while its owner wants it and acts once:
//   - the run gate: Pause closes it, Resume opens it; a closed gate makes the thread wait (no pass) until
//     it opens again or the worker stops. A worker may start with its gate closed.
//   - fire once: a pass that answers non-zero has fired; the gate then closes by itself, unless the owner
//     opened it again while that pass ran (a new watch that started meanwhile goes on). With a fire message
//     the answer is posted to the target as its wParam, after the pass is counted and its event set.
// Owned by one window and driven from that window's thread; the gate calls may come from any thread.
#pragma once

#include <windows.h>
#include <process.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

class KrMonitorWorker {
 public:
  // One pass, on the worker thread: target is the owner's window; stop turns 1 once the owner is going
  // (a pass checks it before each call that may take long).
  using Pass = std::function<void(HWND target, const std::atomic<int>& stop)>;
  // A pass that may fire: non-zero when it did (with a fire message, the wParam posted).
  using FiringPass = std::function<WPARAM(HWND target, const std::atomic<int>& stop)>;

  struct Options {
    bool paused = false;    // start with the gate closed: no pass before Resume
    bool fireOnce = false;  // a pass that fired closes the gate
    UINT fireMessage = 0;   // non-zero: a pass that fired posts (fireMessage, its answer, 0) to the target
  };

  KrMonitorWorker() = default;
  KrMonitorWorker(const KrMonitorWorker&) = delete;
  KrMonitorWorker& operator=(const KrMonitorWorker&) = delete;
  ~KrMonitorWorker() { Stop(0); }

  // Starts the thread unless it runs, its gate open. False when it could not be started.
  bool Start(HWND target, DWORD period, Pass pass) {
    return Start(target, period, FiringPass([run = std::move(pass)](HWND to, const std::atomic<int>& stop) {
                   run(to, stop);
                   return WPARAM(0);
                 }),
                 Options());
  }

  bool Start(HWND target, DWORD period, FiringPass pass, const Options& options) {
    if (m_stopFlag.load() != 1) return true;
    auto shared = std::make_shared<Shared>();
    Shared& w = *shared;
    w.stop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    w.pass = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    w.run = ::CreateEventA(nullptr, TRUE, options.paused ? FALSE : TRUE, nullptr);
    if (!w.stop || !w.pass || !w.run) return false;
    w.target = target;
    w.period = period;
    w.options = options;
    w.work = std::move(pass);
    auto holder = new std::shared_ptr<Shared>(shared);
    unsigned id = 0;
    m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &KrMonitorWorker::Main, holder, CREATE_SUSPENDED, &id));
    if (!m_hThread) {
      delete holder;
      return false;
    }
    m_shared = std::move(shared);
    m_stopFlag = 0;
    ::ResumeThread(m_hThread);
    return true;
  }

  // Asks the thread to end and waits for it up to ms. True when it ended in time (or never ran); either way
  // the owner is done with it.
  bool Stop(DWORD ms) {
    if (!m_hThread && m_stopFlag.load() == 1) return true;
    m_stopFlag = 1;
    if (m_shared) {
      m_shared->stopFlag = 1;
      ::SetEvent(m_shared->stop);
    }
    bool ended = true;
    if (m_hThread) {
      ended = ::WaitForSingleObject(m_hThread, ms) == WAIT_OBJECT_0;
      ::CloseHandle(m_hThread);
      m_hThread = nullptr;
    }
    m_shared.reset();
    return ended;
  }

  // The gate. Pause: no pass begins until Resume (a pass already running finishes). Nothing without a thread.
  void Pause() {
    if (!m_shared) return;
    std::lock_guard<std::mutex> g(m_shared->gate);
    ::ResetEvent(m_shared->run);
  }
  void Resume() {
    if (!m_shared) return;
    std::lock_guard<std::mutex> g(m_shared->gate);
    ++m_shared->opened;
    ::SetEvent(m_shared->run);
  }
  bool Paused() const { return m_shared && ::WaitForSingleObject(m_shared->run, 0) != WAIT_OBJECT_0; }

  bool Running() const { return m_hThread != nullptr; }
  // Set after each pass (auto-reset); null when the thread does not run.
  HANDLE PassEvent() const { return m_shared ? m_shared->pass : nullptr; }
  // The passes made since the start; 0 when the thread does not run.
  long Passes() const { return m_shared ? m_shared->passes.load() : 0; }

 private:
  struct Shared {
    HANDLE stop = nullptr;  // manual reset: ends the thread
    HANDLE pass = nullptr;  // auto reset: a pass is done
    HANDLE run = nullptr;   // manual reset: the gate, set while passes may run
    HWND target = nullptr;
    std::atomic<int> stopFlag{0};
    std::atomic<long> passes{0};
    DWORD period = 1500;
    Options options;
    FiringPass work;
    std::mutex gate;          // orders the gate's changes with the thread's fire-once close
    unsigned long opened = 0;  // Resume calls so far
    ~Shared() {
      for (HANDLE h : {stop, pass, run})
        if (h) ::CloseHandle(h);
    }
  };

  static unsigned __stdcall Main(void* arg) {
    std::unique_ptr<std::shared_ptr<Shared>> holder(static_cast<std::shared_ptr<Shared>*>(arg));
    const std::shared_ptr<Shared> w = *holder;
    const HANDLE waits[2] = {w->stop, w->run};
    for (;;) {
      if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1 || w->stopFlag.load()) break;
      if (::WaitForSingleObject(w->stop, w->period) != WAIT_TIMEOUT || w->stopFlag.load()) break;
      unsigned long seen = 0;
      {
        std::lock_guard<std::mutex> g(w->gate);
        if (::WaitForSingleObject(w->run, 0) != WAIT_OBJECT_0) continue;  // paused during the period
        seen = w->opened;
      }
      const WPARAM fired = w->work(w->target, w->stopFlag);
      if (fired && w->options.fireOnce) {
        std::lock_guard<std::mutex> g(w->gate);
        if (w->opened == seen) ::ResetEvent(w->run);
      }
      // The pass is counted before its message leaves: whoever handles the message finds the pass that
      // sent it done.
      ++w->passes;
      ::SetEvent(w->pass);
      if (fired && w->options.fireMessage) ::PostMessageA(w->target, w->options.fireMessage, fired, 0);
    }
    return 0;
  }

  std::shared_ptr<Shared> m_shared;
  HANDLE m_hThread = nullptr;
  std::atomic<int> m_stopFlag{1};
};
