// The risk alert window against the test peer: opened by its key through the hub, it lists the alerts of the
// contracts flagged in the peer's basic information, of the option account's positions near expiry and of
// its exercise assignments, by the kind the radio buttons choose. The timers are driven by posted WM_TIMER.
// A screenshot for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KrPeerMarket.h"
#include "KrPlugin.h"
#include "KrQueryKitLayers.h"
#include "KrRiskNoticeBoard.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "ToolBox.h"

namespace {

// The option server as the layers report it, or none while `serverThere` is false.
bool g_serverThere = true;
bool FindServerWhenThere(int kind, int* server, std::vector<char>* login, std::vector<char>* accounts) {
  return g_serverThere && KrQueryKitFindTradeServer(kind, server, login, accounts);
}

SYSTEMTIME g_clock;
void FixedClock(SYSTEMTIME* now) { *now = g_clock; }

struct Alert {
  std::string contract, text;
  bool operator==(const Alert& o) const { return contract == o.contract && text == o.text; }
};
std::ostream& operator<<(std::ostream& os, const Alert& a) { return os << a.contract << ":" << a.text; }

class RiskNoticeBoardTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "RiskNoticeBoard\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, KR_Init());
    g_serverThere = true;
  }
  void TearDown() override {
    KR_BindQueryKitLayers();
    KrTradeWindowTest::TearDown();
  }

  // Flags contracts on the peer (contract, its four status characters) and waits until QuoteStore holds the
  // new basic information: the code lists are renewed and the option market announces a reset.
  bool Flag(const std::vector<std::pair<const char*, const char*>>& flags) {
    for (const auto& f : flags)
      if (KR_PeerSetOptionStatus(f.first, f.second, 0, 0, 0) < 0) return false;
    const int reset[3] = {6, 0, 0};
    if (KR_PeerPushMarketRows(3002, reinterpret_cast<const char*>(reset), 1, 12) < 1) return false;
    return PumpUntil([&] {
      const std::vector<KRMD_struOptionBasicInfo> b = OptionBasics();
      for (const auto& f : flags) {
        auto it = std::find_if(b.begin(), b.end(), [&](const KRMD_struOptionBasicInfo& r) {
          return std::strncmp(r.szOptionCode, f.first, 16) == 0;
        });
        if (it == b.end() || std::memcmp(it->arrcStatus + 1, f.second, 4) != 0) return false;
      }
      return true;
    }, 30000);
  }
  CKRDialog_CallRiskPointOut* Open() {
    RECT rc = {0, 0, 0, 0};
    if (KR_ActivaWnd(0, 50000, 50004, rc) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 50000, 50004, w) != 0) return nullptr;
    return dynamic_cast<CKRDialog_CallRiskPointOut*>(w);
  }
  static std::vector<Alert> Shown(CKRWnd_RiskPointOut* pane) {
    char* rows = nullptr;
    int n = 0;
    pane->List().GetListDataPiont(rows, n);
    std::vector<Alert> out;
    for (int i = 0; rows && i < n; ++i) {
      const KrRiskAlertRow* r = reinterpret_cast<const KrRiskAlertRow*>(rows) + i;
      out.push_back({std::string(r->szContractNo, strnlen(r->szContractNo, 16)), std::string(r->szText, strnlen(r->szText, 64))});
    }
    return out;
  }
  static bool Has(const std::vector<Alert>& v, const Alert& a) { return std::find(v.begin(), v.end(), a) != v.end(); }
  static void Choose(CKRDialog_CallRiskPointOut* dlg, int id) {
    dlg->CheckRadioButton(KR_IDC_RISK_FIRSTKIND, KR_IDC_RISK_LASTKIND, id);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, id));
  }
  // Position passes, as timer 10005 runs them but one every 200 ms, until what is wanted holds (at most ms);
  // what the last pass posted to the list is handled before it returns. Whether it holds.
  template <class F>
  bool PassUntil(CKRWnd_RiskPointOut* pane, F wanted, DWORD ms = 20000) {
    ULONGLONG next = 0;
    const bool held = PumpUntil([&] {
      if (wanted()) return true;
      if (GetTickCount64() >= next) {
        pane->PostMessage(WM_TIMER, CKRWnd_RiskPointOut::kTimerPosition, 0);
        next = GetTickCount64() + 200;
      }
      return false;
    }, ms);
    PumpFor(0);
    return held && wanted();
  }
};

