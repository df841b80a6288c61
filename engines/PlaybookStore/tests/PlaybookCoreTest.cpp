// PlaybookCore as tables: the catalogue bytes, the catalogue curves, free-leg curves, the divisor,
// candidates and their values. Runs natively (sanitizers) and under Wine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <iconv.h>
#endif

#include "KrPlaybookCore.h"

namespace {

// A text of this file as GBK: the program's build writes narrow literals as GBK already; the native
// build keeps them UTF-8, so they are converted here.
std::string Gbk(const char* text) {
#ifdef _WIN32
  return text;
#else
  iconv_t cd = iconv_open("GBK", "UTF-8");
  std::string in(text);
  // Large enough for any input: GBK needs at most two bytes for a character, and UTF-8 spends at
  // least one on it.
  std::string out(in.size() * 2 + 1, '\0');
  char* src = &in[0];
  size_t srcLeft = in.size();
  char* dst = &out[0];
  size_t dstLeft = out.size();
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  EXPECT_NE(static_cast<size_t>(-1), r);
  // iconv lowers dstLeft by the bytes it writes, so the difference is the converted length and the
  // unused zeros are cut off.
  out.resize(out.size() - dstLeft);
  return out;
#endif
}

// ---------------------------------------------------------------------------------------------------
// Catalogue

TEST(PlaybookCatalogue, NineRecordsByteForByte) {
  // One row per catalogue record. The test builds the 606 expected bytes from it by fixed offsets
  // instead of through the struct, so a moved field fails even if the code agrees with itself.
  struct Row {
    int64_t id;
    int kind;
    const char* name;
    const char* outlook;
    const char* risk;
  };
  const char* rangeIn = "区间策略，标的价格\r\n    在区间内时盈利，\r\n    区间外亏损";
  const char* rangeOut = "区间策略，标的价格\r\n    到期在区间外时盈利，\r\n    区间内亏损权利金";
  const Row rows[] = {
      {1, 1, "看涨(买call)", "后市看涨交易策略", "风险有限，收益无限"},
      {2, 2, "不跌(卖put)", "后市看涨交易策略", "风险有限，收益有限"},
      {3, 3, "看跌(买put)", "后市看跌交易策略", "风险有限，收益有限"},
      {4, 4, "不涨(卖call)", "后市看跌交易策略", "风险无限，收益有限"},
      {5, 5, "盘整(马鞍式(S))", rangeIn, "风险无限，收益有限"},
      {6, 6, "盘整(勒束式(S))", rangeIn, "风险无限，收益有限"},
      {7, 7, "突破(马鞍式(B))", rangeOut, "风险有限，收益无限"},
      {8, 8, "突破(勒束式(B))", rangeOut, "风险有限，收益无限"},
      {9, 0, "买卖权套利", "套利策略，期权\r\n  到期行权，获得套利收益", ""},
  };
  const KR_struPolicyInfo* cat = krpb::Catalogue();
  ASSERT_NE(nullptr, cat);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    // Starts as all zeros, so the comparison also demands zeros in the gaps between fields and
    // behind each text.
    unsigned char want[606] = {};
    std::memcpy(want + 0, &rows[i].id, 8);
    const std::string name = Gbk(rows[i].name), outlook = Gbk(rows[i].outlook), risk = Gbk(rows[i].risk);
    // Each limit is the distance to the next field, which leaves room for a terminating zero: the
    // name runs from 8 to 136, 128 bytes, and the outlook from 416 to 542, 126 bytes.
    ASSERT_LT(name.size(), 128u);
    ASSERT_LT(outlook.size(), 126u);
    ASSERT_LT(risk.size(), 62u);
    std::memcpy(want + 8, name.data(), name.size());
    std::memcpy(want + 136, &rows[i].kind, 4);
    std::memcpy(want + 416, outlook.data(), outlook.size());
    std::memcpy(want + 542, risk.data(), risk.size());
    EXPECT_EQ(0, std::memcmp(want, &cat[i], 606));
  }
  // The same pointer on a second call shows that the catalogue is not rebuilt, so callers may hold
  // on to it.
  EXPECT_EQ(cat, krpb::Catalogue()) << "built once";
}

