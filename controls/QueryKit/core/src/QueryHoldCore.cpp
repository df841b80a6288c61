// The position pane's portable rules.
#include "KrQueryHoldCore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "KrOrderBoxRules.h"
#include "KrQueryKitCore.h"

// These checks pin the record layouts at compile time, so a member added, resized or padded stops
// the build. Odd offsets such as 139 and 351 show that the records are packed; the 8 bytes from
// 351 end HoldRow exactly at 359.
static_assert(sizeof(krhold::BasicInfo) == 220, "basic information record");
static_assert(offsetof(krhold::BasicInfo, iContractUnit) == 94, "offset");
static_assert(offsetof(krhold::BasicInfo, nExercisePrice) == 102, "offset");
static_assert(offsetof(krhold::BasicInfo, nChartRefPrice) == 139, "offset");
static_assert(offsetof(krhold::BasicInfo, nHighLimitPrice) == 148, "offset");
static_assert(offsetof(krhold::BasicInfo, iLimitOrderMaxQty) == 188, "offset");
static_assert(offsetof(krhold::BasicInfo, iMarketOrderMaxQty) == 204, "offset");
static_assert(offsetof(krhold::OptionSnap, nRefPrice) == 108, "offset");
static_assert(offsetof(krhold::OptionSnap, nLastPrice) == 136, "offset");
static_assert(offsetof(krhold::OptionSnap, arrnSide1Price) == 140, "offset");
static_assert(offsetof(krhold::OptionSnap, arrnSide2Price) == 200, "offset");
static_assert(offsetof(krhold::StockSnap, nPreClose) == 72, "offset");
static_assert(offsetof(krhold::HoldRow, cPositionSide) == 230, "offset");
static_assert(offsetof(krhold::HoldRow, dExerciseProfit) == 351, "offset");
static_assert(sizeof(krhold::HoldRow) == 359, "position row");

namespace krhold {

namespace {

using krquery::FieldText;

// Market prices are 32-bit fields; one that reads negative counts as missing.
int64_t Price(uint32_t v) { return (int64_t)(int32_t)v; }

// Truncation toward zero of a value that may not fit (a server's cost or a typed text): clamped to the
// 64-bit range, 0 for a value that is not a number.
int64_t ToInt64(double v) {
  // Only a NaN differs from itself. It has to be caught first, since it would fail both range
  // tests below and reach the cast, which is undefined for it.
  if (!(v == v)) return 0;
  // The bounds lie a little inside the 64-bit limits of about 9.223e18, so whatever reaches the
  // cast is certain to fit.
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return (int64_t)v;
}

// Flattens rounding dust, and a negative zero, to a plain 0. A NaN fails both comparisons and
// passes through unchanged.
double Snap(double v) { return v > -0.000001 && v < 0.000001 ? 0.0 : v; }

}  // namespace

// Folds trade markets into the numbering used in the index keys: 12 becomes 6, 11 becomes 7, and
// everything else, unknown markets included, becomes 0.
int SnapMarketOf(int exchange) {
  const int market = krquery::MarketTypeOf(exchange);
  return market == 6 || market == 7 ? market : 0;
}

OptionCode OptionKeyOf(const HoldRow& r) {
  OptionCode k;
  // Clearing the whole key first leaves no stray bytes in members that are not set below, or in
  // any padding. Each copy is sized by the destination.
  std::memset(&k, 0, sizeof k);
  std::memcpy(k.szOptionCode, r.szContractCode, sizeof k.szOptionCode);
  std::memcpy(k.szTradeCode, r.szTradeCode, sizeof k.szTradeCode);
  std::memcpy(k.szName, r.szContractName, sizeof k.szName);
  k.nMarket = SnapMarketOf(r.nMarket);
  return k;
}

// Unlike SnapMarketOf this keeps the other results of MarketTypeOf: 0 and 1 for trade markets 1
// and 2, and -1 for an unknown one.
int DialogMarketOf(int exchange) { return krquery::MarketTypeOf(exchange); }

// The market is derived from the prefix of the underlying's code: 510050 gives 6, 159919 gives 7.
// The result must use the same numbering as SnapMarketOf, or the basic records would not meet the
// rows in HoldIndex.
int BasicMarket(const BasicInfo& b) {
  return krquery::ShanghaiUnderlying(b.szUnderlyingCode, sizeof b.szUnderlyingCode) ? 6 : 7;
}

int PriceDecimals(const BasicInfo& b) {
  return krquery::FourDecimalKind(b.szUnderlyingType) ? 4 : 3;
}

// ---- valuation -----------------------------------------------------------------------------------------

HoldIndex::Key HoldIndex::MakeKey(const char* code, size_t n, int market) {
  // The buffer starts zeroed and copying stops at the first NUL, so leftover bytes behind a short
  // code cannot make two equal codes differ. A null code gives the empty key. Codes are cut at 16
  // bytes, which then become two 64-bit halves that compare and hash quickly.
  char bytes[16] = {};
  for (size_t i = 0; code && i < n && i < sizeof bytes && code[i]; ++i) bytes[i] = code[i];
  Key k;
  std::memcpy(&k.a, bytes, 8);
  std::memcpy(&k.b, bytes + 8, 8);
  k.market = market;
  return k;
}

// Both halves and the market are mixed in, and the last shift folds high bits into the low ones.
// The market goes through uint32_t so that a negative value is not sign-extended over the upper
// half.
size_t HoldIndex::KeyHash::operator()(const Key& k) const {
  uint64_t h = k.a * 0x9E3779B97F4A7C15ULL;
  h ^= (k.b + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2));
  h ^= (uint64_t)(uint32_t)k.market * 0xC2B2AE3D27D4EB4FULL;
  return (size_t)(h ^ (h >> 29));
}

