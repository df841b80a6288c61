// The builder's charts as data: the trend chart's slots, content, axes, labels, grid and pixels; the payoff
// graphic's drawn-point list, scales, regions, marks, axis labels and summary.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrComboChartRules.h"

using namespace krbuilder;

namespace {

// ---- trend chart --------------------------------------------------------------------------------------------

KRMD_struStockMinute Tick(int time, uint32_t ref, uint32_t open, uint32_t last, int64_t cum) {
  // Times are packed as HHMMSSmmm, so 93030000 is 9:30:30.000. Prices are integers in 1/10000, so
  // 25000 stands for 2.5. The volume is the running total of the day, not that of one tick; the
  // minute volumes expected below are differences of these totals.
  KRMD_struStockMinute r;
  std::memset(&r, 0, sizeof r);
  r.nTime = time;
  r.nRefPrice = ref;
  r.nOpenPrice = open;
  r.nLastPrice = last;
  r.iTotalVolume = cum;
  return r;
}

// The half-unit term is part of the expected value: 25000 gives 2.5000005, and EXPECT_DOUBLE_EQ
// would fail against a plain 2.5.
double Yuan(uint32_t p) { return p / 10000.0 + 0.0000005; }

// Slot 1 is the 9:30 minute and 11:29 is slot 120. Everything from 11:30 up to 13:00:59 shares
// slot 121, so 13:01 continues with 122 and 14:59 reaches 240. Later times stay at 240 and cannot
// run past the last slot.
TEST(ComboTrendChart, TickTimesLandInTheirMinuteAcrossEverySessionBoundary) {
  struct {
    int time, slot;
  } cases[] = {
      {91500000, -1}, {92959999, -1},  // auction and before 9:30: no slot
      {93000000, 1},  {93059999, 1},   {95900000, 30},  {100000000, 31}, {112959999, 120},
      {113000000, 121}, {120000000, 121}, {130000000, 121},  // the midday break up to and including 13:00
      {130059999, 121}, {130100000, 122},                  // 13:01
      {145900000, 240}, {150000000, 240}, {153000000, 240},  // 14:59, 15:00 and later
  };
  for (const auto& c : cases) EXPECT_EQ(c.slot, TrendSlotOf(c.time)) << c.time;
}

// In the first case the auction record fills slot 0 with the opening price and volume 1000. The
// two 9:30 ticks share slot 1: the later price wins, and the volume is 1800 - 1000 = 800. Slots 2
// and 3 carry 2.53 forward with no volume, and 9:33 lands in slot 4 with 2500 - 1800 = 700.
TEST(ComboTrendChart, ContentTakesTheReferenceLaterTicksAndFillsGaps) {
  struct Case {
    const char* what;
    std::vector<KRMD_struStockMinute> rows;
    double reference, slot0;
    int64_t volume0;
    int slotCount;
    std::vector<double> prices;      // slots 1..
    std::vector<int64_t> minutes;    // minute volumes of slots 1..
  } cases[] = {
      {"auction record, two ticks of one minute, a gap of two minutes",
       {Tick(91500000, 25000, 25100, 25100, 1000), Tick(93000000, 25000, 25100, 25200, 1500),
        Tick(93030000, 25000, 25100, 25300, 1800), Tick(93300000, 25000, 25100, 25000, 2500)},
       Yuan(25000), Yuan(25100), 1000, 4,
       {Yuan(25300), Yuan(25300), Yuan(25300), Yuan(25000)},
       {800, 0, 0, 700}},
      {"opening after the auction: slot 0 is the previous close, no volume",
       {Tick(93000000, 25000, 25100, 25100, 300), Tick(93100000, 25000, 25100, 25200, 500)},
       Yuan(25000), Yuan(25000), 0, 2, {Yuan(25100), Yuan(25200)}, {300, 200}},
      {"no opening price anywhere: the first record's previous close",
       {Tick(92000000, 24000, 0, 0, 0), Tick(93000000, 24100, 0, 24100, 100)},
       Yuan(24000), Yuan(24000), 0, 1, {Yuan(24100)}, {100}},
      {"the first record with an opening price sets the reference",
       {Tick(93000000, 24000, 0, 24100, 100), Tick(93100000, 25000, 25100, 25100, 300)},
       Yuan(25000), Yuan(25000), 0, 2, {Yuan(24100), Yuan(25100)}, {100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrendContent t;
    BuildTrendContent(c.rows.data(), (int)c.rows.size(), t);
    EXPECT_DOUBLE_EQ(c.reference, t.reference);
    EXPECT_DOUBLE_EQ(c.slot0, t.price[0]);
    EXPECT_EQ(c.volume0, t.minuteVolume[0]);
    EXPECT_EQ(c.volume0, t.cumVolume[0]);
    ASSERT_EQ(c.slotCount, t.slotCount);
    for (size_t i = 0; i < c.prices.size(); ++i) {
      EXPECT_DOUBLE_EQ(c.prices[i], t.price[i + 1]) << "slot " << i + 1;
      EXPECT_EQ(c.minutes[i], t.minuteVolume[i + 1]) << "slot " << i + 1;
    }
    EXPECT_EQ(0, t.price[c.slotCount + 1]) << "nothing beyond the last slot";
  }
  // No records: the content is emptied.
  TrendContent t;
  const KRMD_struStockMinute one = Tick(93000000, 25000, 25100, 25100, 10);
  // The content is filled with one slot first, so that the next call has something to clear.
  BuildTrendContent(&one, 1, t);
  ASSERT_EQ(1, t.slotCount);
  // A null array counts as no records whatever the count says, and the prices of the earlier call
  // must not survive in the reused object.
  BuildTrendContent(nullptr, 3, t);
  EXPECT_EQ(0, t.slotCount);
  EXPECT_EQ(0, t.price[0]);
  EXPECT_EQ(0, t.price[1]);
}

// The first price belongs to slot 0, so three prices make a slot count of 2. At least one price is
// needed, since an empty list would give -1. Minute volumes are indexed from slot 0 too and may be
// shorter than the prices; cumulative volumes are not filled in.
TrendContent Content(double reference, const std::vector<double>& prices, const std::vector<int64_t>& minutes = {}) {
  TrendContent c;
  c.reference = reference;
  for (size_t i = 0; i < prices.size(); ++i) c.price[i] = prices[i];
  for (size_t i = 0; i < minutes.size(); ++i) c.minuteVolume[i] = minutes[i];
  c.slotCount = (int)prices.size() - 1;
  return c;
}

// The price axis has four steps from bottom to top. With a reference it is centred on it: prices
// 2.49 to 2.7 around 2.5 give 2.5 plus and minus 0.202008. The step does not fall below 0.001, so
// an empty or flat day still has a usable scale. The volume step is half the largest minute
// volume, rounded down, plus one: 7 gives 4 and a top of 8, and no volume gives 1 and 2.
TEST(ComboTrendChart, AxesOfNarrowWideLopsidedAndEmptyDays) {
  struct {
    const char* what;
    TrendContent content;
    double min, step, max;
    int64_t volumeStep, volumeTop;
  } cases[] = {
      {"empty content", TrendContent(), 0, 0.001, 0.004, 1, 2},
      {"narrow range, no reference: the floor step", Content(0, {2.5, 2.501, 2.5005}, {0, 7, 3}), 2.5, 0.001, 2.504, 4, 8},
      {"narrow range around the reference: widened to stay centred", Content(2.5, {2.5, 2.501, 2.5005}), 2.496, 0.002,
       2.504, 1, 2},
      {"wide range", Content(2.5, {2.5, 3.0, 2.0}, {0, 100, 41}), 2.0, 0.25, 3.0, 51, 102},
      {"far above and little below: symmetric downward", Content(2.5, {2.5, 2.7, 2.49}), 2.297992, 0.101004, 2.702008, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TrendAxes a = TrendAxesOf(c.content);
    EXPECT_NEAR(c.min, a.priceMin, 1e-9);
    EXPECT_NEAR(c.step, a.priceStep, 1e-9);
    EXPECT_NEAR(c.max, a.priceMax, 1e-9);
    EXPECT_EQ(0, a.volumeBase);
    EXPECT_EQ(c.volumeStep, a.volumeStep);
    EXPECT_EQ(c.volumeTop, a.volumeTop);
  }
}

// The plot leaves 50 pixels at the left and right and 20 at the bottom. What the six rows cannot
// share evenly is taken off the top: 280 / 6 is 46, six rows take 276, so the plot starts at y 4.
// Four rows go to prices and two to volume, which puts the border at 4 + 4 * 46 = 188.
TEST(ComboTrendChart, LayoutKeepsSixWholeRows) {
  struct {
    Box client;
    Box plot;
    int row, priceBottom;
  } cases[] = {
      {{0, 0, 600, 300}, {50, 4, 550, 280}, 46, 188},
      {{10, 20, 410, 222}, {60, 22, 360, 202}, 30, 142},
      {{0, 0, 90, 10}, {50, -10, 40, -10}, 0, -10},  // smaller than its margins: an empty plot
  };
  for (const auto& c : cases) {
    const TrendLayout L = LayoutTrend(c.client);
    EXPECT_EQ(c.plot, L.plot);
    EXPECT_EQ(c.row, L.rowHeight);
    EXPECT_EQ(6 * L.rowHeight, L.plot.Height());
    EXPECT_EQ(c.priceBottom, L.priceArea.bottom);
    EXPECT_EQ((Box{c.plot.left, c.priceBottom, c.plot.right, c.plot.bottom}), L.volumeArea);
    // Slots 0 to 240 make 241 columns across the plot.
    EXPECT_DOUBLE_EQ((c.plot.right - c.plot.left) / 241.0, L.slotWidth);
  }
}

// With rows 1.4, 0.9, 0.4, -0.1 and -0.6, the first negative one reads "0.000" and "-100%" and the
// one below it is blank. Without a reference there is nothing to divide by, so the changes stay at
// "0.00%" on negative rows as well.
TEST(ComboTrendChart, LabelTextsColoursAndTheNegativeValueRule) {
  const TrendLayout L = LayoutTrend({0, 0, 600, 300});
  struct Case {
    const char* what;
    TrendAxes axes;
    double reference;
    int decimals;
    const char* prices[5];
    const char* changes[5];
  } cases[] = {
      {"empty content", TrendAxesOf(TrendContent()), 0, 3, {"0.004", "0.003", "0.002", "0.001", "0.000"},
       {"0.00%", "0.00%", "0.00%", "0.00%", "0.00%"}},
      {"reference on the middle row", TrendAxesOf(Content(2.5, {2.5, 2.7, 2.49})), 2.5, 3,
       {"2.702", "2.601", "2.500", "2.399", "2.298"}, {"+8.08%", "+4.04%", "+0.00%", "-4.04%", "-8.08%"}},
      {"negative rows: once, then empty", {0, 0, 0, -0.6, 0.5, 1.4}, 0.5, 3, {"1.400", "0.900", "0.400", "0.000", ""},
       {"+180.00%", "+80.00%", "-20.00%", "-100%", ""}},
      {"negative rows without a reference", {0, 0, 0, -0.6, 0.5, 1.4}, 0, 4, {"1.4000", "0.9000", "0.4000", "0.0000", ""},
       {"0.00%", "0.00%", "0.00%", "0.00%", "0.00%"}},
  };
  // Colour follows the row's position, not the sign of the change: the middle row keeps colour 0
  // even where it reads "-20.00%", and the outer rows are coloured even without a reference.
  const uint32_t colours[5] = {kChartRise, kChartRise, 0, kChartFall, kChartFall};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ChartText> t = TrendLabels(c.axes, c.reference, L, c.decimals);
    // The order is fixed: two volume labels, then a price and a change for each of the five rows
    // from the top down. That is why row i is found at 2 + 2 * i and 3 + 2 * i.
    ASSERT_EQ(12u, t.size());
    for (int i = 0; i < 5; ++i) {
      const ChartText& price = t[2 + 2 * i];
      const ChartText& change = t[3 + 2 * i];
      EXPECT_EQ(c.prices[i], price.text) << i;
      EXPECT_EQ(c.changes[i], change.text) << i;
      EXPECT_EQ(colours[i], price.colour);
      EXPECT_EQ(colours[i], change.colour);
      const float y = (float)(L.priceArea.top + i * L.rowHeight);
      EXPECT_EQ(y - 5, price.top);
      EXPECT_EQ((float)(L.priceArea.left - 5), price.right);
      EXPECT_EQ(kAlignRight, price.hAlign);
      EXPECT_EQ((float)(L.priceArea.right + 5), change.left);
      EXPECT_EQ(kAlignLeft, change.hAlign);
    }
  }
  // The volume label, on both sides of the volume area's middle line.
  const std::vector<ChartText> t = TrendLabels(TrendAxesOf(Content(2.5, {2.5, 2.6}, {0, 999})), 2.5, L);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ("500", t[k].text);
    EXPECT_EQ(kTrendVolumeColour, t[k].colour);
    EXPECT_EQ(kFontArial14, t[k].font);
    EXPECT_EQ((float)(L.volumeArea.top + L.rowHeight - 10), t[k].top);
  }
  EXPECT_EQ((float)(L.plot.left - 2), t[0].right);
  EXPECT_EQ((float)(L.plot.right + 2), t[1].left);
}

TEST(ComboTrendChart, GridAndTimeLabelsOnTheQuarterSteps) {
  const TrendLayout L = LayoutTrend({0, 0, 600, 300});  // plot 50..550, e = int((500 - 500/241) / 4) = 124
  const std::vector<ChartLine> g = TrendGrid(L);
  ASSERT_EQ(13u, g.size());
  int wide = 0;
  for (int k = 4; k < 10; ++k) {
    EXPECT_EQ(L.plot.bottom - (k - 4) * L.rowHeight, g[k].y1);
    wide += g[k].pen == kPenSolid2;
  }
  EXPECT_EQ(2, wide);
  EXPECT_EQ(kPenSolid2, g[4 + 2].pen) << "the border of volume and price";
  EXPECT_EQ(kPenSolid2, g[4 + 4].pen) << "the price area's middle";
  // The verticals stand at one, two and three times 124 from the left edge 50. The dotted ones are
  // two pixels further right (176 and 424), the solid middle one is not (298).
  EXPECT_EQ(176, g[10].x1);
  EXPECT_EQ(kPenDotted, g[10].pen);
  EXPECT_EQ(298, g[11].x1);
  EXPECT_EQ(kPenSolid1, g[11].pen);
  EXPECT_EQ(424, g[12].x1);
  EXPECT_EQ(kPenDotted, g[12].pen);
  const std::vector<ChartText> t = TrendTimeLabels(L);
  // The midday break occupies a single slot, so the middle label reads 11:30 and the next quarter
  // is already 14:00.
  const char* texts[5] = {"9:30", "10:30", "11:30", "14:00", "15:00"};
  const int xs[5] = {50, 174, 298, 422, 546};
  ASSERT_EQ(5u, t.size());
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(texts[k], t[k].text);
    EXPECT_EQ((float)(xs[k] - 15), t[k].left);
    EXPECT_EQ((float)(xs[k] + 30), t[k].right);
    EXPECT_EQ((float)L.plot.bottom, t[k].top);
    EXPECT_EQ(kTrendTimeColour, t[k].colour);
  }
}

TEST(ComboTrendChart, PriceLineAndVolumeBarPixels) {
  // A plot whose top is at y 0: a pixel at the axis maximum has y 0 and starts no segment.
  const TrendLayout top0 = LayoutTrend({0, -2, 600, 302});
  ASSERT_EQ(0, top0.priceArea.top);
  // Slot 1 holds the highest price, so its pixel falls exactly on the top edge of the price area.
  // Slot 2 comes after it to show whether a segment leaves that point.
  TrendContent c = Content(2.5, {2.5, 2.6, 2.55}, {0, 10, 0});
  TrendAxes a = TrendAxesOf(c);  // 2.4 .. 2.6
  ASSERT_NEAR(2.6, a.priceMax, 1e-9);
  std::vector<ChartLine> line = TrendPriceLine(c, a, top0);
  ASSERT_EQ(1u, line.size()) << "slot 1 sits on y 0: no segment from it";
  EXPECT_EQ(50, line[0].x1);
  EXPECT_NEAR(top0.priceArea.bottom - top0.priceArea.Height() / 2, line[0].y1, 1) << "the reference on the middle line";
  EXPECT_EQ((int)(top0.slotWidth + 50), line[0].x2);
  EXPECT_EQ(0, line[0].y2);

  const TrendLayout L = LayoutTrend({0, 0, 600, 300});  // volume area 188..280
  line = TrendPriceLine(c, a, L);
  // The same content in a plot starting at y 4 has no pixel at y 0, so both segments are drawn.
  EXPECT_EQ(2u, line.size());
  EXPECT_TRUE(TrendPriceLine(TrendContent(), TrendAxesOf(TrendContent()), L).empty()) << "slot count 0";

  c = Content(2.5, {2.5, 2.6, 2.6, 2.6}, {0, 1000, 0, 1});
  a = TrendAxesOf(c);  // step 501, top 1002
  const std::vector<ChartLine> bars = TrendVolumeBars(c, a, L);
  // Slot 2 has no volume and gets no bar. The volume area is 92 pixels high for 1002, so 1000
  // makes 91 pixels, while a volume of 1 rounds down to 0 and is raised to one pixel to stay
  // visible.
  ASSERT_EQ(2u, bars.size()) << "only minutes with volume";
  EXPECT_EQ((int)(L.slotWidth + 50), bars[0].x1);
  EXPECT_EQ(280, bars[0].y1);
  EXPECT_EQ(280 - (int)(1000 * (92 / 1002.0)), bars[0].y2);
  EXPECT_EQ(279, bars[1].y2) << "at least one pixel";
}

// ---- payoff graphic -----------------------------------------------------------------------------------------

std::vector<KR_struPolicyPoint> Curve(const std::vector<std::pair<double, double>>& pts) {
  std::vector<KR_struPolicyPoint> out;
  for (const auto& p : pts) {
    KR_struPolicyPoint q;
    std::memset(&q, 0, sizeof q);
    q.dPrice = p.first;
    q.dProfit = p.second;
    out.push_back(q);
  }
  return out;
}

// The payoff tests share this layout through Figure, and their literal pixels, such as 165 for the
// zero line and 359 for the right end, depend on it. The side of 310 is the width 400 less 50 at
// the left and 40 at the right.
const PayoffLayout kLayout = LayoutPayoff({0, 0, 400, 700});  // plot 50,10 .. 360,320; panel 350 .. 550

// The point array dies when this returns, while the tests go on reading the figure, so a figure
// must hold its own copies and no pointers into the points. By default there is no vertical
// stretch and no underlying price.
PayoffFigure Figure(const std::vector<std::pair<double, double>>& pts, int factor = 1, double price = 0) {
  const std::vector<KR_struPolicyPoint> c = Curve(pts);
  return PayoffFigureOf(c.data(), (int)c.size(), factor, kLayout, price);
}

TEST(ComboPayoffGraphic, LayoutIsASquareWithThePanelBelow) {
  EXPECT_EQ((Box{50, 10, 360, 320}), kLayout.plot);
  EXPECT_EQ((Box{50, 350, 360, 550}), kLayout.panel);
  // The side comes from the width alone, 300 - 90 = 210, so the plot ends at 227 although the
  // client ends at 100.
  const PayoffLayout o = LayoutPayoff({5, 7, 305, 100});
  EXPECT_EQ((Box{55, 17, 265, 227}), o.plot) << "the height is not used";
}

// The given points take 48% of the price axis, with 26% added on either side. For the bought call
// the span is 1.0, so 0.5417 is added and the axis runs from 1.4583 to 3.5417. Profit at the added
// ends follows the slope of the outermost segment: 0.4 + 0.5417 = 0.9417 at the right. A sloped
// end makes the extreme infinite, even where the axis is cut at price 0 and the drawn value there
// is only -0.1.
TEST(ComboPayoffGraphic, DrawnPointsScalesAndSummaryOfTypicalStrategies) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> pts;
    double min, max, left, right;
    const char* breakEvens;
    const char* maxProfit;
    const char* maxLoss;
    const char* profitIntervals;
    const char* lossIntervals;
  } cases[] = {
      {"bought call", {{2.0, -0.1}, {2.5, -0.1}, {2.6, 0}, {3.0, 0.4}}, 2.0 - 1.0 / 0.48 * 0.26, 3.0 + 1.0 / 0.48 * 0.26,
       -0.1, 0.4 + 1.0 / 0.48 * 0.26, "2.6000", "＋∞", "-0.1000", "[2.6000,＋∞];", "[0.0000,2.6000];"},
      {"bull spread", {{2.2, -0.08}, {2.4, -0.08}, {2.48, 0}, {2.6, 0.12}, {2.8, 0.12}}, 2.2 - 0.6 / 0.48 * 0.26,
       2.8 + 0.6 / 0.48 * 0.26, -0.08, 0.12, "2.4800", "0.1200", "-0.0800", "[2.4800,＋∞];", "[0.0000,2.4800];"},
      {"short straddle", {{2.1, -0.2}, {2.3, 0}, {2.5, 0.2}, {2.7, 0}, {2.9, -0.2}}, 2.1 - 0.8 / 0.48 * 0.26,
       2.9 + 0.8 / 0.48 * 0.26, -0.2 - 0.8 / 0.48 * 0.26, -0.2 - 0.8 / 0.48 * 0.26, "2.3000/2.7000", "0.2000", "－∞",
       "[2.3000,2.7000];", "[0.0000,2.3000];[2.7000,＋∞];"},
      {"first point near price 0: cut at 0, left end extrapolated and sloped", {{0.1, -0.05}, {0.2, 0}, {0.5, 0.3}}, 0,
       0.5 + 0.4 / 0.48 * 0.26, -0.1, 0.3 + 0.4 / 0.48 * 0.26, "0.2000", "＋∞", "－∞", "[0.2000,＋∞];",
       "[0.0000,0.2000];"},
      {"flat left end cut at 0", {{0.1, -0.05}, {0.2, -0.05}, {0.5, 0.25}}, 0, 0.5 + 0.4 / 0.48 * 0.26, -0.05,
       0.25 + 0.4 / 0.48 * 0.26, "", "＋∞", "-0.0500", "[0.0000,＋∞];", ""},
      {"never crosses, above", {{2.0, 0.1}, {3.0, 0.1}}, 2.0 - 1.0 / 0.48 * 0.26, 3.0 + 1.0 / 0.48 * 0.26, 0.1, 0.1, "",
       "0.1000", "", "[0.0000,＋∞];", ""},
      {"never crosses, below", {{2.0, -0.1}, {3.0, -0.15}}, 2.0 - 1.0 / 0.48 * 0.26, 3.0 + 1.0 / 0.48 * 0.26,
       -0.1 + 0.05 * 1.0 / 0.48 * 0.26, -0.15 - 0.05 * 1.0 / 0.48 * 0.26, "", "", "－∞", "", "[0.0000,＋∞];"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PayoffFigure f = Figure(c.pts);
    ASSERT_TRUE(f.drawn);
    // One pair is added at each end, so input point i is found at pairs[i + 1] and pixels[i + 1].
    // The pixel indexes in the tests below count that way.
    ASSERT_EQ(c.pts.size() + 2, f.pairs.size());
    EXPECT_NEAR(c.min, f.priceMin, 1e-9);
    EXPECT_NEAR(c.max, f.priceMax, 1e-9);
    EXPECT_NEAR(c.min, f.pairs.front().price, 1e-9);
    EXPECT_NEAR(c.left, f.pairs.front().profit, 1e-9);
    EXPECT_NEAR(c.right, f.pairs.back().profit, 1e-9);
    // The scales: the price range over the plot's width, profit 0 on the middle line.
    EXPECT_NEAR(309 / (c.max - c.min), f.xScale, 1e-9);
    EXPECT_NEAR(f.xScale, f.yScale, 1e-12);
    // Half the plot's height, 155 pixels, lies above the zero line, which therefore sits at 10 +
    // 155 = 165. The horizontal scale uses 309 instead of 310, so the right end falls on the last
    // pixel column, 359.
    EXPECT_NEAR(155 / f.yScale, f.profitTop, 1e-9);
    EXPECT_EQ(-f.profitTop, f.profitBottom);
    EXPECT_FLOAT_EQ(165.0f, f.zeroY);
    EXPECT_FLOAT_EQ(50.0f, f.leftEnd.x);
    EXPECT_FLOAT_EQ(359.0f, f.rightEnd.x);
    EXPECT_EQ(f.pixels.back(), f.rightEnd);
    EXPECT_EQ(c.breakEvens, f.breakEvens);
    EXPECT_EQ(c.maxProfit, f.maxProfit);
    EXPECT_EQ(c.maxLoss, f.maxLoss);
    EXPECT_EQ(c.profitIntervals, f.profitIntervals);
    EXPECT_EQ(c.lossIntervals, f.lossIntervals);
  }
}

