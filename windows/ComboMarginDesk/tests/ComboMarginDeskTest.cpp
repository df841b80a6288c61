// The strategy position and order panes in a test host against the test peer: the peer's combination (made
// by a combine request of a call bull spread) listed with its strategy name and legs, the leg names and the
// position look-up, the day's combination order with its flag and leg sides, the query sent again on hiding
// and showing, a failed query leaving the list and logging its reason, and the double click reaching the
// window above the strip. Screenshots of both panes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KrAccountServiceLayers.h"
#include "KrComboMarginDesk.h"
#include "KrQueryKitLayers.h"
#include "KrTradeWindowTest.h"
#include "TradeRecComboMargin.h"

namespace {

const char kAccount[] = "10000003";
const char kLong[] = "10000007";   // call, one strike below kShort
const char kShort[] = "10000011";  // call

// The window above the strip: keeps the row a double click hands on.
class PickHost : public CWnd {
 public:
  int picked = -1;
  int exchange = -1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KRCM_PICK) picked = static_cast<int>(wParam), exchange = static_cast<int>(lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ComboMarginDeskTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return ""; }
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    SetHoldings(cfg, kAccount, {{"10000007", '0', 5, 1000}, {"10000011", '1', 5, 900}});
  }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    KR_BindAccountServiceKit();
    KR_BindQueryKitLayers();
    CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    ASSERT_TRUE(host_.CreateEx(0, cls, "组合保证金", WS_POPUP | WS_VISIBLE, CRect(30, 30, 1230, 330), nullptr, 0));
    ASSERT_TRUE(strip_.Create(cls, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 300), &host_, 2));
  }
  void TearDown() override {
    if (strip_.m_hWnd) strip_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }
  // Combines one call bull spread at the peer through the trade pipe; the peer then holds `combos`.
  bool Combine(size_t combos = 1) {
    CKR_ServiceAccount account(krservice::kOptionTradeType);
    if (!PumpUntil([&] { return account.Rebind() && account.HolderRow(12); }, 10000)) return false;
    const char* holder = account.HolderRow(12);
    CKROptionReqFun0509 r;
    std::memset(&r, 0, sizeof r);
    account.CommonBlock(r.Common);
    r.nMarket = 12;
    std::memcpy(r.szShareholderAccount, holder + 44, sizeof r.szShareholderAccount);
    std::memcpy(r.szSeat, holder + 84, sizeof r.szSeat);
    std::strcpy(r.szStrategyCode, "CNSJC");
    std::strcpy(r.szLegContract[0], kLong);
    std::strcpy(r.szLegContract[1], kShort);
    r.cDirection = 'H';
    r.cCoveredConversion = '0';
    r.llOrderQty = 2;
    r.cChar1 = r.cChar2 = '0';
    r.cLegSide[0] = 0;
    r.cLegSide[1] = 1;
    if (!KrServiceSend(host_.m_hWnd, 140509, account.ServerId(), &r, sizeof r, KR_SERVICE_ARRAYS_1)) return false;
    return PumpUntil([&] {
      KR_PeerServiceBooks books;
      return peer_.ReadServices(kAccount, &books) && books.combos.size() == combos;
    }, 10000);
  }
  template <typename Pane>
  bool Place(Pane& pane, const char* title, UINT id) {
    CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    return pane.Create(cls, title, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 300), &strip_, id) != FALSE;
  }
  static std::string Cell(CKR_ComboPane& p, int row, int col) { return std::string((LPCSTR)p.List().GetCellText(row, col)); }

  PickHost host_;
  CWnd strip_;
};

