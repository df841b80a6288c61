// The builder window opened by key through the hub against the peer (50ETF on market 6, 300ETF on market 7):
// waiting while the peer holds its lists and loading itself once they come, the quote line, the trend, the
// live board with prices and figures, new months and underlyings with their requests, the strike order, the
// bar column, the show settings, the hub's market reload, hidden timers, the saved state with and without a
// data folder, an error answer in the log, and Esc and Enter typed into its fields, which end nothing. Screenshots of the window, after a show-settings change and in
// descending order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ComboBuilderWindowSteps.h"
#include "KrComboShowSetDlg.h"
#include "KrNumberEntryTest.h"
#include "KrPeerMarket.h"
#include "KrPostedHeads.h"
#include "KrQuoteStoreTest.h"
#include "KrSelfHelpStrategy.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "LayoutStore.h"

namespace {

class ComboBuilderWindowTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "ComboBuilder\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, KR_Init());
  }
  void TearDown() override {
    CloseHubWindows(40000, 40009);
    KR_PeerResetMarketControls();
    KrTradeWindowTest::TearDown();
  }
  // Opens the builder through the hub; with `live`, waits for the board's prices and the quote line.
  CKR_SelfHelpStrategy* Open(bool live = true) {
    if (KR_ActivaWnd(0, 40000, 40009, RECT{0, 0, 1280, 760}) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 40009, w) != 0) return nullptr;
    auto* b = dynamic_cast<CKR_SelfHelpStrategy*>(w);
    if (!b) return nullptr;
    b->MoveWindow(0, 0, 1280, 760);
    b->ShowWindow(SW_SHOW);
    if (live && !PumpUntil([&] { return Live(*b); }, 20000)) return nullptr;
    return b;
  }
  // Rows with prices on both halves, the quote line shown.
  static bool Live(CKR_SelfHelpStrategy& b) {
    if (b.Rows().empty() || Text(b, CKR_SelfHelpStrategy::IDC_LAST).empty()) return false;
    for (const auto& r : b.Rows())
      if (r.call.iLast <= 0 || r.put.iLast <= 0) return false;
    return true;
  }
  static std::string Text(CWnd& w, UINT id) { return (LPCSTR)TextOf(::GetDlgItem(w.m_hWnd, id)); }
  static void Select(CKR_SelfHelpStrategy& b, UINT id, int index) {
    CComboBox* cb = static_cast<CComboBox*>(b.GetDlgItem(id));
    cb->SetCurSel(index);
    b.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)cb->m_hWnd);
  }
  static std::vector<std::string> Items(CKR_SelfHelpStrategy& b, UINT id) {
    CComboBox* cb = static_cast<CComboBox*>(b.GetDlgItem(id));
    std::vector<std::string> out;
    for (int i = 0; i < cb->GetCount(); ++i) {
      CString t;
      cb->GetLBText(i, t);
      out.push_back((LPCSTR)t);
    }
    return out;
  }
  std::set<int64_t> StrikesOf(const std::string& underlying, const std::string& month) {
    std::set<int64_t> out;
    for (const KRMD_struOptionBasicInfo& r : OptionBasics())
      if (krtboard::Field(r.szUnderlyingName, 16) == underlying && krtboard::MonthOf(r) == month)
        out.insert(r.nExercisePrice);
    return out;
  }
  // Whether a request of fun logged from index `from` on names the stock code.
  static bool Asked(int fun, const char* code, int from = 0) { return combosteps::AskedCode(fun, 0, code, from); }
  std::string StateFile() const { return KrPathJoin(hub_.home, "Data", "SelfHelpStrategy", "UIData.data"); }
  static void Shot(CKR_SelfHelpStrategy& b, const char* name) {
    const std::string dir = ShotPath("ComboBuilder");
    ::CreateDirectoryA(dir.c_str(), nullptr);
    b.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(SaveScreenshot(b.m_hWnd, KrPathJoin(dir, name).c_str()));
  }
  bool LoggedCount(const char* text, int* n) {
    *n = 0;
    for (const std::string& t : LogTexts(40009))
      if (t.find(text) != std::string::npos) ++*n;
    return *n > 0;
  }
};

