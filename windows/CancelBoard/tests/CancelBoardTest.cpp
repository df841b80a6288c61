// The stock cancellable-order window against the test peer, opened by its key through the hub with the stock
// account 10000001 logged in: the peer's resting stock orders listed, each single cancel path (double click,
// Enter, the menu) and the cancel of all reaching the peer's book once, the refusals that send nothing, the
// answer lines, both boxes of the server check; a screenshot of the sorted grid for people to look at. Beside
// 股票交易's 可撤单 page, both lists follow the book after each order and each cancel without a refresh.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrCancelBoard.h"
#include "KrDuringModal.h"
#include "KrPartsWait.h"
#include "KrQueryGrid.h"
#include "KrReqDataApi.h"
#include "KrStockOrderTest.h"
#include "KrStockPartTest.h"
#include "KrWindowHub.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

namespace {

const char kStockAccount[] = "10000001";

// The window serves the first stock or credit server: the option account's stock part.
class CancelBoardTest : public KrStockPartTest {
 protected:
  std::string Plugins() override { return "CancelBoard\n"; }
  // As after the option login: the login names the option queries only, the stock part keeps its own.
  std::vector<int> StockKeptQueries() override { return {}; }

  // A buy limit order of the stock account some ticks below the bid (it rests). Its order number, or "".
  std::string PlaceResting(const char* code, long long qty, int ticksBelow, int server = -1,
                           const char* account = nullptr) {
    if (server < 0) server = server_;
    const std::string whose = account ? account : account_;
    KR_PeerQuote q = {};
    if (!peer_.Quote(code, &q)) return "";
    CKRStockReqFun0200 row;
    if (!KrStockOrderRowOf(server, q.market, &row)) return "";
    std::strcpy(row.szSecCode, code);
    row.nTradeType = 1;
    row.nPriceType = 1;
    row.llQuantity = qty;
    row.llPrice = std::max(q.lower, q.bid - ticksBelow * q.tick);
    const size_t before = Books(whose).orders.size();
    const long sent = peer_.CountOf(110200);
    const int r = KR_SendRequest(sink_.m_hWnd, 110200, 1038, server, reinterpret_cast<char*>(&row), 1, nullptr, 0,
                                 nullptr, 0);
    if (r <= 0) return "";
    if (!peer_.WaitCount(110200, sent + 1, 15000)) return "";
    const KR_PeerBooks b = Books(whose);
    return b.orders.size() == before + 1 && b.orders.back().status == '2' ? b.orders.back().orderNo : "";
  }
  KR_PeerBooks Books(const std::string& account) {
    KR_PeerBooks b;
    peer_.ReadBooks(account.c_str(), &b);
    return b;
  }
  long long Cancelled(const std::string& orderNo) {
    for (const KR_PeerOrderInfo& o : Books(account_).orders)
      if (o.orderNo == orderNo) return o.cancelled;
    return -1;
  }

