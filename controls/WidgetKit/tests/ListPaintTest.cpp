// What a 1,000-row list repaints when its owner refills it: only the rows whose texts or bytes
// changed. Prints the paint figures under Wine (a full refresh beside a 10-row update, and a
// 5-second run at 2 changes per row per second with ten refills a second).
#include <stdio.h>

#include <algorithm>
#include <functional>
#include <random>

#include "ListTestKit.h"

namespace {

// Times every paint of the list.
class CTimedList : public CCountingList {
public:
    // One entry in milliseconds for each WM_PAINT, in the order they were painted.
    std::vector<double> paintMs;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_PAINT) return CCountingList::WindowProc(message, wParam, lParam);
        LARGE_INTEGER a, b, f;
        QueryPerformanceCounter(&a);
        LRESULT r = CCountingList::WindowProc(message, wParam, lParam);
        QueryPerformanceCounter(&b);
        QueryPerformanceFrequency(&f);
        // Ticks become milliseconds: 25,000 ticks at 10,000,000 a second are 2.5 ms.
        paintMs.push_back((b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart);
        return r;
    }
};

// The counter has no fixed starting point, so only the difference of two readings means anything.
double NowMs() {
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return c.QuadPart * 1000.0 / f.QuadPart;
}

// Kernel and user time of the calling thread. It is the thread that refills and paints, so the
// figure covers both.
double ThreadCpuMs() {
    FILETIME c, e, k, u;
    GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u);
    // A FILETIME counts steps of 100 ns, 10000 to the millisecond, so 50,000 steps are 5 ms.
    auto ms = [](FILETIME t) { return (((ULONGLONG)t.dwHighDateTime << 32) | t.dwLowDateTime) / 10000.0; };
    return ms(k) + ms(u);
}

// A parent that runs the owner's refill on each tick of its timer.
class CTickHost : public CListHost {
public:
    std::function<void()> tick;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // An empty tick is not called, so a timer message that arrives after the test has cleared
        // it goes to the base class.
        if (message == WM_TIMER && wParam == 1 && tick) {
            tick();
            return 0;
        }
        return CListHost::WindowProc(message, wParam, lParam);
    }
};

// Each test runs twice: with false on a normal list, with true on an owner-data list. SetUp fills
// either with the same 1000 records.
class ListPaintTest : public KrWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        KrWindowTest::SetUp();
        heads_ = TestHeads(false);
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "刷新测试", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 830, 630),
                                   nullptr, 0));
        DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | (GetParam() ? LVS_OWNERDATA : 0);
        ASSERT_TRUE(list_.Create(style, CRect(0, 0, 780, 560), &host_, 1001));
        list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        list_.SetHeadDef(heads_.data(), (int)heads_.size(), sizeof(TestOrder), 2);
        orders_ = MakeOrders(1000);
        list_.SetListDataPiont((char*)orders_.data(), (int)orders_.size());
        // Gets the first paint out of the way, so that the tests do not count rows left over from
        // creating the window.
        list_.UpdateWindow();
        PumpFor(0);
    }
    void TearDown() override {
        list_.DestroyWindow();
        host_.DestroyWindow();
        KrWindowTest::TearDown();
    }
    // Paints what is pending; returns the rows drawn and the time it took.
    std::set<int> Paint(double* ms) {
        list_.paintedRows.clear();
        list_.counting = true;
        double a = NowMs();
        // UpdateWindow sends WM_PAINT straight to the window and returns when it is done, so the
        // time covers the whole paint. With nothing invalid it sends no message, and the set of
        // rows stays empty.
        list_.UpdateWindow();
        *ms = NowMs() - a;
        list_.counting = false;
        return list_.paintedRows;
    }
    const char* Kind() const { return GetParam() ? "owner data" : "normal"; }
    std::vector<KRLISTCTRL_HEAD> heads_;
    std::vector<TestOrder> orders_;
    CTickHost host_;
    CTimedList list_;
};

