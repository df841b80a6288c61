// Code rows from a server, of any row size and count, into a shared code table, its indexes and the
// compact records windows get.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "KrCodeTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int rowSize = 1 + int(data[0]) + (int(data[1] & 1) << 8);  // 1..512: cut and padded rows
  const char* rows = reinterpret_cast<const char*>(data + 2);
  const int count = int((size - 2) / size_t(rowSize));
  std::shared_ptr<const CKR_CodeTable> t = CKR_CodeTable::Build(rows, count, rowSize);
  if (t->Count() != count) __builtin_trap();
  for (int i = 0; i < t->Count(); ++i) {
    const KRMD_struSecurityCode* r = t->Row(i);
    int32_t number;
    std::memcpy(&number, r, sizeof number);
    if (t->FindNumber(number) < 0 || t->FindNumber(number) > i) __builtin_trap();
    char security[25] = {}, code[17] = {};  // the row's texts need not end in a zero byte
    std::memcpy(security, r->szSecurityCode, 24);
    std::memcpy(code, r->szCode, 16);
    if (t->FindSecurityCode(security) < 0 || t->FindCode(code) < 0) __builtin_trap();
  }
  for (int recordSize : {60, 76}) delete[] KR_NewCodeRecords(*t, recordSize);
  return 0;
}
