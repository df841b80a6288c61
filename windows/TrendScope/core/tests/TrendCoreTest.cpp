// The charts' arithmetic as tables of cases.
#include <gtest/gtest.h>

#include <cmath>

#include "KrTrendCore.h"

using namespace krtrend;

namespace {

// Tables of literal cases pin down the chart arithmetic: minute slots and day series, axes, cursor
// and time marks, tick series, tab layout and the texts of the quote panes. Row times are integers
// of hours, minutes, seconds and milliseconds, so 94510000 is 9:45:10. Row prices are
// ten-thousandths, and the expected doubles lie 0.0000005 above the plain quotient, so 1010
// becomes 0.1010005. This helper fills a minute row; an argument left out is 0, which the day
// builder takes as a value that is absent.
MinuteRow Row(int time, uint32_t last, int64_t cum, int64_t oi = 0, double amount = 0, uint32_t open = 0,
              uint32_t ref = 0) {
  MinuteRow r;
  r.time = time;
  r.lastPrice = last;
  r.cumVolume = cum;
  r.openInterest = oi;
  r.cumAmount = amount;
  r.openPrice = open;
  r.refPrice = ref;
  return r;
}

}  // namespace

// Slot 0 is kept for the opening point, so 9:30 is slot 1 and 9:45 is 45 - 30 + 1 = 16. The lunch
// break and 13:00 share slot 121, times from 15:00 on stay in slot 240, and times before 9:30 give
// -1.
TEST(TrendCore, MinuteSlotAcrossEverySessionBoundary) {
  const struct {
    int t, slot;
  } cases[] = {
      {91500000, -1},
      {92959999, -1},
      {93000000, 1},
      {93059999, 1},
      {95959999, 30},
      {100000000, 31},
      {105959999, 90},
      {110000000, 91},
      {112959999, 120},
      {113000000, 121},
      {114500000, 121},
      {125959999, 121},
      {130000000, 121},
      {130030000, 121},
      {130100000, 122},
      {135959999, 180},
      {140000000, 181},
      {145959999, 240},
      {150000000, 240},
      {150300000, 240},
      {94510000, 16},
      {94550000, 16},
      // malformed minutes stay inside their hour
      {97500000, 30},
      {109900000, 90},
      {139900000, 180},
      {149900000, 240},
  };
  for (const auto& c : cases) EXPECT_EQ(c.slot, MinuteSlot(c.t)) << c.t;
}

TEST(TrendCore, LastRecordOfAMinuteWinsAndGapsCarry) {
  MinuteRow rows[] = {
      Row(94510000, 1000, 10, 100, 5000), Row(94550000, 1010, 12, 101, 6000), Row(100000000, 1030, 20, 0, 9000),
      Row(114500000, 990, 30, 0, 0),      Row(130030000, 995, 35, 0, 0),
  };
  MinuteDay d;
  // 0.1 and 90 are the reference price and the open interest the chart already knows; they fill in
  // where the rows give none.
  BuildMinuteDay(rows, 5, 0.1, 90, MinuteRules{}, d);
  EXPECT_EQ(121, d.lastSlot);
  // Slot 16 gets 1000 at 9:45:10 and then 1010 at 9:45:50; the later record replaces the earlier
  // one.
  EXPECT_NEAR(0.1010005, d.price[16], 1e-9);
  EXPECT_EQ(12, d.cumVolume[16]);
  EXPECT_NEAR(0.1030005, d.price[31], 1e-9);
  // Slots 17..30 carry slot 16: same price, open interest, volume, amount and no minute volume.
  for (int j = 17; j <= 30; ++j) {
    EXPECT_NEAR(d.price[16], d.price[j], 1e-12);
    EXPECT_EQ(12, d.cumVolume[j]);
    EXPECT_EQ(0, d.minuteVolume[j]);
    EXPECT_EQ(101, d.openInterest[j]);
    EXPECT_DOUBLE_EQ(6000, d.cumAmount[j]);
  }
  // The cumulative volume went from 12 in the carried slots to 20, so the minute itself traded 8.
  EXPECT_EQ(8, d.minuteVolume[31]);
  EXPECT_EQ(101, d.openInterest[31]) << "an open interest of 0 carries the previous one";
  // The later of 11:45 and 13:00:30 wins slot 121.
  EXPECT_NEAR(0.0995005, d.price[121], 1e-9);
  EXPECT_EQ(35, d.cumVolume[121]);
  EXPECT_NEAR(0.0995005, d.lastPrice, 1e-9);
  EXPECT_EQ(0, d.price[122]) << "slots above the last stay empty";
  // Slots 1..15 before the first trade: price carried from the opening point (the reference).
  EXPECT_NEAR(0.1, d.price[1], 1e-12);
  // No row here has an opening price, so slot 0 takes the 90 passed in, not the first row's 100.
  EXPECT_EQ(90, d.openInterest[0]);
}

