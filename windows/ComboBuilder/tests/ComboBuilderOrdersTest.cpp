// The builder window's order roads against the peer: "一键下单" of four custom legs through the leg
// confirmation (one request, each leg once, tips with the peer's order numbers, the sent sound, a refused row's
// failure box, refusals that send nothing), one leg through the order box, and the automatic watch started
// from the window: refused for two underlyings, fired once when the underlying crosses the threshold, stopped
// by the button, the guard and the close question, a stale trigger, and the hub's exit ending the worker.
#include <chrono>
#include <set>

#include "ComboBuilderLegsFixture.h"
#include "ComboSoundDefaults.h"
#include "KrComboEntrustSureDlg.h"
#include "KrComboOrderBox.h"
#include "KrComboOrderRules.h"
#include "KrPartsWait.h"
#include "KrReqDataApi.h"
#include "TradeRecOptionOrder.h"

namespace {

using krbuilder::kLegBC;
using krbuilder::kLegBP;
using krbuilder::kLegSC;
using krbuilder::kLegSP;

class ComboBuilderOrdersTest : public ComboBuilderLegsTestBase {
 protected:
  bool UsesLegBook() override { return true; }
  void SetUp() override {
    ComboBuilderLegsTestBase::SetUp();
    if (HasFatalFailure()) return;
    sounds_.Set();
    // The success tip on, as the window reads it when it opens.
    CString config;
    ASSERT_EQ(0, KR_OnGetConfigPath(config));
    ::CreateDirectoryA((LPCSTR)config, nullptr);
    ::WritePrivateProfileStringA("SYSTEM", "OrderSuccessTip", "1", KrPathJoin((LPCSTR)config, "UserConfig.ini").c_str());
  }
  void TearDown() override {
    sounds_.Restore();
    ComboBuilderLegsTestBase::TearDown();
  }
  std::vector<std::string> Boxes(const char* caption, size_t from) const {
    std::vector<std::string> out;
    for (size_t i = from; i < ModalLog().size(); ++i)
      if (ModalLog()[i].kind == AFX_MODAL_MESSAGEBOX && ModalLog()[i].caption == caption) out.push_back(ModalLog()[i].text);
    return out;
  }
  static std::string Caption(CKR_SelfHelpStrategy& b) { return Text(b, CKR_SelfHelpStrategy::IDC_MONITOR); }
  static bool ListsEnabled(CKR_SelfHelpStrategy& b) {
    return IsEnabled(::GetDlgItem(b.m_hWnd, CKR_SelfHelpStrategy::IDC_UNDERLYING)) &&
           IsEnabled(::GetDlgItem(b.m_hWnd, CKR_SelfHelpStrategy::IDC_MONTH));
  }
  // Starts a watch through the button: "标的现价" (two legs or more) above the threshold, the last price, no
  // offset.
  bool StartWatch(CKR_SelfHelpStrategy& b, double threshold, const char* shot = nullptr) {
    AllowReal(AFX_MODAL_DIALOG);
    bool shown = false;
    OnModalShown([&](CWnd* w) {
      auto* d = dynamic_cast<CKR_AutoMonitorDlg*>(w);
      ASSERT_NE(nullptr, d);
      shown = true;
      // The entries by their place in the dialog's lists: "标的现价" and ">".
      auto pick = [&](CKRComboBox& cb, UINT id, const std::vector<krbuilder::MonitorListItem>& items, int code) {
        int at = -1;
        for (size_t i = 0; i < items.size(); ++i)
          if (items[i].code == code) at = int(i);
        ASSERT_GE(at, 0) << code;
        cb.SetCurSel(at);
        d->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)cb.m_hWnd);
      };
      if (d->GetMonitorMode() != 0)  // one leg watches its intrinsic value only
        pick(d->m_cbIndicator, KR_IDC_AUTOMONITOR_INDICATOR, krbuilder::MonitorIndicators(d->GetMonitorMode()), 1);
      pick(d->m_cbCompare, KR_IDC_AUTOMONITOR_COMPARE, krbuilder::MonitorCompares(), 1);
      char text[32];
      std::snprintf(text, sizeof text, "%.3f", threshold);
      d->m_edThreshold.SetWindowText(text);
      if (shot) {
        const std::string dir = ShotPath("ComboBuilder");
        ::CreateDirectoryA(dir.c_str(), nullptr);
        EXPECT_TRUE(SaveScreenshot(d->m_hWnd, KrPathJoin(dir, shot).c_str()));
      }
      d->PostMessage(WM_COMMAND, IDOK, 0);
    });
    Press(b, CKR_SelfHelpStrategy::IDC_MONITOR);
    OnModalShown(nullptr);
    EXPECT_TRUE(shown) << (ModalLog().empty() ? std::string() : ModalLog().back().caption + ": " + ModalLog().back().text);
    return shown && b.Monitoring() == 1;
  }
  // Waits until the worker has made n more passes.
  static bool Passes(CKR_SelfHelpStrategy& b, long n) {
    const long from = b.Worker().Passes();
    return PumpUntil([&] { return b.Worker().Passes() >= from + n; }, 5000);
  }

  ComboSoundDefaults sounds_;
};

