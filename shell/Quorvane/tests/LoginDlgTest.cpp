// The login dialog against the test peer: the real data layers, trade pipe and window hub, UserConfig.ini
// in a temporary hub home, the dialog run modally. The dialog's window timers come from a test source
// whose clock the tests advance; the data-layer calls go through a recording pass-through.
#include <atomic>
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrLoginDlg.h"
#include "KrPath.h"
#include "KrShellFiles.h"
#include "KrSiteDlg.h"
#include "KrTestPeer.h"
#include "KrWindowHubHost.h"
#include "KrWindowTest.h"
#include "ShellTestUtil.h"
#include "SkinTestUtil.h"

namespace {

// Window timers on a clock the test advances: a due timer is delivered as WM_TIMER when the clock passes it.
class TestTimers : public CKR_TimerSource {
 public:
  struct Timer {
    HWND h;
    UINT_PTR id;
    UINT ms;
    ULONGLONG due;
  };
  std::vector<std::pair<UINT_PTR, UINT>> asked;
  std::vector<Timer> live;
  ULONGLONG now = 0;
  void Start(HWND h, UINT_PTR id, UINT ms) override {
    asked.emplace_back(id, ms);
    Stop(h, id);
    live.push_back({h, id, ms, now + ms});
  }
  void Stop(HWND h, UINT_PTR id) override {
    for (size_t i = 0; i < live.size(); ++i)
      if (live[i].h == h && live[i].id == id) {
        live.erase(live.begin() + i);
        return;
      }
  }
  bool IsLive(UINT_PTR id) const {
    for (const Timer& t : live)
      if (t.id == id) return true;
    return false;
  }
  void Advance(UINT ms) {
    now += ms;
    std::vector<Timer> due;
    for (Timer& t : live)
      if (t.due <= now) {
        due.push_back(t);
        t.due = now + t.ms;
      }
    for (const Timer& t : due)
      if (IsLive(t.id) && ::IsWindow(t.h)) ::SendMessageA(t.h, WM_TIMER, t.id, 0);
  }
};

// The real libraries, with the calls the tests look at counted.
class RecordingLinks : public CKR_LoginLinks {
 public:
  std::vector<int> sends;  // function numbers sent
  int hubInits = 0;
  std::atomic<int> tradeSpeeds{0};  // counted on the speed test's job
  bool holdTradeSpeed = false;  // the speed test is answered by the test
  std::vector<int> marketKinds;
  std::vector<int> tradeCreates;
  int Send(HWND n, int fun, UINT msg, int server, char* rows, int count, int* counts, int nc, int* sizes,
           int ns) override {
    sends.push_back(fun);
    return CKR_LoginLinks::Send(n, fun, msg, server, rows, count, counts, nc, sizes, ns);
  }
  int HubInit() override {
    ++hubInits;
    return CKR_LoginLinks::HubInit();
  }
  int TradeSpeed(CKRZIVeravServerInfo* list, int count, char* head) override {
    ++tradeSpeeds;
    return holdTradeSpeed ? 0 : CKR_LoginLinks::TradeSpeed(list, count, head);
  }
  std::vector<int> tradePreferred;
  int TradeCreate(int kind, CKRZIVeravServerInfo* list, int count, int preferred) override {
    tradeCreates.push_back(kind);
    tradePreferred.push_back(preferred);
    return CKR_LoginLinks::TradeCreate(kind, list, count, preferred);
  }
  std::atomic<int> marketSpeeds{0};  // counted on the speed test's job
  int MarketSpeed(CKRRADorivuServerInfo* list, int count, char* head) override {
    ++marketSpeeds;
    return CKR_LoginLinks::MarketSpeed(list, count, head);
  }
  int MarketCreate(int kind, CKRRADorivuServerInfo* list, int count, int preferred) override {
    marketKinds.push_back(kind);
    return CKR_LoginLinks::MarketCreate(kind, list, count, preferred);
  }
  int Count(int fun) const {
    int n = 0;
    for (int f : sends) n += f == fun;
    return n;
  }
};

using skin_test::BinFolder;
using skin_test::Shot;

// A dialog whose end the test can see while the modal loop has not started yet.
class TestLogin : public CDlg_Login {
 public:
  using CDlg_Login::CDlg_Login;
  int Ended() const { return m_nModalResult; }
  HWND EditorOf(UINT id) const {
    CEditEx* e = static_cast<CEditEx*>(GetControl(id));
    return e != nullptr && e->GetEditor() != nullptr ? e->GetEditor()->m_hWnd : nullptr;
  }
  void Type(UINT id, const char* text) { static_cast<CEditEx*>(GetControl(id))->SetText(text); }
  BOOL Disabled(UINT id) const { return GetControl(id)->IsDisabled(); }
};

class LoginDlgTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    AllowReal(AFX_MODAL_DIALOG);
    m_home = FreshTempFolder(std::string("kr_login_home_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                             {"config\\Skin\\100", "Data"});
    m_config = KrPathJoin(m_home, "config");
    std::string skin = KrPathJoin(m_config, "Skin");
    for (const char* f : {"Login_Bkg.png", "Login_In.png", "Login_In2.png", "Login_Cancel.png", "LoginSite.png",
                          "Login_Status.png", "Login_Status_Red.png", "Login_Status_Yel.png"})
      ::CopyFileA(KrPathJoin(BinFolder(), "config", "Skin", "100", f).c_str(), KrPathJoin(skin, "100", f).c_str(),
                  FALSE);
    ASSERT_EQ(KR_SetHubHomeFolder(m_home.c_str()), 0);
    KR_PeerDefaultConfig(&m_cfg);
    shell_test::Opened().clear();
    AfxSetShellOpenHook(&shell_test::RecordOpen);
  }
  void TearDown() override {
    EndServers();
    m_peer.Stop();
    AfxSetShellOpenHook(nullptr);
    KR_ResetHub();
    KR_SetHubHomeFolder(nullptr);
    RemoveFolder(m_home);
    KrWindowTest::TearDown();
  }
  static void WaitThreads() {
    EXPECT_TRUE(PumpUntil([] { return CDlg_Login::CreationThreadsRunning() == 0; }, 20000));
  }
  // Ends every server the dialogs made, once their creation threads are done.
  void EndServers() {
    WaitThreads();
    shell_test::EndAllServers();
  }
  void StartPeer() { ASSERT_EQ(m_peer.Start(m_cfg), 0); }
  int TradePort() const { return m_peer.Port(KR_PEER_TRADE); }
  // UserConfig.ini: the [SYSTEM] switches, the trade sections (type, port) and an option market section.
  void WriteConfig(const std::string& system, std::vector<std::pair<std::string, int>> trades, int marketPort,
                   const std::string& extra = "") {
    std::string text = "[SYSTEM]\n" + system + "\n";
    const char* names[] = {"TradeServerOne", "TradeServerTwo", "TradeServerThree", "TradeServerFour"};
    for (size_t i = 0; i < trades.size(); ++i)
      text += std::string("[") + names[i] + "]\nType=" + trades[i].first +
              "\nIP=127.0.0.1\nPort=" + std::to_string(trades[i].second) +
              "\nName=" + (trades[i].first == "Option" ? "期权交易" : "普通交易") + "\n";
    if (marketPort > 0) text += "[MarketServerOption]\nIP=127.0.0.1\nPort=" + std::to_string(marketPort) + "\n";
    text += extra;
    FILE* f = fopen(KrPathJoin(m_config, "UserConfig.ini").c_str(), "wb");
    fputs(text.c_str(), f);
    fclose(f);
  }
  // Link ticks until the picture shows the connected image and the dialog is ready.
  bool WaitConnected(TestLogin& dlg, TestTimers& timers, int ms = 20000) {
    return PumpUntil(
        [&] {
          timers.Advance(KR_LOGIN_LINK_MS);
          return dlg.LinkImage() == "Login_Status.png" && dlg.IsReady() != FALSE;
        },
        ms);
  }
  std::vector<KR_struLoginAccount> Accounts() {
    KR_struLoginAccount* list = nullptr;
    int count = 0;
    std::vector<KR_struLoginAccount> v;
    if (ReadAccountFile(list, count, KrPathJoin(m_config, "Account.data").c_str()) == 0) v.assign(list, list + count);
    delete[] list;
    return v;
  }
  std::string FileBytes(const std::string& path) {
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
  }

  KrGdipScope m_gdip;
  std::string m_home, m_config;
  KR_PeerConfig m_cfg;
  CKR_TestPeer m_peer;
};

TEST_F(LoginDlgTest, GoodLoginByEnterRemembersTheAccount) {
  StartPeer();
  WriteConfig("SetSite=0", {{"Option", TradePort()}}, m_peer.Port(KR_PEER_MARKET));
  RecordingLinks links;
  TestTimers timers;
  TestLogin dlg(&links, &timers);
  OnModalShown([&](CWnd*) {
    EXPECT_EQ(dlg.LinkImage(), "Login_Status_Red.png");
    EXPECT_EQ(timers.asked.at(0), std::make_pair(UINT_PTR(3000), 500u));
    ASSERT_TRUE(WaitConnected(dlg, timers));
    EXPECT_EQ(dlg.ControlText(2902), "期权交易");
    dlg.Type(2904, "10000003");
    dlg.Type(2905, "123456");
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, Shot("LoginDefault.png").c_str()));
    PostKey(dlg.EditorOf(2905), VK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return dlg.Ended() != -1; }, 15000));
    EXPECT_EQ(timers.asked.back(), std::make_pair(UINT_PTR(3001), 20000u));
  });
  EXPECT_EQ(dlg.DoModal(), 1);
  WaitThreads();
  EXPECT_EQ(links.Count(110100), 1);
  EXPECT_EQ(links.hubInits, 1);
  EXPECT_EQ(links.marketKinds, std::vector<int>{10213});
  CString acc;
  EXPECT_EQ(KR_OnGetLoginAccInfo(acc), 0);
  EXPECT_STREQ((LPCSTR)acc, "10000003");
  int* funs = nullptr;
  int n = 0;
  ASSERT_EQ(KR_ZIVeravGetMaintianFunID(10114, funs, n), 0);
  // The five the dialog set come first (the layer may keep more of its own behind them).
  ASSERT_GE(n, 5);
  EXPECT_EQ(std::vector<int>(funs, funs + 5), (std::vector<int>{140303, 140306, 140304, 140302, 140301}));
  delete[] funs;
  std::vector<KR_struLoginAccount> saved = Accounts();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_STREQ(saved[0].szAccount, "10000003");
  EXPECT_EQ(saved[0].cLastUsed, '0');
  EXPECT_EQ(saved[0].nTradeKind, 10114);
  EXPECT_EQ(saved[0].nAccType, 48);
  EXPECT_EQ(FileBytes(KrPathJoin(m_config, "Account.data")).find("123456"), std::string::npos);
}

