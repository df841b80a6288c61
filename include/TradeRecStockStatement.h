// Stock statement, delivery-note and trading-centre allocation rows (110402-110407).
//
// Byte-packed rows: offsets and sizes are part of the wire and the journal
// format. Texts are zero-terminated GBK inside their buffers; prices are
// int64 amounts in 1/10000 yuan, dates yyyymmdd, times hhmmss.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Statement (110402) and delivery-note (110403) query request.
struct CKRStockReqFun0402
{
    // Each request struct here starts with this same 220-byte block, so a request's own fields
    // begin at offset 220. Changing its length moves every field behind it and fails the offset
    // checks of all three requests at compile time.
    char    Common[220];         //   0
    int32_t nQueryMode;          // 220
    int32_t nMarket;             // 224
    // Holds at most 15 bytes of text plus the terminating zero; the code field behind it holds 23.
    // A longer source has to be cut before the last byte, or a reader runs on into the next field.
    char    szHolderAccount[16]; // 228
    char    szSecCode[24];       // 244  security code group
    // As plain integers these dates compare in calendar order, 20240131 being less than 20240201,
    // but their difference is not a count of days: here it is 70, not 1.
    int32_t nStartDate;          // 268  yyyymmdd
    int32_t nEndDate;            // 272  yyyymmdd
    // This single byte puts the next int32_t at 277, where default alignment would have placed it
    // at 280. Read nRowCount through the struct member or with memcpy; a plain int32_t pointer to
    // it would be unaligned.
    char    cDirection;          // 276
    int32_t nRowCount;           // 277
    char    szPosition[40];      // 281  position string (text triple)
};

// 110402 answer: one statement line per row.
struct CKRStockAnsFun0402
{
    // The three account texts take 8 + 16 + 16 = 40 bytes, which puts nMarket at 40. With their
    // terminators they hold 7, 15 and 15 bytes of text.
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    int32_t nMarket;             //  40
    char    szHolderAccount[16]; //  44
    char    szText1[32];         //  60
    char    szSecCode[24];       //  92  security code group
    // A Chinese character takes two bytes in GBK, so the 23 usable bytes hold at most 11 of them.
    // Cutting at a plain byte count can split a pair and leave half a character before the zero.
    char    szSecName[24];       // 116
    char    szPosition[40];      // 140  text triple
    char    szRefText1[24];      // 180
    char    szRefText2[24];      // 204
    char    szRefText3[24];      // 228
    char    cFlag;               // 252
    int32_t nInteger1;           // 253
    int32_t nInteger2;           // 257
    int32_t nInteger3;           // 261
    char    szText2[32];         // 265
    int32_t nDate;               // 297  yyyymmdd
    // An integer keeps no leading zero: 09:30:05 is stored as 93005. Pad to six digits for
    // display, or split it with / 10000, / 100 % 100 and % 100, which gives 9, 30 and 5.
    int32_t nTime;               // 301  hhmmss
    int64_t llQuantity;          // 305
    // 12.34 yuan is stored as 123400. Integer division by 10000 would give 12 and lose the
    // fraction, so convert to a double or a decimal type before dividing.
    int64_t llPrice;             // 313  1/10000 yuan
    int64_t llQuantity2;         // 321
    int64_t llPrice2;            // 329  1/10000 yuan
    double  dAmount1;            // 337
    // At 345 in this row but at 349 in CKRStockAnsFun0403, where an integer comes first. Code
    // meant for both rows can rely on a common byte layout only up to the end of dAmount1.
    double  dAmount2;            // 345
    int64_t llLargeInt;          // 353
};

