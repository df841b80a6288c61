// The ladder plug-in through the real hub against the test peer: registration, ladders opened by key with
// their identities, the dressed grid, the settings change broadcast, the chooser in a window without identity,
// the hub's exit question over CondTrigger's table, and the first-start ladder across the program's exit and its
// next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GridCtrl.h"
#include "KrCondTrigger.h"
#include "KrContractBoard.h"
#include "KrOrderBoxRules.h"
#include "KrQueryKit.h"
#include "KrShellFiles.h"
#include "KrShellWidgets.h"
#include "KrNumberEntryTest.h"
#include "KrSymbolPicker.h"
#include "KrOptionBoard.h"
#include "KrVerifyChoice.h"
#include "KrPath.h"
#include "KrPeerMarket.h"
#include "KrOrderSendRules.h"
#include "KrPeerTrade.h"
#include "TradeRecOptionOrder.h"
#include "KrTradeWindowTest.h"
#include "KrWindowKeys.h"
#include "KrWindowHub.h"
#include "LayoutStore.h"
#include "SettingsVault.h"

namespace {

class LadderHubTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "LadderDesk\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, KR_SetCondTriggerRun());
    KR_CondTriggerCancelAll();
    ASSERT_EQ(0, KR_Init());
  }
  void TearDown() override {
    KR_CondTriggerCancelAll();
    KrTradeWindowTest::TearDown();
    KR_ExitCondTriggerRun();
  }
  // The open ladders: (instance, window).
  static std::vector<std::pair<__int64, HWND>> Ladders() {
    std::vector<std::pair<__int64, HWND>> out;
    void* list = nullptr;
    int count = 0;
    if (KR_GetWnd(-1, 40000, 40001, list, count) == 0 && list) {
      auto* rows = static_cast<KR_struOpenWnd*>(list);
      for (int i = 0; i < count; ++i) out.emplace_back(rows[i].instance, rows[i].wnd->m_hWnd);
      delete[] rows;
    }
    return out;
  }
  static HWND Open(__int64 instance) {
    if (KR_ActivaWnd(instance, 40000, 40001, CRect(30, 30, 0, 0)) != 0) return nullptr;
    for (const auto& l : Ladders())
      if (l.first == instance) return l.second;
    return nullptr;
  }
  static std::string Text(HWND w, int id) { return std::string(TextOf(::GetDlgItem(w, id))); }
  static std::string Title(HWND w) {
    char t[256] = {};
    ::GetWindowTextA(w, t, sizeof t);
    return t;
  }
  static CGridCtrl* GridOf(HWND w) {
    return dynamic_cast<CGridCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(w, 100007)));
  }
  // The row whose price cell carries the mark (-1: none; -2: more than one).
  static int MarkedRow(CGridCtrl* g) {
    int found = -1;
    for (int r = 2; r < g->GetRowCount(); ++r)
      if (g->GetItemState(r, 4) & 0x200) found = found == -1 ? r : -2;
    return found;
  }
  static std::string PriceText4(long long v) {
    char t[40];
    std::snprintf(t, sizeof t, "%.4f", double(v) / 10000.0 + 0.0000005);
    return t;
  }
  // Whether a message box whose text holds this was shown.
  bool Shown(const std::string& piece) const {
    for (const ModalRecord& m : ModalLog())
      if (m.kind == AFX_MODAL_MESSAGEBOX && m.text.find(piece) != std::string::npos) return true;
    return false;
  }
  static std::string Field(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }
  // A peer option's basic information: the first of market 6 (call or put) or the first of market 7.
  KRMD_struOptionBasicInfo Option(bool call, int market = 6) {
    for (const KRMD_struOptionBasicInfo& b : OptionBasics()) {
      CKRDCM_struOptionMarketCode row;
      if ((b.cCallOrPut == 'C') == call && OptionCodeRow(Field(b.szOptionCode, 16), &row) && row.nMarket == market)
        return b;
    }
    ADD_FAILURE() << "no option of market " << market;
    return KRMD_struOptionBasicInfo();
  }
  // Hands a code to the ladder as the contract list does, the sender's buffer overwritten right after.
  static LRESULT HandCode(HWND w, const std::string& code) {
    char buffer[24] = {};
    std::strncpy(buffer, code.c_str(), 23);
    const LRESULT r = ::SendMessageA(w, WM_KR_QUICKTRADECODE, (WPARAM)buffer, 0);
    std::memset(buffer, 'X', 23);
    return r;
  }
  // Waits until the ladder marks the peer's last price of the option and shows its first bid volume.
  bool FollowsPeer(HWND w, const std::string& number) {
    return PumpUntil([&] {
      KR_PeerQuote q = {};
      CGridCtrl* g = GridOf(w);
      if (!peer_.Quote(number.c_str(), &q) || !g) return false;
      const int r = MarkedRow(g);
      return r >= 2 && std::string(g->GetItemText(r, 4)) == PriceText4(q.last);
    }, 15000);
  }
};

TEST_F(LadderHubTest, RegistersAndOpensTwoLaddersWithTheirIdentitiesAndTheDressedGrid) {
  void* table = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_GetRegitWnd(table, count));
  auto* regs = static_cast<KR_struRegitWnd*>(table);
  const KR_struRegitWnd* ladder = nullptr;
  for (int i = 0; i < count; ++i)
    if (regs[i].group == 40000 && regs[i].wndId == 40001) ladder = &regs[i];
  ASSERT_NE(nullptr, ladder);
  EXPECT_EQ(2, ladder->kind);
  EXPECT_STREQ("极速交易", ladder->name);
  EXPECT_STREQ("极速交易", ladder->caption);
  delete[] regs;

  // The counter as earlier tests of the process left it (the identity it would give next, given back).
  int was = 0;
  GetWndIdentify(was);
  RemoveWndIdentify(was);
  HWND one = Open(1);
  HWND two = Open(2);
  ASSERT_TRUE(one && two);
  EXPECT_NE(one, two);
  int next = 0;
  GetWndIdentify(next);
  EXPECT_EQ(std::max(3, was), next) << "LayoutStore's counter follows the identities the hub gave";
  RemoveWndIdentify(next);

  char title[64] = {};
  ::GetWindowTextA(one, title, sizeof title);
  EXPECT_STREQ("极速交易", title);
  HWND gridWnd = ::GetDlgItem(one, 100007);
  ASSERT_TRUE(gridWnd);
  char cls[64] = {};
  ::GetClassNameA(gridWnd, cls, sizeof cls);
  EXPECT_STREQ("MFCGridCtrl", cls);
  auto* grid = dynamic_cast<CGridCtrl*>(CWnd::FromHandlePermanent(gridWnd));
  ASSERT_NE(nullptr, grid);
  EXPECT_EQ(30, grid->GetRowCount());
  EXPECT_EQ(9, grid->GetColumnCount());
  int width = 0;
  for (int c = 0; c < 9; ++c) width += grid->GetColumnWidth(c);
  EXPECT_EQ(485, width);
  EXPECT_EQ("价  格", std::string(grid->GetItemText(0, 4)));
  EXPECT_EQ("0:0", std::string(grid->GetItemText(1, 4)));
  EXPECT_EQ(RGB(1, 11, 23), grid->GetItemBkColour(10, 4));

  // The client is as wide as the columns whatever width the window is asked for; the window is wider by its
  // frame.
  CRect rc, client;
  ::GetWindowRect(one, &rc);
  ::GetClientRect(one, &client);
  EXPECT_EQ(485, client.Width());
  const int frameCx = rc.Width() - client.Width();
  ::SetWindowPos(one, nullptr, 0, 0, 700, 900, SWP_NOMOVE | SWP_NOZORDER);
  ::GetClientRect(one, &client);
  EXPECT_EQ(485, client.Width());
  MINMAXINFO mmi = {};
  mmi.ptMaxTrackSize = {4000, 4000};
  ::SendMessageA(one, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  EXPECT_EQ(485 + frameCx, mmi.ptMinTrackSize.x);
  EXPECT_EQ(485 + frameCx, mmi.ptMaxTrackSize.x);

  // A settings change through the setters and the hub's broadcast.
  void* savedD = nullptr;
  int savedDn = 0;
  void* savedS = nullptr;
  int savedSn = 0;
  KR_GetDefaultParam(savedD, savedDn, 0);
  KR_GetShortCut(savedS, savedSn, 0);
  KR_struDefaultParam d;
  std::memset(&d, 0, sizeof d);
  const int amounts[4] = {4, 8, 16, 32};
  std::memcpy(d.quickAmount, amounts, sizeof amounts);
  KR_SetDefaultParam(&d, 1);
  KR_struShortCut cut;
  std::memset(&cut, 0, sizeof cut);
  cut.action = 7;  // cancel all: switched off
  std::strcpy(cut.keyName, "C");
  KR_SetShortCut(&cut, 1);
  EXPECT_EQ(0, KR_OnUpdateTradeSet());
  EXPECT_TRUE(PumpUntil([&] { return Text(one, 23011) == "32" && Text(two, 23011) == "32"; }, 3000));
  for (HWND w : {one, two}) {
    EXPECT_EQ("4", Text(w, 23006));
    EXPECT_EQ("8", Text(w, 23007));
    EXPECT_EQ("16", Text(w, 23008));
    EXPECT_EQ("32", Text(w, 23011));
    EXPECT_EQ("关", Text(w, 23033));
  }
  ClickButton(::GetDlgItem(two, 23007));
  EXPECT_TRUE(PumpUntil([&] { return Text(two, 23005) == "8"; }, 3000));
  EXPECT_EQ("8", Text(two, 23005));
  EXPECT_EQ("1", Text(one, 23005)) << "each ladder keeps its own quantity";
  KR_SetDefaultParam(savedD, savedDn);
  KR_SetShortCut(savedS, savedSn);
  delete[] static_cast<char*>(savedD);
  delete[] static_cast<char*>(savedS);
}

TEST_F(LadderHubTest, ChooserInAWindowWithoutIdentityFillsThatWindowUnderANewIdentifier) {
  HWND plain = Open(0);
  ASSERT_TRUE(plain);
  int before = 0;
  GetWndIdentify(before);  // the identifier the chooser will draw next is the one after it
  RemoveWndIdentify(before);

  AllowReal(AFX_MODAL_DIALOG);
  bool shown = false;
  OnModalShown([&](CWnd* dlg) {
    auto* pick = dynamic_cast<CKR_Com_VerifySelect*>(dlg);
    ASSERT_NE(nullptr, pick);
    shown = true;
    pick->m_strContractCode = "10000009";
    pick->m_strContractName = "50ETF购";
    pick->EndDialog(IDOK);
  });
  const std::string titleBefore = Title(plain);
  ::SendMessageA(plain, WM_COMMAND, MAKEWPARAM(23002, BN_CLICKED), (LPARAM)::GetDlgItem(plain, 23002));
  EXPECT_TRUE(shown);
  // The pick fills the window it was made in, which the hub now files under the new identifier; no second
  // ladder comes up.
  ASSERT_TRUE(PumpUntil([&] { return !Text(plain, 20001).empty() && Title(plain) != titleBefore; }, 5000))
      << Title(plain);
  const auto ladders = Ladders();
  ASSERT_EQ(ladders.size(), 1u);
  EXPECT_EQ(ladders[0].first, before);
  EXPECT_EQ(ladders[0].second, plain);
}

TEST_F(LadderHubTest, TheHubsExitAsksWhileConditionsWait) {
  ASSERT_TRUE(Open(1));
  EXPECT_EQ(0, KR_BeforExitSystem());
  EXPECT_TRUE(ModalLog().empty());

  KR_struCondTrigger c;
  std::memset(&c, 0, sizeof c);
  c.nKind = KR_COND_SELL;
  std::strcpy(c.szOptionCode, "10000010");
  c.llQuantity = 1;
  c.llTriggerPrice = 500;
  ASSERT_EQ(1, KR_SetCondTrigger(&c, 1));
  AnswerDialog("退出提示", IDCANCEL);
  EXPECT_EQ(-1, KR_BeforExitSystem());
  AnswerDialog("退出提示", IDOK);
  EXPECT_EQ(0, KR_BeforExitSystem());
  KR_struCondTrigger* rows = nullptr;
  int n = -1;
  KR_GetCondTrigger(rows, n, 0);
  delete[] rows;
  EXPECT_EQ(0, n);
}

TEST_F(LadderHubTest, AHandedCodeSwitchesTitleBoxesAndRowsSubscribesAndTheLadderFollowsThePeer) {
  HWND w = Open(1);
  ASSERT_TRUE(w);
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string code = Field(call.szTradeCode, 24), number = Field(call.szOptionCode, 16);
  const std::string name = Field(call.szContractName, 24);
  const int asked1104 = KR_PeerMarketRequestCount(1104), asked1101 = KR_PeerMarketRequestCount(1101);
  EXPECT_EQ(0, HandCode(w, ""));
  EXPECT_EQ(1, HandCode(w, code));
  EXPECT_EQ(name + "-", Title(w).substr(0, name.size() + 1));
  EXPECT_NE(std::string::npos, Title(w).find("天-")) << Title(w);
  EXPECT_EQ(code, Text(w, 20001));
  CGridCtrl* g = GridOf(w);
  ASSERT_NE(nullptr, g);
  EXPECT_EQ(int(2 + call.nHighLimitPrice - call.nLowLimitPrice + 1), g->GetRowCount()) << "four decimals, a row a tick";
  EXPECT_EQ(PriceText4(call.nHighLimitPrice), std::string(g->GetItemText(2, 4)));
  EXPECT_EQ("FAK", Text(w, 23009)) << "the market-6 items, the old choice kept";
  EXPECT_EQ(3, (int)::SendMessageA(::GetDlgItem(w, 23009), CB_GETCOUNT, 0, 0));
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerMarketRequestCount(1104) > asked1104 && KR_PeerMarketRequestCount(1101) > asked1101; },
                        15000))
      << "both subscriptions reach the peer";
  KR_PeerMarketRequest req;
  ASSERT_EQ(0, KR_PeerGetMarketRequest(1104, KR_PeerMarketRequestCount(1104) - 1, &req));
  int32_t wire = 0;
  std::memcpy(&wire, req.body, 4);
  EXPECT_EQ(std::atoi(number.c_str()) * 100 + 6, wire) << "the option's contract on the wire";
  ASSERT_EQ(0, KR_PeerGetMarketRequest(1101, KR_PeerMarketRequestCount(1101) - 1, &req));
  std::memcpy(&wire, req.body, 4);
  EXPECT_EQ(std::atoi(Field(call.szUnderlyingCode, 8).c_str()) * 100 + 1, wire) << "the underlying on the wire";
  ASSERT_TRUE(FollowsPeer(w, number));
  EXPECT_TRUE(PumpUntil([&] { return IsVisible(::GetDlgItem(w, 23060)) && !Text(w, 23060).empty(); }, 15000))
      << "the moneyness from the underlying's snapshot";
  KR_PeerQuote under = {};
  ASSERT_TRUE(peer_.Quote(Field(call.szUnderlyingCode, 8).c_str(), &under));
  char price[32];
  std::snprintf(price, sizeof price, "%.3f", double(under.last) / 10000.0 + 0.0000005);
  EXPECT_EQ(price, Text(w, 23067)) << "the underlying's price with three decimals in four-decimal mode";

  // Steps of the peer move the mark and the book.
  for (int i = 0; i < 4; ++i) {
    peer_.Step(1);
    ASSERT_TRUE(FollowsPeer(w, number)) << "step " << i;
    KR_PeerQuote q = {};
    peer_.Quote(number.c_str(), &q);
    const int r = MarkedRow(g);
    EXPECT_TRUE(PumpUntil([&] { return std::string(g->GetItemText(r + (q.last - q.bid), 3)) == "10"; }, 5000))
        << "the first bid level's volume beside its price";
  }
  const std::string shares = std::string(g->GetItemText(1, 4));
  EXPECT_EQ("150", std::string(g->GetItemText(1, 3))) << "the five bid volumes";
  EXPECT_EQ("300", std::string(g->GetItemText(1, 5)));
  EXPECT_EQ("33:67", shares);
  ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(w, ShotPath("ladder_following_peer.png").c_str());

  // A phase change reaches the title, with the suffixes of a change.
  const struct {
    char phase;
    const char* suffix;
  } phases[] = {{'B', "-休市"}, {'P', "-临时停牌"}, {'T', "-连续交易"}};
  for (const auto& p : phases) {
    KR_PeerSetOptionPhase(p.phase, '0');
    const std::string want = p.suffix;
    bool shown = false;
    // A step pushes the rows of the contracts whose prices moved: step until this one's comes.
    for (int i = 0; i < 20 && !shown; ++i) {
      peer_.Step(1);
      shown = PumpUntil([&] {
        const std::string t = Title(w);
        return t.size() > want.size() && t.compare(t.size() - want.size(), want.size(), want) == 0;
      }, 500);
    }
    EXPECT_TRUE(shown) << Title(w) << " wants " << want;
  }
  KR_PeerSetOptionPhase('T', '0');

  // The market heads: the five-level book, then back to the ladder.
  ::SendMessageA(w, WM_USER + 500, 0, 3);
  EXPECT_EQ("涨停", std::string(g->GetItemText(2, 5)));
  EXPECT_EQ("跌停", std::string(g->GetItemText(14, 3)));
  peer_.Step(1);
  EXPECT_TRUE(PumpUntil([&] {
    KR_PeerQuote q = {};
    peer_.Quote(number.c_str(), &q);
    return std::string(g->GetItemText(8, 4)) == PriceText4(q.last) && std::string(g->GetItemText(7, 4)) == PriceText4(q.ask);
  }, 15000)) << "the book follows the peer";
  ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(w, ShotPath("ladder_book_mode.png").c_str());
  ::SendMessageA(w, WM_USER + 500, 0, 5);
  EXPECT_EQ(PriceText4(call.nHighLimitPrice), std::string(g->GetItemText(2, 4)));
  EXPECT_TRUE(FollowsPeer(w, number));
}