TEST_F(ComboMarginDeskTest, StrategyPositionsAndOrdersFromThePeer) {
  ASSERT_TRUE(Combine());
  CKRWnd_QueryComStraHold hold;
  ASSERT_TRUE(Place(hold, "组合策略持仓", 3001));
  ASSERT_TRUE(PumpUntil([&] { return hold.List().GetListItems() == 1; }, 10000));
  EXPECT_EQ("CNSJC", Cell(hold, 0, 1));
  EXPECT_EQ("认购牛市价差策略", Cell(hold, 0, 2));
  EXPECT_EQ(kLong, Cell(hold, 0, 6));
  EXPECT_EQ(kShort, Cell(hold, 0, 8));
  // The leg names from the option code table.
  ASSERT_TRUE(PumpUntil([&] { return hold.CodeCount() > 0; }, 10000));
  std::string names[4] = {"", "", "", "kept"};
  const CKROptionAnsFun0510* row = hold.GetStrategyLegNames(names, 0);
  ASSERT_NE(nullptr, row);
  CKRDCM_struOptionMarketCode code;
  ASSERT_TRUE(OptionCodeRow(kLong, &code));
  EXPECT_EQ(std::string(code.szName, strnlen(code.szName, sizeof code.szName)), names[0]);
  EXPECT_FALSE(names[1].empty());
  EXPECT_EQ("kept", names[3]) << "an empty leg keeps its text";
  EXPECT_EQ(nullptr, hold.GetStrategyLegNames(names, 1));
  // The position by its legs: kinds "01" find it, "10" does not and says so.
  const std::string legs[2] = {kLong, kShort};
  const CKROptionAnsFun0510* found = hold.FindStrategyPosition(legs, "01", 2, 12);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(0, std::memcmp(row, found, sizeof *row)) << "the answer row the list shows";
  AnswerMessageBox("提示", IDOK);
  EXPECT_EQ(nullptr, hold.FindStrategyPosition(legs, "10", 2, 12));
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("在组合策略持仓中未找到!", ModalLog().back().text);
  // A double click reaches the window above the strip with the row.
  CRect rc;
  hold.List().GetItemRect(0, &rc, LVIR_BOUNDS);
  const LPARAM at = MAKELPARAM(rc.left + 40, rc.top + rc.Height() / 2);
  hold.List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  hold.List().SendMessage(WM_LBUTTONUP, 0, at);
  hold.List().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  hold.List().SendMessage(WM_LBUTTONUP, 0, at);
  EXPECT_TRUE(PumpUntil([&] { return host_.picked == 0; }, 3000));
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(host_.m_hWnd, ShotPath("combo_strategy_positions.png").c_str());

  // A failed query leaves the list and logs its reason.
  peer_.FailNext(140510, -1, "柜台忙");
  const long asked = peer_.CountOf(140510);
  hold.SendMessage(WM_KRCM_REFRESH, 0, 0);
  ASSERT_TRUE(PumpUntil([&] {
    for (const LogLine& l : LogLines())
      if (l.module == 40015 && l.level == 7 && l.text == "组合持仓明细请求失败，失败原因：柜台忙!") return true;
    return false;
  }, 10000));
  EXPECT_EQ(asked + 1, peer_.CountOf(140510));
  EXPECT_EQ(1, hold.List().GetListItems());
  hold.ShowWindow(SW_HIDE);

  // The day's combination order.
  CKRWnd_QueryComStraEntrust orders;
  ASSERT_TRUE(Place(orders, "组合委托查询", 3002));
  ASSERT_TRUE(PumpUntil([&] { return orders.List().GetListItems() == 1; }, 10000));
  EXPECT_FALSE(Cell(orders, 0, 1).empty());
  EXPECT_EQ("CNSJC", Cell(orders, 0, 2));
  EXPECT_EQ("合并", Cell(orders, 0, 3));
  EXPECT_EQ(kLong, Cell(orders, 0, 8));
  EXPECT_EQ("买", Cell(orders, 0, 10));
  EXPECT_EQ(kShort, Cell(orders, 0, 11));
  EXPECT_EQ("卖", Cell(orders, 0, 13));
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(host_.m_hWnd, ShotPath("combo_strategy_orders.png").c_str());
  // Hiding and showing each send the query again.
  const long before = peer_.CountOf(140515);
  orders.ShowWindow(SW_HIDE);
  orders.ShowWindow(SW_SHOW);
  EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140515) >= before + 2; }, 5000));
  orders.DestroyWindow();
  hold.DestroyWindow();
}

// A lost link and a new login on a new server end the server the pane found when it opened: "刷新" of its
// menu asks the new server, and a combination made on the new login is listed.
TEST_F(ComboMarginDeskTest, AfterANewLoginOnANewServerTheStrategyPositionsComeBack) {
  ASSERT_TRUE(Combine());
  CKRWnd_QueryComStraHold hold;
  ASSERT_TRUE(Place(hold, "组合策略持仓", 3001));
  ASSERT_TRUE(PumpUntil([&] { return hold.List().GetListItems() == 1; }, 10000));
  ASSERT_EQ(id_, hold.Account().ServerId()) << "the pane's server at start";
  const int oldServer = id_;
  ASSERT_TRUE(KeepTheTradeLinkDown(id_));
  ASSERT_TRUE(LogInOnANewServer());
  ASSERT_NE(oldServer, id_);
  ASSERT_TRUE(Combine(2)) << "a second combination on the new login";
  const long asked = peer_.CountOf(140510);
  AnswerMenu(WM_KRCM_REFRESH);
  RightClick(hold.List().m_hWnd, 40, 30);
  EXPECT_TRUE(PumpUntil([&] { return hold.List().GetListItems() == 2; }, 10000))
      << "listed from the new server; the pane's server " << hold.Account().ServerId() << ", asked "
      << peer_.CountOf(140510) - asked;
  EXPECT_EQ(id_, hold.Account().ServerId());
  hold.DestroyWindow();
}

