// The window "组合保证金" opened by its key through the hub against the test peer (the option account holds a
// long call at a lower and a short call at a higher exercise price of one expiry, another short call whose
// underlying the stock part holds, and one combination made in the set-up): the strategy list from 140513, a
// shortcut link's pair dialog filling the order box, a combination the peer then holds once, a split from a
// double click on the strategy position, a covered conversion, the refusals before anything reaches the peer
// and a refusal of the peer shown in red with the failure sound. Screenshots of the filled window and the
// pair dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KrAccountServiceLayers.h"
#include "KrComboMarginDesk.h"
#include "KrFieldWalkTest.h"
#include "KrLayoutFault.h"
#include "KrNumberEntryTest.h"
#include "KrAfxPlace.h"
#include "KrPainted.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "SettingsVault.h"

namespace {

const char kAccount[] = "10000003";
const char kLong[] = "10000007";     // call, long 5
const char kShort[] = "10000011";    // call two strikes higher, short 5
const char kCovered[] = "10000013";  // call, short 3; the stock part holds its underlying

class ComboMarginWindowTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "ComboMarginDesk\n"; }
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    SetHoldings(cfg, kAccount, {{"10000007", '0', 5, 1000}, {"10000011", '1', 5, 900}, {"10000013", '1', 3, 800}});
  }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    KR_BindAccountServiceKit();  // as the library's application does once the hub loads it
    KR_GetDefaultParam(savedParams_, savedCount_, 0);
    KR_struDefaultParam d;
    std::memset(&d, 0, sizeof d);
    d.soundOnFail = 1;
    std::strcpy(d.soundFailFile, "fail.wav");
    d.soundOnAccept = 1;
    std::strcpy(d.soundAcceptFile, "ok.wav");
    KR_SetDefaultParam(&d, 1);
    ASSERT_TRUE(CombineAtThePeer()) << "the set-up's combination";
  }
  void TearDown() override {
    if (savedParams_) KR_SetDefaultParam(savedParams_, savedCount_);
    delete[] static_cast<char*>(savedParams_);
    if (sender_.m_hWnd) sender_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }

  // One call bull spread of 2 made at the peer through the trade pipe.
  bool CombineAtThePeer() {
    CString cls = AfxRegisterWndClass(0);
    if (!sender_.CreateEx(0, cls, "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0)) return false;
    CKR_ServiceAccount account(krservice::kOptionTradeType);
    if (!PumpUntil([&] { return account.Rebind() && account.HolderRow(12); }, 10000)) return false;
    CKROptionReqFun0509 r;
    std::memset(&r, 0, sizeof r);
    char common[krservice::kCommonSize];
    account.CommonBlock(common);
    r.nMarket = 12;
    krcombo::FillAccountFields(r, common, account.HolderRow(12));
    std::strcpy(r.szStrategyCode, "CNSJC");
    std::strcpy(r.szLegContract[0], kLong);
    std::strcpy(r.szLegContract[1], kShort);
    r.cLegSide[1] = 1;
    r.llOrderQty = 2;
    krcombo::FinishOrderRow(r, krcombo::kWayCombine);
    if (!KrServiceSend(sender_.m_hWnd, 140509, account.ServerId(), &r, sizeof r)) return false;
    return PumpUntil([&] { return Books().combos.size() == 1; }, 10000);
  }
  KR_PeerServiceBooks Books() {
    KR_PeerServiceBooks b;
    peer_.ReadServices(kAccount, &b);
    return b;
  }
  long long Held(const char* code, char side) {
    KR_PeerBooks b;
    if (!peer_.ReadBooks(kAccount, &b)) return -1;
    for (const KR_PeerPositionInfo& p : b.positions)
      if (p.code == code && p.side == side) return p.total;
    return 0;
  }
  // The last 140509 row the peer logged.
  static CKROptionReqFun0509 LastOrderRow() {
    CKROptionReqFun0509 r;
    std::memset(&r, 0, sizeof r);
    const int n = KR_PeerTradeRequestCount(140509);
    if (n > 0) KR_PeerGetTradeRequest(140509, n - 1, nullptr, reinterpret_cast<char*>(&r), sizeof r);
    return r;
  }

  CKR_CombineMarginDlg* Open() {
    EXPECT_EQ(0, KR_Init());
    RECT rc = {10, 10, 0, 0};
    if (KR_ActivaWnd(0, 40000, 40015, rc) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 40015, w) != 0) return nullptr;
    return dynamic_cast<CKR_CombineMarginDlg*>(w);
  }
  // Opened, with the strategy list from the peer and the positions in the pane.
  CKR_CombineMarginDlg* OpenReady() {
    CKR_CombineMarginDlg* w = Open();
    if (!w) return nullptr;
    CKR_TradeOrderBox& box = w->OrderBox();
    EXPECT_TRUE(PumpUntil([&] { return box.StrategyList().GetCount() == 8; }, 10000)) << "the strategy list";
    EXPECT_TRUE(PumpUntil([&] { return w->HoldPane().Holds().size() == 3u; }, 10000)) << "the positions";
    return w;
  }

  static std::string Text(CWnd& w, UINT id) { return std::string((LPCSTR)TextOf(::GetDlgItem(w.m_hWnd, id))); }
  static std::string Code(CKR_TradeOrderBox& box, int leg) { return Text(box, krcombo::kLegCodeIds[leg]); }
  static std::string Strategy(CKR_TradeOrderBox& box) {
    CString t;
    const int sel = box.StrategyList().GetCurSel();
    if (sel >= 0) box.StrategyList().GetLBText(sel, t);
    return (LPCSTR)t;
  }
  // A real double click on a row of a list.
  static void DoubleClick(CListCtrl& list, int row) {
    CRect rc;
    list.GetItemRect(row, &rc, LVIR_BOUNDS);
    const LPARAM at = MAKELPARAM(rc.left + 40, rc.top + rc.Height() / 2);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
  }
  // A click on a shortcut link, as the link tells the box.
  static void ClickLink(CKR_TradeOrderBox& box, UINT id) {
    NMHDR nm = {};
    nm.hwndFrom = ::GetDlgItem(box.m_hWnd, id);
    nm.idFrom = id;
    nm.code = NM_CLICK;
    box.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
  }
  // The pair dialog answered by a double click on the row whose column shows code; the dialog's screenshot
  // under shot when given; with sizes, the dialog is first made far smaller than it goes and then larger.
  void PickPair(int column, const char* code, const char* shot = nullptr, bool sortFirst = false, bool sizes = false) {
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([=](CWnd* w) {
      auto* dlg = dynamic_cast<CKR_CombinedGroupDlg*>(w);
      ASSERT_NE(nullptr, dlg);
      CKR_ComboListCtrl& list = dlg->List();
      if (sizes) CheckPairSizes(*dlg);
      int row = -1;
      for (int r = 0; r < list.GetListItems(); ++r)
        if (std::string((LPCSTR)list.GetCellText(r, column)) == code) row = r;
      ASSERT_GE(row, 0) << code;
      if (sortFirst) {
        // Sorted by the header until the pair sits in another row than the caller's index: the pair taken
        // is the one the clicked row shows.
        for (int click = 0; click < 2 && row == 0; ++click) {
          NMLISTVIEW nm = {};
          nm.hdr.hwndFrom = list.m_hWnd;
          nm.hdr.idFrom = 1;
          nm.hdr.code = LVN_COLUMNCLICK;
          nm.iItem = -1;
          nm.iSubItem = column;
          dlg->SendMessage(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&nm));
          for (int r = 0; r < list.GetListItems(); ++r)
            if (std::string((LPCSTR)list.GetCellText(r, column)) == code) row = r;
        }
        EXPECT_EQ(column, list.GetSortColumn());
        EXPECT_NE(0, row) << "the sort moved the pair";
      }
      if (shot) SaveScreenshot(dlg->m_hWnd, ShotPath(shot).c_str());
      DoubleClick(list, list.GetListItems());  // below the last row: the dialog stays
      EXPECT_TRUE(::IsWindowVisible(dlg->m_hWnd));
      DoubleClick(list, row);
    });
  }
  // The pair dialog held to its least size from outside, and its list over its client a pixel in from each edge
  // at every size it takes: at the least, larger, and as a second resize leaves it.
  static void CheckPairSizes(CKR_CombinedGroupDlg& dlg) {
    const HWND h = dlg.m_hWnd;
    const CSize least = KrLeastSizeOf(h);
    EXPECT_GT(least.cx, 200);
    EXPECT_GT(least.cy, 100);
    for (const CSize asked : {CSize(90, 50), CSize(least.cx + 150, least.cy + 90), CSize(least.cx + 40, least.cy + 10)}) {
      ::SetWindowPos(h, nullptr, 0, 0, asked.cx, asked.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      CRect wr, client;
      ::GetWindowRect(h, &wr);
      ::GetClientRect(h, &client);
      EXPECT_EQ(CSize(std::max(asked.cx, least.cx), std::max(asked.cy, least.cy)), wr.Size());
      EXPECT_EQ("", KrLayoutFault(h, 0)) << wr.Width() << "x" << wr.Height();
      client.DeflateRect(1, 1);
      EXPECT_EQ(client, KrInParent(h, dlg.List().m_hWnd)) << wr.Width() << "x" << wr.Height();
    }
  }
  bool StatusIs(CKR_CombineMarginDlg& w, const std::string& text, int colour) {
    return PumpUntil([&] { return Text(w.OrderBox(), KR_IDC_CM_STATUS) == text && w.OrderBox().StatusColour() == colour; },
                     10000);
  }
  bool Sounded(const char* file) {
    return PumpUntil([&] {
      for (const std::string& s : Sounds())
        if (s == file) return true;
      return false;
    }, 5000);
  }
  bool BoxCleared(CKR_TradeOrderBox& box) {
    for (int leg = 0; leg < 4; ++leg)
      if (!Code(box, leg).empty() || box.TypeList(leg).GetCurSel() != 0) return false;
    return Text(box, KR_IDC_CM_QUANTITY).empty() && box.StrategyList().GetCurSel() == 0;
  }

  CWnd sender_;
  void* savedParams_ = nullptr;
  int savedCount_ = 0;
};

