// The fixture of the trade windows' tests against the test peer (header-only; the test links the
// KrTradeWindowTestKit target): the peer in-process on free ports with the option trade server of AccountStore
// connected (KrEnginePeerTest), a temporary hub home whose UserConfig.ini names the peer's ports (KrHubHome),
// QuoteStore's option and stock market servers on the peer, the option account 10000003 logged in through the
// trade pipe with the queries the login keeps (140301-140306), and bounded waits until the option code list
// (1012) and basic information (1032) are held. Log lines, sounds and clipboard texts are captured through their
// hooks. A test may log a stock account in too (LoginStockAccount).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrAnswerSink.h"
#include "KrEnginePeerTest.h"
#include "KrHubHome.h"
#include "KrPeerMarket.h"
#include "KrPeerTrade.h"
#include "KrQuoteStore.h"
#include "KrQuoteStorePeerSuite.h"
#include "KrTestPeer.h"
#include "KrTradePipe.h"
#include "KrWindowTest.h"
#include "LogSink.h"

class KrTradeWindowTest : public KrEnginePeerTest {
 public:
  struct LogLine {
    int module, level;
    std::string text;  // GBK
  };

 protected:
  KrTradeWindowTest() : KrEnginePeerTest(KRZIVERAV_OPTION) {}

  void SetUp() override {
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
    optionMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_OPTION);
    ASSERT_GT(optionMarket_, 0);
    stockMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_STOCK);
    ASSERT_GT(stockMarket_, 0);
    ASSERT_TRUE(sink_.Create());
    ASSERT_TRUE(LoginThroughPipe(sink_.m_hWnd, 1038, "10000003", sink_.heads)) << "the option account's login";
    // The queries the login keeps for an option account, as the login dialog asks for them.
    int kept[] = {140303, 140306, 140304, 140302, 140301};
    ASSERT_EQ(0, KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, kept, 5));
    ASSERT_TRUE(PumpUntil([&] { return Held(optionMarket_, 1012) > 0 && Held(optionMarket_, 1032) > 0; }, 30000))
        << "the option code list and basic information";
    ASSERT_TRUE(PumpUntil([&] { return Held(stockMarket_, 1010) > 0 && KeptRows(140122) > 0 && KeptRows(140302) > 0; },
                          30000))
        << "the stock code list, the option contracts and the first positions' answer";
  }

  void TearDown() override {
    hub_.Release();  // the windows go before the servers they read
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

  // PlugIns.txt of the hub home: the libraries the hub loads (none by default).
  virtual std::string Plugins() { return std::string(); }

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

  // Logs a stock (or credit) account in on a trade server of its kind of its own. Whether it succeeded.
  bool LoginStockAccount(const char* account = "10000001", int kind = KRZIVERAV_STOCK) {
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

  // bin\screenshots\name (the folder made on first use), for SaveScreenshot.
  static std::string ShotPath(const char* name) {
    const std::string dir = KrPathJoin(KrHubHome::ProgramFolder(), "screenshots");
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return KrPathJoin(dir, name);
  }

  // Records of a kind the market server maintains (0 when none or unknown).
  static int Held(int handle, int kind) {
    char* rows = nullptr;
    int count = 0;
    if (KR_RADorivuGetMaintianData(handle, kind, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) != 0) count = 0;
    delete[] rows;
    return count;
  }

  // Rows the option server's trade data layer keeps of a query (0 when none yet).
  int KeptRows(int funNo) {
    char* rows = nullptr;
    int count = 0;
    if (KR_GetAns(funNo, id_, rows, count, 0, 0, 0) != 0) count = 0;
    delete[] rows;
    return count;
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
  KrAnswerSink sink_{1038}, stockSink_{1038};

 private:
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
  // Forget what the hooks caught so far.
  static void ClearCaught() {
    std::lock_guard<std::mutex> g(Hooks().lock);
    Hooks().logs.clear();
    Hooks().sounds.clear();
    Hooks().clipboard.clear();
  }
};
