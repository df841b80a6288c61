// The allocation window against the test peer, opened by its key through the hub: both centres' funds and
// positions listed, funds and shares moved between the centres with the texts the user sees, refusals by
// the peer and by the form, no stock account, a trade password change rebinding both pages, and a send the
// pipe refuses; the message boxes are answered by the kit's hook and their texts kept; screenshots of both
// pages for people.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KrAccountServiceKit.h"
#include "KrAllocationDesk.h"
#include "KrNumberEntryTest.h"
#include "KrServiceKitTestHooks.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "TradeRecStockStatement.h"

namespace {

using Boxes = krservicetest::ServiceBoxes;
using krservicetest::HiddenAccounts;

const char kNoAccount[] = "没有登录普通帐号，无法进行操作！";

class AllocationDeskTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "AllocationDesk\n"; }

  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    Boxes::Seen().clear();
    Boxes::Prev() = AfxSetModalAnswerer(&Boxes::Answer);
    ASSERT_TRUE(FirstStockServer(&server_, &account_)) << "the option login's stock part";
    ASSERT_TRUE(peer_.SetCentreFunds(account_.c_str(), 1, '0', 5000.0));
    ASSERT_TRUE(peer_.SetCentreFunds(account_.c_str(), 1, '1', 30.5));
    ASSERT_TRUE(peer_.SetCentrePosition(account_.c_str(), 0, "600000", 800));
    ASSERT_TRUE(peer_.SetCentrePosition(account_.c_str(), 1, "600036", 300));
  }
  void TearDown() override {
    AfxSetModalAnswerer(Boxes::Prev());
    HiddenAccounts::Restore();
    KrTradeWindowTest::TearDown();
  }

  CKR_FundStockTransferDlg* Open() {
    EXPECT_EQ(0, KR_Init());
    RECT rc = {40, 40, 0, 0};
    if (KR_ActivaWnd(0, 40000, 50011, rc) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 50011, w) != 0) return nullptr;
    return dynamic_cast<CKR_FundStockTransferDlg*>(w);
  }
  void HideStockAccounts() { HiddenAccounts::Hide(krservice::kStockTradeType); }
  static std::string Text(CWnd& page, int id) { return std::string((LPCSTR)TextOf(page.GetDlgItem(id)->m_hWnd)); }
  static int Rows(CKRWnd_CentreList& list) { return list.List().GetListItems(); }
  static std::string Cell(CKRWnd_CentreList& list, int row, int col) {
    return std::string((LPCSTR)list.List().GetCellText(row, col));
  }
  static void SetText(CWnd& page, int id, const char* text) { page.GetDlgItem(id)->SetWindowText(text); }
  static void Press(CWnd& page, int id) { ClickButton(page.GetDlgItem(id)->m_hWnd); }
  // Waits for a box text to have been shown n times.
  static bool WaitBox(const std::string& text, int n = 1) {
    return PumpUntil([&] { return Boxes::Count(text) >= n; }, 10000);
  }
  double CentreFunds(int system, int currency) {
    KR_PeerServiceBooks b;
    return peer_.ReadServices(account_.c_str(), &b) ? b.centres[system].funds[currency] : -1;
  }
  long long CentreQuantity(int system, const char* code) {
    KR_PeerServiceBooks b;
    if (!peer_.ReadServices(account_.c_str(), &b)) return -1;
    for (const auto& p : b.centres[system].positions)
      if (p.first == code) return p.second;
    return 0;
  }
  bool ListsFilled(CKRWnd_CentreList& nc, CKRWnd_CentreList& fc) {
    return PumpUntil([&] { return Rows(nc) > 0 && Rows(fc) > 0; }, 10000);
  }
  // The window with both pages' lists filled (the stock page's answers may put the focus in its own fields);
  // null, with a failure, when it did not open or a list stayed empty.
  CKR_FundStockTransferDlg* OpenFilled() {
    CKR_FundStockTransferDlg* dlg = Open();
    EXPECT_NE(nullptr, dlg);
    if (!dlg) return nullptr;
    const bool fund = ListsFilled(dlg->FundPage().ListNC(), dlg->FundPage().ListFC());
    const bool stock = ListsFilled(dlg->StockPage().ListNC(), dlg->StockPage().ListFC());
    EXPECT_TRUE(fund && stock) << "the fund page's lists " << fund << ", the stock page's " << stock;
    return fund && stock ? dlg : nullptr;
  }

  // The middle of a page's field on the screen, where the trader clicks it.
  static POINT Centre(CWnd& page, int id) {
    RECT rc;
    ::GetWindowRect(page.GetDlgItem(id)->m_hWnd, &rc);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  // The share transfers the peer took since it counted `before`: how many, and the first one's code and quantity.
  struct Moved {
    long sent;
    std::string code;
    long long quantity;
  };
  Moved MovedSince(long before) {
    Moved m = {peer_.CountOf(110405) - before, "", 0};
    const std::vector<CKRStockReqFun0405> rows = LoggedRows<CKRStockReqFun0405>(110405, int(before));
    if (!rows.empty()) {
      m.code = std::string(rows[0].szSecCode, strnlen(rows[0].szSecCode, sizeof rows[0].szSecCode));
      m.quantity = rows[0].llQuantity;
    }
    return m;
  }

  int server_ = -1;
  std::string account_;
};

