// The ordinary trade window's order box hosted against the test peer: contracts of both markets typed,
// chosen and routed in, their price types, subscriptions, button prices and phase; the openable and
// closable quantities the peer answers; price types and names; the clearing rules; keys and lists; the
// fill from a kept position; screenshots of a four-decimal and a three-decimal contract.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrOrderBox.h"
#include "OrderBoxHost.h"
#include "KrPeerMarket.h"
#include "KrPeerTrade.h"
#include "KrSymbolPicker.h"
#include "KrWindowHub.h"
#include "KrTradeWindowTest.h"
#include "KrWindowKeys.h"
#include "OrderDeskRes.h"

namespace {

using orderboxtest::kCovered;
const char kShanghai[] = "10000009";  // 50ETF call, first expiry, middle strike: the option account holds 10 long
const char kShenzhen[] = "10000081";  // 300ETF call, first expiry, middle strike

// The entry with the order-send step stood in for: the sides its orders were started with.
class CountingEntry : public CKR_OrderEntry {
 public:
  std::vector<int> starts;
  void StartOrder(int side) override { starts.push_back(side); }
};
class CountingBox : public CKR_OrderBox {
 public:
  CountingBox() : CKR_OrderBox(new CountingEntry, nullptr) {}
  std::vector<int>& Starts() { return static_cast<CountingEntry&>(Entry()).starts; }
};

// A stand-in of the quote board's window: the contracts WM_KR_SETCONTRACTCODE (2034) told it.
std::vector<std::string> g_boardTold;
LRESULT CALLBACK BoardProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == 2034) {
    g_boardTold.push_back(std::string(reinterpret_cast<const char*>(w)) + "|" + reinterpret_cast<const char*>(l));
    return 0;
  }
  return ::DefWindowProcA(h, msg, w, l);
}

class OrderBoxTest : public KrOrderBoxHostTest<CountingBox> {
 protected:
  void TearDown() override {
    KR_PeerSetOptionPhase('T', '0');
    KrOrderBoxHostTest<CountingBox>::TearDown();
  }

  HWND Item(UINT id) { return ::GetDlgItem(box_.m_hWnd, id); }
  CString ItemText(UINT id) { return TextOf(Item(id)); }
  CKR_OrderEntry& E() { return box_.Entry(); }

