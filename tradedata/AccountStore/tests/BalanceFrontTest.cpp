// The balance front: over the peer's balancer (its rows, errors, silence and dropped links) and, on
// recording links, as the target of the trade server's failover.
#include <gtest/gtest.h>

#include <memory>

#include "AccountTestKit.h"
#include "KrAnsPack.h"
#include "KrReqDataApi.h"
#include "KrTestPeer.h"
#include "ToolBox.h"

namespace {

// The clock the library reads through the tick hook. A test sets it by plain assignment while
// library threads may be reading it, so hours or a single millisecond pass without sleeping.
volatile ULONGLONG g_now = 0;
ULONGLONG FakeNow() { return g_now; }

class BalanceFrontTest : public ::testing::Test {
protected:
  // The store is cleared before the clock is swapped, and the hook that was in place is kept,
  // because the hook outlives the test unless TearDown puts it back.
  void SetUp() override {
    KR_ResetAccountStore();
    StartTradeAnsDispatchThreads();
    // The fake clock starts at the real one, so that nothing made before it lies in its future.
    g_now = GetTickCount64();
    previousTick = KRComBaseTool_SetTickHook(FakeNow);
  }
  // The order matters: the servers go first, while their clock and the peer they are linked to
  // still exist. Then the old hook returns, and the peer stops last.
  void TearDown() override {
    KR_ResetAccountStore();
    KRComBaseTool_SetTickHook(previousTick);
    peer.Stop();
  }
  // ASSERT_EQ needs a void function and leaves just this helper, so a failed start marks the test
  // as failed but does not end it here.
  void StartPeer() {
    KR_PeerConfig cfg;
    KR_PeerDefaultConfig(&cfg);
    ASSERT_EQ(0, peer.Start(cfg));
  }
  // An option server behind a front on the peer's balancer; its own list names `own`.
  int CreateBehindFront(int ownPort) {
    // The first entry is the trade server's own list, its fallback when the front gives up. The
    // second, with 1 as its third argument, leads to the peer's balancer.
    CKRZIVeravServerInfo list[2] = {Entry("127.0.0.1", ownPort), Entry("127.0.0.1", peer.Port(KR_PEER_BALANCE), 1)};
    // The fake clock stands still during the creation, so this is the time the new servers see as
    // their start. Tests can then place the clock 1 ms before a limit or exactly on it.
    created = g_now;
    const int id = KR_ZIVeravCreateServer(KRZIVERAV_OPTION, list, 2, 0);
    // The front is registered under the trade server's id plus 20000, so server 1 has front 20001.
    // The cast gives null if nothing, or another type, stands there, and the caller then gets -1.
    front = std::dynamic_pointer_cast<CTradeServeBalance>(KR_FindServer(20000 + id));
    int state = -1;
    if (!front || !WaitUntil([&] { return KR_ZIVeravGetServerState(20000 + id, state) == KR_LINKSTATE_READY; }, 15000))
      return -1;
    EXPECT_TRUE(KR_FlushLinkJobs(5000));  // the ready link's own request, if any, has been decided
    return id;
  }
  // A failed query gives -1, which no real port equals, so a comparison with an expected port
  // fails instead of matching by chance.
  int LinkedPort(int id) {
    CKRZIVeravServerInfo e;
    return KR_ZIVeravGetLinkServer(id, e) == 0 ? e.nPort : -1;
  }

  KR_TickHookFun previousTick = nullptr;
  CKR_TestPeer peer;
  // A share of its own, so the front object stays valid for the test's checks even after the store
  // has let go of it.
  std::shared_ptr<CTradeServeBalance> front;
  ULONGLONG created = 0;
};

TEST_F(BalanceFrontTest, ARowOfTheKindsClassConnectsTheTradeServerThereAfterTheQuietFiveSeconds) {
  StartPeer();
  const int tradePort = peer.Port(KR_PEER_TRADE);
  // The 10001 row comes first and names a closed port. A front that took the first row, whatever
  // its class, would never get the trade server to a ready link.
  KR_PeerBalanceRow rows[2] = {{10001, "127.0.0.1", ClosedPort()}, {10004, "127.0.0.1", tradePort}};
  peer.SetBalanceRows(rows, 2);
  const int id = CreateBehindFront(ClosedPort());
  ASSERT_EQ(1, id);
  EXPECT_EQ(20001, front->Id());
  int state = -1;
  EXPECT_EQ(KR_LINKSTATE_NONE, KR_ZIVeravGetServerState(id, state)) << "the trade server waits for its front";

  // One millisecond short of the limit. The tick is called by hand, so the check does not depend
  // on whether a worker turn happened to run.
  g_now = created + 4999;
  front->OnTimerTick();
  EXPECT_FALSE(front->Pending()) << "nothing is asked within 5 s, not even on the ready link";
  EXPECT_EQ(0, peer.CountOf(999999));

  // No tick by hand from here on: the front's own worker has to notice the time, ask, and hand the
  // 10004 row to the trade server.
  g_now = created + 5000;
  ASSERT_TRUE(WaitUntil([&] { return KR_ZIVeravGetServerState(id, state) == KR_LINKSTATE_READY; }, 15000));
  EXPECT_EQ(tradePort, LinkedPort(id)) << "the address and port of the option row";
  EXPECT_GT(front->HeldRows(), 0);
  EXPECT_EQ(0, front->Failures());
  EXPECT_EQ(1, peer.CountOf(999999)) << "rows held: no further request";

  // The call allocates the array and the caller releases it with delete[]. The front is listed
  // with the kind of the trade server it works for.
  CKRZIVeravServerAccountInfo* info = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_ZIVeravGetServerAccoutInfo(info, count, 20001));
  EXPECT_EQ(KRZIVERAV_OPTION, info[0].nKind);
  EXPECT_EQ(0, info[0].nLoginCount);
  delete[] info;
}