TEST_F(LadderHubTest, PutsClearCoveredTheContractBoxAndTheChooserSwitchAndPriceTypesFollowTheMarket) {
  HWND w = Open(1);
  ASSERT_TRUE(w);
  const KRMD_struOptionBasicInfo call = Option(true), put = Option(false), other = Option(true, 7);
  const std::string callCode = Field(call.szTradeCode, 24), putCode = Field(put.szTradeCode, 24);
  ASSERT_EQ(1, HandCode(w, callCode));
  ::SendMessageA(::GetDlgItem(w, 23003), BM_SETCHECK, BST_CHECKED, 0);
  ::SendMessageA(::GetDlgItem(w, 23009), CB_SETCURSEL, 2, 0);  // GFD
  ASSERT_EQ(1, HandCode(w, putCode));
  EXPECT_EQ(0, CheckOf(::GetDlgItem(w, 23003))) << "a put clears the covered box";
  EXPECT_EQ("GFD", Text(w, 23009));

  // Ticking the covered box on a put is refused with the reason.
  AnswerMessageBox("提示", IDOK);
  ClickButton(::GetDlgItem(w, 23003));
  EXPECT_TRUE(PumpUntil([&] { return Shown("合约为认沽合约,无法进行备兑交易"); }, 3000));
  EXPECT_TRUE(Shown("合约为认沽合约,无法进行备兑交易"));
  EXPECT_EQ(0, CheckOf(::GetDlgItem(w, 23003)));

  // The box lists both codes; picking the call switches back to it.
  HWND box = ::GetDlgItem(w, 20001);
  ASSERT_EQ(2, (int)::SendMessageA(box, CB_GETCOUNT, 0, 0));
  ::SendMessageA(box, CB_SETCURSEL, 1, 0);
  ::SendMessageA(w, WM_COMMAND, MAKEWPARAM(20001, CBN_SELCHANGE), (LPARAM)box);
  EXPECT_EQ(Field(call.szContractName, 24) + "-", Title(w).substr(0, Field(call.szContractName, 24).size() + 1));

  // A market-7 contract: GFD is not among its items, so FOK is selected; back on market 6 FOK stays.
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* dlg) {
    auto* pick = dynamic_cast<CKR_Com_VerifySelect*>(dlg);
    ASSERT_NE(nullptr, pick);
    pick->m_strContractCode = Field(other.szTradeCode, 24).c_str();
    pick->m_strContractName = Field(other.szContractName, 24).c_str();
    pick->EndDialog(IDOK);
  });
  ::SendMessageA(::GetDlgItem(w, 23009), CB_SETCURSEL, 2, 0);
  ::SendMessageA(w, WM_COMMAND, MAKEWPARAM(23002, BN_CLICKED), (LPARAM)::GetDlgItem(w, 23002));
  EXPECT_TRUE(PumpUntil([&] { return Text(w, 20001) == Field(other.szTradeCode, 24); }, 3000));
  EXPECT_EQ(Field(other.szContractName, 24) + "-", Title(w).substr(0, Field(other.szContractName, 24).size() + 1));
  EXPECT_EQ(Field(other.szTradeCode, 24), Text(w, 20001));
  EXPECT_EQ(5, (int)::SendMessageA(::GetDlgItem(w, 23009), CB_GETCOUNT, 0, 0));
  EXPECT_EQ("FOK", Text(w, 23009));
  ASSERT_EQ(1, HandCode(w, callCode));
  EXPECT_EQ("FOK", Text(w, 23009));
  EXPECT_EQ(3, (int)::SendMessageA(::GetDlgItem(w, 23009), CB_GETCOUNT, 0, 0));

  // A code no list knows: the box says so and nothing else changes.
  AnswerMessageBox("提示", IDOK);
  ASSERT_EQ(1, HandCode(w, "510050C9999M09999"));
  EXPECT_TRUE(Shown("在基本信息中找不到该合约[510050C9999M09999]的相关信息,禁止交易"));
  EXPECT_EQ(Field(call.szContractName, 24) + "-", Title(w).substr(0, Field(call.szContractName, 24).size() + 1));
}

TEST_F(LadderHubTest, LimitsAndSettlementSetAtThePeerReachTheBasicInformationTheSnapshotAndTheRows) {
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16);
  EXPECT_EQ(-1, KR_PeerSetOptionLimits("99999999", 600, 1, 300)) << "no such contract";
  EXPECT_EQ(-1, KR_PeerSetOptionLimits("510050", 600, 1, 300)) << "not an option";
  EXPECT_EQ(-1, KR_PeerSetOptionLimits(number.c_str(), 600, 0, 300)) << "a lower limit of 0";
  EXPECT_EQ(-1, KR_PeerSetOptionLimits(number.c_str(), 5, 6, 300)) << "upper below lower";
  ASSERT_GT(KR_PeerSetOptionLimits(number.c_str(), 600, 1, 300), 0);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  EXPECT_EQ(600, q.upper);
  EXPECT_EQ(1, q.lower);
  EXPECT_EQ(300, q.prevClose);
  EXPECT_LE(q.last, 600) << "the last price within the new limits";
  const int reset[3] = {6, 0, 0};
  ASSERT_GE(KR_PeerPushMarketRows(3002, reinterpret_cast<const char*>(reset), 1, 12), 1);
  ASSERT_TRUE(PumpUntil([&] {
    for (const KRMD_struOptionBasicInfo& b : OptionBasics())
      if (Field(b.szOptionCode, 16) == number) return b.nHighLimitPrice == 600 && b.nLowLimitPrice == 1 && b.nRefPrice == 300;
    return false;
  }, 30000)) << "the basic information follows";

  HWND w = Open(1);
  ASSERT_TRUE(w);
  ASSERT_EQ(1, HandCode(w, Field(call.szTradeCode, 24)));
  CGridCtrl* g = GridOf(w);
  ASSERT_NE(nullptr, g);
  EXPECT_EQ(602, g->GetRowCount());
  EXPECT_EQ("0.0600", std::string(g->GetItemText(2, 4)));
  EXPECT_EQ("0.0001", std::string(g->GetItemText(601, 4)));
  KRMD_struOptionSnapshot snap;
  ASSERT_TRUE(PumpUntil([&] { return OptionSnapshot(number, &snap); }, 15000));
  uint32_t upper = 0, lower = 0;
  std::memcpy(&upper, reinterpret_cast<const char*>(&snap) + 284, 4);
  std::memcpy(&lower, reinterpret_cast<const char*>(&snap) + 288, 4);
  EXPECT_EQ(600u, upper) << "the snapshot carries the limits";
  EXPECT_EQ(1u, lower);
  ASSERT_TRUE(FollowsPeer(w, number));
  ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(w, ShotPath("ladder_short_limits.png").c_str());
}

TEST_F(LadderHubTest, SavedOnTheHubsExitMessageAndRestoredWhenTheSameIdentityOpensAgain) {
  HWND w = Open(5);
  ASSERT_TRUE(w);
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string code = Field(call.szTradeCode, 24);
  EXPECT_EQ("FAK", Text(w, 23009)) << "the defaults";
  EXPECT_EQ(1, CheckOf(::GetDlgItem(w, 23004)));
  ASSERT_EQ(1, HandCode(w, code));
  ::SendMessageA(::GetDlgItem(w, 23003), BM_SETCHECK, BST_CHECKED, 0);
  ::SendMessageA(::GetDlgItem(w, 23004), BM_SETCHECK, BST_UNCHECKED, 0);
  ::SendMessageA(::GetDlgItem(w, 23014), BM_SETCHECK, BST_CHECKED, 0);
  ::SetWindowTextA(::GetDlgItem(w, 23005), "7");
  ::SendMessageA(::GetDlgItem(w, 23009), CB_SETCURSEL, 2, 0);  // GFD
  ::SendMessageA(::GetDlgItem(w, 23012), CB_SETCURSEL, 0, 0);  // FOK
  EXPECT_EQ(1, ::SendMessageA(w, WM_KR_WNDEXIT, 0, 1));
  CString data;
  ASSERT_EQ(0, KR_OnGetDataFilePath(data));
  const std::string file = KrPathJoin(KrPathJoin((LPCSTR)data, "QuicklyTradeWnd"), "UIData5.data");
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(file.c_str())) << file;
  KR_OnExitWindow(w);
  ::DestroyWindow(w);
  PumpFor(0);

  HWND again = Open(5);
  ASSERT_TRUE(again);
  ASSERT_NE(w, again);
  EXPECT_EQ(code, Text(again, 20001));
  EXPECT_EQ(Field(call.szContractName, 24) + "-", Title(again).substr(0, Field(call.szContractName, 24).size() + 1));
  EXPECT_EQ(1, CheckOf(::GetDlgItem(again, 23003)));
  EXPECT_EQ(0, CheckOf(::GetDlgItem(again, 23004)));
  EXPECT_EQ(1, CheckOf(::GetDlgItem(again, 23014)));
  EXPECT_EQ("7", Text(again, 23005));
  EXPECT_EQ("GFD", Text(again, 23009)) << "the choice itself comes back, not only whether it was FOK";
  EXPECT_EQ("FOK", Text(again, 23012));
  // Closing without saving gives the identity back and leaves the file alone.
  EXPECT_EQ(1, ::SendMessageA(again, WM_KR_WNDEXIT, 0, 0));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(file.c_str()));
}

// The program's exit with 保存当前界面 and its next start, for the ladder the first-start layout opens without an
// identity: the frame writes the layout of the open windows, each under the instance the hub files it under; the
// hub's exit asks every window to save and closes it; the next start loads the plug-ins again and opens every
// record of that layout under its instance, as the frame does. The ladder is given a contract each way a trader
// gives one (pasted into its code box, handed over by another window, picked through 换), a quantity typed and
// 允许双边持仓 unticked.
class LadderRestartHubTest : public LadderHubTest {
 protected:
  std::string LayoutPath() const {
    CString data;
    KR_OnGetDataFilePath(data);
    return KrPathJoin((LPCSTR)data, "UIData.data");
  }
  // The frame's layout save, then the hub's exit with saving.
  void ExitSavingLayout() {
    std::vector<KR_struWndLayout> records;
    void* list = nullptr;
    int count = 0;
    if (KR_GetWnd(-1, 0, 0, list, count) == 0 && list) {
      auto* open = static_cast<KR_struOpenWnd*>(list);
      for (int i = 0; i < count; ++i) {
        CRect rc;
        ::GetWindowRect(open[i].wnd->m_hWnd, &rc);
        KR_struWndLayout r = {};
        r.nGroup = open[i].reg.group;
        r.nWndId = open[i].reg.wndId;
        r.nKind = open[i].reg.kind;
        r.nLeft = rc.left;
        r.nTop = rc.top;
        r.nWidth = rc.Width();
        r.nHeight = rc.Height();
        r.nInstance = open[i].instance;
        records.push_back(r);
      }
      delete[] open;
    }
    ASSERT_EQ(0,
              WriteLayoutFile(int(records.size()), records.empty() ? nullptr : records.data(), LayoutPath().c_str()));
    ASSERT_EQ(0, KR_ExitSystem());
    ASSERT_TRUE(Ladders().empty());
  }
  // The next start: the plug-ins loaded again and the layout's windows opened under their instances.
  void StartFromLayout() {
    ASSERT_EQ(0, KR_ResetHub());
    ASSERT_EQ(0, KR_Init());
    KR_struWndLayout* list = nullptr;
    int count = 0;
    ASSERT_EQ(0, ReadLayoutFile(list, count, LayoutPath().c_str()));
    for (int i = 0; i < count; ++i)
      KR_ActivaWnd(list[i].nInstance, list[i].nGroup, list[i].nWndId,
                   CRect(list[i].nLeft, list[i].nTop, list[i].nLeft + list[i].nWidth, list[i].nTop + list[i].nHeight));
    delete[] list;
  }
};

TEST_F(LadderRestartHubTest, TheFirstStartLadderKeepsItsContractAndSettingsAcrossExitAndANewStartHoweverItGotThem) {
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string code = Field(call.szTradeCode, 24), name = Field(call.szContractName, 24);
  enum Way { kPasted, kHandedOver, kChooser };
  const struct {
    const char* name;
    Way way;
  } ways[] = {{"pasted into the code box", kPasted}, {"handed over by another window", kHandedOver}, {"换", kChooser}};
  for (const auto& c : ways) {
    SCOPED_TRACE(c.name);
    HWND w = Open(0);  // the first-start layout's record: no identity
    ASSERT_TRUE(w);
    ASSERT_EQ("", Text(w, 20001));
    switch (c.way) {
      case kPasted: {
        HWND edit = ::GetWindow(::GetDlgItem(w, 20001), GW_CHILD);
        ASSERT_TRUE(edit && BringToForeground(w));
        ::SetFocus(edit);
        ASSERT_TRUE(PutOnClipboard(w, code.c_str()));
        ASSERT_TRUE(SendKeyChord(MOD_CONTROL, 'V'));
        break;
      }
      case kHandedOver:
        ASSERT_EQ(1, HandCode(w, code));
        break;
      case kChooser:
        AllowReal(AFX_MODAL_DIALOG);
        OnModalShown([&](CWnd* dlg) {
          auto* pick = dynamic_cast<CKR_Com_VerifySelect*>(dlg);
          ASSERT_NE(nullptr, pick);
          pick->m_strContractCode = code.c_str();
          pick->m_strContractName = name.c_str();
          pick->EndDialog(IDOK);
        });
        ::SendMessageA(w, WM_COMMAND, MAKEWPARAM(23002, BN_CLICKED), (LPARAM)::GetDlgItem(w, 23002));
        OnModalShown(nullptr);
        break;
    }
    ASSERT_TRUE(PumpUntil([&] { return Text(w, 20001) == code && Title(w).compare(0, name.size(), name) == 0; }, 10000))
        << Text(w, 20001) << " " << Title(w);
    ASSERT_TRUE(KrEnterNumber(CWnd::FromHandlePermanent(::GetDlgItem(w, 23005)), "7", kKrEntryTyped, "7"));
    ASSERT_EQ(1, CheckOf(::GetDlgItem(w, 23004)));
    ClickButton(::GetDlgItem(w, 23004));
    ASSERT_EQ(0, CheckOf(::GetDlgItem(w, 23004)));

    ASSERT_NO_FATAL_FAILURE(ExitSavingLayout());
    ASSERT_NO_FATAL_FAILURE(StartFromLayout());

    const auto ladders = Ladders();
    ASSERT_EQ(1u, ladders.size());
    HWND again = ladders[0].second;
    EXPECT_GT(ladders[0].first, 0) << "the layout named the ladder by an identity of its own";
    EXPECT_EQ(code, Text(again, 20001));
    EXPECT_EQ(name, Title(again).substr(0, name.size()));
    EXPECT_EQ("7", Text(again, 23005));
    EXPECT_EQ(0, CheckOf(::GetDlgItem(again, 23004)));
    EXPECT_TRUE(FollowsPeer(again, Field(call.szOptionCode, 16))) << "the ladder follows the contract it shows";
    // The next case starts from the first-start layout again.
    ASSERT_EQ(0, KR_ResetHub());
    ASSERT_EQ(0, KR_Init());
  }
}

}  // namespace

// ---- the account view: orders, deals, conditions and positions of the ladder's contract ----------------------

class LadderAccountHubTest : public LadderHubTest {
 protected:
  // A ladder opened by key on the first call of market 6, following the peer.
  HWND OpenOn(const KRMD_struOptionBasicInfo& o) {
    HWND w = Open(1);
    if (!w || HandCode(w, Field(o.szTradeCode, 24)) != 1 || !FollowsPeer(w, Field(o.szOptionCode, 16))) return nullptr;
    return w;
  }
  // OpenOn with the ladder's tips setting (SYSTEM OrderSuccessTip of UserConfig.ini) on or off as the window opens,
  // where it reads it; the setting is taken out of the file again (off, as shipped).
  HWND OpenOnWithTips(const KRMD_struOptionBasicInfo& o, bool tips) {
    CString folder;
    if (KR_OnGetConfigPath(folder) != 0) return nullptr;
    const std::string ini = std::string((LPCSTR)folder) + "\\UserConfig.ini";
    if (!::WritePrivateProfileStringA("SYSTEM", "OrderSuccessTip", tips ? "1" : nullptr, ini.c_str())) return nullptr;
    HWND w = OpenOn(o);
    ::WritePrivateProfileStringA("SYSTEM", "OrderSuccessTip", nullptr, ini.c_str());
    return w;
  }
  // The row of a price on the four-decimal ladder of the option.
  static int RowOf(const KRMD_struOptionBasicInfo& o, long long price) { return int(2 + (o.nHighLimitPrice - price)); }
  static std::string Cell(CGridCtrl* g, int r, int c) { return std::string(g->GetItemText(r, c)); }
  bool CellIs(CGridCtrl* g, int r, int c, const std::string& want, DWORD ms = 15000) {
    return PumpUntil([&] { return Cell(g, r, c) == want; }, ms);
  }
  // Yellow pixels of the empty mark in the grid.
  static int MarkPixels(CGridCtrl* g) {
    g->Invalidate(FALSE);
    g->UpdateWindow();
    CClientDC dc(g);
    CRect rc;
    g->GetClientRect(&rc);
    int n = 0;
    for (int y = rc.top; y < rc.bottom; y += 2)
      for (int x = rc.left; x < rc.right; x += 2) {
        const COLORREF p = ::GetPixel(dc.GetSafeHdc(), x, y);
        n += GetRValue(p) > 140 && GetGValue(p) > 140 && GetBValue(p) < 90;
      }
    return n;
  }
  static void Head(HWND w, int col) { ::SendMessageA(w, WM_USER + 500, 0, col); }
  static std::string Price5(long long v) {
    char t[40];
    std::snprintf(t, sizeof t, "%.5f", double(v) / 10000.0 + 0.0000005);
    return t;
  }
};