TEST_F(LoginDlgTest, WrongPasswordThenRetry) {
  StartPeer();
  WriteConfig("SetSite=0", {{"Normal", TradePort()}}, 0);
  RecordingLinks links;
  TestTimers timers;
  TestLogin dlg(&links, &timers);
  OnModalShown([&](CWnd*) {
    ASSERT_TRUE(WaitConnected(dlg, timers));
    dlg.Type(2904, "10000001");
    dlg.Type(2905, "999999");
    dlg.OnControlMessage(2907, KR_SKIN_CLICKED, 0, 0);
    EXPECT_TRUE(dlg.Disabled(2907));
    EXPECT_EQ(dlg.ControlText(2905), "");  // the field forgets the password once it is sent
    EXPECT_TRUE(PumpUntil([&] { return dlg.StatusText() == "账号或密码错误"; }, 15000)) << (LPCSTR)dlg.StatusText();
    EXPECT_FALSE(dlg.Disabled(2907));
    EXPECT_FALSE(dlg.Disabled(2904));
    EXPECT_FALSE(dlg.IsLoginPending());
    EXPECT_EQ(dlg.Ended(), -1);
    dlg.Type(2905, "123456");
    dlg.OnControlMessage(2907, KR_SKIN_CLICKED, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return dlg.Ended() != -1; }, 15000));
  });
  EXPECT_EQ(dlg.DoModal(), 1);
  EXPECT_EQ(links.Count(110100), 2);
  int* funs = nullptr;
  int n = -1;
  ASSERT_EQ(KR_ZIVeravGetMaintianFunID(10111, funs, n), 0);
  EXPECT_EQ(n, 0);
  delete[] funs;
}

