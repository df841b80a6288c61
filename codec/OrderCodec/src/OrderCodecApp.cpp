// The library's application object: when the library is loaded it installs the crash-dump filter, and
// does nothing else.
#include "CrashDump.h"

class COrderCodecApp {
  public:
    COrderCodecApp() { InitInstance(); }
    bool InitInstance() {
        KR_InstallCrashDumpFilter();
        return true;
    }
};

COrderCodecApp theApp;
