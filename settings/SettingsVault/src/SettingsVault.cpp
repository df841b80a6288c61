// The process-wide settings table behind the getters and setters, and "TradeSet.set" on disk.
//
// One lock guards the table: getters copy under it and setters replace under it, so a worker thread
// reading while the settings window writes always gets one whole array. The file is loaded on the first
// call. A setter writes the whole file to a temporary file in the same folder and moves it over the old
// one in one step, so the file on disk is always either the old or the new one.
#include "KrAfx.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "KrFileReplace.h"
#include "KrPath.h"
#include "KrSettingsVaultHost.h"
#include "KrTradeSetCore.h"
#include "KrWindowHub.h"
#include "LogSink.h"

namespace {

const int kLogError = 6;
const int kLogInfo = 3;
// A real file is about 5 KB; anything this large is not one and is not read into memory.
const LONGLONG kMaxFileBytes = 16 * 1024 * 1024;

struct Vault {
  std::mutex lock;
  bool loaded = false;
  CKR_TradeSetTable table;
  std::string path;        // the file in use; empty when the hub gave no data folder
  bool keepAside = false;  // the file on disk was not taken: keep it as ".bad" before it is replaced
  int writes = 0;
};

Vault& TheVault() {
  static Vault v;
  return v;
}

std::string DataFilePath() {
  CString folder;
  if (KR_OnGetDataFilePath(folder) != 0 || folder.IsEmpty()) return std::string();
  return KrPathJoin((LPCSTR)folder, KR_TRADESET_FILE_NAME);
}

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  std::string s(path, n);
  size_t cut = s.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : s.substr(0, cut);
}

bool FileMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Reads the file into the table. False when it is missing, unreadable or refused; the reason is logged
// except for a missing file, and an existing file that was not taken is marked to be kept aside.
bool ReadFileInto(Vault& v) {
  HANDLE f = CreateFileA(v.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (FileMissing(error)) return false;
    v.keepAside = true;
    KR_AddLogInfo(KR_SETTINGSVAULT_LOG_MODULE, kLogError, "交易设置文件无法打开:%s 错误码:%lu", v.path.c_str(), error);
    return false;
  }
  LARGE_INTEGER size = {};
  std::vector<unsigned char> bytes;
  bool ok = GetFileSizeEx(f, &size) && size.QuadPart <= kMaxFileBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    ok = bytes.empty() ||
         (ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size());
  }
  CloseHandle(f);
  v.keepAside = true;
  if (!ok) {
    KR_AddLogInfo(KR_SETTINGSVAULT_LOG_MODULE, kLogError, "交易设置文件无法读取或过大:%s", v.path.c_str());
    return false;
  }
  KrTradeSetReadResult r = v.table.Read(bytes.data(), bytes.size());
  if (r != KR_TSREAD_OK) {
    KR_AddLogInfo(KR_SETTINGSVAULT_LOG_MODULE, kLogError, "交易设置文件不可用(%s),使用默认设置:%s",
                  KrTradeSetReadText(r), v.path.c_str());
    return false;
  }
  v.keepAside = false;
  return true;
}

void Load(Vault& v) {
  if (v.loaded) return;
  v.loaded = true;
  v.path = DataFilePath();
  if (v.path.empty())
    KR_AddLogInfo(KR_SETTINGSVAULT_LOG_MODULE, kLogError, "没有数据文件夹,交易设置无法读取和保存");
  else if (ReadFileInto(v))
    return;
  v.table.FillDefaults(ProgramFolder());
  KR_AddLogInfo(KR_SETTINGSVAULT_LOG_MODULE, kLogInfo, "使用默认交易设置");
}

// Writes the whole table. 0, or -1 with a log line when the file on disk was left as it was.
int WriteFileFrom(Vault& v) {
  if (v.path.empty()) {
    KR_AddLogInfo(KR_SETTINGSVAULT_LOG_MODULE, kLogError, "没有数据文件夹,交易设置未保存");
    return -1;
  }
  // A file this run could not read is kept aside before the first write replaces it.
  if (v.keepAside) {
    const std::string aside = v.path + ".bad";
    if (!CopyFileA(v.path.c_str(), aside.c_str(), FALSE) && !FileMissing(GetLastError())) {
      KR_AddLogInfo(KR_SETTINGSVAULT_LOG_MODULE, kLogError, "交易设置未保存(保留原文件失败):%s 错误码:%lu",
                    v.path.c_str(), GetLastError());
      return -1;
    }
    if (GetFileAttributesA(aside.c_str()) != INVALID_FILE_ATTRIBUTES)
      KR_AddLogInfo(KR_SETTINGSVAULT_LOG_MODULE, kLogInfo, "不可用的交易设置文件已保留为:%s", aside.c_str());
  }
  // The whole table replaces the file through a temporary file beside it (KrFileReplace.h).
  const std::vector<unsigned char> bytes = v.table.Write();
  if (!KrReplaceFile(v.path, bytes.data(), bytes.size())) {
    KR_AddLogInfo(KR_SETTINGSVAULT_LOG_MODULE, kLogError, "交易设置未保存(写入或替换文件失败):%s 错误码:%lu",
                  v.path.c_str(), GetLastError());
    return -1;
  }
  v.keepAside = false;
  ++v.writes;
  return 0;
}

