// The quote board hosted against the stepping peer: the T rows of the peer's chain and their steps, the two
// drop-downs and SetActiveCode with the requests they send, the underlying's figures, clicks to the host,
// the double click's trend view, keys, caption buttons and embedding, the column chooser through the
// grid's context menu and the two files the board keeps. Screenshots of the T view, the trend view and the
// chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <mutex>
#include <functional>
#include <chrono>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KrPeerMarket.h"
#include "KrQuoteBoard.h"
#include "KrRecordingHost.h"
#include "KrShowSetDlg.h"
#include "KrShowSetSteps.h"
#include "KrTrendScope.h"
#include "KrTBoardWindowTest.h"
#include "KrWindowHub.h"
#include "KrPostedHeads.h"
#include "LayoutStore.h"

namespace {

const char kUnderlyings[] = "510050:50ETF:25000:500:6;159919:300ETF:40000:1000:7:A:10";

// The board's parent: what the board posts to it (the contract code with its text).
class BoardHost : public KrRecordingHost {
 public:
  BoardHost() {
    Keep(WM_KR_SETCONTRACTCODE, 0, kTextInWParam);
    for (UINT kind : {WM_KR_CAPTIONCMD, WM_KR_TOGGLELAYOUT, WM_KR_MAINLAYOUT}) Keep(kind);
  }
};

// The board as the tests host it: it also counts the market layer's notices it takes, by kind.
class NoticedBoard : public CKR_MarketQuoteDlg {
 public:
  std::map<int, int> notices;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_KR_MARKETANSWER && w) {
      __KR_AnsHead_Normal head;
      std::memcpy(&head, reinterpret_cast<const void*>(w), sizeof head);
      ++notices[head.nFunNo];
    }
    return CKR_MarketQuoteDlg::WindowProc(msg, w, l);
  }
};

class QuoteBoardTest : public KrTBoardWindowTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    std::snprintf(cfg.underlyings, sizeof cfg.underlyings, "%s", kUnderlyings);
  }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "普通交易", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(20, 20, 1260, 520), nullptr, 0));
    Open(board_);
  }
  void TearDown() override {
    if (board_.m_hWnd) board_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }
  void Open(CKR_MarketQuoteDlg& b) {
    ASSERT_TRUE(b.Create(CKR_MarketQuoteDlg::IDD, &host_));
    b.SetNotify(host_.m_hWnd, WM_KR_SETCONTRACTCODE);
    b.MoveWindow(0, 0, 1220, 460);
    b.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return !b.Rows().empty() && LastsShown(b); }, 20000)) << "the rows of the chain";
  }
  std::string ItemText(UINT id) { return (LPCSTR)TextOf(::GetDlgItem(board_.m_hWnd, id)); }
  // Whether every row shows the peer's last prices of its call and put.
  bool RowsFollowThePeer() {
    for (const KR_TBoardRow& r : board_.Rows()) {
      KR_PeerQuote c, p;
      if (!peer_.Quote(Code(r.call).c_str(), &c) || !peer_.Quote(Code(r.put).c_str(), &p)) return false;
      if (r.call.iLast != c.last || r.put.iLast != p.last) return false;
    }
    return true;
  }
  // The peer's last price of 510050 as the band shows it.
  std::string UnderlyingLast() {
    KR_PeerQuote u = {};
    peer_.Quote("510050", &u);
    char last[32];
    std::snprintf(last, sizeof last, "%.3f", u.last / 10000.0 + 0.0000005);
    return last;
  }
  void SelectCombo(UINT id, int index) {
    CComboBox* cb = static_cast<CComboBox*>(board_.GetDlgItem(id));
    cb->SetCurSel(index);
    board_.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)cb->m_hWnd);
  }
  BoardHost host_;
  NoticedBoard board_;
};

TEST_F(QuoteBoardTest, RowsOfThePeerChainFollowItsSteps) {
  // 50ETF is chosen without a saved state; one row per strike of its first month, ascending.
  EXPECT_EQ("50ETF", std::string((LPCSTR)board_.Underlying()));
  const std::set<uint32_t> strikes = StrikesOf("50ETF", (LPCSTR)board_.Month());
  ASSERT_EQ(strikes.size(), board_.Rows().size());
  auto want = strikes.begin();
  for (const KR_TBoardRow& r : board_.Rows()) {
    EXPECT_EQ(int64_t(*want++), +r.iStrike);
    EXPECT_EQ('C', Trade(r.call)[6]);
    EXPECT_EQ('P', Trade(r.put)[6]);
    KR_PeerQuote q;
    ASSERT_TRUE(peer_.Quote(Code(r.call).c_str(), &q)) << Code(r.call);
  }
  // Both drop-downs are filled; the days text is there.
  CComboBox* und = static_cast<CComboBox*>(board_.GetDlgItem(CKR_MarketQuoteDlg::IDC_UNDERLYING));
  EXPECT_EQ(2, und->GetCount());
  EXPECT_GE(static_cast<CComboBox*>(board_.GetDlgItem(CKR_MarketQuoteDlg::IDC_MONTH))->GetCount(), 2);
  EXPECT_NE(std::string::npos, ItemText(CKR_MarketQuoteDlg::IDC_DAYS).find(" 天"));
  // The underlying's figures, coloured by the change.
  ASSERT_TRUE(PumpUntil([&] { return ItemText(CKR_MarketQuoteDlg::IDC_LAST) != ""; }, 10000));
  KR_PeerQuote u;
  ASSERT_TRUE(peer_.Quote("510050", &u));
  // One at-the-money row.
  int atm = 0;
  for (const KR_TBoardRow& r : board_.Rows()) atm += r.nAtTheMoney;
  EXPECT_EQ(1, atm);
  EXPECT_TRUE(SaveScreenshot(board_.m_hWnd, ShotPath("QuoteBoard_T.png").c_str()));

  // The peer steps: every row follows the peer's last prices.
  peer_.Step(3);
  EXPECT_TRUE(PumpUntil([&] { return RowsFollowThePeer(); }, 15000)) << "rows after the steps";
  ASSERT_TRUE(peer_.Quote("510050", &u));
  const std::string last = UnderlyingLast();
  EXPECT_TRUE(PumpUntil([&] { return ItemText(CKR_MarketQuoteDlg::IDC_LAST) == last; }, 15000))
      << ItemText(CKR_MarketQuoteDlg::IDC_LAST) << " vs " << last;
  const COLORREF colour = u.last > u.prevClose ? RGB(167, 10, 10) : u.last < u.prevClose ? RGB(50, 133, 13) : 0;
  EXPECT_EQ(colour, board_.UnderlyingColour());
}

