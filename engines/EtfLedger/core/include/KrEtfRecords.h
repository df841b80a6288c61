// The records of the ETF arbitrage positions: what crosses the library's exports and what the position
// file stores byte for byte. Byte-packed, little-endian; prices x 10000 in int64, quantities int64,
// dates yyyymmdd, times of day hhmmssmmm. Texts are GBK, zero-terminated within their field.
//
// Records that hold a window handle or a pointer keep their byte layout with 4-byte slots: a window
// handle is stored with HandleToLong and read with LongToHandle; the plan's piece-list slot is never
// read (the pieces live beside the record in memory, see EtfPositionFile.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

#pragma pack(push, 1)

struct __KR_ETFPosInfo {
  int64_t llPosID;      //   0
  int32_t nCreateDate;  //   8
  int32_t nCreateTime;  //  12
  int32_t nLeg1Date;    //  16  first leg sent (basket buy or ETF buy)
  int32_t nLeg1Time;    //  20
  int32_t nExDate;      //  24  creation or redemption sent
  int32_t nExTime;      //  28
  int32_t nLeg2Date;    //  32  second leg sent
  int32_t nLeg2Time;    //  36
  int32_t nDoneDate;    //  40  complete
  int32_t nDoneTime;    //  44
  int32_t nUnits;       //  48  creation units
  int32_t nUseStore;    //  52  1: held constituents are used
  int32_t nUpDown;      //  56  1: constituents at a limit price are still ordered
  char szEtfCode[24];   //  60
  char szEtfName[24];   //  84
  char szExCode[24];    // 108  creation/redemption code
  int32_t nMarket;      // 132  1 Shenzhen, 2 Shanghai
  int32_t nKind;        // 136  0 premium, 1 discount, 100 not chosen
  int32_t nStage;       // 140
  int32_t nProgress;    // 144  1/10000
  double dProfit;       // 148
  int64_t llBuyValue;   // 156
  int64_t llSellValue;  // 164
  double dCashDiff;     // 172  units x cash difference per unit
  double dMustCash;     // 180  units x must-substitute cash per unit
  int32_t nMinUnit;     // 188
};

struct __KR_ETFPosTradeInfo {
  char szEtfCode[24];      //   0
  double dBasketValue;     //  24
  int64_t llEtfAvail;      //  32
  int64_t llEtfCreatable;  //  40
  int64_t llBasketBuy;     //  48
  int64_t llBasketSell;    //  56
  int64_t llEtfBuy;        //  64
  int64_t llEtfSell;       //  72
  int64_t llEtfLast;       //  80
  int32_t nRefValue;       //  88
  int32_t nReserved;       //  92
  int32_t nUpLimit;        //  96
  int32_t nDownLimit;      // 100
  int32_t nNoQuote;        // 104
};

struct __KR_ETFTradeType {
  int32_t nPriceType;  // 0 automatic, 1/2 limits, 3 last, 4..13 asks tenth..best, 14..23 bids best..tenth
  int32_t nFloat;      // price ticks up (positive) or down
  int32_t nThird;      // carried along
};

struct __KR_ETFBasketStock {
  char szCode[24];         //   0
  char szName[24];         //  24
  int32_t nMarket;         //  48
  int32_t nUnTrade;        //  52  1: left out of basket orders
  int64_t llUnitQty;       //  56  per creation unit
  int32_t nQuoteState;     //  64  0 normal, 1 limit up, 2 limit down, 3 suspended, 4 no quote
  int64_t llLast;          //  68
  int64_t llPreClose;      //  76
  double dChange;          //  84
  int64_t llHeld;          //  92
  int64_t llAvail;         // 100
  int64_t llCreatable;     // 108
  char cSubFlag;           // 116  '0'/'1' tradeable, '2'/'4' cash, '3'/'5' refund or top-up
  double dAmount2;         // 117
  double dCashAmount;      // 125
  int64_t llBuyQty;        // 133
  int64_t llBuyPrice;      // 141
  int32_t nBuyPercent;     // 149
  int32_t nBuyPriceType;   // 153
  int32_t nBuyFloat;       // 157
  int64_t llSellQty;       // 161
  int64_t llSellPrice;     // 169
  int32_t nSellPercent;    // 177
  int32_t nSellPriceType;  // 181
  int32_t nSellFloat;      // 185
  char szReserved[64];     // 189
};

