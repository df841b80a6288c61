// The cancellable-order pane against the test peer: the deck opened by its key, tab "可撤单". Cancels by a
// double click, the row image, the menu and "全撤" reach the peer once each; chases re-order the cancelled
// quantity once at the strip's price, also with the pane hidden; the server checks, the empty list, the
// peer's refusals, their log lines and sounds; a screenshot of the pane with its strip. What the question asks
// about is what leaves, whatever the list shows when it is answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CallTradeQuery.h"
#include "KrPartsWait.h"
#include "KrQueryCancelPane.h"
#include "KrQueryDeck.h"
#include "KrQueryKitLayers.h"
#include "KrReqDataApi.h"
#include "KrDuringModal.h"
#include "KrPeerBooksTest.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "SettingsVault.h"

namespace {

// Options of the 510050 chain (market data 6, trade market 12).
const char kCancelCall[] = "10000009";
const char kCancelPut[] = "10000010";
const char kCall2[] = "10000011";

class QueryCancelPaneTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "QueryDeck\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    KR_BindQueryKitLayers();
    // The order sounds on, so that the hook hears them.
    KR_GetDefaultParam(savedParams_, savedCount_, 0);
    std::vector<char> rec(krquery::kDefaultParamSize, 0);
    const int on = 1;
    std::memcpy(rec.data() + 72, &on, 4);
    std::strcpy(rec.data() + 76, "ok.wav");
    std::memcpy(rec.data() + 336, &on, 4);
    std::strcpy(rec.data() + 340, "bad.wav");
    KR_SetDefaultParam(rec.data(), 1);
    // The pane refreshes every 300 ms instead of 1200: the tests wait on what they check, not on the period.
    CKRWnd_QueryCancel::SetRefreshMs(300);
  }
  void TearDown() override {
    KrTradeWindowTest::TearDown();
    CKRWnd_QueryCancel::SetRefreshMs(0);
    if (savedParams_) KR_SetDefaultParam(savedParams_, savedCount_);
    delete[] static_cast<char*>(savedParams_);
  }

  // Opens the query window by its key with tab "可撤单" active; the pane, or null.
  CKRWnd_QueryCancel* OpenPane() {
    if (KR_Init() != 0) return nullptr;
    RECT rc = {40, 40, 1040, 440};
    CObject* w = nullptr;
    if (KR_ActivaWnd(0, 50000, 50001, rc) != 0 || KR_GetWnd(0, 50000, 50001, w) != 0) return nullptr;
    dlg_ = dynamic_cast<CKRDialog_CallTradeQuery*>(w);
    if (!dlg_) return nullptr;
    dlg_->Deck().Tabs().SetActivePage(0);
    return dynamic_cast<CKRWnd_QueryCancel*>(dlg_->Deck().Pane(0));
  }
  KR_PeerBooks Books() { return KrPeerBooksOf(peer_, "10000003"); }
  KR_PeerOrderInfo OrderOf(const std::string& no) { return KrPeerOrderOf(peer_, "10000003", no); }
  // The orders of the books not among these numbers.
  std::vector<KR_PeerOrderInfo> NewOrders(const std::vector<std::string>& known) {
    return KrPeerNewOrders(peer_, "10000003", known);
  }
  static std::vector<std::string> Numbers(const KR_PeerBooks& b) { return KrPeerOrderNumbers(b); }
  // The list's row showing an order number (-1 when none).
  static int RowOf(CKRWnd_QueryCancel* pane, const std::string& no) {
    char* rows = nullptr;
    int n = 0;
    pane->List().GetListDataPiont(rows, n);
    for (int i = 0; i < n; ++i)
      if (krquery::FieldText(rows + (size_t)i * 464 + 260, 24) == no) return i;
    return -1;
  }
  static CPoint RowPoint(CKR_ListQueryTrade& list, int row, int part) {
    RECT rc = {};
    rc.left = part;
    list.SendMessage(LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&rc);
    return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  static void DoubleClick(HWND h, CPoint p) {
    const LPARAM at = MAKELPARAM(p.x, p.y);
    ::PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(h, WM_LBUTTONUP, 0, at);
    ::PostMessageA(h, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::PostMessageA(h, WM_LBUTTONUP, 0, at);
  }
  // Waits until the pane's timer has ticked n more times.
  static bool Ticks(CKRWnd_QueryCancel* pane, int n) {
    const int t = pane->TimerTicks();
    return PumpUntil([&] { return pane->TimerTicks() >= t + n; }, 15000);
  }
  // Pumps the window thread's messages until the peer has carried out n requests of a function.
  bool Reached(int funNo, long n, DWORD ms) {
    return PumpUntil([&] { return peer_.CountOf(funNo) >= n; }, ms);
  }
  // The message boxes shown so far (menus left out), and the text of the last.
  std::vector<ModalRecord> Boxes() const {
    std::vector<ModalRecord> v;
    for (const ModalRecord& r : ModalLog())
      if (r.kind == AFX_MODAL_MESSAGEBOX) v.push_back(r);
    return v;
  }
  std::string LastBox() const { return Boxes().empty() ? std::string() : Boxes().back().text; }
  bool Logged(const std::string& part) const {
    for (const std::string& t : LogTexts(50001))
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  int LoggedCount(const std::string& part) const {
    int n = 0;
    for (const std::string& t : LogTexts(50001)) n += t.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  // What the hooks caught, for failure messages.
  std::string Caught() const {
    std::string s;
    for (const LogLine& l : LogLines()) s += std::to_string(l.module) + "/" + std::to_string(l.level) + " " + l.text + "\n";
    for (const std::string& t : Sounds()) s += "sound " + t + "\n";
    return s;
  }
  // Whether the failure sound played after the first n sounds.
  bool BadSince(size_t n) const {
    const std::vector<std::string> s = Sounds();
    return std::find(s.begin() + std::min(n, s.size()), s.end(), "bad.wav") != s.end();
  }
  bool Heard(const char* sound) const {
    const std::vector<std::string> s = Sounds();
    return std::find(s.begin(), s.end(), sound) != s.end();
  }
  void ChooseStrip(CKRDialog_Cancel& strip, int kind, int choice) {
    strip.KindBox().SetCurSel(kind);
    strip.SendMessage(WM_COMMAND, MAKEWPARAM(KR_IDC_PRICE_KIND, CBN_SELCHANGE), (LPARAM)strip.KindBox().m_hWnd);
    strip.ChoiceBox().SetCurSel(choice);
    strip.SendMessage(WM_COMMAND, MAKEWPARAM(KR_IDC_PRICE_CHOICE, CBN_SELCHANGE), (LPARAM)strip.ChoiceBox().m_hWnd);
  }

  CKRDialog_CallTradeQuery* dlg_ = nullptr;
  void* savedParams_ = nullptr;
  int savedCount_ = 0;
};

TEST_F(QueryCancelPaneTest, EachCancelAsksWithTheNameAndCancelsThatOrderOnce) {
  ASSERT_TRUE(PlaceRestingOptionOrder(kCancelCall, 3));
  ASSERT_TRUE(PlaceRestingOptionOrder(kCancelPut, 2));
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall2, 1));
  const std::vector<std::string> nos = Numbers(Books());
  ASSERT_EQ(3u, nos.size());
  CKRWnd_QueryCancel* pane = OpenPane();
  ASSERT_NE(nullptr, pane);
  CKR_ListQueryTrade& list = pane->List();
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 3; }, 15000));
  const long before = peer_.CountOf(140201);

  // "撤单" from the menu, answered with Cancel: the box names the contract, nothing goes out.
  int row = RowOf(pane, nos[0]);
  ASSERT_GE(row, 0);
  const std::string name = (LPCSTR)list.GetCellText(row, 3);
  AnswerMenu(32502);
  AnswerMessageBox("撤单", IDCANCEL);
  const CPoint p0 = RowPoint(list, row, LVIR_LABEL);
  RightClick(list.m_hWnd, p0.x + 200, p0.y);
  ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }, 5000));
  EXPECT_EQ("撤单", Boxes().back().caption);
  EXPECT_EQ("合约名称：" + name + ",确定是否进行撤单操作?", LastBox());

  // A double click, answered OK, cancels that order.
  AnswerMessageBox("撤单", IDOK);
  DoubleClick(list.m_hWnd, CPoint(p0.x + 200, p0.y));
  ASSERT_TRUE(Reached(140201, before + 1, 15000)) << "the double click's cancel";
  ASSERT_TRUE(PumpUntil([&] { return OrderOf(nos[0]).status == '6'; }, 5000));
  EXPECT_EQ(3, OrderOf(nos[0]).cancelled);

  // The row image of another order, answered OK.
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 2; }, 15000)) << "the list after the next refresh";
  row = RowOf(pane, nos[1]);
  ASSERT_GE(row, 0);
  AnswerMessageBox("撤单", IDOK);
  const CPoint icon = RowPoint(list, row, LVIR_ICON);
  Click(list.m_hWnd, icon.x, icon.y);
  ASSERT_TRUE(Reached(140201, before + 2, 15000)) << "the row image's cancel";
  ASSERT_TRUE(PumpUntil([&] { return OrderOf(nos[1]).status == '6'; }, 5000));
  EXPECT_NE(std::string::npos, LastBox().find("合约名称："));

  // Each cancelled once: the timer goes on refreshing, nothing more is sent; the third order still rests.
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 1; }, 15000)) << "the two cancelled rows leave the list";
  ASSERT_TRUE(Ticks(pane, 2));
  EXPECT_EQ(before + 2, peer_.CountOf(140201));
  EXPECT_EQ('2', OrderOf(nos[2]).status);
  EXPECT_EQ(1, list.GetListItems());
  ASSERT_TRUE(PumpUntil([&] { return Logged("撤单指令已发送") && Heard("ok.wav"); }, 5000)) << Caught();
  EXPECT_TRUE(Logged("撤单:  合同号: " + nos[0] + " 合约编码: " + kCancelCall + " 撤单数量: 3张"));
  EXPECT_TRUE(Logged("撤单:  合同号: " + nos[1] + " 合约编码: " + kCancelPut + " 撤单数量: 2张"));
  EXPECT_TRUE(Logged("合同号:" + nos[0]));
}

