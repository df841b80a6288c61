// The exercise window against the test peer, opened by its key through the hub: the pages by the
// automatic-exercise setting, the exercise page listing only the long positions with their estimated profit,
// a double click filling the form and its quantity query, an exercise reaching the peer's book, "换" through
// the chooser, the cancel page listing the exercise order and cancelling it exactly once, and the refusals
// before sending (quantity 0, no shareholder row). Standard boxes are answered by the modal script (the
// success tip is on); screenshots of both pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "KrAccountServiceKit.h"
#include "KrDuringModal.h"
#include "KrExerciseDesk.h"
#include "KrFieldWalkTest.h"
#include "KrNumberEntryTest.h"
#include "KrServiceKitTestHooks.h"
#include "KrSymbolPicker.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"

namespace {

const char kAccount[] = "10000003";
const char kCall[] = "10000009";  // long 10
const char kPut[] = "10000012";   // long 4

// The kit's account reader without the shareholder rows of one market (an account not opened there).
struct NoHolderOf {
  static void Hide(int market) {
    Market() = market;
    krservicetest::EditedAccounts::Bind(&Drop);
  }
  static void Restore() { krservicetest::EditedAccounts::Restore(); }

 private:
  static int& Market() {
    static int m = 0;
    return m;
  }
  static void Drop(std::vector<KrServiceAccountEntry>* out) {
    for (KrServiceAccountEntry& e : *out) {
      std::vector<char> kept;
      for (size_t at = 0; at + 119 <= e.holders.size(); at += 119) {
        int market = 0;
        std::memcpy(&market, &e.holders[at + 40], 4);
        if (market != Market()) kept.insert(kept.end(), e.holders.begin() + at, e.holders.begin() + at + 119);
      }
      e.holders = kept;
    }
  }
};

class ExerciseDeskTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "ExerciseDesk\n"; }
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    SetHoldings(cfg, kAccount,
                {{"10000009", '0', 10, 1000}, {"10000012", '0', 4, 700}, {"10000005", '1', 3, 900},
                 {"10000006", '2', 5, 800}});
  }
  virtual std::string SystemKeys() { return "OrderSuccessTip=1\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WriteUserConfig(SystemKeys()));
  }
  void TearDown() override {
    NoHolderOf::Restore();
    KrTradeWindowTest::TearDown();
  }

  CKRDialog_CallExercise* Open() {
    EXPECT_EQ(0, KR_Init());
    RECT rc = {20, 20, 0, 0};
    if (KR_ActivaWnd(0, 40000, 40006, rc) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 40006, w) != 0) return nullptr;
    return dynamic_cast<CKRDialog_CallExercise*>(w);
  }
  // Opens the window and waits until its exercise page lists the two long positions and its form holds the
  // code list; null (with a failure) when it does not.
  CKRDialog_CallExercise* OpenWithPositions() {
    CKRDialog_CallExercise* dlg = Open();
    if (!dlg) return nullptr;
    CKRWnd_Exercise& page = dlg->Host().ExercisePage();
    const bool listed = PumpUntil([&] { return DataRows(page.Grid()) == 2 && page.m_form.CodeCount() > 0; }, 10000);
    EXPECT_TRUE(listed) << "the long positions and the code list";
    return listed ? dlg : nullptr;
  }
  static std::string Text(CWnd& w, int id) { return std::string((LPCSTR)TextOf(w.GetDlgItem(id)->m_hWnd)); }
  static void SetText(CWnd& w, int id, const char* t) { w.GetDlgItem(id)->SetWindowText(t); }
  static void Press(CWnd& w, int id) { ClickButton(w.GetDlgItem(id)->m_hWnd); }
  static std::string Cell(krexercise::CKR_QueryGridCtrl& g, int row, int col) {
    return std::string((LPCSTR)g.GetItemText(row, col));
  }
  static int DataRows(krexercise::CKR_QueryGridCtrl& g) { return g.GetRowCount() - g.GetFixedRowCount(); }
  // The grid row showing a contract code in a column; -1 when none.
  static int RowOf(krexercise::CKR_QueryGridCtrl& g, int col, const char* code) {
    for (int r = g.GetFixedRowCount(); r < g.GetRowCount(); ++r)
      if (Cell(g, r, col) == code) return r;
    return -1;
  }
  // A real double click on a cell of the grid.
  static void DoubleClick(krexercise::CKR_QueryGridCtrl& g, int row, int col) {
    CRect rc;
    g.GetCellRect(row, col, &rc);
    const LPARAM at = MAKELPARAM(rc.left + 3, rc.top + rc.Height() / 2);
    g.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    g.SendMessage(WM_LBUTTONUP, 0, at);
    g.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    g.SendMessage(WM_LBUTTONUP, 0, at);
  }
  // Sends an exercise of the form's contract for a quantity: the out-of-the-money question, when the page asks
  // it, and the answer's tip are answered OK.
  void SendExercise(CKRWnd_Exercise& page, const char* code, const char* quantity) {
    bool known = false;
    if (page.OutOfTheMoney(code, &known) && known) AnswerMessageBox("行权", IDOK);
    AnswerMessageBox("提示", IDOK);
    SetText(page.m_form, KR_IDC_EX_QUANTITY, quantity);
    Press(page.m_form, KR_IDC_EX_SEND);
  }
  // The screen point of a position's code in the list; false when the list does not show it.
  static bool PositionPoint(krexercise::CKR_QueryGridCtrl& grid, const char* code, CPoint* at) {
    CRect rc;
    if (!grid.GetCellRect(RowOf(grid, 1, code), 1, &rc)) return false;
    grid.ClientToScreen(&rc);
    *at = CPoint(rc.left + 3, rc.CenterPoint().y);
    return true;
  }
  // The window opened with its positions, in front, and the screen point of a position's code in its list; null
  // (with a failure) when it does not get there.
  CKRWnd_Exercise* OpenInFrontAt(const char* code, CPoint* at) {
    CKRDialog_CallExercise* dlg = OpenWithPositions();
    if (!dlg) return nullptr;
    CKRWnd_Exercise& page = dlg->Host().ExercisePage();
    const bool shown = BringToForeground(dlg->m_hWnd) && PositionPoint(page.Grid(), code, at);
    EXPECT_TRUE(shown) << "the window in front, listing " << code;
    return shown ? &page : nullptr;
  }
  // A real double click on the position at the point and the quantity typed by hand at once: the form then
  // holds the position's contract and exactly the quantity typed.
  static ::testing::AssertionResult PickAndType(CKRDialog_Exercise& form, CPoint at, const char* code,
                                                const std::string& quantity) {
    if (!SendClick(at) || !SendClick(at)) return ::testing::AssertionFailure() << "the double click was not taken";
    if (!TypeByHand(quantity)) return ::testing::AssertionFailure() << "the keys were not taken";
    if (Text(form, KR_IDC_EX_CONTRACT) != code)
      return ::testing::AssertionFailure() << "合约编码 shows \"" << Text(form, KR_IDC_EX_CONTRACT) << "\"";
    if (Text(form, KR_IDC_EX_QUANTITY) != quantity)
      return ::testing::AssertionFailure() << "typed " << quantity << ", 行权数量 holds \""
                                           << Text(form, KR_IDC_EX_QUANTITY) << "\"";
    return ::testing::AssertionSuccess();
  }
  // A real double click on a position of the list, the quantity typed by hand at once, then Tab to 行权 and
  // Space: exactly that exercise reaches the peer, and its tip follows. stalled: no answer comes until the
  // exercise has left (the quantity query's neither).
  void ExerciseTypedAfterADoubleClick(const char* code, int tradeType, int quantity, bool stalled) {
    CPoint at;
    CKRWnd_Exercise* shown = OpenInFrontAt(code, &at);
    ASSERT_NE(nullptr, shown);
    CKRWnd_Exercise& page = *shown;
    CKRDialog_Exercise& form = page.m_form;
    const long orders = peer_.CountOf(krexercise::kFunOrder), queries = peer_.CountOf(krexercise::kFunQuantity);
    if (stalled) peer_.Hold(KR_PEER_EVERY_FUNCTION);
    ASSERT_TRUE(PickAndType(form, at, code, std::to_string(quantity)));
    ASSERT_TRUE(peer_.WaitCount(krexercise::kFunQuantity, queries + 1, 10000)) << "the quantity query went out";
    bool known = false;
    if (page.OutOfTheMoney(code, &known) && known) AnswerMessageBox("行权", IDOK);
    AnswerMessageBox("提示", IDOK);
    ASSERT_TRUE(TypeByHand("\t "));
    const bool sent = peer_.WaitCount(krexercise::kFunOrder, orders + 1, 10000);
    if (stalled) peer_.Release(KR_PEER_EVERY_FUNCTION);
    for (const ModalRecord& r : ModalLog()) EXPECT_EQ(std::string::npos, r.text.find("超过可用数量")) << r.text;
    ASSERT_TRUE(sent) << "the exercise did not leave" << (stalled ? " while its quantity query was unanswered" : "");
    const std::vector<KR_PeerOrderInfo> ex = ExerciseOrders();
    ASSERT_EQ(1u, ex.size());
    EXPECT_EQ(code, ex[0].code);
    EXPECT_EQ(tradeType, ex[0].tradeType);
    EXPECT_EQ(quantity, ex[0].quantity);
    EXPECT_TRUE(WaitModal("合约编码:[" + std::string(code) + "],行权委托已发送")) << "the tip of the answer";
  }
  bool WaitModal(const std::string& text, DWORD ms = 10000) {
    return PumpUntil([&] {
      for (const ModalRecord& r : ModalLog())
        if (r.text == text) return true;
      return false;
    }, ms);
  }
  int ModalCount(const std::string& text) {
    int n = 0;
    for (const ModalRecord& r : ModalLog()) n += r.text == text;
    return n;
  }
  std::vector<KR_PeerOrderInfo> ExerciseOrders() {
    KR_PeerBooks books;
    std::vector<KR_PeerOrderInfo> out;
    if (!peer_.ReadBooks(kAccount, &books)) return out;
    for (const KR_PeerOrderInfo& o : books.orders)
      if (o.tradeType == 31 || o.tradeType == 32) out.push_back(o);
    return out;
  }
  // The estimated profit from the peer's own prices: (U - O - K) for a call, (K - O - U) for a put.
  double ExpectedProfit(const char* code, long long position) {
    KR_PeerQuote o = {}, u = {};
    for (const KRMD_struOptionBasicInfo& b : OptionBasics())
      if (std::strncmp(b.szOptionCode, code, 16) == 0 && peer_.Quote(code, &o) &&
          peer_.Quote(std::string(b.szUnderlyingCode, strnlen(b.szUnderlyingCode, 8)).c_str(), &u)) {
        const long long U = u.last ? u.last : u.prevClose, O = o.last ? o.last : o.prevClose, K = b.nExercisePrice;
        const long long diff = b.cCallOrPut == 'C' ? U - O - K : K - O - U;
        return static_cast<double>(diff) / 10000.0 * position * static_cast<double>(b.iContractUnit);
      }
    return -1e300;
  }
  // Until the page's estimated profits of the call (10 held) and the put (4 held) follow the peer's prices;
  // what the page shows and has received when they do not within ms.
  ::testing::AssertionResult ShowsPeersProfits(CKRWnd_Exercise& page, DWORD ms) {
    krexercise::CKR_QueryGridCtrl& grid = page.Grid();
    char callWant[32], putWant[32];
    std::snprintf(callWant, sizeof callWant, "%.2f", ExpectedProfit(kCall, 10));
    std::snprintf(putWant, sizeof putWant, "%.2f", ExpectedProfit(kPut, 4));
    if (PumpUntil(
            [&] {
              const int c = RowOf(grid, 1, kCall), p = RowOf(grid, 1, kPut);
              return c > 0 && p > 0 && Cell(grid, c, 4) == callWant && Cell(grid, p, 4) == putWant;
            },
            ms))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << callWant << " " << putWant << " shown "
                                         << Cell(grid, RowOf(grid, 1, kCall), 4) << " "
                                         << Cell(grid, RowOf(grid, 1, kPut), 4) << " basics " << page.BasicCount()
                                         << " stocks " << page.StockSnapshotCount() << " options "
                                         << page.OptionSnapshotCount();
  }
};

