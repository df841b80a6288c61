// The condition-order, exercise-assignment, covered-shortage and trade-statistics panes against the test
// peer and the CondTrigger engine: conditions listed and cancelled exactly as shown, assignment and shortage
// rows set on the peer, the panes without a trade server, the statistics lines and total from peer fills,
// the worker thread sharing the lines with the window thread, and the deck's tab sets. Screenshots for
// people to look at.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CallTradeQuery.h"
#include "KrCondTrigger.h"
#include "KrQueryCondPanes.h"
#include "KrQueryDeck.h"
#include "KrQueryDeckPanes.h"
#include "KrQueryKitLayers.h"
#include "KrQueryStatistics.h"
#include "KrRecordingHost.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "SettingsVault.h"

namespace {

const char kTallyCall[] = "10000009";  // 510050 chain: market data 6, trade market 12

// The QueryKit binding with the option trade server hidden while g_hideServer is set.
// With g_unknownServer set, the server is found with its login block under a handle the pipe does not know.
bool g_hideServer = false, g_unknownServer = false;
bool FindServerUnlessHidden(int kind, int* server, std::vector<char>* login, std::vector<char>* accounts) {
  if (g_hideServer || !KrQueryKitFindTradeServer(kind, server, login, accounts)) return false;
  if (g_unknownServer) *server = 987654;
  return true;
}

class QueryDeckTallyTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "QueryDeck\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    KR_BindQueryKitLayers();
    g_hideServer = false;
  }
  void TearDown() override {
    g_hideServer = g_unknownServer = false;
    KR_BindQueryKitLayers();
    KrTradeWindowTest::TearDown();
  }

  CKRDialog_CallTradeQuery* Open() {
    RECT rc = {40, 40, 1040, 440};
    CObject* w = nullptr;
    if (KR_Init() != 0 || KR_ActivaWnd(0, 50000, 50001, rc) != 0 || KR_GetWnd(0, 50000, 50001, w) != 0) return nullptr;
    return dynamic_cast<CKRDialog_CallTradeQuery*>(w);
  }
  static void ShowTab(CKRQueryDeck& deck, int tab) {
    deck.Tabs().SetActivePage(tab);
    deck.Tabs().Invalidate();
  }
  // The condition engine of the process, running for one test.
  struct CondEngine {
    bool running = KR_SetCondTriggerRun() == 0;
    ~CondEngine() { KR_ExitCondTriggerRun(); }
  };
  // Opens the query window with its condition pane shown: the pane, or null.
  CKRWnd_QueryCondTrigger* ShowConditionPane(CKRDialog_CallTradeQuery*& dlg) {
    dlg = Open();
    if (!dlg) return nullptr;
    auto* pane = dynamic_cast<CKRWnd_QueryCondTrigger*>(dlg->Deck().Pane(4));
    if (pane) ShowTab(dlg->Deck(), 4);
    return pane;
  }
  // A buy-open limit order of the option account at price, resting below the market, then filled whole by
  // the peer at its own price. Whether the peer took and filled it.
  bool BuyOpenFilled(const char* code, long long qty, long long price) {
    CKROptionReqFun0200 row;
    std::memset(&row, 0, sizeof row);
    row.nMarket = 12;
    std::strcpy(row.szContractCode, code);
    row.nTradeType = 1;
    row.cOpenClose = '0';
    row.cCovered = '0';
    row.nPriceType = 1;
    row.llQuantity = qty;
    row.llPrice = price;
    char ref[24];
    refs_.MakeOrderRef(ref);
    if (!refs_.FillAccount(orders_, row)) return false;
    const long before = peer_.CountOf(140200);
    if (KR_SendRequest(sink_.m_hWnd, 140200, 1038, id_, reinterpret_cast<char*>(&row), 1, nullptr, 0, nullptr, 0) <= 0)
      return false;
    if (!peer_.WaitCount(140200, before + 1, 15000)) return false;
    KR_PeerBooks b;
    if (!peer_.ReadBooks("10000003", &b) || b.orders.empty()) return false;
    const KR_PeerOrderInfo& o = b.orders.back();
    return o.price == price && peer_.FillPart("10000003", o.orderNo.c_str(), qty) == 0;
  }
  static std::string Cell(CKR_ListQueryTrade& list, int row, int col) { return (LPCSTR)list.GetCellText(row, col); }
  std::vector<KR_struCondTrigger> EngineTable() {
    KR_struCondTrigger* p = nullptr;
    int n = 0;
    KR_GetCondTrigger(p, n, 0);
    std::vector<KR_struCondTrigger> v(p, p + (p ? n : 0));
    delete[] p;
    return v;
  }
  static KR_struCondTrigger Condition(const char* code, long long trigger, long long qty) {
    KR_struCondTrigger c;
    std::memset(&c, 0, sizeof c);
    c.nKind = KR_COND_BUY;  // reached at or above a trigger far above the market: never fires here
    std::strcpy(c.szOptionCode, code);
    std::strcpy(c.szTradeCode, "510050C");
    std::strcpy(c.szContractName, "50ETF购");
    c.llQuantity = qty;
    c.llTriggerPrice = trigger;
    return c;
  }
  void SetRates(int buyOpen) {
    KR_struRateParam r;
    std::memset(&r, 0, sizeof r);
    r.shanghai[KR_RATE_BUY_OPEN] = buyOpen;
    ASSERT_EQ(0, KR_SetRateParam(&r, 1));
  }
  long long Multiplier(const char* code) {
    char* rows = nullptr;
    int n = 0;
    long long unit = 0;
    if (KR_RADorivuGetMaintianData(optionMarket_, 1032, rows, n, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows)
      for (int i = 0; i < n && !unit; ++i) {
        const auto* b = reinterpret_cast<const KRMD_struOptionBasicInfo*>(rows) + i;
        if (std::strncmp(b->szOptionCode, code, 16) == 0) unit = b->iContractUnit;
      }
    delete[] rows;
    return unit;
  }

  CKR_QueryPaneBase orders_;
  CKR_QueryOrderRows refs_;
};