TEST_F(QueryCancelPaneTest, CancelAllCancelsEveryOrderOnceAndLogsEachRow) {
  for (const char* code : {kCancelCall, kCancelPut, kCall2}) ASSERT_TRUE(PlaceRestingOptionOrder(code, 2));
  const std::vector<std::string> nos = Numbers(Books());
  CKRWnd_QueryCancel* pane = OpenPane();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(PumpUntil([&] { return pane->List().GetListItems() == 3; }, 15000));
  PumpFor(100);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(dlg_->m_hWnd, ShotPath("querydeck_cancel.png").c_str()));
  const long before = peer_.CountOf(140201);
  AnswerMessageBox("撤单", IDOK);
  ClickButton(pane->Strip().CancelAllButton().m_hWnd);
  ASSERT_TRUE(Reached(140201, before + 1, 15000));
  EXPECT_EQ("确定是否进行撤单操作?", LastBox());
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const std::string& no : nos)
          if (OrderOf(no).status != '6') return false;
        return true;
      },
      5000));
  // The pane empties its list as it sends; a refresh before the trade layer's next answer shows the kept
  // rows again, so the list is checked once the layer keeps none.
  ASSERT_TRUE(PumpUntil([&] { return KeptRows(140304) == 0; }, 15000)) << "the layer's next cancellable orders";
  ASSERT_TRUE(Ticks(pane, 2));
  EXPECT_EQ(before + 1, peer_.CountOf(140201)) << "one request of three rows";
  EXPECT_EQ(0, pane->List().GetListItems());
  EXPECT_EQ(3, LoggedCount("撤单:  合同号: "));
  for (const std::string& no : nos) EXPECT_EQ(1, LoggedCount("撤单:  合同号: " + no + " ")) << no;
  ASSERT_TRUE(PumpUntil([&] { return LoggedCount("撤单指令已发送") == 3; }, 5000));
}

