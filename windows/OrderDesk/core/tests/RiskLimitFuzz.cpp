// The Limit text of UserConfig.ini in any shape (at most 9 characters are read, as the strip reads them): the
// two limits parse without reading past the text, and a tip decision over them never posts for a reading at
// or below a limit it names, nor with a limit of 0.
#include <cstdint>
#include <string>

#include "KrTradeFrameCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size < 9 ? size : 9);
  text = text.c_str();  // the profile read stops at a zero byte
  int l1 = -1, l2 = -1;
  krframe::ParseRiskLimit(text.c_str(), l1, l2);
  if (text.empty() && (l1 != 0 || l2 != 0)) __builtin_trap();
  const int r = size > 10 ? int(uint32_t(data[9]) | uint32_t(data[10]) << 8) : 0;
  const krframe::TipDecision d = krframe::DecideRiskTip(r, -1, l1, l2);
  if (!d.take) __builtin_trap();
  if (d.post && (d.limit == 0 || (long long)r <= (long long)d.limit * 100)) __builtin_trap();
  return 0;
}
