// The rapid order pad against the test peer, opened by its key through the hub with the option account's
// stock part as its trade server: the quote and book of a peer stock, the direction keys (and their reload),
// a click on a book price, orders the peer's book holds once with their answer lines, every refusal sending
// nothing, the amount dialog and the amount file, and the lendable remainder of a credit account. Screenshots
// of the pad and of the amount dialog for people to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KrPeerMarket.h"
#include "KrQuoteStoreTest.h"
#include "KrRapidOrderPad.h"
#include "KrStockKitCore.h"
#include "KrNumberEntryTest.h"
#include "KrStockPartTest.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "SettingsVault.h"

namespace {

const char kCode[] = "600000";
const char kName[] = "浦发银行";

class RapidOrderPadTest : public KrStockPartTest {
 protected:
  std::string Plugins() override { return "RapidOrderPad\n"; }
  std::vector<int> StockKeptQueries() override { return {110302, 110304}; }
  // The pad opens and takes codes while the market's code lists are still on their way, as right after a login.
  bool WaitsForMarketLists() override { return false; }

  // Opens the pad by its key; no wait for its servers or its code table (a code is entered at once).
  bool Open() {
    if (KR_Init() != 0) return false;
    RECT rc = {40, 40, 0, 0};
    if (KR_ActivaWnd(0, 40000, 40016, rc) != 0) return false;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 40016, w) != 0 || !w) return false;
    CWnd* wnd = dynamic_cast<CWnd*>(w);
    pad_ = wnd ? wnd->m_hWnd : nullptr;
    HWND g = pad_ ? ::GetDlgItem(pad_, KR_IDC_RAPID_BOOK) : nullptr;
    book_ = g ? dynamic_cast<CGridCtrl*>(CWnd::FromHandle(g)) : nullptr;
    return book_ != nullptr;
  }
  HWND Item(int id) const { return ::GetDlgItem(pad_, id); }
  std::string Text(int id) const { return std::string((LPCSTR)TextOf(Item(id))); }
  std::string Title() const { return std::string((LPCSTR)TextOf(pad_)); }
  std::string Cell(int row, int col) const { return std::string((LPCSTR)book_->GetItemText(row, col)); }
  void Set(int id, const char* text) { ::SetWindowTextA(Item(id), text); }

  // Selects the code and waits until the pad shows its book and the layer holds the code's full snapshot.
  bool Select(const char* code) {
    Set(KR_IDC_RAPID_CODE, code);
    return PumpUntil(
        [&] { return !Cell(1, 0).empty() && !Text(KR_IDC_RAPID_LAST).empty() && FullSnapshot(code); }, 15000);
  }
  // The layer's snapshot of the code into snap_, with its prices: a market reset zeroes the layer's
  // snapshots (code and decimals kept) until the renewed request is answered.
  bool FullSnapshot(const char* code) {
    return StockSnapshot(code, &snap_) && snap_.nLowerLimit > 0 && snap_.arrnAskPrice[0] > 0;
  }
  // Holds the polls of the pad's market server (a poll acting on a market reset is what zeroes the layer's
  // snapshots) once the layer holds the code's full snapshot, read into snap_. Polls run between tries: after
  // a new login the code list they fetch comes first.
  bool HoldOverPrices(const char* code) {
    return PumpUntil([&] {
      if (!FullSnapshot(code) || !KR_QuoteStoreTest_HoldPolls(stockMarket_, 1)) return false;
      if (FullSnapshot(code)) return true;
      KR_QuoteStoreTest_HoldPolls(stockMarket_, 0);
      return false;
    }, 15000);
  }
  // Presses a direction key over the code's full snapshot, so snap_ is what the pad read at the key.
  bool PressOverPrices(const char* code, UINT vk, const char* label) {
    if (!HoldOverPrices(code)) return false;
    const bool pressed = Press(vk, label);
    KR_QuoteStoreTest_HoldPolls(stockMarket_, 0);
    return pressed;
  }
  std::string Price(int64_t units) const { return krstock::PriceText(units, krstock::SnapshotDecimals(snap_)); }

  // Key records: (offset kind, base kind, key) per direction row.
  void SetKeys(const std::vector<KR_struQXShortKey>& keys) {
    ASSERT_EQ(0, KR_SetQXShortKey(const_cast<KR_struQXShortKey*>(keys.data()), (int)keys.size()));
    ::PostMessageA(pad_, WM_KR_SETTINGCHANGED, 0, 0);
  }
  static KR_struQXShortKey Key(int offset, int base, int vk) {
    KR_struQXShortKey k;
    std::memset(&k, 0, sizeof k);
    k.priceOffset = offset;
    k.bookPrice = base;
    k.key = vk;
    return k;
  }
  // Presses a key in the code edit (it passes the pad's key handling) and waits until it is handled; whether
  // the direction label then shows label.
  bool Press(UINT vk, const char* label) {
    PostKey(Item(KR_IDC_RAPID_CODE), vk);
    return Handled() && Text(KR_IDC_RAPID_DIRECTION) == label;
  }

  // Waits until the pad has handled every message posted before: a marker posted behind them (the code
  // edit's limit) is seen.
  bool Handled() {
    HWND code = Item(KR_IDC_RAPID_CODE);
    ::PostMessageA(code, EM_SETLIMITTEXT, 7, 0);
    const bool ok = PumpUntil([&] { return ::SendMessageA(code, EM_GETLIMITTEXT, 0, 0) == 7; });
    ::SendMessageA(code, EM_SETLIMITTEXT, 6, 0);
    return ok;
  }

  std::vector<std::string> Boxes() {
    std::vector<std::string> v;
    for (const ModalRecord& r : ModalLog())
      if (r.kind == AFX_MODAL_MESSAGEBOX) v.push_back(r.text);
    return v;
  }
  std::vector<std::string> Lines(int level) {
    std::vector<std::string> v;
    for (const LogLine& l : LogLines())
      if (l.module == KR_RAPID_LOG_MODULE && l.level == level) v.push_back(l.text);
    return v;
  }
  bool CurrentCodeIs(const char* code) {
    CQXRapidOrderPad* pad = dynamic_cast<CQXRapidOrderPad*>(CWnd::FromHandlePermanent(pad_));
    return pad && pad->CurrentCode() == code;
  }
  std::string AmountFile() const { return KrPathJoin(hub_.config, "SaveStockAmount.data"); }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  HWND pad_ = nullptr;
  CGridCtrl* book_ = nullptr;
  CKRDCM_struStockMarketData snap_ = {};
};

