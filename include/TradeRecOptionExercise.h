// Rows of the automatic-exercise agreements (140500-140503), the covered
// transferable-quantity query (140504) and yesterday's positions (140505).
// Packed wire and journal records: sizes and offsets are part of the format.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Request of 140500: add an automatic-exercise agreement.
struct CKROptionReqFun0500 {
    char    commonBlock[220];       // 0
    int32_t market;                 // 220
    char    shareholderAccount[16]; // 224
    char    seat[32];               // 240
    char    contractCode[16];       // 272
    char    batchNo[24];            // 288
    int32_t tradeType;              // 312 35 call, 36 put
    int32_t strategyType;           // 316
    double  strategyValue;          // 320
    int64_t agreementQty;           // 328
};
static_assert(sizeof(CKROptionReqFun0500) == 336, "CKROptionReqFun0500 size");
static_assert(offsetof(CKROptionReqFun0500, seat) == 240, "");
static_assert(offsetof(CKROptionReqFun0500, batchNo) == 288, "");
static_assert(offsetof(CKROptionReqFun0500, tradeType) == 312, "");
static_assert(offsetof(CKROptionReqFun0500, strategyValue) == 320, "");
static_assert(offsetof(CKROptionReqFun0500, agreementQty) == 328, "");

// Answer of 140500 and 140501.
struct CKROptionAnsFun0500 {
    int32_t resultCode;             // 0
    char    resultMessage[96];      // 4 empty when accepted
    char    agreementNo[24];        // 100
    char    text2[24];              // 124
    int32_t market;                 // 148 12 SH, 11 SZ
    char    shareholderAccount[16]; // 152
    char    contractCode[16];       // 168
    int32_t tradeType;              // 184
    int32_t strategyType;           // 188
    double  strategyValue;          // 192
    int64_t agreementQty;           // 200
};
static_assert(sizeof(CKROptionAnsFun0500) == 208, "CKROptionAnsFun0500 size");
static_assert(offsetof(CKROptionAnsFun0500, agreementNo) == 100, "");
static_assert(offsetof(CKROptionAnsFun0500, market) == 148, "");
static_assert(offsetof(CKROptionAnsFun0500, tradeType) == 184, "");
static_assert(offsetof(CKROptionAnsFun0500, strategyValue) == 192, "");
static_assert(offsetof(CKROptionAnsFun0500, agreementQty) == 200, "");

// Request of 140501 (modify) and 140502 (delete).
struct CKROptionReqFun0501 {
    char    commonBlock[220];       // 0
    int32_t market;                 // 220
    char    shareholderAccount[16]; // 224
    char    seat[32];               // 240
    char    contractCode[16];       // 272
    char    agreementNo[24];        // 288
    char    batchNo[24];            // 312
    int32_t tradeType;              // 336
    int32_t strategyType;           // 340
    double  strategyValue;          // 344
    int64_t agreementQty;           // 352
};
static_assert(sizeof(CKROptionReqFun0501) == 360, "CKROptionReqFun0501 size");
static_assert(offsetof(CKROptionReqFun0501, agreementNo) == 288, "");
static_assert(offsetof(CKROptionReqFun0501, batchNo) == 312, "");
static_assert(offsetof(CKROptionReqFun0501, tradeType) == 336, "");
static_assert(offsetof(CKROptionReqFun0501, strategyValue) == 344, "");
static_assert(offsetof(CKROptionReqFun0501, agreementQty) == 352, "");

// Request of 140503: list the agreements.
struct CKROptionReqFun0503 {
    char    commonBlock[220];       // 0
    int32_t queryMode;              // 220
    int32_t market;                 // 224
    char    shareholderAccount[16]; // 228
    char    contractCode[16];       // 244
    char    agreementNo[24];        // 260
    int32_t strategyType;           // 284
    char    pagingDirection;        // 288
    int32_t rowCount;               // 289
    char    positionString[40];     // 293
};
static_assert(sizeof(CKROptionReqFun0503) == 333, "CKROptionReqFun0503 size");
static_assert(offsetof(CKROptionReqFun0503, agreementNo) == 260, "");
static_assert(offsetof(CKROptionReqFun0503, strategyType) == 284, "");
static_assert(offsetof(CKROptionReqFun0503, pagingDirection) == 288, "");
static_assert(offsetof(CKROptionReqFun0503, rowCount) == 289, "");
static_assert(offsetof(CKROptionReqFun0503, positionString) == 293, "");

