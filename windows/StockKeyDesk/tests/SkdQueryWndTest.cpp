// The hot-key window's query area hosted in a test parent against the test peer (the option account's stock
// part, or a credit account): the four pages with the peer's rows, the halves, the focus of the cancellable
// list, refresh by a heading click, own-orders mode against orders of another link, the strip's lists, and
// cancels and chases that reach the peer's book once per order; screenshots of every page and of the strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "KrDuringModal.h"
#include "KrPartsWait.h"
#include "KrReqDataApi.h"
#include "KrSkdQueryWnd.h"
#include "KrStockKeyDesk.h"
#include "KrStockOrderTest.h"
#include "KrTradeWindowTest.h"
#include "StockKeyDeskRes.h"

namespace {

using namespace skd;

class SkdQueryWndTest : public KrTradeWindowTest {
 protected:
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    KrSkdSetSwitches(krskd::HotKeySwitches());
    ASSERT_TRUE(FirstStockServer(&server_, &account_)) << "the option account's stock part";
    ASSERT_TRUE(Ready(server_));
    Keep();
  }
  void TearDown() override {
    if (area_) {
      if (area_->m_hWnd) area_->DestroyWindow();
      delete area_;
      area_ = nullptr;
    }
    if (host_.m_hWnd) host_.DestroyWindow();
    KrSkdSetSwitches(krskd::HotKeySwitches());
    KrTradeWindowTest::TearDown();
    if (server_ > 0) KR_ZIVeravEndServer(server_);
  }
  bool Ready(int server) {
    return PumpUntil([&] {
      int state = -1;
      return KR_ZIVeravGetServerState(server, state) == 1;
    }, 15000);
  }
  static void Keep() {
    // The queries the login keeps for a stock account, as the login dialog asks for them.
    int kept[] = {110306, 110304, 110302, 110303, 110301};
    KR_ZIVeravSetAutoMaintian(KRZIVERAV_STOCK, kept, 5);
    KR_ZIVeravSetAutoMaintian(KRZIVERAV_CREDIT, kept, 5);
  }
  void UseCreditAccount() {
    ASSERT_EQ(0, KR_ZIVeravEndServer(server_));
    server_ = -1;
    ASSERT_TRUE(LoginCreditAccount());
    ASSERT_TRUE(FirstStockServer(&server_, &account_));
    ASSERT_EQ("10000002", account_);
    ASSERT_TRUE(Ready(server_));
    Keep();
  }