TEST_F(ComboBuilderWindowTest, WaitsForTheListsThenLoadsItselfAndShowsTheLiveBoard) {
  // A fresh option market server whose basic information the peer holds back: the window has nothing yet.
  KR_PeerHoldMarket(1032, 1);
  const int asked = KR_PeerMarketRequestCount(1032);
  const int held = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_OPTION);
  ASSERT_GT(held, 0);
  KR_RADorivuEndServer(optionMarket_);
  optionMarket_ = held;
  CKR_SelfHelpStrategy* b = Open(false);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(std::string("自助策略"), (LPCSTR)TextOf(b->m_hWnd));
  // The new server's basic information is asked and held at the peer; two start-up ticks then load nothing.
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerMarketRequestCount(1032) > asked; }, 15000)) << "the held request";
  for (int tick = 0; tick < 2; ++tick) b->SendMessage(WM_TIMER, CKR_SelfHelpStrategy::kStartTimer, 0);
  EXPECT_FALSE(b->InitialLoadDone());
  EXPECT_EQ(0, static_cast<CComboBox*>(b->GetDlgItem(CKR_SelfHelpStrategy::IDC_UNDERLYING))->GetCount());
  EXPECT_TRUE(b->Rows().empty());
  // Released: the window fills its lists without user action, then the board, the quote line and the trend.
  KR_PeerHoldMarket(1032, 0);
  ASSERT_GE(KR_PeerReleaseMarket(1032), 1);
  ASSERT_TRUE(PumpUntil([&] { return Live(*b) && b->Trend().Content().reference > 0; }, 20000))
      << b->Rows().size() << " rows";
  EXPECT_TRUE(b->InitialLoadDone());
  EXPECT_EQ((std::vector<std::string>{"300ETF", "50ETF"}), Items(*b, CKR_SelfHelpStrategy::IDC_UNDERLYING));
  EXPECT_EQ("50ETF", b->Underlying());
  EXPECT_EQ("50ETF", Text(*b, CKR_SelfHelpStrategy::IDC_NAME));
  const std::vector<std::string> months = Items(*b, CKR_SelfHelpStrategy::IDC_MONTH);
  ASSERT_EQ(4u, months.size());
  EXPECT_TRUE(std::is_sorted(months.begin(), months.end()));
  EXPECT_EQ(months[0], b->Month());
  // One row per strike of the month, ascending; calls left and puts right with live prices.
  const std::set<int64_t> strikes = StrikesOf("50ETF", b->Month());
  ASSERT_EQ(strikes.size(), b->Rows().size());
  auto want = strikes.begin();
  for (const auto& r : b->Rows()) {
    EXPECT_EQ(*want++, r.iStrike);
    EXPECT_EQ('C', r.call.szTradeCode[6]);
    EXPECT_EQ('P', r.put.szTradeCode[6]);
    EXPECT_EQ("50ETF", krtboard::Field(r.szUnderlyingName, 16)) << krtboard::Field(r.szUnderlyingCode, 8);
  }
  EXPECT_EQ(int(strikes.size()), b->Board().GetRowCount() - b->Board().GetFixedRowCount());
  EXPECT_EQ(4 + 5 + 4, b->Board().GetColumnCount());
  // The figures arrive with the 2 s refresh: every call has a premium rate or a delta.
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto& r : b->Rows())
      if (r.call.iGreeks[0] == 0 && r.call.iValue616 == 0) return false;
    return true;
  }, 10000));
  // The requests: 1101 and 1200 of 510050 on market 1 (one tick a minute) to the stock server, 1104 and 1105
  // for the month's options.
  ASSERT_NE(nullptr, b->QuoteItem());
  EXPECT_EQ("510050", krtboard::Field(b->QuoteItem()->szCode, 24));
  EXPECT_EQ("50ETF", krtboard::Field(b->QuoteItem()->szName, 32));
  EXPECT_EQ(1, b->QuoteItem()->nMarket);
  EXPECT_EQ(1, b->TickItem()->nMarket);
  EXPECT_EQ(5, b->TickItem()->nMode);
  EXPECT_TRUE(Asked(1101, "510050"));
  EXPECT_TRUE(Asked(1200, "510050"));
  EXPECT_EQ(2 * strikes.size(), b->OptionItems().size());
  EXPECT_TRUE(b->QuoteSent() && b->TickSent());
  // The quote line and the nearest strikes around the underlying's price.
  EXPECT_NE("-", Text(*b, CKR_SelfHelpStrategy::IDC_LAST));
  EXPECT_NE(std::string::npos, Text(*b, CKR_SelfHelpStrategy::IDC_DAYS).find(" 天"));
  ASSERT_TRUE(PumpUntil([&] { return b->AboveRow() > 0 || b->BelowRow() > 0; }, 5000));
  const double last = std::atof(Text(*b, CKR_SelfHelpStrategy::IDC_LAST).c_str()) * 10000;
  if (b->AboveRow() > 0) EXPECT_GT(double(b->Rows()[size_t(b->AboveRow() - 1)].iStrike), last - 10);
  if (b->BelowRow() > 0) EXPECT_LT(double(b->Rows()[size_t(b->BelowRow() - 1)].iStrike), last + 10);
  EXPECT_EQ(krbuilder::kKindCustom, b->StrategyKind());
  // The tab strip starts on its first page; the payoff graphic and trend sit on the right.
  EXPECT_EQ(0, b->Tabs().GetActiveIndex());
  EXPECT_EQ(4, b->Tabs().GetPageCount());
  // The peer steps: every row follows its contracts' last prices, the quote line the underlying's. Rebuilds on
  // the live board over six steps: their rate and the time of one.
  const int before = b->RebuildCount();
  const DWORD t0 = ::GetTickCount();
  for (int step = 0; step < 6; ++step) {
    peer_.Step(1);
    EXPECT_TRUE(PumpUntil([&] {
      for (const auto& r : b->Rows()) {
        KR_PeerQuote c, p;
        if (!peer_.Quote(krtboard::Field(r.call.szCode, 16).c_str(), &c) ||
            !peer_.Quote(krtboard::Field(r.put.szCode, 16).c_str(), &p) || r.call.iLast != c.last || r.put.iLast != p.last)
          return false;
      }
      return true;
    }, 10000)) << "rows after step " << step;
  }
  const double secs = std::max(0.001, (::GetTickCount() - t0) / 1000.0);
  std::printf("[figures] live board: %d rebuilds in %.2f s (%.1f/s), last rebuild %.1f us (%zu strikes)\n",
              b->RebuildCount() - before, secs, (b->RebuildCount() - before) / secs, b->LastRebuildMicros(),
              b->Rows().size());
  // Back to back on the live board (each with its figure read and the grid's rows): the capacity.
  LARGE_INTEGER f, a, z;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&a);
  for (int i = 0; i < 200; ++i) b->BuildTQuoteRows();
  ::QueryPerformanceCounter(&z);
  const double each = double(z.QuadPart - a.QuadPart) * 1e6 / double(f.QuadPart) / 200;
  std::printf("[figures] live board back to back: %.1f us a rebuild, %.0f rebuilds/s\n", each, 1e6 / each);
  KR_PeerQuote u;
  ASSERT_TRUE(peer_.Quote("510050", &u));
  char lastText[32];
  std::snprintf(lastText, sizeof lastText, "%.3f", u.last / 10000.0 + 0.0000005);
  EXPECT_TRUE(PumpUntil([&] { return Text(*b, CKR_SelfHelpStrategy::IDC_LAST) == lastText; }, 10000))
      << Text(*b, CKR_SelfHelpStrategy::IDC_LAST) << " vs " << lastText;
  const COLORREF colour = u.last > u.prevClose ? RGB(167, 10, 10) : u.last < u.prevClose ? RGB(50, 133, 13) : 0;
  EXPECT_EQ(colour, b->ChangeColour());
  Shot(*b, "builder.png");
}

