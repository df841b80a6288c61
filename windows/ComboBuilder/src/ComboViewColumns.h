// The builder's query views describe their grid columns as rows of one table; this makes the grid's heads
// of such a table.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

#include "KrHeads.h"
#include "KrQueryDayColumns.h"

namespace krbuilderview {

struct ViewColumn {
  const char* title;
  int type, offset, size, decimals, width, id, align;
};

template <size_t N>
std::vector<KRGRIDCTRL_HEAD> HeadsOf(const ViewColumn (&columns)[N]) {
  std::vector<KRGRIDCTRL_HEAD> heads;
  for (const ViewColumn& c : columns) {
    KRGRIDCTRL_HEAD h = KRGRIDCTRL_HEAD();
    std::snprintf(h.szTitle, sizeof h.szTitle, "%s", c.title);
    h.nType = c.type;
    h.nOffset = c.offset;
    h.nSize = c.size;
    h.nDecimals = c.decimals;
    h.nWidth = c.width;
    h.nId = c.id;
    h.nShow = 1;
    h.nAlign = c.align;
    heads.push_back(h);
  }
  return heads;
}

// The grid's heads of one of the query kit's tables of the day's rows, then the row number "序号".
inline std::vector<KRGRIDCTRL_HEAD> DayHeadsOf(const krquery::DayColumn (&columns)[krquery::kDayColumnCount]) {
  ViewColumn view[krquery::kDayColumnCount + 1];
  for (int i = 0; i < krquery::kDayColumnCount; ++i) {
    const krquery::DayColumn& c = columns[i];
    view[i] = {c.title, c.gridType, c.offset, c.length, c.decimals, c.gridWidth, c.gridId, c.gridAlign};
  }
  view[krquery::kDayColumnCount] = {"序号", 31000, 0, 0, 0, 45, 0, 1};
  return HeadsOf(view);
}

}  // namespace krbuilderview
