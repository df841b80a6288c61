// The tests' exchange time, set through the one clock (ToolBox's test clock): the program's libraries, the
// windows and the peer a test starts, in-process or as a program of its own (KR_CLOCK is handed on), all read
// it, so no test depends on the hour or the day it runs.
#pragma once

#include <windows.h>

#include <cstring>

#include "ToolBox.h"

// A trading day, Wednesday 2026-12-16: before every expiry of the peer's option chains (the first 2027-01-27).
const int kKrTestTradingDay = 20261216;
// 10:30:00, inside the morning's continuous session.
const int kKrTestTimeOfDay = 103000;

// The local time of a day (yyyymmdd) and a time of day (hhmmss).
inline SYSTEMTIME KrTestClockAt(int day, int hhmmss) {
  SYSTEMTIME st;
  std::memset(&st, 0, sizeof st);
  st.wYear = WORD(day / 10000);
  st.wMonth = WORD(day / 100 % 100);
  st.wDay = WORD(day % 100);
  st.wHour = WORD(hhmmss / 10000);
  st.wMinute = WORD(hhmmss / 100 % 100);
  st.wSecond = WORD(hhmmss % 100);
  return st;
}

// Sets the test clock for its lifetime, running on from (day, time) or standing there, and puts back the
// clock the process started with when it ends. With yieldToRun, a run whose clock is already fixed (KR_CLOCK
// set by whoever started the test) keeps it: the runner chooses the exchange time.
class KrTestClock {
 public:
  explicit KrTestClock(int day = kKrTestTradingDay, int hhmmss = kKrTestTimeOfDay, bool running = true,
                       bool yieldToRun = false) {
    char text[64] = {};
    if (yieldToRun && KRComBaseTool_GetTestClockText(text, sizeof text) > 0) return;
    const SYSTEMTIME at = KrTestClockAt(day, hhmmss);
    set_ = KRComBaseTool_SetTestClock(&at, running ? 1 : 0) == 0;
  }
  ~KrTestClock() {
    if (set_) KRComBaseTool_SetTestClock(nullptr, 0);
  }
  KrTestClock(const KrTestClock&) = delete;
  KrTestClock& operator=(const KrTestClock&) = delete;
  // Whether this guard set the clock (false: the run's own clock holds).
  bool Set() const { return set_; }
  // The date the clock reads now (yyyymmdd).
  static int Today() {
    int date = 0;
    KRComBaseTool_GetDateMillTime(&date, nullptr);
    return date;
  }

 private:
  bool set_ = false;
};

// Sets the clock running from the tests' exchange time unless a clock is set already: by an earlier test of this
// process (kept, so that the references, rows and stamps of one test stay older than the next test's: the clock
// never goes back within a process) or by the run (KR_CLOCK). For fixtures whose tests share the process's state.
inline void KrHoldTestClock() {
  char text[64] = {};
  if (KRComBaseTool_GetTestClockText(text, sizeof text) > 0) return;
  const SYSTEMTIME at = KrTestClockAt(kKrTestTradingDay, kKrTestTimeOfDay);
  KRComBaseTool_SetTestClock(&at, 1);
}
