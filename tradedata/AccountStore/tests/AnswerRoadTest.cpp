// The trade layer's answer road, fed with crafted answers through the receive callback, and the whole
// way over the test peer: a stock server logs in, a window hears of its answer and fetches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "AccountTestKit.h"
#include "AnswerProbe.h"
#include "AnswerPolicy.h"
#include "KrAfx.h"
#include "KrAnsPack.h"
#include "KrPostedHeads.h"
#include "KrTestPeer.h"
#include "KrWindowTest.h"
#include "TradeRecStockOrder.h"
#include "ToolBox.h"
#include "WireScriptKit.h"

namespace {


// A server that records the window-less answers routed to it.
class RouteServer : public CTradeServeStock {
public:
  explicit RouteServer(int id) : CTradeServeStock(id, new RecordingLink()) {}
  // Runs on a dispatch thread while the test thread polls Funs(), so both lock mx. Only numbers
  // are taken out of the pack; no pointer into it is kept past the return.
  void OnMaintainAnswer(KR_struAnsPack* pack) override {
    std::lock_guard<std::mutex> lock(mx);
    funNos.push_back(pack->pHead->nFunNo);
    counts.push_back(pack->pHead->nItemCount[0]);
  }
  // Returns a copy made under the lock, so a test can index it while further answers arrive.
  std::vector<int> Funs() {
    std::lock_guard<std::mutex> lock(mx);
    return funNos;
  }
  std::mutex mx;
  std::vector<int> funNos, counts;
};

// One answer as the transport would hand it over: the head, and for each of up to five groups the
// bytes of its rows. Feed passes an empty string as a null pointer.
struct Crafted {
  __KR_AnsHead_Normal head;
  std::string rows[5];
};

// Fills every row with the fill character and then marks its first byte with the row number. {{2,
// 210}} with 'a' gives 420 bytes: '0' at 0, 'a' at 1, '1' at 210. Byte 0 thus tells the row and
// byte 1 the answer it came from. Takes at most five groups, and a group with rows needs a row
// size of at least 1, or the mark has no place.
Crafted MakeAnswer(int service, int funNo, __int64 packId, std::vector<std::pair<int, int>> groups, char fill = 'r') {
  Crafted a;
  std::memset(&a.head, 0, sizeof a.head);
  a.head.nHeadSize = 205;
  a.head.nServiceType = service;
  a.head.nFunNo = funNo;
  a.head.nPackId = packId;
  a.head.nItemGroups = static_cast<int>(groups.size());
  for (size_t g = 0; g < groups.size(); ++g) {
    a.head.nItemCount[g] = groups[g].first;
    a.head.nItemSize[g] = groups[g].second;
    a.rows[g].assign(static_cast<size_t>(groups[g].first) * groups[g].second, fill);
    for (int r = 0; r < groups[g].first; ++r) a.rows[g][static_cast<size_t>(r) * groups[g].second] = static_cast<char>('0' + r);
  }
  return a;
}

// Calls the receive callback directly on the test's thread. With a window, msg is the message to
// post to it; with a null window the tests pass the server id there. The speed tests alter and
// feed the same Crafted again at once, so the callback must be finished with these buffers when it
// returns.
int Feed(HWND wnd, int msg, Crafted& a) {
  char* rows[5];
  for (int g = 0; g < 5; ++g) rows[g] = a.rows[g].empty() ? nullptr : &a.rows[g][0];
  return OnRecvTradeAnswer(wnd, msg, &a.head, rows[0], rows[1], rows[2], rows[3], rows[4]);
}

// The clock of the expiry test: FakeTick hands it out while the hook is installed, so time moves
// only when the test adds to it.
volatile ULONGLONG g_tick = 0;
ULONGLONG FakeTick() { return g_tick; }

class AnswerRoadTest : public KrWindowTest {
protected:
  // The dispatch threads are started for each test, after the store has been reset, so every test
  // begins with running threads and no servers of the test before.
  void SetUp() override {
    KrWindowTest::SetUp();
    KR_ResetAccountStore();
    StartTradeAnsDispatchThreads();
  }
  // The hand-off function and the three switches are not part of the fixture object and would
  // outlive it: left on, they would take 140302 answers away from the servers of a later test.
  void TearDown() override {
    KR_ResetAccountStore();
    KR_SetCalcHandOff(nullptr);
    for (int k : {KRZIVERAV_STOCK, KRZIVERAV_OPTION, KRZIVERAV_FUTURE}) KR_SetSelfCalcSwitch(k, 0);
    KrWindowTest::TearDown();
  }
  // Holds the dispatch threads while answers are fed, so that they meet in one batch.
  void Hold() { KR_StopTradeAnsDispatch(5000); }
  // The assertion leaves only this helper, not the test that called it; if the threads did not
  // start, the test goes on and fails at its next wait for an answer.
  void Release() { ASSERT_EQ(0, StartTradeAnsDispatchThreads()); }
};

// Checks the two lookups the road decides by: the five row sizes kept for a function, and whether
// a second answer under the same pack id is added or replaces the first. The two are separate:
// 990000 and 123456 both have no sizes, yet the first replaces and the second, a number known
// nowhere, appends.
TEST_F(AnswerRoadTest, PolicyTableIsSortedAndAnswersTheRowSizesAndRepeatRule) {
  EXPECT_TRUE(KR_TradeRowSizeTableSorted());
  struct {
    int funNo;
    std::vector<int> sizes;  // empty: not in the table
    int appends;
  } cases[] = {
      {110100, {244, 119, 4, 0, 0}, 0}, {130100, {249, 119, 4, 0, 0}, 0}, {140506, {48, 32772, 481, 0, 0}, 0},
      {100003, {0, 0, 0, 0, 0}, 0},     {110200, {216, 0, 0, 0, 0}, 1},   {140200, {210, 0, 0, 0, 0}, 1},
      {130120, {32816, 0, 0, 0, 0}, 1}, {140302, {359, 0, 0, 0, 0}, 0},   {999999, {145, 0, 0, 0, 0}, 0},
      {990000, {}, 0},                  {990001, {}, 0},                  {140201, {172, 0, 0, 0, 0}, 1},
      {140322, {291, 0, 0, 0, 0}, 0},   {140515, {754, 0, 0, 0, 0}, 1},   {123456, {}, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.funNo);
    const KR_TradeRowSizes* t = KR_FindTradeRowSizes(c.funNo);
    if (c.sizes.empty()) {
      EXPECT_EQ(nullptr, t);
    } else {
      ASSERT_NE(nullptr, t);
      EXPECT_EQ(c.sizes, std::vector<int>(t->sizes, t->sizes + 5));
    }
    EXPECT_EQ(c.appends, AppendsRepeatedAnswers(c.funNo));
  }
  // The queue follows from the service and from whether a window is given. 2000000 and 5000000
  // share queue 0 without a window and queue 1 with one; 3000000 has queue 4 either way. The
  // marker answers of the tests below rest on this: a 2000000 marker can only prove that a 5000000
  // answer has passed because both wait in the same queue.
  struct {
    int service;
    bool wnd;
    int queue;
  } queues[] = {{2000000, false, 0}, {5000000, false, 0}, {2000000, true, 1}, {5000000, true, 1},
                {1000000, false, 2}, {1000000, true, 3}, {3000000, false, 4}, {3000000, true, 4}};
  for (auto& q : queues) EXPECT_EQ(q.queue, KR_TradeAnsQueueOf(q.service, q.wnd)) << q.service << " " << q.wnd;
}

// Follows one login through its life: cut on arrival, stored, announced by a single message,
// fetched group by group and released with the last group. Then come two answers that have nothing
// to copy out.
TEST_F(AnswerRoadTest, WindowAnswersAreCutStoredAnnouncedOnceAndFetched) {
  CAnswerProbe w;
  ASSERT_TRUE(w.Create());
  const int base = KR_GetPostedAnsHeadCount();
  // A login whose shareholder rows arrive 120 bytes wide and whose third set has 16-byte rows.
  Crafted login = MakeAnswer(2000000, 110100, 501, {{1, 250}, {2, 120}, {3, 16}});
  ASSERT_EQ(0, Feed(w.m_hWnd, 1825, login));
  // The announcement is a posted message, which reaches the window only while the thread that owns
  // it pumps. A plain WaitUntil here would sleep until its deadline.
  ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == 1; }));
  const __KR_AnsHead_Normal& h = w.heads[0];
  EXPECT_EQ(1825, w.lparams[0]) << "the message id again as lParam";
  EXPECT_EQ((std::vector<int>{244, 119, 4, 0, 0}), std::vector<int>(h.nItemSize, h.nItemSize + 5));
  EXPECT_EQ(base, KR_GetPostedAnsHeadCount()) << "the registered copy went after the window handled it";

  // h refers into w.heads, which may move its elements when the next answer is added, so the
  // fetches go by a copy and h is not used after the next Feed.
  __KR_AnsHead_Normal copy = h;
  char* buf = nullptr;
  int count = -1;
  // Group numbers run from 0 to 4. The refused fetch of group 5 must not count towards the release
  // either, as the fetches after it still find the answer.
  EXPECT_EQ(-1, GetStoredAnsData(5, &copy, buf, count, 0));
  // The groups are fetched as 2, 1, 0 to show that the order is free. Cut rows lie close together:
  // the mark of row 1 was sent at byte 16 and is now at byte 4.
  ASSERT_EQ(0, GetStoredAnsData(2, &copy, buf, count, 0));
  EXPECT_EQ(3, count);
  EXPECT_EQ('0', buf[0]);
  EXPECT_EQ('1', buf[4]) << "16-byte rows cut to 4";
  ASSERT_EQ(0, GetStoredAnsData(1, &copy, buf, count, 0));
  ASSERT_EQ(2, count);
  // Row 1 began at byte 120 of what was sent and begins at byte 119 of what was kept; a cut that
  // took the first 238 bytes in one piece would fail here.
  EXPECT_EQ(std::string(login.rows[1].data() + 120, 119), std::string(buf + 119, 119)) << "each row's first 119 bytes";
  EXPECT_EQ(1, KR_TradeAnsStoredCount());
  ASSERT_EQ(0, GetStoredAnsData(0, &copy, buf, count, 0));
  EXPECT_EQ(1, count);
  EXPECT_EQ(login.rows[0].substr(0, 244), std::string(buf, 244)) << "250-byte rows cut to 244";
  EXPECT_EQ(0, KR_TradeAnsStoredCount()) << "released once every kept group was fetched";
  // -2 says that nothing is stored under this head, which differs from a stored answer without
  // rows: that one gives 0 and a count of 0. The count is set to 0 in both cases.
  EXPECT_EQ(-2, GetStoredAnsData(0, &copy, buf, count, 0));
  EXPECT_EQ(0, count);
  delete[] buf;

  // A null buffer with room enough: nothing copied, the group counts as fetched.
  Crafted fee = MakeAnswer(2000000, 100003, 502, {{2, 30}});
  Crafted q = MakeAnswer(2000000, 140301, 503, {{1, 138}});
  ASSERT_EQ(0, Feed(w.m_hWnd, 1825, fee));
  ASSERT_EQ(0, Feed(w.m_hWnd, 1825, q));
  ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == 3; }));
  EXPECT_EQ(0, w.heads[1].nItemSize[0]) << "100003 keeps no rows";
  copy = w.heads[2];
  buf = nullptr;
  // A count that no answer here has, so that the 0 checked below must have been written by the
  // fetch.
  count = 9;
  EXPECT_EQ(0, GetStoredAnsData(0, &copy, buf, count, 1000));
  EXPECT_EQ(0, count);
  EXPECT_EQ(nullptr, buf);
  copy = w.heads[1];
  EXPECT_EQ(0, GetStoredAnsData(0, &copy, buf, count, 0)) << "nothing to fetch, still stored until fetched";
  EXPECT_EQ(0, KR_TradeAnsStoredCount());
  w.DestroyWindow();
}

