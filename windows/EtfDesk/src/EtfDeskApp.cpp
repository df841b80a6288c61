// The ETF desk plug-in's application object: GDI+ for the skin images while the module is loaded.
#include "KrEtfDesk.h"
#include "KrGdiPlus.h"

class CEtfDeskApp : public CWinAppEx {
public:
    BOOL InitInstance() override {
        m_bGdip = KrGdipStartup();
        return CWinAppEx::InitInstance();
    }
    int ExitInstance() override {
        if (m_bGdip) KrGdipShutdown();
        m_bGdip = FALSE;
        return CWinAppEx::ExitInstance();
    }

private:
    BOOL m_bGdip = FALSE;
};

CEtfDeskApp theApp;
