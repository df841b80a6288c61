// The day's orders per capital account: recorded from the order answers that pass the dispatch
// threads, completed from today's file on first use and written back when the library exits.
//
// File: <data folder>\stockdata|futuredata|optiondata\<account>.data, a 116-byte head and the rows.
#include "KrAfx.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "AccountStoreCore.h"
#include "KrFileReplace.h"
#include "KrPath.h"
#include "KrWindowHub.h"
#include "LogSink.h"
#include "ToolBox.h"

namespace {

const int kGrowRows = 50;
const long long kMaxFileBytes = 256LL << 20;  // a file beyond this is no order file of one day
const size_t kMaxAccountText = 64;
const size_t kHolderText = 16;
const int kHolderOffset = 152;  // shareholder code of an order answer row

struct OrderKind {
  int funNo;
  const char* folder;
  int rowSize;
};
const OrderKind kKinds[3] = {{110200, "stockdata", 216}, {130200, "futuredata", 218}, {140200, "optiondata", 210}};

const OrderKind* KindOf(int funNo) {
  for (const OrderKind& k : kKinds)
    if (k.funNo == funNo) return &k;
  return nullptr;
}

struct Entry {
  std::vector<char> rows;  // capacity × row size bytes
  int count = 0;
  int capacity = 0;
};

struct LocalOrders {
  LocalOrders() { InitializeCriticalSection(&cs); }
  CRITICAL_SECTION cs;  // every cache below
  std::map<std::string, Entry> caches[3];
  std::map<std::string, std::string> holders;  // shareholder code -> capital account
};

LocalOrders& Orders() {
  static LocalOrders* o = new LocalOrders();  // dispatch threads may record until the process ends
  return *o;
}

std::map<std::string, Entry>& CacheOf(const OrderKind* k) { return Orders().caches[k - kKinds]; }

std::string Text(const char* p, size_t max) { return std::string(p, strnlen(p, max)); }

int Today() {
  int date = 0;
  KRComBaseTool_GetDateMillTime(&date, nullptr);
  return date;
}

std::string DataFolder() {
  CString folder;
  if (KR_OnGetDataFilePath(folder) != 0) return std::string();
  return std::string(static_cast<LPCSTR>(folder));
}

}  // namespace

namespace {
// A cache entry made from today's file of the account (no rows when there is none).
Entry LoadEntry(const std::string& account, int funNo) {
  Entry e;
  ReadLocalOrderFile(account.c_str(), funNo, e.rows, e.count);
  e.capacity = e.count;
  return e;
}
}  // namespace

int KR_LocalOrderRowSize(int funNo) {
  const OrderKind* k = KindOf(funNo);
  return k ? k->rowSize : 0;
}

std::string KR_LocalOrderPath(int funNo, const char* account) {
  const OrderKind* k = KindOf(funNo);
  if (!k || !account) return std::string();
  const std::string name = Text(account, kMaxAccountText + 1);
  if (!KrPathIsSafeName(name, kMaxAccountText)) return std::string();
  const std::string data = DataFolder();
  if (data.empty()) return std::string();
  return KrPathJoin(data, k->folder, name + ".data");
}

int ReadLocalOrderFile(const char* account, int funNo, std::vector<char>& rows, int& count) {
  count = 0;
  const OrderKind* k = KindOf(funNo);
  if (!account || !k) return 0;
  const std::string path = KR_LocalOrderPath(funNo, account);
  if (path.empty()) {
    KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "资金账号%.64s不能用作文件名,当日委托只保存在内存中", account);
    return 0;
  }
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size;
  std::vector<char> bytes;
  DWORD got = 0;
  bool ok = GetFileSizeEx(f, &size) && size.QuadPart >= 0 && size.QuadPart <= kMaxFileBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    ok = bytes.empty() || (ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size());
  }
  CloseHandle(f);
  if (!ok) {
    KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "本地委托文件%s无法读取或过大,已忽略", path.c_str());
    return 0;
  }
  switch (KR_ParseLocalOrderFile(bytes.data(), bytes.size(), Today(), k->rowSize, rows, count)) {
    case KR_LOCALFILE_ROWS:
      return 1;
    case KR_LOCALFILE_OTHERHEAD:
      return 1;  // another head: read, without rows
    case KR_LOCALFILE_OTHERDAY:
      return 0;  // another day's orders
    default:
      KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "本地委托文件%s的头、行数或行长与文件长度不符,已忽略", path.c_str());
      return 0;
  }
}

