// The stock hot-key window's order panels hosted in a test parent against the test peer: codes by typing and
// through the code-search list, prices and available quantities from the peer, the kinds HotKeyTrade.ini
// allows, the lock and the quantity-first layout, and the order road: rows the peer's books hold once (a
// split quantity as several rows of one request; normal and credit kinds), answer boxes as the switches say,
// and every refusal shown with nothing sent. Screenshots of both panels and of the open list.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "KrPartsWait.h"
#include "KrQuickFind.h"
#include "KrReqDataApi.h"
#include "KrStockKeyDesk.h"
#include "KrStockKeyDeskCore.h"
#include "KrStockKitCore.h"
#include "KrStockTradeLines.h"
#include "KrDuringModal.h"
#include "KrNumberEntryTest.h"
#include "KrRecordingHost.h"
#include "KrStockPartTest.h"
#include "StockKeyDeskRes.h"

namespace {

const char kCode[] = "600000";
const char kName[] = "浦发银行";

class StockKeyDeskPanelTest : public KrStockPartTest {
 protected:
  std::vector<int> StockKeptQueries() override { return {110301, 110302}; }
  // The panels open and are typed into while the market's code lists are still on their way, as right after a
  // login.
  bool WaitsForMarketLists() override { return false; }
  void SetUp() override {
    KrStockPartTest::SetUp();
    if (HasFatalFailure()) return;
    KrSkdSetSwitches(krskd::HotKeySwitches());
    // The window above the panels: what the panels post and send to it (the code they sync, with its text).
    host_.Keep(KR_SKD_SYNC_CODE, 0, KrRecordingHost::kTextInLParam);
    host_.Keep(KR_SKD_ACTIVATE, KR_SKD_ANSWER_CLOSED);
    ASSERT_TRUE(host_.CreateHost("闪电下单", 20, 20, 300, 560));
  }
  void TearDown() override {
    for (CKR_TradeDialog* p : panels_) {
      if (p->m_hWnd) p->DestroyWindow();
      delete p;
    }
    panels_.clear();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrSkdSetSwitches(krskd::HotKeySwitches());
    KrStockPartTest::TearDown();
  }

  // The credit account's server becomes the panels' once the option account's stock part is gone.
  void UseCreditAccount() {
    ASSERT_EQ(0, KR_ZIVeravEndServer(server_));
    server_ = -1;
    ASSERT_TRUE(LoginCreditAccount());
    ASSERT_TRUE(FirstStockServer(&server_, &account_));
    ASSERT_EQ("10000002", account_);
    int kept[] = {120302, 110302};
    KR_ZIVeravSetAutoMaintian(KRZIVERAV_CREDIT, kept, 2);
  }

  static KR_struParamHotKeyStock Params() {
    KR_struParamHotKeyStock p = {};
    p.maxOrderAmount = 100000;
    p.largestPercent = 100;
    p.autoPriceBase = 6;
    p.autoPriceOffset = 5;
    return p;
  }