TEST(RiskNoticeBoardEntry, RegitWndGivesTheHostsClassAndTemplate) {
  HMODULE lib = ::GetModuleHandleA("RiskNoticeBoard.dll");
  ASSERT_NE(nullptr, lib);
  KR_PFN_RegitWnd regit = KR_GetEntry<KR_PFN_RegitWnd>(lib, KR_ENTRY_REGITWND);
  ASSERT_NE(nullptr, regit);
  CRuntimeClass* cls = nullptr;
  HMODULE module = nullptr;
  UINT templateId = 0;
  EXPECT_EQ(0, regit(&cls, &module, &templateId));
  EXPECT_EQ(RUNTIME_CLASS(CKRDialog_CallRiskPointOut), cls);
  EXPECT_EQ(lib, module);
  EXPECT_EQ(8000u, templateId);
}

TEST(RiskNoticeBoardDays, RemainingDaysFromTheLocalDate) {
  g_clock = {};
  g_clock.wYear = 2027;
  g_clock.wMonth = 1;
  g_clock.wDay = 20;
  g_clock.wHour = 0;
  g_clock.wMinute = 30;  // the UTC date is the day before here
  KR_ClockHookFun old = KRComBaseTool_SetClockHook(&FixedClock);
  EXPECT_EQ(20270120, CKRWnd_RiskPointOut::Today());
  EXPECT_EQ(0, CKRWnd_RiskPointOut::GetRemainDays(20270120));
  EXPECT_EQ(7, CKRWnd_RiskPointOut::GetRemainDays(20270127));
  EXPECT_EQ(-1, CKRWnd_RiskPointOut::GetRemainDays(20270119));
  EXPECT_EQ(0, CKRWnd_RiskPointOut::GetRemainDays(0));
  EXPECT_EQ(0, CKRWnd_RiskPointOut::GetRemainDays(20270231));
  KRComBaseTool_SetClockHook(old);
}

