// SettingsVault: the trade settings of the whole client. Thirteen arrays of fixed-size records, kept
// once per process and stored in "TradeSet.set" in the hub's data folder. Trade windows read them
// through the getters; the settings window writes them through the setters.
//
// The records are packed: their byte layout is also their layout in the file, so sizes and offsets
// are fixed. Ints are signed 32-bit little-endian, flags hold 0 or 1, texts are zero-terminated GBK in
// fixed arrays. A key field holds a virtual-key code; 0 or below means no key is bound ("关闭").
//
// Portable: no Windows header, so the file core builds on the host as well.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "KrExport.h"

#ifdef SETTINGSVAULT_BUILD
#define SETTINGSVAULT_API KR_DLL_EXPORT
#else
#define SETTINGSVAULT_API KR_DLL_IMPORT
#endif

// ---- pick lists: a record stores the position in its list, counted from 0 ------------------------

inline constexpr const char* KR_MarketOrderList[] = {"FAK", "FOK"};
inline constexpr const char* KR_OrderPriceList[] = {"涨停价", "卖5", "卖4", "卖3", "卖2", "卖1",   "现价",
                                                    "买1",    "买2", "买3", "买4", "买5", "跌停价"};
inline constexpr const char* KR_LadderPriceList[] = {"涨停", "跌停", "卖5", "卖4", "卖3", "卖2", "卖1",
                                                     "现价", "买1",  "买2", "买3", "买4", "买5"};
inline constexpr const char* KR_HotKeyPriceList[] = {"涨停价", "卖5", "卖4", "卖3", "卖2", "卖1",   "最新价",
                                                     "买1",    "买2", "买3", "买4", "买5", "跌停价"};
inline constexpr const char* KR_HotKeyOffsetList[] = {"上浮20单位", "上浮10单位", "上浮5单位", "上浮2单位",
                                                      "上浮1单位",  "不浮动",     "下浮1单位", "下浮2单位",
                                                      "下浮5单位",  "下浮10单位", "下浮20单位"};
inline constexpr const char* KR_RapidPriceList[] = {"涨停", "卖5", "卖4", "卖3", "卖2", "卖1", "现价",
                                                    "买1",  "买2", "买3", "买4", "买5", "跌停"};
inline constexpr const char* KR_RapidOffsetList[] = {"上浮动20单位", "上浮动10单位", "上浮动5单位", "上浮动2单位",
                                                     "上浮动1单位",  "不浮动",       "下浮动1单位", "下浮动2单位",
                                                     "下浮动5单位",  "下浮动10单位", "下浮动20单位"};

static_assert(sizeof(KR_MarketOrderList) / sizeof(char*) == 2 && sizeof(KR_OrderPriceList) / sizeof(char*) == 13 &&
                  sizeof(KR_LadderPriceList) / sizeof(char*) == 13 &&
                  sizeof(KR_HotKeyPriceList) / sizeof(char*) == 13 &&
                  sizeof(KR_HotKeyOffsetList) / sizeof(char*) == 11 &&
                  sizeof(KR_RapidPriceList) / sizeof(char*) == 13 && sizeof(KR_RapidOffsetList) / sizeof(char*) == 11,
              "pick list lengths");

// ---- codes ------------------------------------------------------------------------------------

// How a condition order of KR_struDefaultParam prices its side.
enum { KR_PRICEKIND_MARKET = 0, KR_PRICEKIND_LIMIT = 1 };

// Actions of the quick-trade ladder's short-cut keys (KR_struShortCut::action).
enum {
  KR_LADDER_BUY = 0,
  KR_LADDER_SELL = 1,
  KR_LADDER_MARKET_BUY = 2,
  KR_LADDER_MARKET_SELL = 3,
  KR_LADDER_COVERED_OPEN = 4,
  KR_LADDER_COVERED_CLOSE = 5,
  KR_LADDER_CANCEL_LATEST = 6,
  KR_LADDER_CANCEL_ALL = 7,
  KR_LADDER_CLOSE_ALL = 8,
};

// Actions of the hot-key windows (KR_struShortCutHotKeyTrd::action, KR_struHotKeyStock1::action).
enum {
  KR_HOTKEY_CANCEL_ALL = 7,
  KR_HOTKEY_BUY_AREA = 9,
  KR_HOTKEY_SELL_AREA = 10,
  KR_HOTKEY_FULL_SCREEN = 11,
  KR_HOTKEY_FOCUS_UP = 12,
  KR_HOTKEY_FOCUS_DOWN = 13,
  KR_HOTKEY_PRICE_UP = 14,
  KR_HOTKEY_PRICE_DOWN = 15,
  KR_HOTKEY_AMOUNT_UP = 16,
  KR_HOTKEY_AMOUNT_DOWN = 17,
  KR_HOTKEY_ORDER_AREA = 18,
};

