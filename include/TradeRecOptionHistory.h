// Rows of the option covered-position, covered-shortage, exercise-assignment
// and history queries (140307, 140308, 140309, 140320, 140321, 140322).
// Packed wire and journal records: sizes and offsets are part of the format.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Answer of 140307: one row per underlying security.
struct CKROptionAnsFun0307 {
    char    accountText1[8];        // 0
    char    accountText2[16];       // 8
    char    fundAccount[16];        // 24
    int32_t market;                 // 40
    char    shareholderAccount[16]; // 44
    char    securityCode[24];       // 60  security-code group
    char    securityName[24];       // 84
    char    positionString[40];     // 108 text triple
    char    codeChar;               // 148
    int64_t coveredLockedQty;       // 149 already locked: what can be unlocked
    int64_t lockableQty;            // 157 what can still be locked
};
static_assert(sizeof(CKROptionAnsFun0307) == 165, "CKROptionAnsFun0307 size");
static_assert(offsetof(CKROptionAnsFun0307, market) == 40, "");
static_assert(offsetof(CKROptionAnsFun0307, securityCode) == 60, "");
static_assert(offsetof(CKROptionAnsFun0307, securityName) == 84, "");
static_assert(offsetof(CKROptionAnsFun0307, positionString) == 108, "");
static_assert(offsetof(CKROptionAnsFun0307, codeChar) == 148, "");
static_assert(offsetof(CKROptionAnsFun0307, coveredLockedQty) == 149, "");
static_assert(offsetof(CKROptionAnsFun0307, lockableQty) == 157, "");

// Answer of 140309: covered stock shortage; the first 157 bytes as 140307.
struct CKROptionAnsFun0309 {
    char    accountText1[8];        // 0
    char    accountText2[16];       // 8
    char    fundAccount[16];        // 24
    int32_t market;                 // 40
    char    shareholderAccount[16]; // 44
    char    securityCode[24];       // 60
    char    securityName[24];       // 84
    char    positionString[40];     // 108
    char    codeChar;               // 148
    int64_t coveredLockedQty;       // 149
    int64_t shortfallQty;           // 157
    int64_t quantity3;              // 165
};
static_assert(sizeof(CKROptionAnsFun0309) == 173, "CKROptionAnsFun0309 size");
static_assert(offsetof(CKROptionAnsFun0309, codeChar) == 148, "");
static_assert(offsetof(CKROptionAnsFun0309, shortfallQty) == 157, "");
static_assert(offsetof(CKROptionAnsFun0309, quantity3) == 165, "");

// Answer of 140308 and 140322: one exercise-assignment row.
struct CKROptionAnsFun0308 {
    char    accountText1[8];          // 0
    char    accountText2[16];         // 8
    char    fundAccount[16];          // 24
    int32_t market;                   // 40
    char    shareholderAccount[16];   // 44
    char    contractCode[16];         // 60
    char    contractTradeCode[24];    // 76
    char    contractName[40];         // 100
    char    underlyingCode[24];       // 140 security-code group
    char    underlyingName[24];       // 164
    char    positionString[40];       // 188 text triple
    char    codeChar1;                // 228
    char    codeChar2;                // 229
    char    positionSide;             // 230 '1' obligation
    int32_t date;                     // 231 yyyymmdd
    int64_t exerciseQty;              // 235
    int64_t strikePrice;              // 243 1/10000 yuan
    int64_t underlyingQty;            // 251 delivered or received
    double  settlementAmount;         // 259
    double  amount2;                  // 267
    int64_t shortfallQty;             // 275
    double  shortfallAmount;          // 283
};
static_assert(sizeof(CKROptionAnsFun0308) == 291, "CKROptionAnsFun0308 size");
static_assert(offsetof(CKROptionAnsFun0308, contractCode) == 60, "");
static_assert(offsetof(CKROptionAnsFun0308, underlyingCode) == 140, "");
static_assert(offsetof(CKROptionAnsFun0308, positionString) == 188, "");
static_assert(offsetof(CKROptionAnsFun0308, positionSide) == 230, "");
static_assert(offsetof(CKROptionAnsFun0308, date) == 231, "");
static_assert(offsetof(CKROptionAnsFun0308, strikePrice) == 243, "");
static_assert(offsetof(CKROptionAnsFun0308, settlementAmount) == 259, "");
static_assert(offsetof(CKROptionAnsFun0308, shortfallQty) == 275, "");
static_assert(offsetof(CKROptionAnsFun0308, shortfallAmount) == 283, "");

// Request of 140320 (history orders) and 140321 (history fills).
struct CKROptionReqFun0320 {
    char    commonBlock[220];       // 0
    int32_t queryMode;              // 220
    int32_t market;                 // 224
    char    shareholderAccount[16]; // 228
    char    contractCode[16];       // 244
    char    securityCode[24];       // 260
    char    orderNo[24];            // 284
    int32_t startDate;              // 308
    int32_t endDate;                // 312 coded against startDate
    char    queryDirection;         // 316
    int32_t requestCount;           // 317
    char    positionString[40];     // 321
};
static_assert(sizeof(CKROptionReqFun0320) == 361, "CKROptionReqFun0320 size");
static_assert(offsetof(CKROptionReqFun0320, securityCode) == 260, "");
static_assert(offsetof(CKROptionReqFun0320, orderNo) == 284, "");
static_assert(offsetof(CKROptionReqFun0320, startDate) == 308, "");
static_assert(offsetof(CKROptionReqFun0320, endDate) == 312, "");
static_assert(offsetof(CKROptionReqFun0320, queryDirection) == 316, "");
static_assert(offsetof(CKROptionReqFun0320, requestCount) == 317, "");
static_assert(offsetof(CKROptionReqFun0320, positionString) == 321, "");

// Request of 140322 (history exercise assignment).
struct CKROptionReqFun0322 {
    char    commonBlock[220];       // 0
    int32_t queryMode;              // 220
    int32_t market;                 // 224
    char    shareholderAccount[16]; // 228
    char    contractCode[16];       // 244
    char    positionKind;           // 260
    int32_t startDate;              // 261
    int32_t endDate;                // 265 coded against startDate
    char    queryDirection;         // 269
    int32_t requestCount;           // 270
    char    positionString[40];     // 274
};
static_assert(sizeof(CKROptionReqFun0322) == 314, "CKROptionReqFun0322 size");
static_assert(offsetof(CKROptionReqFun0322, positionKind) == 260, "");
static_assert(offsetof(CKROptionReqFun0322, startDate) == 261, "");
static_assert(offsetof(CKROptionReqFun0322, endDate) == 265, "");
static_assert(offsetof(CKROptionReqFun0322, queryDirection) == 269, "");
static_assert(offsetof(CKROptionReqFun0322, requestCount) == 270, "");
static_assert(offsetof(CKROptionReqFun0322, positionString) == 274, "");

#pragma pack(pop)
