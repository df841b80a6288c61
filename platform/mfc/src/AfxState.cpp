// Module states, deferred module start and end, the application object, threads and test hooks.
#include "KrAfxCore.h"
#include "KrAfxFault.h"
#include "KrAfxFields.h"
#include "AfxInternal.h"
#include "LogSink.h"
#include "ToolBox.h"

#include <mmsystem.h>
#include <shellapi.h>
#include <process.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <atomic>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// Module states
// ---------------------------------------------------------------------------------------------
namespace {

// Keeps a state for each module and a thread-local pointer to the current one, from which the
// application object and the instance and resource handles are found. A CWinApp constructor
// registers its state; AfxWinMain then starts the waiting DLL modules, runs the program's
// application and ends the DLL modules in reverse order. A new thread takes over its creator's
// module state, and message loops run each message in guarded steps. Settings go to the registry
// or a profile file, and hooks can stand in for sound, shell and clipboard calls.
std::mutex& StateLock() {
    static std::mutex m;
    return m;
}
// Made on first use, because application objects in other source files may register before this
// file's statics are built. StateLock must be held around each use.
std::vector<AFX_MODULE_STATE*>& Modules() {
    static std::vector<AFX_MODULE_STATE*> v;
    return v;
}
// The state whose instance handle is the program's own; null until it registers and again after it
// unregisters.
AFX_MODULE_STATE* g_pAppState = nullptr;

// Used until the program registers its own state (a program without KRAfxModule, or early).
AFX_MODULE_STATE* ProcessDefaultState() {
    static AFX_MODULE_STATE s = [] {
        AFX_MODULE_STATE st{};
        st.m_hCurrentInstanceHandle = GetModuleHandleA(nullptr);
        st.m_hCurrentResourceHandle = st.m_hCurrentInstanceHandle;
        // m_nInitState is 0 before the start, 1 while InitInstance runs, 2 once it has returned
        // and 3 after the end. This state has nothing to start, so it begins at 2.
        st.m_nInitState = 2;
        return st;
    }();
    return &s;
}

// Null means no module was chosen on this thread, and AfxGetModuleState then falls back to the
// program's state.
thread_local AFX_MODULE_STATE* t_pModuleState = nullptr;
thread_local CWinThread* t_pThread = nullptr;

}  // namespace

void AfxRegisterModuleState(AFX_MODULE_STATE* pState) {
    if (!pState) return;
    std::lock_guard<std::mutex> g(StateLock());
    // A repeated registration changes nothing, so a state is never listed twice.
    if (pState->m_bRegistered) return;
    pState->m_bRegistered = TRUE;
    if (!pState->m_hCurrentResourceHandle) pState->m_hCurrentResourceHandle = pState->m_hCurrentInstanceHandle;
    // GetModuleHandleA(nullptr) gives the program's handle even when called from a DLL, so a
    // different handle marks the state as a DLL's.
    pState->m_bDLL = pState->m_hCurrentInstanceHandle != GetModuleHandleA(nullptr);
    if (!pState->m_bDLL) g_pAppState = pState;
    Modules().push_back(pState);
}

void AfxUnregisterModuleState(AFX_MODULE_STATE* pState) {
    std::lock_guard<std::mutex> g(StateLock());
    auto& v = Modules();
    v.erase(std::remove(v.begin(), v.end(), pState), v.end());
    if (g_pAppState == pState) g_pAppState = nullptr;
    if (pState) pState->m_bRegistered = FALSE;
}

AFX_MODULE_STATE* AfxGetAppModuleState() {
    std::lock_guard<std::mutex> g(StateLock());
    return g_pAppState ? g_pAppState : ProcessDefaultState();
}

AFX_MODULE_STATE* AfxGetModuleState() {
    AFX_MODULE_STATE* p = t_pModuleState;
    return p ? p : AfxGetAppModuleState();
}

AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* pNewState) {
    AFX_MODULE_STATE* prev = t_pModuleState;
    t_pModuleState = pNewState;
    // Null is a valid result here: handing it back to this function later restores the fallback to
    // the program's state.
    return prev ? prev : nullptr;
}

