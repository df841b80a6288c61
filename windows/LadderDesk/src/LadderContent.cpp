// The ladder's content over its grid: price rows, the last-price mark and colours, the book and the modes.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrLadderDesk.h"
#include "KrLadderRows.h"
#include "LadderLocal.h"

using namespace krladder;
namespace rows = krladderrows;

namespace {
using krladderlocal::kRed;
using krladderlocal::kGreen;
using krladderlocal::kDarkGreen;
using krladderlocal::kOlive;
using krladderlocal::kWhite;
// Thirteen rows hold the upper limit, five asks, the last price, five bids and the lower limit.
// kBookLastRow is a grid row, not an offset into the block, so the two constants and the first
// price row have to change together.
const int kBookRows = 13;
const int kBookLastRow = 8;
}  // namespace

// The grid is held by reference and has to outlive this object. What one update leaves for the
// next sits in m_state: the marked row, the cells the book was written to, the mode and the
// pending flags. A method that empties or rebuilds cells must bring these fields along, or the
// next update unmarks and blanks the wrong cells.
CKR_LadderContent::CKR_LadderContent(CKR_QuicklyTradeGridCtrl& grid) : m_grid(grid) {}

long long CKR_LadderContent::Tick() const { return rows::Tick(m_state.fourDecimals); }

// Gives -1 for a negative row or one too large for an int. Callers still compare the result with
// the first price row and the row count before they touch a cell.
int CKR_LadderContent::RowOf(long long price) const {
  const long long r = rows::RowOfPrice(m_state.upper, price, m_state.fourDecimals);
  return r < 0 || r > 0x7fffffff ? -1 : int(r);
}

bool CKR_LadderContent::RowHasPrice(int row) const {
  return rows::RowHasPrice(m_state.upper, m_state.lower, row, m_state.fourDecimals);
}

// Compares with the settlement price: with settle at 12000, 12100 gives red, 11900 dark green and
// 12000 itself olive.
COLORREF CKR_LadderContent::MarkColour(long long price) const {
  return price > m_state.settle ? kRed : price < m_state.settle ? kDarkGreen : kOlive;
}

void CKR_LadderContent::Redraw(int row, int col) {
  ++m_nChangedCells;
  m_grid.RedrawCell(row, col);
}

// Text and colour are compared first, so a cell that already shows both is neither redrawn nor
// counted. A null cell text is compared as an empty one, and a missing cell gives false.
bool CKR_LadderContent::Put(int row, int col, const char* text, COLORREF fg) {
  CGridCellBase* cell = m_grid.GetCell(row, col);
  if (!cell) return false;
  bool changed = false;
  if (std::strcmp(cell->GetText() ? cell->GetText() : "", text) != 0) {
    cell->SetText(text);
    changed = true;
  }
  if (cell->GetTextClr() != fg) {
    cell->SetTextClr(fg);
    changed = true;
  }
  if (changed) Redraw(row, col);
  return changed;
}

// Leaves the text colour as it is, which lets the market updates rewrite volumes without
// disturbing the colours.
bool CKR_LadderContent::PutText(int row, int col, const char* text) {
  CGridCellBase* cell = m_grid.GetCell(row, col);
  if (!cell || std::strcmp(cell->GetText() ? cell->GetText() : "", text) == 0) return false;
  cell->SetText(text);
  Redraw(row, col);
  return true;
}

bool CKR_LadderContent::PutFg(int row, int col, COLORREF fg) {
  CGridCellBase* cell = m_grid.GetCell(row, col);
  if (!cell || cell->GetTextClr() == fg) return false;
  cell->SetTextClr(fg);
  Redraw(row, col);
  return true;
}

// m_crMark exists only on the item cell, so the cast turns away a missing cell and one of another
// class alike. The text goes white to stand out on the mark, which means the row's red or green
// has to be set again once the mark leaves.
bool CKR_LadderContent::Mark(int row, COLORREF colour) {
  auto* cell = dynamic_cast<CKR_QuicklyTradeItemCell*>(m_grid.GetCell(row, kColPrice));
  if (!cell) return false;
  bool changed = false;
  if (!(cell->GetState() & kStateMark)) {
    cell->SetState(cell->GetState() | kStateMark);
    changed = true;
  }
  if (cell->m_crMark != colour) {
    cell->m_crMark = colour;
    changed = true;
  }
  if (cell->GetTextClr() != kWhite) {
    cell->SetTextClr(kWhite);
    changed = true;
  }
  if (changed) Redraw(row, kColPrice);
  return changed;
}