  CKR_TradeDialog* Panel(int side, const KR_struParamHotKeyStock& param = Params()) {
    CKR_TradeDialog* p = new CKR_TradeDialog(side, &host_);
    panels_.push_back(p);
    EXPECT_TRUE(p->CreatePanel(&host_));
    CRect rc;
    p->GetWindowRect(&rc);
    p->SetWindowPos(nullptr, 0, side == 1 ? rc.Height() : 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    p->ShowWindow(SW_SHOW);
    const KR_struHotKeyStock1 keys[] = {
        {KR_HOTKEY_FOCUS_UP, VK_UP, "Up", 0, 0, 0},       {KR_HOTKEY_FOCUS_DOWN, VK_DOWN, "Down", 0, 0, 0},
        {KR_HOTKEY_PRICE_UP, VK_ADD, "+", 2, 0, 0},        {KR_HOTKEY_PRICE_DOWN, VK_SUBTRACT, "-", 1, 0, 0},
        {KR_HOTKEY_AMOUNT_UP, VK_PRIOR, "PgUp", 100, 0, 0}, {KR_HOTKEY_AMOUNT_DOWN, VK_NEXT, "PgDn", 100, 0, 0}};
    KR_struHotKeyStock shortcut = {};
    shortcut.key = VK_F5;
    std::strcpy(shortcut.code, "510050");
    p->TakeSettings(keys, 6, &param, 1, &shortcut, 1);
    // No wait for the panel's servers or code list: a trader types at once, and the panel takes what was typed
    // before its list came once the list is there.
    return p;
  }
  static HWND Item(CKR_TradeDialog* p, int id) { return ::GetDlgItem(p->m_hWnd, id); }
  static std::string Text(CKR_TradeDialog* p, int id) { return std::string((LPCSTR)TextOf(Item(p, id))); }
  // Waits until the panel has handled what was posted before: a marker posted behind it is seen.
  bool Handled(CKR_TradeDialog* p) {
    HWND code = Item(p, KR_IDC_SKD_CODE);
    ::PostMessageA(code, EM_SETLIMITTEXT, 7, 0);
    const bool ok = PumpUntil([&] { return ::SendMessageA(code, EM_GETLIMITTEXT, 0, 0) == 7; });
    ::SendMessageA(code, EM_SETLIMITTEXT, 6, 0);
    return ok;
  }
  // Types into the code edit (characters posted as the keyboard gives them).
  bool Type(CKR_TradeDialog* p, const char* text) {
    ::SetFocus(Item(p, KR_IDC_SKD_CODE));
    TypeText(Item(p, KR_IDC_SKD_CODE), text);
    return Handled(p);
  }
  bool Key(CKR_TradeDialog* p, HWND at, UINT vk) {
    PostKey(at, vk);
    return Handled(p);
  }
  // Enters a code and waits for the name and the maintained snapshot.
  bool EnterCode(CKR_TradeDialog* p, const char* code) {
    ::SetWindowTextA(Item(p, KR_IDC_SKD_CODE), "");
    if (!Type(p, code)) return false;
    return PumpUntil([&] { return p->CurrentCode() == code && StockSnapshot(code, &snap_); }, 15000);
  }
  // Answers the next n boxes of a caption.
  void AnswerBoxes(const char* caption, int result, int n) {
    for (int i = 0; i < n; ++i) AnswerMessageBox(caption, result);
  }
  std::vector<std::string> Boxes(const char* caption = "提示") {
    std::vector<std::string> v;
    for (const ModalRecord& r : ModalLog())
      if (r.kind == AFX_MODAL_MESSAGEBOX && r.caption == caption) v.push_back(r.text);
    return v;
  }
  std::vector<std::string> Lines(int level) {
    std::vector<std::string> v;
    for (const LogLine& l : LogLines())
      if (l.module == KR_SKD_LOG_MODULE && l.level == level) v.push_back(l.text);
    return v;
  }
  // Fills price and quantity and presses Enter in the quantity edit (the last field of the template layout).
  void Place(CKR_TradeDialog* p, const std::string& price, const char* qty) {
    ::SetWindowTextA(Item(p, KR_IDC_SKD_PRICE), price.c_str());
    ::SetWindowTextA(Item(p, KR_IDC_SKD_QTY), qty);
    ::SetFocus(Item(p, KR_IDC_SKD_QTY));
    PostKey(Item(p, KR_IDC_SKD_QTY), VK_RETURN);
  }
  std::string Price(int64_t units) const { return krskd::SnapshotPriceText(units, snap_.nDecimals); }

  KrRecordingHost host_;
  std::vector<CKR_TradeDialog*> panels_;
  CKRDCM_struStockMarketData snap_ = {};
};

TEST_F(StockKeyDeskPanelTest, TypedCodesFillNameSnapshotPriceAndQuantity) {
  KR_struParamHotKeyStock param = Params();
  param.autoPrice = 1;
  param.autoAmount = 1;
  param.fixedAmount = 300;
  CKR_TradeDialog* buy = Panel(0, param);
  CKR_TradeDialog* sell = Panel(1, param);
  EXPECT_EQ("普通买入", Text(buy, KR_IDC_SKD_KIND));
  EXPECT_EQ("普通卖出", Text(sell, KR_IDC_SKD_KIND));
  EXPECT_EQ("卖出价格:", Text(sell, KR_IDC_SKD_PRICE_LABEL));
  EXPECT_EQ("可买数:                  持仓数:", Text(buy, KR_IDC_SKD_AVAIL));

  // Five digits: nothing yet; the sixth completes a listed code.
  ASSERT_TRUE(Type(buy, "60000"));
  EXPECT_EQ("", buy->CurrentCode());
  EXPECT_EQ("", Text(buy, KR_IDC_SKD_NAME));
  ASSERT_TRUE(Type(buy, "0"));
  ASSERT_TRUE(PumpUntil([&] { return buy->CurrentCode() == kCode; }, 15000)) << "typed at once, the code is taken";
  EXPECT_EQ(kName, Text(buy, KR_IDC_SKD_NAME));
  EXPECT_EQ(2, buy->PriceDecimals());
  ASSERT_TRUE(PumpUntil([&] { return StockSnapshot(kCode, &snap_); }, 15000)) << "the panel's snapshot request";
  // The account holds none of it: the line shows 0 held and what the funds buy at the last price.
  ASSERT_TRUE(PumpUntil([&] { return Text(buy, KR_IDC_SKD_AVAIL).find("持仓数:0") != std::string::npos; }, 15000))
      << Text(buy, KR_IDC_SKD_AVAIL);

  // Enter: the automatic price (last, no offset), then the fixed quantity.
  ASSERT_TRUE(Key(buy, Item(buy, KR_IDC_SKD_CODE), VK_RETURN));
  EXPECT_EQ(Item(buy, KR_IDC_SKD_PRICE), ::GetFocus());
  const std::string last = Price(krskd::SnapshotPrice(snap_, 6, 5, 2));
  EXPECT_EQ(last, Text(buy, KR_IDC_SKD_PRICE));
  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks(account_.c_str(), &books));
  ASSERT_TRUE(PumpUntil([&] {
    return Text(buy, KR_IDC_SKD_AVAIL) ==
           "可买数:" + std::to_string((long long)krskd::MaxBuy(books.available, krstock::OrderPrice(last, 2))) + "      持仓数:0";
  }, 15000)) << Text(buy, KR_IDC_SKD_AVAIL);
  // Price keys: "+" of the main keyboard steps up by two ticks, "-" down by one.
  ASSERT_TRUE(Key(buy, Item(buy, KR_IDC_SKD_PRICE), 187));
  EXPECT_EQ(krskd::StepPrice(last, 2, true, 2), Text(buy, KR_IDC_SKD_PRICE));
  ASSERT_TRUE(Key(buy, Item(buy, KR_IDC_SKD_PRICE), 189));
  EXPECT_EQ(krskd::StepPrice(krskd::StepPrice(last, 2, true, 2), 2, false, 1), Text(buy, KR_IDC_SKD_PRICE));
  ASSERT_TRUE(Key(buy, Item(buy, KR_IDC_SKD_PRICE), VK_RETURN));
  EXPECT_EQ(Item(buy, KR_IDC_SKD_QTY), ::GetFocus());
  EXPECT_EQ("300", Text(buy, KR_IDC_SKD_QTY));
  ASSERT_TRUE(Key(buy, Item(buy, KR_IDC_SKD_QTY), VK_PRIOR));
  EXPECT_EQ("400", Text(buy, KR_IDC_SKD_QTY));
  // Focus keys walk the fields.
  ASSERT_TRUE(Key(buy, Item(buy, KR_IDC_SKD_QTY), VK_UP));
  EXPECT_EQ(Item(buy, KR_IDC_SKD_PRICE), ::GetFocus());
  ASSERT_TRUE(Key(buy, Item(buy, KR_IDC_SKD_PRICE), VK_UP));
  EXPECT_EQ(Item(buy, KR_IDC_SKD_CODE), ::GetFocus());

  // The sell panel: the held fund and its three decimals; the short-cut key F5 brings 510050 in.
  buy->SetActive(true);
  Click(Item(buy, KR_IDC_SKD_CODE));
  Click(Item(sell, KR_IDC_SKD_CODE));
  ASSERT_TRUE(Type(sell, "51005"));
  ASSERT_TRUE(Key(sell, Item(sell, KR_IDC_SKD_CODE), VK_F5));
  // The panel may not have its code list yet: the short-cut's code is taken once it is there.
  ASSERT_TRUE(PumpUntil([&] { return sell->CurrentCode() == "510050"; }, 15000)) << "the short-cut's code";
  EXPECT_EQ("510050", Text(sell, KR_IDC_SKD_CODE));
  EXPECT_EQ(3, sell->PriceDecimals());
  ASSERT_TRUE(PumpUntil([&] { return Text(sell, KR_IDC_SKD_AVAIL) == "可卖数:100000"; }, 15000)) << Text(sell, KR_IDC_SKD_AVAIL);
  ASSERT_EQ(1, host_.Count(KR_SKD_ACTIVATE)) << "a press into the inactive sell panel, none from the active one";
  for (const KrRecordingHost::Seen& seen : host_.seen)
    if (seen.msg == KR_SKD_ACTIVATE) EXPECT_EQ(1u, seen.wp);
  SaveScreenshot(host_.m_hWnd, ShotPath("stockkeydesk_panels.png").c_str());