  bool Open(int height = 420) {
    const char* cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)::GetStockObject(WHITE_BRUSH));
    if (!host_.CreateEx(0, cls, "股票热键交易", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(30, 30, 830, 30 + height),
                        nullptr, 0))
      return false;
    area_ = new CKR_QueryWnd;
    CRect client;
    host_.GetClientRect(&client);
    if (!area_->CreateArea(&host_, client)) return false;
    area_->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return area_->CancelPane().m_hWnd && area_->PositionPane().m_hWnd;
  }
  void Shot(const char* name) {
    host_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASE);
    PumpFor(50);  // the screenshot's settling
    SaveScreenshot(host_.m_hWnd, ShotPath(name).c_str());
  }

  KR_PeerQuote Quote(const char* code) {
    KR_PeerQuote q = {};
    EXPECT_TRUE(peer_.Quote(code, &q)) << code;
    return q;
  }
  // A buy limit order through this client's pipe some ticks below the bid (it rests); its number or "".
  std::string Place(const char* code, long long qty, int ticksBelow) {
    const KR_PeerQuote q = Quote(code);
    CKRStockReqFun0200 row;
    if (!KrStockOrderRowOf(server_, q.market, &row)) return "";
    std::strcpy(row.szSecCode, code);
    row.nTradeType = 1;
    row.nPriceType = 1;
    row.llQuantity = qty;
    row.llPrice = std::max(q.lower, q.bid - ticksBelow * q.tick);
    const size_t before = Books().orders.size();
    const long sent = peer_.CountOf(110200);
    if (KR_SendRequest(sink_.m_hWnd, 110200, 1038, server_, reinterpret_cast<char*>(&row), 1, nullptr, 0, nullptr,
                       0) <= 0)
      return "";
    if (!PumpUntil([&] { return peer_.CountOf(110200) >= sent + 1 && Books().orders.size() == before + 1; }, 15000))
      return "";
    return Books().orders.back().orderNo;
  }
  // The same order put into the account's books as if it came on another link.
  std::string PlaceElsewhere(const char* code, long long qty, int ticksBelow) {
    const KR_PeerQuote q = Quote(code);
    std::string no;
    if (peer_.PlaceOptionOrder(account_.c_str(), code, 1, '0', '0', 1, qty, std::max(q.lower, q.bid - ticksBelow * q.tick),
                               &no) != 0)
      return "";
    return no;
  }
  // The client's record of its own orders lives as long as the process, while each test's peer numbers its
  // orders from the start again: numbers an earlier test recorded are used up by filled orders of another
  // link, so that this test's orders of another link carry numbers the client never placed.
  bool SkipRecordedNumbers() {
    char* rows = nullptr;
    int n = 0;
    std::vector<char> name(account_.begin(), account_.end());
    name.push_back(0);
    KR_ZIVeravGetLocalData(110200, name.data(), rows, n, 0);
    const std::unordered_set<std::string> recorded =
        krskd::LocalNumbers(reinterpret_cast<const CKRStockAnsFun0200*>(rows), rows ? n : 0);
    delete[] rows;
    for (int i = 0; i < 200; ++i) {
      const std::string no = PlaceElsewhere("600000", 100, 3);
      if (no.empty() || peer_.FillPart(account_.c_str(), no.c_str(), 100) != 0) return false;
      if (!recorded.count(std::to_string(std::stoll(no) + 1))) return true;
    }
    return false;
  }
  KR_PeerBooks Books() {
    KR_PeerBooks b;
    peer_.ReadBooks(account_.c_str(), &b);
    return b;
  }
  const KR_PeerOrderInfo* Order(const KR_PeerBooks& b, const std::string& no) {
    for (const KR_PeerOrderInfo& o : b.orders)
      if (o.orderNo == no) return &o;
    return nullptr;
  }

  // The contract numbers (or codes) a pane's grid shows, in its order.
  static std::vector<std::string> Shown(CSkdQueryPane& pane, int offset) {
    char* rows = nullptr;
    int n = 0;
    pane.Grid().GetGridData(rows, n);
    std::vector<std::string> v;
    const int size = krskd::PaneOf(pane.Grid().GetPaneKind() == 1 ? 0 : pane.Grid().GetPaneKind() == 3 ? 1
                                   : pane.Grid().GetPaneKind() == 2 ? 2 : 3).rowSize;
    for (int i = 0; rows && i < n; ++i) v.push_back(rows + (size_t)i * size + offset);
    return v;
  }
  bool Rows(CSkdQueryPane& pane, int n) {
    return PumpUntil([&] { return pane.Grid().GetRowCount() - pane.Grid().GetFixedRowCount() == n; }, 15000);
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> v;
    for (const ModalRecord& r : ModalLog())
      if (r.kind == AFX_MODAL_MESSAGEBOX) v.push_back(r.caption + "|" + r.text);
    return v;
  }
  std::vector<std::string> Lines(int level) {
    std::vector<std::string> v;
    for (const LogLine& l : LogLines())
      if (l.module == KR_SKD_LOG_MODULE && l.level == level) v.push_back(l.text);
    return v;
  }
  HWND StripItem(int id) { return ::GetDlgItem(area_->CancelPane().Strip().m_hWnd, id); }
  void Pick(int id, int index) {
    ::SendMessageA(StripItem(id), CB_SETCURSEL, index, 0);
    ::SendMessageA(area_->CancelPane().Strip().m_hWnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)StripItem(id));
  }
  void NoConfirmation() {
    krskd::HotKeySwitches s;
    s.beforeCancelSure = false;
    KrSkdSetSwitches(s);
  }
  // The peer's orders after `before` of a code: the chase's re-orders.
  std::vector<KR_PeerOrderInfo> NewOrders(size_t before) {
    const KR_PeerBooks b = Books();
    return std::vector<KR_PeerOrderInfo>(b.orders.begin() + std::min(before, b.orders.size()), b.orders.end());
  }

  int server_ = -1;
  std::string account_;
  CWnd host_;
  CKR_QueryWnd* area_ = nullptr;
};

