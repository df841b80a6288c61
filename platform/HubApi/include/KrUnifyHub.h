// The unify hub: a second registry for windows that other windows embed.
#pragma once

#include <windows.h>

#include "KrExport.h"

class CWnd;
struct CRuntimeClass;

#ifdef UNIFYHUB_BUILD
#define UNIFYHUB_API KR_DLL_EXPORT
#else
#define UNIFYHUB_API KR_DLL_IMPORT
#endif

UNIFYHUB_API int KR_RegistUnifyWndInfo(int group, int wndId, int kind, const char* name, const char* caption,
                                       HMODULE module, CRuntimeClass* cls, const char* reserved);
// Creates the embeddable window of a key as a child of parent at rc; null when the key is unknown.
UNIFYHUB_API CWnd* KR_UnifyCreateWnd(int group, int wndId, CWnd* parent, RECT rc);

struct KR_struRegitWnd;
// new[] copy of every registration, in order (KR_struRegitWnd of KrWindowHub.h); the caller frees
// it with delete[]. Non-zero and null when there is none.
UNIFYHUB_API int KR_GetUnifyRegitWnd(void*& table, int& count);
// Forgets every registration. For tests.
UNIFYHUB_API int KR_ResetUnifyHub();
