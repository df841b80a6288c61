// 1032 answer rows from a server, of any row size and count, kept as the basic information set and handed
// out in full and by code records taken from the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "KrInfoSets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int rowSize = 1 + int(data[0]) + (int(data[1] & 1) << 8);  // 1..512
  const char* rows = reinterpret_cast<const char*>(data + 2);
  const int count = int((size - 2) / size_t(rowSize));
  CKR_BasicInfoSet set;
  set.Assign(rows, count, rowSize);
  if (set.Count() != count) __builtin_trap();
  int n = -1;
  delete[] set.NewHandOut(nullptr, 0, n);
  if (n != count) __builtin_trap();
  const int codes = int((size - 2) / sizeof(CKRDCM_struOptionMarketCode));
  char* out = set.NewHandOut(rows, codes, n);
  if (codes > 0 && n != codes) __builtin_trap();
  delete[] out;
  return 0;
}