TEST_F(ExerciseDeskTest, OpensByKeyAndListsOnlyLongPositionsWithTheirEstimatedProfit) {
  CKRDialog_CallExercise* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  EXPECT_EQ("行权", std::string((LPCSTR)TextOf(dlg->m_hWnd)));
  CCoolTabCtrl& strip = dlg->Host().Strip();
  ASSERT_EQ(3, strip.GetPageCount()) << "the setting is missing: its default shows the automatic page";
  const char* titles[] = {"行权", "自动行权", "撤消行权"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(titles[i], std::string((LPCSTR)strip.GetItem(i)->strCaption));
  EXPECT_EQ(0, strip.GetActiveIndex());
  CKRWnd_Exercise& page = dlg->Host().ExercisePage();
  krexercise::CKR_QueryGridCtrl& grid = page.Grid();
  ASSERT_TRUE(PumpUntil([&] { return DataRows(grid) == 2; }, 10000));
  EXPECT_EQ(3, grid.GetFixedColumnCount());
  const int call = RowOf(grid, 1, kCall), put = RowOf(grid, 1, kPut);
  ASSERT_GT(call, 0);
  ASSERT_GT(put, 0);
  EXPECT_EQ("权利仓", Cell(grid, call, 2));
  EXPECT_EQ("买", Cell(grid, call, 3));
  EXPECT_EQ("10", Cell(grid, call, 5));
  EXPECT_EQ("4", Cell(grid, put, 5));
  // Once the snapshots arrive, the profits follow the peer's prices.
  EXPECT_TRUE(ShowsPeersProfits(page, 15000));
  // The copy: header row then data rows, a tab after every cell.
  const std::string copy = std::string((LPCSTR)grid.CopyText());
  EXPECT_EQ(0u, copy.find("合约名称\t合约编码\t合约性质\t类别\t预估行权盈亏\t总持仓\t\r\n"));
  EXPECT_TRUE(krexercise::CKRCancelGridCell::ImageLoaded()) << "the delete icon beside the program";
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(dlg->m_hWnd, ShotPath("exercise_page.png").c_str());
}

// A page opened while the market layer has no stock server (its site not reached at login) cannot price the
// underlyings; once the layer makes one (the frame's later pass over the site), the page takes it and the
// estimated profits follow the peer's prices.
TEST_F(ExerciseDeskTest, AStockServerMadeAfterThePageOpenedBringsTheEstimatedProfits) {
  ASSERT_EQ(0, KR_RADorivuEndServer(stockMarket_));
  stockMarket_ = -1;
  CKRDialog_CallExercise* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_Exercise& page = dlg->Host().ExercisePage();
  krexercise::CKR_QueryGridCtrl& grid = page.Grid();
  ASSERT_TRUE(PumpUntil([&] { return DataRows(grid) == 2; }, 10000));
  EXPECT_EQ(0, page.StockSnapshotCount()) << "no stock server, no underlying's price";
  // Meanwhile the estimated profits are not known: "-", never a figure worked out as if the underlying stood
  // at 0 (the long put would show its whole strike as profit).
  const int call = RowOf(grid, 1, kCall), put = RowOf(grid, 1, kPut);
  ASSERT_GT(call, 0);
  ASSERT_GT(put, 0);
  EXPECT_TRUE(PumpUntil([&] { return page.BasicCount() > 0 && Cell(grid, call, 4) == "-" && Cell(grid, put, 4) == "-"; },
                        15000))
      << Cell(grid, call, 4) << " " << Cell(grid, put, 4) << " basics " << page.BasicCount();

  stockMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_STOCK);
  ASSERT_GT(stockMarket_, 0);
  EXPECT_TRUE(ShowsPeersProfits(page, 20000));
}

