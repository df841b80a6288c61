// The T+0 list file as a disk may hold it: any bytes.
#include <cstring>

#include "LocalCalcCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const KR_T0List list = KR_ParseT0List(reinterpret_cast<const char*>(data), size);
  for (const auto& e : list) {
    if (e.first.size() > 6 || std::strlen(e.second.szCode) != e.first.size() || std::strlen(e.second.szMarket) > 2)
      __builtin_trap();
    if (!KR_InT0List(list, e.first.data(), e.first.size())) __builtin_trap();
  }
  return 0;
}
