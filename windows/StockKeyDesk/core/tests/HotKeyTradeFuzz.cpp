// HotKeyTrade.ini's key texts in any shape ("key=value" lines of the input), and snapshots and price texts in
// any shape: the switches stay inside their ranges, prices and steps never read past their texts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "KrStockKeyDeskCore.h"

// Feeds one input to the settings parser as lines, to the price and quantity functions as text,
// and to the snapshot functions as raw bytes. Results outside their ranges abort; other results
// are dropped, so those calls just have to run without a memory or arithmetic error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace krskd;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> keys;
  size_t at = 0;
  while (at < input.size()) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(at, end - at);
    const size_t eq = line.find('=');
    // Splits at the first '='; a repeated key keeps its last text.
    if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    at = end + 1;
  }
  const HotKeySwitches s = ParseHotKeySwitches([&keys](const char* key, std::string* text) {
    auto it = keys.find(key);
    if (it == keys.end()) return false;
    *text = it->second;
    return true;
  });
  if (s.afterAutoChangeFocus < 0 || s.afterAutoChangeFocus > 2) std::abort();
  // Buy kinds use the low three bits and sell kinds the next three; an empty mask also aborts.
  if (s.buyKinds <= 0 || (s.buyKinds & ~7) != 0 || s.sellKinds <= 0 || (s.sellKinds & ~56) != 0) std::abort();
  for (int kind : {1, 11, 13}) {
    const int next = NextKind(kind, s.buyKinds);
    if (next != kind && !(s.buyKinds & KindBit(next))) std::abort();
  }
  StepPrice(input, 2, true, 3);
  StepPrice(input, 3, false, 1);
  StepQuantity(input, true, 100);
  QuantityValue(input);
  int a = 0, b = 0;
  PriceSelection(input, &a, &b);
  if (a < 0 || a > (int)input.size() || b < a || b > (int)input.size()) std::abort();
  if (size >= sizeof(CKRDCM_struStockMarketData)) {
    CKRDCM_struStockMarketData snap;
    // Copied because the input bytes need not be aligned for the struct.
    std::memcpy(&snap, data, sizeof snap);
    // Levels -1 and 13 and offsets from -2 to 12 step past both ends of the tables.
    for (int level = -1; level <= 13; ++level) SnapshotPriceText(SnapshotPrice(snap, level, level - 1, 2), snap.nDecimals);
  }
  return 0;
}