TEST_F(ComboBuilderOrdersTest, OneClickOrdersFourLegsOnceWithTipsRefusalsAndTheOrderBox) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  ASSERT_TRUE(b->OrderSuccessTip());
  const int before = KR_PeerTradeRequestCount(140200);
  // Nothing chosen: refused before any check of a leg.
  AnswerMessageBox("提示", IDOK);
  Press(*b, CKR_SelfHelpStrategy::IDC_ORDER);
  EXPECT_EQ("请选择合约进行交易", ModalLog().back().text);
  // Four legs: calls and puts, sold and bought.
  ClickLeg(*b, 5, kLegSC);
  ClickLeg(*b, 4, kLegBC);
  ClickLeg(*b, 3, kLegBP);
  ClickLeg(*b, 2, kLegSP);
  ASSERT_EQ(4u, b->StrategyLegs().size());
  // Refusals of the checks: copies 0, a price of 0 in the third leg; nothing reaches the peer.
  const int fixed = b->LegGrid().GetFixedRowCount();
  auto* third = dynamic_cast<CPriceSpinCtrlButtonCell*>(b->LegGrid().GetCell(fixed + 2, 5));
  ASSERT_NE(nullptr, third);
  const CString thirdPrice = third->GetShowText();
  struct {
    const char* copies;
    const char* price;
    const char* box;
  } refusals[] = {{"0", nullptr, "请输入正确的份数"},  {"", nullptr, "请输入正确的份数"},
                  {"1.5", nullptr, "请输入正确的份数"}, {"1,000", nullptr, "请输入正确的份数"},
                  {"2", "0", "委托价格不合法"},
                  // More decimals than the contract's four, or no plain number: refused, never rounded or cut.
                  {"2", "0.23456", "委托价格不合法"},    {"2", "1,000", "委托价格不合法"}};
  for (const auto& r : refusals) {
    b->SetDlgItemText(CKR_SelfHelpStrategy::IDC_COPIES, r.copies);
    third->SetShowText(r.price ? r.price : (LPCSTR)thirdPrice);
    AnswerMessageBox("提示", IDOK);
    Press(*b, CKR_SelfHelpStrategy::IDC_ORDER);
    EXPECT_NE(std::string::npos, ModalLog().back().text.find(r.box)) << ModalLog().back().text;
  }
  third->SetShowText(thirdPrice);
  EXPECT_EQ(before, KR_PeerTradeRequestCount(140200));

  // Two copies, confirmed: one request of the four legs, each once; a tip per row with the peer's number.
  b->SetDlgItemText(CKR_SelfHelpStrategy::IDC_COPIES, "2");
  std::vector<int64_t> prices;
  for (int k = 0; k < 4; ++k) {
    auto* c = dynamic_cast<CPriceSpinCtrlButtonCell*>(b->LegGrid().GetCell(fixed + k, 5));
    ASSERT_NE(nullptr, c);
    prices.push_back(int64_t((std::atof(c->GetShowText()) + 0.000005) * 10000));
  }
  AllowReal(AFX_MODAL_DIALOG);
  std::chrono::steady_clock::time_point confirmed;
  OnModalShown([&](CWnd* w) {
    ASSERT_NE(nullptr, dynamic_cast<CKR_EntrustSureDlg*>(w));
    const std::string dir = ShotPath("ComboBuilder");
    ::CreateDirectoryA(dir.c_str(), nullptr);
    EXPECT_TRUE(SaveScreenshot(w->m_hWnd, KrPathJoin(dir, "builder-leg-confirmation.png").c_str()));
    confirmed = std::chrono::steady_clock::now();
    w->PostMessage(WM_COMMAND, IDOK, 0);
  });
  for (int k = 0; k < 4; ++k) AnswerMessageBox("提示", IDOK);
  const size_t modals = ModalLog().size();
  Press(*b, CKR_SelfHelpStrategy::IDC_ORDER);
  OnModalShown(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Boxes("提示", modals).size() >= 4; }, 15000));
  const double fourMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - confirmed).count();
  ASSERT_EQ(before + 1, KR_PeerTradeRequestCount(140200)) << "one request";
  const std::vector<CKROptionReqFun0200> sent = LoggedOrderRows(before);
  ASSERT_EQ(4u, sent.size());
  const int sides[4] = {2, 1, 1, 2};
  std::set<std::string> contracts;
  for (int k = 0; k < 4; ++k) {
    const CKROptionReqFun0200& r = sent[size_t(k)];
    const auto& leg = b->StrategyLegs()[size_t(k)];
    EXPECT_EQ(krtboard::Field(leg.szContractCode, 16), krtboard::Field(r.szContractCode, 16)) << k;
    contracts.insert(krtboard::Field(r.szContractCode, 16));
    EXPECT_EQ(sides[k], r.nTradeType) << k;
    EXPECT_EQ(2, r.llQuantity) << k;
    EXPECT_EQ(prices[size_t(k)], r.llPrice) << k;
    EXPECT_EQ(1, r.nPriceType);
    EXPECT_EQ('0', r.cOpenClose);
  }
  EXPECT_EQ(4u, contracts.size()) << "each leg exactly once";
  std::set<std::string> tips;
  for (const std::string& t : Boxes("提示", modals)) {
    EXPECT_EQ(0u, t.find("下单成功,返回合同号[")) << t;
    tips.insert(t);
  }
  EXPECT_EQ(4u, tips.size()) << "one tip per row, each with its own order number";
  const std::vector<std::string> sounds = Sounds();
  EXPECT_NE(sounds.end(), std::find(sounds.begin(), sounds.end(), std::string(ComboSoundDefaults::kSentSound)));

  // The peer fills one contract of a leg: the fill view shows it, the cancellable view lists all four orders
  // (the rest of the first one too), and "全撤" cancels each of them once.
  std::vector<std::string> numbers;
  for (const std::string& t : Boxes("提示", modals)) {
    const size_t open = t.find('['), close = t.find(']');
    if (open != std::string::npos && close > open) numbers.push_back(t.substr(open + 1, close - open - 1));
  }
  ASSERT_EQ(4u, numbers.size());
  std::string firstNo;
  for (int k = 0; k < 4 && firstNo.empty(); ++k)
    if (peer_.FillPart("10000003", numbers[size_t(k)].c_str(), 1) == 0) firstNo = numbers[size_t(k)];
  ASSERT_FALSE(firstNo.empty()) << "one of the four orders rests at the peer";
  EXPECT_TRUE(PumpUntil([&] {
    CKR_QueryGridCtrl& g = b->Fills().Grid();
    for (int r = 1; r <= g.GetRecordCount(); ++r) {
      const auto* fill = reinterpret_cast<const CKROptionAnsFun0306*>(g.GetRecord(r));
      if (fill && krtboard::Field(fill->szOrderNo, 24) == firstNo && fill->llFilledQty == 1) return true;
    }
    return false;
  }, 15000)) << "the fill view shows the one contract filled";
  ASSERT_TRUE(PumpUntil([&] { return b->Cancels().Grid().GetRecordCount() == 4; }, 15000))
      << b->Cancels().Grid().GetRecordCount() << " cancellable";
  const int cancels = KR_PeerTradeRequestCount(140201);
  AnswerMessageBox("提示", IDOK);
  ClickButton(b->Cancels().Bar().CancelAllButton().m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return b->Cancels().Grid().GetRecordCount() == 0; }, 15000));
  std::multiset<std::string> cancelled;
  for (int i = cancels; i < KR_PeerTradeRequestCount(140201); ++i) {
    KR_PeerTradeRequest h = {};
    std::vector<CKROptionReqFun0201> rows(16);
    const int bytes = KR_PeerGetTradeRequest(140201, i, &h, reinterpret_cast<char*>(rows.data()),
                                             int(rows.size() * sizeof(CKROptionReqFun0201)));
    for (int r = 0; r < bytes / int(sizeof(CKROptionReqFun0201)); ++r)
      cancelled.insert(krtboard::Field(rows[size_t(r)].szOrderNo, 24));
  }
  EXPECT_EQ(std::multiset<std::string>(numbers.begin(), numbers.end()), cancelled) << "each order cancelled once";

  // One leg left, its price above the limit: the peer refuses it and its failure box shows. The time of one
  // row's round trip beside the four legs'.
  for (int k = 0; k < 3; ++k) b->SendMessage(WM_KR_DELETELEG, WPARAM(fixed), 0);
  ASSERT_EQ(1u, b->StrategyLegs().size());
  KR_PeerQuote q{};
  ASSERT_TRUE(peer_.Quote(krtboard::Field(b->StrategyLegs()[0].szContractCode, 16).c_str(), &q));
  auto* only = dynamic_cast<CPriceSpinCtrlButtonCell*>(b->LegGrid().GetCell(fixed, 5));
  ASSERT_NE(nullptr, only);
  const CString onlyPrice = only->GetShowText();
  char high[32];
  std::snprintf(high, sizeof high, "%.4f", (q.upper + 1000) / 10000.0);
  only->SetShowText(high);
  OnModalShown([&](CWnd* w) {
    confirmed = std::chrono::steady_clock::now();
    w->PostMessage(WM_COMMAND, IDOK, 0);
  });
  AnswerMessageBox("委托失败", IDOK);
  size_t at = ModalLog().size();
  Press(*b, CKR_SelfHelpStrategy::IDC_ORDER);
  ASSERT_TRUE(PumpUntil([&] { return !Boxes("委托失败", at).empty(); }, 15000));
  const double oneMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - confirmed).count();
  OnModalShown(nullptr);
  EXPECT_EQ(before + 2, KR_PeerTradeRequestCount(140200));
  EXPECT_NE(std::string::npos, Boxes("委托失败", at)[0].find(krtboard::Field(b->StrategyLegs()[0].szContractCode, 16)));
  const std::vector<std::string> after = Sounds();
  EXPECT_NE(after.end(), std::find(after.begin(), after.end(), std::string(ComboSoundDefaults::kFailedSound)));
  std::printf("[ FIGURES  ] builder window: \"确定\" to the answers of four legs %.1f ms; of one refused row %.1f ms\n",
              fourMs, oneMs);

  // The order cell opens the order box with the leg's values; its order reaches the peer once.
  only->SetShowText(onlyPrice);
  const std::string trade = LegCode(b->StrategyLegs()[0]);
  bool boxShown = false;
  const int boxBefore = KR_PeerTradeRequestCount(140200);
  OnModalShown([&](CWnd* w) {
    if (auto* box = dynamic_cast<krbuilder::CKR_OrderBox*>(w)) {
      boxShown = true;
      EXPECT_EQ(trade, std::string((LPCSTR)box->LegTradeCode()));
      HWND qty = ::GetDlgItem(box->m_hWnd, KR_IDC_CBOX_QTY);
      EXPECT_EQ("2", std::string((LPCSTR)TextOf(qty))) << "quantity x copies";
      ::SetFocus(qty);
      PostKey(qty, VK_RETURN);
      return;
    }
    w->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(w->m_hWnd, IDOK));
  });
  AnswerMessageBox("提示", IDOK);
  at = ModalLog().size();
  b->SendMessage(WM_KR_ORDERLEG, WPARAM(fixed), 0);
  OnModalShown(nullptr);
  EXPECT_TRUE(boxShown);
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > boxBefore; }, 15000));
  EXPECT_TRUE(PumpUntil([&] { return !Boxes("提示", at).empty(); }, 15000)) << "its answer reaches the window";
  EXPECT_EQ(boxBefore + 1, KR_PeerTradeRequestCount(140200));
  const std::vector<CKROptionReqFun0200> boxed = LoggedOrderRows(boxBefore);
  ASSERT_EQ(1u, boxed.size());
  EXPECT_EQ(trade.empty() ? "" : krtboard::Field(b->StrategyLegs()[0].szContractCode, 16),
            krtboard::Field(boxed[0].szContractCode, 16));
  EXPECT_EQ(2, boxed[0].llQuantity);
}