TEST_F(RiskNoticeBoardTest, AlertsOfContractsPositionsAndAssignmentsByKind) {
  // 10000001 suspended and near expiry; 10000005 adjusted; 10000007 listed, 10000008 delisted today; the
  // account's long call 10000009 and short put 10000012 near expiry. 10000005's exercise date is past.
  ASSERT_GT(KR_PeerSetOptionStatus("10000005", "0010", 20200102, 20200103, 0), 0);
  ASSERT_TRUE(Flag({{"10000001", "1100"}, {"10000005", "0010"}, {"10000007", "000A"}, {"10000008", "000D"},
                    {"10000009", "0100"}, {"10000012", "0100"}}));
  uint32_t strike = 0;
  for (const KRMD_struOptionBasicInfo& b : OptionBasics())
    if (std::strncmp(b.szOptionCode, "10000009", 16) == 0) strike = b.nExercisePrice;
  ASSERT_GT(strike, 0u);
  ASSERT_EQ(0, peer_.SetPrice("510050", (long long)strike + 1000));

  CKRDialog_CallRiskPointOut* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  MINMAXINFO mmi = {};
  dlg->SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  // At least 600 x 200, and as wide as the kinds' row needs (ResizableWindowsTest sizes it there).
  EXPECT_GE(mmi.ptMinTrackSize.x, 600);
  EXPECT_EQ(200, mmi.ptMinTrackSize.y);
  CKRWnd_RiskPointOut* pane = &dlg->Pane();
  EXPECT_EQ(pane->m_hWnd, KR_RiskNoticePane());
  CRect pr;
  pane->GetWindowRect(&pr);
  dlg->ScreenToClient(&pr);
  EXPECT_EQ(CPoint(1, 30), pr.TopLeft());
  CKR_ListQueryTrade& list = pane->List();
  EXPECT_TRUE(list.IsContractEdition());
  EXPECT_EQ(4, list.GetPaneKind());
  MSG esc = {dlg->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_TRUE(dlg->PreTranslateMessage(&esc));

  // The basic alerts in the records' order; a suspended contract near expiry gives two rows.
  const Alert suspended{"10000001", "停牌"}, nearExpiry{"10000001", "距离到期日小于等于10"},
      adjusted{"10000005", "最近10天内调整（除权、除息）过的合约"}, listed{"10000007", "当日加挂合约"},
      delisted{"10000008", "当日摘牌的期权合约"}, shortExpiry{"10000012", "义务仓合约到期"},
      longInMoney{"10000009", "实值权利仓合约到期"}, assigned{"10000012", "义务仓合约权指派通知"};
  ASSERT_TRUE(PumpUntil([&] { return Has(Shown(pane), delisted); }, 15000));
  std::vector<Alert> all = Shown(pane);
  ASSERT_GE(all.size(), 5u);
  EXPECT_EQ((std::vector<Alert>{suspended, nearExpiry, adjusted, listed, delisted}), std::vector<Alert>(all.begin(), all.begin() + 5));
  // The cells of the edition: type, dates, remaining days (a past exercise date shows "0日").
  const int days = CKRWnd_RiskPointOut::GetRemainDays(pane->Alerts()[0].nExpireDate);
  EXPECT_EQ("认购", std::string(list.GetCellText(0, 4)));
  EXPECT_EQ(std::to_string(days) + "日", std::string(list.GetCellText(0, 6)));
  EXPECT_EQ("0日", std::string(list.GetCellText(2, 6)));
  EXPECT_EQ("2020年1月3日", std::string(list.GetCellText(2, 7)));
  EXPECT_EQ("认沽", std::string(list.GetCellText(4, 4)));

  // The positions: the short put "义务仓合约到期"; the long call, the underlying above its strike, "实值".
  ASSERT_TRUE(PassUntil(pane, [&] { return Has(Shown(pane), longInMoney) && Has(Shown(pane), shortExpiry); }))
      << ::testing::PrintToString(Shown(pane));
  EXPECT_GE(pane->Subscriptions(), 1);
  ASSERT_EQ(1u, pane->Subscribed().size());
  EXPECT_STREQ("510050", pane->Subscribed()[0].szCode);

  // "停牌" only the suspended row.
  Choose(dlg, 3004);
  ASSERT_TRUE(PumpUntil([&] { return pane->CurrentKind() == WM_USER + 103; }, 5000));
  EXPECT_EQ(std::vector<Alert>{suspended}, Shown(pane));
  Choose(dlg, 3007);
  ASSERT_TRUE(PumpUntil([&] { return pane->CurrentKind() == WM_USER + 106; }, 5000));
  EXPECT_EQ((std::vector<Alert>{longInMoney, shortExpiry}), Shown(pane));  // in the positions' order

  // An assignment set on the peer is listed after the next query, and stays through position passes.
  CKROptionAnsFun0308 row;
  std::memset(&row, 0, sizeof row);
  std::strcpy(row.szContractCode, "10000012");
  std::strcpy(row.szContractTradeCode, "510050P2701M");
  row.cPositionSide = '1';
  row.nDate = 20270127;
  ASSERT_TRUE(peer_.SetExerciseAssignments("10000003", &row, 1));
  const int answers = pane->AssignmentAnswers();
  pane->PostMessage(WM_TIMER, CKRWnd_RiskPointOut::kTimerAssign, 0);
  ASSERT_TRUE(PumpUntil([&] { return pane->AssignmentAnswers() > answers && Has(Shown(pane), assigned); }, 15000));
  const int passes = pane->PositionPasses();
  ASSERT_TRUE(PassUntil(pane, [&] { return pane->PositionPasses() >= passes + 2; }));
  PumpFor(100);  // the list, as the passes left it, must stay
  EXPECT_EQ((std::vector<Alert>{longInMoney, shortExpiry, assigned}), Shown(pane));

  // "调整提醒": a position pass leaves the list alone; a new load of the basic information shows all alerts.
  Choose(dlg, 3003);
  ASSERT_TRUE(PumpUntil([&] { return pane->CurrentKind() == WM_USER + 102; }, 5000));
  EXPECT_EQ(std::vector<Alert>{adjusted}, Shown(pane));
  const int shows = pane->KindShows(), passes2 = pane->PositionPasses();
  ASSERT_TRUE(PassUntil(pane, [&] { return pane->PositionPasses() > passes2; }));
  PumpFor(200);  // time for a new show of the list, which must not come
  EXPECT_EQ(shows, pane->KindShows());
  EXPECT_EQ(WM_USER + 102, pane->CurrentKind());
  const int loads = pane->BasicLoads();
  pane->ShowWindow(SW_HIDE);
  pane->ShowWindow(SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return pane->BasicLoads() > loads && pane->CurrentKind() == WM_USER + 100; }, 5000));
  EXPECT_EQ(BST_CHECKED, dlg->IsDlgButtonChecked(3003));
  EXPECT_TRUE(Has(Shown(pane), adjusted) && Has(Shown(pane), suspended));

  // "刷新" from the menu: for "停牌" the selection again, for "全部提示" a new query and a new load.
  Choose(dlg, 3004);
  ASSERT_TRUE(PumpUntil([&] { return pane->CurrentKind() == WM_USER + 103; }, 5000));
  int requests = pane->AssignmentRequests(), loads2 = pane->BasicLoads(), shows2 = pane->KindShows();
  AnswerMenu(32501);
  RightClick(list.m_hWnd, 200, 40);
  ASSERT_TRUE(PumpUntil([&] { return pane->KindShows() > shows2; }, 5000));
  EXPECT_EQ(requests, pane->AssignmentRequests());
  EXPECT_EQ(loads2, pane->BasicLoads());
  EXPECT_EQ(std::vector<Alert>{suspended}, Shown(pane));
  Choose(dlg, 3001);
  ASSERT_TRUE(PumpUntil([&] { return pane->CurrentKind() == WM_USER + 100; }, 5000));
  const long peerQueries = peer_.CountOf(140308);
  AnswerMenu(32501);
  RightClick(list.m_hWnd, 200, 40);
  ASSERT_TRUE(PumpUntil([&] { return pane->AssignmentRequests() > requests && pane->BasicLoads() > loads2; }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140308) >= peerQueries + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return Has(Shown(pane), assigned) && Has(Shown(pane), delisted); }, 15000));
  PumpFor(100);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(dlg->m_hWnd, ShotPath("risknoticeboard_alerts.png").c_str()));
}

