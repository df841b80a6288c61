// The query grid's portable rules, by table: coded texts and colours, pane kinds, the Up/Down move and the
// heading click's sort state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrQueryGridCore.h"

using namespace krquery;

namespace {

// One row of the table. A null text means the lookup must return false, and then the colour is not
// looked at. A zero colour means the cell must come back with its coloured flag off.
struct CodedCase {
  int code;
  int value;  // an int for 31011 and 31013, a character for 31012 and 31014
  const char* text;  // null: outside the table
  uint32_t colour;   // 0: none
};

// Each code is tried with values inside its table and just outside it, such as 31011 with 0, 5 and
// 23, so a gap in the numbering must be refused and not filled from a neighbour. The codes 31006,
// 31010 and 31015 must be refused altogether.
TEST(QueryGridCore, CodedTextsAndColours) {
  const CodedCase cases[] = {
      {31011, 1, "买入", kGridRed},        {31011, 2, "卖出", kGridGreen},      {31011, 3, "ETF申购", 0},
      {31011, 4, "ETF赎回", 0},            {31011, 11, "融资买入", kGridRed},   {31011, 12, "融券卖出", kGridGreen},
      {31011, 13, "买券还券", kGridRed},   {31011, 14, "卖券还款", kGridGreen}, {31011, 15, "直接还券", 0},
      {31011, 16, "直接还款", 0},          {31011, 21, "担保品划入", 0},        {31011, 22, "担保品划出", 0},
      {31011, 0, nullptr, 0},              {31011, 5, nullptr, 0},              {31011, 23, nullptr, 0},
      {31012, '0', "未报", 0},             {31012, '3', "已报待撤", 0},         {31012, '4', "部成待撤", 0},
      {31012, '9', "废单", 0},             {31012, 'a', "待报", 0},             {31012, 'b', "场内拒绝", 0},
      {31012, 'c', nullptr, 0},            {31012, 'A', nullptr, 0},            {31013, 1, "深A", 0},
      {31013, 2, "沪A", 0},                {31013, 3, "深B", 0},                {31013, 4, "沪B", 0},
      {31013, 5, "特转A", 0},              {31013, 6, "特转B", 0},              {31013, 7, nullptr, 0},
      {31013, 0, nullptr, 0},              {31014, '0', "普通成交", 0},         {31014, '1', "撤单成交", 0},
      {31014, '2', "废单成交", 0},         {31014, '3', nullptr, 0},            {31010, 1, nullptr, 0},
      {31015, 1, nullptr, 0},              {31006, 1, nullptr, 0},
  };
  for (const CodedCase& c : cases) {
    // Zeroed so that only the bytes written below carry data: four for the int codes, one for the
    // character codes, matching the size passed to the lookup.
    char field[8] = {};
    const bool isInt = c.code == 31011 || c.code == 31013;
    if (isInt)
      std::memcpy(field, &c.value, 4);
    else
      field[0] = (char)c.value;
    Cell cell;
    const bool found = GridCodedText(c.code, field, isInt ? 4 : 1, cell);
    EXPECT_EQ(c.text != nullptr, found) << c.code << " " << c.value;
    // Without a hit there is no text to compare, and a null expected text must not reach the
    // string comparison.
    if (!c.text || !found) continue;
    EXPECT_EQ(c.text, cell.text) << c.code << " " << c.value;
    EXPECT_EQ(c.colour != 0, cell.coloured) << c.code << " " << c.value;
    // The colour value counts only when the flag is set, so an uncoloured cell may hold anything
    // there.
    if (c.colour) EXPECT_EQ(c.colour, cell.colour) << c.code << " " << c.value;
  }
  // A short field reads as zeros beyond its size: a 1-byte business kind of 1 is still 1.
  Cell cell;
  const char one[1] = {1};
  // ASSERT, because the next check reads the cell that this call fills.
  ASSERT_TRUE(GridCodedText(31011, one, 1, cell));
  EXPECT_EQ("买入", cell.text);
  // A null field of size 0 reads as kind 0, which is outside the 31011 table, so the answer is
  // false.
  EXPECT_FALSE(GridCodedText(31011, nullptr, 0, cell));
}

TEST(QueryGridCore, PaneKinds) {
  // Ids and captions are compared in order, so the position of a menu item is part of the rule:
  // kind 1 starts with 复制, the other kinds that have a menu start with 刷新. The heading command is
  // the id of that kind's 刷新 item, and an unknown kind gets an empty menu, 0 and false.
  struct Case {
    int kind;
    std::vector<unsigned> ids;
    std::vector<std::string> texts;
    unsigned heading;
    bool passOn;
  } cases[] = {
      {1, {32500, 32501, 32502, 32503}, {"复制", "刷新", "撤单", "全撤"}, 32501, true},
      {2, {32506, 32500}, {"刷新", "复制"}, 32506, false},
      {3, {32507}, {"刷新"}, 32507, false},
      {4, {32508, 32500}, {"刷新", "复制"}, 32508, false},
      {8, {32518, 32500}, {"刷新", "复制"}, 32518, false},
      {0, {}, {}, 0, false},
      {5, {}, {}, 0, false},
      {9, {}, {}, 0, false},
  };
  for (const Case& c : cases) {
    const GridKind k = GridKindOf(c.kind);
    std::vector<unsigned> ids;
    std::vector<std::string> texts;
    for (const MenuItem& m : k.menu) ids.push_back(m.id), texts.push_back(m.caption);
    EXPECT_EQ(c.ids, ids) << c.kind;
    EXPECT_EQ(c.texts, texts) << c.kind;
    EXPECT_EQ(c.heading, k.headingCommand) << c.kind;
    EXPECT_EQ(c.passOn, k.passOn) << c.kind;
  }
}

TEST(QueryGridCore, UpDownWrap) {
  // One heading row and five data rows: rows 1..5.
  struct Case {
    // The row count includes the fixed heading rows, so 6 rows with 1 fixed leave 1 to 5. Up from
    // 1 wraps to 5 and Down from 5 wraps to 1. A highlight of -1, on the heading or past the end
    // counts as none: Up then gives the last row and Down the first. With no data rows the answer
    // is -1.
    int step, highlight, rows, fixed, want;
  } cases[] = {
      {-1, -1, 6, 1, 5}, {-1, 0, 6, 1, 5}, {-1, 1, 6, 1, 5}, {-1, 3, 6, 1, 2}, {-1, 5, 6, 1, 4},
      {+1, -1, 6, 1, 1}, {+1, 0, 6, 1, 1}, {+1, 1, 6, 1, 2}, {+1, 4, 6, 1, 5}, {+1, 5, 6, 1, 1},
      {-1, 1, 2, 1, 1},  {+1, 1, 2, 1, 1},  // one data row stays where it is
      {-1, -1, 1, 1, -1}, {+1, -1, 1, 1, -1},  // no data rows
      {-1, 9, 6, 1, 5},  {+1, 9, 6, 1, 1},  // a highlight past the rows
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, GridKeyRow(c.step, c.highlight, c.rows, c.fixed))
        << c.step << " from " << c.highlight << " of " << c.rows;
}

TEST(QueryGridCore, HeadingClickState) {
  struct Case {
    bool valid;
    int column;
    bool sortOn;
    int sortColumn;
    bool ascending;
    // In the order act, column, ascending. When act is false, the column and direction must come
    // back as they went in.
    GridSort want;
  } cases[] = {
      {false, 3, true, 1, true, {false, 1, true}},   // invalid cell
      {true, 0, true, 1, true, {false, 1, true}},    // column 0
      {true, 3, false, 1, false, {false, 1, false}}, // sorting by click off
      {true, 1, true, 1, true, {true, 1, false}},    // same column flips
      {true, 1, true, 1, false, {true, 1, true}},
      {true, 3, true, 1, false, {true, 3, false}},   // another column keeps the direction
      {true, 3, true, 1, true, {true, 3, true}},
      {true, 2, true, -1, true, {true, 2, true}},
  };
  for (const Case& c : cases) {
    const GridSort s = GridHeadingClick(c.valid, c.column, c.sortOn, c.sortColumn, c.ascending);
    EXPECT_EQ(c.want.act, s.act) << c.column;
    EXPECT_EQ(c.want.column, s.column) << c.column;
    EXPECT_EQ(c.want.ascending, s.ascending) << c.column;
  }
}

}  // namespace

