// Rows of the market-data-center protocol (service type 1000000) and its
// 205-byte answer frame head. Every record is packed and little-endian; the
// offsets are part of the protocol, so each one the codec or the market data
// layer reads is asserted below.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Answer head of the market-data-center protocol, as FeedCodec codes it and
// returns it at the start of a decompressed answer.
struct KR_struMarketAnsFrameHead {
    int32_t nHeadSize;         // 205
    int32_t nServiceType;      // 1000000
    int32_t nFunNo;
    int64_t iPackId;
    int32_t nResult;           // 0 success
    char szErrorText[128];
    int32_t nItemGroups;       // number of record sets, 1 to 5
    int32_t nItemCount[5];
    int32_t nItemSize[5];
    int32_t nDate;             // yyyymmdd
    int32_t nTime;             // HHMMSSmmm
    char cFlag;                // '0' when absent
};

// ---------------------------------------------------------------------------
// Request rows
// ---------------------------------------------------------------------------

// Function number 100.
struct KRMD_struLoginReq {
    char szLocalAddr[16];   // dotted IPv4 address, or the client tag
    char szClientTag[32];   // "KRTX"
    int32_t nReserved1;
    int32_t nReserved2;
};

// One parameter per wanted item (market, contract number, item id, file type).
struct KRMD_struReqParam {
    int32_t nParam;
};

// Set 1 of the code-list answers and of the 2200 and 3200 requests.
struct KRMD_struCodeListInfo {
    int32_t nValue1;
    int32_t nValue2;
};

// Function numbers 1200 to 1203.
struct KRMD_struTickReq {
    int32_t nContractNo;
    int32_t nFromTime;   // ticks after this time of day are wanted
    int32_t nPeriod;
};

// Function numbers 102 and 2100.
struct KRMD_struReqFun102 {
    int32_t nMarketNo;
    int32_t nValue;
    int32_t nTime;
};

// Function numbers 1300 to 1303.
struct KRMD_struRankingReq {
    int32_t nSortFieldId;
    int32_t nOrder;       // 1 not ascending, 0 ascending
    int32_t nFirstRank;   // 1-based
    int32_t nRowCount;
};

// Function number 2000.
struct KRMD_struReqFun2000 {
    char szText1[16];
    char szText2[32];
    char szText3[200];
};

// Function number 9001.
struct KRMD_struReqFun9001 {
    int32_t nValue;
    int64_t iValue;   // unaligned
};

// Set 2 of the 3102 request: one file to store.
struct KRMD_struFileReq {
    int32_t nFileFlag;       // 16 file with contents, 4 basket removed
    char szFileName[50];
    int32_t nFileSize;
    int32_t nBlockCount;     // (size + 32767) / 32768
};

// ---------------------------------------------------------------------------
// Answer rows: codes, logins, ETF lists and basic information
// ---------------------------------------------------------------------------

// Set 2 of 1010 to 1012. Only the first 85 bytes travel; the market data layer
// keeps the row as 181 bytes and the rest reads as zero.
struct KRMD_struSecurityCode {
    int32_t nContractNo;      // modulo 100: the exchange
    int32_t nIndexFlag;       // 1 for a stock index
    char szCode[16];
    char szSecurityCode[24];
    char szName[32];
    char cFlag;               // coded as a flag (presence bit alone)
    int32_t nPriceDecimals;   // unaligned
    char arrReserved[96];
};
constexpr int KRMD_SECURITYCODE_CODED_SIZE = 85;

// Function number 100.
struct KRMD_struLoginAns {
    char szText[128];
    int32_t nValue1;
    int32_t nValue2;
    int32_t nValue3;
    int32_t nDate;
    int32_t nMarketCount;      // at most 32
    int32_t arrnMarketNo[32];
};

// One int32 row (1030; set 2 of 1031; set 1 of 1300 to 1303; sets 1 and 2 of
// 1310; set 1 of 3200).
struct KRMD_struIntRow {
    int32_t nValue;
};

