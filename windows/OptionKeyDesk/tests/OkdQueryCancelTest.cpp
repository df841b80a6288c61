// The hot-key window's cancellable-order pane hosted with its batch-cancel bar against the test peer through
// the real layers: cancels by double click, Enter and menu; cancel all once per order; the confirmation, the
// account and market checks with their tips and WM_USER+105; chases re-ordering the cancelled quantity once
// at the bar's price; a chase without a price; keys to the key window; the copy; the bar's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "KrOkdQuery.h"
#include "KrPartsWait.h"
#include "KrPeerMarket.h"
#include "KrPeerTrade.h"
#include "KrQueryKitLayers.h"
#include "KrReqDataApi.h"
#include "KrPeerBooksTest.h"
#include "KrRecordingHost.h"
#include "KrTradeWindowTest.h"
#include "OptionKeyDeskRes.h"
#include "SettingsVault.h"

namespace {

const char kCall[] = "10000009";
const char kPut[] = "10000010";
const char kCall2[] = "10000011";

class OkdQueryCancelTest : public KrTradeWindowTest {
 protected:
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    KR_BindQueryKitLayers();
    // The host dialog's stand-in: what the pane, the list and the bar post to it.
    for (UINT kind : {KR_OKDQ_KEY, KR_OKDQ_FOCUS_BACK, KR_OKDQ_CHASE_PARAM, KR_OKDQ_BAR_CANCELALL, KR_OKDQ_BAR_CHASEALL,
                      KR_OKDQ_CLOSE_ONE, KR_OKDQ_CLOSE_ALL})
      host_.Keep(kind);
    ASSERT_TRUE(host_.CreateHost("热键下单", 20, 20, 780, 330));
    CatchTips();
  }
  void TearDown() override {
    if (bar_.m_hWnd) bar_.DestroyWindow();
    if (pane_.m_hWnd) pane_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }

  // The pane with the bar over its foot, as the hot-key dialog lays them out; confirm: ask before cancels.
  okd::CKRWnd_QueryCancel& Pane(bool confirm = false) {
    KR_struParamHotKeyTrd p = {};
    p.confirmOrder = confirm ? 1 : 0;
    p.maxOrderAmount = 100;
    KR_SetParam_HotKeyTrd(&p, 1);
    EXPECT_TRUE(pane_.Create(nullptr, "可撤单", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                             CRect(0, 0, 760, 300), &host_, 32011));
    pane_.SetHostWindow(host_.m_hWnd);
    pane_.QueryList().SetKeyWindow(host_.m_hWnd);
    EXPECT_TRUE(bar_.CreateStrip(&host_));
    bar_.SetNotifyWindow(pane_.m_hWnd);
    bar_.SetKeyWindow(host_.m_hWnd);
    bar_.SetWindowPos(&CWnd::wndTop, 0, 300 - okd::CKRWnd_QueryCancel::kBarHeight, 760,
                      okd::CKRWnd_QueryCancel::kBarHeight, SWP_SHOWWINDOW);
    return pane_;
  }

  // Tip dialogs: their texts kept, answered from the queue (IDOK when it is empty).
  void CatchTips() {
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([this](CWnd* dlg) {
      char text[512] = {};
      HWND body = ::GetDlgItem(dlg->m_hWnd, IDC_OKD_TIP_TEXT);
      if (!body) {  // the close dialog: the test's script runs it
        if (script_) script_(dlg);
        return;
      }
      ::GetWindowTextA(body, text, sizeof text);
      tips_.push_back(text);
      if (during_) {  // what reaches the pane while the question is open
        std::function<void()> step = std::move(during_);
        during_ = nullptr;
        step();
      }
      if (shoot_) SaveScreenshot(dlg->m_hWnd, ShotPath(shoot_).c_str());
      shoot_ = nullptr;
      int answer = IDOK;
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
      }
      dlg->PostMessage(WM_COMMAND, (WPARAM)answer, 0);
    });
  }
  bool Tipped(const std::string& text) const { return std::find(tips_.begin(), tips_.end(), text) != tips_.end(); }
  bool TippedPart(const std::string& part) const {
    return std::any_of(tips_.begin(), tips_.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }
  // The tips shown, one after another, for a failure message.
  std::string TipsText() const {
    std::string all;
    for (const std::string& t : tips_) all += "[" + t + "]";
    return all;
  }

  KR_PeerBooks Books() { return KrPeerBooksOf(peer_, "10000003"); }
  KR_PeerOrderInfo OrderOf(const std::string& no) { return KrPeerOrderOf(peer_, "10000003", no); }
  std::vector<std::string> Numbers() { return KrPeerOrderNumbers(Books()); }
  std::vector<KR_PeerOrderInfo> NewOrders(const std::vector<std::string>& known) {
    return KrPeerNewOrders(peer_, "10000003", known);
  }
  int RowOf(const std::string& no) {
    char* rows = nullptr;
    int n = 0;
    pane_.QueryList().GetListDataPiont(rows, n);
    for (int i = 0; i < n; ++i)
      if (krquery::FieldText(rows + (size_t)i * 464 + 260, 24) == no) return i;
    return -1;
  }
  CPoint RowPoint(int row) {
    RECT rc = {};
    rc.left = LVIR_LABEL;
    pane_.QueryList().SendMessage(LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&rc);
    return CPoint((rc.left + rc.right) / 2 + 200, (rc.top + rc.bottom) / 2);
  }
  void Select(int row) {
    CListCtrl& list = pane_.QueryList();
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED);
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  bool Reached(int funNo, long n, DWORD ms = 15000) {
    return PumpUntil([&] { return peer_.CountOf(funNo) >= n; }, ms);
  }
  bool Ticks(int n) {
    const int t = pane_.TimerTicks();
    return PumpUntil([&] { return pane_.TimerTicks() >= t + n; }, 10000);
  }
  int Logged(const std::string& part) const {
    int n = 0;
    for (const std::string& t : LogTexts(40005)) n += t.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  // Waits until the list shows this many rows, rereading the kept rows at each look (WM_USER+8976) rather
  // than waiting for the refresh timer.
  bool Shows(int rows) {
    return PumpUntil(
        [&] {
          pane_.SendMessage(KR_OKDQ_CANCEL_ROWS);
          return pane_.QueryList().GetListItems() == rows;
        },
        15000);
  }
  void ChooseBar(int type, int choice) {
    bar_.TypeBox().SetCurSel(type);
    bar_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OKD_BAR_TYPE, CBN_SELCHANGE), (LPARAM)bar_.TypeBox().m_hWnd);
    bar_.ChoiceList().SetCurSel(choice);
    bar_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OKD_BAR_CHOICE, CBN_SELCHANGE), (LPARAM)bar_.ChoiceList().m_hWnd);
  }
  // The reference (24 bytes at 288) of the last logged 140200 request.
  std::string LastReference() {
    const int n = KR_PeerTradeRequestCount(140200);
    std::vector<char> rows(338 * 8, 0);
    KR_PeerTradeRequest head = {};
    if (n <= 0 || KR_PeerGetTradeRequest(140200, n - 1, &head, rows.data(), (int)rows.size()) < 338) return "";
    return std::string(rows.data() + 288, 24);
  }

  KrRecordingHost host_;
  okd::CKRWnd_QueryCancel pane_;
  okd::CKRDialog_Cancel bar_;
  std::vector<std::string> tips_;
  std::deque<int> answers_;
  const char* shoot_ = nullptr;
  std::function<void(CWnd*)> script_;
  std::function<void()> during_;
};