TEST_F(ExerciseDeskTest, ExercisesALongCallAndCancelsTheOrderOnce) {
  CKRDialog_CallExercise* dlg = OpenWithPositions();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_Exercise& page = dlg->Host().ExercisePage();
  CKRDialog_Exercise& form = page.m_form;
  krexercise::CKR_QueryGridCtrl& grid = page.Grid();

  // A double click takes the position into the form and asks for its exercisable quantity.
  DoubleClick(grid, RowOf(grid, 1, kCall), 1);
  ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_EX_CONTRACT) == kCall; }, 5000));
  EXPECT_EQ(31, form.TradeType());
  EXPECT_EQ(12, form.Market());
  ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_EX_AVAILABLE) == "10"; }, 10000));
  Press(form, KR_IDC_EX_ALL);
  EXPECT_EQ("10", Text(form, KR_IDC_EX_QUANTITY));

  // Refused before sending: a quantity of 0.
  const long orders = peer_.CountOf(140200);
  AnswerMessageBox("提示", IDOK);
  SetText(form, KR_IDC_EX_QUANTITY, "0");
  Press(form, KR_IDC_EX_SEND);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("行权数量不合法,不允许发单！", ModalLog().back().text);

  // 2 contracts: one exercise order of type 31 at the peer, the tip box from its answer.
  SendExercise(page, kCall, "2");
  ASSERT_TRUE(WaitModal("合约编码:[10000009],行权委托已发送"));
  EXPECT_EQ(orders + 1, peer_.CountOf(140200));
  std::vector<KR_PeerOrderInfo> ex = ExerciseOrders();
  ASSERT_EQ(1u, ex.size());
  EXPECT_EQ(kCall, ex[0].code);
  EXPECT_EQ(31, ex[0].tradeType);
  EXPECT_EQ(2, ex[0].quantity);
  // The form is emptied once the exercise is taken; a click into the quantity and a 1 typed give 1, not " 1".
  for (int id : {KR_IDC_EX_AVAILABLE, KR_IDC_EX_QUANTITY, KR_IDC_EX_TRADECODE, KR_IDC_EX_NAME, KR_IDC_EX_CONTRACT})
    EXPECT_EQ("", Text(form, id)) << "field " << id << " once the exercise is taken";
  {
    CWnd* quantity = form.GetDlgItem(KR_IDC_EX_QUANTITY);
    ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
    CRect at;
    quantity->GetWindowRect(&at);
    ASSERT_TRUE(SendClick(CPoint(at.right - 4, at.CenterPoint().y)));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == quantity->m_hWnd; }, 5000));
    ASSERT_TRUE(SendKeyChordTaken(0, '1'));
    EXPECT_EQ("1", Text(form, KR_IDC_EX_QUANTITY));
  }
  bool logged = false;
  for (const LogLine& l : LogLines()) logged |= l.module == 40006 && l.level == 2 && l.text == "行权 期权编码:10000009 委托数量：2";
  EXPECT_TRUE(logged);

  // "换" through the chooser takes the put: trade type 32.
  std::string putTrade;
  {
    CKRDCM_struOptionMarketCode r;
    ASSERT_TRUE(OptionCodeRow(kPut, &r));
    putTrade.assign(r.szTradeCode, strnlen(r.szTradeCode, sizeof r.szTradeCode));
  }
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* w) {
    auto* chooser = dynamic_cast<CKR_Com_VerifySelect*>(w);
    ASSERT_NE(nullptr, chooser);
    chooser->m_strContractCode = putTrade.c_str();
    chooser->EndDialog(IDOK);
  });
  Press(form, KR_IDC_EX_CHANGE);
  EXPECT_EQ(kPut, Text(form, KR_IDC_EX_CONTRACT));
  EXPECT_EQ(32, form.TradeType());
  ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_EX_AVAILABLE) == "4"; }, 10000));

  // The cancel page lists the exercise order; a double click picks it and "撤消行权" cancels it at the peer.
  dlg->Host().Strip().SetActivePage(2);
  CKRWnd_CancelExercise& cancel = dlg->Host().CancelPage();
  CKRDialog_CancelExercise& cform = cancel.m_form;
  cancel.PostMessage(WM_KREX_ORDER_REFRESH, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return DataRows(cancel.Grid()) == 1; }, 10000));
  EXPECT_EQ(kCall, Cell(cancel.Grid(), 1, 0));
  EXPECT_EQ("认购", Cell(cancel.Grid(), 1, 2));
  EXPECT_EQ("2", Cell(cancel.Grid(), 1, 3));
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(dlg->m_hWnd, ShotPath("exercise_cancel_page.png").c_str());
  DoubleClick(cancel.Grid(), 1, 1);
  ASSERT_TRUE(PumpUntil([&] { return Text(cform, KR_IDC_EXC_CONTRACT) == kCall; }, 5000));
  EXPECT_EQ("2", Text(cform, KR_IDC_EXC_QUANTITY));
  EXPECT_TRUE(PumpUntil([&] { return Text(cform, KR_IDC_EXC_TRADECODE).size() > 6; }, 5000)) << "from the contracts";
  AnswerMessageBox("提示", IDOK);
  AnswerMessageBox("提示", IDOK);
  Press(cform, KR_IDC_EXC_SEND);
  ASSERT_TRUE(WaitModal("合约编码[10000009]撤消行权指令已发送"));
  ASSERT_TRUE(WaitModal("合约编码:[10000009]撤销行权成功"));
  EXPECT_EQ(1, peer_.CountOf(140201));
  ex = ExerciseOrders();
  ASSERT_EQ(1u, ex.size());
  EXPECT_EQ(2, ex[0].cancelled);
  for (int id : {KR_IDC_EXC_TRADECODE, KR_IDC_EXC_CONTRACT, KR_IDC_EXC_NAME, KR_IDC_EXC_QUANTITY})
    EXPECT_EQ("", Text(cform, id)) << "cancel field " << id << " once the cancel is sent";
  // A second press without a new pick sends nothing.
  AnswerMessageBox("提示", IDOK);
  Press(cform, KR_IDC_EXC_SEND);
  EXPECT_EQ("请选择撤单合约！", ModalLog().back().text);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(1, peer_.CountOf(140201));
  EXPECT_EQ(1, ModalCount("合约编码:[10000009]撤销行权成功"));
}

