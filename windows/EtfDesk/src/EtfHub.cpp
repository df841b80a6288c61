// The ETF desk's message hub and its delivery pool (see KrEtfHub.h).
#include "KrEtfHub.h"

#include <atomic>
#include <mutex>

// ---------------------------------------------------------------------------------------------
void CMsgObserver::Set(HubCallback fn, INT_PTR nUser) {
    // The function is the key, so setting it again replaces its user value and it is still called
    // once per message.
    CWriteGuard g(m_lock);
    m_callbacks[fn] = nUser;
}

// Returns how many callbacks are left; CMsgHub deletes the observer at 0.
int CMsgObserver::Remove(HubCallback fn) {
    CWriteGuard g(m_lock);
    m_callbacks.erase(fn);
    return (int)m_callbacks.size();
}

int CMsgObserver::Count() {
    CReadGuard g(m_lock);
    return (int)m_callbacks.size();
}

void CMsgObserver::Dispatch(CMsgObserver* p, WPARAM wParam, LPARAM lParam) {
    if (!p) return;
    // The read lock is held while the callbacks run, so Set and Remove on this observer wait for
    // them to finish.
    CReadGuard g(p->m_lock);
    for (const auto& c : p->m_callbacks) c.first(p->m_nMsg, wParam, lParam, c.second);
}

// ---------------------------------------------------------------------------------------------
namespace OS {

namespace {
// Shared by all pool objects, while each m_cs guards one pool only, so it has to be atomic.
std::atomic<int> g_tokenCounter{0};
}  // namespace

void ThreadPoolT<CMsgObserver>::SetTokenCounter(int value) { g_tokenCounter = value; }

ThreadPoolT<CMsgObserver>::ThreadPoolT() : m_hWork(nullptr) { ::InitializeCriticalSection(&m_cs); }

ThreadPoolT<CMsgObserver>::~ThreadPoolT() {
    // The workers use m_cs, so they are stopped before it is deleted.
    Stop(INFINITE);
    ::DeleteCriticalSection(&m_cs);
}

bool ThreadPoolT<CMsgObserver>::Start(int count) {
    // The event exists before the workers start because Run copies its handle once. It resets
    // itself, so one SetEvent releases one worker.
    if (!m_hWork) m_hWork = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!m_hWork) return false;
    return ThreadPool::Start(count);
}

// The timeout argument is ignored. The event is closed after the workers are stopped, since they
// wait on it.
bool ThreadPoolT<CMsgObserver>::Stop(int) {
    ThreadPool::Stop(INFINITE);
    if (m_hWork) {
        ::CloseHandle(m_hWork);
        m_hWork = nullptr;
    }
    return true;
}

int ThreadPoolT<CMsgObserver>::Register(CMsgObserver* pObserver) {
    ::EnterCriticalSection(&m_cs);
    int token;
    do {
        // After an overflow the counter runs through negative numbers to 0, which is skipped, as
        // is a token still in use.
        token = ++g_tokenCounter;
    } while (token == 0 || m_registry.count(token));
    m_registry[token] = Entry{pObserver, &CMsgObserver::Dispatch};
    ::LeaveCriticalSection(&m_cs);
    return token;
}

void ThreadPoolT<CMsgObserver>::Unregister(int token) {
    ::EnterCriticalSection(&m_cs);
    // Waits for running deliveries of this token. m_cs is released first because the worker needs
    // it to finish. Several workers may hold the same token, so the search is repeated; once it
    // finds none, m_cs is still held and no delivery can start before the erase.
    for (auto it = m_busy.find(token); it != m_busy.end(); it = m_busy.find(token)) {
        ThreadRec* rec = it->second;
        ::LeaveCriticalSection(&m_cs);
        // The worker holds its busy lock for the whole delivery.
        ::EnterCriticalSection(&rec->busyLock);
        ::LeaveCriticalSection(&rec->busyLock);
        ::EnterCriticalSection(&m_cs);
    }
    m_registry.erase(token);
    ::LeaveCriticalSection(&m_cs);
}

void ThreadPoolT<CMsgObserver>::Enqueue(int token, WPARAM wParam, LPARAM lParam) {
    ::EnterCriticalSection(&m_cs);
    // A queue that holds posts already has a worker on its way (the one that drains it goes on until
    // it is empty, and one that takes a post with more behind wakes another): only the first post
    // of a burst wakes a worker, which saves a kernel call per post.
    const bool wake = m_queue.empty();
    m_queue.push_back(PoolItem{token, wParam, lParam});
    ::LeaveCriticalSection(&m_cs);
    if (wake && m_hWork) ::SetEvent(m_hWork);
}

