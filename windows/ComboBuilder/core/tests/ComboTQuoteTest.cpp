// The builder's board rows, bar ratios, columns and widths; the window's layout, quote line, nearest strikes,
// days to expiry, start-up choices, saved record and request items.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrComboBoardRules.h"
#include "KrComboTQuote.h"
#include "KrComboWindowRules.h"

using namespace krbuilder;

namespace {

// Builds one contract record on a zeroed struct. The copies leave out the terminator, so the
// preceding memset is what ends each string, and a text has to be shorter than its field. Strikes
// are in ten-thousandths: 25000 is 2.5000. The expiry is the same for all records, whatever month
// the trade code carries.
KRMD_struOptionBasicInfo Basic(const char* code, const char* trade, const char* name, char side, uint32_t strike,
                               const char* kind = "EBS", int64_t preOi = 0, uint32_t preSettle = 0) {
  KRMD_struOptionBasicInfo r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.szOptionCode, code, std::strlen(code));
  std::memcpy(r.szTradeCode, trade, std::strlen(trade));
  std::memcpy(r.szContractName, name, std::strlen(name));
  std::memcpy(r.szUnderlyingCode, "510050", 6);
  std::memcpy(r.szUnderlyingName, "50ETF", 5);
  std::memcpy(r.szUnderlyingType, kind, std::strlen(kind));
  r.cCallOrPut = side;
  r.nExercisePrice = strike;
  r.nExpireDate = 20270324;
  r.iPreOpenInterest = preOi;
  r.nRefPrice = preSettle;
  return r;
}

// Derives the other prices from the last one by different steps, so a value copied into the wrong
// column shows up. With last 1500: open 1490, high 1520, low 1470, settlement 1501, first bid
// 1499, first ask 1502. The fields are computed from an unsigned value, so last has to be at least
// 30 or the low wraps round.
KRMD_struOptionSnapshot Price(const char* trade, uint32_t last, uint32_t preSettle) {
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  std::memcpy(s.szTradeCode, trade, std::strlen(trade));
  s.nLastPrice = last;
  s.nRefPrice = preSettle;
  s.nOpenPrice = last - 10;
  s.nHighPrice = last + 20;
  s.nLowPrice = last - 30;
  s.nSettlePrice = last + 1;
  s.arrnSide1Price[0] = last - 1;
  s.arrnSide2Price[0] = last + 2;
  s.arriSide1Volume[0] = 11;
  s.arriSide2Volume[0] = 12;
  s.iOpenInterest = 500;
  s.iTotalVolume = 999;  // the builder's row has no volume
  return s;
}

// One figure row is one value of one indicator for one trade code; an option with several figures
// needs several rows.
KRMD_struOptionIndicator Figure(const char* trade, int id, int64_t value) {
  KRMD_struOptionIndicator x;
  std::memset(&x, 0, sizeof x);
  std::memcpy(x.szCode, trade, std::strlen(trade));
  x.nIndicatorId = id;
  x.iValue = value;
  return x;
}

// Reads a field by its byte offset, which pins the row's layout and not just its member names. The
// copy is needed because many offsets are odd, such as 345 or 349 + 72 = 421, where dereferencing
// a cast pointer would be a misaligned access.
template <class T>
T At(const KR_struTQuoteRow& r, size_t off) {
  T v;
  std::memcpy(&v, reinterpret_cast<const char*>(&r) + off, sizeof v);
  return v;
}

// One expiry month of a single underlying, with prices and figures for the 2.5000 pair only. ptrs
// points into recs of the same object, so a copied Chain would still point at the records of the
// original.
struct Chain {
  std::vector<KRMD_struOptionBasicInfo> recs;
  std::vector<const KRMD_struOptionBasicInfo*> ptrs;
  std::vector<KRMD_struOptionSnapshot> prices;
  std::vector<KRMD_struOptionIndicator> figures;
  std::vector<KR_struStrikeRow> strikes;
  Chain() {
    recs.push_back(Basic("10000001", "517332K7621N04680", "50ETF购3月2500", 'C', 25000, "EBS", 400, 1000));
    // The previous settlement of 2000 here is contradicted by 0 in this option's price row, which
    // lets the board test tell which of the two sources wins.
    recs.push_back(Basic("10000002", "515393Y2951E28512", "50ETF沽3月2500", 'P', 25000, "EBS", 300, 2000));
    recs.push_back(Basic("10000003", "513568C3903K68456", "50ETF购3月2600", 'C', 26000, "EBS"));
    recs.push_back(Basic("10000004", "519282C1146A97968", "50ETF沽3月2600", 'P', 26000, "EBS"));
    recs.push_back(Basic("10000005", "514EFCD6F90BD2879", "50ETF购3月2600A", 'C', 26000, "EBS"));  // adjusted
    // Pointers are taken only after the last push_back, because growth of recs would move the
    // records and leave earlier pointers dangling.
    for (const auto& r : recs) ptrs.push_back(&r);
    prices.push_back(Price("517332K7621N04680", 1500, 1200));
    prices.push_back(Price("515393Y2951E28512", 900, 0));
    figures.push_back(Figure("517332K7621N04680", 601, 5000));
    figures.push_back(Figure("515393Y2951E28512", 601, -6000));
    figures.push_back(Figure("515393Y2951E28512", 608, 2345));
    figures.push_back(Figure("515393Y2951E28512", 606, 77));  // no place in the row
    strikes = StrikeRowsOf(ptrs, true);
  }
  // The input only borrows the vectors of this Chain, so the Chain has to outlive it and stay
  // unchanged while rows are built. The argument is the field id whose values feed the bar ratios.
  TQuoteInput Input(int bar) const {
    TQuoteInput in;
    in.strikes = &strikes;
    in.records = &ptrs;
    in.prices = prices.data();
    in.priceCount = int(prices.size());
    in.figures = figures.data();
    in.figureCount = int(figures.size());
    in.barColumn = bar;
    return in;
  }
};

