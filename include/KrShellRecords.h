// Records of the shell's .data files: the file head, remembered accounts, site entries and records,
// saved window layouts and quick windows. Packed, little-endian, sizes fixed by the files already on
// users' disks. Portable: no Windows header. No record holds a password.
#pragma once

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)

// The 20-byte head in front of every .data file's records.
struct KR_struDataFileHead {
  int32_t nHeadSize;    // 20
  int32_t nRecordSize;  // record size of the kind when the file was written
  int32_t nCount;       // records that follow
  int32_t nReserved;    // 0
  int32_t nMagic;       // KR_DATAFILE_MAGIC
};

// One remembered account (Account.data, MultiAccount.data).
struct KR_struLoginAccount {
  char szAccount[39];   // NUL-terminated
  char szBranch[39];    // branch code, NUL-terminated
  char cState;          // '0' listed, '1' removed by the user
  int32_t nAccType;     // 48, 1 or 2
  char cZero1[24];
  char cLastUsed;       // '0' the account to preselect, '1' any other
  int32_t nTradeKind;   // 10111..10114, or 0
  char cZero2[60];
};

// One server of a site list.
struct KR_struSiteEntry {
  char szAddress[20];   // dotted, at most 19 characters
  int32_t nPort;
  char cMarker;         // '0' the section's main server, '1' a backup
  int32_t nKind;        // trade 10111..10114, market 10211..10213
  char szName[20];
  char szSpare[20];
  char szSecond[20];    // the server table's second text
  char szSiteName[20];
};

// One site: a row of the site lists, of MarketSite.data and TradeSite*.data, and a speed-test answer
// row. Its first 72 bytes are the data layers' server entry.
struct KR_struSiteRecord {
  char szAddress[20];
  int32_t nPort;
  char szSiteName[20];  // also the server entry's first text
  char szSecond[20];    // the server entry's second text
  int32_t nRole;        // 0 server, 1 load balancer
  int32_t nServerType;  // 10111..10114, 10211..10213
  int32_t nDelay;       // half the measured round trip, ms
  int32_t nLoad;
  char cSpeedExtra[40];
  int32_t nGrade;       // -2 not tested, -1 connection failed, 0 time-out, 1 good, 2 fair, 3 poor
  char cGradeText[128];
};

// One saved window of a layout file.
struct KR_struWndLayout {
  int32_t nGroup;       // 10000, 20000, 30000, 40000 or 50000
  int32_t nWndId;
  int32_t nKind;
  int32_t nLeft;
  int32_t nTop;
  int32_t nWidth;
  int32_t nHeight;
  int64_t nInstance;    // the window hub's instance number of the open window
};

// One quick window (KeyWnd.data, Init_KeyWnd.data).
struct KR_struQuickWnd {
  int32_t nWndId;
  int32_t nButtonId;    // the frame's quick button, 2021..2032
  char szName[128];     // menu text, at most 127 characters
};

#pragma pack(pop)

enum : int32_t { KR_DATAFILE_HEADSIZE = 20, KR_DATAFILE_MAGIC = 20140124 };

static_assert(sizeof(KR_struDataFileHead) == 20, "file head");
static_assert(offsetof(KR_struDataFileHead, nRecordSize) == 4 && offsetof(KR_struDataFileHead, nCount) == 8 &&
                  offsetof(KR_struDataFileHead, nMagic) == 16,
              "file head offsets");
static_assert(sizeof(KR_struLoginAccount) == 172, "account record");
static_assert(offsetof(KR_struLoginAccount, cState) == 78 && offsetof(KR_struLoginAccount, nAccType) == 79 &&
                  offsetof(KR_struLoginAccount, cLastUsed) == 107 &&
                  offsetof(KR_struLoginAccount, nTradeKind) == 108,
              "account record offsets");
static_assert(sizeof(KR_struSiteEntry) == 109, "site entry");
static_assert(offsetof(KR_struSiteEntry, cMarker) == 24 && offsetof(KR_struSiteEntry, nKind) == 25 &&
                  offsetof(KR_struSiteEntry, szName) == 29 && offsetof(KR_struSiteEntry, szSecond) == 69 &&
                  offsetof(KR_struSiteEntry, szSiteName) == 89,
              "site entry offsets");
static_assert(sizeof(KR_struSiteRecord) == 252, "site record");
static_assert(offsetof(KR_struSiteRecord, nRole) == 64 && offsetof(KR_struSiteRecord, nServerType) == 68 &&
                  offsetof(KR_struSiteRecord, nDelay) == 72 && offsetof(KR_struSiteRecord, nGrade) == 120 &&
                  offsetof(KR_struSiteRecord, cGradeText) == 124,
              "site record offsets");
static_assert(sizeof(KR_struWndLayout) == 36 && offsetof(KR_struWndLayout, nInstance) == 28, "layout record");
static_assert(sizeof(KR_struQuickWnd) == 136 && offsetof(KR_struQuickWnd, szName) == 8, "quick window record");
