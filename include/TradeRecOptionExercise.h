// Rows of the automatic-exercise agreements (140500-140503), the covered
// transferable-quantity query (140504) and yesterday's positions (140505).
// Packed wire and journal records: sizes and offsets are part of the format.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Request of 140500: add an automatic-exercise agreement.
struct CKROptionReqFun0500 {
    // Same 220-byte opening block as in the other requests; the fields that belong to the function
    // follow it.
    char    Common[220];                // 0
    // The codes are the ones noted at the 140500 answer: 12 for SH and 11 for SZ.
    int32_t nMarket;                    // 220
    char    szShareholderAccount[16];   // 224
    char    szSeat[32];                 // 240
    char    szContractCode[16];         // 272
    char    szBatchNo[24];              // 288
    // The two values are codes, not flags, so compare for equality. Both are nonzero, and a plain
    // truth test cannot tell call from put.
    int32_t nTradeType;                 // 312 35 call, 36 put
    int32_t nStrategyType;              // 316
    double  dStrategyValue;             // 320
    int64_t llAgreementQty;             // 328
};
static_assert(sizeof(CKROptionReqFun0500) == 336, "CKROptionReqFun0500 size");
static_assert(offsetof(CKROptionReqFun0500, szSeat) == 240, "");
static_assert(offsetof(CKROptionReqFun0500, szBatchNo) == 288, "");
static_assert(offsetof(CKROptionReqFun0500, nTradeType) == 312, "");
static_assert(offsetof(CKROptionReqFun0500, dStrategyValue) == 320, "");
static_assert(offsetof(CKROptionReqFun0500, llAgreementQty) == 328, "");

// Answer of 140500 and 140501.
struct CKROptionAnsFun0500 {
    int32_t nResultCode;                // 0
    // Acceptance shows as a zero first byte. Test that byte rather than comparing the 96-byte
    // buffer, because bytes after the terminator carry no text.
    char    szResultMessage[96];        // 4 empty when accepted
    // Has the same 24-byte width as szAgreementNo in the modify and delete request, so the number
    // can be copied there without truncation.
    char    szAgreementNo[24];          // 100
    char    szText2[24];                // 124
    // From here the answer has the request's fields, minus seat and batch number. The distance to
    // the request grows with each gap: nMarket goes from 220 to 148 (72 less), the contract code
    // from 272 to 168 (104 less, no seat), and nTradeType from 312 to 184 (128 less, no batch
    // number).
    int32_t nMarket;                    // 148 12 SH, 11 SZ
    char    szShareholderAccount[16];   // 152
    char    szContractCode[16];         // 168
    int32_t nTradeType;                 // 184
    int32_t nStrategyType;              // 188
    double  dStrategyValue;             // 192
    int64_t llAgreementQty;             // 200
};
static_assert(sizeof(CKROptionAnsFun0500) == 208, "CKROptionAnsFun0500 size");
static_assert(offsetof(CKROptionAnsFun0500, szAgreementNo) == 100, "");
static_assert(offsetof(CKROptionAnsFun0500, nMarket) == 148, "");
static_assert(offsetof(CKROptionAnsFun0500, nTradeType) == 184, "");
static_assert(offsetof(CKROptionAnsFun0500, dStrategyValue) == 192, "");
static_assert(offsetof(CKROptionAnsFun0500, llAgreementQty) == 200, "");

// Request of 140501 (modify) and 140502 (delete).
struct CKROptionReqFun0501 {
    char    Common[220];                // 0
    int32_t nMarket;                    // 220
    char    szShareholderAccount[16];   // 224
    char    szSeat[32];                 // 240
    char    szContractCode[16];         // 272
    // Takes the place that szBatchNo has in CKROptionReqFun0500, offset 288, and pushes the later
    // fields back by 24. Reading a 140500 request through this struct would take its batch number
    // for an agreement number.
    char    szAgreementNo[24];          // 288
    char    szBatchNo[24];              // 312
    int32_t nTradeType;                 // 336
    int32_t nStrategyType;              // 340
    double  dStrategyValue;             // 344
    int64_t llAgreementQty;             // 352
};
// The 336 bytes of the add request plus the 24-byte agreement number.
static_assert(sizeof(CKROptionReqFun0501) == 360, "CKROptionReqFun0501 size");
static_assert(offsetof(CKROptionReqFun0501, szAgreementNo) == 288, "");
static_assert(offsetof(CKROptionReqFun0501, szBatchNo) == 312, "");
static_assert(offsetof(CKROptionReqFun0501, nTradeType) == 336, "");
static_assert(offsetof(CKROptionReqFun0501, dStrategyValue) == 344, "");
static_assert(offsetof(CKROptionReqFun0501, llAgreementQty) == 352, "");

