// The builder's leg list without windows: the leg record, the rows the leg grid and the payoff graph are
// given from it, how a chosen board cell enters the list and an unchosen one leaves it, and the steps of the
// copies box, the quantity cell and the price cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrComboRecords.h"
#include "KrLayoutRecords.h"
#include "KrQuoteRows.h"

namespace krbuilder {

#pragma pack(push, 1)
// One leg of the strategy, 128 bytes, kept in order of creation.
struct KR_struStrategyLeg {
  char szContractCode[16];   // 0
  char szTradeCode[24];      // 16
  char szName[24];           // 40
  char szUnderlyingText[16]; // 64: as the underlying box lists it
  char szUnderlyingCode[8];  // 80
  int32_t nSide;             // 88: 0 buy, 1 sell
  int64_t nPrice;            // 92: yuan x 10000, the last price when chosen; 0 unknown
  int64_t nQuantity;         // 100: per copy
  int32_t nFourDecimals;     // 108
  int32_t nQuoteRow;         // 112: -1 for a contract added by "+其他合约"
  int32_t nQuoteCol;         // 116
  int32_t nShowPrice;        // 120: the price cell still has to receive the price
  int32_t nPriceMode;        // 124: 0 last price, 1 market order, 2 counterparty price
};
// One leg as the payoff graph takes it, 105 bytes.
struct KR_struPayoffLegRow {
  char szName[36];          // 0: 24 characters copied
  char szTradeCode[24];     // 36
  char szContractCode[36];  // 60: 16 characters copied
  char cSide;               // 96: 'B' buy, 'S' sell
  int64_t nQuantity;        // 97: per copy
};
#pragma pack(pop)
static_assert(sizeof(KR_struStrategyLeg) == 128, "strategy leg");
static_assert(offsetof(KR_struStrategyLeg, szUnderlyingText) == 64, "");
static_assert(offsetof(KR_struStrategyLeg, szUnderlyingCode) == 80, "");
static_assert(offsetof(KR_struStrategyLeg, nSide) == 88, "");
static_assert(offsetof(KR_struStrategyLeg, nPrice) == 92, "");
static_assert(offsetof(KR_struStrategyLeg, nQuantity) == 100, "");
static_assert(offsetof(KR_struStrategyLeg, nFourDecimals) == 108, "");
static_assert(offsetof(KR_struStrategyLeg, nQuoteRow) == 112, "");
static_assert(offsetof(KR_struStrategyLeg, nShowPrice) == 120, "");
static_assert(offsetof(KR_struStrategyLeg, nPriceMode) == 124, "");
static_assert(sizeof(KR_struPayoffLegRow) == 105, "payoff leg row");
static_assert(offsetof(KR_struPayoffLegRow, szTradeCode) == 36, "");
static_assert(offsetof(KR_struPayoffLegRow, szContractCode) == 60, "");
static_assert(offsetof(KR_struPayoffLegRow, cSide) == 96, "");
static_assert(offsetof(KR_struPayoffLegRow, nQuantity) == 97, "");

// What the window's option price rows (kind 1104) give a leg row: its last price and previous settlement.
struct LegQuote {
  int64_t last = 0;
  int64_t prevSettle = 0;
};
// What the option figure rows (kind 1105) give: each x 10000.
struct LegFigures {
  int64_t impliedVol = 0;  // field 608
  int64_t delta = 0;       // 601
  int64_t theta = 0;       // 602
  int64_t gamma = 0;       // 603
  int64_t vega = 0;        // 604
};
// A leg grid row: texts, cell, quantity, side, price mode and decimals from the leg; the leg's price, or for
// a price of 0 the quote's last price, else its previous settlement (quote null: 0); the figures (null: 0).
KR_struLegGridRow LegGridRowOf(const KR_struStrategyLeg& leg, const LegQuote* quote, const LegFigures* figures);
// A payoff row: 24 characters of the name, the trade code, 16 of the contract number, 'B' for side 0 and
// 'S' for side 1, the quantity.
KR_struPayoffLegRow PayoffRowOf(const KR_struStrategyLeg& leg);

// A chosen board cell's leg enters the list: in the custom kind it is appended; in the other kinds it
// replaces the leg on the same board column (whose quantity, mode and price start again), else it is
// appended. Returns its index.
size_t AddBoardLeg(std::vector<KR_struStrategyLeg>& legs, const KR_struStrategyLeg& leg, bool customKind);
// An unchosen cell: every leg with the same trade code (within its 24 bytes) and side leaves. Returns how
// many left.
size_t RemoveLegsOf(std::vector<KR_struStrategyLeg>& legs, const char* tradeCode, int side);
// Whether a leg already has the trade code (the "+其他合约" duplicate check).
bool HasTradeCode(const std::vector<KR_struStrategyLeg>& legs, const char* tradeCode);

// ---- the steps of the leg grid's cells and the copies box ----------------------------------------------------
// The copies box after an up-down step: -1 adds a copy (up to 999), +1 takes one away (down to 1); an empty
// box becomes "1". The box is read whole (KrOrderQuantity, spaces around it allowed as the order allows them):
// a text that is no whole number ("1.5", "+5", "-3") is returned as it is.
std::string CopiesAfterStep(const std::string& text, int delta);

// The quantity cell's spin states: the edit shown, down enabled (0x4001) or disabled (0x4101).
const int kQtyCellState = 0x4001;
const int kQtyCellStateAtOne = 0x4101;
const int kSpinDownDisabled = 0x100;
struct QuantityStep {
  int64_t quantity;
  bool downDisabled;
};
// Up adds 1 (and enables down); down does nothing while disabled, else takes 1 away, disabling down at 1.
// A quantity never goes below 1.
QuantityStep QuantitySpin(int64_t quantity, bool downDisabled, bool up);
// An edited quantity: an empty text, 0 or 1 gives 1 with down disabled; any other whole number that value with
// down enabled. state: kQtyCellState or kQtyCellStateAtOne. A text that is no whole number as typed (a sign, a
// point, a group comma, a letter) is refused: the leg keeps its quantity.
struct QuantityEdit {
  int64_t quantity;
  int state;
  bool refused = false;
};
QuantityEdit QuantityFromText(const std::string& text);

// The price cell after a spin step: one step is 0.0001 (four decimals) or 0.001; up adds a step and enables
// down; down does nothing while disabled, else takes a step away, and a result of one step or less becomes
// one step with down disabled. The cell is read whole at the leg's decimals (KrOrderPrice; an empty cell is 0):
// a text the order would refuse ("1.2345" at three decimals, "2.45x", "1e1") stays as it is.
struct PriceStep {
  std::string text;
  bool downDisabled;
};
PriceStep PriceSpin(const std::string& text, bool fourDecimals, bool downDisabled, bool up);

// ---- the leg grid's columns and the market rows of a leg -----------------------------------------------------
// The leg grid's heads: the custom kind's twelve (delete, order, name, quantity, price mode, price, side and
// the five figures) or the other kinds' eleven (without the delete column, the side a plain cell).
std::vector<KRGRIDCTRL_HEAD> LegGridHeads(bool customKind);
// The last price and previous settlement of the option price row (1104) with the trade code (within 24
// bytes); false when there is none.
bool LegQuoteOf(const KRMD_struOptionSnapshot* prices, int count, const char* tradeCode24, LegQuote* out);
// The five figures of the option figure rows (1105) with the trade code; false when none of them is there.
bool LegFiguresOf(const KRMD_struOptionIndicator* figures, int count, const char* tradeCode24, LegFigures* out);
// A new leg of a contract chosen with "+其他合约" from its basic row: buy, quantity 1, price 0, mode 0, no
// board cell, four decimals for the product kinds "EBS" and "30".
KR_struStrategyLeg OtherContractLeg(const KRMD_struOptionBasicInfo& basic);

}  // namespace krbuilder
