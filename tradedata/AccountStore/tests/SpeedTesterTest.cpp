// The trade site speed test over loopback: one probe per distinct site of the peer, one graded result
// posted per listed entry, fetched through KR_ZIVeravGetAnsData with any id.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "AccountTestKit.h"
#include "AnswerProbe.h"
#include "KrSpeedResult.h"
#include "KrTestPeer.h"
#include "KrWindowTest.h"
#include "ToolBox.h"

namespace {

// Ticks as the speed tester sees them through the hook. The value stands still until a test moves
// it, so a measured round trip is an exact number and does not depend on the machine.
volatile ULONGLONG g_now = 0;
ULONGLONG FakeNow() { return g_now; }

// Each test gets its own loopback peer and its own window that collects the answer heads, while
// the tester behind KR_SpeedTester can live on from one test to the next. Tests therefore compare
// its counters with a value read beforehand. A test usually calls Test to start, Results to wait
// for the heads and Fetch to turn a head into its row.
class SpeedTesterTest : public KrWindowTest {
protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    KR_ResetAccountStore();
    KR_PeerConfig cfg;
    KR_PeerDefaultConfig(&cfg);
    ASSERT_EQ(0, peer.Start(cfg));
    ASSERT_TRUE(w.Create());
    // Ahead of the real clock, so that the tester made in an earlier test is never in its future.
    g_now = GetTickCount64() + 1000;
    // The earlier hook is kept so that TearDown can put it back; otherwise later tests would run
    // on this frozen clock.
    previousTick = KRComBaseTool_SetTickHook(FakeNow);
  }
  void TearDown() override {
    // No tester exists until one has been asked for, hence the null check. Its entries end first,
    // while the window and the peer they refer to still exist.
    if (auto t = KR_SpeedTester()) t->EndEntries();
    KRComBaseTool_SetTickHook(previousTick);
    KR_ResetAccountStore();
    w.DestroyWindow();
    peer.Stop();
    KrWindowTest::TearDown();
  }

  // Starts a test for the probe window; the results that arrive afterwards are counted from here.
  int Test(std::vector<CKRZIVeravServerInfo> list) {
    __KR_ReqHead_Normal head;
    std::memset(&head, 0, sizeof head);
    head.nHeadSize = 101;
    head.nServiceType = KR_SERVICE_TRADE;
    head.nAnsMsg = 1825;
    KR_SetHeadWnd(head, w.m_hWnd);
    // Taken before the call, because a result may be posted before KR_ZIVeravSpeedServer returns.
    // Taken later, it could skip that head and Results would wait in vain.
    first = w.heads.size();
    return KR_ZIVeravSpeedServer(list.data(), static_cast<int>(list.size()), reinterpret_cast<char*>(&head));
  }
  // The results of the current test by their index byte, once n have arrived.
  std::map<int, __KR_AnsHead_Normal> Results(size_t n, DWORD ms = 15000) {
    // Stays empty when the time runs out, so callers must check the size before they use r[0],
    // which would otherwise create a zeroed head. Two heads with the same index fall into one key,
    // so the expected size also proves that the indexes differ.
    std::map<int, __KR_AnsHead_Normal> out;
    if (!PumpUntil([&] { return w.heads.size() >= first + n; }, ms)) return out;
    for (size_t i = first; i < w.heads.size(); ++i) out[static_cast<signed char>(w.heads[i].cTag)] = w.heads[i];
    return out;
  }
  KR_struSpeedResult Fetch(const __KR_AnsHead_Normal& h, int id = 0, int* count = nullptr) {
    KR_struSpeedResult r;
    // The pattern keeps a field that was never copied from passing for a zero. If no row comes
    // back, the caller sees 0xCC in all the fields.
    std::memset(&r, 0xCC, sizeof r);
    char* buf = nullptr;
    int n = 0;
    // The call takes a writable head, so it gets a copy and the caller's head can be fetched with
    // again. A null buffer of length 0 leaves the allocation to the call, and the delete[] below
    // frees it.
    __KR_AnsHead_Normal copy = h;
    KR_ZIVeravGetAnsData(id, reinterpret_cast<char*>(&copy), 0, buf, n, 0);
    if (n == 1 && buf) std::memcpy(&r, buf, sizeof r);
    delete[] buf;
    if (count) *count = n;
    return r;
  }
  CKRZIVeravServerInfo Trade() { return Entry("127.0.0.1", peer.Port(KR_PEER_TRADE)); }