// A lost trade link and a new login on a new server end the server the window found when it opened: the
// order of "一键下单" goes out on the new server's link, its tip with the peer's order number shows, and the
// order page, shown by its tab, lists that order from the new server.
TEST_F(ComboBuilderOrdersTest, AfterANewLoginOnANewServerTheOrderGoesThereAndItsAnswerShows) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  const int oldServer = id_;
  ASSERT_TRUE(KeepTheTradeLinkDown(id_));
  ReconnectQuickly();
  ASSERT_TRUE(LogInOnANewServer());
  ASSERT_NE(oldServer, id_);
  KR_PeerTradeRequest login = {};
  ASSERT_GE(KR_PeerGetTradeRequest(110100, KR_PeerTradeRequestCount(110100) - 1, &login, nullptr, 0), 0);

  ClickLeg(*b, 4, kLegBC);
  ASSERT_EQ(1u, b->StrategyLegs().size());
  const int before = KR_PeerTradeRequestCount(140200);
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([](CWnd* w) { w->PostMessage(WM_COMMAND, IDOK, 0); });
  AnswerMessageBox("提示", IDOK);
  const size_t modals = ModalLog().size();
  Press(*b, CKR_SelfHelpStrategy::IDC_ORDER);
  OnModalShown(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !Boxes("提示", modals).empty(); }, 15000)) << "the order's answer";
  const std::string tip = Boxes("提示", modals)[0];
  ASSERT_EQ(0u, tip.find("下单成功,返回合同号[")) << tip;
  ASSERT_EQ(before + 1, KR_PeerTradeRequestCount(140200));
  KR_PeerTradeRequest order = {};
  ASSERT_EQ(1u, LoggedOrderRows(before, &order).size());
  EXPECT_EQ(login.connId, order.connId) << "the order on the new server's link";
  const size_t open = tip.find('['), close = tip.find(']');
  ASSERT_LT(open, close);
  const std::string number = tip.substr(open + 1, close - open - 1);

  const CCoolTabCtrl::Item* tab = b->Tabs().GetItem(1);
  ASSERT_NE(nullptr, tab);
  Click(b->Tabs().m_hWnd, (tab->rc.left + tab->rc.right) / 2, (tab->rc.top + tab->rc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return b->Tabs().GetActiveIndex() == 1 && b->Orders().IsWindowVisible(); }, 5000));
  EXPECT_TRUE(PumpUntil([&] {
    CKR_QueryGridCtrl& g = b->Orders().Grid();
    for (int r = 1; r <= g.GetRecordCount(); ++r) {
      const auto* o = reinterpret_cast<const CKROptionAnsFun0303*>(g.GetRecord(r));
      if (o && krtboard::Field(o->szOrderNo, 24) == number) return true;
    }
    return false;
  }, 15000)) << "the order page lists order " << number << " from the new server";
}

