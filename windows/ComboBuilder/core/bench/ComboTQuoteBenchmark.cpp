// One rebuild of the builder's T-quote board for a month of 40 strikes (80 options, 80 price rows and 12
// figure rows of each option, 960 figure rows): the indexed BuildTQuoteRows beside the plain nested pass over
// strikes x basic rows x price rows x figure rows (written here only as the baseline). Both run on the same
// inputs in the same run and must give the same bytes, checked before timing; the two are timed in
// alternating blocks and the ratio is printed beside the figures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KrComboTQuote.h"

namespace {

// One month's inputs, owned together with the TQuoteInput that points into them. Since ptrs and in
// hold addresses of this object's own members, a copied Month would still point at the original;
// TheMonth therefore builds one static and hands out a reference.
struct Month {
  std::vector<KRMD_struOptionBasicInfo> recs;
  std::vector<const KRMD_struOptionBasicInfo*> ptrs;
  std::vector<krbuilder::KR_struStrikeRow> strikes;
  std::vector<KRMD_struOptionSnapshot> prices;
  std::vector<KRMD_struOptionIndicator> figures;
  krbuilder::TQuoteInput in;

  Month() {
    // A fixed seed repeats the same prices and figures on every run with the same C library.
    std::srand(7);
    for (int i = 0; i < 40; ++i)
      for (char side : {'C', 'P'}) {
        KRMD_struOptionBasicInfo r;
        std::memset(&r, 0, sizeof r);
        // Strikes run from 20000 to 29750 in steps of 250; i = 1 gives 20250, which the trade code
        // below carries as 02025.
        const uint32_t strike = 20000 + uint32_t(i) * 250;
        std::snprintf(r.szOptionCode, sizeof r.szOptionCode, "%08d", 10000000 + i * 2 + (side == 'P'));
        char trade[32];
        // NestedRows relies on these positions: the side letter stands at index 6 and the flag M
        // at index 11.
        std::snprintf(trade, sizeof trade, "510050%c2703M%05u", side, strike / 10);
        // Copied without a terminator; the memset above leaves the rest of the field zero.
        std::memcpy(r.szTradeCode, trade, std::strlen(trade));
        std::memcpy(r.szUnderlyingCode, "510050", 6);
        std::memcpy(r.szUnderlyingName, "50ETF", 5);
        std::memcpy(r.szUnderlyingType, "EBS", 3);
        r.cCallOrPut = side;
        r.nExercisePrice = strike;
        r.iPreOpenInterest = 100 + i;
        r.nRefPrice = 1000;
        recs.push_back(r);
      }
    // Addresses are taken only once recs is full, because a push_back that reallocates would leave
    // earlier pointers dangling.
    for (const auto& r : recs) ptrs.push_back(&r);
    strikes = krbuilder::StrikeRowsOf(ptrs, true);
    for (const auto& r : recs) {
      KRMD_struOptionSnapshot s;
      std::memset(&s, 0, sizeof s);
      std::memcpy(s.szTradeCode, r.szTradeCode, sizeof s.szTradeCode);
      s.nLastPrice = 1000 + uint32_t(std::rand() % 1000);
      // Differs from the 1000 in the basic record, so the byte comparison also shows which of the
      // two reference prices ends up in the row.
      s.nRefPrice = 1200;
      s.iOpenInterest = std::rand() % 5000;
      prices.push_back(s);
      // The twelve ids FigureOffset has a place for, so every figure row lands in a field.
      for (int id : {601, 602, 603, 604, 605, 607, 608, 609, 616, 617, 618, 619}) {
        KRMD_struOptionIndicator x;
        std::memset(&x, 0, sizeof x);
        std::memcpy(x.szCode, r.szTradeCode, sizeof x.szCode);
        x.nIndicatorId = id;
        x.iValue = (std::rand() % 20000) - 10000;
        figures.push_back(x);
      }
    }
    in.strikes = &strikes;
    in.records = &ptrs;
    in.prices = prices.data();
    in.priceCount = int(prices.size());
    in.figures = figures.data();
    in.figureCount = int(figures.size());
    in.barColumn = 601;
  }
};

// Copied bytewise because the put half starts at the odd offset 349, which leaves its 8-byte
// fields unaligned.
void Put64(char* p, int64_t v) { std::memcpy(p, &v, 8); }
void PutD(char* p, double v) { std::memcpy(p, &v, 8); }

// Gives the byte offset of a figure within one half of a row, or -1 for an id without a field; 603
// gives 128 + 2 * 8 = 144.
int FigureOffset(int id) {
  switch (id) {
    case 601: case 602: case 603: case 604: case 605: return 128 + (id - 601) * 8;
    case 607: return 264;
    case 608: return 272;
    case 609: return 256;
    case 616: return 224;
    case 617: return 232;
    case 618: return 240;
    case 619: return 248;
  }
  return -1;
}

// The plain pass: for each strike every basic row (its strike text formatted and compared), for each matching
// basic row every price row and every figure row.
void NestedRows(const krbuilder::TQuoteInput& in, std::vector<krbuilder::KR_struTQuoteRow>& rows) {
  rows.resize(in.strikes->size());
  // The vector is reused between rebuilds, so old values must be wiped; fields without a matching
  // input stay zero, and memcmp needs every byte defined.
  std::memset(static_cast<void*>(rows.data()), 0, rows.size() * sizeof rows[0]);
  for (size_t i = 0; i < in.strikes->size(); ++i) {
    const krbuilder::KR_struStrikeRow& s = (*in.strikes)[i];
    char* row = reinterpret_cast<char*>(&rows[i]);
    for (const KRMD_struOptionBasicInfo* r : *in.records) {
      char text[64];
      const std::string kind(r->szUnderlyingType, strnlen(r->szUnderlyingType, 4));
      const bool four = kind == "EBS" || kind == "30";
      std::snprintf(text, sizeof text, four ? "%.4f" : "%.3f", r->nExercisePrice / 10000.0 + 0.000005);
      // Text and flag must both match, so equal strikes with different flags stay in separate
      // rows. A call and a put of one strike both pass and fill the same row.
      if (std::strncmp(text, s.szStrike, 40) != 0 || r->szTradeCode[11] != s.cFlag) continue;
      Put64(row + 308, r->nExercisePrice);
      row[320] = s.cFlag;
      std::memcpy(row + 321, r->szUnderlyingCode, 8);
      std::memcpy(row + 329, r->szUnderlyingName, 16);
      const int32_t fd = four ? 1 : 0;
      std::memcpy(row + 345, &fd, 4);
      // Calls fill the half at offset 0 and puts the one at 349, with the same layout in each: the
      // last price is at 72 for a call and at 421 for a put.
      char* half = row + (r->cCallOrPut == 'C' ? 0 : 349);
      std::memcpy(half, r->szOptionCode, 16);
      std::memcpy(half + 16, r->szTradeCode, 24);
      std::memcpy(half + 40, r->szContractName, 24);
      // Stands only if no price row matches; otherwise the snapshot's reference price replaces it
      // below.
      Put64(half + 168, r->nRefPrice);
      for (int p = 0; p < in.priceCount; ++p) {
        const KRMD_struOptionSnapshot& x = in.prices[p];
        if (std::strncmp(x.szTradeCode, r->szTradeCode, 24) != 0) continue;
        char* h = row + (x.szTradeCode[6] == 'C' ? 0 : 349);
        // Widened to signed 64 bits before subtracting, so a fall gives a negative difference
        // instead of wrapping.
        const int64_t last = x.nLastPrice, pre = x.nRefPrice;
        Put64(h + 72, last);
        // Last 1500 against 1200 gives 25.0 here and 0.03 as the change below. A zero last price
        // leaves both at 0; a zero reference price zeroes only the percentage.
        PutD(h + 80, last && pre ? double(last - pre) * 100.0 / double(pre) : 0.0);
        PutD(h + 88, last ? double(last - pre) / 10000.0 : 0.0);
        Put64(h + 96, x.arrnSide1Price[0]);
        Put64(h + 104, x.arrnSide2Price[0]);
        Put64(h + 112, x.arriSide1Volume[0]);
        Put64(h + 120, x.arriSide2Volume[0]);
        Put64(h + 168, pre);
        Put64(h + 176, x.nSettlePrice);
        Put64(h + 184, x.nOpenPrice);
        Put64(h + 192, x.nHighPrice);
        Put64(h + 200, x.nLowPrice);
        Put64(h + 208, x.iOpenInterest);
        Put64(h + 216, x.iOpenInterest - r->iPreOpenInterest);
        // The first matching price row wins. The figure loop below has no such exit, since one
        // option has several rows; for a repeated id the last one stays.
        break;
      }
      for (int k = 0; k < in.figureCount; ++k) {
        const KRMD_struOptionIndicator& x = in.figures[k];
        if (std::strncmp(x.szCode, r->szTradeCode, 24) != 0) continue;
        const int at = FigureOffset(x.nIndicatorId);
        if (at >= 0) Put64(row + (x.szCode[6] == 'C' ? 0 : 349) + at, x.iValue);
      }
    }
  }
  // Runs once all rows are filled, as it takes the whole set; its time counts towards the
  // baseline.
  krbuilder::ComputeBarRatios(rows, in.barColumn);
}

const Month& TheMonth() {
  static Month m;
  // Runs once, after m is built. Each benchmark calls TheMonth before its loop, so neither the
  // setup nor this check is timed.
  static bool checked = [] {
    std::vector<krbuilder::KR_struTQuoteRow> a, b;
    krbuilder::BuildTQuoteRows(m.in, a);
    NestedRows(m.in, b);
    // Forty rows for 80 options confirms that each call shares a row with its put.
    if (a.size() != 40 || a.size() != b.size() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) != 0) {
      std::fprintf(stderr, "the two passes disagree\n");
      std::abort();
    }
    return true;
  }();
  (void)checked;
  return m;
}

