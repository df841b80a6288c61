// The test peer's option pricing kernel: Black-Scholes for an underlying without dividends with a
// continuously compounded rate, the normal distribution from the complementary error function (accurate
// to the last digits, unlike the calculator's integrated one), its price and sensitivities, and an implied
// volatility solver. The peer's option indicator rows (1105) come from it, so every window that shows
// indicators sees one consistent market; tests take their expected values from it. Portable (no Windows
// header): built in every preset, measured in the bench preset.
#pragma once

namespace krkernel {

// kind: 0 a call, any other value a put. T in years, S and K in yuan, r and sigma as fractions per year.
// Prices and sensitivities need T > 0, S > 0, K > 0, sigma >= 0 and finite r; otherwise they are NaN.
// sigma = 0 gives the discounted intrinsic value.
double CalcTheoPriceExact(int kind, double T, double S, double K, double r, double sigma);
double CalcDeltaExact(int kind, double T, double S, double K, double r, double sigma);
double CalcGammaExact(double T, double S, double K, double r, double sigma);
double CalcVegaExact(double T, double S, double K, double r, double sigma);             // per unit of volatility
double CalcThetaExact(int kind, double T, double S, double K, double r, double sigma);  // per year
double CalcRhoExact(int kind, double T, double S, double K, double r, double sigma);    // per unit of rate

// Results of CalcImpliedVol.
enum { KR_IV_OK = 0, KR_IV_NO_SOLUTION = -1 };
// The volatility at which CalcTheoPriceExact gives price. KR_IV_OK with *sigma set (0 for a price exactly
// at the discounted intrinsic value); KR_IV_NO_SOLUTION, *sigma left alone, for a price below the
// discounted intrinsic value or at or above the upper bound (S for a call, K e^-rT for a put), for T <= 0,
// S or K <= 0 and any input that is not finite. Never gives NaN.
//
// How: the in-the-money side is moved to the out-of-the-money one by put-call parity; the price is
// normalised (x = ln(S e^rT / K) <= 0, b = price / sqrt(S K e^-rT)) and s = sigma sqrt(T) solved from
// ln b(x, s) = ln b*, which is concave and increasing in s, by third-order (Halley) steps from a
// closed-form first guess, kept inside a bracket that every evaluation narrows (a step leaving it falls
// back to Newton, then to bisection).
int CalcImpliedVol(int kind, double T, double S, double K, double r, double price, double* sigma);

// The peer's indicator inputs of one option and the rows it serves from them.
struct KrPeerOptionInputs {
  int kind;     // 0 call, 1 put
  double T;     // years to expiry (calendar days / 365 from the peer's trading date; half a day at least)
  double S;     // the underlying's last price, yuan
  double K;     // strike, yuan
  double r;     // KR_PEER_RATE
  double vol;   // the peer's model volatility of the underlying (KrPeerModelVolatility)
  double last;  // the option's last price, yuan (0: none)
};
constexpr double KR_PEER_RATE = 0.03;
// The peer's model volatility of an underlying: 0.22 for 510050, 0.25 for any other.
double KrPeerModelVolatility(const char* underlyingCode);
// Years from the peer's trading date to an expiry, both yyyymmdd: calendar days / 365, at least half a
// day (an option trades through its expiry day). 0 when a date is not a calendar date.
double KrPeerYears(int expiryDate, int tradingDate);
// An indicator field (0..13, ids 601..610, 616..619) that the kernel serves, in units of 0.0001: fields
// 0-4 (Delta, Theta, Gamma, Vega, Rho) and 8 (theoretical price) at the model volatility, 6 the model
// volatility, 7 the volatility implied by the last price (0 when there is none or none fits). True with
// *value set; false for the fields the kernel does not serve.
bool KrPeerKernelIndicator(int field, const KrPeerOptionInputs& in, long long* value);

}  // namespace krkernel
