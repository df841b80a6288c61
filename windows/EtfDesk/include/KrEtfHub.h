// KrEtfHub.h - the ETF desk's in-process publish and subscribe hub. The data layer announces
// changes by message id and asks for work; subscribers receive each post on one of the hub's two
// delivery threads, never on the poster's thread. Parameters are pointer-sized end to end.
//
// Message ids, their payloads and who posts them (kinds 0-4: 0 cancellable orders 110304, 1 today's
// orders 110303, 2 fills 110306, 3 positions 110302, 4 funds 110301):
//   10088 MSG_ETF_QUOTES      market manager, the basket's snapshots replaced      0, 0
//   10089 MSG_REQ_TRADE_DATA  main window, start-up and pane refresh               kind 0-4, 0
//   10090 MSG_TRADE_DATA      trade manager, an answer of a kind stored            kind 0-4, 0
//   10091 MSG_SAVE_DATA       fee table (0 or 1: that market's fees), trade        0/1 fees, other: own orders, 0
//                             manager after an order answer (3)
//   10092 MSG_TRADE_LOG       CTradeLog::Output                                    const char* time, const char* line
//   10093 MSG_ORDER_ANSWER    trade manager, an answer to the last single order    const char* code, 1 accepted / 0 error
//   10094 MSG_STOCK_QUOTE     market manager, a snapshot of another code           const snapshot* (324 bytes), 1002
// The pointed texts stay valid as long as their owners keep them: trade log lines for the module's
// life, the single-order code until the next single order, the snapshot until the next one.
#pragma once
#include <windows.h>

#include <deque>
#include <map>

#include "KrEtfThreads.h"

enum {
    MSG_ETF_QUOTES = 10088,
    MSG_REQ_TRADE_DATA = 10089,
    MSG_TRADE_DATA = 10090,
    MSG_SAVE_DATA = 10091,
    MSG_TRADE_LOG = 10092,
    MSG_ORDER_ANSWER = 10093,
    MSG_STOCK_QUOTE = 10094,
};

// A subscriber: (message id, wParam, lParam, the user value given when subscribing); the result is
// not used. Runs on a delivery thread; it must not unsubscribe its own id (it would wait for itself).
typedef int (*HubCallback)(int nMsg, WPARAM wParam, LPARAM lParam, INT_PTR nUser);

// The subscribers of one id.
class CMsgObserver {
public:
    explicit CMsgObserver(int nMsg) : m_nMsg(nMsg), m_nToken(0) {}
    int GetMsg() const { return m_nMsg; }
    int GetToken() const { return m_nToken; }
    void SetToken(int token) { m_nToken = token; }
    // Sets the callback's user value (adds it when new).
    void Set(HubCallback fn, INT_PTR nUser);
    // Removes it; returns how many are left.
    int Remove(HubCallback fn);
    int Count();
    // Calls every callback in address order under the read lock.
    static void Dispatch(CMsgObserver* pObserver, WPARAM wParam, LPARAM lParam);

private:
    int m_nMsg;
    int m_nToken;
    CRWLock m_lock;
    std::map<HubCallback, INT_PTR> m_callbacks;
};

struct PoolItem {
    int nToken;
    WPARAM wParam;
    LPARAM lParam;
};

namespace OS {

template <class Observer>
class ThreadPoolT;

// The hub's delivery pool: a registry of tokens, a queue of posts and the map of deliveries in
// progress, all under one critical section.
template <>
class ThreadPoolT<CMsgObserver> : public ThreadPool {
public:
    typedef void (*Dispatcher)(CMsgObserver*, WPARAM, LPARAM);
    ThreadPoolT();
    ~ThreadPoolT() override;
    bool Start(int count) override;
    // Waits for the running deliveries (however long they run), then closes the work event.
    bool Stop(int ms) override;
    int Run() override;
    // Delivers at once on the calling thread (the module itself never calls it).
    virtual void Deliver(int token, WPARAM wParam, LPARAM lParam);

    int Register(CMsgObserver* pObserver);
    // Removes the token once no delivery to it is in progress.
    void Unregister(int token);
    void Enqueue(int token, WPARAM wParam, LPARAM lParam);
    size_t QueuedCount();
    // The process's token counter (tests set it to reach the wrap).
    static void SetTokenCounter(int value);

private:
    struct Entry {
        CMsgObserver* pObserver;
        Dispatcher pfn;
    };
    CRITICAL_SECTION m_cs;
    HANDLE m_hWork;
    std::map<int, Entry> m_registry;
    std::deque<PoolItem> m_queue;
    std::multimap<int, ThreadRec*> m_busy;
};

}  // namespace OS

class CMsgHub {
public:
    // The process's hub, made on first use; it lives until the process ends.
    static CMsgHub* GetInstance();

    bool Subscribe(int nMsg, HubCallback fn, INT_PTR nUser);
    // Returns once no delivery to the id is in progress.
    void Unsubscribe(int nMsg, HubCallback fn);
    // Dropped when the id has no subscriber.
    void Post(int nMsg, WPARAM wParam, LPARAM lParam);

    // The delivery threads (the main window starts two and stops them when it closes).
    bool Start(int count) { return m_pool.Start(count); }
    bool Stop() { return m_pool.Stop(INFINITE); }
    OS::ThreadPoolT<CMsgObserver>& GetPool() { return m_pool; }
    bool HasObserver(int nMsg);
    int CallbackCount(int nMsg);

private:
    CMsgHub() {}
    CRWLock m_lock;
    std::map<int, CMsgObserver*> m_observers;
    OS::ThreadPoolT<CMsgObserver> m_pool;
};
