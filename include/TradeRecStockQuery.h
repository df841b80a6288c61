// Rows of the stock queries: shareholder accounts (110300, set 2 of the
// 110100/130100 login answers), funds (110301), positions (110302), orders of
// the day and cancellable orders (110303/110304), fills (110305/110306) and the
// service queries 990002-990004. The request rows also serve credit, futures
// and option numbers that ask the same question.
//
// Byte-packed: offsets and sizes are part of the wire and the journal format.
// Answer rows open with three account texts of 8, 16 and 16 bytes (the widths
// of the first three texts of the common block).
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Shareholder-account row.
struct CKRStockAnsFun0300
{
    // The three account texts take 8 + 16 + 16 = 40 bytes, so the first field specific to an
    // answer row starts at offset 40 throughout this file.
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24  fund account
    int32_t nMarket;             //  40
    // Account and seat are as wide as in the stock order row, 16 and 32 bytes, so both can be
    // copied there without being shortened.
    char    szHolderAccount[16]; //  44
    char    szText[24];          //  60
    char    szSeat[32];          //  84
    // The three flags are single characters with no terminating zero. Compare them as characters;
    // a string function would run on into the next flag and past the end of the row.
    char    cFlag1;              // 116
    char    cFlag2;              // 117
    char    cFlag3;              // 118
};

// Fund query request (110301, 120302, 130301, 140301, 140310).
struct CKRStockReqFun0301
{
    char    Common[220];         //   0
    int32_t nQueryMode;          // 220
    // One character and not a text. It makes the row 225 bytes long, and a sender that rounds the
    // length up to 228 would no longer match the layout.
    char    cCurrency;           // 224
};

// 110301 answer, one row per currency.
struct CKRStockAnsFun0301
{
    char    szAccText1[8];       //  0
    char    szAccText2[16];      //  8
    char    szAccText3[16];      // 24
    // Tells which currency the amounts of this row are in. Amounts of different rows must not be
    // added without conversion.
    char    cCurrency;           // 40
    char    cFlag;               // 41
    // Amounts in these rows are doubles, while prices and quantities are int64. Compare them with
    // a tolerance. The seven doubles start at 42, so they are unaligned and should be copied out
    // before use through a pointer.
    double  dAvailable;          // 42  available funds
    double  dAmount2;            // 50
    double  dAmount3;            // 58
    double  dMarketValue;        // 66
    double  dAmount5;            // 74
    double  dTotalAssets;        // 82
    double  dAmount7;            // 90
};

// Position query request (110302, 120305, 140307, 140309, 990004).
struct CKRStockReqFun0302
{
    char    Common[220];         //   0
    int32_t nQueryMode;          // 220
    int32_t nMarket;             // 224
    // Offset 228, not 224 as in the order row, because nQueryMode comes before the market here.
    char    szHolderAccount[16]; // 228
    char    szSecCode[24];       // 244
    char    cDirection;          // 268  query direction
    int32_t nRowCount;           // 269  requested row count
    // As wide as szPosition in the position rows of the answer, so a position text taken from such
    // a row fits here whole, including its zero.
    char    szPosition[40];      // 273  position string (text triple)
};

// 110302 answer, one row per position.
struct CKRStockAnsFun0302
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    int32_t nMarket;             //  40
    char    szHolderAccount[16]; //  44
    char    szSecCode[24];       //  60
    // Room for 23 bytes and the zero, which is 11 two-byte GBK characters.
    char    szSecName[24];       //  84
    char    szPosition[40];      // 108  text triple
    char    cFlag;               // 148
    // The five quantities fill 149 to 188 without a gap. A new one among them would move both
    // prices and the four amounts behind them.
    int64_t llShareBalance;      // 149
    int64_t llSellable;          // 157
    // One field serves both directions, so the row alone does not say whether the quantity can be
    // created or redeemed.
    int64_t llCreateRedeem;      // 165  creatable or redeemable quantity
    int64_t llHolding;           // 173
    int64_t llFrozen;            // 181
    int64_t llCostPrice;         // 189
    // llCostPrice has to be decoded first, since this value cannot be restored without it. Encoder
    // and decoder must use the same base, or the price comes out wrong with no visible error.
    int64_t llPrice2;            // 197  coded against llCostPrice
    double  dAmount1;            // 205
    double  dMarketValue;        // 213
    double  dFloatProfit;        // 221
    double  dAmount4;            // 229
};

// Orders and fills query request (110303-110306, 990002, 990003).
struct CKRStockReqFun0303
{
    char    Common[220];         //   0
    int32_t nQueryMode;          // 220
    int32_t nMarket;             // 224
    char    szHolderAccount[16]; // 228
    char    szSecCode[24];       // 244
    // The only field that the position request lacks. The 268 bytes before it are the same in both
    // rows, and the paging fields after it lie 24 bytes further on, cDirection at 292 instead of
    // 268.
    char    szOrderNo[24];       // 268
    char    cDirection;          // 292
    int32_t nRowCount;           // 293
    char    szPosition[40];      // 297  text triple
};