TEST_F(RapidOrderPadTest, QuotesAPeerStockAndAShortCodeClearsThePad) {
  ASSERT_TRUE(Open());
  EXPECT_EQ("高频交易", Title());
  EXPECT_EQ("普通买入", Text(KR_IDC_RAPID_DIRECTION));
  EXPECT_EQ("买价", Cell(0, 0));
  EXPECT_EQ("卖量", Cell(0, 3));
  ASSERT_TRUE(Select(kCode));
  EXPECT_EQ("高频交易", Title()) << "the pad keeps its caption; the name shows beside the code";
  EXPECT_EQ(kName, Text(KR_IDC_RAPID_NAME));
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(kCode, &q));
  // The pad shows the snapshot QuoteStore holds; its limits are the peer's.
  EXPECT_EQ(q.upper, snap_.nUpperLimit);
  EXPECT_EQ(q.lower, snap_.nLowerLimit);
  EXPECT_EQ(Price(snap_.nUpperLimit), Text(KR_IDC_RAPID_UPPER));
  EXPECT_EQ(Price(snap_.nLowerLimit), Text(KR_IDC_RAPID_LOWER));
  EXPECT_EQ(Price(snap_.nLastPrice), Text(KR_IDC_RAPID_LAST));
  EXPECT_EQ(Price(snap_.nOpenPrice), Text(KR_IDC_RAPID_OPEN));
  EXPECT_EQ(Price(snap_.nPreClose), Text(KR_IDC_RAPID_PRECLOSE));
  EXPECT_EQ(kName, Text(KR_IDC_RAPID_NAME));
  EXPECT_EQ(krstock::ChangeText(snap_.nLastPrice, snap_.nPreClose), Text(KR_IDC_RAPID_CHANGE));
  for (int level = 0; level < 10; ++level) {
    EXPECT_EQ(Price(snap_.arrnBidPrice[level]), Cell(level + 1, 0)) << level;
    EXPECT_EQ(std::to_string(snap_.arrnBidVolume[level] / 100), Cell(level + 1, 1)) << level;
    EXPECT_EQ(Price(snap_.arrnAskPrice[level]), Cell(level + 1, 2)) << level;
    EXPECT_EQ(std::to_string(snap_.arrnAskVolume[level] / 100), Cell(level + 1, 3)) << level;
  }
  SaveScreenshot(pad_, ShotPath("rapidorderpad_quote.png").c_str());

  // A click on a book price fills the price box with that side's price.
  RECT rc = {};
  book_->GetCellRect(3, 3, &rc);
  Click(book_->m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return Text(KR_IDC_RAPID_PRICE) == Cell(3, 2); }));
  book_->GetCellRect(0, 0, &rc);
  Click(book_->m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);  // the heading: nothing
  book_->GetCellRect(5, 1, &rc);
  Click(book_->m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return Text(KR_IDC_RAPID_PRICE) == Cell(5, 0); }));

  // The book has no menu; Esc does not close the pad.
  RightClick(book_->m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  PostKey(Item(KR_IDC_RAPID_CODE), VK_ESCAPE);
  ASSERT_TRUE(Handled());
  EXPECT_TRUE(::IsWindow(pad_) && ::IsWindowVisible(pad_));
  for (const ModalRecord& r : ModalLog()) EXPECT_NE(AFX_MODAL_MENU, r.kind) << r.text;

  // A six-character code not in the table changes nothing; five characters clear everything.
  Set(KR_IDC_RAPID_CODE, "999999");
  EXPECT_EQ("高频交易", Title());
  EXPECT_FALSE(Text(KR_IDC_RAPID_LAST).empty());
  Set(KR_IDC_RAPID_QUANTITY, "300");
  Set(KR_IDC_RAPID_CODE, "60000");
  EXPECT_EQ("高频交易", Title());
  for (int id : {KR_IDC_RAPID_LAST, KR_IDC_RAPID_OPEN, KR_IDC_RAPID_PRECLOSE, KR_IDC_RAPID_UPPER, KR_IDC_RAPID_LOWER,
                 KR_IDC_RAPID_NAME, KR_IDC_RAPID_CHANGE, KR_IDC_RAPID_AMOUNT, KR_IDC_RAPID_PRICE,
                 KR_IDC_RAPID_QUANTITY})
    EXPECT_EQ("", Text(id)) << id;
  for (int r = 1; r <= 10; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ("", Cell(r, c)) << r << "," << c;
}

TEST_F(RapidOrderPadTest, DirectionKeysSetDirectionPriceAndAmountAndReload) {
  // A saved amount for the code, read at start.
  krstock::AmountMap saved;
  krstock::SetSavedAmount(&saved, kCode, 500);
  {
    const std::string bytes = krstock::AmountFileBytes(saved);
    std::ofstream out(AmountFile(), std::ios::binary);
    out.write(bytes.data(), (std::streamsize)bytes.size());
  }
  ASSERT_TRUE(Open());
  const std::vector<KR_struQXShortKey> keys = {Key(3, 6, VK_F1), Key(5, 5, VK_F2),  Key(0, 7, VK_F3),
                                               Key(10, 0, VK_F4), Key(6, 12, VK_F5), Key(4, 1, VK_F6)};
  SetKeys(keys);
  ASSERT_TRUE(Select(kCode));
  EXPECT_EQ("500", Text(KR_IDC_RAPID_AMOUNT)) << "the saved amount, buy rule without a position";
  const struct {
    UINT vk;
    const char* label;
  } kRows[] = {{VK_F2, "普通卖出"}, {VK_F3, "融资买入"}, {VK_F4, "融劵卖出"},
               {VK_F5, "买劵还劵"}, {VK_F6, "卖劵还款"}, {VK_F1, "普通买入"}};
  for (size_t i = 0; i < 6; ++i) {
    const int row = (int)(kRows[i].vk - VK_F1);
    Set(KR_IDC_RAPID_PRICE, "");
    Set(KR_IDC_RAPID_QUANTITY, "");
    ASSERT_TRUE(PressOverPrices(kCode, kRows[i].vk, kRows[i].label)) << kRows[i].label;
    EXPECT_EQ(krstock::KeyPriceText(snap_, keys[row].bookPrice, keys[row].priceOffset), Text(KR_IDC_RAPID_PRICE))
        << kRows[i].label;
    // No position of the code on this account: both rules give the saved amount.
    EXPECT_EQ("500", Text(KR_IDC_RAPID_QUANTITY)) << kRows[i].label;
    EXPECT_EQ("500", Text(KR_IDC_RAPID_AMOUNT)) << kRows[i].label;
  }

  // Reloaded keys, two records: F7 takes the first row, F8 the second; F1 and F3 have no key any more.
  SetKeys({Key(5, 6, VK_F7), Key(5, 6, VK_F8)});
  ASSERT_TRUE(Press(VK_F8, "普通卖出"));
  PostKey(Item(KR_IDC_RAPID_CODE), VK_F1);
  PostKey(Item(KR_IDC_RAPID_CODE), VK_F3);
  ASSERT_TRUE(Handled());
  EXPECT_EQ("普通卖出", Text(KR_IDC_RAPID_DIRECTION));
  ASSERT_TRUE(Press(VK_F7, "普通买入"));
}

TEST_F(RapidOrderPadTest, AKeyOverASnapshotZeroedByAMarketResetEmptiesThePrice) {
  ASSERT_TRUE(Open());
  SetKeys({Key(6, 12, VK_F1), Key(5, 5, VK_F2)});  // limit-down less a tick; the first ask
  ASSERT_TRUE(Select(kCode));
  ASSERT_TRUE(PressOverPrices(kCode, VK_F1, "普通买入"));
  ASSERT_EQ(krstock::KeyPriceText(snap_, 12, 6), Text(KR_IDC_RAPID_PRICE));
  ASSERT_NE("", Text(KR_IDC_RAPID_PRICE));

  // A stock market reset, then a new login: the layer zeroes its snapshots and asks again; the answers are held
  // back, so the pad shows the zeroed values.
  KR_PeerMuteMarket(1101, 1);
  KR_PeerMuteMarket(1102, 1);
  KR_QuoteWordsView words = {};
  KR_QuoteStoreTest_GetWords(&words);
  const int resets = words.stockResetCount;
  const int reset[3] = {1, 0, 0};
  ASSERT_GE(KR_PeerPushMarketRows(3002, reinterpret_cast<const char*>(reset), 1, 12), 1);
  ASSERT_TRUE(PumpUntil([&] {
    KR_QuoteStoreTest_GetWords(&words);
    return words.stockResetCount > resets;
  }, 15000)) << "the reset notice heard";
  ASSERT_GE(peer_.DropConnections(KR_PEER_MARKET), 1);
  CKRDCM_struStockMarketData zeroed = {};
  ASSERT_TRUE(PumpUntil([&] {
    return StockSnapshot(kCode, &zeroed) && zeroed.nLowerLimit == 0 && Text(KR_IDC_RAPID_LOWER) == Price(0);
  }, 15000)) << "the zeroed snapshot shown";
  EXPECT_EQ(snap_.nDecimals, zeroed.nDecimals);

  // Neither key has a price now: the box is emptied, not left with the last price nor given 0 or less.
  const struct {
    UINT vk;
    const char* label;
  } kKeys[] = {{VK_F2, "普通卖出"}, {VK_F1, "普通买入"}};
  for (const auto& k : kKeys) {
    Set(KR_IDC_RAPID_PRICE, "9.50");
    ASSERT_TRUE(Press(k.vk, k.label));
    EXPECT_EQ("", Text(KR_IDC_RAPID_PRICE)) << k.label;
  }

  // The answers again: the next login's request brings the prices back, and the key its price.
  KR_PeerMuteMarket(1101, 0);
  KR_PeerMuteMarket(1102, 0);
  ASSERT_GE(peer_.DropConnections(KR_PEER_MARKET), 1);
  ASSERT_TRUE(PressOverPrices(kCode, VK_F2, "普通卖出"));
  EXPECT_EQ(krstock::KeyPriceText(snap_, 5, 5), Text(KR_IDC_RAPID_PRICE));
  EXPECT_NE("", Text(KR_IDC_RAPID_PRICE));
}

TEST_F(RapidOrderPadTest, EnterSendsOneOrderThePeerHoldsOnceAndTheAnswersShow) {
  ASSERT_TRUE(Open());
  SetKeys({Key(5, 0, VK_F1), Key(5, 6, VK_F2)});  // F1: the limit-up price, so the buy fills at once
  ASSERT_TRUE(Select(kCode));
  ASSERT_TRUE(PressOverPrices(kCode, VK_F1, "普通买入"));
  const std::string upper = Price(snap_.nUpperLimit);
  ASSERT_EQ(upper, Text(KR_IDC_RAPID_PRICE));
  Set(KR_IDC_RAPID_QUANTITY, "1,500");
  const size_t before = Orders(account_).size();
  const long sent = peer_.CountOf(110200);
  PostKey(Item(KR_IDC_RAPID_CODE), VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110200) >= sent + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return Text(KR_IDC_RAPID_ANSWERS).find("委托编号:") == 0; }, 15000));
  const std::vector<KR_PeerOrderInfo> orders = Orders(account_);
  ASSERT_EQ(before + 1, orders.size()) << "one order in the books";
  const KR_PeerOrderInfo& o = orders.back();
  EXPECT_EQ(kCode, o.code);
  EXPECT_EQ(1, o.tradeType);
  EXPECT_EQ(1500, o.quantity);
  EXPECT_EQ(snap_.nUpperLimit, o.price);
  EXPECT_EQ("委托编号:" + o.orderNo + "\r\n", Text(KR_IDC_RAPID_ANSWERS));
  EXPECT_TRUE(Boxes().empty()) << "no question, no refusal";

  // The log lines, GBK as written.
  char line[160];
  std::snprintf(line, sizeof line, "证券发送委托:代码:%s,市场:SH,数量:1500,价格:%.4f", kCode, snap_.nUpperLimit / 10000.0);
  ASSERT_EQ(1u, Lines(2).size());
  EXPECT_EQ(line, Lines(2)[0]);
  ASSERT_TRUE(PumpUntil([&] { return !Lines(7).empty(); }));
  EXPECT_EQ(0u, Lines(7)[0].find("股票委托成功，合同号:" + o.orderNo + " 买入,代码:600000,市场:SH,数量:1500,价格:"))
      << Lines(7)[0];

  // The fill made a position bought today: held 1500, none sellable. F2 proposes the held quantity.
  ASSERT_TRUE(PumpUntil([&] {
    Set(KR_IDC_RAPID_QUANTITY, "");
    PostKey(Item(KR_IDC_RAPID_CODE), VK_F2);
    return PumpUntil([&] { return !Text(KR_IDC_RAPID_QUANTITY).empty(); }, 2000) &&
           Text(KR_IDC_RAPID_QUANTITY) == "1500";
  }, 15000));
  EXPECT_EQ("普通卖出", Text(KR_IDC_RAPID_DIRECTION));

  // A quantity of 150 goes out for a sell (of the fund the account holds); four more orders in all: the fifth
  // line empties the box first.
  std::vector<std::string> numbers;
  for (int i = 0; i < 4; ++i) {
    if (i == 0) {
      ASSERT_TRUE(Select("510050"));
      ASSERT_TRUE(PressOverPrices("510050", VK_F2, "普通卖出"));
      Set(KR_IDC_RAPID_QUANTITY, "150");
    } else {
      if (i == 1) {
        ASSERT_TRUE(Select(kCode));
      }
      ASSERT_TRUE(PressOverPrices(kCode, VK_F1, "普通买入"));
      Set(KR_IDC_RAPID_QUANTITY, "100");
    }
    const long n = peer_.CountOf(110200);
    const size_t lines = Lines(7).size();
    PostKey(Item(KR_IDC_RAPID_CODE), VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110200) >= n + 1 && Lines(7).size() > lines; }, 15000)) << i;
    numbers.push_back(Orders(account_).back().orderNo);
  }
  EXPECT_EQ("510050", Orders(account_)[before + 1].code);
  EXPECT_EQ(150, Orders(account_)[before + 1].quantity);
  EXPECT_EQ(2, Orders(account_)[before + 1].tradeType);
  ASSERT_TRUE(PumpUntil([&] { return Text(KR_IDC_RAPID_ANSWERS) == "委托编号:" + numbers[3] + "\r\n"; }));
  EXPECT_EQ(before + 5, Orders(account_).size());
  EXPECT_TRUE(Boxes().empty());
}