TEST_P(ListPaintTest, TenChangedRowsRepaintOnlyThoseRows) {
    const int perPage = list_.GetCountPerPage();
    // The rows changed below go up to 14 and include the last row of the page. With at least 16
    // rows the last one is 15 or higher, so the ten rows are all different.
    ASSERT_GT(perPage, 15);
    // A full visible refresh.
    double fullMs = 0;
    list_.Invalidate(FALSE);
    std::set<int> full = Paint(&fullMs);
    EXPECT_GE((int)full.size(), perPage) << "the whole page";

    // Ten scattered rows of the page change.
    std::set<int> changed;
    for (int r : {0, 2, 3, 5, 8, 9, 11, 13, 14, perPage - 1}) {
        orders_[(size_t)r].qty += 1;
        orders_[(size_t)r].price += 0.5;
        changed.insert(r);
    }
    double a = NowMs();
    // The refill is timed apart from the paint: it finds the changes, and the rows are drawn in
    // Paint.
    list_.SetListDataPiont((char*)orders_.data(), (int)orders_.size());
    double fillMs = NowMs() - a;
    double tenMs = 0;
    std::set<int> ten = Paint(&tenMs);
    // The sets must be equal, so a changed row left out fails just as an unchanged row painted
    // does.
    EXPECT_EQ(changed, ten) << "only the changed rows are painted";
    EXPECT_STREQ(std::to_string(orders_[5].qty).c_str(), list_.GetCellText(5, 6));

    // The same bytes again: nothing to paint.
    double noneMs = 0;
    // The owner changes its records in place and passes the same address each time, so the pointer
    // tells the list nothing; it has to compare with what it held before.
    list_.SetListDataPiont((char*)orders_.data(), (int)orders_.size());
    EXPECT_TRUE(Paint(&noneMs).empty());

    // A row off the page changes: nothing on the page is painted.
    orders_[900].qty += 1;
    list_.SetListDataPiont((char*)orders_.data(), (int)orders_.size());
    EXPECT_TRUE(Paint(&noneMs).empty());

    // A new count paints the page again.
    orders_.push_back(MakeOrder(1001));
    // The added record may have moved the vector's memory, so the pointer is taken afresh.
    list_.SetListDataPiont((char*)orders_.data(), (int)orders_.size());
    EXPECT_GE((int)Paint(&noneMs).size(), perPage);
    printf("[paint] %s list, 1000 rows: full visible refresh %.2f ms (%d rows), 10-row update %.2f ms "
           "(%d rows; refill %.2f ms), ratio %.2f\n",
           Kind(), fullMs, (int)full.size(), tenMs, (int)ten.size(), fillMs, fullMs > 0 ? tenMs / fullMs : 0.0);
    list_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Both variants would write the same file name, so only the normal list saves a picture.
    if (!GetParam()) {
        EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, KitScreenshot("WidgetKit-list-1000.png").c_str()));
    }
}

TEST_P(ListPaintTest, FiveSecondsOfTwoChangesPerRowPerSecond) {
    // A fixed seed picks the same rows in every run, which keeps the figures comparable.
    std::mt19937 rng(27);
    // 1000 rows * 2 changes / 10 refills = 200 changes for each refill.
    const int refillsPerSecond = 10, changesPerRefill = 1000 * 2 / refillsPerSecond;
    int refills = 0;
    double fillMs = 0;
    list_.paintMs.clear();
    list_.cellPaints = 0;
    list_.counting = true;
    const double start = NowMs(), cpu0 = ThreadCpuMs();
    // Each timer tick the owner changes 200 rows and refills the list.
    host_.tick = [&] {
        for (int i = 0; i < changesPerRefill; ++i) {
            // Rows are drawn with repeats, so one tick can touch a few less than 200 different
            // rows.
            TestOrder& o = orders_[rng() % orders_.size()];
            o.price += 0.01;
            o.qty += 1;
        }
        double a = NowMs();
        list_.SetListDataPiont((char*)orders_.data(), (int)orders_.size());
        fillMs += NowMs() - a;
        ++refills;
    };
    // Timer 1 is the one CTickHost answers, here every 100 ms. At best that makes about 50 refills
    // in the run.
    UINT_PTR timer = host_.SetTimer(1, 1000 / refillsPerSecond);
    ASSERT_NE(0u, timer);
    // Ends after five seconds of wall time; the 10000 is just the upper limit of the wait.
    PumpUntil([&] { return NowMs() - start >= 5000; }, 10000);
    host_.KillTimer(1);
    // KillTimer leaves a timer message that is already queued, and the lambda refers to locals of
    // this test, so it must be gone before the test returns.
    host_.tick = nullptr;
    const double wall = NowMs() - start, cpu = ThreadCpuMs() - cpu0;
    list_.counting = false;
    std::vector<double> ms = list_.paintMs;
    std::sort(ms.begin(), ms.end());
    // With 200 paints the index is 198, with 50 it is 49, the slowest one. The empty case is split
    // off first because size() - 1 would wrap round.
    const double p99 = ms.empty() ? 0 : ms[std::min(ms.size() - 1, (size_t)(ms.size() * 0.99))];
    printf("[paint] %s list, 5 s at 2 changes/row/s, %d refills: %.1f paints/s, %.0f cell paints/s, p99 paint %.2f ms, "
           "UI thread CPU %.1f%% of one core, refills %.2f ms each\n",
           Kind(), refills, ms.size() * 1000.0 / wall, list_.cellPaints * 1000.0 / wall, p99, 100.0 * cpu / wall, refills ? fillMs / refills : 0.0);
    // Well below the 50 that are possible, to leave room for a slow machine.
    EXPECT_GE(refills, 20) << "the owner kept refilling";
    EXPECT_FALSE(ms.empty());
}

INSTANTIATE_TEST_SUITE_P(Fills, ListPaintTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "OwnerData" : "Normal"; });

}  // namespace