int Get(int entry, void*& buffer, int& count, int bufferBytes) {
  Vault& v = TheVault();
  std::lock_guard<std::mutex> g(v.lock);
  Load(v);
  v.table.CopyOut(entry, buffer, count, bufferBytes);
  return 0;
}

int Set(int entry, const void* records, int count) {
  Vault& v = TheVault();
  std::lock_guard<std::mutex> g(v.lock);
  Load(v);
  if (!v.table.Replace(entry, records, count)) {
    KR_AddLogInfo(KR_SETTINGSVAULT_LOG_MODULE, kLogError, "交易设置第%d组的记录不合法(%d条),未修改", entry + 1, count);
    return -1;
  }
  return WriteFileFrom(v);
}

}  // namespace

#define KR_TRADESET_ACCESSOR_BODY(getter, setter, entry)   \
  int getter(void*& buffer, int& count, int bufferBytes) { \
    return Get(entry, buffer, count, bufferBytes);         \
  }                                                        \
  int setter(void* records, int count) {                   \
    return Set(entry, records, count);                     \
  }

KR_TRADESET_ACCESSOR_BODY(KR_GetDefaultParam, KR_SetDefaultParam, KR_TS_DEFAULTPARAM)
KR_TRADESET_ACCESSOR_BODY(KR_GetShortCut, KR_SetShortCut, KR_TS_SHORTCUT)
KR_TRADESET_ACCESSOR_BODY(KR_GetWindContTrade, KR_SetWindContTrade, KR_TS_WINDCONTTRADE)
KR_TRADESET_ACCESSOR_BODY(KR_GetShortCut_HotKeyTrd, KR_SetShortCut_HotKeyTrd, KR_TS_SHORTCUT_HOTKEYTRD)
KR_TRADESET_ACCESSOR_BODY(KR_GetParam_HotKeyTrd, KR_SetParam_HotKeyTrd, KR_TS_PARAM_HOTKEYTRD)
KR_TRADESET_ACCESSOR_BODY(KR_Get_ShortCutCode, KR_Set_ShortCutCode, KR_TS_SHORTCUTCODE)
KR_TRADESET_ACCESSOR_BODY(KR_GetParam_MonitorTrd, KR_SetParam_MonitorTrd, KR_TS_PARAM_MONITORTRD)
KR_TRADESET_ACCESSOR_BODY(KR_GetParam_ManageTrd, KR_SetParam_ManageTrd, KR_TS_PARAM_MANAGETRD)
KR_TRADESET_ACCESSOR_BODY(KR_GetParam_HotKeyStock, KR_SetParam_HotKeyStock, KR_TS_PARAM_HOTKEYSTOCK)
KR_TRADESET_ACCESSOR_BODY(KR_Get_HotKeyStock, KR_Set_HotKeyStock, KR_TS_HOTKEYSTOCK)
KR_TRADESET_ACCESSOR_BODY(KR_Get_HotKeyStock1, KR_Set_HotKeyStock1, KR_TS_HOTKEYSTOCK1)
KR_TRADESET_ACCESSOR_BODY(KR_GetQXShortKey, KR_SetQXShortKey, KR_TS_QXSHORTKEY)
KR_TRADESET_ACCESSOR_BODY(KR_GetRateParam, KR_SetRateParam, KR_TS_RATEPARAM)

int KR_GetTradeSetFilePath(char* path, int bytes) {
  Vault& v = TheVault();
  std::string p;
  {
    std::lock_guard<std::mutex> g(v.lock);
    p = v.loaded ? v.path : DataFilePath();
  }
  if (path == nullptr || bytes <= static_cast<int>(p.size())) return -1;
  memcpy(path, p.c_str(), p.size() + 1);
  return static_cast<int>(p.size());
}

int KR_GetTradeSetWriteCount() {
  Vault& v = TheVault();
  std::lock_guard<std::mutex> g(v.lock);
  return v.writes;
}

int KR_ResetTradeSet() {
  Vault& v = TheVault();
  std::lock_guard<std::mutex> g(v.lock);
  v.loaded = false;
  v.table = CKR_TradeSetTable();
  v.path.clear();
  v.keepAside = false;
  v.writes = 0;
  return 0;
}
