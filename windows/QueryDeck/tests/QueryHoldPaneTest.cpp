// The position pane against the test peer: the option account's long, short and covered positions listed
// with the peer's prices, closes of one position and of all positions reaching the peer's book once per
// row through the real close dialog, the close that keeps its contract while the rows reorder, the refusals,
// and the host link of SetMsgInfo. Screenshots of the pane and of the dialog in both modes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CallTradeQuery.h"
#include "KrHubWindow.h"
#include "KrQueryDeck.h"
#include "KrQueryHold.h"
#include "KrQueryKitLayers.h"
#include "KrReqDataApi.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "SettingsVault.h"

namespace {

// Options of the 510050 chain (market data 6, trade market 12).
const char kLong[] = "10000009";
const char kShort[] = "10000012";
const char kCovered[] = "10000011";

using Holding = KrHoldingRow;

class QueryHoldPaneTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "QueryDeck\n"; }
  virtual std::vector<Holding> Holdings() {
    return {{kLong, '0', 60, 1000}, {kShort, '1', 5, 700}, {kCovered, '2', 3, 0}};
  }
  void ConfigurePeer(KR_PeerConfig& cfg) override { SetHoldings(cfg, "10000003", Holdings()); }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    KR_BindQueryKitLayers();
    // The order sounds on, so that the answers' sounds reach the hook.
    void* buf = nullptr;
    int n = 0;
    ASSERT_EQ(0, KR_GetDefaultParam(buf, n, 0));
    ASSERT_GT(n, 0);
    std::vector<char> rec(static_cast<char*>(buf), static_cast<char*>(buf) + sizeof(KR_struDefaultParam));
    delete[] static_cast<KR_struDefaultParam*>(buf);
    const int on = 1;
    std::memcpy(rec.data() + 72, &on, 4);
    std::strcpy(rec.data() + 76, "sent.wav");
    std::memcpy(rec.data() + 336, &on, 4);
    std::strcpy(rec.data() + 340, "failed.wav");
    ASSERT_EQ(0, KR_SetDefaultParam(rec.data(), 1));
  }
  void TearDown() override {
    if (deck_.m_hWnd) deck_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }

  // The deck embedded in a host window; its position pane.
  CKRWnd_QueryHold* Embed(bool link = true) {
    if (!host_.CreateEx(0, nullptr, "委托台", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                        CRect(40, 40, 1240, 440), nullptr, 0))
      return nullptr;
    CRect client;
    host_.GetClientRect(&client);
    if (!deck_.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, &host_, 100))
      return nullptr;
    if (link) deck_.SetMsgInfo(first_.m_hWnd, second_.m_hWnd, 2034, 2036);
    return dynamic_cast<CKRWnd_QueryHold*>(deck_.Pane(3));
  }
  // Until the pane holds every configured position valued at the peer's last price.
  bool Valued(CKRWnd_QueryHold& pane) {
    return PumpUntil(
        [&] {
          if (pane.Basics().empty()) return false;
          pane.SendMessage(WM_KRQUERY_REFRESHHOLD);
          const auto& rows = pane.Holds();
          if (rows.size() != Holdings().size()) return false;
          for (const krhold::HoldRow& r : rows) {
            KR_PeerQuote q = {};
            if (!peer_.Quote(krquery::FieldText(r.szContractCode, 16).c_str(), &q) || r.llCurPrice != q.last)
              return false;
          }
          return pane.List().GetListItems() == (int)rows.size();
        },
        20000);
  }
  // The list row of a contract and kind, -1 when not shown.
  static int RowOf(CKR_ListQueryTrade& list, const char* code, char kind) {
    char* rows = nullptr;
    int n = 0;
    list.GetListDataPiont(rows, n);
    for (int i = 0; i < n; ++i) {
      const krhold::HoldRow& r = *reinterpret_cast<const krhold::HoldRow*>(rows + (size_t)i * 359);
      if (krquery::FieldText(r.szContractCode, 16) == code && r.cPositionSide == kind) return i;
    }
    return -1;
  }
  static void Select(CKR_ListQueryTrade& list, int row) {
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  static void Choose(CWnd* dlg, int combo, int item) {
    dlg->GetDlgItem(combo)->SendMessage(CB_SETCURSEL, item, 0);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), (LPARAM)dlg->GetDlgItem(combo)->m_hWnd);
  }
  static HWND Item(CWnd* dlg, int id) { return dlg->GetDlgItem(id)->m_hWnd; }
  KR_PeerBooks Books() {
    KR_PeerBooks b;
    peer_.ReadBooks("10000003", &b);
    return b;
  }
  // Orders of the books that close (open/close '1').
  std::vector<KR_PeerOrderInfo> Closes() {
    std::vector<KR_PeerOrderInfo> v;
    for (const KR_PeerOrderInfo& o : Books().orders)
      if (o.openClose == '1') v.push_back(o);
    return v;
  }
  // Whether the last modal so far is a message box whose text holds this.
  bool Boxed(const char* text) const {
    return !ModalLog().empty() && ModalLog().back().kind == AFX_MODAL_MESSAGEBOX &&
           ModalLog().back().text.find(text) != std::string::npos;
  }
  static long long Tick(const KR_PeerQuote& q) { return q.tick; }
  // An order placed from another window of the trader's (the pane's account, its own request): side 1 buy or 2
  // sell, open '0' or close '1', price type 4 at the market or 1 at the price given.
  ::testing::AssertionResult OrderElsewhere(CKRWnd_QueryHold& pane, const char* code, int side, char openClose,
                                            int priceType, long long quantity, long long price = 0) {
    CKROptionReqFun0200 r;
    std::memset(&r, 0, sizeof r);
    r.nMarket = 12;
    std::strcpy(r.szContractCode, code);
    r.nTradeType = side;
    r.cOpenClose = openClose;
    r.cCovered = '0';
    r.nPriceType = priceType;
    r.llQuantity = quantity;
    r.llPrice = price;
    CKR_QueryOrderRows refs;
    char ref[24];
    refs.MakeOrderRef(ref);
    if (!refs.FillAccount(pane, r)) return ::testing::AssertionFailure() << "no shareholder row for " << code;
    if (KR_SendRequest(sink_.m_hWnd, 140200, 1038, id_, reinterpret_cast<char*>(&r), 1, nullptr, 0, nullptr, 0) <= 0)
      return ::testing::AssertionFailure() << "the order of " << code << " was not sent";
    return ::testing::AssertionSuccess();
  }

  // A host window that keeps what it is sent.
  struct Receiver : CWnd {
    struct Got {
      UINT msg;
      std::string a, b;
      std::vector<char> record;
      LPARAM lParam;
    };
    std::vector<Got> got;
    bool Make() { return CreateEx(0, nullptr, "接收", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
      if (msg == 2034 || msg == 2036) {
        Got g{msg, "", "", {}, l};
        if (msg == 2036) {
          g.record.assign(reinterpret_cast<const char*>(w), reinterpret_cast<const char*>(w) + 359);
        } else {
          g.a = reinterpret_cast<const char*>(w);
          if (l != 1) g.b = reinterpret_cast<const char*>(l);
        }
        got.push_back(g);
        return 1;
      }
      return CWnd::WindowProc(msg, w, l);
    }
  };

  CWnd host_;
  CKRQueryDeck deck_;
  Receiver first_, second_;
};

