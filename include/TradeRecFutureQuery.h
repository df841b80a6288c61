// Futures fund, position, order and fill query rows (130301-130306).
//
// Byte-packed rows: offsets and sizes are part of the wire and the journal
// format. Texts are zero-terminated GBK inside their buffers; prices are
// int64 amounts in 1/10000 yuan, dates yyyymmdd, times hhmmss.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// 130301 answer: futures funds.
struct CKRFutureAnsFun0301
{
    // The three account texts, 8+16+16 = 40 bytes, open all four answer rows of this file in the
    // same layout. Code that reads just this prefix works on any of them; from offset 40 the rows
    // differ.
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    // In this row two flags follow the account texts, where the other three answers have nMarket.
    // Reading nMarket from a funds row would mix these flags with the first bytes of a double.
    char    cFlag1;              //  40
    char    cFlag2;              //  41
    // Nine doubles run without a gap from here: figure n starts at 42 + 8 * (n - 1), so figure 5
    // is at 74. None of the nine is on an eight-byte boundary, so copy them out before passing
    // their addresses on.
    double  dFundFigure1;        //  42
    double  dFundFigure2;        //  50
    double  dFundFigure3;        //  58
    double  dFundFigure4;        //  66
    double  dFundFigure5;        //  74
    double  dFundFigure6;        //  82
    double  dFundFigure7;        //  90
    double  dFundFigure8;        //  98
    double  dFundFigure9;        // 106
};

// 130302 futures position query.
struct CKRFutureReqFun0302
{
    char    Common[220];         //   0
    // nQueryMode and nMarket are at the same offsets in both requests of this file, 220 and 224,
    // followed by szTradeCode and szContract. The two requests share their layout up to offset
    // 268.
    int32_t nQueryMode;          // 220
    int32_t nMarket;             // 224
    char    szTradeCode[16];     // 228
    char    szContract[24];      // 244
    char    cDirection;          // 268
    // Follows the one-byte cDirection, so it starts at the odd offset 269. Use the struct member
    // or memcpy, not an integer pointer into the buffer.
    int32_t nRowCount;           // 269
    // The answer rows have szPosition at the same width of 40, so a string received there can be
    // put here with its ending zero.
    char    szPosition[40];      // 273  position string (text triple)
};

// 130302 answer: one position per row.
struct CKRFutureAnsFun0302
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    // The market and trade code follow the account texts at 40 and 44 in this row and in the order
    // and fill rows. After offset 60 they part, as this row has no szSeat.
    int32_t nMarket;             //  40
    char    szTradeCode[16];     //  44
    char    szContractCode[24];  //  60
    char    szContractName[40];  //  84
    char    szPosition[40];      // 124  text triple
    char    cFlag1;              // 164
    // An integer between two one-byte flags. It starts at 165, and the second flag brings the
    // first int64_t to 170.
    int32_t nInteger;            // 165
    char    cFlag2;              // 169
    // Six int64_t values lie back to back, value n at 170 + 8 * (n - 1), so llLong4 is at 194. The
    // names tell only type and number, so nothing here says which are quantities and which are
    // amounts.
    int64_t llLong1;             // 170
    int64_t llLong2;             // 178
    int64_t llLong3;             // 186
    int64_t llLong4;             // 194
    int64_t llLong5;             // 202
    int64_t llLong6;             // 210
    // Four doubles follow directly on the six integers, with the same width. An index that runs
    // one past llLong6 lands here and yields a double's bits as a huge or senseless integer.
    double  dDecimal1;           // 218
    double  dDecimal2;           // 226
    double  dDecimal3;           // 234
    double  dDecimal4;           // 242
};

// Futures orders of the day (130303), cancellable orders (130304), fills (130305) and incremental fills (130306).
struct CKRFutureReqFun0303
{
    // One request row serves four queries, so a change to its layout changes all of them at once.
    char    Common[220];         //   0
    int32_t nQueryMode;          // 220
    int32_t nMarket;             // 224
    char    szTradeCode[16];     // 228
    char    szContract[24];      // 244
    // The one field this row has beyond the position query. Its 24 bytes move what follows:
    // cDirection from 268 to 292, nRowCount from 269 to 293 and szPosition from 273 to 297.
    char    szOrderNo[24];       // 268
    char    cDirection;          // 292
    int32_t nRowCount;           // 293
    char    szPosition[40];      // 297  position string (text triple)
};

