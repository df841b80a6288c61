// Tick file bytes read back from disk: the reader takes what a sound file of the day holds and nothing
// else, and what it took builds a file that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KrTickStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const int kMarkets[] = {KR_TICK_MARKET_OPTION, KR_TICK_MARKET_STOCK, KR_TICK_MARKET_FUTURE};
  const int market = kMarkets[data[0] % 3];
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t len = size - 1;
  int date = 20270315;
  if (len >= 4 && (data[0] & 4)) std::memcpy(&date, bytes, 4);  // often the file's own date
  CKR_TickStore s;
  if (KR_ParseTickFile(bytes, len, market, date, s) != 1) {
    if (s.Count() != 0 || s.HasArray()) __builtin_trap();  // a refused file fills nothing
    return 0;
  }
  for (int i = 1; i < s.Count(); ++i)
    if (s.Time(i) < s.Time(i - 1)) __builtin_trap();
  std::vector<int> picked;
  KR_PickTicks(s, 0, {KR_PICK_RISING_VOLUME, 0, 16}, picked);
  KR_PickTicks(s, 0, {KR_PICK_LAST_PER_MINUTE, 0, 0}, picked);
  KR_PickTicks(s, 0, {KR_PICK_FIRST_PER_PERIOD, 15, 0}, picked);
  for (int i : picked)
    if (i < 0 || i >= s.Count()) __builtin_trap();
  std::vector<char> out;
  KR_BuildTickFile(s, date, out);
  CKR_TickStore back;
  if (KR_ParseTickFile(out.data(), out.size(), market, date, back) != 1 || back.Count() != s.Count()) __builtin_trap();
  if (s.Count() && std::memcmp(back.Row(0), s.Row(0), size_t(s.Count()) * size_t(s.SlotSize())) != 0) __builtin_trap();
  return 0;
}
