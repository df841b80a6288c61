// The modal option chooser on a caller's template, with the chain served through the market seam.
#include <string.h>

#include "PickerTestKit.h"
#include "PickerTestRes.h"
#include "ToolBox.h"

namespace {

class VerifySelectTest : public PickerTest {};

TEST_F(VerifySelectTest, FillsByItsTimerKeepsOpenOnKeysAndBlackCellsAndReturnsTheClickedContract) {
  FakeMarket::Install(FakeMarket::Chain(), false, false);
  CKR_Com_VerifySelect dlg(IDD_PICKER_TEST, nullptr);
  dlg.SetPosition(-1, 5);  // ignored: both coordinates must be given
  dlg.SetPosition(320, 180);
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* w) {
    CKR_VerifyChoiceGridCtrl* grid = dlg.GetGrid();
    ASSERT_TRUE(grid && grid->m_hWnd);
    CRect rc;
    w->GetWindowRect(&rc);
    EXPECT_EQ(CPoint(320, 180), rc.TopLeft());
    EXPECT_EQ(CString("品种选择"), TextOf(w->m_hWnd));
    // Nothing until the option server and its list are there.
    EXPECT_TRUE(dlg.GetStrikes().empty());
    EXPECT_EQ(0, grid->GetCombo().GetCount());
    FakeMarket::serverUp = true;
    EXPECT_TRUE(PumpUntil([] { return FakeMarket::listCalls >= 2; }, 5000));
    EXPECT_TRUE(dlg.GetStrikes().empty());
    FakeMarket::listUp = true;
    ASSERT_TRUE(PumpUntil([&] { return dlg.GetStrikes().size() == 10; }, 5000));
    int calls = FakeMarket::listCalls;

    // The board: 50ETF chosen (it comes second in the list), months out from the strikes.
    CString name;
    grid->GetCurUnderlying(name);
    EXPECT_EQ(CString("50ETF"), name);
    EXPECT_EQ(2, grid->GetCombo().GetCount());
    const char* heads[] = {"2709", "2706", "2704", "2703", "", "2703", "2704", "2706", "2709"};
    for (int c = 0; c < 9; ++c) {
      if (c == 4) continue;
      EXPECT_EQ(CString(heads[c]), grid->GetItemText(0, c)) << c;
      // Whole in its cell, in the cell's font.
      CRect box;
      ASSERT_TRUE(grid->GetTextRect(0, c, &box));
      EXPECT_LE(grid->GetCell(0, c)->GetTextExtent(heads[c]).cx, box.Width()) << heads[c] << " is cut";
    }
    EXPECT_EQ(11, grid->GetRowCount());
    EXPECT_EQ(CString("2.200"), grid->GetItemText(1, 4));
    EXPECT_EQ(CString("3.000"), grid->GetItemText(10, 4));
    int adjusted = RowOfStrike(*grid, "2.450A");
    ASSERT_GT(adjusted, 0);
    int c2703 = ColOfMonth(*grid, "2703", true);
    EXPECT_EQ(KR_BOARD_BACK_CONTRACT, grid->GetItemBkColour(adjusted, c2703));
    EXPECT_EQ(RGB(0, 0, 0), grid->GetItemBkColour(adjusted, 0));
    EXPECT_EQ(KR_BOARD_BACK_STRIKE, grid->GetItemBkColour(adjusted, 4));
    EXPECT_TRUE(SaveScreenshot(w->m_hWnd, ShotPath("SymbolPicker-dialog.png").c_str()));
    // Every row can be reached: the board lies inside the window, and its last row stands in view or the
    // board's scroll bar reaches it.
    {
      CRect outer, board, client, last;
      w->GetWindowRect(&outer);
      grid->GetWindowRect(&board);
      EXPECT_LE(board.bottom, outer.bottom) << "the board runs under the window's bottom edge";
      grid->GetClientRect(&client);
      const bool inView = grid->GetCellRect(grid->GetRowCount() - 1, 4, &last) && last.bottom <= client.bottom;
      SCROLLINFO si = {};
      si.cbSize = sizeof si;
      si.fMask = SIF_RANGE | SIF_PAGE;
      const bool bar = ::GetScrollInfo(grid->m_hWnd, SB_VERT, &si) && si.nPage > 0 && si.nMax >= (int)si.nPage;
      EXPECT_TRUE(inView || bar) << "the last row (" << (LPCSTR)grid->GetItemText(grid->GetRowCount() - 1, 4)
                                 << ") is cut with no scroll bar";
    }

    // Enter, Escape and a black cell leave it open; typing into the combo changes nothing.
    PostKey(w->m_hWnd, VK_RETURN);
    PostKey(grid->m_hWnd, VK_ESCAPE);
    HWND comboEdit = ::GetWindow(grid->GetCombo().m_hWnd, GW_CHILD);
    PostKey(comboEdit, VK_DOWN);
    PostKey(comboEdit, 'A');
    Drain(comboEdit);
    ClickCell(*grid, adjusted, 0);
    ClickCell(*grid, 0, 0);                            // header
    ClickCell(*grid, RowOfStrike(*grid, "2.300"), 4);  // strike column
    EXPECT_TRUE(dlg.ContinueModal());
    EXPECT_TRUE(dlg.m_strContractCode.IsEmpty());
    grid->GetCurUnderlying(name);
    EXPECT_EQ(CString("50ETF"), name);
    EXPECT_EQ(CString("2709"), grid->GetItemText(0, 0));

    // Another underlying picked with the mouse rebuilds the board from the held list.
    PickUnderlying(*grid, "300ETF");
    EXPECT_EQ(CString("3.600"), grid->GetItemText(1, 4));
    EXPECT_EQ(10, grid->GetRowCount());
    EXPECT_EQ(-1, RowOfStrike(*grid, "2.450A"));
    PickUnderlying(*grid, "50ETF");
    EXPECT_EQ(11, grid->GetRowCount());
    EXPECT_EQ(calls, FakeMarket::listCalls) << "the timer stopped after the first fill";

    // A blue cell ends it: the put of 2.600 expiring 2706.
    ClickCell(*grid, RowOfStrike(*grid, "2.600"), ColOfMonth(*grid, "2706", false));
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(CString("510050P2706M02600"), dlg.m_strContractCode);
  EXPECT_EQ(CString("50ETF沽06月2600"), dlg.m_strContractName);
}

TEST_F(VerifySelectTest, TheAdjustedCallIsPickedByItsOwnRowAndTheTitleBarCloseEndsWith100) {
  FakeMarket::Install(FakeMarket::Chain(), true, true);
  {
    CKR_Com_VerifySelect dlg(IDD_PICKER_TEST, nullptr);
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([&](CWnd*) {
      CKR_VerifyChoiceGridCtrl* grid = dlg.GetGrid();
      ASSERT_EQ(10u, dlg.GetStrikes().size()) << "filled at once when the data are there";
      ClickCell(*grid, RowOfStrike(*grid, "2.450A"), ColOfMonth(*grid, "2703", true));
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(CString("510050C2703A02450"), dlg.m_strContractCode);
  }
  {
    CKR_Com_VerifySelect dlg(IDD_PICKER_TEST, nullptr);
    OnModalShown([&](CWnd*) { dlg.ClickExit(); });  // the title bar's close button
    EXPECT_EQ(100, dlg.DoModal());
    EXPECT_TRUE(dlg.m_strContractCode.IsEmpty());
  }
}

SYSTEMTIME g_clock;
void Clock(SYSTEMTIME* now) {
  *now = g_clock;
}

TEST_F(VerifySelectTest, GetTimeTakesDateAndTimeFromOneClockReading) {
  struct Case {
    SYSTEMTIME at;
    long date, time;
  } cases[] = {{{2027, 3, 1, 15, 9, 5, 7, 0}, 20270315, 90507},
               {{2026, 12, 4, 31, 23, 59, 59, 999}, 20261231, 235959},
               {{2027, 1, 5, 1, 0, 0, 0, 0}, 20270101, 0}};
  KRComBaseTool_SetClockHook(Clock);
  for (const Case& c : cases) {
    g_clock = c.at;
    long date = -1, time = -1;
    CKR_Com_VerifySelect().GetTime(date, time);
    EXPECT_EQ(c.date, date);
    EXPECT_EQ(c.time, time);
  }
  KRComBaseTool_SetClockHook(nullptr);
}

}  // namespace