  // Rests buy orders (code, quantity, ticks below the bid) on the option account's stock part, then opens the
  // window and waits until it lists them all. Their order numbers in the order given; empty when one did not
  // rest or the window did not list them.
  struct Resting {
    const char* code;
    long long qty;
    int ticksBelow;
  };
  std::vector<std::string> OpenWithResting(const std::vector<Resting>& orders) {
    std::vector<std::string> numbers;
    for (const Resting& o : orders) {
      numbers.push_back(PlaceResting(o.code, o.qty, o.ticksBelow));
      if (numbers.back().empty()) return {};
    }
    return Open() && Lists(orders.size()) ? numbers : std::vector<std::string>();
  }
  // Opens the window by its key; its pane and grid.
  bool Open() {
    if (KR_Init() != 0) return false;
    RECT rc = {40, 40, 900, 420};
    if (KR_ActivaWnd(0, 50000, 50009, rc) != 0) return false;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 50000, 50009, w) != 0 || !w) return false;
    dlg_ = dynamic_cast<CWnd*>(w);
    pane_ = dlg_ ? ::GetDlgItem(dlg_->m_hWnd, KR_CANCELBOARD_PANE_ID) : nullptr;
    HWND g = pane_ ? ::GetDlgItem(pane_, KR_CANCELBOARD_GRID_ID) : nullptr;
    grid_ = g ? dynamic_cast<CKR_QueryGridCtrl*>(CWnd::FromHandle(g)) : nullptr;
    return grid_ != nullptr;
  }
  // The order numbers the grid shows, in its order.
  std::vector<std::string> Shown() {
    char* recs = nullptr;
    int n = 0;
    grid_->GetGridData(recs, n);
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(reinterpret_cast<const CKRStockAnsFun0304*>(recs)[i].szOrderNo);
    return v;
  }
  int RowOf(const std::string& orderNo) {
    const std::vector<std::string> v = Shown();
    auto it = std::find(v.begin(), v.end(), orderNo);
    return it == v.end() ? -1 : (int)(it - v.begin()) + grid_->GetFixedRowCount();
  }
  bool Lists(size_t n) {
    return PumpUntil([&] { return Shown().size() == n; }, 15000);
  }
  CPoint Centre(int row, int col) {
    RECT rc = {};
    grid_->GetCellRect(row, col, &rc);
    return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  void PostMouse(UINT m, CPoint p) {
    grid_->PostMessage(m, m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK ? MK_LBUTTON : 0, MAKELPARAM(p.x, p.y));
  }
  // The clicks are handed to the grid at once, at the point given now: a click posted at a row looked up
  // earlier could reach the grid after an answer already on its way has put other rows there.
  void SendMouse(UINT m, CPoint p) {
    grid_->SendMessage(m, m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK ? MK_LBUTTON : 0, MAKELPARAM(p.x, p.y));
  }
  void DoubleClick(CPoint p) {
    SendMouse(WM_LBUTTONDOWN, p);
    SendMouse(WM_LBUTTONUP, p);
    SendMouse(WM_LBUTTONDBLCLK, p);
    SendMouse(WM_LBUTTONUP, p);
  }
  void Menu(UINT id, int row) {
    AnswerMenu(id);
    const CPoint p = row > 0 ? Centre(row, 3) : CPoint(60, 300);
    SendMouse(WM_RBUTTONDOWN, p);
    SendMouse(WM_RBUTTONUP, p);
  }
  // Waits until the peer has carried out n cancel requests in all and the order is cancelled.
  bool CancelledOnPeer(long n, const std::string& orderNo) {
    // The peer is read while the window's messages are pumped: the cancel leaves from the window thread.
    return PumpUntil([&] { return peer_.CountOf(110201) >= n; }, 15000) &&
           PumpUntil([&] { return Cancelled(orderNo) > 0; }, 15000);
  }
  std::vector<std::string> Lines(int level) {
    std::vector<std::string> v;
    for (const LogLine& l : LogLines())
      if (l.module == KR_CANCELBOARD_LOG_MODULE && l.level == level) v.push_back(l.text);
    return v;
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> v;
    for (const ModalRecord& r : ModalLog())
      if (r.kind == AFX_MODAL_MESSAGEBOX) v.push_back(r.text);
    return v;
  }

  CWnd* dlg_ = nullptr;
  HWND pane_ = nullptr;
  CKR_QueryGridCtrl* grid_ = nullptr;
};

