// KrMonitorWorker.h - the worker thread of a monitor list (the combination positions' auto-close list, the
// strategy desk's monitor page). Every period it runs one pass and then sets its pass event; it ends on its
// stop event or flag. Its events, target and pass live in a state it shares with the thread, so an owner
// that does not see it end in time lets it go without leaving it a dangling window object.
// Owned by one window and driven from that window's thread.
#pragma once

#include <windows.h>
#include <process.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class KrMonitorWorker {
 public:
  // One pass, on the worker thread: target is the owner's window; stop turns 1 once the owner is going
  // (a pass checks it before each call that may take long).
  using Pass = std::function<void(HWND target, const std::atomic<int>& stop)>;

  KrMonitorWorker() = default;
  KrMonitorWorker(const KrMonitorWorker&) = delete;
  KrMonitorWorker& operator=(const KrMonitorWorker&) = delete;
  ~KrMonitorWorker() { Stop(0); }

  // Starts the thread unless it runs. False when it could not be started.
  bool Start(HWND target, DWORD period, Pass pass) {
    if (m_stopFlag.load() != 1) return true;
    auto shared = new std::shared_ptr<Shared>(std::make_shared<Shared>());
    Shared& w = **shared;
    w.stop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    w.pass = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    w.target = target;
    w.period = period;
    w.run = std::move(pass);
    m_shared = *shared;
    unsigned id = 0;
    m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &KrMonitorWorker::Main, shared, CREATE_SUSPENDED, &id));
    if (!m_hThread) {
      delete shared;
      m_shared.reset();
      return false;
    }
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

  bool Running() const { return m_hThread != nullptr; }
  // Set after each pass (auto-reset); null when the thread does not run.
  HANDLE PassEvent() const { return m_shared ? m_shared->pass : nullptr; }

 private:
  struct Shared {
    HANDLE stop = nullptr;
    HANDLE pass = nullptr;
    HWND target = nullptr;
    std::atomic<int> stopFlag{0};
    DWORD period = 1500;
    Pass run;
    ~Shared() {
      if (stop) ::CloseHandle(stop);
      if (pass) ::CloseHandle(pass);
    }
  };

  static unsigned __stdcall Main(void* arg) {
    std::unique_ptr<std::shared_ptr<Shared>> holder(static_cast<std::shared_ptr<Shared>*>(arg));
    std::shared_ptr<Shared> w = *holder;
    for (;;) {
      if (::WaitForSingleObject(w->stop, w->period) == WAIT_OBJECT_0 || w->stopFlag.load()) break;
      w->run(w->target, w->stopFlag);
      ::SetEvent(w->pass);
    }
    return 0;
  }

  std::shared_ptr<Shared> m_shared;
  HANDLE m_hThread = nullptr;
  std::atomic<int> m_stopFlag{1};
};
