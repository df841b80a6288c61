// The sets windows ask for, against the test peer: the option basic information (1032) fetched after the
// option login and code list and again on each new generation, handed out in full or by codes, a window's
// own request passed on with contract numbers; the ETF list (1030, 1031) polled, fetched when its version
// grows, handed out and renewed; the option statistics (1310) sent at once for a window and told to every
// statistics window.
#include <algorithm>
#include <map>
#include <mutex>

#include "KrMarketCodes.h"
#include "QuoteTestKit.h"

namespace {

KR_QuoteWordsView Words() {
  KR_QuoteWordsView w;
  KR_QuoteStoreTest_GetWords(&w);
  return w;
}

CKRDCM_struOptionMarketCode Code(const char* code) {
  CKRDCM_struOptionMarketCode c;
  std::memset(&c, 0, sizeof c);
  std::memcpy(c.szOptionCode, code, std::min(std::strlen(code), sizeof c.szOptionCode));
  return c;
}

std::vector<CKRDCM_struOptionMarketCode> Codes(std::initializer_list<const char*> codes) {
  std::vector<CKRDCM_struOptionMarketCode> v;
  for (const char* c : codes) v.push_back(Code(c));
  return v;
}

// Records handed out for kind 1032: the result, the count and the records.
struct Basic {
  int result = 0, count = 0;
  std::vector<KRMD_struOptionBasicInfo> rows;
};
Basic BasicOf(int handle, const std::vector<CKRDCM_struOptionMarketCode>& codes = {}) {
  Basic b;
  char* rows = nullptr;
  b.result = KR_RADorivuGetMaintianData(
      handle, 1032, rows, b.count, 0,
      codes.empty() ? nullptr : const_cast<char*>(reinterpret_cast<const char*>(codes.data())), int(codes.size()),
      KR_TICKDATA_ALL);
  if (rows && b.count > 0) {
    b.rows.resize(size_t(b.count));
    std::memcpy(b.rows.data(), rows, size_t(b.count) * sizeof(KRMD_struOptionBasicInfo));
  }
  delete[] rows;
  return b;
}

std::string Text(const char* p, size_t n) {
  return std::string(p, strnlen(p, n));
}

// Every notice posted has been handled and its registered copy released.
bool Drained() {
  return KrWindowTest::PumpUntil([] { return KR_GetPostedAnsHeadCount() == 0; }, 20000);
}

class InfoMaintainersTest : public QuoteStoreTest {
 protected:
  void SetUp() override {
    QuoteStoreTest::SetUp();
    ResetHubCalls();
  }
  static bool CodeListHeld() { return KR_QuoteStoreTest_FindCode(2, "510050C2701M02300", nullptr) > 0; }
  // An option server logged in with its code list and basic information.
  static int OptionReady() {
    const int h = Linked(KRRADORIVU_OPTION);
    if (h <= 0 || !LogIn(h, KRRADORIVU_OPTION)) return -1;
    if (!PollUntil(h, 1012, &CodeListHeld)) return -1;
    return PollUntil(h, 1032, [&] { return BasicOf(h).count == 144; }) ? h : -1;
  }
  static int StockLoggedIn() {
    const int h = Linked(KRRADORIVU_STOCK);
    return h > 0 && LogIn(h, KRRADORIVU_STOCK) ? h : -1;
  }
  static int Send(int handle, __KR_ReqHead_Normal& h, const void* body0, const void* body1 = nullptr) {
    return KR_RADorivuSendReqData(handle, reinterpret_cast<char*>(&h), static_cast<char*>(const_cast<void*>(body0)),
                                  static_cast<char*>(const_cast<void*>(body1)), nullptr, nullptr, nullptr);
  }
};

// ---------------------------------------------------------------------------------------------
// Option basic information
// ---------------------------------------------------------------------------------------------
TEST_F(InfoMaintainersTest, BasicInformationFollowsTheLoginCodeListAndEachGeneration) {
  KR_QuoteStoreTest_SetUpdateMarketHook(&CountHubCall);
  KR_PeerMuteMarket(1012, 1);
  const int option = Linked(KRRADORIVU_OPTION);
  ASSERT_GT(option, 0);
  ASSERT_TRUE(LogIn(option, KRRADORIVU_OPTION));
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1012, 1, 20000));
  g_now += 5000;
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(option, 3, 10000));
  EXPECT_EQ(KR_PeerMarketRequestCount(1032), 0) << "no code list yet";

  // Nothing held: -1 and the caller's array and count untouched.
  char mine[8] = "mine";
  char* rows = mine;
  int count = 7;
  EXPECT_EQ(KR_RADorivuGetMaintianData(option, 1032, rows, count, 8, nullptr, 0, KR_TICKDATA_ALL), -1);
  EXPECT_EQ(rows, mine);
  EXPECT_EQ(count, 7);

  KR_PeerMuteMarket(1012, 0);
  g_now += 15000;  // the unanswered list request goes stale
  ASSERT_TRUE(PollUntil(option, 1012, &CodeListHeld));
  ASSERT_TRUE(PollUntil(option, 1032, [&] { return BasicOf(option).count == 144; }));
  EXPECT_EQ(KR_PeerMarketRequestCount(1032), 1);
  const KR_PeerMarketRequest req = LastMarketRequest(1032);
  EXPECT_EQ(req.head.cTag, 20);
  EXPECT_EQ(int(req.head.nItemCount[0]), 0) << "all options";
  EXPECT_EQ(int(req.head.nReqClass), 2000000);
  ASSERT_TRUE(PumpUntil([] { return HubCalls(1032) == 1; }, 20000)) << "the hub hears 1032 past the gate";

  // In full, in the order received.
  const Basic all = BasicOf(option);
  EXPECT_EQ(all.result, 0);
  for (int i = 0; i < all.count; ++i) {
    ASSERT_EQ(Text(all.rows[size_t(i)].szOptionCode, 16), std::to_string(10000001 + i));
  }
  EXPECT_EQ(Text(all.rows[0].szTradeCode, 24), "510050C2701M02300");
  EXPECT_EQ(Text(all.rows[0].szUnderlyingName, 16), "50ETF");
  EXPECT_EQ(all.rows[1].cCallOrPut, 'P');
  EXPECT_EQ(uint32_t(all.rows[0].nExercisePrice), 23000u);

  // By codes, in the given order; a code without a record is a zero slot.
  const Basic some = BasicOf(option, Codes({"10000144", "10009999", "10000002"}));
  EXPECT_EQ(some.result, 0);
  ASSERT_EQ(some.count, 3);
  EXPECT_EQ(Text(some.rows[0].szOptionCode, 16), "10000144");
  const KRMD_struOptionBasicInfo zero = {};
  EXPECT_EQ(std::memcmp(&some.rows[1], &zero, sizeof zero), 0);
  EXPECT_EQ(Text(some.rows[2].szOptionCode, 16), "10000002");

  // A new generation (an option market reset brings a new code list): asked for again, the hub hears it.
  // While the new set is on its way the rows held are still handed out: readers never find it missing.
  const int generation = Words().optionMarketUpdateCount;
  const int reset[3] = {6, 0, 0};
  KR_PeerHoldMarket(1032, 1);
  ASSERT_GE(KR_PeerPushMarketRows(3002, reinterpret_cast<const char*>(reset), 1, 12), 1);
  ASSERT_TRUE(PollUntil(option, 1012, [&] { return Words().optionMarketUpdateCount > generation; }));
  ASSERT_TRUE(PollUntil(option, 1032, [] { return KR_PeerMarketRequestCount(1032) == 2; }));
  EXPECT_EQ(BasicOf(option).count, 144) << "the rows held while the new set is asked for";
  KR_PeerReleaseMarket(1032);
  KR_PeerHoldMarket(1032, 0);
  ASSERT_TRUE(PumpUntil([&] { return HubCalls(1032) == 2 && BasicOf(option).count == 144; }, 20000));
}