// A lost link and a new login on a new server end the trade server the window bound when it opened, and a
// switch of site ends its market servers: the window binds the new ones, a position bought on the new login
// shows, and an exercise reaches the peer through the new login.
TEST_F(ExerciseDeskTest, AfterANewLoginOnANewServerThePositionsComeBackAndAnExerciseReachesThePeer) {
  CKRDialog_CallExercise* dlg = OpenWithPositions();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_Exercise& page = dlg->Host().ExercisePage();
  CKRDialog_Exercise& form = page.m_form;
  krexercise::CKR_QueryGridCtrl& grid = page.Grid();
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_STOCK));

  // One more of the call bought on the new login (at the ask: it fills at once).
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(kCall, &q));
  ASSERT_TRUE(PlaceOptionOrder(kCall, 1, '0', 1, q.ask));
  EXPECT_TRUE(PumpUntil([&] {
    const int r = RowOf(grid, 1, kCall);
    return r > 0 && Cell(grid, r, 5) == "11";
  }, 15000)) << "the positions of the new login, the call shows " << Cell(grid, RowOf(grid, 1, kCall), 5);
  // The peer's prices move until the call's estimated profit differs from the one shown.
  char want[32] = "";
  const std::string shown = Cell(grid, RowOf(grid, 1, kCall), 4);
  for (int i = 0; i < 50 && (want[0] == 0 || shown == want); ++i) {
    peer_.Step(1);
    std::snprintf(want, sizeof want, "%.2f", ExpectedProfit(kCall, 11));
  }
  ASSERT_NE(shown, want);
  EXPECT_TRUE(PumpUntil([&] { return Cell(grid, RowOf(grid, 1, kCall), 4) == want; }, 15000))
      << "the profit from the new market servers' prices " << want << ", shows "
      << Cell(grid, RowOf(grid, 1, kCall), 4);

  DoubleClick(grid, RowOf(grid, 1, kCall), 1);
  ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_EX_CONTRACT) == kCall; }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_EX_AVAILABLE) == "11"; }, 10000)) << "asked of the new server";
  SendExercise(page, kCall, "2");
  EXPECT_TRUE(WaitModal("合约编码:[10000009],行权委托已发送"));
  const std::vector<KR_PeerOrderInfo> ex = ExerciseOrders();
  ASSERT_EQ(1u, ex.size()) << "the exercise in the peer's books";
  EXPECT_EQ(kCall, ex[0].code);
  EXPECT_EQ(2, ex[0].quantity);
}

