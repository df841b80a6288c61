// The records of LegBook's interface and of its position files: the position head, the legs, the trade
// types, the unfinished legs, the log rows, the monitor condition, the kept answers and the engine's own
// request marks and pending-order traces. Packed; sizes and the offsets other code reads are asserted.
// Portable: no Windows header.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "TradeRecOptionQuery.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

enum COMBPOS { KR_COMBPOS_FIRST = 0, KR_COMBPOS_SECOND = 1 };
enum OPENCLOSEFALG { KR_OPENCLOSE_OPEN = 0, KR_OPENCLOSE_CLOSE = 1 };
// 0-7 opening in progress, 8 opened, 9-15 closing in progress, 16 closed. Callers open with 3, close with 11.
enum PRJSTATUS {
  KR_PRJ_NEW = 0,
  KR_PRJ_OPEN_START = 3,
  KR_PRJ_OPENED = 8,
  KR_PRJ_CLOSE_START = 11,
  KR_PRJ_CLOSED = 16,
};

// Trade server kinds the positions tell apart (the trade data layer's KRZIVERAV_TYPE values).
enum { KR_ARB_ACC_STOCK = 10111, KR_ARB_ACC_CREDIT = 10112, KR_ARB_ACC_OPTION = 10114 };

// Sizes of the rows the positions keep and of the account rows they copy.
enum {
  KR_ARB_LOGIN_ROW = 244,
  KR_ARB_HOLDER_ROW = 119,
};

#pragma pack(push, 1)

struct __KR_ArbPositionHead {
  int64_t nId;          // from the library's id counter
  int64_t nReference;   // the caller's reference given to OnCreateArb
  int32_t nCreateDate;  // yyyymmdd, local
  int32_t nCreateTime;  // hhmmss
  int32_t nOpenDate;
  int32_t nOpenTime;
  int32_t nCloseDate;
  int32_t nCloseTime;
  int32_t nStatus;       // PRJSTATUS
  double dOpenProgress;  // per cent
  double dCloseProgress;
  double dFloatProfit;
  char szName0[64];  // at most 60 characters
  double dMultiple0;
  char szName1[64];
  double dMultiple1;
  double dIndicators[10];  // 601..605 of each side's first leg, side 0 then side 1, value / 10000
};

struct __KR_BasketStock {
  char szCode[32];        // option: trading code (its first six characters are the underlying's code)
  char szOptionCode[16];  // option: exchange code of the contract
  char szName[64];
  int32_t nMarket;   // 6 option; 0 and 1 the stock markets
  int32_t nUnitQty;  // quantity per unit of the multiple
  char reserved120[16];
  int32_t nLastPrice;
  int32_t nPrevPrice;
  int32_t nState;  // stock legs: 0 normal, 1 upper limit, 2 lower limit, 3 suspended
  int32_t nOpenTarget;
  int32_t nOpenFilled;
  int32_t nOpenPrice;
  int32_t nOpenAvgPrice;
  int32_t nOpenPriceKind;
  int32_t nOpenStepCode;
  int32_t nCloseTarget;
  int32_t nCloseFilled;
  int32_t nClosePrice;
  int32_t nCloseAvgPrice;
  int32_t nClosePriceKind;
  int32_t nCloseStepCode;
  double dFloatProfit;
  char reserved204[64];
};

struct __KR_TradeType {
  int32_t nPriceKind;  // 0-12
  int32_t nStepCode;   // -5..5
  int32_t nTradeKind;  // 0-9
  int32_t nChaseKind;  // 14 market FAK, 13 market FOK, else a price kind
};

struct __KR_Unfinish {
  char szCode[24];
  char szOptionCode[16];
  char szName[36];
  int32_t nMarket;
  int32_t nTarget;
  int32_t nFilled;
  int32_t nRemain;
  int32_t nNoCancellable;  // 1: the side has no cancellable order of this leg
  // The leg's order direction under the side's trade kind for the phase (opening or closing): 'B' buy
  // (direction codes 1, 11, 13), 'S' sell (2, 12, 14), 0 when that kind has none. The detail views show
  // this byte as "买入"/"卖出"; KR_TradeKindSide makes it.
  char cDirection;
};

