// CKR_DataSaveEx over real files under Wine (GBK paths), the library's start, and the registries through the
// exports.
#include "KrAfxCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "KrTempFiles.h"
#include "LayoutFileImage.h"
#include "LayoutStore.h"
#include "LogSink.h"

using namespace layout_test;

namespace {

using krtest::TempFolder;
// Drives CKR_DataSaveEx and the exported registry functions against real files. A test puts chosen
// bytes into a temporary folder with Spit or lets a setter write them, then checks the return
// code, the caller's pointer and count, and the file's bytes as Slurp reads them. Expected bytes
// come from the LayoutFileImage helpers, not from the library. Record arrays handed back by a read
// belong to the test, which frees them with delete[]. Tests that watch the log share g_layoutLog,
// which has to be set before the hook goes in and cleared once the former hook is back.
constexpr auto Slurp = &krtest::Slurp<Bytes>;

// Binary mode keeps Windows from turning 0x0A bytes into line ends, and trunc drops the rest of a
// longer old file. The temporary stream closes at the end of the statement, so the bytes are
// written out before the library opens the file.
void Spit(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// True for folders as well as files, which the missing-folder check relies on.
bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Pointer-to-member types let one RoundTrip serve every kind with this signature. The getter takes
// the pointer and count by reference because it replaces both.
template <class T>
using Getter = int (CKR_DataSaveEx::*)(T*&, int&, CString);
template <class T>
using Setter = int (CKR_DataSaveEx::*)(T*, int, CString);

// Writes n patterned records of one kind, checks the file's bytes, reads them back.
template <class T>
void RoundTrip(const char* name, Getter<T> get, Setter<T> set, const std::string& dir) {
  for (int n : {1, 3}) {
    SCOPED_TRACE(std::string(name) + " x" + std::to_string(n));
    const std::string path = dir + "\\" + name + std::to_string(n) + ".data";
    Bytes body = Body(n, sizeof(T));
    T* records = new T[n];
    // The records are filled as raw bytes, so no field can be forgotten. The cast to void* tells
    // the compiler that overwriting objects that have constructors is intended.
    std::memcpy(static_cast<void*>(records), body.data(), body.size());
    CKR_DataSaveEx store;
    ASSERT_EQ(0, (store.*set)(records, n, CString(path.c_str())));
    delete[] records;
    EXPECT_EQ(Slurp(path), Join(Head(12, n, sizeof(T)), body));
    // Null and -1 are values a successful read cannot leave behind here, so both outputs are
    // proved to be set.
    T* back = nullptr;
    int count = -1;
    ASSERT_EQ(0, (store.*get)(back, count, CString(path.c_str())));
    // An ASSERT, since the memcmp below reads n whole records from back and must not run on a
    // shorter or null array.
    ASSERT_EQ(count, n);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(0, std::memcmp(back, body.data(), body.size()));
    delete[] back;
  }
}

}  // namespace

TEST(LayoutStoreFile, StartingTheLibraryInstallsTheCrashFilter) {
  // Finds the library only if the process has already loaded it; it does not load it.
  HMODULE self = GetModuleHandleA("LayoutStore.dll");
  ASSERT_NE(nullptr, self);
  int id = 0;
  GetManageItemSize(id);  // the first call into the library starts it
  // Setting a filter returns the one before it, so the current filter is read by swapping in null
  // and is put back at once. Otherwise the rest of the process would run without it.
  LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
  SetUnhandledExceptionFilter(current);
  HMODULE owner = nullptr;
  // The filter's address is looked up to find the module containing its code. The reference count
  // stays unchanged, so there is no handle to free.
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCSTR>(current), &owner));
  EXPECT_EQ(self, owner) << "the process's filter is the one LayoutStore installed";
}

