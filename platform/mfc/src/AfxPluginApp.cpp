// The plug-in application object's start and end.
#include "KrPluginApp.h"

#include "KrGdiPlus.h"

// Starts GDI+ for a plug-in that wants it before the base class's start, notes the module's handle
// and installs the crash filter when one is set; the exit gives the GDI+ start back.
BOOL CKR_PluginApp::InitInstance() {
    if (m_bWantGdip && !m_bGdip) m_bGdip = KrGdipStartup();
    const BOOL ok = CWinApp::InitInstance();
    m_hModule = AfxGetInstanceHandle();
    if (m_pfnCrashFilter) m_pfnCrashFilter(m_pszDumpSuffix);
    return ok;
}

int CKR_PluginApp::ExitInstance() {
    if (m_bGdip) KrGdipShutdown();
    // Cleared so that a second exit does not take another user's start off the shared count.
    m_bGdip = FALSE;
    return CWinApp::ExitInstance();
}

HMODULE CKR_PluginApp::ModuleHandle() const {
    return (HMODULE)(m_hModule ? m_hModule : AfxGetInstanceHandle());
}