TEST(ComboTQuote, StrikeListTextsLettersAndOrder) {
  Chain c;
  ASSERT_EQ(3u, c.strikes.size());  // 2.5000 M, 2.6000 M, 2.6000 A: the repeated M strike once
  EXPECT_STREQ("2.5000", c.strikes[0].szStrike);
  EXPECT_EQ('M', c.strikes[0].cFlag);
  std::vector<const KRMD_struOptionBasicInfo*> desc = c.ptrs;
  // With false the strikes run from high to low. The two 2.6000 rows then come first, and the test
  // leaves open which of their letters leads.
  auto rows = StrikeRowsOf(desc, false);
  EXPECT_STREQ("2.6000", rows[0].szStrike);
  EXPECT_STREQ("2.5000", rows.back().szStrike);
  // Three decimals for every other contract kind; rounding of a half thousandth.
  struct {
    const char* kind;
    uint32_t strike;
    const char* text;
  } cases[] = {{"EBS", 24500, "2.4500"}, {"30", 31, "0.0031"}, {"ETF", 24500, "2.450"}, {"ETF", 24505, "2.451"},
               {"300", 38000, "3.800"}, {"EB", 12345, "1.235"}};
  // The kind is compared as a whole text: "30" gives four decimals but "300" three, and "EBS" four
  // but "EB" three. Halves go up when the fourth decimal is dropped: 24505 is 2.4505 and becomes
  // 2.451, 12345 becomes 1.235.
  for (const auto& k : cases) {
    KRMD_struOptionBasicInfo r = Basic("1", "510050C2703M02450", "x", 'C', k.strike, k.kind);
    std::vector<const KRMD_struOptionBasicInfo*> one{&r};
    EXPECT_STREQ(k.text, StrikeRowsOf(one, true)[0].szStrike) << k.kind << " " << k.strike;
  }
}

TEST(ComboTQuote, MonthsSortedAndRecordsOfOneMonth) {
  Chain c;
  KRMD_struOptionBasicInfo later = Basic("2", "510050C2706M02500", "x", 'C', 25000);
  KRMD_struOptionBasicInfo earlier = Basic("3", "510050C2612M02500", "x", 'C', 25000);
  auto all = c.ptrs;
  // Putting the latest month first and the earliest last gives an unsorted list, so the expected
  // order can only come from sorting. The five 2703 records also have to shrink to a single month.
  all.insert(all.begin(), &later);
  all.push_back(&earlier);
  EXPECT_EQ((std::vector<std::string>{"2612", "2703", "2706"}), SortedMonths(all));
  EXPECT_EQ(5u, MonthRecords(all, "2703").size());
  EXPECT_EQ(&later, MonthRecords(all, "2706")[0]);
  // An empty month selects nothing; it does not act as a wildcard for all records.
  EXPECT_TRUE(MonthRecords(all, "").empty());
}

