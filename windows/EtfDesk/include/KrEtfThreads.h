// KrEtfThreads.h - the ETF desk's own threads: a plain thread, a thread that runs a member function
// of its owner, a message-loop thread, a worker that runs queued tasks and periodic timers, a pool
// of worker threads, and the reader/writer lock the data managers and the hub guard their data with.
//
// Stopping is cooperative: Stop sets the stop flag, wakes the thread and waits its time; a thread
// still running then is logged and waited for a further kStopGraceMs; only then is it terminated,
// as a logged last resort. Due times come from KRComBaseTool_GetTickMs (64-bit, monotonic; its tick
// hook drives the tests), so timers keep firing across the 32-bit tick wrap.
#pragma once
#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "ToolBox.h"

namespace OS {

// How long a thread still running after its own limit is waited for before it is terminated.
constexpr DWORD kStopGraceMs = 5000;

// Waits for a thread handle: ms (INFINITE allowed), then the grace period, then terminates it. True
// when the thread ended by itself. `what` names the thread in the log lines.
bool JoinThreadHandle(HANDLE hThread, int ms, const char* what);

class Thread {
public:
    Thread();
    virtual ~Thread();
    // Creates the thread (default stack, running at once) whose body is Run.
    virtual bool Start();
    // Waits up to ms for the body to end (see the file's head); closes the handle. True when no
    // thread was running or it ended by itself.
    virtual bool Stop(int ms);
    virtual int Run() = 0;

    HANDLE GetHandle() const { return m_hThread; }
    DWORD GetThreadId() const { return m_dwThreadId; }
    bool IsRunning() const;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

protected:
    HANDLE m_hThread;
    DWORD m_dwThreadId;

private:
    static DWORD WINAPI Entry(LPVOID self);
};

// A thread whose body is a member function of its owner.
template <class Owner>
class ThreadT : public Thread {
public:
    typedef int (Owner::*Body)();
    ThreadT(Owner* owner = nullptr, Body body = nullptr) : m_pOwner(owner), m_pfnBody(body) {}
    ~ThreadT() override { Stop(INFINITE); }
    void Bind(Owner* owner, Body body) {
        m_pOwner = owner;
        m_pfnBody = body;
    }
    int Run() override { return m_pOwner && m_pfnBody ? (m_pOwner->*m_pfnBody)() : 0; }

private:
    Owner* m_pOwner;
    Body m_pfnBody;
};

// A worker with a first-in first-out task queue and a set of periodic timers ordered by due time.
// Timer and task handlers all run on the worker, never at the same time; a timer's period runs from
// its previous due time, so a timer held up fires once for every missed period, back to back.
template <class Task>
class TaskThread : public Thread {
public:
    TaskThread() : m_hWake(nullptr), m_bStop(false) { ::InitializeCriticalSection(&m_cs); }
    ~TaskThread() override {
        Stop(INFINITE);
        ::DeleteCriticalSection(&m_cs);
    }

    bool Start() override {
        m_bStop = false;
        if (m_hThread) return true;
        if (!m_hWake) m_hWake = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!m_hWake) return false;
        if (!Thread::Start()) {
            ::CloseHandle(m_hWake);
            m_hWake = nullptr;
            return false;
        }
        return true;
    }

    // Sets the stop flag, wakes the worker and waits for it; the queued tasks are dropped, the armed
    // timers stay for a later Start.
    bool Stop(int ms) override {
        m_bStop = true;
        bool ended = true;
        if (m_hWake && m_hThread) {
            ::SetEvent(m_hWake);
            ended = Thread::Stop(ms);
        }
        if (m_hWake && !m_hThread) {
            ::CloseHandle(m_hWake);
            m_hWake = nullptr;
        }
        ::EnterCriticalSection(&m_cs);
        m_tasks.clear();
        ::LeaveCriticalSection(&m_cs);
        return ended;
    }