TEST_F(QueryDeckTallyTest, ConditionPaneListsTheEngineAndCancelsExactlyTheRowShown) {
  CondEngine engine;
  ASSERT_TRUE(engine.running);
  KR_struCondTrigger conds[] = {Condition(kTallyCall, 300000000, 1), Condition(kTallyCall, 100000000, 2),
                                Condition("10000010", 200000000, 3)};
  ASSERT_EQ(3, KR_SetCondTrigger(conds, 3));

  CKRDialog_CallTradeQuery* dlg = nullptr;
  CKRWnd_QueryCondTrigger* pane = ShowConditionPane(dlg);
  ASSERT_NE(nullptr, pane);
  CKR_ListQueryTrade& list = pane->List();
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 3; }, 5000));

  // Sorted by "触发价格" (column 6): the second row is the one shown there, whatever the engine's order.
  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_NE(nullptr, header);
  RECT hr;
  header->GetItemRect(6, &hr);
  Click(header->m_hWnd, (hr.left + hr.right) / 2, (hr.top + hr.bottom) / 2);
  PumpFor(0);
  ASSERT_EQ(6, list.GetSortColumn());
  char* shown = nullptr;
  int n = 0;
  list.GetListDataPiont(shown, n);
  ASSERT_EQ(3, n);
  KR_struCondTrigger second;
  std::memcpy(&second, shown + sizeof(KR_struCondTrigger), sizeof second);
  EXPECT_EQ(200000000, second.llTriggerPrice) << "sorted by trigger price, the middle one is second";
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  PumpFor(50);  // the screenshot's settling
  SaveScreenshot(dlg->m_hWnd, ShotPath("querydeck_conditions.png").c_str());

  // The row image asks the same question; Cancel keeps the table.
  AnswerMessageBox("提示", IDCANCEL);
  pane->SendMessage(WM_KRLIST_IMAGECLICK, 1, 1);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("确认是否撤销该笔条件单？", ModalLog().back().text);
  EXPECT_EQ(3u, EngineTable().size());

  // "撤单" on the second row removes exactly that record.
  AnswerMessageBox("提示", IDOK);
  pane->SendMessage(CKRWnd_QueryCondTrigger::kCmdCancel);
  ASSERT_TRUE(PumpUntil([&] { return EngineTable().size() == 2; }, 5000));
  for (const KR_struCondTrigger& c : EngineTable())
    EXPECT_FALSE(std::strcmp(c.szOptionCode, second.szOptionCode) == 0 && c.llTriggerPrice == second.llTriggerPrice);
  pane->SendMessage(CKRWnd_QueryCondTrigger::kCmdRefresh);
  EXPECT_EQ(2, list.GetListItems());

  // "全撤": OK empties the engine's table; on the empty list it asks nothing.
  AnswerMessageBox("撤单", IDOK);
  const size_t asked = ModalLog().size();
  pane->SendMessage(CKRWnd_QueryCondTrigger::kCmdCancelAll);
  ASSERT_EQ(asked + 1, ModalLog().size());
  EXPECT_EQ("确认是否撤销全部条件单？", ModalLog().back().text);
  EXPECT_TRUE(EngineTable().empty());
  pane->PostMessage(WM_TIMER, CKRWnd_QueryCondTrigger::kTimer);  // the 2-second reload
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 0; }, 5000));
  pane->SendMessage(CKRWnd_QueryCondTrigger::kCmdCancelAll);
  EXPECT_EQ(asked + 1, ModalLog().size());
}

