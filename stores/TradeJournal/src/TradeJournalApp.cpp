// The library's application object: it installs the crash-dump filter when the library starts (the
// MFC-like layer runs InitInstance after loading, never under the loader lock).
#include "CrashDump.h"
#include "KrAfxCore.h"

class CTradeJournalApp : public CWinApp {
public:
    BOOL InitInstance() override {
        KR_InstallCrashDumpFilter();
        return CWinApp::InitInstance();
    }
};

CTradeJournalApp theApp;