// 110403 answer: one delivery note per row; the first 345 bytes are those of CKRStockAnsFun0402.
struct CKRStockAnsFun0403
{
    // The shared head is repeated member by member, with no common base struct, so a change to one
    // of its fields has to be made in both structs and in both groups of checks to keep the
    // layouts equal.
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    int32_t nMarket;             //  40
    char    szHolderAccount[16]; //  44
    char    szText1[32];         //  60
    char    szSecCode[24];       //  92  security code group
    char    szSecName[24];       // 116
    char    szPosition[40];      // 140  text triple
    char    szRefText1[24];      // 180
    char    szRefText2[24];      // 204
    char    szRefText3[24];      // 228
    char    cFlag;               // 252
    int32_t nInteger1;           // 253
    int32_t nInteger2;           // 257
    int32_t nInteger3;           // 261
    char    szText2[32];         // 265
    int32_t nDate;               // 297  yyyymmdd
    int32_t nTime;               // 301  hhmmss
    int64_t llQuantity;          // 305
    int64_t llPrice;             // 313  1/10000 yuan
    int64_t llQuantity2;         // 321
    int64_t llPrice2;            // 329  1/10000 yuan
    double  dAmount1;            // 337
    // The two layouts part here. Reading this row as a CKRStockAnsFun0402 would take these four
    // bytes and the first four of dAmount2 together as one double, giving a meaningless amount
    // without any error.
    int32_t nInteger4;           // 345
    double  dAmount2;            // 349
    double  dAmount3;            // 357
    // Sits at 365 between the amounts, while the statement row has it at 353 as its last field, so
    // it has to be reached by member name and not by a common offset.
    int64_t llLargeInt;          // 365
    double  dAmount4;            // 373
    double  dAmount5;            // 381
    double  dAmount6;            // 389
    // Ends the row at 397 + 8 = 405, 44 bytes more than a statement row: nInteger4 adds 4 and five
    // further doubles add 40. Stepping through a buffer of rows needs the stride of the right
    // type.
    double  dAmount7;            // 397
};

// 110405 stock allocation between the trading centres (direction 0: ordinary to fast, 1: back).
struct CKRStockReqFun0405
{
    char    Common[220];         //   0
    // With the direction first, the market lands at 221. The 110407 request has an int32_t before
    // its direction, so the fields from here to szText lie four bytes further on there, szSecCode
    // for example at 245 against 241.
    char    cAllocDirection;     // 220
    int32_t nMarket;             // 221
    char    szHolderAccount[16]; // 225
    char    szSecCode[24];       // 241  security code group
    char    szText[24];          // 265
    int64_t llQuantity;          // 289
    char    cFlag;               // 297
};

// 110406 answer: transferable funds, one row per currency.
struct CKRStockAnsFun0406
{
    // One byte ahead of the texts moves them to 1, 9 and 25, against 0, 8 and 24 in the statement
    // rows. The first 41 bytes are laid out as in CKRStockAnsFun0407.
    char    cLeading;            //   0
    char    szText1[8];          //   1
    char    szText2[16];         //   9
    char    szText3[16];         //  25
    // Tells the rows of one answer apart. Amounts from different rows are in different currencies
    // and must not be summed without conversion.
    char    cCurrency;           //  41
    double  dAvailable;          //  42
    double  dAmount2;            //  50
    double  dAmount3;            //  58
    double  dAmount4;            //  66
    double  dAmount5;            //  74
};

// 110407 transferable stock quantity query.
struct CKRStockReqFun0407
{
    char    Common[220];         //   0
    int32_t nInteger;            // 220
    char    cAllocDirection;     // 224
    int32_t nMarket;             // 225
    char    szHolderAccount[16]; // 229
    char    szSecCode[24];       // 245  security code group
    char    szText[24];          // 269
};

