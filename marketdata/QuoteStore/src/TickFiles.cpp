// Tick files on disk: <data folder>\<Option|stock|future>\<sz|sh><code>.tick, read when a code is first
// watched on a trading day and written when the library exits.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KrPath.h"
#include "LogSink.h"
#include "TickMaintian.h"
#include "ToolBox.h"

namespace {

// Loads a code's tick file into a store and writes a store back as a file. ReadTickFile checks
// length, head and date before it allocates and parses the body; WriteTickFile builds the whole
// image in memory first. Both form the path from folder, market subfolder and name, so a change of
// naming must reach both. ReadAll loops because ReadFile may deliver fewer bytes than asked, and
// it treats zero bytes as failure.
bool ReadAll(HANDLE f, char* to, DWORD n) {
  DWORD got = 0;
  while (n > 0) {
    if (!ReadFile(f, to, n, &got, nullptr) || got == 0) return false;
    to += got;
    n -= got;
  }
  return true;
}

// CreateDirectoryA makes only the last folder of a path, so the parent has to be ensured first, as
// WriteTickFile does. A plain file already holding the name gives false.
bool EnsureFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

// Falls back to the date of KRComBaseTool_GetDateMillTime when the server or its login maintainer
// is not found, or when the login holds no positive date.
int QS_TickTradingDate(int serverHandle) {
  KR_ServerRef s = QS_FindServer(serverHandle);
  CKR_MarketLogin* login = s ? dynamic_cast<CKR_MarketLogin*>(s->Maintainer(100)) : nullptr;
  const int held = login ? login->TradingDate() : 0;
  if (held > 0) return held;
  int date = 0, time = 0;
  KRComBaseTool_GetDateMillTime(&date, &time);
  return date;
}

std::string QS_TickDataFolder() {
  char folder[MAX_PATH] = {};
  QS_DataFolder(folder, sizeof folder);
  return folder;
}

int ReadTickFile(int market, const char* name, const char* folder, CKR_TickStore*& store, int date) {
  const char* sub = KR_TickFileFolder(market);
  if (!name || !name[0] || !folder || !sub) return 0;
  const std::string path = KrPathJoin(folder, sub, std::string(name) + ".tick");
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  int result = 0;
  LARGE_INTEGER size;
  KR_struTickFileHead head;
  if (GetFileSizeEx(f, &size) && size.QuadPart >= LONGLONG(sizeof head) &&
      ReadAll(f, reinterpret_cast<char*>(&head), sizeof head)) {
    const uint64_t need = KR_TickFileLength(head);
    // A longer file passes this test, and only its first need bytes are read.
    if (need == 0 || uint64_t(size.QuadPart) < need) {
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "分笔文件%s不完整或头部不对,不读", path.c_str());
    } else if (head.nDate == date && need <= 0x7fffffff) {
      // A file of another date never gets here and yields 0 without a log line. The head already
      // read is copied to the front, so the parser sees the bytes from the file's start.
      std::vector<char> bytes(static_cast<size_t>(need));
      std::memcpy(bytes.data(), &head, sizeof head);
      if (ReadAll(f, bytes.data() + sizeof head, DWORD(need - sizeof head))) {
        // A null store is replaced by a new one that the caller then owns, even if parsing found
        // no ticks; LoadFiles therefore checks Count afterwards.
        CKR_TickStore* s = store ? store : new CKR_TickStore(KR_TICK_SLOT);
        result = KR_ParseTickFile(bytes.data(), bytes.size(), market, date, *s);
        if (!store) store = s;
      }
    }
  }
  CloseHandle(f);
  return result;
}

int WriteTickFile(CKR_TickStore* store, const char* folder, int market, int date) {
  const char* sub = KR_TickFileFolder(market);
  if (!store || !folder || !sub) return 0;
  if (KR_TickFileSkipsWrite(market, store->period, store->collected)) return 0;  // the file keeps what it holds
  const std::string name = KR_TickFileName(market, store->code);
  if (name.empty()) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "代码%d的名称不能用作文件名,不写其分笔文件", store->code.nContractNo);
    return 0;
  }
  const std::string dir = KrPathJoin(folder, sub);
  if (!EnsureFolder(KrPathTrimTail(folder)) || !EnsureFolder(dir)) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "分笔文件夹%s无法创建", dir.c_str());
    return 0;
  }
  // CREATE_ALWAYS empties an existing file, so the skip rule, the name and the folders are all
  // settled and the image is built before the file is opened.
  std::vector<char> bytes;
  KR_BuildTickFile(*store, date, bytes);
  const std::string path = KrPathJoin(dir, name + ".tick");
  HANDLE f =
      CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "分笔文件%s无法写入", path.c_str());
    return 0;
  }
  DWORD wrote = 0;
  const bool ok = WriteFile(f, bytes.data(), DWORD(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  CloseHandle(f);
  if (!ok) KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "分笔文件%s写入不全", path.c_str());
  return ok ? 1 : 0;
}