TEST_F(SkdQueryWndTest, FourPagesShowThePeersRowsInHalvesAndRefreshByHeading) {
  const std::string a = Place("600000", 100, 3), b = Place("000001", 200, 4), c = Place("600000", 300, 5);
  ASSERT_FALSE(a.empty() || b.empty() || c.empty());
  ASSERT_EQ(0, peer_.FillPart(account_.c_str(), c.c_str(), 100));
  ASSERT_TRUE(Open(301 + 0));
  CRect client, upper, lower;
  area_->GetClientRect(&client);
  area_->UpperTabs().GetWindowRect(&upper);
  area_->LowerTabs().GetWindowRect(&lower);
  EXPECT_EQ(client.Height() / 2, upper.Height());
  EXPECT_EQ(client.Height() - client.Height() / 2, lower.Height());
  EXPECT_EQ(KR_IDC_SKD_UPPER_TABS, area_->UpperTabs().GetDlgCtrlID());
  EXPECT_EQ(KR_IDC_SKD_LOWER_TABS, area_->LowerTabs().GetDlgCtrlID());
  // A 301-pixel area: 150 above, 151 below.
  area_->SetWindowPos(nullptr, 0, 0, 600, 301, SWP_NOZORDER | SWP_NOACTIVATE);
  area_->UpperTabs().GetWindowRect(&upper);
  area_->LowerTabs().GetWindowRect(&lower);
  EXPECT_EQ(150, upper.Height());
  EXPECT_EQ(151, lower.Height());
  host_.SetWindowPos(nullptr, 0, 0, 800, 460, SWP_NOZORDER | SWP_NOMOVE);
  area_->SetWindowPos(nullptr, 0, 0, 800, 460, SWP_NOZORDER | SWP_NOACTIVATE);

  CancelBoard& cancel = area_->CancelPane();
  EXPECT_EQ(server_, cancel.ServerId());
  EXPECT_EQ(CString(account_.c_str()), cancel.AccountName());
  ASSERT_TRUE(Rows(cancel, 3));
  std::vector<std::string> shown = Shown(cancel, 180);
  std::sort(shown.begin(), shown.end());
  std::vector<std::string> placed = {a, b, c};
  std::sort(placed.begin(), placed.end());
  EXPECT_EQ(placed, shown);
  EXPECT_EQ(12, cancel.Grid().GetColumnCount());
  EXPECT_EQ(5, cancel.Grid().GetFixedColumnCount());
  EXPECT_EQ(CString("合同号"), cancel.Grid().GetItemText(0, 2));
  EXPECT_EQ(1, cancel.Grid().GetSortColumn());
  EXPECT_EQ(200009, cancel.Grid().GetDlgCtrlID());
  Shot("stockkeydesk_query_cancel.png");

  area_->UpperTabs().SetActivePage(1);
  ASSERT_TRUE(Rows(area_->OrderPane(), 3));
  EXPECT_EQ(14, area_->OrderPane().Grid().GetColumnCount());
  EXPECT_EQ(6, area_->OrderPane().Grid().GetFixedColumnCount());
  Shot("stockkeydesk_query_orders.png");

  ASSERT_TRUE(Rows(area_->FillPane(), 1));
  EXPECT_EQ(c, Shown(area_->FillPane(), 180)[0]);
  EXPECT_EQ(10, area_->FillPane().Grid().GetSortColumn());
  area_->LowerTabs().SetActivePage(1);
  ASSERT_TRUE(PumpUntil([&] { return area_->PositionPane().RowCount() > 0; }, 15000));
  EXPECT_EQ(13, area_->PositionPane().Grid().GetColumnCount());
  Shot("stockkeydesk_query_positions.png");

  // FocusCancelList: the cancellable page in front, the focus in its grid, its first row highlighted.
  area_->FocusCancelList();
  EXPECT_EQ(0, area_->UpperTabs().GetActiveIndex());
  EXPECT_EQ(cancel.Grid().m_hWnd, ::GetFocus());
  EXPECT_EQ(1, cancel.Grid().GetRowHighLight());

  // A heading click sends the pane's query again: a new order shows without any other prompt.
  const std::string d = Place("000001", 400, 6);
  ASSERT_FALSE(d.empty());
  RECT head = {};
  cancel.Grid().GetCellRect(0, 3, &head);
  Click(cancel.Grid().m_hWnd, (head.left + head.right) / 2, (head.top + head.bottom) / 2);
  ASSERT_TRUE(Rows(cancel, 4));
}

TEST_F(SkdQueryWndTest, CreditAccountFirstAndNoServerLeaveTheirMarks) {
  UseCreditAccount();
  if (HasFatalFailure()) return;
  const std::string a = Place("600000", 100, 3);
  ASSERT_FALSE(a.empty());
  ASSERT_TRUE(Open());
  EXPECT_EQ(server_, area_->CancelPane().ServerId());
  EXPECT_EQ(CString("10000002"), area_->OrderPane().AccountName());
  ASSERT_TRUE(Rows(area_->CancelPane(), 1));
  EXPECT_EQ(a, Shown(area_->CancelPane(), 180)[0]);
}

TEST_F(SkdQueryWndTest, WithoutAStockServerEveryGridStaysEmptyAndNothingIsSent) {
  // The link dropped and kept down before the server ends: a poll of its own queries it sent just before could
  // otherwise reach the peer after the count below was taken.
  ASSERT_TRUE(KeepTheTradeLinkDown(server_));
  ASSERT_EQ(0, KR_ZIVeravEndServer(server_));
  server_ = -1;
  ReconnectQuickly();
  const long before = peer_.CountOf(110304) + peer_.CountOf(110303) + peer_.CountOf(110306) + peer_.CountOf(110302);
  ASSERT_TRUE(Open());
  for (CSkdQueryPane* p : std::vector<CSkdQueryPane*>{&area_->CancelPane(), &area_->OrderPane(), &area_->FillPane(),
                                                      &area_->PositionPane()}) {
    EXPECT_EQ(-1, p->ServerId());
    EXPECT_EQ(0, p->SendQuery());
    EXPECT_EQ(0, p->Grid().GetRowCount() - p->Grid().GetFixedRowCount());
  }
  // Actions stop silently without a server.
  area_->CancelPane().PostMessage(KR_SKD_CANCEL_ALL);
  area_->CancelPane().PostMessage(KR_SKD_CHASE_ALL);
  PumpFor(0);  // the actions handled, and all they posted in turn
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(before, peer_.CountOf(110304) + peer_.CountOf(110303) + peer_.CountOf(110306) + peer_.CountOf(110302));
}

