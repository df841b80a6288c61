// The answer road: cutting, queue choice, joining of parts, stored answers and their fetch, hand-offs,
// purging, and stopping while answers flow.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KrAnsRoad.h"

namespace {

const int kMarket = 1000000, kTrade = 2000000, kBalance = 5000000;

KR_AnsWnd Wnd(uintptr_t v) { return reinterpret_cast<KR_AnsWnd>(v); }

// A received answer: head plus the rows of each group, each row filled with a recognisable pattern.
struct Answer {
  __KR_AnsHead_Normal head;
  std::string rows[KR_MAX_ITEM_GROUPS];
  char* ptr[KR_MAX_ITEM_GROUPS] = {};

  Answer(int service, int funNo, int64_t packId) {
    std::memset(&head, 0, sizeof head);
    head.nHeadSize = 205;
    head.nServiceType = service;
    head.nFunNo = funNo;
    head.nPackId = packId;
  }
  // count rows of rowSize bytes in group g; row r byte i = first + r * 16 + i (mod 256), never 0.
  Answer& Group(int g, int count, int rowSize, int first = 1) {
    std::string& s = rows[g];
    s.resize(size_t(count) * rowSize);
    for (int r = 0; r < count; ++r)
      for (int i = 0; i < rowSize; ++i) s[size_t(r) * rowSize + i] = char(1 + (first + r * 16 + i) % 255);
    head.nItemCount[g] = count;
    head.nItemSize[g] = rowSize;
    if (head.nItemGroups < g + 1) head.nItemGroups = g + 1;
    return *this;
  }
  char* const* Rows() {
    for (int g = 0; g < KR_MAX_ITEM_GROUPS; ++g) ptr[g] = rows[g].empty() ? nullptr : &rows[g][0];
    return ptr;
  }
};

KR_AnsRowSizes TestSizes(int funNo) {
  switch (funNo) {
    case 1012: return {true, {8, 181, 0, 0, 0}};
    case 1101: return {true, {264, 0, 0, 0, 0}};
    case 3002: return {true, {12, 0, 0, 0, 0}};
    default: return {false, {0, 0, 0, 0, 0}};
  }
}

// What reached the layer: posted heads and window-less envelopes (copied), with a wait on their count.
struct Sink {
  std::mutex mx;
  std::condition_variable cv;
  std::vector<__KR_AnsHead_Normal> posts;
  std::vector<std::pair<KR_AnsWnd, int>> postTargets;
  std::vector<__KR_AnsHead_Normal> own;
  std::vector<std::string> ownGroup0;
  std::vector<int> ownMsgs;
  bool postResult = true;

  void Post(KR_AnsWnd w, int msg, const __KR_AnsHead_Normal* h) {
    std::lock_guard<std::mutex> l(mx);
    posts.push_back(*h);
    postTargets.emplace_back(w, msg);
    cv.notify_all();
  }
  void Own(KR_struAnsPack* p) {
    std::lock_guard<std::mutex> l(mx);
    own.push_back(*p->pHead);
    ownMsgs.push_back(p->nMsg);
    int64_t n = int64_t(p->pHead->nItemCount[0]) * p->pHead->nItemSize[0];
    ownGroup0.push_back(p->pItems[0] ? std::string(p->pItems[0], size_t(n)) : std::string());
    cv.notify_all();
  }
  // Waits (bounded) until posts + own deliveries reach n.
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> l(mx);
    return cv.wait_for(l, std::chrono::seconds(20), [&] { return posts.size() + own.size() >= n; });
  }
};

KR_AnsRoadPolicy MarketLike(Sink& sink) {
  KR_AnsRoadPolicy p;
  p.firstPairTypes = {kTrade};
  p.secondPairTypes = {kMarket, kBalance};
  p.cutTypes = {kMarket, kBalance};
  p.rowSizes = &TestSizes;
  p.joinGroups = 5;
  p.deliverOwn = [&sink](KR_struAnsPack* pk) { sink.Own(pk); };
  p.post = [&sink](KR_AnsWnd w, int m, const __KR_AnsHead_Normal* h) {
    sink.Post(w, m, h);
    std::lock_guard<std::mutex> l(sink.mx);
    return sink.postResult;
  };
  return p;
}

KR_AnsRoadPolicy TradeLike(Sink& sink) {
  KR_AnsRoadPolicy p = MarketLike(sink);
  p.firstPairTypes = {kTrade, kBalance};
  p.secondPairTypes = {kMarket};
  p.cutTypes = {kTrade, kBalance};
  p.joinGroups = 1;
  p.appends = [](int funNo) { return funNo != 140302; };
  p.failuresWithoutRowsAlone = true;
  return p;
}

