// The builder window opened by key through the hub against the peer's 50ETF chain, with the helpers the
// kinds-and-legs and the order tests share: the board's leg cells by strike index and slot, the messages the
// board's and the leg grid's cells post, the chooser and the message boxes answered through the kit's hooks.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ComboBuilderWindowSteps.h"
#include "KrPeerMarket.h"
#include "KrPlaybookStore.h"
#include "KrQuoteStoreTest.h"
#include "KrSelfHelpStrategy.h"
#include "KrSymbolPicker.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"

class ComboBuilderLegsTestBase : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "ComboBuilder\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, KR_Init());
    KR_PlaybookStoreTestReset();  // this case's market server is new
  }
  void TearDown() override {
    CloseHubWindows(40000, 40009);
    KR_PeerResetMarketControls();
    KrTradeWindowTest::TearDown();
  }
  // The builder through the hub, live on the 50ETF board (prices on both halves, the quote line shown).
  CKR_SelfHelpStrategy* Open() {
    if (KR_ActivaWnd(0, 40000, 40009, RECT{0, 0, 1280, 760}) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 40009, w) != 0) return nullptr;
    auto* b = dynamic_cast<CKR_SelfHelpStrategy*>(w);
    if (!b) return nullptr;
    b->MoveWindow(0, 0, 1280, 760);
    b->ShowWindow(SW_SHOW);
    const bool live = PumpUntil([&] {
      if (b->Rows().empty() || Text(*b, CKR_SelfHelpStrategy::IDC_LAST).empty()) return false;
      for (const auto& r : b->Rows())
        if (r.call.iLast <= 0 || r.put.iLast <= 0) return false;
      return true;
    }, 20000);
    return live && b->Underlying() == "50ETF" ? b : nullptr;
  }
  static std::string Text(CWnd& w, UINT id) { return (LPCSTR)TextOf(::GetDlgItem(w.m_hWnd, id)); }
  // Sets the underlying's price on the peer and waits until the window's quote line shows it.
  bool SetUnderlying(CKR_SelfHelpStrategy& b, int64_t price) {
    if (peer_.SetPrice("510050", price) != 0) return false;
    peer_.Step(0);  // the standing quotes go out without a step of the walk
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", price / 10000.0 + 0.0000005);
    return PumpUntil([&] { return Text(b, CKR_SelfHelpStrategy::IDC_LAST) == text; }, 10000);
  }
  static void Press(CKR_SelfHelpStrategy& b, UINT id) {
    b.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(b.m_hWnd, id));
  }
  static LPARAM Pack(int row, int col) { return LPARAM((col << 16) | (row & 0xFFFF)); }
  // The board row of strike index i and the leg cell of a slot there.
  static int Row(CKR_SelfHelpStrategy& b, int i) { return b.Board().GetFixedRowCount() + i; }
  static int State(CKR_SelfHelpStrategy& b, int i, int slot) { return b.LegCellState(Row(b, i), b.LegColumnOf(slot)); }
  // What a leg cell posts when it is pressed (choose, or unchoose of a chosen cell in the custom kind).
  static void ClickLeg(CKR_SelfHelpStrategy& b, int i, int slot, bool choose = true) {
    b.SendMessage(WM_KR_LEGCELL, choose ? 1 : 0, Pack(Row(b, i), b.LegColumnOf(slot)));
  }
  // The chosen cells of the board as (strike index, slot), row by row.
  static std::vector<std::pair<int, int>> Chosen(CKR_SelfHelpStrategy& b) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < int(b.Strikes().size()); ++i)
      for (int s = 0; s < krbuilder::kLegSlots; ++s)
        if (State(b, i, s) == krbuilder::kCellChosen) out.push_back({i, s});
    return out;
  }
  // The trade code of a slot's contract on strike index i.
  static std::string CodeAt(CKR_SelfHelpStrategy& b, int i, int slot) {
    const auto& r = b.Rows()[size_t(i)];
    return krtboard::Field(krbuilder::IsCallSlot(slot) ? r.call.szTradeCode : r.put.szTradeCode, 24);
  }
  static std::string LegCode(const krbuilder::KR_struStrategyLeg& l) { return krtboard::Field(l.szTradeCode, 24); }
  // The chooser of "+其他合约" answered with a trade code and an option code.
  void AnswerChooser(const std::string& tradeCode, const std::string& optionCode) {
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([tradeCode, optionCode](CWnd* w) {
      auto* dlg = dynamic_cast<CKR_Com_VerifySelect*>(w);
      ASSERT_NE(nullptr, dlg);
      dlg->m_strContractCode = tradeCode.c_str();
      dlg->m_strContractName = optionCode.c_str();
      dlg->EndDialog(IDOK);
    });
  }
  // Whether a market request of fun logged from index `from` on carries the option's contract number.
  static bool AskedOption(int fun, const std::string& tradeCode, int from) {
    return combosteps::AskedCode(fun, 2, tradeCode.c_str(), from);
  }
  static void Shot(CKR_SelfHelpStrategy& b, const char* name) {
    const std::string dir = ShotPath("ComboBuilder");
    ::CreateDirectoryA(dir.c_str(), nullptr);
    b.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(SaveScreenshot(b.m_hWnd, KrPathJoin(dir, name).c_str()));
  }
};
