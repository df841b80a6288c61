// Rows of the option contract query, option order, cancel and maximum-quantity
// requests, the covered securities transfer (lock/unlock) and its
// transferable-quantity query, and their answers (140122, 140200-140204).
//
// Byte-packed: offsets and sizes are part of the wire and the journal format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "TradeRecStockOrder.h"

// Trade types of option rows.
enum
{
    // Buy and sell do not say whether a position is opened or closed. That takes cOpenClose and
    // cCovered as well: a covered opening sale is 2 with '0' and '1'.
    KR_OPT_TRADE_BUY      = 1,
    KR_OPT_TRADE_SELL     = 2,
    // The values jump from 2 to 31, so they cannot serve as an index into a table of four or six
    // entries.
    KR_OPT_TRADE_EXERCISE1 = 31,
    KR_OPT_TRADE_EXERCISE2 = 32,
    // Lock and unlock go into the covered transfer row, which has no open/close, covered or price
    // fields.
    KR_OPT_TRADE_LOCK     = 33,
    KR_OPT_TRADE_UNLOCK   = 34,
};

// Open or close, covered, call or put characters.
#define KR_OPT_OPEN          '0'
// These are characters, not the numbers 0 and 1. The same '1' means close, covered or put
// depending on the field that holds it, so the compiler will not notice when a constant is put
// into the wrong field.
#define KR_OPT_CLOSE         '1'
#define KR_OPT_NOT_COVERED   '0'
#define KR_OPT_COVERED       '1'
#define KR_OPT_CALL          '0'
#define KR_OPT_PUT           '1'

// Price types of the option order windows.
enum
{
    // One of the two kinds for which the order price applies; the other is 9. A test for this
    // value alone would treat a limit fill-or-kill order as a market order.
    KR_OPT_PRICE_LIMIT        = 1,  // limit
    KR_OPT_PRICE_BEST_OTHER   = 2,  // market, best price of the other side
    KR_OPT_PRICE_BEST_OWN     = 3,  // market, best price of own side
    KR_OPT_PRICE_MARKET_FAK   = 4,  // market fill-and-kill
    KR_OPT_PRICE_FIVE_FAK     = 5,  // market, best five levels then kill
    KR_OPT_PRICE_MARKET_FOK   = 6,  // market fill-or-kill
    // The value 7 is not defined, so the market kinds are 2 to 6 and 8, not one unbroken range.
    KR_OPT_PRICE_MARKET_DAY   = 8,  // market good for the day
    // Although it stands behind the market kinds, this is a limit order and needs its price filled
    // in.
    KR_OPT_PRICE_LIMIT_FOK    = 9,  // limit fill-or-kill
};

#pragma pack(push, 1)

// 140122 option contract query.
struct CKROptionReqFun0122
{
    // The requests in this header open with the same 220-byte block, and their own fields follow
    // it.
    char    Common[220];         //   0
    // In this query the mode comes first and the market second. The order, cancel and transfer
    // rows have the market itself at 220, so the two groups cannot share code that fills in the
    // market.
    int32_t nMode;               // 220
    int32_t nMarket;             // 224
    char    szContractCode[16];  // 228
    char    szSecCode[24];       // 244  underlying security code
    char    cOptionKind;         // 268
    // Takes the paging characters: '0' reads from the start, '1' continues after szPosition.
    char    cDirection;          // 269  paging direction
    // At 270, behind two single characters, it is not 4-byte aligned; the packing keeps it there.
    int32_t nRowCount;           // 270
    char    szPosition[40];      // 274  position string (text triple)
};

