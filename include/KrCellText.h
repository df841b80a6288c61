// KrCellText.h - the one rule every grid kit draws a cell's text by: the text keeps a margin on each side
// whatever its alignment, a text too long for its cell is cut with an ellipsis at its end, and nothing is
// drawn outside the cell. Portable (no Windows header): the box and the drawing flags are plain numbers, the
// flags with the values of the Windows DrawText flags of the same names (the drawing side checks they match).
#pragma once

namespace kr {
namespace cell {

// DrawText's flags the rule reads or sets.
const unsigned kCenter = 0x0001;      // DT_CENTER
const unsigned kRight = 0x0002;       // DT_RIGHT
const unsigned kWordBreak = 0x0010;   // DT_WORDBREAK
const unsigned kSingleLine = 0x0020;  // DT_SINGLELINE
const unsigned kNoClip = 0x0100;      // DT_NOCLIP
const unsigned kCalcRect = 0x0400;    // DT_CALCRECT
const unsigned kNoPrefix = 0x0800;    // DT_NOPREFIX
const unsigned kPathEllipsis = 0x4000;  // DT_PATH_ELLIPSIS
const unsigned kEndEllipsis = 0x8000;   // DT_END_ELLIPSIS
const unsigned kWordEllipsis = 0x40000;  // DT_WORD_ELLIPSIS

// The least margin a cell's text keeps from each of its sides, in pixels: two texts of neighbouring cells,
// one right-aligned against one left-aligned, stay at least twice this apart.
const int kMinMargin = 2;

// A rectangle, right and bottom excluded (as GDI fills and DrawText take it).
struct Box {
  int left, top, right, bottom;
};

// The box a cell's text is drawn in: the cell's paint area (the grid line left out) less the margin on the
// left and the right, the margin never below kMinMargin. An area narrower than both margins gives an empty
// box at the area's middle (nothing is drawn, nothing runs out).
inline Box TextBox(Box area, int margin) {
  if (margin < kMinMargin) margin = kMinMargin;
  Box box = area;
  box.left += margin;
  box.right -= margin;
  if (box.right < box.left) box.left = box.right = area.left + (area.right - area.left) / 2;
  return box;
}

// The drawing flags for a cell's text from the cell's own format: its alignment and line breaking kept; the
// text clipped to the box (no DT_NOCLIP), cut with "..." at its end when too long (other ellipsis kinds
// replaced), '&' drawn as itself, and never a measuring call.
inline unsigned TextFormat(unsigned format) {
  unsigned f = format & ~(kNoClip | kCalcRect | kPathEllipsis | kWordEllipsis);
  return f | kEndEllipsis | kNoPrefix;
}

}  // namespace cell
}  // namespace kr

#ifdef _WIN32
#include <windows.h>

static_assert(kr::cell::kCenter == DT_CENTER && kr::cell::kRight == DT_RIGHT && kr::cell::kWordBreak == DT_WORDBREAK &&
                  kr::cell::kSingleLine == DT_SINGLELINE && kr::cell::kNoClip == DT_NOCLIP &&
                  kr::cell::kCalcRect == DT_CALCRECT && kr::cell::kNoPrefix == DT_NOPREFIX &&
                  kr::cell::kPathEllipsis == DT_PATH_ELLIPSIS && kr::cell::kEndEllipsis == DT_END_ELLIPSIS &&
                  kr::cell::kWordEllipsis == DT_WORD_ELLIPSIS,
              "the cell rule's flags are DrawText's");

// Draws a cell's text by the rule into area (the cell's paint area, right and bottom excluded), with the
// cell's format and margin, in the DC's font and colours. Returns DrawText's answer (0 when nothing to draw).
inline int KrDrawCellText(HDC dc, const char* text, int length, const RECT& area, UINT format, int margin) {
  if (!dc || !text || length == 0 || (length < 0 && !*text)) return 0;
  const kr::cell::Box box = kr::cell::TextBox({(int)area.left, (int)area.top, (int)area.right, (int)area.bottom}, margin);
  if (box.right <= box.left) return 0;
  RECT rc = {box.left, box.top, box.right, box.bottom};
  return ::DrawTextA(dc, text, length, &rc, kr::cell::TextFormat(format));
}
#endif
