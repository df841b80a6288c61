#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ToolBox.h"

namespace {

#pragma pack(push, 1)
struct Rec {
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    double dbl;
    int32_t seq;
    char text[12];
};
#pragma pack(pop)
static_assert(sizeof(Rec) == 40, "record size");

const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<Rec> Fixture() {
    // seq          0            1               2     3           4            5
    const int32_t i32[] = {5, -3, 5, 0, -3, 7};
    const uint32_t u32[] = {0x80000000u, 1, 1, 0, 0xFFFFFFFFu, 2};
    const int64_t i64[] = {1LL << 40, -(1LL << 40), 3, 1LL << 40, 0, -1};
    const double dbl[] = {1.5, kNaN, -2.0, 1.5, 0.0, -0.0};
    const char* text[] = {"b", "a", "\xD6\xD0", "ab", "", "a"};  // "\xD6\xD0" is GBK for a Chinese character
    std::vector<Rec> recs(6);
    for (int i = 0; i < 6; ++i) {
        std::memset(&recs[i], 0, sizeof(Rec));
        recs[i].i32 = i32[i];
        recs[i].u32 = u32[i];
        recs[i].i64 = i64[i];
        recs[i].dbl = dbl[i];
        recs[i].seq = i;
        std::strcpy(recs[i].text, text[i]);
    }
    return recs;
}

std::vector<int> SeqOrder(const std::vector<Rec>& recs) {
    std::vector<int> out;
    for (const Rec& r : recs) out.push_back(r.seq);
    return out;
}

struct SortCase {
    const char* name;
    char keyType;
    unsigned offset;
    unsigned order;
    std::vector<int> expected;  // seq numbers after the sort; equal keys keep input order
};

TEST(KRqSort, EveryKeyTypeBothOrdersStable) {
    const SortCase cases[] = {
        {"int32 asc", 10, offsetof(Rec, i32), 1, {1, 4, 3, 0, 2, 5}},
        {"int32 desc", 10, offsetof(Rec, i32), 0, {5, 0, 2, 3, 1, 4}},
        {"uint32 asc", 12, offsetof(Rec, u32), 1, {3, 1, 2, 5, 0, 4}},
        {"uint32 desc", 12, offsetof(Rec, u32), 0, {4, 0, 5, 1, 2, 3}},
        {"int64 asc", 15, offsetof(Rec, i64), 1, {1, 5, 4, 2, 0, 3}},
        {"int64 desc", 15, offsetof(Rec, i64), 0, {0, 3, 2, 4, 5, 1}},
        {"double asc", 17, offsetof(Rec, dbl), 1, {2, 4, 5, 0, 3, 1}},
        {"double desc", 17, offsetof(Rec, dbl), 0, {1, 0, 3, 4, 5, 2}},
        {"text asc", 14, offsetof(Rec, text), 1, {4, 1, 5, 3, 0, 2}},
        {"text desc", 14, offsetof(Rec, text), 0, {2, 0, 3, 1, 5, 4}},
    };
    for (const SortCase& c : cases) {
        std::vector<Rec> recs = Fixture();
        CKRSearchAndSort sorter;
        EXPECT_EQ(0, sorter.KR_qSort(reinterpret_cast<char*>(recs.data()), 6, sizeof(Rec), c.keyType,
                                     c.offset, c.order))
            << c.name;
        EXPECT_EQ(c.expected, SeqOrder(recs)) << c.name;
        // Whole records move, not only keys.
        const std::vector<Rec> original = Fixture();
        for (const Rec& r : recs) EXPECT_EQ(0, std::memcmp(&r, &original[r.seq], sizeof(Rec))) << c.name;
    }
}

TEST(KRqSort, TextKeyStopsAtTerminatorAndRecordEnd) {
    // Text is the last field: a key that fills it without a terminator is
    // compared up to the record end, bytes after a terminator do not count.
    std::vector<Rec> recs = Fixture();
    recs.resize(4);
    std::memcpy(recs[0].text, "zzzzzzzzzzzz", 12);
    std::memcpy(recs[1].text, "a\0x", 3);
    std::memcpy(recs[2].text, "zzzzzzzzzzzy", 12);
    std::memcpy(recs[3].text, "a\0y", 3);
    CKRSearchAndSort sorter;
    ASSERT_EQ(0, sorter.KR_qSort(reinterpret_cast<char*>(recs.data()), 4, sizeof(Rec), 14,
                                 offsetof(Rec, text), 1));
    EXPECT_EQ((std::vector<int>{1, 3, 2, 0}), SeqOrder(recs));
}

TEST(KRqSort, LargeInputIsSortedAndStable) {
    // Many equal keys in the layout of a 424-byte fill record keyed at 372.
    const unsigned size = 424, offset = 372, n = 2000;
    std::vector<char> buf(size * n, 0);
    for (unsigned i = 0; i < n; ++i) {
        int32_t key = static_cast<int32_t>((i * 7919u) % 37);
        std::memcpy(&buf[i * size + offset], &key, 4);
        std::memcpy(&buf[i * size], &i, 4);
    }
    CKRSearchAndSort sorter;
    ASSERT_EQ(0, sorter.KR_qSort(buf.data(), n, size, 10, offset, 1));
    for (unsigned i = 1; i < n; ++i) {
        int32_t k0, k1;
        unsigned s0, s1;
        std::memcpy(&k0, &buf[(i - 1) * size + offset], 4);
        std::memcpy(&k1, &buf[i * size + offset], 4);
        std::memcpy(&s0, &buf[(i - 1) * size], 4);
        std::memcpy(&s1, &buf[i * size], 4);
        ASSERT_LE(k0, k1) << i;
        if (k0 == k1) {
            ASSERT_LT(s0, s1) << i;
        }
    }
}

TEST(KRqSort, BadArgumentsLeaveRecordsAlone) {
    struct BadCase {
        const char* name;
        bool nullRecs;
        unsigned count, recSize;
        char keyType;
        unsigned offset, order;
    } cases[] = {
        {"null records", true, 6, sizeof(Rec), 10, 0, 1},
        {"zero record size", false, 6, 0, 10, 0, 1},
        {"offset past record", false, 6, sizeof(Rec), 10, sizeof(Rec), 1},
        {"int64 key crosses record end", false, 6, sizeof(Rec), 15, sizeof(Rec) - 4, 1},
        {"unknown key type", false, 6, sizeof(Rec), 11, 0, 1},
        {"unknown order", false, 6, sizeof(Rec), 10, 0, 2},
    };
    for (const BadCase& c : cases) {
        std::vector<Rec> recs = Fixture();
        CKRSearchAndSort sorter;
        EXPECT_EQ(-1, sorter.KR_qSort(c.nullRecs ? nullptr : reinterpret_cast<char*>(recs.data()), c.count,
                                      c.recSize, c.keyType, c.offset, c.order))
            << c.name;
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), SeqOrder(recs)) << c.name;
    }
    CKRSearchAndSort sorter;
    EXPECT_EQ(0, sorter.KR_qSort(nullptr, 0, sizeof(Rec), 10, 0, 1));
}

