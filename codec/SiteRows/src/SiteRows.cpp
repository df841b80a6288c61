/*
 * Reads balance and probe answer rows at fixed byte offsets, builds the question to a balancer and
 * turns a half round trip into a grade. Both site readers step by the row size received, so longer
 * rows work and their extra bytes are ignored. The two grading functions differ in what they copy
 * from the row, then end alike: half time, grade, grade text. Nothing is kept between calls, and
 * the caller must provide count rows of rowSize bytes.
 */
#include "SiteRows.h"

#include <cstring>

namespace {

// Copying the bytes avoids an unaligned read, since ints lie at offsets such as 137.
int ReadInt(const char* p) {
  int v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

std::vector<KR_struSpeedSite> KR_BalanceSites(const char* rows, int count, int rowSize, int serverClass) {
  std::vector<KR_struSpeedSite> sites;
  if (!rows || count <= 0 || rowSize < KR_BALANCE_ROW_SIZE) return sites;
  for (int i = 0; i < count; ++i) {
    // Both factors are widened first, so the offset is not computed in int, where a large product
    // would overflow.
    const char* row = rows + static_cast<size_t>(i) * static_cast<size_t>(rowSize);
    if (ReadInt(row) != 1 || ReadInt(row + 4) != serverClass) continue;
    KR_struSpeedSite s;
    std::memset(&s, 0, sizeof s);
    // No zero is added: an address that fills the field leaves szAddress without an end, so
    // readers must bound their reads.
    std::memcpy(s.szAddress, row + 9, sizeof s.szAddress);
    s.nPort = ReadInt(row + 137);
    sites.push_back(s);
  }
  return sites;
}

namespace {

bool UsableAddress(const char* p) {
  size_t n = 0;
  while (n < 20 && p[n] != 0) {
    const char c = p[n];
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                    c == '-' || c == '_';
    if (!ok) return false;
    ++n;
  }
  // n reaches 20 when no zero was found, so 19 characters pass while 20 and an empty address fail.
  return n > 0 && n < 20;
}

}  // namespace

std::vector<KR_struSpeedSite> KR_MarketBalanceSites(const char* rows, int count, int rowSize, int subtype) {
  std::vector<KR_struSpeedSite> sites;
  if (!rows || count <= 0 || rowSize < KR_BALANCE_ROW_SIZE) return sites;
  for (int i = 0; i < count; ++i) {
    const char* row = rows + static_cast<size_t>(i) * static_cast<size_t>(rowSize);
    if (ReadInt(row) != 2 || ReadInt(row + 4) != subtype) continue;
    const int port = ReadInt(row + 137);
    // Checking before the copy ensures that szAddress in a returned site ends with a zero.
    if (port < 1 || port > 65535 || !UsableAddress(row + 9)) continue;
    KR_struSpeedSite s;
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.szAddress, row + 9, sizeof s.szAddress);
    s.nPort = port;
    sites.push_back(s);
  }
  return sites;
}

KR_BalanceRequest KR_MakeBalanceRequest(char tag, int ansMsg, int serverType, int subtype) {
  KR_BalanceRequest r;
  std::memset(&r, 0, sizeof r);
  r.head.nHeadSize = sizeof r.head;
  r.head.nServiceType = KR_SERVICE_BALANCE;
  r.head.nFunNo = 999999;
  r.head.cTag = tag;
  r.head.nItemGroups = 1;
  r.head.nItemCount[0] = 1;
  r.head.nItemSize[0] = sizeof r.body;
  r.head.nAnsMsg = ansMsg;
  r.head.nStanding = 1;
  r.body[0] = 13;
  r.body[1] = serverType;
  r.body[2] = subtype;
  return r;
}

int KR_SpeedGrade(int halfMs) {
  if (halfMs < 200) return KR_SPEED_GOOD;
  return halfMs <= 500 ? KR_SPEED_AVERAGE : KR_SPEED_POOR;
}

const char* KR_SpeedGradeText(int grade) {
  switch (grade) {
    case KR_SPEED_FAILED: return "连接失败";
    case KR_SPEED_TIMEOUT: return "连接超时";
    case KR_SPEED_GOOD: return "良好";
    case KR_SPEED_AVERAGE: return "一般";
    case KR_SPEED_POOR: return "较差";
    default: return "";
  }
}

void KR_GradeSpeedResult(KR_struSpeedResult& result, const char* row, int rowSize, int halfMs) {
  int half = 0;
  if (row && rowSize >= KR_PROBE_ROW_SIZE) {
    const int first = ReadInt(row);
    // Comparing before subtracting turns 0, 1 and negative values into 0 and avoids overflow at
    // the smallest int; 7 gives 6.
    result.nConnNumber = first > 1 ? first - 1 : 0;
    for (int k = 0; k < 10; ++k) result.arrnValues[k] = ReadInt(row + 4 + 4 * k);
    std::memcpy(result.szText, row + 48, sizeof result.szText);
    half = halfMs > 0 ? halfMs : 0;
  }
  result.nHalfTime = half;
  result.nGrade = KR_SpeedGrade(half);
  const char* text = KR_SpeedGradeText(result.nGrade);
  // The extra byte is the ending zero. Without it the rest of the longer row text would show
  // behind the grade.
  std::memcpy(result.szText, text, std::strlen(text) + 1);
}

void KR_GradeSpeedFields(KR_struSpeedResult& result, const char* row, int rowSize, int halfMs) {
  int half = 0;
  if (row && rowSize >= 4) {
    const int first = ReadInt(row);
    result.nConnNumber = first > 1 ? first - 1 : 0;
    // Value k ends at byte 4 + 4 * (k + 1). A 12-byte row gives values 0 and 1, as value 2 would
    // need 16 bytes; 44 bytes give all ten.
    for (int k = 0; k < 10 && 4 + 4 * (k + 1) <= rowSize; ++k) result.arrnValues[k] = ReadInt(row + 4 + 4 * k);
    half = halfMs > 0 ? halfMs : 0;
  }
  result.nHalfTime = half;
  result.nGrade = KR_SpeedGrade(half);
  const char* text = KR_SpeedGradeText(result.nGrade);
  std::memcpy(result.szText, text, std::strlen(text) + 1);
}