// A lost link and a new login on a new server end the stock trade server the pad found when it opened (the
// option account's stock part ends with its option server), and a switch of site ends its market server: the pad
// looks them up again, shows a price moved at the peer from the new market server, and its next order reaches
// the peer's books on the new stock part.
TEST_F(RapidOrderPadTest, AfterANewLoginOnNewServersThePadQuotesAndOrdersAgain) {
  ASSERT_TRUE(Open());
  SetKeys({Key(5, 0, VK_F1)});  // F1: the limit-up price, so the buy fills at once
  ASSERT_TRUE(Select(kCode));
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  int part = -1;
  ASSERT_TRUE(WaitNewStockPart(server_, &part)) << "the new stock part";
  server_ = part;
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_STOCK));

  // The peer's last price moves away from the one the pad shows.
  const std::string shown = Text(KR_IDC_RAPID_LAST);
  KR_PeerQuote q = {};
  ASSERT_TRUE(KrPeerStepUntilMoved(peer_, kCode, [&](long long last) { return Price(last) == shown; }, &q));
  EXPECT_TRUE(PumpUntil([&] { return Text(KR_IDC_RAPID_LAST) == Price(q.last); }, 20000))
      << "the moved price " << Price(q.last) << " from the new market server, shows " << Text(KR_IDC_RAPID_LAST);

  ASSERT_TRUE(PressOverPrices(kCode, VK_F1, "普通买入"));
  Set(KR_IDC_RAPID_QUANTITY, "100");
  const size_t before = Orders(account_).size();
  PostKey(Item(KR_IDC_RAPID_CODE), VK_RETURN);
  EXPECT_TRUE(PumpUntil([&] { return Orders(account_).size() == before + 1; }, 15000))
      << "the order on the new stock part; boxes " << (Boxes().empty() ? std::string("none") : Boxes().back());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(RapidOrderPadTest, EveryRefusalShowsItsTextAndSendsNothing) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode));
  const std::string upper = Price(snap_.nUpperLimit), lower = Price(snap_.nLowerLimit);
  const std::string above = Price(snap_.nUpperLimit + 100), below = Price(snap_.nLowerLimit - 100);
  char aboveText[128], belowText[128];
  std::snprintf(aboveText, sizeof aboveText, "证券代码:600000 委托价格[%.3f]大于涨停价[%.3f]",
                std::atof(above.c_str()) + 0.000005, snap_.nUpperLimit / 10000.0 + 0.000005);
  std::snprintf(belowText, sizeof belowText, "证券代码:600000 委托价格[%.3f]小于跌停价[%.3f]",
                std::atof(below.c_str()) + 0.000005, snap_.nLowerLimit / 10000.0 + 0.000005);
  const struct {
    UINT key;  // direction key first (0 none)
    const char* code;
    std::string price;
    const char* quantity;
    std::string box;
  } kCases[] = {
      {0, "", upper, "100", "请输入正确的证券代码"},
      {0, "999999", upper, "100", "请输入合法的证券代码"},
      {0, kCode, "", "100", "请输入正确的委托价格"},
      {0, kCode, "0", "100", "请输入正确的委托价格"},
      {0, kCode, "0.00005", "100", "请输入正确的委托价格"},
      {0, kCode, "-1", "100", "请输入正确的委托价格"},
      {0, kCode, upper, "", "请输入正确的委托数量"},
      {0, kCode, upper, "0", "请输入正确的委托数量"},
      {VK_F1, kCode, upper, "150", "委托数量必须为100的整数倍!"},
      {VK_F3, kCode, upper, "1,550", "委托数量必须为100的整数倍!"},
      {VK_F4, kCode, upper, "150", "委托数量必须为100的整数倍!"},
      {VK_F5, kCode, upper, "50", "委托数量必须为100的整数倍!"},
      {VK_F1, kCode, above, "100", aboveText},
      {VK_F1, kCode, below, "100", belowText},
  };
  const long sent = peer_.CountOf(110200);
  size_t n = 0;
  // The limit checks read the snapshot at Enter: no market reset may zero it while the cases run.
  ASSERT_TRUE(HoldOverPrices(kCode));
  for (const auto& c : kCases) {
    if (c.key) {
      PostKey(Item(KR_IDC_RAPID_CODE), c.key);
      ASSERT_TRUE(Handled());
    }
    Set(KR_IDC_RAPID_CODE, c.code);
    Set(KR_IDC_RAPID_PRICE, c.price.c_str());
    Set(KR_IDC_RAPID_QUANTITY, c.quantity);
    AnswerMessageBox("提示", IDOK);
    PostKey(Item(KR_IDC_RAPID_CODE), VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == n + 1; })) << c.box;
    EXPECT_EQ(c.box, Boxes()[n]) << "case " << n;
    ++n;
    if (std::strcmp(c.code, kCode) != 0) {
      ASSERT_TRUE(Select(kCode));
    }
  }
  KR_QuoteStoreTest_HoldPolls(stockMarket_, 0);
  EXPECT_EQ(sent, peer_.CountOf(110200));
  EXPECT_TRUE(Lines(2).empty()) << "nothing sent";

  // A refusal by the server: its text in a box, logged.
  peer_.FailNext(110200, KR_PEER_ERR_REFUSED, "柜台拒绝委托");
  AnswerMessageBox("提示", IDOK);
  Set(KR_IDC_RAPID_PRICE, upper.c_str());
  Set(KR_IDC_RAPID_QUANTITY, "100");
  PostKey(Item(KR_IDC_RAPID_CODE), VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == n + 1; }, 15000));
  EXPECT_EQ("柜台拒绝委托", Boxes()[n]);
  ++n;
  EXPECT_EQ("", Text(KR_IDC_RAPID_ANSWERS));
  const std::vector<std::string> answers = Lines(7);
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ("错误信息:柜台拒绝委托", answers[0]);

  // A refusal without a text: the box says it failed (it was an empty box).
  peer_.FailNext(110200, KR_PEER_ERR_REFUSED, "");
  AnswerMessageBox("提示", IDOK);
  PostKey(Item(KR_IDC_RAPID_CODE), VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == n + 1; }, 15000));
  EXPECT_EQ("委托失败", Boxes()[n]);
  ++n;
  EXPECT_EQ("", Text(KR_IDC_RAPID_ANSWERS));

  // The trade link down: refused before anything is built.
  peer_.Stop();
  ASSERT_TRUE(PumpUntil([&] {
    int state = -1;
    KR_ZIVeravGetServerState(server_, state);
    return state == 0 || state == 5 || state == 6;
  }, 15000));
  AnswerMessageBox("提示", IDOK);
  PostKey(Item(KR_IDC_RAPID_CODE), VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == n + 1; }));
  EXPECT_EQ("尚未连接交易服务器,禁止任何相关交易操作", Boxes()[n]);
  EXPECT_EQ(2u, Lines(2).size()) << "only the orders the server refused went out";
}