SYSTEMTIME g_fixed;
void FixedClock(SYSTEMTIME* now) { *now = g_fixed; }

TEST(DateMillTime, DateAndTimeComeFromOneReading) {
    struct {
        WORD y, mo, d, h, mi, s, ms;
        int date, time;
    } cases[] = {
        {2026, 12, 12, 6, 11, 21, 45, 20261212, 61121045},
        {2024, 2, 29, 23, 59, 59, 999, 20240229, 235959999},
        {2025, 1, 1, 0, 0, 0, 0, 20250101, 0},
        {2025, 7, 3, 9, 30, 0, 0, 20250703, 93000000},
    };
    for (const auto& c : cases) {
        g_fixed = SYSTEMTIME{};
        g_fixed.wYear = c.y;
        g_fixed.wMonth = c.mo;
        g_fixed.wDay = c.d;
        g_fixed.wHour = c.h;
        g_fixed.wMinute = c.mi;
        g_fixed.wSecond = c.s;
        g_fixed.wMilliseconds = c.ms;
        KR_ClockHookFun previous = KRComBaseTool_SetClockHook(FixedClock);
        int date = -1, time = -1;
        KRComBaseTool_GetDateMillTime(&date, &time);
        KRComBaseTool_SetClockHook(previous);
        EXPECT_EQ(c.date, date);
        EXPECT_EQ(c.time, time);
    }
}