// Modifier of a hot key: the virtual-key code of Shift, Ctrl or Alt, or none.
enum { KR_MODIFIER_NONE = 0, KR_MODIFIER_SHIFT = 16, KR_MODIFIER_CTRL = 17, KR_MODIFIER_ALT = 18 };

// Kinds of the risk-control records (KR_struWindContTrade::kind).
enum {
  KR_RISK_MARGIN_FLOOR = 0,       // no margin opening below this margin, yuan
  KR_RISK_SIDE_POSITION = 1,      // one-side position per underlying, contracts
  KR_RISK_SPECULATIVE = 2,        // speculative positions; switched with kind 1
  KR_RISK_BOUGHT_FUNDS = 3,       // funds in bought options, yuan
  KR_RISK_DAY_ORDERS = 4,         // orders of the day
  KR_RISK_DAY_CANCELS = 5,        // cancels of the day
  KR_RISK_SINGLE_ORDER = 6,       // contracts of one order
  KR_RISK_TOTAL_POSITION = 7,     // positions over all contracts
  KR_RISK_DEEP_OUT_OF_MONEY = 8,  // call and put thresholds in 1/100 %
  KR_RISK_NEAR_EXPIRY = 9,        // remaining trading days
};

// Order kinds of the rapid order pad (KR_struQXShortKey::orderKind).
enum {
  KR_RAPID_BUY = 1,             // "普通买入"
  KR_RAPID_SELL = 2,            // "普通卖出"
  KR_RAPID_MARGIN_BUY = 11,     // "融资买入"
  KR_RAPID_SHORT_SELL = 12,     // "融劵卖出"
  KR_RAPID_BUY_TO_RETURN = 13,  // "买劵还劵"
  KR_RAPID_SELL_TO_REPAY = 14,  // "卖劵还款"
};

// Positions of the seven fees of one exchange in KR_struRateParam.
enum {
  KR_RATE_BUY_OPEN = 0,
  KR_RATE_BUY_CLOSE = 1,
  KR_RATE_SELL_OPEN = 2,
  KR_RATE_SELL_CLOSE = 3,
  KR_RATE_COVERED_OPEN = 4,
  KR_RATE_COVERED_CLOSE = 5,
  KR_RATE_EXERCISE = 6,
  KR_RATE_COUNT = 7,
};

// ---- records ----------------------------------------------------------------------------------

#pragma pack(push, 1)

// Order defaults of the option trade windows (one record).
struct KR_struDefaultParam {
  int confirmOrder;           // confirm before an order is sent
  int confirmCancel;          // confirm before a cancel is sent
  int cancelSameBeforeOrder;  // cancel open orders of the same contract and kind before an order
  int confirmCloseAll;        // confirm before closing all positions
  int condBuyPriceKind;       // condition order, buy: KR_PRICEKIND_*
  int condBuyPriceIndex;      // market: KR_MarketOrderList; limit: KR_OrderPriceList
  int condSellPriceKind;      // condition order, sell
  int condSellPriceIndex;
  int quickAmount[4];  // quick order amounts, contracts, 0 ... 999
  char reserved[24];
  int soundOnAccept;  // play a sound when an order is accepted
  char soundAcceptFile[260];
  int soundOnFail;  // play a sound when an order fails
  char soundFailFile[260];
  int soundOnFill;  // play a sound on a fill
  char soundFillFile[260];
  int closeCoveredFirst;  // which positions close first: 0 risk, 1 covered
  int activateOnHover;    // activate the trade window when the mouse enters its trading area
  int maxOrderAmount;     // largest single order, contracts
  int autoSplit;          // split an order above maxOrderAmount
};

// A short-cut key of the quick-trade ladder.
struct KR_struShortCut {
  int action;  // KR_LADDER_*
  int key;
  char keyName[30];
  int price;  // market actions: KR_MarketOrderList; cancels: unused; else KR_LadderPriceList
  int reserved1;
  int reserved2;
};

// A risk-control limit; consumers look records up by kind.
struct KR_struWindContTrade {
  unsigned char enabled;
  int kind;  // KR_RISK_*
  int64_t value1;
  int value2;
  char reserved[8];
};

// A key binding of the option hot-key window; the stock hot-key window's bindings share the layout.
struct KR_struShortCutHotKeyTrd {
  int action;  // KR_HOTKEY_*
  int key;
  char keyName[30];  // with its modifier prefix: "Alt+", "Shift+" or "Ctrl+"
  int step;          // price or amount change per press for actions 14 ... 17
  int modifier;      // KR_MODIFIER_*
  int reserved;
};
typedef KR_struShortCutHotKeyTrd KR_struHotKeyStock1;