TEST_F(OkdQueryCancelTest, CancelsByDoubleClickEnterAndMenuEachOnce) {
  for (const char* code : {kCall, kPut, kCall2}) ASSERT_TRUE(PlaceRestingOptionOrder(code, 2));
  const std::vector<std::string> nos = Numbers();
  ASSERT_EQ(3u, nos.size());
  okd::CKRWnd_QueryCancel& pane = Pane();
  CKR_ListQueryTrade& list = pane.QueryList();
  ASSERT_TRUE(Shows(3));
  EXPECT_EQ(okdq::kListCancel, pane.QueryList().ListKind());
  EXPECT_EQ(0, list.GetStyle() & WS_HSCROLL);
  const long before = peer_.CountOf(140201);

  // A double click cancels that row's order and gives the focus back.
  const int focusBack = host_.Count(KR_OKDQ_FOCUS_BACK);
  const CPoint p = RowPoint(RowOf(nos[0]));
  const LPARAM at = MAKELPARAM(p.x, p.y);
  ::PostMessageA(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageA(list.m_hWnd, WM_LBUTTONUP, 0, at);
  ::PostMessageA(list.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::PostMessageA(list.m_hWnd, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(Reached(140201, before + 1)) << "the double click's cancel";
  ASSERT_TRUE(PumpUntil([&] { return OrderOf(nos[0]).status == '6'; }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_FOCUS_BACK) > focusBack; }, 5000));
  ASSERT_TRUE(Shows(2));

  // Enter's key-down on the selected row cancels it; a key-up alone does nothing; keys reach the key window.
  Select(RowOf(nos[1]));
  const int keys = host_.Count(KR_OKDQ_KEY);
  ::SetFocus(list.m_hWnd);
  ::PostMessageA(list.m_hWnd, WM_KEYUP, VK_RETURN, 0xC0000001);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(before + 1, peer_.CountOf(140201)) << "a key-up cancels nothing";
  PostKey(list.m_hWnd, VK_RETURN);
  ASSERT_TRUE(Reached(140201, before + 2)) << "Enter's cancel";
  ASSERT_TRUE(PumpUntil([&] { return OrderOf(nos[1]).status == '6'; }, 5000));
  PostKey(list.m_hWnd, 'K');
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_KEY) >= keys + 2; }, 5000));
  EXPECT_EQ((LPARAM)'K', host_.seen.back().lp);
  EXPECT_EQ(0u, host_.seen.back().wp);
  ASSERT_TRUE(Shows(1));

  // "撤单" from the menu of the row under a right click.
  AnswerMenu(32502);
  const CPoint q = RowPoint(RowOf(nos[2]));
  RightClick(list.m_hWnd, q.x, q.y);
  ASSERT_TRUE(Reached(140201, before + 3)) << "the menu's cancel";
  ASSERT_TRUE(PumpUntil([&] { return OrderOf(nos[2]).status == '6'; }, 5000));
  ASSERT_TRUE(Ticks(1));
  EXPECT_EQ(before + 3, peer_.CountOf(140201)) << "each order cancelled once";
  EXPECT_TRUE(tips_.empty()) << "no confirmation when it is off: " << TipsText();
  for (const std::string& no : nos) EXPECT_EQ(1, Logged("撤单:  合同号: " + no + " 合约编码: ")) << no;
  ASSERT_TRUE(PumpUntil([&] { return Logged("撤单指令已发送") == 3; }, 5000));
}