TEST_F(BalanceFrontTest, ThreeUselessAnswersSendTheTradeServerToItsOwnListAndTheFrontStopsAsking) {
  StartPeer();
  const int tradePort = peer.Port(KR_PEER_TRADE);
  struct {
    const char* name;
    bool error;  // else rows of the stock class only
  } cases[] = {{"rows of another class", false}, {"error answers", true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    KR_ResetAccountStore();
    // The peer runs on through both cases and its counter with it, so each case counts from its
    // own starting value.
    const long before = peer.CountOf(999999);
    KR_PeerBalanceRow stock = {10001, "127.0.0.1", ClosedPort()};
    peer.SetBalanceRows(&stock, 1);
    peer.SetBalanceError(c.error ? -7 : 0, c.error ? "均衡服务忙" : nullptr);
    const int id = CreateBehindFront(tradePort);
    ASSERT_GT(id, 0);
    // The clock is moved once and then stands still, so all three requests happen at the same fake
    // time: a useless answer is followed by the next request without a further five-second wait.
    g_now = created + 5000;
    int state = -1;
    ASSERT_TRUE(WaitUntil([&] { return KR_ZIVeravGetServerState(id, state) == KR_LINKSTATE_READY; }, 15000));
    EXPECT_EQ(tradePort, LinkedPort(id)) << "its own configured entry";
    EXPECT_EQ(3, peer.CountOf(999999) - before);
    EXPECT_EQ(3, front->Failures());
    EXPECT_FALSE(front->Asking());
    // Both ways to a request are tried, the timer turn and the direct call, since either could
    // start the asking again.
    front->OnTimerTick();
    front->RequestServers();
    EXPECT_FALSE(front->Pending()) << "no request after the fallback";
    peer.SetBalanceError(0, nullptr);
  }
}

TEST_F(BalanceFrontTest, ASilentBalancerAndALostLinkCountAsFailures) {
  StartPeer();
  // The peer still counts the requests it gets but leaves them unanswered, so WaitCount can tell
  // when one has arrived.
  peer.Mute(999999);
  const int id = CreateBehindFront(ClosedPort());
  ASSERT_GT(id, 0);
  g_now = created + 5000;
  ASSERT_TRUE(peer.WaitCount(999999, 1, 10000));
  ASSERT_TRUE(front->Pending());

  // The request went out at 5000, so 14999 is 9999 ms later and 15000 below is exactly the 10 s at
  // which it counts as failed.
  g_now = created + 14999;
  front->OnTimerTick();
  EXPECT_EQ(0, front->Failures()) << "still waiting within 10 s";
  EXPECT_EQ(1, peer.CountOf(999999));

  g_now = created + 15000;
  ASSERT_TRUE(peer.WaitCount(999999, 2, 10000)) << "sent again";
  EXPECT_EQ(1, front->Failures());
  EXPECT_TRUE(front->Pending());

  // The pending request goes with the link: the loss counts once, the lost request is not waited for.
  ASSERT_EQ(1, peer.DropConnections(KR_PEER_BALANCE));
  // The clock has not moved since the second request, so its timeout cannot be the cause of this
  // failure; it comes from the dropped link alone.
  EXPECT_TRUE(WaitUntil([&] { return front->Failures() == 2 && !front->Pending(); }, 10000));
  EXPECT_EQ(2, front->Failures());
}

// ---------------------------------------------------------------------------------------------
// The failover's question, on recording links
// ---------------------------------------------------------------------------------------------
KR_struAnsPack BalanceAnswer(std::vector<char>& rows, int cls, const char* address, int port) {
  rows.assign(145, 0);
  const int one = 1;
  std::memcpy(&rows[0], &one, 4);
  std::memcpy(&rows[4], &cls, 4);
  std::strcpy(&rows[9], address);
  std::memcpy(&rows[137], &port, 4);
  KR_struAnsPack pack;
  std::memset(&pack, 0, sizeof pack);
  pack.nMsg = 20007;
  pack.pHead = reinterpret_cast<__KR_AnsHead_Normal*>(new char[sizeof(__KR_AnsHead_Normal)]());
  pack.pHead->nHeadSize = 205;
  pack.pHead->nServiceType = KR_SERVICE_BALANCE;
  pack.pHead->nFunNo = 999999;
  pack.pHead->nItemGroups = 1;
  pack.pHead->nItemCount[0] = 1;
  pack.pHead->nItemSize[0] = 145;
  pack.pItems[0] = rows.data();
  return pack;
}

TEST_F(BalanceFrontTest, TheThirdLossAtTheLastEntryAsksTheFrontWhichHandsOverANewList) {
  RecordingLink* link = new RecordingLink();
  RecordingLink* frontLink = new RecordingLink();
  // With a ready link the front can send as soon as it is asked, so the request shows up in Sent()
  // without a connect first.
  frontLink->state = KR_LINKSTATE_READY;
  auto server = std::make_shared<CTradeServeOption>(7, link);
  auto balance = std::make_shared<CTradeServeBalance>(20007, frontLink);
  ASSERT_TRUE(KR_RegisterServer(7, server));
  ASSERT_TRUE(KR_RegisterServer(20007, balance));
  CKRZIVeravServerInfo sites[3] = {Entry("10.0.0.1", 1), Entry("10.0.0.2", 2), Entry("10.0.0.3", 3)};
  CKRZIVeravServerInfo balancer = Entry("10.0.5.5", 55, 1);
  ASSERT_EQ(0, balance->OnConnectServer(KRZIVERAV_OPTION, &balancer, 1, 1));
  ASSERT_TRUE(balance->StopWorker(5000));  // the front acts only when asked here, never by its own turns
  ASSERT_EQ(0, server->OnConnectServer(KRZIVERAV_OPTION, sites, 3, 0));
  // The quiet five seconds may pass only once the worker has stopped. The other way round, a turn
  // of its own could send a request and spoil the counts below.
  g_now += 5000;

  // Reports a change from ready to none; the new state comes before the old one. Each loss is
  // flushed before the next, so that a reconnect it caused is done and the following loss meets
  // the new entry.
  auto lose = [&](int n) {
    for (int i = 0; i < n; ++i) {
      KR_AccountStoreLinkStatus(link, KR_LINKSTATE_NONE, KR_LINKSTATE_READY);
      ASSERT_TRUE(KR_FlushLinkJobs(5000));
    }
  };
  lose(4);  // the third loss moved to B, the fourth to C
  EXPECT_EQ(3, server->CurrentEntry().nPort);
  EXPECT_TRUE(frontLink->Sent().empty());
  lose(1);
  ASSERT_EQ(std::vector<int>{999999}, frontLink->Sent()) << "the third loss at C asks the front";
  const __KR_ReqHead_Normal h = frontLink->LastHead();
  EXPECT_EQ(KR_SERVICE_BALANCE, h.nServiceType);
  EXPECT_EQ(2, h.cTag);
  EXPECT_EQ(20007, h.nAnsMsg);
  EXPECT_EQ(0, h.nWnd);
  EXPECT_EQ(1, h.nStanding);
  // Three 32-bit values, the last one the option class. The comparison gives the length of 12
  // explicitly, because the bytes contain zeros at which a plain C string would end.
  const int32_t body[3] = {13, 1, 10004};
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body), 12), frontLink->LastBody());
  EXPECT_EQ(3, server->CurrentEntry().nPort) << "the server waits for its front";

  std::vector<char> rows;
  // The answer is handed over directly in place of a dispatch. The head is released right after
  // the call, while `rows` stays until the end of the test.
  KR_struAnsPack pack = BalanceAnswer(rows, 10004, "10.0.9.9", 99);
  balance->OnMaintainAnswer(&pack);
  delete[] reinterpret_cast<char*>(pack.pHead);
  ASSERT_TRUE(KR_FlushLinkJobs(5000));
  EXPECT_EQ(99, server->CurrentEntry().nPort);
  EXPECT_EQ("10.0.9.9", link->Connects().back().address);

  // A ready link resets the count: two more losses do nothing, the third asks the front again.
  KR_AccountStoreLinkStatus(link, KR_LINKSTATE_READY, KR_LINKSTATE_FAILED);
  EXPECT_EQ(0, server->LostLinkCount());
  // Taken before the losses, so that a connect caused by either of the next two would show as a
  // larger number.
  const size_t connects = link->Connects().size();
  lose(2);
  EXPECT_EQ(1u, frontLink->Sent().size());
  EXPECT_EQ(connects, link->Connects().size());
  lose(1);
  EXPECT_EQ(2u, frontLink->Sent().size()) << "a loss on a given entry asks the front";
}

}  // namespace
