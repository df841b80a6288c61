// The library's application object; the plug-in entry points come with the trade frame.
#include "KrAfx.h"
#include "KrGdiPlus.h"

class COrderDeskApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    m_bGdip = KrGdipStartup();
    return TRUE;
  }
  int ExitInstance() override {
    if (m_bGdip) KrGdipShutdown();
    m_bGdip = FALSE;
    return CWinApp::ExitInstance();
  }
  BOOL m_bGdip = FALSE;
};

COrderDeskApp theApp;
