// Benchmarks of PlaybookCore: a catalogue curve, a free-leg curve of 8 legs, the candidates of a
// 5,000-contract code table and the values of 100 rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "KrPlaybookCore.h"

namespace {

// Times the krpb functions on made-up contracts, with a plain copy of the list as a yardstick.
// Table supplies the records for the candidate, value and copy benchmarks, while the two curve
// benchmarks use fixed legs. Inputs are built before each timing loop, so their cost stays out of
// the result.
std::vector<KRMD_struOptionBasicInfo> Table(int n) {
  std::vector<KRMD_struOptionBasicInfo> t(n);
  for (int i = 0; i < n; ++i) {
    KRMD_struOptionBasicInfo& b = t[i];
    std::memset(&b, 0, sizeof b);
    std::snprintf(b.szTradeCode, sizeof b.szTradeCode, "%08d", 10000000 + i);
    std::memcpy(b.szUnderlyingCode, "510050", 6);
    b.cCallOrPut = i % 2 ? 'P' : 'C';
    // Records 0 and 1 are a call and a put at 20000, 98 and 99 a pair at 44500; record 100 starts
    // again at 20000.
    b.nExercisePrice = 20000 + (i / 2 % 50) * 500;
    b.iContractUnit = 10000;
    // BuildCandidates takes only contracts with status '0', and the zero byte left by memset is
    // not that character.
    b.arrcStatus[0] = '0';
  }
  return t;
}

void CatalogueCurve(benchmark::State& state) {
  const krpb::CurveLeg call = {26000, 200, 10000}, put = {25000, 300, 10000};
  KR_struPolicyPoint pts[KR_POLICY_CURVE_POINTS];
  int64_t id = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(krpb::CatalogueCurve(id, call, put, pts));
    // Cycles through 1 to 8 (8 % 8 + 1 = 1), so the time is a mean over the strategies.
    id = id % 8 + 1;
  }
}
BENCHMARK(CatalogueCurve);

void FreeLegCurve8(benchmark::State& state) {
  std::vector<krpb::FreeLeg> legs;
  std::vector<int64_t> strikes;
  for (int i = 0; i < 8; ++i) {
    legs.push_back({i % 2 ? 'P' : 'C', i % 3 ? 'B' : 'S', 24000 + 250 * i, 300 + 20 * i, 1 + i % 3});
    strikes.push_back(legs.back().strike);
  }
  // Eight distinct strikes give room for 2 * (8 + 4) = 24 points.
  std::vector<KR_struPolicyPoint> pts(krpb::FreeCurveCapacity(8));
  for (auto _ : state)
    benchmark::DoNotOptimize(krpb::FreeLegCurve(legs.data(), 8, strikes.data(), 8, pts.data(), int(pts.size())));
}
BENCHMARK(FreeLegCurve8);

void Candidates5000(benchmark::State& state) {
  const std::vector<KRMD_struOptionBasicInfo> t = Table(5000);
  // At most one row is written per contract, so the table's size is enough.
  std::vector<KR_struPolicyCode> rows(t.size());
  for (auto _ : state) benchmark::DoNotOptimize(krpb::BuildCandidates(state.range(0), t.data(), 5000, rows.data()));
}
BENCHMARK(Candidates5000)->Arg(1)->Arg(5)->Arg(6);

void Values100(benchmark::State& state) {
  const std::vector<KRMD_struOptionBasicInfo> t = Table(200);
  std::vector<KR_struPolicyCode> rows(t.size());
  // Built once; the timed loop then overwrites the values of the same rows.
  const int n = krpb::BuildCandidates(7, t.data(), 200, rows.data());
  const krpb::RiskLeg l1 = {10000, 3000, 1000}, l2 = {10000, 2500, 500};
  for (auto _ : state)
    for (int i = 0; i < n && i < 100; ++i) krpb::ComputeRiskValues(7, l1, l2, rows[i]);
  benchmark::DoNotOptimize(rows.data());
}
BENCHMARK(Values100);

// The bare copy of a 5,000-row basic-information list, for scale.
void CopyList5000(benchmark::State& state) {
  const std::vector<KRMD_struOptionBasicInfo> t = Table(5000);
  for (auto _ : state) {
    // The allocation and the release are timed along with the copy.
    char* copy = new char[t.size() * sizeof t[0]];
    std::memcpy(copy, t.data(), t.size() * sizeof t[0]);
    benchmark::DoNotOptimize(copy);
    delete[] copy;
  }
}
BENCHMARK(CopyList5000);

}  // namespace