// 140122 answer: one option contract per row.
struct CKROptionAnsFun0122
{
    // Puts the contract code at 4 rather than at the start of the row.
    int32_t nLeading;            //   0
    char    szContractCode[16];  //   4
    char    szTradeCode[24];     //  20  contract trading code
    char    szContractName[40];  //  44
    // Holds KR_OPT_CALL or KR_OPT_PUT. Being one byte long, it leaves the fields behind it on odd
    // offsets such as 85 and 109.
    char    cCallPut;            //  84
    char    szSecCode[24];       //  85  underlying security code
    char    szUnderlying[24];    // 109  underlying as the list shows it
    char    cFlag1;              // 133
    char    szPosition[40];      // 134  position string (text triple)
    char    cFlag2;              // 174
    // The two flag characters and the text fields leave this integer at 175, so the numbers from
    // here on are unaligned. Read them by value.
    int32_t nContractUnit;       // 175
    int32_t nNumber;             // 179
    // The four dates are separate integers in the order delivery, last trade, expiry and exercise,
    // at 183, 187, 191 and 195. Delivery comes first in the row although it is not the earliest
    // event.
    int32_t nDeliveryDate;       // 183  exercise delivery date
    int32_t nLastTradeDate;      // 187
    int32_t nExpireDate;         // 191
    int32_t nExerciseDate;       // 195
    // The base for llPrice3 and llPrice4. It must stay ahead of them, since their coded form
    // cannot be resolved without it.
    int64_t llRefPrice;          // 199
    int64_t llPrice2;            // 207
    int64_t llPrice3;            // 215  coded against llRefPrice
    int64_t llPrice4;            // 223  coded against llRefPrice
    int64_t llPrice5;            // 231
    double  dRatio;              // 239
    // Market and limit orders have their own quantity bounds. Price types 2 to 6 and 8 belong to
    // this pair, 1 and 9 to the limit pair. In both pairs the largest quantity comes before the
    // smallest.
    int64_t llMarketMaxQty;      // 247  largest quantity of one market order
    int64_t llMarketMinQty;      // 255
    int64_t llLimitMaxQty;       // 263  largest quantity of one limit order
    int64_t llLimitMinQty;       // 271
    // Six independent characters with no room for a terminator, so this must not be handled as a
    // string. Status 1 is index 0 and status 6 is index 5.
    char    cStatus[6];          // 279  status characters 1-6
};

// 140200 option order: the row every option order window builds.
struct CKROptionReqFun0200
{
    char    Common[220];         //   0
    // Market, holder account, seat and contract code stand at 220, 224, 240 and 272 in the order,
    // cancel, maximum-quantity and transfer requests alike. What follows at 288 differs between
    // them.
    int32_t nMarket;             // 220
    char    szHolderAccount[16]; // 224
    char    szSeat[32];          // 240
    char    szContractCode[16];  // 272
    char    szBatchNo[24];       // 288
    int32_t nTradeType;          // 312
    // Together with cCovered it completes nTradeType. Both hold characters, so an integer 0 is not
    // the same as '0'.
    char    cOpenClose;          // 316
    char    cCovered;            // 317
    // Decides whether llPrice counts: it applies for 1 and 9, not for the market kinds.
    int32_t nPriceType;          // 318
    // Quantity comes before price. The maximum-quantity request leaves the quantity out and has
    // its price at this same offset 322.
    int64_t llQuantity;          // 322
    int64_t llPrice;             // 330
};

// 140200 answer, one row per order row.
struct CKROptionAnsFun0200
{
    // Result code and error text fill the first 100 bytes of the order, maximum-quantity, transfer
    // and transferable-quantity answers, so this part can be read the same way in each of them.
    int32_t nResult;             //   0
    char    szErrText[96];       //   4
    char    szOrderNo[24];       // 100
    // The batch number is in both the order and its answer, which lets a caller relate the two.
    // Here it comes before the market, in the request after the contract code.
    char    szBatchNo[24];       // 124
    // From here the fields have the names and sizes of the order row and keep its order, but the
    // seat is left out. Offsets therefore do not carry over from the request.
    int32_t nMarket;             // 148
    char    szHolderAccount[16]; // 152
    char    szContractCode[16];  // 168
    int32_t nTradeType;          // 184
    char    cOpenClose;          // 188
    char    cCovered;            // 189
    int32_t nPriceType;          // 190
    int64_t llQuantity;          // 194
    int64_t llPrice;             // 202
};