  // The trade code of a contract number from the option basic information QuoteStore holds.
  std::string TradeCodeOf(const char* contract) {
    char* rows = nullptr;
    int count = 0;
    std::string code;
    if (KR_RADorivuGetMaintianData(optionMarket_, 1032, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0)
      for (int i = 0; i < count && code.empty(); ++i)
        if (std::strncmp(rows + size_t(i) * 220, contract, 16) == 0) code.assign(rows + size_t(i) * 220 + 16);
    delete[] rows;
    return code;
  }
  KR_PeerQuote Q(const char* code) {
    KR_PeerQuote q = {};
    EXPECT_TRUE(peer_.Quote(code, &q)) << code;
    return q;
  }
  // Selects a contract as the frame does and waits for its first snapshot.
  void Select(const char* contract) {
    box_.SetContractCode(TradeCodeOf(contract).c_str());
    ASSERT_EQ(std::string(contract), E().ContractNo());
    ASSERT_TRUE(PumpUntil([&] { return E().HasSnapshot() && E().BuyPrice() > 0; }, 15000)) << "the first snapshot";
  }
  // The last 140202 row the peer logged, and what the peer's rule gives for it now.
  bool Last0202(CKROptionReqFun0202* row) {
    const int n = KR_PeerTradeRequestCount(140202);
    return n > 0 && KR_PeerGetTradeRequest(140202, n - 1, nullptr, reinterpret_cast<char*>(row), sizeof *row) ==
                        int(sizeof *row);
  }
  long long RuleOf(const CKROptionReqFun0202& r) {
    return peer_.MaxQuantity("10000003", r.szContractCode, r.nTradeType, r.cOpenClose, r.cCovered, r.nPriceType,
                             r.llPrice);
  }
  // Waits for a 140202 after `before` requests whose row asks for this side, open/close and covered (the
  // 3-second timer may ask in between with the same form), then for the figure of the peer's rule.
  ::testing::AssertionResult Shown0202(int before, int side, char oc, char covered, CKROptionReqFun0202* out) {
    CKROptionReqFun0202 row;
    auto asked = [&] {
      return KR_PeerTradeRequestCount(140202) > before && Last0202(&row) && row.nTradeType == side &&
             row.cOpenClose == oc && row.cCovered == covered;
    };
    if (!PumpUntil(asked, 10000)) return ::testing::AssertionFailure() << "no 140202 of the form";
    *out = row;
    // The ask is priced at the snapshot's last price, or at the basic row's reference price (the peer's previous
    // close) when the box holds no snapshot yet: never the typed price, nor 0.
    const KR_PeerQuote q = Q(row.szContractCode);
    if (row.llPrice <= 0 || (row.llPrice != q.last && row.llPrice != q.prevClose))
      return ::testing::AssertionFailure() << "asked at price " << row.llPrice << ", the last " << q.last
                                           << ", the reference " << q.prevClose;
    const CString want = std::to_string(RuleOf(row)).c_str();
    if (!PumpUntil([&] { return ItemText(IDC_OB_VALUE) == want; }, 10000))
      return ::testing::AssertionFailure() << "shown " << (LPCSTR)ItemText(IDC_OB_VALUE) << ", the rule " << (LPCSTR)want;
    return ::testing::AssertionSuccess();
  }
  void ChooseType(const char* text) {
    CComboBox& types = box_.PriceTypes();
    types.SetCurSel(types.FindStringExact(-1, text));
    box_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OB_PRICETYPE, CBN_SELCHANGE), (LPARAM)types.m_hWnd);
  }
  void SetPrice(const char* text) { box_.PriceEdit().SetWindowText(text); }
  void Spin(UINT id, int delta) {
    NMUPDOWN n = {};
    n.hdr.hwndFrom = Item(id);
    n.hdr.idFrom = id;
    n.hdr.code = UDN_DELTAPOS;
    n.iDelta = delta;
    box_.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&n));
  }
  // Steps the market until the phase label shows text (a step pushes only the contracts that moved).
  bool PhaseBecomes(const char* text) {
    for (int i = 0; i < 20; ++i) {
      peer_.Step(1);
      if (PumpUntil([&] { return ItemText(IDC_OB_PHASE) == text; }, 500)) return true;
    }
    return false;
  }

};

TEST_F(OrderBoxTest, TypedContractsOfBothMarketsShowNamePriceTypesPricesAndPhase) {
  const struct {
    const char* contract;
    int market, decimals, types;
    const char* shot;
  } cases[] = {{kShanghai, 6, 4, 5, "OrderBox-shanghai-4dec.png"}, {kShenzhen, 7, 3, 7, "OrderBox-shenzhen-3dec.png"}};
  // Typed at once, as a trader types into a box just opened: no wait for its code list's tables.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contract);
    const int subs1104 = KR_PeerMarketRequestCount(1104), subs1101 = KR_PeerMarketRequestCount(1101);
    box_.CodeEdit().SetFocus();
    box_.CodeEdit().SetEditText("", -1);
    TypeText(box_.CodeEdit().m_hWnd, c.contract);
    ASSERT_TRUE(PumpUntil([&] { return E().ContractNo() == c.contract; }, 10000)) << "the typed number picks it";
    EXPECT_EQ(TradeCodeOf(c.contract), E().TradeCode());
    EXPECT_FALSE(E().Name().empty());
    EXPECT_EQ(CString(E().Name().c_str()), ItemText(IDC_OB_NAME));
    EXPECT_EQ(c.market, E().MarketType());
    EXPECT_EQ(c.decimals, E().Decimals());
    EXPECT_EQ(c.types, box_.PriceTypes().GetCount());
    EXPECT_EQ(CString("限价"), ItemText(IDC_OB_PRICETYPE));
    EXPECT_EQ(CString("对手价"), ItemText(IDC_OB_PRICE));
    EXPECT_EQ(CString("1"), ItemText(IDC_OB_QTY));
    EXPECT_EQ(CString("可开:"), ItemText(IDC_OB_VALUE_LABEL));
    EXPECT_TRUE(KR_PeerWaitMarketRequests(1104, subs1104 + 1, 10000)) << "the contract's snapshot subscribed";
    EXPECT_TRUE(KR_PeerWaitMarketRequests(1101, subs1101 + 1, 10000)) << "the underlying's snapshot subscribed";

    // The first snapshot prices the buttons at the other side's best prices.
    ASSERT_TRUE(PumpUntil([&] { return E().HasSnapshot() && E().BuyPrice() > 0; }, 15000));
    const KR_PeerQuote q = Q(c.contract);
    EXPECT_EQ(q.ask, E().BuyPrice());
    EXPECT_EQ(q.bid, E().SellPrice());
    EXPECT_EQ(CString(KrPriceText(q.ask, c.decimals).c_str()), box_.BuyButton().m_strPrice);
    EXPECT_EQ(CString(KrPriceText(q.bid, c.decimals).c_str()), box_.SellButton().m_strPrice);
    EXPECT_EQ(c.decimals == 4 ? 6 : 5, box_.BuyButton().m_strPrice.GetLength()) << "the contract's decimals";
    ASSERT_TRUE(PumpUntil([&] { return ItemText(IDC_OB_PHASE) == "连续交易"; }, 10000));
    PumpFor(100);  // the screenshot's settling
    EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, ShotPath(c.shot).c_str()));

    // The phase follows the peer's.
    KR_PeerSetOptionPhase('B', '0');
    EXPECT_TRUE(PhaseBecomes("休市"));
    KR_PeerSetOptionPhase('T', '1');
    EXPECT_TRUE(PhaseBecomes(c.market == 7 ? "全天停牌" : "连续交易")) << "the suspension flag is Shenzhen's";
    KR_PeerSetOptionPhase('T', '0');
  }
}