BOOL AfxInitModuleState(AFX_MODULE_STATE* pState) {
    if (!pState) return FALSE;
    if (!pState->m_bDLL || !pState->m_pCurrentWinApp) return TRUE;  // the program starts in AfxWinMain
    // The exchange lets just one caller move the state from 0 to 1 and run InitInstance. The
    // others return at once: TRUE while it is still running or after the end, the stored result
    // once the state is 2.
    if (InterlockedCompareExchange(&pState->m_nInitState, 1, 0) != 0) {
        // Done, ending, or running on this or another thread: never wait here, a thread that
        // InitInstance starts and joins may come through this door.
        return pState->m_nInitState != 2 || pState->m_bInitResult;
    }
    AFX_MODULE_STATE* prev = t_pModuleState;
    // During InitInstance the DLL's state is current, so AfxGetApp and AfxGetResourceHandle answer
    // for the DLL. Exceptions are caught below, so the restore always follows.
    t_pModuleState = pState;
    BOOL ok = FALSE;
    try {
        ok = pState->m_pCurrentWinApp->InitInstance();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    t_pModuleState = prev;
    // The result is stored before the state becomes 2, because a caller that sees 2 reads it
    // straight away.
    pState->m_bInitResult = ok;
    InterlockedExchange(&pState->m_nInitState, 2);
    return ok;
}

static std::vector<AFX_MODULE_STATE*> SnapshotModules() {
    std::lock_guard<std::mutex> g(StateLock());
    // Callers walk this copy without holding StateLock. InitInstance or ExitInstance may register
    // or look up modules, and the lock cannot be taken twice by one thread.
    return Modules();
}

BOOL AfxInitModule(HMODULE hModule) {
    for (AFX_MODULE_STATE* p : SnapshotModules())
        if (p->m_hCurrentInstanceHandle == (HINSTANCE)hModule) return AfxInitModuleState(p);
    return FALSE;
}

void AfxInitPendingModules() {
    for (AFX_MODULE_STATE* p : SnapshotModules())
        if (p->m_bDLL && p->m_nInitState == 0) AfxInitModuleState(p);
}

static void TermOne(AFX_MODULE_STATE* p) {
    // Setting 3 first means ExitInstance runs at most once, even if two callers end the module. It
    // also runs for a module whose InitInstance returned FALSE, since that module is at 2 too.
    LONG was = InterlockedExchange(&p->m_nInitState, 3);
    if (was != 2 || !p->m_pCurrentWinApp) return;
    AFX_MODULE_STATE* prev = t_pModuleState;
    t_pModuleState = p;
    try {
        p->m_pCurrentWinApp->ExitInstance();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    t_pModuleState = prev;
}

void AfxTermModules() {
    std::vector<AFX_MODULE_STATE*> v = SnapshotModules();
    // The module registered last ends first, so it can still use the ones registered before it.
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if ((*it)->m_bDLL) TermOne(*it);
}

void AfxTermModule(HMODULE hModule) {
    for (AFX_MODULE_STATE* p : SnapshotModules())
        if (p->m_bDLL && p->m_hCurrentInstanceHandle == (HINSTANCE)hModule) TermOne(p);
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState) : m_pPrevModuleState(t_pModuleState) {
    t_pModuleState = pNewState;
    // The first entry into a DLL through this scope starts it. Once the start is under way the
    // state is no longer 0, so entries made from within InitInstance pass straight through.
    if (pNewState && pNewState->m_bDLL && pNewState->m_nInitState == 0 && pNewState->m_pCurrentWinApp)
        AfxInitModuleState(pNewState);
}
// Scopes must end in reverse order on the thread that made them, or a stale state becomes current.
AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { t_pModuleState = m_pPrevModuleState; }

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }
HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
void AfxSetResourceHandle(HINSTANCE h) { AfxGetModuleState()->m_hCurrentResourceHandle = h; }
LPCSTR AfxGetAppName() {
    AFX_MODULE_STATE* s = AfxGetModuleState();
    // A module without a name of its own reports the program's name, and the result is never null.
    if (s->m_lpszCurrentAppName) return s->m_lpszCurrentAppName;
    AFX_MODULE_STATE* app = AfxGetAppModuleState();
    return app->m_lpszCurrentAppName ? app->m_lpszCurrentAppName : "";
}

CWnd* AfxGetMainWnd() {
    // The current thread's main window (a UI thread), then the current module's application
    // object, then the program's: a plug-in without a main window of its own gets the program's.
    if (CWinThread* t = t_pThread)
        if (t->m_pMainWnd) return t->m_pMainWnd;
    if (CWinApp* app = AfxGetModuleState()->m_pCurrentWinApp)
        if (app->m_pMainWnd) return app->m_pMainWnd;
    if (CWinApp* app = AfxGetAppModuleState()->m_pCurrentWinApp) return app->m_pMainWnd;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Threads
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread()
    : m_hThread(nullptr), m_nThreadID(0), m_bAutoDelete(TRUE), m_pMainWnd(nullptr), m_pActiveWnd(nullptr),
      m_pfnThreadProc(nullptr), m_pThreadParams(nullptr), m_pModuleState(nullptr) {}

CWinThread::CWinThread(AFX_THREADPROC pfn, LPVOID pParam) : CWinThread() {
    m_pfnThreadProc = pfn;
    m_pThreadParams = pParam;
}

CWinThread::~CWinThread() {
    if (m_hThread) CloseHandle(m_hThread);
    // The pointer is thread-local, so this clears it only when the object is destroyed on its own
    // thread.
    if (t_pThread == this) t_pThread = nullptr;
}

static unsigned __stdcall ThreadEntry(void* pv) {
    CWinThread* t = static_cast<CWinThread*>(pv);
    // Thread-locals start out null on a new thread, so both are filled from the object before any
    // caller's code runs.
    t_pThread = t;
    t_pModuleState = t->m_pModuleState;
    UINT rc = 0;
    // A thread with a function just runs it. One without must have a successful InitInstance to
    // reach Run; otherwise ExitInstance supplies the exit code.
    if (t->m_pfnThreadProc) {
        rc = t->m_pfnThreadProc(t->m_pThreadParams);
    } else {
        rc = t->InitInstance() ? (UINT)t->Run() : (UINT)t->ExitInstance();
    }
    // The result is already in a local and the pointer is cleared, so nothing refers to the object
    // once it is deleted.
    t_pThread = nullptr;
    if (t->m_bAutoDelete) delete t;
    return rc;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpsa) {
    // This is the creating thread's raw pointer; when it is null, the new thread falls back to the
    // program's state as well.
    m_pModuleState = t_pModuleState;
    unsigned id = 0;
    // The thread is created suspended in any case, so that m_hThread and m_nThreadID are filled in
    // before ThreadEntry can run.
    uintptr_t h = _beginthreadex(lpsa, nStackSize, &ThreadEntry, this, dwCreateFlags | CREATE_SUSPENDED, &id);
    if (!h) return FALSE;
    m_hThread = (HANDLE)h;
    m_nThreadID = id;
    // Once resumed, the thread may finish and delete this object, so no member may be touched
    // after this line.
    if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
    return TRUE;
}

// A thread class that wants a message loop has to override this and return TRUE; with this result
// the thread ends right away.
BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return 0; }
CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }
BOOL CWinThread::OnIdle(LONG lCount) {
    (void)lCount;
    // Temporary wrappers are deleted here, so a pointer to one must not be kept past the handling
    // of a message.
    AfxDeleteTempMaps();
    return FALSE;
}
BOOL CWinThread::PreTranslateMessage(MSG* pMsg) { return AfxWalkPreTranslateTree(nullptr, pMsg); }

