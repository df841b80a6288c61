// Rows of the combination strategy list (140513) and of the combination
// functions 140511 and 140512. Packed wire and journal records.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Request of 140511; up to offset 375 laid out as the 140509 request.
struct CKROptionReqFun0511 {
    char    commonBlock[220];       // 0
    int32_t number1;                // 220
    char    text1[32];              // 224
    char    text2[16];              // 256
    char    text3[40];              // 272
    char    text4to7[4][16];        // 312
    char    chars[7];               // 376 characters 1 to 7
    char    text8[40];              // 383
};
static_assert(sizeof(CKROptionReqFun0511) == 423, "CKROptionReqFun0511 size");
static_assert(offsetof(CKROptionReqFun0511, text4to7) == 312, "");
static_assert(offsetof(CKROptionReqFun0511, chars) == 376, "");
static_assert(offsetof(CKROptionReqFun0511, text8) == 383, "");

// Request of 140512.
struct CKROptionReqFun0512 {
    char    commonBlock[220];       // 0
    int32_t number1;                // 220
    char    text1[32];              // 224
    int32_t number2;                // 256
    int32_t number3;                // 260
    char    code[24];               // 264 security-code group
    char    text2[16];              // 288
    char    char1;                  // 304
    char    text3[16];              // 305
};
static_assert(sizeof(CKROptionReqFun0512) == 321, "CKROptionReqFun0512 size");
static_assert(offsetof(CKROptionReqFun0512, code) == 264, "");
static_assert(offsetof(CKROptionReqFun0512, char1) == 304, "");
static_assert(offsetof(CKROptionReqFun0512, text3) == 305, "");

// Answer of 140512.
struct CKROptionAnsFun0512 {
    char    text1[8];               // 0
    char    text2[16];              // 8
    char    text3[24];              // 24
    char    text4[16];              // 48
    int32_t number1;                // 64
    char    text5[16];              // 68
    char    text6[32];              // 84
    char    code[24];               // 116 security-code group
    char    text7[24];              // 140
    char    text8[16];              // 164
    char    text9[24];              // 180
    char    text10[40];             // 204
    char    triple[40];             // 244 text triple
    char    text11[24];             // 284
    char    char1;                  // 308
    char    text12[16];             // 309
    char    text13[64];             // 325
    char    text14[32];             // 389
    int32_t number2;                // 421
    char    char2;                  // 425
    char    text15[32];             // 426
    int32_t number3;                // 458
    int32_t number4;                // 462
    int64_t quantity1;              // 466
    int64_t quantity2;              // 474
    double  amount1;                // 482
    double  amount2;                // 490
    char    text16[40];             // 498
    char    text17[40];             // 538
    char    text18[128];            // 578
};
static_assert(sizeof(CKROptionAnsFun0512) == 706, "CKROptionAnsFun0512 size");
static_assert(offsetof(CKROptionAnsFun0512, code) == 116, "");
static_assert(offsetof(CKROptionAnsFun0512, triple) == 244, "");
static_assert(offsetof(CKROptionAnsFun0512, char1) == 308, "");
static_assert(offsetof(CKROptionAnsFun0512, number2) == 421, "");
static_assert(offsetof(CKROptionAnsFun0512, text15) == 426, "");
static_assert(offsetof(CKROptionAnsFun0512, quantity1) == 466, "");
static_assert(offsetof(CKROptionAnsFun0512, amount1) == 482, "");
static_assert(offsetof(CKROptionAnsFun0512, text16) == 498, "");
static_assert(offsetof(CKROptionAnsFun0512, text18) == 578, "");

// Request of 140513: the strategy list.
struct CKROptionReqFun0513 {
    char    commonBlock[220];       // 0
    int32_t number1;                // 220
    char    text1[32];              // 224
    char    text2[16];              // 256
    char    text3[40];              // 272
    int32_t number2;                // 312
    char    char1;                  // 316
};
static_assert(sizeof(CKROptionReqFun0513) == 317, "CKROptionReqFun0513 size");
static_assert(offsetof(CKROptionReqFun0513, number2) == 312, "");
static_assert(offsetof(CKROptionReqFun0513, char1) == 316, "");

// One of the four 21-byte groups of a strategy row.
struct CKROptionComboStrategyGroup {
    char   chars[4];                // 0
    double amount1;                 // 4
    double amount2;                 // 12
    char   char5;                   // 20
};
static_assert(sizeof(CKROptionComboStrategyGroup) == 21, "strategy group size");

// Answer of 140513: one row per strategy.
struct CKROptionAnsFun0513 {
    char    text1[16];              // 0
    char    strategyCode[40];       // 16
    char    text2[64];              // 56
    int32_t number1;                // 120
    char    char1;                  // 124
    int32_t minLegs;                // 125
    char    text3[64];              // 129
    CKROptionComboStrategyGroup groups[4]; // 193
};
static_assert(sizeof(CKROptionAnsFun0513) == 277, "CKROptionAnsFun0513 size");
static_assert(offsetof(CKROptionAnsFun0513, strategyCode) == 16, "");
static_assert(offsetof(CKROptionAnsFun0513, text2) == 56, "");
static_assert(offsetof(CKROptionAnsFun0513, minLegs) == 125, "");
static_assert(offsetof(CKROptionAnsFun0513, groups) == 193, "");

#pragma pack(pop)
