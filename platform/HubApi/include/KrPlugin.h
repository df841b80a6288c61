// The entry points a plug-in window library exports for the hubs. Names are undecorated (C linkage);
// every entry point returns an int. A plug-in writes, for example:
//
//   KR_PLUGIN_EXPORT int KR_RegistInit() {
//     return KR_RegistWndInfo(40000, 40002, 1, "普通交易", "普通交易", hModule, RUNTIME_CLASS(CMyDlg), NULL);
//   }
//   KR_PLUGIN_EXPORT int KR_RegitWnd(CRuntimeClass** cls, HMODULE* module, UINT* templateId) { ... }
//
// Only KR_RegistInit is required; KR_RegistUnifyInit, KR_RegitWnd, KR_BeforExit and KR_Exit are exported
// by the libraries that have something to say there, and the hubs tolerate their absence.
#pragma once

#include <windows.h>

#include "KrWindowKeys.h"

struct CRuntimeClass;

#define KR_PLUGIN_EXPORT extern "C" __declspec(dllexport)

// The entry points' types, as the hubs look them up with GetProcAddress.
typedef int (*KR_PFN_RegistInit)();
typedef int (*KR_PFN_RegistUnifyInit)();
// Pointer-sized out-parameters: runtime class, module handle, dialog template id.
typedef int (*KR_PFN_RegitWnd)(CRuntimeClass** cls, HMODULE* module, UINT* templateId);
typedef int (*KR_PFN_BeforExit)();   // 0 allows the exit, -1 refuses it
typedef int (*KR_PFN_Exit)();        // 0

#define KR_ENTRY_REGISTINIT "KR_RegistInit"
#define KR_ENTRY_REGISTUNIFYINIT "KR_RegistUnifyInit"
#define KR_ENTRY_REGITWND "KR_RegitWnd"
#define KR_ENTRY_BEFOREXIT "KR_BeforExit"
#define KR_ENTRY_EXIT "KR_Exit"

// An entry point of a loaded library by name, as its type; null when the library lacks it.
template <typename Fn>
inline Fn KR_GetEntry(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}
