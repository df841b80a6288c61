// Rows of the option fee query (140514) and the combination order query
// (140515). Packed wire and journal records.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Request of 140514.
struct CKROptionReqFun0514 {
    // The first 220 bytes are the same block in both requests of this header, so the fields that
    // belong to one query start at offset 220. Changing its length would move everything behind
    // it.
    char    Common[220];                // 0
    int32_t nNumber1;                   // 220
    int32_t nNumber2;                   // 224
    char    szText1[32];                // 228
    int32_t nNumber3;                   // 260
    char    szText2[16];                // 264
};
// Checks the packed total while compiling: 220 + 4 + 4 + 32 + 4 + 16 = 280. A field that is added,
// resized or padded stops the build here instead of silently shifting the bytes of a record.
static_assert(sizeof(CKROptionReqFun0514) == 280, "CKROptionReqFun0514 size");
static_assert(offsetof(CKROptionReqFun0514, nNumber3) == 260, "");
static_assert(offsetof(CKROptionReqFun0514, szText2) == 264, "");

// Answer of 140514: the fees of one market, in yuan per contract.
struct CKROptionAnsFun0514 {
    char    szText1[16];                // 0
    char    szText2[32];                // 16
    char    szText3[16];                // 48
    int32_t nMarket;                    // 64 12 Shanghai, 11 Shenzhen
    // Index 0 holds number 1 and index 6 holds number 7, filling bytes 68 to 95. Number 8 is not
    // part of the array; it has its own field at 164.
    int32_t nNumbers[7];                // 68 numbers 1 to 7
    // Holds the fee block at offset 100. Dropping these four bytes would pull the doubles down to
    // 96.
    char    bReserved1[4];              // 96 not coded
    // 100 is not a multiple of 8, so this double stays here only because of the packing; default
    // 8-byte alignment would move it to 104. Copy the value out rather than handing on a double
    // pointer to the member.
    double  dFeeBuyOpen;                // 100
    double  dFeeBuyClose;               // 108
    double  dFeeSellOpen;               // 116
    double  dFeeSellClose;              // 124
    double  dFeeCoveredOpen;            // 132
    double  dFeeCoveredClose;           // 140
    double  dFeeExercise;               // 148
    // The seven fees end at 100 + 7 * 8 = 156, and these eight bytes keep nNumber8 at 164.
    char    bReserved2[8];              // 156 not coded
    int32_t nNumber8;                   // 164
    char    szText4[16];                // 168
    char    szCode[24];                 // 184 security-code group
};
static_assert(sizeof(CKROptionAnsFun0514) == 208, "CKROptionAnsFun0514 size");
static_assert(offsetof(CKROptionAnsFun0514, nMarket) == 64, "");
static_assert(offsetof(CKROptionAnsFun0514, bReserved1) == 96, "");
static_assert(offsetof(CKROptionAnsFun0514, dFeeBuyOpen) == 100, "");
static_assert(offsetof(CKROptionAnsFun0514, dFeeExercise) == 148, "");
static_assert(offsetof(CKROptionAnsFun0514, bReserved2) == 156, "");
static_assert(offsetof(CKROptionAnsFun0514, nNumber8) == 164, "");
static_assert(offsetof(CKROptionAnsFun0514, szCode) == 184, "");

// Request of 140515: combination orders.
struct CKROptionReqFun0515 {
    char    Common[220];                // 0
    int32_t nNumber1;                   // 220
    int32_t nNumber2;                   // 224
    char    szText1[16];                // 228
    char    szText2[16];                // 244
    char    szCode[24];                 // 260 security-code group
    char    szText3[24];                // 284
    char    cChar1;                     // 308
    // The single character before it leaves this integer on the odd offset 309. Without packing it
    // would be padded to 312.
    int32_t nNumber3;                   // 309
    char    szTriple[40];               // 313 text triple
};
// The size is odd, so in an array of these rows the alignment of a field changes from one row to
// the next.
static_assert(sizeof(CKROptionReqFun0515) == 353, "CKROptionReqFun0515 size");
static_assert(offsetof(CKROptionReqFun0515, szCode) == 260, "");
static_assert(offsetof(CKROptionReqFun0515, cChar1) == 308, "");
static_assert(offsetof(CKROptionReqFun0515, nNumber3) == 309, "");
static_assert(offsetof(CKROptionReqFun0515, szTriple) == 313, "");

