// The strategy kinds' table, the strike list, the five pickers, every kind's preset with its fall-backs and
// the slot rules of leg cell clicks, on ascending and descending boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KrComboKinds.h"

using namespace krbuilder;

namespace {

// Eight strikes, lowest first; the fourth an adjusted contract. Grid rows 1 to 8 (one header row), m = 4.
const int64_t kStrikes[] = {23000, 23500, 24000, 24200, 24500, 25000, 25500, 26000};
const bool kStandard[] = {true, true, true, false, true, true, true, true};
const int kCalls = 3, kPuts = 3, kRows = 9;

LegBoard Board(bool ascending, int count = 8) {
  std::vector<int64_t> s(std::begin(kStrikes), std::begin(kStrikes) + count);
  std::vector<bool> f(std::begin(kStandard), std::begin(kStandard) + count);
  if (!ascending) {
    std::reverse(s.begin(), s.end());
    std::reverse(f.begin(), f.end());
  }
  return LegBoard(s, f, ascending, kCalls, kPuts);
}

// The grid row of the ascending board's row on the descending board.
int Mirror(int row) { return row < 0 ? row : kRows - row; }

// A column's states, grid rows 1 to 8: '.' free, 'x' greyed, 'O' chosen.
std::string Column(const LegBoard& b, int slot) {
  std::string s;
  for (int r = 1; r < b.Rows(); ++r) {
    const int st = b.State(r, slot);
    s += st == kCellFree ? '.' : st == kCellGreyed ? 'x' : st == kCellChosen ? 'O' : '?';
  }
  return s;
}
std::string Reversed(std::string s) {
  std::reverse(s.begin(), s.end());
  return s;
}

const int64_t kNoQuote = -1;
void Quote(LegBoard& b, int64_t price) {
  if (price == kNoQuote)
    b.ClearQuote();
  else
    b.SetQuote(price);
}

KR_struStrikeRow StrikeRow(const char* text, char flag) {
  KR_struStrikeRow r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.szStrike, text, sizeof r.szStrike);
  r.cFlag = flag;
  r.nDuplicate = 7;
  return r;
}

}  // namespace

TEST(ComboKinds, TableOfKinds) {
  struct Case {
    int code, button;
    const char* name;
    const char* image;
  } cases[] = {
      {1, 7038, "大涨", "kanzhang.png"},      {2, 7039, "不跌", "budie.png"},
      {3, 7040, "大跌", "kandie.png"},        {4, 7041, "不涨", "buzhang.png"},
      {6, 7042, "不涨不跌", "panzheng.png"},  {8, 7043, "大涨大跌", "tupo.png"},
      {9, 7094, "小涨", "wenzhangC.png"},     {10, 7044, "可能不跌", "wenzhangP.png"},
      {11, 7096, "可能不涨", "wendieC.png"},  {12, 7095, "小跌", "wendieP.png"},
      {990, 7045, "自定义", "zidingyi.png"},
  };
  for (const Case& c : cases) {
    const StrategyKind* k = FindStrategyKind(c.code);
    ASSERT_NE(k, nullptr) << c.code;
    EXPECT_EQ(FindStrategyKindByButton(c.button), k) << c.code;
    EXPECT_STREQ(k->name, c.name);
    EXPECT_STREQ(k->image, c.image);
    // The columns a preset greys are exactly those without a leg of the kind (none for the custom kind).
    for (int s = 0; s < kLegSlots; ++s) {
      bool hasLeg = false;
      for (int i = 0; i < k->legCount; ++i) hasLeg = hasLeg || k->legs[i].slot == s;
      EXPECT_EQ(k->greyed[s], c.code != kKindCustom && !hasLeg) << c.code << " slot " << s;
    }
  }
  EXPECT_EQ(FindStrategyKind(5), nullptr);
  EXPECT_EQ(FindStrategyKind(7), nullptr);
  EXPECT_EQ(FindStrategyKindByButton(7046), nullptr);
  // Leg columns around the strike column.
  EXPECT_EQ(LegColumn(kLegSC, 10), 10);
  EXPECT_EQ(LegColumn(kLegSP, 10), 14);
  EXPECT_EQ(LegSlotOfColumn(12, 10), -1) << "the strike column";
  EXPECT_EQ(LegSlotOfColumn(13, 10), kLegBP);
  EXPECT_EQ(LegSideOfSlot(kLegSC) * 1000 + LegSideOfSlot(kLegBC) * 100 + LegSideOfSlot(kLegBP) * 10 +
                LegSideOfSlot(kLegSP),
            1001);
  EXPECT_EQ(OtherSideSlot(kLegSC), kLegBC);
  EXPECT_EQ(OtherSideSlot(kLegSP), kLegBP);
}

