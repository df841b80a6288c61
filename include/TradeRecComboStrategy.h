// Rows of the combination strategy list (140513) and of the combination
// functions 140511 and 140512. Packed wire and journal records.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Request of 140511; up to offset 375 laid out as the 140509 request.
struct CKROptionReqFun0511 {
    char    Common[220];                // 0
    int32_t nNumber1;                   // 220
    char    szText1[32];                // 224
    char    szText2[16];                // 256
    char    szText3[40];                // 272
    // The first index is the text number minus 4: text 6 is szText4to7[2], at 312 + 2 * 16 = 344.
    // These are the bytes where the 140509 request holds its leg contracts.
    char    szText4to7[4][16];          // 312
    // From here on the layout differs from the 140509 request, which has two characters and then a
    // quantity at 378. Character n is cChars[n - 1], so character 7 is at 382; the array has no
    // room for a terminator and must not be handled as a string.
    char    cChars[7];                  // 376 characters 1 to 7
    char    szText8[40];                // 383
};
static_assert(sizeof(CKROptionReqFun0511) == 423, "CKROptionReqFun0511 size");
static_assert(offsetof(CKROptionReqFun0511, szText4to7) == 312, "");
static_assert(offsetof(CKROptionReqFun0511, cChars) == 376, "");
// 376 + 7 = 383, so this check fails if a character is added to or taken from cChars.
static_assert(offsetof(CKROptionReqFun0511, szText8) == 383, "");

// Request of 140512.
struct CKROptionReqFun0512 {
    char    Common[220];                // 0
    int32_t nNumber1;                   // 220
    char    szText1[32];                // 224
    int32_t nNumber2;                   // 256
    int32_t nNumber3;                   // 260
    char    szCode[24];                 // 264 security-code group
    char    szText2[16];                // 288
    char    cChar1;                     // 304
    char    szText3[16];                // 305
};
static_assert(sizeof(CKROptionReqFun0512) == 321, "CKROptionReqFun0512 size");
static_assert(offsetof(CKROptionReqFun0512, szCode) == 264, "");
static_assert(offsetof(CKROptionReqFun0512, cChar1) == 304, "");
static_assert(offsetof(CKROptionReqFun0512, szText3) == 305, "");

// Answer of 140512.
struct CKROptionAnsFun0512 {
    char    szText1[8];                 // 0
    char    szText2[16];                // 8
    // This text is 24 bytes wide, whereas the third text of a 140510 answer has 16. The two rows
    // agree in layout only up to offset 39, and code for the head of one must not be used on the
    // other.
    char    szText3[24];                // 24
    char    szText4[16];                // 48
    int32_t nNumber1;                   // 64
    char    szText5[16];                // 68
    char    szText6[32];                // 84
    char    szCode[24];                 // 116 security-code group
    char    szText7[24];                // 140
    char    szText8[16];                // 164
    char    szText9[24];                // 180
    char    szText10[40];               // 204
    char    szTriple[40];               // 244 text triple
    char    szText11[24];               // 284
    char    cChar1;                     // 308
    char    szText12[16];               // 309
    char    szText13[64];               // 325
    char    szText14[32];               // 389
    // Lies at an odd offset, since the texts before it end at 420. The single character behind it
    // then puts szText15 at 426.
    int32_t nNumber2;                   // 421
    char    cChar2;                     // 425
    char    szText15[32];               // 426
    int32_t nNumber3;                   // 458
    int32_t nNumber4;                   // 462
    int64_t llQuantity1;                // 466
    int64_t llQuantity2;                // 474
    double  dAmount1;                   // 482
    double  dAmount2;                   // 490
    char    szText16[40];               // 498
    char    szText17[40];               // 538
    char    szText18[128];              // 578
};
// The last text starts at 578 and takes 128 bytes, which gives 706.
static_assert(sizeof(CKROptionAnsFun0512) == 706, "CKROptionAnsFun0512 size");
static_assert(offsetof(CKROptionAnsFun0512, szCode) == 116, "");
static_assert(offsetof(CKROptionAnsFun0512, szTriple) == 244, "");
static_assert(offsetof(CKROptionAnsFun0512, cChar1) == 308, "");
static_assert(offsetof(CKROptionAnsFun0512, nNumber2) == 421, "");
static_assert(offsetof(CKROptionAnsFun0512, szText15) == 426, "");
static_assert(offsetof(CKROptionAnsFun0512, llQuantity1) == 466, "");
static_assert(offsetof(CKROptionAnsFun0512, dAmount1) == 482, "");
static_assert(offsetof(CKROptionAnsFun0512, szText16) == 498, "");
static_assert(offsetof(CKROptionAnsFun0512, szText18) == 578, "");

// Request of 140513: the strategy list.
struct CKROptionReqFun0513 {
    char    Common[220];                // 0
    int32_t nNumber1;                   // 220
    char    szText1[32];                // 224
    char    szText2[16];                // 256
    char    szText3[40];                // 272
    // Up to offset 311 the fields have the same types and widths as in the 140509 request; this
    // number then takes the place where the leg contracts start there.
    int32_t nNumber2;                   // 312
    char    cChar1;                     // 316
};
static_assert(sizeof(CKROptionReqFun0513) == 317, "CKROptionReqFun0513 size");
static_assert(offsetof(CKROptionReqFun0513, nNumber2) == 312, "");
static_assert(offsetof(CKROptionReqFun0513, cChar1) == 316, "");

// One of the four 21-byte groups of a strategy row.
struct CKROptionComboStrategyGroup {
    // Characters 1 to 4 of the group; the fifth is behind the two amounts, so the five cannot be
    // copied as one run.
    char    cChars[4];                  // 0
    double  dAmount1;                   // 4
    double  dAmount2;                   // 12
    char    cChar5;                     // 20
};
// 4 + 8 + 8 + 1 = 21. The packing is fixed where a struct is defined: defined outside the pack
// region, this one would take 32 bytes with 8-byte alignment, and packing the enclosing row would
// not shrink it again.
static_assert(sizeof(CKROptionComboStrategyGroup) == 21, "strategy group size");

// Answer of 140513: one row per strategy.
struct CKROptionAnsFun0513 {
    char    szText1[16];                // 0
    char    szStrategyCode[40];         // 16
    char    szText2[64];                // 56
    int32_t nNumber1;                   // 120
    char    cChar1;                     // 124
    int32_t nMinLegs;                   // 125
    char    szText3[64];                // 129
    // Group i starts at 193 + 21 * i, that is at 193, 214, 235 and 256. All four take their space
    // in every row, so the row length does not depend on nMinLegs.
    CKROptionComboStrategyGroup groups[4];// 193
};
// 193 + 4 * 21 = 277; a change of the group's size shows up here as well.
static_assert(sizeof(CKROptionAnsFun0513) == 277, "CKROptionAnsFun0513 size");
static_assert(offsetof(CKROptionAnsFun0513, szStrategyCode) == 16, "");
static_assert(offsetof(CKROptionAnsFun0513, szText2) == 56, "");
static_assert(offsetof(CKROptionAnsFun0513, nMinLegs) == 125, "");
static_assert(offsetof(CKROptionAnsFun0513, groups) == 193, "");

#pragma pack(pop)
