// The saved-amount file of the rapid pad. See KrStockKitCore.h.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "KrStockKitCore.h"

namespace krstock {

// Reads and writes the rapid pad's saved amounts as a fixed head followed by one fixed-size record
// per code, and looks amounts up in the map held between the two. Parsing refuses a head without a
// positive count and record size before it clears the map, so a refused file leaves the caller's
// amounts as they were.
bool ParseAmountFile(const char* data, size_t size, AmountMap* map) {
  if (!data || !map || size < sizeof(KR_struStockAmountHead)) return false;
  KR_struStockAmountHead head;
  std::memcpy(&head, data, sizeof head);
  if (head.count <= 0 || head.recordSize <= 0) return false;
  map->clear();
  size_t at = sizeof head;
  const size_t stored = static_cast<size_t>(head.recordSize);
  // The count is read as far as the bytes go: a file shorter than its count ends the reading.
  for (int32_t i = 0; i < head.count && at < size; ++i) {
    KR_struStockAmount rec;
    std::memset(&rec, 0, sizeof rec);
    // The step is the stored record size but the copy is at most our record: 36-byte records lose
    // their last 8 bytes, and a cut record keeps zeros.
    const size_t have = std::min(stored, size - at);
    std::memcpy(&rec, data + at, std::min(have, sizeof rec));
    at += have;
    rec.code[sizeof rec.code - 1] = 0;
    const std::string code(rec.code, strnlen(rec.code, sizeof rec.code));
    map->emplace(code, rec.amount);  // the first record of a code wins
  }
  return true;
}

std::string AmountFileBytes(const AmountMap& map) {
  KR_struStockAmountHead head = {12, static_cast<int32_t>(map.size()), 28};
  std::string out(reinterpret_cast<const char*>(&head), sizeof head);
  for (const auto& e : map) {
    KR_struStockAmount rec;
    std::memset(&rec, 0, sizeof rec);
    std::memcpy(rec.code, e.first.data(), std::min(e.first.size(), sizeof rec.code - 1));
    rec.amount = e.second;
    out.append(reinterpret_cast<const char*>(&rec), sizeof rec);
  }
  return out;
}

// At most six characters are compared, so the first entry in map order that shares them answers.
int64_t SavedAmount(const AmountMap& map, const std::string& code) {
  for (const auto& e : map)
    if (std::strncmp(e.first.c_str(), code.c_str(), 6) == 0) return e.second;
  return 0;
}

void SetSavedAmount(AmountMap* map, const std::string& code, int32_t amount) {
  if (!map || code.empty()) return;
  auto it = map->find(code);
  if (it != map->end()) {
    it->second = amount;
    return;
  }
  (*map)[code.substr(0, 23)] = amount;
}

// Empty text counts as 0 and passes; a refused entry arrives as -1 and fails the sign test.
bool AmountTextAccepted(const std::string& text) {
  const int64_t amount = OrderQuantity(text);
  return amount >= 0 && amount <= INT32_MAX && amount % 100 == 0;
}

}  // namespace krstock
