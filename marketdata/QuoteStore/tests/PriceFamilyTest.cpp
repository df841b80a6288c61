// The price family against the moving market of the test peer: windows subscribe option, future and stock
// prices, option indicators and ranking pages under tags; the layer keeps one standing request of every
// watched contract, merges the peer's pushes after each step and tells the windows.
#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "KrMarketCodes.h"
#include "LogSink.h"
#include "KrPriceCore.h"
#include "QuoteTestKit.h"

namespace {

int32_t IntAt(const std::string& s, size_t at) {
  int32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

int64_t Int64At(const std::string& s, size_t at) {
  int64_t v;
  std::memcpy(&v, s.data() + at, 8);
  return v;
}

// Records of a kind for given code records (KR_RADorivuGetMaintianData), one string per record.
std::vector<std::string> Maintained(int h, int kind, const void* codes, int n, int recordSize, int* result = nullptr) {
  char* rows = nullptr;
  int count = -1;
  const int r = KR_RADorivuGetMaintianData(h, kind, rows, count, 0, static_cast<char*>(const_cast<void*>(codes)), n,
                                           KR_TICKDATA_ALL);
  if (result) *result = r;
  std::vector<std::string> out;
  for (int i = 0; rows && i < count; ++i) out.emplace_back(rows + size_t(i) * recordSize, size_t(recordSize));
  delete[] rows;
  return out;
}

// The code records of a market's list (1010, 1011: 60 bytes; 1012: 76 bytes).
template <class Rec>
std::vector<Rec> CodeList(int h, int kind) {
  char* rows = nullptr;
  int count = 0;
  std::vector<Rec> out;
  if (KR_RADorivuGetMaintianData(h, kind, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL) == 0 && rows)
    out.assign(reinterpret_cast<Rec*>(rows), reinterpret_cast<Rec*>(rows) + count);
  delete[] rows;
  return out;
}

template <class Rec>
int32_t ContractOf(const Rec& r, const char* code) {
  return std::atoi(code) * 100 + r.nMarket;
}

}  // namespace

class PriceFamilyTest : public QuoteStoreTest {
 protected:
  void SetUp() override {
    QuoteStoreTest::SetUp();
    KR_QuoteStoreTest_SetNoticePacing(0);  // one notice per push
    KR_PeerSetPushMode(0, 0);
  }
  void TearDown() override {
    KR_PeerSetPushMode(0, 0);
    KR_QuoteStoreTest_SetNoticePacing(50);
    QuoteStoreTest::TearDown();
  }
  // Moves the layer's clock and lets the server poll until cond holds.
  static bool Drive(int h, const std::function<bool()>& cond) {
    for (int i = 0; i < 60; ++i) {
      if (cond()) return true;
      g_now += 1000;
      KR_QuoteStoreTest_WaitPasses(h, 2, 10000);
      PumpUntil(cond, 100);
    }
    return cond();
  }
  // A server of the type, logged in, with its code list held.
  static int Ready(int type, int listFun) {
    const int h = Linked(type);
    if (h <= 0) return -1;
    char* rows = nullptr;
    int count = 0;
    const bool held = Drive(h, [&] {
      count = 0;
      KR_RADorivuGetMaintianData(h, listFun, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL);
      return count > 0;
    });
    delete[] rows;
    // The polls catch up with the login and the list before a test's windows ask.
    return held && KR_QuoteStoreTest_WaitPasses(h, 3, 10000) ? h : -1;
  }
  // A window's subscription request: the head as the layer stamped it (its pack id).
  static __KR_ReqHead_Normal Subscribe(int h, HWND wnd, int funNo, char tag, const void* records, int n, int size) {
    __KR_ReqHead_Normal q = Request(funNo, wnd, tag);
    q.nItemCount[0] = n;
    q.nItemSize[0] = size;
    EXPECT_EQ(0, KR_RADorivuSendReqData(h, reinterpret_cast<char*>(&q), static_cast<char*>(const_cast<void*>(records)),
                                        nullptr, nullptr, nullptr, nullptr));
    return q;
  }
  // The records of a notice's tag (KR_RADorivuGetAnsData), one string per record.
  static std::vector<std::string> Told(int h, const __KR_AnsHead_Normal& head, int recordSize, int* result = nullptr) {
    char* rows = nullptr;
    int count = 0;
    __KR_AnsHead_Normal copy = head;
    const int r = KR_RADorivuGetAnsData(h, reinterpret_cast<char*>(&copy), 0, rows, count);
    if (result) *result = r;
    std::vector<std::string> out;
    for (int i = 0; rows && i < count; ++i) out.emplace_back(rows + size_t(i) * recordSize, size_t(recordSize));
    delete[] rows;
    return out;
  }
  static long long Last(const char* code) {
    KR_PeerQuote q;
    return peer_->Quote(code, &q) ? q.last : -1;
  }
  // An indicator field of an option as the peer serves it now: the pricing kernel's value at the peer's
  // inputs for the fields it serves, the others derived from the last price (field f - field 5 =
  // (last + 1) * (f - 5)). -1 for a code the peer does not know.
  static long long Indicator(const char* code, int field) {
    krkernel::KrPeerOptionInputs in;
    if (!KR_PeerIndicatorInputs(code, &in)) return -1;
    long long v = 0;
    if (krkernel::KrPeerKernelIndicator(field, in, &v)) return v;
    return -1;
  }
  // Steps the peer until the code's price moved.
  static void StepUntilMoved(const char* code) {
    const long long before = Last(code);
    for (int i = 0; i < 50 && Last(code) == before; ++i) peer_->Step(1);
  }
  static void Drain() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
};

TEST_F(PriceFamilyTest, OptionSubscriptionsFollowTheWindowsAndTheMarket) {
  const int h = Ready(KRRADORIVU_OPTION, 1012);
  ASSERT_GT(h, 0);
  const auto codes = CodeList<CKRDCM_struOptionMarketCode>(h, 1012);
  ASSERT_GE(codes.size(), 3u);
  const CKRDCM_struOptionMarketCode X = codes[0], Y = codes[1], Z = codes[2];
  const int32_t cX = ContractOf(X, X.szOptionCode), cY = ContractOf(Y, Y.szOptionCode),
                cZ = ContractOf(Z, Z.szOptionCode);
  CAnswerProbe a, b;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  ASSERT_TRUE(b.CreateEx(0, nullptr, "b", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));

  // A's tag 1 watches X and Y: one standing request of both, then a notice per push.
  int sent = KR_PeerMarketRequestCount(1104);
  const CKRDCM_struOptionMarketCode xy[2] = {Y, X};
  const __KR_ReqHead_Normal qa = Subscribe(h, a.m_hWnd, 1104, 1, xy, 2, 76);
  EXPECT_EQ(10000, qa.nPackId) << "the maintainer's first subscription";
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1104, ++sent, 20000));
  KR_PeerMarketRequest req = LastMarketRequest(1104);
  EXPECT_EQ((std::vector<int>{std::min(cX, cY), std::max(cX, cY)}), RequestInts(req)) << "ascending contract numbers";
  EXPECT_EQ(20, req.head.cTag);
  EXPECT_EQ(2000000, int(req.head.nReqClass));
  ASSERT_TRUE(PumpUntil([&] { return !a.heads.empty(); }, 20000));
  const __KR_AnsHead_Normal ha = a.heads.back();
  EXPECT_EQ(1104, int(ha.nFunNo));
  EXPECT_EQ(1, ha.cTag);
  EXPECT_EQ(10000, ha.nPackId);
  EXPECT_EQ(2, int(ha.nItemCount[0]));
  auto recs = Told(h, ha, 292);
  ASSERT_EQ(2u, recs.size());
  EXPECT_EQ(std::string(Y.szOptionCode), recs[0].c_str()) << "in request order";
  EXPECT_EQ(std::string(X.szTradeCode), recs[1].c_str() + 16);
  EXPECT_EQ(X.nMarket, IntAt(recs[1], 72));
  EXPECT_EQ(Last(X.szOptionCode), IntAt(recs[1], 136));

  // A step moves X: the push reaches A, and the records follow.
  a.heads.clear();
  StepUntilMoved(X.szOptionCode);
  ASSERT_TRUE(PumpUntil(
      [&] { return !a.heads.empty() && IntAt(Maintained(h, 1104, &X, 1, 292).at(0), 136) == Last(X.szOptionCode); },
      20000));

  // B watches X under its own tag: nothing is sent, B is told at once from what is stored.
  const __KR_ReqHead_Normal qb = Subscribe(h, b.m_hWnd, 1104, 5, &X, 1, 76);
  EXPECT_EQ(10001, qb.nPackId);
  ASSERT_TRUE(PumpUntil([&] { return !b.heads.empty(); }, 5000));
  EXPECT_EQ(1, int(b.heads.back().nItemCount[0]));
  EXPECT_EQ(sent, KR_PeerMarketRequestCount(1104));

  // A's tag shrinks to X: Y is no longer watched and the request is renewed with X alone.
  Subscribe(h, a.m_hWnd, 1104, 1, &X, 1, 76);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1104, ++sent, 20000));
  EXPECT_EQ(std::vector<int>{cX}, RequestInts(LastMarketRequest(1104)));
  ASSERT_TRUE(PumpUntil([&] { return !a.heads.empty() && a.heads.back().nItemCount[0] == 1; }, 20000));
  EXPECT_EQ(1u, Told(h, a.heads.back(), 292).size());

  // The same list again: no send, a notice at once with the tag's head.
  a.heads.clear();
  Subscribe(h, a.m_hWnd, 1104, 1, &X, 1, 76);
  ASSERT_TRUE(PumpUntil([&] { return !a.heads.empty(); }, 5000));
  EXPECT_EQ(1, int(a.heads.back().nItemCount[0]));
  EXPECT_EQ(sent, KR_PeerMarketRequestCount(1104));

  // B adds Z and dies: the next request of any window drops B's lists, and Z leaves the request.
  Subscribe(h, b.m_hWnd, 1104, 5, &Z, 1, 76);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1104, ++sent, 20000));
  EXPECT_EQ((std::vector<int>{std::min(cX, cZ), std::max(cX, cZ)}), RequestInts(LastMarketRequest(1104)));
  b.DestroyWindow();
  Subscribe(h, a.m_hWnd, 1104, 1, &X, 1, 76);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1104, ++sent, 20000));
  EXPECT_EQ(std::vector<int>{cX}, RequestInts(LastMarketRequest(1104)));
  a.DestroyWindow();
}

