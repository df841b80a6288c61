// The code records of the market data layer's code lists as windows get them through
// KR_RADorivuGetMaintianData (1010 stock, 1011 future, 1012 option), the stock snapshot record handed to
// callers (kind 1101), and the names of the code rows the layer keeps. Packed; sizes and offsets asserted.
//
// KR_MarketCalls: the three market data layer calls the shared controls make, as one table of function
// pointers. A control starts with the layer's own exports; a test hands it its own table.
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
// The stock snapshot as callers get it (kinds 1101 and 1102; the second price source's 332-byte record is
// this one followed by two ints). Bytes 64 on are the snapshot from its time on. Readers written against
// the older name KRMD_struStockSnapshot (KrQuoteRows.h) read the same bytes under their field names: the
// unions give each field both names, nothing else.
struct CKRDCM_struStockMarketData {
  char szCode[24];
  char szName[32];
  int32_t nMarket;
  union {
    int32_t nDecimals;  // 3 when not positive
    int32_t nPrecision;
  };
  union {
    int32_t nTime;  // HHMMSSmmm
    int32_t nValue64;
  };
  char cPhase;  // the trading phase
  char reserved69[3];
  int32_t nPreClose;  // prices in 1/10000 yuan
  int32_t nOpenPrice;  // the day's prices A to C: open, high, low
  int32_t nHighPrice;
  int32_t nLowPrice;
  int32_t nLastPrice;
  union {
    int32_t nAskPrice[10];
    uint32_t arrnAskPrice[10];
  };
  union {
    int32_t nAskVolume[10];  // shares
    uint32_t arrnAskVolume[10];
  };
  union {
    int32_t nBidPrice[10];
    uint32_t arrnBidPrice[10];
  };
  union {
    int32_t nBidVolume[10];
    uint32_t arrnBidVolume[10];
  };
  union {
    int32_t nReserved252;
    uint32_t nValue252;
  };
  union {
    int64_t nVolume;  // the day's volume in shares
    int64_t iTotalVolume;
  };
  union {
    double dAmount;
    double dTotalAmount;
  };
  char reserved272[24];
  int32_t nFundValue;
  int32_t nValue300;
  int32_t nUpperLimit;  // price limits of the day
  int32_t nLowerLimit;
  char reserved312[12];
};
#pragma pack(pop)
static_assert(sizeof(CKRDCM_struStockMarketCode) == 60, "stock code record is 60 bytes");
static_assert(offsetof(CKRDCM_struStockMarketCode, szName) == 24, "");
static_assert(offsetof(CKRDCM_struStockMarketCode, nMarket) == 56, "");
static_assert(sizeof(CKRDCM_struOptionMarketCode) == 76, "option code record is 76 bytes");
static_assert(offsetof(CKRDCM_struOptionMarketCode, szTradeCode) == 16, "");
static_assert(offsetof(CKRDCM_struOptionMarketCode, szName) == 40, "");
static_assert(offsetof(CKRDCM_struOptionMarketCode, nMarket) == 72, "");
static_assert(sizeof(CKRDCM_struStockMarketData) == 324, "stock snapshot record");
static_assert(offsetof(CKRDCM_struStockMarketData, nDecimals) == 60, "");
static_assert(offsetof(CKRDCM_struStockMarketData, nTime) == 64, "");
static_assert(offsetof(CKRDCM_struStockMarketData, nPreClose) == 72, "");
static_assert(offsetof(CKRDCM_struStockMarketData, nLastPrice) == 88, "");
static_assert(offsetof(CKRDCM_struStockMarketData, nAskPrice) == 92, "");
static_assert(offsetof(CKRDCM_struStockMarketData, nAskVolume) == 132, "");
static_assert(offsetof(CKRDCM_struStockMarketData, nBidPrice) == 172, "");
static_assert(offsetof(CKRDCM_struStockMarketData, nBidVolume) == 212, "");
static_assert(offsetof(CKRDCM_struStockMarketData, nVolume) == 256, "");
static_assert(offsetof(CKRDCM_struStockMarketData, dAmount) == 264, "");
static_assert(offsetof(CKRDCM_struStockMarketData, cPhase) == 68, "");
static_assert(offsetof(CKRDCM_struStockMarketData, nFundValue) == 296, "");
static_assert(offsetof(CKRDCM_struStockMarketData, nUpperLimit) == 304, "");
static_assert(offsetof(CKRDCM_struStockMarketData, nLowerLimit) == 308, "");

// One instrument of a code list as the layer keeps it. Its int at 4 is, for stocks, the snapshot type
// (1: compact snapshots).
typedef KRMD_struSecurityCode KR_struStockCode;
typedef KRMD_struSecurityCode KR_struOptionCode;
enum { KR_CODE_ROW_SIZE = int(sizeof(KRMD_struSecurityCode)) };

struct CKRRADorivuServerAccountInfo;

struct KR_MarketCalls {
  int (*GetServerAccoutInfo)(CKRRADorivuServerAccountInfo*& entries, int& count, int handle);
  int (*GetMaintianData)(int handle, int kind, char*& rows, int& count, int bufferBytes, char* codes, int codeCount,
                         int tick);
  int (*SendReqData)(int handle, char* head, char* body, char* a4, char* a5, char* a6, char* a7);
};
