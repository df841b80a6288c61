// Balance and probe answer rows as a server may send them: any bytes, any count and row size.
#include <cstdint>
#include <cstring>

#include "SiteRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first 8 bytes choose the count and the row size, and the rest serves as the rows.
  if (size < 8) return 0;
  int count, rowSize;
  std::memcpy(&count, data, 4);
  std::memcpy(&rowSize, data + 4, 4);
  const char* rows = reinterpret_cast<const char*>(data + 8);
  const size_t bytes = size - 8;
  // The caller's promise: count rows of rowSize bytes are there.
  count = count < 0 ? 0 : count % 64;
  // Row sizes of 0..399 fall on both sides of the 144 and 145 byte limits.
  rowSize = rowSize < 0 ? 0 : rowSize % 400;
  // The count is cut to the whole rows present: 100 bytes at row size 30 allow 3 rows, whatever
  // was asked for.
  if (rowSize > 0 && static_cast<size_t>(count) * rowSize > bytes) count = static_cast<int>(bytes / rowSize);
  for (int cls : {10001, 10004}) {
    const std::vector<KR_struSpeedSite> sites = KR_BalanceSites(rows, count, rowSize, cls);
    // A row gives at most one site.
    if (sites.size() > static_cast<size_t>(count)) __builtin_trap();
    for (const KR_struSpeedSite& s : sites)
      if (s.nRole != 0 || s.szName1[0] != 0) __builtin_trap();
  }
  for (int subtype : {20001, 20003}) {
    const std::vector<KR_struSpeedSite> sites = KR_MarketBalanceSites(rows, count, rowSize, subtype);
    if (sites.size() > static_cast<size_t>(count)) __builtin_trap();
    for (const KR_struSpeedSite& s : sites)
      if (s.nPort < 1 || s.nPort > 65535 || s.szAddress[0] == 0 || strnlen(s.szAddress, 20) > 19) __builtin_trap();
  }
  KR_struSpeedResult r;
  std::memset(&r, 0, sizeof r);
  // The half time comes from the same four bytes as the row's first int, so negative and huge
  // values reach the grading too.
  int half = 0;
  if (bytes >= 4) std::memcpy(&half, rows, 4);
  // With fewer bytes than one row a null row is passed, which exercises the path without an
  // answer.
  KR_GradeSpeedResult(r, bytes >= static_cast<size_t>(rowSize) ? rows : nullptr, rowSize, half);
  if (r.nGrade < KR_SPEED_GOOD || r.nGrade > KR_SPEED_POOR || r.nHalfTime < 0 || r.nConnNumber < 0) __builtin_trap();
  if (std::strcmp(r.szText, KR_SpeedGradeText(r.nGrade)) != 0) __builtin_trap();
  // These bytes were zeroed above, and grading must leave them so.
  for (char c : r.reserved)
    if (c) __builtin_trap();
  // A fresh zeroed result keeps values of the first grading out of these checks.
  KR_struSpeedResult m;
  std::memset(&m, 0, sizeof m);
  KR_GradeSpeedFields(m, bytes >= static_cast<size_t>(rowSize) ? rows : nullptr, rowSize, half);
  if (m.nGrade < KR_SPEED_GOOD || m.nGrade > KR_SPEED_POOR || m.nHalfTime < 0 || m.nConnNumber < 0) __builtin_trap();
  if (std::strcmp(m.szText, KR_SpeedGradeText(m.nGrade)) != 0) __builtin_trap();
  return 0;
}
