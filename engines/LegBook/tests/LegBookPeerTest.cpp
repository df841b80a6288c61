// Positions against the test peer's market and trade servers, the engine kit bound to the real layers.
// A position saved in one run is re-bound to the live option account in the next (a new login, so a new
// server id) before anything is sent, while a side never given an account stays unbound. A two-sided
// position opens at the options' last prices, fills in steps on the peer's book, closes at the lower
// limit, and reloads with the same rows. Within one run the engine follows its servers: after a lost link
// and a new login on a new trade server an opening reaches the peer on the new server, and after new market
// servers the legs' quotes come from them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AccountPeerFixture.h"
#include "KrAnswerSink.h"
#include "KrEngineKit.h"
#include "KrEngineKitLayers.h"
#include "KrEnginePeerTest.h"
#include "KrLegBook.h"
#include "KrQuoteStore.h"
#include "KrQuoteStorePeerSuite.h"
#include "KrPartsWait.h"
#include "KrReqDataApi.h"
#include "LegBookEngine.h"
#include "ToolBox.h"

namespace {

const char kOptionAccount[] = "10000003";

// The engine's data folder of one test process, and its removal with the position files in it.
std::string MakeDataRoot() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  const std::string root = std::string(base) + "legbookpeer" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(root.c_str(), nullptr);
  return root;
}
void RemoveDataRoot(const std::string& root) {
  WIN32_FIND_DATAA fd;
  const std::string dir = root + "\\OPTARBDATA";
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((dir + "\\" + fd.cFileName).c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
  RemoveDirectoryA(root.c_str());
}

std::vector<__KR_BasketStock> Legs(__int64 id, int side) {
  __KR_BasketStock* legs = nullptr;
  int n = 0;
  OnGetArbComb(id, static_cast<COMBPOS>(side), legs, n);
  std::vector<__KR_BasketStock> out(legs, legs + n);
  delete[] legs;
  return out;
}
// What the position holds, for a failure message.
std::string Dump(__int64 id) {
  std::string out;
  KR_LegBookState& st = KR_LegBook();
  CKRCriticalLock t(st.table);
  auto it = st.positions.find(id);
  if (it == st.positions.end()) return out;
  CKRCriticalLock g(it->second->lock);
  const KR_ArbPositionData& d = it->second->data;
  for (int s = 0; s < 2; ++s) {
    out += "\nside " + std::to_string(s) + ": fills " + std::to_string(d.side[s].optFills.size()) + ", orders " +
           std::to_string(d.side[s].optOrders.size()) + ", answers " + std::to_string(d.side[s].optAnsKeeps.size()) +
           ", fill rows seen " + std::to_string(d.side[s].fillRowsSeen);
    for (const auto& l : d.side[s].logs) out += std::string("\n  ") + l.szText;
  }
  return out;
}

class LegBookPeerTest : public AccountPeerTest {
 protected:
  void SetUp() override {
    AccountPeerTest::SetUp();
    KR_BindEngineKitToLayers();
    root_ = MakeDataRoot();
  }
  void TearDown() override {
    OnExitData();
    KR_StopFeedWorker(5000);
    if (market_ > 0) KR_RADorivuEndServer(market_);
    KR_ResetMarketServerHandles();
    KR_BindEngineKit(KR_UnboundEngineCalls());
    RemoveDataRoot(root_);
    AccountPeerTest::TearDown();
  }
  // The trade data layer's record of a logged-in server (the caller frees it with KR_KitFreeTradeAccounts).
  static bool Live(int id, CKRZIVeravServerAccountInfo*& info, int& count) {
    info = nullptr;
    count = 0;
    return KR_ZIVeravGetServerAccoutInfo(info, count, id) == 0 && count == 1 && info[0].nLoginCount > 0 &&
           info[0].nHolderCount > 0;
  }
  // The answers of the position's requests that arrived at the window since `from`, handed to the library
  // as the strategy windows do. The index of the next head.
  size_t HandAnswers(int server, size_t from) {
    for (; from < w.heads.size(); ++from) {
      __KR_AnsHead_Normal head = w.heads[from];
      if (head.nFunNo != 140200) continue;
      char* buf = nullptr;
      int count = 0;
      if (KR_ZIVeravGetAnsData(server, reinterpret_cast<char*>(&head), 0, buf, count, 0) == 0 && count > 0)
        OnSetTradeCombData(head.nPackId, &head, reinterpret_cast<CKROptionAnsFun0200*>(buf), count);
      delete[] buf;
    }
    return from;
  }
  static __KR_ArbPositionHead Head(__int64 id) {
    __KR_ArbPositionHead h{};
    OnGetArbPosit(id, h);
    return h;
  }
  // The position's file as the reader sees it.
  // Read with every sharing granted: the position's thread replaces the file whole (a rename), which a reader
  // denying deletion would hold off.
  bool ReadFile(const __KR_ArbPositionHead& head, KR_ArbFileImage& image) {
    HANDLE f = ::CreateFileA(KR_ArbFilePath(root_ + "\\OPTARBDATA", head).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    std::vector<char> bytes(1 << 20);
    DWORD n = 0;
    const BOOL read = ::ReadFile(f, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    ::CloseHandle(f);
    return read && KR_ArbFileRead(bytes.data(), n, image, nullptr) == 0;
  }
  // The position's thread saves after it has set the status (outside the position's lock): wait for the file
  // to say it.
  bool SavedWithStatus(const __KR_ArbPositionHead& head, int status, KR_ArbFileImage& image) {
    return PumpUntil([&] { return ReadFile(head, image) && image.head.nStatus == status; }, 20000);
  }
  // The kept answers the positions read on the option account, and the option market at the peer; the rows of
  // the two contracts `codes` from its code list, with their trade codes.
  void OpenOptionMarket(const char* const codes[2], CKRDCM_struOptionMarketCode rows[2]) {
    int kept[] = {140303, 140304, 140306};
    ASSERT_EQ(0, KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, kept, 3));
    market_ = KrCreatePeerMarketServer(peer.Port(KR_PEER_MARKET), KRRADORIVU_OPTION);
    ASSERT_GT(market_, 0);
    KR_ResetMarketServerHandles();
    ASSERT_TRUE(PumpUntil(
        [&] {
          for (int i = 0; i < 2; ++i)
            if (!KR_FindOptionCode(codes[i], &rows[i]) || !rows[i].szTradeCode[0]) return false;
          return true;
        },
        30000))
        << "the option market's code list";
  }
  // Until both contracts of rows have their last prices (they come with the legs' subscriptions).
  bool Priced(const CKRDCM_struOptionMarketCode rows[2]) {
    return PumpUntil(
        [&] {
          for (int i = 0; i < 2; ++i) {
            KRMD_struOptionSnapshot snap{};
            KR_GetOptionSnapshot(rows[i].szTradeCode, &snap, 6);
            if (snap.nLastPrice <= 0) return false;
          }
          return true;
        },
        30000);
  }
  std::string root_;
  int market_ = -1;
};

TEST_F(LegBookPeerTest, SavedPositionIsReboundToTheLiveOptionAccountInTheNextRun) {
  // ---- first run
  const int first = LogIn(KRZIVERAV_OPTION, kOptionAccount);
  ASSERT_GT(first, 0);
  ASSERT_EQ(0, OnInitPosit(const_cast<char*>(root_.c_str())));
  CKRZIVeravServerAccountInfo* info = nullptr;
  int count = 0;
  ASSERT_TRUE(Live(first, info, count));
  __KR_ArbPositionHead* head = nullptr;
  ASSERT_EQ(0, OnCreateArb(9, head));
  const __int64 id = head->nId;
  ASSERT_EQ(0, OnSetTradeAcc(id, KR_COMBPOS_FIRST, info));
  KR_KitFreeTradeAccounts(info, count);
  CKRZIVeravServerAccountInfo bound[2] = {};
  ASSERT_EQ(0, OnGetArbTrade(id, bound));
  EXPECT_EQ(first, bound[0].nServerId) << "the account is taken once the registry knows it";
  __KR_TradeType type{2, 1, 7, 13};
  ASSERT_EQ(0, OnSetTradeType(id, KR_COMBPOS_FIRST, KR_OPENCLOSE_OPEN, &type));
  __KR_BasketStock legs[2] = {};
  std::strcpy(legs[0].szCode, "10000001");
  std::strcpy(legs[0].szOptionCode, "10000001");
  legs[0].nMarket = 6;
  legs[0].nUnitQty = 2;
  std::strcpy(legs[1].szCode, "10000002");
  std::strcpy(legs[1].szOptionCode, "10000002");
  legs[1].nMarket = 6;
  legs[1].nUnitQty = 1;
  char name[] = "peer pair";
  ASSERT_EQ(0, OnSetTradeComb(id, KR_COMBPOS_FIRST, 3.0, name, legs, 2));
  for (CKRZIVeravServerAccountInfo& b : bound) {
    delete[] b.pLoginRows;
    delete[] b.pHolderRows;
    delete[] b.pItems;
  }
  ASSERT_EQ(0, OnExitData());
  ASSERT_TRUE(KR_StopFeedWorker(5000));

  // ---- the next run: the account logs in anew (its first server ended)
  KR_ZIVeravEndServer(first);
  const int second = LogIn(KRZIVERAV_OPTION, kOptionAccount);
  ASSERT_GT(second, 0);
  ASSERT_NE(first, second) << "a new server id shows the binding is the live one, not the file's";

  // Loaded alone, the side holds the file's account: no server, so nothing could be sent through it.
  ASSERT_EQ(1, KR_LoadArbDirectory(root_ + "\\OPTARBDATA"));
  {
    KR_LegBookState& st = KR_LegBook();
    CKRCriticalLock t(st.table);
    ASSERT_EQ(1u, st.positions.count(id));
    CKR_ArbPosition& p = *st.positions[id];
    CKRCriticalLock g(p.lock);
    EXPECT_EQ(0, p.data.side[0].account.serverId);
    EXPECT_EQ(kOptionAccount, p.data.side[0].account.HolderText().substr(0, std::strlen(kOptionAccount)))
        << "the file keeps the side's account";
  }
  KR_DestroyAllPositions();

  ASSERT_EQ(0, OnInitPosit(const_cast<char*>(root_.c_str())));
  __KR_ArbPositionHead* heads = nullptr;
  count = 0;
  ASSERT_EQ(0, OnGetArbPosit(heads, count));
  ASSERT_EQ(1, count);
  EXPECT_EQ(id, heads[0].nId);
  delete[] heads;
  ASSERT_EQ(0, OnGetArbTrade(id, bound));
  EXPECT_EQ(second, bound[0].nServerId);
  EXPECT_EQ(KRZIVERAV_OPTION, bound[0].nKind);
  EXPECT_EQ(0, bound[1].nServerId) << "a side without an account stays unbound";
  ASSERT_TRUE(Live(second, info, count));
  ASSERT_EQ(info[0].nLoginCount, bound[0].nLoginCount);
  ASSERT_EQ(info[0].nHolderCount, bound[0].nHolderCount);
  EXPECT_EQ(0, std::memcmp(info[0].pLoginRows, bound[0].pLoginRows, 244 * info[0].nLoginCount))
      << "the login rows are the live ones";
  EXPECT_EQ(0, std::memcmp(info[0].pHolderRows, bound[0].pHolderRows, 119 * info[0].nHolderCount));
  KR_KitFreeTradeAccounts(info, count);
  for (CKRZIVeravServerAccountInfo& b : bound) {
    delete[] b.pLoginRows;
    delete[] b.pHolderRows;
    delete[] b.pItems;
  }
  __KR_BasketStock* loaded = nullptr;
  int n = 0;
  ASSERT_EQ(0, OnGetArbComb(id, KR_COMBPOS_FIRST, loaded, n));
  ASSERT_EQ(2, n);
  EXPECT_STREQ("10000002", loaded[1].szOptionCode);
  EXPECT_EQ(2, loaded[0].nUnitQty);
  delete[] loaded;
  __KR_TradeType types[2] = {};
  ASSERT_EQ(0, OnGetTradeType(id, KR_OPENCLOSE_OPEN, types));
  EXPECT_EQ(2, types[0].nPriceKind);
  EXPECT_EQ(7, types[0].nTradeKind);
  delete head;
}

TEST_F(LegBookPeerTest, TwoSidedPositionOpensFillsInStepsClosesAndReloads) {
  const int server = LogIn(KRZIVERAV_OPTION, kOptionAccount);
  ASSERT_GT(server, 0);
  // Two calls of the first expiry: their trade codes from the market's code list.
  const char* optionCodes[2] = {"10000001", "10000002"};
  CKRDCM_struOptionMarketCode codes[2] = {};
  ASSERT_NO_FATAL_FAILURE(OpenOptionMarket(optionCodes, codes));

  ASSERT_EQ(0, OnInitPosit(const_cast<char*>(root_.c_str())));
  __KR_ArbPositionHead* created = nullptr;
  ASSERT_EQ(0, OnCreateArb(21, created));
  const __int64 id = created->nId;
  delete created;
  CKRZIVeravServerAccountInfo* info = nullptr;
  int count = 0;
  ASSERT_TRUE(Live(server, info, count));
  const __KR_TradeType buyAtLast{2, 0, 6, 0}, sellAtLowerLimit{1, 0, 6, 0};
  const int units[2] = {2, 1};
  for (int s = 0; s < 2; ++s) {
    const COMBPOS side = static_cast<COMBPOS>(s);
    ASSERT_EQ(0, OnSetTradeAcc(id, side, info));
    ASSERT_EQ(0, OnSetTradeType(id, side, KR_OPENCLOSE_OPEN, const_cast<__KR_TradeType*>(&buyAtLast)));
    __KR_BasketStock leg{};
    std::memcpy(leg.szCode, codes[s].szTradeCode, sizeof codes[s].szTradeCode);
    std::strcpy(leg.szOptionCode, optionCodes[s]);
    leg.nMarket = 6;
    leg.nUnitQty = units[s];
    ASSERT_EQ(0, OnSetTradeComb(id, side, 1.0, nullptr, &leg, 1));
  }
  KR_KitFreeTradeAccounts(info, count);
  // The legs' prices come with their subscriptions.
  ASSERT_TRUE(Priced(codes)) << "the legs' snapshots";

  // Open: both sides buy at the last price, below the ask, so the orders rest on the book.
  size_t seen = w.heads.size();
  ASSERT_EQ(0, OnSendData(id, w.m_hWnd, KR_PRJ_OPEN_START, 1825));
  EXPECT_EQ(3, Head(id).nStatus);
  ASSERT_TRUE(PumpUntil([&] { return w.CountOf(140200) >= 2; }, 15000)) << "both sides' order answers";
  seen = HandAnswers(server, seen);
  KR_PeerBooks books;
  ASSERT_TRUE(peer.ReadBooks(kOptionAccount, &books));
  std::string orderNo[2];
  for (const KR_PeerOrderInfo& o : books.orders)
    for (int s = 0; s < 2; ++s)
      if (o.code == optionCodes[s] && o.quantity == units[s] && o.filled == 0) orderNo[s] = o.orderNo;
  ASSERT_FALSE(orderNo[0].empty());
  ASSERT_FALSE(orderNo[1].empty());

  // Side 0 fills one of two: the position's thread accounts it from the kept fills and stays opening.
  ASSERT_EQ(0, peer.FillPart(kOptionAccount, orderNo[0].c_str(), 1));
  ASSERT_TRUE(PumpUntil([&] { return Legs(id, 0)[0].nOpenFilled == 1; }, 30000)) << "the first fill" << Dump(id);
  __KR_ArbPositionHead h = Head(id);
  EXPECT_EQ(3, h.nStatus);
  EXPECT_GT(h.dOpenProgress, 0.0);
  EXPECT_LT(h.dOpenProgress, 100.0);
  ASSERT_EQ(0, peer.FillPart(kOptionAccount, orderNo[0].c_str(), 1));
  ASSERT_TRUE(PumpUntil([&] { return Head(id).nStatus == 5; }, 30000)) << "side 0 opened";
  ASSERT_EQ(0, peer.FillPart(kOptionAccount, orderNo[1].c_str(), 1));
  ASSERT_TRUE(PumpUntil([&] { return Head(id).nStatus == 8; }, 30000)) << "both sides opened";
  h = Head(id);
  EXPECT_DOUBLE_EQ(100.0, h.dOpenProgress);
  KR_ArbFileImage image;
  ASSERT_TRUE(SavedWithStatus(h, 8, image)) << "the position is saved once opened";
  for (int s = 0; s < 2; ++s) {
    const __KR_BasketStock leg = Legs(id, s)[0];
    EXPECT_EQ(units[s], leg.nOpenFilled) << s;
    EXPECT_GT(leg.nOpenAvgPrice, 0) << s;
  }

  // Close at the lower limit: the sells cross the bid and fill at once.
  for (int s = 0; s < 2; ++s)
    ASSERT_EQ(0, OnSetTradeType(id, static_cast<COMBPOS>(s), KR_OPENCLOSE_CLOSE,
                                const_cast<__KR_TradeType*>(&sellAtLowerLimit)));
  ASSERT_EQ(0, OnSendData(id, w.m_hWnd, KR_PRJ_CLOSE_START, 1825));
  EXPECT_EQ(11, Head(id).nStatus);
  ASSERT_TRUE(PumpUntil([&] { return w.CountOf(140200) >= 4; }, 15000)) << "the closing orders' answers";
  seen = HandAnswers(server, seen);
  ASSERT_TRUE(PumpUntil([&] { return Head(id).nStatus == 16; }, 30000)) << "closed";
  h = Head(id);
  EXPECT_DOUBLE_EQ(100.0, h.dCloseProgress);
  ASSERT_TRUE(SavedWithStatus(h, 16, image)) << "saved again once closed";
  ASSERT_TRUE(peer.ReadBooks(kOptionAccount, &books));
  for (const KR_PeerPositionInfo& p : books.positions)
    for (const char* code : optionCodes) EXPECT_FALSE(p.code == code && p.total > 0) << code << " still held";

  // Reload: the same legs, fills and status.
  std::vector<__KR_BasketStock> before[2] = {Legs(id, 0), Legs(id, 1)};
  CKROptionAnsFun0306* fills = nullptr;
  int nFills = 0;
  ASSERT_EQ(0, OnGetArbCombData(id, KR_COMBPOS_FIRST, fills, nFills));
  std::vector<CKROptionAnsFun0306> fillsBefore(fills, fills + nFills);
  ASSERT_EQ(0, OnExitData());
  ASSERT_EQ(0, OnInitPosit(const_cast<char*>(root_.c_str())));
  EXPECT_EQ(16, Head(id).nStatus);
  for (int s = 0; s < 2; ++s) {
    const std::vector<__KR_BasketStock> after = Legs(id, s);
    ASSERT_EQ(before[s].size(), after.size()) << s;
    EXPECT_EQ(0, std::memcmp(before[s].data(), after.data(), after.size() * sizeof after[0])) << s;
  }
  ASSERT_EQ(0, OnGetArbCombData(id, KR_COMBPOS_FIRST, fills, nFills));
  ASSERT_EQ(fillsBefore.size(), static_cast<size_t>(nFills));
  EXPECT_EQ(0, std::memcmp(fillsBefore.data(), fills, fillsBefore.size() * sizeof fills[0]));
  delete[] fills;
}

// The engine within one run of the program: the option account logged in through the trade pipe as the login
// dialog does it, with the rows the login keeps, both market servers on the peer, the engine kit on the real
// layers and the engine started. One position of one option leg on side 0, bound to the live account.
class LegBookServerTest : public KrEnginePeerTest {
 protected:
  LegBookServerTest() : KrEnginePeerTest(KRZIVERAV_OPTION) {}
  void SetUp() override {
    KrEnginePeerTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(sink_.Create());
    ASSERT_TRUE(LogInTheOptionAccount()) << "the option account's login";
    KR_BindEngineKitToLayers();
    ASSERT_TRUE(NewMarketServers());
    root_ = MakeDataRoot();
    ASSERT_EQ(0, OnInitPosit(&root_[0]));
    started_ = true;
  }
  void TearDown() override {
    if (started_) OnExitData();
    EXPECT_TRUE(KR_LegBookTestReset()) << "the feed worker did not end in time";
    for (int m : {optionMarket_, stockMarket_})
      if (m > 0) KR_RADorivuEndServer(m);
    if (sink_.m_hWnd) sink_.DestroyWindow();
    if (!root_.empty()) RemoveDataRoot(root_);
    KrEnginePeerTest::TearDown();
  }
  // The login's answer comes to a window of its own (the kit reads the first answer its window holds).
  bool LogInTheOptionAccount() {
    KrAnswerSink login{1038};
    if (!login.Create()) return false;
    const bool in = LoginThroughPipe(login.m_hWnd, 1038, kOptionAccount, login.heads);
    login.DestroyWindow();
    if (!in) return false;
    int kept[] = {140303, 140304, 140306};
    return KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, kept, 3) == 0;
  }
  // The link lost and kept down, then the server ended and a new one made, linked and logged in on, as the
  // login dialog does after a lost link.
  bool LogInOnANewServer() {
    if (!KeepTheTradeLinkDown(id_)) return false;
    ReconnectQuickly();
    KR_ZIVeravEndServer(id_);
    id_ = CreateServer();
    return id_ > 0 && PumpUntil(
                          [&] {
                            int state = -1;
                            return KR_ZIVeravGetServerState(id_, state) == 1;
                          },
                          15000) &&
           LogInTheOptionAccount();
  }
  // The market servers there are ended and new ones made, as a switch of site does; true once the new option
  // server holds its code list and basic information and the stock server its code list.
  bool NewMarketServers() {
    for (int m : {optionMarket_, stockMarket_})
      if (m > 0) KR_RADorivuEndServer(m);
    optionMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_OPTION);
    stockMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_STOCK);
    return optionMarket_ > 0 && stockMarket_ > 0 && PumpUntil(
                                                        [&] {
                                                          return KrMarketRecordsHeld(optionMarket_, 1012) > 0 &&
                                                                 KrMarketRecordsHeld(optionMarket_, 1032) > 0 &&
                                                                 KrMarketRecordsHeld(stockMarket_, 1010) > 0;
                                                        },
                                                        30000);
  }
  // A position of one leg on side 0 (the option, one unit, bought at the last price when opened), bound to the
  // account as the trade server holds it now. Its id, or 0.
  __int64 MakePosition() {
    if (!KR_FindOptionCode(kLegOption, &code_) || !code_.szTradeCode[0]) return 0;
    __KR_ArbPositionHead* head = nullptr;
    if (OnCreateArb(31, head) != 0 || !head) return 0;
    const __int64 id = head->nId;
    delete head;
    CKRZIVeravServerAccountInfo* info = nullptr;
    int count = 0;
    const bool bound = KR_ZIVeravGetServerAccoutInfo(info, count, id_) == 0 && count == 1 &&
                       OnSetTradeAcc(id, KR_COMBPOS_FIRST, info) == 0;
    KR_KitFreeTradeAccounts(info, count);
    __KR_TradeType buyAtLast{2, 0, 6, 0};
    __KR_BasketStock leg{};
    std::memcpy(leg.szCode, code_.szTradeCode, sizeof code_.szTradeCode);
    std::strcpy(leg.szOptionCode, kLegOption);
    leg.nMarket = 6;
    leg.nUnitQty = 1;
    if (!bound || OnSetTradeType(id, KR_COMBPOS_FIRST, KR_OPENCLOSE_OPEN, &buyAtLast) != 0 ||
        OnSetTradeComb(id, KR_COMBPOS_FIRST, 1.0, nullptr, &leg, 1) != 0)
      return 0;
    return id;
  }
  // The server side 0 of the position is bound to.
  static int BoundServer(__int64 id) {
    CKRZIVeravServerAccountInfo bound[2] = {};
    if (OnGetArbTrade(id, bound) != 0) return -1;
    for (CKRZIVeravServerAccountInfo& b : bound) {
      delete[] b.pLoginRows;
      delete[] b.pHolderRows;
      delete[] b.pItems;
    }
    return bound[0].nServerId;
  }
  // The last prices the engine reads of the leg and of its underlying.
  uint32_t LegLast() {
    KRMD_struOptionSnapshot s{};
    KR_GetOptionSnapshot(code_.szTradeCode, &s, 6);
    return s.nLastPrice;
  }
  static uint32_t UnderlyingLast() {
    KRMD_struStockSnapshot s{};
    KR_GetStockSnapshot("510050", &s, 1);
    return s.nLastPrice;
  }
  // The orders of the leg's option at the peer.
  int OrdersAtThePeer() {
    KR_PeerBooks books;
    int n = 0;
    if (peer_.ReadBooks(kOptionAccount, &books))
      for (const KR_PeerOrderInfo& o : books.orders) n += o.code == kLegOption;
    return n;
  }

  static constexpr const char* kLegOption = "10000001";
  KrAnswerSink sink_{1038};
  int optionMarket_ = -1, stockMarket_ = -1;
  std::string root_;
  bool started_ = false;
  CKRDCM_struOptionMarketCode code_{};
};

