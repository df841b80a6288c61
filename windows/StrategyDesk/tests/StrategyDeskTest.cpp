// The strategy window opened by key through the hub against the peer's 510050 (market 6) and 510300
// (listed on market 7) chains: filling itself, the eight kinds with their rows, texts and graphs, months
// and selections that match nothing, the quantity edit, the risk refresh after a price move, the pages,
// the closing reports in the tip; orders: hand opens of one- and two-leg kinds
// through the confirmation, fills, cancels and chases in the manage page, monitoring with its worker,
// automatic closing, the exit with the threads running. Screenshots of the pages and dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "KrComboHoldings.h"
#include "KrLegBook.h"
#include "KrPeerMarket.h"
#include "KrPlaybookStore.h"
#include "KrPostedHeads.h"
#include "KrStrategyDesk.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "KrWindowHubHost.h"

namespace {

using krstrategy::Field;

const char kUnderlyings[] = "510050:50ETF:25000:500:6;510300:300ETF:40000:1000:7";

std::string Text(CWnd& w) {
  CString s;
  w.GetWindowText(s);
  return static_cast<LPCSTR>(s);
}

// The leg book's log of one side of a position, a line per row, each after its time when times is set.
std::vector<std::string> SideLog(__int64 id, COMBPOS side, bool times = false) {
  std::vector<std::string> lines;
  __KR_TradeInfo_Log* rows = nullptr;
  int n = 0;
  OnGetArbCombData(id, side, rows, n);
  for (int i = 0; rows && i < n; ++i)
    lines.push_back((times ? std::to_string(rows[i].nTime) + " " : std::string()) + Field(rows[i].szText, 256));
  delete[] rows;
  return lines;
}

class StrategyDeskTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "StrategyDesk\n"; }
  bool UsesLegBook() override { return true; }
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    std::snprintf(cfg.underlyings, sizeof cfg.underlyings, "%s", kUnderlyings);
  }
  void SetUp() override {
    CKRWnd_StrategyMonitor::SetMonitorPeriodForTest(100);
    CKRWnd_ComboHoldings::SetWorkerPeriodForTest(100);
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    KR_PlaybookStoreTestReset();  // this test's market server is new
    KR_StrategyDeskContext().Reset();
    ASSERT_EQ(0, KR_Init());
  }
  void TearDown() override {
    CloseHubWindows(40000, 40004);
    KR_StrategyDeskContext().Reset();
    KR_ComboHoldingsContext().monitored.Clear();
    KrTradeWindowTest::TearDown();
    CKRWnd_StrategyMonitor::SetMonitorPeriodForTest(1500);
    CKRWnd_ComboHoldings::SetWorkerPeriodForTest(1500);
  }

  // Opens the window through the hub; with `filled`, waits for rows and the graph of row 0.
  CKRDialog_CallStrategy* Open(bool filled = true) {
    if (KR_ActivaWnd(0, 40000, 40004, RECT{0, 0, 1240, 760}) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 40004, w) != 0) return nullptr;
    auto* f = dynamic_cast<CKRDialog_CallStrategy*>(w);
    if (!f || !f->Main()) return nullptr;
    f->MoveWindow(0, 0, 1240, 760);
    frame_ = f;
    if (filled && !PumpUntil([&] {
          return Monitor().RowCount() > 0 && Monitor().m_plot.PointCount() > 0 && Monitor().IsWindowVisible();
        }, 20000))
      return nullptr;
    return f;
  }
  CKRWnd_Strategy& Main() { return *frame_->Main(); }
  CKRWnd_StrategyMonitor& Monitor() { return Main().m_monitor; }
  CKR_ListStrategyMonitor& Grid() { return Monitor().m_grid; }
  static StrategyDeskContext& Context() { return KR_StrategyDeskContext(); }

  // Presses the kind button and waits for the rows and graph of that strategy.
  bool PressKind(int kind) {
    CKRDialog_StrategyMonitor& panel = Monitor().m_kinds;
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(CKRDialog_StrategyMonitor::ButtonId(kind), BN_CLICKED),
                      reinterpret_cast<LPARAM>(panel.Button(kind)->m_hWnd));
    return PumpUntil([&] {
      return Monitor().RowCount() > 0 && Context().strategyId == kind && Monitor().m_plot.StrategyId() == kind &&
             Monitor().m_plot.PointCount() > 0 && Grid().GetRecordCount() == Monitor().RowCount();
    }, 10000);
  }
  // The curve PlaybookStore gives for the legs of row r as the window finds them.
  std::vector<KR_struPolicyPoint> CurveOfRow(int r) {
    const StrategyDeskContext& c = Context();
    auto legs = krstrategy::LegsOfRow(Monitor().Rows(), Monitor().RowCount(), r, c.BasicRows(), c.basicCount,
                                      static_cast<LPCSTR>(c.underlying), static_cast<LPCSTR>(c.month));
    char* pts = nullptr;
    int count = 0;
    std::vector<KR_struPolicyPoint> out;
    if (OnGetPolicyData(c.strategyId, reinterpret_cast<char*>(legs.data()), 6, pts, count, 0) == 0 && pts)
      out.assign(reinterpret_cast<KR_struPolicyPoint*>(pts), reinterpret_cast<KR_struPolicyPoint*>(pts) + count);
    delete[] pts;
    return out;
  }
  bool GraphIsRow(int r) {
    auto c = CurveOfRow(r);
    const CPayoffPlotic& p = Monitor().m_plot;
    return !c.empty() && p.PointCount() == int(c.size()) && std::memcmp(p.Points(), c.data(), c.size() * sizeof c[0]) == 0;
  }
  static std::string Shot(const char* name) {
    const std::string dir = ShotPath("StrategyDesk");
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return KrPathJoin(dir, name);
  }
  void Select(CKRComboBox& cb, int index, int id) {
    cb.SetCurSel(index);
    Main().m_choice.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(cb.m_hWnd));
  }
  std::vector<std::string> RowCodes() {
    std::vector<std::string> out;
    for (int i = 0; i < Monitor().RowCount(); ++i)
      out.push_back(Field(Monitor().Rows()[i].arrLeg[0].szTradeCode, 24) + "/" +
                    Field(Monitor().Rows()[i].arrLeg[1].szTradeCode, 24));
    return out;
  }

  CKRDialog_CallStrategy* frame_ = nullptr;
};