TEST(PlaybookCatalogue, IdsAndSharedRules) {
  struct IdCase {
    int64_t id;
    bool in;
    char side;
  };
  // The last id has 1 in its low 32 bits and a bit set above them. It would pass as strategy 1 if
  // the id were cut to an int anywhere on the way. Id 9 is in the catalogue but has no side.
  const IdCase ids[] = {{0, false, 0},
                        {1, true, 'B'},
                        {2, true, 'S'},
                        {3, true, 'B'},
                        {4, true, 'S'},
                        {5, true, 'S'},
                        {6, true, 'S'},
                        {7, true, 'B'},
                        {8, true, 'B'},
                        {9, true, 0},
                        {10, false, 0},
                        {-1, false, 0},
                        {(int64_t(1) << 32) | 1, false, 0}};
  for (const IdCase& c : ids) {
    EXPECT_EQ(c.in, krpb::InCatalogue(c.id)) << c.id;
    EXPECT_EQ(c.side, krpb::SideOfPolicy(c.id)) << c.id;
  }
  struct CodeCase {
    const char* code;
    int type;
  };
  // The short codes matter here: "6", "50" and "61" give 7 although they begin like codes that
  // give 6, so the first characters alone do not decide.
  const CodeCase codes[] = {{"600000", 6}, {"510050", 6}, {"159915", 7}, {"000001", 7},
                            {"6", 7},      {"", 7},       {"50", 7},     {"61", 7}};
  for (const CodeCase& c : codes) EXPECT_EQ(c.type, krpb::MarketTypeOfCode(c.code)) << c.code;
  EXPECT_EQ(7, krpb::MarketTypeOfCode(nullptr));

  // The premium rule: the side's level 1, then the last price, then the fallback.
  struct PremiumCase {
    char side;
    uint32_t bid1, ask1, last, fallback, want;
  };
  // A buyer pays the ask and a seller gets the bid: with 100 and 200 quoted, 'B' gives 200 and 'S'
  // gives 100. A zero at that level moves on to the last price, here 300, and a zero there to the
  // fallback, 400.
  const PremiumCase premiums[] = {
      {'B', 100, 200, 300, 400, 200},       {'S', 100, 200, 300, 400, 100}, {'B', 100, 0, 300, 400, 300},
      {'S', 0, 200, 300, 400, 300},         {'B', 100, 0, 0, 400, 400},     {'S', 0, 200, 0, 0, 0},
      {'S', 0xFFFFFFF0u, 200, 0, 400, 400},  // a "negative" price is not positive
  };
  for (const PremiumCase& c : premiums) {
    KRMD_struOptionSnapshot s = {};
    // Side 1 of the snapshot holds the bids and side 2 the asks; swapping them would exchange the
    // results of 'B' and 'S'.
    s.arrnSide1Price[0] = c.bid1;
    s.arrnSide2Price[0] = c.ask1;
    s.nLastPrice = c.last;
    EXPECT_EQ(c.want, krpb::PremiumOf(s, c.side, c.fallback)) << c.side << " " << c.bid1 << " " << c.ask1;
  }
}

// ---------------------------------------------------------------------------------------------------
// Catalogue curves

// Profit at expiry of strategy id at price x (x 10000), written from the option payoffs.
double ExpectedProfit(int64_t id, const krpb::CurveLeg& a, const krpb::CurveLeg& b, double x) {
  // An independent model to check the curve against. Prices are in ten-thousandths, and `money`
  // turns a price difference into an amount: for a bought call with strike 25000, premium 500 and
  // unit 10000, a price of 25600 gives (600 - 500) / 10000 * 10000 = 100.
  auto call = [&](const krpb::CurveLeg& l) { return std::max(0.0, x - double(l.strike)); };
  auto put = [&](const krpb::CurveLeg& l) { return std::max(0.0, double(l.strike) - x); };
  auto money = [](double term, int64_t unit) { return term / 10000.0 * double(unit); };
  switch (id) {
    case 1:
      return money(call(a) - double(a.premium), a.unit);
    case 2:
      return money(double(a.premium) - put(a), a.unit);
    case 3:
      return money(put(a) - double(a.premium), a.unit);
    case 4:
      return money(double(a.premium) - call(a), a.unit);
    case 5:
    // For pairs, leg `a` is the call and leg `b` the put, each with its own unit, so the two
    // amounts are formed separately and then added.
    case 6:
      return money(double(a.premium) - call(a), a.unit) + money(double(b.premium) - put(b), b.unit);
    // Ids 7 and 8 end up here: both legs bought. Other ids would too, so the helper is meant for 1
    // to 8 only.
    default:
      return money(call(a) - double(a.premium), a.unit) + money(put(b) - double(b.premium), b.unit);
  }
}

// The index fields say which of the 21 points have a special role. The loop treats a point that is
// in none of them as an ordinary grid point.
struct CurveCase {
  const char* what;
  int64_t id;
  krpb::CurveLeg a, b;
  int anchor;  // index of the anchor
  double anchorX;
  std::vector<int> specials;  // indices of the strike points of a pair (mark 1)
  std::vector<int> breakEvens;
  std::vector<double> xs;  // x of some indices: {index, x, index, x, ...}
};

