// A fake monotonic clock and local time for the ETF desk's data tests, through ToolBox's hooks, and a
// bounded wait on a condition.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>

#include "ToolBox.h"

struct EtfFakeClock {
    static std::atomic<ULONGLONG>& Tick() {
        static std::atomic<ULONGLONG> t{0};
        return t;
    }
    static SYSTEMTIME& Now() {
        static SYSTEMTIME s = {};
        return s;
    }
    static ULONGLONG TickHook() { return Tick().load(); }
    static void ClockHook(SYSTEMTIME* now) { *now = Now(); }
    static void Install(ULONGLONG start) {
        Tick() = start;
        KRComBaseTool_SetTickHook(&TickHook);
    }
    static void InstallLocal(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
        SYSTEMTIME t = {};
        t.wYear = y;
        t.wMonth = mo;
        t.wDay = d;
        t.wHour = h;
        t.wMinute = mi;
        t.wSecond = s;
        Now() = t;
        KRComBaseTool_SetClockHook(&ClockHook);
    }
    static void Remove() {
        KRComBaseTool_SetTickHook(nullptr);
        KRComBaseTool_SetClockHook(nullptr);
    }
};

// Polls cond until it holds or ms pass (a bounded wait on state other threads change).
inline bool EtfWaitFor(const std::function<bool()>& cond, DWORD ms = 5000) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    while (!cond()) {
        if (::GetTickCount64() > end) return cond();
        ::Sleep(1);
    }
    return true;
}
