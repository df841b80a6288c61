// Notice pacing: a busy market pushes many times a second, and a window told of every push spends its
// thread on messages. A (window, kind, tag) gets its notice at once unless its last one went out less than
// the pacing interval ago; the latest head then goes out at the end of that gap, from the pacer's thread.
// Windows read the current records whenever they are told, so no change is lost. A window may ask for a
// longer gap for one kind (KR_RADorivuSetNoticeGap), e.g. for indicators it reads with its price rows.
#include <condition_variable>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "KrQuoteStoreTest.h"
#include "PriceFamily.h"

namespace {

enum { kDefaultPacingMs = 50, kWakeMs = 2, kMaxAskedGapMs = 60000 };

struct Pacer {
  struct Entry {
    uint64_t last = 0;  // when the last notice went out
    unsigned gap = 0;   // the gap of this window and kind
    bool pending = false;
    __KR_AnsHead_Normal head;
  };
  std::mutex mx;
  std::condition_variable cv;
  unsigned interval = kDefaultPacingMs;
  std::map<std::tuple<HWND, int, char>, Entry> entries;
  std::map<std::pair<HWND, int>, unsigned> asked;  // gaps windows asked for, by window and kind
  std::map<std::pair<HWND, int>, unsigned long> offered;  // heads handed to the pacer, by window and kind (tests)
  std::thread worker;
  bool stop = false;

  // The larger of the common interval and what the window asked for the kind (under mx).
  unsigned GapOf(HWND wnd, int kind) const {
    auto it = asked.find(std::make_pair(wnd, kind));
    return it != asked.end() && it->second > interval ? it->second : interval;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mx);
    while (!stop) {
      const uint64_t now = QS_Now();
      std::vector<std::pair<HWND, __KR_AnsHead_Normal>> due;
      bool waiting = false;
      for (auto it = entries.begin(); it != entries.end();) {
        Entry& e = it->second;
        if (now - e.last < e.gap) {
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
  const unsigned gap = p.GapOf(wnd, int(head.nFunNo));
  if (p.offered.size() > 256)  // windows come and go: the counts of those gone are dropped
    for (auto it = p.offered.begin(); it != p.offered.end();)
      it = ::IsWindow(it->first.first) ? std::next(it) : p.offered.erase(it);
  ++p.offered[std::make_pair(wnd, int(head.nFunNo))];
  if (gap != 0) {
    auto key = std::make_tuple(wnd, int(head.nFunNo), head.cTag);
    auto found = p.entries.find(key);
    if (found != p.entries.end() && now - found->second.last < found->second.gap) {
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
    e.gap = gap;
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
  p.offered.clear();
}

int KR_RADorivuSetNoticeGap(HWND wnd, int kind, unsigned ms) {
  if (!wnd || !::IsWindow(wnd) || kind <= 0 || ms > kMaxAskedGapMs) return -1;
  Pacer& p = P();
  std::lock_guard<std::mutex> lock(p.mx);
  // Windows come and go: forget the ones that are gone before adding.
  for (auto it = p.asked.begin(); it != p.asked.end();) it = ::IsWindow(it->first.first) ? std::next(it) : p.asked.erase(it);
  if (ms == 0)
    p.asked.erase(std::make_pair(wnd, kind));
  else
    p.asked[std::make_pair(wnd, kind)] = ms;
  for (auto& e : p.entries)
    if (std::get<0>(e.first) == wnd && std::get<1>(e.first) == kind) e.second.gap = p.GapOf(wnd, kind);
  return 0;
}

unsigned KR_QuoteStoreTest_NoticeGap(HWND wnd, int kind) {
  Pacer& p = P();
  std::lock_guard<std::mutex> lock(p.mx);
  return p.GapOf(wnd, kind);
}

unsigned long KR_QuoteStoreTest_NoticesOffered(HWND wnd, int kind) {
  Pacer& p = P();
  std::lock_guard<std::mutex> lock(p.mx);
  auto it = p.offered.find(std::make_pair(wnd, kind));
  return it == p.offered.end() ? 0 : it->second;
}

int KR_QuoteStoreTest_NoticesWaiting(HWND wnd, int kind) {
  Pacer& p = P();
  std::lock_guard<std::mutex> lock(p.mx);
  int n = 0;
  for (const auto& e : p.entries)
    if (std::get<0>(e.first) == wnd && std::get<1>(e.first) == kind && e.second.pending) ++n;
  return n;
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