// Request of 140503: list the agreements.
struct CKROptionReqFun0503 {
    char    Common[220];                // 0
    // Query mode comes before market here, while CKROptionReqFun0504 has them the other way round
    // at 220 and 224. Both are int32_t, so mixing up the order compiles and simply sends the wrong
    // values.
    int32_t nQueryMode;                 // 220
    int32_t nMarket;                    // 224
    char    szShareholderAccount[16];   // 228
    char    szContractCode[16];         // 244
    char    szAgreementNo[24];          // 260
    int32_t nStrategyType;              // 284
    // This single byte puts nRowCount at the odd offset 289. Without packing the count would start
    // at 292 and the request would grow from 333 to 336 bytes.
    char    cPagingDirection;           // 288
    int32_t nRowCount;                  // 289
    // Equal in width to szPositionString in the answer row, so a value taken from a row fits here
    // unchanged.
    char    szPositionString[40];       // 293
};
static_assert(sizeof(CKROptionReqFun0503) == 333, "CKROptionReqFun0503 size");
static_assert(offsetof(CKROptionReqFun0503, szAgreementNo) == 260, "");
static_assert(offsetof(CKROptionReqFun0503, nStrategyType) == 284, "");
static_assert(offsetof(CKROptionReqFun0503, cPagingDirection) == 288, "");
static_assert(offsetof(CKROptionReqFun0503, nRowCount) == 289, "");
static_assert(offsetof(CKROptionReqFun0503, szPositionString) == 293, "");

// Answer of 140503: one row per agreement.
struct CKROptionAnsFun0503 {
    char    szAccountText1[8];          // 0
    char    szAccountText2[16];         // 8
    char    szFundAccount[16];          // 24
    int32_t nMarket;                    // 40
    char    szShareholderAccount[16];   // 44
    char    szSeat[32];                 // 60
    char    szContractCode[16];         // 92
    // Wider than szContractCode (24 bytes against 16). The two are separate identifiers, and a
    // full trade code does not fit the other buffer.
    char    szContractTradeCode[24];    // 108
    char    szContractName[40];         // 132
    char    szPositionString[40];       // 172
    char    szAgreementNo[24];          // 212
    char    szText2[24];                // 236
    // One byte at 260 leaves the numeric fields after it on odd offsets, from 261 to 293. Copy
    // them out by value or with memcpy; default alignment would make the row 304 bytes instead of
    // 297.
    char    cChar1;                     // 260
    int32_t nNumber1;                   // 261
    int32_t nDate1;                     // 265
    int32_t nTime1;                     // 269
    int32_t nStrategyType;              // 273
    double  dStrategyValue;             // 277
    int64_t llAgreementQty;             // 285
    // Ends the row at 293 + 4 = 297. Unlike the 140500 answer, this row has no trade type field,
    // so call or put cannot be read from a field of that name.
    int32_t nExerciseDate;              // 293
};
static_assert(sizeof(CKROptionAnsFun0503) == 297, "CKROptionAnsFun0503 size");
static_assert(offsetof(CKROptionAnsFun0503, szPositionString) == 172, "");
static_assert(offsetof(CKROptionAnsFun0503, szAgreementNo) == 212, "");
static_assert(offsetof(CKROptionAnsFun0503, cChar1) == 260, "");
static_assert(offsetof(CKROptionAnsFun0503, nDate1) == 265, "");
static_assert(offsetof(CKROptionAnsFun0503, nTime1) == 269, "");
static_assert(offsetof(CKROptionAnsFun0503, dStrategyValue) == 277, "");
static_assert(offsetof(CKROptionAnsFun0503, llAgreementQty) == 285, "");
static_assert(offsetof(CKROptionAnsFun0503, nExerciseDate) == 293, "");

// Request of 140504: quantities that can be moved out of covered positions.
struct CKROptionReqFun0504 {
    char    Common[220];                // 0
    // Market first, then query mode: the reverse of the 140503 request.
    int32_t nMarket;                    // 220
    int32_t nQueryMode;                 // 224
    int32_t nQueryType;                 // 228
    char    szShareholderAccount[16];   // 232
    // The filter is a security code of 24 bytes, not the 16-byte contract code used by the
    // agreement requests.
    char    szSecurityCode[24];         // 248
};
static_assert(sizeof(CKROptionReqFun0504) == 272, "CKROptionReqFun0504 size");
static_assert(offsetof(CKROptionReqFun0504, nMarket) == 220, "");
static_assert(offsetof(CKROptionReqFun0504, nQueryMode) == 224, "");
static_assert(offsetof(CKROptionReqFun0504, nQueryType) == 228, "");
static_assert(offsetof(CKROptionReqFun0504, szShareholderAccount) == 232, "");
static_assert(offsetof(CKROptionReqFun0504, szSecurityCode) == 248, "");

