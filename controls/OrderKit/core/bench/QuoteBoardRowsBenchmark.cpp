// Row forming of the T-board for a month of 200 strikes (400 records, 400 snapshots and 14 indicators of each
// option, 5,600 rows):
// the indexed FormRows against the plain form that scans every record, snapshot and indicator list for each
// strike (written here only for the comparison; both give the same rows, checked once before timing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "KrQuoteBoardRows.h"

namespace {

// Synthetic input shared by both benchmarks. ptrs points into recs, and in points at this object's
// own vectors, so a copy would still refer to the original. Nothing may be added to the vectors
// once the constructor has finished.
struct Chain {
  std::vector<KRMD_struOptionBasicInfo> recs;
  std::vector<const KRMD_struOptionBasicInfo*> ptrs;
  std::vector<KR_struExercisePrice> strikes;
  std::vector<KRMD_struOptionSnapshot> snaps;
  std::vector<KRMD_struOptionIndicator> inds;
  krtboard::FormInput in;

  Chain() {
    for (int i = 0; i < 200; ++i)
      for (char side : {'C', 'P'}) {
        KRMD_struOptionBasicInfo r;
        std::memset(&r, 0, sizeof r);
        // Strikes run from 20000 to 39900 in steps of 100, that is 2.0000 to 3.9900 yuan.
        const uint32_t strike = 20000 + uint32_t(i) * 100;
        std::snprintf(r.szOptionCode, sizeof r.szOptionCode, "%08d", 10000000 + i * 2 + (side == 'P'));
        char trade[32];
        // The first strike's call becomes "510050C2503M02000": character 6 is the side, which
        // LinearRows reads back to choose the half, and character 11 the contract letter.
        std::snprintf(trade, sizeof trade, "510050%c2503M%05u", side, strike / 10);
        std::memcpy(r.szTradeCode, trade, std::strlen(trade));
        std::memcpy(r.szUnderlyingName, "50ETF", 5);
        std::memcpy(r.szUnderlyingType, "EBS", 3);
        r.cCallOrPut = side;
        r.nExercisePrice = strike;
        recs.push_back(r);
      }
    // Taken only after recs is complete, since a push_back that reallocates would leave earlier
    // pointers dangling.
    for (const auto& r : recs) ptrs.push_back(&r);
    std::vector<KR_struExercisePrice> e;
    for (const auto& r : recs) e.push_back(krtboard::StrikeEntry(r));
    // The call and the put of a strike give equal entries, so e holds each strike twice before
    // this step.
    krboard::WipeOffRepeatAndSort(e, strikes);
    for (const auto& r : recs) {
      KRMD_struOptionSnapshot s;
      std::memset(&s, 0, sizeof s);
      std::memcpy(s.szTradeCode, r.szTradeCode, sizeof s.szTradeCode);
      // rand is not seeded, so every run gets the same sequence. The price lies between 1000 and
      // 1999, never zero, so the change figures are always computed.
      s.nLastPrice = 1000 + uint32_t(std::rand() % 1000);
      s.nRefPrice = 1200;
      snaps.push_back(s);
      // LinearRows has no field for 606 and 610; they only add entries to search through.
      for (int id : {601, 602, 603, 604, 605, 606, 607, 608, 609, 610, 616, 617, 618, 619}) {
        KRMD_struOptionIndicator x;
        std::memset(&x, 0, sizeof x);
        std::memcpy(x.szCode, r.szTradeCode, sizeof x.szCode);
        x.nIndicatorId = id;
        x.iValue = id * 10;
        inds.push_back(x);
      }
    }
    in.strikes = &strikes;
    in.records = &ptrs;
    in.snapshots = snaps.data();
    in.snapshotCount = int(snaps.size());
    in.indicators = inds.data();
    in.indicatorCount = int(inds.size());
    in.hasUnderlying = true;
    // Equals the strike at i = 50, so one row is exactly at the money.
    in.underlyingLast = 25000;
  }
};

// The plain form: for each strike every record, for each record every snapshot and every indicator.
void LinearRows(const krtboard::FormInput& in, std::vector<KR_TBoardRow>& rows) {
  // TheChain compares whole rows byte by byte, so whatever no record, snapshot or indicator fills
  // must be zero.
  rows.assign(in.strikes->size(), KR_TBoardRow());
  std::memset(static_cast<void*>(rows.data()), 0, rows.size() * sizeof(KR_TBoardRow));
  for (size_t i = 0; i < in.strikes->size(); ++i) {
    const KR_struExercisePrice& e = (*in.strikes)[i];
    KR_TBoardRow& row = rows[i];
    for (const KRMD_struOptionBasicInfo* r : *in.records) {
      const KR_struExercisePrice mine = krtboard::StrikeEntry(*r);
      // Text and contract letter must both match, which keeps contracts with the same strike text
      // but another letter in separate rows.
      if (std::strncmp(mine.szExercisePrice, e.szExercisePrice, 40) != 0 || mine.cContractFlag != e.cContractFlag) continue;
      row.iStrike = r->nExercisePrice;
      row.cAdjust = e.cContractFlag;
      std::memcpy(row.szUnderlyingCode, r->szUnderlyingCode, 8);
      std::memcpy(row.szUnderlyingName, r->szUnderlyingName, 16);
      row.nFourDecimals = krtboard::FourDecimals(*r);
      const bool call = r->cCallOrPut == 'C';
      KR_TBoardHalf& h = call ? row.call : row.put;
      std::memcpy(h.szCode, r->szOptionCode, 16);
      std::memcpy(h.szTradeCode, r->szTradeCode, 24);
      std::memcpy(h.szName, r->szContractName, 24);
      // Holds only until a snapshot is found, whose reference price replaces it below.
      h.iPreSettle = r->nRefPrice;
      (call ? row.nCallExercise : row.nPutExercise) = r->nExerciseDate;
      (call ? row.nCallExpiry : row.nPutExpiry) = r->nExpireDate;
      // A call is in the money below the underlying's price: strike 24000 against 25000 gives 1
      // for the call and -1 for the put. Expects an underlying price in the input, as Chain
      // provides.
      const int m = r->nExercisePrice == in.underlyingLast ? 0 : (r->nExercisePrice < in.underlyingLast ? 1 : -1);
      row.nCallMoneyness = m;
      row.nPutMoneyness = -m;
      for (int s = 0; s < in.snapshotCount; ++s) {
        const KRMD_struOptionSnapshot& x = in.snapshots[s];
        if (std::strncmp(x.szTradeCode, r->szTradeCode, 24) != 0) continue;
        KR_TBoardHalf& t = x.szTradeCode[6] == 'C' ? row.call : row.put;
        t.iBid1 = x.arrnSide1Price[0];
        t.iAsk1 = x.arrnSide2Price[0];
        t.iOpenInterest = x.iOpenInterest;
        t.iHigh = x.nHighPrice;
        t.iLow = x.nLowPrice;
        t.iSettle = x.nSettlePrice;
        t.iPreSettle = x.nRefPrice;
        t.iBidVol1 = x.arriSide1Volume[0];
        t.iAskVol1 = x.arriSide2Volume[0];
        t.iLast = x.nLastPrice;
        // Widened before subtracting so that a fall stays negative: 1000 against 1200 gives -200,
        // a change of -0.02 and about -16.67 percent.
        const double diff = double(int64_t(x.nLastPrice) - int64_t(x.nRefPrice));
        t.dChange = x.nLastPrice ? diff / 10000.0 : 0;
        t.dChangePct = x.nLastPrice && x.nRefPrice ? diff * 100.0 / x.nRefPrice : 0;
        t.iOpenInterestChange = x.iOpenInterest - r->iPreOpenInterest;
        t.iOpen = x.nOpenPrice;
        t.iVolume = x.iTotalVolume;
        // The first snapshot of a trade code wins. The indicator loop below has no such exit,
        // because one option has many entries there; a repeated id would keep its last value.
        break;
      }
      for (int k = 0; k < in.indicatorCount; ++k) {
        const KRMD_struOptionIndicator& x = in.indicators[k];
        if (std::strncmp(x.szCode, r->szTradeCode, 24) != 0) continue;
        KR_TBoardHalf& t = x.szCode[6] == 'C' ? row.call : row.put;
        if (x.nIndicatorId >= 601 && x.nIndicatorId <= 605) t.iGreeks[x.nIndicatorId - 601] = x.iValue;
        switch (x.nIndicatorId) {
          case 607: t.iValue607 = x.iValue; break;
          case 608: t.iValue608 = x.iValue; break;
          case 609: t.iValue609 = x.iValue; break;
          case 616: t.iValue616 = x.iValue; break;
          case 617: t.iValue617 = x.iValue; break;
          case 618: t.iValue618 = x.iValue; break;
          case 619: t.iValue619 = x.iValue; break;
        }
      }
    }
  }
  // The strict comparison leaves a tie with the earlier row: at 25050, strike 25000 would win over
  // 25100 in an ascending list. Needs at least one row.
  size_t best = 0;
  for (size_t i = 1; i < rows.size(); ++i)
    if (std::fabs(double(rows[i].iStrike) - in.underlyingLast) < std::fabs(double(rows[best].iStrike) - in.underlyingLast)) best = i;
  rows[best].nAtTheMoney = 1;
}

// Builds the chain and compares the two forms on the first call only. Both benchmarks call it
// ahead of their timing loop, so neither cost is measured.
const Chain& TheChain() {
  static Chain c;
  static bool checked = [] {
    std::vector<KR_TBoardRow> a, b;
    krtboard::FormRows(c.in, a);
    LinearRows(c.in, b);
    // The size test comes first so that memcmp stays within both arrays. The doubles are compared
    // by their bits too, so both forms must compute them with identical results.
    if (a.size() != b.size() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) != 0) {
      std::fprintf(stderr, "the two forms disagree\n");
      // Stops the whole run, so no timings appear for forms that give different rows.
      std::abort();
    }
    return true;
  }();
  (void)checked;
  return c;
}

void BM_FormRowsIndexed(benchmark::State& state) {
  const Chain& c = TheChain();
  // Kept outside the loop so that later iterations can reuse the vector's capacity.
  std::vector<KR_TBoardRow> rows;
  for (auto _ : state) {
    krtboard::FormRows(c.in, rows);
    // Makes the result count as used, so the compiler cannot drop the work being timed.
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_FormRowsIndexed)->Unit(benchmark::kMicrosecond);

// The cost comes from the nested scans: 200 strikes times 400 records make 80,000 strike
// comparisons, and each of the 400 matching records then passes over all 5,600 indicators, about
// 2.24 million code comparisons per iteration.
void BM_FormRowsLinearScans(benchmark::State& state) {
  const Chain& c = TheChain();
  std::vector<KR_TBoardRow> rows;
  for (auto _ : state) {
    LinearRows(c.in, rows);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_FormRowsLinearScans)->Unit(benchmark::kMicrosecond);

}  // namespace
