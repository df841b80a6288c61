// The watch list's rules as tables: paging with the wheel, rows from ranking codes and own entries over
// the maintained tables, the own page's change, the colour table and the "-" rule, the own list's
// equality, saved column sets and the start state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrWatchlistCore.h"

using namespace krwatch;

namespace {

// Copies bytes because the record offsets are not aligned for T. The record must already be long
// enough, as nothing is resized here.
template <class T>
void Put(std::vector<char>& rec, size_t offset, T v) {
  std::memcpy(&rec[offset], &v, sizeof v);
}
// The terminator is not copied. The helpers below start from zero-filled records, so the text
// still ends unless it fills its field.
void PutText(std::vector<char>& rec, size_t offset, const char* text) { std::memcpy(&rec[offset], text, std::strlen(text)); }

std::vector<char> CodeRec(const char* code, const char* name) {
  std::vector<char> r(kCodeBytes, 0);
  PutText(r, 0, code);
  PutText(r, 40, name);
  return r;
}
// Each constant differs from the others, so a price read from a wrong offset shows up as a wrong
// number in the row test and not as an accidental match.
std::vector<char> Snap(const char* code, uint32_t last, uint32_t pre) {
  std::vector<char> r(kSnapshotBytes, 0);
  PutText(r, 0, code);
  Put<int64_t>(r, 84, 777);       // open interest
  Put<uint32_t>(r, 108, pre);
  Put<uint32_t>(r, 112, 1001);    // open
  Put<uint32_t>(r, 128, 1002);    // high
  Put<uint32_t>(r, 132, 1003);    // low
  Put<uint32_t>(r, 136, last);
  // A signed read would turn this bid into -16. The row must hold 4294967280.
  Put<uint32_t>(r, 140, 0xFFFFFFF0u);  // bid: unsigned, widened
  Put<int64_t>(r, 160, 12);
  Put<uint32_t>(r, 200, 1005);
  Put<int64_t>(r, 220, 34);
  Put<uint32_t>(r, 260, 1006);
  return r;
}
std::vector<char> Ind(const char* code, int id, int64_t value) {
  std::vector<char> r(kIndicatorBytes, 0);
  // The code of an indicator record begins at byte 4, unlike the code and snapshot records.
  PutText(r, 4, code);
  Put<int32_t>(r, 80, id);
  Put<int64_t>(r, 84, value);
  return r;
}
std::vector<char> Basic(const char* code, uint32_t strike, int64_t preOpenInterest) {
  std::vector<char> r(kBasicBytes, 0);
  PutText(r, 0, code);
  PutText(r, 64, "510050");
  PutText(r, 72, "50ETF");
  Put<uint32_t>(r, 102, strike);
  // The two dates differ by a day, so a swap of offsets 114 and 122 would fail the test.
  Put<int32_t>(r, 114, 20261223);
  Put<int32_t>(r, 122, 20261224);
  Put<int64_t>(r, 127, preOpenInterest);
  return r;
}
std::vector<char> Join(std::initializer_list<std::vector<char>> parts) {
  std::vector<char> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The result points into the three vectors, so they must be named variables that live as long as
// the tables are used. A temporary passed here would leave a dangling pointer.
Tables TablesOf(const std::vector<char>& snaps, const std::vector<char>& inds, const std::vector<char>& basics) {
  Tables t;
  t.snapshots = snaps.data();
  t.snapshotCount = int(snaps.size() / kSnapshotBytes);
  t.indicators = inds.data();
  t.indicatorCount = int(inds.size() / kIndicatorBytes);
  t.basics = basics.data();
  t.basicCount = int(basics.size() / kBasicBytes);
  return t;
}
struOneselfOption Own(const char* code, const char* name) {
  struOneselfOption o;
  // strncpy fills the rest of the field with zeros, which the 16-byte comparison in
  // BuildRankingRows relies on.
  std::strncpy(o.szCode, code, 16);
  std::strncpy(o.szName, name, 32);
  return o;
}

TEST(WatchlistCore, WheelPagesAndWraps) {
  struct Case {
    const char* what;
    int total, visible, first, last;
    bool away;
    // Down cases use negative notches and up cases positive ones. Wheel takes the direction from
    // away and only the size from here.
    int notches;
    bool moved;
    int wantFirst, wantLast;
  } cases[] = {
      {"95: down from 81-90 to the short last page", 95, 10, 81, 90, false, -1, true, 91, 95},
      {"95: down from the last page wraps to the top", 95, 10, 91, 95, false, -1, true, 1, 10},
      {"95: up from the top wraps to the last page", 95, 10, 1, 10, true, 1, true, 91, 95},
      {"100: down from 81-90", 100, 10, 81, 90, false, -1, true, 91, 100},
      {"100: down from the end wraps", 100, 10, 91, 100, false, -1, true, 1, 10},
      {"100: up from the top", 100, 10, 1, 10, true, 1, true, 91, 100},
      {"up one page whatever the notches", 100, 10, 41, 50, true, 3, true, 31, 40},
      {"down three notches", 100, 10, 1, 10, false, -3, true, 31, 40},
      {"a small turn asks for the same page", 100, 10, 21, 30, false, 0, true, 21, 30},
      {"no visible rows: nothing", 100, 0, 1, 0, false, -1, false, 1, 0},
      {"no options: nothing", 0, 10, 1, 10, true, 1, false, 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Paging p;
    p.total = c.total;
    p.visible = c.visible;
    p.first = c.first;
    p.last = c.last;
    // In the two cases that return false the wanted rows equal the starting rows, so this also
    // proves that the page was left alone.
    EXPECT_EQ(c.moved, Wheel(p, c.away, c.notches));
    EXPECT_EQ(c.wantFirst, p.first);
    EXPECT_EQ(c.wantLast, p.last);
  }
  EXPECT_EQ(91, LastPageStart(95, 10));
  EXPECT_EQ(91, LastPageStart(100, 10));
  // Fewer rows than one page: 7 % 10 is 7, and 7 - 7 + 1 gives 1.
  EXPECT_EQ(1, LastPageStart(7, 10));
  // Without visible rows the function returns 1 before it can divide by zero.
  EXPECT_EQ(1, LastPageStart(5, 0));
}

TEST(WatchlistCore, RankingRowsFromTheTables) {
  // The third code appears in none of the tables, to show what a row without records holds.
  const std::vector<char> codes = Join({CodeRec("10000001", "50ETF购12月2500"), CodeRec("10000002", "50ETF沽12月2500"),
                                        CodeRec("10000009", "无行情")});
  // The snapshots are in the opposite order to the codes, so the test fails if records are matched
  // by position.
  const std::vector<char> snaps = Join({Snap("10000002", 900, 1000), Snap("10000001", 1500, 1000)});
  // Id 999 has no field in the row and must be skipped without disturbing its neighbours. Id 21 is
  // negative to check that the sign survives.
  const std::vector<char> inds = Join({Ind("10000001", 2, 523), Ind("10000001", 14, 125), Ind("10000001", 601, 5100),
                                       Ind("10000001", 608, 2345), Ind("10000001", 21, -3), Ind("10000001", 999, 1),
                                       Ind("10000002", 619, 42)});
  // The second record for 10000001 carries a strike of 99999, which would appear in the row if
  // later basic records replaced the first.
  const std::vector<char> basics = Join({Basic("10000001", 25000, 700), Basic("10000002", 26000, 0),
                                         Basic("10000001", 99999, 0)});
  const Tables t = TablesOf(snaps, inds, basics);
  // Own by code only: the other name still marks the row.
  const std::vector<struOneselfOption> own = {Own("10000002", "别的名字")};
  std::vector<WatchOptionRow> rows;
  BuildRankingRows(codes.data(), 3, t, own, rows);
  ASSERT_EQ(3u, rows.size());
  const WatchOptionRow& a = rows[0];
  EXPECT_EQ("10000001", Field(a.szCode, 16));
  EXPECT_EQ("50ETF购12月2500", Field(a.szName, 32));
  // The unary plus makes a temporary copy. The row is packed, and the test macro takes its
  // arguments by reference, which a packed field cannot be bound to.
  EXPECT_EQ(1500, +a.iLast);
  EXPECT_EQ(int64_t(0xFFFFFFF0u), +a.iBid);
  EXPECT_EQ(1005, +a.iAsk);
  EXPECT_EQ(12, +a.iBidVolume);
  EXPECT_EQ(34, +a.iAskVolume);
  EXPECT_EQ(1000, +a.iPreSettle);
  EXPECT_EQ(1006, +a.iSettle);
  EXPECT_EQ(1001, +a.iOpen);
  EXPECT_EQ(1002, +a.iHigh);
  EXPECT_EQ(1003, +a.iLow);
  EXPECT_EQ(777, +a.iOpenInterest);
  EXPECT_DOUBLE_EQ(5.23, +a.dChangePct);  // indicator 2 / 100
  EXPECT_DOUBLE_EQ(0.0125, +a.dChange);   // indicator 14 / 10000
  EXPECT_EQ(5100, +a.iGreeks[0]);
  EXPECT_EQ(2345, +a.iValue608);
  EXPECT_EQ(-3, +a.iOpenInterestChange);  // indicator 21 on this page
  EXPECT_EQ("510050", Field(a.szUnderlyingCode, 8));
  EXPECT_EQ("50ETF", Field(a.szUnderlyingName, 16));
  EXPECT_EQ(25000, +a.iStrike) << "the first basic record of the code";
  EXPECT_EQ(20261224, +a.nExpireDate);
  EXPECT_EQ(20261223, +a.nExerciseDate);
  // The first code is not in the own list, so its flag must stay 0 while the second row's is 1.
  EXPECT_EQ(0, +a.nOwn);
  EXPECT_EQ(1, +rows[1].nOwn);
  EXPECT_EQ(42, +rows[1].iValue619);
  // Last 900 against settlement 1000 would give -0.01 if this page computed the change as the own
  // page does.
  EXPECT_EQ(0.0, +rows[1].dChange) << "no indicator 14: the ranking page computes nothing";
  // A code without records keeps code and name only.
  EXPECT_EQ("无行情", Field(rows[2].szName, 32));
  EXPECT_EQ(0, +rows[2].iLast);
  EXPECT_EQ(0, +rows[2].iStrike);
  // No rows: empty.
  BuildRankingRows(nullptr, 3, t, own, rows);
  // The vector still held three rows from the call before, so this shows that null codes clear old
  // rows even with a count of 3.
  EXPECT_TRUE(rows.empty());
}

TEST(WatchlistCore, OwnRowsComputeTheChangeAndTheOpenInterestChange) {
  struct Case {
    uint32_t last, pre;
    double change, pct;
  } cases[] = {{1500, 1000, 0.05, 50.0}, {800, 1000, -0.02, -20.0}, {0, 1000, 0, 0}, {1500, 0, 0.15, 0}, {1000, 1000, 0, 0}};
  for (const Case& c : cases) {
    // Starting from -1 shows that OwnChange writes both results, also in the cases where they are
    // 0.
    double change = -1, pct = -1;
    OwnChange(c.last, c.pre, change, pct);
    EXPECT_DOUBLE_EQ(c.change, change) << c.last << "/" << c.pre;
    EXPECT_DOUBLE_EQ(c.pct, pct) << c.last << "/" << c.pre;
  }
  // A last price of 0 with a known settlement would mean a fall of 100 percent if the zero case
  // were not handled separately.
  const std::vector<char> snaps = Snap("10000001", 0, 1000);
  // Ids 2, 14 and 21 carry values that differ from the computed ones, so taking them over by
  // mistake would be noticed. Id 602 must still arrive.
  const std::vector<char> inds = Join({Ind("10000001", 2, 523), Ind("10000001", 14, 125), Ind("10000001", 21, 5),
                                       Ind("10000001", 602, -7)});
  const std::vector<char> basics = Basic("10000001", 25000, 700);
  const Tables t = TablesOf(snaps, inds, basics);
  // The first entry has no records at all, and the other two share a code but not a name.
  const std::vector<struOneselfOption> own = {Own("10000009", "不在列表"), Own("10000001", "购"), Own("10000001", "购2")};
  std::vector<WatchOptionRow> rows;
  BuildOwnRows(own, t, rows);
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ("不在列表", Field(rows[0].szName, 32));
  // An own entry without market data keeps its place in the list with zero values.
  EXPECT_EQ(0, +rows[0].iOpenInterest);
  const WatchOptionRow& r = rows[1];
  EXPECT_EQ(0.0, +r.dChange) << "last 0: no change although the settlement is known";
  EXPECT_EQ(0.0, +r.dChangePct);
  EXPECT_EQ(-7, +r.iGreeks[1]);
  // Snap stores 777 and the basic record 700, so the row must show 77. Indicator 21 would have
  // given 5.
  EXPECT_EQ(777 - 700, +r.iOpenInterestChange) << "open interest less the basic information's, not indicator 21";
  EXPECT_EQ(0, +r.nOwn);
  EXPECT_EQ("购2", Field(rows[2].szName, 32)) << "two entries of one code both shown";
}

TEST(WatchlistCore, OwnListEqualityOnCodeAndName) {
  std::vector<struOneselfOption> list;
  EXPECT_TRUE(AddOwn(list, "10000001", "购"));
  EXPECT_FALSE(AddOwn(list, "10000001", "购")) << "same code and name";
  EXPECT_TRUE(AddOwn(list, "10000001", "购二")) << "same code, other name";
  EXPECT_FALSE(AddOwn(list, "", "购"));
  EXPECT_FALSE(AddOwn(list, "10000002", ""));
  EXPECT_TRUE(AddOwn(list, "10000002", "沽"));
  ASSERT_EQ(3u, list.size());
  // Code and name must belong to the same entry. Both texts are in the list here, but not
  // together.
  EXPECT_FALSE(RemoveOwn(list, "10000001", "沽")) << "another window removed it already";
  EXPECT_TRUE(RemoveOwn(list, "10000001", "购"));
  ASSERT_EQ(2u, list.size());
  // The remaining entry is now at index 0, so an index kept from before a removal may point to
  // another contract.
  EXPECT_EQ("购二", Field(list[0].szName, 32)) << "later entries move up";
  // The code records of the own entries in list order; unknown codes skipped.
  const std::vector<char> codes = Join({CodeRec("10000002", "沽"), CodeRec("10000001", "购二")});
  list.push_back(Own("10000077", "无"));
  const std::vector<char> recs = OwnCodeRecords(list, codes.data(), 2);
  // Three entries but two records: the code 10000077 is left out and no empty record takes its
  // place.
  ASSERT_EQ(size_t(2 * kCodeBytes), recs.size());
  EXPECT_EQ("10000001", Field(recs.data(), 16));
  EXPECT_EQ("10000002", Field(recs.data() + kCodeBytes, 16));
}

TEST(WatchlistCore, CellColoursAndTheDashRule) {
  // Written out as numbers with red in the lowest byte, so an error in the library's own colour
  // helper cannot hide.
  const uint32_t white = 0xFFFFFF, red = 0x0000FF, green = 0x00FF00, cyan = 0xFFFF00, yellow = 0x00FFFF;
  WatchOptionRow r;
  std::memset(&r, 0, sizeof r);
  // The settlement is the base for the price columns: bid 1100 is above it and red, ask 1000 equal
  // and white, low 900 below and green.
  r.iPreSettle = 1000;
  // The last price equals the settlement, yet column 3 is expected green for a change of -0.5.
  // This proves that its colour follows dChange and not the price comparison.
  r.iLast = 1000;
  r.iBid = 1100;
  r.iAsk = 1000;
  r.iLow = 900;
  r.nOwn = 1;
  struct Case {
    int id;
    double change;
    bool colour;
    uint32_t text;
    bool right;
  } cases[] = {
      {0, 0, true, white, false},      {611, 0, true, white, false},  {1, 0, true, cyan, false},
      {2, 0.01, true, red, true},      {2, 0, true, white, true},     {14, -0.01, true, green, true},
      {3, -0.5, true, green, true},    {4, 0, true, white, true},     {6, 0, true, white, true},
      {9, 0, true, red, true},         {10, 0, true, white, true},    {8, 0, true, green, true},
      {12, 0, true, yellow, true},     {13, 0, true, yellow, true},   {18, 0, true, cyan, true},
      {608, 0, true, cyan, true},      {614, 0, true, white, true},   {8997, 0, true, white, false},
      {606, 0, false, 0, false},
  };
  for (const Case& c : cases) {
    r.dChange = c.change;
    const CellLook l = LookOf(c.id, &r);
    EXPECT_EQ(c.colour, l.colour) << c.id;
    // The text colour means nothing when the flag is off, as for id 606, so it is only compared
    // when set. The alignment is checked for every case.
    if (c.colour) EXPECT_EQ(c.text, l.text) << c.id;
    EXPECT_EQ(c.right, l.right) << c.id;
  }
  r.nOwn = 0;
  // The same column was cyan while the own flag was 1.
  EXPECT_EQ(white, LookOf(1, &r).text);
  // Without data: white columns and alignment only.
  EXPECT_FALSE(LookOf(2, nullptr).colour);
  EXPECT_TRUE(LookOf(2, nullptr).right);
  // Column 12 has a fixed colour, so it keeps it without a row, unlike column 2 above, whose
  // colour depends on data.
  EXPECT_TRUE(LookOf(12, nullptr).colour);

  // The pairs 618 and 619 mark the upper edge of the excluded range. The empty text checks that a
  // blank cell stays blank, and the last case that a tiny negative number counts as 0.
  struct Dash {
    int id;
    const char* text;
    bool dash;
  } dashes[] = {{12, "0", true},      {3, "0.0000", true},  {18, "5", false},    {2, "0.00", false},
                {14, "0.0000", false}, {601, "0.0000", false}, {618, "0", false},  {619, "0.00", true},
                {0, "0", false},       {613, "0", false},   {12, "", false},     {21, "-0.0000001", true}};
  for (const Dash& d : dashes) EXPECT_EQ(d.dash, ShowsDash(d.id, d.text)) << d.id << " " << d.text;
}

TEST(WatchlistCore, CataloguesSavedSetsAndTheStartState) {
  ASSERT_EQ(34u, Catalogue().size());
  EXPECT_EQ(21u, Defaults().size());
  EXPECT_STREQ("序号", Catalogue()[0].szTitle);
  EXPECT_EQ(8997, Catalogue()[0].nId);
  EXPECT_STREQ("持仓", Defaults().back().szTitle);
  EXPECT_STREQ("隐含波动率", Catalogue().back().szTitle);
  EXPECT_EQ(75, Catalogue().back().nWidth);
  // A head that ends past byte 300 would make the grid read into the next row. The row number
  // passes as 0 + 0.
  for (const KRGRIDCTRL_HEAD& h : Catalogue()) EXPECT_LE(h.nOffset + h.nSize, kRowSize) << h.szTitle;
  // A saved set keeps the heads the catalogue knows, typed and inside the row.
  std::vector<KRGRIDCTRL_HEAD> saved = {Catalogue()[3], Catalogue()[1], Catalogue()[10]};
  saved.push_back(Catalogue()[4]);
  // Each of the four heads from here on is a valid catalogue entry with one field changed, so each
  // one tests a single reason for dropping it.
  saved.back().nId = 4242;  // unknown id
  saved.push_back(Catalogue()[5]);
  saved.back().nType = 31999;  // unknown type
  saved.push_back(Catalogue()[6]);
  // The field is 8 bytes wide, so it would end at 304 in a row of 300.
  saved.back().nOffset = 296;  // past the row
  saved.push_back(Catalogue()[7]);
  saved.back().nOffset = -8;
  const std::vector<KRGRIDCTRL_HEAD> usable = UsableHeads(saved.data(), int(saved.size()));
  ASSERT_EQ(3u, usable.size());
  EXPECT_EQ(3, usable[0].nId);
  // The kept heads stay in the saved order, which differs from the catalogue's.
  EXPECT_EQ(601, usable[2].nId);
  // Index 3 is the first damaged head, so the four passed here are all rejected and nothing is
  // left.
  EXPECT_TRUE(UsableHeads(saved.data() + 3, 4).empty());
  // A null pointer must win over the count of 5.
  EXPECT_TRUE(UsableHeads(nullptr, 5).empty());
  EXPECT_EQ(2, FixedColumns(2));
  EXPECT_EQ(3, FixedColumns(9));

  struct Case {
    const char* what;
    bool hasRecord;
    int link, target, page;
    bool linkOn;
    int wantTarget;
    bool radios;
    int wantPage;
  } cases[] = {
      {"first run", false, 0, 0, 0, true, 4, true, 0},
      {"link off, order window", true, 0, 2, 1, false, 2, false, 1},
      {"link on, trend", true, 1, 4, 0, true, 4, true, 0},
      {"no target saved: trend, link on", true, 0, 0, 1, true, 4, true, 1},
      {"page 2 starts on 0", true, 1, 2, 2, true, 2, true, 0},
      {"page -1 starts on 0", true, 1, 4, -1, true, 4, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KR_SelectOptionSaveData rec;
    rec.nLink = c.link;
    rec.nLinkTarget = c.target;
    rec.nView = c.page;
    // The first case passes null although rec is filled, as on a first run. The case without a
    // target has link 0 saved and still expects the link on.
    const State s = StartState(c.hasRecord ? &rec : nullptr);
    EXPECT_EQ(c.linkOn, s.linkOn);
    EXPECT_EQ(c.wantTarget, s.target);
    EXPECT_EQ(c.radios, s.radiosEnabled);
    EXPECT_EQ(c.wantPage, s.page);
  }
  int w = 0, h = 0;
  // 1600 * 7 / 10 is 1120, and 1200 - 40 - 100 leaves 1060.
  WindowSize(1600, 1200, 40, 100, w, h);
  EXPECT_EQ(1120, w);
  EXPECT_EQ(1060, h);
  // The parent is taller than the screen, so the height would be 768 - 800 = -32 and is raised to
  // 1.
  WindowSize(1366, 768, 0, 800, w, h);
  EXPECT_EQ(956, w) << "integer arithmetic";
  EXPECT_EQ(1, h);
  // The second record has neither target selected and must store 0, the value StartState answers
  // with its defaults.
  const KR_SelectOptionSaveData a = SaveRecord(true, false, true, 1), b = SaveRecord(false, false, false, 0);
  EXPECT_EQ(1, +a.nLink);
  EXPECT_EQ(4, +a.nLinkTarget);
  EXPECT_EQ(1, +a.nView);
  EXPECT_EQ(0, b.nLinkTarget);
}

}  // namespace
