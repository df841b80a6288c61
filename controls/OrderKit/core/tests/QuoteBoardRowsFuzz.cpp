// Basic-information records, snapshots, indicator rows and saved column heads as the market data layer and
// the column file may hand them over: row forming, strike texts and the column heads stay inside the bytes
// they are given, whatever the texts, prices and ids hold.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KrQuoteBoardRows.h"

namespace {
template <class T>
std::vector<T> Take(const uint8_t*& data, size_t& size, size_t most) {
  size_t n = std::min(size / sizeof(T), most);
  std::vector<T> out(n);
  if (n) std::memcpy(static_cast<void*>(out.data()), data, n * sizeof(T));
  data += n * sizeof(T);
  size -= n * sizeof(T);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t nb = data[0] % 8, ns = data[1] % 8, ni = data[2] % 16, nh = data[3] % 48;
  data += 4;
  size -= 4;
  std::vector<KRMD_struOptionBasicInfo> basics = Take<KRMD_struOptionBasicInfo>(data, size, nb);
  std::vector<KRMD_struOptionSnapshot> snaps = Take<KRMD_struOptionSnapshot>(data, size, ns);
  std::vector<KRMD_struOptionIndicator> inds = Take<KRMD_struOptionIndicator>(data, size, ni);
  std::vector<KRGRIDCTRL_HEAD> heads = Take<KRGRIDCTRL_HEAD>(data, size, nh);

  std::vector<const KRMD_struOptionBasicInfo*> ptrs;
  std::vector<KR_struExercisePrice> entries, strikes;
  for (const auto& b : basics) {
    ptrs.push_back(&b);
    entries.push_back(krtboard::StrikeEntry(b));
    krtboard::MonthOf(b);
  }
  krboard::WipeOffRepeatAndSort(entries, strikes);
  krtboard::FormInput in;
  in.strikes = &strikes;
  in.records = &ptrs;
  in.snapshots = snaps.data();
  in.snapshotCount = int(snaps.size());
  in.indicators = inds.data();
  in.indicatorCount = int(inds.size());
  in.hasUnderlying = !snaps.empty();
  in.underlyingLast = snaps.empty() ? 0 : snaps[0].nLastPrice;
  std::vector<KR_TBoardRow> rows;
  krtboard::FormRows(in, rows);

  std::vector<KRGRIDCTRL_HEAD> call, put;
  std::vector<int> skipped;
  krtboard::FillListHeads(heads.data(), int(heads.size()), call, put, &skipped);
  for (const auto& h : call)
    if (h.nOffset < 0 || h.nOffset + h.nSize > krtboard::kRowSize || h.szTitle[63] != 0) __builtin_trap();

  const std::string text(reinterpret_cast<const char*>(data), size);
  KR_MarketQuoteSaveData r = krtboard::SaveRecord(text, text);
  if (r.szUnderlying[15] != 0 || r.szMonth[4] != 0) __builtin_trap();
  for (const auto& b : basics) krtboard::DaysLeft(b.nExpireDate, b.nExerciseDate);
  return 0;
}
