// PayoffLayout: what the payoff graph draws for a curve, as plain data. From the curve's points, the client
// size and the strategy kind it works out the scales, every point's place on the screen, the strike and
// break-even points and a draw list (areas, dashed lines, labels, the curve, the dots, the axis line and the
// marker images), which the window's GDI+ painters render as they stand. No Windows header: it builds for
// the program and natively, and its tables run in both.
//
// Screen: x = (price - first price) x x scale, y = (height - 30) - (profit - lowest) x y scale, so 30 pixels
// stay free above and below; the highest and lowest profit both start from 0, so the zero level is always
// inside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KrPlaybookCore.h"  // KR_struPolicyPoint

namespace krpayoff {

// Colours, ARGB.
const uint32_t kDark = 0xFF234164;     // the background
const uint32_t kProfit = 0xFFC80F19;   // R
const uint32_t kLoss = 0xFF5AC81E;     // G
const uint32_t kWhite = 0xFFFFFFFF;
const uint32_t kCurve = 0xFFFFFF00;    // the yellow polyline
const uint32_t kAxis = 0xFF556F94;     // the arrow-capped line at the break-even height
const uint32_t kBackgroundRef = 0x644123;  // the background as a COLORREF (0x00BBGGRR)

// Label alignment in its box, as GDI+ string alignment counts it.
enum Align { kNear = 0, kCenter = 1, kFar = 2 };

struct PointF {
  float x, y;
};
struct BoxF {
  float x, y, w, h;
};

// A filled area: a path-gradient over the path (centre, centre colour, one surround colour per path point),
// or a plain fill in `fill` when `solid`.
struct Area {
  std::vector<PointF> path;
  bool solid = false;
  uint32_t fill = 0;
  PointF centre{0, 0};
  uint32_t centreColour = 0;
  std::vector<uint32_t> surround;
};

struct Segment {
  PointF from, to;
};

struct Label {
  std::string text;
  BoxF box;
  Align align;
  uint32_t colour;
};

// A point's dot: a 4 x 4 circle whose bounding box starts at (left, top), whole pixels.
struct Dot {
  int left, top;
  uint32_t colour;
};

struct DrawList {
  // Only the background: no points, a kind outside 1 to 8, a zero divisor, or a curve whose strike and
  // break-even points do not fit the kind.
  bool backgroundOnly = true;
  // Drawn in this order: areas, dashed lines, labels (the kind's painter), then the curve, the dots, the
  // axis line and the markers.
  std::vector<Area> areas;
  std::vector<Segment> dashed;
  std::vector<Label> labels;
  std::vector<PointF> curve;    // every point in curve order; the line starts at S0
  std::vector<Dot> dots;
  Segment axis{{0, 0}, {0, 0}};  // across the whole width at the first break-even's height
  std::vector<PointF> markers;  // centres of the 10 x 10 marker: break-evens, then strikes
};

// The figures of one paint.
struct Frame {
  bool scaled = false;  // false: no points, or a zero divisor
  double hi = 0, lo = 0;
  double xScale = 0, yScale = 0;
  PointF s0{0, 0}, s1{0, 0};
  std::vector<PointF> screen;                                   // every point, curve order
  std::vector<PointF> strikes, breakEvens;                     // screen points, curve order
  std::vector<KR_struPolicyPoint> strikePoints, breakEvenPoints;  // their curve points
};

// Scales and point arrays of a curve of `count` points in a client area of width x height.
Frame Measure(const KR_struPolicyPoint* points, int count, int width, int height);

// The kind's precondition: how many strike and break-even points it needs (false for a kind outside 1-8).
bool KindNeeds(int strategyId, int& strikes, int& breakEvens);

// The draw list of a curve for strategy kind 1 to 8.
DrawList Layout(const KR_struPolicyPoint* points, int count, int width, int height, int strategyId);

// "%.3f" of price / 10000 and "%.1f" of a profit, as the labels print them.
std::string PriceText(double priceX10000);
std::string ProfitText(double profit);

}  // namespace krpayoff