TEST_F(RiskNoticeBoardTest, NoRequestWithoutTheServerAndNoMoneynessWithoutTheStockLink) {
  EXPECT_EQ(-1, KR_PeerSetOptionStatus("99999999", "1000", 0, 0, 0)) << "no such contract";
  EXPECT_EQ(-1, KR_PeerSetOptionStatus("510050", "1000", 0, 0, 0)) << "not an option";
  EXPECT_EQ(-1, KR_PeerSetOptionStatus("10000010", "10", 0, 0, 0)) << "four characters";
  ASSERT_TRUE(Flag({{"10000010", "0100"}}));
  // A long put near expiry (bought at the ask).
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote("10000010", &q));
  ASSERT_TRUE(PlaceOptionOrder("10000010", 1, '0', 1, q.ask));
  // No stock market link.
  KR_RADorivuEndServer(stockMarket_);
  stockMarket_ = -1;
  // No option trade server.
  g_serverThere = false;
  KR_BindQueryKit({&FindServerWhenThere, &KrQueryKitFirstDefaultParam});

  const long before = peer_.CountOf(140308);
  CKRDialog_CallRiskPointOut* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_RiskPointOut* pane = &dlg->Pane();
  ASSERT_TRUE(PumpUntil([&] { return pane->BasicLoads() >= 1; }, 15000));
  pane->PostMessage(WM_TIMER, CKRWnd_RiskPointOut::kTimerAssign, 0);
  pane->PostMessage(WM_TIMER, CKRWnd_RiskPointOut::kTimerPosition, 0);
  // The option server is up at the peer; only the pane is told there is none.
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind a request that must not come";
  EXPECT_EQ(before, peer_.CountOf(140308));
  EXPECT_EQ(0, pane->AssignmentRequests());
  EXPECT_EQ(-1, pane->StockMarket());

  // The server comes: the long put is listed, not in the money, and nothing was subscribed.
  g_serverThere = true;
  const Alert longPut{"10000010", "权利仓合约到期"};
  ASSERT_TRUE(PassUntil(pane, [&] { return Has(Shown(pane), longPut); })) << ::testing::PrintToString(Shown(pane));
  EXPECT_FALSE(Has(Shown(pane), Alert{"10000010", "实值权利仓合约到期"}));
  EXPECT_EQ(0, pane->Subscriptions());
  pane->PostMessage(WM_TIMER, CKRWnd_RiskPointOut::kTimerAssign, 0);
  EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140308) >= before + 1; }, 15000));
}