  // A sixth digit of an unlisted code changes nothing; five characters clear the entry.
  ::SetWindowTextA(Item(buy, KR_IDC_SKD_CODE), "99999");
  ASSERT_TRUE(Type(buy, "9"));
  EXPECT_EQ("", buy->CurrentCode());
  ::SetWindowTextA(Item(buy, KR_IDC_SKD_CODE), kCode);
  EXPECT_EQ(kCode, buy->CurrentCode());
  ::SetWindowTextA(Item(buy, KR_IDC_SKD_CODE), "999999");
  EXPECT_EQ(kCode, buy->CurrentCode()) << "an unlisted six-character code keeps the last one";
  ::SetWindowTextA(Item(buy, KR_IDC_SKD_CODE), "6000");
  EXPECT_EQ("", buy->CurrentCode());
  EXPECT_EQ("", Text(buy, KR_IDC_SKD_NAME));
  EXPECT_EQ("", Text(buy, KR_IDC_SKD_PRICE));
  // A completed code the list does not hold.
  AnswerMessageBox("提示", IDOK);
  ::SendMessageA(buy->m_hWnd, KR_SKD_CODE_PICKED, (WPARAM) "999999", 0);
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ("在证券代码表中无法找到证券代码:[999999]的相关信息,禁止交易", Boxes()[0]);
  EXPECT_EQ("", Text(buy, KR_IDC_SKD_CODE));
}

TEST_F(StockKeyDeskPanelTest, CodeSearchListOpensUnderTheEditAndHandsOneCode) {
  KR_struParamHotKeyStock param = Params();
  param.sameSecurityBothSides = 1;  // every taken code is told to the window: one per pick
  CKR_TradeDialog* buy = Panel(0, param);
  buy->SetActive(true);
  ASSERT_TRUE(Type(buy, "60"));
  CKR_DropDownWnd* drop = buy->CodeEdit().GetDropDown();
  ASSERT_TRUE(drop && drop->m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(drop->m_hWnd) != FALSE; }));
  // Typed at once: the list shows the matching codes once the panel has its code list.
  ASSERT_TRUE(PumpUntil([&] { return drop->GetRowCount() > 0; }, 15000));
  for (int i = 0; i < drop->GetRowCount(); ++i) EXPECT_EQ(0, std::strncmp(drop->GetRows()[i].szOptionCode, "60", 2)) << i;
  CRect edit, list;
  ::GetWindowRect(Item(buy, KR_IDC_SKD_CODE), &edit);
  drop->GetWindowRect(&list);
  EXPECT_EQ(edit.left, list.left);
  EXPECT_EQ(edit.bottom, list.top);
  EXPECT_EQ(edit.right + 130, list.right);
  SaveScreenshot(host_.m_hWnd, ShotPath("stockkeydesk_dropdown_panel.png").c_str());
  SaveScreenshot(drop->m_hWnd, ShotPath("stockkeydesk_dropdown.png").c_str());

  // Down moves into the list; a double click on its first row hands that code over once.
  ASSERT_TRUE(Key(buy, Item(buy, KR_IDC_SKD_CODE), VK_DOWN));
  EXPECT_EQ(drop->GetGrid().m_hWnd, ::GetFocus());
  const std::string first(drop->GetRows()[0].szOptionCode, strnlen(drop->GetRows()[0].szOptionCode, 16));
  RECT cell = {};
  drop->GetGrid().GetCellRect(1, 0, &cell);
  POINT pt = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ::PostMessageA(drop->GetGrid().m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  ASSERT_TRUE(PumpUntil([&] { return buy->CurrentCode() == first; }));
  ASSERT_TRUE(Handled(buy));
  EXPECT_FALSE(::IsWindowVisible(drop->m_hWnd));
  EXPECT_EQ(first, Text(buy, KR_IDC_SKD_CODE));
  EXPECT_EQ(Item(buy, KR_IDC_SKD_CODE), ::GetFocus());
  EXPECT_EQ(1, host_.Count(KR_SKD_SYNC_CODE));
  EXPECT_EQ(first, host_.seen.back().text);

  // Escape in the edit closes an open list; a prefix without matches shows an empty list.
  ::SetWindowTextA(Item(buy, KR_IDC_SKD_CODE), "");
  ASSERT_TRUE(Type(buy, "9"));
  ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(drop->m_hWnd) != FALSE; }));
  EXPECT_EQ(0, drop->GetRowCount());
  ASSERT_TRUE(Key(buy, Item(buy, KR_IDC_SKD_CODE), VK_ESCAPE));
  EXPECT_FALSE(::IsWindowVisible(drop->m_hWnd));
}

TEST_F(StockKeyDeskPanelTest, LockWarningAndQuantityFirstLayout) {
  KR_struParamHotKeyStock param = Params();
  param.amountBeforePrice = 1;
  CKR_TradeDialog* buy = Panel(0, param);
  EXPECT_TRUE(buy->QuantityFirst());
  CRect price, qty;
  ::GetWindowRect(Item(buy, KR_IDC_SKD_PRICE), &price);
  ::GetWindowRect(Item(buy, KR_IDC_SKD_QTY), &qty);
  EXPECT_LT(qty.top, price.top) << "the quantity row above the price row";
  ASSERT_TRUE(EnterCode(buy, kCode));
  ASSERT_TRUE(Key(buy, Item(buy, KR_IDC_SKD_CODE), VK_RETURN));
  EXPECT_EQ(Item(buy, KR_IDC_SKD_QTY), ::GetFocus()) << "quantity first: Enter goes to the quantity";

  // The lock refuses an empty quantity with its warning and takes a number.
  AnswerMessageBox("提示", IDOK);
  ::SetWindowTextA(Item(buy, KR_IDC_SKD_QTY), "");
  ClickButton(Item(buy, KR_IDC_SKD_LOCK));
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ("请输入正确委托数量进行锁定", Boxes()[0]);
  EXPECT_EQ(BST_UNCHECKED, ::SendMessageA(Item(buy, KR_IDC_SKD_LOCK), BM_GETCHECK, 0, 0));
  ::SetWindowTextA(Item(buy, KR_IDC_SKD_QTY), "500");
  ClickButton(Item(buy, KR_IDC_SKD_LOCK));
  EXPECT_FALSE(IsEnabled(Item(buy, KR_IDC_SKD_QTY)));
  // Locked: a new code keeps the quantity; Enter from the code goes to the price.
  ::SetWindowTextA(Item(buy, KR_IDC_SKD_CODE), "");
  ASSERT_TRUE(EnterCode(buy, "600036"));
  EXPECT_EQ("500", Text(buy, KR_IDC_SKD_QTY));
  ASSERT_TRUE(Key(buy, Item(buy, KR_IDC_SKD_CODE), VK_RETURN));
  EXPECT_EQ(Item(buy, KR_IDC_SKD_PRICE), ::GetFocus());
  ClickButton(Item(buy, KR_IDC_SKD_LOCK));
  EXPECT_TRUE(IsEnabled(Item(buy, KR_IDC_SKD_QTY)));
}

