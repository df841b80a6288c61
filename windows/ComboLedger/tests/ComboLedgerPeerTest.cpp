// The detail views against a real position of the position engine on the test peer's 510050 chain: both
// sides side by side, a partial fill in the fills, orders and unfinished legs, a cancel of one leg and a
// chase at market FOK reaching the peer once each, the engine's refusals before the position opened.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrComboLedger.h"
#include "KrLegBook.h"
#include "KrDuringModal.h"
#include "KrTradeWindowTest.h"

namespace {

const char kAccount[] = "10000003";

class ComboLedgerPeerTest : public KrTradeWindowTest {
 protected:
  bool UsesLegBook() override { return true; }

  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "组合明细", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(10, 10, 1210, 470), nullptr, 0));
    CRect rc;
    host_.GetClientRect(&rc);
    ASSERT_TRUE(view_.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, &host_, 1000));
    ASSERT_TRUE(view_.SideView(0) && view_.SideView(1));
  }
  void TearDown() override {
    if (view_.GetSafeHwnd()) view_.DestroyWindow();
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }

  // A position of strategy id `strategy` buying 10000001 x2 on side 0 and, for two sides, 10000002 x1
  // on side 1 (bought, or sold with side1Kind 7), at the last price (below the ask, so the orders
  // rest). Its id.
  __int64 MakePosition(__int64 strategy, int sides, int side1Kind = 6) {
    const char* contracts[2] = {"10000001", "10000002"};
    const int units[2] = {2, 1};
    EXPECT_TRUE(SubscribeOptions({contracts[0], contracts[1]}));
    __KR_ArbPositionHead* head = nullptr;
    EXPECT_EQ(0, OnCreateArb(strategy, head));
    if (!head) return -1;
    const __int64 id = head->nId;
    delete head;
    CKRZIVeravServerAccountInfo* info = nullptr;
    int count = 0;
    EXPECT_EQ(0, KR_ZIVeravGetServerAccoutInfo(info, count, id_));
    for (int s = 0; s < sides; ++s) {
      const __KR_TradeType atLast{2, 0, s == 0 ? 6 : side1Kind, 0};
      const COMBPOS side = static_cast<COMBPOS>(s);
      CKRDCM_struOptionMarketCode code;
      EXPECT_TRUE(OptionCodeRow(contracts[s], &code));
      EXPECT_EQ(0, OnSetTradeAcc(id, side, info));
      EXPECT_EQ(0, OnSetTradeType(id, side, KR_OPENCLOSE_OPEN, const_cast<__KR_TradeType*>(&atLast)));
      __KR_BasketStock leg{};
      std::memcpy(leg.szCode, code.szTradeCode, sizeof code.szTradeCode);
      std::strcpy(leg.szOptionCode, contracts[s]);
      leg.nMarket = 6;
      leg.nUnitQty = units[s];
      EXPECT_EQ(0, OnSetTradeComb(id, side, 1.0, nullptr, &leg, 1));
    }
    KR_ZIVeravFreeAccountInfo(info, count);
    return id;
  }

  CKRWnd_OptionDetailQuery& Side(int s) { return *view_.SideView(s); }
  static int Rows(CKRWnd_LedgerList& l) { return l.List().GetListItems(); }
  static std::string Cell(CKRWnd_LedgerList& l, int row, int col) {
    return std::string((LPCSTR)l.List().GetCellText(row, col));
  }
  // The timers' ticks, posted as the timers would, then handled.
  void Tick(int s) {
    ::PostMessageA(Side(s).Fills().m_hWnd, WM_TIMER, krledger::kFillTimer, 0);
    ::PostMessageA(Side(s).Orders().m_hWnd, WM_TIMER, krledger::kOrderTimer, 0);
    ::PostMessageA(Side(s).UnFinished().m_hWnd, WM_TIMER, krledger::kUnfinishedTimer, 0);
    PumpFor(0);
  }
  std::vector<KR_PeerOrderInfo> PeerOrders(const char* code) {
    std::vector<KR_PeerOrderInfo> out;
    KR_PeerBooks books;
    if (peer_.ReadBooks(kAccount, &books))
      for (const KR_PeerOrderInfo& o : books.orders)
        if (o.code == code) out.push_back(o);
    return out;
  }
  static __int64 OpenFilled(__int64 id, int side) {
    __KR_BasketStock* legs = nullptr;
    int n = 0;
    OnGetArbComb(id, static_cast<COMBPOS>(side), legs, n);
    const __int64 filled = n > 0 ? legs[0].nOpenFilled : -1;
    delete[] legs;
    return filled;
  }
  void Shot(const char* name) {
    host_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(30);  // the screenshot's settling
    EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, ShotPath(name).c_str()));
  }

  CWnd host_;
  CKR_Clt_ComboLedger view_;
};

