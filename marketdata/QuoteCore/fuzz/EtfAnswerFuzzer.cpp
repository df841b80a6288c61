// A 1031 answer from a server, of any record and basket counts and row sizes, cut into ETFs and kept in
// the book, then handed out.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "KrInfoSets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int recordSize = 1 + int(data[0]);  // 1..256: cut and padded records
  const int basketSize = 1 + int(data[1]);
  const size_t split = size_t(data[2]) * 4 + 4 < size ? size_t(data[2]) * 4 + 4 : size;
  const char* records = reinterpret_cast<const char*>(data + 4);
  const int nRecords = int((split - 4) / size_t(recordSize));
  const char* baskets = reinterpret_cast<const char*>(data + split);
  const int nBaskets = int((size - split) / size_t(basketSize));
  KR_EtfCut cut = KR_CutEtfAnswer(records, nRecords, recordSize, baskets, nBaskets, basketSize);
  if (int(cut.etfs.size()) != nRecords) __builtin_trap();
  size_t owned = 0;
  for (const auto& e : cut.etfs) owned += e.second.basket.size();
  if (owned > size_t(nBaskets)) __builtin_trap();
  CKR_EtfBook book;
  book.Apply(std::move(cut));
  if (book.BasketTotal() > nBaskets) __builtin_trap();
  delete[] book.NewRecords();
  delete[] book.NewBaskets();
  return 0;
}