TEST_F(InfoMaintainersTest, AWindowsRequestGoesOutWithTheContractNumbersOfItsKnownCodes) {
  const int option = OptionReady();
  ASSERT_GT(option, 0);
  CAnswerProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "basic", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));

  struct Case {
    std::vector<CKRDCM_struOptionMarketCode> codes;
    std::vector<int> numbers;
  } cases[] = {
      {Codes({"10000005", "nothing", "10000080"}), {1000000506, 1000008007}},
      {Codes({"nothing"}), {}},
  };
  int sent = KR_PeerMarketRequestCount(1032);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes.size());
    __KR_ReqHead_Normal h = Request(1032, w.GetSafeHwnd(), 9);
    h.nItemCount[0] = int(c.codes.size());
    h.nItemSize[0] = int(sizeof(CKRDCM_struOptionMarketCode));
    const size_t before = w.heads.size();
    ASSERT_EQ(Send(option, h, c.codes.data()), 0) << "the maintainer took it";
    ASSERT_TRUE(KR_PeerWaitMarketRequests(1032, ++sent, 20000));
    const KR_PeerMarketRequest req = LastMarketRequest(1032);
    EXPECT_EQ(int(req.head.nItemCount[0]), int(c.numbers.size()));
    EXPECT_EQ(int(req.head.cTag), 9) << "the window's own head";
    EXPECT_EQ(RequestInts(req, int(c.numbers.size())), c.numbers);
    ASSERT_TRUE(PumpUntil([&] { return w.heads.size() > before; }, 20000));
    const __KR_AnsHead_Normal a = w.heads.back();
    EXPECT_EQ(int(a.nFunNo), 1032);
    EXPECT_EQ(a.nPackId, h.nPackId) << "the window's head carries its pack id";
    if (!c.numbers.empty()) {
      int result = -1, n = 0;
      const std::string bytes = Fetch(option, a, 0, &result, &n);
      ASSERT_EQ(n, 2);
      const KRMD_struOptionBasicInfo* r = reinterpret_cast<const KRMD_struOptionBasicInfo*>(bytes.data());
      EXPECT_EQ(Text(r[0].szOptionCode, 16), "10000005");
      EXPECT_EQ(Text(r[1].szOptionCode, 16), "10000080");
    }
  }

  // A request naming more code records than the layer reads is refused: nothing goes out.
  __KR_ReqHead_Normal big = Request(1032, w.GetSafeHwnd());
  big.nItemCount[0] = 10001;
  big.nItemSize[0] = 76;
  char small[76] = {};
  EXPECT_EQ(Send(option, big, small), 0);
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(option, 3, 10000));
  EXPECT_EQ(KR_PeerMarketRequestCount(1032), sent);
  EXPECT_TRUE(Drained());
}