TEST(ComboKinds, StrikeListTextsValuesAndOrder) {
  EXPECT_EQ(StrikeText(24500, false), "2.450");
  EXPECT_EQ(StrikeText(24500, true), "2.4500");
  EXPECT_EQ(StrikeText(1, true), "0.0001");
  EXPECT_EQ(StrikeValue(StrikeRow("2.450", 'M')), 24500);
  EXPECT_EQ(StrikeValue(StrikeRow("0.0001", 'M')), 1);
  KR_struStrikeRow full = StrikeRow("", 'M');
  std::memset(full.szStrike, '9', sizeof full.szStrike);  // no terminator: read within the field
  EXPECT_GT(StrikeValue(full), 0);

  struct Case {
    const char* what;
    std::vector<KR_struStrikeRow> rows;
    bool ascending;
    std::vector<std::string> list;  // text + flag
    std::vector<int> marks;
  } cases[] = {
      {"none", {}, true, {}, {}},
      {"one row", {StrikeRow("2.500", 'M')}, false, {"2.500M"}, {0}},
      {"repeated rows, ascending",
       {StrikeRow("2.500", 'M'), StrikeRow("2.450", 'M'), StrikeRow("2.500", 'M'), StrikeRow("2.500", 'A'),
        StrikeRow("2.450", 'M'), StrikeRow("10.000", 'M')},
       true,
       {"2.450M", "2.500M", "2.500A", "10.000M"},
       {0, 0, 1, 0, 1, 0}},
      {"descending, equal strikes keep their order",
       {StrikeRow("2.500", 'A'), StrikeRow("2.450", 'M'), StrikeRow("2.500", 'M'), StrikeRow("10.000", 'M')},
       false,
       {"10.000M", "2.500A", "2.500M", "2.450M"},
       {0, 0, 0, 0}},
  };
  for (Case& c : cases) {
    const std::vector<KR_struStrikeRow> list = SortStrikeList(c.rows, c.ascending);
    std::vector<std::string> texts;
    for (const KR_struStrikeRow& r : list) {
      texts.push_back(std::string(r.szStrike) + r.cFlag);
      EXPECT_EQ(int(r.nDuplicate), 0) << c.what;
    }
    EXPECT_EQ(texts, c.list) << c.what;
    std::vector<int> marks;
    for (const KR_struStrikeRow& r : c.rows) marks.push_back(int(r.nDuplicate));
    EXPECT_EQ(marks, c.marks) << c.what;
  }
  EXPECT_TRUE(StrikeRowBefore(StrikeRow("9.500", 'M'), StrikeRow("10.000", 'M'), true)) << "by value, not text";
  EXPECT_FALSE(StrikeRowBefore(StrikeRow("9.500", 'M'), StrikeRow("10.000", 'M'), false));
}

