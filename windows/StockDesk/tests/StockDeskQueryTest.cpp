// The stock query window hosted in a test parent that records what the position pane hands to the frame,
// against the test peer with the option account's stock part (and, where a test needs it, a credit
// account): each page's rows, refresh, filters, the fill pane's distinct fills and position text, the
// position double click, the cancels of the cancellable pane at the peer's book, the image tabs; screenshots
// of every page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KrDuringModal.h"
#include "KrPartsWait.h"
#include "KrReqDataApi.h"
#include "KrStockDesk.h"
#include "KrStockOrderTest.h"
#include "KrStockPartTest.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

namespace {

using namespace stockdesk;

// The frame stand-in: the query window's parent, keeping each position row handed to it.
class HostFrame : public CWnd {
 public:
  std::vector<std::string> codes;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KR_STOCKDESK_HOLDROW) {
      const CKRStockAnsFun0302* row = reinterpret_cast<const CKRStockAnsFun0302*>(wParam);
      codes.push_back(row ? row->szSecCode : "");
      return 1;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

SYSTEMTIME g_now;
void FixedClock(SYSTEMTIME* now) { *now = g_now; }

bool FakeImageSize(const CString& path, int* w, int* h) {
  if (path.Find("missing") >= 0) return false;
  *w = path.Find("wide") >= 0 ? 120 : 70;
  *h = 24;
  return true;
}

class StockDeskQueryTest : public KrStockPartTest {
 protected:
  void SetUp() override {
    KrStockPartTest::SetUp();  // the stock part with the queries the login keeps
    if (HasFatalFailure()) return;
    // The same queries kept for a credit account.
    std::vector<int> kept = StockKeptQueries();
    KR_ZIVeravSetAutoMaintian(KRZIVERAV_CREDIT, kept.data(), int(kept.size()));
  }

  void TearDown() override {
    AfxSetClockHook(nullptr);
    if (query_) {
      query_->DestroyWindow();
      delete query_;
      query_ = nullptr;
    }
    if (frame_.m_hWnd) frame_.DestroyWindow();
    KrStockPartTest::TearDown();
  }

  bool Open() {
    const char* cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)::GetStockObject(WHITE_BRUSH));
    if (!frame_.CreateEx(0, cls, "StockDesk", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(30, 30, 1010, 450),
                         nullptr, 0))
      return false;
    query_ = new CStockDeskQueryWnd;
    CRect client;
    frame_.GetClientRect(&client);
    if (!query_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, client, &frame_, 40008)) return false;
    query_->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return query_->CancelPane().m_hWnd && query_->HoldPane().m_hWnd;
  }
  void Page(int i) {
    query_->Tabs().SetActivePage(i);
    query_->Tabs().Invalidate();
  }
  void Shot(const char* name) {
    frame_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASE);
    PumpFor(50);  // the screenshot's settling
    SaveScreenshot(frame_.m_hWnd, ShotPath(name).c_str());
  }

  // A buy limit order of the pane's account some ticks below the bid (it rests). Its order number, or "".
  std::string Place(const char* code, long long qty, int ticksBelow, int type = 1) {
    KR_PeerQuote q = {};
    if (!peer_.Quote(code, &q)) return "";
    CKRStockReqFun0200 row;
    if (!KrStockOrderRowOf(server_, q.market, &row)) return "";
    std::strcpy(row.szSecCode, code);
    row.nTradeType = type;
    row.nPriceType = 1;
    row.llQuantity = qty;
    row.llPrice = type == 1 ? std::max(q.lower, q.bid - ticksBelow * q.tick) : q.ask + ticksBelow * q.tick;
    const size_t before = Books().orders.size();
    const long sent = peer_.CountOf(110200);
    if (KR_SendRequest(sink_.m_hWnd, 110200, 1038, server_, reinterpret_cast<char*>(&row), 1, nullptr, 0, nullptr,
                       0) <= 0)
      return "";
    if (!PumpUntil([&] { return peer_.CountOf(110200) >= sent + 1; }, 15000)) return "";
    const KR_PeerBooks b = Books();
    return b.orders.size() == before + 1 ? b.orders.back().orderNo : "";
  }
  KR_PeerBooks Books() {
    KR_PeerBooks b;
    peer_.ReadBooks(account_.c_str(), &b);
    return b;
  }
  long long Cancelled(const std::string& orderNo) {
    for (const KR_PeerOrderInfo& o : Books().orders)
      if (o.orderNo == orderNo) return o.cancelled;
    return -1;
  }

  // The contract numbers (or position codes) a list shows, in its order.
  static std::vector<std::string> Shown(CKR_Com_ListCtrl& list, int rowSize, int offset) {
    char* rows = nullptr;
    int n = 0;
    list.GetListDataPiont(rows, n);
    std::vector<std::string> v;
    for (int i = 0; rows && i < n; ++i) v.push_back(rows + (size_t)i * rowSize + offset);
    return v;
  }
  std::vector<std::string> CancelRows() { return Shown(query_->CancelPane().List(), 318, 180); }
  std::vector<std::string> OrderRows() { return Shown(query_->OrderPane().List(), 318, 180); }
  std::vector<std::string> FillRows() { return Shown(query_->FillPane().List(), 342, 180); }
  bool Lists(CKR_Com_ListCtrl& list, int n) {
    return PumpUntil([&] { return list.GetListItems() == n; }, 15000);
  }
  int RowOf(const std::string& number) {
    const std::vector<std::string> v = CancelRows();
    auto it = std::find(v.begin(), v.end(), number);
    return it == v.end() ? -1 : (int)(it - v.begin());
  }
  std::vector<std::string> Lines(int module, int level) {
    std::vector<std::string> v;
    for (const LogLine& l : LogLines())
      if (l.module == module && l.level == level) v.push_back(l.text);
    return v;
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> v;
    for (const ModalRecord& r : ModalLog())
      if (r.kind == AFX_MODAL_MESSAGEBOX) v.push_back(r.caption + "|" + r.text);
    return v;
  }
  HWND StripItem(CWnd& strip, int id) { return ::GetDlgItem(strip.m_hWnd, id); }
  int TypeEntries(CWnd& strip) { return (int)::SendMessageA(StripItem(strip, KR_IDC_STOCKDESK_TYPE), CB_GETCOUNT, 0, 0); }
  void DoubleClickRow(CListCtrl& list, int row, int column) {
    CRect rc;
    list.GetSubItemRect(row, column, LVIR_BOUNDS, rc);
    const LPARAM at = MAKELPARAM(rc.left + 8, (rc.top + rc.bottom) / 2);
    list.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list.PostMessage(WM_LBUTTONUP, 0, at);
    list.PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    list.PostMessage(WM_LBUTTONUP, 0, at);
  }

  HostFrame frame_;
  CStockDeskQueryWnd* query_ = nullptr;
};