// One leg of a combination order row.
struct CKROptionComboOrderLeg {
    char    szContractCode[16];         // 0
    char    szText[24];                 // 16
    // The leg holds nothing but char arrays, so it is 16 + 24 + 40 = 80 bytes with or without
    // packing.
    char    szShortName[40];            // 40
};
static_assert(sizeof(CKROptionComboOrderLeg) == 80, "combination order leg size");

// Answer of 140515: one row per combination-margin order.
struct CKROptionAnsFun0515 {
    char    szText1[8];                 // 0
    char    szText2[16];                // 8
    char    szText3[16];                // 24
    int32_t nNumber1;                   // 40
    char    szText4[32];                // 44
    char    szText5[16];                // 76
    char    szStrategyCode[40];         // 92
    char    szCode[24];                 // 132 security-code group
    char    szText6[24];                // 156
    char    szTriple[40];               // 180 text triple
    char    szText7[24];                // 220
    char    szText8[24];                // 244
    char    szText9[24];                // 268
    char    cChar1;                     // 292
    char    cChar2;                     // 293
    int64_t llQuantity1;                // 294
    char    cDirection;                 // 302 'H' combine, 'F' split
    char    cChar3;                     // 303
    char    cChar4;                     // 304
    char    cChar5;                     // 305
    int32_t nNumber2;                   // 306
    char    szTransactionNo[40];        // 310
    // Leg i starts at 350 + 80 * i, so legs[3] is at 590 and the array ends at 670, where the
    // sides begin.
    CKROptionComboOrderLeg legs[4];     // 350
    // Four one-byte entries, as many as there are legs. They sit outside the leg struct, so
    // copying a leg alone does not bring its side along.
    char    cLegSide[4];                // 670 byte 0 buy, byte 1 sell
    int32_t nOrderDate;                 // 674
    int32_t nOrderTime;                 // 678
    int64_t llOrderQty;                 // 682
    char    szRejectReason[64];         // 690
};
// Ends with the reject text: 690 + 64 = 754. Resizing the leg struct changes this total by four
// times the difference.
static_assert(sizeof(CKROptionAnsFun0515) == 754, "CKROptionAnsFun0515 size");
static_assert(offsetof(CKROptionAnsFun0515, szStrategyCode) == 92, "");
static_assert(offsetof(CKROptionAnsFun0515, szCode) == 132, "");
static_assert(offsetof(CKROptionAnsFun0515, szTriple) == 180, "");
static_assert(offsetof(CKROptionAnsFun0515, szText8) == 244, "");
static_assert(offsetof(CKROptionAnsFun0515, llQuantity1) == 294, "");
static_assert(offsetof(CKROptionAnsFun0515, cDirection) == 302, "");
static_assert(offsetof(CKROptionAnsFun0515, nNumber2) == 306, "");
static_assert(offsetof(CKROptionAnsFun0515, szTransactionNo) == 310, "");
static_assert(offsetof(CKROptionAnsFun0515, legs) == 350, "");
static_assert(offsetof(CKROptionAnsFun0515, cLegSide) == 670, "");
static_assert(offsetof(CKROptionAnsFun0515, nOrderDate) == 674, "");
static_assert(offsetof(CKROptionAnsFun0515, llOrderQty) == 682, "");
static_assert(offsetof(CKROptionAnsFun0515, szRejectReason) == 690, "");

#pragma pack(pop)
