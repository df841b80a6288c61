// The builder's records that its grids share: the leg grid row the leg list hands to the leg grid and that
// the grid's cells read (packed, size and offsets checked).
#pragma once

#include <cstddef>
#include <cstdint>

namespace krbuilder {

#pragma pack(push, 1)
// One leg of the leg grid, 148 bytes.
struct KR_struLegGridRow {
  char szContractCode[16];  // 0
  char szTradeCode[24];     // 16
  char szName[32];          // 40
  int64_t nQuantity;        // 72: per copy
  int32_t nPriceMode;       // 80: 0 limit, 1 market, 2 counterparty
  int64_t nPrice;           // 84: yuan x 10000
  int32_t nSide;            // 92: 0 buy, 1 sell
  int64_t nImpliedVol;      // 96: x 10000
  int64_t nDelta;           // 104
  int64_t nTheta;           // 112
  int64_t nGamma;           // 120
  int64_t nVega;            // 128
  int32_t nQuoteRow;        // 136: the T-quote cell the leg came from
  int32_t nQuoteCol;        // 140
  int32_t nFourDecimals;    // 144: the price has four decimals
};
#pragma pack(pop)
static_assert(sizeof(KR_struLegGridRow) == 148, "leg grid row");
static_assert(offsetof(KR_struLegGridRow, nQuantity) == 72, "");
static_assert(offsetof(KR_struLegGridRow, nPriceMode) == 80, "");
static_assert(offsetof(KR_struLegGridRow, nPrice) == 84, "");
static_assert(offsetof(KR_struLegGridRow, nSide) == 92, "");
static_assert(offsetof(KR_struLegGridRow, nQuoteRow) == 136, "");
static_assert(offsetof(KR_struLegGridRow, nFourDecimals) == 144, "");

}  // namespace krbuilder