TEST_F(StrategyDeskTest, OpensByKeyFillsItselfSwitchesPagesAndReportsCloses) {
  // The context has nothing cached and the peer holds its 1032 answers: a fresh market server (QuoteStore's
  // maintained 1032 is per server) cannot give the window any basic information.
  KR_PeerHoldMarket(1032, 1);
  const int held = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_OPTION);
  ASSERT_GT(held, 0);
  KR_RADorivuEndServer(optionMarket_);
  optionMarket_ = held;
  KR_PlaybookStoreTestReset();
  ASSERT_NE(nullptr, Open(false));
  PumpUntil([] { return false; }, 1200);  // several loading ticks with nothing to load
  EXPECT_EQ(0, Monitor().RowCount());
  EXPECT_EQ(0, Main().m_choice.m_cbUnderlying.GetCount());
  EXPECT_EQ(0, Monitor().m_plot.PointCount());
  EXPECT_EQ(nullptr, Context().basics);
  // The answer comes, and the page's risk refresh reads the basic information into the library's context
  // before the window's loading tick does (the order the two timers may take on a busy machine): the next tick
  // still fills the window. The test gives the loading ticks itself from here.
  Main().KillTimer(KR_STRATEGY_LOAD_TIMER);
  KR_PeerHoldMarket(1032, 0);
  ASSERT_GE(KR_PeerReleaseMarket(1032), 1);
  ASSERT_TRUE(PumpUntil([&] { return Held(held, 1032) > 0; }, 20000)) << "the released basic information";
  Monitor().SendMessage(WM_TIMER, KR_STRATEGY_RISK_TIMER);
  ASSERT_NE(nullptr, Context().basics) << "read by the risk refresh";
  EXPECT_EQ(0, Monitor().RowCount());
  Main().SendMessage(WM_TIMER, KR_STRATEGY_LOAD_TIMER);
  EXPECT_GT(Monitor().RowCount(), 0) << "filled by the next loading tick";
  ASSERT_TRUE(PumpUntil([&] { return Monitor().RowCount() > 0 && Monitor().m_plot.PointCount() > 0; }, 45000))
      << "filled without user action";
  CKRDialog_Choice& bar = Main().m_choice;
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  const std::vector<std::string> names = krstrategy::Underlyings(basics.data(), int(basics.size()));
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ(names, bar.m_underlyings);
  EXPECT_EQ(4u, bar.m_months.size());
  EXPECT_EQ(names[0], std::string(static_cast<LPCSTR>(Context().underlying)));
  EXPECT_EQ(bar.m_months[0], std::string(static_cast<LPCSTR>(Context().month)));
  EXPECT_EQ(1, Context().strategyId);
  EXPECT_EQ(1, bar.m_cbM.GetCount()) << "the hidden \"  M  \" choice";
  // Every row of the 510050 chain in the first month; the graph is row 0's, asked on market 6.
  for (const std::string& c : RowCodes()) EXPECT_EQ(0u, c.find("510050C" + bar.m_months[0])) << c;
  EXPECT_TRUE(GraphIsRow(0));
  EXPECT_EQ(6, Monitor().m_plot.Market());
  EXPECT_EQ(1, Monitor().m_plot.StrategyId());
  // The quote requests: 1105 sent last for the code table's records, from the page, dated now.
  const __KR_ReqHead_Normal& h = Monitor().m_lastHead;
  EXPECT_EQ(1105, h.nFunNo);
  EXPECT_EQ(int(Monitor().CodeTableRows().size()), h.nItemCount[0]);
  EXPECT_EQ(HandleToLong(Monitor().m_hWnd), h.nWnd);
  EXPECT_EQ(KrTestClock::Today(), h.nDate) << "the fixture's clock, which no midnight turns";
  EXPECT_EQ(1104, bar.LastHead().nFunNo) << "the bar asks the underlying's options";
  EXPECT_GT(bar.LastHead().nItemCount[0], 0);
  // The pages, the frame's minimum size, the position list's selection and the closing reports.
  {
  CCoolTabCtrl& tab = Main().m_tab;
  ASSERT_EQ(2, tab.GetPageCount());
  EXPECT_TRUE(PumpUntil([&] { tab.RedrawWindow(); return tab.ShownCaption(1) == "策略管理"; }));
  auto press = [&](int page) {
    const RECT r = tab.GetItem(page)->rc;
    tab.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  };
  press(1);
  ASSERT_TRUE(PumpUntil([&] { return Main().m_manage.IsWindowVisible() && !Main().m_choice.IsWindowVisible(); }));
  EXPECT_FALSE(Monitor().IsWindowVisible());
  // A position selected in the list reaches the detail view through the page.
  __KR_ArbPositionHead* created = nullptr;
  ASSERT_EQ(0, OnCreateArb(1, created));
  const long long id = created->nId;
  const int date = created->nCreateDate;
  delete created;
  Main().m_manage.PostMessage(WM_KR_POSITIONINFO, 1, static_cast<LPARAM>(krcombo::Low32(id)));
  ASSERT_TRUE(PumpUntil([&] { return Main().m_manage.m_ledger.PositionId() == krcombo::Low32(id); }));
  PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(SaveScreenshot(frame_->m_hWnd, Shot("manage.png").c_str()));
  press(0);
  ASSERT_TRUE(PumpUntil([&] { return Monitor().IsWindowVisible() && Main().m_choice.IsWindowVisible(); }));
  EXPECT_FALSE(Main().m_manage.IsWindowVisible());
  // The frame refuses to be made smaller than 600 x 200.
  MINMAXINFO mmi{};
  frame_->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(600, mmi.ptMinTrackSize.x);
  EXPECT_EQ(200, mmi.ptMinTrackSize.y);
  // Closing reports in the tip.
  char number[64];
  std::snprintf(number, sizeof number, "%d-%ld", date, static_cast<long>(krcombo::Low32(id)));
  struct Case {
    LPARAM result;
    std::string text;
  } cases[] = {{0, std::string("触发自动平仓，策略编号：") + number},
               {-1, "平仓已完成"},
               {-2, "已经进行平仓操作，不能再进行平仓操作"},
               {-3, std::string("触发自动平仓，但平仓委托未能发出，策略编号：") + number}};
  for (const Case& k : cases) {
    Main().PostMessage(WM_KR_POSITIONINFO, static_cast<WPARAM>(krcombo::Low32(id)), k.result);
    ASSERT_TRUE(PumpUntil([&] { return std::string(static_cast<LPCSTR>(Monitor().m_tip.Text())) == k.text; })) << k.text;
    EXPECT_TRUE(Monitor().m_tip.IsShown());
    EXPECT_EQ(CString("平仓"), Monitor().m_tip.m_strTitle);
  }
  // The tip sits in the corner of the work area; closing it hides it.
  RECT work, tip;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  Monitor().m_tip.GetWindowRect(&tip);
  EXPECT_GE(work.right, tip.right);
  EXPECT_LE(work.right - 40, tip.right);
  EXPECT_TRUE(SaveScreenshot(Monitor().m_tip.m_hWnd, Shot("tip.png").c_str()));
  Monitor().m_tip.SendMessage(WM_CLOSE);
  EXPECT_FALSE(Monitor().m_tip.IsShown());
  EXPECT_FALSE(Monitor().m_tip.IsWindowVisible());
  // A report of a position that is not there shows nothing.
  Monitor().m_tip.m_strTitle = "x";
  Main().SendMessage(WM_KR_POSITIONINFO, 0x7FFFFFF0, 0);
  EXPECT_FALSE(Monitor().m_tip.IsShown());
  }
}

// A stock server the market layer makes after the desk looked (a site the login could not reach, reached on the
// frame's later pass) is taken on the next look, the option server and what was read from it kept.
TEST_F(StrategyDeskTest, AStockServerMadeLaterIsTakenOnTheNextLook) {
  ASSERT_EQ(0, KR_RADorivuEndServer(stockMarket_));
  stockMarket_ = -1;
  StrategyDeskContext& c = Context();
  ASSERT_TRUE(c.FindMarketServers());
  c.LoadCodes();
  ASSERT_NE(nullptr, c.codes) << "the option code list read";
  const int option = c.optionMarketServer;
  EXPECT_EQ(optionMarket_, option);
  EXPECT_LE(c.stockMarketServer, 0) << "no stock server yet";

  stockMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_STOCK);
  ASSERT_GT(stockMarket_, 0);
  ASSERT_TRUE(c.FindMarketServers());
  EXPECT_EQ(stockMarket_, c.stockMarketServer);
  EXPECT_EQ(option, c.optionMarketServer);
  EXPECT_NE(nullptr, c.codes) << "the option lists kept";
}

TEST_F(StrategyDeskTest, EachKindGivesItsRowsTextsAndGraph) {
  ASSERT_NE(nullptr, Open());
  const char* selected[8] = {"42.png", "12.png", "22.png", "32.png", "72.png", "82.png", "52.png", "62.png"};
  const KR_struPolicyInfo* catalogue = reinterpret_cast<const KR_struPolicyInfo*>(Context().catalogue);
  ASSERT_NE(nullptr, catalogue);
  for (int kind : {2, 3, 4, 5, 6, 7, 8, 1}) {
    ASSERT_TRUE(PressKind(kind)) << "kind " << kind;
    SCOPED_TRACE(kind);
    EXPECT_EQ(krstrategy::RowHeightOf(kind), Grid().GetRowHeight(1));
    EXPECT_TRUE(GraphIsRow(0));
    CKRDialog_StrategyMonitor& panel = Monitor().m_kinds;
    EXPECT_EQ(Field(catalogue[kind - 1].szName, 128), Text(panel.m_stName));
    EXPECT_EQ("》" + Field(catalogue[kind - 1].szOutlook, 126), Text(panel.m_stOutlook));
    EXPECT_EQ(std::string(selected[kind - 1]), std::string(static_cast<LPCSTR>(panel.Button(kind)->m_strImageFile)));
    for (int other = 1; other <= 8; ++other)
      if (other != kind) {
        EXPECT_STRNE(selected[other - 1], panel.Button(other)->m_strImageFile);
      }
    // Rows of the kind: two legs from 5 on, every row's market from its underlying's code.
    for (int i = 0; i < Monitor().RowCount(); ++i) {
      const KR_struPolicyCode& r = Monitor().Rows()[i];
      EXPECT_EQ(kind >= 5, r.arrLeg[1].szTradeCode[0] != 0) << i;
      EXPECT_EQ(6, r.nMarketType) << i;
    }
    EXPECT_EQ(krstrategy::GainText(Monitor().Rows()[0].dMaxProfit), Text(panel.m_stGain));
    EXPECT_EQ(krstrategy::LossText(Monitor().Rows()[0].dMaxLoss), Text(panel.m_stLoss));
    if (kind == 1 || kind == 6) {
      Grid().RedrawWindow();
      PumpUntil([] { return false; }, 150);
      EXPECT_TRUE(SaveScreenshot(frame_->m_hWnd, Shot(kind == 1 ? "monitor-one-leg.png" : "monitor-two-leg.png").c_str()));
    }
  }
  // The figures of a two-leg row as its cells show them.
  ASSERT_TRUE(PressKind(7));
  const KR_struPolicyCode row0 = Monitor().Rows()[0];
  CString text;
  ASSERT_TRUE(Grid().FigureText(9, reinterpret_cast<const char*>(&row0), text));
  EXPECT_EQ(CString([&] { char b[32]; std::snprintf(b, sizeof b, "%.4f", krstrategy::GreekFigure(row0, 9)); return std::string(b); }().c_str()), text);
  ASSERT_TRUE(Grid().FigureText(7, reinterpret_cast<const char*>(&row0), text));
  EXPECT_EQ(krstrategy::LimitText(row0.dMaxProfit), std::string(static_cast<LPCSTR>(text)));
  // The current kind's button again: nothing is reloaded.
  PumpUntil([] { return false; }, 100);
  const long reloads = Monitor().m_nReloads;
  Monitor().m_kinds.SendMessage(WM_COMMAND, MAKEWPARAM(CKRDialog_StrategyMonitor::ButtonId(7), BN_CLICKED), 0);
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(reloads, Monitor().m_nReloads);
  EXPECT_EQ(7, Context().strategyId);
}

