// The timer mix-in: multimedia timer ticks handed to the owner window's thread.
#include "KrSkinKit.h"

#include <mmsystem.h>

#include <map>
#include <mutex>

namespace {

// Live timers by token. The timer thread only reads this table and posts; a token that is gone
// (the timer was killed) gets no tick, whatever is still queued.
struct Slot {
  CTimerEx* owner;
  HWND hWnd;
  UINT id;
  // True from a successful post until DispatchTimerEx takes the message, so a slow owner has at
  // most one tick of this timer waiting in its queue.
  bool pending;
};
std::mutex g_lock;
std::map<UINT_PTR, Slot>& Slots() {
  static std::map<UINT_PTR, Slot> slots;
  return slots;
}
UINT_PTR g_nextToken = 1;
int g_periodBalance = 0;

void CALLBACK Tick(UINT, UINT, DWORD_PTR token, DWORD_PTR, DWORD_PTR) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = Slots().find(token);
  if (it == Slots().end() || it->second.pending || it->second.hWnd == nullptr) return;
  // The flag is set only when the post succeeds; after a failed post it stays clear and the next
  // period tries again.
  if (::PostMessageA(it->second.hWnd, KrTimerExMessage(), it->second.id, static_cast<LPARAM>(token)))
    it->second.pending = true;
}

}  // namespace

UINT KrTimerExMessage() {
  static const UINT msg = ::RegisterWindowMessageA("KrSkinTimerTick");
  return msg;
}

CTimerEx::CTimerEx() : m_hTimerWnd(nullptr), m_nPeriod(0) {}

CTimerEx::~CTimerEx() {
  KillAllTimers();
  if (m_nPeriod != 0) {
    ::timeEndPeriod(m_nPeriod);
    std::lock_guard<std::mutex> lock(g_lock);
    --g_periodBalance;
  }
}

UINT CTimerEx::SetTimerEx(UINT nDelay) {
  if (m_nPeriod == 0) {
    TIMECAPS caps;
    if (::timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR) {
      UINT period = caps.wPeriodMin < 1 ? 1 : caps.wPeriodMin;
      if (period >= caps.wPeriodMax) period = caps.wPeriodMax;
      if (::timeBeginPeriod(period) == TIMERR_NOERROR) {
        // Kept only when timeBeginPeriod succeeded, so the destructor's timeEndPeriod pairs with
        // exactly one begin. While it is 0, the next SetTimerEx asks again.
        m_nPeriod = period;
        std::lock_guard<std::mutex> lock(g_lock);
        ++g_periodBalance;
      }
    }
  }
  UINT_PTR token;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    token = g_nextToken++;
    // The slot goes in before timeSetEvent because the first tick can arrive before that call
    // returns; its id stays 0 until the call has answered.
    Slots()[token] = Slot{this, m_hTimerWnd, 0, false};
  }
  UINT id = ::timeSetEvent(nDelay, m_nPeriod != 0 ? m_nPeriod : 1, Tick, token, TIME_PERIODIC);
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (id != 0) Slots()[token].id = id;
    else Slots().erase(token);
  }
  // A refused timer is recorded too, with id 0, and counts in KillTimerEx's result until
  // KillTimerEx(0) or KillAllTimers removes it.
  m_ids.push_back(Entry{id, token});
  return id;
}

int CTimerEx::KillTimerEx(UINT nTimerId) {
  for (auto it = m_ids.begin(); it != m_ids.end(); ++it) {
    if (it->id != nTimerId) continue;
    if (it->id != 0) ::timeKillEvent(it->id);
    {
      std::lock_guard<std::mutex> lock(g_lock);
      Slots().erase(it->token);
    }
    m_ids.erase(it);
    break;
  }
  return static_cast<int>(m_ids.size());
}

void CTimerEx::KillAllTimers() {
  for (const Entry& e : m_ids) {
    if (e.id != 0) ::timeKillEvent(e.id);
    std::lock_guard<std::mutex> lock(g_lock);
    Slots().erase(e.token);
  }
  m_ids.clear();
}

LRESULT CTimerEx::DispatchTimerEx(WPARAM, LPARAM lParam) {
  CTimerEx* owner = nullptr;
  UINT id = 0;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = Slots().find(static_cast<UINT_PTR>(lParam));
    if (it == Slots().end()) return 0;
    it->second.pending = false;
    owner = it->second.owner;
    // Taken from the slot and not from the message, since a tick posted before SetTimerEx stored
    // the id carries 0 in its WPARAM.
    id = it->second.id;
  }
  // Called after g_lock is released: the mutex is not recursive, and an OnTimerEx that sets or
  // kills a timer takes it again.
  owner->OnTimerEx(id);
  return 0;
}

int CTimerEx::PeriodBalance() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_periodBalance;
}
