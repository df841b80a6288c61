// The ETF desk's task worker (one table of scripts on a fake clock), thread pool, message-loop
// thread and reader/writer lock.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EtfDataTestClock.h"
#include "KrEtfThreads.h"

namespace {

// The tests use n both as the name in the call log and as a switch: a negative n goes only to
// lastMarker, and 1 can block its handler.
struct Task {
    int n;
};

// Records every hook call as "t<id>@<tick>" or "k<n>@<tick>"; negative tasks are markers.
class ScriptedWorker : public OS::TaskThread<Task> {
public:
    // Guards calls, which the worker appends to while the test thread copies it.
    std::mutex m;
    std::vector<std::string> calls;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> lastMarker{0};
    // slowTimer, taskFromTimer and blockTask are plain fields that the worker's hooks read, so set
    // them before Start.
    int slowTimer = -1;          // its first call moves the clock on by a second
    int taskFromTimer = -1;      // its calls add task 9
    HANDLE blockTask = nullptr;  // task 1 waits for this event
    void OnTimerHook(int id) override {
        Enter();
        Log("t", id);
        // Runs after Log, so the slow call is still stamped with the tick it fired at. Clearing
        // slowTimer limits the jump to one call. With period 300, the clock goes from 300 to 1300,
        // which makes the periods due at 600, 900 and 1200 all late: three calls at 1300.
        if (id == slowTimer) {
            slowTimer = -1;
            EtfFakeClock::Tick() += 1000;
        }
        if (id == taskFromTimer) AddTask(Task{9});
        --inside;
    }
    void OnTaskHook(Task& t) override {
        Enter();
        // Markers stay out of calls, so the expected lists hold only what the script itself
        // caused.
        if (t.n < 0) lastMarker = t.n;
        else Log("k", t.n);
        // The limit lets the worker go on by itself if a failed assertion means the event is never
        // set.
        if (t.n == 1 && blockTask) ::WaitForSingleObject(blockTask, 5000);
        --inside;
    }
    // Every timer due now has fired and what its handlers queued has run: markers, each added after
    // the one before ran (a task a timer queued lands before the third at the latest).
    bool Settle(int& marker) {
        for (int i = 0; i < 3; ++i) {
            // The counter goes on falling across calls (-1, -2, -3, then -4 and so on), so a wait
            // can't be satisfied by a marker from an earlier Settle. Restarting it on the same
            // worker would break that.
            const int want = --marker;
            AddTask(Task{want});
            if (!EtfWaitFor([&] { return lastMarker.load() == want; }, 5000)) return false;
        }
        return true;
    }
    // Returns a copy made under the lock, so a test may compare it while the worker is still
    // logging.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> g(m);
        return calls;
    }

private:
    void Enter() {
        // A result above 1 means another hook has entered and not yet reached its --inside, so two
        // handlers ran at the same time.
        if (++inside > 1) ++overlaps;
    }
    void Log(const char* kind, int v) {
        std::lock_guard<std::mutex> g(m);
        calls.push_back(kind + std::to_string(v) + "@" + std::to_string(EtfFakeClock::Tick().load()));
    }
};

class EtfThreads : public ::testing::Test {
protected:
    void SetUp() override { EtfFakeClock::Install(0); }
    void TearDown() override { EtfFakeClock::Remove(); }
};