// The rows are entered first, so the market tables are then scanned once each and only entries for
// held contracts are kept. The index stores pointers into those tables and copies nothing: they
// must stay alive and unmoved as long as it is used.
HoldIndex::HoldIndex(const HoldMarket& m, const HoldRow* rows, int count) {
  const size_t n = (size_t)std::max(count, 0);
  contracts_.reserve(n);
  underlyings_.reserve(n);
  for (size_t i = 0; rows && i < n; ++i) {
    const HoldRow& r = rows[i];
    const Key k = MakeKey(r.szContractCode, sizeof r.szContractCode, SnapMarketOf(r.nMarket));
    // Rows of the same contract, say a '0' and a '1' position, share one slot. A slot is added
    // only when the key was new, which keeps the stored numbers in step with slots_.
    if (contracts_.emplace(k, slots_.size()).second) slots_.push_back(Slot());
    // Underlyings are keyed by six characters and market 0 throughout, here, in the fill loop and
    // in Underlying(); a change to one of these must be made to all three.
    underlyings_.emplace(MakeKey(r.szSecCode, 6, 0), nullptr);
  }
  if (slots_.empty()) return;
  for (int i = 0; m.basics && i < m.basicCount; ++i) {
    auto it = contracts_.find(MakeKey(m.basics[i].szOptionCode, 16, BasicMarket(m.basics[i])));
    // The first basic record of a contract wins and later duplicates are ignored. For option
    // snapshots below the last one wins, and for underlyings the first.
    if (it != contracts_.end() && !slots_[it->second].basic) slots_[it->second].basic = &m.basics[i];
  }
  for (int i = 0; m.options && i < m.optionCount; ++i) {
    auto it = contracts_.find(MakeKey(m.options[i].szCode, 16, m.options[i].nExchange));
    if (it != contracts_.end()) slots_[it->second].option = &m.options[i];
  }
  for (int i = 0; m.underlyings && i < m.underlyingCount; ++i) {
    auto it = underlyings_.find(MakeKey(m.underlyings[i].szCode, 6, 0));
    if (it != underlyings_.end() && !it->second) it->second = &m.underlyings[i];
  }
}

// The market must be in SnapMarketOf's numbering, not the row's own trade market. Null means
// either that no row holds the contract or that no basic record was found for it.
const BasicInfo* HoldIndex::Basic(const char* code16, int market) const {
  auto it = contracts_.find(MakeKey(code16, 16, market));
  return it == contracts_.end() ? nullptr : slots_[it->second].basic;
}

const OptionSnap* HoldIndex::Option(const char* code16, int market) const {
  auto it = contracts_.find(MakeKey(code16, 16, market));
  return it == contracts_.end() ? nullptr : slots_[it->second].option;
}

const StockSnap* HoldIndex::Underlying(const char* code) const {
  auto it = underlyings_.find(MakeKey(code, 6, 0));
  return it == underlyings_.end() ? nullptr : it->second;
}