TEST_F(ExerciseDeskTest, AMarketWithoutAShareholderRowIsRefusedBeforeSending) {
  ASSERT_EQ(0, KR_Init());  // the library binds the kit's reader when it loads
  NoHolderOf::Hide(12);
  CKRDialog_CallExercise* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_Exercise& page = dlg->Host().ExercisePage();
  CKRDialog_Exercise& form = page.m_form;
  ASSERT_TRUE(PumpUntil([&] { return DataRows(page.Grid()) == 2 && form.CodeCount() > 0; }, 10000));
  const long quantities = peer_.CountOf(140202), orders = peer_.CountOf(140200);
  AnswerMessageBox("提示", IDOK);
  form.LookupContract(kCall);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("股东代码获取失败!", ModalLog().back().text);
  EXPECT_EQ(kCall, Text(form, KR_IDC_EX_CONTRACT));
  AnswerMessageBox("提示", IDOK);
  SetText(form, KR_IDC_EX_QUANTITY, "1");
  Press(form, KR_IDC_EX_SEND);
  EXPECT_EQ("股东代码获取失败!", ModalLog().back().text);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(quantities, peer_.CountOf(140202));
  EXPECT_EQ(orders, peer_.CountOf(140200));
}

// The long row the position list handed on.
std::string g_picked;
void KeepPick(void*, const CKROptionAnsFun0302& row) {
  g_picked.assign(row.szContractCode, strnlen(row.szContractCode, sizeof row.szContractCode));
}

TEST_F(ExerciseDeskTest, PositionListShowsEveryPositionAndRefusesShortAndCovered) {
  ASSERT_EQ(0, KR_Init());  // the library binds the kit's reader when it loads
  CWnd host;
  CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  ASSERT_TRUE(host.CreateEx(0, cls, "持仓", WS_POPUP | WS_VISIBLE, CRect(30, 30, 1130, 330), nullptr, 0));
  CKR_PositionQuery list;
  ASSERT_TRUE(list.Create(cls, "持仓", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1100, 300), &host, 32007));
  g_picked.clear();
  list.SetPickHandler(&KeepPick, nullptr);
  krexercise::CKR_QueryGridCtrl& grid = list.Grid();
  ASSERT_TRUE(PumpUntil([&] { return DataRows(grid) == 4; }, 10000)) << "short and covered positions are listed too";
  EXPECT_EQ(14, grid.GetColumnCount());
  struct Case {
    const char* code;
    const char* why;  // null: handed to the form
  } cases[] = {
      {"10000005", "义务仓无法进行行权交易"},
      {"10000006", "备兑仓无法进行行权交易"},
      {kCall, nullptr},
  };
  for (const Case& c : cases) {
    const int row = RowOf(grid, 1, c.code);
    ASSERT_GT(row, 0) << c.code;
    if (c.why) AnswerMessageBox("提示", IDOK);
    const size_t boxes = ModalLog().size();
    DoubleClick(grid, row, 2);
    if (c.why)
      ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > boxes; }, 5000)) << c.code;
    else
      ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything that brings a box";
    if (c.why) {
      ASSERT_EQ(boxes + 1, ModalLog().size()) << c.code;
      EXPECT_EQ("合约编码:" + std::string(c.code) + "\n合约名称:" + Cell(grid, row, 2) + "\n错误信息:" + c.why,
                ModalLog().back().text);
    } else {
      EXPECT_EQ(boxes, ModalLog().size());
      EXPECT_EQ(c.code, g_picked);
    }
  }
  list.DestroyWindow();
  host.DestroyWindow();
}

// The quantity field takes a paste (Ctrl+V, Shift+Insert) or typed keys whole or not at all, and the exercise
// sends exactly the whole number the field then holds; an empty field is refused with nothing sent.
TEST_F(ExerciseDeskTest, PastedAndTypedQuantitiesExerciseExactlyWhatTheFieldHolds) {
  CKRDialog_CallExercise* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_Exercise& page = dlg->Host().ExercisePage();
  CKRDialog_Exercise& form = page.m_form;
  ASSERT_TRUE(PumpUntil([&] { return DataRows(page.Grid()) == 2 && form.CodeCount() > 0; }, 10000));
  struct Case {
    const char* entry;
    int how;              // KrEntryWay
    const char* field;    // what the field holds afterwards
    long long exercised;  // 0: nothing sent, the box says why
  } cases[] = {
      {"0.23456", kKrEntryCtrlV, "", 0}, {"1.5", kKrEntryShiftInsert, "", 0},      {"1,000", kKrEntryCtrlV, "", 0},
      {"-1", kKrEntryTyped, "1", 1},     {"12345678", kKrEntryShiftInsert, "", 0},  // over the 7 characters
      {"1.5", kKrEntryTyped, "15", -1},  {"2", kKrEntryCtrlV, "2", 2},
  };
  long long total = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + KrEntryWayName(c.how));
    form.LookupContract(kCall);
    ASSERT_EQ(kCall, Text(form, KR_IDC_EX_CONTRACT));
    ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_EX_AVAILABLE) == std::to_string(10 - total); }, 10000));
    ASSERT_TRUE(KrEnterNumber(form.GetDlgItem(KR_IDC_EX_QUANTITY), c.entry, c.how, c.field))
        << "field '" << Text(form, KR_IDC_EX_QUANTITY) << "'";
    if (c.exercised < 0) continue;  // typed as the field shows it; more than the position, not sent
    const long orders = peer_.CountOf(140200);
    bool known = false;
    if (c.exercised && page.OutOfTheMoney(kCall, &known) && known) AnswerMessageBox("行权", IDOK);
    AnswerMessageBox("提示", IDOK);
    Press(form, KR_IDC_EX_SEND);
    if (c.exercised == 0) {
      ASSERT_FALSE(ModalLog().empty());
      EXPECT_EQ("行权数量不合法,不允许发单！", ModalLog().back().text);
      ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
      EXPECT_EQ(orders, peer_.CountOf(140200));
      continue;
    }
    ASSERT_TRUE(peer_.WaitCount(140200, orders + 1, 10000));
    total += c.exercised;
    std::vector<KR_PeerOrderInfo> ex = ExerciseOrders();
    ASSERT_FALSE(ex.empty());
    EXPECT_EQ(kCall, ex.back().code);
    EXPECT_EQ(c.exercised, ex.back().quantity);
    ASSERT_TRUE(PumpUntil([&] { return ModalCount("合约编码:[10000009],行权委托已发送") == int(ex.size()); }, 10000));
  }
  EXPECT_EQ(2u, ExerciseOrders().size());
}