// In each case two real rows of 220 bytes are handed over and only the numbers in the head are
// changed, so the head alone decides. The window must still get its message, or it would wait for
// an answer that never comes. With nine groups claimed, the road must stop at the five it has
// places for.
TEST_F(AnswerRoadTest, AnswersWhoseCountsDoNotFitKeepNoRows) {
  CAnswerProbe w;
  ASSERT_TRUE(w.Create());
  struct {
    const char* name;
    int groups, count, size;
  } cases[] = {
      {"no item groups, rows given", 0, 2, 220},
      {"a negative count", 1, -3, 220},
      {"a row size of 0", 1, 2, 0},
      {"a negative row size", 1, 2, -8},
      {"more groups than there are, none with rows", 9, 0, 220},
  };
  __int64 pack = 1500;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.heads.clear();
    Crafted a = MakeAnswer(2000000, 150001, ++pack, {{2, 220}});
    // Written over the true 1, 2 and 220 after the rows were built, so the pointer passed for
    // group 0 stays valid whatever the head claims.
    a.head.nItemGroups = c.groups;
    a.head.nItemCount[0] = c.count;
    a.head.nItemSize[0] = c.size;
    ASSERT_EQ(0, Feed(w.m_hWnd, 1825, a));
    ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == 1; }));
    __KR_AnsHead_Normal copy = w.heads[0];
    char* buf = nullptr;
    int count = 9;
    ASSERT_EQ(0, GetStoredAnsData(0, &copy, buf, count, 0));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, buf);
    EXPECT_EQ(0, KR_TradeAnsStoredCount()) << "nothing was left to fetch";
  }
  w.DestroyWindow();
}

