// The builder's charts as plain data (see KrComboChartRules.h).
#include "KrComboChartRules.h"

#include <cmath>
#include <cstdio>

#include "KrTrendCore.h"  // TrendScope's minute day and axis steps: the same rules

namespace krbuilder {

namespace {

// Texts longer than 63 characters are cut by snprintf, so an absurdly large value cannot run past
// the buffer.
std::string ChartFormat(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

ChartText ChartTextOf(std::string s, double l, double t, double r, double b, uint32_t colour, int font, int hAlign,
               bool vCentre = true) {
  ChartText x;
  x.text = std::move(s);
  x.left = (float)l;
  x.top = (float)t;
  x.right = (float)r;
  x.bottom = (float)b;
  x.colour = colour;
  x.font = font;
  x.hAlign = hAlign;
  x.vCentre = vCentre;
  return x;
}

}  // namespace

// ---- trend chart --------------------------------------------------------------------------------------------

TrendLayout LayoutTrend(const Box& client) {
  TrendLayout o;
  o.client = client;
  o.plot.left = client.left + 50;
  o.plot.right = client.right - 50;
  o.plot.bottom = client.bottom - 20;
  const int t0 = client.top + 2;
  int span = o.plot.bottom - t0;
  if (span < 0) span = 0;  // a window lower than its margins: an empty plot at the bottom
  // The plot is six equal rows built up from the bottom, and the rest of the division stays as a
  // gap above it. A client of 582 x 322 at the origin gives span 300, rows of 50 and a plot from y
  // 2 to 302; the price area takes four rows (to 202) and the volume area two.
  o.rowHeight = span / 6;
  o.plot.top = o.plot.bottom - 6 * o.rowHeight;
  // Slots 0 to 240 share the width, so slot 240 starts one slot width before the right edge. A
  // plot 482 pixels wide gives slots of 2 pixels.
  o.slotWidth = (o.plot.right - o.plot.left) / 241.0;
  o.priceArea = {o.plot.left, o.plot.top, o.plot.right, o.plot.top + 2 * (o.plot.bottom - o.plot.top) / 3};
  o.volumeArea = {o.plot.left, o.priceArea.bottom, o.plot.right, o.plot.bottom};
  return o;
}

int TrendSlotOf(int time) { return krtrend::MinuteSlot(time); }

void TrendContent::Clear() {
  for (int i = 0; i < kTrendSlots; ++i) {
    price[i] = 0;
    minuteVolume[i] = cumVolume[i] = 0;
  }
  reference = 0;
  slotCount = 0;
}

void BuildTrendContent(const KRMD_struStockMinute* rows, int n, TrendContent& out) {
  // Cleared before the input is checked, so missing rows leave an empty day instead of the
  // previous one.
  out.Clear();
  if (!rows || n <= 0) return;
  std::vector<krtrend::MinuteRow> in((size_t)n);
  int opened = -1;  // the first record with an opening price
  for (int k = 0; k < n; ++k) {
    krtrend::MinuteRow& r = in[(size_t)k];
    r.time = rows[k].nTime;
    r.cumVolume = rows[k].iTotalVolume;
    r.refPrice = rows[k].nRefPrice;
    r.openPrice = rows[k].nOpenPrice;
    r.lastPrice = rows[k].nLastPrice;
    if (opened < 0 && rows[k].nOpenPrice != 0) opened = k;
  }
  // The opening record's previous close is the reference (slot 0 too, unless it is an auction record, which
  // puts its opening price there). Without an opening price anywhere, or when that leaves slot 0 empty, slot 0
  // and the reference are the first record's previous close.
  const double firstClose = krtrend::PriceOf(rows[0].nRefPrice);
  double slot0 = 0;
  if (opened >= 0)
    slot0 = krtrend::InCallAuction(rows[opened].nTime) ? krtrend::PriceOf(rows[opened].nOpenPrice)
                                                        : krtrend::PriceOf(rows[opened].nRefPrice);
  // Without an opening record slot0 is still 0 and the first close is taken. This order matters:
  // opened is then -1 and must not be used as an index.
  out.reference = krtrend::NearZero(slot0) ? firstClose : krtrend::PriceOf(rows[opened].nRefPrice);
  krtrend::MinuteDay day;
  BuildMinuteDay(in.data(), n, firstClose, 0, krtrend::MinuteRules(), day);
  for (int i = 0; i < kTrendSlots; ++i) {
    out.price[i] = day.price[i];
    out.minuteVolume[i] = day.minuteVolume[i];
    out.cumVolume[i] = day.cumVolume[i];
  }
  // Despite its name this is the index of the last slot, not a count; the readers below loop up to
  // and including it.
  out.slotCount = day.lastSlot;
}

TrendAxes TrendAxesOf(const TrendContent& c, int decimals) {
  TrendAxes a;
  // Clamped to a valid index, so slot 0 is read even on an empty day and a slot number out of
  // range cannot run past the arrays.
  const int last = c.slotCount < 0 ? 0 : (c.slotCount >= kTrendSlots ? kTrendSlots - 1 : c.slotCount);
  double lo = c.price[0], hi = c.price[0];
  int64_t most = c.minuteVolume[0];
  for (int i = 1; i <= last; ++i) {
    if (c.price[i] < lo) lo = c.price[i];
    if (c.price[i] > hi) hi = c.price[i];
    if (c.minuteVolume[i] > most) most = c.minuteVolume[i];
  }
  a.volumeBase = 0;
  a.volumeStep = krtrend::VolumeStep(most, 2);
  // Two steps, kept within the type for an absurd volume from the wire.
  a.volumeTop = a.volumeStep > INT64_MAX / 2 ? INT64_MAX : 2 * a.volumeStep + a.volumeBase;
  // Four steps around the reference, which puts the reference on the middle of the five label
  // rows. Any number of decimals other than 4 is handled as 3.
  const krtrend::PriceAxis p = krtrend::CenteredPriceAxis(lo, hi, c.reference, 4, decimals == 4 ? 4 : 3);
  a.priceMin = p.bottom;
  a.priceStep = p.step;
  a.priceMax = p.top;
  return a;
}

std::vector<ChartText> TrendLabels(const TrendAxes& axes, double reference, const TrendLayout& L, int decimals) {
  std::vector<ChartText> out;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", (long long)(axes.volumeStep + axes.volumeBase));
  // The volume label belongs to the line one row into the two-row volume area, which is why its
  // value is a single volume step. The same text goes on both sides of the plot.
  const int vy = L.volumeArea.top + L.rowHeight;
  out.push_back(ChartTextOf(buf, L.client.left, vy - 10, L.plot.left - 2, vy + 10, kTrendVolumeColour, kFontArial14, kAlignRight));
  out.push_back(ChartTextOf(buf, L.plot.right + 2, vy - 10, L.client.right, vy + 10, kTrendVolumeColour, kFontArial14, kAlignLeft));
  const bool four = decimals == 4;
  // Prices below zero are not shown. The first such row reads as zero and -100%, and further ones
  // stay blank: a top of 0.005 with steps of 0.002 gives 0.005, 0.003, 0.001, then "0.000" for
  // -0.001 and an empty text for -0.003.
  bool priceZeroShown = false, changeZeroShown = false;
  for (int i = 0; i < 5; ++i) {
    const int y = L.priceArea.top + i * L.rowHeight;
    const double v = axes.priceMax - i * axes.priceStep;
    const uint32_t colour = i < 2 ? kChartRise : (i == 2 ? 0 : kChartFall);
    std::string price, change;
    if (v >= 0) {
      price = ChartFormat(four ? "%.4f" : "%.3f", v);
    } else if (!priceZeroShown) {
      price = four ? "0.0000" : "0.000";
      priceZeroShown = true;
    }
    // Tested first because the percentage divides by the reference.
    if (reference == 0) {
      change = "0.00%";
    } else if (v >= 0) {
      // The middle row is the reference itself: a difference left by the arithmetic shows "+0.00%", not "-0.00%".
      const double pct = (v - reference) * 100 / reference;
      change = ChartFormat("%+.2f%%", pct > -0.005 && pct < 0 ? 0.0 : pct);
    } else if (!changeZeroShown) {
      change = "-100%";
      changeZeroShown = true;
    }
    // Blank rows are pushed too, so the result is always 12 texts: two for the volume, then a left
    // and right pair for each price row from the top down.
    out.push_back(ChartTextOf(price, L.client.left, y - 5, L.priceArea.left - 5, y + 15, colour, kFontArial13, kAlignRight));
    out.push_back(ChartTextOf(change, L.priceArea.right + 5, y - 5, L.client.right, y + 15, colour, kFontArial13, kAlignLeft));
  }
  return out;
}

namespace {
// A quarter of the distance from slot 0 to slot 240, which is 60 minutes. A plot width of 482 with
// slots of 2 gives 120 pixels. The fraction is dropped, so four steps can end up to three pixels
// short of slot 240.
int ChartQuarterStep(const TrendLayout& L) { return (int)((L.plot.Width() - L.slotWidth) * 0.25); }
}  // namespace

std::vector<ChartText> TrendTimeLabels(const TrendLayout& L) {
  static const char* const kTimes[5] = {"9:30", "10:30", "11:30", "14:00", "15:00"};
  std::vector<ChartText> out;
  // The labels use the same step as the vertical lines of TrendGrid; both have to change together
  // or the times drift away from their lines.
  const int e = ChartQuarterStep(L);
  for (int k = 0; k < 5; ++k) {
    const int x = L.plot.left + k * e;
    out.push_back(ChartTextOf(kTimes[k], x - 15, L.plot.bottom, x + 30, L.plot.bottom + 20, kTrendTimeColour, kFontSong12,
                       kAlignLeft));
  }
  return out;
}

std::vector<ChartLine> TrendGrid(const TrendLayout& L) {
  const Box& p = L.plot;
  std::vector<ChartLine> out = {{p.left, p.top, p.right, p.top, kPenSolid1},
                                {p.right, p.top, p.right, p.bottom, kPenSolid1},
                                {p.right, p.bottom, p.left, p.bottom, kPenSolid1},
                                {p.left, p.bottom, p.left, p.top, kPenSolid1}};
  for (int k = 0; k <= 5; ++k) {
    const int y = p.bottom - k * L.rowHeight;
    out.push_back({p.left, y, p.right, y, (k == 2 || k == 4) ? kPenSolid2 : kPenSolid1});
  }
  const int e = ChartQuarterStep(L);
  for (int k = 1; k <= 3; ++k) {
    const double x = p.left + k * e;
    // The middle line stands at the quarter step itself, while the two dotted ones are moved right
    // by one slot width.
    if (k == 2)
      out.push_back({(int)x, p.top, (int)x, p.bottom, kPenSolid1});
    else
      out.push_back({(int)(x + L.slotWidth), p.top, (int)(x + L.slotWidth), p.bottom, kPenDotted});
  }
  return out;
}

std::vector<ChartLine> TrendPriceLine(const TrendContent& c, const TrendAxes& axes, const TrendLayout& L) {
  std::vector<ChartLine> out;
  const double range = axes.priceMax - axes.priceMin;
  if (!(range > 0)) return out;  // the axes always give four steps of at least 0.001
  // Pixels per unit of price: a price area of 200 pixels for 9.80 to 10.20 gives 500, so 10.10
  // lies about 150 pixels above the bottom of the area.
  const double perYuan = L.priceArea.Height() / range;
  const int last = c.slotCount < 0 ? 0 : (c.slotCount >= kTrendSlots ? kTrendSlots - 1 : c.slotCount);
  int px = 0, py = 0;
  for (int i = 0; i <= last; ++i) {
    const int x = (int)(i * L.slotWidth + L.priceArea.left);
    const int y = (int)(L.priceArea.bottom - (c.price[i] - axes.priceMin) * perYuan);
    // A previous coordinate of 0 counts as "no point yet", so a segment starting on pixel column 0
    // or row 0 is left out. The layout's left margin of 50 keeps x away from 0 for a client that
    // starts at 0.
    if (i > 0 && px != 0 && py != 0) out.push_back({px, py, x, y, kPenSolid1});
    px = x;
    py = y;
  }
  return out;
}

std::vector<ChartLine> TrendVolumeBars(const TrendContent& c, const TrendAxes& axes, const TrendLayout& L) {
  std::vector<ChartLine> out;
  if (axes.volumeTop <= 0) return out;
  // The scale runs up to the axis top, not up to the largest minute. With a top of 2000 and an
  // area of 100 pixels, 500 lots are 25 pixels high, and 3 lots come to 0.15 and are raised to one
  // pixel.
  const double perLot = L.volumeArea.Height() / (double)axes.volumeTop;
  const int last = c.slotCount < 0 ? 0 : (c.slotCount >= kTrendSlots ? kTrendSlots - 1 : c.slotCount);
  for (int i = 0; i <= last; ++i) {
    if (c.minuteVolume[i] == 0) continue;
    const int x = (int)(i * L.slotWidth + L.plot.left);
    // At least one pixel; a negative minute (a cumulative volume that fell) stays one pixel high and nothing
    // reaches past the volume area.
    double hd = ((double)c.minuteVolume[i] - (double)axes.volumeBase) * perLot;
    // Written as a negated comparison so that a NaN also ends up at one pixel before the
    // conversion to int.
    if (!(hd >= 1)) hd = 1;
    if (hd > L.volumeArea.Height()) hd = L.volumeArea.Height() > 1 ? L.volumeArea.Height() : 1;
    const int h = (int)hd;
    out.push_back({x, L.volumeArea.bottom, x, L.volumeArea.bottom - h, kPenSolid1});
  }
  return out;
}

// ---- payoff graphic -----------------------------------------------------------------------------------------

PayoffLayout LayoutPayoff(const Box& client) {
  PayoffLayout o;
  const int w = client.right - client.left;
  // The plot is a square whose side is the client width less 90; the client's bottom is not used.
  // A client 490 wide gives a plot of 400 x 400, with the 200 pixel high panel 30 pixels below it.
  o.plot = {client.left + 50, client.top + 10, client.right - 40, client.top + w - 80};
  o.panel = {client.left + 50, o.plot.bottom + 30, client.right - 40, o.plot.bottom + 230};
  return o;
}

namespace {

// Two tolerances are in use. ChartZero5 decides where regions end and which points get marks and
// price labels; ChartZero6 decides the break-even texts, the extremes and flat slopes. A profit of
// 0.000005 is zero for the first and not for the second.
const double kChartFlat = 0.000001;
bool ChartZero5(double v) { return v >= -0.00001 && v <= 0.00001; }
bool ChartZero6(double v) { return v >= -kChartFlat && v <= kChartFlat; }

// A segment of no price width counts as flat.
double ChartSlope(const PayoffPair& a, const PayoffPair& b) {
  const double dx = b.price - a.price;
  return dx == 0 ? 0.0 : (b.profit - a.profit) / dx;
}

// The path of the regions: "add the segment current -> p" keeps the points of the figure.
struct ChartPath {
  std::vector<PixelF> pts;
  void Add(const PixelF& from, const PixelF& to) {
    // An empty list means a new region starts, so its first point has to be stored as well; later
    // segments add just their end.
    if (pts.empty()) pts.push_back(from);
    pts.push_back(to);
  }
};

// Walks the pairs from left to right and closes an interval at each zero profit. Profits -1, 0, 1
// at prices 2, 3, 4 give the break-even "3.0000", the loss interval "[0.0000,3.0000];" and a
// profit interval from 3.0000 to infinity. A crossing between two pairs is not worked out, so the
// points must contain the break-evens themselves.
void ChartBreakEvens(PayoffFigure& f) {
  int side = 1, count = 0;
  double prev = 0;
  char buf[96];
  const size_t n = f.pairs.size();
  for (size_t i = 0; i < n; ++i) {
    const double p = f.pairs[i].profit;
    if (ChartZero6(p)) {
      if (count != 0) f.breakEvens += "/";
      f.breakEvens += ChartFormat("%.4f", f.pairs[i].price);
      std::snprintf(buf, sizeof buf, "[%.4f,%.4f];", prev, f.pairs[i].price);
      (side == 1 ? f.profitIntervals : f.lossIntervals) += buf;
      // The sign of the next pair decides the side of the following interval. If that pair is zero
      // as well, the side stays as it was.
      if (i + 1 < n) {
        if (f.pairs[i + 1].profit > 0) side = 1;
        else if (f.pairs[i + 1].profit < 0) side = 0;
      }
      prev = f.pairs[i].price;
      ++count;
    } else if (count == 0) {
      side = p > 0 ? 1 : 0;
    }
  }
  // The last interval has no right end. With no break-even at all, it is the whole range from 0 on
  // the side of the last pair.
  std::snprintf(buf, sizeof buf, "[%.4f,%s];", prev, "＋∞");
  (side == 1 ? f.profitIntervals : f.lossIntervals) += buf;
}

// The largest profit (sign 1) or smallest loss (sign -1) text: "＋∞"/"－∞" at an end whose segment is sloped.
std::string ChartExtremeText(const PayoffFigure& f, double v, const char* infinite) {
  // An extreme on an end pair is limited only if the curve runs out flat there. A curve that
  // starts flat at -0.05 and rises at its right end shows "-0.0500" as its loss and infinity as
  // its profit.
  if (ChartZero6(v - f.pairs.front().profit)) return ChartZero6(f.firstSlope) ? ChartFormat("%.4f", v) : infinite;
  if (ChartZero6(v - f.pairs.back().profit)) return ChartZero6(f.lastSlope) ? ChartFormat("%.4f", v) : infinite;
  return ChartFormat("%.4f", v);
}

// The intervals as the panel shows them in their 150 x 50 box: one interval a line (two do not fit its width).
std::string ChartIntervalLines(const std::string& intervals) {
  std::string out;
  for (size_t i = 0; i < intervals.size(); ++i) {
    out += intervals[i];
    if (intervals[i] == ';' && i + 1 < intervals.size()) out += '\n';
  }
  return out;
}

}  // namespace

// Works in a fixed order: checks, the pairs with their extended ends, scales and pixels, then
// regions, labels and summary, each step reading what the earlier ones stored in the figure. In
// the empty state the figure comes back without its drawn flag.
PayoffFigure PayoffFigureOf(const KR_struPolicyPoint* points, int count, int factor, const PayoffLayout& L,
                            double underlyingPrice) {
  PayoffFigure f;
  // The empty state: fewer than two points, no price span (the scales would divide by zero), a factor below
  // one (no vertical scale) or a plot without width.
  if (!points || count < 2 || factor < 1 || L.plot.right - L.plot.left - 1 <= 0) return f;
  const KR_struPolicyPoint& p0 = points[0];
  const KR_struPolicyPoint& p1 = points[1];
  const KR_struPolicyPoint& pn = points[count - 1];
  const KR_struPolicyPoint& pm = points[count - 2];
  // The first and last points give the span, so the caller has to pass the points in ascending
  // price order.
  const double span = pn.dPrice - p0.dPrice;
  if (!(span > 0) || !std::isfinite(span)) return f;
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(points[i].dPrice) || !std::isfinite(points[i].dProfit)) return f;
  f.drawn = true;