TEST(TrendCore, OpeningPointInsideAndOutsideTheCallAuction) {
  const struct {
    int time;
    uint32_t rowRef;
    double price0;
    int64_t vol0, oi0;
  } cases[] = {
      {92500000, 900, 0.1234005, 50, 77},  // call auction: the opening price and its volume
      {93100000, 900, 0.0900005, 0, 90},   // later: the row's reference, the chart's open interest
      {93100000, 0, 0.1, 0, 90},           // later, no reference in the row: the chart's
  };
  for (const auto& c : cases) {
    // The 9:10 row has no opening price and is passed over. The two later rows both have one; in
    // the auction case a volume of 50, not 60, shows that the first of them decides.
    MinuteRow rows[] = {Row(91000000, 0, 0), Row(c.time, 1300, 50, 77, 1e5, 1234, c.rowRef),
                        Row(c.time + 5000, 1250, 60, 78, 2e5, 1234, c.rowRef)};
    MinuteDay d;
    BuildMinuteDay(rows, 3, 0.1, 90, MinuteRules{}, d);
    EXPECT_NEAR(c.price0, d.price[0], 1e-9) << c.time << " ref " << c.rowRef;
    EXPECT_EQ(c.vol0, d.minuteVolume[0]) << c.time;
    EXPECT_EQ(c.vol0, d.cumVolume[0]) << c.time;
    EXPECT_EQ(c.oi0, d.openInterest[0]) << c.time;
  }
}

TEST(TrendCore, UnderlyingRowsInLotsWithCarriedVolume) {
  MinuteRules under;
  // A divisor of 100 scales volumes and amounts alike, while prices keep their own scale.
  under.divisor = 100;
  under.openNeedsVolume = true;
  // The first row opened without volume is not the opening point; the second is.
  MinuteRow rows[] = {Row(92000000, 0, 0, 0, 0, 30000), Row(92500000, 0, 2550, 0, 765000, 30010, 29900),
                      Row(93000000, 30050, 150 + 2550, 0, 1e6), Row(93100000, 0, 0, 0, 0),
                      Row(93200000, 30100, 420 + 2550, 0, 2e6)};
  MinuteDay d;
  BuildMinuteDay(rows, 5, 2.99, 0, under, d);
  // 30010 from the 9:25 row, not 30000 from the 9:20 row, whose volume is 0.
  EXPECT_NEAR(3.0010005, d.price[0], 1e-9);
  // 2550 / 100 is cut down to 25, and the amount 765000 / 100 gives 7650.
  EXPECT_EQ(25, d.cumVolume[0]);
  EXPECT_NEAR(7650, d.cumAmount[0], 1e-9);
  EXPECT_EQ(27, d.cumVolume[1]);
  // The 9:31 row has a cumulative volume of 0, so the 27 of the slot before is carried and the
  // minute's own volume is 0.
  EXPECT_EQ(27, d.cumVolume[2]);
  // 2970 / 100 is 29.7 and is cut to 29, which leaves 29 - 27 = 2 for the minute.
  EXPECT_EQ(29, d.cumVolume[3]);
  EXPECT_EQ(0, d.minuteVolume[2]);
  EXPECT_EQ(2, d.minuteVolume[3]);
  EXPECT_NEAR(d.price[1], d.price[2], 1e-12) << "a row without a price carries the price";
  EXPECT_NEAR(1e4, d.cumAmount[2], 1e-9);
  // The average is cumulative amount over cumulative volume over the unit: 20000 / 29 / 1.
  EXPECT_NEAR(AveragePrice(d, 3, 1), 2e4 / 29, 1e-9);
  EXPECT_NEAR(AveragePrice(d, 3, 0), d.price[3], 1e-12) << "no unit: the price";
}

