// The option calculator's pricing model: Black-Scholes for an underlying without dividends, with a
// continuously compounded rate, its cumulative normal integrated numerically (trapezoid from -5, refined by
// midpoints until two estimates differ by at most 1e-6), and the rules that turn the calculator's fields into
// the model's inputs. Pure functions of their arguments, no state, no Windows header: the calculator window
// (windows/PricingCalc) calls them, the host build tests them under the sanitizers and measures them.
//
// The value KR_PRICING_NO_VALUE (-999999.0) means "no value": d1 and d2 give it when K is 0 and every
// sensitivity built on them passes it through. The price has no such test (with K = 0 it is evaluated with
// d1 = -999999.0 and means nothing). T = 0 (expiry today) or T < 0 makes sigma * sqrt(T) zero or not a number,
// so the results are not finite; the window shows such a value and "no value" as "--" (KrPricingRowText).
#pragma once

#include <cstddef>

namespace krpricing {

constexpr double KR_PRICING_NO_VALUE = -999999.0;

// kind: 0 a call, any other value a put. T in years, S and K in yuan, r and sigma as fractions per year.
double CalcD1(double T, double S, double K, double r, double sigma);
double CalcD2(double T, double S, double K, double r, double sigma);  // computed on its own, not d1 - s*sqrt(T)
// The standard normal's distribution at x by the trapezoid integral from -5 (so N(-5) is exactly 0, N(0) is
// 0.4999997 and N(x) below -5 is a small negative number). Arguments beyond +-40 are taken as +-40 (the
// integrand is below 1e-300 there); a NaN or an infinity gives NaN, as the integral itself does. The doublings are
// bounded (KR_PRICING_CDF_MAX_DOUBLINGS), far beyond what any argument inside the bounds needs.
double NormalCdf(double x);
constexpr int KR_PRICING_CDF_MAX_DOUBLINGS = 40;
double NormalDensity(double x);  // exp(-x*x/2) / sqrt(2*pi)
double CalcTheoPrice(int kind, double T, double S, double K, double r, double sigma);
double CalcDelta(int kind, double T, double S, double K, double r, double sigma);
double CalcGamma(double T, double S, double K, double r, double sigma);
double CalcTheta(int kind, double T, double S, double K, double r, double sigma);  // per year
double CalcRho(int kind, double T, double S, double K, double r, double sigma);    // per unit of rate
// S * n(d1) * sqrt(T) per unit of volatility; "no value" passed through, NaN when d1 is not finite (T = 0).
double CalcVega(double T, double S, double K, double r, double sigma);

// A local clock reading (the calculator takes it from the system clock through ToolBox's hookable clock).
struct KrClockReading {
  int year, month, day, hour, minute, second;
};
// Whether yyyymmdd names a calendar date (year 1900 or later).
bool IsCalendarDate(int yyyymmdd);
// Whole days from today's local date to the expiry date, over a 360-day year. An expiry of 0 or below, or
// one that is not a calendar date, gives 0 (as does an invalid clock reading).
double YearsToExpiry(int expiryDate, const KrClockReading& now);

// The rate and volatility fields' texts: each read as a decimal number (an empty or non-numeric text is 0)
// plus 0.000005. The rate field is in per cent (its label says "%"): r = (value + 0.000005) / 100; the
// volatility is a fraction: sigma = value + 0.000005.
void ReadRateAndVolatility(const char* rateText, const char* volText, double* r, double* sigma);

// The calculator's six result rows, in their order: theoretical price, Delta, Theta, Gamma, Vega, Rho.
enum { KR_PRICING_ROWS = 6 };
struct KrPricingInputs {
  int put;         // 1: a put (the contract's call/put character is not 'C')
  int expiryDate;  // yyyymmdd
  double S, K;     // follow price and strike in yuan
};
// One row's value at the given inputs, the rate and volatility read from the fields' texts anew.
double PricingRowValue(int row, const KrPricingInputs& in, const KrClockReading& now, const char* rateText,
                       const char* volText);
// The text a row shows: the value at 6 decimals, or "--" for "no value" and anything not finite. out holds at
// least 64 bytes; the length written.
int KrPricingRowText(double value, char* out, size_t size);

// ---- the calculator's field rules ------------------------------------------------------------------

// The fields CheckInput reads, in its order: strike (6009), expiry (6010), underlying (6011), volatility
// (6002), follow price (6003), rate (6005).
enum { KR_PRICING_CHECKED_FIELDS = 6 };
// The first empty field of texts (in the order above), or -1 when none is empty (a null text is empty).
int KrPricingFirstEmptyField(const char* const texts[KR_PRICING_CHECKED_FIELDS]);
// Its tip ("行权价格为“空”！" ... "无风险波动率为“空”！"; GBK in the Windows build).
const char* KrPricingEmptyFieldTip(int field);

// Price sources, as the source menu numbers them: 1..5 the ask of levels 5..1, 6..10 the bid of levels
// 1..5, 11 the last price.
enum { KR_PRICING_SOURCE_LAST = 11 };
// The follow price (1/10000 yuan) of a source from a snapshot's prices: a price of 0 or below, and any other
// source, give the previous close.
long long KrPricingSourcePrice(int source, long long last, long long preClose, const int* ask, const int* bid);
// The expiry as the page shows it: the digits of "%d" with '-' after the fourth and the sixth ("2027-03-24").
void KrPricingDateText(int yyyymmdd, char* out, size_t size);

}  // namespace krpricing
