// Credit account query rows (120300-120305).
//
// Byte-packed rows: offsets and sizes are part of the wire and the journal
// format. Texts are zero-terminated GBK inside their buffers; prices are
// int64 amounts in 1/10000 yuan, dates yyyymmdd, times hhmmss.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// 120300 answer: one eligible security per row.
struct CKRCreditAnsFun0300
{
    int32_t nMarket;             //   0
    char    szSecCode[24];       //   4  security code group
    char    szSecName[24];       //  28
    // The same 40-byte width is used for szPosition in the 120303 request and in the other answers
    // with that field, so the text can be passed between them without being cut.
    char    szPosition[40];      //  52  position string (text triple)
    int32_t nInteger;            //  92
    // 96 is a multiple of 8, so this row would have the same layout without packing. That does not
    // hold for the other rows of this header.
    double  dAmount1;            //  96
    double  dAmount2;            // 104
    double  dAmount3;            // 112
};

// 120302 answer: credit assets, one row per currency.
struct CKRCreditAnsFun0302
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    char    cCurrency;           //  40
    // The single currency byte in front puts all sixteen doubles at odd offsets. Number n, with
    // dAvailable as number 1, is at 41 + 8 * (n - 1): dAmount10 is at 41 + 72 = 113.
    double  dAvailable;          //  41
    double  dAmount2;            //  49
    double  dAmount3;            //  57
    double  dAmount4;            //  65
    double  dAmount5;            //  73
    double  dAmount6;            //  81
    double  dAmount7;            //  89
    double  dAmount8;            //  97
    double  dAmount9;            // 105
    double  dAmount10;           // 113
    double  dAmount11;           // 121
    double  dAmount12;           // 129
    double  dAmount13;           // 137
    double  dAmount14;           // 145
    double  dAmount15;           // 153
    double  dAmount16;           // 161
};

// Financing (120303) and securities lending (120304) status query.
struct CKRCreditReqFun0303
{
    char    Common[220];         //   0
    // First field behind the 220-byte common block. The same request layout serves 120303 and
    // 120304, and no named field here tells which of the two is meant.
    int32_t nQueryMode;          // 220
    int32_t nMarket;             // 224
    char    szHolderAccount[16]; // 228
    char    szSecCode[24];       // 244  security code group
    char    szOrderNo[24];       // 268
    char    cDebtStatus;         // 292
    // The yyyymmdd form is year * 10000 + month * 100 + day, so two dates compare correctly as
    // integers. Their difference is no number of days: from 31 January to 1 February the value
    // grows by 70.
    int32_t nStartDate;          // 293  yyyymmdd
    int32_t nEndDate;            // 297  yyyymmdd
    char    cDirection;          // 301
    // Starts at 302 because the single byte cDirection follows the two dates; it is not aligned to
    // 4 bytes.
    int32_t nRowCount;           // 302
    // Ends the request at 346. As a zero-terminated text it holds at most 39 bytes besides the
    // terminator.
    char    szPosition[40];      // 306  position string (text triple)
};

// 120303/120304 answer; the first 228 bytes follow the stock order answer.
struct CKRCreditAnsFun0303
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    // The three account texts take 8 + 16 + 16 = 40 bytes. The 120305 answer starts with the same
    // fields up to the holder account, that is for its first 60 bytes.
    int32_t nMarket;             //  40
    char    szHolderAccount[16]; //  44
    // These 32 bytes are why the security code is at 92 here and at 60 in the 120305 answer, which
    // has no such text.
    char    szText1[32];         //  60
    char    szSecCode[24];       //  92  security code group
    char    szSecName[24];       // 116
    char    szPosition[40];      // 140  position string (text triple)
    char    szOrderNo[24];       // 180
    char    szText2[24];         // 204
    // First byte behind the part shared with the stock order answer; a change above this field
    // would break that match.
    char    cFlag1;              // 228
    char    cFlag2;              // 229
    int32_t nDate;               // 230  yyyymmdd
    // Integers and doubles alternate from here to the end. Both are 8 bytes wide, so giving a
    // field the wrong one of the two types would pass every size and offset check and yet misread
    // its bits.
    int64_t llInteger1;          // 234
    double  dAmount1;            // 242
    int64_t llInteger2;          // 250
    double  dAmount2;            // 258
};

// 120305 answer: one collateral position per row; the first 237 bytes follow the stock position answer.
struct CKRCreditAnsFun0305
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    int32_t nMarket;             //  40
    char    szHolderAccount[16]; //  44
    // From here on the offsets part from those of the 120303 answer, so the two rows need separate
    // field access although many names are the same.
    char    szSecCode[24];       //  60  security code group
    char    szSecName[24];       //  84
    char    szPosition[40];      // 108  position string (text triple)
    char    cFlag;               // 148
    // The one-byte flag in front leaves the five quantities, the two prices and the four doubles
    // behind them at odd offsets, 149 to 229 in steps of 8.
    int64_t llShareBalance;      // 149
    int64_t llSellableQty;       // 157
    int64_t llCreateRedeemQty;   // 165
    int64_t llHoldingQty;        // 173
    int64_t llFrozenQty;         // 181
    // 12.34 yuan is held as 123400. Divide by 10000.0 to get yuan; an integer division would give
    // 12 and lose the fraction.
    int64_t llCostPrice;         // 189  1/10000 yuan
    int64_t llPrice2;            // 197  1/10000 yuan
    // From here on the amounts are doubles, no longer int64 like the two prices before them. Code
    // that walks the 8-byte fields in a loop has to change type at 205.
    double  dAmount1;            // 205
    double  dMarketValue;        // 213
    double  dFloatProfit;        // 221
    double  dAmount4;            // 229
    // First byte behind the part shared with the stock position answer, which ends with dAmount4
    // at 229 + 8 = 237.
    char    cFlag2;              // 237
    double  dAmount5;            // 238
};

