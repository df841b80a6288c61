// The library's application object: it installs the crash-dump filter when the library starts (the
// MFC-like layer runs InitInstance after loading, never under the loader lock).
#include "KrAfxCore.h"  // windows.h, after winsock2.h

#include "CrashDump.h"

class CLayoutStoreApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    KR_InstallCrashDumpFilter();
    return CWinApp::InitInstance();
  }
};

CLayoutStoreApp theApp;
