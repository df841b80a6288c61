// A 1310 answer and a saved filter file as a server or a disk could give them: the statistics row takes only
// the five types, the record read keeps its texts terminated inside their fields.
#include <cstring>
#include <vector>

#include "KrBreadthCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace krbreadth;
  if (size < 2) return 0;
  const int rowSize = data[0] % 16;
  const char* rows = reinterpret_cast<const char*>(data + 1);
  const size_t bytes = size - 1;
  KR_MaketStatisticRow row;
  std::memset(&row, 0, sizeof row);
  const int count = rowSize ? int(bytes / size_t(rowSize)) + data[0] / 16 : 0;
  ApplyAnswer(rows, count, rowSize, bytes, row);
  KR_MaketStatisticSaveData rec;
  if (ReadRecord(rows, bytes, rec)) {
    if (rec.szUnderlying[15] || rec.szMonth[9] || rec.szSide[9]) __builtin_trap();
  }
  std::vector<KRMD_struOptionBasicInfo> basics(bytes / sizeof(KRMD_struOptionBasicInfo));
  if (!basics.empty()) std::memcpy(basics.data(), rows, basics.size() * sizeof(KRMD_struOptionBasicInfo));
  const Lists l = BuildLists(basics.data(), int(basics.size()));
  for (const std::string& u : UnderlyingItems(l, nullptr)) {
    const std::vector<char> g = FilterOptions(l, basics.data(), int(basics.size()), rows, int(bytes / kCodeBytes), u,
                                              MonthItems(l, u).front(), kPut, row);
    if (g.size() % kCodeBytes) __builtin_trap();
  }
  return 0;
}
