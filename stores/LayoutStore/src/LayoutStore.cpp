// CKR_DataSaveEx over Win32 files, and the exports of the two process-wide registries.
//
// Every operation opens its file, moves the whole file in one read or one write, and closes it; the bytes
// themselves are LayoutFileCore's. Files are opened with sharing allowed (each window keeps its own file).
#include "KrAfx.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "KrFileReplace.h"
#include "LayoutFileCore.h"
#include "LayoutRegistry.h"
#include "LayoutStore.h"
#include "LogSink.h"

namespace {

namespace lc = kr::layout;

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
const int kLogWarning = 5;
// The largest settings file read: far beyond what any window writes.
const LONGLONG kMaxFileBytes = 64 * 1024 * 1024;

enum FileRead { kRead, kCreated, kFailed };

// The library's application object starts on the first call that enters the module.
void StartModule() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
}

// The whole file into bytes. A missing file is created empty (kCreated); a file too large to be a settings
// file reads as empty.
FileRead ReadWhole(const CString& path, std::vector<unsigned char>& bytes, bool createMissing) {
  StartModule();
  bytes.clear();
  HANDLE f = CreateFileA(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    if (!createMissing || GetLastError() != ERROR_FILE_NOT_FOUND) return kFailed;
    f = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (f == INVALID_HANDLE_VALUE) return kFailed;
    CloseHandle(f);
    return kCreated;
  }
  LARGE_INTEGER size = {};
  bool ok = GetFileSizeEx(f, &size) != 0;
  if (ok && size.QuadPart > 0 && size.QuadPart <= kMaxFileBytes) {
    try {
      bytes.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      CloseHandle(f);
      return kFailed;
    }
    DWORD got = 0;
    ok = ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) != 0;
    bytes.resize(ok ? got : 0);
  }
  CloseHandle(f);
  return ok ? kRead : kFailed;
}

// Replaces the file's content by bytes (created when missing) through a temporary file, so an interrupted
// or failed write leaves the old file whole. False when the file cannot be created or the bytes were not all
// written: the log then names the file and the system's error code.
bool WriteWhole(const CString& path, const std::vector<unsigned char>& bytes) {
  StartModule();
  if (KrReplaceFile(path.GetString(), bytes.data(), bytes.size())) return true;
  const DWORD error = GetLastError();
  KR_AddLogInfo(KR_LAYOUTSTORE_LOG_MODULE, kLogWarning, "设置文件%s保存失败(错误码:%lu),原文件保持不变", path.GetString(),
                static_cast<unsigned long>(error));
  SetLastError(error);
  return false;
}

// A damaged file, before its records are used (and the file is written anew): kept aside as "<path>.bad" and
// reported with what the read dropped.
void ReportDamage(const CString& path, const std::vector<unsigned char>& bytes, const lc::Records& parsed) {
  const CString aside = path + ".bad";
  const bool kept = CopyFileA(path, aside, FALSE) != 0;
  const CString keptText = kept ? "原文件已保留为" + aside : CString("原文件未能保留");
  const int promised = lc::PromisedCount(bytes.data(), bytes.size());
  if (parsed.count <= 0 && promised <= 0)
    KR_AddLogInfo(KR_LAYOUTSTORE_LOG_MODULE, kLogWarning, "设置文件%s不完整或无法读取(%u字节,文件头损坏),其中的记录全部丢弃;%s",
                  path.GetString(), static_cast<unsigned>(bytes.size()), keptText.GetString());
  else
    KR_AddLogInfo(KR_LAYOUTSTORE_LOG_MODULE, kLogWarning, "设置文件%s不完整或无法读取(%u字节):文件头记%d条,读出%d条,丢弃%d条;%s",
                  path.GetString(), static_cast<unsigned>(bytes.size()), promised, parsed.count,
                  promised - parsed.count, keptText.GetString());
}