// Takes away the state bit alone. The text stays white from Mark until the caller recolours it.
bool CKR_LadderContent::Unmark(int row, int col) {
  CGridCellBase* cell = m_grid.GetCell(row, col);
  if (!cell || !(cell->GetState() & kStateMark)) return false;
  cell->SetState(cell->GetState() & ~kStateMark);
  Redraw(row, col);
  return true;
}

void CKR_LadderContent::ResetPriceRows(long long levels) {
  if (!m_grid.m_hWnd || levels <= 1) return;
  const int n = rows::RowCount(levels);
  // Rows below this count were dressed earlier, so the colours below are applied for the added
  // ones.
  const int old = m_state.rows < 0 ? 0 : m_state.rows;
  if (n != m_grid.GetRowCount()) m_grid.SetRowCount(n);
  if (n > old) {
    m_grid.SetColumnBackColour(old, kColBuyOrders, RGB(1, 20, 40));
    m_grid.SetColumnBackColour(old, kColSellOrders, RGB(1, 20, 40));
    m_grid.SetColumnBackColour(old, kColPrice, RGB(1, 11, 23));
    m_grid.SetPriceColumnTextWhite(old);
  }
  m_state.rows = n;
  // The old book cells belong to the previous range and are emptied before their list is dropped;
  // afterwards nothing would know where those volumes stood. PutText passes over a cell that the
  // smaller grid no longer has.
  for (const auto& c : m_state.bidCells) PutText(c.first, c.second, "");
  for (const auto& c : m_state.askCells) PutText(c.first, c.second, "");
  m_state.bidCells.clear();
  m_state.askCells.clear();
  // The range is applied in every mode: a snapshot still waiting for one would rebuild the mode again and,
  // with no rebuild pending, turn a book picked from the contract box back into the ladder.
  m_state.rangePending = false;
  // Both calls rebuild the mode while rebuildPending is set. Without it, asking for the mode
  // already on show switches back to the ladder.
  if (m_state.mode != 0) {
    if (m_state.mode == 1) ShowBookMode();
    else ShowListMode(m_state.mode);
    return;
  }
  // Without an upper limit no row can be given a price.
  if (m_state.upper <= 0) return;
  if (m_state.markedRow >= 0) Unmark(m_state.markedRow, kColPrice);
  m_state.markedRow = -1;
  // Prices are integers in ten-thousandths, so 12345 stands for 1.2345. The tolerance is a tenth
  // of a unit with four decimals and one unit otherwise, which keeps rounding in the doubles from
  // pushing the settlement row into red or green.
  const double settle = double(m_state.settle) / 10000.0;
  const double tolerance = m_state.fourDecimals ? 0.00001 : 0.0001;
  for (int r = rows::kFirstPriceRow; r < n; ++r) {
    if (!RowHasPrice(r)) {
      Unmark(r, kColPrice);
      Put(r, kColPrice, "", kWhite);
      continue;
    }
    const long long p = rows::PriceOfRow(m_state.upper, r, m_state.fourDecimals);
    const double v = double(p) / 10000.0;
    const std::string text = PriceText(p, m_state.fourDecimals);
    if (v > settle + tolerance) {
      Unmark(r, kColPrice);
      Put(r, kColPrice, text.c_str(), kRed);
    } else if (v >= settle - tolerance) {
      // The settlement row carries the mark until a market update moves it. Recording it in
      // markedRow tells UpdateLadderMarket which row to unmark and where to start recolouring.
      Put(r, kColPrice, text.c_str(), kWhite);
      Mark(r, kOlive);
      m_state.markedRow = r;
      m_state.markRow = r;
      m_state.markCol = kColPrice;
    } else {
      Unmark(r, kColPrice);
      Put(r, kColPrice, text.c_str(), kDarkGreen);
    }
  }
  m_grid.Invalidate(FALSE);
  if (m_state.markedRow >= 0) m_grid.ScrollRowToMiddle(m_state.markedRow);
  m_state.rangePending = false;
}