TEST(TrendCore, EmptyInputLeavesAnEmptyDay) {
  MinuteDay d;
  // Stale values are planted first, so the test fails if the builder returns early without
  // resetting the day. The null pointer comes with a count of 3 on purpose.
  d.price[5] = 1;
  d.lastSlot = 5;
  BuildMinuteDay(nullptr, 3, 0.1, 0, MinuteRules{}, d);
  EXPECT_EQ(0, d.lastSlot);
  EXPECT_EQ(0, d.price[5]);
}

// In these cases a step between grid values goes up to the next one and gains 0.000002: 0.0023 at
// three decimals gives 0.003 + 0.000002. A step already on the grid is unchanged, one below a
// single grid unit becomes exactly that unit, and precision 2 uses the four-decimal grid.
TEST(TrendCore, StepNormalisation) {
  const struct {
    double in;
    int precision;
    double out;
  } cases[] = {
      {0.0023, 3, 0.003002}, {0.0005, 3, 0.001},   {0.003, 3, 0.003},      {0.00023, 4, 0.000302}, {0.00005, 4, 0.0001},
      {0.001, 4, 0.001},     {0.00005, 2, 0.0001}, {0.00123, 2, 0.001302}, {0.0012, 2, 0.0012},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.out, NormaliseStep(c.in, c.precision), 1e-9) << c.in;
}

TEST(TrendCore, CenteredAxisLabelsAndColours) {
  // Reference 0.1000, four decimals, ten rows, prices 0.0950 .. 0.1020.
  PriceAxis a = CenteredPriceAxis(PriceOf(950), PriceOf(1020), PriceOf(1000), 10, 4);
  // The extreme farther from the reference sets the scale: 0.0950 lies 0.0050 below it, and five
  // rows per half make 0.001 a row. 0.1020 is only 0.0020 above and needs less.
  EXPECT_NEAR(0.001, a.step, 1e-9);
  std::vector<AxisLabel> l = PriceLabels(a, 10, 4, LabelStyle::Option);
  // Ten rows are bounded by eleven lines, so there is one label more than rows.
  ASSERT_EQ(11u, l.size());
  const char* expect[] = {"0.1050", "0.1040", "0.1030", "0.1020", "0.1010", "0.1000",
                          "0.0990", "0.0980", "0.0970", "0.0960", "0.0950"};
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(expect[i], l[i].left) << i;
    EXPECT_EQ(i < 5 ? kRed : i == 5 ? kWhite : kAxisGreen, l[i].colour) << i;
  }
  EXPECT_EQ("0.00%", l[5].right);
  EXPECT_EQ("5.00%", l[0].right);
  // The right-hand percentage is a distance without sign: 0.0950 is 5% below the reference and
  // still reads 5.00%.
  EXPECT_EQ("5.00%", l[10].right);
  // Every price lies inside the range.
  EXPECT_LE(a.bottom, PriceOf(950) + 1e-9);
  EXPECT_GE(a.top, PriceOf(1020) - 1e-9);
}

TEST(TrendCore, AxisWithoutReferenceAndRowsAtOrBelowZero) {
  PriceAxis a = CenteredPriceAxis(0.05, 0.08, 0, 4, 3);
  EXPECT_NEAR(0.05, a.bottom, 1e-9);
  EXPECT_NEAR(a.top, a.ref, 1e-12) << "the reference becomes the top";
  std::vector<AxisLabel> l = PriceLabels(PriceAxis{0.05, 0.0, 0.0, 0.0}, 4, 3, LabelStyle::Option);
  // With a reference of 0 there is nothing to divide by, so the percentage falls back to zero.
  for (const auto& x : l) EXPECT_EQ("0.00%", x.right);
  // Rows at or below zero: the first shows the zero texts, later ones nothing.
  PriceAxis low{-0.002, 0.001, 0.002, 0.001};
  l = PriceLabels(low, 4, 3, LabelStyle::Option);
  EXPECT_EQ("0.002", l[0].left);
  // Going down from 0.002 by 0.001 gives 0.002, 0.001, 0, -0.001 and -0.002, so index 2 is the
  // first line at zero and index 3 is already blank.
  EXPECT_EQ("0.000", l[2].left);
  EXPECT_EQ("100.00%", l[2].right);
  EXPECT_EQ("", l[3].left);
  EXPECT_EQ("", l[3].right);
  l = PriceLabels(low, 4, 4, LabelStyle::Option);
  EXPECT_EQ("0.0000", l[2].left);
  l = PriceLabels(low, 4, 2, LabelStyle::ThreeWay);
  EXPECT_EQ("0.00", l[2].left);
  EXPECT_EQ("0.00", l[1].left) << "0.001 with two decimals";
  EXPECT_TRUE(PriceLabels(low, 1, 3, LabelStyle::Option).empty()) << "fewer than two rows: no labels";
}