TEST_F(StockDeskQueryTest, EveryPageShowsThePeersRowsAndRefreshShowsANewOrderAtOnce) {
  const std::string a = Place("600000", 100, 3), b = Place("000001", 200, 4), c = Place("600000", 300, 5);
  ASSERT_FALSE(a.empty() || b.empty() || c.empty());
  ASSERT_EQ(0, peer_.FillPart(account_.c_str(), c.c_str(), 100));
  ASSERT_TRUE(Open());

  // Page 0, the cancellable orders, is shown first.
  EXPECT_EQ(0, query_->Tabs().GetActiveIndex());
  ASSERT_TRUE(Lists(query_->CancelPane().List(), 3));
  stockdesk::CKR_ListQueryTrade& cancel = query_->CancelPane().List();
  const int ra = RowOf(a);
  ASSERT_GE(ra, 0);
  EXPECT_EQ(CString(a.c_str()), cancel.GetCellText(ra, 2));
  EXPECT_EQ(CString("600000"), cancel.GetCellText(ra, 3));
  EXPECT_EQ(CString("买入"), cancel.GetCellText(ra, 5));
  std::string market;
  const int32_t m = reinterpret_cast<const CKRStockAnsFun0303*>(query_->CancelPane().Rows().data())->nMarket;
  ASSERT_TRUE(krstockdesk::CodedText(31202, reinterpret_cast<const char*>(&m), 4, &market));
  EXPECT_EQ(CString(market.c_str()), cancel.GetCellText(0, 11));
  // Each order on its own exchange: Shanghai's 600000 as 沪A, Shenzhen's 000001 as 深A.
  const int rb = RowOf(b);
  ASSERT_GE(rb, 0);
  EXPECT_EQ(CString("沪A"), cancel.GetCellText(ra, 11));
  EXPECT_EQ(CString("深A"), cancel.GetCellText(rb, 11));
  EXPECT_EQ(3, TypeEntries(query_->CancelPane().Strip())) << "the stock part is no credit account";
  Shot("stockdesk_cancel.png");

  Page(1);
  ASSERT_TRUE(Lists(query_->OrderPane().List(), 3));
  stockdesk::CKR_ListQueryTrade& orders = query_->OrderPane().List();
  std::vector<std::string> shown = OrderRows();
  const int rc = (int)(std::find(shown.begin(), shown.end(), c) - shown.begin());
  ASSERT_LT(rc, 3);
  EXPECT_EQ(CString("部成"), orders.GetCellText(rc, 6));
  EXPECT_EQ(3, TypeEntries(query_->OrderPane().Strip()));
  Shot("stockdesk_orders.png");

  Page(2);
  ASSERT_TRUE(Lists(query_->FillPane().List(), 1));
  EXPECT_EQ(c, FillRows()[0]);
  EXPECT_EQ(CString("普通成交"), query_->FillPane().List().GetCellText(0, 6));
  Shot("stockdesk_fills.png");

  Page(3);
  ASSERT_TRUE(PumpUntil([&] { return query_->HoldPane().List().GetListItems() > 0; }, 15000));
  Shot("stockdesk_positions.png");

  // A new order: "刷新" of the order list's menu and the strip's query button show it at once.
  Page(1);
  const std::string d = Place("000001", 400, 6);
  ASSERT_FALSE(d.empty());
  AnswerMenu(32507);
  RightClick(orders.m_hWnd, 40, 40);
  ASSERT_TRUE(Lists(orders, 4));
  const std::string e = Place("600000", 500, 6);
  ASSERT_FALSE(e.empty());
  ClickButton(StripItem(query_->OrderPane().Strip(), KR_IDC_STOCKDESK_REFRESH));
  ASSERT_TRUE(Lists(orders, 5));
}

