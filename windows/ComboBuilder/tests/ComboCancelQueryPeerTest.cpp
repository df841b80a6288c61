// The builder's cancellable-order view against the test peer: orders placed at the peer are listed; a click
// on a row's cancel cell and "全撤" each reach the peer once; an empty list and a dropped trade link refuse
// with their boxes and send nothing; "追单" orders the cancelled quantity again exactly once at the bar's
// price, and an order filled before its cancel leaves the waiting set without one. Answers write their log
// lines and play their sounds. The snapshot requests of the listed contracts are counted beside the answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrComboCancelQuery.h"
#include "KrDuringModal.h"
#include "KrPartsWait.h"
#include "KrPeerMarket.h"
#include "KrPeerTrade.h"
#include "KrQueryCancelCore.h"
#include "KrReqDataApi.h"
#include "ComboSoundDefaults.h"
#include "KrTradeWindowTest.h"
#include "SettingsVault.h"

namespace {

class ComboCancelQueryTest : public KrTradeWindowTest {
 protected:
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    sounds_.Set();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "可撤单", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 1020, 420),
                               nullptr, 0));
  }
  void TearDown() override {
    if (view_.m_hWnd) view_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    sounds_.Restore();
    KrTradeWindowTest::TearDown();
  }

  std::string Code(size_t i) {
    const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
    if (basics.size() <= i) return std::string();
    return std::string(basics[i].szOptionCode, strnlen(basics[i].szOptionCode, sizeof basics[i].szOptionCode));
  }
  bool Open(int rows) {
    CRect client;
    host_.GetClientRect(&client);
    if (!view_.CreateView(&host_, client, 601)) return false;
    return PumpUntil([&] { return view_.Grid().GetRecordCount() == rows; }, 15000);
  }
  const CKROptionAnsFun0304& Listed(int gridRow) {
    return *reinterpret_cast<const CKROptionAnsFun0304*>(view_.Grid().GetRecord(gridRow));
  }
  static std::string Text(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

  // The rows of every request of a function logged from index `from` on.
  template <class Row>
  static std::vector<Row> RequestRows(int funNo, int from) {
    std::vector<Row> out;
    for (int i = from; i < KR_PeerTradeRequestCount(funNo); ++i) {
      KR_PeerTradeRequest head = {};
      std::vector<Row> rows(64);
      const int bytes = KR_PeerGetTradeRequest(funNo, i, &head, reinterpret_cast<char*>(rows.data()),
                                               (int)(rows.size() * sizeof(Row)));
      if (bytes > 0) out.insert(out.end(), rows.begin(), rows.begin() + std::min<int>(64, bytes / (int)sizeof(Row)));
    }
    return out;
  }
  bool Logged(int level, const std::string& text) {
    for (const LogLine& l : LogLines())
      if (l.module == 40009 && l.level == level && l.text == text) return true;
    return false;
  }
  bool LoggedStart(int level, const std::string& start) {
    for (const LogLine& l : LogLines())
      if (l.module == 40009 && l.level == level && l.text.compare(0, start.size(), start) == 0) return true;
    return false;
  }
  std::string DumpCaught() {
    std::string out;
    for (const LogLine& l : LogLines()) out += std::to_string(l.module) + "/" + std::to_string(l.level) + " " + l.text + "\n";
    for (const std::string& s : Sounds()) out += "sound " + s + "\n";
    return out;
  }
  bool Played(const char* path) {
    const std::vector<std::string> s = Sounds();
    return std::find(s.begin(), s.end(), std::string(path)) != s.end();
  }
  // Picks the bar's kind and choice items as the user would.
  void PickBar(int kindItem, int choiceItem) {
    CKR_ComboCancelBar& bar = view_.Bar();
    bar.KindBox().SetCurSel(kindItem);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(KR_IDC_PRICE_KIND, CBN_SELCHANGE), (LPARAM)bar.KindBox().m_hWnd);
    bar.ChoiceBox().SetCurSel(choiceItem);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(KR_IDC_PRICE_CHOICE, CBN_SELCHANGE), (LPARAM)bar.ChoiceBox().m_hWnd);
  }

  CWnd host_;
  CKR_CancelQuery view_;
  ComboSoundDefaults sounds_;
};

