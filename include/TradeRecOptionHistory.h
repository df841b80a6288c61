// Rows of the option covered-position, covered-shortage, exercise-assignment
// and history queries (140307, 140308, 140309, 140320, 140321, 140322).
// Packed wire and journal records: sizes and offsets are part of the format.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Answer of 140307: one row per underlying security.
struct CKROptionAnsFun0307 {
    // The first 60 bytes, up to and including the shareholder account, are laid out alike in the
    // three answer rows of this header.
    char    szAccountText1[8];          // 0
    char    szAccountText2[16];         // 8
    char    szFundAccount[16];          // 24
    int32_t nMarket;                    // 40
    char    szShareholderAccount[16];   // 44
    // Rows part ways here: this one goes on with a 24-byte security code, the exercise row with a
    // 16-byte contract code.
    char    szSecurityCode[24];         // 60  security-code group
    char    szSecurityName[24];         // 84
    char    szPositionString[40];       // 108 text triple
    char    cCodeChar;                  // 148
    // The lone character at 148 puts this quantity on an odd offset, which holds only under the
    // packing.
    int64_t llCoveredLockedQty;         // 149 already locked: what can be unlocked
    // Offset 157 means something else in the 140309 row, where the shortfall quantity stands. Code
    // shared between the two rows must stop before this field.
    int64_t llLockableQty;              // 157 what can still be locked
};
static_assert(sizeof(CKROptionAnsFun0307) == 165, "CKROptionAnsFun0307 size");
static_assert(offsetof(CKROptionAnsFun0307, nMarket) == 40, "");
static_assert(offsetof(CKROptionAnsFun0307, szSecurityCode) == 60, "");
static_assert(offsetof(CKROptionAnsFun0307, szSecurityName) == 84, "");
static_assert(offsetof(CKROptionAnsFun0307, szPositionString) == 108, "");
static_assert(offsetof(CKROptionAnsFun0307, cCodeChar) == 148, "");
static_assert(offsetof(CKROptionAnsFun0307, llCoveredLockedQty) == 149, "");
static_assert(offsetof(CKROptionAnsFun0307, llLockableQty) == 157, "");

// Answer of 140309: covered stock shortage; the first 157 bytes as 140307.
struct CKROptionAnsFun0309 {
    char    szAccountText1[8];          // 0
    char    szAccountText2[16];         // 8
    char    szFundAccount[16];          // 24
    int32_t nMarket;                    // 40
    char    szShareholderAccount[16];   // 44
    char    szSecurityCode[24];         // 60
    char    szSecurityName[24];         // 84
    char    szPositionString[40];       // 108
    char    cCodeChar;                  // 148
    int64_t llCoveredLockedQty;         // 149
    // Takes the place that llLockableQty has in the 140307 row, so the two answers must not be
    // read through one another's type.
    int64_t llShortfallQty;             // 157
    int64_t llQuantity3;                // 165
};
// One quantity longer than the 140307 row: 165 + 8 = 173.
static_assert(sizeof(CKROptionAnsFun0309) == 173, "CKROptionAnsFun0309 size");
static_assert(offsetof(CKROptionAnsFun0309, cCodeChar) == 148, "");
static_assert(offsetof(CKROptionAnsFun0309, llShortfallQty) == 157, "");
static_assert(offsetof(CKROptionAnsFun0309, llQuantity3) == 165, "");