// Set 1 of 1031: one ETF.
struct KRMD_struETFInfo {
    char cFirst;
    char szETFCode[24];
    int32_t nValue;            // unaligned
    char szText2[16];
    char cPublishIOPV;
    char cCreationOpen;
    char cChar;
    int32_t nTradingDay;
    int32_t nPreTradingDay;
    int32_t nCreationUnit;
    double dMaxCashRatio;
    double dEstimatedCash;
    double dCashComponent;
    double dUnitNAV;
    double dNAV;
    double dUnitDividend;
    int32_t nBasketCount;
};

// Set 3 of 1031: one component of an ETF basket.
struct KRMD_struETFBasket {
    char szStockCode[24];
    char szStockName[32];
    int32_t nQuantity;
    char cSubstituteFlag;
    double dSubstituteRate;    // unaligned
    double dSubstituteCash;    // unaligned
};

// Function number 1032: basic information of one option contract.
struct KRMD_struOptionBasicInfo {
    char szOptionCode[16];
    char szTradeCode[24];
    char szContractName[24];
    char szUnderlyingCode[8];
    char szUnderlyingName[16];
    char szUnderlyingType[4];
    char cChar92;
    char cCallOrPut;
    int64_t iContractUnit;       // unaligned
    uint32_t nExercisePrice;
    int32_t nDate1;
    int32_t nDate2;
    int32_t nExerciseDate;
    int32_t nDate4;
    int32_t nExpireDate;
    char cChar126;
    int64_t iPreOpenInterest;    // unaligned
    uint32_t nRefPrice;          // unaligned
    uint32_t nChartRefPrice;
    uint32_t nValue143;
    char cChar147;
    uint32_t nHighLimitPrice;
    uint32_t nLowLimitPrice;
    double dAmount;
    int32_t nValue164;
    int32_t nValue168;
    int64_t iQuantity172;
    int64_t iLimitOrderMinQty;
    int64_t iLimitOrderMaxQty;
    int64_t iMarketOrderMinQty;
    int64_t iMarketOrderMaxQty;
    char arrcStatus[8];
};

// Set 2 of 2102: a dated copy of the basic information.
struct KRMD_struDatedBasicInfo {
    int32_t nDate;
    KRMD_struOptionBasicInfo stBasic;
    uint32_t nValue224;
};

// ---------------------------------------------------------------------------
// Answer rows: prices, ticks, rankings and statistics
// ---------------------------------------------------------------------------

// Function number 1101: stock snapshot, ten levels per side, asks first.
struct KRMD_struStockPrice {
    int32_t nContractNo;
    int32_t nTime;
    int32_t nTradePhase;
    uint32_t nRefPrice;
    uint32_t nOpenPrice;
    uint32_t nHighPrice;
    uint32_t nLowPrice;
    uint32_t nLastPrice;
    uint32_t arrnAskPrice[10];
    uint32_t arrnAskVolume[10];
    uint32_t arrnBidPrice[10];
    uint32_t arrnBidVolume[10];
    uint32_t nValue192;
    int64_t iTotalVolume;
    double dTotalAmount;
    int64_t iQuantity212;
    int64_t iQuantity220;
    uint32_t nPrice228;
    uint32_t nPrice232;
    int32_t nValue236;
    int32_t nValue240;
    uint32_t nHighLimitPrice;
    uint32_t nLowLimitPrice;
    uint32_t nValue252;
    uint32_t nValue256;
    uint32_t nValue260;
};

// Function number 1104: option snapshot, five levels per side, bids first.
// The eight status characters at 188 end in the four bytes of nStatusValue.
struct KRMD_struOptionPrice {
    int32_t nContractNo;
    int32_t nTime;
    int64_t iOpenInterest;
    int64_t iTotalVolume;
    double dTotalAmount;
    uint32_t nPreSettlePrice;
    uint32_t nOpenPrice;
    uint32_t nPrice40;
    int64_t iQuantity44;
    uint32_t nHighPrice;
    uint32_t nLowPrice;
    uint32_t nLastPrice;
    uint32_t arrnBidPrice[5];
    int64_t arriBidVolume[5];
    uint32_t arrnAskPrice[5];
    int64_t arriAskVolume[5];
    uint32_t nSettlePrice;
    char arrcStatus[4];
    int32_t nStatusValue;        // status characters 4 to 7
    int64_t iQuantity196;
    uint32_t nPrice204;
    uint32_t nPrice208;
    uint32_t nPrice212;
};