// A condition reached while the option account is logged out (its trade server gone) sends nothing and
// leaves the engine's table at once; the condition pane tells the failure once, in a message box over the
// list, instead of the condition only vanishing from it with a line in the log.
TEST_F(QueryDeckTallyTest, ConditionPaneTellsOnceOfAConditionThatFiredWhileLoggedOut) {
  CondEngine engine;
  ASSERT_TRUE(engine.running);
  CKRDialog_CallTradeQuery* dlg = nullptr;
  CKRWnd_QueryCondTrigger* pane = ShowConditionPane(dlg);
  ASSERT_NE(nullptr, pane);
  ASSERT_EQ(0, KR_ZIVeravEndServer(id_));  // the option account is logged out
  KR_struCondTrigger c = Condition(kTallyCall, 1, 1);  // a buy at or above 0.0001: reached at the first price
  AnswerMessageBox("提示", IDOK);
  const size_t before = ModalLog().size();
  ASSERT_EQ(1, KR_SetCondTrigger(&c, 1));
  ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > before; }, 20000)) << "the failure is told";
  const std::string told = ModalLog().back().text;
  EXPECT_EQ(0u, told.find("以下条件单已触发,但委托未能发出,已从条件单列表中移除:")) << told;
  EXPECT_NE(std::string::npos, told.find(kTallyCall)) << told;
  EXPECT_TRUE(EngineTable().empty());
  EXPECT_EQ(0, pane->RecordCount());
  pane->SendMessage(CKRWnd_QueryCondTrigger::kCmdRefresh);
  pane->SendMessage(CKRWnd_QueryCondTrigger::kCmdRefresh);
  EXPECT_EQ(before + 1, ModalLog().size()) << "told once";
}

// The same failure with a main window there (a host standing in for the frame, as the program's frame is told):
// it is posted to the main window at once, with the text the trader is shown, while no window of the
// conditions is open; the condition pane opened afterwards does not tell it again. The record keeps it.
TEST_F(QueryDeckTallyTest, AFiringThatFailsIsToldAtOnceByTheMainWindowAndNotAgainByThePane) {
  CondEngine engine;
  ASSERT_TRUE(engine.running);
  KrRecordingHost frame;
  frame.Keep(WM_KR_CONDFAILED, 0, KrRecordingHost::kTextInLParam);
  ASSERT_TRUE(frame.CreateHost("frame", 0, 0, 300, 40));
  struct Told {
    explicit Told(HWND h) { KR_SetCondTriggerNotifyWindow(h); }
    ~Told() { KR_SetCondTriggerNotifyWindow(nullptr); }
  } told(frame.m_hWnd);
  KR_struCondTriggerFailure* kept = nullptr;
  int keptBefore = 0;
  KR_GetCondTriggerFailures(0, kept, keptBefore);
  ASSERT_EQ(0, KR_ZIVeravEndServer(id_));  // the option account is logged out
  KR_struCondTrigger c = Condition(kTallyCall, 1, 1);  // a buy at or above 0.0001: reached at the first price
  const size_t boxes = ModalLog().size();
  ASSERT_EQ(1, KR_SetCondTrigger(&c, 1));
  ASSERT_TRUE(PumpUntil([&] { return frame.Count(WM_KR_CONDFAILED) == 1; }, 20000)) << "the main window is told";
  const std::string text = frame.seen.back().text;
  EXPECT_EQ(0u, text.find("以下条件单已触发,但委托未能发出,已从条件单列表中移除:\n10000009 买 触发价格:0.0001  "))
      << text;
  EXPECT_TRUE(EngineTable().empty());
  int keptAfter = 0;
  KR_GetCondTriggerFailures(0, kept, keptAfter);
  EXPECT_EQ(keptBefore + 1, keptAfter) << "the record keeps the failure";
  delete[] kept;

  CKRDialog_CallTradeQuery* dlg = nullptr;
  CKRWnd_QueryCondTrigger* pane = ShowConditionPane(dlg);
  ASSERT_NE(nullptr, pane);
  pane->SendMessage(CKRWnd_QueryCondTrigger::kCmdRefresh);
  EXPECT_EQ(boxes, ModalLog().size()) << "told once, by the main window";
  EXPECT_EQ(1, frame.Count(WM_KR_CONDFAILED));
  for (KrRecordingHost::Seen& s : frame.seen) ::LocalFree(reinterpret_cast<HLOCAL>(s.lp));  // the frame frees it
}