TEST_F(QueryHoldPaneTest, OpenedByKeyListsLongShortAndCoveredWithThePeersPrices) {
  auto* dlg = KrOpenHubWindow<CKRDialog_CallTradeQuery>(50000, 50001, {40, 40, 1240, 440});
  ASSERT_NE(nullptr, dlg);
  CKRQueryDeck& deck = dlg->Deck();
  EXPECT_EQ(3, deck.Tabs().GetActiveIndex()) << "\" 持仓 \" is active after creation";
  auto* pane = dynamic_cast<CKRWnd_QueryHold*>(deck.Pane(3));
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(Valued(*pane));

  // The multipliers from the market data layer's basic information.
  char* basics = nullptr;
  int nb = 0;
  ASSERT_EQ(0, KR_RADorivuGetMaintianData(optionMarket_, 1032, basics, nb, 0, nullptr, 0, (KR_ENUM_TICKDATA)0));
  auto basic = [&](const char* code) -> krhold::BasicInfo {
    for (int i = 0; i < nb; ++i) {
      const auto& b = reinterpret_cast<const krhold::BasicInfo*>(basics)[i];
      if (krquery::FieldText(b.szOptionCode, 16) == code) return b;
    }
    return krhold::BasicInfo{};
  };
  const krhold::BasicInfo bLong = basic(kLong);
  const long long mLong = bLong.iContractUnit, mShort = basic(kShort).iContractUnit;
  KR_PeerQuote u = {};
  ASSERT_TRUE(peer_.Quote("510050", &u));
  const long long under = u.last ? u.last : u.prevClose;
  delete[] basics;
  ASSERT_GT(mLong, 0);
  for (const krhold::HoldRow& r : pane->Holds()) {
    const std::string code = krquery::FieldText(r.szContractCode, 16);
    KR_PeerQuote q = {};
    ASSERT_TRUE(peer_.Quote(code.c_str(), &q));
    const double value = r.dMarketValue;
    if (r.cPositionSide == '0') {
      EXPECT_EQ(kLong, code);
      EXPECT_DOUBLE_EQ(q.last / 10000.0 * (60.0 * mLong), value);
      // The estimated exercise profit of the long call, from the underlying's price and the strike.
      ASSERT_EQ('C', bLong.cCallOrPut);
      const double strike = bLong.nExercisePrice;
      EXPECT_NEAR((under - q.last - strike) / 10000.0 * mLong * 60, +r.dExerciseProfit, 1e-6);
      EXPECT_NE(0.0, +r.dExerciseProfit);
    } else if (r.cPositionSide == '1') {
      EXPECT_EQ(kShort, code);
      EXPECT_DOUBLE_EQ(-(5.0 * mShort) * (q.last / 10000.0), value);
    } else {
      EXPECT_EQ(kCovered, code);
      EXPECT_EQ('2', r.cPositionSide);
    }
  }
  // The list shows them: the kind's text and the current price with 4 decimals.
  CKR_ListQueryTrade& list = pane->List();
  const int row = RowOf(list, kShort, '1');
  ASSERT_GE(row, 0);
  EXPECT_EQ(CString("      卖"), list.GetCellText(row, 3));
  KR_PeerQuote q = {};
  peer_.Quote(kShort, &q);
  CString price;
  price.Format("%.4f", q.last / 10000.0);
  EXPECT_EQ(price, list.GetCellText(row, 12));
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(dlg->m_hWnd, ShotPath("queryhold_pane.png").c_str());
}

