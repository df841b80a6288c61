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
#include "KrTradeWindowTest.h"
#include "KrWindowKeys.h"
#include "OrderDeskRes.h"

namespace {

const char kLong[] = "10000009";   // 50ETF call: the option account holds 10 long
const char kShort[] = "10000012";  // 50ETF put: 5 short
const char kAccount[] = "10000003";

std::string FieldOf(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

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
  std::vector<KR_PeerOrderInfo> Orders() {
    KR_PeerBooks books;
    EXPECT_TRUE(peer_.ReadBooks(kAccount, &books));
    return books.orders;
  }

  CWnd host_;
  CKRWnd_BSHQ bidAsk_;
  CKR_OrderBoxOld box_;
};

TEST_F(OrderBoxOldTest, FirstQuoteSideButtonsAndTypedPrices) {
  EXPECT_EQ(kAccount, Text(IDC_OO_ACCOUNT));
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

  // A typed price survives the next quotes; the sell button writes the best bid, buy again the best ask.
  box_.PriceEdit().SetWindowText("0.1000");
  peer_.Step(2);
  PumpFor(300);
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
  const int requests = bidAsk_.Requests();
  ASSERT_TRUE(Pick(kLong));
  EXPECT_EQ(requests, bidAsk_.Requests()) << "the same contract set twice asks once";
  bidAsk_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_FALSE(bidAsk_.RowBoxes().empty());
  // Every row and both footer halves: a click fills the price of the row's code (none: emptied).
  std::vector<std::pair<krbook::Box, int>> targets;
  for (size_t i = 0; i < bidAsk_.RowBoxes().size(); ++i)
    if (!bidAsk_.RowBoxes()[i].Empty()) targets.push_back({bidAsk_.RowBoxes()[i], krbook::PriceCodeOfRow((int)i)});
  targets.push_back({bidAsk_.LimitUpBox(), -1});
  targets.push_back({bidAsk_.LimitDownBox(), -1});
  int filled = 0;
  for (const auto& t : targets) {
    const krbook::Box& b = t.first;
    box_.PriceEdit().SetWindowText("9.999");
    const KRMD_struOptionSnapshot snap = bidAsk_.Snapshot();
    Click(bidAsk_.m_hWnd, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
    ASSERT_TRUE(Handled());
    ASSERT_NE("9.999", Price()) << b.left << "," << b.top;
    if (t.second < 0) continue;  // a footer half: its own code
    uint32_t p = 0;
    EXPECT_EQ(krother::PickedPrice(snap, t.second, p) ? PriceOf(p) : std::string(), Price()) << t.second;
    if (!Price().empty()) ++filled;
  }
  EXPECT_GE(filled, 11) << "five asks, the last price and five bids";
  // A hovered level (ask 1), for people to look at.
  const krbook::Box& ask1 = bidAsk_.RowBoxes()[krbook::kLastPriceRow - 1];
  bidAsk_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM((ask1.left + ask1.right) / 2, (ask1.top + ask1.bottom) / 2));
  EXPECT_EQ(krbook::kLastPriceRow - 1, bidAsk_.Hover());
  SaveScreenshot(host_.m_hWnd, ShotPath("orderboxold_bidask.png").c_str());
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

}  // namespace