size_t ThreadPoolT<CMsgObserver>::QueuedCount() {
    ::EnterCriticalSection(&m_cs);
    size_t n = m_queue.size();
    ::LeaveCriticalSection(&m_cs);
    return n;
}

// Delivers on the caller's thread, past the queue. The entry is copied so that the callback runs
// without m_cs; an unknown token does nothing.
void ThreadPoolT<CMsgObserver>::Deliver(int token, WPARAM wParam, LPARAM lParam) {
    ::EnterCriticalSection(&m_cs);
    auto it = m_registry.find(token);
    Entry e = it == m_registry.end() ? Entry{nullptr, nullptr} : it->second;
    ::LeaveCriticalSection(&m_cs);
    if (e.pfn) e.pfn(e.pObserver, wParam, lParam);
}

int ThreadPoolT<CMsgObserver>::Run() {
    HANDLE waits[2] = {m_hWork, m_hStop};
    for (;;) {
        // If both events are set, the lower index wins, so work is taken before the stop.
        const DWORD r = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (r != WAIT_OBJECT_0) return 0;  // the stop event (or a wait that failed)
        ThreadRec* self = FindRec(::GetCurrentThreadId());
        if (!self) return 0;
        ::EnterCriticalSection(&m_cs);
        while (!m_queue.empty()) {
            PoolItem item = m_queue.front();
            m_queue.pop_front();
            auto it = m_registry.find(item.nToken);
            if (it == m_registry.end()) continue;  // its last subscriber went
            const Entry e = it->second;
            // More posts wait: let another worker take them while this one delivers.
            if (!m_queue.empty()) ::SetEvent(m_hWork);
            ::EnterCriticalSection(&self->busyLock);
            // Both the busy lock and this entry are taken under m_cs, so Unregister sees a
            // delivery as running or not begun, never in between.
            auto busy = m_busy.emplace(item.nToken, self);
            ::LeaveCriticalSection(&m_cs);
            e.pfn(e.pObserver, item.wParam, item.lParam);
            ::EnterCriticalSection(&m_cs);
            // The entry goes before the busy lock is released, so a waiting Unregister won't find
            // it again.
            m_busy.erase(busy);
            ::LeaveCriticalSection(&self->busyLock);
        }
        ::LeaveCriticalSection(&m_cs);
    }
}

}  // namespace OS

// ---------------------------------------------------------------------------------------------
CMsgHub* CMsgHub::GetInstance() {
    static std::once_flag once;
    static CMsgHub* hub = nullptr;
    std::call_once(once, [] { hub = new CMsgHub; });
    return hub;
}

// One observer serves all callbacks of a message. The write lock keeps Post out until a new
// observer has its token.
bool CMsgHub::Subscribe(int nMsg, HubCallback fn, INT_PTR nUser) {
    if (!fn) return false;
    CWriteGuard g(m_lock);
    auto it = m_observers.find(nMsg);
    if (it != m_observers.end()) {
        it->second->Set(fn, nUser);
        return true;
    }
    CMsgObserver* p = new CMsgObserver(nMsg);
    p->Set(fn, nUser);
    m_observers[nMsg] = p;
    p->SetToken(m_pool.Register(p));
    return true;
}

void CMsgHub::Unsubscribe(int nMsg, HubCallback fn) {
    CWriteGuard g(m_lock);
    auto it = m_observers.find(nMsg);
    if (it == m_observers.end()) return;
    CMsgObserver* p = it->second;
    // This returns once no worker is delivering to the observer, so it can be changed or deleted
    // below. If callbacks remain, it is registered again under a new token.
    m_pool.Unregister(p->GetToken());
    if (p->Remove(fn) > 0) {
        p->SetToken(m_pool.Register(p));
        return;
    }
    delete p;
    m_observers.erase(it);
}

// Only queues the message; the callbacks run later on a worker. Without an observer the message is
// dropped.
void CMsgHub::Post(int nMsg, WPARAM wParam, LPARAM lParam) {
    CReadGuard g(m_lock);
    auto it = m_observers.find(nMsg);
    if (it == m_observers.end()) return;
    m_pool.Enqueue(it->second->GetToken(), wParam, lParam);
}

// An observer is deleted with its last callback, so having one means somebody is subscribed.
bool CMsgHub::HasObserver(int nMsg) {
    CReadGuard g(m_lock);
    return m_observers.count(nMsg) != 0;
}

int CMsgHub::CallbackCount(int nMsg) {
    CReadGuard g(m_lock);
    auto it = m_observers.find(nMsg);
    return it == m_observers.end() ? 0 : it->second->Count();
}