    int Run() override {
        while (!m_bStop) {
            DWORD wait = INFINITE;
            for (;;) {
                ::EnterCriticalSection(&m_cs);
                if (m_timers.empty() || m_bStop) break;
                const ULONGLONG now = KRComBaseTool_GetTickMs();
                auto first = m_timers.begin();
                if (first->first > now) {
                    const ULONGLONG left = first->first - now;
                    wait = left >= (ULONGLONG)INFINITE ? INFINITE - 1 : (DWORD)left;
                    break;
                }
                Timer t = first->second;
                const ULONGLONG due = first->first + t.interval;
                m_timers.erase(first);
                m_timers.emplace(due, t);
                ::LeaveCriticalSection(&m_cs);
                OnTimerHook(t.id);
            }
            ::LeaveCriticalSection(&m_cs);
            if (m_bStop) break;
            if (::WaitForSingleObject(m_hWake, wait) == WAIT_OBJECT_0) DrainTasks();
        }
        return 0;
    }

    // Runs the queued tasks in order (until the queue is empty or the worker is told to stop).
    virtual void DrainTasks() {
        ::EnterCriticalSection(&m_cs);
        while (!m_tasks.empty() && !m_bStop) {
            Task task = m_tasks.front();
            m_tasks.pop_front();
            ::LeaveCriticalSection(&m_cs);
            OnTaskHook(task);
            ::EnterCriticalSection(&m_cs);
        }
        ::LeaveCriticalSection(&m_cs);
    }
    virtual void OnTaskHook(Task&) {}
    virtual void OnTimerHook(int) {}

    // Any thread.
    void AddTask(const Task& task) {
        ::EnterCriticalSection(&m_cs);
        m_tasks.push_back(task);
        ::LeaveCriticalSection(&m_cs);
        Wake();
    }
    // Arms (or re-arms) the timer: first due interval ms from now, then every interval ms.
    void AddTimer(UINT interval, int id) {
        const ULONGLONG due = KRComBaseTool_GetTickMs() + interval;
        ::EnterCriticalSection(&m_cs);
        EraseTimer(id);
        m_timers.emplace(due, Timer{id, interval});
        ::LeaveCriticalSection(&m_cs);
        Wake();
    }
    void RemoveTimer(int id) {
        ::EnterCriticalSection(&m_cs);
        EraseTimer(id);
        ::LeaveCriticalSection(&m_cs);
    }
    // Makes the worker look at its timers and tasks again now.
    void Wake() {
        if (m_hWake) ::SetEvent(m_hWake);
    }
    size_t TaskCount() {
        ::EnterCriticalSection(&m_cs);
        size_t n = m_tasks.size();
        ::LeaveCriticalSection(&m_cs);
        return n;
    }
    size_t TimerCount() {
        ::EnterCriticalSection(&m_cs);
        size_t n = m_timers.size();
        ::LeaveCriticalSection(&m_cs);
        return n;
    }
    bool IsStopping() const { return m_bStop; }

protected:
    struct Timer {
        int id;
        UINT interval;
    };
    void EraseTimer(int id) {
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.id == id) {
                m_timers.erase(it);
                return;
            }
    }
    CRITICAL_SECTION m_cs;
    std::deque<Task> m_tasks;
    std::multimap<ULONGLONG, Timer> m_timers;  // by due tick; equal due times keep their arming order
    HANDLE m_hWake;
    std::atomic<bool> m_bStop;
};

// A task worker whose handlers are member functions of its owner.
template <class Owner, class Task>
class TaskThreadT : public TaskThread<Task> {
public:
    typedef void (Owner::*TaskHandler)(Task&);
    typedef void (Owner::*TimerHandler)(int);
    TaskThreadT(Owner* owner = nullptr, TaskHandler onTask = nullptr, TimerHandler onTimer = nullptr)
        : m_pOwner(owner), m_pfnTask(onTask), m_pfnTimer(onTimer) {}
    void Bind(Owner* owner, TaskHandler onTask, TimerHandler onTimer) {
        m_pOwner = owner;
        m_pfnTask = onTask;
        m_pfnTimer = onTimer;
    }
    void OnTaskHook(Task& task) override {
        if (m_pOwner && m_pfnTask) (m_pOwner->*m_pfnTask)(task);
    }
    void OnTimerHook(int id) override {
        if (m_pOwner && m_pfnTimer) (m_pOwner->*m_pfnTimer)(id);
    }

private:
    Owner* m_pOwner;
    TaskHandler m_pfnTask;
    TimerHandler m_pfnTimer;
};

