// The calculator's Black-Scholes model with its integrated normal; see KrPricingModel.h.
#include "KrPricingModel.h"

#include "KrCivilDate.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace krpricing {
namespace {

// Computed once when the library is loaded.
const double kPi = 4.0 * std::atan(1.0);
// Initialisers in one source file run in order of definition, so kPi has to stay above this line.
const double kSqrt2Pi = std::sqrt(2.0 * kPi);

// The bell curve without its 1 / sqrt(2*pi) factor; NormalCdf divides by kSqrt2Pi once, on return,
// so its 1e-6 tolerance applies to the undivided integral.
double Integrand(double t) { return std::exp(-t * t / 2.0); }

// A comparison with a value that is not a number counts as within the tolerance.
bool Within(double a, double b) { return !(std::fabs(a - b) > 1e-6); }

// strtod reads the longest numeric prefix, so "0.3x" gives 0.3 while "x1" gives 0. Texts it turns
// into an infinity or a NaN also give 0.
double ReadNumber(const char* text) {
  if (!text) return 0.0;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) return 0.0;
  return v;
}

}  // namespace

// With T = 0.5, S = 42, K = 40, r = 0.10 and sigma = 0.20: ln(1.05) = 0.0488, plus (0.02 + 0.10) *
// 0.5 = 0.06, over 0.2 * sqrt(0.5) = 0.1414, gives about 0.769.
double CalcD1(double T, double S, double K, double r, double sigma) {
  if (K == 0) return KR_PRICING_NO_VALUE;
  const double v = sigma * sigma;
  return (std::log(S / K) + (v * 0.5 + r) * T) / (sigma * std::sqrt(T));
}

double CalcD2(double T, double S, double K, double r, double sigma) {
  if (K == 0) return KR_PRICING_NO_VALUE;
  const double v = sigma * sigma;
  return (std::log(S / K) + (r - v * 0.5) * T) / (sigma * std::sqrt(T));
}

double NormalDensity(double x) { return std::exp(-x * x / 2.0) / kSqrt2Pi; }

double NormalCdf(double x) {
  // An infinite bound makes the first midpoint sum inf * 0: the integral of a non-finite argument is not a
  // number (so T = 0 gives no price), as it is for a NaN.
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (x > 40.0) x = 40.0;
  if (x < -40.0) x = -40.0;
  // The signed width of the interval: below -5 it is negative, and so is the sum.
  const double L = x + 5.0;
  double cur = L * (std::exp(-12.5) + Integrand(x)) * 0.5;
  if (Within(0.0, cur)) return cur / kSqrt2Pi;
  uint64_t n = 1;
  for (int doublings = 0;; ++doublings) {
    const double h = L / double(n);
    double m = 0.0;
    for (uint64_t i = 0; i < n; ++i) m += h * Integrand(h * (double(i) + 0.5) - 5.0);
    // The mean of the n-interval trapezoid and the n-midpoint sum is the trapezoid over 2n
    // intervals, so earlier points are not evaluated again. For x = 1 the width is 6: cur starts
    // at 1.8196, the midpoint -2 adds m = 0.8120, and next is 1.3158.
    const double next = (cur + m) * 0.5;
    n *= 2;
    if (Within(cur, next) || doublings + 1 >= KR_PRICING_CDF_MAX_DOUBLINGS) return next / kSqrt2Pi;
    cur = next;
  }
}

double CalcTheoPrice(int kind, double T, double S, double K, double r, double sigma) {
  const double d1 = CalcD1(T, S, K, r, sigma);
  // Taken from d1 rather than CalcD2, which would return the "no value" constant for K = 0 as if
  // it were a real d2.
  const double d2 = d1 - sigma * std::sqrt(T);
  const double disc = K * std::exp(-r * T);
  if (kind == 0) return S * NormalCdf(d1) - disc * NormalCdf(d2);
  return disc * NormalCdf(-d2) - S * NormalCdf(-d1);
}

double CalcDelta(int kind, double T, double S, double K, double r, double sigma) {
  const double d1 = CalcD1(T, S, K, r, sigma);
  // Exact comparison works because CalcD1 returns the constant unchanged.
  if (d1 == KR_PRICING_NO_VALUE) return d1;
  return kind == 0 ? NormalCdf(d1) : NormalCdf(d1) - 1.0;
}

double CalcGamma(double T, double S, double K, double r, double sigma) {
  const double d1 = CalcD1(T, S, K, r, sigma);
  if (d1 == KR_PRICING_NO_VALUE) return d1;
  return NormalDensity(d1) / (std::sqrt(T) * S * sigma);
}

double CalcTheta(int kind, double T, double S, double K, double r, double sigma) {
  const double d1 = CalcD1(T, S, K, r, sigma);
  const double d2 = d1 - sigma * std::sqrt(T);
  if (d1 == KR_PRICING_NO_VALUE || d2 == KR_PRICING_NO_VALUE) return KR_PRICING_NO_VALUE;
  // The decay term is the same for both kinds; only the interest term below changes sign, and at r
  // = 0 the two thetas are equal.
  const double a = S * sigma * NormalDensity(d1) / (2.0 * std::sqrt(T));
  if (kind == 0) return -a - r * K * std::exp(-r * T) * NormalCdf(d2);
  return r * K * std::exp(-r * T) * NormalCdf(-d2) - a;
}

