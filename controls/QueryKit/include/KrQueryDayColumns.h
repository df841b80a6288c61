// The columns of the day's order rows (464 bytes) and fill rows (424 bytes) as the query panes show them: in the
// list of the query deck's panes and in the query grid of the strategy builder's views. One table for both, so
// every pane reads a field from the same place; each kind of pane has its codes, widths and alignments beside the
// field, and its row-number column after the table (MakeDayListHeads here, the builder's DayHeadsOf).
#pragma once

#include "KrQueryColumns.h"

namespace krquery {

struct DayColumn {
  const char* title;
  int offset, length, decimals;
  int listCode, listWidth, listSort, listAlign;  // the list's head (KRLISTCTRL_HEAD)
  int gridType, gridWidth, gridId, gridAlign;    // the query grid's head (KRGRIDCTRL_HEAD)
};

constexpr int kDayColumnCount = 15;

// Orders of the day; in the grid the order price names its price type (id 31025).
inline constexpr DayColumn kDayOrderColumns[kDayColumnCount] = {
    {"时间", 348, 4, 0, 31002, 60, 1, 2, 31001, 70, 0, 1},
    {"类别", 334, 4, 0, 31213, 60, 1, 2, 31023, 70, 0, 1},
    {"合约编码", 92, 16, 0, 31005, 80, 5, 2, 31006, 80, 0, 5},
    {"合约名称", 132, 40, 0, 31005, 120, 5, 0, 31006, 140, 0, 5},
    {"委托数量", 352, 8, 0, 31006, 60, 3, 1, 31007, 80, 0, 3},
    {"成交数量", 368, 8, 0, 31006, 60, 3, 1, 31007, 80, 0, 3},
    {"撤单数量", 384, 8, 0, 31006, 60, 3, 1, 31007, 80, 0, 3},
    {"委托价格", 360, 8, 4, 31217, 60, 3, 1, 31009, 80, 31025, 3},
    {"成交均价", 376, 8, 4, 31010, 60, 3, 1, 31009, 80, 0, 3},
    {"委托状态", 333, 1, 0, 31203, 60, 5, 2, 31013, 80, 0, 1},
    {"合同号", 260, 24, 0, 31009, 50, 5, 2, 31006, 80, 0, 5},
    {"标的代码", 172, 24, 0, 31005, 80, 5, 2, 31006, 80, 0, 5},
    {"日期", 344, 4, 0, 31001, 80, 1, 2, 31002, 80, 0, 1},
    {"股东代码", 44, 16, 0, 31005, 120, 5, 2, 31006, 80, 0, 5},
    {"备注", 400, 64, 0, 31005, 80, 5, 2, 31006, 80, 0, 5},
};

// Fills of the day.
inline constexpr DayColumn kDayFillColumns[kDayColumnCount] = {
    {"时间", 372, 4, 0, 31002, 60, 1, 2, 31001, 70, 0, 1},
    {"类别", 358, 4, 0, 31212, 60, 1, 2, 31022, 70, 0, 1},
    {"合约编码", 92, 16, 0, 31005, 80, 5, 2, 31006, 80, 0, 5},
    {"合约名称", 132, 40, 0, 31005, 120, 5, 0, 31006, 140, 0, 5},
    {"委托数量", 376, 8, 0, 31006, 60, 3, 1, 31007, 80, 0, 3},
    {"成交数量", 392, 8, 0, 31006, 60, 3, 1, 31007, 80, 0, 3},
    {"撤单数量", 408, 8, 0, 31006, 60, 3, 1, 31007, 80, 0, 3},
    {"委托价格", 384, 8, 4, 31010, 60, 3, 1, 31009, 80, 0, 3},
    {"成交均价", 400, 8, 4, 31010, 60, 3, 1, 31009, 80, 0, 3},
    {"成交状态", 357, 1, 0, 31202, 80, 5, 2, 31012, 80, 0, 1},
    {"合同号", 260, 24, 0, 31009, 50, 5, 2, 31006, 80, 0, 5},
    {"标的代码", 172, 24, 0, 31005, 80, 5, 2, 31006, 80, 0, 5},
    {"日期", 368, 4, 0, 31001, 80, 1, 2, 31002, 80, 0, 1},
    {"股东代码", 44, 16, 0, 31005, 120, 5, 2, 31006, 80, 0, 5},
    {"成交编号", 332, 24, 0, 31005, 80, 5, 2, 31006, 80, 0, 5},
};

// The list's heads of a day table, then its row-number column "序"; the count of columns.
inline int MakeDayListHeads(KRLISTCTRL_HEAD (&heads)[40], const DayColumn (&columns)[kDayColumnCount]) {
  ListColumn list[kDayColumnCount + 1];
  for (int i = 0; i < kDayColumnCount; ++i) {
    const DayColumn& c = columns[i];
    list[i] = {c.title, c.listCode, c.offset, c.length, c.decimals, c.listWidth, c.listSort, c.listAlign};
  }
  list[kDayColumnCount] = {"序", 31000, 0, 0, 0, 30, 1, 2};
  return MakeListHeads(heads, list);
}

}  // namespace krquery