TEST_F(CancelBoardTest, ListsTheOrdersAndEachSingleCancelPathCancelsOnceWithoutAQuestion) {
  // A stock account logged in beside: the window keeps to the first stock server, the option account's part.
  ASSERT_TRUE(LoginStockAccount(kStockAccount));
  ASSERT_FALSE(PlaceResting("600000", 900, 3, stockTrade_, kStockAccount).empty());
  const std::string a = PlaceResting("600000", 100, 3), b = PlaceResting("000001", 200, 4),
                    c = PlaceResting("600000", 300, 5), d = PlaceResting("000001", 400, 6);
  ASSERT_FALSE(a.empty() || b.empty() || c.empty() || d.empty());
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Lists(4));
  EXPECT_EQ(CString("买入"), grid_->GetItemText(RowOf(a), 2));
  EXPECT_EQ(CString("600000"), grid_->GetItemText(RowOf(a), 3));
  EXPECT_EQ(CString("浦发银行"), grid_->GetItemText(RowOf(a), 4));
  EXPECT_EQ(CString("100"), grid_->GetItemText(RowOf(a), 5));
  EXPECT_EQ(CString(a.c_str()), grid_->GetItemText(RowOf(a), 9));

  // A double click on the heading and one below the rows cancel nothing; the double click on a row that
  // follows is the only cancel the peer sees.
  long before = peer_.CountOf(110201);
  DoubleClick(Centre(0, 3));
  DoubleClick(CPoint(Centre(1, 3).x, 330));
  DoubleClick(Centre(RowOf(a), 3));
  ASSERT_TRUE(CancelledOnPeer(before + 1, a));
  ASSERT_TRUE(Lists(3));
  EXPECT_EQ(before + 1, peer_.CountOf(110201));
  EXPECT_EQ(100, Cancelled(a));

  // Enter on the highlighted row (the key goes through the grid's PreTranslateMessage, so it is posted: what
  // was already on its way to the window is taken first, then the row is looked up and highlighted).
  before = peer_.CountOf(110201);
  grid_->SetFocus();
  PumpFor(0);
  grid_->HighlightRow(RowOf(b));
  PostKey(grid_->m_hWnd, VK_RETURN);
  ASSERT_TRUE(CancelledOnPeer(before + 1, b));
  ASSERT_TRUE(Lists(2));

  // The menu's "撤单" on a row.
  before = peer_.CountOf(110201);
  Menu(32502, RowOf(c));
  ASSERT_TRUE(CancelledOnPeer(before + 1, c));
  ASSERT_TRUE(Lists(1));
  EXPECT_EQ(before + 1, peer_.CountOf(110201));
  EXPECT_EQ(0, Cancelled(d)) << "the fourth order rests";
  EXPECT_TRUE(Boxes().empty()) << "single cancels ask nothing";

  // Each cancel sent and each answer is logged.
  const std::vector<std::string> sent = Lines(2);
  ASSERT_EQ(3u, sent.size());
  EXPECT_EQ(0u, sent[0].find("股票撤单:  合同号: " + a + " 代码: 600000 撤单数量: 100  委托价格: ")) << sent[0];
  ASSERT_TRUE(PumpUntil([&] { return Lines(7).size() == 3; }, 15000));
  EXPECT_EQ("合同号:" + a + " 新合同号:100 股票撤单指令已发送", Lines(7)[0]);
}

// A lost link and a new login on a new server end the stock server the window took when it opened (the option
// account's stock part ends with its option server): the window takes the new stock part by itself, its list
// comes back with an order rested there too, and a double click cancels that order through the new login.
TEST_F(CancelBoardTest, AfterANewLoginOnANewServerTheListComesBackAndCancels) {
  ASSERT_EQ(1u, OpenWithResting({{"600000", 100, 3}}).size());
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  int part = -1;
  ASSERT_TRUE(WaitNewStockPart(server_, &part)) << "the new stock part";
  server_ = part;
  const std::string b = PlaceResting("000001", 200, 4);
  ASSERT_FALSE(b.empty());
  ASSERT_TRUE(Lists(2)) << "both resting orders, read from the new stock part";
  const long before = peer_.CountOf(110201);
  DoubleClick(Centre(RowOf(b), 3));
  ASSERT_TRUE(CancelledOnPeer(before + 1, b));
  EXPECT_EQ(200, Cancelled(b));
  EXPECT_TRUE(Boxes().empty());
}