TEST_F(ComboCancelQueryTest, CancelOneAndAllReachThePeerOnceAndAnEmptyListSendsNothing) {
  const std::string a = Code(0), b = Code(1);
  ASSERT_TRUE(PlaceRestingOptionOrder(a.c_str(), 2));
  ASSERT_TRUE(PlaceRestingOptionOrder(b.c_str(), 3));
  ASSERT_TRUE(Open(2));
  host_.UpdateWindow();
  view_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  SaveScreenshot(host_.m_hWnd, ShotPath("combobuilder_cancelview.png").c_str());

  // A click on the first row's cancel cell, answered OK: one cancel of that order.
  const std::string no = Text(Listed(1).szOrderNo, 24), code = Text(Listed(1).szContractCode, 16);
  const long long qty = Listed(1).llOrderQty;
  const std::string name = Text(Listed(1).szContractName, 40);
  const int cancels = KR_PeerTradeRequestCount(140201);
  AnswerMessageBox("提示", IDOK);
  view_.Grid().SetActionRow(1);
  view_.PostMessage(WM_KRGRID_ROWCLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return view_.Grid().GetRecordCount() == 1; }, 15000));
  EXPECT_EQ("合约名称:" + name + ",确定进行撤单操作?", ModalLog().back().text);
  std::vector<CKROptionReqFun0201> sent = RequestRows<CKROptionReqFun0201>(140201, cancels);
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(no, Text(sent[0].szOrderNo, 24));
  EXPECT_EQ(code, Text(sent[0].szContractCode, 16));
  char line[160];
  std::snprintf(line, sizeof line, "撤单:  合同号: %s 合约编码: %s 撤单数量: %lld张  委托价格: ", no.c_str(), code.c_str(), qty);
  EXPECT_TRUE(LoggedStart(2, line)) << line;
  EXPECT_TRUE(PumpUntil([&] { return LoggedStart(7, "合同号:" + no + " 新合同号:") && Played(ComboSoundDefaults::kSentSound); },
                        10000))
      << DumpCaught();

  // "全撤" on the bar, answered OK: the one order left, in one request.
  const std::string left = Text(Listed(1).szOrderNo, 24);
  AnswerMessageBox("提示", IDOK);
  ClickButton(view_.Bar().CancelAllButton().m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return view_.Grid().GetRecordCount() == 0; }, 15000));
  EXPECT_EQ("共1笔可撤单,确定对所有可撤单进行撤单操作?", ModalLog().back().text);
  sent = RequestRows<CKROptionReqFun0201>(140201, cancels);
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(left, Text(sent[1].szOrderNo, 24));
  EXPECT_EQ(cancels + 2, KR_PeerTradeRequestCount(140201));

  // Nothing listed: the boxes of "全撤" and "全追", nothing sent.
  struct Case {
    UINT message;
    const char* box;
  } cases[] = {{WM_KR_CANCELALL, "没有可撤单数据,无法进行全撤操作!"}, {KR_COMBOQ_CHASE_ALL, "没有可撤单数据,无法进行全追操作!"}};
  for (const Case& c : cases) {
    const size_t boxes = ModalLog().size();
    AnswerMessageBox("提示", IDOK);
    view_.PostMessage(c.message, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > boxes; }, 5000)) << c.box;
    EXPECT_EQ(c.box, ModalLog().back().text);
    EXPECT_EQ(cancels + 2, KR_PeerTradeRequestCount(140201));
  }
  EXPECT_TRUE(view_.Pending().empty());
}

