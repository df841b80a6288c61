// Rows of the option fund, position, order and fill queries (140301-140306,
// the refresh queries 990000/990001; the layouts also serve 140308, 140505,
// 140320 and 140321), and the value codes these rows carry.
//
// Byte-packed: offsets and sizes are part of the wire and the journal format.
// Answer rows open with account text 1, account text 2 and the fund account.
#pragma once

#include <cstddef>
#include <cstdint>

#include "TradeRecOptionOrder.h"

// Order status (cOrderStatus of an order row).
#define KR_ORDER_STATUS_NOT_REPORTED      '0'  // 未报
// Being reported at this moment. Together with '0' and 'a' it covers the stages before the order
// counts as reported.
#define KR_ORDER_STATUS_REPORTING         '1'  // 正报
#define KR_ORDER_STATUS_REPORTED          '2'  // 已报
// Reported, with a cancel requested but not yet carried out. It is not a final state.
#define KR_ORDER_STATUS_CANCEL_PENDING    '3'  // 已报待撤
// Partly filled with a cancel pending. Only the unfilled rest can still be cancelled.
#define KR_ORDER_STATUS_PART_CANCEL_PEND  '4'  // 部成待撤
// Part was filled and the rest cancelled, so unlike '4' nothing is left open. An order of 10 with
// 4 filled and 6 cancelled is such a case.
#define KR_ORDER_STATUS_PART_CANCELLED    '5'  // 部撤
#define KR_ORDER_STATUS_CANCELLED         '6'  // 已撤
// Still open for its unfilled rest, in contrast to '5'.
#define KR_ORDER_STATUS_PART_FILLED       '7'  // 部成
#define KR_ORDER_STATUS_FILLED            '8'  // 已成
#define KR_ORDER_STATUS_INVALID           '9'  // 废单
// Waiting to be reported. The codes go on with letters after '9', so turning a status into an
// index with c - '0' breaks here: in ASCII 'a' gives 49, not 10.
#define KR_ORDER_STATUS_WAIT_REPORT       'a'  // 待报
// Refused on the exchange side; kept apart from '9', the invalid order.
#define KR_ORDER_STATUS_EXCH_REJECTED     'b'  // 场内拒绝

// Fill status (cFillStatus of a fill row).
#define KR_FILL_STATUS_NORMAL             '0'  // 普通成交
// A fill row can record a cancel rather than a trade. Check the status before adding up the fill
// rows of an order.
#define KR_FILL_STATUS_CANCEL             '1'  // 撤单成交
// A fill row that belongs to an invalid order, likewise not an ordinary trade.
#define KR_FILL_STATUS_INVALID            '2'  // 废单成交

// Position side (cPositionSide of a position row).
#define KR_POS_SIDE_RIGHT                 '0'  // long (right) position
// Here '1' means a short position, while in cCovered the same character means covered. The covered
// position has its own value '2' in this field.
#define KR_POS_SIDE_OBLIGATION            '1'  // short (obligation) position
#define KR_POS_SIDE_COVERED               '2'  // covered position

// Query direction of paged requests: '0' the whole set from the start, '1'
// the rows after the given position string.
#define KR_QUERY_DIR_ALL                  '0'
// To fetch the next page, send the position string of the last row received; that row itself is
// not returned again. If the last row has a locally made position string, it must not be used for
// this.
#define KR_QUERY_DIR_AFTER                '1'

// Fill rows whose position string starts with this are made locally by the
// trade data layer and are not a position to continue from.
#define KR_LOCAL_FILL_POSITION_PREFIX     "KRCD_"

// Trade types (KR_OPT_TRADE_*) and price types (KR_OPT_PRICE_*): see
// TradeRecOptionOrder.h. With any price type other than the market kinds
// 2-6 and 8 the order price applies.

#pragma pack(push, 1)

