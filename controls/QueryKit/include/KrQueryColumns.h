// A query pane's column table as data and the 40 list heads made from it (all zero and centred, then the first
// n from the table), for every pane of the query family.
#pragma once

#include <cstring>

#include "KrWidgetKit.h"

namespace krquery {

struct ListColumn {
  const char* title;
  int code, offset, length, decimals, width, sort, align;
};

// One list head from a column of the table (zero where the column says nothing).
inline KRLISTCTRL_HEAD ListHead(const ListColumn& c) {
  KRLISTCTRL_HEAD h;
  std::memset(&h, 0, sizeof h);
  lstrcpynA(h.szTitle, c.title, sizeof h.szTitle);
  h.nFormat = c.code;
  h.nOffset = c.offset;
  h.nLength = c.length;
  h.nDecimals = c.decimals;
  h.nWidth = c.width;
  h.nSortKind = c.sort;
  h.nAlign = c.align;
  return h;
}

template <size_t N>
int MakeListHeads(KRLISTCTRL_HEAD (&heads)[40], const ListColumn (&cols)[N]) {
  static_assert(N <= 40, "at most 40 columns");
  std::memset(heads, 0, sizeof heads);
  for (KRLISTCTRL_HEAD& h : heads) h.nAlign = 2;
  for (size_t i = 0; i < N; ++i) {
    KRLISTCTRL_HEAD& h = heads[i];
    lstrcpynA(h.szTitle, cols[i].title, sizeof h.szTitle);
    h.nFormat = cols[i].code;
    h.nOffset = cols[i].offset;
    h.nLength = cols[i].length;
    h.nDecimals = cols[i].decimals;
    h.nWidth = cols[i].width;
    h.nSortKind = cols[i].sort;
    h.nAlign = cols[i].align;
  }
  return (int)N;
}

}  // namespace krquery