TEST(PlaybookCurve, CatalogueStrategies) {
  // With a unit of 10000 the division in the profit formula cancels, so profits read in the same
  // numbers as prices.
  const int64_t u = 10000;
  // The grid can be followed by hand. For the sold put the step is 300 and the break-even is 25000
  // - 500 = 24500, at index 10. It is squeezed in between the grid values 24700 and 24400, and
  // nine more steps down from 24400 reach 21700 at index 0. Upwards, 25300 at index 13 plus seven
  // steps gives 27400 at index 20. For pairs the break-evens lie outside the strikes by the sum of
  // both premiums: the sold strangle has 25000 - 500 = 24500 and 26000 + 500 = 26500.
  const CurveCase cases[] = {
      // Strike 2.5, premium 0.05: step 0.03; flat 2.26 .. 2.47, anchor 2.5, 2.53, break-even 2.55, 2.56 .. 2.83.
      {"bought call",
       1,
       {25000, 500, u},
       {},
       8,
       25000,
       {},
       {10},
       {0, 22600, 7, 24700, 9, 25300, 10, 25500, 11, 25600, 20, 28300}},
      {"sold put",
       2,
       {25000, 500, u},
       {},
       12,
       25000,
       {},
       {10},
       {0, 21700, 9, 24400, 10, 24500, 11, 24700, 13, 25300, 20, 27400}},
      {"bought put", 3, {25000, 500, u}, {}, 12, 25000, {}, {10}, {0, 21700, 10, 24500, 20, 27400}},
      {"sold call", 4, {25000, 500, u}, {}, 8, 25000, {}, {10}, {0, 22600, 10, 25500, 20, 28300}},
      // A break-even on a grid value replaces it: still 12 sloped points.
      {"break-even on the grid",
       1,
       {25000, 600, u},
       {},
       8,
       25000,
       {},
       {10},
       {9, 25300, 10, 25600, 11, 25900, 20, 28600}},
      // 1.2 x 0.3 > 0.12 x 2.5: the step is 2 x premium / 10 = 0.06.
      {"large premium", 4, {25000, 3000, u}, {}, 8, 25000, {}, {13}, {0, 20200, 9, 25600, 13, 28000, 20, 32200}},
      // Premium above 5/12 of the strike: the walk goes below 0.
      {"deep put", 3, {25000, 12000, u}, {}, 12, 25000, {}, {7}, {7, 13000, 0, -3800, 20, 44200}},
      {"sold straddle",
       5,
       {25000, 400, u},
       {25000, 300, u},
       10,
       25000,
       {},
       {9, 11},
       {0, 17575, 8, 24175, 9, 24300, 11, 25700, 12, 25825, 20, 32425}},
      {"bought straddle", 7, {25000, 400, u}, {25000, 300, u}, 10, 25000, {}, {9, 11}, {8, 24175, 12, 25825}},
      {"sold strangle", 6, {26000, 200, u}, {25000, 300, u}, 10, 25500, {8, 12}, {6, 14}, {9,  25050, 8,  25000,
                                                                                           7,  24600, 6,  24500,
                                                                                           5,  24150, 0,  21900,
                                                                                           11, 25950, 12, 26000,
                                                                                           13, 26400, 14, 26500,
                                                                                           15, 26850, 20, 29100}},
      // The walk passes the put strike and the lower break-even in one step: both points, then the grid value.
      {"bought strangle, cheap",
       8,
       {26000, 20, u},
       {25000, 30, u},
       10,
       25500,
       {7, 13},
       {6, 14},
       {8, 25005, 7, 25000, 6, 24950, 5, 24757.5, 12, 25995, 13, 26000, 14, 26050, 15, 26242.5}},
      {"bought strangle, units differ",
       8,
       {26000, 500, 10000},
       {24000, 700, 10200},
       10,
       25000,
       {8, 12},
       {6, 14},
       {9, 24010, 8, 24000, 7, 23020, 6, 22800, 5, 22030, 12, 26000, 13, 26980, 14, 27200, 15, 27970}},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.what);
    KR_struPolicyPoint pts[21];
    // A nonzero fill, so a field that the curve forgets to write is not mistaken for a proper
    // zero.
    std::memset(pts, 0x5A, sizeof pts);
    ASSERT_EQ(21, krpb::CatalogueCurve(c.id, c.a, c.b, pts));
    const bool pair = c.id >= 5;
    for (int i = 0; i < 21; ++i) {
      SCOPED_TRACE(i);
      const KR_struPolicyPoint& p = pts[i];
      // The unary plus hands the macro a copy instead of a reference, which a packed field could
      // not give, and it makes char fields print as numbers.
      EXPECT_EQ(c.id, +p.iPolicyId);
      if (i > 0) {
        // The small allowance lets two neighbouring points share a price, but not run backwards.
        EXPECT_LT(+pts[i - 1].dPrice, +p.dPrice + 1e-9) << "ascending prices";
      }
      const bool isAnchor = i == c.anchor;
      bool isBe = false, isStrike = false;
      // The three roles are tested in the order anchor, break-even, strike, and the first that
      // applies decides which mark and side are expected.
      for (int b : c.breakEvens) isBe |= b == i;
      for (int s : c.specials) isStrike |= s == i;
      if (isAnchor) {
        EXPECT_DOUBLE_EQ(c.anchorX, p.dPrice);
        EXPECT_EQ(0, +p.cSide);
        // The anchor of a strangle is a midpoint, not a key point.
        EXPECT_EQ(c.id == 6 || c.id == 8 ? 0 : 1, +p.cMark);
      } else if (isBe) {
        EXPECT_EQ(0, +p.cMark);
        EXPECT_EQ(1, +p.cSide);
        // A break-even is told apart by side 1 with mark 0, and its profit must be zero whatever
        // the payoff formula would give there.
        EXPECT_NEAR(0.0, p.dProfit, 1e-9);
      } else if (isStrike) {
        EXPECT_EQ(1, +p.cMark);
        EXPECT_EQ(0, +p.cSide);
      } else {
        EXPECT_EQ(0, +p.cMark);
        if (pair) {
          EXPECT_EQ(0, +p.cSide);
        } else {
          // For a single contract the side field carries the sign of the profit: 1 for a gain, and
          // -1, seen as 0xFF in an unsigned char, otherwise. The bought call at 25300 makes 300 -
          // 500 = -200, so 0xFF.
          EXPECT_EQ(p.dProfit > 0 ? 1 : 0xFF, static_cast<unsigned char>(p.cSide)) << +p.dProfit;
        }
      }
      if (isAnchor && (c.id == 7 || c.id == 8 || c.id == 6)) {
        // At these anchors neither option pays, so the profit is the whole premium with the sign
        // of the side: +500 for the sold strangle with 200 and 300, -700 for the bought straddle
        // with 400 and 300.
        EXPECT_NEAR((c.id == 6 ? 1 : -1) * (c.a.premium / 10000.0 * c.a.unit + c.b.premium / 10000.0 * c.b.unit),
                    p.dProfit, 1e-6);
      } else if (!isBe) {  // a break-even is K -+ premiums, exact only when the units agree
        EXPECT_NEAR(ExpectedProfit(c.id, c.a, c.b, p.dPrice), p.dProfit, 1e-6) << "at " << +p.dPrice;
      }
    }
    // The list alternates index and price, so it is read two at a time, and the index is converted
    // back from double.
    for (size_t k = 0; k + 1 < c.xs.size(); k += 2)
      EXPECT_NEAR(c.xs[k + 1], pts[int(c.xs[k])].dPrice, 1e-6) << "index " << c.xs[k];
    // Counts the break-evens over all points once more, so an additional one at an unlisted index
    // is noticed. The profit is compared with exactly 0 here, not within a tolerance.
    int bes = 0;
    for (const KR_struPolicyPoint& p : pts) bes += p.cSide == 1 && p.dProfit == 0 && p.cMark == 0;
    if (!c.breakEvens.empty()) {
      EXPECT_EQ(int(c.breakEvens.size()), bes);
    }
  }
}

