// The board's head refusals, cell looks and bars; the show settings' table, record, equalisation and spin.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KrComboBoardRules.h"
#include "KrComboShowSetRules.h"

using namespace krbuilder;

namespace {

// Checks the board's and the show settings' rules with fixed figures and no window. The board
// tests cover which head sets are accepted, how a cell's colour, text and font follow from its
// column and row, and where a bar is drawn. The show-settings tests take the column table through
// ticks, record and back, then check equalising and the font spin. Expected values are written out
// as literals, so a change to a table or limit has to be repeated here.
TEST(ComboBoardRules, HeadSetsTakenOnlyWhenTheyAddUp) {
  EXPECT_TRUE(BoardHeadsAcceptable(22, true, 8, true, 5, true, 9));
  EXPECT_FALSE(BoardHeadsAcceptable(21, true, 8, true, 5, true, 9));  // total is not F + G + S
  EXPECT_FALSE(BoardHeadsAcceptable(13, true, 0, true, 5, true, 8));  // an empty group
  EXPECT_FALSE(BoardHeadsAcceptable(13, true, 8, true, 5, true, 0));
  EXPECT_FALSE(BoardHeadsAcceptable(13, true, 8, true, 0, true, 5));
  EXPECT_FALSE(BoardHeadsAcceptable(22, true, 8, false, 5, true, 9));  // a head array missing
}

// Text and value are passed separately: the colour follows from the numbers, while the text is
// kept or replaced by "-". The changes in the row colour the last and change columns, and the
// previous settlement is what bid, ask, high, low and open are compared with.
TEST(ComboBoardRules, ColourAndTextByColumnGroupAndValueRelation) {
  BoardRowFigures up;
  up.callChange = 0.02;
  up.putChange = -0.01;
  up.callPrevSettle = 0.2;
  up.putPrevSettle = 0.3;
  BoardRowFigures flat = up;
  // Both changes are smaller than 0.000001 in size, so they count as no change and the cell stays
  // grey despite their signs.
  flat.callChange = 0.0000005;
  flat.putChange = -0.0000009;
  struct Case {
    const char* what;
    int id;
    const char* text;
    double value;
    const BoardRowFigures* row;
    uint32_t colour;
    const char* shown;
  } cases[] = {
      {"code", 0, "10000001", 10000001, &up, kBoardGrey, "10000001"},
      {"name", 1, "50ETF购", 0, &up, kBoardGrey, "50ETF购"},
      {"put code column 40", 40, "10000002", 10000002, &up, kBoardGrey, "10000002"},
      {"611 stays grey", 611, "1.0", 1, &up, kBoardGrey, "1.0"},
      {"call last above", 3, "0.2200", 0.22, &up, kBoardRed, "0.2200"},
      {"call change below", 14, "-0.0100", -0.01, &flat, kBoardGrey, "-0.0100"},  // within the band: grey
      {"call change % with change up", 2, "10.00", 10, &up, kBoardRed, "10.00"},
      {"put last with change down", 43, "0.2900", 0.29, &up, kBoardGreen, "0.2900"},
      {"put change in the band", 54, "0.0000", 0, &flat, kBoardGrey, "0.0000"},  // 54 keeps its zero
      {"call bid above settlement", 9, "0.2100", 0.21, &up, kBoardRed, "0.2100"},
      {"call ask below settlement", 10, "0.1900", 0.19, &up, kBoardGreen, "0.1900"},
      {"call high equal", 7, "0.2000", 0.2, &up, kBoardGrey, "0.2000"},
      {"call open zero", 5, "0.0000", 0, &up, kBoardGrey, "-"},
      {"put low above", 48, "0.3100", 0.31, &up, kBoardRed, "0.3100"},
      {"put settlement below", 46, "0.2500", 0.25, &up, kBoardGreen, "0.2500"},
      {"open interest", 18, "120", 120, &up, kBoardGrey, "120"},
      {"interest change zero", 21, "0", 0, &up, kBoardGrey, "-"},
      {"group 30-36", 33, "0", 0, &up, kBoardGrey, "0"},  // 33 keeps its zero
      {"group 68-74", 70, "0.0000004", 0.0000004, &up, kBoardGrey, "-"},
      {"Delta near zero", 601, "0.0000", 0.0000009, &up, 0xFFFFFFFFu, "-"},
      {"Delta", 601, "0.5123", 0.5123, &up, 0xFFFFFFFFu, "0.5123"},
      {"24 keeps zero", 24, "0", 0, &up, kBoardGrey, "0"},
  };
  for (const Case& c : cases) {
    // Font size 15 without hover gives a height of 17, which is 2 more.
    const BoardCellLook look = BoardCellStyle(c.id, c.text, c.value, *c.row, false, 15);
    EXPECT_EQ(c.colour, look.colour) << c.what;
    EXPECT_EQ(std::string(c.shown), look.text) << c.what;
    EXPECT_EQ(400, look.weight) << c.what;
    EXPECT_EQ(17, look.height) << c.what;
  }
  // Hovered: bold and 5 larger.
  BoardCellLook hover = BoardCellStyle(3, "0.2", 0.2, up, true, 16);
  EXPECT_EQ(700, hover.weight);
  EXPECT_EQ(21, hover.height);
}

// The strike is held in units of 1/10000, so 27500 stands for 2.75.
TEST(ComboBoardRules, StrikeInWhiteWithTheAdjustmentLetter) {
  BoardRowFigures row;
  row.strike = 27500;
  // With 'M' the text passed in comes back unchanged.
  row.adjustFlag = 'M';
  BoardCellLook normal = BoardCellStyle(37, "2.750", 2.75, row, false, 15);
  EXPECT_EQ(kBoardWhite, normal.colour);
  EXPECT_EQ(700, normal.weight);
  // The strike is drawn 4 larger than the font size, against 2 for the other cells.
  EXPECT_EQ(19, normal.height);
  EXPECT_TRUE(normal.formatZero);
  EXPECT_EQ("2.750", normal.text);  // the grid's own formatting
  // Another letter is appended, and the number is then formatted from the row's strike to four
  // decimals: 26790 becomes "2.6790A" though "2.679" was passed in.
  row.adjustFlag = 'A';
  row.strike = 26790;
  EXPECT_EQ("2.6790A", BoardCellStyle(37, "2.679", 2.679, row, false, 15).text);
  row.strike = 0;
  EXPECT_EQ("0.0000A", BoardCellStyle(37, "0", 0, row, false, 15).text);  // 37 never becomes "-"
}

// The length is the absolute ratio times the width of the half, cut to a whole number: 0.999 * 300
// = 299.7 gives 299, so the left edge is 300 - 299 = 1. A ratio of zero counts as not positive.
TEST(ComboBoardRules, BarsGrowOutFromTheMiddle) {
  struct Case {
    double ratio;
    bool call;
    int left, right;
    bool positive;
  } cases[] = {
      {0.5, true, 150, 300, true},     // call half 0..300: from its right edge leftward
      {-0.25, true, 225, 300, false},  // negative: green, the absolute length
      {0.0, true, 300, 300, false},    // zero width
      {0.999, true, 1, 300, true},     // fraction dropped: 299
      {0.5, false, 400, 550, true},    // put half 400..700: from its left edge rightward
      {-1.0, false, 400, 700, false},
      {0.0, false, 400, 400, false},
  };
  for (const Case& c : cases) {
    // The last argument tells which edge is fixed: the right one for calls, the left one for puts.
    const BarSpan b = c.call ? BoardBar(c.ratio, 0, 300, true) : BoardBar(c.ratio, 400, 700, false);
    EXPECT_EQ(c.left, b.left) << c.ratio << " " << c.call;
    EXPECT_EQ(c.right, b.right) << c.ratio << " " << c.call;
    EXPECT_EQ(c.positive, b.positive) << c.ratio;
  }
}

// The first, the twentieth and the last row are checked by position, since the defaults and the
// ticks rely on positions in the table.
TEST(ComboShowSetRules, ColumnTableAndDefaults) {
  const std::vector<KRGRIDCTRL_HEAD> table = ShowSetColumnTable();
  ASSERT_EQ(28u, table.size());
  EXPECT_STREQ("合约编码", table[0].szTitle);
  EXPECT_EQ(0, table[0].nId);
  EXPECT_STREQ("持仓量", table[19].szTitle);
  EXPECT_EQ(18, table[19].nId);
  EXPECT_STREQ("隐含波动率", table[27].szTitle);
  EXPECT_EQ(75, table[27].nWidth);
  EXPECT_EQ(608, table[27].nId);
  // The table leaves offset and size at 0; they are filled in when the heads are mapped onto the
  // board.
  for (const KRGRIDCTRL_HEAD& h : table) {
    EXPECT_EQ(0, h.nOffset);
    EXPECT_EQ(0, h.nSize);
    EXPECT_EQ(1, h.nShow);
  }
  const std::vector<ShowSetRowState> rows = ShowSetRowsOf(table, nullptr);
  for (int i = 0; i < 28; ++i) {
    // These are the zero-based forms of rows 6, 7, 20 and 22 in kShowSetDefaultRows.
    const bool ticked = i == 5 || i == 6 || i == 19 || i == 21;
    EXPECT_EQ(ticked, rows[i].call) << i;
    EXPECT_EQ(ticked, rows[i].put) << i;
    // Row 19 carries id 18, so the default bar is on 持仓量.
    EXPECT_EQ(i == 19, rows[i].bar) << i;
  }
}

TEST(ComboShowSetRules, RecordFromCellStatesKeepsTableOrder) {
  const std::vector<KRGRIDCTRL_HEAD> table = ShowSetColumnTable();
  std::vector<ShowSetRowState> rows(28);
  // Rows 2, 9 and 21 carry ids 3, 601 and 616, and the record must list them in that order.
  rows[21].call = rows[2].call = rows[9].call = true;  // ticked in any order
  rows[27].put = true;
  rows[12].bar = true;
  KR_SelfHelpShowSet r = ShowSetRecord(table, rows, "18", 2, 0);
  EXPECT_EQ(18, r.nNumber);
  EXPECT_EQ(2, r.nSetting1);
  EXPECT_EQ(0, r.nSetting2);
  EXPECT_EQ(604, r.nMarkedValue);  // "Vega"
  ASSERT_EQ(3, r.nFirstCount);
  EXPECT_EQ(3, r.first[0].nId);
  EXPECT_EQ(601, r.first[1].nId);
  EXPECT_EQ(616, r.first[2].nId);
  ASSERT_EQ(1, r.nSecondCount);
  EXPECT_EQ(608, r.second[0].nId);
  EXPECT_EQ(0, r.first[3].nId);  // the rest stays cleared
  // Read back into rows: the same ticks and radio.
  const std::vector<ShowSetRowState> back = ShowSetRowsOf(table, &r);
  // The round trip works because ids are unique in the table, so each saved head finds its own row
  // again.
  for (int i = 0; i < 28; ++i) {
    EXPECT_EQ(rows[i].call, back[i].call) << i;
    EXPECT_EQ(rows[i].put, back[i].put) << i;
    EXPECT_EQ(rows[i].bar, back[i].bar) << i;
  }
  // No heads on a side, no radio, an empty font edit.
  KR_SelfHelpShowSet empty = ShowSetRecord(table, std::vector<ShowSetRowState>(28), "", 1, 1);
  EXPECT_EQ(15, empty.nNumber);
  EXPECT_EQ(0, empty.nMarkedValue);
  EXPECT_EQ(0, empty.nFirstCount);
  EXPECT_EQ(0, empty.nSecondCount);
  const std::vector<ShowSetRowState> none = ShowSetRowsOf(table, &empty);
  for (const ShowSetRowState& s : none) EXPECT_FALSE(s.call || s.put || s.bar);
  // A bar column that matches no row selects no radio; counts out of range are bounded.
  empty.nMarkedValue = 9999;
  // The count is cut to 40, which keeps the read inside the array. The cleared heads there have id
  // 0 and so match row 0, which is why the call ticks are not checked below.
  empty.nFirstCount = 1000;
  const std::vector<ShowSetRowState> odd = ShowSetRowsOf(table, &empty);
  for (const ShowSetRowState& s : odd) EXPECT_FALSE(s.bar);
}

TEST(ComboShowSetRules, SideLinkEqualisationAndFontSpin) {
  // The four rows cover each combination of ticks: call, put, both and neither.
  std::vector<ShowSetRowState> rows(4);
  rows[0].call = true;
  rows[1].put = true;
  rows[2].call = rows[2].put = true;
  EqualiseSides(rows);
  EXPECT_TRUE(rows[0].call && rows[0].put);
  EXPECT_TRUE(rows[1].call && rows[1].put);
  EXPECT_TRUE(rows[2].call && rows[2].put);
  EXPECT_FALSE(rows[3].call || rows[3].put);
  // +1 steps down and -1 steps up. The sizes 25 and 10 lie outside 14..20 and show that a step is
  // bounded just in its own direction: 10 goes up to 11, yet a step down lands on 14.
  struct Spin {
    const char* text;
    int delta, result;
  } spins[] = {{"15", +1, 14}, {"14", +1, 14}, {"15", -1, 16}, {"20", -1, 20}, {"", +1, 15},
               {"25", +1, 24}, {"25", -1, 20}, {"10", -1, 11}, {"10", +1, 14}};
  for (const Spin& s : spins) EXPECT_EQ(s.result, FontSpin(s.text, s.delta)) << s.text << " " << s.delta;
}

}  // namespace