TEST_F(OrderBoxTest, ACodeTypedTheMomentTheBoxOpensIsTakenWithItsMarket) {
  // A box of its own, typed into as soon as it exists: no wait for its code list.
  const struct {
    const char* contract;
    int market;
  } cases[] = {{kShanghai, 6}, {kShenzhen, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contract);
    CountingBox fresh;
    ASSERT_TRUE(fresh.Create(CKR_OrderBox::IDD, &host_));
    fresh.MoveWindow(0, 0, 300, 260);
    fresh.ShowWindow(SW_SHOW);
    fresh.CodeEdit().SetFocus();
    TypeText(fresh.CodeEdit().m_hWnd, c.contract);
    ASSERT_TRUE(PumpUntil([&] { return fresh.Entry().ContractNo() == c.contract; }, 10000)) << "the typed code taken";
    EXPECT_EQ(c.market, fresh.Entry().MarketType());
    EXPECT_EQ(TradeCodeOf(c.contract), fresh.Entry().TradeCode());
    EXPECT_EQ(CString(c.contract), TextOf(fresh.CodeEdit().m_hWnd)) << "the box keeps the code";
    fresh.DestroyWindow();
  }
}

// A box opened while the market layer has no stock server (its site not reached at login) asks the contract's
// quotes only; once the layer makes one (the frame's later pass over the site), the next contract chosen has its
// underlying's snapshot asked of it.
TEST_F(OrderBoxTest, AStockServerMadeAfterTheBoxOpenedIsAskedTheUnderlyingsSnapshot) {
  ASSERT_EQ(0, KR_RADorivuEndServer(stockMarket_));
  stockMarket_ = -1;
  CountingBox fresh;
  ASSERT_TRUE(fresh.Create(CKR_OrderBox::IDD, &host_));
  fresh.MoveWindow(0, 0, 300, 260);
  fresh.ShowWindow(SW_SHOW);
  fresh.SetContractCode(TradeCodeOf(kShanghai).c_str());
  ASSERT_EQ(std::string(kShanghai), fresh.Entry().ContractNo());
  EXPECT_GT(fresh.Entry().OptionMarket(), 0);
  EXPECT_LE(fresh.Entry().StockMarket(), 0) << "no stock server yet";

  stockMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_STOCK);
  ASSERT_GT(stockMarket_, 0);
  ASSERT_TRUE(PumpUntil([&] { return Held(stockMarket_, 1010) > 0; }, 30000)) << "the new stock server's code list";
  const int subs1101 = KR_PeerMarketRequestCount(1101);
  fresh.SetContractCode(TradeCodeOf(kShenzhen).c_str());
  ASSERT_EQ(std::string(kShenzhen), fresh.Entry().ContractNo());
  EXPECT_EQ(stockMarket_, fresh.Entry().StockMarket());
  EXPECT_TRUE(KR_PeerWaitMarketRequests(1101, subs1101 + 1, 10000)) << "the underlying's snapshot asked there";
  fresh.DestroyWindow();
}

