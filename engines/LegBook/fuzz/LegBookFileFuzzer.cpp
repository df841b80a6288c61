// Fuzz target of the position file reader: any bytes are read within their bounds, and a file that
// reads is applied to a fresh position and written again without fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KrLegBookData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KR_ArbFileImage image;
  std::string why;
  if (KR_ArbFileRead(reinterpret_cast<const char*>(data), size, image, &why) != 0) return 0;
  KR_ArbPositionData p;
  KR_ArbApplyImage(p, image);
  std::vector<char> again = KR_ArbFileBytes(p);
  KR_ArbFileImage second;
  if (KR_ArbFileRead(again.data(), again.size(), second, &why) != 0) __builtin_trap();
  return 0;
}