// A lost link and a new login on a new server end the trade server the list found when it opened: the list
// finds the new one, shows the orders of the account there (one placed on the new login too), and a double
// click cancels through the new login.
TEST_F(OkdQueryCancelTest, AfterANewLoginOnANewServerTheListComesBackAndCancels) {
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall, 2));
  okd::CKRWnd_QueryCancel& pane = Pane();
  ASSERT_TRUE(Shows(1));
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  ASSERT_TRUE(PlaceRestingOptionOrder(kPut, 2));
  const std::vector<std::string> nos = Numbers();
  ASSERT_EQ(2u, nos.size());
  ASSERT_TRUE(Shows(2)) << "the orders read from the new server, the list's server " << pane.OptionServer()
                        << ", new " << id_;
  EXPECT_EQ(id_, pane.OptionServer());

  const long before = peer_.CountOf(140201);
  const CPoint p = RowPoint(RowOf(nos[1]));
  const LPARAM at = MAKELPARAM(p.x, p.y);
  CKR_ListQueryTrade& list = pane.QueryList();
  ::PostMessageA(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageA(list.m_hWnd, WM_LBUTTONUP, 0, at);
  ::PostMessageA(list.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::PostMessageA(list.m_hWnd, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(Reached(140201, before + 1)) << "the double click's cancel";
  EXPECT_TRUE(PumpUntil([&] { return OrderOf(nos[1]).status == '6'; }, 5000));
  EXPECT_TRUE(tips_.empty()) << TipsText();
}

TEST_F(OkdQueryCancelTest, CancelAllAfterTheConfirmationCancelsEveryOrderOnce) {
  for (const char* code : {kCall, kPut, kCall2}) ASSERT_TRUE(PlaceRestingOptionOrder(code, 1));
  const std::vector<std::string> nos = Numbers();
  okd::CKRWnd_QueryCancel& pane = Pane(true);
  ASSERT_TRUE(Shows(3));
  PumpFor(100);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, ShotPath("okd_cancel_pane.png").c_str()));
  const long before = peer_.CountOf(140201);

  // Answered Cancel: nothing goes out.
  answers_ = {IDCANCEL};
  ClickButton(bar_.CancelAllButton().m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return Tipped("确定是否进行撤单操作"); }, 5000));
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(before, peer_.CountOf(140201));

  // The menu shown for the picture, then "全撤" of the bar answered OK: one request of three rows.
  EXPECT_TRUE(WithOpenMenu(
      pane.QueryList().m_hWnd,
      [&] {
        // The button's release waits in the queue: the list's own press handling tracks it.
        const LPARAM at = MAKELPARAM(RowPoint(0).x, RowPoint(0).y);
        pane.QueryList().PostMessage(WM_RBUTTONUP, 0, at);
        pane.QueryList().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
      },
      [&](HWND menu) { SaveScreenshot(menu, ShotPath("okd_cancel_menu.png").c_str(), false); }));
  const int focusBack = host_.Count(KR_OKDQ_FOCUS_BACK);
  ClickButton(bar_.CancelAllButton().m_hWnd);
  ASSERT_TRUE(Reached(140201, before + 1));
  ASSERT_TRUE(PumpUntil(
      [&] { return std::all_of(nos.begin(), nos.end(), [&](const std::string& no) { return OrderOf(no).status == '6'; }); },
      5000));
  ASSERT_TRUE(Shows(0));
  ASSERT_TRUE(Ticks(1));
  EXPECT_EQ(before + 1, peer_.CountOf(140201));
  EXPECT_GT(host_.Count(KR_OKDQ_FOCUS_BACK), focusBack);
  for (const std::string& no : nos) EXPECT_EQ(1, Logged("撤单:  合同号: " + no + " ")) << no;

  // The host's hot key on an empty list: the tip, nothing sent.
  pane.CancelAll();
  EXPECT_TRUE(Tipped("没有可撤单数据，不需要进行撤单"));
  EXPECT_EQ(before + 1, peer_.CountOf(140201));
}

// The order asked about is the order cancelled or chased: while the question is open the first listed order
// fills and the list reloads, so the selected index names the next order.
TEST_F(OkdQueryCancelTest, AReloadDuringTheQuestionChangesNotWhichOrderLeaves) {
  struct Case {
    const char* name;
    UINT command;
    const char* question;
  };
  const Case cases[] = {{"cancel", KR_OKDQ_CMD_CANCEL, "确定是否进行撤单操作"},
                        {"chase", KR_OKDQ_CMD_CHASE, "确定是否进行撤单重下操作"}};
  for (const char* code : {kCall, kPut, kCall2, kCall, kPut, kCall2}) ASSERT_TRUE(PlaceRestingOptionOrder(code, 2));
  okd::CKRWnd_QueryCancel& pane = Pane(true);
  ASSERT_TRUE(Shows(6));
  int rows = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto numberAt = [&](int row) {
      char* data = nullptr;
      int n = 0;
      pane.QueryList().GetListDataPiont(data, n);
      return row < n ? krquery::FieldText(data + (size_t)row * 464 + 260, 24) : std::string();
    };
    const std::string first = numberAt(0), asked = numberAt(1), next = numberAt(2);
    ASSERT_FALSE(asked.empty());
    ASSERT_FALSE(next.empty());
    const KR_PeerOrderInfo askedOrder = OrderOf(asked);
    const std::vector<std::string> known = Numbers();
    Select(1);
    const long cancels = peer_.CountOf(140201);
    const int requests = KR_PeerTradeRequestCount(140201);
    bool reloaded = false;
    during_ = [&] {
      ASSERT_EQ(0, peer_.FillPart("10000003", first.c_str(), 2));
      reloaded = Shows(rows - 1) && numberAt(1) == next;
    };
    pane.PostMessage(c.command);
    ASSERT_TRUE(Reached(140201, cancels + 1));
    EXPECT_TRUE(reloaded) << "the list reloaded while the question was open";
    EXPECT_TRUE(Tipped(c.question)) << TipsText();
    ASSERT_TRUE(PumpUntil([&] { return OrderOf(asked).status == '6'; }, 5000)) << "the order asked about";
    ASSERT_EQ(requests + 1, KR_PeerTradeRequestCount(140201));
    std::vector<char> body(sizeof(CKROptionReqFun0201) * 4, 0);
    KR_PeerTradeRequest head = {};
    EXPECT_EQ((int)sizeof(CKROptionReqFun0201),
              KR_PeerGetTradeRequest(140201, requests, &head, body.data(), (int)body.size()))
        << "one row";
    const CKROptionReqFun0201& sent = *reinterpret_cast<const CKROptionReqFun0201*>(body.data());
    EXPECT_EQ(asked, krquery::FieldText(sent.szOrderNo, sizeof sent.szOrderNo));
    EXPECT_NE('6', OrderOf(next).status) << "the order the index names now stays";
    if (c.command == KR_OKDQ_CMD_CHASE) {
      ASSERT_TRUE(PumpUntil([&] { return pane.Chase().empty() && !NewOrders(known).empty(); }, 20000))
          << "the chase re-ordered";
      const std::vector<KR_PeerOrderInfo> fresh = NewOrders(known);
      ASSERT_EQ(1u, fresh.size());
      EXPECT_EQ(askedOrder.code, fresh[0].code) << "the chased order placed again";
      EXPECT_EQ(askedOrder.quantity, fresh[0].quantity);
    }
    ASSERT_TRUE(PumpUntil(
        [&] {
          pane.SendMessage(KR_OKDQ_CANCEL_ROWS);
          return RowOf(asked) < 0 && RowOf(first) < 0;
        },
        15000));
    rows = pane.QueryList().GetListItems();
    tips_.clear();
  }
}

