// One refresh's valuation of 200 positions against 3,000 basic-information records, 200 option snapshots
// and 2 underlying snapshots: the pane's indexed path (CalcHoldProfit: the records indexed once per refresh)
// beside the baseline of linear scans per row (the first basic record, the last snapshot and the first
// underlying found by walking the arrays), in alternating blocks of one run. Both paths value a fresh copy
// of the rows each refresh and must give the same rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrQueryHoldCore.h"

namespace {

using namespace krhold;

// Compares the cost of two ways to find the records a position row needs before it is valued. Make
// builds one fixed data set, MarketOf wraps it in a HoldMarket of plain pointers, and
// BM_HoldRefresh hands that same market to LinearRefresh and CalcHoldProfit in turn. Both write
// their results into the rows, so the data set itself stays constant and the outcomes can be
// compared byte by byte.
struct Data {
  std::vector<BasicInfo> basics;
  std::vector<OptionSnap> options;
  std::vector<StockSnap> underlyings;
  std::vector<HoldRow> rows;
  int32_t rates[kRateFees] = {2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 1};
};

Data Make() {
  Data d;
  const char* unders[2] = {"510050", "159919"};
  for (int i = 0; i < 3000; ++i) {
    BasicInfo b;
    std::memset(&b, 0, sizeof b);
    std::snprintf(b.szOptionCode, sizeof b.szOptionCode, "%d", 10000001 + i);
    std::snprintf(b.szTradeCode, sizeof b.szTradeCode, "T%d", 10000001 + i);
    std::memcpy(b.szUnderlyingCode, unders[i % 2], 6);
    std::memcpy(b.szUnderlyingType, "EBS", 3);
    b.cCallOrPut = i % 3 ? 'C' : 'P';
    b.iContractUnit = 10000;
    b.nExercisePrice = 20000u + (unsigned)(i % 40) * 500u;
    d.basics.push_back(b);
  }
  // 200 positions spread over the list, each with its snapshot.
  for (int i = 0; i < 200; ++i) {
    // Steps of 15 from 7 give 7, 22, ... up to 2992 for i = 199, so no record is picked twice and
    // a linear search passes about 1,500 records on average.
    const int k = (i * 15 + 7) % 3000;
    const BasicInfo& b = d.basics[(size_t)k];
    HoldRow r;
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.szContractCode, b.szOptionCode, sizeof r.szContractCode);
    std::memcpy(r.szTradeCode, b.szTradeCode, sizeof r.szTradeCode);
    std::memcpy(r.szSecCode, b.szUnderlyingCode, 6);
    // Rows carry a different market number from the records: 12 for BasicMarket 6, otherwise 11.
    // LinearRefresh maps it with SnapMarketOf before comparing.
    r.nMarket = BasicMarket(b) == 6 ? 12 : 11;
    r.cPositionSide = "012"[i % 3];
    r.llTotalPosition = r.llAvailable = 1 + i % 50;
    // Every fourth row (i = 0, 4, ...) has no cost price, the others 500 + i, so both kinds are
    // valued.
    r.llCostPrice = i % 4 ? 500 + i : 0;
    r.dContractCost = 1000.0 * (i + 1);
    d.rows.push_back(r);
    OptionSnap s;
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.szCode, b.szOptionCode, sizeof s.szCode);
    std::memcpy(s.szTradeCode, b.szTradeCode, sizeof s.szTradeCode);
    s.nExchange = BasicMarket(b);
    s.nLastPrice = 300u + (unsigned)i;
    s.arrnSide1Price[0] = 299u + (unsigned)i;
    s.arrnSide2Price[0] = 301u + (unsigned)i;
    d.options.push_back(s);
  }
  for (const char* u : unders) {
    StockSnap s;
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.szCode, u, 6);
    s.nPreClose = 26000;
    d.underlyings.push_back(s);
  }
  return d;
}

// The market borrows the vectors' storage: d must outlive it, and its vectors must not grow
// meanwhile.
HoldMarket MarketOf(const Data& d) {
  HoldMarket m;
  m.basics = d.basics.data(), m.basicCount = (int)d.basics.size();
  m.options = d.options.data(), m.optionCount = (int)d.options.size();
  m.underlyings = d.underlyings.data(), m.underlyingCount = (int)d.underlyings.size();
  m.rates = d.rates;
  return m;
}

// The baseline: every row walks the three arrays.
void LinearRefresh(std::vector<HoldRow>& rows, const HoldMarket& m) {
  for (HoldRow& r : rows) {
    const int b = SnapMarketOf(r.nMarket);
    const StockSnap* under = nullptr;
    for (int i = 0; i < m.underlyingCount && !under; ++i)
      if (std::strncmp(m.underlyings[i].szCode, r.szSecCode, 6) == 0) under = &m.underlyings[i];
    const BasicInfo* basic = nullptr;
    for (int i = 0; i < m.basicCount && !basic; ++i)
      if (std::strncmp(m.basics[i].szOptionCode, r.szContractCode, 16) == 0 && BasicMarket(m.basics[i]) == b)
        basic = &m.basics[i];
    // No early stop here, unlike the two searches above: a later match replaces an earlier one, so
    // all snapshots are walked for each row.
    const OptionSnap* snap = nullptr;
    for (int i = 0; i < m.optionCount; ++i)
      if (std::strncmp(m.options[i].szCode, r.szContractCode, 16) == 0 && m.options[i].nExchange == b)
        snap = &m.options[i];
    // A record that was not found is passed on as null.
    CalcHoldRow(r, basic, snap, under, m.selfCalc, m.rates);
  }
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_HoldRefresh(benchmark::State& state) {
  const Data d = Make();
  const HoldMarket m = MarketOf(d);
  const int kBlock = 50;
  double linear = 0, indexed = 0;
  long refreshes = 0;
  for (auto _ : state) {
    std::vector<HoldRow> a, b;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) {
      // The copy is inside the timed span of both paths, so it adds the same work to each.
      a = d.rows;
      LinearRefresh(a, m);
      benchmark::DoNotOptimize(a.data());
    }
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) {
      b = d.rows;
      CalcHoldProfit(b.data(), (int)b.size(), m);
      benchmark::DoNotOptimize(b.data());
    }
    auto t2 = std::chrono::steady_clock::now();
    // Runs after t2, outside both sums, and compares the last refresh of each block.
    if (std::memcmp(a.data(), b.data(), a.size() * sizeof(HoldRow)) != 0) state.SkipWithError("the paths differ");
    linear += Seconds(t0, t1);
    indexed += Seconds(t1, t2);
    refreshes += kBlock;
  }
  // Seconds over refreshes, times 1e6: 0.05 s for 50 refreshes would read 1000 microseconds per
  // refresh of all 200 rows.
  state.counters["linear_us"] = linear / refreshes * 1e6;
  state.counters["indexed_us"] = indexed / refreshes * 1e6;
  state.counters["speedup"] = linear / indexed;
}
// The benchmark's own time covers a whole iteration, both blocks and the comparison; the cost of
// one path is in the counters.
BENCHMARK(BM_HoldRefresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
