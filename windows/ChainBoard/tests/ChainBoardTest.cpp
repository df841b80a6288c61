// The quote board opened through the hub against the stepping peer: the T rows of the peer's chain and their
// steps, the underlying's band, the two drop-downs with the requests they send, the saved selection and the
// column chooser with its file, clicks and double clicks to the embedded chart, Escape and Enter, drags out
// to trend windows at free keys, the caption buttons and the embeddable edition of the unify hub.
// Screenshots of the T view, the trend view and the chooser.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "KrChainBoard.h"
#include "KrMarketTrendWnd.h"
#include "KrTrendScope.h"
#include "KrPeerMarket.h"
#include "KrPostedHeads.h"
#include "KrQuoteStoreTest.h"
#include "KrShowSetDlg.h"
#include "KrShowSetSteps.h"
#include "KrTBoardWindowTest.h"
#include "KrUnifyHub.h"
#include "KrWindowHub.h"
#include "LayoutStore.h"

namespace {

const char kUnderlyings[] = "510050:50ETF:25000:500:6;159919:300ETF:40000:1000:7:A:10";

class ChainBoardTest : public KrTBoardWindowTest {
 protected:
  std::string Plugins() override { return "ChainBoard\n"; }
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    std::snprintf(cfg.underlyings, sizeof cfg.underlyings, "%s", kUnderlyings);
  }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, KR_Init());
    CObject* left = nullptr;
    ASSERT_NE(0, KR_GetWnd(0, 30000, 30001, left)) << "no board left open by an earlier test";
    board_ = Open(0);
    ASSERT_NE(nullptr, board_);
  }
  void TearDown() override {
    CloseHubWindows(30000, 30001);
    CloseHubWindows(30000, 30003);
    KrTradeWindowTest::TearDown();
  }
  // Opens the board of an instance through the hub and waits for rows with prices on both halves.
  CKR_MarketQuoteDlg* Open(int64_t instance) {
    if (KR_ActivaWnd(instance, 30000, 30001, RECT{10, 10, 1230, 470}) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(instance, 30000, 30001, w) != 0) return nullptr;
    auto* b = dynamic_cast<CKR_MarketQuoteDlg*>(w);
    if (!b) return nullptr;
    b->MoveWindow(10, 10, 1220, 460);
    b->ShowWindow(SW_SHOW);
    if (!PumpUntil([&] { return !b->Rows().empty() && LastsShown(*b); }, 20000)) return nullptr;
    return b;
  }
  // What the board holds, for failure messages.
  static std::string Describe(const CKR_MarketQuoteDlg& b) {
    std::string out = std::to_string(b.Rows().size()) + " rows, " + std::to_string(b.RebuildCount()) + " rebuilds, notices " +
                      std::to_string(b.NoticeCount(1101)) + "/" + std::to_string(b.NoticeCount(1104)) + "/" +
                      std::to_string(b.NoticeCount(1105)) + "/" + std::to_string(b.NoticeCount(0));
    for (const KR_TBoardRow& r : b.Rows())
      out += "; " + krtboard::Field(r.szUnderlyingName, 16) + " " + std::to_string(r.iStrike) + " " + Trade(r.call) + "=" +
             std::to_string(r.call.iLast) + " " + Trade(r.put) + "=" + std::to_string(r.put.iLast);
    return out;
  }
  std::string ItemText(CKR_MarketQuoteDlg* b, UINT id) { return (LPCSTR)TextOf(::GetDlgItem(b->m_hWnd, id)); }
  void SelectCombo(CKR_MarketQuoteDlg* b, UINT id, int index) {
    CComboBox* cb = static_cast<CComboBox*>(b->GetDlgItem(id));
    cb->SetCurSel(index);
    b->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)cb->m_hWnd);
  }
  bool Logged(const char* text) {
    for (const std::string& t : LogTexts(40002))
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  CKR_MarketQuoteDlg* board_ = nullptr;
};