TEST(TrendCore, VolumeAndOpenInterestAxes) {
  EXPECT_EQ(1, VolumeStep(0, 6));
  // The step is the integer quotient plus one: 100 / 6 + 1 = 17. Six such rows reach 102, so the
  // largest bar stays below the top.
  EXPECT_EQ(17, VolumeStep(100, 6));
  EXPECT_EQ(101, VolumeStep(100, 0)) << "no rows counts as one";
  // Six requested rows become four here, while three stay three below. The step is 400 / 4 + 1 =
  // 101 and the top 1000 + 4 * 101 = 1404, just above the maximum.
  IntAxis oi = OpenInterestAxis(1000, 1400, 6);
  EXPECT_EQ(4, oi.rows);
  EXPECT_EQ(101, oi.step);
  EXPECT_EQ(1404, oi.top);
  EXPECT_EQ(3, OpenInterestAxis(5, 5, 3).rows);
  EXPECT_EQ(1, OpenInterestAxis(5, 5, 3).step);
}

TEST(TrendCore, CursorColumnToTimeAndSlot) {
  // The opening column and 240 trading minutes share 1200 pixels, about 4.98 each, so column edges
  // fall between pixels. The cases probe the truncated pixel of an edge and the pixel before it.
  const double w = 1200 / 241.0;
  const struct {
    int u;
    const char* text;
    int slot;
  } cases[] = {
      {0, "09:25", 0},
      {(int)w, "09:30", 1},
      {(int)(31 * w) - 1, "09:59", 30},
      {(int)(31 * w), "10:00", 31},
      {(int)(91 * w), "11:00", 91},
      {(int)(121 * w) - 1, "11:29", 120},
      {(int)(121 * w), "13:00", 121},
      {(int)(181 * w), "14:00", 181},
      {(int)(241 * w) - 1, "14:59", 240},
      {(int)(241 * w), "15:00", 240},
      {5000, "15:00", 240},
  };
  // A cursor beyond the last column is held at slot 240 but reads 15:00, while the last pixel
  // inside that column reads 14:59.
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(c.slot, CursorSlot(c.u, w, &text)) << c.u;
    EXPECT_EQ(c.text, text) << c.u;
  }
}

TEST(TrendCore, TitleValues) {
  EXPECT_EQ("-", TitlePercent(0, 0.1));
  // An unchanged price shows a dash, the same as a missing one, not 0.00%.
  EXPECT_EQ("-", TitlePercent(0.1000005, 0.1000005));
  EXPECT_EQ("10.00%", TitlePercent(0.1100005, 0.1000005));
  EXPECT_EQ("-10.00%", TitlePercent(0.0900005, 0.1000005));
  EXPECT_EQ(kRed, TitleColour(0.11, 0.1));
  EXPECT_EQ(kWhite, TitleColour(0.1, 0.1));
  EXPECT_EQ(kAxisGreen, TitleColour(0.09, 0.1));
  // A missing price is white, although 0 is below the reference.
  EXPECT_EQ(kWhite, TitleColour(0, 0.1));
}

TEST(TrendCore, TickAppendSkipsEmptyPricesAndCarriesVolumes) {
  TickSeries s;
  // The fields are time, cumulative volume and price. The second row has no price and is dropped;
  // the last has a price but no volume and is kept.
  TickRow a[] = {
      {93000123, 50, 1000}, {93001000, 0, 0}, {93002000, 60, 1010}, {93003000, 60, 1020}, {93004000, 0, 1030}};
  s.Append(a, 5);
  ASSERT_EQ(4, s.Size());
  EXPECT_EQ(50, s.volume[0]) << "the first trade gets its whole cumulative volume";
  EXPECT_EQ(10, s.volume[1]);
  EXPECT_EQ(0, s.volume[2]) << "equal cumulative volumes: no volume";
  EXPECT_EQ(0, s.volume[3]) << "a cumulative volume of 0 takes the previous one";
  EXPECT_EQ(60, s.cumVolume[3]);
  // The series stores times without milliseconds: 93000123 becomes 93000.
  EXPECT_EQ(93000, s.time[0]);
  TickRow b[] = {{93010000, 70, 0}, {93011000, 75, 1060}};
  s.Append(b, 2);
  ASSERT_EQ(5, s.Size());
  // 75 - 60 = 15: the dropped record's 70 never became the base for the next difference.
  EXPECT_EQ(15, s.volume[4]) << "the skipped record's volume shows in the next accepted one";
  EXPECT_EQ(s.Size(), (int)s.volume.size());
  // Clearing must also forget the last cumulative volume; otherwise the next trade would show 500
  // - 75 = 425 instead of 500.
  s.Clear();
  TickRow c[] = {{94000000, 500, 1000}};
  s.Append(c, 1);
  EXPECT_EQ(500, s.volume[0]);
}