TEST_F(ComboBuilderWindowTest, MonthsUnderlyingsOrderBarsAndTheHubsReload) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  // A new month subscribes its options and rebuilds the board.
  const int options = KR_PeerMarketRequestCount(1104);
  const std::vector<std::string> months = Items(*b, CKR_SelfHelpStrategy::IDC_MONTH);
  Select(*b, CKR_SelfHelpStrategy::IDC_MONTH, 2);
  EXPECT_EQ(months[2], b->Month());
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1104, options + 1, 10000));
  ASSERT_TRUE(PumpUntil([&] { return Live(*b) && b->Rows()[0].call.szTradeCode[7] == months[2][0]; }, 10000));
  EXPECT_EQ(std::string(b->Rows()[0].call.szTradeCode + 7, 4), months[2]);
  EXPECT_EQ(StrikesOf("50ETF", months[2]).size(), b->Rows().size());
  // A new underlying on the other market: its quote and ticks (market 0) and its chain.
  const int quotes = KR_PeerMarketRequestCount(1101);
  Select(*b, CKR_SelfHelpStrategy::IDC_UNDERLYING, 0);
  EXPECT_EQ("300ETF", b->Underlying());
  ASSERT_TRUE(KR_PeerWaitMarketRequests(1101, quotes + 1, 10000));
  EXPECT_TRUE(Asked(1101, "159919", quotes));
  EXPECT_EQ(0, b->QuoteItem()->nMarket);
  ASSERT_TRUE(PumpUntil([&] { return Live(*b) && std::strncmp("300ETF", b->Rows()[0].szUnderlyingName, 6) == 0; }, 10000));
  ASSERT_TRUE(PumpUntil([&] { return Text(*b, CKR_SelfHelpStrategy::IDC_NAME) == "300ETF"; }, 2000));
  ASSERT_TRUE(PumpUntil([&] { return b->AboveRow() > 0 && b->BelowRow() > 0; }, 10000)) << "300ETF's nearest strikes";
  EXPECT_GT(b->AboveRow(), b->BelowRow());
  // Descending strikes: the board turns over and the nearest strikes follow.
  b->SendMessage(WM_KR_SORTSTRIKE, 0, 0);
  EXPECT_FALSE(b->Ascending());
  for (size_t i = 1; i < b->Rows().size(); ++i) EXPECT_GT(b->Rows()[i - 1].iStrike, b->Rows()[i].iStrike);
  if (b->AboveRow() > 0 && b->BelowRow() > 0) EXPECT_LT(b->AboveRow(), b->BelowRow()) << "higher strikes on top";
  Shot(*b, "builder-descending.png");
  b->SendMessage(WM_KR_SORTSTRIKE, 1, 0);
  for (size_t i = 1; i < b->Rows().size(); ++i) EXPECT_LT(b->Rows()[i - 1].iStrike, b->Rows()[i].iStrike);
  // The bar column: Delta's ratios, the largest magnitude 1 (+0.0000005), calls positive and puts negative.
  EXPECT_EQ(0, b->SendMessage(WM_KR_BARCOLUMN, WPARAM(-1), 0));
  ASSERT_TRUE(PumpUntil([&] { return !b->Rows().empty() && b->Rows()[0].call.iGreeks[0] != 0; }, 10000));
  EXPECT_EQ(1, b->SendMessage(WM_KR_BARCOLUMN, 601, 0));
  EXPECT_EQ(601, b->BarColumn());
  double most = 0;
  for (const auto& r : b->Rows()) {
    most = std::max(most, std::max(std::fabs(krbuilder::CallBarRatio(r)), std::fabs(krbuilder::PutBarRatio(r))));
    if (r.call.iGreeks[0] > 0) EXPECT_GT(krbuilder::CallBarRatio(r), 0);
    if (r.put.iGreeks[0] < 0) EXPECT_LT(krbuilder::PutBarRatio(r), 0);
  }
  EXPECT_NEAR(1.0, most, 0.000001);
  // The hub's market reload: the lists are read and filled again, keeping the choice shown.
  CComboBox* names = static_cast<CComboBox*>(b->GetDlgItem(CKR_SelfHelpStrategy::IDC_UNDERLYING));
  names->DeleteString(1);
  ASSERT_EQ(1, names->GetCount());
  EXPECT_EQ(0, KR_OnUpdateMarket(1032));
  ASSERT_TRUE(PumpUntil([&] { return names->GetCount() == 2; }, 5000));
  EXPECT_EQ("300ETF", b->Underlying());
  EXPECT_EQ("300ETF", Text(*b, CKR_SelfHelpStrategy::IDC_UNDERLYING));
  // Hidden, the figure timer does nothing; shown, one tick rebuilds.
  b->ShowWindow(SW_HIDE);
  const int rebuilds = b->RebuildCount();
  b->SendMessage(WM_TIMER, CKR_SelfHelpStrategy::kFigureTimer, 0);
  EXPECT_EQ(rebuilds, b->RebuildCount());
  b->ShowWindow(SW_SHOW);
  b->SendMessage(WM_TIMER, CKR_SelfHelpStrategy::kFigureTimer, 0);
  EXPECT_EQ(rebuilds + 1, b->RebuildCount());
}

