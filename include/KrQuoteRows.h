// Market rows the windows read from the market data layer: option ticks as windows receive them, the
// underlying's minute rows and the option snapshots (the stock snapshot is KrMarketCodes.h's). Packed;
// fields that no reader names are kept as reserved bytes so the sizes and offsets hold.
#pragma once
#include <cstddef>
#include <cstdint>

#include "KrMarketCodes.h"  // the stock snapshot record (CKRDCM_struStockMarketData)

// The stock snapshot's older name: one record, CKRDCM_struStockMarketData.
typedef CKRDCM_struStockMarketData KRMD_struStockSnapshot;

#pragma pack(push, 1)

// Option tick (kind 1203), 148 bytes.
struct CKRMD_struOptionTickData {
  char szCode[16];
  char szTradeCode[24];
  char szName[32];
  int32_t nMarket;
  int32_t nTime;  // HHMMSSmmm
  int64_t iOpenInterest;
  int64_t iTotalVolume;  // cumulative, contracts
  double dTotalAmount;   // cumulative
  uint32_t nRefPrice;    // x10000
  uint32_t nOpenPrice;   // x10000, 0 until opened
  uint32_t arrnValue112[5];
  uint32_t nLastPrice;  // x10000
  uint32_t nValue136;
  char szText140[4];
  int32_t nValue144;
};

// Underlying minute row (kind 1200), 128 bytes.
struct KRMD_struStockMinute {
  char szCode[24];
  char szName[32];
  int32_t nMarket;
  int32_t nTime;  // HHMMSSmmm
  int32_t nValue64;
  uint32_t nRefPrice;
  uint32_t nOpenPrice;
  uint32_t nHighPrice;
  uint32_t nLowPrice;
  uint32_t nLastPrice;
  int64_t iTotalVolume;  // cumulative, shares
  double dTotalAmount;
  char reserved104[24];
};

// Option snapshot (kind 1104), 292 bytes. Side 1 holds the bids, side 2 the asks.
struct KRMD_struOptionSnapshot {
  char szCode[16];
  char szTradeCode[24];
  char szName[32];
  int32_t nExchange;
  int32_t nPrecision;
  int32_t nValue80;
  int64_t iOpenInterest;
  int64_t iTotalVolume;
  double dTotalAmount;
  uint32_t nRefPrice;
  uint32_t nOpenPrice;
  uint32_t arrnValue116[3];
  uint32_t nHighPrice;
  uint32_t nLowPrice;
  uint32_t nLastPrice;
  uint32_t arrnSide1Price[5];
  int64_t arriSide1Volume[5];
  uint32_t arrnSide2Price[5];
  int64_t arriSide2Volume[5];
  uint32_t nSettlePrice;
  char arrcPhase[4];
  char reserved268[24];
};

// Option indicator row (kind 1105), 92 bytes; several rows per option, one per indicator.
struct KRMD_struOptionIndicator {
  char reserved0[20];
  char szCode[24];  // the option code
  char reserved44[36];
  int32_t nIndicatorId;  // 601 delta, 602 theta, 603 gamma, 604 vega, 605 rho, 608 implied volatility, ...
  int64_t iValue;        // x 10000
};

#pragma pack(pop)

