// The detail views' rules: the two-sided layout, the button bar's choices, the columns and the log order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrComboLedgerCore.h"

using namespace krledger;

namespace {

// Checks the portable rules against literal expected values, so a changed table entry or boundary
// shows up as a failure. The layout and bar tests run tables of cases through the functions, while
// the column test walks the real column tables and compares them with the row sizes. Same compares
// rectangles edge by edge because Rect has no equality operator.
bool Same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ComboLedgerLayout, TwoPanesOnlyForAKnownTwoLegStrategyWithASide1Pane) {
  struct Case {
    int64_t id;
    bool known;
    int64_t strategy;
    bool side1;
    bool two;
  };
  // These cases each miss a condition for two panes: no position, id 0, an unknown head, and no
  // side 1 pane.
  std::vector<Case> cases = {{-1, false, 0, true, false}, {0, true, 6, true, false}, {1, false, 6, true, false},
                             {3, true, 6, false, false}};
  // With the other conditions met, strategy ids 1 to 8 cross the boundary: 4 still gives one pane,
  // 5 gives two.
  for (int64_t s = 1; s <= 8; ++s) cases.push_back(Case{7, true, s, true, s > 4});
  for (const Case& c : cases) {
    // The odd width shows where the spare pixel goes: 601 splits into 300 and 301.
    for (int width : {601, 1200}) {
      const Layout l = SidesLayout(c.id, c.known, c.strategy, c.side1, width, 300);
      EXPECT_EQ(c.two, l.showSide1) << c.id << " " << c.strategy;
      if (c.two) {
        EXPECT_TRUE(Same(Rect{0, 0, width / 2, 300}, l.side0)) << width;
        EXPECT_TRUE(Same(Rect{width / 2, 0, width, 300}, l.side1)) << width;
        EXPECT_EQ(width, (l.side0.right - l.side0.left) + (l.side1.right - l.side1.left)) << "no pixel lost";
      } else {
        EXPECT_TRUE(Same(Rect{0, 0, width, 300}, l.side0));
      }
    }
  }
  const Layout empty = SidesLayout(7, true, 6, true, -5, -5);
  EXPECT_TRUE(Same(Rect{0, 0, 0, 0}, empty.side0)) << "a negative size is an empty area";
}

TEST(ComboLedgerBar, EveryChoiceGivesItsOrderKindAndPriceCode) {
  struct Case {
    int type, index;
    const char* text;
    int kind, code;
  };
  const Case cases[] = {
      {kLimitOrder, 0, "涨停价", 1, 0}, {kLimitOrder, 1, "卖5", 1, 3},   {kLimitOrder, 2, "卖4", 1, 4},
      {kLimitOrder, 3, "卖3", 1, 5},    {kLimitOrder, 4, "卖2", 1, 6},   {kLimitOrder, 5, "卖1", 1, 7},
      {kLimitOrder, 6, "最新", 1, 2},   {kLimitOrder, 7, "买1", 1, 8},   {kLimitOrder, 8, "买2", 1, 9},
      {kLimitOrder, 9, "买3", 1, 10},   {kLimitOrder, 10, "买4", 1, 11}, {kLimitOrder, 11, "买5", 1, 12},
      {kLimitOrder, 12, "跌停价", 1, 1}, {kMarketOrder, 0, "FAK", 4, 14}, {kMarketOrder, 1, "FOK", 6, 13},
  };
  EXPECT_EQ(13u, PriceChoices(kLimitOrder).size());
  EXPECT_EQ(2u, PriceChoices(kMarketOrder).size());
  EXPECT_TRUE(PriceChoices(7).empty());
  for (const Case& c : cases) {
    // A fatal check, so that a shortened table ends the test here instead of being indexed past
    // its end.
    ASSERT_LT((size_t)c.index, PriceChoices(c.type).size());
    EXPECT_STREQ(c.text, PriceChoices(c.type)[(size_t)c.index].text);
    BarState s;
    // The type goes first because PickChoice looks the index up in the choices of the type stored
    // in the state.
    PickOrderType(s, c.type);
    PickChoice(s, c.index);
    EXPECT_EQ(c.kind, s.orderKind) << c.text;
    EXPECT_EQ(c.code, s.priceCode) << c.text;
  }
}

