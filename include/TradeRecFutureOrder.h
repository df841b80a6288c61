// Futures login, bill, contract, order, cancel and maximum-quantity rows (130100-130202).
//
// Byte-packed rows: offsets and sizes are part of the wire and the journal
// format. Texts are zero-terminated GBK inside their buffers; prices are
// int64 amounts in 1/10000 yuan, dates yyyymmdd, times hhmmss.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// 130100 futures account login (five fields; its coder writes the count word 6).
struct CKRFutureReqFun0100
{
    // Unlike the other requests in this file, the login row has no Common block, so its own fields
    // start at offset 0.
    char    cLoginType;          //   0
    int32_t nMarket;             //   1
    char    szBranchOffice[8];   //   5
    // The width of 39 is what puts the password at 13+39 = 52. Rounding it to 40 would shift the
    // password by one byte.
    char    szAccount[39];       //  13
    // Occupies bytes 52 to 83, the end of the row. A raw dump of the whole row shows it too, so
    // the rule against logging covers the row as well as this field.
    char    szPassword[32];      //  52  typed by the user; never log
};

// 130100 answer, record set 1.
struct CKRFutureAnsFun0100
{
    // This is the one answer row in the file that starts with Common. Its own fields begin at 220,
    // while the other answers begin theirs at 0.
    char    Common[220];         //   0
    char    szAnswerText[24];    // 220
    char    cFlag;               // 244
    int32_t nDate;               // 245  yyyymmdd
};

// 130100 answer, record set 3: one number per row.
struct CKRFutureAnsFun0100Set3
{
    // Bare four-byte rows without Common or a key. Which number is which can only follow from the
    // row's place in the set, so keep the order when copying.
    int32_t nNumber;             //   0
};

// 130120 futures bill query.
struct CKRFutureReqFun0120
{
    char    Common[220];         //   0
    // Year, month and day come out as value / 10000, value / 100 % 100 and value % 100. Dates in
    // this form can be compared directly as integers, but subtracting them does not give a number
    // of days.
    int32_t nBillDate;           // 220  yyyymmdd
};

// 130121 futures bill confirmation.
struct CKRFutureReqFun0121
{
    char    Common[220];         //   0
    int32_t nDate;               // 220  yyyymmdd
    // As an integer the time loses its leading zero: 09:30:05 is stored as 93005. Pad to six
    // digits before cutting it up as text, or divide: 93005 / 10000 = 9, 93005 / 100 % 100 = 30,
    // 93005 % 100 = 5.
    int32_t nTime;               // 224  hhmmss
};

// 130122 futures contract query.
struct CKRFutureReqFun0122
{
    char    Common[220];         //   0
    // The contract query puts nQueryMode first and nMarket at 224. The order, cancel and
    // maximum-quantity rows have nMarket at 220, so code that fills one kind of row cannot fill
    // the other by offset.
    int32_t nQueryMode;          // 220
    int32_t nMarket;             // 224
    char    szContract[24];      // 228
    char    cDirection;          // 252
    int32_t nRowCount;           // 253
    // As wide as szPosition in the answer row, so a position string taken from an answer fits here
    // uncut, its zero included.
    char    szPosition[40];      // 257  position string (text triple)
};

// 130122 answer: one contract per row.
struct CKRFutureAnsFun0122
{
    // The numbered names in this row give a type and a running number, not a meaning. Confirm what
    // a value stands for before using it.
    int32_t nInteger1;           //   0
    char    szContractCode[24];  //   4
    char    szContractName[40];  //  28
    char    szPosition[40];      //  68  text triple
    char    cFlag;               // 108
    int32_t nInteger2;           // 109
    // The number in the name does not mean the doubles are neighbours: two int64_t values lie
    // between dDecimal1 at 113 and dDecimal2 at 137. Walking the three as an array would read
    // integer bits as a double.
    double  dDecimal1;           // 113
    int64_t llLong1;             // 121
    int64_t llLong2;             // 129
    double  dDecimal2;           // 137
    double  dDecimal3;           // 145
};

// 130200 futures order.
struct CKRFutureReqFun0200
{
    char    Common[220];         //   0
    int32_t nMarket;             // 220
    char    szTradeCode[16];     // 224
    char    szSeat[32];          // 240
    char    szContract[24];      // 272
    char    szBatchNo[24];       // 296
    // The 26 bytes from here to the end of the row have the same layout as the end of the
    // 120-byte-shorter answer row below: 320 to 345 here, 192 to 217 there.
    int32_t nTradeType;          // 320
    char    cOpenClose;          // 324
    char    cHedgeFlag;          // 325
    int32_t nPriceType;          // 326
    int64_t llQuantity;          // 330
    // A price of 3521.4 is stored as 35214000. When converting from a double, round before the
    // cast, because the product can land just below the whole number and lose one unit.
    int64_t llPrice;             // 338
};

