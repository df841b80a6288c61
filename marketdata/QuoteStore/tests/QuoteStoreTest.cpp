// The market data layer against the test peer's market-data center over loopback: the export table,
// window requests answered through stored answers and 1925 to real windows, market notices, failover
// across server entries, the heartbeat on the layer's clock, and ending servers while answers flow.
#include "QuoteTestKit.h"
#include "WireScriptKit.h"

namespace {

TEST_F(QuoteStoreTest, ExportTable) {
  int state = 7;
  EXPECT_EQ(KR_RADorivuGetServerState(9999, state), -1);
  CKRRADorivuServerInfo one = Entry(port_, "A");
  struct Bad {
    const char* what;
    int type;
    CKRRADorivuServerInfo* list;
    int count;
  } bad[] = {
      {"null list", KRRADORIVU_STOCK, nullptr, 1},
      {"count 0", KRRADORIVU_STOCK, &one, 0},
      {"unknown type", 10214, &one, 1},
  };
  for (const Bad& b : bad) EXPECT_EQ(KR_RADorivuCreateServer(b.type, b.list, b.count, 0), -1) << b.what;

  // The preferred entry changes places with entry 0 of the caller's list and is linked first.
  CKRRADorivuServerInfo three[3] = {Entry(port_, "A"), Entry(port_, "B"), Entry(port_, "C")};
  const int stock = KR_RADorivuCreateServer(KRRADORIVU_STOCK, three, 3, 2);
  ASSERT_GT(stock, 0);
  EXPECT_EQ(EntryText(three[0]), "C");
  EXPECT_EQ(EntryText(three[2]), "A");
  CKRRADorivuServerInfo linked;
  ASSERT_EQ(KR_RADorivuGetLinkServer(stock, linked), 0);
  EXPECT_EQ(EntryText(linked), "C");
  CKRRADorivuServerInfo single = Entry(port_, "S");
  const int option = KR_RADorivuCreateServer(KRRADORIVU_OPTION, &single, 1, 0);
  EXPECT_EQ(option, stock + 1);
  EXPECT_EQ(EntryText(single), "S");
  ASSERT_TRUE(WaitReady(stock));
  EXPECT_EQ(KR_RADorivuGetServerState(stock, state), 1);
  EXPECT_EQ(state, 1);

  CKRRADorivuServerAccountInfo* info = nullptr;
  int count = 0;
  ASSERT_EQ(KR_RADorivuGetServerAccoutInfo(info, count, 0), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(info[0].nHandle, stock);
  EXPECT_EQ(info[0].nType, KRRADORIVU_STOCK);
  EXPECT_EQ(info[1].nHandle, option);
  EXPECT_EQ(info[1].nType, KRRADORIVU_OPTION);
  delete[] info;
  ASSERT_EQ(KR_RADorivuGetServerAccoutInfo(info, count, option), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(info[0].nType, KRRADORIVU_OPTION);
  delete[] info;
  EXPECT_EQ(KR_RADorivuGetServerAccoutInfo(info, count, 9999), -1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(info[0].nHandle, 0);
  delete[] info;

  // A request of a maintained kind is the maintainer's: nothing reaches the server.
  __KR_ReqHead_Normal beat = Request(10, nullptr);
  EXPECT_EQ(KR_RADorivuSendReqData(stock, reinterpret_cast<char*>(&beat), nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(KR_RADorivuSendReqData(stock, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(KR_RADorivuSendReqData(9999, reinterpret_cast<char*>(&beat), nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(stock, 3, 10000));
  EXPECT_EQ(KR_PeerMarketRequestCount(10), 0);

  __KR_AnsHead_Normal none;
  std::memset(&none, 0, sizeof none);
  none.nServiceType = KR_SERVICE_MARKET;
  none.nFunNo = 1033;
  none.nPackId = 123456789;
  int r = 0;
  Fetch(stock, none, 0, &r);
  EXPECT_EQ(r, -2);
  Fetch(stock, none, 5, &r);
  EXPECT_EQ(r, -1);
  Fetch(9999, none, 0, &r);
  EXPECT_EQ(r, -1);
  char* rows = nullptr;
  EXPECT_EQ(KR_RADorivuGetMaintianData(stock, 1104, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL), -1);
  EXPECT_EQ(KR_RADorivuGetMaintianData(9999, 10, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL), -1);
  char* etf = nullptr;
  char* basket = nullptr;
  EXPECT_EQ(KR_RADorivuETFInfo(stock, const_cast<char*>("510050"), etf, basket, 0), 0);
  EXPECT_EQ(KR_RADorivuSpeedServer(&single, 1, reinterpret_cast<char*>(&beat)), 0);

  EXPECT_EQ(KR_RADorivuEndServer(stock), 0);
  EXPECT_EQ(KR_RADorivuEndServer(stock), -1);
  EXPECT_EQ(KR_RADorivuGetServerState(stock, state), -1);
  EXPECT_EQ(KR_RADorivuGetLinkServer(stock, linked), -1);

  // A server that cannot be reached is ended again.
  CKRRADorivuServerInfo refused = Entry(1, "X");
  EXPECT_EQ(KR_RADorivuCreateServer(KRRADORIVU_FUTURE, &refused, 1, 0), -1);
  ASSERT_EQ(KR_RADorivuGetServerAccoutInfo(info, count, 0), 0);
  EXPECT_EQ(count, 1) << "only the option server is left";
  delete[] info;
}

TEST_F(QuoteStoreTest, WindowRequestsComeBackAsStoredAnswers) {
  CAnswerProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "quotes", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const int stock = Linked(KRRADORIVU_STOCK);
  ASSERT_GT(stock, 0);

  // Kinds no stock server maintains reach the peer, which refuses them: one message each, nothing to fetch.
  for (int funNo : {1033, 1034}) {
    SCOPED_TRACE(funNo);
    const int base = KR_GetPostedAnsHeadCount();
    const int id = Ask(stock, w, Request(funNo, w.m_hWnd));
    ASSERT_GT(id, 0);
    const __KR_AnsHead_Normal h = w.heads.back();
    EXPECT_EQ(int(h.nFunNo), funNo);
    EXPECT_EQ(int64_t(h.nPackId), int64_t(id));
    EXPECT_EQ(int(h.nResult), int(KR_PEER_ERR_UNSERVED));
    EXPECT_EQ(KR_GetPostedAnsHeadCount(), base) << "the posted copy was released after the window handled it";
    int r = 0, n = -1;
    EXPECT_EQ(Fetch(stock, h, 0, &r, &n), "");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(n, 0);
    Fetch(stock, h, 0, &r);
    EXPECT_EQ(r, -2) << "the record went with its last group";
  }

  // Three parts of one answer over two item groups, rows of any size: one message, every row fetched.
  KR_PeerMarketScript s;
  std::memset(&s, 0, sizeof s);
  s.parts = 3;
  s.groups = 2;
  s.counts[0] = 2;
  s.counts[1] = 1;
  s.sizes[0] = 33;
  s.sizes[1] = 10;
  KR_PeerScriptMarket(2000, &s);
  const size_t before = w.heads.size();
  __KR_ReqHead_Normal parts = Request(2000, w.m_hWnd);
  parts.nStanding = 1;  // a standing request: every part of its answer is delivered
  const int id = KR_RADorivuSendReqData(stock, reinterpret_cast<char*>(&parts), nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
  ASSERT_GT(id, 0);
  // A later answer on the same link and queue: once it is told, every part before it is stored.
  ASSERT_GT(Ask(stock, w, Request(1033, w.m_hWnd)), 0);
  ASSERT_TRUE(PumpUntil([&] { return w.heads.size() >= before + 2 && w.heads.back().nFunNo == 1033; }, 20000));
  // Messages reach the window in the order they were posted: nothing more for the three parts follows.
  ASSERT_EQ(w.heads.size(), before + 2) << "one message for the three parts";
  const __KR_AnsHead_Normal h = w.heads[before];
  EXPECT_EQ(int64_t(h.nPackId), int64_t(id));
  int r = 0, n = 0;
  const std::string g0 = Fetch(stock, h, 0, &r, &n);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(n, 6);
  for (int row = 0; row < 6; ++row) {
    int number;
    std::memcpy(&number, g0.data() + row * 33, sizeof number);
    EXPECT_EQ(number, row) << "rows in the order of their parts";
    EXPECT_EQ(g0[size_t(row) * 33 + 32], char('A' + row % 2));
  }
  Fetch(stock, h, 1, &r, &n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(KR_QuoteStoreTest_StoredCount(), 1) << "the last 1033 answer is still stored";

  // Rows are brought to the layer's local size on the way in: 1033 keeps 32 bytes of each row.
  std::memset(&s, 0, sizeof s);
  s.parts = 1;
  s.groups = 1;
  s.counts[0] = 2;
  s.sizes[0] = 40;
  KR_PeerScriptMarket(1033, &s);
  ASSERT_GT(Ask(stock, w, Request(1033, w.m_hWnd)), 0);
  const __KR_AnsHead_Normal cut = w.heads.back();
  EXPECT_EQ(int(cut.nItemSize[0]), 32);
  const std::string rows = Fetch(stock, cut, 0, &r, &n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(rows.substr(32 + 4, 28), std::string(28, 'B'));

  // A stored answer that is never fetched goes after its time, or with its window.
  KR_QuoteStoreTest_SetStoredMaxAge(300000);
  EXPECT_EQ(KR_QuoteStoreTest_PurgeStored(), 0);
  g_now += 300000;
  EXPECT_EQ(KR_QuoteStoreTest_PurgeStored(), 1);
  Fetch(stock, w.heads[w.heads.size() - 2], 0, &r);
  EXPECT_EQ(r, -2);
  w.DestroyWindow();
}

TEST_F(QuoteStoreTest, MarketResetNoticesRaiseTheirCounters) {
  CAnswerProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "notices", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const int option = Linked(KRRADORIVU_OPTION);
  ASSERT_GT(option, 0);
  ASSERT_GT(Ask(option, w, Request(1033, w.m_hWnd)), 0);  // the peer now knows this market link
  KR_QuoteWordsView before, after;
  KR_QuoteStoreTest_GetWords(&before);
  const int markets[][3] = {{1, 0, 0}, {6, 0, 0}, {9, 0, 0}, {3, 0, 0}};
  ASSERT_EQ(KR_PeerPushMarketRows(3002, reinterpret_cast<const char*>(markets), 4, 12), 1);
  ASSERT_TRUE(PumpUntil(
      [&] {
        KR_QuoteStoreTest_GetWords(&after);
        return after.futureResetCount > before.futureResetCount;
      },
      20000));
  EXPECT_EQ(after.stockResetCount, before.stockResetCount + 1);
  EXPECT_EQ(after.optionResetCount, before.optionResetCount + 1);
  EXPECT_EQ(after.futureResetCount, before.futureResetCount + 1);
  w.DestroyWindow();
}

TEST_F(QuoteStoreTest, FailoverAcrossEntries) {
  CKRRADorivuServerInfo three[3] = {Entry(port_, "A"), Entry(port_, "B"), Entry(port_, "C")};
  const int h = KR_RADorivuCreateServer(KRRADORIVU_FUTURE, three, 3, 0);
  ASSERT_GT(h, 0);
  ASSERT_TRUE(WaitReady(h));
  CKRRADorivuServerInfo linked;
  // Two losses change nothing; the third moves to the next entry (the transport is told not to
  // reconnect); once ready there, the count starts again. After the last entry comes the first.
  for (const char* next : {"B", "C", "A"}) {
    SCOPED_TRACE(next);
    EXPECT_EQ(KR_QuoteStoreTest_LinkStatus(h, 0, 1), 0);
    EXPECT_EQ(KR_QuoteStoreTest_LinkStatus(h, 0, 1), 0);
    ASSERT_EQ(KR_RADorivuGetLinkServer(h, linked), 0);
    EXPECT_NE(EntryText(linked), next);
    EXPECT_EQ(KR_QuoteStoreTest_LinkStatus(h, 0, 1), -1);
    ASSERT_EQ(KR_RADorivuGetLinkServer(h, linked), 0);
    EXPECT_EQ(EntryText(linked), next);
    ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 2, 10000));  // the server's thread has made the connect
    ASSERT_TRUE(WaitReady(h));
    ASSERT_TRUE(PumpUntil([&] { return peer_->ClientCount(KR_PEER_MARKET) == 1; }, 20000))
        << "the moved link replaced the old one";
  }

  // A failed reconnect counts as a loss; a refusing entry is left for the next one.
  CKRRADorivuServerInfo withRefused[3] = {Entry(port_, "A"), Entry(1, "X"), Entry(port_, "C")};
  const int f = KR_RADorivuCreateServer(KRRADORIVU_STOCK, withRefused, 3, 0);
  ASSERT_GT(f, 0);
  ASSERT_TRUE(WaitReady(f));
  EXPECT_EQ(KR_QuoteStoreTest_LinkStatus(f, 0, 1), 0);
  EXPECT_EQ(KR_QuoteStoreTest_LinkStatus(f, 5, 0), 0);
  EXPECT_EQ(KR_QuoteStoreTest_LinkStatus(f, 5, 0), -1);
  ASSERT_TRUE(PumpUntil(
      [&] {
        KR_RADorivuGetLinkServer(f, linked);
        return EntryText(linked) == "C";
      },
      20000));
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(f, 2, 10000));
  ASSERT_TRUE(WaitReady(f));

  // With one entry there is nowhere to go.
  CKRRADorivuServerInfo one = Entry(port_, "S");
  const int s = KR_RADorivuCreateServer(KRRADORIVU_OPTION, &one, 1, 0);
  ASSERT_GT(s, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(KR_QuoteStoreTest_LinkStatus(s, 0, 1), 0);
  ASSERT_EQ(KR_RADorivuGetLinkServer(s, linked), 0);
  EXPECT_EQ(EntryText(linked), "S");
}

TEST_F(QuoteStoreTest, HeartbeatOnTheLayersClock) {
  const unsigned long long t0 = g_now.load();
  const int h = Linked(KRRADORIVU_FUTURE);
  ASSERT_GT(h, 0);
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 3, 10000));
  EXPECT_EQ(KR_PeerMarketRequestCount(10), 0) << "nothing before the start delay";

  g_now = t0 + 250;
  ASSERT_TRUE(KR_PeerWaitMarketRequests(10, 1, 20000));
  KR_PeerMarketRequest req;
  ASSERT_EQ(KR_PeerGetMarketRequest(10, 0, &req), 0);
  EXPECT_EQ(req.head.cTag, 2);
  EXPECT_EQ(int(req.head.nReqClass), 2000000);
  EXPECT_EQ(int(req.head.nItemGroups), 1);
  EXPECT_EQ(int(req.head.nItemCount[0]), 0);
  EXPECT_EQ(req.bodyLen, 0);
  // The answer found its way back to this server's heartbeat (the request named the server's handle).
  ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_PendingCount(h, 10) == 0; }, 20000));

  struct Step {
    unsigned long long at;  // after the first heartbeat
    bool mute;
    int total;              // heartbeats the peer has seen after a few passes
  } steps[] = {
      {29999, false, 1},          // the long interval has not passed
      {30000, true, 2},           // the next goes out, and is left unanswered
      {30000 + 29999, true, 2},   // pending, and the interval has not passed
      {60000, false, 3},          // pending for 30 s (over the stale limit): dropped, the next goes out
  };
  const unsigned long long first = t0 + 250;
  for (const Step& st : steps) {
    SCOPED_TRACE(st.at);
    KR_PeerMuteMarket(10, st.mute ? 1 : 0);
    g_now = first + st.at;
    if (KR_PeerMarketRequestCount(10) < st.total) {
      ASSERT_TRUE(KR_PeerWaitMarketRequests(10, st.total, 20000));
    }
    ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 3, 10000));
    EXPECT_EQ(KR_PeerMarketRequestCount(10), st.total);
  }
}

TEST_F(QuoteStoreTest, EndingAServerWhileItsAnswersFlow) {
  CAnswerProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "ending", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const int h = Linked(KRRADORIVU_OPTION);
  ASSERT_GT(h, 0);
  KR_PeerMarketScript s;
  std::memset(&s, 0, sizeof s);
  s.parts = 200;
  s.groups = 1;
  s.counts[0] = 5;
  s.sizes[0] = 64;
  KR_PeerScriptMarket(2000, &s);
  __KR_ReqHead_Normal standing = Request(2000, w.m_hWnd);
  standing.nStanding = 1;
  ASSERT_GT(Ask(h, w, standing), 0);
  const __KR_AnsHead_Normal first = w.heads.back();
  // The window fetches while the server ends under it.
  int r = 0, n = 0;
  Fetch(h, first, 0, &r, &n);
  EXPECT_EQ(KR_RADorivuEndServer(h), 0);
  Fetch(h, first, 0, &r, &n);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(n, 0);
  w.DestroyWindow();
  // TearDown runs the layer's exit and checks that every thread ended.
}

TEST_F(QuoteStoreTest, WindowSubscriptions) {
  CAnswerProbe a, b;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  ASSERT_TRUE(b.CreateEx(0, nullptr, "b", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const int n1[] = {100, 200}, n2[] = {200, 300};
  const int subA = KR_QuoteStoreTest_BookSubscribe(a.m_hWnd, 5, 1104, n1, 2);
  EXPECT_EQ(KR_QuoteStoreTest_BookSubscribe(a.m_hWnd, 3, 1109, n2, 2), subA) << "one number per window";
  const int subB = KR_QuoteStoreTest_BookSubscribe(b.m_hWnd, 5, 1104, n2, 2);
  EXPECT_GT(subA, 10000);
  EXPECT_GT(subB, subA);
  struct Watch {
    int number, count;
  } watched[] = {{100, 1}, {200, 3}, {300, 2}, {400, 0}};
  for (const Watch& wc : watched) EXPECT_EQ(KR_QuoteStoreTest_BookWatchCount(wc.number), wc.count) << wc.number;

  // One message per tag, ascending tags, each with the tag's stored head.
  EXPECT_EQ(KR_QuoteStoreTest_BookNotify(a.m_hWnd), 2);
  ASSERT_TRUE(PumpUntil([&] { return a.heads.size() == 2; }));
  EXPECT_EQ(a.heads[0].cTag, 3);
  EXPECT_EQ(int(a.heads[0].nFunNo), 1109);
  EXPECT_EQ(a.heads[1].cTag, 5);
  EXPECT_EQ(KR_QuoteStoreTest_BookNotify(nullptr), 3) << "every window";
  ASSERT_TRUE(PumpUntil([&] { return a.heads.size() == 4 && b.heads.size() == 1; }));

  KR_QuoteStoreTest_BookUnsubscribe(a.m_hWnd, 3);
  EXPECT_EQ(KR_QuoteStoreTest_BookWatchCount(300), 1);
  EXPECT_EQ(KR_QuoteStoreTest_BookWatchCount(200), 2);
  EXPECT_EQ(KR_QuoteStoreTest_BookNotify(a.m_hWnd), 2) << "the tag's stored head stays";

  b.DestroyWindow();
  EXPECT_EQ(KR_QuoteStoreTest_BookNotify(nullptr), 2) << "a gone window is told nothing";
  EXPECT_EQ(KR_QuoteStoreTest_BookSweep(), 1);
  EXPECT_EQ(KR_QuoteStoreTest_BookWatchCount(300), 0);
  EXPECT_EQ(KR_QuoteStoreTest_BookWatchCount(200), 1);
  a.DestroyWindow();
  EXPECT_EQ(KR_QuoteStoreTest_BookSweep(), 1);
  EXPECT_EQ(KR_QuoteStoreTest_BookWatchCount(100), 0);
}

}  // namespace

// The whole road of an option price answer whose rows a server sends as wide as the client's record, one
// byte wider or one byte narrower, uncompressed and compressed: from a scripted server through the transport
// into this layer and to the window. Each reaches the window once, its rows cut or padded to 216 bytes and
// the head copy saying 216; or, where the codec cannot read the frame, as a failure result, and a log line
// names it.
TEST_F(QuoteStoreTest, PriceAnswersOfEveryRowWidthReachTheWindowCutOrAsAFailure) {
  using namespace widthcase;
  LogCapture log(3102);
  Script script;
  CKR_ReqDataApi api;
  api.KR_CLTREQDATA_SetRecvDataCallBackFun(&KR_QuoteStoreTest_OnAnswer);
  ASSERT_GE(api.OnConnect("127.0.0.1", script.port, "", "", 1), 0);
  CAnswerProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "widths", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  struct Case {
    int width;
    bool compressed;
    bool delivered;
  } cases[] = {
      {kPriceRecord, false, true}, {kPriceRecord + 1, false, true}, {kPriceRecord - 1, false, true},
      {kPriceRecord, true, true},  {kPriceRecord + 1, true, true},  {kPriceRecord - 1, true, false},
  };
  size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.compressed ? "compressed " : "raw ") + std::to_string(c.width));
    KRMD_struReqParam param{1};
    __KR_ReqHead_Normal h = MakeHead(KR_SERVICE_MARKET, kPriceFun, 1, sizeof param, w.m_hWnd, 1925, 'P');
    const __int64 id = api.OnReqData(&h, reinterpret_cast<char*>(&param), 1);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(script.WaitPackets(++n));
    script.Send(script.packets.back().connId, id, KR_SERVICE_MARKET, PriceAnswer(c.width, c.compressed), 1,
                c.compressed ? 1 : 0);
    ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == n; }));
    __KR_AnsHead_Normal head = w.heads.back();
    EXPECT_EQ(id, int64_t(head.nPackId));
    EXPECT_EQ(kPriceFun, int(head.nFunNo));
    EXPECT_EQ(kPriceRecord, int(head.nItemSize[0])) << "the head copy gives the client's record";
    char* rows = nullptr;
    int count = -1;
    ASSERT_EQ(0, KR_QuoteStoreTest_FetchStored(&head, 0, rows, count));
    if (c.delivered) {
      EXPECT_EQ(0, int(head.nResult));
      ASSERT_EQ(2, count);
      EXPECT_EQ(KeptRows(&PriceRecord, c.width, kPriceRecord), std::string(rows, 2 * kPriceRecord));
    } else {
      EXPECT_EQ(int(KR_ANSRESULT_UNREADABLE), int(head.nResult));
      EXPECT_NE(nullptr, std::strstr(head.szResult, "215")) << head.szResult;
      EXPECT_EQ(0, count) << "no rows";
      EXPECT_EQ(1u, log.With({"1104", "215", "216", std::to_string(id)}).size());
    }
    delete[] rows;
    EXPECT_EQ(0, KR_QuoteStoreTest_StoredCount()) << "every answer fetched and released";
  }
  api.OnClose();
  w.DestroyWindow();
}