int WriteLocalOrderFile(int count, const char* account, int funNo, const char* rows) {
  const OrderKind* k = KindOf(funNo);
  if (!account || !k) return 0;
  const std::string path = KR_LocalOrderPath(funNo, account);
  if (path.empty()) {
    KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 3, "资金账号%.64s不能用作文件名,当日委托未写入文件", account);
    return 0;
  }
  const std::vector<char> bytes = KR_BuildLocalOrderFile(Today(), count, k->rowSize, rows);
  const std::string folder = path.substr(0, path.find_last_of('\\'));
  CreateDirectoryA(folder.c_str(), nullptr);
  // The whole file is replaced (no rows of an earlier, longer file stay behind the new ones); a failed or
  // interrupted write leaves the earlier file whole.
  if (!KrReplaceFile(path, bytes.data(), bytes.size())) {
    KR_AddLogInfo(KR_LOG_ACCOUNTSTORE, 6, "本地委托文件%s无法写入(%lu),原文件未改动", path.c_str(), GetLastError());
    return 0;
  }
  return 1;
}

std::string FindAccountByHolder(const char* holder) {
  if (!holder) return std::string();
  const std::string code = Text(holder, kHolderText);
  LocalOrders& o = Orders();
  {
    CKRCriticalLock lock(o.cs);
    auto it = o.holders.find(code);
    if (it != o.holders.end()) return it->second;
  }
  CKRZIVeravServerAccountInfo* info = nullptr;
  int n = 0;
  std::string account;
  if (KR_ZIVeravGetServerAccoutInfo(info, n, 0) == 0) {
    CKRCriticalLock lock(o.cs);
    for (int i = 0; i < n; ++i) {
      for (int r = 0; r < info[i].nHolderCount && info[i].pHolderRows; ++r) {
        const char* row = info[i].pHolderRows + static_cast<size_t>(r) * 119;
        const std::string c = Text(row + 44, 16), a = Text(row + 24, 16);
        // A later row of the same code wins, in the cache as in this answer: every order of the code
        // then goes to one account.
        o.holders[c] = a;
        if (c == code) account = a;
      }
    }
  }
  for (int i = 0; i < n && info; ++i) {
    delete[] info[i].pLoginRows;
    delete[] info[i].pHolderRows;
    delete[] info[i].pItems;
  }
  delete[] info;
  return account;
}

void RecordLocalOrders(int count, int funNo, const char* rows) {
  const OrderKind* k = KindOf(funNo);
  if (!rows || count < 1 || !k) return;
  for (int i = 0; i < count; ++i) {
    const char* row = rows + static_cast<size_t>(i) * k->rowSize;
    if (KR_ReadInt32At(row, 0) != 0) continue;  // rejected orders are not the day's orders
    const std::string account = FindAccountByHolder(row + kHolderOffset);
    if (account.empty()) continue;
    LocalOrders& o = Orders();
    CKRCriticalLock lock(o.cs);
    auto& cache = CacheOf(k);
    auto it = cache.find(account);
    if (it == cache.end()) it = cache.emplace(account, LoadEntry(account, funNo)).first;  // even without rows
    Entry& e = it->second;
    if (e.count >= e.capacity) {
      e.capacity += kGrowRows;
      e.rows.resize(static_cast<size_t>(e.capacity) * k->rowSize, 0);
    }
    std::memcpy(&e.rows[static_cast<size_t>(e.count) * k->rowSize], row, k->rowSize);
    ++e.count;
  }
}

int GetLocalOrders(int funNo, const char* account, char*& buf, int& count, int bufLen) {
  if (!account) return -1;
  const OrderKind* k = KindOf(funNo);
  if (!k) return 0;
  const std::string key = Text(account, kMaxAccountText + 1);
  LocalOrders& o = Orders();
  CKRCriticalLock lock(o.cs);
  auto& cache = CacheOf(k);
  auto it = cache.find(key);
  if (it == cache.end()) {
    Entry e = LoadEntry(key, funNo);
    count = e.count;
    if (e.count > 0) it = cache.emplace(key, std::move(e)).first;
  } else {
    count = it->second.count;
  }
  if (count > 0) {
    const int bytes = count * k->rowSize;
    if (bufLen < bytes || !buf) {
      delete[] buf;
      buf = new char[bytes]();
    }
    std::memcpy(buf, it->second.rows.data(), bytes);
  }
  return 0;
}

int SaveLocalOrderFiles() {
  LocalOrders& o = Orders();
  CKRCriticalLock lock(o.cs);
  for (const OrderKind& k : kKinds)
    for (auto& e : CacheOf(&k)) WriteLocalOrderFile(e.second.count, e.first.c_str(), k.funNo, e.second.rows.data());
  return 0;
}

void KR_ResetLocalOrders() {
  LocalOrders& o = Orders();
  CKRCriticalLock lock(o.cs);
  for (auto& c : o.caches) c.clear();
  o.holders.clear();
}