// The first answer has two rows filled with 'a', the second one row filled with 'b', both under
// one pack id. Appending gives 2 + 1 = 3 rows that begin with 'a'; replacing leaves the single 'b'
// row. Either way the window hears of the pair once.
TEST_F(AnswerRoadTest, RepeatedPartsAppendOrReplaceByFunction) {
  CAnswerProbe w;
  ASSERT_TRUE(w.Create());
  struct {
    const char* name;
    int funNo, size;
    // True: both parts are queued before the dispatch threads run and meet there. False: the
    // window has already been told of the first part, so the second has to find the stored answer.
    bool oneBatch;
    int expectRows;
    char firstRowMark;  // the fill of the first row fetched
  } cases[] = {
      {"two parts of an order in one batch", 140200, 210, true, 3, 'a'},
      {"a later part of an announced order", 140200, 210, false, 3, 'a'},
      {"two answers of a position query in one batch", 140302, 359, true, 1, 'b'},
  };
  int pack = 700;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.heads.clear();
    // A pack id for each case, so that no part can join an answer of the case before.
    ++pack;
    Crafted first = MakeAnswer(2000000, c.funNo, pack, {{2, c.size}}, 'a');
    Crafted second = MakeAnswer(2000000, c.funNo, pack, {{1, c.size}}, 'b');
    if (c.oneBatch) Hold();
    ASSERT_EQ(0, Feed(w.m_hWnd, 1825, first));
    if (!c.oneBatch) {
      ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == 1; }));
    }
    ASSERT_EQ(0, Feed(w.m_hWnd, 1825, second));
    if (c.oneBatch) Release();
    // A marker answer behind them on the same queue: a second announcement would come before its own.
    Crafted marker = MakeAnswer(2000000, 140301, 100000 + pack, {{1, 138}});
    ASSERT_EQ(0, Feed(w.m_hWnd, 1825, marker));
    ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == 2; }));
    EXPECT_EQ(100000 + pack, w.heads[1].nPackId) << "one announcement per answer";
    // In the second case this head was copied before the later part was fed, yet the fetch gives 3
    // rows: the count comes from the store and not from the head the window holds.
    __KR_AnsHead_Normal copy = w.heads[0];
    char* buf = nullptr;
    int count = 0;
    ASSERT_EQ(0, GetStoredAnsData(0, &copy, buf, count, 0));
    EXPECT_EQ(c.expectRows, count);
    // Byte 0 holds the row number, which is '0' for both answers; byte 1 is the first that tells
    // 'a' from 'b'.
    EXPECT_EQ(c.firstRowMark, buf[1]);
    copy = w.heads[1];
    // The marker is fetched only to release it, so that it does not stay in the store.
    ASSERT_EQ(0, GetStoredAnsData(0, &copy, buf, count, 0));
    delete[] buf;
  }
  w.DestroyWindow();
}