// 130303/130304 answer: one order per row.
struct CKRFutureAnsFun0303
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    int32_t nMarket;             //  40
    char    szTradeCode[16];     //  44
    // The seat is what separates this row from the position row: its 32 bytes move the contract
    // code from 60 to 92, the name from 84 to 116 and the position string from 124 to 156.
    char    szSeat[32];          //  60
    char    szContractCode[24];  //  92
    // Room for 39 bytes and the zero, thus at most 19 double-byte GBK characters. Convert from GBK
    // before showing it in a UTF-8 or UTF-16 interface.
    char    szContractName[40];  // 116
    char    szPosition[40];      // 156  text triple
    char    szOrderNo[24];       // 196
    char    szDeclareNo[24];     // 220
    char    szBatchNo[24];       // 244
    char    cFlag;               // 268
    char    cOrderStatus;        // 269
    // Starts at 270 after two one-byte fields. This integer is the only misaligned number in the
    // row: the two flags at 274 and 275 bring nPriceType back to a multiple of four.
    int32_t nTradeType;          // 270
    char    cOpenClose;          // 274
    char    cHedgeFlag;          // 275
    int32_t nPriceType;          // 276
    int32_t nOrderDate;          // 280  yyyymmdd
    // Morning times have five digits, for example 93005 for 09:30:05, so pad to six before
    // formatting. To sort across days compare nOrderDate first, as the time starts again each day.
    int32_t nOrderTime;          // 284  hhmmss
    int64_t llOrderQty;          // 288
    int64_t llOrderPrice;        // 296
    int64_t llFilledQty;         // 304
    // An average need not be a whole number of 1/10000 yuan. One lot at 10.00 and two at 10.01
    // average 10.00666..., which this integer cannot hold exactly, so multiplying it by
    // llFilledQty may not give the exact turnover.
    int64_t llAvgFillPrice;      // 312
    int64_t llCancelledQty;      // 320
    double  dDecimal;            // 328
};

// 130305/130306 answer: one fill per row.
struct CKRFutureAnsFun0305
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    int32_t nMarket;             //  40
    char    szTradeCode[16];     //  44
    char    szSeat[32];          //  60
    char    szContractCode[24];  //  92
    char    szContractName[40];  // 116
    char    szPosition[40];      // 156  text triple
    char    szOrderNo[24];       // 196
    // The fill row is laid out like the order row up to here, offset 220. It then has three
    // 24-byte texts where the order row has two, so the fields after them lie 24 bytes later:
    // cFlag at 292 and not 268.
    char    szRefText2[24];      // 220
    char    szRefText3[24];      // 244
    char    szRefText4[24];      // 268
    char    cFlag;               // 292
    char    cFillStatus;         // 293
    int32_t nTradeType;          // 294
    char    cOpenClose;          // 298
    char    cHedgeFlag;          // 299
    int32_t nPriceType;          // 300
    int32_t nDate;               // 304  yyyymmdd
    int32_t nTime;               // 308  hhmmss
    int64_t llOrderQty;          // 312
    int64_t llOrderPrice;        // 320
    // Takes the place that llFilledQty has in the order row, and llFillPrice that of
    // llAvgFillPrice, both 24 bytes later. The row describes one fill, so an order filled in parts
    // can appear in several rows.
    int64_t llFillQty;           // 328
    int64_t llFillPrice;         // 336
    int64_t llCancelledQty;      // 344
    double  dDecimal;            // 352
};

#pragma pack(pop)