// 130200 answer.
struct CKRFutureAnsFun0200
{
    int32_t nInteger1;           //   0
    char    szResultMsg[96];     //   4
    char    szOrderNo[24];       // 100
    char    szRefText2[24];      // 124
    // The order's fields are repeated from here in the request's order, but the request's szSeat
    // and szBatchNo have no field of the same name in this row.
    int32_t nMarket;             // 148
    char    szTradeCode[16];     // 152
    char    szContract[24];      // 168
    int32_t nTradeType;          // 192
    char    cOpenClose;          // 196
    char    cHedgeFlag;          // 197
    int32_t nPriceType;          // 198
    int64_t llQuantity;          // 202
    int64_t llPrice;             // 210
};

// 130201 futures cancel.
struct CKRFutureReqFun0201
{
    char    Common[220];         //   0
    int32_t nMarket;             // 220
    char    szTradeCode[16];     // 224
    char    szSeat[32];          // 240
    char    szContract[24];      // 272
    // Up to 296 the cancel row is laid out like the order row. There the order row has szBatchNo,
    // while here the order number comes first and szBatchNo follows at 344, so an order row cannot
    // be sent on as a cancel.
    char    szOrderNo[24];       // 296
    // szOrderNo, szDeclareNo and szBatchNo form the same 72-byte run, in the same order and
    // widths, as in the 130303/130304 answer row, from which they can be copied without cutting.
    char    szDeclareNo[24];     // 320
    char    szBatchNo[24];       // 344
    int32_t nTradeType;          // 368
    char    cOpenClose;          // 372
    char    cHedgeFlag;          // 373
    int32_t nPriceType;          // 374
    // Date and time stand between nPriceType and llQuantity. The tail of the order row, where the
    // quantity directly follows the price type, therefore cannot be copied here as one block.
    int32_t nOrderDate;          // 378  yyyymmdd
    int32_t nOrderTime;          // 382  hhmmss
    int64_t llQuantity;          // 386
    int64_t llPrice;             // 394
    int64_t llFilledQty;         // 402
};

// 130202 futures maximum tradable quantity.
struct CKRFutureReqFun0202
{
    char    Common[220];         //   0
    int32_t nMarket;             // 220
    char    szTradeCode[16];     // 224
    char    szSeat[32];          // 240
    char    szContract[24];      // 272
    char    szBatchNo[24];       // 296
    int32_t nTradeType;          // 320
    char    cOpenClose;          // 324
    char    cHedgeFlag;          // 325
    int32_t nPriceType;          // 326
    // Through nPriceType the row matches the order row, but the price sits at 330, where the order
    // row has llQuantity. Reading one row as the other would take a price for a quantity.
    int64_t llPrice;             // 330
};

// 130202 answer.
struct CKRFutureAnsFun0202
{
    int32_t nInteger1;           //   0
    char    szResultMsg[96];     //   4
    // Up to offset 100 the layout is that of the 130200 answer. Here an eight-byte number replaces
    // the 24-byte order number, so nMarket is at 132 and not at 148.
    int64_t llMaxQuantity;       // 100
    char    szRefText[24];       // 108
    int32_t nMarket;             // 132
    char    szTradeCode[16];     // 136
    char    szContract[24];      // 152
    int32_t nTradeType;          // 176
    char    cOpenClose;          // 180
    char    cHedgeFlag;          // 181
    int32_t nPriceType;          // 182
    int64_t llPrice;             // 186
};

#pragma pack(pop)

