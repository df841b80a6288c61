// The other-edition order box's rules.
#include "KrOtherBoxRules.h"

#include <cstdio>
#include <cstring>

namespace krother {

// Kinds 0 to 4 index side 2 and 10 to 14 index side 1, so 12 reads arrnSide1Price[2]. A kind
// outside the branches, an empty level and a zero limit all end as price 0 and false.
bool PickedPrice(const KRMD_struOptionSnapshot& s, int kind, uint32_t limitUp, uint32_t limitDown, uint32_t& price) {
  price = 0;
  if (kind >= 0 && kind <= 4)
    price = s.arrnSide2Price[kind];
  else if (kind >= 10 && kind <= 14)
    price = s.arrnSide1Price[kind - 10];
  else if (kind == 1000)
    price = limitUp;
  else if (kind == 1001)
    price = limitDown;
  else if (kind == 1002)
    price = s.nLastPrice;
  return price != 0;
}

std::string LimitPriceText(int64_t price, bool fourDecimals) {
  char buf[48];
  // Prices count in 1/10000. The small addend lifts a half that binary floating point may hold
  // just too low: 1235 at three decimals gives 0.124.
  std::snprintf(buf, sizeof buf, fourDecimals ? "%.4f" : "%.3f", double(price) / 10000.0 + 0.0000005);
  return buf;
}

bool HeldFigure(int readResult, const CKROptionAnsFun0302* rows, int count, const char* contractNo, int side,
                long long& figure) {
  // These cases leave figure untouched, while a read result of 0 goes on and sets it to 0.
  if (readResult < 0 || !contractNo || !*contractNo) return false;
  long long held[3] = {0, 0, 0};
  if (readResult > 0 && rows) {
    const size_t n = strnlen(contractNo, sizeof rows[0].szContractCode);
    for (int i = 0; i < count; ++i) {
      const CKROptionAnsFun0302& r = rows[i];
      // The lengths must match too, or 1000000 would match 10000009.
      if (strnlen(r.szContractCode, sizeof r.szContractCode) != n || std::memcmp(r.szContractCode, contractNo, n) != 0)
        continue;
      if (r.cPositionSide >= '0' && r.cPositionSide <= '2') held[r.cPositionSide - '0'] = r.llTotalPosition;
    }
  }
  figure = side == 1 ? held[0] : held[1] + held[2];
  return true;
}

bool StepFirstQuote(int& flag, QuoteEvent e) {
  switch (e) {
    case kContractPicked:
    case kChooserContract:
    case kFallbackToLimit:
    case kLimitTypeChosen:
      flag = 0;
      return false;
    case kQuoteArrived: {
      // Taken before flag is set, so only the first quote after a clear returns true.
      const bool fill = flag == 0;
      flag = 1;
      return fill;
    }
    case kContractPickedFixed:
    case kMarketTypeChosen:
    default:
      return false;
  }
}

}  // namespace krother
