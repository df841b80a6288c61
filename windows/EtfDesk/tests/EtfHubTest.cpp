// The ETF desk's message hub: dropped posts, subscriptions, unsubscribing during a delivery, queued
// items of a removed id, the token wrap, 64-bit payloads, Stop waiting for a callback, two workers.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "EtfDataTestClock.h"
#include "KrEtfHub.h"

namespace {

// Drives the one shared hub with posts from the test thread while its workers call Record or
// Other, which append what arrived to g_got under g_m. A delivery of kBlockMsg parks on g_block,
// so a test can hold a worker inside a callback, look at the hub meanwhile and then release it.
// The fixture starts two workers before a test and removes subscriptions and workers after it,
// because the same hub instance serves the next one. The token test works on a pool of its own.
struct Got {
    int msg;
    WPARAM w;
    LPARAM l;
    INT_PTR user;
};
std::mutex g_m;
std::vector<Got> g_got;
HANDLE g_block = nullptr;     // deliveries of kBlockMsg wait on it
std::atomic<int> g_inBlock{0};
std::atomic<int> g_maxInBlock{0};
const int kBlockMsg = 10094;

int Record(int msg, WPARAM w, LPARAM l, INT_PTR user) {
    if (msg == kBlockMsg && g_block) {
        // Counted in before the wait and out after it, so g_inBlock at 2 means two workers are
        // parked here at the same moment. The wait ends after 5000 ms at the latest, so a failed
        // test cannot hold a worker for good.
        const int now = ++g_inBlock;
        for (int seen = g_maxInBlock.load(); now > seen && !g_maxInBlock.compare_exchange_weak(seen, now);) {
        }
        ::WaitForSingleObject(g_block, 5000);
        --g_inBlock;
    }
    std::lock_guard<std::mutex> g(g_m);
    g_got.push_back(Got{msg, w, l, user});
    return 0;
}
// Shifts the id by 1000, so a recorded entry shows which callback ran.
int Other(int msg, WPARAM w, LPARAM l, INT_PTR user) { return Record(msg + 1000, w, l, user); }

size_t GotCount() {
    std::lock_guard<std::mutex> g(g_m);
    return g_got.size();
}
std::vector<Got> GotAll() {
    std::lock_guard<std::mutex> g(g_m);
    return g_got;
}

class EtfHub : public ::testing::Test {
protected:
    CMsgHub* hub = CMsgHub::GetInstance();
    void SetUp() override {
        g_got.clear();
        // Manual reset: one SetEvent frees all waiting deliveries and lets later ones pass
        // straight through.
        g_block = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        g_inBlock = 0;
        g_maxInBlock = 0;
        ASSERT_TRUE(hub->Start(2));
    }
    void TearDown() override {
        ::SetEvent(g_block);
        // The event has to be set before this loop, because Unsubscribe waits for a delivery in
        // progress. The handle is closed after Stop, when no worker can still be waiting on it.
        for (int id = MSG_ETF_QUOTES; id <= MSG_STOCK_QUOTE; ++id) {
            hub->Unsubscribe(id, &Record);
            hub->Unsubscribe(id, &Other);
        }
        hub->Stop();
        ::CloseHandle(g_block);
        g_block = nullptr;
    }
};

TEST_F(EtfHub, PostsWithoutObserverAreDroppedAndSubscriptionsKeepOneEntry) {
    hub->Post(MSG_TRADE_DATA, 2, 0);
    EXPECT_FALSE(hub->HasObserver(MSG_TRADE_DATA));
    EXPECT_EQ(0u, hub->GetPool().QueuedCount());

    ASSERT_FALSE(hub->Subscribe(MSG_TRADE_DATA, nullptr, 1));
    ASSERT_TRUE(hub->Subscribe(MSG_TRADE_DATA, &Record, 11));
    // The same callback again replaces the user value 11 with 22 and adds no second entry, so one
    // post gives one delivery.
    ASSERT_TRUE(hub->Subscribe(MSG_TRADE_DATA, &Record, 22));
    EXPECT_EQ(1, hub->CallbackCount(MSG_TRADE_DATA));
    hub->Post(MSG_TRADE_DATA, 3, 0);
    ASSERT_TRUE(EtfWaitFor([] { return GotCount() == 1; }));
    EXPECT_EQ(22, GotAll()[0].user);  // the second user value
    EXPECT_EQ(3u, GotAll()[0].w);
    hub->Unsubscribe(MSG_TRADE_DATA, &Record);
    EXPECT_FALSE(hub->HasObserver(MSG_TRADE_DATA));
    hub->Unsubscribe(MSG_TRADE_DATA, &Record);  // nothing left: nothing happens
}

TEST_F(EtfHub, PointerSizedPayloadsArriveWhole) {
    ASSERT_TRUE(hub->Subscribe(MSG_TRADE_LOG, &Record, (INT_PTR)0x1234567890ABLL));
    // Both payloads need more than 32 bits: cut to 32 and widened again, either would come back as
    // 0x12345678. l also has its top bit set, so it is negative as an LPARAM.
    const WPARAM w = (WPARAM)0x00007FF612345678ULL;
    const LPARAM l = (LPARAM)0xFFFFF80012345678ULL;
    hub->Post(MSG_TRADE_LOG, w, l);
    ASSERT_TRUE(EtfWaitFor([] { return GotCount() == 1; }));
    const Got g = GotAll()[0];
    EXPECT_EQ(MSG_TRADE_LOG, g.msg);
    EXPECT_EQ(w, g.w);
    EXPECT_EQ(l, g.l);
    EXPECT_EQ((INT_PTR)0x1234567890ABLL, g.user);
}

TEST_F(EtfHub, TwoWorkersDeliverAtOnceAndUnsubscribeWaitsForTheDelivery) {
    ASSERT_TRUE(hub->Subscribe(kBlockMsg, &Record, 0));
    hub->Post(kBlockMsg, 1, 0);
    hub->Post(kBlockMsg, 2, 0);
    ASSERT_TRUE(EtfWaitFor([] { return g_inBlock.load() == 2; }));  // both workers inside at once

    std::atomic<bool> returned{false};
    std::atomic<int> runningAtReturn{-1};
    std::thread t([&] {
        hub->Unsubscribe(kBlockMsg, &Record);
        // Sampled right after Unsubscribe returns, so a callback still inside its wait would show
        // as a count above 0.
        runningAtReturn = g_inBlock.load();
        returned = true;
    });
    EXPECT_FALSE(EtfWaitFor([&] { return returned.load(); }, 200));  // still delivering: no return
    ::SetEvent(g_block);
    t.join();
    EXPECT_EQ(0, runningAtReturn.load());  // both deliveries had ended
    EXPECT_FALSE(hub->HasObserver(kBlockMsg));
    EXPECT_EQ(2u, GotCount());
}

TEST_F(EtfHub, QueuedItemsOfARemovedIdAreDroppedAndTheOnesBehindDelivered) {
    hub->Stop();
    ASSERT_TRUE(hub->Start(1));  // one worker, kept busy by a blocked delivery
    ASSERT_TRUE(hub->Subscribe(kBlockMsg, &Record, 0));
    ASSERT_TRUE(hub->Subscribe(MSG_TRADE_DATA, &Record, 0));
    ASSERT_TRUE(hub->Subscribe(MSG_ETF_QUOTES, &Other, 0));
    hub->Post(kBlockMsg, 1, 0);
    ASSERT_TRUE(EtfWaitFor([] { return g_inBlock.load() == 1; }));
    hub->Post(MSG_TRADE_DATA, 3, 0);
    hub->Post(MSG_TRADE_DATA, 4, 0);
    hub->Post(MSG_ETF_QUOTES, 5, 0);
    // The blocked item has already left the queue, which leaves two of MSG_TRADE_DATA and one of
    // MSG_ETF_QUOTES.
    EXPECT_EQ(3u, hub->GetPool().QueuedCount());
    hub->Unsubscribe(MSG_TRADE_DATA, &Record);
    ::SetEvent(g_block);
    ASSERT_TRUE(EtfWaitFor([] { return GotCount() == 2; }));
    ASSERT_TRUE(EtfWaitFor([&] { return hub->GetPool().QueuedCount() == 0; }));
    const std::vector<Got> got = GotAll();
    // A single worker takes the items in order, so positions can be checked: the blocked one
    // first, then the one posted as 5, with 3 and 4 gone.
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(kBlockMsg, got[0].msg);
    EXPECT_EQ(MSG_ETF_QUOTES + 1000, got[1].msg);
    EXPECT_EQ(5u, got[1].w);
}

TEST_F(EtfHub, StopWaitsForARunningCallback) {
    ASSERT_TRUE(hub->Subscribe(kBlockMsg, &Record, 0));
    hub->Post(kBlockMsg, 1, 0);
    ASSERT_TRUE(EtfWaitFor([] { return g_inBlock.load() == 1; }));
    std::atomic<bool> returned{false};
    std::atomic<int> runningAtReturn{-1};
    std::thread t([&] {
        hub->Stop();
        runningAtReturn = g_inBlock.load();
        returned = true;
    });
    EXPECT_FALSE(EtfWaitFor([&] { return returned.load(); }, 200));
    ::SetEvent(g_block);
    t.join();
    EXPECT_EQ(0, runningAtReturn.load());
    EXPECT_EQ(1u, GotCount());
    EXPECT_EQ(0, hub->GetPool().GetThreadCount());
}

TEST_F(EtfHub, TokenCounterSkipsZeroAndTokensInUse) {
    OS::ThreadPoolT<CMsgObserver> pool;
    CMsgObserver a(1), b(2), c(3);
    struct Case {
        int counter;
        int want;
    } cases[] = {{-1, 1}, {-2, -1}, {41, 42}};
    for (const Case& k : cases) {
        // Register tries the value after the counter: -1 leads to 0, which is skipped, giving 1,
        // while -2 gives -1, so negative tokens are allowed.
        OS::ThreadPoolT<CMsgObserver>::SetTokenCounter(k.counter);
        const int token = pool.Register(&a);
        EXPECT_EQ(k.want, token) << k.counter;
        pool.Unregister(token);
    }
    OS::ThreadPoolT<CMsgObserver>::SetTokenCounter(-1);
    EXPECT_EQ(1, pool.Register(&a));
    OS::ThreadPoolT<CMsgObserver>::SetTokenCounter(-1);
    EXPECT_EQ(2, pool.Register(&b));  // 0 skipped, 1 in use
    // From 0 the candidates 1 and 2 are still held by a and b, so c gets 3.
    OS::ThreadPoolT<CMsgObserver>::SetTokenCounter(0);
    EXPECT_EQ(3, pool.Register(&c));
}

}  // namespace