TEST(ComboTQuote, BoardRowsFieldByFieldForBothHalves) {
  Chain c;
  std::vector<KR_struTQuoteRow> rows;
  // Field id 601 is the bar column here, so the ratios checked further down come from the values
  // at offset 128 of both halves.
  BuildTQuoteRows(c.Input(601), rows);
  ASSERT_EQ(3u, rows.size());
  const KR_struTQuoteRow& r = rows[0];  // 2.5000 M
  // Strike block.
  EXPECT_EQ(25000, At<int64_t>(r, 308));
  EXPECT_EQ('M', At<char>(r, 320));
  EXPECT_EQ(0, std::strncmp("510050", reinterpret_cast<const char*>(&r) + 321, 8));
  EXPECT_EQ(0, std::strncmp("50ETF", reinterpret_cast<const char*>(&r) + 329, 16));
  EXPECT_EQ(1, At<int32_t>(r, 345));
  // Expected values per half; the put half repeats the call's layout 349 bytes later. Call: 1500
  // against 1200 is a change of 300, or 0.03, and 25.0 percent; open interest 500 - 400 gives 100.
  // Put: the previous settlement is 0, so the percentage stays 0.0 instead of dividing by zero,
  // while the change is the full 0.09. The call has no 608 figure, hence its 0 in the last place.
  struct Half {
    size_t base;
    const char* code;
    const char* trade;
    const char* name;
    int64_t last, preSettle, oiChange;
    double pct, change;
    int64_t delta, iv;
  } halves[] = {
      {0, "10000001", "517332K7621N04680", "50ETF购3月2500", 1500, 1200, 100, 25.0, 0.03, 5000, 0},
      {349, "10000002", "515393Y2951E28512", "50ETF沽3月2500", 900, 0, 200, 0.0, 0.09, -6000, 2345},
  };
  for (const Half& h : halves) {
    SCOPED_TRACE(h.base);
    const char* p = reinterpret_cast<const char*>(&r) + h.base;
    EXPECT_EQ(0, std::strncmp(h.code, p, 16));
    EXPECT_EQ(0, std::strncmp(h.trade, p + 16, 24));
    EXPECT_EQ(0, std::strncmp(h.name, p + 40, 24));
    EXPECT_EQ(h.last, At<int64_t>(r, h.base + 72));
    EXPECT_DOUBLE_EQ(h.pct, At<double>(r, h.base + 80));
    EXPECT_NEAR(h.change, At<double>(r, h.base + 88), 1e-12);
    EXPECT_EQ(h.last - 1, At<int64_t>(r, h.base + 96));
    EXPECT_EQ(h.last + 2, At<int64_t>(r, h.base + 104));
    EXPECT_EQ(11, At<int64_t>(r, h.base + 112));
    EXPECT_EQ(12, At<int64_t>(r, h.base + 120));
    EXPECT_EQ(h.delta, At<int64_t>(r, h.base + 128));
    EXPECT_EQ(h.preSettle, At<int64_t>(r, h.base + 168));  // the price row's, replacing the basic row's
    EXPECT_EQ(h.last + 1, At<int64_t>(r, h.base + 176));
    EXPECT_EQ(h.last - 10, At<int64_t>(r, h.base + 184));
    EXPECT_EQ(h.last + 20, At<int64_t>(r, h.base + 192));
    EXPECT_EQ(h.last - 30, At<int64_t>(r, h.base + 200));
    EXPECT_EQ(500, At<int64_t>(r, h.base + 208));
    EXPECT_EQ(h.oiChange, At<int64_t>(r, h.base + 216));
    EXPECT_EQ(h.iv, At<int64_t>(r, h.base + 272));
    EXPECT_EQ(0, At<int64_t>(r, h.base + 280));  // volume belongs to other boards
  }
  // The divisor is the largest magnitude over both halves, 6000 from the put's -6000. The small
  // constant is added after the division whatever the sign, so -6000 gives -0.9999995 and not
  // exactly -1.
  EXPECT_NEAR(5000.0 / 6000 + 0.0000005, CallBarRatio(r), 1e-12);
  EXPECT_NEAR(-1 + 0.0000005, PutBarRatio(r), 1e-12);
  // Undefined bytes stay zero: 296-307 and 316-319 of the strike block, 637-644 and 653-656.
  for (size_t off : {296u, 300u, 304u, 316u, 637u, 641u, 653u}) EXPECT_EQ(0, At<int32_t>(r, off)) << off;
  // A strike without prices: basic fields only, previous settlement from the basic row (0 here), no figures.
  const KR_struTQuoteRow& q = rows[1];
  EXPECT_EQ(26000, At<int64_t>(q, 308));
  EXPECT_EQ(0, std::strncmp("513568C3903K68456", reinterpret_cast<const char*>(&q) + 16, 24));
  EXPECT_EQ(0, At<int64_t>(q, 72));
  EXPECT_NEAR(0.0000005, CallBarRatio(q), 1e-12);  // no figure: 0 / maximum
  // The adjusted contract has a row of its own with only a call.
  EXPECT_EQ('A', At<char>(rows[2], 320));
  // A zero first byte of the put's trade code marks the empty half. The 2.6000 put belongs to the
  // M strike and must not be borrowed for the A row with the same price.
  EXPECT_EQ(0, At<char>(rows[2], 349 + 16));
  // A rebuild with fewer strikes, and no records at all.
  std::vector<KR_struStrikeRow> one(c.strikes.begin(), c.strikes.begin() + 1);
  TQuoteInput in = c.Input(18);
  in.strikes = &one;
  // The vector from the first build is reused on purpose: three old rows have to shrink to one.
  BuildTQuoteRows(in, rows);
  ASSERT_EQ(1u, rows.size());
  in.records = nullptr;
  BuildTQuoteRows(in, rows);
  // Without records the strike field reads 0, although the previous build left 25000 there and the
  // strike list is still set. The builder therefore has to clear reused rows before filling them.
  EXPECT_EQ(0, At<int64_t>(rows[0], 308));
}