// Parameters of the option hot-key window (one record).
struct KR_struParamHotKeyTrd {
  int confirmOrder;
  int sellAsCoveredOpen;
  int reserved;
  int allowBothSides;
  int maxOrderAmount;  // contracts; never 0
  int autoSplit;
  int closeCoveredFirst;  // 0 risk positions first, 1 covered first
  int amountBeforePrice;  // display order
  int sameContractBothSides;
  int autoAmount;   // 0 off, 1 fixed, 2 largest tradable
  int fixedAmount;  // 0 ... 999
  int autoPrice;
  int autoPriceBase;    // KR_HotKeyPriceList
  int autoPriceOffset;  // KR_HotKeyOffsetList
  int firstFocus;       // 0 code, 1 price, 2 amount
  int repeatFocus;
};

// Parameters of the stock hot-key window (one record).
struct KR_struParamHotKeyStock {
  int confirmOrder;
  int reserved;
  int maxOrderAmount;  // shares
  int largestPercent;  // share of the largest tradable amount taken by autoAmount 2
  int autoSplit;
  int amountBeforePrice;
  int sameSecurityBothSides;
  int autoAmount;
  int fixedAmount;
  int autoPrice;
  int autoPriceBase;    // KR_HotKeyPriceList
  int autoPriceOffset;  // KR_HotKeyOffsetList
  int firstFocus;
  int repeatFocus;
};

// A common contract of the option hot-key window reached by a key; the stock hot-key window's common
// securities share the layout.
struct KR_struShortCutCode {
  int key;
  char keyName[30];  // with its modifier prefix
  char code[32];
};
typedef KR_struShortCutCode KR_struHotKeyStock;

// An order key of the rapid order pad.
struct KR_struQXShortKey {
  int priceOffset;  // KR_RapidOffsetList
  int bookPrice;    // KR_RapidPriceList
  int key;
  char keyName[30];
  int orderKind;  // KR_RAPID_*
};

// Option fees, whole yuan per contract, by KR_RATE_*.
struct KR_struRateParam {
  int shanghai[KR_RATE_COUNT];
  int shenzhen[KR_RATE_COUNT];
};

// Stored with the others, edited by no window; only size and defaults are fixed.
struct KR_struParamMonitorTrd {
  unsigned char data[57];
};
struct KR_struParamManageTrd {
  unsigned char data[57];
};

// ---- the file ---------------------------------------------------------------------------------

#define KR_TRADESET_FILE_NAME "TradeSet.set"
#define KR_TRADESET_FILE_MARK "KRDervDeskSetDataFile20130726"
enum { KR_TRADESET_HEAD_SIZE = 192, KR_TRADESET_ARRAYS = 13 };

// One head entry: how many records of which size its section holds.
struct KR_struTradeSetHead {
  int count;
  int size;
};

struct KR_struTradeSetFileHead {
  int headSize;                                   // always KR_TRADESET_HEAD_SIZE
  KR_struTradeSetHead entry[KR_TRADESET_ARRAYS];  // in head order (KrTradeSetEntry)
  char mark[84];                                  // KR_TRADESET_FILE_MARK, zero-filled
};

#pragma pack(pop)

static_assert(sizeof(KR_struDefaultParam) == 880, "KR_struDefaultParam");
static_assert(offsetof(KR_struDefaultParam, quickAmount) == 32, "KR_struDefaultParam");
static_assert(offsetof(KR_struDefaultParam, soundOnAccept) == 72, "KR_struDefaultParam");
static_assert(offsetof(KR_struDefaultParam, soundAcceptFile) == 76, "KR_struDefaultParam");
static_assert(offsetof(KR_struDefaultParam, soundFailFile) == 340, "KR_struDefaultParam");
static_assert(offsetof(KR_struDefaultParam, soundFillFile) == 604, "KR_struDefaultParam");
static_assert(offsetof(KR_struDefaultParam, closeCoveredFirst) == 864, "KR_struDefaultParam");
static_assert(offsetof(KR_struDefaultParam, autoSplit) == 876, "KR_struDefaultParam");
static_assert(sizeof(KR_struShortCut) == 50, "KR_struShortCut");
static_assert(offsetof(KR_struShortCut, keyName) == 8 && offsetof(KR_struShortCut, price) == 38, "KR_struShortCut");
static_assert(sizeof(KR_struWindContTrade) == 25, "KR_struWindContTrade");
static_assert(offsetof(KR_struWindContTrade, kind) == 1 && offsetof(KR_struWindContTrade, value1) == 5 &&
                  offsetof(KR_struWindContTrade, value2) == 13,
              "KR_struWindContTrade");
