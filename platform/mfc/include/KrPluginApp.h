// KrPluginApp.h - the application object of a plug-in window library.
//
// Every window library keeps one application object. Its start runs after loading, never under the
// loader lock (see KrAfxCore.h): it starts GDI+ through the counted helpers when the library draws
// with it, keeps the module handle for registering windows, and installs the crash-dump filter.
// Its end stops GDI+ again. A library with nothing else to do declares the object directly:
//
//     CKR_PluginApp theApp(TRUE, KR_InstallCrashDumpFilter, "_Suffix");
//
// and one with more derives and calls these InitInstance/ExitInstance from its overrides (its own
// start after the base's, its own end before the base's, so GDI+ still runs while it cleans up).
//
// The crash filter comes in as a function (normally KR_InstallCrashDumpFilter of the CrashDump
// library) so this layer does not depend on that library.
#pragma once
#include "KrAfxCore.h"

// Installs the process's crash-dump filter; nameSuffix goes into the dump's file name (null: none).
typedef int (*KR_CRASHFILTER_PROC)(const char* nameSuffix);

class KRAFX_API CKR_PluginApp : public CWinApp {
public:
    // bGdiplus: start GDI+ (counted) for the library's life. pfnCrashFilter: called once at start
    // with lpszDumpSuffix (a literal or other text that outlives the object); null: no filter.
    // The inline constructor binds the object to the module it is compiled into.
    explicit CKR_PluginApp(BOOL bGdiplus = TRUE, KR_CRASHFILTER_PROC pfnCrashFilter = nullptr,
                           LPCSTR lpszDumpSuffix = nullptr)
        : CWinApp(nullptr, AfxGetStaticModuleState()),
          m_hModule(nullptr),
          m_bGdip(FALSE),
          m_bWantGdip(bGdiplus),
          m_pfnCrashFilter(pfnCrashFilter),
          m_pszDumpSuffix(lpszDumpSuffix) {}

    // GDI+ first (windows made by a derived start may draw at once), then the module handle and
    // the crash filter. Returns what CWinApp::InitInstance returns.
    BOOL InitInstance() override;
    // Stops GDI+ when this object started it (once, however often it is called).
    int ExitInstance() override;

    // The module to register windows with: the handle kept at start, else the current module's.
    HMODULE ModuleHandle() const;

    HINSTANCE m_hModule;  // this library's module, kept at start
    BOOL m_bGdip;         // GDI+ started by this object and not yet stopped

private:
    BOOL m_bWantGdip;
    KR_CRASHFILTER_PROC m_pfnCrashFilter;
    LPCSTR m_pszDumpSuffix;
};