TEST(LayoutStoreFile, EveryKindRoundTripsUnderAGbkFolder) {
  const std::string dir = TempFolder("窗口设置");
  CKR_DataSaveEx s;
  RoundTrip<KR_MarketQuoteSaveData>("行情", &CKR_DataSaveEx::KR_GetMarketQuoteUIData,
                                    &CKR_DataSaveEx::KR_SetMarketQuoteUIData, dir);
  RoundTrip<KR_VerifyChoiceSaveData>("verify", &CKR_DataSaveEx::KR_GetVerifyChoiceUIData,
                                     &CKR_DataSaveEx::KR_SetVerifyChoiceUIData, dir);
  RoundTrip<KR_CommonTradeSaveData>("common", &CKR_DataSaveEx::KR_GetCommonTradeUIData,
                                    &CKR_DataSaveEx::KR_SetCommonTradeUIData, dir);
  RoundTrip<KR_QuicklyTradeSaveData>("极速", &CKR_DataSaveEx::KR_GetQuicklyTradeUIData,
                                     &CKR_DataSaveEx::KR_SetQuicklyTradeUIData, dir);
  RoundTrip<KR_SelectOptionSaveData>("select", &CKR_DataSaveEx::KR_GetSelectOptionUIData,
                                     &CKR_DataSaveEx::KR_SetSelectOptionUIData, dir);
  RoundTrip<struOneselfOption>("自选", &CKR_DataSaveEx::KR_GetOneSelfOption, &CKR_DataSaveEx::KR_SetOneSelfOption, dir);
  RoundTrip<KRGRIDCTRL_HEAD>("showset", &CKR_DataSaveEx::KR_GetShowSetData, &CKR_DataSaveEx::KR_SetShowSetData, dir);
  RoundTrip<KR_SelfHelpStrategySaveData>("strategy", &CKR_DataSaveEx::KR_GetSelfHelpStrategyData,
                                         &CKR_DataSaveEx::KR_SetSelfHelpStrategyData, dir);
  RoundTrip<KR_SelfHelpShowSet>("strategyshow", &CKR_DataSaveEx::KR_GetSelfHelpShowSet,
                                &CKR_DataSaveEx::KR_SetSelfHelpShowSet, dir);

  // Trend records, rewritten and read back whole.
  const std::string trend = dir + "\\走势.data";
  // Trend records do not go through RoundTrip because their getter and setter take extra
  // arguments: an index and a scan limit for the read, a merge flag for the write.
  Bytes body = Join(Trend("50ETF", "510050", 1), Trend("300ETF", "510300", 2));
  KR_MarketTrendSaveData two[2];
  std::memcpy(static_cast<void*>(two), body.data(), body.size());
  // The final 0 rewrites the file; 1 would add the records to those already there.
  ASSERT_EQ(0, s.KR_SetMarketTrendUIData(two, 2, CString(trend.c_str()), 0));
  EXPECT_EQ(Slurp(trend), Join(Head(12, 2, 52), body));
  KR_MarketTrendSaveData* back = new KR_MarketTrendSaveData[1];  // handed in: the read frees it
  int count = 0;
  // Index -1 asks for all records. The array handed in has room for one, and two come back, so the
  // read allocates a new array instead of filling the old one.
  ASSERT_EQ(0, s.KR_GetMarketTrendUIData(back, count, CString(trend.c_str()), -1, 16));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(0, std::memcmp(back, body.data(), body.size()));
  delete[] back;
}