TEST_F(StockKeyDeskPanelTest, EnterPlacesSplitRowsInOneRequestWithTheirAnswersTold) {
  KR_struParamHotKeyStock param = Params();
  param.confirmOrder = 1;
  param.autoSplit = 1;
  param.maxOrderAmount = 1000;
  krskd::HotKeySwitches s;
  s.bsAutoChange = true;
  KrSkdSetSwitches(s);
  CKR_TradeDialog* buy = Panel(0, param);
  ASSERT_TRUE(EnterCode(buy, kCode));
  AnswerBoxes("委托提示", IDOK, 2);
  AnswerBoxes("提示", IDOK, 1);  // the refusal at the end
  const size_t before = Orders().size();
  const long sent = peer_.CountOf(110200);
  const std::string price = Price(snap_.arrnBidPrice[2]);  // rests in the book
  Place(buy, price, "2,500");
  // Each accepted row is told in the notice beside the panel, which takes no key: no box.
  ASSERT_TRUE(PumpUntil([&] { return buy->SuccessesTold().size() >= 3; }, 15000)) << buy->SuccessesTold().size();
  EXPECT_EQ(sent + 1, peer_.CountOf(110200)) << "one request";
  const std::vector<KR_PeerOrderInfo> orders = Orders();
  ASSERT_EQ(before + 3, orders.size());
  const long long want[] = {1000, 1000, 500};
  for (int i = 0; i < 3; ++i) {
    const KR_PeerOrderInfo& o = orders[before + i];
    EXPECT_EQ(kCode, o.code);
    EXPECT_EQ(1, o.tradeType);
    EXPECT_EQ(want[i], o.quantity);
    EXPECT_EQ(krstock::OrderPrice(price, 2), o.price);
    EXPECT_EQ("证券代码:600000 委托成功,返回合同号[" + o.orderNo + "]", buy->SuccessesTold()[i]);
    EXPECT_NE(std::string::npos, buy->Notice().Shown().find(buy->SuccessesTold()[i])) << "shown in the notice";
  }
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  ASSERT_EQ(1u, Boxes("委托提示").size());
  EXPECT_EQ(krskd::ConfirmText(kName, kCode, 1, krstock::OrderPrice(price, 2), 2500, 2, 3), Boxes("委托提示")[0]);
  // The focus for the next order is asked for once, as the order leaves (where the box's OK asked for it).
  EXPECT_TRUE(PumpUntil([&] { return host_.Count(KR_SKD_ANSWER_CLOSED) == 1; }, 5000)) << host_.Count(KR_SKD_ANSWER_CLOSED);
  // The switch is posted after the send: it arrives once the queue is pumped.
  EXPECT_TRUE(PumpUntil([&] { return host_.Count(KR_SKD_AUTO_SWITCH) == 1; }, 5000)) << host_.Count(KR_SKD_AUTO_SWITCH);
  const std::vector<std::string> lines = Lines(2);
  ASSERT_EQ(3u, lines.size());
  char line[160];
  std::snprintf(line, sizeof line, "证券发送委托:代码:%s,市场:SH,数量:1000,价格:%.4f", kCode, krstock::OrderPrice(price, 2) / 10000.0);
  EXPECT_EQ(line, lines[0]);
  ASSERT_TRUE(PumpUntil([&] { return Lines(7).size() >= 3; }));

  // Answer boxes off: the next order shows none; a refused row still shows its failure box.
  krskd::HotKeySwitches quiet;
  quiet.orderSuccessTip = false;
  KrSkdSetSwitches(quiet);
  const size_t boxes = Boxes().size();
  Place(buy, price, "100");
  ASSERT_TRUE(PumpUntil([&] { return Orders().size() == before + 4 && Lines(7).size() >= 4; }, 15000));
  EXPECT_EQ(boxes, Boxes().size());
  EXPECT_EQ(3u, buy->SuccessesTold().size()) << "nothing told";
  EXPECT_EQ(1, host_.Count(KR_SKD_AUTO_SWITCH)) << "BSAutoChange off";
  param.autoSplit = 0;
  param.confirmOrder = 0;
  buy->TakeSettings(nullptr, 0, &param, 1, nullptr, 0);
  Place(buy, price, "50000");  // one row, more than the funds pay
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == boxes + 1; }, 15000));
  EXPECT_EQ(0u, Boxes().back().find("证券代码:[600000] 委托失败:[")) << Boxes().back();
}

TEST_F(StockKeyDeskPanelTest, EveryRefusalShowsItsTextAndSendsNothing) {
  KR_struParamHotKeyStock param = Params();
  param.confirmOrder = 1;
  CKR_TradeDialog* buy = Panel(0, param);
  AnswerBoxes("提示", IDOK, 10);
  const long sent = peer_.CountOf(110200);
  // No code.
  Place(buy, "10.00", "100");
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 1; }));
  EXPECT_EQ("请输入正确的证券代码", Boxes()[0]);
  EXPECT_EQ(Item(buy, KR_IDC_SKD_CODE), ::GetFocus());
  ASSERT_TRUE(EnterCode(buy, kCode));
  char above[64];
  std::snprintf(above, sizeof above, "证券代码:600000 委托价格[%.3f]大于涨停价[%.3f]", (snap_.nUpperLimit + 100) / 10000.0 + 0.000005,
                snap_.nUpperLimit / 10000.0 + 0.000005);
  const struct {
    std::string price;
    const char* qty;
    std::string text;
    int focus;
  } cases[] = {
      {"", "100", "请输入正确的委托价格", KR_IDC_SKD_PRICE},
      {"0.00001", "100", "请输入正确的委托价格", KR_IDC_SKD_PRICE},
      {"-5", "100", "请输入正确的委托价格", KR_IDC_SKD_PRICE},
      {Price(snap_.nLastPrice), "", "请输入正确的委托数量", KR_IDC_SKD_QTY},
      {Price(snap_.nLastPrice), "0", "请输入正确的委托数量", KR_IDC_SKD_QTY},
      {Price(snap_.nUpperLimit + 100), "100", above, KR_IDC_SKD_PRICE},
  };
  for (const auto& c : cases) {
    const size_t n = Boxes().size();
    Place(buy, c.price, c.qty);
    ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == n + 1; })) << c.text;
    EXPECT_EQ(c.text, Boxes().back());
    EXPECT_EQ(Item(buy, c.focus), ::GetFocus()) << c.text;
  }
  // Cancel at the confirmation: nothing sent, the last field focused.
  AnswerMessageBox("委托提示", IDCANCEL);
  Place(buy, Price(snap_.nUpperLimit), "100");
  ASSERT_TRUE(PumpUntil([&] { return Boxes("委托提示").size() == 1; }));
  ASSERT_TRUE(Handled(buy));
  EXPECT_EQ(Item(buy, KR_IDC_SKD_QTY), ::GetFocus());
  // Split on with a maximum of 0.
  buy->DestroyWindow();
  param.confirmOrder = 0;
  param.autoSplit = 1;
  param.maxOrderAmount = 0;
  CKR_TradeDialog* split = Panel(0, param);
  ASSERT_TRUE(EnterCode(split, kCode));
  const size_t n = Boxes().size();
  Place(split, Price(snap_.nLastPrice), "100");
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == n + 1; }));
  EXPECT_EQ("拆单失败,禁止委托下单!", Boxes().back());
  ASSERT_TRUE(Handled(split));
  // Servers gone: the market server's refusal, then the trade server's (checked first).
  param.autoSplit = 0;
  split->TakeSettings(nullptr, 0, &param, 1, nullptr, 0);
  ASSERT_EQ(0, KR_RADorivuEndServer(stockMarket_));
  stockMarket_ = -1;
  Place(split, Price(snap_.nLastPrice), "100");
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == n + 2; }));
  EXPECT_EQ("获取行情服务器连接状态失败,禁止任何相关交易操作", Boxes().back());
  EXPECT_EQ(Item(split, KR_IDC_SKD_QTY), ::GetFocus());
  ASSERT_EQ(0, KR_ZIVeravEndServer(server_));
  server_ = -1;
  Place(split, Price(snap_.nLastPrice), "100");
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == n + 3; }));
  EXPECT_EQ("获取交易服务器连接状态失败,禁止任何相关交易操作", Boxes().back());
  EXPECT_EQ(sent, peer_.CountOf(110200)) << "no refusal sent anything";
}

