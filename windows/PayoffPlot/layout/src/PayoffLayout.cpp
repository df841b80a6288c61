// The payoff graph's figures and draw list.
#include "KrPayoffLayout.h"

#include <cstdio>

namespace krpayoff {

namespace {

// Free pixels kept above the highest and below the lowest profit; Measure takes it off twice for
// the vertical scale and once for the base line.
const float kMargin = 30.0f;

// The form must take exactly one double; text longer than 63 characters is cut by snprintf, not
// overrun.
std::string Format(const char* form, double v) {
  char text[64];
  std::snprintf(text, sizeof text, form, v);
  return text;
}

// The labels and areas of one kind, over the frame's points.
class Painter {
 public:
  // Reads the first break-even at once, so the frame must hold at least one; Layout compares the
  // point counts before it builds a Painter. The frame and the list are held by reference and must
  // outlive the Painter.
  Painter(const Frame& f, int width, DrawList& out) : f_(f), width_(width), out_(out) {
    zy_ = f.breakEvens[0].y;
  }

  PointF S0() const { return f_.s0; }
  PointF S1() const { return f_.s1; }
  // The index is not checked here or in M; the counts demanded by KindNeeds keep the kinds'
  // painters within range.
  PointF Z(size_t i = 0) const { return f_.breakEvens[i]; }
  PointF M(size_t i = 0) const { return f_.strikes[i]; }
  PointF Left() const { return {0.0f, zy_}; }             // (0, zy)
  PointF Right() const { return {f_.s1.x, zy_}; }         // (x1, zy)
  // Halfway between the curve's start and the zero level on the left edge: with s0.y 180 and zy
  // 130 it is (0, 155).
  PointF LeftCentre() const { return {0.0f, (f_.s0.y + zy_) / 2}; }
  float zy() const { return zy_; }

  // The surround colours pair with the path points by position, so reordering a path means
  // reordering its colours too.
  void Gradient(std::vector<PointF> path, PointF centre, uint32_t centreColour, std::vector<uint32_t> surround) {
    Area a;
    a.path = std::move(path);
    a.centre = centre;
    a.centreColour = centreColour;
    a.surround = std::move(surround);
    out_.areas.push_back(std::move(a));
  }
  void Solid(std::vector<PointF> path, uint32_t colour) {
    Area a;
    a.path = std::move(path);
    a.solid = true;
    a.fill = colour;
    out_.areas.push_back(std::move(a));
  }
  // A dashed line from (M.x, M.y + dy) down or up to (M.x, zy).
  void Dash(size_t strike, float dy) {
    // Screen y grows downwards. A loss strike lies below the zero level and takes dy -5, a profit
    // strike lies above it and takes 5, so the line starts 5 pixels clear of the dot, on the zero
    // level's side. With m.y 180, zy 130 and dy -5 it runs from 175 to 130.
    const PointF m = M(strike);
    out_.dashed.push_back({{m.x, m.y + dy}, {m.x, zy_}});
  }
  void Text(std::string text, BoxF box, Align align, uint32_t colour) {
    out_.labels.push_back({std::move(text), box, align, colour});
  }
  void BreakEvenPrice(size_t i, BoxF box, Align align) {
    Text(PriceText(f_.breakEvenPoints[i].dPrice), box, align, kWhite);
  }
  void StrikePrice(size_t i, BoxF box, Align align) {
    Text(PriceText(f_.strikePoints[i].dPrice), box, align, kWhite);
  }
  void StrikeProfit(size_t i, BoxF box, Align align, uint32_t colour) {
    Text(ProfitText(f_.strikePoints[i].dProfit), box, align, colour);
  }
  int Width() const { return width_; }
  size_t BreakEvenCount() const { return f_.breakEvens.size(); }