// A switch of site ends the market servers the board found when it opened: the board finds the new ones, and
// its rows and the underlying's last price follow the peer's steps again.
TEST_F(QuoteBoardTest, AfterNewMarketServersTheRowsFollowThePeerAgain) {
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_STOCK));
  const std::string shown = ItemText(CKR_MarketQuoteDlg::IDC_LAST);
  for (int i = 0; i < 50 && UnderlyingLast() == shown; ++i) peer_.Step(1);
  peer_.Step(3);
  ASSERT_NE(shown, UnderlyingLast());
  EXPECT_TRUE(PumpUntil([&] { return RowsFollowThePeer(); }, 15000)) << "rows from the new option server";
  EXPECT_TRUE(PumpUntil([&] { return ItemText(CKR_MarketQuoteDlg::IDC_LAST) == UnderlyingLast(); }, 15000))
      << "the underlying from the new stock server: " << ItemText(CKR_MarketQuoteDlg::IDC_LAST) << " vs "
      << UnderlyingLast();
}

// A board opened while the market layer has no stock server (its site not reached at login) shows the chain
// without the underlying's band; once the layer makes one (the frame's later pass over the site), the board
// takes it and the band shows the peer's last price.
TEST_F(QuoteBoardTest, AStockServerMadeAfterTheBoardOpenedBringsTheUnderlyingsBand) {
  board_.DestroyWindow();
  ASSERT_EQ(0, KR_RADorivuEndServer(stockMarket_));
  stockMarket_ = -1;
  NoticedBoard late;
  Open(late);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ("50ETF", std::string((LPCSTR)late.Underlying()));
  auto last = [&] { return std::string((LPCSTR)TextOf(::GetDlgItem(late.m_hWnd, CKR_MarketQuoteDlg::IDC_LAST))); };
  EXPECT_EQ("", last()) << "no stock server, no band";
  stockMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_STOCK);
  ASSERT_GT(stockMarket_, 0);
  EXPECT_TRUE(PumpUntil([&] { return last() == UnderlyingLast(); }, 20000))
      << "the band from the stock server made later: " << last() << " vs " << UnderlyingLast();
  late.DestroyWindow();
}