// One entry becomes at most krstock::kMaxSplitOrders orders: a quantity that would split into more is refused
// with its box before the confirmation is asked and nothing is sent (a long number once built a million rows
// or ended the program); the quantity edit takes no more than its limit.
TEST_F(StockKeyDeskPanelTest, AQuantityThatSplitsBeyondTheBoundIsRefusedBeforeTheConfirmation) {
  KR_struParamHotKeyStock param = Params();
  param.confirmOrder = 1;
  param.autoSplit = 1;
  param.maxOrderAmount = 100;
  CKR_TradeDialog* buy = Panel(0, param);
  ASSERT_TRUE(EnterCode(buy, kCode));
  EXPECT_EQ(krskd::kQuantityTextLimit, (int)::SendMessageA(Item(buy, KR_IDC_SKD_QTY), EM_GETLIMITTEXT, 0, 0));
  const long sent = peer_.CountOf(110200);
  // The refusal quotes the quantity as typed (never a clamped one); a number of more digits than any quantity
  // is no quantity at all.
  const struct {
    const char* qty;
    std::string box;
  } refused[] = {{"100,100", krstock::SplitBoundRefusal(100100)},
                 {"100,000,000", krstock::SplitBoundRefusal(100000000)},
                 {"999,999,999,999,999", "委托数量[999999999999999]拆单后超过1000笔,禁止委托下单!"},
                 {"99999999999999999999", "请输入正确的委托数量"}};
  for (const auto& r : refused) {
    AnswerMessageBox("提示", IDOK);
    const size_t n = Boxes().size();
    Place(buy, Price(snap_.nLastPrice), r.qty);
    ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == n + 1; }, 15000)) << r.qty;
    EXPECT_EQ(r.box, Boxes().back()) << r.qty;
    EXPECT_EQ(Item(buy, KR_IDC_SKD_QTY), ::GetFocus()) << r.qty;
  }
  EXPECT_TRUE(Boxes("委托提示").empty()) << "no confirmation was asked";
  // At the bound the order goes on to its confirmation (cancelled here).
  AnswerMessageBox("委托提示", IDCANCEL);
  Place(buy, Price(snap_.nLastPrice), "100,000");
  ASSERT_TRUE(PumpUntil([&] { return Boxes("委托提示").size() == 1; }, 15000));
  EXPECT_EQ(krskd::ConfirmText(kName, kCode, 1, krstock::OrderPrice(Price(snap_.nLastPrice), 2), 100000, 2, 1000),
            Boxes("委托提示")[0]);
  ASSERT_TRUE(Handled(buy));
  EXPECT_EQ(sent, peer_.CountOf(110200)) << "nothing sent";
}

// The stock order rows of the index-th 110200 request the peer logged.
std::vector<CKRStockReqFun0200> LoggedStockRows(int index) {
  std::vector<CKRStockReqFun0200> rows(16);
  const int bytes = KR_PeerGetTradeRequest(110200, index, nullptr, reinterpret_cast<char*>(rows.data()),
                                           int(rows.size() * sizeof(CKRStockReqFun0200)));
  rows.resize(bytes > 0 ? size_t(bytes) / sizeof(CKRStockReqFun0200) : 0);
  return rows;
}

// What a trader types or pastes (Ctrl+V and Shift+Insert pressed for real) into the price and the quantity, then
// Enter: either nothing leaves and a box says why, or the confirmation shows exactly the numbers the fields held
// and the peer receives exactly the confirmed order. A paste is never cut into another number.
TEST_F(StockKeyDeskPanelTest, TypedAndPastedEntriesLeaveAsConfirmedOrNotAtAll) {
  KR_struParamHotKeyStock param = Params();
  param.confirmOrder = 1;
  krskd::HotKeySwitches quiet;
  quiet.orderSuccessTip = false;
  quiet.orderFailedTip = false;
  KrSkdSetSwitches(quiet);
  CKR_TradeDialog* buy = Panel(0, param);
  ASSERT_TRUE(EnterCode(buy, kCode));
  ASSERT_EQ(2, buy->PriceDecimals());
  const HWND price = Item(buy, KR_IDC_SKD_PRICE), qty = Item(buy, KR_IDC_SKD_QTY);
  const std::string startPrice = Price(snap_.arrnBidPrice[2]);  // rests in the book
  ASSERT_TRUE(BringToForeground(host_.m_hWnd));
  int orders = 0, refusals = 0;
  for (const KrOrderFieldEntry& e : KrOrderFieldEntries(price, qty, "1234567890123456")) {
    SCOPED_TRACE(KrEntryTrace(e, price));
    ::SetWindowTextA(price, startPrice.c_str());
    ::SetWindowTextA(qty, "200");
    const int sent = KR_PeerTradeRequestCount(110200);
    const size_t boxes = ModalLog().size();
    AnswerMessageBox("", IDOK);
    ASSERT_TRUE(KrEnterOver(e.field, e.entry, e.way))
        << "focus " << ::GetFocus() << " foreground " << ::GetForegroundWindow() << " field " << e.field;
    // Enter walks from the price to the quantity, and Enter there places the order.
    if (e.field == price) ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
    ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
    ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > boxes; }, 10000)) << "a confirmation or a refusal";
    const ModalRecord box = ModalLog().back();
    const std::string heldPrice = Text(buy, KR_IDC_SKD_PRICE), heldQty = Text(buy, KR_IDC_SKD_QTY);
    if (e.way != kKrEntryTyped) {
      const std::string held = e.field == price ? heldPrice : heldQty, before = e.field == price ? startPrice : "200";
      EXPECT_TRUE(held == e.entry || held == before || krstock::OrderQuantity(held) == krstock::OrderQuantity(e.entry))
          << "the paste was cut into " << held;
    }
    if (box.caption != "委托提示") {
      ++refusals;
      EXPECT_EQ("提示", box.caption);
      ASSERT_TRUE(Handled(buy));
      ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind anything sent";
      EXPECT_EQ(sent, KR_PeerTradeRequestCount(110200)) << "refused with \"" << box.text << "\"";
      continue;
    }
    ++orders;
    const int64_t p = krstock::OrderPrice(heldPrice, 2), q = krstock::OrderQuantity(heldQty);
    ASSERT_GT(p, 0) << heldPrice;
    ASSERT_GT(q, 0) << heldQty;
    EXPECT_EQ(krskd::ConfirmText(kName, kCode, 1, p, q, 2, 1), box.text);
    ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(110200) > sent; }, 15000));
    const std::vector<CKRStockReqFun0200> rows = LoggedStockRows(sent);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(p, rows[0].llPrice);
    EXPECT_EQ(q, rows[0].llQuantity);
    EXPECT_STREQ(kCode, rows[0].szSecCode);
  }
  EXPECT_GT(orders, 0);
  EXPECT_GT(refusals, 0);
}