  // Drawn-point list.
  const double margin = span / 0.48 * 0.26;
  // The points take 0.48 of the axis and each margin 0.26. Prices from 2.00 to 2.48 give margins
  // of 0.26 and an axis from 1.74 to 2.74. If the lower end would reach zero it is held at 0 and
  // the left margin gets shorter.
  f.priceMin = p0.dPrice - margin;
  if (f.priceMin <= 0.00001) f.priceMin = 0;
  f.priceMax = pn.dPrice + margin;
  f.firstSlope = ChartSlope({p0.dPrice, p0.dProfit}, {p1.dPrice, p1.dProfit});
  // The end segments are carried on to the axis ends along their slope. Points (2.00, -0.10) and
  // (2.48, 0.38) have slope 1, so the added ends are -0.36 at 1.74 and 0.64 at 2.74.
  f.pairs.push_back({f.priceMin, p0.dProfit - f.firstSlope * (p0.dPrice - f.priceMin)});
  for (int i = 0; i < count; ++i) f.pairs.push_back({points[i].dPrice, points[i].dProfit});
  f.lastSlope = ChartSlope({pm.dPrice, pm.dProfit}, {pn.dPrice, pn.dProfit});
  f.pairs.push_back({f.priceMax, pn.dProfit + f.lastSlope * (f.priceMax - pn.dPrice)});
  // Taken over the extended pairs, so on a sloped end the extreme is the value at the axis end.
  // ChartExtremeText relies on this to recognise an unlimited side.
  f.largest = f.smallest = f.pairs[0].profit;
  for (const PayoffPair& q : f.pairs) {
    if (q.profit > f.largest) f.largest = q.profit;
    if (q.profit < f.smallest) f.smallest = q.profit;
  }