// A switch of site or a new login ends the option market server and makes a new one: the window reads its
// lists from the new server and asks its quotes there, so a price moved at the peer shows on the board.
TEST_F(ComboBuilderWindowTest, AfterANewOptionMarketServerAMovedPriceShowsOnTheBoard) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  const int before = KR_PeerMarketRequestCount(1104);
  KR_RADorivuEndServer(optionMarket_);
  optionMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_OPTION);
  ASSERT_GT(optionMarket_, 0);
  ASSERT_TRUE(PumpUntil([&] { return Held(optionMarket_, 1012) > 0 && Held(optionMarket_, 1032) > 0; }, 30000));
  const std::string code = krtboard::Field(b->Rows()[0].call.szCode, 16);
  const std::string trade = krtboard::Field(b->Rows()[0].call.szTradeCode, 24), underlying = b->Underlying();
  KR_PeerQuote q{};
  ASSERT_TRUE(peer_.Quote(code.c_str(), &q));
  const long long moved = q.last + (q.last + 10 * q.tick <= q.upper ? 10 : -10) * q.tick;
  ASSERT_EQ(0, peer_.SetPrice(code.c_str(), moved));
  peer_.Step(0);  // the moved price goes out to the subscribers
  EXPECT_TRUE(PumpUntil([&] { return !b->Rows().empty() && b->Rows()[0].call.iLast == moved; }, 15000))
      << "the board shows " << (b->Rows().empty() ? 0 : b->Rows()[0].call.iLast) << ", the peer " << moved;
  EXPECT_EQ(optionMarket_, b->OptionServer());
  EXPECT_TRUE(combosteps::AskedCode(1104, 2, trade.c_str(), before)) << "the board's quotes asked again of the new server";
  EXPECT_EQ(underlying, b->Underlying()) << "the choice shown stays";
}