static_assert(sizeof(CKRMD_struOptionTickData) == 148, "");
static_assert(offsetof(CKRMD_struOptionTickData, nTime) == 76, "");
static_assert(offsetof(CKRMD_struOptionTickData, iOpenInterest) == 80, "");
static_assert(offsetof(CKRMD_struOptionTickData, iTotalVolume) == 88, "");
static_assert(offsetof(CKRMD_struOptionTickData, dTotalAmount) == 96, "");
static_assert(offsetof(CKRMD_struOptionTickData, nRefPrice) == 104, "");
static_assert(offsetof(CKRMD_struOptionTickData, nOpenPrice) == 108, "");
static_assert(offsetof(CKRMD_struOptionTickData, nLastPrice) == 132, "");
static_assert(sizeof(KRMD_struStockMinute) == 128, "");
static_assert(offsetof(KRMD_struStockMinute, nTime) == 60, "");
static_assert(offsetof(KRMD_struStockMinute, nRefPrice) == 68, "");
static_assert(offsetof(KRMD_struStockMinute, nOpenPrice) == 72, "");
static_assert(offsetof(KRMD_struStockMinute, nLastPrice) == 84, "");
static_assert(offsetof(KRMD_struStockMinute, iTotalVolume) == 88, "");
static_assert(offsetof(KRMD_struStockMinute, dTotalAmount) == 96, "");
static_assert(sizeof(KRMD_struOptionSnapshot) == 292, "");
static_assert(offsetof(KRMD_struOptionSnapshot, nPrecision) == 76, "");
static_assert(offsetof(KRMD_struOptionSnapshot, iOpenInterest) == 84, "");
static_assert(offsetof(KRMD_struOptionSnapshot, iTotalVolume) == 92, "");
static_assert(offsetof(KRMD_struOptionSnapshot, dTotalAmount) == 100, "");
static_assert(offsetof(KRMD_struOptionSnapshot, nRefPrice) == 108, "");
static_assert(offsetof(KRMD_struOptionSnapshot, nHighPrice) == 128, "");
static_assert(offsetof(KRMD_struOptionSnapshot, nLastPrice) == 136, "");
static_assert(offsetof(KRMD_struOptionSnapshot, arriSide1Volume) == 160, "");
static_assert(offsetof(KRMD_struOptionSnapshot, arrnSide2Price) == 200, "");
static_assert(offsetof(KRMD_struOptionSnapshot, arriSide2Volume) == 220, "");
static_assert(offsetof(KRMD_struOptionSnapshot, nSettlePrice) == 260, "");
static_assert(offsetof(KRMD_struOptionSnapshot, arrcPhase) == 264, "");
// Ticks as the market data layer hands them out, and the rows by which windows name the codes whose ticks
// they watch (kinds 1200 to 1203).
#pragma pack(push, 1)

// Stock tick (kinds 1200 and 1201), 128 bytes: the minute row's layout.
typedef KRMD_struStockMinute KR_struStockTickData;

// Future tick (kind 1202), 132 bytes: bytes 4 to 75 of the server's 76-byte tick from offset 60.
struct CKRMD_struFutureTickData {
  char szCode[24];
  char szName[32];
  int32_t nExchange;  // contract number modulo 100
  int32_t nTime;      // HHMMSSmmm
  char arrTick[68];   // the rest of the server's tick, as it came
};

// A window names a future (kind 1202), 72 bytes.
struct KR_struFutureTickQuery {
  char szCode[64];    // the code's security code text
  int32_t nFromTime;  // ticks after this time are wanted
  int32_t nSelector;  // 0..6: every tick, 5 s, 10 s, 15 s, every tick, one a minute, 300 s
};

// A window names an option (kind 1203), 88 bytes; the first 76 bytes are the option's code record.
struct KR_struOptionTickQuery {
  char szCode[16];
  char szTradeCode[24];
  char szName[32];
  int32_t nMarket;
  int32_t nReserved;
  int32_t nFromTime;
  int32_t nMode;  // KR_ENUM_TICKDATA
};

// A window names a stock (kind 1200), 72 bytes; the first 60 bytes are the stock's code record.
struct KR_struStockTickQuery {
  char szCode[24];
  char szName[32];
  int32_t nMarket;
  int32_t nReserved;
  int32_t nFromTime;
  int32_t nMode;  // KR_ENUM_TICKDATA
};

#pragma pack(pop)

static_assert(sizeof(CKRMD_struFutureTickData) == 132, "");
static_assert(offsetof(CKRMD_struFutureTickData, nTime) == 60, "");
static_assert(sizeof(KR_struFutureTickQuery) == 72, "");
static_assert(offsetof(KR_struFutureTickQuery, nFromTime) == 64, "");
static_assert(sizeof(KR_struOptionTickQuery) == 88, "");
static_assert(offsetof(KR_struOptionTickQuery, nFromTime) == 80, "");
static_assert(sizeof(KR_struStockTickQuery) == 72, "");
static_assert(offsetof(KR_struStockTickQuery, nFromTime) == 64, "");
static_assert(sizeof(KRMD_struOptionIndicator) == 92, "");
static_assert(offsetof(KRMD_struOptionIndicator, szCode) == 20, "");
static_assert(offsetof(KRMD_struOptionIndicator, nIndicatorId) == 80, "");
static_assert(offsetof(KRMD_struOptionIndicator, iValue) == 84, "");