TEST_F(ChainBoardTest, OpensByKeyAndFollowsThePeersChain) {
  // 50ETF without a saved selection; one row per strike of its first month, ascending, calls and puts.
  EXPECT_EQ("50ETF", std::string((LPCSTR)board_->Underlying()));
  const std::set<uint32_t> strikes = StrikesOf("50ETF", (LPCSTR)board_->Month());
  ASSERT_EQ(strikes.size(), board_->Rows().size());
  auto want = strikes.begin();
  for (const KR_TBoardRow& r : board_->Rows()) {
    EXPECT_EQ(int64_t(*want++), +r.iStrike);
    EXPECT_EQ('C', Trade(r.call)[6]);
    EXPECT_EQ('P', Trade(r.put)[6]);
    EXPECT_EQ(1, r.nFourDecimals);
  }
  EXPECT_EQ(2, static_cast<CComboBox*>(board_->GetDlgItem(CKR_MarketQuoteDlg::IDC_UNDERLYING))->GetCount());
  EXPECT_NE(std::string::npos, ItemText(board_, CKR_MarketQuoteDlg::IDC_DAYS).find(" 天"));
  EXPECT_NE("0 天", ItemText(board_, CKR_MarketQuoteDlg::IDC_DAYS)) << "the peer's months lie ahead";
  // The indicators are read with the rows: their notices come once a second, the prices' at every change.
  EXPECT_EQ(1000u, KR_QuoteStoreTest_NoticeGap(board_->m_hWnd, 1105));
  EXPECT_EQ(50u, KR_QuoteStoreTest_NoticeGap(board_->m_hWnd, 1104));
  // The band: the underlying's figures in its colour; one row marked nearest.
  ASSERT_TRUE(PumpUntil([&] { return ItemText(board_, CKR_MarketQuoteDlg::IDC_LAST) != ""; }, 10000));
  int marked = 0;
  for (const KR_TBoardRow& r : board_->Rows()) marked += r.nAtTheMoney;
  EXPECT_EQ(1, marked);
  PumpFor(200);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(board_->m_hWnd, ShotPath("ChainBoard_T.png").c_str()));

  // The peer steps: every row follows its last prices, the band the underlying's.
  peer_.Step(3);
  auto follows = [&] {
    for (const KR_TBoardRow& r : board_->Rows()) {
      KR_PeerQuote c, p;
      if (!peer_.Quote(Code(r.call).c_str(), &c) || !peer_.Quote(Code(r.put).c_str(), &p)) return false;
      if (r.call.iLast != c.last || r.put.iLast != p.last) return false;
    }
    return true;
  };
  EXPECT_TRUE(PumpUntil(follows, 15000)) << "rows after the steps";
  KR_PeerQuote u;
  ASSERT_TRUE(peer_.Quote("510050", &u));
  char last[32];
  std::snprintf(last, sizeof last, "%.3f", u.last / 10000.0 + 0.0000005);
  EXPECT_TRUE(PumpUntil([&] { return ItemText(board_, CKR_MarketQuoteDlg::IDC_LAST) == last; }, 15000))
      << ItemText(board_, CKR_MarketQuoteDlg::IDC_LAST) << " vs " << last;
  const COLORREF colour = u.last > u.prevClose ? RGB(167, 10, 10) : u.last < u.prevClose ? RGB(50, 133, 13) : 0;
  EXPECT_EQ(colour, board_->ValueColour());
  // In the money: calls below the underlying's last, puts above.
  for (const KR_TBoardRow& r : board_->Rows()) {
    const int call = u.last > r.iStrike ? 1 : u.last < r.iStrike ? -1 : 0;
    EXPECT_EQ(call, r.nCallMoneyness) << r.iStrike;
    EXPECT_EQ(-call, r.nPutMoneyness) << r.iStrike;
  }
}