// 全撤 and 全追 act on the orders listed when asked: an order placed in another window while the question is
// open (the grid takes it in meanwhile) is neither cancelled nor chased, and the question names the count.
TEST_F(ComboCancelQueryTest, AnOrderPlacedDuringTheCancelAllQuestionStays) {
  const std::string a = Code(0), b = Code(1);
  std::string c = Code(2);
  ASSERT_TRUE(PlaceRestingOptionOrder(a.c_str(), 2));
  ASSERT_TRUE(PlaceRestingOptionOrder(b.c_str(), 3));
  ASSERT_TRUE(Open(2));
  struct Case {
    UINT message;
    const char* question;
  } cases[] = {{WM_KR_CANCELALL, "共2笔可撤单,确定对所有可撤单进行撤单操作?"},
               {KR_COMBOQ_CHASE_ALL, "共2笔可撤单,确定对所有可撤单进行撤单重下操作?"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.question);
    ASSERT_TRUE(PumpUntil([&] { return view_.Grid().GetRecordCount() == 2; }, 15000));
    std::vector<std::string> asked;
    for (int r = 1; r <= 2; ++r) asked.push_back(Text(Listed(r).szOrderNo, 24));
    const int cancels = KR_PeerTradeRequestCount(140201);
    bool listed = false;
    std::string placed;
    KrDuringModal::Install("提示", [&] {
      if (!PlaceRestingOptionOrder(c.c_str(), 1)) return;
      listed = PumpUntil([&] { return view_.Grid().GetRecordCount() == 3; }, 15000);
      for (int r = 1; r <= view_.Grid().GetRecordCount(); ++r) {
        const std::string no = Text(Listed(r).szOrderNo, 24);
        if (std::find(asked.begin(), asked.end(), no) == asked.end()) placed = no;
      }
    });
    AnswerMessageBox("提示", IDOK);
    view_.PostMessage(k.message, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return KrDuringModal::Ran(); }, 15000));
    KrDuringModal::Remove();
    ASSERT_TRUE(listed) << "the grid took in the order placed during the question";
    ASSERT_FALSE(placed.empty());
    ASSERT_TRUE(KR_PeerWaitTradeRequests(140201, cancels + 1, 15000));
    EXPECT_EQ(k.question, ModalLog().back().text);
    const std::vector<CKROptionReqFun0201> sent = RequestRows<CKROptionReqFun0201>(140201, cancels);
    ASSERT_EQ(2u, sent.size()) << "exactly the rows asked about";
    for (const CKROptionReqFun0201& r : sent) EXPECT_NE(placed, Text(r.szOrderNo, 24));
    // The order placed meanwhile stays at the peer, uncancelled (and, after 全撤, alone in the list; a chase
    // lists its new orders beside it).
    if (k.message == WM_KR_CANCELALL) {
      ASSERT_TRUE(PumpUntil([&] { return view_.Grid().GetRecordCount() == 1; }, 15000));
      EXPECT_EQ(placed, Text(Listed(1).szOrderNo, 24));
    }
    KR_PeerBooks books;
    ASSERT_TRUE(peer_.ReadBooks("10000003", &books));
    for (const KR_PeerOrderInfo& o : books.orders)
      if (o.orderNo == placed) EXPECT_EQ(0, o.cancelled);
    // For the next case: the order left becomes one of two listed.
    if (k.message == WM_KR_CANCELALL) {
      ASSERT_TRUE(PlaceRestingOptionOrder(b.c_str(), 3));
    }
    c = Code(3);
  }
}

// A 全撤 of three orders whose answer comes in part: the first part's cancel is answered and the rest never
// come. Once the transport gives up on them the trader is told which two cancels to look up in 当日委托.
TEST_F(ComboCancelQueryTest, CancelAllWhoseLaterPartsNeverComeNamesTheCancelsToLookUp) {
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(PlaceRestingOptionOrder(Code(i).c_str(), int(i) + 1));
  ASSERT_TRUE(Open(3));
  std::vector<std::string> orders;
  for (int r = 1; r <= 3; ++r) orders.push_back(Text(Listed(r).szOrderNo, 24));
  KrPartsWait partsWait(500);
  peer_.Hold(140201);
  const long before = peer_.CountOf(140201);
  AnswerMessageBox("提示", IDOK);  // the question
  AnswerMessageBox("提示", IDOK);  // the cancels whose answers never came
  const size_t boxes = ModalLog().size();
  view_.PostMessage(WM_KR_CANCELALL, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140201) >= before + 1; }, 15000));
  ASSERT_EQ(1, peer_.ReleaseFirst(140201, 1));
  std::string answered;
  ASSERT_TRUE(PumpUntil([&] {
    for (const std::string& o : orders)
      if (LoggedStart(7, "合同号:" + o + " ")) answered = o;
    return !answered.empty();
  }, 15000)) << "the first part's answer\n" << DumpCaught();
  ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() >= boxes + 2; }, 15000)) << "the trader is told";
  const std::string box = ModalLog().back().text;
  EXPECT_EQ(0u, box.find("2笔撤单未收到应答,请在当日委托中查询:")) << box;
  for (const std::string& o : orders)
    EXPECT_EQ(o != answered, box.find("合同号:" + o + " ") != std::string::npos) << o << " in " << box;
  peer_.Release(140201);
}