// The texts of the message boxes answered with OK by BoxesAnsweredOk (an order either shows one or none).
std::vector<std::string> g_okBoxes;
BOOL BoxesAnsweredOk(const AFX_MODAL_REQUEST* request, INT_PTR* result) {
  if (request->nKind != AFX_MODAL_MESSAGEBOX) return FALSE;
  g_okBoxes.push_back(request->lpszText ? request->lpszText : "");
  *result = IDOK;
  return TRUE;
}

// What a trader types or pastes (Ctrl+V and Shift+Insert pressed for real) into the price and the quantity, then
// Enter: either nothing leaves and a box says why, or the peer receives exactly the numbers the fields held (the
// pad asks no question). A paste is never cut into another number: the field holds it whole or as it was.
TEST_F(RapidOrderPadTest, TypedAndPastedEntriesLeaveAsShownOrNotAtAll) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode));
  ASSERT_TRUE(HoldOverPrices(kCode));
  const int decimals = krstock::SnapshotDecimals(snap_);
  const std::string startPrice = Price(snap_.arrnBidPrice[2]);  // rests in the book
  ASSERT_EQ(2, decimals);
  const std::string thirdDecimal = startPrice + "5";  // within the day's limits, but no price of this stock
  const HWND price = Item(KR_IDC_RAPID_PRICE), qty = Item(KR_IDC_RAPID_QUANTITY);
  ASSERT_TRUE(BringToForeground(::GetAncestor(pad_, GA_ROOT)));
  int orders = 0, refusals = 0;
  g_okBoxes.clear();
  const AFX_MODAL_ANSWERER fixture = AfxSetModalAnswerer(&BoxesAnsweredOk);
  struct Restore {
    AFX_MODAL_ANSWERER answerer;
    ~Restore() { AfxSetModalAnswerer(answerer); }
  } restore{fixture};
  auto Boxes = [] { return g_okBoxes; };
  for (const KrOrderFieldEntry& e : KrOrderFieldEntries(price, qty, "1234567890123456789012", {thirdDecimal.c_str()})) {
    SCOPED_TRACE(KrEntryTrace(e, price));
    ::SetWindowTextA(price, startPrice.c_str());
    ::SetWindowTextA(qty, "200");
    const int sent = KR_PeerTradeRequestCount(110200);
    const size_t boxes = Boxes().size();
    ASSERT_TRUE(KrEnterOver(e.field, e.entry, e.way))
        << "focus " << ::GetFocus() << " foreground " << ::GetForegroundWindow() << " field " << e.field;
    ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
    ASSERT_TRUE(PumpUntil([&] { return Boxes().size() > boxes || KR_PeerTradeRequestCount(110200) > sent; }, 10000))
        << "a refusal or an order";
    const std::string heldPrice = Text(KR_IDC_RAPID_PRICE), heldQty = Text(KR_IDC_RAPID_QUANTITY);
    if (e.way != kKrEntryTyped) {
      const std::string held = e.field == price ? heldPrice : heldQty, before = e.field == price ? startPrice : "200";
      EXPECT_TRUE(held == e.entry || held == before) << "the paste was cut into " << held;
    }
    if (Boxes().size() > boxes) {
      ++refusals;
      ASSERT_TRUE(Handled());
      ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind anything sent";
      EXPECT_EQ(sent, KR_PeerTradeRequestCount(110200)) << "refused with \"" << Boxes().back() << "\"";
      continue;
    }
    ++orders;
    std::vector<CKRStockReqFun0200> rows(4);
    const int bytes = KR_PeerGetTradeRequest(110200, sent, nullptr, reinterpret_cast<char*>(rows.data()),
                                             int(rows.size() * sizeof(CKRStockReqFun0200)));
    ASSERT_EQ((int)sizeof(CKRStockReqFun0200), bytes) << "one row";
    // Exactly the numbers shown, each a number of this stock (its decimals, a whole quantity).
    EXPECT_GT(krstock::OrderPrice(heldPrice, decimals), 0) << heldPrice << " left as " << rows[0].llPrice;
    EXPECT_GT(krstock::OrderQuantity(heldQty), 0) << heldQty << " left as " << rows[0].llQuantity;
    EXPECT_EQ(krstock::OrderPrice(heldPrice, decimals), rows[0].llPrice) << heldPrice;
    EXPECT_EQ(krstock::OrderQuantity(heldQty), rows[0].llQuantity) << heldQty;
    EXPECT_STREQ(kCode, rows[0].szSecCode);
    ASSERT_TRUE(Handled());
  }
  KR_QuoteStoreTest_HoldPolls(stockMarket_, 0);
  EXPECT_GT(orders, 0);
  EXPECT_GT(refusals, 0);
}

