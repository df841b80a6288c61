// The combination-margin window's order road without windows.
#include "KrComboMarginOrder.h"

#include "KrOrderBoxRules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KrComboMarginCore.h"
#include "KrQueryKitCore.h"

namespace krcombo {

// Turns what was entered in the order box into a 140509 row, and the answers into status texts,
// colours and follow-ups. ReadOrderInput packs the legs first; a combine or covered row then goes
// through BuildCombineLegs, a split through CheckSplitLegs, a look-up with SplitKinds and
// ApplySplitPosition, and FillAccountFields and FinishOrderRow supply the rest. A check that stops
// may leave the row partly written, so it is fit to send after kOrderGo alone. No state is kept
// here; held positions come in through the caller's finder.
const char kNoQuantityText[] = "请填写委托数量!";
const char kSendFailedText[] = "组合保证金委托发送失败!";

namespace {

std::string FieldText(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// Copies a text into a field, cut so that the field keeps a terminating zero.
void PutText(char* field, size_t size, const std::string& text) {
  // Zeroing the whole field supplies the end zero and leaves no bytes of an earlier text behind; a
  // 16-byte text in a 16-byte field loses its last byte.
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}

const CKROptionAnsFun0513* TableRow(const CKROptionAnsFun0513* table, int count, int index) {
  return table && index >= 0 && index < count ? table + index : nullptr;
}

// Checks 2 and 3 shared by the three orders: the strategy chosen and the legs it needs.
OrderStop CheckStrategy(const OrderInput& in, const CKROptionAnsFun0513* table, int tableCount,
                        CKROptionReqFun0509& row, int* minLegs) {
  if (in.strategy < 0) return kOrderNoStrategy;
  if (const CKROptionAnsFun0513* s = TableRow(table, tableCount, in.strategy)) {
    // Set before the leg test, because the message for too few legs prints this number.
    if (minLegs) *minLegs = s->nMinLegs;
    if (in.count < s->nMinLegs) return kOrderTooFewLegs;
    PutText(row.szStrategyCode, sizeof row.szStrategyCode, FieldText(s->szStrategyCode, sizeof s->szStrategyCode));
  }
  return kOrderGo;
}

}  // namespace

int MarketExchangeToTradeExchange(int market) { return krquery::TradeMarketOf(market); }

const char* PositionTypeText(int entry) {
  static const char* const kTexts[kPositionTypeEntries] = {" ", "权利", "义务", "备兑"};
  return entry >= 0 && entry < kPositionTypeEntries ? kTexts[entry] : "";
}

int PositionTypeEntry(char kind) { return kind == '0' ? 1 : kind == '1' ? 2 : kind == '2' ? 3 : 0; }

// Undoes PositionTypeEntry for entries 1 to 3: '1' goes to entry 2, and '0' + 2 - 1 gives '1'
// back. A blank type is the number 0, not the character '0', so it cannot pass for the first kind.
char PositionKindOf(int entry) { return entry >= 1 && entry <= 3 ? static_cast<char>('0' + entry - 1) : 0; }

bool ReadOrderInput(const OrderBoxState& s, OrderInput& out) {
  out = OrderInput();
  for (int leg = 0; leg < 4; ++leg) {
    // Skipped legs leave no gap because out.count moves on accepted ones alone: codes in the first
    // and third box land at 0 and 1. The length is counted in bytes.
    if (s.codes[leg].size() != 8) continue;
    out.codes[out.count] = s.codes[leg];
    out.exchanges[out.count] = s.exchanges[leg];
    out.kinds[out.count] = PositionKindOf(s.typeEntries[leg]);
    ++out.count;
  }
  // Entry 0 is the empty one, so -1 means no strategy, and entry 1 is row 0 of the strategy table.
  out.strategy = s.strategyEntry - 1;
  // The quantity as typed, whole: "1.5", "1,000" or "-1" is no quantity, never read as another number.
  const long long q = KrOrderQuantity(s.quantity.c_str());
  // The legs and the strategy are already in out when this refuses; the quantity is still 0.
  // 2147483647 passes, 2147483648 does not.
  if (q <= 0 || q > 0x7fffffffLL) return false;
  out.quantity = q;
  return true;
}

std::string StrategyListText(const std::string& code) {
  for (int s = 0; s < kStrategyCount; ++s)
    if (code == StrategyCode(static_cast<Strategy>(s))) return code + "  " + StrategyName(static_cast<Strategy>(s));
  return std::string();
}

std::vector<std::string> StrategyListEntries(const CKROptionAnsFun0513* rows, int count) {
  // Starts with the empty entry, and an unknown code still adds an empty text: row i must stay at
  // entry i + 1, which ReadOrderInput turns back into i.
  std::vector<std::string> out(1);
  for (int i = 0; rows && i < count; ++i)
    out.push_back(StrategyListText(FieldText(rows[i].szStrategyCode, sizeof rows[i].szStrategyCode)));
  return out;
}

int FindStrategyEntry(const std::vector<std::string>& entries, const std::string& text) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].find(text) != std::string::npos) return static_cast<int>(i);
  // The fallback is the empty entry, which ReadOrderInput reads as no strategy chosen.
  return 0;
}

