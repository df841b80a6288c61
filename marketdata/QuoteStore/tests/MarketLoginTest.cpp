// The market logins and code lists of the three server kinds against the test peer: the login rows, the
// words each login moves, the error paths, the lists asked for after each login or reset and handed out
// as code records, the window hub told of renewed lists, the login again after the link came back, and
// readers of a shared code table while answers replace it.
#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "KrMarketCodes.h"
#include "QuoteTestKit.h"

namespace {

struct Kind {
  const char* name;
  int type;
  char tag;
  int listFun;
  int table;  // 0 stock, 1 future, 2 option
};
const Kind kStock = {"stock", KRRADORIVU_STOCK, 10, 1010, 0};
const Kind kFuture = {"future", KRRADORIVU_FUTURE, 30, 1011, 1};
const Kind kOption = {"option", KRRADORIVU_OPTION, 20, 1012, 2};
const Kind kKinds[] = {kStock, kFuture, kOption};

KR_QuoteWordsView Words() {
  KR_QuoteWordsView w;
  KR_QuoteStoreTest_GetWords(&w);
  return w;
}

bool LoginDone(const Kind& k) {
  const KR_QuoteWordsView w = Words();
  return (k.type == KRRADORIVU_STOCK ? w.stockLoginDone : k.type == KRRADORIVU_FUTURE ? w.futureLoginDone
                                                                                        : w.optionLoginDone) == 1;
}

// The words a completed login of the kind moves, from before.
KR_QuoteWordsView AfterLogin(const Kind& k, KR_QuoteWordsView w) {
  if (k.type == KRRADORIVU_STOCK) {
    ++w.stockLoginCount;
    ++w.stockGeneration;
    w.stockLoginDone = 1;
  } else if (k.type == KRRADORIVU_FUTURE) {
    ++w.futureGeneration;
    w.futureLoginDone = 1;
  } else {
    ++w.optionMarketUpdateCount;
    ++w.stockResetCount;
    w.optionLoginDone = 1;
  }
  return w;
}

std::string WordsText(const KR_QuoteWordsView& w) {
  return std::to_string(w.stockLoginDone) + "," + std::to_string(w.stockLoginCount) + "," +
         std::to_string(w.stockGeneration) + "," + std::to_string(w.futureLoginDone) + "," +
         std::to_string(w.futureGeneration) + "," + std::to_string(w.optionLoginDone) + "," +
         std::to_string(w.optionMarketUpdateCount) + "," + std::to_string(w.stockResetCount) + "," +
         std::to_string(w.futureResetCount) + "," + std::to_string(w.optionResetCount);
}

std::vector<int> Ints(const KR_PeerMarketRequest& r, int stride) {
  std::vector<int> out;
  const int n = r.head.nItemCount[0];
  for (int i = 0; i < n && (i + 1) * stride <= r.bodyLen && (i + 1) * stride <= int(sizeof r.body); ++i)
    out.push_back(KR_ReadInt32At(r.body, size_t(i) * size_t(stride)));
  return out;
}

// The records a caller gets for a kind: the result, and the records as bytes (with the 10 bytes after).
struct Handed {
  int result = 0, count = 0;
  bool null = true;
  std::string bytes;
};
Handed HandOut(int handle, int kind, int recordSize) {
  Handed h;
  char* rows = new char[4];
  h.count = 99;
  h.result = KR_RADorivuGetMaintianData(handle, kind, rows, h.count, 4, nullptr, 0, KR_TICKDATA_ALL);
  h.null = rows == nullptr;
  if (rows && h.count > 0) h.bytes.assign(rows, size_t(h.count) * size_t(recordSize) + 10);
  delete[] rows;
  return h;
}

class QuoteLoginTest : public QuoteStoreTest {
protected:
  void SetUp() override {
    QuoteStoreTest::SetUp();
    KR_QuoteStoreTest_SetLocalAddress("10.1.2.3");
    ResetHubCalls();
  }
  // Moves the layer's clock by the login's interval, lets the server poll and waits until its request
  // was answered. Until the market's login flag is up; false when it never comes.
  static bool LogIn(int handle, const Kind& k) {
    for (int step = 0; step < 12 && !LoginDone(k); ++step) {
      g_now += unsigned(KR_QuoteStoreTest_PollInterval(handle, 100));
      if (!KR_QuoteStoreTest_WaitPasses(handle, 2, 10000)) return false;
      if (!PumpUntil([&] { return KR_QuoteStoreTest_PendingCount(handle, 100) == 0; }, 20000)) return false;
    }
    return LoginDone(k);
  }
  // Waits until the list of the kind is held (count > 0).
  static bool ListHeld(int handle, const Kind& k, int recordSize) {
    return PumpUntil([&] { return HandOut(handle, k.listFun, recordSize).count > 0; }, 20000);
  }
  // Waits until the n-th request of the list went out and was answered.
  static bool ListAnswered(int handle, const Kind& k, int n) {
    return KR_PeerWaitMarketRequests(k.listFun, n, 20000) &&
           PumpUntil([&] { return KR_QuoteStoreTest_PendingCount(handle, k.listFun) == 0; }, 20000);
  }
};

TEST_F(QuoteLoginTest, EachKindLogsInAndMovesItsWords) {
  struct Address {
    const char* local;
    const char* sent;
  } addresses[] = {{"10.1.2.3", "10.1.2.3"}, {"", "KRTX"}, {"192.168.100.200", "192.168.100.200"}};
  for (const Kind& k : kKinds) {
    for (const Address& a : addresses) {
      SCOPED_TRACE(std::string(k.name) + " " + a.sent);
      KR_PeerResetMarketControls();
      KR_PeerMuteMarket(k.listFun, 1);  // only the login moves the words here
      KR_QuoteStoreTest_SetLocalAddress(a.local);
      const int h = Linked(k.type);
      ASSERT_GT(h, 0);

      // Before any login a window's fetch of the login rows leaves its buffer and count alone.
      char mine[8];
      char* buf = mine;
      int count = 7;
      __KR_AnsHead_Normal ans = AnsHead(100);
      EXPECT_EQ(KR_RADorivuGetAnsData(h, reinterpret_cast<char*>(&ans), 0, buf, count), 0);
      EXPECT_EQ(buf, mine);
      EXPECT_EQ(count, 7);

      g_now += 250;
      ASSERT_TRUE(KR_PeerWaitMarketRequests(100, 1, 20000));
      KR_PeerMarketRequest req;
      ASSERT_EQ(KR_PeerGetMarketRequest(100, 0, &req), 0);
      EXPECT_EQ(req.head.cTag, k.tag);
      EXPECT_EQ(int(req.head.nReqClass), 2000000);
      EXPECT_EQ(int(req.head.nItemCount[0]), 1);
      EXPECT_EQ(int(req.head.nItemSize[0]), 56);
      ASSERT_GE(req.bodyLen, 56);
      KRMD_struLoginReq want;
      std::memset(&want, 0, sizeof want);
      std::memcpy(want.szLocalAddr, a.sent, std::min(std::strlen(a.sent), sizeof want.szLocalAddr));
      std::strcpy(want.szClientTag, "KRTX");
      EXPECT_EQ(std::string(req.body, 56), std::string(reinterpret_cast<const char*>(&want), 56));
      ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 2, 10000));
      EXPECT_EQ(KR_QuoteStoreTest_PollInterval(h, 100), 500) << "each send lengthens the wait by 250 ms";
      ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_PendingCount(h, 100) == 0; }, 20000));
      const KR_QuoteWordsView before = Words();

      // The market selection names the markets of the login answer.
      g_now += 500;
      ASSERT_TRUE(KR_PeerWaitMarketRequests(102, 1, 20000));
      ASSERT_EQ(KR_PeerGetMarketRequest(102, 0, &req), 0);
      EXPECT_EQ(req.head.cTag, k.tag);
      EXPECT_EQ(int(req.head.nReqClass), 2000000);
      EXPECT_EQ(int(req.head.nItemSize[0]), 12);
      EXPECT_EQ(Ints(req, 12), (std::vector<int>{0, 1, 2, 6, 7}));
      EXPECT_EQ(std::string(req.body + 4, 8), std::string(8, '\0'));
      ASSERT_TRUE(PumpUntil([&] { return LoginDone(k); }, 20000));
      EXPECT_EQ(WordsText(Words()), WordsText(AfterLogin(k, before)));
      EXPECT_EQ(KR_QuoteStoreTest_PollInterval(h, 100), 250) << "back to 250 ms once logged in";

      // Logged in: the login polls stop.
      g_now += 60000;
      ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 3, 10000));
      EXPECT_EQ(KR_PeerMarketRequestCount(100), 1);
      EXPECT_EQ(KR_PeerMarketRequestCount(102), 1);

      // A window fetches the held login rows.
      buf = nullptr;
      count = 0;
      EXPECT_EQ(KR_RADorivuGetAnsData(h, reinterpret_cast<char*>(&ans), 0, buf, count), 0);
      ASSERT_EQ(count, 1);
      ASSERT_NE(buf, nullptr);
      KRMD_struLoginAns row;
      std::memcpy(&row, buf, sizeof row);
      EXPECT_STREQ(row.szText, "行情登录成功");
      EXPECT_EQ(int(row.nDate), int(kPeerTradingDate));
      EXPECT_EQ(int(row.nMarketCount), 5);
      EXPECT_EQ(std::string(buf + 276, 10), std::string(10, '\0'));
      delete[] buf;
      ASSERT_TRUE(KR_QuoteStoreTest_Exit());
      KR_QuoteStoreTest_ResetWords();
    }
  }
}