TEST(ComboTQuote, ManyFiguresWithoutPricesInterleavedLandOnTheirHalves) {
  // 150 strikes, 300 options, figures of every option but no price rows, the rows of the codes interleaved:
  // the index grows past its first size and keeps each code's figures in their order (a later row of an id wins).
  std::vector<KRMD_struOptionBasicInfo> recs;
  // Call and put alternate, so strike i has its call at recs[2i] and its put at recs[2i + 1]. The
  // strikes climb by 100 from 10000 without repeats, which gives 150 rows.
  for (int i = 0; i < 150; ++i)
    for (char side : {'C', 'P'}) {
      char trade[32];
      std::snprintf(trade, sizeof trade, "510050%c2703M%05d", side, 1000 + i);
      recs.push_back(Basic("1", trade, "x", side, uint32_t(10000 + i * 100)));
    }
  std::vector<const KRMD_struOptionBasicInfo*> ptrs;
  for (const auto& r : recs) ptrs.push_back(&r);
  std::vector<KRMD_struOptionIndicator> figures;
  // Three rounds over all 300 codes put the figures of one code 300 rows apart. The size test is
  // true from the 600th row on, so only the second round of 601 carries the factor 7 and can be
  // told from the first.
  for (int id : {601, 608, 601})
    for (size_t k = 0; k < recs.size(); ++k)
      figures.push_back(Figure(recs[k].szTradeCode, id, (id == 601 && figures.size() >= 2 * recs.size() ? 7 : 1) * int64_t(k + 1)));
  const std::vector<KR_struStrikeRow> strikes = StrikeRowsOf(ptrs, true);
  TQuoteInput in;
  in.strikes = &strikes;
  in.records = &ptrs;
  in.figures = figures.data();
  in.figureCount = int(figures.size());
  std::vector<KR_struTQuoteRow> rows;
  BuildTQuoteRows(in, rows);
  ASSERT_EQ(150u, rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // Option k has the base value k + 1, so row 3 expects 7 for its call and 8 for its put. Offset
    // 128 then holds 49 and 56 from the later 601 rows, offset 272 the plain 7 and 8 from 608.
    const int64_t call = int64_t(2 * i + 1), put = int64_t(2 * i + 2);
    EXPECT_EQ(7 * call, At<int64_t>(rows[i], 128)) << i;
    EXPECT_EQ(7 * put, At<int64_t>(rows[i], 349 + 128)) << i;
    EXPECT_EQ(call, At<int64_t>(rows[i], 272)) << i;
    EXPECT_EQ(put, At<int64_t>(rows[i], 349 + 272)) << i;
    EXPECT_EQ(0, At<int64_t>(rows[i], 72));
  }
}

TEST(ComboTQuote, BarRatiosByKindOfField) {
  // Makes a single zeroed row with a in the call half and b at the same place in the put half. The
  // value has to be stored in the field's real type, since the ratio code reads the raw bytes
  // either as a double or as a 64-bit integer.
  auto two = [](size_t off, bool isDouble, double a, double b) {
    std::vector<KR_struTQuoteRow> rows(1);
    std::memset(static_cast<void*>(rows.data()), 0, sizeof rows[0]);
    char* p = reinterpret_cast<char*>(rows.data());
    if (isDouble) {
      std::memcpy(p + off, &a, 8);
      std::memcpy(p + off + 349, &b, 8);
    } else {
      const int64_t x = int64_t(a), y = int64_t(b);
      std::memcpy(p + off, &x, 8);
      std::memcpy(p + off + 349, &y, 8);
    }
    return rows;
  };
  // Each ratio is the value divided by the largest magnitude in the column, plus 0.0000005. For id
  // 21, -50 and 25 are divided by 50, giving -0.9999995 and 0.5000005; for id 616, 10 / 40 gives
  // 0.2500005. When the largest magnitude is 0 or below the threshold, both ratios are a plain 0
  // without the added constant.
  struct Case {
    int id;
    size_t off;
    bool isDouble;
    double call, put;
    double callRatio, putRatio;
  } cases[] = {
      {601, 128, false, 5000, -6000, 0.8333338, -0.9999995},   // Delta: the sign kept
      {2, 80, true, -4.0, 2.0, -0.9999995, 0.5000005},         // change %: largest magnitude
      {14, 88, true, 0.00000005, -0.00000001, 0.0, 0.0},       // below 0.0000001: all 0
      {18, 208, false, 300, 600, 0.5000005, 1.0000005},        // open interest: largest value
      {21, 216, false, -50, 25, -0.9999995, 0.5000005},
      {3, 72, false, 0, 0, 0.0, 0.0},                          // maximum 0
      {616, 224, false, 10, 40, 0.2500005, 1.0000005},
  };
  for (const Case& k : cases) {
    auto rows = two(k.off, k.isDouble, k.call, k.put);
    // True means the id is known, not that there was something to draw: the case with a maximum of
    // 0 returns true as well.
    EXPECT_TRUE(ComputeBarRatios(rows, k.id)) << k.id;
    // The tolerance is smaller than the added 0.0000005, so a ratio computed without that constant
    // would fail.
    EXPECT_NEAR(k.callRatio, CallBarRatio(rows[0]), 1e-7) << k.id;
    EXPECT_NEAR(k.putRatio, PutBarRatio(rows[0]), 1e-7) << k.id;
  }
  // An id outside the table leaves earlier ratios alone.
  auto rows = two(128, false, 1, 2);
  // Sets a baseline of 1/2 and 2/2, so the put ratio is not zero and a reset by an unknown id
  // would be noticed.
  ComputeBarRatios(rows, 601);
  const double before = PutBarRatio(rows[0]);
  for (int id : {1, 0, 11, 606, 610, 999}) EXPECT_FALSE(ComputeBarRatios(rows, id)) << id;
  EXPECT_EQ(before, PutBarRatio(rows[0]));
}

