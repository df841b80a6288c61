// The trade-query window against the test peer: opened by its key through the hub, its order and fill panes
// show the peer's orders and fills of the day and the forced queries' answers, the MultiQue limit holds, the
// deck embedded in a host, the copy onto the clipboard hook; screenshots for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CallTradeQuery.h"
#include "KrQueryCancelPane.h"
#include "KrQueryDeck.h"
#include "KrQueryDeckPanes.h"
#include "KrQueryKitLayers.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"

namespace {

// Options of the 510050 chain (market data 6, trade market 12).
const char kCall[] = "10000009";
const char kPut[] = "10000010";

class QueryDeckTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "QueryDeck\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    KR_BindQueryKitLayers();  // the test's own order rows go through QueryKit too
  }

  // A buy-open limit order of the option account below the bid (it rests). Whether the peer took it.
  bool PlaceRestingOrder(const char* code, long long qty) { return PlaceRestingOptionOrder(code, qty); }
  KR_PeerBooks Books() {
    KR_PeerBooks b;
    peer_.ReadBooks("10000003", &b);
    return b;
  }
  static std::vector<std::string> Codes(CKR_ListQueryTrade& list, int offset, int size) {
    char* rows = nullptr;
    int n = 0;
    list.GetListDataPiont(rows, n);
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(krquery::FieldText(rows + (size_t)i * size + offset, 16));
    std::sort(v.begin(), v.end());
    return v;
  }
  static int Rows(CKR_ListQueryTrade& list) { return list.GetListItems(); }
  // Right-clicks the list's first row with the menu answered by the kit.
  void ChooseMenu(CKR_ListQueryTrade& list, UINT id) {
    AnswerMenu(id);
    RightClick(list.m_hWnd, 60, 30);
  }
  CKRDialog_CallTradeQuery* Open(__int64 instance, int* result = nullptr) {
    RECT rc = {40, 40, 1040, 440};
    const int r = KR_ActivaWnd(instance, 50000, 50001, rc);
    if (result) *result = r;
    CObject* w = nullptr;
    if (r != 0 || KR_GetWnd(instance, 50000, 50001, w) != 0) return nullptr;
    return dynamic_cast<CKRDialog_CallTradeQuery*>(w);
  }

};

