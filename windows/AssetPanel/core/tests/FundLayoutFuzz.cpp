// funddata.data in any shape: the flag comes from at most its first four bytes, the bytes beyond a short
// file keep the held flag's, and a flag written and read back is the same.
#include <cstdint>
#include <cstring>

#include "KrAssetPanelCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace krasset;
  const int32_t held = size > 0 ? int32_t(uint32_t(data[0]) * 0x01010101u) : 0;
  const int32_t flag = LayoutFlagFromBytes(data, size, held);
  for (size_t i = 0; i < 4; ++i) {
    const unsigned char b = (unsigned char)(uint32_t(flag) >> (8 * i));
    const unsigned char want = i < size ? data[i] : (unsigned char)(uint32_t(held) >> (8 * i));
    if (b != want) __builtin_trap();
  }
  unsigned char bytes[4];
  LayoutFlagBytes(flag, bytes);
  if (LayoutFlagFromBytes(bytes, 4, ~flag) != flag) __builtin_trap();
  return 0;
}