int CWinThread::Run() {
    MSG msg;
    LONG idle = 0;
    for (;;) {
        // The peek leaves the message in the queue for GetMessage. While the queue is empty,
        // OnIdle is called with 0, 1, 2 and so on until it returns FALSE, after which GetMessage
        // waits.
        while (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idle++)) break;
        }
        BOOL r = GetMessageA(&msg, nullptr, 0, 0);
        // 0 means WM_QUIT and -1 an error; both leave the loop through ExitInstance.
        if (r == 0 || r == -1) break;
        // A message whose handling throws is reported and dropped; the loop goes on with the next one.
        BOOL taken = FALSE;
        // Constructed anew for each message, it stays alive through both the pre-translation and
        // the dispatch.
        CAfxFieldWalk walk(msg);
        // The message is dispatched only if PreTranslateMessage ended normally and did not take
        // it; after an exception there the message goes no further.
        if (AfxGuardMessageStep("CWinThread::PreTranslateMessage", &msg, [&] { taken = PreTranslateMessage(&msg); }) &&
            !taken) {
            AfxGuardMessageStep("DispatchMessage", &msg, [&] {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            });
        }
        idle = 0;
    }
    return ExitInstance();
}

// ---------------------------------------------------------------------------------------------
// Exceptions that escape the handling of a message
// ---------------------------------------------------------------------------------------------
namespace {
// The class library's own log module (LogSink file 10000_<date>.log).
const int kAfxLogModule = 10000;
// Counts the reports now in the box section of AfxReportEscapedException; the one that raises it
// from 0 shows the box.
std::atomic<int> g_escapedBoxes{0};
}  // namespace