TEST_F(ComboLedgerPeerTest, LayoutFollowsTheStrategyAndEmptyPositionsAskNothing) {
  const __int64 one = MakePosition(2, 1);
  const __int64 two = MakePosition(6, 2);
  CRect rc;
  view_.GetClientRect(&rc);
  struct Case {
    __int64 id;
    bool twoPanes;
  } cases[] = {{one, false}, {two, true}, {-1, false}};
  for (const Case& c : cases) {
    view_.SendMessage(WM_KR_POSITIONINFO, 1, (LPARAM)c.id);
    EXPECT_EQ(c.id, view_.PositionId());
    EXPECT_EQ(c.twoPanes, IsVisible(Side(1).m_hWnd)) << c.id;
    CRect r0;
    Side(0).GetWindowRect(&r0);
    view_.ScreenToClient(&r0);
    EXPECT_EQ(0, r0.left);
    EXPECT_EQ(c.twoPanes ? rc.Width() / 2 : rc.Width(), r0.Width()) << c.id;
    if (c.twoPanes) {
      CRect r1;
      Side(1).GetWindowRect(&r1);
      view_.ScreenToClient(&r1);
      EXPECT_EQ(rc.Width() / 2, r1.left);
      EXPECT_EQ(rc.Width() - rc.Width() / 2, r1.Width());
    }
    // Not started yet: no orders or fills (whether the engine lists the legs as unfinished yet depends on
    // its feed pass).
    EXPECT_EQ(0, Rows(Side(0).Orders())) << c.id;
    EXPECT_EQ(0, Rows(Side(1).Fills())) << c.id;
  }
  // "全撤" on an empty list asks nothing and sends nothing.
  const long cancels = peer_.CountOf(140201);
  ClickButton(Side(0).UnFinished().Bar().GetDlgItem(CKRDialog_ComboCancel::IDC_CANCELALL)->m_hWnd);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind a question or a cancel that must not come";
  EXPECT_TRUE(ModalLog().empty());
  EXPECT_EQ(cancels, peer_.CountOf(140201));
  // Before the position opened: each list shows its leg (put there by the test, whether or not the engine's
  // feed pass listed it yet); the engine refuses the cancel and the chase with its own boxes once the
  // question is answered, and sends nothing.
  view_.SendMessage(WM_KR_POSITIONINFO, 1, (LPARAM)two);
  for (int s = 0; s < 2; ++s) {
    __KR_BasketStock* legs = nullptr;
    int n = 0;
    ASSERT_EQ(0, OnGetArbComb(two, static_cast<COMBPOS>(s), legs, n));
    ASSERT_EQ(1, n);
    __KR_Unfinish u{};
    std::memcpy(u.szCode, legs[0].szCode, sizeof u.szCode);
    std::memcpy(u.szOptionCode, legs[0].szOptionCode, sizeof u.szOptionCode);
    u.nMarket = legs[0].nMarket;
    u.nTarget = u.nRemain = legs[0].nUnitQty;
    u.cDirection = 'B';
    delete[] legs;
    Side(s).UnFinished().List().SetListDataPiont(reinterpret_cast<char*>(&u), 1);
  }
  AnswerMessageBox("确认撤单", IDOK);
  AnswerMessageBox("", IDOK);
  ClickButton(Side(0).UnFinished().Bar().GetDlgItem(CKRDialog_ComboCancel::IDC_CANCELALL)->m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() == 2; }));
  AnswerMessageBox("确认撤单重下", IDOK);
  AnswerMessageBox("", IDOK);
  ClickButton(Side(1).UnFinished().Bar().GetDlgItem(CKRDialog_ComboCancel::IDC_CHASEALL)->m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() == 4; }));
  std::vector<std::string> texts;
  for (const ModalRecord& m : ModalLog()) texts.push_back(m.text);
  ASSERT_EQ(4u, texts.size());
  EXPECT_EQ("确定是否进行撤单操作", texts[0]);
  EXPECT_EQ("对冲未开仓不能进行撤单", texts[1]);
  EXPECT_EQ("确定是否进行撤单重下操作", texts[2]);
  EXPECT_EQ("对冲未开仓不能进行撤单重下", texts[3]);
  EXPECT_EQ(cancels, peer_.CountOf(140201));
  EXPECT_EQ(0, peer_.CountOf(140200)) << "nothing ordered";
}