TEST(ComboTQuote, ShowColumnIdsAndOffsetsForCallAndPutHeads) {
  struct Case {
    // The put offset is the call offset plus 349 in all these cases. The put id has no such single
    // step: it is the call id plus 40 up to call id 21, and plus 38 from 24 on.
    int field, callId, callOffset, putId, putOffset, size;
  } cases[] = {
      {0, 0, 0, 40, 349, 16},      {1, 1, 40, 41, 389, 32},     {2, 2, 80, 42, 429, 8},     {3, 3, 72, 43, 421, 8},
      {9, 9, 96, 49, 445, 8},      {10, 10, 104, 50, 453, 8},   {14, 14, 88, 54, 437, 8},   {18, 18, 208, 58, 557, 8},
      {21, 21, 216, 61, 565, 8},   {601, 24, 128, 62, 477, 8},  {605, 28, 160, 66, 509, 8}, {607, 30, 264, 68, 613, 8},
      {609, 32, 256, 70, 605, 8},  {616, 33, 224, 71, 573, 8},  {619, 36, 248, 74, 597, 8},
  };
  for (const Case& k : cases) {
    KRGRIDCTRL_HEAD h[2];
    // Only the field id is filled in; the mapping has to supply column id, offset and size itself.
    // Each side gets its own head because the id is overwritten in place.
    h[0].nId = h[1].nId = k.field;
    MapShowColumns(true, &h[0], 1);
    MapShowColumns(false, &h[1], 1);
    EXPECT_EQ(k.callId, h[0].nId) << k.field;
    EXPECT_EQ(k.callOffset, h[0].nOffset) << k.field;
    EXPECT_EQ(k.putId, h[1].nId) << k.field;
    EXPECT_EQ(k.putOffset, h[1].nOffset) << k.field;
    EXPECT_EQ(k.size, h[1].nSize) << k.field;
    // The reverse lookup leads from either side's column id back to the same field id, so code
    // holding a column id need not know which half it came from.
    EXPECT_EQ(k.field, FieldOfColumn(k.callId));
    EXPECT_EQ(k.field, FieldOfColumn(k.putId));
  }
  // Ids without a place in the row are left as they are.
  for (int id : {16, 606, 611, 9425}) {
    KRGRIDCTRL_HEAD h;
    h.nId = id;
    // The 7 is a marker: it would change if the mapping wrote an offset for an id it does not
    // know.
    h.nOffset = 7;
    MapShowColumns(false, &h, 1);
    EXPECT_EQ(id, h.nId);
    EXPECT_EQ(7, h.nOffset);
  }
}

TEST(ComboTQuote, DefaultAndShowSetHeads) {
  std::vector<KRGRIDCTRL_HEAD> call, middle, put;
  SetDefaultBoardColumns(call, middle, put);
  ASSERT_EQ(4u, call.size());
  ASSERT_EQ(5u, middle.size());
  ASSERT_EQ(4u, put.size());
  // The put side lists the call side's fields in reverse, so that both halves read outward from
  // the strike in the middle: call 9, 10, 18, 33 faces put 71, 58, 50, 49.
  const int callIds[] = {9, 10, 18, 33}, callOffs[] = {96, 104, 208, 224};
  const int putIds[] = {71, 58, 50, 49}, putOffs[] = {573, 557, 453, 445};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(callIds[i], call[i].nId);
    EXPECT_EQ(callOffs[i], call[i].nOffset);
    EXPECT_EQ(putIds[i], put[i].nId);
    EXPECT_EQ(putOffs[i], put[i].nOffset);
    EXPECT_EQ(60, put[i].nWidth);
    EXPECT_EQ(i == 2 ? 31007 : 31009, call[i].nType);
  }
  EXPECT_STREQ("溢价率", put[0].szTitle);
  EXPECT_STREQ("行权价", middle[2].szTitle);
  // Offset 308 lies in the strike block, which both halves share, so this head has no counterpart
  // 349 bytes further on.
  EXPECT_EQ(308, middle[2].nOffset);
  EXPECT_EQ(37, middle[2].nId);
  EXPECT_EQ(77, middle[0].nId);

  KR_SelfHelpShowSet rec;
  rec.nSetting1 = 1;  // mirrored
  rec.nNumber = 0;
  rec.nFirstCount = 2;
  rec.first[0].nId = 3;
  rec.first[1].nId = 601;
  rec.nSecondCount = 2;
  rec.second[0].nId = 3;
  rec.second[1].nId = 601;
  ShowSetBoardHeads(rec, call, put);
  EXPECT_EQ(3, call[0].nId);
  // Field ids from the saved set go through the same mapping as above: 601 becomes column 24 on
  // the call side and 62 on the put side.
  EXPECT_EQ(24, call[1].nId);
  ASSERT_EQ(2u, put.size());
  EXPECT_EQ(62, put[0].nId);  // reversed
  EXPECT_EQ(43, put[1].nId);
  // A stored size of 0 falls back to 15; the 18 set below is returned as it is.
  EXPECT_EQ(15, ShowSetFontSize(rec));
  rec.nSetting1 = 0;
  rec.nSecondCount = 0;
  // The count comes from a stored record and may exceed the array, so it has to be limited before
  // the heads are walked.
  rec.nFirstCount = 99;  // more than a side holds: 40
  rec.nNumber = 18;
  ShowSetBoardHeads(rec, call, put);
  EXPECT_EQ(40u, call.size());
  ASSERT_EQ(1u, put.size());
  // An empty side still gets one placeholder head, so neither list ends up without a column.
  EXPECT_EQ(kEmptyPutHeadId, put[0].nId);
  EXPECT_EQ(18, ShowSetFontSize(rec));
  // A head of the file with an id the row has no place for reads nothing, whatever offset it carries.
  rec.nFirstCount = 1;
  rec.first[0].nId = 606;
  // An offset far beyond the row. It has to be replaced by 0, together with the size, because a
  // grid that trusted it would read outside the row's memory.
  rec.first[0].nOffset = 100000;
  rec.first[0].nSize = 8;
  ShowSetBoardHeads(rec, call, put);
  EXPECT_EQ(606, call[0].nId);
  EXPECT_EQ(0, call[0].nOffset);
  EXPECT_EQ(0, call[0].nSize);
  rec.nFirstCount = 0;
  ShowSetBoardHeads(rec, call, put);
  ASSERT_EQ(1u, call.size());
  EXPECT_EQ(kEmptyCallHeadId, call[0].nId);
}