  // Scales: profit 0 on the plot's middle line.
  const Box& P = L.plot;
  // One pixel less than the width, so that priceMax falls on the last column inside the plot.
  f.xScale = (P.right - P.left - 1) / (f.priceMax - f.priceMin);
  f.yScale = f.xScale * factor;
  // The profit that fits in half the plot height. A 400 pixel plot with a price range of 1.00 and
  // factor 1 shows about 0.501 up and down; a larger factor stretches the curve and shows less.
  f.profitTop = (P.bottom - P.top) * 0.5 / f.yScale;
  f.profitBottom = -f.profitTop;
  auto pixel = [&](double price, double profit) {
    return PixelF{(float)((price - f.priceMin) * f.xScale + P.left), (float)(P.bottom - (profit - f.profitBottom) * f.yScale)};
  };
  for (const PayoffPair& q : f.pairs) f.pixels.push_back(pixel(q.price, q.profit));
  f.leftEnd = {(float)P.left, f.pixels.front().y};
  f.rightEnd = f.pixels.back();
  f.zeroY = pixel(0, 0).y;

  // Regions between curve and zero line, break-even price labels and marks.
  const PixelF zeroLeft{(float)P.left, f.zeroY}, zeroRight{(float)(P.right - 1), f.zeroY};
  // Each region runs from the zero line along the curve to the next zero point, filled by the last
  // nonzero sign seen. Profits -1, 0, 1 give a loss region from the left end to the break-even and
  // a profit region from there to the right end.
  ChartPath path;
  path.Add(zeroLeft, f.leftEnd);
  PixelF current = f.leftEnd;
  uint32_t brush = kPayoffWhite;
  const size_t n = f.pairs.size();
  for (size_t i = 0; i < n; ++i) {
    const PixelF& px = f.pixels[i];
    const double profit = f.pairs[i].profit;
    path.Add(current, px);
    current = px;
    if (profit > 0) {
      brush = kPayoffProfit;
    } else if (ChartZero5(profit)) {
      if (!path.pts.empty()) f.regions.push_back({path.pts, brush});
      path.pts.clear();
      if (i + 1 < n) {
        // The label sits to the right of the point, so it goes below a curve that rises from there
        // and above one that does not.
        const float top = f.pairs[i + 1].profit > 0 ? px.y : px.y - 20;
        f.priceLabels.push_back(
            ChartTextOf(ChartFormat("%.4f", f.pairs[i].price), px.x, top, px.x + 60, top + 20, kPayoffBlack, kFontArial12, kAlignLeft));
      }
    } else {
      brush = kPayoffLoss;
    }
  }
  // If the last pair is itself zero, its region was closed in the loop and nothing is left to
  // close here.
  if (!path.pts.empty()) {
    path.Add(f.rightEnd, zeroRight);
    f.regions.push_back({path.pts, brush});
  }
  for (size_t i = 0; i < n; ++i)
    if (ChartZero5(f.pairs[i].profit)) f.marks.push_back(f.pixels[i]);