// Answer of 140504: one row per security.
struct CKROptionAnsFun0504 {
    // This row starts without szAccountText1, so its opening fields lie 8 bytes earlier than in
    // the 140503 and 140505 rows: fund account at 16 instead of 24, market at 32 instead of 40.
    char    szAccountText2[16];         // 0
    char    szFundAccount[16];          // 16
    int32_t nMarket;                    // 32
    char    szShareholderAccount[16];   // 36
    char    szSecurityCode[24];         // 52
    char    szSecurityName[24];         // 76
    int32_t nNumber1;                   // 100
    int64_t llTransferableQty;          // 104 can be moved out of covered (unlocked)
};
static_assert(sizeof(CKROptionAnsFun0504) == 112, "CKROptionAnsFun0504 size");
static_assert(offsetof(CKROptionAnsFun0504, nMarket) == 32, "");
static_assert(offsetof(CKROptionAnsFun0504, szShareholderAccount) == 36, "");
static_assert(offsetof(CKROptionAnsFun0504, szSecurityCode) == 52, "");
static_assert(offsetof(CKROptionAnsFun0504, szSecurityName) == 76, "");
static_assert(offsetof(CKROptionAnsFun0504, llTransferableQty) == 104, "");

// Answer of 140505: one row per position of the previous day.
struct CKROptionAnsFun0505 {
    char    szAccountText1[8];          // 0
    char    szAccountText2[16];         // 8
    char    szFundAccount[16];          // 24
    int32_t nMarket;                    // 40
    char    szShareholderAccount[16];   // 44
    // Up to offset 60 the row matches the 140503 answer. There the seat follows; here the contract
    // code does.
    char    szContractCode[16];         // 60
    char    szContractTradeCode[24];    // 76
    char    szContractName[40];         // 100
    char    szUnderlyingCode[24];       // 140
    char    szUnderlyingName[24];       // 164
    char    szPositionString[40];       // 188
    // Three single bytes in a row put the first quantity at 231, and the 8-byte fields behind it
    // stay unaligned down to the end of the row.
    char    cCodeChar1;                 // 228
    char    cCodeChar2;                 // 229
    char    cPositionSide;              // 230
    int64_t llPreviousPosition;         // 231
    int64_t llQuantity2;                // 239
    int64_t llAvailableQty;             // 247
    int64_t llTotalPosition;            // 255
    // A double does not record how many decimals it was sent with, and the row does not say
    // whether it was first in its set. Code that decodes or prints this value needs the row's
    // position: 1.2345 is possible in the first row, 1.234 in a later one.
    double  dAmount1;                   // 263 4 decimals on a set's first row, 3 after
    double  dAmount2;                   // 271 likewise
    // An integer among doubles: 12500 means 1.25 yuan. Divide by 10000 here, but do not carry that
    // scale over to the dAmount fields around it.
    int64_t llCostPrice;                // 279 1/10000 yuan
    double  dAmount3;                   // 287
    double  dAmount4;                   // 295
    double  dAmount5;                   // 303
};
// Adds up as 231 bytes of texts and flags, four quantities (32), two amounts (16), the cost price
// (8) and three amounts (24). The offsets pinned below are a selection; for equal-sized neighbours
// such as llQuantity2 and llAvailableQty, keep to the offset comments.
static_assert(sizeof(CKROptionAnsFun0505) == 311, "CKROptionAnsFun0505 size");
static_assert(offsetof(CKROptionAnsFun0505, cPositionSide) == 230, "");
static_assert(offsetof(CKROptionAnsFun0505, llPreviousPosition) == 231, "");
static_assert(offsetof(CKROptionAnsFun0505, llTotalPosition) == 255, "");
static_assert(offsetof(CKROptionAnsFun0505, dAmount1) == 263, "");
static_assert(offsetof(CKROptionAnsFun0505, dAmount2) == 271, "");
static_assert(offsetof(CKROptionAnsFun0505, llCostPrice) == 279, "");
static_assert(offsetof(CKROptionAnsFun0505, dAmount5) == 303, "");

#pragma pack(pop)