  KR_TickHookFun previousTick = nullptr;
  CKR_TestPeer peer;
  CAnswerProbe w;
  // Number of heads the window held when the current test started; Results looks only at the heads
  // from this position on.
  size_t first = 0;
};

TEST_F(SpeedTesterTest, TheAnsweringSiteIsGradedAndTheClosedOneFails) {
  const int closed = ClosedPort();
  // The position in the list becomes the index byte of the result: 0 is the answering site, 1 the
  // closed port.
  ASSERT_EQ(0, Test({Trade(), Entry("127.0.0.1", closed)}));
  std::map<int, __KR_AnsHead_Normal> r = Results(2);
  ASSERT_EQ(2u, r.size());
  for (auto& e : r) {
    SCOPED_TRACE(e.first);
    EXPECT_EQ(41000, e.second.nFunNo);
    EXPECT_EQ(KR_SERVICE_TRADE, e.second.nServiceType);
    EXPECT_EQ(205, e.second.nHeadSize);
    // Even the failed site is delivered with result 0 and one row of 252 bytes; the failure shows
    // in szResult and in the grade of the row.
    EXPECT_EQ(0, e.second.nResult);
    EXPECT_EQ(1, e.second.nItemCount[0]);
    EXPECT_EQ(252, e.second.nItemSize[0]);
    EXPECT_GT(e.second.nDate, 20000000);
  }
  EXPECT_STREQ("连接正常", r[0].szResult);
  EXPECT_NE(0, r[0].nPackId);
  EXPECT_STREQ("连接失败", r[1].szResult);
  EXPECT_EQ(0, r[1].nPackId) << "no probe was sent";

  KR_struSpeedResult good = Fetch(r[0]);
  EXPECT_EQ(KR_SPEED_GOOD, good.nGrade);
  EXPECT_STREQ("良好", good.szText);
  EXPECT_EQ(peer.Port(KR_PEER_TRADE), good.site.nPort);
  KR_struSpeedResult failed = Fetch(r[1]);
  EXPECT_EQ(KR_SPEED_FAILED, failed.nGrade);
  EXPECT_STREQ("连接失败", failed.szText);
  EXPECT_EQ(closed, failed.site.nPort);
  EXPECT_EQ(0, failed.nHalfTime);
}

TEST_F(SpeedTesterTest, TheSameSiteTwiceIsProbedOnceAndPostedTwice) {
  const long probes = peer.CountOf(999998);
  // The trailing spaces make the address text differ while the site stays the same, so this entry
  // must share the first one's probe and still give back its own text.
  CKRZIVeravServerInfo spaced = Entry("127.0.0.1   ", peer.Port(KR_PEER_TRADE));
  ASSERT_EQ(0, Test({Trade(), spaced}));
  std::map<int, __KR_AnsHead_Normal> r = Results(2);
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ(1, peer.CountOf(999998) - probes);
  // Counted before the first Fetch, because fetching a result closes the link of its probe.
  EXPECT_EQ(1, KR_SpeedTester()->OpenLinks());
  EXPECT_EQ(1, peer.ClientCount(KR_PEER_TRADE));
  EXPECT_EQ(r[0].nPackId, r[1].nPackId);
  KR_struSpeedResult a = Fetch(r[0]);
  KR_struSpeedResult b = Fetch(r[1]);
  EXPECT_EQ(a.nGrade, b.nGrade);
  EXPECT_EQ(a.nHalfTime, b.nHalfTime);
  EXPECT_EQ(0, std::memcmp(a.arrnValues, b.arrnValues, sizeof a.arrnValues));
  EXPECT_STREQ("127.0.0.1", a.site.szAddress);
  EXPECT_STREQ("127.0.0.1   ", b.site.szAddress) << "each entry keeps its own site";
}