TEST_F(PriceFamilyTest, MatchingStoreFallbackAndTheCallersArray) {
  const int h = Ready(KRRADORIVU_OPTION, 1012);
  ASSERT_GT(h, 0);
  const auto codes = CodeList<CKRDCM_struOptionMarketCode>(h, 1012);
  ASSERT_GE(codes.size(), 10u);
  const CKRDCM_struOptionMarketCode X = codes[0], Y = codes[1], W = codes[9];
  CAnswerProbe a;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const CKRDCM_struOptionMarketCode xy[2] = {X, Y};
  Subscribe(h, a.m_hWnd, 1104, 1, xy, 2, 76);
  ASSERT_TRUE(PumpUntil([&] { return Maintained(h, 1104, xy, 2, 292).size() == 2; }, 20000));

  // A record whose market is not its contract's: the either-code rule finds nothing, both codes do.
  CKRDCM_struOptionMarketCode wrong = X;
  wrong.nMarket = X.nMarket == 6 ? 7 : 6;
  auto toldOf = [&](int funNo, char tag) {
    for (auto it = a.heads.rbegin(); it != a.heads.rend(); ++it)
      if (int(it->nFunNo) == funNo && it->cTag == tag) return int(it->nItemCount[0]);
    return -1;
  };
  Subscribe(h, a.m_hWnd, 1104, 2, &wrong, 1, 76);
  ASSERT_TRUE(PumpUntil([&] { return toldOf(1104, 2) >= 0; }, 5000));
  EXPECT_EQ(0, toldOf(1104, 2));
  Subscribe(h, a.m_hWnd, 1109, 2, &wrong, 1, 76);
  ASSERT_TRUE(PumpUntil([&] { return toldOf(1109, 2) >= 0; }, 20000));
  EXPECT_EQ(1, toldOf(1109, 2));
  int result = 0;
  EXPECT_TRUE(Maintained(h, 1104, &wrong, 1, 292, &result).empty());
  EXPECT_EQ(-1, result);

  // Three records, the middle one unknown: two records in the given order, each with its own codes.
  CKRDCM_struOptionMarketCode unknown;
  std::memset(&unknown, 0, sizeof unknown);
  std::strcpy(unknown.szOptionCode, "99999999");
  const CKRDCM_struOptionMarketCode three[3] = {Y, unknown, X};
  auto recs = Maintained(h, 1104, three, 3, 292);
  ASSERT_EQ(2u, recs.size());
  EXPECT_EQ(std::string(Y.szOptionCode), recs[0].c_str());
  EXPECT_EQ(std::string(X.szOptionCode), recs[1].c_str());
  EXPECT_EQ(Last(Y.szOptionCode), IntAt(recs[0], 136));

  // W has no own row: the ranking's shared price store fills it for 1104, not for 1109.
  EXPECT_TRUE(Maintained(h, 1104, &W, 1, 292).empty());
  const KRMD_struRankingReq all = {3, 1, 1, int32_t(codes.size())};
  Subscribe(h, a.m_hWnd, 1303, 0, &all, 1, 16);
  ASSERT_TRUE(PumpUntil([&] { return Maintained(h, 1104, &W, 1, 292).size() == 1; }, 20000));
  recs = Maintained(h, 1104, &W, 1, 292);
  EXPECT_EQ(std::string(W.szTradeCode), recs[0].c_str() + 16);
  EXPECT_EQ(Last(W.szOptionCode), IntAt(recs[0], 136)) << "the store's record whole";
  EXPECT_TRUE(Maintained(h, 1109, &W, 1, 280, &result).empty());
  EXPECT_EQ(-1, result);

  // The caller's array is reused when it holds the records, else replaced by one that does.
  for (int bytes : {2 * 292, 2 * 292 - 1}) {
    char* rows = new char[2 * 292 + 10];
    char* const given = rows;
    int count = 0;
    ASSERT_EQ(0, KR_RADorivuGetMaintianData(h, 1104, rows, count, bytes,
                                            const_cast<char*>(reinterpret_cast<const char*>(xy)), 2, KR_TICKDATA_ALL));
    EXPECT_EQ(2, count);
    if (bytes == 2 * 292) EXPECT_EQ(given, rows) << "reused";
    EXPECT_STREQ(Y.szOptionCode, rows + 292);
    delete[] rows;
  }
  a.DestroyWindow();
}