std::string OrderStopText(OrderStop stop, int minLegs) {
  switch (stop) {
    case kOrderNoStrategy: return "请填写策略代码!";
    case kOrderTooFewLegs: {
      char text[64];
      std::snprintf(text, sizeof text, "至少填写%d个合约!", minLegs);
      return text;
    }
    case kOrderMixedExchange: return "合约市场类型不一致!";
    case kOrderNotHeld: return "无该持仓品种，请重新输入!";
    default: return std::string();
  }
}

OrderStop BuildCombineLegs(const OrderInput& in, const CKROptionAnsFun0513* table, int tableCount, bool covered,
                           const HoldFinder& find, CKROptionReqFun0509& row, int* minLegs) {
  row.llOrderQty = in.quantity;
  // Has to come before the strategy test: a covered conversion without legs ends without a message
  // even when no strategy is chosen.
  if (covered && in.count == 0) return kOrderSilent;
  // A covered conversion is measured against the chosen strategy's minimum as well; its code is
  // replaced afterwards.
  const OrderStop stop = CheckStrategy(in, table, tableCount, row, minLegs);
  if (stop != kOrderGo) return stop;
  if (covered && TableRow(table, tableCount, in.strategy))
    PutText(row.szStrategyCode, sizeof row.szStrategyCode, "ZBD");
  for (int k = 0; k < in.count && k < 4; ++k) {
    // Tested leg by leg together with the holding, so the first leg that fails decides the
    // message: a first leg not held is reported before a different exchange at the second.
    if (in.exchanges[k] != in.exchanges[0]) return kOrderMixedExchange;
    const CKROptionAnsFun0302* held = find ? find(in.codes[k], in.exchanges[k], in.kinds[k]) : nullptr;
    // An entered leg without its position is not sent with an empty code: the order stops here.
    if (!held) return kOrderNotHeld;
    PutText(row.szLegContract[k], sizeof row.szLegContract[k],
            FieldText(held->szContractCode, sizeof held->szContractCode));
    // The row carries the side as a number: '1' becomes 1, while '0', '2' and a blank type become
    // 0.
    row.cLegSide[k] = in.kinds[k] == '1' ? 1 : 0;
    row.nMarket = in.exchanges[k];
  }
  return kOrderGo;
}

// Asks for no holding, unlike BuildCombineLegs: the legs and sides of a split come from its
// strategy position, through ApplySplitPosition.
OrderStop CheckSplitLegs(const OrderInput& in, const CKROptionAnsFun0513* table, int tableCount,
                         CKROptionReqFun0509& row, int* minLegs) {
  row.llOrderQty = in.quantity;
  const OrderStop stop = CheckStrategy(in, table, tableCount, row, minLegs);
  if (stop != kOrderGo) return stop;
  for (int k = 0; k < in.count && k < 4; ++k)
    if (in.exchanges[k] != in.exchanges[0]) return kOrderMixedExchange;
  return kOrderGo;
}

std::string SplitKinds(const OrderInput& in) {
  std::string kinds;
  // A blank type becomes ' ' because FindStrategyPosition takes a zero as the end of the kinds:
  // '1', 0, '0' give "1 0", whose middle leg takes over the 1 before it.
  for (int k = 0; k < in.count && k < 4; ++k) kinds.push_back(in.kinds[k] ? in.kinds[k] : ' ');
  return kinds;
}

