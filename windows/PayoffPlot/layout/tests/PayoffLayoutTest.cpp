// The payoff graph's layout over small hand-made curves: every kind's areas, dashed lines, labels, axis and
// markers, written out as text so a row shows the whole picture; then the curves that paint only the
// background.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "KrPayoffLayout.h"

using namespace krpayoff;

namespace {

// A curve point: price in yuan, profit, strike mark.
struct Pt {
  // Price is in yuan, ten thousand times smaller than the record's dPrice. The 0 and 1 in the
  // tables' third column become this bool.
  double price, profit;
  bool strike;
};

// Turns the readable points into the records Layout and Measure take. Each record starts zeroed,
// so fields not set here are 0. An empty list gives an empty vector, which is how the "no points"
// row reaches Layout with a count of 0.
std::vector<KR_struPolicyPoint> Curve(int id, const std::vector<Pt>& pts) {
  std::vector<KR_struPolicyPoint> out;
  for (const Pt& p : pts) {
    KR_struPolicyPoint k{};
    k.iPolicyId = id;
    // A price of 2.5 yuan becomes 25000, the unit in which Measure works out xScale and which
    // PriceText turns back into yuan.
    k.dPrice = p.price * 10000;
    k.dProfit = p.profit;
    k.cMark = p.strike ? 1 : 0;
    out.push_back(k);
  }
  return out;
}

// "%g" keeps six significant digits and drops trailing zeros, so 130.0f prints as "130" and a
// result a float rounding step away from 200 still prints as "200". Without this the expected
// texts would depend on the last bit of the arithmetic.
std::string Num(float v) {
  char t[32];
  std::snprintf(t, sizeof t, "%g", static_cast<double>(v));
  return t;
}
std::string At(PointF p) { return "(" + Num(p.x) + "," + Num(p.y) + ")"; }
// The four colours the shapes use become single letters, R for profit and G for loss. A different
// value prints as eight hex digits, so a wrong colour shows itself in the failure message instead
// of passing for a known one.
std::string Colour(uint32_t c) {
  if (c == kDark) return "D";
  if (c == kProfit) return "R";
  if (c == kLoss) return "G";
  if (c == kWhite) return "W";
  char t[16];
  std::snprintf(t, sizeof t, "%08X", c);
  return t;
}
const char* AlignText(Align a) { return a == kNear ? "near" : (a == kFar ? "far" : "centre"); }

// The shape part of a draw list (areas, dashed lines, labels), the axis and the markers, one item a line.
std::string Describe(const DrawList& d) {
  // The flag alone decides this text. The first test checks separately that such a list holds no
  // shapes.
  if (d.backgroundOnly) return "background\n";
  std::string s;
  // Items are written in list order, so the order of areas, dashes, labels and markers is part of
  // what a row expects, not only their positions.
  for (const Area& a : d.areas) {
    s += a.solid ? "solid" : "grad";
    for (PointF p : a.path) s += " " + At(p);
    // A solid area has a single fill, so its centre and surround colours are left out of the text.
    if (a.solid) {
      s += " | " + Colour(a.fill) + "\n";
      continue;
    }
    // A gradient area shows its centre point and colour, then the surround colours in the order of
    // the path's corners. In "buy call" the first area has four corners and D D G G: dark at the
    // two left corners, loss colour at the strike and the break-even.
    s += " | " + At(a.centre) + " " + Colour(a.centreColour) + " |";
    for (uint32_t c : a.surround) s += " " + Colour(c);
    s += "\n";
  }
  for (const Segment& l : d.dashed) s += "dash " + At(l.from) + "-" + At(l.to) + "\n";
  for (const Label& l : d.labels)
    s += "text " + l.text + " (" + Num(l.box.x) + "," + Num(l.box.y) + "," + Num(l.box.w) + "," + Num(l.box.h) +
         ") " + AlignText(l.align) + " " + Colour(l.colour) + "\n";
  // Markers in the rows come as break-evens first, then strikes: "buy call" gives (300,130) for
  // the break-even at 2.6, then (200,230) for the strike at 2.5. The curve and the dots are not
  // part of this text; the first test compares them number by number.
  s += "axis " + At(d.axis.from) + "-" + At(d.axis.to) + "\nmarks";
  for (PointF p : d.markers) s += " " + At(p);
  return s + "\n";
}

// Width 400 and height 260 over prices 2.3 to 2.7 and profits -1000 to 1000: x = (price - 2.3) x 1000,
// y = 130 - profit / 10.
const int W = 400, H = 260;

// One case. The id is both written into the records and passed to Layout, so it picks the kind to
// draw whatever the curve looks like; the background rows use this to pair a curve with a kind it
// does not fit.
struct Row {
  const char* name;
  int id;
  std::vector<Pt> curve;
  const char* expected;
};

// Traced for "buy call": the strike at 2.5 with profit -1000 lies at (200,230), and its dashed
// line runs from 5 px short of the curve, y 225, to the zero level at 130. The break-even label
// starts at x 300 and is 60 wide. With the break-even at 350 only 50 px remain, so the box moves
// to 290 and the text aligns to its far end. Strangle strikes at 150 and 250 have room for 100 px
// boxes side by side; at 180 and 220 the left box moves to 80 and ends at its strike.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"buy call", 1, {{2.3, -1000, 0}, {2.4, -1000, 0}, {2.5, -1000, 1}, {2.6, 0, 0}, {2.7, 1000, 0}},
       "grad (0,130) (0,230) (200,230) (300,130) | (0,180) D | D D G G\n"
       "grad (300,130) (400,130) (400,30) | (300,130) R | R D D\n"
       "dash (200,225)-(200,130)\n"
       "text 2.600 (300,140,60,20) near W\n"
       "text 2.500 (200,110,110,20) near W\n"
       "text -1000.0 (100,240,100,30) far G\n"
       "axis (0,130)-(400,130)\nmarks (300,130) (200,230)\n"},
      {"buy call, break-even within 60 px of the right edge", 1,
       {{2.3, -1000, 0}, {2.5, -1000, 1}, {2.65, 0, 0}, {2.7, 1000, 0}},
       "grad (0,130) (0,230) (200,230) (350,130) | (0,180) D | D D G G\n"
       "grad (350,130) (400,130) (400,30) | (350,130) R | R D D\n"
       "dash (200,225)-(200,130)\n"
       "text 2.650 (290,140,60,20) far W\n"
       "text 2.500 (200,110,110,20) near W\n"
       "text -1000.0 (100,240,100,30) far G\n"
       "axis (0,130)-(400,130)\nmarks (350,130) (200,230)\n"},
      {"sell put", 2, {{2.3, -1000, 0}, {2.4, 0, 0}, {2.5, 1000, 1}, {2.6, 1000, 0}, {2.7, 1000, 0}},
       "grad (0,130) (0,230) (100,130) | (0,180) D | D D G\n"
       "grad (100,130) (200,30) (400,30) (400,130) | (100,130) R | R R D D\n"
       "dash (200,35)-(200,130)\n"
       "text 2.400 (0,110,100,20) far W\n"
       "text 2.500 (200,130,110,20) near W\n"
       "text 1000.0 (200,10,110,20) near R\n"
       "axis (0,130)-(400,130)\nmarks (100,130) (200,30)\n"},
      {"buy put", 3, {{2.3, 1000, 0}, {2.4, 0, 0}, {2.5, -1000, 1}, {2.6, -1000, 0}, {2.7, -1000, 0}},
       "grad (0,30) (0,130) (100,130) | (0,80) D | D D R\n"
       "grad (100,130) (200,230) (400,230) (400,130) | (100,130) G | G G D D\n"
       "dash (200,225)-(200,130)\n"
       "text 2.400 (0,130,100,20) far W\n"
       "text 2.500 (200,110,100,20) near W\n"
       "text -1000.0 (200,240,100,20) near G\n"
       "axis (0,130)-(400,130)\nmarks (100,130) (200,230)\n"},
      {"sell call", 4, {{2.3, 1000, 0}, {2.4, 1000, 0}, {2.5, 1000, 1}, {2.6, 0, 0}, {2.7, -1000, 0}},
       "grad (0,30) (0,130) (300,130) (200,30) | (0,80) D | D D R R\n"
       "grad (300,130) (400,130) (400,230) | (300,130) G | G D D\n"
       "dash (200,35)-(200,130)\n"
       "text 2.600 (300,110,110,20) near W\n"
       "text 2.500 (200,130,110,20) near W\n"
       "text 1000.0 (100,10,100,30) far R\n"
       "axis (0,130)-(400,130)\nmarks (300,130) (200,30)\n"},
      {"sell straddle", 5, {{2.3, -1000, 0}, {2.4, 0, 0}, {2.5, 1000, 1}, {2.6, 0, 0}, {2.7, -1000, 0}},
       "grad (0,230) (0,130) (100,130) | (0,180) D | D D G\n"
       "solid (100,130) (200,30) (300,130) | R\n"
       "grad (300,130) (400,130) (400,230) | (300,130) G | G D D\n"
       "dash (200,35)-(200,130)\n"
       "text 2.400 (0,110,100,20) far W\n"
       "text 2.600 (300,110,100,20) near W\n"
       "text 2.500 (160,130,110,20) centre W\n"
       "text 1000.0 (160,10,110,20) centre R\n"
       "axis (0,130)-(400,130)\nmarks (100,130) (300,130) (200,30)\n"},
      {"sell strangle, strikes 100 px apart", 6,
       {{2.3, -1000, 0}, {2.4, 0, 0}, {2.45, 1000, 1}, {2.55, 1000, 1}, {2.6, 0, 0}, {2.7, -1000, 0}},
       "grad (0,230) (0,130) (100,130) | (0,180) D | D D G\n"
       "solid (100,130) (150,30) (250,30) (300,130) | R\n"
       "grad (300,130) (400,130) (400,230) | (300,130) G | G D D\n"
       "dash (150,35)-(150,130)\ndash (250,35)-(250,130)\n"
       "text 2.400 (0,110,100,20) far W\n"
       "text 2.600 (300,110,100,20) near W\n"
       "text 2.450 (150,140,100,20) near W\n"
       "text 2.550 (250,140,100,20) near W\n"
       "text 1000.0 (150,10,100,20) near R\n"
       "axis (0,130)-(400,130)\nmarks (100,130) (300,130) (150,30) (250,30)\n"},
      {"sell strangle, strikes less than 100 px apart", 6,
       {{2.3, -1000, 0}, {2.4, 0, 0}, {2.48, 1000, 1}, {2.52, 1000, 1}, {2.6, 0, 0}, {2.7, -1000, 0}},
       "grad (0,230) (0,130) (100,130) | (0,180) D | D D G\n"
       "solid (100,130) (180,30) (220,30) (300,130) | R\n"
       "grad (300,130) (400,130) (400,230) | (300,130) G | G D D\n"
       "dash (180,35)-(180,130)\ndash (220,35)-(220,130)\n"
       "text 2.400 (0,110,100,20) far W\n"
       "text 2.600 (300,110,100,20) near W\n"
       "text 2.480 (80,130,100,20) far W\n"
       "text 2.520 (220,130,100,20) near W\n"
       "text 1000.0 (180,10,100,20) near R\n"
       "axis (0,130)-(400,130)\nmarks (100,130) (300,130) (180,30) (220,30)\n"},
      {"buy straddle", 7, {{2.3, 1000, 0}, {2.4, 0, 0}, {2.5, -1000, 1}, {2.6, 0, 0}, {2.7, 1000, 0}},
       "grad (0,30) (0,130) (100,130) | (0,80) D | D D R\n"
       "solid (100,130) (200,230) (300,130) | G\n"
       "grad (300,130) (400,130) (400,30) | (300,130) R | R D D\n"
       "dash (200,225)-(200,130)\n"
       "text 2.400 (0,140,100,20) far W\n"
       "text 2.600 (300,140,100,20) near W\n"
       "text 2.500 (200,110,100,20) near W\n"
       "text -1000.0 (200,240,100,20) near G\n"
       "axis (0,130)-(400,130)\nmarks (100,130) (300,130) (200,230)\n"},
      {"buy strangle, strikes 100 px apart", 8,
       {{2.3, 1000, 0}, {2.4, 0, 0}, {2.45, -1000, 1}, {2.55, -1000, 1}, {2.6, 0, 0}, {2.7, 1000, 0}},
       "grad (0,30) (0,130) (100,130) | (0,80) D | D D R\n"
       "solid (100,130) (150,230) (250,230) (300,130) | G\n"
       "grad (300,130) (400,130) (400,30) | (300,130) R | R D D\n"
       "dash (150,225)-(150,130)\ndash (250,225)-(250,130)\n"
       "text 2.400 (0,140,100,20) far W\n"
       "text 2.600 (300,140,100,20) near W\n"
       "text 2.450 (150,110,100,20) near W\n"
       "text 2.550 (250,110,100,20) near W\n"
       "text -1000.0 (150,240,100,20) near G\n"
       "axis (0,130)-(400,130)\nmarks (100,130) (300,130) (150,230) (250,230)\n"},
      {"buy strangle, strikes less than 100 px apart", 8,
       {{2.3, 1000, 0}, {2.4, 0, 0}, {2.48, -1000, 1}, {2.52, -1000, 1}, {2.6, 0, 0}, {2.7, 1000, 0}},
       "grad (0,30) (0,130) (100,130) | (0,80) D | D D R\n"
       "solid (100,130) (180,230) (220,230) (300,130) | G\n"
       "grad (300,130) (400,130) (400,30) | (300,130) R | R D D\n"
       "dash (180,225)-(180,130)\ndash (220,225)-(220,130)\n"
       "text 2.400 (0,140,100,20) far W\n"
       "text 2.600 (300,140,100,20) near W\n"
       "text 2.480 (80,110,100,20) far W\n"
       "text 2.520 (220,110,100,20) near W\n"
       "text -1000.0 (180,240,100,20) near G\n"
       "axis (0,130)-(400,130)\nmarks (100,130) (300,130) (180,230) (220,230)\n"},
      // Only the background: the kind's strike or break-even count not met, a zero divisor, no kind.
      {"a buy-call curve drawn as a straddle", 5,
       {{2.3, -1000, 0}, {2.5, -1000, 1}, {2.6, 0, 0}, {2.7, 1000, 0}}, "background\n"},
      {"a straddle curve drawn as a strangle", 6,
       {{2.3, -1000, 0}, {2.4, 0, 0}, {2.5, 1000, 1}, {2.6, 0, 0}, {2.7, -1000, 0}}, "background\n"},
      {"no strike marked", 1, {{2.3, -1000, 0}, {2.6, 0, 0}, {2.7, 1000, 0}}, "background\n"},
      {"all prices equal", 1, {{2.5, -1000, 1}, {2.5, 0, 0}, {2.5, 1000, 0}}, "background\n"},
      {"all profits zero", 1, {{2.3, 0, 0}, {2.5, 0, 1}, {2.7, 0, 0}}, "background\n"},
      {"no points", 1, {}, "background\n"},
      {"strategy id -1", -1, {{2.3, -1000, 0}, {2.5, -1000, 1}, {2.6, 0, 0}, {2.7, 1000, 0}}, "background\n"},
      {"strategy id 9", 9, {{2.3, -1000, 0}, {2.5, -1000, 1}, {2.6, 0, 0}, {2.7, 1000, 0}}, "background\n"},
      {"strategy id 0", 0, {{2.3, -1000, 0}, {2.5, -1000, 1}, {2.6, 0, 0}, {2.7, 1000, 0}}, "background\n"},
  };
  // How two background rows fail: the buy-call curve has one point of profit 0, while kind 5 needs
  // two break-evens. With all prices at 2.5 the strike and break-even counts of kind 1 are met,
  // but the price span that divides the width is 0.
  return rows;
}

}  // namespace