// The positions with one more long call, 10000011, a strike above 10000009's: out of the money.
class ExerciseDeskOutOfTheMoneyTest : public ExerciseDeskTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    SetHoldings(cfg, kAccount, {{"10000009", '0', 10, 1000}, {"10000011", '0', 3, 300}});
  }
};

// The out-of-the-money question is about the row made before it: a position taken into the form while it is
// open (a double click on the list) changes nothing that leaves, and the form keeps the contract taken.
TEST_F(ExerciseDeskOutOfTheMoneyTest, AContractTakenDuringTheQuestionChangesNothingThatLeaves) {
  const char kOut[] = "10000011";
  CKRDialog_CallExercise* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_Exercise& page = dlg->Host().ExercisePage();
  CKRDialog_Exercise& form = page.m_form;
  ASSERT_TRUE(PumpUntil([&] { return DataRows(page.Grid()) == 2 && form.CodeCount() > 0; }, 10000));
  bool known = false;
  ASSERT_TRUE(PumpUntil([&] { return page.OutOfTheMoney(kOut, &known) && known; }, 15000))
      << "10000011 out of the money once the prices are in (known " << known << ")";
  form.LookupContract(kOut);
  ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_EX_AVAILABLE) == "3"; }, 10000));
  SetText(form, KR_IDC_EX_QUANTITY, "2");
  // The box's own loop would deliver the pick while it is open: the step pumps until the form has taken it.
  bool taken = false;
  KrDuringModal::Install("行权", [&] {
    DoubleClick(page.Grid(), RowOf(page.Grid(), 1, kCall), 1);
    taken = PumpUntil([&] { return Text(form, KR_IDC_EX_CONTRACT) == kCall; }, 5000);
  });
  const long orders = peer_.CountOf(140200);
  AnswerMessageBox("行权", IDOK);
  AnswerMessageBox("提示", IDOK);
  Press(form, KR_IDC_EX_SEND);
  KrDuringModal::Remove();
  EXPECT_TRUE(KrDuringModal::Ran()) << "the question came";
  EXPECT_TRUE(taken) << "the double click took the other contract into the form during the question";
  ASSERT_TRUE(peer_.WaitCount(140200, orders + 1, 10000));
  const std::vector<KR_PeerOrderInfo> ex = ExerciseOrders();
  ASSERT_EQ(1u, ex.size());
  EXPECT_EQ(kOut, ex[0].code);
  EXPECT_EQ(2, ex[0].quantity);
  EXPECT_EQ(kCall, Text(form, KR_IDC_EX_CONTRACT)) << "the contract taken meanwhile stays in the form";
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent again";
  EXPECT_EQ(orders + 1, peer_.CountOf(140200));
}

class ExerciseDeskNoAutoTest : public ExerciseDeskTest {
 protected:
  std::string SystemKeys() override { return "OrderSuccessTip=0\nSHOWAUTOEXERCISE=0\n"; }
};

TEST_F(ExerciseDeskNoAutoTest, TwoPagesAndNoTipBoxes) {
  CKRDialog_CallExercise* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CCoolTabCtrl& strip = dlg->Host().Strip();
  ASSERT_EQ(2, strip.GetPageCount());
  EXPECT_EQ("撤消行权", std::string((LPCSTR)strip.GetItem(1)->strCaption));
  CKRDialog_Exercise& form = dlg->Host().ExercisePage().m_form;
  EXPECT_FALSE(form.SuccessTip());
  // The frame cannot be made smaller than 600 by 400.
  MINMAXINFO mm = {};
  dlg->SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mm);
  EXPECT_EQ(600, mm.ptMinTrackSize.x);
  EXPECT_EQ(400, mm.ptMinTrackSize.y);
}

// With the success tip off, every refusal still reaches the trader. More than the form's 可用数量 is refused
// before anything leaves; a quantity the form allows but the counter refuses (the position exercised from
// elsewhere meanwhile, so the form's figure is old) shows the counter's reason, and the form keeps the contract
// and quantity for a correction. An exercise taken clears the form without a box.
TEST_F(ExerciseDeskNoAutoTest, ARefusedExerciseShowsItsMessageAndKeepsTheForm) {
  CKRDialog_CallExercise* dlg = OpenWithPositions();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_Exercise& page = dlg->Host().ExercisePage();
  CKRDialog_Exercise& form = page.m_form;
  form.LookupContract(kCall);
  ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_EX_AVAILABLE) == "10"; }, 10000));
  const long orders = peer_.CountOf(140200);

  // 15 of 10: refused at the form, nothing sent.
  AnswerMessageBox("提示", IDOK);
  SetText(form, KR_IDC_EX_QUANTITY, "15");
  Press(form, KR_IDC_EX_SEND);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("行权数量(15)超过可用数量(10),不允许发单！", ModalLog().back().text);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(orders, peer_.CountOf(140200));

  // 4 of them exercised through another path: the form still shows 10, the counter has 6.
  ASSERT_TRUE(PlaceOptionOrder(kCall, 31, '0', 4, 0));
  ASSERT_EQ("10", Text(form, KR_IDC_EX_AVAILABLE));
  bool known = false;
  if (page.OutOfTheMoney(kCall, &known) && known) AnswerMessageBox("行权", IDOK);
  AnswerMessageBox("提示", IDOK);
  SetText(form, KR_IDC_EX_QUANTITY, "8");
  Press(form, KR_IDC_EX_SEND);
  ASSERT_TRUE(peer_.WaitCount(140200, orders + 2, 10000));
  ASSERT_TRUE(WaitModal("合约编码:[10000009]行权失败\n失败原因[可行权数量不足]")) << "the counter's refusal is shown";
  EXPECT_EQ(kCall, Text(form, KR_IDC_EX_CONTRACT)) << "the form keeps what was refused";
  EXPECT_EQ("8", Text(form, KR_IDC_EX_QUANTITY));
  auto taken = [&] {
    size_t n = 0;
    for (const KR_PeerOrderInfo& o : ExerciseOrders()) n += o.status != KR_ORDER_STATUS_INVALID;
    return n;
  };
  EXPECT_EQ(1u, taken()) << "only the other path's exercise is taken";

  // A correction to 6 is taken: no box (the tip is off), the form cleared.
  const size_t boxes = ModalLog().size();
  if (page.OutOfTheMoney(kCall, &known) && known) AnswerMessageBox("行权", IDOK);
  SetText(form, KR_IDC_EX_QUANTITY, "6");
  Press(form, KR_IDC_EX_SEND);
  ASSERT_TRUE(peer_.WaitCount(140200, orders + 3, 10000));
  ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_EX_CONTRACT).empty(); }, 10000)) << "emptied once taken";
  EXPECT_EQ(2u, taken());
  size_t questions = 0;
  for (size_t i = boxes; i < ModalLog().size(); ++i) questions += ModalLog()[i].caption == "行权";
  EXPECT_EQ(boxes + questions, ModalLog().size()) << "no tip for a success with the tip off";
}

