// The builder window's strategy kinds and legs: the kind buttons and their presets on the board, clicks on
// the board's leg cells, the leg list with its grid and payoff rows, the leg grid's cells (side, price mode,
// quantity, price, deletion), the copies box, "重置" and "+其他合约". The rules are ComboBuilderCore's
// (KrComboKinds.h, KrComboLegList.h); here they meet the grids. Window thread only.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrQuoteStore.h"
#include "KrSelfHelpStrategy.h"
#include "KrSymbolPicker.h"
#include "KrErrorLog.h"
#include "LogSink.h"
#include "KrQueryKitCore.h"

namespace {
const int kChooserTemplate = 7004;

krbuilder::KR_struStrategyLeg ZeroLeg() {
  krbuilder::KR_struStrategyLeg leg;
  std::memset(&leg, 0, sizeof leg);
  return leg;
}

// Prices are whole ten-thousandths: 12345 is 1.2345. The added 0.0000005 lifts a value that sits
// on a rounding half, so at three decimals it comes out as "1.235" whichever way the binary double
// leans; at four decimals it changes nothing.
std::string PriceText(int64_t price, bool four) {
  char text[64];
  std::snprintf(text, sizeof text, four ? "%.4f" : "%.3f", double(price) / 10000.0 + 0.0000005);
  return text;
}

// Leg grid columns by layout: delete, order, name, quantity, price mode, price, side.
struct LegColumns {
  int quantity, mode, price, side;
};
// The custom layout has one more column ahead of the quantity and a side column at the end; in the
// other layout side is -1 and must not be used as a column. PriceColumnOf in
// ComboBuilderOrders.cpp repeats the price columns 5 and 4, so a change here has to be made there
// too.
LegColumns LegColumnsOf(bool custom) {
  return custom ? LegColumns{3, 4, 5, 6} : LegColumns{2, 3, 4, -1};
}
}  // namespace

// ---- the board model -------------------------------------------------------------------------------------------

int CKR_SelfHelpStrategy::LegCellState(int row, int col) {
  // -1 stands for "no leg cell here": no window yet, a position outside the grid or a cell of
  // another class. The methods that clear, restore or flip marks test the state first, so such
  // positions are left alone.
  if (!m_board.m_hWnd || !m_board.IsValid(row, col)) return -1;
  auto* cell = dynamic_cast<CKR_StrategyGroupCheck*>(m_board.GetCell(row, col));
  return cell ? cell->GetLegState() : -1;
}

// Copies the board into a model that the rules can change without touching a window. Nothing
// reaches the screen until ApplyBoardModel gets the model back. With readQuote false the price is
// the one an earlier read left in m_pQuote, if there is one.
krbuilder::LegBoard CKR_SelfHelpStrategy::BoardModel(bool readQuote) {
  std::vector<int64_t> values;
  std::vector<bool> standard;
  for (const krbuilder::KR_struStrikeRow& s : m_strikes) {
    values.push_back(krbuilder::StrikeValue(s));
    standard.push_back(s.cFlag == 'M');
  }
  // Before the board has a window one head row is assumed, the same fallback as in
  // CaptureLegStates and MoveLegRows, so that row numbers agree between them.
  const int fixed = m_board.m_hWnd ? m_board.GetFixedRowCount() : 1;
  krbuilder::LegBoard model(values, standard, m_bAscending, int(m_callHeads.size()), int(m_putHeads.size()), fixed);
  if (m_board.m_hWnd)
    model.SetGridShape(m_board.GetRowCount(), m_board.GetColumnCount(), int(m_middleHeads.size()), true);
  else
    model.SetGridShape(0, 0, 0, false);
  for (int r = fixed; r < model.Rows(); ++r)
    for (int s = 0; s < krbuilder::kLegSlots; ++s) {
      const int state = LegCellState(r, LegColumnOf(s));
      model.SetState(r, s, state < 0 ? krbuilder::kCellFree : state);
    }
  // Filling the model is no change to the board. Emptying the list here leaves ApplyBoardModel
  // with just what the rules alter afterwards.
  model.TakeChanges();
  // The pickers take the underlying's price as the quote store holds it now.
  if (readQuote && m_bHasUnderlyingItems && m_nStockServer != -1) {
    if (KR_RADorivuGetMaintianData(m_nStockServer, 1101, m_pQuote, m_nQuote, m_nQuoteHeld,
                                   reinterpret_cast<char*>(&m_quoteItem), 1, (KR_ENUM_TICKDATA)0) == 0 &&
        m_pQuote && m_nQuote > 0) {
      // m_nQuoteHeld counts bytes, m_nQuote counts records. The largest size seen is kept, so a
      // smaller answer does not make the buffer look smaller than it is on the next read.
      m_nQuoteHeld = std::max(m_nQuoteHeld, m_nQuote * int(sizeof(CKRDCM_struStockMarketData)));
    } else {
      // After a failed or empty read the old price goes with its buffer, so that no preset is
      // picked around an outdated price. The pointer and both counts are reset together because
      // the next read is handed all three.
      delete[] m_pQuote;
      m_pQuote = nullptr;
      m_nQuote = m_nQuoteHeld = 0;
    }
  }
  if (m_pQuote && m_nQuote > 0) {
    CKRDCM_struStockMarketData row;
    std::memcpy(&row, m_pQuote, sizeof row);
    // The low 32 bits are widened as unsigned, so a value with its top bit set does not turn
    // negative in the 64-bit quote.
    model.SetQuote(int64_t(uint32_t(row.nLastPrice)));
  }
  for (int s = 0; s < krbuilder::kLegSlots; ++s) model.legs[s] = m_legCells[s];
  return model;
}