TEST_F(SpeedTesterTest, GradesFollowTheHalfRoundTripAndTheRowIsCopiedFromTheProbeAnswer) {
  const int port = peer.Port(KR_PEER_TRADE);
  const char linked[] = "连接正常";
  // The cases sit on both sides of the grade limits: 199 is still good, 200 to 500 is average and
  // 501 is poor. The last case would be average by its 500 ms, yet without a row it is graded good
  // with a half time of 0.
  struct {
    const char* name;
    int half;
    bool rowless;
    int grade;
    const char* text;
    int halfTime;
  } cases[] = {
      {"199 ms", 199, false, KR_SPEED_GOOD, "良好", 199},
      {"200 ms", 200, false, KR_SPEED_AVERAGE, "一般", 200},
      {"500 ms", 500, false, KR_SPEED_AVERAGE, "一般", 500},
      {"501 ms", 501, false, KR_SPEED_POOR, "较差", 501},
      {"an answer without a row", 500, true, KR_SPEED_GOOD, "良好", 0},
  };
  const ULONGLONG base = g_now;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_now = base;
    // Must come before the start, or the answer could arrive before the clock is moved and the
    // round trip would be 0.
    peer.Hold(999998);
    if (c.rowless) peer.FailNext(999998, -5, "暂停服务");
    const long probes = peer.CountOf(999998);
    ASSERT_EQ(0, Test({Trade()}));
    // Once the probe has reached the peer its send time has been taken at base. Moving the clock
    // earlier could shift the start as well and shorten the measured time.
    ASSERT_TRUE(peer.WaitCount(999998, probes + 1, 10000));
    // The tester halves the round trip: for the first case the clock moves 398 ms and the row must
    // say 199.
    g_now = base + 2 * c.half;
    // The answer leaves now: released if the peer held it already, else sent unheld as it is made.
    peer.Release(999998);
    std::map<int, __KR_AnsHead_Normal> r = Results(1);
    ASSERT_EQ(1u, r.size());
    EXPECT_STREQ(linked, r[0].szResult);
    EXPECT_EQ(41000, r[0].nFunNo);
    KR_struSpeedResult row = Fetch(r[0]);
    EXPECT_EQ(c.grade, row.nGrade);
    EXPECT_EQ(c.halfTime, row.nHalfTime);
    EXPECT_STREQ(c.text, row.szText);
    const char zero[32] = {};
    EXPECT_EQ(0, std::memcmp(zero, row.reserved, sizeof zero));
    if (c.rowless) {
      EXPECT_EQ(0, row.nConnNumber);
      EXPECT_EQ(0, row.arrnValues[0]);
      continue;
    }
    // The peer's probe row: connections + 1 at 0, its port as the first two 64-bit values.
    EXPECT_GE(row.nConnNumber, 1);
    EXPECT_EQ(port, row.arrnValues[0]);
    EXPECT_EQ(0, row.arrnValues[1]);
    EXPECT_EQ(port, row.arrnValues[2]);
    EXPECT_EQ(0, row.arrnValues[3]);
    // The grade text is written over the start of the row's own text; the rest of it stays.
    const size_t n = std::strlen(c.text) + 1;
    EXPECT_EQ(0, std::memcmp(linked + n, row.szText + n, sizeof linked - n));
  }
}

