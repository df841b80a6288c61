// The other edition's order box hosted beside its bid/ask window against the stepping peer: the first quote
// writes the counter-party price, typed prices survive later quotes, the side buttons show the best prices and
// choose the side without sending, picks in the bid/ask window, the held figure of each side, the fill from a
// position that waits for "下单", one order at the peer's book, Enter and Escape; a screenshot of the pair.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrBidAskWnd.h"
#include "KrOrderBoxOld.h"
#include "KrOtherBoxRules.h"
#include "KrSymbolPicker.h"
#include "KrTradeWindowTest.h"
#include "KrWindowKeys.h"
#include "OrderDeskRes.h"

namespace {

const char kLong[] = "10000009";   // 50ETF call: the option account holds 10 long
const char kShort[] = "10000012";  // 50ETF put: 5 short
const char kOldAccount[] = "10000003";

const char kOldShenzhen[] = "10000081";  // 300ETF call: the other market's list of price types

std::string FieldOf(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

std::vector<std::string> g_oldBoardTold;
LRESULT CALLBACK OldBoardProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_KR_SETCONTRACTCODE) {
    g_oldBoardTold.push_back(std::string(reinterpret_cast<const char*>(w)) + "|" + reinterpret_cast<const char*>(l));
    return 0;
  }
  return ::DefWindowProcA(h, msg, w, l);
}

class OrderBoxOldTest : public KrTradeWindowTest {
 protected:
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "普通交易", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(40, 40, 560, 420), nullptr, 0));
    ASSERT_TRUE(bidAsk_.Create(nullptr, "盘口", WS_CHILD | WS_VISIBLE, CRect(0, 0, 220, 340), &host_, 1000));
    ASSERT_TRUE(box_.Create(CKR_OrderBoxOld::IDD, &host_));
    box_.MoveWindow(220, 0, 275, 340);
    box_.ShowWindow(SW_SHOW);
    box_.SetBidAskWindow(&bidAsk_);
    ASSERT_TRUE(PumpUntil([&] { return E().ReferenceComplete(); }, 15000)) << "the reference data";
  }
  void TearDown() override {
    if (box_.m_hWnd) box_.DestroyWindow();
    if (bidAsk_.m_hWnd) bidAsk_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }
  CKR_OrderEntryOld& E() { return box_.Entry(); }
  HWND Item(UINT id) { return ::GetDlgItem(box_.m_hWnd, id); }
  std::string Text(UINT id) { return std::string((LPCSTR)TextOf(Item(id))); }
  std::string Price() { return Text(IDC_OO_PRICE); }
  void Command(UINT id) { box_.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Item(id)); }
  // A code picked in the code edit (its list's pick message).
  bool Pick(const char* contract) {
    CKRDCM_struOptionMarketCode row;
    if (!OptionCodeRow(contract, &row)) return false;
    box_.SendMessage(WM_KRSEARCH_PICK, (WPARAM)contract, row.nMarket);
    return E().ContractNo() == contract;
  }
  // Steps the peer until the box holds a quote of its contract.
  bool Quoted() {
    for (int i = 0; i < 30; ++i) {
      if (PumpUntil([&] { return E().HasSnapshot() && E().BestAsk() > 0; }, 500)) return true;
      peer_.Step(1);
    }
    return false;
  }
  std::string PriceOf(long long v) { return krother::LimitPriceText(v, E().FourDecimals()); }
  void ChooseType(const char* text) {
    CComboBox& types = box_.PriceTypes();
    types.SetCurSel(types.FindStringExact(-1, text));
    box_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OO_PRICETYPE, CBN_SELCHANGE), (LPARAM)types.m_hWnd);
  }
  // Waits until the box has handled what was posted to it before.
  bool Handled() {
    HWND qty = Item(IDC_OO_QTY);
    ::PostMessageA(qty, EM_SETLIMITTEXT, 4, 0);
    const bool ok = PumpUntil([&] { return ::SendMessageA(qty, EM_GETLIMITTEXT, 0, 0) == 4; });
    ::SendMessageA(qty, EM_SETLIMITTEXT, 3, 0);
    return ok;
  }
  std::string TypeText() {
    CComboBox& types = box_.PriceTypes();
    CString t;
    if (types.GetCurSel() >= 0) types.GetLBText(types.GetCurSel(), t);
    return std::string((LPCSTR)t);
  }
  // Steps the peer until the price edit holds the best ask of the box's contract.
  bool PriceIsBestAsk() {
    for (int i = 0; i < 30; ++i) {
      if (PumpUntil([&] { return E().BestAsk() > 0 && Price() == PriceOf(E().BestAsk()); }, 500)) return true;
      peer_.Step(1);
    }
    return false;
  }
  bool BidAskShows(const char* contract) {
    return PumpUntil([&] { return FieldOf(bidAsk_.Snapshot().szCode, 16) == contract; }, 15000);
  }
  std::vector<KR_PeerOrderInfo> Orders() {
    KR_PeerBooks books;
    EXPECT_TRUE(peer_.ReadBooks(kOldAccount, &books));
    return books.orders;
  }

  CWnd host_;
  CKRWnd_BSHQ bidAsk_;
  CKR_OrderBoxOld box_;
};