TEST_F(ComboMarginWindowTest, CombinesSplitsAndConvertsAtThePeer) {
  CKR_CombineMarginDlg* w = OpenReady();
  ASSERT_NE(nullptr, w);
  CKR_TradeOrderBox& box = w->OrderBox();
  EXPECT_EQ(1, box.StrategyList().GetCurSel()) << "entry 1 after the strategy answer";
  EXPECT_EQ(7, w->StrategyCount());
  EXPECT_EQ("", Text(box, KR_IDC_CM_STATUS)) << "the window's own query as it opens says nothing when it succeeds";
  EXPECT_EQ(3, w->Strip().GetPageCount());
  EXPECT_EQ(0, w->Strip().GetActiveIndex());
  EXPECT_EQ(1, peer_.CountOf(140513)) << "the strategy codes are asked for once";

  // "认购牛市价差": the pair dialog, the legs and quantity from the chosen pair.
  PickPair(3, kShort, "combo_margin_pairs.png", true);
  ClickLink(box, KR_IDC_CM_LINK_FIRST);
  ASSERT_TRUE(PumpUntil([&] { return Code(box, 1) == kShort; }, 10000));
  EXPECT_EQ(kLong, Code(box, 0));
  EXPECT_EQ(1, box.TypeList(0).GetCurSel()) << "权利";
  EXPECT_EQ(2, box.TypeList(1).GetCurSel()) << "义务";
  EXPECT_EQ(12, box.LegExchange(0));
  const krhold::HoldRow* longRow = w->HoldPane().FindHoldRow(kLong, 12, '0');
  const krhold::HoldRow* shortRow = w->HoldPane().FindHoldRow(kShort, 12, '1');
  ASSERT_TRUE(longRow && shortRow);
  EXPECT_EQ(std::to_string(std::min(longRow->llAvailable, shortRow->llAvailable)), Text(box, KR_IDC_CM_QUANTITY))
      << "the quantity the pair can combine";
  EXPECT_EQ("CNSJC  认购牛市价差策略", Strategy(box));
  CKRDCM_struOptionMarketCode longCode;
  ASSERT_TRUE(OptionCodeRow(kLong, &longCode));
  EXPECT_EQ(std::string(longCode.szName, strnlen(longCode.szName, sizeof longCode.szName)), Text(box, 11007));
  PumpFor(100);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(w->m_hWnd, ShotPath("combo_margin_window.png").c_str()));

  // "组合策略": the peer holds the combination once.
  box.SetDlgItemText(KR_IDC_CM_QUANTITY, "2");
  const int orders = KR_PeerTradeRequestCount(140509);
  ClickButton(::GetDlgItem(box.m_hWnd, KR_IDC_CM_COMBINE));
  ASSERT_TRUE(StatusIs(*w, "组合保证金委托成功,合约号1:10000007,合约号2:10000011,下单方式为:组合策略!", krcombo::kColourBlack))
      << Text(box, KR_IDC_CM_STATUS);
  EXPECT_EQ(orders + 1, KR_PeerTradeRequestCount(140509));
  ASSERT_EQ(2u, Books().combos.size());
  EXPECT_EQ(2, Books().combos[1].quantity);
  EXPECT_EQ("CNSJC", Books().combos[1].strategy);
  const CKROptionReqFun0509 sent = LastOrderRow();
  EXPECT_EQ('H', sent.cDirection);
  EXPECT_EQ(0, sent.cLegSide[0]);
  EXPECT_EQ(1, sent.cLegSide[1]);
  CKR_ServiceAccount account(krservice::kOptionTradeType);
  ASSERT_TRUE(account.Bind() && account.HolderRow(12));
  EXPECT_EQ(krservice::HolderCode(account.HolderRow(12)), sent.szShareholderAccount) << "exchange 12's shareholder";
  EXPECT_EQ(12, sent.nMarket);
  EXPECT_TRUE(BoxCleared(box));
  EXPECT_TRUE(Sounded("ok.wav"));
  EXPECT_TRUE(PumpUntil([&] { return w->StrategyHoldPane().List().GetListItems() == 2; }, 10000)) << "refreshed";
  EXPECT_TRUE(PumpUntil([&] { return w->StrategyOrderPane().List().GetListItems() == 2; }, 10000)) << "refreshed";
  const std::vector<std::string> logged = LogTexts(40015);
  EXPECT_TRUE(std::find(logged.begin(), logged.end(),
                        "组合保证金委托成功,合约号1:10000007,合约号2:10000011,下单方式为:组合策略!") != logged.end());

  // A double click on the strategy position fills the split; "拆分策略" gives one back at the peer.
  w->Strip().SetActivePage(1);
  CKR_ComboListCtrl& positions = w->StrategyHoldPane().List();
  DoubleClick(positions, 0);
  ASSERT_TRUE(PumpUntil([&] { return Code(box, 0) == kLong; }, 5000));
  const CKROptionAnsFun0510* shown = reinterpret_cast<const CKROptionAnsFun0510*>(positions.DisplayedRecord(0));
  ASSERT_NE(nullptr, shown);
  const std::string id = shown->szCombinationId;
  const long long before = shown->llPositionQty;
  EXPECT_EQ(std::to_string(before), Text(box, KR_IDC_CM_QUANTITY));
  EXPECT_EQ(kShort, Code(box, 1));
  EXPECT_EQ(2, box.TypeList(1).GetCurSel());
  EXPECT_EQ("CNSJC  认购牛市价差策略", Strategy(box));
  box.SetDlgItemText(KR_IDC_CM_QUANTITY, "1");
  ClickButton(::GetDlgItem(box.m_hWnd, KR_IDC_CM_SPLIT));
  ASSERT_TRUE(StatusIs(*w, "组合保证金委托成功,合约号1:10000007,合约号2:10000011,下单方式为:拆分策略!", krcombo::kColourBlack))
      << Text(box, KR_IDC_CM_STATUS);
  const CKROptionReqFun0509 split = LastOrderRow();
  EXPECT_EQ('F', split.cDirection);
  EXPECT_EQ(id, split.szCombinationId);
  EXPECT_EQ(1, split.llOrderQty);
  long long left = -1;
  for (const KR_PeerComboInfo& c : Books().combos)
    if (c.id == id) left = c.quantity;
  EXPECT_EQ(before - 1, left);

  // "卖开转备兑" then "转备兑": the short call becomes covered at the peer.
  w->Strip().SetActivePage(0);
  PickPair(1, kCovered, nullptr, false, true);
  ClickLink(box, KR_IDC_CM_LINK_LAST);
  ASSERT_TRUE(PumpUntil([&] { return Code(box, 0) == kCovered; }, 10000));
  EXPECT_EQ("", Code(box, 1));
  EXPECT_EQ(2, box.TypeList(0).GetCurSel());
  EXPECT_EQ("3", Text(box, KR_IDC_CM_QUANTITY));
  EXPECT_EQ("ZBD  卖开转备兑策略", Strategy(box));
  box.SetDlgItemText(KR_IDC_CM_QUANTITY, "2");
  ClickButton(::GetDlgItem(box.m_hWnd, KR_IDC_CM_COVERED));
  ASSERT_TRUE(StatusIs(*w, "组合保证金委托成功,合约号1:10000013,下单方式为:转备兑!", krcombo::kColourBlack))
      << Text(box, KR_IDC_CM_STATUS);
  EXPECT_EQ(2, Held(kCovered, '2'));
  EXPECT_EQ(1, Held(kCovered, '1'));
  const CKROptionReqFun0509 covered = LastOrderRow();
  EXPECT_STREQ("ZBD", covered.szStrategyCode);
  EXPECT_EQ('1', covered.cCoveredConversion);
  EXPECT_EQ(1, covered.cLegSide[0]);
  EXPECT_EQ(1, peer_.CountOf(140513));
}

