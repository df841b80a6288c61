// The contract list window against the test peer: opened by its key through the hub, it lists the peer's
// option contracts with the dates and unit of the peer's basic information, narrows them by the filter bar,
// copies and refreshes through its owner-drawn menu, and hands a double-clicked contract to the window
// registered under the ladder's key (a stand-in here). Screenshots for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KrContractBoard.h"
#include "KrQueryKitLayers.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"

namespace {

const int kPeerContracts = 144;  // two chains of four expiries by nine strikes, calls and puts
const UINT kStandInTemplate = 900;

// The stand-in under the ladder's key (40000/40001): records the codes it is sent and where it stood then.
class CLadderStandIn : public CKR_DialogExt {
  DECLARE_DYNCREATE(CLadderStandIn)

 public:
  CLadderStandIn() : CKR_DialogExt(kStandInTemplate, nullptr) { ++Made(); }
  static int& Made() {
    static int made = 0;
    return made;
  }
  std::vector<std::string> codes;
  std::vector<CPoint> places;

 protected:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_KR_QUICKTRADECODE) {
      const char* code = reinterpret_cast<const char*>(w);
      codes.push_back(std::string(code, strnlen(code, 24)));
      CRect rc;
      GetWindowRect(&rc);
      places.push_back(rc.TopLeft());
      return 1;
    }
    return CKR_DialogExt::WindowProc(m, w, l);
  }
};
IMPLEMENT_DYNCREATE(CLadderStandIn, CKR_DialogExt)

// The option server as the layers report it, or none while `serverThere` is false.
bool g_serverThere = true;
bool FindServerWhenThere(int kind, int* server, std::vector<char>* login, std::vector<char>* accounts) {
  return g_serverThere && KrQueryKitFindTradeServer(kind, server, login, accounts);
}

std::string Field(const std::vector<char>& rows, int row, int at, int n) {
  const char* p = rows.data() + (size_t)row * krcontract::kRowSize + at;
  return std::string(p, strnlen(p, (size_t)n));
}

class ContractBoardTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "ContractBoard\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, KR_Init());
    CLadderStandIn::Made() = 0;
    g_serverThere = true;
  }
  void TearDown() override {
    KR_BindQueryKitLayers();
    KrTradeWindowTest::TearDown();
  }

  CKRDialog_CallContractDisplay* Open() {
    RECT rc = {0, 0, 0, 0};
    if (KR_ActivaWnd(0, 50000, 50007, rc) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 50000, 50007, w) != 0) return nullptr;
    return dynamic_cast<CKRDialog_CallContractDisplay*>(w);
  }
  // Opens the window and waits for the peer's contracts. Null on failure.
  CKRWnd_ContractDisplay* OpenWithRows() {
    CKRDialog_CallContractDisplay* dlg = Open();
    if (!dlg) return nullptr;
    CKRWnd_ContractDisplay* pane = &dlg->Pane();
    if (!PumpUntil([&] { return pane->ContractCount() == kPeerContracts && pane->List().GetListItems() > 0; },
                   20000))
      return nullptr;
    return pane;
  }
  // Chooses an item of a filter list as the mouse would: the selection, then its change notice.
  static void Choose(CKRWnd_ContractDisplay* pane, int list, int item) {
    CKRComboBox& c = pane->FilterBar().List(list);
    c.SetCurSel(item);
    pane->FilterBar().SendMessage(WM_COMMAND, MAKEWPARAM(krcontract::kFirstListId + list, CBN_SELCHANGE),
                                  (LPARAM)c.m_hWnd);
  }
  static int ItemOf(CKRComboBox& c, const char* text) { return c.FindStringExact(-1, text); }
  static std::vector<char> Shown(CKRWnd_ContractDisplay* pane) {
    char* rows = nullptr;
    int n = 0;
    pane->List().GetListDataPiont(rows, n);
    return rows && n > 0 ? std::vector<char>(rows, rows + (size_t)n * krcontract::kRowSize) : std::vector<char>();
  }
  static int RowOfCode(CKRWnd_ContractDisplay* pane, const std::string& code) {
    CKR_ListQueryTrade& list = pane->List();
    for (int i = 0; i < list.GetListItems(); ++i)
      if (std::string((LPCSTR)list.GetCellText(i, 1)) == code) return i;
    return -1;
  }
};