TEST_F(QueryHoldPaneTest, CloseOneAtBid1UpOneStepReachesTheBookOnceAndRefusalsKeepTheDialogOpen) {
  CKRWnd_QueryHold* pane = Embed();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(Valued(*pane));
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(kLong, &q));
  const long before = peer_.CountOf(140200);

  // Wrong price, then a quantity of 0: the messages, the dialog stays, nothing is posted; then cancel.
  Select(pane->List(), RowOf(pane->List(), kLong, '0'));
  AllowReal(AFX_MODAL_DIALOG);
  AnswerMessageBox("提示", IDOK);
  AnswerMessageBox("提示", IDOK);
  bool stayed = false;
  OnModalShown([&](CWnd* dlg) {
    ::SetWindowTextA(Item(dlg, CKRDialog_HoldPayoff::kPrice), "0.000001");
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
    ::SetWindowTextA(Item(dlg, CKRDialog_HoldPayoff::kPrice), "0.1");
    ::SetWindowTextA(Item(dlg, CKRDialog_HoldPayoff::kQuantity), "0");
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
    stayed = ::IsWindowVisible(dlg->m_hWnd) != FALSE;
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kCancel));
  });
  pane->SendMessage(CKRWnd_QueryHold::kCmdClose);
  EXPECT_TRUE(stayed);
  std::vector<std::string> boxes;
  for (const auto& m : ModalLog())
    if (m.kind == AFX_MODAL_MESSAGEBOX) boxes.push_back(m.text);
  EXPECT_EQ((std::vector<std::string>{"请输入正确的平仓价格!", "请输入正确的委托数量!"}), boxes);
  ASSERT_TRUE(LaterAnswer(pane->OptionServer())) << "a later request's answer, behind an order that must not come";
  EXPECT_EQ(before, peer_.CountOf(140200));

  // "买1" moved up one step, quantity 3.
  std::string shown, direction, code;
  OnModalShown([&](CWnd* dlg) {
    code = TextOf(Item(dlg, CKRDialog_HoldPayoff::kCode));
    direction = TextOf(Item(dlg, CKRDialog_HoldPayoff::kDirection));
    Choose(dlg, CKRDialog_HoldPayoff::kChoice, 7);
    Choose(dlg, CKRDialog_HoldPayoff::kSteps, 4);
    shown = TextOf(Item(dlg, CKRDialog_HoldPayoff::kPrice));
    ::SetWindowTextA(Item(dlg, CKRDialog_HoldPayoff::kQuantity), "3");
    SaveScreenshot(dlg->m_hWnd, ShotPath("queryhold_close_one.png").c_str());
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
  });
  pane->SendMessage(CKRWnd_QueryHold::kCmdClose);
  EXPECT_EQ(kLong, code);
  EXPECT_EQ("卖出平仓", direction);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) >= before + 1; }, 15000));
  const long long want = (long long)(std::atof(shown.c_str()) * 10000 + 0.5);
  EXPECT_TRUE(want == q.bid + 1 || want == q.bid + 10) << shown << " bid " << q.bid;
  ASSERT_TRUE(PumpUntil([&] { return !LogTexts(50001).empty(); }, 15000)) << "the answer is logged";
  ASSERT_TRUE(LaterAnswer(pane->OptionServer())) << "a later request's answer, behind a second order";
  EXPECT_EQ(before + 1, peer_.CountOf(140200));
  const std::vector<KR_PeerOrderInfo> closes = Closes();
  ASSERT_EQ(1u, closes.size());
  EXPECT_EQ(kLong, closes[0].code);
  EXPECT_EQ(2, closes[0].tradeType);
  EXPECT_EQ('0', closes[0].covered);
  EXPECT_EQ(3, closes[0].quantity);
  EXPECT_EQ(want, closes[0].price);
  bool sentLine = false;
  for (const std::string& l : LogTexts(40009)) sentLine |= l.find("限价下单") != std::string::npos && l.find(kLong) != std::string::npos;
  EXPECT_TRUE(sentLine);
  EXPECT_NE(std::string::npos, LogTexts(50001).back().find("委托成功"));
  const std::vector<std::string> sounds = Sounds();
  ASSERT_FALSE(sounds.empty());
  EXPECT_NE(std::string::npos, sounds.back().find("sent.wav"));

  // An order the server refuses: the failure sound, and the refusal with the server's reason in the pane's box.
  peer_.FailNext(140200, KR_PEER_ERR_REFUSED, "可用资金不足");
  AnswerMessageBox("提示", IDOK);
  OnModalShown([&](CWnd* dlg) {
    ::SetWindowTextA(Item(dlg, CKRDialog_HoldPayoff::kQuantity), "1");
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
  });
  pane->SendMessage(CKRWnd_QueryHold::kCmdClose);
  ASSERT_TRUE(PumpUntil([&] { return Sounds().size() > sounds.size(); }, 15000));
  EXPECT_NE(std::string::npos, Sounds().back().find("failed.wav"));
  EXPECT_TRUE(PumpUntil([&] { return Boxed("平仓委托失败:可用资金不足"); }, 15000)) << "the refusal is said to the trader";
  EXPECT_EQ(before + 2, peer_.CountOf(140200));
  EXPECT_EQ(1u, Closes().size()) << "the refused order is not in the book";
}