TEST(ComboPayoffGraphic, RegionsMarksAndBreakEvenLabels) {
  // Bought call: the loss area up to the break-even, the profit area after it to the plot's right edge.
  PayoffFigure f = Figure({{2.0, -0.1}, {2.5, -0.1}, {2.6, 0}, {3.0, 0.4}});
  // Each region is closed along the zero line: the first path starts there at the plot's left edge
  // and ends at the break-even, where the second begins. pixels[3] is the third input point, (2.6,
  // 0).
  ASSERT_EQ(2u, f.regions.size());
  EXPECT_EQ(kPayoffLoss, f.regions[0].colour);
  EXPECT_EQ((PixelF{50, 165}), f.regions[0].path.front());
  EXPECT_EQ(f.pixels[3], f.regions[0].path.back());
  EXPECT_EQ(kPayoffProfit, f.regions[1].colour);
  EXPECT_EQ(f.pixels[3], f.regions[1].path.front());
  EXPECT_EQ((PixelF{359, 165}), f.regions[1].path.back());
  ASSERT_EQ(1u, f.marks.size());
  EXPECT_EQ(f.pixels[3], f.marks[0]);
  EXPECT_FLOAT_EQ(165.0f, f.marks[0].y);
  ASSERT_EQ(1u, f.priceLabels.size());
  EXPECT_EQ("2.6000", f.priceLabels[0].text);
  EXPECT_EQ(f.pixels[3].y, f.priceLabels[0].top) << "below the zero line when profit follows";
  EXPECT_EQ(f.pixels[3].x + 60, f.priceLabels[0].right);

  // Short straddle: a label above the second break-even (a loss follows); profit area between them.
  f = Figure({{2.1, -0.2}, {2.3, 0}, {2.5, 0.2}, {2.7, 0}, {2.9, -0.2}});
  ASSERT_EQ(3u, f.regions.size());
  EXPECT_EQ(kPayoffLoss, f.regions[0].colour);
  EXPECT_EQ(kPayoffProfit, f.regions[1].colour);
  EXPECT_EQ(kPayoffLoss, f.regions[2].colour);
  // The break-evens 2.3 and 2.7 are pixels 2 and 4. The second label is raised by 20 pixels
  // because the curve goes below zero after it.
  ASSERT_EQ(2u, f.priceLabels.size());
  EXPECT_EQ(f.pixels[2].y, f.priceLabels[0].top);
  EXPECT_EQ(f.pixels[4].y - 20, f.priceLabels[1].top);

  // A break-even that is the last drawn pair: a mark, no price label, no region after it.
  f = Figure({{2.0, -0.1}, {2.5, 0}, {3.0, 0}});
  ASSERT_EQ(5u, f.pairs.size());
  ASSERT_EQ(3u, f.marks.size());
  EXPECT_EQ(f.rightEnd, f.marks.back());
  ASSERT_EQ(2u, f.priceLabels.size());
  for (const ChartText& t : f.priceLabels) EXPECT_NE(f.rightEnd.x, t.left);
  EXPECT_EQ("2.5000/3.0000/3.5417", f.breakEvens);
}