// ---------------------------------------------------------------------------------------------
// ETF list
// ---------------------------------------------------------------------------------------------
struct EtfHandOut {
  std::vector<KRMD_struETFInfo> records;
  std::vector<KRMD_struETFBasket> baskets;
};

EtfHandOut EtfOf(int handle, const __KR_AnsHead_Normal& notice) {
  EtfHandOut out;
  for (int group = 0; group < 2; ++group) {
    __KR_AnsHead_Normal h = notice;
    char* rows = nullptr;
    int count = -1;
    EXPECT_EQ(KR_RADorivuGetAnsData(handle, reinterpret_cast<char*>(&h), group, rows, count), 0);
    if (rows && count > 0) {
      if (group == 0)
        out.records.assign(reinterpret_cast<KRMD_struETFInfo*>(rows),
                           reinterpret_cast<KRMD_struETFInfo*>(rows) + count);
      else
        out.baskets.assign(reinterpret_cast<KRMD_struETFBasket*>(rows),
                           reinterpret_cast<KRMD_struETFBasket*>(rows) + count);
    }
    if (!rows) {
      EXPECT_EQ(count, 0);
    }
    delete[] rows;
  }
  return out;
}

std::vector<std::string> BasketCodes(const std::vector<KRMD_struETFBasket>& rows) {
  std::vector<std::string> v;
  for (const auto& b : rows) v.push_back(Text(b.szStockCode, 24));
  return v;
}