TEST_F(QueryDeckTest, OpenedByKeyShowsThePeersOrdersAndFillsAndTheForcedAnswers) {
  ASSERT_TRUE(PlaceRestingOrder(kCall, 3));
  ASSERT_TRUE(PlaceRestingOrder(kPut, 2));
  KR_PeerBooks books = Books();
  ASSERT_EQ(2u, books.orders.size());
  ASSERT_EQ(0, peer_.FillPart("10000003", books.orders[0].orderNo.c_str(), 1));

  ASSERT_EQ(0, KR_Init());
  CKRDialog_CallTradeQuery* dlg = Open(0);
  ASSERT_NE(nullptr, dlg);
  CKRQueryDeck& deck = dlg->Deck();
  auto* entrust = dynamic_cast<CKRWnd_QueryEntrust*>(deck.Pane(2));
  auto* business = dynamic_cast<CKRWnd_QueryBusiness*>(deck.Pane(1));
  ASSERT_TRUE(entrust && business);
  EXPECT_EQ(8, deck.Tabs().GetPageCount());
  EXPECT_EQ(3, deck.Tabs().GetActiveIndex());

  // The orders of the day come with the kept query, without "刷新".
  const std::vector<std::string> want = {kCall, kPut};
  ASSERT_TRUE(PumpUntil([&] { return Codes(entrust->List(), 92, 464) == want; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return Rows(business->List()) == 1; }, 15000));
  EXPECT_EQ(std::vector<std::string>{books.orders[0].code}, Codes(business->List(), 92, 424));

  deck.Tabs().SetActivePage(1);
  deck.Tabs().Invalidate();
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(dlg->m_hWnd, ShotPath("querydeck_orders.png").c_str());
  // Every column's head shows whole in its width (with the header's margins).
  for (HWND list : {entrust->List().m_hWnd, business->List().m_hWnd}) {
    const HWND head = (HWND)::SendMessageA(list, LVM_GETHEADER, 0, 0);
    ASSERT_TRUE(head);
    HDC dc = ::GetDC(head);
    HGDIOBJ was = ::SelectObject(dc, (HFONT)::SendMessageA(head, WM_GETFONT, 0, 0));
    const int n = (int)::SendMessageA(head, HDM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char text[64] = {};
      HDITEMA item = {};
      item.mask = HDI_TEXT | HDI_WIDTH;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      ::SendMessageA(head, HDM_GETITEMA, i, (LPARAM)&item);
      SIZE ext = {};
      ::GetTextExtentPoint32A(dc, text, (int)strlen(text), &ext);
      if (item.cxy > 0) EXPECT_LE(ext.cx + 8, item.cxy) << "head " << i << " is clipped";
    }
    ::SelectObject(dc, was);
    ::ReleaseDC(head, dc);
  }

  // "刷新" sends the forced query once; its answer comes headed 140303 and is shown.
  const long forced = peer_.CountOf(990000);
  const int shown = entrust->AnswersShown();
  ChooseMenu(entrust->List(), 32507);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(990000) >= forced + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return entrust->AnswersShown() > shown; }, 15000));
  ASSERT_TRUE(LaterAnswer(entrust->OptionServer())) << "a later request's answer, behind a second query";
  EXPECT_EQ(forced + 1, peer_.CountOf(990000));
  EXPECT_EQ(want, Codes(entrust->List(), 92, 464));

  // Answers are taken only with result 0 and the function asked for (140303).
  struct Head {
    int funNo, result;
    bool shown;
  } heads[] = {{990000, 0, false}, {140306, 0, false}, {140303, -1, false}, {140303, 0, true}};
  for (const Head& h : heads) {
    __KR_AnsHead_Normal head;
    std::memset(&head, 0, sizeof head);
    head.nHeadSize = sizeof head;
    head.nFunNo = h.funNo;
    head.nResult = h.result;
    const int before = entrust->AnswersShown();
    entrust->SendMessage(WM_KR_TRADEANSWER, reinterpret_cast<WPARAM>(&head), 0);
    EXPECT_EQ(before + (h.shown ? 1 : 0), entrust->AnswersShown()) << h.funNo << " " << h.result;
  }
  EXPECT_EQ(want, Codes(entrust->List(), 92, 464)) << "a notice of the kept query shows its rows";

  // The fill pane's "刷新".
  deck.Tabs().SetActivePage(2);
  deck.Tabs().Invalidate();
  const long forcedFills = peer_.CountOf(990001);
  ChooseMenu(business->List(), 32506);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(990001) >= forcedFills + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return Rows(business->List()) == 1; }, 15000));
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(dlg->m_hWnd, ShotPath("querydeck_fills.png").c_str());

  // "复制" puts the list's exact text on the clipboard.
  deck.Tabs().SetActivePage(1);
  ChooseMenu(entrust->List(), 32500);
  ASSERT_TRUE(PumpUntil([&] { return !ClipboardTexts().empty(); }));
  std::string text =
      "时间\t类别\t合约编码\t合约名称\t委托数量\t成交数量\t撤单数量\t委托价格\t成交均价\t委托状态\t合同号\t标的代码\t日期\t"
      "股东代码\t备注\t序\t\r\n";
  CKR_ListQueryTrade& list = entrust->List();
  for (int r = 0; r < list.GetListItems(); ++r) {
    for (int c = 0; c < 16; ++c) text += std::string((LPCSTR)list.GetCellText(r, c)) + "\t";
    text += "\r\n";
  }
  EXPECT_EQ(text, ClipboardTexts().back());
  EXPECT_NE(std::string::npos, text.find("买开\t" + std::string(kCall))) << text;

  // The open menu, for people to look at.
  // (the release is queued first: the list view waits for it after the press)
  const bool menuShown = KrWindowTest::WithOpenMenu(
      list.m_hWnd,
      [&] {
        list.PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(60, 30));
        list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(60, 30));
      },
      [&](HWND menu) { EXPECT_TRUE(SaveScreenshot(menu, ShotPath("querydeck_menu.png").c_str())); });
  EXPECT_TRUE(menuShown);
}