TEST_F(QuoteLoginTest, RefusedSelectionsRowlessAnswersAndOversizedMarketCounts) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    KR_PeerResetMarketControls();
    KR_PeerMuteMarket(k.listFun, 1);  // only the login moves the words here
    KR_QuoteStoreTest_ResetWords();
    const int h = Linked(k.type);
    ASSERT_GT(h, 0);

    // A login answer without rows: the login request goes again when due.
    const KR_PeerMarketScript none = OnePart(0, 276);
    KR_PeerScriptMarket(100, &none);
    g_now += 250;
    ASSERT_TRUE(KR_PeerWaitMarketRequests(100, 1, 20000));
    ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_PendingCount(h, 100) == 0; }, 20000));
    g_now += 500;
    ASSERT_TRUE(KR_PeerWaitMarketRequests(100, 2, 20000));
    EXPECT_EQ(KR_PeerMarketRequestCount(102), 0);
    ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_PendingCount(h, 100) == 0; }, 20000));

    // A refused selection leaves the market logged out; the selection goes again when due.
    const KR_PeerMarketScript refused = OnePart(0, 0, -7, "市场暂停");
    KR_PeerScriptMarket(102, &refused);
    const KR_QuoteWordsView before = Words();
    g_now += 750;
    ASSERT_TRUE(KR_PeerWaitMarketRequests(102, 1, 20000));
    ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_PendingCount(h, 100) == 0; }, 20000));
    ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 2, 10000));
    EXPECT_FALSE(LoginDone(k));
    EXPECT_EQ(WordsText(Words()), WordsText(before));
    EXPECT_EQ(KR_QuoteStoreTest_PollInterval(h, 100), 1000);
    g_now += 1000;
    ASSERT_TRUE(KR_PeerWaitMarketRequests(102, 2, 20000));
    ASSERT_TRUE(PumpUntil([&] { return LoginDone(k); }, 20000));
    EXPECT_EQ(KR_PeerMarketRequestCount(100), 2) << "the login answer held was used again";
    EXPECT_EQ(WordsText(Words()), WordsText(AfterLogin(k, before)));
    ASSERT_TRUE(KR_QuoteStoreTest_Exit());
  }

  // A first login row whose market count is beyond the row's 32 entries: cut to 32.
  KR_PeerResetMarketControls();
  KR_QuoteStoreTest_ResetWords();
  const int h = Linked(KRRADORIVU_FUTURE);
  ASSERT_GT(h, 0);
  const KR_PeerMarketScript wide = OnePart(1, 276);  // every byte after the first int is 'A': 0x41414141
  KR_PeerScriptMarket(100, &wide);
  g_now += 250;
  ASSERT_TRUE(KR_PeerWaitMarketRequests(100, 1, 20000));
  ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_PendingCount(h, 100) == 0; }, 20000));
  g_now += 500;
  ASSERT_TRUE(KR_PeerWaitMarketRequests(102, 1, 20000));
  KR_PeerMarketRequest req;
  ASSERT_EQ(KR_PeerGetMarketRequest(102, 0, &req), 0);
  EXPECT_EQ(int(req.head.nItemCount[0]), 32);
  EXPECT_EQ(req.bodyLen, 32 * 12);
  EXPECT_EQ(KR_ReadInt32At(req.body, 0), 0x41414141);
}