TEST_F(PriceFamilyTest, MarketResetZeroesAndResendsAndReloginsResend) {
  const int h = Ready(KRRADORIVU_OPTION, 1012);
  ASSERT_GT(h, 0);
  const auto codes = CodeList<CKRDCM_struOptionMarketCode>(h, 1012);
  const CKRDCM_struOptionMarketCode X = codes.at(0);
  const int32_t cX = ContractOf(X, X.szOptionCode);
  CAnswerProbe a;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  Subscribe(h, a.m_hWnd, 1104, 1, &X, 1, 76);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1104, 1, 20000));
  auto ownRow = [&] {  // the maintainer's own row (a record of the shared store has no time)
    auto r = Maintained(h, 1104, &X, 1, 292);
    return r.size() == 1 && IntAt(r[0], 80) != 0;
  };
  ASSERT_TRUE(PumpUntil(ownRow, 20000));
  const std::string before = Maintained(h, 1104, &X, 1, 292).at(0);
  ASSERT_NE(0, IntAt(before, 136));

  // The option market is reset: its code list comes again, and the next send zeroes the stored values,
  // tells the window, then renews the request (muted here, so the zeros stay). X's list was read before:
  // its kept records show the zeros too.
  int sent = KR_PeerMarketRequestCount(1104);
  KR_PeerMuteMarket(1104, 1);
  const int reset[3] = {X.nMarket, 0, 0};
  ASSERT_GE(KR_PeerPushMarketRows(3002, reinterpret_cast<const char*>(reset), 1, 12), 1);
  a.heads.clear();
  ASSERT_TRUE(Drive(h, [&] { return KR_PeerMarketRequestCount(1104) > sent; }));
  EXPECT_EQ(std::vector<int>{cX}, RequestInts(LastMarketRequest(1104)));
  EXPECT_FALSE(a.heads.empty()) << "the window is told before the request goes out";
  const std::string zeroed = Maintained(h, 1104, &X, 1, 292).at(0);
  for (int i = 80; i < 292; ++i) {
    const int w = i - 76;  // the wire row's offset
    const bool zero = (w >= 8 && w < 24) || (w >= 36 && w < 40) || (w >= 52 && w < 188);
    ASSERT_EQ(zero ? 0 : before[size_t(i)], zeroed[size_t(i)]) << i;
  }
  KR_PeerMuteMarket(1104, 0);

  // The links go and come back: after the login the watched list goes out again.
  sent = KR_PeerMarketRequestCount(1104);
  ASSERT_GE(peer_->DropConnections(KR_PEER_MARKET), 1);
  ASSERT_TRUE(WaitReady(h));
  ASSERT_TRUE(Drive(h, [&] { return KR_PeerMarketRequestCount(1104) > sent; }));
  EXPECT_EQ(std::vector<int>{cX}, RequestInts(LastMarketRequest(1104)));
  ASSERT_TRUE(
      PumpUntil([&] { return IntAt(Maintained(h, 1104, &X, 1, 292).at(0), 136) == Last(X.szOptionCode); }, 20000));
  a.DestroyWindow();
}

TEST_F(PriceFamilyTest, IndicatorsByFieldAndTheSharedIndicatorStore) {
  const int h = Ready(KRRADORIVU_OPTION, 1012);
  ASSERT_GT(h, 0);
  const auto codes = CodeList<CKRDCM_struOptionMarketCode>(h, 1012);
  const CKRDCM_struOptionMarketCode X = codes.at(0), Y = codes.at(1);
  CAnswerProbe a, b;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  ASSERT_TRUE(b.CreateEx(0, nullptr, "b", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));

  // Before the first answer a request that changes nothing gets no notice.
  KR_PeerMuteMarket(1105, 1);
  const CKRDCM_struOptionMarketCode xy[2] = {X, Y};
  Subscribe(h, a.m_hWnd, 1105, 2, xy, 2, 76);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1105, 1, 20000));
  Subscribe(h, b.m_hWnd, 1105, 2, xy, 2, 76);
  Drain();
  EXPECT_TRUE(b.heads.empty());
  KR_PeerMuteMarket(1105, 0);

  // A new contract renews the request, answered at once: fourteen fields per contract, ascending, with
  // their indicator ids; values from the peer's pricing kernel (601-605, 607-609), the others derived
  // from the price.
  const CKRDCM_struOptionMarketCode Z = codes.at(2);
  Subscribe(h, a.m_hWnd, 1105, 3, &Z, 1, 76);
  ASSERT_TRUE(PumpUntil([&] { return Maintained(h, 1105, &X, 1, 92).size() >= 14; }, 20000));
  const int expectIds[14] = {601, 602, 603, 604, 605, 606, 607, 608, 609, 610, 616, 617, 618, 619};
  // X's own records (the store's come after them in KR_RADorivuGetMaintianData).
  auto check = [&](const std::vector<std::string>& recs) {
    ASSERT_GE(recs.size(), 14u);
    const long long last = Last(X.szOptionCode);
    for (int f = 0; f < 14; ++f) {
      EXPECT_EQ(expectIds[f], IntAt(recs[size_t(f)], 80)) << f;
      EXPECT_EQ(0, IntAt(recs[size_t(f)], 0));
      EXPECT_EQ(std::string(X.szOptionCode), recs[size_t(f)].c_str() + 4);
      EXPECT_EQ(X.nMarket, IntAt(recs[size_t(f)], 76));
      if (f <= 4 || (f >= 6 && f <= 8))
        EXPECT_EQ(Indicator(X.szOptionCode, f), Int64At(recs[size_t(f)], 84)) << f;
      else
        EXPECT_EQ((last + 1) * (f - 5), Int64At(recs[size_t(f)], 84) - Int64At(recs[5], 84)) << f;
    }
    // The kernel's values are the greeks of a live option: a delta within +-1, a positive gamma, vega and
    // price, the model volatility of 510050.
    EXPECT_LE(std::llabs(Int64At(recs[0], 84)), 10000);
    EXPECT_GT(Int64At(recs[2], 84), 0);
    EXPECT_GT(Int64At(recs[3], 84), 0);
    EXPECT_EQ(2200, Int64At(recs[6], 84));
    EXPECT_GT(Int64At(recs[8], 84), 0);
  };
  // Every field equals what the peer serves now.
  auto current = [&](const std::vector<std::string>& recs) {
    if (recs.size() < 14) return false;
    for (int f = 0; f < 14; ++f)
      if (f <= 4 || (f >= 6 && f <= 8) ? Int64At(recs[size_t(f)], 84) != Indicator(X.szOptionCode, f)
                                       : Int64At(recs[size_t(f)], 84) - Int64At(recs[5], 84) !=
                                             (Last(X.szOptionCode) + 1) * (f - 5))
        return false;
    return true;
  };
  check(Maintained(h, 1105, &X, 1, 92));
  ASSERT_TRUE(PumpUntil([&] { return !b.heads.empty(); }, 20000)) << "every window is told of the answer";
  const auto told = Told(h, b.heads.back(), 92);
  EXPECT_EQ(28u, told.size()) << "b's tag: X's and Y's fields";
  check(std::vector<std::string>(told.begin(), told.begin() + std::min<size_t>(14, told.size())));
  // A later push replaces the values without more records.
  StepUntilMoved(X.szOptionCode);
  ASSERT_TRUE(PumpUntil([&] { return current(Maintained(h, 1105, &X, 1, 92)); }, 20000));
  check(Maintained(h, 1105, &X, 1, 92));

  // The ranking's indicator values (field 11) are added whole to the records of their contract, once.
  const KRMD_struRankingReq all = {3, 1, 1, int32_t(codes.size())};
  Subscribe(h, a.m_hWnd, 1303, 0, &all, 1, 16);
  ASSERT_TRUE(PumpUntil(
      [&] {
        const auto r = Maintained(h, 1105, &X, 1, 92);
        return r.size() == 15 && Int64At(r[14], 84) == Int64At(r[11], 84);
      },
      20000));
  const auto recs = Maintained(h, 1105, &X, 1, 92);
  EXPECT_EQ(11, IntAt(recs[14], 80)) << "the store's record keeps its field id";
  EXPECT_EQ(std::string(X.szOptionCode), recs[14].c_str() + 4);
  a.DestroyWindow();
  b.DestroyWindow();
}

