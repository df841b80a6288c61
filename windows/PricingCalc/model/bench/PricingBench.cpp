// Figures of the calculator's model and the peer's kernel, in one run (bench preset):
// - the implied-volatility solve over the kernel's round-trip grid, priced beforehand, beside the exact
//   price over the same grid (per point);
// - the integrated normal at x = 1 and at the clamp bound (40; an argument of 1e6 takes the same path);
// - one refresh of the six result rows (values and their texts, as the window's ShowResult makes them) at
//   ordinary inputs and at inputs whose d1 reaches the clamp bound (volatility typed 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "KrPeerPricing.h"
#include "KrPricingModel.h"

namespace {

struct Point {
  int kind;
  double T, S, K, r, sigma, price;
};

const std::vector<Point>& Grid() {
  static const std::vector<Point> grid = [] {
    std::vector<Point> g;
    const double vols[] = {0.01, 0.02, 0.05, 0.1, 0.15, 0.2, 0.3, 0.5, 0.8, 1.0, 1.5, 2.0, 3.0};
    const double terms[] = {1.0 / (360 * 24 * 60), 1.0 / 360, 7.0 / 360, 30.0 / 360, 0.25, 0.5, 1.0, 2.0, 3.0};
    const double moneyness[] = {0.2, 0.5, 0.8, 0.9, 0.95, 0.99, 1.0, 1.01, 1.05, 1.1, 1.25, 2.0, 5.0};
    for (double r : {0.0, 0.03})
      for (int kind : {0, 1})
        for (double T : terms)
          for (double m : moneyness)
            for (double s : vols) {
              const double K = 2.5 * m;
              g.push_back({kind, T, 2.5, K, r, s, krkernel::CalcTheoPriceExact(kind, T, 2.5, K, r, s)});
            }
    return g;
  }();
  return grid;
}

void BM_TheoPriceExact(benchmark::State& state) {
  const std::vector<Point>& g = Grid();
  for (auto _ : state)
    for (const Point& p : g) benchmark::DoNotOptimize(krkernel::CalcTheoPriceExact(p.kind, p.T, p.S, p.K, p.r, p.sigma));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(g.size()));
}

void BM_ImpliedVol(benchmark::State& state) {
  const std::vector<Point>& g = Grid();
  for (auto _ : state)
    for (const Point& p : g) {
      double s = 0;
      benchmark::DoNotOptimize(krkernel::CalcImpliedVol(p.kind, p.T, p.S, p.K, p.r, p.price, &s));
      benchmark::DoNotOptimize(s);
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(g.size()));
}

void BM_NormalCdf(benchmark::State& state) {
  const double x = state.range(0) == 0 ? 1.0 : state.range(0) == 1 ? 40.0 : 1e6;
  for (auto _ : state) {
    double arg = x;
    benchmark::DoNotOptimize(arg);
    benchmark::DoNotOptimize(krpricing::NormalCdf(arg));
  }
}

void ShowRows(benchmark::State& state, const char* vol) {
  const krpricing::KrPricingInputs in = {0, 20270324, 2.5, 2.45};
  const krpricing::KrClockReading now = {2026, 12, 14, 10, 0, 0};
  char text[64];
  for (auto _ : state)
    for (int row = 0; row < krpricing::KR_PRICING_ROWS; ++row) {
      const double v = krpricing::PricingRowValue(row, in, now, "3", vol);
      benchmark::DoNotOptimize(krpricing::KrPricingRowText(v, text, sizeof text));
    }
}
void BM_ShowResultOrdinary(benchmark::State& state) { ShowRows(state, "0.25"); }
void BM_ShowResultClamp(benchmark::State& state) { ShowRows(state, "0"); }

}  // namespace

// Alternating blocks: the exact price, the solve, again.
BENCHMARK(BM_TheoPriceExact);
BENCHMARK(BM_ImpliedVol);
BENCHMARK(BM_TheoPriceExact);
BENCHMARK(BM_ImpliedVol);
BENCHMARK(BM_NormalCdf)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_ShowResultOrdinary);
BENCHMARK(BM_ShowResultClamp);
BENCHMARK(BM_ShowResultOrdinary);
BENCHMARK(BM_ShowResultClamp);