TEST_F(ComboMarginDeskTest, PositionPaneValuesSortsAndFindsTheSpread) {
  krcombo::CKRWnd_QueryHold pane;
  ASSERT_TRUE(Place(pane, "持仓", 3003));
  CKR_ListQueryTrade& list = pane.List();
  // Valued once the snapshots came: every row at the peer's last price.
  ASSERT_TRUE(PumpUntil([&] {
    if (pane.Basics().empty()) return false;
    pane.SendMessage(WM_KRQUERY_REFRESHHOLD);
    if (pane.Holds().size() != 2u || list.GetListItems() != 2) return false;
    for (const krhold::HoldRow& r : pane.Holds()) {
      KR_PeerQuote q = {};
      if (!peer_.Quote(std::string(r.szContractCode, strnlen(r.szContractCode, 16)).c_str(), &q) || r.llCurPrice != q.last)
        return false;
    }
    return true;
  }, 15000));
  EXPECT_EQ(16, list.GetHeaderCtrl()->GetItemCount());
  // The long call's estimated exercise profit from the peer's prices: (U - K - P) / 10000 x unit x position.
  int longRow = -1;
  for (int r = 0; r < 2; ++r)
    if (std::string((LPCSTR)list.GetCellText(r, 1)) == kLong) longRow = r;
  ASSERT_GE(longRow, 0);
  KR_PeerQuote o = {}, u = {};
  const KRMD_struOptionBasicInfo* basic = pane.FindBasicInfo(kLong, "510050");
  ASSERT_NE(nullptr, basic);
  ASSERT_TRUE(peer_.Quote(kLong, &o) && peer_.Quote("510050", &u));
  const long long U = u.last ? u.last : u.prevClose, P = o.last ? o.last : o.prevClose;
  char want[32];
  std::snprintf(want, sizeof want, "%.2f",
                static_cast<double>(U - static_cast<long long>(basic->nExercisePrice) - P) / 10000.0 * 10000.0 * 5);
  // The snapshots come in their own time: refreshed until the row shows the value.
  EXPECT_TRUE(PumpUntil([&] {
    pane.SendMessage(WM_KRQUERY_REFRESHHOLD);
    for (int r = 0; r < list.GetListItems(); ++r)
      if (std::string((LPCSTR)list.GetCellText(r, 1)) == kLong) longRow = r;
    return std::string((LPCSTR)list.GetCellText(longRow, 4)) == want;
  }, 15000)) << want << " shown " << std::string((LPCSTR)list.GetCellText(longRow, 4));
  // Sorted by "预估行权盈亏", not by "市值".
  for (int column : {4, 10}) {
    NMLISTVIEW nm = {};
    nm.hdr.hwndFrom = list.m_hWnd;
    nm.hdr.idFrom = (UINT_PTR)list.GetDlgCtrlID();
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iItem = -1;
    nm.iSubItem = column;
    pane.SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
    EXPECT_EQ(4, list.GetSortColumn()) << column;
  }
  // The look-ups and the spread the two positions make.
  EXPECT_NE(nullptr, pane.FindHoldRow(kLong, 12, ' '));
  EXPECT_EQ(nullptr, pane.FindHoldRow(kShort, 12, '0'));
  EXPECT_EQ(nullptr, pane.GetListRow(list.GetListItems()));
  std::vector<krcombo::Ans0302Group> found;
  pane.FindCallBullSpread(found);
  ASSERT_EQ(1u, found.size());
  EXPECT_STREQ(kLong, found[0].szCode1);
  EXPECT_STREQ(kShort, found[0].szCode2);
  EXPECT_EQ(5, found[0].llQuantity);
  found.clear();
  pane.FindCallBearSpread(found);
  EXPECT_TRUE(found.empty());
  // A double click hands the row and its exchange code to the window above the strip.
  CRect rc;
  list.GetItemRect(longRow, &rc, LVIR_BOUNDS);
  const LPARAM at = MAKELPARAM(rc.left + 40, rc.top + rc.Height() / 2);
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  list.SendMessage(WM_LBUTTONUP, 0, at);
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  list.SendMessage(WM_LBUTTONUP, 0, at);
  EXPECT_TRUE(PumpUntil([&] { return host_.picked >= 0; }, 3000));
  EXPECT_EQ(12, host_.exchange);
  ASSERT_NE(nullptr, pane.GetListRow(host_.picked));
  EXPECT_STREQ(kLong, pane.GetListRow(host_.picked)->szContractCode);
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(host_.m_hWnd, ShotPath("combo_positions.png").c_str());
  pane.DestroyWindow();
}

}  // namespace