// The price takes the stock's decimals and no more: a third decimal typed by hand for a two-decimal stock is
// refused at the field with its reason (the field keeps the two), not left for the send to refuse; Enter then
// sends the price the field shows, and the peer receives it.
TEST_F(RapidOrderPadTest, AThirdDecimalTypedForAStockIsRefusedAtThePriceAndTheShownPriceIsSent) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode));
  ASSERT_TRUE(HoldOverPrices(kCode));  // the limit check at Enter reads the snapshot
  ASSERT_EQ(2, krstock::SnapshotDecimals(snap_));
  const std::string shown = Price(snap_.arrnBidPrice[2]);  // within the day's limits, rests in the book
  const HWND price = Item(KR_IDC_RAPID_PRICE), qty = Item(KR_IDC_RAPID_QUANTITY);
  ASSERT_TRUE(BringToForeground(::GetAncestor(pad_, GA_ROOT)));
  const auto clickInto = [&](HWND field) {
    RECT rc;
    ::GetWindowRect(field, &rc);
    return SendClick(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}) &&
           PumpUntil([&] { return ::GetFocus() == field; }, 5000);
  };
  Set(KR_IDC_RAPID_QUANTITY, "");
  ASSERT_TRUE(clickInto(qty));
  ASSERT_TRUE(TypeByHand("100"));
  Set(KR_IDC_RAPID_PRICE, "");
  ASSERT_TRUE(clickInto(price));
  ASSERT_TRUE(TypeByHand(shown + "2"));
  EXPECT_EQ(shown, Text(KR_IDC_RAPID_PRICE)) << "the third decimal is refused";
  EXPECT_EQ("最多2位小数", KrEditTipText(price)) << "and said at the field";
  const long sent = peer_.CountOf(110200);
  const size_t before = Orders(account_).size();
  ASSERT_TRUE(TypeByHand("\r"));  // a refusal's box would be an unscripted one
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110200) >= sent + 1 || !Boxes().empty(); }, 15000));
  KR_QuoteStoreTest_HoldPolls(stockMarket_, 0);
  ASSERT_TRUE(Boxes().empty()) << Boxes()[0];
  ASSERT_TRUE(PumpUntil([&] { return Orders(account_).size() == before + 1; }, 15000));
  const KR_PeerOrderInfo o = Orders(account_).back();
  EXPECT_EQ(kCode, o.code);
  EXPECT_EQ(1, o.tradeType);
  EXPECT_EQ(100, o.quantity);
  EXPECT_EQ(krstock::OrderPrice(shown, 2), o.price);
}