// Moves the mark to the row of the current price, recolours the rows between the old and new
// place, then rewrites the book. Returns without a change when there is no snapshot, no window, no
// range, or when the price falls outside the grid's rows.
void CKR_LadderContent::UpdateLadderMarket() {
  const KRMD_struOptionSnapshot* s = snapshot ? snapshot() : nullptr;
  if (!s || !m_grid.m_hWnd || m_state.upper <= 0) return;
  long long p = s->nLastPrice;
  // A last price of zero means there is none yet; the reference price stands in, and then the
  // settlement price.
  if (p == 0) p = s->nRefPrice;
  if (p == 0) p = m_state.settle;
  const int R = RowOf(p);
  const int gridRows = m_grid.GetRowCount();
  if (R < rows::kFirstPriceRow || R >= gridRows) return;
  // A pending centring is done once and comes before the wheel check, so it also works after the
  // user has scrolled. Otherwise the view follows the price until the wheel has been used.
  if (m_state.centrePending) {
    m_grid.ScrollRowToMiddle(R);
    m_state.centrePending = false;
  } else if (!m_grid.m_bWheelScrolled) {
    const CCellRange v = m_grid.GetVisibleNonFixedCellRange(nullptr, FALSE);
    // The last visible row counts as out of view: with rows 2 to 20 showing, a price in row 20
    // already scrolls.
    if (R < v.GetMinRow() || R > v.GetMaxRow() - 1) m_grid.ScrollRowToMiddle(R);
  }
  const int M = m_state.markedRow;
  const bool markValid = M >= rows::kFirstPriceRow && M < gridRows;
  if (markValid && M != R) Unmark(M, kColPrice);
  const std::string text = PriceText(p, m_state.fourDecimals);
  PutText(R, kColPrice, text.c_str());
  Mark(R, MarkColour(p));
  // Prices fall from top to bottom, and rows outside the stretch between old and new mark keep
  // their colour. From row 10 to 13 the price fell, so rows 10, 11 and 12 turn red; from 13 to 10
  // it rose, so 11, 12 and 13 turn green. The old row is included because Unmark left it white.
  if (markValid) {
    if (M < R)
      for (int r = M; r < R; ++r) PutFg(r, kColPrice, kRed);
    else if (M > R)
      for (int r = R + 1; r <= M; ++r) PutFg(r, kColPrice, kGreen);
  } else {
    // With no usable old mark there is no coloured column to build on, so it is coloured whole,
    // down to the row of the lower limit.
    for (int r = rows::kFirstPriceRow; r < R; ++r) PutFg(r, kColPrice, kRed);
    const long long last = rows::RowOfPrice(m_state.upper, m_state.lower, m_state.fourDecimals);
    for (int r = R + 1; r <= last && r < gridRows; ++r) PutFg(r, kColPrice, kGreen);
  }
  m_state.markedRow = R;
  m_state.markRow = R;
  m_state.markCol = kColPrice;

  // The book: the cells of the last update that no level names again are emptied, the others rewritten.
  std::vector<std::pair<int, int>> bids, asks;
  // A price of zero means an empty level. The new cells are collected before any old one is
  // emptied, so a cell used both times goes straight from old to new volume without being blanked
  // between.
  for (int i = 0; i < 5; ++i) {
    if (s->arrnSide1Price[i] != 0) {
      const int r = RowOf(s->arrnSide1Price[i]);
      if (r >= rows::kFirstPriceRow && r < gridRows) bids.emplace_back(r, kColBid);
    }
    if (s->arrnSide2Price[i] != 0) {
      const int r = RowOf(s->arrnSide2Price[i]);
      if (r >= rows::kFirstPriceRow && r < gridRows) asks.emplace_back(r, kColAsk);
    }
  }
  for (const auto& old : m_state.bidCells)
    if (std::find(bids.begin(), bids.end(), old) == bids.end()) PutText(old.first, old.second, "");
  for (const auto& old : m_state.askCells)
    if (std::find(asks.begin(), asks.end(), old) == asks.end()) PutText(old.first, old.second, "");
  m_state.bidCells.clear();
  m_state.askCells.clear();
  char v[32];
  for (int i = 0; i < 5; ++i) {
    if (s->arrnSide1Price[i] != 0) {
      const int r = RowOf(s->arrnSide1Price[i]);
      if (r >= rows::kFirstPriceRow && r < gridRows) {
        std::snprintf(v, sizeof v, "%lld", (long long)s->arriSide1Volume[i]);
        PutText(r, kColBid, v);
        // Remembered so that the next update can empty this cell if no level names it.
        m_state.bidCells.emplace_back(r, kColBid);
      }
    }
    if (s->arrnSide2Price[i] != 0) {
      const int r = RowOf(s->arrnSide2Price[i]);
      if (r >= rows::kFirstPriceRow && r < gridRows) {
        std::snprintf(v, sizeof v, "%lld", (long long)s->arriSide2Volume[i]);
        PutText(r, kColAsk, v);
        m_state.askCells.emplace_back(r, kColAsk);
      }
    }
  }
}