// 140301 answer, one row per currency.
struct CKROptionAnsFun0301
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szFundAccount[16];   //  24
    // Rows are told apart by currency, so one account can yield several. Pick the row by this
    // character before using its amounts.
    char    cCurrency;           //  40  '0' renminbi
    char    cCode2;              //  41
    // Twelve doubles follow the two characters without a gap, from 42 to 42 + 12 * 8 = 138. None
    // of them is 8-byte aligned.
    double  dAvailable;          //  42
    double  dWithdrawable;       //  50
    double  dAmount3;            //  58
    double  dOptionMarketValue;  //  66
    double  dAmount5;            //  74
    double  dDynamicEquity;      //  82  dynamic market-value equity
    double  dAmount7;            //  90
    double  dAmount8;            //  98
    double  dMarginFrozen;       // 106  margin in use and frozen
    double  dAmount10;           // 114
    // Multiply by 100 to show a percentage: 0.123456 is 12.3456%, so six decimals here leave four
    // in the percentage.
    double  dRiskDegree1;        // 122  fraction (0.5 is 50%), 6 decimals
    double  dRiskDegree2;        // 130  fraction, 6 decimals
};

// Position query request (140302, 140308, 140505).
struct CKROptionReqFun0302
{
    char    Common[220];         //   0
    int32_t nQueryMode;          // 220
    int32_t nMarket;             // 224
    char    szHolderAccount[16]; // 228
    char    szContractCode[16];  // 244
    // Pushes direction and row count to 261 and 262. The orders and fills request has a security
    // code at this offset, so the two requests agree only up to 259.
    char    cPositionKind;       // 260
    char    cDirection;          // 261
    int32_t nRowCount;           // 262
    // Taken from the szPosition of an answer row when cDirection is '1'.
    char    szPosition[40];      // 266  position string (text triple)
};

// 140302 answer, one row per position.
struct CKROptionAnsFun0302
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szFundAccount[16];   //  24
    int32_t nMarket;             //  40
    char    szHolderAccount[16]; //  44
    char    szContractCode[16];  //  60
    char    szTradeCode[24];     //  76
    char    szContractName[40];  // 100
    char    szSecCode[24];       // 140  underlying security code
    char    szUnderlyingName[24];// 164
    char    szPosition[40];      // 188  text triple
    char    cCode1;              // 228
    char    cCode2;              // 229
    // One of the KR_POS_SIDE_* characters. The same contract can be held on more than one side, so
    // the contract code alone may not identify a row.
    char    cPositionSide;       // 230
    // Six 8-byte quantities run from here to 278, each on an odd offset.
    int64_t llPrevPosition;      // 231
    int64_t llQuantity2;         // 239
    int64_t llAvailable;         // 247
    int64_t llTotalPosition;     // 255
    int64_t llQuantity5;         // 263
    int64_t llQuantity6;         // 271
    // A price in the midst of quantities: the opened and closed quantities of the day follow it,
    // so the integer block cannot be summed or scaled as one.
    int64_t llCurPrice;          // 279
    int64_t llOpenedToday;       // 287
    int64_t llClosedToday;       // 295
    double  dAmount1;            // 303
    double  dMargin;             // 311  position margin
    // An integer price between doubles. Reading the stretch from 303 on as an array of doubles
    // would misread these 8 bytes.
    int64_t llCostPrice;         // 319
    double  dContractCost;       // 327
    double  dMarketValue;        // 335
    double  dFloatProfit;        // 343  reference (floating) profit and loss
    double  dExerciseProfit;     // 351  estimated exercise profit and loss
};

// Orders and fills query request (140303-140306, 990000, 990001).
struct CKROptionReqFun0303
{
    char    Common[220];         //   0
    int32_t nQueryMode;          // 220
    int32_t nMarket;             // 224
    char    szHolderAccount[16]; // 228
    char    szContractCode[16];  // 244
    // Security code and order number are the two fields that the position request lacks; they move
    // the direction to 308.
    char    szSecCode[24];       // 260
    char    szOrderNo[24];       // 284
    // Uses the same '0' and '1' as the position request, although it lies 47 bytes further on.
    char    cDirection;          // 308
    int32_t nRowCount;           // 309
    char    szPosition[40];      // 313  text triple
};