TEST(ComboPayoffGraphic, AxisLabelsOfExtremesZeroAndTheUnderlyingPrice) {
  // A vertical factor of 10: the right end (0.9417) lies far above the plot; its label shows the axis top.
  PayoffFigure f = Figure({{2.0, -0.1}, {2.5, -0.1}, {2.6, 0}, {3.0, 0.4}}, 10, 0);
  ASSERT_LT(f.rightEnd.y, 10.0f);
  ASSERT_GE(f.axisLabels.size(), 2u);
  const ChartText& top = f.axisLabels[0];
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", f.profitTop);
  EXPECT_EQ(buf, top.text);
  EXPECT_EQ(kPayoffProfit, top.colour);
  EXPECT_EQ(0.0f, top.top) << "centred on the plot's top";
  EXPECT_EQ(0.0f, top.left);
  EXPECT_EQ(50.0f, top.right);
  EXPECT_EQ(kAlignRight, top.hAlign);
  // The smallest (-0.1, at three pairs) lies inside: its value at its own height, once per pair.
  int losses = 0;
  for (const ChartText& t : f.axisLabels)
    if (t.text == "-0.1000") {
      ++losses;
      EXPECT_EQ(kPayoffLoss, t.colour);
    }
  // The three pairs are the added left end and the points at 2.0 and 2.5, which lie on the same
  // flat stretch.
  EXPECT_EQ(3, losses);
  EXPECT_EQ("0", f.axisLabels.back().text) << "no underlying price: nothing under the plot";
  // Labels are placed 10 pixels above the height they name, here 165 - 10. The zero label is last
  // as long as no underlying price adds labels after it.
  EXPECT_EQ(155.0f, f.axisLabels.back().top);

  // A price inside the axis range gets its own label and a triangle. One outside gets no triangle,
  // and the two ends of the range, 1.4583 and 3.5417, are labelled instead. A price of 0 means
  // there is none.
  struct {
    const char* what;
    double price;
    bool triangle;
    std::vector<std::string> under;
  } cases[] = {
      {"inside the range", 2.5, true, {"2.5000"}},
      {"outside the range", 5.0, false, {"1.4583", "3.5417"}},
      {"none", 0, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    f = Figure({{2.0, -0.1}, {2.5, -0.1}, {2.6, 0}, {3.0, 0.4}}, 1, c.price);
    EXPECT_EQ(c.triangle, f.triangle);
    std::vector<std::string> under;
    // Labels below the plot are recognised by their top, which equals the plot's bottom edge at
    // 320.
    for (const ChartText& t : f.axisLabels)
      if (t.top == 320.0f) under.push_back(t.text);
    EXPECT_EQ(c.under, under);
    if (c.triangle) {
      // The 2.5 is written out because just one case expects a triangle. Its tip touches the
      // plot's bottom edge at the price, and its base lies 7 pixels higher and 10 wide.
      const float x = (float)((2.5 - f.priceMin) * f.xScale + 50);
      EXPECT_EQ((PixelF{x, 320}), f.triangleAt[0]);
      EXPECT_EQ((PixelF{x - 5, 313}), f.triangleAt[1]);
      EXPECT_EQ((PixelF{x + 5, 313}), f.triangleAt[2]);
    }
  }
}

TEST(ComboPayoffGraphic, SummaryRowsOfThePanel) {
  const PayoffFigure f = Figure({{2.1, -0.2}, {2.3, 0}, {2.5, 0.2}, {2.7, 0}, {2.9, -0.2}});
  // Captions and values alternate, so row i has its caption at 2 * i and its value right after it.
  ASSERT_EQ(10u, f.summary.size());
  const char* captions[5] = {"盈亏平衡点:", "最大盈利:", "盈利区间:", "最大亏损:", "亏损区间:"};
  const float tops[5] = {365, 395, 415, 460, 480};
  const uint32_t colours[5] = {kPayoffBlue, kPayoffProfit, kPayoffProfit, kPayoffLoss, kPayoffLoss};
  // The loss value holds two intervals. The panel breaks the line after the first semicolon,
  // whereas lossIntervals itself is a single line.
  const std::string values[5] = {"2.3000/2.7000", "0.2000", "[2.3000,2.7000];", "－∞", "[0.0000,2.3000];\n[2.7000,＋∞];"};
  const float widths[5] = {150, 100, 150, 150, 150};
  for (int i = 0; i < 5; ++i) {
    const ChartText& cap = f.summary[2 * i];
    const ChartText& val = f.summary[2 * i + 1];
    EXPECT_EQ(captions[i], cap.text);
    EXPECT_EQ(60.0f, cap.left);
    EXPECT_EQ(tops[i], cap.top);
    EXPECT_EQ(colours[i], cap.colour);
    EXPECT_EQ(kFontSong13, cap.font);
    EXPECT_EQ(values[i], val.text);
    EXPECT_EQ(140.0f, val.left);
    EXPECT_EQ(widths[i], val.right - val.left);
    EXPECT_EQ(i != 2 && i != 4, val.vCentre) << "the intervals are top-aligned";
  }
}

// A curve needs at least two points, a last price above the first, and a non-zero vertical factor;
// the scales would otherwise divide by zero or run backwards. The underlying price 2.5 is passed
// in all cases to show that it draws nothing without a curve.
TEST(ComboPayoffGraphic, EmptyStateWithoutACurve) {
  struct {
    const char* what;
    std::vector<std::pair<double, double>> pts;
    int factor;
  } cases[] = {
      {"no points", {}, 1},
      {"one point", {{2.5, 0.1}}, 1},
      {"no price span", {{2.5, -0.1}, {2.5, 0.1}}, 1},
      {"descending prices", {{2.6, -0.1}, {2.5, 0.1}}, 1},
      {"no vertical factor", {{2.0, -0.1}, {3.0, 0.1}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PayoffFigure f = Figure(c.pts, c.factor, 2.5);
    EXPECT_FALSE(f.drawn);
    EXPECT_TRUE(f.pairs.empty());
    EXPECT_TRUE(f.axisLabels.empty());
    EXPECT_TRUE(f.summary.empty());
    EXPECT_TRUE(f.marks.empty());
  }
  // A segment of zero price width at an end is flat: its end keeps the value instead of an infinity.
  const PayoffFigure f = Figure({{2.0, -0.1}, {2.5, 0}, {3.0, 0.3}, {3.0, 0.3}});
  ASSERT_TRUE(f.drawn);
  EXPECT_EQ(0.0, f.lastSlope);
  EXPECT_EQ("0.3000", f.maxProfit);
}

}  // namespace
