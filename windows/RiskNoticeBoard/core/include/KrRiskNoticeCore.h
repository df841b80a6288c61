// The risk alert window's rules without windows: the 190-byte alert row, the alerts built from the option
// basic information (1032), from the account's positions (140302) and from its exercise assignments
// (140308), the selection by kind, the moneyness of a long position and the remaining days to exercise.
// The window (RiskNoticeBoard) only moves records between the data layers, the list and these functions.
// Portable: tested natively and fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "FeedRows.h"
#include "KrMarketCodes.h"
#include "TradeRecOptionHistory.h"
#include "TradeRecOptionQuery.h"

#pragma pack(push, 1)
// One alert as the list shows it (the list's heads read it by offset).
struct KrRiskAlertRow {
  char szTradeCode[24];    //   0 option trade code
  char szContractNo[16];   //  24 contract number
  char szName[40];         //  40 short name (at most 24 characters)
  int32_t nCallPut;        //  80 '0' call, '1' put
  char reserved84[4];      //  84
  int32_t nDeliveryDate;   //  88 exercise delivery date yyyymmdd
  int32_t nExpireDate;     //  92 expiry date yyyymmdd
  int32_t nRemainDays;     //  96 days to the exercise date
  int32_t nSuspended;      // 100
  int32_t nNearExpiry;     // 104
  int32_t nAdjusted;       // 108
  char cListing;           // 112 'A' listed today, 'D' delisted today
  char szText[64];         // 113 alert text
  char reserved177[4];     // 177
  int32_t nPosition;       // 181 1: built from positions or assignments
  char reserved185;        // 185
  uint32_t nStrike;        // 186 1/10000 yuan
};
#pragma pack(pop)
static_assert(sizeof(KrRiskAlertRow) == 190, "the alert row");
static_assert(offsetof(KrRiskAlertRow, szContractNo) == 24 && offsetof(KrRiskAlertRow, szName) == 40, "");
static_assert(offsetof(KrRiskAlertRow, nCallPut) == 80 && offsetof(KrRiskAlertRow, nDeliveryDate) == 88, "");
static_assert(offsetof(KrRiskAlertRow, nExpireDate) == 92 && offsetof(KrRiskAlertRow, nRemainDays) == 96, "");
static_assert(offsetof(KrRiskAlertRow, nSuspended) == 100 && offsetof(KrRiskAlertRow, nNearExpiry) == 104, "");
static_assert(offsetof(KrRiskAlertRow, nAdjusted) == 108 && offsetof(KrRiskAlertRow, cListing) == 112, "");
static_assert(offsetof(KrRiskAlertRow, szText) == 113 && offsetof(KrRiskAlertRow, nPosition) == 181, "");
static_assert(offsetof(KrRiskAlertRow, nStrike) == 186, "");

// Fields of the records read here that their structures do not name.
static_assert(sizeof(KRMD_struOptionBasicInfo) == 220, "the basic information record");
static_assert(offsetof(KRMD_struOptionBasicInfo, szUnderlyingCode) == 64, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, cCallOrPut) == 93, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, nExercisePrice) == 102, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, nExerciseDate) == 114, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, nDate4) == 118, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, nExpireDate) == 122, "");
static_assert(offsetof(KRMD_struOptionBasicInfo, arrcStatus) == 212, "");
static_assert(sizeof(CKROptionAnsFun0302) == 359 && offsetof(CKROptionAnsFun0302, cPositionSide) == 230, "");
static_assert(offsetof(CKROptionAnsFun0302, szContractCode) == 60 && offsetof(CKROptionAnsFun0302, szSecCode) == 140,
              "");
static_assert(sizeof(CKRDCM_struOptionMarketCode) == 76 && sizeof(CKRDCM_struStockMarketCode) == 60 &&
                  sizeof(CKRDCM_struStockMarketData) == 324,
              "");
static_assert(offsetof(CKRDCM_struStockMarketData, nPreClose) == 72 &&
                  offsetof(CKRDCM_struStockMarketData, nLastPrice) == 88,
              "");