void ApplySplitPosition(const CKROptionAnsFun0510& p, CKROptionReqFun0509& row) {
  // All four places are copied, so a leg that is empty in the position also clears the one in the
  // row.
  for (int k = 0; k < 4; ++k) {
    PutText(row.szLegContract[k], sizeof row.szLegContract[k], FieldText(p.szLegContract[k], sizeof p.szLegContract[k]));
    row.cLegSide[k] = p.cLegSide[k];
  }
  row.nMarket = p.nMarket;
  PutText(row.szCombinationId, sizeof row.szCombinationId, FieldText(p.szCombinationId, sizeof p.szCombinationId));
}

// Either source may be null, and its part of the row then stays as it was. A holder row has to
// reach at least 116 bytes (84 + 32).
void FillAccountFields(CKROptionReqFun0509& row, const char* common220, const char* holderRow119) {
  if (common220) std::memcpy(row.Common, common220, sizeof row.Common);
  if (!holderRow119) return;
  PutText(row.szShareholderAccount, sizeof row.szShareholderAccount, FieldText(holderRow119 + 44, 16));
  PutText(row.szSeat, sizeof row.szSeat, FieldText(holderRow119 + 84, 32));
}

void FinishOrderRow(CKROptionReqFun0509& row, OrderWay way) {
  // A covered conversion goes out as 'H' like a combine; the flag below tells the two apart.
  row.cDirection = way == kWaySplit ? 'F' : 'H';
  row.cCoveredConversion = way == kWayCovered ? '1' : '0';
  row.llQuantity2 = 0;
  row.cChar1 = row.cChar2 = '0';
}

OrderAnswerShow ComboOrderAnswer(int result, const std::string& headError, const CKROptionAnsFun0509* first) {
  OrderAnswerShow a;
  char text[512];
  if (result != 0) {
    // The row's own error text comes first, the head's text steps in when the row or its text is
    // missing, and a fixed text closes the chain.
    std::string reason = first ? FieldText(first->szErrorText, sizeof first->szErrorText) : headError;
    if (reason.empty()) reason = headError;  // a refusal never goes without its reason
    if (reason.empty()) {
      a.status = "下单失败";
    } else {
      std::snprintf(text, sizeof text, "下单失败，失败原因：%s!", reason.c_str());
      a.status = text;
    }
    a.colour = kColourRed;
    a.sound = kSoundFailure;
    // clearBox keeps its default of true, so a refusal empties the order box too, while the panes
    // are not refreshed.
    return a;
  }
  a.colour = kColourBlack;
  a.sound = kSoundSuccess;
  // Success without a row leaves no contract or way to name, so a general text is shown and
  // refreshPanes stays false.
  if (!first) {
    a.status = "组合成功!";
    return a;
  }
  const bool covered = first->cCoveredConversion == '1';
  // Covered is asked first because FinishOrderRow gives such a row 'H' too, and it would otherwise
  // read as a combine.
  const char* way = covered ? "转备兑" : first->cDirection == 'H' ? "组合策略" : first->cDirection == 'F' ? "拆分策略" : "";
  const std::string leg1 = FieldText(first->szLegContract[0], 16), leg2 = FieldText(first->szLegContract[1], 16);
  if (covered)
    std::snprintf(text, sizeof text, "组合保证金委托成功,合约号1:%s,下单方式为:%s!", leg1.c_str(), way);
  else
    std::snprintf(text, sizeof text, "组合保证金委托成功,合约号1:%s,合约号2:%s,下单方式为:%s!", leg1.c_str(),
                  leg2.c_str(), way);
  a.status = text;
  a.refreshPanes = true;
  return a;
}

OrderAnswerShow StrategyAnswer(int result, const std::string& headError) {
  OrderAnswerShow a;
  // Needed because the default is true: this answer must not empty the order box.
  a.clearBox = false;
  // The codes are asked for by the window as it opens, not by the trader: their arrival says nothing.
  if (result == 0) {
    a.colour = kColourBlack;
    return a;
  }
  char text[512];
  std::snprintf(text, sizeof text, "期权期权组合策略查询，失败原因：%s!", headError.c_str());
  a.status = text;
  a.colour = kColourRed;
  return a;
}

}  // namespace krcombo
