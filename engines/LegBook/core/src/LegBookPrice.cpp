// The two order price rules: an option's price by price kind and float step, a stock's by book side and
// ticks, both as functions of the market records they read.
#include <cstring>

#include "KrLegBookData.h"

namespace {

bool FundLike(const char* code) {
  return std::strncmp(code, "159", 3) == 0 || std::strncmp(code, "51", 2) == 0;
}

int LastOrPrevious(const KRMD_struOptionSnapshot& s) {
  return s.nLastPrice > 0 ? static_cast<int>(s.nLastPrice) : static_cast<int>(s.nRefPrice);
}

// The first non-zero price from level `level` (1..5) down to level 1.
int FirstFrom(const uint32_t (&prices)[5], int level) {
  for (int l = level; l >= 1; --l)
    if (prices[l - 1] != 0) return static_cast<int>(prices[l - 1]);
  return 0;
}

}  // namespace

int KR_StepsOfCode(int stepCode) {
  static const int kSteps[6] = {0, 1, 2, 5, 10, 20};
  if (stepCode >= 1 && stepCode <= 5) return kSteps[stepCode];
  if (stepCode <= -1 && stepCode >= -5) return -kSteps[-stepCode];
  return 0;
}

int KR_OptionPriceFrom(int kind, const KRMD_struOptionSnapshot& snapshot, const KRMD_struOptionBasicInfo* basic,
                       int stepCode) {
  int base = 0;
  if (kind == 0) {
    base = basic ? static_cast<int>(basic->nHighLimitPrice) : 0;
  } else if (kind == 1) {
    base = basic ? static_cast<int>(basic->nLowLimitPrice) : 0;
  } else if (kind == 2) {
    base = LastOrPrevious(snapshot);
  } else if (kind >= 3 && kind <= 7) {
    base = FirstFrom(snapshot.arrnSide2Price, 8 - kind);
    if (base == 0) base = LastOrPrevious(snapshot);
  } else if (kind >= 8 && kind <= 12) {
    base = FirstFrom(snapshot.arrnSide1Price, 13 - kind);
    if (base == 0) base = LastOrPrevious(snapshot);
  }
  if (base <= 0 && basic) base = static_cast<int>(basic->nRefPrice);
  if (base <= 0) return base;
  const int tick = FundLike(snapshot.szTradeCode) ? 1 : 10;
  return static_cast<int>(static_cast<double>(base) + static_cast<double>(tick) * KR_StepsOfCode(stepCode));
}

int KR_StockStepPrice(int selector, const KRMD_struStockSnapshot& snapshot, char direction, int steps) {
  int base = 0;
  if (selector == 0 || selector == 1) {
    base = static_cast<int>(selector == 0 ? snapshot.arrnAskPrice[0] : snapshot.arrnBidPrice[0]);
    if (base == 0)
      base = snapshot.nLastPrice > 0 ? static_cast<int>(snapshot.nLastPrice) : static_cast<int>(snapshot.nPreClose);
  }
  if (base <= 0) return base;
  const int tick = FundLike(snapshot.szCode) ? 10 : 100;
  if (direction == 'S') steps = -steps;
  const int price = static_cast<int>(static_cast<double>(base) + static_cast<double>(tick) * steps);
  // Held within the limits the snapshot carries; a limit of 0 (not known) holds nothing.
  const uint32_t u = static_cast<uint32_t>(price);
  if (snapshot.nUpperLimit > 0 && u > snapshot.nUpperLimit) return static_cast<int>(snapshot.nUpperLimit);
  if (snapshot.nLowerLimit > 0 && u < snapshot.nLowerLimit) return static_cast<int>(snapshot.nLowerLimit);
  return price;
}
