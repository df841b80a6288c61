// Minute and tick rows as the market sends them, in any shape: the day builder and the tick series
// must stay inside their slots and keep their series the same length.
#include <cstring>
#include <vector>

#include "KrTrendCore.h"
#include "KrTrendWndCore.h"

// Feeds arbitrary bytes to the chart arithmetic and traps when an invariant breaks. The first byte
// picks the branch: 0 and 1 build a minute day under two sets of rules, 2 fills a tick series, and
// 3 builds an indicator block and request keys. The remaining bytes are copied into typed records,
// and a tail too short for a whole row is dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace krtrend;
  if (size < 4) return 0;
  const int mode = data[0] % 4;
  data += 1;
  size -= 1;
  if (mode < 2) {
    const size_t n = size / sizeof(MinuteRow);
    std::vector<MinuteRow> rows(n);
    // Copied rather than cast, because after skipping the mode byte the data need not be aligned
    // for a row.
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
    // A NaN is not equal to itself, so the first two tests drop NaN; the span limit drops infinite
    // and huge ranges before the axis is built.
    if (lo == lo && hi == hi && hi - lo < 1e12) {
      PriceAxis a = CenteredPriceAxis(lo, hi, 0.1, 12, 3);
      PriceLabels(a, 12, 3, LabelStyle::Option);
    }
  } else if (mode == 3) {
    // Indicator rows, a basic-information record and a snapshot as the layer hands them to the trend window.
    const size_t fixed = sizeof(KRMD_struOptionBasicInfo) + sizeof(KRMD_struOptionSnapshot);
    if (size < fixed) return 0;
    KRMD_struOptionBasicInfo basic;
    KRMD_struOptionSnapshot snap;
    memcpy(&basic, data, sizeof basic);
    memcpy(&snap, data + sizeof basic, sizeof snap);
    const size_t n = (size - fixed) / sizeof(KRMD_struOptionIndicator);
    std::vector<KRMD_struOptionIndicator> rows(n);
    if (n) memcpy(rows.data(), data + fixed, n * sizeof(KRMD_struOptionIndicator));
    // The snapshot's high price serves as the underlying price here, so the input bytes steer the
    // moneyness too.
    KR_IndicatorBlock b = IndicatorBlock(rows.data(), (int)n, basic, snap, snap.nHighPrice);
    if (b.szCode[sizeof b.szCode - 1] != 0 || b.nMoneyness < -1 || b.nMoneyness > 2) __builtin_trap();
    OptionPrecision(basic, &snap);
    DaysTo(basic.nExpireDate, snap.nPrecision);
    CKRDCM_struOptionMarketCode row;
    memcpy(&row, data, sizeof row);
    OptionTickKey(row, snap.nLastPrice, 5);
    // One byte longer than what is copied, so both texts end in zero even when the source fields
    // are full.
    char code[9] = {}, text[17] = {};
    memcpy(code, basic.szUnderlyingCode, 8);
    memcpy(text, basic.szUnderlyingName, 16);
    KR_struStockTickQuery k = UnderlyingKey(code, text, 0, 0);
    if (k.szCode[23] != 0 || k.szName[31] != 0) __builtin_trap();
  } else {
    const size_t n = size / sizeof(TickRow);
    std::vector<TickRow> rows(n);
    if (n) memcpy(rows.data(), data, n * sizeof(TickRow));
    TickSeries s;
    // Two appends make the second start from the volume state left by the first; five rows split
    // into 2 and 3.
    s.Append(rows.data(), (int)n / 2);
    s.Append(rows.data() + n / 2, (int)(n - n / 2));
    if (s.volume.size() != s.cumVolume.size() || s.time.size() != s.price.size()) __builtin_trap();
    TimeMarks(s.time, VisibleStart(s.Size(), 200), s.Size(), 3.0);
  }
  return 0;
}