// Function number 1103: futures snapshot, five levels per side.
struct KRMD_struFuturePrice {
    int32_t nContractNo;
    int32_t nTime;
    char szText1[9];
    char szText2[31];
    uint32_t nValue48;
    uint32_t nRefPrice;
    double dAmount56;
    uint32_t arrnPrice64[4];     // the last (76) is the ladders' base
    int64_t iQuantity80;
    double dAmount88;
    double dAmount96;
    uint32_t arrnPrice104[4];
    double dAmount120;
    double dAmount128;
    uint32_t arrnLadder1[5];
    uint32_t arrnVolume1[5];
    uint32_t arrnLadder2[5];
    uint32_t arrnVolume2[5];
    uint32_t nPrice216;
};

// Function number 20: the option snapshot shape with a date.
struct KRMD_struAnsFun20 {
    int32_t nValue0;
    int32_t nDate;
    int32_t nTime;
    int64_t iQuantity12;
    int64_t iQuantity20;
    double dAmount28;
    uint32_t nRefPrice;
    uint32_t nPrice40;
    uint32_t nPrice44;
    int64_t iQuantity48;
    uint32_t arrnPrice56[3];     // the last (64) is the ladders' base
    uint32_t arrnLadder1[5];
    int64_t arriVolume1[5];
    uint32_t arrnLadder2[5];
    int64_t arriVolume2[5];
    uint32_t nPrice188;
    char arrcStatus[4];
    uint32_t nStatusValue;       // status characters 4 to 7
};

// Function numbers 1102 and 1201.
struct KRMD_struStockBrief {
    int32_t nValue0;
    int32_t nTime;
    uint32_t nRefPrice;
    uint32_t arrnPrice[4];
    int64_t iQuantity;
    double dAmount;
};

// Function number 1105: one indicator value of a contract (1/10000 units).
struct KRMD_struOptionIndex {
    int32_t nContractNo;
    int32_t nFieldId;
    int64_t iValue;
};

// Function number 1200.
struct KRMD_struStockTick {
    int32_t nContractNo;
    int32_t nTime;
    int32_t nValue8;
    uint32_t nRefPrice;
    uint32_t nOpenPrice;
    uint32_t nPrice20;
    uint32_t nPrice24;
    uint32_t nLastPrice;
    int64_t iTotalVolume;
    double dTotalAmount;
    int64_t iValue48;
    int64_t iValue56;
    uint32_t nValue64;
    uint32_t nValue68;
};

// Function number 1202.
struct KRMD_struFutureTick {
    int32_t nContractNo;
    int32_t nTime;
    uint32_t nValue8;
    uint32_t nRefPrice;
    double dValue16;
    uint32_t arrnPrice24[4];
    int64_t iValue40;
    double dValue48;
    double dValue56;
    uint32_t arrnPrice64[3];
};

// Function number 1203: one snapshot of an option's trading day.
struct KRMD_struOptionTick {
    int32_t nContractNo;
    int32_t nTime;
    int64_t iOpenInterest;
    int64_t iTotalVolume;
    double dTotalAmount;
    uint32_t nPreSettlePrice;
    uint32_t nOpenPrice;
    uint32_t nPrice40;
    int64_t iQuantity44;
    uint32_t nPrice52;
    uint32_t nPrice56;
    uint32_t nLastPrice;
    uint32_t nPrice64;
    char arrcStatus[4];
    int32_t nStatusValue;        // status characters 4 to 7
};

// Set 2 of 1300 to 1303.
struct KRMD_struRanking {
    int32_t nContractNo;
    int32_t nFieldId;
    int64_t iValue;
};

// Set 3 of 1310.
struct KRMD_struStatValue {
    int64_t iValue;
};