ULONGLONG g_fixedTick;
ULONGLONG FixedTick() { return g_fixedTick; }

TEST(TickMs, HookReplacesTheSystemTickAndIsRemovedAgain) {
    ASSERT_EQ(nullptr, KRComBaseTool_SetTickHook(nullptr));
    const ULONGLONG before = GetTickCount64();
    const ULONGLONG system = KRComBaseTool_GetTickMs();
    EXPECT_GE(system, before);
    EXPECT_LT(system, before + 60000);
    // Values far from the system's show that the hook, not GetTickCount64, answers.
    for (ULONGLONG v : {0ULL, 250ULL, 0x7FFFFFFFFFFFULL}) {
        g_fixedTick = v;
        KRComBaseTool_SetTickHook(FixedTick);
        EXPECT_EQ(v, KRComBaseTool_GetTickMs());
    }
    EXPECT_EQ(&FixedTick, KRComBaseTool_SetTickHook(nullptr));
    EXPECT_GE(KRComBaseTool_GetTickMs(), system);
}

// ---- The test clock

std::string TestClockText() {
    char t[64] = {};
    EXPECT_GE(KRComBaseTool_GetTestClockText(t, sizeof t), 0);
    return t;
}
std::string EnvClock() {
    char t[64] = {};
    return GetEnvironmentVariableA("KR_CLOCK", t, sizeof t) ? t : "<unset>";
}
SYSTEMTIME LocalAt(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
    SYSTEMTIME st = {};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    return st;
}
long long MsOf(const SYSTEMTIME& st) {
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    return static_cast<long long>(((ULONGLONG)ft.dwHighDateTime << 32 | ft.dwLowDateTime) / 10000);
}
long long ClockMs() {
    SYSTEMTIME st;
    KRComBaseTool_GetLocalTime(&st);
    return MsOf(st);
}
long long WallMs() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return MsOf(st);
}
// The clock the process started with, from its text ("" the system's, "YYYYMMDD-HHMMSS" standing, "+S"/"-S" the
// local time shifted): checks that `read` (ms since 1601) is its reading between the wall readings w0 and w1. A
// run may fix every process's clock through KR_CLOCK; the tests below then check that clock instead of the
// system's, never leave it out.
void ExpectStartClockReading(const std::string& text, long long read, long long w0, long long w1) {
    if (text.empty() || text[0] == '+' || text[0] == '-') {
        const long long shift =
            text.empty() ? 0 : static_cast<long long>(std::llround(std::strtod(text.c_str(), nullptr) * 1000.0));
        EXPECT_GE(read, w0 + shift - 1) << "clock " << (text.empty() ? "of the system" : text);
        EXPECT_LE(read, w1 + shift + 1) << "clock " << (text.empty() ? "of the system" : text);
        return;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    ASSERT_EQ(6, std::sscanf(text.c_str(), "%4d%2d%2d-%2d%2d%2d", &y, &mo, &d, &h, &mi, &s)) << text;
    EXPECT_EQ(MsOf(LocalAt(WORD(y), WORD(mo), WORD(d), WORD(h), WORD(mi), WORD(s))), read) << "clock " << text;
}

// Whatever clock the process started with (the system's, or the one a run fixed through KR_CLOCK).
TEST(TestClock, StandsOrRunsFromTheTimeSetHandsItOnAndGoesBack) {
    ASSERT_EQ(nullptr, KRComBaseTool_SetClockHook(nullptr));
    const std::string envBefore = EnvClock();
    const std::string startClock = TestClockText();

    // Standing: every reading is the time set, the day of the week filled in, whatever time passes.
    const SYSTEMTIME standing = LocalAt(2026, 12, 16, 10, 30, 0);
    ASSERT_EQ(0, KRComBaseTool_SetTestClock(&standing, 0));
    const ULONGLONG t0 = GetTickCount64();
    while (GetTickCount64() < t0 + 30) {
    }
    SYSTEMTIME st;
    KRComBaseTool_GetLocalTime(&st);
    EXPECT_EQ(MsOf(standing), MsOf(st));
    EXPECT_EQ(3, st.wDayOfWeek) << "a Wednesday";
    int date = 0, time = 0;
    KRComBaseTool_GetDateMillTime(&date, &time);
    EXPECT_EQ(20261216, date);
    EXPECT_EQ(103000000, time);
    long d = 0, t = 0;
    KR_GetTimeInfo(d, t);
    EXPECT_EQ(20261216, d);
    EXPECT_EQ(103000, t);
    EXPECT_EQ("20261216-103000", TestClockText());
    EXPECT_EQ("20261216-103000", EnvClock()) << "handed on to the processes started from now";

    // Running: the clock moves on with the wall clock from the time set, across the month's end.
    const SYSTEMTIME running = LocalAt(2027, 2, 28, 23, 59, 59);
    const long long wall0 = WallMs();
    ASSERT_EQ(0, KRComBaseTool_SetTestClock(&running, 1));
    const long long read = ClockMs(), wall1 = WallMs();
    EXPECT_GE(read, MsOf(running) - 1);
    EXPECT_LE(read, MsOf(running) + (wall1 - wall0) + 1);
    const std::string text = TestClockText();
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(text[0] == '+' || text[0] == '-') << text;
    const long long offset = static_cast<long long>(std::llround(std::strtod(text.c_str(), nullptr) * 1000.0));
    EXPECT_LE(std::llabs(offset - (MsOf(running) - wall0)), (wall1 - wall0) + 2) << text;
    EXPECT_EQ(text, EnvClock());
    // The hook still comes first.
    g_fixed = LocalAt(2001, 1, 1, 0, 0, 0);
    KRComBaseTool_SetClockHook(FixedClock);
    EXPECT_EQ(MsOf(g_fixed), ClockMs());
    KRComBaseTool_SetClockHook(nullptr);

    // A time that is no date changes nothing.
    const SYSTEMTIME noDate = LocalAt(2026, 2, 30, 10, 0, 0);
    EXPECT_EQ(-1, KRComBaseTool_SetTestClock(&noDate, 0));
    EXPECT_EQ(text, TestClockText());

    // Back to the clock the process started with and the environment as it was.
    ASSERT_EQ(0, KRComBaseTool_SetTestClock(nullptr, 0));
    EXPECT_EQ(startClock, TestClockText());
    EXPECT_EQ(envBefore, EnvClock());
    const long long w0 = WallMs(), c = ClockMs(), w1 = WallMs();
    ExpectStartClockReading(startClock, c, w0, w1);
}

// The child of the next test, started as "<this program> --kr-clock-child": writes its clock's reading (date, time
// of day in ms) to the file KR_CLOCK_CHILD_OUT names and ends with 0 (1 when it cannot). It runs as the program
// starts, before GoogleTest reads its command line, so the child never reaches the tests.
[[maybe_unused]] const bool kIsClockChild = [] {
    if (std::strstr(GetCommandLineA(), " --kr-clock-child") == nullptr) return false;
    char out[MAX_PATH] = {};
    if (GetEnvironmentVariableA("KR_CLOCK_CHILD_OUT", out, sizeof out) == 0) ExitProcess(1);
    int date = 0, time = 0;
    KRComBaseTool_GetDateMillTime(&date, &time);
    FILE* f = std::fopen(out, "w");
    if (f == nullptr) ExitProcess(1);
    std::fprintf(f, "%d %d\n", date, time);
    std::fclose(f);
    ExitProcess(0);
    return true;
}();

// A process started with KR_CLOCK reads that clock from its first reading: each form, and texts that are none.
// Each child is handed its own KR_CLOCK, so the clock this process runs on does not count.
TEST(TestClock, AProcessStartedWithKrClockReadsIt) {
    char exe[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, exe, MAX_PATH), 0u);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string out = std::string(temp) + "kr_clock_child_" + std::to_string(GetCurrentProcessId()) + ".txt";
    const std::string envBefore = EnvClock();
    struct Case {
        const char* text;
        int kind;  // 1 standing (time of day in ms, date below), 2 shifted by the ms below, 0 the system clock
        long long value;
        int date;
    } cases[] = {
        {"20261216-103000", 1, 103000000, 20261216},
        {"20270101T000000", 1, 0, 20270101},
        {"20240229 235959", 1, 235959000, 20240229},
        {"+86400", 2, 86400000, 0},
        {"-3600.5", 2, -3600500, 0},
        {"20260230-100000", 0, 0, 0},
        {"10:30", 0, 0, 0},
        {"+", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DeleteFileA(out.c_str());
        SetEnvironmentVariableA("KR_CLOCK", c.text);
        SetEnvironmentVariableA("KR_CLOCK_CHILD_OUT", out.c_str());
        std::string line = std::string("\"") + exe + "\" --kr-clock-child";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        const long long wall0 = WallMs();
        const BOOL started = CreateProcessA(exe, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                            &si, &pi);
        SetEnvironmentVariableA("KR_CLOCK", envBefore == "<unset>" ? nullptr : envBefore.c_str());
        SetEnvironmentVariableA("KR_CLOCK_CHILD_OUT", nullptr);
        ASSERT_TRUE(started);
        WaitForSingleObject(pi.hProcess, 60000);
        DWORD code = 1;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        const long long wall1 = WallMs();
        EXPECT_EQ(0u, code);
        int date = 0, time = -1;
        FILE* f = std::fopen(out.c_str(), "r");
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(2, std::fscanf(f, "%d %d", &date, &time));
        std::fclose(f);
        if (c.kind == 1) {
            EXPECT_EQ(c.date, date);
            EXPECT_EQ(c.value, time);
            continue;
        }
        // The child's reading as ms since 1601, against the wall clock around its run (shifted).
        const SYSTEMTIME got = LocalAt(WORD(date / 10000), WORD(date / 100 % 100), WORD(date % 100),
                                       WORD(time / 10000000), WORD(time / 100000 % 100), WORD(time / 1000 % 100));
        const long long ms = MsOf(got) + time % 1000;
        const long long shift = c.kind == 2 ? c.value : 0;
        EXPECT_GE(ms, wall0 + shift - 1) << date << " " << time;
        EXPECT_LE(ms, wall1 + shift + 1) << date << " " << time;
    }
    DeleteFileA(out.c_str());
}

// Without a hook the reading is the clock the process started with: the system's, or KR_CLOCK's when the run set
// one; date and time of day from one reading.
TEST(DateMillTime, SystemClockWithoutHook) {
    ASSERT_EQ(nullptr, KRComBaseTool_SetClockHook(nullptr));
    const std::string startClock = TestClockText();
    const long long w0 = WallMs();
    int date = 0, time = -1;
    KRComBaseTool_GetDateMillTime(&date, &time);
    const long long w1 = WallMs();
    KRComBaseTool_GetDateMillTime(nullptr, nullptr);  // null outputs are allowed
    ASSERT_GT(date, 16010101);
    ASSERT_GE(time, 0);
    const SYSTEMTIME got = LocalAt(WORD(date / 10000), WORD(date / 100 % 100), WORD(date % 100), WORD(time / 10000000),
                                   WORD(time / 100000 % 100), WORD(time / 1000 % 100));
    ExpectStartClockReading(startClock, MsOf(got) + time % 1000, w0, w1);
}

TEST(CriticalLock, ExcludesOtherThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    volatile long counter = 0;
    auto work = [&](bool byRef) {
        for (int i = 0; i < 20000; ++i) {
            if (byRef) {
                CKRCriticalLock lock(cs);
                long v = counter;
                if ((i & 255) == 0) Sleep(0);
                counter = v + 1;
            } else {
                CKRCriticalLock lock(&cs);
                long v = counter;
                if ((i & 255) == 0) Sleep(0);
                counter = v + 1;
            }
        }
    };
    std::thread a(work, true), b(work, false), c(work, true);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(60000, counter);
    // The section is free again.
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
}

}  // namespace