TEST_F(OrderBoxOldTest, FirstQuoteSideButtonsAndTypedPrices) {
  EXPECT_EQ(kOldAccount, Text(IDC_OO_ACCOUNT));
  EXPECT_EQ(1, E().PriceType()) << "限价 at start";
  ASSERT_TRUE(Pick(kLong));
  EXPECT_EQ("1", Text(IDC_OO_QTY));
  EXPECT_EQ(BST_CHECKED, ::SendMessageA(Item(IDC_OO_OPEN), BM_GETCHECK, 0, 0));
  // The first quote writes the best ask (buy is chosen at start).
  ASSERT_TRUE(Quoted());
  ASSERT_TRUE(PumpUntil([&] { return Price() == PriceOf(E().BestAsk()); }, 5000)) << Price();
  EXPECT_EQ(1, E().FirstQuote());
  // The buttons show the best ask and bid with their volumes.
  EXPECT_EQ(CString(PriceOf(E().BestAsk()).c_str()), box_.BuyButton().m_strPrice);
  EXPECT_EQ(CString(PriceOf(E().BestBid()).c_str()), box_.SellButton().m_strPrice);
  ASSERT_TRUE(PumpUntil([&] { return FieldOf(bidAsk_.Snapshot().szCode, 16) == kLong; }, 15000));
  CString vol;
  vol.Format("%I64d", (long long)bidAsk_.Snapshot().arriSide2Volume[0]);
  EXPECT_EQ(vol, box_.BuyButton().m_strQuantity);

  // A typed price survives the next quote; the sell button writes the best bid, buy again the best ask. The
  // peer's price is moved so that the next quote differs, and the box is seen to have taken it (a quote still
  // on its way later would also rewrite the edits the keys below look at).
  box_.PriceEdit().SetWindowText("0.1000");
  KR_PeerQuote q;
  ASSERT_TRUE(peer_.Quote(kLong, &q));
  const long long oldAsk = E().BestAsk();
  ASSERT_EQ(0, peer_.SetPrice(kLong, q.last + (q.last + 10 * q.tick <= q.upper ? 10 : -10) * q.tick));
  peer_.Step(0);  // the moved quote goes out
  ASSERT_TRUE(peer_.Quote(kLong, &q));
  ASSERT_NE(oldAsk, q.ask);
  ASSERT_TRUE(PumpUntil([&] { return E().BestAsk() == q.ask && E().BestBid() == q.bid; }, 10000))
      << "the box takes the moved quote";
  EXPECT_EQ("0.1000", Price());
  const long orders = peer_.CountOf(140200);
  Command(IDC_OO_SELL);
  EXPECT_EQ(PriceOf(E().BestBid()), Price());
  EXPECT_EQ(KR_OPT_TRADE_SELL, E().Side());
  EXPECT_TRUE(box_.SellButton().m_bSelected && !box_.BuyButton().m_bSelected);
  Command(IDC_OO_BUY);
  EXPECT_EQ(PriceOf(E().BestAsk()), Price());
  ASSERT_TRUE(Handled());
  EXPECT_EQ(orders, peer_.CountOf(140200)) << "the side buttons send nothing";
  // A market price type: the side buttons leave the price edit alone.
  ChooseType("市价FAK");
  const std::string before = Price();
  Command(IDC_OO_SELL);
  EXPECT_EQ(before, Price());
  // Escape does nothing; Enter in the code edit moves to the price edit with its text selected.
  ChooseType("限价");
  box_.PriceEdit().SetWindowText("0.2000");
  PostKey(box_.CodeEdit().m_hWnd, VK_ESCAPE);
  ::SetFocus(box_.CodeEdit().m_hWnd);
  PostKey(box_.CodeEdit().m_hWnd, VK_RETURN);
  ASSERT_TRUE(Handled());
  EXPECT_EQ(box_.PriceEdit().m_hWnd, ::GetFocus());
  int from = 0, to = 0;
  box_.PriceEdit().GetSel(from, to);
  EXPECT_EQ(0, from);
  EXPECT_EQ(6, to);
  EXPECT_TRUE(::IsWindow(box_.m_hWnd) && ::IsWindowVisible(box_.m_hWnd));
  EXPECT_TRUE(ModalLog().empty());
}

