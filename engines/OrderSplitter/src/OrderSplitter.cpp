// Splitting of option order rows (see KrOrderSplitter.h).
#include "KrOrderSplitter.h"

#include <cstring>
#include <new>

// Works in two passes: the first checks the quantities and counts the pieces, the second fills a
// new array, so a refusal returns before the caller's rows change.
int SplitEntrust(CKROptionReqFun0200*& rows, int& count, long long maxPerOrder) {
  if (!rows || count <= 0 || maxPerOrder <= 0) return -1;
  long long total = 0;
  for (int i = 0; i < count; ++i) {
    const long long q = rows[i].llQuantity;
    if (q <= 0) return -2;
    // Rounds up: 25 by 10 gives 2 + 1 = 3.
    total += q / maxPerOrder + (q % maxPerOrder != 0);
    if (total > KR_SPLIT_MAX_ROWS) return -3;
  }
  // Each row adds at least 1, so equality means none is split.
  if (total == count) return 0;  // every row fits already
  CKROptionReqFun0200* out = new (std::nothrow) CKROptionReqFun0200[static_cast<size_t>(total)];
  if (!out) return -4;
  long long n = 0;
  for (int i = 0; i < count; ++i) {
    long long left = rows[i].llQuantity;
    while (left > 0) {
      std::memcpy(&out[n], &rows[i], sizeof out[n]);
      out[n].llQuantity = left > maxPerOrder ? maxPerOrder : left;
      left -= out[n].llQuantity;
      ++n;
    }
  }
  delete[] rows;
  rows = out;
  count = static_cast<int>(total);
  return 0;
}