void AfxReportEscapedException(LPCSTR lpszWhere, const MSG* pMsg, LPCSTR lpszWhat) {
    const char* where = lpszWhere ? lpszWhere : "";
    const char* what = lpszWhat && *lpszWhat ? lpszWhat : "未知异常";
    KR_AddLogInfo(kAfxLogModule, 6, "函数名:%s 错误日志:处理消息[0x%04X]时发生异常:%s,窗口[%p],程序继续运行", where,
                  pMsg ? pMsg->message : 0u, what, pMsg ? (void*)pMsg->hwnd : nullptr);
    // The box of a failure in an answer's handling waits for its window as any answer's box does (AfxWaitBoxTurn);
    // a failure meanwhile has a box of its own.
    if (g_escapedBoxes.load() == 0) AfxWaitBoxTurn(pMsg ? pMsg->hwnd : nullptr);
    // One box at a time: a message that throws while the box is up (its own paint, say) is only logged.
    if (g_escapedBoxes.fetch_add(1) == 0) {
        CString text;
        text.Format("程序处理当前操作时发生错误,该操作未完成:\n%s\n\n程序将继续运行,详情见日志。", what);
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
    }
    // Taken off on both paths, matching the fetch_add above, so the next failure after the box
    // closes is shown again.
    g_escapedBoxes.fetch_sub(1);
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfn, LPVOID pParam, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpsa) {
    if (!pfn) return nullptr;
    CWinThread* t = new CWinThread(pfn, pParam);
    // The thread stays suspended until its priority is set, which also keeps t from deleting
    // itself while its handle is in use. If creation fails, ThreadEntry never runs and the object
    // is deleted here.
    if (!t->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpsa)) {
        delete t;
        return nullptr;
    }
    ::SetThreadPriority(t->m_hThread, nPriority);
    // With m_bAutoDelete left TRUE the returned pointer may already be dead once the thread runs.
    // A caller who needs the object later asks for CREATE_SUSPENDED, clears m_bAutoDelete and then
    // resumes the thread.
    if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(t->m_hThread);
    return t;
}

void AfxEndThread(UINT nExitCode, BOOL bDelete) {
    CWinThread* t = t_pThread;
    // _endthreadex does not return to ThreadEntry, so the clean-up done at its end is repeated
    // here. Local objects still on the thread's stack are not destroyed.
    t_pThread = nullptr;
    if (t && bDelete && t->m_bAutoDelete) delete t;
    _endthreadex(nExitCode);
}

CWinThread* AfxGetThread() {
    // Only threads started through ThreadEntry have this pointer set; elsewhere, as on the
    // program's main thread, the current module's application object is the answer.
    if (t_pThread) return t_pThread;
    return AfxGetApp();
}