namespace krrisk {

// The kind messages (WM_USER + 100 .. 106) as offsets from WM_USER.
enum Kind {
  kAll = 100,
  kNearExpiry = 101,
  kAdjusted = 102,
  kSuspended = 103,
  kListed = 104,
  kDelisted = 105,
  kPositions = 106,
};

// The alert texts (GBK).
extern const char* const kTextSuspended;    // "停牌"
extern const char* const kTextNearExpiry;   // "距离到期日小于等于10"
extern const char* const kTextAdjusted;     // "最近10天内调整（除权、除息）过的合约"
extern const char* const kTextDelisted;     // "当日摘牌的期权合约"
extern const char* const kTextListed;       // "当日加挂合约"
extern const char* const kTextShortExpiry;  // "义务仓合约到期"
extern const char* const kTextLongExpiry;   // "权利仓合约到期"
extern const char* const kTextLongInMoney;  // "实值权利仓合约到期"
extern const char* const kTextAssigned;     // "义务仓合约权指派通知"

// Days from today (yyyymmdd, the local date) to date (yyyymmdd), negative for a past date. 0 for a date of 0
// or below, and for a date or a today that is not a calendar date.
int RemainDays(int date, int today);

// A row filled from a basic record (zero elsewhere; no text, no marks).
KrRiskAlertRow AlertFrom(const KRMD_struOptionBasicInfo& info, int today);

// The alerts of the basic information, record by record: suspended, within 10 days of expiry, adjusted,
// delisted today, listed today (one record may give several rows).
std::vector<KrRiskAlertRow> BuildBasicAlerts(const KRMD_struOptionBasicInfo* infos, int count, int today);

// The basic records by contract number (16 characters), each number's records in their order. Built once per
// load of the basic information.
typedef std::unordered_map<std::string, std::vector<int>> BasicIndex;
BasicIndex IndexBasics(const KRMD_struOptionBasicInfo* infos, int count);

// Whether a long position's contract is in the money against its underlying's snapshot: 1 in the money, 0
// not, -1 not known (no snapshot, or one without a price). Price: the last price, else the previous close when the last is not
// above 0. A call is in the money when its strike is below the price, a put when above.
int IsInTheMoney(const KRMD_struOptionBasicInfo& info, const CKRDCM_struStockMarketData* snapshot);

// The moneyness of a basic record as the window finds it (1 marks the long alert "实值").
typedef std::function<int(const KRMD_struOptionBasicInfo&)> MoneyFn;

// Drops every row with the position mark, keeping the order of the others.
void RemovePositionAlerts(std::vector<KrRiskAlertRow>& alerts);
// Appends the alerts of positions in contracts within 10 days of expiry: '1' short "义务仓合约到期", '0' long
// "权利仓合约到期" or "实值权利仓合约到期" when money gives 1; other kinds none. Records matched through the index.
void AddPositionAlerts(std::vector<KrRiskAlertRow>& alerts, const CKROptionAnsFun0302* positions, int count,
                       const KRMD_struOptionBasicInfo* infos, const BasicIndex& index, const MoneyFn& money,
                       int today);
// The same by scanning every basic record for every position (the reference for the index).
void AddPositionAlertsScan(std::vector<KrRiskAlertRow>& alerts, const CKROptionAnsFun0302* positions, int count,
                           const KRMD_struOptionBasicInfo* infos, int infoCount, const MoneyFn& money, int today);
// Appends "义务仓合约权指派通知" for each assignment row marked '1' at byte 230, per matching basic record.
void AddAssignmentAlerts(std::vector<KrRiskAlertRow>& alerts, const CKROptionAnsFun0308* rows, int count,
                         const KRMD_struOptionBasicInfo* infos, const BasicIndex& index, int today);
// A position pass: the position rows go, the positions' alerts come, then those of the last assignment answer
// (kept until the next answer replaces them).
void RebuildPositionAlerts(std::vector<KrRiskAlertRow>& alerts, const CKROptionAnsFun0302* positions, int count,
                           const std::vector<CKROptionAnsFun0308>& assignments, const KRMD_struOptionBasicInfo* infos,
                           const BasicIndex& index, const MoneyFn& money, int today);

// The rows of a kind (kAll .. kPositions), in order; the rows of kinds 101-105 carry that kind's text. An
// unknown kind selects nothing.
std::vector<KrRiskAlertRow> SelectKind(const std::vector<KrRiskAlertRow>& alerts, int kind);

// The underlyings to subscribe for the positions: one 60-byte record per distinct underlying code (byte 140,
// first occurrence), from the first position of it with a trade code: the code's first 8 characters, market 1
// when the option code record of that trade code is on market 6, else 0.
std::vector<CKRDCM_struStockMarketCode> UnderlyingCodes(const CKROptionAnsFun0302* positions, int count,
                                                        const CKRDCM_struOptionMarketCode* codes, int codeCount);
// The subscribed record whose first 6 characters equal the basic record's underlying's (byte 64); false when
// none.
bool FindUnderlying(const std::vector<CKRDCM_struStockMarketCode>& subscribed, const KRMD_struOptionBasicInfo& info,
                    CKRDCM_struStockMarketCode* out);

// The 140308 request row (306 bytes): the first 220 bytes of the login block and the 16 characters at byte 44
// of the first shareholder row at byte 228 (either may be null: zeros), 0 at byte 220.
std::vector<char> AssignmentRequest(const char* login220, const char* holderRow);

}  // namespace krrisk