TEST_F(InfoMaintainersTest, EtfListPollsItsVersionAndFetchesTheListWhenItGrows) {
  KR_PeerMuteMarket(100, 1);
  const int stock = Linked(KRRADORIVU_STOCK);
  ASSERT_GT(stock, 0);
  g_now += 20000;
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(stock, 3, 10000));
  EXPECT_EQ(KR_PeerMarketRequestCount(1030), 0) << "not before the stock login";
  KR_PeerMuteMarket(100, 0);
  g_now += 15000;
  // The first version answer carries no row: the list is not known, the poll stays at 10000 ms.
  KR_PeerMarketScript none = OnePart(0, 4);
  KR_PeerScriptMarket(1030, &none);
  ASSERT_TRUE(LogIn(stock, KRRADORIVU_STOCK));
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerMarketRequestCount(1030) == 1; }, 20000));
  ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_PendingCount(stock, 1031) == 0; }, 20000));
  const KR_PeerMarketRequest first = LastMarketRequest(1030);
  EXPECT_EQ(first.head.cTag, 50);
  EXPECT_EQ(int(first.head.nItemGroups), 0);
  EXPECT_EQ(KR_QuoteStoreTest_PollInterval(stock, 1031), 10000);

  struct Step {
    unsigned advance;
    int versionPolls, listFetches, version, interval;
  } steps[] = {
      {9999, 1, 0, 0, 10000},   // not due yet
      {1, 2, 1, 1, 30000},      // version 1 arrives: the list is fetched, polls slow down
      {29999, 2, 1, 1, 30000},  // not due yet
      {1, 3, 1, 1, 30000},      // the same version: no list
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.advance);
    g_now += s.advance;
    ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(stock, 3, 10000));
    ASSERT_TRUE(PumpUntil(
        [&] {
          return KR_PeerMarketRequestCount(1030) == s.versionPolls &&
                 KR_PeerMarketRequestCount(1031) == s.listFetches && KR_QuoteStoreTest_EtfVersion(stock) == s.version;
        },
        20000));
    EXPECT_EQ(KR_QuoteStoreTest_PollInterval(stock, 1031), s.interval);
  }
  // A published list: fetched on the next poll.
  EXPECT_EQ(KR_PeerPublishEtfList(KR_PEER_ETF_WHOLE), 2);
  g_now += 30000;
  ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_EtfVersion(stock) == 2; }, 20000));
  EXPECT_EQ(KR_PeerMarketRequestCount(1031), 2);
}