TEST_F(QuoteBoardTest, DropDownsAndSetActiveCodeRebuildAndRequest) {
  const std::string firstMonth = (LPCSTR)board_.Month();
  // The second month: new rows, 1104 and 1105 asked for its contracts.
  const int from1104 = KR_PeerMarketRequestCount(1104), from1105 = KR_PeerMarketRequestCount(1105);
  SelectCombo(CKR_MarketQuoteDlg::IDC_MONTH, 1);
  const std::string second = (LPCSTR)board_.Month();
  ASSERT_NE(firstMonth, second);
  ASSERT_TRUE(PumpUntil([&] { return !board_.Rows().empty() && LastsShown(board_) &&
                                     krtboard::Field(board_.Rows()[0].call.szTradeCode, 24).substr(7, 4) == second; },
                        15000));
  // The layer watches the new month's contracts: its watch list reaches the peer anew for both kinds (what
  // the rows show is checked above; the layer asks by contract number, not by the board's code records).
  EXPECT_TRUE(PumpUntil([&] { return KR_PeerMarketRequestCount(1104) > from1104 && KR_PeerMarketRequestCount(1105) > from1105; }, 10000));
  EXPECT_EQ(StrikesOf("50ETF", second).size(), board_.Rows().size());

  // The other underlying: its months, its rows (three-decimal strikes).
  SelectCombo(CKR_MarketQuoteDlg::IDC_UNDERLYING, 0);  // sorted: "300ETF" before "50ETF"
  EXPECT_EQ("300ETF", std::string((LPCSTR)board_.Underlying()));
  ASSERT_TRUE(PumpUntil([&] { return !board_.Rows().empty() && LastsShown(board_) &&
                                     krtboard::Field(board_.Rows()[0].szUnderlyingName, 16) == "300ETF"; }, 15000));
  EXPECT_EQ(0, board_.Rows()[0].nFourDecimals);

  // SetActiveCode as the frame calls it: back to 50ETF's first month.
  board_.SetActiveCode("510050", firstMonth.c_str());
  EXPECT_EQ("50ETF", std::string((LPCSTR)board_.Underlying()));
  EXPECT_EQ(firstMonth, std::string((LPCSTR)board_.Month()));
  ASSERT_TRUE(PumpUntil([&] { return !board_.Rows().empty() && LastsShown(board_) &&
                                     krtboard::Field(board_.Rows()[0].szUnderlyingName, 16) == "50ETF"; }, 15000));
  EXPECT_EQ(1, board_.Rows()[0].nFourDecimals);
  // A month the list does not hold is logged and changes nothing.
  ClearCaught();
  board_.SetActiveCode("510050", "9912");
  EXPECT_EQ(firstMonth, std::string((LPCSTR)board_.Month()));
  bool logged = false;
  for (const std::string& t : LogTexts(40002)) logged |= t.find("日期下拉框选择日期[9912]失败") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(QuoteBoardTest, RenewedTablesChooseAsTheFirstFill) {
  // Renewed market tables (WM_USER+261) do not keep the month the user chose: the board chooses as when it
  // was opened (the saved selection, else "50ETF" and its first month) and its rows follow.
  const std::string firstUnderlying = (LPCSTR)board_.Underlying(), firstMonth = (LPCSTR)board_.Month();
  CComboBox* months = static_cast<CComboBox*>(board_.GetDlgItem(CKR_MarketQuoteDlg::IDC_MONTH));
  ASSERT_GE(months->GetCount(), 2);
  SelectCombo(CKR_MarketQuoteDlg::IDC_MONTH, months->GetCurSel() == 0 ? 1 : 0);
  const std::string chosen = (LPCSTR)board_.Month();
  ASSERT_NE(firstMonth, chosen);
  ASSERT_TRUE(PumpUntil([&] { return !board_.Rows().empty() && Trade(board_.Rows()[0].call).substr(7, 4) == chosen; },
                        15000));
  board_.SendMessage(WM_KR_MARKETUPDATED, 0, 0);
  EXPECT_EQ(firstUnderlying, std::string((LPCSTR)board_.Underlying()));
  EXPECT_EQ(firstMonth, std::string((LPCSTR)board_.Month()));
  EXPECT_EQ(firstMonth, ItemText(CKR_MarketQuoteDlg::IDC_MONTH));
  EXPECT_TRUE(PumpUntil([&] { return !board_.Rows().empty() && LastsShown(board_) &&
                                     Trade(board_.Rows()[0].call).substr(7, 4) == firstMonth; }, 15000));
}

TEST_F(QuoteBoardTest, ClicksGoToTheHostAndDoubleClickShowsTheTrend) {
  const KR_TBoardRow r0 = board_.Rows()[0], r1 = board_.Rows()[1];
  // A click on each half before the host has read either: each message keeps its own contract.
  board_.SendMessage(WM_KR_TGRID_CLICK, 0, 1);  // the heading: nothing
  board_.SendMessage(WM_KR_TGRID_CLICK, 1, 1);
  board_.SendMessage(WM_KR_TGRID_CLICK, 2, 0);
  board_.SendMessage(WM_KR_TGRID_CLICK, 99, 0);  // no such row: nothing
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(WM_KR_SETCONTRACTCODE) >= 2; }, 5000));
  PumpFor(50);  // guards the check that nothing more was sent to the host (its messages: no request at the peer)
  ASSERT_EQ(2, host_.Count(WM_KR_SETCONTRACTCODE));
  EXPECT_EQ(Trade(r0.call), host_.seen[0].text);
  EXPECT_EQ(Trade(r1.put), host_.seen[1].text);
  EXPECT_EQ(Trade(r1.put), std::string((LPCSTR)board_.TradeCode()));
  EXPECT_EQ(Trade(r1.call), std::string((LPCSTR)board_.PairedCode()));
  EXPECT_EQ(CKR_MarketQuoteDlg::kViewT, board_.CurrentView());

  // A double click: the trend view with the contract; nothing to the host.
  board_.SendMessage(WM_KR_TGRID_DBLCLK, 1, 0);
  EXPECT_EQ(CKR_MarketQuoteDlg::kViewTrend, board_.CurrentView());
  EXPECT_FALSE(IsVisible(board_.Grid().m_hWnd));
  EXPECT_TRUE(IsVisible(board_.Trend().m_hWnd));
  EXPECT_FALSE(IsVisible(::GetDlgItem(board_.m_hWnd, CKR_MarketQuoteDlg::IDC_UNDERLYING)));
  EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)board_.Trend().TradeCode()) == Trade(r0.put); }, 10000));
  EXPECT_EQ(2, host_.Count(WM_KR_SETCONTRACTCODE));
  PumpFor(300);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(board_.m_hWnd, ShotPath("QuoteBoard_trend.png").c_str()));

  // Escape: back to the T view; Enter changes nothing.
  PostKey(board_.Grid().m_hWnd, VK_RETURN);
  PumpFor(0);  // the key handled, and all it posted in turn
  EXPECT_EQ(CKR_MarketQuoteDlg::kViewTrend, board_.CurrentView());
  EXPECT_TRUE(::IsWindow(board_.m_hWnd));
  PostKey(board_.Grid().m_hWnd, VK_ESCAPE);
  EXPECT_TRUE(PumpUntil([&] { return board_.CurrentView() == CKR_MarketQuoteDlg::kViewT; }, 3000));
  EXPECT_TRUE(IsVisible(board_.Grid().m_hWnd));
  EXPECT_TRUE(IsVisible(::GetDlgItem(board_.m_hWnd, CKR_MarketQuoteDlg::IDC_UNDERLYING)));

  // A contract chosen in an order box: the trend view with it.
  const std::string put1 = Trade(r1.put);
  board_.SendMessage(WM_KR_SETCONTRACTCODE, (WPARAM)put1.c_str(), (LPARAM) "x");
  EXPECT_EQ(CKR_MarketQuoteDlg::kViewTrend, board_.CurrentView());
  EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)board_.Trend().TradeCode()) == put1; }, 10000));
}