void BM_TQuoteIndexed(benchmark::State& state) {
  const Month& m = TheMonth();
  // Declared outside the loop so that later rebuilds reuse the vector's storage.
  std::vector<krbuilder::KR_struTQuoteRow> rows;
  for (auto _ : state) {
    krbuilder::BuildTQuoteRows(m.in, rows);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_TQuoteIndexed)->Unit(benchmark::kMicrosecond);

void BM_TQuoteNestedBaseline(benchmark::State& state) {
  const Month& m = TheMonth();
  std::vector<krbuilder::KR_struTQuoteRow> rows;
  for (auto _ : state) {
    NestedRows(m.in, rows);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_TQuoteNestedBaseline)->Unit(benchmark::kMicrosecond);

// Both passes in alternating blocks of 200 rebuilds; the mean time of one rebuild of each and their ratio.
void BM_TQuoteAlternatingBlocks(benchmark::State& state) {
  const Month& m = TheMonth();
  std::vector<krbuilder::KR_struTQuoteRow> rows;
  using Clock = std::chrono::steady_clock;
  double indexed = 0, nested = 0;
  int64_t blocks = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < 200; ++i) {
      krbuilder::BuildTQuoteRows(m.in, rows);
      benchmark::DoNotOptimize(rows.data());
    }
    auto t1 = Clock::now();
    for (int i = 0; i < 200; ++i) {
      NestedRows(m.in, rows);
      benchmark::DoNotOptimize(rows.data());
    }
    auto t2 = Clock::now();
    // Sums microseconds over whole blocks; t1 both ends the indexed block and starts the nested
    // one.
    indexed += std::chrono::duration<double, std::micro>(t1 - t0).count();
    nested += std::chrono::duration<double, std::micro>(t2 - t1).count();
    ++blocks;
  }
  state.counters["indexed_us"] = indexed / double(blocks * 200);
  state.counters["nested_us"] = nested / double(blocks * 200);
  // Both sums cover the same number of rebuilds, so they divide directly; a value above 1 means
  // the indexed pass is faster.
  state.counters["times_faster"] = nested / indexed;
}
// Twenty iterations make 4000 rebuilds of each pass. The time reported per iteration covers both
// blocks, 400 rebuilds, so the counters hold the separate figures.
BENCHMARK(BM_TQuoteAlternatingBlocks)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
