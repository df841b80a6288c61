// Rows of the option fee query (140514) and the combination order query
// (140515). Packed wire and journal records.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Request of 140514.
struct CKROptionReqFun0514 {
    char    commonBlock[220];       // 0
    int32_t number1;                // 220
    int32_t number2;                // 224
    char    text1[32];              // 228
    int32_t number3;                // 260
    char    text2[16];              // 264
};
static_assert(sizeof(CKROptionReqFun0514) == 280, "CKROptionReqFun0514 size");
static_assert(offsetof(CKROptionReqFun0514, number3) == 260, "");
static_assert(offsetof(CKROptionReqFun0514, text2) == 264, "");

// Answer of 140514: the fees of one market, in yuan per contract.
struct CKROptionAnsFun0514 {
    char    text1[16];              // 0
    char    text2[32];              // 16
    char    text3[16];              // 48
    int32_t market;                 // 64 12 Shanghai, 11 Shenzhen
    int32_t numbers[7];             // 68 numbers 1 to 7
    char    reserved1[4];           // 96 not coded
    double  feeBuyOpen;             // 100
    double  feeBuyClose;            // 108
    double  feeSellOpen;            // 116
    double  feeSellClose;           // 124
    double  feeCoveredOpen;         // 132
    double  feeCoveredClose;        // 140
    double  feeExercise;            // 148
    char    reserved2[8];           // 156 not coded
    int32_t number8;                // 164
    char    text4[16];              // 168
    char    code[24];               // 184 security-code group
};
static_assert(sizeof(CKROptionAnsFun0514) == 208, "CKROptionAnsFun0514 size");
static_assert(offsetof(CKROptionAnsFun0514, market) == 64, "");
static_assert(offsetof(CKROptionAnsFun0514, reserved1) == 96, "");
static_assert(offsetof(CKROptionAnsFun0514, feeBuyOpen) == 100, "");
static_assert(offsetof(CKROptionAnsFun0514, feeExercise) == 148, "");
static_assert(offsetof(CKROptionAnsFun0514, reserved2) == 156, "");
static_assert(offsetof(CKROptionAnsFun0514, number8) == 164, "");
static_assert(offsetof(CKROptionAnsFun0514, code) == 184, "");

// Request of 140515: combination orders.
struct CKROptionReqFun0515 {
    char    commonBlock[220];       // 0
    int32_t number1;                // 220
    int32_t number2;                // 224
    char    text1[16];              // 228
    char    text2[16];              // 244
    char    code[24];               // 260 security-code group
    char    text3[24];              // 284
    char    char1;                  // 308
    int32_t number3;                // 309
    char    triple[40];             // 313 text triple
};
static_assert(sizeof(CKROptionReqFun0515) == 353, "CKROptionReqFun0515 size");
static_assert(offsetof(CKROptionReqFun0515, code) == 260, "");
static_assert(offsetof(CKROptionReqFun0515, char1) == 308, "");
static_assert(offsetof(CKROptionReqFun0515, number3) == 309, "");
static_assert(offsetof(CKROptionReqFun0515, triple) == 313, "");

// One leg of a combination order row.
struct CKROptionComboOrderLeg {
    char contractCode[16];          // 0
    char text[24];                  // 16
    char shortName[40];             // 40
};
static_assert(sizeof(CKROptionComboOrderLeg) == 80, "combination order leg size");

// Answer of 140515: one row per combination-margin order.
struct CKROptionAnsFun0515 {
    char    text1[8];               // 0
    char    text2[16];              // 8
    char    text3[16];              // 24
    int32_t number1;                // 40
    char    text4[32];              // 44
    char    text5[16];              // 76
    char    strategyCode[40];       // 92
    char    code[24];               // 132 security-code group
    char    text6[24];              // 156
    char    triple[40];             // 180 text triple
    char    text7[24];              // 220
    char    text8[24];              // 244
    char    text9[24];              // 268
    char    char1;                  // 292
    char    char2;                  // 293
    int64_t quantity1;              // 294
    char    direction;              // 302 'H' combine, 'F' split
    char    char3;                  // 303
    char    char4;                  // 304
    char    char5;                  // 305
    int32_t number2;                // 306
    char    transactionNo[40];      // 310
    CKROptionComboOrderLeg legs[4]; // 350
    char    legSide[4];             // 670 byte 0 buy, byte 1 sell
    int32_t orderDate;              // 674
    int32_t orderTime;              // 678
    int64_t orderQty;               // 682
    char    rejectReason[64];       // 690
};
static_assert(sizeof(CKROptionAnsFun0515) == 754, "CKROptionAnsFun0515 size");
static_assert(offsetof(CKROptionAnsFun0515, strategyCode) == 92, "");
static_assert(offsetof(CKROptionAnsFun0515, code) == 132, "");
static_assert(offsetof(CKROptionAnsFun0515, triple) == 180, "");
static_assert(offsetof(CKROptionAnsFun0515, text8) == 244, "");
static_assert(offsetof(CKROptionAnsFun0515, quantity1) == 294, "");
static_assert(offsetof(CKROptionAnsFun0515, direction) == 302, "");
static_assert(offsetof(CKROptionAnsFun0515, number2) == 306, "");
static_assert(offsetof(CKROptionAnsFun0515, transactionNo) == 310, "");
static_assert(offsetof(CKROptionAnsFun0515, legs) == 350, "");
static_assert(offsetof(CKROptionAnsFun0515, legSide) == 670, "");
static_assert(offsetof(CKROptionAnsFun0515, orderDate) == 674, "");
static_assert(offsetof(CKROptionAnsFun0515, orderQty) == 682, "");
static_assert(offsetof(CKROptionAnsFun0515, rejectReason) == 690, "");

#pragma pack(pop)
