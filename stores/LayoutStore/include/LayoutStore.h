// LayoutStore: the saved window settings files, the managed items and the window identities.
//
// A window keeps its settings in its own small record file and reads and writes it only through
// CKR_DataSaveEx, which keeps no state: construct one on the stack for each call. Paths are full GBK paths
// that the windows build. Arrays returned by the reads are new[] arrays that belong to the caller (delete[]);
// the trend read frees the pointer it is handed, the other reads overwrite it.
//
// Reads: 0 when done, also when the file was missing and has been created empty (count and pointer are then
// left as the caller set them); -1 for an empty path, a file that can be neither opened nor created, or no
// memory (count 0). Writes: 0 when done; -1 when nothing was attempted (empty path, no records) or the file
// could not be created or written in full (that failure is reported in the log, module
// KR_LAYOUTSTORE_LOG_MODULE, with the file and the system's error code). A write replaces the file whole
// through a temporary file beside it, so a failed or interrupted write leaves the old file as it was.
//
// A read that finds a file damaged (cut short, or a head no records are read from) reports it in the log
// (module KR_LAYOUTSTORE_LOG_MODULE) with the records it dropped and keeps the file aside as "<path>.bad";
// the caller gets the whole records that could be read.
#pragma once

#include "KrAfxCore.h"
#include "KrExport.h"
#include "KrLayoutRecords.h"

#ifdef LAYOUTSTORE_BUILD
#define LAYOUTSTORE_API KR_DLL_EXPORT
#else
#define LAYOUTSTORE_API KR_DLL_IMPORT
#endif

enum { KR_LAYOUTSTORE_LOG_MODULE = 10002 };

class LAYOUTSTORE_API CKR_DataSaveEx {
 public:
  CKR_DataSaveEx() {}
  CKR_DataSaveEx(const CKR_DataSaveEx&) {}
  CKR_DataSaveEx& operator=(const CKR_DataSaveEx&) { return *this; }
  virtual ~CKR_DataSaveEx();

  int KR_GetMarketQuoteUIData(KR_MarketQuoteSaveData*& records, int& count, CString path);
  int KR_SetMarketQuoteUIData(KR_MarketQuoteSaveData* records, int count, CString path);
  int KR_GetVerifyChoiceUIData(KR_VerifyChoiceSaveData*& records, int& count, CString path);
  int KR_SetVerifyChoiceUIData(KR_VerifyChoiceSaveData* records, int count, CString path);
  int KR_GetCommonTradeUIData(KR_CommonTradeSaveData*& records, int& count, CString path);
  int KR_SetCommonTradeUIData(KR_CommonTradeSaveData* records, int count, CString path);
  int KR_GetQuicklyTradeUIData(KR_QuicklyTradeSaveData*& records, int& count, CString path);
  int KR_SetQuicklyTradeUIData(KR_QuicklyTradeSaveData* records, int count, CString path);
  int KR_GetSelectOptionUIData(KR_SelectOptionSaveData*& records, int& count, CString path);
  int KR_SetSelectOptionUIData(KR_SelectOptionSaveData* records, int count, CString path);
  // A count of 0 writes an empty list {12, 0, 48}: the user removed every own option.
  int KR_GetOneSelfOption(struOneselfOption*& records, int& count, CString path);
  int KR_SetOneSelfOption(struOneselfOption* records, int count, CString path);
  // A count of 0 writes an empty column set {12, 0, 96}.
  int KR_GetShowSetData(KRGRIDCTRL_HEAD*& heads, int& count, CString path);
  int KR_SetShowSetData(KRGRIDCTRL_HEAD* heads, int count, CString path);
  int KR_GetSelfHelpStrategyData(KR_SelfHelpStrategySaveData*& records, int& count, CString path);
  int KR_SetSelfHelpStrategyData(KR_SelfHelpStrategySaveData* records, int count, CString path);
  int KR_GetSelfHelpShowSet(KR_SelfHelpShowSet*& records, int& count, CString path);
  int KR_SetSelfHelpShowSet(KR_SelfHelpShowSet* records, int count, CString path);

  // append 0 rewrites the file with the records; otherwise they follow the stored ones and the head counts
  // them all (a missing file is created).
  int KR_SetMarketTrendUIData(KR_MarketTrendSaveData* records, int count, CString path, int append);
  // index -1: every record into a new array (the array handed in is freed), count the records. index 0 or
  // more: count the head's records; when record number index is among the first scanCount records, records
  // becomes a new single copy of it (the one handed in freed), else it is left alone.
  int KR_GetMarketTrendUIData(KR_MarketTrendSaveData*& records, int& count, CString path, int index, int scanCount);
  // Drops the first record with the same two texts as *record; count receives the head's count as read.
  // 0 when the file was rewritten with the records that stay, 1 when none stays (the file is left empty),
  // -1 on failure.
  int KR_DelMarketTrendUIData(KR_MarketTrendSaveData*& record, int& count, CString path);
};

// Managed items: texts filed under a key text, for the process. Empty keys and items are ignored.
LAYOUTSTORE_API void AddManageItem(const CString& key, const CString& item);
LAYOUTSTORE_API void RemoveManageItem(const CString& key, const CString& item);
// Replaces items by a copy of key's list; a key never added leaves items as they are.
LAYOUTSTORE_API void GetManageItem(const CString& key, CStringArray& items);
LAYOUTSTORE_API void GetManageItemSize(int& count);

// Window identities: one counter for the process. Get draws the next (-1 when none is left), Set raises the
// counter to id when id is not below it, Remove gives id back when it was the last drawn or set.
LAYOUTSTORE_API void GetWndIdentify(int& id);
LAYOUTSTORE_API void SetWndIdentify(int id);
LAYOUTSTORE_API void RemoveWndIdentify(int id);