std::string Fetched(CKR_AnsRoad& road, const __KR_AnsHead_Normal& h, int group, int* result = nullptr) {
  char* buf = nullptr;
  int count = -1;
  int r = road.Fetch(&h, group, buf, count, 0);
  if (result) *result = r;
  std::string out;
  if (buf && count > 0) out.assign(buf, size_t(count) * h.nItemSize[group]);
  delete[] buf;
  return out;
}

TEST(AnsRoadTest, CutsRowsToLocalSizes) {
  struct Case {
    const char* what;
    int service, funNo, group, count, recvSize, localSize;
  } cases[] = {
      {"longer rows are cut", kMarket, 1012, 1, 3, 190, 181},
      {"shorter rows are padded", kMarket, 1012, 1, 3, 170, 181},
      {"equal rows copied whole", kMarket, 1012, 0, 4, 8, 8},
      {"unlisted number keeps its rows", kMarket, 2000, 0, 2, 33, 33},
      {"balance answers are cut too", kBalance, 1101, 0, 2, 300, 264},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer a(c.service, c.funNo, 7);
    a.Group(c.group, c.count, c.recvSize);
    KR_struAnsPack pack = {};
    char copy[205];
    std::memcpy(copy, &a.head, 205);
    pack.pHead = reinterpret_cast<__KR_AnsHead_Normal*>(copy);
    KR_CutAnsRows(a.head, a.Rows(), TestSizes(c.funNo), &pack);
    ASSERT_NE(pack.pItems[c.group], nullptr);
    EXPECT_EQ(int64_t(pack.pHead->nItemSize[c.group]), c.localSize);
    for (int r = 0; r < c.count; ++r) {
      std::string got(pack.pItems[c.group] + r * c.localSize, size_t(c.localSize));
      std::string want = a.rows[c.group].substr(size_t(r) * c.recvSize, size_t(std::min(c.recvSize, c.localSize)));
      want.resize(size_t(c.localSize), '\0');
      EXPECT_EQ(got, want) << "row " << r;
    }
    pack.pHead = nullptr;
    FreeAnsPack(&pack);
  }

  // A listed number keeps only its listed groups and states 0 for the others.
  Answer a(kMarket, 1101, 8);
  a.Group(0, 1, 264).Group(1, 2, 10);
  KR_struAnsPack pack = {};
  char copy[205];
  std::memcpy(copy, &a.head, 205);
  pack.pHead = reinterpret_cast<__KR_AnsHead_Normal*>(copy);
  KR_CutAnsRows(a.head, a.Rows(), TestSizes(1101), &pack);
  EXPECT_NE(pack.pItems[0], nullptr);
  EXPECT_EQ(pack.pItems[1], nullptr);
  EXPECT_EQ(int64_t(pack.pHead->nItemSize[1]), 0);
  pack.pHead = nullptr;
  FreeAnsPack(&pack);
}