#pragma pack(pop)

// The checks stand behind the pack(pop) but still test the packed layout, because packing is
// settled where a struct is defined. Apart from the first field of each struct, which is at 0 by
// definition, every field has its own offset check, so a new field needs one too.
static_assert(sizeof(CKRCreditAnsFun0300) == 120, "CKRCreditAnsFun0300 size");
static_assert(offsetof(CKRCreditAnsFun0300, szSecCode) == 4, "offset");
static_assert(offsetof(CKRCreditAnsFun0300, szSecName) == 28, "offset");
static_assert(offsetof(CKRCreditAnsFun0300, szPosition) == 52, "offset");
static_assert(offsetof(CKRCreditAnsFun0300, nInteger) == 92, "offset");
static_assert(offsetof(CKRCreditAnsFun0300, dAmount1) == 96, "offset");
static_assert(offsetof(CKRCreditAnsFun0300, dAmount2) == 104, "offset");
static_assert(offsetof(CKRCreditAnsFun0300, dAmount3) == 112, "offset");
// 41 + 16 * 8 = 169. With 8-byte alignment the first double would move to 48 and the row would
// grow to 176.
static_assert(sizeof(CKRCreditAnsFun0302) == 169, "CKRCreditAnsFun0302 size");
static_assert(offsetof(CKRCreditAnsFun0302, szAccText2) == 8, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, szAccText3) == 24, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, cCurrency) == 40, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAvailable) == 41, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount2) == 49, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount3) == 57, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount4) == 65, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount5) == 73, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount6) == 81, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount7) == 89, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount8) == 97, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount9) == 105, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount10) == 113, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount11) == 121, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount12) == 129, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount13) == 137, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount14) == 145, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount15) == 153, "offset");
static_assert(offsetof(CKRCreditAnsFun0302, dAmount16) == 161, "offset");
// 306 + 40 = 346, the request including its 220 common bytes.
static_assert(sizeof(CKRCreditReqFun0303) == 346, "CKRCreditReqFun0303 size");
static_assert(offsetof(CKRCreditReqFun0303, nQueryMode) == 220, "offset");
static_assert(offsetof(CKRCreditReqFun0303, nMarket) == 224, "offset");
static_assert(offsetof(CKRCreditReqFun0303, szHolderAccount) == 228, "offset");
static_assert(offsetof(CKRCreditReqFun0303, szSecCode) == 244, "offset");
static_assert(offsetof(CKRCreditReqFun0303, szOrderNo) == 268, "offset");
static_assert(offsetof(CKRCreditReqFun0303, cDebtStatus) == 292, "offset");
static_assert(offsetof(CKRCreditReqFun0303, nStartDate) == 293, "offset");
static_assert(offsetof(CKRCreditReqFun0303, nEndDate) == 297, "offset");
static_assert(offsetof(CKRCreditReqFun0303, cDirection) == 301, "offset");
static_assert(offsetof(CKRCreditReqFun0303, nRowCount) == 302, "offset");
static_assert(offsetof(CKRCreditReqFun0303, szPosition) == 306, "offset");
// 258 + 8 = 266. It is the 228 shared bytes plus 38 of its own: two flags, a date and four 8-byte
// values.
static_assert(sizeof(CKRCreditAnsFun0303) == 266, "CKRCreditAnsFun0303 size");
static_assert(offsetof(CKRCreditAnsFun0303, szAccText2) == 8, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, szAccText3) == 24, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, nMarket) == 40, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, szHolderAccount) == 44, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, szText1) == 60, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, szSecCode) == 92, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, szSecName) == 116, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, szPosition) == 140, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, szOrderNo) == 180, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, szText2) == 204, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, cFlag1) == 228, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, cFlag2) == 229, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, nDate) == 230, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, llInteger1) == 234, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, dAmount1) == 242, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, llInteger2) == 250, "offset");
static_assert(offsetof(CKRCreditAnsFun0303, dAmount2) == 258, "offset");
// 238 + 8 = 246, the 237 shared bytes plus one flag and one double.
static_assert(sizeof(CKRCreditAnsFun0305) == 246, "CKRCreditAnsFun0305 size");
static_assert(offsetof(CKRCreditAnsFun0305, szAccText2) == 8, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, szAccText3) == 24, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, nMarket) == 40, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, szHolderAccount) == 44, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, szSecCode) == 60, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, szSecName) == 84, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, szPosition) == 108, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, cFlag) == 148, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, llShareBalance) == 149, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, llSellableQty) == 157, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, llCreateRedeemQty) == 165, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, llHoldingQty) == 173, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, llFrozenQty) == 181, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, llCostPrice) == 189, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, llPrice2) == 197, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, dAmount1) == 205, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, dMarketValue) == 213, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, dFloatProfit) == 221, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, dAmount4) == 229, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, cFlag2) == 237, "offset");
static_assert(offsetof(CKRCreditAnsFun0305, dAmount5) == 238, "offset");