// Writes to the cells directly, without Redraw, so the caller has to invalidate the grid
// afterwards. With clearState false the other columns keep their state bits, but the price column
// loses its own in either case, since the mark is forgotten below.
void CKR_LadderContent::EmptyBody(bool clearState) {
  const int n = std::min(m_state.rows, m_grid.GetRowCount());
  for (int r = rows::kFirstPriceRow; r < n; ++r)
    for (int c = 0; c < kColSellDeals; ++c) {
      CGridCellBase* cell = m_grid.GetCell(r, c);
      if (!cell) continue;
      cell->SetText("");
      if (clearState || c == kColPrice) cell->SetState(0);
      cell->SetTextClr(kWhite);
    }
  m_state.bidCells.clear();
  m_state.askCells.clear();
  m_state.markedRow = -1;
  m_state.markRow = m_state.markCol = -1;
}

// The order of the arguments is the order of the calls. Without a refresh callback nothing
// happens.
void CKR_LadderContent::RefreshAll(Overlay first, Overlay second, Overlay third) {
  if (!refresh) return;
  refresh(first);
  refresh(second);
  refresh(third);
}

// Rebuilds the ladder from the stored range: empties the body, writes the prices, colours them
// about the reference row and sets the mark there.
void CKR_LadderContent::RestoreDefaultMode() {
  m_grid.m_bNothingToShow = FALSE;
  m_state.mode = 0;
  EmptyBody(true);
  const int n = std::min(m_state.rows, m_grid.GetRowCount());
  for (int r = rows::kFirstPriceRow; r < n; ++r)
    if (RowHasPrice(r))
      m_grid.GetCell(r, kColPrice)
          ->SetText(PriceText(rows::PriceOfRow(m_state.upper, r, m_state.fourDecimals), m_state.fourDecimals).c_str());
  const KRMD_struOptionSnapshot* s = snapshot ? snapshot() : nullptr;
  long long ref = s ? s->nLastPrice : 0;
  if (ref == 0) ref = m_state.settle;
  const int R = RowOf(ref);
  // The grid may reach below the lower limit, so colouring ends at whichever comes first.
  const int last = int(std::min<long long>(n - 1, rows::RowOfPrice(m_state.upper, m_state.lower, m_state.fourDecimals)));
  for (int r = rows::kFirstPriceRow; r <= last; ++r) {
    // The reference row is left to Mark below. If the price has no row, R is -1: the rows all turn
    // green and no mark is set.
    if (r == R) continue;
    m_grid.GetCell(r, kColPrice)->SetTextClr(r < R ? kRed : kGreen);
  }
  m_grid.Invalidate(FALSE);
  if (R >= rows::kFirstPriceRow && R < n) {
    Mark(R, MarkColour(ref));
    m_state.markedRow = R;
    m_state.markRow = R;
    m_state.markCol = kColPrice;
    m_grid.ScrollRowToMiddle(R);
  }
}

// Handles modes 2 to 4, and needs a contract and both limits. Choosing the mode already on show
// returns to the ladder, unless a rebuild is pending.
void CKR_LadderContent::ShowListMode(int mode) {
  if (mode < 2 || mode > 4) return;
  if ((hasContract && !hasContract()) || m_state.upper <= 0 || m_state.lower <= 0) return;
  if (!m_state.rebuildPending && m_state.mode == mode) {
    RestoreDefaultMode();
    RefreshAll(kOrders, kConditions, kDeals);
    return;
  }
  m_state.mode = mode;
  EmptyBody(false);
  m_grid.Invalidate(FALSE);
  m_grid.SetScrollPos32(SB_VERT, 0);
  // The overlay that belongs to the chosen mode is refreshed first.
  if (mode == 2) RefreshAll(kOrders, kDeals, kConditions);
  else if (mode == 3) RefreshAll(kConditions, kOrders, kDeals);
  else RefreshAll(kDeals, kConditions, kOrders);
  // Cleared last, because the check above reads it to tell a rebuild from a second click on the
  // same mode.
  m_state.rebuildPending = false;
}