// Each row of an order request that the server refused without rows (its failure names the function, no
// rows) is a message of its own to the window, however close the refusals came: in one batch, or the second
// before the window fetched the first. The window counts one row for each; its head fetches nothing.
TEST_F(AnswerRoadTest, EachRowOfAnOrderRefusedWithoutRowsIsAMessageOfItsOwn) {
  CAnswerProbe w;
  ASSERT_TRUE(w.Create());
  int pack = 800;
  for (const bool oneBatch : {true, false}) {
    SCOPED_TRACE(oneBatch ? "in one batch" : "the second before the window fetched the first");
    w.heads.clear();
    ++pack;
    // Same pack id and same function, and 140200 appends: with rows these two would be joined into
    // one answer with one message. What must keep them apart is that they have none.
    Crafted refused[2] = {MakeAnswer(2000000, 140200, pack, {}), MakeAnswer(2000000, 140200, pack, {})};
    for (Crafted& r : refused) {
      r.head.nResult = -150;
      std::snprintf(r.head.szResult, sizeof r.head.szResult, "%s", "委托请求格式错误");
    }
    if (oneBatch) Hold();
    ASSERT_EQ(0, Feed(w.m_hWnd, 1825, refused[0]));
    if (!oneBatch) ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == 1; }));
    ASSERT_EQ(0, Feed(w.m_hWnd, 1825, refused[1]));
    if (oneBatch) Release();
    Crafted marker = MakeAnswer(2000000, 140301, 100000 + pack, {{1, 138}});
    ASSERT_EQ(0, Feed(w.m_hWnd, 1825, marker));
    // Waits for the marker to come last instead of for three heads, so that a missing or an extra
    // message ends the wait too and shows up in the count below, with the list of what came.
    ASSERT_TRUE(PumpUntil([&] { return !w.heads.empty() && w.heads.back().nPackId == 100000 + pack; }));
    std::string told;
    for (const __KR_AnsHead_Normal& h : w.heads)
      told += " " + std::to_string(static_cast<__int64>(h.nPackId)) + "/" + std::to_string(static_cast<int>(h.nResult));
    ASSERT_EQ(3u, w.heads.size()) << "one message for each refused row, then the marker's:" << told;
    for (int i = 0; i < 2; ++i) {
      __KR_AnsHead_Normal copy = w.heads[i];
      EXPECT_EQ(pack, static_cast<int>(copy.nPackId));
      EXPECT_EQ(140200, static_cast<int>(copy.nFunNo));
      EXPECT_EQ(-150, static_cast<int>(copy.nResult));
      char* buf = nullptr;
      int count = 9;
      // A refusal without rows is announced but not stored, so the window must take the result
      // from the head itself.
      EXPECT_EQ(-2, GetStoredAnsData(0, &copy, buf, count, 0)) << "nothing stored for a refusal without rows";
      EXPECT_EQ(0, count);
      delete[] buf;
    }
    __KR_AnsHead_Normal copy = w.heads[2];
    char* buf = nullptr;
    int count = 0;
    ASSERT_EQ(0, GetStoredAnsData(0, &copy, buf, count, 0));
    delete[] buf;
    EXPECT_EQ(0, KR_TradeAnsStoredCount());
  }
  w.DestroyWindow();
}

// An answer without a window goes to the server whose id came as msg, unless the option switch is
// on and the local calculation takes it first. Each case feeds one answer and a marker, then reads
// from the server's list whether the answer came before the marker.
TEST_F(AnswerRoadTest, WindowlessAnswersGoToTheirServerOrToTheLocalCalculation) {
  auto server = std::make_shared<RouteServer>(5);
  ASSERT_TRUE(KR_RegisterServer(5, server));
  // Static because the hand-off is a plain function pointer: the lambda can capture nothing, so it
  // reaches the result and the counter only this way.
  static int s_calcResult = 0;
  static volatile long s_calcCalls = 0;
  KR_SetCalcHandOff([](int msg, char* head, char*, char*, char*, char*, char*) {
    // Counts a call only when the message carries server id 5 and the head can be read at byte 8.
    // The return value decides what follows: with 0 the answer is taken and the server does not
    // see it, with -1 it is queued for the server as well.
    if (msg == 5 && KR_ReadInt32At(head, 8) > 0) InterlockedIncrement(&s_calcCalls);
    return s_calcResult;
  });
  struct {
    const char* name;
    int service, funNo, msg;
    int optionSwitch, calcResult;
    bool delivered;
    long calcCalls;
  } cases[] = {
      {"a query answer reaches its server", 2000000, 140303, 5, 0, 0, true, 0},
      {"an unknown server drops the answer", 2000000, 140303, 6, 0, 0, false, 0},
      {"switch off: no hand-off", 2000000, 140302, 5, 0, 0, true, 0},
      {"taken by the local calculation", 2000000, 140302, 5, 1, 0, false, 1},
      {"refused by the local calculation, queued as well", 2000000, 140302, 5, 1, -1, true, 1},
      {"not a number of the switch", 2000000, 140303, 5, 1, 0, true, 0},
      {"a balance answer is not handed off", 5000000, 140302, 5, 1, 0, true, 0},
  };
  __int64 pack = 900;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    KR_SetSelfCalcSwitch(KRZIVERAV_OPTION, c.optionSwitch);
    s_calcResult = c.calcResult;
    // Can be set back here because the case before ended with its marker at the server, so none of
    // its answers is still on the way to the hand-off.
    s_calcCalls = 0;
    const size_t before = server->Funs().size();
    Crafted a = MakeAnswer(c.service, c.funNo, ++pack, {{1, 8}});
    ASSERT_EQ(0, Feed(nullptr, c.msg, a));
    // A marker answer behind it on the same queue tells when the dispatch has passed.
    Crafted marker = MakeAnswer(2000000, 999000, ++pack, {{1, 180}});
    // The marker goes to server 5 even when the answer went to 6, since it is the queue that
    // orders them, not the server.
    ASSERT_EQ(0, Feed(nullptr, 5, marker));
    ASSERT_TRUE(WaitUntil([&] { auto f = server->Funs(); return f.size() > before && f.back() == 999000; }, 5000));
    std::vector<int> f = server->Funs();
    // Two new entries are the answer and its marker. One entry is the marker alone: the answer was
    // dropped or taken by the calculation.
    const bool delivered = f.size() - before == 2;
    EXPECT_EQ(c.delivered, delivered);
    if (delivered) {
      EXPECT_EQ(c.funNo, f[f.size() - 2]);
    }
    EXPECT_EQ(c.calcCalls, s_calcCalls);
  }
  // Without a head there is nothing to route by; the callback answers -1.
  EXPECT_EQ(-1, OnRecvTradeAnswer(nullptr, 5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// Two ways an answer can end without being fetched: its window is gone when the message is posted,
// or the window takes only some of the groups and the rest grows old.
TEST_F(AnswerRoadTest, AnswersOfGoneWindowsAndStaleAnswersAreFreed) {
  // Set before the hook goes in, so that no thread reads a clock of 0 first.
  g_tick = 5000000;
  KR_TickHookFun previous = KRComBaseTool_SetTickHook(FakeTick);
  {
    CAnswerProbe gone;
    ASSERT_TRUE(gone.Create());
    // Kept aside because DestroyWindow clears m_hWnd, and the answer has to name a window that no
    // longer exists.
    HWND h = gone.m_hWnd;
    gone.DestroyWindow();
    Crafted a = MakeAnswer(2000000, 110101, 1201, {{1, 220}});
    ASSERT_EQ(0, Feed(h, 1825, a));
    // The store is also empty while the answer still waits in its queue, so the queue has to run
    // empty first; the wait on the store alone could end before anything was dispatched.
    ASSERT_TRUE(WaitUntil([] { return KR_TradeAnsQueuedCount() == 0; }, 5000));
    ASSERT_TRUE(WaitUntil([] { return KR_TradeAnsStoredCount() == 0; }, 5000)) << "the failed post freed it";
    __KR_AnsHead_Normal head = a.head;
    char* buf = nullptr;
    int count = 0;
    EXPECT_EQ(-2, GetStoredAnsData(0, &head, buf, count, 0));
  }
  CAnswerProbe w;
  ASSERT_TRUE(w.Create());
  Crafted login = MakeAnswer(2000000, 110100, 1202, {{1, 244}, {1, 119}});
  ASSERT_EQ(0, Feed(w.m_hWnd, 1825, login));
  ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == 1; }));
  __KR_AnsHead_Normal copy = w.heads[0];
  char* buf = nullptr;
  int count = 0;
  // Only group 0 is taken. Group 1 keeps the answer in the store, which leaves the purge something
  // to judge.
  ASSERT_EQ(0, GetStoredAnsData(0, &copy, buf, count, 0));
  EXPECT_EQ(0, KR_PurgeTradeAnsStored()) << "young: kept";
  // The clock goes from 5000000 to 5300001, one millisecond more than five minutes after the
  // answer came.
  g_tick += 300001;
  EXPECT_EQ(1, KR_PurgeTradeAnsStored()) << "never fully fetched: freed after the expiry";
  EXPECT_EQ(-2, GetStoredAnsData(1, &copy, buf, count, 0));
  delete[] buf;
  KRComBaseTool_SetTickHook(previous);
  w.DestroyWindow();
}