// Zooming one way doubles the number of trades shown up to 400, the other way halves it down to
// 25. From 300, doubling would give 600, so the limit applies.
TEST(TrendCore, ZoomSequenceBothWays) {
  const int up[] = {200, 400, 400};
  int n = 200;
  for (int i = 1; i < 3; ++i) EXPECT_EQ(up[i], n = ZoomShown(n, true));
  const int down[] = {100, 50, 25, 25};
  n = 200;
  for (int v : down) EXPECT_EQ(v, n = ZoomShown(n, false));
  EXPECT_EQ(398, ZoomShown(199, true));
  EXPECT_EQ(400, ZoomShown(300, true));
  EXPECT_EQ(0, VisibleStart(150, 200));
  // The view ends at the newest trade: 20000 - 200 = 19800. With fewer trades than the view holds,
  // it starts at 0.
  EXPECT_EQ(19800, VisibleStart(20000, 200));
}

TEST(TrendCore, TimeMarksEveryTenMinutesWithSpacing) {
  std::vector<int> t = {93958, 94001, 94030, 95005};
  // Index 1 is the first trade of 9:40 and index 3 the first shown of 9:50; index 2 is still in
  // 9:40 and gets no mark. At 100 pixels a trade the two marks stand 200 apart.
  EXPECT_EQ((std::vector<int>{1, 3}), TimeMarks(t, 0, 4, 100.0));
  // Two boundaries closer than 70 pixels: only the first.
  EXPECT_EQ((std::vector<int>{1}), TimeMarks(t, 0, 4, 20.0));
  // The window starts inside a minute: its first shown trade may carry the mark.
  EXPECT_EQ((std::vector<int>{2, 3}), TimeMarks(t, 2, 4, 100.0));
  EXPECT_TRUE(TimeMarks({93958, 93959}, 0, 2, 100.0).empty());
}

TEST(TrendCore, TabRectanglesForEveryPlacementAndCoverMode) {
  const Rect client{0, 0, 300, 200};
  const std::vector<int> w = {40, 30};
  TabLayout L = LayoutTabs(kTabBottom, client, client, w, 0);
  EXPECT_EQ((Rect{0, 172, 300, 199}), L.band);
  // Right edges are inclusive here: a width of 40 from 50 ends at 89, and the next tab starts at
  // 90.
  EXPECT_EQ((Rect{50, 172, 89, 199}), L.tabs[0]);
  EXPECT_EQ((Rect{90, 172, 119, 199}), L.tabs[1]);
  EXPECT_EQ((Rect{0, 0, 300, 172}), L.pages[1]);
  L = LayoutTabs(kTabBottomLeft, client, client, w, 0);
  EXPECT_EQ((Rect{3, 172, 42, 199}), L.tabs[0]);
  L = LayoutTabs(kTabTop, client, client, w, 0);
  EXPECT_EQ((Rect{0, 1, 300, 28}), L.band);
  // Tabs at the top are laid out from the right edge, so the first tab is the rightmost and the
  // second ends one pixel before it.
  EXPECT_EQ((Rect{257, 1, 296, 28}), L.tabs[0]);
  EXPECT_EQ((Rect{227, 1, 256, 28}), L.tabs[1]);
  EXPECT_EQ((Rect{0, 30, 300, 200}), L.pages[0]);
  // Cover modes accumulate tab after tab.
  const struct {
    int mode;
    Rect p0, p1;
  } covers[] = {
      {0, {0, 30, 300, 200}, {0, 30, 300, 200}},
      {1, {0, 8, 300, 214}, {0, -6, 300, 228}},
      {2, {0, 8, 300, 214}, {0, 8, 300, 228}},
      {3, {0, 30, 300, 220}, {0, 30, 300, 240}},
  };
  // In mode 1 the bottom goes 200, 214, 228 and the top 30, 8, -6. Each page starts from the
  // rectangle left by the one before, so the order of the tabs matters.
  for (const auto& c : covers) {
    L = LayoutTabs(kTabTop, client, client, w, c.mode);
    EXPECT_EQ(c.p0, L.pages[0]) << c.mode;
    EXPECT_EQ(c.p1, L.pages[1]) << c.mode;
  }
  // A band narrower than the natural widths: equal shares from the band's left edge.
  L = LayoutTabs(kTabTop, {0, 0, 50, 100}, {0, 0, 50, 100}, w, 0);
  // The natural widths need 70 pixels and only 50 are there, so each of the two tabs gets 25.
  EXPECT_EQ((Rect{0, 1, 24, 28}), L.tabs[0]);
  EXPECT_EQ((Rect{25, 1, 49, 28}), L.tabs[1]);
  EXPECT_TRUE(LayoutTabs(kTabTop, client, client, {}, 0).tabs.empty());
  // The two style values differ only in the 2 bit, which is what turns top placement into bottom
  // placement.
  EXPECT_EQ(kTabTop, TabFlags(0x50000000));
  EXPECT_EQ(kTabBottom, TabFlags(0x50000002));
}