TEST_F(SkdQueryWndTest, OwnOrdersModeShowsOnlyOrdersPlacedThroughThisClient) {
  ASSERT_TRUE(SkipRecordedNumbers());
  const std::string mine = Place("600000", 100, 3), other = PlaceElsewhere("000001", 200, 4),
                    mine2 = Place("000001", 300, 5);
  ASSERT_FALSE(mine.empty() || other.empty() || mine2.empty());
  krskd::HotKeySwitches s;
  s.cancelQuery = s.entrustQuery = true;
  KrSkdSetSwitches(s);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Rows(area_->CancelPane(), 2));
  std::vector<std::string> shown = Shown(area_->CancelPane(), 180);
  std::sort(shown.begin(), shown.end());
  std::vector<std::string> want = {mine, mine2};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(want, shown);
  // The order pane too (orders of earlier numbers this process recorded may show beside them).
  ASSERT_TRUE(PumpUntil([&] {
    const std::vector<std::string> v = Shown(area_->OrderPane(), 180);
    return std::count(v.begin(), v.end(), mine) == 1 && std::count(v.begin(), v.end(), mine2) == 1;
  }, 15000));
  const std::vector<std::string> orders = Shown(area_->OrderPane(), 180);
  EXPECT_EQ(0, std::count(orders.begin(), orders.end(), other));
  // The fill pane stays in plain mode: the other link's partial fill shows.
  ASSERT_EQ(0, peer_.FillPart(account_.c_str(), other.c_str(), 100));
  ASSERT_TRUE(PumpUntil([&] {
    const std::vector<std::string> v = Shown(area_->FillPane(), 180);
    return std::count(v.begin(), v.end(), other) == 1;
  }, 15000));
}

TEST_F(SkdQueryWndTest, StripListsButtonsAndKeys) {
  ASSERT_TRUE(Open());
  CKR_CancelDlg& strip = area_->CancelPane().Strip();
  EXPECT_EQ(1, strip.PriceKind());
  EXPECT_EQ(krskd::kChoiceLatest, strip.PriceChoice());
  EXPECT_EQ(13, (int)::SendMessageA(StripItem(KR_IDC_SKD_PRICE_CHOICE), CB_GETCOUNT, 0, 0));
  const struct {
    int index, code;
  } limits[] = {{0, 1000}, {1, 4}, {5, 0}, {6, 1002}, {7, 10}, {11, 14}, {12, 1001}};
  for (const auto& l : limits) {
    Pick(KR_IDC_SKD_PRICE_CHOICE, l.index);
    EXPECT_EQ(l.code, strip.PriceChoice()) << l.index;
  }
  Pick(KR_IDC_SKD_PRICE_KIND, 1);
  EXPECT_EQ(2, (int)::SendMessageA(StripItem(KR_IDC_SKD_PRICE_CHOICE), CB_GETCOUNT, 0, 0));
  EXPECT_EQ(5, strip.PriceKind());
  Pick(KR_IDC_SKD_PRICE_CHOICE, 1);
  EXPECT_EQ(7, strip.PriceKind());
  Pick(KR_IDC_SKD_PRICE_CHOICE, 0);
  EXPECT_EQ(5, strip.PriceKind());
  Pick(KR_IDC_SKD_PRICE_KIND, 0);
  EXPECT_EQ(1, strip.PriceKind());
  EXPECT_EQ(krskd::kChoiceLatest, strip.PriceChoice()) << "back to the latest price";
  EXPECT_EQ(6, (int)::SendMessageA(StripItem(KR_IDC_SKD_PRICE_CHOICE), CB_GETCURSEL, 0, 0));
  // The buttons take one frame of the four-frame image: hover is the fourth frame in this strip.
  PngButton& chase = strip.ChaseButton();
  ASSERT_GT(chase.m_nFrameWidth, 0);
  CRect rc;
  chase.GetClientRect(&rc);
  EXPECT_EQ(chase.m_nImageWidth / 4, rc.Width());
  EXPECT_EQ(0, chase.FrameFor(0));
  EXPECT_EQ(2, chase.FrameFor(ODS_SELECTED));
  chase.m_bHover = TRUE;
  EXPECT_EQ(3, chase.FrameFor(ODS_SELECTED));
  chase.m_bHover = FALSE;
  // Enter and Esc in the strip do nothing; other keys in its lists change nothing.
  ::SetFocus(StripItem(KR_IDC_SKD_PRICE_CHOICE));
  PostKey(StripItem(KR_IDC_SKD_PRICE_CHOICE), VK_RETURN);
  PostKey(StripItem(KR_IDC_SKD_PRICE_CHOICE), VK_ESCAPE);
  PostKey(StripItem(KR_IDC_SKD_PRICE_CHOICE), VK_DOWN);
  PumpFor(0);  // the keys handled, and all they posted in turn
  EXPECT_TRUE(strip.IsWindowVisible());
  EXPECT_EQ(6, (int)::SendMessageA(StripItem(KR_IDC_SKD_PRICE_CHOICE), CB_GETCURSEL, 0, 0));
  EXPECT_TRUE(Boxes().empty());
  SaveScreenshot(strip.m_hWnd, ShotPath("stockkeydesk_cancel_strip.png").c_str());
}