// The account holds five short puts of one contract and nothing else short: the peer's margin of the account
// is five times its margin for that contract.
class StrategyMarginTest : public StrategyDeskTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    StrategyDeskTest::ConfigurePeer(cfg);
    SetHoldings(cfg, "10000003", {{"10000012", '1', 5, 700}});
  }
};

// The short strategies (卖put, 卖call) show the margin the peer charges: for the contract the peer holds short,
// the row's 所需保证金 is its quantity times the peer's margin of one contract, and no short row shows 0.
TEST_F(StrategyMarginTest, AShortStrategysMarginIsThePeersMarginForTheContract) {
  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks("10000003", &books));
  ASSERT_GT(books.margin, 0);
  const double each = books.margin / 5;  // the peer's margin of one short 10000012
  std::string putTrade;
  for (const KRMD_struOptionBasicInfo& b : OptionBasics())
    if (Field(b.szOptionCode, 16) == "10000012") putTrade = Field(b.szTradeCode, 24);
  ASSERT_FALSE(putTrade.empty());
  ASSERT_NE(nullptr, Open());
  bool seen = false;
  for (int kind : {2, 4}) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(PressKind(kind));
    for (int i = 0; i < Monitor().RowCount(); ++i) {
      const KR_struPolicyCode& r = Monitor().Rows()[i];
      EXPECT_GT(r.dMargin, 0) << Field(r.arrLeg[0].szTradeCode, 24) << " shows 所需保证金 0.00";
      if (Field(r.arrLeg[0].szTradeCode, 24) != putTrade) continue;
      seen = true;
      EXPECT_DOUBLE_EQ(double(r.iQuantity) * each, r.dMargin) << "the record the 所需保证金 cell shows";
    }
  }
  EXPECT_TRUE(seen) << "the short put " << putTrade << " is a row of 卖put";
}

TEST_F(StrategyDeskTest, MonthsUnderlyingsAndASelectionMatchingNothing) {
  ASSERT_NE(nullptr, Open());
  CKRDialog_Choice& bar = Main().m_choice;
  // A new month replaces the rows.
  Select(bar.m_cbMonth, 1, KR_IDC_CHOICE_MONTH);
  ASSERT_TRUE(PumpUntil([&] {
    auto codes = RowCodes();
    return !codes.empty() && codes[0].find("510050C" + bar.m_months[1]) == 0 && GraphIsRow(0);
  }, 10000));
  for (const std::string& c : RowCodes()) EXPECT_EQ(0u, c.find("510050C" + bar.m_months[1])) << c;
  // The other underlying: its rows carry market 6 by the code "51...", though the peer lists it on 7.
  Select(bar.m_cbUnderlying, 1, KR_IDC_CHOICE_UNDERLYING);
  ASSERT_TRUE(PumpUntil([&] {
    auto codes = RowCodes();
    return !codes.empty() && codes[0].find("510300C") == 0;
  }, 10000));
  for (int i = 0; i < Monitor().RowCount(); ++i) EXPECT_EQ(6, Monitor().Rows()[i].nMarketType);
  EXPECT_EQ(6, Monitor().m_plot.Market());
  // A month none of the records has: rows and graph stay.
  const std::vector<std::string> before = RowCodes();
  const int points = Monitor().m_plot.PointCount();
  const std::vector<KR_struPolicyPoint> curve(Monitor().m_plot.Points(), Monitor().m_plot.Points() + points);
  Context().month = "9999";
  const long reloads = Monitor().m_nReloads;
  Main().PostMessage(WM_KR_STRATEGYRELOAD, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Monitor().m_nReloads > reloads; }));
  EXPECT_EQ(before, RowCodes());
  EXPECT_EQ(before.size(), size_t(Grid().GetRecordCount()));
  ASSERT_EQ(points, Monitor().m_plot.PointCount());
  EXPECT_EQ(0, std::memcmp(curve.data(), Monitor().m_plot.Points(), points * sizeof curve[0]));
  // A graph asked for a row at the count draws nothing new.
  Monitor().SendMessage(WM_KR_STRATEGYGRAPH, Monitor().RowCount(), 0);
  EXPECT_EQ(points, Monitor().m_plot.PointCount());
}

TEST_F(StrategyDeskTest, QuantityEditAndRiskRefreshAfterAPriceMove) {
  ASSERT_NE(nullptr, Open());
  ASSERT_TRUE(PressKind(5));
  const KR_struPolicyCode first = Monitor().Rows()[0];
  ASSERT_EQ(1, first.iQuantity);
  struct Case {
    const char* typed;
    long long want;  // 0: refused, the row keeps its quantity
  } cases[] = {{"0", 0}, {"-3", 0}, {"abc", 0}, {"4", 4}, {"1.5", 0}, {"1,000", 0}};  // never read as 1
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    const long long posted = Grid().m_nEditValue, kept = Monitor().Rows()[0].iQuantity;
    Grid().OnEndEditCell(1, 3, k.typed, std::to_string(kept).c_str());
    if (k.want == 0) {
      PumpUntil([] { return false; }, 100);
      EXPECT_EQ(posted, Grid().m_nEditValue) << "nothing kept, nothing posted";
      EXPECT_EQ(kept, Monitor().Rows()[0].iQuantity);
    } else {
      ASSERT_TRUE(PumpUntil([&] { return Monitor().Rows()[0].iQuantity == k.want; }));
      // Money values at once: the row recomputed equals PlaybookStore's figures for that quantity.
      KR_struPolicyCode copy = Monitor().Rows()[0];
      OnGetPolicyRisk(5, reinterpret_cast<char*>(&copy), 1);
      EXPECT_DOUBLE_EQ(copy.dPremiumValue, Monitor().Rows()[0].dPremiumValue);
      EXPECT_NEAR(first.dPremiumValue * 4, Monitor().Rows()[0].dPremiumValue, std::fabs(first.dPremiumValue) * 1e-9 + 1e-9);
      const KR_struPolicyCode* shown = reinterpret_cast<const KR_struPolicyCode*>(Grid().GetRecord(1));
      EXPECT_EQ(4, shown->iQuantity);
    }
  }
  // The peer moves the first leg's price; the refresh tick brings it into the row and the grid.
  const std::string code = Field(first.arrLeg[0].szOptionCode, 36);
  KRMD_struOptionSnapshot snap{};
  ASSERT_TRUE(OptionSnapshot(code, &snap));
  KR_PeerQuote q{};  // the walk moves it; the standing requests get the moved rows
  ASSERT_TRUE(KrPeerStepUntilMoved(peer_, code.c_str(), [&](long long last) { return last == snap.nLastPrice; }, &q));
  const uint32_t moved = static_cast<uint32_t>(q.last);
  ASSERT_NE(snap.nLastPrice, moved);
  ASSERT_TRUE(WaitOptionLast(code, moved)) << code << " " << snap.nLastPrice;
  const long refreshes = Monitor().m_nRefreshes;
  Monitor().SendMessage(WM_TIMER, KR_STRATEGY_RISK_TIMER, 0);
  EXPECT_EQ(refreshes + 1, Monitor().m_nRefreshes);
  EXPECT_EQ(int32_t(moved), Monitor().Rows()[0].arrLeg[0].nLastPrice);
  EXPECT_EQ(int32_t(moved), reinterpret_cast<const KR_struPolicyCode*>(Grid().GetRecord(1))->arrLeg[0].nLastPrice);
}

