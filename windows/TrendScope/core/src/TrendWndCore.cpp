// The trend window's rules without windows.
#include <cstring>

#include "KrTrendWndCore.h"

#include "KrCivilDate.h"
#include "KrQueryKitCore.h"

namespace krtrend {

namespace {

// Pure helpers that turn plain records and numbers into chart rectangles, fixed-size request keys,
// an indicator block, day counts and a saved record. No state is kept between calls; results come
// back by value, apart from the rectangles, which go into the caller's array. The stock key and
// the saved record share one bounded text copy, and the underlying's tick key is built on the
// stock key, so a change to that copy reaches all three.
void CopyCut(char* dst, size_t room, const char* src) {
  // The copy below stops at room - 1, so this fill supplies the terminating zero: 40 characters
  // into 24 bytes keep 23. A room of 0 would wrap room - 1.
  std::memset(dst, 0, room);
  if (!src) return;
  size_t n = strnlen(src, room - 1);
  std::memcpy(dst, src, n);
}

}  // namespace

int ChildWndRects(const Rect& client, int count, Rect out[9]) {
  const int l = client.l + 1, t = client.t + 25, r = client.r - 1, b = client.b - 1;
  switch (count) {
    case 1:
      out[0] = {l, t, r, b};
      return 1;
    case 2:
      out[0] = {l, t, r, b / 2};
      out[1] = {l, b / 2 + 1, r, b};
      return 2;
    case 4: {
      const int w = (r - l) / 2, h = (b - t) / 2;
      out[0] = {l, t, w, h};
      out[1] = {w + 1, t, r, h};
      out[2] = {l, h + 1, w, b};
      out[3] = {w + 1, h + 1, r, b};
      return 4;
    }
    case 9: {
      const int w = (r - l) / 3, h = (b - t) / 3;
      // With l = 1, r = 1599: w = 532, so the columns are 1..532, 533..1064 and 1065..1599. The
      // last one ends at r and takes what the division leaves over.
      const int cl[3] = {l, w + 1, 2 * w + 2 - l}, cr[3] = {w, 2 * w + 1 - l, r};
      const int rt[3] = {t, h + 1, 2 * h + 2 - t}, rb[3] = {h, 2 * h + 1 - t, b};
      for (int i = 0; i < 9; ++i) out[i] = {cl[i % 3], rt[i / 3], cr[i % 3], rb[i / 3]};
      return 9;
    }
    default:
      // An unsupported count leaves the caller's array untouched.
      return 0;
  }
}

KR_struOptionTickQuery OptionTickKey(const CKRDCM_struOptionMarketCode& row, int fromTime, int selection) {
  KR_struOptionTickQuery k;
  std::memset(&k, 0, sizeof k);
  // Whole fields are copied, including bytes behind the terminating zero, so the start of the key
  // matches the row byte for byte.
  std::memcpy(k.szCode, row.szOptionCode, sizeof k.szCode);
  std::memcpy(k.szTradeCode, row.szTradeCode, sizeof k.szTradeCode);
  std::memcpy(k.szName, row.szName, sizeof k.szName);
  k.nMarket = row.nMarket;
  k.nReserved = 0;
  k.nFromTime = fromTime;
  k.nMode = selection;
  return k;
}

CKRDCM_struStockMarketCode StockKey(const char* code, const char* text, int marketFlag) {
  CKRDCM_struStockMarketCode k;
  std::memset(&k, 0, sizeof k);
  CopyCut(k.szCode, sizeof k.szCode, code);
  CopyCut(k.szName, sizeof k.szName, text);
  k.nMarket = marketFlag;
  return k;
}

KR_struStockTickQuery UnderlyingKey(const char* code, const char* text, int marketFlag, int selection) {
  const CKRDCM_struStockMarketCode s = StockKey(code, text, marketFlag);
  KR_struStockTickQuery k;
  std::memset(&k, 0, sizeof k);
  // Relies on the tick key starting with the same layout as the stock key; the fields between that
  // prefix and the mode stay zero.
  std::memcpy(&k, &s, sizeof s);
  k.nMode = selection;
  return k;
}

// Returns 1 in the money, 0 at the strike, -1 out of it and 2 when there is no underlying price. A
// letter other than 'C' is handled as a put.
int Moneyness(char callOrPut, uint32_t strike, uint32_t last) {
  if (last == 0) return 2;
  if (strike == last) return 0;
  if (callOrPut == 'C') return strike < last ? 1 : -1;
  return strike > last ? 1 : -1;
}

// Rows are folded in order, so a repeated id keeps its last value and the code comes from the last
// row, even one with an unknown id. Null rows leave the indicator values zero but keep the
// snapshot's figures.
KR_IndicatorBlock IndicatorBlock(const KRMD_struOptionIndicator* rows, int n, const KRMD_struOptionBasicInfo& basic,
                                 const KRMD_struOptionSnapshot& snapshot, uint32_t underlyingLast) {
  KR_IndicatorBlock b;
  std::memset(&b, 0, sizeof b);
  b.nMoneyness = Moneyness(basic.cCallOrPut, basic.nExercisePrice, underlyingLast);
  b.dHigh = snapshot.nHighPrice / 10000.0;
  b.dLow = snapshot.nLowPrice / 10000.0;
  b.iVolume = snapshot.iTotalVolume;
  for (int i = 0; rows && i < n; ++i) {
    KRMD_struOptionIndicator r;
    std::memcpy(&r, rows + i, sizeof r);
    std::memcpy(b.szCode, r.szCode, sizeof b.szCode);
    b.szCode[sizeof b.szCode - 1] = 0;
    const double v = r.iValue / 10000.0;
    switch (r.nIndicatorId) {
      case 601: b.dDelta = v; break;
      case 602: b.dTheta = v; break;
      case 603: b.dGamma = v; break;
      case 604: b.dVega = v; break;
      case 608: b.dImpliedVol = v; break;
      case 609: b.dTheoretical = v; break;
      case 617: b.dIntrinsic = v; break;
      case 618: b.dTimeValue = v; break;
      default: break;
    }
  }
  return b;
}

int OptionPrecision(const KRMD_struOptionBasicInfo& basic, const KRMD_struOptionSnapshot* snapshot) {
  int p = krquery::FourDecimalKind(basic.szUnderlyingType, krquery::kEbsOnly) ? 4 : 3;  // "30" has three here
  // The snapshot's precision replaces the default by type, even when it is 0.
  if (snapshot) p = snapshot->nPrecision;
  return p;
}

bool IsCalendarDate(int date) {
  int64_t serial = 0;
  return KrCivilDate(date, serial);
}

// -1 means an unusable date as well as exactly one day past; callers can't tell the two apart.
int DaysTo(int date, int today) {
  int64_t a = 0, b = 0;
  if (!KrCivilDate(date, a) || !KrCivilDate(today, b)) return -1;
  return (int)(a - b);
}

KR_MarketTrendSaveData TrendSaveRecord(const std::string& name, const std::string& code, int page) {
  KR_MarketTrendSaveData r;
  CopyCut(r.szName, sizeof r.szName, name.c_str());
  CopyCut(r.szCode, sizeof r.szCode, code.c_str());
  r.nPage = page;
  return r;
}

// maxLen must exceed 6: at 6 a longer code would also measure 6 and pass.
bool IsStockCode(const char* code, size_t maxLen) { return code && strnlen(code, maxLen) == 6; }

}  // namespace krtrend