TEST_F(ContractBoardTest, ListsThePeersContractsWithBasicInformationAndFiltersThem) {
  CKRDialog_CallContractDisplay* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CRect wr;
  dlg->GetWindowRect(&wr);
  EXPECT_EQ(CRect(0, 0, 1042, 294), wr);
  MINMAXINFO mmi = {};
  dlg->SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  EXPECT_EQ(CPoint(600, 200), CPoint(mmi.ptMinTrackSize));
  CKRWnd_ContractDisplay* pane = &dlg->Pane();
  ASSERT_TRUE(PumpUntil([&] { return pane->ContractCount() == kPeerContracts; }, 20000));
  CKR_ListQueryTrade& list = pane->List();
  EXPECT_EQ(kPeerContracts, list.GetListItems());
  EXPECT_TRUE(list.IsContractEdition());
  EXPECT_EQ(8, list.GetPaneKind());

  // Contract 10000001, the first call of 510050's January expiry: its last trade day, delivery day and unit
  // are the basic information's (the trade server's own row says 20270127 and 20270128).
  const int row = RowOfCode(pane, "10000001");
  ASSERT_GE(row, 0);
  EXPECT_EQ("认购", std::string(list.GetCellText(row, 5)));
  EXPECT_EQ("10000", std::string(list.GetCellText(row, 6)));
  EXPECT_EQ("2027年1月1日", std::string(list.GetCellText(row, 7)));
  EXPECT_EQ("2027年1月27日", std::string(list.GetCellText(row, 8)));
  EXPECT_EQ("2027年1月27日", std::string(list.GetCellText(row, 9)));
  EXPECT_EQ("2027年1月27日", std::string(list.GetCellText(row, 10)));
  // The timer only re-arms itself once rows are held.
  EXPECT_TRUE(PumpUntil([&] { return pane->TimerPeriod() == 600000; }, 5000));

  // The lists are worked by the mouse: a key-down reaches none of them, and Enter or Escape leaves the bar.
  CKRDialog_ContractFilter& bar = pane->FilterBar();
  for (int i = 0; i < 4; ++i) {
    MSG key = {bar.List(i).m_hWnd, WM_KEYDOWN, VK_DOWN, 0};
    bar.List(i).PreTranslateMessage(&key);
    EXPECT_EQ(0u, key.wParam) << i;
  }
  MSG enter = {bar.List(0).m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
  EXPECT_TRUE(bar.PreTranslateMessage(&enter));

  // Choosing an underlying resets the lists after it and keeps only its contracts.
  ASSERT_EQ(3, bar.List(0).GetCount());  // 全部 and the two underlyings
  Choose(pane, 1, 2);
  Choose(pane, 3, 1);
  Choose(pane, 0, 1);
  CString underlying;
  bar.List(0).GetLBText(1, underlying);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(0, bar.List(i).GetCurSel()) << i;
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 72; }, 5000));
  std::vector<char> shown = Shown(pane);
  for (int i = 0; i < 72; ++i) EXPECT_EQ(std::string(underlying), Field(shown, i, krcontract::kUnderlyingAt, 24));

  // "认购" then keeps only the calls of that underlying.
  Choose(pane, 1, 1);
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 36; }, 5000));
  shown = Shown(pane);
  for (int i = 0; i < 36; ++i) EXPECT_EQ('0', shown[(size_t)i * krcontract::kRowSize + krcontract::kCallPutAt]);

  // The adjusted contract (letter 'A') passes the adjustment filter, alone: a put, so "全部" first.
  Choose(pane, 0, 0);
  const int adjusted = ItemOf(bar.List(2), "A");
  ASSERT_GT(adjusted, 0);
  Choose(pane, 2, adjusted);
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 1; }, 5000));
  shown = Shown(pane);
  EXPECT_EQ('A', shown[krcontract::kFlagAt]);
  EXPECT_EQ('1', shown[krcontract::kCallPutAt]);

  // The month list narrows by the exact month.
  Choose(pane, 0, 0);
  Choose(pane, 3, ItemOf(bar.List(3), "2702"));
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 36; }, 5000));
  // "认沽" resets the month: every put.
  Choose(pane, 1, 2);
  EXPECT_EQ(0, bar.List(3).GetCurSel());
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() == 72; }, 5000));
  PumpFor(100);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(dlg->m_hWnd, ShotPath("contractboard_list.png").c_str()));
}