// Set 2 of 3200: one day of a stock's close prices.
struct KRMD_struClosePrice {
    int32_t nDate;
    uint32_t nRefPrice;
    uint32_t arrnPrice[4];
    int64_t iQuantity;
    double dAmount;
    uint32_t nValue40;
    int32_t nValue44;
};

// ---------------------------------------------------------------------------
// Answer rows: operation files and the other kinds
// ---------------------------------------------------------------------------

constexpr int KRMD_FILEBLOCK_BYTES = 32768;

// Rows of 1034 and 3100; set 1 of the 3101 answer and of the 3102 request.
struct KRMD_struFileInfo {
    int32_t nFileType;
    int64_t iVersion;   // unaligned; 0 when the client holds none
};

// Set 2 of the 3101 answer.
struct KRMD_struFileName {
    char szFileName[50];
    int32_t nFileSize;
    int32_t nBlockCount;
};

// Set 3 of the 3101 answer and of the 3102 request: one block of a file.
struct KRMD_struFileBlock {
    int32_t nBlockLen;   // bytes in use, at most 32768
    unsigned char arrBlock[KRMD_FILEBLOCK_BYTES];
};

// Set 1 of the 3102 answer.
struct KRMD_struFileVersion {
    int32_t nResult;     // 0 stored
    int64_t iValue;
    int64_t iNewVersion;
};

// Set 2 of the 3102 answer.
struct KRMD_struFileEntry {
    int32_t nValue0;
    int32_t nValue4;
    char szText8[50];
    int32_t nValue58;
    int32_t nValue62;
    char szText66[128];
};

// Function number 2.
struct KRMD_struAnsFun2 {
    int32_t nTime;
};

// Function number 2000.
struct KRMD_struAnsFun2000 {
    char szText1[128];
    char szText2[16];
    char szText3[32];
    int32_t nValue176;
    int32_t nValue180;
    int32_t arrnValue184[32];
    int32_t arrnValue312[32];
};

// Set 1 of 2101 and of 2102.
struct KRMD_struAnsFun2101 {
    int32_t nValue0;
    int32_t nDate;
    int32_t nValue8;
};

// Set 2 of 2101.
struct KRMD_struAnsFun2101Item {
    int32_t nValue0;
    int32_t nValue4;
    char szText16[16];
    char szText24[24];
    char szText32[32];
};

// Function number 2300.
struct KRMD_struAnsFun2300 {
    int32_t nValue0;
    int32_t nTime;
    char szText[128];
};

// Function number 2301.
struct KRMD_struAnsFun2301 {
    int32_t nValue0;
    int32_t nDate;
    int32_t nDate8;   // coded relative to nDate
};

#pragma pack(pop)

static_assert(sizeof(KR_struMarketAnsFrameHead) == 205, "answer frame head");
static_assert(offsetof(KR_struMarketAnsFrameHead, iPackId) == 12, "");
static_assert(offsetof(KR_struMarketAnsFrameHead, szErrorText) == 24, "");
static_assert(offsetof(KR_struMarketAnsFrameHead, nItemGroups) == 152, "");
static_assert(offsetof(KR_struMarketAnsFrameHead, nItemCount) == 156, "");
static_assert(offsetof(KR_struMarketAnsFrameHead, nItemSize) == 176, "");
static_assert(offsetof(KR_struMarketAnsFrameHead, nDate) == 196, "");
static_assert(offsetof(KR_struMarketAnsFrameHead, cFlag) == 204, "");

static_assert(sizeof(KRMD_struLoginReq) == 56, "");
static_assert(offsetof(KRMD_struLoginReq, nReserved1) == 48, "");
static_assert(sizeof(KRMD_struReqParam) == 4, "");
static_assert(sizeof(KRMD_struCodeListInfo) == 8, "");
static_assert(sizeof(KRMD_struTickReq) == 12, "");
static_assert(sizeof(KRMD_struReqFun102) == 12, "");
static_assert(sizeof(KRMD_struRankingReq) == 16, "");
static_assert(sizeof(KRMD_struReqFun2000) == 248, "");
static_assert(offsetof(KRMD_struReqFun2000, szText3) == 48, "");
static_assert(sizeof(KRMD_struReqFun9001) == 12, "");
static_assert(sizeof(KRMD_struFileReq) == 62, "");
static_assert(offsetof(KRMD_struFileReq, nFileSize) == 54, "");
static_assert(offsetof(KRMD_struFileReq, nBlockCount) == 58, "");