// The trade link lost and kept down, then a new server and a new login: the position's side, bound to the ended
// server, is bound to the new one before the opening goes, and the opening reaches the peer.
TEST_F(LegBookServerTest, AfterANewLoginOnANewServerAnOpeningReachesThePeer) {
  const __int64 id = MakePosition();
  ASSERT_GT(id, 0);
  ASSERT_EQ(id_, BoundServer(id));
  ASSERT_TRUE(PumpUntil([&] { return LegLast() > 0; }, 30000)) << "the leg's quote";
  const int oldServer = id_;
  ASSERT_TRUE(LogInOnANewServer());
  ASSERT_NE(oldServer, id_);

  const int orders = OrdersAtThePeer();
  const long sent = peer_.CountOf(140200);
  EXPECT_EQ(0, OnSendData(id, sink_.m_hWnd, static_cast<PRJSTATUS>(1), 1825)) << "side 0 opens" << Dump(id);
  ASSERT_TRUE(peer_.WaitCount(140200, sent + 1, 15000)) << "the opening at the peer, side bound to "
                                                         << BoundServer(id) << ", live server " << id_;
  EXPECT_TRUE(PumpUntil([&] { return OrdersAtThePeer() == orders + 1; }, 15000)) << "in the account's books";
  EXPECT_EQ(id_, BoundServer(id));
}