// A buy is refused unless it is a whole number of lots, as the rapid pad refuses it; the point of a typed "1.5" is
// kept in the quantity (it once vanished, and "15" left as a 15-share buy), and such a quantity is refused.
TEST_F(StockKeyDeskPanelTest, AnOddLotOrAFractionalBuyIsRefusedAndTheTypedPointStays) {
  CKR_TradeDialog* buy = Panel(0);
  ASSERT_TRUE(EnterCode(buy, kCode));
  const HWND qty = Item(buy, KR_IDC_SKD_QTY);
  const std::string price = Price(snap_.arrnBidPrice[2]);  // rests in the book
  ASSERT_TRUE(BringToForeground(host_.m_hWnd));
  const struct {
    const char* typed;
    const char* shown;
    const char* box;  // nullptr: the order leaves
  } cases[] = {{"1.5", "1.5", "请输入正确的委托数量"},
               {"15", "15", "委托数量必须为100的整数倍!"},
               {"1550", "1550", "委托数量必须为100的整数倍!"},
               {"0.5", ".5", "请输入正确的委托数量"},  // a leading 0 is no digit of a quantity
               {"200", "200", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ::SetWindowTextA(Item(buy, KR_IDC_SKD_PRICE), price.c_str());
    ::SetWindowTextA(qty, "");
    const int sent = KR_PeerTradeRequestCount(110200);
    const size_t boxes = Boxes().size();
    if (c.box) AnswerMessageBox("提示", IDOK);
    ASSERT_TRUE(KrEnterOver(qty, c.typed, kKrEntryTyped));
    ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
    if (!c.box) {
      ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(110200) > sent; }, 15000));
      const std::vector<CKRStockReqFun0200> rows = LoggedStockRows(sent);
      ASSERT_EQ(1u, rows.size());
      EXPECT_EQ(200, rows[0].llQuantity);
      continue;
    }
    ASSERT_TRUE(PumpUntil([&] { return Boxes().size() > boxes; }, 10000)) << "the refusal";
    EXPECT_EQ(c.box, Boxes().back());
    EXPECT_EQ(c.shown, Text(buy, KR_IDC_SKD_QTY));
    ASSERT_TRUE(Handled(buy));
    ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind anything sent";
    EXPECT_EQ(sent, KR_PeerTradeRequestCount(110200)) << "nothing leaves";
  }
}

// A lost link and a new login on a new server end the stock server the panel found (the option account's stock
// part ends with its option server): the panel takes the new one by itself and an order reaches the peer through
// the new login.
TEST_F(StockKeyDeskPanelTest, AfterANewLoginOnANewServerThePanelOrdersThere) {
  CKR_TradeDialog* buy = Panel(0);
  ASSERT_TRUE(EnterCode(buy, kCode));
  const int old = server_;
  ASSERT_TRUE(PumpUntil([&] { return buy->TradeServer() == old; }, 15000)) << "the panel holds the stock part";
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  int part = -1;
  ASSERT_TRUE(WaitNewStockPart(old, &part)) << "the new stock part";
  server_ = part;
  ASSERT_TRUE(PumpUntil([&] { return buy->TradeServer() == part; }, 15000)) << "the panel holds the new stock part";
  const int sent = KR_PeerTradeRequestCount(110200);
  Place(buy, Price(snap_.arrnBidPrice[2]), "200");
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(110200) > sent; }, 15000)) << "the order";
  const std::vector<CKRStockReqFun0200> rows = LoggedStockRows(sent);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(200, rows[0].llQuantity);
  EXPECT_STREQ(kCode, rows[0].szSecCode);
  ASSERT_TRUE(PumpUntil([&] { return buy->SuccessesTold().size() == 1; }, 15000)) << "the order's answer";
  EXPECT_EQ(0u, buy->SuccessesTold().back().find("证券代码:600000 委托成功")) << buy->SuccessesTold().back();
}

// A switch of site ends the stock market server the panel found: the panel takes the new one by itself, and a
// code entered then is quoted from it (name, snapshot price) and ordered.
TEST_F(StockKeyDeskPanelTest, AfterANewMarketServerThePanelQuotesFromIt) {
  KR_struParamHotKeyStock param = Params();
  param.autoPrice = 1;
  CKR_TradeDialog* buy = Panel(0, param);
  const int old = stockMarket_;
  ASSERT_TRUE(PumpUntil([&] { return buy->MarketServer() == old && buy->CodeCount() > 0; }, 15000))
      << "the panel holds the first market server and its code list, which the test then replaces";
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_STOCK));
  ASSERT_TRUE(PumpUntil([&] { return buy->MarketServer() == stockMarket_ && buy->CodeCount() > 0; }, 15000))
      << "the panel holds the new market server";
  ASSERT_TRUE(EnterCode(buy, kCode));
  // Enter in the code: the automatic price, read from the snapshot the new server holds.
  ASSERT_TRUE(PumpUntil([&] {
    if (!Text(buy, KR_IDC_SKD_PRICE).empty()) return true;
    Key(buy, Item(buy, KR_IDC_SKD_CODE), VK_RETURN);
    return !Text(buy, KR_IDC_SKD_PRICE).empty();
  }, 15000)) << "the quote's price";
  const int sent = KR_PeerTradeRequestCount(110200);
  Place(buy, Price(snap_.arrnBidPrice[2]), "100");
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(110200) > sent; }, 15000)) << "the order";
  ASSERT_TRUE(PumpUntil([&] { return buy->SuccessesTold().size() == 1; }, 15000)) << "the order's answer";
  EXPECT_EQ(0u, buy->SuccessesTold().back().find("证券代码:600000 委托成功")) << buy->SuccessesTold().back();
}