// The order cell of one leg, pressed with the leg's limit price as its cell shows it: a text that is no price
// at the contract's decimals is refused with "委托价格不合法" and no box opens; a good one opens the order box
// with exactly that price, and that price reaches the peer.
TEST_F(ComboBuilderOrdersTest, TheOrderCellHandsTheBoxExactlyTheLegsPriceOrRefusesIt) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  ClickLeg(*b, 4, kLegBC);
  ASSERT_EQ(1u, b->StrategyLegs().size());
  CKR_OrderGridCtrl& grid = b->LegGrid();
  const int row = grid.GetFixedRowCount();
  auto* cell = dynamic_cast<CPriceSpinCtrlButtonCell*>(grid.GetCell(row, 5));
  ASSERT_NE(nullptr, cell);
  int orderCol = -1;
  for (int c = 0; c < 2; ++c)
    if (grid.ColumnId(c) == KR_LEGCOL_ORDER) orderCol = c;
  ASSERT_GE(orderCol, 0);
  CRect rc;
  ASSERT_TRUE(grid.GetCellRect(row, orderCol, &rc));
  KR_PeerQuote q{};
  ASSERT_TRUE(peer_.Quote(krtboard::Field(b->StrategyLegs()[0].szContractCode, 16).c_str(), &q));
  const long long goodPrice = (q.lower + q.upper) / 2;  // within the limits, at four decimals
  char good[32];
  std::snprintf(good, sizeof good, "%lld.%04lld", goodPrice / 10000, goodPrice % 10000);
  struct Case {
    const char* price;
    bool opens;
  } cases[] = {{"0.23456", false}, {"1,000", false}, {"1.2.3", false}, {"-0.1", false}, {good, true}};
  const int before = KR_PeerTradeRequestCount(140200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    cell->SetShowText(c.price);
    bool boxShown = false;
    std::string boxPrice;
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([&](CWnd* w) {
      auto* box = dynamic_cast<krbuilder::CKR_OrderBox*>(w);
      if (!box) {
        w->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(w->m_hWnd, IDOK));
        return;
      }
      boxShown = true;
      boxPrice = (LPCSTR)TextOf(::GetDlgItem(box->m_hWnd, KR_IDC_CBOX_PRICE));
      HWND qty = ::GetDlgItem(box->m_hWnd, KR_IDC_CBOX_QTY);
      ::SetFocus(qty);
      PostKey(qty, VK_RETURN);
    });
    AnswerMessageBox("提示", IDOK);
    const size_t at = ModalLog().size();
    Click(grid.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > at; }, 15000)) << "the click was answered";
    OnModalShown(nullptr);
    if (!c.opens) {
      EXPECT_FALSE(boxShown);
      ASSERT_EQ(1u, Boxes("提示", at).size());
      EXPECT_EQ("委托价格不合法", Boxes("提示", at)[0]);
      continue;
    }
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(good, boxPrice) << "the box shows the leg's price";
    ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > before; }, 15000));
    const std::vector<CKROptionReqFun0200> sent = LoggedOrderRows(before);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(goodPrice, sent[0].llPrice);
    EXPECT_EQ(1, sent[0].nPriceType);
    // The order's answer is told in the window's own tip (the scripted one), however late it comes.
    ASSERT_TRUE(PumpUntil([&] { return !Boxes("提示", at).empty(); }, 15000)) << "the order's answer";
    EXPECT_EQ(0u, Boxes("提示", at)[0].find("下单成功,返回合同号[")) << Boxes("提示", at)[0];
  }
  EXPECT_EQ(before + 1, KR_PeerTradeRequestCount(140200)) << "the refused prices sent nothing";
}