// The quantity pasted into the close dialog (Ctrl+V, Shift+Insert): "1.5" is refused with its message before
// anything leaves, the dialog stays; a number copied with a line end or blanks around it closes exactly that.
TEST_F(QueryHoldPaneTest, APastedFractionalQuantityClosesNothingAndATrimmedOneClosesExactlyIt) {
  CKRWnd_QueryHold* pane = Embed();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(Valued(*pane));
  ASSERT_TRUE(BringToForeground(host_.m_hWnd));
  AllowReal(AFX_MODAL_DIALOG);
  const struct {
    const char* way;
    UINT modifiers, vk;
    const char* pasted;
    long long closes;  // 0: refused
  } cases[] = {{"Ctrl+V", MOD_CONTROL, 'V', "1.5", 0},
               {"Shift+Insert", MOD_SHIFT, VK_INSERT, "1.5", 0},
               {"Ctrl+V", MOD_CONTROL, 'V', "2\r\n", 2},
               {"Shift+Insert", MOD_SHIFT, VK_INSERT, " 3 ", 3}};
  long long closed = 0;
  auto messageBoxes = [&] {
    std::vector<std::string> texts;
    for (const auto& m : ModalLog())
      if (m.kind == AFX_MODAL_MESSAGEBOX) texts.push_back(m.text);
    return texts;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.way) + " \"" + c.pasted + "\"");
    Select(pane->List(), RowOf(pane->List(), kLong, '0'));
    const long before = peer_.CountOf(140200);
    const size_t boxes = messageBoxes().size();
    if (!c.closes) AnswerMessageBox("提示", IDOK);
    std::string inEdit;
    bool stayed = false;
    OnModalShown([&](CWnd* dlg) {
      const HWND qty = Item(dlg, CKRDialog_HoldPayoff::kQuantity);
      ::SetFocus(qty);
      ::SendMessageA(qty, EM_SETSEL, 0, -1);
      const std::string available(TextOf(qty));  // the dialog starts with the available quantity
      ASSERT_TRUE(PutOnClipboard(dlg->m_hWnd, c.pasted));
      ASSERT_TRUE(SendKeyChord(c.modifiers, c.vk));
      ASSERT_TRUE(PumpUntil([&] { return std::string(TextOf(qty)) != available; }, 5000)) << "the paste went in";
      inEdit = TextOf(qty);
      ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
      stayed = ::IsWindow(dlg->m_hWnd) && ::IsWindowVisible(dlg->m_hWnd);
      if (stayed) ClickButton(Item(dlg, CKRDialog_HoldPayoff::kCancel));
    });
    pane->SendMessage(CKRWnd_QueryHold::kCmdClose);
    OnModalShown(nullptr);
    if (!c.closes) {
      EXPECT_EQ("1.5", inEdit) << "taken whole";
      EXPECT_TRUE(stayed) << "the dialog stays";
      ASSERT_EQ(boxes + 1, messageBoxes().size());
      EXPECT_EQ("请输入正确的委托数量!", messageBoxes().back());
      ASSERT_TRUE(LaterAnswer(pane->OptionServer())) << "a later request's answer, behind a close that must not come";
      EXPECT_EQ(before, peer_.CountOf(140200)) << "nothing left";
      EXPECT_EQ(0u, Closes().size());
      continue;
    }
    EXPECT_EQ(std::to_string(c.closes), inEdit) << "the number without what lay around it";
    ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) >= before + 1; }, 15000));
    ASSERT_TRUE(LaterAnswer(pane->OptionServer())) << "a later request's answer, behind a second close";
    EXPECT_EQ(before + 1, peer_.CountOf(140200));
    closed += c.closes;
    long long atPeer = 0;
    for (const KR_PeerOrderInfo& o : Closes()) atPeer += o.code == kLong ? o.quantity : 0;
    EXPECT_EQ(closed, atPeer) << "exactly the confirmed quantity";
    EXPECT_EQ(boxes, messageBoxes().size()) << "no box";
  }
}