// Runs each row through Layout and compares the whole text, then checks the curve and dots that
// the text leaves out.
TEST(PayoffLayout, EveryKindAndTheBackgroundOnlyCases) {
  for (const Row& r : Rows()) {
    // Adds the row's name to a failure inside the loop, which would otherwise show only the shared
    // source line.
    SCOPED_TRACE(r.name);
    const std::vector<KR_struPolicyPoint> pts = Curve(r.id, r.curve);
    const DrawList d = Layout(pts.data(), static_cast<int>(pts.size()), W, H, r.id);
    EXPECT_EQ(r.expected, Describe(d));
    // A background row must leave the shape and curve lists empty as well as set the flag, and it
    // has no points to compare below.
    if (d.backgroundOnly) {
      EXPECT_TRUE(d.areas.empty() && d.dashed.empty() && d.labels.empty() && d.curve.empty() && d.dots.empty() &&
                  d.markers.empty());
      continue;
    }
    // The curve runs through every point from S0; each point has a dot coloured by its profit's sign.
    ASSERT_EQ(pts.size(), d.curve.size());
    // Both sizes are asserted because the loop indexes curve and dots by the number of points; a
    // mismatch ends the test instead of reading past the end.
    ASSERT_EQ(pts.size(), d.dots.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      // 400 px over a span of 0.4 yuan is 1000 px per yuan, counted from the first point's price:
      // 2.65 lands at x 350.
      EXPECT_FLOAT_EQ(static_cast<float>((r.curve[i].price - r.curve[0].price) * 1000), d.curve[i].x) << i;
      // The 200 px between the margins cover a profit range of 2000, so 1000 lands at y 30, 0 at
      // 130 and -1000 at 230.
      EXPECT_FLOAT_EQ(static_cast<float>(130 - r.curve[i].profit / 10), d.curve[i].y) << i;
      // A dot is given by its top left corner, 2 px left of and above the point, to centre the 4
      // px circle the window draws. A point at (200,230) gives 198 and 228, and the first point,
      // at x 0, gives -2.
      EXPECT_EQ(static_cast<int>(d.curve[i].x - 2), d.dots[i].left);
      EXPECT_EQ(static_cast<int>(d.curve[i].y - 2), d.dots[i].top);
      // Only a profit of exactly 0 is white, the same exact test that makes a point a break-even.
      const uint32_t colour = r.curve[i].profit > 0 ? kProfit : (r.curve[i].profit < 0 ? kLoss : kWhite);
      EXPECT_EQ(colour, d.dots[i].colour) << i;
    }
  }
}

