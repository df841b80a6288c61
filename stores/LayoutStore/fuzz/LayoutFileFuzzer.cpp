// Reads arbitrary bytes as a record file of every kind and as a trend file. Nothing may read out of bounds,
// no read may give more whole records than the bytes hold, and every record has exactly the kind's size.
#include <cstdint>
#include <cstring>
#include <vector>

#include "LayoutFileCore.h"

namespace lc = kr::layout;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const size_t kinds[] = {12, 18, 21, 31, 48, 52, 75, 96, 7704};
  for (size_t kind : kinds) {
    lc::Records r;
    lc::ParseResult res = lc::ParseFile(data, size, kind, r);
    if (r.bytes.size() != static_cast<size_t>(r.count) * kind) __builtin_trap();
    if (r.count > 0) {
      int32_t stored;
      std::memcpy(&stored, data + 8, 4);
      if (res != lc::kRecords && res != lc::kCut) __builtin_trap();
      if (size < 12 + static_cast<size_t>(r.count) * static_cast<size_t>(stored)) __builtin_trap();
    }
  }
  unsigned char one[52];
  for (int index = 0; index < 4; ++index) lc::TrendFind(data, size, index, 16, one);
  if (size >= 64) {
    int kept = 0;
    bool found = false;
    std::vector<unsigned char> stay = lc::TrendDelete(data, size, data + size - 52, kept, found);
    if (stay.size() != static_cast<size_t>(kept) * 52) __builtin_trap();
    std::vector<unsigned char> grown = lc::TrendAppend(data, size, data + size - 52, 1);
    if (grown.size() % 52 != 12) __builtin_trap();
  }
  return 0;
}