TEST_F(EtfThreads, TaskWorkerScripts) {
    enum Op { Arm, Remove, AddTaskOp, Advance };
    // Arm takes the timer id in a and the period in b; Remove takes the id and AddTaskOp the task
    // number in a; Advance takes the ticks to add in a.
    struct Step {
        Op op;
        long long a, b;
    };
    // Example of re-arming: timer 3 is armed at 0 for 200 and again at 100, so nothing fires at
    // 200 and it fires at 300. In the wrap script the clock starts from 4294967040 and the second
    // of three steps of 128 lands on 4294967296, exactly 2^32, so ticks cut to 32 bits would fail
    // there.
    struct Script {
        const char* name;
        std::vector<Step> steps;
        int slowTimer, taskFromTimer;
        std::vector<std::string> want;
    } scripts[] = {
        {"re-armed timer fires once, from the second arming",
         {{Arm, 3, 200}, {Advance, 100, 0}, {Arm, 3, 200}, {Advance, 100, 0}, {Advance, 100, 0}, {Advance, 99, 0}},
         -1, -1, {"t3@300"}},
        {"a slow handler's missed periods fire back to back",
         {{Arm, 7, 300}, {Advance, 300, 0}, {Advance, 100, 0}},
         7, -1, {"t7@300", "t7@1300", "t7@1300", "t7@1300"}},
        {"removing an unarmed id changes nothing",
         {{Arm, 1, 100}, {Remove, 2, 0}, {Advance, 100, 0}, {Remove, 1, 0}, {Advance, 100, 0}},
         -1, -1, {"t1@100"}},
        {"tasks run first in, first out",
         {{AddTaskOp, 1, 0}, {AddTaskOp, 2, 0}, {AddTaskOp, 3, 0}, {Advance, 0, 0}},
         -1, -1, {"k1@0", "k2@0", "k3@0"}},
        {"a task added by a timer runs after the timers that are due",
         {{Arm, 4, 100}, {Arm, 5, 100}, {Advance, 100, 0}},
         -1, 4, {"t4@100", "t5@100", "k9@100"}},
        {"periods run from the due time, past the 32-bit tick wrap",
         {{Advance, 0xFFFFFF00u, 0}, {Arm, 6, 0x80}, {Advance, 0x80, 0}, {Advance, 0x80, 0}, {Advance, 0x80, 0}},
         -1, -1, {"t6@4294967168", "t6@4294967296", "t6@4294967424"}},
    };
    for (Script& s : scripts) {
        SCOPED_TRACE(s.name);
        // SetUp runs once for the whole table, so each script has to put the clock back to 0
        // before its worker is made.
        EtfFakeClock::Tick() = 0;
        ScriptedWorker w;
        w.slowTimer = s.slowTimer;
        w.taskFromTimer = s.taskFromTimer;
        ASSERT_TRUE(w.Start());
        int marker = 0;
        for (const Step& st : s.steps) {
            switch (st.op) {
                // AddTimer wants the period first and the id second, the reverse of the order in a
                // step.
                case Arm: w.AddTimer((UINT)st.b, (int)st.a); break;
                case Remove: w.RemoveTimer((int)st.a); break;
                // Adding doesn't wait for the task to run. A script with tasks therefore ends in
                // an Advance, if only by 0, whose Settle lets the queue drain before the calls are
                // compared.
                case AddTaskOp: w.AddTask(Task{(int)st.a}); break;
                case Advance:
                    EtfFakeClock::Tick() += (ULONGLONG)st.a;
                    // Adding to the fake tick signals nobody, so the worker has to be woken to
                    // look at its timers again.
                    w.Wake();
                    // Without this wait the next step could move the clock before a handler logs,
                    // and the call would carry a later tick.
                    ASSERT_TRUE(w.Settle(marker));
                    break;
            }
        }
        EXPECT_EQ(s.want, w.Calls());
        EXPECT_EQ(0, w.overlaps.load());
        EXPECT_TRUE(w.Stop(200));  // ends by itself, well within its limit
    }
}

TEST_F(EtfThreads, StopDropsTasksKeepsTimersAndStartFiresThemAgain) {
    ScriptedWorker w;
    w.blockTask = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Armed before Start, so this also covers a timer added while no thread is running.
    w.AddTimer(100, 2);
    ASSERT_TRUE(w.Start());
    w.AddTask(Task{1});  // blocks the worker
    // Task 1 is logged just before it waits, so one call means the worker is held in that handler
    // and tasks 2 and 3 will stay queued.
    ASSERT_TRUE(EtfWaitFor([&] { return w.Calls().size() == 1; }));
    w.AddTask(Task{2});
    w.AddTask(Task{3});
    bool ended = false;
    // Stop waits for the worker, which is itself waiting for blockTask, so it runs on another
    // thread while this one sets the event.
    std::thread stopper([&] { ended = w.Stop(200); });
    // Setting the event before the stop flag is up could let the worker take task 2 first.
    ASSERT_TRUE(EtfWaitFor([&] { return w.IsStopping(); }));
    ::SetEvent(w.blockTask);  // the handler returns; the worker sees the stop flag
    // ended is a plain bool, so it may be read only after the join.
    stopper.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(0u, w.TaskCount());
    EXPECT_EQ(1u, w.TimerCount());
    EXPECT_EQ((std::vector<std::string>{"k1@0"}), w.Calls());

    // A stopped worker drops what is queued; its timer fires again after Start.
    w.AddTask(Task{4});
    EXPECT_TRUE(w.Stop(200));
    EXPECT_EQ(0u, w.TaskCount());
    ASSERT_TRUE(w.Start());
    // Starting at 0 is right here because no marker has run on this worker yet.
    int marker = 0;
    EtfFakeClock::Tick() += 100;
    w.Wake();
    ASSERT_TRUE(w.Settle(marker));
    // The missing k4 shows that the task queued while stopped didn't survive the second Stop.
    EXPECT_EQ((std::vector<std::string>{"k1@0", "t2@100"}), w.Calls());
    EXPECT_TRUE(w.Stop(200));
    ::CloseHandle(w.blockTask);
}