// A watch orders what it was started on: the copies edit is locked while it runs, its spin changes nothing, and
// a text put into the edit meanwhile does not reach the order that fires.
// "一键下单" of four legs whose answer comes in part: the first leg's part is answered and the rest never come.
// Once the transport gives up on them the trader is told which three legs to look up in 当日委托.
TEST_F(ComboBuilderOrdersTest, OneClickWhoseLaterPartsNeverComeNamesTheLegsToLookUp) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  ClickLeg(*b, 5, kLegSC);
  ClickLeg(*b, 4, kLegBC);
  ClickLeg(*b, 3, kLegBP);
  ClickLeg(*b, 2, kLegSP);
  ASSERT_EQ(4u, b->StrategyLegs().size());
  KrPartsWait partsWait(500);
  peer_.Hold(140200);
  const int before = KR_PeerTradeRequestCount(140200);
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* w) {
    ASSERT_NE(nullptr, dynamic_cast<CKR_EntrustSureDlg*>(w));
    w->PostMessage(WM_COMMAND, IDOK, 0);
  });
  AnswerMessageBox("提示", IDOK);  // the first part's success tip
  AnswerMessageBox("提示", IDOK);  // the legs whose answers never came
  const size_t modals = ModalLog().size();
  Press(*b, CKR_SelfHelpStrategy::IDC_ORDER);
  OnModalShown(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) >= before + 1; }, 15000));
  const std::vector<CKROptionReqFun0200> sent = LoggedOrderRows(before);
  ASSERT_EQ(4u, sent.size());
  ASSERT_EQ(1, peer_.ReleaseFirst(140200, 1));
  ASSERT_TRUE(PumpUntil([&] {
    for (const std::string& t : Boxes("提示", modals))
      if (t.find("部分委托未收到应答,请查询当日委托:") == 0) return true;
    return false;
  }, 15000)) << "the trader is told";
  std::string box;
  for (const std::string& t : Boxes("提示", modals))
    if (t.find("部分委托未收到应答,请查询当日委托:") == 0) box = t;
  size_t named = 0;
  for (const CKROptionReqFun0200& r : sent)
    named += box.find("合约编码:" + krtboard::Field(r.szContractCode, 16) + " ") != std::string::npos;
  EXPECT_EQ(3u, named) << "the three legs still waited for: " << box;
  peer_.Release(140200);
}

