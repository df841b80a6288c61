// The balancer companion over the peer's balancer: the request it makes, the server it hands the typed
// server, the fallback after failures (silence, error answers, rows of other kinds, lost links), and the
// question the typed server's failover asks again. The peer's trade port stands in for a second server:
// the typed server's own entry names it, so that where the typed server went is seen by its port.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "QuoteTestKit.h"

namespace {

class MarketBalanceTest : public QuoteStoreTest {
protected:
  void SetUp() override {
    QuoteStoreTest::SetUp();
    ASSERT_TRUE(BalancerLinksGone());
    peer_->SetBalanceRows(nullptr, -1);
    peer_->SetBalanceError(0, nullptr);
    peer_->Mute(999999, false);
    tradePort_ = peer_->Port(KR_PEER_TRADE);
  }
  void TearDown() override {
    QuoteStoreTest::TearDown();
    peer_->Release(999999);
    peer_->SetBalanceRows(nullptr, -1);
    peer_->SetBalanceError(0, nullptr);
    peer_->Mute(999999, false);
  }
  // After the layer's exit: the peer has dropped every balancer link of the servers that ended. It reads a link
  // to its end before it drops it, so a request an ended server sent has been counted (and held, or answered
  // into the void) by then, not after a test has taken its count or set its hold.
  static bool BalancerLinksGone() {
    return PumpUntil([] { return peer_->ClientCount(KR_PEER_BALANCE) == 0; }, 20000);
  }
  // An option server whose own entry is the trade port, behind the peer's balancer. Its handle.
  int CreateBehindBalancer() {
    CKRRADorivuServerInfo list[2] = {Entry(tradePort_, "own"),
                                     Entry(peer_->Port(KR_PEER_BALANCE), "balancer", KR_SERVERENTRY_BALANCER)};
    const int h = KR_RADorivuCreateServer(KRRADORIVU_OPTION, list, 2, 0);
    if (h <= 0) return -1;
    int state = -1;
    if (!PumpUntil([&] { return KR_RADorivuGetServerState(h + 20000, state) == 1; }, 20000)) return -1;
    return h;
  }
  static KR_QuoteBalanceView State(int h) {
    KR_QuoteBalanceView v{-1, -1, -1, -1};
    EXPECT_TRUE(KR_QuoteStoreTest_BalanceState(h + 20000, &v));
    return v;
  }
  static int LinkedPort(int h) {
    CKRRADorivuServerInfo e;
    return KR_RADorivuGetLinkServer(h, e) == 0 ? e.nPort : -1;
  }
  bool WaitLinkedTo(int h, int port) {
    return PumpUntil(
        [&] {
          int state = -1;
          return LinkedPort(h) == port && KR_RADorivuGetServerState(h, state) == 1;
        },
        20000);
  }
  // Lets the companion's worker make a few passes at the current clock.
  static void Passes(int h, int n = 3) { ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h + 20000, n, 10000)); }

  int tradePort_ = 0;
};