TEST_F(QueryDeckTallyTest, AssignmentAndShortageRowsOfThePeerAndTheShortageErrorLine) {
  CKROptionAnsFun0308 a[2];
  std::memset(a, 0, sizeof a);
  const char* codes[] = {"10000009", "10000010"};
  for (int i = 0; i < 2; ++i) {
    a[i].nMarket = 12;
    std::strcpy(a[i].szContractCode, codes[i]);
    std::strcpy(a[i].szContractName, i ? "50ETF沽" : "50ETF购");
    std::strcpy(a[i].szContractTradeCode, i ? "510050P2503M02500" : "510050C2503M02500");
    a[i].cCodeChar2 = i ? '2' : '1';
    a[i].cPositionSide = i ? '2' : '1';
    a[i].llExerciseQty = 3 + i;
    a[i].llStrikePrice = 25000;
    a[i].llUnderlyingQty = 30000;
    a[i].dSettlementAmount = 75000.5;
  }
  ASSERT_TRUE(peer_.SetExerciseAssignments("10000003", a, 2));
  CKROptionAnsFun0309 s;
  std::memset(&s, 0, sizeof s);
  s.nMarket = 12;
  std::strcpy(s.szSecurityCode, "510050");
  std::strcpy(s.szSecurityName, "50ETF");
  s.llCoveredLockedQty = 10000;
  s.llShortfallQty = 2500;
  ASSERT_TRUE(peer_.SetCoveredShortages("10000003", &s, 1));
  EXPECT_FALSE(peer_.SetCoveredShortages("99999999", &s, 1));

  CKRDialog_CallTradeQuery* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRQueryDeck& deck = dlg->Deck();
  auto* exercise = dynamic_cast<CKRWnd_QueryBeExerciseDesignate*>(deck.Pane(6));
  auto* shortage = dynamic_cast<CKRWnd_QueryCoveredShortage*>(deck.Pane(7));
  ASSERT_TRUE(exercise && shortage);
  EXPECT_FALSE(exercise->RetryTimerStarted());
  int accounts = 0;
  const char* first = exercise->AccountRecords(accounts);
  ASSERT_TRUE(first && accounts > 0);
  EXPECT_EQ(krquery::FieldText(first + 44, 16), krquery::FieldText(exercise->RequestRow().szHolderAccount, 16))
      << "the first shareholder row";
  EXPECT_FALSE(krquery::FieldText(first + 44, 16).empty());

  // "刷新" empties the list and asks again; the rows come.
  ShowTab(deck, 6);
  exercise->SendMessage(CKRWnd_QueryBeExerciseDesignate::kCmdRefresh);
  CKR_ListQueryTrade& el = exercise->List();
  ASSERT_TRUE(PumpUntil([&] { return el.GetListItems() == 2; }, 15000));
  int put = Cell(el, 0, 1) == "10000010" ? 0 : 1;
  EXPECT_EQ(" 卖(备)", Cell(el, put, 4));
  EXPECT_EQ("备兑仓", Cell(el, put, 5));
  EXPECT_EQ("备兑", Cell(el, put, 6));
  EXPECT_EQ("义务仓", Cell(el, 1 - put, 5));
  EXPECT_EQ("非备兑", Cell(el, 1 - put, 6));
  PumpFor(50);  // the screenshot's settling
  SaveScreenshot(dlg->m_hWnd, ShotPath("querydeck_exercise.png").c_str());

  // The shortage pane asked when it was made.
  CKR_ListQueryTrade& sl = shortage->List();
  ASSERT_TRUE(PumpUntil([&] { return sl.GetListItems() == 1; }, 15000));
  EXPECT_EQ(CKRWnd_QueryCoveredShortage::kListId, sl.GetDlgCtrlID());
  EXPECT_EQ("510050", Cell(sl, 0, 0));
  EXPECT_EQ("2500", Cell(sl, 0, 3));
  EXPECT_EQ('0', shortage->RequestRow().cDirection);
  ShowTab(deck, 7);
  PumpFor(50);  // the screenshot's settling
  SaveScreenshot(dlg->m_hWnd, ShotPath("querydeck_shortage.png").c_str());

  // An error answer: one log line, the list stays.
  ClearCaught();
  peer_.FailNext(140309, -77, "备兑缺口查询失败");
  const long before = peer_.CountOf(140309);
  shortage->SendMessage(CKRWnd_QueryCoveredShortage::kCmdRefresh);
  ASSERT_TRUE(peer_.WaitCount(140309, before + 1, 15000));
  ASSERT_TRUE(PumpUntil([&] { return !LogTexts(50001).empty(); }, 15000));
  PumpFor(50);  // guards the check that the error answer logs one line only
  const std::vector<std::string> lines = LogTexts(50001);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(0u, lines[0].find("函数名:CKRWnd_QueryCoveredShortage::OnMsgKRTradeCenter 代码行号:")) << lines[0];
  EXPECT_NE(std::string::npos, lines[0].find("错误日志:[备兑缺口查询失败]")) << lines[0];
  EXPECT_EQ(1, sl.GetListItems());
}

