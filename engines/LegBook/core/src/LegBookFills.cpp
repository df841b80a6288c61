// The fill accounting of a position's pass: targets, filled quantities and average prices from the kept
// fill rows, floating profit, progress and the status advance.
// An average fill price is the exact sum of quantity x price over the counted rows divided once by the
// quantity and truncated (100 at 0.1000 and 100 at 0.1008 average 0.1004); summing quantity x 0.0001 x
// price in floating point and truncating after the division lost a tick for about one pair in forty.
#include <cstdint>
#include <cstring>

#include "KrLegBookData.h"

namespace {

bool HasLegs(const KR_ArbSide& s) {
  return !s.legs.empty();
}

bool NoLotRounding(const KR_ArbSide& s, int kind) {
  return s.IsOption() || kind == 1 || kind == 5;
}

int RoundUpToLots(int q) {
  return (q + 99) / 100 * 100;
}

// Accounts one leg from the side's fill rows of the direction; opening selects the quantities.
template <class Fill>
void AccountLeg(__KR_BasketStock& leg, const std::vector<Fill>& fills, const char* code, int direction, bool opening,
                size_t codeOffset, size_t kindOffset, size_t directionOffset, size_t qtyOffset, size_t priceOffset) {
  long long quantity = 0;
  __int128 amount = 0;  // sum of quantity x price (1/10000 yuan), exact: divided once, never rounded on the way
  int average = 0;
  for (const Fill& f : fills) {
    const char* r = reinterpret_cast<const char*>(&f);
    if (std::strncmp(r + codeOffset, code, 16) != 0 || r[kindOffset] != '0') continue;
    int dir = 0;
    int64_t qty = 0, price = 0;
    std::memcpy(&dir, r + directionOffset, 4);
    if (dir != direction) continue;
    std::memcpy(&qty, r + qtyOffset, 8);
    std::memcpy(&price, r + priceOffset, 8);
    quantity += qty;
    amount += static_cast<__int128>(qty) * price;
  }
  if (quantity != 0) {
    const __int128 a = amount / quantity;  // truncated toward zero, as the price units are
    average = a > INT32_MAX ? INT32_MAX : a < INT32_MIN ? INT32_MIN : static_cast<int>(a);
  }
  if (opening) {
    leg.nOpenFilled = static_cast<int>(quantity);
    leg.nOpenAvgPrice = average;
  } else {
    leg.nCloseFilled = static_cast<int>(quantity);
    leg.nCloseAvgPrice = average;
  }
}

}  // namespace

int KR_ArbPositionData::UpdateFills(bool* save) {
  if (save) *save = false;
  const int st0 = head.nStatus;
  const double multiple[2] = {head.dMultiple0, head.dMultiple1};
  for (int s = 0; s < 2; ++s) {
    KR_ArbSide& d = side[s];
    for (auto& leg : d.legs) {
      if (st0 == 0 && leg.nUnitQty > 0)
        leg.nOpenTarget = NoLotRounding(d, d.open.nTradeKind) ? static_cast<int>(leg.nUnitQty * multiple[s])
                                                              : RoundUpToLots(leg.nUnitQty);
      if (st0 == KR_PRJ_OPENED && leg.nOpenFilled > 0)
        leg.nCloseTarget = NoLotRounding(d, d.close.nTradeKind) ? leg.nOpenFilled : RoundUpToLots(leg.nOpenFilled);
    }
  }
  if (!HasLegs(side[0]) && !HasLegs(side[1])) return -1;
  if (st0 == KR_PRJ_CLOSED) return 0;
  double profit = 0;
  for (const auto& d : side)
    for (const auto& leg : d.legs) profit += leg.dFloatProfit;
  head.dFloatProfit = profit;
  if (st0 == 4 || st0 == 6 || st0 == 8 || st0 == 12 || st0 == 14) return 0;

  const bool opening = st0 < KR_PRJ_OPENED;
  bool complete[2] = {true, true};
  const bool skip[2] = {st0 == 2 || st0 == 10, st0 == 1 || st0 == 4 || st0 == 9 || st0 == 12};
  for (int s = 0; s < 2; ++s) {
    KR_ArbSide& d = side[s];
    if (skip[s] || !HasLegs(d)) continue;
    const int direction = KR_TradeKindDirection(opening ? d.open.nTradeKind : d.close.nTradeKind);
    for (auto& leg : d.legs) {
      if (d.IsOption())
        AccountLeg(leg, d.optFills, leg.szOptionCode, direction, opening, 92, 357, 358, 392, 400);
      else
        AccountLeg(leg, d.stockFills, leg.szCode, direction, opening, 92, 277, 278, 310, 318);
      const int filled = opening ? leg.nOpenFilled : leg.nCloseFilled;
      const int target = opening ? leg.nOpenTarget : leg.nCloseTarget;
      if (filled < target) complete[s] = false;
    }
  }

  double done = 0, remaining = 0;
  for (const auto& d : side)
    for (const auto& leg : d.legs) {
      const int filled = opening ? leg.nOpenFilled : leg.nCloseFilled;
      const int target = opening ? leg.nOpenTarget : leg.nCloseTarget;
      const int average = opening ? leg.nOpenAvgPrice : leg.nCloseAvgPrice;
      const int order = opening ? leg.nOpenPrice : leg.nClosePrice;
      const int price = leg.nPrevPrice > 0 ? leg.nPrevPrice : (leg.nLastPrice > 0 ? leg.nLastPrice : order);
      done += filled * 0.0001 * average;
      if (target > filled) remaining += (target - filled) * 0.0001 * price;
    }
  const double progress = done + remaining > 0.000005 ? done / (done + remaining) * 100 : 0;
  if (opening) {
    head.dOpenProgress = progress;
    head.dCloseProgress = 0;
  } else {
    head.dCloseProgress = progress;
  }

  const bool a = complete[0], b = complete[1];
  const bool legs1 = HasLegs(side[1]);
  int st = st0;
  if (opening) {
    if (st == 1 && a)
      st = 4;
    else if (st == 3 && a)
      st = 5;
    else if (st == 7 && a)
      st = 8;
    if (st == 2 && b)
      st = HasLegs(side[0]) ? 6 : 8;
    else if (st == 3 && b && legs1)
      st = 7;
    else if (st == 5 && (b || !legs1))
      st = 8;
    else if (st == 4 && !legs1)
      st = 3;
  } else {
    if (st == 9 && a)
      st = 12;
    else if (st == 11 && a)
      st = 13;
    else if (st == 15 && a)
      st = 16;
    if (st == 10 && b)
      st = 14;
    else if (st == 11 && b && legs1)
      st = 15;
    else if (st == 13 && b)
      st = 16;
  }
  head.nStatus = st;
  const bool saved = opening ? (st == 4 || st == 6 || st == 8) : (st == 12 || st == 14 || st == 16);
  if (save && (a || b) && saved) *save = true;
  return 0;
}