// A worker whose handlers are its owner's member functions.
class WorkerOwner {
public:
    std::atomic<int> tasks{0}, sum{0}, timers{0};
    void OnTask(Task& t) {
        // The sum is updated before the count, so whoever sees tasks at 2 also sees both numbers
        // added: 5 + 7 = 12.
        sum += t.n;
        ++tasks;
    }
    // Adds the id instead of counting calls: 9 means timer 9 fired once, and a second firing would
    // give 18.
    void OnTimer(int id) { timers += id; }
};

TEST_F(EtfThreads, OwnerBoundWorkerCallsItsOwner) {
    WorkerOwner owner;
    OS::TaskThreadT<WorkerOwner, Task> w(&owner, &WorkerOwner::OnTask, &WorkerOwner::OnTimer);
    ASSERT_TRUE(w.Start());
    w.AddTask(Task{5});
    w.AddTask(Task{7});
    w.AddTimer(50, 9);
    EtfFakeClock::Tick() += 50;
    w.Wake();
    ASSERT_TRUE(EtfWaitFor([&] { return owner.tasks.load() == 2 && owner.timers.load() == 9; }));
    EXPECT_EQ(12, owner.sum.load());
    EXPECT_TRUE(w.Stop(200));
    OS::TaskThreadT<WorkerOwner, Task> unbound;  // no owner: the hooks do nothing
    ASSERT_TRUE(unbound.Start());
    unbound.AddTask(Task{1});
    EXPECT_TRUE(unbound.Stop(200));
}

class CountingPool : public OS::ThreadPool {
public:
    std::atomic<int> running{0};
    std::atomic<int> found{0};
    int Run() override {
        ++running;
        if (FindRec(::GetCurrentThreadId())) ++found;
        ::WaitForSingleObject(m_hStop, INFINITE);
        // Reached only after the stop event is set, so running falls back to 0 only when every Run
        // has got past its wait.
        --running;
        return 0;
    }
};

TEST_F(EtfThreads, PoolStartsItsCountAndStopJoinsThemAll) {
    // A count of 0 asks for one thread more than the processors (2 gives 3, 5 gives 6); a count
    // above 0 is taken as it is.
    struct Case {
        int processors, count, want;
    } cases[] = {{2, 0, 3}, {5, 0, 6}, {2, 2, 2}, {2, 1, 1}};
    for (const Case& c : cases) {
        CountingPool pool;
        pool.SetProcessorCount(c.processors);
        ASSERT_TRUE(pool.Start(c.count));
        EXPECT_EQ(c.want, pool.GetThreadCount());
        ASSERT_TRUE(EtfWaitFor([&] { return pool.running.load() == c.want; }));
        EXPECT_EQ(c.want, pool.found.load());
        EXPECT_TRUE(pool.Stop(2000));
        EXPECT_EQ(0, pool.running.load());  // joined, not left behind
        EXPECT_EQ(0, pool.GetThreadCount());
    }
}

class EchoLoop : public CUIThread {
public:
    std::atomic<int> seen{0};
    std::atomic<int> inits{0}, exits{0};
    int OnInit() override {
        ++inits;
        return CUIThread::OnInit();
    }
    int OnExit() override {
        ++exits;
        return CUIThread::OnExit();
    }
    int PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_APP + 5) {
            ++seen;
            return 1;
        }
        return 0;
    }
};

TEST_F(EtfThreads, MessageLoopOffersMessagesAndStopsInTime) {
    EchoLoop loop;
    ASSERT_TRUE(loop.Start());
    // Read straight after Start with no waiting, so Start must not return before OnInit has run.
    EXPECT_EQ(1, loop.inits.load());
    // PostThreadMessage fails for a thread that has no message queue yet, so the queue too must
    // exist by the time Start returns.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(::PostThreadMessageA(loop.GetThreadId(), WM_APP + 5, 0, 0));
    ASSERT_TRUE(EtfWaitFor([&] { return loop.seen.load() == 3; }));
    EXPECT_TRUE(loop.Stop(200));
    EXPECT_EQ(1, loop.exits.load());
    EXPECT_FALSE(loop.IsRunning());
}

std::vector<std::string> g_misuse;
// The handler is passed without any context, so what it records goes to a global list.
void RecordMisuse(const char* what) { g_misuse.push_back(what); }