TEST_F(QuoteLoginTest, CodeListsFollowTheLoginsAndTellTheHub) {
  KR_QuoteStoreTest_SetUpdateMarketHook(&CountHubCall);
  const int option = Linked(KRRADORIVU_OPTION), future = Linked(KRRADORIVU_FUTURE), stock = Linked(KRRADORIVU_STOCK);
  ASSERT_GT(option, 0);
  ASSERT_GT(future, 0);
  ASSERT_GT(stock, 0);
  const int handles[3] = {stock, future, option};
  const int recordSizes[3] = {60, 60, 76};

  // Before any list: nothing to hand out; close prices never hold any.
  for (const Kind& k : kKinds) {
    const Handed h = HandOut(handles[k.table], k.listFun, recordSizes[k.table]);
    EXPECT_EQ(h.result, -1) << k.name;
    EXPECT_TRUE(h.null) << k.name;
    EXPECT_EQ(h.count, 0) << k.name;
  }
  char* rows = nullptr;
  int count = 5;
  EXPECT_EQ(KR_RADorivuGetMaintianData(stock, 3200, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL), 0);
  EXPECT_EQ(count, 0);

  // Nothing is asked for before the login.
  KR_QuoteStoreTest_HoldPolls(future, 1);
  KR_QuoteStoreTest_HoldPolls(stock, 1);
  g_now += 250;
  ASSERT_TRUE(KR_PeerWaitMarketRequests(100, 1, 20000));
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(option, 2, 10000));
  EXPECT_EQ(KR_PeerMarketRequestCount(1012), 0);

  // The option market first: its first list after the start does not reach the hub.
  struct Expect {
    const Kind& k;
    std::vector<int> markets;
    int hubCalls;
  } order[] = {{kOption, {6, 7}, 0}, {kFuture, {2, 3, 4, 5}, 1}, {kStock, {0, 1}, 1}};
  for (const Expect& e : order) {
    SCOPED_TRACE(e.k.name);
    const int h = handles[e.k.table];
    KR_QuoteStoreTest_HoldPolls(h, 0);
    ASSERT_TRUE(LogIn(h, e.k));
    ASSERT_TRUE(ListAnswered(h, e.k, 1));
    KR_PeerMarketRequest req;
    ASSERT_EQ(KR_PeerGetMarketRequest(e.k.listFun, 0, &req), 0);
    EXPECT_EQ(req.head.cTag, e.k.tag);
    EXPECT_EQ(int(req.head.nReqClass), 2000000);
    EXPECT_EQ(int(req.head.nItemSize[0]), 4);
    EXPECT_EQ(Ints(req, 4), e.markets);
    ASSERT_TRUE(ListHeld(h, e.k, recordSizes[e.k.table]));
    ASSERT_TRUE(PumpUntil([&] { return HubCalls(e.k.listFun) == e.hubCalls; }, 20000));
  }
  EXPECT_EQ(HubCalls(1012), 0) << "the first option list after the start";
  EXPECT_EQ(Words().optionMarketUpdateCount, 2) << "the option login and its first list";

  // The records: market = contract number modulo 100, 10 zero bytes after the last.
  const Handed fut = HandOut(future, 1011, 60);
  ASSERT_EQ(fut.count, 2);
  const CKRDCM_struStockMarketCode* f = reinterpret_cast<const CKRDCM_struStockMarketCode*>(fut.bytes.data());
  EXPECT_STREQ(f[0].szCode, "IF2703");
  EXPECT_STREQ(f[0].szName, "沪深300指数2703");
  EXPECT_STREQ(f[1].szCode, "IH2703");
  EXPECT_EQ(f[1].nMarket, 2);
  EXPECT_EQ(fut.bytes.substr(120), std::string(10, '\0'));

  const Handed opt = HandOut(option, 1012, 76);
  ASSERT_EQ(opt.count, 144);
  const CKRDCM_struOptionMarketCode* o = reinterpret_cast<const CKRDCM_struOptionMarketCode*>(opt.bytes.data());
  int adjusted = 0;
  for (int i = 0; i < opt.count; ++i) {
    EXPECT_EQ(std::string(o[i].szOptionCode), std::to_string(10000001 + i));
    EXPECT_EQ(o[i].nMarket, i < 72 ? 6 : 7);
    EXPECT_EQ(o[i].szTradeCode[6], i % 2 ? 'P' : 'C');
    if (o[i].szTradeCode[11] != 'M') ++adjusted;
  }
  EXPECT_EQ(adjusted, 1);
  EXPECT_STREQ(o[0].szTradeCode, "510050C2701M02300");
  EXPECT_STREQ(o[0].szName, "50ETF购1月2300");
  int number = 0;
  EXPECT_EQ(KR_QuoteStoreTest_FindCode(2, "510050C2701M02300", &number), 144);
  EXPECT_EQ(number, 1000000106);

  const Handed stk = HandOut(stock, 1010, 60);
  ASSERT_EQ(stk.count, 7);
  const CKRDCM_struStockMarketCode* s = reinterpret_cast<const CKRDCM_struStockMarketCode*>(stk.bytes.data());
  for (int i = 0; i < stk.count; ++i) {
    SCOPED_TRACE(s[i].szCode);
    ASSERT_EQ(KR_QuoteStoreTest_FindCode(0, s[i].szCode, &number), 7);
    EXPECT_EQ(s[i].nMarket, number % 100);
    EXPECT_EQ(number / 100, std::atoi(s[i].szCode));
  }
  EXPECT_EQ(KR_QuoteStoreTest_FindCode(0, "000001", &number), 7);
  EXPECT_EQ(number % 100, 0) << "Shenzhen";
  EXPECT_EQ(KR_QuoteStoreTest_FindCode(0, "000300", &number), 7) << "the index is listed";

  // Renewed lists. An option market reset fetches the option list again; the hub hears of it.
  ASSERT_EQ(KR_PeerRenewMarketCodes(), 1);
  const int reset[3] = {6, 0, 0};
  const int reached = KR_PeerPushMarketRows(3002, reinterpret_cast<const char*>(reset), 1, 12);
  ASSERT_GE(reached, 1);
  ASSERT_TRUE(PumpUntil([&] { return Words().optionResetCount == reached; }, 20000));
  g_now += unsigned(KR_QuoteStoreTest_PollInterval(option, 1012));
  ASSERT_TRUE(ListAnswered(option, kOption, 2));
  ASSERT_TRUE(PumpUntil([&] { return HandOut(option, 1012, 76).bytes.find("#1") != std::string::npos; }, 20000));
  ASSERT_TRUE(PumpUntil([&] { return HubCalls(1012) == 1; }, 20000));
  EXPECT_EQ(KR_PeerMarketRequestCount(1011), 1) << "the others keep their lists";
  EXPECT_EQ(KR_PeerMarketRequestCount(1010), 1);

  // The links are lost and come back: every kind logs in again; the future and stock lists follow the new
  // generation, the option list stays (no reset of its market).
  const KR_QuoteWordsView before = Words();
  ASSERT_GE(peer_->DropConnections(KR_PEER_MARKET), 3);
  ASSERT_TRUE(PumpUntil([&] { return !LoginDone(kStock) && !LoginDone(kFuture) && !LoginDone(kOption); }, 20000));
  for (const Kind& k : kKinds) ASSERT_TRUE(WaitReady(handles[k.table])) << k.name;
  for (const Kind& k : kKinds) ASSERT_TRUE(LogIn(handles[k.table], k)) << k.name;
  const KR_QuoteWordsView after = Words();
  EXPECT_EQ(after.stockLoginCount, before.stockLoginCount + 1);
  EXPECT_EQ(after.futureGeneration, before.futureGeneration + 1);
  EXPECT_EQ(after.optionMarketUpdateCount, before.optionMarketUpdateCount + 1);
  for (const Kind& k : {kFuture, kStock}) {
    SCOPED_TRACE(k.name);
    const int h = handles[k.table];
    g_now += unsigned(KR_QuoteStoreTest_PollInterval(h, k.listFun));
    ASSERT_TRUE(ListAnswered(h, k, 2));
    ASSERT_TRUE(PumpUntil([&] { return HandOut(h, k.listFun, 60).bytes.find("#1") != std::string::npos; }, 20000));
    ASSERT_TRUE(PumpUntil([&] { return HubCalls(k.listFun) == 2; }, 20000));
  }
  g_now += 60000;
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(option, 3, 10000));
  EXPECT_EQ(KR_PeerMarketRequestCount(1012), 2);
  EXPECT_EQ(HandOut(option, 1012, 76).count, 144);
}