// Both market servers ended and new ones made (a switch of site): the engine looks them up again and asks its
// legs' quotes there; prices moved at the peer reach the leg's and the underlying's snapshots and the position's
// leg.
TEST_F(LegBookServerTest, AfterNewMarketServersTheLegsQuotesComeBack) {
  const __int64 id = MakePosition();
  ASSERT_GT(id, 0);
  ASSERT_TRUE(PumpUntil([&] { return LegLast() > 0 && UnderlyingLast() > 0; }, 30000)) << "the quotes at start";
  ASSERT_TRUE(NewMarketServers());

  KR_PeerQuote option{}, underlying{};
  ASSERT_TRUE(peer_.Quote(kLegOption, &option));
  ASSERT_TRUE(peer_.Quote("510050", &underlying));
  const long long legPrice = option.last + 50, underlyingPrice = underlying.last + 30;
  ASSERT_EQ(0, peer_.SetPrice(kLegOption, legPrice));
  ASSERT_EQ(0, peer_.SetPrice("510050", underlyingPrice));
  peer_.Step(0);
  EXPECT_TRUE(PumpUntil([&] { return LegLast() == uint32_t(legPrice) && UnderlyingLast() == uint32_t(underlyingPrice); },
                        30000))
      << "the leg " << LegLast() << " (moved to " << legPrice << "), the underlying " << UnderlyingLast()
      << " (moved to " << underlyingPrice << ")";
  EXPECT_TRUE(PumpUntil(
      [&] {
        KR_RefreshAllValues();
        return Legs(id, 0)[0].nLastPrice == legPrice;
      },
      10000))
      << "the position's leg shows " << Legs(id, 0)[0].nLastPrice;
}