TEST_F(StockDeskQueryTest, FiltersByCodeAnywhereAndByType) {
  const std::string a = Place("600000", 100, 3), b = Place("000001", 200, 4), c = Place("510050", 300, 5, 2);
  ASSERT_FALSE(a.empty() || b.empty() || c.empty());
  ASSERT_TRUE(Open());
  Page(1);
  stockdesk::CKR_ListQueryTrade& orders = query_->OrderPane().List();
  ASSERT_TRUE(Lists(orders, 3));
  CKRDialog_ForFilter& strip = query_->OrderPane().Strip();
  auto pickType = [&](CWnd& s, int index) {
    ::SendMessageA(StripItem(s, KR_IDC_STOCKDESK_TYPE), CB_SETCURSEL, index, 0);
    ::SendMessageA(s.m_hWnd, WM_COMMAND, MAKEWPARAM(KR_IDC_STOCKDESK_TYPE, CBN_SELCHANGE),
                   (LPARAM)StripItem(s, KR_IDC_STOCKDESK_TYPE));
  };
  ::SetWindowTextA(StripItem(strip, KR_IDC_STOCKDESK_CODE), "60");
  ASSERT_TRUE(Lists(orders, 1));
  EXPECT_EQ(a, OrderRows()[0]);
  ::SetWindowTextA(StripItem(strip, KR_IDC_STOCKDESK_CODE), "");
  ASSERT_TRUE(Lists(orders, 3));
  pickType(strip, 2);  // 卖出
  ASSERT_TRUE(Lists(orders, 1));
  EXPECT_EQ(c, OrderRows()[0]);
  pickType(strip, 0);
  ASSERT_TRUE(Lists(orders, 3));

  // The cancellable pane: code filter "0001" lists b alone.
  Page(0);
  CKRDialog_ForQueryCancel& cs = query_->CancelPane().Strip();
  ASSERT_TRUE(Lists(query_->CancelPane().List(), 3));
  ::SetWindowTextA(StripItem(cs, KR_IDC_STOCKDESK_CODE), "0001");
  ASSERT_TRUE(Lists(query_->CancelPane().List(), 1));
  EXPECT_EQ(b, CancelRows()[0]);
}

