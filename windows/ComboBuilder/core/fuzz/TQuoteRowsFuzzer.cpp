// The builder's board rows from basic information, option price rows and figure rows as the market data layer
// may hand them over, any bar column, a show-settings record turned into heads, and a saved-state record: the
// rows, ratios and heads stay inside what they are given; every head's value lies within the 657-byte row.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KrComboTQuote.h"
#include "KrComboWindowRules.h"

namespace {
template <class T>
std::vector<T> Take(const uint8_t*& data, size_t& size, size_t most) {
  const size_t n = std::min(size / sizeof(T), most);
  std::vector<T> out(n);
  if (n) std::memcpy(static_cast<void*>(out.data()), data, n * sizeof(T));
  data += n * sizeof(T);
  size -= n * sizeof(T);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const size_t nb = data[0] % 12, np = data[1] % 12, nf = data[2] % 40;
  int bar;
  std::memcpy(&bar, data + 4, 4);
  const bool ascending = data[3] & 1;
  data += 8;
  size -= 8;
  std::vector<KRMD_struOptionBasicInfo> basics = Take<KRMD_struOptionBasicInfo>(data, size, nb);
  std::vector<KRMD_struOptionSnapshot> prices = Take<KRMD_struOptionSnapshot>(data, size, np);
  std::vector<KRMD_struOptionIndicator> figures = Take<KRMD_struOptionIndicator>(data, size, nf);
  std::vector<KR_SelfHelpShowSet> sets = Take<KR_SelfHelpShowSet>(data, size, 1);
  std::vector<KR_SelfHelpStrategySaveData> saved = Take<KR_SelfHelpStrategySaveData>(data, size, 1);

  std::vector<const KRMD_struOptionBasicInfo*> ptrs;
  for (const auto& b : basics) ptrs.push_back(&b);
  const std::vector<std::string> months = krbuilder::SortedMonths(ptrs);
  const std::vector<krbuilder::KR_struStrikeRow> strikes =
      krbuilder::StrikeRowsOf(krbuilder::MonthRecords(ptrs, months.empty() ? std::string() : months[0]), ascending);
  krbuilder::TQuoteInput in;
  in.strikes = &strikes;
  in.records = &ptrs;
  in.prices = prices.data();
  in.priceCount = int(prices.size());
  in.figures = figures.data();
  in.figureCount = int(figures.size());
  in.barColumn = bar;
  std::vector<krbuilder::KR_struTQuoteRow> rows;
  krbuilder::BuildTQuoteRows(in, rows);
  if (rows.size() != strikes.size()) __builtin_trap();
  krbuilder::ComputeBarRatios(rows, bar);

  if (!sets.empty()) {
    std::vector<KRGRIDCTRL_HEAD> call, put;
    krbuilder::ShowSetBoardHeads(sets[0], call, put);
    for (const auto* side : {&call, &put})
      for (const KRGRIDCTRL_HEAD& h : *side)
        if (h.nOffset < 0 || h.nSize < 0 || h.nOffset + h.nSize > krbuilder::kTQuoteRowSize)
          __builtin_trap();
    krbuilder::SetBoardColumnWidths(sets[0].nNumber, int(call.size()), int(put.size()));
  }
  if (!saved.empty()) {
    const std::string name = krbuilder::SavedUnderlying(saved[0]), month = krbuilder::SavedMonth(saved[0]);
    if (name.size() > 16 || month.size() > 5) __builtin_trap();
    krbuilder::SaveStateRecord(name, month);
  }
  return 0;
}