TEST_F(InfoMaintainersTest, WindowsGetTheListWithBasketsAndItsRenewals) {
  CAnswerProbe early, late;
  ASSERT_TRUE(early.CreateEx(0, nullptr, "early", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  ASSERT_TRUE(late.CreateEx(0, nullptr, "late", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const int stock = Linked(KRRADORIVU_STOCK);
  ASSERT_GT(stock, 0);

  // Asked before the login: no answer yet, the head is kept.
  __KR_ReqHead_Normal h = Request(1031, early.GetSafeHwnd(), 4);
  ASSERT_EQ(Send(stock, h, nullptr), 0);
  EXPECT_EQ(h.nPackId, 10001);
  ASSERT_TRUE(LogIn(stock, KRRADORIVU_STOCK));
  g_now += 10000;
  ASSERT_TRUE(PumpUntil([&] { return !early.heads.empty(); }, 20000)) << "told when the list arrives";
  const __KR_AnsHead_Normal told = early.heads.back();
  EXPECT_EQ(told.nPackId, 10001);
  EXPECT_EQ(int(told.nFunNo), 1031);
  EXPECT_EQ(told.cTag, 4);
  EXPECT_EQ(int(told.nItemCount[0]), 0) << "the ETF count of the time of the request";

  EtfHandOut list = EtfOf(stock, told);
  ASSERT_EQ(list.records.size(), 2u);
  EXPECT_EQ(Text(list.records[0].szETFCode, 24), "159919");
  EXPECT_EQ(Text(list.records[1].szETFCode, 24), "510050");
  EXPECT_EQ(BasketCodes(list.baskets), (std::vector<std::string>{"600000", "600036", "000001", "600000", "600036"}))
      << "baskets ETF by ETF in code order";

  // Asked after: told at once, with the ETF count; a second request of a window replaces its first.
  __KR_ReqHead_Normal h2 = Request(1030, late.GetSafeHwnd());
  ASSERT_EQ(Send(stock, h2, nullptr), 0);
  EXPECT_EQ(h2.nPackId, 10002);
  ASSERT_TRUE(PumpUntil([&] { return !late.heads.empty(); }, 20000));
  EXPECT_EQ(int(late.heads.back().nItemCount[0]), 2);
  EXPECT_EQ(int(late.heads.back().nFunNo), 1030);
  EXPECT_TRUE(EtfOf(stock, late.heads.back()).records.empty()) << "kind 1030 hands out no rows";
  for (int i = 0; i < 20; ++i) {
    __KR_ReqHead_Normal again = Request(1031, early.GetSafeHwnd(), 4);
    ASSERT_EQ(Send(stock, again, nullptr), 0);
  }
  EXPECT_EQ(KR_QuoteStoreTest_InfoHeads(stock, 1031), 2) << "one head per window";

  // One ETF through KR_RADorivuETFInfo.
  char* info = nullptr;
  char* basket = nullptr;
  EXPECT_EQ(KR_RADorivuETFInfo(stock, const_cast<char*>("159919"), info, basket, 0), 0);
  ASSERT_NE(info, nullptr);
  ASSERT_NE(basket, nullptr);
  const KRMD_struETFInfo* rec = reinterpret_cast<const KRMD_struETFInfo*>(info);
  EXPECT_EQ(int(rec->nBasketCount), 3);
  EXPECT_EQ(double(rec->dEstimatedCash), 1001.0);
  EXPECT_EQ(Text(reinterpret_cast<const KRMD_struETFBasket*>(basket)[2].szStockCode, 24), "000001");
  char* keepInfo = info;
  char* keepBasket = basket;
  EXPECT_EQ(KR_RADorivuETFInfo(stock, const_cast<char*>("510300"), info, basket, 0), 0);
  EXPECT_EQ(info, keepInfo) << "an unknown code leaves both arrays";
  EXPECT_EQ(basket, keepBasket);
  delete[] info;
  delete[] basket;

  // New versions replace what is held, well-formed or not, and every window is told again.
  struct Renewal {
    int shape;
    double cash;  // 159919's estimated cash
    std::vector<int> basket300;
    int total;
  } renewals[] = {
      {KR_PEER_ETF_WHOLE, 1011.0, {1100, 2100, 3100}, 5},
      {KR_PEER_ETF_COUNT_PAST_ROWS, 1021.0, {1200, 2200, 3200}, 5},  // counts two rows more than it sends
      {KR_PEER_ETF_NO_BASKETS, 1031.0, {}, 0},
  };
  for (const Renewal& r : renewals) {
    SCOPED_TRACE(r.shape);
    const size_t toldEarly = early.heads.size(), toldLate = late.heads.size();
    const int version = KR_PeerPublishEtfList(r.shape);
    g_now += 30000;
    ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_EtfVersion(stock) == version; }, 20000));
    ASSERT_TRUE(PumpUntil([&] { return early.heads.size() > toldEarly && late.heads.size() > toldLate; }, 20000));
    EXPECT_EQ(early.heads.back().nPackId, 10022) << "the window's latest request";
    list = EtfOf(stock, early.heads.back());
    ASSERT_EQ(list.records.size(), 2u);
    EXPECT_EQ(double(list.records[0].dEstimatedCash), r.cash);
    EXPECT_EQ(int(list.records[0].nBasketCount), int(r.basket300.size())) << "the count of the rows held";
    ASSERT_EQ(int(list.baskets.size()), r.total);
    std::vector<int> q;  // 159919's rows come first, 510050's two after them
    for (size_t i = 0; i + 2 < list.baskets.size(); ++i) q.push_back(int(list.baskets[i].nQuantity));
    EXPECT_EQ(q, r.basket300);
  }
  EXPECT_TRUE(Drained());
}

// ---------------------------------------------------------------------------------------------
// Option statistics
// ---------------------------------------------------------------------------------------------
#pragma pack(push, 1)
struct KR_struStatRowView {
  int32_t nItemId;
  int64_t iValue;
};
#pragma pack(pop)

// A statistics request of a window: codes over item ids.
__KR_ReqHead_Normal StatRequest(HWND wnd, int codes, int items) {
  __KR_ReqHead_Normal h = Request(1310, wnd);
  h.nItemGroups = 2;
  h.nItemCount[0] = codes;
  h.nItemSize[0] = 76;
  h.nItemCount[1] = items;
  h.nItemSize[1] = 4;
  return h;
}

TEST_F(InfoMaintainersTest, StatisticsGoOutAtOnceAndEveryStatisticsWindowIsTold) {
  const int option = Linked(KRRADORIVU_OPTION);
  ASSERT_GT(option, 0);
  ASSERT_TRUE(LogIn(option, KRRADORIVU_OPTION));
  ASSERT_TRUE(PollUntil(option, 1012, &CodeListHeld));
  CAnswerProbe a, b;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "stat a", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  ASSERT_TRUE(b.CreateEx(0, nullptr, "stat b", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  KR_QuoteStoreTest_HoldPolls(option, 1);  // nothing but the windows' requests goes out

  // Window a: four codes, one unknown, five items. Held at the peer to see the stored head first.
  KR_PeerMuteMarket(1310, 1);
  const auto codes = Codes({"10000001", "nothing", "10000002", "10000073"});
  const int items[5] = {0, 1, 2, 3, 4};
  __KR_ReqHead_Normal h = StatRequest(a.GetSafeHwnd(), 4, 5);
  ASSERT_EQ(Send(option, h, codes.data(), items), 0);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1310, 1, 20000));
  const KR_PeerMarketRequest req = LastMarketRequest(1310);
  EXPECT_EQ(int(req.head.nItemCount[0]), 3);
  EXPECT_EQ(int(req.head.nItemCount[1]), 5);
  EXPECT_EQ(req.head.cTag, 20);
  EXPECT_EQ(RequestInts(req, 8), (std::vector<int>{1000000106, 1000000206, 1000007307, 0, 1, 2, 3, 4}))
      << "found numbers, then the ids";
  __KR_AnsHead_Normal stored;
  ASSERT_TRUE(KR_QuoteStoreTest_InfoHead(option, 1310, a.GetSafeHwnd(), &stored));
  EXPECT_EQ(int(stored.nItemCount[0]), 15) << "numbers x items";
  EXPECT_EQ(int(stored.nItemSize[0]), 12);
  EXPECT_EQ(stored.nPackId, h.nPackId);
  KR_PeerMuteMarket(1310, 0);

  // Window b asks for one item over one code: both windows are told of each answer.
  const auto one = Codes({"10000003"});
  const int item0 = 0;
  __KR_ReqHead_Normal hb = StatRequest(b.GetSafeHwnd(), 1, 1);
  ASSERT_EQ(Send(option, hb, one.data(), &item0), 0);
  ASSERT_TRUE(PumpUntil([&] { return !a.heads.empty() && !b.heads.empty(); }, 20000));
  EXPECT_EQ(a.heads.back().nPackId, h.nPackId) << "each window's own latest request";
  EXPECT_EQ(b.heads.back().nPackId, hb.nPackId);

  // Window a asks again: its answer gives five rows, computed by the peer over the three contracts.
  const size_t before = a.heads.size(), beforeB = b.heads.size();
  h = StatRequest(a.GetSafeHwnd(), 4, 5);
  ASSERT_EQ(Send(option, h, codes.data(), items), 0);
  // b is told of this answer too, perhaps a pacing gap later: wait for both, so that no notice of it is still
  // on its way when the next answer is counted.
  ASSERT_TRUE(PumpUntil([&] {
    return a.heads.size() > before && int(a.heads.back().nItemCount[0]) == 5 && b.heads.size() > beforeB;
  }, 20000));
  int result = 0, n = 0;
  std::string bytes = Fetch(option, a.heads.back(), 0, &result, &n);
  ASSERT_EQ(n, 5);
  const KR_struStatRowView* rows = reinterpret_cast<const KR_struStatRowView*>(bytes.data());
  const int64_t want[5] = {3, 2, 1, 2300 + 300 + 4300, 23000 + 23000 + 36000};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(int(rows[i].nItemId), i);
    EXPECT_EQ(int64_t(rows[i].iValue), want[i]) << "item " << i;
  }
  // Group 1 hands out nothing and leaves the caller's array.
  char mine[4] = {};
  char* p = mine;
  int count = 9;
  __KR_AnsHead_Normal copy = a.heads.back();
  EXPECT_EQ(KR_RADorivuGetAnsData(option, reinterpret_cast<char*>(&copy), 1, p, count), 0);
  EXPECT_EQ(p, mine);
  EXPECT_EQ(count, 9);

  // An answer whose groups disagree in length: as many rows as the fewer of ids and values.
  KR_PeerMarketScript bad = OnePart(2, 4);
  bad.groups = 3;
  bad.counts[1] = 5;
  bad.sizes[1] = 4;
  bad.counts[2] = 3;
  bad.sizes[2] = 8;
  ASSERT_TRUE(Drained()) << "every earlier answer told";
  KR_PeerScriptMarket(1310, &bad);
  const size_t beforeBad = b.heads.size(), beforeBadA = a.heads.size();
  hb = StatRequest(b.GetSafeHwnd(), 1, 1);
  ASSERT_EQ(Send(option, hb, one.data(), &item0), 0);
  ASSERT_TRUE(PumpUntil([&] { return b.heads.size() > beforeBad && a.heads.size() > beforeBadA; }, 20000));
  EXPECT_EQ(int(b.heads.back().nItemCount[0]), 3) << "the number of values";
  EXPECT_EQ(int(a.heads.back().nItemCount[0]), 3);
  bytes = Fetch(option, b.heads.back(), 0, &result, &n);
  EXPECT_EQ(n, 3);

  // A window repeating its request keeps one stored head.
  const size_t toldB = b.heads.size();
  for (int i = 0; i < 30; ++i) {
    h = StatRequest(a.GetSafeHwnd(), 4, 5);
    ASSERT_EQ(Send(option, h, codes.data(), items), 0);
  }
  EXPECT_EQ(KR_QuoteStoreTest_InfoHeads(option, 1310), 2);
  ASSERT_TRUE(PumpUntil([&] { return b.heads.size() >= toldB + 30; }, 20000)) << "b is told of every answer";

  // Too many item ids: refused, nothing sent.
  const int sent = KR_PeerMarketRequestCount(1310);
  __KR_ReqHead_Normal big = StatRequest(b.GetSafeHwnd(), 1, 10001);
  ASSERT_EQ(Send(option, big, one.data(), &item0), 0);
  EXPECT_EQ(KR_PeerMarketRequestCount(1310), sent);
  EXPECT_TRUE(Drained());
}