// An order cancelled from the deck's 撤单 tab turns 已撤 on its 委托 tab, with its cancelled quantity, at the next
// ask of the orders of the day (the kept query asks every 15 s after a send): the cancel changes only those two
// figures of the row, and they are part of the kept query's change test.
TEST_F(QueryDeckTest, ACancelledOrderTurnsCancelledOnTheOrdersTab) {
  ASSERT_TRUE(PlaceRestingOrder(kCall, 3));
  const KR_PeerBooks books = Books();
  ASSERT_EQ(1u, books.orders.size());
  const std::string no = books.orders[0].orderNo;

  ASSERT_EQ(0, KR_Init());
  CKRDialog_CallTradeQuery* dlg = Open(0);
  ASSERT_NE(nullptr, dlg);
  CKRQueryDeck& deck = dlg->Deck();
  auto* cancel = dynamic_cast<CKRWnd_QueryCancel*>(deck.Pane(0));
  auto* entrust = dynamic_cast<CKRWnd_QueryEntrust*>(deck.Pane(2));
  ASSERT_TRUE(cancel && entrust);
  int ordersTab = -1;
  for (int i = 0; i < deck.Tabs().GetPageCount(); ++i)
    if (deck.Tabs().GetItem(i)->pPage == entrust) ordersTab = i;
  ASSERT_GE(ordersTab, 0);
  // The order's row on the orders tab, by its number: status text and cancelled quantity as shown.
  auto shown = [&](int column) {
    CKR_ListQueryTrade& list = entrust->List();
    char* rows = nullptr;
    int n = 0;
    list.GetListDataPiont(rows, n);
    for (int r = 0; r < n && r < list.GetListItems(); ++r)
      if (krquery::FieldText(rows + (size_t)r * 464 + 260, 24) == no) return std::string((LPCSTR)list.GetCellText(r, column));
    return std::string();
  };
  const int kCancelledColumn = 6, kStatusColumn = 9;
  deck.Tabs().SetActivePage(ordersTab);
  ASSERT_TRUE(PumpUntil([&] { return shown(kStatusColumn) == "已报"; }, 15000)) << shown(kStatusColumn);
  EXPECT_EQ("0", shown(kCancelledColumn));

  // Cancelled from the 撤单 tab's menu, as a trader does.
  deck.Tabs().SetActivePage(0);
  ASSERT_TRUE(PumpUntil([&] { return Rows(cancel->List()) == 1; }, 15000));
  const long cancels = peer_.CountOf(140201);
  AnswerMessageBox("撤单", IDOK);
  ChooseMenu(cancel->List(), 32502);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140201) >= cancels + 1; }, 15000));
  const long asked = peer_.CountOf(140303);
  const ULONGLONG from = ::GetTickCount64();
  auto status = [&] {
    for (const KR_PeerOrderInfo& o : Books().orders)
      if (o.orderNo == no) return o.status;
    return '\0';
  };
  ASSERT_TRUE(PumpUntil([&] { return status() == '6'; }, 5000)) << "the peer has it cancelled";

  deck.Tabs().SetActivePage(ordersTab);
  EXPECT_TRUE(PumpUntil([&] { return shown(kStatusColumn) == "已撤"; }, 20000))
      << shown(kStatusColumn) << " after " << peer_.CountOf(140303) - asked << " asks of the orders of the day";
  std::printf("cancelled order shown 已撤 %llu ms after the cancel reached the peer, %ld asks of 140303 between\n",
              (unsigned long long)(::GetTickCount64() - from), peer_.CountOf(140303) - asked);
  EXPECT_EQ("3", shown(kCancelledColumn));
  SaveScreenshot(dlg->m_hWnd, ShotPath("querydeck_cancelled.png").c_str());
}