TEST_F(QuoteBoardTest, KeysCaptionButtonsAndEmbedding) {
  // F12: to the parent, or with the main-frame flag to the program's main window.
  PostKey(board_.Grid().m_hWnd, VK_F12);
  EXPECT_TRUE(PumpUntil([&] { return host_.Count(WM_KR_TOGGLELAYOUT) == 1; }, 3000));
  BoardHost main;
  ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
  std::unique_ptr<CWinApp> own;
  CWinApp* app = AfxGetApp();
  if (!app) {
    own.reset(new CWinApp("报价测试"));
    app = own.get();
  }
  CWnd* was = app->m_pMainWnd;
  app->m_pMainWnd = &main;
  board_.m_nMainFrame = 1;
  PostKey(board_.Grid().m_hWnd, VK_F12);
  EXPECT_TRUE(PumpUntil([&] { return main.Count(WM_KR_MAINLAYOUT) == 1; }, 3000));
  EXPECT_EQ(1, host_.Count(WM_KR_TOGGLELAYOUT));
  app->m_pMainWnd = was;
  own.reset();
  main.DestroyWindow();

  // Caption buttons: pin swaps with unpin, each posts its command.
  HWND pin = ::GetDlgItem(board_.m_hWnd, CKR_MarketQuoteDlg::IDC_PIN);
  HWND unpin = ::GetDlgItem(board_.m_hWnd, CKR_MarketQuoteDlg::IDC_UNPIN);
  EXPECT_TRUE(IsVisible(pin));
  EXPECT_FALSE(IsVisible(unpin));
  ClickButton(pin);
  EXPECT_FALSE(IsVisible(pin));
  EXPECT_TRUE(IsVisible(unpin));
  board_.MoveWindow(0, 0, 1100, 400);  // a resize keeps unpin shown
  EXPECT_TRUE(IsVisible(unpin));
  EXPECT_FALSE(IsVisible(pin));
  ClickButton(::GetDlgItem(board_.m_hWnd, CKR_MarketQuoteDlg::IDC_MIN));
  ClickButton(::GetDlgItem(board_.m_hWnd, CKR_MarketQuoteDlg::IDC_CLOSE));
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(WM_KR_CAPTIONCMD) == 3; }, 3000));
  std::vector<WPARAM> cmds;
  for (const auto& g : host_.seen)
    if (g.msg == WM_KR_CAPTIONCMD) cmds.push_back(g.wp);
  EXPECT_EQ((std::vector<WPARAM>{0, 1, 2}), cmds);
  CRect rc;
  ::GetWindowRect(::GetDlgItem(board_.m_hWnd, CKR_MarketQuoteDlg::IDC_CLOSE), &rc);
  board_.ScreenToClient(&rc);
  EXPECT_EQ(1100 - 26, rc.left);
  EXPECT_EQ(19, rc.Width());

  // Embedded: the caption buttons stay hidden across resizes.
  board_.SendMessage(WM_KR_EMBEDDED, 0, 0);
  board_.MoveWindow(0, 0, 1000, 380);
  for (UINT id : {CKR_MarketQuoteDlg::IDC_PIN, CKR_MarketQuoteDlg::IDC_UNPIN, CKR_MarketQuoteDlg::IDC_MIN,
                  CKR_MarketQuoteDlg::IDC_CLOSE})
    EXPECT_FALSE(IsVisible(::GetDlgItem(board_.m_hWnd, id))) << id;
}

TEST_F(QuoteBoardTest, ColumnChooserFromTheGridMenuAndTheSavedFiles) {
  ASSERT_EQ(14u, board_.CallHeads().size());
  // Delta added, 最新 refused as shown.
  ASSERT_TRUE(AddDeltaThroughChooser(board_, "QuoteBoard_chooser.png"));
  EXPECT_EQ(24, board_.CallHeads().back().nId);  // Delta's call id
  EXPECT_STREQ("Delta", board_.CallHeads().back().szTitle);

  // The file holds the set; the underlying and month chosen are kept on destroy; a new board reads both.
  KRGRIDCTRL_HEAD* heads = nullptr;
  int count = 0;
  ASSERT_EQ(0, CKR_DataSaveEx().KR_GetShowSetData(heads, count, board_.ColumnFile()));
  EXPECT_EQ(15, count);
  delete[] heads;
  SelectCombo(CKR_MarketQuoteDlg::IDC_UNDERLYING, 0);
  SelectCombo(CKR_MarketQuoteDlg::IDC_MONTH, 1);
  const std::string month = (LPCSTR)board_.Month();
  board_.DestroyWindow();
  CKR_MarketQuoteDlg next;
  Open(next);
  EXPECT_EQ("300ETF", std::string((LPCSTR)next.Underlying()));
  EXPECT_EQ(month, std::string((LPCSTR)next.Month()));
  EXPECT_EQ(15u, next.CallHeads().size());
  next.DestroyWindow();
}