// "全平" closes the positions the question totalled, as shown then: a position opened while the question is
// open is not closed, and each shown one leaves with the quantity shown.
TEST_F(QueryHoldPaneTest, CloseAllSendsThePositionsAsShownWhenTheQuestionWasAsked) {
  CKRWnd_QueryHold* pane = Embed();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(Valued(*pane));
  const char kOpened[] = "10000010";  // held by nobody until the question is open
  const long before = peer_.CountOf(140200);
  AllowReal(AFX_MODAL_DIALOG);
  std::string total;
  OnModalShown([&](CWnd* dlg) {
    total = TextOf(Item(dlg, CKRDialog_HoldPayoff::kTotal));
    // Another window buys kOpened at the market while the question is open, and the pane refreshes.
    ASSERT_TRUE(OrderElsewhere(*pane, kOpened, 1, '0', 4, 4));
    ASSERT_TRUE(PumpUntil(
        [&] {
          pane->SendMessage(WM_KRQUERY_REFRESHHOLD);
          for (const krhold::HoldRow& h : pane->Holds())
            if (krquery::FieldText(h.szContractCode, 16) == kOpened && h.llAvailable == 4) return true;
          return false;
        },
        15000));
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
  });
  pane->SendMessage(CKRWnd_QueryHold::kCmdCloseAll);
  EXPECT_EQ("68", total);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) >= before + 4; }, 15000));
  ASSERT_TRUE(LaterAnswer(pane->OptionServer()))
      << "a later request's answer, behind a close of the position opened meanwhile";
  EXPECT_EQ(before + 4, peer_.CountOf(140200)) << "the test's own order and one request per position shown";
  long long sum = 0;
  for (const KR_PeerOrderInfo& o : Closes()) {
    EXPECT_NE(kOpened, o.code) << "not shown when asked";
    sum += o.quantity;
  }
  EXPECT_EQ(68, sum) << "the total the question showed";
}

// A close sent as one request of several rows whose later parts never come: the trader is told which rows to
// look up in 当日委托, exactly those still waited for.
TEST_F(QueryHoldPaneTest, RowsWhoseAnswersNeverCameAreNamedToTheTrader) {
  CKRWnd_QueryHold* pane = Embed();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(Valued(*pane));
  const int wait = KR_CLTREQDATA_SetPartsWait(300);
  // The 60 long at FAK go as six rows of 10; the third part fails and no part follows it.
  peer_.FailPartOfNext(140200, 3, KR_PEER_ERR_REFUSED, "委托失败");
  const long before = peer_.CountOf(140200);
  Select(pane->List(), RowOf(pane->List(), kLong, '0'));
  AllowReal(AFX_MODAL_DIALOG);
  AnswerMessageBox("提示", IDOK);  // the failed part's refusal
  AnswerMessageBox("提示", IDOK);  // the rows after it
  OnModalShown([&](CWnd* dlg) {
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kMarket));
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
  });
  pane->SendMessage(CKRWnd_QueryHold::kCmdClose);
  OnModalShown(nullptr);
  const bool told = PumpUntil([&] { return Boxed("部分委托未收到应答,请查询当日委托"); }, 15000);
  KR_CLTREQDATA_SetPartsWait(wait);
  ASSERT_TRUE(told);
  EXPECT_EQ(before + 1, peer_.CountOf(140200)) << "one request";
  const std::string line = std::string("\n合约编码:") + kLong + " 卖出平仓 数量:10";
  std::string want = "部分委托未收到应答,请查询当日委托:";
  for (int i = 0; i < 3; ++i) want += line;
  EXPECT_EQ(want, ModalLog().back().text) << "the three rows after the failed part";
  bool refusal = false;
  for (const auto& m : ModalLog()) refusal |= m.text.find("平仓委托失败") == 0;
  EXPECT_TRUE(refusal) << "the failed part is said to the trader too";
}