TEST_F(AllocationDeskTest, OpensOnTheFundPageWithBothCentresFunds) {
  CKR_FundStockTransferDlg* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  EXPECT_EQ("资金股份调拨", std::string((LPCSTR)TextOf(dlg->m_hWnd)));
  ASSERT_EQ(2, dlg->Strip().GetPageCount());
  EXPECT_EQ(0, dlg->Strip().GetActiveIndex());
  EXPECT_EQ(KR_TOPTAB_WIDE, dlg->Strip().GetTopTabLook());
  CKR_FundTransferDlg& fund = dlg->FundPage();
  EXPECT_TRUE(IsVisible(fund.m_hWnd));
  EXPECT_FALSE(IsVisible(dlg->StockPage().m_hWnd));
  EXPECT_EQ(server_, fund.Account().ServerId());
  ASSERT_TRUE(ListsFilled(fund.ListNC(), fund.ListFC()));
  ASSERT_EQ(3, Rows(fund.ListNC()));
  ASSERT_EQ(3, Rows(fund.ListFC()));
  const char* names[] = {"人民币", "港币", "美元"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(names[i], Cell(fund.ListFC(), i, 1));
    EXPECT_EQ(names[i], Cell(fund.ListNC(), i, 1));
  }
  EXPECT_EQ("5000.00", Cell(fund.ListFC(), 0, 2));
  EXPECT_EQ("30.50", Cell(fund.ListFC(), 1, 2));
  // The direction is NC to FC: the form shows the ordinary centre's renminbi.
  char nc[32];
  std::snprintf(nc, sizeof nc, "%.2f", CentreFunds(0, 0));
  EXPECT_EQ(nc, Text(fund, KR_IDC_FUND_AVAILABLE));
  // A double click on the FC list's Hong Kong dollars takes that row: currency, direction and amount.
  fund.ListFC().SendMessage(WM_KRALLOC_LIST_DBLCLK, 1, 0);
  EXPECT_EQ("港币", Text(fund, KR_IDC_FUND_CURRENCY));
  EXPECT_EQ("极速交易中心-->普通交易中心", Text(fund, KR_IDC_FUND_DIRECT));
  EXPECT_EQ("30.50", Text(fund, KR_IDC_FUND_AVAILABLE));
  // A row outside the list is refused by the host.
  EXPECT_EQ(0, fund.ListFC().SendMessage(WM_KRALLOC_LIST_DBLCLK, 7, 0));
  PumpFor(100);  // the screenshot's settling, and time for a box, which must not come
  SaveScreenshot(dlg->m_hWnd, ShotPath("allocation_fund_page.png").c_str());
  EXPECT_TRUE(Boxes::Seen().empty());
}

TEST_F(AllocationDeskTest, FundsMoveAndRefusalsAreShown) {
  CKR_FundStockTransferDlg* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKR_FundTransferDlg& fund = dlg->FundPage();
  ASSERT_TRUE(ListsFilled(fund.ListNC(), fund.ListFC()));
  const double nc = CentreFunds(0, 0), fc = CentreFunds(1, 0);
  ASSERT_GT(nc, 1000.0);

  // 1,000.00 yuan from NC to FC.
  const long queries = peer_.CountOf(110406);
  SetText(fund, KR_IDC_FUND_AMOUNT, "1000");
  Press(fund, KR_IDC_FUND_TRANSFER);
  EXPECT_EQ("", Text(fund, KR_IDC_FUND_AMOUNT)) << "emptied once sent";
  ASSERT_TRUE(WaitBox("资金划转成功!"));
  EXPECT_DOUBLE_EQ(nc - 1000.0, CentreFunds(0, 0));
  EXPECT_DOUBLE_EQ(fc + 1000.0, CentreFunds(1, 0));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110406) >= queries + 2; }, 10000)) << "both lists refreshed";
  ASSERT_TRUE(PumpUntil([&] { return Cell(fund.ListFC(), 0, 2) == "6000.00"; }, 10000));
  bool logged = false;
  for (const LogLine& l : LogLines())
    logged |= l.module == 50011 && l.level == 2 && l.text == "资金划转:普通交易中心-->极速交易中心,划转金额：1000.00";
  EXPECT_TRUE(logged);

  // Refusals: by the peer (more than is available) with its text and no success box; by the form (0).
  struct Case {
    const char* amount;
    const char* shown;
    bool reachesPeer;
  } cases[] = {
      {"99999999", "可划转资金不足", true},
      {"0", "转账金额不正确,请重新输入！", false},
      {"", "转账金额不正确,请重新输入！", false},
  };
  for (const Case& c : cases) {
    Boxes::Seen().clear();
    const long sent = peer_.CountOf(110404);
    SetText(fund, KR_IDC_FUND_AMOUNT, c.amount);
    Press(fund, KR_IDC_FUND_TRANSFER);
    ASSERT_TRUE(WaitBox(c.shown)) << c.amount;
    if (c.reachesPeer)
      PumpUntil([&] { return peer_.CountOf(110404) > sent; }, 5000);
    else
      ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind a transfer that must not be sent";
    EXPECT_EQ(sent + (c.reachesPeer ? 1 : 0), peer_.CountOf(110404)) << c.amount;
    EXPECT_EQ(0, Boxes::Count("资金划转成功!")) << c.amount;
  }
  EXPECT_DOUBLE_EQ(fc + 1000.0, CentreFunds(1, 0));
}

