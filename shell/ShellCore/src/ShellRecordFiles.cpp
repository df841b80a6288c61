// Readers and writers of the .data record files: one lock per kind in this module, the quick-window
// copy of the list last written in this process.
#include "KrShellFiles.h"

#include "KrFileReplace.h"
#include "LogSink.h"

#include <string.h>

#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

const int kShellLogWarning = 5;

// KINDS is the count that sizes the lock array, so a new kind goes before it.
enum Kind { LAYOUT, QUICK, ACCOUNT, MARKETSITE, TRADESITE, KINDS };

// The lock belongs to the kind, not the path: two layout files wait for each other, a layout and
// an account file do not. The static array is built on first use, which C++ makes thread-safe.
std::mutex& KindLock(Kind k) {
  static std::mutex locks[KINDS];
  return locks[k];
}

// The quick-window list last written in this process, and the file it was written to.
struct QuickCopy {
  // Stays false until a first quick-window write succeeds; before that, reads go to the file.
  bool valid = false;
  std::string path;
  std::vector<KR_struQuickWnd> list;
};
// WriteKind and ReadKind touch the copy only while they hold the QUICK lock; it has no lock of its
// own.
QuickCopy& Quick() {
  static QuickCopy copy;
  return copy;
}

// The bytes replace the file through a temporary file beside it (KrFileReplace.h). A write that fails is
// reported in the shell's log with the system's error code; the file stays as it was.
int WriteImage(const std::vector<uint8_t>& bytes, LPCSTR path) {
  if (KrReplaceFile(path, bytes.data(), bytes.size())) return KR_DATAFILE_OK;
  // Taken before the log call can change it, then restored for the caller.
  const DWORD error = ::GetLastError();
  KR_AddLogInfo(KR_SHELL_LOG_MODULE, kShellLogWarning, "文件%s保存失败(错误码:%lu),原文件保持不变", path,
                static_cast<unsigned long>(error));
  ::SetLastError(error);
  return KR_DATAFILE_NOFILE;
}

// Writes a list under its kind's lock. A negative count writes nothing and still returns
// KR_DATAFILE_OK, while a null list writes a file with a head and no records, replacing what was
// there.
template <typename T>
int WriteKind(Kind kind, int count, const T* records, LPCSTR path) {
  std::lock_guard<std::mutex> lock(KindLock(kind));
  if (count < 0) return KR_DATAFILE_OK;
  if (path == nullptr || *path == 0) {
    KR_AddLogInfo(KR_SHELL_LOG_MODULE, kShellLogWarning, "文件未保存:没有文件路径");
    return KR_DATAFILE_NOPATH;
  }
  try {
    if (records == nullptr) count = 0;
    int rc = WriteImage(KrDataFileBuild(count, records, sizeof(T)), path);
    // The copy follows the file: it changes only after the replacement succeeded, so a failed
    // write leaves the earlier copy in use. The casts are there because this branch is compiled
    // for each T, though it runs only for quick-window records.
    if (rc == KR_DATAFILE_OK && kind == QUICK) {
      QuickCopy& q = Quick();
      q.list.assign(reinterpret_cast<const KR_struQuickWnd*>(records),
                    reinterpret_cast<const KR_struQuickWnd*>(records) + count);
      q.path = path;
      q.valid = true;
    }
    return rc;
  } catch (...) {
    return KR_DATAFILE_BROKEN;
  }
}

// A damaged file is kept aside as "<path>.bad" (a later write replaces the file) and reported in the
// shell's log with what the reader dropped.
void ReportDamage(LPCSTR path, const KrDataFileDamage& d, uint64_t fileSize) {
  const std::string aside = std::string(path) + ".bad";
  // FALSE lets the copy overwrite an earlier ".bad" file, so only the latest damaged state is
  // kept.
  const bool kept = ::CopyFileA(path, aside.c_str(), FALSE) != FALSE;
  const std::string keptText = kept ? "原文件已保留为" + aside : "原文件未能保留";
  // With a broken head the check fills in no counts, so there are none to report.
  if (d.headBroken) {
    KR_AddLogInfo(KR_SHELL_LOG_MODULE, kShellLogWarning, "文件%s不完整或无法读取(%I64u字节,文件头损坏),其中的记录全部丢弃;%s",
                  path, fileSize, keptText.c_str());
    return;
  }
  // The cut record is reported apart from the dropped ones: 5 promised, 2 whole and 1 partial give
  // 5 - 2 - 1 = 2 dropped.
  KR_AddLogInfo(KR_SHELL_LOG_MODULE, kShellLogWarning,
                "文件%s不完整(%I64u字节):文件头记%d条,完整读出%d条,丢弃%d条%s;%s", path, fileSize, d.promised, d.whole,
                d.promised - d.whole - (d.partial ? 1 : 0), d.partial ? ",另有1条被截断(缺少的字节按0读出)" : "",
                keptText.c_str());
}