TEST_F(ComboLedgerPeerTest, UnfinishedLegsShowTheirSidesDirection) {
  // Side 0 opens buying (买入开仓), side 1 opens selling (卖出开仓): before anything is sent the engine's
  // pass lists each side's leg as unfinished, and the "方向" column names the side's direction.
  const __int64 id = MakePosition(6, 2, 7);
  view_.SendMessage(WM_KR_POSITIONINFO, 1, (LPARAM)id);
  CKRWnd_UnFinished* lists[2] = {&Side(0).UnFinished(), &Side(1).UnFinished()};
  ASSERT_STREQ("方向", krledger::ColumnsOf(krledger::kUnfinishedList)[1].title);
  ASSERT_TRUE(PumpUntil([&] {
    Tick(0);
    Tick(1);
    return Rows(*lists[0]) == 1 && Rows(*lists[1]) == 1;
  }, 15000));
  EXPECT_EQ("买入", Cell(*lists[0], 0, 1));
  EXPECT_EQ("卖出", Cell(*lists[1], 0, 1));
  Shot("ComboLedger_unfinished_directions.png");
  EXPECT_EQ(0, peer_.CountOf(140200)) << "nothing ordered";
}

// The cancel confirmed is the cancel sent: the question is about the rows shown when it is asked, and a
// position chosen in the holdings while it is open (the list refilled with that position's legs) changes
// nothing that leaves.
TEST_F(ComboLedgerPeerTest, APositionChosenDuringTheQuestionChangesNothingThatLeaves) {
  const __int64 first = MakePosition(6, 1), second = MakePosition(6, 1);
  CKRWnd_UnFinished& u0 = Side(0).UnFinished();
  view_.SendMessage(WM_KR_POSITIONINFO, 1, (LPARAM)first);
  Tick(0);
  ASSERT_GT(u0.OptionServer(), 0);
  ASSERT_EQ(0, OnSendData(first, u0.m_hWnd, KR_PRJ_OPEN_START, WM_KR_TRADEANSWER));
  ASSERT_EQ(0, OnSendData(second, u0.m_hWnd, KR_PRJ_OPEN_START, WM_KR_TRADEANSWER));
  std::vector<KR_PeerOrderInfo> orders;
  ASSERT_TRUE(PumpUntil([&] {
    orders = PeerOrders("10000001");
    return orders.size() == 2;
  }, 15000));
  // Each position's leg knows its order number once the answers reached the engine.
  auto orderOf = [](__int64 id) {
    CKROptionAnsFun0303* rows = nullptr;
    int n = 0;
    std::string no;
    if (OnGetArbCombData(id, KR_COMBPOS_FIRST, rows, n) == 0 && n == 1)
      no.assign(rows[0].szOrderNo, strnlen(rows[0].szOrderNo, sizeof rows[0].szOrderNo));
    delete[] rows;
    return no;
  };
  std::string firstOrder, secondOrder;
  ASSERT_TRUE(PumpUntil([&] {
    Tick(0);
    firstOrder = orderOf(first);
    secondOrder = orderOf(second);
    return !firstOrder.empty() && !secondOrder.empty() && Rows(u0) == 1;
  }, 15000));
  ASSERT_NE(firstOrder, secondOrder);

  const long cancels = peer_.CountOf(140201);
  bool refilled = false;
  KrDuringModal::Install("确认撤单", [&] {
    view_.SendMessage(WM_KR_POSITIONINFO, 1, (LPARAM)second);
    u0.Reload();
    refilled = PumpUntil([&] { return Rows(u0) == 1 && u0.PositionId() == second; }, 5000);
  });
  AnswerMessageBox("确认撤单", IDOK);
  u0.CancelRows(0);
  KrDuringModal::Remove();
  EXPECT_TRUE(KrDuringModal::Ran()) << "the question came";
  EXPECT_TRUE(refilled) << "the list showed the other position during the question";
  ASSERT_TRUE(peer_.WaitCount(140201, cancels + 1, 15000));
  ASSERT_TRUE(PumpUntil([&] {
    for (const KR_PeerOrderInfo& o : PeerOrders("10000001"))
      if (o.orderNo == firstOrder) return o.status == '6';
    return false;
  }, 15000)) << "the first position's order is cancelled";
  for (const KR_PeerOrderInfo& o : PeerOrders("10000001"))
    if (o.orderNo == secondOrder) EXPECT_EQ('2', o.status) << "the other position's order rests";
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind a second cancel";
  EXPECT_EQ(cancels + 1, peer_.CountOf(140201));
}