// Order row (110303, 110304, 990002).
struct CKRStockAnsFun0303
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    int32_t nMarket;             //  40
    char    szHolderAccount[16]; //  44
    char    szText1[32];         //  60
    char    szSecCode[24];       //  92
    char    szSecName[24];       // 116
    // Each row carries its own position text, with the same 40 bytes as in the request.
    char    szPosition[40];      // 140  text triple
    char    szOrderNo[24];       // 180
    char    szText2[24];         // 204
    char    szText3[24];         // 228
    char    cFlag;               // 252
    // Sits next to cFlag with the same type, so mixing up the two gives no compiler message. The
    // offset checks below hold them at 252 and 253.
    char    cOrderStatus;        // 253
    int32_t nKind;               // 254
    int32_t nInteger;            // 258
    // An integer in yyyymmdd form: dividing by 10000 gives the year and the remainder by 100 gives
    // the day. Such values can be compared for order, but their difference is not a number of
    // days.
    int32_t nDate;               // 262
    int32_t nTime;               // 266
    int64_t llOrderQty;          // 270
    int64_t llOrderPrice;        // 278
    int64_t llFilledQty;         // 286
    // The base is llOrderPrice and not the field directly before it, as llFilledQty stands between
    // the two. The order price must be known before this one is decoded.
    int64_t llAvgPrice;          // 294  coded against llOrderPrice
    int64_t llCancelledQty;      // 302
    double  dAmount;             // 310
};

// Cancellable-order row: the order row under a second name.
typedef CKRStockAnsFun0303 CKRStockAnsFun0304;

// Fill row (110305, 110306, 990003).
struct CKRStockAnsFun0306
{
    // The first 252 bytes are laid out as in the order row, so code that reads only the accounts,
    // security, position and order number can use the same offsets for both.
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    int32_t nMarket;             //  40
    char    szHolderAccount[16]; //  44
    char    szText1[32];         //  60
    char    szSecCode[24];       //  92
    char    szSecName[24];       // 116
    char    szPosition[40];      // 140  text triple
    char    szOrderNo[24];       // 180
    char    szText2[24];         // 204
    char    szText3[24];         // 228
    // This text is what sets the row apart from the order row. It moves each later field by 24
    // bytes, for example the flag from 252 to 276 and the amount from 310 to 334.
    char    szText4[24];         // 252
    char    cFlag;               // 276
    char    cFillStatus;         // 277
    int32_t nKind;               // 278
    int32_t nInteger;            // 282
    int32_t nDate;               // 286
    int32_t nTime;               // 290
    int64_t llOrderQty;          // 294
    int64_t llOrderPrice;        // 302
    // Stands where the order row has llFilledQty, 24 bytes further on.
    int64_t llFillQty;           // 310
    // Uses the order price of the same row as its base, so rows can be decoded without a price
    // from another row.
    int64_t llFillPrice;         // 318  coded against llOrderPrice
    int64_t llCancelledQty;      // 326
    double  dAmount;             // 334
};

#pragma pack(pop)

// Default alignment would pad the row to 120 bytes. Stepping through a set of rows has to use 119.
static_assert(sizeof(CKRStockAnsFun0300) == 119, "CKRStockAnsFun0300 size");
static_assert(offsetof(CKRStockAnsFun0300, szAccText3) == 24, "offset");
static_assert(offsetof(CKRStockAnsFun0300, nMarket) == 40, "offset");
static_assert(offsetof(CKRStockAnsFun0300, szHolderAccount) == 44, "offset");
static_assert(offsetof(CKRStockAnsFun0300, szText) == 60, "offset");
static_assert(offsetof(CKRStockAnsFun0300, szSeat) == 84, "offset");
static_assert(offsetof(CKRStockAnsFun0300, cFlag1) == 116, "offset");

static_assert(sizeof(CKRStockReqFun0301) == 225, "CKRStockReqFun0301 size");
static_assert(offsetof(CKRStockReqFun0301, nQueryMode) == 220, "offset");
static_assert(offsetof(CKRStockReqFun0301, cCurrency) == 224, "offset");

// If the packing were lost, the doubles would start at 48 and the row would take 104 bytes.
static_assert(sizeof(CKRStockAnsFun0301) == 98, "CKRStockAnsFun0301 size");
static_assert(offsetof(CKRStockAnsFun0301, cCurrency) == 40, "offset");
static_assert(offsetof(CKRStockAnsFun0301, dAvailable) == 42, "offset");
static_assert(offsetof(CKRStockAnsFun0301, dMarketValue) == 66, "offset");
static_assert(offsetof(CKRStockAnsFun0301, dTotalAssets) == 82, "offset");
static_assert(offsetof(CKRStockAnsFun0301, dAmount7) == 90, "offset");

static_assert(sizeof(CKRStockReqFun0302) == 313, "CKRStockReqFun0302 size");
static_assert(offsetof(CKRStockReqFun0302, szHolderAccount) == 228, "offset");
static_assert(offsetof(CKRStockReqFun0302, szSecCode) == 244, "offset");
static_assert(offsetof(CKRStockReqFun0302, cDirection) == 268, "offset");
static_assert(offsetof(CKRStockReqFun0302, nRowCount) == 269, "offset");
static_assert(offsetof(CKRStockReqFun0302, szPosition) == 273, "offset");