void CKR_SelfHelpStrategy::ApplyBoardModel(krbuilder::LegBoard& model) {
  // Only the cells whose state changed are touched (and so redrawn).
  for (const krbuilder::CellChange& c : model.TakeChanges())
    if (LegCellState(c.row, c.column) != c.state) m_board.SetLegCellState(c.state, CCellID(c.row, c.column));
  // The slots are copied back even when no cell changed, since the next BoardModel starts from
  // m_legCells.
  for (int s = 0; s < krbuilder::kLegSlots; ++s) m_legCells[s] = model.legs[s];
}

void CKR_SelfHelpStrategy::ClearLegCells() {
  // The slots are forgotten ahead of the window test, so they are reset even when there is no grid
  // to clear.
  for (krbuilder::BoardCell& c : m_legCells) c = krbuilder::BoardCell();
  if (!m_board.m_hWnd || m_callHeads.empty()) return;
  for (int r = m_board.GetFixedRowCount(); r < m_board.GetRowCount(); ++r)
    for (int s = 0; s < krbuilder::kLegSlots; ++s)
      if (LegCellState(r, LegColumnOf(s)) > 0) m_board.SetLegCellState(krbuilder::kCellFree, CCellID(r, LegColumnOf(s)));
}

// Gives one flat list, strike by strike: slot s of strike i is at i * kLegSlots + s, the order in
// which RestoreLegStates reads it. Positions without a leg cell are stored as free.
std::vector<int> CKR_SelfHelpStrategy::CaptureLegStates() {
  std::vector<int> states(m_strikes.size() * krbuilder::kLegSlots, krbuilder::kCellFree);
  const int fixed = m_board.m_hWnd ? m_board.GetFixedRowCount() : 1;
  for (size_t i = 0; i < m_strikes.size(); ++i)
    for (int s = 0; s < krbuilder::kLegSlots; ++s) {
      const int state = LegCellState(fixed + int(i), LegColumnOf(s));
      states[i * krbuilder::kLegSlots + size_t(s)] = state < 0 ? krbuilder::kCellFree : state;
    }
  return states;
}

// moved[i] is the new index of old strike i, negative if that strike is gone. With moved {1, -1,
// 0} the marks of old strike 0 go to strike 1, those of strike 1 are dropped and those of strike 2
// go to strike 0. m_strikes and the board must already be the new ones, since both are addressed
// by the new positions.
void CKR_SelfHelpStrategy::RestoreLegStates(const std::vector<int>& states, const std::vector<int>& moved) {
  if (!m_board.m_hWnd || m_callHeads.empty()) return;
  std::vector<int> want(m_strikes.size() * krbuilder::kLegSlots, krbuilder::kCellFree);
  // The second test stops after the last strike that states holds in full, in case moved is the
  // longer list.
  for (size_t i = 0; i < moved.size() && (i + 1) * krbuilder::kLegSlots <= states.size(); ++i)
    if (moved[i] >= 0 && size_t(moved[i]) < m_strikes.size())
      for (int s = 0; s < krbuilder::kLegSlots; ++s)
        want[size_t(moved[i]) * krbuilder::kLegSlots + size_t(s)] = states[i * krbuilder::kLegSlots + size_t(s)];
  const int fixed = m_board.GetFixedRowCount();
  for (size_t j = 0; j < m_strikes.size(); ++j)
    for (int s = 0; s < krbuilder::kLegSlots; ++s) {
      const int state = LegCellState(fixed + int(j), LegColumnOf(s));
      // A strike that no old one moved to wants free cells, so a mark left on that row from before
      // is cleared.
      const int next = want[j * krbuilder::kLegSlots + size_t(s)];
      if (state >= 0 && state != next) m_board.SetLegCellState(next, CCellID(fixed + int(j), LegColumnOf(s)));
    }
}

// Uses the same map as RestoreLegStates, on grid rows instead of indexes. With one fixed row and
// moved {1, -1, 0}, a leg on row 3 has index 2 and goes to row 1, while one on row 2 gets -1. From
// then on that leg counts as a contract without a board cell: ResubscribeAddedLegs subscribes it,
// and OnMsgLegDelete looks for its item instead of a mark.
void CKR_SelfHelpStrategy::MoveLegRows(const std::vector<int>& moved) {
  const int fixed = m_board.m_hWnd ? m_board.GetFixedRowCount() : 1;
  auto move = [&](int row) {
    const int i = row - fixed;
    return i >= 0 && i < int(moved.size()) && moved[size_t(i)] >= 0 ? fixed + moved[size_t(i)] : -1;
  };
  for (krbuilder::KR_struStrategyLeg& leg : m_strategyLegs)
    if (leg.nQuoteRow >= 0) leg.nQuoteRow = move(leg.nQuoteRow);
  for (krbuilder::BoardCell& c : m_legCells)
    if (c.Valid()) c.row = move(c.row);
}

// Legs and slots hold grid columns, not slot numbers, so they have to shift by as many columns as
// are added or taken away before them. A leg without a board row has no column to shift.
void CKR_SelfHelpStrategy::MoveLegColumns(int delta) {
  if (delta == 0) return;
  for (krbuilder::KR_struStrategyLeg& leg : m_strategyLegs)
    if (leg.nQuoteRow >= 0) leg.nQuoteCol += delta;
  for (krbuilder::BoardCell& c : m_legCells)
    if (c.Valid()) c.column += delta;
}

// ---- kinds ----------------------------------------------------------------------------------------------------