TEST_F(OkdQueryCancelTest, ChaseOneAndAllReorderTheCancelledQuantityOnceAtTheBarsPrice) {
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall, 5));
  const std::string partly = Books().orders[0].orderNo;
  ASSERT_EQ(0, peer_.FillPart("10000003", partly.c_str(), 2));
  ASSERT_TRUE(PlaceRestingOptionOrder(kPut, 2));
  std::vector<std::string> known = Numbers();
  okd::CKRWnd_QueryCancel& pane = Pane();
  ASSERT_TRUE(Shows(2));

  // The bar's "卖1" reaches the pane.
  ChooseBar(0, 5);
  ASSERT_TRUE(PumpUntil([&] { return pane.ChasePriceChoice() == 0; }, 5000));
  EXPECT_EQ(1, pane.ChasePriceType());
  const long orders = peer_.CountOf(140200), cancels = peer_.CountOf(140201);
  const int requests = KR_PeerTradeRequestCount(140200);

  // The pane asks for the chased contract's quote itself as it cancels. The peer holds the quote back: a tick
  // that finds the cancel reported without a price tips "没有取得行情价格" and re-orders nothing; once the
  // quote comes, a later tick re-orders.
  const int quoteAsks = KR_PeerMarketRequestCount(1104);
  KR_PeerHoldMarket(1104, 1);

  // "追单" on the partly filled order: its cancel, then one re-order of the cancelled 3 at the best ask.
  AnswerMenu(32504);
  const CPoint p = RowPoint(RowOf(partly));
  RightClick(pane.QueryList().m_hWnd, p.x, p.y);
  ASSERT_TRUE(Reached(140201, cancels + 1));
  // The only quote request of the test is the pane's own (the layer asks the peer for the contract then).
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerMarketRequestCount(1104) > quoteAsks; }, 15000))
      << "the pane never asked for the chased contract's quote";
  ASSERT_TRUE(PumpUntil([&] { return TippedPart("没有取得行情价格"); }, 15000)) << TipsText();
  ASSERT_TRUE(Ticks(2));
  EXPECT_EQ(orders, peer_.CountOf(140200)) << "no re-order without a quote";
  EXPECT_EQ(1u, pane.Chase().size()) << "the chase waits for its quote";
  tips_.clear();
  KR_PeerHoldMarket(1104, 0);
  KR_PeerReleaseMarket(1104);
  ASSERT_TRUE(Reached(140200, orders + 1, 20000)) << "the re-order once the quote came";
  std::vector<KR_PeerOrderInfo> fresh = NewOrders(known);
  ASSERT_EQ(1u, fresh.size());
  EXPECT_EQ(kCall, fresh[0].code);
  EXPECT_EQ(3, fresh[0].quantity) << "the cancelled quantity only";
  // The price by the chase's rule over the snapshot the pane read (a best ask above the day's high takes the
  // limit-up price).
  KRMD_struOptionSnapshot snap;
  ASSERT_TRUE(OptionSnapshot(kCall, &snap));
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  EXPECT_EQ(okdq::ChoosePrice(0, snap, basics.data(), (int)basics.size()), fresh[0].price);
  EXPECT_TRUE(fresh[0].price == snap.arrnSide2Price[0] || fresh[0].price == okdq::LimitPrice(basics.data(), (int)basics.size(), snap, 0));
  EXPECT_EQ(1, fresh[0].tradeType);
  EXPECT_EQ('0', fresh[0].openClose);
  ASSERT_EQ(requests + 1, KR_PeerTradeRequestCount(140200));
  const std::string ref = LastReference();
  EXPECT_EQ(11u, krquery::FieldText(ref.data(), 24).size()) << "eleven bytes, none zero";
  EXPECT_TRUE(pane.Chase().empty());
  ASSERT_TRUE(Ticks(1));
  EXPECT_EQ(orders + 1, peer_.CountOf(140200)) << "re-ordered once";
  EXPECT_EQ(1, Logged(std::string("重下限价单:  买入开仓 ") + kCall));
  known.push_back(fresh[0].orderNo);

  // "全追" at market FOK on what is shown now (the put, and the re-order when it rests): price type 6.
  ASSERT_TRUE(PumpUntil([&] { return RowOf(known[1]) >= 0 && RowOf(partly) < 0; }, 15000));
  const int shown = pane.QueryList().GetListItems();
  ChooseBar(2, 1);
  ASSERT_TRUE(PumpUntil([&] { return pane.ChasePriceType() == 6; }, 5000));
  EXPECT_EQ(0, pane.ChasePriceChoice()) << "市价 keeps the last limit choice";
  ClickButton(bar_.ChaseAllButton().m_hWnd);
  ASSERT_TRUE(Reached(140201, cancels + 2));
  ASSERT_TRUE(Reached(140200, orders + 2, 20000)) << "the re-orders, in one request";
  ASSERT_TRUE(PumpUntil([&] { return (int)NewOrders(known).size() == shown; }, 5000));
  fresh = NewOrders(known);
  bool put = false;
  for (const KR_PeerOrderInfo& o : fresh) put |= o.code == kPut && o.quantity == 2;
  EXPECT_TRUE(put);
  EXPECT_EQ(shown, Logged("委托方式:FOK"));
  ASSERT_TRUE(Ticks(1));
  EXPECT_EQ(orders + 2, peer_.CountOf(140200));
  EXPECT_TRUE(tips_.empty()) << TipsText();
}