// Positions whose first side holds two legs of the first expiry's calls, on the live option account: their
// orders leave in one request of two rows, and a close cancels both resting orders in one request.
class LegBookTwoLegsTest : public LegBookPeerTest {
 protected:
  void SetUp() override {
    LegBookPeerTest::SetUp();
    server_ = LogIn(KRZIVERAV_OPTION, kOptionAccount);
    ASSERT_GT(server_, 0);
    ASSERT_NO_FATAL_FAILURE(OpenOptionMarket(kCodes, codes_));
    ASSERT_EQ(0, OnInitPosit(const_cast<char*>(root_.c_str())));
  }
  // A new position buying kCodes[0] x1 and kCodes[1] x2 at the last price on its first side; 0 when refused.
  __int64 NewPosition() {
    __KR_ArbPositionHead* created = nullptr;
    if (OnCreateArb(21, created) != 0 || !created) return 0;
    const __int64 id = created->nId;
    delete created;
    CKRZIVeravServerAccountInfo* info = nullptr;
    int count = 0;
    if (!Live(server_, info, count)) return 0;
    const int bound = OnSetTradeAcc(id, KR_COMBPOS_FIRST, info);
    KR_KitFreeTradeAccounts(info, count);
    const __KR_TradeType buyAtLast{2, 0, 6, 0};
    __KR_BasketStock legs[2] = {};
    for (int i = 0; i < 2; ++i) {
      std::memcpy(legs[i].szCode, codes_[i].szTradeCode, sizeof codes_[i].szTradeCode);
      std::strcpy(legs[i].szOptionCode, kCodes[i]);
      legs[i].nMarket = 6;
      legs[i].nUnitQty = i + 1;
    }
    if (bound != 0 ||
        OnSetTradeType(id, KR_COMBPOS_FIRST, KR_OPENCLOSE_OPEN, const_cast<__KR_TradeType*>(&buyAtLast)) != 0 ||
        OnSetTradeComb(id, KR_COMBPOS_FIRST, 1.0, nullptr, legs, 2) != 0)
      return 0;
    return Priced(codes_) ? id : 0;
  }
  // Every answer of funNo that reached the window since seen_, handed on as the strategy windows do, rows or
  // none (a failure, or the transport's own answer).
  void HandAll(int funNo) {
    for (; seen_ < w.heads.size(); ++seen_) {
      __KR_AnsHead_Normal head = w.heads[seen_];
      if (head.nFunNo != funNo) continue;
      char* buf = nullptr;
      int n = 0;
      if (KR_ZIVeravGetAnsData(server_, reinterpret_cast<char*>(&head), 0, buf, n, 0) != 0) n = 0;
      if (funNo == 140200)
        OnSetTradeCombData(head.nPackId, &head, reinterpret_cast<CKROptionAnsFun0200*>(buf), n);
      else
        OnSetTradeCombData(head.nPackId, &head, reinterpret_cast<CKROptionAnsFun0201*>(buf), n);
      delete[] buf;
    }
  }
  // Whether a line of the first side's log holds text.
  static bool Logged(__int64 id, const std::string& text) {
    KR_LegBookState& st = KR_LegBook();
    CKRCriticalLock t(st.table);
    auto it = st.positions.find(id);
    if (it == st.positions.end()) return false;
    CKRCriticalLock g(it->second->lock);
    for (const auto& l : it->second->data.side[0].logs)
      if (std::string(l.szText).find(text) != std::string::npos) return true;
    return false;
  }
  // The answers of funNo the window got: pack id and result of each, for a failure message.
  std::string Answers(int funNo) const {
    std::string out = "\nanswers:";
    for (const __KR_AnsHead_Normal& h : w.heads)
      if (h.nFunNo == funNo) out += " " + std::to_string(h.nPackId) + "/" + std::to_string(h.nResult);
    return out;
  }
  static size_t Cancellables(__int64 id) {
    KR_LegBookState& st = KR_LegBook();
    CKRCriticalLock t(st.table);
    auto it = st.positions.find(id);
    if (it == st.positions.end()) return 0;
    CKRCriticalLock g(it->second->lock);
    return it->second->data.side[0].optCancellables.size();
  }
  void ShortPartsWait() { partsWait_.Set(500); }