TEST_F(ComboMarginWindowTest, RefusalsBeforeSendingAndAtThePeer) {
  CKR_CombineMarginDlg* w = OpenReady();
  ASSERT_NE(nullptr, w);
  CKR_TradeOrderBox& box = w->OrderBox();
  const int orders = KR_PeerTradeRequestCount(140509);
  struct Case {
    const char* name;
    const char* legs[2];
    int exchanges[2];
    char kinds[2];
    const char* quantity;
    int strategyEntry;
    const char* told;
  } cases[] = {
      {"no strategy", {kLong, kShort}, {12, 12}, {'0', '1'}, "1", 0, "请填写策略代码!"},
      {"too few legs", {kLong, ""}, {12, 12}, {'0', 0}, "1", 1, "至少填写2个合约!"},
      {"two exchanges", {kLong, kShort}, {12, 11}, {'0', '1'}, "1", 1, "合约市场类型不一致!"},
      {"not held", {kLong, "10000009"}, {12, 12}, {'0', '1'}, "1", 1, "无该持仓品种，请重新输入!"},
      {"blank position type", {kLong, kShort}, {12, 12}, {'0', ' '}, "1", 1, "无该持仓品种，请重新输入!"},
      {"no quantity", {kLong, kShort}, {12, 12}, {'0', '1'}, "", 1, "请填写委托数量!"},
  };
  for (const Case& c : cases) {
    for (int leg = 0; leg < 2; ++leg) box.SetLeg(c.legs[leg], "", c.exchanges[leg], leg, krcombo::kKeepQuantity, c.kinds[leg]);
    box.SetDlgItemText(KR_IDC_CM_QUANTITY, c.quantity);
    box.StrategyList().SetCurSel(c.strategyEntry);
    const size_t told = ModalLog().size();
    AnswerMessageBox("提示", IDOK);
    ClickButton(::GetDlgItem(box.m_hWnd, KR_IDC_CM_COMBINE));
    ASSERT_EQ(told + 1, ModalLog().size()) << c.name;
    EXPECT_EQ(c.told, ModalLog().back().text) << c.name;
  }
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind an order that must not come";
  EXPECT_EQ(orders, KR_PeerTradeRequestCount(140509)) << "nothing reached the peer";

  // A picked code that is not held: told, the leg and the quantity emptied.
  box.SetLeg(kLong, "", 12, 0, 4, '0');
  AnswerMessageBox("提示", IDOK);
  w->SendMessage(WM_KRCM_PICK_EXCHANGE, 12);
  w->SendMessage(WM_KRCM_CODE_PICKED, 0, reinterpret_cast<LPARAM>("10000009"));
  EXPECT_EQ("无该持仓品种，请重新输入!", ModalLog().back().text);
  EXPECT_EQ("", Code(box, 0));
  EXPECT_EQ("", Text(box, KR_IDC_CM_QUANTITY));
  // A held one fills the leg and leaves the quantity.
  box.SetDlgItemText(KR_IDC_CM_QUANTITY, "6");
  w->SendMessage(WM_KRCM_CODE_PICKED, 1, reinterpret_cast<LPARAM>(kShort));
  EXPECT_EQ(kShort, Code(box, 1));
  EXPECT_EQ(2, box.TypeList(1).GetCurSel());
  EXPECT_EQ("6", Text(box, KR_IDC_CM_QUANTITY));

  // A click into leg 2 makes it the active leg.
  EXPECT_EQ(0, box.ActiveLeg());
  ::PostMessageA(::GetDlgItem(box.m_hWnd, krcombo::kLegNameIds[1]), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  ::PostMessageA(::GetDlgItem(box.m_hWnd, krcombo::kLegNameIds[1]), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_TRUE(PumpUntil([&] { return box.ActiveLeg() == 1; }, 3000));

  // The peer refuses more than the legs hold: its reason in red, the failure sound, the box cleared.
  box.SetLeg(kLong, "", 12, 0, 99, '0');
  box.SelectStrategy("认购牛市价差");
  ClickButton(::GetDlgItem(box.m_hWnd, KR_IDC_CM_COMBINE));
  ASSERT_TRUE(StatusIs(*w, "下单失败，失败原因：合约腿可用数量不足!", krcombo::kColourRed)) << Text(box, KR_IDC_CM_STATUS);
  EXPECT_EQ(orders + 1, KR_PeerTradeRequestCount(140509));
  EXPECT_TRUE(Sounded("fail.wav"));
  EXPECT_TRUE(BoxCleared(box));
  EXPECT_EQ(1u, Books().combos.size()) << "nothing combined";
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(w->m_hWnd, ShotPath("combo_margin_refused.png").c_str());
}

// The quantity typed, pasted (Ctrl+V, Shift+Insert) or left in the field is taken whole or refused whole: the
// peer combines exactly what the field held, and a field that holds no whole number sends nothing.
TEST_F(ComboMarginWindowTest, TypedAndPastedQuantitiesCombineExactlyWhatTheFieldHolds) {
  CKR_CombineMarginDlg* w = OpenReady();
  ASSERT_NE(nullptr, w);
  CKR_TradeOrderBox& box = w->OrderBox();
  const struct Case {
    const char* entry;
    int how;             // KrEntryWay
    const char* field;   // what the field holds afterwards
    long long combined;  // 0: refused with the box, nothing sent
  } cases[] = {
      {"0.23456", kKrEntryCtrlV, "", 0},      {"1.5", kKrEntryShiftInsert, "", 0}, {"1,000", kKrEntryCtrlV, "", 0},
      {"-1", kKrEntryTyped, "1", 1},          {"1234567890", kKrEntryShiftInsert, "", 0},  // over the 9 characters
      {"1.5", kKrEntryLeft, "1.5", 0},        {"1,000", kKrEntryLeft, "1,000", 0},         {"1", kKrEntryCtrlV, "1", 1},
  };
  size_t combos = Books().combos.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + KrEntryWayName(c.how));
    box.SetLeg(kLong, "", 12, 0, krcombo::kKeepQuantity, '0');
    box.SetLeg(kShort, "", 12, 1, krcombo::kKeepQuantity, '1');
    box.SelectStrategy("认购牛市价差");
    ASSERT_TRUE(KrEnterNumber(box.GetDlgItem(KR_IDC_CM_QUANTITY), c.entry, c.how, c.field))
        << "field '" << Text(box, KR_IDC_CM_QUANTITY) << "'";
    const int orders = KR_PeerTradeRequestCount(140509);
    if (c.combined == 0) {
      const size_t told = ModalLog().size();
      AnswerMessageBox("提示", IDOK);
      ClickButton(::GetDlgItem(box.m_hWnd, KR_IDC_CM_COMBINE));
      ASSERT_EQ(told + 1, ModalLog().size());
      EXPECT_EQ("请填写委托数量!", ModalLog().back().text);
      ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind an order that must not come";
      EXPECT_EQ(orders, KR_PeerTradeRequestCount(140509));
      continue;
    }
    ClickButton(::GetDlgItem(box.m_hWnd, KR_IDC_CM_COMBINE));
    ASSERT_TRUE(PumpUntil([&] { return Books().combos.size() == combos + 1; }, 10000)) << Text(box, KR_IDC_CM_STATUS);
    ++combos;
    EXPECT_EQ(orders + 1, KR_PeerTradeRequestCount(140509));
    EXPECT_EQ(c.combined, Books().combos.back().quantity);
    EXPECT_EQ(c.combined, LastOrderRow().llOrderQty);
    // The answer empties the box (and puts the focus in its first code) before the next case.
    ASSERT_TRUE(PumpUntil([&] { return BoxCleared(box); }, 10000));
  }
}