TEST_F(ComboBuilderOrdersTest, AWatchOrdersTheCopiesItWasStartedOnAndLocksTheCopiesEdit) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  ClickLeg(*b, 4, kLegBC);
  ClickLeg(*b, 3, kLegSP);
  ASSERT_EQ(2u, b->StrategyLegs().size());
  std::vector<int64_t> v;
  for (const auto& s : b->Strikes()) v.push_back(krbuilder::StrikeValue(s));
  ASSERT_TRUE(SetUnderlying(*b, v[4]));
  HWND copies = ::GetDlgItem(b->m_hWnd, CKR_SelfHelpStrategy::IDC_COPIES);
  b->SetDlgItemText(CKR_SelfHelpStrategy::IDC_COPIES, "2");
  const int before = KR_PeerTradeRequestCount(140200);
  ASSERT_TRUE(StartWatch(*b, (v[4] + 200) / 10000.0));
  EXPECT_FALSE(IsEnabled(copies)) << "the copies edit is locked during the watch";
  NMUPDOWN ud = {};
  ud.hdr.hwndFrom = ::GetDlgItem(b->m_hWnd, CKR_SelfHelpStrategy::IDC_COPIES_SPIN);
  ud.hdr.idFrom = CKR_SelfHelpStrategy::IDC_COPIES_SPIN;
  ud.hdr.code = UDN_DELTAPOS;
  ud.iDelta = 1;
  b->SendMessage(WM_NOTIFY, ud.hdr.idFrom, (LPARAM)&ud);
  EXPECT_EQ("2", Text(*b, CKR_SelfHelpStrategy::IDC_COPIES)) << "the spin changes nothing during the watch";
  b->SetDlgItemText(CKR_SelfHelpStrategy::IDC_COPIES, "5");  // what an unlocked edit would have taken

  AnswerMessageBox("提示", IDOK);
  AnswerMessageBox("提示", IDOK);
  const size_t modals = ModalLog().size();
  ASSERT_TRUE(SetUnderlying(*b, v[4] + 500));
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > before; }, 10000)) << "the watch fired";
  ASSERT_TRUE(PumpUntil([&] { return b->Monitoring() == 0; }, 5000));
  // The tips come with the peer's answers, after the rows went: a tip per row, while the window stands.
  EXPECT_TRUE(PumpUntil([&] { return Boxes("提示", modals).size() >= 2; }, 10000)) << "a tip per row";
  EXPECT_TRUE(IsEnabled(copies)) << "unlocked once the watch ends";
  const std::vector<CKROptionReqFun0200> sent = LoggedOrderRows(before);
  ASSERT_EQ(2u, sent.size());
  for (size_t k = 0; k < 2; ++k)
    EXPECT_EQ(int64_t(b->StrategyLegs()[k].nQuantity) * 2, sent[k].llQuantity) << "the copies confirmed, leg " << k;
}

