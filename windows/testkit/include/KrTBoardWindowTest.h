// The option T-boards' window test fixture: KrTradeWindowTest with what a board test reads off the boards
// built on OrderKit's T-board data side (their rows, the chain's strikes, the halves' texts). Header only;
// a board's test reaches OrderKitCore through the board it links.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "GridBox.h"
#include "KrQuoteBoardRows.h"
#include "KrShowSetSteps.h"
#include "KrTradeWindowTest.h"

class KrTBoardWindowTest : public KrTradeWindowTest {
 protected:
  // Every row of a board priced on both halves.
  template <class Board>
  static bool LastsShown(const Board& b) {
    for (const KR_TBoardRow& r : b.Rows())
      if (r.call.iLast <= 0 || r.put.iLast <= 0) return false;
    return true;
  }
  // The strikes of an underlying's month as the basic information has them.
  std::set<uint32_t> StrikesOf(const std::string& underlying, const std::string& month) {
    std::set<uint32_t> out;
    for (const KRMD_struOptionBasicInfo& r : OptionBasics())
      if (krtboard::Field(r.szUnderlyingName, 16) == underlying && krtboard::MonthOf(r) == month)
        out.insert(r.nExercisePrice);
    return out;
  }
  static std::string Code(const KR_TBoardHalf& h) { return krtboard::Field(h.szCode, sizeof h.szCode); }
  static std::string Trade(const KR_TBoardHalf& h) { return krtboard::Field(h.szTradeCode, sizeof h.szTradeCode); }
  static std::string Name(const KR_TBoardHalf& h) { return krtboard::Field(h.szName, sizeof h.szName); }

  // The column chooser from a board's grid menu, as a user works it: its 33 catalogue rows and 14 shown,
  // Delta (catalogue row 9) added and 最新 (row 2) refused as shown, a screenshot (shot), OK. True once the
  // chooser was shown and the board has 15 call heads.
  template <class Board>
  bool AddDeltaThroughChooser(Board& b, const char* shot) {
    AllowReal(AFX_MODAL_DIALOG);
    AnswerMenu(WM_KR_TGRID_COLUMNS);
    bool shown = false;
    OnModalShown([&](CWnd* w) {
      shown = true;
      CKR_ShowSet_Dlg& d = *static_cast<CKR_ShowSet_Dlg*>(w);
      EXPECT_EQ(33, d.CatalogueList().GetListItems());
      EXPECT_EQ(14u, d.Shown().size());
      krtest::AddChooserRows(d, {9, 2});
      EXPECT_EQ("该指标已显示", krtest::ChooserNote(d));
      EXPECT_TRUE(SaveScreenshot(d.m_hWnd, ShotPath(shot).c_str()));
      ::SendMessageA(::GetDlgItem(d.m_hWnd, IDOK), BM_CLICK, 0, 0);
    });
    RightClick(b.Grid().GetGrid()->m_hWnd, 60, 40);
    return PumpUntil([&] { return shown && b.CallHeads().size() == 15u; }, 10000);
  }
};