TEST_F(OrderBoxTest, EachOpenCloseAutoCoveredChangeAndTheTimerAskTheFigureOfThePeersRule) {
  int n = KR_PeerTradeRequestCount(140202);
  Select(kShanghai);
  CKROptionReqFun0202 row;
  ASSERT_TRUE(Shown0202(n, 1, '0', '0', &row)) << "the selection asks";
  EXPECT_EQ(12, static_cast<long long>(row.nMarket));
  EXPECT_STREQ(kShanghai, row.szContractCode);
  EXPECT_EQ(1, static_cast<long long>(row.nTradeType));
  EXPECT_EQ('0', row.cOpenClose);
  EXPECT_EQ(11u, std::strlen(row.szBatchNo)) << "the client tag keeps its eleven bytes";
  EXPECT_STRNE("", row.szHolderAccount);
  EXPECT_GT(RuleOf(row), 0) << "funds open a buy";
  // A typed price is the order's, not the ask's: every ask below must still carry the last or reference price.
  const KR_PeerQuote q = Q(kShanghai);
  ASSERT_TRUE(q.last != 1234 && q.prevClose != 1234);
  SetPrice("0.1234");

  struct Step {
    UINT id;
    char openClose, covered;
    int side;
    const char* label;
  } steps[] = {
      {IDC_OB_SELL, '0', '0', 2, "可开:"},   // a sell opens on margin
      {IDC_OB_CLOSE, '1', '0', 2, "可平:"},  // selling closes the long of 10
      {IDC_OB_AUTO, '0', '0', 2, "可开:"},
      {IDC_OB_COVERED, '0', '1', 2, "可开:"},  // covered from the stock part's 510050
      {IDC_OB_OPEN, '0', '1', 2, "可开:"},
      {IDC_OB_BUY, '0', '1', 1, "可开:"},  // no covered buy: 0
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.id);
    n = KR_PeerTradeRequestCount(140202);
    ClickButton(Item(s.id));
    ASSERT_TRUE(Shown0202(n, s.side, s.openClose, s.covered, &row));
    EXPECT_EQ(CString(s.label), ItemText(IDC_OB_VALUE_LABEL));
  }
  n = KR_PeerTradeRequestCount(140202);
  ClickButton(Item(IDC_OB_COVERED));  // unticked again
  ClickButton(Item(IDC_OB_CLOSE));
  ClickButton(Item(IDC_OB_SELL));
  ASSERT_TRUE(Shown0202(n, 2, '1', '0', &row));
  EXPECT_EQ(CString("10"), ItemText(IDC_OB_VALUE))
      << "the long of the config; row " << row.nTradeType << row.cOpenClose << row.cCovered;

  // The 3-second timer asks again while the box is visible.
  n = KR_PeerTradeRequestCount(140202);
  EXPECT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140202) > n; }, 5000)) << "timer 10011";

  // An answer for another side or another market leaves "0" (the test asks for the box's window), until the
  // timer's next ask (the test brings it closer: 1 s instead of 3 s).
  n = KR_PeerTradeRequestCount(140202);
  ClickButton(Item(IDC_OB_OPEN));
  ClickButton(Item(IDC_OB_BUY));
  ASSERT_TRUE(Shown0202(n, 1, '0', '0', &row));
  ASSERT_NE(CString("0"), ItemText(IDC_OB_VALUE)) << "funds open a buy";
  ASSERT_NE(0u, box_.SetTimer(CKR_OrderBoxBase::kTimer0202, 1000, nullptr));
  for (int variant = 0; variant < 2; ++variant) {
    CKROptionReqFun0202 other = row;
    if (variant == 0) other.nTradeType = 2;
    else other.nMarket = 11;
    n = KR_PeerTradeRequestCount(140202);
    ASSERT_GT(KR_SendRequest(box_.m_hWnd, 140202, WM_KR_TRADEANSWER, id_, reinterpret_cast<char*>(&other), 1, nullptr,
                             0, nullptr, 0), 0);
    EXPECT_TRUE(PumpUntil([&] { return ItemText(IDC_OB_VALUE) == "0"; }, 2500)) << variant;
    ASSERT_TRUE(Shown0202(n, 1, '0', '0', &row)) << "the timer's own answer again";
  }
}