// ---- orders ------------------------------------------------------------------------------------------

class StrategyOrderTest : public StrategyDeskTest {
 protected:
  std::vector<KR_PeerOrderInfo> PeerOrders() {
    KR_PeerBooks books;
    std::vector<KR_PeerOrderInfo> out;
    if (peer_.ReadBooks("10000003", &books)) out = books.orders;
    return out;
  }
  static std::vector<__KR_ArbPositionHead> Positions() {
    __KR_ArbPositionHead* heads = nullptr;
    int n = 0;
    OnGetArbPosit(heads, n);
    std::vector<__KR_ArbPositionHead> out(heads, heads + (heads ? n : 0));
    delete[] heads;
    return out;
  }
  static std::vector<__KR_BasketStock> Legs(long long id, int side) {
    __KR_BasketStock* legs = nullptr;
    int n = 0;
    OnGetArbComb(id, static_cast<COMBPOS>(side), legs, n);
    std::vector<__KR_BasketStock> out(legs, legs + (legs ? n : 0));
    delete[] legs;
    return out;
  }
  // Waits for one whole pass of the page's worker that began after the call.
  bool OnePass() {
    HANDLE pass = Monitor().PassEvent();
    if (!pass) return false;
    ::ResetEvent(pass);
    if (!PumpUntil([&] { return ::WaitForSingleObject(pass, 0) == WAIT_OBJECT_0; }, 3000)) return false;
    return PumpUntil([&] { return ::WaitForSingleObject(pass, 0) == WAIT_OBJECT_0; }, 3000);
  }
  // Presses the order button of a 1-based row as the cell does.
  void PressOrder(int row) { Monitor().PostMessage(WM_KR_STRATEGYACTION, 1, row); }
  int OrdersOf(const std::string& contract) {
    int n = 0;
    for (const KR_PeerOrderInfo& o : PeerOrders()) n += o.code == contract;
    return n;
  }
};

TEST_F(StrategyOrderTest, HandOpensThroughTheConfirmationAndTheHubsExitWithThreadsRunning) {
  ASSERT_NE(nullptr, Open());
  // Cancel: nothing is made, nothing is sent, the page stays.
  const long sent0 = peer_.CountOf(140200);
  AnswerDialog("确认下单", IDCANCEL);
  PressOrder(1);
  ASSERT_TRUE(PumpUntil([&] { return !ModalLog().empty(); }));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(sent0, peer_.CountOf(140200));
  EXPECT_TRUE(Positions().empty());
  EXPECT_TRUE(Monitor().IsWindowVisible());

  struct Case {
    int kind;
    int row;
    int priceIndex;  // in the dialog's price list; "最新" is the default
  } cases[] = {{1, 2, 6}, {6, 1, 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    if (Main().m_tab.GetActiveIndex() != 0) {
      Main().m_tab.SetActivePage(0);
      ASSERT_TRUE(PumpUntil([&] { return Monitor().IsWindowVisible(); }));
    }
    if (k.kind != 1) {
      ASSERT_TRUE(PressKind(k.kind));
    }
    const KR_struPolicyCode row = Monitor().Rows()[k.row - 1];
    const std::string c1 = Field(row.arrLeg[0].szOptionCode, 16), c2 = Field(row.arrLeg[1].szOptionCode, 16);
    const size_t before = Positions().size();
    const int had1 = OrdersOf(c1), had2 = OrdersOf(c2);
    const size_t peerOrders = PeerOrders().size();
    const krstrategy::Confirmation want = krstrategy::ConfirmTexts(k.kind, row);
    if (k.kind == 1) {
      AnswerDialog("确认下单", IDOK);
    } else {
      // The dialog for real: its lines, a price choice, a screenshot, then OK.
      AllowReal(AFX_MODAL_DIALOG);
      OnModalShown([&](CWnd* w) {
        CKR_OrderSure* d = dynamic_cast<CKR_OrderSure*>(w);
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(want.action, Text(d->m_stTitle));
        EXPECT_EQ(want.first, Text(d->m_stLine1));
        EXPECT_EQ(want.second, Text(d->m_stLine2));
        EXPECT_TRUE(d->m_stLine2.IsWindowVisible());
        d->m_cbPriceType.SetCurSel(k.priceIndex);
        d->SendMessage(WM_COMMAND, MAKEWPARAM(KR_IDC_SURE_PRICETYPE, CBN_SELCHANGE), (LPARAM)d->m_cbPriceType.m_hWnd);
        EXPECT_TRUE(SaveScreenshot(d->m_hWnd, Shot("order-confirmation.png").c_str()));
        d->PostMessage(WM_COMMAND, IDOK, 0);
      });
    }
    PressOrder(k.row);
    ASSERT_TRUE(PumpUntil([&] { return Positions().size() == before + 1; }, 10000));
    const __KR_ArbPositionHead made = Positions().back();
    EXPECT_EQ(k.kind, made.nReference) << "the catalogue strategy";
    EXPECT_EQ(krcombo::kPriceTypes[k.priceIndex].code, Context().orderPriceType);
    // One order per leg at the peer, with the side of the kind.
    ASSERT_TRUE(PumpUntil([&] { return OrdersOf(c1) == had1 + 1 && (k.kind < 5 || OrdersOf(c2) == had2 + 1); }, 15000))
        << c1 << " " << c2 << " " << [&] {
             std::string all;
             for (const std::string& line : SideLog(made.nId, KR_COMBPOS_FIRST)) all += line + "\n";
             for (auto& o : PeerOrders()) all += "peer:" + o.code + "\n";
             return all;
           }();
    PumpUntil([] { return false; }, 300);
    const std::vector<KR_PeerOrderInfo> orders = PeerOrders();
    ASSERT_EQ(peerOrders + (k.kind >= 5 ? 2 : 1), orders.size()) << "exactly one order per leg";
    for (size_t i = peerOrders; i < orders.size(); ++i) {
      const KR_PeerOrderInfo& o = orders[i];
      EXPECT_TRUE(o.code == c1 || (k.kind >= 5 && o.code == c2)) << o.code;
      {
        EXPECT_EQ(k.kind == 1 ? 1 : 2, o.tradeType) << o.code << " bought for kind 1, sold for kind 6";
        EXPECT_EQ('0', o.openClose);
      }
    }
    // Side 1 has no legs for a one-leg kind, but it got the account and the trade type.
    EXPECT_EQ(k.kind >= 5 ? 1u : 0u, Legs(made.nId, 1).size());
    __KR_TradeType types[2] = {};
    ASSERT_EQ(0, OnGetTradeType(made.nId, KR_OPENCLOSE_OPEN, types));
    for (int s = 0; s < 2; ++s) {
      EXPECT_EQ(krcombo::kPriceTypes[k.priceIndex].code, types[s].nPriceKind);
      EXPECT_EQ(krstrategy::OrderCodeOf(k.kind, -1), types[s].nTradeKind);
    }
    // The manage page with the newest position selected.
    ASSERT_TRUE(PumpUntil([&] { return Main().m_manage.IsWindowVisible() && !Monitor().IsWindowVisible(); }));
    CKRWnd_ComboHoldings* list = Main().m_manage.m_holdings.Inner();
    ASSERT_TRUE(PumpUntil([&] { return list->m_nSelected == made.nId; }));
    EXPECT_EQ(list->m_grid.GetRecordCount(), list->m_grid.GetRowHighLight());
  }
  // The hub's exit with monitoring and automatic closing running; the positions come back from their files.
  {
  const std::vector<__KR_ArbPositionHead> made = Positions();
  ASSERT_EQ(2u, made.size());
  const long long id = made[0].nId;
  krcombo::MonitorSettings never;
  never.compare = 1;
  never.threshold = 99999;
  Context().monitored.Put(2, krstrategy::MakeEntry(never, &Monitor().Rows()[1], Context().strategyId));
  Main().m_tab.SetActivePage(0);  // both threads run whichever page shows
  KR_ComboHoldingsContext().monitored.Put(id, krcombo::MakeMonitorEntry(never, Legs(id, 0)[0].szCode));
  ASSERT_TRUE(Monitor().MonitorRunning());
  ASSERT_TRUE(Main().m_manage.m_holdings.Inner()->WorkerRunning());
  ASSERT_TRUE(OnePass());
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(0, KR_ExitSystem());
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  frame_ = nullptr;
  CObject* w = nullptr;
  EXPECT_NE(0, KR_GetWnd(0, 40000, 40004, w)) << "the window is gone";
  std::printf("[ FIGURES  ] the hub's exit with both workers running: %lld ms\n", static_cast<long long>(ms));
  // Each worker ended within its bound: a stop that ran out its bound is logged, whatever the machine's load.
  for (const std::string& line : LogTexts(40004)) EXPECT_EQ(std::string::npos, line.find("未按时结束")) << line;
  // The whole exit (windows, files, both stops) waits on nothing without a bound: a busy machine stretches its
  // few hundred milliseconds, not to this.
  EXPECT_LT(ms, 10000) << "the exit waited on something without a bound";
  // What the library's unload does last: the positions saved and freed.
  ASSERT_EQ(0, OnExitData());
  EXPECT_TRUE(Positions().empty());
  // A new session: the positions come back from their files.
  ASSERT_EQ(0, KR_ResetHub());
  ASSERT_EQ(0, KR_Init());
  KR_StrategyDeskContext().Reset();
  ASSERT_NE(nullptr, Open());
  ASSERT_EQ(made.size(), Positions().size());
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i].nId, Positions()[i].nId);
  EXPECT_EQ(Legs(made[1].nId, 0).size(), 1u);
  EXPECT_EQ(Legs(made[1].nId, 1).size(), 1u) << "the two-leg position's legs";
  }
}

