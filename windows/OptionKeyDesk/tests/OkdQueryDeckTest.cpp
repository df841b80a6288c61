// The hot-key window's query window hosted in a parent that records what reaches it, against the test peer
// through the real layers: the four pages on two strips and their messages, the focus on the cancellable
// list; the position pane's valued rows against the pure rules and the title by the product name; closes of
// one and of all positions reaching the peer once per row, their refusals, sounds and log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KrOkdQuery.h"
#include "KrPeerTrade.h"
#include "KrQueryKitLayers.h"
#include "KrRecordingHost.h"
#include "KrTradeWindowTest.h"
#include "OkdHoldingsTest.h"
#include "OptionKeyDeskRes.h"
#include "SettingsVault.h"

namespace okddecktest {

using okdholdings::kCovered;
using okdholdings::kLong;
using okdholdings::kShort;
const char kCall[] = "10000010";

class OkdQueryDeckTest : public okdholdings::OkdHoldingsTest {
 protected:
  void SetUp() override {
    OkdHoldingsTest::SetUp();
    if (HasFatalFailure()) return;
    // The order sounds on, so that the answers' sounds reach the hook.
    void* buf = nullptr;
    int n = 0;
    ASSERT_EQ(0, KR_GetDefaultParam(buf, n, 0));
    ASSERT_GT(n, 0);
    KR_struDefaultParam def = *static_cast<KR_struDefaultParam*>(buf);
    delete[] static_cast<KR_struDefaultParam*>(buf);
    def.soundOnAccept = 1;
    std::strcpy(def.soundAcceptFile, "sent.wav");
    def.soundOnFail = 1;
    std::strcpy(def.soundFailFile, "failed.wav");
    ASSERT_EQ(0, KR_SetDefaultParam(&def, 1));
    // Fees: the last record counts.
    KR_struRateParam rates[2] = {};
    const int sh[7] = {2, 3, 4, 5, 0, 0, 1}, sz[7] = {7, 8, 9, 10, 0, 0, 1};
    std::copy(sh, sh + 7, rates[1].shanghai);
    std::copy(sz, sz + 7, rates[1].shenzhen);
    ASSERT_EQ(0, KR_SetRateParam(rates, 2));
    // The hot-key window's stand-in: the deck's tab changes and its focus given back.
    host_.Keep(KR_OKDQ_TAB_CHANGED);
    host_.Keep(KR_OKDQ_FOCUS_BACK);
    ASSERT_TRUE(host_.CreateHost("热键交易", 10, 10, 900, 560, WS_CLIPCHILDREN));
    CatchTips();
  }
  void TearDown() override {
    if (deck_.m_hWnd) deck_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }

  okd::CKRQueryDeck& Deck() {
    CRect client;
    host_.GetClientRect(&client);
    EXPECT_TRUE(deck_.Create(nullptr, "查询", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, &host_,
                             okd::CKRQueryDeck::kWindowId));
    deck_.SetHostWindow(host_.m_hWnd);
    deck_.MoveWindow(&client);
    return deck_;
  }