// The board at the first start's size (narrower than its columns): the strike column stands in view with both
// sides beside it once the rows came, and again after a switch of month; not the calls alone.
TEST_F(ChainBoardTest, ABoardNarrowerThanItsColumnsShowsTheStrikesInTheMiddle) {
  CloseHubWindows(30000, 30001);
  ASSERT_EQ(0, KR_ActivaWnd(0, 30000, 30001, RECT{0, 72, 1115, 632}));
  CObject* w = nullptr;
  ASSERT_EQ(0, KR_GetWnd(0, 30000, 30001, w));
  auto* b = dynamic_cast<CKR_MarketQuoteDlg*>(w);
  ASSERT_NE(nullptr, b);
  ASSERT_TRUE(PumpUntil([&] { return !b->Rows().empty() && LastsShown(*b); }, 20000));
  CKR_GridCtrlExt* g = b->Grid().GetGrid();
  ASSERT_NE(nullptr, g);
  const int strike = b->Grid().GetLeftCount();
  int all = 0;
  for (int c = 0; c < g->GetColumnCount(); ++c) all += g->GetColumnWidth(c);
  CRect client;
  g->GetClientRect(&client);
  ASSERT_GT(all, client.Width()) << "the columns are wider than the board";
  const auto centred = [&] {
    CRect cell;
    if (!g->GetCellRect(1, strike, &cell) || cell.left < 0 || cell.right > client.right) return false;
    // Columns of both sides stand beside it.
    return cell.left - client.left > 2 * g->GetColumnWidth(strike - 1) &&
           client.right - cell.right > 2 * g->GetColumnWidth(strike + 1);
  };
  EXPECT_TRUE(PumpUntil(centred, 5000)) << "the strike column in the middle of the view";
  SaveScreenshot(b->m_hWnd, ShotPath("ChainBoard_FirstStartSize.png").c_str());
  SelectCombo(b, CKR_MarketQuoteDlg::IDC_MONTH, 1);
  EXPECT_TRUE(PumpUntil([&] { return !b->Rows().empty() && LastsShown(*b) && centred(); }, 20000))
      << "after a switch of month";
}

// The band from an underlying record: texts in the record's decimals and one colour for the four values.
TEST_F(ChainBoardTest, BandFiguresAndColour) {
  const COLORREF red = RGB(167, 10, 10), green = RGB(50, 133, 13);
  struct Case {
    uint32_t last, pre;
    int decimals;
    int64_t volume;
    const char *lastText, *change, *pct, *volumeText;
    COLORREF colour;
  } cases[] = {
      {0, 25000, 3, 0, "-", "-", "-", "-", 0},
      {25500, 25000, 3, 1200, "2.550", "0.050", "2.00%", "1200", red},
      {24500, 25000, 3, 7, "2.450", "-0.050", "-2.00%", "7", green},
      {25000, 25000, 4, 9, "2.5000", "-", "-", "9", 0},
      {25000, 0, 3, 9, "2.500", "2.500", "-", "9", red},  // no previous close: no percentage
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastText);
    CKRDCM_struStockMarketData r;
    std::memset(&r, 0, sizeof r);
    r.nLastPrice = c.last;
    r.nPreClose = c.pre;
    r.nDecimals = c.decimals;
    r.nVolume = c.volume;
    board_->SetOptionColor(&r, 1);
    EXPECT_EQ(c.lastText, ItemText(board_, CKR_MarketQuoteDlg::IDC_LAST));
    EXPECT_EQ(c.change, ItemText(board_, CKR_MarketQuoteDlg::IDC_CHANGE));
    EXPECT_EQ(c.pct, ItemText(board_, CKR_MarketQuoteDlg::IDC_PCT));
    EXPECT_EQ(c.volumeText, ItemText(board_, CKR_MarketQuoteDlg::IDC_VOLUME));
    EXPECT_EQ(c.colour, board_->ValueColour());
  }
  board_->SetOptionColor(nullptr, 1);  // nothing
  EXPECT_EQ("9", ItemText(board_, CKR_MarketQuoteDlg::IDC_VOLUME));
}

