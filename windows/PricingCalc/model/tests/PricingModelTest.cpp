// The calculator's model by table: the integrated normal's own values, the "no value" rules, the 360-day
// year from fixed local clocks, the field rules, parity and closed-form reference values within the
// integration's error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "KrPricingModel.h"

using namespace krpricing;

namespace {

const KrClockReading kNoon = {2026, 12, 14, 12, 0, 0};

TEST(PricingModelTest, NormalCdfKeepsTheIntegralsOwnValues) {
  struct Case {
    double x, expect, tol;
  } cases[] = {
      {-5.0, 0.0, 0.0},          // the first trapezoid has width 0
      {0.0, 0.4999997, 5e-8},    // the tail below -5 is left out
      {1.0, 0.8413444, 5e-8},
      {6.0, 0.9999996, 5e-8},
      {-6.0, -4.3e-7, 5e-8},     // integrated from -5 down to -6
  };
  for (const Case& c : cases) {
    if (c.tol == 0)
      EXPECT_EQ(c.expect, NormalCdf(c.x)) << c.x;
    else
      EXPECT_NEAR(c.expect, NormalCdf(c.x), c.tol) << c.x;
  }
  // Far outside the window's range the argument is taken at +-40 (and the call returns at once).
  EXPECT_EQ(NormalCdf(40.0), NormalCdf(1e6));
  EXPECT_EQ(NormalCdf(-40.0), NormalCdf(-1e6));
  EXPECT_EQ(NormalCdf(40.0), NormalCdf(std::numeric_limits<double>::max()));
  EXPECT_NEAR(1.0, NormalCdf(40.0), 2e-6);
  EXPECT_NEAR(0.0, NormalCdf(-40.0), 2e-6);
  // Not a number in, not a number out; an infinite bound is no number either.
  EXPECT_TRUE(std::isnan(NormalCdf(std::nan(""))));
  EXPECT_TRUE(std::isnan(NormalCdf(HUGE_VAL)));
  EXPECT_TRUE(std::isnan(NormalCdf(-HUGE_VAL)));
}

TEST(PricingModelTest, ReferenceValuesWithinTheIntegrationError) {
  // S = 42, K = 40, r = 0.10, sigma = 0.20, T = 0.5 (closed-form values).
  const double T = 0.5, S = 42, K = 40, r = 0.10, s = 0.20;
  struct Case {
    const char* name;
    double got, expect, tol;
  } cases[] = {
      {"call", CalcTheoPrice(0, T, S, K, r, s), 4.759422, 4e-6 * S},
      {"put", CalcTheoPrice(1, T, S, K, r, s), 0.808599, 4e-6 * S},
      {"call delta", CalcDelta(0, T, S, K, r, s), 0.779131, 4e-6},
      {"put delta", CalcDelta(1, T, S, K, r, s), -0.220869, 4e-6},
      {"gamma", CalcGamma(T, S, K, r, s), 0.049963, 1e-6},
      {"vega", CalcVega(T, S, K, r, s), 8.813415, 1e-6},
      {"call theta", CalcTheta(0, T, S, K, r, s), -4.559092, 4e-6 * K * r},
      {"put theta", CalcTheta(1, T, S, K, r, s), -0.754174, 4e-6 * K * r},
      {"call rho", CalcRho(0, T, S, K, r, s), 13.982046, 4e-6 * K * T},
      {"put rho", CalcRho(1, T, S, K, r, s), -5.042543, 4e-6 * K * T},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.expect, c.got, c.tol) << c.name;
}

TEST(PricingModelTest, NoValueRulesAndTheBranchesOfBothKinds) {
  // K = 0: every value built on d1 or d2 is "no value"; the price is evaluated as written.
  const double T = 0.25, S = 3.0, r = 0.03, s = 0.25;
  EXPECT_EQ(KR_PRICING_NO_VALUE, CalcD1(T, S, 0, r, s));
  EXPECT_EQ(KR_PRICING_NO_VALUE, CalcD2(T, S, 0, r, s));
  for (int kind : {0, 1}) {
    EXPECT_EQ(KR_PRICING_NO_VALUE, CalcDelta(kind, T, S, 0, r, s)) << kind;
    EXPECT_EQ(KR_PRICING_NO_VALUE, CalcTheta(kind, T, S, 0, r, s)) << kind;
    EXPECT_EQ(KR_PRICING_NO_VALUE, CalcRho(kind, T, S, 0, r, s)) << kind;
  }
  EXPECT_EQ(KR_PRICING_NO_VALUE, CalcGamma(T, S, 0, r, s));
  EXPECT_EQ(KR_PRICING_NO_VALUE, CalcVega(T, S, 0, r, s));
  // d2 on its own from the inputs, not d1 - sigma sqrt(T).
  const double d1 = CalcD1(T, S, 2.9, r, s), d2 = CalcD2(T, S, 2.9, r, s);
  EXPECT_NEAR(d1 - s * std::sqrt(T), d2, 1e-14);
  EXPECT_DOUBLE_EQ((std::log(S / 2.9) + (r - s * s * 0.5) * T) / (s * std::sqrt(T)), d2);
  // Any kind but 0 is a put.
  for (int kind : {1, 2, -1})
    EXPECT_EQ(CalcTheoPrice(1, T, S, 2.9, r, s), CalcTheoPrice(kind, T, S, 2.9, r, s)) << kind;
  // A volatility typed as 0 still gives finite d1 and d2.
  double rr = 0, vol = 0;
  ReadRateAndVolatility("3", "0", &rr, &vol);
  EXPECT_DOUBLE_EQ(0.000005, vol);
  EXPECT_TRUE(std::isfinite(CalcD1(T, S, 2.9, rr, vol)));
  EXPECT_TRUE(std::isfinite(CalcD2(T, S, 2.9, rr, vol)));
}

TEST(PricingModelTest, ParityEqualGammasAndDeltasOneApart) {
  struct Case {
    double T, S, K, r, s;
  } cases[] = {{0.25, 3.0, 3.0, 0.03, 0.25}, {0.5, 42, 40, 0.10, 0.20}, {1.0, 2.5, 3.2, 0.0, 0.4},
               {90 / 360.0, 2.45, 2.0, 0.015, 0.8}, {2.0, 100, 60, 0.05, 0.15}};
  for (const Case& c : cases) {
    const double call = CalcTheoPrice(0, c.T, c.S, c.K, c.r, c.s), put = CalcTheoPrice(1, c.T, c.S, c.K, c.r, c.s);
    EXPECT_NEAR(c.S - c.K * std::exp(-c.r * c.T), call - put, 4e-6 * (c.S + c.K)) << c.S << " " << c.K;
    EXPECT_EQ(1.0, CalcDelta(0, c.T, c.S, c.K, c.r, c.s) - CalcDelta(1, c.T, c.S, c.K, c.r, c.s)) << c.K;
    // Thetas and rhos from their own branches: apart by r K e^-rT and K T e^-rT.
    const double disc = c.K * std::exp(-c.r * c.T);
    EXPECT_NEAR(-c.r * disc, CalcTheta(0, c.T, c.S, c.K, c.r, c.s) - CalcTheta(1, c.T, c.S, c.K, c.r, c.s),
                4e-6 * c.r * c.K + 1e-12);
    EXPECT_NEAR(c.T * disc, CalcRho(0, c.T, c.S, c.K, c.r, c.s) - CalcRho(1, c.T, c.S, c.K, c.r, c.s),
                4e-6 * c.T * c.K);
    EXPECT_LT(CalcRho(1, c.T, c.S, c.K, c.r, c.s), 0.0);
  }
}

TEST(PricingModelTest, YearsToExpiryOnA360DayYearFromTheLocalDate) {
  struct Case {
    int expiry;
    KrClockReading now;
    double years;
  } cases[] = {
      {20270314, {2026, 12, 14, 12, 0, 0}, 90 / 360.0},  // 90 days: 0.25, not 90/365
      {20270314, {2026, 12, 14, 0, 30, 0}, 90 / 360.0},  // half past midnight: the local date still counts
      {20270314, {2026, 12, 14, 23, 59, 59}, 90 / 360.0},
      {20261214, {2026, 12, 14, 9, 30, 0}, 0.0},          // expires today
      {20261213, {2026, 12, 14, 9, 30, 0}, -1 / 360.0},   // expired yesterday
      {20280229, {2028, 2, 28, 10, 0, 0}, 1 / 360.0},     // a leap day
      {20270101, {2026, 12, 31, 10, 0, 0}, 1 / 360.0},
      {0, kNoon, 0.0},                                    // no date
      {-20270101, kNoon, 0.0},
      {20270230, kNoon, 0.0},  // not a calendar date
      {20271301, kNoon, 0.0},
      {18991231, kNoon, 0.0},
      {20270100, kNoon, 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.years, YearsToExpiry(c.expiry, c.now)) << c.expiry;
  EXPECT_EQ(0.0, YearsToExpiry(20270314, KrClockReading{2026, 2, 30, 0, 0, 0})) << "an invalid clock";
}

TEST(PricingModelTest, RateIsReadInPerCentVolatilityAsAFraction) {
  struct Case {
    const char *rate, *vol;
    double r, sigma;
  } cases[] = {
      {"3", "0.25", 0.03000005, 0.250005}, {"", "", 0.00000005, 0.000005}, {"abc", "x1", 0.00000005, 0.000005},
      {"1.5", "25", 0.01500005, 25.000005}, {"0", "0", 0.00000005, 0.000005}, {"2.75%", "0.3x", 0.02750005, 0.300005},
  };
  for (const Case& c : cases) {
    double r = -1, s = -1;
    ReadRateAndVolatility(c.rate, c.vol, &r, &s);
    EXPECT_NEAR(c.r, r, 1e-15) << c.rate;
    EXPECT_NEAR(c.sigma, s, 1e-13) << c.vol;
  }
}

TEST(PricingModelTest, RowsAndTheirTexts) {
  // The six rows in order, at S = 3.0, K = 3.0, rate 3 %, volatility 0.25, 90 days.
  const KrPricingInputs in = {0, 20270314, 3.0, 3.0};
  double r = 0, s = 0;
  ReadRateAndVolatility("3", "0.25", &r, &s);
  const double T = 0.25;
  const double expect[6] = {CalcTheoPrice(0, T, 3, 3, r, s), CalcDelta(0, T, 3, 3, r, s),
                            CalcTheta(0, T, 3, 3, r, s),     CalcGamma(T, 3, 3, r, s),
                            CalcVega(T, 3, 3, r, s),          CalcRho(0, T, 3, 3, r, s)};
  for (int row = 0; row < KR_PRICING_ROWS; ++row)
    EXPECT_EQ(expect[row], PricingRowValue(row, in, kNoon, "3", "0.25")) << row;
  // A put uses the put branches.
  const KrPricingInputs put = {1, 20270314, 3.0, 3.0};
  EXPECT_EQ(CalcTheoPrice(1, T, 3, 3, r, s), PricingRowValue(0, put, kNoon, "3", "0.25"));
  // Expiry today: every row is not a number (shown "--"); K = 0: "no value" but the price.
  const KrPricingInputs today = {0, 20261214, 3.0, 3.0};
  const KrPricingInputs noStrike = {0, 20270314, 3.0, 0.0};
  for (int row = 0; row < KR_PRICING_ROWS; ++row) {
    EXPECT_FALSE(std::isfinite(PricingRowValue(row, today, kNoon, "3", "0.25"))) << row;
    if (row > 0) EXPECT_EQ(KR_PRICING_NO_VALUE, PricingRowValue(row, noStrike, kNoon, "3", "0.25")) << row;
  }
  const KrPricingInputs itmToday = {0, 20261214, 3.2, 3.0}, noPrice = {1, 20270314, 0.0, 3.0};
  for (int row = 0; row < KR_PRICING_ROWS; ++row) {
    EXPECT_FALSE(std::isfinite(PricingRowValue(row, itmToday, kNoon, "3", "0.25"))) << row;
    EXPECT_FALSE(std::isfinite(PricingRowValue(row, noPrice, kNoon, "3", "0.25"))) << "S = 0, row " << row;
  }
  struct Text {
    double v;
    const char* text;
  } texts[] = {{0.0, "0.000000"},   {1.5, "1.500000"}, {-0.2208694, "-0.220869"}, {KR_PRICING_NO_VALUE, "--"},
               {std::nan(""), "--"}, {HUGE_VAL, "--"}, {-HUGE_VAL, "--"}};
  for (const Text& t : texts) {
    char out[64];
    const int n = KrPricingRowText(t.v, out, sizeof out);
    EXPECT_STREQ(t.text, out);
    EXPECT_EQ(int(std::strlen(t.text)), n);
  }
  char small[4];
  EXPECT_EQ(3, KrPricingRowText(12345.5, small, sizeof small));
  EXPECT_STREQ("123", small);
}

}  // namespace

namespace {

TEST(PricingModelTest, CheckInputTipsTheFirstEmptyFieldInOrder) {
  const char* tips[6] = {"行权价格为“空”！", "到期时间为“空”！", "标的证券为“空”！",
                         "证券波动率为“空”！", "跟盘价格为“空”！", "无风险波动率为“空”！"};
  const char* full[6] = {"2.4500", "2027-03-24", "50ETF", "0.25", "2.5010", "3"};
  EXPECT_EQ(-1, KrPricingFirstEmptyField(full));
  for (int empty = 0; empty < 6; ++empty) {
    // Every field from this one on empty: this one is named.
    const char* texts[6];
    for (int i = 0; i < 6; ++i) texts[i] = i >= empty ? "" : full[i];
    EXPECT_EQ(empty, KrPricingFirstEmptyField(texts));
    EXPECT_STREQ(tips[empty], KrPricingEmptyFieldTip(KrPricingFirstEmptyField(texts)));
    // This one alone empty.
    for (int i = 0; i < 6; ++i) texts[i] = i == empty ? nullptr : full[i];
    EXPECT_EQ(empty, KrPricingFirstEmptyField(texts));
  }
  // After a pick rate and volatility are empty: the volatility is named first.
  const char* picked[6] = {"2.4500", "2027-03-24", "50ETF", "", "2.5010", ""};
  EXPECT_STREQ("证券波动率为“空”！", KrPricingEmptyFieldTip(KrPricingFirstEmptyField(picked)));
  EXPECT_STREQ("", KrPricingEmptyFieldTip(6));
}

TEST(PricingModelTest, FollowPriceSourcesWithThePreviousCloseAsFallback) {
  const int ask[5] = {25010, 25020, 0, 25040, 25050};
  const int bid[5] = {24990, -1, 24970, 24960, 24950};
  struct Case {
    int source;
    long long last, expect;
  } cases[] = {{11, 25000, 25000}, {11, 0, 24800},  {5, 25000, 25010}, {4, 25000, 25020},
               {3, 25000, 24800},  {1, 25000, 25050}, {6, 25000, 24990}, {7, 25000, 24800},
               {10, 25000, 24950}, {0, 25000, 24800}, {12, 25000, 24800}};
  for (const Case& c : cases) EXPECT_EQ(c.expect, KrPricingSourcePrice(c.source, c.last, 24800, ask, bid)) << c.source;
  char text[16];
  KrPricingDateText(20270324, text, sizeof text);
  EXPECT_STREQ("2027-03-24", text);
  KrPricingDateText(0, text, sizeof text);
  EXPECT_STREQ("0", text);
}

}  // namespace