// Each picker on one column of the ascending board (grid rows 1-8 = the strikes lowest first; row 4 the
// adjusted 2.42), and the same question on the descending board giving the same strike.
TEST(ComboKinds, PickersOnBothBoards) {
  struct Case {
    const char* what;
    int picker, slot;
    int64_t price;
    int row;             // ascending board
    const char* column;  // ascending board
  } cases[] = {
      {"at or above, between strikes", kPickAtOrAbove, kLegBC, 24300, 5, "....O..."},
      {"above, between strikes", kPickAbove, kLegSC, 24300, 5, "xxxxO..."},
      {"at or below, between strikes, skipping the adjusted", kPickAtOrBelow, kLegSP, 24300, 3, "..O....."},
      {"below, between strikes", kPickBelow, kLegBP, 24300, 3, "..Oxxxxx"},
      {"straddle on a call column", kPickStraddle, kLegSC, 24300, 5, "xxxxO..."},
      {"straddle on a put column", kPickStraddle, kLegSP, 24300, 5, "....Oxxx"},
      {"at or above, on a strike", kPickAtOrAbove, kLegBC, 24500, 5, "....O..."},
      {"above, on a strike", kPickAbove, kLegSC, 24500, 6, "xxxxxO.."},
      {"at or below, on a strike", kPickAtOrBelow, kLegSP, 24500, 5, "....O..."},
      {"below, on a strike", kPickBelow, kLegBP, 24500, 3, "..Oxxxxx"},
      {"at or above, on the adjusted strike", kPickAtOrAbove, kLegBC, 24200, 5, "....O..."},
      {"at or above, above every strike", kPickAtOrAbove, kLegBC, 30000, -2, "........"},
      {"above, above every strike", kPickAbove, kLegSC, 30000, -2, "xxxxxxxx"},
      {"straddle put, above every strike", kPickStraddle, kLegBP, 30000, -2, "........"},
      {"below, above every strike", kPickBelow, kLegBP, 30000, 8, ".......O"},
      {"at or above, below every strike", kPickAtOrAbove, kLegBC, 20000, 1, "O......."},
      {"below, below every strike", kPickBelow, kLegBP, 20000, -2, "xxxxxxxx"},
      {"at or below, below every strike", kPickAtOrBelow, kLegSP, 20000, -2, "........"},
  };
  for (const Case& c : cases) {
    LegBoard up = Board(true), down = Board(false);
    up.SetQuote(c.price);
    down.SetQuote(c.price);
    EXPECT_EQ(PickStrike(up, c.picker, c.slot), c.row) << c.what;
    EXPECT_EQ(Column(up, c.slot), c.column) << c.what;
    EXPECT_EQ(PickStrike(down, c.picker, c.slot), Mirror(c.row)) << c.what << " (descending)";
    EXPECT_EQ(Reversed(Column(down, c.slot)), c.column) << c.what << " (descending)";
    for (int s = 0; s < kLegSlots; ++s)
      if (s != c.slot) EXPECT_EQ(Column(up, s), "........") << c.what << ": one column only";
  }
}

// Without a quote the fixed rows qualify, whatever their flag: grid rows, so the two boards differ.
TEST(ComboKinds, PickersWithoutQuote) {
  struct Case {
    int picker, slot;
    bool ascending;
    int row;
    const char* column;
  } cases[] = {
      {kPickAtOrAbove, kLegBC, true, 4, "...O...."},  {kPickAtOrAbove, kLegBC, false, 4, "...O...."},
      {kPickAbove, kLegSC, true, 5, "xxxxO..."},      {kPickAbove, kLegSC, false, 3, "..Oxxxxx"},
      {kPickAtOrBelow, kLegSP, true, 4, "...O...."},  {kPickBelow, kLegBP, true, 4, "...Oxxxx"},
      {kPickBelow, kLegBP, false, 4, "xxxO...."},     {kPickStraddle, kLegSC, true, 5, "xxxxO..."},
      {kPickStraddle, kLegBP, false, 3, "xxO....."},
  };
  for (const Case& c : cases) {
    LegBoard b = Board(c.ascending);
    EXPECT_EQ(PickStrike(b, c.picker, c.slot), c.row) << c.picker << " " << c.ascending;
    EXPECT_EQ(Column(b, c.slot), c.column) << c.picker << " " << c.ascending;
  }
  // A grid that does not exist, or whose data rows are not the strikes: -1 and nothing changed.
  for (int shape = 0; shape < 2; ++shape) {
    LegBoard b = Board(true);
    b.SetQuote(24300);
    b.SetGridShape(shape == 0 ? kRows : kRows + 1, kCalls + 5 + kPuts, 5, shape != 0);
    for (int p = kPickAtOrAbove; p <= kPickStraddle; ++p) EXPECT_EQ(PickStrike(b, p, kLegBC), -1) << shape;
    EXPECT_TRUE(b.Changes().empty());
  }
}