// 140201 option cancel.
struct CKROptionReqFun0201
{
    char    Common[220];         //   0
    int32_t nMarket;             // 220
    char    szHolderAccount[16]; // 224
    char    szSeat[32];          // 240
    char    szContractCode[16];  // 272
    // Stands at 288, where the order row has its batch number. The two 24-byte numbers placed
    // before szBatchNo move the trade type from 312 to 360.
    char    szOrderNo[24];       // 288
    char    szDeclareNo[24];     // 312
    char    szBatchNo[24];       // 336
    int32_t nTradeType;          // 360
    char    cOpenClose;          // 364
    char    cCovered;            // 365
    int32_t nPriceType;          // 366
    // Date and time of the order are put between price type and quantity, so the quantity is at
    // 378: 48 bytes for the two numbers and 8 for these fields beyond the 322 of the order row.
    int32_t nOrderDate;          // 370
    int32_t nOrderTime;          // 374
    int64_t llQuantity;          // 378
    int64_t llPrice;             // 386
    // Has no counterpart in the order row; it closes the cancel row at 394 + 8 = 402.
    int64_t llFilledQuantity;    // 394
};

// 140201 answer: the layout of the stock cancel answer.
typedef CKRStockAnsFun0201 CKROptionAnsFun0201;

// 140202 option maximum tradable quantity: the order row without quantity.
struct CKROptionReqFun0202
{
    char    Common[220];         //   0
    int32_t nMarket;             // 220
    char    szHolderAccount[16]; // 224
    char    szSeat[32];          // 240
    char    szContractCode[16];  // 272
    char    szBatchNo[24];       // 288
    int32_t nTradeType;          // 312
    char    cOpenClose;          // 316
    char    cCovered;            // 317
    int32_t nPriceType;          // 318
    // At 322 instead of 330, since there is no quantity before it. An order row cannot be sent in
    // place of this one: its quantity would be taken for the price.
    int64_t llPrice;             // 322
};

// 140202 answer.
struct CKROptionAnsFun0202
{
    int32_t nResult;             //   0
    char    szErrText[96];       //   4
    // Stands where the order answer has its order number. It is 8 bytes long instead of 24, so the
    // batch number and all later fields lie 16 bytes lower than in that answer.
    int64_t llMaxQuantity;       // 100
    char    szBatchNo[24];       // 108
    int32_t nMarket;             // 132
    char    szHolderAccount[16]; // 136
    char    szContractCode[16];  // 152
    int32_t nTradeType;          // 168
    char    cOpenClose;          // 172
    char    cCovered;            // 173
    int32_t nPriceType;          // 174
    int64_t llPrice;             // 178
};

// 140203 covered securities transfer (33 lock, 34 unlock).
struct CKROptionReqFun0203
{
    char    Common[220];         //   0
    int32_t nMarket;             // 220
    char    szHolderAccount[16]; // 224
    char    szSeat[32];          // 240
    char    szContractCode[16];  // 272
    // The underlying code takes offset 288, which pushes the batch number to 312 and the trade
    // type to 336.
    char    szSecCode[24];       // 288  underlying security code
    char    szBatchNo[24];       // 312
    int32_t nTradeType;          // 336
    // A transfer has no price, so the quantity is followed directly by the peer's data.
    int64_t llQuantity;          // 340
    // The peer's fund account, holder account and seat form one block that closes the row. The
    // peer fund account has no counterpart among the row's own fields, where only holder account
    // and seat appear.
    char    szPeerFundAccount[16];   // 348
    char    szPeerHolderAccount[16]; // 364
    char    szPeerSeat[32];          // 380
};

// 140203 answer.
struct CKROptionAnsFun0203
{
    int32_t nResult;             //   0
    char    szErrText[96];       //   4
    char    szOrderNo[24];       // 100
    char    szBatchNo[24];       // 124
    int32_t nMarket;             // 148
    char    szHolderAccount[16]; // 152
    char    szContractCode[16];  // 168
    char    szSecCode[24];       // 184
    int32_t nTradeType;          // 208
    int64_t llQuantity;          // 212
    // The answer gives back the peer's two accounts but not the peer seat, just as it leaves out
    // the row's own seat.
    char    szPeerFundAccount[16];   // 220
    char    szPeerHolderAccount[16]; // 236
};