// Two option market servers in one process (one made while the other runs, as after a lost link): each
// counts its own logins and lists. The second one's first list after its start is not a renewed list (the
// hub does not hear of it), and the first server's count stays its own.
TEST_F(QuoteLoginTest, EachOptionServerKeepsItsOwnUpdateCount) {
  KR_QuoteStoreTest_SetUpdateMarketHook(&CountHubCall);
  const int first = Linked(KRRADORIVU_OPTION);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(LogIn(first, kOption));
  ASSERT_TRUE(ListAnswered(first, kOption, 1));
  ASSERT_TRUE(ListHeld(first, kOption, 76));
  EXPECT_EQ(2, KR_QuoteStoreTest_UpdateCount(first)) << "its login and its first list";
  KR_QuoteStoreTest_HoldPolls(first, 1);

  const int second = Linked(KRRADORIVU_OPTION);
  ASSERT_GT(second, 0);
  EXPECT_EQ(0, KR_QuoteStoreTest_UpdateCount(second));
  const long logins = KR_PeerMarketRequestCount(100);
  for (int step = 0; step < 12 && KR_QuoteStoreTest_UpdateCount(second) < 1; ++step) {
    g_now += unsigned(KR_QuoteStoreTest_PollInterval(second, 100));
    ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(second, 2, 10000));
    ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_PendingCount(second, 100) == 0; }, 20000));
  }
  ASSERT_GT(KR_PeerMarketRequestCount(100), logins) << "the second server logged in on its own link";
  ASSERT_EQ(1, KR_QuoteStoreTest_UpdateCount(second)) << "its own login";
  for (int step = 0; step < 12 && KR_QuoteStoreTest_UpdateCount(second) < 2; ++step) {
    g_now += unsigned(KR_QuoteStoreTest_PollInterval(second, 1012));
    ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(second, 2, 10000));
    PumpUntil([&] { return KR_QuoteStoreTest_PendingCount(second, 1012) == 0; }, 20000);
  }
  ASSERT_EQ(2, KR_QuoteStoreTest_UpdateCount(second)) << "its first list";
  EXPECT_EQ(0, HubCalls(1012)) << "a server's first list after its start";
  EXPECT_EQ(2, KR_QuoteStoreTest_UpdateCount(first)) << "the other server's count is its own";
  EXPECT_EQ(2, Words().optionMarketUpdateCount) << "the highest count of any server";
}

