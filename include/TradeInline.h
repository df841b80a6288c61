// Rows that the trade codec's body coders code themselves (no record coder of their own family), and the
// journal head of a trade-journal entry.
//
// Byte-packed, little-endian, no gaps: offsets and sizes are part of the wire and of the journal file.
// Texts are zero-terminated GBK inside their fields. Rows of the same layouts that other families define
// (the login, logout, list and fund query requests, the cancel answer, ...) are in their TradeRec*.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "TradeRecStockOrder.h"

#pragma pack(push, 1)

// ---------------------------------------------------------------------------
// Requests.

// 110104: stock function without a name. The option trade server keeps a copy of the last one sent.
struct CKRStockReqFun0104
{
    char    Common[220];         //   0
    char    szText1[32];         // 220
    char    szText2[32];         // 252
    char    szText3[32];         // 284
    char    cFlag;               // 316  the byte 1 by default (not the character '1')
};

// 110404: fund transfer of the allocation window.
struct CKRStockReqFun0404
{
    char    Common[220];         //   0
    char    cSelect1;            // 220  the byte 0 or 1
    char    cSelect2;            // 221  '0', '1' or '2'
    double  dAmount;             // 222  3 decimals, above 0
};

// 110406: query of the allocation window.
struct CKRStockReqFun0406
{
    char    Common[220];         //   0
    char    cSelect1;            // 220  the byte 0 or 1
    char    cSelect2;            // 221  '0', '1' or '2'
};

// ---------------------------------------------------------------------------
// Answers.

// 110101 / 130101 logout answer: the account's login block.
struct CKRStockAnsFun0101
{
    char    Common[220];         //   0
};

// 110102 ETF list query.
struct CKRStockAnsFun0102
{
    char    szTriple[40];        //   0  text triple
    int32_t nNumber1;            //  40
    char    szSecCode1[24];      //  44  security code
    char    szSecCode2[24];      //  68  security code
    char    szText[24];          //  92
    int32_t nNumber2;            // 116
};

// 110103 published basket query.
struct CKRStockAnsFun0103
{
    int32_t nNumber1;            //   0
    char    szText1[48];         //   4
    int32_t nNumber2;            //  52
    char    szSecCode[24];       //  56  security code
    char    szText2[24];         //  80
    int64_t llNumber;            // 104
};

// 110104 answer.
struct CKRStockAnsFun0104
{
    char    cFlag;               //   0  the byte 1 by default
    int32_t nNumber;             //   1
    char    szText[96];          //   5
};

// 110404 / 110405 fund or stock allocation between the two trading systems; also the layout of 140508.
struct CKRStockAnsFun0404
{
    int32_t nResult;             //   0  not 0: the allocation failed
    char    szResultMsg[96];     //   4  the reason of a failure
};

// 120203 securities-loan debt query.
struct CKRCreditAnsFun0203
{
    int32_t nNumber1;            //   0
    char    szText[16];          //   4
    char    szSecCode[24];       //  20  security code
    int64_t llToReturn;          //  44  quantity still to be returned
    int64_t llNumber2;           //  52
};

// 120204 margin-loan debt query.
struct CKRCreditAnsFun0204
{
    char    cCurrency;           //   0
    double  dValue1;             //   1
    double  dValue2;             //   9
};

// 120301 lendable securities query.
struct CKRCreditAnsFun0301
{
    int32_t nNumber;             //   0
    char    szSecCode[24];       //   4  security code
    char    szText[24];          //  28
    char    szTriple[40];        //  52  text triple
    int64_t llShortSellable;     //  92  quantity available for selling short
};

// 130120 futures bill query.
struct CKRFutureAnsFun0120
{
    char    szText1[8];          //   0
    char    szText2[16];         //   8
    char    szText3[16];         //  24
    int32_t nDate;               //  40  yyyymmdd
    int32_t nNumber;             //  44
    char    szBill[32768];       //  48
};

// 130121 futures bill confirmation.
struct CKRFutureAnsFun0121
{
    int32_t nDate;               //   0  yyyymmdd
};

// 140310 option withdrawable funds query.
struct CKROptionAnsFun0310
{
    char    szAccText1[8];       //   0
    char    szAccText2[16];      //   8
    char    szAccText3[16];      //  24
    char    cCode1;              //  40
    char    cCode2;              //  41
    double  dWithdrawable;       //  42  shown with two decimals
};

// 140401 option bank permission query.
struct CKROptionAnsFun0401
{
    char    szBankCode[16];      //   0  matched against the bank code of a 140400 answer row
    char    cCode;               //  16
    int32_t nDirection;          //  17  1, 2 or 3: one per entry of the direction list
    int32_t nFlags;              //  21  0x02 fund password required, 0x01 bank password required
};

// 140201 option cancel answer: the stock cancel answer's layout.
typedef CKRStockAnsFun0201 CKROptionAnsFun0201;

// 140502 option delete automatic exercise.
struct CKROptionAnsFun0502
{
    int32_t nNumber;             //   0
    char    szResultMsg[96];     //   4  not empty: the deletion failed
    char    szAgreementNo[24];   // 100
    char    szText[24];          // 124
};

// 140508 fund transfer of the bank transfer window.
struct CKROptionAnsFun0508
{
    int32_t nResult;             //   0  not 0: the transfer failed
    char    szResultMsg[96];     //   4
};

// 140511 answer.
struct CKROptionAnsFun0511
{
    int64_t llNumber1;           //   0
    int64_t llNumber2;           //   8
};

