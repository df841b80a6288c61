/*
 * Serves a hand-built option chain in place of the market calls and drives the board with window
 * messages. Install fills the shared statics and hands over a table of two functions; these read
 * the statics on each call, so a test can change the list or bring the server up midway. Teardown
 * removes the table again. The input helpers post or send messages and then pump, so that the
 * handlers have run when they return.
 */
#include "PickerTestKit.h"

#include <string.h>

#include <algorithm>

bool FakeMarket::serverUp = false, FakeMarket::listUp = false;
int FakeMarket::listCalls = 0;
std::vector<KRMD_struOptionBasicInfo> FakeMarket::list;

// A text into a zeroed field, cut to the field's width.
static void Put(char* field, size_t width, const char* text) {
  // The terminator is not copied: it comes from the zeroed field, and a text of full width has
  // none.
  memcpy(field, text, std::min(width, strlen(text)));
}

// code needs at least seven characters, as code[6] is read for the call/put flag.
KRMD_struOptionBasicInfo FakeMarket::Record(const char* underlying, const char* code, uint32_t strike,
                                            const char* name) {
  KRMD_struOptionBasicInfo r;
  memset(&r, 0, sizeof r);
  Put(r.szOptionCode, sizeof r.szOptionCode, "10000001");
  Put(r.szTradeCode, sizeof r.szTradeCode, code);
  Put(r.szContractName, sizeof r.szContractName, name);
  Put(r.szUnderlyingName, sizeof r.szUnderlyingName, underlying);
  Put(r.szUnderlyingType, sizeof r.szUnderlyingType, "ABS");  // three decimals in both variants
  r.cCallOrPut = code[6];
  memcpy(&r.nExercisePrice, &strike, sizeof strike);
  return r;
}

std::vector<KRMD_struOptionBasicInfo> FakeMarket::Chain() {
  std::vector<KRMD_struOptionBasicInfo> out;
  struct U {
    const char *name, *code, *label;
    uint32_t first;
  } unders[] = {{"300ETF", "510300", "300ETF", 36000}, {"50ETF", "510050", "50ETF", 22000}};
  const char* months[] = {"2703", "2704", "2706", "2709"};
  for (const U& u : unders)
    for (const char* m : months)
      for (int k = 0; k < 9; ++k)
        for (char side : {'C', 'P'}) {
          // For the 50ETF call of 2703 with k = 3 the strike is 25000, giving the code
          // 510050C2703M02500 and the name 50ETF购03月2500.
          uint32_t strike = u.first + 1000u * k;
          char code[32], name[32];
          snprintf(code, sizeof code, "%s%c%sM%05u", u.code, side, m, strike / 10);
          snprintf(name, sizeof name, "%s%s%s月%u", u.label, side == 'C' ? "购" : "沽", m + 2, strike / 10);
          out.push_back(Record(u.name, code, strike, name));
        }
  // 24500 falls between two regular strikes, so this contract adds a tenth strike row.
  // VerifyChoiceTest removes it with pop_back, so it has to stay last.
  out.push_back(Record("50ETF", "510050C2703A02450", 24500, "50ETF购3月2450A"));
  return out;
}

static int FakeServers(CKRRADorivuServerAccountInfo*& entries, int& count, int) {
  count = FakeMarket::serverUp ? 2 : 1;
  entries = new CKRRADorivuServerAccountInfo[count];
  // The stock server comes first and is there even without the option one, so a caller has to pick
  // by type, not by place.
  entries[0] = {1, KRRADORIVU_STOCK};
  if (count > 1) entries[1] = {7, KRRADORIVU_OPTION};
  return 0;
}

static int FakeMaintain(int handle, int kind, char*& rows, int& count, int, char*, int, KR_ENUM_TICKDATA) {
  // Counted before the check, so refused requests count too.
  ++FakeMarket::listCalls;
  if (handle != 7 || kind != 1032 || !FakeMarket::listUp) return -1;
  size_t bytes = FakeMarket::list.size() * sizeof(KRMD_struOptionBasicInfo);
  // Frees the caller's previous buffer, so rows must be null or come from new char[].
  delete[] rows;
  rows = new char[bytes + 10]();
  memcpy(rows, FakeMarket::list.data(), bytes);
  count = (int)FakeMarket::list.size();
  return 0;
}