// "换" as a trader uses it: the shared contract chooser opens with its month headers whole; Enter and Esc typed by
// hand leave it open with nothing chosen; a click on the put's cell takes the put into the form and gives the keys
// to 行权数量. A chooser that closed on a key, or took nothing, is closed by a guard after a while, and the test says
// so.
namespace chooserkeys {
const UINT_PTR kGuardTimer = 0x7E57;  // none of the chooser's own
bool g_guardClosed = false;
void CALLBACK Guard(HWND h, UINT, UINT_PTR, DWORD) {
  g_guardClosed = true;
  ::KillTimer(h, kGuardTimer);
  ::EndDialog(h, 100);
}
}  // namespace chooserkeys

TEST_F(ExerciseDeskTest, ChangeRunsTheSharedChooserThatKeysLeaveOpenAndAClickedContractFills) {
  CKRDialog_CallExercise* dlg = OpenWithPositions();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_Exercise& form = dlg->Host().ExercisePage().m_form;
  KRMD_struOptionBasicInfo put = {};
  for (const KRMD_struOptionBasicInfo& b : OptionBasics())
    if (std::strncmp(b.szOptionCode, kPut, sizeof b.szOptionCode) == 0) put = b;
  ASSERT_EQ('P', put.cCallOrPut) << "no basic information of " << kPut;
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  AllowReal(AFX_MODAL_DIALOG);

  chooserkeys::g_guardClosed = false;
  bool shared = false, keysKeptItOpen = false;
  OnModalShown([&](CWnd* w) {
    ::SetTimer(w->m_hWnd, chooserkeys::kGuardTimer, 15000, &chooserkeys::Guard);
    auto* chooser = dynamic_cast<CKR_Com_VerifySelect*>(w);
    ASSERT_NE(nullptr, chooser);
    shared = typeid(*w) == typeid(CKR_Com_VerifySelect);
    CKR_VerifyChoiceGridCtrl* grid = chooser->GetGrid();
    ASSERT_TRUE(grid && grid->m_hWnd);
    std::pair<int, int> cell(-1, -1);
    ASSERT_TRUE(PumpUntil([&] {
      cell = krboard::CellOf(&put, grid->HeaderTexts(), chooser->GetStrikes(), krboard::Variant::Dialog);
      return cell.first > 0 && grid->GetItemBkColour(cell.first, cell.second) == KR_BOARD_BACK_CONTRACT;
    }, 10000)) << "the put is not on the board";
    EXPECT_TRUE(SaveScreenshot(w->m_hWnd, ShotPath("exercise_chooser.png").c_str()));
    // The months as the trade codes write them (YYMM), each whole in its header cell's text box and font.
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
      if (c == krboard::kStrikeColumn) continue;
      const CString month = grid->GetItemText(0, c);
      EXPECT_EQ(4, month.GetLength()) << "column " << c << " '" << (LPCSTR)month << "'";
      CRect box;
      ASSERT_TRUE(grid->GetTextRect(0, c, &box));
      const CSize text = grid->GetCell(0, c)->GetTextExtent(month);
      EXPECT_LE(text.cx, box.Width()) << "month " << (LPCSTR)month << " of column " << c << " is cut";
    }
    // The keys go to the chooser, and neither Enter nor Esc ends it.
    ASSERT_TRUE(PumpUntil([&] {
      const HWND focus = ::GetFocus();
      return ::GetActiveWindow() == w->m_hWnd && focus && (focus == w->m_hWnd || ::IsChild(w->m_hWnd, focus));
    }, 5000)) << "the chooser has not the keys";
    ASSERT_TRUE(SendKeyChordTaken(0, VK_RETURN));
    ASSERT_TRUE(SendKeyChordTaken(0, VK_ESCAPE));
    keysKeptItOpen = chooser->ContinueModal() && chooser->m_strContractCode.IsEmpty();
    ASSERT_TRUE(keysKeptItOpen) << "Enter or Esc ended the chooser with '" << (LPCSTR)chooser->m_strContractCode << "'";
    CRect rc;
    ASSERT_TRUE(grid->GetCellRect(cell.first, cell.second, &rc));
    grid->ClientToScreen(&rc);
    ASSERT_TRUE(SendClick(rc.CenterPoint()));
  });
  Press(form, KR_IDC_EX_CHANGE);
  EXPECT_TRUE(shared) << "换 runs a chooser of its own";
  EXPECT_TRUE(keysKeptItOpen);
  EXPECT_FALSE(chooserkeys::g_guardClosed) << "the click took no contract";
  EXPECT_EQ(kPut, Text(form, KR_IDC_EX_CONTRACT));
  EXPECT_EQ(32, form.TradeType());
  EXPECT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_EX_AVAILABLE) == "4"; }, 10000));
  EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == form.GetDlgItem(KR_IDC_EX_QUANTITY)->m_hWnd; }, 5000))
      << "the keys are not in 行权数量 after the pick";
}

