// The combination-margin window's order road without windows: the order box's input read into gap-free legs,
// the strategy list's texts and choice, the market-number to trade-exchange table, the 140509 rows of a
// combine, a split and a covered conversion with their checks in the window's order, the account fields of a
// row, and the texts, colours and follow-ups of the 140509 and 140513 answers. The window
// (KrComboMarginDesk.h) calls these; portable, tested natively.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TradeRecComboMargin.h"
#include "TradeRecComboStrategy.h"
#include "TradeRecOptionQuery.h"

namespace krcombo {

// ---- the order box ------------------------------------------------------------------------------------------

// The trade exchange code of a market-data market number: 0→1, 1→2, 2→100, 3→101, 4→102, 5→103, 6→12, 7→11;
// -1 for any other.
int MarketExchangeToTradeExchange(int market);

// Position type entries of a leg's list: 0 " " (none), 1 "权利" '0', 2 "义务" '1', 3 "备兑" '2'.
enum { kPositionTypeEntries = 4 };
const char* PositionTypeText(int entry);
// The entry of a kind character ('0' → 1, '1' → 2, '2' → 3, anything else 0) and back (0 for entry 0 or
// out of range).
int PositionTypeEntry(char kind);
char PositionKindOf(int entry);

// What the order box holds: for each of the four legs its code text, exchange code and position type entry,
// the quantity text and the selected strategy entry (0 = the empty one).
struct OrderBoxState {
  std::string codes[4];
  int exchanges[4] = {-1, -1, -1, -1};
  int typeEntries[4] = {0, 0, 0, 0};
  std::string quantity;
  int strategyEntry = 0;
};
// The order input: the legs whose code is exactly eight characters, in leg order without gaps, with their
// exchange codes and kinds (0 for a blank type); the quantity and the strategy index (entry - 1, -1 for the
// empty entry).
struct OrderInput {
  int count = 0;
  std::string codes[4];
  int exchanges[4] = {0, 0, 0, 0};
  char kinds[4] = {0, 0, 0, 0};
  int strategy = -1;
  int64_t quantity = 0;
};
// Reads the state; false (the box shows "请填写委托数量!") when the quantity is empty, 0, above 2147483647 or
// not a whole number as typed (KrOrderQuantity: a sign, a point, a group comma, a blank).
bool ReadOrderInput(const OrderBoxState& s, OrderInput& out);
extern const char kNoQuantityText[];  // "请填写委托数量!"

// The strategy list's text of a code ("%s  认购牛市价差策略" and so on with the code put in); empty for a code
// outside the seven.
std::string StrategyListText(const std::string& code);
// The list's entries after a strategy-code answer: the empty entry, then one per row (empty for an unknown code).
std::vector<std::string> StrategyListEntries(const CKROptionAnsFun0513* rows, int count);
// The entry to select for a text: the first whose text contains it; 0 when none does or the list is empty.
int FindStrategyEntry(const std::vector<std::string>& entries, const std::string& text);

// ---- the order rows -----------------------------------------------------------------------------------------

// Why an order stops before it is sent (the window's message box, caption "提示").
enum OrderStop {
  kOrderGo = 0,
  kOrderSilent,         // nothing to say (a covered conversion without legs)
  kOrderNoStrategy,     // "请填写策略代码!"
  kOrderTooFewLegs,     // "至少填写%d个合约!"
  kOrderMixedExchange,  // "合约市场类型不一致!"
  kOrderNotHeld,        // "无该持仓品种，请重新输入!"
};
// The message of a stop (minLegs for kOrderTooFewLegs); empty for kOrderGo and kOrderSilent.
std::string OrderStopText(OrderStop stop, int minLegs);

// The held position of a code, exchange code and kind (a kind 0 matches none); null when none.
using HoldFinder = std::function<const CKROptionAnsFun0302*(const std::string& code, int exchange, char kind)>;

enum OrderWay { kWayCombine = 0, kWaySplit, kWayCovered };

// The strategy and leg part of a combine or covered row, checked in the window's order: the strategy chosen,
// enough legs for its row in the table, the legs of one exchange, each held. Writes the quantity, the strategy
// code ("ZBD" for a covered conversion whatever was chosen), the legs' codes and sides (kind '1' → 1, else 0)
// and the exchange code into row; minLegs gets the strategy's minimum.
OrderStop BuildCombineLegs(const OrderInput& in, const CKROptionAnsFun0513* table, int tableCount, bool covered,
                           const HoldFinder& find, CKROptionReqFun0509& row, int* minLegs = nullptr);
// The checks of a split before its position is looked up: the strategy chosen, enough legs, one exchange.
// Writes the quantity and the strategy code into row.
OrderStop CheckSplitLegs(const OrderInput& in, const CKROptionAnsFun0513* table, int tableCount,
                         CKROptionReqFun0509& row, int* minLegs = nullptr);
// The leg kinds a split looks its position up with ('0' / '1' per leg, 0 for a blank type).
std::string SplitKinds(const OrderInput& in);
// A split's legs, sides, exchange code and combination id from the strategy position row.
void ApplySplitPosition(const CKROptionAnsFun0510& position, CKROptionReqFun0509& row);
// The account fields: the 220-byte common block, the shareholder code (a shareholder row's text at 44, 16
// bytes) at 256 and its account text (at 84, 32 bytes) at 224, each cut to its field with its end zero.
void FillAccountFields(CKROptionReqFun0509& row, const char* common220, const char* holderRow119);
// The closing bytes: 376 'H' (combine, covered) or 'F' (split), 377 '1' for a covered conversion else '0',
// 394 and 395 '0'.
void FinishOrderRow(CKROptionReqFun0509& row, OrderWay way);

// ---- the answers ----------------------------------------------------------------------------------------------

enum { kColourRed = 0, kColourBlack = 1 };
enum AnswerSound { kSoundNone = 0, kSoundSuccess, kSoundFailure };
// What the window does with an answer of 140509.
struct OrderAnswerShow {
  std::string status;      // the status line (empty: none)
  int colour = kColourRed;
  bool clearBox = true;    // the order box cleared
  bool refreshPanes = false;
  AnswerSound sound = kSoundNone;
};
// result and headError from the answer head; first the first row (null when there is none).
OrderAnswerShow ComboOrderAnswer(int result, const std::string& headError, const CKROptionAnsFun0509* first);
// The status line of a 140513 answer (the window's own query as it opens): none on success, the failure with the
// head's text in red.
OrderAnswerShow StrategyAnswer(int result, const std::string& headError);
extern const char kSendFailedText[];  // "组合保证金委托发送失败!"

}  // namespace krcombo
