// Stock tick records of the market server and payoff points, as arbitrary bytes: the trend chart's content,
// axes, labels and pixels and the payoff graphic's figure come from them without a read outside the input,
// with the trend's slot count inside its 241 slots and its axes in increasing order.
#include <cstdint>
#include <cstring>
#include <vector>

#include "KrComboChartRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const int width = 200 + data[0] * 4, height = 100 + data[1] * 3;
  data += 2;
  size -= 2;
  const size_t n = size / sizeof(KRMD_struStockMinute);
  std::vector<KRMD_struStockMinute> rows(n);
  if (n) std::memcpy(rows.data(), data, n * sizeof rows[0]);
  krbuilder::TrendContent* c = new krbuilder::TrendContent;
  krbuilder::BuildTrendContent(rows.data(), (int)n, *c);
  if (c->slotCount < 0 || c->slotCount >= krbuilder::kTrendSlots) __builtin_trap();
  const krbuilder::TrendLayout L = krbuilder::LayoutTrend({0, 0, width, height});
  const krbuilder::TrendAxes a = krbuilder::TrendAxesOf(*c);
  if (a.volumeStep < 1 || !(a.priceMax >= a.priceMin)) __builtin_trap();
  (void)krbuilder::TrendLabels(a, c->reference, L);
  (void)krbuilder::TrendPriceLine(*c, a, L);
  (void)krbuilder::TrendVolumeBars(*c, a, L);
  delete c;

  const size_t m = size / sizeof(KR_struPolicyPoint);
  std::vector<KR_struPolicyPoint> pts(m);
  if (m) std::memcpy(pts.data(), data, m * sizeof pts[0]);
  const krbuilder::PayoffFigure f =
      krbuilder::PayoffFigureOf(pts.data(), (int)m, 1 + (width & 7), krbuilder::LayoutPayoff({0, 0, width, height}), 2.5);
  if (f.drawn && f.pairs.size() != m + 2) __builtin_trap();
  return 0;
}