TEST_F(ComboBuilderWindowTest, ShowSettingsChangeTheBoardsColumns) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  bool ran = false;
  AllowReal(1);
  OnModalShown([&](CWnd* w) {
    ran = true;
    CKR_ShowSetDlg& d = *static_cast<CKR_ShowSetDlg*>(w);
    // Tick "最新" (row 3) and "Delta" (row 10) on both sides, then OK.
    for (int row : {3, 10})
      for (int side : {0, 1}) d.Grid().Tick(row, side)->SetCheck(1);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(d.m_hWnd, IDOK));
  });
  // Two legs on the board before: their marks and columns follow the wider call side.
  const int fixed = b->Board().GetFixedRowCount();
  b->SendMessage(WM_KR_LEGCELL, 1, LPARAM((b->LegColumnOf(krbuilder::kLegSC) << 16) | (fixed + 4)));
  b->SendMessage(WM_KR_LEGCELL, 1, LPARAM((b->LegColumnOf(krbuilder::kLegBP) << 16) | (fixed + 2)));
  ASSERT_EQ(2u, b->StrategyLegs().size());
  b->PostMessage(WM_KR_BOARDSHOWSET, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return ran && b->CallHeads().size() == 6; }, 10000)) << b->CallHeads().size();
  const int slots[2] = {krbuilder::kLegSC, krbuilder::kLegBP}, rows[2] = {fixed + 4, fixed + 2};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(krbuilder::kCellChosen, b->LegCellState(rows[k], b->LegColumnOf(slots[k]))) << k;
    EXPECT_EQ(b->LegColumnOf(slots[k]), b->StrategyLegs()[size_t(k)].nQuoteCol) << k;
  }
  int marked = 0;
  for (int r = fixed; r < b->Board().GetRowCount(); ++r)
    for (int s = 0; s < krbuilder::kLegSlots; ++s) marked += b->LegCellState(r, b->LegColumnOf(s)) == krbuilder::kCellChosen;
  EXPECT_EQ(2, marked);
  std::vector<int> calls, puts;
  for (const auto& h : b->CallHeads()) calls.push_back(h.nId);
  for (const auto& h : b->PutHeads()) puts.push_back(h.nId);
  EXPECT_EQ((std::vector<int>{3, 9, 10, 24, 18, 33}), calls);  // table order
  EXPECT_EQ((std::vector<int>{71, 58, 62, 50, 49, 43}), puts);  // mirrored
  EXPECT_EQ(6 + 5 + 6, b->Board().GetColumnCount());
  // The column widths share the board's width less the middle.
  const int width = b->Layout().board.Width();
  const std::vector<int> widths = krbuilder::SetBoardColumnWidths(width, 6, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(widths[size_t(i)], b->Board().GetColumnWidth(i)) << i;
    EXPECT_EQ(widths[size_t(6 + i)], b->Board().GetColumnWidth(11 + i)) << i;
  }
  EXPECT_TRUE(std::ifstream(KrPathJoin(hub_.home, "Data", "SelfHelpStrategy", "showset.data")).good());
  PumpUntil([&] { return Live(*b); }, 5000);
  Shot(*b, "builder-showset.png");
}

