// The builder's rules: geometry, cell texts, the price editor's filter and first character, explanations.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "KrComboBuilderCore.h"

using namespace krbuilder;

TEST(ComboBuilderCore, PackedCellIdKeepsColumnHighAndRowLow) {
  struct Case {
    int row, col, packed;
  } cases[] = {{0, 0, 0}, {3, 2, 0x20003}, {0xFFFF, 1, 0x1FFFF}, {0x10005, 4, 0x40005}, {-1, 0, 0xFFFF}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.packed, PackCell(c.row, c.col)) << c.row << "," << c.col;
    EXPECT_EQ(c.col, PackedCol(c.packed));
    EXPECT_EQ(c.row & 0xFFFF, PackedRow(c.packed));
  }
}

TEST(ComboBuilderCore, GeometryOfBoxesButtonsAndSpinHalves) {
  struct Case {
    Box cell;
    int margin, scroll;
    Box tick, drop, up, down;
  } cases[] = {
      // 80 x 24 cell at the origin, margin 0, scroll-bar width 17.
      {{0, 0, 80, 24}, 0, 17, {32, 2, 47, 15}, {62, 0, 80, 24}, {62, 0, 80, 12}, {62, 12, 80, 24}},
      // Margin 3 moves everything right and down by 3; an odd height gives the lower half the extra pixel.
      {{10, 20, 110, 45}, 3, 17, {55, 25, 70, 38}, {95, 23, 113, 48}, {95, 23, 113, 35}, {95, 35, 113, 48}},
      // A cell narrower than the box: the box is still the scroll width less 2, centred (left of the cell).
      {{0, 0, 10, 20}, 0, 21, {-4, 2, 15, 19}, {-12, 0, 10, 20}, {-12, 0, 10, 10}, {-12, 10, 10, 20}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.tick, TickBox(c.cell, c.margin, c.scroll));
    EXPECT_EQ(c.drop, DropButton(c.cell, c.margin, c.scroll));
    EXPECT_EQ(c.up, SpinUp(c.cell, c.margin, c.scroll));
    EXPECT_EQ(c.down, SpinDown(c.cell, c.margin, c.scroll));
  }
  EXPECT_EQ((Box{0, 0, 62, 24}), CutAtButton(Box{0, 0, 80, 24}, Box{62, 0, 80, 24}));
  EXPECT_EQ((Box{5, 0, 5, 24}), CutAtButton(Box{5, 0, 80, 24}, Box{-12, 0, 10, 24}));
  // Widened by one, then moved down by half of what the text leaves.
  EXPECT_EQ((Box{3, 6, 60, 31}), CentredLine(Box{3, 0, 59, 24}, 13));
  EXPECT_EQ((Box{0, -4, 11, 7}), CentredLine(Box{0, 0, 10, 10}, 20));  // taller text: centred, so moved up
}

TEST(ComboBuilderCore, CellTextsFromLegRows) {
  EXPECT_STREQ("FAK", MarketTypeText(4));
  EXPECT_STREQ("FOK", MarketTypeText(6));
  EXPECT_STREQ("", MarketTypeText(5));
  EXPECT_EQ(6, SwapMarketType(4));
  EXPECT_EQ(4, SwapMarketType(6));
  EXPECT_EQ(1, SwapMarketType(1));
  EXPECT_STREQ("限价", PriceModeText(0));
  EXPECT_STREQ("市价", PriceModeText(1));
  EXPECT_STREQ("对手盘", PriceModeText(2));
  EXPECT_STREQ("", PriceModeText(3));
  EXPECT_STREQ("", PriceModeText(-1));

  struct Qty {
    int64_t in, shown;
    const char* text;
  } qty[] = {{0, 1, "1"}, {-5, 1, "1"}, {1, 1, "1"}, {250, 250, "250"}, {10000000000LL, 10000000000LL, "10000000000"}};
  for (const Qty& q : qty) {
    EXPECT_EQ(q.shown, ShownQuantity(q.in));
    EXPECT_EQ(q.text, QuantityText(ShownQuantity(q.in)));
  }

  struct Price {
    const char* shown;
    int64_t price;
    bool four, match;
    const char* out;
  } prices[] = {
      {"0.0000", 1234, true, true, "0.1234"},       // zero text: the row's price, four decimals
      {"0.0000", 1234, false, true, "0.123"},       // three decimals (rounded by the half-unit term)
      {"0.0000", 12345, false, true, "1.235"},      // 1.2345 + 0.0000005 rounds up at three decimals
      {"0.0000005", 5000, true, true, "0.5000"},    // inside the band
      {"-0.0000009", 5000, true, true, "0.5000"},
      {"0.000002", 5000, true, true, "0.000002"},   // outside the band: kept
      {"0.2500", 5000, true, true, "0.2500"},
      {"", 5000, true, true, ""},                   // empty: nothing drawn, nothing replaced
      {"0.0000", 5000, true, false, "0.0000"},      // the grid's rows do not match its data: kept
  };
  for (const Price& p : prices) EXPECT_EQ(p.out, PriceCellText(p.shown, p.price, p.four, p.match)) << p.shown;
}