// The grid's context menu: "刷新" asks the layer again for the month's contracts and the underlying, "复制" puts
// the heads and every row on the clipboard, one tab-separated line each.
TEST_F(QuoteBoardTest, GridMenuRefreshesAndCopies) {
  struct Case {
    UINT item;
    const char* what;
  } cases[] = {{WM_KR_TGRID_REFRESH, "刷新"}, {WM_KR_TGRID_COPY, "复制"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<int, int> told = board_.notices;
    const size_t clips = ClipboardTexts().size();
    AnswerMenu(c.item);
    RightClick(board_.Grid().GetGrid()->m_hWnd, 60, 40);
    if (c.item == WM_KR_TGRID_REFRESH) {
      // The board asks the market layer again for the underlying (1101), the prices (1104) and the
      // indicators (1105) of its month. The contracts it watches are the same, so the layer keeps its standing
      // request to the server and answers each request from what it holds, at once: a notice of each kind,
      // with no step of the peer in between.
      const auto more = [&](int kind) {
        const auto it = told.find(kind);
        return board_.notices[kind] > (it == told.end() ? 0 : it->second);
      };
      EXPECT_TRUE(PumpUntil([&] { return more(1101) && more(1104) && more(1105); }, 10000));
      EXPECT_EQ(clips, ClipboardTexts().size()) << "a refresh copies nothing";
      // The rows still follow the peer after the new requests.
      peer_.Step(1);
      const std::string code = Code(board_.Rows()[0].call);
      EXPECT_TRUE(PumpUntil([&] {
        KR_PeerQuote q;
        return peer_.Quote(code.c_str(), &q) && board_.Rows()[0].call.iLast == q.last;
      }, 10000));
      continue;
    }
    ASSERT_TRUE(PumpUntil([&] { return ClipboardTexts().size() == clips + 1; }, 5000));
    const std::string text = ClipboardTexts().back();
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = text.find("\r\n", at)) != std::string::npos; at = nl + 2)
      lines.push_back(text.substr(at, nl - at));
    ASSERT_EQ(board_.Rows().size() + 1, lines.size());
    const size_t columns = size_t(board_.Grid().GetGrid()->GetColumnCount());
    ASSERT_EQ(board_.CallHeads().size(), size_t(board_.Grid().GetLeftCount()));
    for (const std::string& l : lines) EXPECT_EQ(columns - 1, size_t(std::count(l.begin(), l.end(), '\t'))) << l;
    // The heads line carries the titles; each row line carries its strike text in the middle column.
    EXPECT_NE(std::string::npos, lines[0].find(board_.CallHeads()[0].szTitle));
    for (size_t i = 0; i < board_.Rows().size(); ++i) {
      const KR_TBoardRow& r = board_.Rows()[i];
      char strike[32];
      std::snprintf(strike, sizeof strike, r.nFourDecimals ? "%.4f" : "%.3f", double(r.iStrike) / 10000.0 + 0.0000005);
      size_t tab = 0;
      for (size_t k = 0; k < board_.CallHeads().size(); ++k) tab = lines[i + 1].find('\t', tab) + 1;
      EXPECT_EQ(strike, lines[i + 1].substr(tab, lines[i + 1].find('\t', tab) - tab)) << "row " << i;
    }
  }
}