TEST_F(ChainBoardTest, DropDownsRequestTheSelectionAndColumnsAreKept) {
  const std::string firstMonth = (LPCSTR)board_->Month();
  // The second month: new rows, 1104 and 1105 asked for again.
  const int from1104 = KR_PeerMarketRequestCount(1104), from1105 = KR_PeerMarketRequestCount(1105);
  SelectCombo(board_, CKR_MarketQuoteDlg::IDC_MONTH, 1);
  const std::string second = (LPCSTR)board_->Month();
  ASSERT_NE(firstMonth, second);
  ASSERT_TRUE(PumpUntil([&] { return !board_->Rows().empty() && LastsShown(*board_) &&
                                     Trade(board_->Rows()[0].call).substr(7, 4) == second; }, 15000))
      << Describe(*board_);
  EXPECT_TRUE(PumpUntil([&] { return KR_PeerMarketRequestCount(1104) > from1104 &&
                                     KR_PeerMarketRequestCount(1105) > from1105; }, 10000));
  EXPECT_EQ(StrikesOf("50ETF", second).size(), board_->Rows().size());
  // Renewed market tables (WM_USER+261) keep the month shown; its rows come back.
  board_->SendMessage(WM_KR_MARKETUPDATED, 0, 0);
  EXPECT_EQ(second, std::string((LPCSTR)board_->Month()));
  EXPECT_EQ("50ETF", std::string((LPCSTR)board_->Underlying()));
  ASSERT_TRUE(PumpUntil([&] { return !board_->Rows().empty() && LastsShown(*board_) &&
                                     Trade(board_->Rows()[0].call).substr(7, 4) == second; }, 15000))
      << Describe(*board_);
  // The other underlying (first appearance order of the list): its first month, three-decimal strikes.
  CComboBox* und = static_cast<CComboBox*>(board_->GetDlgItem(CKR_MarketQuoteDlg::IDC_UNDERLYING));
  const int other = und->FindStringExact(-1, "300ETF");
  ASSERT_GE(other, 0);
  SelectCombo(board_, CKR_MarketQuoteDlg::IDC_UNDERLYING, other);
  EXPECT_EQ("300ETF", std::string((LPCSTR)board_->Underlying()));
  ASSERT_TRUE(PumpUntil([&] { return !board_->Rows().empty() && LastsShown(*board_) &&
                                     krtboard::Field(board_->Rows()[0].szUnderlyingName, 16) == "300ETF"; }, 15000))
      << Describe(*board_);
  EXPECT_EQ(0, board_->Rows()[0].nFourDecimals);
  SelectCombo(board_, CKR_MarketQuoteDlg::IDC_MONTH, 1);
  const std::string kept = (LPCSTR)board_->Month();

  // The column chooser from the grid's menu: Delta added, 最新 refused as shown; the board changes at once.
  ASSERT_EQ(14u, board_->CallHeads().size());
  ASSERT_TRUE(AddDeltaThroughChooser(*board_, "ChainBoard_chooser.png"));
  EXPECT_EQ(24, board_->CallHeads().back().nId);
  EXPECT_EQ(62, board_->PutHeads().back().nId);
  EXPECT_STREQ("Delta", board_->CallHeads().back().szTitle);
  // The files: <data>\MarketQuote\showset.data and <data>\MarketQuoteUIData.
  const std::string columns = (LPCSTR)board_->ColumnFile(), state = (LPCSTR)board_->StateFile();
  EXPECT_NE(std::string::npos, columns.find("\\MarketQuote\\showset.data")) << columns;
  EXPECT_EQ("MarketQuoteUIData", state.substr(state.size() - 17)) << state;
  EXPECT_EQ(std::string::npos, state.find("MarketQuote\\")) << "beside the folder, not in it";
  KRGRIDCTRL_HEAD* heads = nullptr;
  int count = 0;
  ASSERT_EQ(0, CKR_DataSaveEx().KR_GetShowSetData(heads, count, board_->ColumnFile()));
  EXPECT_EQ(15, count);
  delete[] heads;

  // Closed and opened again: the underlying, the month and the columns come back.
  board_->SendMessage(WM_CLOSE);  // as its close button: the hub forgets it, the selection is saved
  board_ = nullptr;
  ASSERT_TRUE(PumpUntil([&] { CObject* w = nullptr; return KR_GetWnd(0, 30000, 30001, w) != 0; }, 5000));
  {
    KR_MarketQuoteSaveData* saved = nullptr;
    int n = 0;
    ASSERT_EQ(0, CKR_DataSaveEx().KR_GetMarketQuoteUIData(saved, n, state.c_str()));
    ASSERT_EQ(1, n);
    EXPECT_EQ("300ETF", krtboard::Field(saved[0].szUnderlying, 16));
    EXPECT_EQ(kept, krtboard::Field(saved[0].szMonth, 5));
    delete[] saved;
  }
  board_ = Open(0);
  ASSERT_NE(nullptr, board_);
  EXPECT_EQ("300ETF", std::string((LPCSTR)board_->Underlying()));
  EXPECT_EQ(kept, std::string((LPCSTR)board_->Month()));
  EXPECT_EQ(15u, board_->CallHeads().size());
}