bool CKR_SelfHelpStrategy::CheckMonitorStop() {
  // True when no watch runs, or when the user agreed to stop it and it has been ended. A caller
  // that gets false must return at once, leaving the legs as the running watch was confirmed on.
  if (!m_nMonitoring) return true;
  return m_worker.AskToStop(this, krbuilder::kAskGuard) == 1 && EndWatch();
}

void CKR_SelfHelpStrategy::EnableLists() {
  // Undoes the lock that OnBnClickedButtonMonitor puts on these two lists while a watch runs.
  for (UINT id : {UINT(IDC_UNDERLYING), UINT(IDC_MONTH)})
    if (CWnd* w = GetDlgItem(id))
      if (!w->IsWindowEnabled()) w->EnableWindow(TRUE);
}

void CKR_SelfHelpStrategy::ShowOtherButton(bool show) {
  CButton& b = m_rowButtons[1];
  if (!b.m_hWnd) return;
  if ((b.IsWindowVisible() != FALSE) != show) b.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CKR_SelfHelpStrategy::OnKindButton(UINT id) {
  const krbuilder::StrategyKind* kind = krbuilder::FindStrategyKindByButton(int(id));
  if (!kind) return;
  if (kind->code != krbuilder::kKindCustom) {
    SelectStrategyKind(kind->code);
    ShowOtherButton(false);
    return;
  }
  // Pressing the custom button while that kind is current keeps the legs gathered so far; rows and
  // curve are cleared on a change of kind.
  if (m_nKind != krbuilder::kKindCustom) {
    m_payoffRows.clear();
    if (m_payoff.m_hWnd) m_payoff.ClearCurve();
    SelectStrategyKind(krbuilder::kKindCustom);
  }
  ShowOtherButton(true);
}

// A refusal is silent: an unknown kind, no linked option server and a watch the user keeps all
// return before m_nKind is written. A caller that needs the outcome compares m_nKind afterwards,
// as ResetLegs does.
void CKR_SelfHelpStrategy::SelectStrategyKind(int kind) {
  if (!krbuilder::FindStrategyKind(kind)) return;
  // The layer answers the link state itself, or -1 for a server it does not know (one that has ended is looked
  // up again first).
  HoldMarketServers();
  int state = 0;
  if (m_nOptionServer == -1 || !krquery::ServerLinked(KR_RADorivuGetServerState(m_nOptionServer, state))) return;
  if (!CheckMonitorStop()) return;
  EnableLists();
  // The current kind keeps its legs when selected again, but the watch question came first, so a
  // watch may have been ended by now.
  if (kind == m_nKind) return;
  for (krbuilder::PngButton& b : m_kindButtons) {
    b.m_nDrawState = b.m_nKind == kind ? 4 : 1;
    if (b.m_hWnd) b.Invalidate(FALSE);
  }
  const int old = m_nKind;
  m_nKind = kind;
  // The two column layouts are custom and everything else. Going from one preset kind to another
  // therefore leaves the columns alone.
  if ((old == krbuilder::kKindCustom) != (kind == krbuilder::kKindCustom))
    SetLegGridColumns(kind == krbuilder::kKindCustom);
  // The preset adds its legs one at a time through UpdateLegList, so the old legs and their extra
  // subscription items have to be gone first.
  m_strategyLegs.clear();
  DropAddedItems();
  if (!ApplyKindPreset(kind)) {
    // The board has no place for legs: the kind is current with an empty leg list.
    RefreshLegGrid();
    SendPayoffLegs();
  }
  if (m_hWnd) InvalidateRect(&m_rcKindTitle, FALSE);
}

// Lets the core function of the same name choose cells on a model, then feeds each chosen slot to
// UpdateLegList as if the user had clicked it, so that legs from presets and from clicks are built
// alike. When it returns false, neither the board nor the slots were changed.
bool CKR_SelfHelpStrategy::ApplyKindPreset(int kind) {
  krbuilder::LegBoard model = BoardModel(true);
  std::vector<int> added;
  if (!krbuilder::ApplyKindPreset(model, kind, &added)) return false;
  ApplyBoardModel(model);
  for (const krbuilder::BoardCell& c : m_legCells)
    if (c.Valid() && m_board.m_hWnd && !m_board.IsCellVisible(c.row, 0)) m_board.EnsureVisible(c.row, 0);
  RefreshLegGrid();
  for (int slot : added) {
    const krbuilder::BoardCell c = m_legCells[slot];
    if (c.Valid()) UpdateLegList(CCellID(c.row, c.column), true);
  }
  // UpdateLegList sends the payoff legs itself. A preset that added no slot has to do it here,
  // which clears the curve if the list is empty.
  if (added.empty()) SendPayoffLegs();
  return true;
}

// ---- the leg list ---------------------------------------------------------------------------------------------

LRESULT CKR_SelfHelpStrategy::OnMsgLegCellClick(WPARAM choose, LPARAM packed) {
  if (!CheckMonitorStop()) return 0;
  EnableLists();
  // The row is in the low word and the column in the high word: 0x00020005 is row 5, column 2. The
  // cast to short keeps a row of -1 negative instead of turning it into 65535.
  const CCellID cell(int(short(LOWORD(packed))), int(HIWORD(packed)));
  if (!m_board.m_hWnd || !m_board.IsValid(cell) || cell.row < m_board.GetFixedRowCount()) return 0;
  SelectLegCell(cell, choose != 0);
  return 1;
}

void CKR_SelfHelpStrategy::SelectLegCell(CCellID cell, bool choose) {
  // No fresh read here: a click works with the underlying's price already held.
  krbuilder::LegBoard model = BoardModel(false);
  // A click the kind's rule turns down (a greyed cell, a pair broken, another column) changes nothing.
  if (!krbuilder::SelectLegCell(model, m_nKind, krbuilder::BoardCell{cell.row, cell.col}, choose)) return;
  ApplyBoardModel(model);
  UpdateLegList(cell, choose);
}

// Turns one board cell into a leg or takes that leg out, then brings the leg grid and the payoff
// into line. The column gives call or put and the side, the row gives the strike: with one fixed
// row, cell row 4 is m_rows[3]. A cell that fits no slot or no row is ignored.
void CKR_SelfHelpStrategy::UpdateLegList(CCellID cell, bool choose) {
  const int calls = int(m_callHeads.size());
  if (calls < 1 || m_middleHeads.size() != 5 || m_putHeads.empty()) return;
  const int slot = krbuilder::LegSlotOfColumn(cell.col, calls);
  const int index = cell.row - (m_board.m_hWnd ? m_board.GetFixedRowCount() : 1);
  if (slot < 0 || index < 0 || index >= int(m_rows.size())) return;
  const krbuilder::KR_struTQuoteRow& row = m_rows[size_t(index)];
  const KR_TBoardHalf& half = krbuilder::IsCallSlot(slot) ? row.call : row.put;
  krbuilder::KR_struStrategyLeg leg = ZeroLeg();
  std::memcpy(leg.szContractCode, half.szCode, sizeof leg.szContractCode);
  std::memcpy(leg.szTradeCode, half.szTradeCode, sizeof leg.szTradeCode);
  // One byte less than the field: ZeroLeg left the last byte zero, so a name that fills the field
  // still ends. The codes above are copied at full width and may lack a terminator, hence bounded
  // comparisons such as the one in SnapshotOf.
  std::memcpy(leg.szName, half.szName, sizeof leg.szName - 1);
  std::memcpy(leg.szUnderlyingText, row.szUnderlyingName, sizeof leg.szUnderlyingText);
  std::memcpy(leg.szUnderlyingCode, row.szUnderlyingCode, sizeof leg.szUnderlyingCode);
  leg.nSide = krbuilder::LegSideOfSlot(slot);
  leg.nQuantity = 1;
  leg.nFourDecimals = row.nFourDecimals ? 1 : 0;
  leg.nQuoteRow = cell.row;
  leg.nQuoteCol = cell.col;
  leg.nPriceMode = 0;
  if (choose) {
    krbuilder::LegQuote q;
    // Without a quote the price stays 0 and nShowPrice stays unset, so in a preset kind
    // ShowLegPrices passes this leg by.
    if (krbuilder::LegQuoteOf(reinterpret_cast<const KRMD_struOptionSnapshot*>(m_pPrices), m_pPrices ? m_nPrices : 0,
                              leg.szTradeCode, &q)) {
      leg.nPrice = q.last;
      leg.nShowPrice = 1;
    }
    krbuilder::AddBoardLeg(m_strategyLegs, leg, m_nKind == krbuilder::kKindCustom);
    // The grid needs a row for the new leg before ShowLegPrices can write into that row's price
    // cell.
    RefreshLegGrid();
    ShowLegPrices();
  } else {
    // In a preset kind, unchoosing a cell leaves the leg list and the payoff as they are.
    if (m_nKind != krbuilder::kKindCustom) return;
    krbuilder::RemoveLegsOf(m_strategyLegs, leg.szTradeCode, leg.nSide);
    RefreshLegGrid();
  }
  // Also after the last leg left: the graphic must not keep a curve of legs that are gone.
  SendPayoffLegs();
}

void CKR_SelfHelpStrategy::SetLegGridColumns(bool custom) {
  m_bCustomLegColumns = custom;
  if (!m_legs.m_hWnd) return;
  m_legHeads = krbuilder::LegGridHeads(custom);
  // The rows are taken away before the heads change, so that none is shown under columns it was
  // not laid out for. They come back with the next RefreshLegGrid.
  m_legs.SetGridCtrlData(nullptr, 0);
  m_legs.SetHeadInfo(m_legHeads.data(), int(m_legHeads.size()), int(sizeof(krbuilder::KR_struLegGridRow)));
  for (int c = 0; c < int(m_legHeads.size()); ++c) {
    // A column without a case below gets a null class and no editing, which also replaces what the
    // former layout had set for that column number.
    CRuntimeClass* cls = nullptr;
    BOOL edit = FALSE;
    switch (m_legHeads[size_t(c)].nId) {
      case KR_LEGCOL_DELETE: cls = RUNTIME_CLASS(CKRDeleteGridCell); break;
      case KR_LEGCOL_ORDER: cls = RUNTIME_CLASS(CKROrderGridCell); break;
      case KR_LEGCOL_QUANTITY: cls = RUNTIME_CLASS(CNumSpinCtrlButtonCell), edit = TRUE; break;
      case KR_LEGCOL_PRICETYPE: cls = RUNTIME_CLASS(CPriceTypeGridCell); break;
      case KR_LEGCOL_PRICE: cls = RUNTIME_CLASS(CPriceSpinCtrlButtonCell), edit = TRUE; break;
      case KR_LEGCOL_SIDE: cls = custom ? RUNTIME_CLASS(CTradeTypeGridCell) : nullptr; break;
      default: break;
    }
    m_legs.SetColumnType(c, cls);
    m_legs.SetColumnEdit(c, edit);
    m_legs.SetCellType(0, c, RUNTIME_CLASS(CKR_BuilderHeadGridCell));
  }
  m_legs.Invalidate(FALSE);
}

// The result points into m_pPrices and holds only until ReadPrices runs again, which may replace
// the buffer. It is null when there are no prices or the code is not among them. The comparison is
// bounded because a code that fills its field has no terminator.
const KRMD_struOptionSnapshot* CKR_SelfHelpStrategy::SnapshotOf(const char* tradeCode24) const {
  const auto* rows = reinterpret_cast<const KRMD_struOptionSnapshot*>(m_pPrices);
  for (int i = 0; rows && i < m_nPrices; ++i)
    if (std::strncmp(rows[i].szTradeCode, tradeCode24, sizeof rows[i].szTradeCode) == 0) return &rows[i];
  return nullptr;
}

// Rebuilds m_legRows with one row per leg in the same order. LegIndexOfRow and LegOrderInputs
// depend on that match, so a change to m_strategyLegs has to be followed by this call.
void CKR_SelfHelpStrategy::RefreshLegGrid() {
  m_legRows.clear();
  const auto* prices = reinterpret_cast<const KRMD_struOptionSnapshot*>(m_pPrices);
  const auto* figures = reinterpret_cast<const KRMD_struOptionIndicator*>(m_pFigures);
  for (const krbuilder::KR_struStrategyLeg& leg : m_strategyLegs) {
    krbuilder::LegQuote q;
    krbuilder::LegFigures f;
    const bool hasQuote = krbuilder::LegQuoteOf(prices, prices ? m_nPrices : 0, leg.szTradeCode, &q);
    const bool hasFigures = krbuilder::LegFiguresOf(figures, figures ? m_nFigures : 0, leg.szTradeCode, &f);
    m_legRows.push_back(krbuilder::LegGridRowOf(leg, hasQuote ? &q : nullptr, hasFigures ? &f : nullptr));
  }
  if (!m_legs.m_hWnd) return;
  m_legs.SetGridCtrlData(m_legRows.empty() ? nullptr : reinterpret_cast<char*>(m_legRows.data()), int(m_legRows.size()));
  // Cells made again for new rows follow their leg: a market-order leg keeps its market cell, a quantity
  // above 1 keeps the down arrow usable.
  const LegColumns cols = LegColumnsOf(m_bCustomLegColumns);
  const int fixed = m_legs.GetFixedRowCount();
  for (size_t i = 0; i < m_strategyLegs.size(); ++i) {
    const int r = fixed + int(i);
    if (r >= m_legs.GetRowCount()) break;
    CGridCellBase* price = m_legs.GetCell(r, cols.price);
    // The type is set only where it differs, because setting it makes the cell anew, and the
    // market price type used for ordering is read from the cell itself.
    if (m_strategyLegs[i].nPriceMode == 1 && price && !dynamic_cast<CMarketPriceTypeGridCell*>(price))
      m_legs.SetCellType(r, cols.price, RUNTIME_CLASS(CMarketPriceTypeGridCell));
    if (auto* qty = dynamic_cast<CNumSpinCtrlButtonCell*>(m_legs.GetCell(r, cols.quantity))) {
      const int want = m_strategyLegs[i].nQuantity <= 1 ? krbuilder::kQtyCellStateAtOne : krbuilder::kQtyCellState;
      if (qty->m_nDownState != want) {
        qty->m_nDownState = want;
        m_legs.RedrawCell(r, cols.quantity);
      }
    }
  }
}

// Writes nPrice into the price cells, whose text is what LegOrderInputs later reads as the order
// price. In the custom kind just the last leg is written, so prices the user has edited in the
// other rows survive.
void CKR_SelfHelpStrategy::ShowLegPrices() {
  if (!m_legs.m_hWnd || m_strategyLegs.empty()) return;
  const LegColumns cols = LegColumnsOf(m_bCustomLegColumns);
  const int fixed = m_legs.GetFixedRowCount();
  auto show = [&](size_t i) {
    krbuilder::KR_struStrategyLeg& leg = m_strategyLegs[i];
    const int r = fixed + int(i);
    if (!m_legs.IsValid(r, cols.price)) return;
    auto* cell = dynamic_cast<CPriceSpinCtrlButtonCell*>(m_legs.GetCell(r, cols.price));
    if (!cell) {
      m_legs.SetCellType(r, cols.price, RUNTIME_CLASS(CPriceSpinCtrlButtonCell));
      cell = dynamic_cast<CPriceSpinCtrlButtonCell*>(m_legs.GetCell(r, cols.price));
    }
    if (!cell) return;
    cell->SetShowText(PriceText(leg.nPrice, leg.nFourDecimals != 0).c_str());
    cell->m_nFourDecimals = leg.nFourDecimals;
    // With the flag cleared, a later call made for another leg of a preset does not write over a
    // price the user has changed since.
    leg.nShowPrice = 0;
    m_legs.RedrawCell(r, cols.price);
  };
  if (m_nKind == krbuilder::kKindCustom) {
    show(m_strategyLegs.size() - 1);
    return;
  }
  for (size_t i = 0; i < m_strategyLegs.size(); ++i)
    if (m_strategyLegs[i].nShowPrice == 1) show(i);
}

void CKR_SelfHelpStrategy::SendPayoffLegs() {
  // The payoff gets the full list anew, never a difference, so this has to run after a leg is
  // added or removed and after its side or quantity changes.
  m_payoffRows.clear();
  if (m_strategyLegs.empty()) {
    if (m_payoff.m_hWnd) m_payoff.ClearCurve();
    return;
  }
  for (const krbuilder::KR_struStrategyLeg& leg : m_strategyLegs) m_payoffRows.push_back(krbuilder::PayoffRowOf(leg));
  if (m_payoff.m_hWnd)
    m_payoff.SetStrategyLegs(int(m_payoffRows.size()), reinterpret_cast<const char*>(m_payoffRows.data()));
}

// Maps a grid row to its leg: with one fixed row, row 3 is leg 2. Unless the grid, m_legRows and
// m_strategyLegs have the same count the answer is -1, so a message from a grid out of step is
// dropped instead of changing another leg.
int CKR_SelfHelpStrategy::LegIndexOfRow(int row) const {
  if (!m_legs.m_hWnd) return -1;
  const int fixed = m_legs.GetFixedRowCount();
  if (m_legs.GetRecordCount() != int(m_strategyLegs.size()) || m_legRows.size() != m_strategyLegs.size()) return -1;
  const int i = row - fixed;
  return i >= 0 && i < int(m_strategyLegs.size()) ? i : -1;
}

// ---- the leg grid's cells -------------------------------------------------------------------------------------

LRESULT CKR_SelfHelpStrategy::OnMsgLegSide(WPARAM wRow, LPARAM) {
  if (!m_bCustomLegColumns) return 0;
  const int row = int(wRow), i = LegIndexOfRow(row);
  if (i < 0) return 0;
  krbuilder::KR_struStrategyLeg& leg = m_strategyLegs[size_t(i)];
  // The flip below is 1 - nSide, which makes sense for 0 and 1 alone: a 2 would become -1.
  if (leg.nSide != 0 && leg.nSide != 1) return 0;
  leg.nSide = 1 - leg.nSide;
  const LegColumns cols = LegColumnsOf(true);
  // In mode 2 the price comes from a field that depends on the side, so the text is fetched again
  // after the flip: side 0 takes arrnSide2Price[0], side 1 takes arrnSide1Price[0], the same
  // choice as in OnMsgLegPriceMode.
  if (leg.nPriceMode == 2)
    if (auto* cell = dynamic_cast<CPriceSpinCtrlButtonCell*>(m_legs.GetCell(row, cols.price))) {
      const KRMD_struOptionSnapshot* snap = SnapshotOf(leg.szTradeCode);
      const int64_t price = snap ? (leg.nSide == 0 ? snap->arrnSide2Price[0] : snap->arrnSide1Price[0]) : 0;
      cell->SetShowText(PriceText(price, leg.nFourDecimals != 0).c_str());
    }
  // A leg of the board: its mark moves to the other side of the same strike.
  const int calls = int(m_callHeads.size());
  const int slot = krbuilder::LegSlotOfColumn(leg.nQuoteCol, calls);
  if (leg.nQuoteRow >= 0 && slot >= 0) {
    const int oldCol = leg.nQuoteCol;
    const int newCol = krbuilder::LegColumn(krbuilder::OtherSideSlot(slot), calls);
    // Written before the search below, so this leg no longer counts as a user of the old column.
    // The old mark is freed only if no other leg still stands on that cell.
    leg.nQuoteCol = newCol;
    bool used = false;
    for (const krbuilder::KR_struStrategyLeg& other : m_strategyLegs)
      if (other.nQuoteRow == leg.nQuoteRow && other.nQuoteCol == oldCol) used = true;
    if (!used && LegCellState(leg.nQuoteRow, oldCol) == krbuilder::kCellChosen)
      m_board.SetLegCellState(krbuilder::kCellFree, CCellID(leg.nQuoteRow, oldCol));
    if (LegCellState(leg.nQuoteRow, newCol) >= 0 && LegCellState(leg.nQuoteRow, newCol) != krbuilder::kCellChosen)
      m_board.SetLegCellState(krbuilder::kCellChosen, CCellID(leg.nQuoteRow, newCol));
  }
  RefreshLegGrid();
  m_legs.RedrawRow(row);
  SendPayoffLegs();
  return 1;
}

// Steps the leg's price mode from 0 to 1 to 2 and back to 0; an unexpected value also ends at 0.
// Mode 0 shows the last price, mode 1 puts a market cell in the price column, mode 2 shows a price
// that depends on the side. Without a snapshot the price shown is 0.
LRESULT CKR_SelfHelpStrategy::OnMsgLegPriceMode(WPARAM, LPARAM packed) {
  const int row = int(short(LOWORD(packed))), col = int(HIWORD(packed));
  const int i = LegIndexOfRow(row);
  if (i < 0 || !m_legs.IsValid(row, col + 1)) return 0;
  krbuilder::KR_struStrategyLeg& leg = m_strategyLegs[size_t(i)];
  // In both layouts the price column stands right after the mode column: 4 and 5 in the custom
  // one, 3 and 4 in the other.
  const int price = col + 1;
  const bool four = leg.nFourDecimals != 0;
  const KRMD_struOptionSnapshot* snap = SnapshotOf(leg.szTradeCode);
  // Coming from mode 1 the price column holds a market cell, which has to become a spin cell
  // before a text can be set. The cell is looked up again after SetCellType because the old object
  // has been replaced.
  auto spin = [&](int64_t value) {
    if (!dynamic_cast<CPriceSpinCtrlButtonCell*>(m_legs.GetCell(row, price)))
      m_legs.SetCellType(row, price, RUNTIME_CLASS(CPriceSpinCtrlButtonCell));
    if (auto* cell = dynamic_cast<CPriceSpinCtrlButtonCell*>(m_legs.GetCell(row, price))) {
      cell->SetShowText(PriceText(value, four).c_str());
      cell->m_nFourDecimals = leg.nFourDecimals;
    }
  };
  switch (leg.nPriceMode) {
    case 0:
      leg.nPriceMode = 1;
      m_legs.SetCellType(row, price, RUNTIME_CLASS(CMarketPriceTypeGridCell));
      break;
    case 1:
      leg.nPriceMode = 2;
      spin(snap ? (leg.nSide == 0 ? snap->arrnSide2Price[0] : snap->arrnSide1Price[0]) : 0);
      break;
    default:
      leg.nPriceMode = 0;
      spin(snap ? snap->nLastPrice : 0);
      break;
  }
  m_legRows[size_t(i)].nPriceMode = leg.nPriceMode;
  RefreshLegGrid();
  m_legs.RedrawCell(row, col);
  m_legs.RedrawCell(row, price);
  return 1;
}

LRESULT CKR_SelfHelpStrategy::OnMsgLegQtySpin(WPARAM up, LPARAM packed) {
  const int row = int(short(LOWORD(packed))), col = int(HIWORD(packed));
  const int i = LegIndexOfRow(row);
  auto* cell = i < 0 ? nullptr : dynamic_cast<CNumSpinCtrlButtonCell*>(m_legs.GetCell(row, col));
  if (!cell) return 0;
  krbuilder::KR_struStrategyLeg& leg = m_strategyLegs[size_t(i)];
  const krbuilder::QuantityStep step =
      krbuilder::QuantitySpin(leg.nQuantity, (cell->m_nDownState & krbuilder::kSpinDownDisabled) != 0, up != 0);
  leg.nQuantity = step.quantity;
  // RefreshLegGrid derives this state from the quantity as well, so the two have to agree:
  // kQtyCellStateAtOne at 1 or below, kQtyCellState above.
  cell->m_nDownState = step.downDisabled ? krbuilder::kQtyCellStateAtOne : krbuilder::kQtyCellState;
  RefreshLegGrid();
  m_legs.RedrawCell(row, col);
  SendPayoffLegs();
  return 1;
}

// The text arrives as a pointer in WPARAM, so this message has to be sent, not posted: the
// characters must live until the handler returns. A null pointer counts as empty text.
LRESULT CKR_SelfHelpStrategy::OnMsgLegQtyEdit(WPARAM text, LPARAM packed) {
  const int row = int(short(LOWORD(packed))), col = int(HIWORD(packed));
  const int i = LegIndexOfRow(row);
  auto* cell = i < 0 ? nullptr : dynamic_cast<CNumSpinCtrlButtonCell*>(m_legs.GetCell(row, col));
  if (!cell) return 0;
  const krbuilder::QuantityEdit e = krbuilder::QuantityFromText(text ? reinterpret_cast<LPCSTR>(text) : "");
  if (e.refused) {  // no whole number: the cell shows the leg's quantity again, with the edits' beep
    ::MessageBeep(MB_OK);
    RefreshLegGrid();
    m_legs.RedrawCell(row, col);
    return 0;
  }
  m_strategyLegs[size_t(i)].nQuantity = e.quantity;
  cell->m_nDownState = e.state;
  RefreshLegGrid();
  m_legs.RedrawCell(row, col);
  SendPayoffLegs();
  return 1;
}

// Steps the text of the cell alone: the leg's nPrice is untouched and no payoff is sent. Orders
// read the text through LegOrderInputs, so the new price counts there.
LRESULT CKR_SelfHelpStrategy::OnMsgLegPriceSpin(WPARAM up, LPARAM packed) {
  const int row = int(short(LOWORD(packed))), col = int(HIWORD(packed));
  const int i = LegIndexOfRow(row);
  auto* cell = i < 0 ? nullptr : dynamic_cast<CPriceSpinCtrlButtonCell*>(m_legs.GetCell(row, col));
  if (!cell) return 0;
  const krbuilder::PriceStep step =
      krbuilder::PriceSpin((LPCSTR)cell->GetShowText(), m_strategyLegs[size_t(i)].nFourDecimals != 0,
                           (cell->m_nDownState & krbuilder::kSpinDownDisabled) != 0, up != 0);
  cell->SetShowText(step.text.c_str());
  // Just the down-disabled bit is set or cleared; the other bits of m_nDownState keep their
  // values.
  cell->m_nDownState = step.downDisabled ? (cell->m_nDownState | krbuilder::kSpinDownDisabled)
                                         : (cell->m_nDownState & ~krbuilder::kSpinDownDisabled);
  m_legs.RedrawCell(row, col);
  return 1;
}

LRESULT CKR_SelfHelpStrategy::OnMsgLegDelete(WPARAM wRow, LPARAM) {
  if (!CheckMonitorStop()) return 0;
  EnableLists();
  const int i = LegIndexOfRow(int(wRow));
  if (i < 0 || ComboText(IDC_UNDERLYING).empty()) return 0;
  // A copy, because the erase below would invalidate a reference into the vector. With the leg
  // already out of the list, the search for another user of its cell cannot find the leg itself.
  const krbuilder::KR_struStrategyLeg gone = m_strategyLegs[size_t(i)];
  m_strategyLegs.erase(m_strategyLegs.begin() + i);
  if (gone.nQuoteRow >= 0) {
    bool used = false;
    for (const krbuilder::KR_struStrategyLeg& other : m_strategyLegs)
      if (other.nQuoteRow == gone.nQuoteRow && other.nQuoteCol == gone.nQuoteCol) used = true;
    if (!used && LegCellState(gone.nQuoteRow, gone.nQuoteCol) == krbuilder::kCellChosen)
      m_board.SetLegCellState(krbuilder::kCellFree, CCellID(gone.nQuoteRow, gone.nQuoteCol));
  } else {
    // An added contract leaves the subscription (its item was appended after the month's items).
    for (size_t k = m_optionItems.size(); k-- > m_nMonthItems;)
      if (std::strncmp(m_optionItems[k].szTradeCode, gone.szTradeCode, sizeof gone.szTradeCode) == 0) {
        // k runs down from the last item and stops at m_nMonthItems: with 12 items of which 10 are
        // the month's, it visits 11 and 10. The month's own items are thus out of reach, even if
        // one has the same code.
        m_optionItems.erase(m_optionItems.begin() + std::ptrdiff_t(k));
        RenewOptionItems();
        break;
      }
  }
  RefreshLegGrid();
  SendPayoffLegs();
  return 1;
}

// ---- copies, reset, other contracts ------------------------------------------------------------------------

void CKR_SelfHelpStrategy::OnDeltaposCopies(NMHDR* nm, LRESULT* result) {
  // A result of 1 tells the up-down control not to move its own position, so the text of the box
  // remains the one place where the copies are kept.
  const NMUPDOWN* ud = reinterpret_cast<const NMUPDOWN*>(nm);
  if (m_nMonitoring) {  // the copies a running watch orders stay as confirmed
    if (result) *result = 1;
    return;
  }
  CString text;
  m_copies.GetWindowText(text);
  const std::string next = krbuilder::CopiesAfterStep((LPCSTR)text, ud ? ud->iDelta : 0);
  if (next != (LPCSTR)text) m_copies.SetWindowText(next.c_str());
  if (result) *result = 1;
}

void CKR_SelfHelpStrategy::ResetLegs() {
  // The switch can be refused, so the kind is tested again rather than assumed. If custom was
  // current already, SelectStrategyKind is not called and the clearing below does the work.
  if (m_nKind != krbuilder::kKindCustom) SelectStrategyKind(krbuilder::kKindCustom);
  if (m_nKind == krbuilder::kKindCustom) {
    m_strategyLegs.clear();
    DropAddedItems();
    krbuilder::LegBoard model = BoardModel(false);
    if (krbuilder::ApplyKindPreset(model, krbuilder::kKindCustom)) ApplyBoardModel(model);
  }
  RefreshLegGrid();
  m_payoffRows.clear();
  if (m_payoff.m_hWnd) m_payoff.ClearCurve();
}

void CKR_SelfHelpStrategy::OnBnClickedButtonReset() {
  if (!CheckMonitorStop()) return;
  EnableLists();
  ShowOtherButton(true);
  ResetLegs();
}

void CKR_SelfHelpStrategy::DropAddedItems() {
  // The month's items come first in m_optionItems and added contracts behind them, so cutting the
  // list back to m_nMonthItems removes just the added ones. With none added, no new request goes
  // out.
  if (m_optionItems.size() <= m_nMonthItems) return;
  m_optionItems.resize(m_nMonthItems);
  RenewOptionItems();
}

void CKR_SelfHelpStrategy::RenewOptionItems() { SendOptionRequests(); }

// Appends an item for each leg without a board row whose market code is known. It does not look
// for items already there, so m_optionItems should hold the month's items alone by then; a second
// call would append the same contracts again.
void CKR_SelfHelpStrategy::ResubscribeAddedLegs() {
  bool added = false;
  for (const krbuilder::KR_struStrategyLeg& leg : m_strategyLegs) {
    if (leg.nQuoteRow >= 0) continue;
    if (const CKRDCM_struOptionMarketCode* code = krtboard::CodeOf(m_pOptionCodes, m_nOptionCodes, leg.szTradeCode)) {
      m_optionItems.push_back(*code);
      added = true;
    }
  }
  if (added) RenewOptionItems();
}

void CKR_SelfHelpStrategy::OnBnClickedButtonAddContract() {
  if (!CheckMonitorStop()) return;
  EnableLists();
  CString chosenTrade, chosenCode;
  {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the chooser's template is this library's
    CKR_Com_VerifySelect chooser(kChooserTemplate, this);
    if (chooser.DoModal() != IDOK) return;
    chosenTrade = chooser.m_strContractCode;
    chosenCode = chooser.m_strContractName;
  }
  // Done after the chooser was confirmed, so cancelling it leaves a preset kind and its legs
  // alone.
  if (m_nKind != krbuilder::kKindCustom) {
    ShowOtherButton(true);
    ResetLegs();
  }
  const std::string tradeCode = (LPCSTR)chosenTrade;
  const std::string optionCode = (LPCSTR)chosenCode;
  if (tradeCode.empty() || optionCode.empty()) return;
  char code24[24] = {};
  // strncpy pads with zeros but leaves no terminator for a code of 24 characters or more, so
  // code24 has to be read together with its size, as strncmp does below.
  std::strncpy(code24, tradeCode.c_str(), sizeof code24);
  if (krbuilder::HasTradeCode(m_strategyLegs, code24)) {
    MessageBox("此合约已经选入", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  const KRMD_struOptionBasicInfo* basic = nullptr;
  const auto* basics = reinterpret_cast<const KRMD_struOptionBasicInfo*>(m_pBasics);
  for (int k = 0; basics && k < m_nBasics && !basic; ++k)
    if (std::strncmp(basics[k].szTradeCode, code24, sizeof code24) == 0) basic = &basics[k];
  if (!basic) {
    KR_ADD_ERROR_LOGF(kModule, 5, "CKR_SelfHelpStrategy::OnBnClickedButtonAddContract", __LINE__,
                      "合约[%s]没有基本信息,未选入", tradeCode.c_str());
    MessageBox("没有找到该合约的基本信息,无法选入", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  // The leg joins the list even if no market code is found for it; it then has no subscription
  // item, and ResubscribeAddedLegs would skip it too.
  m_strategyLegs.push_back(krbuilder::OtherContractLeg(*basic));
  const CKRDCM_struOptionMarketCode* code = krtboard::CodeOf(m_pOptionCodes, m_nOptionCodes, basic->szTradeCode);
  if (code) {
    m_optionItems.push_back(*code);
    RenewOptionItems();
  }
  RefreshLegGrid();
  SendPayoffLegs();
}
