// The 5-second position pass: 200 positions against 3,000 basic records, matched through the index built
// once per load of the basic information, beside the scan of every record for every position.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "KrRiskNoticeCore.h"

namespace {

// Seven days before the exercise date the fixture gives its records, so both ends of the day count
// are real dates.
const int kToday = 20270120;

// Inputs shared by the three benchmarks. Both vectors get their full size in the initializer list
// and are not resized later, so the pointers handed to the builders stay valid.
struct Data {
  std::vector<KRMD_struOptionBasicInfo> infos;
  std::vector<CKROptionAnsFun0302> positions;
  krrisk::BasicIndex index;
  Data() : infos(3000), positions(200) {
    for (int i = 0; i < 3000; ++i) {
      KRMD_struOptionBasicInfo& b = infos[i];
      std::memset(&b, 0, sizeof b);
      std::snprintf(b.szOptionCode, sizeof b.szOptionCode, "%d", 10000001 + i);
      std::snprintf(b.szTradeCode, sizeof b.szTradeCode, "510050C2701M%05d", i);
      b.cCallOrPut = i % 2 ? 'P' : 'C';
      b.nExerciseDate = 20270127;
      // Eight status characters with no terminator; byte 2 is the near-expiry flag, set for i = 1
      // and 2 and clear for i = 3.
      std::memcpy(b.arrcStatus, i % 3 ? "00100000" : "00000000", 8);
    }
    for (int i = 0; i < 200; ++i) {
      CKROptionAnsFun0302& p = positions[i];
      std::memset(&p, 0, sizeof p);
      // Steps of 15 spread the positions over the table: the last, i = 199, asks for 10002986,
      // still below the last record's 10003000, so each position has a record.
      std::snprintf(p.szContractCode, sizeof p.szContractCode, "%d", 10000001 + i * 15);
      p.cPositionSide = i % 2 ? '1' : '0';
    }
    // Built last, once the option codes it is looked up by are in place.
    index = krrisk::IndexBasics(infos.data(), 3000);
  }
};
Data& D() {
  // Built on the first call; the benchmarks call D() ahead of their loops, so the set-up is not
  // timed.
  static Data d;
  return d;
}
const krrisk::MoneyFn kNever = [](const KRMD_struOptionBasicInfo&) { return 0; };

void BM_PositionPassIndexed(benchmark::State& state) {
  Data& d = D();
  std::vector<KrRiskAlertRow> rows;
  for (auto _ : state) {
    // Without this, rows would pile up from one iteration to the next; clear() keeps the capacity,
    // so later passes can reuse the buffer.
    rows.clear();
    krrisk::AddPositionAlerts(rows, d.positions.data(), 200, d.infos.data(), d.index, kNever, kToday);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_PositionPassIndexed);

void BM_PositionPassScan(benchmark::State& state) {
  Data& d = D();
  std::vector<KrRiskAlertRow> rows;
  for (auto _ : state) {
    rows.clear();
    krrisk::AddPositionAlertsScan(rows, d.positions.data(), 200, d.infos.data(), 3000, kNever, kToday);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_PositionPassScan);

void BM_IndexBuild(benchmark::State& state) {
  Data& d = D();
  for (auto _ : state) benchmark::DoNotOptimize(krrisk::IndexBasics(d.infos.data(), 3000));
}
BENCHMARK(BM_IndexBuild);

}  // namespace