// 149 + 11 * 8 = 237: five quantities, two prices and four amounts follow the flag. Aligned to 8
// they would start at 152 and end at 240.
static_assert(sizeof(CKRStockAnsFun0302) == 237, "CKRStockAnsFun0302 size");
static_assert(offsetof(CKRStockAnsFun0302, szSecCode) == 60, "offset");
static_assert(offsetof(CKRStockAnsFun0302, szSecName) == 84, "offset");
static_assert(offsetof(CKRStockAnsFun0302, szPosition) == 108, "offset");
static_assert(offsetof(CKRStockAnsFun0302, cFlag) == 148, "offset");
static_assert(offsetof(CKRStockAnsFun0302, llShareBalance) == 149, "offset");
static_assert(offsetof(CKRStockAnsFun0302, llFrozen) == 181, "offset");
static_assert(offsetof(CKRStockAnsFun0302, llCostPrice) == 189, "offset");
static_assert(offsetof(CKRStockAnsFun0302, llPrice2) == 197, "offset");
static_assert(offsetof(CKRStockAnsFun0302, dAmount1) == 205, "offset");
static_assert(offsetof(CKRStockAnsFun0302, dAmount4) == 229, "offset");

static_assert(sizeof(CKRStockReqFun0303) == 337, "CKRStockReqFun0303 size");
static_assert(offsetof(CKRStockReqFun0303, szSecCode) == 244, "offset");
static_assert(offsetof(CKRStockReqFun0303, szOrderNo) == 268, "offset");
static_assert(offsetof(CKRStockReqFun0303, cDirection) == 292, "offset");
static_assert(offsetof(CKRStockReqFun0303, nRowCount) == 293, "offset");
static_assert(offsetof(CKRStockReqFun0303, szPosition) == 297, "offset");

// The typedef gives the cancellable-order row the same type, so these checks hold for it too and a
// change for one function number changes both.
static_assert(sizeof(CKRStockAnsFun0303) == 318, "CKRStockAnsFun0303 size");
static_assert(offsetof(CKRStockAnsFun0303, szText1) == 60, "offset");
static_assert(offsetof(CKRStockAnsFun0303, szSecCode) == 92, "offset");
static_assert(offsetof(CKRStockAnsFun0303, szSecName) == 116, "offset");
static_assert(offsetof(CKRStockAnsFun0303, szPosition) == 140, "offset");
static_assert(offsetof(CKRStockAnsFun0303, szOrderNo) == 180, "offset");
static_assert(offsetof(CKRStockAnsFun0303, cFlag) == 252, "offset");
static_assert(offsetof(CKRStockAnsFun0303, cOrderStatus) == 253, "offset");
static_assert(offsetof(CKRStockAnsFun0303, nKind) == 254, "offset");
static_assert(offsetof(CKRStockAnsFun0303, nDate) == 262, "offset");
static_assert(offsetof(CKRStockAnsFun0303, nTime) == 266, "offset");
static_assert(offsetof(CKRStockAnsFun0303, llOrderQty) == 270, "offset");
static_assert(offsetof(CKRStockAnsFun0303, llOrderPrice) == 278, "offset");
static_assert(offsetof(CKRStockAnsFun0303, llFilledQty) == 286, "offset");
static_assert(offsetof(CKRStockAnsFun0303, llAvgPrice) == 294, "offset");
static_assert(offsetof(CKRStockAnsFun0303, llCancelledQty) == 302, "offset");
static_assert(offsetof(CKRStockAnsFun0303, dAmount) == 310, "offset");

// Keep this 24 above the order row's 318. When a field is added to the part the two rows share,
// both structs and both groups of checks have to change together.
static_assert(sizeof(CKRStockAnsFun0306) == 342, "CKRStockAnsFun0306 size");
static_assert(offsetof(CKRStockAnsFun0306, szText4) == 252, "offset");
static_assert(offsetof(CKRStockAnsFun0306, cFlag) == 276, "offset");
static_assert(offsetof(CKRStockAnsFun0306, cFillStatus) == 277, "offset");
static_assert(offsetof(CKRStockAnsFun0306, nKind) == 278, "offset");
static_assert(offsetof(CKRStockAnsFun0306, nDate) == 286, "offset");
static_assert(offsetof(CKRStockAnsFun0306, nTime) == 290, "offset");
static_assert(offsetof(CKRStockAnsFun0306, llOrderQty) == 294, "offset");
static_assert(offsetof(CKRStockAnsFun0306, llOrderPrice) == 302, "offset");
static_assert(offsetof(CKRStockAnsFun0306, llFillQty) == 310, "offset");
static_assert(offsetof(CKRStockAnsFun0306, llFillPrice) == 318, "offset");
static_assert(offsetof(CKRStockAnsFun0306, llCancelledQty) == 326, "offset");
// The last field ends at 334 + 8 = 342, the full size, so there is no padding at the end and rows
// can follow each other directly.
static_assert(offsetof(CKRStockAnsFun0306, dAmount) == 334, "offset");