// Amounts and shares typed, pasted (Ctrl+V, Shift+Insert) or left in a field are taken whole or refused whole:
// what moves at the peer is exactly what the field held, and a field that holds no such number sends nothing.
TEST_F(AllocationDeskTest, TypedAndPastedNumbersMoveExactlyWhatTheFieldHolds) {
  CKR_FundStockTransferDlg* dlg = OpenFilled();
  ASSERT_NE(nullptr, dlg);
  CKR_FundTransferDlg& fund = dlg->FundPage();
  CAllocationDeskDlg& stock = dlg->StockPage();
  struct Case {
    const char* entry;
    int how;            // KrEntryWay
    const char* field;  // what the field holds afterwards
    double moved;       // 0: refused with the box, nothing sent
  };
  const int kCtrlV = kKrEntryCtrlV, kShiftInsert = kKrEntryShiftInsert, kTyped = kKrEntryTyped, kLeft = kKrEntryLeft;
  // Enters a case and presses the page's button: a refused entry is told and sends no request of funNo (false);
  // a taken one is confirmed by the success box (true). A failure ends the test.
  auto EnterAndSend = [&](CWnd& page, int field, int button, int funNo, const Case& c, const char* refused,
                          const char* done) {
    if (!KrEnterNumber(page.GetDlgItem(field), c.entry, c.how, c.field)) {
      ADD_FAILURE() << "field '" << Text(page, field) << "'";
      return false;
    }
    Boxes::Seen().clear();
    const long sent = peer_.CountOf(funNo);
    Press(page, button);
    if (c.moved == 0) {
      EXPECT_TRUE(WaitBox(refused));
      EXPECT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind a request that must not be sent";
      EXPECT_EQ(sent, peer_.CountOf(funNo));
      return false;
    }
    EXPECT_TRUE(WaitBox(done));
    return true;
  };
  const Case amounts[] = {
      {"0.23456", kCtrlV, "", 0},         {"1,000", kShiftInsert, "", 0},  {"-1", kTyped, "1", 1.0},
      {"1.5", kShiftInsert, "1.5", 1.5},  {"12.34", kCtrlV, "12.34", 12.34},
      {"12345678901234", kCtrlV, "", 0},  // more digits than any amount
      {"1,000", kLeft, "1,000", 0},       {"0.234", kLeft, "0.234", 0},
  };
  double nc = CentreFunds(0, 0), fc = CentreFunds(1, 0);
  for (const Case& c : amounts) {
    SCOPED_TRACE(std::string("amount ") + c.entry + " " + KrEntryWayName(c.how));
    if (!EnterAndSend(fund, KR_IDC_FUND_AMOUNT, KR_IDC_FUND_TRANSFER, 110404, c, "转账金额不正确,请重新输入！",
                      "资金划转成功!"))
      continue;
    nc -= c.moved;
    fc += c.moved;
    EXPECT_NEAR(nc, CentreFunds(0, 0), 0.001);
    EXPECT_NEAR(fc, CentreFunds(1, 0), 0.001);
  }

  dlg->Strip().SetActivePage(1);
  ASSERT_EQ(1, stock.SendMessage(WM_KRSEARCH_PICK, (WPARAM) "600000", 1));
  const Case shares[] = {
      {"1.5", kCtrlV, "", 0},  {"1,000", kShiftInsert, "", 0}, {"-1", kTyped, "1", 1}, {"100", kCtrlV, "100", 100},
      {"1.5", kLeft, "1.5", 0}, {"1,000", kLeft, "1,000", 0},  {"12345678901234567890", kShiftInsert, "12345678901234567890", 0},
  };
  long long moved = 0;
  for (const Case& c : shares) {
    SCOPED_TRACE(std::string("shares ") + c.entry + " " + KrEntryWayName(c.how));
    if (!EnterAndSend(stock, KR_IDC_STOCK_QUANTITY, KR_IDC_STOCK_TRANSFER, 110405, c, "调拨数量不正确,请重新输入！",
                      "股份调拨成功！"))
      continue;
    moved += static_cast<long long>(c.moved);
    EXPECT_EQ(800 - moved, CentreQuantity(0, "600000"));
    EXPECT_EQ(moved, CentreQuantity(1, "600000"));
    // The form takes the code again from the refreshed list before the next case.
    ASSERT_TRUE(PumpUntil([&] { return Text(stock, KR_IDC_STOCK_AVAILABLE) == std::to_string(800 - moved); }, 10000));
  }
}

