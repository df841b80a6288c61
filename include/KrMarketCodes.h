// The code records of the market data layer's code lists as windows get them through
// KR_RADorivuGetMaintianData (1010 stock, 1011 future, 1012 option), and the names of the code rows the
// layer keeps. Packed; sizes and offsets asserted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FeedRows.h"

#pragma pack(push, 1)
// The stock code list as windows get it (kind 1010), also the request row of the stock price maintainers.
struct CKRDCM_struStockMarketCode {
  char szCode[24];   // the code row's security code
  char szName[32];
  int32_t nMarket;   // contract number modulo 100
};
// The underlying code record of the future code list (kind 1011): the same layout.
typedef CKRDCM_struStockMarketCode CKRDCM_struFutureMarketCode;
// The option code list as windows get it (kind 1012).
struct CKRDCM_struOptionMarketCode {
  char szOptionCode[16];  // the code row's first code text
  char szTradeCode[24];   // the code row's security code
  char szName[32];
  int32_t nMarket;
};
#pragma pack(pop)
static_assert(sizeof(CKRDCM_struStockMarketCode) == 60, "stock code record is 60 bytes");
static_assert(offsetof(CKRDCM_struStockMarketCode, szName) == 24, "");
static_assert(offsetof(CKRDCM_struStockMarketCode, nMarket) == 56, "");
static_assert(sizeof(CKRDCM_struOptionMarketCode) == 76, "option code record is 76 bytes");
static_assert(offsetof(CKRDCM_struOptionMarketCode, szTradeCode) == 16, "");
static_assert(offsetof(CKRDCM_struOptionMarketCode, szName) == 40, "");
static_assert(offsetof(CKRDCM_struOptionMarketCode, nMarket) == 72, "");

// One instrument of a code list as the layer keeps it. Its int at 4 is, for stocks, the snapshot type
// (1: compact snapshots).
typedef KRMD_struSecurityCode KR_struStockCode;
typedef KRMD_struSecurityCode KR_struOptionCode;
enum { KR_CODE_ROW_SIZE = int(sizeof(KRMD_struSecurityCode)) };