// ---------------------------------------------------------------------------------------------
// Application object
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName, AFX_MODULE_STATE* pModuleState)
    : m_hInstance(nullptr), m_pszAppName(nullptr), m_pszRegistryKey(nullptr), m_pszProfileName(nullptr),
      m_pszExeName(nullptr), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL), m_pModuleState(pModuleState) {
    // The thread code must not delete an application object, which belongs to whoever defined it.
    m_bAutoDelete = FALSE;
    m_szAppName[0] = m_szRegistryKey[0] = m_szProfileName[0] = 0;
    if (pModuleState) {
        // Registering comes first because it also sets m_bDLL, which decides whether the module is
        // started by AfxInitModuleState or by AfxWinMain. Without a module state, AfxGetApp does
        // not find this object.
        AfxRegisterModuleState(pModuleState);
        pModuleState->m_pCurrentWinApp = this;
        m_hInstance = pModuleState->m_hCurrentInstanceHandle;
    }
    if (lpszAppName && *lpszAppName) {
        lstrcpynA(m_szAppName, lpszAppName, MAX_PATH);
    } else {
        // The module's file name without its folder and extension.
        char path[MAX_PATH] = {};
        // A null m_hInstance gives the program's own path. Only the last extension is cut below:
        // "C:\app\tool.v2.exe" leaves "tool.v2".
        GetModuleFileNameA(m_hInstance, path, MAX_PATH);
        const char* base = strrchr(path, '\\');
        base = base ? base + 1 : path;
        lstrcpynA(m_szAppName, base, MAX_PATH);
        if (char* dot = strrchr(m_szAppName, '.')) *dot = 0;
    }
    m_pszAppName = m_szAppName;
    m_pszExeName = m_szAppName;
    // The state points into this object's buffer, which is why the destructor clears the pointer
    // again.
    if (pModuleState) pModuleState->m_lpszCurrentAppName = m_pszAppName;
    m_nThreadID = GetCurrentThreadId();
}

CWinApp::~CWinApp() {
    // Another application object may have taken over the state since, and then its entries must
    // stay.
    if (m_pModuleState && m_pModuleState->m_pCurrentWinApp == this) {
        m_pModuleState->m_pCurrentWinApp = nullptr;
        m_pModuleState->m_lpszCurrentAppName = nullptr;
    }
    m_hThread = nullptr;  // not ours to close
}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }
int CWinApp::Run() {
    // The base class's Run ends with ExitInstance too, so both ways out of this function call it
    // once.
    if (!m_pMainWnd) {
        // Nothing to run a loop for.
        return ExitInstance();
    }
    return CWinThread::Run();
}
CWnd* CWinApp::GetMainWnd() { return m_pMainWnd; }
void CWinApp::OnHelp() {}

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
    if (!lpszRegistryKey || !*lpszRegistryKey) return;
    lstrcpynA(m_szRegistryKey, lpszRegistryKey, MAX_PATH);
    // A non-null key switches the profile functions from the profile file to the registry, so it
    // has to be set before the first setting is read or written.
    m_pszRegistryKey = m_szRegistryKey;
    lstrcpynA(m_szProfileName, m_pszAppName, MAX_PATH);
    m_pszProfileName = m_szProfileName;
}

CString CWinApp::GetProfileFilePath() const {
    char path[MAX_PATH] = {};
    // The folder is the program's even for a DLL's application object; only the file name comes
    // from the object: "C:\app\config\name.ini".
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (char* slash = strrchr(path, '\\')) slash[1] = 0;
    CString s(path);
    s += "config\\";
    s += m_pszAppName;
    s += ".ini";
    return s;
}

