// GridFormat.h - the cell texts of GridBox's record grids: one column head (KRGRIDCTRL_HEAD) over one
// fixed-size row record gives the text by the head's value type code. Portable (no Windows header), so the
// host build checks it under the sanitizers and fuzzes it.
//
// Type codes:
//   31000 the grid row number "%d" (no field)      31001, 31003 int HHMMSS as "hh:mm:ss"
//   31002 int YYYYMMDD as "yyyy-mm-dd"              31004 double with the head's decimals; "0.00" when
//   31005 int "%d"                                         |value| <= 0.00005 (a loss keeps its sign); "-"
//                                                          for a NaN (a figure without the price it needs)
//   31006 text                                      31007 int64
//   31008 int kilobytes: "n KB" below 1024, else "%.2f M", "G", "T"
//   31009 int64 (int32 when the size is 4) / 10000 with the head's decimals
//   31010 no text (the cell class draws)            above 31010: the owner's (the field's bytes as text
//   any other code: the field's bytes as text              until the owner rewrites them)
// A field is the head's size of bytes at the head's offset, copied into a zeroed buffer; a head whose size
// is not 1..KR_GRID_FIELD_MAX or whose field passes the row gives an empty cell, and nothing is read past
// the row.
#pragma once
#include <cstddef>

#include "KrLayoutRecords.h"

namespace kr {
namespace grid {

const int KR_GRID_FIELD_MAX = 1024;
const size_t KR_GRID_TEXT_CAP = KR_GRID_FIELD_MAX + 64;  // room for any text the formatter makes

const int KR_GRIDTYPE_ROWNO = 31000;
const int KR_GRIDTYPE_TIME = 31001;
const int KR_GRIDTYPE_DATE = 31002;
const int KR_GRIDTYPE_TIME2 = 31003;
const int KR_GRIDTYPE_DOUBLE = 31004;
const int KR_GRIDTYPE_INT = 31005;
const int KR_GRIDTYPE_TEXT = 31006;
const int KR_GRIDTYPE_INT64 = 31007;
const int KR_GRIDTYPE_KBYTES = 31008;
const int KR_GRIDTYPE_PRICE = 31009;
const int KR_GRIDTYPE_NOTEXT = 31010;

enum CellKind {
  kCellText = 0,   // text made from the field
  kCellEmpty = 1,  // no text: 31010, or a field outside the row
  kCellOwner = 2,  // above 31010: the text is the field's bytes, for the owner to rewrite
};

// Copies the head's field out of the row into field[0..KR_GRID_FIELD_MAX] (zeroed first, so the text of a
// field that fills its size is still terminated). False when the field does not lie inside the row.
bool CopyField(const KRGRIDCTRL_HEAD& head, const void* row, int rowSize, char (&field)[KR_GRID_FIELD_MAX + 1]);

// The text of a field already copied out. out is always terminated; cap of KR_GRID_TEXT_CAP holds any text.
CellKind FormatField(const KRGRIDCTRL_HEAD& head, const char (&field)[KR_GRID_FIELD_MAX + 1], int gridRow, char* out,
                     size_t cap);

// Both steps for one cell of grid row gridRow.
CellKind FormatCell(const KRGRIDCTRL_HEAD& head, const void* row, int rowSize, int gridRow, char* out, size_t cap);

}  // namespace grid
}  // namespace kr