// Checks Measure alone, without a kind: the scales, the end points and the collected strikes and
// break-evens.
TEST(PayoffLayout, ScalesKeepTheZeroLevelInsideAndThirtyPixelMargins) {
  // Profits all above zero: the lowest is still 0, so zero sits on the bottom margin.
  const std::vector<KR_struPolicyPoint> up = Curve(1, {{2.0, 100, 0}, {3.0, 300, 1}});
  Frame f = Measure(up.data(), 2, 500, 200);
  // Asserted first, since the scales and points checked below mean something only when the curve
  // could be scaled.
  ASSERT_TRUE(f.scaled);
  EXPECT_EQ(300.0, f.hi);
  EXPECT_EQ(0.0, f.lo);
  // The prices 20000 to 30000 span the full 500 px, giving 0.05 px per price unit. There is no
  // margin at the left or right.
  EXPECT_DOUBLE_EQ(500.0 / 10000, f.xScale);
  // Two margins of 30 px leave 140 of the 200 px for the range 0 to 300.
  EXPECT_DOUBLE_EQ(140.0 / 300, f.yScale);
  EXPECT_FLOAT_EQ(0.0f, f.s0.x);
  // Zero lies at y 170, the height less the bottom margin. A profit of 100 rises by 100 x 140 /
  // 300, about 46.7 px, to about 123.3.
  EXPECT_FLOAT_EQ(170.0f - 100 * 140.0f / 300, f.s0.y);
  EXPECT_FLOAT_EQ(500.0f, f.s1.x);
  // The highest profit touches the top margin: 170 - 300 x 140 / 300 = 30.
  EXPECT_FLOAT_EQ(30.0f, f.s1.y);
  ASSERT_EQ(1u, f.strikes.size());
  EXPECT_TRUE(f.breakEvens.empty());  // no point of profit exactly 0

  // Strike and break-even arrays keep curve order; a point can be both.
  const std::vector<KR_struPolicyPoint> both = Curve(5, {{2.0, -10, 0}, {2.5, 0, 1}, {3.0, 0, 0}, {3.5, 5, 1}});
  // The point at 2.5 is marked and has profit 0, so it counts in both arrays: strikes at 2.5 and
  // 3.5, break-evens at 2.5 and 3.0.
  f = Measure(both.data(), 4, 300, 100);
  ASSERT_EQ(2u, f.strikes.size());
  ASSERT_EQ(2u, f.breakEvens.size());
  // The unary plus passes a copy of the value, so the reference parameter of EXPECT_EQ does not
  // bind to the record's own field.
  EXPECT_EQ(25000.0, +f.strikePoints[0].dPrice);
  EXPECT_EQ(35000.0, +f.strikePoints[1].dPrice);
  EXPECT_EQ(25000.0, +f.breakEvenPoints[0].dPrice);
  EXPECT_EQ(30000.0, +f.breakEvenPoints[1].dPrice);

  // A null array or a count of zero measures nothing.
  EXPECT_FALSE(Measure(nullptr, 3, 300, 100).scaled);
  EXPECT_FALSE(Measure(both.data(), 0, 300, 100).scaled);
}