// A contract shown from elsewhere (WM_KR_SHOWCONTRACT), the comparison view's button and Up/Down handed to the
// chart of the view shown.
TEST_F(QuoteBoardTest, ShowContractCompareViewAndZoomKeys) {
  const KR_TBoardRow r0 = board_.Rows()[0], r1 = board_.Rows()[1];
  // The comparison view from its button: the grid and the T header hidden.
  ClickButton(::GetDlgItem(board_.m_hWnd, CKR_MarketQuoteDlg::IDC_VIEW_COMPARE));
  EXPECT_EQ(CKR_MarketQuoteDlg::kViewCompare, board_.CurrentView());
  EXPECT_TRUE(IsVisible(board_.Compare().m_hWnd));
  EXPECT_FALSE(IsVisible(board_.Grid().m_hWnd));
  EXPECT_FALSE(IsVisible(board_.Trend().m_hWnd));
  EXPECT_FALSE(IsVisible(::GetDlgItem(board_.m_hWnd, CKR_MarketQuoteDlg::IDC_MONTH)));

  struct Case {
    bool fromCompare;   // shown while the comparison view is up
    KR_TBoardRow row;
    bool call;
    std::string wantPair;  // the comparison's pair after it
  };
  const std::vector<Case> cases = {
      // From the T view: the trend shows it and the comparison takes the contract and its pair.
      {false, r0, true, Trade(r0.put)},
      // From the comparison view: the trend shows it, the comparison keeps what it had.
      {true, r1, false, Trade(r0.put)},
  };
  for (const Case& c : cases) {
    const std::string code = Trade(c.call ? c.row.call : c.row.put);
    const std::string name = krtboard::Field((c.call ? c.row.call : c.row.put).szName, 24);
    SCOPED_TRACE(code);
    board_.SendMessage(WM_COMMAND, c.fromCompare ? CKR_MarketQuoteDlg::IDC_VIEW_COMPARE : CKR_MarketQuoteDlg::IDC_VIEW_T, 0);
    board_.SendMessage(WM_KR_SHOWCONTRACT, (WPARAM)code.c_str(), (LPARAM)name.c_str());
    EXPECT_EQ(CKR_MarketQuoteDlg::kViewTrend, board_.CurrentView());
    EXPECT_TRUE(IsVisible(board_.Trend().m_hWnd));
    EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)board_.Trend().TradeCode()) == code; }, 10000));
    EXPECT_EQ(Trade(r0.call), std::string((LPCSTR)board_.Compare().Child(0).TradeCode()));
    EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)board_.Compare().Child(1).TradeCode()) == c.wantPair; }, 10000));
    EXPECT_EQ(0, host_.Count(WM_KR_SETCONTRACTCODE)) << "nothing to the order box";
  }

  // Up/Down zoom the tick chart of the view shown, and only that one.
  auto tickOf = [](CWnd& chart) -> CKR_TickTrend* {
    for (HWND outer = ::GetWindow(chart.m_hWnd, GW_CHILD); outer; outer = ::GetWindow(outer, GW_HWNDNEXT))
      if (::GetDlgCtrlID(outer) == 20008)
        if (HWND t = ::GetDlgItem(outer, 20010)) return static_cast<CKR_TickTrend*>(CWnd::FromHandlePermanent(t));
    return nullptr;
  };
  CKR_TickTrend* trendTick = tickOf(board_.Trend());
  CKR_TickTrend* compareTick = tickOf(board_.Compare().Child(0));
  ASSERT_NE(nullptr, trendTick);
  ASSERT_NE(nullptr, compareTick);
  board_.Compare().SendMessage(WM_KR_TRENDACTIVE, 10, 0);  // the first chart of the comparison is the active one
  struct Zoom {
    UINT view;  // the button shown before the key
    UINT key;
    int trendMoves, compareMoves;  // -1 smaller, +1 larger, 0 unchanged
  } zooms[] = {
      {CKR_MarketQuoteDlg::IDC_VIEW_TREND, VK_DOWN, -1, 0},
      {CKR_MarketQuoteDlg::IDC_VIEW_TREND, VK_UP, +1, 0},
      {CKR_MarketQuoteDlg::IDC_VIEW_COMPARE, VK_DOWN, 0, -1},
      {CKR_MarketQuoteDlg::IDC_VIEW_T, VK_DOWN, 0, 0},
  };
  for (const Zoom& z : zooms) {
    SCOPED_TRACE(testing::Message() << "view " << z.view << " key " << z.key);
    board_.SendMessage(WM_COMMAND, z.view, 0);
    const int t0 = trendTick->Shown(), c0 = compareTick->Shown();
    PostKey(board_.Grid().m_hWnd, z.key);
    auto sign = [](int d) { return d > 0 ? 1 : d < 0 ? -1 : 0; };
    if (z.trendMoves || z.compareMoves)
      EXPECT_TRUE(PumpUntil([&] { return trendTick->Shown() != t0 || compareTick->Shown() != c0; }, 3000));
    else
      PumpFor(0);  // the key handled, and all it posted in turn
    EXPECT_EQ(z.trendMoves, sign(trendTick->Shown() - t0));
    EXPECT_EQ(z.compareMoves, sign(compareTick->Shown() - c0));
  }
}

// With TrendScope loaded by the hub: a row dragged out of the board opens a separate trend window.
class QuoteBoardDragTest : public QuoteBoardTest {
 protected:
  std::string Plugins() override { return "TrendScope\n"; }
  static bool Open(int64_t instance) {
    CObject* w = nullptr;
    return KR_GetWnd(instance, 30000, 30003, w) == 0 && w != nullptr;
  }
  void Release(int row, LPARAM half, POINT pt) {
    board_.SendMessage(WM_KR_TGRID_UPPOINT, 0, (LPARAM)&pt);
    board_.SendMessage(WM_KR_TGRID_BUTTONUP, row, half);
  }
};

