// The monotonic millisecond clock of the data layers, with its test hook.
#include <atomic>

#include "ToolBox.h"

namespace {
std::atomic<KR_TickHookFun> g_tickHook{nullptr};
}

extern "C" ULONGLONG KRComBaseTool_GetTickMs() {
    KR_TickHookFun hook = g_tickHook.load(std::memory_order_acquire);
    return hook ? hook() : GetTickCount64();
}

extern "C" KR_TickHookFun KRComBaseTool_SetTickHook(KR_TickHookFun fn) {
    return g_tickHook.exchange(fn, std::memory_order_acq_rel);
}