TEST_F(QueryDeckTallyTest, WithoutTheTradeServerTheExercisePaneRetriesOnItsTimerAndTheShortagePaneNever) {
  KR_QueryKitCalls calls = KR_QueryKitBound();
  calls.FindTradeServer = &FindServerUnlessHidden;
  KR_BindQueryKit(calls);
  g_hideServer = true;
  CKROptionAnsFun0308 a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.szContractCode, kTallyCall);
  ASSERT_TRUE(peer_.SetExerciseAssignments("10000003", &a, 1));

  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 900, 400), nullptr, 0));
  const long exBefore = peer_.CountOf(140308), shBefore = peer_.CountOf(140309);
  CKRWnd_QueryBeExerciseDesignate exercise;
  CKRWnd_QueryCoveredShortage shortage;
  ASSERT_TRUE(exercise.Create(nullptr, "行权指派", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 1));
  ASSERT_TRUE(shortage.Create(nullptr, "备兑补足", WS_CHILD | WS_VISIBLE, CRect(400, 0, 800, 300), &host, 2));
  EXPECT_TRUE(exercise.RetryTimerStarted());
  EXPECT_LT(exercise.OptionServer(), 0);
  EXPECT_LT(shortage.OptionServer(), 0);

  // Still without the server: neither "刷新" nor the timer sends.
  shortage.SendMessage(CKRWnd_QueryCoveredShortage::kCmdRefresh);
  exercise.SendMessage(WM_TIMER, CKRWnd_QueryBeExerciseDesignate::kTimer);
  EXPECT_FALSE(exercise.SendQuery());

  // The server is there: the exercise pane's next tick asks; the shortage pane, which looked only at its
  // creation, still sends nothing.
  g_hideServer = false;
  shortage.SendMessage(CKRWnd_QueryCoveredShortage::kCmdRefresh);
  exercise.PostMessage(WM_TIMER, CKRWnd_QueryBeExerciseDesignate::kTimer);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140308) >= exBefore + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return exercise.List().GetListItems() == 1; }, 15000));
  EXPECT_EQ(exBefore + 1, peer_.CountOf(140308)) << "nothing was sent before the server was there";
  EXPECT_EQ(shBefore, peer_.CountOf(140309));

  // Requests the pipe refuses: one level-6 line each, the lists stay empty.
  g_unknownServer = true;
  ClearCaught();
  CKRWnd_QueryBeExerciseDesignate refusedExercise;
  CKRWnd_QueryCoveredShortage refusedShortage;
  ASSERT_TRUE(refusedExercise.Create(nullptr, "行权指派", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 3));
  ASSERT_TRUE(refusedShortage.Create(nullptr, "备兑补足", WS_CHILD | WS_VISIBLE, CRect(400, 0, 800, 300), &host, 4));
  std::vector<std::string> refused;
  for (const LogLine& l : LogLines())
    if (l.module == 50001 && l.level == 6) refused.push_back(l.text);
  ASSERT_EQ(2u, refused.size());
  EXPECT_EQ(0u, refused[0].find("函数名:CKRWnd_QueryBeExerciseDesignate::SendQuery 代码行号:")) << refused[0];
  EXPECT_NE(std::string::npos, refused[0].find("错误日志:请求行权指派数据失败![987654][")) << refused[0];
  EXPECT_EQ(0u, refused[1].find("函数名:CKRWnd_QueryCoveredShortage::ReqCoveredShortageData 代码行号:")) << refused[1];
  EXPECT_NE(std::string::npos, refused[1].find("错误日志:请求持仓数据失败![987654][")) << refused[1];
  EXPECT_EQ(']', refused[1].back());
  EXPECT_EQ(0, refusedExercise.List().GetListItems());
  EXPECT_EQ(0, refusedShortage.List().GetListItems());
  host.DestroyWindow();
}

// The option account's one assignment at the peer: 2 of the call.
bool OneAssignment(CKR_TestPeer& peer) {
  CKROptionAnsFun0308 a;
  std::memset(&a, 0, sizeof a);
  a.nMarket = 12;
  std::strcpy(a.szContractCode, kTallyCall);
  a.llExerciseQty = 2;
  return peer.SetExerciseAssignments("10000003", &a, 1);
}

// An answer whose later part fails (a request of two rows, answered row by row; the second row's part a
// failure): the assignment pane keeps the rows of the first part and tells the trader once that the list is
// incomplete, with the peer's text; its next query, answered whole, is told of nothing.
TEST_F(QueryDeckTallyTest, AnAssignmentListWhoseLaterPartFailedKeepsItsRowsAndSaysItIsIncomplete) {
  ASSERT_TRUE(OneAssignment(peer_));
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 900, 400), nullptr, 0));
  CKRWnd_QueryBeExerciseDesignate exercise;
  ASSERT_TRUE(exercise.Create(nullptr, "行权指派", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 1));
  CKR_ListQueryTrade& list = exercise.List();
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 1; }, 15000)) << "the pane's own query";
  const auto boxes = [&](size_t from) {
    std::vector<std::string> texts;
    for (size_t i = from; i < ModalLog().size(); ++i)
      if (ModalLog()[i].kind == AFX_MODAL_MESSAGEBOX) texts.push_back(ModalLog()[i].text);
    return texts;
  };

  size_t modals = ModalLog().size();
  list.SetListDataPiont(nullptr, 0);
  peer_.FailPartOfNext(140308, 2, -72, "行权指派查询中断");
  AnswerMessageBox("提示", IDOK);
  CKROptionReqFun0302 rows[2] = {exercise.RequestRow(), exercise.RequestRow()};
  int counts[1] = {2}, sizes[1] = {(int)sizeof rows[0]};
  ASSERT_TRUE(exercise.SendTradeRequest(140308, reinterpret_cast<char*>(rows), 2, counts, 1, sizes, 1));
  ASSERT_TRUE(PumpUntil([&] { return !boxes(modals).empty(); }, 15000))
      << "no tip of an incomplete list; rows shown " << list.GetListItems();
  EXPECT_EQ("查询结果不完整: 行权指派查询中断", boxes(modals)[0]);
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 1; }, 15000)) << "the first part's rows stay";
  EXPECT_EQ(kTallyCall, Cell(list, 0, 1));

  modals = ModalLog().size();
  const long asked = peer_.CountOf(140308);
  exercise.SendMessage(CKRWnd_QueryBeExerciseDesignate::kCmdRefresh);
  ASSERT_TRUE(peer_.WaitCount(140308, asked + 1, 15000));
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 1; }, 15000));
  EXPECT_TRUE(boxes(modals).empty()) << "a complete list is told of nothing";
  host.DestroyWindow();
}

