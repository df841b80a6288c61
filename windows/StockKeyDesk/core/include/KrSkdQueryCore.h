// The stock hot-key query area's pane descriptions without windows (portable): each pane's grid id, kind,
// virtual mode, query, row sizes, column heads, fixed columns and initial sort, and the halves layout.
#pragma once

#include "KrLayoutRecords.h"

namespace krskd {

enum PaneIndex { kPaneCancel = 0, kPaneOrders = 1, kPaneFills = 2, kPanePositions = 3 };

struct PaneInfo {
  int gridId;
  int kind;  // the query grid's pane kind: 1 cancellable, 2 fills, 3 orders, 4 positions
  bool virtualGrid;
  int funNo;
  int rowSize;
  int requestSize;
  int requestZeroAt;  // the byte set to '0' in the request row
  int fixedColumns;
  int sortColumn;  // -1 none
  int refreshMsg;  // the grid's refresh message (WM_USER based)
};
const PaneInfo& PaneOf(int pane);

// The pane's column heads into heads[40] (all emptied first: shown, alignment 0); the number in use.
int PaneHeads(int pane, KRGRIDCTRL_HEAD (&heads)[40]);

// The upper strip's height of a client height; the lower strip takes the rest.
inline int UpperHeight(int height) { return height / 2; }

}  // namespace krskd