// Answer of 140503: one row per agreement.
struct CKROptionAnsFun0503 {
    char    accountText1[8];        // 0
    char    accountText2[16];       // 8
    char    fundAccount[16];        // 24
    int32_t market;                 // 40
    char    shareholderAccount[16]; // 44
    char    seat[32];               // 60
    char    contractCode[16];       // 92
    char    contractTradeCode[24];  // 108
    char    contractName[40];       // 132
    char    positionString[40];     // 172
    char    agreementNo[24];        // 212
    char    text2[24];              // 236
    char    char1;                  // 260
    int32_t number1;                // 261
    int32_t date1;                  // 265
    int32_t time1;                  // 269
    int32_t strategyType;           // 273
    double  strategyValue;          // 277
    int64_t agreementQty;           // 285
    int32_t exerciseDate;           // 293
};
static_assert(sizeof(CKROptionAnsFun0503) == 297, "CKROptionAnsFun0503 size");
static_assert(offsetof(CKROptionAnsFun0503, positionString) == 172, "");
static_assert(offsetof(CKROptionAnsFun0503, agreementNo) == 212, "");
static_assert(offsetof(CKROptionAnsFun0503, char1) == 260, "");
static_assert(offsetof(CKROptionAnsFun0503, date1) == 265, "");
static_assert(offsetof(CKROptionAnsFun0503, time1) == 269, "");
static_assert(offsetof(CKROptionAnsFun0503, strategyValue) == 277, "");
static_assert(offsetof(CKROptionAnsFun0503, agreementQty) == 285, "");
static_assert(offsetof(CKROptionAnsFun0503, exerciseDate) == 293, "");

// Request of 140504: quantities that can be moved out of covered positions.
struct CKROptionReqFun0504 {
    char    commonBlock[220];       // 0
    int32_t market;                 // 220
    int32_t queryMode;              // 224
    int32_t queryType;              // 228
    char    shareholderAccount[16]; // 232
    char    securityCode[24];       // 248
};
static_assert(sizeof(CKROptionReqFun0504) == 272, "CKROptionReqFun0504 size");
static_assert(offsetof(CKROptionReqFun0504, market) == 220, "");
static_assert(offsetof(CKROptionReqFun0504, queryMode) == 224, "");
static_assert(offsetof(CKROptionReqFun0504, queryType) == 228, "");
static_assert(offsetof(CKROptionReqFun0504, shareholderAccount) == 232, "");
static_assert(offsetof(CKROptionReqFun0504, securityCode) == 248, "");

// Answer of 140504: one row per security.
struct CKROptionAnsFun0504 {
    char    accountText2[16];       // 0
    char    fundAccount[16];        // 16
    int32_t market;                 // 32
    char    shareholderAccount[16]; // 36
    char    securityCode[24];       // 52
    char    securityName[24];       // 76
    int32_t number1;                // 100
    int64_t transferableQty;        // 104 can be moved out of covered (unlocked)
};
static_assert(sizeof(CKROptionAnsFun0504) == 112, "CKROptionAnsFun0504 size");
static_assert(offsetof(CKROptionAnsFun0504, market) == 32, "");
static_assert(offsetof(CKROptionAnsFun0504, shareholderAccount) == 36, "");
static_assert(offsetof(CKROptionAnsFun0504, securityCode) == 52, "");
static_assert(offsetof(CKROptionAnsFun0504, securityName) == 76, "");
static_assert(offsetof(CKROptionAnsFun0504, transferableQty) == 104, "");

// Answer of 140505: one row per position of the previous day.
struct CKROptionAnsFun0505 {
    char    accountText1[8];        // 0
    char    accountText2[16];       // 8
    char    fundAccount[16];        // 24
    int32_t market;                 // 40
    char    shareholderAccount[16]; // 44
    char    contractCode[16];       // 60
    char    contractTradeCode[24];  // 76
    char    contractName[40];       // 100
    char    underlyingCode[24];     // 140
    char    underlyingName[24];     // 164
    char    positionString[40];     // 188
    char    codeChar1;              // 228
    char    codeChar2;              // 229
    char    positionSide;           // 230
    int64_t previousPosition;       // 231
    int64_t quantity2;              // 239
    int64_t availableQty;           // 247
    int64_t totalPosition;          // 255
    double  amount1;                // 263 4 decimals on a set's first row, 3 after
    double  amount2;                // 271 likewise
    int64_t costPrice;              // 279 1/10000 yuan
    double  amount3;                // 287
    double  amount4;                // 295
    double  amount5;                // 303
};
static_assert(sizeof(CKROptionAnsFun0505) == 311, "CKROptionAnsFun0505 size");
static_assert(offsetof(CKROptionAnsFun0505, positionSide) == 230, "");
static_assert(offsetof(CKROptionAnsFun0505, previousPosition) == 231, "");
static_assert(offsetof(CKROptionAnsFun0505, totalPosition) == 255, "");
static_assert(offsetof(CKROptionAnsFun0505, amount1) == 263, "");
static_assert(offsetof(CKROptionAnsFun0505, amount2) == 271, "");
static_assert(offsetof(CKROptionAnsFun0505, costPrice) == 279, "");
static_assert(offsetof(CKROptionAnsFun0505, amount5) == 303, "");

#pragma pack(pop)