static_assert(sizeof(KRMD_struSecurityCode) == 181, "");
static_assert(offsetof(KRMD_struSecurityCode, szSecurityCode) == 24, "");
static_assert(offsetof(KRMD_struSecurityCode, szName) == 48, "");
static_assert(offsetof(KRMD_struSecurityCode, cFlag) == 80, "");
static_assert(offsetof(KRMD_struSecurityCode, nPriceDecimals) == 81, "");
static_assert(offsetof(KRMD_struSecurityCode, arrReserved) == KRMD_SECURITYCODE_CODED_SIZE, "");
static_assert(sizeof(KRMD_struLoginAns) == 276, "");
static_assert(offsetof(KRMD_struLoginAns, nDate) == 140, "");
static_assert(offsetof(KRMD_struLoginAns, nMarketCount) == 144, "");
static_assert(offsetof(KRMD_struLoginAns, arrnMarketNo) == 148, "");
static_assert(sizeof(KRMD_struIntRow) == 4, "");
static_assert(sizeof(KRMD_struETFInfo) == 112, "");
static_assert(offsetof(KRMD_struETFInfo, szETFCode) == 1, "");
static_assert(offsetof(KRMD_struETFInfo, nValue) == 25, "");
static_assert(offsetof(KRMD_struETFInfo, cPublishIOPV) == 45, "");
static_assert(offsetof(KRMD_struETFInfo, nTradingDay) == 48, "");
static_assert(offsetof(KRMD_struETFInfo, dMaxCashRatio) == 60, "");
static_assert(offsetof(KRMD_struETFInfo, nBasketCount) == 108, "");
static_assert(sizeof(KRMD_struETFBasket) == 77, "");
static_assert(offsetof(KRMD_struETFBasket, cSubstituteFlag) == 60, "");
static_assert(offsetof(KRMD_struETFBasket, dSubstituteRate) == 61, "");
static_assert(offsetof(KRMD_struETFBasket, dSubstituteCash) == 69, "");
static_assert(sizeof(KRMD_struOptionBasicInfo) == 220, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, szUnderlyingType) == 88, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, cCallOrPut) == 93, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, iContractUnit) == 94, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, nExercisePrice) == 102, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, nDate1) == 106, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, nExpireDate) == 122, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, iPreOpenInterest) == 127, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, nRefPrice) == 135, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, cChar147) == 147, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, dAmount) == 156, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, iLimitOrderMinQty) == 180, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, iMarketOrderMaxQty) == 204, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, arrcStatus) == 212, "");
static_assert(sizeof(KRMD_struDatedBasicInfo) == 228, "");
static_assert(offsetof(KRMD_struDatedBasicInfo, nValue224) == 224, "");