TEST_F(PriceFamilyTest, RankingPagesPendingIdsAndSupersededAnswers) {
  const int h = Ready(KRRADORIVU_OPTION, 1012);
  ASSERT_GT(h, 0);
  const auto codes = CodeList<CKRDCM_struOptionMarketCode>(h, 1012);
  ASSERT_GE(codes.size(), 20u);
  // The peer ranks by the last price, chain order among equals.
  auto ranking = [&](bool descending) {
    std::vector<std::pair<long long, size_t>> v;
    for (size_t i = 0; i < codes.size(); ++i) v.emplace_back(Last(codes[i].szOptionCode), i);
    std::stable_sort(v.begin(), v.end(),
                     [&](const std::pair<long long, size_t>& a, const std::pair<long long, size_t>& b) {
                       return descending ? a.first > b.first : a.first < b.first;
                     });
    std::vector<std::string> page;
    for (int i = 0; i < 5; ++i) page.push_back(codes[v[size_t(i)].second].szOptionCode);
    return page;
  };
  auto pageOf = [&](const __KR_AnsHead_Normal& head) {
    std::vector<std::string> page;
    for (const std::string& r : Told(h, head, 76)) page.push_back(r.c_str());
    return page;
  };
  CAnswerProbe a;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const KRMD_struRankingReq top = {3, 1, 1, 5}, bottom = {3, 0, 1, 5};
  const __KR_ReqHead_Normal q0 = Subscribe(h, a.m_hWnd, 1303, 0, &top, 1, 16);
  EXPECT_EQ(10000, q0.nPackId);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1303, 1, 20000));
  KR_PeerMarketRequest req = LastMarketRequest(1303);
  EXPECT_EQ(0, std::memcmp(&top, req.body, 16));
  EXPECT_EQ(req.packId, KR_QuoteStoreTest_RankingPending(h, 0));
  // Every stored query goes out on each send: tag 0's again, then tag 1's.
  Subscribe(h, a.m_hWnd, 1303, 1, &bottom, 1, 16);
  __KR_AnsHead_Normal h0 = {}, h1 = {};
  h0.nHeadSize = h1.nHeadSize = 205;
  h0.nServiceType = h1.nServiceType = KR_SERVICE_MARKET;
  h0.nFunNo = h1.nFunNo = 1303;
  h0.nPackId = h1.nPackId = q0.nPackId;
  h1.cTag = 1;
  ASSERT_TRUE(PumpUntil([&] { return pageOf(h0) == ranking(true) && pageOf(h1) == ranking(false); }, 20000));
  // Pages by query rows: the kept list of the matching query; unknown rows add nothing.
  const KRMD_struRankingReq rows[2] = {{9, 9, 9, 9}, bottom};
  auto byQuery = Maintained(h, 1303, rows, 2, 76);
  ASSERT_EQ(5u, byQuery.size());
  EXPECT_EQ(ranking(false)[0], byQuery[0].c_str());

  // The window asks anew but the peer never takes it: the pending pack ids move on, and the pushes of the
  // older queries change nothing. A price subscription tells when the step's pushes have been taken (the
  // peer pushes the rankings first).
  const std::vector<std::string> kept0 = pageOf(h0), kept1 = pageOf(h1);
  const CKRDCM_struOptionMarketCode control = codes[5];
  Subscribe(h, a.m_hWnd, 1104, 7, &control, 1, 76);
  ASSERT_TRUE(PumpUntil([&] { return Maintained(h, 1104, &control, 1, 292).size() == 1; }, 20000));
  KR_PeerMuteMarket(1303, 1);
  const long asked = KR_PeerMarketRequestCount(1303);
  const KRMD_struRankingReq second = {3, 1, 2, 5};
  Subscribe(h, a.m_hWnd, 1303, 0, &second, 1, 16);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1303, asked + 2, 20000));
  KR_PeerMarketRequest tag0;
  for (int i = 0; i < KR_PeerMarketRequestCount(1303); ++i) {
    KR_PeerMarketRequest r;
    if (KR_PeerGetMarketRequest(1303, i, &r) == 0 && r.head.cTag == 0) tag0 = r;
  }
  EXPECT_EQ(0, std::memcmp(&second, tag0.body, 16));
  EXPECT_EQ(tag0.packId, KR_QuoteStoreTest_RankingPending(h, 0));
  KR_PeerMuteMarket(1303, 0);
  const std::string newTop = codes[12].szOptionCode, newBottom = codes[13].szOptionCode;
  ASSERT_EQ(0, peer_->SetPrice(newTop.c_str(), 1000000));
  ASSERT_EQ(0, peer_->SetPrice(newBottom.c_str(), 1));
  StepUntilMoved(control.szOptionCode);
  ASSERT_TRUE(PumpUntil(
      [&] { return IntAt(Maintained(h, 1104, &control, 1, 292).at(0), 136) == Last(control.szOptionCode); }, 20000));
  EXPECT_EQ(kept0, pageOf(h0)) << "a superseded answer changed the page";
  EXPECT_EQ(kept1, pageOf(h1));
  EXPECT_NE(newTop, pageOf(h0).at(0));
  // The queries are taken again: the pages follow the market.
  Subscribe(h, a.m_hWnd, 1303, 2, &top, 1, 16);
  ASSERT_TRUE(PumpUntil([&] { return !pageOf(h1).empty() && pageOf(h1)[0] == newBottom; }, 20000));
  ASSERT_TRUE(PumpUntil([&] { return pageOf(h0).size() == 5 && pageOf(h0)[0] == ranking(true)[1]; }, 20000))
      << "tag 0's query now starts at the second rank";
  EXPECT_EQ(ranking(false), pageOf(h1));
  // A pack id no subscription has, or a tag the window never asked for: -1, nothing handed out.
  int result = 0;
  __KR_AnsHead_Normal stranger = h0;
  stranger.nPackId = 4242;
  EXPECT_TRUE(Told(h, stranger, 76, &result).empty());
  stranger = h0;
  stranger.cTag = 9;
  EXPECT_TRUE(Told(h, stranger, 76, &result).empty());
  a.DestroyWindow();
}