// A combination's answer that comes late empties the box for the next order only as the box was sent: a trader
// who went on to another window keeps that window in front with its focus, and one who has begun the next order
// in the box keeps what he typed and where he types. The answer used to empty the box and put the caret in the
// first leg whatever the trader did meanwhile: the window came back over the other one and the next quantity
// typed was gone.
TEST_F(ComboMarginWindowTest, ALateAnswerNeitherTakesTheFocusBackNorEmptiesTheNextOrderBegun) {
  CKR_CombineMarginDlg* w = OpenReady();
  ASSERT_NE(nullptr, w);
  CKR_TradeOrderBox& box = w->OrderBox();
  const HWND quantity = ::GetDlgItem(box.m_hWnd, KR_IDC_CM_QUANTITY);
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "其他窗口", WS_POPUP | WS_VISIBLE, 1300, 700, 200, 80, nullptr,
                             nullptr, nullptr));
  int answered = 0;
  // One combination of 1 sent with its answer held at the peer; the answer let go once `meanwhile` has run.
  auto sendHeld = [&](const std::function<void()>& meanwhile) {
    ASSERT_TRUE(BringToForeground(w->m_hWnd));
    box.SetLeg(kLong, "", 12, 0, krcombo::kKeepQuantity, '0');
    box.SetLeg(kShort, "", 12, 1, krcombo::kKeepQuantity, '1');
    box.SelectStrategy("认购牛市价差");
    box.SetDlgItemText(KR_IDC_CM_QUANTITY, "1");
    peer_.Hold(140509);
    const int orders = KR_PeerTradeRequestCount(140509);
    ClickButton(::GetDlgItem(box.m_hWnd, KR_IDC_CM_COMBINE));
    ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140509) == orders + 1; }, 10000));
    meanwhile();
    ASSERT_GT(peer_.Release(140509), 0);
    ++answered;
    ASSERT_TRUE(PumpUntil(
        [&] {
          int told = 0;
          for (const std::string& l : LogTexts(40015)) told += l.find("组合保证金委托成功") == 0;
          return told >= answered;
        },
        10000))
        << Text(box, KR_IDC_CM_STATUS);
    PumpFor(0);
  };

  // The trader went to another window.
  ASSERT_NO_FATAL_FAILURE(sendHeld([&] { ASSERT_TRUE(BringToForeground(other.m_hWnd)); }));
  EXPECT_EQ(other.m_hWnd, ::GetForegroundWindow()) << "the other window stays in front";
  EXPECT_FALSE(::IsChild(w->m_hWnd, ::GetFocus())) << "the focus stays out of the window";
  EXPECT_TRUE(BoxCleared(box)) << "the box sent is emptied for the next order";

  // The trader began the next order: the quantity typed by hand.
  ASSERT_NO_FATAL_FAILURE(sendHeld([&] {
    RECT rc;
    ::GetWindowRect(quantity, &rc);
    ASSERT_TRUE(SendClick({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == quantity; }, 3000));
    ASSERT_TRUE(TypeByHand(std::vector<Chord>{{0, VK_END}, {MOD_SHIFT, VK_HOME}, {0, VK_DELETE}}));
    ASSERT_TRUE(TypeByHand("2"));
  }));
  EXPECT_EQ(kLong, Code(box, 0)) << "the legs stay";
  EXPECT_EQ(kShort, Code(box, 1));
  EXPECT_EQ("2", Text(box, KR_IDC_CM_QUANTITY)) << "and the quantity typed";
  EXPECT_EQ(quantity, ::GetFocus()) << "and the caret where he types";
  other.DestroyWindow();
}

