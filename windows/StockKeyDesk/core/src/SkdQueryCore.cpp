// The stock hot-key query area's pane descriptions. See KrSkdQueryCore.h.
#include "KrSkdQueryCore.h"

#include <cstring>

namespace krskd {

namespace {

// Describes the four query panes as constant tables: one column table per pane, plus a row of
// general settings. PaneOf hands out the settings, and PaneHeads clears the caller's 40 heads and
// fills them from the pane's column table. Offsets and sizes address raw bytes of the answer row,
// so a table must change together with the record layout it reads.
struct Column {
  const char* title;
  int format, size, offset, decimals, width, align;
};

// The first column has size 0 and offset 0, so it takes no bytes from the row. This table and the
// orders table share one layout of 318 bytes, so the same field has the same offset in both.
const Column kCancelColumns[] = {
    {"序", 31000, 0, 0, 0, 45, 1},         {"时间", 31001, 4, 266, 0, 70, 1},      {"合同号", 31006, 24, 180, 0, 60, 5},
    {"证券代码", 31006, 24, 92, 0, 90, 5}, {"证券名称", 31006, 24, 116, 0, 90, 5}, {"类别", 31011, 4, 254, 0, 80, 1},
    {"委托数量", 31007, 8, 270, 0, 80, 3}, {"委托价格", 31009, 8, 278, 3, 80, 3}, {"成交数量", 31007, 8, 286, 0, 80, 3},
    {"成交价格", 31009, 8, 294, 3, 80, 3}, {"市场", 31013, 4, 40, 0, 90, 1},       {"股东代码", 31006, 16, 44, 0, 100, 5},
};
const Column kOrderColumns[] = {
    {"序", 31000, 0, 0, 0, 45, 1},          {"时间", 31001, 4, 266, 0, 70, 1},      {"类别", 31011, 4, 254, 0, 80, 1},
    {"合同号", 31006, 24, 180, 0, 60, 5},   {"证券代码", 31006, 24, 92, 0, 90, 5}, {"证券名称", 31006, 24, 116, 0, 90, 5},
    {"委托状态", 31012, 1, 253, 0, 80, 1},  {"委托数量", 31007, 8, 270, 0, 80, 3}, {"委托价格", 31009, 8, 278, 3, 80, 3},
    {"成交数量", 31007, 8, 286, 0, 80, 3},  {"成交均价", 31009, 8, 294, 3, 80, 3}, {"撤单数量", 31007, 8, 302, 0, 80, 3},
    {"市场", 31013, 4, 40, 0, 80, 1},       {"日期", 31002, 4, 262, 0, 80, 1},
};
// Fill rows have their own layout, so offsets cannot be carried over from the order tables: offset
// 294 is the order quantity here but a price there.
const Column kFillColumns[] = {
    {"序", 31000, 0, 0, 0, 45, 1},          {"类别", 31011, 4, 278, 0, 80, 1},      {"证券代码", 31006, 24, 92, 0, 90, 5},
    {"证券名称", 31006, 24, 116, 0, 90, 5}, {"成交价格", 31009, 8, 318, 3, 80, 3}, {"成交数量", 31007, 8, 310, 0, 80, 3},
    {"成交状态", 31014, 1, 277, 0, 80, 1},  {"委托数量", 31007, 8, 294, 0, 80, 3}, {"委托价格", 31009, 8, 302, 3, 80, 3},
    {"撤单数量", 31007, 8, 326, 0, 80, 3},  {"时间", 31001, 4, 290, 0, 70, 1},      {"合同号", 31006, 24, 180, 0, 80, 5},
    {"市场", 31013, 4, 40, 0, 80, 1},       {"日期", 31002, 4, 286, 0, 80, 1},
};
const Column kPositionColumns[] = {
    {"序", 31000, 0, 0, 0, 45, 1},          {"证券代码", 31006, 24, 60, 0, 90, 5}, {"证券名称", 31006, 24, 84, 0, 90, 5},
    {"持股数量", 31007, 8, 173, 0, 80, 3},  {"可卖数量", 31007, 8, 157, 0, 80, 3}, {"成本价", 31009, 8, 189, 3, 80, 3},
    {"市值", 31004, 8, 213, 2, 80, 2},      {"浮动盈亏", 31004, 8, 221, 2, 80, 2}, {"市场", 31013, 4, 40, 0, 80, 1},
    {"股东代码", 31006, 16, 44, 0, 100, 5}, {"股份余额", 31007, 8, 149, 0, 80, 3}, {"冻结数量", 31007, 8, 181, 0, 80, 3},
    {"可申赎数量", 31007, 8, 165, 0, 90, 3},
};

// Rows must stand in PaneIndex order, since PaneOf indexes them directly; the kind is a different
// number (orders are pane 1 but kind 3). Sort columns count from 0: 10 for fills is the time
// column, so inserting a column before it means changing this value. The fixed columns run from
// the left through the security name.
const PaneInfo kPanes[] = {
    {200009, 1, false, 110304, 318, 337, 292, 5, 1, 31477},
    {200008, 3, true, 110303, 318, 337, 292, 6, 1, 31483},
    {200010, 2, true, 110306, 342, 337, 292, 4, 10, 31482},
    {200011, 4, true, 110302, 237, 313, 268, 3, -1, 31484},
};

template <size_t N>
int Fill(KRGRIDCTRL_HEAD (&heads)[40], const Column (&cols)[N]) {
  // N comes from the table itself, so a table that outgrows the 40 heads fails to compile instead
  // of writing past them.
  static_assert(N <= 40, "at most 40 columns");
  for (size_t i = 0; i < N; ++i) {
    KRGRIDCTRL_HEAD& h = heads[i];
    // Copies at most one byte less than the title field; the terminator comes from the clearing in
    // PaneHeads, which must therefore run first.
    std::strncpy(h.szTitle, cols[i].title, sizeof h.szTitle - 1);
    h.nType = cols[i].format;
    h.nSize = cols[i].size;
    h.nOffset = cols[i].offset;
    h.nDecimals = cols[i].decimals;
    h.nWidth = cols[i].width;
    h.nId = 0;
    h.nShow = 1;
    h.nAlign = cols[i].align;
  }
  return static_cast<int>(N);
}

}  // namespace

// An index outside 0 to 3 gives the cancel pane, so the reference is valid for any input.
// PaneHeads differs: it returns 0 heads for such an index.
const PaneInfo& PaneOf(int pane) { return kPanes[pane >= 0 && pane < 4 ? pane : 0]; }

int PaneHeads(int pane, KRGRIDCTRL_HEAD (&heads)[40]) {
  // All 40 heads are reset, not just those in use, so a reused array keeps no columns from a pane
  // with more of them.
  for (KRGRIDCTRL_HEAD& h : heads) {
    std::memset(&h, 0, sizeof h);
    h.nShow = 1;
  }
  switch (pane) {
    case kPaneCancel: return Fill(heads, kCancelColumns);
    case kPaneOrders: return Fill(heads, kOrderColumns);
    case kPaneFills: return Fill(heads, kFillColumns);
    case kPanePositions: return Fill(heads, kPositionColumns);
    default: return 0;
  }
}

}  // namespace krskd