// The peer absent from the start, and the peer gone after the link was up: the login sends nothing.
TEST_F(LoginDlgTest, NoServerRefusesTheLogin) {
  for (int stopLater = 0; stopLater < 2; ++stopLater) {
    StartPeer();
    int port = TradePort();
    if (!stopLater) m_peer.Stop();
    WriteConfig("SetSite=0", {{"Normal", port}}, 0);
    RecordingLinks links;
    TestTimers timers;
    TestLogin dlg(&links, &timers);
    OnModalShown([&](CWnd*) {
      if (stopLater) {
        ASSERT_TRUE(WaitConnected(dlg, timers));
        m_peer.Stop();
        EXPECT_TRUE(PumpUntil(
            [&] {
              timers.Advance(KR_LOGIN_LINK_MS);
              return dlg.LinkImage() != "Login_Status.png";
            },
            15000));
      } else {
        // The server is made and its connect tried; the ticks then give a link the time to come, which it must not.
        ASSERT_TRUE(PumpUntil([] { return CDlg_Login::CreationThreadsRunning() == 0; }, 20000));
        for (int i = 0; i < 6; ++i) {
          timers.Advance(KR_LOGIN_LINK_MS);
          PumpFor(50);  // guards the check that the link stays down
        }
        EXPECT_EQ(dlg.LinkImage(), "Login_Status_Red.png");
      }
      dlg.Type(2904, "10000001");
      dlg.Type(2905, "123456");
      dlg.OnControlMessage(2907, KR_SKIN_CLICKED, 0, 0);
      EXPECT_EQ(dlg.StatusText(), "请确认网络是否连接!");
      EXPECT_FALSE(dlg.Disabled(2907));
      dlg.OnCloseButton();
    });
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_EQ(dlg.GetExitFlag(), 1);
    EXPECT_EQ(links.Count(110100), 0) << stopLater;
    EndServers();
  }
}