TEST_F(ChainBoardTest, ClicksPointTheChartDoubleClickSwitchesEscapeReturns) {
  const KR_TBoardRow r0 = board_->Rows()[0], r1 = board_->Rows()[1];
  // A click on each half: the embedded chart takes that contract; the view stays.
  struct Case {
    int row;
    LPARAM half;
    std::string code;
  } cases[] = {{1, 1, Trade(r0.call)}, {2, 0, Trade(r1.put)}};
  for (const Case& c : cases) {
    board_->SendMessage(WM_KR_TGRID_CLICK, c.row, c.half);
    EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)board_->Trend().TradeCode()) == c.code; }, 10000)) << c.code;
    EXPECT_EQ(CKR_MarketQuoteDlg::kViewT, board_->CurrentView());
  }
  EXPECT_EQ(Name(r1.put), std::string((LPCSTR)board_->TradeName()));
  EXPECT_TRUE(PumpUntil([&] { return KR_GetPostedAnsHeadCount() == 0; }, 5000)) << "posted texts freed";
  // A row the grid does not hold: logged, nothing posted.
  ClearCaught();
  board_->SendMessage(WM_KR_TGRID_CLICK, 999, 1);
  EXPECT_TRUE(Logged("获取列表数据错误获取数据个数"));

  // A double click: the trend view first, then the contract.
  board_->SendMessage(WM_KR_TGRID_DBLCLK, 1, 0);
  EXPECT_EQ(CKR_MarketQuoteDlg::kViewTrend, board_->CurrentView());
  EXPECT_FALSE(IsVisible(board_->Grid().m_hWnd));
  EXPECT_TRUE(IsVisible(board_->Trend().m_hWnd));
  for (int id : {int(CKR_MarketQuoteDlg::IDC_UNDERLYING), int(CKR_MarketQuoteDlg::IDC_LAST), 22011})
    EXPECT_FALSE(IsVisible(::GetDlgItem(board_->m_hWnd, id))) << id;
  EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)board_->Trend().TradeCode()) == Trade(r0.put); }, 10000));
  // A re-layout keeps the trend view.
  board_->MoveWindow(10, 10, 1100, 440);
  EXPECT_FALSE(IsVisible(board_->Grid().m_hWnd));
  PumpFor(300);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(board_->m_hWnd, ShotPath("ChainBoard_trend.png").c_str()));
  // A double click on a row the grid lacks still switches, and logs.
  board_->SendMessage(WM_COMMAND, CKR_MarketQuoteDlg::IDC_VIEW_T, 0);
  ClearCaught();
  EXPECT_EQ(0, board_->SendMessage(WM_KR_TGRID_DBLCLK, 999, 0));
  EXPECT_EQ(CKR_MarketQuoteDlg::kViewTrend, board_->CurrentView());
  EXPECT_TRUE(Logged("发送走势图消息失败"));

  // Enter does nothing; Escape returns to the T view; the board stays open.
  PostKey(board_->Grid().m_hWnd, VK_RETURN);
  PumpFor(50);  // the key handled: the view must not change
  EXPECT_EQ(CKR_MarketQuoteDlg::kViewTrend, board_->CurrentView());
  PostKey(board_->Grid().m_hWnd, VK_ESCAPE);
  EXPECT_TRUE(PumpUntil([&] { return board_->CurrentView() == CKR_MarketQuoteDlg::kViewT; }, 3000));
  EXPECT_TRUE(::IsWindow(board_->m_hWnd));
  EXPECT_TRUE(IsVisible(board_->Grid().m_hWnd));
  EXPECT_TRUE(IsVisible(::GetDlgItem(board_->m_hWnd, CKR_MarketQuoteDlg::IDC_UNDERLYING)));
}