  // Tip dialogs: their texts kept and answered OK; the close dialog runs the test's script.
  void CatchTips() {
    OkdTipsTest::CatchTips([this](CWnd* dlg) {
      if (script_) script_(dlg);
    });
  }
  static void ClickTab(CCoolTabCtrl& strip, int index) {
    const RECT r = strip.GetItem(index)->rc;
    ::SendMessageA(strip.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2));
    ::SendMessageA(strip.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2));
  }
  static std::string Text(CWnd* d, int id) { return std::string((LPCSTR)TextOf(::GetDlgItem(d->m_hWnd, id))); }
  static void Press(CWnd* d, int id) {
    d->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(d->m_hWnd, id));
  }
  // The position pane shown and holding every position valued from the market data.
  bool Valued(okd::CKRWnd_QueryHold& pane) {
    return PumpUntil(
        [&] {
          return pane.Holds().size() == 3 && !pane.Basics().empty() && pane.OptionSnaps().size() == 3 &&
                 !pane.UnderlyingSnaps().empty() && pane.QueryList().GetListItems() == 3;
        },
        20000);
  }
  static int RowOf(okd::CKR_ListQueryTrade& list, const char* code, char kind) {
    char* rows = nullptr;
    int n = 0;
    list.GetListDataPiont(rows, n);
    for (int i = 0; i < n; ++i) {
      const CKROptionAnsFun0302& r = *reinterpret_cast<const CKROptionAnsFun0302*>(rows + (size_t)i * 359);
      if (krquery::FieldText(r.szContractCode, 16) == code && r.cPositionSide == kind) return i;
    }
    return -1;
  }
  static void Select(okd::CKR_ListQueryTrade& list, int row) {
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // The rows of the last logged 140200 request.
  std::vector<CKROptionReqFun0200> LastCloseRows() {
    std::vector<CKROptionReqFun0200> rows;
    const int n = KR_PeerTradeRequestCount(140200);
    if (n <= 0) return rows;
    KR_PeerTradeRequest head = {};
    std::vector<char> bytes(338 * 16);
    const int got = KR_PeerGetTradeRequest(140200, n - 1, &head, bytes.data(), (int)bytes.size());
    if (got <= 0 || head.rowSize != (int)sizeof(CKROptionReqFun0200)) return rows;
    for (int i = 0; i < head.rowCount && (i + 1) * 338 <= got; ++i)
      rows.push_back(*reinterpret_cast<const CKROptionReqFun0200*>(bytes.data() + (size_t)i * 338));
    return rows;
  }
  bool SoundPlayed(const std::string& name) {
    const std::vector<std::string> s = Sounds();
    return std::any_of(s.begin(), s.end(), [&](const std::string& x) { return x.find(name) != std::string::npos; });
  }
  bool Logged(int module, int level, const std::string& text) {
    for (const LogLine& l : LogLines())
      if (l.module == module && l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
  }

  KrRecordingHost host_;
  okd::CKRQueryDeck deck_;
  std::function<void(CWnd*)> script_;
};

TEST_F(OkdQueryDeckTest, FourPagesOnTwoStripsTellTheHostOfUpperChangesOnlyAndFocusTheCancelList) {
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall, 3));
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall, 2));
  KR_PeerBooks books;
  peer_.ReadBooks("10000003", &books);
  ASSERT_EQ(0, peer_.FillPart("10000003", books.orders[0].orderNo.c_str(), 1));
  okd::CKRQueryDeck& deck = Deck();
  ASSERT_TRUE(deck.Created());
  // The halves, the pages shown.
  CRect client, upper, lower;
  deck.GetClientRect(&client);
  deck.UpperStrip().GetWindowRect(&upper);
  deck.LowerStrip().GetWindowRect(&lower);
  deck.ScreenToClient(&upper);
  deck.ScreenToClient(&lower);
  EXPECT_EQ(CRect(0, 0, client.Width(), client.Height() / 2), upper);
  EXPECT_EQ(CRect(0, client.Height() / 2, client.Width(), client.Height() / 2 * 2), lower);
  EXPECT_EQ(32000, deck.UpperStrip().GetDlgCtrlID());
  EXPECT_EQ(32001, deck.LowerStrip().GetDlgCtrlID());
  EXPECT_TRUE(IsVisible(deck.CancelPane().m_hWnd));
  EXPECT_FALSE(IsVisible(deck.EntrustPane().m_hWnd));
  EXPECT_TRUE(IsVisible(deck.BusinessPane().m_hWnd));
  EXPECT_FALSE(IsVisible(deck.HoldPane().m_hWnd));
  ASSERT_TRUE(PumpUntil([&] {
    return deck.CancelPane().QueryList().GetListItems() == 2 && deck.BusinessPane().QueryList().GetListItems() == 1;
  }, 15000));
  PumpFor(100);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, ShotPath("okd_deck_cancel_fills.png").c_str()));

  // The upper strip to "委托": the host hears (1, strip); the lower strip's changes stay inside.
  host_.seen.clear();
  const int asked = deck.EntrustPane().QueriesSent();
  ClickTab(deck.UpperStrip(), 1);
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_TAB_CHANGED) == 1; }, 3000));
  EXPECT_EQ(1u, host_.seen.back().wp);
  EXPECT_EQ((LPARAM)deck.UpperStrip().m_hWnd, host_.seen.back().lp);
  EXPECT_FALSE(IsVisible(deck.CancelPane().m_hWnd));
  EXPECT_TRUE(IsVisible(deck.EntrustPane().m_hWnd));
  EXPECT_GT(deck.EntrustPane().QueriesSent(), asked) << "shown: its own query at once";
  ClickTab(deck.LowerStrip(), 1);
  EXPECT_TRUE(IsVisible(deck.HoldPane().m_hWnd));
  EXPECT_FALSE(IsVisible(deck.BusinessPane().m_hWnd));
  ASSERT_TRUE(PumpUntil([&] {
    // Three configured positions and the call bought by the fill.
    return deck.EntrustPane().QueryList().GetListItems() == 2 && deck.HoldPane().QueryList().GetListItems() == 4;
  }, 15000)) << deck.EntrustPane().QueryList().GetListItems() << " " << deck.HoldPane().QueryList().GetListItems();
  PumpFor(100);  // guards the check that the lower strip posted nothing; the screenshot's settling
  EXPECT_EQ(1, host_.Count(KR_OKDQ_TAB_CHANGED)) << "the lower strip tells nobody";
  EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, ShotPath("okd_deck_orders_holds.png").c_str()));
  // Activating the active tab again posts nothing; back to "可撤单" posts 0.
  ClickTab(deck.UpperStrip(), 1);
  ClickTab(deck.UpperStrip(), 0);
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_TAB_CHANGED) == 2; }, 3000));
  EXPECT_EQ(0u, host_.seen.back().wp);
  EXPECT_TRUE(IsVisible(deck.CancelPane().m_hWnd));
  EXPECT_FALSE(IsVisible(deck.EntrustPane().m_hWnd));

  // From "委托" with another row selected: page 0, the focus in the list, row 0 alone selected.
  ClickTab(deck.UpperStrip(), 1);
  PumpFor(0);
  okd::CKR_ListQueryTrade& list = deck.CancelPane().QueryList();
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  deck.FocusCancelList();
  ASSERT_TRUE(PumpUntil([&] { return deck.UpperStrip().GetActiveIndex() == 0 && ::GetFocus() == list.m_hWnd; }, 3000));
  EXPECT_EQ(0, deck.UpperStrip().GetActiveIndex());
  EXPECT_TRUE(IsVisible(deck.CancelPane().m_hWnd));
  EXPECT_FALSE(IsVisible(deck.EntrustPane().m_hWnd));
  EXPECT_EQ(list.m_hWnd, ::GetFocus());
  EXPECT_EQ(0, list.GetNextItem(-1, LVNI_SELECTED));
  EXPECT_EQ(-1, list.GetNextItem(0, LVNI_SELECTED));
  EXPECT_EQ(0, list.GetSelectionMark());
  // The refresh messages reach their panes through the window.
  for (UINT m : {(UINT)KR_OKDQ_CANCEL_ROWS, (UINT)KR_OKDQ_ORDERS_CHANGED, (UINT)KR_OKDQ_FILLS_CHANGED,
                 (UINT)KR_OKDQ_HOLDS_CHANGED})
    EXPECT_EQ(1, (int)deck.SendMessage(m)) << m;
}