// The confirmation is about the row, the kind and the strategy taken when it was asked: another kind chosen
// while it is open (the rows reloaded under it) changes nothing that leaves.
// The leg book writes a position's file when its fills change; a file it cannot write (here its folder is a
// file of the same name) is told to the trader in the strategy window.
TEST_F(StrategyOrderTest, APositionFileThatCannotBeWrittenIsToldInTheWindow) {
  ASSERT_NE(nullptr, Open());
  CString data;
  ASSERT_EQ(0, KR_OnGetDataFilePath(data));
  const std::string dir = KrPathJoin((LPCSTR)data, "OPTARBDATA");
  ::RemoveDirectoryA(dir.c_str());
  HANDLE blocker = ::CreateFileA(dir.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, blocker) << "a file where the positions' folder was";
  ::CloseHandle(blocker);
  struct Unblock {
    std::string path;
    ~Unblock() {  // the folder back, so the leg book's later writes go through
      ::DeleteFileA(path.c_str());
      ::CreateDirectoryA(path.c_str(), nullptr);
    }
  } unblock{dir};

  const KR_struPolicyCode row = Monitor().Rows()[0];
  const std::string c1 = Field(row.arrLeg[0].szOptionCode, 16);
  const size_t peerOrders = PeerOrders().size();
  AnswerDialog("确认下单", IDOK);
  const size_t boxes = ModalLog().size();
  AnswerMessageBox("提示", IDOK);
  PressOrder(1);
  ASSERT_TRUE(PumpUntil([&] { return Positions().size() == 1 && PeerOrders().size() > peerOrders; }, 15000));
  const KR_PeerOrderInfo order = PeerOrders()[peerOrders];
  if (order.filled == 0) ASSERT_EQ(0, peer_.FillPart("10000003", order.orderNo.c_str(), 1));
  ASSERT_TRUE(PumpUntil([&] {
    for (size_t i = boxes; i < ModalLog().size(); ++i)
      if (ModalLog()[i].text.find("策略持仓文件保存失败") == 0) return true;
    return false;
  }, 15000)) << "the trader is told";
  std::string box;
  for (size_t i = boxes; i < ModalLog().size(); ++i)
    if (ModalLog()[i].text.find("策略持仓文件保存失败") == 0) box = ModalLog()[i].text;
  EXPECT_NE(std::string::npos, box.find("OPTARBDATA")) << box;
}

TEST_F(StrategyOrderTest, AnotherKindChosenDuringTheConfirmationChangesNothingThatLeaves) {
  ASSERT_NE(nullptr, Open());
  ASSERT_TRUE(PressKind(6));
  const KR_struPolicyCode row = Monitor().Rows()[0];
  const std::string c1 = Field(row.arrLeg[0].szOptionCode, 16), c2 = Field(row.arrLeg[1].szOptionCode, 16);
  const size_t before = Positions().size(), peerOrders = PeerOrders().size();
  bool switched = false;
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* w) {
    CKR_OrderSure* d = dynamic_cast<CKR_OrderSure*>(w);
    ASSERT_NE(nullptr, d);
    switched = PressKind(1) && Context().strategyId == 1;
    d->PostMessage(WM_COMMAND, IDOK, 0);
  });
  PressOrder(1);
  ASSERT_TRUE(PumpUntil([&] { return Positions().size() == before + 1; }, 10000));
  EXPECT_TRUE(switched) << "kind 1 was chosen while the confirmation was open";
  EXPECT_EQ(6, Positions().back().nReference) << "the strategy confirmed";
  ASSERT_TRUE(PumpUntil([&] { return PeerOrders().size() >= peerOrders + 2; }, 15000));
  PumpUntil([] { return false; }, 300);
  const std::vector<KR_PeerOrderInfo> orders = PeerOrders();
  ASSERT_EQ(peerOrders + 2, orders.size()) << "the two legs of the row confirmed, nothing else";
  for (size_t i = peerOrders; i < orders.size(); ++i) {
    EXPECT_TRUE(orders[i].code == c1 || orders[i].code == c2) << orders[i].code;
    EXPECT_EQ(2, orders[i].tradeType) << "sold, as kind 6 does";
  }
}

// The window looks its servers up again once they have ended. The trade link lost and kept down, then a new
// trade server with a new login (as the login dialog makes them): a hand open reaches the peer on the new
// login. Then the option market server ended and a new one made (a switch of site): the window asks its
// quotes there, and a price moved at the peer comes into the row again.
TEST_F(StrategyOrderTest, AfterANewLoginAndANewMarketServerTheWindowsDataComesBack) {
  ASSERT_NE(nullptr, Open());
  ASSERT_TRUE(Context().FindTradeServer());
  const int oldTrade = Context().optionTradeServer;
  ASSERT_TRUE(KeepTheTradeLinkDown(id_));
  ReconnectQuickly();
  ASSERT_TRUE(LogInOnANewServer());
  ASSERT_NE(oldTrade, id_);

  const KR_struPolicyCode row = Monitor().Rows()[0];
  const std::string c1 = Field(row.arrLeg[0].szOptionCode, 16);
  const int had = OrdersOf(c1);
  AnswerDialog("确认下单", IDOK);
  PressOrder(1);
  EXPECT_TRUE(PumpUntil([&] { return OrdersOf(c1) == had + 1; }, 15000)) << "the leg's order on the new login";
  EXPECT_EQ(id_, Context().optionTradeServer);
  // The open shows the positions; the strategies' page comes back for the prices.
  ASSERT_TRUE(PumpUntil([&] { return Main().m_tab.GetActiveIndex() == 1; }));
  Main().m_tab.SetActivePage(0);
  ASSERT_TRUE(PumpUntil([&] { return Monitor().IsWindowVisible(); }));

  // The new server's lists are read first by the page's risk refresh, not by the window's loading tick (the
  // order the two timers may take on a busy machine): the next tick still asks the quotes on the new server. The
  // test gives the loading ticks itself from here.
  Main().KillTimer(KR_STRATEGY_LOAD_TIMER);
  KR_RADorivuEndServer(optionMarket_);
  optionMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_OPTION);
  ASSERT_GT(optionMarket_, 0);
  ASSERT_TRUE(PumpUntil([&] { return Held(optionMarket_, 1012) > 0 && Held(optionMarket_, 1032) > 0; }, 30000));
  Monitor().SendMessage(WM_TIMER, KR_STRATEGY_RISK_TIMER);
  ASSERT_EQ(optionMarket_, Context().optionMarketServer);
  ASSERT_NE(nullptr, Context().codes) << "the new server's codes read by the risk refresh";
  Main().SendMessage(WM_TIMER, KR_STRATEGY_LOAD_TIMER);
  Main().SetTimer(KR_STRATEGY_LOAD_TIMER, 500, nullptr);
  const std::string code = Field(row.arrLeg[0].szOptionCode, 36);
  ASSERT_TRUE(PumpUntil([&] {
    KRMD_struOptionSnapshot s;
    return OptionSnapshot(code, &s);
  }, 15000)) << "the window's quotes asked at the new server";
  KRMD_struOptionSnapshot snap{};
  ASSERT_TRUE(OptionSnapshot(code, &snap));
  KR_PeerQuote q{};
  ASSERT_TRUE(KrPeerStepUntilMoved(peer_, code.c_str(), [&](long long last) { return last == snap.nLastPrice; }, &q));
  const uint32_t moved = static_cast<uint32_t>(q.last);
  ASSERT_NE(snap.nLastPrice, moved);
  ASSERT_TRUE(WaitOptionLast(code, moved)) << code;
  EXPECT_TRUE(PumpUntil([&] {
    Monitor().SendMessage(WM_TIMER, KR_STRATEGY_RISK_TIMER, 0);
    return Monitor().RowCount() > 0 && Monitor().Rows()[0].arrLeg[0].nLastPrice == int32_t(moved);
  }, 15000)) << "the row's price from the new server: " << Monitor().Rows()[0].arrLeg[0].nLastPrice << " moved "
              << moved << " before " << snap.nLastPrice << " refreshes " << Monitor().m_nRefreshes;
}