TEST_F(LadderAccountHubTest, OrdersFillsAndConditionsOfTheContractShowInTheirColumnsAndInEveryMode) {
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  CGridCtrl* g = GridOf(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  const long long buyAt = q.bid - 5 * q.tick, sellAt = q.ask + 5 * q.tick;
  // Orders as from another link: two buys of 3 and 2 at one price, a sell of 4.
  std::string first, second, third;
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 1, '0', '0', 1, 3, buyAt, &first));
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 1, '0', '0', 1, 2, buyAt, &second));
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 2, '0', '0', 1, 4, sellAt, &third));
  const int buyRow = RowOf(call, buyAt), sellRow = RowOf(call, sellAt);
  EXPECT_TRUE(CellIs(g, buyRow, 2, "5")) << "both buys on their row";
  EXPECT_TRUE(CellIs(g, 1, 2, "5"));
  EXPECT_TRUE(CellIs(g, sellRow, 6, "4"));
  EXPECT_TRUE(CellIs(g, 1, 6, "4"));

  // A partial fill lowers the remaining quantity and shows as a deal with its average price.
  ASSERT_EQ(0, peer_.FillPart("10000003", first.c_str(), 1));
  EXPECT_TRUE(CellIs(g, buyRow, 2, "4"));
  EXPECT_TRUE(CellIs(g, 1, 2, "4"));
  EXPECT_TRUE(CellIs(g, buyRow, 0, "1"));
  EXPECT_TRUE(CellIs(g, 0, 0, "买成(1)"));
  EXPECT_EQ(Price5(buyAt), Cell(g, 1, 0));
  EXPECT_EQ("卖成(0)", Cell(g, 0, 8));

  // Conditions from the engine's table show within a timer tick and go when cancelled.
  KR_struCondTrigger c[2];
  std::memset(c, 0, sizeof c);
  const long long condBuy = q.last + 40 * q.tick, condSell = q.last - 40 * q.tick;
  for (int i = 0; i < 2; ++i) {
    c[i].nKind = i + 1;
    std::strncpy(c[i].szOptionCode, number.c_str(), 15);
    std::strncpy(c[i].szTradeCode, Field(call.szTradeCode, 24).c_str(), 23);
    c[i].llQuantity = 2 + i;
    c[i].llTriggerPrice = i == 0 ? condBuy : condSell;
  }
  KR_SetCondTrigger(c, 2);
  EXPECT_TRUE(CellIs(g, RowOf(call, condBuy), 1, "2", 3000)) << "one timer tick";
  EXPECT_TRUE(CellIs(g, RowOf(call, condSell), 7, "3", 3000));
  EXPECT_EQ("2", Cell(g, 1, 1));
  EXPECT_EQ("3", Cell(g, 1, 7));
  ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  SaveScreenshot(w, ShotPath("ladder_account_overlays.png").c_str());

  // The cancellable-order mode: the order prices and the last price, highest first, the last marked.
  KR_PeerQuote now = {};
  peer_.Quote(number.c_str(), &now);
  Head(w, 2);
  EXPECT_EQ(PriceText4(sellAt), Cell(g, 2, 4));
  EXPECT_EQ(PriceText4(now.last), Cell(g, 3, 4));
  EXPECT_EQ(PriceText4(buyAt), Cell(g, 4, 4));
  EXPECT_EQ("", Cell(g, 5, 4));
  EXPECT_TRUE(g->GetItemState(3, 4) & 0x200) << "the last price carries the mark";
  EXPECT_EQ(RGB(255, 0, 0), g->GetItemFgColour(2, 4));
  EXPECT_EQ(RGB(0, 192, 0), g->GetItemFgColour(4, 4));
  EXPECT_EQ("4", Cell(g, 2, 6));
  EXPECT_EQ("4", Cell(g, 4, 2));
  EXPECT_EQ("1", Cell(g, 4, 0)) << "the deal at its price on the compact rows";
  EXPECT_EQ("", Cell(g, 3, 1)) << "no condition at these prices";
  EXPECT_EQ("2", Cell(g, 1, 1)) << "but counted in the totals";
  EXPECT_EQ(0, MarkPixels(g));
  ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  SaveScreenshot(w, ShotPath("ladder_orders_mode.png").c_str());

  // The conditions' mode and the deals' mode, each back to the ladder by a second click.
  Head(w, 1);
  EXPECT_EQ(PriceText4(condBuy), Cell(g, 2, 4));
  EXPECT_EQ("2", Cell(g, 2, 1));
  EXPECT_EQ(PriceText4(condSell), Cell(g, 4, 4));
  EXPECT_EQ("3", Cell(g, 4, 7));
  Head(w, 0);
  EXPECT_EQ(PriceText4(now.last), Cell(g, 2, 4));
  EXPECT_EQ(PriceText4(buyAt), Cell(g, 3, 4));
  EXPECT_EQ("1", Cell(g, 3, 0));
  EXPECT_EQ("买成(1)", Cell(g, 0, 0));
  Head(w, 8);
  EXPECT_EQ(PriceText4(call.nHighLimitPrice), Cell(g, 2, 4)) << "back on the ladder";
  EXPECT_EQ("4", Cell(g, buyRow, 2));
  EXPECT_EQ("1", Cell(g, buyRow, 0));

  // A cancelled condition leaves its column.
  KR_CondTriggerCancel(c[0].szOptionCode, 1, condBuy);
  EXPECT_TRUE(CellIs(g, RowOf(call, condBuy), 1, "", 3000));
  EXPECT_TRUE(CellIs(g, 1, 1, "0", 3000));

  // A contract without orders: the orders' mode has nothing to show and paints its mark until the ladder is back.
  const KRMD_struOptionBasicInfo put = Option(false);
  ASSERT_EQ(1, HandCode(w, Field(put.szTradeCode, 24)));
  ASSERT_TRUE(FollowsPeer(w, Field(put.szOptionCode, 16)));
  EXPECT_EQ(0, MarkPixels(g));
  Head(w, 6);
  EXPECT_EQ("", Cell(g, 2, 4));
  EXPECT_EQ("0", Cell(g, 1, 6));
  EXPECT_GT(MarkPixels(g), 100) << "the empty mark";
  ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  SaveScreenshot(w, ShotPath("ladder_orders_mode_empty.png").c_str());
  Head(w, 2);
  EXPECT_EQ(PriceText4(put.nHighLimitPrice), Cell(g, 2, 4));
  EXPECT_EQ(0, MarkPixels(g));
}

TEST_F(LadderAccountHubTest, PositionLabelsFollowThePeerAndTheirTipsShowOnHover) {
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  // A long position of 3 (a buy at the ask fills at once), then the ladder opens on the contract.
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 1, '0', '0', 1, 3, q.ask));
  ASSERT_TRUE(PumpUntil([&] {
    char* rows = nullptr;
    int count = 0;
    bool held = false;
    if (KR_GetAns(140302, id_, rows, count, 0, 0, 0) == 0)
      for (int i = 0; i < count; ++i)
        held = held || (Field(rows + i * 359 + 60, 16) == number && rows[i * 359 + 230] == '0');
    delete[] rows;
    return held;
  }, 15000)) << "the kept positions hold the long";
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  const long long openBuy = peer_.MaxQuantity("10000003", number.c_str(), 1, '0', '0', 1, q.last);
  const long long openSell = peer_.MaxQuantity("10000003", number.c_str(), 2, '0', '0', 1, q.last);
  ASSERT_GE(openBuy, 0);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  const std::string buyLabel = std::to_string(openBuy) + "/0/3", sellLabel = std::to_string(openSell) + "/3/0";
  EXPECT_TRUE(PumpUntil([&] { return Text(w, 23020) == buyLabel && Text(w, 23022) == sellLabel; }, 15000))
      << Text(w, 23020) << " " << Text(w, 23022);

  // The tips: the buy label's tip under it, kept while the mouse goes straight to the sell label, hidden by a
  // move elsewhere, the sell tip then, and hidden when the mouse leaves.
  ::SetForegroundWindow(w);
  ::SetFocus(w);
  auto centre = [&](int id) {
    RECT rc;
    ::GetWindowRect(::GetDlgItem(w, id), &rc);
    POINT p = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    return p;
  };
  auto move = [&](POINT screen) {
    ::SetCursorPos(screen.x, screen.y);
    POINT client = screen;
    ::ScreenToClient(w, &client);
    ::PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    PumpFor(0);
  };
  auto tip = [&]() -> HWND {
    HWND t = ::FindWindowA("CTIPWND", nullptr);
    return t && ::IsWindowVisible(t) ? t : nullptr;
  };
  auto tipText = [&] {
    char text[128] = {};
    if (HWND t = tip()) ::GetWindowTextA(t, text, sizeof text);
    return std::string(text);
  };
  move(centre(23020));
  ASSERT_TRUE(PumpUntil([&] { return tip() != nullptr; }, 3000)) << "the buy tip";
  EXPECT_EQ(" 可买开:" + std::to_string(openBuy) + "/可买平:0/持买:3 ", tipText());
  RECT label, shown;
  ::GetWindowRect(::GetDlgItem(w, 23020), &label);
  ::GetWindowRect(tip(), &shown);
  EXPECT_EQ(label.left, shown.left);
  EXPECT_EQ(label.bottom, shown.top) << "right under the label";
  EXPECT_GT(shown.right - shown.left, label.right - label.left) << "wider than the label: the text does not fit it";
  ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::UpdateWindow(tip());
  {
    // The tip paints black with the text in red over it (read from its own surface).
    HDC dc = ::GetDC(tip());
    int red = 0;
    for (int x = 0; x < shown.right - shown.left; ++x)
      for (int y = 0; y < shown.bottom - shown.top; ++y) {
        const COLORREF p = ::GetPixel(dc, x, y);
        red += GetRValue(p) > 150 && GetGValue(p) < 90 && GetBValue(p) < 90;
      }
    EXPECT_EQ(RGB(0, 0, 0), ::GetPixel(dc, 1, 1));
    EXPECT_GT(red, 20) << "the text in red";
    ::ReleaseDC(tip(), dc);
  }
  SaveScreenshot(w, ShotPath("ladder_quantity_labels.png").c_str(), false);
  move(centre(23022));
  PumpFor(60);  // guards the check that nothing changed
  EXPECT_NE(std::string::npos, tipText().find("可买开")) << "a shown tip is not updated";
  move(centre(23019));
  EXPECT_TRUE(PumpUntil([&] { return tip() == nullptr; }, 3000)) << "another point hides it";
  move(centre(23022));
  ASSERT_TRUE(PumpUntil([&] { return tip() != nullptr; }, 3000));
  EXPECT_EQ(" 可卖开:" + std::to_string(openSell) + "/可卖平:3/持卖:0 ", tipText());
  ::SendMessageA(w, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(nullptr, tip()) << "leaving the window hides it";
}

// ---- trading: clicks, market buttons, cancels and refusals at the peer ----------------------------------------

class LadderTradeHubTest : public LadderAccountHubTest {
 protected:
  void SetUp() override {
    LadderAccountHubTest::SetUp();
    if (HasFatalFailure()) return;
    KR_GetDefaultParam(savedD_, savedDn_, 0);
    KR_struDefaultParam d;
    std::memset(&d, 0, sizeof d);
    d.confirmOrder = 1;
    d.confirmCancel = 1;
    const int amounts[4] = {1, 2, 5, 10};
    std::memcpy(d.quickAmount, amounts, sizeof amounts);
    d.soundOnFail = 1;
    std::strcpy(d.soundFailFile, "fail.wav");
    d.soundOnAccept = 1;
    std::strcpy(d.soundAcceptFile, "ok.wav");
    KR_SetDefaultParam(&d, 1);
  }
  void TearDown() override {
    if (savedD_) KR_SetDefaultParam(savedD_, savedDn_);
    delete[] static_cast<char*>(savedD_);
    LadderAccountHubTest::TearDown();
  }
  static void Quantity(HWND w, const char* text) { ::SetDlgItemTextA(w, 23005, text); }
  static void Left(HWND w, int row, int col) { ::SendMessageA(w, WM_USER + 500, row, col); }
  static void Right(HWND w, int row, int col) { ::SendMessageA(w, WM_USER + 501, row, col); }
  // The last 140200 row the peer logged.
  static CKROptionReqFun0200 LastOrder() {
    CKROptionReqFun0200 r;
    std::memset(&r, 0, sizeof r);
    const int n = KR_PeerTradeRequestCount(140200);
    if (n > 0) KR_PeerGetTradeRequest(140200, n - 1, nullptr, reinterpret_cast<char*>(&r), sizeof r);
    return r;
  }
  bool Logged(const std::string& piece) {
    for (const std::string& l : LogTexts(40001))
      if (l.find(piece) != std::string::npos) return true;
    return false;
  }
  void* savedD_ = nullptr;
  int savedDn_ = 0;
};

TEST_F(LadderTradeHubTest, ClicksAndMarketButtonsOrderAndRightClicksCancelAtThePeer) {
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16), name = Field(call.szContractName, 24);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  CGridCtrl* g = GridOf(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  const long long buyAt = q.bid - 5 * q.tick;
  const int row = RowOf(call, buyAt);

  // A left click in the bid column buys 2 at the row's price after the confirmation.
  Quantity(w, "2");
  AnswerDialog("", IDOK);
  long before = peer_.CountOf(140200);
  Left(w, row, 3);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == before + 1; }, 15000));
  CKROptionReqFun0200 r = LastOrder();
  EXPECT_EQ(1, r.nTradeType);
  EXPECT_EQ('0', r.cOpenClose) << "nothing held: an opening row";
  EXPECT_EQ('0', r.cCovered);
  EXPECT_EQ(1, r.nPriceType);
  EXPECT_EQ(2, r.llQuantity);
  EXPECT_EQ(buyAt, r.llPrice);
  EXPECT_EQ(number, std::string(r.szContractCode));
  EXPECT_EQ(11u, strnlen(r.szBatchNo, 24));
  EXPECT_TRUE(Logged("限价下单:  买开 " + number + " " + name + " 委托数量:2张  委托价格:" + PriceText4(buyAt) + "元"));
  EXPECT_TRUE(CellIs(g, row, 2, "2")) << "the order on its row";
  EXPECT_TRUE(PumpUntil([&] { return !Sounds().empty(); }, 5000));
  EXPECT_EQ("ok.wav", Sounds().back());

  // A right click in the buy orders' column cancels it after the question.
  AnswerMessageBox("", IDOK);
  before = peer_.CountOf(140201);
  Right(w, row, 2);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140201) == before + 1; }, 15000));
  EXPECT_TRUE(Shown("交易代码:" + Field(call.szTradeCode, 24) + "\n委托价格:" + PriceText4(buyAt) + "\n撤单数量:2\n交易方向:买入"));
  EXPECT_TRUE(CellIs(g, row, 2, "")) << "the cancelled order leaves the column";
  EXPECT_TRUE(Logged("撤单:  合同号:"));

  // The market buttons send their box's type.
  ::SendMessageA(::GetDlgItem(w, 23009), CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "FOK");
  Quantity(w, "1");
  AnswerDialog("", IDOK);
  before = peer_.CountOf(140200);
  ::SendMessageA(w, WM_COMMAND, MAKEWPARAM(23010, BN_CLICKED), (LPARAM)::GetDlgItem(w, 23010));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == before + 1; }, 15000));
  r = LastOrder();
  EXPECT_EQ(6, r.nPriceType);
  EXPECT_EQ(1, r.nTradeType);
  EXPECT_EQ(0, r.llPrice);
  EXPECT_TRUE(Logged("市价下单:  买开 " + number + " " + name + " 委托数量:1张  委托方式:FOK"));

  // A one-sided sell closes the long the FOK bought first.
  ASSERT_TRUE(PumpUntil([&] {
    char* rows = nullptr;
    int count = 0;
    bool held = false;
    if (KR_GetAns(140302, id_, rows, count, 0, 0, 0) == 0)
      for (int i = 0; i < count; ++i)
        held = held || (Field(rows + i * 359 + 60, 16) == number && rows[i * 359 + 230] == '0' &&
                        *reinterpret_cast<long long*>(rows + i * 359 + 247) > 0);
    delete[] rows;
    return held;
  }, 15000));
  ::SendMessageA(::GetDlgItem(w, 23004), BM_SETCHECK, BST_UNCHECKED, 0);
  Quantity(w, "3");
  AnswerDialog("", IDOK);
  before = KR_PeerTradeRequestCount(140200);
  const long long sellAt = q.ask + 5 * q.tick;
  Left(w, RowOf(call, sellAt), 5);
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) == before + 1; }, 15000));
  CKROptionReqFun0200 two[2];
  KR_PeerTradeRequest head;
  ASSERT_EQ(int(sizeof two), KR_PeerGetTradeRequest(140200, before, &head, reinterpret_cast<char*>(two), sizeof two));
  EXPECT_EQ(2, head.rowCount) << "one request";
  EXPECT_EQ('1', two[0].cOpenClose);
  EXPECT_EQ(1, two[0].llQuantity) << "sell-close the long";
  EXPECT_EQ('0', two[1].cOpenClose);
  EXPECT_EQ(2, two[1].llQuantity) << "sell-open the rest";
}

// A lost link and a new login on a new server end the trade server the ladder found when it opened, and a
// switch of site ends its market servers: the ladder looks them up again, marks a price moved at the peer from
// the new market server, and a click orders at the peer through the new login.
TEST_F(LadderTradeHubTest, AfterANewLoginOnANewServerAClickOrdersAtThePeer) {
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  ASSERT_TRUE(FollowsPeer(w, number));
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));

  // The peer's last price moves away from the one the ladder marks.
  CGridCtrl* g = GridOf(w);
  ASSERT_GE(MarkedRow(g), 2);
  const std::string marked = std::string(g->GetItemText(MarkedRow(g), 4));
  KR_PeerQuote q = {};
  ASSERT_TRUE(KrPeerStepUntilMoved(peer_, number.c_str(), [&](long long last) { return PriceText4(last) == marked; }, &q));
  EXPECT_TRUE(FollowsPeer(w, number)) << "the moved price marked from the new market server";

  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  const long long buyAt = q.bid - 5 * q.tick;
  Quantity(w, "1");
  AnswerDialog("", IDOK);
  const long before = peer_.CountOf(140200);
  Left(w, RowOf(call, buyAt), 3);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == before + 1; }, 15000))
      << "the order through the new login";
  const CKROptionReqFun0200 r = LastOrder();
  EXPECT_EQ(number, std::string(r.szContractCode));
  EXPECT_EQ(buyAt, r.llPrice);
}