 private:
  const Frame& f_;
  int width_;
  DrawList& out_;
  float zy_;
};

const uint32_t D = kDark, R = kProfit, G = kLoss;

void BullBuyCall(Painter& p) {  // 1
  const PointF z = p.Z(), m = p.M();
  // The loss area runs from the left edge to the break-even, dark at the edge and full colour at
  // the strike and break-even.
  p.Gradient({p.Left(), p.S0(), m, z}, p.LeftCentre(), D, {D, D, G, G});
  p.Gradient({z, p.Right(), p.S1()}, z, R, {R, D, D});
  p.Dash(0, -5);
  // The label is 60 wide, so it flips to the left of the break-even when it would pass the right
  // edge: with width 300 and z.x 250 only 50 pixels remain, and the box covers 190 to 250, aligned
  // to its right end.
  if (p.Width() - z.x < 60)
    p.BreakEvenPrice(0, {z.x - 60, z.y + 10, 60, 20}, kFar);
  else
    p.BreakEvenPrice(0, {z.x, z.y + 10, 60, 20}, kNear);
  // The strike lies below the zero level here, so its price goes above that level and its profit
  // under the point, clear of the dashed line between them.
  p.StrikePrice(0, {m.x, p.zy() - 20, 110, 20}, kNear);
  p.StrikeProfit(0, {m.x - 100, m.y + 10, 100, 30}, kFar, G);
}

void BullSellPut(Painter& p) {  // 2
  const PointF z = p.Z(), m = p.M();
  p.Gradient({p.Left(), p.S0(), z}, p.LeftCentre(), D, {D, D, G});
  p.Gradient({z, m, p.S1(), p.Right()}, z, R, {R, R, D, D});
  p.Dash(0, 5);
  p.BreakEvenPrice(0, {z.x - 100, z.y - 20, 100, 20}, kFar);
  p.StrikePrice(0, {m.x, p.zy(), 110, 20}, kNear);
  p.StrikeProfit(0, {m.x, m.y - 20, 110, 20}, kNear, R);
}

void BearBuyPut(Painter& p) {  // 3
  const PointF z = p.Z(), m = p.M();
  // The curve starts in profit for this kind, so the left area takes the profit colour and the
  // strike's side the loss colour.
  p.Gradient({p.S0(), p.Left(), z}, p.LeftCentre(), D, {D, D, R});
  p.Gradient({z, m, p.S1(), p.Right()}, z, G, {G, G, D, D});
  p.Dash(0, -5);
  p.BreakEvenPrice(0, {z.x - 100, z.y, 100, 20}, kFar);
  p.StrikePrice(0, {m.x, p.zy() - 20, 100, 20}, kNear);
  p.StrikeProfit(0, {m.x, m.y + 10, 100, 20}, kNear, G);
}

void BearSellCall(Painter& p) {  // 4
  const PointF z = p.Z(), m = p.M();
  p.Gradient({p.S0(), p.Left(), z, m}, p.LeftCentre(), D, {D, D, R, R});
  p.Gradient({z, p.Right(), p.S1()}, z, G, {G, D, D});
  p.Dash(0, 5);
  p.BreakEvenPrice(0, {z.x, z.y - 20, 110, 20}, kNear);
  p.StrikePrice(0, {m.x, p.zy(), 110, 20}, kNear);
  p.StrikeProfit(0, {m.x - 100, m.y - 20, 100, 30}, kFar, R);
}

// Kinds 5 and 6: loss wings in gradients, a solid profit middle.
void IntervalSell(Painter& p, bool twoStrikes) {
  // Break-evens come in curve order, so z0 borders the first wing and z1 the last; both must
  // exist.
  const PointF z0 = p.Z(0), z1 = p.Z(1);
  p.Gradient({p.S0(), p.Left(), z0}, p.LeftCentre(), D, {D, D, G});
  if (twoStrikes)
    p.Solid({z0, p.M(0), p.M(1), z1}, R);
  else
    p.Solid({z0, p.M(), z1}, R);
  p.Gradient({z1, p.Right(), p.S1()}, z1, G, {G, D, D});
  p.Dash(0, 5);
  if (twoStrikes) p.Dash(1, 5);
  for (size_t i = 0; i < p.BreakEvenCount(); ++i) {
    const PointF z = p.Z(i);
    // The first label ends at its break-even and the second starts at its own, which keeps both
    // off the filled middle.
    if (i == 0)
      p.BreakEvenPrice(i, {z.x - 100, z.y - 20, 100, 20}, kFar);
    else
      p.BreakEvenPrice(i, {z.x, z.y - 20, 100, 20}, kNear);
  }
  if (!twoStrikes) {
    const PointF m = p.M();
    p.StrikePrice(0, {m.x - 40, p.zy(), 110, 20}, kCenter);
    p.StrikeProfit(0, {m.x - 40, m.y - 20, 110, 20}, kCenter, R);
    return;
  }
  const PointF m0 = p.M(0), m1 = p.M(1);
  // Price boxes are 100 wide, so strikes closer than that would have overlapping boxes. At x 200
  // and 260 the boxes are pushed outwards to 100-200 and 260-360; from 100 apart each starts at
  // its own strike.
  if (m1.x - m0.x < 100) {
    p.StrikePrice(0, {m0.x - 100, p.zy(), 100, 20}, kFar);
    p.StrikePrice(1, {m1.x, p.zy(), 100, 20}, kNear);
  } else {
    p.StrikePrice(0, {m0.x, p.zy() + 10, 100, 20}, kNear);
    p.StrikePrice(1, {m1.x, p.zy() + 10, 100, 20}, kNear);
  }
  // With two strikes only the first one's profit is printed.
  p.StrikeProfit(0, {m0.x, m0.y - 20, 100, 20}, kNear, R);
}

// Kinds 7 and 8: profit wings in gradients, a solid loss middle.
void IntervalBuy(Painter& p, bool twoStrikes) {
  const PointF z0 = p.Z(0), z1 = p.Z(1);
  p.Gradient({p.S0(), p.Left(), z0}, p.LeftCentre(), D, {D, D, R});
  if (twoStrikes)
    p.Solid({z0, p.M(0), p.M(1), z1}, G);
  else
    p.Solid({z0, p.M(), z1}, G);
  p.Gradient({z1, p.Right(), p.S1()}, z1, R, {R, D, D});
  p.Dash(0, -5);
  if (twoStrikes) p.Dash(1, -5);
  for (size_t i = 0; i < p.BreakEvenCount(); ++i) {
    const PointF z = p.Z(i);
    if (i == 0)
      p.BreakEvenPrice(i, {z.x - 100, z.y + 10, 100, 20}, kFar);
    else
      p.BreakEvenPrice(i, {z.x, z.y + 10, 100, 20}, kNear);
  }
  if (!twoStrikes) {
    const PointF m = p.M();
    p.StrikePrice(0, {m.x, p.zy() - 20, 100, 20}, kNear);
    p.StrikeProfit(0, {m.x, m.y + 10, 100, 20}, kNear, G);
    return;
  }
  const PointF m0 = p.M(0), m1 = p.M(1);
  if (m1.x - m0.x < 100) {
    p.StrikePrice(0, {m0.x - 100, p.zy() - 20, 100, 20}, kFar);
    p.StrikePrice(1, {m1.x, p.zy() - 20, 100, 20}, kNear);
  } else {
    p.StrikePrice(0, {m0.x, p.zy() - 20, 100, 20}, kNear);
    p.StrikePrice(1, {m1.x, p.zy() - 20, 100, 20}, kNear);
  }
  p.StrikeProfit(0, {m0.x, m0.y + 10, 100, 20}, kNear, G);
}

}  // namespace

// A price of 25000 prints as "2.500".
std::string PriceText(double priceX10000) { return Format("%.3f", priceX10000 / 10000); }
std::string ProfitText(double profit) { return Format("%.1f", profit); }

// Both counts are written even on failure, as 0, so the caller never reads stale values.
bool KindNeeds(int strategyId, int& strikes, int& breakEvens) {
  switch (strategyId) {
    case 1: case 2: case 3: case 4: strikes = 1; breakEvens = 1; return true;
    case 5: case 7: strikes = 1; breakEvens = 2; return true;
    case 6: case 8: strikes = 2; breakEvens = 2; return true;
    default: strikes = breakEvens = 0; return false;
  }
}

Frame Measure(const KR_struPolicyPoint* points, int count, int width, int height) {
  Frame f;
  if (!points || count <= 0) return f;
  for (int i = 0; i < count; ++i) {
    if (points[i].dProfit > f.hi) f.hi = points[i].dProfit;
    if (points[i].dProfit < f.lo) f.lo = points[i].dProfit;
  }
  const double first = points[0].dPrice, last = points[count - 1].dPrice;
  // All prices equal or all profits zero: nothing to scale by, only the background is painted.
  if (!(last != first) || !(f.hi != f.lo)) return f;
  f.xScale = width / (last - first);
  // With height 260 and profits from -50 to 50, 200 pixels cover 100 units, a scale of 2; the zero
  // level then falls at 230 - 50 x 2 = 130.
  f.yScale = (height - 2 * kMargin) / (f.hi - f.lo);
  auto at = [&](const KR_struPolicyPoint& p) {
    return PointF{static_cast<float>((p.dPrice - first) * f.xScale),
                  static_cast<float>((height - kMargin) - (p.dProfit - f.lo) * f.yScale)};
  };
  f.screen.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) f.screen.push_back(at(points[i]));
  f.s0 = {0.0f, f.screen.front().y};
  f.s1 = f.screen.back();
  for (int i = 0; i < count; ++i) {
    // The two tests are independent, so a point may be both strike and break-even. Screen points
    // and curve points are pushed in pairs, so one index serves both arrays.
    if (points[i].cMark == 1) {
      f.strikes.push_back(f.screen[static_cast<size_t>(i)]);
      f.strikePoints.push_back(points[i]);
    }
    // Only a point whose profit is exactly 0 counts; a crossing between two points is not
    // interpolated, so the curve must carry its break-evens as points.
    if (points[i].dProfit == 0.0) {
      f.breakEvens.push_back(f.screen[static_cast<size_t>(i)]);
      f.breakEvenPoints.push_back(points[i]);
    }
  }
  f.scaled = true;
  return f;
}