struct __KR_ETFStockPlan {
  char szCode[24];              //   0
  char szName[24];              //  24
  int32_t nMarket;              //  48
  int32_t nSide;                //  52  1 buy, 2 sell
  int64_t llOrderQty;           //  56
  int64_t llFilledQty;          //  64
  int64_t llRemainQty;          //  72
  int32_t nIdle;                //  80
  int32_t nPad1;                //  84
  int64_t llPrice;              //  88
  double dAmount;               //  96
  int32_t nState;               // 104
  int32_t nPad2;                // 108
  int64_t llPackID;             // 112
  int32_t nPiecesExpected;      // 120
  int32_t nPieceSlot;           // 124  the piece array in the original layout; never read
  int32_t nPiecesFilled;        // 128
  int32_t nPieceCapacity;       // 132
  __KR_ETFTradeType tradeType;  // 136  for the resend
  int32_t hWnd;                 // 148  HandleToLong
  int32_t nMsg;                 // 152
  int32_t nSendDate;            // 156
  int32_t nSendTime;            // 160
  int32_t nReserved;            // 164
};

struct __KR_ETFPlanPiece {
  int32_t nDate;        //  0
  int32_t nMarket;      //  4
  char szCode[24];      //  8
  char szContract[24];  // 32
  char szText[24];      // 56
  int32_t nResult;      // 80
  int32_t nAnswered;    // 84
};

struct __KR_ETFSentEntrust {
  int32_t nDate;           // 0  answer arrived
  int32_t nTime;           // 4
  CKRStockAnsFun0200 ans;  // 8
};

struct __KR_ETFSentPack {
  int64_t llPackID;     //  0
  char szAccount[16];   //  8
  char szBatchRef[24];  // 24
  int32_t nKind;        // 48
  char szEtfCode[24];   // 52
  char szExCode[24];    // 76
};

struct __KR_ETFExchange {
  char szEtfCode[24];   //   0
  char szEtfName[24];   //  24
  char szExCode[24];    //  48
  int32_t nDate;        //  72
  int32_t nMarket;      //  76
  int32_t nKind;        //  80  3 creation, 4 redemption, 5/6 cross-market
  int32_t nResult;      //  84
  char szContract[24];  //  88
  int64_t llQty;        // 112
  int32_t nProgress;    // 120
  int32_t nReserved1;   // 124
  int64_t llPackID;     // 128
  int32_t nAnswered;    // 136
  int32_t hWnd;         // 140  HandleToLong
  int32_t nMsg;         // 144
  int32_t nReserved2;   // 148
};

struct __KR_ETFTradeSum {
  char szCode[24];       //   0
  int32_t nMarket;       //  24
  int32_t nSide;         //  28
  int32_t nNothing;      //  32
  int32_t nReserved;     //  36
  int64_t llOrdered;     //  40
  int64_t llFilled;      //  48
  int64_t llUnfilled;    //  56
  double dFilledAmount;  //  64
  int64_t llRemaining;   //  72
  int64_t llPrice;       //  80
  double dCash;          //  88
  double dSubst;         //  96
};

struct __KR_ETFUnfinish {
  char szCode[24];      //  0
  char szName[24];      // 24
  int32_t nMarket;      // 48
  int32_t nSide;        // 52
  int64_t llOrderQty;   // 56
  int64_t llFilledQty;  // 64
  int64_t llRemainQty;  // 72
  int32_t nIdle;        // 80
};

struct __KR_ETFTradeLog {
  int64_t llPosID;      //   0
  int32_t nDate;        //   8
  int32_t nTime;        //  12
  int32_t nType;        //  16  1 kept in the trade log too, 2 file only
  char cResult;         //  20  '0' success
  char szCategory[32];  //  21
  char szText[128];     //  53
};

#pragma pack(pop)

// The trade login block of a position (memory only, natural layout): the 220-byte account block copied
// into every request row, up to ten 119-byte shareholder rows, their count and the trade server handle.
struct __KR_ETFLoginAcc {
  char szAccount[220];
  char szHolders[10][119];
  int32_t nHolderCount;
  int32_t nTradeHandle;
};

enum { KR_ETF_ACCOUNT_BYTES = 220, KR_ETF_HOLDER_BYTES = 119, KR_ETF_MAX_HOLDERS = 10, KR_ETF_ACCOUNT_ID_AT = 24 };

// The ETF information the caller hands to a position (the market data layer's ETF record and basket rows).
enum {
  KR_ETFINFO_CODE_AT = 1,
  KR_ETFINFO_MARKET_AT = 25,
  KR_ETFINFO_EXCODE_AT = 29,
  KR_ETFINFO_MINUNIT_AT = 56,
  KR_ETFINFO_CASHDIFF_AT = 68,
  KR_ETFINFO_COUNT_AT = 108,
  KR_ETFINFO_BYTES = 112,
  KR_ETFBASKET_ROW_BYTES = 77,
};

