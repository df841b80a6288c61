// The price ladder's row model: one row per price tick from the upper limit down, below two fixed rows (the
// heads and the totals). Pure and portable, shared by the ladder windows.
#pragma once

#include <cstdint>

namespace krladderrows {

// The first price row (row 0 holds the heads, row 1 the totals).
constexpr int kFirstPriceRow = 2;
// The fewest rows a ladder grid gets.
constexpr int kMinimumRows = 30;

// The tick in 1/10000 yuan: 1 with four decimals, else 10.
inline int64_t Tick(bool fourDecimals) { return fourDecimals ? 1 : 10; }

// The number of price levels between the limits (both included); 0 or less for no range.
inline int64_t Levels(int64_t upper, int64_t lower, bool fourDecimals) {
  return (upper - lower) / Tick(fourDecimals) + 1;
}

// The price the row shows: the upper limit in the first price row, one tick lower each row below.
inline int64_t PriceOfRow(int64_t upper, int row, bool fourDecimals) {
  return upper - int64_t(row - kFirstPriceRow) * Tick(fourDecimals);
}

// The row of a price (division towards zero, as the row of a price between two ticks is the row above it).
inline int64_t RowOfPrice(int64_t upper, int64_t price, bool fourDecimals) {
  return kFirstPriceRow + (upper - price) / Tick(fourDecimals);
}

// The grid rows for a number of levels: the two fixed rows and one per level, at least kMinimumRows.
inline int RowCount(int64_t levels) {
  const int64_t n = kFirstPriceRow + levels;
  return n < kMinimumRows ? kMinimumRows : int(n);
}

// Whether a row shows a price: between the first price row and the row of the lower limit. The rows a short
// ladder keeps below its lower limit stay empty, so no click on them can name a price of 0 or below.
inline bool RowHasPrice(int64_t upper, int64_t lower, int row, bool fourDecimals) {
  if (row < kFirstPriceRow) return false;
  const int64_t p = PriceOfRow(upper, row, fourDecimals);
  return p >= lower && p > 0;
}

}  // namespace krladderrows
