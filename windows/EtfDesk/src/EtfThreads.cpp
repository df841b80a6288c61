// The ETF desk's threads, pool, message-loop thread and reader/writer lock (see KrEtfThreads.h).
#include "KrEtfThreads.h"

#include <objbase.h>

#include <cassert>
#include <condition_variable>
#include <map>
#include <mutex>

#include "KrEtfLogs.h"

namespace OS {

// True means that the thread ended by itself, or that there was none. A negative ms waits without
// limit. Otherwise the thread gets ms, then the grace time, and is then terminated, which runs no
// destructors and releases no locks: after false, data it shared may be half changed.
bool JoinThreadHandle(HANDLE hThread, int ms, const char* what) {
    if (!hThread) return true;
    if (::WaitForSingleObject(hThread, ms < 0 ? INFINITE : (DWORD)ms) == WAIT_OBJECT_0) return true;
    ETF_LOG(ETF_LOG_WARNING, "%s did not end within %d ms; waiting up to %u ms more", what, ms, (unsigned)kStopGraceMs);
    if (::WaitForSingleObject(hThread, kStopGraceMs) == WAIT_OBJECT_0) return true;
    ETF_LOG(ETF_LOG_ERROR, "%s still running after %u ms more: terminated", what, (unsigned)kStopGraceMs);
    ::TerminateThread(hThread, (DWORD)-1);
    ::WaitForSingleObject(hThread, kStopGraceMs);
    return false;
}

// ---------------------------------------------------------------------------------------------
Thread::Thread() : m_hThread(nullptr), m_dwThreadId(0) {}

// Waits without limit, because the running thread still uses this object. Call Stop first where
// the wait has to be bounded.
Thread::~Thread() {
    if (m_hThread) {
        ::WaitForSingleObject(m_hThread, INFINITE);
        ::CloseHandle(m_hThread);
    }
}

DWORD WINAPI Thread::Entry(LPVOID self) { return (DWORD) static_cast<Thread*>(self)->Run(); }

// A thread that has ended still counts as started until Stop closes its handle; only then does
// Start make a new one.
bool Thread::Start() {
    if (m_hThread) return true;
    m_hThread = ::CreateThread(nullptr, 0, &Entry, this, 0, &m_dwThreadId);
    return m_hThread != nullptr;
}

// Nothing here tells the worker to finish: the caller has to signal it by its own means before the
// time runs out.
bool Thread::Stop(int ms) {
    if (!m_hThread) return true;
    const bool ended = JoinThreadHandle(m_hThread, ms, "ETF worker thread");
    ::CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_dwThreadId = 0;
    return ended;
}

// A wait of 0 ms only asks: a timeout means that the thread has not ended.
bool Thread::IsRunning() const { return m_hThread && ::WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT; }

// ---------------------------------------------------------------------------------------------
ThreadPool::ThreadPool() : m_hStop(nullptr), m_nProcessors(0) { ::InitializeCriticalSection(&m_csThreads); }

ThreadPool::~ThreadPool() {
    Stop(INFINITE);
    ::DeleteCriticalSection(&m_csThreads);
}

int ThreadPool::GetProcessorCount() const {
    if (m_nProcessors > 0) return m_nProcessors;
    SYSTEM_INFO si = {};
    ::GetSystemInfo(&si);
    return (int)si.dwNumberOfProcessors;
}

DWORD WINAPI ThreadPool::Entry(LPVOID self) { return (DWORD) static_cast<ThreadPool*>(self)->Run(); }

bool ThreadPool::Start(int count) {
    // A count of zero or less means one worker more than there are processors, so 4 processors
    // give 5 workers.
    if (count <= 0) count = GetProcessorCount() + 1;
    // A manual-reset event stays set, so a single SetEvent in Stop reaches all the workers,
    // including one that looks at it late.
    if (!m_hStop) m_hStop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_hStop) return false;
    for (int i = 0; i < count; ++i) {
        ThreadRec* rec = new ThreadRec;
        ::EnterCriticalSection(&m_csThreads);
        // Suspended until its record is in the array, so the worker always finds itself.
        rec->hThread = ::CreateThread(nullptr, 0, &Entry, this, CREATE_SUSPENDED, &rec->dwThreadId);
        if (rec->hThread) m_threads.push_back(rec);
        ::LeaveCriticalSection(&m_csThreads);
        if (!rec->hThread) {
            delete rec;
            // Workers made before the failure keep running until Stop.
            return false;
        }
        ::ResumeThread(rec->hThread);
    }
    return true;
}