TEST_F(QuoteBoardDragTest, ReleaseOutsideOpensTheNextFreeTrendWindow) {
  ASSERT_EQ(0, KR_Init());  // the hub loads TrendScope, which registers its trend window
  int& counter = CKR_MarketQuoteDlg::InstanceCounter();
  counter = 1;
  ASSERT_EQ(0, KR_ActivaWnd(1, 30000, 30003, RECT{50, 75, 0, 0}));  // instance 1 is open already
  ASSERT_TRUE(Open(1));
  EXPECT_FALSE(Open(2));
  // Released inside the board: nothing opens.
  Release(1, 1, POINT{40, 60});
  PumpFor(0);  // the release handled, and all it posted in turn
  EXPECT_FALSE(Open(2));
  // Released outside: the next free instance (2) shows the put of row 2.
  const std::string put = Trade(board_.Rows()[1].put);
  Release(2, 0, POINT{-80, -40});
  ASSERT_TRUE(PumpUntil([&] { return Open(2); }, 10000));
  EXPECT_EQ(2, counter);
  CObject* obj = nullptr;
  ASSERT_EQ(0, KR_GetWnd(2, 30000, 30003, obj));
  CKR_MultiTrendDlg* dlg = static_cast<CKR_MultiTrendDlg*>(obj);
  EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)dlg->Child(0).TradeCode()) == put; }, 10000));
  EXPECT_TRUE(PumpUntil([&] { return KR_GetPostedAnsHeadCount() == 0; }, 5000)) << "posted texts freed";
  EXPECT_EQ(std::string((LPCSTR)board_.TradeCode()), put);
}

}  // namespace

namespace {

// The board on a month of at least 200 options (101 strikes), the peer stepping every 500 ms on a thread of its
// own with the step number written into the option price rows. Printed: the step-to-screen times from the
// peer's send of a step to the grid's first paint after the board read rows stamped with it (p50, p99), beside
// a floor that posts the step to a bare window which copies the same rows; the cells and drawing time of
// the paints of one step, when every contract moves and when four do, beside a full repaint of the visible
// grid; and the UI thread's CPU share. Only coarse bounds are asserted; the figures are for the log.
class QuoteBoardMeasure : public QuoteBoardTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    QuoteBoardTest::ConfigurePeer(cfg);
    cfg.strikes = 101;
  }
  void TearDown() override {
    KR_PeerSetPushMode(0, 0);
    QuoteBoardTest::TearDown();
  }
  static double NowMs() {
    LARGE_INTEGER f, c;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&c);
    return double(c.QuadPart) * 1000.0 / double(f.QuadPart);
  }
  static double ThreadCpuMs() {
    FILETIME a, b, k, u;
    ::GetThreadTimes(::GetCurrentThread(), &a, &b, &k, &u);
    auto ms = [](const FILETIME& t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0; };
    return ms(k) + ms(u);
  }
  static double Pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
  }
  static double OwnMs(const GRID_PAINTSTATS& s) { return s.dLastPaintMs - s.dBeginPaintMs - s.dEndPaintMs; }
  // The newest step number in the rows the board read last.
  int NewestStamp() {
    int n = 0, newest = 0;
    const KRMD_struOptionSnapshot* rows = board_.Snapshots(n);
    for (int i = 0; i < n; ++i) {
      int32_t s;
      std::memcpy(&s, reinterpret_cast<const char*>(&rows[i]) + 280, 4);
      newest = std::max(newest, int(s));
    }
    return newest;
  }

  std::mutex mx_;
  std::map<int, double> sent_;  // by stamp: when the peer began sending the step (or the floor posted it)
};

// The floor: a bare window that takes each posted step and copies the board's rows and price rows.
class FloorWnd : public CWnd {
 public:
  static const UINT kMsg = WM_APP + 78;
  std::vector<char> bytes, copy;
  std::function<void(int)> onStep;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == kMsg) {
      copy.assign(bytes.begin(), bytes.end());
      if (onStep) onStep(int(w));
      return 0;
    }
    return CWnd::WindowProc(msg, w, l);
  }
};