TEST_F(QuoteLoginTest, AWindowsListRequestOnlyMakesTheListPoll) {
  const int option = Linked(KRRADORIVU_OPTION), future = Linked(KRRADORIVU_FUTURE), stock = Linked(KRRADORIVU_STOCK);
  ASSERT_GT(option, 0);
  ASSERT_GT(future, 0);
  ASSERT_GT(stock, 0);
  const int handles[3] = {stock, future, option};
  for (const Kind& k : kKinds) KR_PeerMuteMarket(k.listFun, 1);  // each list request stays unanswered
  for (const Kind& k : kKinds) ASSERT_TRUE(LogIn(handles[k.table], k)) << k.name;
  for (const Kind& k : kKinds) {
    ASSERT_TRUE(KR_PeerWaitMarketRequests(k.listFun, 1, 20000)) << k.name;
    KR_QuoteStoreTest_HoldPolls(handles[k.table], 1);
  }
  g_now += 15000 + 30000;  // the unanswered requests are stale, every interval has passed

  // Per list: a request with the wrong item count does nothing, the right one polls at once. Requests on
  // one link arrive in order, so the count after the second shows that the first sent nothing.
  struct Case {
    const Kind& k;
    int wrongCount, rightCount;
  } cases[] = {{kOption, 2, 4}, {kFuture, 4, 2}, {kStock, 1, 0}};
  int probes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k.name);
    const int h = handles[c.k.table];
    for (int itemCount : {c.wrongCount, c.rightCount}) {
      __KR_ReqHead_Normal head = Request(c.k.listFun, nullptr);
      head.nItemCount[0] = itemCount;
      EXPECT_EQ(KR_RADorivuSendReqData(h, reinterpret_cast<char*>(&head), nullptr, nullptr, nullptr, nullptr,
                                       nullptr),
                0);
    }
    ASSERT_TRUE(KR_PeerWaitMarketRequests(c.k.listFun, 2, 20000));
    // A request of another kind behind them, answered: everything before it has arrived.
    __KR_ReqHead_Normal probe = Request(1033, nullptr);
    ASSERT_GT(KR_RADorivuSendReqData(h, reinterpret_cast<char*>(&probe), nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    ASSERT_TRUE(KR_PeerWaitMarketRequests(1033, ++probes, 20000));
    EXPECT_EQ(KR_PeerMarketRequestCount(c.k.listFun), 2);
  }
}