// A switch of site ends the option market server the pane and its close dialog found: the pane finds the new
// one, a price moved at the peer reaches its figures, and the close dialog proposes its price from the new
// server and its close reaches the peer.
TEST_F(QueryHoldPaneTest, AfterANewOptionMarketServerTheFiguresAndTheCloseComeFromIt) {
  CKRWnd_QueryHold* pane = Embed();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(Valued(*pane));
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));
  long long shown = -1;
  for (const krhold::HoldRow& r : pane->Holds())
    if (krquery::FieldText(r.szContractCode, 16) == kLong) shown = r.llCurPrice;
  KR_PeerQuote q = {};
  ASSERT_TRUE(KrPeerStepUntilMoved(peer_, kLong, [&](long long last) { return last == shown; }, &q));
  EXPECT_TRUE(Valued(*pane)) << "every position valued at the peer's moved prices, from the new market server";

  const long before = peer_.CountOf(140200);
  Select(pane->List(), RowOf(pane->List(), kLong, '0'));
  AllowReal(AFX_MODAL_DIALOG);
  std::string price;
  OnModalShown([&](CWnd* dlg) {
    PumpUntil([&] { return !TextOf(Item(dlg, CKRDialog_HoldPayoff::kPrice)).IsEmpty(); }, 10000);
    price = TextOf(Item(dlg, CKRDialog_HoldPayoff::kPrice));
    ::SetWindowTextA(Item(dlg, CKRDialog_HoldPayoff::kQuantity), "1");
    if (price.empty()) {
      ClickButton(Item(dlg, CKRDialog_HoldPayoff::kCancel));
      return;
    }
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
  });
  pane->SendMessage(CKRWnd_QueryHold::kCmdClose);
  OnModalShown(nullptr);
  ASSERT_FALSE(price.empty()) << "the dialog's price from the new market server";
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) >= before + 1; }, 15000));
  const std::vector<KR_PeerOrderInfo> closes = Closes();
  ASSERT_EQ(1u, closes.size());
  EXPECT_EQ(kLong, closes[0].code);
  EXPECT_EQ(1, closes[0].quantity);
  EXPECT_EQ((long long)(std::atof(price.c_str()) * 10000 + 0.5), closes[0].price);
}

TEST_F(QueryHoldPaneTest, CloseAllAtTheOppositeBestOneRequestPerPositionSplitWhenAboveTheMaximum) {
  CKRWnd_QueryHold* pane = Embed();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(Valued(*pane));
  KR_PeerQuote ql = {}, qs = {}, qc = {};
  ASSERT_TRUE(peer_.Quote(kLong, &ql) && peer_.Quote(kShort, &qs) && peer_.Quote(kCovered, &qc));
  const long before = peer_.CountOf(140200);
  AllowReal(AFX_MODAL_DIALOG);
  std::string total, price;
  bool priceEnabled = true;
  OnModalShown([&](CWnd* dlg) {
    total = TextOf(Item(dlg, CKRDialog_HoldPayoff::kTotal));
    price = TextOf(Item(dlg, CKRDialog_HoldPayoff::kPrice));
    priceEnabled = IsEnabled(Item(dlg, CKRDialog_HoldPayoff::kPrice));
    SaveScreenshot(dlg->m_hWnd, ShotPath("queryhold_close_all.png").c_str());
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
  });
  pane->SendMessage(CKRWnd_QueryHold::kCmdCloseAll);
  EXPECT_EQ("68", total);
  EXPECT_EQ("对手盘", price);
  EXPECT_FALSE(priceEnabled);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) >= before + 3; }, 15000));
  ASSERT_TRUE(LaterAnswer(pane->OptionServer())) << "a later request's answer, behind a fourth order";
  EXPECT_EQ(before + 3, peer_.CountOf(140200)) << "one request per position";
  // The long position of 60 above the limit maximum of 50 went out as 50 and 10.
  std::vector<long long> longs;
  for (const KR_PeerOrderInfo& o : Closes()) {
    if (o.code == kLong) {
      EXPECT_EQ(2, o.tradeType);
      EXPECT_EQ(ql.bid, o.price);
      longs.push_back(o.quantity);
    } else if (o.code == kShort) {
      EXPECT_EQ(1, o.tradeType);
      EXPECT_EQ('0', o.covered);
      EXPECT_EQ(qs.ask, o.price);
      EXPECT_EQ(5, o.quantity);
    } else {
      EXPECT_EQ(kCovered, o.code);
      EXPECT_EQ(1, o.tradeType);
      EXPECT_EQ('1', o.covered);
      EXPECT_EQ(qc.ask, o.price);
      EXPECT_EQ(3, o.quantity);
    }
  }
  EXPECT_EQ((std::vector<long long>{50, 10}), longs);
  EXPECT_EQ(4u, Closes().size());
}

