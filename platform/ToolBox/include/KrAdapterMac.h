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

extern "C" {
// Walks the adapters in order. The first adapter whose first IP address text equals matchIp (when
// matchIp is neither null nor empty) gives the text; failing that, the first adapter whose first mask
// and first gateway texts are both set and not "0.0.0.0". No such adapter, or a failed list: "".
// mac receives at most macSize - 1 characters and a zero. Result: the length of the text.
TOOLBOX_ADAPTER_API int KRComBaseTool_GetAdapterMac(const char* matchIp, char* mac, int macSize);
// Installs the adapter source (null: GetAdaptersInfo); returns the previous one.
TOOLBOX_ADAPTER_API KR_AdapterSourceFun KRComBaseTool_SetAdapterSource(KR_AdapterSourceFun fn);
}
