// The part both test modules share: an application object that starts and joins a thread in
// InitInstance and counts its starts and ends, and the module's exported probes. Included by
// ModA.cpp and ModB.cpp with KR_TEST_MODULE_FN naming the exports.
namespace {
int g_init = 0, g_exit = 0;
BOOL g_joined = FALSE;

class CTestModuleApp : public CWinApp {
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
CTestModuleApp theApp;
}  // namespace

extern "C" void KR_TEST_MODULE_FN(GetInfo)(TestModuleInfo* info) {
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
extern "C" int KR_TEST_MODULE_FN(PeekInitCount)() { return g_init; }
extern "C" int KR_TEST_MODULE_FN(ExitCount)() { return g_exit; }

extern "C" HWND KR_TEST_MODULE_FN(CreateDialog100)(CWnd* pOwner) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CDialog* dlg = new CDialog(100, pOwner);
    if (!dlg->Create(100, pOwner)) {
        delete dlg;
        return nullptr;
    }
    return dlg->GetSafeHwnd();
}