// A lost link and a new login on a new server end the server the window found when it opened: the strategy
// positions are listed from the new server and a split ordered from them goes to it, and the peer makes it.
TEST_F(ComboMarginWindowTest, AfterANewLoginOnANewServerASplitReachesThePeer) {
  CKR_CombineMarginDlg* w = OpenReady();
  ASSERT_NE(nullptr, w);
  CKR_TradeOrderBox& box = w->OrderBox();
  const int oldServer = id_;
  ASSERT_TRUE(KeepTheTradeLinkDown(id_));
  ASSERT_TRUE(LogInOnANewServer());
  ASSERT_NE(oldServer, id_);
  const long asked = peer_.CountOf(140510);
  w->Strip().SetActivePage(1);
  CKR_ComboListCtrl& positions = w->StrategyHoldPane().List();
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140510) > asked && positions.GetListItems() == 1; }, 10000))
      << "the strategy positions asked of the new server";
  DoubleClick(positions, 0);
  ASSERT_TRUE(PumpUntil([&] { return Code(box, 0) == kLong; }, 5000));
  const std::string id = reinterpret_cast<const CKROptionAnsFun0510*>(positions.DisplayedRecord(0))->szCombinationId;
  box.SetDlgItemText(KR_IDC_CM_QUANTITY, "1");
  ClickButton(::GetDlgItem(box.m_hWnd, KR_IDC_CM_SPLIT));
  ASSERT_TRUE(StatusIs(*w, "组合保证金委托成功,合约号1:10000007,合约号2:10000011,下单方式为:拆分策略!", krcombo::kColourBlack))
      << Text(box, KR_IDC_CM_STATUS);
  ASSERT_EQ(1u, Books().combos.size());
  EXPECT_EQ(id, Books().combos[0].id);
  EXPECT_EQ(1, Books().combos[0].quantity) << "one of the two split";
}