TEST_F(StockDeskQueryTest, FillPaneKeepsEveryDistinctFillAndItsPositionTextForTheDay) {
  const std::string a = Place("600000", 1000, 3), b = Place("000001", 1000, 4);
  ASSERT_FALSE(a.empty() || b.empty());
  ASSERT_EQ(0, peer_.FillPart(account_.c_str(), a.c_str(), 100));
  KRComBaseTool_GetLocalTime(&g_now);  // the test's exchange time
  AfxSetClockHook(&FixedClock);
  ASSERT_TRUE(Open());
  Page(2);
  stockdesk::CKR_ListQueryTrade& fills = query_->FillPane().List();
  ASSERT_TRUE(Lists(fills, 1));
  EXPECT_FALSE(query_->FillPane().Book().Position().empty());
  EXPECT_NE(0u, query_->FillPane().Book().Position().find("KRCD_"));
  EXPECT_EQ(g_now.wDay, query_->FillPane().Book().Day());

  // Fills come across answers; a query repeating them adds nothing.
  ASSERT_EQ(0, peer_.FillPart(account_.c_str(), b.c_str(), 200));
  ASSERT_EQ(0, peer_.FillPart(account_.c_str(), a.c_str(), 300));
  ClickButton(StripItem(query_->FillPane().Strip(), KR_IDC_STOCKDESK_REFRESH));
  ASSERT_TRUE(Lists(fills, 3));
  const long asked = peer_.CountOf(110306);
  ClickButton(StripItem(query_->FillPane().Strip(), KR_IDC_STOCKDESK_REFRESH));
  AnswerMenu(32506);
  RightClick(fills.m_hWnd, 40, 30);
  ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() >= 1; }, 5000));
  EXPECT_EQ(AFX_MODAL_MENU, ModalLog()[0].kind);
  EXPECT_EQ("复制|刷新", ModalLog()[0].text) << "the fill list's menu";
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110306) > asked; }, 5000)) << "the repeated query reaches the peer";
  ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind the repeated query's answer";
  EXPECT_EQ(3, fills.GetListItems());
  EXPECT_EQ(3, query_->FillPane().Book().Count());

  // A new local day: the position text goes and the day is kept before the next query.
  g_now.wDay = g_now.wDay == 28 ? 1 : (WORD)(g_now.wDay + 1);
  ClickButton(StripItem(query_->FillPane().Strip(), KR_IDC_STOCKDESK_REFRESH));
  ASSERT_TRUE(PumpUntil([&] { return query_->FillPane().Book().Day() == g_now.wDay; }, 5000));
  EXPECT_EQ(3, query_->FillPane().Book().Count()) << "the fills stay for the pane's life";
}

TEST_F(StockDeskQueryTest, PositionDoubleClickHandsItsRowToTheFrame) {
  ASSERT_TRUE(Open());
  Page(3);
  stockdesk::CKR_ListQueryTrade& hold = query_->HoldPane().List();
  ASSERT_TRUE(PumpUntil([&] { return hold.GetListItems() > 0; }, 15000));
  const std::vector<std::string> codes = Shown(hold, 237, 60);
  DoubleClickRow(hold, 0, 2);
  ASSERT_TRUE(PumpUntil([&] { return frame_.codes.size() == 1; }, 5000));
  EXPECT_EQ(codes[0], frame_.codes[0]);
  // Below the last row: nothing.
  CRect client;
  hold.GetClientRect(&client);
  const LPARAM below = MAKELPARAM(40, client.bottom - 4);
  hold.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, below);
  hold.PostMessage(WM_LBUTTONUP, 0, below);
  hold.PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, below);
  hold.PostMessage(WM_LBUTTONUP, 0, below);
  PumpFor(0);  // the clicks handled, and all they posted in turn
  EXPECT_EQ(1u, frame_.codes.size());
  EXPECT_EQ(0, ::SendMessageA(query_->HoldPane().m_hWnd, WM_KRLIST_DBLCLK, 999, 0));
}