// A code handed over from outside (the other panel, a short-cut) and a settings change while the confirmation is
// open change nothing that leaves: the confirmed code and single row go out, not a split made after the box.
TEST_F(StockKeyDeskPanelTest, ACodeSwitchDuringTheConfirmationSendsTheConfirmedOrder) {
  KR_struParamHotKeyStock param = Params();
  param.confirmOrder = 1;
  krskd::HotKeySwitches quiet;
  quiet.orderSuccessTip = false;
  KrSkdSetSwitches(quiet);
  CKR_TradeDialog* buy = Panel(0, param);
  ASSERT_TRUE(EnterCode(buy, kCode));
  const std::string price = Price(snap_.arrnBidPrice[2]);
  KR_struParamHotKeyStock split = param;
  split.autoSplit = 1;
  split.maxOrderAmount = 100;
  AnswerMessageBox("委托提示", IDOK);
  KrDuringModal::Install("委托提示", [&] {
    EXPECT_EQ(1, buy->SetCodeFromOutside("510050"));
    buy->TakeSettings(nullptr, 0, &split, 1, nullptr, 0);
  });
  const int sent = KR_PeerTradeRequestCount(110200);
  Place(buy, price, "300");
  const bool arrived = PumpUntil([&] { return KR_PeerTradeRequestCount(110200) > sent; }, 15000);
  KrDuringModal::Remove();
  ASSERT_TRUE(arrived);
  EXPECT_TRUE(KrDuringModal::Ran());
  EXPECT_EQ("510050", buy->CurrentCode()) << "the switch happened while the box was up";
  ASSERT_FALSE(Boxes("委托提示").empty());
  EXPECT_EQ(krskd::ConfirmText(kName, kCode, 1, krstock::OrderPrice(price, 2), 300, 2, 1), Boxes("委托提示").back());
  const std::vector<CKRStockReqFun0200> rows = LoggedStockRows(sent);
  ASSERT_EQ(1u, rows.size()) << "the confirmed single row";
  EXPECT_STREQ(kCode, rows[0].szSecCode);
  EXPECT_EQ(300, rows[0].llQuantity);
  EXPECT_EQ(krstock::OrderPrice(price, 2), rows[0].llPrice);
}

TEST_F(StockKeyDeskPanelTest, CreditKindsCycleShowTheirQuantitiesAndPlaceOrders) {
  UseCreditAccount();
  if (HasFatalFailure()) return;
  krskd::HotKeySwitches s;
  s.buyKinds = krskd::BuyKindsOf("012");
  s.sellKinds = krskd::SellKindsOf("345");
  KrSkdSetSwitches(s);
  CKR_TradeDialog* buy = Panel(0);
  CKR_TradeDialog* sell = Panel(1);
  buy->SetActive(true);
  const char code[] = "600036";  // the credit account holds 10,000
  ASSERT_TRUE(EnterCode(buy, code));
  ASSERT_TRUE(EnterCode(sell, code));
  ASSERT_TRUE(PumpUntil([&] { return Text(sell, KR_IDC_SKD_AVAIL) == "可卖数:10000"; }, 15000)) << Text(sell, KR_IDC_SKD_AVAIL);
  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks(account_.c_str(), &books));
  const long long last = snap_.nLastPrice ? snap_.nLastPrice : snap_.nPreClose;
  // Normal buy on the credit account: the funds of the credit assets (120302) at the last price.
  const std::string normal =
      "可买数:" + std::to_string((long long)krskd::MaxBuy(books.available, last)) + "      持仓数:10000";
  ASSERT_TRUE(PumpUntil([&] { return Text(buy, KR_IDC_SKD_AVAIL) == normal; }, 15000)) << Text(buy, KR_IDC_SKD_AVAIL);
  // Margin buy: the peer's most (funds at the snapshot's last price, whole lots).
  long long most = (long long)(books.available * 10000.0 / (double)last + 1e-9);
  most -= most % 100;
  const struct {
    CKR_TradeDialog* panel;
    const char* label;
    std::string line;
  } kinds[] = {
      {buy, "融资买入", "可融资买:" + std::to_string(most) + "      持仓数:10000"},
      {buy, "买券还券", "需还券数:0      持仓数:10000"},
      {buy, "普通买入", ""},
      {sell, "融券卖出", "可融券卖:100000"},
      {sell, "卖券还款", "可卖数:10000"},
      {sell, "普通卖出", "可卖数:10000"},
  };
  for (const auto& k : kinds) {
    Click(Item(k.panel, KR_IDC_SKD_KIND));
    ASSERT_TRUE(Handled(k.panel));
    EXPECT_EQ(k.label, Text(k.panel, KR_IDC_SKD_KIND));
    if (!k.line.empty())
      EXPECT_TRUE(PumpUntil([&] { return Text(k.panel, KR_IDC_SKD_AVAIL) == k.line; }, 15000))
          << k.label << ": " << Text(k.panel, KR_IDC_SKD_AVAIL);
  }
  SaveScreenshot(host_.m_hWnd, ShotPath("stockkeydesk_credit.png").c_str());

  // An order of each credit kind: margin buy and buy to return at the limit-up price (they fill), short
  // sale and sell to repay at the limit-down price.
  AnswerMessageBox("提示", IDOK);  // the refusal at the end
  const struct {
    CKR_TradeDialog* panel;
    int kind;
    int64_t price;
  } orders[] = {{buy, 11, snap_.nUpperLimit}, {sell, 12, snap_.nLowerLimit}, {buy, 13, snap_.nUpperLimit},
                {sell, 14, snap_.nLowerLimit}};
  for (const auto& o : orders) {
    while (o.panel->TradeKind() != o.kind) {
      Click(Item(o.panel, KR_IDC_SKD_KIND));
      ASSERT_TRUE(Handled(o.panel));
    }
    const size_t n = Orders().size(), told = o.panel->SuccessesTold().size();
    Place(o.panel, Price(o.price), "100");
    ASSERT_TRUE(PumpUntil([&] { return o.panel->SuccessesTold().size() == told + 1; }, 15000)) << o.kind;
    ASSERT_EQ(n + 1, Orders().size()) << o.kind;
    EXPECT_EQ(o.kind, Orders().back().tradeType);
    EXPECT_EQ(0u, o.panel->SuccessesTold().back().find("证券代码:600036 委托成功"))
        << o.kind << " " << o.panel->SuccessesTold().back();
  }
  // Nothing owed any more: a second buy to return is refused by the books with its failure box.
  const size_t boxes = Boxes().size();
  while (buy->TradeKind() != 13) {
    Click(Item(buy, KR_IDC_SKD_KIND));
    ASSERT_TRUE(Handled(buy));
  }
  Place(buy, Price(snap_.nUpperLimit), "100");
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == boxes + 1; }, 15000));
  EXPECT_EQ("证券代码:[600036] 委托失败:[需还券数量不足]", Boxes().back());
}