TEST_F(MarketBalanceTest, TheRowOfTheKindsSubtypeLinksTheTypedServerAfterTheQuietFiveSeconds) {
  KR_PeerBalanceRow rows[2] = {{20001, "127.0.0.1", tradePort_}, {20003, "127.0.0.1", port_}};
  peer_->SetBalanceRows(rows, 2);
  const long asked = peer_->CountOf(999999);
  const int marketClients = peer_->ClientCount(KR_PEER_MARKET);
  const int h = CreateBehindBalancer();
  ASSERT_GT(h, 0);
  int state = -1;
  EXPECT_EQ(KR_RADorivuGetServerState(h, state), 0) << "the typed server waits for the balancer";

  g_now += 4999;
  Passes(h);
  EXPECT_EQ(peer_->CountOf(999999), asked) << "nothing is asked within 5 s, not even on a ready link";

  g_now += 1;
  ASSERT_TRUE(WaitLinkedTo(h, port_)) << "the address and port of the option row";
  // The layer sees its link up once the connect completes; the peer counts the client when it has accepted it.
  EXPECT_TRUE(PumpUntil([&] { return peer_->ClientCount(KR_PEER_MARKET) == marketClients + 1; }, 20000));
  EXPECT_EQ(peer_->CountOf(999999), asked + 1);
  int body[3] = {};
  ASSERT_TRUE(peer_->LastBalanceRequest(body));
  EXPECT_EQ(body[0], 13);
  EXPECT_EQ(body[1], 2) << "a market server is asked for";
  EXPECT_EQ(body[2], 20003) << "of the option market";
  KR_QuoteBalanceView v = State(h);
  EXPECT_EQ(v.rows, 2) << "the answer reached the companion by its handle";
  EXPECT_EQ(v.failures, 0);
  EXPECT_EQ(v.pending, 0);
  g_now += 30000;
  Passes(h);
  EXPECT_EQ(peer_->CountOf(999999), asked + 1) << "rows held: no further request";

  CKRRADorivuServerAccountInfo* info = nullptr;
  int count = 0;
  ASSERT_EQ(KR_RADorivuGetServerAccoutInfo(info, count, 0), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(info[0].nHandle, h);
  EXPECT_EQ(info[0].nType, KRRADORIVU_OPTION);
  EXPECT_EQ(info[1].nHandle, 0) << "the companion's entry stays zero";
  EXPECT_EQ(info[1].nType, 0);
  delete[] info;

  // The peer's own rows for a market request: one per market kind, all on its market port.
  KR_RADorivuEndServer(h);
  KR_RADorivuEndServer(h + 20000);
  peer_->SetBalanceRows(nullptr, -1);
  CKRRADorivuServerInfo list[2] = {Entry(tradePort_, "own"),
                                   Entry(peer_->Port(KR_PEER_BALANCE), "balancer", KR_SERVERENTRY_BALANCER)};
  const int stock = KR_RADorivuCreateServer(KRRADORIVU_STOCK, list, 2, 0);
  ASSERT_GT(stock, 0);
  g_now += 5000;
  ASSERT_TRUE(WaitLinkedTo(stock, port_));
  ASSERT_TRUE(peer_->LastBalanceRequest(body));
  EXPECT_EQ(body[2], 20001);
}

TEST_F(MarketBalanceTest, ABalancerThatGivesNothingSendsTheTypedServerToItsOwnEntryAndFallsSilent) {
  struct Case {
    const char* name;
    void (*arrange)(CKR_TestPeer&, int marketPort);
    bool answers;  // else silent: each request waits its 10 s
  } cases[] = {
      {"silent", [](CKR_TestPeer& p, int) { p.Mute(999999); }, false},
      {"error answers", [](CKR_TestPeer& p, int) { p.SetBalanceError(-7, "均衡服务忙"); }, true},
      {"rows of other kinds and unusable rows",
       [](CKR_TestPeer& p, int port) {
         KR_PeerBalanceRow rows[3] = {{20001, "127.0.0.1", port}, {20003, "", port}, {20003, "127.0.0.1", 0}};
         p.SetBalanceRows(rows, 3);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(KR_QuoteStoreTest_Exit());
    ASSERT_TRUE(BalancerLinksGone());
    c.arrange(*peer_, port_);
    const long before = peer_->CountOf(999999);
    const int h = CreateBehindBalancer();
    ASSERT_GT(h, 0);
    g_now += 5000;
    ASSERT_TRUE(peer_->WaitCount(999999, before + 1, 10000));
    if (!c.answers) {
      // Requests at 0, 10, 20 and 30 s; the third failure (at 30 s) sends the typed server home.
      for (int k = 1; k <= 3; ++k) {
        g_now += 9999;
        Passes(h);
        EXPECT_EQ(peer_->CountOf(999999), before + k) << "still waiting within 10 s";
        EXPECT_EQ(State(h).failures, k - 1);
        g_now += 1;
        ASSERT_TRUE(peer_->WaitCount(999999, before + k + 1, 10000));
      }
      ASSERT_TRUE(WaitLinkedTo(h, tradePort_)) << "its own entry 0";
      EXPECT_EQ(State(h).failures, 3);
      g_now += 10000;  // the fourth request fails: nothing more is asked
    }
    ASSERT_TRUE(WaitLinkedTo(h, tradePort_)) << "its own entry 0";
    ASSERT_TRUE(PumpUntil([&] { return State(h).failures == 4; }, 10000));
    g_now += 60000;
    Passes(h, 5);
    EXPECT_EQ(peer_->CountOf(999999), before + 4);
    KR_QuoteBalanceView v = State(h);
    EXPECT_EQ(v.asking, 0);
    EXPECT_EQ(v.rows, 0);
    EXPECT_EQ(LinkedPort(h), tradePort_);
    peer_->Mute(999999, false);
    peer_->SetBalanceError(0, nullptr);
    peer_->SetBalanceRows(nullptr, -1);
  }
}

TEST_F(MarketBalanceTest, LostBalancerLinksCountAsFailures) {
  peer_->Mute(999999);
  const int h = CreateBehindBalancer();
  ASSERT_GT(h, 0);
  g_now += 5000;
  ASSERT_TRUE(PumpUntil([&] { return State(h).pending == 1; }, 10000));
  ASSERT_TRUE(KR_QuoteStoreTest_HoldPolls(h + 20000, 1));  // the companion's own passes wait
  for (int k = 1; k <= 3; ++k) {
    KR_QuoteStoreTest_LinkStatus(h + 20000, 0, 1);
    KR_QuoteBalanceView v = State(h);
    EXPECT_EQ(v.failures, k);
    EXPECT_EQ(v.pending, 0) << "the request went with the link";
  }
  KR_QuoteStoreTest_LinkStatus(h + 20000, 0, 1);
  EXPECT_EQ(State(h).failures, 3) << "losses count up to the fallback only";
  EXPECT_EQ(State(h).asking, 1);
  ASSERT_TRUE(KR_QuoteStoreTest_HoldPolls(h + 20000, 0));
  ASSERT_TRUE(WaitLinkedTo(h, tradePort_));
  EXPECT_EQ(State(h).asking, 0);
}

// An answer that comes while the fallback is due but not yet made by the companion's pass is judged by its
// rows: rows that name nothing count one more failure and are dropped, usable rows move the typed server to
// the given server instead of its own entry. The passes are held so that the answer comes first.
TEST_F(MarketBalanceTest, AnAnswerThatComesBeforeTheFallbackIsJudgedByItsRows) {
  struct Case {
    const char* name;
    bool usable;
  } cases[] = {{"rows of other kinds only", false}, {"a row of the kind", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(KR_QuoteStoreTest_Exit());
    ASSERT_TRUE(BalancerLinksGone());
    KR_PeerBalanceRow rows[2] = {{20001, "127.0.0.1", port_}, {20003, "127.0.0.1", port_}};
    peer_->SetBalanceRows(rows, c.usable ? 2 : 1);
    peer_->Hold(999999);
    const long before = peer_->CountOf(999999);
    const int h = CreateBehindBalancer();
    ASSERT_GT(h, 0);
    g_now += 5000;
    ASSERT_TRUE(peer_->WaitCount(999999, before + 1, 10000));
    ASSERT_TRUE(PumpUntil([&] { return State(h).pending == 1; }, 10000));
    ASSERT_TRUE(KR_QuoteStoreTest_HoldPolls(h + 20000, 1));
    for (int k = 0; k < 3; ++k) KR_QuoteStoreTest_LinkStatus(h + 20000, 0, 1);
    KR_QuoteBalanceView v = State(h);
    ASSERT_EQ(v.failures, 3);
    ASSERT_EQ(v.asking, 1) << "the fallback waits for the companion's pass";

    ASSERT_EQ(peer_->Release(999999), 1);
    if (c.usable) {
      ASSERT_TRUE(WaitLinkedTo(h, port_)) << "the given server, not the own entry";
      v = State(h);
      EXPECT_EQ(v.failures, 0);
      EXPECT_EQ(v.rows, 2);
    } else {
      ASSERT_TRUE(PumpUntil([&] { return State(h).failures == 4; }, 10000)) << "the answer counts as a failure";
      ASSERT_TRUE(WaitLinkedTo(h, tradePort_)) << "its own entry 0";
      v = State(h);
      EXPECT_EQ(v.rows, 0) << "rows that name nothing are not kept";
      EXPECT_EQ(v.asking, 0);
    }
    // The passes change nothing more: no request follows, the typed server stays where it went.
    ASSERT_TRUE(KR_QuoteStoreTest_HoldPolls(h + 20000, 0));
    g_now += 60000;
    Passes(h, 5);
    EXPECT_EQ(peer_->CountOf(999999), before + 1);
    EXPECT_EQ(LinkedPort(h), c.usable ? port_ : tradePort_);
    EXPECT_EQ(State(h).failures, c.usable ? 0 : 4);
    peer_->SetBalanceRows(nullptr, -1);
  }
}

// The companion's pass makes the fallback and sends its one more request; that request's answer, with a row of
// the kind, is judged and given to the typed server while the pass has yet to hand over its fallback. The later
// decision is what the typed server keeps: the given server, not its own entry handed over late.
namespace latefallback {
std::mutex mx;
std::condition_variable cv;
int companion = 0;
bool fallbackDecided = false, answerApplied = false, quit = false;

void Hear(int handle, int fallback, int applied) {
  std::unique_lock<std::mutex> lock(mx);
  if (handle != companion) return;
  if (fallback && !applied) {
    // The pass waits here until the answer has reached the typed server.
    fallbackDecided = true;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(20), [] { return answerApplied || quit; });
  } else if (!fallback && applied) {
    answerApplied = true;
    cv.notify_all();
  }
}
}  // namespace latefallback

TEST_F(MarketBalanceTest, AFallbackHandedOverAfterALaterAnswerDoesNotUndoIt) {
  namespace lf = latefallback;
  KR_PeerBalanceRow row = {20003, "127.0.0.1", port_};
  peer_->SetBalanceRows(&row, 1);
  peer_->Mute(999999);
  const long before = peer_->CountOf(999999);
  const int h = CreateBehindBalancer();
  ASSERT_GT(h, 0);
  {
    std::lock_guard<std::mutex> lock(lf::mx);
    lf::companion = h + 20000;
    lf::fallbackDecided = lf::answerApplied = lf::quit = false;
  }
  KR_QuoteStoreTest_SetBalanceApplyHook(&lf::Hear);
  struct Unhook {
    ~Unhook() {
      {
        std::lock_guard<std::mutex> lock(lf::mx);
        lf::quit = true;
        lf::cv.notify_all();
      }
      KR_QuoteStoreTest_SetBalanceApplyHook(nullptr);
    }
  } unhook;

  // Two requests go unanswered; the third failure, at 30 s, comes with the one more request.
  g_now += 5000;
  ASSERT_TRUE(peer_->WaitCount(999999, before + 1, 10000));
  for (int k = 2; k <= 3; ++k) {
    g_now += 10000;
    ASSERT_TRUE(peer_->WaitCount(999999, before + k, 10000));
  }
  peer_->Mute(999999, false);
  peer_->Hold(999999);
  g_now += 10000;
  ASSERT_TRUE(peer_->WaitCount(999999, before + 4, 10000));
  {
    std::unique_lock<std::mutex> lock(lf::mx);
    ASSERT_TRUE(lf::cv.wait_for(lock, std::chrono::seconds(20), [] { return lf::fallbackDecided; }));
  }
  KR_QuoteBalanceView v = State(h);
  EXPECT_EQ(v.failures, 3);
  EXPECT_EQ(v.asking, 0) << "the fallback is decided";
  EXPECT_EQ(v.pending, 1) << "the one more request waits for its answer";

  ASSERT_EQ(peer_->Release(999999), 1);
  {
    std::unique_lock<std::mutex> lock(lf::mx);
    ASSERT_TRUE(lf::cv.wait_for(lock, std::chrono::seconds(20), [] { return lf::answerApplied; }));
  }
  // The pass hands over (or drops) its fallback and ends; the typed server's thread acts on what it was given.
  Passes(h, 2);
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 2, 10000));
  EXPECT_EQ(LinkedPort(h), port_) << "the given server, not the own entry";
  ASSERT_TRUE(WaitLinkedTo(h, port_));
  v = State(h);
  EXPECT_EQ(v.failures, 0);
  EXPECT_EQ(v.rows, 1);

  g_now += 60000;
  Passes(h, 5);
  EXPECT_EQ(peer_->CountOf(999999), before + 4) << "rows held: nothing more is asked";
  EXPECT_EQ(LinkedPort(h), port_);
}

TEST_F(MarketBalanceTest, TheTypedServersFailoverAsksAgainAndMovesToTheNewlyGivenServer) {
  KR_PeerBalanceRow first = {20003, "127.0.0.1", port_};
  peer_->SetBalanceRows(&first, 1);
  const int h = CreateBehindBalancer();
  ASSERT_GT(h, 0);
  const long before = peer_->CountOf(999999);
  g_now += 5000;
  ASSERT_TRUE(WaitLinkedTo(h, port_));
  EXPECT_EQ(peer_->CountOf(999999), before + 1);

  KR_PeerBalanceRow second = {20003, "127.0.0.1", tradePort_};
  peer_->SetBalanceRows(&second, 1);
  for (int k = 0; k < 2; ++k) KR_QuoteStoreTest_LinkStatus(h, 0, 1);
  Passes(h);
  EXPECT_EQ(peer_->CountOf(999999), before + 1) << "two losses: the balancer is not asked yet";
  KR_QuoteStoreTest_LinkStatus(h, 0, 1);
  ASSERT_TRUE(peer_->WaitCount(999999, before + 2, 10000)) << "the third loss on a given server asks again";
  ASSERT_TRUE(WaitLinkedTo(h, tradePort_)) << "the newly given server";
  EXPECT_EQ(State(h).failures, 0);
}

}  // namespace
