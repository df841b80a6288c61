// The one clock of the program, its libraries and the test peer: the local time (the exchange's time, as the
// runner's TZ gives it), or a test clock in its place. A test clock comes from the environment variable
// KR_CLOCK, read at the first reading, so a program and a peer started by a test read the same time; a test
// sets one in-process with KRComBaseTool_SetTestClock, which also hands it on through KR_CLOCK to the
// processes it starts afterwards.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ToolBox.h"

namespace {
std::atomic<KR_ClockHookFun> g_clockHook{nullptr};

// A test clock: off, standing at a time, or the local time shifted by an offset (running).
struct TestClock {
  int mode = 0;  // 0 off, 1 standing, 2 running
  SYSTEMTIME at = {};
  long long offsetMs = 0;
};

std::mutex g_lock;
bool g_envRead = false;
TestClock g_envClock;  // what KR_CLOCK gave at the first reading
bool g_envHad = false;  // whether KR_CLOCK was set then
std::string g_envText;  // its text, put back when a test restores the clock
TestClock g_clock;      // the clock in use

const ULONGLONG kTicksPerMs = 10000;

bool ToMs(const SYSTEMTIME& st, long long* ms) {
  FILETIME ft;
  if (!SystemTimeToFileTime(&st, &ft)) return false;
  *ms = static_cast<long long>(((ULONGLONG)ft.dwHighDateTime << 32 | ft.dwLowDateTime) / kTicksPerMs);
  return true;
}

bool FromMs(long long ms, SYSTEMTIME* st) {
  if (ms < 0) return false;
  const ULONGLONG t = (ULONGLONG)ms * kTicksPerMs;
  FILETIME ft;
  ft.dwLowDateTime = (DWORD)t;
  ft.dwHighDateTime = (DWORD)(t >> 32);
  return FileTimeToSystemTime(&ft, st) != 0;
}

bool Digits(const char* p, int n, int* out) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    v = v * 10 + (p[i] - '0');
  }
  *out = v;
  return true;
}

// Forms of KR_CLOCK: "YYYYMMDD-HHMMSS" (also with 'T' or a space between) stands at that local time;
// "+S" or "-S" (seconds, up to three decimals) is the local time shifted by S seconds.
bool ParseClock(const char* text, TestClock* out) {
  TestClock c;
  const size_t n = std::strlen(text);
  if (n >= 2 && (text[0] == '+' || text[0] == '-')) {
    char* end = nullptr;
    // reads-no-entry: the test clock's KR_CLOCK text (seconds to shift), checked to its end
    const double s = std::strtod(text + 1, &end);
    if (end == text + 1 || *end || !(s >= 0) || s > 100.0 * 366 * 86400) return false;
    c.mode = 2;
    c.offsetMs = static_cast<long long>(s * 1000.0 + 0.5) * (text[0] == '-' ? -1 : 1);
    *out = c;
    return true;
  }
  int y, mo, d, h, mi, s;
  if (n != 15 || (text[8] != '-' && text[8] != 'T' && text[8] != ' ') || !Digits(text, 4, &y) ||
      !Digits(text + 4, 2, &mo) || !Digits(text + 6, 2, &d) || !Digits(text + 9, 2, &h) ||
      !Digits(text + 11, 2, &mi) || !Digits(text + 13, 2, &s))
    return false;
  SYSTEMTIME st = {};
  st.wYear = (WORD)y;
  st.wMonth = (WORD)mo;
  st.wDay = (WORD)d;
  st.wHour = (WORD)h;
  st.wMinute = (WORD)mi;
  st.wSecond = (WORD)s;
  long long ms = 0;
  // The round trip checks the date and fills in the day of the week.
  if (y < 1601 || h > 23 || mi > 59 || s > 59 || !ToMs(st, &ms) || !FromMs(ms, &c.at)) return false;
  c.mode = 1;
  *out = c;
  return true;
}

