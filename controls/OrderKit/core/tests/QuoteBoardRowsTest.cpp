// The T-board's rows and columns over fixture records: strike texts and the strike list, row forming (both
// halves, moneyness and the at-the-money row, change figures, indicators), the column heads from a saved
// set, days to expiry, the free trend-window instance and the saved selection record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrOrderBoxRules.h"
#include "KrQuoteBoardRows.h"

namespace {

using namespace krtboard;

// A basic-information record: trade code "510050C2503M02500" style (character 6 the side, 7..10 the month,
// 11 the letter).
KRMD_struOptionBasicInfo Basic(const char* code, char side, const char* month, char letter, uint32_t strike,
                               const char* kind = "EBS", const char* underlying = "50ETF") {
  KRMD_struOptionBasicInfo r;
  // The character fields below are filled with memcpy and carry no terminator of their own, so the
  // zeroed record is what pads and ends them.
  std::memset(&r, 0, sizeof r);
  std::snprintf(r.szOptionCode, sizeof r.szOptionCode, "%s", code);
  char trade[32];
  // Strike 25000 on the call side of 2503 gives "510050C2503M02500". The division drops the last
  // digit of the strike, and the code argument plays no part, so two records that agree in side,
  // month, letter and strike share one trade code.
  std::snprintf(trade, sizeof trade, "510050%c%s%c%05u", side, month, letter, strike / 10);
  std::memcpy(r.szTradeCode, trade, std::strlen(trade));
  std::snprintf(r.szContractName, sizeof r.szContractName, "%s%c%u", underlying, side, strike);
  std::memcpy(r.szUnderlyingCode, "510050", 6);
  std::snprintf(r.szUnderlyingName, sizeof r.szUnderlyingName, "%s", underlying);
  // Only the characters of kind are copied. An empty kind therefore leaves the field all zero,
  // which the strike text cases use as a kind of their own.
  std::memcpy(r.szUnderlyingType, kind, std::strlen(kind));
  r.cCallOrPut = side;
  r.nExercisePrice = strike;
  r.nExerciseDate = 20250326;
  r.nExpireDate = 20250326;
  // The base of the open interest change: with the 130 that Snap sets, a row must show 30.
  r.iPreOpenInterest = 100;
  // The previous settlement a row falls back on when its contract has no snapshot.
  r.nRefPrice = 1500;
  return r;
}

// Builds a snapshot tied to its contract by trade code alone. The prices, volumes and interest all
// differ from one another, so a figure written to the wrong row field shows up in the row test.
KRMD_struOptionSnapshot Snap(const KRMD_struOptionBasicInfo& b, uint32_t last, uint32_t pre) {
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  // The size is that of the destination field, so the basic record's field must be at least as
  // long.
  std::memcpy(s.szTradeCode, b.szTradeCode, sizeof s.szTradeCode);
  s.nLastPrice = last;
  s.nRefPrice = pre;
  s.nOpenPrice = 1400;
  s.nHighPrice = 1700;
  s.nLowPrice = 1300;
  s.nSettlePrice = 1550;
  // Side 1 comes out as the bid and side 2 as the ask in the formed row.
  s.arrnSide1Price[0] = 1590;
  s.arrnSide2Price[0] = 1610;
  s.arriSide1Volume[0] = 7;
  s.arriSide2Volume[0] = 9;
  s.iOpenInterest = 130;
  s.iTotalVolume = 4321;
  return s;
}

KRMD_struOptionIndicator Ind(const KRMD_struOptionBasicInfo& b, int id, int64_t v) {
  KRMD_struOptionIndicator x;
  std::memset(&x, 0, sizeof x);
  std::memcpy(x.szCode, b.szTradeCode, sizeof x.szCode);
  x.nIndicatorId = id;
  x.iValue = v;
  return x;
}

std::string Text(const char* f, size_t w) { return Field(f, w); }

// Strikes are held in ten-thousandths. Kinds "EBS" and "30" print four decimals and the other
// kinds here three, so 25000 reads "2.5000" or "2.500". "300" and "EB" are in the table to show
// that the kind is matched whole, not by its beginning. With three decimals 31234 loses its last
// digit and reads "3.123".
TEST(QuoteBoardStrikes, TextsByKindAndPrecision) {
  struct Case {
    const char* kind;
    uint32_t strike;
    const char* text;
  } cases[] = {
      {"EBS", 25000, "2.5000"}, {"30", 25000, "2.5000"}, {"EBS", 9500, "0.9500"}, {"A", 25000, "2.500"},
      {"300", 25000, "2.500"},  {"", 100000, "10.000"},  {"EB", 31234, "3.123"},  {"30", 31235, "3.1235"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, StrikeText(Basic("1", 'C', "2503", 'M', c.strike, c.kind))) << c.kind << " " << c.strike;
}

// Six records give four entries: the call and the put of one strike and letter fall together,
// while the same text under letters M and A stays apart. The 9.500 strike is there for the sort,
// because in text order "10.000" would come before it.
TEST(QuoteBoardStrikes, ListUniqueByTextAndLetterSortedByValue) {
  std::vector<KRMD_struOptionBasicInfo> recs = {
      Basic("1", 'C', "2503", 'M', 100000, "A"), Basic("2", 'P', "2503", 'M', 100000, "A"),
      Basic("3", 'C', "2503", 'A', 100000, "A"), Basic("4", 'C', "2503", 'M', 95000, "A"),
      Basic("5", 'P', "2503", 'M', 95000, "A"),  Basic("6", 'C', "2503", 'M', 105000, "A"),
  };
  std::vector<KR_struExercisePrice> entries, list;
  for (const auto& r : recs) entries.push_back(StrikeEntry(r));
  ASSERT_TRUE(krboard::WipeOffRepeatAndSort(entries, list));
  ASSERT_EQ(4u, list.size());  // 9.500, 10.000 M, 10.000 A, 10.500
  EXPECT_STREQ("9.500", list[0].szExercisePrice);
  EXPECT_STREQ("10.000", list[1].szExercisePrice);
  EXPECT_STREQ("10.000", list[2].szExercisePrice);
  // The order of the two 10.000 entries is left open; the test asks only that their letters
  // differ.
  EXPECT_NE(list[1].cContractFlag, list[2].cContractFlag);
  EXPECT_STREQ("10.500", list[3].szExercisePrice);
  EXPECT_EQ("2503", MonthOf(recs[0]));
  EXPECT_EQ('A', AdjustOf(recs[2]));
}

// Three strikes of one month, call and put each, with snapshots for some and indicators.
struct Chain {
  std::vector<KRMD_struOptionBasicInfo> recs;
  // These point into recs of the same object, so a copied Chain would still point at the records
  // of the one it was copied from.
  std::vector<const KRMD_struOptionBasicInfo*> ptrs;
  std::vector<KR_struExercisePrice> strikes;
  std::vector<KRMD_struOptionSnapshot> snaps;
  std::vector<KRMD_struOptionIndicator> inds;
  Chain() {
    // Gives recs a fixed order the tests index by: 0 and 1 are the 2.4 call and put, 2 and 3 the
    // 2.5 pair, 4 and 5 the 2.6 pair.
    for (uint32_t k : {24000u, 25000u, 26000u})
      for (char side : {'C', 'P'}) recs.push_back(Basic(side == 'C' ? "C" : "P", side, "2503", 'M', k));
    // Taken only once recs is full, since a later push_back could move the records and leave the
    // pointers dangling.
    for (const auto& r : recs) ptrs.push_back(&r);
    std::vector<KR_struExercisePrice> e;
    for (const auto& r : recs) e.push_back(StrikeEntry(r));
    krboard::WipeOffRepeatAndSort(e, strikes);
  }
  // The result borrows the chain's vectors and their current sizes. Fill snaps and inds before
  // calling it, and keep the chain alive and unchanged until the rows are formed.
  FormInput Input(bool underlying, uint32_t last) const {
    FormInput in;
    in.strikes = &strikes;
    in.records = &ptrs;
    in.snapshots = snaps.data();
    in.snapshotCount = int(snaps.size());
    in.indicators = inds.data();
    in.indicatorCount = int(inds.size());
    in.hasUnderlying = underlying;
    in.underlyingLast = last;
    return in;
  }
};

TEST(QuoteBoardRows, BothHalvesFromBasicsSnapshotsAndIndicators) {
  Chain c;
  c.snaps.push_back(Snap(c.recs[2], 1650, 1500));  // 2.5 call
  c.snaps.push_back(Snap(c.recs[2], 9999, 1));     // a later snapshot of the same code is not read
  c.snaps.push_back(Snap(c.recs[3], 1200, 0));     // 2.5 put, previous settlement 0
  c.snaps.push_back(Snap(c.recs[5], 0, 800));      // 2.6 put, no trade yet
  // Ids 601, 608 and 619 each have a place in the row; 606 and 999 are the ones that must leave no
  // trace.
  c.inds = {Ind(c.recs[2], 601, 5123), Ind(c.recs[2], 608, 2345), Ind(c.recs[3], 619, 77),
            Ind(c.recs[3], 606, 1),    Ind(c.recs[3], 999, 2)};
  // Starts with more rows than strikes, and the next line fills them with a non-zero pattern, so
  // surplus rows or stale bytes left by FormRows would be seen.
  std::vector<KR_TBoardRow> rows(7);  // shrinks to the strike count, everything zeroed first
  std::memset(static_cast<void*>(rows.data()), 0x5A, rows.size() * sizeof rows[0]);
  FormRows(c.Input(false, 0), rows);
  ASSERT_EQ(3u, rows.size());
  const KR_TBoardRow& r = rows[1];
  // EXPECT_EQ takes its arguments by reference. The unary plus hands it a temporary value instead
  // of a reference to the row's own field, which matters if the field is packed or unaligned, and
  // it turns one-byte fields into int.
  EXPECT_EQ(25000, +r.iStrike);
  EXPECT_EQ('M', +r.cAdjust);
  EXPECT_EQ(1, +r.nFourDecimals);
  EXPECT_EQ("510050", Text(r.szUnderlyingCode, 8));
  EXPECT_EQ("50ETF", Text(r.szUnderlyingName, 16));
  EXPECT_EQ(Text(c.recs[2].szTradeCode, 24), Text(r.call.szTradeCode, 24));
  EXPECT_EQ(Text(c.recs[3].szTradeCode, 24), Text(r.put.szTradeCode, 24));
  EXPECT_EQ("50ETFC25000", Text(r.call.szName, 32));
  EXPECT_EQ(20250326, +r.nCallExpiry);
  EXPECT_EQ(20250326, +r.nPutExercise);
  // The call: the first snapshot's figures.
  EXPECT_EQ(1650, +r.call.iLast);
  EXPECT_EQ(1500, +r.call.iPreSettle);
  // 1650 less 1500 is 150 ten-thousandths, hence 0.015, and 150 of 1500 is 10 percent.
  EXPECT_DOUBLE_EQ(0.015, +r.call.dChange);
  EXPECT_DOUBLE_EQ(10.0, +r.call.dChangePct);
  EXPECT_EQ(1590, +r.call.iBid1);
  EXPECT_EQ(1610, +r.call.iAsk1);
  EXPECT_EQ(7, +r.call.iBidVol1);
  EXPECT_EQ(9, +r.call.iAskVol1);
  EXPECT_EQ(1400, +r.call.iOpen);
  EXPECT_EQ(1700, +r.call.iHigh);
  EXPECT_EQ(1300, +r.call.iLow);
  EXPECT_EQ(1550, +r.call.iSettle);
  EXPECT_EQ(130, +r.call.iOpenInterest);
  EXPECT_EQ(30, +r.call.iOpenInterestChange);
  EXPECT_EQ(4321, +r.call.iVolume);
  EXPECT_EQ(5123, +r.call.iGreeks[0]);
  EXPECT_EQ(2345, +r.call.iValue608);
  // The put: previous settlement 0 gives a change but no percent; unknown indicator ids change nothing.
  EXPECT_DOUBLE_EQ(0.12, +r.put.dChange);
  // The change of 1200 over 0 still gives 0.12, but the percent would divide by zero and stays 0.
  EXPECT_DOUBLE_EQ(0.0, +r.put.dChangePct);
  EXPECT_EQ(77, +r.put.iValue619);
  EXPECT_EQ(0, +r.put.iValue607);
  // No trade: change and percent 0; a row without a snapshot keeps the basic previous settlement.
  EXPECT_EQ(0.0, +rows[2].put.dChange);
  EXPECT_EQ(0.0, +rows[2].put.dChangePct);
  // The snapshot's 800 replaces the basic record's 1500.
  EXPECT_EQ(800, +rows[2].put.iPreSettle);
  EXPECT_EQ(1500, +rows[0].call.iPreSettle);
  EXPECT_EQ(0, +rows[0].call.iLast);
  // The bytes between stay zero.
  const char* raw = reinterpret_cast<const char*>(&rows[1]);
  // Thanks to the 0x5A fill, a byte that row forming neither cleared nor wrote would read as
  // non-zero here.
  for (int i : {288, 295, 645, 652}) EXPECT_EQ(0, raw[i]) << i;
}

// The strikes are 24000, 25000 and 26000. A call is 1 when its strike lies below the underlying's
// price, 0 when equal and -1 when above; the put is the negative of that. The marker goes to the
// nearest strike: 25600 is 600 from the middle and 400 from the upper, so row 2 takes it, while
// 25500 is 500 from both and stays with row 1.
TEST(QuoteBoardRows, MoneynessAndAtTheMoneyRow) {
  struct Case {
    const char* name;
    bool underlying;
    uint32_t last;
    // One row carries the marker in every case. Without an underlying snapshot it is the first
    // row, even though the case passes a price that equals the middle strike.
    int atm;                 // row with the marker
    int callMoney[3];        // call moneyness of the three rows
  } cases[] = {
      {"no underlying snapshot", false, 25000, 0, {0, 0, 0}},
      {"on the middle strike", true, 25000, 1, {1, 0, -1}},
      {"exactly between two strikes: the lower", true, 25500, 1, {1, 1, -1}},
      {"nearer the upper", true, 25600, 2, {1, 1, -1}},
      {"below every strike", true, 10000, 0, {-1, -1, -1}},
  };
  for (const Case& k : cases) {
    Chain c;
    std::vector<KR_TBoardRow> rows;
    FormRows(c.Input(k.underlying, k.last), rows);
    ASSERT_EQ(3u, rows.size());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(i == k.atm ? 1 : 0, +rows[i].nAtTheMoney) << k.name << " row " << i;
      EXPECT_EQ(k.callMoney[i], +rows[i].nCallMoneyness) << k.name << " row " << i;
      EXPECT_EQ(-k.callMoney[i], +rows[i].nPutMoneyness) << k.name << " row " << i;
    }
  }
}

// The vector starts with two rows, so this also checks that rows of an earlier forming are
// removed.
TEST(QuoteBoardRows, EmptyStrikeListGivesNoRows) {
  Chain c;
  c.strikes.clear();
  std::vector<KR_TBoardRow> rows(2);
  FormRows(c.Input(true, 25000), rows);
  EXPECT_TRUE(rows.empty());
}

TEST(QuoteBoardColumns, SavedSetTurnsIntoBothHalves) {
  const std::vector<KRGRIDCTRL_HEAD> all = ChooserCatalogue();
  ASSERT_EQ(33u, all.size());
  std::vector<KRGRIDCTRL_HEAD> call, put;
  ASSERT_TRUE(FillListHeads(all.data(), int(all.size()), call, put));
  ASSERT_EQ(33u, call.size());
  // A column is put together from two sources: title, type, decimals, width and alignment come
  // from the saved head, while offset, id and size come from the slot of its id. The call and put
  // columns thus look alike but read different places of the row.
  for (size_t i = 0; i < all.size(); ++i) {
    Slot s;
    ASSERT_TRUE(SlotOf(all[i].nId, &s)) << all[i].szTitle;
    EXPECT_STREQ(all[i].szTitle, call[i].szTitle);
    EXPECT_STREQ(all[i].szTitle, put[i].szTitle);
    EXPECT_EQ(all[i].nType, call[i].nType);
    EXPECT_EQ(all[i].nDecimals, put[i].nDecimals);
    EXPECT_EQ(all[i].nWidth, put[i].nWidth);
    EXPECT_EQ(all[i].nAlign, call[i].nAlign);
    EXPECT_EQ(s.callOffset, call[i].nOffset);
    EXPECT_EQ(s.putOffset, put[i].nOffset);
    EXPECT_EQ(s.callId, call[i].nId);
    EXPECT_EQ(s.putId, put[i].nId);
    EXPECT_EQ(s.size, call[i].nSize);
    // Every value lies inside the row and, for the halves, inside its own half or the strike block.
    EXPECT_LE(call[i].nOffset + call[i].nSize, 349) << all[i].szTitle;
    EXPECT_LE(put[i].nOffset + put[i].nSize, kRowSize) << all[i].szTitle;
  }
  // An unknown id is skipped and reported; more than 40 heads give 40.
  std::vector<KRGRIDCTRL_HEAD> saved = {all[2], Head("X", 31009, 0, 8, 4, 80, 11, 3), all[0]};
  std::vector<int> skipped;
  ASSERT_TRUE(FillListHeads(saved.data(), int(saved.size()), call, put, &skipped));
  // The two known heads keep their saved order, 3 before 0, and close up over the skipped one. For
  // both, the put id is the call id plus 40.
  ASSERT_EQ(2u, call.size());
  EXPECT_EQ(std::vector<int>{11}, skipped);
  EXPECT_EQ(3, call[0].nId);
  EXPECT_EQ(43, put[0].nId);
  EXPECT_EQ(0, call[1].nId);
  EXPECT_EQ(40, put[1].nId);
  std::vector<KRGRIDCTRL_HEAD> many;
  // The catalogue has 33 heads, so indexes 33 to 44 repeat the first twelve. Repeated ids are not
  // dropped: the result reaches the limit of 40 with seven repeats in it.
  for (int i = 0; i < 45; ++i) many.push_back(all[i % all.size()]);
  ASSERT_TRUE(FillListHeads(many.data(), int(many.size()), call, put));
  EXPECT_EQ(40u, call.size());
  EXPECT_EQ(40u, put.size());
  // Nothing usable leaves the heads as they were.
  std::vector<KRGRIDCTRL_HEAD> before = call;
  // Starting at the second head with a count of 1 passes only the unknown id, so no column is left
  // to show.
  EXPECT_FALSE(FillListHeads(saved.data() + 1, 1, call, put));
  EXPECT_FALSE(FillListHeads(nullptr, 3, call, put));
  EXPECT_EQ(before.size(), call.size());
}

TEST(QuoteBoardColumns, ChooserDefaultsGiveTheBoardDefaults) {
  std::vector<KRGRIDCTRL_HEAD> call, put, dc, dp;
  const std::vector<KRGRIDCTRL_HEAD> defaults = ChooserDefaults();
  ASSERT_EQ(14u, defaults.size());
  ASSERT_TRUE(FillListHeads(defaults.data(), int(defaults.size()), call, put));
  DefaultHeads(dc, dp);
  ASSERT_EQ(dc.size(), call.size());
  // Compares what places and reads a column: offset, size, type and id. Titles, widths, decimals
  // and alignment are not compared, so the two default sets could differ there without failing.
  for (size_t i = 0; i < dc.size(); ++i) {
    EXPECT_EQ(dc[i].nOffset, call[i].nOffset) << dc[i].szTitle;
    EXPECT_EQ(dp[i].nOffset, put[i].nOffset) << dc[i].szTitle;
    EXPECT_EQ(dc[i].nSize, call[i].nSize) << dc[i].szTitle;
    EXPECT_EQ(dc[i].nType, call[i].nType) << dc[i].szTitle;
    EXPECT_EQ(dc[i].nId, call[i].nId) << dc[i].szTitle;
    EXPECT_EQ(dp[i].nId, put[i].nId) << dc[i].szTitle;
  }
  EXPECT_EQ(1, defaults[1].nAlign);  // 委买价 right-aligned in the shown set
  EXPECT_EQ(3, ChooserCatalogue()[5].nAlign);
  const KRGRIDCTRL_HEAD m = MiddleHead();
  EXPECT_EQ(308, m.nOffset);
  EXPECT_EQ(37, m.nId);
}

// Dates are whole numbers in yyyymmdd form and the result is calendar days. From 20240228 to
// 20240301 is 2 because of the leap day, while the same step in 2025 is 1. A past expiry, month
// 13, 30 February and a zero date all give 0.
TEST(QuoteBoardMisc, DaysLeft) {
  struct Case {
    int expiry, today, days;
  } cases[] = {
      {20250326, 20250326, 0},  {20250325, 20250326, 0},  {20250327, 20250326, 1},   {20250301, 20250228, 1},
      {20240301, 20240228, 2},  {20260101, 20251231, 1},  {20251301, 20250101, 0},   {0, 20250101, 0},
      {20250230, 20250101, 0},  {20250326, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.days, DaysLeft(c.expiry, c.today)) << c.expiry << " " << c.today;
  // The checked form tells a date that is not one (-1) from one that is past or today (0).
  const struct {
    int expiry, today, days;
  } checked[] = {{20250326, 20250326, 0}, {20250325, 20250326, 0}, {20240301, 20240228, 2},
                 {20251301, 20250101, -1}, {0, 20250101, -1}, {20250326, 0, -1}};
  for (const auto& c : checked)
    EXPECT_EQ(c.days, DaysLeftOrInvalid(c.expiry, c.today)) << c.expiry << " " << c.today;
}

// The search begins at the counter itself, steps past open instances and wraps from 199 to 0. From
// 198 with 198, 199, 0 and 1 open it therefore ends at 2. With all 200 open it gives -1.
TEST(QuoteBoardMisc, FreeTrendInstance) {
  std::set<int64_t> all;
  for (int i = 0; i < 200; ++i) all.insert(i);
  struct Case {
    int counter;
    std::set<int64_t> open;
    int got;
  } cases[] = {
      {1, {}, 1}, {1, {1}, 2}, {1, {1, 2, 3}, 4}, {199, {199}, 0}, {198, {198, 199, 0, 1}, 2}, {5, all, -1},
  };
  for (const Case& c : cases) {
    // NextFreeInstance writes to its first argument, so each case works on a copy and can compare
    // it with the starting value.
    int counter = c.counter;
    EXPECT_EQ(c.got, NextFreeInstance(counter, c.open)) << c.counter;
    // On success the counter is left at the instance handed out, not the one after it; on failure
    // it keeps its value.
    EXPECT_EQ(c.got < 0 ? c.counter : c.got, counter);
  }
}

TEST(QuoteBoardMisc, SavedSelectionRecordCutsGbkWhole) {
  // 16-byte field: at most 15 bytes, never half a two-byte character.
  const std::string eight = "\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1";  // 8 characters
  KR_MarketQuoteSaveData r = SaveRecord(eight, "2503");
  // The text is 16 bytes and the field has room for 15, which would split the eighth character, so
  // seven characters or 14 bytes remain.
  EXPECT_EQ(eight.substr(0, 14), std::string(r.szUnderlying));
  EXPECT_STREQ("2503", r.szMonth);
  r = SaveRecord("A" + eight, "250312");
  // The single-byte letter shifts the pairs: 1 and 14 bytes fill the 15 exactly, and seven
  // two-byte characters still fit whole.
  EXPECT_EQ("A" + eight.substr(0, 14), std::string(r.szUnderlying));
  // The month keeps its first four characters, so "250312" is stored as "2503".
  EXPECT_STREQ("2503", r.szMonth);
  r = SaveRecord("", "");
  EXPECT_EQ(0, +r.szUnderlying[0]);
  EXPECT_EQ(0, +r.szMonth[0]);
  // The board's underlying request takes the stock market from the order boxes' one map.
  EXPECT_EQ(1, KrOptionToStockMarket(6));
  EXPECT_EQ(0, KrOptionToStockMarket(7));
  EXPECT_EQ(-1, KrOptionToStockMarket(5));
}

}  // namespace

namespace {

// The drop-downs' lists: underlyings and months in the order the basic information first names them (not
// sorted), the records of each underlying in list order; the option code record of a trade code.
TEST(QuoteBoardLists, UnderlyingsAndMonthsInFirstAppearanceOrder) {
  // Every record has the underlying code 510050, so only the name can tell the two groups apart.
  // Record 4 is an adjusted contract of a month already seen and must not list that month twice.
  const std::vector<KRMD_struOptionBasicInfo> basics = {
      Basic("1", 'C', "2506", 'M', 25000, "EBS", "50ETF2"), Basic("2", 'C', "2503", 'M', 25000),
      Basic("3", 'P', "2506", 'M', 25000, "EBS", "50ETF2"), Basic("4", 'P', "2512", 'M', 26000),
      Basic("5", 'C', "2503", 'A', 25000),                  Basic("6", 'C', "2504", 'M', 27000),
  };
  UnderlyingIndex index;
  IndexUnderlyings(reinterpret_cast<const char*>(basics.data()), int(basics.size()), index);
  ASSERT_EQ(2u, index.size());
  EXPECT_EQ("50ETF2", index[0].first);
  EXPECT_EQ("50ETF", index[1].first);
  ASSERT_EQ(4u, index[1].second.size());
  // The index holds pointers to the caller's records, not copies, so the basic information must
  // outlive it.
  EXPECT_EQ(&basics[1], index[1].second[0]);
  EXPECT_EQ(&basics[5], index[1].second[3]);
  // The group's records name 2503, 2512, 2503 and 2504 in turn; the repeat is dropped and 2504
  // stays behind 2512.
  EXPECT_EQ((std::vector<std::string>{"2503", "2512", "2504"}), MonthsOf(index[1].second));
  EXPECT_EQ((std::vector<std::string>{"2506"}), MonthsOf(index[0].second));
  // Null data is taken as an empty list whatever the count says, and the groups of the earlier
  // call are cleared.
  IndexUnderlyings(nullptr, 3, index);
  EXPECT_TRUE(index.empty());
  EXPECT_TRUE(MonthsOf({}).empty());

  std::vector<CKRDCM_struOptionMarketCode> codes(3);
  std::memset(codes.data(), 0, codes.size() * sizeof codes[0]);
  for (size_t i = 0; i < codes.size(); ++i) {
    // The code table is built from basics 1 to 3, so the trade code of basics[5] is absent and
    // serves as the lookup that finds nothing.
    std::memcpy(codes[i].szTradeCode, basics[i + 1].szTradeCode, sizeof codes[i].szTradeCode);
    codes[i].nMarket = int(6 + i);
  }
  // Overwrites the record made from basics[3]. The new market 9 tells the repeat from the
  // original, whose market is 6.
  codes[2] = codes[0];  // a repeat: the first one is found
  codes[2].nMarket = 9;
  const char* raw = reinterpret_cast<const char*>(codes.data());
  // CodeOf returns null when nothing matches, so this stops the test before the next line reads
  // through the pointer.
  ASSERT_NE(nullptr, CodeOf(raw, 3, basics[1].szTradeCode));
  EXPECT_EQ(6, CodeOf(raw, 3, basics[1].szTradeCode)->nMarket);
  EXPECT_EQ(7, CodeOf(raw, 3, basics[2].szTradeCode)->nMarket);
  EXPECT_EQ(nullptr, CodeOf(raw, 3, basics[5].szTradeCode));
  // A zero count and a null table both give null, even for a trade code the table holds.
  EXPECT_EQ(nullptr, CodeOf(raw, 0, basics[1].szTradeCode));
  EXPECT_EQ(nullptr, CodeOf(nullptr, 3, basics[1].szTradeCode));
}

}  // namespace