TEST_F(OrderBoxOldTest, PicksInTheBidAskWindowFillThePrice) {
  ASSERT_TRUE(Pick(kLong));
  ASSERT_TRUE(Quoted());
  ASSERT_TRUE(PumpUntil([&] { return FieldOf(bidAsk_.Snapshot().szCode, 16) == kLong; }, 15000));
  // The window shows the peer's last step: no push of an earlier step is still on its way while the levels
  // are clicked (a pick between two such pushes read neither snapshot the test saw).
  KR_PeerQuote q;
  ASSERT_TRUE(peer_.Quote(kLong, &q));
  ASSERT_TRUE(PumpUntil([&] {
    const KRMD_struOptionSnapshot s = bidAsk_.Snapshot();
    return s.nLastPrice == q.last && ((s.arrnSide1Price[0] == q.bid && s.arrnSide2Price[0] == q.ask) ||
                                      (s.arrnSide1Price[0] == q.ask && s.arrnSide2Price[0] == q.bid));
  }, 10000));
  const int requests = bidAsk_.Requests();
  ASSERT_TRUE(Pick(kLong));
  EXPECT_EQ(requests, bidAsk_.Requests()) << "the same contract set twice asks once";
  // The pick wrote "对手价" and the box's next quote writes the best ask into the price edit: the levels are
  // clicked once the box has taken that quote, which would otherwise overwrite a price picked before it.
  ASSERT_TRUE(PumpUntil([&] { return E().FirstQuote() == 1; }, 10000)) << "the box's quote after the pick";
  bidAsk_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_FALSE(bidAsk_.RowBoxes().empty());
  // The footer shows the contract's limit prices, and a click on either half fills that very price (never the
  // day's high or low, nor an empty price before the first trade).
  ASSERT_GT(bidAsk_.LimitUp(), 0u);
  ASSERT_GT(bidAsk_.LimitDown(), 0u);
  ASSERT_FALSE(bidAsk_.LimitUpBox().Empty());
  ASSERT_FALSE(bidAsk_.LimitDownBox().Empty());
  const struct {
    const krbook::Box& box;
    uint32_t shown;
    const char* half;
  } footer[] = {{bidAsk_.LimitUpBox(), bidAsk_.LimitUp(), "涨停"}, {bidAsk_.LimitDownBox(), bidAsk_.LimitDown(), "跌停"}};
  for (const auto& f : footer) {
    box_.PriceEdit().SetWindowText("9.999");
    Click(bidAsk_.m_hWnd, (f.box.left + f.box.right) / 2, (f.box.top + f.box.bottom) / 2);
    ASSERT_TRUE(Handled());
    EXPECT_EQ(PriceOf(f.shown), Price()) << f.half;
  }
  // Every row: a click fills the price of the row's code (none: emptied).
  std::vector<std::pair<krbook::Box, int>> targets;
  for (size_t i = 0; i < bidAsk_.RowBoxes().size(); ++i)
    if (!bidAsk_.RowBoxes()[i].Empty()) targets.push_back({bidAsk_.RowBoxes()[i], krbook::PriceCodeOfRow((int)i)});
  int filled = 0;
  for (const auto& t : targets) {
    const krbook::Box& b = t.first;
    box_.PriceEdit().SetWindowText("9.999");
    const KRMD_struOptionSnapshot snap = bidAsk_.Snapshot();
    Click(bidAsk_.m_hWnd, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
    ASSERT_TRUE(Handled());
    ASSERT_NE("9.999", Price()) << b.left << "," << b.top;
    // The peer's market moves on: the pick reads the window's snapshot of the moment, before or after.
    const KRMD_struOptionSnapshot after = bidAsk_.Snapshot();
    uint32_t p = 0, q = 0;
    const std::string before = krother::PickedPrice(snap, t.second, 0, 0, p) ? PriceOf(p) : std::string();
    const std::string later = krother::PickedPrice(after, t.second, 0, 0, q) ? PriceOf(q) : std::string();
    EXPECT_TRUE(Price() == before || Price() == later) << t.second << ": " << Price() << " not " << before << " or " << later;
    if (!Price().empty()) ++filled;
  }
  EXPECT_GE(filled, 11) << "five asks, the last price and five bids";
  // A hovered level (ask 1), for people to look at.
  const krbook::Box& ask1 = bidAsk_.RowBoxes()[krbook::kLastPriceRow - 1];
  bidAsk_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM((ask1.left + ask1.right) / 2, (ask1.top + ask1.bottom) / 2));
  EXPECT_EQ(krbook::kLastPriceRow - 1, bidAsk_.Hover());
  SaveScreenshot(host_.m_hWnd, ShotPath("orderboxold_bidask.png").c_str());
}

