// The board rules over hand-built basic-information records.
#include <gtest/gtest.h>
#include <string.h>

#include "KrOptionBoard.h"

using namespace krboard;

namespace {

// Builds a zeroed record. strike is in ten-thousandths, so 23500 stands for 2.35, and the call/put
// flag is the seventh character of code, or 0 when code is too short to have one.
KRMD_struOptionBasicInfo Make(const char* underlying, const char* code, uint32_t strike, const char* type = "",
                              const char* name = "合约") {
  KRMD_struOptionBasicInfo r;
  memset(&r, 0, sizeof r);
  // strncpy adds no terminator to a text as long as its field, so the board code has to read these
  // fields by width.
  strncpy(r.szTradeCode, code, sizeof r.szTradeCode);
  strncpy(r.szContractName, name, sizeof r.szContractName);
  strncpy(r.szUnderlyingName, underlying, sizeof r.szUnderlyingName);
  strncpy(r.szUnderlyingType, type, sizeof r.szUnderlyingType);
  r.cCallOrPut = strlen(code) > 6 ? code[6] : 0;
  memcpy(&r.nExercisePrice, &strike, sizeof strike);
  return r;
}

std::vector<std::string> Names(const std::vector<Underlying>& g) {
  std::vector<std::string> out;
  for (const Underlying& u : g) out.push_back(u.name);
  return out;
}

}  // namespace

TEST(OptionBoard, GroupsInFirstSeenOrderAndSkipsShortCodesAndEmptyNames) {
  std::vector<KRMD_struOptionBasicInfo> list = {
      Make("180ETF", "510180C2703M02300", 23000), Make("50ETF", "510050C2703M02300", 23000),
      Make("", "510099C2703M02300", 23000), Make("180ETF", "510180P2703M02300", 23000),
      Make("50ETF", "510050C27", 23000)};
  int skipped = -1;
  std::vector<Underlying> g = GroupByUnderlying(list.data(), (int)list.size(), true, &skipped);
  EXPECT_EQ((std::vector<std::string>{"180ETF", "50ETF"}), Names(g));
  EXPECT_EQ(1, skipped);
  ASSERT_EQ(2u, g[0].records.size());
  // Groups hold pointers into the caller's array, not copies: the second 180ETF record is list[3]
  // itself. The array must stay in place while a group is in use.
  EXPECT_EQ(&list[3], g[0].records[1]);
  EXPECT_EQ(3u, GroupByUnderlying(list.data(), (int)list.size(), false).size());  // the window keeps ""
  // An underlying name that fills its whole field is read within it.
  KRMD_struOptionBasicInfo full = Make("", "510050C2703M02300", 1);
  // All 16 bytes are letters, with no terminator. The X in the type field would show up in the
  // name if a read ran on into it.
  memcpy(full.szUnderlyingName, "ABCDEFGHIJKLMNOP", 16);
  full.szUnderlyingType[0] = 'X';
  EXPECT_EQ("ABCDEFGHIJKLMNOP", GroupByUnderlying(&full, 1, true)[0].name);
}

// Type EBS gives four decimals in both variants, 30 in the dialog alone, and EBSX shows that a
// mere prefix does not count. The other cases get three, rounded: 35 is 0.0035 and becomes 0.004.
TEST(OptionBoard, StrikeTextByTypeAndVariant) {
  struct Case {
    uint32_t strike;
    const char* type;
    const char* dialog;
    const char* window;
  } cases[] = {
      {23500, "EBS", "2.3500", "2.3500"}, {23500, "30", "2.3500", "2.350"}, {23500, "A", "2.350", "2.350"},
      {23500, "EBSX", "2.350", "2.350"},  {35, "", "0.004", "0.004"},       {100000, "EBS", "10.0000", "10.0000"},
  };
  for (const Case& c : cases) {
    KRMD_struOptionBasicInfo r = Make("50ETF", "510050C2703M02300", c.strike);
    memcpy(r.szUnderlyingType, c.type, strlen(c.type) < 4 ? strlen(c.type) + 1 : 4);
    EXPECT_EQ(c.dialog, StrikeText(&r, Variant::Dialog)) << c.strike << " " << c.type;
    EXPECT_EQ(c.window, StrikeText(&r, Variant::Window)) << c.strike << " " << c.type;
  }
}