TEST_F(SkdQueryWndTest, CancelAllAndSingleCancelsReachThePeerOnce) {
  const std::string a = Place("600000", 100, 3), b = Place("000001", 200, 4);
  ASSERT_FALSE(a.empty() || b.empty());
  ASSERT_TRUE(Open());
  CancelBoard& cancel = area_->CancelPane();
  ASSERT_TRUE(Rows(cancel, 2));
  const long sent = peer_.CountOf(110201);
  // Cancel all: the confirmation answered Cancel sends nothing; OK cancels both in one request.
  AnswerMessageBox("提示", IDCANCEL);
  area_->CancelAllFromHotKey();
  EXPECT_EQ(sent, peer_.CountOf(110201));
  AnswerMessageBox("提示", IDOK);
  ClickButton(StripItem(KR_IDC_SKD_CANCEL_ALL));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) == sent + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] {
    const KR_PeerBooks bk = Books();
    return Order(bk, a)->cancelled == 100 && Order(bk, b)->cancelled == 200;
  }, 15000));
  ASSERT_TRUE(Rows(cancel, 0));
  const std::vector<std::string> boxes = Boxes();
  EXPECT_EQ(2u, boxes.size());
  EXPECT_EQ("提示|确定对所有可撤单进行撤单操作?", boxes.back());
  // The request lines and the answer lines are logged.
  EXPECT_EQ(2u, Lines(2).size());
  ASSERT_TRUE(PumpUntil([&] { return Lines(7).size() == 2; }, 15000));
  // With nothing listed: the refusal box.
  AnswerMessageBox("提示", IDOK);
  ClickButton(StripItem(KR_IDC_SKD_CANCEL_ALL));
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 3; }));
  EXPECT_EQ("提示|没有可撤单数据,无法进行全撤操作!", Boxes().back());

  // Single cancels: from the menu (the row under the click) and from Enter (the highlighted row).
  const std::string c = Place("600000", 300, 5), d = Place("000001", 400, 6);
  ASSERT_FALSE(c.empty() || d.empty());
  ASSERT_TRUE(Rows(cancel, 2));
  const long sent2 = peer_.CountOf(110201);
  const std::string first = Shown(cancel, 180)[0], second = Shown(cancel, 180)[1];
  AnswerMenu(WM_USER + 31478);
  AnswerMessageBox("提示", IDOK);
  RECT rc = {};
  cancel.Grid().GetCellRect(1, 3, &rc);
  RightClick(cancel.Grid().m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) == sent2 + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return Order(Books(), first)->cancelled > 0; }, 15000));
  EXPECT_EQ(0, Order(Books(), second)->cancelled);
  EXPECT_EQ(cancel.Grid().m_hWnd, ::GetFocus()) << "the grid has the focus back";
  ASSERT_TRUE(Rows(cancel, 1));
  EXPECT_EQ("提示|证券代码:" + std::string(first == c ? "600000" : "000001") + ",确定进行撤单操作?", Boxes().back());
  NoConfirmation();
  cancel.Grid().SetRowHighLight(1);
  PostKey(cancel.Grid().m_hWnd, VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return Order(Books(), second)->cancelled > 0; }, 15000));
  EXPECT_EQ(sent2 + 2, peer_.CountOf(110201));
  // A row outside the list: the refusal box.
  AnswerMessageBox("提示", IDOK);
  cancel.PostMessage(WM_USER + 31478, 7);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().back() == "提示|请选择有效的可撤单记录进行交易"; }));
  EXPECT_EQ(sent2 + 2, peer_.CountOf(110201));
}