struct __KR_TradeInfo_Log {
  int64_t nId;
  int32_t nHidden;  // non-zero: memory only (setting rows)
  int32_t nDate;    // yyyymmdd
  int32_t nTime;    // hhmmssmmm
  char cResult;     // '0' normal, '1' failure
  char reserved21[3];
  char szText[256];
  char szCategory[64];
};

struct KR_PolicyMonitorParam {
  int32_t nWnd1;
  int32_t nWnd2;
  int32_t nQuantityKind;  // 0 intrinsic value, 1 underlying's last price, 2 spread of two legs
  char szCompare[5];
  double dThreshold;
};

struct __KR_OptionAnsKeep {
  CKROptionAnsFun0200 row;
  char reserved210[2];
  int32_t nDate;
};

struct __KR_StockAnsKeep {
  CKRStockAnsFun0200 row;
  int32_t nDate;
};

struct __KR_StockCancelKeep {
  CKRStockAnsFun0201 row;
  int32_t nDate;
};

// One request a position sent, keyed by its pack id.
struct __KR_RequestMark {
  int64_t nPackId;
  char szAccount[16];
  char szOrderRef[24];
};

// One row sent whose fate is still open, keyed by the row's code.
struct __KR_OrderTrace {
  char cKind;  // '0' order, '1' cancel, '2' chase re-order
  char szCode[40];
  char szOrderRef[24];
  char szContract[24];
  char reserved89[3];
  int32_t nZero;
  int32_t nSeconds;  // local seconds since midnight when made
  int32_t nLife;     // 150
};

// The head of a position file: record counts and sizes, then the format text.
struct __KR_ArbFileHead {
  int32_t nHeadSize;  // 264
  int32_t nPosHeadSize;
  int32_t nTradeTypeSize;
  int32_t nLogin0, nLoginSize0, nHolder0, nHolderSize0, nItems0, nItemSize0;
  int32_t nLogin1, nLoginSize1, nHolder1, nHolderSize1, nItems1, nItemSize1;
  int32_t nLegs0, nLegs1, nLegSize;
  int32_t nLogs0, nLogs1, nLogSize;
  int32_t nStockOrders0, nStockOrderSize0, nStockFills0, nStockFillSize0;
  int32_t nStockOrders1, nStockOrderSize1, nStockFills1, nStockFillSize1;
  int32_t nOptOrders0, nOptFills0, nOptOrderSize0, nOptFillSize0;  // the option groups: counts, then sizes
  int32_t nOptOrders1, nOptFills1, nOptOrderSize1, nOptFillSize1;
  int32_t nStockKeeps0, nStockKeepSize0, nStockKeeps1, nStockKeepSize1;
  int32_t nOptKeeps0, nOptKeepSize0, nOptKeeps1, nOptKeepSize1;
  char szFormat[84];
};

#pragma pack(pop)