TEST(AnsRoadTest, QueueByServiceTypeAndWindow) {
  Sink sink;
  CKR_AnsRoad market(MarketLike(sink)), trade(TradeLike(sink));
  struct Case {
    int service;
    bool wnd;
    int marketQueue, tradeQueue;
  } cases[] = {
      {kTrade, false, 0, 0},   {kTrade, true, 1, 1},   {kMarket, false, 2, 2}, {kMarket, true, 3, 3},
      {kBalance, false, 2, 0}, {kBalance, true, 3, 1}, {3000000, false, 4, 4}, {3000000, true, 4, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(market.QueueOf(c.service, c.wnd), c.marketQueue) << c.service << " " << c.wnd;
    EXPECT_EQ(trade.QueueOf(c.service, c.wnd), c.tradeQueue) << c.service << " " << c.wnd;
  }
}

TEST(AnsRoadTest, ReceiveRefusesNullHeadAndQueuesUncutTypesWithoutRows) {
  Sink sink;
  CKR_AnsRoad road(MarketLike(sink));
  char* none[5] = {};
  EXPECT_EQ(road.Receive(Wnd(1), 1925, nullptr, none), -1);
  EXPECT_EQ(road.QueuedCount(), 0);

  Answer a(kTrade, 1012, 5);  // not a cut type for this road
  a.Group(0, 2, 8);
  ASSERT_EQ(road.Receive(nullptr, 3, &a.head, a.Rows()), 0);
  ASSERT_EQ(road.Start(), 0);
  ASSERT_TRUE(sink.WaitFor(1));
  std::lock_guard<std::mutex> l(sink.mx);
  EXPECT_EQ(sink.ownGroup0[0], "");
  EXPECT_EQ(int64_t(sink.own[0].nItemSize[0]), 8);  // head copy unchanged
  EXPECT_EQ(sink.ownMsgs[0], 3);
}

// Parts queued before the threads start reach them as one batch.
TEST(AnsRoadTest, JoinsPartsOfOneAnswerInABatch) {
  enum Want { kBoth, kSecond, kFirst };
  struct Case {
    const char* what;
    bool trade;
    int funNo;
    int secondWnd;     // window of the second part (the first is 11)
    int64_t secondId;  // pack id of the second part (the first is 42)
    int secondRows;    // rows of the second part's group 0
    int messages;
    Want group0;       // rows fetched from the first answer
  } cases[] = {
      {"market parts append", false, 1012, 11, 42, 3, 1, kBoth},
      {"trade order parts append", true, 140200, 11, 42, 3, 1, kBoth},
      {"trade query answers replace", true, 140302, 11, 42, 3, 1, kSecond},
      {"a later part without rows adds nothing", true, 140200, 11, 42, 0, 1, kFirst},
      {"another pack id is another answer", false, 1012, 11, 43, 3, 2, kFirst},
      {"another window is not joined in the batch", false, 1012, 12, 43, 3, 2, kFirst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sink sink;
    CKR_AnsRoad road(c.trade ? TradeLike(sink) : MarketLike(sink));
    const int service = c.trade ? kTrade : kMarket;
    Answer a(service, c.funNo, 42), b(service, c.funNo, c.secondId);
    a.Group(0, 2, 8, 1).Group(1, 1, 181, 7);
    if (c.secondRows) b.Group(0, c.secondRows, 8, 100);
    b.Group(1, 1, 181, 9);
    ASSERT_EQ(road.Receive(Wnd(11), 1925, &a.head, a.Rows()), 0);
    ASSERT_EQ(road.Receive(Wnd(uintptr_t(c.secondWnd)), 1925, &b.head, b.Rows()), 0);
    ASSERT_EQ(road.Start(), 0);
    ASSERT_TRUE(sink.WaitFor(size_t(c.messages)));
    __KR_AnsHead_Normal first;
    {
      std::lock_guard<std::mutex> l(sink.mx);
      ASSERT_EQ(sink.posts.size(), size_t(c.messages));
      first = sink.posts[0];
      EXPECT_EQ(sink.postTargets[0].first, Wnd(11));
      EXPECT_EQ(sink.postTargets[0].second, 1925);
    }
    const std::string want = c.group0 == kBoth ? a.rows[0] + b.rows[0] : c.group0 == kSecond ? b.rows[0] : a.rows[0];
    EXPECT_EQ(int64_t(first.nItemCount[0]), int(want.size() / 8));
    EXPECT_EQ(Fetched(road, first, 0), want);
    // The market road joins every group; the trade road group 0 only.
    const bool joinedGroup1 = !c.trade && c.group0 == kBoth;
    std::string g1 = Fetched(road, first, 1);
    if (c.group0 == kSecond) {
      EXPECT_EQ(g1, b.rows[1]);
    } else {
      EXPECT_EQ(g1, joinedGroup1 ? a.rows[1] + b.rows[1] : a.rows[1]);
    }
  }
}

// A later part that fails, in the batch of the first part or after the first part was announced: the
// window learns of the answer with the failure as its result (code and text), and the rows of the parts
// before it stay with it. An order's part (appended) is told on its own, as it came, after the answer whose
// rows it leaves to the answer's message.
TEST(AnsRoadTest, AFailedLaterPartIsTheAnswersResult) {
  for (const bool sameBatch : {true, false}) {
    for (const int funNo : {140200, 140302}) {  // appended and replaced parts
      SCOPED_TRACE(std::string(sameBatch ? "one batch, " : "after the announcement, ") + std::to_string(funNo));
      Sink sink;
      CKR_AnsRoad road(TradeLike(sink));
      if (!sameBatch) ASSERT_EQ(road.Start(), 0);
      Answer a(kTrade, funNo, 42), b(kTrade, funNo, 42), c(kTrade, funNo, 42);
      a.Group(0, 2, 8, 1);
      b.head.nResult = -3;
      std::strcpy(b.head.szResult, "part two failed");
      c.Group(0, 1, 8, 60);  // a part after the failure does not make the answer a success again
      ASSERT_EQ(road.Receive(Wnd(11), 1925, &a.head, a.Rows()), 0);
      if (!sameBatch) ASSERT_TRUE(sink.WaitFor(1));
      ASSERT_EQ(road.Receive(Wnd(11), 1925, &b.head, b.Rows()), 0);
      ASSERT_EQ(road.Receive(Wnd(11), 1925, &c.head, c.Rows()), 0);
      if (sameBatch) ASSERT_EQ(road.Start(), 0);
      const bool alone = funNo == 140200;
      const size_t messages = sameBatch && !alone ? 1 : 2;
      ASSERT_TRUE(sink.WaitFor(messages));
      Answer probe(kTrade, 1, 1);  // a different answer, to know the queue has moved past c
      probe.Group(0, 1, 4);
      ASSERT_EQ(road.Receive(Wnd(6), 1925, &probe.head, probe.Rows()), 0);
      ASSERT_TRUE(sink.WaitFor(messages + 1));
      __KR_AnsHead_Normal last;
      {
        std::lock_guard<std::mutex> l(sink.mx);
        ASSERT_EQ(messages + 1, sink.posts.size());
        last = sink.posts[messages - 1];
        if (!sameBatch) EXPECT_EQ(0, int(sink.posts[0].nResult)) << "the first part went out as it came";
      }
      EXPECT_EQ(-3, int(last.nResult));
      EXPECT_STREQ("part two failed", last.szResult);
      EXPECT_EQ(int64_t(42), int64_t(last.nPackId));
      int result = 0;
      if (alone) {
        EXPECT_EQ(0, int(last.nItemCount[0])) << "the failed part's own head";
        EXPECT_EQ("", Fetched(road, last, 0, &result)) << "its head fetches nothing";
        EXPECT_EQ(-2, result);
        std::lock_guard<std::mutex> l(sink.mx);
        last = sink.posts[0];
      }
      const std::string rows = Fetched(road, last, 0, &result);
      // (A stored answer takes every later part's rows; within a batch a query's later rows replace.)
      const bool appends = funNo == 140200 || !sameBatch;
      EXPECT_EQ(appends ? a.rows[0] + c.rows[0] : c.rows[0], rows) << "the rows received stay with the failure";
    }
  }
}

// A later part that failed with rows of its own (an order's refused row, whose result the row carries) is
// joined as rows: the answer's result stays the first part's and the window is not told of it twice.
TEST(AnsRoadTest, AFailedLaterPartWithItsOwnRowsLeavesTheResultToTheRows) {
  for (const bool sameBatch : {true, false}) {
    SCOPED_TRACE(sameBatch ? "one batch" : "after the announcement");
    Sink sink;
    CKR_AnsRoad road(TradeLike(sink));
    if (!sameBatch) ASSERT_EQ(road.Start(), 0);
    Answer a(kTrade, 140200, 43), b(kTrade, 140200, 43);
    a.Group(0, 1, 8, 1);
    b.Group(0, 1, 8, 30);
    b.head.nResult = -3;
    std::strcpy(b.head.szResult, "row refused");
    ASSERT_EQ(road.Receive(Wnd(11), 1925, &a.head, a.Rows()), 0);
    if (!sameBatch) ASSERT_TRUE(sink.WaitFor(1));
    ASSERT_EQ(road.Receive(Wnd(11), 1925, &b.head, b.Rows()), 0);
    if (sameBatch) ASSERT_EQ(road.Start(), 0);
    Answer probe(kTrade, 1, 1);  // a different answer, to know the queue has moved past b
    probe.Group(0, 1, 4);
    ASSERT_EQ(road.Receive(Wnd(6), 1925, &probe.head, probe.Rows()), 0);
    ASSERT_TRUE(sink.WaitFor(2));
    __KR_AnsHead_Normal first;
    {
      std::lock_guard<std::mutex> l(sink.mx);
      ASSERT_EQ(2u, sink.posts.size()) << "told once of the order's answer, once of the probe";
      first = sink.posts[0];
    }
    EXPECT_EQ(0, int(first.nResult));
    int result = 0;
    EXPECT_EQ(a.rows[0] + b.rows[0], Fetched(road, first, 0, &result)) << "the refused row joined the answer";
  }
}

// An order request of several rows whose parts come close together, some refused without rows (a row the
// server refused, a refusal of the whole request given once for each row, the transport's own answer for
// the rows whose outcome is unknown). A window counting the rows of its request (each message fetches the
// answer's rows; one that brings none stands for one row) counts every row once, and hears every failure
// without rows, in the order the parts came: whether the parts met in one batch, came one by one before the
// window fetched anything, or were handed on by the receiving thread itself.
TEST(AnsRoadTest, EveryOrderPartRefusedWithoutRowsReachesTheWindow) {
  struct Part {
    int rows;
    int result;
  };
  enum Mode { kOneBatch, kOneByOne, kOnReceiver };
  const struct Case {
    const char* what;
    std::vector<Part> parts;
  } cases[] = {
      {"each of two rows refused", {{0, -150}, {0, -150}}},
      {"a request refused as a whole, once for each of its three rows", {{0, -150}, {0, -150}, {0, -150}}},
      {"a row, a refused row, a row", {{1, 0}, {0, -150}, {1, 0}}},
      {"a refused row, then two rows in one part", {{0, -150}, {2, 0}}},
      {"a refused row, then the rest lost", {{0, -150}, {0, -3102003}}},
  };
  for (const Mode mode : {kOneBatch, kOneByOne, kOnReceiver}) {
    for (const Case& c : cases) {
      static const char* const kModes[] = {", one batch", ", one by one", ", on the receiver"};
      SCOPED_TRACE(std::string(c.what) + kModes[mode]);
      Sink sink;
      KR_AnsRoadPolicy pol = TradeLike(sink);
      pol.windowAnswersOnReceiver = mode == kOnReceiver;
      CKR_AnsRoad road(pol);
      if (mode != kOneBatch) ASSERT_EQ(road.Start(), 0);
      // A different answer behind the parts: once it is told, the road has handed every part on.
      int64_t probeId = 9000;
      auto drain = [&] {
        Answer probe(kTrade, 1, ++probeId);
        probe.Group(0, 1, 4);
        ASSERT_EQ(road.Receive(Wnd(6), 1925, &probe.head, probe.Rows()), 0);
        std::unique_lock<std::mutex> l(sink.mx);
        ASSERT_TRUE(sink.cv.wait_for(l, std::chrono::seconds(20), [&] {
          for (const auto& h : sink.posts)
            if (int64_t(h.nPackId) == probeId) return true;
          return false;
        }));
      };
      int rows = 0;
      std::vector<int> refusals;
      for (size_t i = 0; i < c.parts.size(); ++i) {
        Answer part(kTrade, 140200, 42);
        if (c.parts[i].rows) part.Group(0, c.parts[i].rows, 8, int(i) * 40 + 1);
        part.head.nResult = c.parts[i].result;
        if (part.head.nResult) std::snprintf(part.head.szResult, sizeof part.head.szResult, "part %d", int(i));
        ASSERT_EQ(road.Receive(Wnd(11), 1825, &part.head, part.Rows()), 0);
        if (mode == kOneByOne) drain();
        rows += c.parts[i].rows > 0 ? c.parts[i].rows : 1;
        if (!c.parts[i].rows) refusals.push_back(c.parts[i].result);
      }
      if (mode == kOneBatch) ASSERT_EQ(road.Start(), 0);
      drain();
      std::vector<__KR_AnsHead_Normal> told;
      {
        std::lock_guard<std::mutex> l(sink.mx);
        for (size_t i = 0; i < sink.posts.size(); ++i)
          if (sink.postTargets[i].first == Wnd(11)) told.push_back(sink.posts[i]);
      }
      // The window, after the parts came: each message in turn.
      int counted = 0;
      std::vector<int> heard;
      for (const __KR_AnsHead_Normal& h : told) {
        EXPECT_EQ(140200, int(h.nFunNo));
        const std::string fetched = Fetched(road, h, 0);
        if (!fetched.empty()) {
          counted += int(fetched.size() / 8);
        } else {
          counted += 1;
          heard.push_back(int(h.nResult));
          EXPECT_NE(0, int(h.nResult)) << "a message without rows is a failure";
        }
      }
      EXPECT_EQ(rows, counted) << told.size() << " messages";
      EXPECT_EQ(refusals, heard);
      EXPECT_EQ(int(probeId - 9000), road.StoredCount()) << "the order's answer fetched, the probes left";
    }
  }
}

TEST(AnsRoadTest, StoredAnswersAreFetchedGroupByGroup) {
  Sink sink;
  CKR_AnsRoad road(MarketLike(sink));
  ASSERT_EQ(road.Start(), 0);
  Answer a(kMarket, 1012, 77);
  a.Group(0, 2, 8, 1).Group(1, 2, 190, 50);
  ASSERT_EQ(road.Receive(Wnd(5), 1925, &a.head, a.Rows()), 0);
  ASSERT_TRUE(sink.WaitFor(1));
  __KR_AnsHead_Normal posted;
  {
    std::lock_guard<std::mutex> l(sink.mx);
    posted = sink.posts[0];
  }
  EXPECT_EQ(int64_t(posted.nItemSize[1]), 181);
  EXPECT_EQ(road.StoredCount(), 1);

  // A later part is appended without a further message.
  Answer b(kMarket, 1012, 77);
  b.Group(0, 1, 8, 200);
  ASSERT_EQ(road.Receive(Wnd(5), 1925, &b.head, b.Rows()), 0);
  Answer probe(kMarket, 1, 1);  // a different answer, to know the queue has moved past b
  probe.Group(0, 1, 4);
  ASSERT_EQ(road.Receive(Wnd(6), 1925, &probe.head, probe.Rows()), 0);
  ASSERT_TRUE(sink.WaitFor(2));
  {
    std::lock_guard<std::mutex> l(sink.mx);
    EXPECT_EQ(sink.posts.size(), 2u);
    EXPECT_EQ(int64_t(sink.posts[1].nPackId), 1);
  }

  int r = 0;
  char* keep = nullptr;
  int count = 9;
  EXPECT_EQ(road.Fetch(&posted, 5, keep, count, 0), -1);
  EXPECT_EQ(road.Fetch(&posted, -1, keep, count, 0), -1);
  EXPECT_EQ(Fetched(road, posted, 3, &r), "");  // a group the answer does not have
  EXPECT_EQ(r, 0);
  EXPECT_EQ(road.StoredCount(), 2);
  std::string g0 = Fetched(road, posted, 0, &r);
  EXPECT_EQ(g0, a.rows[0] + b.rows[0]);
  std::string g1 = Fetched(road, posted, 1, &r);
  ASSERT_EQ(g1.size(), 2u * 181);
  EXPECT_EQ(g1.substr(0, 181), a.rows[1].substr(0, 181));
  EXPECT_EQ(road.StoredCount(), 1);  // every group fetched: the record went
  char* buf = nullptr;
  count = 5;
  EXPECT_EQ(road.Fetch(&posted, 0, buf, count, 0), -2);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(buf, nullptr);

  // With a null buffer that claims to be big enough nothing is copied, yet the group counts as fetched.
  // The fetch is by pack id alone: the stored answer's own head says what it answers and how it went.
  __KR_AnsHead_Normal other = probe.head;
  other.nFunNo = 0;
  other.nResult = 77;
  __KR_AnsHead_Normal answered = {};
  buf = nullptr;
  EXPECT_EQ(road.Fetch(&other, 0, buf, count, 1 << 20, &answered), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(int(answered.nFunNo), int(probe.head.nFunNo));
  EXPECT_EQ(int(answered.nResult), int(probe.head.nResult));
  EXPECT_EQ(int64_t(answered.nPackId), int64_t(probe.head.nPackId));
  EXPECT_EQ(road.StoredCount(), 0);
}

TEST(AnsRoadTest, WindowLessAnswersTakeOverAndFailedPosts) {
  Sink sink;
  KR_AnsRoadPolicy pol = MarketLike(sink);
  std::atomic<int> offered{0};
  pol.takeOver = [&](KR_struAnsPack* p) {
    ++offered;
    return p->pHead->nFunNo == 3002;
  };
  CKR_AnsRoad road(pol);
  ASSERT_EQ(road.Start(), 0);
  Answer taken(kMarket, 3002, 1), passed(kMarket, 3003, 2), quiet(kMarket, 3002, 3);
  taken.Group(0, 1, 12);
  passed.Group(0, 1, 20);
  quiet.Group(0, 2, 12);
  ASSERT_EQ(road.Receive(nullptr, 9, &taken.head, taken.Rows(), true), 0);
  ASSERT_EQ(road.Receive(nullptr, 9, &passed.head, passed.Rows(), true), 0);
  ASSERT_EQ(road.Receive(nullptr, 9, &quiet.head, quiet.Rows(), false), 0);  // not offered
  ASSERT_TRUE(sink.WaitFor(2));
  {
    std::lock_guard<std::mutex> l(sink.mx);
    ASSERT_EQ(sink.own.size(), 2u);
    EXPECT_EQ(int64_t(sink.own[0].nFunNo), 3003);
    EXPECT_EQ(sink.ownGroup0[0], passed.rows[0]);
    EXPECT_EQ(int64_t(sink.own[1].nFunNo), 3002);
    EXPECT_EQ(sink.ownGroup0[1].size(), 24u);
    sink.postResult = false;  // the next window does not take the message
  }
  EXPECT_EQ(offered.load(), 2);
  Answer lost(kMarket, 1012, 50);
  lost.Group(0, 1, 8);
  ASSERT_EQ(road.Receive(Wnd(3), 1925, &lost.head, lost.Rows()), 0);
  ASSERT_TRUE(sink.WaitFor(3));
  // The post is reported before the record is dropped: ask until it has gone (bounded).
  for (int i = 0; i < 100000 && road.StoredCount() != 0; ++i) std::this_thread::yield();
  EXPECT_EQ(road.StoredCount(), 0);
}

// With window answers handed on by the receiving thread: an idle queue posts at once on the caller's
// thread; answers that come while it is busy wait their turn and go out in order from the dispatch thread;
// window-less answers always go through the dispatch thread.
TEST(AnsRoadTest, WindowAnswersOnTheReceivingThreadKeepTheirOrder) {
  Sink sink;
  KR_AnsRoadPolicy pol = TradeLike(sink);
  pol.windowAnswersOnReceiver = true;
  std::mutex gateMx;
  std::condition_variable gateCv;
  bool open = false, held = false;
  std::vector<std::thread::id> postThreads;
  std::thread::id ownThread;
  pol.post = [&](KR_AnsWnd w, int m, const __KR_AnsHead_Normal* h) {
    {
      std::unique_lock<std::mutex> l(gateMx);
      postThreads.push_back(std::this_thread::get_id());
      if (int64_t(h->nPackId) == 2) {  // the second answer keeps its queue busy until the gate opens
        held = true;
        gateCv.notify_all();
        gateCv.wait(l, [&] { return open; });
      }
    }
    sink.Post(w, m, h);
    return true;
  };
  pol.deliverOwn = [&](KR_struAnsPack* pk) {
    {
      std::lock_guard<std::mutex> l(gateMx);
      ownThread = std::this_thread::get_id();
    }
    sink.Own(pk);
  };
  CKR_AnsRoad road(pol);

  // Before the threads run nothing is handed on, on any thread.
  Answer early(kTrade, 140200, 1);
  early.Group(0, 1, 16);
  ASSERT_EQ(road.Receive(Wnd(7), 1825, &early.head, early.Rows()), 0);
  EXPECT_TRUE(sink.posts.empty());
  ASSERT_EQ(road.Start(), 0);
  ASSERT_TRUE(sink.WaitFor(1));
  {
    std::lock_guard<std::mutex> l(gateMx);
    ASSERT_EQ(postThreads.size(), 1u);
    EXPECT_NE(postThreads[0], std::this_thread::get_id()) << "a queued answer goes out from the dispatch thread";
  }

  Answer second(kTrade, 140200, 2);
  second.Group(0, 1, 16);
  std::thread receiver([&] { road.Receive(Wnd(7), 1825, &second.head, second.Rows()); });
  {
    std::unique_lock<std::mutex> l(gateMx);
    ASSERT_TRUE(gateCv.wait_for(l, std::chrono::seconds(20), [&] { return held; }));
    EXPECT_EQ(postThreads.back(), receiver.get_id()) << "an idle queue: posted by the receiving thread";
  }
  // While the queue is busy: later answers wait, window-less ones go their own way.
  std::vector<Answer> later;
  for (int64_t id : {3, 4, 5}) later.emplace_back(kTrade, 140200, id);
  for (Answer& a : later) {
    a.Group(0, 1, 16);
    ASSERT_EQ(road.Receive(Wnd(7), 1825, &a.head, a.Rows()), 0);
  }
  Answer own(kTrade, 140302, 9);
  own.Group(0, 1, 16);
  ASSERT_EQ(road.Receive(nullptr, 17, &own.head, own.Rows()), 0);
  ASSERT_TRUE(sink.WaitFor(2));
  {
    std::lock_guard<std::mutex> l(gateMx);
    EXPECT_NE(ownThread, std::this_thread::get_id());
    EXPECT_EQ(postThreads.size(), 2u) << "nothing overtakes the busy answer";
    open = true;
    gateCv.notify_all();
  }
  receiver.join();
  ASSERT_TRUE(sink.WaitFor(6));
  std::lock_guard<std::mutex> l(sink.mx);
  ASSERT_EQ(sink.posts.size(), 5u);
  for (size_t i = 0; i < sink.posts.size(); ++i) EXPECT_EQ(int64_t(sink.posts[i].nPackId), int64_t(i + 1));
  std::lock_guard<std::mutex> g(gateMx);
  for (size_t i = 2; i < postThreads.size(); ++i) {
    EXPECT_NE(postThreads[i], std::this_thread::get_id());
  }
}

TEST(AnsRoadTest, PurgesOldAnswersAndAnswersOfGoneWindows) {
  Sink sink;
  std::atomic<uint64_t> now{1000};
  std::mutex aliveMx;
  std::vector<KR_AnsWnd> gone;
  KR_AnsRoadPolicy pol = MarketLike(sink);
  pol.nowMs = [&] { return now.load(); };
  pol.storedMaxAgeMs = 300000;
  pol.purgeEveryMs = 1u << 30;  // only the explicit purge below
  pol.windowAlive = [&](KR_AnsWnd w) {
    std::lock_guard<std::mutex> l(aliveMx);
    return std::find(gone.begin(), gone.end(), w) == gone.end();
  };
  CKR_AnsRoad road(pol);
  Answer a(kMarket, 1012, 1), b(kMarket, 1012, 2), c(kMarket, 1012, 3);
  a.Group(0, 1, 8);
  b.Group(0, 1, 8);
  c.Group(0, 1, 8);
  ASSERT_EQ(road.Receive(Wnd(1), 1925, &a.head, a.Rows()), 0);
  ASSERT_EQ(road.Receive(Wnd(2), 1925, &b.head, b.Rows()), 0);
  ASSERT_EQ(road.Start(), 0);
  ASSERT_TRUE(sink.WaitFor(2));
  now = 200000;
  ASSERT_EQ(road.Receive(Wnd(3), 1925, &c.head, c.Rows()), 0);
  ASSERT_TRUE(sink.WaitFor(3));
  EXPECT_EQ(road.PurgeStored(), 0);
  {
    std::lock_guard<std::mutex> l(aliveMx);
    gone.push_back(Wnd(3));
  }
  EXPECT_EQ(road.PurgeStored(), 1);  // c: its window is gone
  now = 1000 + 300000;
  EXPECT_EQ(road.PurgeStored(), 2);  // a and b: 300 s after their post
  EXPECT_EQ(road.StoredCount(), 0);
  int r = 0;
  Fetched(road, a.head, 0, &r);
  EXPECT_EQ(r, -2);
}

// Many producers, a fetching window thread, then a stop while answers still flow: nothing leaks, nothing
// is used after it was freed (sanitizers in the host build), the stop is bounded.
TEST(AnsRoadTest, StopWhileAnswersFlow) {
  Sink sink;
  KR_AnsRoadPolicy pol = MarketLike(sink);
  pol.post = [](KR_AnsWnd, int, const __KR_AnsHead_Normal*) { return true; };
  pol.deliverOwn = [](KR_struAnsPack* p) {
    delete[] p->pItems[0];  // the consumer takes the rows over
    p->pItems[0] = nullptr;
  };
  CKR_AnsRoad road(pol);
  ASSERT_EQ(road.Start(), 0);
  std::atomic<bool> go{true};
  std::atomic<int> sent{0};
  std::vector<std::thread> producers;
  for (int t = 0; t < 3; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; go; ++i) {
        Answer a(t == 2 ? kTrade : kMarket, 1012, int64_t(t) * 1000000 + i % 50);
        a.Group(0, 1 + i % 3, 8).Group(1, 1, 190);
        road.Receive(t == 0 ? nullptr : Wnd(uintptr_t(t)), 1925, &a.head, a.Rows());
        ++sent;
      }
    });
  }
  std::thread window([&] {
    for (int i = 0; go; ++i) {
      __KR_AnsHead_Normal h;
      std::memset(&h, 0, sizeof h);
      h.nPackId = 1000000 + i % 50;
      char* buf = nullptr;
      int n = 0;
      road.Fetch(&h, i % 2, buf, n, 0);
      delete[] buf;
    }
  });
  while (sent < 20000) std::this_thread::yield();
  EXPECT_TRUE(road.Stop(5000));
  EXPECT_FALSE(road.Running());
  go = false;
  for (auto& p : producers) p.join();
  window.join();
  road.Stop(5000);  // frees what was queued after the first stop
  EXPECT_EQ(road.QueuedCount(), 0);
  EXPECT_EQ(road.StoredCount(), 0);
  // Started again, the road works as before.
  ASSERT_EQ(road.Start(), 0);
  ASSERT_EQ(road.Start(), 0);
  EXPECT_TRUE(road.Running());
}

}  // namespace
