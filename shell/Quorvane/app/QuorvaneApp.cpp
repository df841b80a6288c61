// The program's application object: its whole life is the start-up routine, run from InitInstance.
#include "KrAfx.h"
#include "KrMainFrame.h"

class CQuorvaneApp : public CWinApp {
 public:
  CQuorvaneApp() : m_nExitCode(0) {}
  BOOL InitInstance() override {
    m_nExitCode = KrRunStartup();
    return FALSE;  // no message loop of the application's own
  }
  int ExitInstance() override {
    CWinApp::ExitInstance();
    return m_nExitCode;
  }

 protected:
  DECLARE_MESSAGE_MAP()
  int m_nExitCode;
};

BEGIN_MESSAGE_MAP(CQuorvaneApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CQuorvaneApp theApp;