double CalcRho(int kind, double T, double S, double K, double r, double sigma) {
  const double d2 = CalcD2(T, S, K, r, sigma);
  if (d2 == KR_PRICING_NO_VALUE) return d2;
  if (kind == 0) return K * T * std::exp(-r * T) * NormalCdf(d2);
  return -K * T * std::exp(-r * T) * NormalCdf(-d2);
}

double CalcVega(double T, double S, double K, double r, double sigma) {
  const double d1 = CalcD1(T, S, K, r, sigma);
  if (d1 == KR_PRICING_NO_VALUE) return d1;
  // Without this test an infinite d1 would give density 0 times sqrt(0), a finite 0 that the row
  // would show as a real vega.
  if (!std::isfinite(d1)) return std::numeric_limits<double>::quiet_NaN();  // T = 0: no value, as the others
  return S * NormalDensity(d1) * std::sqrt(T);
}

bool IsCalendarDate(int yyyymmdd) {
  int64_t serial = 0;
  return KrCivilDate(yyyymmdd, serial);
}

double YearsToExpiry(int expiryDate, const KrClockReading& now) {
  int days = 0;
  int64_t expiry = 0, today = 0;
  // The range tests on month and day matter because packing can carry: month 11 with day 114 packs
  // to 1214, which reads as December 14.
  if (KrCivilDate(expiryDate, expiry) &&
      KrCivilDate(now.year * 10000 + now.month * 100 + now.day, today) && now.month >= 1 && now.month <= 12 &&
      now.day >= 1 && now.day <= 31)
    days = int(expiry - today);
  return days / 360.0;
}

void ReadRateAndVolatility(const char* rateText, const char* volText, double* r, double* sigma) {
  if (r) *r = (ReadNumber(rateText) + 0.000005) / 100.0;
  // The small addition keeps sigma above zero for an empty field or a typed 0, so d1 does not
  // divide by zero while T is positive.
  if (sigma) *sigma = ReadNumber(volText) + 0.000005;
}

double PricingRowValue(int row, const KrPricingInputs& in, const KrClockReading& now, const char* rateText,
                       const char* volText) {
  double r = 0, sigma = 0;
  ReadRateAndVolatility(rateText, volText, &r, &sigma);
  const double T = YearsToExpiry(in.expiryDate, now);
  const int kind = in.put ? 1 : 0;
  switch (row) {
    case 0:
      return CalcTheoPrice(kind, T, in.S, in.K, r, sigma);
    case 1:
      return CalcDelta(kind, T, in.S, in.K, r, sigma);
    case 2:
      return CalcTheta(kind, T, in.S, in.K, r, sigma);
    case 3:
      return CalcGamma(T, in.S, in.K, r, sigma);
    case 4:
      return CalcVega(T, in.S, in.K, r, sigma);
    case 5:
      return CalcRho(kind, T, in.S, in.K, r, sigma);
    default:
      return KR_PRICING_NO_VALUE;
  }
}

int KrPricingRowText(double value, char* out, size_t size) {
  if (!out || size == 0) return 0;
  const int n = (value == KR_PRICING_NO_VALUE || !std::isfinite(value)) ? std::snprintf(out, size, "--")
                                                                         : std::snprintf(out, size, "%.6f", value);
  // snprintf reports the length it wanted, not what fitted: 12345.5 in a 4-byte buffer leaves
  // "123", and 3 is returned instead of 12.
  return n < 0 ? 0 : (size_t(n) >= size ? int(size) - 1 : n);
}

int KrPricingFirstEmptyField(const char* const texts[KR_PRICING_CHECKED_FIELDS]) {
  for (int i = 0; i < KR_PRICING_CHECKED_FIELDS; ++i)
    if (!texts || !texts[i] || !texts[i][0]) return i;
  return -1;
}

const char* KrPricingEmptyFieldTip(int field) {
  static const char* const kTips[KR_PRICING_CHECKED_FIELDS] = {
      "行权价格为“空”！", "到期时间为“空”！", "标的证券为“空”！",
      "证券波动率为“空”！", "跟盘价格为“空”！", "无风险波动率为“空”！"};
  // The -1 of KrPricingFirstEmptyField may be passed straight in and gives an empty text.
  return field >= 0 && field < KR_PRICING_CHECKED_FIELDS ? kTips[field] : "";
}

long long KrPricingSourcePrice(int source, long long last, long long preClose, const int* ask, const int* bid) {
  // Starting from the previous close covers unknown sources and null arrays. Both arrays hold five
  // prices with level 1 first, so source 5 reads ask[0], source 1 reads ask[4] and source 6 reads
  // bid[0].
  long long price = preClose;
  if (source == KR_PRICING_SOURCE_LAST)
    price = last;
  else if (source >= 6 && source <= 10 && bid)
    price = bid[source - 6];
  else if (source >= 1 && source <= 5 && ask)
    price = ask[5 - source];
  return price > 0 ? price : preClose;
}

void KrPricingDateText(int yyyymmdd, char* out, size_t size) {
  if (!out || size == 0) return;
  char digits[24];
  std::snprintf(digits, sizeof digits, "%d", yyyymmdd);
  std::string text;
  for (size_t i = 0; digits[i]; ++i) {
    // The dash goes in only before a following digit, so a short number gets no trailing dash and
    // 0 stays "0". The date is not validated here.
    if (i == 4 || i == 6) text += '-';
    text += digits[i];
  }
  std::snprintf(out, size, "%s", text.c_str());
}

}  // namespace krpricing