// The whole road of a login answer whose shareholder rows a server sends as wide as the client's record,
// one byte wider or one byte narrower, uncompressed and compressed: from a scripted server through the
// transport into this layer and to the window. Each reaches the window once, its shareholder rows cut or
// padded to 119 bytes and the head copy saying 119; or, where the codec cannot read the frame, as a failure
// result the window sees at once (the login does not wait for its time-out), and a log line names it.
TEST_F(AnswerRoadTest, LoginAnswersOfEveryShareholderRowWidthReachTheWindowCutOrAsAFailure) {
  using namespace widthcase;
  LogCapture log(3102);
  Script script;
  CKR_ReqDataApi api;
  // Set before the connect, so that an answer can never arrive on a link that has no receiver.
  api.KR_CLTREQDATA_SetRecvDataCallBackFun(&OnRecvTradeAnswer);
  ASSERT_GE(api.OnConnect("127.0.0.1", script.port, "", "", 1), 0);
  CAnswerProbe w;
  ASSERT_TRUE(w.Create());
  struct Case {
    int width;
    bool compressed;
    bool delivered;
  } cases[] = {
      {kHolderRecord, false, true}, {kHolderRecord + 1, false, true}, {kHolderRecord - 1, false, true},
      {kHolderRecord, true, true},  {kHolderRecord + 1, true, true},  {kHolderRecord - 1, true, false},
  };
  // Counts packets at the script and heads at the window alike: each case adds one of each, and
  // w.heads is not cleared between cases. A head that came twice would break the count of the next
  // case.
  size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.compressed ? "compressed " : "raw ") + std::to_string(c.width));
    CKRStockReqFun0100 login;
    std::memset(&login, 0, sizeof login);
    std::strcpy(login.szAccount, "10000001");
    __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_TRADE, kLoginFun, 1, sizeof login, w.m_hWnd, 1825, 'L');
    const __int64 id = api.OnReqData(&h, reinterpret_cast<char*>(&login), 1);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(script.WaitPackets(++n));
    // The script answers on the connection the request came in by and under the id OnReqData gave
    // out; the transport matches the answer to the request, and so to the window, by that id.
    script.Send(script.packets.back().connId, id, KR_SERVICE_TRADE, LoginAnswer(c.width, c.compressed), 1,
                c.compressed ? 1 : 0);
    ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == n; }));
    __KR_AnsHead_Normal head = w.heads.back();
    EXPECT_EQ(id, head.nPackId);
    EXPECT_EQ(kLoginFun, head.nFunNo);
    EXPECT_EQ(kHolderRecord, head.nItemSize[1]) << "the head copy gives the client's record";
    char* buf = nullptr;
    int count = -1;
    if (c.delivered) {
      EXPECT_EQ(0, head.nResult);
      ASSERT_EQ(0, GetStoredAnsData(1, &head, buf, count, 0));
      ASSERT_EQ(2, count);
      // Two rows of 119 bytes, 238 in all. Rows sent 120 wide lose their last byte, rows sent 118
      // wide gain one; in both cases row 1 must begin at byte 119.
      EXPECT_EQ(KeptRows(&HolderRecord, c.width, kHolderRecord), std::string(buf, 2 * kHolderRecord));
      ASSERT_EQ(0, GetStoredAnsData(0, &head, buf, count, 0));
      EXPECT_EQ(std::string("OK"), std::string(buf + 220));
      ASSERT_EQ(0, GetStoredAnsData(2, &head, buf, count, 0));
      EXPECT_EQ(1, count);
    } else {
      EXPECT_EQ(KR_ANSRESULT_UNREADABLE, head.nResult);
      EXPECT_NE(nullptr, std::strstr(head.szResult, "118")) << head.szResult;
      EXPECT_EQ(0, head.nItemCount[1]);
      // Unlike an order refused without rows, this failure is stored: the fetch gives 0 and not
      // -2, and as no group has rows, this one fetch also releases it.
      ASSERT_EQ(0, GetStoredAnsData(1, &head, buf, count, 0));
      EXPECT_EQ(0, count) << "no rows";
      // The log line must name the function, the width that came, the width expected and the pack
      // id, and must be written once.
      EXPECT_EQ(1u, log.With({"110100", "118", "119", std::to_string(id)}).size());
    }
    delete[] buf;
    EXPECT_EQ(0, KR_TradeAnsStoredCount()) << "every answer fetched and released";
  }
  api.OnClose();
  w.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------
