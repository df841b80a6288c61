// Request head and rows of the market protocol (TickCodec). The library is a
// UTF-16 build, but every text of these records is 8-bit text, so the records
// use char and keep one layout on every compiler. Packed, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Request head of the market protocol, 41 bytes.
struct KR_struMarketReqHead {
    int32_t nHeadSize;
    int32_t nValue4;
    int32_t nFunNo;
    int32_t nRecordSize;
    int32_t nRecordCount;
    char cFlag;          // '0' when absent
    int64_t iValue21;    // unaligned
    int32_t nDate;       // yyyymmdd
    int32_t nTime;       // HHMMSSmmm
    int32_t nValue37;
};

// ---------------------------------------------------------------------------
// Request rows
// ---------------------------------------------------------------------------

// 20003, 20004, 20005, 20011.
struct KRMK_struReqTextInt {
    char szText[16];
    int32_t nValue;
};

// 21005.
struct KRMK_struReqTextIntTimes {
    char szText[16];
    int32_t nValue;
    int32_t nTime1;
    int32_t nTime2;
};

// 21006.
struct KRMK_struReqInt {
    int32_t nValue;
};

// 40002, 40003, 40004.
struct KRMK_struReqLongTextInt {
    char szText[32];
    int32_t nValue;
};

// ---------------------------------------------------------------------------
// Answer rows
// ---------------------------------------------------------------------------

// 20002, 74 bytes.
struct KRMK_struAns20002 {
    int32_t nValue0;
    int32_t nValue4;
    char szText8[16];
    char szText24[32];
    int32_t nValue56;
    int32_t nValue60;
    char cChar64;
    char cChar65;
    int64_t iValue66;
};

// 20003 and 20004, 720 bytes. nPrice (P) is the base of the relative prices.
struct KRMK_struAns20003 {
    int32_t nValue0;
    int32_t nDate;
    int32_t nTime;
    int32_t nValue12;
    char szText16[16];
    char szText32[32];
    int32_t nValue64;
    int32_t nValue68;
    uint32_t nPrice;               // P
    uint32_t arrnPrice76[4];       // relative to P
    uint32_t arrnPrice92[10];      // relative to P
    uint32_t arrnVolume132[10];
    uint32_t arrnPrice172[10];     // relative to P
    uint32_t arrnVolume212[10];
    uint32_t nValue252;
    int64_t iValue256;
    double dValue264;
    int64_t iValue272;
    int64_t iValue280;
    uint32_t nPrice288;            // relative to P
    char arrReserved292[4];
    int32_t nValue296;
    int32_t nValue300;
    uint32_t nPrice304;            // relative to P
    uint32_t nPrice308;            // relative to P
    char szText312[8];
    double arrdValue320[50];
};

// 20005 and set 2 of 21005, 128 bytes.
struct KRMK_struAns20005 {
    int32_t nDate;
    int32_t nTime;
    char szText8[16];
    char szText24[32];
    int32_t nValue56;
    int32_t nValue60;
    uint32_t nPrice;               // P
    uint32_t arrnPrice68[4];       // relative to P
    uint32_t nValue84;
    int64_t iValue88;
    double dValue96;
    int64_t iValue104;
    int64_t iValue112;
    uint32_t nPrice120;            // relative to P
    uint32_t nPrice124;            // relative to P
};

// Set 1 of 20011 and 20012, 104 bytes.
struct KRMK_struAns20011 {
    char cChar0;
    char szText1[16];
    int32_t nValue17;
    char szText21[16];
    char cChar37;
    char cChar38;
    char cChar39;
    int32_t nDate40;
    int32_t nDate44;
    int32_t nValue48;
    double arrdValue52[6];
    int32_t nValue100;
};

// Set 2 of 20011 and 20012, 61 bytes.
struct KRMK_struAns20011Set2 {
    char szText0[16];
    char szText16[24];
    int32_t nValue40;
    char cChar44;
    double dValue45;
    double dValue53;
};

// 20013.
struct KRMK_struAns20013 {
    int32_t nValue;
};

// Set 1 of 21005, 24 bytes.
struct KRMK_struAns21005 {
    char szText[16];
    int32_t nValue16;
    int32_t nValue20;
};

// 21006.
struct KRMK_struAns21006 {
    int32_t nValue0;
    int32_t nValue4;
};