// A price of 0 means no quote: it shows a dash in white, even with a reference above it. Falling
// prices use kGreen here, whereas axis and title expect kAxisGreen.
TEST(TrendCore, OrderBookTexts) {
  const struct {
    uint32_t p, ref;
    int precision;
    const char* text;
    uint32_t colour;
  } prices[] = {
      {1234, 1200, 3, "0.123", kRed},
      {1234, 1300, 2, "0.12", kGreen},
      {1234, 1234, 4, "0.1234", kWhite},
      {0, 1200, 3, "-", kWhite},
  };
  for (const auto& c : prices) {
    Cell x = BookPrice(c.p, c.ref, c.precision);
    EXPECT_EQ(c.text, x.text);
    EXPECT_EQ(c.colour, x.colour);
  }
  // With the flag set the volume is shown in hundreds, so 1250 reads 12.
  EXPECT_EQ("12", BookVolume(1250, true).text);
  EXPECT_EQ("1250", BookVolume(1250, false).text);
  EXPECT_EQ("-", BookVolume(0, false).text);
}

TEST(TrendCore, QuoteBlockRowsInBothModes) {
  QuoteValues q;
  q.last = 0;
  q.ref = 1000;
  // The change is derived from the values as they stand, so SetChange has to run after every edit
  // and before QuoteRows; the test repeats that order for each variant.
  SetChange(q);
  std::vector<QuoteRow> r = QuoteRows(q);
  ASSERT_EQ(8u, r.size());
  EXPECT_EQ("-", r[0].left.text);
  EXPECT_EQ(kWhite, r[0].left.colour);
  EXPECT_EQ("-", r[1].left.text);
  EXPECT_EQ("-", r[2].left.text);
  q.last = 1100;
  q.settle = 1050;
  q.volume = 12345;
  q.amount = 987654.0;
  q.openInterest = 500;
  q.refOpenInterest = 520;
  SetChange(q);
  r = QuoteRows(q);
  EXPECT_EQ("0.110", r[0].left.text);
  EXPECT_EQ(kRed, r[0].left.colour);
  // 1100 - 1000 = 100 ten-thousandths is 0.010, or 10% of the reference.
  EXPECT_EQ("0.010", r[1].left.text);
  EXPECT_EQ("10.00%", r[2].left.text);
  EXPECT_EQ("0.105", r[3].left.text);
  EXPECT_EQ("12345", r[4].left.text);
  // The amount is shown in ten thousands: 987654 / 10000 is rounded to 98.77.
  EXPECT_EQ("98.77", r[4].right.text);
  EXPECT_STREQ("持仓", r[5].leftLabel);
  // The change in open interest keeps its sign: 500 - 520 = -20.
  EXPECT_EQ("-20", r[5].right.text);
  q.ref = 0;
  SetChange(q);
  EXPECT_EQ("-", QuoteRows(q)[2].left.text) << "no reference: no percent";
  q.stockMode = true;
  q.ref = 1000;
  q.volume = 123456789;
  q.amount = 2.5e9;
  SetChange(q);
  r = QuoteRows(q);
  ASSERT_EQ(7u, r.size()) << "stock mode has no open-interest row";
  // Stock mode first turns the volume into hundreds and then into ten thousands: 123456789 / 100 /
  // 10000 is about 123.46. The amount is divided by 100 million, which gives 25.00.
  EXPECT_EQ("123.46万", r[4].left.text);
  EXPECT_EQ("25.00亿", r[4].right.text);
  EXPECT_STREQ("涨停", r[5].leftLabel);
}

