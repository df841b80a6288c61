/*
 * Turns file bytes into arrays of fixed-size records and back, keeping no state between calls.
 * Reads work out how many whole records fit after the 12-byte head, so a wrong count there cannot
 * lead past the end of the data. The trend functions accept a body only after IsTrendFile has
 * passed its head. TrendAppend returns a complete file, whereas TrendDelete returns bare records
 * that need BuildFile before they are saved.
 */
#include "LayoutFileCore.h"

#include <algorithm>
#include <cstring>

namespace kr {
namespace layout {

namespace {

// Assembles the value low byte first, so neither the host's byte order nor the alignment of p
// matters: 0C 00 00 00 reads as 12.
int32_t ReadInt(const unsigned char* p) {
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(v);
}

void WriteInt(unsigned char* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool SameText(const unsigned char* a, const unsigned char* b) {
  return std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), 24) == 0;
}

}  // namespace

ParseResult ParseFile(const unsigned char* data, size_t size, size_t kindSize, Records& out) {
  out.count = 0;
  out.bytes.clear();
  // Must precede the reads of the head, and keeps the unsigned size - kHeadSize below from
  // wrapping.
  if (data == nullptr || size < size_t(kHeadSize)) return kNoHead;
  const int32_t headSize = ReadInt(data);
  const int32_t count = ReadInt(data + 4);
  const int32_t recordSize = ReadInt(data + 8);
  if (headSize != kHeadSize) return kBadHeadSize;
  if (recordSize <= 0) return kBadRecordSize;
  if (count <= 0) return kNoCount;
  const size_t stored = static_cast<size_t>(recordSize);
  const size_t whole = (size - kHeadSize) / stored;
  // With 120 bytes, a stored size of 52 and a count of 3, (120 - 12) / 52 gives 2 records; the 4
  // bytes left over are ignored and the result is kCut.
  const size_t take = std::min(whole, static_cast<size_t>(count));
  // Dividing the limit avoids an overflow in take * kindSize; the zero test comes first because
  // kindSize is the divisor.
  if (kindSize == 0 || take > kMaxRecordBytes / kindSize) return kTooLarge;
  out.count = static_cast<int>(take);
  out.bytes.assign(take * kindSize, 0);
  const size_t copy = std::min(stored, kindSize);
  for (size_t i = 0; i < take; ++i) std::memcpy(out.bytes.data() + i * kindSize, data + kHeadSize + i * stored, copy);
  return take < static_cast<size_t>(count) ? kCut : kRecords;
}

bool IsDamaged(const unsigned char* data, size_t size, ParseResult r) {
  switch (r) {
    case kRecords: return false;
    case kNoHead: return size > 0;
    // kNoCount covers zero and negative counts alike, so the head is read again to tell them
    // apart.
    case kNoCount: return PromisedCount(data, size) < 0;
    default: return true;
  }
}

int PromisedCount(const unsigned char* data, size_t size) {
  return data != nullptr && size >= size_t(kHeadSize) ? ReadInt(data + 4) : 0;
}

std::vector<unsigned char> BuildFile(const void* records, int count, size_t recordSize) {
  if (count < 0) count = 0;
  const size_t body = static_cast<size_t>(count) * recordSize;
  std::vector<unsigned char> file(kHeadSize + body);
  WriteInt(file.data(), kHeadSize);
  WriteInt(file.data() + 4, count);
  WriteInt(file.data() + 8, static_cast<int32_t>(recordSize));
  // With null records and a positive count the body stays zero-filled, as the vector was created.
  if (body != 0 && records != nullptr) std::memcpy(file.data() + kHeadSize, records, body);
  return file;
}

bool IsTrendFile(const unsigned char* data, size_t size) {
  return data != nullptr && size >= size_t(kHeadSize) && ReadInt(data) == kHeadSize &&
         ReadInt(data + 8) == kTrendRecordSize;
}

std::vector<unsigned char> TrendRecordsInFile(const unsigned char* data, size_t size) {
  if (!IsTrendFile(data, size)) return {};
  // A 116-byte file yields two records even when its head counts one.
  const size_t whole = (size - kHeadSize) / kTrendRecordSize;
  return std::vector<unsigned char>(data + kHeadSize, data + kHeadSize + whole * kTrendRecordSize);
}

std::vector<unsigned char> TrendAppend(const unsigned char* data, size_t size, const void* records, int count) {
  std::vector<unsigned char> body = TrendRecordsInFile(data, size);
  if (count > 0 && records != nullptr) {
    const unsigned char* p = static_cast<const unsigned char*>(records);
    body.insert(body.end(), p, p + static_cast<size_t>(count) * kTrendRecordSize);
  }
  // The count comes from the bytes gathered, so a wrong stored count is not carried over, and a
  // partial last record is already gone.
  return BuildFile(body.data(), static_cast<int>(body.size() / kTrendRecordSize), kTrendRecordSize);
}

bool TrendFind(const unsigned char* data, size_t size, int index, int scanLimit, unsigned char* out52) {
  // The head's count is only tested for being above zero; it does not limit index. On false, out52
  // is left untouched.
  if (!IsTrendFile(data, size) || ReadInt(data + 4) <= 0 || index < 0 || index >= scanLimit) return false;
  const size_t whole = (size - kHeadSize) / kTrendRecordSize;
  if (static_cast<size_t>(index) >= whole) return false;
  std::memcpy(out52, data + kHeadSize + static_cast<size_t>(index) * kTrendRecordSize, kTrendRecordSize);
  return true;
}

std::vector<unsigned char> TrendDelete(const unsigned char* data, size_t size, const unsigned char* target52, int& kept,
                                       bool& found) {
  std::vector<unsigned char> all = TrendRecordsInFile(data, size);
  std::vector<unsigned char> stay;
  stay.reserve(all.size());
  found = false;
  for (size_t at = 0; at < all.size(); at += kTrendRecordSize) {
    const unsigned char* r = all.data() + at;
    // Once found is set the comparison is skipped, so later duplicates stay. Bytes 48 to 51 take
    // no part in the match.
    if (!found && SameText(r, target52) && SameText(r + 24, target52 + 24)) {
      found = true;
      continue;
    }
    stay.insert(stay.end(), r, r + kTrendRecordSize);
  }
  // Zero can mean an empty input or that the only record was dropped; found tells which.
  kept = static_cast<int>(stay.size() / kTrendRecordSize);
  return stay;
}

}  // namespace layout
}  // namespace kr