// Basic information and statistics asked for after the option login but before the option code list has
// arrived: both requests wait for the list and go out with its contract numbers as soon as it is there.
TEST_F(InfoMaintainersTest, RequestsBeforeTheOptionCodeListWaitForIt) {
  KR_PeerHoldMarket(1012, 1);
  const int option = Linked(KRRADORIVU_OPTION);
  ASSERT_GT(option, 0);
  ASSERT_TRUE(LogIn(option, KRRADORIVU_OPTION));
  ASSERT_TRUE(PollUntil(option, 1012, [] { return KR_PeerMarketRequestCount(1012) >= 1; }));
  CAnswerProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "early", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const auto codes = Codes({"10000005", "nothing", "10000080"});
  __KR_ReqHead_Normal basic = Request(1032, w.GetSafeHwnd(), 9);
  basic.nItemCount[0] = int(codes.size());
  basic.nItemSize[0] = int(sizeof(CKRDCM_struOptionMarketCode));
  ASSERT_EQ(Send(option, basic, codes.data()), 0);
  const int items[2] = {0, 1};
  __KR_ReqHead_Normal stat = StatRequest(w.GetSafeHwnd(), 3, 2);
  ASSERT_EQ(Send(option, stat, codes.data(), items), 0);
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(option, 2, 10000));
  EXPECT_EQ(KR_PeerMarketRequestCount(1032), 0);
  EXPECT_EQ(KR_PeerMarketRequestCount(1310), 0);

  ASSERT_EQ(KR_PeerReleaseMarket(1012), 1);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1310, 1, 20000));
  EXPECT_EQ(RequestInts(LastMarketRequest(1310), 4), (std::vector<int>{1000000506, 1000008007, 0, 1}));
  bool windowsBasic = false;
  ASSERT_TRUE(PumpUntil(
      [&] {
        KR_PeerMarketRequest r;
        for (int i = 0; KR_PeerGetMarketRequest(1032, i, &r) == 0; ++i)
          if (r.head.cTag == 9) {
            windowsBasic = RequestInts(r) == std::vector<int>{1000000506, 1000008007};
            return true;
          }
        return false;
      },
      20000));
  EXPECT_TRUE(windowsBasic) << "the window's own request with the contract numbers";
  ASSERT_TRUE(PumpUntil(
      [&] {
        bool toldBasic = false, toldStat = false;
        for (const auto& a : w.heads) {
          toldBasic = toldBasic || a.nFunNo == 1032;
          toldStat = toldStat || a.nFunNo == 1310;
        }
        return toldBasic && toldStat;
      },
      20000));
  EXPECT_TRUE(Drained());
}

}  // namespace
