// The peer's pricing kernel and implied volatility solver; see KrPeerPricing.h.
#include "KrPeerPricing.h"

#include "KrCivilDate.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace krkernel {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInvSqrt2 = 0.70710678118654752440;
const double kInvSqrt2Pi = 0.39894228040143267794;

// N(z) from erfc: exact to a few ulp in both tails.
double Cdf(double z) { return 0.5 * std::erfc(-z * kInvSqrt2); }
double Pdf(double z) { return kInvSqrt2Pi * std::exp(-0.5 * z * z); }

bool Valid(double T, double S, double K, double r, double sigma) {
  return std::isfinite(T) && std::isfinite(S) && std::isfinite(K) && std::isfinite(r) && std::isfinite(sigma) &&
         T > 0 && S > 0 && K > 0 && sigma >= 0;
}

// The normalised out-of-the-money price b(x, s) = e^(x/2) N(x/s + s/2) - e^(-x/2) N(x/s - s/2), x <= 0,
// s = sigma sqrt(T) >= 0; b is below e^(x/2) and increases with s.
// ex = e^(x/2), given by callers that evaluate many s at one x.
double NormOtm(double x, double s, double ex) {
  if (s <= 0) return 0.0;
  if (x == 0) return std::erf(0.5 * s * kInvSqrt2);
  const double h = x / s, t = 0.5 * s;
  const double b = ex * Cdf(h + t) - Cdf(h - t) / ex;
  return b > 0 ? b : 0.0;
}
double NormOtm(double x, double s) { return NormOtm(x, s, std::exp(0.5 * x)); }

// Out-of-the-money price of the other side, with the intrinsic part: the price from the normalised value
// of whichever side is out of the money.
struct Setup {
  double disc;   // e^-rT
  double kd;     // K e^-rT
  double x;      // ln(S / (K e^-rT))
  double scale;  // sqrt(S K e^-rT)
  double s;      // sigma sqrt(T)
};

Setup Prepare(double T, double S, double K, double r, double sigma) {
  Setup u;
  u.disc = std::exp(-r * T);
  u.kd = K * u.disc;
  u.x = std::log(S / K) + r * T;
  u.scale = std::sqrt(S * u.kd);
  u.s = sigma * std::sqrt(T);
  return u;
}

double PriceOf(int kind, double S, const Setup& u) {
  if (kind == 0) return u.x <= 0 ? u.scale * NormOtm(u.x, u.s) : (S - u.kd) + u.scale * NormOtm(-u.x, u.s);
  return u.x >= 0 ? u.scale * NormOtm(-u.x, u.s) : (u.kd - S) + u.scale * NormOtm(u.x, u.s);
}

// b'(s) = e^(x/2) n(x/s + s/2) = n(x/s) e^(-s^2/8); b''(s) = b'(s) (x^2 / s^3 - s / 4).
double NormVega(double x, double s) { return kInvSqrt2Pi * std::exp(-0.5 * (x * x / (s * s) + 0.25 * s * s)); }