TEST_F(LadderTradeHubTest, RefusalsShowTheirMessageAndSendNothing) {
  const KRMD_struOptionBasicInfo call = Option(true);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  HWND bare = Open(2);
  ASSERT_TRUE(bare);
  CGridCtrl* g = GridOf(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(Field(call.szOptionCode, 16).c_str(), &q));
  const int row = RowOf(call, q.bid - 5 * q.tick);
  const struct Case {
    const char* what;
    std::function<void()> act;
    const char* box;  // null: no box
  } cases[] = {
      {"no contract", [&] { Quantity(bare, "1"); Left(bare, 10, 3); }, "请选择合约进行交易!"},
      {"an empty price cell", [&] { g->SetItemText(row + 1, 4, ""); Quantity(w, "1"); Left(w, row + 1, 3); },
       "请选择正确的委托价格进行交易"},
      {"an empty quantity", [&] { Quantity(w, ""); Left(w, row, 3); }, "请输入正确的委托数量!"},
      {"a quantity of 0", [&] { Quantity(w, "0"); Left(w, row, 5); }, "请输入正确的委托数量!"},
      {"market buy without quantity", [&] {
         Quantity(w, "");
         ::SendMessageA(w, WM_COMMAND, MAKEWPARAM(23010, BN_CLICKED), (LPARAM)::GetDlgItem(w, 23010));
       }, "请输入正确的委托数量"},
      {"a covered buy with both boxes ticked", [&] {
         Quantity(w, "1");
         ::SendMessageA(::GetDlgItem(w, 23003), BM_SETCHECK, BST_CHECKED, 0);
         ::SendMessageA(::GetDlgItem(w, 23004), BM_SETCHECK, BST_CHECKED, 0);
         Left(w, row, 3);
         ::SendMessageA(::GetDlgItem(w, 23003), BM_SETCHECK, BST_UNCHECKED, 0);
       }, "委托方式错误:备兑开仓只允许卖出方向"},
      {"a quantity above the limit order's limit", [&] {
         Quantity(w, std::to_string(call.iLimitOrderMaxQty + 1).c_str());
         Left(w, row, 3);
       }, "大于单笔限价委托数量上限"},
      {"a cancelled confirmation", [&] { Quantity(w, "1"); AnswerDialog("", IDCANCEL); Left(w, row, 3); }, nullptr},
      {"nothing to cancel", [&] { Right(w, 1, 6); }, nullptr},
      {"a right click on the price column", [&] { Right(w, row, 4); }, nullptr},
      {"a left click in the order column", [&] { Quantity(w, "1"); Left(w, row, 2); }, nullptr},
  };
  for (const Case& c : cases) {
    const long orders = peer_.CountOf(140200), cancels = peer_.CountOf(140201);
    const size_t boxes = ModalLog().size();
    if (c.box) AnswerMessageBox("", IDOK);
    c.act();
    ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
    EXPECT_EQ(orders, peer_.CountOf(140200)) << c.what;
    EXPECT_EQ(cancels, peer_.CountOf(140201)) << c.what;
    if (c.box) {
      ASSERT_GT(ModalLog().size(), boxes) << c.what;
      EXPECT_NE(std::string::npos, ModalLog().back().text.find(c.box)) << c.what << ": " << ModalLog().back().text;
    } else if (std::string(c.what) != "a cancelled confirmation") {
      EXPECT_EQ(boxes, ModalLog().size()) << c.what;
    }
  }
  EXPECT_EQ(KR_PeerTradeRequestCount(140200), 0);
}

TEST_F(LadderTradeHubTest, ARefusedOrderSoundsAndShowsItsFailureBox) {
  const KRMD_struOptionBasicInfo call = Option(true);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(Field(call.szOptionCode, 16).c_str(), &q));
  peer_.FailNext(140200, -51, "资金不足");
  Quantity(w, "1");
  AnswerDialog("", IDOK);
  AnswerMessageBox("", IDOK);
  Left(w, RowOf(call, q.bid - 5 * q.tick), 3);
  ASSERT_TRUE(PumpUntil([&] {
    for (const ModalRecord& m : ModalLog())
      if (m.kind == AFX_MODAL_MESSAGEBOX && m.text.find("委托失败") != std::string::npos) return true;
    return false;
  }, 15000)) << "the failure box";
  EXPECT_TRUE(Shown("资金不足"));
  EXPECT_TRUE(PumpUntil([&] { return !Sounds().empty() && Sounds().back() == "fail.wav"; }, 5000));
  PumpFor(100);  // the screenshot's settling
  ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  SaveScreenshot(w, ShotPath("ladder_after_refused_order.png").c_str());
}

TEST_F(LadderTradeHubTest, ShortcutKeysOrderAtTheirLevelsAndCancelAndConditionsAreSetMergedAndCancelled) {
  void* savedS = nullptr;
  int savedSn = 0;
  KR_GetShortCut(savedS, savedSn, 0);
  KR_struShortCut cuts[3];
  std::memset(cuts, 0, sizeof cuts);
  cuts[0] = {0, VK_F1, "F1", 7, 0, 0};    // buy at bid 1
  cuts[1] = {1, VK_ADD, "+", 5, 0, 0};    // sell at ask 1 on the keypad plus
  cuts[2] = {7, 'C', "C", 0, 0, 0};       // cancel all
  KR_SetShortCut(cuts, 3);
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  Quantity(w, "1");
  ::SetFocus(::GetDlgItem(w, 23005));

  // Unticked, every key does nothing.
  for (UINT key : {UINT(VK_F1), UINT(187), UINT('C')}) PostKey(::GetDlgItem(w, 23005), key);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(0, KR_PeerTradeRequestCount(140200));
  EXPECT_EQ(0, KR_PeerTradeRequestCount(140201));

  ClickButton(::GetDlgItem(w, 23014));  // "快捷键" ticked: the key labels in their colours
  ASSERT_EQ(BST_CHECKED, CheckOf(::GetDlgItem(w, 23014)));
  AnswerDialog("", IDOK);
  PostKey(::GetDlgItem(w, 23005), VK_F1);
  ASSERT_TRUE(PumpUntil([] { return KR_PeerTradeRequestCount(140200) == 1; }, 15000));
  CKROptionReqFun0200 r = LastOrder();
  EXPECT_EQ(1, r.nTradeType);
  EXPECT_EQ(q.bid, r.llPrice) << "level 7: bid 1";
  AnswerDialog("", IDOK);
  PostKey(::GetDlgItem(w, 23005), 187);  // the main keyboard's equals key
  ASSERT_TRUE(PumpUntil([] { return KR_PeerTradeRequestCount(140200) == 2; }, 15000));
  r = LastOrder();
  EXPECT_EQ(2, r.nTradeType);
  EXPECT_EQ(q.ask, r.llPrice) << "level 5: ask 1";
  ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  SaveScreenshot(w, ShotPath("ladder_after_key_order.png").c_str());

  // Cancel all: the question, then one 140201 of the contract's resting orders.
  CGridCtrl* g = GridOf(w);
  EXPECT_TRUE(PumpUntil([&] { return Cell(g, 1, 2) != "0" || Cell(g, 1, 6) != "0"; }, 15000)) << "orders rest";
  AnswerMessageBox("", IDOK);
  PostKey(::GetDlgItem(w, 23005), 'C');
  ASSERT_TRUE(PumpUntil([] { return KR_PeerTradeRequestCount(140201) == 1; }, 15000));
  EXPECT_TRUE(Shown("确定撤销该期权合约[" + Field(call.szTradeCode, 24) + "]全部未成交的委托单"));

  // Conditions: a click in the buy conditions' column sets one, a second at the price merges, a right click
  // cancels it.
  const long long trigger = q.last + 30 * q.tick;
  const int row = RowOf(call, trigger);
  Quantity(w, "2");
  for (int i = 0; i < 2; ++i) {
    AnswerDialog("", IDOK);
    Left(w, row, 1);
  }
  KR_struCondTrigger* table = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_GetCondTrigger(table, count, 0));
  ASSERT_EQ(1, count);
  EXPECT_EQ(4, table[0].llQuantity) << "merged";
  EXPECT_EQ(trigger, table[0].llTriggerPrice);
  EXPECT_EQ(1, table[0].nKind);
  EXPECT_EQ(number, Field(table[0].szOptionCode, 16));
  delete[] table;
  EXPECT_EQ("4", Cell(g, row, 1));
  Right(w, row, 1);
  table = nullptr;
  count = -1;
  ASSERT_EQ(0, KR_GetCondTrigger(table, count, 0));
  EXPECT_EQ(0, count);
  delete[] table;
  EXPECT_EQ("", Cell(g, row, 1));
  KR_SetShortCut(savedS, savedSn);
  delete[] static_cast<char*>(savedS);
}

// From a short-cut key press (no confirmation) to the order row at the peer, against the bare trade pipe's
// round trip of the same row, in alternating blocks of one run; printed.
TEST_F(LadderTradeHubTest, KeyToOrderAtThePeerBesideTheBareRoundTrip) {
  KR_struDefaultParam d;
  std::memset(&d, 0, sizeof d);
  KR_SetDefaultParam(&d, 1);  // no confirmation, no sounds
  void* savedS = nullptr;
  int savedSn = 0;
  KR_GetShortCut(savedS, savedSn, 0);
  KR_struShortCut cut = {0, VK_F1, "F1", 11, 0, 0};  // buy at bid 5: the orders rest
  KR_SetShortCut(&cut, 1);
  const KRMD_struOptionBasicInfo call = Option(true);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  ClickButton(::GetDlgItem(w, 23014));
  Quantity(w, "1");
  HWND edit = ::GetDlgItem(w, 23005);
  ::SetFocus(edit);
  LARGE_INTEGER f;
  ::QueryPerformanceFrequency(&f);
  auto now = [] {
    LARGE_INTEGER c;
    ::QueryPerformanceCounter(&c);
    return c.QuadPart;
  };
  // The bare road: the ladder's own last row sent again through the pipe.
  std::vector<double> key, bare;
  CKROptionReqFun0200 row;
  std::memset(&row, 0, sizeof row);
  for (int block = 0; block < 10; ++block) {
    for (int i = 0; i < 10; ++i) {
      const int before = KR_PeerTradeRequestCount(140200);
      const long long t0 = now();
      PostKey(edit, VK_F1);
      ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > before; }, 10000)) << "press " << i;
      key.push_back(double(now() - t0) * 1000.0 / double(f.QuadPart));
    }
    row = LastOrder();
    for (int i = 0; i < 10; ++i) {
      const int before = KR_PeerTradeRequestCount(140200);
      const long long t0 = now();
      ASSERT_GT(KR_SendRequest(sink_.m_hWnd, 140200, 1038, id_, reinterpret_cast<char*>(&row), 1, nullptr, 0, nullptr, 0),
                0);
      ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > before; }, 10000));
      bare.push_back(double(now() - t0) * 1000.0 / double(f.QuadPart));
    }
  }
  auto pct = [](std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
  };
  std::printf("[ladder key to order] %zu presses: p50 %.3f ms, p99 %.3f ms; bare 140200 through the pipe: p50 %.3f ms, "
              "p99 %.3f ms\n",
              key.size(), pct(key, 0.5), pct(key, 0.99), pct(bare, 0.5), pct(bare, 0.99));
  EXPECT_EQ(200, KR_PeerTradeRequestCount(140200));
  KR_SetShortCut(savedS, savedSn);
  delete[] static_cast<char*>(savedS);
}

TEST_F(LadderTradeHubTest, ALinkLostAfterThePeerTookTheOrderShowsOneFailureBoxAndNoSecondOrder) {
  const KRMD_struOptionBasicInfo call = Option(true);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(Field(call.szOptionCode, 16).c_str(), &q));
  const int row = RowOf(call, q.bid - 5 * q.tick);
  // The peer takes the order and drops the link before answering: the pipe's answer without rows shows its
  // text in one failure box, and nothing is sent again.
  peer_.DropAt(140200, KR_PEER_DROP_AFTER_EXEC);
  Quantity(w, "1");
  AnswerDialog("", IDOK);
  AnswerMessageBox("", IDOK);
  Left(w, row, 3);
  ASSERT_TRUE(PumpUntil([&] {
    for (const ModalRecord& m : ModalLog())
      if (m.kind == AFX_MODAL_MESSAGEBOX && m.text.find("委托失败") != std::string::npos) return true;
    return false;
  }, 20000)) << "the failure box of the lost link";
  // The link was lost: no later request is behind it.
  PumpFor(300);  // guards the checks that no second box came and nothing more was sent
  int boxes = 0;
  for (const ModalRecord& m : ModalLog()) boxes += m.kind == AFX_MODAL_MESSAGEBOX;
  EXPECT_EQ(1, boxes);
  EXPECT_EQ(1, peer_.CountOf(140200)) << "the order once";
}

// Every item of both market boxes of a contract of each market goes out as its price type, without price, on
// the button's side; the peer takes each (no failure box).
TEST_F(LadderTradeHubTest, EveryMarketBoxItemOfBothMarketsOrdersItsPriceType) {
  KR_struDefaultParam d;
  std::memset(&d, 0, sizeof d);
  KR_SetDefaultParam(&d, 1);  // no confirmation
  const std::map<std::string, int> types = {{"FOK", 6}, {"FAK", 4}, {"GFD", 8}, {"本方最优", 3}, {"对方最优", 2},
                                            {"五档FAK", 5}};
  const struct {
    int market;
    std::set<std::string> items;
  } markets[] = {{6, {"FOK", "FAK", "GFD"}}, {7, {"FOK", "FAK", "本方最优", "对方最优", "五档FAK"}}};
  for (const auto& m : markets) {
    const KRMD_struOptionBasicInfo o = Option(true, m.market);
    const std::string number = Field(o.szOptionCode, 16);
    HWND w = OpenOn(o);
    ASSERT_TRUE(w) << m.market;
    Quantity(w, "1");
    for (const auto& button : {std::make_pair(23010, 1), std::make_pair(23013, 2)}) {
      HWND box = ::GetDlgItem(w, button.first == 23010 ? 23009 : 23012);
      std::set<std::string> seen;
      const int n = (int)::SendMessageA(box, CB_GETCOUNT, 0, 0);
      for (int i = 0; i < n; ++i) {
        char text[64] = {};
        ::SendMessageA(box, CB_GETLBTEXT, i, (LPARAM)text);
        seen.insert(text);
        ::SendMessageA(box, CB_SETCURSEL, i, 0);
        const int before = KR_PeerTradeRequestCount(140200);
        ::SendMessageA(w, WM_COMMAND, MAKEWPARAM(button.first, BN_CLICKED), (LPARAM)::GetDlgItem(w, button.first));
        ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) == before + 1; }, 5000))
            << m.market << " " << text << (ModalLog().empty() ? "" : ": " + ModalLog().back().text);
        const CKROptionReqFun0200 r = LastOrder();
        ASSERT_TRUE(types.count(text)) << text;
        EXPECT_EQ(types.at(text), r.nPriceType) << m.market << " " << text;
        EXPECT_EQ(button.second, r.nTradeType) << m.market << " " << text;
        EXPECT_EQ(0, r.llPrice) << m.market << " " << text;
        EXPECT_EQ(number, Field(r.szContractCode, 16));
        EXPECT_EQ(m.market == 7 ? 11 : 12, r.nMarket) << "the trade market of the row";
      }
      EXPECT_EQ(m.items, seen) << m.market << " box " << button.first;
    }
    EXPECT_EQ(1, ::SendMessageA(w, WM_KR_WNDEXIT, 0, 0));
  }
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything that brings a box";
  for (const ModalRecord& rec : ModalLog()) ADD_FAILURE() << "unexpected box: " << rec.text;
}

// The ladder's answer log writes its line for a taken market order of types 6, 4 and 8 and none for types 2, 3
// and 5 (对方最优, 本方最优, 五档FAK), which once logged as in the other windows.
TEST_F(LadderTradeHubTest, TheAnswerLogWritesNoLineForTakenOrdersOfTypesTwoThreeAndFive) {
  KR_struDefaultParam d;
  std::memset(&d, 0, sizeof d);
  KR_SetDefaultParam(&d, 1);  // no confirmation
  HWND w = OpenOn(Option(true, 7));
  ASSERT_TRUE(w);
  Quantity(w, "1");
  auto taken = [&](const std::string& tail) {
    int k = 0;
    for (const std::string& l : LogTexts(40001))
      if (l.find("委托成功") == 0 && l.find(",价格:" + tail) != std::string::npos) ++k;
    return k;
  };
  HWND box = ::GetDlgItem(w, 23009), button = ::GetDlgItem(w, 23010);
  auto order = [&](int item) {
    ::SendMessageA(box, CB_SETCURSEL, item, 0);
    const int before = KR_PeerTradeRequestCount(140200);
    ::SendMessageA(w, WM_COMMAND, MAKEWPARAM(23010, BN_CLICKED), (LPARAM)button);
    return PumpUntil([&] { return KR_PeerTradeRequestCount(140200) == before + 1; }, 5000);
  };
  const int n = (int)::SendMessageA(box, CB_GETCOUNT, 0, 0);
  ASSERT_EQ(5, n);
  for (int i = 0; i < n; ++i) ASSERT_TRUE(order(i)) << i;
  // One more FOK: its answer comes after all the others'.
  ASSERT_TRUE(order((int)::SendMessageA(box, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "FOK")));
  ASSERT_TRUE(PumpUntil([&] { return taken("FOK") == 2; }, 15000)) << "the two FOK answers";
  EXPECT_EQ(1, taken("FAK "));
  for (const char* t : {"对方最优", "本方最优", "五档FAK"}) EXPECT_EQ(0, taken(t)) << t;
  EXPECT_EQ(1, ::SendMessageA(w, WM_KR_WNDEXIT, 0, 0));
}

// One-sided orders close first: a buy closes the short and the covered positions in the order the close
// priority gives and opens the rest, a sell closes the long (and opens covered in the covered case); the
// automatic split cuts every row to the greatest quantity; a both-sided order opens whatever is held. Each
// case is one request whose rows the peer logged, from the positions the ladder's position read shows.
TEST_F(LadderTradeHubTest, OneSidedOrdersCloseByThePriorityAndSplitAndBothSidedOrdersOpen) {
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16), code = Field(call.szTradeCode, 24);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  // Short 3, covered 3 and long 3 of the call, filled at once.
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 2, '0', '0', 1, 3, q.bid - 3 * q.tick));
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 2, '0', '1', 1, 3, q.bid - 3 * q.tick));
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 1, '0', '0', 1, 3, q.ask + 3 * q.tick));
  struct Held {
    long long s, c, l;
  };
  Held seen = {-1, -1, -1};
  auto reader = [](int id, int funNo, char*& buf, int& count, int bufLen) {
    return KR_ZIVeravGetMaintianRows(id, funNo, buf, count, bufLen);
  };
  auto heldIs = [&](Held want) {
    return PumpUntil([&] {
      seen = {-1, -1, -1};
      return KrContractPositions(reader, id_, code.c_str(), number.c_str(), &seen.s, &seen.c, &seen.l) == 0 &&
             seen.s == want.s && seen.c == want.c && seen.l == want.l;
    }, 10000);
  };
  struct Row {
    int side;
    char openClose, covered;
    long long qty;
    bool operator==(const Row& o) const {
      return side == o.side && openClose == o.openClose && covered == o.covered && qty == o.qty;
    }
  };
  const long long buyAt = q.bid - 5 * q.tick, sellAt = q.ask + 5 * q.tick;  // both rest
  const struct Case {
    const char* what;
    Held before;
    int priority, split;  // split: the greatest quantity of one order, 0 no split
    bool both, covered;
    int side;
    const char* qty;
    std::vector<Row> rows;
  } cases[] = {
      {"priority 1: covered first", {3, 3, 3}, 1, 0, false, false, 1, "2", {{1, '1', '1', 2}}},
      {"priority 0: short first", {3, 1, 3}, 0, 0, false, false, 1, "2", {{1, '1', '0', 2}}},
      {"short, covered, then open, split by 2", {1, 1, 3}, 0, 2, false, false, 1, "5",
       {{1, '1', '0', 1}, {1, '1', '1', 1}, {1, '0', '0', 2}, {1, '0', '0', 1}}},
      {"a covered sell closes the long first", {0, 0, 3}, 0, 0, false, true, 2, "4", {{2, '1', '0', 3}, {2, '0', '1', 1}}},
      {"a both-sided covered sell opens covered", {0, 0, 0}, 0, 0, true, true, 2, "2", {{2, '0', '1', 2}}},
      {"a both-sided buy opens", {0, 0, 0}, 1, 0, true, false, 1, "2", {{1, '0', '0', 2}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(heldIs(c.before)) << c.what << ": held " << seen.s << "/" << seen.c << "/" << seen.l;
    KR_struDefaultParam d;
    std::memset(&d, 0, sizeof d);
    d.closeCoveredFirst = c.priority;
    d.autoSplit = c.split > 0;
    d.maxOrderAmount = c.split;
    KR_SetDefaultParam(&d, 1);
    ::SendMessageA(w, WM_KR_SETTINGCHANGED, 0, 0);  // as the settings window tells every window
    ::SendMessageA(::GetDlgItem(w, 23004), BM_SETCHECK, c.both ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendMessageA(::GetDlgItem(w, 23003), BM_SETCHECK, c.covered ? BST_CHECKED : BST_UNCHECKED, 0);
    Quantity(w, c.qty);
    const int before = KR_PeerTradeRequestCount(140200);
    const long long price = c.side == 1 ? buyAt : sellAt;
    Left(w, RowOf(call, price), c.side == 1 ? 3 : 5);
    ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) == before + 1; }, 5000)) << c.what;
    std::vector<CKROptionReqFun0200> sent(8);
    KR_PeerTradeRequest head;
    const int bytes = KR_PeerGetTradeRequest(140200, before, &head, reinterpret_cast<char*>(sent.data()),
                                             int(sent.size() * sizeof(CKROptionReqFun0200)));
    ASSERT_GT(bytes, 0) << c.what;
    sent.resize(size_t(head.rowCount));
    std::vector<Row> got;
    for (const CKROptionReqFun0200& r : sent) {
      got.push_back(Row{r.nTradeType, r.cOpenClose, r.cCovered, r.llQuantity});
      EXPECT_EQ(price, r.llPrice) << c.what;
    }
    EXPECT_TRUE(got == c.rows) << c.what << ": " << ::testing::PrintToString(head.rowCount);
  }
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything that brings a box";
  for (const ModalRecord& rec : ModalLog()) ADD_FAILURE() << "unexpected box: " << rec.text;
}