TEST_F(AllocationDeskTest, SharesMoveAndTheCodeIsTakenAgain) {
  CKR_FundStockTransferDlg* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  dlg->Strip().SetActivePage(1);
  CAllocationDeskDlg& stock = dlg->StockPage();
  ASSERT_TRUE(ListsFilled(stock.ListNC(), stock.ListFC()));
  EXPECT_EQ("600036", Cell(stock.ListFC(), 0, 1));
  EXPECT_EQ("300", Cell(stock.ListFC(), 0, 3));
  int at = -1;
  for (int i = 0; i < Rows(stock.ListNC()); ++i)
    if (Cell(stock.ListNC(), i, 1) == "600000") at = i;
  ASSERT_GE(at, 0) << "the ordinary centre lists 600000";
  EXPECT_EQ("浦发银行", Cell(stock.ListNC(), at, 2));

  // A code picked in the drop-down fills the form from the source centre's list.
  EXPECT_EQ(1, stock.SendMessage(WM_KRSEARCH_PICK, (WPARAM) "600000", 1));
  EXPECT_EQ("600000", Text(stock, KR_IDC_STOCK_CODE));
  EXPECT_EQ("800", Text(stock, KR_IDC_STOCK_AVAILABLE));
  EXPECT_EQ("浦发银行", Text(stock, KR_IDC_STOCK_NAME));
  EXPECT_EQ(0, stock.SendMessage(WM_KRSEARCH_PICK, (WPARAM) "600036", 1)) << "held only in the fast centre";
  EXPECT_EQ("0", Text(stock, KR_IDC_STOCK_AVAILABLE));
  EXPECT_EQ(1, stock.SendMessage(WM_KRSEARCH_PICK, (WPARAM) "600000", 1));

  SetText(stock, KR_IDC_STOCK_QUANTITY, "100");
  Press(stock, KR_IDC_STOCK_TRANSFER);
  ASSERT_TRUE(WaitBox("股份调拨成功！"));
  EXPECT_EQ(700, CentreQuantity(0, "600000"));
  EXPECT_EQ(100, CentreQuantity(1, "600000"));
  // The refreshed ordinary centre's list gives the code just moved back to the form.
  ASSERT_TRUE(PumpUntil([&] { return Text(stock, KR_IDC_STOCK_AVAILABLE) == "700"; }, 10000));
  EXPECT_EQ("600000", Text(stock, KR_IDC_STOCK_CODE));
  EXPECT_EQ("", stock.PendingCode());
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(dlg->m_hWnd, ShotPath("allocation_stock_page.png").c_str());

  // Refused by the peer (more than is held) and by the form (no quantity).
  SetText(stock, KR_IDC_STOCK_QUANTITY, "100000");
  Press(stock, KR_IDC_STOCK_TRANSFER);
  ASSERT_TRUE(WaitBox("股份调拨失败，失败原因:可划转数量不足"));
  const long sent = peer_.CountOf(110405);
  SetText(stock, KR_IDC_STOCK_QUANTITY, "0");
  Press(stock, KR_IDC_STOCK_TRANSFER);
  ASSERT_TRUE(WaitBox("调拨数量不正确,请重新输入！"));
  EXPECT_EQ(sent, peer_.CountOf(110405));
  EXPECT_EQ(700, CentreQuantity(0, "600000"));
  EXPECT_EQ(1, Boxes::Count("股份调拨成功！"));
}

