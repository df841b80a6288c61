// The DLL entry of a module (pulled in only by DLLs that do not define their own DllMain).
// It only records and forgets the module: no application start, no thread, no wait here.
// InitInstance runs later (see KrAfxCore.h); a DLL with its own DllMain calls
// AfxGetStaticModuleState() on attach the same way.
#include "KrAfxCore.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
    if (dwReason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(hInstance);
        AfxGetStaticModuleState();
    } else if (dwReason == DLL_PROCESS_DETACH) {
        AfxUnregisterModuleState(AfxGetStaticModuleState());
        AfxUnregisterClassesOfModule(hInstance);
    }
    return TRUE;
}