// Order row (140303, 140304, 140320, 990000).
struct CKROptionAnsFun0303
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szFundAccount[16];   //  24
    int32_t nMarket;             //  40
    char    szHolderAccount[16]; //  44
    // The seat stands between holder account and contract code, so the contract code is at 92 here
    // but at 60 in a position row.
    char    szSeat[32];          //  60
    char    szContractCode[16];  //  92
    char    szTradeCode[24];     // 108
    char    szContractName[40];  // 132
    char    szSecCode[24];       // 172  underlying security code
    char    szUnderlyingName[24];// 196
    // Differs from the position rows, which have it at 188: the 32-byte seat moves it to 220.
    char    szPosition[40];      // 220  text triple
    char    szOrderNo[24];       // 260
    char    szDeclareNo[24];     // 284
    char    szBatchNo[24];       // 308
    // Up to this offset, 332, the order row and the fill row are laid out alike. The fill row then
    // inserts its fill number.
    char    cCode;               // 332
    // Holds a KR_ORDER_STATUS_* character, letters included.
    char    cOrderStatus;        // 333
    int32_t nTradeType;          // 334
    char    cOpenClose;          // 338
    char    cCovered;            // 339
    // Tells whether llOrderPrice is meaningful; for market kinds the order price does not apply.
    int32_t nPriceType;          // 340
    int32_t nOrderDate;          // 344
    int32_t nOrderTime;          // 348
    int64_t llOrderQty;          // 352
    int64_t llOrderPrice;        // 360
    int64_t llFilledQty;         // 368
    // Depends on llOrderPrice for its coded form, so the order price has to stay ahead of it.
    int64_t llAvgPrice;          // 376  coded against llOrderPrice
    // Stands beside the filled quantity: an order of 10 with 4 filled and 6 cancelled has nothing
    // left open.
    int64_t llCancelledQty;      // 384
    double  dAmount;             // 392
    // Only the order row has this text; the fill row ends with the amount.
    char    szRemark[64];        // 400
};

// Cancellable-order row: the order row under a second name.
typedef CKROptionAnsFun0303 CKROptionAnsFun0304;

// Fill row (140305, 140306, 140321, 990001).
struct CKROptionAnsFun0306
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szFundAccount[16];   //  24
    int32_t nMarket;             //  40
    char    szHolderAccount[16]; //  44
    char    szSeat[32];          //  60
    char    szContractCode[16];  //  92
    char    szTradeCode[24];     // 108
    char    szContractName[40];  // 132
    char    szSecCode[24];       // 172
    char    szUnderlyingName[24];// 196
    // May start with KR_LOCAL_FILL_POSITION_PREFIX. Check for that before using it as the start of
    // the next page.
    char    szPosition[40];      // 220  text triple
    char    szOrderNo[24];       // 260
    char    szDeclareNo[24];     // 284
    char    szBatchNo[24];       // 308
    // These 24 bytes put the fields from cCode to dAmount 24 bytes higher than in the order row:
    // the status is at 357 instead of 333 and the amount at 416 instead of 392.
    char    szFillNo[24];        // 332
    char    cCode;               // 356
    // Holds a KR_FILL_STATUS_* character. The digits overlap with the order status codes, so '1'
    // here is a cancel and there an order being reported.
    char    cFillStatus;         // 357
    int32_t nTradeType;          // 358
    char    cOpenClose;          // 362
    char    cCovered;            // 363
    int32_t nPriceType;          // 364
    // Date and time of the fill stand where the order row, allowing for the shift of 24, has those
    // of the order.
    int32_t nFillDate;           // 368
    int32_t nFillTime;           // 372
    int64_t llOrderQty;          // 376
    int64_t llOrderPrice;        // 384
    int64_t llFilledQty;         // 392
    int64_t llAvgPrice;          // 400  coded against llOrderPrice
    int64_t llCancelledQty;      // 408
    double  dAmount;             // 416
};

#pragma pack(pop)