// Reads KR_CLOCK once (under g_lock). A text that is not one of its forms leaves the system clock and says so.
void ReadEnvironment() {
  if (g_envRead) return;
  g_envRead = true;
  char text[64] = {};
  const DWORD n = GetEnvironmentVariableA("KR_CLOCK", text, sizeof text);
  if (n == 0 || n >= sizeof text) return;
  g_envHad = true;
  g_envText = text;
  if (!ParseClock(text, &g_envClock)) {
    std::fprintf(stderr, "KR_CLOCK=%s is neither YYYYMMDD-HHMMSS nor +seconds: the system clock is used\n", text);
    g_envClock = TestClock();
  }
  g_clock = g_envClock;
}

void Read(const TestClock& c, SYSTEMTIME* now) {
  if (c.mode == 1) {
    *now = c.at;
    return;
  }
  GetLocalTime(now);
  if (c.mode != 2) return;
  long long ms = 0;
  SYSTEMTIME shifted;
  if (ToMs(*now, &ms) && FromMs(ms + c.offsetMs, &shifted)) *now = shifted;
}

// The KR_CLOCK text of a test clock ("" for off).
std::string ClockText(const TestClock& c) {
  char t[64] = {};
  if (c.mode == 1)
    std::snprintf(t, sizeof t, "%04u%02u%02u-%02u%02u%02u", c.at.wYear, c.at.wMonth, c.at.wDay, c.at.wHour,
                  c.at.wMinute, c.at.wSecond);
  else if (c.mode == 2)
    std::snprintf(t, sizeof t, "%c%lld.%03lld", c.offsetMs < 0 ? '-' : '+', (c.offsetMs < 0 ? -c.offsetMs : c.offsetMs) / 1000,
                  (c.offsetMs < 0 ? -c.offsetMs : c.offsetMs) % 1000);
  return t;
}
}  // namespace

extern "C" void KRComBaseTool_GetLocalTime(SYSTEMTIME* now) {
  if (!now) return;
  if (KR_ClockHookFun hook = g_clockHook.load(std::memory_order_acquire)) {
    hook(now);
    return;
  }
  TestClock c;
  {
    std::lock_guard<std::mutex> g(g_lock);
    ReadEnvironment();
    c = g_clock;
  }
  Read(c, now);
}

extern "C" KR_ClockHookFun KRComBaseTool_SetClockHook(KR_ClockHookFun fn) {
  return g_clockHook.exchange(fn, std::memory_order_acq_rel);
}

extern "C" int KRComBaseTool_SetTestClock(const SYSTEMTIME* at, int running) {
  TestClock c;
  if (at) {
    SYSTEMTIME norm = *at;
    norm.wDayOfWeek = 0;
    long long ms = 0;
    if (!ToMs(norm, &ms) || !FromMs(ms, &norm)) return -1;
    if (running) {
      SYSTEMTIME wall;
      GetLocalTime(&wall);
      long long wallMs = 0;
      if (!ToMs(wall, &wallMs)) return -1;
      c.mode = 2;
      c.offsetMs = ms - wallMs;
    } else {
      c.mode = 1;
      c.at = norm;
    }
  }
  std::lock_guard<std::mutex> g(g_lock);
  ReadEnvironment();
  g_clock = at ? c : g_envClock;
  // The processes started from now on read the same clock.
  if (at)
    SetEnvironmentVariableA("KR_CLOCK", ClockText(c).c_str());
  else
    SetEnvironmentVariableA("KR_CLOCK", g_envHad ? g_envText.c_str() : nullptr);
  return 0;
}

extern "C" int KRComBaseTool_GetTestClockText(char* text, int size) {
  std::string t;
  {
    std::lock_guard<std::mutex> g(g_lock);
    ReadEnvironment();
    t = ClockText(g_clock);
  }
  if (!text || size <= static_cast<int>(t.size())) return -1;
  std::memcpy(text, t.c_str(), t.size() + 1);
  return static_cast<int>(t.size());
}

extern "C" void KRComBaseTool_GetDateMillTime(int* date, int* time) {
  SYSTEMTIME st;
  KRComBaseTool_GetLocalTime(&st);
  if (date) *date = st.wYear * 10000 + st.wMonth * 100 + st.wDay;
  if (time) *time = st.wHour * 10000000 + st.wMinute * 100000 + st.wSecond * 1000 + st.wMilliseconds;
}
