// The builder's order roads: one-click checks, order rows, triggered batches and answers.
#include "KrComboOrderRules.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KrOrderBoxRules.h"
#include "KrQueryCancelCore.h"
#include "KrQueryGridCore.h"
#include "KrQueryKitCore.h"
#include "KrErrorLine.h"

namespace krbuilder {

namespace {

bool SameTradeField(const char* a, const char* b, size_t n) {
  return a && b && std::strncmp(a, b, n) == 0;
}

// Unlike CopyText in the leg list, this always leaves a terminator: a source that fills all n
// bytes loses its last one. A null source gives an empty field.
void CopyLegText(char* dst, size_t n, const char* src, size_t srcMax) {
  std::memset(dst, 0, n);
  if (!src) return;
  const size_t len = strnlen(src, srcMax < n ? srcMax : n);
  std::memcpy(dst, src, len < n ? len : n - 1);
}

std::string LegField(const char* p, size_t n) { return krquery::FieldText(p, n); }

// "合约编码:%s\n合约名称:%s\n" + reason.
std::string LegBoxText(const KR_struLegGridRow& r, const char* reason) {
  return "合约编码:" + LegField(r.szContractCode, sizeof r.szContractCode) + "\n合约名称:" +
         LegField(r.szName, sizeof r.szName) + "\n" + reason;
}

std::string OrderFailLine(const char* function, int line, const std::string& text) {
  return KrErrorLine(function, line, text);
}

// A code counts as a market price type exactly when the price type table has a name for it.
bool IsLegMarketPriceType(int code) { return krquery::BuilderPriceTypeName(code) != nullptr; }

// The price of a price text of price modes 0 and 2 at the contract's decimals, exactly as shown; 0 when it is
// no price (more decimals than the contract's are refused, never cut or rounded to another price).
int64_t LegLimitPriceOf(const std::string& text, int decimals) {
  const long long v = KrOrderPrice(text.c_str(), decimals);
  // The upper bound is one billion yuan in units of 1/10000; a price at or beyond it is refused
  // like a text that is no price.
  return v > 0 && v < 1000000000LL * 10000 ? v : 0;
}

const char kOneClickFunction[] = "CKR_SelfHelpStrategy::OnBnClickedButtonOrder";
const char kPrepareRowFunction[] = "CKR_SelfHelpStrategy::PrepareData0200Single";
const char kMonitoredFunction[] = "CKR_SelfHelpStrategy::OrderMonitoredLegs";

}  // namespace

const char kMonitorNotSent[] = "自动监控已触发,委托未发出:";
const char kSendFailed[] = "发送委托失败!";

// Gives 0 for an unknown contract as well, because without its basic information the allowed
// decimals are not known.
int64_t LegPriceOf(const std::string& text, const OrderMarketData& md, const char* tradeCode24) {
  const KRMD_struOptionBasicInfo* basic = FindOptionBasicInfo(md, tradeCode24);
  return basic ? LegLimitPriceOf(text, KrPriceDecimals(basic->szUnderlyingType)) : 0;
}

const CKRDCM_struOptionMarketCode* FindCodeRow(const OrderMarketData& md, const char* tradeCode24) {
  // An empty code is turned away first; otherwise it would match a table row whose own code is
  // empty.
  if (!tradeCode24 || !tradeCode24[0]) return nullptr;
  for (int i = 0; md.codes && i < md.codeCount; ++i)
    if (SameTradeField(md.codes[i].szTradeCode, tradeCode24, sizeof md.codes[i].szTradeCode)) return &md.codes[i];
  return nullptr;
}

const KRMD_struOptionBasicInfo* FindOptionBasicInfo(const OrderMarketData& md, const char* tradeCode24) {
  if (!tradeCode24 || !tradeCode24[0]) return nullptr;
  for (int i = 0; md.basics && i < md.basicCount; ++i)
    if (SameTradeField(md.basics[i].szTradeCode, tradeCode24, sizeof md.basics[i].szTradeCode)) return &md.basics[i];
  return nullptr;
}

// Reads the whole box or nothing: spaces around the digits are allowed, while "1 2", "+5" or "1.5"
// give 0. Since 0 also stands for a typed zero, callers need just one test, copies < 1.
int64_t CopiesOf(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return 0;
  int64_t v = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    // At most nine digits, leading zeros included, so the value stays far from overflow.
    if (digits >= 9) return 0;  // far beyond any copies box
    v = v * 10 + (text[i] - '0');
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (digits == 0 || i != text.size()) return 0;
  return v >= 1 ? v : 0;
}

int FindShareholder(const OrderAccount& account, int tradeMarket) {
  if (!account.holders || account.holderCount <= 0) return -1;
  return KrFindShareholderRow(account.holders, account.holderCount, tradeMarket);
}

// Fills one order row from zero. Any result but kPrepared leaves the row incomplete, without a
// market or without account data, and it must not be sent.
PrepareResult PrepareLegOrderRow(int mdMarket, const char* contract16, int side, int priceType, int64_t quantity,
                                 int64_t price, const OrderAccount& account, const char* reference,
                                 CKROptionReqFun0200& out) {
  std::memset(&out, 0, sizeof out);
  // Translates the market data's market number into the trading one; a negative result means there
  // is no trading market for it.
  const int market = KrMarketToTradeMarket(mdMarket);
  if (market < 0) return kPrepareNoMarket;
  CopyLegText(out.szContractCode, sizeof out.szContractCode, contract16, 16);
  out.nMarket = market;
  out.nTradeType = side;
  out.cOpenClose = '0';
  out.cCovered = '0';
  out.nPriceType = priceType;
  out.llQuantity = quantity;
  out.llPrice = price;
  if (!krquery::FillOrderAccount(out, account.login220, account.holders, account.holderCount, reference))
    return kPrepareNoHolder;
  return kPrepared;
}

// Checks the legs in order and builds a confirmation row and an order row for each. It is all or
// nothing: the first refusal names its leg, clears both lists and ends the check, so no part of a
// combination can go out alone. On success confirm[i] and rows[i] belong to legs[i].
LegCheckResult CheckLegsForOrder(const std::vector<LegOrderInput>& legs, const std::string& copiesText,
                                 const OrderMarketData& md, const OrderAccount& account, const LegRiskCheck& risk,
                                 const OrderReferenceMaker& makeRef) {
  LegCheckResult res;
  if (legs.empty()) {
    res.box = "请选择合约进行交易";
    res.icon = kBoxWarning;
    return res;
  }
  const int64_t copies = CopiesOf(copiesText);
  if (copies < 1) {
    res.box = "请输入正确的份数";
    res.icon = kBoxError;
    return res;
  }
  res.confirm.assign(legs.size(), KR_struLegConfirm{});
  res.rows.assign(legs.size(), CKROptionReqFun0200{});
  for (size_t i = 0; i < legs.size(); ++i) {
    const KR_struLegGridRow& g = legs[i].row;
    // Clears confirm and rows, so references into them, such as c below, are dead after this call.
    auto refuse = [&](const char* reason) {
      res.failedLeg = static_cast<int>(i);
      res.box = LegBoxText(g, reason);
      res.icon = kBoxError;
      res.confirm.clear();
      res.rows.clear();
      return res;
    };
    // Dividing first keeps the product below from overflowing: with 3 copies a leg may hold at
    // most INT64_MAX / 3. The copies are known to be at least 1 here, so the division is defined.
    if (g.nQuantity < 1 || g.nQuantity > INT64_MAX / copies) return refuse("委托数量不合法");
    const int64_t quantity = copies * g.nQuantity;
    int priceType = 1;
    int64_t price = 0;
    // Modes 0 and 2 are limit orders with price type 1 and need a price. Mode 1 takes the leg's
    // market price type and keeps the price at 0, which the confirmation shows as "-".
    const bool limit = g.nPriceMode == 0 || g.nPriceMode == 2;
    // The decimals of the contract's own kind; a leg without basic information is refused below.
    const KRMD_struOptionBasicInfo* known = FindOptionBasicInfo(md, g.szTradeCode);
    const int decimals = known ? KrPriceDecimals(known->szUnderlyingType) : 4;
    if (limit) {
      price = LegLimitPriceOf(legs[i].priceText, decimals);
      if (price <= 0) return refuse("委托价格不合法");
    } else if (g.nPriceMode == 1 && IsLegMarketPriceType(legs[i].marketPriceType)) {
      priceType = legs[i].marketPriceType;
    } else {
      return refuse("委托价格方式不支持");
    }
    KR_struLegConfirm& c = res.confirm[i];
    CopyLegText(c.szCode, sizeof c.szCode, g.szContractCode, sizeof g.szContractCode);
    CopyLegText(c.szName, sizeof c.szName, g.szName, sizeof g.szName);
    CopyLegText(c.szTradeCode, sizeof c.szTradeCode, g.szTradeCode, sizeof g.szTradeCode);
    c.nQuantity = quantity;
    c.nPriceType = priceType;
    c.nPrice = price;
    // The grid counts sides from 0 (buy 0, sell 1), orders from 1 (buy 1, sell 2). Other values
    // pass through unchanged for the test below to judge.
    c.nSide = g.nSide == 0 ? 1 : g.nSide == 1 ? 2 : g.nSide;
    if (c.nSide != 1 && c.nSide != 2) return refuse("买卖方向不支持");
    const CKRDCM_struOptionMarketCode* code = FindCodeRow(md, g.szTradeCode);
    if (!code || code->nMarket == -1 || KrMarketToTradeMarket(code->nMarket) < 0)
      return refuse("在代码表中找不到该合约的市场类型！");
    c.nExchange = code->nMarket;
    const KRMD_struOptionBasicInfo* basic = FindOptionBasicInfo(md, g.szTradeCode);
    if (!basic) return refuse("选择的合约已获取到的期权基本信息不符,禁止下单");
    c.nUnit = basic->iContractUnit;
    if (risk) {
      // The risk check is optional and answers with a reason; an empty text lets the leg pass.
      const std::string text = risk(*basic, quantity, c.nSide, c.nUnit);
      if (!text.empty()) return refuse(text.c_str());
    }
    // The reference is made after the leg's other checks, so a leg refused by one of them uses
    // none up.
    const std::string ref = makeRef ? makeRef() : std::string();
    const PrepareResult p = PrepareLegOrderRow(code->nMarket, g.szContractCode, c.nSide, priceType, quantity, price,
                                               account, ref.c_str(), res.rows[i]);
    if (p != kPrepared) {
      char text[64];
      std::snprintf(text, sizeof text, "获取操作股东失败![%d]", KrMarketToTradeMarket(code->nMarket));
      std::vector<std::string> logs = {OrderFailLine(kPrepareRowFunction, __LINE__, text),
                                       OrderFailLine(kOneClickFunction, __LINE__, "封装数据过程中失败!")};
      // Called for its effect on res; the copy it returns is dropped because the log lines still
      // have to be added before returning.
      refuse("获取股东信息失败,禁止委托下单");
      res.logs = logs;
      return res;
    }
  }
  res.ok = true;
  return res;
}

// Maps the setting's position to its offset, the sign giving the direction: 3 gives 5, -4 gives
// -10. Settings outside -5..5 mean no offset.
int GetPriceOffsetTicks(int setting) {
  static const int kTicks[6] = {0, 1, 2, 5, 10, 20};
  if (setting >= 0 && setting <= 5) return kTicks[setting];
  if (setting < 0 && setting >= -5) return -kTicks[-setting];
  return 0;
}

// Picks a base price by basis, then adds the offset. Whenever that gives no usable price the
// result is the reference price without an offset, which may itself be 0, so the caller still has
// to test it.
int64_t GetMonitorOrderPrice(int basis, int ticks, const KRMD_struOptionSnapshot& snap,
                             const KRMD_struOptionBasicInfo* basic) {
  const int64_t settle = snap.nRefPrice;
  int64_t base = 0;
  int64_t offset = ticks;
  if (basis == 0 || basis == 1) {
    const uint32_t limit = !basic ? 0 : basis == 0 ? basic->nHighLimitPrice : basic->nLowLimitPrice;
    // Without basic information or with a limit of 0, price choice 1002 stands in for the limit.
    base = limit > 0 ? static_cast<int64_t>(limit) : krquery::PriceChoice(snap, 1002, nullptr, 0);
    // An offset pointing back inside the limits is kept: basis 0 with -5 gives the upper limit
    // minus 5.
    if ((basis == 0 && ticks > 0) || (basis == 1 && ticks < 0)) offset = 0;  // never beyond the limit
  } else if (basis == 2) {
    base = krquery::PriceChoice(snap, 1002, nullptr, 0);
  } else if (basis >= 3 && basis <= 7) {
    // Basis 3 becomes choice 4 and basis 7 becomes choice 0.
    base = krquery::PriceChoice(snap, 7 - basis, nullptr, 0);  // ask 5..ask 1 are choices 4..0
  } else if (basis >= 8 && basis <= 12) {
    base = krquery::PriceChoice(snap, basis + 2, nullptr, 0);  // bid 1..bid 5 are choices 10..14
  } else {
    return settle;
  }
  // A quote without any price gives none: an offset alone is no price.
  if (base <= 0) return settle;
  const int64_t price = base + offset;
  // A negative offset can eat up a small price: 10 with -20 gives -10, so the reference price is
  // used.
  return price > 0 ? price : settle;
}

// Builds the batch for a triggered monitor. The grid's price modes and price texts are not read:
// each row is a limit order (price type 1) priced from its leg's snapshot by GetMonitorOrderPrice.
// As in CheckLegsForOrder one refused leg drops the whole batch, but here the reason goes into
// both the box and the log.
MonitoredOrderPlan PlanMonitoredOrder(const std::vector<LegOrderInput>& legs, const std::string& copiesText,
                                      const std::vector<const KRMD_struOptionSnapshot*>& snapshots, int basis,
                                      int offsetSetting, const OrderMarketData& md, const OrderAccount& account,
                                      const OrderReferenceMaker& makeRef) {
  MonitoredOrderPlan plan;
  if (legs.empty()) {
    plan.box = std::string(kMonitorNotSent) + "没有可委托的合约";
    plan.log = OrderFailLine(kMonitoredFunction, __LINE__, "没有可委托的合约");
    return plan;
  }
  const int64_t copies = CopiesOf(copiesText);
  const int ticks = GetPriceOffsetTicks(offsetSetting);
  for (size_t i = 0; i < legs.size(); ++i) {
    const KR_struLegGridRow& g = legs[i].row;
    auto refuse = [&](const std::string& reason) {
      plan.failedLeg = static_cast<int>(i);
      plan.box = std::string(kMonitorNotSent) + "\n" + LegBoxText(g, reason.c_str());
      plan.log = OrderFailLine(kMonitoredFunction, __LINE__,
                          "自动监控触发未委托:合约[" + LegField(g.szContractCode, sizeof g.szContractCode) + "] " + reason);
      // Rows of earlier legs were already collected and have to go with the refused one.
      plan.rows.clear();
      return plan;
    };
    // Tested inside the loop so that the message can name a leg, and before the division by copies
    // on the next line.
    if (copies < 1) return refuse("份数不正确");
    if (g.nQuantity < 1 || g.nQuantity > INT64_MAX / copies) return refuse("委托数量不合法");
    const CKRDCM_struOptionMarketCode* code = FindCodeRow(md, g.szTradeCode);
    if (!code || code->nMarket == -1 || KrMarketToTradeMarket(code->nMarket) < 0)
      return refuse("在代码表中找不到该合约的市场类型");
    const KRMD_struOptionSnapshot* snap = i < snapshots.size() ? snapshots[i] : nullptr;
    // A leg beyond the snapshot list or with a null snapshot gets price 0 and is refused below.
    const int64_t price = snap ? GetMonitorOrderPrice(basis, ticks, *snap, FindOptionBasicInfo(md, g.szTradeCode)) : 0;
    if (price <= 0) return refuse("没有可用的委托价格");
    const int side = g.nSide == 0 ? 1 : g.nSide == 1 ? 2 : g.nSide;
    if (side != 1 && side != 2) return refuse("买卖方向不支持");
    const std::string ref = makeRef ? makeRef() : std::string();
    CKROptionReqFun0200 row;
    if (PrepareLegOrderRow(code->nMarket, g.szContractCode, side, 1, copies * g.nQuantity, price, account, ref.c_str(),
                           row) != kPrepared)
      return refuse("获取股东信息失败");
    plan.rows.push_back(row);
  }
  plan.ok = true;
  return plan;
}

// Finds the name and decimals for an order row, which carries the contract code but no trade code:
// the trading market is turned back into the market data's, the code table then gives the trade
// code, and that leads to the basic information. Either output may be null, and both stay
// untouched when a step fails.
bool OrderLineFacts(const CKROptionReqFun0200& row, const OrderMarketData& md, std::string* name, int* decimals) {
  const int market = krquery::MarketTypeOf(row.nMarket);
  if (market < 0) return false;
  const CKRDCM_struOptionMarketCode* code = krquery::FindOptionCode(md.codes, md.codeCount, row.szContractCode, market);
  if (!code) return false;
  const KRMD_struOptionBasicInfo* basic = FindOptionBasicInfo(md, code->szTradeCode);
  if (!basic) return false;
  if (name) *name = LegField(basic->szContractName, sizeof basic->szContractName);
  if (decimals) *decimals = KrPriceDecimals(basic->szUnderlyingType);
  return true;
}

std::string SuccessTipText(const CKROptionAnsFun0200& row) {
  return "下单成功,返回合同号[" + LegField(row.szOrderNo, sizeof row.szOrderNo) + "]";
}

// Uses the answer's own error text and falls back to the result number when that is empty. A price
// type without a known name leaves its line blank.
std::string FailureBoxText(const CKROptionAnsFun0200& row) {
  std::string error = LegField(row.szErrText, sizeof row.szErrText);
  if (error.empty()) error = "错误代码[" + std::to_string(row.nResult) + "]";
  const char* market = krquery::BuilderPriceTypeName(row.nPriceType);
  const char* typeName = row.nPriceType == 1 ? "限价" : market ? market : "";
  std::string text = "\r\n委托失败:" + error + "\r\n价格类型:" + typeName + "\r\n交易方式:" +
                     krquery::DirectionText(row.nTradeType, row.cOpenClose, row.cCovered) + "\r\n合约编码:" +
                     LegField(row.szContractCode, sizeof row.szContractCode) + "\r\n委托数量:" +
                     std::to_string(static_cast<long long>(row.llQuantity));
  // Only limit orders have a price line; prices are in 1/10000 yuan, so 1234 is shown as 0.1234.
  if (row.nPriceType == 1) {
    char price[64];
    std::snprintf(price, sizeof price, "\r\n委托价格:%.4f元\n", static_cast<double>(row.llPrice) / 10000.0);
    text += price;
  } else {
    text += "\r\n";
  }
  return text + "-------------------------------\n";
}

// Decides the sound and the boxes for an answer without showing anything itself. The sound follows
// the head result alone, the boxes follow the rows.
AnswerPlan PlanOrderAnswer(int headResult, const CKROptionAnsFun0200* rows, int count, bool successTip,
                           const char* headText) {
  AnswerPlan plan;
  plan.sound = headResult == 0 ? krquery::kSoundOrderSent : krquery::kSoundOrderFailed;
  // A failed head without rows has no order to describe, so one box carries the head's text, read
  // up to 128 bytes, or its number when the text is empty.
  if (headResult != 0 && (!rows || count <= 0)) {
    const std::string text = headText ? LegField(headText, 128) : std::string();
    plan.boxes.push_back({"委托失败:" + (text.empty() ? "错误代码[" + std::to_string(headResult) + "]" : text), "委托失败",
                          true});
    return plan;
  }
  // Failed rows each get a box regardless of successTip; accepted rows stay silent unless it is
  // set. Null rows under a good head give a sound and no box.
  for (int i = 0; rows && i < count; ++i) {
    if (rows[i].nResult != 0)
      plan.boxes.push_back({FailureBoxText(rows[i]), "委托失败", true});
    else if (successTip)
      plan.boxes.push_back({SuccessTipText(rows[i]), "提示", false});
  }
  return plan;
}

}  // namespace krbuilder