TEST_F(QueryHoldPaneTest, TheCloseKeepsItsContractWhileTheRowsReorder) {
  CKRWnd_QueryHold* pane = Embed();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(Valued(*pane));
  CKR_ListQueryTrade& list = pane->List();
  // Sorted by "总持仓": the long of 60 is the one row whose place a bigger short changes.
  NMLISTVIEW nm = {};
  nm.hdr.hwndFrom = list.m_hWnd;
  nm.hdr.idFrom = (UINT_PTR)list.GetDlgCtrlID();
  nm.hdr.code = LVN_COLUMNCLICK;
  nm.iItem = -1;
  nm.iSubItem = 9;
  pane->SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
  pane->SendMessage(WM_KRQUERY_REFRESHHOLD);
  const int row = RowOf(list, kLong, '0');
  ASSERT_GE(row, 0);
  Select(list, row);
  const long before = peer_.CountOf(140200);
  AllowReal(AFX_MODAL_DIALOG);
  int movedTo = -1;
  OnModalShown([&](CWnd* dlg) {
    // The short grows past the long by a market sell-open that fills at once, and the pane refreshes.
    ASSERT_TRUE(OrderElsewhere(*pane, kShort, 2, '0', 4, 100));
    ASSERT_TRUE(PumpUntil(
        [&] {
          pane->SendMessage(WM_KRQUERY_REFRESHHOLD);
          for (const krhold::HoldRow& h : pane->Holds())
            if (h.cPositionSide == '1' && h.llTotalPosition == 105) return true;
          return false;
        },
        15000));
    movedTo = RowOf(list, kLong, '0');
    ::SetWindowTextA(Item(dlg, CKRDialog_HoldPayoff::kQuantity), "2");
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
  });
  pane->SendMessage(CKRWnd_QueryHold::kCmdClose);
  EXPECT_NE(row, movedTo) << "the rows reordered while the dialog was open";
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) >= before + 2; }, 15000));
  ASSERT_TRUE(LaterAnswer(pane->OptionServer())) << "a later request's answer, behind a second close";
  const std::vector<KR_PeerOrderInfo> closes = Closes();
  ASSERT_EQ(1u, closes.size());
  EXPECT_EQ(kLong, closes[0].code);
  EXPECT_EQ(2, closes[0].tradeType);
  EXPECT_EQ(2, closes[0].quantity);
}

TEST_F(QueryHoldPaneTest, ZeroAvailableAndARefusedSendSendNothing) {
  CKRWnd_QueryHold* pane = Embed();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(Valued(*pane));
  const long before = peer_.CountOf(140200);
  // The position is gone by the time the dialog's choice arrives: the zero-available box and line.
  Select(pane->List(), RowOf(pane->List(), kShort, '1'));
  AllowReal(AFX_MODAL_DIALOG);
  AnswerMessageBox("提示", IDOK);
  OnModalShown([&](CWnd* dlg) {
    KR_BindQueryHold(KR_QueryHoldCalls{nullptr, nullptr, nullptr});  // the pane reads no rows now
    pane->SendMessage(WM_KRQUERY_REFRESHHOLD);
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
  });
  pane->SendMessage(CKRWnd_QueryHold::kCmdClose);
  const bool boxed = PumpUntil([&] { return Boxed("持仓可用数为0,无法进行平仓交易!"); }, 15000);
  KR_BindQueryKitLayers();
  EXPECT_TRUE(boxed);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_NE(std::string::npos, ModalLog().back().text.find("持仓可用数为0,无法进行平仓交易!"));
  bool line = false;
  for (const LogLine& l : LogLines())
    line |= l.module == 40009 && l.level == 5 && l.text.find("持仓可用数量为0") != std::string::npos;
  EXPECT_TRUE(line);

  // Nothing available at "平仓" (a resting buy-close holds the whole short): the box, no dialog.
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(kShort, &q));
  ASSERT_TRUE(OrderElsewhere(*pane, kShort, 1, '1', 1, 5, q.bid - 5 * q.tick > 0 ? q.bid - 5 * q.tick : q.tick));
  ASSERT_TRUE(PumpUntil(
      [&] {
        pane->SendMessage(WM_KRQUERY_REFRESHHOLD);
        const int r = RowOf(pane->List(), kShort, '1');
        char* rows = nullptr;
        int n = 0;
        pane->List().GetListDataPiont(rows, n);
        return r >= 0 && reinterpret_cast<const krhold::HoldRow*>(rows + (size_t)r * 359)->llAvailable == 0;
      },
      15000));
  const long held = peer_.CountOf(140200);
  const size_t modals = ModalLog().size();
  Select(pane->List(), RowOf(pane->List(), kShort, '1'));
  AnswerMessageBox("提示", IDOK);
  pane->SendMessage(CKRWnd_QueryHold::kCmdClose);
  ASSERT_EQ(modals + 1, ModalLog().size()) << "the box only, no dialog";
  EXPECT_EQ(0u, ModalLog().back().text.find(std::string("合约编码:") + kShort + "\n合约名称:"));
  EXPECT_NE(std::string::npos, ModalLog().back().text.find("持仓可用数为0,无法进行平仓交易!"));
  ASSERT_TRUE(LaterAnswer(pane->OptionServer())) << "a later request's answer, behind an order that must not come";
  EXPECT_EQ(held, peer_.CountOf(140200));

  // A send the pipe refuses (the trade server ended): "发送委托失败!", nothing reaches the peer.
  Select(pane->List(), RowOf(pane->List(), kLong, '0'));
  AnswerMessageBox("提示", IDOK);
  OnModalShown([&](CWnd* dlg) {
    ::SetWindowTextA(Item(dlg, CKRDialog_HoldPayoff::kQuantity), "1");
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
  });
  const int server = pane->OptionServer();
  pane->SendMessage(CKRWnd_QueryHold::kCmdClose);
  ASSERT_EQ(0, KR_ZIVeravEndServer(server));
  id_ = -1;
  EXPECT_TRUE(PumpUntil([&] { return Boxed("发送委托失败!"); }, 15000));
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("发送委托失败!", ModalLog().back().text);
  EXPECT_EQ(held, peer_.CountOf(140200));
  EXPECT_EQ(before + 1, held) << "only the test's own order";
}