// One worker of a pool: its thread and the busy lock it holds while it delivers.
struct ThreadRec {
    HANDLE hThread = nullptr;
    DWORD dwThreadId = 0;
    CRITICAL_SECTION busyLock;
    ThreadRec() { ::InitializeCriticalSection(&busyLock); }
    ~ThreadRec() { ::DeleteCriticalSection(&busyLock); }
    ThreadRec(const ThreadRec&) = delete;
    ThreadRec& operator=(const ThreadRec&) = delete;
};

class ThreadPool {
public:
    ThreadPool();
    virtual ~ThreadPool();
    // count 0: the processor count plus 1. False when the stop event or a thread cannot be made
    // (the threads made before keep running).
    virtual bool Start(int count);
    // Signals the stop event and waits up to ms for every worker (see the file's head); frees them.
    virtual bool Stop(int ms);
    virtual int Run() = 0;

    int GetThreadCount() const { return (int)m_threads.size(); }
    // The processor count Start(0) uses (the system's unless set, for tests).
    void SetProcessorCount(int n) { m_nProcessors = n; }
    int GetProcessorCount() const;
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

protected:
    ThreadRec* FindRec(DWORD threadId);
    std::vector<ThreadRec*> m_threads;
    HANDLE m_hStop;
    int m_nProcessors;
    CRITICAL_SECTION m_csThreads;  // guards m_threads while Start appends to it

private:
    static DWORD WINAPI Entry(LPVOID self);
};

}  // namespace OS

// A thread running a message loop: each message is offered to PreTranslateMessage first.
class CUIThread {
public:
    CUIThread();
    virtual ~CUIThread();
    virtual int PreTranslateMessage(MSG* pMsg);
    virtual int OnInit();  // COM for the thread
    virtual int OnExit();

    // Starts the loop and returns once its message queue exists (so a quit posted next is not lost).
    bool Start();
    // Asks the loop to quit (WM_QUIT) and waits up to ms for it (200 ms by default).
    bool Stop(int ms = 200);
    DWORD GetThreadId() const { return m_thread.GetThreadId(); }
    bool IsRunning() const { return m_thread.IsRunning(); }

protected:
    int MessageLoop();
    OS::ThreadT<CUIThread> m_thread;
    HANDLE m_hReady;
};

// Any number of readers at once, one writer alone; a waiting writer holds back new readers. The
// write holder may take read locks (counted) and the write lock again; a reader must not ask for
// the write lock (the request fails and is reported as the programming error it is, instead of
// waiting for itself). Nobody passes without the lock.
class CRWLock {
public:
    CRWLock();
    ~CRWLock();
    bool ReadLock();
    void ReadUnlock();
    bool WriteLock();
    void WriteUnlock();
    // Non-blocking forms: false when the lock is not free for this thread now.
    bool TryReadLock();
    int ReaderCount() const;
    int WritersWaiting() const;
    bool IsWriteHolder() const;

    // What is told of a misuse (a read-to-write upgrade, an unlock without the lock): by default a
    // line in the file log and, in a debug build, an assertion. Tests record it instead.
    typedef void (*MisuseHandler)(const char* what);
    static MisuseHandler SetMisuseHandler(MisuseHandler fn);
    CRWLock(const CRWLock&) = delete;
    CRWLock& operator=(const CRWLock&) = delete;

private:
    bool CanRead(DWORD self) const;
    static void Misuse(const char* what);
    struct State;
    State* m_p;
};

// Scoped holders.
class CReadGuard {
public:
    explicit CReadGuard(CRWLock& l) : m_l(l), m_ok(l.ReadLock()) {}
    ~CReadGuard() {
        if (m_ok) m_l.ReadUnlock();
    }
    bool Ok() const { return m_ok; }

private:
    CRWLock& m_l;
    bool m_ok;
};
class CWriteGuard {
public:
    explicit CWriteGuard(CRWLock& l) : m_l(l), m_ok(l.WriteLock()) {}
    ~CWriteGuard() {
        if (m_ok) m_l.WriteUnlock();
    }
    bool Ok() const { return m_ok; }

private:
    CRWLock& m_l;
    bool m_ok;
};
