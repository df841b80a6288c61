// Minute and tick rows as the market sends them, in any shape: the day builder and the tick series
// must stay inside their slots and keep their series the same length.
#include <cstring>
#include <vector>

#include "KrTrendCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace krtrend;
  if (size < 4) return 0;
  const int mode = data[0] % 3;
  data += 1;
  size -= 1;
  if (mode < 2) {
    const size_t n = size / sizeof(MinuteRow);
    std::vector<MinuteRow> rows(n);
    if (n) memcpy(rows.data(), data, n * sizeof(MinuteRow));
    MinuteRules rules;
    if (mode == 1) {
      rules.divisor = 100;
      rules.openNeedsVolume = true;
    }
    MinuteDay d;
    BuildMinuteDay(rows.data(), (int)n, 0.1, 10, rules, d);
    if (d.lastSlot < 0 || d.lastSlot >= kSlots) __builtin_trap();
    double lo = d.price[0], hi = d.price[0];
    for (int i = 0; i <= d.lastSlot; ++i) {
      if (d.price[i] < lo) lo = d.price[i];
      if (d.price[i] > hi) hi = d.price[i];
    }
    if (lo == lo && hi == hi && hi - lo < 1e12) {
      PriceAxis a = CenteredPriceAxis(lo, hi, 0.1, 12, 3);
      PriceLabels(a, 12, 3, LabelStyle::Option);
    }
  } else {
    const size_t n = size / sizeof(TickRow);
    std::vector<TickRow> rows(n);
    if (n) memcpy(rows.data(), data, n * sizeof(TickRow));
    TickSeries s;
    s.Append(rows.data(), (int)n / 2);
    s.Append(rows.data() + n / 2, (int)(n - n / 2));
    if (s.volume.size() != s.cumVolume.size() || s.time.size() != s.price.size()) __builtin_trap();
    TimeMarks(s.time, VisibleStart(s.Size(), 200), s.Size(), 3.0);
  }
  return 0;
}