TEST(ComboTQuote, ColumnWidths) {
  // The middle block keeps 200 pixels and the rest is halved between the sides. For 600 each side
  // gets 200: three calls take 67, 67, 66, with the leftover pixels going to the first columns,
  // and four puts take 50 each. For 801 the halves are 300 and the odd pixel is dropped. The
  // result lists calls first, then puts; a zero width or a side without columns gives an empty
  // list.
  struct Case {
    int width, calls, puts;
    std::vector<int> widths;
  } cases[] = {
      {600, 3, 4, {67, 67, 66, 50, 50, 50, 50}},
      {801, 4, 4, {75, 75, 75, 75, 75, 75, 75, 75}},
      {150, 1, 2, {0, 0, 0}},  // narrower than the middle: never negative
      {0, 3, 3, {}},
      {600, 0, 3, {}},
  };
  for (const Case& k : cases) EXPECT_EQ(k.widths, SetBoardColumnWidths(k.width, k.calls, k.puts)) << k.width;
}

// Takes the four edges, not a width and height, so the expected boxes can be read as coordinates.
Box B(int l, int t, int r, int b) {
  Box x;
  x.left = l, x.top = t, x.right = r, x.bottom = b;
  return x;
}

TEST(ComboWindowRules, LayoutForClientSizes) {
  BuilderLayout o;
  EXPECT_FALSE(LayoutControls(B(0, 0, 0, 0), o));
  // For 1000 x 700: b is 694 and e is (694 - 28) / 3 = 222. The board ends at 28 + 222 = 250, the
  // leg grid at 28 + 444 - 28 = 444, and the tabs start at 28 + 444 + 2 = 474. The right-hand
  // boxes begin 6 past n, at 686. The order box has equal edges, so only its position is laid down
  // here, not its size.
  struct Case {
    int w, h;
    Box board, legGrid, tabs, trend, payoff, close, order, spin;
  } cases[] = {
      // t 28, b h-6, m 126, n w-320, e (b-t)/3.
      {1000, 700, B(126, 53, 680, 250), B(154, 250, 680, 444), B(127, 474, 680, 694), B(686, 28, 994, 250),
       B(686, 250, 994, 694), B(970, 8, 989, 23), B(580, 446, 580, 446), B(445, 446, 470, 472)},
      {1920, 1000, B(126, 53, 1600, 350), B(154, 350, 1600, 644), B(127, 674, 1600, 994), B(1606, 28, 1914, 350),
       B(1606, 350, 1914, 994), B(1890, 8, 1909, 23), B(1500, 646, 1500, 646), B(1365, 646, 1390, 672)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.w);
    ASSERT_TRUE(LayoutControls(B(0, 0, k.w, k.h), o));
    EXPECT_EQ(k.board, o.board);
    EXPECT_EQ(k.legGrid, o.legGrid);
    EXPECT_EQ(k.tabs, o.tabs);
    EXPECT_EQ(k.trend, o.trend);
    EXPECT_EQ(k.payoff, o.payoff);
    EXPECT_EQ(k.close, o.closeButton);
    EXPECT_EQ(k.order, o.orderButton);
    EXPECT_EQ(k.spin, o.copiesSpin);
    EXPECT_EQ(B(126, 28, k.w - 320, 53), o.callPutBand);
    // Kind buttons are likewise given as bare positions, 52 apart starting at 33, so index 10 lies
    // at 553.
    EXPECT_EQ(B(13, 33 + 52 * 10, 13, 33 + 52 * 10), o.kindButtons[10]);
    EXPECT_EQ(B(k.w - 320, 28, k.w - 314, k.h - 6), o.separators[2]);
    EXPECT_EQ(B(0, k.h - 6, k.w, k.h), o.separators[4]);
    EXPECT_EQ(o.kindTitle.right, o.legGrid.left);
  }
  // An offset client rectangle moves everything with it.
  ASSERT_TRUE(LayoutControls(B(10, 20, 1010, 720), o));
  EXPECT_EQ(B(136, 73, 690, 270), o.board);
  EXPECT_EQ(7045, kKindButtonOrder[10]);
}

