// The contract list's rules.
#include "KrContractBoardCore.h"

#include <algorithm>
#include <cstring>

namespace krcontract {

// The filter lists and the comparisons in ReadFilter and ApplyFilter share these texts, and the
// comparisons are by content, so a selected text has to hold the same bytes.
const char* const kAll = "全部";
const char* const kCall = "认购";
const char* const kPut = "认沽";

namespace {

// A fixed text field as a string: up to its first zero, at most n bytes.
std::string Field(const char* p, size_t n) {
  // The bound is tested before the byte, so a field filled to its last character, with no zero, is
  // never read past n.
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return std::string(p, len);
}

// Copied as bytes because offsets such as 175 and 183 are not aligned for a 32-bit access.
void CopyInt(char* row, int rowAt, const char* record, int recordAt) { std::memcpy(row + rowAt, record + recordAt, 4); }

}  // namespace

// Both texts must start as "全部": an empty text is no wildcard in ApplyFilter and would pass only
// rows whose field is empty.
Filter::Filter() : underlying(kAll), month(kAll) {}

std::vector<char> ContractRequest(const char* login220) {
  std::vector<char> row(kRequestSize, 0);
  if (login220) std::memcpy(row.data(), login220, kLoginSize);
  const int32_t mode = 5;
  std::memcpy(row.data() + 220, &mode, 4);
  return row;
}

void FillFromBasicInfo(char* rows, int count, const char* infos, int infoCount) {
  if (!rows || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    char* row = rows + (size_t)i * kRowSize;
    // Cleared before the check for missing records, so dates that came with the row never survive,
    // even when there is no basic information.
    for (int at : {kDeliveryAt, kLastTradeAt, kExpireAt, kExerciseAt}) std::memset(row + at, 0, 4);
    if (!infos || infoCount <= 0) continue;
    for (int k = 0; k < infoCount; ++k) {
      const char* rec = infos + (size_t)k * kBasicInfoSize;
      // The comparison stops at a zero common to both codes, so bytes after it don't matter; a
      // full 24-character code needs no zero.
      if (std::strncmp(rec + 16, row + kCodeAt, kCodeLength) != 0) continue;
      CopyInt(row, kExpireAt, rec, 122);
      CopyInt(row, kLastTradeAt, rec, 110);
      CopyInt(row, kDeliveryAt, rec, 118);
      CopyInt(row, kExerciseAt, rec, 114);
      CopyInt(row, kUnitAt, rec, 94);  // the low half of the 64-bit unit
      // The first match wins; later records with the same code are ignored.
      break;
    }
  }
}

void AddChoices(FilterChoices& c, const char* rows, int count) {
  if (!rows || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    const char* row = rows + (size_t)i * kRowSize;
    const std::string underlying = Field(row + kUnderlyingAt, kUnderlyingLength);
    if (std::find(c.underlyings.begin(), c.underlyings.end(), underlying) == c.underlyings.end())
      c.underlyings.push_back(underlying);
    const char flag = row[kFlagAt];
    if (std::find(c.flags.begin(), c.flags.end(), flag) == c.flags.end()) c.flags.push_back(flag);
    const std::string month = Field(row + kMonthAt, 4);
    if (std::find(c.months.begin(), c.months.end(), month) == c.months.end()) c.months.push_back(month);
  }
}

std::vector<std::string> UnderlyingItems(const FilterChoices& c) {
  std::vector<std::string> v{kAll};
  v.insert(v.end(), c.underlyings.begin(), c.underlyings.end());
  return v;
}

std::vector<std::string> FlagItems(const FilterChoices& c) {
  std::vector<std::string> v{kAll};
  // A zero flag becomes an empty item, which ReadFilter turns back into a blank.
  for (char f : c.flags) v.push_back(f ? std::string(1, f) : std::string());
  return v;
}

std::vector<std::string> MonthItems(const FilterChoices& c) {
  std::vector<std::string> v{kAll};
  v.insert(v.end(), c.months.begin(), c.months.end());
  return v;
}

std::vector<std::string> CallPutItems() { return {kAll, kCall, kPut}; }

std::vector<int> ListsResetBy(int changed) {
  std::vector<int> v;
  if (changed < 0 || changed >= kListCount) return v;
  for (int i = changed + 1; i < kListCount; ++i) v.push_back(i);
  return v;
}

Filter ReadFilter(const std::string& underlying, int callPutIndex, const std::string& flag, const std::string& month) {
  Filter f;
  f.underlying = underlying;
  f.callPut = callPutIndex == 1 ? '0' : callPutIndex == 2 ? '1' : ' ';
  // "全部" has to be ruled out before flag[0] is taken, or its first byte would be used as a flag.
  f.flag = flag == kAll || flag.empty() ? ' ' : flag[0];
  f.month = month;
  return f;
}

std::vector<char> ApplyFilter(const char* rows, int count, const Filter& f) {
  std::vector<char> out;
  if (!rows || count <= 0) return out;
  const std::string underlying = f.underlying.substr(0, kUnderlyingCompare);
  for (int i = 0; i < count; ++i) {
    const char* row = rows + (size_t)i * kRowSize;
    // The row's text is read within its own field: a full 24-character underlying still matches itself.
    if (f.underlying != kAll && Field(row + kUnderlyingAt, kUnderlyingLength) != underlying) continue;
    if (f.callPut != ' ' && row[kCallPutAt] != f.callPut) continue;
    if (f.flag != ' ' && row[kFlagAt] != f.flag) continue;
    if (f.month != kAll && Field(row + kMonthAt, 4) != f.month) continue;
    // Whole rows are copied, so the result is again a packed array and its size divided by 285 is
    // the row count.
    out.insert(out.end(), row, row + kRowSize);
  }
  return out;
}

void LadderCode(const std::string& code, char out[24]) {
  std::memset(out, 0, 24);
  // At most 23 characters are copied, so byte 23 keeps the zero from the clearing and ends the
  // text.
  std::memcpy(out, code.data(), std::min<size_t>(code.size(), 23));
}

}  // namespace krcontract