// A lost link and a new login on a new server end the option server the unfinished list found: it takes the new
// one by itself, and the answers of a position's order sent there reach the engine through it.
TEST_F(ComboLedgerPeerTest, AfterANewLoginOnANewServerTheAnswersAreReadThere) {
  CKRWnd_UnFinished& u0 = Side(0).UnFinished();
  Tick(0);
  const int old = u0.OptionServer();
  ASSERT_GT(old, 0);
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  ASSERT_NE(old, id_);
  ASSERT_TRUE(PumpUntil([&] {
    Tick(0);
    return u0.OptionServer() == id_;
  }, 15000)) << "the list holds the new server";
  const __int64 id = MakePosition(6, 1);
  view_.SendMessage(WM_KR_POSITIONINFO, 1, (LPARAM)id);
  ASSERT_EQ(0, OnSendData(id, u0.m_hWnd, KR_PRJ_OPEN_START, WM_KR_TRADEANSWER));
  std::vector<KR_PeerOrderInfo> placed;
  ASSERT_TRUE(PumpUntil([&] {
    placed = PeerOrders("10000001");
    return placed.size() == 1;
  }, 15000));
  // The answer read from the new server gave the engine the peer's order number.
  std::string no;
  ASSERT_TRUE(PumpUntil([&] {
    Tick(0);
    CKROptionAnsFun0303* rows = nullptr;
    int n = 0;
    if (OnGetArbCombData(id, KR_COMBPOS_FIRST, rows, n) == 0 && n == 1)
      no.assign(rows[0].szOrderNo, strnlen(rows[0].szOrderNo, sizeof rows[0].szOrderNo));
    delete[] rows;
    return !no.empty();
  }, 15000)) << "the order's answer reached the engine";
  EXPECT_EQ(placed[0].orderNo, no);
}

