/*
 * Turns the bytes of a local order file into rows and back, in memory alone; the packed head is
 * copied whole both ways, and its size and date must match before its count and row size are used.
 */
#include "LocalOrderFile.h"

#include <algorithm>
#include <cstring>

namespace {
const int kMaxRowSize = 4096;
const char kMark[] = "KRTRADELOCALDATA20150304";
}  // namespace

int KR_ParseLocalOrderFile(const char* data, size_t len, int today, int rowSize, std::vector<char>& rows, int& count) {
  count = 0;
  KR_struLocalTradeHead head;
  if (!data || len < sizeof head || rowSize <= 0) return KR_LOCALFILE_SHORT;
  std::memcpy(&head, data, sizeof head);
  if (head.nHeadSize != static_cast<int32_t>(sizeof head)) return KR_LOCALFILE_OTHERHEAD;
  if (head.nDate != today) return KR_LOCALFILE_OTHERDAY;
  // An empty file succeeds whatever its row size; rows keeps its old content here and on each
  // failure, so go by count.
  if (head.nCount <= 0) return KR_LOCALFILE_ROWS;
  if (head.nRowSize < 1 || head.nRowSize > kMaxRowSize) return KR_LOCALFILE_NOFIT;
  // In 64 bits, since an int32 count times 4096 can pass 32 bits.
  const uint64_t bytes = static_cast<uint64_t>(head.nCount) * static_cast<uint64_t>(head.nRowSize);
  if (bytes > len - sizeof head) return KR_LOCALFILE_NOFIT;
  const char* in = data + sizeof head;
  rows.assign(static_cast<size_t>(head.nCount) * static_cast<size_t>(rowSize), 0);
  // Stored 210 read as 216 leaves 6 zero bytes; 218 read as 216 drops the last 2.
  const size_t copy = static_cast<size_t>(std::min(head.nRowSize, rowSize));
  for (int32_t i = 0; i < head.nCount; ++i)
    std::memcpy(&rows[static_cast<size_t>(i) * rowSize], in + static_cast<size_t>(i) * head.nRowSize, copy);
  count = head.nCount;
  return KR_LOCALFILE_ROWS;
}

std::vector<char> KR_BuildLocalOrderFile(int date, int count, int rowSize, const char* rows) {
  // Unusable arguments give a head with no rows.
  if (count < 0 || rowSize < 0 || (count > 0 && !rows)) count = 0;
  KR_struLocalTradeHead head;
  std::memset(&head, 0, sizeof head);
  head.nDate = date;
  head.nHeadSize = sizeof head;
  head.nCount = count;
  head.nRowSize = rowSize;
  std::memcpy(head.szMark, kMark, sizeof kMark);
  const size_t rowBytes = static_cast<size_t>(count) * static_cast<size_t>(rowSize);
  std::vector<char> out(sizeof head + rowBytes);
  std::memcpy(out.data(), &head, sizeof head);
  if (rowBytes) std::memcpy(out.data() + sizeof head, rows, rowBytes);
  return out;
}