// Two orders typed by hand one after the other while the link is stalled (no answer comes between them): each
// types its code, F1 for the price, a click into the quantity, the quantity and Enter. The second leaves with its
// own code and quantity: the send readies the next order at the code at once, not when the answer comes.
TEST_F(RapidOrderPadTest, TheNextOrderTypedWhileTheLinkStallsLeavesWithItsOwnCode) {
  ASSERT_TRUE(Open());
  SetKeys({Key(5, 0, VK_F1), Key(5, 6, VK_F2)});
  ASSERT_TRUE(Handled());
  ASSERT_TRUE(BringToForeground(::GetAncestor(pad_, GA_ROOT)));
  ::SetFocus(Item(KR_IDC_RAPID_CODE));
  const HWND qty = Item(KR_IDC_RAPID_QUANTITY);
  const size_t before = Orders(account_).size();
  const long sent = peer_.CountOf(110200);
  peer_.Hold(KR_PEER_EVERY_FUNCTION);
  struct Typed {
    const char* code;
    const char* qty;
  };
  const Typed typed[] = {{kCode, "100"}, {"000001", "200"}};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(TypeByHand(typed[i].code)) << i;
    EXPECT_TRUE(PumpUntil([&] { return CurrentCodeIs(typed[i].code); }, 10000))
        << i << ": the code's keys landed in field " << ::GetDlgCtrlID(::GetFocus());
    bool priced = false;
    for (int press = 0; press < 10 && !priced; ++press) {
      ASSERT_TRUE(SendKeyChordTaken(0, VK_F1));
      priced = PumpUntil([&] { return !Text(KR_IDC_RAPID_PRICE).empty(); }, 1000);
    }
    ASSERT_TRUE(priced) << i << ": F1 put no price";
    RECT rc;
    ::GetWindowRect(qty, &rc);
    ASSERT_TRUE(SendClick(POINT{(rc.left + rc.right) / 2 + (i ? 8 : 0), (rc.top + rc.bottom) / 2}));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == qty; }, 5000));
    ASSERT_TRUE(TypeByHand(std::vector<Chord>{{0, VK_END}, {MOD_SHIFT, VK_HOME}, {0, VK_DELETE}}));
    ASSERT_TRUE(TypeByHand(std::string(typed[i].qty) + "\r"));
    ASSERT_TRUE(peer_.WaitCount(110200, sent + i + 1, 10000)) << i << ": " << (Boxes().empty() ? "" : Boxes().back());
  }
  peer_.Release(KR_PEER_EVERY_FUNCTION);
  ASSERT_TRUE(PumpUntil([&] { return Orders(account_).size() == before + 2; }, 15000));
  const std::vector<KR_PeerOrderInfo> orders = Orders(account_);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(typed[i].code, orders[before + i].code) << i;
    EXPECT_EQ(std::atoll(typed[i].qty), orders[before + i].quantity) << i;
    EXPECT_EQ(1, orders[before + i].tradeType) << i;
  }
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
}