// A switch of site ends the option market server the pane used: a chase after it asks the new server for the
// contract's quote and re-orders the cancelled quantity at that price.
TEST_F(OkdQueryCancelTest, AfterASwitchOfSiteAChaseTakesItsPriceFromTheNewServer) {
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall, 3));
  const std::string order = Books().orders[0].orderNo;
  std::vector<std::string> known = Numbers();
  okd::CKRWnd_QueryCancel& pane = Pane();
  ASSERT_TRUE(Shows(1));
  ChooseBar(0, 5);
  ASSERT_TRUE(PumpUntil([&] { return pane.ChasePriceChoice() == 0; }, 5000));
  const int old = optionMarket_;
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));
  ASSERT_NE(old, optionMarket_);
  const long orders = peer_.CountOf(140200), cancels = peer_.CountOf(140201);
  AnswerMenu(32504);
  const CPoint p = RowPoint(RowOf(order));
  RightClick(pane.QueryList().m_hWnd, p.x, p.y);
  ASSERT_TRUE(Reached(140201, cancels + 1));
  ASSERT_TRUE(Reached(140200, orders + 1, 20000)) << "the re-order at the new server's quote " << TipsText();
  const std::vector<KR_PeerOrderInfo> fresh = NewOrders(known);
  ASSERT_EQ(1u, fresh.size());
  EXPECT_EQ(3, fresh[0].quantity);
  KRMD_struOptionSnapshot snap;
  ASSERT_TRUE(OptionSnapshot(kCall, &snap)) << "the new server holds the contract's quote";
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  EXPECT_EQ(okdq::ChoosePrice(0, snap, basics.data(), (int)basics.size()), fresh[0].price);
}

TEST_F(OkdQueryCancelTest, RefusalsTellTheUserAndSendNothing) {
  okd::CKRWnd_QueryCancel& pane = Pane();
  ASSERT_TRUE(Ticks(1));
  // An empty list.
  pane.PostMessage(KR_OKDQ_CMD_CHASEALL);
  ASSERT_TRUE(PumpUntil([&] { return Tipped("没有可撤单数据，不需要进行撤单重下"); }, 5000));

  // A chase whose contract has no price: its cancel goes out, no re-order, one tip; it waits.
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall, 2));
  ASSERT_TRUE(Shows(1));
  const long orders = peer_.CountOf(140200), cancels = peer_.CountOf(140201);
  ASSERT_EQ(0, KR_RADorivuEndServer(optionMarket_));
  optionMarket_ = -1;
  answers_ = {IDCANCEL};
  const int focusBack = host_.Count(KR_OKDQ_FOCUS_BACK);
  pane.PostMessage(KR_OKDQ_CMD_CANCELALL);
  ASSERT_TRUE(PumpUntil([&] { return Tipped("行情服务器连接失败，是否继续操作!"); }, 5000));
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_FOCUS_BACK) > focusBack; }, 5000));
  EXPECT_EQ(cancels, peer_.CountOf(140201));
  Select(0);
  answers_ = {IDOK};
  pane.PostMessage(KR_OKDQ_CMD_CHASE);
  ASSERT_TRUE(Reached(140201, cancels + 1));
  ASSERT_TRUE(PumpUntil([&] { return TippedPart("没有取得行情价格"); }, 15000));
  ASSERT_TRUE(Ticks(1));
  EXPECT_EQ(orders, peer_.CountOf(140200)) << "no order at price 0";
  EXPECT_EQ(1u, pane.Chase().size()) << "the entry waits";
  EXPECT_EQ(1, (int)std::count_if(tips_.begin(), tips_.end(),
                                  [](const std::string& t) { return t.find("没有取得行情价格") != std::string::npos; }))
      << "told once";

  // No option account: the refusal and WM_USER+105.
  ASSERT_EQ(0, KR_ZIVeravEndServer(id_));
  id_ = -1;
  const int back = host_.Count(KR_OKDQ_FOCUS_BACK);
  pane.PostMessage(KR_OKDQ_CMD_CANCEL);
  ASSERT_TRUE(PumpUntil([&] { return Tipped("未登录期权账号,无法进行操作!"); }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_FOCUS_BACK) > back; }, 5000));
  EXPECT_EQ(cancels + 1, peer_.CountOf(140201));
}

TEST_F(OkdQueryCancelTest, CopyPutsTheTitlesAndRowsOnTheClipboard) {
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall, 4));
  const std::string no = Numbers()[0];
  okd::CKRWnd_QueryCancel& pane = Pane();
  ASSERT_TRUE(Shows(1));
  AnswerMenu(32500);
  RightClick(pane.QueryList().m_hWnd, RowPoint(0).x, RowPoint(0).y);
  ASSERT_TRUE(PumpUntil([&] { return !ClipboardTexts().empty(); }, 5000));
  const std::string text = ClipboardTexts().back();
  EXPECT_EQ(0u, text.find("时间\t类别\t合约名称\t委托量\t成交量\t委托价\t成交均价\t合同号\t合约编码\t序\t\r\n"));
  EXPECT_NE(std::string::npos, text.find("买开\t"));
  EXPECT_NE(std::string::npos, text.find(no + "\t" + kCall + "\t"));
}