// 130 + 8 = 138 bytes for each currency row.
static_assert(sizeof(CKROptionAnsFun0301) == 138, "CKROptionAnsFun0301 size");
static_assert(offsetof(CKROptionAnsFun0301, cCurrency) == 40, "offset");
static_assert(offsetof(CKROptionAnsFun0301, dAvailable) == 42, "offset");
static_assert(offsetof(CKROptionAnsFun0301, dOptionMarketValue) == 66, "offset");
static_assert(offsetof(CKROptionAnsFun0301, dDynamicEquity) == 82, "offset");
static_assert(offsetof(CKROptionAnsFun0301, dMarginFrozen) == 106, "offset");
static_assert(offsetof(CKROptionAnsFun0301, dRiskDegree1) == 122, "offset");
static_assert(offsetof(CKROptionAnsFun0301, dRiskDegree2) == 130, "offset");

static_assert(sizeof(CKROptionReqFun0302) == 306, "CKROptionReqFun0302 size");
static_assert(offsetof(CKROptionReqFun0302, szContractCode) == 244, "offset");
static_assert(offsetof(CKROptionReqFun0302, cPositionKind) == 260, "offset");
static_assert(offsetof(CKROptionReqFun0302, cDirection) == 261, "offset");
static_assert(offsetof(CKROptionReqFun0302, nRowCount) == 262, "offset");
static_assert(offsetof(CKROptionReqFun0302, szPosition) == 266, "offset");

// Odd at 359, so the rows of an array start on changing alignments; no row may be assumed to be
// aligned.
static_assert(sizeof(CKROptionAnsFun0302) == 359, "CKROptionAnsFun0302 size");
static_assert(offsetof(CKROptionAnsFun0302, szContractCode) == 60, "offset");
static_assert(offsetof(CKROptionAnsFun0302, szTradeCode) == 76, "offset");
static_assert(offsetof(CKROptionAnsFun0302, szContractName) == 100, "offset");
static_assert(offsetof(CKROptionAnsFun0302, szSecCode) == 140, "offset");
static_assert(offsetof(CKROptionAnsFun0302, szUnderlyingName) == 164, "offset");
static_assert(offsetof(CKROptionAnsFun0302, szPosition) == 188, "offset");
static_assert(offsetof(CKROptionAnsFun0302, cPositionSide) == 230, "offset");
static_assert(offsetof(CKROptionAnsFun0302, llPrevPosition) == 231, "offset");
static_assert(offsetof(CKROptionAnsFun0302, llQuantity2) == 239, "offset");
static_assert(offsetof(CKROptionAnsFun0302, llAvailable) == 247, "offset");
static_assert(offsetof(CKROptionAnsFun0302, llTotalPosition) == 255, "offset");
static_assert(offsetof(CKROptionAnsFun0302, llCurPrice) == 279, "offset");
static_assert(offsetof(CKROptionAnsFun0302, llClosedToday) == 295, "offset");
static_assert(offsetof(CKROptionAnsFun0302, dAmount1) == 303, "offset");
static_assert(offsetof(CKROptionAnsFun0302, dMargin) == 311, "offset");
static_assert(offsetof(CKROptionAnsFun0302, llCostPrice) == 319, "offset");
static_assert(offsetof(CKROptionAnsFun0302, dContractCost) == 327, "offset");
static_assert(offsetof(CKROptionAnsFun0302, dExerciseProfit) == 351, "offset");

// 313 + 40 = 353. The history request adds two dates to this layout and comes to 361.
static_assert(sizeof(CKROptionReqFun0303) == 353, "CKROptionReqFun0303 size");
static_assert(offsetof(CKROptionReqFun0303, szContractCode) == 244, "offset");
static_assert(offsetof(CKROptionReqFun0303, szSecCode) == 260, "offset");
static_assert(offsetof(CKROptionReqFun0303, szOrderNo) == 284, "offset");
static_assert(offsetof(CKROptionReqFun0303, cDirection) == 308, "offset");
static_assert(offsetof(CKROptionReqFun0303, nRowCount) == 309, "offset");
static_assert(offsetof(CKROptionReqFun0303, szPosition) == 313, "offset");