// 140204 covered transferable quantity query: the transfer row without quantity.
struct CKROptionReqFun0204
{
    char    Common[220];         //   0
    int32_t nMarket;             // 220
    char    szHolderAccount[16]; // 224
    char    szSeat[32];          // 240
    char    szContractCode[16];  // 272
    char    szSecCode[24];       // 288
    char    szBatchNo[24];       // 312
    int32_t nTradeType;          // 336
    // Starts 8 bytes earlier than in the transfer row, at 340 instead of 348, because the quantity
    // is missing. Fill the two rows field by field rather than by one block copy.
    char    szPeerFundAccount[16];   // 340
    char    szPeerHolderAccount[16]; // 356
    char    szPeerSeat[32];          // 372
};

// 140204 answer.
struct CKROptionAnsFun0204
{
    int32_t nResult;             //   0
    char    szErrText[96];       //   4
    // Takes the place of the 24-byte order number of the transfer answer, so the fields behind it
    // lie 16 bytes lower.
    int64_t llAvailQuantity;     // 100
    char    szBatchNo[24];       // 108
    int32_t nMarket;             // 132
    char    szHolderAccount[16]; // 136
    char    szContractCode[16];  // 152
    char    szSecCode[24];       // 168
    int32_t nTradeType;          // 192
    char    szPeerFundAccount[16];   // 196
    char    szPeerHolderAccount[16]; // 212
};

#pragma pack(pop)

// The checks stand behind the restored packing but still see the packed layout, because a struct's
// layout is fixed where it is defined.
static_assert(sizeof(CKROptionReqFun0122) == 314, "CKROptionReqFun0122 size");
static_assert(offsetof(CKROptionReqFun0122, szContractCode) == 228, "offset");
static_assert(offsetof(CKROptionReqFun0122, szSecCode) == 244, "offset");
static_assert(offsetof(CKROptionReqFun0122, cOptionKind) == 268, "offset");
static_assert(offsetof(CKROptionReqFun0122, cDirection) == 269, "offset");
static_assert(offsetof(CKROptionReqFun0122, nRowCount) == 270, "offset");
static_assert(offsetof(CKROptionReqFun0122, szPosition) == 274, "offset");

// 279 + 6 = 285. Without packing, the integers and prices behind the odd-length character fields
// would be moved and the row would grow.
static_assert(sizeof(CKROptionAnsFun0122) == 285, "CKROptionAnsFun0122 size");
static_assert(offsetof(CKROptionAnsFun0122, szContractCode) == 4, "offset");
static_assert(offsetof(CKROptionAnsFun0122, szTradeCode) == 20, "offset");
static_assert(offsetof(CKROptionAnsFun0122, szContractName) == 44, "offset");
static_assert(offsetof(CKROptionAnsFun0122, cCallPut) == 84, "offset");
static_assert(offsetof(CKROptionAnsFun0122, szSecCode) == 85, "offset");
static_assert(offsetof(CKROptionAnsFun0122, szUnderlying) == 109, "offset");
static_assert(offsetof(CKROptionAnsFun0122, cFlag1) == 133, "offset");
static_assert(offsetof(CKROptionAnsFun0122, szPosition) == 134, "offset");
static_assert(offsetof(CKROptionAnsFun0122, cFlag2) == 174, "offset");
static_assert(offsetof(CKROptionAnsFun0122, nContractUnit) == 175, "offset");
static_assert(offsetof(CKROptionAnsFun0122, nNumber) == 179, "offset");
// This check and the one on nExerciseDate enclose the last trade and expiry dates, which share the
// 8 bytes from 187 to 194.
static_assert(offsetof(CKROptionAnsFun0122, nDeliveryDate) == 183, "offset");
static_assert(offsetof(CKROptionAnsFun0122, nExerciseDate) == 195, "offset");
static_assert(offsetof(CKROptionAnsFun0122, llRefPrice) == 199, "offset");
static_assert(offsetof(CKROptionAnsFun0122, llPrice3) == 215, "offset");
static_assert(offsetof(CKROptionAnsFun0122, llPrice4) == 223, "offset");
static_assert(offsetof(CKROptionAnsFun0122, llPrice5) == 231, "offset");
static_assert(offsetof(CKROptionAnsFun0122, dRatio) == 239, "offset");
static_assert(offsetof(CKROptionAnsFun0122, llMarketMaxQty) == 247, "offset");
static_assert(offsetof(CKROptionAnsFun0122, llLimitMinQty) == 271, "offset");
static_assert(offsetof(CKROptionAnsFun0122, cStatus) == 279, "offset");