// A panel that never found a stock trade server (none logged in when it opened): an order is refused in a box,
// never dropped without a word.
TEST_F(StockKeyDeskPanelTest, WithoutAnyTradeServerAnOrderIsRefusedInABox) {
  ASSERT_EQ(0, KR_ZIVeravEndServer(server_));
  server_ = -1;
  CKR_TradeDialog* buy = new CKR_TradeDialog(0, &host_);
  panels_.push_back(buy);
  ASSERT_TRUE(buy->CreatePanel(&host_));
  buy->ShowWindow(SW_SHOW);
  const KR_struParamHotKeyStock param = Params();
  buy->TakeSettings(nullptr, 0, &param, 1, nullptr, 0);
  // The panel has looked for its servers (its code list is there) before the check that it found no trade server.
  ASSERT_TRUE(PumpUntil([&] { return buy->CodeCount() > 0; }, 15000));
  ASSERT_EQ(-1, buy->TradeServer());
  ASSERT_TRUE(EnterCode(buy, kCode));
  AnswerMessageBox("提示", IDOK);
  const long sent = peer_.CountOf(110200);
  Place(buy, Price(snap_.nLastPrice), "100");
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 1; }, 15000)) << "the trader is told";
  EXPECT_EQ("尚未连接交易服务器,禁止任何相关交易操作", Boxes()[0]);
  EXPECT_EQ(sent, peer_.CountOf(110200));
}

// The link dropped after the order went: the order whose answer never came is named, to be looked up in 当日委托,
// in one box, whatever the answer switches.
TEST_F(StockKeyDeskPanelTest, LinkDroppedAfterTheOrderGivesOneFailureBox) {
  krskd::HotKeySwitches quiet;
  quiet.orderSuccessTip = false;
  quiet.orderFailedTip = false;
  KrSkdSetSwitches(quiet);
  CKR_TradeDialog* buy = Panel(0);
  ASSERT_TRUE(EnterCode(buy, kCode));
  AnswerMessageBox("提示", IDOK);
  const size_t before = Orders().size();
  peer_.DropAt(110200, KR_PEER_DROP_AFTER_EXEC);
  Place(buy, Price(snap_.arrnBidPrice[2]), "100");
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 1; }, 20000));
  EXPECT_EQ("1笔委托未收到应答,请在当日委托中查询:\r\n证券代码:600000 买卖方向:普通买入 委托数量:100", Boxes()[0]);
  // The link was dropped: no later request is behind it.
  PumpFor(200);  // guards the check that no second failure box comes
  EXPECT_EQ(1u, Boxes().size());
  EXPECT_EQ(before + 1, Orders().size()) << "the order once";
}

// A split order whose answer comes in part: the first row's part is answered and the rest never come. Once the
// transport gives up on them the trader is told which two orders to look up in 当日委托, with both answer switches
// off; a refused order is shown with the failure switch off too.
TEST_F(StockKeyDeskPanelTest, ASplitOrderWhoseLaterPartsNeverComeNamesTheOrdersToLookUp) {
  KR_struParamHotKeyStock param = Params();
  param.autoSplit = 1;
  param.maxOrderAmount = 1000;
  krskd::HotKeySwitches quiet;
  quiet.orderSuccessTip = false;
  quiet.orderFailedTip = false;
  KrSkdSetSwitches(quiet);
  CKR_TradeDialog* buy = Panel(0, param);
  ASSERT_TRUE(EnterCode(buy, kCode));
  KrPartsWait partsWait(500);
  peer_.Hold(110200);
  const long sent = peer_.CountOf(110200);
  const size_t before = Orders().size();
  AnswerMessageBox("提示", IDOK);
  Place(buy, Price(snap_.arrnBidPrice[2]), "2,500");
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110200) >= sent + 1; }, 15000));
  ASSERT_EQ(before + 3, Orders().size()) << "one request of three rows";
  ASSERT_EQ(1, peer_.ReleaseFirst(110200, 1));
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 1; }, 15000)) << "the trader is told";
  const std::vector<KR_PeerOrderInfo> orders = Orders();
  EXPECT_EQ("2笔委托未收到应答,请在当日委托中查询:"
            "\r\n证券代码:600000 买卖方向:普通买入 委托数量:" + std::to_string(orders[before + 1].quantity) +
                "\r\n证券代码:600000 买卖方向:普通买入 委托数量:" + std::to_string(orders[before + 2].quantity),
            Boxes()[0]);
  peer_.Release(110200);
  ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind the late parts";
  EXPECT_EQ(1u, Boxes().size());
  // A refused order (more than the funds pay), the failure switch off: its box still comes.
  param.autoSplit = 0;
  buy->TakeSettings(nullptr, 0, &param, 1, nullptr, 0);
  AnswerMessageBox("提示", IDOK);
  Place(buy, Price(snap_.arrnBidPrice[2]), "50000");
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; }, 15000)) << "the refusal is shown";
  EXPECT_EQ(0u, Boxes().back().find("证券代码:[600000] 委托失败:[")) << Boxes().back();
}

TEST_F(StockKeyDeskPanelTest, HotKeyTradeIniIsReadFromTheConfigurationFolder) {
  {
    std::ofstream out(KrPathJoin(hub_.config, "HotKeyTrade.ini"));
    out << "[SYSTEM]\nOrderSuccessTip=0\nBSAutoChange=1\nAfterAutoChangeFoucs=2\nBuyTradeType=12\nSellTradeType=\n"
           "CancelQuery=1\n";
  }
  ASSERT_TRUE(KrSkdReadHotKeyTradeFromHub());
  const krskd::HotKeySwitches& s = KrSkdSwitches();
  EXPECT_FALSE(s.orderSuccessTip);
  EXPECT_TRUE(s.orderFailedTip);
  EXPECT_TRUE(s.bsAutoChange);
  EXPECT_EQ(2, s.afterAutoChangeFocus);
  EXPECT_EQ(krskd::kBuyMargin | krskd::kBuyReturn, s.buyKinds);
  EXPECT_EQ(krskd::kSellNormal, s.sellKinds);
  EXPECT_TRUE(s.cancelQuery);
  EXPECT_FALSE(s.entrustQuery);
  // A buy panel starts on margin buy and cycles between the two kinds offered.
  CKR_TradeDialog* buy = Panel(0);
  EXPECT_EQ("融资买入", Text(buy, KR_IDC_SKD_KIND));
  Click(Item(buy, KR_IDC_SKD_KIND));
  ASSERT_TRUE(Handled(buy));
  EXPECT_EQ("买券还券", Text(buy, KR_IDC_SKD_KIND));
  Click(Item(buy, KR_IDC_SKD_KIND));
  ASSERT_TRUE(Handled(buy));
  EXPECT_EQ("融资买入", Text(buy, KR_IDC_SKD_KIND));
  // Only normal sells: a click changes nothing.
  CKR_TradeDialog* sell = Panel(1);
  Click(Item(sell, KR_IDC_SKD_KIND));
  ASSERT_TRUE(Handled(sell));
  EXPECT_EQ("普通卖出", Text(sell, KR_IDC_SKD_KIND));
  EXPECT_FALSE(KrSkdReadHotKeyTrade(""));
}

}  // namespace