// A switch of site ends the option market server the box and its bid/ask window took: both find the new one,
// and the window shows the contract's price moved at the peer.
TEST_F(OrderBoxOldTest, AfterANewMarketServerTheBidAskWindowFollowsThePeerAgain) {
  ASSERT_TRUE(Pick(kLong));
  ASSERT_TRUE(Quoted());
  ASSERT_TRUE(PumpUntil([&] { return FieldOf(bidAsk_.Snapshot().szCode, 16) == kLong; }, 15000));
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));
  const long long shown = bidAsk_.Snapshot().nLastPrice;
  KR_PeerQuote q = {};
  ASSERT_TRUE(KrPeerStepUntilMoved(peer_, kLong, [&](long long last) { return last == shown; }, &q));
  EXPECT_TRUE(PumpUntil([&] { return bidAsk_.Snapshot().nLastPrice == q.last; }, 20000))
      << "the moved price " << q.last << " from the new market server, the window shows "
      << bidAsk_.Snapshot().nLastPrice << " of server " << bidAsk_.MarketHandle();
  EXPECT_EQ(optionMarket_, bidAsk_.MarketHandle());
}

TEST_F(OrderBoxOldTest, HeldFigureFollowsTheSideAndFillFromPositionWaitsForTheOrderButton) {
  const struct {
    const char* contract;
    const char* buy;
    const char* sell;
  } kHeld[] = {{kLong, "10", "0"}, {kShort, "0", "5"}};
  for (const auto& h : kHeld) {
    ASSERT_TRUE(Pick(h.contract));
    Command(IDC_OO_BUY);
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_OO_HELD) == h.buy; }, 5000)) << h.contract << " " << Text(IDC_OO_HELD);
    Command(IDC_OO_SELL);
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_OO_HELD) == h.sell; }, 5000)) << h.contract << " " << Text(IDC_OO_HELD);
  }

  // The long position filled in: sell and 平仓 with its available quantity; nothing sent until "下单".
  CKROptionAnsFun0302 row = {};
  std::strcpy(row.szContractCode, kLong);
  CKRDCM_struOptionMarketCode code;
  ASSERT_TRUE(OptionCodeRow(kLong, &code));
  std::strcpy(row.szTradeCode, code.szTradeCode);
  row.nMarket = 12;
  row.cPositionSide = '0';
  row.llAvailable = 10;
  Command(IDC_OO_BUY);
  const long sent = peer_.CountOf(140200);
  box_.FillFromPosition(row);
  EXPECT_EQ(KR_OPT_TRADE_SELL, E().Side());
  EXPECT_EQ(BST_CHECKED, ::SendMessageA(Item(IDC_OO_CLOSE), BM_GETCHECK, 0, 0));
  EXPECT_EQ("可平:", Text(IDC_OO_VALUE_LABEL));
  EXPECT_EQ("10", Text(IDC_OO_QTY));
  ASSERT_TRUE(Handled());
  EXPECT_EQ(sent, peer_.CountOf(140200));
  // "下单" sends it: confirmed, at the peer's book once; the quantity back to 1.
  ASSERT_TRUE(Quoted());
  ASSERT_TRUE(PumpUntil([&] { return !Price().empty() && Price() != "对手价"; }, 5000));
  ::SetWindowTextA(Item(IDC_OO_QTY), "2");
  const size_t books = Orders().size();
  AnswerDialog("", IDOK);
  Command(IDOK);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) >= sent + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return E().OrderAnswers() >= 1; }, 15000));
  ASSERT_EQ(books + 1, Orders().size());
  EXPECT_EQ(kLong, Orders().back().code);
  EXPECT_EQ(2, Orders().back().quantity);
  EXPECT_EQ('1', Orders().back().openClose);
  EXPECT_EQ("1", Text(IDC_OO_QTY));
}