TEST_F(PriceFamilyTest, StockFullAndCompactBothSourcesAndTheCacheReset) {
  const int h = Ready(KRRADORIVU_STOCK, 1010);
  ASSERT_GT(h, 0);
  const auto codes = CodeList<CKRDCM_struStockMarketCode>(h, 1010);
  std::map<std::string, CKRDCM_struStockMarketCode> byCode;
  for (const auto& c : codes) byCode[c.szCode] = c;
  ASSERT_TRUE(byCode.count("600000") && byCode.count("000300") && byCode.count("000001"));
  const CKRDCM_struStockMarketCode want[3] = {byCode["600000"], byCode["000300"], byCode["000001"]};
  CAnswerProbe a;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));

  // A window's 1102 request is ignored.
  const long compactBefore = KR_PeerMarketRequestCount(1102);
  Subscribe(h, a.m_hWnd, 1102, 3, want, 3, 60);
  Drain();
  EXPECT_TRUE(a.heads.empty());
  EXPECT_EQ(compactBefore, KR_PeerMarketRequestCount(1102));

  // Full stocks go out with 1101, the compact index with 1102.
  Subscribe(h, a.m_hWnd, 1101, 3, want, 3, 60);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1101, 1, 20000));
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1102, compactBefore + 1, 20000));
  EXPECT_EQ((std::vector<int>{100, 60000001}), RequestInts(LastMarketRequest(1101))) << "000001 and 600000";
  EXPECT_EQ(std::vector<int>{30001}, RequestInts(LastMarketRequest(1102))) << "the index 000300";
  ASSERT_TRUE(PumpUntil([&] { return !a.heads.empty() && Told(h, a.heads.back(), 324).size() == 3; }, 20000));
  ASSERT_TRUE(PumpUntil([&] { return Told(h, a.heads.back(), 324).size() == 3; }, 20000));
  auto recs = Told(h, a.heads.back(), 324);
  const auto* full = reinterpret_cast<const CKRDCM_struStockMarketData*>(recs[0].data());
  const auto* index = reinterpret_cast<const CKRDCM_struStockMarketData*>(recs[1].data());
  const auto* shenzhen = reinterpret_cast<const CKRDCM_struStockMarketData*>(recs[2].data());
  KR_PeerQuote q;
  ASSERT_TRUE(peer_->Quote("600000", &q));
  EXPECT_STREQ("600000", full->szCode);
  EXPECT_EQ(1, full->nMarket);
  EXPECT_EQ(q.last, full->nLastPrice);
  EXPECT_EQ(q.ask, full->nAskPrice[0]);
  EXPECT_EQ(q.bid, full->nBidPrice[0]);
  EXPECT_EQ(q.upper, full->nUpperLimit);
  EXPECT_EQ(Last("000300"), index->nLastPrice);
  EXPECT_EQ(0, index->nAskPrice[0]) << "a compact snapshot has no book";
  EXPECT_EQ(0, shenzhen->nMarket);
  // By code: the market is the contract number modulo 100.
  EXPECT_EQ(3u, Maintained(h, 1101, want, 3, 324).size());

  // The second source: 332-byte records, market 1 for every stock, its two extra ints.
  Subscribe(h, a.m_hWnd, 1106, 3, want, 3, 60);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1106, 1, 20000));
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const auto& hd : a.heads)
          if (hd.nFunNo == 1106 && Told(h, hd, 332).size() == 3) return true;
        return false;
      },
      20000));
  __KR_AnsHead_Normal h6 = a.heads.back();
  for (const auto& hd : a.heads)
    if (hd.nFunNo == 1106) h6 = hd;
  recs = Told(h, h6, 332);
  EXPECT_EQ(1, IntAt(recs[2], 56)) << "000001 reports market 1 in the second source";
  EXPECT_EQ(Last("600000") / 100, IntAt(recs[0], 324));
  EXPECT_EQ(Last("000300"), IntAt(recs[1], 88));

  // A reset of the stock market, then a new login: the caches lose the day's values before the request
  // is renewed (muted, so they stay zero); number and time stay.
  KR_PeerMuteMarket(1101, 1);
  KR_PeerMuteMarket(1102, 1);
  const int reset[3] = {1, 0, 0};
  ASSERT_GE(KR_PeerPushMarketRows(3002, reinterpret_cast<const char*>(reset), 1, 12), 1);
  const long sent = KR_PeerMarketRequestCount(1101);
  ASSERT_GE(peer_->DropConnections(KR_PEER_MARKET), 1);
  ASSERT_TRUE(WaitReady(h));
  ASSERT_TRUE(Drive(h, [&] { return KR_PeerMarketRequestCount(1101) > sent; }));
  recs = Maintained(h, 1101, want, 3, 324);
  ASSERT_EQ(3u, recs.size());
  for (const std::string& r : recs) {
    const auto* s = reinterpret_cast<const CKRDCM_struStockMarketData*>(r.data());
    EXPECT_EQ(0, s->nPreClose) << s->szCode;
    EXPECT_EQ(0, s->nLastPrice) << s->szCode;
    EXPECT_NE(0, s->nTime) << s->szCode;
  }
  KR_PeerMuteMarket(1101, 0);
  KR_PeerMuteMarket(1102, 0);
  a.DestroyWindow();
}