// The total is 330 + 8 = 338. It is 8 more than the maximum-quantity request, exactly the quantity
// field.
static_assert(sizeof(CKROptionReqFun0200) == 338, "CKROptionReqFun0200 size");
static_assert(offsetof(CKROptionReqFun0200, nMarket) == 220, "offset");
static_assert(offsetof(CKROptionReqFun0200, szHolderAccount) == 224, "offset");
static_assert(offsetof(CKROptionReqFun0200, szSeat) == 240, "offset");
static_assert(offsetof(CKROptionReqFun0200, szContractCode) == 272, "offset");
static_assert(offsetof(CKROptionReqFun0200, szBatchNo) == 288, "offset");
static_assert(offsetof(CKROptionReqFun0200, nTradeType) == 312, "offset");
static_assert(offsetof(CKROptionReqFun0200, cOpenClose) == 316, "offset");
static_assert(offsetof(CKROptionReqFun0200, cCovered) == 317, "offset");
static_assert(offsetof(CKROptionReqFun0200, nPriceType) == 318, "offset");
static_assert(offsetof(CKROptionReqFun0200, llQuantity) == 322, "offset");
static_assert(offsetof(CKROptionReqFun0200, llPrice) == 330, "offset");

static_assert(sizeof(CKROptionAnsFun0200) == 210, "CKROptionAnsFun0200 size");
static_assert(offsetof(CKROptionAnsFun0200, szOrderNo) == 100, "offset");
static_assert(offsetof(CKROptionAnsFun0200, szContractCode) == 168, "offset");
static_assert(offsetof(CKROptionAnsFun0200, nTradeType) == 184, "offset");
static_assert(offsetof(CKROptionAnsFun0200, cOpenClose) == 188, "offset");
static_assert(offsetof(CKROptionAnsFun0200, nPriceType) == 190, "offset");
static_assert(offsetof(CKROptionAnsFun0200, llQuantity) == 194, "offset");
static_assert(offsetof(CKROptionAnsFun0200, llPrice) == 202, "offset");

// 402 is 64 more than the order row: two 24-byte numbers, date, time and filled quantity.
static_assert(sizeof(CKROptionReqFun0201) == 402, "CKROptionReqFun0201 size");
static_assert(offsetof(CKROptionReqFun0201, szOrderNo) == 288, "offset");
static_assert(offsetof(CKROptionReqFun0201, szDeclareNo) == 312, "offset");
static_assert(offsetof(CKROptionReqFun0201, szBatchNo) == 336, "offset");
static_assert(offsetof(CKROptionReqFun0201, nTradeType) == 360, "offset");
static_assert(offsetof(CKROptionReqFun0201, cOpenClose) == 364, "offset");
static_assert(offsetof(CKROptionReqFun0201, nPriceType) == 366, "offset");
static_assert(offsetof(CKROptionReqFun0201, nOrderDate) == 370, "offset");
static_assert(offsetof(CKROptionReqFun0201, nOrderTime) == 374, "offset");
static_assert(offsetof(CKROptionReqFun0201, llQuantity) == 378, "offset");
static_assert(offsetof(CKROptionReqFun0201, llPrice) == 386, "offset");
static_assert(offsetof(CKROptionReqFun0201, llFilledQuantity) == 394, "offset");