TEST_F(OrderBoxOldTest, PriceTypesKeptOrFallingBackOnAPickedContract) {
  // From a contract of one market to another: a type both lists hold stays, one the new list lacks falls back to
  // 限价 with "对手价"; either way a limit type takes the counter-party price from the next quote.
  const struct {
    const char* from;
    const char* type;
    const char* to;
    const char* kept;
    const char* priceAfterPick;
    bool fills;
  } cases[] = {{kLong, "限价FOK", kOldShenzhen, "限价FOK", "对手价", true},
               {kOldShenzhen, "五档FAK", kLong, "限价", "对手价", true},
               {kLong, "市价FOK", kOldShenzhen, "市价FOK", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " to " + c.to);
    ASSERT_TRUE(Pick(c.from));
    ChooseType(c.type);
    ASSERT_EQ(c.type, TypeText());
    ASSERT_TRUE(Pick(c.to));
    EXPECT_EQ(c.kept, TypeText());
    EXPECT_EQ(c.fills, IsEnabled(Item(IDC_OO_PRICE)));
    EXPECT_EQ(c.priceAfterPick, Price());
    if (c.fills) {
      EXPECT_EQ(0, E().FirstQuote());
      EXPECT_TRUE(PriceIsBestAsk()) << Price();
      EXPECT_EQ(1, E().FirstQuote());
    } else {
      ASSERT_TRUE(BidAskShows(c.to));
      ASSERT_TRUE(Quoted());
      PumpFor(100);  // guards the check that the price stays empty
      EXPECT_EQ("", Price()) << "a market type keeps the price edit empty";
    }
  }
  EXPECT_TRUE(ModalLog().empty());
}

