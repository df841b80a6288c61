// The builder's position rules. See KrComboHoldRules.h.
#include "KrComboHoldRules.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "KrComboCancelRules.h"
#include "KrQueryHoldCore.h"
#include "KrOkdQueryCore.h"

namespace krbuilder {

namespace {

// Stops at the first zero byte or after n characters, so a code that fills its field without a
// terminator still compares correctly.
bool SameText(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n) == 0; }

// Fees (yuan per contract) of closing and opening a position of a kind on a market, from one record.
void HoldFees(char kind, int market, const int32_t* record, double& close, double& open) {
  close = open = 0;
  // A record holds two groups of seven fees, the first for market 12 and the second for the
  // others. A kind '1' position on another market closes with entry 8 and opens with entry 9. An
  // unknown kind keeps both fees at 0.
  const int base = market == 12 ? 0 : 7;  // buy open, buy close, sell open, sell close, covered open, close, exercise
  if (kind == '0') {
    close = record[base + 3], open = record[base + 0];
  } else if (kind == '1') {
    close = record[base + 1], open = record[base + 2];
  } else if (kind == '2') {
    close = record[base + 5], open = record[base + 4];
  }
}

// A price from a double, the fraction dropped; figures a server's extreme rows give beyond the type's
// range stay at its ends (and a NaN is 0) instead of wrapping.
int64_t PriceOf(double v) {
  if (!(v == v)) return 0;
  // The limits lie just inside the 64-bit range, since converting a double beyond it is undefined.
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return (int64_t)v;
}

}  // namespace

// Replaces the cost price by one that includes the opening fee, so a second call on the same row
// would count that fee again. Without a unit or fees the row stays as it is.
void CalcRefProfit(int64_t unit, int64_t closePrice, CKROptionAnsFun0302& row, const int32_t* fees, int feeCount) {
  if (unit <= 0 || !fees || feeCount <= 0) return;
  double close = 0, open = 0;
  for (int i = 0; i < feeCount; ++i) HoldFees(row.cPositionSide, row.nMarket, fees + i * kFeeRecordInts, close, open);
  const bool right = row.cPositionSide == '0';
  const double q = (double)row.llTotalPosition, c = (double)row.llCostPrice, u = (double)unit;
  // Prices are in 1/10000 yuan. Two contracts of kind '0' with cost 1000, close price 1200, unit
  // 10000 and fees of 3 each way: the fee part is 6, the new cost 2006 / 2 = 1003, and the profit
  // 2 * 200 - 12 = 388. Other kinds subtract the fee part, as a fee lowers what was received.
  const double feePart = q * open / u * 10000.0;
  const double total = right ? q * c + feePart : q * c - feePart;
  const double adjusted = q > 0 ? total / q : total;
  const double w = right ? u * ((double)closePrice - c) / 10000.0 : u * (c - (double)closePrice) / 10000.0;
  double ref = q * w - (close * q + open * q);
  if (ref > -0.00001 && ref < 0.00001) ref = 0;
  row.dFloatProfit = ref;
  row.llCostPrice = PriceOf(adjusted + 0.5);
}

// Leaves the row untouched unless basics, options and underlyings are all present. The cost price
// has to be filled in before CalcRefProfit at the end, which reads and replaces it.
void CalcHoldProfit(CKROptionAnsFun0302& row, const HoldSources& s) {
  if (!s.basics || s.basicCount <= 0 || !s.options || s.optionCount <= 0 || !s.underlyings ||
      s.underlyingCount <= 0)
    return;
  const int market = krhold::SnapMarketOf(row.nMarket);
  int64_t under = 0;
  for (int i = 0; i < s.underlyingCount; ++i)
    if (SameText(s.underlyings[i].szCode, row.szSecCode, 16)) {
      under = s.underlyings[i].nLastPrice != 0 ? s.underlyings[i].nLastPrice : s.underlyings[i].nPreClose;
      break;
    }
  int64_t closePrice = 0, current = 0;
  for (int i = 0; i < s.optionCount; ++i) {
    const KRMD_struOptionSnapshot& o = s.options[i];
    if (!SameText(o.szCode, row.szContractCode, 16) || o.nExchange != market) continue;
    // The closing price comes from the book side that depends on the position kind, then the last
    // price, then the reference price. The current price skips the book. HoldCloseAllPrice uses
    // the same sequence.
    closePrice = row.cPositionSide == '0' ? o.arrnSide1Price[0] : o.arrnSide2Price[0];
    if (closePrice == 0) closePrice = o.nLastPrice;
    if (closePrice == 0) closePrice = o.nRefPrice;
    current = o.nLastPrice != 0 ? o.nLastPrice : o.nRefPrice;
    break;
  }
  const KRMD_struOptionBasicInfo* b = nullptr;
  for (int i = 0; i < s.basicCount && !b; ++i)
    if (SameText(s.basics[i].szOptionCode, row.szContractCode, 16) &&
        SameText(s.basics[i].szUnderlyingCode, row.szSecCode, 8))
      b = &s.basics[i];
  // A contract without a basic record gets unit 0: the exercise profit is not set, the cost is not
  // derived, and CalcRefProfit returns at once.
  const int64_t unit = b ? b->iContractUnit : 0;
  const double q = (double)row.llTotalPosition;
  if (b && (b->cCallOrPut == 'C' || b->cCallOrPut == 'P')) {
    // The one exercise rule of the option position panes.
    row.dExerciseProfit =
        okdq::ExerciseFigure(b->cCallOrPut == 'C', under, (int64_t)b->nExercisePrice, current, unit, row.llTotalPosition);
  }
  const double value = q * (double)current * (double)unit / 10000.0;
  row.dMarketValue = row.cPositionSide == '0' ? value + 0.00000005 : 0.00000005 - value;
  row.llCurPrice = current;
  // Derives a missing cost per unit from the total: 200 yuan for 2 contracts of 10000 units give
  // 200 * 10000 / 20000 = 100, or 0.01 yuan. The conditions also keep the divisor above zero.
  if (s.selfCalc == 0 && row.llCostPrice <= 0 && row.llTotalPosition > 0 && unit > 0)
    row.llCostPrice = PriceOf(row.dContractCost * 10000.0 / (q * (double)unit));
  CalcRefProfit(unit, closePrice, row, s.fees, s.feeCount);
}