// The pane's own query, of one row as every query pane sends it, answered with the rows the server has and a
// failure that says the answer was cut short: the pane shows those rows and tells the trader once that the list
// is incomplete. (A later part under a one-row query's pack id never reaches a pane: the transport ends a
// one-row request with its first answer and drops, with a log line, whatever comes after it.)
TEST_F(QueryDeckTallyTest, AnAssignmentListCutShortByTheServerShowsItsRowsAndSaysItIsIncomplete) {
  ASSERT_TRUE(OneAssignment(peer_));
  const int logged = KR_PeerTradeRequestCount(140308);
  peer_.CutShortNext(140308, -73, "查询超时,结果不完整");
  AnswerMessageBox("提示", IDOK);
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 900, 400), nullptr, 0));
  CKRWnd_QueryBeExerciseDesignate exercise;
  ASSERT_TRUE(exercise.Create(nullptr, "行权指派", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 1));
  CKR_ListQueryTrade& list = exercise.List();
  ASSERT_TRUE(PumpUntil([&] {
    for (const ModalRecord& m : ModalLog())
      if (m.kind == AFX_MODAL_MESSAGEBOX) return true;
    return false;
  }, 15000)) << "no tip of an incomplete list; rows shown " << list.GetListItems();
  EXPECT_EQ("查询结果不完整: 查询超时,结果不完整", ModalLog().back().text);
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 1; }, 15000)) << "the rows that came are shown";
  EXPECT_EQ(kTallyCall, Cell(list, 0, 1));
  KR_PeerTradeRequest head;
  ASSERT_GE(KR_PeerGetTradeRequest(140308, logged, &head, nullptr, 0), 0);
  EXPECT_EQ(1, head.rowCount) << "the pane's query is of one row";
  host.DestroyWindow();
}

// The statistics pane's expected line and total for fills of qty[i] at price[i], valued at last.
struct Expect {
  long long qty = 0, avg = 0;
  double total = 0;
};
Expect Expected(const std::vector<std::pair<long long, long long>>& fills, long long last, long long unit, int fee) {
  Expect e;
  for (const auto& f : fills) {
    e.avg = (f.second * f.first + e.avg * e.qty) / (e.qty + f.first);
    e.qty += f.first;
    e.total += (double)((last - f.second) * f.first * unit) / 10000.0 - (double)fee * f.first;
  }
  return e;
}

