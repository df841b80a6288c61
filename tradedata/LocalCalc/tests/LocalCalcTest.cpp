// The library as the trade data layer uses it: what OnSetCalcData takes, a worker pass run on the test
// thread, what is handed back through the registered routine, and the workers' cadence.
#include "KrAfx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "CalcRows.h"
#include "KrLocalCalc.h"
#include "KrPath.h"
#include "KrWindowHub.h"

using namespace calc_rows;

namespace {

// One call of the registered routine, with the rows copied out. othersNull records whether r2 to
// r5 were all null.
struct Back {
  HWND wnd;
  int msg;
  __KR_AnsHead_Normal head;
  std::vector<char> rows;
  bool othersNull;
};

// Guards g_backs: Receive runs on a worker's thread when the workers are released and on the test
// thread when a test runs the pass itself.
std::mutex g_lock;
std::vector<Back> g_backs;
HANDLE g_backEvent = nullptr;

// Stands in for the trade data layer's routine. It copies the rows before overwriting them, as the
// bytes belong to this call only for its duration.
int Receive(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r1, char* r2, char* r3, char* r4, char* r5) {
  Back b{wnd, msg, *head, {}, !r2 && !r3 && !r4 && !r5};
  const size_t bytes = static_cast<size_t>(head->nItemCount[0]) * static_cast<size_t>(head->nItemSize[0]);
  b.rows.assign(r1, r1 + bytes);
  std::memset(r1, 0x5A, bytes);  // the rows are the library's own until the call returns
  {
    std::lock_guard<std::mutex> l(g_lock);
    g_backs.push_back(b);
  }
  // Signalled after the entry is stored and the lock released, so a test woken by the event finds
  // the hand-back in g_backs.
  SetEvent(g_backEvent);
  return 0;
}

// Swaps the list out, so each call returns only what came back since the one before.
std::vector<Back> TakeBacks() {
  std::lock_guard<std::mutex> l(g_lock);
  std::vector<Back> out;
  out.swap(g_backs);
  return out;
}

// Hands an answer to the library as the trade data layer does, freeing its own copy at once.
template <class R>
int Hand(int funNo, int msg, const std::vector<R>& rows) {
  KR_CalcItem item = Answer(funNo, msg, rows);
  // This buffer dies when Hand returns, before a pass run later by the test, so the pass can only
  // work from what the library copied while queueing.
  std::vector<char> copy = item.rows[0];
  __KR_AnsHead_Normal head = item.head;
  return OnSetCalcData(msg, &head, copy.empty() ? nullptr : copy.data(), nullptr, nullptr, nullptr, nullptr);
}

// The library lives as long as the process and keeps calculators and base flags per message id, so
// they outlast a test. Each test therefore uses ids of its own (101 to 112, 200 and 201, 250, 300
// and 301, 400); a new test needs unused ones, or it starts with bases already held.
class LocalCalcTest : public ::testing::Test {
protected:
  // The T+0 list the library reads once, when the routine is first registered.
  static std::string T0File() {
    CString folder;
    if (KR_OnGetConfigPath(folder) != 0) return std::string();
    return KrPathJoin(std::string(static_cast<LPCSTR>(folder)), "T+0code.txt");
  }
  static void SetUpTestSuite() {
    // Auto-reset: one successful wait uses up the signal, so the next wait needs a new hand-back.
    g_backEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const std::string t0 = T0File();
    ASSERT_FALSE(t0.empty());
    FILE* f = std::fopen(t0.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fputs("begin\r\n{\r\nSH511880   货币ETF\r\n}\r\nend\r\n", f);
    std::fclose(f);
    // Held before the routine is registered, because registration starts the worker threads and
    // they would otherwise take answers the tests want to process themselves.
    KR_LocalCalcHoldWorkers(1);
    ASSERT_EQ(0, KR_CLTREQDATA_SetCalcDataCallBackFun(&Receive));
    // With the file gone, a second registration that read the list again would find nothing, and
    // the T+0 test below would fail.
    std::remove(t0.c_str());
    ASSERT_EQ(0, KR_CLTREQDATA_SetCalcDataCallBackFun(&Receive));  // a second registration keeps the list
  }
  void SetUp() override {
    KR_LocalCalcHoldWorkers(1);
    // The two passes drain what an earlier test left queued. What they hand back is then dropped
    // and the event cleared, in that order, so that nothing old reaches the new test.
    KR_LocalCalcRunPass(KR_CALC_STOCK);
    KR_LocalCalcRunPass(KR_CALC_OPTION);
    TakeBacks();
    ResetEvent(g_backEvent);
  }
};

}  // namespace

// No pass runs here, so no stock base is ever held and the stock functions answer -1 although they
// are queued. 140302 answers 0 without any base. Worker 0 marks functions that go into neither
// queue.
TEST_F(LocalCalcTest, WhatOnSetCalcDataTakes) {
  EXPECT_EQ(-1, OnSetCalcData(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  struct Case {
    int funNo, result, worker;
  } cases[] = {
      {110302, -1, KR_CALC_STOCK},  {110303, -1, KR_CALC_STOCK},  {110304, -1, KR_CALC_STOCK},
      {110306, -1, KR_CALC_STOCK},  {140302, 0, KR_CALC_OPTION},  {140304, -1, KR_CALC_OPTION},
      {140306, -1, KR_CALC_OPTION}, {140505, -1, KR_CALC_OPTION}, {140303, -1, 0},
      {110305, -1, 0},              {130302, -1, 0},              {130306, -1, 0},
  };
  int msg = 100;
  for (const Case& c : cases) {
    // Earlier cases stay queued, so each case is measured against the lengths just before it.
    const int stock = KR_LocalCalcQueued(KR_CALC_STOCK), option = KR_LocalCalcQueued(KR_CALC_OPTION);
    EXPECT_EQ(c.result, Hand<CKRStockAnsFun0302>(c.funNo, ++msg, {})) << c.funNo;
    EXPECT_EQ(stock + (c.worker == KR_CALC_STOCK), KR_LocalCalcQueued(KR_CALC_STOCK)) << c.funNo;
    EXPECT_EQ(option + (c.worker == KR_CALC_OPTION), KR_LocalCalcQueued(KR_CALC_OPTION)) << c.funNo;
  }
}

TEST_F(LocalCalcTest, StockHoldingsAndOrdersAreTakenOnceTheirBaseIsHeld) {
  const int msg = 200;
  EXPECT_EQ(-1, Hand(110302, msg, std::vector<CKRStockAnsFun0302>{Hold("600000", 1000, 1000)}));
  EXPECT_EQ(-1, Hand(110302, msg, std::vector<CKRStockAnsFun0302>{}));  // the worker has not run yet
  // The base flags change only in a pass, after the calculator has processed the item. Hence the
  // second holdings answer above still got -1, and the same call below gets 0.
  EXPECT_EQ(2, KR_LocalCalcRunPass(KR_CALC_STOCK));
  EXPECT_EQ(0, Hand(110302, msg, std::vector<CKRStockAnsFun0302>{}));
  EXPECT_EQ(-1, Hand(110303, msg, std::vector<CKRStockAnsFun0303>{}));
  EXPECT_EQ(-1, Hand(110302, msg + 1, std::vector<CKRStockAnsFun0302>{}));  // another server
  KR_LocalCalcRunPass(KR_CALC_STOCK);
  EXPECT_EQ(0, Hand(110303, msg, std::vector<CKRStockAnsFun0303>{}));
  EXPECT_EQ(0, Hand(110302, msg + 1, std::vector<CKRStockAnsFun0302>{}));

  // A sell in the new cancellable list goes back as orders, then holdings, to the server of the base.
  Hand(110304, msg, std::vector<CKRStockAnsFun0304>{});
  // The empty list before it is the base, so this order counts as new. It freezes 300 of the 1000
  // sellable shares, which leaves 700.
  Hand(110304, msg, std::vector<CKRStockAnsFun0304>{StkOrder("600000", 2, 300, "O1")});
  KR_LocalCalcRunPass(KR_CALC_STOCK);
  const std::vector<Back> backs = TakeBacks();
  // Nothing was taken out since SetUp, so exactly two also shows that the passes which loaded the
  // bases handed nothing back.
  ASSERT_EQ(2u, backs.size());
  EXPECT_EQ(110303, +backs[0].head.nFunNo);
  EXPECT_EQ(318, +backs[0].head.nItemSize[0]);
  EXPECT_EQ(110302, +backs[1].head.nFunNo);
  EXPECT_EQ(msg, backs[1].msg);
  ASSERT_EQ(237u, backs[1].rows.size());
  CKRStockAnsFun0302 h;
  std::memcpy(&h, backs[1].rows.data(), sizeof h);
  EXPECT_EQ(300, +h.llFrozen);
  EXPECT_EQ(700, +h.llSellable);
}

TEST_F(LocalCalcTest, BuysOfCodesOnTheT0ListAreSellableAtOnce) {
  const int msg = 250;
  // Both stocks start alike and get the same buy of 100; only 511880 is on the list written by
  // SetUpTestSuite. Holdings become 1100 for both, while sellable goes from 500 to 600 for 511880
  // and stays 500 for 600000.
  Hand(110302, msg, std::vector<CKRStockAnsFun0302>{Hold("511880", 1000, 500), Hold("600000", 1000, 500)});
  Hand(110303, msg, std::vector<CKRStockAnsFun0303>{});
  Hand(110306, msg, std::vector<CKRStockAnsFun0306>{});
  Hand(110306, msg, std::vector<CKRStockAnsFun0306>{StkFill("511880", 1, 100, 1000, "O1", "F1"),
                                                    StkFill("600000", 1, 100, 1000, "O2", "F2")});
  KR_LocalCalcRunPass(KR_CALC_STOCK);
  const std::vector<Back> backs = TakeBacks();
  ASSERT_EQ(2u, backs.size());
  ASSERT_EQ(2u * 237u, backs[1].rows.size());
  CKRStockAnsFun0302 h[2];
  std::memcpy(h, backs[1].rows.data(), sizeof h);
  EXPECT_EQ(1100, +h[0].llHolding);
  EXPECT_EQ(600, +h[0].llSellable);  // on the list
  EXPECT_EQ(1100, +h[1].llHolding);
  EXPECT_EQ(500, +h[1].llSellable);
}

TEST_F(LocalCalcTest, OptionHoldingsGoBackAfterYesterdayWithTheServerHead) {
  const int msg = 300;
  EXPECT_EQ(0, Hand<CKROptionAnsFun0302>(140302, msg, {}));
  Hand(140306, msg, std::vector<CKROptionAnsFun0306>{OptFill("10000001", 1, '0', 10, 1200, "F1")});
  EXPECT_EQ(2, KR_LocalCalcRunPass(KR_CALC_OPTION));
  // The fill is kept but nothing goes back until yesterday's holdings arrive, as there is no
  // position to apply it to.
  EXPECT_TRUE(TakeBacks().empty());
  Hand(140505, msg, std::vector<CKROptionAnsFun0505>{Yesterday("10000001", '0', 10, 1000)});
  KR_LocalCalcRunPass(KR_CALC_OPTION);
  std::vector<Back> backs = TakeBacks();
  ASSERT_EQ(1u, backs.size());
  const Back& b = backs[0];
  EXPECT_EQ(nullptr, b.wnd);
  EXPECT_EQ(msg, b.msg);
  EXPECT_TRUE(b.othersNull);
  EXPECT_EQ(140302, +b.head.nFunNo);
  EXPECT_EQ(KR_SERVICE_TRADE, +b.head.nServiceType);
  EXPECT_EQ(1, +b.head.nItemGroups);
  EXPECT_EQ(1, +b.head.nItemCount[0]);
  EXPECT_EQ(359, +b.head.nItemSize[0]);
  EXPECT_EQ(0, +b.head.nResult);
  CKROptionAnsFun0302 row;
  ASSERT_EQ(sizeof row, b.rows.size());
  std::memcpy(&row, b.rows.data(), sizeof row);
  // 10 held from yesterday plus 10 opened today make 20, and the cost is their average: (10 * 1000
  // + 10 * 1200) / 20 = 1100.
  EXPECT_EQ(20, +row.llTotalPosition);
  EXPECT_EQ(1100, +row.llCostPrice);

  // A server that never answered the holdings query: the hand-back names no server.
  Hand(140505, msg + 1, std::vector<CKROptionAnsFun0505>{Yesterday("10000001", '0', 10, 1000)});
  KR_LocalCalcRunPass(KR_CALC_OPTION);
  backs = TakeBacks();
  ASSERT_EQ(1u, backs.size());
  EXPECT_EQ(-1, backs[0].msg);
}

TEST_F(LocalCalcTest, WorkersPassEvery500Ms) {
  const int msg = 400;
  const std::vector<CKROptionAnsFun0505> y{Yesterday("10000001", '0', 10, 1000)};
  KR_LocalCalcHoldWorkers(0);
  Hand(140505, msg, y);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_backEvent, 5000));
  const ULONGLONG first = GetTickCount64();
  // A pass is counted as it begins, so the one that made the first hand-back is already included
  // and the second answer needs at least one more.
  const int passes = KR_LocalCalcThreadPasses(KR_CALC_OPTION);
  Hand(140505, msg, y);  // a second yesterday's answer rebuilds and goes back again, on the next pass
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_backEvent, 5000));
  const ULONGLONG gap = GetTickCount64() - first;
  KR_LocalCalcHoldWorkers(1);
  // The second answer waits for the next 500 ms wake-up. The lower bound leaves room for timer and
  // scheduling jitter, the upper one for a busy machine.
  EXPECT_GE(gap, 400u);
  EXPECT_LT(gap, 2000u);
  EXPECT_GE(KR_LocalCalcThreadPasses(KR_CALC_OPTION), passes + 1);
  EXPECT_EQ(2u, TakeBacks().size());
}
