// The detail views' portable rules.
#include "KrComboLedgerCore.h"

#include <algorithm>
#include <cstring>

namespace krledger {

// Keeps the decisions behind the detail views as plain functions over constant tables, so they run
// without a window. The column, row size and caption lookups share one list kind number and give
// an empty answer for a kind they don't know. The bar functions change a BarState owned by the
// caller: picking an order type stores the type with its default choice, and picking a choice then
// indexes the table of the stored type, so the type has to be picked first. The pane layout and
// the row reversal stand alone.
Layout SidesLayout(int64_t positionId, bool known, int64_t strategyId, bool side1, int width, int height) {
  Layout l{};
  // Negative sizes become 0, so a pane's right edge can't end up left of its left edge.
  width = std::max(width, 0);
  height = std::max(height, 0);
  l.showSide1 = positionId >= 1 && known && strategyId > 4 && side1;
  if (l.showSide1) {
    // Side 1 takes what the integer division leaves: width 601 gives 0 to 300 and 300 to 601,
    // without a gap.
    const int half = width / 2;
    l.side0 = Rect{0, 0, half, height};
    l.side1 = Rect{half, 0, width, height};
  } else {
    l.side0 = Rect{0, 0, width, height};
    l.side1 = Rect{0, 0, 0, 0};
  }
  return l;
}

namespace {

// Offset plus length has to stay inside the row: the last field here ends at 92 + 4 = 96 of 97
// bytes.
const std::vector<Column> kUnfinished = {
    {"品种名称", 31005, 40, 36, 0, 140, 5}, {"方向", 31216, 96, 1, 0, 80, 5},
    {"目标数量", 31006, 80, 4, 0, 80, 3},   {"已成交", 31006, 84, 4, 4, 60, 3},
    {"未成交", 31006, 88, 4, 4, 60, 3},     {"状态", 31217, 92, 4, 0, 100, 1},
};
const std::vector<Column> kOrders = {
    {"时间", 31002, 348, 4, 0, 60, 1},      {"类别", 31213, 334, 4, 0, 40, 1},
    {"合约名称", 31005, 132, 40, 0, 140, 5}, {"委托数量", 31006, 352, 8, 0, 50, 3},
    {"成交数量", 31006, 368, 8, 0, 50, 3},   {"撤单数量", 31006, 384, 8, 2, 50, 3},
    {"委托价格", 31010, 360, 8, 4, 60, 3},   {"成交均价", 31010, 376, 8, 4, 60, 3},
    {"委托状态", 31203, 333, 1, 0, 50, 5},   {"合约编码", 31005, 92, 16, 0, 80, 5},
    {"合同号", 31009, 260, 24, 0, 50, 5},    {"日期", 31001, 344, 4, 0, 80, 1},
    {"股东代码", 31005, 44, 16, 0, 80, 5},   {"序", 31000, 0, 0, 0, 30, 1},
};
const std::vector<Column> kFills = {
    {"时间", 31002, 372, 4, 0, 60, 1},      {"类别", 31212, 358, 4, 0, 40, 1},
    {"合约名称", 31005, 132, 40, 0, 140, 5}, {"合同号", 31009, 260, 24, 0, 50, 5},
    {"成交状态", 31202, 357, 1, 0, 80, 5},   {"委托数量", 31006, 376, 8, 0, 50, 3},
    {"成交数量", 31006, 392, 8, 2, 50, 3},   {"撤单数量", 31006, 408, 8, 0, 50, 3},
    {"委托价格", 31010, 384, 8, 4, 60, 3},   {"成交均价", 31010, 400, 8, 4, 60, 3},
    {"合约编码", 31005, 92, 16, 0, 80, 5},   {"日期", 31001, 368, 4, 0, 80, 1},
    {"序", 31000, 0, 0, 0, 30, 1},
};
// The first column takes no bytes from the row (length 0), and its width 0 keeps it out of sight.
const std::vector<Column> kLog = {
    {"序", 31000, 0, 0, 0, 0, 1},
    {"日期", 31001, 12, 4, 0, 100, 1},
    {"时间", 31008, 16, 4, 0, 100, 1},
    {"内容", 31005, 24, 256, 0, 535, 5},
};
// Handed out by reference, so it has to be an object that outlives the call.
const std::vector<Column> kNone;

// A pick comes back as an index into this order, so moving an entry changes what is sent.
// DefaultChoice relies on "最新" standing at index 6.
const std::vector<PriceChoice> kLimitChoices = {
    {"涨停价", 0, kKindLimit}, {"卖5", 3, kKindLimit},  {"卖4", 4, kKindLimit},  {"卖3", 5, kKindLimit},
    {"卖2", 6, kKindLimit},    {"卖1", 7, kKindLimit},  {"最新", 2, kKindLimit}, {"买1", 8, kKindLimit},
    {"买2", 9, kKindLimit},    {"买3", 10, kKindLimit}, {"买4", 11, kKindLimit}, {"买5", 12, kKindLimit},
    {"跌停价", 1, kKindLimit},
};
const std::vector<PriceChoice> kMarketChoices = {
    {"FAK", kCodeFak, kKindFak},
    {"FOK", kCodeFok, kKindFok},
};
const std::vector<PriceChoice> kNoChoices;

}  // namespace

const std::vector<Column>& ColumnsOf(int listKind) {
  switch (listKind) {
    case kUnfinishedList: return kUnfinished;
    case kOrderList: return kOrders;
    case kFillList: return kFills;
    case kLogList: return kLog;
    default: return kNone;
  }
}

int RowSizeOf(int listKind) {
  switch (listKind) {
    case kUnfinishedList: return kUnfinishedRowSize;
    case kOrderList: return kOrderRowSize;
    case kFillList: return kFillRowSize;
    case kLogList: return kLogRowSize;
    default: return 0;
  }
}

const char* TabCaptionOf(int listKind) {
  switch (listKind) {
    case kUnfinishedList: return "未完成";
    case kOrderList: return "委托";
    case kFillList: return "成交";
    case kLogList: return "日志";
    default: return "";
  }
}

void ReverseRows(char* rows, int count, int size) {
  if (!rows || count < 2 || size <= 0) return;
  std::vector<char> tmp((size_t)size);
  // The indices meet in the middle: of 5 rows, 0 swaps with 4 and 1 with 3, while row 2 stays.
  for (int i = 0, j = count - 1; i < j; ++i, --j) {
    char* a = rows + (size_t)i * size;
    char* b = rows + (size_t)j * size;
    std::memcpy(tmp.data(), a, (size_t)size);
    std::memcpy(a, b, (size_t)size);
    std::memcpy(b, tmp.data(), (size_t)size);
  }
}

const std::vector<const char*>& OrderTypeTexts() {
  static const std::vector<const char*> texts = {"限价", "市价"};
  return texts;
}

const std::vector<PriceChoice>& PriceChoices(int orderType) {
  if (orderType == kLimitOrder) return kLimitChoices;
  if (orderType == kMarketOrder) return kMarketChoices;
  return kNoChoices;
}

// An unknown type also gets 0 although its choice list is empty, so check the type before indexing
// with the result.
int DefaultChoice(int orderType) { return orderType == kLimitOrder ? 6 : 0; }

void PickOrderType(BarState& s, int orderType) {
  // Without this test an unknown type would index the empty choice list below.
  if (orderType != kLimitOrder && orderType != kMarketOrder) return;
  s.orderType = orderType;
  const PriceChoice& c = PriceChoices(orderType)[(size_t)DefaultChoice(orderType)];
  s.orderKind = c.orderKind;
  s.priceCode = c.priceCode;
}

void PickChoice(BarState& s, int index) {
  const std::vector<PriceChoice>& choices = PriceChoices(s.orderType);
  // The bound is that of the current type: index 5 is valid under "限价" but leaves the state alone
  // under "市价".
  if (index < 0 || (size_t)index >= choices.size()) return;
  s.orderKind = choices[(size_t)index].orderKind;
  s.priceCode = choices[(size_t)index].priceCode;
}

ChaseType ChaseTypeOf(int priceCode) { return ChaseType{{0, 0, 0, priceCode}}; }

}  // namespace krledger