TEST_F(QueryDeckTallyTest, StatisticsLineFromPeerFillsAndTheTotalOnRefresh) {
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(kTallyCall, &q));
  const long long p1 = q.bid - 5 * q.tick, p2 = q.bid - 3 * q.tick;
  ASSERT_GT(p1, 0);
  ASSERT_TRUE(BuyOpenFilled(kTallyCall, 2, p1));
  ASSERT_TRUE(BuyOpenFilled(kTallyCall, 3, p2));
  SetRates(2);
  long long unit = 0;
  ASSERT_TRUE(PumpUntil([&] { return (unit = Multiplier(kTallyCall)) > 0; }, 15000)) << "the basic information of the call";

  CKRDialog_CallTradeQuery* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRQueryDeck& deck = dlg->Deck();
  auto* pane = dynamic_cast<CKRWnd_QueryStatistics*>(deck.Pane(5));
  ASSERT_NE(nullptr, pane);
  ShowTab(deck, 5);

  // The show refresh groups the two fills into one line with the weighted average.
  const Expect e = Expected({{2, p1}, {3, p2}}, q.last, unit, 2);
  ASSERT_TRUE(PumpUntil(
      [&] {
        pane->ShowRefresh();
        return pane->ShownLines().size() == 1 && pane->ShownLines()[0].llBuyQty == 5;
      },
      15000));
  const krquery::StatLine& l = pane->ShownLines()[0];
  EXPECT_EQ(e.avg, +l.llBuyAvg);
  EXPECT_EQ((p1 * 2 + p2 * 3) / 5, +l.llBuyAvg);
  EXPECT_EQ(6, +l.nMarket);
  EXPECT_EQ(std::string(kTallyCall), krquery::FieldText(l.szContractCode, 16));

  // "刷新" sets the total from the peer's last price, the multiplier and the rate (the snapshot comes with
  // the request the regrouping sent).
  ASSERT_TRUE(PumpUntil(
      [&] {
        pane->SendMessage(WM_KR_STATREFRESH);
        return pane->Total() == e.total;
      },
      15000))
      << pane->Total() << " want " << e.total;
  CString text;
  pane->Strip().GetDlgItemText(CKRDialog_Statistics::kTotalId, text);
  CString want;
  want.Format("%.2f", e.total);
  EXPECT_EQ(want, text);

  // New rates change the total at once; the strip's "刷新" asks the pane for the same refresh.
  SetRates(5);
  pane->KillTimer(CKRWnd_QueryStatistics::kTimer);  // only the click refreshes now (timed refreshes are sent below)
  const int handed = pane->HandOvers();
  CWnd* button = pane->Strip().GetDlgItem(CKRDialog_Statistics::kRefreshId);
  ASSERT_NE(nullptr, button);
  Click(button->m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return pane->HandOvers() > handed; }, 5000));
  EXPECT_DOUBLE_EQ(Expected({{2, p1}, {3, p2}}, q.last, unit, 5).total, pane->Total());

  // A new last price on the peer (pushed after a step of its walk that moves the call) reaches the total
  // with the next refresh that sees it.
  const long long before = q.last;
  for (int i = 0; i < 200 && q.last == before; ++i) {
    peer_.Step(1);
    ASSERT_TRUE(peer_.Quote(kTallyCall, &q));
  }
  ASSERT_NE(before, q.last);
  const double moved = Expected({{2, p1}, {3, p2}}, q.last, unit, 5).total;
  ASSERT_TRUE(PumpUntil(
      [&] {
        pane->SendMessage(WM_KR_STATREFRESH);
        return pane->Total() == moved;
      },
      15000));
  // The list follows with the timed refresh.
  pane->SendMessage(WM_TIMER, CKRWnd_QueryStatistics::kTimer);
  ASSERT_EQ(1u, pane->ShownLines().size());
  EXPECT_DOUBLE_EQ(moved, +pane->ShownLines()[0].dProfit);
  EXPECT_EQ(q.last, +pane->ShownLines()[0].llLastPrice);
  EXPECT_EQ(unit, +pane->ShownLines()[0].llMultiplier);
  PumpFor(50);  // the screenshot's settling
  SaveScreenshot(dlg->m_hWnd, ShotPath("querydeck_statistics.png").c_str());
}

// A switch of site ends the option market server the statistics pane found: the pane finds the new one,
// reads its code lists again and asks it for the lines' prices, so a price moved at the peer reaches the line.
TEST_F(QueryDeckTallyTest, AfterANewOptionMarketServerAMovedPriceReachesTheStatistics) {
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(kTallyCall, &q));
  ASSERT_TRUE(BuyOpenFilled(kTallyCall, 2, q.bid - 5 * q.tick));
  CKRDialog_CallTradeQuery* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  auto* pane = dynamic_cast<CKRWnd_QueryStatistics*>(dlg->Deck().Pane(5));
  ASSERT_NE(nullptr, pane);
  ShowTab(dlg->Deck(), 5);
  // The line shows the peer's last price through the pane's own refreshes ("刷新", then the timed one).
  auto shows = [&](long long last) {
    pane->SendMessage(WM_KR_STATREFRESH);
    pane->SendMessage(WM_TIMER, CKRWnd_QueryStatistics::kTimer);
    return pane->ShownLines().size() == 1 && pane->ShownLines()[0].llLastPrice == last;
  };
  ASSERT_TRUE(PumpUntil([&] { return shows(q.last); }, 15000));

  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));
  const long long before = q.last;
  for (int i = 0; i < 200 && q.last == before; ++i) {
    peer_.Step(1);
    ASSERT_TRUE(peer_.Quote(kTallyCall, &q));
  }
  ASSERT_NE(before, q.last);
  EXPECT_TRUE(PumpUntil([&] { return shows(q.last); }, 15000))
      << "the moved price " << q.last << " from the new market server, the line shows "
      << (pane->ShownLines().empty() ? -1 : +pane->ShownLines()[0].llLastPrice);
}

