#include <atomic>

#include "ToolBox.h"

namespace {
std::atomic<KR_ClockHookFun> g_clockHook{nullptr};
}

extern "C" void KRComBaseTool_GetLocalTime(SYSTEMTIME* now) {
    if (!now) return;
    KR_ClockHookFun hook = g_clockHook.load(std::memory_order_acquire);
    if (hook)
        hook(now);
    else
        GetLocalTime(now);
}

extern "C" KR_ClockHookFun KRComBaseTool_SetClockHook(KR_ClockHookFun fn) {
    return g_clockHook.exchange(fn, std::memory_order_acq_rel);
}

extern "C" void KRComBaseTool_GetDateMillTime(int* date, int* time) {
    SYSTEMTIME st;
    KRComBaseTool_GetLocalTime(&st);
    if (date) *date = st.wYear * 10000 + st.wMonth * 100 + st.wDay;
    if (time)
        *time = st.wHour * 10000000 + st.wMinute * 100000 + st.wSecond * 1000 + st.wMilliseconds;
}