namespace {

TEST(CrashDumper, InstallsTheSharedFilterFromToolBox) {
    LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(nullptr);
    EXPECT_EQ(0, CKR_CrashDumper::Init());
    LPTOP_LEVEL_EXCEPTION_FILTER installed = SetUnhandledExceptionFilter(before);
    ASSERT_NE(nullptr, installed);
    // The filter is the copy linked into ToolBox, not one of this program.
    HMODULE owner = nullptr;
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCSTR>(installed), &owner));
    EXPECT_EQ(GetModuleHandleA("ToolBox.dll"), owner);
}

}  // namespace

// ---- the adapter walk behind the MAC text -------------------------------------------------------

#include "KrAdapterMac.h"
#include "KrFakeAdapters.h"

namespace {
using FakeAdapter = KrFakeAdapter;
std::vector<KrFakeAdapter>& g_adapters = KrFakeAdapters();
int& g_sourceCalls = KrFakeAdapterCalls();
DWORD FakeSource(void* buffer, ULONG* size) { return KrFakeAdapterSource(buffer, size); }
}  // namespace

TEST(AdapterMac, MatchedAddressFirstThenTheFirstRoutedAdapter) {
  struct Case {
    std::vector<FakeAdapter> adapters;
    const char* matchIp;
    const char* want;
  };
  const std::vector<Case> cases = {
      // the matching adapter wins over an earlier routed one
      {{{"10.0.0.5", "255.0.0.0", "10.0.0.1", 0x01}, {"127.0.0.1", "255.0.0.0", "", 0x02}}, "127.0.0.1",
       "001A2B3C4D02"},
      // no match: the first adapter with mask and gateway set and not 0.0.0.0
      {{{"10.0.0.5", "0.0.0.0", "10.0.0.1", 0x01}, {"10.0.0.6", "255.0.0.0", "0.0.0.0", 0x02},
        {"10.0.0.7", "255.0.0.0", "10.0.0.1", 0x03}, {"10.0.0.8", "255.0.0.0", "10.0.0.1", 0x04}},
       "127.0.0.1", "001A2B3C4D03"},
      // empty match text: only the routed rule
      {{{"127.0.0.1", "255.0.0.0", "", 0xff}, {"10.0.0.8", "255.0.0.0", "10.0.0.1", 0xab}}, "", "001A2B3C4DAB"},
      // nothing fits, and no adapter at all
      {{{"10.0.0.5", "", "", 0x01}}, "127.0.0.1", ""},
      {{}, "127.0.0.1", ""},
  };
  KR_AdapterSourceFun prev = KRComBaseTool_SetAdapterSource(FakeSource);
  for (size_t i = 0; i < cases.size(); ++i) {
    g_adapters = cases[i].adapters;
    char mac[16] = "garbage";
    const int n = KRComBaseTool_GetAdapterMac(cases[i].matchIp, mac, sizeof mac);
    EXPECT_STREQ(cases[i].want, mac) << "case " << i;
    EXPECT_EQ(static_cast<int>(std::strlen(cases[i].want)), n) << "case " << i;
  }
  KRComBaseTool_SetAdapterSource(prev);
}