HKEY CWinApp::OpenSectionKey(LPCSTR lpszSection, BOOL bCreate) {
    CString sub;
    sub.Format("Software\\%s\\%s\\%s", m_pszRegistryKey, m_pszProfileName ? m_pszProfileName : m_pszAppName,
               lpszSection);
    HKEY h = nullptr;
    // Reading only opens the key, so a lookup leaves no empty key behind; writing creates it. The
    // caller closes the handle it receives.
    LONG r = bCreate ? RegCreateKeyExA(HKEY_CURRENT_USER, sub, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &h, nullptr)
                     : RegOpenKeyExA(HKEY_CURRENT_USER, sub, 0, KEY_READ, &h);
    return r == ERROR_SUCCESS ? h : nullptr;
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
    CString def(lpszDefault);
    if (!lpszSection || !lpszEntry) return def;
    if (m_pszRegistryKey) {
        HKEY h = OpenSectionKey(lpszSection, FALSE);
        if (!h) return def;
        DWORD type = 0, size = 0;
        CString v;
        // The first query fetches only type and size; a value of another type than REG_SZ counts
        // as absent.
        if (RegQueryValueExA(h, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
            LPSTR buf = v.GetBuffer((int)size + 1);
            if (RegQueryValueExA(h, lpszEntry, nullptr, &type, (LPBYTE)buf, &size) == ERROR_SUCCESS) {
                // A registry string may be stored without a terminator, so one is added in the
                // extra byte that was reserved. ReleaseBuffer then measures the text up to its
                // first zero.
                buf[size] = 0;
                v.ReleaseBuffer();
            } else {
                v.ReleaseBuffer(0);
                v = def;
            }
        } else {
            v = def;
        }
        RegCloseKey(h);
        return v;
    }
    CString file = GetProfileFilePath();
    CString v;
    for (DWORD cap = 256;; cap *= 4) {
        DWORD n = GetPrivateProfileStringA(lpszSection, lpszEntry, def, v.GetBuffer((int)cap), cap, file);
        // A full buffer returns cap - 1, which may mean the text was cut, so the read is repeated
        // with four times the room: 256, 1024, 4096 and so on. At 1048576 the loop stops and takes
        // what fits.
        if (n < cap - 1 || cap >= (1u << 20)) {
            v.ReleaseBuffer((int)n);
            break;
        }
    }
    return v;
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
    if (m_pszRegistryKey) {
        HKEY h = OpenSectionKey(lpszSection, FALSE);
        if (!h) return (UINT)nDefault;
        DWORD v = 0, type = 0, size = sizeof(v);
        LONG r = RegQueryValueExA(h, lpszEntry, nullptr, &type, (LPBYTE)&v, &size);
        RegCloseKey(h);
        // A value that is not a REG_DWORD gives the default, as does one too large for the four
        // bytes.
        return (r == ERROR_SUCCESS && type == REG_DWORD) ? (UINT)v : (UINT)nDefault;
    }
    return GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, GetProfileFilePath());
}

