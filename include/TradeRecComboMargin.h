// Rows of the combination-margin order (140509) and the combination
// position query (140510). Packed wire and journal records.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Request of 140509: combine, split or convert to covered.
struct CKROptionReqFun0509 {
    // The fields of 140509 itself start right behind this 220-byte block, so a change of its
    // length would move every offset below it. The 140510 request opens with a block of the same
    // length.
    char    Common[220];                // 0
    int32_t nMarket;                    // 220
    char    szSeat[32];                 // 224
    char    szShareholderAccount[16];   // 256
    char    szStrategyCode[40];         // 272
    // Leg i, counted from 0, starts at 312 + 16 * i: the third leg has index 2 and lies at 344,
    // and the fourth ends at 375, right in front of cDirection.
    char    szLegContract[4][16];       // 312 contract codes of legs 1 to 4
    char    cDirection;                 // 376 'H' combine, 'F' split
    // A character and not a truth value: '0' is the byte 0x30, which is nonzero, so a plain test
    // of this field would be true for both settings. Compare it with '1'.
    char    cCoveredConversion;         // 377 '1' convert to covered, '0' otherwise
    // 378 is no multiple of 8, so this integer lies here only because of the byte packing. Access
    // it through the struct or copy it with memcpy; an int64_t pointer to it would be misaligned.
    int64_t llOrderQty;                 // 378
    // The constant still needs its 8 bytes on the wire: without this field cChar1 would move from
    // 394 to 386.
    int64_t llQuantity2;                // 386 the client sends 0
    char    cChar1;                     // 394 the client sends '0'
    char    cChar2;                     // 395 the client sends '0'
    // Entry i is the side of szLegContract[i]. These are the bytes 0 and 1, unlike the characters
    // '0' and '1' of cCoveredConversion, so the two kinds of field need different comparisons.
    char    cLegSide[4];                // 396 position side per leg (byte 0 / 1)
    char    szCombinationId[40];        // 400
};
// The last field starts at 400 and takes 40 bytes, so 440 also proves that there is no padding.
// The size alone would miss two fields that changed places; the offset checks below are there for
// that.
static_assert(sizeof(CKROptionReqFun0509) == 440, "CKROptionReqFun0509 size");
static_assert(offsetof(CKROptionReqFun0509, szSeat) == 224, "");
static_assert(offsetof(CKROptionReqFun0509, szStrategyCode) == 272, "");
static_assert(offsetof(CKROptionReqFun0509, szLegContract) == 312, "");
static_assert(offsetof(CKROptionReqFun0509, cDirection) == 376, "");
static_assert(offsetof(CKROptionReqFun0509, llOrderQty) == 378, "");
static_assert(offsetof(CKROptionReqFun0509, cChar1) == 394, "");
static_assert(offsetof(CKROptionReqFun0509, cLegSide) == 396, "");
static_assert(offsetof(CKROptionReqFun0509, szCombinationId) == 400, "");

// Answer of 140509.
struct CKROptionAnsFun0509 {
    // An answer row has no Common block, so its offsets count from the first byte of the row. The
    // direction is at 304 here but at 376 in the request; fields of the same name have to be
    // copied one by one, not as a block.
    int32_t nNumber1;                   // 0
    char    szErrorText[96];            // 4
    char    szText1[24];                // 100
    char    szText2[8];                 // 124
    char    szText3[16];                // 132
    char    szText4[16];                // 148
    int32_t nNumber2;                   // 164
    char    szText5[16];                // 168
    char    szText6[32];                // 184
    char    szText7[24];                // 216
    char    szText8[40];                // 240
    char    szText9[24];                // 280
    char    cDirection;                 // 304 'H' / 'F'
    char    cChar1;                     // 305
    char    cCoveredConversion;         // 306 '1' converted to covered
    int32_t nNumber3;                   // 307
    // Same shape as in the request, four texts of 16 bytes, so the whole 64-byte array can be
    // copied between the two rows although it starts at an odd offset here.
    char    szLegContract[4][16];       // 311
    int64_t llQuantity1;                // 375
    int64_t llQuantity2;                // 383
    char    cChar2;                     // 391
    char    cChar3;                     // 392
    char    cChar4;                     // 393
    int32_t nNumber4;                   // 394
    int32_t nNumber5;                   // 398
    double  dAmount1;                   // 402
    double  dAmount2;                   // 410
    char    cChar5;                     // 418
    char    cChar6;                     // 419
    char    cChar7;                     // 420
    char    cChar8;                     // 421
    int32_t nNumber6;                   // 422
    int32_t nNumber7;                   // 426
    char    szText10[16];               // 430
    char    szText11[40];               // 446
};
static_assert(sizeof(CKROptionAnsFun0509) == 486, "CKROptionAnsFun0509 size");
static_assert(offsetof(CKROptionAnsFun0509, szErrorText) == 4, "");
static_assert(offsetof(CKROptionAnsFun0509, nNumber2) == 164, "");
static_assert(offsetof(CKROptionAnsFun0509, szText9) == 280, "");
static_assert(offsetof(CKROptionAnsFun0509, cDirection) == 304, "");
static_assert(offsetof(CKROptionAnsFun0509, cCoveredConversion) == 306, "");
// Three single characters at 304 to 306 and the 4-byte nNumber3 at 307 lead to 311. Aligning
// nNumber3 would insert a byte and break this check.
static_assert(offsetof(CKROptionAnsFun0509, szLegContract) == 311, "");
static_assert(offsetof(CKROptionAnsFun0509, llQuantity1) == 375, "");
static_assert(offsetof(CKROptionAnsFun0509, nNumber4) == 394, "");
static_assert(offsetof(CKROptionAnsFun0509, dAmount1) == 402, "");
static_assert(offsetof(CKROptionAnsFun0509, cChar5) == 418, "");
static_assert(offsetof(CKROptionAnsFun0509, nNumber6) == 422, "");
static_assert(offsetof(CKROptionAnsFun0509, szText10) == 430, "");
static_assert(offsetof(CKROptionAnsFun0509, szText11) == 446, "");