TEST_F(QueryDeckTest, TheKitLogsAStockAccountInOnRequest) {
  ASSERT_TRUE(LoginStockAccount("10000001"));
  CKRZIVeravServerAccountInfo* list = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_ZIVeravGetServerAccoutInfo(list, count, stockTrade_));
  ASSERT_EQ(1, count);
  EXPECT_GT(list[0].nLoginCount, 0);
  KR_ZIVeravFreeAccountInfo(list, count);
}

TEST_F(QueryDeckTest, TheMultiQueLimitRefusesTheThirdWindowUntilOneCloses) {
  ASSERT_TRUE(WriteUserConfig("MultiQue=2\n"));
  ASSERT_EQ(0, KR_Init());
  CKRDialog_CallTradeQuery* first = Open(0);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, Open(1));
  EXPECT_EQ(2, CKRDialog_CallTradeQuery::OpenCount());

  AnswerMessageBox("提示", IDOK);
  int r = 0;
  EXPECT_EQ(nullptr, Open(2, &r));
  EXPECT_LT(r, 0) << "the hub reports the refusal";
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("查询激活超出最大个数,2", ModalLog().back().text);
  EXPECT_FALSE(LogTexts(50001).empty());
  EXPECT_EQ(2, CKRDialog_CallTradeQuery::OpenCount());

  first->DestroyWindow();
  EXPECT_TRUE(PumpUntil([] { return CKRDialog_CallTradeQuery::OpenCount() == 1; }, 5000));
  EXPECT_EQ(1, CKRDialog_CallTradeQuery::OpenCount());
  EXPECT_NE(nullptr, Open(2));
  EXPECT_EQ(2, CKRDialog_CallTradeQuery::OpenCount());
}

TEST_F(QueryDeckTest, EmbeddedDeckAndTheFillPanesAnswersInArrivalOrder) {
  ASSERT_TRUE(PlaceRestingOrder(kCall, 5));
  KR_PeerBooks books = Books();
  ASSERT_EQ(1u, books.orders.size());
  const std::string no = books.orders[0].orderNo;
  ASSERT_EQ(0, peer_.FillPart("10000003", no.c_str(), 1));

  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "委托台", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                            CRect(60, 60, 1000, 420), nullptr, 0));
  CKRQueryDeck deck;
  deck.SetConditionFlag(false);
  CRect client;
  host.GetClientRect(&client);
  ASSERT_TRUE(deck.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, &host, 100));
  deck.SetMsgInfo(host.m_hWnd, host.m_hWnd, 2034, 2036);
  ASSERT_EQ(7, deck.Tabs().GetPageCount());
  EXPECT_EQ(CString("交易统计"), deck.Tabs().GetItem(4)->strCaption);
  EXPECT_EQ(2034, deck.MsgNo(0));
  deck.MoveWindow(0, 0, 900, 300);
  CRect strip, whole;
  deck.Tabs().GetWindowRect(&strip);
  deck.GetWindowRect(&whole);
  // A pixel in from the deck's left edge and ending at its right one, not past it.
  EXPECT_EQ(whole.left + 1, strip.left);
  EXPECT_EQ(whole.right, strip.right);
  EXPECT_EQ(300, strip.Height());

  auto* business = dynamic_cast<CKRWnd_QueryBusiness*>(deck.Pane(1));
  ASSERT_NE(nullptr, business);
  deck.Tabs().SetActivePage(2);
  ASSERT_TRUE(PumpUntil([&] { return Rows(business->List()) == 1; }, 15000));
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(host.m_hWnd, ShotPath("querydeck_embedded.png").c_str());

  // Two quick refreshes: the peer holds both answers (one fill, then two) and releases them together.
  peer_.Hold(990001);
  const long before = peer_.CountOf(990001);
  const int shown = business->AnswersShown();
  business->SendMessage(CKRWnd_QueryBusiness::kRefreshCmd);
  ASSERT_TRUE(peer_.WaitCount(990001, before + 1, 15000));
  EXPECT_EQ(0, Rows(business->List())) << "refresh empties the list first";
  ASSERT_EQ(0, peer_.FillPart("10000003", no.c_str(), 1));
  business->SendMessage(CKRWnd_QueryBusiness::kRefreshCmd);
  ASSERT_TRUE(peer_.WaitCount(990001, before + 2, 15000));
  EXPECT_EQ(2, peer_.Release(990001));
  ASSERT_TRUE(PumpUntil([&] { return business->AnswersShown() >= shown + 2 && Rows(business->List()) == 2; }, 15000));

  // An answer without rows empties the list.
  peer_.NewDay();
  business->SendMessage(CKRWnd_QueryBusiness::kRefreshCmd);
  ASSERT_TRUE(peer_.WaitCount(990001, before + 3, 15000));
  ASSERT_TRUE(PumpUntil([&] { return business->AnswersShown() >= shown + 3; }, 15000));
  PumpFor(200);  // the list, emptied with the answer, must stay empty
  EXPECT_EQ(0, Rows(business->List()));
  deck.DestroyWindow();
  host.DestroyWindow();
}

