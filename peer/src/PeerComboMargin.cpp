// Combination margin on the option account: the strategy table (140513), combine, split and the covered
// conversion (140509), the combination positions (140510) and the day's combination orders (140515).
// The broker checks each strategy's leg rules itself: which leg is a call or a put, right or obligation,
// how the exercise prices stand, and that the legs share underlying, exercise date and contract unit.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "PeerCore.h"
#include "TradeRecComboMargin.h"
#include "TradeRecComboStrategy.h"
#include "TradeRecOptionFee.h"

namespace {

// One strategy: its legs' call ('0') or put ('1') and side (0 right, 1 obligation), and how leg 1's
// exercise price stands to leg 2's (-1 lower, 0 equal, 1 higher).
struct Strategy {
  const char* code;
  const char* name;
  // With one leg, the second entries of callPut and side are unused, and relation is not checked.
  int legs;
  char callPut[2];
  char side[2];
  int relation;
};

// The two spreads of a kind differ just in relation: a bought call at 2.50 with a sold call at
// 2.60 fits CNSJC (-1), and with the strikes swapped it fits CXSJC (1). ServeStrategies sends the
// rows in this order. A new row also needs a look at ComboMargin, which picks its formula by code
// and gives 0 for a code it does not name.
const Strategy kStrategies[] = {
    {"CNSJC", "认购牛市价差策略", 2, {'0', '0'}, {0, 1}, -1},
    {"CXSJC", "认购熊市价差策略", 2, {'0', '0'}, {0, 1}, 1},
    {"PNSJC", "认沽牛市价差策略", 2, {'1', '1'}, {0, 1}, -1},
    {"PXSJC", "认沽熊市价差策略", 2, {'1', '1'}, {0, 1}, 1},
    {"KS", "跨市空头策略", 2, {'0', '1'}, {1, 1}, 0},
    {"KKS", "宽跨市空头策略", 2, {'0', '1'}, {1, 1}, 1},
    {"ZBD", "卖开转备兑策略", 1, {'0', 0}, {1, 0}, 0},
};

// The match is exact, and an unknown or empty code gives null. The result points into the constant
// table, so it stays valid without a copy.
const Strategy* FindStrategy(const std::string& code) {
  for (const auto& s : kStrategies)
    if (code == s.code) return &s;
  return nullptr;
}

std::string MarginField(const char* p, size_t n) {
  return std::string(p, strnlen(p, n));
}

// An exercise date of 0 means none is set, and the expiry date stands in for it.
int ExerciseDate(const PeerInstrument& s) {
  return s.exerciseDate ? s.exerciseDate : s.expireDate;
}

// The margin the peer holds for a combination, in yuan: a spread whose short leg is the dearer to meet
// holds the exercise price difference; a credit-free spread holds nothing; a short straddle or strangle
// holds the larger leg's premium plus 12% of the underlying's previous close, per contract.
double ComboMargin(const PeerBroker& b, const Strategy& st, const PeerInstrument& l1, const PeerInstrument& l2,
                   long long quantity) {
  // Prices are in 1/10000 yuan, so the division is done once here. For 2 contracts of 10000 units
  // this is 2.0, and a strike difference of 1000 (0.10 yuan) becomes 2000 yuan.
  const double units = static_cast<double>(l1.unit) / 10000.0 * static_cast<double>(quantity);
  const std::string code = st.code;
  // Execute has already checked how the strikes stand, so this difference and the next one are
  // positive: leg 1 is the higher here and the lower for PNSJC.
  if (code == "CXSJC") return static_cast<double>(l1.strike - l2.strike) * units;
  if (code == "PNSJC") return static_cast<double>(l2.strike - l1.strike) * units;
  if (code == "KS" || code == "KKS") {
    const PeerInstrument* u = b.market.Find(l1.underlying);
    // An underlying the market does not know adds nothing. Otherwise, with a close of 25000 the
    // share is 3000; with a dearer leg at 800, one contract of 10000 units holds 3800 yuan.
    const double under = u ? static_cast<double>(u->prevClose) * 12 / 100 : 0;
    return (static_cast<double>(std::max(l1.prevClose, l2.prevClose)) + under) * units;
  }
  return 0;
}

void ServeStrategies(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0513 req;
  if (!q.Read(req, a)) return;
  std::lock_guard<std::mutex> lock(c.broker.mx);
  // The table is the same for each account, but the request must still name a valid option
  // account.
  if (!PeerServiceAccount(c, q, KR_PEER_OPTION, a)) return;
  for (const auto& s : kStrategies) {
    CKROptionAnsFun0513 r;
    std::memset(&r, 0, sizeof r);
    PeerCopyText(r.szText1, sizeof r.szText1, "0");
    PeerCopyText(r.szStrategyCode, sizeof r.szStrategyCode, s.code);
    PeerCopyText(r.szText2, sizeof r.szText2, s.name);
    r.nNumber1 = s.legs;
    r.cChar1 = '1';
    r.nMinLegs = s.legs;
    PeerAddRow(a, 0, r);
  }
}

// Carries out one combination order on the books; null when done, else the reason (nothing changed).
const char* Execute(KR_PeerCore& c, PeerAccount& acc, const CKROptionReqFun0509& req, PeerComboOrder& o) {
  // Each path makes all its checks before its first write to the books, which is what lets a
  // refusal leave them untouched. Keep new checks above the writes. The caller must hold the
  // broker's lock.
  PeerBroker& b = c.broker;
  PeerAccountServices& sv = c.services.Of(acc.id);
  const long long qty = o.quantity;
  if (o.kind != 'H' && o.kind != 'F') return "委托类别不存在";
  if (qty <= 0) return "委托数量必须大于0";
  // A split is driven by the combination's id alone: strategy, market and legs come from the held
  // combination, not from the request.
  if (o.kind == 'F') {
    const std::string id = MarginField(req.szCombinationId, sizeof req.szCombinationId);
    // An empty id is never matched, so a split without one is refused.
    auto it = std::find_if(sv.combos.begin(), sv.combos.end(),
                           [&](const PeerComboPosition& p) { return !id.empty() && p.id == id; });
    if (it == sv.combos.end()) return "组合编码不存在";
    if (it->quantity < qty) return "组合持仓数量不足";
    // Gives back the availability that combining took from each leg. The totals were never
    // reduced, so they are not touched, and a leg whose position is gone is skipped.
    for (int k = 0; k < it->legCount; ++k) {
      PeerPosition* p = b.Position(acc, it->legs[k], it->sides[k] ? '1' : '0', false);
      if (p) p->available += qty;
    }
    // Copied into the order so that the answer and the day's order list show what was split. This
    // has to come before the erase below, which ends the life of the combination.
    o.strategy = it->strategy;
    o.market = it->market;
    for (int k = 0; k < 4; ++k) {
      o.legs[k] = it->legs[k];
      o.sides[k] = it->sides[k];
    }
    // The margin shrinks in proportion and is worked out from the quantity before the split: 900
    // yuan on 3 combinations, less 1, leaves 600. A full split sets it to 0.
    it->margin = it->quantity > qty ? it->margin * static_cast<double>(it->quantity - qty) / it->quantity : 0;
    it->quantity -= qty;
    if (it->quantity == 0) sv.combos.erase(it);
    return nullptr;
  }
  const Strategy* st = FindStrategy(o.strategy);
  if (!st) return "组合策略代码不存在";
  const bool covered = o.covered == '1';
  // The covered flag and strategy ZBD must come together; either one without the other is refused,
  // each with its own text.
  if (covered != (std::string(st->code) == "ZBD")) return covered ? "转备兑须用卖开转备兑策略" : "卖开转备兑须按转备兑委托";
  // Counts the filled legs from the front, and the loop after it refuses a gap: legs 1 and 3
  // filled give a count of 1, then leg 3 is found.
  int legCount = 0;
  while (legCount < 4 && !o.legs[legCount].empty()) ++legCount;
  for (int k = legCount; k < 4; ++k)
    if (!o.legs[k].empty()) return "合约腿不连续";
  // As strategies have one or two legs, this also keeps the count within the two-element arrays
  // below; no leg at all is refused here too.
  if (legCount != st->legs) return "合约腿数与策略不符";
  const PeerInstrument* leg[2] = {nullptr, nullptr};
  PeerPosition* pos[2] = {nullptr, nullptr};
  for (int k = 0; k < legCount; ++k) {
    leg[k] = b.market.Find(o.legs[k]);
    if (!leg[k] || leg[k]->kind != KR_INSTR_OPTION) return "合约代码不存在";
    if (leg[k]->callPut != st->callPut[k] || o.sides[k] != st->side[k]) return "合约与组合策略不符";
    // The leg must be held on the side the strategy asks for: side 1 looks for the short position,
    // side 0 for the long one. Nothing is created by the lookup.
    pos[k] = b.Position(acc, o.legs[k], o.sides[k] ? '1' : '0', false);
    if (!pos[k] || pos[k]->total <= 0) return "合约腿无对应持仓";
    // Contracts tied up in an earlier combination have already left the available quantity, so
    // they cannot be used twice.
    if (pos[k]->available < qty) return "合约腿可用数量不足";
  }
  if (legCount == 2) {
    if (o.legs[0] == o.legs[1]) return "合约与组合策略不符";
    if (leg[0]->underlying != leg[1]->underlying) return "合约标的不一致";
    if (ExerciseDate(*leg[0]) != ExerciseDate(*leg[1])) return "合约到期日不一致";
    if (leg[0]->unit != leg[1]->unit) return "合约单位不一致";
    // The strikes are reduced to -1, 0 or 1 to compare with the table: 2.60 against 2.50 gives 1,
    // which fits CXSJC and KKS but neither CNSJC nor KS.
    const int rel = leg[0]->strike < leg[1]->strike ? -1 : leg[0]->strike > leg[1]->strike ? 1 : 0;
    if (rel != st->relation) return "行权价关系与组合策略不符";
  }
  // From here the contract's market replaces the one the request named; an order refused earlier
  // keeps the requested one.
  o.market = leg[0]->market;
  // The conversion changes positions and returns without recording a combination, so 140510 does
  // not list it. ZBD, the one strategy with a single leg, always takes this path, and the code
  // after it can therefore rely on a second leg.
  if (covered) {
    // The shares that cover the contracts lie in the linked stock part, a separate account in the
    // broker. When that account or the position is not found, the order is refused as short of
    // shares.
    PeerAccount* part = b.Find(acc.stockPart);
    PeerPosition* u = part ? b.Position(*part, leg[0]->underlying, '0', false) : nullptr;
    // Contracts become shares through the contract unit: 2 contracts of 10000 need 20000 available
    // shares, which then move to frozen.
    const long long units = qty * leg[0]->unit;
    if (!u || u->available < units) return "备兑标的证券不足";
    u->available -= units;
    u->frozen += units;
    PeerPosition* shortPos = pos[0];
    // The converted contracts free their share of the short position's margin, taken before its
    // total is reduced: 6000 yuan on 3 contracts frees 2000 for 1. The same sum leaves the
    // account's margin and returns to its available funds.
    const double released = shortPos->total > 0 ? shortPos->margin * static_cast<double>(qty) / shortPos->total : 0;
    shortPos->margin -= released;
    acc.margin -= released;
    acc.available += released;
    shortPos->total -= qty;
    shortPos->available -= qty;
    PeerPosition* cov = b.Position(acc, o.legs[0], '2', true);
    cov->total += qty;
    cov->available += qty;
    cov->costPrice = shortPos->costPrice;
    cov->avgCost = shortPos->avgCost;
    return nullptr;
  }
  // The legs stay in the positions' totals and just stop being available, which a split undoes.
  for (int k = 0; k < legCount; ++k) pos[k]->available -= qty;
  PeerComboPosition p;
  char id[40];
  // The counter belongs to the services and not to one account, so accounts do not share ids; 7
  // gives ZH00000007. A later split names the combination by this text.
  std::snprintf(id, sizeof id, "ZH%08d", c.services.nextCombo++);
  p.id = id;
  p.strategy = st->code;
  p.market = o.market;
  p.legCount = legCount;
  for (int k = 0; k < 4; ++k) {
    p.legs[k] = o.legs[k];
    p.sides[k] = o.sides[k];
  }
  p.quantity = qty;
  // Fixed with the prices of this moment; a partial split later scales this figure and does not
  // price it again.
  p.margin = ComboMargin(b, *st, *leg[0], *leg[1], qty);
  p.expireDate = std::min(ExerciseDate(*leg[0]), ExerciseDate(*leg[1]));
  sv.combos.push_back(p);
  return nullptr;
}

void ServeComboOrder(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0509 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  PeerComboOrder o;
  char number[40];
  // The number is taken before the order is checked, so a refused order uses one up as well.
  std::snprintf(number, sizeof number, "ZW%08d", c.services.nextComboOrder++);
  o.tradeNo = number;
  o.strategy = MarginField(req.szStrategyCode, sizeof req.szStrategyCode);
  o.market = req.nMarket;
  o.kind = req.cDirection;
  o.covered = req.cCoveredConversion == '1' ? '1' : '0';
  for (int k = 0; k < 4; ++k) {
    o.legs[k] = MarginField(req.szLegContract[k], sizeof req.szLegContract[k]);
    // A side counts as obligation when sent as the byte 1 or the character '1'; other values mean
    // right.
    o.sides[k] = req.cLegSide[k] == 1 || req.cLegSide[k] == '1' ? 1 : 0;
  }
  o.quantity = req.llOrderQty;
  o.date = b.Today();
  o.time = b.NowHms();
  // Execute also fills in market, strategy and legs, so the order is stored after it returns.
  // Refused orders are stored too: an empty reason is the mark of success that 140515 reads.
  const char* refusal = Execute(c, *acc, req, o);
  if (refusal) o.reason = refusal;
  c.services.Of(acc->id).comboOrders.push_back(o);

  CKROptionAnsFun0509 r;
  std::memset(&r, 0, sizeof r);
  // A refusal shows twice, in this row and, after the row is added, in the answer's head. The row
  // still repeats the order's details.
  if (refusal) {
    r.nNumber1 = KR_PEER_ERR_REFUSED;
    PeerCopyText(r.szErrorText, sizeof r.szErrorText, refusal);
  }
  PeerCopyText(r.szText1, sizeof r.szText1, o.tradeNo.c_str());
  r.nNumber2 = o.market;
  PeerCopyText(r.szText9, sizeof r.szText9, o.strategy.c_str());
  r.cDirection = o.kind;
  r.cChar1 = '0';
  r.cCoveredConversion = o.covered;
  for (int k = 0; k < 4; ++k) PeerCopyText(r.szLegContract[k], sizeof r.szLegContract[k], o.legs[k].c_str());
  r.llQuantity1 = o.quantity;
  PeerCopyText(r.szText11, sizeof r.szText11, MarginField(req.szCombinationId, sizeof req.szCombinationId).c_str());
  PeerAddRow(a, 0, r);
  if (refusal) PeerRefuse(a, refusal);
}

void ServeComboPositions(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0510 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  const int today = b.Today();
  for (const auto& p : c.services.Of(acc->id).combos) {
    CKROptionAnsFun0510 r;
    std::memset(&r, 0, sizeof r);
    PeerBroker::AccountTexts(*acc, r.szText1, r.szText2, r.szText3);
    r.nMarket = p.market;
    PeerCopyText(r.szCode, sizeof r.szCode, b.HolderOf(*acc, p.market).c_str());
    PeerCopyText(r.szCombinationId, sizeof r.szCombinationId, p.id.c_str());
    PeerCopyText(r.szStrategyCode, sizeof r.szStrategyCode, p.strategy.c_str());
    for (int k = 0; k < 4; ++k) {
      PeerCopyText(r.szLegContract[k], sizeof r.szLegContract[k], p.legs[k].c_str());
      r.cLegSide[k] = p.sides[k];
      // Legs beyond the strategy's count keep quantity 0 from the memset; each used leg holds the
      // whole combination quantity.
      if (k < p.legCount) r.llLegQty[k] = p.quantity;
    }
    r.dMargin = p.margin;
    // A date already past would give a negative count, which is shown as 0.
    r.nDaysToAutoSplit = std::max(0, PeerDaysBetween(today, p.expireDate));
    r.cChar1 = '0';
    r.llPositionQty = p.quantity;
    PeerAddRow(a, 0, r);
  }
}

void ServeComboOrders(KR_PeerCore& c, const PeerTradeRequest& q, TradeAnswer& a) {
  CKROptionReqFun0515 req;
  if (!q.Read(req, a)) return;
  PeerBroker& b = c.broker;
  std::lock_guard<std::mutex> lock(b.mx);
  PeerAccount* acc = PeerServiceAccount(c, q, KR_PEER_OPTION, a);
  if (!acc) return;
  // Rows come in the order the requests were carried out, with refused ones among them.
  for (const auto& o : c.services.Of(acc->id).comboOrders) {
    CKROptionAnsFun0515 r;
    std::memset(&r, 0, sizeof r);
    PeerBroker::AccountTexts(*acc, r.szText1, r.szText2, r.szText3);
    r.nNumber1 = o.market;
    PeerCopyText(r.szText5, sizeof r.szText5, b.HolderOf(*acc, o.market).c_str());
    PeerCopyText(r.szStrategyCode, sizeof r.szStrategyCode, o.strategy.c_str());
    // The quantity done is all or nothing: a refused order for 5 shows 0 here and 5 in llOrderQty,
    // with status '3' instead of '2'.
    r.llQuantity1 = o.reason.empty() ? o.quantity : 0;
    r.cDirection = o.kind;
    r.cChar3 = o.covered;
    r.cChar4 = o.reason.empty() ? '2' : '3';
    PeerCopyText(r.szTransactionNo, sizeof r.szTransactionNo, o.tradeNo.c_str());
    for (int k = 0; k < 4; ++k) {
      PeerCopyText(r.legs[k].szContractCode, sizeof r.legs[k].szContractCode, o.legs[k].c_str());
      // An unused leg is not looked up, and a refused order may name a contract the market does
      // not know; in both cases the trading code and name stay empty.
      if (const PeerInstrument* s = o.legs[k].empty() ? nullptr : b.market.Find(o.legs[k])) {
        PeerCopyText(r.legs[k].szText, sizeof r.legs[k].szText, s->tradeCode.c_str());
        PeerCopyText(r.legs[k].szShortName, sizeof r.legs[k].szShortName, s->name.c_str());
      }
      r.cLegSide[k] = o.sides[k];
    }
    r.nOrderDate = o.date;
    r.nOrderTime = o.time;
    r.llOrderQty = o.quantity;
    PeerCopyText(r.szRejectReason, sizeof r.szRejectReason, o.reason.c_str());
    PeerAddRow(a, 0, r);
  }
}

// Ties the four combination functions to their handlers on the trade connection type.
const KR_PeerHandlerEntry kCombo[] = {
    {140509, KR_PEER_ON_TRADE, &ServeComboOrder},
    {140510, KR_PEER_ON_TRADE, &ServeComboPositions},
    {140513, KR_PEER_ON_TRADE, &ServeStrategies},
    {140515, KR_PEER_ON_TRADE, &ServeComboOrders},
};
// Hands over the table during static initialisation, so it has to follow the table's definition.
const KR_PeerHandlerRegistrar kComboReg(kCombo);

}  // namespace