  static constexpr const char* kCodes[2] = {"10000001", "10000002"};
  int server_ = -1;
  CKRDCM_struOptionMarketCode codes_[2] = {};
  size_t seen_ = 0;
  KrPartsWait partsWait_{30000};
};

// The opening's answer is cut after the first row's part: the rest never comes (the parts wait, shortened
// here), or the link goes first. The side's log names the row whose outcome is unknown, to be looked up in
// 当日委托, and not the row that was answered. A refusal of each row without rows names the row refused with
// the server's reason instead, and nothing to look up.
TEST_F(LegBookTwoLegsTest, AnOpeningWhoseSecondAnswerNeverComesNamesThatLegToLookUp) {
  enum Cut { kPartsLost, kLinkLost, kRefused };
  const struct {
    Cut cut;
    const char* name;
  } cases[] = {{kRefused, "refused"}, {kPartsLost, "the rest never comes"}, {kLinkLost, "the link goes"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const __int64 id = NewPosition();
    ASSERT_NE(0, id);
    partsWait_.Set(c.cut == kPartsLost ? 500 : 30000);
    if (c.cut == kRefused)
      peer.FailNext(140200, -150, "委托请求格式错误");
    else
      peer.Hold(140200);
    const long before = peer.CountOf(140200);
    const size_t answers = static_cast<size_t>(w.CountOf(140200));
    ASSERT_EQ(0, OnSendData(id, w.m_hWnd, KR_PRJ_OPEN_START, 1825));
    ASSERT_TRUE(peer.WaitCount(140200, before + 1, 15000)) << "the opening at the peer";
    if (c.cut != kRefused) {
      ASSERT_EQ(1, peer.ReleaseFirst(140200, 1)) << "the first row's answer";
      if (c.cut == kLinkLost) {
        ASSERT_TRUE(PumpUntil([&] { return static_cast<size_t>(w.CountOf(140200)) > answers; }, 15000));
        EXPECT_GT(peer.DropConnections(KR_PEER_TRADE), 0);
      }
    }
    const bool told = PumpUntil(
        [&] {
          HandAll(140200);
          return c.cut == kRefused ? Logged(id, "品种:10000001, 委托失败:委托请求格式错误")
                                   : Logged(id, "合约编码:10000002");
        },
        c.cut == kLinkLost ? 30000 : 15000);
    peer.Release(140200);
    ASSERT_TRUE(told) << Dump(id) << Answers(140200);
    if (c.cut == kRefused) {
      EXPECT_FALSE(Logged(id, "当日委托")) << "nothing was placed" << Dump(id);
    } else {
      EXPECT_TRUE(Logged(id, "部分委托未收到应答,请查询当日委托:")) << Dump(id);
      EXPECT_TRUE(Logged(id, "合约编码:10000002 买入开仓 数量:2")) << Dump(id);
      EXPECT_FALSE(Logged(id, "合约编码:10000001")) << "the first row was answered" << Dump(id);
    }
  }
}

// A close of an opening still resting cancels both orders in one request; the answer of the second cancel
// never comes: the side's log names that cancel (its order number and contract), to be looked up in 当日委托.
TEST_F(LegBookTwoLegsTest, ACloseWhoseSecondCancelAnswerNeverComesNamesThatCancelToLookUp) {
  const __int64 id = NewPosition();
  ASSERT_NE(0, id);
  ASSERT_EQ(0, OnSendData(id, w.m_hWnd, KR_PRJ_OPEN_START, 1825));
  ASSERT_TRUE(PumpUntil(
      [&] {
        HandAll(140200);
        return Cancellables(id) == 2;
      },
      30000))
      << "both orders rest and are kept" << Dump(id);
  KR_PeerBooks books;
  ASSERT_TRUE(peer.ReadBooks(kOptionAccount, &books));
  std::string secondOrder;
  for (const KR_PeerOrderInfo& o : books.orders)
    if (o.code == kCodes[1] && o.quantity == 2 && o.filled == 0) secondOrder = o.orderNo;
  ASSERT_FALSE(secondOrder.empty());

  ShortPartsWait();
  peer.Hold(140201);
  const long before = peer.CountOf(140201);
  const __KR_TradeType sellAtLast{1, 0, 6, 0};
  ASSERT_EQ(0, OnSetTradeType(id, KR_COMBPOS_FIRST, KR_OPENCLOSE_CLOSE, const_cast<__KR_TradeType*>(&sellAtLast)));
  ASSERT_EQ(0, OnSendData(id, w.m_hWnd, KR_PRJ_CLOSE_START, 1825));
  ASSERT_TRUE(peer.WaitCount(140201, before + 1, 15000)) << "the cancels at the peer";
  ASSERT_EQ(1, peer.ReleaseFirst(140201, 1)) << "the first cancel's answer";
  const bool told = PumpUntil(
      [&] {
        HandAll(140201);
        return Logged(id, "1笔撤单未收到应答,请在当日委托中查询:");
      },
      15000);
  peer.Release(140201);
  ASSERT_TRUE(told) << Dump(id);
  EXPECT_TRUE(Logged(id, "合同号:" + secondOrder + " 合约编码:10000002")) << Dump(id);
  EXPECT_FALSE(Logged(id, "合约编码:10000001")) << "the first cancel was answered" << Dump(id);
}

}  // namespace