// Transfers typed by hand one after another on the shares page, as a trader types them: a click into the code,
// the code and its Enter (the drop-down's pick puts the caret in the quantity), the quantity and a click on the
// button. The quantity left from the transfer before is replaced by the one typed, and the lists' refresh that
// follows a transfer, arriving while the next code is being typed, takes neither the code nor the keys: the
// peer moves exactly the code and quantity typed each time.
TEST_F(AllocationDeskTest, SharesTypedByHandAfterATransferMoveExactlyWhatWasTypedWhenTheRefreshComesMidCode) {
  ASSERT_TRUE(peer_.SetCentrePosition(account_.c_str(), 0, "000001", 500));
  CKR_FundStockTransferDlg* dlg = OpenFilled();
  ASSERT_NE(nullptr, dlg);
  CAllocationDeskDlg& stock = dlg->StockPage();
  dlg->Strip().SetActivePage(1);
  ASSERT_TRUE(PumpUntil([&] { return Rows(stock.ListNC()) >= 2; }, 10000)) << "the ordinary centre's positions";
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  auto centre = [&](int id) { return Centre(stock, id); };
  const HWND code = stock.GetDlgItem(KR_IDC_STOCK_CODE)->m_hWnd;
  const HWND quantity = stock.GetDlgItem(KR_IDC_STOCK_QUANTITY)->m_hWnd;
  // The code typed over what the field holds; the caret on to the quantity by the pick of its Enter.
  auto typeCode = [&](const std::string& keys) {
    return SendClick(centre(KR_IDC_STOCK_CODE)) && PumpUntil([&] { return ::GetFocus() == code; }, 3000) &&
           TypeByHand(std::vector<Chord>{{0, VK_END}, {MOD_SHIFT, VK_HOME}, {0, VK_DELETE}}) && TypeByHand(keys);
  };
  auto typeRest = [&](const std::string& keys, const std::string& qty) {
    return TypeByHand(keys) && PumpUntil([&] { return ::GetFocus() == quantity; }, 3000) && TypeByHand(qty) &&
           SendClick(centre(KR_IDC_STOCK_TRANSFER));
  };
  auto expectMoved = [&](long before, const char* code, long long qty, const char* what) {
    ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110405) > before; }, 15000)) << what << ": nothing sent";
    const Moved m = MovedSince(before);
    EXPECT_EQ(1, m.sent) << what;
    EXPECT_EQ(code, m.code) << what;
    EXPECT_EQ(qty, m.quantity) << what;
  };

  // The first transfer, into an empty quantity.
  long before = peer_.CountOf(110405);
  ASSERT_TRUE(typeCode("600000") && typeRest("\r", "100"));
  expectMoved(before, "600000", 100, "the first transfer");
  ASSERT_TRUE(WaitBox("股份调拨成功！"));
  ASSERT_TRUE(PumpUntil([&] { return Text(stock, KR_IDC_STOCK_AVAILABLE) == "700"; }, 10000)) << "refreshed";

  // The next one: the quantity still shows 100 when the pick puts the caret there; 200 typed is 200.
  before = peer_.CountOf(110405);
  const long queries = peer_.CountOf(110407);
  peer_.Hold(110407);  // the refresh after this transfer comes while the next code is typed
  ASSERT_TRUE(typeCode("000001") && typeRest("\r", "200"));
  expectMoved(before, "000001", 200, "typed after a transfer of 100");
  ASSERT_TRUE(WaitBox("股份调拨成功！", 2));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110407) >= queries + 2; }, 10000)) << "both centres asked again";

  // Half the next code typed, the refresh arrives (the lists show the 200 moved), then the rest of the order.
  before = peer_.CountOf(110405);
  ASSERT_TRUE(typeCode("6000"));
  ASSERT_GT(peer_.Release(110407), 0) << "the refresh was held";
  auto listed = [&](CKRWnd_CentreList& list, const char* code, const char* held) {
    for (int i = 0; i < Rows(list); ++i)
      if (Cell(list, i, 1) == code && Cell(list, i, 3) == held) return true;
    return false;
  };
  ASSERT_TRUE(PumpUntil([&] { return listed(stock.ListFC(), "000001", "200") && listed(stock.ListNC(), "000001", "300"); },
                        10000))
      << "both centres' refreshed lists show the shares moved";
  EXPECT_EQ(code, ::GetFocus()) << "the refresh left the trader's field";
  EXPECT_EQ("6000", Text(stock, KR_IDC_STOCK_CODE)) << "and his code";
  ASSERT_TRUE(typeRest("00\r", "300"));
  expectMoved(before, "600000", 300, "typed while the refresh came");
  ASSERT_TRUE(WaitBox("股份调拨成功！", 3));
}

// The window opened while the link is stalled: the shares page's lists have not come when the trader types his
// transfer (a click into the code, the code and its Enter, the quantity, a click on the button). His Enter puts
// the caret in the quantity though the code's row is not there yet: the quantity typed never replaces the code
// (which opened the code list over the form, and the click meant for the button went into it). Once the link
// resumes the peer moves exactly what was typed; a click before that is refused with its reason, as the code's
// market is not known yet, and the same click once the lists are in moves it.
TEST_F(AllocationDeskTest, SharesTypedWhileTheWindowsListsAreLateMoveExactlyWhatWasTyped) {
  const struct {
    const char* name;
    bool clickWhileStalled;
  } cases[] = {{"the link resumes after the code's Enter", false}, {"the button clicked while the link stalls", true}};
  long long held = 800;
  int done = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CloseHubWindows(40000, 50011);
    peer_.Hold(KR_PEER_EVERY_FUNCTION);
    CKR_FundStockTransferDlg* dlg = Open();
    ASSERT_NE(nullptr, dlg);
    CAllocationDeskDlg& stock = dlg->StockPage();
    dlg->Strip().SetActivePage(1);
    ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
    EXPECT_EQ(0, Rows(stock.ListNC())) << "the lists wait for the link";
    const HWND code = stock.GetDlgItem(KR_IDC_STOCK_CODE)->m_hWnd;
    const long before = peer_.CountOf(110405);
    ASSERT_TRUE(SendClick(Centre(stock, KR_IDC_STOCK_CODE)) && PumpUntil([&] { return ::GetFocus() == code; }, 3000));
    ASSERT_TRUE(TypeByHand("600000\r"));
    if (!c.clickWhileStalled) ASSERT_GT(peer_.Release(KR_PEER_EVERY_FUNCTION), 0) << "the lists' queries were held";
    ASSERT_TRUE(TypeByHand("100") && SendClick(Centre(stock, KR_IDC_STOCK_TRANSFER)));
    if (c.clickWhileStalled) {
      ASSERT_TRUE(WaitBox("可转数量正在查询中,请稍后再试！"));
      EXPECT_EQ(before, peer_.CountOf(110405)) << "nothing sent without the code's market";
      ASSERT_GT(peer_.Release(KR_PEER_EVERY_FUNCTION), 0) << "the lists' queries were held";
      ASSERT_TRUE(PumpUntil([&] { return Text(stock, KR_IDC_STOCK_AVAILABLE) == std::to_string(held); }, 10000))
          << "the code's row came with the lists: " << Text(stock, KR_IDC_STOCK_CODE) << " "
          << Text(stock, KR_IDC_STOCK_AVAILABLE);
      ASSERT_TRUE(SendClick(Centre(stock, KR_IDC_STOCK_TRANSFER)));
    }
    const bool sent = PumpUntil([&] { return peer_.CountOf(110405) > before; }, 15000);
    EXPECT_EQ("600000", Text(stock, KR_IDC_STOCK_CODE)) << "the code as typed";
    EXPECT_TRUE(::GetFocus() != nullptr && ::IsChild(dlg->m_hWnd, ::GetFocus())) << "the focus stays in the window";
    ASSERT_TRUE(sent) << "nothing sent";
    const Moved m = MovedSince(before);
    EXPECT_EQ(1, m.sent);
    EXPECT_EQ("600000", m.code);
    EXPECT_EQ(100, m.quantity);
    ASSERT_TRUE(WaitBox("股份调拨成功！", ++done));
    held -= 100;
    EXPECT_EQ(held, CentreQuantity(0, "600000"));
    EXPECT_EQ(800 - held, CentreQuantity(1, "600000"));
  }
}