TEST_F(QueryCancelPaneTest, ChasesReorderTheCancelledQuantityOnceAtTheChosenPrice) {
  ASSERT_TRUE(PlaceRestingOptionOrder(kCancelCall, 5));
  const std::string partly = Books().orders[0].orderNo;
  ASSERT_EQ(0, peer_.FillPart("10000003", partly.c_str(), 2));
  ASSERT_TRUE(PlaceRestingOptionOrder(kCancelPut, 2));
  std::vector<std::string> known = Numbers(Books());
  KR_PeerQuote call = {};
  ASSERT_TRUE(peer_.Quote(kCancelCall, &call));
  CKRWnd_QueryCancel* pane = OpenPane();
  ASSERT_NE(nullptr, pane);
  CKR_ListQueryTrade& list = pane->List();
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 2; }, 15000));

  // "追单" at "卖1" on the partly filled order, then the pane hidden.
  ChooseStrip(pane->Strip(), 0, 5);
  EXPECT_EQ(1, pane->Strip().PriceType());
  EXPECT_EQ(0, pane->Strip().PriceChoice());
  const long orders = peer_.CountOf(140200);
  const long cancels = peer_.CountOf(140201);
  const CPoint p = RowPoint(list, RowOf(pane, partly), LVIR_LABEL);
  AnswerMenu(32504);
  AnswerMessageBox("撤单", IDOK);
  RightClick(list.m_hWnd, p.x + 200, p.y);
  ASSERT_TRUE(Reached(140201, cancels + 1, 15000));
  EXPECT_NE(std::string::npos, LastBox().find(",确定是否进行撤单重下操作?"));
  dlg_->Deck().Tabs().SetActivePage(1);
  ASSERT_FALSE(pane->IsWindowVisible());
  ASSERT_TRUE(Reached(140200, orders + 1, 20000)) << "the re-order of the hidden pane";
  std::vector<KR_PeerOrderInfo> fresh = NewOrders(known);
  ASSERT_EQ(1u, fresh.size());
  EXPECT_EQ(kCancelCall, fresh[0].code);
  EXPECT_EQ(3, fresh[0].quantity) << "the cancelled quantity only";
  EXPECT_EQ(call.ask, fresh[0].price) << "the best ask";
  EXPECT_EQ(1, fresh[0].tradeType);
  EXPECT_EQ('0', fresh[0].openClose);
  EXPECT_EQ(0, pane->PendingCount());
  ASSERT_TRUE(Ticks(pane, 2));
  EXPECT_EQ(orders + 1, peer_.CountOf(140200)) << "re-ordered exactly once";
  EXPECT_TRUE(Logged(std::string("重下限价单:  买开 ") + kCancelCall));
  ASSERT_TRUE(PumpUntil([&] { return Logged("委托成功，合同号:" + fresh[0].orderNo) && Heard("ok.wav"); }, 5000));
  known.push_back(fresh[0].orderNo);

  // "全追" at market FOK on what is left (the put): price type 6.
  dlg_->Deck().Tabs().SetActivePage(0);
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 1; }, 15000));
  ChooseStrip(pane->Strip(), 2, 1);
  EXPECT_EQ(6, pane->Strip().PriceType());
  AnswerMessageBox("撤单", IDOK);
  ClickButton(pane->Strip().ChaseAllButton().m_hWnd);
  ASSERT_TRUE(Reached(140201, cancels + 2, 15000));
  EXPECT_EQ("确定是否进行撤单重下操作?", LastBox());
  ASSERT_TRUE(Reached(140200, orders + 2, 20000));
  fresh = NewOrders(known);
  ASSERT_EQ(1u, fresh.size());
  EXPECT_EQ(kCancelPut, fresh[0].code);
  EXPECT_EQ(2, fresh[0].quantity);
  EXPECT_TRUE(Logged(std::string("重下市价单:  买开 ") + kCancelPut));
  EXPECT_TRUE(Logged("委托方式:FOK"));
  ASSERT_TRUE(PumpUntil([&] { return Logged("价格:FOK"); }, 5000)) << "the answer names price type 6";
  ASSERT_TRUE(Ticks(pane, 2));
  EXPECT_EQ(orders + 2, peer_.CountOf(140200));
}

// The list changes while the question is open: a new order is placed and a chosen order is filled elsewhere,
// and the pane's refresh shows both before 确定. Exactly the orders asked about are cancelled: the filled one's
// cancel goes out too and the peer's refusal reaches the trader, in a box with the server's text (a 全撤 of an
// order filled meanwhile is not silent); the new order rests.
TEST_F(QueryCancelPaneTest, TheOrdersAskedAboutAreTheOrdersCancelledWhateverTheListShowsAtTheAnswer) {
  struct Case {
    const char* what;
    bool all;  // "全撤" (else a double click on the order that gets filled)
  };
  const Case cases[] = {{"one order by a double click", false}, {"全撤", true}};
  CKRWnd_QueryCancel* pane = OpenPane();
  ASSERT_NE(nullptr, pane);
  CKR_ListQueryTrade& list = pane->List();
  // The order numbers the list shows, and those resting in the books, each sorted.
  auto listed = [&] {
    std::vector<std::string> v;
    char* rows = nullptr;
    int n = 0;
    list.GetListDataPiont(rows, n);
    for (int i = 0; i < n; ++i) v.push_back(krquery::FieldText(rows + (size_t)i * 464 + 260, 24));
    std::sort(v.begin(), v.end());
    return v;
  };
  auto resting = [&] {
    std::vector<std::string> v;
    for (const KR_PeerOrderInfo& o : Books().orders)
      if (o.status == '2') v.push_back(o.orderNo);
    std::sort(v.begin(), v.end());
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> known = Numbers(Books());
    ASSERT_TRUE(PlaceRestingOptionOrder(kCancelCall, 3));
    ASSERT_TRUE(PlaceRestingOptionOrder(kCancelPut, 2));
    const std::vector<KR_PeerOrderInfo> placed = NewOrders(known);
    ASSERT_EQ(2u, placed.size());
    const std::string filled = placed[0].orderNo;
    ASSERT_TRUE(PumpUntil([&] { return listed() == resting(); }, 15000));
    const std::vector<std::string> asked = c.all ? listed() : std::vector<std::string>{filled};
    std::string newcomer;
    bool shown = false;
    KrDuringModal::Install("撤单", [&] {
      const std::vector<std::string> before = Numbers(Books());
      if (!PlaceRestingOptionOrder(kCall2, 1)) return;
      const std::vector<KR_PeerOrderInfo> fresh = NewOrders(before);
      if (fresh.size() != 1 || peer_.FillPart("10000003", filled.c_str(), 3) != 0) return;
      newcomer = fresh[0].orderNo;
      shown = PumpUntil([&] { return RowOf(pane, newcomer) >= 0 && RowOf(pane, filled) < 0; }, 15000);
    });
    const int requests = KR_PeerTradeRequestCount(140201);
    const int refusals = LoggedCount("委托已成交，不能撤单");
    const size_t sounds = Sounds().size();
    AnswerMessageBox("撤单", IDOK);
    AnswerMessageBox("提示", IDOK);  // the refusal
    const size_t boxes = Boxes().size();
    if (c.all) {
      ClickButton(pane->Strip().CancelAllButton().m_hWnd);
    } else {
      const CPoint p = RowPoint(list, RowOf(pane, filled), LVIR_LABEL);
      DoubleClick(list.m_hWnd, CPoint(p.x + 200, p.y));
    }
    ASSERT_TRUE(PumpUntil([&] { return KrDuringModal::Ran(); }, 15000)) << "the question came";
    KrDuringModal::Remove();
    ASSERT_TRUE(shown) << "the list showed the new order and lost the filled one during the question";
    ASSERT_TRUE(KR_PeerWaitTradeRequests(140201, requests + 1, 15000)) << "the cancels of the orders asked about";
    std::vector<CKROptionReqFun0201> rows(16);
    const int bytes = KR_PeerGetTradeRequest(140201, requests, nullptr, reinterpret_cast<char*>(rows.data()),
                                             int(rows.size() * sizeof rows[0]));
    rows.resize(bytes > 0 ? size_t(bytes) / sizeof rows[0] : 0);
    std::vector<std::string> cancelled;
    for (const CKROptionReqFun0201& r : rows) cancelled.push_back(krquery::FieldText(r.szOrderNo, sizeof r.szOrderNo));
    std::sort(cancelled.begin(), cancelled.end());
    EXPECT_EQ(asked, cancelled);
    // The refusal is logged; a request of one row sounds its failure (one of several sounds the request's).
    ASSERT_TRUE(PumpUntil([&] { return LoggedCount("委托已成交，不能撤单") > refusals && (c.all || BadSince(sounds)); },
                          5000))
        << Caught();
    ASSERT_TRUE(PumpUntil([&] { return Boxes().size() >= boxes + 2; }, 5000)) << "the question, then the refusal";
    EXPECT_EQ("合同号:[" + filled + "]撤单失败:委托已成交，不能撤单", Boxes()[boxes + 1].text);
    EXPECT_EQ("提示", Boxes()[boxes + 1].caption);
    ASSERT_TRUE(PumpUntil([&] {
      for (const std::string& no : asked)
        if (no != filled && OrderOf(no).status != '6') return false;
      return true;
    }, 5000)) << "the resting orders asked about are cancelled";
    ASSERT_TRUE(Ticks(pane, 2));
    EXPECT_EQ(requests + 1, KR_PeerTradeRequestCount(140201)) << "one request, nothing more";
    EXPECT_EQ('2', OrderOf(newcomer).status) << "the order placed during the question rests";
    if (!c.all) EXPECT_EQ('2', OrderOf(placed[1].orderNo).status) << "the order not asked about rests";
  }
}

TEST_F(QueryCancelPaneTest, ServerChecksEmptyListAndThePeersRefusals) {
  CKRWnd_QueryCancel* pane = OpenPane();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(Ticks(pane, 1));
  const long cancels = peer_.CountOf(140201);
  // An empty list.
  AnswerMessageBox("提示", IDOK);
  ClickButton(pane->Strip().CancelAllButton().m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }, 5000));
  EXPECT_EQ("没有数据,无法操作!", LastBox());

  // The peer refuses a re-order: its error text is logged, the failure sound plays, nothing is sent again.
  ASSERT_TRUE(PlaceRestingOptionOrder(kCancelCall, 2));
  ASSERT_TRUE(PumpUntil([&] { return pane->List().GetListItems() == 1; }, 15000));
  const long orders = peer_.CountOf(140200);
  peer_.FailNext(140200, KR_PEER_ERR_REFUSED, "价格超出涨跌停");
  pane->List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  AnswerMessageBox("撤单", IDOK);
  pane->PostMessage(CKRWnd_QueryCancel::kCmdChase);
  ASSERT_TRUE(Reached(140200, orders + 1, 20000));
  ASSERT_TRUE(PumpUntil([&] { return Logged(std::string("委托失败,合约编码:") + kCancelCall + ",价格超出涨跌停"); }, 5000));
  EXPECT_TRUE(Heard("bad.wav"));
  ASSERT_TRUE(Ticks(pane, 2));
  EXPECT_EQ(orders + 1, peer_.CountOf(140200));

  // The peer refuses a cancel.
  ASSERT_TRUE(PlaceRestingOptionOrder(kCancelPut, 1));
  ASSERT_TRUE(PumpUntil([&] { return pane->List().GetListItems() == 1; }, 15000));
  peer_.FailNext(140201, KR_PEER_ERR_REFUSED, "撤单时间已过");
  pane->List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  AnswerMessageBox("撤单", IDOK);
  AnswerMessageBox("提示", IDOK);  // the refusal, said
  const size_t refusedAt = Boxes().size();
  pane->PostMessage(CKRWnd_QueryCancel::kCmdCancel);
  ASSERT_TRUE(Reached(140201, cancels + 2, 15000));
  ASSERT_TRUE(PumpUntil([&] { return Logged("撤单时间已过") && Boxes().size() >= refusedAt + 2; }, 5000));
  EXPECT_NE(std::string::npos, Boxes()[refusedAt + 1].text.find("撤单失败:撤单时间已过")) << Boxes()[refusedAt + 1].text;

  // The market link down: "全撤" and "全追" say so, each in its own text, and send nothing.
  ASSERT_EQ(0, KR_RADorivuEndServer(optionMarket_));
  optionMarket_ = -1;
  const size_t boxes = Boxes().size();
  AnswerMessageBox("提示", IDOK);
  pane->PostMessage(WM_KR_CANCELALL);
  AnswerMessageBox("提示", IDOK);
  pane->PostMessage(WM_KR_CHASEALL);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() >= boxes + 2; }, 5000));
  EXPECT_EQ("行情服务器连接失败！", Boxes()[boxes].text);
  EXPECT_EQ("行情服务器连接失败", Boxes()[boxes + 1].text);

  // No trade server: "撤单" says so and sends nothing.
  ASSERT_EQ(0, KR_ZIVeravEndServer(id_));
  id_ = -1;
  AnswerMessageBox("提示", IDOK);
  pane->PostMessage(CKRWnd_QueryCancel::kCmdCancel);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() >= boxes + 3; }, 5000));
  EXPECT_EQ("没有链接交易服务器！", Boxes()[boxes + 2].text);
  EXPECT_EQ(cancels + 2, peer_.CountOf(140201));
}