// Every kind's preset between strikes: the chosen cells, every leg column's states and the order of adding.
TEST(ComboKinds, PresetOfEveryKind) {
  struct Case {
    int kind;
    const char* sc;
    const char* bc;
    const char* bp;
    const char* sp;
    std::vector<int> added;
  } cases[] = {
      {1, "xxxxxxxx", "....O...", "xxxxxxxx", "xxxxxxxx", {kLegBC}},
      {2, "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "..O.....", {kLegSP}},
      {3, "xxxxxxxx", "xxxxxxxx", "..O.....", "xxxxxxxx", {kLegBP}},
      {4, "....O...", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", {kLegSC}},
      {6, "xxxxO...", "xxxxxxxx", "xxxxxxxx", "....Oxxx", {kLegSC, kLegSP}},
      {8, "xxxxxxxx", "xxxxO...", "....Oxxx", "xxxxxxxx", {kLegBC, kLegBP}},
      {9, "xxxxO...", "..Oxxxxx", "xxxxxxxx", "xxxxxxxx", {kLegSC, kLegBC}},
      {10, "xxxxxxxx", "xxxxxxxx", "..Oxxxxx", "xxxxO...", {kLegSP, kLegBP}},
      {11, "..Oxxxxx", "xxxxO...", "xxxxxxxx", "xxxxxxxx", {kLegSC, kLegBC}},
      {12, "xxxxxxxx", "xxxxxxxx", "xxxxO...", "..Oxxxxx", {kLegSP, kLegBP}},
      {990, "........", "........", "........", "........", {}},
  };
  for (const Case& c : cases) {
    LegBoard b = Board(true);
    b.SetQuote(24300);
    // A previous custom choice and a leg cell of another kind do not survive the preset.
    b.SetState(2, kLegBC, kCellChosen);
    b.legs[kLegBP] = BoardCell{7, LegColumn(kLegBP, kCalls)};
    std::vector<int> added;
    ASSERT_TRUE(ApplyKindPreset(b, c.kind, &added)) << c.kind;
    const std::string got[] = {Column(b, kLegSC), Column(b, kLegBC), Column(b, kLegBP), Column(b, kLegSP)};
    const std::string want[] = {c.sc, c.bc, c.bp, c.sp};
    for (int s = 0; s < kLegSlots; ++s) {
      EXPECT_EQ(got[s], want[s]) << "kind " << c.kind << " slot " << s;
      const size_t at = want[s].find('O');
      const bool leg = std::find(c.added.begin(), c.added.end(), s) != c.added.end();
      EXPECT_EQ(b.legs[s].row, leg ? int(at) + 1 : -1) << "kind " << c.kind << " slot " << s;
      EXPECT_EQ(b.legs[s].column, leg ? LegColumn(s, kCalls) : -1) << "kind " << c.kind << " slot " << s;
    }
    EXPECT_EQ(added, c.added) << c.kind;
  }
}

// The edge cases: on a strike, no quote, above and below every strike, both legs failed; the chosen rows
// (ascending board, -1 unset) of SC, BC, BP, SP.
TEST(ComboKinds, PresetFallBacks) {
  struct Case {
    const char* what;
    int kind;
    int64_t price;
    bool ascending;
    int rows[kLegSlots];
    const char* column0;  // the states of the first leg's column and of the second's, when given
    const char* column1;
  } cases[] = {
      {"on a strike: at or above", 1, 24500, true, {-1, 5, -1, -1}, nullptr, nullptr},
      {"on a strike: at or below", 2, 24500, true, {-1, -1, -1, 5}, nullptr, nullptr},
      {"on a strike: at or below", 3, 24500, true, {-1, -1, 5, -1}, nullptr, nullptr},
      {"on a strike: straddle", 6, 24500, true, {5, -1, -1, 5}, nullptr, nullptr},
      {"on a strike: straddle", 8, 24500, true, {-1, 5, 5, -1}, nullptr, nullptr},
      {"on a strike: spread skips it", 9, 24500, true, {6, 3, -1, -1}, nullptr, nullptr},
      {"on a strike: spread skips it", 12, 24500, true, {-1, -1, 6, 3}, nullptr, nullptr},
      {"no quote: row m", 1, kNoQuote, true, {-1, 4, -1, -1}, nullptr, nullptr},
      {"no quote: upper next to m", 9, kNoQuote, true, {5, 4, -1, -1}, nullptr, nullptr},
      {"no quote, descending: upper next to m", 9, kNoQuote, false, {3, 4, -1, -1}, nullptr, nullptr},
      {"above every strike: row m", 1, 30000, true, {-1, 4, -1, -1}, "...O....", nullptr},
      {"above every strike: row m", 4, 30000, false, {4, -1, -1, -1}, "...O....", nullptr},
      {"above every strike: both on the lowest", 6, 30000, true, {1, -1, -1, 1}, "O.......", "Oxxxxxxx"},
      {"above every strike: both on the lowest", 8, 30000, true, {-1, 1, 1, -1}, "O.......", "Oxxxxxxx"},
      {"above every strike: upper on the highest", 9, 30000, true, {8, 7, -1, -1}, "xxxxxxxO", "......Ox"},
      {"above every strike: upper on the highest", 10, 30000, true, {-1, -1, 7, 8}, "xxxxxxxO", "......Ox"},
      {"above every strike: upper on the highest", 11, 30000, true, {7, 8, -1, -1}, "......Ox", "xxxxxxxO"},
      {"below every strike: lower on the lowest", 9, 20000, true, {2, 1, -1, -1}, "xO......", "Oxxxxxxx"},
      {"below every strike: lower on the lowest", 12, 20000, true, {-1, -1, 2, 1}, "Oxxxxxxx", "xO......"},
      {"below every strike: straddle", 6, 20000, true, {1, -1, -1, 1}, "O.......", "Oxxxxxxx"},
      {"below every strike: at or below to row m", 2, 20000, true, {-1, -1, -1, 4}, "...O....", nullptr},
  };
  for (const Case& c : cases) {
    LegBoard b = Board(c.ascending);
    Quote(b, c.price);
    ASSERT_TRUE(ApplyKindPreset(b, c.kind)) << c.what;
    for (int s = 0; s < kLegSlots; ++s) EXPECT_EQ(b.legs[s].row, c.rows[s]) << c.what << " kind " << c.kind << " slot " << s;
    const StrategyKind* k = FindStrategyKind(c.kind);
    if (c.column0) EXPECT_EQ(Column(b, k->legs[0].slot), c.column0) << c.what << " kind " << c.kind;
    if (c.column1) EXPECT_EQ(Column(b, k->legs[1].slot), c.column1) << c.what << " kind " << c.kind;
  }
}

// With a quote, the descending board gives the same strikes and states as the ascending one, for every kind
// and every fall-back. Row m is a grid row: it is the same strike both ways only on a board of an odd number
// of strikes (seven here: grid rows 1-7, m = 4).
TEST(ComboKinds, DescendingEqualsAscendingWithQuote) {
  const int64_t prices[] = {20000, 23000, 24200, 24300, 24500, 25500, 30000};
  for (const StrategyKind& k : kStrategyKinds) {
    for (int64_t price : prices) {
      LegBoard up = Board(true, 7), down = Board(false, 7);
      up.SetQuote(price);
      down.SetQuote(price);
      ASSERT_TRUE(ApplyKindPreset(up, k.code));
      ASSERT_TRUE(ApplyKindPreset(down, k.code));
      for (int s = 0; s < kLegSlots; ++s) {
        const int r = up.legs[s].row;
        EXPECT_EQ(r < 0 ? r : up.Rows() - r, down.legs[s].row) << k.code << " at " << price << " slot " << s;
        EXPECT_EQ(Column(up, s), Reversed(Column(down, s))) << k.code << " at " << price << " slot " << s;
      }
    }
  }
  // On the eight-strike board row m is grid row 4 both ways: 2.42 ascending, 2.45 descending.
  LegBoard up = Board(true), down = Board(false);
  up.SetQuote(30000);
  down.SetQuote(30000);
  ASSERT_TRUE(ApplyKindPreset(up, 1));
  ASSERT_TRUE(ApplyKindPreset(down, 1));
  EXPECT_EQ(up.StrikeAt(up.legs[kLegBC].row), 24200);
  EXPECT_EQ(down.StrikeAt(down.legs[kLegBC].row), 24500);
}

// Refused shapes change nothing; a board whose rows disagree with the strikes still gets the fall-backs;
// the changes the window applies are those cells whose state moved.
TEST(ComboKinds, PresetShapesAndChanges) {
  struct Shape {
    int rows, columns, middle;
    bool exists;
  } refused[] = {{kRows, kCalls + 5 + kPuts + 1, 5, true}, {kRows, kCalls + 4 + kPuts, 4, true},
                 {0, kCalls + 5 + kPuts, 5, true}, {kRows, kCalls + 5 + kPuts, 5, false}};
  for (const Shape& s : refused) {
    LegBoard b = Board(true);
    b.SetQuote(24300);
    b.SetGridShape(s.rows, s.columns, s.middle, s.exists);
    EXPECT_FALSE(ApplyKindPreset(b, 1));
    EXPECT_TRUE(b.Changes().empty());
    EXPECT_FALSE(b.legs[kLegBC].Valid());
  }
  LegBoard noCalls({24000, 24500}, {true, true}, true, 0, 3);
  EXPECT_FALSE(ApplyKindPreset(noCalls, 1));
  LegBoard plain = Board(true);
  EXPECT_FALSE(ApplyKindPreset(plain, 5)) << "no such kind";

  // Seven grid rows for eight strikes: the pickers refuse, both spread legs fall back, the second decides.
  struct Mismatch {
    int kind;
    int rows[kLegSlots];
  } mismatches[] = {{9, {2, 1, -1, -1}}, {10, {-1, -1, 5, 6}}, {1, {-1, 3, -1, -1}}};
  for (const Mismatch& m : mismatches) {
    LegBoard b = Board(true);
    b.SetQuote(24300);
    b.SetGridShape(7, kCalls + 5 + kPuts, 5, true);
    ASSERT_TRUE(ApplyKindPreset(b, m.kind));
    for (int s = 0; s < kLegSlots; ++s) EXPECT_EQ(b.legs[s].row, m.rows[s]) << m.kind << " slot " << s;
  }
  // A single strike: a spread's neighbour does not exist, so that leg stays unset.
  LegBoard one({24500}, {true}, true, kCalls, kPuts);
  one.SetQuote(30000);
  ASSERT_TRUE(ApplyKindPreset(one, 9));
  EXPECT_EQ(one.legs[kLegSC].row, 1);
  EXPECT_FALSE(one.legs[kLegBC].Valid());

  LegBoard b = Board(true);
  b.SetQuote(24300);
  ASSERT_TRUE(ApplyKindPreset(b, 1));
  const std::vector<CellChange> changes = b.TakeChanges();
  ASSERT_EQ(changes.size(), 25u) << "three columns greyed and one cell chosen";
  EXPECT_EQ(changes[0].row, 1);
  EXPECT_EQ(changes[0].column, kCalls);
  EXPECT_EQ(changes[0].state, kCellGreyed);
  bool chosen = false;
  for (const CellChange& c : changes) chosen = chosen || (c.row == 5 && c.column == kCalls + 1 && c.state == kCellChosen);
  EXPECT_TRUE(chosen);
  ASSERT_TRUE(ApplyKindPreset(b, 1));
  EXPECT_TRUE(b.Changes().empty()) << "the same preset again moves nothing";
}

// Clicks on leg cells after a preset: (kind, price) places the legs, then one click; the two columns of
// the kind's legs afterwards, on the ascending board and mirrored on the descending one.
TEST(ComboKinds, SlotRules) {
  struct Case {
    const char* what;
    int kind;
    int64_t price;
    int slot, row;  // ascending board
    bool choose;
    bool handled;
    const char* column0;  // the states of the kind's first leg column and second
    const char* column1;
    int row0, row1;       // the legs' rows afterwards
  } cases[] = {
      // Kind 9 with BC on row 5 (2.45) and SC on row 6 (2.50).
      {"kind 9: SC on BC's row is greyed", 9, 24700, kLegSC, 5, true, false, "xxxxxO..", "....Oxxx", 6, 5},
      {"kind 9: SC below BC is greyed", 9, 24700, kLegSC, 1, true, false, "xxxxxO..", "....Oxxx", 6, 5},
      {"kind 9: SC to row 7 greys BC from row 7", 9, 24700, kLegSC, 7, true, true, "xxxxx.O.", "....O.xx", 7, 5},
      {"kind 9: BC on SC's row is refused", 9, 24700, kLegBC, 6, true, false, "xxxxxO..", "....Oxxx", 6, 5},
      {"kind 9: BC down to row 2", 9, 24700, kLegBC, 2, true, true, "xx...O..", ".O...xxx", 6, 2},
      {"kind 9: a greyed column", 9, 24700, kLegBP, 3, true, false, "xxxxxO..", "....Oxxx", 6, 5},
      // Kind 6 with SC and SP on row 5: the same strike is allowed.
      {"kind 6: SP down to row 3", 6, 24300, kLegSP, 3, true, true, "xx..O...", "..O..xxx", 5, 3},
      {"kind 6: SC up to row 7", 6, 24300, kLegSC, 7, true, true, "xxxx..O.", "....O..x", 7, 5},
      {"kind 6: unchoosing is for the custom kind", 6, 24300, kLegSC, 5, false, false, "xxxxO...", "....Oxxx", 5, 5},
      // Kind 11 (BC above SC) and 12 (BP above SP).
      {"kind 11: SC up to BC's row is refused", 11, 24300, kLegSC, 5, true, false, "..Oxxxxx", "xxxxO...", 3, 5},
      {"kind 11: BC up to row 8", 11, 24300, kLegBC, 8, true, true, "..O....x", "xxx....O", 3, 8},
      {"kind 12: SP down to row 1", 12, 24300, kLegSP, 1, true, true, "O...xxxx", "x...O...", 1, 5},
      // Single legs.
      {"kind 1: BC moves to row 7", 1, 24300, kLegBC, 7, true, true, "......O.", "", 7, -1},
      {"kind 1: unchoosing its cell", 1, 24300, kLegBC, 5, false, true, "........", "", -1, -1},
      {"kind 1: a greyed column", 1, 24300, kLegSC, 5, true, false, "....O...", "", 5, -1},
      {"kind 3: BP to the adjusted row", 3, 24300, kLegBP, 4, true, true, "...O....", "", 4, -1},
  };
  for (const Case& c : cases) {
    for (int dir = 0; dir < 2; ++dir) {
      const bool ascending = dir == 0;
      LegBoard b = Board(ascending);
      b.SetQuote(c.price);
      ASSERT_TRUE(ApplyKindPreset(b, c.kind));
      const int row = ascending ? c.row : Mirror(c.row);
      EXPECT_EQ(SelectLegCell(b, c.kind, BoardCell{row, LegColumn(c.slot, kCalls)}, c.choose), c.handled)
          << c.what << (ascending ? "" : " (descending)");
      const StrategyKind* k = FindStrategyKind(c.kind);
      const auto col = [&](int i) {
        const std::string s = Column(b, k->legs[i].slot);
        return ascending ? s : Reversed(s);
      };
      const auto legRow = [&](int i) {
        const int r = b.legs[k->legs[i].slot].row;
        return ascending ? r : Mirror(r);
      };
      EXPECT_EQ(col(0), c.column0) << c.what << (ascending ? "" : " (descending)");
      EXPECT_EQ(legRow(0), c.row0) << c.what << (ascending ? "" : " (descending)");
      if (k->legCount == 2) {
        EXPECT_EQ(col(1), c.column1) << c.what << (ascending ? "" : " (descending)");
        EXPECT_EQ(legRow(1), c.row1) << c.what << (ascending ? "" : " (descending)");
      }
    }
  }
}

// The custom kind: any number of cells, a second click on a chosen cell unchooses it; cells outside the leg
// columns or the data rows are not leg cells.
TEST(ComboKinds, CustomKindCells) {
  LegBoard b = Board(true);
  b.SetQuote(24300);
  ASSERT_TRUE(ApplyKindPreset(b, 9));
  ASSERT_TRUE(ApplyKindPreset(b, kKindCustom));
  for (int s = 0; s < kLegSlots; ++s) EXPECT_EQ(Column(b, s), "........");
  struct Click {
    int row, column;
    bool choose, handled;
  } clicks[] = {
      {2, LegColumn(kLegSC, kCalls), true, true},   {2, LegColumn(kLegBC, kCalls), true, true},
      {6, LegColumn(kLegSP, kCalls), true, true},   {2, LegColumn(kLegSC, kCalls), true, false},
      {2, LegColumn(kLegSC, kCalls), false, true},  {3, LegColumn(kLegBP, kCalls), false, false},
      {2, kCalls + 2, true, false},                 {0, LegColumn(kLegSC, kCalls), true, false},
      {kRows, LegColumn(kLegSC, kCalls), true, false},
  };
  for (const Click& c : clicks)
    EXPECT_EQ(SelectLegCell(b, kKindCustom, BoardCell{c.row, c.column}, c.choose), c.handled) << c.row << "," << c.column;
  EXPECT_EQ(Column(b, kLegSC), "........");
  EXPECT_EQ(Column(b, kLegBC), ".O......");
  EXPECT_EQ(Column(b, kLegSP), ".....O..");
  for (int s = 0; s < kLegSlots; ++s) EXPECT_FALSE(b.legs[s].Valid()) << "the custom kind keeps no leg cells";
}