// Follows the same switch rule as ShowListMode: a second call in mode 1 goes back to the ladder
// unless a rebuild is pending.
void CKR_LadderContent::ShowBookMode() {
  if ((hasContract && !hasContract()) || m_state.upper <= 0 || m_state.lower <= 0) return;
  m_grid.m_bNothingToShow = FALSE;
  if (!m_state.rebuildPending && m_state.mode == 1) {
    RestoreDefaultMode();
    RefreshAll(kOrders, kConditions, kDeals);
    return;
  }
  m_state.mode = 1;
  EmptyBody(true);
  m_state.compactRows = kBookRows;
  const bool four = m_state.fourDecimals;
  auto cell = [&](int r, int c, const std::string& text, COLORREF fg) {
    if (CGridCellBase* p = m_grid.GetCell(r, c)) {
      p->SetText(text.c_str());
      p->SetTextClr(fg);
    }
  };
  const int top = rows::kFirstPriceRow, bottom = rows::kFirstPriceRow + kBookRows - 1;
  // The limits frame the block, and the rows between them are left to UpdateBookMarket. A grid too
  // short for the whole block gets none of it.
  if (m_grid.GetRowCount() > bottom) {
    cell(top, kColPrice, PriceText(m_state.upper, four), kRed);
    cell(top, kColAsk, "涨停", kRed);
    cell(bottom, kColPrice, PriceText(m_state.lower, four), kGreen);
    cell(bottom, kColBid, "跌停", kGreen);
  }
  const KRMD_struOptionSnapshot* s = snapshot ? snapshot() : nullptr;
  if (s && m_grid.GetRowCount() > bottom) {
    UpdateBookMarket();
    long long bidSum = 0, askSum = 0;
    for (int i = 0; i < 5; ++i) {
      // Added as unsigned because signed overflow is undefined in C++; an oversized sum wraps
      // instead.
      bidSum = (long long)((unsigned long long)bidSum + (unsigned long long)s->arriSide1Volume[i]);
      askSum = (long long)((unsigned long long)askSum + (unsigned long long)s->arriSide2Volume[i]);
    }
    char v[32];
    std::snprintf(v, sizeof v, "%lld", askSum);
    PutText(1, kColAsk, v);
    std::snprintf(v, sizeof v, "%lld", bidSum);
    PutText(1, kColBid, v);
  }
  m_grid.Invalidate(FALSE);
  m_grid.SetScrollPos32(SB_VERT, 0);
  RefreshAll(kOrders, kConditions, kDeals);
  m_state.rebuildPending = false;
}

// Rewrites the fixed rows in place and can run on each update, since PutText, Put and Mark skip
// what has not changed.
void CKR_LadderContent::UpdateBookMarket() {
  const KRMD_struOptionSnapshot* s = snapshot ? snapshot() : nullptr;
  if (!s || m_grid.GetRowCount() < rows::kFirstPriceRow + kBookRows) return;
  const bool four = m_state.fourDecimals;
  long long last = s->nLastPrice;
  if (last == 0) last = s->nRefPrice;
  if (last == 0) last = m_state.settle;
  PutText(kBookLastRow, kColPrice, PriceText(last, four).c_str());
  Mark(kBookLastRow, MarkColour(last));
  m_state.markedRow = m_state.markRow = kBookLastRow;
  m_state.markCol = kColPrice;
  char v[32];
  for (int level = 0; level < 5; ++level) {
    const int askRow = kBookLastRow - 1 - level;  // level 1 in row 7, level 5 in row 3
    const int bidRow = kBookLastRow + 1 + level;  // level 1 in row 9, level 5 in row 13
    const long long ap = s->arrnSide2Price[level], bp = s->arrnSide1Price[level];
    // The string from PriceText lives until the end of the full expression, so its c_str() is
    // still valid inside Put. A zero price or volume shows as an empty cell.
    Put(askRow, kColPrice, ap ? PriceText(ap, four).c_str() : "", kRed);
    std::snprintf(v, sizeof v, "%lld", (long long)s->arriSide2Volume[level]);
    PutText(askRow, kColAsk, s->arriSide2Volume[level] ? v : "");
    Put(bidRow, kColPrice, bp ? PriceText(bp, four).c_str() : "", kGreen);
    std::snprintf(v, sizeof v, "%lld", (long long)s->arriSide1Volume[level]);
    PutText(bidRow, kColBid, s->arriSide1Volume[level] ? v : "");
  }
}

// The list modes 2 to 4 take nothing from a market update.
void CKR_LadderContent::UpdateByMode() {
  if (m_state.mode == 0) UpdateLadderMarket();
  else if (m_state.mode == 1) UpdateBookMarket();
}

void CKR_LadderContent::CentreMarkedRow() {
  if (m_state.mode == 0 && m_state.markedRow >= rows::kFirstPriceRow && m_state.markedRow < m_grid.GetRowCount())
    m_grid.ScrollRowToMiddle(m_state.markedRow);
}