// The list is built again between a double click and the window's handling of it (as when an answer of the
// trade layer is taken in between): the order the clicked row showed is cancelled, not the one the row
// shows now; an order that has left the list meanwhile is cancelled by no one.
TEST_F(CancelBoardTest, AClickedRowBuiltAgainBeforeItIsHandledCancelsTheOrderItShowed) {
  ASSERT_EQ(3u, OpenWithResting({{"600000", 100, 3}, {"000001", 200, 4}, {"600000", 300, 5}}).size());
  const auto rowsWithout = [&](const std::string& gone) {
    char* recs = nullptr;
    int n = 0;
    grid_->GetGridData(recs, n);
    std::vector<char> out;
    for (int i = 0; i < n; ++i) {
      const char* r = recs + size_t(i) * sizeof(CKRStockAnsFun0304);
      if (gone != reinterpret_cast<const CKRStockAnsFun0304*>(r)->szOrderNo)
        out.insert(out.end(), r, r + sizeof(CKRStockAnsFun0304));
    }
    return out;
  };
  struct Case {
    const char* what;
    bool clickedLeaves;  // the clicked order leaves the list, else the one shown above it does
  } cases[] = {{"the row above leaves", false}, {"the clicked order leaves", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::string> shown = Shown();
    ASSERT_GE(shown.size(), 2u);
    const std::string above = shown[0], clicked = shown[1];
    const long before = peer_.CountOf(110201);
    DoubleClick(Centre(RowOf(clicked), 3));  // the grid posts the double click of the second row to the window
    std::vector<char> rows = rowsWithout(k.clickedLeaves ? clicked : above);
    grid_->SetGridCtrlData(rows.data(), int(rows.size() / sizeof(CKRStockAnsFun0304)));
    const std::vector<std::string> now = Shown();
    ASSERT_TRUE(now.size() < 2 || now[1] != clicked) << "the second row shows another order now, or none";
    // The window takes the posted double click now, before anything queued ahead of it (an answer of the
    // layer's kept query would put the layer's rows back first).
    const size_t sent = Lines(2).size();
    MSG m;
    ASSERT_TRUE(::PeekMessageA(&m, nullptr, WM_KRGRID_DBLCLK, WM_KRGRID_DBLCLK, PM_REMOVE));
    ::DispatchMessageA(&m);
    if (k.clickedLeaves) {
      EXPECT_EQ(sent, Lines(2).size()) << "no cancel of another order";
      continue;
    }
    EXPECT_EQ(sent + 1, Lines(2).size()) << "one cancel sent";
    ASSERT_TRUE(CancelledOnPeer(before + 1, clicked));
    EXPECT_EQ(before + 1, peer_.CountOf(110201));
    for (const std::string& o : shown)
      if (o != clicked) {
        EXPECT_EQ(0, Cancelled(o)) << o;
      }
    ASSERT_TRUE(Lists(shown.size() - 1));
  }
}

TEST_F(CancelBoardTest, SortedSingleCancelTakesTheShownRowAndCancelAllAsksOnce) {
  const std::vector<std::string> placed = OpenWithResting({{"600000", 100, 3}, {"000001", 500, 4}, {"600000", 300, 5}});
  ASSERT_EQ(3u, placed.size());
  const std::string &a = placed[0], &b = placed[1], &c = placed[2];
  EXPECT_EQ(1, grid_->GetSortColumn());

  // "委托数量" keeps the descending direction: the largest order shows first.
  PostMouse(WM_LBUTTONDOWN, Centre(0, 5));
  PostMouse(WM_LBUTTONUP, Centre(0, 5));
  ASSERT_TRUE(PumpUntil([&] { return grid_->GetSortColumn() == 5; }));
  ASSERT_EQ((std::vector<std::string>{b, c, a}), Shown());
  dlg_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  SaveScreenshot(dlg_->m_hWnd, ShotPath("cancelboard_sorted.png").c_str());

  long before = peer_.CountOf(110201);
  Menu(32502, 1);
  ASSERT_TRUE(CancelledOnPeer(before + 1, b));
  EXPECT_EQ(0, Cancelled(a));
  EXPECT_EQ(0, Cancelled(c));
  ASSERT_TRUE(Lists(2));

  // "全撤": Cancel sends nothing; OK sends one request with every maintained order.
  before = peer_.CountOf(110201);
  AnswerMessageBox("提示", IDCANCEL);
  Menu(32503, 1);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 1; }));
  EXPECT_EQ("共2笔可撤单,确定对所有可撤单进行撤单操作?", Boxes()[0]);
  AnswerMessageBox("提示", IDOK);
  Menu(32503, 2);
  ASSERT_TRUE(CancelledOnPeer(before + 1, a));
  ASSERT_TRUE(PumpUntil([&] { return Cancelled(c) > 0; }, 15000));
  EXPECT_EQ(before + 1, peer_.CountOf(110201)) << "one request with both rows";
  EXPECT_EQ(2u, Boxes().size());
  EXPECT_EQ(300, Cancelled(c));
  ASSERT_TRUE(Lists(0));

  // No orders left: the box after the server check, nothing sent.
  AnswerMessageBox("提示", IDOK);
  ::PostMessageA(pane_, WM_KR_CANCELALL, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 3; }));
  EXPECT_EQ("没有可撤单数据,无法进行全撤操作!", Boxes()[2]);
  EXPECT_EQ(before + 1, peer_.CountOf(110201));
}