TEST_F(StockDeskQueryTest, TickedAllAndSingleCancelsReachThePeerOncePerOrder) {
  const std::string a = Place("600000", 100, 3), b = Place("000001", 200, 4), c = Place("600000", 300, 5),
                    d = Place("000001", 400, 6), e = Place("510050", 500, 7, 2);
  ASSERT_FALSE(a.empty() || b.empty() || c.empty() || d.empty() || e.empty());
  ASSERT_TRUE(Open());
  CKRWnd_QueryCancel& pane = query_->CancelPane();
  stockdesk::CKR_ListQueryTrade& list = pane.List();
  ASSERT_TRUE(Lists(list, 5));
  CKRDialog_ForQueryCancel& strip = pane.Strip();

  // Nothing ticked: the box under each caption, nothing sent.
  AnswerMessageBox("提示", IDOK);
  ClickButton(StripItem(strip, KR_IDC_STOCKDESK_CANCEL));
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 1; }));
  AnswerMessageBox("确认撤单", IDOK);
  AnswerMenu(32502);
  RightClick(list.m_hWnd, 60, 30);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; }));
  EXPECT_EQ("提示|请先勾选至少一笔可撤单", Boxes()[0]);
  EXPECT_EQ("确认撤单|请先勾选至少一笔可撤单", Boxes()[1]);

  // Ticked a and c; the confirmation answered Cancel sends nothing and clears the ticks.
  long before = peer_.CountOf(110201);
  list.SetCheckState(RowOf(a), 1);
  list.SetCheckState(RowOf(c), 1);
  AnswerMessageBox("确认撤单", IDCANCEL);
  ClickButton(StripItem(strip, KR_IDC_STOCKDESK_CANCEL));
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 3; }));
  EXPECT_EQ("确认撤单|共2笔可撤单,确定是否进行撤单操作", Boxes()[2]);
  ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind anything sent";
  EXPECT_EQ(before, peer_.CountOf(110201));
  EXPECT_EQ(0, list.GetCheckState(RowOf(a)));
  EXPECT_EQ(0, list.GetCheckState(RowOf(c)));

  // Ticked again and confirmed: one request cancels both, once each. A refresh with the same rows meanwhile
  // keeps the ticks.
  list.SetCheckState(RowOf(a), 1);
  list.SetCheckState(RowOf(c), 1);
  const long asked = peer_.CountOf(110304);
  ::SendMessageA(pane.m_hWnd, WM_KR_CANCEL_REFRESH, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110304) > asked; }, 5000)) << "the refresh reaches the peer";
  ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind the refresh's answer";
  ASSERT_EQ(5, list.GetListItems());
  EXPECT_EQ(1, list.GetCheckState(RowOf(a)));
  AnswerMessageBox("确认撤单", IDOK);
  ::PostMessageA(pane.m_hWnd, WM_KR_CANCEL_TICKED, 1, 0);
  ASSERT_TRUE(PumpUntil([&] { return Cancelled(a) > 0 && Cancelled(c) > 0; }, 15000));
  EXPECT_EQ(before + 1, peer_.CountOf(110201));
  EXPECT_EQ(100, Cancelled(a));
  EXPECT_EQ(300, Cancelled(c));
  ASSERT_TRUE(Lists(list, 3));

  // A double click cancels exactly one order even with another ticked; in the tick column nothing.
  list.SetCheckState(RowOf(b), 1);
  before = peer_.CountOf(110201);
  const size_t boxes = Boxes().size();
  DoubleClickRow(list, RowOf(d), 0);
  ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind anything sent and its answer";
  EXPECT_EQ(boxes, Boxes().size()) << "the tick column cancels nothing";
  AnswerMessageBox("确认撤单", IDOK);
  DoubleClickRow(list, RowOf(d), 3);
  ASSERT_TRUE(PumpUntil([&] { return Cancelled(d) > 0; }, 15000));
  EXPECT_EQ(before + 1, peer_.CountOf(110201));
  EXPECT_EQ(0, Cancelled(b));

  // "全撤" with the type filter "卖出" cancels only the listed sell order.
  ASSERT_TRUE(Lists(list, 2));
  ::SendMessageA(StripItem(strip, KR_IDC_STOCKDESK_TYPE), CB_SETCURSEL, 2, 0);
  ::SendMessageA(strip.m_hWnd, WM_COMMAND, MAKEWPARAM(KR_IDC_STOCKDESK_TYPE, CBN_SELCHANGE),
                 (LPARAM)StripItem(strip, KR_IDC_STOCKDESK_TYPE));
  ASSERT_TRUE(Lists(list, 1));
  before = peer_.CountOf(110201);
  AnswerMessageBox("确认撤单", IDOK);
  ClickButton(StripItem(strip, KR_IDC_STOCKDESK_CANCELALL));
  ASSERT_TRUE(PumpUntil([&] { return Cancelled(e) > 0; }, 15000));
  EXPECT_EQ(before + 1, peer_.CountOf(110201));
  EXPECT_EQ(0, Cancelled(b));
  Shot("stockdesk_cancel_filtered.png");

  // Every sent row and every answer row is logged.
  const std::vector<std::string> sent = Lines(40008, 2);
  ASSERT_EQ(4u, sent.size());
  EXPECT_EQ(0u, sent[0].find("股票撤单:  合同号: " + std::min(a, c) + " 代码: 600000 撤单数量: ")) << sent[0];
  ASSERT_TRUE(PumpUntil([&] { return Lines(40012, 7).size() == 4; }, 15000));
  for (const std::string& line : Lines(40012, 7)) EXPECT_NE(std::string::npos, line.find("股票撤单指令已发送")) << line;

  // No rows left after the sell order: "全撤" shows its box and sends nothing.
  ::SendMessageA(StripItem(strip, KR_IDC_STOCKDESK_TYPE), CB_SETCURSEL, 0, 0);
  ::SendMessageA(strip.m_hWnd, WM_COMMAND, MAKEWPARAM(KR_IDC_STOCKDESK_TYPE, CBN_SELCHANGE),
                 (LPARAM)StripItem(strip, KR_IDC_STOCKDESK_TYPE));
  // The one row left is b's: the filtered list's one row (e's, cancelled) may still stand until the list is read
  // again, and a 全撤 then would cancel e a second time.
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 1 && RowOf(b) == 0; }, 15000));
  AnswerMessageBox("确认撤单", IDOK);
  ::PostMessageA(pane.m_hWnd, WM_KR_CANCEL_ALL, 1, 0);
  ASSERT_TRUE(PumpUntil([&] { return Cancelled(b) > 0; }, 15000));
  ASSERT_TRUE(Lists(list, 0));
  const size_t n = Boxes().size();
  AnswerMessageBox("提示", IDOK);
  ::PostMessageA(pane.m_hWnd, WM_KR_CANCEL_ALL, 1, 0);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == n + 1; }));
  EXPECT_EQ("提示|无可撤单数据,无法进行全撤操作", Boxes().back());
}

