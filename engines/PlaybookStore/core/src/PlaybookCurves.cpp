// Payoff curves at expiry: the 21-point curves of the catalogue strategies and the curves of free legs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "KrPlaybookCore.h"

namespace krpb {
namespace {

// Two grid prices closer than this (x 10000) are the same price.
const double kSamePrice = 0.000005;
const char kProfitSide = 1;
const char kLossSide = static_cast<char>(0xFF);

// A price term x 10000 as money for `unit` contracts' worth of underlying.
double Money(double priceTerm, int64_t unit) {
  return priceTerm / 10000.0 * static_cast<double>(unit);
}

void Put(KR_struPolicyPoint& p, double x, double y, char mark, char side) {
  p.dPrice = x;
  p.dProfit = y;
  p.cMark = mark;
  p.cSide = side;
}

// A point the walk must place when it reaches its price.
struct Special {
  double price;
  double profit;
  char mark;
  char side;
};

// Walks `count` points from `start` in steps of h (dir +1 up, -1 down) into out[first], out[first + dir], ...
// Each special point (in the order the walk meets them) is written at the first grid value that reaches
// it; the walk then emits that grid value unless it is the special's own price. Other points get
// `grid(v)` with mark 0 and `side(written)` (written: how many specials are behind).
template <class Grid, class Side>
void Walk(KR_struPolicyPoint* out, int first, int dir, int count, double start, double h, const Special* specials,
          int nSpecials, Grid grid, Side side) {
  int n = 1;
  int done = 0;
  for (int k = 0; k < count; ++k) {
    KR_struPolicyPoint& p = out[first + dir * k];
    const double v = start + dir * n * h;
    if (done < nSpecials) {
      const Special& s = specials[done];
      const bool reached = dir > 0 ? v >= s.price - kSamePrice : v <= s.price + kSamePrice;
      if (reached) {
        Put(p, s.price, s.profit, s.mark, s.side);
        ++done;
        if (std::fabs(v - s.price) <= kSamePrice) ++n;
        continue;
      }
    }
    Put(p, v, grid(v), 0, side(done));
    ++n;
  }
}

void SingleCurve(int64_t id, const CurveLeg& leg, KR_struPolicyPoint* out) {
  const double k = static_cast<double>(leg.strike);
  const double f = static_cast<double>(leg.premium);
  const int64_t u = leg.unit;
  double step = 0.12 * k;
  if (1.2 * f > step) step = 2 * f;
  const double h = step / 10;
  const bool up = id == 1 || id == 4;  // calls: the sloped part lies above the strike
  const bool bought = id == 1 || id == 3;
  const double flat = Money(bought ? -f : f, u);
  const double breakEven = up ? k + f : k - f;
  const int anchor = up ? 8 : 12;
  const int dir = up ? 1 : -1;
  const char flatSide = bought ? kLossSide : kProfitSide;

  Put(out[anchor], k, flat, 1, 0);
  for (int i = 1; i <= 8; ++i) Put(out[anchor - dir * i], k - dir * i * h, flat, 0, flatSide);

  const Special be = {breakEven, 0.0, 0, kProfitSide};
  auto grid = [&](double x) {
    switch (id) {
      case 1:
        return Money(x - k - f, u);
      case 2:
        return Money(f + x - k, u);
      case 3:
        return Money(k - x - f, u);
      default:
        return Money(f + k - x, u);
    }
  };
  // Before the break-even a bought option is at a loss and a sold one in profit; beyond it the reverse.
  auto side = [&](int passed) { return (passed == 0) == bought ? kLossSide : kProfitSide; };
  Walk(out, anchor + dir, dir, 12, k, h, &be, 1, grid, side);
}

void PairCurve(int64_t id, const CurveLeg& call, const CurveLeg& put, KR_struPolicyPoint* out) {
  const double k1 = static_cast<double>(call.strike);
  const double k2 = static_cast<double>(put.strike);
  const double c = static_cast<double>(call.premium);
  const double p = static_cast<double>(put.premium);
  const int64_t u1 = call.unit;
  const int64_t u2 = put.unit;
  const double s = c + p;
  const bool sold = id == 5 || id == 6;
  const bool sameStrike = id == 5 || id == 7;
  const double both = Money(c, u1) + Money(p, u2);  // premiums of both legs

  double anchor;
  double anchorProfit;
  char anchorMark;
  double step;
  if (id == 5) {
    anchor = k1;
    anchorProfit = Money(s, u1);
  } else {
    anchor = static_cast<double>((call.strike + put.strike) / 2);
    anchorProfit = sold ? both : -both;
  }
  const double lower = (id == 5 ? k1 : k2) - s;
  const double upper = k1 + s;
  if (sameStrike) {
    anchorMark = 1;
    step = 0.33 * k1;
  } else {
    anchorMark = 0;
    step = 4.5 * (anchor - lower);
  }
  if (1.2 * s > step) step = 2 * s;
  const double h = step / 10;

  auto grid = [&](double v) {
    switch (id) {
      case 5:
        return Money(s + std::min(0.0, v - k2) + std::min(0.0, k1 - v), u1);
      case 7:
        return Money(std::max(0.0, k2 - v) + std::max(0.0, v - k1) - s, u1);
      case 6:
        return Money(p + std::min(0.0, v - k2), u2) + Money(c + std::min(0.0, k1 - v), u1);
      default:
        return Money(std::max(0.0, v - k1) - c, u1) + Money(std::max(0.0, k2 - v) - p, u2);
    }
  };
  auto side = [](int) { return static_cast<char>(0); };

  Put(out[10], anchor, anchorProfit, anchorMark, 0);
  Special down[2];
  Special up[2];
  int nDown = 0;
  int nUp = 0;
  if (!sameStrike) {
    // The strike points of the pair, met before the break-evens; a break-even on the strike replaces it.
    // Decision (strategies 6 and 8): when one grid step passes both the strike and the break-even, both
    // points are written, the strike's first, each at the grid value that reached it. Only a break-even
    // on the strike itself replaces the strike point; a step passing both happens with any c + p > 0
    // smaller than the step, not only with c + p = 0.
    const Special putStrike = {k2, anchorProfit, 1, 0};
    const Special callStrike = {k1, anchorProfit, 1, 0};
    if (std::fabs(k2 - lower) > kSamePrice) down[nDown++] = putStrike;
    if (std::fabs(k1 - upper) > kSamePrice) up[nUp++] = callStrike;
  }
  down[nDown++] = {lower, 0.0, 0, kProfitSide};
  up[nUp++] = {upper, 0.0, 0, kProfitSide};
  Walk(out, 9, -1, 10, anchor, h, down, nDown, grid, side);
  Walk(out, 11, 1, 10, anchor, h, up, nUp, grid, side);
}

int64_t Gcd(int64_t a, int64_t b) {
  while (b != 0) {
    const int64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

}  // namespace

int CatalogueCurve(int64_t id, const CurveLeg& single, const CurveLeg& put, KR_struPolicyPoint* out) {
  if (id < 1 || id > 8 || !out) return 0;
  std::memset(out, 0, sizeof(KR_struPolicyPoint) * KR_POLICY_CURVE_POINTS);
  if (id <= 4)
    SingleCurve(id, single, out);
  else
    PairCurve(id, single, put, out);
  for (int i = 0; i < KR_POLICY_CURVE_POINTS; ++i) out[i].iPolicyId = id;
  return KR_POLICY_CURVE_POINTS;
}

LegRecord ReadLegRecord(const char* record) {
  LegRecord r = {};
  if (!record) return r;
  std::memcpy(r.tradeCode, record + KR_POLICYLEG_TRADECODE, 24);
  std::memcpy(r.optionCode, record + KR_POLICYLEG_OPTIONCODE, 16);
  r.side = record[KR_POLICYLEG_SIDE];
  std::memcpy(&r.quantity, record + KR_POLICYLEG_QUANTITY, 8);
  return r;
}

double LegPayoffAtExpiry(int64_t x, const FreeLeg& leg) {
  const double v = static_cast<double>(x);
  const double k = static_cast<double>(leg.strike);
  const double f = static_cast<double>(leg.premium);
  double y = 0;
  if (leg.kind == 'C') {
    if (leg.side == 'B')
      y = x > leg.strike ? v - k - f : -f;
    else if (leg.side == 'S')
      y = x > leg.strike ? f - v + k : f;
  } else if (leg.kind == 'P') {
    if (leg.side == 'B')
      y = x < leg.strike ? k - f - v : -f;
    else if (leg.side == 'S')
      y = x < leg.strike ? f + v - k : f;
  }
  return y / 10000.0;
}

int FreeLegCurve(const FreeLeg* legs, int n, const int64_t* strikes, int nStrikes, KR_struPolicyPoint* out,
                 int capacity) {
  if (!legs || n <= 0 || !strikes || nStrikes <= 0 || !out || capacity <= 0) return 0;
  std::vector<int64_t> grid(strikes, strikes + nStrikes);
  std::sort(grid.begin(), grid.end());
  grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
  const int64_t below = grid.front() - 50;
  const int64_t above = grid.back() + 50;
  if (below > 0) grid.insert(grid.begin(), below);
  if (above > 0) grid.push_back(above);

  int count = 0;
  double xPrev = 0;
  double yPrev = 0;
  const size_t last = grid.size() - 1;
  for (size_t j = 0; j < grid.size() && count < capacity; ++j) {
    const double x = static_cast<double>(grid[j]) / 10000.0 + 0.000000005;
    double y = 0;
    for (int i = 0; i < n; ++i) y += LegPayoffAtExpiry(grid[j], legs[i]) * static_cast<double>(legs[i].quantity);
    if (j > 0 && yPrev != 0 && y != 0 && (yPrev < 0) != (y < 0)) {
      Put(out[count++], x - y * (x - xPrev) / (y - yPrev), 0.0, 1, 0);
      if (count >= capacity) break;
    }
    Put(out[count++], x, y, j == 0 || j == last ? 0 : 1, 0);
    xPrev = x;
    yPrev = y;
  }
  for (int i = 0; i < count; ++i) out[i].iPolicyId = 0;

  if (count >= 3) {
    const double kFlat = 0.0000005;
    KR_struPolicyPoint& a = out[0];
    const KR_struPolicyPoint& b = out[1];
    if (b.dPrice != a.dPrice) {
      const double k = (b.dProfit - a.dProfit) / (b.dPrice - a.dPrice);
      if ((k > kFlat && a.dProfit > 0) || (k < -kFlat && a.dProfit < 0)) {
        a.dPrice = a.dPrice - a.dProfit / k;
        a.dProfit = 0;
      }
    }
    KR_struPolicyPoint& z = out[count - 1];
    const KR_struPolicyPoint& y = out[count - 2];
    if (z.dPrice != y.dPrice) {
      const double k = (z.dProfit - y.dProfit) / (z.dPrice - y.dPrice);
      if ((k > kFlat && z.dProfit < 0) || (k < -kFlat && z.dProfit > 0)) {
        z.dPrice = y.dPrice - y.dProfit / k;
        z.dProfit = 0;
      }
    }
  }
  return count;
}

int CommonLegDivisor(int count, const int* quantities) {
  if (count <= 0 || !quantities) return 1;
  int64_t smallest = quantities[0];
  int64_t g = 0;
  for (int i = 0; i < count; ++i) {
    smallest = std::min<int64_t>(smallest, quantities[i]);
    g = Gcd(g, std::llabs(static_cast<int64_t>(quantities[i])));
  }
  if (smallest <= 1) return 1;
  // Every common divisor divides g, and g <= smallest. Below the smallest quantity: g itself when it is
  // smaller, else the largest proper divisor of g.
  if (g < smallest) return static_cast<int>(g);
  for (int64_t d = 2; d * d <= g; ++d)
    if (g % d == 0) return static_cast<int>(g / d);
  return 1;
}

}  // namespace krpb