TEST_F(ComboMarginWindowTest, RefusedStrategyTableLeavesOnlyTheEmptyEntry) {
  peer_.FailNext(140513, -1, "无组合权限");
  CKR_CombineMarginDlg* w = Open();
  ASSERT_NE(nullptr, w);
  CKR_TradeOrderBox& box = w->OrderBox();
  ASSERT_TRUE(StatusIs(*w, "期权期权组合策略查询，失败原因：无组合权限!", krcombo::kColourRed)) << Text(box, KR_IDC_CM_STATUS);
  EXPECT_EQ(1, box.StrategyList().GetCount());
  EXPECT_EQ(0, w->StrategyCount());
  ASSERT_TRUE(PumpUntil([&] { return w->HoldPane().Holds().size() == 3u; }, 10000));
  box.SetLeg(kLong, "", 12, 0, 1, '0');
  box.SetLeg(kShort, "", 12, 1, krcombo::kKeepQuantity, '1');
  AnswerMessageBox("提示", IDOK);
  ClickButton(::GetDlgItem(box.m_hWnd, KR_IDC_CM_COMBINE));
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("请填写策略代码!", ModalLog().back().text);
  const std::vector<std::string> logged = LogTexts(40015);
  EXPECT_TRUE(std::find(logged.begin(), logged.end(), "期权期权组合策略查询，失败原因：无组合权限!") != logged.end());
}

