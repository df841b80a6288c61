// What the ladder grid shows of the market: the price rows between the limits, the last-price mark and the
// colours of the prices around it, the five-level book in the default ladder or as its own mode, and the
// modes that show only the account's orders, conditions or deals (their rows come from the account view).
// Every write compares the cell with what it held and redraws it only when its text, colours or mark
// changed, so an update costs the cells it changes, whatever the number of rows.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "KrAfx.h"
#include "KrQuoteRows.h"

class CKR_QuicklyTradeGridCtrl;

// The ladder's state, kept with the content and read by the window.
struct KrLadderState {
  int rows = -1;          // grid rows the ladder has built
  int mode = 0;           // 0 ladder, 1 five-level book, 2 cancellable orders, 3 conditions, 4 deals
  int markedRow = -1;     // the row whose price carries the mark
  int markRow = -1, markCol = -1;  // the cell given the mark last
  long long upper = 0, lower = 0, settle = 0;  // 1/10000 yuan
  bool fourDecimals = false;
  int compactRows = 0;    // rows in use in modes 1 to 4
  bool rebuildPending = false;  // the next mode builder rebuilds its own mode instead of leaving it
  bool centrePending = true;    // the next ladder update centres the last price
  bool rangePending = false;    // the next option snapshot gives the limits
  std::vector<std::pair<int, int>> bidCells, askCells;  // book volumes the last ladder update wrote
};

class CKR_LadderContent {
 public:
  // Overlay refreshes the builders ask for.
  enum Overlay { kOrders = 0, kConditions = 1, kDeals = 2 };

  explicit CKR_LadderContent(CKR_QuicklyTradeGridCtrl& grid);

  // The option snapshot to show (refreshed by the provider; null: none) and the overlay refresh.
  std::function<const KRMD_struOptionSnapshot*()> snapshot;
  std::function<void(Overlay)> refresh;
  // Whether a contract is chosen (the mode builders do nothing without one).
  std::function<bool()> hasContract;

  // Rebuilds the rows for the number of price levels between the limits (nothing for fewer than 2).
  void ResetPriceRows(long long levels);
  // The market update of the default ladder and of the book mode, from the snapshot.
  void UpdateLadderMarket();
  void UpdateBookMarket();
  // The five-level book mode and the modes 2 to 4: enter, or back to the ladder when already shown.
  void ShowBookMode();
  void ShowListMode(int mode);
  // Back to the default ladder with every price row.
  void RestoreDefaultMode();
  // The update for the display mode (the overlay modes are refreshed by the account view).
  void UpdateByMode();
  // Centres the marked row (the price head's click in the default ladder).
  void CentreMarkedRow();

  KrLadderState m_state;

  // Cells the last operations wrote with a change (for measurements), reset by the caller.
  long m_nChangedCells = 0;

 private:
  // Writes one cell; redraws it only when something changed. Returns whether it changed.
  bool Put(int row, int col, const char* text, COLORREF fg);
  bool PutText(int row, int col, const char* text);
  bool PutFg(int row, int col, COLORREF fg);
  // Gives or takes the mark of a price cell (with its colour).
  bool Mark(int row, COLORREF colour);
  bool Unmark(int row, int col);
  long long Tick() const;
  int RowOf(long long price) const;
  bool RowHasPrice(int row) const;
  void EmptyBody(bool clearState);
  void RefreshAll(Overlay first, Overlay second, Overlay third);
  COLORREF MarkColour(long long price) const;
  void Redraw(int row, int col);

  CKR_QuicklyTradeGridCtrl& m_grid;
};