// 全撤 and the cancel of the ticked rows send the orders the list showed when they asked: an order placed while
// the question is open (the list shows it, a tick of it included) rests, and the question names the count.
TEST_F(StockDeskQueryTest, CancelsSendTheOrdersAskedAboutNotOnePlacedDuringTheQuestion) {
  struct Case {
    const char* what;
    bool all;  // 全撤, else the ticked rows
  } cases[] = {{"全撤", true}, {"勾选撤单", false}};
  ASSERT_TRUE(Open());
  CKRWnd_QueryCancel& pane = query_->CancelPane();
  stockdesk::CKR_ListQueryTrade& list = pane.List();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string a = Place("600000", 100, 3), b = Place("000001", 200, 4);
    ASSERT_FALSE(a.empty() || b.empty());
    ASSERT_TRUE(PumpUntil([&] { return RowOf(a) >= 0 && RowOf(b) >= 0; }, 15000));
    const int listed = list.GetListItems();
    if (!k.all) {
      list.SetCheckState(RowOf(a), 1);
      list.SetCheckState(RowOf(b), 1);
    }
    std::string newcomer;
    bool shown = false;
    KrDuringModal::Install("确认撤单", [&] {
      newcomer = Place("600000", 300, 5);
      shown = !newcomer.empty() && PumpUntil([&] { return RowOf(newcomer) >= 0; }, 15000);
      if (shown && !k.all) list.SetCheckState(RowOf(newcomer), 1);  // ticked as well, after the question
    });
    const long before = peer_.CountOf(110201);
    const size_t boxes = Boxes().size();
    AnswerMessageBox("确认撤单", IDOK);
    ClickButton(StripItem(pane.Strip(), k.all ? KR_IDC_STOCKDESK_CANCELALL : KR_IDC_STOCKDESK_CANCEL));
    ASSERT_TRUE(PumpUntil([&] { return KrDuringModal::Ran(); }, 15000)) << "the question came";
    KrDuringModal::Remove();
    ASSERT_TRUE(shown) << "the list showed the order placed during the question";
    ASSERT_EQ(boxes + 1, Boxes().size());
    EXPECT_EQ("确认撤单|共" + std::to_string(k.all ? listed : 2) + "笔可撤单,确定是否进行撤单操作", Boxes().back());
    ASSERT_TRUE(PumpUntil([&] { return Cancelled(a) > 0 && Cancelled(b) > 0; }, 15000));
    ASSERT_TRUE(PumpUntil([&] { return RowOf(a) < 0 && RowOf(b) < 0; }, 15000));
    EXPECT_EQ(before + 1, peer_.CountOf(110201)) << "one request";
    EXPECT_EQ(0, Cancelled(newcomer)) << "the order placed during the question rests";
    EXPECT_GE(RowOf(newcomer), 0);
    ASSERT_EQ(0, peer_.FillPart(account_.c_str(), newcomer.c_str(), 300)) << "out of the next case's way";
    ASSERT_TRUE(PumpUntil([&] { return RowOf(newcomer) < 0; }, 15000));
  }
}