// 40004, 492 bytes. iBase (Q, at 88) is the base of the relative quantities.
struct KRMK_struAns40004 {
    int32_t nDate;
    char szText4[32];
    int32_t nValue36;
    char szText40[32];
    int64_t iValue72;              // relative to Q
    int64_t iValue80;              // relative to Q
    int64_t iBase;                 // Q
    double dValue96;
    int64_t arriValue104[3];       // relative to Q
    int32_t nValue128;
    double dValue132;
    double dValue140;
    int64_t arriValue148[4];       // relative to Q
    double dValue180;
    double dValue188;
    int32_t nValue196;
    int32_t nValue200;
    int64_t arriValue204[5];       // relative to Q
    int32_t arrnValue244[5];
    int64_t arriValue264[5];       // relative to Q
    int32_t arrnValue304[5];
    int64_t iValue324;             // relative to Q
    double arrdValue332[20];
};

#pragma pack(pop)

static_assert(sizeof(KR_struMarketReqHead) == 41, "");
static_assert(offsetof(KR_struMarketReqHead, cFlag) == 20, "");
static_assert(offsetof(KR_struMarketReqHead, iValue21) == 21, "");
static_assert(offsetof(KR_struMarketReqHead, nDate) == 29, "");
static_assert(offsetof(KR_struMarketReqHead, nValue37) == 37, "");

static_assert(sizeof(KRMK_struReqTextInt) == 20, "");
static_assert(sizeof(KRMK_struReqTextIntTimes) == 28, "");
static_assert(sizeof(KRMK_struReqInt) == 4, "");
static_assert(sizeof(KRMK_struReqLongTextInt) == 36, "");

static_assert(sizeof(KRMK_struAns20002) == 74, "");
static_assert(offsetof(KRMK_struAns20002, iValue66) == 66, "");
static_assert(sizeof(KRMK_struAns20003) == 720, "");
static_assert(offsetof(KRMK_struAns20003, nPrice) == 72, "");
static_assert(offsetof(KRMK_struAns20003, arrnPrice92) == 92, "");
static_assert(offsetof(KRMK_struAns20003, arrnVolume212) == 212, "");
static_assert(offsetof(KRMK_struAns20003, iValue256) == 256, "");
static_assert(offsetof(KRMK_struAns20003, nPrice288) == 288, "");
static_assert(offsetof(KRMK_struAns20003, nValue296) == 296, "");
static_assert(offsetof(KRMK_struAns20003, szText312) == 312, "");
static_assert(offsetof(KRMK_struAns20003, arrdValue320) == 320, "");
static_assert(sizeof(KRMK_struAns20005) == 128, "");
static_assert(offsetof(KRMK_struAns20005, nPrice) == 64, "");
static_assert(offsetof(KRMK_struAns20005, iValue88) == 88, "");
static_assert(offsetof(KRMK_struAns20005, nPrice120) == 120, "");
static_assert(sizeof(KRMK_struAns20011) == 104, "");
static_assert(offsetof(KRMK_struAns20011, nValue17) == 17, "");
static_assert(offsetof(KRMK_struAns20011, cChar37) == 37, "");
static_assert(offsetof(KRMK_struAns20011, nDate40) == 40, "");
static_assert(offsetof(KRMK_struAns20011, arrdValue52) == 52, "");
static_assert(offsetof(KRMK_struAns20011, nValue100) == 100, "");
static_assert(sizeof(KRMK_struAns20011Set2) == 61, "");
static_assert(offsetof(KRMK_struAns20011Set2, dValue45) == 45, "");
static_assert(sizeof(KRMK_struAns20013) == 4, "");
static_assert(sizeof(KRMK_struAns21005) == 24, "");
static_assert(sizeof(KRMK_struAns21006) == 8, "");
static_assert(sizeof(KRMK_struAns40004) == 492, "");
static_assert(offsetof(KRMK_struAns40004, iValue72) == 72, "");
static_assert(offsetof(KRMK_struAns40004, iBase) == 88, "");
static_assert(offsetof(KRMK_struAns40004, nValue128) == 128, "");
static_assert(offsetof(KRMK_struAns40004, arriValue148) == 148, "");
static_assert(offsetof(KRMK_struAns40004, nValue196) == 196, "");
static_assert(offsetof(KRMK_struAns40004, arriValue204) == 204, "");
static_assert(offsetof(KRMK_struAns40004, arrnValue244) == 244, "");
static_assert(offsetof(KRMK_struAns40004, arriValue264) == 264, "");
static_assert(offsetof(KRMK_struAns40004, arrnValue304) == 304, "");
static_assert(offsetof(KRMK_struAns40004, iValue324) == 324, "");
static_assert(offsetof(KRMK_struAns40004, arrdValue332) == 332, "");