// 110407 answer: transferable quantity of one security per row.
struct CKRStockAnsFun0407
{
    char    cLeading;            //   0
    char    szText1[8];          //   1
    char    szText2[16];         //   9
    char    szText3[16];         //  25
    int32_t nInteger;            //  41
    char    szText4[16];         //  45
    char    szSecCode[24];       //  61  security code group
    char    szSecName[24];       //  85
    char    szPosition[40];      // 109  text triple
    // With this byte at 149 the eight-byte fields start at 150: five quantities take 40 bytes up
    // to 190, and three doubles take 24 more up to 214.
    char    cFlag;               // 149
    int64_t llQuantity1;         // 150
    int64_t llTransferableQty;   // 158
    int64_t llQuantity3;         // 166
    int64_t llQuantity4;         // 174
    int64_t llQuantity5;         // 182
    double  dAmount1;            // 190
    double  dAmount2;            // 198
    double  dAmount3;            // 206
};

#pragma pack(pop)

// These checks run at compile time and cost nothing later. Packing was fixed where the structs
// were defined, so it still applies after the pop. Offsets are checked beside sizes because
// swapping two fields of equal size, such as nStartDate and nEndDate, would leave the size at 321.
static_assert(sizeof(CKRStockReqFun0402) == 321, "CKRStockReqFun0402 size");
static_assert(offsetof(CKRStockReqFun0402, nQueryMode) == 220, "offset");
static_assert(offsetof(CKRStockReqFun0402, nMarket) == 224, "offset");
static_assert(offsetof(CKRStockReqFun0402, szHolderAccount) == 228, "offset");
static_assert(offsetof(CKRStockReqFun0402, szSecCode) == 244, "offset");
static_assert(offsetof(CKRStockReqFun0402, nStartDate) == 268, "offset");
static_assert(offsetof(CKRStockReqFun0402, nEndDate) == 272, "offset");
static_assert(offsetof(CKRStockReqFun0402, cDirection) == 276, "offset");
static_assert(offsetof(CKRStockReqFun0402, nRowCount) == 277, "offset");
static_assert(offsetof(CKRStockReqFun0402, szPosition) == 281, "offset");
// The first field of a struct needs no offset check: in a standard-layout struct the language
// places it at 0.
static_assert(sizeof(CKRStockAnsFun0402) == 361, "CKRStockAnsFun0402 size");
static_assert(offsetof(CKRStockAnsFun0402, szAccText2) == 8, "offset");
static_assert(offsetof(CKRStockAnsFun0402, szAccText3) == 24, "offset");
static_assert(offsetof(CKRStockAnsFun0402, nMarket) == 40, "offset");
static_assert(offsetof(CKRStockAnsFun0402, szHolderAccount) == 44, "offset");
static_assert(offsetof(CKRStockAnsFun0402, szText1) == 60, "offset");
static_assert(offsetof(CKRStockAnsFun0402, szSecCode) == 92, "offset");
static_assert(offsetof(CKRStockAnsFun0402, szSecName) == 116, "offset");
static_assert(offsetof(CKRStockAnsFun0402, szPosition) == 140, "offset");
static_assert(offsetof(CKRStockAnsFun0402, szRefText1) == 180, "offset");
static_assert(offsetof(CKRStockAnsFun0402, szRefText2) == 204, "offset");
static_assert(offsetof(CKRStockAnsFun0402, szRefText3) == 228, "offset");
static_assert(offsetof(CKRStockAnsFun0402, cFlag) == 252, "offset");
static_assert(offsetof(CKRStockAnsFun0402, nInteger1) == 253, "offset");
static_assert(offsetof(CKRStockAnsFun0402, nInteger2) == 257, "offset");
static_assert(offsetof(CKRStockAnsFun0402, nInteger3) == 261, "offset");
static_assert(offsetof(CKRStockAnsFun0402, szText2) == 265, "offset");
static_assert(offsetof(CKRStockAnsFun0402, nDate) == 297, "offset");
static_assert(offsetof(CKRStockAnsFun0402, nTime) == 301, "offset");
static_assert(offsetof(CKRStockAnsFun0402, llQuantity) == 305, "offset");
static_assert(offsetof(CKRStockAnsFun0402, llPrice) == 313, "offset");
static_assert(offsetof(CKRStockAnsFun0402, llQuantity2) == 321, "offset");
static_assert(offsetof(CKRStockAnsFun0402, llPrice2) == 329, "offset");
static_assert(offsetof(CKRStockAnsFun0402, dAmount1) == 337, "offset");
static_assert(offsetof(CKRStockAnsFun0402, dAmount2) == 345, "offset");
static_assert(offsetof(CKRStockAnsFun0402, llLargeInt) == 353, "offset");
static_assert(sizeof(CKRStockAnsFun0403) == 405, "CKRStockAnsFun0403 size");
static_assert(offsetof(CKRStockAnsFun0403, szAccText2) == 8, "offset");
static_assert(offsetof(CKRStockAnsFun0403, szAccText3) == 24, "offset");
static_assert(offsetof(CKRStockAnsFun0403, nMarket) == 40, "offset");
static_assert(offsetof(CKRStockAnsFun0403, szHolderAccount) == 44, "offset");
static_assert(offsetof(CKRStockAnsFun0403, szText1) == 60, "offset");
static_assert(offsetof(CKRStockAnsFun0403, szSecCode) == 92, "offset");
static_assert(offsetof(CKRStockAnsFun0403, szSecName) == 116, "offset");
static_assert(offsetof(CKRStockAnsFun0403, szPosition) == 140, "offset");
static_assert(offsetof(CKRStockAnsFun0403, szRefText1) == 180, "offset");
static_assert(offsetof(CKRStockAnsFun0403, szRefText2) == 204, "offset");
static_assert(offsetof(CKRStockAnsFun0403, szRefText3) == 228, "offset");
static_assert(offsetof(CKRStockAnsFun0403, cFlag) == 252, "offset");
static_assert(offsetof(CKRStockAnsFun0403, nInteger1) == 253, "offset");
static_assert(offsetof(CKRStockAnsFun0403, nInteger2) == 257, "offset");
static_assert(offsetof(CKRStockAnsFun0403, nInteger3) == 261, "offset");
static_assert(offsetof(CKRStockAnsFun0403, szText2) == 265, "offset");
static_assert(offsetof(CKRStockAnsFun0403, nDate) == 297, "offset");
static_assert(offsetof(CKRStockAnsFun0403, nTime) == 301, "offset");
static_assert(offsetof(CKRStockAnsFun0403, llQuantity) == 305, "offset");
static_assert(offsetof(CKRStockAnsFun0403, llPrice) == 313, "offset");
static_assert(offsetof(CKRStockAnsFun0403, llQuantity2) == 321, "offset");
static_assert(offsetof(CKRStockAnsFun0403, llPrice2) == 329, "offset");
static_assert(offsetof(CKRStockAnsFun0403, dAmount1) == 337, "offset");
static_assert(offsetof(CKRStockAnsFun0403, nInteger4) == 345, "offset");
static_assert(offsetof(CKRStockAnsFun0403, dAmount2) == 349, "offset");
static_assert(offsetof(CKRStockAnsFun0403, dAmount3) == 357, "offset");
static_assert(offsetof(CKRStockAnsFun0403, llLargeInt) == 365, "offset");
static_assert(offsetof(CKRStockAnsFun0403, dAmount4) == 373, "offset");
static_assert(offsetof(CKRStockAnsFun0403, dAmount5) == 381, "offset");
static_assert(offsetof(CKRStockAnsFun0403, dAmount6) == 389, "offset");
static_assert(offsetof(CKRStockAnsFun0403, dAmount7) == 397, "offset");
static_assert(sizeof(CKRStockReqFun0405) == 298, "CKRStockReqFun0405 size");
static_assert(offsetof(CKRStockReqFun0405, cAllocDirection) == 220, "offset");
static_assert(offsetof(CKRStockReqFun0405, nMarket) == 221, "offset");
static_assert(offsetof(CKRStockReqFun0405, szHolderAccount) == 225, "offset");
static_assert(offsetof(CKRStockReqFun0405, szSecCode) == 241, "offset");
static_assert(offsetof(CKRStockReqFun0405, szText) == 265, "offset");
static_assert(offsetof(CKRStockReqFun0405, llQuantity) == 289, "offset");
static_assert(offsetof(CKRStockReqFun0405, cFlag) == 297, "offset");
static_assert(sizeof(CKRStockAnsFun0406) == 82, "CKRStockAnsFun0406 size");
static_assert(offsetof(CKRStockAnsFun0406, szText1) == 1, "offset");
static_assert(offsetof(CKRStockAnsFun0406, szText2) == 9, "offset");
static_assert(offsetof(CKRStockAnsFun0406, szText3) == 25, "offset");
static_assert(offsetof(CKRStockAnsFun0406, cCurrency) == 41, "offset");
static_assert(offsetof(CKRStockAnsFun0406, dAvailable) == 42, "offset");
static_assert(offsetof(CKRStockAnsFun0406, dAmount2) == 50, "offset");
static_assert(offsetof(CKRStockAnsFun0406, dAmount3) == 58, "offset");
static_assert(offsetof(CKRStockAnsFun0406, dAmount4) == 66, "offset");
static_assert(offsetof(CKRStockAnsFun0406, dAmount5) == 74, "offset");
static_assert(sizeof(CKRStockReqFun0407) == 293, "CKRStockReqFun0407 size");
static_assert(offsetof(CKRStockReqFun0407, nInteger) == 220, "offset");
static_assert(offsetof(CKRStockReqFun0407, cAllocDirection) == 224, "offset");
static_assert(offsetof(CKRStockReqFun0407, nMarket) == 225, "offset");
static_assert(offsetof(CKRStockReqFun0407, szHolderAccount) == 229, "offset");
static_assert(offsetof(CKRStockReqFun0407, szSecCode) == 245, "offset");
static_assert(offsetof(CKRStockReqFun0407, szText) == 269, "offset");
// In a buffer of consecutive rows, row i starts at i * 214, so a wrong size would misread every
// row after the first.
static_assert(sizeof(CKRStockAnsFun0407) == 214, "CKRStockAnsFun0407 size");
static_assert(offsetof(CKRStockAnsFun0407, szText1) == 1, "offset");
static_assert(offsetof(CKRStockAnsFun0407, szText2) == 9, "offset");
static_assert(offsetof(CKRStockAnsFun0407, szText3) == 25, "offset");
static_assert(offsetof(CKRStockAnsFun0407, nInteger) == 41, "offset");
static_assert(offsetof(CKRStockAnsFun0407, szText4) == 45, "offset");
static_assert(offsetof(CKRStockAnsFun0407, szSecCode) == 61, "offset");
static_assert(offsetof(CKRStockAnsFun0407, szSecName) == 85, "offset");
static_assert(offsetof(CKRStockAnsFun0407, szPosition) == 109, "offset");
static_assert(offsetof(CKRStockAnsFun0407, cFlag) == 149, "offset");
static_assert(offsetof(CKRStockAnsFun0407, llQuantity1) == 150, "offset");
static_assert(offsetof(CKRStockAnsFun0407, llTransferableQty) == 158, "offset");
static_assert(offsetof(CKRStockAnsFun0407, llQuantity3) == 166, "offset");
static_assert(offsetof(CKRStockAnsFun0407, llQuantity4) == 174, "offset");
static_assert(offsetof(CKRStockAnsFun0407, llQuantity5) == 182, "offset");
static_assert(offsetof(CKRStockAnsFun0407, dAmount1) == 190, "offset");
static_assert(offsetof(CKRStockAnsFun0407, dAmount2) == 198, "offset");
static_assert(offsetof(CKRStockAnsFun0407, dAmount3) == 206, "offset");