// The bytes of the file a read takes its records from. False when there are none to take: result is then -1
// for an empty path or a file that can be neither opened nor created, 0 for a file just created empty.
bool ReadForRecords(const CString& path, std::vector<unsigned char>& bytes, int& result) {
  result = -1;
  if (path.IsEmpty()) return false;
  switch (ReadWhole(path, bytes, true)) {
    case kCreated:
      result = 0;
      return false;
    case kFailed:
      return false;
    case kRead:
      break;
  }
  return true;
}

// A new[] array holding the parsed records; null when memory is short.
template <class T>
T* NewRecords(const lc::Records& parsed) {
  T* out = new (std::nothrow) T[parsed.count];
  if (out != nullptr) std::memcpy(static_cast<void*>(out), parsed.bytes.data(), parsed.bytes.size());
  return out;
}

template <class T>
int ReadRecords(T*& records, int& count, const CString& path) {
  std::vector<unsigned char> bytes;
  int result = 0;
  if (!ReadForRecords(path, bytes, result)) return result;
  lc::Records parsed;
  const lc::ParseResult read = lc::ParseFile(bytes.data(), bytes.size(), sizeof(T), parsed);
  if (lc::IsDamaged(bytes.data(), bytes.size(), read)) ReportDamage(path, bytes, parsed);
  if (parsed.count <= 0) {
    count = 0;
    records = nullptr;
    return 0;
  }
  T* out = NewRecords<T>(parsed);
  if (out == nullptr) {
    count = 0;
    return -1;
  }
  records = out;
  count = parsed.count;
  return 0;
}

template <class T>
int WriteRecords(const T* records, int count, const CString& path, bool emptyListAllowed) {
  if (path.IsEmpty() || count < 0 || (count == 0 && !emptyListAllowed) || (count > 0 && records == nullptr)) return -1;
  return WriteWhole(path, lc::BuildFile(records, count, sizeof(T))) ? 0 : -1;
}

lc::Registry& TheRegistry() {
  StartModule();
  static lc::Registry registry;
  return registry;
}

std::string Text(const CString& s) {
  return std::string(s.GetString(), static_cast<size_t>(s.GetLength()));
}

}  // namespace

CKR_DataSaveEx::~CKR_DataSaveEx() {}

#define KR_LAYOUT_RECORD_KIND(T, Get, Set, emptyListAllowed)       \
  int CKR_DataSaveEx::Get(T*& records, int& count, CString path) { \
    return ReadRecords(records, count, path);                      \
  }                                                                \
  int CKR_DataSaveEx::Set(T* records, int count, CString path) {   \
    return WriteRecords(records, count, path, emptyListAllowed);   \
  }

KR_LAYOUT_RECORD_KIND(KR_MarketQuoteSaveData, KR_GetMarketQuoteUIData, KR_SetMarketQuoteUIData, false)
KR_LAYOUT_RECORD_KIND(KR_VerifyChoiceSaveData, KR_GetVerifyChoiceUIData, KR_SetVerifyChoiceUIData, false)
KR_LAYOUT_RECORD_KIND(KR_CommonTradeSaveData, KR_GetCommonTradeUIData, KR_SetCommonTradeUIData, false)
KR_LAYOUT_RECORD_KIND(KR_QuicklyTradeSaveData, KR_GetQuicklyTradeUIData, KR_SetQuicklyTradeUIData, false)
KR_LAYOUT_RECORD_KIND(KR_SelectOptionSaveData, KR_GetSelectOptionUIData, KR_SetSelectOptionUIData, false)
KR_LAYOUT_RECORD_KIND(struOneselfOption, KR_GetOneSelfOption, KR_SetOneSelfOption, true)
KR_LAYOUT_RECORD_KIND(KRGRIDCTRL_HEAD, KR_GetShowSetData, KR_SetShowSetData, true)
KR_LAYOUT_RECORD_KIND(KR_SelfHelpStrategySaveData, KR_GetSelfHelpStrategyData, KR_SetSelfHelpStrategyData, false)
KR_LAYOUT_RECORD_KIND(KR_SelfHelpShowSet, KR_GetSelfHelpShowSet, KR_SetSelfHelpShowSet, false)

#undef KR_LAYOUT_RECORD_KIND