class StrategyMonitorTest : public StrategyOrderTest {
 protected:
  // The dialog for real: the indicator it offers, then compare index, threshold text and OK.
  void ScriptMonitorDialog(const char* indicator, int compareIndex, const std::string& threshold, const char* shot) {
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([=](CWnd* w) {
      CKR_MontiorSure* m = dynamic_cast<CKR_MontiorSure*>(w);
      ASSERT_NE(nullptr, m);
      char item[64] = {};
      m->m_cbIndicator.SendMessage(CB_GETLBTEXT, 0, (LPARAM)item);
      EXPECT_STREQ(indicator, item);
      m->m_cbCompare.SetCurSel(compareIndex);
      m->SendMessage(WM_COMMAND, MAKEWPARAM(KR_IDC_MONITOR_COMPARE, CBN_SELCHANGE), (LPARAM)m->m_cbCompare.m_hWnd);
      m->m_edThreshold.SetWindowText(threshold.c_str());
      if (shot) {
        EXPECT_TRUE(SaveScreenshot(m->m_hWnd, Shot(shot).c_str()));
      }
      m->PostMessage(WM_COMMAND, IDOK, 0);
    });
  }
  static std::string Price(long long v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", v / 10000.0);
    return b;
  }
};

TEST_F(StrategyMonitorTest, AMetConditionOpensOnceAndRowsMetTogetherOpenInKeyOrder) {
  ASSERT_NE(nullptr, Open());
  ASSERT_TRUE(Monitor().MonitorRunning());
  ASSERT_TRUE(PressKind(5));
  KR_PeerQuote u{};
  ASSERT_TRUE(peer_.Quote("510050", &u));
  // On through the dialog: the underlying's price above its price now + 0.05.
  ScriptMonitorDialog("标的现价", 0, Price(u.last + 500), "monitor-settings.png");
  Monitor().PostMessage(WM_KR_STRATEGYACTION, 2, 1);
  ASSERT_TRUE(PumpUntil([&] { return Context().monitored.Has(1); }));
  EXPECT_TRUE(Grid().IsMonitored(1, nullptr)) << "the button reads \"监控中...\"";
  EXPECT_EQ(1, Context().monitor.quantityKind);
  EXPECT_EQ(1, Context().monitor.compare);
  ASSERT_TRUE(PumpUntil([&] { return HeldStockLast("510050") != 0; }, 10000))
      << "switching monitoring on subscribes the underlying";
  // Pressed again: off without a dialog.
  const size_t modals = ModalLog().size();
  Monitor().PostMessage(WM_KR_STRATEGYACTION, 2, 1);
  ASSERT_TRUE(PumpUntil([&] { return !Context().monitored.Has(1); }));
  EXPECT_EQ(modals, ModalLog().size());
  // On again; a pass with the price below the threshold opens nothing.
  ScriptMonitorDialog("标的现价", 0, Price(u.last + 500), nullptr);
  Monitor().PostMessage(WM_KR_STRATEGYACTION, 2, 1);
  ASSERT_TRUE(PumpUntil([&] { return Context().monitored.Has(1); }));
  const size_t before = Positions().size();
  ASSERT_TRUE(OnePass());
  EXPECT_EQ(before, Positions().size());
  // The underlying crosses the threshold (its move reaches the subscription with the next step).
  ASSERT_EQ(0, peer_.SetPrice("510050", u.last + 1500));
  ASSERT_TRUE(PumpUntil([&] {
    peer_.Step(1);
    return HeldStockLast("510050") > uint32_t(u.last + 500);
  }, 10000));
  ASSERT_TRUE(PumpUntil([&] { return Positions().size() == before + 1; }, 5000));
  EXPECT_FALSE(Context().monitored.Has(1)) << "the entry is gone";
  const KR_struPolicyCode row1 = Monitor().Rows()[0];
  EXPECT_EQ(krstrategy::TriggerText(5, Field(row1.szUnderlyingName, 16)), std::string(static_cast<LPCSTR>(Monitor().m_tip.Text())));
  EXPECT_TRUE(Monitor().IsWindowVisible()) << "no page switch";
  ASSERT_TRUE(OnePass());
  EXPECT_EQ(before + 1, Positions().size()) << "opened once";
  const __KR_ArbPositionHead made = Positions().back();
  ASSERT_EQ(1u, Legs(made.nId, 0).size());
  EXPECT_EQ(Field(row1.arrLeg[0].szTradeCode, 24), Field(Legs(made.nId, 0)[0].szCode, 24));
  EXPECT_EQ(Field(row1.arrLeg[1].szTradeCode, 24), Field(Legs(made.nId, 1)[0].szCode, 24));

  // Two rows met in one pass open in key order; a row can be watched again.
  krcombo::MonitorSettings always;
  always.quantityKind = 1;
  always.compare = 1;
  always.threshold = -100;
  const KR_struPolicyCode* rows = Monitor().Rows();
  ASSERT_GE(Monitor().RowCount(), 3);
  Context().monitored.Put(3, krstrategy::MakeEntry(always, &rows[2], Context().strategyId));
  Context().monitored.Put(2, krstrategy::MakeEntry(always, &rows[1], Context().strategyId));
  ASSERT_TRUE(PumpUntil([&] { return Positions().size() == before + 3; }, 5000));
  auto heads = Positions();
  EXPECT_EQ(Field(rows[1].arrLeg[0].szTradeCode, 24), Field(Legs(heads[before + 1].nId, 0)[0].szCode, 24));
  EXPECT_EQ(Field(rows[2].arrLeg[0].szTradeCode, 24), Field(Legs(heads[before + 2].nId, 0)[0].szCode, 24));
  Context().monitored.Put(2, krstrategy::MakeEntry(always, &rows[1], Context().strategyId));
  ASSERT_TRUE(PumpUntil([&] { return Positions().size() == before + 4; }, 5000)) << "watched again, opened again";
  // An entry whose legs are no longer listed (another strategy's): nothing opens, the tip says so.
  Context().monitored.Put(1, krstrategy::MakeEntry(always, &rows[0], 99));
  ASSERT_TRUE(PumpUntil([&] { return std::string(static_cast<LPCSTR>(Monitor().m_tip.Text())) == "监控的策略已不在列表中,未下单"; }));
  EXPECT_EQ(before + 4, Positions().size());
  EXPECT_EQ(0, Context().monitored.Count());

  // With a watch on, a change of kind, month or underlying asks first: Cancel keeps it all, OK clears.
  krcombo::MonitorSettings never = always;
  never.threshold = 99999;
  Context().monitored.Put(4, krstrategy::MakeEntry(never, &rows[3 % Monitor().RowCount()], Context().strategyId));
  const std::vector<std::string> shown = RowCodes();
  AnswerMessageBox("提示", IDCANCEL);
  Monitor().m_kinds.SendMessage(WM_COMMAND, MAKEWPARAM(CKRDialog_StrategyMonitor::ButtonId(6), BN_CLICKED), 0);
  EXPECT_EQ("当前存在品种自动监控，确定中止监控?", ModalLog().back().text);
  EXPECT_EQ(5, Context().strategyId);
  EXPECT_EQ(1, Context().monitored.Count());
  AnswerMessageBox("提示", IDCANCEL);
  CKRDialog_Choice& bar = Main().m_choice;
  Select(bar.m_cbMonth, 1, KR_IDC_CHOICE_MONTH);
  EXPECT_EQ(0, bar.m_cbMonth.GetCurSel()) << "the month goes back";
  EXPECT_EQ(bar.m_months[0], std::string(static_cast<LPCSTR>(Context().month)));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(shown, RowCodes());
  EXPECT_EQ(1, Context().monitored.Count());
  // A watched row whose condition cannot be told for want of prices (a contract the market does not know)
  // opens nothing, even on a condition any price meets, and the question says why.
  krstrategy::MonitorEntry unpriced = krstrategy::MakeEntry(always, &rows[0], Context().strategyId);
  std::memset(unpriced.image.szCode, 0, sizeof unpriced.image.szCode);
  std::strcpy(unpriced.image.szCode, "99999999");
  Context().monitored.Put(5, unpriced);
  ASSERT_TRUE(PumpUntil([&] { return Context().monitored.LastAnswer(5) == KR_MONITOR_NO_DATA; }, 15000));
  AnswerMessageBox("提示", IDCANCEL);
  Monitor().m_kinds.SendMessage(WM_COMMAND, MAKEWPARAM(CKRDialog_StrategyMonitor::ButtonId(6), BN_CLICKED), 0);
  EXPECT_EQ(std::string("当前存在品种自动监控，确定中止监控?") + KrMonitorNoDataNote(KR_MONITOR_NO_DATA),
            ModalLog().back().text);
  EXPECT_EQ(2, Context().monitored.Count());
  EXPECT_EQ(before + 4, Positions().size()) << "nothing opened";
  AnswerMessageBox("提示", IDOK);
  Monitor().m_kinds.SendMessage(WM_COMMAND, MAKEWPARAM(CKRDialog_StrategyMonitor::ButtonId(6), BN_CLICKED), 0);
  EXPECT_EQ(0, Context().monitored.Count());
  EXPECT_TRUE(PressKind(6));
}