TEST_F(QuoteBoardMeasure, StepsToScreenAndPaintCost) {
  ASSERT_GE(board_.Rows().size(), 90u);  // 101 strikes; strikes that print alike share a row
  CKR_GridCtrlExt* grid = board_.Grid().GetGrid();
  ASSERT_NE(nullptr, grid);
  PumpFor(0);
  // A full repaint of the visible grid.
  std::vector<double> fullMs;
  int fullCells = 0;
  for (int i = 0; i < 5; ++i) {
    grid->ResetPaintStats();
    grid->Invalidate(FALSE);
    grid->UpdateWindow();
    fullMs.push_back(OwnMs(grid->GetPaintStats()));
    fullCells = grid->GetPaintStats().nCellsDrawn;
  }
  KR_PeerSetPushMode(0, 1);
  // Four contracts of the top rows (shown) for the steps that move few.
  std::vector<std::string> few;
  for (int r = 0; r < 2; ++r) {
    few.push_back(Code(board_.Rows()[size_t(r)].call));
    few.push_back(Code(board_.Rows()[size_t(r)].put));
  }

  struct Run {
    std::vector<double> latency;       // all moving: peer's send to the paint after the stamped read
    std::map<int, double> cells, ms;   // by step: cells and drawing time of its paints
  };
  // Steps the peer every 500 ms on a thread while this thread pumps and watches the grid's paints.
  auto run = [&](int steps, bool all) {
    Run out;
    std::atomic<int> index{0};
    std::atomic<bool> done{false};
    std::thread stepper([&] {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 1; i <= steps; ++i) {
        if (all) {
          const int stamp = int(KR_PeerSessionSteps()) + 1;
          {
            std::lock_guard<std::mutex> lock(mx_);
            sent_[stamp] = NowMs();
          }
          index = i;
          peer_.Step(1);
        } else {
          for (size_t k = 0; k < few.size(); ++k) {
            KR_PeerQuote q;
            if (peer_.Quote(few[k].c_str(), &q)) peer_.SetPrice(few[k].c_str(), q.last + ((i + int(k)) % 2 ? 100 : -100));
          }
          index = i;
          peer_.Step(0);  // sends the rows of the contracts that moved
        }
        // The pace of the market: this spaces the load; the test waits on outcomes only.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(500 * i));
      }
      done = true;
    });
    UINT seen = grid->GetPaintStats().nPaints;
    int readStamp = NewestStamp(), pending = 0;
    const double endBy = NowMs() + 500.0 * steps + 10000;
    PumpUntil([&] {
      const int stamp = NewestStamp();
      if (stamp > readStamp) {
        readStamp = stamp;
        pending = stamp;
      }
      const GRID_PAINTSTATS& s = grid->GetPaintStats();
      if (s.nPaints != seen) {
        seen = s.nPaints;
        out.cells[index] += s.nCellsDrawn;
        out.ms[index] += OwnMs(s);
        if (pending) {
          std::lock_guard<std::mutex> lock(mx_);
          auto it = sent_.find(pending);
          if (it != sent_.end()) out.latency.push_back(NowMs() - it->second);
          pending = 0;
        }
      }
      return done.load() || NowMs() > endBy;
    }, DWORD(500 * steps + 12000));
    stepper.join();
    return out;
  };

  const double cpu0 = ThreadCpuMs(), wall0 = NowMs();
  const Run moving = run(30, true);
  const double wall = NowMs() - wall0, cpu = ThreadCpuMs() - cpu0;
  const Run four = run(12, false);

  // The floor in the same run: each step posted to a bare window that copies the same bytes.
  FloorWnd floor;
  ASSERT_TRUE(floor.CreateEx(0, AfxRegisterWndClass(0), "floor", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
  int nSnaps = 0;
  board_.Snapshots(nSnaps);
  floor.bytes.assign(board_.Rows().size() * sizeof(KR_TBoardRow) + size_t(nSnaps) * sizeof(KRMD_struOptionSnapshot), 1);
  std::vector<double> floorLatency;
  floor.onStep = [&](int stamp) {
    std::lock_guard<std::mutex> lock(mx_);
    auto it = sent_.find(stamp);
    if (it != sent_.end()) floorLatency.push_back(NowMs() - it->second);
  };
  const int floorSteps = 30;
  std::atomic<bool> floorDone{false};
  std::thread poster([&] {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= floorSteps; ++i) {
      {
        std::lock_guard<std::mutex> lock(mx_);
        sent_[-i] = NowMs();
      }
      ::PostMessageA(floor.m_hWnd, FloorWnd::kMsg, WPARAM(-i), 0);
      std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * i));
    }
    floorDone = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return floorDone.load() && floorLatency.size() == size_t(floorSteps); }, 20000));
  poster.join();
  floor.DestroyWindow();

  auto values = [](const std::map<int, double>& m) {
    std::vector<double> v;
    for (const auto& kv : m)
      if (kv.first > 0) v.push_back(kv.second);
    return v;
  };
  const double allCells = Pct(values(moving.cells), 0.5), allMs = Pct(values(moving.ms), 0.5);
  const double fewCells = Pct(values(four.cells), 0.5), fewMs = Pct(values(four.ms), 0.5);
  const double full = Pct(fullMs, 0.5);
  std::printf("[quote board] %zu options, 30 steps of every contract and 12 of four contracts at 500 ms\n",
              board_.Rows().size() * 2);
  std::printf("[quote board] step to screen from the peer's send: p50 %.1f ms, p99 %.1f ms (%zu steps); floor (post + "
              "copy of the same rows to a bare window): p50 %.2f ms, p99 %.2f ms (%zu)\n",
              Pct(moving.latency, 0.5), Pct(moving.latency, 0.99), moving.latency.size(), Pct(floorLatency, 0.5),
              Pct(floorLatency, 0.99), floorLatency.size());
  std::printf("[quote board] paint of a step, every contract moving: %.0f cells, %.2f ms drawing (p50); four "
              "contracts moving: %.0f cells, %.2f ms; full visible repaint: %d cells, %.2f ms (every contract "
              "%.0f%% of the cells, %.0f%% of the time; four %.0f%%, %.0f%%)\n",
              allCells, allMs, fewCells, fewMs, fullCells, full, fullCells ? allCells * 100.0 / fullCells : 0.0,
              full > 0 ? allMs * 100.0 / full : 0.0, fullCells ? fewCells * 100.0 / fullCells : 0.0,
              full > 0 ? fewMs * 100.0 / full : 0.0);
  std::printf("[quote board] UI thread CPU while every contract moves: %.1f%% of %.0f ms\n",
              wall > 0 ? cpu * 100.0 / wall : 0.0, wall);
  EXPECT_GE(moving.latency.size(), size_t(30 / 2)) << "the board shows stamped steps";
  EXPECT_GT(fullCells, 0);
  // Four contracts moving draw no more than their two rows' cells.
  EXPECT_GT(fewCells, 0);
  EXPECT_LE(fewCells, 2.0 * double(board_.Grid().GetGrid()->GetColumnCount()));
}

}  // namespace