void FakeMarket::Install(const std::vector<KRMD_struOptionBasicInfo>& l, bool server, bool listReady) {
  list = l;
  serverUp = server;
  listUp = listReady;
  listCalls = 0;
  // Static, because the table must outlive Install: its functions are called after it returns.
  static const KR_MarketCalls api = {FakeServers, FakeMaintain};
  KR_SymbolPickerTest_SetMarketApi(&api);
}

void FakeMarket::Uninstall() {
  KR_SymbolPickerTest_SetMarketApi(nullptr);
}

void PickerTest::TearDown() {
  FakeMarket::Uninstall();
  KrWindowTest::TearDown();
}

CPoint PickerTest::CellCentre(CGridCtrl& grid, int row, int col) {
  CRect rc;
  EXPECT_TRUE(grid.GetCellRect(row, col, &rc)) << row << "," << col;
  return rc.CenterPoint();
}

static const UINT g_drain = RegisterWindowMessageA("SymbolPickerTestDrain");

void PickerTest::Drain(HWND h) {
  // A registered message the window does not handle: once it has left the queue, everything posted to
  // the window before it has been dispatched.
  ::PostMessageA(h, g_drain, 0, 0);
  PumpUntil(
      [&] {
        MSG m;
        // PM_NOREMOVE matters: a filtered peek sees the marker past older messages, and taking it
        // out here would end the wait before those were dispatched.
        return !::PeekMessageA(&m, h, g_drain, g_drain, PM_NOREMOVE);
      },
      2000);
  PumpFor(0);  // and what their handling posted in turn
}

void PickerTest::ClickCell(CGridCtrl& grid, int row, int col, bool twice) {
  CPoint p = CellCentre(grid, row, col);
  LPARAM lp = MAKELPARAM(p.x, p.y);
  ::PostMessageA(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lp);
  ::PostMessageA(grid.m_hWnd, WM_LBUTTONUP, 0, lp);
  if (twice) {
    ::PostMessageA(grid.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, lp);
    ::PostMessageA(grid.m_hWnd, WM_LBUTTONUP, 0, lp);
  }
  Drain(grid.m_hWnd);
  if (grid.GetParent()) Drain(grid.GetParent()->m_hWnd);
}

void PickerTest::PickUnderlying(CKR_VerifyChoiceGridCtrl& grid, const char* name) {
  CKRComboBox& combo = grid.GetCombo();
  int i = combo.FindStringExact(-1, name);
  ASSERT_GE(i, 0) << name;
  combo.SetCurSel(i);
  // SetCurSel sends no notification, so the grid is told by hand.
  grid.SendMessage(WM_COMMAND, MAKEWPARAM(KR_BOARD_COMBO_ID, CBN_SELCHANGE), (LPARAM)combo.m_hWnd);
  Drain(grid.GetParent()->m_hWnd);
}

std::string PickerTest::ShotPath(const char* name) {
  CreateDirectoryA("..\\screenshots", nullptr);
  return std::string("..\\screenshots\\") + name;
}

int PickerTest::RowOfStrike(CGridCtrl& grid, const char* text) {
  for (int r = 1; r < grid.GetRowCount(); ++r)
    if (grid.GetItemText(r, krboard::kStrikeColumn) == text) return r;
  return -1;
}

int PickerTest::ColOfMonth(CGridCtrl& grid, const char* month, bool call) {
  // A month heads two columns, so the side picks the range: with Chain(), 2703 is column 3 for
  // calls and 5 for puts.
  for (int c = call ? 0 : 5; c < (call ? 4 : 9); ++c)
    if (grid.GetItemText(0, c) == month) return c;
  return -1;
}