// Answer of 140308 and 140322: one exercise-assignment row.
struct CKROptionAnsFun0308 {
    char    szAccountText1[8];          // 0
    char    szAccountText2[16];         // 8
    char    szFundAccount[16];          // 24
    int32_t nMarket;                    // 40
    char    szShareholderAccount[16];   // 44
    char    szContractCode[16];         // 60
    char    szContractTradeCode[24];    // 76
    char    szContractName[40];         // 100
    char    szUnderlyingCode[24];       // 140 security-code group
    char    szUnderlyingName[24];       // 164
    char    szPositionString[40];       // 188 text triple
    char    cCodeChar1;                 // 228
    char    cCodeChar2;                 // 229
    // Up to and including this byte the row matches the position row of 140302 field for field.
    // From 231 on they differ, here a date and there a quantity.
    char    cPositionSide;              // 230 '1' obligation
    int32_t nDate;                      // 231 yyyymmdd
    int64_t llExerciseQty;              // 235
    // An integer, so the price is kept exactly: 3.2 yuan is stored as 32000. Divide by 10000
    // before combining it with the amounts below, which are doubles.
    int64_t llStrikePrice;              // 243 1/10000 yuan
    int64_t llUnderlyingQty;            // 251 delivered or received
    double  dSettlementAmount;          // 259
    double  dAmount2;                   // 267
    // Quantity and amount of the shortfall are separate fields of different types, an integer at
    // 275 and a double at 283.
    int64_t llShortfallQty;             // 275
    double  dShortfallAmount;           // 283
};
// The last double starts at 283 and ends the row at 283 + 8 = 291.
static_assert(sizeof(CKROptionAnsFun0308) == 291, "CKROptionAnsFun0308 size");
static_assert(offsetof(CKROptionAnsFun0308, szContractCode) == 60, "");
static_assert(offsetof(CKROptionAnsFun0308, szUnderlyingCode) == 140, "");
static_assert(offsetof(CKROptionAnsFun0308, szPositionString) == 188, "");
static_assert(offsetof(CKROptionAnsFun0308, cPositionSide) == 230, "");
static_assert(offsetof(CKROptionAnsFun0308, nDate) == 231, "");
static_assert(offsetof(CKROptionAnsFun0308, llStrikePrice) == 243, "");
static_assert(offsetof(CKROptionAnsFun0308, dSettlementAmount) == 259, "");
static_assert(offsetof(CKROptionAnsFun0308, llShortfallQty) == 275, "");
static_assert(offsetof(CKROptionAnsFun0308, dShortfallAmount) == 283, "");

// Request of 140320 (history orders) and 140321 (history fills).
struct CKROptionReqFun0320 {
    // This request equals the one for current orders and fills, CKROptionReqFun0303, through
    // offset 307. The two dates then add 8 bytes, so direction, row count and position string each
    // lie 8 bytes further on.
    char    Common[220];                // 0
    int32_t nQueryMode;                 // 220
    int32_t nMarket;                    // 224
    char    szShareholderAccount[16];   // 228
    char    szContractCode[16];         // 244
    char    szSecurityCode[24];         // 260
    char    szOrderNo[24];              // 284
    int32_t nStartDate;                 // 308
    // Its coded form depends on nStartDate, so the start date has to come first; swapping the two
    // would place the base behind the value that needs it.
    int32_t nEndDate;                   // 312 coded against startDate
    char    cQueryDirection;            // 316
    int32_t nRequestCount;              // 317
    // For paging, this carries the place to continue from, together with cQueryDirection.
    char    szPositionString[40];       // 321
};
// 353 bytes of the undated request plus two 4-byte dates give 361.
static_assert(sizeof(CKROptionReqFun0320) == 361, "CKROptionReqFun0320 size");
static_assert(offsetof(CKROptionReqFun0320, szSecurityCode) == 260, "");
static_assert(offsetof(CKROptionReqFun0320, szOrderNo) == 284, "");
static_assert(offsetof(CKROptionReqFun0320, nStartDate) == 308, "");
static_assert(offsetof(CKROptionReqFun0320, nEndDate) == 312, "");
static_assert(offsetof(CKROptionReqFun0320, cQueryDirection) == 316, "");
static_assert(offsetof(CKROptionReqFun0320, nRequestCount) == 317, "");
static_assert(offsetof(CKROptionReqFun0320, szPositionString) == 321, "");

// Request of 140322 (history exercise assignment).
struct CKROptionReqFun0322 {
    char    Common[220];                // 0
    int32_t nQueryMode;                 // 220
    int32_t nMarket;                    // 224
    char    szShareholderAccount[16];   // 228
    char    szContractCode[16];         // 244
    // One character where the 140320 request has the security code and order number. The dates
    // therefore start at 261 here and at 308 there.
    char    cPositionKind;              // 260
    int32_t nStartDate;                 // 261
    int32_t nEndDate;                   // 265 coded against startDate
    char    cQueryDirection;            // 269
    // Moves from 262 in the undated position request to 270, because the two dates stand before
    // it.
    int32_t nRequestCount;              // 270
    char    szPositionString[40];       // 274
};
// 306 bytes of the undated position request plus 8 bytes of dates give 314.
static_assert(sizeof(CKROptionReqFun0322) == 314, "CKROptionReqFun0322 size");
static_assert(offsetof(CKROptionReqFun0322, cPositionKind) == 260, "");
static_assert(offsetof(CKROptionReqFun0322, nStartDate) == 261, "");
static_assert(offsetof(CKROptionReqFun0322, nEndDate) == 265, "");
static_assert(offsetof(CKROptionReqFun0322, cQueryDirection) == 269, "");
static_assert(offsetof(CKROptionReqFun0322, nRequestCount) == 270, "");
static_assert(offsetof(CKROptionReqFun0322, szPositionString) == 274, "");

#pragma pack(pop)
