// The site settings dialog: its pure rules, and the dialog run modally with UserConfig.ini in a temporary
// hub home, the trade data layer against the test peer and the market layer through its exports (its speed
// answers are posted by the test, their rows handed out by a recording link).
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "KrPath.h"
#include "KrShellFiles.h"
#include "KrSiteDlg.h"
#include "KrTestPeer.h"
#include "KrWindowHubHost.h"
#include "KrWindowTest.h"
#include "ShellTestUtil.h"
#include "SkinTestUtil.h"

namespace {

using skin_test::Shot;

KR_struSiteEntry Entry(const char* address, int port, const char* siteName, int kind) {
  KR_struSiteEntry e;
  memset(&e, 0, sizeof e);
  strncpy(e.szAddress, address, sizeof e.szAddress);
  e.nPort = port;
  e.nKind = kind;
  strncpy(e.szSiteName, siteName, sizeof e.szSiteName);
  strcpy(e.szSecond, "second");
  return e;
}

TEST(SiteRules, SaveRowIsTheRuntimesFirstValueAfterSeedZero) {
  srand(0);
  const int first = rand();
  srand(12345);
  const int a = rand(), b = rand();
  srand(12345);
  for (int rows : {1, 2, 3, 7, 40}) {
    EXPECT_EQ(KrSiteSaveRow(rows), first % rows) << rows;
    EXPECT_EQ(KrSiteSaveRow(rows), KrSiteSaveRow(rows));
  }
  EXPECT_EQ(KrSiteSaveRow(0), -1);
  // The process-wide sequence goes on as if nothing had been chosen.
  EXPECT_EQ(rand(), a);
  EXPECT_EQ(rand(), b);
}

TEST(SiteRules, RowFromEntryFieldByField) {
  KR_struSiteEntry e = Entry("10.1.2.3", 7001, "", 10114);
  memset(e.szSiteName, 'S', sizeof e.szSiteName);  // unterminated: cut at 19
  memset(e.szSecond, 'T', sizeof e.szSecond);
  e.cMarker = '1';
  strcpy(e.szName, "name");
  KR_struSiteRecord r = KrSiteRowFromEntry(e, 10213);
  EXPECT_STREQ(r.szAddress, "10.1.2.3");
  EXPECT_EQ(r.nPort, 7001);
  EXPECT_EQ(std::string(r.szSiteName), std::string(19, 'S'));
  EXPECT_EQ(std::string(r.szSecond), std::string(19, 'T'));
  EXPECT_EQ(r.nServerType, 10213);
  EXPECT_EQ(r.nGrade, -2);
  EXPECT_EQ(r.nRole, 0);
  EXPECT_EQ(r.nDelay, 0);
  struct {
    int kind;
    const char* caption;
  } captions[] = {{10111, "交易主站(股票)"}, {10112, "交易主站(信用)"}, {10113, "交易主站(期货)"},
                  {10114, "交易主站(期权)"}, {10211, ""}};
  for (auto c : captions) EXPECT_STREQ(KrTradePageCaption(c.kind), c.caption) << c.kind;
}

// The real data layers, with the creations and market speed tests recorded; the market layer's speed
// answer rows come from the test.
class SiteLinks : public CKR_LoginLinks {
 public:
  struct Create {
    int kind, count, preferred;
  };
  std::vector<Create> tradeCreates, marketCreates;  // read once the connection jobs are done (Settle)
  HANDLE tradeGate = nullptr;  // when set, a trade server is made only once it is signalled: a silent host
  std::atomic<int> tradeCreatesEntered{0};
  ~SiteLinks() { Settle(); }
  // Waits for every connection job of the site dialogs: they call these links from their own threads.
  static bool Settle() {
    return KrWindowTest::PumpUntil([] { return KR_Site_Dlg::ConnectJobsRunning() == 0; }, 30000);
  }
  std::vector<int> marketSpeeds;  // row counts tested
  std::vector<__KR_ReqHead_Normal> marketHeads;
  std::map<int, std::vector<KR_struSiteRecord>> marketRows;  // by the answer head's tag byte
  int TradeCreate(int kind, CKRZIVeravServerInfo* list, int count, int preferred) override {
    ++tradeCreatesEntered;
    if (tradeGate != nullptr) ::WaitForSingleObject(tradeGate, 30000);
    tradeCreates.push_back({kind, count, preferred});
    return CKR_LoginLinks::TradeCreate(kind, list, count, preferred);
  }
  int MarketCreate(int kind, CKRRADorivuServerInfo* list, int count, int preferred) override {
    marketCreates.push_back({kind, count, preferred});
    return CKR_LoginLinks::MarketCreate(kind, list, count, preferred);
  }
  int MarketSpeed(CKRRADorivuServerInfo* list, int count, char* head) override {
    marketSpeeds.push_back(count);
    __KR_ReqHead_Normal h;
    memcpy(&h, head, sizeof h);
    marketHeads.push_back(h);
    return 0;  // the answers come from the test
  }
  int MarketSpeedRows(char* head, char*& rows, int& count) override {
    const __KR_AnsHead_Normal* h = reinterpret_cast<const __KR_AnsHead_Normal*>(head);
    auto it = marketRows.find(h->cTag);
    rows = nullptr;
    count = 0;
    if (it == marketRows.end()) return -1;
    count = static_cast<int>(it->second.size());
    rows = new char[it->second.size() * sizeof(KR_struSiteRecord)];
    memcpy(rows, it->second.data(), it->second.size() * sizeof(KR_struSiteRecord));
    return 0;
  }
};

class SiteSettingsTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    AllowReal(AFX_MODAL_DIALOG);
    char tmp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, tmp);
    m_home = KrPathJoin(tmp, "kr_sites_home_" + std::to_string(::GetCurrentProcessId()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_config = KrPathJoin(m_home, "config");
    ::CreateDirectoryA(m_home.c_str(), nullptr);
    ::CreateDirectoryA(m_config.c_str(), nullptr);
    ::DeleteFileA(KrPathJoin(m_config, "MarketSite.data").c_str());
    ::DeleteFileA(KrPathJoin(m_config, "TradeSiteOption.data").c_str());
    ASSERT_EQ(KR_SetHubHomeFolder(m_home.c_str()), 0);
    KR_PeerConfig cfg;
    KR_PeerDefaultConfig(&cfg);
    ASSERT_EQ(m_peer.Start(cfg), 0);
  }
  void TearDown() override {
    shell_test::EndAllServers();
    m_peer.Stop();
    KR_ResetHub();
    KR_SetHubHomeFolder(nullptr);
    KrWindowTest::TearDown();
  }
  void WriteIni(const std::string& text) {
    FILE* f = fopen(Ini().c_str(), "wb");
    fputs(text.c_str(), f);
    fclose(f);
  }
  std::string Ini() const { return KrPathJoin(m_config, "UserConfig.ini"); }
  std::string IniValue(const char* section, const char* key) {
    CKR_IniFile ini(Ini().c_str());
    return (LPCSTR)ini.GetString(section, key);
  }
  std::vector<KR_struSiteRecord> ReadFile(const char* name, bool market) {
    KR_struSiteRecord* list = nullptr;
    int count = 0;
    std::vector<KR_struSiteRecord> v;
    std::string path = KrPathJoin(m_config, name);
    int r = market ? ReadMarketSiteFile(list, count, path.c_str()) : ReadTradeSiteFile(list, count, path.c_str());
    if (r == 0 && list != nullptr) v.assign(list, list + count);
    delete[] list;
    return v;
  }
  static void Select(KR_Site_Dlg& dlg, int page, int row) {
    CKR_ListTypeEx& l = dlg.List(page);
    l.SetItemState(-1, 0, LVIS_SELECTED);
    if (row >= 0) l.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  static void Press(KR_Site_Dlg& dlg, UINT id) { ::SendMessageA(dlg.m_hWnd, WM_COMMAND, id, 0); }
  static void ClickTab(KR_Site_Dlg& dlg, int i) { ::SendMessageA(dlg.m_hWnd, KR_WM_TAB_CLICKED, i, 0); }
  int Port() const { return m_peer.Port(KR_PEER_TRADE); }
  // A port nothing listens on: the peer's own, once stopped, is not reused here; 1 is never served.
  static int ClosedPort() { return 1; }

  KrGdipScope m_gdip;
  std::string m_home, m_config;
  CKR_TestPeer m_peer;
};

const char* kBothMarkets =
    "[TradeServerOne]\nType=Option\nIP=127.0.0.1\nPort=1\n"
    "[MarketServerOption]\nIP=127.0.0.1\nPort=1\n[MarketServerNormal]\nIP=127.0.0.1\nPort=1\n";

TEST_F(SiteSettingsTest, PagesAndTabsWithAndWithoutMarketSections) {
  struct Case {
    const char* ini;
    int kind;
    std::vector<std::string> tabs;
    std::vector<int> pageOfTab;  // the page each tab shows
  } cases[] = {
      {kBothMarkets, 10114, {"期权行情", "现货行情", "交易主站(期权)"}, {0, 1, 2}},
      {"[MarketServerNormal]\nIP=127.0.0.1\n", 10111, {"现货行情", "交易主站(股票)"}, {1, 2}},
      {"[MarketServerOption]\nIP=127.0.0.1\n", 10113, {"期权行情", "交易主站(期货)"}, {0, 2}},
      {"[MarketServerOption]\nIP=\n", 10112, {"交易主站(信用)"}, {2}},
  };
  for (const Case& c : cases) {
    WriteIni(c.ini);
    KR_Site_Dlg dlg;
    dlg.SetAccountKind(c.kind);
    KR_struSiteEntry trade[] = {Entry("127.0.0.1", 7001, "交易一", c.kind), Entry("127.0.0.2", 7002, "交易二", 99)};
    KR_struSiteEntry option[] = {Entry("127.0.0.3", 7003, "期权行情一", 0)};
    KR_struSiteEntry stock[] = {Entry("127.0.0.4", 7004, "现货一", 0), Entry("127.0.0.5", 7005, "现货二", 0)};
    dlg.SetTradeSites(2, trade);
    dlg.SetOptionMarketSites(1, option);
    dlg.SetStockMarketSites(2, stock);
    OnModalShown([&](CWnd*) {
      EXPECT_EQ(TextOf(dlg.m_hWnd), "站点设置");
      ASSERT_EQ(dlg.Tabs().GetPageCount(), (int)c.tabs.size()) << c.ini;
      for (size_t i = 0; i < c.tabs.size(); ++i)
        EXPECT_STREQ((LPCSTR)dlg.Tabs().GetItem((int)i)->strCaption, c.tabs[i].c_str());
      EXPECT_EQ(dlg.ShownPage(), c.pageOfTab[0]);
      // Rows: the trade kind kept when it is a trade kind, the market kinds stamped.
      ASSERT_EQ(dlg.Rows(KR_SITE_PAGE_TRADE).size(), 2u);
      EXPECT_EQ(dlg.Rows(KR_SITE_PAGE_TRADE)[0].nServerType, c.kind);
      EXPECT_EQ(dlg.Rows(KR_SITE_PAGE_TRADE)[1].nServerType, 0);
      EXPECT_EQ(dlg.Rows(KR_SITE_PAGE_OPTION).at(0).nServerType, 10213);
      EXPECT_EQ(dlg.Rows(KR_SITE_PAGE_STOCK).at(1).nServerType, 10211);
      EXPECT_EQ(dlg.Rows(KR_SITE_PAGE_STOCK).at(1).nGrade, -2);
      for (size_t t = c.tabs.size(); t-- > 0;) {
        ClickTab(dlg, (int)t);
        const int page = c.pageOfTab[t];
        EXPECT_EQ(dlg.ShownPage(), page) << c.ini << " tab " << t;
        for (int p = 0; p < KR_SITE_PAGES; ++p) EXPECT_EQ(IsVisible(dlg.List(p).m_hWnd), p == page) << p;
        if (page == 0) {
          EXPECT_EQ(dlg.MarketKind(), 10213);
        }
        if (page == 1) {
          EXPECT_EQ(dlg.MarketKind(), 10211);
        }
        if (c.tabs.size() == 3) {
          dlg.Tabs().SetActivePage((int)t);
          dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
          const char* names[] = {"SiteDialogOptionMarket.png", "SiteDialogStockMarket.png", "SiteDialogTrade.png"};
          EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, Shot(names[page]).c_str()));
        }
      }
      // The list's layout under the tab strip.
      CRect client, list;
      dlg.GetClientRect(&client);
      dlg.List(c.pageOfTab[0]).GetWindowRect(&list);
      dlg.ScreenToClient(&list);
      EXPECT_EQ(list, CRect(6, 60, client.Width() - 6, client.Height() - 50));
      Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
}

TEST_F(SiteSettingsTest, AddEditAndDelete) {
  WriteIni(kBothMarkets);
  SiteLinks links;
  KR_Site_Dlg dlg(&links);
  dlg.SetAccountKind(10114);
  KR_struSiteEntry option[] = {Entry("127.0.0.1", 7001, "期权一", 0), Entry("127.0.0.2", 7002, "期权二", 0)};
  dlg.SetOptionMarketSites(2, option);
  // What the add and edit dialogs are given, one per opening.
  struct Input {
    const char *name, *port;
    DWORD address;
  };
  std::vector<Input> inputs = {{"重复", "7001", MAKEIPADDRESS(127, 0, 0, 1)},
                               {"新站点", "7009", MAKEIPADDRESS(127, 0, 0, 1)},
                               {"改过", "7010", MAKEIPADDRESS(127, 0, 0, 9)}};
  size_t used = 0;
  AnswerMessageBox("提示", IDOK);      // duplicate
  AnswerMessageBox("提示", IDCANCEL);  // delete asked, cancelled
  AnswerMessageBox("提示", IDOK);      // delete asked, confirmed
  OnModalShown([&](CWnd* w) {
    if (KR_SetSite_Dlg* s = dynamic_cast<KR_SetSite_Dlg*>(w)) {
      ASSERT_LT(used, inputs.size());
      const Input& in = inputs[used++];
      EXPECT_EQ(s->m_nPageKind, KR_SITE_PAGE_OPTION);
      if (s->m_nEdit == 1) {
        EXPECT_STREQ(s->m_record.szSiteName, "新站点");
        EXPECT_EQ(s->m_record.nPort, 7009);
        SaveScreenshot(s->m_hWnd, Shot("SiteEditFromList.png").c_str());
      }
      ::SetDlgItemTextA(s->m_hWnd, KR_IDC_SITE_NAME, in.name);
      ::SendDlgItemMessageA(s->m_hWnd, KR_IDC_SITE_ADDRESS, IPM_SETADDRESS, 0, in.address);
      ::SetDlgItemTextA(s->m_hWnd, KR_IDC_SITE_PORT, in.port);
      ::SendMessageA(s->m_hWnd, WM_COMMAND, IDOK, 0);
      return;
    }
    KR_Site_Dlg& d = *static_cast<KR_Site_Dlg*>(w);
    EXPECT_EQ(d.ShownPage(), KR_SITE_PAGE_OPTION);
    Press(d, KR_IDC_SITES_ADD);  // same address and port: refused
    EXPECT_EQ(d.Rows(0).size(), 2u);
    Press(d, KR_IDC_SITES_ADD);  // same address, another port: added
    ASSERT_EQ(d.Rows(0).size(), 3u);
    EXPECT_STREQ(d.Rows(0)[2].szSiteName, "新站点");
    EXPECT_EQ(d.Rows(0)[2].nServerType, 10213);
    EXPECT_EQ(d.Rows(0)[2].nGrade, -2);
    // Edit: no selection does nothing; the edited row keeps its other fields and is connected.
    Select(d, 0, -1);
    Press(d, KR_IDC_SITES_EDIT);
    EXPECT_EQ(used, 2u);
    Select(d, 0, 2);
    Press(d, KR_IDC_SITES_EDIT);
    ASSERT_EQ(d.Rows(0).size(), 3u);
    EXPECT_STREQ(d.Rows(0)[2].szAddress, "127.0.0.9");
    EXPECT_EQ(d.Rows(0)[2].nPort, 7010);
    EXPECT_STREQ(d.Rows(0)[2].szSiteName, "改过");
    EXPECT_EQ(d.Rows(0)[2].nServerType, 10213);
    ASSERT_TRUE(PumpUntil([&] { return !d.Connecting(); }, 15000)) << "the edit's connection is made on a job";
    ASSERT_TRUE(SiteLinks::Settle());
    ASSERT_EQ(links.marketCreates.size(), 1u);
    EXPECT_EQ(links.marketCreates[0].kind, 10213);
    EXPECT_EQ(links.marketCreates[0].count, 3);
    EXPECT_EQ(links.marketCreates[0].preferred, 2);
    EXPECT_EQ(d.ConnectedRow(0), 2);
    // No market server of the kind is connected (nothing listens there): no row counts as connected, so
    // row 0 may be deleted, after the question.
    Select(d, 0, 0);
    Press(d, KR_IDC_SITES_DELETE);  // cancelled
    EXPECT_EQ(d.Rows(0).size(), 3u);
    Press(d, KR_IDC_SITES_DELETE);
    ASSERT_EQ(d.Rows(0).size(), 2u);
    EXPECT_STREQ(d.Rows(0)[0].szSiteName, "期权二");
    EXPECT_STREQ(d.Rows(0)[1].szSiteName, "改过");
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(ModalLog().size(), 7u);  // the dialog, three set-site dialogs and three boxes
  std::vector<std::string> texts;
  for (const auto& r : ModalLog())
    if (r.kind == AFX_MODAL_MESSAGEBOX) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"该站点地址已添加,无需重复添加", "请确认是否删除该站点",
                                             "请确认是否删除该站点"}));
  // Cancelled: nothing was written.
  EXPECT_TRUE(ReadFile("MarketSite.data", true).empty());
  EXPECT_EQ(IniValue("MarketServerOption", "Port"), "1");
}

TEST_F(SiteSettingsTest, ConnectTradeSiteAndConfirmWritesTheFiles) {
  WriteIni(std::string("[TradeServerOne]\nType=Normal\nIP=127.0.0.1\nPort=1\n[TradeServerTwo]\nType=Option\n"
                       "IP=127.0.0.1\nPort=1\n[MarketServerOption]\nIP=127.0.0.1\nPort=1\n"));
  SiteLinks links;
  KR_Site_Dlg dlg(&links);
  dlg.SetAccountKind(10114);
  KR_struSiteEntry trade[] = {Entry("127.0.0.1", ClosedPort(), "关闭站点", 10114),
                              Entry("127.0.0.1", Port(), "测试站点", 10114)};
  KR_struSiteEntry option[] = {Entry("127.0.0.1", 7001, "期权一", 0), Entry("127.0.0.2", 7002, "期权二", 0),
                               Entry("127.0.0.3", 7003, "期权三", 0)};
  dlg.SetTradeSites(2, trade);
  dlg.SetOptionMarketSites(3, option);
  // A trade server of the kind runs already, on the closed site.
  CKRZIVeravServerInfo closed;
  memcpy(&closed, &trade[0], 24);
  memset(reinterpret_cast<char*>(&closed) + 24, 0, sizeof closed - 24);
  int old = KR_ZIVeravCreateServer(10114, &closed, 1, 0);
  ASSERT_GT(old, 0);
  int newId = 0;
  OnModalShown([&](CWnd*) {
    ClickTab(dlg, 1);
    ASSERT_EQ(dlg.ShownPage(), KR_SITE_PAGE_TRADE);
    Select(dlg, KR_SITE_PAGE_TRADE, 1);
    Press(dlg, KR_IDC_SITES_CONNECT);
    ASSERT_TRUE(PumpUntil([&] { return !dlg.Connecting(); }, 15000)) << "the connection is made on a job";
    ASSERT_TRUE(SiteLinks::Settle());
    ASSERT_EQ(links.tradeCreates.size(), 1u);
    EXPECT_EQ(links.tradeCreates[0].preferred, 1);
    EXPECT_EQ(links.tradeCreates[0].count, 2);
    int state = 0;
    EXPECT_EQ(KR_ZIVeravGetServerState(old, state), -1);  // the old server was ended
    ASSERT_TRUE(PumpUntil(
        [&] {
          CKRZIVeravServerAccountInfo* infos = nullptr;
          int n = 0;
          newId = 0;
          if (KR_ZIVeravGetServerAccoutInfo(infos, n, 0) == 0 && infos != nullptr)
            for (int i = 0; i < n; ++i)
              if (infos[i].nKind == 10114) newId = infos[i].nServerId;
          delete[] infos;
          int s = 0;
          return newId > 0 && KR_ZIVeravGetServerState(newId, s) == 1;
        },
        15000));
    CKRZIVeravServerInfo linked;
    ASSERT_EQ(KR_ZIVeravGetLinkServer(newId, linked), 0);
    EXPECT_EQ(linked.nPort, Port());
    // The list is drawn again once the new server has linked, however late after the job: the mark as drawn.
    EXPECT_TRUE(PumpUntil([&] { return dlg.List(KR_SITE_PAGE_TRADE).GetCellText(1, 4) == "√"; }, 15000))
        << "the connected site's mark";
    EXPECT_EQ(dlg.List(KR_SITE_PAGE_TRADE).GetCellText(0, 4), "");
    dlg.RefreshConnectedRow(KR_SITE_PAGE_TRADE);
    EXPECT_EQ(dlg.ConnectedRow(KR_SITE_PAGE_TRADE), 1);
    // The connected row is refused on delete.
    AnswerMessageBox("提示", IDOK);
    Press(dlg, KR_IDC_SITES_DELETE);
    EXPECT_EQ(dlg.Rows(KR_SITE_PAGE_TRADE).size(), 2u);
    SaveScreenshot(dlg.m_hWnd, Shot("SiteDialogConnected.png").c_str());
    // The option list is saved without a running option server: a server is made, preferring the row
    // the save chooses, the same every time.
    srand(99);
    const int expectNext = rand();
    srand(99);
    Press(dlg, IDOK);
    EXPECT_EQ(rand(), expectNext);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_TRUE(SiteLinks::Settle()) << "the save's server is made on a job after the dialog closed";
  const int chosen = KrSiteSaveRow(3);
  ASSERT_EQ(links.marketCreates.size(), 1u);
  EXPECT_EQ(links.marketCreates[0].kind, 10213);
  EXPECT_EQ(links.marketCreates[0].preferred, chosen);
  // The trade server ran: its connected row became the section's server, in the section whose Type matches.
  EXPECT_EQ(IniValue("TradeServerTwo", "Port"), std::to_string(Port()));
  EXPECT_EQ(IniValue("TradeServerTwo", "SiteName"), "测试站点");
  EXPECT_EQ(IniValue("TradeServerOne", "Port"), "1");
  std::vector<KR_struSiteRecord> tradeFile = ReadFile("TradeSiteOption.data", false);
  ASSERT_EQ(tradeFile.size(), 1u);
  EXPECT_STREQ(tradeFile[0].szSiteName, "关闭站点");
  EXPECT_EQ(tradeFile[0].nServerType, 10114);
  EXPECT_EQ(IniValue("MarketServerOption", "Port"), std::to_string(7001 + chosen));
  std::vector<KR_struSiteRecord> marketFile = ReadFile("MarketSite.data", true);
  ASSERT_EQ(marketFile.size(), 2u);
  for (const KR_struSiteRecord& r : marketFile) {
    EXPECT_NE(r.nPort, 7001 + chosen);
    EXPECT_EQ(r.nServerType, 10213);
  }
  EXPECT_EQ(ReadFile("TradeSiteNormal.data", false).size(), 0u);
}

TEST_F(SiteSettingsTest, SavesWithoutServersAndWithoutMatchingSection) {
  // No market section: only the trade page, the market file written empty. No trade section of the
  // account kind: no section is written, the trade file still is. Saving twice picks the same row.
  WriteIni("[TradeServerOne]\nType=option\nIP=127.0.0.1\nPort=1\n");
  for (int pass = 0; pass < 2; ++pass) {
    SiteLinks links;
    KR_Site_Dlg dlg(&links);
    dlg.SetAccountKind(10114);
    KR_struSiteEntry trade[] = {Entry("127.0.0.1", 7001, "一", 10114), Entry("127.0.0.1", 7002, "二", 10114),
                                Entry("127.0.0.1", 7003, "三", 10114)};
    dlg.SetTradeSites(3, trade);
    OnModalShown([&](CWnd*) {
      EXPECT_EQ(dlg.Tabs().GetPageCount(), 1);
      shell_test::EndAllServers();
      Press(dlg, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_TRUE(SiteLinks::Settle());
    ASSERT_EQ(links.tradeCreates.size(), 1u);
    EXPECT_EQ(links.tradeCreates[0].preferred, KrSiteSaveRow(3)) << pass;
    EXPECT_EQ(IniValue("TradeServerOne", "Port"), "1");
    EXPECT_EQ(ReadFile("TradeSiteOption.data", false).size(), 2u);
    FILE* f = fopen(KrPathJoin(m_config, "MarketSite.data").c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f) fclose(f);
    EXPECT_TRUE(ReadFile("MarketSite.data", true).empty());
  }
}

// "确定" with a file it cannot write: UserConfig.ini held open by a reader that shares only reading, or a
// folder where a site file's temporary file would go (as a full disk would stop the write). The dialog names the file in a "提示" box and every
// file that was there stays whole.
TEST_F(SiteSettingsTest, AFileThatCannotBeWrittenIsNamedAndStaysWhole) {
  const std::string ini = "[TradeServerOne]\nType=Option\nIP=127.0.0.1\nPort=1\nSiteName=旧站点\n"
                          "[MarketServerOption]\nIP=127.0.0.1\nPort=1\n";
  struct Case {
    const char* name;
    const char* file;  // the file made unwritable, in the configuration folder
    bool held;         // held open; otherwise a folder at "<file>.tmp"
  } cases[] = {
      {"settings held by a reader", "UserConfig.ini", true},
      {"trade site file", "TradeSiteOption.data", false},
      {"market site file", "MarketSite.data", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(ini);
    KR_struSiteRecord old = KrSiteRowFromEntry(Entry("10.9.9.9", 9999, "旧", 0), 10114);
    ASSERT_EQ(WriteTradeSiteFile(1, &old, KrPathJoin(m_config, "TradeSiteOption.data").c_str()), 0);
    ASSERT_EQ(WriteMarketSiteFile(1, &old, KrPathJoin(m_config, "MarketSite.data").c_str()), 0);
    const std::vector<std::string> names = {"UserConfig.ini", "TradeSiteOption.data", "MarketSite.data"};
    std::map<std::string, std::string> before;
    for (const std::string& n : names) before[n] = shell_test::ReadAll(KrPathJoin(m_config, n));
    const std::string target = KrPathJoin(m_config, c.file);
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.held) {
      holder = ::CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    } else {
      ASSERT_TRUE(::CreateDirectoryA((target + ".tmp").c_str(), nullptr));
    }

    SiteLinks links;
    KR_Site_Dlg dlg(&links);
    dlg.SetAccountKind(10114);
    KR_struSiteEntry trade[] = {Entry("127.0.0.1", 7001, "一", 10114), Entry("127.0.0.1", 7002, "二", 10114)};
    KR_struSiteEntry option[] = {Entry("127.0.0.1", 7011, "期权一", 0), Entry("127.0.0.1", 7012, "期权二", 0)};
    dlg.SetTradeSites(2, trade);
    dlg.SetOptionMarketSites(2, option);
    const size_t boxes = ModalLog().size();
    AnswerMessageBox("提示", IDOK);
    OnModalShown([&](CWnd*) { Press(dlg, IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    OnModalShown(nullptr);

    if (holder != INVALID_HANDLE_VALUE) ::CloseHandle(holder);
    ::RemoveDirectoryA((target + ".tmp").c_str());
    std::vector<std::string> told;
    for (size_t i = boxes; i < ModalLog().size(); ++i)
      if (ModalLog()[i].kind == AFX_MODAL_MESSAGEBOX) told.push_back(ModalLog()[i].caption + "|" + ModalLog()[i].text);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "提示|站点设置未能全部保存,以下文件保持原样:\n" + target);
    EXPECT_EQ(shell_test::ReadAll(target), before[c.file]);
    ASSERT_TRUE(SiteLinks::Settle());
    shell_test::EndAllServers();
  }
}

TEST_F(SiteSettingsTest, SpeedTestsWaitForMissingAnswersAndRouteThem) {
  WriteIni(kBothMarkets);
  SiteLinks links;
  KR_Site_Dlg dlg(&links);
  dlg.SetAccountKind(10114);
  KR_struSiteEntry trade[] = {Entry("127.0.0.1", Port(), "测试站点", 10114),
                              Entry("127.0.0.1", ClosedPort(), "关闭站点", 10114)};
  KR_struSiteEntry option[] = {Entry("127.0.0.1", 7001, "期权一", 0), Entry("127.0.0.2", 7002, "期权二", 0)};
  KR_struSiteEntry stock[] = {Entry("127.0.0.4", 7004, "现货一", 0)};
  dlg.SetTradeSites(2, trade);
  dlg.SetOptionMarketSites(2, option);
  dlg.SetStockMarketSites(1, stock);
  static __KR_AnsHead_Normal heads[4];
  auto answer = [&](int tag, int result, const KR_struSiteRecord* row) {
    __KR_AnsHead_Normal& h = heads[tag];
    memset(&h, 0, sizeof h);
    h.nHeadSize = 205;
    h.nFunNo = 31012;
    h.cTag = static_cast<char>(tag);
    h.nResult = result;
    if (result != 0) strcpy(h.szResult, "行情站点无应答");
    if (row != nullptr) links.marketRows[tag] = {*row};
    ::SendMessageA(dlg.m_hWnd, KR_WM_SITE_SPEED_ANSWER, reinterpret_cast<WPARAM>(&h), 0);
  };
  AnswerMessageBox("行情测速", IDOK);
  OnModalShown([&](CWnd*) {
    // Option page: the first test runs, the second waits for the two answers.
    Press(dlg, KR_IDC_SITES_SPEED);
    ASSERT_TRUE(SiteLinks::Settle()) << "the test runs on a job";
    ASSERT_EQ(links.marketSpeeds, std::vector<int>{2});
    const __KR_ReqHead_Normal& h = links.marketHeads[0];
    EXPECT_EQ(h.nHeadSize, 0);
    EXPECT_EQ(h.nFunNo, 31012);
    EXPECT_EQ(h.nItemCount[0], 2);
    EXPECT_EQ(h.nItemSize[0], 72);
    EXPECT_EQ(h.nAnsMsg, (int)(WM_USER + 20));
    EXPECT_EQ(h.nReqClass, 2000000);
    Press(dlg, KR_IDC_SITES_SPEED);
    ASSERT_TRUE(SiteLinks::Settle()) << "the test runs on a job";
    EXPECT_EQ(links.marketSpeeds.size(), 1u);
    KR_struSiteRecord graded = dlg.Rows(KR_SITE_PAGE_OPTION)[1];
    graded.nDelay = 42;
    graded.nGrade = 1;
    answer(0, 0, &graded);
    EXPECT_EQ(dlg.Rows(KR_SITE_PAGE_OPTION)[1].nDelay, 42);
    EXPECT_EQ(dlg.List(KR_SITE_PAGE_OPTION).GetCellText(1, 3), "良好");
    Press(dlg, KR_IDC_SITES_SPEED);  // one answer still missing
    ASSERT_TRUE(SiteLinks::Settle());
    EXPECT_EQ(links.marketSpeeds.size(), 1u);
    answer(1, -5, nullptr);  // an error answer: its box, and the test is complete
    EXPECT_EQ(dlg.Outstanding(KR_SITE_PAGE_OPTION), 0);
    // All answers in: the next test starts.
    Press(dlg, KR_IDC_SITES_SPEED);
    ASSERT_TRUE(SiteLinks::Settle()) << "the test runs on a job";
    EXPECT_EQ(links.marketSpeeds.size(), 2u);
    // A stock answer arriving while the option page is shown updates the stock list.
    KR_struSiteRecord stockRow = dlg.Rows(KR_SITE_PAGE_STOCK)[0];
    stockRow.nGrade = 3;
    answer(2, 0, &stockRow);
    EXPECT_EQ(dlg.Rows(KR_SITE_PAGE_STOCK)[0].nGrade, 3);
    EXPECT_EQ(dlg.Rows(KR_SITE_PAGE_OPTION)[0].nGrade, -2);

    // Trade page: the trade data layer's own tester against the peer.
    ClickTab(dlg, 2);
    Press(dlg, KR_IDC_SITES_SPEED);
    EXPECT_EQ(dlg.Outstanding(KR_SITE_PAGE_TRADE), 2);
    EXPECT_TRUE(PumpUntil([&] { return dlg.Outstanding(KR_SITE_PAGE_TRADE) == 0; }, 20000));
    std::vector<KR_struSiteRecord> rows = dlg.Rows(KR_SITE_PAGE_TRADE);
    EXPECT_GE(rows[0].nGrade, 1);
    EXPECT_EQ(rows[1].nGrade, -1);
    EXPECT_EQ(dlg.List(KR_SITE_PAGE_TRADE).GetCellText(1, 3), "连接失败");
    SaveScreenshot(dlg.m_hWnd, Shot("SiteDialogSpeedTested.png").c_str());
    Press(dlg, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// 连接 to a host that is slow to answer: the server is made on a job while the dialog says "正在连接..." on the
// button and takes no second connect, no edit, no delete and no "确定" (clicked as a trader does); its thread
// keeps handling its messages. Once the job is done, the result reaches the dialog: the button is back, the
// chosen row shows the server that runs, and "确定" closes. A connect on the dialog's thread would be a fault
// of the window test kit's guard.
TEST_F(SiteSettingsTest, ConnectRunsOnAJobWhileTheDialogShowsItAndTakesNoSecondPress) {
  WriteIni("[TradeServerOne]\nType=Option\nIP=127.0.0.1\nPort=1\n");
  SiteLinks links;
  links.tradeGate = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(links.tradeGate, nullptr);
  struct GateOpen {  // however the test ends, the job is let go
    HANDLE h;
    ~GateOpen() { ::SetEvent(h); }
  } gateOpen{links.tradeGate};
  KR_Site_Dlg dlg(&links);
  dlg.SetAccountKind(10114);
  KR_struSiteEntry trade[] = {Entry("127.0.0.1", ClosedPort(), "关闭站点", 10114),
                              Entry("127.0.0.1", Port(), "测试站点", 10114)};
  dlg.SetTradeSites(2, trade);
  OnModalShown([&](CWnd*) {
    struct Closer {  // a check that stops the test closes the dialog
      HWND h;
      ~Closer() {
        if (::IsWindowVisible(h)) ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
      }
    } closer{dlg.m_hWnd};
    HWND connect = ::GetDlgItem(dlg.m_hWnd, KR_IDC_SITES_CONNECT);
    HWND ok = ::GetDlgItem(dlg.m_hWnd, IDOK);
    ASSERT_TRUE(connect && ok);
    EXPECT_EQ(TextOf(connect), "连接");
    Select(dlg, KR_SITE_PAGE_TRADE, 1);
    Press(dlg, KR_IDC_SITES_CONNECT);
    ASSERT_TRUE(PumpUntil([&] { return links.tradeCreatesEntered.load() == 1; }, 15000)) << "the job makes the server";
    EXPECT_TRUE(dlg.Connecting());
    EXPECT_EQ(TextOf(connect), "正在连接...");
    for (UINT id : {static_cast<UINT>(KR_IDC_SITES_CONNECT), static_cast<UINT>(KR_IDC_SITES_EDIT),
                    static_cast<UINT>(KR_IDC_SITES_DELETE), static_cast<UINT>(IDOK)})
      EXPECT_FALSE(IsEnabled(::GetDlgItem(dlg.m_hWnd, id))) << id;
    SaveScreenshot(dlg.m_hWnd, Shot("SiteDialogConnecting.png").c_str());
    // A second press of 连接, of another row, and of 确定: none is taken.
    Select(dlg, KR_SITE_PAGE_TRADE, 0);
    ClickButton(connect);
    Press(dlg, KR_IDC_SITES_CONNECT);
    ClickButton(ok);
    Press(dlg, IDOK);
    PumpFor(200);  // time for a second job or a close, which must not come
    EXPECT_EQ(links.tradeCreatesEntered.load(), 1) << "no second connection";
    EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd)) << "确定 waits for the connection";
    EXPECT_EQ(dlg.ConnectedRow(KR_SITE_PAGE_TRADE), 1);
    // The host answers: the result comes back to the dialog.
    ::SetEvent(links.tradeGate);
    ASSERT_TRUE(PumpUntil([&] { return !dlg.Connecting(); }, 15000));
    EXPECT_EQ(TextOf(connect), "连接");
    EXPECT_TRUE(IsEnabled(connect));
    EXPECT_TRUE(IsEnabled(ok));
    ASSERT_TRUE(SiteLinks::Settle());
    ASSERT_EQ(links.tradeCreates.size(), 1u);
    EXPECT_EQ(links.tradeCreates[0].preferred, 1);
    EXPECT_TRUE(PumpUntil([&] {
      dlg.List(KR_SITE_PAGE_TRADE).Invalidate();
      PumpFor(0);
      return dlg.List(KR_SITE_PAGE_TRADE).GetCellText(1, 4) == "√";
    }, 15000)) << "the chosen row shows the server that runs";
    Press(dlg, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_TRUE(SiteLinks::Settle());
  EXPECT_EQ(IniValue("TradeServerOne", "Port"), std::to_string(Port()));
}

}  // namespace