// A lost link and a new login on a new server end the stock server the panes took when they opened (the option
// account's stock part ends with its option server): each pane takes the new one by itself, the lists come
// back from it with an order placed there, and 全撤 cancels through the new login.
TEST_F(SkdQueryWndTest, AfterANewLoginOnANewServerTheListsComeFromItAndCancelsGoThere) {
  const std::string a = Place("600000", 100, 3);
  ASSERT_FALSE(a.empty());
  ASSERT_TRUE(Open());
  CancelBoard& cancel = area_->CancelPane();
  ASSERT_TRUE(Rows(cancel, 1));
  const int old = server_;
  ASSERT_EQ(old, cancel.ServerId());
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  int part = -1;
  ASSERT_TRUE(WaitNewStockPart(old, &part)) << "the new stock part";
  server_ = part;
  Keep();
  const std::string b = Place("000001", 200, 4);
  ASSERT_FALSE(b.empty());
  ASSERT_TRUE(PumpUntil([&] {
    return cancel.ServerId() == part && area_->OrderPane().ServerId() == part &&
           area_->FillPane().ServerId() == part && area_->PositionPane().ServerId() == part;
  }, 15000)) << "every pane holds the new stock part";
  ASSERT_TRUE(Rows(cancel, 2)) << "both resting orders, read from the new stock part";
  const long sent = peer_.CountOf(110201);
  AnswerMessageBox("提示", IDOK);
  ClickButton(StripItem(KR_IDC_SKD_CANCEL_ALL));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) == sent + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] {
    const KR_PeerBooks bk = Books();
    return Order(bk, a)->cancelled == 100 && Order(bk, b)->cancelled == 200;
  }, 15000));
  ASSERT_TRUE(Rows(cancel, 0));
}

// A switch of site ends the stock market server the cancel board found when it opened: the board takes the new
// one by itself, and a market chase of a listed order re-orders at the new server's quote.
TEST_F(SkdQueryWndTest, AfterANewMarketServerTheCancelBoardQuotesFromIt) {
  const std::string a = Place("600000", 100, 3);
  ASSERT_FALSE(a.empty());
  ASSERT_TRUE(Open());
  CancelBoard& cancel = area_->CancelPane();
  ASSERT_TRUE(Rows(cancel, 1));
  const int old = stockMarket_;
  ASSERT_EQ(old, cancel.MarketServer());
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_STOCK));
  ASSERT_NE(old, stockMarket_);
  ASSERT_TRUE(PumpUntil([&] { return cancel.MarketServer() == stockMarket_; }, 15000))
      << "the board holds the new market server";
  // The listed order's quote asked of the new server: its snapshot is held there.
  CKRDCM_struStockMarketCode code = {};
  std::strcpy(code.szCode, "600000");
  ASSERT_TRUE(PumpUntil([&] {
    char* rows = nullptr;
    int n = 0;
    const bool held = KR_RADorivuGetMaintianData(stockMarket_, 1101, rows, n, 0, reinterpret_cast<char*>(&code), 1,
                                                 (KR_ENUM_TICKDATA)0) == 0 && rows && n > 0;
    delete[] rows;
    return held;
  }, 15000)) << "the new server holds the listed order's snapshot";
}

// A 全撤 of three orders whose answer comes in part: the cancels whose answers never came are named to the trader.
TEST_F(SkdQueryWndTest, CancelAllWhoseLaterPartsNeverComeNamesTheCancelsToLookUp) {
  const std::string a = Place("600000", 100, 3), b = Place("000001", 200, 4), c = Place("600000", 300, 5);
  ASSERT_FALSE(a.empty() || b.empty() || c.empty());
  ASSERT_TRUE(Open());
  CancelBoard& cancel = area_->CancelPane();
  ASSERT_TRUE(Rows(cancel, 3));
  KrPartsWait partsWait(500);
  peer_.Hold(110201);
  const long sent = peer_.CountOf(110201);
  const size_t boxes = Boxes().size();
  AnswerMessageBox("提示", IDOK);  // the question
  AnswerMessageBox("提示", IDOK);  // the cancels whose answers never came
  ClickButton(StripItem(KR_IDC_SKD_CANCEL_ALL));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) >= sent + 1; }, 15000));
  ASSERT_EQ(1, peer_.ReleaseFirst(110201, 1));
  ASSERT_TRUE(PumpUntil([&] { return Lines(7).size() == 1; }, 15000)) << "the first part's answer";
  std::string answered;
  for (const std::string& o : {a, b, c})
    if (Lines(7)[0].find("合同号:" + o + " ") == 0) answered = o;
  ASSERT_FALSE(answered.empty()) << Lines(7)[0];
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == boxes + 2; }, 15000)) << "the trader is told";
  const std::string box = Boxes().back();
  EXPECT_EQ(0u, box.find("提示|2笔撤单未收到应答,请在当日委托中查询:")) << box;
  for (const std::string& o : {a, b, c})
    EXPECT_EQ(o != answered, box.find("合同号:" + o + " ") != std::string::npos) << o << " in " << box;
  peer_.Release(110201);
}