TEST_F(ComboCancelQueryTest, ChaseOrdersTheCancelledQuantityOnceAtTheBarsPrice) {
  const std::string a = Code(0);
  ASSERT_TRUE(PlaceRestingOptionOrder(a.c_str(), 2));
  ASSERT_TRUE(Open(1));
  // The limit kind with "卖3" (code 2).
  PickBar(0, 3);
  ASSERT_EQ(1, view_.Bar().PriceType());
  ASSERT_EQ(2, view_.Bar().PriceChoice());
  ASSERT_TRUE(PumpUntil([&] { KRMD_struOptionSnapshot s; return OptionSnapshot(a, &s); }, 10000))
      << "the view asks for the listed contracts' snapshots";
  KRMD_struOptionSnapshot snap;
  ASSERT_TRUE(OptionSnapshot(a, &snap));
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  const long long expected = krquery::PriceChoice(snap, 2, basics.data(), (int)basics.size());
  ASSERT_GT(expected, 0);
  if (snap.arrnSide2Price[2] > 0) {
    EXPECT_EQ((long long)snap.arrnSide2Price[2], expected);
  }

  const int orders = KR_PeerTradeRequestCount(140200), cancels = KR_PeerTradeRequestCount(140201);
  const std::string no = Text(Listed(1).szOrderNo, 24);
  AnswerMessageBox("提示", IDOK);
  view_.Grid().SetActionRow(1);
  view_.PostMessage(KR_COMBOQ_CHASE_ONE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > orders; }, 15000));
  EXPECT_NE(std::string::npos, ModalLog().back().text.find(",确定进行撤单重下操作?"));
  EXPECT_EQ(cancels + 1, KR_PeerTradeRequestCount(140201));
  EXPECT_TRUE(view_.Pending().empty());
  const std::vector<CKROptionReqFun0200> re = RequestRows<CKROptionReqFun0200>(140200, orders);
  ASSERT_EQ(1u, re.size());
  EXPECT_EQ(a, Text(re[0].szContractCode, 16));
  EXPECT_EQ(1, re[0].nPriceType);
  EXPECT_EQ(expected, re[0].llPrice);
  EXPECT_EQ(2, re[0].llQuantity);
  EXPECT_EQ(1, re[0].nTradeType);
  EXPECT_EQ('0', re[0].cOpenClose);
  EXPECT_EQ(11u, strnlen(re[0].szBatchNo, sizeof re[0].szBatchNo)) << "a reference of eleven bytes";
  char line[200];
  std::snprintf(line, sizeof line, "限价下单:  买开 %s ", a.c_str());
  EXPECT_TRUE(LoggedStart(2, line)) << line;
  EXPECT_TRUE(PumpUntil([&] { return LoggedStart(7, "委托成功，合同号:") && Played(ComboSoundDefaults::kSentSound); }, 10000));
  // Another pass finds nothing waiting: nothing is ordered twice.
  view_.ReorderPass();
  EXPECT_EQ(orders + 1, KR_PeerTradeRequestCount(140200));
}