// 999997 get upgrade information.
struct CKRServiceAnsFun9997
{
    int32_t nNumber1;            //    0
    int32_t nNumber2;            //    4
    int32_t nNewestVersion;      //    8  compared with the client's own
    int32_t nNumber3;            //   12
    char    szDownloadUrl[1024]; //   16  opened when the user accepts the upgrade
    char    szText[64];          // 1040
};

// 999999 get server information: one server of the balance service's list.
struct CKRServiceAnsFun9999
{
    int32_t nServerClass;        //   0  1 trade server, 2 market-data server
    int32_t nServerKind;         //   4  10001..10004 trade kinds, 20001..20003 market kinds
    char    cCode;               //   8
    char    szAddress[128];      //   9
    int32_t nPort;               // 137
    int32_t nNumber;             // 141
};

// ---------------------------------------------------------------------------
// The journal head of a trade-journal entry (the writer's own head, in front of the request head).
struct CTradeJournalInfo
{
    int32_t nHeadSize;           //   0  own size in bytes
    int32_t nTime1;              //   4  hhmmss
    int32_t nTime2;              //   8  coded against nTime1
    int32_t nTime3;              //  12  coded against nTime2
    int32_t nTime4;              //  16  coded against nTime3
    int32_t nTime5;              //  20  coded against nTime4
    int32_t nNumber1;            //  24
    int32_t nNumber2;            //  28
    int32_t nNumber3;            //  32
    char    szText[96];          //  36
    int32_t nSetCount;           // 132  1 by default
    int32_t nRowCount[3];        // 136
    int32_t nRowSize[3];         // 148
};

#pragma pack(pop)

static_assert(sizeof(CKRStockReqFun0104) == 317, "CKRStockReqFun0104 size");
static_assert(offsetof(CKRStockReqFun0104, cFlag) == 316, "offset");
static_assert(sizeof(CKRStockReqFun0404) == 230, "CKRStockReqFun0404 size");
static_assert(offsetof(CKRStockReqFun0404, dAmount) == 222, "offset");
static_assert(sizeof(CKRStockReqFun0406) == 222, "CKRStockReqFun0406 size");
static_assert(sizeof(CKRStockAnsFun0101) == 220, "CKRStockAnsFun0101 size");
static_assert(sizeof(CKRStockAnsFun0102) == 120, "CKRStockAnsFun0102 size");
static_assert(offsetof(CKRStockAnsFun0102, szText) == 92, "offset");
static_assert(sizeof(CKRStockAnsFun0103) == 112, "CKRStockAnsFun0103 size");
static_assert(offsetof(CKRStockAnsFun0103, llNumber) == 104, "offset");
static_assert(sizeof(CKRStockAnsFun0104) == 101, "CKRStockAnsFun0104 size");
static_assert(sizeof(CKRStockAnsFun0404) == 100, "CKRStockAnsFun0404 size");
static_assert(sizeof(CKRCreditAnsFun0203) == 60, "CKRCreditAnsFun0203 size");
static_assert(offsetof(CKRCreditAnsFun0203, llToReturn) == 44, "offset");
static_assert(sizeof(CKRCreditAnsFun0204) == 17, "CKRCreditAnsFun0204 size");
static_assert(sizeof(CKRCreditAnsFun0301) == 100, "CKRCreditAnsFun0301 size");
static_assert(offsetof(CKRCreditAnsFun0301, llShortSellable) == 92, "offset");
static_assert(sizeof(CKRFutureAnsFun0120) == 32816, "CKRFutureAnsFun0120 size");
static_assert(offsetof(CKRFutureAnsFun0120, szBill) == 48, "offset");
static_assert(sizeof(CKRFutureAnsFun0121) == 4, "CKRFutureAnsFun0121 size");
static_assert(sizeof(CKROptionAnsFun0310) == 50, "CKROptionAnsFun0310 size");
static_assert(offsetof(CKROptionAnsFun0310, dWithdrawable) == 42, "offset");
static_assert(sizeof(CKROptionAnsFun0401) == 25, "CKROptionAnsFun0401 size");
static_assert(offsetof(CKROptionAnsFun0401, nFlags) == 21, "offset");
static_assert(sizeof(CKROptionAnsFun0201) == 172, "CKROptionAnsFun0201 size");
static_assert(sizeof(CKROptionAnsFun0502) == 148, "CKROptionAnsFun0502 size");
static_assert(sizeof(CKROptionAnsFun0508) == 100, "CKROptionAnsFun0508 size");
static_assert(sizeof(CKROptionAnsFun0511) == 16, "CKROptionAnsFun0511 size");
static_assert(sizeof(CKRServiceAnsFun9997) == 1104, "CKRServiceAnsFun9997 size");
static_assert(offsetof(CKRServiceAnsFun9997, szText) == 1040, "offset");
static_assert(sizeof(CKRServiceAnsFun9999) == 145, "CKRServiceAnsFun9999 size");
static_assert(offsetof(CKRServiceAnsFun9999, nPort) == 137, "offset");
static_assert(sizeof(CTradeJournalInfo) == 160, "CTradeJournalInfo size");
static_assert(offsetof(CTradeJournalInfo, szText) == 36, "offset");
static_assert(offsetof(CTradeJournalInfo, nSetCount) == 132, "offset");
static_assert(offsetof(CTradeJournalInfo, nRowSize) == 148, "offset");
