// The records of the saved window settings files: a 12-byte head, then fixed-size records of one kind.
// Every file of LayoutStore has this shape; the grid library and the column dialogs share KRGRIDCTRL_HEAD.
// Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)

struct KR_struSaveFileHead {
  int32_t nHeadSize;    // always 12
  int32_t nCount;       // records that follow
  int32_t nRecordSize;  // bytes of one record as written
};

// The quote board's selection: underlying name and expiry month (YYMM).
struct KR_MarketQuoteSaveData {
  char szUnderlying[16];
  char szMonth[5];
  char reserved[10];
  KR_MarketQuoteSaveData() { std::memset(this, 0, sizeof(*this)); }
};

// The instrument chooser's selected entry.
struct KR_VerifyChoiceSaveData {
  char szChoice[16];
  char reserved[2];
  KR_VerifyChoiceSaveData() { std::memset(this, 0, sizeof(*this)); }
};

// Kept for the file format; no window fills it.
struct KR_CommonTradeSaveData {
  char data[75];
  KR_CommonTradeSaveData() { std::memset(this, 0, sizeof(*this)); }
};

// One quick-trade ladder window.
struct KR_QuicklyTradeSaveData {
  char szContract[24];
  int32_t nCovered;
  int32_t nBilateral;
  int64_t nQuantity;
  int32_t nMarketBuyPrice;   // 0 "FOK", 1 any other choice
  int32_t nMarketSellPrice;  // the same
  int32_t nShortCut;
  KR_QuicklyTradeSaveData() { std::memset(this, 0, sizeof(*this)); }
};

// One chart of a trend window; the two texts identify the record.
struct KR_MarketTrendSaveData {
  char szName[24];
  char szCode[24];
  int32_t nPage;
  KR_MarketTrendSaveData() { std::memset(this, 0, sizeof(*this)); }
};

// The option watch list's state.
struct KR_SelectOptionSaveData {
  int32_t nLink;
  int32_t nLinkTarget;  // 2 or 4, 0 when neither
  int32_t nView;
  KR_SelectOptionSaveData() { std::memset(this, 0, sizeof(*this)); }
};

// One entry of the own option list.
struct struOneselfOption {
  char szCode[16];
  char szName[32];
  struOneselfOption() { std::memset(this, 0, sizeof(*this)); }
};

// One grid column: title, where its value sits in the row record and how it is shown.
struct KRGRIDCTRL_HEAD {
  char szTitle[64];  // GBK, NUL-terminated
  int32_t nType;     // value type code of the 31000 family
  int32_t nOffset;   // offset of the value in the row record
  int32_t nSize;     // size of the value
  int32_t nDecimals;
  int32_t nWidth;  // pixels
  int32_t nId;     // unique within a window's catalogue
  int32_t nShow;   // 1 shown
  int32_t nAlign;
  KRGRIDCTRL_HEAD() {
    std::memset(this, 0, sizeof(*this));
    nShow = 1;
  }
};

// The self-help strategy window's selection.
struct KR_SelfHelpStrategySaveData {
  char szFirst[16];
  char szSecond[5];
  KR_SelfHelpStrategySaveData() { std::memset(this, 0, sizeof(*this)); }
};

// The self-help strategy window's display settings: two column lists of up to 40 columns.
struct KR_SelfHelpShowSet {
  int32_t nNumber;  // 15 when the dialog's edit is empty
  int32_t nSetting1;
  int32_t nSetting2;
  int32_t nMarkedValue;
  KRGRIDCTRL_HEAD first[40];
  int32_t nFirstCount;
  KRGRIDCTRL_HEAD second[40];
  int32_t nSecondCount;
  // All zero, the column heads too.
  KR_SelfHelpShowSet() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

#pragma pack(pop)

static_assert(sizeof(KR_struSaveFileHead) == 12, "file head");
static_assert(offsetof(KR_struSaveFileHead, nCount) == 4 && offsetof(KR_struSaveFileHead, nRecordSize) == 8,
              "file head fields");
static_assert(sizeof(KR_MarketQuoteSaveData) == 31, "quote board record");
static_assert(offsetof(KR_MarketQuoteSaveData, szMonth) == 16, "quote board month");
static_assert(sizeof(KR_VerifyChoiceSaveData) == 18, "chooser record");
static_assert(sizeof(KR_CommonTradeSaveData) == 75, "trade window record");
static_assert(sizeof(KR_QuicklyTradeSaveData) == 52, "quick-trade record");
static_assert(offsetof(KR_QuicklyTradeSaveData, nCovered) == 24 &&
                  offsetof(KR_QuicklyTradeSaveData, nBilateral) == 28 &&
                  offsetof(KR_QuicklyTradeSaveData, nQuantity) == 32 &&
                  offsetof(KR_QuicklyTradeSaveData, nMarketBuyPrice) == 40 &&
                  offsetof(KR_QuicklyTradeSaveData, nMarketSellPrice) == 44 &&
                  offsetof(KR_QuicklyTradeSaveData, nShortCut) == 48,
              "quick-trade fields");
static_assert(sizeof(KR_MarketTrendSaveData) == 52, "trend record");
static_assert(offsetof(KR_MarketTrendSaveData, szCode) == 24 && offsetof(KR_MarketTrendSaveData, nPage) == 48,
              "trend fields");
static_assert(sizeof(KR_SelectOptionSaveData) == 12, "watch list record");
static_assert(sizeof(struOneselfOption) == 48 && offsetof(struOneselfOption, szName) == 16, "own option");
static_assert(sizeof(KRGRIDCTRL_HEAD) == 96, "grid column");
static_assert(offsetof(KRGRIDCTRL_HEAD, nType) == 64 && offsetof(KRGRIDCTRL_HEAD, nOffset) == 68 &&
                  offsetof(KRGRIDCTRL_HEAD, nSize) == 72 && offsetof(KRGRIDCTRL_HEAD, nDecimals) == 76 &&
                  offsetof(KRGRIDCTRL_HEAD, nWidth) == 80 && offsetof(KRGRIDCTRL_HEAD, nId) == 84 &&
                  offsetof(KRGRIDCTRL_HEAD, nShow) == 88 && offsetof(KRGRIDCTRL_HEAD, nAlign) == 92,
              "grid column fields");
static_assert(sizeof(KR_SelfHelpStrategySaveData) == 21, "strategy record");
static_assert(sizeof(KR_SelfHelpShowSet) == 7704, "strategy display settings");
static_assert(offsetof(KR_SelfHelpShowSet, first) == 16 && offsetof(KR_SelfHelpShowSet, nFirstCount) == 3856 &&
                  offsetof(KR_SelfHelpShowSet, second) == 3860 && offsetof(KR_SelfHelpShowSet, nSecondCount) == 7700,
              "strategy display settings fields");