// The deck of a unified main frame: the position page keeps 18 pixels free below it and, like every page, stays
// below the tab row, so each tab takes a click at its centre, before and after a resize.
TEST_F(QueryDeckTest, MainFrameDeckKeepsThePositionPageBelowTheTabRow) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "普通交易", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                            CRect(60, 60, 1000, 420), nullptr, 0));
  CKRQueryDeck deck;
  deck.SetConditionFlag(false);
  deck.SetIsMainFrame(1);
  ASSERT_TRUE(deck.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                          CRect(0, 0, 800, 260), &host, 100));
  CKR_QueryDeckTabs& tabs = deck.Tabs();
  CWnd* hold = deck.Pane(3);
  ASSERT_TRUE(hold && hold->m_hWnd);
  for (const CSize size : {CSize(900, 300), CSize(640, 220)}) {
    deck.MoveWindow(0, 0, size.cx, size.cy);
    SCOPED_TRACE(size.cx);
    CRect strip, pane;
    tabs.GetClientRect(&strip);
    const CRect page(KrTabPageArea(strip, tabs.GetStyle()));
    ASSERT_GT(page.top, strip.top) << "the strip has a tab row at its top";
    hold->GetWindowRect(&pane);
    tabs.ScreenToClient(&pane);
    EXPECT_EQ(page.top, pane.top) << "below the tab row";
    EXPECT_EQ(page.Width(), pane.Width());
    EXPECT_EQ(page.Height() - 18, pane.Height());
    // The position page is the active one: every tab, its own last, takes the click at its centre.
    tabs.SetActivePage(3);
    ASSERT_TRUE(IsVisible(hold->m_hWnd));
    std::vector<int> order;
    for (int i = 0; i < tabs.GetPageCount(); ++i)
      if (i != 3) order.push_back(i);
    order.push_back(3);
    for (int i : order) {
      const RECT& rc = tabs.GetItem(i)->rc;
      POINT at = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
      POINT screen = at;
      tabs.ClientToScreen(&screen);
      EXPECT_EQ(tabs.m_hWnd, WindowAtPoint(host.m_hWnd, screen)) << "tab " << i << " is covered";
      Click(tabs.m_hWnd, at.x, at.y);
      EXPECT_TRUE(PumpUntil([&] { return tabs.GetActiveIndex() == i; })) << "tab " << i;
    }
  }
  SaveScreenshot(host.m_hWnd, ShotPath("querydeck_mainframe.png").c_str());
  deck.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace

namespace {

std::vector<std::string> g_copies;
BOOL KeepCopy(LPCSTR text) {
  g_copies.push_back(text ? text : "");
  return TRUE;
}

// Copying a 10,000-row order list (16 columns) beside reading the same cells' texts without joining them,
// in alternating blocks of one run. Prints the figure; asserts only what was copied.
TEST(QueryDeckCopyMeasure, CopyOfTenThousandOrdersBesideReadingTheirCells) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "copy", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 300), nullptr, 0));
  CKRWnd_QueryEntrust pane;  // no option server here: the list stays empty until given rows
  ASSERT_TRUE(pane.Create(nullptr, "委托", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 260), &host, 32013));
  const int kRows = 10000;
  std::vector<CKROptionAnsFun0303> rows(kRows);
  for (int i = 0; i < kRows; ++i) {
    CKROptionAnsFun0303& r = rows[(size_t)i];
    std::memset(&r, 0, sizeof r);
    std::snprintf(r.szContractCode, sizeof r.szContractCode, "%d", 10000001 + i % 72);
    std::snprintf(r.szContractName, sizeof r.szContractName, "50ETF购%d月%d", 1 + i % 12, 2500 + i % 9 * 50);
    std::snprintf(r.szOrderNo, sizeof r.szOrderNo, "%d", 100000 + i);
    std::strcpy(r.szSecCode, "510050");
    std::strcpy(r.szHolderAccount, "B010000003");
    r.cOrderStatus = "0123456789ab"[i % 12];
    r.nTradeType = 1 + i % 2;
    r.cOpenClose = '0' + i % 2;
    r.cCovered = '0';
    r.nPriceType = i % 5 == 0 ? 4 : 1;
    r.nOrderDate = 20261214;
    r.nOrderTime = 93000 + i % 3000;
    r.llOrderQty = 1 + i % 50;
    r.llOrderPrice = 294 + i;
    r.llFilledQty = i % 3;
    r.llAvgPrice = 294 + i;
  }
  CKR_ListQueryTrade& list = pane.List();
  list.SetListDataPiont(reinterpret_cast<char*>(rows.data()), kRows);
  ASSERT_EQ(kRows, list.GetListItems());
  AfxSetClipboardHook(KeepCopy);
  const int columns = list.GetHeaderCtrl()->GetItemCount();
  ASSERT_EQ(16, columns);
  LARGE_INTEGER f;
  ::QueryPerformanceFrequency(&f);
  auto now = [] {
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return t.QuadPart;
  };
  std::vector<double> copyMs, cellsMs;
  size_t bytes = 0;
  for (int block = 0; block < 3; ++block) {
    long long t0 = now();
    g_copies.clear();
    list.SendMessage(WM_COMMAND, 32500, 0);
    long long t1 = now();
    ASSERT_EQ(1u, g_copies.size());
    bytes = g_copies[0].size();
    size_t read = 0;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < columns; ++c) read += list.GetItemText(r, c).GetLength();
    long long t2 = now();
    EXPECT_GT(read, 0u);
    copyMs.push_back((t1 - t0) * 1000.0 / f.QuadPart);
    cellsMs.push_back((t2 - t1) * 1000.0 / f.QuadPart);
  }
  AfxSetClipboardHook(nullptr);
  std::sort(copyMs.begin(), copyMs.end());
  std::sort(cellsMs.begin(), cellsMs.end());
  printf("[ figures  ] copy of %d rows x %d columns (%zu bytes): %.1f ms; the same cells read without joining: "
         "%.1f ms; ratio %.2f (medians of 3 alternating blocks)\n",
         kRows, columns, bytes, copyMs[1], cellsMs[1], copyMs[1] / cellsMs[1]);
  // The text: the titles' line and one line per row.
  EXPECT_EQ((size_t)kRows + 1, (size_t)std::count(g_copies[0].begin(), g_copies[0].end(), '\n'));
  pane.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace
