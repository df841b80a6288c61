// The monitor condition the strategy windows poll before they open or close automatically: the option's
// intrinsic value, the underlying's last price or the spread of two legs against a threshold. No state,
// no lock; one indexed copy of the market lists per call. A price that is not there is not a price of
// zero: without the option's record, the underlying's snapshot or a leg's price the condition is not met
// and the call answers KR_MONITOR_NO_DATA, so no window opens or closes a position on nothing.
#include <cmath>
#include <cstring>

#include "LegBookEngine.h"

namespace {

enum Compare { kNone, kAbove, kAtLeast, kBelow, kAtMost, kEqual };

Compare CompareOf(const char* text) {
  char t[6] = {};
  std::memcpy(t, text, 5);
  if (std::strcmp(t, ">") == 0) return kAbove;
  if (std::strcmp(t, "\xA1\xDD") == 0) return kAtLeast;  // the GBK sign "greater or equal"
  if (std::strcmp(t, "<") == 0) return kBelow;
  if (std::strcmp(t, "\xA1\xDC") == 0) return kAtMost;  // the GBK sign "less or equal"
  if (std::strcmp(t, "=") == 0) return kEqual;
  return kNone;
}

int OptionLast(const KRMD_struOptionSnapshot& s) {
  return s.nLastPrice > 0 ? static_cast<int>(s.nLastPrice) : static_cast<int>(s.nRefPrice);
}

}  // namespace

LEGBOOK_API int OnGetPolicyMonitor(__KR_BasketStock* legs, int count, KR_PolicyMonitorParam* param) {
  KR_LegBookEnter();
  if (!legs || count < 1 || !param) return -1;
  KR_PolicyMonitorParam p;
  std::memcpy(&p, param, sizeof p);
  CKR_LegLookup lookup;
  const bool available = lookup.Usable();
  char first[33] = {};
  std::memcpy(first, legs[0].szCode[0] ? legs[0].szCode : legs[0].szOptionCode, legs[0].szCode[0] ? 32 : 16);
  KRMD_struOptionBasicInfo basic;
  std::memset(&basic, 0, sizeof basic);
  const KRMD_struOptionBasicInfo* found = lookup.FindBasic(first);
  if (found) basic = *found;
  char code[33] = {};
  std::memcpy(code, legs[0].szCode, 32);
  const CKRDCM_struOptionMarketCode* rec = lookup.FindCode(code);
  const int market = rec && rec->nMarket == 11 ? 1 : 2;
  char underlying[9] = {};
  std::memcpy(underlying, basic.szUnderlyingCode, 8);
  KRMD_struStockSnapshot u;
  std::memset(&u, 0, sizeof u);
  KR_GetStockSnapshot(underlying, &u, market);
  const long long U = u.nLastPrice > 0 ? static_cast<long long>(u.nLastPrice) : static_cast<long long>(u.nPreClose);
  const bool priced = found != nullptr && underlying[0] != '\0' && U > 0;

  long long q = 0;
  if (p.nQuantityKind == 0) {
    if (!available) return -1;
    if (!priced || basic.nExercisePrice <= 0) return KR_MONITOR_NO_DATA;
    const long long strike = basic.nExercisePrice;
    q = basic.cCallOrPut == 'C' ? U - strike : strike - U;
  } else if (p.nQuantityKind == 1) {
    if (!available) return -1;
    if (!priced) return KR_MONITOR_NO_DATA;
    q = U;
  } else if (p.nQuantityKind == 2) {
    if (count < 2) return -1;
    KRMD_struOptionSnapshot s[2];
    std::memset(s, 0, sizeof s);
    if (available) {
      for (int i = 0; i < 2; ++i) {
        char optionCode[17] = {};
        std::memcpy(optionCode, legs[i].szOptionCode, 16);
        const CKRDCM_struOptionMarketCode* r = lookup.FindCode(optionCode);
        KR_GetOptionSnapshot(optionCode, &s[i], r ? r->nMarket : 0, &lookup);
      }
    }
    const int p0 = OptionLast(s[0]), p1 = OptionLast(s[1]);
    if (p0 <= 0 || p1 <= 0) return available ? KR_MONITOR_NO_DATA : -1;
    q = static_cast<long long>(p0) - p1;
  } else {
    if (!available) return -1;
  }
  // The threshold in 1/10000 units, rounded to the nearest: truncation made 0.57 into 5699 and fired a
  // "greater" condition one tick early.
  const long long t = std::llround(p.dThreshold * 10000);
  bool holds = false;
  switch (CompareOf(p.szCompare)) {
    case kAbove:
      holds = q > t;
      break;
    case kAtLeast:
      holds = q >= t;
      break;
    case kBelow:
      holds = q < t;
      break;
    case kAtMost:
      holds = q <= t;
      break;
    case kEqual:
      holds = std::fabs(static_cast<double>(q) / 10000 - p.dThreshold) <= 0.000000005;
      break;
    default:
      return -1;
  }
  return holds ? 0 : -1;
}