int CKR_DataSaveEx::KR_SetMarketTrendUIData(KR_MarketTrendSaveData* records, int count, CString path, int append) {
  if (count <= 0 || path.IsEmpty() || records == nullptr) return -1;
  if (append == 0) return WriteWhole(path, lc::BuildFile(records, count, sizeof(*records))) ? 0 : -1;
  std::vector<unsigned char> stored;
  if (ReadWhole(path, stored, true) == kFailed) return -1;
  // A file with something in it that is not a trend file is someone else's: left as it is.
  if (!stored.empty() && !lc::IsTrendFile(stored.data(), stored.size())) return -1;
  return WriteWhole(path, lc::TrendAppend(stored.data(), stored.size(), records, count)) ? 0 : -1;
}

int CKR_DataSaveEx::KR_GetMarketTrendUIData(KR_MarketTrendSaveData*& records, int& count, CString path, int index,
                                            int scanCount) {
  std::vector<unsigned char> bytes;
  int result = 0;
  if (!ReadForRecords(path, bytes, result)) return result;
  lc::Records parsed;
  if (lc::IsTrendFile(bytes.data(), bytes.size())) lc::ParseFile(bytes.data(), bytes.size(), sizeof(*records), parsed);
  count = parsed.count;
  if (index == -1) {
    delete[] records;
    records = nullptr;
    if (parsed.count <= 0) return 0;
    records = NewRecords<KR_MarketTrendSaveData>(parsed);
    if (records == nullptr) {
      count = 0;
      return -1;
    }
    return 0;
  }
  KR_MarketTrendSaveData found;
  if (!lc::TrendFind(bytes.data(), bytes.size(), index, scanCount, reinterpret_cast<unsigned char*>(&found))) return 0;
  KR_MarketTrendSaveData* one = new (std::nothrow) KR_MarketTrendSaveData[1];
  if (one == nullptr) return -1;
  one[0] = found;
  delete[] records;
  records = one;
  return 0;
}

int CKR_DataSaveEx::KR_DelMarketTrendUIData(KR_MarketTrendSaveData*& record, int& count, CString path) {
  if (path.IsEmpty() || record == nullptr) return -1;
  std::vector<unsigned char> bytes;
  if (ReadWhole(path, bytes, false) != kRead) return -1;
  // An empty file has no record left (1); one whose head is not a trend head is not emptied (-1).
  if (!bytes.empty() && !lc::IsTrendFile(bytes.data(), bytes.size())) return -1;
  lc::Records parsed;
  if (lc::IsTrendFile(bytes.data(), bytes.size())) lc::ParseFile(bytes.data(), bytes.size(), sizeof(*record), parsed);
  count = parsed.count;
  int kept = 0;
  bool found = false;
  std::vector<unsigned char> stay =
      lc::TrendDelete(bytes.data(), bytes.size(), reinterpret_cast<const unsigned char*>(record), kept, found);
  if (kept == 0) return WriteWhole(path, std::vector<unsigned char>()) ? 1 : -1;
  return WriteWhole(path, lc::BuildFile(stay.data(), kept, lc::kTrendRecordSize)) ? 0 : -1;
}

void AddManageItem(const CString& key, const CString& item) {
  TheRegistry().AddItem(Text(key), Text(item));
}

void RemoveManageItem(const CString& key, const CString& item) {
  TheRegistry().RemoveItem(Text(key), Text(item));
}

void GetManageItem(const CString& key, CStringArray& items) {
  std::vector<std::string> copy;
  if (!TheRegistry().GetItems(Text(key), copy)) return;
  items.RemoveAll();
  for (const std::string& s : copy) items.Add(CString(s.c_str()));
}

void GetManageItemSize(int& count) {
  count = TheRegistry().ItemCount();
}

void GetWndIdentify(int& id) {
  id = TheRegistry().NextIdentity();
}

void SetWndIdentify(int id) {
  TheRegistry().RaiseIdentity(id);
}

void RemoveWndIdentify(int id) {
  TheRegistry().GiveBackIdentity(id);
}