TEST(AdapterMac, ALongListIsAskedForAgainWithTheSizeItNeeds) {
  KR_AdapterSourceFun prev = KRComBaseTool_SetAdapterSource(FakeSource);
  g_adapters.assign(14, FakeAdapter{"10.1.1.1", "", "", 0x10});
  g_adapters.back() = FakeAdapter{"127.0.0.1", "255.0.0.0", "", 0x77};
  g_sourceCalls = 0;
  char mac[13];
  EXPECT_EQ(12, KRComBaseTool_GetAdapterMac("127.0.0.1", mac, sizeof mac));
  EXPECT_STREQ("001A2B3C4D77", mac);
  EXPECT_EQ(2, g_sourceCalls);
  char shortBuf[5];
  EXPECT_EQ(4, KRComBaseTool_GetAdapterMac("127.0.0.1", shortBuf, sizeof shortBuf));
  EXPECT_STREQ("001A", shortBuf);
  KRComBaseTool_SetAdapterSource(prev);
}

TEST(AdapterMac, TheFallbackRuleIsTheCallers) {
  struct Case {
    std::vector<FakeAdapter> adapters;
    int rule;
    const char* want;
  };
  const std::vector<Case> cases = {
      // the asked-for address wins under every rule
      {{{"10.0.0.5", "255.0.0.0", "10.0.0.1", 0x01}, {"127.0.0.1", "", "", 0x02}}, KR_ADAPTER_FALLBACK_IP_GATEWAY,
       "001A2B3C4D02"},
      // IP and gateway: a mask without an IP address does not count
      {{{"", "255.0.0.0", "10.0.0.1", 0x01}, {"10.0.0.6", "", "10.0.0.1", 0x02}}, KR_ADAPTER_FALLBACK_IP_GATEWAY,
       "001A2B3C4D02"},
      {{{"", "255.0.0.0", "10.0.0.1", 0x01}, {"10.0.0.6", "", "10.0.0.1", 0x02}}, KR_ADAPTER_FALLBACK_MASK_GATEWAY,
       "001A2B3C4D01"},
      {{{"0.0.0.0", "255.0.0.0", "10.0.0.1", 0x01}, {"10.0.0.6", "255.0.0.0", "0.0.0.0", 0x02}},
       KR_ADAPTER_FALLBACK_IP_GATEWAY, ""},
      {{{"10.0.0.5", "", "", 0x07}, {"10.0.0.6", "255.0.0.0", "10.0.0.1", 0x08}}, KR_ADAPTER_FALLBACK_FIRST,
       "001A2B3C4D07"},
      {{{"10.0.0.6", "255.0.0.0", "10.0.0.1", 0x08}}, KR_ADAPTER_FALLBACK_NONE, ""},
      {{{"10.0.0.6", "255.0.0.0", "10.0.0.1", 0x08}}, 99, ""},
  };
  KR_AdapterSourceFun prev = KRComBaseTool_SetAdapterSource(FakeSource);
  for (size_t i = 0; i < cases.size(); ++i) {
    g_adapters = cases[i].adapters;
    char mac[16] = "garbage";
    KRComBaseTool_GetAdapterMacRule("127.0.0.1", cases[i].rule, mac, sizeof mac);
    EXPECT_STREQ(cases[i].want, mac) << "case " << i;
  }
  KRComBaseTool_SetAdapterSource(prev);
}

