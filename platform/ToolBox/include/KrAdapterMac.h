// The terminal's MAC text, from one walk over the network adapters shared by the transport and the
// engines: 12 upper-case hexadecimal digits of an adapter's address.
#pragma once

#include <windows.h>

#include "KrExport.h"

#ifdef TOOLBOX_BUILD
#define TOOLBOX_ADAPTER_API KR_DLL_EXPORT
#else
#define TOOLBOX_ADAPTER_API KR_DLL_IMPORT
#endif

// Where the adapter list comes from: the contract of GetAdaptersInfo (buffer of IP_ADAPTER_INFO
// records, size in bytes in and needed out, ERROR_BUFFER_OVERFLOW when too small). Tests inject lists.
typedef DWORD (*KR_AdapterSourceFun)(void* buffer, ULONG* size);

// Which adapter gives the text when none has the asked-for IP address: the first one whose two texts of
// the rule are both set and not "0.0.0.0" (mask and gateway, or IP address and gateway), the first adapter
// of the list, or none.
enum KR_ADAPTER_FALLBACK {
  KR_ADAPTER_FALLBACK_MASK_GATEWAY = 0,
  KR_ADAPTER_FALLBACK_IP_GATEWAY = 1,
  KR_ADAPTER_FALLBACK_FIRST = 2,
  KR_ADAPTER_FALLBACK_NONE = 3,
};

extern "C" {
// Walks the adapters in order. The first adapter whose first IP address text equals matchIp (when
// matchIp is neither null nor empty) gives the text; failing that, the fallback adapter of the rule
// (KR_ADAPTER_FALLBACK_*; another value counts as NONE). No such adapter, or a failed list: "".
// mac receives at most macSize - 1 characters and a zero. Result: the length of the text.
TOOLBOX_ADAPTER_API int KRComBaseTool_GetAdapterMacRule(const char* matchIp, int fallbackRule, char* mac,
                                                        int macSize);
// The same with the mask-and-gateway fallback.
TOOLBOX_ADAPTER_API int KRComBaseTool_GetAdapterMac(const char* matchIp, char* mac, int macSize);
// Installs the adapter source (null: GetAdaptersInfo); returns the previous one.
TOOLBOX_ADAPTER_API KR_AdapterSourceFun KRComBaseTool_SetAdapterSource(KR_AdapterSourceFun fn);
}