TEST_F(OrderBoxTest, PriceTypesAndPriceNamesMoveTheButtonPrices) {
  Select(kShanghai);
  const KR_PeerQuote q = Q(kShanghai);
  const struct {
    const char* text;
    long long sell, buy;
  } names[] = {{"最新价", q.last, q.last}, {"涨停价", q.upper, q.upper}, {"跌停价", q.lower, q.lower},
               {"0.1234", 1234, 1234},   {"对手价", q.bid, q.ask},     {"abc", 0, 0}};
  for (const auto& c : names) {
    SetPrice(c.text);
    EXPECT_EQ(c.sell, E().SellPrice()) << c.text;
    EXPECT_EQ(c.buy, E().BuyPrice()) << c.text;
  }
  EXPECT_EQ(CString("0.0000"), box_.BuyButton().m_strPrice);

  SetPrice("0.1234");
  ChooseType("限价FOK");
  EXPECT_EQ(CString("对手价"), ItemText(IDC_OB_PRICE)) << "another limit type writes the name";
  EXPECT_EQ(9, E().PriceType());
  SetPrice("0.1234");
  ChooseType("限价FOK");
  EXPECT_EQ(CString("0.1234"), ItemText(IDC_OB_PRICE)) << "the same type again changes nothing";
  for (const char* market : {"市价FAK", "市价FOK", "市价GFD"}) {
    ChooseType(market);
    EXPECT_EQ(CString(""), ItemText(IDC_OB_PRICE)) << market;
    EXPECT_FALSE(IsEnabled(Item(IDC_OB_PRICE))) << market;
    EXPECT_FALSE(IsEnabled(Item(IDC_OB_PRICE_SPIN))) << market;
  }
  ChooseType("限价");
  EXPECT_TRUE(IsEnabled(Item(IDC_OB_PRICE)));
  EXPECT_TRUE(IsEnabled(Item(IDC_OB_PRICE_SPIN)));
  EXPECT_EQ(CString("对手价"), ItemText(IDC_OB_PRICE));

  // The spins: a named price steps from the last price; the quantity stays within 1..999.
  Spin(IDC_OB_PRICE_SPIN, -1);
  EXPECT_EQ(CString(KrPriceText(q.last + 1, 4).c_str()), ItemText(IDC_OB_PRICE));
  Spin(IDC_OB_PRICE_SPIN, 1);
  EXPECT_EQ(CString(KrPriceText(q.last, 4).c_str()), ItemText(IDC_OB_PRICE));
  Spin(IDC_OB_QTY_SPIN, 1);
  EXPECT_EQ(CString("1"), ItemText(IDC_OB_QTY));
  Spin(IDC_OB_QTY_SPIN, -1);
  EXPECT_EQ(CString("2"), ItemText(IDC_OB_QTY));
}

TEST_F(OrderBoxTest, ShortNumbersKeepTheContractUnknownOnesAndOtherMarketsClearIt) {
  Select(kShenzhen);
  const std::string code = E().TradeCode();
  box_.CodeEdit().SetWindowText("1000008");
  PumpFor(50);  // guards the check that the contract stays
  EXPECT_EQ(code, E().TradeCode()) << "seven characters keep the contract";
  box_.CodeEdit().SetWindowText("19999999");
  ASSERT_TRUE(PumpUntil([&] { return E().TradeCode().empty(); }, 3000));
  EXPECT_EQ("", E().TradeCode()) << "an unknown number clears it";
  EXPECT_EQ(CString(""), ItemText(IDC_OB_NAME));
  EXPECT_EQ(CString("0.000"), box_.BuyButton().m_strPrice);
  EXPECT_EQ(CString("0.000"), box_.SellButton().m_strPrice);

  Select(kShenzhen);
  ClickButton(Item(IDC_OB_COVERED));
  EXPECT_EQ(0, box_.SendMessage(WM_KRSEARCH_PICK, (WPARAM)kShenzhen, 6)) << "the number on another market";
  EXPECT_EQ(0, box_.PriceTypes().GetCount());
  EXPECT_EQ(CString(""), ItemText(IDC_OB_PRICE));
  EXPECT_EQ(CString(""), ItemText(IDC_OB_QTY));
  EXPECT_EQ(BST_CHECKED, CheckOf(Item(IDC_OB_OPEN)));
  EXPECT_EQ(BST_UNCHECKED, CheckOf(Item(IDC_OB_COVERED)));
  EXPECT_EQ(1, box_.SendMessage(WM_KRSEARCH_PICK, (WPARAM)kShanghai, 6));
  EXPECT_EQ(std::string(kShanghai), E().ContractNo());
}