TEST_F(QueryHoldPaneTest, TheHostLinkSendsTheCodeAndNameOrTheRow) {
  ASSERT_TRUE(first_.Make() && second_.Make());
  CKRWnd_QueryHold* pane = Embed();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(Valued(*pane));
  CKR_ListQueryTrade& list = pane->List();
  const int row = RowOf(list, kLong, '0');
  ASSERT_GE(row, 0);
  char* rows = nullptr;
  int n = 0;
  list.GetListDataPiont(rows, n);
  const krhold::HoldRow& r = *reinterpret_cast<const krhold::HoldRow*>(rows + (size_t)row * 359);
  const std::string code = krquery::FieldText(r.szTradeCode, 24), name = krquery::FieldText(r.szContractName, 40);
  const std::vector<char> record(rows + (size_t)row * 359, rows + (size_t)row * 359 + 359);

  EXPECT_EQ(1, pane->SendMessage(WM_KRQUERY_ROWCLICK, row));
  ASSERT_EQ(1u, first_.got.size());
  EXPECT_EQ(2034u, first_.got[0].msg);
  EXPECT_EQ(code, first_.got[0].a);
  EXPECT_EQ(1, first_.got[0].lParam);
  ASSERT_EQ(1u, second_.got.size());
  EXPECT_EQ(code, second_.got[0].a);
  EXPECT_EQ(name, second_.got[0].b);

  EXPECT_EQ(1, pane->SendMessage(WM_KRQUERY_ROWDBLCLK, row));
  ASSERT_EQ(2u, first_.got.size());
  EXPECT_EQ(2036u, first_.got[1].msg);
  EXPECT_EQ(record, first_.got[1].record);
  ASSERT_EQ(2u, second_.got.size());
  EXPECT_EQ(2034u, second_.got[1].msg);
  EXPECT_EQ(name, second_.got[1].b);

  // A row without a trade code: the box, nothing sent.
  std::vector<char> blank(record);
  std::memset(blank.data() + 76, 0, 24);
  list.SetListDataPiont(blank.data(), 1);
  AnswerMessageBox("提示", IDOK);
  EXPECT_EQ(0, pane->SendMessage(WM_KRQUERY_ROWCLICK, 0));
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("点击行合约交易代码为空", ModalLog().back().text);
  EXPECT_EQ(2u, first_.got.size());
  pane->SendMessage(WM_KRQUERY_REFRESHHOLD);

  // Without SetMsgInfo nothing is sent.
  pane->SetMsgInfo(nullptr, nullptr, 0, 0);
  pane->SendMessage(WM_KRQUERY_ROWCLICK, row);
  pane->SendMessage(WM_KRQUERY_ROWDBLCLK, row);
  EXPECT_EQ(2u, first_.got.size());
  EXPECT_EQ(2u, second_.got.size());
  first_.DestroyWindow();
  second_.DestroyWindow();
}

// A failed split in "全平" stops it: the position that cannot be split and those after it are not sent.
class QueryHoldSplitTest : public QueryHoldPaneTest {
 protected:
  std::vector<Holding> Holdings() override { return {{kLong, '0', 200000, 1000}, {kShort, '1', 5, 700}}; }
};

TEST_F(QueryHoldSplitTest, AFailedSplitStopsTheCloseAll) {
  CKRWnd_QueryHold* pane = Embed();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(Valued(*pane));
  ASSERT_EQ(kLong, krquery::FieldText(pane->Holds()[0].szContractCode, 16)) << "the long comes first";
  const long before = peer_.CountOf(140200);
  AllowReal(AFX_MODAL_DIALOG);
  AnswerMessageBox("提示", IDOK);
  OnModalShown([&](CWnd* dlg) {
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kMarket));  // FAK: at most 10 an order, 20,000 rows
    ClickButton(Item(dlg, CKRDialog_HoldPayoff::kOk));
  });
  pane->SendMessage(CKRWnd_QueryHold::kCmdCloseAll);
  EXPECT_TRUE(PumpUntil([&] { return Boxed("拆单失败,禁止委托下单!"); }, 15000));
  ASSERT_TRUE(LaterAnswer(pane->OptionServer())) << "a later request's answer, behind an order that must not come";
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("拆单失败,禁止委托下单!", ModalLog().back().text);
  EXPECT_EQ(before, peer_.CountOf(140200));
}

}  // namespace