// s with NormOtm(x, s) = target, x <= 0, 0 < target < e^(x/2). b(s) turns from convex to concave at
// sc = sqrt(-2x). Below b(sc) the objective is 1 / sqrt(-2 ln b) (nearly linear in s there: ln b tends to
// -x^2 / (2 s^2)); above it b itself (concave). Both increase with s; the first guess lies below the root
// on the lower branch (the asymptote without its logarithmic terms) and at the inflection point's tangent
// (below the concave curve's root) on the upper one.
double SolveNormalised(double x, double target) {
  const double sc = std::sqrt(-2.0 * x);
  // At sc, d1 = 0 and d2 = -sc: b(sc) = e^(x/2) / 2 - e^(-x/2) N(-sc), b'(sc) = e^(x/2) / sqrt(2 pi).
  const double ex = std::exp(0.5 * x);
  const double bc = sc > 0 ? 0.5 * ex - Cdf(-sc) / ex : 0.0;
  const bool lower = target < bc;
  const double lnTarget = std::log(target);
  const double lt = 1.0 / std::sqrt(-2.0 * lnTarget);
  double lo, hi, s;
  if (lower) {
    lo = 0.0;
    hi = sc;
    s = -x / std::sqrt(x - 2.0 * lnTarget);
    // Two fixed-point passes on the first-order tail: b ~ e^(-x^2/(2s^2) - s^2/8) s / (sqrt(2 pi) (x^2/s^2 -
    // s^2/4)), kept while they stay below the inflection point.
    for (int k = 0; k < 2; ++k) {
      const double q = x * x / (s * s) - 0.25 * s * s;
      const double rest = -0.125 * s * s + std::log(s / q) - 0.91893853320467274178 - lnTarget;
      const double next = -x / std::sqrt(2.0 * rest);
      if (!(q > 0) || !(rest > 0) || !(next > 0 && next < hi)) break;
      s = next;
    }
    if (!(s > lo && s < hi)) s = 0.5 * hi;
  } else {
    lo = sc;
    hi = std::numeric_limits<double>::infinity();
    s = sc + (target - bc) / (kInvSqrt2Pi * ex);
    if (!(s > lo)) s = sc > 0 ? 2.0 * sc : 1.0;
  }
  for (int i = 0; i < 100; ++i) {
    const double b = NormOtm(x, s, ex);
    double step;
    bool halley = false;
    if (!(b > 0)) {  // underflowed: far below the root
      lo = s;
      step = (std::isfinite(hi) ? 0.5 * (lo + hi) : 2.0 * s) - s;
    } else {
      const double db = NormVega(x, s), curve = x * x / (s * s * s) - 0.25 * s;
      double f, f1, f2;
      if (lower) {
        const double L = -2.0 * std::log(b), L1 = -2.0 * db / b, L2 = -2.0 * (db * curve / b - (db / b) * (db / b));
        const double r = 1.0 / std::sqrt(L);
        f = r - lt;
        f1 = -0.5 * r * r * r * L1;
        f2 = 0.75 * r * r * r * r * r * L1 * L1 - 0.5 * r * r * r * L2;
      } else {
        f = b - target;
        f1 = db;
        f2 = db * curve;
      }
      if (f == 0) return s;
      if (f < 0)
        lo = s;
      else
        hi = s;
      const double newton = -f / f1;
      step = newton;
      halley = false;
      const double denom = 1.0 - 0.5 * newton * f2 / f1;
      if (std::isfinite(denom) && denom > 0.5) step = newton / denom, halley = true;  // while well-posed
      if (!std::isfinite(step) || !(s + step > lo && s + step < hi)) step = newton, halley = false;
      if (!std::isfinite(step) || !(s + step > lo && s + step < hi))
        step = (std::isfinite(hi) ? 0.5 * (lo + hi) : 2.0 * s) - s, halley = false;
    }
    const double next = s + step;
    if (!(next > 0) || !std::isfinite(next)) break;
    // A step this small leaves an error of the order of its cube after a Halley step (its square after a
    // Newton step): below rounding.
    if (std::fabs(step) <= (halley ? 1e-6 : 1e-9) * next) return next;
    if (std::isfinite(hi) && hi - lo <= 4e-16 * hi) return 0.5 * (lo + hi);
    s = next;
  }
  return s;
}

}  // namespace

double CalcTheoPriceExact(int kind, double T, double S, double K, double r, double sigma) {
  if (!Valid(T, S, K, r, sigma)) return kNaN;
  return PriceOf(kind, S, Prepare(T, S, K, r, sigma));
}

double CalcDeltaExact(int kind, double T, double S, double K, double r, double sigma) {
  if (!Valid(T, S, K, r, sigma) || sigma == 0) return kNaN;
  const double sq = sigma * std::sqrt(T);
  const double d1 = (std::log(S / K) + (r + 0.5 * sigma * sigma) * T) / sq;
  return kind == 0 ? Cdf(d1) : -Cdf(-d1);
}

double CalcGammaExact(double T, double S, double K, double r, double sigma) {
  if (!Valid(T, S, K, r, sigma) || sigma == 0) return kNaN;
  const double sq = sigma * std::sqrt(T);
  const double d1 = (std::log(S / K) + (r + 0.5 * sigma * sigma) * T) / sq;
  return Pdf(d1) / (S * sq);
}

double CalcVegaExact(double T, double S, double K, double r, double sigma) {
  if (!Valid(T, S, K, r, sigma) || sigma == 0) return kNaN;
  const double sq = sigma * std::sqrt(T);
  const double d1 = (std::log(S / K) + (r + 0.5 * sigma * sigma) * T) / sq;
  return S * Pdf(d1) * std::sqrt(T);
}

