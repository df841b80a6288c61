// The query grid's rules without windows: what each pane kind of CKR_QueryGridCtrl offers (menu, heading
// command, Enter and double click passed on), the coded texts and colours of its type codes 31011-31014, the
// Up/Down move of its highlight and the sort state after a heading click. CKR_QueryGridCtrl (KrQueryGrid.h)
// calls these; portable, so they are tested natively and fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KrQueryKitCore.h"

namespace krquery {

// Type codes the grid itself turns into texts (the other codes are GridBox's formatter's).
enum {
  kGridBusinessKind = 31011,  // 32-bit business kind
  kGridOrderStatus = 31012,   // one character
  kGridMarket = 31013,        // 32-bit market
  kGridFillKind = 31014,      // one character
};

// Text colours of the grid's coded texts (COLORREF values).
const uint32_t kGridRed = 0x0000FF;    // RGB(255,0,0)
const uint32_t kGridGreen = 0x00BA00;  // RGB(0,186,0)

// The coded text of a field of the codes 31011-31014 (size bytes at field; a short field reads as zeros).
// False for any other code and for a value outside the code's table: the cell then keeps the field's text.
bool GridCodedText(int code, const char* field, size_t size, Cell& out);

// What a pane kind of the grid does.
struct GridKind {
  std::vector<MenuItem> menu;  // context-menu items in order (none for an unknown kind)
  unsigned headingCommand;     // posted to the parent on a heading click; 0 none
  bool passOn;                 // Enter and double clicks are posted to the parent
};
GridKind GridKindOf(int kind);

enum { kGridCmdCopy = 32500, kGridCmdCancelOne = 32502, kGridCmdFirst = 32500, kGridCmdLast = 32600 };

// The highlighted row after Up (step -1) or Down (step +1): Up from no highlight (below the fixed rows) or
// from the first data row goes to the last row, else one up; Down from no highlight goes to the first data
// row, from the last row (the next row would pass rows - fixed) back to the first data row, else one down.
// -1 when the grid has no data rows.
int GridKeyRow(int step, int highlight, int rows, int fixed);

// The sort state a click on a heading cell leaves: nothing happens (act false, state kept) for an invalid
// cell, column 0 or with sorting by click off; otherwise the direction flips on the current sort column and
// stays on another, and the column becomes the sort column.
struct GridSort {
  bool act;
  int column;
  bool ascending;
};
GridSort GridHeadingClick(bool valid, int column, bool sortOnClick, int sortColumn, bool ascending);

}  // namespace krquery

// ---- the strategy builder's form of the grid ------------------------------------------------------------
// Its own type codes (a table beside the one above: the same numbers mean other fields there), its menus by
// grid kind and the columns its header clicks leave unsorted.
namespace krquery {

enum {
  kBuilderFillKind = 31012,       // one character: the fill's kind
  kBuilderOrderState = 31013,     // one character: the order's state
  kBuilderPositionKind = 31018,   // one character: the position's kind
  kBuilderSideChar = 31019,       // one character: '0' buy, '1'/'2' sell
  kBuilderFillSide = 31022,       // 32-bit side of a fill row (424 bytes)
  kBuilderOrderSide = 31023,      // 32-bit side of an order row (464 bytes)
  kBuilderOrderSideWide = 31024,  // as 31023 with the sell texts six spaces in
  kBuilderPriceTypeColumn = 31025,  // column id: the order row's price type by name (kinds 1 and 3)
};
const uint32_t kBuilderGreen = 0x008000;  // RGB(0,128,0)

// The coded text of a field (size bytes at field) of the builder's codes; record/recordSize is the whole row,
// read for the open/close and covered characters of the side codes (a short row reads as zeros). True when
// the cell shows out.text (which may be empty: a character outside a table clears the cell); false for other
// codes and for a side value outside the side table (the cell keeps its text).
bool BuilderCodedText(int code, const char* field, size_t size, const char* record, size_t recordSize, Cell& out);
// The name of an order row's price type (int at byte 340 of the 464-byte row); nullptr: the cell keeps its text.
const char* BuilderPriceTypeName(int priceType);
// The context menu of a grid kind: "复制" (32500) first, then the kind's items.
std::vector<MenuItem> BuilderGridMenu(int kind);
// Whether a header click on column sorts a grid of this kind holding rows of columnCount columns.
bool BuilderColumnSorts(int kind, int column, int columnCount);

}  // namespace krquery