namespace {
std::mutex g_logMx;
std::vector<std::string> g_logLines;
void KeepLogLine(int, int, const char* text) {
  std::lock_guard<std::mutex> lock(g_logMx);
  g_logLines.emplace_back(text);
}
bool Logged(const std::string& part1, const std::string& part2) {
  std::lock_guard<std::mutex> lock(g_logMx);
  for (const std::string& l : g_logLines)
    if (l.find(part1) != std::string::npos && l.find(part2) != std::string::npos) return true;
  return false;
}
}  // namespace

// A window asks for stock prices after the stock login but before the stock code list has arrived: the
// request waits for the list and is taken as soon as it is there; when the link goes first, it is dropped
// with a log line naming the function and the window.
TEST_F(PriceFamilyTest, StockPricesAskedBeforeTheCodeListArrives) {
  CKRDCM_struStockMarketCode want[2];
  std::memset(want, 0, sizeof want);
  std::strcpy(want[0].szCode, "600000");
  want[0].nMarket = 1;
  std::strcpy(want[1].szCode, "000001");
  KR_SetLogSinkHook(&KeepLogLine);
  for (const bool linkGoes : {false, true}) {
    SCOPED_TRACE(linkGoes ? "the link goes before the list" : "the list arrives");
    {
      std::lock_guard<std::mutex> lock(g_logMx);
      g_logLines.clear();
    }
    KR_PeerResetMarketControls();
    KR_QuoteStoreTest_ResetWords();
    KR_PeerHoldMarket(1010, 1);
    const int h = Linked(KRRADORIVU_STOCK);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(LogIn(h, KRRADORIVU_STOCK));
    ASSERT_TRUE(Drive(h, [] { return KR_PeerMarketRequestCount(1010) >= 1; })) << "the list is asked for";
    CAnswerProbe a;
    ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    Subscribe(h, a.m_hWnd, 1101, 3, want, 2, 60);
    ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 2, 10000));
    Drain();
    EXPECT_EQ(0, KR_PeerMarketRequestCount(1101)) << "nothing can be asked before the list";
    EXPECT_TRUE(a.heads.empty());
    char wndText[32];
    std::snprintf(wndText, sizeof wndText, "0x%llx", (unsigned long long)(uint32_t)(uintptr_t)a.m_hWnd);

    if (!linkGoes) {
      ASSERT_EQ(1, KR_PeerReleaseMarket(1010));
      ASSERT_TRUE(KR_PeerWaitMarketRequests(1101, 1, 20000)) << "the kept request goes out with the list";
      EXPECT_EQ((std::vector<int>{100, 60000001}), RequestInts(LastMarketRequest(1101)));
      ASSERT_TRUE(PumpUntil([&] { return !a.heads.empty() && Told(h, a.heads.back(), 324).size() == 2; }, 20000));
      const auto recs = Told(h, a.heads.back(), 324);
      const auto* first = reinterpret_cast<const CKRDCM_struStockMarketData*>(recs[0].data());
      const auto* second = reinterpret_cast<const CKRDCM_struStockMarketData*>(recs[1].data());
      EXPECT_STREQ("600000", first->szCode);
      EXPECT_STREQ("000001", second->szCode);
      EXPECT_EQ(Last("600000"), first->nLastPrice);
      EXPECT_EQ(a.heads.back().nPackId, a.heads.front().nPackId) << "one subscription";
      EXPECT_FALSE(Logged("1101", wndText));
    } else {
      ASSERT_GE(peer_->DropConnections(KR_PEER_MARKET), 1);
      ASSERT_TRUE(PumpUntil([&] { return Logged("1101", wndText); }, 20000)) << "the dropped request is logged";
      // The new link's list serves nothing kept.
      ASSERT_TRUE(WaitReady(h));
      KR_PeerHoldMarket(1010, 0);  // the lists asked for from now on are answered
      char* rows = nullptr;
      int count = 0;
      ASSERT_TRUE(Drive(h, [&] {
        KR_PeerReleaseMarket(1010);  // and those held before
        count = 0;
        KR_RADorivuGetMaintianData(h, 1010, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL);
        return count > 0;
      }));
      delete[] rows;
      ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 3, 10000));
      Drain();
      EXPECT_EQ(0, KR_PeerMarketRequestCount(1101));
      EXPECT_TRUE(a.heads.empty());
    }
    a.DestroyWindow();
    ASSERT_TRUE(KR_QuoteStoreTest_Exit());
  }
  KR_SetLogSinkHook(nullptr);
}

TEST_F(PriceFamilyTest, FuturePricesOfBothSources) {
  const int h = Ready(KRRADORIVU_FUTURE, 1011);
  ASSERT_GT(h, 0);
  const auto codes = CodeList<CKRDCM_struFutureMarketCode>(h, 1011);
  ASSERT_FALSE(codes.empty());
  const CKRDCM_struFutureMarketCode F = codes[0];
  CAnswerProbe a;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  Subscribe(h, a.m_hWnd, 1103, 4, &F, 1, 60);
  Subscribe(h, a.m_hWnd, 1108, 4, &F, 1, 60);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1103, 1, 20000));
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1108, 1, 20000));
  EXPECT_EQ(30, LastMarketRequest(1108).head.cTag);
  StepUntilMoved(F.szCode);
  ASSERT_TRUE(PumpUntil(
      [&] {
        auto r = Maintained(h, 1103, &F, 1, 280);
        auto r2 = Maintained(h, 1108, &F, 1, 288);
        return r.size() == 1 && r2.size() == 1 && IntAt(r[0], 136) == Last(F.szCode) &&
               IntAt(r2[0], 280) == Last(F.szCode) / 2000;
      },
      20000));
  const auto r = Maintained(h, 1103, &F, 1, 280);
  EXPECT_EQ(std::string(F.szCode), r[0].c_str());
  EXPECT_EQ(std::string(F.szName), r[0].c_str() + 24);
  EXPECT_EQ(F.nMarket, IntAt(r[0], 56));
  a.DestroyWindow();
}