TEST_F(StrategyMonitorTest, FillsCancelsChasesAndAnAutomaticClose) {
  ASSERT_NE(nullptr, Open());
  ASSERT_TRUE(PressKind(7));  // bought straddle: two legs
  Grid().OnEndEditCell(1, 3, "2", "1");
  ASSERT_TRUE(PumpUntil([&] { return Monitor().Rows()[0].iQuantity == 2; }));
  const KR_struPolicyCode row = Monitor().Rows()[0];
  const std::string c1 = Field(row.arrLeg[0].szOptionCode, 16), c2 = Field(row.arrLeg[1].szOptionCode, 16);
  const size_t peerOrders = PeerOrders().size();
  // The cancellable-order lists are held back until side 0 has tried a cancel-all: the leg shows its part
  // fill before the leg book knows its order as cancellable, as when that list comes late.
  peer_.Hold(140304);
  AnswerDialog("确认下单", IDOK);
  PressOrder(1);
  ASSERT_TRUE(PumpUntil([&] { return PeerOrders().size() == peerOrders + 2; }, 15000));
  const __KR_ArbPositionHead made = Positions().back();
  std::string o1, o2;
  for (const KR_PeerOrderInfo& o : PeerOrders()) {
    if (o.code == c1) o1 = o.orderNo;
    if (o.code == c2) o2 = o.orderNo;
  }
  ASSERT_FALSE(o1.empty());
  ASSERT_FALSE(o2.empty());
  // One leg filled in part: the list shows the opening progress, the detail view the quantities.
  ASSERT_EQ(0, peer_.FillPart("10000003", o1.c_str(), 1));
  CKRWnd_ComboHoldings* list = Main().m_manage.m_holdings.Inner();
  ASSERT_TRUE(PumpUntil([&] {
    list->Reload();
    const __KR_ArbPositionHead* h = reinterpret_cast<const __KR_ArbPositionHead*>(list->m_grid.GetRecord(list->m_grid.GetRecordCount()));
    return h && h->nId == made.nId && h->dOpenProgress > 0;
  }, 30000));
  CKR_Clt_ComboLedger& ledger = Main().m_manage.m_ledger;
  ASSERT_TRUE(PumpUntil([&] { return ledger.PositionId() == krcombo::Low32(made.nId) || ledger.PositionId() == made.nId; }));
  CKRWnd_UnFinished& u0 = ledger.SideView(0)->UnFinished();
  // The one unfinished leg of a side as its row shows it: filled, unfilled and its order's state.
  auto legRow = [](CKRWnd_UnFinished& u, const char* filled, const char* unfilled, const char* state) {
    u.Reload();
    return u.List().GetListItems() == 1 && std::string((LPCSTR)u.List().GetCellText(0, 3)) == filled &&
           std::string((LPCSTR)u.List().GetCellText(0, 4)) == unfilled &&
           std::string((LPCSTR)u.List().GetCellText(0, 5)) == state;
  };
  auto side0Logged = [&](const std::string& text) {
    const std::vector<std::string> log = SideLog(made.nId, KR_COMBPOS_FIRST);
    return std::find(log.begin(), log.end(), text) != log.end();
  };
  ASSERT_TRUE(PumpUntil([&] { return legRow(u0, "1", "1", "未委托"); }, 15000));
  ledger.SideView(0)->Fills().Reload();
  EXPECT_EQ(1, ledger.SideView(0)->Fills().List().GetListItems());
  // "全撤" while the leg's order is not yet known as cancellable: nothing is sent and the log says so.
  const long cancels = peer_.CountOf(140201);
  ASSERT_FALSE(side0Logged("没有需要撤单数据"));
  AnswerMessageBox("", IDOK);
  ClickButton(u0.Bar().GetDlgItem(CKRDialog_ComboCancel::IDC_CANCELALL)->m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return side0Logged("没有需要撤单数据"); }, 15000));
  EXPECT_EQ(cancels, peer_.CountOf(140201));
  // Once the cancellable list comes the row says "已委托", and "全撤" sends one cancel of the leg.
  peer_.Release(140304);
  ASSERT_TRUE(PumpUntil([&] { return legRow(u0, "1", "1", "已委托"); }, 15000));
  list->m_grid.RedrawWindow();
  PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(SaveScreenshot(frame_->m_hWnd, Shot("manage-partial-fill.png").c_str()));
  AnswerMessageBox("", IDOK);
  ClickButton(u0.Bar().GetDlgItem(CKRDialog_ComboCancel::IDC_CANCELALL)->m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140201) >= cancels + 1; }, 15000)) << [&] {
    // What the leg book knew of side 0 when no cancel came: its status, cancellable orders, list rows and log.
    __KR_ArbPositionHead h{};
    OnGetArbPosit(made.nId, h);
    CKROptionAnsFun0304* cancellable = nullptr;
    int nCancellable = -1;
    OnGetArbCombData(made.nId, KR_COMBPOS_FIRST, cancellable, nCancellable, KR_ARB_CANCELLABLE);
    delete[] cancellable;
    char* shown = nullptr;
    int nShown = 0;
    u0.List().GetListDataPiont(shown, nShown);
    std::string all = "status " + std::to_string(h.nStatus) + ", cancellable " + std::to_string(nCancellable) +
                      ", rows shown " + std::to_string(nShown) + ", modals " + std::to_string(ModalLog().size()) + "\n";
    for (const std::string& line : SideLog(made.nId, KR_COMBPOS_FIRST, true)) all += line + "\n";
    return all;
  }();
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(cancels + 1, peer_.CountOf(140201));
  // "全追" on side 1: its unfinished leg's order is cancelled and the leg ordered again, once.
  CKRWnd_UnFinished& u1 = ledger.SideView(1)->UnFinished();
  ASSERT_TRUE(PumpUntil([&] { return legRow(u1, "0", "2", "已委托"); }, 15000));
  const long orders0 = peer_.CountOf(140200);
  AnswerMessageBox("", IDOK);
  ClickButton(u1.Bar().GetDlgItem(CKRDialog_ComboCancel::IDC_CHASEALL)->m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf(c2) == 2; }, 20000)) << "the chase's new order";
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(cancels + 2, peer_.CountOf(140201)) << "the chase cancelled the leg's order first";
  EXPECT_EQ(orders0 + 1, peer_.CountOf(140200));

  // A position filled whole: "建仓完成"; then its automatic close fires once and the window says so.
  Main().m_tab.SetActivePage(0);
  ASSERT_TRUE(PumpUntil([&] { return Monitor().IsWindowVisible(); }));
  ASSERT_TRUE(PressKind(1));
  const std::string c3 = Field(Monitor().Rows()[0].arrLeg[0].szOptionCode, 16);
  const int had3 = OrdersOf(c3);
  AnswerDialog("确认下单", IDOK);
  PressOrder(1);
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf(c3) == had3 + 1; }, 15000));
  const __KR_ArbPositionHead whole = Positions().back();
  std::string o3;
  for (const KR_PeerOrderInfo& o : PeerOrders())
    if (o.code == c3) o3 = o.orderNo;
  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks("10000003", &books));
  for (const KR_PeerOrderInfo& o : books.orders)
    if (o.orderNo == o3 && o.filled < o.quantity) {
      ASSERT_EQ(0, peer_.FillPart("10000003", o3.c_str(), o.quantity - o.filled));
    }
  ASSERT_TRUE(PumpUntil([&] {
    __KR_ArbPositionHead h{};
    OnGetArbPosit(whole.nId, h);
    return h.nStatus == KR_PRJ_OPENED;
  }, 30000));
  ASSERT_TRUE(PumpUntil([&] {
    list->Reload();
    const int r = list->m_grid.GetRecordCount();
    return r > 0 && std::string((LPCSTR)list->m_grid.GetItemText(r, 4)) == "建仓完成";
  }, 5000));
  const long closes = peer_.CountOf(140200);
  krcombo::MonitorSettings always;
  always.compare = 1;
  always.threshold = -100;
  const std::vector<__KR_BasketStock> legs = Legs(whole.nId, 0);
  ASSERT_EQ(1u, legs.size());
  KR_ComboHoldingsContext().monitored.Put(whole.nId, krcombo::MakeMonitorEntry(always, legs[0].szCode));
  char number[64];
  std::snprintf(number, sizeof number, "%d-%ld", whole.nCreateDate, static_cast<long>(krcombo::Low32(whole.nId)));
  ASSERT_TRUE(PumpUntil([&] {
    return std::string(static_cast<LPCSTR>(Monitor().m_tip.Text())) == std::string("触发自动平仓，策略编号：") + number;
  }, 10000)) << static_cast<LPCSTR>(Monitor().m_tip.Text());
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) >= closes + 1; }, 15000));
  PumpUntil([] { return false; }, 400);
  EXPECT_EQ(closes + 1, peer_.CountOf(140200)) << "closed once";
  EXPECT_EQ(0, KR_ComboHoldingsContext().monitored.Count());
  // The answers of all these orders were handled and their copies released while the window lives.
  ASSERT_TRUE(PumpUntil([] { return KR_GetPostedAnsHeadCount() == 0; }, 5000)) << KR_GetPostedAnsHeadCount();
}