// Without a snapshot of the code (its market server gone, the code table kept) the pad reads the price at the
// stock's own decimals, not at the price edit's three: "9.975" for a two-decimal stock is refused as a price,
// never read as 99750; a price of two decimals passes on to the next check, the market server's refusal.
TEST_F(RapidOrderPadTest, WithoutASnapshotThePriceIsReadAtTheStocksDecimals) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode));
  ASSERT_EQ(2, krstock::SnapshotDecimals(snap_));
  ASSERT_EQ(0, KR_RADorivuEndServer(stockMarket_));
  stockMarket_ = -1;
  const long sent = peer_.CountOf(110200);
  const struct {
    const char* price;
    const char* box;
  } cases[] = {{"9.975", "请输入正确的委托价格"}, {"9.97", "获取行情服务器连接状态失败,禁止任何相关交易操作"}};
  size_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    Set(KR_IDC_RAPID_CODE, kCode);
    Set(KR_IDC_RAPID_PRICE, c.price);
    Set(KR_IDC_RAPID_QUANTITY, "100");
    AnswerMessageBox("提示", IDOK);
    PostKey(Item(KR_IDC_RAPID_CODE), VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == n + 1; }));
    EXPECT_EQ(c.box, Boxes()[n]);
    ++n;
  }
  EXPECT_EQ(sent, peer_.CountOf(110200));
}

