// For tests: an adapter list in place of GetAdaptersInfo (KRComBaseTool_SetAdapterSource(KrFakeAdapterSource)).
// Each fake adapter has the address 00-1A-2B-3C-4D-<last> and the given first IP address, mask and gateway
// texts; a buffer too small for the list is answered with the size it needs, an empty list with
// ERROR_NO_DATA.
#pragma once

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <cstring>
#include <vector>

struct KrFakeAdapter {
  const char* ip;
  const char* mask;
  const char* gateway;
  unsigned char last;  // last address byte
};

// The list the source answers with, and how often it was asked.
inline std::vector<KrFakeAdapter>& KrFakeAdapters() {
  static std::vector<KrFakeAdapter> list;
  return list;
}
inline int& KrFakeAdapterCalls() {
  static int calls = 0;
  return calls;
}

inline DWORD KrFakeAdapterSource(void* buffer, ULONG* size) {
  ++KrFakeAdapterCalls();
  const std::vector<KrFakeAdapter>& list = KrFakeAdapters();
  const ULONG need = static_cast<ULONG>(list.size() * sizeof(IP_ADAPTER_INFO));
  if (*size < need) {
    *size = need;
    return ERROR_BUFFER_OVERFLOW;
  }
  if (list.empty()) return ERROR_NO_DATA;
  IP_ADAPTER_INFO* a = static_cast<IP_ADAPTER_INFO*>(buffer);
  std::memset(a, 0, need);
  for (size_t i = 0; i < list.size(); ++i) {
    const unsigned char addr[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, list[i].last};
    std::memcpy(a[i].Address, addr, 6);
    a[i].AddressLength = 6;
    std::strcpy(a[i].IpAddressList.IpAddress.String, list[i].ip);
    std::strcpy(a[i].IpAddressList.IpMask.String, list[i].mask);
    std::strcpy(a[i].GatewayList.IpAddress.String, list[i].gateway);
    a[i].Next = i + 1 < list.size() ? &a[i + 1] : nullptr;
  }
  return NO_ERROR;
}