// ---- figures ------------------------------------------------------------------------------------------

double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return (b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart;
}

// The least and the middle of samples. A busy machine only ever adds time to a sample (a lost time slice, a
// late wake), so the least of many is the figure a bound may compare; the middle is printed beside it.
struct Spread {
  double least = 0, middle = 0;
};
Spread SpreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? Spread{} : Spread{v.front(), v[v.size() / 2]};
}

// The poll period of both workers in the figures: long beside what a busy machine adds to a stop, so that a
// stop that waits out the period cannot pass for a prompt one.
constexpr DWORD kFiguresPollMs = 5000;

class StrategyFiguresTest : public StrategyMonitorTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    StrategyMonitorTest::ConfigurePeer(cfg);
    cfg.strikes = 40;
  }
  void SetUp() override {
    StrategyMonitorTest::SetUp();
    CKRWnd_StrategyMonitor::SetMonitorPeriodForTest(kFiguresPollMs);
    CKRWnd_ComboHoldings::SetWorkerPeriodForTest(kFiguresPollMs);
  }
};

TEST_F(StrategyFiguresTest, RefreshOfTheStrangleRowsAndTheWorkersStopAndPass) {
  ASSERT_NE(nullptr, Open());
  ASSERT_TRUE(PressKind(6));
  const int n = Monitor().RowCount();
  ASSERT_GE(n, 30) << "the strangles of 40 strikes";
  // The window thread's refresh (risk of every row, the grid refilled) beside a bare risk call on the same rows,
  // one after the other in each round so that both meet the same load.
  constexpr int kRounds = 25;
  std::vector<double> whole, bare;
  for (int i = 0; i < kRounds; ++i) {
    LARGE_INTEGER t0, t1, t2;
    std::vector<KR_struPolicyCode> copy(Monitor().Rows(), Monitor().Rows() + n);
    const long refreshes = Monitor().m_nRefreshes;
    QueryPerformanceCounter(&t0);
    Monitor().SendMessage(WM_TIMER, KR_STRATEGY_RISK_TIMER, 0);
    QueryPerformanceCounter(&t1);
    ASSERT_EQ(refreshes + 1, Monitor().m_nRefreshes)
        << Monitor().IsWindowVisible() << Main().m_tab.IsWindowVisible() << Main().IsWindowVisible()
        << frame_->IsWindowVisible() << (Monitor().GetStyle() & WS_VISIBLE) << Context().optionTradeIndex;
    OnGetPolicyRisk(6, reinterpret_cast<char*>(copy.data()), n);
    QueryPerformanceCounter(&t2);
    whole.push_back(Ms(t0, t1));
    bare.push_back(Ms(t1, t2));
    Grid().UpdateWindow();
  }
  const Spread w = SpreadOf(whole), b = SpreadOf(bare);
  std::printf("[ FIGURES  ] risk refresh of %d strangle rows: %.2f ms on the window thread, bare OnGetPolicyRisk %.2f ms "
              "(medians of %d; least %.2f ms and %.2f ms)\n", n, w.middle, b.middle, kRounds, w.least, b.least);
  EXPECT_LT(w.least, 4 * b.least + 20) << "the grid refill stays near the bare call";

  // One pass over 20 monitored rows beside 20 bare LegBook calls on the same legs, in alternating rounds.
  krstrategy::MonitorMap map;
  krcombo::MonitorSettings never;
  never.quantityKind = 1;
  never.compare = 1;
  never.threshold = 99999;
  std::vector<double> passes, calls;
  for (int round = 0; round < 5; ++round) {
    for (int k = 1; k <= 20; ++k) map.Put(k, krstrategy::MakeEntry(never, &Monitor().Rows()[k - 1], 6));
    LARGE_INTEGER t0, t1, t2;
    QueryPerformanceCounter(&t0);
    const auto met = CKRWnd_StrategyMonitor::MonitorPass(map, nullptr);
    QueryPerformanceCounter(&t1);
    for (int k = 1; k <= 20; ++k) {
      __KR_BasketStock leg{};
      std::memcpy(leg.szCode, reinterpret_cast<const char*>(&Monitor().Rows()[k - 1]) + 36, 32);
      KR_PolicyMonitorParam p = krstrategy::MakeEntry(never, &Monitor().Rows()[k - 1], 6).image.param;
      OnGetPolicyMonitor(&leg, 1, &p);
    }
    QueryPerformanceCounter(&t2);
    EXPECT_TRUE(met.empty());
    EXPECT_EQ(20, map.Count());
    passes.push_back(Ms(t0, t1));
    calls.push_back(Ms(t1, t2));
  }
  const Spread pass = SpreadOf(passes), call = SpreadOf(calls);
  std::printf("[ FIGURES  ] monitor pass over 20 rows: %.3f ms, 20 bare OnGetPolicyMonitor calls: %.3f ms (medians of 5; "
              "least %.3f ms and %.3f ms)\n", pass.middle, call.middle, pass.least, call.least);

  // The stop of each worker beside its poll period. Each is stopped as soon as it is seen to have made a pass,
  // so it is then waiting out a whole period: a stop that did not wake it would take that period.
  CKRWnd_ComboHoldings* list = Main().m_manage.m_holdings.Inner();
  ASSERT_TRUE(Monitor().MonitorRunning());
  ASSERT_TRUE(list->WorkerRunning());
  const HANDLE monitorPass = Monitor().PassEvent(), workerPass = list->PassEvent();
  ASSERT_TRUE(monitorPass && workerPass);
  ::ResetEvent(monitorPass);
  ::ResetEvent(workerPass);
  double monitorMs = -1, workerMs = -1;
  auto stopOnPass = [](HANDLE pass, const std::function<bool()>& stop, double& ms) {
    if (ms >= 0 || ::WaitForSingleObject(pass, 0) != WAIT_OBJECT_0) return;
    LARGE_INTEGER a, z;
    QueryPerformanceCounter(&a);
    EXPECT_TRUE(stop());
    QueryPerformanceCounter(&z);
    ms = Ms(a, z);
  };
  ASSERT_TRUE(PumpUntil([&] {
    stopOnPass(monitorPass, [&] { return Monitor().StopMonitor(3000); }, monitorMs);
    stopOnPass(workerPass, [&] { return list->StopWorker(3000); }, workerMs);
    return monitorMs >= 0 && workerMs >= 0;
  }, 3 * kFiguresPollMs)) << "a pass of each worker";
  std::printf("[ FIGURES  ] stop to end: monitor thread %.2f ms, automatic-close worker %.2f ms; poll period %lu ms\n",
              monitorMs, workerMs, static_cast<unsigned long>(kFiguresPollMs));
  // Half the period: a busy machine adds tens, at worst hundreds of milliseconds to a stop; a stop that did not
  // wake the worker would take about the whole period.
  EXPECT_LT(monitorMs, kFiguresPollMs / 2.0);
  EXPECT_LT(workerMs, kFiguresPollMs / 2.0);
  EXPECT_FALSE(Monitor().MonitorRunning());
  EXPECT_FALSE(list->WorkerRunning());
}

}  // namespace