TEST_F(ContractBoardTest, MenuRefreshesWithFiltersResetAndCopiesTheList) {
  CKRWnd_ContractDisplay* pane = OpenWithRows();
  ASSERT_NE(nullptr, pane);
  CKR_ListQueryTrade& list = pane->List();
  CKRDialog_ContractFilter& bar = pane->FilterBar();

  // The real menu on screen, owner-drawn in the query look; the right press selects no row.
  ASSERT_EQ(-1, list.GetNextItem(-1, LVNI_SELECTED));
  bool shown = WithOpenMenu(
      list.m_hWnd, [&] { list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 40)); },
      [&](HWND menu) {
        EXPECT_TRUE(SaveScreenshot(menu, ShotPath("contractboard_menu.png").c_str(), false));
        HMENU h = (HMENU)::SendMessageA(menu, 0x01E1 /* MN_GETHMENU */, 0, 0);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(2, ::GetMenuItemCount(h));
        EXPECT_EQ(32500u, ::GetMenuItemID(h, 0));
        EXPECT_EQ(32501u, ::GetMenuItemID(h, 1));
        EXPECT_TRUE(::GetMenuState(h, 0, MF_BYPOSITION) & MF_OWNERDRAW);
      });
  EXPECT_TRUE(shown);
  EXPECT_EQ(-1, list.GetNextItem(-1, LVNI_SELECTED));

  // "刷新" asks again; its answer resets the filter lists and shows every contract although one was chosen.
  Choose(pane, 0, 1);
  Choose(pane, 2, 1);
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() < kPeerContracts; }, 5000));
  const int requests = pane->RequestsSent(), answers = pane->AnswersShown();
  AnswerMenu(32501);
  RightClick(list.m_hWnd, 200, 40);
  ASSERT_TRUE(PumpUntil([&] { return pane->AnswersShown() > answers; }, 15000));
  EXPECT_EQ(requests + 1, pane->RequestsSent());
  EXPECT_EQ(kPeerContracts, list.GetListItems());
  for (int i : {0, 2, 3}) EXPECT_EQ(0, bar.List(i).GetCurSel()) << i;
  EXPECT_EQ(3, bar.List(0).GetCount());

  // "复制": the titles, then every row's cell texts, each followed by a tab, lines ended by CR LF.
  ClearCaught();
  AnswerMenu(32500);
  RightClick(list.m_hWnd, 200, 40);
  ASSERT_TRUE(PumpUntil([&] { return !ClipboardTexts().empty(); }, 5000));
  const std::string text = ClipboardTexts().back();
  EXPECT_EQ(0u, text.find("序\t合约编码\t合约代码\t合约名称\t标的证券\t合约性质\t合约单位\t最后交易日\t到期日\t行权日\t"
                          "行权交割日\t\r\n"));
  EXPECT_EQ((size_t)kPeerContracts + 1, (size_t)std::count(text.begin(), text.end(), '\n'));
  const int row = RowOfCode(pane, "10000002");
  ASSERT_GE(row, 0);
  std::string line;
  for (int c = 0; c < 11; ++c) line += std::string(list.GetCellText(row, c)) + "\t";
  EXPECT_NE(std::string::npos, line.find("\t10000002\t510050P2701M"));
  EXPECT_NE(std::string::npos, line.find("\t认沽\t10000\t2027年1月1日\t2027年1月27日\t2027年1月27日\t2027年1月27日\t"));
  EXPECT_NE(std::string::npos, text.find("\r\n" + line + "\r\n"));
}