TEST_F(ComboCancelQueryTest, MarketChaseAllOrdersAtPriceZeroAndAFilledOrderLeavesWithoutOne) {
  const std::string a = Code(0), b = Code(1);
  ASSERT_TRUE(PlaceRestingOptionOrder(a.c_str(), 2));
  ASSERT_TRUE(PlaceRestingOptionOrder(b.c_str(), 1));
  ASSERT_TRUE(Open(2));
  // The market kind lists FAK and FOK only; FOK is type 6.
  PickBar(2, 1);
  ASSERT_EQ(2, view_.Bar().ChoiceBox().GetCount());
  CString first, second;
  view_.Bar().ChoiceBox().GetLBText(0, first);
  view_.Bar().ChoiceBox().GetLBText(1, second);
  EXPECT_EQ("FAK", std::string((LPCSTR)first));
  EXPECT_EQ("FOK", std::string((LPCSTR)second));
  ASSERT_EQ(6, view_.Bar().PriceType());

  const int orders = KR_PeerTradeRequestCount(140200);
  AnswerMessageBox("提示", IDOK);
  ClickButton(view_.Bar().ChaseAllButton().m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return RequestRows<CKROptionReqFun0200>(140200, orders).size() >= 2; }, 15000));
  EXPECT_EQ("共2笔可撤单,确定对所有可撤单进行撤单重下操作?", ModalLog().back().text);
  std::vector<CKROptionReqFun0200> re = RequestRows<CKROptionReqFun0200>(140200, orders);
  ASSERT_EQ(2u, re.size());
  std::vector<std::string> codes;
  for (const CKROptionReqFun0200& r : re) {
    EXPECT_EQ(6, r.nPriceType);
    EXPECT_EQ(0, r.llPrice);
    codes.push_back(Text(r.szContractCode, 16));
  }
  std::sort(codes.begin(), codes.end());
  std::vector<std::string> want = {a, b};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(want, codes);
  EXPECT_TRUE(PumpUntil([&] { return view_.Pending().empty(); }, 5000));

  // An order filled while its cancel waits: the server refuses the cancel (the failure sound, and its text told
  // to the trader), the order fills; the order leaves the waiting set and nothing is ordered again.
  const int before = KR_PeerTradeRequestCount(140200);
  ASSERT_TRUE(PlaceRestingOptionOrder(a.c_str(), 3));
  // Waited for by its own row: the list may still show the re-orders above while they are answered.
  int row = -1;
  ASSERT_TRUE(PumpUntil([&] {
    row = -1;
    for (int r = 1; r <= view_.Grid().GetRecordCount(); ++r)
      if (Listed(r).llOrderQty == 3) row = r;
    return row > 0;
  }, 15000)) << "the resting order of 3 listed";
  const std::string no = Text(Listed(row).szOrderNo, 24);
  peer_.FailNext(140201, -1, "cancel refused");
  AnswerMessageBox("提示", IDOK);  // the question
  AnswerMessageBox("提示", IDOK);  // the refusal
  const size_t boxes = ModalLog().size();
  view_.Grid().SetActionRow(row);
  view_.PostMessage(KR_COMBOQ_CHASE_ONE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return view_.Pending().count(no) == 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return Played(ComboSoundDefaults::kFailedSound); }, 10000));
  ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() >= boxes + 2; }, 10000)) << "the refusal is said";
  EXPECT_NE(std::string::npos, ModalLog()[boxes + 1].text.find("撤单失败:cancel refused")) << ModalLog()[boxes + 1].text;
  ASSERT_EQ(0, peer_.FillPart("10000003", no.c_str(), 3));
  EXPECT_TRUE(PumpUntil([&] { return view_.Pending().empty(); }, 15000));
  EXPECT_EQ(before + 1, KR_PeerTradeRequestCount(140200)) << "only the test's own order";
  EXPECT_TRUE(LoggedStart(5, "追单:  合同号: " + no));
}

// A 全追 of two orders whose re-order request is answered only in part: the first re-order's answer comes and
// the rest never does. Once the transport gives up on it the trader is told which re-order to look up in 当日委托;
// before, the chase's re-orders were sent unwatched and a lost one went unsaid.
TEST_F(ComboCancelQueryTest, ChaseWhoseReorderLosesAPartNamesThatReorder) {
  const std::string a = Code(0), b = Code(1);
  ASSERT_TRUE(PlaceRestingOptionOrder(a.c_str(), 2));
  ASSERT_TRUE(PlaceRestingOptionOrder(b.c_str(), 1));
  ASSERT_TRUE(Open(2));
  PickBar(2, 1);  // FOK: the re-orders leave at once, at no price
  ASSERT_EQ(6, view_.Bar().PriceType());
  KrPartsWait partsWait(500);
  peer_.Hold(140200);
  const long before = peer_.CountOf(140200);
  const int orders = KR_PeerTradeRequestCount(140200);
  AnswerMessageBox("提示", IDOK);  // the question
  AnswerMessageBox("提示", IDOK);  // the re-order whose answer never came
  const size_t boxes = ModalLog().size();
  ClickButton(view_.Bar().ChaseAllButton().m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) >= before + 1; }, 15000)) << "the re-orders at the peer";
  const std::vector<CKROptionReqFun0200> re = RequestRows<CKROptionReqFun0200>(140200, orders);
  ASSERT_EQ(2u, re.size());
  ASSERT_EQ(1, peer_.ReleaseFirst(140200, 1)) << "the first re-order's answer";
  const bool told = PumpUntil([&] { return ModalLog().size() >= boxes + 2; }, 15000);
  peer_.Release(140200);
  ASSERT_TRUE(told) << "the trader is told\n" << DumpCaught();
  const std::string box = ModalLog().back().text;
  EXPECT_EQ(0u, box.find("部分委托未收到应答,请查询当日委托:")) << box;
  EXPECT_NE(std::string::npos, box.find("合约编码:" + Text(re[1].szContractCode, 16) + " ")) << box;
  EXPECT_EQ(std::string::npos, box.find("合约编码:" + Text(re[0].szContractCode, 16) + " ")) << "answered: " << box;
  EXPECT_TRUE(Played(ComboSoundDefaults::kFailedSound));
  EXPECT_TRUE(view_.Pending().empty());
}