TEST_F(ComboBuilderWindowTest, ClosingSavesTheChoiceAndTheNextOpenRestoresIt) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  Select(*b, CKR_SelfHelpStrategy::IDC_UNDERLYING, 0);  // 300ETF
  Select(*b, CKR_SelfHelpStrategy::IDC_MONTH, 1);
  const std::string month = b->Month();
  EXPECT_EQ(StateFile(), std::string((LPCSTR)b->StateFile()));
  b->SendMessage(WM_COMMAND, MAKEWPARAM(CKR_SelfHelpStrategy::IDC_CLOSE, BN_CLICKED), 0);
  ASSERT_TRUE(PumpUntil([&] { CObject* w = nullptr; return KR_GetWnd(0, 40000, 40009, w) != 0; }, 5000));
  KR_SelfHelpStrategySaveData* records = nullptr;
  int count = 0;
  ASSERT_EQ(0, CKR_DataSaveEx().KR_GetSelfHelpStrategyData(records, count, StateFile().c_str()));
  ASSERT_EQ(1, count);
  EXPECT_EQ("300ETF", krbuilder::SavedUnderlying(records[0]));
  EXPECT_EQ(month, krbuilder::SavedMonth(records[0]));
  delete[] records;
  b = Open();
  ASSERT_NE(nullptr, b);
  EXPECT_EQ("300ETF", b->Underlying());
  EXPECT_EQ(month, b->Month());
  EXPECT_EQ(month, std::string(b->Rows()[0].call.szTradeCode + 7, 4));
}