TEST_F(ComboLedgerPeerTest, PartialFillCancelAndChaseReachThePeerOnceEach) {
  const __int64 id = MakePosition(6, 2);
  view_.SendMessage(WM_KR_POSITIONINFO, 1, (LPARAM)id);
  CKRWnd_UnFinished& u0 = Side(0).UnFinished();
  CKRWnd_UnFinished& u1 = Side(1).UnFinished();
  // The option trade server is found on the first tick.
  Tick(0);
  Tick(1);
  ASSERT_GT(u0.OptionServer(), 0);
  // Open: the answers come to the side 0 list, which hands them to the engine.
  ASSERT_EQ(0, OnSendData(id, u0.m_hWnd, KR_PRJ_OPEN_START, WM_KR_TRADEANSWER));
  std::vector<KR_PeerOrderInfo> o0, o1;
  ASSERT_TRUE(PumpUntil([&] {
    o0 = PeerOrders("10000001");
    o1 = PeerOrders("10000002");
    return o0.size() == 1 && o1.size() == 1;
  }, 15000));
  // The answers reached the engine: its order rows carry the peer's order numbers.
  ASSERT_TRUE(PumpUntil([&] {
    Tick(0);
    Tick(1);
    return Rows(Side(0).Orders()) == 1 && Rows(Side(1).Orders()) == 1;
  }, 15000));
  CKROptionAnsFun0303* orders = nullptr;
  int n = 0;
  ASSERT_EQ(0, OnGetArbCombData(id, KR_COMBPOS_FIRST, orders, n));
  ASSERT_EQ(1, n);
  EXPECT_EQ(o0[0].orderNo, std::string(orders[0].szOrderNo, strnlen(orders[0].szOrderNo, sizeof orders[0].szOrderNo)));
  delete[] orders;
  // The log, newest line first (its time column is fixed width, so the texts order as the times do).
  Side(0).Log().Reload();
  const int logRows = Rows(Side(0).Log());
  ASSERT_GE(logRows, 2);
  EXPECT_GE(Cell(Side(0).Log(), 0, 1) + Cell(Side(0).Log(), 0, 2),
            Cell(Side(0).Log(), logRows - 1, 1) + Cell(Side(0).Log(), logRows - 1, 2));
  EXPECT_EQ(0, Side(0).Log().List().GetColumnWidth(0)) << "no visible row number";

  // A partial fill of side 0 (1 of 2).
  ASSERT_EQ(0, peer_.FillPart(kAccount, o0[0].orderNo.c_str(), 1));
  ASSERT_TRUE(PumpUntil([&] { return OpenFilled(id, 0) == 1; }, 30000));
  ASSERT_TRUE(PumpUntil([&] {
    Tick(0);
    return Rows(Side(0).Fills()) >= 1 && Cell(Side(0).Orders(), 0, 8) == "部成" &&
           Cell(u0, 0, 3) == "1" && Cell(u0, 0, 4) == "1";
  }, 15000)) << Cell(Side(0).Orders(), 0, 8) << "|" << Cell(u0, 0, 3) << "|" << Cell(u0, 0, 4);
  EXPECT_EQ("买开", Cell(Side(0).Fills(), 0, 1));
  EXPECT_EQ("买开", Cell(Side(0).Orders(), 0, 1));
  EXPECT_EQ("已委托", Cell(u0, 0, 5));
  for (int t = 0; t < 4; ++t) {
    for (int s = 0; s < 2; ++s) Side(s).Tabs().SetActiveTab(t);
    PumpFor(0);  // the change is told to the pane at once; its repaint is queued
    // After a change the active tab is white and the others the pane's blue grey.
    for (int i = 0; i < 4 && t > 0; ++i)
      EXPECT_EQ(i == t ? RGB(255, 255, 255) : RGB(158, 181, 196), Side(0).Tabs().GetTabBkColor(i)) << t << " " << i;
    Shot(("ComboLedger_tab" + std::to_string(t) + ".png").c_str());
  }
  for (int s = 0; s < 2; ++s) Side(s).Tabs().SetActiveTab(0);

  // Cancel side 0's leg by a double click: one cancel at the peer, the order shows cancelled.
  const long cancels = peer_.CountOf(140201);
  AnswerMessageBox("确认撤单", IDOK);
  CRect item;
  ASSERT_TRUE(u0.List().GetItemRect(0, &item, LVIR_BOUNDS));
  const LPARAM at = MAKELPARAM(item.left + 40, item.CenterPoint().y);
  const HWND list = u0.List().m_hWnd;
  // The double click cancels the selected row, and the list drops its selection when it loses the focus: sent,
  // the press selects and the double click reads the selection with no message between them, so another
  // program's window taking the foreground then cannot empty it.
  ::SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageA(list, WM_LBUTTONUP, 0, at);
  ::SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::SendMessageA(list, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(PumpUntil([&] { return !ModalLog().empty(); }));
  EXPECT_EQ("确定是否进行撤单操作", ModalLog().back().text);
  ASSERT_TRUE(peer_.WaitCount(140201, cancels + 1, 15000));
  ASSERT_TRUE(PumpUntil([&] {
    Tick(0);
    return Cell(Side(0).Orders(), 0, 8) == "部撤";
  }, 15000)) << Cell(Side(0).Orders(), 0, 8);
  EXPECT_EQ(cancels + 1, peer_.CountOf(140201)) << "one cancel";
  ASSERT_EQ(1u, PeerOrders("10000001").size());
  EXPECT_EQ('5', PeerOrders("10000001")[0].status);
  EXPECT_EQ('2', PeerOrders("10000002")[0].status) << "the other side's leg is untouched";

  // Chase side 1 at market FOK: one cancel, one new order.
  CKRDialog_ComboCancel& bar = u1.Bar();
  bar.KindBox().SetCurSel(1);
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(CKRDialog_ComboCancel::IDC_ORDERTYPE, CBN_SELCHANGE), (LPARAM)bar.KindBox().m_hWnd);
  bar.ChoiceBox().SetCurSel(1);
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(CKRDialog_ComboCancel::IDC_PRICE, CBN_SELCHANGE), (LPARAM)bar.ChoiceBox().m_hWnd);
  EXPECT_EQ(6, bar.State().orderKind);
  EXPECT_EQ(13, bar.State().priceCode);
  const long orders0 = peer_.CountOf(140200);
  AnswerMessageBox("确认撤单重下", IDOK);
  ClickButton(bar.GetDlgItem(CKRDialog_ComboCancel::IDC_CHASEALL)->m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return !ModalLog().empty() && ModalLog().back().caption == "确认撤单重下"; }, 5000));
  ASSERT_TRUE(peer_.WaitCount(140201, cancels + 2, 15000));
  ASSERT_TRUE(PumpUntil([&] {
    Tick(1);
    return PeerOrders("10000002").size() == 2;
  }, 20000)) << "the chase's new order";
  ASSERT_TRUE(PumpUntil([&] {
    Tick(1);
    return Rows(Side(1).Orders()) == 2;
  }, 15000));
  EXPECT_EQ(cancels + 2, peer_.CountOf(140201));
  EXPECT_EQ(orders0 + 1, peer_.CountOf(140200)) << "exactly one new order";
  EXPECT_EQ('6', PeerOrders("10000002")[0].status) << "the first order cancelled";
  Shot("ComboLedger_after_chase.png");

  // Cost: the position's side 0 with 200 order rows (its order under 200 order times, as the kept query
  // would report them), one reload of all eight lists beside one copy of the same rows from the engine.
  CKROptionAnsFun0303* one = nullptr;
  ASSERT_EQ(0, OnGetArbCombData(id, KR_COMBPOS_FIRST, one, n));
  ASSERT_GE(n, 1);
  std::vector<CKROptionAnsFun0303> many(200 - n, one[0]);
  delete[] one;
  for (size_t i = 0; i < many.size(); ++i) many[i].nOrderTime = 1 + (int)i;
  ASSERT_EQ(0, OnSetTradeCombData(many.data(), (int)many.size()));
  LARGE_INTEGER f, t0, t1, t2;
  QueryPerformanceFrequency(&f);
  CKROptionAnsFun0303* copy = nullptr;
  QueryPerformanceCounter(&t0);
  ASSERT_EQ(0, OnGetArbCombData(id, KR_COMBPOS_FIRST, copy, n));
  QueryPerformanceCounter(&t1);
  delete[] copy;
  ASSERT_EQ(200, n);
  const double copyMs = 1000.0 * (double)(t1.QuadPart - t0.QuadPart) / (double)f.QuadPart;
  QueryPerformanceCounter(&t1);
  for (int s = 0; s < 2; ++s) {
    Side(s).UnFinished().Reload();
    Side(s).Orders().Reload();
    Side(s).Fills().Reload();
    Side(s).Log().Reload();
  }
  QueryPerformanceCounter(&t2);
  EXPECT_EQ(200, Rows(Side(0).Orders()));
  const double reloadMs = 1000.0 * (double)(t2.QuadPart - t1.QuadPart) / (double)f.QuadPart;
  std::printf("[ cost ] reload of all eight lists (200 order rows): %.3f ms; one engine copy of the 200 rows: %.3f ms\n",
              reloadMs, copyMs);
}

}  // namespace