// A 全撤 of three orders whose answer comes only in part: the first cancel's answer comes and the rest never does.
// Once the transport gives up on them the trader is told which two cancels to look up in 当日委托; before, the
// pane only logged the lost answer.
TEST_F(QueryCancelPaneTest, ACancelAllWhoseLaterPartsNeverComeNamesTheCancelsToLookUp) {
  for (const char* code : {kCancelCall, kCancelPut, kCall2}) ASSERT_TRUE(PlaceRestingOptionOrder(code, 2));
  CKRWnd_QueryCancel* pane = OpenPane();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(PumpUntil([&] { return pane->List().GetListItems() == 3; }, 15000));
  KrPartsWait partsWait(500);
  peer_.Hold(140201);
  const long before = peer_.CountOf(140201);
  const int from = KR_PeerTradeRequestCount(140201);
  AnswerMessageBox("撤单", IDOK);  // the question
  AnswerMessageBox("提示", IDOK);  // the cancels whose answers never came
  const size_t boxes = Boxes().size();
  ClickButton(pane->Strip().CancelAllButton().m_hWnd);
  ASSERT_TRUE(Reached(140201, before + 1, 15000)) << "the cancels at the peer";
  const std::vector<CKROptionReqFun0201> rows = LoggedRows<CKROptionReqFun0201>(140201, from);
  ASSERT_EQ(3u, rows.size()) << "one request of three cancels";
  ASSERT_EQ(1, peer_.ReleaseFirst(140201, 1)) << "the first cancel's answer";
  const bool told = PumpUntil([&] { return Boxes().size() >= boxes + 2; }, 15000);
  peer_.Release(140201);
  ASSERT_TRUE(told) << "the trader is told\n" << Caught();
  std::string want = "2笔撤单未收到应答,请在当日委托中查询:";
  for (int i = 1; i < 3; ++i)
    want += "\r\n合同号:" + krquery::FieldText(rows[i].szOrderNo, 24) + " 合约编码:" +
            krquery::FieldText(rows[i].szContractCode, 16);
  EXPECT_EQ(want, LastBox());
}

