// The option bid/ask window's rules without windows: the rows it draws (five asks, the last price, five bids)
// with their labels, the snapshot figures of each and the price code a click on it hands to the order box, the
// row and footer geometry, and the texts of prices and volumes. The window (CKRWnd_BSHQ of windows/OrderDesk)
// paints and hit-tests through these. Portable (no Windows header).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrQuoteRows.h"

namespace krbook {

enum { kFirstRow = 5, kLastPriceRow = 10, kLastRow = 15, kRowSlots = 24 };
// Price codes of the footer halves and of no row.
enum { kCodeLimitUp = 1000, kCodeLimitDown = 1001, kCodeLast = 1002, kCodeNone = -1 };

// A rectangle (left, top, right, bottom), right and bottom outside.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const Box& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// The label of a drawn row ("卖 ⑤" .. "卖 ①", "最 新", "买 ①" .. "买 ⑤"); empty for other rows.
const char* RowLabel(int row);
// The price code a click on a row hands over: asks 4..0 (row 5 is ask 5), the last price 1002, bids 10..14;
// kCodeNone for any other row.
int PriceCodeOfRow(int row);
// A row's price and volume in the snapshot (asks from the second side, bids from the first, the last price
// with the day's volume); false for a row that is not drawn.
bool RowFigures(const KRMD_struOptionSnapshot& s, int row, uint32_t& price, int64_t& volume);

// The rectangles of the rows that fit between top and bottom (rows 5 to 15, text height cy); the index is
// the row, rows that do not fit stay empty. The drawing area is (left, top, right, bottom).
std::vector<Box> RowBoxes(int left, int top, int right, int bottom, int cy);
// The top y of a row's text.
int RowTextTop(int top, int cy, int row);
// The footer halves of a client area right wide and bottom high: limit up on the left, limit down on the right.
void FooterBoxes(int right, int bottom, Box& up, Box& down);
// The price code of a point: the first row holding it, else the limit-up half (it wins where the halves
// overlap), else the limit-down half, else kCodeNone. rows as RowBoxes gives them.
int CodeAt(const std::vector<Box>& rows, const Box& up, const Box& down, int x, int y);
// The row holding a point, or -1.
int RowAt(const std::vector<Box>& rows, int x, int y);

// Texts: a price with the snapshot's decimals (4 when not above 0), empty when the price is 0; a volume (its
// low 32 bits) empty when not above 0.
std::string PriceText(uint32_t price, int decimals);
std::string VolumeText(int64_t volume);
// How a price compares with the previous settlement: 1 above, -1 below, 0 equal.
int Compare(uint32_t price, uint32_t settlement);

// The limit-up and limit-down prices the footer shows for a snapshot: those of the basic-information record
// (kind 1032) whose contract code and name are the snapshot's. False, both 0, when no record matches.
bool LimitPrices(const KRMD_struOptionBasicInfo* rows, int count, const KRMD_struOptionSnapshot& s, uint32_t& up,
                 uint32_t& down);

}  // namespace krbook