TEST_F(OrderBoxTest, EnterMovesThroughTheFormEscapeDoesNothingAndAClickClosesBothLists) {
  Select(kShanghai);
  host_.SetForegroundWindow();
  box_.CodeEdit().SetFocus();
  PostKey(box_.CodeEdit().m_hWnd, VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == Item(IDC_OB_PRICE); }, 3000)) << "code to price";
  // Each field Enter moves to is selected whole: what is typed replaces its price kind or default quantity.
  const auto wholeSelected = [&](int id) {
    DWORD from = 1, to = 0;
    ::SendMessageA(Item(id), EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
    // The edit counts its text in characters (a price kind's are two bytes each).
    return from == 0 && (int)to == ::MultiByteToWideChar(CP_ACP, 0, ItemText(id), -1, nullptr, 0) - 1;
  };
  EXPECT_FALSE(ItemText(IDC_OB_PRICE).IsEmpty()) << "the price kind shown";
  EXPECT_TRUE(wholeSelected(IDC_OB_PRICE)) << "the price's \"" << (LPCSTR)ItemText(IDC_OB_PRICE) << "\" selected";
  PostKey(Item(IDC_OB_PRICE), VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == Item(IDC_OB_QTY); }, 3000)) << "price to quantity";
  EXPECT_TRUE(wholeSelected(IDC_OB_QTY)) << "the quantity's \"" << (LPCSTR)ItemText(IDC_OB_QTY) << "\" selected";
  PostKey(Item(IDC_OB_QTY), VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return box_.Starts().size() == 1u; }, 3000)) << "Enter in the quantity orders";
  EXPECT_EQ(1, box_.Starts()[0]) << "with the current side";
  PostKey(Item(IDC_OB_QTY), VK_ESCAPE);
  PumpFor(0);  // the key handled, and all it posted in turn
  EXPECT_TRUE(IsVisible(box_.m_hWnd)) << "Escape does nothing";
  EXPECT_EQ(std::string(kShanghai), E().ContractNo());

  Click(Item(IDC_OB_PRICE));
  ASSERT_TRUE(PumpUntil([&] { return box_.PriceEdit().m_nListShown == 1; }, 3000)) << "the price list";
  Click(box_.m_hWnd, 280, 245);
  EXPECT_TRUE(PumpUntil([&] { return box_.PriceEdit().m_nListShown == 0; }, 3000)) << "a click on the box closes it";
  box_.CodeEdit().SetFocus();
  box_.CodeEdit().SetEditText("", -1);
  TypeText(box_.CodeEdit().m_hWnd, "1000");
  ASSERT_TRUE(PumpUntil([&] { return box_.CodeEdit().GetTipShowState() == 1; }, 3000)) << "the code list";
  Click(box_.m_hWnd, 280, 245);
  EXPECT_TRUE(PumpUntil([&] { return box_.CodeEdit().GetTipShowState() == 0; }, 3000));
}

