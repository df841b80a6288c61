// The revaluation's figures in the test log (host and Wine): no heap allocation per push and one
// look-up per constituent and pass; the times beside the plain read are printed, not judged.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "../bench/EtfRevalueRun.h"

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

TEST(EtfRevalue, PushRevaluesWithoutAllocation) {
    const etfdesk::bench::RevalueFigures f = etfdesk::bench::RunRevalue(300, 300, &Allocations);
    etfdesk::bench::PrintFigures(f);
    EXPECT_EQ(f.allocationsPerPush, 0.0);
    EXPECT_DOUBLE_EQ(f.lookupsPerConstituent, 1.0);
    EXPECT_GT(f.pushNs, 0.0);
    EXPECT_NE(f.checksum, 0.0);
}