static_assert(sizeof(__KR_ETFPosInfo) == 192, "");
static_assert(offsetof(__KR_ETFPosInfo, nUnits) == 48, "");
static_assert(offsetof(__KR_ETFPosInfo, szEtfCode) == 60, "");
static_assert(offsetof(__KR_ETFPosInfo, szExCode) == 108, "");
static_assert(offsetof(__KR_ETFPosInfo, nMarket) == 132, "");
static_assert(offsetof(__KR_ETFPosInfo, nStage) == 140, "");
static_assert(offsetof(__KR_ETFPosInfo, dProfit) == 148, "");
static_assert(offsetof(__KR_ETFPosInfo, dCashDiff) == 172, "");
static_assert(offsetof(__KR_ETFPosInfo, dMustCash) == 180, "");
static_assert(offsetof(__KR_ETFPosInfo, nMinUnit) == 188, "");
static_assert(sizeof(__KR_ETFPosTradeInfo) == 108, "");
static_assert(offsetof(__KR_ETFPosTradeInfo, llEtfLast) == 80, "");
static_assert(offsetof(__KR_ETFPosTradeInfo, nNoQuote) == 104, "");
static_assert(sizeof(__KR_ETFTradeType) == 12, "");
static_assert(sizeof(__KR_ETFBasketStock) == 253, "");
static_assert(offsetof(__KR_ETFBasketStock, nQuoteState) == 64, "");
static_assert(offsetof(__KR_ETFBasketStock, llLast) == 68, "");
static_assert(offsetof(__KR_ETFBasketStock, cSubFlag) == 116, "");
static_assert(offsetof(__KR_ETFBasketStock, dCashAmount) == 125, "");
static_assert(offsetof(__KR_ETFBasketStock, llBuyQty) == 133, "");
static_assert(offsetof(__KR_ETFBasketStock, nBuyPriceType) == 153, "");
static_assert(offsetof(__KR_ETFBasketStock, llSellQty) == 161, "");
static_assert(offsetof(__KR_ETFBasketStock, nSellPriceType) == 181, "");
static_assert(offsetof(__KR_ETFBasketStock, szReserved) == 189, "");
static_assert(sizeof(__KR_ETFStockPlan) == 168, "");
static_assert(offsetof(__KR_ETFStockPlan, llPrice) == 88, "");
static_assert(offsetof(__KR_ETFStockPlan, nState) == 104, "");
static_assert(offsetof(__KR_ETFStockPlan, llPackID) == 112, "");
static_assert(offsetof(__KR_ETFStockPlan, nPieceSlot) == 124, "");
static_assert(offsetof(__KR_ETFStockPlan, tradeType) == 136, "");
static_assert(offsetof(__KR_ETFStockPlan, hWnd) == 148, "");
static_assert(offsetof(__KR_ETFStockPlan, nSendDate) == 156, "");
static_assert(sizeof(__KR_ETFPlanPiece) == 88, "");
static_assert(sizeof(CKRStockAnsFun0200) == 216, "");
static_assert(sizeof(__KR_ETFSentEntrust) == 224, "");
static_assert(offsetof(__KR_ETFSentEntrust, ans) + offsetof(CKRStockAnsFun0200, szOrderNo) == 108, "");
static_assert(offsetof(__KR_ETFSentEntrust, ans) + offsetof(CKRStockAnsFun0200, szSecCode) == 176, "");
static_assert(sizeof(__KR_ETFSentPack) == 100, "");
static_assert(offsetof(__KR_ETFSentPack, szExCode) == 76, "");
static_assert(sizeof(__KR_ETFExchange) == 152, "");
static_assert(offsetof(__KR_ETFExchange, llQty) == 112, "");
static_assert(offsetof(__KR_ETFExchange, llPackID) == 128, "");
static_assert(offsetof(__KR_ETFExchange, hWnd) == 140, "");
static_assert(sizeof(__KR_ETFTradeSum) == 104, "");
static_assert(offsetof(__KR_ETFTradeSum, llPrice) == 80, "");
static_assert(offsetof(__KR_ETFTradeSum, dSubst) == 96, "");
static_assert(sizeof(__KR_ETFUnfinish) == 84, "");
static_assert(offsetof(__KR_ETFUnfinish, nIdle) == 80, "");
static_assert(sizeof(__KR_ETFTradeLog) == 181, "");
static_assert(offsetof(__KR_ETFTradeLog, cResult) == 20, "");
static_assert(offsetof(__KR_ETFTradeLog, szCategory) == 21, "");
static_assert(offsetof(__KR_ETFTradeLog, szText) == 53, "");
static_assert(sizeof(CKRStockAnsFun0303) == 318, "");
static_assert(sizeof(CKRStockAnsFun0306) == 342, "");
static_assert(sizeof(CKRStockAnsFun0302) == 237, "");
