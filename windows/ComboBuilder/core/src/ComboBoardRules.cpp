// The T-quote board grid's rules.
#include "KrComboBoardRules.h"

#include <cmath>
#include <cstdio>

namespace krbuilder {

// Decides the look of one board cell and the span of its ratio bar from plain values, keeping
// nothing between calls. BoardCellStyle picks the colour by column id, with small helpers
// comparing against zero or the previous settlement, and swaps near-zero figures for a dash last.
// Head counts are summed in 64 bits, so three large counts cannot overflow before they are
// compared with the total.
bool BoardHeadsAcceptable(int total, bool callGiven, int calls, bool middleGiven, int middles, bool putGiven, int puts) {
  if (calls <= 0 || middles <= 0 || puts <= 0) return false;
  if (!callGiven || !middleGiven || !putGiven) return false;
  return static_cast<long long>(calls) + middles + puts == total;
}

namespace {

bool In(int id, std::initializer_list<int> ids) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

bool NearZero(double v) { return v > -0.000001 && v < 0.000001; }

uint32_t BySign(double change) {
  if (NearZero(change)) return kBoardGrey;
  return change > 0 ? kBoardRed : kBoardGreen;
}

// Zero is tested first: a value of 0 against a settlement of 2.5 would otherwise come out green.
uint32_t AgainstSettlement(double value, double settle) {
  if (value == 0) return kBoardGrey;
  if (value > settle) return kBoardRed;
  if (value < settle) return kBoardGreen;
  return kBoardGrey;
}

}  // namespace

bool BoardKeepsZero(int id) {
  return In(id, {1, 2, 14, 33, 37, 40, 41, 42, 54, 71, 77, 611, 612}) || (id >= 24 && id <= 28) ||
         (id >= 62 && id <= 66);
}

BoardCellLook BoardCellStyle(int id, const std::string& text, double value, const BoardRowFigures& row, bool hovered,
                             int fontSize) {
  BoardCellLook look;
  look.text = text;
  look.weight = hovered ? 700 : 400;
  look.height = fontSize + (hovered ? 5 : 2);
  if (In(id, {0, 1, 40, 41, 611, 612})) {
    look.colour = kBoardGrey;
  } else if (In(id, {2, 3, 14})) {
    look.colour = BySign(row.callChange);
  } else if (In(id, {42, 43, 54})) {
    look.colour = BySign(row.putChange);
  } else if (id >= 5 && id <= 10) {
    look.colour = AgainstSettlement(value, row.callPrevSettle);
  } else if (id >= 45 && id <= 50) {
    look.colour = AgainstSettlement(value, row.putPrevSettle);
  } else if (In(id, {4, 44, 12, 13, 52, 53, 18, 21, 58, 61}) || (id >= 24 && id <= 28) || (id >= 62 && id <= 66) ||
             (id >= 30 && id <= 36) || (id >= 68 && id <= 74)) {
    look.colour = kBoardGrey;
  } else if (id == 37) {
    look.colour = kBoardWhite;
    look.weight = 700;
    look.height = fontSize + 4;
    look.formatZero = true;
    // Flag 'M' leaves the caller's text; any other letter is appended, and a zero flag becomes a
    // space. Strike 25000 with 'A' gives "2.5000A".
    if (row.adjustFlag != 'M') {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.4f%c", static_cast<double>(row.strike) / 10000.0 + 0.0000005,
                    row.adjustFlag ? row.adjustFlag : ' ');
      look.text = buf;
    }
  }
  // Runs after the colour is set, so a dash keeps its column's colour; an empty text stays empty.
  if (!BoardKeepsZero(id) && !look.text.empty() && NearZero(value)) look.text = "-";
  return look;
}

BarSpan BoardBar(double ratio, int halfLeft, int halfRight, bool callSide) {
  BarSpan b;
  // The sign affects only b.positive, not the length. Ratio -0.25 over a half from 0 to 200 gives
  // 50 pixels: 150 to 200 on the call side, 0 to 50 on the put side.
  const int width = static_cast<int>(std::fabs(ratio) * static_cast<double>(halfRight - halfLeft));
  b.positive = ratio > 0;
  if (callSide) {
    b.right = halfRight;
    b.left = halfRight - width;
  } else {
    b.left = halfLeft;
    b.right = halfLeft + width;
  }
  return b;
}

}  // namespace krbuilder
