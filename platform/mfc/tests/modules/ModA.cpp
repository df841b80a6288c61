// Test module A.
#include "TestModules.h"

namespace {
int g_init = 0, g_exit = 0;
BOOL g_joined = FALSE;

class CModAApp : public CWinApp {
public:
    BOOL InitInstance() override {
        ++g_init;
        // Start and join a thread: this would hang if it ran under the loader lock.
        CWinThread* t = AfxBeginThread([](LPVOID) -> UINT { return 5; }, nullptr, THREAD_PRIORITY_NORMAL, 0,
                                       CREATE_SUSPENDED);
        if (t) {
            t->m_bAutoDelete = FALSE;
            t->ResumeThread();
            g_joined = WaitForSingleObject(t->m_hThread, 5000) == WAIT_OBJECT_0;
            delete t;
        }
        return CWinApp::InitInstance();
    }
    int ExitInstance() override {
        ++g_exit;
        return CWinApp::ExitInstance();
    }
};
CModAApp theApp;
}  // namespace

extern "C" void ModA_GetInfo(TestModuleInfo* info) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    info->initCount = g_init;
    info->exitCount = g_exit;
    info->threadJoinedInInit = g_joined;
    info->hInstance = AfxGetInstanceHandle();
    info->resourceInScope = AfxGetResourceHandle();
    CString s;
    s.LoadString(101);
    lstrcpynA(info->text101, s, sizeof(info->text101));
}
extern "C" int ModA_PeekInitCount() { return g_init; }
extern "C" int ModA_ExitCount() { return g_exit; }

IMPLEMENT_DYNCREATE(CShape, CObject)