static_assert(sizeof(CKROptionReqFun0202) == 330, "CKROptionReqFun0202 size");
static_assert(offsetof(CKROptionReqFun0202, nPriceType) == 318, "offset");
static_assert(offsetof(CKROptionReqFun0202, llPrice) == 322, "offset");

// 186 is 24 less than the order answer: 16 for the shorter field at 100 and 8 for the quantity
// that is left out.
static_assert(sizeof(CKROptionAnsFun0202) == 186, "CKROptionAnsFun0202 size");
static_assert(offsetof(CKROptionAnsFun0202, llMaxQuantity) == 100, "offset");
static_assert(offsetof(CKROptionAnsFun0202, szContractCode) == 152, "offset");
static_assert(offsetof(CKROptionAnsFun0202, nTradeType) == 168, "offset");
static_assert(offsetof(CKROptionAnsFun0202, nPriceType) == 174, "offset");
static_assert(offsetof(CKROptionAnsFun0202, llPrice) == 178, "offset");

// 380 + 32 = 412, with the peer seat as the last field.
static_assert(sizeof(CKROptionReqFun0203) == 412, "CKROptionReqFun0203 size");
static_assert(offsetof(CKROptionReqFun0203, szSecCode) == 288, "offset");
static_assert(offsetof(CKROptionReqFun0203, szBatchNo) == 312, "offset");
static_assert(offsetof(CKROptionReqFun0203, nTradeType) == 336, "offset");
static_assert(offsetof(CKROptionReqFun0203, llQuantity) == 340, "offset");
static_assert(offsetof(CKROptionReqFun0203, szPeerFundAccount) == 348, "offset");
static_assert(offsetof(CKROptionReqFun0203, szPeerHolderAccount) == 364, "offset");
static_assert(offsetof(CKROptionReqFun0203, szPeerSeat) == 380, "offset");

static_assert(sizeof(CKROptionAnsFun0203) == 252, "CKROptionAnsFun0203 size");
static_assert(offsetof(CKROptionAnsFun0203, szSecCode) == 184, "offset");
static_assert(offsetof(CKROptionAnsFun0203, nTradeType) == 208, "offset");
static_assert(offsetof(CKROptionAnsFun0203, llQuantity) == 212, "offset");
static_assert(offsetof(CKROptionAnsFun0203, szPeerFundAccount) == 220, "offset");
static_assert(offsetof(CKROptionAnsFun0203, szPeerHolderAccount) == 236, "offset");

// 412 less the 8-byte quantity gives 404; the peer fields are checked one by one because they are
// the ones that move.
static_assert(sizeof(CKROptionReqFun0204) == 404, "CKROptionReqFun0204 size");
static_assert(offsetof(CKROptionReqFun0204, nTradeType) == 336, "offset");
static_assert(offsetof(CKROptionReqFun0204, szPeerFundAccount) == 340, "offset");
static_assert(offsetof(CKROptionReqFun0204, szPeerHolderAccount) == 356, "offset");
static_assert(offsetof(CKROptionReqFun0204, szPeerSeat) == 372, "offset");

// 228 is 24 less than the transfer answer, for the same two reasons as in the maximum-quantity
// answer.
static_assert(sizeof(CKROptionAnsFun0204) == 228, "CKROptionAnsFun0204 size");
static_assert(offsetof(CKROptionAnsFun0204, llAvailQuantity) == 100, "offset");
static_assert(offsetof(CKROptionAnsFun0204, szSecCode) == 168, "offset");
static_assert(offsetof(CKROptionAnsFun0204, nTradeType) == 192, "offset");
static_assert(offsetof(CKROptionAnsFun0204, szPeerFundAccount) == 196, "offset");
static_assert(offsetof(CKROptionAnsFun0204, szPeerHolderAccount) == 212, "offset");
