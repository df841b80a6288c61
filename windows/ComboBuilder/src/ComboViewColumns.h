// The builder's query views describe their grid columns as rows of one table; this makes the grid's heads
// of such a table.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

#include "KrHeads.h"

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

}  // namespace krbuilderview
