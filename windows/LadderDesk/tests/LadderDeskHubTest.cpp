// The ladder plug-in through the real hub against the test peer: registration, ladders opened by key with
// their identities, the dressed grid, the settings change broadcast, the chooser in a window without identity,
// and the hub's exit question over CondTrigger's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GridCtrl.h"
#include "KrCondTrigger.h"
#include "KrSymbolPicker.h"
#include "KrTradeWindowTest.h"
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

  HWND one = Open(1);
  HWND two = Open(2);
  ASSERT_TRUE(one && two);
  EXPECT_NE(one, two);
  int next = 0;
  GetWndIdentify(next);
  EXPECT_EQ(3, next) << "LayoutStore's counter follows the identities the hub gave";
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

  CRect rc;
  ::GetWindowRect(one, &rc);
  EXPECT_EQ(485, rc.Width());
  ::SetWindowPos(one, nullptr, 0, 0, 700, 900, SWP_NOMOVE | SWP_NOZORDER);
  MINMAXINFO mmi = {};
  mmi.ptMaxTrackSize = {4000, 4000};
  ::SendMessageA(one, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  EXPECT_EQ(485, mmi.ptMinTrackSize.x);
  EXPECT_EQ(485, mmi.ptMaxTrackSize.x);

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
  PumpFor(50);
  for (HWND w : {one, two}) {
    EXPECT_EQ("4", Text(w, 23006));
    EXPECT_EQ("8", Text(w, 23007));
    EXPECT_EQ("16", Text(w, 23008));
    EXPECT_EQ("32", Text(w, 23011));
    EXPECT_EQ("关", Text(w, 23033));
  }
  ClickButton(::GetDlgItem(two, 23007));
  PumpFor(30);
  EXPECT_EQ("8", Text(two, 23005));
  EXPECT_EQ("1", Text(one, 23005)) << "each ladder keeps its own quantity";
  KR_SetDefaultParam(savedD, savedDn);
  KR_SetShortCut(savedS, savedSn);
  delete[] static_cast<char*>(savedD);
  delete[] static_cast<char*>(savedS);
}

TEST_F(LadderHubTest, ChooserInAWindowWithoutIdentityOpensTheKeyUnderANewIdentifier) {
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
  ::SendMessageA(plain, WM_COMMAND, MAKEWPARAM(23002, BN_CLICKED), (LPARAM)::GetDlgItem(plain, 23002));
  PumpFor(50);
  EXPECT_TRUE(shown);
  bool opened = false;
  for (const auto& l : Ladders())
    if (l.first == before) opened = true;
  EXPECT_TRUE(opened) << "the hub opened (40000, 40001) under identifier " << before;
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

}  // namespace