// Over the test peer
// ---------------------------------------------------------------------------------------------
// Sends the peer's account login (110100) through a server on behalf of a window. The pack id or -1.
int SendLogin(int id, HWND wnd) {
  CKRStockReqFun0100 login;
  std::memset(&login, 0, sizeof login);
  login.cLoginType = '0';
  std::strcpy(login.szAccount, "10000001");
  std::strcpy(login.szPassword, "123456");
  __KR_ReqHead_Normal head;
  std::memset(&head, 0, sizeof head);
  head.nHeadSize = 101;
  head.nServiceType = KR_SERVICE_TRADE;
  head.nFunNo = 110100;
  head.nItemGroups = 1;
  head.nItemCount[0] = 1;
  head.nItemSize[0] = sizeof login;
  // The message CAnswerProbe handles; with another number the window would never record the
  // answer.
  head.nAnsMsg = 1825;
  KR_SetHeadWnd(head, wnd);
  return KR_ZIVeravSendReqData(id, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(&login));
}

TEST_F(AnswerRoadTest, AStockServerLogsInToThePeerAndGetsItsLinkBackAfterARestart) {
  CKR_TestPeer peer;
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  ASSERT_EQ(0, peer.Start(cfg));
  CKRZIVeravServerInfo site = Entry("127.0.0.1", peer.Port(KR_PEER_TRADE));
  const int id = KR_ZIVeravCreateServer(KRZIVERAV_STOCK, &site, 1, 0);
  ASSERT_GT(id, 0);
  int state = -1;
  // State 1 means the link is up. The login is sent only after that, so a failure further down is
  // one of the answer and not of the connect.
  ASSERT_TRUE(WaitUntil([&] { return KR_ZIVeravGetServerState(id, state) == 1; }, 15000));

  CAnswerProbe w;
  ASSERT_TRUE(w.Create());
  const int packId = SendLogin(id, w.m_hWnd);
  ASSERT_GT(packId, 0);
  ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == 1; }, 15000));
  __KR_AnsHead_Normal ans = w.heads[0];
  EXPECT_EQ(110100, ans.nFunNo);
  EXPECT_EQ(0, ans.nResult);
  EXPECT_EQ(1825, w.lparams[0]);
  // The send returns an int while the head carries 64 bits, so only the low half can be compared:
  // an id of 0x100000007 is returned as 7.
  EXPECT_EQ(packId, static_cast<int>(ans.nPackId & 0xFFFFFFFF));
  char* buf = nullptr;
  int count = 0;
  // Pairs of group and row size. The third fetch takes the last group and so releases the answer,
  // which the -2 below checks.
  const int expect[3][2] = {{2, 4}, {1, 119}, {0, 244}};
  for (auto& g : expect) {
    SCOPED_TRACE(g[0]);
    ASSERT_EQ(0, KR_ZIVeravGetAnsData(id, reinterpret_cast<char*>(&ans), g[0], buf, count, 0));
    EXPECT_GT(count, 0);
    EXPECT_EQ(g[1], ans.nItemSize[g[0]]);
  }
  EXPECT_EQ(-2, KR_ZIVeravGetAnsData(id, reinterpret_cast<char*>(&ans), 0, buf, count, 0)) << "released";
  delete[] buf;
  EXPECT_EQ(0, KR_GetPostedAnsHeadCount());

  // The peer goes away and comes back on the same port: the transport brings the link back.
  cfg.tradePort = peer.Port(KR_PEER_TRADE);
  cfg.marketPort = peer.Port(KR_PEER_MARKET);
  cfg.balancePort = peer.Port(KR_PEER_BALANCE);
  // The ports were read while the peer still ran. Pinning them in cfg matters because the server
  // keeps trying the port it was created with and would not find a peer on a new one.
  peer.Stop();
  // The loss must be seen before the restart; otherwise the state 1 awaited below could still be
  // that of the old link.
  ASSERT_TRUE(WaitUntil([&] { return KR_ZIVeravGetServerState(id, state) != 1; }, 10000));
  ASSERT_EQ(0, peer.Start(cfg));
  EXPECT_TRUE(WaitUntil([&] { return KR_ZIVeravGetServerState(id, state) == 1; }, 20000));
  EXPECT_EQ(0, KR_ZIVeravEndServer(id));
  w.DestroyWindow();
}