// Two amounts typed by hand one after the other while the link stalls, each sent by a click on the button: both
// leave exactly as typed, each once. The caret used to stay on the button after the first send (only the late
// refresh put it back in the amount), so the second amount's keys went nowhere and the second click sent nothing.
TEST_F(AllocationDeskTest, TwoAmountsTypedWhileTheLinkStallsBothMoveAsTyped) {
  CKR_FundStockTransferDlg* dlg = OpenFilled();
  ASSERT_NE(nullptr, dlg);
  CKR_FundTransferDlg& fund = dlg->FundPage();
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  const HWND amount = fund.GetDlgItem(KR_IDC_FUND_AMOUNT)->m_hWnd;
  ASSERT_TRUE(SendClick(Centre(fund, KR_IDC_FUND_AMOUNT)) && PumpUntil([&] { return ::GetFocus() == amount; }, 3000));
  const double nc = CentreFunds(0, 0), fc = CentreFunds(1, 0);
  const long before = peer_.CountOf(110404);
  Boxes::Seen().clear();
  peer_.Hold(KR_PEER_EVERY_FUNCTION);
  // The second click falls beside the first, so that it is not read as a double click.
  POINT button = Centre(fund, KR_IDC_FUND_TRANSFER);
  ASSERT_TRUE(TypeByHand("100") && SendClick(button));
  button.x += ::GetSystemMetrics(SM_CXDOUBLECLK) + 1;
  ASSERT_TRUE(TypeByHand("200") && SendClick(button));
  EXPECT_TRUE(PumpUntil([&] { return Text(fund, KR_IDC_FUND_AMOUNT).empty(); }, 5000)) << "the second amount taken";
  EXPECT_EQ(amount, ::GetFocus()) << "the caret back in the emptied amount";
  ASSERT_GT(peer_.Release(KR_PEER_EVERY_FUNCTION), 0) << "the transfers were held";
  ASSERT_TRUE(WaitBox("资金划转成功!", 2)) << "boxes: " << Boxes::Seen().size();
  ASSERT_EQ(before + 2, peer_.CountOf(110404));
  const double want[] = {100.0, 200.0};
  for (int i = 0; i < 2; ++i) {
    const std::vector<CKRStockReqFun0404> rows = LoggedRows<CKRStockReqFun0404>(110404, int(before) + i);
    ASSERT_EQ(1u, rows.size()) << i;
    EXPECT_DOUBLE_EQ(want[i], rows[0].dAmount) << i;
  }
  EXPECT_DOUBLE_EQ(nc - 300.0, CentreFunds(0, 0));
  EXPECT_DOUBLE_EQ(fc + 300.0, CentreFunds(1, 0));
}

// The centres' funds answer comes while the trader is pressing 转账 for his next transfer: it leaves the focus on
// the button he holds, so his click is a click and the transfer leaves (moving the caret to the amount then took the
// capture from the button, and the release was no click: nothing left, nothing said).
TEST_F(AllocationDeskTest, AFundsAnswerArrivingWhileTransferIsPressedLeavesTheClick) {
  CKR_FundStockTransferDlg* dlg = OpenFilled();
  ASSERT_NE(nullptr, dlg);
  CKR_FundTransferDlg& fund = dlg->FundPage();
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  const HWND amount = fund.GetDlgItem(KR_IDC_FUND_AMOUNT)->m_hWnd;
  const HWND transfer = fund.GetDlgItem(KR_IDC_FUND_TRANSFER)->m_hWnd;
  ASSERT_TRUE(SendClick(Centre(fund, KR_IDC_FUND_AMOUNT)) && PumpUntil([&] { return ::GetFocus() == amount; }, 3000));
  const long before = peer_.CountOf(110404), asked = peer_.CountOf(110406);
  Boxes::Seen().clear();
  // The first transfer's answer asks both centres' funds again; those answers are held.
  peer_.Hold(110406);
  ASSERT_TRUE(TypeByHand("100") && SendClickTaken(transfer, Centre(fund, KR_IDC_FUND_TRANSFER)));
  ASSERT_TRUE(WaitBox("资金划转成功!", 1));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110406) >= asked + 2; }, 15000)) << "the refresh asked";
  ASSERT_TRUE(SendClick(Centre(fund, KR_IDC_FUND_AMOUNT)) && PumpUntil([&] { return ::GetFocus() == amount; }, 3000));
  ASSERT_TRUE(TypeByHand("200"));
  POINT button = Centre(fund, KR_IDC_FUND_TRANSFER);
  button.x += ::GetSystemMetrics(SM_CXDOUBLECLK) + 1;  // not read as a double click with the first
  ASSERT_TRUE(::SetCursorPos(button.x, button.y) && SendLeftButton(false));
  ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == transfer; }, 5000)) << "the button held";
  ASSERT_GT(peer_.Release(110406), 0);
  ASSERT_TRUE(LaterAnswer(server_)) << "the funds answers handled";
  EXPECT_EQ(transfer, ::GetFocus()) << "the focus stays on the pressed button";
  ASSERT_TRUE(SendLeftButton(true));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110404) >= before + 2; }, 15000)) << "the second transfer left";
  const std::vector<CKRStockReqFun0404> rows = LoggedRows<CKRStockReqFun0404>(110404, int(before) + 1);
  ASSERT_EQ(1u, rows.size());
  EXPECT_DOUBLE_EQ(200.0, rows[0].dAmount);
}

