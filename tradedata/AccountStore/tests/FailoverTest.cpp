// The server base on a recording link: failover after lost links and failed connects, the request
// filter and the send path, the worker.
#include <gtest/gtest.h>

#include <memory>

#include "AccountTestKit.h"
#include "KrReqDataApi.h"
#include "KrTestPeer.h"
#include "ToolBox.h"

namespace {

class FailoverTest : public ::testing::Test {
protected:
  // The short retry delay lets refused connects be repeated without long waits. The setting
  // outlives the test, so the old value is kept for TearDown.
  void SetUp() override {
    KR_ResetAccountStore();
    previousDelay = KR_SetConnectRetryDelay(1);
  }
  void TearDown() override {
    KR_ResetAccountStore();
    KR_SetConnectRetryDelay(previousDelay);
  }
  int previousDelay = 0;
};

// Events: 'L' lost, 'F' a (re)connect failed, 'R' ready, 'O' a change of another server's link.
struct FailoverCase {
  const char* name;
  int entries;              // sites A, B, C on ports 1, 2, 3
  bool front;               // a balance front under id + 20000
  bool given;               // connected through ConnectGivenServers to a site of ports 11, 12
  const char* events;
  // '-' stands for a return of -1, which comes with a move or a question to the front; '0' means
  // that the link is left to go on with its entry.
  const char* results;      // '0' or '-' per event
  std::vector<int> moves;   // connects after the first one, by port
  int current;              // port of the current entry at the end
  long asks;                // questions to the front
};

// Losses and failed connects share one count, which a ready link clears but a move does not. With
// "FFRFFF" the count runs 1, 2, 0, 1, 2, 3, so the sixth event alone gives '-' and moves to port
// 2. With "LLLLL" the third, fourth and fifth loss each move on, to ports 2, 3 and 1.
TEST_F(FailoverTest, StateSequencesMoveToTheNextEntryOrAskTheFront) {
  const FailoverCase cases[] = {
      {"two losses do nothing", 3, false, false, "LL", "00", {}, 1, 0},
      {"the third loss moves on", 3, false, false, "LLL", "00-", {2}, 2, 0},
      {"every further loss moves again", 3, false, false, "LLLL", "00--", {2, 3}, 3, 0},
      {"after the last entry the first", 3, false, false, "LLLLL", "00---", {2, 3, 1}, 1, 0},
      {"the front is asked at the last entry", 3, true, false, "LLLLL", "00---", {2, 3}, 3, 1},
      {"a ready link resets the count", 3, false, false, "LLRLL", "00000", {}, 1, 0},
      {"one entry never moves", 1, false, false, "LLLLL", "00000", {}, 1, 0},
      {"failed connects count like losses", 3, false, false, "LFF", "00-", {2}, 2, 0},
      {"ready between failures", 2, false, false, "FFRFFF", "00000-", {2}, 2, 0},
      {"other links change nothing", 3, false, false, "OOOOO", "00000", {}, 1, 0},
      {"a given list asks the front", 3, true, true, "LLL", "00-", {}, 11, 1},
      {"a given list without front stays", 3, false, true, "LLLL", "0000", {}, 11, 0},
  };
  for (const FailoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    KR_ResetAccountStore();
    RecordingLink* link = new RecordingLink();
    auto server = std::make_shared<CTradeServeStock>(7, link);
    ASSERT_TRUE(KR_RegisterServer(7, server));
    std::shared_ptr<FrontDouble> front;
    if (c.front) {
      // The double counts the questions. No new list follows from it in these cases, so the server
      // stays at its entry after asking.
      front = std::make_shared<FrontDouble>(20007);
      ASSERT_TRUE(KR_RegisterServer(20007, front));
    }
    CKRZIVeravServerInfo list[3] = {Entry("10.0.0.1", 1), Entry("10.0.0.2", 2), Entry("10.0.0.3", 3)};
    ASSERT_EQ(0, server->OnConnectServer(KRZIVERAV_STOCK, list, c.entries, 0));
    // The number of connects made before the events start: one for the configured list, and one
    // more if a given list replaces it.
    size_t first = 1;
    if (c.given) {
      CKRZIVeravServerInfo given[2] = {Entry("10.0.1.1", 11), Entry("10.0.1.2", 12)};
      ASSERT_EQ(0, server->ConnectGivenServers(2, given));
      first = 2;
    }
    // This link belongs to no registered server, so its changes must not raise the count of server
    // 7.
    RecordingLink other;
    std::string results;
    for (const char* e = c.events; *e; ++e) {
      int r = 0;
      switch (*e) {
        case 'L': r = KR_AccountStoreLinkStatus(link, KR_LINKSTATE_NONE, KR_LINKSTATE_READY); break;
        case 'F': r = KR_AccountStoreLinkStatus(link, KR_LINKSTATE_FAILED, KR_LINKSTATE_NONE); break;
        case 'R': r = KR_AccountStoreLinkStatus(link, KR_LINKSTATE_READY, KR_LINKSTATE_FAILED); break;
        case 'O': r = KR_AccountStoreLinkStatus(&other, KR_LINKSTATE_NONE, KR_LINKSTATE_READY); break;
      }
      // Any other return becomes '?', which no expected string contains, so it fails the
      // comparison instead of passing as a zero.
      results += r == -1 ? '-' : (r == 0 ? '0' : '?');
      // The connect that an event causes runs as a link job. Without the flush the next event
      // could arrive before the move, and the recorded ports would depend on timing.
      ASSERT_TRUE(KR_FlushLinkJobs(5000));
    }
    EXPECT_EQ(c.results, results);
    std::vector<int> ports = link->Ports();
    // Guards the iterator arithmetic below: with fewer connects than `first`, the range would
    // start past the end.
    ASSERT_GE(ports.size(), first);
    EXPECT_EQ(c.moves, std::vector<int>(ports.begin() + first, ports.end()));
    EXPECT_EQ(c.current, server->CurrentEntry().nPort);
    EXPECT_EQ(c.asks, front ? front->asks : 0);
    std::vector<RecordedConnect> all = link->Connects();
    EXPECT_EQ("site", all[0].text1) << "the first connect passes the entry's texts";
    for (size_t i = first; i < all.size(); ++i) EXPECT_EQ("", all[i].text1) << "a failover connect passes none";
  }
}

// No link events are fed in here; the refusals alone drive the server. Port 1 is tried three times
// before the move. The count is not cleared by moving, so a refusing port 2 is left after a single
// try, which gives 1, 1, 1, 2, 3.
TEST_F(FailoverTest, RefusedConnectsAreRetriedThenLeftForTheNextSite) {
  struct {
    const char* name;
    std::set<int> refused;
    int entries;
    std::vector<int> connects;  // by port, the first one included
    int current;
  } cases[] = {
      {"a refusing first site is left after three failures", {1}, 2, {1, 1, 1, 2}, 2},
      {"two refusing sites, the third answers", {1, 2}, 3, {1, 1, 1, 2, 3}, 3},
      {"a site that answers at once", {}, 2, {1}, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    KR_ResetAccountStore();
    RecordingLink* link = new RecordingLink();
    // Must be set before OnConnectServer, whose first connect is already meant to be refused.
    link->refusedPorts = c.refused;
    auto server = std::make_shared<CTradeServeStock>(3, link);
    ASSERT_TRUE(KR_RegisterServer(3, server));
    CKRZIVeravServerInfo list[3] = {Entry("10.0.0.1", 1), Entry("10.0.0.2", 2), Entry("10.0.0.3", 3)};
    EXPECT_EQ(0, server->OnConnectServer(KRZIVERAV_STOCK, list, c.entries, 0))
        << "a refused connect is taken over by the retry, not reported as an end";
    // The retries go on after OnConnectServer has returned, so the test waits for the expected
    // number and then flushes, which gives a surplus connect the chance to show.
    ASSERT_TRUE(link->WaitConnects(c.connects.size(), 10000));
    ASSERT_TRUE(KR_FlushLinkJobs(5000));
    EXPECT_EQ(c.connects, link->Ports());
    EXPECT_EQ(c.current, server->CurrentEntry().nPort);
  }
}

// Uses real sockets and the real clock: the first entry refuses, the second is the peer. No event
// is reported by the test, so the links' own status changes must bring about the move.
TEST_F(FailoverTest, ARealServerLeavesAClosedPortAndReachesThePeerByItself) {
  CKR_TestPeer peer;
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  ASSERT_EQ(0, peer.Start(cfg));
  CKRZIVeravServerInfo list[2] = {Entry("127.0.0.1", ClosedPort()), Entry("127.0.0.1", peer.Port(KR_PEER_TRADE))};
  const int id = KR_ZIVeravCreateServer(KRZIVERAV_STOCK, list, 2, 0);
  ASSERT_EQ(1, id);
  int state = -1;
  EXPECT_TRUE(WaitUntil([&] { return KR_ZIVeravGetServerState(id, state) == KR_LINKSTATE_READY; }, 20000));
  CKRZIVeravServerInfo linked;
  ASSERT_EQ(0, KR_ZIVeravGetLinkServer(id, linked));
  // A ready state alone does not tell which entry was reached; the port does.
  EXPECT_EQ(peer.Port(KR_PEER_TRADE), linked.nPort);
  EXPECT_EQ(0, KR_ZIVeravEndServer(id));
}

// ---------------------------------------------------------------------------------------------
// Filter and send path
// ---------------------------------------------------------------------------------------------
class StubQuery : public CKR_TradeMaintian {
public:
  explicit StubQuery(int funNo) : CKR_TradeMaintian(funNo) {}
  void BuildReqBody() override {}
  void OnPoll(int mode) override {
    polls.push_back(mode);
    // The mode is noted before the throw, so failing polls are recorded as well. An int is not a
    // std::exception, so just a catch-all handler on the caller's side can stop it.
    if (throwOnPoll) throw 42;
  }
  std::vector<int> polls;
  bool throwOnPoll = false;
};

// A zeroed head with one item group holding one item of 8 bytes. That count of 1 is what the send
// path passes on to the link, as SentCounts() shows.
__KR_ReqHead_Normal Request(int service, int funNo, int wnd) {
  __KR_ReqHead_Normal h;
  std::memset(&h, 0, sizeof h);
  h.nHeadSize = sizeof h;
  h.nServiceType = service;
  h.nFunNo = funNo;
  h.nItemGroups = 1;
  h.nItemCount[0] = 1;
  h.nItemSize[0] = 8;
  h.nAnsMsg = 1825;
  h.nWnd = wnd;
  return h;
}

// Each case sends one request and checks three effects: whether it reached the link, whether its
// window was subscribed, and whether polling was sped up.
TEST_F(FailoverTest, SendPathSubscribesSendsAndSpeedsUpAfterTrading) {
  struct {
    const char* name;
    int service, funNo;
    // What the link returns, in 64 bits. Callers get the low 32 bits: 0x100000007 comes back as 7
    // and 0x10000000B as 11. The high part is set so that the cut is visible.
    __int64 sendResult;
    bool withQuery;
    int result;
    bool sent, subscribed, speedUp;
  } cases[] = {
      {"a kept query subscribes the window", 2000000, 140303, 0x100000007, true, 0, false, true, false},
      {"a management request is always sent", 3000000, 140303, 0x100000007, true, 7, true, false, false},
      {"a query that is not kept is sent", 2000000, 140301, 0x100000009, true, 9, true, false, false},
      {"an order that fails still speeds up", 2000000, 110200, -1, true, -1, true, false, true},
      {"a cancel that is sent speeds up", 2000000, 140201, 0x10000000B, true, 11, true, false, true},
      {"an order of a server without queries", 2000000, 110200, 5, false, 5, true, false, false},
  };
  int kept[] = {140303};  // the option windows keep the orders fresh
  KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, kept, 1);
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is global and survives the server of the previous case, so it has to be cleared for
    // each one.
    KR_SetFastPollFlag(0);
    RecordingLink* link = new RecordingLink();
    link->sendResult = c.sendResult;
    CTradeServeOption server(5, link);
    // AddQuery hands the query over to the server. Without that call it still belongs to the test,
    // which deletes it and sets the pointer to null so that the checks below are skipped.
    StubQuery* q = new StubQuery(140303);
    if (c.withQuery) {
      server.AddQuery(q);
      // Far from the 250 of a speed-up, so that a changed interval cannot be missed.
      q->SetPollInterval(5000);
    } else {
      delete q;
      q = nullptr;
    }
    __KR_ReqHead_Normal h = Request(c.service, c.funNo, 0x2468);
    EXPECT_EQ(c.result, SendTradeRequest(&server, reinterpret_cast<char*>(&h), nullptr));
    EXPECT_EQ(c.sent ? std::vector<int>{c.funNo} : std::vector<int>{}, link->Sent());
    if (c.sent) {
      EXPECT_EQ(std::vector<int>{1}, link->SentCounts()) << "the count of item group 0";
    }
    if (q) {
      EXPECT_EQ(c.subscribed ? std::vector<HWND>{reinterpret_cast<HWND>(0x2468)} : std::vector<HWND>{}, q->Windows());
      EXPECT_TRUE(q->polls.empty()) << "an unbound query only records the window";
      // The kept query is 140303, yet orders and cancels of other numbers shorten its interval,
      // even when the send itself failed.
      EXPECT_EQ(c.speedUp ? 250 : 5000, q->PollInterval());
    }
    EXPECT_EQ(c.speedUp ? 1 : 0, KR_GetFastPollFlag());
  }
  EXPECT_EQ(-1, SendTradeRequest(nullptr, nullptr, nullptr));
}