// Creates and ends 200 servers, each with a login perhaps still on its way, while the peer cuts
// links from time to time. It must come to an end, and every head posted to the window must be
// released.
TEST_F(AnswerRoadTest, CreateAndEndWhileThePeerDropsLinksNeitherHangsNorLeavesHeads) {
  CKR_TestPeer peer;
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  ASSERT_EQ(0, peer.Start(cfg));
  CAnswerProbe w;
  ASSERT_TRUE(w.Create());
  const HWND wnd = w.m_hWnd;
  const int port = peer.Port(KR_PEER_TRADE);
  std::atomic<int> rounds{0};
  std::atomic<bool> done{false};
  // The rounds run on a thread of their own because the window belongs to the test's thread, which
  // has to pump the messages meanwhile. The handle was read beforehand, so the worker does not
  // touch the CWnd object.
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      CKRZIVeravServerInfo site = Entry("127.0.0.1", port);
      const int id = KR_ZIVeravCreateServer(KRZIVERAV_STOCK, &site, 1, 0);
      // Sent without waiting for the link and with the result ignored: it may fail or be in flight
      // when the server is ended, and both are meant to happen.
      SendLogin(id, wnd);
      // Rounds 3, 10, 17 and so on up to 199, which is 29 of the 200.
      if (i % 7 == 3) peer.DropConnections(KR_PEER_TRADE);
      KR_ZIVeravEndServer(id);
      ++rounds;
    }
    done = true;
  });
  // The watchdog: a deadlock would keep the rounds from ending.
  const bool finished = PumpUntil([&] { return done.load(); }, 180000);
  // A stuck worker cannot be joined, and leaving the scope with a joinable std::thread would end
  // the program without a word. So the number of rounds is printed and flushed first, since
  // TerminateProcess runs no cleanup.
  if (!finished) {
    std::fprintf(stderr, "create/end rounds stuck after %d rounds\n", rounds.load());
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
  }
  worker.join();
  EXPECT_EQ(200, rounds.load());
  // Heads posted in the last rounds may still lie in the message queue after the join; they are
  // released as the window handles them, so this wait has to pump.
  EXPECT_TRUE(PumpUntil([] { return KR_GetPostedAnsHeadCount() == 0; }, 10000)) << "every posted head released";
  w.DestroyWindow();
  EXPECT_EQ(0, KR_GetPostedAnsHeadCount());
}

// ---------------------------------------------------------------------------------------------
// Speed of the dispatch path
// ---------------------------------------------------------------------------------------------
class CountServer : public CTradeServeStock {
public:
  explicit CountServer(int id) : CTradeServeStock(id, new RecordingLink()) {}
  // Only counts, so that the measured time is that of the road and not of the server.
  void OnMaintainAnswer(KR_struAnsPack*) override { ++routed; }
  std::atomic<long> routed{0};
};

// What a bare hand-over costs: the same envelopes through a critical section, an event and a vector swap.
double BareQueueSeconds(int threads, int perThread, Crafted& a) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<KR_struAnsPack*> queue;
  std::atomic<long> taken{0};
  const long total = static_cast<long>(threads) * perThread;
  LARGE_INTEGER f, t0, t1;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  std::thread consumer([&] {
    std::vector<KR_struAnsPack*> batch;
    while (taken < total) {
      // The time limit makes the loop look at taken again even if no event comes.
      WaitForSingleObject(ev, 100);
      EnterCriticalSection(&cs);
      // Swap and reset stay under one lock. A producer sets the event after its push, so an event
      // wiped out here belongs to an envelope the swap has already taken; one set later costs at
      // most a wake-up with an empty batch.
      batch.swap(queue);
      ResetEvent(ev);
      LeaveCriticalSection(&cs);
      // Freed outside the lock, so that the producers are not held up. FreeAnsPack releases what
      // the envelope points to, the delete the envelope itself.
      for (KR_struAnsPack* p : batch) {
        FreeAnsPack(p);
        delete p;
      }
      taken += static_cast<long>(batch.size());
      batch.clear();
    }
  });
  std::vector<std::thread> producers;
  for (int t = 0; t < threads; ++t) {
    producers.emplace_back([&] {
      for (int i = 0; i < perThread; ++i) {
        // Every envelope gets its own copy of the head and of the rows, so the bare queue pays for
        // allocation and copying too and the comparison is about the hand-over.
        KR_struAnsPack* p = new KR_struAnsPack();
        p->pHead = reinterpret_cast<__KR_AnsHead_Normal*>(new char[205]);
        std::memcpy(p->pHead, &a.head, 205);
        p->pItems[0] = new char[a.rows[0].size()];
        std::memcpy(p->pItems[0], a.rows[0].data(), a.rows[0].size());
        EnterCriticalSection(&cs);
        queue.push_back(p);
        LeaveCriticalSection(&cs);
        SetEvent(ev);
      }
    });
  }
  for (auto& p : producers) p.join();
  consumer.join();
  QueryPerformanceCounter(&t1);
  CloseHandle(ev);
  DeleteCriticalSection(&cs);
  return double(t1.QuadPart - t0.QuadPart) / f.QuadPart;
}

TEST_F(AnswerRoadTest, DispatchPathSpeedBesideABareQueue) {
  auto server = std::make_shared<CountServer>(5);
  ASSERT_TRUE(KR_RegisterServer(5, server));
  const int threads = 4, perThread = 10000, rounds = 3;
  Crafted proto = MakeAnswer(2000000, 150000, 1, {{1, 64}});
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  // The road and the bare queue take turns (road, bare, road, bare, road), so that both meet the same load; a
  // busy machine only ever adds time, so the least of each is what it costs.
  double road = 1e9, bare = 1e9;
  for (int round = 0; round < rounds; ++round) {
    LARGE_INTEGER t0, t1;
    // The server counts on through all rounds, so each round waits for its own 4 * 10000 = 40000
    // above this value.
    const long routed0 = server->routed.load();
    QueryPerformanceCounter(&t0);
    std::vector<std::thread> feeders;
    for (int t = 0; t < threads; ++t) {
      feeders.emplace_back([&, t] {
        // A copy for each thread, because the pack id in the head is rewritten for every answer.
        Crafted a = proto;
        for (int i = 0; i < perThread; ++i) {  // distinct answers, in every round: nothing merges
          // Round 1, thread 2, i = 5 gives 102000006. i stays below 1000000 and t below 100, so no
          // two answers share an id.
          a.head.nPackId = static_cast<__int64>(round) * 100000000 + static_cast<__int64>(t) * 1000000 + i + 1;
          Feed(nullptr, 5, a);
        }
      });
    }
    for (auto& th : feeders) th.join();
    // The clock stops when the last answer is delivered, not when it is fed. WaitUntil looks about
    // every 10 ms, so the figure may be that much too high.
    ASSERT_TRUE(WaitUntil([&] { return server->routed.load() == routed0 + threads * perThread; }, 120000)) << round;
    QueryPerformanceCounter(&t1);
    road = std::min(road, double(t1.QuadPart - t0.QuadPart) / f.QuadPart);
    // Left out after the last road turn, which gives three turns of the road with two of the bare
    // queue between them.
    if (round + 1 < rounds) bare = std::min(bare, BareQueueSeconds(threads, perThread, proto));
  }
  const double perSecond = threads * perThread / road;
  std::printf("trade answer road: %d answers in %.3f s (%.0f/s, %.2f us each); bare queue %.3f s (%.2f us each); "
              "ratio %.2f (the least of %d and %d turns)\n",
              threads * perThread, road, perSecond, road * 1e6 / (threads * perThread), bare,
              bare * 1e6 / (threads * perThread), road / bare, rounds, rounds - 1);
  // The figure against the bare queue holds on any machine; the absolute rate of the best turn only guards
  // against a road that has become many times slower.
  EXPECT_GE(perSecond, 25000.0);
  // With a bare queue of 0.04 s the road may take 0.12 s. The absolute limit above allows 40000 /
  // 25000 = 1.6 s.
  EXPECT_LE(road, 3.0 * bare);
}

