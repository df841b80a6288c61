// The market site speed test over the peer: one probe (9002) per distinct site, a graded result posted per
// listed entry (31012), the 252-byte row fetched through KR_RADorivuGetAnsData with any handle, time-outs
// and refused sites, and a new test while the window still holds heads of the one before.
#include <map>

#include "KrSpeedResult.h"
#include "QuoteTestKit.h"

namespace {

class MarketSpeedTest : public QuoteStoreTest {
protected:
  void SetUp() override {
    QuoteStoreTest::SetUp();
    ASSERT_TRUE(w.CreateEx(0, _T("STATIC"), _T("speed"), WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  }
  void TearDown() override {
    KR_PeerReleaseMarket(9002);
    w.DestroyWindow();
    QuoteStoreTest::TearDown();
    // The layer's exit closed the probe links: the next test counts the peer's clients from none.
    EXPECT_TRUE(PumpUntil([] { return peer_->ClientCount(KR_PEER_MARKET) == 0; }, 10000));
  }
  // Starts a test for the probe window; results that arrive afterwards are counted from here.
  void Test(std::vector<CKRRADorivuServerInfo> list) {
    __KR_ReqHead_Normal head = Request(0, w.m_hWnd);
    head.nAnsMsg = 1925;
    first = w.heads.size();
    EXPECT_EQ(0, KR_RADorivuSpeedServer(list.data(), int(list.size()), reinterpret_cast<char*>(&head)));
  }
  // The results of the current test by their index byte, once n have arrived.
  std::map<int, __KR_AnsHead_Normal> Results(size_t n) {
    std::map<int, __KR_AnsHead_Normal> out;
    if (!PumpUntil([&] { return w.heads.size() >= first + n; }, 15000)) return out;
    for (size_t i = first; i < w.heads.size(); ++i) out[static_cast<signed char>(w.heads[i].cTag)] = w.heads[i];
    return out;
  }
  KR_struSpeedResult Row(const __KR_AnsHead_Normal& h, int handle = 0, int* count = nullptr) {
    KR_struSpeedResult r;
    std::memset(&r, 0xCC, sizeof r);
    char* buf = nullptr;
    int n = -5;
    __KR_AnsHead_Normal copy = h;
    KR_RADorivuGetAnsData(handle, reinterpret_cast<char*>(&copy), 0, buf, n);
    if (n == 1 && buf) std::memcpy(&r, buf, sizeof r);
    delete[] buf;
    if (count) *count = n;
    return r;
  }
  static CKRRADorivuServerInfo Market(const char* address = "127.0.0.1") {
    CKRRADorivuServerInfo e = Entry(port_, "site");
    std::memset(e.szAddress, 0, sizeof e.szAddress);
    std::strncpy(e.szAddress, address, sizeof e.szAddress - 1);
    return e;
  }

  CAnswerProbe w;
  size_t first = 0;
};

TEST_F(MarketSpeedTest, OneProbePerSiteAGradedRowPerEntryAndTheFetchClosesTheLink) {
  const int probes = KR_PeerMarketRequestCount(9002);
  const int clients = peer_->ClientCount(KR_PEER_MARKET);
  const int closed = KR_PeerClosedPort();
  CKRRADorivuServerInfo refused = Entry(closed, "refused");
  Test({Market(), Market("127.0.0.1   "), refused});
  std::map<int, __KR_AnsHead_Normal> r = Results(3);
  ASSERT_EQ(3u, r.size());
  EXPECT_EQ(probes + 1, KR_PeerMarketRequestCount(9002)) << "the same address and port is probed once";
  for (auto& e : r) {
    SCOPED_TRACE(e.first);
    EXPECT_EQ(205, e.second.nHeadSize);
    EXPECT_EQ(KR_SERVICE_MARKET, e.second.nServiceType);
    EXPECT_EQ(31012, e.second.nFunNo);
    EXPECT_EQ(0, e.second.nResult);
    EXPECT_EQ(1, e.second.nItemCount[0]);
    EXPECT_EQ(252, e.second.nItemSize[0]);
    EXPECT_GT(e.second.nDate, 20000000);
  }
  EXPECT_STREQ("连接正常", r[0].szResult);
  EXPECT_STREQ("连接正常", r[1].szResult);
  EXPECT_EQ(r[0].nPackId, r[1].nPackId);
  EXPECT_STREQ("连接失败", r[2].szResult);
  EXPECT_EQ(0, r[2].nPackId) << "no probe went out";

  // The probe's logged head: market service, the index in its tag, one 4-byte row.
  KR_PeerMarketRequest probe;
  ASSERT_EQ(0, KR_PeerGetMarketRequest(9002, probes, &probe));
  EXPECT_EQ(0, probe.head.cTag);
  EXPECT_EQ(1, probe.head.nItemCount[0]);
  EXPECT_EQ(4, probe.head.nItemSize[0]);

  EXPECT_EQ(2, KR_QuoteStoreTest_SpeedLinks()) << "the probed site's and the refused one's, until fetched";
  EXPECT_EQ(clients + 1, peer_->ClientCount(KR_PEER_MARKET));
  KR_struSpeedResult a = Row(r[0]);
  KR_struSpeedResult b = Row(r[1]);
  EXPECT_EQ(KR_SPEED_GOOD, a.nGrade);
  EXPECT_STREQ("良好", a.szText);
  EXPECT_EQ(port_, a.arrnValues[0]) << "the peer's probe row: its market port first";
  EXPECT_GE(a.nConnNumber, 1);
  EXPECT_EQ(a.nGrade, b.nGrade);
  EXPECT_EQ(0, std::memcmp(a.arrnValues, b.arrnValues, sizeof a.arrnValues));
  EXPECT_STREQ("127.0.0.1", a.site.szAddress);
  EXPECT_STREQ("127.0.0.1   ", b.site.szAddress) << "each entry keeps its own site";
  KR_struSpeedResult c = Row(r[2]);
  EXPECT_EQ(KR_SPEED_FAILED, c.nGrade);
  EXPECT_STREQ("连接失败", c.szText);
  EXPECT_EQ(closed, c.site.nPort);
  EXPECT_EQ(0, KR_QuoteStoreTest_SpeedLinks()) << "the fetch closed the probe link";
  EXPECT_TRUE(PumpUntil([&] { return peer_->ClientCount(KR_PEER_MARKET) == clients; }, 10000));

  // A registered server's handle fetches the same row; a fetch with a head of another service gives none.
  const int h = Linked(KRRADORIVU_STOCK);
  ASSERT_GT(h, 0);
  int count = 0;
  EXPECT_EQ(KR_SPEED_GOOD, Row(r[0], h, &count).nGrade);
  EXPECT_EQ(1, count);
  __KR_AnsHead_Normal other = r[0];
  other.nServiceType = KR_SERVICE_TRADE;
  Row(other, 0, &count);
  EXPECT_EQ(0, count);
}

TEST_F(MarketSpeedTest, GradesFollowTheHalfRoundTripOnTheLayersClock) {
  struct {
    const char* name;
    int half;
    int grade;
    const char* text;
  } cases[] = {
      {"199 ms", 199, KR_SPEED_GOOD, "良好"},
      {"200 ms", 200, KR_SPEED_AVERAGE, "一般"},
      {"500 ms", 500, KR_SPEED_AVERAGE, "一般"},
      {"501 ms", 501, KR_SPEED_POOR, "较差"},
  };
  KR_PeerHoldMarket(9002, 1);
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int probes = KR_PeerMarketRequestCount(9002);
    Test({Market()});
    ASSERT_TRUE(KR_PeerWaitMarketRequests(9002, probes + 1, 10000));
    g_now += 2 * c.half;
    ASSERT_EQ(1, KR_PeerReleaseMarket(9002));
    std::map<int, __KR_AnsHead_Normal> r = Results(1);
    ASSERT_EQ(1u, r.size());
    EXPECT_STREQ("连接正常", r[0].szResult);
    KR_struSpeedResult row = Row(r[0]);
    EXPECT_EQ(c.grade, row.nGrade);
    EXPECT_EQ(c.half, row.nHalfTime);
    EXPECT_STREQ(c.text, row.szText);
    const char zero[32] = {};
    EXPECT_EQ(0, std::memcmp(zero, row.reserved, sizeof zero));
  }
  KR_PeerHoldMarket(9002, 0);
}

TEST_F(MarketSpeedTest, AProbeWithoutAnswerTimesOutOnceMoreThanFifteenSecondsHavePassed) {
  KR_PeerHoldMarket(9002, 1);
  const int probes = KR_PeerMarketRequestCount(9002);
  Test({Market(), Market("127.0.0.1 ")});
  ASSERT_TRUE(KR_PeerWaitMarketRequests(9002, probes + 1, 10000));
  const long posted = KR_QuoteStoreTest_SpeedPosted();
  g_now += 15000;
  ASSERT_TRUE(KR_QuoteStoreTest_SpeedPasses(3, 10000));
  EXPECT_EQ(posted, KR_QuoteStoreTest_SpeedPosted()) << "15,000 ms is not yet more than 15 s";
  g_now += 1;
  std::map<int, __KR_AnsHead_Normal> r = Results(2);
  ASSERT_EQ(2u, r.size()) << "the repeat of the site times out with it";
  for (auto& e : r) {
    EXPECT_STREQ("连接超时", e.second.szResult);
    KR_struSpeedResult row = Row(e.second);
    EXPECT_EQ(KR_SPEED_TIMEOUT, row.nGrade);
    EXPECT_STREQ("连接超时", row.szText);
  }
  KR_PeerHoldMarket(9002, 0);
}

TEST_F(MarketSpeedTest, ANewTestLeavesTheEarlierHeadsReadableButTheyFetchNothing) {
  KR_PeerHoldMarket(9002, 1);
  const int probes = KR_PeerMarketRequestCount(9002);
  Test({Market()});
  ASSERT_TRUE(KR_PeerWaitMarketRequests(9002, probes + 1, 10000));
  ASSERT_EQ(1, KR_PeerReleaseMarket(9002));
  std::map<int, __KR_AnsHead_Normal> before = Results(1);
  ASSERT_EQ(1u, before.size());

  // The window has not handled the first result when the next test starts.
  Test({Market(), Entry(peer_->Port(KR_PEER_TRADE), "other")});
  ASSERT_TRUE(KR_PeerWaitMarketRequests(9002, probes + 3, 10000));
  EXPECT_EQ(2, KR_QuoteStoreTest_SpeedEntries());
  int count = -5;
  Row(before[0], 0, &count);
  EXPECT_EQ(0, count) << "the earlier test's probe is not one of this test";
  EXPECT_EQ(0, before[0].nResult) << "the earlier head is the window's own copy";
  KR_PeerHoldMarket(9002, 0);
  EXPECT_EQ(2, KR_PeerReleaseMarket(9002));
  std::map<int, __KR_AnsHead_Normal> after = Results(2);
  ASSERT_EQ(2u, after.size());
  Row(after[0], 0, &count);
  EXPECT_EQ(1, count);

  // A list longer than the index byte can tell apart: the first 128 entries are tested.
  std::vector<CKRRADorivuServerInfo> many(130, Market());
  Test(many);
  std::map<int, __KR_AnsHead_Normal> all = Results(128);
  EXPECT_EQ(128u, all.size());
  EXPECT_EQ(128, KR_QuoteStoreTest_SpeedEntries());
  EXPECT_EQ(127, all.rbegin()->first);
}

}  // namespace