TEST_F(OkdQueryDeckTest, PositionsAreValuedAsTheRulesSayAndTitledByTheProductName) {
  okd::CKRQueryDeck& deck = Deck();
  ClickTab(deck.LowerStrip(), 1);
  okd::CKRWnd_QueryHold& pane = deck.HoldPane();
  ASSERT_TRUE(Valued(pane));
  EXPECT_STREQ("浮动盈亏", pane.ProfitTitle());
  ASSERT_EQ(14u, pane.Rate().size()) << "the last fee record";
  EXPECT_EQ(2, pane.Rate()[0]);
  // The kept rows valued by the pure rules with the records the pane read give the pane's values.
  std::vector<CKROptionAnsFun0302> raw;
  char* rows = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_GetAns(140302, id_, rows, count, 0, 0, 0));
  raw.assign(reinterpret_cast<CKROptionAnsFun0302*>(rows), reinterpret_cast<CKROptionAnsFun0302*>(rows) + count);
  delete[] rows;
  okdq::HoldMarket m;
  m.basics = pane.Basics().data(), m.basicCount = (int)pane.Basics().size();
  m.options = pane.OptionSnaps().data(), m.optionCount = (int)pane.OptionSnaps().size();
  m.underlyings = pane.UnderlyingSnaps().data(), m.underlyingCount = (int)pane.UnderlyingSnaps().size();
  m.rate = pane.Rate().data();
  okdq::CalcHoldProfit(raw.data(), (int)raw.size(), m);
  ASSERT_EQ(pane.Holds().size(), raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    EXPECT_DOUBLE_EQ(raw[i].dExerciseProfit, pane.Holds()[i].dExerciseProfit) << i;
    EXPECT_DOUBLE_EQ(raw[i].dFloatProfit, pane.Holds()[i].dFloatProfit) << i;
  }
  // The long position by hand: 6 x unit x (price - 0.1000) less 6 x (2 + 3) yuan of fees.
  const CKROptionAnsFun0302* lng = nullptr;
  for (const CKROptionAnsFun0302& r : pane.Holds())
    if (krquery::FieldText(r.szContractCode, 16) == kLong) lng = &r;
  ASSERT_NE(nullptr, lng);
  long long unit = 0, price = 0;
  for (const KRMD_struOptionBasicInfo& b : pane.Basics())
    if (std::strncmp(b.szOptionCode, kLong, 16) == 0) unit = b.iContractUnit;
  for (const KRMD_struOptionSnapshot& s : pane.OptionSnaps())
    if (std::strncmp(s.szCode, kLong, 16) == 0) price = s.nLastPrice ? s.nLastPrice : s.nRefPrice;
  ASSERT_GT(unit, 0);
  ASSERT_GT(price, 0);
  EXPECT_NEAR(6.0 * unit * (price - 1000) / 10000.0 - 30.0, lng->dFloatProfit, 1e-6);
  // The shown cell of the long row's floating profit has two decimals.
  const int row = RowOf(pane.QueryList(), kLong, '0');
  ASSERT_GE(row, 0);
  char want[64];
  std::snprintf(want, sizeof want, "%.2f", lng->dFloatProfit);
  EXPECT_EQ(std::string(want), std::string((LPCSTR)pane.QueryList().GetCellText(row, 9)));
  EXPECT_EQ("权利仓", std::string((LPCSTR)pane.QueryList().GetCellText(row, 4)));

  // The title of the profit column by PRDNAME of [SYSTEM] (exact and case-sensitive).
  const struct {
    const char* keys;
    const char* title;
  } titles[] = {{"PRDNAME=PLREF\n", "参考盈亏"}, {"PRDNAME=plref\n", "浮动盈亏"}};
  for (const auto& t : titles) {
    ASSERT_TRUE(WriteUserConfig(t.keys));
    okd::CKRWnd_QueryHold other;
    ASSERT_TRUE(other.Create(nullptr, "持仓", WS_CHILD, CRect(0, 0, 600, 200), &host_, 32114));
    EXPECT_STREQ(t.title, other.ProfitTitle()) << t.keys;
    char title[64] = {};
    LVCOLUMNA col = {};
    col.mask = LVCF_TEXT;
    col.pszText = title;
    col.cchTextMax = sizeof title;
    ASSERT_TRUE(::SendMessageA(other.QueryList().m_hWnd, LVM_GETCOLUMNA, 9, (LPARAM)&col));
    EXPECT_STREQ(t.title, title) << t.keys;
    other.DestroyWindow();
  }
}