  // Axis labels: the extremes (the axis end where the curve leaves the plot), "0", the underlying's price.
  auto colourOf = [](double v) { return ChartZero6(v) ? kPayoffBlack : (v > 0 ? kPayoffProfit : kPayoffLoss); };
  for (size_t i = 0; i < n; ++i) {
    if (!ChartZero6(f.pairs[i].profit - f.largest)) continue;
    double v = f.largest, y = f.pixels[i].y;
    // An extreme above the plot is labelled at the top edge with the profit that edge stands for.
    // The colour still follows the real extreme.
    if (f.pixels[i].y < P.top && f.profitTop > 0) {
      v = f.profitTop;
      y = P.top;
    }
    f.axisLabels.push_back(ChartTextOf(ChartFormat("%.4f", v), P.left - 50, y - 10, P.left, y + 10, colourOf(f.largest), kFontArial12,
                                kAlignRight));
  }
  for (size_t i = 0; i < n; ++i) {
    if (!ChartZero6(f.pairs[i].profit - f.smallest)) continue;
    double v = f.smallest, y = f.pixels[i].y;
    if (f.pixels[i].y > P.bottom && f.profitBottom < 0) {
      v = f.profitBottom;
      y = P.bottom;
    }
    f.axisLabels.push_back(ChartTextOf(ChartFormat("%.4f", v), P.left - 50, y - 10, P.left, y + 10, colourOf(f.smallest),
                                kFontArial12, kAlignRight));
  }
  f.axisLabels.push_back(ChartTextOf("0", P.left - 50, f.zeroY - 10, P.left, f.zeroY + 10, kPayoffBlack, kFontArial12, kAlignRight));
  // An underlying price of zero means there is none: neither the triangle nor a price label is
  // added. A price outside the axis gets the two axis ends as labels instead.
  if (!ChartZero6(underlyingPrice)) {
    if (underlyingPrice > f.priceMin && underlyingPrice < f.priceMax) {
      const float x = pixel(underlyingPrice, 0).x;
      f.triangle = true;
      // The tip touches the bottom edge and the base lies seven pixels higher, so the mark points
      // down at the price label.
      f.triangleAt[0] = {x, (float)P.bottom};
      f.triangleAt[1] = {x - 5, (float)(P.bottom - 7)};
      f.triangleAt[2] = {x + 5, (float)(P.bottom - 7)};
      f.axisLabels.push_back(ChartTextOf(ChartFormat("%.4f", underlyingPrice), x - 20, P.bottom, x + 30, P.bottom + 16, kPayoffBlack,
                                  kFontArial12, kAlignLeft));
    } else {
      f.axisLabels.push_back(ChartTextOf(ChartFormat("%.4f", f.priceMin), P.left, P.bottom, P.left + 50, P.bottom + 16, kPayoffBlack,
                                  kFontArial12, kAlignLeft));
      f.axisLabels.push_back(ChartTextOf(ChartFormat("%.4f", f.priceMax), P.right - 21, P.bottom, P.right + 29, P.bottom + 16,
                                  kPayoffBlack, kFontArial12, kAlignLeft));
    }
  }

