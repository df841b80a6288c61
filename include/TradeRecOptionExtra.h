// Rows of the option functions 140506 (three-set answer), 140507 (paged
// query) and 140508 (fund allocation between the main and the fast system).
// Packed wire and journal records: sizes and offsets are part of the format.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Answer of 140506, record set 1.
struct CKROptionAnsFun0506 {
    char    accountText1[8];        // 0
    char    accountText2[16];       // 8
    char    fundAccount[16];        // 24
    int32_t number1;                // 40 delta-coded down the set
    int32_t number2;                // 44
};
static_assert(sizeof(CKROptionAnsFun0506) == 48, "CKROptionAnsFun0506 size");
static_assert(offsetof(CKROptionAnsFun0506, number1) == 40, "");
static_assert(offsetof(CKROptionAnsFun0506, number2) == 44, "");

// Answer of 140506, record set 2: one long text.
struct CKROptionAnsFun0506Set2 {
    int32_t number1;                // 0
    char    longText[32768];        // 4
};
static_assert(sizeof(CKROptionAnsFun0506Set2) == 32772, "CKROptionAnsFun0506Set2 size");
static_assert(offsetof(CKROptionAnsFun0506Set2, longText) == 4, "");

// Answer of 140506, record set 3.
struct CKROptionAnsFun0506Set3 {
    char    accountText1[8];        // 0
    char    accountText2[16];       // 8
    char    fundAccount[16];        // 24
    int32_t market;                 // 40 first-row default 12
    int32_t number1;                // 44 first-row default 5
    char    text1[32];              // 48
    char    text2[16];              // 80
    char    text3[16];              // 96
    char    text4[64];              // 112
    char    text5[16];              // 176
    char    text6[24];              // 192
    char    text7[40];              // 216
    char    positionString[40];     // 256
    char    char1;                  // 296
    int32_t number2;                // 297
    int32_t number3;                // 301
    double  amount1;                // 305 3 decimals on a set's first row, 4 after
    double  amount2;                // 313 likewise
    int64_t quantity1;              // 321
    double  amounts[14];            // 329 amounts 3 to 16
    int32_t numbers[10];            // 441 numbers 4 to 13
};
static_assert(sizeof(CKROptionAnsFun0506Set3) == 481, "CKROptionAnsFun0506Set3 size");
static_assert(offsetof(CKROptionAnsFun0506Set3, market) == 40, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, text4) == 112, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, text7) == 216, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, positionString) == 256, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, char1) == 296, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, amount1) == 305, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, quantity1) == 321, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, amounts) == 329, "");
static_assert(offsetof(CKROptionAnsFun0506Set3, numbers) == 441, "");

// Request of 140507.
struct CKROptionReqFun0507 {
    char    commonBlock[220];       // 0
    int32_t queryMode;              // 220
    int32_t market;                 // 224
    char    shareholderAccount[16]; // 228
    char    contractCode[16];       // 244
    int32_t number1;                // 260
    int32_t number2;                // 264
    char    pagingDirection;        // 268
    int32_t rowCount;               // 269
    char    positionString[40];     // 273
};
static_assert(sizeof(CKROptionReqFun0507) == 313, "CKROptionReqFun0507 size");
static_assert(offsetof(CKROptionReqFun0507, number1) == 260, "");
static_assert(offsetof(CKROptionReqFun0507, pagingDirection) == 268, "");
static_assert(offsetof(CKROptionReqFun0507, rowCount) == 269, "");
static_assert(offsetof(CKROptionReqFun0507, positionString) == 273, "");

// Answer of 140507; every plain field follows the resend rule.
struct CKROptionAnsFun0507 {
    char    accountText1[8];        // 0
    char    accountText2[16];       // 8
    char    fundAccount[16];        // 24
    int32_t market;                 // 40
    char    shareholderAccount[16]; // 44
    char    seat[32];               // 60
    char    securityCode[24];       // 92
    char    text1[24];              // 116
    char    text2[16];              // 140
    char    text3[24];              // 156
    char    text4[40];              // 180
    char    positionString[40];     // 220
    char    text5[24];              // 260
    char    text6[24];              // 284
    char    text7[24];              // 308
    char    char1;                  // 332
    int32_t number1;                // 333
    char    char2;                  // 337
    char    char3;                  // 338
    int32_t number2;                // 339
    int32_t number3;                // 343
    char    text8[32];              // 347
    int32_t number4;                // 379
    int32_t number5;                // 383
    int64_t quantities[5];          // 387 quantities 1 to 5
    double  amount1;                // 427
    double  amount2;                // 435
    int32_t number6;                // 443
    double  amount3;                // 447
    double  amount4;                // 455
    int64_t quantity6;              // 463
    double  amounts[6];             // 471 amounts 5 to 10
    char    remark[128];            // 519
};
static_assert(sizeof(CKROptionAnsFun0507) == 647, "CKROptionAnsFun0507 size");
static_assert(offsetof(CKROptionAnsFun0507, securityCode) == 92, "");
static_assert(offsetof(CKROptionAnsFun0507, positionString) == 220, "");
static_assert(offsetof(CKROptionAnsFun0507, char1) == 332, "");
static_assert(offsetof(CKROptionAnsFun0507, number2) == 339, "");
static_assert(offsetof(CKROptionAnsFun0507, text8) == 347, "");
static_assert(offsetof(CKROptionAnsFun0507, quantities) == 387, "");
static_assert(offsetof(CKROptionAnsFun0507, amount1) == 427, "");
static_assert(offsetof(CKROptionAnsFun0507, number6) == 443, "");
static_assert(offsetof(CKROptionAnsFun0507, quantity6) == 463, "");
static_assert(offsetof(CKROptionAnsFun0507, amounts) == 471, "");
static_assert(offsetof(CKROptionAnsFun0507, remark) == 519, "");

// Request of 140508: fund allocation between the main and the fast system.
struct CKROptionReqFun0508 {
    char    commonBlock[220];       // 0
    char    direction;              // 220 byte 0: fast -> main, byte 1: main -> fast
    char    currency;               // 221 '0' RMB, '1' USD, '2' HKD
    double  amount;                 // 222 2 decimals
};
static_assert(sizeof(CKROptionReqFun0508) == 230, "CKROptionReqFun0508 size");
static_assert(offsetof(CKROptionReqFun0508, direction) == 220, "");
static_assert(offsetof(CKROptionReqFun0508, currency) == 221, "");
static_assert(offsetof(CKROptionReqFun0508, amount) == 222, "");

#pragma pack(pop)