// A switch of site ends the option market server the position pane found: the pane finds the new one, and a
// price moved at the peer reaches its valuation.
TEST_F(OkdQueryDeckTest, AfterANewOptionMarketServerThePositionsAreValuedFromItsPrices) {
  okd::CKRQueryDeck& deck = Deck();
  ClickTab(deck.LowerStrip(), 1);
  okd::CKRWnd_QueryHold& pane = deck.HoldPane();
  ASSERT_TRUE(Valued(pane));
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));
  auto shownLast = [&]() -> long long {
    for (const KRMD_struOptionSnapshot& snap : pane.OptionSnaps())
      if (std::strncmp(snap.szCode, kLong, 16) == 0) return snap.nLastPrice;
    return -1;
  };
  const long long shown = shownLast();
  KR_PeerQuote q = {};
  ASSERT_TRUE(KrPeerStepUntilMoved(peer_, kLong, [&](long long last) { return last == shown; }, &q));
  EXPECT_TRUE(PumpUntil([&] { return shownLast() == q.last; }, 15000))
      << "the moved price " << q.last << " from the new market server, the pane holds " << shownLast();
}

TEST_F(OkdQueryDeckTest, ClosesReachThePeerOncePerRowWithRefusalsSoundsAndLogLines) {
  okd::CKRQueryDeck& deck = Deck();
  ClickTab(deck.LowerStrip(), 1);
  okd::CKRWnd_QueryHold& pane = deck.HoldPane();
  ASSERT_TRUE(Valued(pane));
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(kLong, &q));
  const int before = KR_PeerTradeRequestCount(140200);

  // One position: the dialog's quantity and price, a sell to close, once.
  Select(pane.QueryList(), RowOf(pane.QueryList(), kLong, '0'));
  const long long high = q.ask + 5 * q.tick;  // rests
  script_ = [&](CWnd* d) {
    EXPECT_EQ(kLong, Text(d, okd::IDC_OKD_HP_CODE));
    EXPECT_EQ("6", Text(d, okd::IDC_OKD_HP_QUANTITY));
    ::SetWindowTextA(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_QUANTITY), "2");
    ::SetWindowTextA(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_PRICE), okdq::PriceText(high, 4).c_str());
    Press(d, okd::IDC_OKD_HP_CLOSE);
  };
  host_.seen.clear();
  pane.SendMessage(WM_USER + 31485);
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) == before + 1; }, 10000));
  std::vector<CKROptionReqFun0200> sent = LastCloseRows();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(kLong, krquery::FieldText(sent[0].szContractCode, 16));
  EXPECT_EQ(2, sent[0].nTradeType);
  EXPECT_EQ('1', sent[0].cOpenClose);
  EXPECT_EQ('0', sent[0].cCovered);
  EXPECT_EQ(2, sent[0].llQuantity);
  EXPECT_EQ(high, sent[0].llPrice);
  EXPECT_EQ(11u, krquery::FieldText(sent[0].szBatchNo, 24).size()) << "the reference keeps eleven bytes";
  EXPECT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_FOCUS_BACK) == 1; }, 3000)) << "after the dialog";
  ASSERT_TRUE(PumpUntil([&] { return SoundPlayed("sent.wav"); }, 10000)) << "the accepted answer's sound";
  EXPECT_TRUE(Logged(40005, 2, "限价下单:  卖平 10000009"));
  ASSERT_TRUE(PumpUntil([&] { return Logged(50001, 7, ""); }, 5000)) << "the answer's order log";

  // A short position held by a resting buy-close: "合约可用数量为0，无法平仓！", nothing sent.
  KR_PeerQuote qs = {};
  ASSERT_TRUE(peer_.Quote(kShort, &qs));
  ASSERT_TRUE(PlaceOptionOrder(kShort, 1, '1', 5, qs.bid - 5 * qs.tick > 0 ? qs.bid - 5 * qs.tick : qs.tick));
  ASSERT_TRUE(PumpUntil([&] {
    pane.SendMessage(KR_OKDQ_HOLDS_CHANGED);
    for (const CKROptionAnsFun0302& r : pane.Holds())
      if (krquery::FieldText(r.szContractCode, 16) == kShort) return r.llAvailable == 0;
    return false;
  }, 10000));
  const int mid = KR_PeerTradeRequestCount(140200);
  Select(pane.QueryList(), RowOf(pane.QueryList(), kShort, '1'));
  host_.seen.clear();
  pane.SendMessage(WM_USER + 31485);
  EXPECT_EQ((std::vector<std::string>{"合约可用数量为0，无法平仓！"}), tips_);
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_FOCUS_BACK) >= 1; }, 3000));
  EXPECT_EQ(1, host_.Count(KR_OKDQ_FOCUS_BACK));

  // All positions at the counterparty price: one request of two rows, the short one logged.
  ASSERT_TRUE(PumpUntil([&] {
    pane.SendMessage(KR_OKDQ_HOLDS_CHANGED);
    for (const CKROptionAnsFun0302& r : pane.Holds())
      if (krquery::FieldText(r.szContractCode, 16) == kLong) return r.llAvailable == 4;
    return false;
  }, 10000));
  KR_PeerQuote qc = {};
  ASSERT_TRUE(peer_.Quote(kCovered, &qc));
  script_ = [&](CWnd* d) {
    EXPECT_EQ("7", Text(d, okd::IDC_OKD_HP_TOTAL)) << "4 long and 3 covered";
    Press(d, okd::IDC_OKD_HP_CLOSE);
  };
  pane.SendMessage(WM_USER + 31486);
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) == mid + 1; }, 10000));
  sent = LastCloseRows();
  ASSERT_EQ(2u, sent.size());
  for (const CKROptionReqFun0200& r : sent) {
    const std::string code = krquery::FieldText(r.szContractCode, 16);
    if (code == kLong) {
      EXPECT_EQ(2, r.nTradeType);
      EXPECT_EQ(4, r.llQuantity);
      EXPECT_EQ(q.bid, r.llPrice) << "bid 1 to sell";
    } else {
      EXPECT_EQ(kCovered, code);
      EXPECT_EQ(1, r.nTradeType);
      EXPECT_EQ('1', r.cCovered);
      EXPECT_EQ(3, r.llQuantity);
      EXPECT_EQ(qc.ask, r.llPrice) << "ask 1 to buy back";
    }
  }
  EXPECT_TRUE(Logged(50001, 5, "可用数量为0，无法平仓"));

  // A refused close sounds the failure.
  ASSERT_TRUE(PumpUntil([&] {
    pane.SendMessage(KR_OKDQ_HOLDS_CHANGED);
    return std::all_of(pane.Holds().begin(), pane.Holds().end(), [](const CKROptionAnsFun0302& r) { return r.llAvailable == 0; });
  }, 10000));
  tips_.clear();
  pane.SendMessage(WM_USER + 31486);
  EXPECT_EQ((std::vector<std::string>{"所有合约可用数量为0，无法平仓！"}), tips_);
  EXPECT_EQ(mid + 1, KR_PeerTradeRequestCount(140200));
}

