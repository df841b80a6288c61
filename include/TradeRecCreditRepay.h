// Credit repayment, collateral transfer and debt query rows (120200-120204).
//
// Byte-packed rows: offsets and sizes are part of the wire and the journal
// format. Texts are zero-terminated GBK inside their buffers; prices are
// int64 amounts in 1/10000 yuan, dates yyyymmdd, times hhmmss.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// 120200 direct securities repayment.
struct CKRCreditReqFun0200
{
    // Common is an opaque block here. It leads all five request rows of this file, so a row's own
    // fields begin at offset 220. The answer rows do not carry it and begin with nResult at 0.
    char    Common[220];         //   0
    int32_t nMarket;             // 220
    char    szHolderAccount[16]; // 224
    char    szSeat[32];          // 240
    char    szSecCode[24];       // 272  security code group
    char    szBatchNo[24];       // 296
    // This single byte pushes llQuantity to the odd offset 321. With default alignment on a
    // typical 64-bit compiler the quantity would move to 328 and the row would grow from 329 to
    // 336 bytes.
    char    cRepayMode;          // 320
    // Misaligned for an int64_t, so read and write it through the struct or with memcpy. An
    // int64_t pointer aimed at it is undefined behaviour and can fault on some processors.
    int64_t llQuantity;          // 321
};

// 120200 answer.
struct CKRCreditAnsFun0200
{
    int32_t nResult;             //   0
    // Holds at most 95 bytes of text plus the zero, which is 47 double-byte GBK characters. A cut
    // must fall between characters, or the last one is left as half a pair.
    char    szResultMsg[96];     //   4
    char    szOrderNo[24];       // 100
    char    szBatchNo[24];       // 124
    // From here the answer repeats request fields in the request's order but without szSeat, and
    // szBatchNo has moved ahead of nMarket. Copy field by field; a block copy from the request
    // would misplace them.
    int32_t nMarket;             // 148
    char    szHolderAccount[16]; // 152
    char    szSecCode[24];       // 168  security code group
    char    cRepayMode;          // 192
    int64_t llQuantity;          // 193
};

// 120201 direct cash repayment.
struct CKRCreditReqFun0201
{
    char    Common[220];         //   0
    // The currency byte stands before nMarket, so the market is at 221 and the holder account at
    // 225, one byte later than in the 120200 request.
    char    cCurrency;           // 220
    int32_t nMarket;             // 221
    char    szHolderAccount[16]; // 225
    char    cRepayMode;          // 241
    // A double, where the 120200 row ends in an int64_t quantity. Both take eight bytes, so mixing
    // up the two rows gives a wrong number and not a size error.
    double  dAmount;             // 242
};

// 120201 answer (coded row by row by the answer body coder; decoder only here).
struct CKRCreditAnsFun0201
{
    int32_t nResult;             //   0
    char    szResultMsg[96];     //   4
    char    szOrderNo[24];       // 100
    // The 120200 and 120201 answers agree only up to here: bytes 0 to 123 have the same layout,
    // then this row has a currency byte where the other has the 24-byte batch number.
    char    cCurrency;           // 124
    int32_t nMarket;             // 125
    char    szHolderAccount[16]; // 129
    char    cRepayMode;          // 145
    double  dAmount;             // 146
};

// 120202 collateral transfer.
struct CKRCreditReqFun0202
{
    char    Common[220];         //   0
    int32_t nMarket;             // 220
    char    szHolderAccount[16]; // 224
    char    szSeat[32];          // 240
    char    szSecCode[24];       // 272  security code group
    char    szBatchNo[24];       // 296
    // The layout matches the 120200 request through szBatchNo, up to offset 320. This field is a
    // four-byte integer and not a one-byte mode, so llQuantity lies at 324 here and at 321 there.
    int32_t nTradeType;          // 320
    int64_t llQuantity;          // 324
    // Start of a second account group. Its holder account and seat have the same widths as
    // szHolderAccount and szSeat above, so values fit either way without cutting.
    char    szCpFundAccount[16]; // 332
    char    szCpHolderAccount[16]; // 348
    char    szCpSeat[32];        // 364
};