// A lost link and a new login on a new server end the stock server the cancel pane found at its last query:
// 全撤 of the order it lists, with no query between, leaves through the new login.
TEST_F(StockDeskQueryTest, AfterANewLoginOnANewServerCancelsGoThere) {
  const std::string a = Place("600000", 100, 3);
  ASSERT_FALSE(a.empty());
  ASSERT_TRUE(Open());
  CKRWnd_QueryCancel& pane = query_->CancelPane();
  ASSERT_TRUE(PumpUntil([&] { return RowOf(a) >= 0; }, 15000));
  const int old = server_;
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  int part = -1;
  ASSERT_TRUE(WaitNewStockPart(old, &part)) << "the new stock part";
  server_ = part;
  const long before = peer_.CountOf(110201);
  const size_t boxes = Boxes().size();
  AnswerMessageBox("确认撤单", IDOK);
  ClickButton(StripItem(pane.Strip(), KR_IDC_STOCKDESK_CANCELALL));
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() > boxes; }, 15000)) << "the question came";
  ASSERT_TRUE(PumpUntil([&] { return Cancelled(a) == 100; }, 15000)) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(before + 1, peer_.CountOf(110201));
  EXPECT_EQ("确认撤单|确定是否进行撤单操作", Boxes()[boxes]);
  EXPECT_EQ(boxes + 1, Boxes().size()) << "no failure box";
}