// The close of all positions closes the positions its dialog counted: a position that appears and a reload
// of the list while the dialog is open leave nothing more.
TEST_F(OkdQueryDeckTest, CloseAllSendsThePositionsTheDialogCounted) {
  okd::CKRQueryDeck& deck = Deck();
  ClickTab(deck.LowerStrip(), 1);
  okd::CKRWnd_QueryHold& pane = deck.HoldPane();
  ASSERT_TRUE(Valued(pane));
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(kCall, &q));
  const int before = KR_PeerTradeRequestCount(140200);
  bool appeared = false;
  std::string total;
  script_ = [&](CWnd* d) {
    total = Text(d, okd::IDC_OKD_HP_TOTAL);
    // A buy to open fills while the dialog is open, and the list reloads with its position, closable and
    // valued.
    appeared = PlaceOptionOrder(kCall, 1, '0', 2, q.ask) && PumpUntil([&] {
                 pane.SendMessage(KR_OKDQ_HOLDS_CHANGED);
                 const bool held = std::any_of(pane.Holds().begin(), pane.Holds().end(), [](const CKROptionAnsFun0302& r) {
                   return krquery::FieldText(r.szContractCode, 16) == kCall && r.llAvailable > 0;
                 });
                 return held && RowOf(pane.QueryList(), kCall, '0') >= 0 && pane.OptionSnaps().size() == 4;
               }, 15000);
    Press(d, okd::IDC_OKD_HP_CLOSE);
  };
  pane.SendMessage(WM_USER + 31486);
  EXPECT_TRUE(appeared) << "the new position listed while the dialog was open";
  EXPECT_EQ("14", total) << "6 long, 5 short and 3 covered";
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) >= before + 2; }, 10000))
      << "the opening order and the close";
  const std::vector<CKROptionReqFun0200> sent = LastCloseRows();
  std::vector<std::string> codes;
  long long quantity = 0;
  for (const CKROptionReqFun0200& r : sent) {
    codes.push_back(krquery::FieldText(r.szContractCode, 16));
    quantity += r.llQuantity;
  }
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ((std::vector<std::string>{kLong, kCovered, kShort}), codes);
  EXPECT_EQ(14, quantity);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind any other close";
  EXPECT_EQ(before + 2, KR_PeerTradeRequestCount(140200));
}

TEST_F(OkdQueryDeckTest, ARefusedCloseSoundsTheFailure) {
  okd::CKRQueryDeck& deck = Deck();
  ClickTab(deck.LowerStrip(), 1);
  okd::CKRWnd_QueryHold& pane = deck.HoldPane();
  ASSERT_TRUE(Valued(pane));
  peer_.FailNext(140200, -57, "资金不足");
  Select(pane.QueryList(), RowOf(pane.QueryList(), kCovered, '2'));
  script_ = [&](CWnd* d) {
    EXPECT_EQ("买入平仓", Text(d, okd::IDC_OKD_HP_DIRECTION));
    Press(d, okd::IDC_OKD_HP_CLOSE);
  };
  const int before = KR_PeerTradeRequestCount(140200);
  pane.SendMessage(WM_USER + 121, 0, 0);  // a double click
  ASSERT_TRUE(PumpUntil([&] { return SoundPlayed("failed.wav"); }, 10000));
  EXPECT_EQ(before + 1, KR_PeerTradeRequestCount(140200));
  EXPECT_FALSE(SoundPlayed("sent.wav"));
}

}  // namespace okddecktest