BOOL CWinApp::GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
    if (!ppData || !pBytes) return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    if (m_pszRegistryKey) {
        HKEY h = OpenSectionKey(lpszSection, FALSE);
        if (!h) return FALSE;
        DWORD type = 0, size = 0;
        BOOL ok = FALSE;
        if (RegQueryValueExA(h, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY) {
            // The caller owns this array and frees it with delete[]. An empty registry value still
            // succeeds, with a one-byte array and a count of 0, whereas the profile file path
            // below returns FALSE for empty text.
            LPBYTE p = new BYTE[size ? size : 1];
            if (RegQueryValueExA(h, lpszEntry, nullptr, &type, p, &size) == ERROR_SUCCESS) {
                *ppData = p;
                *pBytes = size;
                ok = TRUE;
            } else {
                delete[] p;
            }
        }
        RegCloseKey(h);
        return ok;
    }
    // In the profile file a binary value is two letters 'A'..'P' per byte (low nibble first).
    CString s = GetProfileString(lpszSection, lpszEntry, nullptr);
    int n = s.GetLength();
    // Each byte takes two letters, so an odd length cannot be a value written by
    // WriteProfileBinary.
    if (n == 0 || n % 2) return FALSE;
    LPBYTE p = new BYTE[n / 2];
    for (int i = 0; i < n; i += 2) {
        int lo = s[i] - 'A', hi = s[i + 1] - 'A';
        if (lo < 0 || lo > 15 || hi < 0 || hi > 15) {
            delete[] p;
            return FALSE;
        }
        // "KD" gives lo 10 and hi 3, hence the byte 0x3A.
        p[i / 2] = (BYTE)((hi << 4) | lo);
    }
    *ppData = p;
    *pBytes = (UINT)(n / 2);
    return TRUE;
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
    if (!lpszSection) return FALSE;
    if (m_pszRegistryKey) {
        // A null entry removes the whole section. RegDeleteKeyA refuses a key that still has
        // subkeys, and the result is then FALSE.
        if (!lpszEntry) {
            CString sub;
            sub.Format("Software\\%s\\%s\\%s", m_pszRegistryKey, m_pszProfileName, lpszSection);
            return RegDeleteKeyA(HKEY_CURRENT_USER, sub) == ERROR_SUCCESS;
        }
        HKEY h = OpenSectionKey(lpszSection, TRUE);
        if (!h) return FALSE;
        // A null value deletes the entry; otherwise the length includes the terminator, as REG_SZ
        // data should.
        LONG r = lpszValue ? RegSetValueExA(h, lpszEntry, 0, REG_SZ, (const BYTE*)lpszValue, (DWORD)strlen(lpszValue) + 1)
                           : RegDeleteValueA(h, lpszEntry);
        RegCloseKey(h);
        return r == ERROR_SUCCESS;
    }
    CString file = GetProfileFilePath();
    CString dir = file.Left(file.ReverseFind('\\'));
    // WritePrivateProfileStringA creates a missing file but not its folder. The result is ignored
    // because the folder usually exists already.
    CreateDirectoryA(dir, nullptr);
    // A null entry or value has the same meaning here as in the registry branch: delete the
    // section or the entry.
    return WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, file);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
    if (m_pszRegistryKey) {
        HKEY h = OpenSectionKey(lpszSection, TRUE);
        if (!h) return FALSE;
        // A negative number keeps its bits: -1 is stored as 0xFFFFFFFF, and GetProfileInt returns
        // it as a UINT to be cast back to int.
        DWORD v = (DWORD)nValue;
        LONG r = RegSetValueExA(h, lpszEntry, 0, REG_DWORD, (const BYTE*)&v, sizeof(v));
        RegCloseKey(h);
        return r == ERROR_SUCCESS;
    }
    char buf[16];
    // The longest result, "-2147483648", needs 12 bytes with its terminator, so it fits.
    _snprintf(buf, sizeof(buf), "%d", nValue);
    return WriteProfileString(lpszSection, lpszEntry, buf);
}

BOOL CWinApp::WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes) {
    if (m_pszRegistryKey) {
        HKEY h = OpenSectionKey(lpszSection, TRUE);
        if (!h) return FALSE;
        LONG r = RegSetValueExA(h, lpszEntry, 0, REG_BINARY, pData, nBytes);
        RegCloseKey(h);
        return r == ERROR_SUCCESS;
    }
    CString s;
    LPSTR p = s.GetBuffer((int)nBytes * 2);
    for (UINT i = 0; i < nBytes; ++i) {
        // The low nibble goes first, as GetProfileBinary expects: 0x3A becomes 'K' (10) and then
        // 'D' (3).
        p[2 * i] = (char)('A' + (pData[i] & 0x0F));
        p[2 * i + 1] = (char)('A' + (pData[i] >> 4));
    }
    s.ReleaseBuffer((int)nBytes * 2);
    return WriteProfileString(lpszSection, lpszEntry, s);
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow) {
    // The application object must exist by now, normally as a global built before the entry point;
    // without one the program returns -1.
    CWinApp* app = AfxGetAppModuleState()->m_pCurrentWinApp;
    if (!app) return -1;
    app->m_hInstance = hInstance;
    app->m_lpCmdLine = lpCmdLine;
    app->m_nCmdShow = nCmdShow;
    // GetCurrentThread returns a pseudo-handle that means whichever thread uses it, so it is of
    // use only on this thread and must never be closed.
    app->m_hThread = GetCurrentThread();
    app->m_nThreadID = GetCurrentThreadId();
    // They start before the program's own InitInstance, which can therefore rely on them.
    AfxInitPendingModules();  // DLLs loaded with the program
    int rc;
    // A refused start still goes through ExitInstance, so that must cope with a half-finished
    // InitInstance.
    if (!app->InitApplication() || !app->InitInstance())
        rc = app->ExitInstance();
    else
        rc = app->Run();
    // The DLL modules end after the program's ExitInstance, so they are still started while it
    // runs.
    AfxTermModules();
    return rc;
}