TEST_F(LoginDlgTest, TimeOutThenLateAnswer) {
  StartPeer();
  WriteConfig("SetSite=0", {{"Normal", TradePort()}}, 0);
  RecordingLinks links;
  TestTimers timers;
  TestLogin dlg(&links, &timers);
  OnModalShown([&](CWnd*) {
    ASSERT_TRUE(WaitConnected(dlg, timers));
    m_peer.Hold(110100);
    dlg.Type(2904, "10000001");
    dlg.Type(2905, "123456");
    dlg.OnControlMessage(2907, KR_SKIN_CLICKED, 0, 0);
    ASSERT_TRUE(dlg.IsLoginPending());
    ASSERT_TRUE(m_peer.WaitCount(110100, 1, 10000));
    timers.Advance(KR_LOGIN_TIMEOUT_MS - 1);
    PumpFor(100);  // guards the check that the login still waits a millisecond before its time-out
    EXPECT_TRUE(dlg.IsLoginPending());
    EXPECT_TRUE(dlg.Disabled(2907));
    EXPECT_NE(dlg.StatusText(), "登录超时,请重新登录!");
    timers.Advance(2);
    EXPECT_EQ(dlg.StatusText(), "登录超时,请重新登录!");
    EXPECT_FALSE(dlg.IsLoginPending());
    EXPECT_FALSE(dlg.Disabled(2907));
    EXPECT_FALSE(timers.IsLive(KR_LOGIN_TIMEOUT_TIMER));
    EXPECT_EQ(m_peer.Release(110100), 1);
    EXPECT_TRUE(PumpUntil([&] { return dlg.Ended() != -1; }, 15000));
  });
  EXPECT_EQ(dlg.DoModal(), 1);
}