// What the screen shows of a window's rectangle, one COLORREF-like value per pixel, row by row.
std::vector<DWORD> ScreenOf(HWND h, CRect* at) {
  ::GetWindowRect(h, at);
  std::vector<DWORD> pixels(size_t(at->Width()) * at->Height());
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = at->Width();
  bi.bmiHeader.biHeight = -at->Height();
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::BitBlt(mem, 0, 0, at->Width(), at->Height(), screen, at->left, at->top, SRCCOPY);
  ::GdiFlush();
  std::memcpy(pixels.data(), bits, pixels.size() * sizeof(DWORD));
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

// The window as it first shows on the screen it opens on is what it paints of its layout: once it has painted
// itself, a paint of the whole window over again (with nothing handled between, so no datum changes) leaves every
// pixel as it was. A part painted where a child stood before the window fitted itself to the screen (the order
// box's rows again below their place, its frame across the list's head) differs. The run registers it on a screen
// of 1366 x 768 as well as on the run's own.
TEST_F(ComboMarginWindowTest, FirstPaintShowsTheLayoutOnTheScreenItOpensOn) {
  // The program's bar across the top of the screen, and the window opened below it as the bar's menu opens it.
  CWnd bar;
  ASSERT_TRUE(bar.CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "bar",
                           WS_POPUP | WS_VISIBLE, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), 70, nullptr, nullptr, nullptr));
  AfxReserveScreenStrip(bar.m_hWnd, TRUE);
  EXPECT_EQ(0, KR_Init());
  ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40015, CRect(40, 98, 0, 0)));
  CKR_CombineMarginDlg* w = OpenReady();
  ASSERT_NE(nullptr, w);
  ASSERT_TRUE(PumpUntil([&] { return KrAllPainted(w->m_hWnd) && KrAllPainted(w->OrderBox().m_hWnd); }, 5000));
  // Shown, and held to the screen below the bar: a window that runs off its bottom is given the height there is.
  CRect shownAt;
  w->GetWindowRect(&shownAt);
  const CRect area = AfxWorkAreaFor(shownAt, TRUE, w->m_hWnd);
  if (shownAt.bottom > area.bottom)
    w->SetWindowPos(nullptr, 0, 0, shownAt.Width(), area.bottom - shownAt.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(PumpUntil([&] { return KrAllPainted(w->m_hWnd) && KrAllPainted(w->OrderBox().m_hWnd); }, 5000));
  CRect first, again;
  const std::vector<DWORD> shown = ScreenOf(w->m_hWnd, &first);
  SaveScreenshot(w->m_hWnd, ShotPath("combo_margin_first_paint.png").c_str(), false);
  w->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const std::vector<DWORD> repainted = ScreenOf(w->m_hWnd, &again);
  ASSERT_EQ(first, again);
  int differ = 0, top = -1, bottom = -1;
  for (size_t i = 0; i < shown.size(); ++i)
    if ((shown[i] & 0xFFFFFF) != (repainted[i] & 0xFFFFFF)) {
      ++differ;
      const int y = int(i / size_t(first.Width()));
      if (top < 0) top = y;
      bottom = y;
    }
  EXPECT_EQ(0, differ) << "pixels the first paint left otherwise than the window paints them, rows " << top << " to "
                       << bottom << " of the window " << first.Width() << "x" << first.Height() << " on a screen of "
                       << ::GetSystemMetrics(SM_CXSCREEN) << "x" << ::GetSystemMetrics(SM_CYSCREEN);
  AfxReserveScreenStrip(bar.m_hWnd, FALSE);
  bar.DestroyWindow();
}