// The cancel confirmed is the cancel sent: while a single cancel's question is open a new order reloads the
// list and another cancel runs to its end; after OK the order asked about is cancelled, once, and the other
// cancel's row is not sent again.
TEST_F(SkdQueryWndTest, ACancelSendsTheRowItAskedAboutWhateverHappensDuringTheQuestion) {
  const std::string a = Place("600000", 100, 3), b = Place("000001", 200, 4);
  ASSERT_FALSE(a.empty() || b.empty());
  ASSERT_TRUE(Open());
  CancelBoard& cancel = area_->CancelPane();
  ASSERT_TRUE(Rows(cancel, 2));
  const std::string asked = Shown(cancel, 180)[0], other = Shown(cancel, 180)[1];
  const long sent = peer_.CountOf(110201);
  const int requests = KR_PeerTradeRequestCount(110201);
  std::string fresh;
  bool reloaded = false;
  AnswerMessageBox("提示", IDOK);  // the other cancel's question
  AnswerMessageBox("提示", IDOK);  // the question asked first
  KrDuringModal::Install("提示", [&] {
    fresh = Place("600000", 300, 5);
    reloaded = Rows(cancel, 3);
    const std::vector<std::string> now = Shown(cancel, 180);
    const int at = (int)(std::find(now.begin(), now.end(), other) - now.begin());
    cancel.SendMessage(WM_USER + 31478, (WPARAM)(at + cancel.Grid().GetFixedRowCount()));
  });
  cancel.PostMessage(WM_USER + 31478, (WPARAM)cancel.Grid().GetFixedRowCount());
  const bool arrived = PumpUntil([&] { return peer_.CountOf(110201) >= sent + 2; }, 15000);
  KrDuringModal::Remove();
  ASSERT_TRUE(arrived);
  EXPECT_TRUE(KrDuringModal::Ran());
  EXPECT_TRUE(reloaded) << "the new order listed while the question was open";
  ASSERT_FALSE(fresh.empty());
  ASSERT_TRUE(PumpUntil([&] {
    const KR_PeerBooks bk = Books();
    return Order(bk, asked)->cancelled > 0 && Order(bk, other)->cancelled > 0;
  }, 15000));
  EXPECT_EQ(0, Order(Books(), fresh)->cancelled) << "the new order stays";
  // Two requests of one row each: the other cancel's, then the question's.
  ASSERT_EQ(requests + 2, KR_PeerTradeRequestCount(110201));
  std::vector<std::string> numbers;
  for (int i = requests; i < requests + 2; ++i) {
    std::vector<char> body(sizeof(CKRStockReqFun0201) * 4, 0);
    KR_PeerTradeRequest head = {};
    ASSERT_EQ((int)sizeof(CKRStockReqFun0201), KR_PeerGetTradeRequest(110201, i, &head, body.data(), (int)body.size()));
    const CKRStockReqFun0201& r = *reinterpret_cast<const CKRStockReqFun0201*>(body.data());
    numbers.push_back(std::string(r.szOrderNo, strnlen(r.szOrderNo, sizeof r.szOrderNo)));
  }
  EXPECT_EQ((std::vector<std::string>{other, asked}), numbers);
  ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind anything more sent";
  EXPECT_EQ(sent + 2, peer_.CountOf(110201));
}

TEST_F(SkdQueryWndTest, ChaseAllAtSell1ReordersEachCancelledQuantityOnce) {
  const std::string a = Place("600000", 100, 3), b = Place("000001", 200, 4);
  ASSERT_FALSE(a.empty() || b.empty());
  NoConfirmation();
  ASSERT_TRUE(Open());
  CancelBoard& cancel = area_->CancelPane();
  ASSERT_TRUE(Rows(cancel, 2));
  ASSERT_NE(-1, cancel.MarketServer());
  Pick(KR_IDC_SKD_PRICE_CHOICE, 5);  // 卖1
  const size_t before = Books().orders.size();
  const long orders = peer_.CountOf(110200);
  ClickButton(StripItem(KR_IDC_SKD_CHASE_ALL));
  // The first search, right after the cancels went out, finds nothing: both numbers wait.
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) > 0 && !cancel.ChaseList().empty(); }, 5000));
  EXPECT_EQ(orders, peer_.CountOf(110200));
  // Once the peer reports the cancels, a tick re-orders each cancelled quantity at the sell-1 price.
  ASSERT_TRUE(PumpUntil([&] { return cancel.ChaseList().empty() && NewOrders(before).size() == 2; }, 15000));
  cancel.SearchReorders();
  PumpUntil([&] { return peer_.CountOf(110200) > orders + 1; }, 300);
  std::vector<KR_PeerOrderInfo> re = NewOrders(before);
  ASSERT_EQ(2u, re.size()) << "each number once";
  std::sort(re.begin(), re.end(), [](const KR_PeerOrderInfo& x, const KR_PeerOrderInfo& y) { return x.code < y.code; });
  EXPECT_EQ("000001", re[0].code);
  EXPECT_EQ(200, re[0].quantity);
  EXPECT_EQ(Quote("000001").ask, re[0].price);
  EXPECT_EQ("600000", re[1].code);
  EXPECT_EQ(100, re[1].quantity);
  EXPECT_EQ(Quote("600000").ask, re[1].price);
  EXPECT_EQ(Books().orders.size(), before + 2);
  char tick[160];
  std::snprintf(tick, sizeof tick, "chase tick: two reads %.1f us, search %.1f us", cancel.LastReadMicros(),
                cancel.LastSearchMicros());
  std::printf("%s\n", tick);
  RecordProperty("chase_tick", tick);
}