TEST_F(OrderBoxTest, FillFromAKeptPositionSetsCloseCoveredAndTheAvailableQuantity) {
  char* rows = nullptr;
  int count = 0;
  ASSERT_TRUE(PumpUntil(
      [&] { return KR_GetAns(140302, id_, rows, count, count * int(sizeof(CKROptionAnsFun0302)), 0, 0) == 0 && count >= 3; },
      15000))
      << "the kept positions";
  const CKROptionAnsFun0302* pos = reinterpret_cast<const CKROptionAnsFun0302*>(rows);
  const struct {
    const char* contract;
    char side;
    int covered;
    int tradeSide;
    const char* qty;
  } cases[] = {{kShanghai, '0', BST_UNCHECKED, 2, "10"}, {kCovered, '2', BST_CHECKED, 1, "3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contract);
    const CKROptionAnsFun0302* row = nullptr;
    for (int i = 0; i < count; ++i)
      if (std::strcmp(pos[i].szContractCode, c.contract) == 0 && pos[i].cPositionSide == c.side) row = &pos[i];
    ASSERT_NE(nullptr, row);
    CKROptionAnsFun0302 copy = *row;
    std::memset(copy.szTradeCode, 0, sizeof copy.szTradeCode);  // found through the contract rows
    box_.FillFromPosition(copy);
    EXPECT_EQ(std::string(c.contract), E().ContractNo());
    EXPECT_EQ(BST_CHECKED, CheckOf(Item(IDC_OB_CLOSE)));
    EXPECT_EQ(BST_UNCHECKED, CheckOf(Item(IDC_OB_OPEN)));
    EXPECT_EQ(c.covered, CheckOf(Item(IDC_OB_COVERED)));
    EXPECT_EQ(CString("可平:"), ItemText(IDC_OB_VALUE_LABEL));
    EXPECT_EQ(CString(c.qty), ItemText(IDC_OB_QTY));
    EXPECT_EQ(c.tradeSide, E().Side()) << "the side that closes it";
    ASSERT_FALSE(box_.Starts().empty());
    EXPECT_EQ(c.tradeSide, box_.Starts().back()) << "its command starts the order";
    EXPECT_EQ('1', E().OpenClose());
  }
  delete[] rows;
}

TEST_F(OrderBoxTest, TheChooserSetsTheContractAndKeepsOpenCloseAndCovered) {
  Select(kShanghai);
  ClickButton(Item(IDC_OB_CLOSE));
  ClickButton(Item(IDC_OB_COVERED));
  const std::string chosen = TradeCodeOf(kShenzhen);
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* w) {
    auto* dlg = dynamic_cast<CKR_Com_VerifySelect*>(w);
    ASSERT_NE(nullptr, dlg);
    dlg->m_strContractCode = chosen.c_str();
    dlg->m_strContractName = "chosen";
    dlg->EndDialog(IDOK);
  });
  g_boardTold.clear();
  HWND board = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, board);
  ::SetWindowLongPtrA(board, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BoardProc));
  box_.SetBoardWindow(board);
  ClickButton(Item(IDC_OB_CHANGE));
  box_.SetBoardWindow(nullptr);
  ::DestroyWindow(board);
  EXPECT_EQ(std::vector<std::string>{chosen + "|chosen"}, g_boardTold) << "the board is told of the contract";
  EXPECT_EQ(chosen, E().TradeCode());
  EXPECT_EQ(std::string(kShenzhen), E().ContractNo());
  EXPECT_EQ(CString("1"), ItemText(IDC_OB_QTY));
  EXPECT_EQ('1', E().OpenClose()) << "kept";
  EXPECT_EQ('1', E().Covered()) << "kept";
  EXPECT_EQ(BST_CHECKED, CheckOf(Item(IDC_OB_CLOSE)));
}

// The fixture: home, servers, login and kept rows ready, and nothing left of the tests before.
TEST_F(OrderBoxTest, TheFixtureIsReadyAndStartsClean) {
  EXPECT_GT(optionMarket_, 0);
  EXPECT_GT(stockMarket_, 0);
  EXPECT_GT(Held(optionMarket_, 1012), 0);
  EXPECT_GT(Held(optionMarket_, 1032), 0);
  EXPECT_EQ(1, KR_PeerTradeRequestCount(110100)) << "one login since the peer started";
  EXPECT_EQ(0, KR_PeerTradeRequestCount(140202)) << "nothing asked before a contract is chosen";
  EXPECT_EQ(0, KR_PeerMarketRequestCount(1104)) << "no snapshot of an earlier test's contract";
  EXPECT_TRUE(E().ContractNo().empty());
  CString folder;
  KR_OnGetConfigPath(folder);
  EXPECT_EQ(hub_.config, std::string((LPCSTR)folder).substr(0, hub_.config.size()));
}

}  // namespace
