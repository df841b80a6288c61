// Rows of the stock account login, logout, list queries, order, cancel and
// maximum-quantity requests and of their answers (function numbers 1101xx,
// 1102xx; the login and logout rows also serve the futures logout 130101, the
// list query row 120300/120301, the combination query row 110300/130300/140506).
//
// Every row is byte-packed: offsets and sizes are part of the wire and of the
// journal file format. Prices are int64 in 1/10000 yuan, quantities int64,
// dates int32 yyyymmdd, times int32 hhmmss, texts zero-terminated GBK.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// 110100 login request. Only the first 84 bytes are ever sent by this
// system; the three trailing fields are read only when a sender announces them.
struct CKRStockReqFun0100
{
    // This single byte puts the next int32 at offset 1, so the integers of this row are unaligned.
    // Copy such a field to a local variable before passing its address on as an int32_t pointer.
    char    cLoginType;          //   0  '0' by default
    int32_t nMarket;             //   1
    char    szBranch[8];         //   5
    // The 39 bytes include the terminating zero, which leaves 38 bytes of text or 19 two-byte GBK
    // characters. The odd width is also what places szPassword at 13 + 39 = 52.
    char    szAccount[39];       //  13
    char    szPassword[32];      //  52
    // The part that is sent ends here, at 52 + 32 = 84. The length of an outgoing row is therefore
    // this offset and not sizeof, which gives 152 and takes in the three trailing fields.
    char    szExtText1[32];      //  84  decoder only
    int32_t nExtNumber;          // 116  decoder only (first-row default 1)
    char    szExtText2[32];      // 120  decoder only
};

// 110100 answer, record set 1: the account's common block and a text.
struct CKRStockAnsFun0100
{
    // Handle this as 220 raw bytes. The block opens with short zero-terminated texts, so a string
    // copy would stop within the first of them.
    char    Common[220];         //   0  common block
    char    szAnsText[24];       // 220
};

// 110101 / 130101 logout request: the common block alone.
struct CKRStockReqFun0101
{
    char    Common[220];         //   0
};

// 110102 ETF list query, also 120300 and 120301.
struct CKRStockReqFun0102
{
    char    Common[220];         //   0
    int32_t nMode;               // 220
    int32_t nMarket;             // 224
    char    szSecCode[24];       // 228  security code
    // One byte between two wider fields: it moves nRowCount to 253, which is not a multiple of 4.
    char    cDirection;          // 252  paging direction
    int32_t nRowCount;           // 253  rows asked for
    // The row ends at 257 + 40 = 297, an odd size. In an array the second row starts at 297 and
    // its nMode lies at 517, so the alignment of a field changes from row to row.
    char    szPosition[40];      // 257  position string (text triple)
};

// 110103 published combination query, also 110300, 130300 and 140506.
struct CKRStockReqFun0103
{
    char    Common[220];         //   0
    int32_t nMode;               // 220
    // Read this only with the function number at hand, since the same four bytes hold a
    // combination number for 110103 and a market for the other numbers.
    int32_t nNumber;             // 224  combination number (110103) / market
};

// 110200 stock order.
struct CKRStockReqFun0200
{
    char    Common[220];         //   0
    // The order rows have no mode field: byte 220 is the market here, while the list query row
    // keeps its mode there and its market at 224.
    int32_t nMarket;             // 220
    char    szHolderAccount[16]; // 224
    char    szSeat[32];          // 240
    char    szSecCode[24];       // 272
    // In the cancel row offset 296 holds szOrderNo and the batch number follows at 344, so the two
    // rows share a layout only up to this field.
    char    szBatchNo[24];       // 296
    int32_t nTradeType;          // 320
    int32_t nPriceType;          // 324
    int64_t llQuantity;          // 328
    // Scaled integer: 12.34 yuan is stored as 123400. Multiplying it by llQuantity gives an amount
    // in 1/10000 yuan as well, which has to be divided by 10000 to get yuan.
    int64_t llPrice;             // 336
};

// 110200 answer.
struct CKRStockAnsFun0200
{
    int32_t nResult;             //   0  0 accepted
    // Holds 95 bytes of text plus the zero. A longer GBK message has to be cut between characters,
    // because a cut after the first byte of a pair leaves half a character.
    char    szErrText[96];       //   4
    // Same width as szOrderNo in the cancel row, so the number can be carried over to a cancel
    // request without being shortened.
    char    szOrderNo[24];       // 100
    char    szBatchNo[24];       // 124
    int32_t nMarket;             // 148
    char    szHolderAccount[16]; // 152
    char    szSecCode[24];       // 168
    // From here to the end the 24 bytes are laid out as in the order row, at 192 instead of 320.
    // The fields before it stand in another order and without the seat, so they need copying one
    // by one.
    int32_t nTradeType;          // 192
    int32_t nPriceType;          // 196
    int64_t llQuantity;          // 200
    int64_t llPrice;             // 208
};

