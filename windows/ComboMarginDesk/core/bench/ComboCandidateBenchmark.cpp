// One strategy search over 200 positions and 5,000 basic-information records: the code index built once per
// call beside the linear look-up for every pair. Both must give the same candidates in the same order; the
// index's time and its ratio to the linear search's are printed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "KrComboMarginCore.h"

namespace {

constexpr int kPositions = 200;
constexpr int kRecords = 5000;

struct Data {
  std::vector<CKROptionAnsFun0302> rows;
  std::vector<KRMD_struOptionBasicInfo> basics;
  krcombo::HoldView View() const {
    krcombo::HoldView v;
    v.rows = rows.data();
    v.rowCount = static_cast<int>(rows.size());
    v.basics = basics.data();
    v.basicCount = static_cast<int>(basics.size());
    return v;
  }
};

// Calls and puts of four underlyings over ten prices and two dates; the positions are held in half of the
// calls, long and short in turn, the last of them missing from the records.
const Data& Book() {
  static Data d = [] {
    Data x;
    x.basics.resize(kRecords);
    std::memset(x.basics.data(), 0, x.basics.size() * sizeof(KRMD_struOptionBasicInfo));
    const char* unders[] = {"510050", "510300", "510500", "588000"};
    for (int i = 0; i < kRecords; ++i) {
      KRMD_struOptionBasicInfo& b = x.basics[i];
      std::snprintf(b.szOptionCode, sizeof b.szOptionCode, "%08d", 10000000 + i);
      std::memcpy(b.szUnderlyingCode, unders[i % 4], 6);
      b.cCallOrPut = (i / 4) % 2 ? 'P' : 'C';
      b.nExercisePrice = 20000 + 500 * ((i / 8) % 10);
      b.nExerciseDate = (i / 80) % 2 ? 20270224 : 20270127;
      b.iContractUnit = 10000;
    }
    x.rows.resize(kPositions);
    std::memset(x.rows.data(), 0, x.rows.size() * sizeof(CKROptionAnsFun0302));
    for (int i = 0; i < kPositions; ++i) {
      CKROptionAnsFun0302& r = x.rows[i];
      const int rec = (i * 24) % kRecords;  // calls only (rec / 4 even)
      r.nMarket = 12;
      std::snprintf(r.szContractCode, sizeof r.szContractCode, "%08d", 10000000 + (i == kPositions - 1 ? 90000 : rec));
      std::memcpy(r.szSecCode, unders[rec % 4], 6);
      r.cPositionSide = i % 2 ? '1' : '0';
      r.llAvailable = 1 + i % 7;
    }
    return x;
  }();
  return d;
}

void BM_IndexedSearch(benchmark::State& state) {
  const krcombo::HoldView v = Book().View();
  std::vector<krcombo::Ans0302Group> out;
  for (auto _ : state) {
    out.clear();
    krcombo::FindCallBullSpread(v, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["candidates"] = static_cast<double>(out.size());
}

void BM_LinearSearch(benchmark::State& state) {
  const krcombo::HoldView v = Book().View();
  std::vector<krcombo::Ans0302Group> out;
  for (auto _ : state) {
    out.clear();
    krcombo::FindCandidatesLinear(krcombo::kCallBullSpread, v, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["candidates"] = static_cast<double>(out.size());
}

// Both searches timed in the same run, their results compared; the figure printed once.
void BM_IndexedAgainstLinear(benchmark::State& state) {
  const krcombo::HoldView v = Book().View();
  double indexed = 0, linear = 0;
  for (auto _ : state) {
    std::vector<krcombo::Ans0302Group> a, b;
    const auto t0 = std::chrono::steady_clock::now();
    krcombo::FindCallBullSpread(v, a);
    const auto t1 = std::chrono::steady_clock::now();
    krcombo::FindCandidatesLinear(krcombo::kCallBullSpread, v, b);
    const auto t2 = std::chrono::steady_clock::now();
    if (a.size() != b.size() || a.empty() ||
        std::memcmp(a.data(), b.data(), a.size() * sizeof(krcombo::Ans0302Group)) != 0) {
      state.SkipWithError("the searches disagree");
      return;
    }
    indexed += std::chrono::duration<double, std::milli>(t1 - t0).count();
    linear += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["indexed_ms"] = indexed / n;
  state.counters["linear_ms"] = linear / n;
  state.counters["ratio"] = indexed / linear;
  if (n >= 2) {
    std::printf("candidate search, %d positions, %d records: indexed %.3f ms, linear %.3f ms, ratio %.4f\n",
                kPositions, kRecords, indexed / n, linear / n, indexed / linear);
  }
}

}  // namespace

BENCHMARK(BM_IndexedSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexedAgainstLinear)->Unit(benchmark::kMillisecond)->MinTime(1.0);
