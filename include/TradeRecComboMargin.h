// Rows of the combination-margin order (140509) and the combination
// position query (140510). Packed wire and journal records.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Request of 140509: combine, split or convert to covered.
struct CKROptionReqFun0509 {
    char    commonBlock[220];       // 0
    int32_t market;                 // 220
    char    seat[32];               // 224
    char    shareholderAccount[16]; // 256
    char    strategyCode[40];       // 272
    char    legContract[4][16];     // 312 contract codes of legs 1 to 4
    char    direction;              // 376 'H' combine, 'F' split
    char    coveredConversion;      // 377 '1' convert to covered, '0' otherwise
    int64_t orderQty;               // 378
    int64_t quantity2;              // 386 the client sends 0
    char    char1;                  // 394 the client sends '0'
    char    char2;                  // 395 the client sends '0'
    char    legSide[4];             // 396 position side per leg (byte 0 / 1)
    char    combinationId[40];      // 400
};
static_assert(sizeof(CKROptionReqFun0509) == 440, "CKROptionReqFun0509 size");
static_assert(offsetof(CKROptionReqFun0509, seat) == 224, "");
static_assert(offsetof(CKROptionReqFun0509, strategyCode) == 272, "");
static_assert(offsetof(CKROptionReqFun0509, legContract) == 312, "");
static_assert(offsetof(CKROptionReqFun0509, direction) == 376, "");
static_assert(offsetof(CKROptionReqFun0509, orderQty) == 378, "");
static_assert(offsetof(CKROptionReqFun0509, char1) == 394, "");
static_assert(offsetof(CKROptionReqFun0509, legSide) == 396, "");
static_assert(offsetof(CKROptionReqFun0509, combinationId) == 400, "");

// Answer of 140509.
struct CKROptionAnsFun0509 {
    int32_t number1;                // 0
    char    errorText[96];          // 4
    char    text1[24];              // 100
    char    text2[8];               // 124
    char    text3[16];              // 132
    char    text4[16];              // 148
    int32_t number2;                // 164
    char    text5[16];              // 168
    char    text6[32];              // 184
    char    text7[24];              // 216
    char    text8[40];              // 240
    char    text9[24];              // 280
    char    direction;              // 304 'H' / 'F'
    char    char1;                  // 305
    char    coveredConversion;      // 306 '1' converted to covered
    int32_t number3;                // 307
    char    legContract[4][16];     // 311
    int64_t quantity1;              // 375
    int64_t quantity2;              // 383
    char    char2;                  // 391
    char    char3;                  // 392
    char    char4;                  // 393
    int32_t number4;                // 394
    int32_t number5;                // 398
    double  amount1;                // 402
    double  amount2;                // 410
    char    char5;                  // 418
    char    char6;                  // 419
    char    char7;                  // 420
    char    char8;                  // 421
    int32_t number6;                // 422
    int32_t number7;                // 426
    char    text10[16];             // 430
    char    text11[40];             // 446
};
static_assert(sizeof(CKROptionAnsFun0509) == 486, "CKROptionAnsFun0509 size");
static_assert(offsetof(CKROptionAnsFun0509, errorText) == 4, "");
static_assert(offsetof(CKROptionAnsFun0509, number2) == 164, "");
static_assert(offsetof(CKROptionAnsFun0509, text9) == 280, "");
static_assert(offsetof(CKROptionAnsFun0509, direction) == 304, "");
static_assert(offsetof(CKROptionAnsFun0509, coveredConversion) == 306, "");
static_assert(offsetof(CKROptionAnsFun0509, legContract) == 311, "");
static_assert(offsetof(CKROptionAnsFun0509, quantity1) == 375, "");
static_assert(offsetof(CKROptionAnsFun0509, number4) == 394, "");
static_assert(offsetof(CKROptionAnsFun0509, amount1) == 402, "");
static_assert(offsetof(CKROptionAnsFun0509, char5) == 418, "");
static_assert(offsetof(CKROptionAnsFun0509, number6) == 422, "");
static_assert(offsetof(CKROptionAnsFun0509, text10) == 430, "");
static_assert(offsetof(CKROptionAnsFun0509, text11) == 446, "");

// Request of 140510: combination positions.
struct CKROptionReqFun0510 {
    char    commonBlock[220];       // 0
    int32_t number1;                // 220 the client sends 0
    int32_t number2;                // 224
    char    text1[32];              // 228
    char    char1;                  // 260
    char    text2[16];              // 261
    char    text3[16];              // 277
    char    text4[40];              // 293
};
static_assert(sizeof(CKROptionReqFun0510) == 333, "CKROptionReqFun0510 size");
static_assert(offsetof(CKROptionReqFun0510, char1) == 260, "");
static_assert(offsetof(CKROptionReqFun0510, text2) == 261, "");
static_assert(offsetof(CKROptionReqFun0510, text4) == 293, "");

// Answer of 140510: one row per combination position.
struct CKROptionAnsFun0510 {
    char    text1[8];               // 0
    char    text2[16];              // 8
    char    text3[16];              // 24
    int32_t market;                 // 40
    char    code[24];               // 44 security-code group
    char    text4[24];              // 68
    char    combinationId[40];      // 92
    char    text5[16];              // 132
    char    strategyCode[40];       // 148
    char    legContract[4][16];     // 188
    double  margin;                 // 252
    int32_t daysToAutoSplit;        // 260
    char    char1;                  // 264
    int64_t positionQty;            // 265
    char    legSide[4];             // 273 byte 0 / 1
    char    char2;                  // 277
    int64_t legQty[4];              // 278
};
static_assert(sizeof(CKROptionAnsFun0510) == 310, "CKROptionAnsFun0510 size");
static_assert(offsetof(CKROptionAnsFun0510, code) == 44, "");
static_assert(offsetof(CKROptionAnsFun0510, combinationId) == 92, "");
static_assert(offsetof(CKROptionAnsFun0510, strategyCode) == 148, "");
static_assert(offsetof(CKROptionAnsFun0510, legContract) == 188, "");
static_assert(offsetof(CKROptionAnsFun0510, margin) == 252, "");
static_assert(offsetof(CKROptionAnsFun0510, daysToAutoSplit) == 260, "");
static_assert(offsetof(CKROptionAnsFun0510, positionQty) == 265, "");
static_assert(offsetof(CKROptionAnsFun0510, legSide) == 273, "");
static_assert(offsetof(CKROptionAnsFun0510, legQty) == 278, "");

#pragma pack(pop)
