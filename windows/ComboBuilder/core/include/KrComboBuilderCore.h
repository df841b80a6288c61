// ComboBuilderCore: the self-help strategy builder's rules without windows, for the ComboBuilder window
// library: the cells' geometry (check and radio boxes, the drop-down button, the spin halves, the centred
// text line), the packed cell id, the texts the cells show from a leg row, the in-place price editor's
// character filter and first-character handling, and the explanation texts of the strategy kinds.
// No Windows header: it builds for the program and natively, and its tables run in both presets.
// Later builder pieces (grids, views, charts, order box) add their own headers beside this one.
#pragma once

#include <cstdint>
#include <string>

#include "KrComboRecords.h"

namespace krbuilder {

// ---- packed cell id of the messages the cells post: (column << 16) | (row & 0xFFFF)
inline int PackCell(int row, int col) { return static_cast<int>((static_cast<unsigned>(col) << 16) | (static_cast<unsigned>(row) & 0xFFFFu)); }
inline int PackedRow(int packed) { return packed & 0xFFFF; }
inline int PackedCol(int packed) { return static_cast<int>(static_cast<unsigned>(packed) >> 16); }

// ---- messages the cells post to the grid's parent
enum : unsigned {
  kMsgRadioCell = 0x0400 + 362,     // wParam row, lParam column
  kMsgCheckCell = 0x0400 + 364,     // wParam row, lParam column
  kMsgLegCell = 0x0400 + 366,       // wParam 1 choose / 0 unchoose, lParam packed id
  kMsgSideArrow = 0x0400 + 368,     // wParam row, lParam column
  kMsgPriceModeArrow = 0x0400 + 369,// wParam 0, lParam packed id
  kMsgDeleteLeg = 0x0400 + 400,     // wParam row
  kMsgOrderLeg = 0x0400 + 401,      // wParam row
  kMsgQuantitySpin = 0x0400 + 402,  // wParam 1 up / 0 down, lParam packed id
  kMsgQuantityEdited = 0x0400 + 403,
  kMsgPriceSpin = 0x0400 + 404,     // wParam 1 up / 0 down, lParam packed id
};

// ---- geometry. Rectangles are left, top, right, bottom; the cells' rectangles run to their last pixel.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const Box& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
};
// The cell rectangle moved right and down by the cell's margin: the frame every part is laid out in.
Box MovedCell(const Box& cell, int margin);
// The check box and the radio button: a square of side (scroll-bar width - 2), centred across, 2 below the top.
Box TickBox(const Box& cell, int margin, int scrollWidth);
// The drop-down button of the type cells: the scroll-bar width + 1 at the right, full height.
Box DropButton(const Box& cell, int margin, int scrollWidth);
// The spin buttons: the same strip, the upper half and the rest.
Box SpinUp(const Box& cell, int margin, int scrollWidth);
Box SpinDown(const Box& cell, int margin, int scrollWidth);
// The cell rectangle cut at a button's left edge (the text's room before the margin is taken off).
Box CutAtButton(const Box& cell, const Box& button);
// One line of text centred up and down in a text rectangle: widened by one pixel right and down, then moved
// down by (height - text height) / 2.
Box CentredLine(const Box& text, int textHeight);

// ---- what the cells show from the leg rows
// "FAK" for 4, "FOK" for 6, empty otherwise; a press swaps 4 and 6 and leaves other values.
const char* MarketTypeText(int type);
int SwapMarketType(int type);
// "限价", "市价", "对手盘" for price modes 0, 1, 2; empty otherwise.
const char* PriceModeText(int mode);
// The quantity shown by the quantity cell: below 1 becomes 1 (the caller stores it back into the row).
int64_t ShownQuantity(int64_t quantity);
std::string QuantityText(int64_t quantity);
// The price cell's text: a non-empty text whose value lies within +-0.000001 gives way to the row's price,
// (price / 10000 + 0.0000005) with four or three decimals, when the grid's rows match its data rows.
std::string PriceCellText(const std::string& shown, int64_t rowPrice, bool fourDecimals, bool rowsMatch);

// ---- in-place price editor
const int kPriceIntDigits = 3;
const int kPriceDecDigits = 4;
// Whether a typed character reaches the edit, for the text, the selection (start == end: the caret) and the
// limits. Escape, Tab and Enter end the edit and are not judged here.
bool PriceEditAccepts(const std::string& text, int selStart, int selEnd, unsigned ch, int intDigits = kPriceIntDigits,
                      int decDigits = kPriceDecDigits);
// What the editor does with the character that opened it (1 is the click marker).
struct FirstChar {
  bool selectAll;     // false: the selection starts at the end of the initial text
  bool postChar;      // the character is then sent to the edit
  bool imeChar;       // as WM_IME_CHAR (a byte above 127) instead of WM_CHAR
  bool exitOnArrows;  // page keys and arrows end the edit (not for a click)
};
FirstChar PriceEditFirstChar(unsigned ch);
// Whether a key ends the edit: page keys and arrows, when the edit exits on arrows or Ctrl is down.
bool PriceEditKeyEnds(unsigned vk, bool exitOnArrows, bool ctrlDown);

// ---- explanation of a strategy kind
struct ExplainText {
  const char* title;
  const char* text;
};
// The kinds 1-4, 6, 8-12 and 990 (custom); any other kind gives empty texts.
ExplainText ExplainOf(int kind);
// The kinds with a text, for tables.
extern const int kExplainKinds[11];

}  // namespace krbuilder
