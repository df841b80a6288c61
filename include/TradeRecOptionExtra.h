// Rows of the option functions 140506 (three-set answer), 140507 (paged
// query) and 140508 (fund allocation between the main and the fast system).
// Packed wire and journal records: sizes and offsets are part of the format.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Answer of 140506, record set 1.
struct CKROptionAnsFun0506 {
    char    szAccountText1[8];          // 0
    char    szAccountText2[16];         // 8
    char    szFundAccount[16];          // 24
    // With delta coding a row carries the difference from the row before, so values are rebuilt in
    // order: 100, +1, +2 gives 100, 101, 103. Skipping or reordering rows before that step would
    // alter the ones that follow.
    int32_t nNumber1;                   // 40 delta-coded down the set
    int32_t nNumber2;                   // 44
};
static_assert(sizeof(CKROptionAnsFun0506) == 48, "CKROptionAnsFun0506 size");
static_assert(offsetof(CKROptionAnsFun0506, nNumber1) == 40, "");
static_assert(offsetof(CKROptionAnsFun0506, nNumber2) == 44, "");

// Answer of 140506, record set 2: one long text.
struct CKROptionAnsFun0506Set2 {
    int32_t nNumber1;                   // 0
    // Makes one row 32772 bytes. Just 32 of them exceed 1 MB, so keep arrays of this struct off
    // the stack. With a terminating zero, 32767 bytes remain for text.
    char    szLongText[32768];          // 4
};
static_assert(sizeof(CKROptionAnsFun0506Set2) == 32772, "CKROptionAnsFun0506Set2 size");
static_assert(offsetof(CKROptionAnsFun0506Set2, szLongText) == 4, "");

// Answer of 140506, record set 3.
struct CKROptionAnsFun0506Set3 {
    // The first 40 bytes equal those of set 1, but offset 40 is nNumber1 there and nMarket here.
    // Choose the struct by record set; the leading bytes cannot tell them apart.
    char    szAccountText1[8];          // 0
    char    szAccountText2[16];         // 8
    char    szFundAccount[16];          // 24
    // The struct has no initializer, so whatever fills the first row has to supply the 12 itself;
    // a zero-filled row would hold 0. The 5 for nNumber1 works the same way.
    int32_t nMarket;                    // 40 first-row default 12
    int32_t nNumber1;                   // 44 first-row default 5
    char    szText1[32];                // 48
    char    szText2[16];                // 80
    char    szText3[16];                // 96
    char    szText4[64];                // 112
    char    szText5[16];                // 176
    char    szText6[24];                // 192
    char    szText7[40];                // 216
    char    szPositionString[40];       // 256
    char    cChar1;                     // 296
    int32_t nNumber2;                   // 297
    int32_t nNumber3;                   // 301
    // The reverse of dAmount1 in the 140505 row, which has 4 decimals first and 3 after. Decoding
    // code cannot share one rule for both.
    double  dAmount1;                   // 305 3 decimals on a set's first row, 4 after
    double  dAmount2;                   // 313 likewise
    int64_t llQuantity1;                // 321
    // Index i holds amount i + 3: dAmounts[0] is amount 3 and dAmounts[13] is amount 16, ending at
    // 329 + 14 * 8 = 441.
    double  dAmounts[14];               // 329 amounts 3 to 16
    // Index i holds number i + 4, an offset different from that of dAmounts: nNumbers[0] is number
    // 4 and nNumbers[9] is number 13.
    int32_t nNumbers[10];               // 441 numbers 4 to 13
};
static_assert(sizeof(CKROptionAnsFun0506Set3) == 481, "CKROptionAnsFun0506Set3 size");
static_assert(offsetof(CKROptionAnsFun0506Set3, nMarket) == 40, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, szText4) == 112, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, szText7) == 216, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, szPositionString) == 256, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, cChar1) == 296, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, dAmount1) == 305, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, llQuantity1) == 321, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, dAmounts) == 329, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, nNumbers) == 441, "");

// Request of 140507.
struct CKROptionReqFun0507 {
    char    Common[220];                // 0
    int32_t nQueryMode;                 // 220
    int32_t nMarket;                    // 224
    char    szShareholderAccount[16];   // 228
    char    szContractCode[16];         // 244
    int32_t nNumber1;                   // 260
    int32_t nNumber2;                   // 264
    // The paging fields have the same order and widths as in the 140503 request, but start 20
    // bytes earlier, at 268 instead of 288.
    char    cPagingDirection;           // 268
    int32_t nRowCount;                  // 269
    char    szPositionString[40];       // 273
};
static_assert(sizeof(CKROptionReqFun0507) == 313, "CKROptionReqFun0507 size");
static_assert(offsetof(CKROptionReqFun0507, nNumber1) == 260, "");
static_assert(offsetof(CKROptionReqFun0507, cPagingDirection) == 268, "");
static_assert(offsetof(CKROptionReqFun0507, nRowCount) == 269, "");
static_assert(offsetof(CKROptionReqFun0507, szPositionString) == 273, "");