TEST_F(LoginDlgTest, VersionOfferOnlyForWebAddresses) {
  struct Case {
    int newest;
    const char* url;
    bool prompt;
  } cases[] = {{4, "https://dl.example.com/setup.exe", true},
               {4, "file:///C:/Windows/notepad.exe", false},
               {4, "\\\\server\\share\\setup.exe", false},
               {3, "https://dl.example.com/setup.exe", false}};
  for (const Case& c : cases) {
    m_cfg.newestVersion = c.newest;
    strcpy(m_cfg.downloadUrl, c.url);
    StartPeer();
    WriteConfig("SetSite=0", {{"Option", TradePort()}, {"Normal", TradePort()}}, 0, "[VERSION]\nVerPro=3\n");
    shell_test::Opened().clear();
    if (c.prompt) AnswerMessageBox("提示", IDOK);
    RecordingLinks links;
    TestTimers timers;
    TestLogin dlg(&links, &timers);
    OnModalShown([&](CWnd*) {
      EXPECT_EQ(dlg.LocalVersion(), 3);
      ASSERT_TRUE(WaitConnected(dlg, timers));
      EXPECT_TRUE(m_peer.WaitCount(999997, 1, 10000));
      // The answer is handled, then a trade-kind change and more ticks send no second request.
      EXPECT_TRUE(PumpUntil([&] { return dlg.VersionAnswers() == 1; }, 10000));
      dlg.SelectTradeKind(10111);
      ASSERT_TRUE(PumpUntil([&] { return dlg.TradeKind() == 10111; }, 2000));
      EXPECT_TRUE(WaitConnected(dlg, timers));
      for (int i = 0; i < 4; ++i) timers.Advance(KR_LOGIN_LINK_MS);
      dlg.OnCloseButton();
    });
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_EQ(links.Count(999997), 1) << c.url;
    EXPECT_EQ(m_peer.CountOf(999997), 1) << c.url;
    if (c.prompt) {
      ASSERT_EQ(shell_test::Opened().size(), 1u);
      EXPECT_EQ(shell_test::Opened()[0], c.url);
      EXPECT_EQ(dlg.LocalVersion(), 4);
    } else {
      EXPECT_TRUE(shell_test::Opened().empty()) << c.url;
      EXPECT_EQ(dlg.LocalVersion(), 3);
    }
    EndServers();
    m_peer.Stop();
  }
}