// 120202 answer.
struct CKRCreditAnsFun0202
{
    int32_t nResult;             //   0
    char    szResultMsg[96];     //   4
    char    szOrderNo[24];       // 100
    char    szBatchNo[24];       // 124
    int32_t nMarket;             // 148
    char    szHolderAccount[16]; // 152
    char    szSecCode[24];       // 168  security code group
    int32_t nTradeType;          // 192
    int64_t llQuantity;          // 196
    char    szCpFundAccount[16]; // 204
    // Last field of the answer. The request's szSeat and szCpSeat are not repeated, so a caller
    // that needs them has to keep its request.
    char    szCpHolderAccount[16]; // 220
};

// 120203 securities-loan debt query.
struct CKRCreditReqFun0203
{
    char    Common[220];         //   0
    int32_t nMarket;             // 220
    char    szHolderAccount[16]; // 224
    char    szSeat[32];          // 240
    // The first 296 bytes are laid out as in the 120200 and 120202 requests, and this row stops
    // there, without batch number, mode or quantity.
    char    szSecCode[24];       // 272  security code group
};

// 120204 margin-loan debt query.
struct CKRCreditReqFun0204
{
    char    Common[220];         //   0
    char    cCurrency;           // 220
};

#pragma pack(pop)

// The sum is 220+4+16+32+24+24+1+8 = 329. The build stops if a field changes width or the packing
// is lost, before a wrong row can be written.
static_assert(sizeof(CKRCreditReqFun0200) == 329, "CKRCreditReqFun0200 size");
// The size check alone would miss a swap of equal widths, such as szSecCode and szBatchNo at 24
// bytes each; the offset checks catch it. The first field needs no check, because it is at 0 by
// definition. A change of type at the same width, such as double to int64_t, passes them all.
static_assert(offsetof(CKRCreditReqFun0200, nMarket) == 220, "offset");
static_assert(offsetof(CKRCreditReqFun0200, szHolderAccount) == 224, "offset");
static_assert(offsetof(CKRCreditReqFun0200, szSeat) == 240, "offset");
static_assert(offsetof(CKRCreditReqFun0200, szSecCode) == 272, "offset");
static_assert(offsetof(CKRCreditReqFun0200, szBatchNo) == 296, "offset");
static_assert(offsetof(CKRCreditReqFun0200, cRepayMode) == 320, "offset");
static_assert(offsetof(CKRCreditReqFun0200, llQuantity) == 321, "offset");
static_assert(sizeof(CKRCreditAnsFun0200) == 201, "CKRCreditAnsFun0200 size");
static_assert(offsetof(CKRCreditAnsFun0200, szResultMsg) == 4, "offset");
static_assert(offsetof(CKRCreditAnsFun0200, szOrderNo) == 100, "offset");
static_assert(offsetof(CKRCreditAnsFun0200, szBatchNo) == 124, "offset");
static_assert(offsetof(CKRCreditAnsFun0200, nMarket) == 148, "offset");
static_assert(offsetof(CKRCreditAnsFun0200, szHolderAccount) == 152, "offset");
static_assert(offsetof(CKRCreditAnsFun0200, szSecCode) == 168, "offset");
static_assert(offsetof(CKRCreditAnsFun0200, cRepayMode) == 192, "offset");
static_assert(offsetof(CKRCreditAnsFun0200, llQuantity) == 193, "offset");
static_assert(sizeof(CKRCreditReqFun0201) == 250, "CKRCreditReqFun0201 size");
static_assert(offsetof(CKRCreditReqFun0201, cCurrency) == 220, "offset");
static_assert(offsetof(CKRCreditReqFun0201, nMarket) == 221, "offset");
static_assert(offsetof(CKRCreditReqFun0201, szHolderAccount) == 225, "offset");
static_assert(offsetof(CKRCreditReqFun0201, cRepayMode) == 241, "offset");
static_assert(offsetof(CKRCreditReqFun0201, dAmount) == 242, "offset");
static_assert(sizeof(CKRCreditAnsFun0201) == 154, "CKRCreditAnsFun0201 size");
static_assert(offsetof(CKRCreditAnsFun0201, szResultMsg) == 4, "offset");
static_assert(offsetof(CKRCreditAnsFun0201, szOrderNo) == 100, "offset");
static_assert(offsetof(CKRCreditAnsFun0201, cCurrency) == 124, "offset");
static_assert(offsetof(CKRCreditAnsFun0201, nMarket) == 125, "offset");
static_assert(offsetof(CKRCreditAnsFun0201, szHolderAccount) == 129, "offset");
static_assert(offsetof(CKRCreditAnsFun0201, cRepayMode) == 145, "offset");
static_assert(offsetof(CKRCreditAnsFun0201, dAmount) == 146, "offset");
// 320 bytes shared in layout with the 120200 request, then 4+8+16+16+32 = 76 more, gives 396.
static_assert(sizeof(CKRCreditReqFun0202) == 396, "CKRCreditReqFun0202 size");
static_assert(offsetof(CKRCreditReqFun0202, nMarket) == 220, "offset");
static_assert(offsetof(CKRCreditReqFun0202, szHolderAccount) == 224, "offset");
static_assert(offsetof(CKRCreditReqFun0202, szSeat) == 240, "offset");
static_assert(offsetof(CKRCreditReqFun0202, szSecCode) == 272, "offset");
static_assert(offsetof(CKRCreditReqFun0202, szBatchNo) == 296, "offset");
static_assert(offsetof(CKRCreditReqFun0202, nTradeType) == 320, "offset");
static_assert(offsetof(CKRCreditReqFun0202, llQuantity) == 324, "offset");
static_assert(offsetof(CKRCreditReqFun0202, szCpFundAccount) == 332, "offset");
static_assert(offsetof(CKRCreditReqFun0202, szCpHolderAccount) == 348, "offset");
static_assert(offsetof(CKRCreditReqFun0202, szCpSeat) == 364, "offset");
static_assert(sizeof(CKRCreditAnsFun0202) == 236, "CKRCreditAnsFun0202 size");
static_assert(offsetof(CKRCreditAnsFun0202, szResultMsg) == 4, "offset");
static_assert(offsetof(CKRCreditAnsFun0202, szOrderNo) == 100, "offset");
static_assert(offsetof(CKRCreditAnsFun0202, szBatchNo) == 124, "offset");
static_assert(offsetof(CKRCreditAnsFun0202, nMarket) == 148, "offset");
static_assert(offsetof(CKRCreditAnsFun0202, szHolderAccount) == 152, "offset");
static_assert(offsetof(CKRCreditAnsFun0202, szSecCode) == 168, "offset");
static_assert(offsetof(CKRCreditAnsFun0202, nTradeType) == 192, "offset");
static_assert(offsetof(CKRCreditAnsFun0202, llQuantity) == 196, "offset");
static_assert(offsetof(CKRCreditAnsFun0202, szCpFundAccount) == 204, "offset");
static_assert(offsetof(CKRCreditAnsFun0202, szCpHolderAccount) == 220, "offset");
static_assert(sizeof(CKRCreditReqFun0203) == 296, "CKRCreditReqFun0203 size");
static_assert(offsetof(CKRCreditReqFun0203, nMarket) == 220, "offset");
static_assert(offsetof(CKRCreditReqFun0203, szHolderAccount) == 224, "offset");
static_assert(offsetof(CKRCreditReqFun0203, szSeat) == 240, "offset");
static_assert(offsetof(CKRCreditReqFun0203, szSecCode) == 272, "offset");
// One byte beyond Common makes an odd row length, so in an array the second row starts at 221 and
// the third at 442.
static_assert(sizeof(CKRCreditReqFun0204) == 221, "CKRCreditReqFun0204 size");
static_assert(offsetof(CKRCreditReqFun0204, cCurrency) == 220, "offset");
