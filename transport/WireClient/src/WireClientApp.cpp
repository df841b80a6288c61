// The library's application object. Its start is deferred (it never runs under the loader lock); the
// transport's state is made on first use in any case, so objects work before it has run.
#include <winsock2.h>
#include <windows.h>

#include "KrAfx.h"
#include "WireState.h"

class CWireClientApp : public CWinApp {
public:
  BOOL InitInstance() override {
    // The object list starts empty with the state; an object that connected before this deferred start
    // keeps its place in it.
    KR_Wire();
    return TRUE;
  }
  int ExitInstance() override {
    // The reconnect thread is joined with a time-out; the locks stay, since objects may still be
    // destroyed by later exit code.
    KR_StopReconnectThread(5000);
    return CWinApp::ExitInstance();
  }
};

CWireClientApp theApp;