TEST(OptionBoard, MonthsHeadersAndTheFourMonthRule) {
  std::vector<KRMD_struOptionBasicInfo> list = {
      Make("50ETF", "510050C2706M02300", 1), Make("50ETF", "510050C2703M02300", 1),
      Make("50ETF", "510050P2703M02300", 1), Make("50ETF", "510050C2709M02300", 1),
      Make("50ETF", "510050C2704M02300", 1)};
  std::vector<Rec> recs;
  for (auto& r : list) recs.push_back(&r);
  std::vector<std::string> months = MonthsOf(recs);
  EXPECT_EQ((std::vector<std::string>{"2706", "2703", "2709", "2704"}), months);
  std::vector<std::string> h;
  ASSERT_TRUE(HeaderMonths(months, h));
  // Calls run from the latest month inwards and puts from the nearest outwards, with an empty
  // heading between them over the strikes.
  EXPECT_EQ((std::vector<std::string>{"2709", "2706", "2704", "2703", "", "2703", "2704", "2706", "2709"}), h);
  // Without its last record the list has three months. That is refused, and the old headings must
  // survive the refusal.
  recs.pop_back();
  h.assign(9, "old");
  EXPECT_FALSE(HeaderMonths(MonthsOf(recs), h));
  EXPECT_EQ("old", h[0]);
  // 2704 comes back, twice over, and 2712 makes five distinct months, which are refused just like
  // three.
  recs.push_back(&list[4]);
  recs.push_back(&list[4]);
  KRMD_struOptionBasicInfo fifth = Make("50ETF", "510050C2712M02300", 1);
  recs.push_back(&fifth);
  EXPECT_FALSE(HeaderMonths(MonthsOf(recs), h));
}

TEST(OptionBoard, StrikeRowsDropDuplicatesSortNumericallyAndKeepAdjustedLetters) {
  std::vector<KRMD_struOptionBasicInfo> list = {
      Make("50ETF", "510050C2703M10000", 100000), Make("50ETF", "510050C2703M09500", 95000),
      Make("50ETF", "510050P2703M10000", 100000), Make("50ETF", "510050C2703A09500", 95000),
      Make("50ETF", "510050C2706M09500", 95000),  Make("50ETF", "510050C2703M02500", 25000)};
  std::vector<Rec> recs;
  for (auto& r : list) recs.push_back(&r);
  std::vector<KR_struExercisePrice> rows = StrikeRows(recs, Variant::Window);
  std::vector<std::string> shown;
  for (auto& r : rows) shown.push_back(StrikeCellText(r));
  ASSERT_EQ(4u, shown.size());
  EXPECT_EQ("2.500", shown[0]);
  EXPECT_TRUE((shown[1] == "9.500" && shown[2] == "9.500A") || (shown[1] == "9.500A" && shown[2] == "9.500"));
  EXPECT_EQ("10.000", shown[3]);
  // Empty input leaves what was there.
  std::vector<KR_struExercisePrice> out = rows;
  EXPECT_FALSE(WipeOffRepeatAndSort({}, out));
  EXPECT_EQ(4u, out.size());
}

// Sorting keeps duplicates; 1 means ascending and 0 descending. WipeOffRepeat keeps the first of
// each value in its order, even when the copies are not neighbours, and an empty string counts as
// a value.
TEST(OptionBoard, SortStringsBothWays) {
  std::vector<std::string> s = {"b", "a", "c", "a"};
  SortStrings(s, 1);
  EXPECT_EQ((std::vector<std::string>{"a", "a", "b", "c"}), s);
  SortStrings(s, 0);
  EXPECT_EQ((std::vector<std::string>{"c", "b", "a", "a"}), s);
  std::vector<std::string> w = {"50ETF", "180ETF", "50ETF", "", "180ETF"};
  WipeOffRepeat(w);
  EXPECT_EQ((std::vector<std::string>{"50ETF", "180ETF", ""}), w);
}