TEST_F(ComboCancelQueryTest, ADroppedTradeLinkRefusesEveryCommand) {
  const std::string a = Code(0);
  ASSERT_TRUE(PlaceRestingOptionOrder(a.c_str(), 2));
  ASSERT_TRUE(Open(1));
  const int server = view_.ServerId();
  const bool down = KeepTheTradeLinkDown(server);
  const int cancels = KR_PeerTradeRequestCount(140201);
  const UINT commands[] = {KR_COMBOQ_CANCEL_ONE, KR_COMBOQ_CANCEL_ALL, KR_COMBOQ_CHASE_ONE, KR_COMBOQ_CHASE_ALL};
  if (down) {
    view_.Grid().SetActionRow(1);
    for (UINT c : commands) {
      const size_t boxes = ModalLog().size();
      AnswerMessageBox("提示", IDOK);
      view_.PostMessage(c, 0, 0);
      EXPECT_TRUE(PumpUntil([&] { return ModalLog().size() > boxes; }, 5000)) << c;
      EXPECT_EQ("尚未连接交易服务器,不允许进行任何交易相关操作!", ModalLog().back().text) << c;
    }
  }
  ReconnectQuickly();
  ASSERT_TRUE(down);
  EXPECT_EQ(cancels, KR_PeerTradeRequestCount(140201));
  EXPECT_TRUE(view_.Pending().empty());
}

// Snapshot requests: asked when the listed contracts change, not on every answer.
TEST_F(ComboCancelQueryTest, SnapshotRequestsFollowTheListedContractsNotTheAnswers) {
  std::vector<std::string> codes;
  for (size_t i = 0; i < 5; ++i) codes.push_back(Code(i));
  // Buys at the day's lower limit: the 50 steps of the walk below never reach them, so the list keeps its ten
  // orders (a few ticks under the bid, some filled on a run of the walk and the listed set changed).
  for (int i = 0; i < 10; ++i) {
    KR_PeerQuote q = {};
    ASSERT_TRUE(peer_.Quote(codes[i % 5].c_str(), &q));
    ASSERT_TRUE(PlaceOptionOrder(codes[i % 5].c_str(), 1, '0', 1 + i, std::max(q.lower, q.tick)));
  }
  const int market0 = KR_PeerMarketRequestCount(1104);
  ASSERT_TRUE(Open(10));
  ASSERT_TRUE(PumpUntil([&] { return view_.SnapshotRequests() >= 1; }, 10000));
  const int answers0 = view_.ListAnswers(), requests0 = view_.SnapshotRequests();
  for (int step = 0; step < 50; ++step) {
    peer_.Step(1);
    const int answers = view_.ListAnswers();
    view_.PostMessage(KR_COMBOQ_CANCEL_REFRESH, 0, 0);
    PumpUntil([&] { return view_.ListAnswers() > answers; }, 500);
  }
  const int answers = view_.ListAnswers() - answers0 + 1;
  const int asked = KR_PeerMarketRequestCount(1104) - market0;
  std::printf("[ figures ] ten orders listed, 50 peer steps: 140304 answers %d (1104 requests by answer: %d), "
              "1104 requests the view sent %d, 1104 requests the peer counted since the view opened %d\n",
              answers, answers, view_.SnapshotRequests(), asked);
  EXPECT_EQ(requests0, view_.SnapshotRequests()) << "the same five contracts all along";
  EXPECT_EQ(10, view_.Grid().GetRecordCount());
}

}  // namespace

