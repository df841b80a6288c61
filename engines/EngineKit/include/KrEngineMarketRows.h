// The market records the engines and the trend windows read from the market data layer's maintained
// copies, as far as the engines touch them (the wire rows of the same kinds are in FeedRows.h). Packed;
// prices are unsigned x 10000.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "FeedRows.h"  // KRMD_struOptionBasicInfo (kind 1032) and the wire rows
#include "KrMarketCodes.h"  // CKRDCM_struOptionMarketCode (kind 1012): a whole record is also the code key
                            // of option kinds' requests and maintained reads (its first 16 characters)

#pragma pack(push, 1)
// Option snapshot (kind 1104) as the layer keeps it.
struct KRMD_struOptionSnapshot {
  char szOptionCode[16];
  char szTradeCode[24];
  char szContractName[32];
  int32_t nExchange;  // 7 selects the second phase-code table
  int32_t nDecimals;
  char reserved80[4];
  int64_t llOpenInterest;
  int64_t llVolume;
  double dAmount;
  uint32_t nRefPrice;
  uint32_t nOpenPrice;
  char reserved116[12];
  uint32_t nHighPrice;
  uint32_t nLowPrice;
  uint32_t nLastPrice;
  uint32_t nSide1Price[5];  // first book side, levels 1 to 5
  int64_t llSide1Volume[5];
  uint32_t nSide2Price[5];  // second book side, levels 1 to 5
  int64_t llSide2Volume[5];
  uint32_t nSettlePrice;
  char szPhase[4];
  char reserved268[24];
};
#pragma pack(pop)

static_assert(sizeof(KRMD_struOptionSnapshot) == 292, "option snapshot is 292 bytes");
static_assert(offsetof(KRMD_struOptionSnapshot, nExchange) == 72, "");
static_assert(offsetof(KRMD_struOptionSnapshot, llOpenInterest) == 84, "");
static_assert(offsetof(KRMD_struOptionSnapshot, nRefPrice) == 108, "");
static_assert(offsetof(KRMD_struOptionSnapshot, nHighPrice) == 128, "");
static_assert(offsetof(KRMD_struOptionSnapshot, nLastPrice) == 136, "");
static_assert(offsetof(KRMD_struOptionSnapshot, nSide1Price) == 140, "");
static_assert(offsetof(KRMD_struOptionSnapshot, llSide1Volume) == 160, "");
static_assert(offsetof(KRMD_struOptionSnapshot, nSide2Price) == 200, "");
static_assert(offsetof(KRMD_struOptionSnapshot, llSide2Volume) == 220, "");
static_assert(offsetof(KRMD_struOptionSnapshot, nSettlePrice) == 260, "");
static_assert(offsetof(KRMD_struOptionSnapshot, szPhase) == 264, "");
