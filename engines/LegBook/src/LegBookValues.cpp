// The values of a position's legs from market data: names and option codes left empty, last and
// reference prices, stock states, the order prices of the side's trade types, floating profit, the
// reference legs while nothing was sent, and the first option leg's indicators in the head.
#include <cstring>

#include "LegBookEngine.h"
#include "ToolBox.h"

namespace {

// The side counts as selling by its opening kind, also while it closes: kind 7 gives 'S'.
bool SellSide(const KR_ArbSide& s) { return KR_TradeKindSide(s.open.nTradeKind) == 'S'; }

void CopyKinds(__KR_BasketStock& leg, const KR_ArbSide& s) {
  leg.nOpenPriceKind = s.open.nPriceKind;
  leg.nOpenStepCode = s.open.nStepCode;
  leg.nClosePriceKind = s.close.nPriceKind;
  leg.nCloseStepCode = s.close.nStepCode;
}

// (Fc x (Ac - Ao) + (Fo - Fc) x (L - Ao)) / 10000 for a buy side, the opposite for a sell side.
double Profit(const __KR_BasketStock& leg, bool sell) {
  // Worked for a buy: 3 opened at 1000, 1 closed at 1100, last price 1200 give 1 x 100 + 2 x 200 =
  // 500, and divided by 10000 that is 0.05. The operands are doubles, so large products do not
  // overflow an int.
  const double fo = leg.nOpenFilled, fc = leg.nCloseFilled;
  const double ao = leg.nOpenAvgPrice, ac = leg.nCloseAvgPrice, l = leg.nLastPrice;
  const double buy = fc * (ac - ao) + (fo - fc) * (l - ao);
  return (sell ? -buy : buy) / 10000;
}

int StockState(const KRMD_struStockSnapshot& s) {
  if (s.nLastPrice != 0 && s.nLastPrice == s.nUpperLimit && s.arrnAskVolume[0] == 0) return 1;
  if (s.nLastPrice != 0 && s.nLastPrice == s.nLowerLimit && s.arrnBidVolume[0] == 0) return 2;
  // An all-zero snapshot gives 3, the state with which a closing order is refused as suspended.
  if (s.nLastPrice == 0 && s.arrnAskVolume[0] == 0 && s.arrnBidVolume[0] == 0) return 3;
  return 0;
}

void FillEmpty(char* field, size_t fieldSize, const char* from, size_t n) {
  // A field that already has text is kept. The result is terminated as long as n is below
  // fieldSize.
  if (field[0]) return;
  std::memset(field, 0, fieldSize);
  std::memcpy(field, from, strnlen(from, n));
}

// A stock leg (or a reference leg) from its snapshot; the order prices only while allowed.
void StockValues(__KR_BasketStock& leg, const KR_ArbSide& s, bool openPrice, bool closePrice) {
  CopyKinds(leg, s);
  char code[33] = {};
  std::memcpy(code, leg.szCode, 32);
  KRMD_struStockSnapshot snap;
  std::memset(&snap, 0, sizeof snap);
  KR_GetStockSnapshot(code, &snap, leg.nMarket);
  FillEmpty(leg.szName, sizeof leg.szName, snap.szName, 30);
  leg.nLastPrice = static_cast<int>(snap.nLastPrice);
  leg.nPrevPrice = static_cast<int>(snap.nPreClose);
  // Both prices are asked with direction 'B', so a positive step raises the price on a sell side
  // too; 'S' would turn the step round.
  if (openPrice) leg.nOpenPrice = KR_StockStepPrice(s.open.nPriceKind, snap, 'B', s.open.nStepCode);
  if (closePrice) leg.nClosePrice = KR_StockStepPrice(s.close.nPriceKind, snap, 'B', s.close.nStepCode);
  leg.nState = StockState(snap);
}

}  // namespace