// A 全撤 of three orders whose answer comes only in part: the first cancel's answer comes and the rest never does.
// Once the transport gives up on them the trader is told which two cancels to look up in 当日委托; before, the
// pane only logged the lost answer.
TEST_F(OkdQueryCancelTest, ACancelAllWhoseLaterPartsNeverComeNamesTheCancelsToLookUp) {
  for (const char* code : {kCall, kPut, kCall2}) ASSERT_TRUE(PlaceRestingOptionOrder(code, 1));
  Pane();
  ASSERT_TRUE(Shows(3));
  KrPartsWait partsWait(500);
  peer_.Hold(140201);
  const long before = peer_.CountOf(140201);
  const int from = KR_PeerTradeRequestCount(140201);
  ClickButton(bar_.CancelAllButton().m_hWnd);
  ASSERT_TRUE(Reached(140201, before + 1)) << "the cancels at the peer";
  const std::vector<CKROptionReqFun0201> rows = LoggedRows<CKROptionReqFun0201>(140201, from);
  ASSERT_EQ(3u, rows.size()) << "one request of three cancels";
  ASSERT_EQ(1, peer_.ReleaseFirst(140201, 1)) << "the first cancel's answer";
  std::string want = "2笔撤单未收到应答,请在当日委托中查询:";
  for (int i = 1; i < 3; ++i)
    want += "\r\n合同号:" + krquery::FieldText(rows[i].szOrderNo, 24) + " 合约编码:" +
            krquery::FieldText(rows[i].szContractCode, 16);
  const bool told = PumpUntil([&] { return Tipped(want); }, 15000);
  peer_.Release(140201);
  EXPECT_TRUE(told) << TipsText();
}

// A 全追 of two orders whose re-order request is answered only in part: the first re-order's answer comes and the
// rest never does. Once the transport gives up on it the trader is told which re-order to look up in 当日委托;
// before, the pane took the lost answer for a failure of no row and only logged it.
TEST_F(OkdQueryCancelTest, AChaseWhoseReorderLosesAPartNamesThatReorder) {
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall, 2));
  ASSERT_TRUE(PlaceRestingOptionOrder(kPut, 1));
  okd::CKRWnd_QueryCancel& pane = Pane();
  ASSERT_TRUE(Shows(2));
  ChooseBar(2, 1);  // FOK: the re-orders leave at once, at no price
  ASSERT_TRUE(PumpUntil([&] { return pane.ChasePriceType() == 6; }, 5000));
  KrPartsWait partsWait(500);
  peer_.Hold(140200);
  const long orders = peer_.CountOf(140200);
  const int from = KR_PeerTradeRequestCount(140200);
  ClickButton(bar_.ChaseAllButton().m_hWnd);
  ASSERT_TRUE(Reached(140200, orders + 1, 20000)) << "the re-orders at the peer";
  const std::vector<CKROptionReqFun0200> rows = LoggedRows<CKROptionReqFun0200>(140200, from);
  ASSERT_EQ(2u, rows.size()) << "one request of both re-orders";
  ASSERT_EQ(1, peer_.ReleaseFirst(140200, 1)) << "the first re-order's answer";
  const std::string want = "部分委托未收到应答,请查询当日委托:\n合约编码:" + krquery::FieldText(rows[1].szContractCode, 16) +
                           " 买入开仓 数量:" + std::to_string(rows[1].llQuantity);
  const bool told = PumpUntil([&] { return Tipped(want); }, 15000);
  peer_.Release(140200);
  EXPECT_TRUE(told) << TipsText();
}

TEST_F(OkdQueryCancelTest, BarPostsItsSettingsAndButtonsAndForwardsKeys) {
  ASSERT_TRUE(bar_.CreateStrip(&host_));
  bar_.SetNotifyWindow(host_.m_hWnd);
  bar_.SetKeyWindow(host_.m_hWnd);
  bar_.SetWindowPos(nullptr, 0, 0, 760, 35, SWP_SHOWWINDOW | SWP_NOZORDER);
  EXPECT_EQ(3, bar_.TypeBox().GetCount());
  EXPECT_EQ(13, bar_.ChoiceList().GetCount());
  EXPECT_EQ(6, bar_.ChoiceList().GetCurSel());
  struct Step {
    int type, choice;  // items picked (-1: leave the box)
    WPARAM wp;
    LPARAM lp;
  };
  const Step steps[] = {{1, -1, 9, 1002}, {0, -1, 1, 1002}, {-1, 5, 1, 0},  {-1, 0, 1, 1000},
                        {-1, 12, 1, 1001}, {-1, 7, 1, 10}, {2, -1, 4, 10}, {-1, 1, 6, 10},
                        {-1, 2, 8, 10},    {0, -1, 1, 1002}};
  for (const Step& s : steps) {
    const size_t n = host_.seen.size();
    if (s.type >= 0) {
      bar_.TypeBox().SetCurSel(s.type);
      bar_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OKD_BAR_TYPE, CBN_SELCHANGE), (LPARAM)bar_.TypeBox().m_hWnd);
    } else {
      bar_.ChoiceList().SetCurSel(s.choice);
      bar_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OKD_BAR_CHOICE, CBN_SELCHANGE), (LPARAM)bar_.ChoiceList().m_hWnd);
    }
    ASSERT_TRUE(PumpUntil([&] { return host_.seen.size() > n; }, 5000));
    EXPECT_EQ((UINT)KR_OKDQ_CHASE_PARAM, host_.seen.back().msg);
    EXPECT_EQ(s.wp, host_.seen.back().wp) << s.type << "/" << s.choice;
    EXPECT_EQ(s.lp, host_.seen.back().lp) << s.type << "/" << s.choice;
  }
  ClickButton(bar_.CancelAllButton().m_hWnd);
  ClickButton(bar_.ChaseAllButton().m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_BAR_CHASEALL) == 1; }, 5000));
  EXPECT_EQ(1, host_.Count(KR_OKDQ_BAR_CANCELALL));
  EXPECT_EQ(1u, host_.seen.back().wp);
  EXPECT_EQ(1002, host_.seen.back().lp);
  // Keys in a combo reach the key window; Enter is consumed.
  ::SetFocus(bar_.TypeBox().m_hWnd);
  const int keys = host_.Count(KR_OKDQ_KEY);
  PostKey(bar_.TypeBox().m_hWnd, VK_RETURN);
  PostKey(bar_.TypeBox().m_hWnd, VK_F5);
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_KEY) > keys; }, 5000));
  PumpFor(0);  // the keys handled, and all they posted in turn
  EXPECT_EQ(keys + 1, host_.Count(KR_OKDQ_KEY));
  EXPECT_EQ((LPARAM)VK_F5, host_.seen.back().lp);
}