// A code pasted into the pad's code edit (Ctrl+V and Shift+Insert pressed for real, the context menu's paste) is
// taken whole or refused whole: "5100501" is never cut to "510050", which the pad would quote and send at Enter
// without a question. A code copied from a sheet (blanks and a line end around it) is taken as the code.
TEST_F(RapidOrderPadTest, APastedCodeIsTakenWholeOrRefused) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode));
  auto* code = dynamic_cast<CKRStockCodeEdit*>(CWnd::FromHandlePermanent(Item(KR_IDC_RAPID_CODE)));
  ASSERT_NE(nullptr, code);
  const struct {
    const char* pasted;
    const char* held;  // what the edit holds after the paste over its whole text
  } cases[] = {{"5100501", kCode}, {"51005", "51005"}, {" 510050\r\n", "510050"}, {"51 0050", kCode},
               {"510050", "510050"}};
  enum { kMenu = 2 };
  for (const auto& c : cases)
    for (int way : {(int)kKrEntryCtrlV, (int)kKrEntryShiftInsert, (int)kMenu}) {
      SCOPED_TRACE(std::string(c.pasted) + (way == kMenu ? " by the menu" : " by " + std::string(KrEntryWayName(way))));
      ::SetWindowTextA(code->m_hWnd, kCode);
      const int refusals = code->Refusals();
      if (way == kMenu) {
        ASSERT_TRUE(PutOnClipboard(pad_, c.pasted));
        code->SendMessage(EM_SETSEL, 0, -1);
        code->SendMessage(WM_PASTE);  // what the edit's context menu sends
      } else {
        ASSERT_TRUE(PasteByKeys(code, c.pasted, way == kKrEntryCtrlV));
      }
      const bool refused = std::string(c.held) == kCode;
      ASSERT_TRUE(PumpUntil([&] { return refused ? code->Refusals() > refusals : Text(KR_IDC_RAPID_CODE) == c.held; },
                            5000))
          << Text(KR_IDC_RAPID_CODE);
      EXPECT_EQ(c.held, Text(KR_IDC_RAPID_CODE));
    }
}

TEST_F(RapidOrderPadTest, AmountDialogKeepsItsAmountInTheFileAndAReopenedPadShowsIt) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode));
  // The dialog runs for real: 150 is refused with a box, 200 taken; anything left open is cancelled.
  AllowReal(AFX_MODAL_DIALOG);
  AnswerMessageBox("提示", IDOK);
  bool shown = false;
  OnModalShown([&](CWnd* dlg) {
    shown = true;
    HWND h = dlg->m_hWnd;
    HWND edit = ::GetDlgItem(h, KR_IDC_STOCK_INPUTNUMBER);
    EXPECT_EQ(9, (int)::SendMessageA(edit, EM_GETLIMITTEXT, 0, 0));
    SaveScreenshot(h, ShotPath("rapidorderpad_amount.png").c_str());
    // A paste past the 9-character limit is refused whole, never cut to 100000000 (nor a fraction to its
    // whole part).
    for (const char* pasted : {"1000000000", "100.5"}) {
      ::SetWindowTextA(edit, "3");
      ::SetFocus(edit);
      ::SendMessageA(edit, EM_SETSEL, 0, -1);
      ASSERT_TRUE(PutOnClipboard(h, pasted));
      ::SendMessageA(edit, WM_PASTE, 0, 0);
      EXPECT_EQ(CString("3"), TextOf(edit)) << pasted;
    }
    ::SetWindowTextA(edit, "150");
    ::SendMessageA(h, WM_COMMAND, IDOK, 0);
    ::SetWindowTextA(edit, "200");
    ::SendMessageA(h, WM_COMMAND, IDOK, 0);
    ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);  // a bound: ends a dialog that did not take the amount
  });
  ClickButton(Item(KR_IDC_RAPID_SETAMOUNT));
  ASSERT_TRUE(shown);
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ("请输入100的整数倍的委托数!", Boxes()[0]);
  EXPECT_EQ("200", Text(KR_IDC_RAPID_AMOUNT));
  EXPECT_EQ("200", Text(KR_IDC_RAPID_QUANTITY));

  // Written when the pad closes.
  ::SendMessageA(pad_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(pad_); }));
  krstock::AmountMap file;
  const std::string bytes = ReadAll(AmountFile());
  ASSERT_TRUE(krstock::ParseAmountFile(bytes.data(), bytes.size(), &file));
  EXPECT_EQ((krstock::AmountMap{{kCode, 200}}), file);

  // A new pad reads it.
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode)) << Title() << " code " << Text(KR_IDC_RAPID_CODE) << " last " << Text(KR_IDC_RAPID_LAST)
                             << " bid " << Cell(1, 0) << " visible " << ::IsWindowVisible(pad_);
  EXPECT_EQ("200", Text(KR_IDC_RAPID_AMOUNT));
}

TEST_F(RapidOrderPadTest, CreditAccountRemainderShowsTheLendableQuantity) {
  // The credit account's server is the pad's once the option account's stock part is gone.
  ASSERT_EQ(0, KR_ZIVeravEndServer(server_));
  server_ = -1;
  ASSERT_TRUE(LoginCreditAccount());
  int kept[] = {120301, 110302};
  KR_ZIVeravSetAutoMaintian(KRZIVERAV_CREDIT, kept, 2);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode)) << Title() << " last " << Text(KR_IDC_RAPID_LAST) << " bid " << Cell(1, 0);
  HWND caption = Item(KR_IDC_RAPID_REMAINCAPTION);
  ASSERT_TRUE(PumpUntil([&] {
    Click(caption);
    return PumpUntil([&] { return Text(KR_IDC_RAPID_REMAIN) == "100000"; }, 500);
  }, 15000));
  SaveScreenshot(pad_, ShotPath("rapidorderpad_credit.png").c_str());
}

}  // namespace