TEST_F(ChainBoardTest, CaptionButtonsAndTheEmbeddableEdition) {
  HWND pin = ::GetDlgItem(board_->m_hWnd, CKR_MarketQuoteDlg::IDC_PIN);
  HWND close = ::GetDlgItem(board_->m_hWnd, CKR_MarketQuoteDlg::IDC_CLOSE);
  // Laid out at the right of the band, 19 x 15.
  board_->MoveWindow(10, 10, 1100, 400);
  CRect cr, rc;
  board_->GetClientRect(&cr);
  ::GetWindowRect(close, &rc);
  board_->ScreenToClient(&rc);
  EXPECT_EQ(cr.right - 26, rc.left);
  EXPECT_EQ(19, rc.Width());
  EXPECT_EQ(15, rc.Height());
  // The pin alternates, and with it the frame's topmost state.
  for (bool want : {true, false, true}) {
    ClickButton(pin);
    EXPECT_EQ(want, board_->IsPinned());
    EXPECT_EQ(want, (::GetWindowLongA(board_->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
  }
  // Non-client presses reach the frame: the whole board is its caption.
  EXPECT_EQ(HTCAPTION, board_->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(200, 200)));

  // The edition of the unify hub: a child without caption buttons.
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                            CRect(40, 40, 1240, 540), nullptr, 0));
  CWnd* w = KR_UnifyCreateWnd(30000, 30001, &host, RECT{0, 0, 1180, 460});
  ASSERT_NE(nullptr, w);
  auto* unity = dynamic_cast<CKR_UnityMarketQuote*>(w);
  ASSERT_NE(nullptr, unity);
  EXPECT_TRUE(unity->IsUnified());
  const LONG style = ::GetWindowLongA(unity->m_hWnd, GWL_STYLE);
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_FALSE(style & WS_POPUP);
  unity->MoveWindow(0, 0, 1100, 440);
  for (UINT id : {CKR_MarketQuoteDlg::IDC_PIN, CKR_MarketQuoteDlg::IDC_MIN, CKR_MarketQuoteDlg::IDC_CLOSE})
    EXPECT_FALSE(IsVisible(::GetDlgItem(unity->m_hWnd, id))) << id;
  ASSERT_TRUE(PumpUntil([&] { return !unity->Rows().empty() && LastsShown(*unity); }, 20000));
  CRect before, after;
  unity->GetWindowRect(&before);
  unity->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(before.left + 300, before.top + 10));
  unity->GetWindowRect(&after);
  EXPECT_EQ(before, after) << "non-client presses are ignored";
  unity->DestroyWindow();
  host.DestroyWindow();

  // Close: the board ends and leaves the hub's list.
  ClickButton(close);
  EXPECT_TRUE(PumpUntil([&] { CObject* o = nullptr; return KR_GetWnd(0, 30000, 30001, o) != 0; }, 5000));
  board_ = nullptr;
}

// With TrendScope loaded too: a row dragged out of the board opens a trend window at the next free key.
class ChainBoardDragTest : public ChainBoardTest {
 protected:
  std::string Plugins() override { return "ChainBoard\nTrendScope\n"; }
  static bool IsOpen(int64_t instance) {
    CObject* w = nullptr;
    return KR_GetWnd(instance, 30000, 30003, w) == 0 && w != nullptr;
  }
  void Release(int row, LPARAM half, POINT pt) {
    board_->SendMessage(WM_KR_TGRID_UPPOINT, 0, (LPARAM)&pt);
    board_->SendMessage(WM_KR_TGRID_BUTTONUP, row, half);
  }
};

TEST_F(ChainBoardDragTest, ReleaseOutsideOpensTrendWindowsAtFreeKeys) {
  int& counter = CKR_MarketQuoteDlg::InstanceCounter();
  counter = 1;
  ASSERT_EQ(0, KR_ActivaWnd(1, 30000, 30003, RECT{50, 75, 0, 0}));  // key 1 is open already
  ASSERT_TRUE(IsOpen(1));
  // Released inside the board: nothing opens.
  Release(1, 1, POINT{40, 60});
  PumpFor(100);  // time for a window, which must not open
  EXPECT_FALSE(IsOpen(2));
  // Two drags out: keys 2 and 3, each with its contract.
  struct Case {
    int row;
    LPARAM half;
    int key;
  } cases[] = {{2, 0, 2}, {1, 1, 3}};
  for (const Case& c : cases) {
    const KR_TBoardRow& r = board_->Rows()[size_t(c.row - 1)];
    const std::string code = Trade(c.half ? r.call : r.put);
    Release(c.row, c.half, POINT{-80, -40});
    ASSERT_TRUE(PumpUntil([&] { return IsOpen(c.key); }, 10000)) << c.key;
    EXPECT_EQ(c.key, counter);
    CObject* obj = nullptr;
    ASSERT_EQ(0, KR_GetWnd(c.key, 30000, 30003, obj));
    CKR_MultiTrendDlg* dlg = static_cast<CKR_MultiTrendDlg*>(obj);
    EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)dlg->Child(0).TradeCode()) == code; }, 10000)) << code;
  }
  EXPECT_TRUE(PumpUntil([&] { return KR_GetPostedAnsHeadCount() == 0; }, 5000)) << "posted texts freed";
}

}  // namespace