TEST_F(LoginDlgTest, TradeKindChangeWaitsForTheNewServer) {
  StartPeer();
  WriteConfig("SetSite=0", {{"Option", TradePort()}, {"Normal", TradePort()}}, 0);
  RecordingLinks links;
  TestTimers timers;
  TestLogin dlg(&links, &timers);
  OnModalShown([&](CWnd*) {
    ASSERT_TRUE(WaitConnected(dlg, timers));
    EXPECT_EQ(dlg.TradeKind(), 10114);
    int old = dlg.ServerId();
    dlg.SelectTradeKind(10114);  // the current kind: nothing happens
    PumpFor(50);  // guards the check that choosing the current kind changes nothing
    EXPECT_TRUE(dlg.IsReady());
    dlg.SelectTradeKind(10111);
    EXPECT_TRUE(PumpUntil([&] { return dlg.TradeKind() == 10111; }, 2000));
    EXPECT_FALSE(dlg.IsReady());
    EXPECT_EQ(dlg.ControlText(2902), "普通交易");
    dlg.Type(2904, "10000001");
    dlg.Type(2905, "123456");
    dlg.OnControlMessage(2907, KR_SKIN_CLICKED, 0, 0);
    EXPECT_EQ(dlg.StatusText(), "请确认网络是否连接!");
    EXPECT_EQ(links.Count(110100), 0);
    ASSERT_TRUE(WaitConnected(dlg, timers));
    EXPECT_NE(dlg.ServerId(), old);
    dlg.OnControlMessage(2907, KR_SKIN_CLICKED, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return dlg.Ended() != -1; }, 15000));
  });
  EXPECT_EQ(dlg.DoModal(), 1);
  WaitThreads();
  EXPECT_EQ(links.tradeCreates, (std::vector<int>{10114, 10111}));
  EXPECT_EQ(Accounts().at(0).nTradeKind, 10111);
}

// With SetSite 1 and two trade servers the speed test runs; an answer with an error still creates the
// servers, in configured order.
TEST_F(LoginDlgTest, SpeedAnswerWithErrorStillCreatesServers) {
  StartPeer();
  WriteConfig("SetSite=1\nSecurity=1\nVerifyCode=1", {{"Normal", TradePort()}}, 0);
  // A second site of the kind from the site file: the table has two records, so the speed test runs.
  KR_struSiteRecord site;
  memset(&site, 0, sizeof site);
  strcpy(site.szAddress, "127.0.0.1");
  site.nPort = 1;
  strcpy(site.szSiteName, "备用站点");
  site.nServerType = 10111;
  ASSERT_EQ(WriteTradeSiteFile(1, &site, KrPathJoin(m_config, "TradeSiteNormal.data").c_str()), 0);
  RecordingLinks links;
  links.holdTradeSpeed = true;
  TestTimers timers;
  TestLogin dlg(&links, &timers);
  OnModalShown([&](CWnd*) {
    ASSERT_TRUE(PumpUntil([&] { return links.tradeSpeeds.load() == 1; }, 5000)) << "the speed test, on its job";
    PumpFor(100);  // guards the check that no server is made before the speed answer
    EXPECT_TRUE(links.tradeCreates.empty());
    __KR_AnsHead_Normal head;
    memset(&head, 0, sizeof head);
    head.nHeadSize = 205;
    head.nFunNo = 41000;
    head.nResult = -1;
    strcpy(head.szResult, "测速失败");
    ::SendMessageA(dlg.m_hWnd, KR_WM_SPEED_ANSWER, reinterpret_cast<WPARAM>(&head), 0);
    ASSERT_TRUE(WaitConnected(dlg, timers));
    EXPECT_EQ(links.tradeCreates, std::vector<int>{10111});
    CKRZIVeravServerInfo linked;
    ASSERT_EQ(KR_ZIVeravGetLinkServer(dlg.ServerId(), linked), 0);
    EXPECT_EQ(linked.nPort, TradePort());
    // The branch and verification code fields of this form, looked at.
    dlg.Type(2901, "0101");
    dlg.Type(2904, "10000001");
    dlg.Type(2905, "123456");
    EXPECT_EQ(dlg.VerifyCodeKept().GetLength(), 4);
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, Shot("LoginSecurityVerifyCode.png").c_str()));
    dlg.Type(2912, "0000");
    dlg.OnControlMessage(2907, KR_SKIN_CLICKED, 0, 0);
    if (dlg.VerifyCodeKept() != "0000") {
      EXPECT_EQ(dlg.StatusText(), "请输入正确的验证码!");
    }
    CString upper = dlg.VerifyCodeKept();
    upper.MakeUpper();
    dlg.Type(2912, upper);
    dlg.OnControlMessage(2907, KR_SKIN_CLICKED, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return dlg.Ended() != -1; }, 15000));
  });
  EXPECT_EQ(dlg.DoModal(), 1);
  EXPECT_STREQ(Accounts().at(0).szBranch, "0101");
}

