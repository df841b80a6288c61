// The fixture of the trade windows' tests against the test peer (header-only; the test links the
// KrTradeWindowTestKit target): the peer in-process on free ports with the option trade server of AccountStore
// connected (KrEnginePeerTest), a temporary hub home whose UserConfig.ini names the peer's ports (KrHubHome),
// QuoteStore's option and stock market servers on the peer, the option account 10000003 logged in through the
// trade pipe with the queries the login keeps (140301-140306), and bounded waits until the option code list
// (1012) and basic information (1032) are held. Log lines, sounds and clipboard texts are captured through their
// hooks. A test may log a stock account in too (LoginStockAccount). The clock runs from the tests' exchange time
// (KrTestClock.h: a trading day at 10:30, set at the process's first test and kept, so it never goes back between
// tests) for the program and the peer alike, unless the run fixed it itself through KR_CLOCK; a test that needs
// another time sets it with KRComBaseTool_SetTestClock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrAnswerSink.h"
#include "FeedRows.h"
#include "KrEnginePeerTest.h"
#include "KrHubHome.h"
#include "KrLegBook.h"
#include "KrMarketCodes.h"
#include "KrMarketHead.h"
#include "KrPeerMarket.h"
#include "KrPeerTrade.h"
#include "KrQuoteStore.h"
#include "KrQueryKitCore.h"
#include "KrQuoteRows.h"
#include "KrQuoteStorePeerSuite.h"
#include "KrTestClock.h"
#include "KrTestPeer.h"
#include "KrTradePipe.h"
#include "KrWindowHub.h"
#include "KrWindowTest.h"
#include "LogSink.h"
#include "ToolBox.h"
#include "TradeRecService.h"

// A position an account holds at the peer from the start: contract code, kind ('0' right, '1' obligation,
// '2' covered), quantity and cost price (1/10000 yuan).
struct KrHoldingRow {
  const char* code;
  char side;
  long long quantity, cost;
};

class KrTradeWindowTest : public KrEnginePeerTest {
 public:
  struct LogLine {
    int module, level;
    std::string text;  // GBK
  };

 protected:
  KrTradeWindowTest() : KrEnginePeerTest(KRZIVERAV_OPTION) {}

