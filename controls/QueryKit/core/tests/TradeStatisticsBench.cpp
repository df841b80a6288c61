// GroupFills and CalcDayProfit over 5,000 fills making 400 lines, beside the plain linear searches (every
// line, code record, basic record and snapshot looked up by a scan) as the baseline of the same run.
// Run in the bench preset: build/bench/.../TradeStatisticsBench.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrQueryKitCore.h"
#include "KrTradeStatistics.h"

using namespace krquery;

namespace {

// Times the trade statistics calls against hand-written scans over one synthetic data set. Make
// builds that set once and both sides read it unchanged. Grouping turns the fills into lines, and
// the profit pass then writes multiplier, last price and profit into those lines, so grouping has
// to come first. Two of the benchmarks time both passes together, the other two only the profit
// pass on lines grouped beforehand.
const int kContracts = 200;  // each traded buy-open and buy-close: 400 lines
const int kFills = 5000;
const int kTable = 600;      // the option code table and basic information of a full chain

// The vector sizes are tied to the constants above: the indexed benchmarks pass kFills, kTable and
// kContracts as counts beside raw pointers, so pushing fewer records in Make would let them read
// past the end.
struct Data {
  std::vector<CKROptionAnsFun0306> fills;
  std::vector<CKRDCM_struOptionMarketCode> codes;
  std::vector<KRMD_struOptionBasicInfo> basics;
  std::vector<KRMD_struOptionSnapshot> snaps;
  StatRates rates;
};

std::string CodeOf(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%08d", 10000001 + i);
  return b;
}

const Data& Make() {
  static Data d;
  // A non-empty fills vector marks the static set as built, so later calls return the same
  // records.
  if (!d.fills.empty()) return d;
  for (int i = 0; i < kTable; ++i) {
    CKRDCM_struOptionMarketCode c;
    std::memset(&c, 0, sizeof c);
    // Codes run downwards, so the 200 traded ones sit at indexes 400 to 599 and a scan from the
    // front compares 401 to 600 records before it finds one.
    std::strcpy(c.szOptionCode, CodeOf(kTable - 1 - i).c_str());  // the traded codes late in the table
    c.nMarket = 6;
    d.codes.push_back(c);
    KRMD_struOptionBasicInfo b;
    std::memset(&b, 0, sizeof b);
    std::strcpy(b.szOptionCode, c.szOptionCode);
    b.iContractUnit = 10000;
    d.basics.push_back(b);
  }
  for (int i = 0; i < kContracts; ++i) {
    KRMD_struOptionSnapshot s;
    std::memset(&s, 0, sizeof s);
    std::strcpy(s.szCode, CodeOf(kContracts - 1 - i).c_str());
    s.nLastPrice = 1000 + i;
    d.snaps.push_back(s);
  }
  unsigned seed = 7;
  for (int i = 0; i < kFills; ++i) {
    // Unsigned arithmetic wraps, and the fixed start value gives the same fills on every run. The
    // shifts below yield quantities 1 to 5 and prices 900 to 1199.
    seed = seed * 1103515245u + 12345u;
    CKROptionAnsFun0306 f;
    std::memset(&f, 0, sizeof f);
    std::strcpy(f.szContractCode, CodeOf((int)((seed >> 8) % kContracts)).c_str());
    f.nMarket = 12;
    f.cFillStatus = '0';
    f.nTradeType = 1;
    f.cOpenClose = (seed >> 20) & 1 ? '0' : '1';
    f.cCovered = '0';
    f.llFilledQty = 1 + (seed >> 24) % 5;
    f.llAvgPrice = 900 + (seed >> 4) % 300;
    d.fills.push_back(f);
  }
  for (int i = 0; i < 7; ++i) d.rates.shanghai[i] = d.rates.shenzhen[i] = 2;
  return d;
}

// ---- the baseline: linear searches -----------------------------------------------------------------------

bool SameCode(const char* a, const char* b) { return std::strncmp(a, b, 16) == 0; }

std::vector<StatLine> LinearGroup(const Data& d) {
  std::vector<StatLine> lines;
  lines.reserve(d.fills.size());
  for (const CKROptionAnsFun0306& f : d.fills) {
    if (f.cFillStatus != '0' || !f.szContractCode[0]) continue;
    bool taken = false;
    for (StatLine& l : lines) {
      if (!LineTakesFill(l, f)) continue;
      int64_t q = l.llBuyQty, a = l.llBuyAvg;  // the bench's fills are all buys
      // Running average in whole price units: 2 at 1000, then 3 at 1200, gives (1200 * 3 + 1000 *
      // 2) / 5 = 1120. The division truncates at each fill, so the order of fills can matter. A
      // total of 0 skips it and keeps the old average.
      if (q + f.llFilledQty > 0) a = (f.llAvgPrice * f.llFilledQty + a * q) / (q + f.llFilledQty);
      l.llBuyQty = q + f.llFilledQty;
      l.llBuyAvg = a;
      taken = true;
      break;
    }
    if (taken) continue;
    StatLine l;
    // Zeroing first leaves nMarket at 0 when the code table has no match.
    std::memset(&l, 0, sizeof l);
    std::memcpy(l.szContractCode, f.szContractCode, 16);
    for (const CKRDCM_struOptionMarketCode& c : d.codes)
      if (SameCode(c.szOptionCode, f.szContractCode)) {
        l.nMarket = c.nMarket;
        break;
      }
    l.nSide = f.nTradeType;
    l.cOpenClose = f.cOpenClose;
    l.cCovered = f.cCovered;
    l.llBuyQty = f.llFilledQty;
    l.llBuyAvg = f.llAvgPrice;
    lines.push_back(l);
  }
  return lines;
}

void LinearProfit(std::vector<StatLine>& lines, const Data& d) {
  for (StatLine& l : lines) {
    for (const KRMD_struOptionBasicInfo& b : d.basics)
      if (SameCode(b.szOptionCode, l.szContractCode)) {
        l.llMultiplier = b.iContractUnit;
        break;
      }
    for (const KRMD_struOptionSnapshot& s : d.snaps)
      if (SameCode(s.szCode, l.szContractCode)) {
        l.llLastPrice = s.nLastPrice;
        break;
      }
    // The profit-only benchmark passes the same lines in again on each iteration; without this
    // reset the profits would pile up.
    l.dProfit = 0;
  }
  for (const CKROptionAnsFun0306& f : d.fills) {
    if (f.cFillStatus != '0') continue;
    for (StatLine& l : lines) {
      if (!LineTakesFill(l, f)) continue;
      // Last price 1300 against a fill of 2 at 1000 with unit 10000 gives 300 * 2 * 10000 / 10000
      // = 600. The sign suits buys only.
      l.dProfit += (double)((l.llLastPrice - f.llAvgPrice) * f.llFilledQty * l.llMultiplier) / 10000.0;
      l.dProfit -= (double)CalcFillFee(f, &d.rates);
      break;
    }
  }
}

// ---- the benchmarks, alternating in one run ---------------------------------------------------------------

void BM_Baseline_GroupAndProfit(benchmark::State& st) {
  const Data& d = Make();
  for (auto _ : st) {
    std::vector<StatLine> lines = LinearGroup(d);
    LinearProfit(lines, d);
    benchmark::DoNotOptimize(lines.data());
  }
  // Grouped once more after the timed loop, so the count costs no measured time.
  st.counters["lines"] = (double)LinearGroup(d).size();
}

void BM_Indexed_GroupAndProfit(benchmark::State& st) {
  const Data& d = Make();
  for (auto _ : st) {
    std::vector<StatLine> lines = GroupFills(d.fills.data(), kFills, d.codes.data(), kTable);
    CalcDayProfit(lines.data(), (int)lines.size(), d.fills.data(), kFills, d.basics.data(), kTable, d.snaps.data(),
                  kContracts, &d.rates);
    benchmark::DoNotOptimize(lines.data());
  }
  st.counters["lines"] = (double)GroupFills(d.fills.data(), kFills, d.codes.data(), kTable).size();
}

void BM_Baseline_Profit(benchmark::State& st) {
  const Data& d = Make();
  std::vector<StatLine> lines = LinearGroup(d);
  for (auto _ : st) {
    LinearProfit(lines, d);
    benchmark::DoNotOptimize(lines.data());
  }
}

void BM_Indexed_Profit(benchmark::State& st) {
  const Data& d = Make();
  // Grouping stays outside the loop, so only the profit pass is timed.
  std::vector<StatLine> lines = GroupFills(d.fills.data(), kFills, d.codes.data(), kTable);
  for (auto _ : st) {
    CalcDayProfit(lines.data(), (int)lines.size(), d.fills.data(), kFills, d.basics.data(), kTable, d.snaps.data(),
                  kContracts, &d.rates);
    benchmark::DoNotOptimize(lines.data());
  }
}

}  // namespace

BENCHMARK(BM_Baseline_GroupAndProfit);
BENCHMARK(BM_Indexed_GroupAndProfit);
BENCHMARK(BM_Baseline_Profit);
BENCHMARK(BM_Indexed_Profit);
// The pair is registered a second time and runs again after the others; a gap between two results
// of the same name shows drift of the machine during the run.
BENCHMARK(BM_Baseline_GroupAndProfit);
BENCHMARK(BM_Indexed_GroupAndProfit);