TEST_F(QueryDeckTallyTest, StatisticsWorkerSharesTheLinesWithTheWindowThreadAndEndsWithThePane) {
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(kTallyCall, &q));
  const long long p1 = q.bid - 4 * q.tick;
  ASSERT_TRUE(BuyOpenFilled(kTallyCall, 4, p1));
  KR_PeerQuote q2 = {};
  ASSERT_TRUE(peer_.Quote("10000010", &q2));
  ASSERT_TRUE(BuyOpenFilled("10000010", 1, q2.bid - 2 * q2.tick));
  SetRates(3);
  const long live = CKRWnd_QueryStatistics::LiveWorkers();

  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 900, 400), nullptr, 0));
  auto* pane = new CKRWnd_QueryStatistics();
  pane->SetWorkerTimes(600000, 5000);  // the worker computes only when stepped
  ASSERT_TRUE(pane->Create(nullptr, "交易统计", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 300), &host, 1));
  EXPECT_EQ(live + 1, CKRWnd_QueryStatistics::LiveWorkers());

  // A settled total first (fills kept, snapshots of both contracts held).
  ASSERT_TRUE(PumpUntil(
      [&] {
        pane->SendMessage(WM_KR_STATREFRESH);
        pane->SendMessage(WM_TIMER, CKRWnd_QueryStatistics::kTimer);
        const std::vector<krquery::StatLine>& l = pane->ShownLines();
        return l.size() == 2 && l[0].llLastPrice > 0 && l[1].llLastPrice > 0 && l[0].llMultiplier > 0;
      },
      15000));
  const double settled = pane->Total();
  ASSERT_NE(0.0, settled);

  // The worker recomputes while the window thread reads the fills, regroups, hands over and sums: every
  // hand-over sees one whole computation (a torn one would show lines reset to 0 or half summed).
  for (int i = 0; i < 40; ++i) {
    const long before = pane->WorkerComputations();
    pane->StepWorker();
    pane->SendMessage(WM_KR_STATREFRESH);
    ASSERT_DOUBLE_EQ(settled, pane->Total()) << "button refresh " << i;
    pane->SendMessage(WM_TIMER, CKRWnd_QueryStatistics::kTimer);
    ASSERT_DOUBLE_EQ(settled, pane->Total()) << "timed refresh " << i;
    ASSERT_DOUBLE_EQ(settled, krquery::SumProfit(pane->ShownLines().data(), (int)pane->ShownLines().size()));
    ASSERT_TRUE(PumpUntil([&] { return pane->WorkerComputations() > before; }, 5000)) << i;
  }

  // Destroyed while the worker waits: returns well within its bounded wait and the worker has ended.
  const ULONGLONG t0 = GetTickCount64();
  pane->DestroyWindow();
  delete pane;
  EXPECT_LT(GetTickCount64() - t0, 5000u);
  EXPECT_EQ(live, CKRWnd_QueryStatistics::LiveWorkers());
  host.DestroyWindow();
}

TEST_F(QueryDeckTallyTest, TabSetsByConditionFlagAndShowShortage) {
  struct Case {
    bool condition;
    int shortage;
    std::vector<std::string> tabs;
  } cases[] = {
      {true, 1, {"可撤单", " 委托 ", " 成交 ", " 持仓 ", "条件单 ", "交易统计", "行权指派", "备兑补足"}},
      {true, 0, {"可撤单", " 委托 ", " 成交 ", " 持仓 ", "条件单 ", "交易统计", "行权指派"}},
      {false, 1, {"可撤单", " 委托 ", " 成交 ", " 持仓 ", "交易统计", "行权指派", "备兑补足"}},
      {false, 2, {"可撤单", " 委托 ", " 成交 ", " 持仓 ", "交易统计", "行权指派"}},
  };
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "委托台", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                            CRect(60, 60, 1000, 420), nullptr, 0));
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteUserConfig("SHOWSHORTAGE=" + std::to_string(c.shortage) + "\n"));
    CKRQueryDeck deck;
    deck.SetConditionFlag(c.condition);
    ASSERT_TRUE(deck.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            CRect(0, 0, 900, 300), &host, 100));
    std::vector<std::string> tabs;
    for (int i = 0; i < deck.Tabs().GetPageCount(); ++i) tabs.push_back((LPCSTR)deck.Tabs().GetItem(i)->strCaption);
    EXPECT_EQ(c.tabs, tabs) << c.condition << " " << c.shortage;
    EXPECT_EQ(3, deck.Tabs().GetActiveIndex());
    const int stats = c.condition ? 5 : 4;
    EXPECT_NE(nullptr, dynamic_cast<CKRWnd_QueryStatistics*>(deck.Tabs().GetItem(stats)->pPage));
    EXPECT_NE(nullptr, dynamic_cast<CKRWnd_QueryBeExerciseDesignate*>(deck.Tabs().GetItem(stats + 1)->pPage));
    if (c.condition) {
      EXPECT_NE(nullptr, dynamic_cast<CKRWnd_QueryCondTrigger*>(deck.Tabs().GetItem(4)->pPage));
    }
    if (c.shortage == 1) {
      EXPECT_NE(nullptr, dynamic_cast<CKRWnd_QueryCoveredShortage*>(deck.Tabs().GetItem(stats + 2)->pPage));
    }
    deck.DestroyWindow();
  }
  host.DestroyWindow();
}

}  // namespace