// Fills the row's computed fields from whichever records were found; each pointer may be null. It
// first derives prices, then the values, then a missing cost, and calls CalcFee last because that
// reads the cost and replaces it.
RowInputs CalcHoldRow(HoldRow& row, const BasicInfo* basic, const OptionSnap* snap, const StockSnap* under,
                      int selfCalc, const int32_t* rates) {
  RowInputs in;
  const int64_t q = row.llTotalPosition;
  if (under) in.underlying = under->nLastPrice != 0 ? (int64_t)under->nLastPrice : (int64_t)under->nPreClose;
  if (basic) {
    in.call = basic->cCallOrPut == 'C';
    in.multiplier = basic->iContractUnit;
    in.strike = (int64_t)basic->nExercisePrice;
  }
  if (snap) {
    // The close price is the first level of the side a closing order would meet: side 1 for a '0'
    // row, side 2 for the rest. An empty level falls back to the last price, then to the reference
    // price.
    int64_t c = row.cPositionSide == '0' ? Price(snap->arrnSide1Price[0]) : Price(snap->arrnSide2Price[0]);
    if (c == 0) c = Price(snap->nLastPrice);
    if (c == 0) c = Price(snap->nRefPrice);
    in.closePrice = c;
    in.currentPrice = snap->nLastPrice != 0 ? Price(snap->nLastPrice) : Price(snap->nRefPrice);
  }
  const double u = (double)in.underlying, p = (double)in.currentPrice, k = (double)in.strike;
  const double m = (double)in.multiplier, qd = (double)q;
  // Prices count 1/10000, hence the division. A call with underlying 25000, option 1000, strike
  // 23000, multiplier 10000 and 2 contracts gives 1000 / 10000 * 10000 * 2 = 2000.
  const double exercise = in.call ? (u - p - k) / 10000.0 * m * qd : m * ((k - p - u) / 10000.0) * qd;
  // Without the underlying's or the option's price the exercise figure is not known: it is not worked out
  // from a 0 standing in for the price (the grid shows "-").
  row.dExerciseProfit =
      basic && (in.underlying == 0 || in.currentPrice == 0) ? std::numeric_limits<double>::quiet_NaN() : Snap(exercise);
  if (row.cPositionSide == '0')
    row.dMarketValue = p / 10000.0 * (qd * m);
  else if (row.cPositionSide == '1')
    row.dMarketValue = Snap(-(qd * m) * (p / 10000.0));
  row.llCurPrice = in.currentPrice;
  // The cost price is worked out from the total cost only when none was delivered. A dContractCost
  // of 2500 for 1 contract of 10000 units gives 2500 * 10000 / 10000 = 2500, that is 0.25. The
  // tests on q and the multiplier keep the divisor from being 0.
  if (selfCalc == 0 && row.llCostPrice <= 0 && q > 0 && in.multiplier != 0)
    row.llCostPrice = ToInt64(row.dContractCost * 10000.0 / (qd * m));
  CalcFee(in.multiplier, in.closePrice, row, rates);
  return in;
}

void CalcFee(int64_t multiplier, int64_t closePrice, HoldRow& row, const int32_t* rates) {
  // Returns before anything in the row is changed; the fee formula below divides by the
  // multiplier.
  if (multiplier <= 0) return;
  int64_t open = 0, close = 0;
  if (rates) {
    // The rates are two groups seven entries apart, the first for market 12 and the second for all
    // others. Entries 0 to 5 of a group are read, so a non-null table needs at least 13 values.
    // With a null table both fees stay 0.
    const int32_t* g = rates + (row.nMarket == 12 ? 0 : 7);
    switch (row.cPositionSide) {
      case '0': open = g[0], close = g[3]; break;
      case '1': open = g[2], close = g[1]; break;
      case '2': open = g[4], close = g[5]; break;
      default: break;
    }
  }
  const int64_t q = row.llTotalPosition;
  const int64_t c = row.llCostPrice;
  const bool lng = row.cPositionSide == '0';
  // In floating point: a server's quantities and prices may be any 64-bit values.
  const double d = lng ? (double)closePrice - (double)c : (double)c - (double)closePrice;
  const double qd = (double)q, m = (double)multiplier;
  // Profit is the price gain in money less both fees. A '0' row of 10 contracts, multiplier 10000,
  // cost 2500, close price 2600, open fee 2 and close fee 1 gives 10 * 10000 * 0.01 = 1000, less
  // 30, so 970.
  row.dFloatProfit = qd * (m * (d / 10000.0)) - ((double)close * qd + (double)open * qd);
  const double fee = qd * (double)open / m * 10000.0;
  // The open fee moves into the cost price: up for a '0' row, down for the others. In the same
  // example the fee is 10 * 2 / 10000 * 10000 = 20, and (25000 + 20) / 10 makes the cost 2502.
  // Each call applies the fee again, so the row must arrive with its cost before fees.
  double l = lng ? qd * (double)c + fee : qd * (double)c - fee;
  if (q > 0) l /= qd;
  row.llCostPrice = ToInt64(l + 0.5);
}