TEST_F(SpeedTesterTest, AProbeWithoutAnswerTimesOutAfterFifteenSeconds) {
  peer.Mute(999998);
  const long probes = peer.CountOf(999998);
  ASSERT_EQ(0, Test({Trade(), Entry("127.0.0.1 ", peer.Port(KR_PEER_TRADE))}));
  ASSERT_TRUE(peer.WaitCount(999998, probes + 1, 10000));
  // Both entries have to be in place before the clock moves, or the repeat might not take part in
  // the timeout.
  ASSERT_TRUE(WaitUntil([&] { return KR_SpeedTester()->EntryCount() == 2; }, 1000));
  const long posted = KR_SpeedTester()->Posted();
  g_now += 15000;
  // Called by hand so that the check at exactly 15,000 ms has surely run before Posted is
  // compared.
  KR_SpeedTester()->OnTimerTick();
  EXPECT_EQ(posted, KR_SpeedTester()->Posted()) << "15,000 ms is not yet more than 15 s";
  g_now += 1;
  // One more millisecond makes 15,001. No tick is called by hand now; the tester has to notice by
  // itself while Results pumps the messages.
  std::map<int, __KR_AnsHead_Normal> r = Results(2);
  ASSERT_EQ(2u, r.size()) << "the repeat of the site times out with it";
  for (auto& e : r) {
    EXPECT_STREQ("连接超时", e.second.szResult);
    KR_struSpeedResult row = Fetch(e.second);
    EXPECT_EQ(KR_SPEED_TIMEOUT, row.nGrade);
    EXPECT_STREQ("连接超时", row.szText);
  }
  peer.Mute(999998, false);
}

TEST_F(SpeedTesterTest, ALinkLostAfterThePostChangesNothing) {
  ASSERT_EQ(0, Test({Trade()}));
  std::map<int, __KR_AnsHead_Normal> r = Results(1);
  ASSERT_EQ(1u, r.size());
  std::shared_ptr<CTradeServerSpeed> t = KR_SpeedTester();
  const long posted = t->Posted();
  const long calls = t->StatusCalls();
  ASSERT_EQ(1, peer.DropConnections(KR_PEER_TRADE));
  // Without this wait the next check could pass merely because the loss had not been reported yet.
  ASSERT_TRUE(WaitUntil([&] { return t->StatusCalls() > calls; }, 10000)) << "the tester heard of the loss";
  EXPECT_EQ(posted, t->Posted()) << "no second message";
  KR_struSpeedResult row = Fetch(r[0]);
  EXPECT_EQ(KR_SPEED_GOOD, row.nGrade);
  EXPECT_STREQ("良好", row.szText);
}

