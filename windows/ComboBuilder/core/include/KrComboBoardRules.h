// The T-quote board grid's rules without windows: which head sets it takes, the look of every cell from its
// column id and the row's figures, and the bars drawn out from the middle columns.
#pragma once

#include <cstdint>
#include <string>

namespace krbuilder {

// The board's colours.
const uint32_t kBoardRed = 0x000A0AA7;    // RGB(167,10,10)
const uint32_t kBoardGreen = 0x000D8532;  // RGB(50,133,13)
const uint32_t kBoardGrey = 0x00B3B3B8;   // RGB(184,179,179)
const uint32_t kBoardWhite = 0x00FFFFFF;

// The heads the board takes: every group above 0, every head array given, the total F + G + S.
bool BoardHeadsAcceptable(int total, bool callGiven, int calls, bool middleGiven, int middles, bool putGiven, int puts);

// What a board row says about the cell being drawn (prices and figures in yuan, as the cells show them).
struct BoardRowFigures {
  double callChange = 0, putChange = 0;          // the change that colours the change, last and change % columns
  double callPrevSettle = 0, putPrevSettle = 0;  // what open, settlement, high, low, bid and ask compare with
  double callValue = 0, putValue = 0;            // unused by the rule, for callers' tables
  char adjustFlag = 'M';                         // 'M' for a contract that was not adjusted
  int64_t strike = 0;                            // x 10000
};

// The look of one data cell. colour 0xFFFFFFFF: the grid's own; text: what is drawn.
struct BoardCellLook {
  uint32_t colour = 0xFFFFFFFFu;
  int weight = 400;
  int height = 0;
  bool formatZero = false;  // the strike cell: format 0
  std::string text;
};
// columnId: the column's head id; value: the figure of this cell (the number its text shows); hovered: state
// bit 0x400; the text the grid formatted.
BoardCellLook BoardCellStyle(int columnId, const std::string& text, double value, const BoardRowFigures& row,
                             bool hovered, int fontSize);
// The columns whose near-zero figures keep their text instead of "-".
bool BoardKeepsZero(int columnId);

// One bar: from the half's edge next to the middle outward, |ratio| x half width (fraction dropped).
struct BarSpan {
  int left = 0, right = 0;
  bool positive = false;  // the red colour; otherwise the green
};
// The call half ends at the middle on its right; the put half starts at the middle on its left.
BarSpan BoardBar(double ratio, int halfLeft, int halfRight, bool callSide);

}  // namespace krbuilder