// A key a leg's code or the quantity refuses, typed by hand into the field the pointer put the caret in, is said
// under the field with the reason of the rule that refused it, and the field keeps what it held; a digit is taken.
TEST_F(ComboMarginWindowTest, ALetterTypedIntoALegCodeOrTheQuantityIsRefusedWithTheTip) {
  CKR_CombineMarginDlg* w = OpenReady();
  ASSERT_NE(nullptr, w);
  CKR_TradeOrderBox& box = w->OrderBox();
  ASSERT_TRUE(BringToForeground(w->m_hWnd));
  const struct {
    UINT id;
    const char* typed;
    const char* held;
    const char* tip;
  } cases[] = {
      {krcombo::kLegCodeIds[0], "A", "", "只能输入数字"},
      {krcombo::kLegCodeIds[1], "1X", "1", "只能输入数字"},
      {krcombo::kLegCodeIds[0], "0.", "0", "只能输入数字"},  // a code may start with 0; no point in it
      {KR_IDC_CM_QUANTITY, "2A", "2", "只能输入数字"},
      {KR_IDC_CM_QUANTITY, "3.", "3", "只能输入数字"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " typed " + c.typed);
    const HWND field = ::GetDlgItem(box.m_hWnd, c.id);
    ::SetWindowTextA(field, "");
    RECT rc;
    ::GetWindowRect(field, &rc);
    ASSERT_TRUE(SendClick(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == field; }, 5000));
    KrHideEditTip();
    ASSERT_TRUE(TypeByHand(c.typed));
    EXPECT_EQ(c.held, Text(box, c.id));
    EXPECT_EQ(c.tip, KrEditTipText(field)) << "the refused key is said at the field";
  }
}

// Shift+Tab typed by hand walks back over the fields Tab walked, each step to the field before, from the first
// leg's quantity as the window opens and again with both legs and a strategy in the box; the walk combines,
// splits or converts nothing.
TEST_F(ComboMarginWindowTest, ShiftTabWalksBackOverTheFieldsTabWalkedAndSendsNothing) {
  CKR_CombineMarginDlg* w = OpenReady();
  ASSERT_NE(nullptr, w);
  CKR_TradeOrderBox& box = w->OrderBox();
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() != nullptr && ::GetDlgCtrlID(::GetFocus()) == 11006; }, 5000));
  const int orders = KR_PeerTradeRequestCount(140509);
  EXPECT_TRUE(KrShiftTabWalksBack(w->m_hWnd, 30));
  box.SetLeg(kLong, "", 12, 0, krcombo::kKeepQuantity, '0');
  box.SetLeg(kShort, "", 12, 1, krcombo::kKeepQuantity, '1');
  box.SelectStrategy("认购牛市价差");
  ASSERT_TRUE(BringToForeground(w->m_hWnd));
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() != nullptr && ::IsChild(w->m_hWnd, ::GetFocus()); }, 5000));
  EXPECT_TRUE(KrShiftTabWalksBack(w->m_hWnd, 30));
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(orders, KR_PeerTradeRequestCount(140509));
  EXPECT_TRUE(ModalLog().empty()) << ModalLog()[0].text;
}

}  // namespace