DrawList Layout(const KR_struPolicyPoint* points, int count, int width, int height, int strategyId) {
  DrawList out;
  int needStrikes = 0, needBreakEvens = 0;
  if (!KindNeeds(strategyId, needStrikes, needBreakEvens)) return out;
  const Frame f = Measure(points, count, width, height);
  if (!f.scaled) return out;
  // The counts must match exactly: a kind 5 curve with three zero-profit points also leaves only
  // the background. This check is what makes the Painter's unchecked indexing valid.
  if (static_cast<int>(f.strikes.size()) != needStrikes || static_cast<int>(f.breakEvens.size()) != needBreakEvens)
    return out;

  Painter p(f, width, out);
  switch (strategyId) {
    case 1: BullBuyCall(p); break;
    case 2: BullSellPut(p); break;
    case 3: BearBuyPut(p); break;
    case 4: BearSellCall(p); break;
    case 5: IntervalSell(p, false); break;
    case 6: IntervalSell(p, true); break;
    case 7: IntervalBuy(p, false); break;
    case 8: IntervalBuy(p, true); break;
  }
  out.backgroundOnly = false;

  out.curve = f.screen;
  for (int i = 0; i < count; ++i) {
    // This p is the screen point and hides the Painter of the same name until the loop ends; the
    // axis below uses the Painter again.
    const PointF p = f.screen[static_cast<size_t>(i)];
    const uint32_t colour = points[i].dProfit > 0 ? kProfit : (points[i].dProfit < 0 ? kLoss : kWhite);
    // Stepping back 2 pixels centres the 4 x 4 dot on the point, and the cast drops the fraction:
    // y 130.7 gives top 128.
    out.dots.push_back({static_cast<int>(p.x - 2), static_cast<int>(p.y - 2), colour});
  }
  out.axis = {{0.0f, p.zy()}, {static_cast<float>(width), p.zy()}};
  for (const PointF& z : f.breakEvens) out.markers.push_back(z);
  for (const PointF& m : f.strikes) out.markers.push_back(m);
  return out;
}

}  // namespace krpayoff
