// One board read: 400 option price records and 400 x 14 indicator records, from the indexed stores beside
// a linear baseline (matching each code record by walking the code list, scanning every stored row and
// every indicator row per contract).
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KrPriceCore.h"

namespace {

// One data set shared by the three benchmarks. It holds 408 contracts of which 400 are asked for,
// so each lookup works on stores slightly larger than the answer.
struct Board {
  std::vector<KRMD_struSecurityCode> codes;
  std::shared_ptr<const CKR_CodeTable> table;
  std::vector<CKRDCM_struOptionMarketCode> asked;
  CKR_RowStore prices{216};
  CKR_IndicatorRows indexes;
  // The baseline's stores: ordered maps by contract and by contract x 10000 + field (as int64 here).
  std::map<int32_t, std::vector<char>> linearPrices;
  // The key needs 64 bits: contract 1000000106 with field 3 becomes 10000001060003. Fields stay
  // below 10000, so dividing by 10000 gives the contract back.
  std::map<int64_t, KRMD_struOptionIndex> linearIndexes;

  Board() {
    for (int i = 0; i < 408; ++i) {
      KRMD_struSecurityCode r;
      std::memset(&r, 0, sizeof r);
      // The last two digits carry the market, so % 100 gives 6, the same value the asked records
      // get in nMarket. The numbers start at 1000000106 and still fit an int32_t.
      r.nContractNo = (10000001 + i) * 100 + 6;
      std::snprintf(r.szCode, sizeof r.szCode, "%d", 10000001 + i);
      std::snprintf(r.szSecurityCode, sizeof r.szSecurityCode, "510050C2701M%05d", i);
      std::snprintf(r.szName, sizeof r.szName, "name%d", i);
      codes.push_back(r);
    }
    table = CKR_CodeTable::Build(reinterpret_cast<const char*>(codes.data()), int(codes.size()));
    // Each 216-byte price record is filler except for its first four bytes, which receive the
    // contract number the store finds it by.
    std::vector<char> wire(216 * codes.size(), 1);
    std::vector<KRMD_struOptionIndex> ind;
    for (size_t i = 0; i < codes.size(); ++i) {
      std::memcpy(wire.data() + i * 216, &codes[i].nContractNo, 4);
      linearPrices[codes[i].nContractNo].assign(wire.begin() + i * 216, wire.begin() + (i + 1) * 216);
      for (int f = 0; f < 14; ++f) {
        ind.push_back({codes[i].nContractNo, f, f * 100});
        linearIndexes[int64_t(codes[i].nContractNo) * 10000 + f] = ind.back();
      }
    }
    prices.Merge(wire.data(), int(codes.size()), 216);
    indexes.Merge(reinterpret_cast<const char*>(ind.data()), int(ind.size()), 16);
    for (int i = 0; i < 400; ++i) {
      CKRDCM_struOptionMarketCode o;
      std::memset(&o, 0, sizeof o);
      std::memcpy(o.szOptionCode, codes[i].szCode, 16);
      std::memcpy(o.szTradeCode, codes[i].szSecurityCode, 24);
      o.nMarket = 6;
      asked.push_back(o);
    }
  }
};

// Built on the first call and kept for the whole run. Each benchmark calls it before its timed
// loop, so building the data is not measured.
Board& B() {
  static Board b;
  return b;
}

void BM_BoardReadIndexed(benchmark::State& state) {
  Board& b = B();
  std::vector<char> priceOut(400 * 292), indOut(400 * 14 * 92);
  for (auto _ : state) {
    int n = 0, m = 0;
    for (const auto& o : b.asked) {
      const int at = KR_MatchCodeRow(*b.table, KR_MATCH_EITHER, reinterpret_cast<const char*>(&o));
      if (at < 0) continue;
      const int32_t c = b.table->Row(at)->nContractNo;
      if (const char* row = b.prices.Find(c))
        KR_MakeOptionPrice(&priceOut[size_t(n++) * 292], 292, o.szOptionCode, o.szTradeCode, o.szName, c % 100, 0, row,
                           216);
      b.indexes.ForContract(c, [&](int32_t f, int64_t v) {
        KR_MakeIndicator(&indOut[size_t(m++) * 92], o.szOptionCode, o.szTradeCode, o.szName, c % 100, KR_IndicatorId(f),
                         v);
      });
    }
    benchmark::DoNotOptimize(priceOut.data());
    benchmark::DoNotOptimize(indOut.data());
    // Guards against a fast but empty result: a failed match or lookup would leave fewer than 400
    // price records or 5600 indicator records and mark the run as an error.
    if (n != 400 || m != 400 * 14) state.SkipWithError("records missing");
  }
}
BENCHMARK(BM_BoardReadIndexed)->Unit(benchmark::kMicrosecond);

// A board's read through the kept lists after a step of the market: a fifth of the contracts moved (their
// price rows and 14 indicator rows merged, inside the timing), then both lists read and copied out.
void BM_BoardReadKeptAfterAStep(benchmark::State& state) {
  // The merges below change the shared stores, so later runs see the stepped values. The contracts
  // stay the same, and with them the record counts.
  Board& b = B();
  CKR_PriceLists prices({KR_MATCH_EITHER, 76, 216, 292, false, true, true});
  CKR_IndicatorLists indexes;
  CKR_OptionPriceStore priceStore;
  CKR_OptionIndexStore indexStore;
  std::vector<char> priceOut(400 * 292), indOut(400 * 14 * 92), wire(216, 2);
  std::vector<KRMD_struOptionIndex> ind(14);
  const char* asked = reinterpret_cast<const char*>(b.asked.data());
  int step = 0;
  for (auto _ : state) {
    ++step;
    // The starting index rotates with the step, so five steps in a row touch each of the 408
    // contracts once, 81 or 82 at a time.
    for (size_t i = size_t(step % 5); i < b.codes.size(); i += 5) {
      const int32_t c = b.codes[i].nContractNo;
      std::memcpy(wire.data(), &c, 4);
      // Makes the row differ from the one stored before. A contract comes round every five steps,
      // so its byte differs by 5 from the last one even when the char wraps.
      wire[8] = char(step);
      b.prices.Merge(wire.data(), 1, 216);
      for (int f = 0; f < 14; ++f) ind[size_t(f)] = {c, f, int64_t(step) * 100 + f};
      b.indexes.Merge(reinterpret_cast<const char*>(ind.data()), 14, 16);
    }
    const std::vector<char>& p = prices.Read(b.table, b.prices, priceStore, asked, 400);
    const std::vector<char>& x = indexes.Read(b.table, b.indexes, indexStore, asked, 400);
    if (p.size() != priceOut.size() || x.size() != indOut.size()) state.SkipWithError("records missing");
    // The lists hand back references to vectors, so copying them out adds the cost of filling a
    // caller's own buffers, as the other two benchmarks do directly.
    std::memcpy(priceOut.data(), p.data(), priceOut.size());
    std::memcpy(indOut.data(), x.data(), indOut.size());
    benchmark::DoNotOptimize(priceOut.data());
    benchmark::DoNotOptimize(indOut.data());
  }
}
BENCHMARK(BM_BoardReadKeptAfterAStep)->Unit(benchmark::kMicrosecond);

// The baseline: each code record matched by walking the list, each contract's indicators found by
// scanning every indicator row.
void BM_BoardReadLinear(benchmark::State& state) {
  Board& b = B();
  std::vector<char> priceOut(400 * 292), indOut(400 * 14 * 92);
  for (auto _ : state) {
    int n = 0, m = 0;
    for (const auto& o : b.asked) {
      int at = -1;
      for (int i = 0; i < b.table->Count() && at < 0; ++i) {
        const KRMD_struSecurityCode* r = b.table->Row(i);
        // Either code may match, but the market has to agree as well. The loop stops at the first
        // hit because at is then no longer negative.
        if ((std::strncmp(o.szOptionCode, r->szCode, 16) == 0 ||
             std::strncmp(o.szTradeCode, r->szSecurityCode, 24) == 0) &&
            o.nMarket == r->nContractNo % 100)
          at = i;
      }
      if (at < 0) continue;
      const int32_t c = b.table->Row(at)->nContractNo;
      auto p = b.linearPrices.find(c);
      if (p != b.linearPrices.end())
        KR_MakeOptionPrice(&priceOut[size_t(n++) * 292], 292, o.szOptionCode, o.szTradeCode, o.szName, c % 100, 0,
                           p->second.data(), 216);
      // Deliberately visits the whole map for each contract instead of using its order: 408 * 14 =
      // 5712 entries for each of 400 contracts, about 2.28 million visits per board read.
      for (const auto& e : b.linearIndexes)
        if (e.first / 10000 == c)
          KR_MakeIndicator(&indOut[size_t(m++) * 92], o.szOptionCode, o.szTradeCode, o.szName, c % 100,
                           KR_IndicatorId(e.second.nFieldId), e.second.iValue);
    }
    benchmark::DoNotOptimize(priceOut.data());
    benchmark::DoNotOptimize(indOut.data());
    if (n != 400 || m != 400 * 14) state.SkipWithError("records missing");
  }
}
BENCHMARK(BM_BoardReadLinear)->Unit(benchmark::kMicrosecond);

}  // namespace