// The keys not yet pressed elsewhere, in one session over long and covered positions: covered close and covered
// open at their levels, cancel latest (the newest order only), close all after its question (one request of
// every held leg at the level's price), market buy typed in the contract box's edit and market sell at their
// types, then the keys whose setting is wrong: a level outside 0 to 12 and a market type other than 0 and 1.
TEST_F(LadderTradeHubTest, CoveredCancelLatestCloseAllAndMarketKeysAtThePeerAndWrongKeySettingsRefused) {
  KR_struDefaultParam d;
  std::memset(&d, 0, sizeof d);
  d.confirmCloseAll = 1;
  KR_SetDefaultParam(&d, 1);
  void* savedS = nullptr;
  int savedSn = 0;
  KR_GetShortCut(savedS, savedSn, 0);
  const KR_struShortCut cuts[] = {
      {5, 'R', "R", 11, 0, 0},  // covered close at bid 5
      {4, 'E', "E", 1, 0, 0},   // covered open at ask 5
      {6, 'T', "T", 0, 0, 0},   // cancel latest
      {8, 'Y', "Y", 0, 0, 0},   // close all at the upper limit
      {2, 'Q', "Q", 1, 0, 0},   // market buy FOK
      {3, 'W', "W", 0, 0, 0},   // market sell FAK
      {0, 'U', "U", 13, 0, 0},  // buy at no such level
  };
  KR_SetShortCut(const_cast<KR_struShortCut*>(cuts), int(sizeof cuts / sizeof cuts[0]));
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16), code = Field(call.szTradeCode, 24);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 2, '0', '1', 1, 2, q.bid - 3 * q.tick));
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 1, '0', '0', 1, 2, q.ask + 3 * q.tick));
  ASSERT_TRUE(PumpUntil([&] {
    auto reader = [](int id, int funNo, char*& buf, int& count, int bufLen) {
      return KR_ZIVeravGetMaintianRows(id, funNo, buf, count, bufLen);
    };
    long long s = -1, c = -1, l = -1;
    return KrContractPositions(reader, id_, code.c_str(), number.c_str(), &s, &c, &l) == 0 && c == 2 && l == 2;
  }, 10000)) << "covered 2 and long 2 held";
  ClickButton(::GetDlgItem(w, 23014));
  Quantity(w, "1");
  HWND qty = ::GetDlgItem(w, 23005), contractEdit = ::GetWindow(::GetDlgItem(w, 20001), GW_CHILD);
  ASSERT_TRUE(contractEdit);
  KR_PeerBooks books;
  // The order numbers of the account's open orders of the call.
  auto openOrders = [&] {
    std::vector<std::string> out;
    if (peer_.ReadBooks("10000003", &books))
      for (const KR_PeerOrderInfo& o : books.orders)
        if (o.code == number && o.filled + o.cancelled < o.quantity && o.status != '6' && o.status != '9')
          out.push_back(o.orderNo);
    return out;
  };
  struct Row {
    int side;
    char openClose, covered;
    int priceType;
    long long qty, price;
  };
  auto rowsOf = [](int index) {
    std::vector<Row> out;
    CKROptionReqFun0200 sent[4];
    KR_PeerTradeRequest head;
    if (KR_PeerGetTradeRequest(140200, index, &head, reinterpret_cast<char*>(sent), sizeof sent) > 0)
      for (int i = 0; i < head.rowCount && i < 4; ++i)
        out.push_back(Row{sent[i].nTradeType, sent[i].cOpenClose, sent[i].cCovered, sent[i].nPriceType,
                          sent[i].llQuantity, sent[i].llPrice});
    return out;
  };
  auto order = [&](HWND target, UINT key) -> std::vector<Row> {
    const int before = KR_PeerTradeRequestCount(140200);
    PostKey(target, key);
    if (!PumpUntil([&] { return KR_PeerTradeRequestCount(140200) == before + 1; }, 5000)) return {};
    return rowsOf(before);
  };
  auto same = [](const std::vector<Row>& a, const std::vector<Row>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].side != b[i].side || a[i].openClose != b[i].openClose || a[i].covered != b[i].covered ||
          a[i].priceType != b[i].priceType || a[i].qty != b[i].qty || a[i].price != b[i].price)
        return false;
    return true;
  };
  KRMD_struOptionSnapshot snap;
  ASSERT_TRUE(OptionSnapshot(number, &snap));
  const long long bid5 = snap.arrnSide1Price[4], ask5 = snap.arrnSide2Price[4];
  ASSERT_GT(bid5, 0);
  ASSERT_GT(ask5, 0);

  // Covered close: one-sided, a buy that closes the covered position; covered open: a covered sell-open.
  ::SendMessageA(::GetDlgItem(w, 23004), BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_TRUE(same(order(qty, 'R'), {{1, '1', '1', 1, 1, bid5}})) << "covered close";
  ::SendMessageA(::GetDlgItem(w, 23004), BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_TRUE(same(order(qty, 'E'), {{2, '0', '1', 1, 1, ask5}})) << "covered open";
  ASSERT_TRUE(PumpUntil([&] { return openOrders().size() == 2; }, 5000));
  CGridCtrl* g = GridOf(w);
  ASSERT_TRUE(CellIs(g, RowOf(call, bid5), 2, "1", 5000) && CellIs(g, RowOf(call, ask5), 6, "1", 5000))
      << "both rest in the ladder's columns";
  const std::string newest = openOrders().back();

  // Cancel latest: one row, the newest order's.
  const long cancels = peer_.CountOf(140201);
  PostKey(qty, 'T');
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140201) == cancels + 1; }, 5000));
  {
    CKROptionReqFun0201 rows[4];
    KR_PeerTradeRequest head;
    ASSERT_GT(KR_PeerGetTradeRequest(140201, KR_PeerTradeRequestCount(140201) - 1, &head, reinterpret_cast<char*>(rows),
                                     sizeof rows), 0);
    EXPECT_EQ(1, head.rowCount);
    EXPECT_EQ(newest, Field(rows[0].szOrderNo, 24));
  }
  ASSERT_TRUE(PumpUntil([&] { return openOrders().size() == 1; }, 5000)) << "the covered close still rests";

  // Close all: the question names the contract; the long 2 and the covered 1 still free close at the upper limit.
  AnswerMessageBox("", IDOK);
  ASSERT_TRUE(PumpUntil([&] {
    auto reader = [](int id, int funNo, char*& buf, int& count, int bufLen) {
      return KR_ZIVeravGetMaintianRows(id, funNo, buf, count, bufLen);
    };
    long long s = -1, c = -1, l = -1;
    return KrContractPositions(reader, id_, code.c_str(), number.c_str(), &s, &c, &l) == 0 && c == 1 && l == 2;
  }, 10000)) << "the resting covered close holds one";
  EXPECT_TRUE(same(order(qty, 'Y'), {{2, '1', '0', 1, 2, call.nHighLimitPrice}, {1, '1', '1', 1, 1, call.nHighLimitPrice}}))
      << "close all";
  EXPECT_TRUE(Shown("当前账户下,确定对该期权合约[" + code + "]所有持仓进行平仓交易?"));

  // Market keys: the buy typed in the contract box's edit, at their types, without price.
  EXPECT_TRUE(same(order(contractEdit, 'Q'), {{1, '0', '0', 6, 1, 0}})) << "market buy FOK from the contract box";
  EXPECT_EQ(code, Text(w, 20001)) << "the key is not typed into the box";
  EXPECT_TRUE(same(order(qty, 'W'), {{2, '0', '0', 4, 1, 0}})) << "market sell FAK";

  // Wrong settings: each says so and nothing goes out.
  KR_struShortCut changed[sizeof cuts / sizeof cuts[0]];
  std::memcpy(changed, cuts, sizeof cuts);
  changed[5] = {3, 'O', "O", 2, 0, 0};  // market sell of no such market type
  KR_SetShortCut(changed, int(sizeof cuts / sizeof cuts[0]));
  ::SendMessageA(w, WM_KR_SETTINGCHANGED, 0, 0);
  const struct {
    UINT key;
    const char* box;
  } wrong[] = {{'U', "买入快捷键委托价格设置错误"}, {'O', "市卖快捷键委托价格方式设置错误"}};
  for (const auto& c : wrong) {
    const int before = KR_PeerTradeRequestCount(140200);
    const size_t boxes = ModalLog().size();
    AnswerMessageBox("", IDOK);
    PostKey(qty, c.key);
    ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > boxes; }, 3000)) << c.box;
    EXPECT_NE(std::string::npos, ModalLog().back().text.find(c.box)) << ModalLog().back().text;
    ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
    EXPECT_EQ(before, KR_PeerTradeRequestCount(140200)) << c.box;
  }
  KR_SetShortCut(savedS, savedSn);
  delete[] static_cast<char*>(savedS);
}

// Refusals and answers at the peer: the risk gate's refusal, the confirmation with a contract warning
// (cancelled: nothing goes), cancels the peer refuses (a row's tip, and a refusal without rows), and an order
// while the servers are down.
TEST_F(LadderTradeHubTest, RiskRefusalWarningConfirmationRefusedCancelsAndServersDown) {
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16);
  HWND w = OpenOnWithTips(call, true);
  ASSERT_TRUE(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  const long long buyAt = q.bid - 5 * q.tick;
  const int row = RowOf(call, buyAt);
  struct RuleReset {
    ~RuleReset() { KR_SetWindContTrade(nullptr, 0); }
  } reset;

  // The gate refuses an order above its single-order limit with its text.
  KR_struWindContTrade rule = {};
  rule.enabled = 1;
  rule.kind = KR_RISK_SINGLE_ORDER;
  rule.value1 = 2;
  ASSERT_EQ(0, KR_SetWindContTrade(&rule, 1));
  Quantity(w, "3");
  AnswerMessageBox("", IDOK);
  Left(w, row, 3);
  EXPECT_TRUE(PumpUntil([&] { return Shown("超过风控上限2张"); }, 3000));
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_TRUE(Shown("超过风控上限2张"));
  EXPECT_EQ(0, KR_PeerTradeRequestCount(140200));

  // Every expiry near: the confirmation carries the warning; cancelled, nothing goes.
  rule.kind = KR_RISK_NEAR_EXPIRY;
  rule.value1 = 100000;
  ASSERT_EQ(0, KR_SetWindContTrade(&rule, 1));
  AllowReal(AFX_MODAL_DIALOG);
  std::string title, warning;
  OnModalShown([&](CWnd* dlg) {
    HWND h = dlg->m_hWnd;
    char t[128] = {};
    ::GetWindowTextA(h, t, sizeof t);
    title = t;
    warning = (LPCSTR)TextOf(::GetDlgItem(h, 23063));  // the warning line
    SaveScreenshot(h, ShotPath("ladder_confirm_warning.png").c_str());
    ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(h, IDCANCEL));
  });
  Quantity(w, "1");
  Left(w, row, 3);
  ASSERT_TRUE(PumpUntil([&] { return !warning.empty(); }, 5000));
  EXPECT_NE(std::string::npos, warning.find("合约临近到期")) << warning;
  EXPECT_EQ("委托下单", title);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(0, KR_PeerTradeRequestCount(140200));
  OnModalShown(nullptr);
  KR_SetWindContTrade(nullptr, 0);

  // A resting order the ladder still shows as open after the peer filled it: the peer refuses the cancel
  // with a row, and the tip names the order and the reason.
  std::string orderNo;
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 1, '0', '0', 1, 2, buyAt, &orderNo));
  CGridCtrl* g = GridOf(w);
  ASSERT_TRUE(CellIs(g, row, 2, "2", 5000));
  peer_.Hold(140304);
  ASSERT_EQ(0, peer_.FillPart("10000003", orderNo.c_str(), 2));
  AnswerMessageBox("", IDOK);  // the cancel question
  AnswerMessageBox("", IDOK);  // the tip
  Right(w, row, 2);
  ASSERT_TRUE(PumpUntil([&] { return Shown("合同号:[" + orderNo + "]撤单失败:"); }, 5000));
  peer_.Release(140304);

  // A refusal without rows still tells the trader.
  ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 1, '0', '0', 1, 1, buyAt - q.tick, &orderNo));
  ASSERT_TRUE(CellIs(g, row + 1, 2, "1", 5000));
  peer_.FailNext(140201, -51, "撤单时间已过");
  AnswerMessageBox("", IDOK);
  AnswerMessageBox("", IDOK);
  Right(w, row + 1, 2);
  ASSERT_TRUE(PumpUntil([&] { return Shown("撤单失败:撤单时间已过"); }, 5000));

  // Servers down: the order is refused before anything is sent.
  const int before = KR_PeerTradeRequestCount(140200);
  peer_.Stop();
  ASSERT_TRUE(PumpUntil([&] {
    int s = 0;
    return KR_ZIVeravGetServerState(id_, s) == -1 || s == 0 || s == 5 || s == 6;
  }, 5000)) << "the trade link seen down";
  AnswerMessageBox("", IDOK);
  Left(w, row, 3);
  EXPECT_TRUE(PumpUntil([&] { return Shown("尚未连接服务器,请检查网络状态再进行交易"); }, 3000));
  PumpFor(50);  // guards the check that nothing was sent (the link is down: no later request can go behind it)
  EXPECT_TRUE(Shown("尚未连接服务器,请检查网络状态再进行交易"));
  EXPECT_EQ(before, KR_PeerTradeRequestCount(140200));
}

// A right-click cancel of an order the peer filled meanwhile, and one the peer refuses without rows, with the
// ladder's tips setting (OrderSuccessTip) off, as shipped, and on: the refusal is in the ladder's log either way,
// naming the order and the server's text; a box tells it only with the tips on.
TEST_F(LadderTradeHubTest, RefusedCancelsAreToldInABoxOnlyWithTheTipsSettingOn) {
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16);
  for (const bool tips : {false, true}) {
    SCOPED_TRACE(tips ? "tips on" : "tips off");
    HWND w = OpenOnWithTips(call, tips);
    ASSERT_TRUE(w);
    KR_PeerQuote q = {};
    ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
    const long long buyAt = q.bid - 5 * q.tick;
    const int row = RowOf(call, buyAt);
    CGridCtrl* g = GridOf(w);
    const auto logged = [&](const std::string& piece) {
      for (const LogLine& l : LogLines())
        if (l.module == 40001 && l.text.find(piece) != std::string::npos) return true;
      return false;
    };
    const auto refusalBoxes = [&] {
      int n = 0;
      for (const ModalRecord& m : ModalLog()) n += m.kind == AFX_MODAL_MESSAGEBOX && m.text.find("撤单失败") != std::string::npos;
      return n;
    };

    // Filled meanwhile: the peer refuses the cancel with a row.
    std::string orderNo;
    ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 1, '0', '0', 1, 2, buyAt, &orderNo));
    ASSERT_TRUE(CellIs(g, row, 2, "2", 5000));
    peer_.Hold(140304);  // the ladder still shows the order open
    ASSERT_EQ(0, peer_.FillPart("10000003", orderNo.c_str(), 2));
    const int cancels = KR_PeerTradeRequestCount(140201);
    const int boxes = refusalBoxes();
    AnswerMessageBox("", IDOK);  // the cancel question
    if (tips) AnswerMessageBox("", IDOK);  // the refusal
    Right(w, row, 2);
    ASSERT_TRUE(PumpUntil([&] { return logged("撤单失败,合同号:" + orderNo + ","); }, 5000)) << "the refusal in the log";
    EXPECT_EQ(cancels + 1, KR_PeerTradeRequestCount(140201));
    if (tips) {
      ASSERT_TRUE(PumpUntil([&] { return refusalBoxes() == boxes + 1; }, 5000)) << "the refusal's box";
      EXPECT_EQ("合同号:[" + orderNo + "]撤单失败:委托已成交，不能撤单", ModalLog().back().text);
    }
    peer_.Release(140304);

    // Refused without rows.
    ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 1, '0', '0', 1, 1, buyAt - q.tick, &orderNo));
    ASSERT_TRUE(CellIs(g, row + 1, 2, "1", 5000));
    peer_.FailNext(140201, -51, "撤单时间已过");
    AnswerMessageBox("", IDOK);
    if (tips) AnswerMessageBox("", IDOK);
    Right(w, row + 1, 2);
    ASSERT_TRUE(PumpUntil([&] { return logged("撤单失败:撤单时间已过"); }, 5000)) << "the refusal in the log";
    if (tips) ASSERT_TRUE(PumpUntil([&] { return Shown("撤单失败:撤单时间已过"); }, 5000)) << "the refusal's box";
    ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything that brings a box";
    EXPECT_EQ(boxes + (tips ? 2 : 0), refusalBoxes()) << "a box for each refusal only with the tips on";
    CloseHubWindows(40000, 40001);
  }
}