// Reads in two steps: the head first, then as many bytes as it justifies. Damage is reported but
// does not by itself fail the read: a file cut in its records still gives KR_DATAFILE_OK with
// those it holds.
int ReadImage(LPCSTR path, int32_t kindSize, std::vector<uint8_t>& records, int32_t& count) {
  HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return KR_DATAFILE_NOFILE;
  LARGE_INTEGER size;
  // An unknown size counts as 0, which caps the wanted bytes so that nothing after the head is
  // loaded.
  if (!::GetFileSizeEx(h, &size)) size.QuadPart = 0;
  std::vector<uint8_t> bytes(sizeof(KR_struDataFileHead));
  DWORD got = 0;
  if (!::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
  size_t want = KrDataFileBytesWanted(bytes.data(), got, static_cast<uint64_t>(size.QuadPart), kindSize);
  if (want > got) {
    bytes.resize(want);
    size_t at = got;
    while (at < want) {
      // ReadFile takes a 32-bit length, so a large body is read in pieces of at most 256 MB.
      DWORD chunk = want - at > 0x10000000 ? 0x10000000 : static_cast<DWORD>(want - at);
      DWORD n = 0;
      if (!::ReadFile(h, bytes.data() + at, chunk, &n, nullptr) || n == 0) break;
      at += n;
    }
    // Drops the part that was not read; left in, its zeros would pass for stored records.
    bytes.resize(at);
  } else {
    bytes.resize(got);
  }
  ::CloseHandle(h);
  const KrDataFileDamage damage = KrDataFileCheck(bytes.data(), bytes.size(), kindSize);
  if (damage.damaged) ReportDamage(path, damage, static_cast<uint64_t>(size.QuadPart));
  return KrDataFileParse(bytes.data(), bytes.size(), kindSize, records, count);
}

// On success list is a new[] array the caller owns, or null when count is 0. A previous array in
// list is not freed. Without a path or a file, list and count stay as they were; the other
// failures set them to null and 0.
template <typename T>
int ReadKind(Kind kind, T*& list, int& count, LPCSTR path) {
  std::lock_guard<std::mutex> lock(KindLock(kind));
  if (kind == QUICK && path != nullptr) {
    QuickCopy& q = Quick();
    // A path that matches apart from case is served from memory, even if the file has changed on
    // disk since. Another spelling of the same path reads the file.
    if (q.valid && lstrcmpiA(q.path.c_str(), path) == 0) {
      count = static_cast<int>(q.list.size());
      list = nullptr;
      if (count > 0) {
        T* copy = new (std::nothrow) T[count];
        if (copy == nullptr) {
          count = 0;
          return KR_DATAFILE_BROKEN;
        }
        memcpy(copy, q.list.data(), count * sizeof(T));
        list = copy;
      }
      return KR_DATAFILE_OK;
    }
  }
  if (path == nullptr || *path == 0) return KR_DATAFILE_NOPATH;
  try {
    std::vector<uint8_t> records;
    int32_t n = 0;
    int rc = ReadImage(path, sizeof(T), records, n);
    if (rc == KR_DATAFILE_NOFILE) return rc;
    count = n;
    list = nullptr;
    if (rc != KR_DATAFILE_OK) {
      count = 0;
      return rc;
    }
    if (n > 0) {
      list = new T[n];
      // The parser has widened the records to sizeof(T), so the byte count is exactly n *
      // sizeof(T).
      memcpy(list, records.data(), records.size());
    }
    return KR_DATAFILE_OK;
  } catch (...) {
    count = 0;
    list = nullptr;
    return KR_DATAFILE_BROKEN;
  }
}

}  // namespace

// In these pairs the reader and the writer must name the same kind, or they would not exclude each
// other. The record type sets the size stored in the head.
int WriteLayoutFile(int count, const KR_struWndLayout* records, LPCSTR path) { return WriteKind(LAYOUT, count, records, path); }
int ReadLayoutFile(KR_struWndLayout*& list, int& count, LPCSTR path) { return ReadKind(LAYOUT, list, count, path); }
int WriteQuickWndFile(int count, const KR_struQuickWnd* records, LPCSTR path) { return WriteKind(QUICK, count, records, path); }
int ReadQuickWndFile(KR_struQuickWnd*& list, int& count, LPCSTR path) { return ReadKind(QUICK, list, count, path); }
int WriteAccountFile(int count, const KR_struLoginAccount* records, LPCSTR path) { return WriteKind(ACCOUNT, count, records, path); }
int ReadAccountFile(KR_struLoginAccount*& list, int& count, LPCSTR path) { return ReadKind(ACCOUNT, list, count, path); }
// Market and trade sites share a record type but not a kind, so their files are locked separately.
int WriteMarketSiteFile(int count, const KR_struSiteRecord* records, LPCSTR path) { return WriteKind(MARKETSITE, count, records, path); }
int ReadMarketSiteFile(KR_struSiteRecord*& list, int& count, LPCSTR path) { return ReadKind(MARKETSITE, list, count, path); }
int WriteTradeSiteFile(int count, const KR_struSiteRecord* records, LPCSTR path) { return WriteKind(TRADESITE, count, records, path); }
int ReadTradeSiteFile(KR_struSiteRecord*& list, int& count, LPCSTR path) { return ReadKind(TRADESITE, list, count, path); }