void CalcHoldProfit(HoldRow* rows, int count, const HoldMarket& market) {
  // Without basic records there are no multipliers or strikes to value with, so the rows keep the
  // figures they came with.
  if (!rows || count <= 0 || !market.basics || market.basicCount <= 0) return;
  const HoldIndex index(market, rows, count);
  for (int i = 0; i < count; ++i) {
    HoldRow& r = rows[i];
    const int b = SnapMarketOf(r.nMarket);
    CalcHoldRow(r, index.Basic(r.szContractCode, b), index.Option(r.szContractCode, b), index.Underlying(r.szSecCode),
                market.selfCalc, market.rates);
  }
}

// ---- the close dialog ------------------------------------------------------------------------------------

const std::vector<ChoiceItem>& PriceChoices() {
  // Built on the first call and shared afterwards, so the returned reference stays valid. The
  // first number is the choice code that ResolvePrice decodes: 1 to 5 count down from 卖5 to 卖1,
  // and 7 to 11 count up from 买1 to 买5.
  static const std::vector<ChoiceItem> v = {
      {"涨停价", 0, 0}, {"卖5", 1, 0}, {"卖4", 2, 0}, {"卖3", 3, 0}, {"卖2", 4, 0},  {"卖1", 5, 0},   {"现价", 6, 0},
      {"买1", 7, 0},    {"买2", 8, 0}, {"买3", 9, 0}, {"买4", 10, 0}, {"买5", 11, 0}, {"跌停价", 12, 0},
  };
  return v;
}

const std::vector<ChoiceItem>& PriceSteps() {
  // The last number is the signed count of units named in the text; the middle one is only the
  // entry's code, running from 5 to -5.
  static const std::vector<ChoiceItem> v = {
      {"上浮20单位", 5, 20}, {"上浮10单位", 4, 10}, {"上浮5单位", 3, 5},   {"上浮2单位", 2, 2},
      {"上浮1单位", 1, 1},   {"不浮动", 0, 0},      {"下浮1单位", -1, -1}, {"下浮2单位", -2, -2},
      {"下浮5单位", -3, -5}, {"下浮10单位", -4, -10}, {"下浮20单位", -5, -20},
  };
  return v;
}

ProposedPrice ResolvePrice(int choiceCode, int steps, const OptionSnap& snap, const BasicInfo& basic) {
  const int64_t previous = Price(basic.nChartRefPrice);
  // Stands in for a price that is missing or reads negative: last price, then the snapshot's
  // reference price, then the reference price of the basic record.
  auto fallback = [&]() -> int64_t {
    if (Price(snap.nLastPrice) > 0) return Price(snap.nLastPrice);
    if (Price(snap.nRefPrice) >= 1) return Price(snap.nRefPrice);
    return previous;
  };
  // The first non-zero level from `from` down to level 1.
  auto level = [&](const uint32_t* prices, int from) -> int64_t {
    // Choosing 卖5 starts at level 5. If levels 5 and 4 are 0, level 3 is taken. A non-zero level
    // that reads negative ends the search with the fallback instead of trying the next one.
    for (int l = from; l >= 1; --l)
      if (prices[l - 1] != 0) {
        const int64_t v = Price(prices[l - 1]);
        return v > 0 ? v : fallback();
      }
    return fallback();
  };
  int64_t price;
  if (choiceCode == 0) {
    price = Price(basic.nHighLimitPrice) < 1 ? previous : Price(basic.nHighLimitPrice);
  } else if (choiceCode == 12) {
    price = Price(basic.nLowLimitPrice) < 1 ? previous : Price(basic.nLowLimitPrice);
  } else if (choiceCode >= 1 && choiceCode <= 5) {
    // Codes 1 to 5 map to side 2 levels 5 to 1, so code 2 (卖4) starts at 6 - 2 = 4. Codes 7 to 11
    // map to side 1 levels 1 to 5.
    price = level(snap.arrnSide2Price, 6 - choiceCode);
  } else if (choiceCode >= 7 && choiceCode <= 11) {
    price = level(snap.arrnSide1Price, choiceCode - 6);
  } else if (choiceCode == 6) {
    price = fallback();
  } else {
    price = previous;
  }
  ProposedPrice out;
  out.decimals = PriceDecimals(basic);
  // One unit is the last shown decimal: 1 for four decimals, 10 for three. With three decimals,
  // 2500 plus 2 steps gives 2520, shown as 0.252. A price of 0 or less takes no steps, so that no
  // price is made out of nothing.
  if (price > 0) price += (int64_t)steps * (out.decimals == 4 ? 1 : 10);
  out.price = price;
  char buf[64];
  // The small addition outweighs the binary error of the division, so a value that falls just
  // under a half still rounds up. It is too small to alter a price that is exact at the shown
  // decimals.
  std::snprintf(buf, sizeof buf, out.decimals == 4 ? "%.4f" : "%.3f", (double)price / 10000.0 + 0.000005);
  out.text = buf;
  return out;
}

