// The builder's two charts without windows: what the underlying's minute trend and the legs' payoff graphic
// draw, as plain data the windows (CKR_StockTrendChart, CKR_StrategyGraphic in KrComboCharts.h) only render.
//   Trend: the layout from the client rectangle (a plot of exactly six rows), the 241-slot content of a day
//   from the one-tick-a-minute stock ticks (kind 1200; slots and gap filling are TrendScope's minute day),
//   both axes, the grid, the label list of one paint, the price line and the volume bars.
//   Payoff: the square plot and the panel, the drawn-point list with its two extrapolated ends, the scales,
//   every pixel, the filled regions between curve and zero line, the break-even marks and price labels, the
//   axis labels and the summary texts.
// No Windows header: it builds for the program and natively, and its tables run in both presets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KrComboBuilderCore.h"  // Box
#include "KrPlaybookCore.h"      // KR_struPolicyPoint
#include "KrQuoteRows.h"         // KRMD_struStockMinute (kind 1200)

namespace krbuilder {

// Colours: GDI's 0x00BBGGRR for the trend chart, 0xAARRGGBB for the payoff graphic (GDI+).
constexpr uint32_t ChartRgb(int r, int g, int b) { return (uint32_t)r | ((uint32_t)g << 8) | ((uint32_t)b << 16); }
constexpr uint32_t ChartArgb(int a, int r, int g, int b) {
  return ((uint32_t)a << 24) | ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

// One text of a chart: its box (left, top, right, bottom), colour, font and alignment (single line).
enum ChartFont { kFontSong12, kFontArial12, kFontArial13, kFontArial14, kFontSong13 };
enum ChartAlign { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };
struct ChartText {
  std::string text;  // GBK
  float left = 0, top = 0, right = 0, bottom = 0;
  uint32_t colour = 0;
  int font = kFontArial12;
  int hAlign = kAlignLeft;
  bool vCentre = true;  // false: top-aligned
};

// =========================================================================================================
// Underlying trend chart
// =========================================================================================================
constexpr int kTrendSlots = 241;  // slot 0 the opening reference, 1..240 the minutes
constexpr uint32_t kTrendBack = ChartRgb(195, 195, 195);
constexpr uint32_t kTrendPlotBack = ChartRgb(136, 136, 136);
constexpr uint32_t kTrendTimeColour = ChartRgb(200, 0, 0);
constexpr uint32_t kTrendLineColour = ChartRgb(202, 14, 14);
constexpr uint32_t kTrendVolumeColour = ChartRgb(161, 88, 3);
constexpr uint32_t kChartRise = ChartRgb(167, 10, 10);
constexpr uint32_t kChartFall = ChartRgb(50, 133, 13);

struct TrendLayout {
  Box client, plot, priceArea, volumeArea;
  int rowHeight = 0;     // one sixth of the plot's height
  double slotWidth = 0;  // plot width / 241
};
TrendLayout LayoutTrend(const Box& client);

// Slot 1..240 a tick time HHMMSSmmm lands in; -1 before 9:30 (11:30 up to 13:00 is 121, 15:00 on 240).
int TrendSlotOf(int time);

struct TrendContent {
  double price[kTrendSlots];         // yuan
  int64_t minuteVolume[kTrendSlots];
  int64_t cumVolume[kTrendSlots];
  double reference = 0;  // the previous close
  int slotCount = 0;     // highest slot written
  TrendContent() { Clear(); }
  void Clear();          // slots, count and reference zeroed
};
// The day's content from the records in the order given (the whole day each call): the reference and slot 0
// from the first record with an opening price (an auction record puts its opening price and volume there),
// each record from 9:30 in its minute's slot (a later one of the same minute wins), then the gaps filled with
// the previous price and cumulative volume and the minute volumes taken as differences. Null or no records:
// the content is emptied.
void BuildTrendContent(const KRMD_struStockMinute* rows, int n, TrendContent& out);

struct TrendAxes {
  int64_t volumeBase = 0, volumeStep = 0, volumeTop = 0;
  double priceMin = 0, priceStep = 0, priceMax = 0;
};
// Over slots 0..slot count: volume step largest minute volume / 2 + 1 (at least 1); the price range in four
// steps of at least 0.001 (0.0001 with 4 decimals) raised to whole units, widened symmetrically around a
// positive reference so that it stands on the middle line.
TrendAxes TrendAxesOf(const TrendContent& c, int decimals = 3);

// The texts of one paint: the volume label twice (left and right of the plot), then for each of the five
// price rows top to bottom the price and the change. A negative row value shows "0.000" and "-100%" the
// first time and empty texts after that.
std::vector<ChartText> TrendLabels(const TrendAxes& axes, double reference, const TrendLayout& layout, int decimals = 3);
// "9:30", "10:30", "11:30", "14:00", "15:00" under the plot.
std::vector<ChartText> TrendTimeLabels(const TrendLayout& layout);

enum TrendPen { kPenSolid1 = 1, kPenSolid2 = 2, kPenDotted = 3 };
struct ChartLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int pen = kPenSolid1;
};
// The plot's edges, six rows (the volume border and the price middle 2 pixels wide), the midday line and
// the dotted 10:30 and 14:00 lines.
std::vector<ChartLine> TrendGrid(const TrendLayout& layout);
// Segments of the price line over slots 0..slot count (a segment only from a pixel whose x and y are both
// non-zero), and the volume bars (from the volume area's bottom up, at least 1 pixel) of the slots with volume.
std::vector<ChartLine> TrendPriceLine(const TrendContent& c, const TrendAxes& axes, const TrendLayout& layout);
std::vector<ChartLine> TrendVolumeBars(const TrendContent& c, const TrendAxes& axes, const TrendLayout& layout);

// =========================================================================================================
// Payoff graphic
// =========================================================================================================
constexpr uint32_t kPayoffBack = ChartRgb(195, 195, 195);
constexpr uint32_t kPayoffPlotBack = ChartRgb(165, 165, 165);
constexpr uint32_t kPayoffProfit = ChartArgb(255, 167, 10, 10);
constexpr uint32_t kPayoffLoss = ChartArgb(255, 50, 133, 13);
constexpr uint32_t kPayoffWhite = ChartArgb(255, 255, 255, 255);
constexpr uint32_t kPayoffBlack = ChartArgb(255, 0, 0, 0);
constexpr uint32_t kPayoffCyan = ChartArgb(255, 0, 255, 255);
constexpr uint32_t kPayoffBlue = ChartArgb(255, 70, 79, 203);

struct PayoffLayout {
  Box plot, panel;  // the plot square (side width - 90), the summary panel 30 below it, 200 high
};
PayoffLayout LayoutPayoff(const Box& client);

struct PayoffPair {
  double price = 0, profit = 0;
};
struct PixelF {
  float x = 0, y = 0;
  bool operator==(const PixelF& o) const { return x == o.x && y == o.y; }
};
struct PayoffRegion {
  std::vector<PixelF> path;  // a closed polygon, filled in alternate mode
  uint32_t colour = kPayoffWhite;
};

struct PayoffFigure {
  // False: the empty state (fewer than two points, no price span, a factor below 1, a plot too small);
  // everything below stays empty.
  bool drawn = false;
  std::vector<PayoffPair> pairs;  // the drawn-point list: left end, the points, right end
  double priceMin = 0, priceMax = 0, profitTop = 0, profitBottom = 0, largest = 0, smallest = 0;
  double xScale = 0, yScale = 0, firstSlope = 0, lastSlope = 0;
  std::vector<PixelF> pixels;  // one per pair
  PixelF leftEnd, rightEnd;
  float zeroY = 0;
  std::vector<PayoffRegion> regions;
  std::vector<ChartText> priceLabels;  // the break-even prices inside the plot
  std::vector<PixelF> marks;           // centres of the break-even marks
  std::vector<ChartText> axisLabels;   // extremes, "0", the underlying's price or the range's ends
  bool triangle = false;               // the cyan mark of the underlying's price
  PixelF triangleAt[3];
  // Summary.
  std::string breakEvens, maxProfit, profitIntervals, maxLoss, lossIntervals;
  std::vector<ChartText> summary;  // captions and values, in drawing order (the intervals one a line)
};
// The whole figure of one paint from the points PlaybookStore gave (ascending price), the vertical factor
// it returned, the layout and the underlying's price in yuan (0: none).
PayoffFigure PayoffFigureOf(const KR_struPolicyPoint* points, int count, int factor, const PayoffLayout& layout,
                            double underlyingPrice);

}  // namespace krbuilder