TEST(OptionBoard, CellOfAndRecordAtAgreeOnBothSides) {
  std::vector<KRMD_struOptionBasicInfo> list;
  const char* months[] = {"2703", "2704", "2706", "2709"};
  for (const char* m : months)
    for (uint32_t k : {22000u, 23000u})
      for (char side : {'C', 'P'}) {
        char code[32];
        snprintf(code, sizeof code, "510050%c%sM%05u", side, m, k / 10);
        // The index moves by 4 per month, 2 per strike and 1 per side: list[12] is the 2709 call
        // at 2.200, list[1] the 2703 put at 2.200, list[2] the 2703 call at 2.300.
        list.push_back(Make("50ETF", code, k));
      }
  list.push_back(Make("50ETF", "510050C2703A02300", 23000));  // adjusted call, nearest month
  std::vector<Rec> recs;
  // Pointers are taken once the list is complete, since a later push_back could move the records
  // and leave them dangling.
  for (auto& r : list) recs.push_back(&r);
  std::vector<std::string> h;
  ASSERT_TRUE(HeaderMonths(MonthsOf(recs), h));
  std::vector<KR_struExercisePrice> rows = StrikeRows(recs, Variant::Dialog);
  ASSERT_EQ(3u, rows.size());
  for (Rec r : recs) {
    std::pair<int, int> cell = CellOf(r, h, rows, Variant::Dialog);
    ASSERT_GE(cell.first, 1) << TradeCode(r);
    EXPECT_EQ(r, RecordAt(cell.first, cell.second, recs, h, rows, Variant::Dialog)) << TradeCode(r);
    EXPECT_EQ(IsCallCode(r), cell.second < kStrikeColumn);
  }
  // The latest call month is outermost, the nearest put next to the strikes.
  EXPECT_EQ(0, CellOf(&list[12], h, rows, Variant::Dialog).second);  // C 2709
  EXPECT_EQ(5, CellOf(&list[1], h, rows, Variant::Dialog).second);   // P 2703
  int adjustedRow = CellOf(&list.back(), h, rows, Variant::Dialog).first;
  EXPECT_NE(adjustedRow, CellOf(&list[2], h, rows, Variant::Dialog).first);
  // Clicks that hold no contract: header, strike column, past the rows, the adjusted row's other cells.
  struct Miss {
    int row, col;
  } misses[] = {{0, 0}, {1, kStrikeColumn}, {4, 0}, {-1, 0}, {1, 9}, {adjustedRow, 2}, {adjustedRow, 5}};
  // Strikes fill rows 1 to 3 and columns end at 8, so {4, 0} and {1, 9} lie just past the edge.
  // The adjusted row's one contract is the 2703 call in column 3.
  for (const Miss& m : misses) EXPECT_EQ(nullptr, RecordAt(m.row, m.col, recs, h, rows, Variant::Dialog));
  EXPECT_EQ(&list.back(), RecordAt(adjustedRow, 3, recs, h, rows, Variant::Dialog));

  // A record whose code says call and whose flag says put (or neither): the dialog places it by the code,
  // the window by the flag its clicks match.
  struct Side {
    char flag;
    // Column 2 is the 2704 call and column 6 the 2704 put. The flag '0' matches neither side, so
    // the window finds no column and gives -1.
    int dialogColumn, windowColumn;
  } sides[] = {{'P', 2, 6}, {'C', 2, 2}, {'0', 2, -1}};
  for (const Side& c : sides) {
    KRMD_struOptionBasicInfo odd = Make("50ETF", "510050C2704M02200", 22000);
    odd.cCallOrPut = c.flag;
    EXPECT_EQ(c.dialogColumn, CellOf(&odd, h, rows, Variant::Dialog).second) << c.flag;
    EXPECT_EQ(c.windowColumn, CellOf(&odd, h, rows, Variant::Window).second) << c.flag;
  }
}