// ---- the close dialog ------------------------------------------------------------------------------------

std::string Text(CWnd* dlg, int id) { return (LPCSTR)KrWindowTest::TextOf(::GetDlgItem(dlg->m_hWnd, id)); }
void Pick(CWnd* dlg, int id, int item) {
  const HWND box = ::GetDlgItem(dlg->m_hWnd, id);
  ::SendMessageA(box, CB_SETCURSEL, (WPARAM)item, 0);
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)box);
}
void Press(CWnd* dlg, int id) {
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, id));
}

TEST_F(OkdQueryCancelTest, CloseDialogOfOnePositionFillsThePriceChecksAndReturnsItsRecord) {
  ASSERT_TRUE(SubscribeOptions({kCall}));
  KRMD_struOptionSnapshot snap;
  ASSERT_TRUE(OptionSnapshot(kCall, &snap));
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  const KRMD_struOptionBasicInfo* basic = nullptr;
  for (const KRMD_struOptionBasicInfo& b : basics)
    if (std::strncmp(b.szOptionCode, kCall, 16) == 0) basic = &b;
  ASSERT_NE(nullptr, basic);
  auto expected = [&](int choice, int units) {
    int64_t price = 0;
    int decimals = 0;
    okdq::ClosePrice(choice, units, snap, basic, price, decimals);
    return std::make_pair(price, okdq::PriceText(price, decimals));
  };
  okd::KR_struCloseParam record = {};
  okd::CKRDialog_HoldPayoff dlg(&host_);
  dlg.m_strCode = kCall;
  dlg.m_strName = "50ETF购1月2500";
  dlg.m_nDirection = 2;
  dlg.m_llQuantity = 7;
  dlg.m_hNotifyWnd = host_.m_hWnd;
  dlg.m_pCloseParam = &record;
  std::vector<std::string> prices;
  bool stayed = false;
  script_ = [&](CWnd* d) {
    prices.push_back(Text(d, okd::IDC_OKD_HP_PRICE));
    EXPECT_EQ(kCall, Text(d, okd::IDC_OKD_HP_CODE));
    EXPECT_EQ("买入平仓", Text(d, okd::IDC_OKD_HP_DIRECTION));
    EXPECT_EQ("7", Text(d, okd::IDC_OKD_HP_QUANTITY));
    EXPECT_FALSE(IsEnabled(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_METHOD)));
    // Choices and offsets: 卖1 two units up, 买2 one down, the limit-down price, back to the last price.
    const struct { int choiceItem, offsetItem, choice, units; } steps[] = {
        {5, 3, 0, 2}, {8, 6, 11, -1}, {12, 5, 1001, 0}, {6, 5, 1002, 0}};
    for (const auto& s : steps) {
      Pick(d, okd::IDC_OKD_HP_CHOICE, s.choiceItem);
      Pick(d, okd::IDC_OKD_HP_OFFSET, s.offsetItem);
      prices.push_back(Text(d, okd::IDC_OKD_HP_PRICE));
      EXPECT_EQ(expected(s.choice, s.units).second, prices.back()) << s.choice << " " << s.units;
    }
    SaveScreenshot(d->m_hWnd, ShotPath("okd_close_one.png").c_str());
    // Quantity 0, then a limit price of 0: each a tip, the dialog stays.
    ::SetWindowTextA(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_QUANTITY), "0");
    Press(d, okd::IDC_OKD_HP_CLOSE);
    ::SetWindowTextA(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_QUANTITY), "3");
    const std::string price = Text(d, okd::IDC_OKD_HP_PRICE);
    ::SetWindowTextA(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_PRICE), "0");
    Press(d, okd::IDC_OKD_HP_CLOSE);
    stayed = ::IsWindow(d->m_hWnd) && ::IsWindowVisible(d->m_hWnd);
    ::SetWindowTextA(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_PRICE), price.c_str());
    d->PostMessage(WM_COMMAND, MAKEWPARAM(okd::IDC_OKD_HP_CLOSE, BN_CLICKED), (LPARAM)::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_CLOSE));
  };
  EXPECT_EQ(IDOK, dlg.DoModal());
  script_ = nullptr;
  ASSERT_EQ(5u, prices.size());
  EXPECT_EQ(expected(1002, 0).second, prices[0]) << "filled at once with the last price";
  EXPECT_EQ((std::vector<std::string>{"平仓数量不对！", "平仓价格不合法！"}), tips_);
  EXPECT_TRUE(stayed);
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_CLOSE_ONE) == 1; }, 5000));
  EXPECT_EQ(1u, host_.seen.back().wp);
  EXPECT_EQ((LPARAM)&record, host_.seen.back().lp);
  EXPECT_EQ(3, record.llQuantity);
  EXPECT_EQ(1002, record.nPriceChoice);
  EXPECT_EQ(0, record.nOffsetUnits);
  EXPECT_EQ(expected(1002, 0).first, record.llPrice);
  EXPECT_EQ(0, host_.Count(KR_OKDQ_CLOSE_ALL));
}