TEST_F(ContractBoardTest, DoubleClickHandsTheContractToTheWindowUnderTheLaddersKey) {
  ASSERT_EQ(0, KR_RegistWndInfo(40000, 40001, 2, "极速交易", "极速交易", ::GetModuleHandleA(nullptr),
                                RUNTIME_CLASS(CLadderStandIn), nullptr));
  CKRWnd_ContractDisplay* pane = OpenWithRows();
  ASSERT_NE(nullptr, pane);
  CKR_ListQueryTrade& list = pane->List();
  CRect client;
  pane->GetClientRect(&client);
  pane->ClientToScreen(&client);

  // Nothing selected: nothing opens.
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 40));
  EXPECT_EQ(0, CLadderStandIn::Made());

  auto doubleClick = [&](int row) {
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.EnsureVisible(row, FALSE);
    CRect rc;
    list.GetItemRect(row, &rc, LVIR_BOUNDS);
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(rc.left + 100, rc.CenterPoint().y));
    return std::string(list.GetCellText(row, 2));
  };
  const std::string first = doubleClick(1);
  ASSERT_EQ(1, CLadderStandIn::Made());
  CObject* w = nullptr;
  ASSERT_EQ(0, KR_GetWnd(12580, 40000, 40001, w));
  CLadderStandIn* ladder = dynamic_cast<CLadderStandIn*>(w);
  ASSERT_NE(nullptr, ladder);
  ASSERT_EQ(std::vector<std::string>{first}, ladder->codes);
  EXPECT_EQ(CPoint(client.left + 20, client.top), ladder->places[0]);

  // A second double click reuses the same instance and switches it to the other contract.
  const std::string second = doubleClick(5);
  EXPECT_NE(first, second);
  EXPECT_EQ(1, CLadderStandIn::Made());
  EXPECT_EQ((std::vector<std::string>{first, second}), ladder->codes);
}

// After a lost link and a new login on a new server, "刷新" asks the new server, and again while its answer has
// no rows: the list comes back.
TEST_F(ContractBoardTest, AfterANewLoginOnANewServerTheRefreshedListComesBack) {
  CKRWnd_ContractDisplay* pane = OpenWithRows();
  ASSERT_NE(nullptr, pane);
  CKR_ListQueryTrade& list = pane->List();
  ASSERT_TRUE(PumpUntil([&] { return pane->TimerPeriod() == 600000; }, 5000));  // the rows held: no more asking
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  const long asked = peer_.CountOf(140122);
  const int answers = pane->AnswersShown();
  AnswerMenu(32501);
  RightClick(list.m_hWnd, 200, 40);
  EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140122) > asked; }, 15000)) << "the refresh reached no server";
  EXPECT_TRUE(PumpUntil(
      [&] {
        return pane->AnswersShown() > answers && pane->ContractCount() == kPeerContracts &&
               list.GetListItems() == kPeerContracts;
      },
      15000))
      << pane->AnswersShown() - answers << " answers, " << list.GetListItems() << " rows shown";
}

TEST_F(ContractBoardTest, WithoutTheOptionServerNothingIsSentUntilTheServerIsThere) {
  g_serverThere = false;
  KR_BindQueryKit({&FindServerWhenThere, &KrQueryKitFirstDefaultParam});
  CKRDialog_CallContractDisplay* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_ContractDisplay* pane = &dlg->Pane();
  ASSERT_TRUE(PumpUntil([&] { return pane->TimerTicks() >= 2; }, 10000));
  EXPECT_EQ(0, pane->RequestsSent());
  EXPECT_EQ(0, pane->ContractCount());
  EXPECT_EQ(1000, pane->TimerPeriod());

  g_serverThere = true;
  ASSERT_TRUE(PumpUntil([&] { return pane->ContractCount() == kPeerContracts; }, 15000));
  EXPECT_EQ(1, pane->RequestsSent());
  EXPECT_TRUE(PumpUntil([&] { return pane->TimerPeriod() == 600000; }, 5000));
}

}  // namespace
