// EtfRevalueRun.h - one snapshot push and the whole basket's revaluation, timed beside a plain loop
// that reads every level of both sides of the same snapshots once. The benchmark and the test binary
// (host and Wine) both run it; the caller counts heap allocations (its own operator new) and passes
// the counter in.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "KrEtfPricing.h"

namespace etfdesk {
namespace bench {

struct RevalueFigures {
    int constituents = 0;
    int pushes = 0;
    double pushNs = 0;           // one push: the snapshot replaced, rows and both sides revalued
    double plainNs = 0;          // one plain read of every level of both sides of the same snapshots
    double ratio = 0;
    double allocationsPerPush = 0;
    double lookupsPerConstituent = 0;  // per pass (the rows, both sides' valuation)
    double checksum = 0;         // keeps the work from being optimised away
};

struct RevalueBasket {
    std::vector<Snapshot> snaps;      // the constituents, then the ETF
    std::vector<Snapshot> moved;      // a second book per constituent, pushed in turn
    std::vector<KRMD_struETFBasket> rows;
    KRMD_struETFInfo record;
    SnapshotIndex index;
    CodeIndex basketIndex, excluded;
    std::vector<ListParam> out;

    explicit RevalueBasket(int n) {
        snaps.resize(size_t(n) + 1);
        moved.resize(size_t(n));
        rows.resize(size_t(n));
        std::memset(&record, 0, sizeof record);
        std::strncpy(record.szETFCode, "510300", sizeof record.szETFCode);
        record.nCreationUnit = 900000;
        record.dEstimatedCash = 12345.0;
        record.nBasketCount = n;
        for (int i = 0; i <= n; ++i) {
            Snapshot& s = snaps[size_t(i)];
            std::memset(&s, 0, sizeof s);
            if (i < n)
                std::snprintf(s.szCode, sizeof s.szCode, "6%05d", i);
            else
                std::strncpy(s.szCode, "510300", sizeof s.szCode);
            const int base = 50000 + 37 * i;
            s.nDecimals = 3;
            s.nPreClose = base;
            s.nLastPrice = base + 10;
            s.nUpperLimit = base + base / 10;
            s.nLowerLimit = base - base / 10;
            for (int l = 0; l < 10; ++l) {
                s.nAskPrice[l] = base + 20 + 10 * l;
                s.nBidPrice[l] = base - 10 * l;
                s.nAskVolume[l] = 300 + 100 * ((i + l) % 7);
                s.nBidVolume[l] = 400 + 100 * ((i + 2 * l) % 5);
            }
            if (i < n) {
                moved[size_t(i)] = s;
                for (int l = 0; l < 10; ++l) moved[size_t(i)].nAskPrice[l] += 10;
                KRMD_struETFBasket& r = rows[size_t(i)];
                std::memset(&r, 0, sizeof r);
                std::memcpy(r.szStockCode, s.szCode, sizeof r.szStockCode);
                r.nQuantity = 100 * (1 + i % 20);
                r.cSubstituteFlag = '1';
                basketIndex.Add(r.szStockCode, i);
            }
        }
        index.Build(snaps.data(), int(snaps.size()), nullptr, 0);
        index.CountLookups(true);
        basketIndex.CountLookups(true);
        excluded.CountLookups(true);
        out.reserve(snaps.size());
    }
};

// Reads every level of both sides of the constituents once.
inline double PlainRead(const std::vector<Snapshot>& snaps, int n) {
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        const Snapshot& s = snaps[size_t(i)];
        for (int l = 0; l < 10; ++l)
            sum += int64_t(s.arrnAskPrice[l]) * s.arrnAskVolume[l] + int64_t(s.arrnBidPrice[l]) * s.arrnBidVolume[l];
    }
    return double(sum);
}

inline double Push(RevalueBasket& b, int n, int k, ValuationInput& in, const PriceParam& buy, const PriceParam& sell) {
    std::memcpy(&b.snaps[size_t(k)], k & 1 ? &b.moved[size_t(k)] : &b.snaps[size_t(k)], sizeof(Snapshot));
    BuildBasketRows(b.snaps.data(), int(b.snaps.size()), b.rows.data(), b.basketIndex, &b.excluded, buy, sell, 1,
                    nullptr, b.out);
    EtfResult sides[2];
    ValueSides(in, sides);
    (void)n;
    return sides[1].dProfit + sides[0].dProfit + b.out[size_t(k)].nBuyPrice;
}

inline RevalueFigures RunRevalue(int n, int pushes, uint64_t (*allocations)()) {
    RevalueBasket b(n);
    ValuationInput in;
    in.etfCode = "510300";
    in.listed = true;
    in.record = &b.record;
    in.rows = b.rows.data();
    in.rowCount = n;
    in.snapshots = &b.index;
    in.excluded = &b.excluded;
    for (int f = 0; f < kFeeCount; ++f) in.fees[f] = 0.1f * float(f + 1);
    in.units = 3;
    PriceParam buy, sell;
    buy.nPrice = kPriceAuto;
    buy.nTicks = 1;
    sell.nPrice = kPriceAuto;
    RevalueFigures fig;
    fig.constituents = n;
    fig.pushes = pushes;
    fig.checksum += Push(b, n, 0, in, buy, sell);  // the rows' storage is made once, before counting
    typedef std::chrono::steady_clock Clock;
    const uint64_t allocBefore = allocations ? allocations() : 0;
    const uint64_t lookupsBefore = b.index.Lookups() + b.basketIndex.Lookups() + b.excluded.Lookups();
    const Clock::time_point t0 = Clock::now();
    for (int p = 0; p < pushes; ++p) fig.checksum += Push(b, n, p % n, in, buy, sell);
    const Clock::time_point t1 = Clock::now();
    const uint64_t allocAfter = allocations ? allocations() : 0;
    const uint64_t lookups = b.index.Lookups() + b.basketIndex.Lookups() + b.excluded.Lookups() - lookupsBefore;
    for (int p = 0; p < pushes; ++p) {
        b.snaps[size_t(p % n)].nAskVolume[0] += 1;  // a write per round, as a push makes one
        fig.checksum += PlainRead(b.snaps, n);
    }
    const Clock::time_point t2 = Clock::now();
    fig.pushNs = std::chrono::duration<double, std::nano>(t1 - t0).count() / pushes;
    fig.plainNs = std::chrono::duration<double, std::nano>(t2 - t1).count() / pushes;
    fig.ratio = fig.plainNs > 0 ? fig.pushNs / fig.plainNs : 0;
    fig.allocationsPerPush = double(allocAfter - allocBefore) / pushes;
    fig.lookupsPerConstituent = double(lookups) / pushes / 2.0 / (n + 1);
    return fig;
}

inline void PrintFigures(const RevalueFigures& f) {
    std::printf("ETF revalue: %d constituents, %d pushes: push %.0f ns, plain read %.0f ns, ratio %.2f, "
                "allocations per push %.2f, look-ups per constituent and pass %.2f\n",
                f.constituents, f.pushes, f.pushNs, f.plainNs, f.ratio, f.allocationsPerPush,
                f.lookupsPerConstituent);
    std::fflush(stdout);
}

}  // namespace bench
}  // namespace etfdesk
