// The monotonic millisecond clock with its test hook.
#include <windows.h>

#include <atomic>

#include "ToolBox.h"

namespace {
std::atomic<KR_TickHookFun> g_tickHook{nullptr};
}

unsigned long long KRComBaseTool_GetTickMs() {
  KR_TickHookFun fn = g_tickHook.load(std::memory_order_acquire);
  return fn ? fn() : GetTickCount64();
}

KR_TickHookFun KRComBaseTool_SetTickHook(KR_TickHookFun fn) { return g_tickHook.exchange(fn); }