static_assert(sizeof(__KR_ArbPositionHead) == 292, "position head");
static_assert(offsetof(__KR_ArbPositionHead, nCreateDate) == 16, "");
static_assert(offsetof(__KR_ArbPositionHead, nCreateTime) == 20, "");
static_assert(offsetof(__KR_ArbPositionHead, nStatus) == 40, "");
static_assert(offsetof(__KR_ArbPositionHead, dOpenProgress) == 44, "");
static_assert(offsetof(__KR_ArbPositionHead, dFloatProfit) == 60, "");
static_assert(offsetof(__KR_ArbPositionHead, szName0) == 68, "");
static_assert(offsetof(__KR_ArbPositionHead, dMultiple0) == 132, "");
static_assert(offsetof(__KR_ArbPositionHead, szName1) == 140, "");
static_assert(offsetof(__KR_ArbPositionHead, dMultiple1) == 204, "");
static_assert(offsetof(__KR_ArbPositionHead, dIndicators) == 212, "");
static_assert(sizeof(__KR_BasketStock) == 268, "leg");
static_assert(offsetof(__KR_BasketStock, szOptionCode) == 32, "");
static_assert(offsetof(__KR_BasketStock, szName) == 48, "");
static_assert(offsetof(__KR_BasketStock, nMarket) == 112, "");
static_assert(offsetof(__KR_BasketStock, nUnitQty) == 116, "");
static_assert(offsetof(__KR_BasketStock, nLastPrice) == 136, "");
static_assert(offsetof(__KR_BasketStock, nState) == 144, "");
static_assert(offsetof(__KR_BasketStock, nOpenTarget) == 148, "");
static_assert(offsetof(__KR_BasketStock, nCloseTarget) == 172, "");
static_assert(offsetof(__KR_BasketStock, nCloseFilled) == 176, "");
static_assert(offsetof(__KR_BasketStock, dFloatProfit) == 196, "");
static_assert(sizeof(__KR_TradeType) == 16, "trade type");
static_assert(sizeof(__KR_Unfinish) == 97, "unfinished leg");
static_assert(offsetof(__KR_Unfinish, nMarket) == 76, "");
static_assert(offsetof(__KR_Unfinish, nNoCancellable) == 92, "");
static_assert(offsetof(__KR_Unfinish, cDirection) == 96, "");
static_assert(sizeof(__KR_TradeInfo_Log) == 344, "log row");
static_assert(offsetof(__KR_TradeInfo_Log, nTime) == 16, "");
static_assert(offsetof(__KR_TradeInfo_Log, cResult) == 20, "");
static_assert(offsetof(__KR_TradeInfo_Log, szText) == 24, "");
static_assert(offsetof(__KR_TradeInfo_Log, szCategory) == 280, "");
static_assert(sizeof(KR_PolicyMonitorParam) == 25, "monitor condition");
static_assert(offsetof(KR_PolicyMonitorParam, szCompare) == 12, "");
static_assert(offsetof(KR_PolicyMonitorParam, dThreshold) == 17, "");
static_assert(sizeof(__KR_OptionAnsKeep) == 216, "");
static_assert(offsetof(__KR_OptionAnsKeep, nDate) == 212, "");
static_assert(sizeof(__KR_StockAnsKeep) == 220, "");
static_assert(offsetof(__KR_StockAnsKeep, nDate) == 216, "");
static_assert(sizeof(__KR_StockCancelKeep) == 176, "");
static_assert(sizeof(__KR_RequestMark) == 48, "");
static_assert(offsetof(__KR_RequestMark, szOrderRef) == 24, "");
static_assert(sizeof(__KR_OrderTrace) == 104, "");
static_assert(offsetof(__KR_OrderTrace, szOrderRef) == 41, "");
static_assert(offsetof(__KR_OrderTrace, szContract) == 65, "");
static_assert(offsetof(__KR_OrderTrace, nSeconds) == 96, "");
static_assert(sizeof(__KR_ArbFileHead) == 264, "position file head");
static_assert(offsetof(__KR_ArbFileHead, nLogin0) == 12, "");
static_assert(offsetof(__KR_ArbFileHead, nLogin1) == 36, "");
static_assert(offsetof(__KR_ArbFileHead, nLegs0) == 60, "");
static_assert(offsetof(__KR_ArbFileHead, nLogs0) == 72, "");
static_assert(offsetof(__KR_ArbFileHead, nStockOrders0) == 84, "");
static_assert(offsetof(__KR_ArbFileHead, nStockOrders1) == 100, "");
static_assert(offsetof(__KR_ArbFileHead, nOptOrders0) == 116, "");
static_assert(offsetof(__KR_ArbFileHead, nOptFillSize0) == 128, "");
static_assert(offsetof(__KR_ArbFileHead, nOptOrders1) == 132, "");
static_assert(offsetof(__KR_ArbFileHead, nStockKeeps0) == 148, "");
static_assert(offsetof(__KR_ArbFileHead, nOptKeepSize1) == 176, "");
static_assert(offsetof(__KR_ArbFileHead, szFormat) == 180, "");
