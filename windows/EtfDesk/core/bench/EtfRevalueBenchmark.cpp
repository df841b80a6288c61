#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "EtfRevalueRun.h"

namespace {
std::atomic<uint64_t> g_allocations{0};
uint64_t Allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// A 300-constituent basket with ten-level books: one push replaces a constituent's snapshot and
// revalues the rows and both sides; beside it, in the same run, the plain read of every level.
static void BM_EtfPushBesidePlainRead(benchmark::State& state) {
    etfdesk::bench::RevalueFigures f;
    for (auto _ : state) {
        f = etfdesk::bench::RunRevalue(300, 2000, &Allocations);
        benchmark::DoNotOptimize(f.checksum);
    }
    state.counters["push_ns"] = f.pushNs;
    state.counters["plain_ns"] = f.plainNs;
    state.counters["ratio"] = f.ratio;
    state.counters["allocs_per_push"] = f.allocationsPerPush;
    state.counters["lookups_per_constituent"] = f.lookupsPerConstituent;
    etfdesk::bench::PrintFigures(f);
}
BENCHMARK(BM_EtfPushBesidePlainRead)->Iterations(3)->Unit(benchmark::kMillisecond);