// 全撤 cancels the orders the list showed when it asked: an order placed while the question is open (the list
// shows it before the answer) rests, and one request carries exactly the orders asked about.
TEST_F(CancelBoardTest, CancelAllSendsTheOrdersAskedAboutNotOnePlacedDuringTheQuestion) {
  const std::vector<std::string> asked = OpenWithResting({{"600000", 100, 3}, {"000001", 200, 4}});
  ASSERT_EQ(2u, asked.size());
  std::string newcomer;
  bool shown = false;
  KrDuringModal::Install("提示", [&] {
    newcomer = PlaceResting("600000", 300, 5);
    shown = !newcomer.empty() && Lists(3);
  });
  const long before = peer_.CountOf(110201);
  AnswerMessageBox("提示", IDOK);
  Menu(32503, 1);
  ASSERT_TRUE(PumpUntil([&] { return KrDuringModal::Ran(); }, 15000)) << "the question came";
  KrDuringModal::Remove();
  ASSERT_TRUE(shown) << "the list showed the order placed during the question";
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ("共2笔可撤单,确定对所有可撤单进行撤单操作?", Boxes()[0]);
  ASSERT_TRUE(CancelledOnPeer(before + 1, asked[0]));
  ASSERT_TRUE(PumpUntil([&] { return Cancelled(asked[1]) > 0; }, 15000));
  ASSERT_TRUE(Lists(1)) << "the order placed during the question is listed alone";
  EXPECT_EQ(newcomer, Shown()[0]);
  EXPECT_EQ(0, Cancelled(newcomer)) << "the order placed during the question rests";
  EXPECT_EQ(before + 1, peer_.CountOf(110201));
  EXPECT_EQ(2u, Lines(2).size()) << "two cancels sent";
}

// A 全撤 of three orders whose answer comes in part: the first part's cancel is answered, the rest never come.
// Once the transport gives up on them the trader is told which two to look up in 当日委托.
TEST_F(CancelBoardTest, CancelAllWhoseLaterPartsNeverComeNamesTheCancelsToLookUp) {
  const std::vector<std::string> orders =
      OpenWithResting({{"600000", 100, 3}, {"000001", 200, 4}, {"600000", 300, 5}});
  ASSERT_EQ(3u, orders.size());
  KrPartsWait partsWait(500);
  peer_.Hold(110201);
  const long before = peer_.CountOf(110201);
  AnswerMessageBox("提示", IDOK);  // the question
  AnswerMessageBox("提示", IDOK);  // the cancels whose answers never came
  Menu(32503, 1);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) >= before + 1; }, 15000));
  ASSERT_EQ(1, peer_.ReleaseFirst(110201, 1));
  ASSERT_TRUE(PumpUntil([&] { return Lines(7).size() == 1; }, 15000)) << "the first part's answer";
  std::string answered;
  for (const std::string& o : orders)
    if (Lines(7)[0].find("合同号:" + o + " ") == 0) answered = o;
  ASSERT_FALSE(answered.empty()) << Lines(7)[0];
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; }, 15000)) << "the trader is told";
  const std::string box = Boxes()[1];
  EXPECT_EQ(0u, box.find("2笔撤单未收到应答,请在当日委托中查询:")) << box;
  for (const std::string& o : orders)
    EXPECT_EQ(o != answered, box.find("合同号:" + o + " ") != std::string::npos) << o << " in " << box;
  peer_.Release(110201);
}