// 40 bytes of account text, two flags and nine doubles: 40+2+72 = 114.
static_assert(sizeof(CKRFutureAnsFun0301) == 114, "CKRFutureAnsFun0301 size");
static_assert(offsetof(CKRFutureAnsFun0301, szAccText2) == 8, "offset");
static_assert(offsetof(CKRFutureAnsFun0301, szAccText3) == 24, "offset");
static_assert(offsetof(CKRFutureAnsFun0301, cFlag1) == 40, "offset");
static_assert(offsetof(CKRFutureAnsFun0301, cFlag2) == 41, "offset");
// 42 holds only while the rows are packed. Default alignment on a typical 64-bit compiler would
// start the doubles at 48.
static_assert(offsetof(CKRFutureAnsFun0301, dFundFigure1) == 42, "offset");
static_assert(offsetof(CKRFutureAnsFun0301, dFundFigure2) == 50, "offset");
static_assert(offsetof(CKRFutureAnsFun0301, dFundFigure3) == 58, "offset");
static_assert(offsetof(CKRFutureAnsFun0301, dFundFigure4) == 66, "offset");
static_assert(offsetof(CKRFutureAnsFun0301, dFundFigure5) == 74, "offset");
static_assert(offsetof(CKRFutureAnsFun0301, dFundFigure6) == 82, "offset");
static_assert(offsetof(CKRFutureAnsFun0301, dFundFigure7) == 90, "offset");
static_assert(offsetof(CKRFutureAnsFun0301, dFundFigure8) == 98, "offset");
static_assert(offsetof(CKRFutureAnsFun0301, dFundFigure9) == 106, "offset");
// 220+4+4+16+24+1+4+40 = 313.
static_assert(sizeof(CKRFutureReqFun0302) == 313, "CKRFutureReqFun0302 size");
static_assert(offsetof(CKRFutureReqFun0302, nQueryMode) == 220, "offset");
static_assert(offsetof(CKRFutureReqFun0302, nMarket) == 224, "offset");
static_assert(offsetof(CKRFutureReqFun0302, szTradeCode) == 228, "offset");
static_assert(offsetof(CKRFutureReqFun0302, szContract) == 244, "offset");
static_assert(offsetof(CKRFutureReqFun0302, cDirection) == 268, "offset");
static_assert(offsetof(CKRFutureReqFun0302, nRowCount) == 269, "offset");
static_assert(offsetof(CKRFutureReqFun0302, szPosition) == 273, "offset");
// 164 bytes up to the first flag, 1+4+1 for the flags and the integer between them, then ten
// eight-byte numbers: 164+6+80 = 250.
static_assert(sizeof(CKRFutureAnsFun0302) == 250, "CKRFutureAnsFun0302 size");
static_assert(offsetof(CKRFutureAnsFun0302, szAccText2) == 8, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, szAccText3) == 24, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, nMarket) == 40, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, szTradeCode) == 44, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, szContractCode) == 60, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, szContractName) == 84, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, szPosition) == 124, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, cFlag1) == 164, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, nInteger) == 165, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, cFlag2) == 169, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, llLong1) == 170, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, llLong2) == 178, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, llLong3) == 186, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, llLong4) == 194, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, llLong5) == 202, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, llLong6) == 210, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, dDecimal1) == 218, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, dDecimal2) == 226, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, dDecimal3) == 234, "offset");
static_assert(offsetof(CKRFutureAnsFun0302, dDecimal4) == 242, "offset");
// The position query's 313 plus the 24-byte order number gives 337.
static_assert(sizeof(CKRFutureReqFun0303) == 337, "CKRFutureReqFun0303 size");
static_assert(offsetof(CKRFutureReqFun0303, nQueryMode) == 220, "offset");
static_assert(offsetof(CKRFutureReqFun0303, nMarket) == 224, "offset");
static_assert(offsetof(CKRFutureReqFun0303, szTradeCode) == 228, "offset");
static_assert(offsetof(CKRFutureReqFun0303, szContract) == 244, "offset");
static_assert(offsetof(CKRFutureReqFun0303, szOrderNo) == 268, "offset");
static_assert(offsetof(CKRFutureReqFun0303, cDirection) == 292, "offset");
static_assert(offsetof(CKRFutureReqFun0303, nRowCount) == 293, "offset");
static_assert(offsetof(CKRFutureReqFun0303, szPosition) == 297, "offset");
// On a typical 64-bit compiler the row would take 344 bytes without packing, as two gaps around
// the one-byte flags add eight bytes in total.
static_assert(sizeof(CKRFutureAnsFun0303) == 336, "CKRFutureAnsFun0303 size");
static_assert(offsetof(CKRFutureAnsFun0303, szAccText2) == 8, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, szAccText3) == 24, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, nMarket) == 40, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, szTradeCode) == 44, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, szSeat) == 60, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, szContractCode) == 92, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, szContractName) == 116, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, szPosition) == 156, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, szOrderNo) == 196, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, szDeclareNo) == 220, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, szBatchNo) == 244, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, cFlag) == 268, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, cOrderStatus) == 269, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, nTradeType) == 270, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, cOpenClose) == 274, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, cHedgeFlag) == 275, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, nPriceType) == 276, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, nOrderDate) == 280, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, nOrderTime) == 284, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, llOrderQty) == 288, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, llOrderPrice) == 296, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, llFilledQty) == 304, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, llAvgFillPrice) == 312, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, llCancelledQty) == 320, "offset");
static_assert(offsetof(CKRFutureAnsFun0303, dDecimal) == 328, "offset");
// The order row's 336 plus one more 24-byte text gives 360. If a field is added to both rows, the
// two sizes and the offsets behind that field have to be updated together.
static_assert(sizeof(CKRFutureAnsFun0305) == 360, "CKRFutureAnsFun0305 size");
static_assert(offsetof(CKRFutureAnsFun0305, szAccText2) == 8, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, szAccText3) == 24, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, nMarket) == 40, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, szTradeCode) == 44, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, szSeat) == 60, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, szContractCode) == 92, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, szContractName) == 116, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, szPosition) == 156, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, szOrderNo) == 196, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, szRefText2) == 220, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, szRefText3) == 244, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, szRefText4) == 268, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, cFlag) == 292, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, cFillStatus) == 293, "offset");
// With default alignment this would be 296, so the line also reveals lost packing.
static_assert(offsetof(CKRFutureAnsFun0305, nTradeType) == 294, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, cOpenClose) == 298, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, cHedgeFlag) == 299, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, nPriceType) == 300, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, nDate) == 304, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, nTime) == 308, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, llOrderQty) == 312, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, llOrderPrice) == 320, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, llFillQty) == 328, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, llFillPrice) == 336, "offset");
static_assert(offsetof(CKRFutureAnsFun0305, llCancelledQty) == 344, "offset");
// Last field: 352+8 = 360, the row size, so no bytes trail behind it and rows in an array follow
// one another directly.
static_assert(offsetof(CKRFutureAnsFun0305, dDecimal) == 352, "offset");
