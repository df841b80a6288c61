// The builder's order roads without windows: the one-click leg checks that turn the legs on screen into the
// leg confirmation rows and the option order rows (or name the first leg that fails and why), the order row
// of one leg with its account block (PrepareData0200Single's fields), the batch a triggered watch sends (all
// legs or none), and what the window does with a 140200 answer (sound, success tips, failure boxes).
//
// How the builder window (CKR_SelfHelpStrategy) calls these:
//   - "一键下单" (7049): after the monitoring guard it gathers one LegOrderInput per leg row (the grid row, the
//     price cell's text, the market price type cell's code), the copies box text, its market data sets and the
//     option account, and calls CheckLegsForOrder. A refusal shows `box` (error or warning icon, caption
//     "提示") and writes `logs` at level 6; nothing is sent. Otherwise the confirmation rows go to
//     CKR_EntrustSureDlg::SetLegRows and, on IDOK, the order rows to CKR_LegOrderSender::EntrustOrder.
//   - a triggered watch: PlanMonitoredOrder with the trigger's price basis and offset and the legs' option
//     snapshots; its rows go to EntrustOrder without a confirmation, or its refusal is shown and logged.
//   - message 1825 of 140200: CKR_LegOrderSender::OnOrderAnswer, which plays and shows what PlanOrderAnswer
//     says.
// No Windows header: it builds for the program and natively, and its tables run in both presets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrComboLegRules.h"
#include "KrComboRecords.h"
#include "KrMarketCodes.h"
#include "KrQuoteRows.h"
#include "TradeRecOptionOrder.h"