TEST_F(SkdQueryWndTest, MarketChaseGoesOutAtPriceZeroAndDownServerStopsEveryAction) {
  const std::string a = Place("600000", 100, 3);
  ASSERT_FALSE(a.empty());
  NoConfirmation();
  ASSERT_TRUE(Open());
  CancelBoard& cancel = area_->CancelPane();
  ASSERT_TRUE(Rows(cancel, 1));
  Pick(KR_IDC_SKD_PRICE_KIND, 1);
  Pick(KR_IDC_SKD_PRICE_CHOICE, 1);  // 最优五档剩余转限价
  const size_t before = Books().orders.size();
  // From the menu's "追单" on the row.
  AnswerMenu(WM_USER + 31480);
  RECT rc = {};
  cancel.Grid().GetCellRect(1, 3, &rc);
  RightClick(cancel.Grid().m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return cancel.ChaseList().empty() && NewOrders(before).size() == 1; }, 15000));
  const KR_PeerOrderInfo re = NewOrders(before)[0];
  EXPECT_EQ("600000", re.code);
  EXPECT_EQ(100, re.quantity);
  bool sevenLogged = false;
  for (const std::string& l : Lines(2)) sevenLogged |= l.find("最优五档剩余转限价") != std::string::npos;
  EXPECT_TRUE(sevenLogged) << "the re-order carries the strip's price kind";

  // The server down (and kept down: the transport reconnects at once): every action stops with its message and
  // nothing reaches the peer.
  const long cancels = peer_.CountOf(110201);
  ASSERT_TRUE(KeepTheTradeLinkDown(server_));
  const size_t boxes = Boxes().size();
  for (int i = 0; i < 4; ++i) AnswerMessageBox("提示", IDOK);
  for (UINT msg : {(UINT)KR_SKD_CANCEL_ALL, (UINT)KR_SKD_CHASE_ALL, (UINT)(WM_USER + 31478), (UINT)(WM_USER + 31480)})
    cancel.PostMessage(msg, 1);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == boxes + 4; }, 5000));
  for (size_t i = boxes; i < boxes + 4; ++i)
    EXPECT_NE(std::string::npos, Boxes()[i].find("禁止任何相关交易操作")) << Boxes()[i];
  EXPECT_EQ(cancels, peer_.CountOf(110201));
  ReconnectQuickly();
}

TEST_F(SkdQueryWndTest, ErrorAnswersAreLoggedWithTheirNamesAndLines) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(PumpUntil([&] { return area_->CancelPane().ServerId() == server_; }));
  // An error answer to the pane's own function: a log line; the grid keeps its rows.
  __KR_AnsHead_Normal head;
  std::memset(&head, 0, sizeof head);
  head.nFunNo = 110304;
  head.nResult = -5;
  std::strcpy(head.szResult, "查询失败");
  area_->CancelPane().SendMessage(KR_SKD_TRADE_ANSWER, (WPARAM)&head);
  head.nFunNo = 110302;
  area_->PositionPane().SendMessage(KR_SKD_TRADE_ANSWER, (WPARAM)&head);
  const std::vector<std::string> lines = Lines(6);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("函数名:CancelBoard::OnMsgKRTradeCenter 代码行号:520 错误日志:查询可撤单数据失败[查询失败]", lines[0]);
  EXPECT_EQ("函数名:CKR_PositionQueryWnd::OnMsgKRTradeCenter 代码行号:271 错误日志:查询持仓数据失败[查询失败]", lines[1]);
}

}  // namespace

namespace {

TEST_F(SkdQueryWndTest, OrderFilledBeforeItsCancelLeavesTheChaseWithoutAReorder) {
  const std::string a = Place("600000", 100, 3);
  ASSERT_FALSE(a.empty());
  NoConfirmation();
  ASSERT_TRUE(Open());
  CancelBoard& cancel = area_->CancelPane();
  ASSERT_TRUE(Rows(cancel, 1));
  // The cancel reaches the peer but is not carried out; the order fills meanwhile.
  peer_.Mute(110201);
  const long cancels = peer_.CountOf(110201);
  ClickButton(StripItem(KR_IDC_SKD_CHASE_ALL));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) == cancels + 1; }, 15000));
  ASSERT_EQ(1u, cancel.ChaseList().size());
  const size_t before = Books().orders.size();
  const long orders = peer_.CountOf(110200);
  ASSERT_EQ(0, peer_.FillPart(account_.c_str(), a.c_str(), 100));
  ASSERT_TRUE(PumpUntil([&] { return cancel.ChaseList().empty(); }, 15000));
  EXPECT_EQ(orders, peer_.CountOf(110200));
  EXPECT_EQ(before, Books().orders.size());
  peer_.Mute(110201, false);
}

}  // namespace