TEST(LayoutStoreFile, MissingEmptyAndShortFiles) {
  const std::string dir = TempFolder("kr-layout-read");
  CKR_DataSaveEx s;
  // A missing file is created empty; the caller's pointer and count stay as they were.
  const std::string missing = dir + "\\HQUIData.data";
  DeleteFileA(missing.c_str());
  KR_MarketQuoteSaveData mine;
  KR_MarketQuoteSaveData* records = &mine;
  int count = 7;
  // A missing file is not an error for a read: the result is 0, and only the file created shows
  // that it was missing.
  EXPECT_EQ(0, s.KR_GetMarketQuoteUIData(records, count, CString(missing.c_str())));
  EXPECT_EQ(records, &mine);
  EXPECT_EQ(count, 7);
  ASSERT_TRUE(Exists(missing));
  EXPECT_TRUE(Slurp(missing).empty());
  // Read again: no records.
  EXPECT_EQ(0, s.KR_GetMarketQuoteUIData(records, count, CString(missing.c_str())));
  // The pointer handed in was &mine, an object on the stack, so this read has to replace it
  // without freeing it, unlike the trend read.
  EXPECT_EQ(records, nullptr);
  EXPECT_EQ(count, 0);

  // Records written 20 bytes long load with bytes 20 to 30 zero.
  const std::string shorter = dir + "\\short.data";
  Spit(shorter, Join(Head(12, 2, 20), Body(2, 20)));
  ASSERT_EQ(0, s.KR_GetMarketQuoteUIData(records, count, CString(shorter.c_str())));
  ASSERT_EQ(count, 2);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(records);
  for (int i = 0; i < 2; ++i) {
    // Records lie 31 bytes apart in memory although they were 20 apart in the file. The last
    // stored byte of record 1 is therefore at 31 + 19 = 50, and its zero tail runs from 51 to 61.
    EXPECT_EQ(p[i * 31 + 19], 'z');
    for (int k = 20; k < 31; ++k) EXPECT_EQ(p[i * 31 + k], 0) << i << ":" << k;
  }
  delete[] records;

  // A file promising more records than it holds gives those it holds and stays as it is.
  const std::string cut = dir + "\\cut.data";
  // The head promises 96,000,000 bytes of records while the file has 204 bytes in all, so the
  // count alone must not decide how much is read.
  const Bytes cutBytes = Join(Head(12, 1000000, 96), Body(2, 96));
  Spit(cut, cutBytes);
  KRGRIDCTRL_HEAD* heads = nullptr;
  ASSERT_EQ(0, s.KR_GetShowSetData(heads, count, CString(cut.c_str())));
  EXPECT_EQ(count, 2);
  delete[] heads;
  EXPECT_EQ(Slurp(cut), cutBytes);
  // Every read refuses an empty path.
  EXPECT_EQ(-1, s.KR_GetShowSetData(heads, count, CString()));
  KR_MarketTrendSaveData* trend = nullptr;
  EXPECT_EQ(-1, s.KR_GetMarketTrendUIData(trend, count, CString(), -1, 16));
  EXPECT_EQ(-1, s.KR_DelMarketTrendUIData(trend, count, CString()));
}

namespace {

// The hook is a plain function without a context argument, so it reaches the running test's log
// through this pointer. It points to a local vector and has to be null again before that vector
// goes away.
std::vector<std::string>* g_layoutLog = nullptr;
void CatchLayoutLog(int module, int, const char* text) {
  // Messages from other modules are skipped, so the tests can count exactly what this library
  // logged.
  if (g_layoutLog != nullptr && module == KR_LAYOUTSTORE_LOG_MODULE) g_layoutLog->push_back(text);
}

}  // namespace