  // Summary.
  ChartBreakEvens(f);
  // Left empty when the curve never gets above zero; the panel row then shows its caption without
  // a value. The loss below works the same way.
  if (f.largest > 0) f.maxProfit = ChartExtremeText(f, f.largest, "＋∞");
  if (f.smallest < 0) f.maxLoss = ChartExtremeText(f, f.smallest, "－∞");
  const double x = L.panel.left + 10;
  double y = L.panel.top + 15;
  // The lambda reads y by reference, so the steps between the calls move the next row down.
  auto row = [&](const char* caption, const std::string& value, double w, double h, uint32_t colour, bool centre) {
    f.summary.push_back(ChartTextOf(caption, x, y, x + 80, y + 20, colour, kFontSong13, kAlignLeft, centre));
    f.summary.push_back(ChartTextOf(value, x + 80, y, x + 80 + w, y + h, colour, kFontSong13, kAlignLeft, centre));
  };
  row("盈亏平衡点:", f.breakEvens, 150, 20, kPayoffBlue, true);
  y += 30;
  row("最大盈利:", f.maxProfit, 100, 20, kPayoffProfit, true);
  y += 20;
  row("盈利区间:", ChartIntervalLines(f.profitIntervals), 150, 50, kPayoffProfit, false);
  y += 45;
  row("最大亏损:", f.maxLoss, 150, 20, kPayoffLoss, true);
  y += 20;
  row("亏损区间:", ChartIntervalLines(f.lossIntervals), 150, 50, kPayoffLoss, false);
  return f;
}

}  // namespace krbuilder