static_assert(sizeof(KR_struShortCutHotKeyTrd) == 50, "KR_struShortCutHotKeyTrd");
static_assert(offsetof(KR_struShortCutHotKeyTrd, keyName) == 8 && offsetof(KR_struShortCutHotKeyTrd, step) == 38 &&
                  offsetof(KR_struShortCutHotKeyTrd, modifier) == 42,
              "KR_struShortCutHotKeyTrd");
static_assert(sizeof(KR_struParamHotKeyTrd) == 64, "KR_struParamHotKeyTrd");
static_assert(offsetof(KR_struParamHotKeyTrd, autoPriceBase) == 48, "KR_struParamHotKeyTrd");
static_assert(sizeof(KR_struParamHotKeyStock) == 56, "KR_struParamHotKeyStock");
static_assert(offsetof(KR_struParamHotKeyStock, autoPriceBase) == 40, "KR_struParamHotKeyStock");
static_assert(sizeof(KR_struShortCutCode) == 66, "KR_struShortCutCode");
static_assert(offsetof(KR_struShortCutCode, keyName) == 4 && offsetof(KR_struShortCutCode, code) == 34,
              "KR_struShortCutCode");
static_assert(sizeof(KR_struQXShortKey) == 46, "KR_struQXShortKey");
static_assert(offsetof(KR_struQXShortKey, keyName) == 12 && offsetof(KR_struQXShortKey, orderKind) == 42,
              "KR_struQXShortKey");
static_assert(sizeof(KR_struRateParam) == 56 && offsetof(KR_struRateParam, shenzhen) == 28, "KR_struRateParam");
static_assert(sizeof(KR_struParamMonitorTrd) == 57 && sizeof(KR_struParamManageTrd) == 57, "57-byte records");
static_assert(sizeof(KR_struTradeSetHead) == 8, "KR_struTradeSetHead");
static_assert(sizeof(KR_struTradeSetFileHead) == KR_TRADESET_HEAD_SIZE, "KR_struTradeSetFileHead");
static_assert(offsetof(KR_struTradeSetFileHead, entry) == 4 && offsetof(KR_struTradeSetFileHead, mark) == 108,
              "KR_struTradeSetFileHead");

// ---- exports ----------------------------------------------------------------------------------
// Getter (buffer, count, bufferBytes): copies the array into the caller's buffer and sets count. A null
// buffer, or one smaller than count records (or given with negative bytes), is replaced by a new[] array of count + 1
// records whose last record is zero (a non-null buffer is freed with delete[] first); a large-enough buffer is reused
// and only count records of it are written. The caller frees the array with delete[]. Returns 0.
// Setter (records, count): replaces the array by a copy of count records and rewrites the file. Returns
// 0; -1 when the file could not be written (the change stays for this run), or for a count below 0 or
// above 10000 or null records with a positive count (nothing changes then).

extern "C" {
SETTINGSVAULT_API int KR_GetDefaultParam(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_SetDefaultParam(void* records, int count);
SETTINGSVAULT_API int KR_GetShortCut(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_SetShortCut(void* records, int count);
SETTINGSVAULT_API int KR_GetWindContTrade(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_SetWindContTrade(void* records, int count);
SETTINGSVAULT_API int KR_GetShortCut_HotKeyTrd(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_SetShortCut_HotKeyTrd(void* records, int count);
SETTINGSVAULT_API int KR_GetParam_HotKeyTrd(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_SetParam_HotKeyTrd(void* records, int count);
SETTINGSVAULT_API int KR_Get_ShortCutCode(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_Set_ShortCutCode(void* records, int count);
SETTINGSVAULT_API int KR_GetParam_MonitorTrd(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_SetParam_MonitorTrd(void* records, int count);
SETTINGSVAULT_API int KR_GetParam_ManageTrd(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_SetParam_ManageTrd(void* records, int count);
SETTINGSVAULT_API int KR_GetParam_HotKeyStock(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_SetParam_HotKeyStock(void* records, int count);
SETTINGSVAULT_API int KR_Get_HotKeyStock(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_Set_HotKeyStock(void* records, int count);
SETTINGSVAULT_API int KR_Get_HotKeyStock1(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_Set_HotKeyStock1(void* records, int count);
SETTINGSVAULT_API int KR_GetQXShortKey(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_SetQXShortKey(void* records, int count);
SETTINGSVAULT_API int KR_GetRateParam(void*& buffer, int& count, int bufferBytes);
SETTINGSVAULT_API int KR_SetRateParam(void* records, int count);
}

// The log module of the store's lines (KR_AddLogInfo).
#define KR_SETTINGSVAULT_LOG_MODULE 10001