// Request of 140510: combination positions.
struct CKROptionReqFun0510 {
    char    Common[220];                // 0
    int32_t nNumber1;                   // 220 the client sends 0
    int32_t nNumber2;                   // 224
    char    szText1[32];                // 228
    char    cChar1;                     // 260
    char    szText2[16];                // 261
    char    szText3[16];                // 277
    char    szText4[40];                // 293
};
static_assert(sizeof(CKROptionReqFun0510) == 333, "CKROptionReqFun0510 size");
static_assert(offsetof(CKROptionReqFun0510, cChar1) == 260, "");
static_assert(offsetof(CKROptionReqFun0510, szText2) == 261, "");
static_assert(offsetof(CKROptionReqFun0510, szText4) == 293, "");

// Answer of 140510: one row per combination position.
struct CKROptionAnsFun0510 {
    char    szText1[8];                 // 0
    char    szText2[16];                // 8
    char    szText3[16];                // 24
    int32_t nMarket;                    // 40
    char    szCode[24];                 // 44 security-code group
    char    szText4[24];                // 68
    char    szCombinationId[40];        // 92
    char    szText5[16];                // 132
    char    szStrategyCode[40];         // 148
    char    szLegContract[4][16];       // 188
    double  dMargin;                    // 252
    int32_t nDaysToAutoSplit;           // 260
    char    cChar1;                     // 264
    int64_t llPositionQty;              // 265
    char    cLegSide[4];                // 273 byte 0 / 1
    char    cChar2;                     // 277
    // Quantity i is at 278 + 8 * i and belongs to szLegContract[i] and cLegSide[i]; the fourth is
    // at 302. The array has four entries in every row, whatever number of legs a combination uses.
    int64_t llLegQty[4];                // 278
};
// Shows what the packing does: with 8-byte alignment the compiler would add 4 bytes before
// dMargin, 3 before llPositionQty and 3 before llLegQty, giving 320. In an array of these rows,
// row k therefore starts at 310 * k.
static_assert(sizeof(CKROptionAnsFun0510) == 310, "CKROptionAnsFun0510 size");
static_assert(offsetof(CKROptionAnsFun0510, szCode) == 44, "");
static_assert(offsetof(CKROptionAnsFun0510, szCombinationId) == 92, "");
static_assert(offsetof(CKROptionAnsFun0510, szStrategyCode) == 148, "");
static_assert(offsetof(CKROptionAnsFun0510, szLegContract) == 188, "");
static_assert(offsetof(CKROptionAnsFun0510, dMargin) == 252, "");
static_assert(offsetof(CKROptionAnsFun0510, nDaysToAutoSplit) == 260, "");
static_assert(offsetof(CKROptionAnsFun0510, llPositionQty) == 265, "");
static_assert(offsetof(CKROptionAnsFun0510, cLegSide) == 273, "");
static_assert(offsetof(CKROptionAnsFun0510, llLegQty) == 278, "");

#pragma pack(pop)