// With SetSite 1 and two trade sites and two option market sites, one of each silent, the real data layers'
// speed tests connect to each in turn: on jobs, never on the dialog's thread (the socket layer reports a connect
// made while a window handles a message and the test kit fails the test). Their answers reach the dialog, the
// servers are made from them and the login goes through the trade site that answered.
TEST_F(LoginDlgTest, SpeedTestConnectsOnAJobAndTheLoginUsesTheSiteThatAnswered) {
  StartPeer();
  WriteConfig("SetSite=1", {{"Normal", TradePort()}}, m_peer.Port(KR_PEER_MARKET));
  KR_struSiteRecord market;
  memset(&market, 0, sizeof market);
  strcpy(market.szAddress, "127.0.0.1");
  market.nPort = 1;
  strcpy(market.szSiteName, "备用行情");
  market.nServerType = 10213;
  ASSERT_EQ(WriteMarketSiteFile(1, &market, KrPathJoin(m_config, "MarketSite.data").c_str()), 0);
  KR_struSiteRecord site;
  memset(&site, 0, sizeof site);
  strcpy(site.szAddress, "127.0.0.1");
  site.nPort = 1;
  strcpy(site.szSiteName, "备用站点");
  site.nServerType = 10111;
  ASSERT_EQ(WriteTradeSiteFile(1, &site, KrPathJoin(m_config, "TradeSiteNormal.data").c_str()), 0);
  RecordingLinks links;
  TestTimers timers;
  TestLogin dlg(&links, &timers);
  OnModalShown([&](CWnd*) {
    ASSERT_TRUE(WaitConnected(dlg, timers));
    EXPECT_EQ(1, links.tradeSpeeds.load());
    EXPECT_EQ(links.tradeCreates, std::vector<int>{10111});
    CKRZIVeravServerInfo linked;
    ASSERT_EQ(KR_ZIVeravGetLinkServer(dlg.ServerId(), linked), 0);
    EXPECT_EQ(linked.nPort, TradePort());
    dlg.Type(2904, "10000001");
    dlg.Type(2905, "123456");
    dlg.OnControlMessage(2907, KR_SKIN_CLICKED, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return dlg.Ended() != -1; }, 15000));
  });
  EXPECT_EQ(dlg.DoModal(), 1);
  WaitThreads();  // the jobs hold the links
  EXPECT_EQ(1, links.Count(110100)) << "one login, through the site that answered";
  EXPECT_EQ(1, links.marketSpeeds.load());
  EXPECT_EQ(links.marketKinds, std::vector<int>{10213}) << "the option market server, made after its speed answer";
}