TEST(LayoutStoreFile, DamagedFilesAreReportedWithWhatWasDroppedAndKeptAside) {
  const std::string dir = TempFolder("kr-layout-damaged");
  std::vector<std::string> log;
  g_layoutLog = &log;
  const KR_LogSinkHookFun before = KR_SetLogSinkHook(CatchLayoutLog);
  const int size = static_cast<int>(sizeof(KR_SelfHelpStrategySaveData));
  const Bytes whole = Join(Head(12, 3, size), Body(3, size));
  Bytes cutInThird = whole;
  // Two whole records and 7 bytes of the third: with 21-byte records that is 12 + 42 + 7 = 61
  // bytes.
  cutInThird.resize(12 + 2 * size + 7);
  Bytes cutHead = whole;
  cutHead.resize(5);
  struct Case {
    // The report states how many records the head counted, how many were read and how many were
    // dropped: 3, 2 and 1 for the cut third record. A wrong head size makes all 3 count as
    // dropped. With only 5 bytes of head there is no count to quote, so the text says that all
    // records are lost. A count of 0 and a file of no bytes are both sound and must stay silent.
    const char* name;
    Bytes file;
    int count;
    const char* reported;  // null: a sound file, not reported
  } cases[] = {
      {"strategy state cut in its third record", cutInThird, 2, "文件头记3条,读出2条,丢弃1条;"},
      {"strategy state cut in its head", cutHead, 0, "文件头损坏),其中的记录全部丢弃;"},
      {"strategy state with a broken head", Join(Head(11, 3, size), Body(3, size)), 0, "文件头记3条,读出0条,丢弃3条;"},
      {"strategy state whole", whole, 3, nullptr},
      {"an empty list", Head(12, 0, size), 0, nullptr},
      {"an empty file (as a read of a missing file makes it)", Bytes(), 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    const std::string path = dir + "\\ZZCLState.data";
    Spit(path, c.file);
    // Every row uses the same path, so a copy kept by an earlier row would spoil the check that a
    // sound file leaves none.
    DeleteFileA((path + ".bad").c_str());
    KR_SelfHelpStrategySaveData* records = nullptr;
    int count = -1;
    // Damage does not make the read fail: it returns 0 with the records it could get, and only the
    // log and the .bad file tell of the loss.
    ASSERT_EQ(0, CKR_DataSaveEx().KR_GetSelfHelpStrategyData(records, count, CString(path.c_str())));
    EXPECT_EQ(count, c.count);
    if (c.count > 0) {
      ASSERT_NE(records, nullptr);
      // Body fills record i independently of the total, so the surviving records equal a shorter
      // Body from the start.
      EXPECT_EQ(0, std::memcmp(records, Body(c.count, size).data(), c.count * size));
    }
    delete[] records;
    if (c.reported == nullptr) {
      // The streamed log[0] is evaluated only when the check fails, that is, when the log has an
      // entry.
      EXPECT_TRUE(log.empty()) << log[0];
      EXPECT_FALSE(Exists(path + ".bad"));
      continue;
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(path), std::string::npos) << log[0];
    EXPECT_NE(log[0].find(c.reported), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("原文件已保留为" + path + ".bad"), std::string::npos) << log[0];
    // The copy set aside holds the damaged file byte for byte, including the part that could not
    // be read.
    EXPECT_EQ(Slurp(path + ".bad"), c.file);
  }
  // The hook goes back first, so CatchLayoutLog is no longer installed when its pointer is
  // cleared.
  KR_SetLogSinkHook(before);
  g_layoutLog = nullptr;
}

TEST(LayoutStoreFile, AWriteReplacesTheFileWholeAndAFailedOneLeavesIt) {
  const std::string dir = TempFolder("kr-layout-replace");
  const std::string path = dir + "\\ZZCLState.data";
  const int size = static_cast<int>(sizeof(KR_SelfHelpStrategySaveData));
  const Bytes old = Join(Head(12, 2, size), Body(2, size));
  Spit(path, old);
  std::vector<KR_SelfHelpStrategySaveData> one(1);
  std::memcpy(static_cast<void*>(one.data()), Body(1, size).data(), size);
  // The write goes through "<path>.tmp": while that cannot be made (here a folder stands in its place, as a
  // full disk or a crash would stop the write) the old file stays whole; a write in place would have
  // replaced it, or cut it short when it stopped.
  // The failure is logged with the file it could not write.
  ASSERT_TRUE(CreateDirectoryA((path + ".tmp").c_str(), nullptr));
  std::vector<std::string> log;
  g_layoutLog = &log;
  const KR_LogSinkHookFun before = KR_SetLogSinkHook(CatchLayoutLog);
  EXPECT_EQ(-1, CKR_DataSaveEx().KR_SetSelfHelpStrategyData(one.data(), 1, CString(path.c_str())));
  // Refused because there are no records, before any file work. It adds no message, which is why
  // exactly one entry is expected below.
  EXPECT_EQ(-1, CKR_DataSaveEx().KR_SetMarketTrendUIData(nullptr, 0, CString(path.c_str()), 0)) << "nothing to write";
  KR_SetLogSinkHook(before);
  g_layoutLog = nullptr;
  EXPECT_EQ(Slurp(path), old);
  ASSERT_EQ(log.size(), 1u);
  // The text is matched only up to the error code, so the test does not depend on which number the
  // system gives.
  EXPECT_NE(log[0].find("设置文件" + path + "保存失败(错误码:"), std::string::npos) << log[0];
  // The folder has to go first, as the next write needs this very name for its temporary file.
  RemoveDirectoryA((path + ".tmp").c_str());
  // Once it can, the new file takes the old one's place whole and no temporary file stays behind.
  ASSERT_EQ(0, CKR_DataSaveEx().KR_SetSelfHelpStrategyData(one.data(), 1, CString(path.c_str())));
  // The new file is one record shorter than the old one, so any leftover of the old content would
  // show as extra bytes.
  EXPECT_EQ(Slurp(path), Join(Head(12, 1, size), Body(1, size)));
  EXPECT_FALSE(Exists(path + ".tmp"));
}

TEST(LayoutStoreFile, WritesOfNoRecordsAndFilesThatCannotBeWritten) {
  const std::string dir = TempFolder("kr-layout-write");
  CKR_DataSaveEx s;
  // A quote file of 31-byte records, whatever kind the row writes, so an untouched file is easy to
  // tell from a rewritten one.
  const Bytes old = Join(Head(12, 1, 31), Body(1, 31));
  // A count of 0 means different things by kind. For the column set and the own option list an
  // empty list is a valid state, written as a head alone with result 0. The other kinds shown
  // refuse it with -1 and leave the old file, as they do a negative count or a null pointer with a
  // positive count.
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer; the store and
    // the path come in as arguments.
    int (*write)(CKR_DataSaveEx&, const CString&);
    int result;
    Bytes after;  // empty: the old file stays
  } cases[] = {
      {"one-record kind, count 0",
       [](CKR_DataSaveEx& x, const CString& p) { return x.KR_SetMarketQuoteUIData(nullptr, 0, p); },
       -1,
       {}},
      {"strategy, count -1",
       [](CKR_DataSaveEx& x, const CString& p) { return x.KR_SetSelfHelpStrategyData(nullptr, -1, p); },
       -1,
       {}},
      {"records promised but none given",
       [](CKR_DataSaveEx& x, const CString& p) { return x.KR_SetSelectOptionUIData(nullptr, 2, p); },
       -1,
       {}},
      {"trend, count 0",
       [](CKR_DataSaveEx& x, const CString& p) { return x.KR_SetMarketTrendUIData(nullptr, 0, p, 1); },
       -1,
       {}},
      {"empty column set", [](CKR_DataSaveEx& x, const CString& p) { return x.KR_SetShowSetData(nullptr, 0, p); }, 0,
       Head(12, 0, 96)},
      {"empty own option list",
       [](CKR_DataSaveEx& x, const CString& p) { return x.KR_SetOneSelfOption(nullptr, 0, p); }, 0, Head(12, 0, 48)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "\\kept.data";
    Spit(path, old);
    EXPECT_EQ(c.result, c.write(s, CString(path.c_str())));
    EXPECT_EQ(Slurp(path), c.after.empty() ? old : c.after);
    EXPECT_EQ(-1, c.write(s, CString())) << "empty path";
  }
  // A file that cannot be created: its folder is missing, or the path names a folder.
  KR_MarketQuoteSaveData one;
  KR_MarketTrendSaveData chart;
  // The second path is the temporary folder itself, which exists but cannot be opened as a file.
  for (const std::string& path : {dir + "\\no-such-folder\\x.data", dir}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(-1, s.KR_SetMarketQuoteUIData(&one, 1, CString(path.c_str())));
    EXPECT_EQ(-1, s.KR_SetShowSetData(nullptr, 0, CString(path.c_str())));
    EXPECT_EQ(-1, s.KR_SetMarketTrendUIData(&chart, 1, CString(path.c_str()), 0));
    // The merge mode reads the existing file before writing, so it is tried separately from the
    // rewrite above it.
    EXPECT_EQ(-1, s.KR_SetMarketTrendUIData(&chart, 1, CString(path.c_str()), 1));
    KR_MarketQuoteSaveData* records = nullptr;
    int count = 0;
    // A read normally creates a missing file and returns 0; here it cannot create one, so it
    // reports -1.
    EXPECT_EQ(-1, s.KR_GetMarketQuoteUIData(records, count, CString(path.c_str())));
  }
  // None of the calls may create the missing folder on the way.
  EXPECT_FALSE(Exists(dir + "\\no-such-folder"));
}

namespace {

// Built from the bytes of Trend rather than by setting fields, so the expected file image and the
// record passed in come from the same source.
KR_MarketTrendSaveData Chart(const std::string& name, const std::string& code, int page) {
  KR_MarketTrendSaveData r;
  Bytes b = Trend(name, code, page);
  std::memcpy(static_cast<void*>(&r), b.data(), 52);
  return r;
}

// Record i carries i in its name, code and page, so a range can be cut out by number: Charts(0,
// 18) joined with Charts(19, 1) is the set of twenty without number 18.
Bytes Charts(int first, int n) {
  Bytes b;
  for (int i = first; i < first + n; ++i) b = Join(b, Trend("图" + std::to_string(i), "c" + std::to_string(i), i));
  return b;
}

}  // namespace

TEST(LayoutStoreTrend, MergeWritesAndIndexedReads) {
  const std::string path = TempFolder("kr-layout-trend") + "\\UIData.data";
  // A file left from an earlier run would turn the first merge into an append to old records.
  DeleteFileA(path.c_str());
  CKR_DataSaveEx s;
  // Merge into a missing file, then into a file with records: the head counts them all.
  KR_MarketTrendSaveData a = Chart("图0", "c0", 0), b = Chart("图1", "c1", 1), c = Chart("图2", "c2", 2);
  ASSERT_EQ(0, s.KR_SetMarketTrendUIData(&a, 1, CString(path.c_str()), 1));
  KR_MarketTrendSaveData bc[2] = {b, c};
  ASSERT_EQ(0, s.KR_SetMarketTrendUIData(bc, 2, CString(path.c_str()), 1));
  EXPECT_EQ(Slurp(path), Join(Head(12, 3, 52), Charts(0, 3)));

  struct Read {
    int index, scan;
    bool found;
  } reads[] = {{0, 16, true}, {2, 16, true}, {2, 2, false}, {5, 16, false}};
  for (const Read& r : reads) {
    SCOPED_TRACE(std::to_string(r.index) + "/" + std::to_string(r.scan));
    KR_MarketTrendSaveData keep;
    // A found record replaces the array handed in, which the read frees, so it has to come from
    // new[]. When nothing is found the pointer must stay untouched, so a stack object will do.
    KR_MarketTrendSaveData* got = r.found ? new KR_MarketTrendSaveData[1] : &keep;
    int count = 0;
    ASSERT_EQ(0, s.KR_GetMarketTrendUIData(got, count, CString(path.c_str()), r.index, r.scan));
    // The count is the number of records in the file, not the number returned: it is 3 even when
    // the index finds nothing.
    EXPECT_EQ(count, 3);
    if (!r.found) {
      EXPECT_EQ(got, &keep);
      continue;
    }
    EXPECT_EQ(0, std::memcmp(got, Charts(r.index, 1).data(), 52));
    delete[] got;
  }
  KR_MarketTrendSaveData* all = nullptr;
  int count = 0;
  ASSERT_EQ(0, s.KR_GetMarketTrendUIData(all, count, CString(path.c_str()), -1, 16));
  ASSERT_EQ(count, 3);
  EXPECT_EQ(0, std::memcmp(all, Charts(0, 3).data(), 3 * 52));
  delete[] all;
}

TEST(LayoutStoreTrend, Deletes) {
  const std::string path = TempFolder("kr-layout-trend-del") + "\\UIData.data";
  CKR_DataSaveEx s;
  struct Case {
    const char* name;
    Bytes file;
    KR_MarketTrendSaveData target;
    // 1 when no records are left, 0 when some remain, -1 when the file is refused. A 0 does not
    // prove that something was deleted: a target that is not in the file also gives 0.
    int result;
    // Taken before the delete: removing one of three reports 3 while the new head says 2. A
    // refused file leaves the caller's -1. Deleting the only record empties the file to no bytes
    // at all, not to a head with a count of 0.
    int count;  // the head's count as read
    Bytes after;
  } cases[] = {
      {"the only record", Join(Head(12, 1, 52), Charts(0, 1)), Chart("图0", "c0", 9), 1, 1, {}},
      {"one of three", Join(Head(12, 3, 52), Charts(0, 3)), Chart("图1", "c1", 0), 0, 3,
       Join(Head(12, 2, 52), Join(Charts(0, 1), Charts(2, 1)))},
      {"not in the file", Join(Head(12, 2, 52), Charts(0, 2)), Chart("图1", "c0", 0), 0, 2,
       Join(Head(12, 2, 52), Charts(0, 2))},
      {"one of twenty", Join(Head(12, 20, 52), Charts(0, 20)), Chart("图18", "c18", 0), 0, 20,
       Join(Head(12, 19, 52), Join(Charts(0, 18), Charts(19, 1)))},
      {"an empty file", {}, Chart("图0", "c0", 0), 1, 0, {}},
      // A file of another kind (a 36-byte layout record) is left alone.
      {"not a trend file", Join(Head(12, 1, 36), Bytes(36, 'x')), Chart("图0", "c0", 0), -1, -1,
       Join(Head(12, 1, 36), Bytes(36, 'x'))},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spit(path, c.file);
    KR_MarketTrendSaveData* target = &c.target;
    int count = -1;
    EXPECT_EQ(c.result, s.KR_DelMarketTrendUIData(target, count, CString(path.c_str())));
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(Slurp(path), c.after);
  }
  DeleteFileA(path.c_str());
  KR_MarketTrendSaveData any = Chart("a", "b", 0);
  KR_MarketTrendSaveData* target = &any;
  int count = 0;
  EXPECT_EQ(-1, s.KR_DelMarketTrendUIData(target, count, CString(path.c_str()))) << "missing file";
  // Unlike a read, a delete does not create the missing file.
  EXPECT_FALSE(Exists(path));
}

// An append keeps what a trend file holds and refuses a file of another kind, leaving it as it was.
TEST(LayoutStoreTrend, AppendsOnlyToTrendFiles) {
  const std::string path = TempFolder("kr-layout-trend-append") + "\\UIData.data";
  CKR_DataSaveEx s;
  KR_MarketTrendSaveData more = Chart("图5", "c5", 5);
  const Bytes other = Join(Head(12, 1, 36), Bytes(36, 'x'));
  // A file of no bytes counts as new and gets a fresh head, while 5 bytes are too few for a head
  // and are refused. Neither refused row may change a byte, since the content could belong to
  // another kind of record.
  const struct {
    const char* name;
    Bytes file;
    int result;
    Bytes after;
  } cases[] = {
      {"a trend file", Join(Head(12, 2, 52), Charts(0, 2)), 0, Join(Head(12, 3, 52), Join(Charts(0, 2), Charts(5, 1)))},
      {"an empty file", {}, 0, Join(Head(12, 1, 52), Charts(5, 1))},
      {"not a trend file", other, -1, other},
      {"a short head", Bytes(5, 'h'), -1, Bytes(5, 'h')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Spit(path, c.file);
    EXPECT_EQ(c.result, s.KR_SetMarketTrendUIData(&more, 1, CString(path.c_str()), 1));
    EXPECT_EQ(Slurp(path), c.after);
  }
  DeleteFileA(path.c_str());
}

// The exports share one registry for the process: the identity checks work from wherever the counter stands.
TEST(LayoutStoreRegistry, ExportsShareTheProcessRegistries) {
  int first = 0, next = 0;
  GetWndIdentify(first);
  GetWndIdentify(next);
  EXPECT_EQ(next, first + 1);
  // Raising to next + 5 is first + 6, so the following draw gives first + 7. The whole sequence is
  // relative to first because other calls in the process may have moved the counter.
  SetWndIdentify(next + 5);
  GetWndIdentify(next);
  EXPECT_EQ(next, first + 7);
  // Giving back the number just drawn makes the next draw return it again.
  RemoveWndIdentify(next);
  GetWndIdentify(next);
  EXPECT_EQ(next, first + 7);

  int size = -1;
  GetManageItemSize(size);
  // The starting size is kept because other callers share the registry. Two items go in, the one
  // with an empty key is ignored and one is removed, so the size grows by 1.
  const int before = size;
  AddManageItem(CString("上证50ETF"), CString("10000001"));
  AddManageItem(CString("上证50ETF"), CString("10000002"));
  AddManageItem(CString(""), CString("10000003"));
  RemoveManageItem(CString("上证50ETF"), CString("10000001"));
  GetManageItemSize(size);
  EXPECT_EQ(size, before + 1);
  CStringArray items;
  // An old entry shows both outcomes: an unknown key leaves the array as it was, and a known key
  // replaces its content instead of adding to it.
  items.Add("旧");
  GetManageItem(CString("沪深300ETF"), items);
  ASSERT_EQ(items.GetSize(), 1);
  EXPECT_STREQ(items[0], "旧");
  GetManageItem(CString("上证50ETF"), items);
  ASSERT_EQ(items.GetSize(), 1);
  EXPECT_STREQ(items[0], "10000002");
}
