// The adapter walk behind the terminal's MAC text.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "KrAdapterMac.h"

namespace {

// Null stands for SystemAdapters. The walk loads this once, so its first call and its retry go to
// the same source even if another thread swaps it in between.
std::atomic<KR_AdapterSourceFun> g_source{nullptr};

DWORD SystemAdapters(void* buffer, ULONG* size) {
  return GetAdaptersInfo(static_cast<IP_ADAPTER_INFO*>(buffer), size);
}

void Format(const IP_ADAPTER_INFO* a, char* out) {
  // Thirteen bytes are twelve hex digits and the closing zero, so out must have room for that
  // many.
  std::snprintf(out, 13, "%02X%02X%02X%02X%02X%02X", a->Address[0], a->Address[1], a->Address[2], a->Address[3],
                a->Address[4], a->Address[5]);
}

bool IsSet(const char* text) {
  return text[0] && std::strcmp(text, "0.0.0.0") != 0;
}

bool IsFallback(const IP_ADAPTER_INFO* a, int rule) {
  switch (rule) {
    case KR_ADAPTER_FALLBACK_MASK_GATEWAY:
      return IsSet(a->IpAddressList.IpMask.String) && IsSet(a->GatewayList.IpAddress.String);
    case KR_ADAPTER_FALLBACK_IP_GATEWAY:
      return IsSet(a->IpAddressList.IpAddress.String) && IsSet(a->GatewayList.IpAddress.String);
    case KR_ADAPTER_FALLBACK_FIRST:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int KRComBaseTool_GetAdapterMac(const char* matchIp, char* mac, int macSize) {
  return KRComBaseTool_GetAdapterMacRule(matchIp, KR_ADAPTER_FALLBACK_MASK_GATEWAY, mac, macSize);
}

extern "C" int KRComBaseTool_GetAdapterMacRule(const char* matchIp, int fallbackRule, char* mac, int macSize) {
  if (!mac || macSize <= 0) return 0;
  mac[0] = 0;
  KR_AdapterSourceFun source = g_source.load(std::memory_order_acquire);
  if (!source) source = SystemAdapters;
  // Room for ten adapters first; a longer list says how much it needs.
  ULONG size = 10 * sizeof(IP_ADAPTER_INFO);
  std::vector<IP_ADAPTER_INFO> buf(10);
  DWORD r = source(buf.data(), &size);
  if (r == ERROR_BUFFER_OVERFLOW) {
    // The source has put the bytes it needs into size. The extra record covers a remainder lost in
    // the division: a need of exactly 12 records gives n = 13. There is one retry only; if that
    // fails too, the result is 0 and mac stays empty.
    const size_t n = size / sizeof(IP_ADAPTER_INFO) + 1;
    buf.assign(n, IP_ADAPTER_INFO{});
    size = static_cast<ULONG>(n * sizeof(IP_ADAPTER_INFO));
    r = source(buf.data(), &size);
  }
  if (r != NO_ERROR) return 0;
  char found[16] = {};
  char fallback[16] = {};
  const bool match = matchIp && matchIp[0];
  for (const IP_ADAPTER_INFO* a = buf.data(); a; a = a->Next) {
    // Only the first IP address of each adapter is compared. A match ends the walk and wins over a
    // fallback met earlier, which is why the walk goes on after a fallback is found.
    if (match && std::strcmp(a->IpAddressList.IpAddress.String, matchIp) == 0) {
      Format(a, found);
      break;
    }
    // The first adapter that meets the rule is kept; later ones do not replace it.
    if (!fallback[0] && IsFallback(a, fallbackRule)) Format(a, fallback);
  }
  const char* text = found[0] ? found : fallback;
  // A small buffer cuts the text rather than failing: macSize 5 yields the first four digits and
  // returns 4, macSize 1 yields an empty text and 0.
  const int n = static_cast<int>(std::strlen(text)) < macSize - 1 ? static_cast<int>(std::strlen(text)) : macSize - 1;
  std::memcpy(mac, text, static_cast<size_t>(n));
  mac[n] = 0;
  return n;
}

extern "C" KR_AdapterSourceFun KRComBaseTool_SetAdapterSource(KR_AdapterSourceFun fn) {
  return g_source.exchange(fn, std::memory_order_acq_rel);
}