// A batch held back and then dispatched at once: parts of one answer (same pack id) are joined by a
// lookup, so a batch whose envelopes pair up costs about what a batch of distinct answers costs (a
// pairwise search would cost many times more). The dispatch thread is held inside the delivery of a
// gate answer while the batch is queued behind it, then let go.
class BatchServer : public CTradeServeStock {
public:
  explicit BatchServer(int id)
      : CTradeServeStock(id, new RecordingLink()), done(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
        gated(CreateEventA(nullptr, TRUE, FALSE, nullptr)), open(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~BatchServer() override {
    SetEvent(open);
    CloseHandle(done);
    CloseHandle(gated);
    CloseHandle(open);
  }
  // The gate answer 999000 reports that it has arrived and then blocks its dispatch thread until
  // open is set, for 60 s at most; it is not counted. Every other answer adds its rows and, when
  // the expected number is reached, sets done.
  void OnMaintainAnswer(KR_struAnsPack* pack) override {
    if (pack->pHead->nFunNo == 999000) {
      SetEvent(gated);
      WaitForSingleObject(open, 60000);
      return;
    }
    rows += pack->pHead->nItemCount[0];
    // Joined parts arrive as one answer, so the target is the number of keys and not of envelopes.
    // The comparison holds exactly once in a run.
    if (++routed == target) SetEvent(done);
  }
  std::atomic<long> routed{0}, rows{0};
  // Not atomic: it is written before the gate answer is fed, while no delivery of this run is
  // under way.
  long target = 0;
  HANDLE done, gated, open;
};

// Times the dispatch of a batch that was complete before it started. With 20000 envelopes and
// 10000 keys, ids 2 to 10001 each come twice, giving 10000 deliveries with 20000 rows in all.
double HeldBatchSeconds(BatchServer& server, int envelopes, int keys) {
  server.routed = 0;
  server.rows = 0;
  server.target = keys;
  ResetEvent(server.done);
  ResetEvent(server.gated);
  ResetEvent(server.open);
  Crafted gate = MakeAnswer(2000000, 999000, 1, {{1, 180}});
  Feed(nullptr, 5, gate);
  // Feeding starts only once the dispatch thread stands at the gate. Envelopes fed earlier could
  // be dispatched before the clock runs, and the batch would be smaller than meant.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server.gated, 10000));
  Crafted a = MakeAnswer(2000000, 150002, 1, {{1, 64}});  // parts append
  for (int i = 0; i < envelopes; ++i) {
    // Ids start at 2 because the gate has 1. The two parts of a key lie a whole round of keys
    // apart, at i = 0 and i = 10000 for instance, so looking only at the neighbour would not join
    // them.
    a.head.nPackId = 2 + i % keys;
    Feed(nullptr, 5, a);
  }
  LARGE_INTEGER f, t0, t1;
  QueryPerformanceFrequency(&f);
  // Started after the feeding, so that only joining and delivery are measured.
  QueryPerformanceCounter(&t0);
  SetEvent(server.open);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server.done, 60000));
  QueryPerformanceCounter(&t1);
  EXPECT_EQ(envelopes, server.rows.load()) << "every part's row kept";
  return double(t1.QuadPart - t0.QuadPart) / f.QuadPart;
}

TEST_F(AnswerRoadTest, ABatchWhosePartsPairUpCostsAboutWhatDistinctAnswersCost) {
  auto server = std::make_shared<BatchServer>(5);
  ASSERT_TRUE(KR_RegisterServer(5, server));
  double half = 1e9, paired = 1e9, distinct = 1e9;
  for (int round = 0; round < 5; ++round) {  // the best of five of each, against the noise of a busy machine
    // Half the size of the next run with the same pairing. The printed ratio of the two is near 2
    // when the cost grows with the batch, and near 4 when it grows with its square.
    half = std::min(half, HeldBatchSeconds(*server, 10000, 5000));
    paired = std::min(paired, HeldBatchSeconds(*server, 20000, 10000));
    distinct = std::min(distinct, HeldBatchSeconds(*server, 20000, 20000));
  }
  std::printf("held batch: 10000 envelopes (5000 keys) %.2f ms; 20000 envelopes (10000 keys) %.2f ms, ratio %.2f; "
              "20000 distinct %.2f ms, paired/distinct %.2f\n",
              half * 1e3, paired * 1e3, paired / half, distinct * 1e3, paired / distinct);
  // Both sides dispatch 20000 envelopes, so the speed of the machine cancels out; what remains is
  // the price of joining against that of twice as many deliveries.
  EXPECT_LE(paired, 2.5 * distinct);
}

}  // namespace