// A 全追 of two orders whose re-order request is answered only in part: the first re-order's answer comes and the
// rest never does. Once the transport gives up on it the trader is told which re-order to look up in 当日委托;
// before, the pane forgot the request at its first part and the lost answer named no contract.
TEST_F(QueryCancelPaneTest, AChaseWhoseReorderLosesAPartNamesThatReorder) {
  ASSERT_TRUE(PlaceRestingOptionOrder(kCancelCall, 2));
  ASSERT_TRUE(PlaceRestingOptionOrder(kCancelPut, 1));
  CKRWnd_QueryCancel* pane = OpenPane();
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(PumpUntil([&] { return pane->List().GetListItems() == 2; }, 15000));
  ChooseStrip(pane->Strip(), 2, 1);  // FOK: the re-orders leave at once, at no price
  ASSERT_EQ(6, pane->Strip().PriceType());
  KrPartsWait partsWait(500);
  peer_.Hold(140200);
  const long orders = peer_.CountOf(140200);
  const int from = KR_PeerTradeRequestCount(140200);
  AnswerMessageBox("撤单", IDOK);  // the question
  AnswerMessageBox("提示", IDOK);  // the re-order whose answer never came
  const size_t boxes = Boxes().size();
  ClickButton(pane->Strip().ChaseAllButton().m_hWnd);
  ASSERT_TRUE(Reached(140200, orders + 1, 20000)) << "the re-orders at the peer";
  const std::vector<CKROptionReqFun0200> rows = LoggedRows<CKROptionReqFun0200>(140200, from);
  ASSERT_EQ(2u, rows.size()) << "one request of both re-orders";
  ASSERT_EQ(1, peer_.ReleaseFirst(140200, 1)) << "the first re-order's answer";
  const bool told = PumpUntil([&] { return Boxes().size() >= boxes + 2; }, 15000);
  peer_.Release(140200);
  ASSERT_TRUE(told) << "the trader is told\n" << Caught();
  EXPECT_EQ("部分委托未收到应答,请查询当日委托:\n合约编码:" + krquery::FieldText(rows[1].szContractCode, 16) +
                " 买入开仓 数量:" + std::to_string(rows[1].llQuantity),
            LastBox());
  EXPECT_TRUE(Heard("bad.wav"));
}

}  // namespace