// Ids without a catalogue curve must return 0 and leave the buffer alone. The id with a bit above
// the low 32 guards against truncation to strategy 1.
TEST(PlaybookCurve, OtherIdsWriteNothing) {
  KR_struPolicyPoint pts[21];
  std::memset(pts, 0x5A, sizeof pts);
  const krpb::CurveLeg leg = {25000, 500, 10000};
  for (int64_t id : {int64_t(0), int64_t(9), int64_t(10), (int64_t(1) << 32) | 1, int64_t(-1)}) {
    EXPECT_EQ(0, krpb::CatalogueCurve(id, leg, leg, pts)) << id;
  }
  // One pass after all the ids is enough, since nothing in the loop restores the pattern: a single
  // byte written by any of the calls would still show.
  for (size_t i = 0; i < sizeof pts; ++i) ASSERT_EQ(0x5A, reinterpret_cast<unsigned char*>(pts)[i]);
}

// ---------------------------------------------------------------------------------------------------
// Free-leg curves

struct Pt {
  // Expected price, profit and mark of one point. Unlike the catalogue curves, prices here are
  // plain values such as 2.5, not ten-thousandths, and profits are per unit of the underlying.
  double x, y;
  int mark;
};

TEST(PlaybookFreeCurve, Table) {
  using L = krpb::FreeLeg;
  struct Case {
    const char* what;
    std::vector<L> legs;
    std::vector<Pt> want;
  };
  // Every expected price carries this small offset. It is five times the tolerance of 1e-9 used
  // below, so a curve that left it out would fail.
  const double e = 0.000000005;
  // Expected values follow from adding up the legs. In the call spread the net premium is 0.03 -
  // 0.01 = 0.02, so the profit is -0.02 at 2.5 and 0.1 - 0.02 = 0.08 at 2.6. The line between them
  // crosses zero a fifth of the way along, at 2.52. In the mixed case the profit at 2.5 is 2 *
  // (0.03 + 0.02 - 0.005) = 0.09; beyond it the two sold calls lose 2 per unit of price, so zero
  // is reached 0.045 further, at 2.545. An end that has no zero to reach stays 0.005 outside the
  // outer strike.
  const Case cases[] = {
      // One bought call at 2.5, premium 0.02: the right end moves to the break-even 2.52.
      {"bought call", {{'C', 'B', 25000, 200, 1}}, {{2.495 + e, -0.02, 0}, {2.5 + e, -0.02, 1}, {2.52 + e, 0, 0}}},
      {"bought put, left end",
       {{'P', 'B', 25000, 200, 2}},
       {{2.48 + e, 0, 0}, {2.5 + e, -0.04, 1}, {2.505 + e, -0.04, 0}}},
      {"sold call, right end",
       {{'C', 'S', 25000, 200, 1}},
       {{2.495 + e, 0.02, 0}, {2.5 + e, 0.02, 1}, {2.52 + e, 0, 0}}},
      {"sold put, left end", {{'P', 'S', 25000, 200, 1}}, {{2.48 + e, 0, 0}, {2.5 + e, 0.02, 1}, {2.505 + e, 0.02, 0}}},
      // Bull call spread: break-even 2.52 interpolated between 2.5 and 2.6; both ends flat.
      {"call spread",
       {{'C', 'B', 25000, 300, 1}, {'C', 'S', 26000, 100, 1}},
       {{2.495 + e, -0.02, 0}, {2.5 + e, -0.02, 1}, {2.52 + e, 0, 1}, {2.6 + e, 0.08, 1}, {2.605 + e, 0.08, 0}}},
      // Sold straddle of two lots with a bought put below: kinds and sides mixed; the break-even
      // 2.455 interpolated, the right end stretched down to 2.545.
      {"mixed",
       {{'C', 'S', 25000, 300, 2}, {'P', 'S', 25000, 200, 2}, {'P', 'B', 24000, 50, 2}},
       {{2.395 + e, -0.11, 0}, {2.4 + e, -0.11, 1}, {2.455 + e, 0, 1}, {2.5 + e, 0.09, 1}, {2.545 + e, 0, 0}}},
      // Other kinds pay nothing.
      {"no kind", {{'X', 'B', 25000, 200, 1}}, {{2.495 + e, 0, 0}, {2.5 + e, 0, 1}, {2.505 + e, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int64_t> strikes;
    // One strike per leg in leg order, neither sorted nor made distinct: the mixed case passes
    // 25000, 25000, 24000 and still expects ascending points without repeats.
    for (const L& l : c.legs) strikes.push_back(l.strike);
    std::vector<KR_struPolicyPoint> out(krpb::FreeCurveCapacity(int(strikes.size())));
    const int n = krpb::FreeLegCurve(c.legs.data(), int(c.legs.size()), strikes.data(), int(strikes.size()), out.data(),
                                     int(out.size()));
    // An assertion that stops the test, because the loop below indexes both lists up to n.
    ASSERT_EQ(int(c.want.size()), n);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(c.want[i].x, out[i].dPrice, 1e-9);
      EXPECT_NEAR(c.want[i].y, out[i].dProfit, 1e-9);
      EXPECT_EQ(c.want[i].mark, +out[i].cMark);
      // Free-leg points belong to no catalogue strategy, so the id and the side stay 0 throughout.
      EXPECT_EQ(0, +out[i].iPolicyId);
      EXPECT_EQ(0, +out[i].cSide);
    }
  }
}

// The payoff of one leg with its premium, in plain price units. A bought put at 22000 gives 2.5 -
// 2.2 - 0.1 = 0.2, and selling reverses the sign. An unknown side or a kind of 0 pays nothing,
// which the engine relies on for legs without any price.
TEST(PlaybookFreeCurve, LegPayoff) {
  struct Case {
    char kind, side;
    int64_t x;
    double want;
  };
  // Strike 2.5, premium 0.1.
  const Case cases[] = {
      {'C', 'B', 27000, 0.1}, {'C', 'B', 25000, -0.1}, {'C', 'B', 20000, -0.1}, {'C', 'S', 27000, -0.1},
      {'C', 'S', 24000, 0.1}, {'P', 'B', 22000, 0.2},  {'P', 'B', 25000, -0.1}, {'P', 'S', 22000, -0.2},
      {'P', 'S', 26000, 0.1}, {'P', 'X', 22000, 0.0},  {0, 'B', 22000, 0.0},
  };
  for (const Case& c : cases) {
    const krpb::FreeLeg leg = {c.kind, c.side, 25000, 1000, 1};
    EXPECT_NEAR(c.want, krpb::LegPayoffAtExpiry(c.x, leg), 1e-12) << c.kind << c.side << c.x;
  }
}

// The results fit the largest common divisor that is smaller than every quantity, not the plain
// greatest one: 4 and 8 share 4, but the answer is 2, and 2 with 4 gives 1.
TEST(PlaybookFreeCurve, CommonLegDivisor) {
  struct Case {
    std::vector<int> q;
    int want;
  };
  // Zero, negative and missing quantities all give 1, so the result can serve as a divisor. The
  // two values at the top of the int range check that the search copes with them without overflow:
  // half of 2147483646 is 1073741823, and 2147483647 is prime.
  const Case cases[] = {
      {{2, 4}, 1},
      {{3, 6}, 1},
      {{4, 6}, 2},
      {{4, 8}, 2},
      {{6, 12, 18}, 3},
      {{12}, 6},
      {{5}, 1},
      {{2, 2}, 1},
      {{9, 9}, 3},
      {{1, 7}, 1},
      {{0, 4}, 1},
      {{-4, 8}, 1},
      {{2147483646}, 1073741823},
      {{2147483647}, 1},
      {{}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, krpb::CommonLegDivisor(int(c.q.size()), c.q.data())) << ::testing::PrintToString(c.q);
}

// ---------------------------------------------------------------------------------------------------
// Candidates and values

KRMD_struOptionBasicInfo Basic(const char* trade, char cp, uint32_t strike, char status = '0',
                               const char* underlying = "510050") {
  // Builds one contract from its trading code; fields not set here stay zero.
  KRMD_struOptionBasicInfo b = {};
  // The option code takes what follows the fourth character, so `trade` needs at least four:
  // "C2500" gives "10000" and "P2501" gives "10001". Codes that share a last digit therefore share
  // an option code, and the tests tell contracts apart by trading code.
  std::snprintf(b.szOptionCode, sizeof b.szOptionCode, "1000%s", trade + 4);
  std::snprintf(b.szTradeCode, sizeof b.szTradeCode, "%s", trade);
  std::snprintf(b.szContractName, sizeof b.szContractName, "N%s", trade);
  std::snprintf(b.szUnderlyingCode, sizeof b.szUnderlyingCode, "%s", underlying);
  std::memcpy(b.szUnderlyingName, "UNDERLYING-TEXT-16", 16);  // fills all 16: no terminator
  // Four bytes, so the terminating zero is copied along with the three letters.
  std::memcpy(b.szUnderlyingType, "EBS", 4);
  b.cCallOrPut = cp;
  b.iContractUnit = 10000;
  b.nExercisePrice = strike;
  b.arrcStatus[0] = status;
  return b;
}

TEST(PlaybookCandidates, PairsAndSingles) {
  // Calls 2.4, 2.5, 2.6 and puts 2.5, 2.6, in this order.
  const std::vector<KRMD_struOptionBasicInfo> table = {Basic("C2400", 'C', 24000), Basic("C2500", 'C', 25000),
                                                       Basic("C2600", 'C', 26000), Basic("P2500", 'P', 25000),
                                                       Basic("P2600", 'P', 26000)};
  struct Case {
    int64_t id;
    std::vector<std::pair<std::string, std::string>> rows;  // leg 1, leg 2 trading codes
    char side;
  };
  // Calls serve ids 1 and 4, puts 2 and 3. Straddles, 5 and 7, need equal strikes, so the call at
  // 2.4 has no partner. Strangles, 6 and 8, need the call's strike above the put's, which among
  // these contracts only 2.6 over 2.5 fulfils.
  const Case cases[] = {
      {1, {{"C2400", ""}, {"C2500", ""}, {"C2600", ""}}, 'B'},
      {2, {{"P2500", ""}, {"P2600", ""}}, 'S'},
      {3, {{"P2500", ""}, {"P2600", ""}}, 'B'},
      {4, {{"C2400", ""}, {"C2500", ""}, {"C2600", ""}}, 'S'},
      {5, {{"C2500", "P2500"}, {"C2600", "P2600"}}, 'S'},
      {6, {{"C2600", "P2500"}}, 'S'},
      {7, {{"C2500", "P2500"}, {"C2600", "P2600"}}, 'B'},
      {8, {{"C2600", "P2500"}}, 'B'},
      {9, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Sized to the table, the same bound that the engine allocates for its rows.
    std::vector<KR_struPolicyCode> out(table.size());
    const int n = krpb::BuildCandidates(c.id, table.data(), int(table.size()), out.data());
    ASSERT_EQ(int(c.rows.size()), n);
    for (int i = 0; i < n; ++i) {
      const KR_struPolicyCode& r = out[i];
      EXPECT_STREQ(c.rows[i].first.c_str(), r.arrLeg[0].szTradeCode);
      EXPECT_STREQ(c.rows[i].second.c_str(), r.arrLeg[1].szTradeCode);
      EXPECT_EQ(c.side, +r.arrLeg[0].cSide);
      // An absent second leg must have no side either, not the side of the strategy.
      EXPECT_EQ(c.rows[i].second.empty() ? 0 : c.side, +r.arrLeg[1].cSide);
      EXPECT_EQ(std::string("N") + c.rows[i].first, r.arrLeg[0].szName);
      EXPECT_EQ(std::string("1000") + c.rows[i].first.substr(4), r.arrLeg[0].szOptionCode);
      EXPECT_EQ(10000, +r.arrLeg[0].iUnit);
      // The digits of the trading code are the strike in thousandths: "C2500" gives 2500 * 10 =
      // 25000 in ten-thousandths.
      EXPECT_EQ(std::atoi(c.rows[i].first.c_str() + 1) * 10, +r.arrLeg[0].nStrike);
      if (!c.rows[i].second.empty()) {
        EXPECT_EQ(std::atoi(c.rows[i].second.c_str() + 1) * 10, +r.arrLeg[1].nStrike);
      }
      EXPECT_EQ(std::string("510050"), std::string(r.szUnderlyingCode, 6));
      // The source name fills all 16 bytes without a terminator, so the bytes are compared
      // directly; a string comparison could run on into the next field.
      EXPECT_EQ(0, std::memcmp("UNDERLYING-TEXT-", r.szUnderlyingName, 16));
      EXPECT_STREQ("EBS", r.szPriceMark);
      EXPECT_EQ(6, +r.nMarketType);
      // A new candidate starts as one combination, which the value calculation multiplies by.
      EXPECT_EQ(1, +r.iQuantity);
    }
  }
}

TEST(PlaybookCandidates, StatusAndOrder) {
  struct Case {
    const char* what;
    int64_t id;
    std::vector<KRMD_struOptionBasicInfo> table;
    std::vector<std::pair<std::string, std::string>> rows;
  };
  // A contract is offered only with status '0': both '1' and a zero byte are refused in the
  // single-contract case. In the put-first case the put at 2.4 takes the call at 2.5, the first
  // that fits, and the call at 2.6 gets no row although its strike would fit as well.
  const Case cases[] = {
      // A put that may not be offered is no partner either: the call pairs with the next put.
      {"blocked partner",
       5,
       {Basic("C2500", 'C', 25000), Basic("P2500", 'P', 25000, '1'), Basic("P2501", 'P', 25000)},
       {{"C2500", "P2501"}}},
      {"blocked single", 1, {Basic("C2500", 'C', 25000, '1'), Basic("C2600", 'C', 26000, 0)}, {}},
      // A put before its call still gives the call as leg 1; each contract starts at most one row.
      {"put first",
       6,
       {Basic("P2400", 'P', 24000), Basic("C2500", 'C', 25000), Basic("C2600", 'C', 26000)},
       {{"C2500", "P2400"}}},
      {"same kinds never pair", 7, {Basic("C2500", 'C', 25000), Basic("C2501", 'C', 25000)}, {}},
      {"other underlying", 2, {Basic("P2500", 'P', 25000, '0', "159915")}, {{"P2500", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<KR_struPolicyCode> out(c.table.size());
    const int n = krpb::BuildCandidates(c.id, c.table.data(), int(c.table.size()), out.data());
    ASSERT_EQ(int(c.rows.size()), n);
    for (int i = 0; i < n; ++i) {
      EXPECT_STREQ(c.rows[i].first.c_str(), out[i].arrLeg[0].szTradeCode);
      EXPECT_STREQ(c.rows[i].second.c_str(), out[i].arrLeg[1].szTradeCode);
    }
    // Only this case has an underlying other than the default one: "159915" belongs to market type
    // 7, where the default "510050" gives 6.
    if (std::string(c.what) == "other underlying") {
      EXPECT_EQ(7, +out[0].nMarketType);
    }
  }
}

TEST(PlaybookValues, PerStrategy) {
  const double U = KR_POLICY_UNLIMITED;
  // Negative, so it cannot be confused with a real result in the table, all of which are positive.
  const double kKeep = -7;  // cells a strategy does not write keep what the row held
  struct Case {
    int64_t id;
    double premiumValue, margin, maxProfit, maxLoss, upper, lower;
  };
  // Strikes 2.5 (leg 1) and 2.4 (leg 2); premiums 0.1 and 0.05; row units 10000; basic units 10100 (an
  // adjusted contract) and 10000; margins 3000 and 2500; two combinations.
  const Case cases[] = {
      {1, 2020, kKeep, U, 2000, kKeep, kKeep},       {2, kKeep, 6000, 2000, 48000, kKeep, kKeep},
      {3, 2020, kKeep, 48000, 2000, kKeep, kKeep},   {4, kKeep, 6000, 2000, U, kKeep, kKeep},
      {5, kKeep, 11000, 3000, U, 26500, 23500},      {6, kKeep, 11000, 3000, U, 26500, 22500},
      {7, 3020, kKeep, U, 3000, 26500, 23500},       {8, 3020, kKeep, U, 3000, 26500, 22500},
      {9, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep}, {0, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    KR_struPolicyCode row = {};
    row.arrLeg[0].iUnit = 10000;
    row.arrLeg[0].nStrike = 25000;
    row.arrLeg[1].iUnit = 10000;
    row.arrLeg[1].nStrike = 24000;
    row.iQuantity = 2;
    row.dPremiumValue = row.dMargin = row.dMaxProfit = row.dMaxLoss = row.dUpperBreakEven = row.dLowerBreakEven = kKeep;
    // The values are basic unit, margin and premium. The different units of the two legs make a
    // mix-up visible: id 7 expects 2020 + 1000 = 3020.
    const krpb::RiskLeg l1 = {10100, 3000, 1000}, l2 = {10000, 2500, 500};
    krpb::ComputeRiskValues(c.id, l1, l2, row);
    EXPECT_NEAR(c.premiumValue, row.dPremiumValue, 1e-6);
    EXPECT_NEAR(c.margin, row.dMargin, 1e-6);
    EXPECT_NEAR(c.maxProfit, row.dMaxProfit, 1e-6);
    EXPECT_NEAR(c.maxLoss, row.dMaxLoss, 1e-6);
    EXPECT_NEAR(c.upper, row.dUpperBreakEven, 1e-6);
    EXPECT_NEAR(c.lower, row.dLowerBreakEven, 1e-6);

    // Three combinations: money values three halves of these, break-evens and the marker unchanged.
    KR_struPolicyCode three = row;
    // Starting from the finished row also shows that a recalculation replaces the old values and
    // does not add to them.
    three.iQuantity = 3;
    krpb::ComputeRiskValues(c.id, l1, l2, three);
    // Going from two combinations to three multiplies money by 1.5, so 2020 becomes 3030. The
    // unlimited marker and untouched cells are not amounts and must not be scaled.
    auto scaled = [&](double v) { return v == U || v == kKeep ? v : v * 1.5; };
    EXPECT_NEAR(scaled(row.dPremiumValue), three.dPremiumValue, 1e-6);
    EXPECT_NEAR(scaled(row.dMargin), three.dMargin, 1e-6);
    EXPECT_NEAR(scaled(row.dMaxProfit), three.dMaxProfit, 1e-6);
    EXPECT_NEAR(scaled(row.dMaxLoss), three.dMaxLoss, 1e-6);
    EXPECT_EQ(+row.dUpperBreakEven, +three.dUpperBreakEven);
    EXPECT_EQ(+row.dLowerBreakEven, +three.dLowerBreakEven);
  }
}

TEST(PlaybookValues, PartExampleAndZeros) {
  // Bought put, strike 2.5, premium 0.1, unit 10000, two combinations.
  KR_struPolicyCode row = {};
  row.arrLeg[0].iUnit = 10000;
  row.arrLeg[0].nStrike = 25000;
  row.iQuantity = 2;
  // The put can gain at most (2.5 - 0.1) * 10000 * 2 = 48000, when the underlying falls to zero,
  // and can lose its premium, 0.1 * 10000 * 2 = 2000. The second leg is left empty, as for any
  // single-contract strategy.
  krpb::ComputeRiskValues(3, {10000, 0, 1000}, {}, row);
  EXPECT_DOUBLE_EQ(2000.0, row.dMaxLoss);
  EXPECT_DOUBLE_EQ(48000.0, row.dMaxProfit);
  EXPECT_DOUBLE_EQ(2000.0, row.dPremiumValue);
  // Zero quantity, units and strikes: zero values, never a division.
  for (int64_t id = 1; id <= 8; ++id) {
    KR_struPolicyCode z = {};
    krpb::ComputeRiskValues(id, {}, {}, z);
    // A division of zero by zero would give NaN, which equals neither 0 nor the marker and would
    // fail the check below.
    for (double v : {z.dPremiumValue, z.dMargin, z.dMaxProfit, z.dMaxLoss, z.dUpperBreakEven, z.dLowerBreakEven})
      EXPECT_TRUE(v == 0 || v == KR_POLICY_UNLIMITED) << id << " " << v;
  }
}

TEST(PlaybookValues, PricesAndGreeks) {
  KRMD_struOptionSnapshot s = {};
  s.nRefPrice = 900;
  for (int i = 0; i < 5; ++i) {
    // Each level and side gets its own value, so a swapped side or a shifted level shows: the
    // fifth bid is 996 and the fifth ask 1014.
    s.arrnSide1Price[i] = 1000 - i;
    s.arrnSide2Price[i] = 1010 + i;
  }
  KR_struPolicyCodeLeg leg = {};
  krpb::CopyLegPrices(s, leg);
  EXPECT_EQ(900, +leg.nLastPrice) << "no trade yet: the reference price";
  EXPECT_EQ(1000, +leg.arrnSide1Price[0]);
  EXPECT_EQ(996, +leg.arrnSide1Price[4]);
  EXPECT_EQ(1010, +leg.arrnSide2Price[0]);
  EXPECT_EQ(1014, +leg.arrnSide2Price[4]);
  // Once a trade price exists it takes precedence over the reference price of 900.
  s.nLastPrice = 1005;
  krpb::CopyLegPrices(s, leg);
  EXPECT_EQ(1005, +leg.nLastPrice);

  std::vector<KRMD_struOptionIndicator> rows(7);
  // Ids 601 to 605 fill the five Greeks in this order. The last two ids are among the rows passed
  // in, but the loop below expects nothing from them.
  const int ids[] = {601, 602, 603, 604, 605, 608, 600};
  for (int i = 0; i < 7; ++i) {
    rows[i].nIndicatorId = ids[i];
    rows[i].iValue = (i + 1) * 1234;
  }
  KR_struPolicyCode row = {};
  krpb::TakeGreeks(rows.data(), 7, 1, row);
  for (int g = 0; g < 5; ++g) {
    // The array alternates between the legs, so Greek g of leg index 1 sits at 2 * g + 1. Raw
    // values are in ten-thousandths: the third row holds 3702, and 0.3702 is expected at index 5.
    EXPECT_DOUBLE_EQ((g + 1) * 0.1234, row.arrdGreeks[2 * g + 1]) << g;
    EXPECT_EQ(0.0, +row.arrdGreeks[2 * g]) << "leg 1 untouched";
  }
}

}  // namespace