// A transfer's lists refreshed while the trader is in another window: neither page takes the focus, nor the
// window the foreground, back from the window he went to. The fund page's refresh used to put the caret in its
// amount, which brought the window back in front of the one he typed into.
TEST_F(AllocationDeskTest, ARefreshAfterATransferLeavesTheWindowTheTraderWentTo) {
  CKR_FundStockTransferDlg* dlg = OpenFilled();
  ASSERT_NE(nullptr, dlg);
  CKR_FundTransferDlg& fund = dlg->FundPage();
  CAllocationDeskDlg& stock = dlg->StockPage();
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "其他窗口", WS_POPUP | WS_VISIBLE, 1300, 700, 200, 80, nullptr,
                             nullptr, nullptr));
  auto listed = [](CKRWnd_CentreList& list, const char* code, int column, const char* text) {
    for (int i = 0; i < Rows(list); ++i)
      if (Cell(list, i, 1) == code && Cell(list, i, column) == text) return true;
    return false;
  };
  struct Page {
    const char* name;
    CWnd& page;
    int field, button, refresh;
    const char* done;
    std::function<void()> ready;
    std::function<bool()> refreshed;  // the lists show the 10 moved
  } pages[] = {
      {"the fund page", fund, KR_IDC_FUND_AMOUNT, KR_IDC_FUND_TRANSFER, 110406, "资金划转成功!", [] {},
       [&] { return Cell(fund.ListFC(), 0, 2) == "5010.00"; }},
      {"the shares page", stock, KR_IDC_STOCK_QUANTITY, KR_IDC_STOCK_TRANSFER, 110407, "股份调拨成功！",
       [&] {
         dlg->Strip().SetActivePage(1);
         ASSERT_EQ(1, stock.SendMessage(WM_KRSEARCH_PICK, (WPARAM) "600000", 1));
       },
       [&] { return listed(stock.ListFC(), "600000", 3, "10"); }},
  };
  for (Page& p : pages) {
    SCOPED_TRACE(p.name);
    ASSERT_NO_FATAL_FAILURE(p.ready());
    ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
    p.page.GetDlgItem(p.field)->SetFocus();
    SetText(p.page, p.field, "10");
    const long queries = peer_.CountOf(p.refresh);
    peer_.Hold(p.refresh);
    Press(p.page, p.button);
    ASSERT_TRUE(WaitBox(p.done)) << "the transfer";
    ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(p.refresh) >= queries + 2; }, 10000)) << "both centres asked";
    // The trader goes to another window; the refresh comes.
    ASSERT_TRUE(BringToForeground(other.m_hWnd));
    ASSERT_GT(peer_.Release(p.refresh), 0);
    ASSERT_TRUE(PumpUntil(p.refreshed, 10000)) << "the lists refreshed";
    PumpFor(0);
    EXPECT_EQ(other.m_hWnd, ::GetForegroundWindow()) << "the other window stays in front";
    EXPECT_FALSE(::IsChild(dlg->m_hWnd, ::GetFocus())) << "the focus stays out of the window";
  }
  other.DestroyWindow();
}