TEST_F(LoginDlgTest, SiteButtonChoosesTheServerTheLoginUses) {
  // Two trade sites: the section's own (the peer) and one from the site file on an address nothing
  // listens on. The site dialog connects the second: the login follows the new server, and the confirmed
  // choice becomes the section's server.
  StartPeer();
  WriteConfig("SetSite=2", {{"Normal", TradePort()}}, 0);
  KR_struSiteRecord site;
  memset(&site, 0, sizeof site);
  strcpy(site.szAddress, "127.0.0.2");
  site.nPort = TradePort();
  strcpy(site.szSiteName, "第二站点");
  site.nServerType = 10111;
  ASSERT_EQ(WriteTradeSiteFile(1, &site, KrPathJoin(m_config, "TradeSiteNormal.data").c_str()), 0);
  RecordingLinks links;
  TestTimers timers;
  TestLogin dlg(&links, &timers);
  bool siteShown = false;
  int before = 0;
  OnModalShown([&](CWnd* w) {
    if (KR_Site_Dlg* sites = dynamic_cast<KR_Site_Dlg*>(w)) {
      siteShown = true;
      std::vector<KR_struSiteRecord> rows = sites->Rows(KR_SITE_PAGE_TRADE);
      EXPECT_EQ(sites->Tabs().GetPageCount(), 1);
      EXPECT_STREQ((LPCSTR)sites->Tabs().GetItem(0)->strCaption, "交易主站(股票)");
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_STREQ(rows[0].szAddress, "127.0.0.1");
      EXPECT_STREQ(rows[1].szAddress, "127.0.0.2");
      EXPECT_EQ(sites->List(KR_SITE_PAGE_TRADE).GetCellText(0, 4), "√");
      EXPECT_TRUE(SaveScreenshot(sites->m_hWnd, Shot("SiteDialogFromLogin.png").c_str()));
      sites->List(KR_SITE_PAGE_TRADE).SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
      ::SendMessageA(sites->m_hWnd, WM_COMMAND, KR_IDC_SITES_CONNECT, 0);
      // The connection is made on a job; "确定" is taken once it is done.
      EXPECT_TRUE(PumpUntil([&] { return !sites->Connecting(); }, 15000));
      ::SendMessageA(sites->m_hWnd, WM_COMMAND, IDOK, 0);
      return;
    }
    ASSERT_TRUE(WaitConnected(dlg, timers));
    WaitThreads();
    before = dlg.ServerId();
    links.tradeCreates.clear();
    links.tradePreferred.clear();
    ASSERT_NE(dlg.GetControl(2913), nullptr);
    dlg.OnControlMessage(2913, KR_SKIN_CLICKED, 0, 0);
    EXPECT_TRUE(siteShown);
    // The site dialog made a new server of the kind that prefers the chosen site; the login follows it.
    EXPECT_EQ(links.tradeCreates, std::vector<int>{10111});
    EXPECT_EQ(links.tradePreferred, std::vector<int>{1});
    EXPECT_TRUE(PumpUntil(
        [&] {
          timers.Advance(KR_LOGIN_LINK_MS);
          return dlg.ServerId() != before && dlg.LinkImage() == "Login_Status.png";
        },
        20000));
    // Reloaded: the chosen site is the section's server, the other one a backup.
    const KrSiteList* list = nullptr;
    for (const KrSiteList& l : dlg.SiteLists())
      if (l.nKind == 10111 && list == nullptr) list = &l;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entries.size(), 2u);
    EXPECT_STREQ(list->entries[0].szAddress, "127.0.0.2");
    EXPECT_STREQ(list->entries[1].szAddress, "127.0.0.1");
    dlg.Type(2904, "10000001");
    dlg.Type(2905, "123456");
    dlg.OnControlMessage(2907, KR_SKIN_CLICKED, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return dlg.Ended() != -1; }, 15000));
  });
  EXPECT_EQ(dlg.DoModal(), 1);
  char ip[32];
  ::GetPrivateProfileStringA("TradeServerOne", "IP", "", ip, sizeof ip, KrPathJoin(m_config, "UserConfig.ini").c_str());
  EXPECT_STREQ(ip, "127.0.0.2");
}

TEST_F(LoginDlgTest, WideFormScreenshot) {
  StartPeer();
  WriteConfig("SetSite=0\nOnlylogin=1", {{"Option", TradePort()}}, 0);
  RecordingLinks links;
  TestTimers timers;
  TestLogin dlg(&links, &timers);
  OnModalShown([&](CWnd*) {
    EXPECT_TRUE(dlg.IsWideForm());
    EXPECT_EQ(dlg.GetControl(2908), nullptr);
    EXPECT_EQ(dlg.GetControl(2913), nullptr);
    EXPECT_EQ(dlg.GetControl(2907)->GetRect(), CRect(152, 320, 465, 360));
    WaitConnected(dlg, timers);
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, Shot("LoginWide.png").c_str()));
    dlg.OnCloseButton();
  });
  EXPECT_EQ(dlg.DoModal(), 2);
}

}  // namespace