// 110201 stock cancel.
struct CKRStockReqFun0201
{
    char    Common[220];         //   0
    int32_t nMarket;             // 220
    char    szHolderAccount[16]; // 224
    char    szSeat[32];          // 240
    char    szSecCode[24];       // 272
    // Three texts of 24 bytes stand here where the order row has one. That moves nTradeType and
    // nPriceType by 48 bytes, from 320 and 324 to 368 and 372.
    char    szOrderNo[24];       // 296
    char    szDeclareNo[24];     // 320
    char    szBatchNo[24];       // 344
    int32_t nTradeType;          // 368
    int32_t nPriceType;          // 372
    int32_t nOrderDate;          // 376
    // The hour has no leading zero once it is an integer: 09:30:05 is 93005. Split it by division,
    // 93005 / 10000 = 9, and not by digit position in a printed text.
    int32_t nOrderTime;          // 380
    int64_t llQuantity;          // 384
    int64_t llPrice;             // 392
    int64_t llFilledQuantity;    // 400
};

// 110201 / 130201 / 140201 cancel answer (coded by the cancel answer body
// coder itself, not by a record coder).
struct CKRStockAnsFun0201
{
    // The result and the error text have the same offsets in all three answer rows that carry
    // them, so the first 100 bytes can be read alike.
    int32_t nResult;             //   0
    char    szErrText[96];       //   4
    char    szText1[24];         // 100
    char    szText2[24];         // 124
    char    szText3[24];         // 148
};

// 110202 maximum tradable quantity: the order row without the quantity.
struct CKRStockReqFun0202
{
    char    Common[220];         //   0
    int32_t nMarket;             // 220
    char    szHolderAccount[16]; // 224
    char    szSeat[32];          // 240
    char    szSecCode[24];       // 272
    char    szBatchNo[24];       // 296
    int32_t nTradeType;          // 320
    int32_t nPriceType;          // 324
    // Offset 328 is the price here but the quantity in the order row. The bytes before it match,
    // so a row taken for the other type looks right up to this point and then gives a wrong
    // number.
    int64_t llPrice;             // 328
};

// 110202 answer.
struct CKRStockAnsFun0202
{
    int32_t nResult;             //   0
    char    szErrText[96];       //   4
    // Eight bytes in place of the 24-byte order number of the order answer, so the fields from
    // szBatchNo to nPriceType lie 16 bytes lower than there, for example nMarket at 132 and not
    // 148.
    int64_t llMaxQuantity;       // 100
    char    szBatchNo[24];       // 108
    int32_t nMarket;             // 132
    char    szHolderAccount[16]; // 136
    char    szSecCode[24];       // 152
    int32_t nTradeType;          // 176
    int32_t nPriceType;          // 180
    int64_t llPrice;             // 184
};

#pragma pack(pop)

// With default alignment on common platforms nMarket would move to 4 and the row would grow to 156
// bytes, so this check stops the build if the packing is lost.
static_assert(sizeof(CKRStockReqFun0100) == 152, "CKRStockReqFun0100 size");
static_assert(offsetof(CKRStockReqFun0100, nMarket) == 1, "offset");
static_assert(offsetof(CKRStockReqFun0100, szBranch) == 5, "offset");
static_assert(offsetof(CKRStockReqFun0100, szAccount) == 13, "offset");
static_assert(offsetof(CKRStockReqFun0100, szPassword) == 52, "offset");
static_assert(offsetof(CKRStockReqFun0100, szExtText1) == 84, "offset");
static_assert(offsetof(CKRStockReqFun0100, nExtNumber) == 116, "offset");
static_assert(offsetof(CKRStockReqFun0100, szExtText2) == 120, "offset");

static_assert(sizeof(CKRStockAnsFun0100) == 244, "CKRStockAnsFun0100 size");
static_assert(offsetof(CKRStockAnsFun0100, szAnsText) == 220, "offset");

static_assert(sizeof(CKRStockReqFun0101) == 220, "CKRStockReqFun0101 size");

static_assert(sizeof(CKRStockReqFun0102) == 297, "CKRStockReqFun0102 size");
static_assert(offsetof(CKRStockReqFun0102, nMode) == 220, "offset");
static_assert(offsetof(CKRStockReqFun0102, nMarket) == 224, "offset");
static_assert(offsetof(CKRStockReqFun0102, szSecCode) == 228, "offset");
static_assert(offsetof(CKRStockReqFun0102, cDirection) == 252, "offset");
static_assert(offsetof(CKRStockReqFun0102, nRowCount) == 253, "offset");
static_assert(offsetof(CKRStockReqFun0102, szPosition) == 257, "offset");

static_assert(sizeof(CKRStockReqFun0103) == 228, "CKRStockReqFun0103 size");
static_assert(offsetof(CKRStockReqFun0103, nMode) == 220, "offset");
static_assert(offsetof(CKRStockReqFun0103, nNumber) == 224, "offset");