TEST(PayoffLayout, KindsAndTexts) {
  struct {
    int id, strikes, breakEvens;
    bool known;
  } kinds[] = {{1, 1, 1, true}, {2, 1, 1, true}, {3, 1, 1, true}, {4, 1, 1, true}, {5, 1, 2, true},
               {6, 2, 2, true}, {7, 1, 2, true}, {8, 2, 2, true}, {0, 0, 0, false}, {9, 0, 0, false},
               {-1, 0, 0, false}};
  for (const auto& k : kinds) {
    // The starting value -5 is none of the expected counts, so a KindNeeds that leaves an output
    // unwritten fails. For an unknown id it must return false and still set both to 0.
    int s = -5, b = -5;
    EXPECT_EQ(k.known, KindNeeds(k.id, s, b)) << k.id;
    EXPECT_EQ(k.strikes, s) << k.id;
    EXPECT_EQ(k.breakEvens, b) << k.id;
  }
  // PriceText divides by 10000 and keeps three decimals.
  EXPECT_EQ("2.550", PriceText(25500));
  // A price need not be whole: 459.6 is 0.04596 yuan and rounds up to 0.046.
  EXPECT_EQ("0.046", PriceText(459.6));
  // Profits keep one decimal and their minus sign, and are not divided: -312.46 rounds to -312.5.
  EXPECT_EQ("-312.5", ProfitText(-312.46));
  EXPECT_EQ("0.0", ProfitText(0));
}