// A double click on a position in the list takes it into the form and gives the keys to 行权数量: a quantity typed
// by hand at once, then Tab to 行权 and Space, exercises exactly that quantity of that position.
TEST_F(ExerciseDeskTest, AQuantityTypedAtOnceAfterADoubleClickedPositionIsExercised) {
  ExerciseTypedAfterADoubleClick(kPut, 32, 3, false);
}

// The link stalled: the quantity query of a double-clicked position is not answered when the trader types the
// quantity and sends. The form's "0" is no figure then: the exercise leaves exactly as typed (no refusal naming a
// quantity of 0), and its tip comes once the link resumes.
TEST_F(ExerciseDeskTest, AnExerciseTypedWhileTheQuantityQueryIsUnansweredLeavesAsTyped) {
  ExerciseTypedAfterADoubleClick(kCall, 31, 2, true);
}

// Shift+Tab typed by hand walks back over the fields Tab walked, each step to the field before, from 行权数量 as the
// window opens and again with a contract in the form; the walk exercises nothing and asks nothing.
TEST_F(ExerciseDeskTest, ShiftTabWalksBackOverTheFieldsTabWalkedAndSendsNothing) {
  CKRDialog_CallExercise* dlg = OpenWithPositions();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_Exercise& form = dlg->Host().ExercisePage().m_form;
  const HWND quantity = form.GetDlgItem(KR_IDC_EX_QUANTITY)->m_hWnd;
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == quantity; }, 5000));
  const int funs[] = {krexercise::kFunOrder, krexercise::kFunCancel, krexercise::kFunQuantity,
                      krautoex::kFunAdd, krautoex::kFunDelete};
  std::vector<long> counts;
  for (int fun : funs) counts.push_back(peer_.CountOf(fun));
  EXPECT_TRUE(KrShiftTabWalksBack(dlg->m_hWnd, 12));
  form.LookupContract(kCall);
  ASSERT_EQ(kCall, Text(form, KR_IDC_EX_CONTRACT));
  ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_EX_AVAILABLE) == "10"; }, 10000));
  for (size_t i = 0; i < counts.size(); ++i) counts[i] = peer_.CountOf(funs[i]);
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() != nullptr && ::IsChild(dlg->m_hWnd, ::GetFocus()); }, 5000));
  EXPECT_TRUE(KrShiftTabWalksBack(dlg->m_hWnd, 12));
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], peer_.CountOf(funs[i])) << funs[i];
  EXPECT_TRUE(ModalLog().empty()) << ModalLog()[0].text;
}

}  // namespace

namespace {

// The link stalls (no answer comes, the quantity queries' neither): the trader double clicks the call, types 1 and
// clicks 行权, then at once double clicks it again and types 2. The link resumes before he clicks 行权 again: the
// first exercise's answer comes in while the second is typed and must leave the form as he typed it, so the
// second leaves exactly as typed. Both reach the peer, each once.
TEST_F(ExerciseDeskTest, AnExerciseTypedWhileTheOneBeforeIsUnansweredLeavesAsTypedAfterThatAnswer) {
  CPoint at;
  CKRWnd_Exercise* shown = OpenInFrontAt(kCall, &at);
  ASSERT_NE(nullptr, shown);
  CKRWnd_Exercise& page = *shown;
  CKRDialog_Exercise& form = page.m_form;
  CRect send;
  form.GetDlgItem(KR_IDC_EX_SEND)->GetWindowRect(&send);
  const long orders = peer_.CountOf(krexercise::kFunOrder);
  bool known = false;
  const bool question = page.OutOfTheMoney(kCall, &known) && known;
  peer_.Hold(KR_PEER_EVERY_FUNCTION);
  auto clickSend = [&](long count) {
    if (question) AnswerMessageBox("行权", IDOK);
    AnswerMessageBox("提示", IDOK);  // the success tip of its answer
    ASSERT_TRUE(SendClick(send.CenterPoint()));
    ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(krexercise::kFunOrder) >= count; }, 10000))
        << "the exercise did not leave; 行权数量 \"" << Text(form, KR_IDC_EX_QUANTITY) << "\", 合约编码 \""
        << Text(form, KR_IDC_EX_CONTRACT) << "\"";
  };
  ASSERT_TRUE(PickAndType(form, at, kCall, "1"));
  clickSend(orders + 1);
  ASSERT_TRUE(PickAndType(form, at, kCall, "2")) << "while the first is unanswered";
  peer_.Release(KR_PEER_EVERY_FUNCTION);
  ASSERT_TRUE(WaitModal("合约编码:[" + std::string(kCall) + "],行权委托已发送")) << "the first exercise's answer";
  EXPECT_EQ(kCall, Text(form, KR_IDC_EX_CONTRACT)) << "the first answer took the second exercise's contract";
  EXPECT_EQ("2", Text(form, KR_IDC_EX_QUANTITY)) << "the first answer took the second exercise's quantity";
  clickSend(orders + 2);
  ASSERT_TRUE(PumpUntil([&] { return ModalCount("合约编码:[" + std::string(kCall) + "],行权委托已发送") == 2; }, 10000));
  EXPECT_EQ(orders + 2, peer_.CountOf(krexercise::kFunOrder)) << "each once";
  std::vector<int> quantities;
  for (const KR_PeerOrderInfo& o : ExerciseOrders()) {
    EXPECT_EQ(kCall, o.code);
    EXPECT_EQ(31, o.tradeType);
    quantities.push_back(static_cast<int>(o.quantity));
  }
  std::sort(quantities.begin(), quantities.end());
  EXPECT_EQ((std::vector<int>{1, 2}), quantities);
  for (const ModalRecord& r : ModalLog()) EXPECT_EQ(std::string::npos, r.text.find("不合法")) << r.text;
}

}  // namespace