// The first field picks the table, and the same letter can read differently in each: 'C' is the
// call auction in one and the closing call auction in the other. The second character matters in
// the second table, where 'T' means trading with '0', suspended all day with '1' and nothing with
// '2'.
TEST(TrendCore, StateTextsOfBothTables) {
  const struct {
    int second;
    char c1, c2;
    int suspended;
    const char* text;
  } cases[] = {
      {0, 'B', ' ', 0, "休市"},
      {0, 'C', ' ', 0, "集合竞价"},
      {0, 'E', ' ', 0, "闭市"},
      {0, 'P', ' ', 0, "临时停牌"},
      {0, 'S', ' ', 0, "开市前"},
      {0, 'T', ' ', 0, "连续交易"},
      {0, 'U', ' ', 0, "收盘集合竞价"},
      {0, 'V', ' ', 0, "波动性中断"},
      {0, 'X', ' ', 1, ""},
      {1, 'T', '0', 1, "停牌"},
      {1, '0', '0', 0, "开盘集合竞价"},
      {1, 'A', '0', 0, "盘后交易"},
      {1, 'B', '0', 0, "休市"},
      {1, 'C', '0', 0, "收盘集合竞价"},
      {1, 'E', '0', 0, "闭市"},
      {1, 'H', '0', 0, "临时停牌"},
      {1, 'S', '0', 0, "开始前"},
      {1, 'T', '0', 0, "连续竞价"},
      {1, 'T', '1', 0, "全天停牌"},
      {1, 'Z', '0', 0, ""},
      {1, 'T', '2', 0, ""},
  };
  // The suspended flag overrides the trading text in the second table, while the first table still
  // gives an empty text for 'X'. Unknown codes give an empty text rather than an error.
  for (const auto& c : cases) EXPECT_EQ(c.text, StateText(c.second, c.c1, c.c2, c.suspended)) << c.c1 << c.c2;
  EXPECT_EQ("12天", DaysText(12));
  EXPECT_EQ("到期日", DaysText(0));
  // -1 is also what DaysTo returns for an unusable date, so such a date shows no text.
  EXPECT_EQ("", DaysText(-1));
}

TEST(TrendCore, IndicatorRows) {
  IndicatorValues v;
  std::vector<IndicatorRow> r = IndicatorRows(v);
  ASSERT_EQ(13u, r.size());
  for (int i = 0; i < 13; ++i) {
    // Row 2 is the moneyness, where unknown is blank instead of a dash; default values must
    // therefore not pass for at the money.
    if (i == 2)
      EXPECT_EQ("", r[i].value.text);
    else
      EXPECT_EQ("-", r[i].value.text) << i;
  }
  // Nine bytes: eight digits and the terminating zero.
  memcpy(v.code, "10000001", 9);
  v.moneyness = -1;
  // Larger than 32 bits can hold, so a narrowing anywhere on the way to the text would show up.
  v.volume = 5000000000LL;
  v.delta = 0.00004;
  // Below the size that counts as a value, so it shows a dash, whereas the delta of 0.00004 above
  // still counts and prints as 0.0000.
  v.gamma = 0.0000005;
  v.intrinsic = 0.0123;
  r = IndicatorRows(v);
  EXPECT_EQ("10000001", r[0].value.text);
  EXPECT_EQ("虚值", r[2].value.text);
  EXPECT_EQ(kRed, r[3].value.colour);
  EXPECT_EQ(34, r[3].labelIndent);
  EXPECT_EQ(2, r[5].labelIndent);
  EXPECT_EQ("0.0123", r[3].value.text);
  EXPECT_EQ("5000000000", r[5].value.text) << "the whole 64-bit volume";
  EXPECT_EQ("0.0000", r[6].value.text) << "rounds to zero but is shown";
  EXPECT_EQ("-", r[7].value.text);
}