static_assert(sizeof(KRMD_struStockPrice) == 264, "");
static_assert(offsetof(KRMD_struStockPrice, arrnAskPrice) == 32, "");
static_assert(offsetof(KRMD_struStockPrice, arrnBidPrice) == 112, "");
static_assert(offsetof(KRMD_struStockPrice, nValue192) == 192, "");
static_assert(offsetof(KRMD_struStockPrice, nHighLimitPrice) == 244, "");
static_assert(sizeof(KRMD_struOptionPrice) == 216, "");
static_assert(offsetof(KRMD_struOptionPrice, nPreSettlePrice) == 32, "");
static_assert(offsetof(KRMD_struOptionPrice, iQuantity44) == 44, "");
static_assert(offsetof(KRMD_struOptionPrice, nLastPrice) == 60, "");
static_assert(offsetof(KRMD_struOptionPrice, arriBidVolume) == 84, "");
static_assert(offsetof(KRMD_struOptionPrice, arrnAskPrice) == 124, "");
static_assert(offsetof(KRMD_struOptionPrice, nSettlePrice) == 184, "");
static_assert(offsetof(KRMD_struOptionPrice, arrcStatus) == 188, "");
static_assert(offsetof(KRMD_struOptionPrice, nStatusValue) == 192, "");
static_assert(offsetof(KRMD_struOptionPrice, nPrice212) == 212, "");
static_assert(sizeof(KRMD_struFuturePrice) == 220, "");
static_assert(offsetof(KRMD_struFuturePrice, szText2) == 17, "");
static_assert(offsetof(KRMD_struFuturePrice, arrnPrice64) == 64, "");
static_assert(offsetof(KRMD_struFuturePrice, arrnPrice104) == 104, "");
static_assert(offsetof(KRMD_struFuturePrice, arrnLadder1) == 136, "");
static_assert(offsetof(KRMD_struFuturePrice, arrnLadder2) == 176, "");
static_assert(offsetof(KRMD_struFuturePrice, nPrice216) == 216, "");
static_assert(sizeof(KRMD_struAnsFun20) == 200, "");
static_assert(offsetof(KRMD_struAnsFun20, arrnPrice56) == 56, "");
static_assert(offsetof(KRMD_struAnsFun20, arrnLadder1) == 68, "");
static_assert(offsetof(KRMD_struAnsFun20, arriVolume1) == 88, "");
static_assert(offsetof(KRMD_struAnsFun20, arrnLadder2) == 128, "");
static_assert(offsetof(KRMD_struAnsFun20, nPrice188) == 188, "");
static_assert(offsetof(KRMD_struAnsFun20, nStatusValue) == 196, "");
static_assert(sizeof(KRMD_struStockBrief) == 44, "");
static_assert(offsetof(KRMD_struStockBrief, iQuantity) == 28, "");
static_assert(sizeof(KRMD_struOptionIndex) == 16, "");
static_assert(sizeof(KRMD_struStockTick) == 72, "");
static_assert(offsetof(KRMD_struStockTick, iTotalVolume) == 32, "");
static_assert(sizeof(KRMD_struFutureTick) == 76, "");
static_assert(offsetof(KRMD_struFutureTick, arrnPrice64) == 64, "");
static_assert(sizeof(KRMD_struOptionTick) == 76, "");
static_assert(offsetof(KRMD_struOptionTick, nLastPrice) == 60, "");
static_assert(offsetof(KRMD_struOptionTick, arrcStatus) == 68, "");
static_assert(offsetof(KRMD_struOptionTick, nStatusValue) == 72, "");
static_assert(sizeof(KRMD_struRanking) == 16, "");
static_assert(sizeof(KRMD_struStatValue) == 8, "");
static_assert(sizeof(KRMD_struClosePrice) == 48, "");
static_assert(offsetof(KRMD_struClosePrice, nValue44) == 44, "");

static_assert(sizeof(KRMD_struFileInfo) == 12, "");
static_assert(sizeof(KRMD_struFileName) == 58, "");
static_assert(offsetof(KRMD_struFileName, nBlockCount) == 54, "");
static_assert(sizeof(KRMD_struFileBlock) == 32772, "");
static_assert(sizeof(KRMD_struFileVersion) == 20, "");
static_assert(sizeof(KRMD_struFileEntry) == 194, "");
static_assert(offsetof(KRMD_struFileEntry, szText66) == 66, "");
static_assert(sizeof(KRMD_struAnsFun2) == 4, "");
static_assert(sizeof(KRMD_struAnsFun2000) == 440, "");
static_assert(offsetof(KRMD_struAnsFun2000, arrnValue312) == 312, "");
static_assert(sizeof(KRMD_struAnsFun2101) == 12, "");
static_assert(sizeof(KRMD_struAnsFun2101Item) == 80, "");
static_assert(sizeof(KRMD_struAnsFun2300) == 136, "");
static_assert(sizeof(KRMD_struAnsFun2301) == 12, "");