// The caller holds the position's lock. shared lets a pass reuse one lookup for many positions;
// null falls back to a lookup of this call.
int CKR_ArbPosition::RefreshValues(CKR_LegLookup* shared) {
  KR_ArbPositionData& d = data;
  const int st = d.head.nStatus;
  CKR_LegLookup own;
  CKR_LegLookup& lookup = shared ? *shared : own;
  const bool market = lookup.Usable();
  if (st != KR_PRJ_CLOSED) {
    for (int s = 0; s < 2; ++s) {
      KR_ArbSide& side = d.side[s];
      const bool sell = SellSide(side);
      // The opening price follows the market at status 0 for both sides, at 2 (side 1 sent alone)
      // for side 0 and at 1 for side 1. The closing price works alike with 10 and 9, and below 9
      // for both.
      const bool openPrice = st == 0 || st == (s == 0 ? 2 : 1);
      const bool closePrice = st < 9 || st == (s == 0 ? 10 : 9);
      for (auto& leg : side.legs) {
        if (leg.nMarket != 6) {
          StockValues(leg, side, openPrice, closePrice);
          leg.dFloatProfit = Profit(leg, sell);
          continue;
        }
        char code[33] = {};
        std::memcpy(code, leg.szCode, 32);
        const KRMD_struOptionBasicInfo* basic = lookup.FindBasic(code);
        // Without basic information the multiplier is 0, and so is the profit worked out below.
        const double multiplier = basic ? static_cast<double>(static_cast<int32_t>(basic->iContractUnit)) : 0;
        CopyKinds(leg, side);
        KRMD_struOptionSnapshot snap;
        std::memset(&snap, 0, sizeof snap);
        if (market) KR_GetOptionSnapshot(code, &snap, leg.nMarket, &lookup);
        FillEmpty(leg.szName, sizeof leg.szName, snap.szName, 30);
        FillEmpty(leg.szOptionCode, sizeof leg.szOptionCode, snap.szCode, 16);
        // The price rules take the tick from the trading code, so an empty one is filled from the
        // leg's code first.
        if (!snap.szTradeCode[0]) std::memcpy(snap.szTradeCode, leg.szCode, 24);
        leg.nLastPrice = static_cast<int>(snap.nLastPrice);
        leg.nPrevPrice =
            snap.nRefPrice > 0 ? static_cast<int>(snap.nRefPrice) : (basic ? static_cast<int>(basic->nRefPrice) : 0);
        leg.nState = 0;
        if (openPrice) leg.nOpenPrice = KR_OptionPriceByKind(side.open.nPriceKind, snap, side.open.nStepCode, &lookup);
        if (closePrice)
          leg.nClosePrice = KR_OptionPriceByKind(side.close.nPriceKind, snap, side.close.nStepCode, &lookup);
        if (st != 0) leg.dFloatProfit = multiplier * Profit(leg, sell);
      }
    }
  }
  if (st == 0)
    for (auto& side : d.side)
      if (side.refLeg.szCode[0] && (side.refLeg.nMarket == 0 || side.refLeg.nMarket == 1))
        StockValues(side.refLeg, side, true, false);
  // This part also runs for a closed position, whose leg prices above are no longer touched.
  for (int s = 0; s < 2; ++s) {
    const KR_ArbSide& side = d.side[s];
    if (side.legs.empty() || side.legs[0].nMarket != 6 || !market) continue;
    char code[33] = {};
    std::memcpy(code, side.legs[0].szCode, 32);
    CKRDCM_struOptionMarketCode key;
    std::memset(&key, 0, sizeof key);
    if (const CKRDCM_struOptionMarketCode* r = lookup.FindCode(code)) key = *r;
    char* rows = nullptr;
    int n = 0;
    if (KR_Kit().RADorivuGetMaintianData(static_cast<int>(KR_OptionMarketHandle()), 1105, rows, n, 0,
                                         reinterpret_cast<char*>(&key), 1, KR_ENUM_TICKDATA(0)) == 0) {
      for (int i = 0; rows && i < n; ++i) {
        // Rows are read at a stride of 92 bytes and through memcpy, as offset 84 is not aligned
        // for an 8-byte value.
        const char* r = rows + static_cast<size_t>(i) * 92;
        int type = 0;
        int64_t value = 0;
        std::memcpy(&type, r + 80, 4);
        std::memcpy(&value, r + 84, 8);
        // Type 603 on side 1 lands in slot (603 - 601) x 2 + 1 = 5; types outside 601 to 605 are
        // skipped.
        if (type >= 601 && type <= 605) d.head.dIndicators[(type - 601) * 2 + s] = static_cast<double>(value) / 10000;
      }
    }
    // Runs on the failure path too; deleting null does nothing.
    delete[] rows;
  }
  return 0;
}

int KR_RefreshValuesPass(CKR_ArbPosition* const* positions, int count) {
  CKR_LegLookup lookup;  // the lists are copied once, on the pass's first option leg
  int valued = 0;
  for (int i = 0; positions && i < count; ++i) {
    if (!positions[i]) continue;
    CKRCriticalLock g(positions[i]->lock);
    positions[i]->RefreshValues(&lookup);
    ++valued;
  }
  return valued;
}

int KR_RefreshAllValues() {
  KR_LegBookState& st = KR_LegBook();
  // Held for the whole pass: it keeps the collected pointers valid, since a deletion needs this
  // lock.
  CKRCriticalLock t(st.table);
  std::vector<CKR_ArbPosition*> all;
  all.reserve(st.positions.size());
  for (auto& e : st.positions) all.push_back(e.second);
  return KR_RefreshValuesPass(all.data(), static_cast<int>(all.size()));
}
