// Notice pacing: a busy market pushes many times a second, and a window told of every push spends its
// thread on messages. A (window, kind, tag) gets its notice at once unless its last one went out less than
// the pacing interval ago; the latest head then goes out at the end of that gap, from the pacer's thread.
// Windows read the current records whenever they are told, so no change is lost.
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "KrQuoteStoreTest.h"
#include "PriceFamily.h"

namespace {

enum { kDefaultPacingMs = 50, kWakeMs = 2 };

struct Pacer {
  struct Entry {
    uint64_t last = 0;  // when the last notice went out
    bool pending = false;
    __KR_AnsHead_Normal head;
  };
  std::mutex mx;
  std::condition_variable cv;
  unsigned interval = kDefaultPacingMs;
  std::map<std::tuple<HWND, int, char>, Entry> entries;
  std::thread worker;
  bool stop = false;

  void Run() {
    std::unique_lock<std::mutex> lock(mx);
    while (!stop) {
      const uint64_t now = QS_Now();
      std::vector<std::pair<HWND, __KR_AnsHead_Normal>> due;
      bool waiting = false;
      for (auto it = entries.begin(); it != entries.end();) {
        Entry& e = it->second;
        if (now - e.last < interval) {
          waiting = waiting || e.pending;
          ++it;
        } else if (e.pending) {
          e.pending = false;
          e.last = now;
          due.emplace_back(std::get<0>(it->first), e.head);
          ++it;
        } else {
          it = entries.erase(it);  // quiet for a whole gap: its next notice goes out at once
        }
      }
      if (!due.empty()) {
        lock.unlock();
        for (auto& d : due) QS_PostHead(d.first, WM_KR_MARKETANSWER_MSG, &d.second);
        lock.lock();
        continue;
      }
      // The layer's clock may be a test's: look again shortly while a trailing notice waits.
      if (waiting)
        cv.wait_for(lock, std::chrono::milliseconds(kWakeMs));
      else if (entries.empty())
        cv.wait(lock);
      else
        cv.wait_for(lock, std::chrono::milliseconds(kWakeMs * 5));
    }
  }
};

Pacer& P() {
  static Pacer* p = new Pacer();  // kept for the process; its thread is stopped by the layer's exit
  return *p;
}

}  // namespace

void QS_PaceNotice(HWND wnd, const __KR_AnsHead_Normal& head) {
  Pacer& p = P();
  std::unique_lock<std::mutex> lock(p.mx);
  const uint64_t now = QS_Now();
  if (p.interval != 0) {
    auto key = std::make_tuple(wnd, int(head.nFunNo), head.cTag);
    auto found = p.entries.find(key);
    if (found != p.entries.end() && now - found->second.last < p.interval) {
      found->second.pending = true;  // the latest head goes out at the end of the gap
      found->second.head = head;
      if (!p.worker.joinable()) {
        p.stop = false;
        p.worker = std::thread([&p] { p.Run(); });
      }
      p.cv.notify_one();
      return;
    }
    Pacer::Entry& e = p.entries[key];
    e.last = now;
    e.pending = false;
  }
  lock.unlock();
  QS_PostHead(wnd, WM_KR_MARKETANSWER_MSG, &head);
}

void QS_SetNoticePacing(unsigned ms) {
  Pacer& p = P();
  std::lock_guard<std::mutex> lock(p.mx);
  p.interval = ms;
  p.entries.clear();
}

unsigned QS_NoticePacing() {
  Pacer& p = P();
  std::lock_guard<std::mutex> lock(p.mx);
  return p.interval;
}

void QS_StopPacer() {
  Pacer& p = P();
  std::thread t;
  {
    std::lock_guard<std::mutex> lock(p.mx);
    p.stop = true;
    p.entries.clear();
    t.swap(p.worker);
    p.cv.notify_all();
  }
  if (t.joinable()) t.join();
}

void KR_QuoteStoreTest_SetNoticePacing(unsigned ms) {
  QS_SetNoticePacing(ms);
}