TEST_F(PriceFamilyTest, NoticesArePacedPerWindowAndTag) {
  const int h = Ready(KRRADORIVU_OPTION, 1012);
  ASSERT_GT(h, 0);
  const auto codes = CodeList<CKRDCM_struOptionMarketCode>(h, 1012);
  ASSERT_GE(codes.size(), 8u);
  const std::vector<CKRDCM_struOptionMarketCode> eight(codes.begin(), codes.begin() + 8);
  CAnswerProbe a;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  Subscribe(h, a.m_hWnd, 1104, 1, eight.data(), 8, 76);
  // The maintainer's own rows, current (records of the shared store carry no time).
  auto current = [&] {
    auto recs = Maintained(h, 1104, eight.data(), 8, 292);
    for (size_t i = 0; i < recs.size(); ++i)
      if (IntAt(recs[i], 136) != Last(eight[i].szOptionCode) || IntAt(recs[i], 80) == 0) return false;
    return recs.size() == 8;
  };
  ASSERT_TRUE(PumpUntil([&] { return current() && !a.heads.empty(); }, 20000));
  // Pacing 0: one notice per push; each contract pushed alone.
  KR_PeerSetPushMode(1, 0);
  struct Case {
    unsigned pacing;
  } cases[] = {{0}, {50}};
  // A step whose pushes (one frame per moved contract) have all been merged; the number that moved.
  auto step = [&] {
    std::map<std::string, long long> before;
    for (const auto& o : eight) before[o.szOptionCode] = Last(o.szOptionCode);
    peer_->Step(1);
    size_t moved = 0;
    for (const auto& o : eight) moved += Last(o.szOptionCode) != before[o.szOptionCode];
    EXPECT_TRUE(PumpUntil(current, 20000));
    return moved;
  };
  for (const Case& c : cases) {
    KR_QuoteStoreTest_SetNoticePacing(c.pacing);
    g_now += 1000;  // the last notice is long past
    a.heads.clear();
    const size_t first = step();
    ASSERT_GE(first, 2u) << "a step moves several contracts";
    ASSERT_TRUE(PumpUntil([&] { return !a.heads.empty(); }, 20000));
    if (c.pacing == 0) {
      // A notice per push (the road may join frames that arrive together, never more).
      const size_t second = step();
      ASSERT_TRUE(PumpUntil([&] { return a.heads.size() >= 2; }, 20000));
      Drain();
      EXPECT_LE(a.heads.size(), first + second);
      continue;
    }
    // Paced: the first push is told at once; the pushes of the next step, within the gap, wait for its end
    // and then give one notice.
    Drain();
    EXPECT_EQ(1u, a.heads.size());
    step();
    Drain();
    EXPECT_EQ(1u, a.heads.size()) << "nothing more within the gap";
    g_now += 50;
    ASSERT_TRUE(PumpUntil([&] { return a.heads.size() == 2; }, 20000));
    g_now += 50;
    ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 2, 10000));
    Drain();
    EXPECT_EQ(2u, a.heads.size()) << "one trailing notice";
  }
  a.DestroyWindow();
}

// Two boards read their own lists of option prices and indicators on every notice, passing back the arrays
// they hold as a board does. Each read after a push shows the moved contract's new values, and equals a read
// of a list never read before (the same list with an unknown record added, which matches nothing).
TEST_F(PriceFamilyTest, BoardReadsFollowEveryPush) {
  const int h = Ready(KRRADORIVU_OPTION, 1012);
  ASSERT_GT(h, 0);
  const auto codes = CodeList<CKRDCM_struOptionMarketCode>(h, 1012);
  ASSERT_GE(codes.size(), 6u);
  const CKRDCM_struOptionMarketCode X = codes[0];
  const CKRDCM_struOptionMarketCode unknown = {"none", "none", "none", X.nMarket};
  struct Board {
    std::vector<CKRDCM_struOptionMarketCode> list;
    CAnswerProbe wnd;
    char* rows[2] = {nullptr, nullptr};  // 1104, 1105
    int bytes[2] = {0, 0};
    ~Board() {
      delete[] rows[0];
      delete[] rows[1];
    }
  } a, b;
  a.list = codes;
  b.list = {codes[5], X, codes[5], unknown, codes[2]};
  for (Board* board : {&a, &b}) {
    ASSERT_TRUE(board->wnd.CreateEx(0, nullptr, "board", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    for (int fun : {1104, 1105})
      Subscribe(h, board->wnd.m_hWnd, fun, char(fun - 1100), board->list.data(), int(board->list.size()), 76);
  }
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1104, 1, 20000));
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1105, 1, 20000));
  // A board's read of a kind into the array it holds, as records (none before the first push).
  auto read = [&](Board& board, int k) {
    const int fun = k ? 1105 : 1104, size = k ? 92 : 292;
    int count = 0;
    if (KR_RADorivuGetMaintianData(h, fun, board.rows[k], count, board.bytes[k],
                                   reinterpret_cast<char*>(board.list.data()), int(board.list.size()),
                                   KR_TICKDATA_ALL) != 0)
      return std::string();
    board.bytes[k] = std::max(board.bytes[k], count * size);
    return std::string(board.rows[k], size_t(count) * size);
  };
  int fresh = 0;
  auto readAfresh = [&](const Board& board, int k) {
    std::vector<CKRDCM_struOptionMarketCode> list = board.list;
    CKRDCM_struOptionMarketCode never = unknown;
    std::snprintf(never.szOptionCode, sizeof never.szOptionCode, "fresh%d", ++fresh);
    list.push_back(never);
    std::string out;
    for (const std::string& r : Maintained(h, k ? 1105 : 1104, list.data(), int(list.size()), k ? 92 : 292)) out += r;
    return out;
  };
  // X's price and its own indicators in a read; gap: whether 601 and 602 are the kernel's values at the
  // peer's prices now and 606 and 610 carry X's last price (which the step moved: the greeks follow the
  // underlying, which may not have moved).
  auto xValues = [&](const std::string& prices, const std::string& indexes, long long& last, int64_t& gap) {
    bool price = false;
    int64_t v601 = 0, v602 = 0, v606 = 0, v610 = 0;
    int found = 0;
    for (size_t at = 0; at + 292 <= prices.size(); at += 292)
      if (std::strcmp(prices.c_str() + at, X.szOptionCode) == 0) price = true, last = IntAt(prices, at + 136);
    for (size_t at = 0; at + 92 <= indexes.size(); at += 92) {
      if (std::strcmp(indexes.c_str() + at + 4, X.szOptionCode) != 0) continue;
      if (IntAt(indexes, at + 80) == 601) v601 = Int64At(indexes, at + 84), found |= 1;
      if (IntAt(indexes, at + 80) == 602) v602 = Int64At(indexes, at + 84), found |= 2;
      if (IntAt(indexes, at + 80) == 606) v606 = Int64At(indexes, at + 84), found |= 4;
      if (IntAt(indexes, at + 80) == 610) v610 = Int64At(indexes, at + 84), found |= 8;
    }
    gap = v601 == Indicator(X.szOptionCode, 0) && v602 == Indicator(X.szOptionCode, 1) &&
          v610 - v606 == (Last(X.szOptionCode) + 1) * 4;
    return price && found == 15;
  };
  for (int round = 0; round < 3; ++round) {
    if (round > 0) StepUntilMoved(X.szOptionCode);
    const long long last = Last(X.szOptionCode);
    for (Board* board : {&a, &b}) {
      ASSERT_TRUE(PumpUntil(
          [&] {
            long long price = -1;
            int64_t gap = -1;
            return xValues(read(*board, 0), read(*board, 1), price, gap) && price == last && gap == 1;
          },
          20000))
          << "round " << round << (board == &a ? " board a" : " board b");
      for (int k = 0; k < 2; ++k) {
        char* held = board->rows[k];
        const std::string kept = read(*board, k);
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(readAfresh(*board, k), kept) << "round " << round << " kind " << k;
        // The price read writes into the board's array when it is large enough; the indicator read frees
        // it and hands out a new one.
        if (k == 0) EXPECT_EQ(held, board->rows[k]) << "the board's price array is written again";
        EXPECT_EQ(std::string(10, '\0'), std::string(board->rows[k] + kept.size(), 10));
      }
    }
  }
  EXPECT_GE(read(b, 1).size(), 4u * 14 * 92) << "b's four known records, codes[5] twice";

  // A board that hands in an array too small for its records gets a new one holding them all.
  char* small = new char[16];
  int count = 0;
  ASSERT_EQ(0, KR_RADorivuGetMaintianData(h, 1105, small, count, 0, reinterpret_cast<char*>(b.list.data()),
                                          int(b.list.size()), KR_TICKDATA_ALL));
  EXPECT_EQ(read(b, 1), std::string(small, size_t(count) * 92));
  delete[] small;
  a.wnd.DestroyWindow();
  b.wnd.DestroyWindow();
}