// Four requests from three windows: 0x30 comes twice but is kept once, and the list is in
// ascending order, not in order of arrival. The repeated request still polls, hence four entries
// in `polls`.
TEST_F(FailoverTest, ABoundQueryPollsAtOnceForANewWindowAndKeepsEachWindowOnce) {
  int kept[] = {140303};  // the option windows keep the orders fresh
  KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, kept, 1);
  CTradeServeOption server(5, new RecordingLink());
  StubQuery* q = new StubQuery(140303);
  server.AddQuery(q);
  // Binding gives the query a link, and from then on a subscription polls at once. The unbound
  // query in the test before this one just noted the window.
  q->Bind(nullptr, nullptr, server.Link());
  for (int wnd : {0x30, 0x10, 0x30, 0x20}) {
    __KR_ReqHead_Normal h = Request(2000000, 140303, wnd);
    EXPECT_EQ(0, SendTradeRequest(&server, reinterpret_cast<char*>(&h), nullptr));
  }
  EXPECT_EQ((std::vector<HWND>{reinterpret_cast<HWND>(0x10), reinterpret_cast<HWND>(0x20), reinterpret_cast<HWND>(0x30)}),
            q->Windows());
  EXPECT_EQ((std::vector<int>{10000, 10000, 10000, 10000}), q->polls);
}