// A buy condition set by a click fires once at the peer when the peer's price reaches its trigger, and leaves
// the table and the column.
TEST_F(LadderTradeHubTest, AConditionSetByAClickFiresOnceAtThePeerWhenThePriceReachesItsTrigger) {
  KR_struDefaultParam d;
  std::memset(&d, 0, sizeof d);
  KR_SetDefaultParam(&d, 1);  // no confirmation; conditions fire at the market (FAK)
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  const long long trigger = q.last + 10 * q.tick;
  const int row = RowOf(call, trigger);
  CGridCtrl* g = GridOf(w);
  Quantity(w, "2");
  Left(w, row, 1);
  ASSERT_TRUE(CellIs(g, row, 1, "2", 3000));
  // The condition engine sends from its own thread: no later request is behind it.
  PumpFor(100);  // guards the check that nothing was sent
  EXPECT_EQ(0, KR_PeerTradeRequestCount(140200)) << "below its trigger it waits";
  ASSERT_EQ(0, peer_.SetPrice(number.c_str(), trigger + 5 * q.tick));
  peer_.Step(1);  // the market data carries the moved price with the next step
  ASSERT_TRUE(PumpUntil([] { return KR_PeerTradeRequestCount(140200) == 1; }, 5000)) << "fired at the peer";
  const CKROptionReqFun0200 r = LastOrder();
  EXPECT_EQ(number, Field(r.szContractCode, 16));
  EXPECT_EQ(1, r.nTradeType);
  EXPECT_EQ('0', r.cOpenClose);
  EXPECT_EQ(2, r.llQuantity);
  EXPECT_EQ(4, r.nPriceType) << "FAK";
  EXPECT_TRUE(CellIs(g, row, 1, "", 5000)) << "the fired condition leaves the column";
  KR_struCondTrigger* table = nullptr;
  int count = -1;
  ASSERT_EQ(0, KR_GetCondTrigger(table, count, 0));
  EXPECT_EQ(0, count);
  delete[] table;
  peer_.Step(1);
  // The condition engine sends from its own thread: no later request is behind it.
  PumpFor(300);  // guards the check that nothing more was sent
  EXPECT_EQ(1, KR_PeerTradeRequestCount(140200)) << "once";
}

// Without the position read, a one-sided order and close all say so and send nothing; a both-sided order,
// which needs no positions, goes.
class LadderTradeNoPositionsHubTest : public LadderTradeHubTest {
 protected:
  std::vector<int> KeptQueries() override { return {140303, 140306, 140304, 140301}; }
};

TEST_F(LadderTradeNoPositionsHubTest, OneSidedOrdersAndCloseAllRefusedWithoutThePositionRead) {
  KR_struDefaultParam d;
  std::memset(&d, 0, sizeof d);
  KR_SetDefaultParam(&d, 1);
  void* savedS = nullptr;
  int savedSn = 0;
  KR_GetShortCut(savedS, savedSn, 0);
  KR_struShortCut cut = {8, 'Y', "Y", 7, 0, 0};  // close all at bid 1
  KR_SetShortCut(&cut, 1);
  const KRMD_struOptionBasicInfo call = Option(true);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(Field(call.szOptionCode, 16).c_str(), &q));
  const int row = RowOf(call, q.bid - 5 * q.tick);
  ClickButton(::GetDlgItem(w, 23014));
  Quantity(w, "1");
  ::SendMessageA(::GetDlgItem(w, 23004), BM_SETCHECK, BST_UNCHECKED, 0);
  const std::function<void()> acts[] = {[&] { Left(w, row, 3); }, [&] { Left(w, row, 5); },
                                        [&] { PostKey(::GetDlgItem(w, 23005), 'Y'); }};
  for (const auto& act : acts) {
    const size_t boxes = ModalLog().size();
    AnswerMessageBox("", IDOK);
    act();
    ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > boxes; }, 3000));
    EXPECT_EQ("获取持仓数据失败!禁止委托下单!", ModalLog().back().text);
  }
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(0, KR_PeerTradeRequestCount(140200));
  ::SendMessageA(::GetDlgItem(w, 23004), BM_SETCHECK, BST_CHECKED, 0);
  Left(w, row, 3);
  EXPECT_TRUE(PumpUntil([] { return KR_PeerTradeRequestCount(140200) == 1; }, 5000));
  KR_SetShortCut(savedS, savedSn);
  delete[] static_cast<char*>(savedS);
}

// Ctrl+V and Shift+Insert into the contract box's field, which takes no typing: a pasted code of the basic
// information switches the ladder to it; any other text is refused with the box and the ladder keeps its contract,
// and a clipboard with nothing but blanks is refused at the field with the refusal tip.
TEST_F(LadderTradeHubTest, APastedCodeInTheContractBoxSwitchesTheLadderOrIsRefused) {
  const KRMD_struOptionBasicInfo call = Option(true), put = Option(false);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  HWND edit = ::GetWindow(::GetDlgItem(w, 20001), GW_CHILD);
  ASSERT_TRUE(edit);
  ASSERT_TRUE(BringToForeground(w));
  const struct {
    const char* way;
    UINT modifiers, vk;
    std::string pasted;
    std::string shows;  // the code the box shows after it
    const char* box;    // the refusal's box, or null
    const char* tip;    // the refusal's tip under the box, or null
  } cases[] = {
      {"Ctrl+V", MOD_CONTROL, 'V', Field(put.szTradeCode, 24), Field(put.szTradeCode, 24), nullptr, nullptr},
      {"Ctrl+V", MOD_CONTROL, 'V', "", Field(put.szTradeCode, 24), nullptr, "剪贴板中没有合约代码，未粘贴"},
      {"Shift+Insert", MOD_SHIFT, VK_INSERT, " \r\n", Field(put.szTradeCode, 24), nullptr, "剪贴板中没有合约代码，未粘贴"},
      {"Shift+Insert", MOD_SHIFT, VK_INSERT, "1,000", Field(put.szTradeCode, 24), "在基本信息中找不到该合约[1,000]的相关信息,禁止交易", nullptr},
      {"Shift+Insert", MOD_SHIFT, VK_INSERT, " " + Field(call.szTradeCode, 24) + "\r\n", Field(call.szTradeCode, 24), nullptr, nullptr},
      {"Ctrl+V", MOD_CONTROL, 'V', "123456789012345678901234567890", Field(call.szTradeCode, 24),
       "在基本信息中找不到该合约[123456789012345678901234]的相关信息,禁止交易", nullptr},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.way) + " \"" + c.pasted + "\"";
    ::SetFocus(edit);
    ASSERT_TRUE(PutOnClipboard(w, c.pasted.c_str())) << what;
    const size_t boxes = ModalLog().size();
    if (c.box) AnswerMessageBox("", IDOK);
    ASSERT_TRUE(SendKeyChordTaken(c.modifiers, c.vk)) << what;
    if (c.tip) {
      // Refused at the field: the tip under it says why, and no box.
      EXPECT_EQ(c.tip, KrEditTipText(edit)) << what;
      EXPECT_EQ(boxes, ModalLog().size()) << what;
    } else if (c.box) {
      ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > boxes; }, 5000)) << what;
      EXPECT_EQ(c.box, ModalLog().back().text) << what;
    } else {
      ASSERT_TRUE(PumpUntil([&] { return Text(w, 20001) == c.shows; }, 10000)) << what;
    }
    EXPECT_EQ(c.shows, Text(w, 20001)) << what;
  }
  EXPECT_TRUE(FollowsPeer(w, Field(call.szOptionCode, 16))) << "the ladder follows the contract it shows";
}

// The contract box's list dropped by a click on its arrow and closed by Esc, as in any drop-down: the trader's next
// click, into the quantity under the box where the list lay, lands in the quantity and the ladder keeps the
// contract it shows, with no other contract picked from a list still open.
TEST_F(LadderTradeHubTest, EscClosesTheContractBoxsDroppedListAndAClickUnderItKeepsTheContract) {
  const KRMD_struOptionBasicInfo call = Option(true), put = Option(false);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  const HWND box = ::GetDlgItem(w, 20001), edit = ::GetWindow(box, GW_CHILD), quantity = ::GetDlgItem(w, 23005);
  ASSERT_TRUE(edit && quantity);
  ASSERT_TRUE(BringToForeground(w));
  // The put pasted: the box's list holds both contracts, the put shown.
  const std::string shown = Field(put.szTradeCode, 24);
  ::SetFocus(edit);
  ASSERT_TRUE(PutOnClipboard(w, shown.c_str()));
  ASSERT_TRUE(SendKeyChordTaken(MOD_CONTROL, 'V'));
  ASSERT_TRUE(PumpUntil([&] { return Text(w, 20001) == shown; }, 10000));
  ASSERT_TRUE(FollowsPeer(w, Field(put.szOptionCode, 16)));
  ASSERT_GE(::SendMessageA(box, CB_GETCOUNT, 0, 0), 2) << "the list holds the call and the put";
  const std::string title = Title(w);

  auto rightEdge = [](HWND h) {
    RECT rc;
    ::GetWindowRect(h, &rc);
    return POINT{rc.right - 6, (rc.top + rc.bottom) / 2};
  };
  auto dropped = [&] { return ::SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0) != 0; };
  ASSERT_TRUE(SendClick(rightEdge(box)));
  ASSERT_TRUE(PumpUntil(dropped, 3000)) << "a click on the arrow drops the list";
  ASSERT_TRUE(SendKeyChordTaken(0, VK_ESCAPE));
  EXPECT_TRUE(PumpUntil([&] { return !dropped(); }, 3000)) << "Esc closes the list";
  ASSERT_TRUE(SendClick(rightEdge(quantity)));
  EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == quantity; }, 3000)) << "the click lands in the quantity";
  EXPECT_EQ(shown, Text(w, 20001)) << "the box shows the contract it showed";
  EXPECT_EQ(title, Title(w)) << "and the ladder trades it";
}

// The price row the trader sees at the bottom of the ladder (or just under its heads) and the screen point in the
// middle of its shown part in a column: where his click on that row lands. False when no price row shows there.
static bool RowSeenAt(CGridCtrl* g, bool bottom, int col, int* row, POINT* at) {
  CRect client;
  g->GetClientRect(&client);
  for (int i = 0; i < client.Height(); ++i) {
    const int y = bottom ? client.bottom - 1 - i : client.top + i;
    const CCellID c = g->GetCellFromPt(CPoint(client.left + 1, y));
    if (c.row < 2) continue;
    CRect cell, shown;
    if (!g->GetCellRect(c.row, col, &cell) || !shown.IntersectRect(&cell, &client)) return false;
    *row = c.row;
    *at = shown.CenterPoint();
    ::ClientToScreen(g->m_hWnd, at);
    return true;
  }
  return false;
}

// End and Home typed in the contract box scroll the ladder to its last and first price rows, and it stays there
// while the price moves: the trader's click on the row he sees at its bottom or top orders at that row's price.
// In the other display modes they do nothing there. In every mode the box's caret stays where it was.
TEST_F(LadderTradeHubTest, HomeAndEndInTheContractBoxScrollTheLadderAndAClickThereOrdersAtThatRow) {
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  CGridCtrl* g = GridOf(w);
  HWND edit = ::GetWindow(::GetDlgItem(w, 20001), GW_CHILD);
  ASSERT_TRUE(edit);
  const int last = g->GetRowCount() - 1;
  ASSERT_GT(last, 100) << "a ladder longer than the window";
  ASSERT_TRUE(BringToForeground(w));
  const auto caret = [&] {
    DWORD from = 0, to = 0;
    ::SendMessageA(edit, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
    return std::make_pair(int(from), int(to));
  };
  const std::pair<int, int> atStart(1, 1);

  // The book and the list of orders: the keys are taken and change nothing.
  for (const int head : {3, 2}) {
    Head(w, head);
    for (const UINT vk : {(UINT)VK_END, (UINT)VK_HOME}) {
      const std::string what = std::string(vk == VK_END ? "End" : "Home") + " in the mode of head " + std::to_string(head);
      ::SetFocus(edit);
      ::SendMessageA(edit, EM_SETSEL, 1, 1);
      const int scrolled = g->GetScrollPos32(SB_VERT);
      ASSERT_TRUE(SendKeyChordTaken(0, vk)) << what;
      EXPECT_EQ(scrolled, g->GetScrollPos32(SB_VERT)) << what;
      EXPECT_EQ(atStart, caret()) << what << ": the caret stays";
    }
    Head(w, head);
  }

  // The ladder: End, then Home, each followed by a move of the price away from the rows shown.
  Quantity(w, "1");
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  const struct {
    const char* key;
    UINT vk;
    int row;          // the row the ladder shows at its bottom (End) or top (Home)
    long long price;  // that row's price
    long long moved;  // the last price the peer moves to meanwhile, ten ticks away (a step walks two at most)
  } cases[] = {
      {"End", VK_END, last, call.nLowLimitPrice, q.last + 10 * q.tick},
      {"Home", VK_HOME, 2, call.nHighLimitPrice, q.last - 10 * q.tick},
  };
  for (const auto& c : cases) {
    ::SetFocus(edit);
    ::SendMessageA(edit, EM_SETSEL, 1, 1);
    ASSERT_TRUE(SendKeyChordTaken(0, c.vk)) << c.key;
    EXPECT_EQ(atStart, caret()) << c.key << ": the caret stays";
    const bool bottom = c.vk == VK_END;
    int seen = -1;
    POINT at = {};
    ASSERT_TRUE(RowSeenAt(g, bottom, 3, &seen, &at)) << c.key;
    EXPECT_EQ(c.row, seen) << c.key << " scrolls the ladder to its " << (bottom ? "last" : "first") << " row";
    EXPECT_EQ(PriceText4(c.price), Cell(g, c.row, 4)) << c.key;
    // The price moves at the peer and the ladder marks it, in a row it does not show.
    ASSERT_EQ(0, peer_.SetPrice(number.c_str(), c.moved));
    peer_.Step(1);  // the market data carries the moved price (and the walk's step) with the next step
    ASSERT_TRUE(FollowsPeer(w, number)) << c.key << ": the moved price marked";
    ASSERT_TRUE(RowSeenAt(g, bottom, 3, &seen, &at)) << c.key;
    EXPECT_EQ(c.row, seen) << c.key << ": the ladder stays where the trader put it";
    // The trader clicks the row he sees there: a buy at its price.
    AnswerDialog("", IDOK);
    const long orders = peer_.CountOf(140200);
    ASSERT_TRUE(SendClick(at)) << c.key;
    ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == orders + 1; }, 15000)) << c.key;
    const CKROptionReqFun0200 r = LastOrder();
    EXPECT_EQ(number, Field(r.szContractCode, 16)) << c.key;
    EXPECT_EQ(1, r.nTradeType) << c.key;
    EXPECT_EQ(1, r.llQuantity) << c.key;
    EXPECT_EQ(c.price, r.llPrice) << c.key << ": ordered at " << PriceText4(r.llPrice) << ", the row aimed at shows "
                                  << PriceText4(c.price);
  }
}

// ---- the order confirmed is the order sent --------------------------------------------------------------------