// A window that asks for a one-second gap on its indicators (1105) gets a price notice (1104) at every step
// and at most one indicator notice a second; the last change of a gap reaches it at the gap's end. Other
// windows and kinds keep the common gap; a bad ask is refused.
TEST_F(PriceFamilyTest, AWindowsGapPerKindPacesItsIndicatorNotices) {
  const int h = Ready(KRRADORIVU_OPTION, 1012);
  ASSERT_GT(h, 0);
  const auto codes = CodeList<CKRDCM_struOptionMarketCode>(h, 1012);
  ASSERT_GE(codes.size(), 8u);
  const std::vector<CKRDCM_struOptionMarketCode> eight(codes.begin(), codes.begin() + 8);
  CAnswerProbe a, other;
  ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  ASSERT_TRUE(other.CreateEx(0, nullptr, "b", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  KR_QuoteStoreTest_SetNoticePacing(50);
  struct Bad {
    HWND wnd;
    int kind;
    unsigned ms;
  } bad[] = {{nullptr, 1105, 1000}, {HWND(0x7ff0), 1105, 1000}, {a.m_hWnd, 0, 1000}, {a.m_hWnd, 1105, 60001}};
  for (const Bad& b : bad) EXPECT_EQ(-1, KR_RADorivuSetNoticeGap(b.wnd, b.kind, b.ms)) << b.kind << " " << b.ms;
  ASSERT_EQ(0, KR_RADorivuSetNoticeGap(a.m_hWnd, 1105, 1000));
  EXPECT_EQ(1000u, KR_QuoteStoreTest_NoticeGap(a.m_hWnd, 1105));
  EXPECT_EQ(50u, KR_QuoteStoreTest_NoticeGap(a.m_hWnd, 1104));
  EXPECT_EQ(50u, KR_QuoteStoreTest_NoticeGap(other.m_hWnd, 1105));
  for (CAnswerProbe* w : {&a, &other})
    for (int fun : {1104, 1105}) Subscribe(h, w->m_hWnd, fun, char(fun - 1100), eight.data(), 8, 76);
  auto count = [](const CAnswerProbe& w, int fun) {
    int n = 0;
    for (const auto& head : w.heads) n += head.nFunNo == fun;
    return n;
  };
  ASSERT_TRUE(PumpUntil([&] { return count(a, 1104) > 0 && count(a, 1105) > 0; }, 20000));
  // Every gap long past, twice: a change of the subscription's answers still waiting for its gap goes out at the
  // first advance, so that the steps below start with no notice pending and the last one sent two seconds
  // back. Otherwise the gap's phase follows how the first answers happened to arrive: a notice sent at the
  // first advance puts the even steps on the gap's edge and leaves the last step nothing to trail.
  // The pacer's thread sends what waited at each advance (on its own time, which a busy machine delays): the
  // next advance waits for it, or the held notice would go out at the second advance and set the phase there.
  for (int i = 0; i < 2; ++i) {
    g_now += 2000;
    ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 2, 10000));
    ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_NoticesWaiting(a.m_hWnd, 1105) == 0; }, 20000));
    Drain();
  }
  a.heads.clear();
  other.heads.clear();
  // Six steps half a second apart on the layer's clock. Each step's change of the paced kind reaches the pacer
  // before the clock moves on: a change handed over late, at the next step's time, would fall on the gap's edge.
  const int steps = 6;
  for (int i = 1; i <= steps; ++i) {
    const unsigned long offered = KR_QuoteStoreTest_NoticesOffered(a.m_hWnd, 1105);
    g_now += 500;
    peer_->Step(1);
    ASSERT_TRUE(PumpUntil([&] { return count(a, 1104) >= i && count(other, 1105) >= i; }, 20000)) << "step " << i;
    ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_NoticesOffered(a.m_hWnd, 1105) > offered; }, 20000))
        << "step " << i;
  }
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 2, 10000));
  Drain();
  const int told = count(a, 1105);
  EXPECT_GE(count(a, 1104), steps);
  EXPECT_GE(told, 2);
  EXPECT_LE(told, 1 + steps * 500 / 1000) << "at most one indicator notice a second";
  // The last step's change: one trailing notice at the end of the gap, and the records it announces are the
  // step's (606 and 610 carry the contract's last price).
  g_now += 1000;
  ASSERT_TRUE(PumpUntil([&] { return count(a, 1105) == told + 1; }, 20000)) << "the trailing notice";
  const CKRDCM_struOptionMarketCode& x = eight[0];
  int64_t v606 = 0, v610 = 0;
  for (const std::string& r : Maintained(h, 1105, &x, 1, 92)) {
    if (IntAt(r, 80) == 606) v606 = Int64At(r, 84);
    if (IntAt(r, 80) == 610) v610 = Int64At(r, 84);
  }
  EXPECT_EQ((Last(x.szOptionCode) + 1) * 4, v610 - v606);
  g_now += 1000;
  ASSERT_TRUE(KR_QuoteStoreTest_WaitPasses(h, 2, 10000));
  Drain();
  EXPECT_EQ(told + 1, count(a, 1105)) << "one trailing notice only";
  // Back to the common gap.
  EXPECT_EQ(0, KR_RADorivuSetNoticeGap(a.m_hWnd, 1105, 0));
  EXPECT_EQ(50u, KR_QuoteStoreTest_NoticeGap(a.m_hWnd, 1105));
  a.DestroyWindow();
  other.DestroyWindow();
}
