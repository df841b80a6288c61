// Market records and a saved column set as a server or a file could give them, in any shape: the rows
// built from them keep their texts terminated and the usable heads stay inside the row.
#include <cstring>
#include <vector>

#include "KrWatchlistCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace krwatch;
  if (size < 4) return 0;
  const int split = data[0] % 4;
  data += 1;
  size -= 1;
  std::vector<char> bytes(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
  const int codes = int(size / kCodeBytes);
  Tables t;
  t.snapshots = bytes.data();
  t.snapshotCount = int(size / kSnapshotBytes);
  t.indicators = bytes.data();
  t.indicatorCount = int(size / kIndicatorBytes);
  t.basics = bytes.data();
  t.basicCount = int(size / kBasicBytes);
  std::vector<struOneselfOption> own(size / sizeof(struOneselfOption));
  if (!own.empty()) std::memcpy(own.data(), data, own.size() * sizeof(struOneselfOption));
  std::vector<WatchOptionRow> rows;
  if (split == 0) BuildRankingRows(bytes.data(), codes, t, own, rows);
  else BuildOwnRows(own, t, rows);
  for (const WatchOptionRow& r : rows)
    if (r.szCode[15] != 0 || r.szName[31] != 0) __builtin_trap();
  std::vector<KRGRIDCTRL_HEAD> heads(size / sizeof(KRGRIDCTRL_HEAD));
  if (!heads.empty()) std::memcpy(heads.data(), data, heads.size() * sizeof(KRGRIDCTRL_HEAD));
  for (const KRGRIDCTRL_HEAD& h : UsableHeads(heads.data(), int(heads.size())))
    if (h.nType != 31000 && (h.nOffset < 0 || h.nOffset + h.nSize > kRowSize)) __builtin_trap();
  const std::vector<char> recs = OwnCodeRecords(own, bytes.data(), codes);
  if (recs.size() % kCodeBytes) __builtin_trap();
  return 0;
}