bool ThreadPool::Stop(int ms) {
    if (!m_threads.empty()) {
        if (m_hStop) ::SetEvent(m_hStop);
        // One deadline for them all.
        const ULONGLONG start = ::GetTickCount64();
        // The lock is not held during these waits: a worker calling FindRec would block on it and
        // could not end.
        for (ThreadRec* rec : m_threads) {
            int left = ms;
            // With ms 1000 and a first worker that takes 700, the second gets 300, and once the
            // time is used up the rest get 0. Unlimited waits are passed through as they are.
            if (ms >= 0 && ms != (int)INFINITE) {
                const ULONGLONG spent = ::GetTickCount64() - start;
                left = spent >= (ULONGLONG)ms ? 0 : (int)(ms - spent);
            }
            JoinThreadHandle(rec->hThread, left, "ETF pool worker");
            ::CloseHandle(rec->hThread);
        }
    }
    // Closed after the joins, since a worker may use the event until it ends.
    if (m_hStop) {
        ::CloseHandle(m_hStop);
        m_hStop = nullptr;
    }
    ::EnterCriticalSection(&m_csThreads);
    for (ThreadRec* rec : m_threads) delete rec;
    m_threads.clear();
    ::LeaveCriticalSection(&m_csThreads);
    return true;
}

// Returns null for a thread outside the pool. The record stays the pool's own and is deleted by
// Stop, so the pointer must not be kept beyond that.
ThreadRec* ThreadPool::FindRec(DWORD threadId) {
    ::EnterCriticalSection(&m_csThreads);
    ThreadRec* found = nullptr;
    for (ThreadRec* rec : m_threads)
        if (rec->dwThreadId == threadId) found = rec;
    ::LeaveCriticalSection(&m_csThreads);
    return found;
}

}  // namespace OS

// ---------------------------------------------------------------------------------------------
CUIThread::CUIThread() : m_hReady(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    m_thread.Bind(this, &CUIThread::MessageLoop);
}

CUIThread::~CUIThread() {
    // The loop thread sets m_hReady, so it has to be gone before the handle is closed.
    Stop(200);
    if (m_hReady) ::CloseHandle(m_hReady);
}

int CUIThread::PreTranslateMessage(MSG*) { return 0; }
// COM is set up per thread, so this and OnExit both have to run on the loop's own thread, as
// MessageLoop does.
int CUIThread::OnInit() { return (int)::CoInitialize(nullptr); }
int CUIThread::OnExit() {
    ::CoUninitialize();
    return 0;
}

bool CUIThread::Start() {
    if (m_thread.GetHandle()) return true;
    // The event still stands from an earlier run; left set, the wait below would return before the
    // new thread has its message queue and early posts to it would be lost.
    if (m_hReady) ::ResetEvent(m_hReady);
    if (!m_thread.Start()) return false;
    // Bounded: a loop that never comes up is stopped again.
    if (m_hReady && ::WaitForSingleObject(m_hReady, OS::kStopGraceMs) != WAIT_OBJECT_0) {
        ETF_LOG(ETF_LOG_ERROR, "message loop thread did not come up");
        return false;
    }
    return true;
}

bool CUIThread::Stop(int ms) {
    if (!m_thread.GetHandle()) return true;
    // WM_QUIT makes GetMessage return 0, which ends MessageLoop after the messages posted before
    // it.
    if (m_thread.IsRunning()) ::PostThreadMessageA(m_thread.GetThreadId(), WM_QUIT, 0, 0);
    else m_thread.Stop(0);
    return m_thread.Stop(ms);
}

int CUIThread::MessageLoop() {
    OnInit();
    MSG msg;
    ::PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue exists from here on
    if (m_hReady) ::SetEvent(m_hReady);
    // GetMessage gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return OnExit();
}

// ---------------------------------------------------------------------------------------------
namespace {
std::atomic<CRWLock::MisuseHandler> g_misuse{nullptr};
}  // namespace

// The mutex guards all these fields. readers is the sum of the counts in byThread, a thread has an
// entry there only while it holds a read lock, and writer is 0 when nobody writes, as no thread
// has the id 0.
struct CRWLock::State {
    mutable std::mutex m;
    std::condition_variable cv;
    int readers = 0;                 // read locks held, counted
    std::map<DWORD, int> byThread;   // read locks per thread
    DWORD writer = 0;                // the write holder's thread id
    int writeDepth = 0;
    int writersWaiting = 0;
};