  void SetUp() override {
    KrHoldTestClock();  // before the peer starts
    KrEnginePeerTest::SetUp();
    if (HasFatalFailure()) return;
    Hooks().owner = this;
    ClearCaught();
    KR_SetLogSinkHook(&KeepLog);
    AfxSetSoundHook(&KeepSound);
    AfxSetClipboardHook(&KeepClipboard);
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    ASSERT_TRUE(hub_.Make("kr_trade_home_" + name, Plugins()));
    ASSERT_TRUE(WriteUserConfig(""));
    KR_PeerResetMarketControls();  // the market request log starts with this test
    BeforeMarketServers();
    optionMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_OPTION);
    ASSERT_GT(optionMarket_, 0);
    stockMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_STOCK);
    ASSERT_GT(stockMarket_, 0);
    ASSERT_TRUE(sink_.Create());
    ASSERT_TRUE(LoginThroughPipe(sink_.m_hWnd, 1038, "10000003", sink_.heads)) << "the option account's login";
    // The queries the login keeps for an option account, as the login dialog asks for them.
    std::vector<int> kept = KeptQueries();
    ASSERT_EQ(0, KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, kept.data(), int(kept.size())));
    const bool lists = WaitsForMarketLists();
    ASSERT_TRUE(!lists || PumpUntil([&] { return Held(optionMarket_, 1012) > 0 && Held(optionMarket_, 1032) > 0; }, 30000))
        << "the option code list and basic information";
    ASSERT_TRUE(PumpUntil([&] {
      return (!lists || Held(stockMarket_, 1010) > 0) && KeptRows(140122) > 0 && PositionsAnswered(kept);
    }, 30000)) << "the stock code list, the option contracts and the first positions' answer";
    if (UsesLegBook()) {
      std::string data = KrPathJoin(hub_.home, "Data");
      ASSERT_EQ(0, OnInitPosit(&data[0])) << "the position engine on the hub's data folder";
      legBook_ = true;
    }
  }

  void TearDown() override {
    hub_.Release();  // the windows go before the servers they read
    if (legBook_) {
      OnExitData();
      // The engine keeps the servers it found and its subscriptions for the process; the next test has new
      // servers.
      EXPECT_TRUE(KR_LegBookTestReset()) << "the position engine's feed worker did not end in time";
      legBook_ = false;
    }
    if (stockTrade_ > 0) KR_ZIVeravEndServer(stockTrade_);
    if (optionMarket_ > 0) KR_RADorivuEndServer(optionMarket_);
    if (stockMarket_ > 0) KR_RADorivuEndServer(stockMarket_);
    if (sink_.m_hWnd) sink_.DestroyWindow();
    if (stockSink_.m_hWnd) stockSink_.DestroyWindow();
    KR_SetLogSinkHook(nullptr);
    AfxSetSoundHook(nullptr);
    AfxSetClipboardHook(nullptr);
    Hooks().owner = nullptr;
    KrEnginePeerTest::TearDown();
  }

  // The queries the login keeps for the option account (all five by default; a test of a window that asks
  // for one itself leaves it out).
  virtual std::vector<int> KeptQueries() { return {140303, 140306, 140304, 140302, 140301}; }

  // true: the test starts once the market servers hold their code lists and the option basic information
  // (1012, 1032, 1010). A test that types into a window the moment it opens, as a trader does right after the
  // login, says false: the window then meets lists still on their way and must take what was typed once they come.
  virtual bool WaitsForMarketLists() { return true; }
  // Run once the peer's market controls are reset and before the market servers are made, so that a hold or a
  // script set here is in place before their first requests (the basic information asked at connect).
  virtual void BeforeMarketServers() {}

  // PlugIns.txt of the hub home: the libraries the hub loads (none by default).
  virtual std::string Plugins() { return std::string(); }
  // true: the position engine (LegBook) runs for the test, started on the hub home's data folder after the
  // login (so a window's own start finds it done) and ended before the servers go.
  virtual bool UsesLegBook() { return false; }

  // UserConfig.ini of the hub's configuration folder: the peer's trade and market sites, then extra (more
  // keys of [SYSTEM] go in systemKeys, e.g. "MultiQue=2\n").
  bool WriteUserConfig(const std::string& systemKeys, const std::string& extra = "") {
    const std::string trade = std::to_string(peer_.Port(KR_PEER_TRADE));
    const std::string market = std::to_string(peer_.Port(KR_PEER_MARKET));
    return hub_.WriteUserConfig("[SYSTEM]\nSetSite=0\n" + systemKeys +
                                "[TradeServerOne]\nType=Option\nIP=127.0.0.1\nPort=" + trade +
                                "\nName=期权交易\n[MarketServerOption]\nIP=127.0.0.1\nPort=" + market +
                                "\n[VERSION]\nTradeVer=T1\nMarketVer=M1\n" + extra);
  }

  // The option account logged in again on a new trade server, as the login dialog does after a lost link: the
  // fixture's server (id_) is ended, a new one made and linked, the account logged in on it and the kept
  // queries asked again. Whether it all succeeded.
  bool LogInOnANewServer() {
    KR_ZIVeravEndServer(id_);
    id_ = CreateServer();
    if (id_ <= 0 || !PumpUntil(
                        [&] {
                          int state = -1;
                          return KR_ZIVeravGetServerState(id_, state) == 1;
                        },
                        15000))
      return false;
    KrAnswerSink relogin{1038};
    if (!relogin.Create()) return false;
    const bool in = LoginThroughPipe(relogin.m_hWnd, 1038, "10000003", relogin.heads);
    relogin.DestroyWindow();
    std::vector<int> kept = KeptQueries();
    return in && KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, kept.data(), int(kept.size())) == 0;
  }

  // The option trade link lost and kept down, then the account logged in on a new server (LogInOnANewServer),
  // the layer reconnecting quickly again. Whether it all succeeded on a server other than the one lost.
  bool LoseTheLinkAndLogInOnANewServer() {
    const int lost = id_;
    if (!KeepTheTradeLinkDown(id_)) return false;
    ReconnectQuickly();
    return LogInOnANewServer() && id_ != lost;
  }

  // After a new login of the option account: its stock part other than old, listed with its login and linked,
  // in *part. Whether it came.
  bool WaitNewStockPart(int old, int* part) {
    return PumpUntil([&] { return FirstStockServer(part) && *part != old; }, 15000) && PumpUntil([&] {
             int state = -1;
             return KR_ZIVeravGetServerState(*part, state) == 1;
           }, 15000);
  }

  // The fixture's market server of a kind (KRRADORIVU_OPTION or KRRADORIVU_STOCK) ended and a new one made on
  // the peer, as a switch of site does; whether the new one came to hold its code list (the option's basic
  // information too).
  bool ReplaceMarketServer(int kind) {
    int& held = kind == KRRADORIVU_STOCK ? stockMarket_ : optionMarket_;
    KR_RADorivuEndServer(held);
    held = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), kind);
    return held > 0 && PumpUntil([&] {
             return kind == KRRADORIVU_STOCK ? Held(held, 1010) > 0 : Held(held, 1012) > 0 && Held(held, 1032) > 0;
           }, 30000);
  }

  // Logs a stock (or credit) account in on a trade server of its kind of its own. Whether it succeeded.
  bool LoginStockAccount(const char* account = "10000001", int kind = KRZIVERAV_STOCK) {
    TestDriving driving;  // a test may log in from inside a dialog's hook, as another window of the trader would
    CKRZIVeravServerInfo site = {};
    std::strcpy(site.szAddress, "127.0.0.1");
    site.nPort = peer_.Port(KR_PEER_TRADE);
    stockTrade_ = KR_ZIVeravCreateServer(kind, &site, 1, 0);
    if (stockTrade_ <= 0) return false;
    if (!PumpUntil([&] {
          int state = -1;
          return KR_ZIVeravGetServerState(stockTrade_, state) == 1;
        },
                   15000))
      return false;
    if (!stockSink_.m_hWnd && !stockSink_.Create()) return false;
    const int option = id_;
    id_ = stockTrade_;  // the login goes to the stock server
    const bool ok = LoginThroughPipe(stockSink_.m_hWnd, 1038, account, stockSink_.heads);
    id_ = option;
    return ok;
  }

  // Logs the credit account (10000002 of the peer) in on a credit trade server of its own. Whether it
  // succeeded.
  bool LoginCreditAccount(const char* account = "10000002") { return LoginStockAccount(account, KRZIVERAV_CREDIT); }

  // Sends one option order of the option account through the trade pipe (its account fields from the login,
  // as the order windows fill them) and waits until the peer has it in its books. Whether it has.
  bool PlaceOptionOrder(const char* code, int side, char openClose, long long qty, long long price,
                        int priceType = 1) {
    KR_PeerQuote q = {};
    if (!peer_.Quote(code, &q)) return false;
    CKROptionReqFun0200 row;
    std::memset(&row, 0, sizeof row);
    row.nMarket = q.market == 7 ? 11 : 12;
    std::strncpy(row.szContractCode, code, sizeof row.szContractCode - 1);
    row.nTradeType = side;
    row.cOpenClose = openClose;
    row.cCovered = '0';
    row.nPriceType = priceType;
    row.llQuantity = qty;
    row.llPrice = price;
    CKRZIVeravServerAccountInfo* list = nullptr;
    int count = 0;
    bool filled = false;
    if (KR_ZIVeravGetServerAccoutInfo(list, count, id_) == 0 && list && count > 0 && list[0].pLoginRows)
      filled = krquery::FillOrderAccount(row, list[0].pLoginRows, list[0].pHolderRows, list[0].nHolderCount, "TESTKIT");
    KR_ZIVeravFreeAccountInfo(list, count);
    if (!filled) return false;
    const long before = peer_.CountOf(140200);
    if (KR_SendRequest(sink_.m_hWnd, 140200, 1038, id_, reinterpret_cast<char*>(&row), 1, nullptr, 0, nullptr, 0) <= 0)
      return false;
    return peer_.WaitCount(140200, before + 1, 15000);
  }
  // A buy-open limit order of the option account five ticks below the bid (it rests).
  bool PlaceRestingOptionOrder(const char* code, long long qty) {
    KR_PeerQuote q = {};
    if (!peer_.Quote(code, &q)) return false;
    return PlaceOptionOrder(code, 1, '0', qty, q.bid - 5 * q.tick > 0 ? q.bid - 5 * q.tick : q.tick);
  }

  // A later request's answer, for a check that something did NOT reach the peer: once this thread has handled
  // what is queued (the keys typed, what they posted), a connection probe (999998: answered at once, no books
  // touched) goes to a trade server (by default the option account's) and its answer is waited for. The layer
  // sends a server's requests in the order they were given and the peer serves a connection's requests in the
  // order they came, so by the probe's answer every request a window sent on that server before it has been
  // acted on and counted (CountOf, the request log), and every answer the peer sent before it has been posted to
  // this thread ahead of the probe's and handled (a box it would bring is up). A request that such an answer
  // makes a window send leaves after the probe: a second probe, sent once the first is answered, is behind it.
  // rounds probes one after the other. Requests a window sends from a thread of its own or a timer are not
  // ordered by it. Whether every answer came in time.
  bool LaterAnswer(int server = 0, int rounds = 2, DWORD timeoutMs = 15000) {
    for (int round = 0; round < rounds; ++round) {
      PumpFor(0);
      const std::shared_ptr<KrAnswerSink> probe = SendProbe(server);
      if (!probe || !PumpUntil([&] { return !probe->heads.empty(); }, timeoutMs)) return false;
    }
    return true;
  }

  // One connection probe sent now to a trade server (by default the option account's), its answer kept by the
  // sink (its heads) once it comes; null when it could not be sent. The sink window goes with the last pointer.
  std::shared_ptr<KrAnswerSink> SendProbe(int server = 0) {
    const UINT msg = WM_APP + 0x3A5;
    std::shared_ptr<KrAnswerSink> probe(new KrAnswerSink(msg), [](KrAnswerSink* p) {
      if (::IsWindow(p->m_hWnd)) p->DestroyWindow();
      delete p;
    });
    if (!probe->Create()) return nullptr;
    CKRServiceReqFun9998 rec;
    std::memset(&rec, 0, sizeof rec);
    if (KR_SendRequest(probe->m_hWnd, 999998, msg, server > 0 ? server : id_, reinterpret_cast<char*>(&rec), 1,
                       nullptr, 0, nullptr, 0) <= 0)
      return nullptr;
    return probe;
  }

  // Closes the open hub windows of a key, as their close button would, and waits until the hub lists none
  // (the next test opens its own).
  static void CloseHubWindows(int group, int wndId) {
    void* list = nullptr;
    int count = 0;
    std::vector<HWND> open;
    if (KR_GetWnd(-1, group, wndId, list, count) == 0 && list)
      for (int i = 0; i < count; ++i)
        if (CWnd* w = static_cast<KR_struOpenWnd*>(list)[i].wnd) open.push_back(w->m_hWnd);
    delete[] static_cast<KR_struOpenWnd*>(list);
    for (HWND h : open)
      if (::IsWindow(h)) ::SendMessageA(h, WM_CLOSE, 0, 0);
    PumpUntil([&] {
      void* l = nullptr;
      int n = 0;
      const bool none = KR_GetWnd(-1, group, wndId, l, n) != 0 || n == 0;
      delete[] static_cast<KR_struOpenWnd*>(l);
      if (!none) return false;
      for (HWND h : open)
        if (::IsWindow(h)) return false;
      return true;
    }, 5000);
  }

  // The configured holdings of an account replaced by rows (in ConfigurePeer). False, with a failure of the
  // test, when the account is not configured, the rows are more than it can hold or a code is too long.
  static bool SetHoldings(KR_PeerConfig& cfg, const char* account, const std::vector<KrHoldingRow>& rows) {
    for (int i = 0; i < cfg.accountCount; ++i) {
      KR_PeerAccountConfig& a = cfg.accounts[i];
      if (std::strcmp(a.account, account) != 0) continue;
      if (rows.size() > sizeof a.holdings / sizeof a.holdings[0]) {
        ADD_FAILURE() << rows.size() << " holdings for " << account << ": more than the peer keeps";
        return false;
      }
      std::memset(a.holdings, 0, sizeof a.holdings);
      for (size_t j = 0; j < rows.size(); ++j) {
        KR_PeerHoldingConfig& h = a.holdings[j];
        if (!rows[j].code || std::strlen(rows[j].code) >= sizeof h.code) {
          ADD_FAILURE() << "holding " << j << " of " << account << ": no code or a code too long";
          a.holdingCount = 0;
          return false;
        }
        std::strcpy(h.code, rows[j].code);
        h.side = rows[j].side;
        h.quantity = rows[j].quantity;
        h.costPrice = rows[j].cost;
      }
      a.holdingCount = (int)rows.size();
      return true;
    }
    ADD_FAILURE() << "no account " << account << " in the peer's config";
    return false;
  }

  // bin\screenshots\name (the folder made on first use), for SaveScreenshot.
  static std::string ShotPath(const char* name) {
    const std::string dir = KrPathJoin(KrHubHome::ProgramFolder(), "screenshots");
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return KrPathJoin(dir, name);
  }

  // The option basic information (1032) QuoteStore holds.
  std::vector<KRMD_struOptionBasicInfo> OptionBasics() const {
    std::vector<KRMD_struOptionBasicInfo> out;
    char* rows = nullptr;
    int count = 0;
    if (KR_RADorivuGetMaintianData(optionMarket_, 1032, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows)
      out.assign(reinterpret_cast<KRMD_struOptionBasicInfo*>(rows), reinterpret_cast<KRMD_struOptionBasicInfo*>(rows) + count);
    delete[] rows;
    return out;
  }

  // The code-list row (1012) of a contract, found by its contract number or its trading code.
  bool OptionCodeRow(const std::string& contract, CKRDCM_struOptionMarketCode* out) const {
    char* rows = nullptr;
    int count = 0;
    bool found = false;
    if (KR_RADorivuGetMaintianData(optionMarket_, 1012, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows) {
      const CKRDCM_struOptionMarketCode* r = reinterpret_cast<const CKRDCM_struOptionMarketCode*>(rows);
      for (int i = 0; i < count && !found; ++i)
        if (contract == std::string(r[i].szOptionCode, strnlen(r[i].szOptionCode, sizeof r[i].szOptionCode)) ||
            contract == std::string(r[i].szTradeCode, strnlen(r[i].szTradeCode, sizeof r[i].szTradeCode))) {
          *out = r[i];
          found = true;
        }
    }
    delete[] rows;
    return found;
  }

  // Subscribes the snapshots (1104, or the indicators 1105) of these contracts without a window, as the
  // strategy engines do, and waits until QuoteStore holds a row of each. Whether all came.
  bool SubscribeOptions(const std::vector<std::string>& contracts, int kind = 1104, DWORD ms = 15000) {
    std::vector<CKRDCM_struOptionMarketCode> rows;
    for (const std::string& c : contracts) {
      CKRDCM_struOptionMarketCode r;
      if (!OptionCodeRow(c, &r)) return false;
      rows.push_back(r);
    }
    if (rows.empty()) return false;
    long date = 0, time = 0;
    KR_GetTimeInfo(date, time);
    __KR_ReqHead_Normal head = KrMarketHeadOne(kind, static_cast<int>(rows.size()),
                                               static_cast<int>(sizeof(CKRDCM_struOptionMarketCode)), 0,
                                               static_cast<int>(date), static_cast<int>(time));
    if (KR_RADorivuSendReqData(optionMarket_, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(rows.data()),
                               nullptr, nullptr, nullptr, nullptr) < 0)
      return false;
    return PumpUntil([&] {
      for (CKRDCM_struOptionMarketCode& r : rows)
        if (!HeldRow(kind, r, nullptr, 0)) return false;
      return true;
    }, ms);
  }

  // The maintained snapshot (1104) of a contract; false when QuoteStore holds none.
  bool OptionSnapshot(const std::string& contract, KRMD_struOptionSnapshot* out) {
    CKRDCM_struOptionMarketCode r;
    return OptionCodeRow(contract, &r) && HeldRow(1104, r, out, sizeof *out);
  }

  // Waits until the maintained snapshot of a contract shows this last price (1/10000 yuan), as a price set
  // at the peer reaches the engines that read maintained rows only.
  bool WaitOptionLast(const std::string& contract, uint32_t last, DWORD ms = 15000) {
    return PumpUntil([&] {
      KRMD_struOptionSnapshot s;
      return OptionSnapshot(contract, &s) && s.nLastPrice == last;
    }, ms);
  }

  // The last price (1101) the stock market server holds for a Shanghai code, asked by the code itself
  // whether or not the code list holds it; 0 when it holds none.
  uint32_t HeldStockLast(const char* code) const {
    CKRDCM_struStockMarketCode key{};
    std::strncpy(key.szCode, code, sizeof key.szCode - 1);
    key.nMarket = 1;
    char* rows = nullptr;
    int count = 0;
    uint32_t last = 0;
    if (KR_RADorivuGetMaintianData(stockMarket_, 1101, rows, count, 0, reinterpret_cast<char*>(&key), 1,
                                   (KR_ENUM_TICKDATA)0) == 0 &&
        rows && count > 0)
      last = reinterpret_cast<CKRDCM_struStockMarketData*>(rows)->nLastPrice;
    delete[] rows;
    return last;
  }

  // The maintained snapshot (1101) of a stock code the stock market server lists (1010); false when it
  // holds none.
  bool StockSnapshot(const char* code, CKRDCM_struStockMarketData* out) {
    char* rows = nullptr;
    int count = 0;
    bool found = false;
    if (KR_RADorivuGetMaintianData(stockMarket_, 1010, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows)
      for (int i = 0; i < count && !found; ++i) {
        CKRDCM_struStockMarketCode key = reinterpret_cast<CKRDCM_struStockMarketCode*>(rows)[i];
        if (std::strcmp(key.szCode, code) != 0) continue;
        char* snap = nullptr;
        int n = 0;
        found = KR_RADorivuGetMaintianData(stockMarket_, 1101, snap, n, 0, reinterpret_cast<char*>(&key), 1,
                                           (KR_ENUM_TICKDATA)0) == 0 &&
                snap && n > 0;
        if (found && out) std::memcpy(out, snap, sizeof *out);
        delete[] snap;
      }
    delete[] rows;
    return found;
  }

  // Records of a kind the market server maintains (0 when none or unknown).
  static int Held(int handle, int kind) { return KrMarketRecordsHeld(handle, kind); }

  // The first positions' answer when the login keeps them: rows, or an answer without rows for an account
  // that holds nothing (true at once when the positions are not kept).
  bool PositionsAnswered(const std::vector<int>& kept) {
    if (std::find(kept.begin(), kept.end(), 140302) == kept.end()) return true;
    char* rows = nullptr;
    int count = 0;
    const int r = KR_ZIVeravGetMaintianRows(id_, 140302, rows, count, 0);
    delete[] rows;
    return r == 0 || r == 1;
  }

  // Rows the option server's trade data layer keeps of a query (0 when none yet).
  int KeptRows(int funNo) {
    char* rows = nullptr;
    int count = 0;
    if (KR_GetAns(funNo, id_, rows, count, 0, 0, 0) != 0) count = 0;
    delete[] rows;
    return count;
  }

  // The first row the option server's trade data layer keeps of a query, as the windows read it (the funds
  // row of 140301, a position of 140302 ...). False when none is kept yet.
  template <class Row>
  bool KeptFirstRow(int funNo, Row* out) {
    char* rows = nullptr;
    int count = 0;
    const bool ok = KR_ZIVeravGetMaintianData(id_, funNo, rows, count, 0) == 0 && rows && count > 0;
    if (ok && out) std::memcpy(out, rows, sizeof *out);
    delete[] rows;
    return ok;
  }

  // The option order rows of the index-th 140200 request the peer logged (none when there is no such request);
  // head, when given, gets the request's head.
  static std::vector<CKROptionReqFun0200> LoggedOrderRows(int index, KR_PeerTradeRequest* head = nullptr) {
    std::vector<CKROptionReqFun0200> rows(64);
    KR_PeerTradeRequest h = {};
    const int bytes = KR_PeerGetTradeRequest(140200, index, &h, reinterpret_cast<char*>(rows.data()),
                                             int(rows.size() * sizeof(CKROptionReqFun0200)));
    rows.resize(bytes > 0 ? size_t(bytes) / sizeof(CKROptionReqFun0200) : 0);
    if (head) *head = h;
    return rows;
  }

  // The rows of the index-th request of funNo the peer logged, read as Row (none when there is no such request).
  template <class Row>
  static std::vector<Row> LoggedRows(int funNo, int index) {
    std::vector<Row> rows(64);
    const int bytes = KR_PeerGetTradeRequest(funNo, index, nullptr, reinterpret_cast<char*>(rows.data()),
                                             int(rows.size() * sizeof(Row)));
    rows.resize(bytes > 0 ? size_t(bytes) / sizeof(Row) : 0);
    return rows;
  }

  // What the hooks caught (the window thread and the layers' threads alike).
  std::vector<LogLine> LogLines() const {
    std::lock_guard<std::mutex> g(Hooks().lock);
    return Hooks().logs;
  }
  std::vector<std::string> LogTexts(int module) const {
    std::vector<std::string> out;
    for (const LogLine& l : LogLines())
      if (l.module == module) out.push_back(l.text);
    return out;
  }
  std::vector<std::string> Sounds() const {
    std::lock_guard<std::mutex> g(Hooks().lock);
    return Hooks().sounds;
  }
  std::vector<std::string> ClipboardTexts() const {
    std::lock_guard<std::mutex> g(Hooks().lock);
    return Hooks().clipboard;
  }

  KrHubHome hub_;
  int optionMarket_ = -1, stockMarket_ = -1, stockTrade_ = -1;
  bool legBook_ = false;
  KrAnswerSink sink_{1038}, stockSink_{1038};

 private:
  // The maintained row of one code (out: its first size bytes when given).
  bool HeldRow(int kind, CKRDCM_struOptionMarketCode& key, void* out, size_t size) const {
    char* rows = nullptr;
    int count = 0;
    const bool held = KR_RADorivuGetMaintianData(optionMarket_, kind, rows, count, 0, reinterpret_cast<char*>(&key), 1,
                                                 (KR_ENUM_TICKDATA)0) == 0 &&
                      rows && count > 0;
    if (held && out) std::memcpy(out, rows, size);
    delete[] rows;
    return held;
  }

  struct HookState {
    std::mutex lock;
    KrTradeWindowTest* owner = nullptr;
    std::vector<LogLine> logs;
    std::vector<std::string> sounds, clipboard;
  };
  static HookState& Hooks() {
    static HookState s;
    return s;
  }
  static void KeepLog(int module, int level, const char* text) {
    std::lock_guard<std::mutex> g(Hooks().lock);
    Hooks().logs.push_back(LogLine{module, level, text ? text : ""});
  }
  static BOOL KeepSound(LPCSTR sound, DWORD) {
    std::lock_guard<std::mutex> g(Hooks().lock);
    Hooks().sounds.push_back(sound ? sound : "");
    return TRUE;
  }
  static BOOL KeepClipboard(LPCSTR text) {
    std::lock_guard<std::mutex> g(Hooks().lock);
    Hooks().clipboard.push_back(text ? text : "");
    return TRUE;
  }

 public:
  // Pastes a text into an edit as a trader does: the edit's top-level window in front, the focus in the edit,
  // its whole text selected, the text on the clipboard, then Ctrl+V (ctrlV) or Shift+Insert typed for real
  // through SendInput (FOCUS tests only). Whether every step took; the paste itself lands as messages are pumped.
  static bool PasteByKeys(CWnd* edit, const char* text, bool ctrlV) {
    if (!edit || !edit->m_hWnd) return false;
    const HWND top = ::GetAncestor(edit->m_hWnd, GA_ROOT);
    if (::GetForegroundWindow() != top && !BringToForeground(top)) return false;
    PumpFor(0);  // what the activation posted (the window's first field) handled before the trader's click
    edit->SetFocus();
    if (::GetFocus() != edit->m_hWnd) return false;
    edit->SendMessage(EM_SETSEL, 0, -1);
    if (!PutOnClipboard(top, text)) return false;
    return ctrlV ? SendKeyChord(MOD_CONTROL, 'V') : SendKeyChord(MOD_SHIFT, VK_INSERT);
  }

  // Forget what the hooks caught so far.
  static void ClearCaught() {
    std::lock_guard<std::mutex> g(Hooks().lock);
    Hooks().logs.clear();
    Hooks().sounds.clear();
    Hooks().clipboard.clear();
  }
};