// 1+4+8+39+32 = 84. The sum leaves no room for padding, although nMarket starts at offset 1.
static_assert(sizeof(CKRFutureReqFun0100) == 84, "CKRFutureReqFun0100 size");
static_assert(offsetof(CKRFutureReqFun0100, nMarket) == 1, "offset");
static_assert(offsetof(CKRFutureReqFun0100, szBranchOffice) == 5, "offset");
static_assert(offsetof(CKRFutureReqFun0100, szAccount) == 13, "offset");
static_assert(offsetof(CKRFutureReqFun0100, szPassword) == 52, "offset");
static_assert(sizeof(CKRFutureAnsFun0100) == 249, "CKRFutureAnsFun0100 size");
static_assert(offsetof(CKRFutureAnsFun0100, szAnswerText) == 220, "offset");
static_assert(offsetof(CKRFutureAnsFun0100, cFlag) == 244, "offset");
static_assert(offsetof(CKRFutureAnsFun0100, nDate) == 245, "offset");
// A single integer has the same size packed or not, so this check guards against added fields or a
// wider type, not against lost packing.
static_assert(sizeof(CKRFutureAnsFun0100Set3) == 4, "CKRFutureAnsFun0100Set3 size");
static_assert(sizeof(CKRFutureReqFun0120) == 224, "CKRFutureReqFun0120 size");
static_assert(offsetof(CKRFutureReqFun0120, nBillDate) == 220, "offset");
static_assert(sizeof(CKRFutureReqFun0121) == 228, "CKRFutureReqFun0121 size");
static_assert(offsetof(CKRFutureReqFun0121, nDate) == 220, "offset");
static_assert(offsetof(CKRFutureReqFun0121, nTime) == 224, "offset");
static_assert(sizeof(CKRFutureReqFun0122) == 297, "CKRFutureReqFun0122 size");
static_assert(offsetof(CKRFutureReqFun0122, nQueryMode) == 220, "offset");
static_assert(offsetof(CKRFutureReqFun0122, nMarket) == 224, "offset");
static_assert(offsetof(CKRFutureReqFun0122, szContract) == 228, "offset");
static_assert(offsetof(CKRFutureReqFun0122, cDirection) == 252, "offset");
static_assert(offsetof(CKRFutureReqFun0122, nRowCount) == 253, "offset");
static_assert(offsetof(CKRFutureReqFun0122, szPosition) == 257, "offset");
// 4+24+40+40+1+4 = 113 bytes come before the five eight-byte numbers, and 113+40 = 153.
static_assert(sizeof(CKRFutureAnsFun0122) == 153, "CKRFutureAnsFun0122 size");
static_assert(offsetof(CKRFutureAnsFun0122, szContractCode) == 4, "offset");
static_assert(offsetof(CKRFutureAnsFun0122, szContractName) == 28, "offset");
static_assert(offsetof(CKRFutureAnsFun0122, szPosition) == 68, "offset");
static_assert(offsetof(CKRFutureAnsFun0122, cFlag) == 108, "offset");
static_assert(offsetof(CKRFutureAnsFun0122, nInteger2) == 109, "offset");
static_assert(offsetof(CKRFutureAnsFun0122, dDecimal1) == 113, "offset");
static_assert(offsetof(CKRFutureAnsFun0122, llLong1) == 121, "offset");
static_assert(offsetof(CKRFutureAnsFun0122, llLong2) == 129, "offset");
static_assert(offsetof(CKRFutureAnsFun0122, dDecimal2) == 137, "offset");
static_assert(offsetof(CKRFutureAnsFun0122, dDecimal3) == 145, "offset");
static_assert(sizeof(CKRFutureReqFun0200) == 346, "CKRFutureReqFun0200 size");
static_assert(offsetof(CKRFutureReqFun0200, nMarket) == 220, "offset");
static_assert(offsetof(CKRFutureReqFun0200, szTradeCode) == 224, "offset");
static_assert(offsetof(CKRFutureReqFun0200, szSeat) == 240, "offset");
static_assert(offsetof(CKRFutureReqFun0200, szContract) == 272, "offset");
static_assert(offsetof(CKRFutureReqFun0200, szBatchNo) == 296, "offset");
static_assert(offsetof(CKRFutureReqFun0200, nTradeType) == 320, "offset");
static_assert(offsetof(CKRFutureReqFun0200, cOpenClose) == 324, "offset");
static_assert(offsetof(CKRFutureReqFun0200, cHedgeFlag) == 325, "offset");
// Two one-byte flags after nTradeType leave this integer at 326. Default alignment would put it at
// 328, so this line fails if the packing is lost.
static_assert(offsetof(CKRFutureReqFun0200, nPriceType) == 326, "offset");
static_assert(offsetof(CKRFutureReqFun0200, llQuantity) == 330, "offset");
static_assert(offsetof(CKRFutureReqFun0200, llPrice) == 338, "offset");
static_assert(sizeof(CKRFutureAnsFun0200) == 218, "CKRFutureAnsFun0200 size");
static_assert(offsetof(CKRFutureAnsFun0200, szResultMsg) == 4, "offset");
static_assert(offsetof(CKRFutureAnsFun0200, szOrderNo) == 100, "offset");
static_assert(offsetof(CKRFutureAnsFun0200, szRefText2) == 124, "offset");
static_assert(offsetof(CKRFutureAnsFun0200, nMarket) == 148, "offset");
static_assert(offsetof(CKRFutureAnsFun0200, szTradeCode) == 152, "offset");
static_assert(offsetof(CKRFutureAnsFun0200, szContract) == 168, "offset");
static_assert(offsetof(CKRFutureAnsFun0200, nTradeType) == 192, "offset");
static_assert(offsetof(CKRFutureAnsFun0200, cOpenClose) == 196, "offset");
static_assert(offsetof(CKRFutureAnsFun0200, cHedgeFlag) == 197, "offset");
static_assert(offsetof(CKRFutureAnsFun0200, nPriceType) == 198, "offset");
static_assert(offsetof(CKRFutureAnsFun0200, llQuantity) == 202, "offset");
static_assert(offsetof(CKRFutureAnsFun0200, llPrice) == 210, "offset");
// The 374 bytes up to nPriceType, then three integers and three int64_t values: 374+12+24 = 410.
static_assert(sizeof(CKRFutureReqFun0201) == 410, "CKRFutureReqFun0201 size");
static_assert(offsetof(CKRFutureReqFun0201, nMarket) == 220, "offset");
static_assert(offsetof(CKRFutureReqFun0201, szTradeCode) == 224, "offset");
static_assert(offsetof(CKRFutureReqFun0201, szSeat) == 240, "offset");
static_assert(offsetof(CKRFutureReqFun0201, szContract) == 272, "offset");
static_assert(offsetof(CKRFutureReqFun0201, szOrderNo) == 296, "offset");
static_assert(offsetof(CKRFutureReqFun0201, szDeclareNo) == 320, "offset");
static_assert(offsetof(CKRFutureReqFun0201, szBatchNo) == 344, "offset");
static_assert(offsetof(CKRFutureReqFun0201, nTradeType) == 368, "offset");
static_assert(offsetof(CKRFutureReqFun0201, cOpenClose) == 372, "offset");
static_assert(offsetof(CKRFutureReqFun0201, cHedgeFlag) == 373, "offset");
static_assert(offsetof(CKRFutureReqFun0201, nPriceType) == 374, "offset");
static_assert(offsetof(CKRFutureReqFun0201, nOrderDate) == 378, "offset");
static_assert(offsetof(CKRFutureReqFun0201, nOrderTime) == 382, "offset");
static_assert(offsetof(CKRFutureReqFun0201, llQuantity) == 386, "offset");
static_assert(offsetof(CKRFutureReqFun0201, llPrice) == 394, "offset");
static_assert(offsetof(CKRFutureReqFun0201, llFilledQty) == 402, "offset");
// Eight bytes less than the order row's 346, because the quantity is absent.
static_assert(sizeof(CKRFutureReqFun0202) == 338, "CKRFutureReqFun0202 size");
static_assert(offsetof(CKRFutureReqFun0202, nMarket) == 220, "offset");
static_assert(offsetof(CKRFutureReqFun0202, szTradeCode) == 224, "offset");
static_assert(offsetof(CKRFutureReqFun0202, szSeat) == 240, "offset");
static_assert(offsetof(CKRFutureReqFun0202, szContract) == 272, "offset");
static_assert(offsetof(CKRFutureReqFun0202, szBatchNo) == 296, "offset");
static_assert(offsetof(CKRFutureReqFun0202, nTradeType) == 320, "offset");
static_assert(offsetof(CKRFutureReqFun0202, cOpenClose) == 324, "offset");
static_assert(offsetof(CKRFutureReqFun0202, cHedgeFlag) == 325, "offset");
static_assert(offsetof(CKRFutureReqFun0202, nPriceType) == 326, "offset");
static_assert(offsetof(CKRFutureReqFun0202, llPrice) == 330, "offset");
static_assert(sizeof(CKRFutureAnsFun0202) == 194, "CKRFutureAnsFun0202 size");
static_assert(offsetof(CKRFutureAnsFun0202, szResultMsg) == 4, "offset");
// 100 is a multiple of four but not of eight, so default alignment on a typical 64-bit compiler
// would move the quantity to 104 and shift the fields behind it.
static_assert(offsetof(CKRFutureAnsFun0202, llMaxQuantity) == 100, "offset");
static_assert(offsetof(CKRFutureAnsFun0202, szRefText) == 108, "offset");
static_assert(offsetof(CKRFutureAnsFun0202, nMarket) == 132, "offset");
static_assert(offsetof(CKRFutureAnsFun0202, szTradeCode) == 136, "offset");
static_assert(offsetof(CKRFutureAnsFun0202, szContract) == 152, "offset");
static_assert(offsetof(CKRFutureAnsFun0202, nTradeType) == 176, "offset");
static_assert(offsetof(CKRFutureAnsFun0202, cOpenClose) == 180, "offset");
static_assert(offsetof(CKRFutureAnsFun0202, cHedgeFlag) == 181, "offset");
static_assert(offsetof(CKRFutureAnsFun0202, nPriceType) == 182, "offset");
static_assert(offsetof(CKRFutureAnsFun0202, llPrice) == 186, "offset");