TEST_F(OrderBoxOldTest, TheChooserSetsTheContractKeepsCloseAndThePriceTextAndTellsTheBoard) {
  ASSERT_TRUE(Pick(kLong));
  ClickButton(Item(IDC_OO_CLOSE));
  ASSERT_EQ(BST_CHECKED, CheckOf(Item(IDC_OO_CLOSE)));
  ChooseType("市价GFD");  // not in the other market's list: falls back to 限价
  ASSERT_EQ("", Price());
  ::SetWindowTextA(Item(IDC_OO_QTY), "7");
  CKRDCM_struOptionMarketCode row;
  ASSERT_TRUE(OptionCodeRow(kOldShenzhen, &row));
  const std::string chosen = row.szTradeCode;
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* w) {
    auto* dlg = dynamic_cast<CKR_Com_VerifySelect*>(w);
    ASSERT_NE(nullptr, dlg);
    dlg->m_strContractCode = chosen.c_str();
    dlg->m_strContractName = "chosen";
    dlg->EndDialog(IDOK);
  });
  g_oldBoardTold.clear();
  HWND board = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, board);
  ::SetWindowLongPtrA(board, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OldBoardProc));
  box_.SetBoardWindow(board);
  Command(IDC_OO_CHANGE);
  box_.SetBoardWindow(nullptr);
  ::DestroyWindow(board);
  ASSERT_EQ(kOldShenzhen, E().ContractNo());
  EXPECT_EQ(chosen, E().TradeCode());
  ASSERT_EQ(1u, g_oldBoardTold.size()) << "the board is told once";
  EXPECT_EQ(chosen + "|" + E().Name(), g_oldBoardTold[0]);
  EXPECT_EQ("限价", TypeText());
  EXPECT_EQ(1, E().PriceType());
  EXPECT_TRUE(IsEnabled(Item(IDC_OO_PRICE)));
  EXPECT_EQ("", Price()) << "the chooser leaves the price text as it was";
  EXPECT_EQ("1", Text(IDC_OO_QTY));
  EXPECT_EQ(BST_CHECKED, CheckOf(Item(IDC_OO_CLOSE))) << "open/close kept";
  EXPECT_EQ(BST_UNCHECKED, CheckOf(Item(IDC_OO_OPEN)));
  int from = 0, to = 0;
  box_.CodeEdit().GetSel(from, to);
  EXPECT_EQ(from, to) << "the code text is not selected";
  EXPECT_EQ(0, E().FirstQuote());
  // The bid/ask window follows, and the next quote writes the best ask.
  EXPECT_TRUE(BidAskShows(kOldShenzhen));
  EXPECT_TRUE(PriceIsBestAsk()) << Price();
  // A cancelled chooser changes nothing.
  OnModalShown([&](CWnd* w) { w->SendMessage(WM_COMMAND, IDCANCEL); });
  const std::string price = Price();
  Command(IDC_OO_CHANGE);
  EXPECT_EQ(kOldShenzhen, E().ContractNo());
  EXPECT_EQ(price, Price());
}

TEST_F(OrderBoxOldTest, ATakenOrderShowsOneTipWithTheFirstRowsNumberAndFocusesThePrice) {
  ASSERT_TRUE(Pick(kLong));
  ASSERT_TRUE(PriceIsBestAsk());
  for (int tip : {1, 0}) {
    SCOPED_TRACE(tip);
    E().SetSuccessTip(tip);
    const size_t books = Orders().size();
    const int answers = E().OrderAnswers();
    const size_t shown = ModalLog().size();
    AnswerDialog("", IDOK);
    if (tip) AnswerMessageBox("提示", IDOK);
    Command(IDOK);
    ASSERT_EQ(answers, E().OrderAnswers()) << "the answer comes through the message loop";
    ::SetFocus(box_.CodeEdit().m_hWnd);
    ASSERT_TRUE(PumpUntil([&] { return E().OrderAnswers() > answers; }, 15000));
    ASSERT_EQ(books + 1, Orders().size());
    const std::string orderNo = Orders().back().orderNo;
    ASSERT_FALSE(orderNo.empty());
    std::vector<std::string> tips;
    for (size_t i = shown; i < ModalLog().size(); ++i)
      if (ModalLog()[i].kind == AFX_MODAL_MESSAGEBOX) tips.push_back(ModalLog()[i].caption + ":" + ModalLog()[i].text);
    EXPECT_EQ(tip ? std::vector<std::string>{"提示:下单成功,合同号[" + orderNo + "]"} : std::vector<std::string>{}, tips);
    EXPECT_EQ(box_.PriceEdit().m_hWnd, ::GetFocus()) << "the answer moves the focus to the price";
    int from = -1, to = -1;
    box_.PriceEdit().GetSel(from, to);
    EXPECT_EQ(0, from);
    EXPECT_EQ(box_.PriceEdit().GetWindowTextLength(), to);
  }
}

}  // namespace