TEST_F(FailoverTest, AnAnswerOfAKeptQueryComesFromTheQueryOnlyWhileTheServerPollsOthers) {
  struct AnsQuery : StubQuery {
    explicit AnsQuery(int f) : StubQuery(f) {}
    // The return of -1 and the count of 77 are chosen to be told apart: the server must pass on
    // the count but answer 0 itself.
    int GetAnsData(__KR_AnsHead_Normal*, int, char*&, int& n, int) override {
      ++calls;
      n = 77;
      return -1;
    }
    int calls = 0;
  };
  // A stock server: the option kind always adds yesterday's holdings to its list.
  CTradeServeStock server(5, new RecordingLink());
  AnsQuery* q = new AnsQuery(140303);
  server.AddQuery(q);
  // The query is asked when three things hold: the service type is 2000000, the number has a
  // query, and the auto list names some other number. Failing one of them, the stored answers are
  // searched, and the unknown pack id gives -2.
  struct {
    const char* name;
    std::vector<int> autoList;
    int service, funNo;
    int result, calls;
  } cases[] = {
      {"an empty auto list: the stored answers", {}, 2000000, 140303, -2, 0},
      {"a list of that number only: the stored answers", {140303}, 2000000, 140303, -2, 0},
      {"other numbers polled: the query, its result not passed on", {140303, 140306}, 2000000, 140303, 0, 1},
      {"a number without a query", {140303, 140306}, 2000000, 140301, -2, 0},
      {"another service type", {140303, 140306}, 3000000, 140303, -2, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    q->calls = 0;
    // An empty list is passed as a null pointer with count 0, which clears what the previous case
    // set.
    server.SetAutoMaintain(c.autoList.empty() ? nullptr : c.autoList.data(), static_cast<int>(c.autoList.size()));
    __KR_AnsHead_Normal head;
    std::memset(&head, 0, sizeof head);
    head.nHeadSize = 205;
    head.nServiceType = c.service;
    head.nFunNo = c.funNo;
    head.nPackId = 0x7FFF0000123LL;  // never stored
    char* buf = nullptr;
    int count = 0;
    EXPECT_EQ(c.result, server.GetAnsData(reinterpret_cast<char*>(&head), 0, buf, count, 0));
    EXPECT_EQ(c.calls, q->calls);
    EXPECT_EQ(c.calls ? 77 : 0, count);
  }
  CTradeServeOption option(6, new RecordingLink());
  option.SetAutoMaintain(nullptr, 0);
  EXPECT_EQ(std::vector<int>{140505}, option.AutoList());
}

// ---------------------------------------------------------------------------------------------
// Worker
// ---------------------------------------------------------------------------------------------
volatile ULONGLONG g_tick = 0;
ULONGLONG FakeTick() { return g_tick; }

TEST_F(FailoverTest, TheTickPollsTheAutoListInOrderAfterTheFirst250Ms) {
  g_tick = 100000;
  // Installed before the server is made, because the 250 ms are measured from the construction
  // time of 100000.
  KR_TickHookFun previous = KRComBaseTool_SetTickHook(FakeTick);
  CTradeServeStock server(5, new RecordingLink());  // a list of its own, nothing added by the kind
  std::vector<int> order;
  struct OrderQuery : StubQuery {
    OrderQuery(int f, std::vector<int>* o) : StubQuery(f), out(o) {}
    void OnPoll(int mode) override {
      StubQuery::OnPoll(mode);
      out->push_back(FunNo());
    }
    std::vector<int>* out;
  };
  server.AddQuery(new OrderQuery(140306, &order));
  server.AddQuery(new OrderQuery(140302, &order));
  int autoList[] = {140306, 140999, 140302};
  server.SetAutoMaintain(autoList, 3);
  g_tick = 100249;
  server.OnTimerTick();
  EXPECT_TRUE(order.empty()) << "nothing within 250 ms of construction";
  g_tick = 100250;
  server.OnTimerTick();
  EXPECT_EQ((std::vector<int>{140306, 140302}), order) << "list order; numbers without a query are skipped";
  // The times are unsigned: 100 minus 100000 would wrap to a huge age and pass a plain check for
  // 250 ms, so a clock that has gone back needs its own handling.
  g_tick = 100;  // a clock behind the creation time counts as too early
  server.OnTimerTick();
  EXPECT_EQ(2u, order.size());
  // The fixture does not restore the hook, so the test has to do it before it ends.
  KRComBaseTool_SetTickHook(previous);

  // The question is whether the auto list holds a number different from the one given. With the
  // list {140306} the answer is 0 for 140306 but 1 for 140302, and an empty list gives 0 for both.
  EXPECT_EQ(1, server.HasOtherAutoFunction(140306));
  int one[] = {140306};
  server.SetAutoMaintain(one, 1);
  EXPECT_EQ(0, server.HasOtherAutoFunction(140306));
  EXPECT_EQ(1, server.HasOtherAutoFunction(140302));
  server.SetAutoMaintain(nullptr, 0);
  EXPECT_EQ(0, server.HasOtherAutoFunction(140302));
}

// The query throws on every poll, so each turn that polls it fails. Three failed turns prove that
// the worker survived at least two of them.
TEST_F(FailoverTest, AWorkerTurnThatThrowsIsLoggedAndTheWorkerGoesOnUntilEnded) {
  auto server = std::make_shared<CTradeServeOption>(9, new RecordingLink());
  StubQuery* q = new StubQuery(140303);
  q->throwOnPoll = true;
  server->AddQuery(q);
  int autoList[] = {140303};
  server->SetAutoMaintain(autoList, 1);
  ASSERT_TRUE(KR_RegisterServer(9, server));
  ASSERT_EQ(0, server->StartWorker());
  EXPECT_TRUE(WaitUntil([&] { return server->FailedTurns() >= 3; }, 10000)) << "turns go on after a throw";
  // The weak pointer watches the object without keeping it alive. The test's own share must be
  // dropped before the end call, or the object could not be released and the check would fail.
  std::weak_ptr<CKR_ZIVeravServe> weak = server;
  server.reset();
  EXPECT_EQ(0, KR_ZIVeravEndServer(9));
  EXPECT_TRUE(weak.expired()) << "ended: worker joined and the object released";
  // The id was removed by the first call, so ending it again finds no server and reports -1.
  EXPECT_EQ(-1, KR_ZIVeravEndServer(9));
}

}  // namespace