// The ladder beside its contract list "合约列表", whose double click hands a contract to the ladder it opens.
class LadderListHubTest : public LadderTradeHubTest {
 protected:
  std::string Plugins() override { return "LadderDesk\nContractBoard\n"; }
  // Opens the contract list and waits for the peer's contracts; its list, or null.
  CKR_ListQueryTrade* OpenList() {
    RECT rc = {0, 400, 0, 0};
    CObject* o = nullptr;
    if (KR_ActivaWnd(0, 50000, 50007, rc) != 0 || KR_GetWnd(0, 50000, 50007, o) != 0) return nullptr;
    auto* dlg = dynamic_cast<CKRDialog_CallContractDisplay*>(o);
    if (!dlg) return nullptr;
    CKRWnd_ContractDisplay* pane = &dlg->Pane();
    if (!PumpUntil([&] { return pane->ContractCount() > 0 && pane->List().GetListItems() > 0; }, 20000)) return nullptr;
    return &pane->List();
  }
  // A double click on the row of a contract number, as the mouse gives it (press, release, double click,
  // release at the row). The trade code the row hands over, empty when no row shows the number.
  static std::string DoubleClickContract(CKR_ListQueryTrade* list, const std::string& number) {
    for (int i = 0; i < list->GetListItems(); ++i) {
      if (std::string((LPCSTR)list->GetCellText(i, 1)) != number) continue;
      list->EnsureVisible(i, FALSE);
      CRect rc;
      list->GetItemRect(i, &rc, LVIR_BOUNDS);
      const LPARAM at = MAKELPARAM(rc.left + 60, rc.CenterPoint().y);
      ::PostMessageA(list->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
      ::PostMessageA(list->m_hWnd, WM_LBUTTONUP, 0, at);
      ::PostMessageA(list->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
      ::PostMessageA(list->m_hWnd, WM_LBUTTONUP, 0, at);
      return std::string((LPCSTR)list->GetCellText(i, 2));
    }
    return std::string();
  }
  // The ladder the contract list opened (its own instance), or null.
  static HWND ListLadder() {
    for (const auto& l : Ladders())
      if (l.first == CKRWnd_ContractDisplay::kLadderInstance) return l.second;
    return nullptr;
  }
  // Whether the ladder's contract box shows the code.
  static bool Shows(HWND w, const std::string& code) { return w && Text(w, 20001) == code; }
  KRMD_struOptionBasicInfo BasicOf(const std::string& number) {
    for (const KRMD_struOptionBasicInfo& b : OptionBasics())
      if (Field(b.szOptionCode, 16) == number) return b;
    ADD_FAILURE() << "no basic information of " << number;
    return KRMD_struOptionBasicInfo();
  }
};

// A real click on a ladder cell: the grid scrolled to it, the press and release at its centre.
void ClickCell(HWND ladder, int row, int col) {
  CGridCtrl* g = dynamic_cast<CGridCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(ladder, 100007)));
  if (!g) return;
  g->EnsureVisible(row, col);
  CRect rc;
  g->GetCellRect(row, col, &rc);
  KrWindowTest::Click(g->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
}

// A double click in 合约列表 while the ladder's confirmation is open switches the ladder, as the trader asked,
// but what leaves is what the confirmation showed: the confirmed contract's order, and the confirmed
// contract's condition.
TEST_F(LadderListHubTest, ASwitchDuringTheConfirmationLeavesTheConfirmedContract) {
  const std::string first = "10000011", second = "10000013";
  const KRMD_struOptionBasicInfo o = BasicOf(first);
  CKR_ListQueryTrade* list = OpenList();
  ASSERT_NE(nullptr, list);
  const std::string firstCode = DoubleClickContract(list, first);
  ASSERT_FALSE(firstCode.empty());
  ASSERT_TRUE(PumpUntil([&] { return ListLadder() != nullptr; }, 10000));
  HWND w = ListLadder();
  ASSERT_TRUE(FollowsPeer(w, first));
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(first.c_str(), &q));
  AllowReal(AFX_MODAL_DIALOG);
  const struct Case {
    const char* what;
    int col;
    long long price;
    const char* title;
  } cases[] = {{"an order", 3, q.bid - 5 * q.tick, "委托下单"}, {"a condition", 1, q.last + 10 * q.tick, "条件单委托"}};
  for (const Case& c : cases) {
    if (!Shows(w, firstCode)) {
      DoubleClickContract(list, first);
      ASSERT_TRUE(PumpUntil([&] { return Shows(w, firstCode); }, 10000)) << c.what;
      ASSERT_TRUE(FollowsPeer(w, first)) << c.what;
    }
    Quantity(w, "2");
    std::string title, shown, secondCode;
    bool switched = false;
    OnModalShown([&](CWnd* dlg) {
      title = std::string(TextOf(dlg->m_hWnd));
      shown = std::string(TextOf(::GetDlgItem(dlg->m_hWnd, 23061)));
      secondCode = DoubleClickContract(list, second);
      switched = PumpUntil([&] { return Shows(w, secondCode); }, 10000);
      dlg->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, IDOK));
    });
    const long orders = peer_.CountOf(140200);
    ClickCell(w, RowOf(o, c.price), c.col);
    if (c.col == 3) {
      ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == orders + 1; }, 15000)) << c.what;
      const CKROptionReqFun0200 r = LastOrder();
      EXPECT_EQ(first, Field(r.szContractCode, 16)) << "the confirmed contract leaves";
      EXPECT_EQ(2, r.llQuantity);
      EXPECT_EQ(c.price, r.llPrice);
      EXPECT_NE(std::string::npos, shown.find("委托价格:" + PriceText4(c.price) + "元")) << shown;
    } else {
      ASSERT_TRUE(PumpUntil([&] { return !title.empty() && ::IsWindowEnabled(w); }, 15000)) << c.what;
      KR_struCondTrigger* table = nullptr;
      int count = 0;
      ASSERT_EQ(0, KR_GetCondTrigger(table, count, 0));
      ASSERT_EQ(1, count);
      EXPECT_EQ(first, Field(table[0].szOptionCode, 16)) << "the confirmed contract's condition";
      EXPECT_EQ(2, table[0].llQuantity);
      EXPECT_EQ(c.price, table[0].llTriggerPrice);
      delete[] table;
      EXPECT_NE(std::string::npos, shown.find("触发价格:" + PriceText4(c.price) + "元")) << shown;
    }
    OnModalShown(nullptr);
    EXPECT_EQ(c.title, title) << c.what;
    EXPECT_NE(std::string::npos, shown.find("合约编码:" + first + "\r\n")) << shown;
    EXPECT_NE(std::string::npos, shown.find("委托数量:2\r\n")) << shown;
    EXPECT_TRUE(switched) << c.what << ": the double click reached the ladder during the confirmation";
    EXPECT_TRUE(Shows(w, secondCode)) << c.what << ": and the ladder shows the contract the trader asked for";
  }
  EXPECT_EQ(1, peer_.CountOf(140200)) << "the condition waits";
}

// What the trader puts into the ladder's quantity by Ctrl+V or Shift+Insert either stays out whole (the edit
// keeps its text, with the kit's beep) or goes in whole; a click then orders exactly the quantity the edit
// shows and the confirmation showed, or refuses it and sends nothing. Never a cut number.
TEST_F(LadderTradeHubTest, PastedQuantitiesLeaveWholeOrNotAtAll) {
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  const long long price = q.bid - 5 * q.tick;
  HWND edit = ::GetDlgItem(w, 23005);
  CNumEdit* num = dynamic_cast<CNumEdit*>(CWnd::FromHandlePermanent(edit));
  ASSERT_NE(nullptr, num);
  ASSERT_TRUE(BringToForeground(w));
  AllowReal(AFX_MODAL_DIALOG);
  const char* entries[] = {"0.23456", "1.5", "1,000", "-1", "1000", "123456789012345678901234", "7"};
  const struct {
    const char* name;
    UINT modifiers, vk;
  } ways[] = {{"Ctrl+V", MOD_CONTROL, 'V'}, {"Shift+Insert", MOD_SHIFT, VK_INSERT}};
  for (const auto& way : ways)
    for (const char* entry : entries) {
      const std::string what = std::string(way.name) + " \"" + entry + "\"";
      ::SetWindowTextA(edit, "2");
      ::SetFocus(edit);
      ::SendMessageA(edit, EM_SETSEL, 0, -1);
      ASSERT_TRUE(PutOnClipboard(w, entry)) << what;
      const int refusals = num->Refusals();
      ASSERT_TRUE(SendKeyChord(way.modifiers, way.vk)) << what;
      ASSERT_TRUE(PumpUntil([&] { return std::string(TextOf(edit)) == entry || num->Refusals() > refusals; }, 5000))
          << what << ": the paste went neither in nor out";
      const std::string held(TextOf(edit));
      EXPECT_TRUE(held == entry || held == "2") << what << ": the edit holds " << held;
      const long long whole = KrOrderQuantity(held.c_str());
      std::string shown;
      OnModalShown([&](CWnd* dlg) {
        shown = std::string(TextOf(::GetDlgItem(dlg->m_hWnd, 23061)));
        dlg->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, IDOK));
      });
      const size_t boxes = ModalLog().size();
      if (whole <= 0) AnswerMessageBox("", IDOK);
      const long orders = peer_.CountOf(140200);
      ClickCell(w, RowOf(call, price), 3);
      if (whole > 0) {
        ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == orders + 1; }, 15000)) << what;
        EXPECT_EQ(whole, LastOrder().llQuantity) << what;
        EXPECT_NE(std::string::npos, shown.find("委托数量:" + held + "\r\n")) << what << ": " << shown;
      } else {
        ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > boxes; }, 5000)) << what;
        EXPECT_EQ("请输入正确的委托数量!", ModalLog().back().text) << what;
        EXPECT_TRUE(shown.empty()) << what << ": no confirmation of " << held;
        ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind an order that must not come";
        EXPECT_EQ(orders, peer_.CountOf(140200)) << what << ": nothing leaves";
      }
      OnModalShown(nullptr);
    }
}

// A split order whose middle part the server fails and whose last part never comes: the ladder shows the first
// part taken and the failed part's box; the transport releases the request once the parts wait has passed and
// the ladder shows that notice once; the link lost afterwards tells it nothing more (no second failure, no
// "连接中断" of an order long answered). Only the first row is placed.
TEST_F(LadderTradeHubTest, ASplitOrderWithAFailedMiddlePartIsToldOnceAndNotAgainWhenTheLinkGoes) {
  // The transport's parts wait for this test, set back however it ends. It gives up on the missing parts only
  // when the test lets it: long while the test releases the parts one by one (the wait runs from the latest
  // part, and a busy machine can take seconds between two releases), cut short once the failed part was told.
  struct PartsWait {
    int saved;
    ~PartsWait() { KR_CLTREQDATA_SetPartsWait(saved); }
  } partsWait{KR_CLTREQDATA_SetPartsWait(600000)};
  const KRMD_struOptionBasicInfo call = Option(true);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(Field(call.szOptionCode, 16).c_str(), &q));
  KR_struDefaultParam d;
  std::memset(&d, 0, sizeof d);
  d.autoSplit = 1;
  d.maxOrderAmount = 1;
  d.soundOnFail = 1;
  std::strcpy(d.soundFailFile, "fail.wav");
  d.soundOnAccept = 1;
  std::strcpy(d.soundAcceptFile, "ok.wav");
  KR_SetDefaultParam(&d, 1);
  ::SendMessageA(w, WM_KR_SETTINGCHANGED, 0, 0);  // as the settings window tells every window
  Quantity(w, "3");
  const size_t placed = [&] {
    KR_PeerBooks b;
    return peer_.ReadBooks("10000003", &b) ? b.orders.size() : size_t(0);
  }();
  const long orders = peer_.CountOf(140200);
  const int logged = KR_PeerTradeRequestCount(140200);
  // The peer's parts come one at a time: the first (taken), then the failed second; the third never comes.
  peer_.FailPartOfNext(140200, 2, -31, "委托处理中断");
  peer_.Hold(140200);
  const auto boxesWith = [&](const char* piece) {
    int n = 0;
    for (const ModalRecord& m : ModalLog()) n += m.kind == AFX_MODAL_MESSAGEBOX && m.text.find(piece) != std::string::npos;
    return n;
  };
  ClickCell(w, RowOf(call, q.bid - 5 * q.tick), 3);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == orders + 1; }, 15000)) << "the split order";
  KR_PeerTradeRequest head;
  ASSERT_GT(KR_PeerGetTradeRequest(140200, logged, &head, nullptr, 0), -1);
  EXPECT_EQ(3, head.rowCount) << "three rows of one";
  ASSERT_EQ(1, peer_.ReleaseFirst(140200, 1));
  ASSERT_TRUE(PumpUntil([&] { return !Sounds().empty() && Sounds().back() == "ok.wav"; }, 15000)) << "the first part";
  AnswerMessageBox("", IDOK);
  ASSERT_EQ(1, peer_.ReleaseFirst(140200, 1));
  ASSERT_TRUE(PumpUntil([&] { return boxesWith("委托处理中断") == 1; }, 15000)) << "the failed part's box";
  EXPECT_EQ(0, peer_.Release(140200)) << "no third part";
  AnswerMessageBox("", IDOK);
  KR_CLTREQDATA_SetPartsWait(10);  // from now the third part is given up
  ASSERT_TRUE(PumpUntil([&] { return boxesWith("部分委托未收到应答,请查询当日委托") == 1; }, 15000))
      << "the notice of the part that never came";
  // The link goes and comes back: nothing more is told of the order. The link is down only until the transport's
  // next reconnect round (a tenth of a second here), too short to be seen by looking at its state; what shows it
  // went is the account's new login at the peer and its answer, and then the link is up again.
  const size_t boxes = ModalLog().size();
  ASSERT_TRUE(LoseTheTradeLink(false, sink_.heads)) << "the link lost, the account logged in again and linked";
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything that brings a box";
  EXPECT_EQ(boxes, ModalLog().size()) << "no box after the link went: " << ModalLog().back().text;
  EXPECT_EQ(0, boxesWith("连接中断"));
  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks("10000003", &books));
  EXPECT_EQ(placed + 1, books.orders.size()) << "the first row only";
}

// A split order of three rows whose first part is answered and whose later parts never come: once the transport
// gives up on them the ladder names the two orders to look up in 当日委托, in one box (before, the box showed the
// transport's bare notice and named no order).
TEST_F(LadderTradeHubTest, ASplitOrderWhoseLaterPartsNeverComeNamesThoseOrders) {
  struct PartsWait {
    int saved;
    ~PartsWait() { KR_CLTREQDATA_SetPartsWait(saved); }
  } partsWait{KR_CLTREQDATA_SetPartsWait(500)};
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  KR_struDefaultParam d;
  std::memset(&d, 0, sizeof d);
  d.autoSplit = 1;
  d.maxOrderAmount = 2;
  d.soundOnAccept = 1;
  std::strcpy(d.soundAcceptFile, "ok.wav");
  KR_SetDefaultParam(&d, 1);
  ::SendMessageA(w, WM_KR_SETTINGCHANGED, 0, 0);
  Quantity(w, "5");
  const long orders = peer_.CountOf(140200);
  const int from = KR_PeerTradeRequestCount(140200);
  peer_.Hold(140200);
  AnswerMessageBox("", IDOK);  // the orders whose answers never came
  ClickCell(w, RowOf(call, q.bid - 5 * q.tick), 3);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == orders + 1; }, 15000)) << "the split order";
  std::vector<CKROptionReqFun0200> rows(4);
  const int bytes = KR_PeerGetTradeRequest(140200, from, nullptr, reinterpret_cast<char*>(rows.data()),
                                           int(rows.size() * sizeof rows[0]));
  ASSERT_EQ(int(3 * sizeof rows[0]), bytes) << "one request of three rows";
  ASSERT_EQ(1, peer_.ReleaseFirst(140200, 1)) << "the first part";
  const bool told = PumpUntil([&] { return Shown("部分委托未收到应答"); }, 15000);
  peer_.Release(140200);
  ASSERT_TRUE(told) << "the trader is told";
  std::string want = "部分委托未收到应答,请查询当日委托:";
  for (int i = 1; i < 3; ++i) want += "\n合约编码:" + number + " 买入开仓 数量:" + std::to_string(rows[i].llQuantity);
  std::vector<std::string> boxes;
  for (const ModalRecord& m : ModalLog())
    if (m.kind == AFX_MODAL_MESSAGEBOX) boxes.push_back(m.text);
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(want, boxes[0]);
  EXPECT_TRUE(Sounds().empty() || Sounds().front() == "ok.wav") << "the first part taken";
}

// A cancel of three orders at one price whose first answer comes and whose later parts never do: once the
// transport gives up on them the ladder names the two cancels to look up in 当日委托 (before, only the
// transport's bare notice, naming no order).
TEST_F(LadderTradeHubTest, ACancelOfSeveralOrdersWhoseLaterPartsNeverComeNamesThoseCancels) {
  struct PartsWait {
    int saved;
    ~PartsWait() { KR_CLTREQDATA_SetPartsWait(saved); }
  } partsWait{KR_CLTREQDATA_SetPartsWait(500)};
  const KRMD_struOptionBasicInfo call = Option(true);
  const std::string number = Field(call.szOptionCode, 16);
  HWND w = OpenOn(call);
  ASSERT_TRUE(w);
  KR_PeerQuote q = {};
  ASSERT_TRUE(peer_.Quote(number.c_str(), &q));
  const long long buyAt = q.bid - 5 * q.tick;
  const int row = RowOf(call, buyAt);
  for (int i = 0; i < 3; ++i) {
    std::string orderNo;
    ASSERT_EQ(0, peer_.PlaceOptionOrder("10000003", number.c_str(), 1, '0', '0', 1, 1, buyAt, &orderNo));
  }
  CGridCtrl* g = GridOf(w);
  ASSERT_TRUE(CellIs(g, row, 2, "3")) << "three orders rest on the row";
  const long cancels = peer_.CountOf(140201);
  const int from = KR_PeerTradeRequestCount(140201);
  peer_.Hold(140201);
  AnswerMessageBox("", IDOK);  // the cancel question
  AnswerMessageBox("", IDOK);  // the cancels whose answers never came
  Right(w, row, 2);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140201) == cancels + 1; }, 15000)) << "the cancels";
  std::vector<CKROptionReqFun0201> rows(4);
  const int bytes = KR_PeerGetTradeRequest(140201, from, nullptr, reinterpret_cast<char*>(rows.data()),
                                           int(rows.size() * sizeof rows[0]));
  ASSERT_EQ(int(3 * sizeof rows[0]), bytes) << "one request of three cancels";
  ASSERT_EQ(1, peer_.ReleaseFirst(140201, 1)) << "the first cancel's answer";
  const bool told = PumpUntil([&] { return Shown("笔撤单未收到应答"); }, 15000);
  peer_.Release(140201);
  ASSERT_TRUE(told) << "the trader is told";
  std::string want = "2笔撤单未收到应答,请在当日委托中查询:";
  for (int i = 1; i < 3; ++i)
    want += "\r\n合同号:" + Field(rows[i].szOrderNo, sizeof rows[i].szOrderNo) +
            " 合约编码:" + Field(rows[i].szContractCode, sizeof rows[i].szContractCode);
  std::vector<std::string> boxes;
  for (const ModalRecord& m : ModalLog())
    if (m.kind == AFX_MODAL_MESSAGEBOX) boxes.push_back(m.text);
  ASSERT_EQ(2u, boxes.size()) << "the question and the cancels to look up";
  EXPECT_EQ(want, boxes[1]);
}

// ---- the ladder and the chooser on the screen

class LadderScreenHubTest : public LadderHubTest {
 protected:
  std::string Plugins() override { return "LadderDesk\nSymbolPicker\n"; }
  static CRect WorkArea() {
    CRect work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
  }
  // The colour the screen shows at a point of a window (client coordinates), after it painted.
  static COLORREF ShownAt(HWND h, int x, int y) {
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = ::GetDC(h);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(h, dc);
    return c;
  }
  // The point of a grid halfway between its last row and its bottom, in the grid's client coordinates;
  // false when the rows fill it.
  static bool BelowTheRows(CGridCtrl* g, CPoint& at) {
    CRect rc, last;
    g->GetClientRect(&rc);
    if (!g->GetCellRect(g->GetRowCount() - 1, 0, &last) || last.bottom + 4 >= rc.bottom) return false;
    at = CPoint(last.left + 5, (last.bottom + rc.bottom) / 2);
    return true;
  }
};

// The ladder docked at the right edge of the work area: 换 opens the chooser inside the work area, so every
// put of the board can be reached; and an empty ladder shows its own grey ground below its rows.
TEST_F(LadderScreenHubTest, TheChooserOfALadderAtTheRightEdgeOpensOnTheScreenAndTheEmptyLadderShowsItsGround) {
  HWND w = Open(0);
  ASSERT_TRUE(w);
  const CRect work = WorkArea();
  CRect wr;
  ::GetWindowRect(w, &wr);
  // Docked as the first start puts it: at the right edge, from under the bar to the bottom.
  ::SetWindowPos(w, nullptr, work.right - wr.Width(), work.top + 71, wr.Width(), work.Height() - 71, SWP_NOZORDER);
  CPoint below;
  ASSERT_TRUE(BelowTheRows(GridOf(w), below));
  EXPECT_EQ(RGB(208, 206, 207), ShownAt(GridOf(w)->m_hWnd, below.x, below.y)) << "the ladder's ground, not black";

  AllowReal(AFX_MODAL_DIALOG);
  CRect at;
  bool shown = false;
  OnModalShown([&](CWnd* dlg) {
    auto* pick = dynamic_cast<CKR_Com_VerifySelect*>(dlg);
    ASSERT_NE(nullptr, pick);
    // The board filled: the chooser has its full size.
    EXPECT_TRUE(PumpUntil([&] { return pick->GetGrid() && pick->GetGrid()->GetItemText(1, 4).GetLength() > 0; }, 10000));
    dlg->GetWindowRect(&at);
    shown = true;
    pick->EndDialog(IDCANCEL);
  });
  Click(::GetDlgItem(w, 23002));
  ASSERT_TRUE(PumpUntil([&] { return shown; }, 10000)) << "换 opened the chooser";
  CRect inside;
  inside.IntersectRect(&at, &work);
  EXPECT_TRUE(inside == at) << "the chooser (" << at.left << ", " << at.top << ", " << at.right << ", " << at.bottom
                            << ") lies inside the work area (" << work.right << " x " << work.bottom << ")";
}