OkResult CheckOk(const OkInput& in) {
  OkResult r;
  r.priceType = in.priceType;
  // Every type other than 1 is reduced to 6 or 4 by the chosen market item; the incoming value is
  // not kept. In allMode no text is parsed, so neither price nor quantity is set from the input.
  if (in.priceType != 1) r.priceType = in.marketItem == 1 ? 6 : 4;
  if (!in.allMode) {
    if (in.priceType == 1) {
      const long long v = KrOrderPrice(in.priceText.c_str(), in.decimals == 3 ? 3 : 4);
      // A price of 0 (refused or typed) is refused, and so is one the 32-bit price of the message to the
      // pane cannot carry.
      if (v <= 0 || v > (long long)INT32_MAX) {
        r.message = in.bareTexts ? "请输入正确的平仓价格" : "请输入正确的平仓价格!";
        return r;
      }
      r.price = v;
    }
    const long long q = KrOrderQuantity(in.quantityText.c_str());
    if (q <= 0) {
      r.message = in.bareTexts ? "请输入正确的委托数量" : "请输入正确的委托数量!";
      return r;
    }
    r.quantity = q;
  }
  // Reached only after the checks that apply have passed. Each refusal returns earlier, with its
  // message set.
  r.ok = true;
  return r;
}

// Both codes go through FieldText, so bytes after a NUL do not count, and the exchange must be
// equal as it stands, with no mapping between numberings. The first match wins; null means none.
const OptionSnap* ExactSnap(const OptionSnap* snaps, int count, const char* code16, int exchange) {
  if (!code16) return nullptr;
  const std::string code = FieldText(code16, 16);
  for (int i = 0; snaps && i < count; ++i)
    if (snaps[i].nExchange == exchange && FieldText(snaps[i].szCode, sizeof snaps[i].szCode) == code) return &snaps[i];
  return nullptr;
}

// ---- close orders ------------------------------------------------------------------------------------------

int CloseSide(char kind) { return kind == '0' ? 2 : kind == '1' || kind == '2' ? 1 : 0; }
char CloseCovered(char kind) { return kind == '2' ? '1' : '0'; }

void CloseRow(const HoldRow& pos, int priceType, int64_t price, int64_t quantity, CKROptionReqFun0200& out) {
  // Clears the entire request, account fields included, so FillOrderAccount has to run after this.
  // It also needs the nMarket set here to find the account.
  std::memset(&out, 0, sizeof out);
  std::memcpy(out.szContractCode, pos.szContractCode, sizeof out.szContractCode);
  out.szContractCode[sizeof out.szContractCode - 1] = 0;
  out.nMarket = pos.nMarket;
  out.nPriceType = priceType;
  const int64_t available = pos.llAvailable;
  // Never asks for more than the row has available: with 10 available and 15 requested, 10 goes
  // out.
  out.llQuantity = std::min(available, quantity);
  out.nTradeType = CloseSide(pos.cPositionSide);
  out.cCovered = CloseCovered(pos.cPositionSide);
  out.cOpenClose = '1';
  // Only price type 1 carries a price; the other types send 0 whatever was passed in.
  out.llPrice = priceType == 1 ? price : 0;
}

