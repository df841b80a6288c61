// The module state of the module this static library is linked into. Each DLL and the program
// gets its own copy; its symbols are kept out of the module's exports.
#include "KrAfxCore.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {
AFX_MODULE_STATE g_moduleState;  // zero-initialised before any code runs
}

AFX_MODULE_STATE* AfxGetStaticModuleState() {
    static const bool registered = [] {
        HINSTANCE self = reinterpret_cast<HINSTANCE>(&__ImageBase);
        g_moduleState.m_hCurrentInstanceHandle = self;
        g_moduleState.m_hCurrentResourceHandle = self;
        AfxRegisterModuleState(&g_moduleState);
        return true;
    }();
    (void)registered;
    return &g_moduleState;
}