// This row has no gaps even with default alignment. The checks here guard against inserted,
// resized or reordered fields: swapping llQuantity and llPrice keeps the size at 344 but fails
// both of their offset checks.
static_assert(sizeof(CKRStockReqFun0200) == 344, "CKRStockReqFun0200 size");
static_assert(offsetof(CKRStockReqFun0200, nMarket) == 220, "offset");
static_assert(offsetof(CKRStockReqFun0200, szHolderAccount) == 224, "offset");
static_assert(offsetof(CKRStockReqFun0200, szSeat) == 240, "offset");
static_assert(offsetof(CKRStockReqFun0200, szSecCode) == 272, "offset");
static_assert(offsetof(CKRStockReqFun0200, szBatchNo) == 296, "offset");
static_assert(offsetof(CKRStockReqFun0200, nTradeType) == 320, "offset");
static_assert(offsetof(CKRStockReqFun0200, nPriceType) == 324, "offset");
static_assert(offsetof(CKRStockReqFun0200, llQuantity) == 328, "offset");
static_assert(offsetof(CKRStockReqFun0200, llPrice) == 336, "offset");

static_assert(sizeof(CKRStockAnsFun0200) == 216, "CKRStockAnsFun0200 size");
static_assert(offsetof(CKRStockAnsFun0200, szErrText) == 4, "offset");
static_assert(offsetof(CKRStockAnsFun0200, szOrderNo) == 100, "offset");
static_assert(offsetof(CKRStockAnsFun0200, szBatchNo) == 124, "offset");
static_assert(offsetof(CKRStockAnsFun0200, nMarket) == 148, "offset");
static_assert(offsetof(CKRStockAnsFun0200, szHolderAccount) == 152, "offset");
static_assert(offsetof(CKRStockAnsFun0200, szSecCode) == 168, "offset");
static_assert(offsetof(CKRStockAnsFun0200, nTradeType) == 192, "offset");
static_assert(offsetof(CKRStockAnsFun0200, nPriceType) == 196, "offset");
static_assert(offsetof(CKRStockAnsFun0200, llQuantity) == 200, "offset");
static_assert(offsetof(CKRStockAnsFun0200, llPrice) == 208, "offset");

static_assert(sizeof(CKRStockReqFun0201) == 408, "CKRStockReqFun0201 size");
// This fixes the 52 bytes of market, holder account and seat by their total. Their order among
// themselves is set by the struct alone and has to stay as in the order row.
static_assert(offsetof(CKRStockReqFun0201, szSecCode) == 272, "offset");
static_assert(offsetof(CKRStockReqFun0201, szOrderNo) == 296, "offset");
static_assert(offsetof(CKRStockReqFun0201, szDeclareNo) == 320, "offset");
static_assert(offsetof(CKRStockReqFun0201, szBatchNo) == 344, "offset");
static_assert(offsetof(CKRStockReqFun0201, nTradeType) == 368, "offset");
static_assert(offsetof(CKRStockReqFun0201, nPriceType) == 372, "offset");
static_assert(offsetof(CKRStockReqFun0201, nOrderDate) == 376, "offset");
static_assert(offsetof(CKRStockReqFun0201, nOrderTime) == 380, "offset");
static_assert(offsetof(CKRStockReqFun0201, llQuantity) == 384, "offset");
static_assert(offsetof(CKRStockReqFun0201, llPrice) == 392, "offset");
static_assert(offsetof(CKRStockReqFun0201, llFilledQuantity) == 400, "offset");

static_assert(sizeof(CKRStockAnsFun0201) == 172, "CKRStockAnsFun0201 size");
static_assert(offsetof(CKRStockAnsFun0201, szText1) == 100, "offset");
static_assert(offsetof(CKRStockAnsFun0201, szText2) == 124, "offset");
static_assert(offsetof(CKRStockAnsFun0201, szText3) == 148, "offset");

static_assert(sizeof(CKRStockReqFun0202) == 336, "CKRStockReqFun0202 size");
static_assert(offsetof(CKRStockReqFun0202, szBatchNo) == 296, "offset");
static_assert(offsetof(CKRStockReqFun0202, nTradeType) == 320, "offset");
static_assert(offsetof(CKRStockReqFun0202, nPriceType) == 324, "offset");
static_assert(offsetof(CKRStockReqFun0202, llPrice) == 328, "offset");

static_assert(sizeof(CKRStockAnsFun0202) == 192, "CKRStockAnsFun0202 size");
// 100 is not a multiple of 8, so this offset depends on the packing. An aligned int64 would start
// at 104.
static_assert(offsetof(CKRStockAnsFun0202, llMaxQuantity) == 100, "offset");
static_assert(offsetof(CKRStockAnsFun0202, szBatchNo) == 108, "offset");
static_assert(offsetof(CKRStockAnsFun0202, nMarket) == 132, "offset");
static_assert(offsetof(CKRStockAnsFun0202, szHolderAccount) == 136, "offset");
static_assert(offsetof(CKRStockAnsFun0202, szSecCode) == 152, "offset");
static_assert(offsetof(CKRStockAnsFun0202, nTradeType) == 176, "offset");
static_assert(offsetof(CKRStockAnsFun0202, nPriceType) == 180, "offset");
static_assert(offsetof(CKRStockAnsFun0202, llPrice) == 184, "offset");