// ---- the strategy builder's form --------------------------------------------------------------------------

namespace {

// A null text and an empty one differ here: null means the function returns false, while "" means
// it returns true and blanks the cell.
struct BuilderCase {
  int code;
  int value;            // a character for 31012/31013/31018/31019, an int for the side codes
  char openClose, covered;
  const char* text;     // null: the cell keeps its text
  uint32_t colour;      // 0: none
};

// These codes do not share their tables with GridCodedText: 31012 with '0' is 普通成交 here and 未报
// there, and 31013 takes a character here and an int there. An unknown character gives an empty
// text, an unknown side value gives false. The leading spaces belong to the expected text: four
// for sells under 31022 and 31023, six under 31024 and 31019.
TEST(QueryGridCore, BuilderCodedTextsByRowKind) {
  const BuilderCase cases[] = {
      {31012, '0', 0, 0, "普通成交", 0},       {31012, '1', 0, 0, "撤单成交", 0},      {31012, '2', 0, 0, "废单成交", 0},
      {31012, '3', 0, 0, "", 0},               {31013, '0', 0, 0, "未报", 0},          {31013, '5', 0, 0, "部撤", 0},
      {31013, '8', 0, 0, "已成", 0},           {31013, 'b', 0, 0, "场内拒绝", 0},      {31013, 'c', 0, 0, "", 0},
      {31018, '0', 0, 0, "权利仓", 0},         {31018, '1', 0, 0, "义务仓", 0},        {31018, '2', 0, 0, "备兑仓", 0},
      {31018, '3', 0, 0, "", 0},               {31019, '0', 0, 0, "买", kGridRed},     {31019, '1', 0, 0, "      卖", kBuilderGreen},
      {31019, '2', 0, 0, "      卖", kBuilderGreen}, {31019, '3', 0, 0, "", 0},
      // the side codes over every open/close and covered relation
      {31022, 1, '0', '0', "买开", kGridRed},  {31022, 1, '1', '0', "买平", kGridRed}, {31022, 1, '1', '1', "备平", kGridRed},
      {31022, 1, 0, 0, "买入", kGridRed},      {31022, 2, '0', '0', "    卖开", kBuilderGreen},
      {31022, 2, '0', '1', "    备开", kBuilderGreen}, {31022, 2, '1', '0', "    卖平", kBuilderGreen},
      {31022, 2, '9', '0', "    卖出", kBuilderGreen}, {31022, 31, 0, 0, "行权", 0}, {31022, 32, 0, 0, "行权", 0},
      {31022, 33, 0, 0, "锁定", 0},            {31022, 34, 0, 0, "解锁", 0},           {31022, 3, 0, 0, nullptr, 0},
      {31022, 0, 0, 0, nullptr, 0},            {31023, 1, '1', '1', "备平", kGridRed}, {31023, 2, '0', '0', "    卖开", kBuilderGreen},
      {31023, 31, 0, 0, "行权", 0},            {31023, 35, 0, 0, nullptr, 0},          {31024, 2, '0', '0', "      卖开", kBuilderGreen},
      {31024, 2, '0', '1', "      备开", kBuilderGreen}, {31024, 2, '1', '0', "      卖平", kBuilderGreen},
      {31024, 2, 0, 0, "      卖出", kBuilderGreen}, {31024, 1, '0', '0', "买开", kGridRed}, {31024, 34, 0, 0, "解锁", 0},
      {31011, 1, 0, 0, nullptr, 0},            {31014, '0', 0, 0, nullptr, 0},         {31025, 2, 0, 0, nullptr, 0},
  };
  for (const BuilderCase& c : cases) {
    // The open/close and covered characters sit where the code's row kind keeps them; the other row kind's
    // places hold the opposite values, so reading the wrong places shows.
    std::vector<char> row(464, 0);
    // Code 31022 reads its side characters at 362 and 363 of a 424-byte row; the other side codes
    // read 338 and 339 of a 464-byte row.
    const bool fillRow = c.code == 31022;
    row[fillRow ? 362 : 338] = c.openClose;
    row[fillRow ? 363 : 339] = c.covered;
    // Anything but '0' gets '0' as its opposite. For 31022, value 1, with both characters zero,
    // the right place gives 买入, while the wrong one would hold '0' and '0' and give 买开.
    row[fillRow ? 338 : 362] = c.openClose == '0' ? '1' : '0';
    row[fillRow ? 339 : 363] = c.covered == '0' ? '1' : '0';
    char field[4] = {};
    const bool isInt = c.code >= 31022;
    if (isInt) std::memcpy(field, &c.value, 4);
    else field[0] = (char)c.value;
    Cell out;
    // Preset so that a row expecting "" proves the text was really cleared.
    out.text = "old";
    const bool shown = BuilderCodedText(c.code, field, isInt ? 4 : 1, row.data(), fillRow ? 424 : 464, out);
    const std::string what = std::to_string(c.code) + "/" + std::to_string(c.value) + "/" + c.openClose + c.covered;
    // A wrong hit or miss ends the whole test here, not just this row.
    ASSERT_EQ(c.text != nullptr, shown) << what;
    if (!shown) continue;
    EXPECT_EQ(std::string(c.text), out.text) << what;
    EXPECT_EQ(c.colour != 0, out.coloured) << what;
    if (c.colour) EXPECT_EQ(c.colour, out.colour) << what;
  }
  // A row too short for the side characters reads them as zeros; no field reads as zero.
  Cell out;
  const int sell = 2;
  // The one-byte row ends long before offset 338, so open/close and covered both read as zero and
  // the sell gets the plain 卖出 text instead of 卖开 or 卖平.
  ASSERT_TRUE(BuilderCodedText(31023, (const char*)&sell, 4, "x", 1, out));
  EXPECT_EQ("    卖出", out.text);
  // The missing field reads as byte 0, not the character '0', so the result is an empty text and
  // not 未报. It must also replace the text left by the call above.
  EXPECT_TRUE(BuilderCodedText(31013, nullptr, 0, nullptr, 0, out));
  EXPECT_EQ("", out.text);
}

TEST(QueryGridCore, BuilderPriceTypesMenusAndSortableColumns) {
  const struct {
    int type;
    const char* name;
  } types[] = {{2, "对方最优"}, {3, "本方最优"}, {4, "市价FAK"}, {5, "五档FAK"}, {6, "市价FOK"}, {8, "市价GFD"},
               {0, nullptr},     {1, nullptr},     {7, nullptr},    {9, nullptr}};
  for (const auto& t : types) {
    const char* name = BuilderPriceTypeName(t.type);
    ASSERT_EQ(t.name != nullptr, name != nullptr) << t.type;
    // Compares the characters, not the pointers; the guard keeps the refused types, whose name is
    // null, out of it.
    if (name) EXPECT_STREQ(t.name, name) << t.type;
  }
  const struct {
    int kind;
    std::vector<unsigned> ids;
    // Only the first and last captions are checked; the items between are held by their ids alone.
    const char* last;
  } menus[] = {{1, {32500, 32501, 32502, 32503, 32504, 32505}, "全追"}, {2, {32500, 32506}, "刷新"},
               {3, {32500, 32507}, "刷新"}, {4, {32500, 32508, 32509, 32510}, "全平"},
               {5, {32500, 32511, 32512, 32513}, "全撤"}, {6, {32500, 32514}, "刷新"}, {7, {32500, 32515}, "刷新"},
               {0, {32500}, "复制"}, {8, {32500}, "复制"}};
  for (const auto& m : menus) {
    // Unlike GridKindOf, an unknown kind such as 0 or 8 still gets the 复制 item, so front and back
    // below have something to read.
    const std::vector<MenuItem> items = BuilderGridMenu(m.kind);
    std::vector<unsigned> ids;
    for (const MenuItem& i : items) ids.push_back(i.id);
    EXPECT_EQ(m.ids, ids) << m.kind;
    EXPECT_STREQ("复制", items.front().caption) << m.kind;
    EXPECT_STREQ(m.last, items.back().caption) << m.kind;
  }
  // Columns 0, 1 and 5 of a six-column grid, by kind.
  const struct {
    int kind;
    // The columns count from 0 and the third argument is their number, so 5 of 6 is the last one.
    // Kinds 1 and 4 refuse the first column, kinds 1, 2 and 3 refuse the last, and the listed
    // kinds all sort by column 1.
    bool first, middle, last;
  } sorts[] = {{1, false, true, false}, {2, true, true, false}, {3, true, true, false},
               {4, false, true, true},  {5, true, true, true},   {7, true, true, true}};
  for (const auto& s : sorts) {
    EXPECT_EQ(s.first, BuilderColumnSorts(s.kind, 0, 6)) << s.kind;
    EXPECT_EQ(s.middle, BuilderColumnSorts(s.kind, 1, 6)) << s.kind;
    EXPECT_EQ(s.last, BuilderColumnSorts(s.kind, 5, 6)) << s.kind;
  }
}

}  // namespace