namespace {

std::vector<std::pair<int, std::string>> g_lines;  // (module * 10 + level, text)
void KeepLine(int module, int level, const char* text) { g_lines.emplace_back(module * 10 + level, text ? text : ""); }

// The builder's log writers, byte for byte (GBK), with their modules and levels.
TEST(ComboLogWriters, OrderAnswerAndCancelLinesAsWritten) {
  KR_SetLogSinkHook(KeepLine);
  struct Case {
    const char* direction;
    int priceType, decimals;
    const char* line;  // empty: none
  } cases[] = {
      {"买开", 1, 4, "限价下单:  买开 10000001 50ETF购1月2300 委托数量:3张  委托价格:0.2295元"},
      {"备平", 1, 3, "限价下单:  备平 10000001 50ETF购1月2300 委托数量:3张  委托价格:0.230元"},
      {"卖开", 9, 4, "限价FOK下单:  卖开 10000001 50ETF购1月2300 委托数量:3张  委托价格:0.2295元"},
      {"卖平", 2, 4, "市价下单:  卖平 10000001 50ETF购1月2300 委托数量:3张  委托方式:对方最优"},
      {"买平", 3, 4, "市价下单:  买平 10000001 50ETF购1月2300 委托数量:3张  委托方式:本方最优"},
      {"买开", 4, 4, "市价下单:  买开 10000001 50ETF购1月2300 委托数量:3张  委托方式:FAK"},
      {"买开", 5, 4, "市价下单:  买开 10000001 50ETF购1月2300 委托数量:3张  委托方式:五档FAK"},
      {"买开", 6, 4, "市价下单:  买开 10000001 50ETF购1月2300 委托数量:3张  委托方式:FOK"},
      {"买开", 8, 4, "市价下单:  买开 10000001 50ETF购1月2300 委托数量:3张  委托方式:GFD"},
      {"买开", 7, 4, ""},
  };
  for (const Case& c : cases) {
    g_lines.clear();
    LogOrderLine(c.direction, 3, c.priceType, 2295, "50ETF购1月2300", "10000001", c.decimals, 40002);
    if (!*c.line) {
      EXPECT_TRUE(g_lines.empty()) << c.priceType;
      continue;
    }
    ASSERT_EQ(1u, g_lines.size()) << c.priceType;
    EXPECT_EQ(400022, g_lines[0].first) << c.priceType;
    EXPECT_EQ(c.line, g_lines[0].second) << c.priceType;
  }

  // Order answers: a refused row by its own result code, an accepted limit, limit FOK and FAK row.
  CKROptionAnsFun0200 rows[4];
  std::memset(rows, 0, sizeof rows);
  for (CKROptionAnsFun0200& r : rows) {
    std::strcpy(r.szOrderNo, "700");
    std::strcpy(r.szContractCode, "10000001");
    r.nMarket = 12;
    r.nTradeType = 1;
    r.cOpenClose = '0';
    r.cCovered = '0';
    r.llQuantity = 2;
    r.llPrice = 2295;
  }
  rows[0].nResult = -1;
  std::strcpy(rows[0].szErrText, "资金不足");
  rows[0].nMarket = 11;
  rows[1].nPriceType = 1;
  rows[2].nPriceType = 9;
  rows[2].nTradeType = 2;
  rows[2].cCovered = '1';
  rows[3].nPriceType = 4;
  rows[3].cOpenClose = '1';
  g_lines.clear();
  LogOrderAnswers(4, rows, 40009);
  const std::vector<std::pair<int, std::string>> answers = {
      {400097, "委托失败,合约编码:10000001,市场:SZ,资金不足 "},
      {400097, "委托成功，合同号:700 买开,合约编码:10000001,市场:SH,数量:2,价格:0.2295元 "},
      {400097, "委托成功，合同号:700 备开,合约编码:10000001,市场:SH,数量:2,价格(限价FOK):0.2295元 "},
      {400097, "委托成功,合同号:700 买平 ,合约编码:10000001,市场:SH,数量:2,价格:FAK "},
  };
  EXPECT_EQ(answers, g_lines);

  CKROptionAnsFun0201 cancels[3];
  std::memset(cancels, 0, sizeof cancels);
  std::strcpy(cancels[0].szText1, "700");
  std::strcpy(cancels[0].szText2, "701");
  std::strcpy(cancels[1].szText1, "702");
  std::strcpy(cancels[2].szText1, "703");
  cancels[2].nResult = -1;
  std::strcpy(cancels[2].szErrText, "已成交");
  g_lines.clear();
  LogCancelAnswers(3, cancels);
  const std::vector<std::pair<int, std::string>> cancelLines = {
      {400097, "合同号:700 新合同号:701 撤单指令已发送"},
      {400097, "合同号:702 撤单指令已发送"},
      {400097, "撤单失败,合同号:703,已成交 "},
  };
  EXPECT_EQ(cancelLines, g_lines);
  KR_SetLogSinkHook(nullptr);
}

}  // namespace