TEST_F(SpeedTesterTest, AResultIsFetchedWithAnyIdAgainAndAgainButNotWithAnEarlierTestsHead) {
  CKRZIVeravServerInfo closed = Entry("127.0.0.1", ClosedPort());
  const int id = KR_ZIVeravCreateServer(KRZIVERAV_STOCK, &closed, 1, 0);
  ASSERT_EQ(1, id);
  ASSERT_EQ(0, Test({Trade()}));
  std::map<int, __KR_AnsHead_Normal> r = Results(1);
  ASSERT_EQ(1u, r.size());
  __KR_AnsHead_Normal head = r[0];
  std::shared_ptr<CTradeServerSpeed> t = KR_SpeedTester();
  EXPECT_EQ(1, t->OpenLinks());

  // The return value depends on the id, -1 for an unknown one and -2 for a server's, but the row
  // is delivered in both cases. A buffer is kept from 252 bytes up, the size of one row, so 10 is
  // replaced while 252 and 300 are used.
  struct {
    const char* name;
    int id;
    int bufLen;
    int result;
    bool kept;  // the caller's buffer is used
  } cases[] = {
      {"an unknown id, a small buffer", 0, 10, -1, false},
      {"a server's id, a large buffer", id, 300, -2, true},
      {"again", 0, 252, -1, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    char* mine = new char[c.bufLen];
    char* buf = mine;
    int count = -5;
    EXPECT_EQ(c.result, KR_ZIVeravGetAnsData(c.id, reinterpret_cast<char*>(&head), 0, buf, count, c.bufLen));
    ASSERT_EQ(1, count);
    EXPECT_EQ(c.kept, buf == mine);
    KR_struSpeedResult row;
    std::memcpy(&row, buf, sizeof row);
    EXPECT_EQ(KR_SPEED_GOOD, row.nGrade);
    // Frees whichever buffer holds the row, the caller's own or its replacement; mine must not be
    // used after the call except for comparing the address.
    delete[] buf;
    EXPECT_EQ(0, t->OpenLinks()) << "the fetch closed the probe's link";
  }
  EXPECT_TRUE(WaitUntil([&] { return peer.ClientCount(KR_PEER_TRADE) == 0; }, 10000));

  ASSERT_EQ(0, Test({Trade()}));
  std::map<int, __KR_AnsHead_Normal> again = Results(1);
  ASSERT_EQ(1u, again.size());
  ASSERT_NE(head.nPackId, again[0].nPackId);
  int count = -5;
  Fetch(head, 0, &count);
  EXPECT_EQ(0, count) << "the head of the earlier test's probe";
  Fetch(again[0], 0, &count);
  EXPECT_EQ(1, count);
}

TEST_F(SpeedTesterTest, NothingStartsWithoutAListAndANewTestDiscardsTheEntriesBefore) {
  __KR_ReqHead_Normal head;
  std::memset(&head, 0, sizeof head);
  CKRZIVeravServerInfo site = Trade();
  // A tester left by an earlier test may still hold entries, so the refused calls are checked
  // against this count and not against 0.
  const int entriesBefore = KR_SpeedTester() ? KR_SpeedTester()->EntryCount() : 0;
  EXPECT_EQ(-1, KR_ZIVeravSpeedServer(nullptr, 1, reinterpret_cast<char*>(&head)));
  EXPECT_EQ(-1, KR_ZIVeravSpeedServer(&site, 0, reinterpret_cast<char*>(&head)));
  EXPECT_EQ(entriesBefore, KR_SpeedTester() ? KR_SpeedTester()->EntryCount() : 0);
  EXPECT_EQ(0, peer.ClientCount(KR_PEER_TRADE));

  // Two sites whose probes are held: two links open, no result yet.
  peer.Hold(999998);
  const long probes = peer.CountOf(999998);
  ASSERT_EQ(0, Test({Trade(), Entry("127.0.0.1", peer.Port(KR_PEER_BALANCE))}));
  ASSERT_TRUE(peer.WaitCount(999998, probes + 2, 10000));
  std::shared_ptr<CTradeServerSpeed> t = KR_SpeedTester();
  EXPECT_EQ(2, t->OpenLinks());

  ASSERT_EQ(0, Test({Trade()}));
  // Asked of the pointer taken before the second start, which shows that the same tester is used
  // again with its list replaced.
  EXPECT_EQ(1, t->EntryCount());
  EXPECT_EQ(1, t->OpenLinks());
  EXPECT_TRUE(WaitUntil([&] { return peer.ClientCount(KR_PEER_TRADE) + peer.ClientCount(KR_PEER_BALANCE) == 1; },
                        10000))
      << "the earlier test's links are closed";
  // Two probes came from the first list and one from the second. All three are held at the peer,
  // so the release also answers the discarded ones, and these must post nothing.
  ASSERT_TRUE(peer.WaitCount(999998, probes + 3, 10000));
  peer.Release(999998);
  std::map<int, __KR_AnsHead_Normal> r = Results(1);
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(1u, w.heads.size() - first) << "only the new test's entry is posted";

  // A list longer than the index byte can tell apart: the first 128 entries are tested.
  std::vector<CKRZIVeravServerInfo> many(130, Trade());
  ASSERT_EQ(0, Test(many));
  std::map<int, __KR_AnsHead_Normal> all = Results(128);
  EXPECT_EQ(128u, all.size());
  EXPECT_EQ(128, t->EntryCount());
  // Index 127 is the largest a signed byte can hold; entry 128 would read back as -128. With 128
  // different keys the last one is 127.
  EXPECT_EQ(127, all.rbegin()->first);
}

}  // namespace