CRWLock::CRWLock() : m_p(new State) {}
CRWLock::~CRWLock() { delete m_p; }

// Hands back the previous handler, so a caller can put it back later.
CRWLock::MisuseHandler CRWLock::SetMisuseHandler(MisuseHandler fn) { return g_misuse.exchange(fn); }

// Callers let go of the mutex first, so a handler may use the lock itself without blocking. With
// no handler the misuse is logged, and debug builds stop at the assert.
void CRWLock::Misuse(const char* what) {
    if (MisuseHandler fn = g_misuse.load()) {
        fn(what);
        return;
    }
    ETF_LOG(ETF_LOG_ERROR, "reader/writer lock misused: %s", what);
    assert(!"reader/writer lock misused");
}

// The caller must hold the mutex.
bool CRWLock::CanRead(DWORD self) const {
    // The write holder reads freely; a thread already reading goes on (a waiting writer would wait
    // for it); others wait for no writer and no writer waiting.
    if (m_p->writer == self) return true;
    if (m_p->byThread.count(self)) return m_p->writer == 0;
    return m_p->writer == 0 && m_p->writersWaiting == 0;
}

bool CRWLock::ReadLock() {
    const DWORD self = ::GetCurrentThreadId();
    std::unique_lock<std::mutex> g(m_p->m);
    m_p->cv.wait(g, [&] { return CanRead(self); });
    // Counted for the write holder as well: a read lock taken under the write lock outlasts
    // WriteUnlock, so the thread goes on as a reader with no gap for another writer.
    ++m_p->readers;
    ++m_p->byThread[self];
    return true;
}

bool CRWLock::TryReadLock() {
    const DWORD self = ::GetCurrentThreadId();
    std::lock_guard<std::mutex> g(m_p->m);
    if (!CanRead(self)) return false;
    ++m_p->readers;
    ++m_p->byThread[self];
    return true;
}

void CRWLock::ReadUnlock() {
    const DWORD self = ::GetCurrentThreadId();
    std::unique_lock<std::mutex> g(m_p->m);
    auto it = m_p->byThread.find(self);
    if (it == m_p->byThread.end()) {
        g.unlock();
        Misuse("read unlock without a read lock");
        return;
    }
    // The entry goes at zero because CanRead and WriteLock take its mere presence as holding a
    // read lock.
    if (--it->second == 0) m_p->byThread.erase(it);
    --m_p->readers;
    g.unlock();
    // Readers and writers wait on the same condition, so all are woken: a single wake-up could go
    // to one that still may not proceed.
    m_p->cv.notify_all();
}

bool CRWLock::WriteLock() {
    const DWORD self = ::GetCurrentThreadId();
    std::unique_lock<std::mutex> g(m_p->m);
    if (m_p->writer == self) {
        ++m_p->writeDepth;
        return true;
    }
    // Such a thread would wait for its own read lock to go away and never return. The write holder
    // was let through above, even if it reads too.
    if (m_p->byThread.count(self)) {
        g.unlock();
        Misuse("write lock asked for while holding a read lock");
        return false;
    }
    // Raised before the wait, so new readers hold back and a steady stream of them cannot keep the
    // writer out.
    ++m_p->writersWaiting;
    m_p->cv.wait(g, [&] { return m_p->writer == 0 && m_p->readers == 0; });
    --m_p->writersWaiting;
    m_p->writer = self;
    m_p->writeDepth = 1;
    return true;
}

void CRWLock::WriteUnlock() {
    const DWORD self = ::GetCurrentThreadId();
    {
        std::unique_lock<std::mutex> g(m_p->m);
        if (m_p->writer != self) {
            g.unlock();
            Misuse("write unlock without the write lock");
            return;
        }
        // Nested write locks are counted: at depth 2 the first unlock leaves 1 and wakes nobody;
        // the outermost one frees the lock.
        if (--m_p->writeDepth > 0) return;
        m_p->writer = 0;
    }
    m_p->cv.notify_all();
}

// Counts locks, not threads: one thread reading twice makes 2. The number may be out of date as
// soon as it is returned.
int CRWLock::ReaderCount() const {
    std::lock_guard<std::mutex> g(m_p->m);
    return m_p->readers;
}
int CRWLock::WritersWaiting() const {
    std::lock_guard<std::mutex> g(m_p->m);
    return m_p->writersWaiting;
}
bool CRWLock::IsWriteHolder() const {
    std::lock_guard<std::mutex> g(m_p->m);
    return m_p->writer == ::GetCurrentThreadId();
}