TEST_F(OkdQueryCancelTest, CloseDialogOfAllPositionsPostsItsTypeAndCancelPostsNothing) {
  okd::CKRDialog_HoldPayoff all(&host_);
  all.m_nAllMode = 1;
  all.m_llQuantity = 42;
  all.m_hNotifyWnd = host_.m_hWnd;
  script_ = [&](CWnd* d) {
    EXPECT_FALSE(IsVisible(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_CODE)));
    EXPECT_FALSE(IsVisible(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_QUANTITY)));
    EXPECT_FALSE(IsVisible(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_CHOICE)));
    EXPECT_EQ("全部平仓:", Text(d, okd::IDC_OKD_HP_NAME_LABEL));
    EXPECT_EQ("对所有持仓进行平仓委托", Text(d, okd::IDC_OKD_HP_NAME));
    EXPECT_EQ("平仓", Text(d, okd::IDC_OKD_HP_DIRECTION));
    EXPECT_EQ("对手盘", Text(d, okd::IDC_OKD_HP_PRICE));
    EXPECT_FALSE(IsEnabled(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_PRICE)));
    EXPECT_EQ("42", Text(d, okd::IDC_OKD_HP_TOTAL));
    ::SendMessageA(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_MARKET), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageA(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_LIMIT), BM_SETCHECK, BST_UNCHECKED, 0);
    Press(d, okd::IDC_OKD_HP_MARKET);
    EXPECT_TRUE(IsEnabled(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_METHOD)));
    ::SendMessageA(::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_METHOD), CB_SETCURSEL, 1, 0);
    SaveScreenshot(d->m_hWnd, ShotPath("okd_close_all.png").c_str());
    d->PostMessage(WM_COMMAND, MAKEWPARAM(okd::IDC_OKD_HP_CLOSE, BN_CLICKED), (LPARAM)::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_CLOSE));
  };
  EXPECT_EQ(IDOK, all.DoModal());
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_CLOSE_ALL) == 1; }, 5000));
  EXPECT_EQ(6u, host_.seen.back().wp) << "FOK";
  EXPECT_EQ(0, host_.seen.back().lp);

  okd::KR_struCloseParam record = {};
  okd::CKRDialog_HoldPayoff one(&host_);
  one.m_strCode = kCall;
  one.m_llQuantity = 2;
  one.m_hNotifyWnd = host_.m_hWnd;
  one.m_pCloseParam = &record;
  script_ = [&](CWnd* d) {
    d->PostMessage(WM_COMMAND, MAKEWPARAM(okd::IDC_OKD_HP_CANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(d->m_hWnd, okd::IDC_OKD_HP_CANCEL));
  };
  EXPECT_EQ(IDCANCEL, one.DoModal());
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(KR_OKDQ_CLOSE_ALL) >= 1; }, 5000));
  EXPECT_EQ(1, host_.Count(KR_OKDQ_CLOSE_ALL));
  EXPECT_EQ(0, host_.Count(KR_OKDQ_CLOSE_ONE));
  EXPECT_TRUE(tips_.empty()) << TipsText();
}

// ---- the order and fill panes -------------------------------------------------------------------------------

TEST_F(OkdQueryCancelTest, OrderAndFillPanesShowTheDayAndAskOnlyWhileShown) {
  ASSERT_TRUE(PlaceRestingOptionOrder(kCall, 3));
  ASSERT_TRUE(PlaceRestingOptionOrder(kPut, 2));
  const std::vector<std::string> nos = Numbers();
  ASSERT_EQ(0, peer_.FillPart("10000003", nos[0].c_str(), 1));
  ASSERT_EQ(0, peer_.FillPart("10000003", nos[1].c_str(), 1));
  okd::CKRWnd_QueryEntrust orders;
  okd::CKRWnd_QueryBusiness fills;
  ASSERT_TRUE(orders.Create(nullptr, "委托", WS_CHILD | WS_VISIBLE, CRect(0, 0, 760, 150), &host_, 32013));
  ASSERT_TRUE(fills.Create(nullptr, "成交", WS_CHILD | WS_VISIBLE, CRect(0, 150, 760, 300), &host_, 32012));
  ASSERT_TRUE(PumpUntil([&] { return orders.QueryList().GetListItems() == 2 && fills.QueryList().GetListItems() >= 2; },
                        15000));
  EXPECT_EQ(okdq::kListOrder, orders.QueryList().ListKind());
  EXPECT_EQ(okdq::kListFill, fills.QueryList().ListKind());
  // The order rows with their coded cells.
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ("买开", std::string((LPCSTR)orders.QueryList().GetCellText(row, 1)));
    EXPECT_EQ("部成", std::string((LPCSTR)orders.QueryList().GetCellText(row, 8)));
  }
  // The fills newest first: the put's fill, then the call's.
  EXPECT_EQ(nos[1], std::string((LPCSTR)fills.QueryList().GetCellText(0, 3)));
  EXPECT_EQ(nos[0], std::string((LPCSTR)fills.QueryList().GetCellText(1, 3)));
  EXPECT_EQ("普通成交", std::string((LPCSTR)fills.QueryList().GetCellText(0, 4)));
  PumpFor(100);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, ShotPath("okd_orders_fills.png").c_str()));

  // Its own query every step while shown, none while hidden; shown again, one at once. A shown pane beside it
  // steps with the same timer: two of its queries are two steps gone by, in which the hidden pane asked nothing.
  okd::CKRWnd_QueryEntrust beside;
  ASSERT_TRUE(beside.Create(nullptr, "委托", WS_CHILD | WS_VISIBLE, CRect(0, 300, 760, 450), &host_, 32014));
  const int sent = orders.QueriesSent();
  ASSERT_TRUE(PumpUntil([&] { return orders.QueriesSent() >= sent + 2; }, 5000));
  orders.ShowWindow(SW_HIDE);
  const int hidden = orders.QueriesSent(), steps = beside.QueriesSent();
  ASSERT_TRUE(PumpUntil([&] { return beside.QueriesSent() >= steps + 2; }, 10000)) << "two steps of the shown pane";
  EXPECT_EQ(hidden, orders.QueriesSent());
  orders.ShowWindow(SW_SHOW);
  EXPECT_EQ(hidden + 1, orders.QueriesSent());
  orders.DestroyWindow();
  fills.DestroyWindow();
  beside.DestroyWindow();
}

}  // namespace