TEST_F(CancelBoardTest, WithTheTradeLinkDownEveryCancelPathRefusesAndSendsNothing) {
  const std::string a = PlaceResting("600000", 100, 3);
  ASSERT_FALSE(a.empty());
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Lists(1));
  peer_.Stop();
  ASSERT_TRUE(PumpUntil(
      [&] {
        int state = -1;
        KR_ZIVeravGetServerState(server_, state);
        return state == 0 || state == 5 || state == 6;
      },
      15000));
  for (int i = 0; i < 5; ++i) AnswerMessageBox("提示", IDOK);
  DoubleClick(Centre(1, 3));
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 1; }));
  grid_->HighlightRow(1);
  grid_->SetFocus();
  PostKey(grid_->m_hWnd, VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; }));
  Menu(32502, 1);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 3; }));
  Menu(32503, 1);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 4; }));
  ::PostMessageA(pane_, WM_KR_CANCELALL, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 5; }));
  for (const std::string& box : Boxes()) EXPECT_EQ("尚未连接交易服务器,禁止任何相关交易操作", box);

  // A server whose state cannot be read any more (ended under the window).
  ASSERT_EQ(0, KR_ZIVeravEndServer(server_));
  AnswerMessageBox("提示", IDOK);
  DoubleClick(Centre(1, 3));
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 6; }));
  EXPECT_EQ("获取交易服务器连接状态失败,禁止任何相关交易操作", Boxes()[5]);
  EXPECT_TRUE(Lines(2).empty()) << "nothing sent";
  EXPECT_EQ(0, Cancelled(a));
}

TEST_F(CancelBoardTest, RefusedCancelsAreReadAndLoggedRowByRow) {
  const std::string a = PlaceResting("600000", 100, 3), b = PlaceResting("000001", 200, 3);
  ASSERT_FALSE(a.empty() || b.empty());
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Lists(2));

  // Refused by the books: the order filled after it was listed (the kept rows held still meanwhile). The
  // refusal is logged and said, with the server's text.
  peer_.Mute(110304);
  ASSERT_EQ(0, peer_.FillPart(account_.c_str(), a.c_str(), 100));
  long before = peer_.CountOf(110201);
  size_t boxes = Boxes().size();
  AnswerMessageBox("提示", IDOK);
  DoubleClick(Centre(RowOf(a), 3));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) >= before + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return !Lines(7).empty() && Boxes().size() > boxes; }, 15000));
  EXPECT_EQ(0u, Lines(7)[0].find("股票撤单失败,合同号:" + a + ",")) << Lines(7)[0];
  EXPECT_EQ("合同号:[" + a + "]撤单失败:委托已成交，不能撤单", Boxes()[boxes]);

  // An error answer without rows: read, nothing to log, said, nothing else sent.
  peer_.FailNext(110201, KR_PEER_ERR_REFUSED, "柜台拒绝");
  before = peer_.CountOf(110201);
  boxes = Boxes().size();
  AnswerMessageBox("提示", IDOK);
  DoubleClick(Centre(RowOf(b), 3));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) >= before + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() > boxes; }, 15000));
  EXPECT_NE(std::string::npos, Boxes()[boxes].find("撤单失败:柜台拒绝")) << Boxes()[boxes];
  peer_.Mute(110304, false);
  // The next cancel of the same order goes through: the refused one left it resting.
  DoubleClick(Centre(RowOf(b), 3));
  ASSERT_TRUE(CancelledOnPeer(before + 2, b));
  ASSERT_TRUE(PumpUntil([&] { return Lines(7).size() == 2; }, 15000));
  EXPECT_EQ(0u, Lines(7)[1].find("合同号:" + b + " ")) << Lines(7)[1];
  EXPECT_EQ(before + 2, peer_.CountOf(110201));
}

// The first start's windows beside 股票交易: the cancellable-order window and the stock window's 可撤单 page are
// open before the orders. Two resting orders of one stock, then one cancel from each window: after each step
// both lists show the peer's book within a few of the layer's polls, with no 刷新 anywhere.
class CancelBoardBesideStockDeskTest : public CancelBoardTest {
 protected:
  std::string Plugins() override { return "CancelBoard\nStockDesk\n"; }