// A 全撤 of three orders whose answer comes in part: the cancels whose answers never came are named to the trader.
TEST_F(StockDeskQueryTest, CancelAllWhoseLaterPartsNeverComeNamesTheCancelsToLookUp) {
  const std::string a = Place("600000", 100, 3), b = Place("000001", 200, 4), c = Place("600000", 300, 5);
  ASSERT_FALSE(a.empty() || b.empty() || c.empty());
  ASSERT_TRUE(Open());
  CKRWnd_QueryCancel& pane = query_->CancelPane();
  ASSERT_TRUE(Lists(pane.List(), 3));
  KrPartsWait partsWait(500);
  peer_.Hold(110201);
  const long before = peer_.CountOf(110201);
  AnswerMessageBox("确认撤单", IDOK);
  AnswerMessageBox("提示", IDOK);
  ClickButton(StripItem(pane.Strip(), KR_IDC_STOCKDESK_CANCELALL));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) >= before + 1; }, 15000));
  ASSERT_EQ(1, peer_.ReleaseFirst(110201, 1));
  ASSERT_TRUE(PumpUntil([&] { return Lines(40012, 7).size() == 1; }, 15000)) << "the first part's answer";
  std::string answered;
  for (const std::string& o : {a, b, c})
    if (Lines(40012, 7)[0].find("合同号:" + o + " ") == 0) answered = o;
  ASSERT_FALSE(answered.empty()) << Lines(40012, 7)[0];
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; }, 15000)) << "the trader is told";
  const std::string box = Boxes()[1];
  EXPECT_EQ(0u, box.find("提示|2笔撤单未收到应答,请在当日委托中查询:")) << box;
  for (const std::string& o : {a, b, c})
    EXPECT_EQ(o != answered, box.find("合同号:" + o + " ") != std::string::npos) << o << " in " << box;
  peer_.Release(110201);
}

TEST_F(StockDeskQueryTest, CreditAccountFirstGivesSevenTypesAndImageTabsTakeTheirWidths) {
  // The option account's stock part ended: the credit account is the first of the cancellable pane's kinds.
  ASSERT_EQ(0, KR_ZIVeravEndServer(server_));
  server_ = -1;
  ASSERT_TRUE(LoginCreditAccount());
  ASSERT_TRUE(Open());
  ::SendMessageA(query_->CancelPane().m_hWnd, WM_KR_CANCEL_REFRESH, 0, 0);
  EXPECT_EQ(7, TypeEntries(query_->CancelPane().Strip()));

  // Image tabs: each as wide as its active image plus 1, the images decoded once per path.
  ::CCoolTabCtrl& tabs = query_->Tabs();
  ASSERT_TRUE(tabs.ImageMode());
  EXPECT_EQ(CString(".\\config\\icon\\imag_cx2.png"), tabs.PageImage(3, true));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(81, tabs.GetItem(i)->rc.right - tabs.GetItem(i)->rc.left + 1) << i;
  tabs.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);  // both images drawn once
  const int decodes = ::CCoolTabCtrl::ImageDecodes();
  EXPECT_LE(decodes, 2);
  tabs.Layout();
  tabs.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(decodes, ::CCoolTabCtrl::ImageDecodes());

  // An injected source: pages take the paths set before they are added; a missing image leaves 1 pixel; an
  // empty inactive path keeps the colour mode.
  ::CCoolTabCtrl::SetImageSizeSource(&FakeImageSize);
  ::CCoolTabCtrl strip;
  ASSERT_TRUE(strip.Create(CRect(0, 0, 600, 200), &frame_));
  strip.SetFramedLook(TRUE);
  CWnd early, wide, missing;
  const char* cls = AfxRegisterWndClass(0);
  ASSERT_TRUE(early.Create(cls, "", WS_CHILD, CRect(0, 0, 10, 10), &strip, 1));
  ASSERT_TRUE(wide.Create(cls, "", WS_CHILD, CRect(0, 0, 10, 10), &strip, 2));
  ASSERT_TRUE(missing.Create(cls, "", WS_CHILD, CRect(0, 0, 10, 10), &strip, 3));
  strip.SetTabImages("", "x.png");
  EXPECT_FALSE(strip.ImageMode());
  strip.AddPage(&early, "早");
  strip.SetTabImages("a.png", "wide.png");
  strip.AddPage(&wide, "宽");
  strip.SetTabImages("a.png", "missing.png");
  strip.AddPage(&missing, "缺");
  EXPECT_TRUE(strip.ImageMode());
  EXPECT_EQ(CString(), strip.PageImage(0, true));
  EXPECT_EQ(1, strip.GetItem(0)->rc.right - strip.GetItem(0)->rc.left + 1);
  EXPECT_EQ(121, strip.GetItem(1)->rc.right - strip.GetItem(1)->rc.left + 1);
  EXPECT_EQ(1, strip.GetItem(2)->rc.right - strip.GetItem(2)->rc.left + 1);
  ::CCoolTabCtrl::SetImageSizeSource(nullptr);
  strip.DestroyWindow();
}

}  // namespace