TEST(ComboLedgerBar, StartsAtLatestAndATypeTakesItsDefault) {
  BarState s;
  EXPECT_EQ(1, s.orderKind);
  EXPECT_EQ(2, s.priceCode);
  PickOrderType(s, kMarketOrder);
  EXPECT_EQ(4, s.orderKind);
  EXPECT_EQ(14, s.priceCode);
  PickChoice(s, 1);
  PickChoice(s, 5);  // not a market choice: kept
  EXPECT_EQ(6, s.orderKind);
  EXPECT_EQ(13, s.priceCode);
  // Going back to the limit type takes its default again; the FOK picked before leaves no trace.
  PickOrderType(s, kLimitOrder);
  EXPECT_EQ(1, s.orderKind);
  EXPECT_EQ(2, s.priceCode);
  EXPECT_STREQ("最新", PriceChoices(kLimitOrder)[(size_t)DefaultChoice(kLimitOrder)].text);
  PickOrderType(s, 3);  // unknown: kept
  EXPECT_EQ(kLimitOrder, s.orderType);
  const ChaseType t = ChaseTypeOf(13);
  EXPECT_EQ(0, t.v[0]);
  EXPECT_EQ(0, t.v[1]);
  EXPECT_EQ(0, t.v[2]);
  EXPECT_EQ(13, t.v[3]);
}

TEST(ComboLedgerColumns, FitTheirRowsAndTheLogHidesItsNumber) {
  for (int kind = kUnfinishedList; kind <= kLogList; ++kind) {
    ASSERT_FALSE(ColumnsOf(kind).empty()) << kind;
    // Guards against a column reading past its record: the order list's "撤单数量" ends at 384 + 8 =
    // 392, within 464.
    for (const Column& c : ColumnsOf(kind))
      EXPECT_LE(c.offset + c.length, RowSizeOf(kind)) << kind << " " << c.title;
  }
  EXPECT_TRUE(ColumnsOf(9).empty());
  EXPECT_EQ(0, ColumnsOf(kLogList)[0].width) << "the row-number column of the log is hidden";
  EXPECT_EQ(31000, ColumnsOf(kLogList)[0].code);
  EXPECT_EQ(6u, ColumnsOf(kUnfinishedList).size());
  EXPECT_EQ(14u, ColumnsOf(kOrderList).size());
  EXPECT_EQ(13u, ColumnsOf(kFillList).size());
  EXPECT_STREQ("未完成", TabCaptionOf(kUnfinishedList));
  EXPECT_STREQ("日志", TabCaptionOf(kLogList));
}

TEST(ComboLedgerLog, NewestFirst) {
  // 0 and 1 rows take the early return, 2 rows need one swap, and 5 rows have a middle row that
  // stays in place.
  for (int n : {0, 1, 2, 5}) {
    std::vector<char> rows((size_t)n * kLogRowSize);
    // Each row is filled with its own letter, so its content tells where it came from.
    for (int i = 0; i < n; ++i) std::memset(rows.data() + (size_t)i * kLogRowSize, 'a' + i, kLogRowSize);
    ReverseRows(rows.data(), n, kLogRowSize);
    // The first and last byte of a row are both read, which shows that the swap covers the full
    // row size. With 5 rows, row 0 must hold 'e' and row 4 'a'.
    for (int i = 0; i < n; ++i)
      for (int b : {0, kLogRowSize - 1}) EXPECT_EQ('a' + (n - 1 - i), rows[(size_t)i * kLogRowSize + b]) << n;
  }
  ReverseRows(nullptr, 3, kLogRowSize);  // nothing to do, no fault
}

}  // namespace