double CalcThetaExact(int kind, double T, double S, double K, double r, double sigma) {
  if (!Valid(T, S, K, r, sigma) || sigma == 0) return kNaN;
  const double sq = sigma * std::sqrt(T);
  const double d1 = (std::log(S / K) + (r + 0.5 * sigma * sigma) * T) / sq, d2 = d1 - sq;
  const double a = S * Pdf(d1) * sigma / (2.0 * std::sqrt(T)), kd = K * std::exp(-r * T);
  return kind == 0 ? -a - r * kd * Cdf(d2) : -a + r * kd * Cdf(-d2);
}

double CalcRhoExact(int kind, double T, double S, double K, double r, double sigma) {
  if (!Valid(T, S, K, r, sigma) || sigma == 0) return kNaN;
  const double sq = sigma * std::sqrt(T);
  const double d2 = (std::log(S / K) + (r - 0.5 * sigma * sigma) * T) / sq;
  const double kd = K * std::exp(-r * T);
  return kind == 0 ? K * T * std::exp(-r * T) * Cdf(d2) : -kd * T * Cdf(-d2);
}

int CalcImpliedVol(int kind, double T, double S, double K, double r, double price, double* sigma) {
  if (!sigma || !Valid(T, S, K, r, 0.0) || !std::isfinite(price)) return KR_IV_NO_SOLUTION;
  const Setup u = Prepare(T, S, K, r, 0.0);
  const bool call = kind == 0;
  const double intrinsic = call ? S - u.kd : u.kd - S;  // as the price adds it, sign and all
  const double upper = call ? S : u.kd;
  if (price < (intrinsic > 0 ? intrinsic : 0.0) || price >= upper) return KR_IV_NO_SOLUTION;
  // The out-of-the-money side: its normalised value and its x <= 0.
  double otm, x;
  if (call ? u.x <= 0 : u.x >= 0) {
    otm = price;
    x = call ? u.x : -u.x;
  } else {
    otm = price - intrinsic;
    x = call ? -u.x : u.x;
  }
  if (!(otm > 0)) {
    *sigma = 0.0;
    return KR_IV_OK;
  }
  const double target = otm / u.scale;
  if (!(target < std::exp(0.5 * x))) return KR_IV_NO_SOLUTION;
  const double s = SolveNormalised(x, target);
  const double v = s / std::sqrt(T);
  if (!std::isfinite(v) || v < 0) return KR_IV_NO_SOLUTION;
  *sigma = v;
  return KR_IV_OK;
}

double KrPeerModelVolatility(const char* underlyingCode) {
  return underlyingCode && std::strcmp(underlyingCode, "510050") == 0 ? 0.22 : 0.25;
}

double KrPeerYears(int expiryDate, int tradingDate) {
  int64_t e = 0, t = 0;
  if (!KrCivilDate(expiryDate, e) || !KrCivilDate(tradingDate, t)) return 0.0;
  const double days = double(e - t);
  return (days < 0.5 ? 0.5 : days) / 365.0;
}

bool KrPeerKernelIndicator(int field, const KrPeerOptionInputs& in, long long* value) {
  double v;
  switch (field) {
    case 0:
      v = CalcDeltaExact(in.kind, in.T, in.S, in.K, in.r, in.vol);
      break;
    case 1:
      v = CalcThetaExact(in.kind, in.T, in.S, in.K, in.r, in.vol);
      break;
    case 2:
      v = CalcGammaExact(in.T, in.S, in.K, in.r, in.vol);
      break;
    case 3:
      v = CalcVegaExact(in.T, in.S, in.K, in.r, in.vol);
      break;
    case 4:
      v = CalcRhoExact(in.kind, in.T, in.S, in.K, in.r, in.vol);
      break;
    case 6:
      v = in.vol;
      break;
    case 7:
      if (!(in.last > 0) || CalcImpliedVol(in.kind, in.T, in.S, in.K, in.r, in.last, &v) != KR_IV_OK) v = 0;
      break;
    case 8:
      v = CalcTheoPriceExact(in.kind, in.T, in.S, in.K, in.r, in.vol);
      break;
    default:
      return false;
  }
  if (value) *value = std::isfinite(v) && std::fabs(v) < 9e14 ? std::llround(v * 10000.0) : 0;
  return true;
}

}  // namespace krkernel