// Prices are in ten-thousandths, so 25500 is 2.5500. The decimals argument affects only how the
// texts are written, not the stored value.
CKRDCM_struStockMarketData Snap(uint32_t last, uint32_t pre, int decimals, int64_t volume) {
  CKRDCM_struStockMarketData r;
  std::memset(&r, 0, sizeof r);
  r.nLastPrice = int32_t(last);
  r.nPreClose = int32_t(pre);
  r.nDecimals = decimals;
  r.nVolume = volume;
  return r;
}

TEST(ComboWindowRules, QuoteLine) {
  // A last price of 0 means no quote, so the whole line is dashes, volume included. With a
  // previous close of 0 the change is the full price but the percentage is a dash, as there is
  // nothing to divide by. Up: 500 / 25000 is 2.00%. Decimals of 0 fall back to three, where 2.4975
  // shows as 2.498 but the change of -0.0025 as -0.002. The long volume does not fit in 32 bits.
  struct Case {
    const char* what;
    CKRDCM_struStockMarketData row;
    const char *last, *change, *percent, *volume;
    uint32_t colour;
  } cases[] = {
      {"last 0", Snap(0, 25000, 3, 0), "-", "-", "-", "-", 0},
      {"previous close 0", Snap(25000, 0, 3, 7), "2.500", "2.500", "-", "7", kBoardRed},
      {"unchanged", Snap(25000, 25000, 3, 100), "2.500", "-", "-", "100", 0},
      {"up", Snap(25500, 25000, 3, 123456789012LL), "2.550", "0.050", "2.00%", "123456789012", kBoardRed},
      {"down, four decimals", Snap(24975, 25000, 4, 1), "2.4975", "-0.0025", "-0.10%", "1", kBoardGreen},
      {"decimals out of range", Snap(24975, 25000, 0, 1), "2.498", "-0.002", "-0.10%", "1", kBoardGreen},
  };
  for (const Case& k : cases) {
    const QuoteLine q = UnderlyingQuoteLine(k.row);
    EXPECT_EQ(k.last, q.last) << k.what;
    EXPECT_EQ(k.change, q.change) << k.what;
    EXPECT_EQ(k.percent, q.percent) << k.what;
    EXPECT_EQ(k.volume, q.volume) << k.what;
    EXPECT_EQ(k.colour, q.colour) << k.what;
  }
  // The payoff price is the last price plus 0.000005, and the tight tolerance makes that small
  // addition part of the contract.
  EXPECT_NEAR(2.550005, UnderlyingQuoteLine(Snap(25500, 25000, 3, 0)).payoffPrice, 1e-9);
}

TEST(ComboWindowRules, NearestStrikes) {
  const std::vector<int64_t> up{24000, 25000, 26000, 27000}, down{27000, 26000, 25000, 24000};
  // The results are indexes into the list as given, so the same price yields swapped-looking
  // answers for the two directions: 25500 has 26000 above it at index 2 ascending but index 1
  // descending. A side with no strike is -1.
  struct Case {
    const std::vector<int64_t>* v;
    bool ascending;
    int64_t price;
    int above, below;
  } cases[] = {
      {&up, true, 25500, 2, 1},   {&down, false, 25500, 1, 2},  // between two strikes
      {&up, true, 25000, 2, 0},   {&down, false, 25000, 1, 3},  // equal to a strike: that one is neither
      {&up, true, 10000, 0, -1},  {&up, true, 30000, -1, 3},    {&down, false, 30000, -1, 0},
  };
  for (const Case& k : cases) {
    const NearestStrikes s = FindNearestStrikes(*k.v, k.ascending, k.price);
    EXPECT_EQ(k.above, s.above) << k.price << " " << k.ascending;
    EXPECT_EQ(k.below, s.below) << k.price << " " << k.ascending;
  }
  EXPECT_EQ(-1, FindNearestStrikes({}, true, 1).above);
}

