// The ETF desk plug-in's application object and its entry points. KR_BeforExit and KR_Exit are one
// function exported under both names (src/EtfDesk.def).
#include <windows.h>
#include <commctrl.h>

#include "KrEtfDesk.h"
#include "KrEtfDeskDlg.h"
#include "KrEtfSkin.h"
#include "KrGdiPlus.h"

class CEtfDeskApp : public CWinAppEx {
public:
    BOOL InitInstance() override {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        CWinAppEx::InitInstance();
        InitContextMenuManager();
        m_bGdip = KrGdipStartup();
        if (!AfxOleInit()) return FALSE;
        AfxEnableControlContainer();
        SetRegistryKey("KR_ETF");
        // The module's skin draws its controls; LumeGrid deletes only the managers it made itself.
        CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(LmWinThemeManager));
        m_bManager = TRUE;
        return TRUE;
    }
    int ExitInstance() override {
        if (m_bManager) CLMGVisualManager::DestroyInstance();
        m_bManager = FALSE;
        if (m_bGdip) KrGdipShutdown();
        m_bGdip = FALSE;
        return CWinAppEx::ExitInstance();
    }

private:
    BOOL m_bGdip = FALSE;  // GDI+ started for the module: stopped once at exit
    BOOL m_bManager = FALSE;
};

CEtfDeskApp theApp;

extern "C" int KR_RegistInit() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return KR_EtfDeskRegister((HMODULE)AfxGetInstanceHandle());
}

// The module never holds the system back from exiting and has nothing to do at its exit.
extern "C" int KR_BeforExit() { return 0; }