// Esc and Enter typed by hand into the window's fields end nothing, as in every order window: the window, its
// choice and the copies typed stay, and the keys typed next land in the field. Its own close button closes it.
TEST_F(ComboBuilderWindowTest, EscAndEnterInItsFieldsLeaveTheWindowAndOnlyItsCloseButtonClosesIt) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  const HWND top = b->m_hWnd;
  const HWND copies = ::GetDlgItem(top, CKR_SelfHelpStrategy::IDC_COPIES);
  const std::string underlying = b->Underlying(), month = b->Month();
  auto stands = [&] {
    CObject* w = nullptr;
    return ::IsWindow(top) && ::IsWindowVisible(top) && KR_GetWnd(0, 40000, 40009, w) == 0 && w == b;
  };
  ASSERT_TRUE(KrReplaceBySelection(copies, "3", "3"));
  const struct {
    const char* name;
    UINT id;
  } fields[] = {{"份数", CKR_SelfHelpStrategy::IDC_COPIES},
                {"标的", CKR_SelfHelpStrategy::IDC_UNDERLYING},
                {"月份", CKR_SelfHelpStrategy::IDC_MONTH}};
  for (const auto& f : fields) {
    const HWND field = ::GetDlgItem(top, f.id);
    if (f.id != CKR_SelfHelpStrategy::IDC_COPIES) {  // the copies edit holds the focus already
      RECT rc;
      ::GetWindowRect(field, &rc);
      ASSERT_TRUE(SendClick(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2})) << f.name;
      ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == field || ::IsChild(field, ::GetFocus()); }, 5000)) << f.name;
    }
    // A list the click opened closes on the first Esc; the rest reach the window's dialog manager.
    for (const auto& key : {std::make_pair(VK_ESCAPE, "Esc"), std::make_pair(VK_ESCAPE, "Esc"),
                            std::make_pair(VK_RETURN, "Enter"), std::make_pair(VK_ESCAPE, "Esc")}) {
      EXPECT_TRUE(TypeByHand(std::vector<Chord>{{0, UINT(key.first)}})) << key.second << " in " << f.name;
      ASSERT_TRUE(stands()) << key.second << " in " << f.name << " closed the window";
    }
    EXPECT_EQ("3", Text(*b, CKR_SelfHelpStrategy::IDC_COPIES)) << f.name;
    EXPECT_EQ(underlying, b->Underlying()) << f.name;
    EXPECT_EQ(month, b->Month()) << f.name;
  }
  ASSERT_TRUE(KrReplaceBySelection(copies, "5", "5")) << "the keys typed next land in the field";
  RECT rc;
  ::GetWindowRect(::GetDlgItem(top, CKR_SelfHelpStrategy::IDC_CLOSE), &rc);
  ASSERT_TRUE(SendClick(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(top); }, 5000)) << "the close button closes the window";
}

TEST_F(ComboBuilderWindowTest, WithoutADataFolderNothingIsWritten) {
  // A file where the data folder would be: the hub cannot name one.
  const std::string data = KrPathJoin(hub_.home, "Data");
  RemoveFolder(data);
  { std::ofstream(data) << "x"; }
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  EXPECT_TRUE(b->StateFile().IsEmpty());
  CloseHubWindows(40000, 40009);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(StateFile().c_str()));
  EXPECT_EQ(0u, ::GetFileAttributesA(data.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << "the blocker stays a file";
}

TEST_F(ComboBuilderWindowTest, AnErrorAnswerIsLoggedOnce) {
  // QuoteStore keeps the error answers of the kinds it maintains to itself; the window's handler gets such a
  // head through the same posting registry the data layer uses.
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  struct Case {
    int fun, result;
    const char* text;
  } cases[] = {{1104, -5, "行情服务暂停"}, {1101, -1, ""}, {9999, 0, ""}};
  for (const Case& k : cases) {
    __KR_AnsHead_Normal head;
    std::memset(&head, 0, sizeof head);
    head.nHeadSize = sizeof head;
    head.nFunNo = k.fun;
    head.nResult = k.result;
    std::snprintf(head.szResult, sizeof head.szResult, "%s", k.text);
    ASSERT_TRUE(KR_PostAnsHead(b->m_hWnd, WM_KR_MARKETANSWER, &head));
  }
  int n = 0;
  ASSERT_TRUE(PumpUntil([&] { return LoggedCount("请求行情快照包头错误信息[", &n); }, 5000));
  PumpFor(0);  // the other two heads, queued behind the first, are handled (each logs, if at all, as it is)
  LoggedCount("请求行情快照包头错误信息[", &n);
  EXPECT_EQ(1, n) << "an error without a text and any other answer write nothing";
  for (const std::string& t : LogTexts(40009))
    if (t.find("行情服务暂停") != std::string::npos)
      EXPECT_EQ(0u, t.find("函数名:CKR_SelfHelpStrategy::OnMsgMarketCentre 代码行号:")) << t;
}

}  // namespace