// Answer of 140507; every plain field follows the resend rule.
struct CKROptionAnsFun0507 {
    char    szAccountText1[8];          // 0
    char    szAccountText2[16];         // 8
    char    szFundAccount[16];          // 24
    int32_t nMarket;                    // 40
    char    szShareholderAccount[16];   // 44
    char    szSeat[32];                 // 60
    // Through szSeat the row matches the 140503 answer. At 92 that row has a 16-byte contract
    // code, this one a 24-byte security code.
    char    szSecurityCode[24];         // 92
    char    szText1[24];                // 116
    char    szText2[16];                // 140
    char    szText3[24];                // 156
    char    szText4[40];                // 180
    char    szPositionString[40];       // 220
    char    szText5[24];                // 260
    char    szText6[24];                // 284
    char    szText7[24];                // 308
    // From this byte on the multi-byte numbers lie on odd offsets, the arrays included. Copy
    // elements out instead of handing a pointer into llQuantities or dAmounts to code that expects
    // aligned data.
    char    cChar1;                     // 332
    int32_t nNumber1;                   // 333
    char    cChar2;                     // 337
    char    cChar3;                     // 338
    int32_t nNumber2;                   // 339
    int32_t nNumber3;                   // 343
    char    szText8[32];                // 347
    int32_t nNumber4;                   // 379
    int32_t nNumber5;                   // 383
    // Index i holds quantity i + 1. Quantity 6 is not part of the array: it stands at 463, and
    // reading past index 4 would land on dAmount1 at 427.
    int64_t llQuantities[5];            // 387 quantities 1 to 5
    double  dAmount1;                   // 427
    double  dAmount2;                   // 435
    int32_t nNumber6;                   // 443
    double  dAmount3;                   // 447
    double  dAmount4;                   // 455
    int64_t llQuantity6;                // 463
    // Index i holds amount i + 5 here, against i + 3 in the 140506 set 3 row. Amounts 1 to 4 are
    // the separate fields above.
    double  dAmounts[6];                // 471 amounts 5 to 10
    char    szRemark[128];              // 519
};
static_assert(sizeof(CKROptionAnsFun0507) == 647, "CKROptionAnsFun0507 size");
static_assert(offsetof(CKROptionAnsFun0507, szSecurityCode) == 92, "");
static_assert(offsetof(CKROptionAnsFun0507, szPositionString) == 220, "");
static_assert(offsetof(CKROptionAnsFun0507, cChar1) == 332, "");
static_assert(offsetof(CKROptionAnsFun0507, nNumber2) == 339, "");
static_assert(offsetof(CKROptionAnsFun0507, szText8) == 347, "");
static_assert(offsetof(CKROptionAnsFun0507, llQuantities) == 387, "");
static_assert(offsetof(CKROptionAnsFun0507, dAmount1) == 427, "");
static_assert(offsetof(CKROptionAnsFun0507, nNumber6) == 443, "");
static_assert(offsetof(CKROptionAnsFun0507, llQuantity6) == 463, "");
static_assert(offsetof(CKROptionAnsFun0507, dAmounts) == 471, "");
static_assert(offsetof(CKROptionAnsFun0507, szRemark) == 519, "");

// Request of 140508: fund allocation between the main and the fast system.
struct CKROptionReqFun0508 {
    char    Common[220];                // 0
    // The values are the raw bytes 0 and 1, not the characters '0' and '1', although the currency
    // next to it does use characters. A zero-filled request already means fast to main, so set the
    // direction explicitly.
    char    cDirection;                 // 220 byte 0: fast -> main, byte 1: main -> fast
    // '0' is byte 48, so a zeroed field matches none of the three currencies.
    char    cCurrency;                  // 221 '0' RMB, '1' USD, '2' HKD
    // Round when converting to whole cents: 0.29 * 100 comes out slightly below 29 in binary
    // floating point, and truncation would give 28.
    double  dAmount;                    // 222 2 decimals
};
// 220 + 1 + 1 + 8. Without packing the amount would move from 222 to 224 and the request would
// take 232 bytes.
static_assert(sizeof(CKROptionReqFun0508) == 230, "CKROptionReqFun0508 size");
static_assert(offsetof(CKROptionReqFun0508, cDirection) == 220, "");
static_assert(offsetof(CKROptionReqFun0508, cCurrency) == 221, "");
static_assert(offsetof(CKROptionReqFun0508, dAmount) == 222, "");

#pragma pack(pop)