// A switch of site ends both market servers the pane found when it opened: it takes the new ones by itself, the
// underlying's quote is asked of the new stock server and the moneyness of the long call is read there.
TEST_F(RiskNoticeBoardTest, AfterASwitchOfSiteTheUnderlyingsQuoteIsAskedOfTheNewServer) {
  ASSERT_TRUE(Flag({{"10000009", "0100"}}));
  KRMD_struOptionBasicInfo call = {};
  for (const KRMD_struOptionBasicInfo& b : OptionBasics())
    if (std::strncmp(b.szOptionCode, "10000009", 16) == 0) call = b;
  ASSERT_GT(call.nExercisePrice, 0u);
  ASSERT_EQ(0, peer_.SetPrice("510050", (long long)call.nExercisePrice + 1000));
  CKRDialog_CallRiskPointOut* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_RiskPointOut* pane = &dlg->Pane();
  const Alert longInMoney{"10000009", "实值权利仓合约到期"};
  ASSERT_TRUE(PassUntil(pane, [&] { return Has(Shown(pane), longInMoney); })) << ::testing::PrintToString(Shown(pane));
  ASSERT_EQ(stockMarket_, pane->StockMarket());
  ASSERT_EQ(1u, pane->Subscribed().size());
  CKRDCM_struStockMarketCode code = pane->Subscribed()[0];
  const int subscriptions = pane->Subscriptions();

  const int oldOption = optionMarket_, oldStock = stockMarket_;
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_STOCK));
  ASSERT_NE(oldOption, optionMarket_);
  ASSERT_NE(oldStock, stockMarket_);
  ASSERT_TRUE(PassUntil(pane, [&] {
    if (pane->OptionMarket() != optionMarket_ || pane->StockMarket() != stockMarket_) return false;
    char* rows = nullptr;
    int n = 0;
    const bool held = KR_RADorivuGetMaintianData(stockMarket_, 1101, rows, n, 0, reinterpret_cast<char*>(&code), 1,
                                                 (KR_ENUM_TICKDATA)0) == 0 && rows && n > 0;
    delete[] rows;
    return held;
  })) << "the pane holds the new servers and the new stock server the underlying's quote";
  EXPECT_GT(pane->Subscriptions(), subscriptions);
  EXPECT_EQ(1, pane->IsInTheMoney(call)) << "read from the new stock server";
}

}  // namespace