// Uses the first snapshot with the row's trade code and picks its price as CalcHoldRow picks the
// close price. The result is 0 both when no snapshot matches and when the matching one has no
// price.
int64_t CloseAllPrice(const HoldRow& pos, const OptionSnap* snaps, int count) {
  const std::string code = FieldText(pos.szTradeCode, sizeof pos.szTradeCode);
  for (int i = 0; snaps && i < count; ++i) {
    const OptionSnap& s = snaps[i];
    if (FieldText(s.szTradeCode, sizeof s.szTradeCode) != code) continue;
    int64_t p = CloseSide(pos.cPositionSide) == 2 ? Price(s.arrnSide1Price[0]) : Price(s.arrnSide2Price[0]);
    if (p == 0) p = Price(s.nLastPrice);
    if (p == 0) p = Price(s.nRefPrice);
    return p;
  }
  return 0;
}

int64_t CloseMaxPerOrder(const HoldRow& pos, int priceType, const CKROptionAnsFun0122* contracts, int contractCount,
                         const BasicInfo* basics, int basicCount) {
  // Types 1 and 9 are the limit types and read the limit maximum; all others read the market
  // maximum. The market decides which table is searched, and 0 means that no entry was found, not
  // that nothing may be ordered.
  const bool limit = priceType == 1 || priceType == 9;
  const std::string code = FieldText(pos.szTradeCode, sizeof pos.szTradeCode);
  if (pos.nMarket == 11) {
    for (int i = 0; contracts && i < contractCount; ++i)
      if (FieldText(contracts[i].szTradeCode, sizeof contracts[i].szTradeCode) == code)
        return limit ? contracts[i].llLimitMaxQty : contracts[i].llMarketMaxQty;
  } else if (pos.nMarket == 12) {
    for (int i = 0; basics && i < basicCount; ++i)
      if (FieldText(basics[i].szTradeCode, sizeof basics[i].szTradeCode) == code)
        return limit ? basics[i].iLimitOrderMaxQty : basics[i].iMarketOrderMaxQty;
  }
  return 0;
}

// ---- requests of several rows waiting for their answers ----------------------------------------------------

namespace {
// One template serves request and answer rows, so both build their keys in the same way and can be
// compared as strings. Rows alike in all three parts get equal keys.
template <class Row>
std::string OrderKey(const Row& row) {
  // Contract, side and quantity: what an answer row echoes of the row it answers.
  return FieldText(row.szContractCode, sizeof row.szContractCode) + '|' + std::to_string(row.nTradeType) + '|' +
         std::to_string((long long)row.llQuantity);
}
}  // namespace

std::string WaitedOrderKey(const CKROptionReqFun0200& row) { return OrderKey(row); }
std::string WaitedOrderKey(const CKROptionAnsFun0200& row) { return OrderKey(row); }

// Adds one line per row under a fixed heading; an empty list still returns the heading.
std::string UnknownOrdersText(const std::vector<CKROptionReqFun0200>& rows) {
  std::string text = "部分委托未收到应答,请查询当日委托:";
  for (const CKROptionReqFun0200& r : rows) {
    const char* side = r.nTradeType == 1 ? (r.cOpenClose == '1' ? "买入平仓" : "买入开仓")
                                         : (r.cOpenClose == '1' ? "卖出平仓" : "卖出开仓");
    char line[128];
    std::snprintf(line, sizeof line, "\n合约编码:%s %s 数量:%lld", FieldText(r.szContractCode, sizeof r.szContractCode).c_str(),
                  side, (long long)r.llQuantity);
    text += line;
  }
  return text;
}

std::string RefusedCloseText(const char* headText, size_t headSize, const CKROptionAnsFun0200* rows, int count) {
  std::string text = "平仓委托失败";
  std::string lines;
  for (int i = 0; rows != nullptr && i < count; ++i) {
    const std::string err = FieldText(rows[i].szErrText, sizeof rows[i].szErrText);
    // A row without an error text adds no line.
    if (err.empty()) continue;
    lines += "\n合约编码:" + FieldText(rows[i].szContractCode, sizeof rows[i].szContractCode) + " " + err;
  }
  // The rows' own reasons take precedence. The head text is used only when no row gave one, and
  // the bare sentence remains when that is empty too.
  if (!lines.empty()) return text + ":" + lines;
  const std::string why = headText != nullptr ? FieldText(headText, headSize) : std::string();
  return why.empty() ? text : text + ":" + why;
}

}  // namespace krhold
