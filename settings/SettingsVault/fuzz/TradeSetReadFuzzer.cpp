// Arbitrary bytes as a settings file: the reader never reads past the end, and a file it takes writes
// back to a file that reads to the same table.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "KrTradeSetCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CKR_TradeSetTable table;
  if (table.Read(data, size) != KR_TSREAD_OK) return 0;
  std::vector<unsigned char> first = table.Write();
  CKR_TradeSetTable again;
  if (again.Read(first.data(), first.size()) != KR_TSREAD_OK || again.Write() != first) abort();
  for (int e = 0; e < KR_TRADESET_ARRAYS; ++e) {
    void* buffer = nullptr;
    int count = 0;
    table.CopyOut(e, buffer, count, 0);
    if (count != table.Count(e)) abort();
    delete[] static_cast<char*>(buffer);
  }
  return 0;
}