TEST(ComboBuilderCore, PriceEditorFilterOverTextSelectionAndCharacter) {
  struct Case {
    const char* text;
    int selStart, selEnd;
    unsigned ch;
    bool accepted;
  } cases[] = {
      // integer digits up to three
      {"", 0, 0, '5', true},
      {"12", 2, 2, '3', true},
      {"123", 3, 3, '4', false},
      {"123", 0, 0, '4', false},
      // decimals up to four after the point, judged when the point lies before the caret
      {"123.123", 7, 7, '4', true},
      {"123.1234", 8, 8, '5', false},
      {"1.1234", 0, 0, '9', true},    // point at index 1, at or after the caret: under 3
      {"123.1", 0, 0, '9', false},    // point at index 3 and at or after the caret
      {"123.1", 3, 3, '9', false},    // caret right before the point
      // the point, the minus sign, letters, backspace
      {"12", 2, 2, '.', true},
      {"1.2", 3, 3, '.', false},
      {"", 0, 0, '-', false},
      {"12", 2, 2, 'a', false},
      {"12", 2, 2, 8, true},
      // the GBK lead bytes of full-width symbols, and a byte just outside them
      {"1", 1, 1, 0xA1, false},
      {"1", 1, 1, 0xA3, false},
      {"1", 1, 1, 0xA4, false},
      {"1", 1, 1, 0xA5, false},  // not a digit either
      // a selection is judged by the text left of it
      {"123", 0, 3, '7', true},        // all selected: nothing left of it
      {"123", 1, 3, '7', true},        // "1" left
      {"1234", 3, 4, '7', false},      // "123" left
      {"1.2345", 5, 6, '7', true},     // "1.234" left: three decimals
      {"1.23456", 6, 7, '7', false},   // "1.2345" left: four decimals
      {"123.45", 4, 6, '7', false},    // "123." left: point at index 3
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.accepted, PriceEditAccepts(c.text, c.selStart, c.selEnd, c.ch))
        << "text '" << c.text << "' sel " << c.selStart << "-" << c.selEnd << " char " << c.ch;
}

TEST(ComboBuilderCore, PriceEditorFirstCharacter) {
  struct Case {
    unsigned ch;
    bool selectAll, post, ime, arrows;
  } cases[] = {
      {1, false, false, false, false},   // opened by a click: caret at the end, arrows move inside
      {13, false, false, false, true},   // Enter
      {8, false, true, false, true},     // Backspace: from the end, then deleted
      {9, true, false, false, true},     // Tab
      {32, true, false, false, true},    // space
      {0x21, true, false, false, true},  // page up
      {0x25, true, false, false, true},  // left arrow
      {0x28, true, false, false, true},  // down arrow
      {'5', true, true, false, true},    // a digit replaces the selected text
      {0xB0, true, true, true, true},    // a byte above 127 goes as WM_IME_CHAR
  };
  for (const Case& c : cases) {
    const FirstChar f = PriceEditFirstChar(c.ch);
    EXPECT_EQ(c.selectAll, f.selectAll) << c.ch;
    EXPECT_EQ(c.post, f.postChar) << c.ch;
    EXPECT_EQ(c.ime, f.imeChar) << c.ch;
    EXPECT_EQ(c.arrows, f.exitOnArrows) << c.ch;
  }
  for (unsigned vk : {0x21u, 0x22u, 0x25u, 0x26u, 0x27u, 0x28u}) {
    EXPECT_TRUE(PriceEditKeyEnds(vk, true, false)) << vk;
    EXPECT_FALSE(PriceEditKeyEnds(vk, false, false)) << vk;
    EXPECT_TRUE(PriceEditKeyEnds(vk, false, true)) << vk;
  }
  for (unsigned vk : {0x23u, 0x24u, 0x2Eu, 0x0Du, 0x41u}) EXPECT_FALSE(PriceEditKeyEnds(vk, true, true)) << vk;
}

TEST(ComboBuilderCore, ExplanationForEveryKindAndNoneForOthers) {
  std::set<std::string> titles;
  for (int kind : kExplainKinds) {
    const ExplainText t = ExplainOf(kind);
    EXPECT_GT(std::strlen(t.title), 0u) << kind;
    EXPECT_GT(std::strlen(t.text), 10u) << kind;
    titles.insert(t.title);
  }
  EXPECT_EQ(11u, titles.size());
  EXPECT_STREQ("自定义", ExplainOf(990).title);
  EXPECT_STREQ("交易的策略品种由用户自定义设置,可设置多个期权合约.", ExplainOf(990).text);
  EXPECT_STREQ("大涨", ExplainOf(1).title);
  EXPECT_STREQ("同时卖出认沽和认购合约，判断后市标的在某个价格区间内盘整。理论上此策略风险无限收益有限。", ExplainOf(6).text);
  EXPECT_STREQ("小跌", ExplainOf(12).title);
  for (int kind : {0, 5, 7, 13, 989, -1}) {
    EXPECT_STREQ("", ExplainOf(kind).title) << kind;
    EXPECT_STREQ("", ExplainOf(kind).text) << kind;
  }
}