TEST(ComboWindowRules, DaysToExpiry) {
  // Counts calendar days: 16 left in December, 31, 28 and 24 make 99, and the leap day makes 28
  // February to 1 March two days. A passed expiry stops at 0 and does not go negative. An
  // impossible day, a zero date or a year of 1899 gives a dash.
  struct Case {
    int expiry, today;
    const char* text;
  } cases[] = {
      {20270324, 20270324, "0 天"}, {20270324, 20270325, "0 天"},  {20270324, 20261215, "99 天"},
      {20280301, 20280228, "2 天"}, {20270230, 20261215, "-"},    {0, 20261215, "-"},
      {18991231, 18991230, "-"},    {20270324, 0, "-"},
  };
  for (const Case& k : cases) EXPECT_EQ(k.text, DaysToExpiryText(k.expiry, k.today)) << k.expiry;
}

TEST(ComboWindowRules, StartUpChoices) {
  const std::vector<std::string> names{"300ETF", "50ETF", "50ETF2", "500ETF"};
  // The order of choice is the saved name, then "50ETF", then the first entry, and -1 for an empty
  // list. Names must match in full: "50ETF2" picks index 2, and the fallback passes over "300ETF"
  // to index 1.
  struct U {
    std::vector<std::string> listed;
    const char* saved;
    int at;
  } us[] = {
      {names, "500ETF", 3},           {names, nullptr, 1},  {names, "180ETF", 1},  // saved gone: "50ETF"
      {{"300ETF", "500ETF"}, nullptr, 0}, {{"300ETF", "500ETF"}, "科创50", 0},   {{}, "50ETF", -1},
      {names, "50ETF2", 2},
  };
  for (const U& k : us) EXPECT_EQ(k.at, ChooseUnderlying(k.listed, k.saved)) << (k.saved ? k.saved : "none");
  const std::vector<std::string> months{"2612", "2701", "2703"};
  EXPECT_EQ(2, ChooseMonth(months, "2703"));
  // A saved month that is no longer listed falls back to the first one; months have no preferred
  // name in between.
  EXPECT_EQ(0, ChooseMonth(months, "2609"));
  EXPECT_EQ(0, ChooseMonth(months, nullptr));
  EXPECT_EQ(-1, ChooseMonth({}, "2703"));
}

TEST(ComboWindowRules, SavedStateRecordBytes) {
  const KR_SelfHelpStrategySaveData r = SaveStateRecord("50ETF", "2703");
  // The record is 21 bytes: 16 for the name and 5 for the month, both zero padded. The month
  // therefore starts at byte 16 with no gap.
  unsigned char want[21] = {'5', '0', 'E', 'T', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '2', '7', '0', '3', 0};
  EXPECT_EQ(0, std::memcmp(want, &r, 21));
  EXPECT_EQ("50ETF", SavedUnderlying(r));
  EXPECT_EQ("2703", SavedMonth(r));
  // A long GBK name is cut at a whole character within 15 bytes; a long month within 4.
  const std::string gbk = "\xB1\xEA\xB5\xC4\xB1\xEA\xB5\xC4\xB1\xEA\xB5\xC4\xB1\xEA\xB5\xC4";  // 8 characters, 16 bytes
  const KR_SelfHelpStrategySaveData cut = SaveStateRecord("A" + gbk, "270399");
  // The leading A takes one byte, so seven two-byte characters fill exactly 15 and the eighth is
  // dropped whole. The sixteenth byte stays free for the terminator.
  EXPECT_EQ("A" + gbk.substr(0, 14), SavedUnderlying(cut));
  EXPECT_EQ("2703", SavedMonth(cut));
  const KR_SelfHelpStrategySaveData none = SaveStateRecord("", "");
  EXPECT_EQ(0, std::memcmp(std::string(21, '\0').data(), &none, 21));
  // A record read without any zero byte never reads past its fields.
  KR_SelfHelpStrategySaveData full;
  std::memset(&full, 'x', sizeof full);
  // Without a terminator the length is capped at the field size, 16 and 5. In particular the name
  // must not run on into the month that follows it.
  EXPECT_EQ(16u, SavedUnderlying(full).size());
  EXPECT_EQ(5u, SavedMonth(full).size());
}

TEST(ComboWindowRules, UnderlyingRequestItems) {
  const KRMD_struOptionBasicInfo r = Basic("1", "517332K7621N04680", "x", 'C', 25000);
  const CKRDCM_struStockMarketCode q = UnderlyingQuoteItem(r, 1);
  // The comparison covers all 60 bytes, so bytes outside the code, the name and byte 56 have to be
  // zero too; an item built on an uncleared struct would fail here.
  unsigned char want[60] = {};
  std::memcpy(want, "510050", 6);
  std::memcpy(want + 24, "50ETF", 5);
  want[56] = 1;
  EXPECT_EQ(0, std::memcmp(want, &q, 60));
  const KR_struStockTickQuery t = UnderlyingTickItem(r, 0);
  unsigned char tick[72] = {};
  std::memcpy(tick, "510050", 6);
  std::memcpy(tick + 24, "50ETF", 5);
  // The tick item keeps code and name at the same places, 0 and 24, but is 72 bytes long and
  // expects a 5 at byte 68, so the two items cannot share one layout.
  tick[68] = 5;
  EXPECT_EQ(0, std::memcmp(tick, &t, 72));
}

}  // namespace