// 400 + 64 = 464. The second name for cancellable orders is a typedef of this struct, so a change
// here alters that row too.
static_assert(sizeof(CKROptionAnsFun0303) == 464, "CKROptionAnsFun0303 size");
static_assert(offsetof(CKROptionAnsFun0303, nMarket) == 40, "offset");
static_assert(offsetof(CKROptionAnsFun0303, szSeat) == 60, "offset");
static_assert(offsetof(CKROptionAnsFun0303, szContractCode) == 92, "offset");
static_assert(offsetof(CKROptionAnsFun0303, szTradeCode) == 108, "offset");
static_assert(offsetof(CKROptionAnsFun0303, szContractName) == 132, "offset");
static_assert(offsetof(CKROptionAnsFun0303, szSecCode) == 172, "offset");
static_assert(offsetof(CKROptionAnsFun0303, szUnderlyingName) == 196, "offset");
static_assert(offsetof(CKROptionAnsFun0303, szPosition) == 220, "offset");
static_assert(offsetof(CKROptionAnsFun0303, szOrderNo) == 260, "offset");
static_assert(offsetof(CKROptionAnsFun0303, szDeclareNo) == 284, "offset");
static_assert(offsetof(CKROptionAnsFun0303, szBatchNo) == 308, "offset");
static_assert(offsetof(CKROptionAnsFun0303, cCode) == 332, "offset");
static_assert(offsetof(CKROptionAnsFun0303, cOrderStatus) == 333, "offset");
static_assert(offsetof(CKROptionAnsFun0303, nTradeType) == 334, "offset");
static_assert(offsetof(CKROptionAnsFun0303, cOpenClose) == 338, "offset");
static_assert(offsetof(CKROptionAnsFun0303, cCovered) == 339, "offset");
static_assert(offsetof(CKROptionAnsFun0303, nPriceType) == 340, "offset");
static_assert(offsetof(CKROptionAnsFun0303, nOrderDate) == 344, "offset");
static_assert(offsetof(CKROptionAnsFun0303, nOrderTime) == 348, "offset");
static_assert(offsetof(CKROptionAnsFun0303, llOrderQty) == 352, "offset");
static_assert(offsetof(CKROptionAnsFun0303, llOrderPrice) == 360, "offset");
static_assert(offsetof(CKROptionAnsFun0303, llFilledQty) == 368, "offset");
static_assert(offsetof(CKROptionAnsFun0303, llAvgPrice) == 376, "offset");
static_assert(offsetof(CKROptionAnsFun0303, llCancelledQty) == 384, "offset");
static_assert(offsetof(CKROptionAnsFun0303, dAmount) == 392, "offset");
static_assert(offsetof(CKROptionAnsFun0303, szRemark) == 400, "offset");

// 464 less the 64-byte remark plus the 24-byte fill number gives 424.
static_assert(sizeof(CKROptionAnsFun0306) == 424, "CKROptionAnsFun0306 size");
static_assert(offsetof(CKROptionAnsFun0306, szFillNo) == 332, "offset");
static_assert(offsetof(CKROptionAnsFun0306, cCode) == 356, "offset");
static_assert(offsetof(CKROptionAnsFun0306, cFillStatus) == 357, "offset");
static_assert(offsetof(CKROptionAnsFun0306, nTradeType) == 358, "offset");
static_assert(offsetof(CKROptionAnsFun0306, cOpenClose) == 362, "offset");
static_assert(offsetof(CKROptionAnsFun0306, cCovered) == 363, "offset");
static_assert(offsetof(CKROptionAnsFun0306, nPriceType) == 364, "offset");
static_assert(offsetof(CKROptionAnsFun0306, nFillDate) == 368, "offset");
static_assert(offsetof(CKROptionAnsFun0306, nFillTime) == 372, "offset");
static_assert(offsetof(CKROptionAnsFun0306, llOrderQty) == 376, "offset");
static_assert(offsetof(CKROptionAnsFun0306, llOrderPrice) == 384, "offset");
static_assert(offsetof(CKROptionAnsFun0306, llFilledQty) == 392, "offset");
static_assert(offsetof(CKROptionAnsFun0306, llAvgPrice) == 400, "offset");
static_assert(offsetof(CKROptionAnsFun0306, llCancelledQty) == 408, "offset");
static_assert(offsetof(CKROptionAnsFun0306, dAmount) == 416, "offset");