  // Opens 股票交易 by its key and finds its 可撤单 page's list.
  bool OpenStockDesk() {
    RECT rc = {20, 440, 0, 0};
    if (KR_ActivaWnd(0, 40000, 40008, rc) != 0) return false;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 40008, w) != 0 || !w) return false;
    CWnd* frame = dynamic_cast<CWnd*>(w);
    if (!frame || !frame->m_hWnd) return false;
    ::SetWindowPos(frame->m_hWnd, nullptr, 20, 440, 1100, 420, SWP_NOZORDER);
    // The frame's query window, the 可撤单 page on its tab strip, the page's list.
    const HWND query = ::GetDlgItem(frame->m_hWnd, kStockQueryWnd);
    HWND page = nullptr;
    for (HWND c = query ? ::GetWindow(query, GW_CHILD) : nullptr; c && !page; c = ::GetWindow(c, GW_HWNDNEXT))
      page = ::GetDlgItem(c, kStockCancelPage);
    stockList_ = page ? ::GetDlgItem(page, kStockCancelList) : nullptr;
    return stockList_ != nullptr;
  }
  // The order numbers the stock window's list shows (its third column), in its order.
  std::vector<std::string> StockRows() {
    std::vector<std::string> v;
    const int n = (int)::SendMessageA(stockList_, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char text[64] = {};
      LVITEMA item = {};
      item.iSubItem = kStockOrderNoColumn;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      ::SendMessageA(stockList_, LVM_GETITEMTEXTA, i, (LPARAM)&item);
      v.push_back(text);
    }
    return v;
  }
  std::vector<std::string> StockShown() {
    std::vector<std::string> v = StockRows();
    std::sort(v.begin(), v.end());
    return v;
  }
  std::vector<std::string> BoardShown() {
    std::vector<std::string> v = Shown();
    std::sort(v.begin(), v.end());
    return v;
  }
  // Both lists show these orders (sorted), within the bound; the time it took goes to the output.
  bool BothShow(std::vector<std::string> orders, const char* step) {
    std::sort(orders.begin(), orders.end());
    const ULONGLONG from = ::GetTickCount64();
    const bool shown = PumpUntil([&] { return BoardShown() == orders && StockShown() == orders; }, kBoundMs);
    std::printf("%s: both lists followed the book in %llu ms\n", step, (unsigned long long)(::GetTickCount64() - from));
    return shown;
  }
  void DoubleClickStockRow(const std::string& orderNo) {
    const std::vector<std::string> rows = StockRows();
    const int row = (int)(std::find(rows.begin(), rows.end(), orderNo) - rows.begin());
    RECT rc = {};
    rc.top = 3;  // a column outside the tick boxes
    rc.left = LVIR_BOUNDS;
    ::SendMessageA(stockList_, LVM_GETSUBITEMRECT, row, (LPARAM)&rc);
    const LPARAM at = MAKELPARAM(rc.left + 8, (rc.top + rc.bottom) / 2);
    ::SendMessageA(stockList_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(stockList_, WM_LBUTTONUP, 0, at);
    ::SendMessageA(stockList_, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageA(stockList_, WM_LBUTTONUP, 0, at);
  }

  // The stock window's query window, its 可撤单 page and the page's list; the order number is the list's third
  // column.
  static constexpr int kStockQueryWnd = 32015;
  static constexpr int kStockCancelPage = 32011;
  static constexpr int kStockCancelList = 10004;
  static constexpr int kStockOrderNoColumn = 2;
  // The cancellable orders are asked every 250 ms after trading: a few polls and the posts, on a busy machine.
  static constexpr DWORD kBoundMs = 3000;
  HWND stockList_ = nullptr;
};

TEST_F(CancelBoardBesideStockDeskTest, BothListsFollowTheBookAfterEachOrderAndEachCancelWithoutARefresh) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(OpenStockDesk());
  ASSERT_TRUE(BothShow({}, "opened"));

  // Two buy orders of 600000 at two prices rest on the option account's stock part.
  const std::string a = PlaceResting("600000", 100, 5);
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(BothShow({a}, "first order"));
  const std::string b = PlaceResting("600000", 100, 4);
  ASSERT_FALSE(b.empty());
  EXPECT_TRUE(BothShow({a, b}, "second order"));

  // The first cancelled from the cancellable-order window.
  long before = peer_.CountOf(110201);
  DoubleClick(Centre(RowOf(a), 3));
  ASSERT_TRUE(CancelledOnPeer(before + 1, a));
  EXPECT_TRUE(BothShow({b}, "cancel from 可撤单查询"));

  // The second from the stock window's page, after its confirmation.
  before = peer_.CountOf(110201);
  AnswerMessageBox("确认撤单", IDOK);
  DoubleClickStockRow(b);
  ASSERT_TRUE(CancelledOnPeer(before + 1, b));
  EXPECT_TRUE(BothShow({}, "cancel from 股票交易"));
  EXPECT_EQ(100, Cancelled(a));
  EXPECT_EQ(100, Cancelled(b));
}

}  // namespace
