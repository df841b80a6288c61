// Shared pieces of the board tests: a hand-built option chain served through the picker's market seam
// (two underlyings of four expiries by nine strikes and one adjusted contract), and a window-test fixture
// that knows where the board's cells are.
#pragma once

#include <string>
#include <vector>

#include "KrSymbolPickerTest.h"
#include "KrWindowTest.h"

struct FakeMarket {
  // The chain: 300ETF's contracts first, then 50ETF's (so 50ETF is chosen by name, not by place), plus
  // the adjusted 50ETF call 510050C2703A02450 (2.450, letter A). Strikes 2.200..3.000 (50ETF) and
  // 3.600..4.400 (300ETF), months 2703, 2704, 2706, 2709.
  static std::vector<KRMD_struOptionBasicInfo> Chain();
  static KRMD_struOptionBasicInfo Record(const char* underlying, const char* code, uint32_t strike, const char* name);
  // Installs the seam: no option server until serverUp, no list until listUp.
  static void Install(const std::vector<KRMD_struOptionBasicInfo>& list, bool serverUp, bool listUp);
  static void Uninstall();
  static bool serverUp, listUp;
  static int listCalls;
  static std::vector<KRMD_struOptionBasicInfo> list;
};

class PickerTest : public KrWindowTest {
 protected:
  void TearDown() override;
  // Client point at the centre of a grid cell.
  static CPoint CellCentre(CGridCtrl& grid, int row, int col);
  static void ClickCell(CGridCtrl& grid, int row, int col, bool twice = false);
  // Posts a message to a window and pumps until it has been handled.
  static void Drain(HWND h);
  // Chooses the combo entry as a mouse pick would (selection, then CBN_SELCHANGE to the grid).
  static void PickUnderlying(CKR_VerifyChoiceGridCtrl& grid, const char* name);
  static std::string ShotPath(const char* name);
  // The board row whose strike cell shows text, or -1; the header column of a month on a side, or -1.
  static int RowOfStrike(CGridCtrl& grid, const char* text);
  static int ColOfMonth(CGridCtrl& grid, const char* month, bool call);
};