TEST_F(ComboBuilderOrdersTest, AWatchFiresOnceStopsOnRequestAndEndsWithTheWindow) {
  CKR_SelfHelpStrategy* b = Open();
  ASSERT_NE(nullptr, b);
  ASSERT_TRUE(b->Worker().Created());
  // Two legs of different underlyings are refused before the dialog.
  ClickLeg(*b, 4, kLegBC);
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  const KRMD_struOptionBasicInfo* other = nullptr;
  for (const auto& r : basics)
    if (krtboard::Field(r.szUnderlyingName, 16) == "300ETF") other = &r;
  ASSERT_NE(nullptr, other);
  AnswerChooser(krtboard::Field(other->szTradeCode, 24), krtboard::Field(other->szOptionCode, 16));
  Press(*b, CKR_SelfHelpStrategy::IDC_OTHER);
  OnModalShown(nullptr);
  ASSERT_EQ(2u, b->StrategyLegs().size());
  AnswerMessageBox("提示", IDOK);
  Press(*b, CKR_SelfHelpStrategy::IDC_MONITOR);
  EXPECT_EQ("不同标的品种,不支持自动监控", ModalLog().back().text);
  EXPECT_EQ(0, b->Monitoring());
  b->SendMessage(WM_KR_DELETELEG, WPARAM(b->LegGrid().GetFixedRowCount() + 1), 0);
  ClickLeg(*b, 3, kLegSP);
  ASSERT_EQ(2u, b->StrategyLegs().size());

  // A watch: "停止监控", the lists disabled; below the threshold passes send nothing.
  const std::vector<int64_t> v = [&] {
    std::vector<int64_t> out;
    for (const auto& s : b->Strikes()) out.push_back(krbuilder::StrikeValue(s));
    return out;
  }();
  ASSERT_TRUE(SetUnderlying(*b, v[4]));
  const double threshold = (v[4] + 200) / 10000.0;
  const int before = KR_PeerTradeRequestCount(140200);
  ASSERT_TRUE(StartWatch(*b, threshold, "builder-monitor-dialog.png"));
  EXPECT_EQ("停止监控", Caption(*b));
  EXPECT_FALSE(ListsEnabled(*b));
  ASSERT_TRUE(Passes(*b, 2));
  EXPECT_EQ(before, KR_PeerTradeRequestCount(140200));
  Shot(*b, "builder-watching.png");
  // An action during the watch asks; Cancel keeps the watch and does nothing.
  AnswerMessageBox("提示", IDCANCEL);
  Press(*b, 7038);
  EXPECT_EQ("自动监控中,请先停止监控再进行其他操作!", ModalLog().back().text);
  EXPECT_EQ(krbuilder::kKindCustom, b->StrategyKind());
  EXPECT_EQ(1, b->Monitoring());
  // Closing during the watch asks; Cancel keeps the window and the watch.
  AnswerMessageBox("提示", IDCANCEL);
  b->SendMessage(WM_CLOSE, 0, 0);
  EXPECT_EQ("正在监控中,确定停止监控退出?", ModalLog().back().text);
  ASSERT_TRUE(::IsWindow(b->m_hWnd));
  EXPECT_TRUE(b->Worker().Watching());

  // The underlying crosses: after a pass the peer holds both legs once, at their last prices; a tip per row.
  AnswerMessageBox("提示", IDOK);
  AnswerMessageBox("提示", IDOK);
  ASSERT_TRUE(SetUnderlying(*b, v[4] + 500));
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > before; }, 10000)) << "the watch fired";
  ASSERT_TRUE(PumpUntil([&] { return b->Monitoring() == 0; }, 5000));
  EXPECT_EQ("自动监控", Caption(*b));
  EXPECT_TRUE(ListsEnabled(*b));
  EXPECT_TRUE(PumpUntil([&] { return Boxes("提示", 0).size() >= 2 && Boxes("提示", 0).back().find("下单成功") == 0; }, 10000));
  const std::vector<CKROptionReqFun0200> sent = LoggedOrderRows(before);
  ASSERT_EQ(2u, sent.size());
  for (size_t k = 0; k < 2; ++k) {
    const auto& leg = b->StrategyLegs()[k];
    const std::string contract = krtboard::Field(leg.szContractCode, 16);
    EXPECT_EQ(contract, krtboard::Field(sent[k].szContractCode, 16));
    KRMD_struOptionSnapshot snap{};
    ASSERT_TRUE(OptionSnapshot(contract, &snap));
    const KRMD_struOptionBasicInfo* basic = nullptr;
    for (const auto& r : basics)
      if (krtboard::Field(r.szOptionCode, 16) == contract) basic = &r;
    EXPECT_EQ(krbuilder::GetMonitorOrderPrice(2, 0, snap, basic), sent[k].llPrice) << k;
    EXPECT_EQ(1, sent[k].nPriceType);
    EXPECT_EQ(leg.nSide == 0 ? 1 : 2, sent[k].nTradeType);
  }
  // Later passes and price moves send nothing.
  ASSERT_TRUE(SetUnderlying(*b, v[4] + 700));
  PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > before + 1; }, 1200);
  EXPECT_EQ(before + 1, KR_PeerTradeRequestCount(140200));

  // A watch stopped with the button sends nothing when the price crosses later.
  ASSERT_TRUE(SetUnderlying(*b, v[4]));
  ASSERT_TRUE(StartWatch(*b, threshold));
  AnswerMessageBox("提示", IDOK);
  Press(*b, CKR_SelfHelpStrategy::IDC_MONITOR);
  EXPECT_EQ("正在监控中,是否停止监控........", ModalLog().back().text);
  EXPECT_EQ(0, b->Monitoring());
  EXPECT_EQ("自动监控", Caption(*b));
  ASSERT_TRUE(SetUnderlying(*b, v[4] + 500));
  PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > before + 1; }, 1200);
  EXPECT_EQ(before + 1, KR_PeerTradeRequestCount(140200));

  // A trigger posted just after the user stopped the watch (the guard's OK) is stale.
  ASSERT_TRUE(SetUnderlying(*b, v[4]));
  ASSERT_TRUE(StartWatch(*b, threshold));
  const int watch = b->Worker().RunningWatch();
  AnswerMessageBox("提示", IDOK);
  Press(*b, CKR_SelfHelpStrategy::IDC_RESET);
  EXPECT_EQ(0, b->Monitoring());
  b->SendMessage(KR_COMBO_MONITOR_TRIGGER, WPARAM(watch), 0);
  EXPECT_EQ(before + 1, KR_PeerTradeRequestCount(140200));

  // The hub's exit with a watch running destroys the window; the worker ends within a bound, nothing is sent.
  ClickLeg(*b, 4, kLegBC);
  ASSERT_TRUE(SetUnderlying(*b, v[4]));
  ASSERT_TRUE(StartWatch(*b, threshold));
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(0, KR_ExitSystem());
  const double stopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("[ FIGURES  ] builder window: exit with a watch running took %.1f ms (one poll period: 500 ms)\n", stopMs);
  // The worker ended within its bound: an end that ran the bound out is logged, whatever the machine's load.
  for (const std::string& t : LogTexts(40009)) EXPECT_EQ(std::string::npos, t.find("监控线程未在")) << t;
  // The whole exit waits on nothing without a bound: a busy machine stretches its few hundred milliseconds,
  // not to this.
  EXPECT_LT(stopMs, 10000.0) << "the exit waited on something without a bound";
  CObject* w = nullptr;
  EXPECT_NE(0, KR_GetWnd(0, 40000, 40009, w)) << "the window is gone";
  peer_.SetPrice("510050", v[4] + 500);
  peer_.Step(0);
  PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > before + 1; }, 1200);
  EXPECT_EQ(before + 1, KR_PeerTradeRequestCount(140200));
}

}  // namespace
