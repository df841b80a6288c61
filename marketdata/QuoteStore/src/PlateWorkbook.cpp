// The plate workbook: a downloaded workbook written to a fixed name in the data folder and read on a
// reader thread with SheetBook (nothing in the file is ever run), its two sheets becoming the plate rows
// and plate member rows, swapped in whole after a complete read.
#include <cstdio>
#include <cstring>

#include "KrPath.h"
#include "LogSink.h"
#include "OperationFile.h"
#include "SheetBook.h"

// The reader's link to its maintainer: cut when the maintainer ends, so a reader that outlives the wait
// touches nothing of it.
struct CMaintianOperationFile::ReaderJob {
  std::mutex mx;
  CMaintianOperationFile* owner = nullptr;
  std::string path;
};

namespace {

const char* kWorkbookName = "PFPlate.xls";
const DWORD kReaderWaitMs = 5000;

std::string Gbk(const std::u16string& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(936, 0, reinterpret_cast<LPCWCH>(text.data()), int(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(936, 0, reinterpret_cast<LPCWCH>(text.data()), int(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// Rows 2 to the used range's row count, columns 1 to its column count (at most the columns a row uses).
template <size_t RowSize>
bool ReadSheet(const CKR_SheetBook& book, const char16_t* name, int usedColumns,
               void (*fill)(const std::vector<std::string>&, char*), std::vector<char>& out) {
  const CKR_Sheet* sheet = book.FindSheet(name);
  if (!sheet) return false;
  const KR_SheetRange range = sheet->UsedRange();
  const int rows = range.Empty() ? 0 : range.lastRow - range.firstRow + 1;
  const int columns = range.Empty() ? 0 : range.lastColumn - range.firstColumn + 1;
  out.clear();
  for (int r = 2; r <= rows; ++r) {
    std::vector<std::string> cols;
    for (int c = 1; c <= columns && c <= usedColumns; ++c) cols.push_back(Gbk(sheet->Text(r - 1, c - 1)));
    char row[RowSize];
    fill(cols, row);
    out.insert(out.end(), row, row + RowSize);
  }
  return true;
}

void FillPlate(const std::vector<std::string>& cols, char* row) { KR_PlateRowFromCells(cols, row); }
void FillMember(const std::vector<std::string>& cols, char* row) { KR_PlateMemberRowFromCells(cols, row); }

// Reads the workbook at path into rows apart. false (with a log line) when it cannot be read whole.
bool ReadWorkbookRows(const std::string& path, std::vector<char>& plates, std::vector<char>& members) {
  if (path.empty()) return false;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "板块文件%s无法打开(%lu)", path.c_str(), GetLastError());
    return false;
  }
  std::vector<char> bytes;
  LARGE_INTEGER size;
  bool read = GetFileSizeEx(f, &size) && size.QuadPart >= 0 && size.QuadPart <= LONGLONG(SHEETBOOK_MAX_INPUT);
  if (read) {
    bytes.resize(size_t(size.QuadPart));
    DWORD got = 0;
    read = bytes.empty() || (ReadFile(f, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got == bytes.size());
  }
  CloseHandle(f);
  if (!read) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "板块文件%s读取失败", path.c_str());
    return false;
  }
  CKR_SheetBook book;
  if (book.Open(bytes.data(), bytes.size()) != SHEETBOOK_OK) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "板块文件%s不是可读的工作簿(%d)", path.c_str(), book.Result());
    return false;
  }
  if (!ReadSheet<KR_OPF_PLATE_ROW>(book, u"sheet1", 2, &FillPlate, plates) ||
      !ReadSheet<KR_OPF_PLATE_MEMBER_ROW>(book, u"sheet2", 4, &FillMember, members)) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "板块文件%s缺少sheet1或sheet2", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string CMaintianOperationFile::WorkbookPath() {
  char folder[MAX_PATH] = {};
  QS_DataFolder(folder, sizeof folder);
  return KrPathJoin(folder, kWorkbookName);
}

bool CMaintianOperationFile::ReadPlateWorkbook(const std::string& path) {
  std::vector<char> plates, members;
  const bool whole = ReadWorkbookRows(path, plates, members);
  TakePlateRows(whole, plates, members, path);
  return whole;
}

// After a complete read the rows are swapped in, the file goes and the windows are told; otherwise the
// rows held stay and nobody is told.
void CMaintianOperationFile::TakePlateRows(bool whole, std::vector<char>& plates, std::vector<char>& members,
                                           const std::string& path) {
  if (whole) {
    {
      std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
      m_plates.swap(plates);
      m_plateMembers.swap(members);
      m_plateNotice.nItemCount[0] = int(m_plates.size() / KR_OPF_PLATE_ROW);
      m_plateNotice.nItemCount[1] = int(m_plateMembers.size() / KR_OPF_PLATE_MEMBER_ROW);
    }
    DeleteFileA(path.c_str());
    ++m_plateReads;
    NotifyOperationWindows(nullptr, 1);
    return;
  }
  ++m_plateReads;
}

DWORD WINAPI CMaintianOperationFile::PlateReaderThread(LPVOID p) {
  std::shared_ptr<ReaderJob>* held = static_cast<std::shared_ptr<ReaderJob>*>(p);
  std::shared_ptr<ReaderJob> job = *held;
  delete held;
  QS_SetPlateBusy(1);
  // The rows are read apart, without any lock of the maintainer, and handed over only while it lives.
  std::vector<char> plates, members;
  const bool whole = ReadWorkbookRows(job->path, plates, members);
  {
    std::lock_guard<std::mutex> lock(job->mx);
    if (job->owner) job->owner->TakePlateRows(whole, plates, members, job->path);
  }
  SetEvent(QS_PlateEvent());
  QS_SetPlateBusy(0);
  return 0;
}

bool CMaintianOperationFile::WaitReader(DWORD ms) {
  HANDLE h;
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    h = m_hReader;
  }
  return !h || WaitForSingleObject(h, ms) == WAIT_OBJECT_0;
}

void CMaintianOperationFile::StartPlateReader(const std::vector<char>& file) {
  if (!WaitReader(kReaderWaitMs)) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "上一个板块文件仍在读取,新板块文件未写入");
    return;
  }
  const std::string path = WorkbookPath();
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "板块文件%s无法写入(%lu),未读取", path.c_str(), GetLastError());
    return;
  }
  DWORD wrote = 0;
  const bool ok = file.empty() || (WriteFile(f, file.data(), DWORD(file.size()), &wrote, nullptr) && wrote == file.size());
  CloseHandle(f);
  if (!ok) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "板块文件%s写入不完整,未读取", path.c_str());
    DeleteFileA(path.c_str());
    return;
  }
  std::shared_ptr<ReaderJob> old;
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    old = m_reader;
  }
  if (old) {
    std::lock_guard<std::mutex> lock(old->mx);
    old->owner = nullptr;
  }
  auto job = std::make_shared<ReaderJob>();
  job->owner = this;
  job->path = path;
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  m_workbookPath = path;
  if (m_hReader) CloseHandle(m_hReader);
  m_reader = job;
  ResetEvent(QS_PlateEvent());
  m_hReader = CreateThread(nullptr, 0, &CMaintianOperationFile::PlateReaderThread,
                           new std::shared_ptr<ReaderJob>(job), 0, nullptr);
  if (!m_hReader) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "板块文件读取线程未能启动");
    return;
  }
  SetThreadPriority(m_hReader, THREAD_PRIORITY_ABOVE_NORMAL);
}

CMaintianOperationFile::~CMaintianOperationFile() {
  if (!WaitReader(kReaderWaitMs)) KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "板块文件读取线程未能及时结束");
  std::shared_ptr<ReaderJob> job;
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    job = m_reader;
    if (m_hReader) CloseHandle(m_hReader);
    m_hReader = nullptr;
  }
  if (job) {
    std::lock_guard<std::mutex> lock(job->mx);  // a reader still running finishes its rows first
    job->owner = nullptr;
  }
  QS_SetPlateBusy(0);
}