std::vector<CKRDCM_struOptionMarketCode> HoldOptionItems(const CKROptionAnsFun0302* rows, int count) {
  // At most 31 characters of the name: the record keeps its last byte 0.
  return DistinctSnapshotItems(rows, count, sizeof(CKRDCM_struOptionMarketCode::szName) - 1);
}

std::vector<CKRDCM_struStockMarketCode> HoldUnderlyingItems(const CKROptionAnsFun0302* rows, int count) {
  std::vector<CKRDCM_struStockMarketCode> items;
  std::set<std::string> seen;
  for (int i = 0; rows && i < count; ++i) {
    const CKROptionAnsFun0302& r = rows[i];
    // The code alone is the key here, so the market and name come from the first row with that
    // code.
    if (!seen.insert(std::string(r.szSecCode, strnlen(r.szSecCode, sizeof r.szSecCode))).second) continue;
    CKRDCM_struStockMarketCode item;
    std::memset(&item, 0, sizeof item);
    std::memcpy(item.szCode, r.szSecCode, sizeof item.szCode);
    std::memcpy(item.szName, r.szUnderlyingName, sizeof r.szUnderlyingName);  // at most 24 characters
    item.nMarket = r.nMarket == 12 ? 1 : 0;
    items.push_back(item);
  }
  return items;
}

bool HoldCloseRow(const CKROptionAnsFun0302& pos, int priceType, int64_t quantity, int64_t price,
                  CKROptionReqFun0200& out) {
  // Cleared before the checks, so a refused request leaves an empty order and not old data.
  std::memset(&out, 0, sizeof out);
  const char kind = pos.cPositionSide;
  if ((kind != '0' && kind != '1' && kind != '2') || pos.llAvailable <= 0 || quantity <= 0) return false;
  std::memcpy(out.szContractCode, pos.szContractCode, sizeof out.szContractCode);
  out.nMarket = pos.nMarket;
  out.cOpenClose = '1';
  out.nTradeType = kind == '0' ? 2 : 1;
  out.cCovered = kind == '2' ? '1' : '0';
  out.nPriceType = priceType;
  // Never more than is available: asking for 10 with 4 available orders 4. The price is passed on
  // for price types 1 and 9 and is 0 for the rest.
  out.llQuantity = quantity < pos.llAvailable ? quantity : pos.llAvailable;
  out.llPrice = priceType == 1 || priceType == 9 ? price : 0;
  return true;
}

int64_t HoldCloseAllPrice(const CKROptionAnsFun0302& pos, const KRMD_struOptionSnapshot* snaps, int count) {
  const int market = krhold::SnapMarketOf(pos.nMarket);
  for (int i = 0; snaps && i < count; ++i) {
    const KRMD_struOptionSnapshot& s = snaps[i];
    if (!SameText(s.szCode, pos.szContractCode, 16) || s.nExchange != market) continue;
    int64_t price = pos.cPositionSide == '0' ? s.arrnSide1Price[0] : s.arrnSide2Price[0];
    if (price == 0) price = s.nLastPrice;
    if (price == 0) price = s.nRefPrice;
    return price;
  }
  // No matching snapshot gives 0, the same result as a snapshot whose prices are all 0.
  return 0;
}

}  // namespace krbuilder