// ---------------------------------------------------------------------------------------------
// Test hooks
// ---------------------------------------------------------------------------------------------
namespace {
// Atomic, so a hook can be set on one thread while another thread makes the call.
std::atomic<AFX_SOUND_HOOK> g_soundHook{nullptr};
std::atomic<AFX_CLIPBOARD_HOOK> g_clipHook{nullptr};
std::atomic<AFX_SHELLOPEN_HOOK> g_shellHook{nullptr};
}  // namespace

// The clock is ToolBox's, the one the data layers and the peer read: a hook or a test time set here holds for
// them too.
void AfxSetClockHook(AFX_CLOCK_HOOK pfn) { KRComBaseTool_SetClockHook(pfn); }
void AfxSetTestNow(const SYSTEMTIME* pNow) { KRComBaseTool_SetTestClock(pNow, 0); }
void AfxGetLocalTime(SYSTEMTIME* pNow) { KRComBaseTool_GetLocalTime(pNow); }

void AfxSetSoundHook(AFX_SOUND_HOOK pfn) { g_soundHook = pfn; }
BOOL AfxPlaySound(LPCSTR lpszSound, DWORD fdwSound) {
    // The hook is loaded once into a local, so it cannot become null between the test and the
    // call.
    if (AFX_SOUND_HOOK h = g_soundHook.load()) return h(lpszSound, fdwSound);
    return PlaySoundA(lpszSound, nullptr, fdwSound);
}

void AfxSetShellOpenHook(AFX_SHELLOPEN_HOOK pfn) { g_shellHook = pfn; }
BOOL AfxShellOpen(HWND hWnd, LPCSTR lpszVerb, LPCSTR lpszFile, int nShowCmd) {
    if (!lpszFile) return FALSE;
    // The hook replaces the shell call completely and is not given the window.
    if (AFX_SHELLOPEN_HOOK h = g_shellHook.load()) return h(lpszVerb, lpszFile, nShowCmd);
    // Above 32 means the shell started something.
    return (INT_PTR)::ShellExecuteA(hWnd, lpszVerb, lpszFile, nullptr, nullptr, nShowCmd) > 32;
}

namespace {
std::atomic<AFX_FAULT_HOOK> g_faultHook{nullptr};
}  // namespace

void AfxSetFaultHook(AFX_FAULT_HOOK pfn) { g_faultHook = pfn; }
void AfxReportFault(LPCSTR lpszFault) {
    if (!lpszFault) return;
    ::OutputDebugStringA(lpszFault);
    // The debugger output comes first and the hook is an addition to it, not a replacement.
    if (AFX_FAULT_HOOK h = g_faultHook.load()) h(lpszFault);
}

void AfxSetClipboardHook(AFX_CLIPBOARD_HOOK pfn) { g_clipHook = pfn; }
BOOL AfxSetClipboardText(HWND hWndOwner, LPCSTR lpszText) {
    // The hook is asked before the null check, so it must accept a null text.
    if (AFX_CLIPBOARD_HOOK h = g_clipHook.load()) return h(lpszText);
    if (!lpszText) return FALSE;
    // CF_TEXT data ends with a zero, so the terminator is counted and copied.
    size_t n = strlen(lpszText) + 1;
    // The clipboard requires a movable block, which is why it has to be locked for the copy.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, n);
    if (!mem) return FALSE;
    memcpy(GlobalLock(mem), lpszText, n);
    GlobalUnlock(mem);
    if (!OpenClipboard(hWndOwner)) {
        GlobalFree(mem);
        return FALSE;
    }
    EmptyClipboard();
    BOOL ok = SetClipboardData(CF_TEXT, mem) != nullptr;
    CloseClipboard();
    // After a successful SetClipboardData the block belongs to the system and must not be freed;
    // only a refused one is still ours.
    if (!ok) GlobalFree(mem);
    return ok;
}