// Threads that match codes in the shared option table while the option list is fetched again and again:
// each reader sees a whole table and never freed rows.
TEST_F(QuoteLoginTest, ReadersOfTheSharedTableWhileAnswersReplaceIt) {
  const int option = Linked(KRRADORIVU_OPTION);
  ASSERT_GT(option, 0);
  ASSERT_TRUE(LogIn(option, kOption));
  ASSERT_TRUE(ListAnswered(option, kOption, 1));
  ASSERT_TRUE(ListHeld(option, kOption, 76));
  const Handed opt = HandOut(option, 1012, 76);
  const CKRDCM_struOptionMarketCode* o = reinterpret_cast<const CKRDCM_struOptionMarketCode*>(opt.bytes.data());
  std::vector<std::pair<std::string, int>> codes;
  for (int i = 0; i < opt.count; ++i)
    codes.emplace_back(o[i].szTradeCode, (10000001 + i) * 100 + o[i].nMarket);

  std::atomic<bool> stop{false};
  std::atomic<long> matched{0}, wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&, t] {
      for (size_t i = size_t(t); !stop; i = (i + 7) % codes.size()) {
        int number = 0;
        if (KR_QuoteStoreTest_FindCode(2, codes[i].first.c_str(), &number) != 144 || number != codes[i].second)
          ++wrong;
        ++matched;
      }
    });
  int resets = 0;
  for (int round = 1; round <= 12; ++round) {
    const int reset[3] = {7, 0, 0};
    const int reached = KR_PeerPushMarketRows(3002, reinterpret_cast<const char*>(reset), 1, 12);
    ASSERT_GE(reached, 1);
    resets += reached;
    ASSERT_TRUE(PumpUntil([&] { return Words().optionResetCount == resets; }, 20000));
    g_now += unsigned(KR_QuoteStoreTest_PollInterval(option, 1012));
    ASSERT_TRUE(ListAnswered(option, kOption, round + 1));
  }
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_GT(matched.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