// ---- order references ------------------------------------------------------------------------------------

#include "KrOrderRef.h"

TEST(OrderRef, EveryTimeByteIsInOneTo255AndTheCounterStandsInForAMissingMac) {
  struct Case {
    SYSTEMTIME t;
    int yearBase;
    unsigned char want[7];
  };
  const Case cases[] = {
      {{2026, 1, 4, 1, 0, 0, 0, 0}, 2010, {17, 2, 2, 1, 1, 1, 1}},  // midnight, minute, second, ms 0
      {{2026, 12, 4, 31, 23, 59, 59, 999}, 2010, {17, 13, 32, 24, 60, 60, 235}},
      {{2026, 6, 0, 15, 10, 0, 5, 255}, 2010, {17, 7, 16, 11, 1, 6, 1}},  // 10:00:05, ms 255
      {{2265, 2, 0, 28, 8, 0, 30, 254}, 2010, {1, 3, 29, 9, 1, 31, 255}},
      {{2026, 3, 0, 2, 9, 30, 0, 0}, 100, {27, 4, 3, 10, 31, 1, 1}},
  };
  for (const Case& c : cases) {
    char ref[12] = {};
    ASSERT_EQ(11, KRComBaseTool_OrderRefAt("001A2B3C4D5E", nullptr, c.yearBase, &c.t, ref, sizeof ref));
    EXPECT_EQ("4D5E", std::string(ref, 4));
    EXPECT_EQ(11u, std::strlen(ref)) << "no byte ends the text";
    for (int i = 0; i < 7; ++i) EXPECT_EQ(c.want[i], static_cast<unsigned char>(ref[4 + i])) << "byte " << 4 + i;
  }
  int counter = 0;
  const SYSTEMTIME t = {2026, 1, 4, 1, 0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    char ref[12] = {};
    KRComBaseTool_OrderRefAt(i == 1 ? "ABC" : "", &counter, 2010, &t, ref, sizeof ref);
    char want[5];
    std::snprintf(want, sizeof want, "%04d", i);
    EXPECT_EQ(want, std::string(ref, 4));
  }
  EXPECT_EQ(3, counter);
  counter = 9999;
  char ref[12] = {};
  KRComBaseTool_OrderRefAt(nullptr, &counter, 2010, &t, ref, sizeof ref);
  EXPECT_EQ("9999", std::string(ref, 4));
  KRComBaseTool_OrderRefAt(nullptr, &counter, 2010, &t, ref, sizeof ref);
  EXPECT_EQ("0000", std::string(ref, 4));
  char small[11];
  EXPECT_EQ(0, KRComBaseTool_OrderRefAt("001A2B3C4D5E", nullptr, 2010, &t, small, sizeof small));
}