TEST_F(AllocationDeskTest, WithoutAStockAccountEveryActionSaysSoUntilThePasswordChangeRebinds) {
  ASSERT_EQ(0, KR_Init());  // the library binds the kit's reader when it loads
  HideStockAccounts();
  CKR_FundStockTransferDlg* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKR_FundTransferDlg& fund = dlg->FundPage();
  CAllocationDeskDlg& stock = dlg->StockPage();
  EXPECT_EQ(-1, fund.Account().ServerId());
  EXPECT_EQ(-1, stock.Account().ServerId());
  EXPECT_TRUE(Boxes::Seen().empty()) << "the pages' own start queries stay silent";
  auto centreRequests = [&] {
    return peer_.CountOf(110404) + peer_.CountOf(110405) + peer_.CountOf(110406) + peer_.CountOf(110407);
  };
  const long before = centreRequests();
  SetText(fund, KR_IDC_FUND_AMOUNT, "10");
  Press(fund, KR_IDC_FUND_TRANSFER);
  fund.SendMessage(WM_KRALLOC_REFRESH, 1, 0);
  SetText(stock, KR_IDC_STOCK_QUANTITY, "10");
  Press(stock, KR_IDC_STOCK_TRANSFER);
  stock.SendMessage(WM_KRALLOC_REFRESH, 0, 0);
  EXPECT_EQ(4, Boxes::Count(kNoAccount));
  EXPECT_EQ(before, centreRequests());

  // The account comes back and a trade password change rebinds both pages, which then work.
  HiddenAccounts::Restore();
  KR_OnUpdateTradePassWord();
  ASSERT_TRUE(PumpUntil([&] { return fund.Account().ServerId() == server_ && stock.Account().ServerId() == server_; },
                        5000));
  fund.SendMessage(WM_KRALLOC_REFRESH, 0, 0);
  stock.SendMessage(WM_KRALLOC_REFRESH, 1, 0);
  EXPECT_TRUE(PumpUntil([&] { return Rows(fund.ListNC()) == 3 && Rows(stock.ListFC()) == 1; }, 10000));

  // A code typed by hand leaves the market unknown (0): no shareholder code of it, nothing sent.
  AnswerMessageBox("提示", IDOK);
  const long stockSent = peer_.CountOf(110405);
  SetText(stock, KR_IDC_STOCK_CODE, "600000");
  SetText(stock, KR_IDC_STOCK_QUANTITY, "10");
  Press(stock, KR_IDC_STOCK_TRANSFER);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("股东代码获取失败!", ModalLog().back().text);
  EXPECT_EQ(stockSent, peer_.CountOf(110405));
}

// A lost link and a new login on a new server end the option login's stock part both pages found when they
// opened: the funds and the shares moved afterwards go to the new login's stock part, and the peer moves them.
TEST_F(AllocationDeskTest, AfterANewLoginOnANewServerFundsAndSharesMoveAgain) {
  CKR_FundStockTransferDlg* dlg = OpenFilled();
  ASSERT_NE(nullptr, dlg);
  CKR_FundTransferDlg& fund = dlg->FundPage();
  CAllocationDeskDlg& stock = dlg->StockPage();
  ASSERT_EQ(server_, fund.Account().ServerId()) << "the pages' server at start";
  ASSERT_TRUE(KeepTheTradeLinkDown(id_));
  ASSERT_TRUE(LogInOnANewServer());
  int now = -1;
  ASSERT_TRUE(PumpUntil([&] { return FirstStockServer(&now) && now != server_; }, 10000)) << "the new stock part";

  const double nc = CentreFunds(0, 0), fc = CentreFunds(1, 0);
  SetText(fund, KR_IDC_FUND_AMOUNT, "1000");
  Press(fund, KR_IDC_FUND_TRANSFER);
  ASSERT_TRUE(WaitBox("资金划转成功!")) << (Boxes::Seen().empty() ? "" : Boxes::Seen().back());
  EXPECT_DOUBLE_EQ(nc - 1000.0, CentreFunds(0, 0));
  EXPECT_DOUBLE_EQ(fc + 1000.0, CentreFunds(1, 0));
  EXPECT_EQ(now, fund.Account().ServerId());

  dlg->Strip().SetActivePage(1);
  ASSERT_EQ(1, stock.SendMessage(WM_KRSEARCH_PICK, (WPARAM) "600000", 1));
  SetText(stock, KR_IDC_STOCK_QUANTITY, "100");
  Press(stock, KR_IDC_STOCK_TRANSFER);
  ASSERT_TRUE(WaitBox("股份调拨成功！")) << (Boxes::Seen().empty() ? "" : Boxes::Seen().back());
  EXPECT_EQ(700, CentreQuantity(0, "600000"));
  EXPECT_EQ(100, CentreQuantity(1, "600000"));
  EXPECT_EQ(now, stock.Account().ServerId());
}

TEST_F(AllocationDeskTest, ASendThePipeRefusesIsReportedAndTheFormKept) {
  CKR_FundStockTransferDlg* dlg = OpenFilled();
  ASSERT_NE(nullptr, dlg);
  CKR_FundTransferDlg& fund = dlg->FundPage();
  CAllocationDeskDlg& stock = dlg->StockPage();
  ASSERT_EQ(1, stock.SendMessage(WM_KRSEARCH_PICK, (WPARAM) "600000", 1));
  peer_.Stop();
  ASSERT_TRUE(PumpUntil(
      [&] {
        int state = -1;
        return KR_ZIVeravGetServerState(server_, state) != 1;
      },
      10000))
      << "the link noticed the peer is gone";
  SetText(fund, KR_IDC_FUND_AMOUNT, "12.5");
  Press(fund, KR_IDC_FUND_TRANSFER);
  EXPECT_EQ(1, Boxes::Count("资金划转指令发送失败!"));
  EXPECT_EQ("12.5", Text(fund, KR_IDC_FUND_AMOUNT));
  SetText(stock, KR_IDC_STOCK_QUANTITY, "100");
  Press(stock, KR_IDC_STOCK_TRANSFER);
  EXPECT_EQ(1, Boxes::Count("股份调拨指令发送失败!"));
  EXPECT_EQ("100", Text(stock, KR_IDC_STOCK_QUANTITY));
  EXPECT_EQ("600000", Text(stock, KR_IDC_STOCK_CODE));
}

}  // namespace