// A ladder asked for at a place too narrow for its grid, at the right edge (the shipped layout on a screen
// narrower than it was made for): the ladder takes its grid's width and stays inside the work area.
TEST_F(LadderScreenHubTest, ALadderAskedTooNarrowAtTheRightEdgeStaysOnTheScreen) {
  const CRect work = WorkArea();
  const CRect asked(work.right - 165, work.top + 72, work.right, work.bottom);
  ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40001, asked));
  HWND w = nullptr;
  for (const auto& l : Ladders()) w = l.second;
  ASSERT_TRUE(w);
  CRect wr;
  ::GetWindowRect(w, &wr);
  EXPECT_GT(wr.Width(), asked.Width()) << "the ladder keeps its grid's width";
  CRect inside;
  inside.IntersectRect(&wr, &work);
  EXPECT_TRUE(inside == wr) << "the ladder (" << wr.left << ", " << wr.top << ", " << wr.right << ", " << wr.bottom
                            << ") lies inside the work area (" << work.right << " x " << work.bottom << ")";
}

// The first start's ladder at the place its layout gives it (down the right edge of a 1600 x 1000 screen: 493
// wide, its columns' 485 and its frame's 8): the ladder stays at that place, and it and its grid lie inside the
// work area, the grid within the ladder, every column whole.
TEST_F(LadderScreenHubTest, TheFirstStartLadderAtItsLayoutPlaceAndItsGridLieInsideTheWorkArea) {
  const CRect work = WorkArea();
  ASSERT_GE(work.right, 1600) << "the layout is made for a 1600 x 1000 screen";
  const int layoutWidth = 493;
  const CRect asked(CPoint(work.right - layoutWidth, 72), CSize(layoutWidth, 928));
  ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40001, asked));
  HWND w = nullptr;
  for (const auto& l : Ladders()) w = l.second;
  ASSERT_TRUE(w);
  ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(w) != FALSE; }, 5000));
  CRect wr, gr, cr;
  ::GetWindowRect(w, &wr);
  ::GetWindowRect(GridOf(w)->m_hWnd, &gr);
  ::GetClientRect(w, &cr);
  ::ClientToScreen(w, reinterpret_cast<POINT*>(&cr.left));
  ::ClientToScreen(w, reinterpret_cast<POINT*>(&cr.right));
  const auto text = [](const CRect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
  };
  CRect inside;
  inside.IntersectRect(&wr, &work);
  EXPECT_TRUE(inside == wr) << "the ladder " << text(wr) << " lies inside the work area " << text(work);
  inside.IntersectRect(&gr, &cr);
  EXPECT_TRUE(inside == gr) << "the grid " << text(gr) << " lies inside the ladder's client " << text(cr);
  inside.IntersectRect(&gr, &work);
  EXPECT_TRUE(inside == gr) << "the grid " << text(gr) << " lies inside the work area " << text(work);
  // No column cut: the grid's client is as wide as its columns, which are as wide as the layout was written for.
  CGridCtrl* g = GridOf(w);
  int columns = 0;
  for (int c = 0; c < g->GetColumnCount(); ++c) columns += g->GetColumnWidth(c);
  EXPECT_EQ(485, columns);
  CRect gc;
  g->GetClientRect(&gc);
  EXPECT_GE(gc.Width(), columns) << "the grid's client shows its last column whole";
  EXPECT_EQ(columns, cr.Width()) << "the ladder's client is as wide as the columns";
  EXPECT_TRUE(wr == asked) << "the ladder " << text(wr) << " stays at its layout place " << text(asked)
                           << " (frame " << wr.Width() - cr.Width() << " wide)";
  SCROLLBARINFO sb = {};
  sb.cbSize = sizeof sb;
  if (::GetScrollBarInfo(GridOf(w)->m_hWnd, OBJID_HSCROLL, &sb))
    EXPECT_TRUE(sb.rgstate[0] & STATE_SYSTEM_INVISIBLE) << "no scroll bar across the grid";
  SaveScreenshot(w, ShotPath("ladder_first_start_place.png").c_str());
}

// A double click on a contract of 品种选择 opens a ladder that shows that contract; the chooser's board
// shows the window's ground below its rows.
TEST_F(LadderScreenHubTest, ADoubleClickInTheChooserOpensALadderOfThatContract) {
  ASSERT_EQ(0, KR_ActivaWnd(0, 20000, 20001, CRect(20, 100, 0, 0)));
  CObject* obj = nullptr;
  ASSERT_EQ(0, KR_GetWnd(-1, 20000, 20001, obj));
  auto* chooser = dynamic_cast<CKR_VerifyChoice*>(obj);
  ASSERT_NE(nullptr, chooser);
  CKR_VerifyChoiceGridCtrl& g = chooser->GetGrid();
  ASSERT_TRUE(PumpUntil([&] { return g.GetRowCount() > 2 && g.GetItemText(1, 4).GetLength() > 0; }, 15000))
      << "the board filled";
  // A call of the underlying shown, and its cell: the column of its month, the row of its strike.
  CString underlying;
  g.GetCurUnderlying(underlying);
  const KRMD_struOptionBasicInfo* rec = nullptr;
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  for (const KRMD_struOptionBasicInfo& b : basics)
    if (krboard::UnderlyingName(&b) == (LPCSTR)underlying && b.cCallOrPut == 'C' && krboard::HasBoardCode(&b)) {
      rec = &b;
      break;
    }
  ASSERT_NE(nullptr, rec) << "a call of " << (LPCSTR)underlying;
  KR_struExercisePrice strike = {};
  std::strncpy(strike.szExercisePrice, krboard::StrikeText(rec, krboard::Variant::Window).c_str(), 39);
  strike.cContractFlag = krboard::LetterOf(rec);
  int row = -1, col = -1;
  for (int c = 0; c < krboard::kStrikeColumn; ++c)
    if (std::string(g.GetItemText(0, c)) == krboard::MonthOf(rec)) col = c;
  for (int r = 1; r < g.GetRowCount(); ++r)
    if (std::string(g.GetItemText(r, krboard::kStrikeColumn)) == krboard::StrikeCellText(strike)) row = r;
  ASSERT_GE(row, 1) << krboard::StrikeCellText(strike);
  ASSERT_GE(col, 0) << krboard::MonthOf(rec);
  ASSERT_TRUE(Ladders().empty());

  CRect cell;
  ASSERT_TRUE(g.GetCellRect(row, col, &cell));
  const LPARAM lp = MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y);
  ::PostMessageA(g.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lp);
  ::PostMessageA(g.m_hWnd, WM_LBUTTONUP, 0, lp);
  ::PostMessageA(g.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, lp);
  ::PostMessageA(g.m_hWnd, WM_LBUTTONUP, 0, lp);
  ASSERT_TRUE(PumpUntil([&] { return Ladders().size() == 1; }, 10000)) << "the double click opened a ladder";
  const HWND ladder = Ladders()[0].second;
  const std::string code = krboard::TradeCode(rec);
  EXPECT_TRUE(PumpUntil([&] { return Text(ladder, 20001) == code; }, 10000))
      << "the ladder shows " << code << ", not '" << Text(ladder, 20001) << "'";
  EXPECT_EQ(krboard::ContractName(rec) + "-", Title(ladder).substr(0, krboard::ContractName(rec).size() + 1));

  // Taller than its rows: below them the window's ground.
  CRect cr;
  chooser->GetWindowRect(&cr);
  chooser->SetWindowPos(nullptr, 0, 0, cr.Width(), cr.Height() + 150, SWP_NOMOVE | SWP_NOZORDER);
  CPoint below;
  ASSERT_TRUE(BelowTheRows(&g, below));
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), ShownAt(g.m_hWnd, below.x, below.y)) << "the window's ground, not black";
}

// 品种选择 follows the ladders it opened as the trader closes them: a ladder opened by a double click and closed
// by its ✕ gives its contract's mark and its place under the limit back, so after the board's reload the same
// double click opens a ladder that shows the contract again. All by the real pointer.
TEST_F(LadderScreenHubTest, ALadderClosedFromTheChooserIsForgottenAndTheSameDoubleClickShowsItsContractAgain) {
  ASSERT_EQ(0, KR_ActivaWnd(0, 20000, 20001, CRect(20, 100, 0, 0)));
  CObject* obj = nullptr;
  ASSERT_EQ(0, KR_GetWnd(-1, 20000, 20001, obj));
  auto* chooser = dynamic_cast<CKR_VerifyChoice*>(obj);
  ASSERT_NE(nullptr, chooser);
  CKR_VerifyChoiceGridCtrl& g = chooser->GetGrid();
  ASSERT_TRUE(PumpUntil([&] { return g.GetRowCount() > 2 && g.GetItemText(1, 4).GetLength() > 0; }, 15000))
      << "the board filled";
  CString underlying;
  g.GetCurUnderlying(underlying);
  // A call on the board that no ladder of an earlier test holds.
  CStringArray taken;
  GetManageItem(underlying, taken);
  const auto isTaken = [&](const std::string& c) {
    for (INT_PTR i = 0; i < taken.GetSize(); ++i)
      if (c == (LPCSTR)taken[i]) return true;
    return false;
  };
  std::string code;
  for (const KRMD_struOptionBasicInfo& b : OptionBasics())
    if (krboard::UnderlyingName(&b) == (LPCSTR)underlying && b.cCallOrPut == 'C' && krboard::HasBoardCode(&b) &&
        !isTaken(krboard::TradeCode(&b)) && chooser->CellOfCode(krboard::TradeCode(&b).c_str()).first >= 1) {
      code = krboard::TradeCode(&b);
      break;
    }
  ASSERT_FALSE(code.empty()) << "a call of " << (LPCSTR)underlying << " on the board";
  // The items of ladders that earlier tests of this process left at their end stay counted: the count is
  // read against what it was before.
  int held = -1;
  GetManageItemSize(held);
  ASSERT_TRUE(Ladders().empty());

  const auto doubleClick = [&] {
    const std::pair<int, int> cell = chooser->CellOfCode(code.c_str());
    g.EnsureVisible(cell.first, cell.second);
    CRect rc;
    if (!g.GetCellRect(cell.first, cell.second, &rc)) return false;
    CPoint at = rc.CenterPoint();
    g.ClientToScreen(&at);
    return BringToForeground(chooser->m_hWnd) && SendClick(at) && SendClick(at);
  };
  const auto cellOpen = [&] {
    const std::pair<int, int> cell = chooser->CellOfCode(code.c_str());
    return (g.GetItemState(cell.first, cell.second) & KR_BOARD_STATE_OPEN) != 0;
  };
  const auto count = [&] {
    int n = -1;
    GetManageItemSize(n);
    return n - held;
  };

  ASSERT_TRUE(doubleClick());
  ASSERT_TRUE(PumpUntil([&] { return Ladders().size() == 1; }, 10000)) << "the double click opened a ladder";
  HWND ladder = Ladders()[0].second;
  ASSERT_TRUE(PumpUntil([&] { return Text(ladder, 20001) == code; }, 10000)) << "the ladder shows " << code;
  EXPECT_TRUE(cellOpen());
  EXPECT_EQ(1, count());
  {
    // The code box shows the whole code, its strike included.
    const HWND box = ::GetDlgItem(ladder, 20001), edit = ::GetWindow(box, GW_CHILD);
    ASSERT_TRUE(edit);
    CRect room;
    ::GetClientRect(edit, &room);
    HDC dc = ::GetDC(edit);
    HGDIOBJ was = ::SelectObject(dc, (HFONT)::SendMessageA(box, WM_GETFONT, 0, 0));
    SIZE text = {};
    ::GetTextExtentPoint32A(dc, code.c_str(), (int)code.size(), &text);
    ::SelectObject(dc, was);
    ::ReleaseDC(edit, dc);
    EXPECT_LE(text.cx, room.Width()) << code << " is cut in the code box";
  }

  // The trader closes the ladder by its ✕.
  auto* frame = dynamic_cast<CKR_DialogExt*>(CWnd::FromHandlePermanent(ladder));
  ASSERT_NE(nullptr, frame);
  CRect wr;
  ::GetWindowRect(ladder, &wr);
  const CPoint closeAt = wr.TopLeft() + frame->m_rcClose.CenterPoint();
  ASSERT_TRUE(BringToForeground(ladder));
  ASSERT_TRUE(SendClick(closeAt));
  ASSERT_TRUE(PumpUntil([&] { return Ladders().empty(); }, 10000)) << "the close box closed the ladder";
  EXPECT_TRUE(PumpUntil([&] { return !cellOpen(); }, 5000)) << "the closed ladder's contract is no longer marked";
  EXPECT_EQ(0, count()) << "the closed ladder gave its place under the limit back";

  // The board's reload marks only what is open, and the same double click shows the contract again.
  chooser->FilterData();
  EXPECT_FALSE(cellOpen());
  ASSERT_TRUE(doubleClick());
  ASSERT_TRUE(PumpUntil([&] { return Ladders().size() == 1; }, 10000)) << "the second double click opened a ladder";
  ladder = Ladders()[0].second;
  EXPECT_TRUE(PumpUntil([&] { return Text(ladder, 20001) == code; }, 10000))
      << "the ladder shows " << code << ", not '" << Text(ladder, 20001) << "'";
  EXPECT_TRUE(cellOpen());
  EXPECT_EQ(1, count());
  SaveScreenshot(chooser->m_hWnd, ShotPath("chooser_after_reopen.png").c_str());
  SaveScreenshot(ladder, ShotPath("ladder_reopened_from_chooser.png").c_str());

  // Closed again, it gives the place back again.
  ::SendMessageA(ladder, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return Ladders().empty() && count() == 0; }, 10000));
}

// A ladder 品种选择 did not open (opened from the menu, through the hub as the menu does, and given a contract as
// the contract list gives one), minimised: a double click on its contract in 品种选择 brings that ladder forward,
// restored, and opens no second one. All by the real pointer.
TEST_F(LadderScreenHubTest, ADoubleClickOnTheContractOfALadderOpenedFromTheMenuBringsThatLadderForward) {
  ASSERT_EQ(0, KR_ActivaWnd(0, 20000, 20001, CRect(20, 100, 0, 0)));
  CObject* obj = nullptr;
  ASSERT_EQ(0, KR_GetWnd(-1, 20000, 20001, obj));
  auto* chooser = dynamic_cast<CKR_VerifyChoice*>(obj);
  ASSERT_NE(nullptr, chooser);
  CKR_VerifyChoiceGridCtrl& g = chooser->GetGrid();
  ASSERT_TRUE(PumpUntil([&] { return g.GetRowCount() > 2 && g.GetItemText(1, 4).GetLength() > 0; }, 15000))
      << "the board filled";
  CString underlying;
  g.GetCurUnderlying(underlying);
  CStringArray taken;
  GetManageItem(underlying, taken);
  const auto isTaken = [&](const std::string& c) {
    for (INT_PTR i = 0; i < taken.GetSize(); ++i)
      if (c == (LPCSTR)taken[i]) return true;
    return false;
  };
  std::string code;
  for (const KRMD_struOptionBasicInfo& b : OptionBasics())
    if (krboard::UnderlyingName(&b) == (LPCSTR)underlying && b.cCallOrPut == 'C' && krboard::HasBoardCode(&b) &&
        !isTaken(krboard::TradeCode(&b)) && chooser->CellOfCode(krboard::TradeCode(&b).c_str()).first >= 1) {
      code = krboard::TradeCode(&b);
      break;
    }
  ASSERT_FALSE(code.empty()) << "a call of " << (LPCSTR)underlying << " on the board";
  int held = -1;
  GetManageItemSize(held);
  ASSERT_TRUE(Ladders().empty());
  const auto cellOpen = [&] {
    const std::pair<int, int> cell = chooser->CellOfCode(code.c_str());
    return (g.GetItemState(cell.first, cell.second) & KR_BOARD_STATE_OPEN) != 0;
  };

  // From the menu, and the contract handed to it.
  const HWND ladder = Open(0);
  ASSERT_TRUE(ladder);
  char buffer[25] = {};
  std::strncpy(buffer, code.c_str(), 24);
  ::SendMessageA(ladder, WM_KR_QUICKTRADECODE, (WPARAM)buffer, 0);
  ASSERT_TRUE(PumpUntil([&] { return Text(ladder, 20001) == code && cellOpen(); }, 10000))
      << "the ladder shows " << code << " and 品种选择 marks it";
  int counted = -1;
  GetManageItemSize(counted);
  EXPECT_EQ(held + 1, counted);
  ::ShowWindow(ladder, SW_MINIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return ::IsIconic(ladder) != FALSE; }, 5000));

  const std::pair<int, int> cell = chooser->CellOfCode(code.c_str());
  g.EnsureVisible(cell.first, cell.second);
  CRect rc;
  ASSERT_TRUE(g.GetCellRect(cell.first, cell.second, &rc));
  CPoint at = rc.CenterPoint();
  g.ClientToScreen(&at);
  ASSERT_TRUE(BringToForeground(chooser->m_hWnd));
  ASSERT_TRUE(SendClick(at) && SendClick(at));
  // The ladder in front: restored and above 品种选择.
  const auto inFront = [&] {
    if (::IsIconic(ladder)) return false;
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      if (h == ladder) return true;
      if (h == chooser->m_hWnd) return false;
    }
    return false;
  };
  EXPECT_TRUE(PumpUntil(inFront, 10000)) << "the ladder showing " << code << " brought forward, restored";
  ASSERT_EQ(1u, Ladders().size()) << "no second ladder";
  EXPECT_EQ(ladder, Ladders()[0].second);
  EXPECT_EQ(code, Text(ladder, 20001));
  EXPECT_TRUE(cellOpen());
  GetManageItemSize(counted);
  EXPECT_EQ(held + 1, counted) << "still one ladder counted";

  ::SendMessageA(ladder, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return Ladders().empty() && !cellOpen(); }, 10000));
}