TEST_F(EtfThreads, RWLockReadersWritersAndReentry) {
    CRWLock lock;
    std::atomic<int> phase{0};
    std::atomic<bool> writerIn{false};
    // One event per reader lets them leave one at a time, which is how the test sees the writer
    // still kept out by the last one.
    HANDLE release1 = ::CreateEventA(nullptr, TRUE, FALSE, nullptr), release2 = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE releaseW = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto reader = [&](HANDLE release) {
        lock.ReadLock();
        ++phase;
        ::WaitForSingleObject(release, 5000);
        lock.ReadUnlock();
    };
    std::thread r1(reader, release1), r2(reader, release2);
    ASSERT_TRUE(EtfWaitFor([&] { return phase.load() == 2; }));
    EXPECT_EQ(2, lock.ReaderCount());  // two readers inside together
    std::thread w([&] {
        lock.WriteLock();
        writerIn = true;
        ::WaitForSingleObject(releaseW, 5000);
        lock.WriteUnlock();
    });
    // The try below proves something only once the writer is queued; before that, a third reader
    // would be let in.
    ASSERT_TRUE(EtfWaitFor([&] { return lock.WritersWaiting() == 1; }));
    EXPECT_FALSE(lock.TryReadLock());  // the waiting writer holds new readers back
    ::SetEvent(release1);
    ASSERT_TRUE(EtfWaitFor([&] { return lock.ReaderCount() == 1; }));
    EXPECT_FALSE(writerIn.load());  // still one reader inside
    ::SetEvent(release2);
    ASSERT_TRUE(EtfWaitFor([&] { return writerIn.load(); }));
    EXPECT_FALSE(lock.TryReadLock());  // the writer excludes readers
    ::SetEvent(releaseW);
    w.join();
    r1.join();
    r2.join();
    ASSERT_TRUE(lock.TryReadLock());
    lock.ReadUnlock();

    // The write holder reads (counted) and writes again.
    ASSERT_TRUE(lock.WriteLock());
    ASSERT_TRUE(lock.ReadLock());
    ASSERT_TRUE(lock.ReadLock());
    EXPECT_EQ(2, lock.ReaderCount());
    // A nested write lock needs its own unlock: after the first WriteUnlock the thread still holds
    // the lock, and only the last one, after both reads are released, frees it.
    ASSERT_TRUE(lock.WriteLock());
    lock.WriteUnlock();
    EXPECT_TRUE(lock.IsWriteHolder());
    lock.ReadUnlock();
    lock.ReadUnlock();
    lock.WriteUnlock();
    EXPECT_FALSE(lock.IsWriteHolder());
    EXPECT_EQ(0, lock.ReaderCount());

    // A reader asking to write is told so at once instead of waiting for itself.
    g_misuse.clear();
    // The handler is shared by all locks, so the old one is kept and put back for later tests.
    CRWLock::MisuseHandler old = CRWLock::SetMisuseHandler(&RecordMisuse);
    ASSERT_TRUE(lock.ReadLock());
    // First of three reports; the extra ReadUnlock and the WriteUnlock without a lock are the
    // others. The reader count must end at 0, not at -1.
    EXPECT_FALSE(lock.WriteLock());
    lock.ReadUnlock();
    lock.ReadUnlock();  // one too many
    lock.WriteUnlock();  // never taken
    CRWLock::SetMisuseHandler(old);
    EXPECT_EQ(3u, g_misuse.size());
    EXPECT_EQ(0, lock.ReaderCount());
    for (HANDLE h : {release1, release2, releaseW}) ::CloseHandle(h);
}

TEST_F(EtfThreads, RWLockNeverShowsAHalfWrittenPair) {
    CRWLock lock;
    // Plain variables on purpose: only the lock keeps them equal for readers.
    long long a = 0, b = 0;
    std::atomic<int> torn{0}, writes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while the threads start; the rest is
        // shared by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1250; ++i) {
                // About one turn in four writes, shifted by t so that the threads don't all write
                // on the same turn. Over 8 threads of 1250 turns that makes 2500 writes and 7500
                // reads.
                if ((i + t) % 4 == 0) {
                    CWriteGuard g(lock);
                    a = a + 1;
                    ::SwitchToThread();  // give a reader the chance to look in between
                    b = b + 1;
                    ++writes;
                } else {
                    CReadGuard g(lock);
                    if (a != b) ++torn;
                }
            }
        });
    }
    // After the joins a and b can be read without the lock.
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(0, torn.load());
    // Catches lost updates: two writers inside together could both store the same a + 1, leaving a
    // below the number of writes.
    EXPECT_EQ(writes.load(), a);
    EXPECT_EQ(a, b);
}

}  // namespace
