// Basic information, positions and assignment rows from the servers, as arbitrary bytes: every builder and
// the selection stay inside the records and the rows they make.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KrRiskNoticeCore.h"

namespace {

// Cuts whole T records off the front of the input, at most share bytes of them, and moves p and
// left past what it used. A tail shorter than one T stays for the next call.
template <class T>
std::vector<T> Take(const uint8_t*& p, size_t& left, size_t share) {
  const size_t n = std::min(left, share) / sizeof(T);
  std::vector<T> out(n);
  // Copied, not cast, because p may not be aligned for T; with no record, data() may be null and
  // the copy is skipped.
  if (n) std::memcpy(out.data(), p, n * sizeof(T));
  p += n * sizeof(T);
  left -= n * sizeof(T);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Runs from 20270101 to 20270160, so the values above 20270131 also try a today that is no
  // calendar date.
  const int today = 20270101 + data[0] % 60;
  const uint8_t* p = data + 1;
  size_t left = size - 1;
  const size_t third = left / 3 + 1;
  std::vector<KRMD_struOptionBasicInfo> infos = Take<KRMD_struOptionBasicInfo>(p, left, third);
  std::vector<CKROptionAnsFun0302> positions = Take<CKROptionAnsFun0302>(p, left, third);
  std::vector<CKROptionAnsFun0308> assigned = Take<CKROptionAnsFun0308>(p, left, left);
  const int ni = (int)infos.size(), np = (int)positions.size();
  std::vector<KrRiskAlertRow> rows = krrisk::BuildBasicAlerts(infos.data(), ni, today);
  const krrisk::BasicIndex index = krrisk::IndexBasics(infos.data(), ni);
  CKRDCM_struStockMarketData snap;
  std::memset(&snap, 0, sizeof snap);
  // Between 0 and 25,500; at 0 both prices of the snapshot are zero, the case where moneyness is
  // not known.
  snap.nLastPrice = data[1] * 100;
  const krrisk::MoneyFn money = [&](const KRMD_struOptionBasicInfo& b) { return krrisk::IsInTheMoney(b, &snap); };
  // Runs on rows that already hold the basic alerts, as the builder has to keep those while it
  // replaces the position rows.
  krrisk::RebuildPositionAlerts(rows, positions.data(), np, assigned, infos.data(), index, money, today);
  std::vector<KrRiskAlertRow> scan;
  krrisk::AddPositionAlertsScan(scan, positions.data(), np, infos.data(), ni, money, today);
  for (int k = krrisk::kAll; k <= krrisk::kPositions; ++k) krrisk::SelectKind(rows, k);
  const std::vector<CKRDCM_struStockMarketCode> subs = krrisk::UnderlyingCodes(positions.data(), np, nullptr, 0);
  CKRDCM_struStockMarketCode found;
  // The underlying code comes from raw bytes, so it may fill its field with no terminator.
  for (const KRMD_struOptionBasicInfo& b : infos) krrisk::FindUnderlying(subs, b, &found);
  return 0;
}