namespace krbuilder {

// ---- what the checks read -------------------------------------------------------------------------------------

// One leg as the window has it on screen.
struct LegOrderInput {
  KR_struLegGridRow row{};  // contract number, trade code, name, quantity per copy, price mode, side
  std::string priceText;    // the price cell's text (price modes 0 and 2)
  int marketPriceType = 0;  // the market price type cell's code (price mode 1)
};

// The window's market data sets: the option code list (1012) and the option basic information (1032).
struct OrderMarketData {
  const CKRDCM_struOptionMarketCode* codes = nullptr;
  int codeCount = 0;
  const KRMD_struOptionBasicInfo* basics = nullptr;
  int basicCount = 0;
};

// The option account the rows are sent for: the 220-byte login block and its 119-byte shareholder rows.
struct OrderAccount {
  const char* login220 = nullptr;
  const char* holders = nullptr;
  int holderCount = 0;
};

// The limit price of a leg's price text at its contract's decimals (its basic information's), taken exactly as
// shown; 0 when the text is no price, has more decimals than the contract's, or the contract has no basic row.
int64_t LegPriceOf(const std::string& text, const OrderMarketData& md, const char* tradeCode24);
// The first code-list row whose trade code equals the text within its 24 bytes; null when none.
const CKRDCM_struOptionMarketCode* FindCodeRow(const OrderMarketData& md, const char* tradeCode24);
// The first basic row whose trade code equals the text within its 24 bytes; null when none.
const KRMD_struOptionBasicInfo* FindOptionBasicInfo(const OrderMarketData& md, const char* tradeCode24);

// The copies box: its whole number, or 0 for an empty text, a text that is no whole number, or one below 1.
int64_t CopiesOf(const std::string& text);

// ---- one order row --------------------------------------------------------------------------------------------

enum PrepareResult {
  kPrepared = 1,
  kPrepareNoMarket = 0,      // the market-data market type has no trade market
  kPrepareNoHolder = -1,     // the account has no shareholder row of that trade market (or no login block)
};
// The order row of one leg (PrepareData0200Single): the trade market of the market-data type (6 -> 12,
// 7 -> 11, ... as every order window maps it), contract number, side, '0' open/close and covered flags,
// price type, quantity, price, then the login block with the three texts of the matching shareholder row, its
// shareholder account (44) and the text at 84, and the reference (at most 23 bytes). out is zeroed first.
PrepareResult PrepareLegOrderRow(int mdMarket, const char* contract16, int side, int priceType, int64_t quantity,
                                 int64_t price, const OrderAccount& account, const char* reference,
                                 CKROptionReqFun0200& out);
// The index of the first shareholder row of a trade market (FindShareholder), -1 when none.
int FindShareholder(const OrderAccount& account, int tradeMarket);

// ---- the one-click order ----------------------------------------------------------------------------------

enum BoxIcon { kBoxNone = 0, kBoxError = 1, kBoxWarning = 2 };

// What the checks came to. ok: rows and confirm hold one row per leg in grid order. Otherwise failedLeg names
// the leg (-1 before any leg), box is the text to show (empty: none) with its icon, logs the level-6 lines.
struct LegCheckResult {
  bool ok = false;
  int failedLeg = -1;
  std::string box;
  BoxIcon icon = kBoxNone;
  std::vector<std::string> logs;
  std::vector<KR_struLegConfirm> confirm;
  std::vector<CKROptionReqFun0200> rows;
};

// The risk check of one leg (RiskGate's seven-argument call): the basic row, the order quantity, the side (1
// buy, 2 sell) and the contract unit; an empty text passes, any text refuses.
using LegRiskCheck = std::function<std::string(const KRMD_struOptionBasicInfo& basic, int64_t quantity, int side,
                                               int64_t unit)>;
// The reference of the next row (rebuilt for every row, as the order windows make it).
using OrderReferenceMaker = std::function<std::string()>;

// The one-click checks, all or nothing, in this order: no legs ("请选择合约进行交易", warning); the copies
// (empty, no whole number or below 1: "请输入正确的份数"); then per leg in grid order: quantity per copy below 1
// or beyond what copies x quantity can hold ("委托数量不合法"); price mode 0 or 2: a price text that is a number above 0.0000001 whose price
// (text + 0.000005) x 10000 is above 0, price type 1 ("委托价格不合法"); price mode 1: one of the market price
// types, price 0 ("委托价格方式不支持"); any other mode ("委托价格方式不支持"); side 0 or 1 ("买卖方向不支持");
// the market type of its trade code
// in the code list, not -1 and with a trade market ("在代码表中找不到该合约的市场类型！"); its basic row
// ("选择的合约已获取到的期权基本信息不符,禁止下单"); the risk text; its shareholder row ("获取股东信息失败,禁止委托
// 下单", with the log lines of the row preparation). Each leg's box begins "合约编码:%s\n合约名称:%s\n".
LegCheckResult CheckLegsForOrder(const std::vector<LegOrderInput>& legs, const std::string& copiesText,
                                 const OrderMarketData& md, const OrderAccount& account, const LegRiskCheck& risk,
                                 const OrderReferenceMaker& makeRef);

// ---- the triggered order ---------------------------------------------------------------------------------

// The price offset in ticks of 0.0001 yuan of a setting: 1..5 give 1, 2, 5, 10, 20; -1..-5 the same down; any
// other setting 0.
int GetPriceOffsetTicks(int setting);

// The order price of a triggered leg (yuan x 10000) from its option snapshot, for the price basis (0 limit-up,
// 1 limit-down, 2 last, 3..7 ask 5..ask 1, 8..12 bid 1..bid 5) and the offset in ticks. The levels, the last
// price and the previous settlement fall back as every re-order price does (QueryKit's PriceChoice); the
// limits come from the leg's basic row (null or 0: as the last price) and take only the offset that moves
// them inside (limit-up a negative one, limit-down a positive one). A result of 0 or less, or a basis outside
// 0..12, gives the previous settlement without offset; so does a quote without any price (an offset alone is
// no price).
int64_t GetMonitorOrderPrice(int basis, int ticks, const KRMD_struOptionSnapshot& snap,
                             const KRMD_struOptionBasicInfo* basic);

// What OrderMonitoredLegs sends: every leg a limit order at its monitor price, quantity = copies x quantity per
// copy. All or nothing: a batch with a leg without copies or quantity, a known trade market, a price above 0
// or a prepared row sends nothing; then failedLeg, box ("自动监控已触发,委托未发出:" with the leg's contract
// number, name and reason) and the level-6 log line say why. snapshots[i] belongs to legs[i] (null: no quote).
struct MonitoredOrderPlan {
  bool ok = false;
  int failedLeg = -1;
  std::string box;
  std::string log;
  std::vector<CKROptionReqFun0200> rows;
};
MonitoredOrderPlan PlanMonitoredOrder(const std::vector<LegOrderInput>& legs, const std::string& copiesText,
                                      const std::vector<const KRMD_struOptionSnapshot*>& snapshots, int basis,
                                      int offsetSetting, const OrderMarketData& md, const OrderAccount& account,
                                      const OrderReferenceMaker& makeRef);
extern const char kMonitorNotSent[];  // "自动监控已触发,委托未发出:"

// ---- sending and answers ------------------------------------------------------------------------------------

extern const char kSendFailed[];  // "发送委托失败!"

// The order log line's contract name and decimals of a sent row: the code-list row of its contract number and
// market-data market (krquery::MarketTypeOf of its trade market), then the basic row of that trade code. False (no line) when either
// is missing or the trade market has no market-data market.
bool OrderLineFacts(const CKROptionReqFun0200& row, const OrderMarketData& md, std::string* name, int* decimals);

// "下单成功,返回合同号[%s]" with the row's order number.
std::string SuccessTipText(const CKROptionAnsFun0200& row);
// The failure box of a refused row: the error text (or its result code when the text is empty), the price
// type's name, the trade direction, the contract and the quantity, and for a limit order the price.
std::string FailureBoxText(const CKROptionAnsFun0200& row);

// What one 140200 answer does: the sound (QueryKit's kSoundOrderSent or kSoundOrderFailed by the head's
// result), and the boxes in row order. Each row is judged by its own result code, whatever the head says (the
// rows of one request may come in several answers, and one read may take rows of several): an accepted row
// gives a tip ("提示", OK only) when the success tip is on; a refused row gives its failure box ("委托失败",
// error icon). A refused request without rows shows the head's text
// ("委托失败:" and headText) in one such box, so that a refusal is never silent.
struct AnswerBox {
  std::string text;
  std::string caption;
  bool error = false;
};
struct AnswerPlan {
  int sound = 0;
  std::vector<AnswerBox> boxes;
};
AnswerPlan PlanOrderAnswer(int headResult, const CKROptionAnsFun0200* rows, int count, bool successTip,
                           const char* headText = nullptr);

}  // namespace krbuilder
