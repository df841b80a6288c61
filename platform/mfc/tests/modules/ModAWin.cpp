// Test module A: window parts of its own.
#include "TestModules.h"

BEGIN_MESSAGE_MAP(CModAWnd, CWnd)
    ON_MESSAGE(WM_USER + 50, OnFifty)
    ON_MESSAGE(WM_USER + 51, OnFiftyOne)
END_MESSAGE_MAP()

extern "C" CWnd* ModA_GetMainWnd() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxGetMainWnd();
}
