// The peer's kernel: closed-form reference values to six decimals, implied volatility round trips over a
// grid of volatilities, terms, strikes, rates and both kinds, the "no solution" cases, and the indicator
// fields the peer serves from it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "KrPeerPricing.h"

using namespace krkernel;

namespace {

// Gap from |v| to the next larger double, the unit for the round-trip tolerances below. It scales
// with the price: about 2.8e-17 for a price of 0.199, and the smallest subnormal for 0.
double Ulp(double v) {
  v = std::fabs(v);
  return std::nextafter(v, std::numeric_limits<double>::infinity()) - v;
}

// Checks prices and sensitivities against fixed numbers. The round-trip test takes its prices from
// the kernel and inverts them, so a pricing error that the solver mirrors would only show here.
// With these inputs d1 is about 0.7693 and d2 about 0.6278.
TEST(PeerPricingTest, ReferenceValuesToSixDecimals) {
  const double T = 0.5, S = 42, K = 40, r = 0.10, s = 0.20;
  struct Case {
    const char* name;
    double got, expect;
  } cases[] = {
      {"call", CalcTheoPriceExact(0, T, S, K, r, s), 4.759422},
      {"put", CalcTheoPriceExact(1, T, S, K, r, s), 0.808599},
      {"call delta", CalcDeltaExact(0, T, S, K, r, s), 0.779131},
      {"put delta", CalcDeltaExact(1, T, S, K, r, s), -0.220869},
      {"gamma", CalcGammaExact(T, S, K, r, s), 0.049963},
      {"vega", CalcVegaExact(T, S, K, r, s), 8.813415},
      {"call theta", CalcThetaExact(0, T, S, K, r, s), -4.559092},
      {"put theta", CalcThetaExact(1, T, S, K, r, s), -0.754174},
      {"call rho", CalcRhoExact(0, T, S, K, r, s), 13.982046},
      {"put rho", CalcRhoExact(1, T, S, K, r, s), -5.042543},
  };
  // The expected values are rounded to six decimals, so half a unit of the last decimal, 5e-7, is
  // the tightest tolerance they support.
  for (const Case& c : cases) EXPECT_NEAR(c.expect, c.got, 5e-7) << c.name;
  // Parity holds to rounding; volatility 0 is the discounted intrinsic value.
  EXPECT_NEAR(S - K * std::exp(-r * T), cases[0].got - cases[1].got, 1e-14 * S);
  // ln(S / (K e^-rT)) is about 0.0988 here, so the call takes the branch that adds S - K e^-rT
  // (about 3.9508) to a zero out-of-the-money part. The put is that part alone, hence the exact
  // comparison with 0 below.
  EXPECT_DOUBLE_EQ(S - K * std::exp(-r * T), CalcTheoPriceExact(0, T, S, K, r, 0.0));
  EXPECT_EQ(0.0, CalcTheoPriceExact(1, T, S, K, r, 0.0));
  // Inputs outside the model are NaN.
  EXPECT_TRUE(std::isnan(CalcTheoPriceExact(0, 0.0, S, K, r, s)));
  EXPECT_TRUE(std::isnan(CalcTheoPriceExact(0, T, -1, K, r, s)));
  EXPECT_TRUE(std::isnan(CalcDeltaExact(0, T, S, 0, r, s)));
}

// Prices each grid point at a known volatility and solves back. Where the price determines the
// volatility well, the volatility itself is compared; elsewhere many volatilities give nearly the
// same price, so only repricing is required.
TEST(PeerPricingTest, ImpliedVolatilityRoundTripsOverTheGrid) {
  const double vols[] = {0.01, 0.02, 0.05, 0.1, 0.15, 0.2, 0.3, 0.5, 0.8, 1.0, 1.5, 2.0, 3.0};
  // The shortest term is one minute of a 360-day year. With the longest term and the extreme
  // strikes it drives sigma sqrt(T) from about 1.4e-5 to 5.2.
  const double terms[] = {1.0 / (360 * 24 * 60), 1.0 / 360, 7.0 / 360, 30.0 / 360, 0.25, 0.5, 1.0, 2.0, 3.0};
  const double moneyness[] = {0.2, 0.5, 0.8, 0.9, 0.95, 0.99, 1.0, 1.01, 1.05, 1.1, 1.25, 2.0, 5.0};
  const double S = 2.5;
  int cases = 0, bySigma = 0, byPrice = 0, failures = 0;
  // Rate 0 with K = S makes x exactly 0, which reaches the separate erf branch of the normalised
  // price. The loops cover 2 x 2 x 9 x 13 x 13 = 6084 points.
  for (double r : {0.0, 0.03})
    for (int kind : {0, 1})
      for (double T : terms)
        for (double m : moneyness)
          for (double s0 : vols) {
            const double K = S * m;
            const double price = CalcTheoPriceExact(kind, T, S, K, r, s0);
            ASSERT_TRUE(std::isfinite(price));
            // A success that left s unset would still be caught: -1 is far from s0, and repricing
            // at a negative volatility gives NaN.
            double s = -1;
            const int rc = CalcImpliedVol(kind, T, S, K, r, price, &s);
            ++cases;
            if (rc != KR_IV_OK || !std::isfinite(s)) {
              ADD_FAILURE() << "no solution: kind " << kind << " T " << T << " K/S " << m << " r " << r << " sigma "
                            << s0 << " price " << price;
              if (++failures > 20) return;
              continue;
            }
            const double vega = CalcVegaExact(T, S, K, r, s0);
            // vega * 1e-10 is the price change caused by a volatility error of 1e-10. At K = S =
            // 2.5, T = 1, r = 0, s0 = 0.2 it is about 9.9e-11 against 4 ulp of about 1.1e-16, so
            // the volatility is compared. Deep in the money at one minute vega underflows to 0 and
            // the price is compared instead.
            if (vega * 1e-10 > 4 * Ulp(price)) {
              ++bySigma;
              if (!(std::fabs(s - s0) <= 1e-10)) {
                ADD_FAILURE() << "sigma " << s << " for " << s0 << ": kind " << kind << " T " << T << " K/S " << m
                              << " r " << r << " price " << price << " vega " << vega;
                if (++failures > 20) return;
              }
            } else {
              ++byPrice;
              const double again = CalcTheoPriceExact(kind, T, S, K, r, s);
              // Written as a negated <= so that a NaN from repricing counts as a failure.
              if (!(std::fabs(again - price) <= 4 * Ulp(price))) {
                ADD_FAILURE() << "repriced " << again << " for " << price << " (sigma " << s << " for " << s0
                              << "): kind " << kind << " T " << T << " K/S " << m << " r " << r;
                if (++failures > 20) return;
              }
            }
          }
  // Guards the split itself: if the grid or the threshold changes so that the weaker price check
  // takes over, this fails.
  EXPECT_GT(bySigma, cases / 2) << "most points are well-conditioned";
  EXPECT_GT(byPrice, 0) << "the grid reaches the flat corners too";
  std::printf("round trips: %d (%d by volatility, %d by price)\n", cases, bySigma, byPrice);
}

TEST(PeerPricingTest, NoSolutionCasesNeverGiveNaN) {
  // With these values a price of 0.2 is solvable for both kinds: it lies between 0.1357 and 2.5
  // for the call, and between 0 and 2.3643 for the put. Rows using 0.2 are therefore rejected for
  // their one bad input.
  const double T = 0.5, S = 2.5, K = 2.4, r = 0.03;
  const double kd = K * std::exp(-r * T);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
  struct Case {
    int kind;
    double T, S, K, r, price;
  } cases[] = {
      {0, T, S, K, r, (S - kd) * 0.999},            // below the discounted intrinsic value
      {1, T, S, 2.6, r, (2.6 * std::exp(-r * T) - S) - 1e-9},
      {0, T, S, K, r, -0.01},                        // negative
      {1, T, S, K, r, -1e-300},
      {0, T, S, K, r, S},                            // at the upper bound
      {0, T, S, K, r, S * 1.5},                      // above it
      {1, T, S, K, r, kd},
      {0, 0.0, S, K, r, 0.2},                        // T <= 0
      {0, -0.1, S, K, r, 0.2},
      {0, T, 0.0, K, r, 0.2},                        // S or K <= 0
      {1, T, -2.5, K, r, 0.2},
      {0, T, S, 0.0, r, 0.2},
      {0, nan, S, K, r, 0.2},                        // not a number anywhere
      {0, T, nan, K, r, 0.2},
      {0, T, S, nan, r, 0.2},
      {0, T, S, K, nan, 0.2},
      {0, T, S, K, r, nan},
      {1, inf, S, K, r, 0.2},
      {1, T, S, K, r, inf},
  };
  for (const Case& c : cases) {
    // A marker value, compared exactly afterwards to show that a rejected call does not write to
    // its output.
    double s = 123.0;
    EXPECT_EQ(KR_IV_NO_SOLUTION, CalcImpliedVol(c.kind, c.T, c.S, c.K, c.r, c.price, &s))
        << c.kind << " " << c.T << " " << c.S << " " << c.K << " " << c.price;
    EXPECT_EQ(123.0, s) << "left alone";
  }
  EXPECT_EQ(KR_IV_NO_SOLUTION, CalcImpliedVol(0, T, S, K, r, 0.2, nullptr));
  // Exactly at the discounted intrinsic value (the price at volatility 0, as the kernel rounds it): 0.
  struct Zero {
    int kind;
    double K;
  } zeros[] = {{0, K}, {1, K}, {0, 2.6}, {1, 2.6}};
  // The discounted strikes, about 2.3643 and 2.5613, lie on either side of S = 2.5, so each kind
  // is tested both in and out of the money.
  for (const Zero& z : zeros) {
    double s = -1;
    // The price must come from the kernel, because the solver compares it with the same rounded S
    // - K e^-rT. One ulp lower would give no solution, one ulp higher a positive volatility.
    const double price = CalcTheoPriceExact(z.kind, T, S, z.K, r, 0.0);
    EXPECT_EQ(KR_IV_OK, CalcImpliedVol(z.kind, T, S, z.K, r, price, &s)) << z.kind << " " << z.K;
    EXPECT_EQ(0.0, s) << z.kind << " " << z.K;
  }
}

TEST(PeerPricingTest, IndicatorFieldsTheKernelServes) {
  KrPeerOptionInputs in = {0, KrPeerYears(20270324, 20270301), 2.5, 2.45, KR_PEER_RATE,
                           KrPeerModelVolatility("510050"), 0.0};
  EXPECT_DOUBLE_EQ(23 / 365.0, in.T);
  EXPECT_DOUBLE_EQ(0.5 / 365.0, KrPeerYears(20270301, 20270301)) << "the expiry day itself: half a day";
  // An expiry 28 days before the trading date is also raised to half a day, whereas an impossible
  // date such as 30 February gives 0.
  EXPECT_DOUBLE_EQ(0.5 / 365.0, KrPeerYears(20270201, 20270301));
  EXPECT_EQ(0.0, KrPeerYears(20270230, 20270301));
  EXPECT_EQ(0.22, KrPeerModelVolatility("510050"));
  EXPECT_EQ(0.25, KrPeerModelVolatility("159919"));
  // Priced at 0.3, not the model's 0.22, so field 7 cannot pass by returning the model volatility.
  in.last = CalcTheoPriceExact(0, in.T, in.S, in.K, in.r, 0.3);
  // Indexed by field number. Entry 5 and those after 8 are zeros that are not compared, since
  // those fields are not served.
  const double values[14] = {CalcDeltaExact(0, in.T, in.S, in.K, in.r, in.vol),
                             CalcThetaExact(0, in.T, in.S, in.K, in.r, in.vol),
                             CalcGammaExact(in.T, in.S, in.K, in.r, in.vol),
                             CalcVegaExact(in.T, in.S, in.K, in.r, in.vol),
                             CalcRhoExact(0, in.T, in.S, in.K, in.r, in.vol),
                             0,
                             0.22,
                             0.3,
                             CalcTheoPriceExact(0, in.T, in.S, in.K, in.r, in.vol)};
  // Values are compared in units of 0.0001, so 0.22 becomes 2200 and 0.3 becomes 3000; the
  // rounding absorbs the solver's tiny error.
  for (int f = 0; f < 14; ++f) {
    long long v = -1;
    const bool served = KrPeerKernelIndicator(f, in, &v);
    EXPECT_EQ(f <= 4 || f == 6 || f == 7 || f == 8, served) << f;
    if (served) EXPECT_EQ(std::llround(values[f] * 10000), v) << f;
  }
  // No last price, or one no volatility fits: 608 is 0.
  long long v = -1;
  // A last price of 0 skips the solver. The field still counts as served, so the result is true
  // with value 0.
  in.last = 0;
  EXPECT_TRUE(KrPeerKernelIndicator(7, in, &v));
  EXPECT_EQ(0, v);
  in.last = 0.01;  // below the intrinsic value 0.05 (and its discounting)
  EXPECT_TRUE(KrPeerKernelIndicator(7, in, &v));
  EXPECT_EQ(0, v);
}

}  // namespace
