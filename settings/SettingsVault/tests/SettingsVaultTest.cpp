// The settings store as the windows use it: the exports by name, the defaults and a written file served
// through the getters, the file after each setter, files that are refused or cannot be replaced, and a
// worker thread reading while setters replace arrays.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "KrPath.h"
#include "KrSettingsVaultHost.h"
#include "KrTradeSetCore.h"
#include "KrWindowHubHost.h"
#include "KrLogCapture.h"
#include "TradeSetFileImage.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Getter = int (*)(void*&, int&, int);
using Setter = int (*)(void*, int);

// Ties a getter/setter pair to its exported names and to its array. The entry is the table's array
// index and also the index into kKrTradeSetRecordSize, so a wrong entry would compare bytes of the
// wrong length.
struct Accessor {
  const char* getName;
  const char* setName;
  Getter get;
  Setter set;
  int entry;
};

// The order matters: later tests pick rows by position, 0 for the default parameters, 1 for the
// short cuts and 12 for the rates. Add new rows at the end or adjust those indexes.
const Accessor kAccessors[] = {
    {"KR_GetDefaultParam", "KR_SetDefaultParam", KR_GetDefaultParam, KR_SetDefaultParam, KR_TS_DEFAULTPARAM},
    {"KR_GetShortCut", "KR_SetShortCut", KR_GetShortCut, KR_SetShortCut, KR_TS_SHORTCUT},
    {"KR_GetWindContTrade", "KR_SetWindContTrade", KR_GetWindContTrade, KR_SetWindContTrade, KR_TS_WINDCONTTRADE},
    {"KR_GetShortCut_HotKeyTrd", "KR_SetShortCut_HotKeyTrd", KR_GetShortCut_HotKeyTrd, KR_SetShortCut_HotKeyTrd,
     KR_TS_SHORTCUT_HOTKEYTRD},
    {"KR_GetParam_HotKeyTrd", "KR_SetParam_HotKeyTrd", KR_GetParam_HotKeyTrd, KR_SetParam_HotKeyTrd,
     KR_TS_PARAM_HOTKEYTRD},
    {"KR_Get_ShortCutCode", "KR_Set_ShortCutCode", KR_Get_ShortCutCode, KR_Set_ShortCutCode, KR_TS_SHORTCUTCODE},
    {"KR_GetParam_MonitorTrd", "KR_SetParam_MonitorTrd", KR_GetParam_MonitorTrd, KR_SetParam_MonitorTrd,
     KR_TS_PARAM_MONITORTRD},
    {"KR_GetParam_ManageTrd", "KR_SetParam_ManageTrd", KR_GetParam_ManageTrd, KR_SetParam_ManageTrd,
     KR_TS_PARAM_MANAGETRD},
    {"KR_GetParam_HotKeyStock", "KR_SetParam_HotKeyStock", KR_GetParam_HotKeyStock, KR_SetParam_HotKeyStock,
     KR_TS_PARAM_HOTKEYSTOCK},
    {"KR_Get_HotKeyStock", "KR_Set_HotKeyStock", KR_Get_HotKeyStock, KR_Set_HotKeyStock, KR_TS_HOTKEYSTOCK},
    {"KR_Get_HotKeyStock1", "KR_Set_HotKeyStock1", KR_Get_HotKeyStock1, KR_Set_HotKeyStock1, KR_TS_HOTKEYSTOCK1},
    {"KR_GetQXShortKey", "KR_SetQXShortKey", KR_GetQXShortKey, KR_SetQXShortKey, KR_TS_QXSHORTKEY},
    {"KR_GetRateParam", "KR_SetRateParam", KR_GetRateParam, KR_SetRateParam, KR_TS_RATEPARAM},
};

// True for a folder as well as a file, since only the attributes are asked for.
bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A missing file and an empty one both come back as an empty vector, so a test that must tell them
// apart also needs Exists.
Bytes ReadAll(const std::string& path) {
  Bytes b;
  // Sharing read, write and delete keeps this open from blocking a writer or a rename of the same
  // file while it is being compared.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return b;
  DWORD size = GetFileSize(f, nullptr), got = 0;
  b.resize(size);
  if (size > 0 && !ReadFile(f, b.data(), size, &got, nullptr)) b.clear();
  CloseHandle(f);
  return b;
}

// Returns void because ASSERT_NE needs it. A failed assertion leaves only this helper, and the
// calling test runs on with the failure recorded.
void WriteAll(const std::string& path, const Bytes& b) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
  DWORD put = 0;
  // Empty input skips the write, but CREATE_ALWAYS has already made or truncated the file to zero
  // bytes, which the "empty" case of a refused file relies on.
  if (!b.empty()) WriteFile(f, b.data(), static_cast<DWORD>(b.size()), &put, nullptr);
  CloseHandle(f);
}

// Gives bare names, subfolders included, and an empty list when the folder can't be searched. The
// search handle is closed before returning, so callers may delete what was listed.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA(KrPathJoin(folder, "*").c_str(), &fd);
  if (f == INVALID_HANDLE_VALUE) return names;
  do {
    std::string n = fd.cFileName;
    // Without this filter RemoveTree would follow "." into the same folder again and ".." out of
    // the test folder into its parent.
    if (n != "." && n != "..") names.push_back(n);
  } while (FindNextFileA(f, &fd));
  FindClose(f);
  return names;
}

// Works depth first, because RemoveDirectory only takes an empty folder. Failures are ignored: a
// file still held open simply leaves its folder behind.
void RemoveTree(const std::string& folder) {
  for (const std::string& n : FilesIn(folder)) {
    std::string p = KrPathJoin(folder, n);
    if (GetFileAttributesA(p.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
      RemoveTree(p);
    else
      DeleteFileA(p.c_str());
  }
  RemoveDirectoryA(folder.c_str());
}

// The folder of the running executable, without a trailing backslash. Expected defaults are built
// from it because they contain paths below the program folder.
std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s = path;
  return s.substr(0, s.find_last_of('\\'));
}

// The array a getter hands out, as bytes.
Bytes Fetch(const Accessor& a, int* count = nullptr) {
  // A null buffer with length 0 makes the getter supply the array. The caller then owns it and
  // frees it as char[], as the delete[] below does.
  void* buffer = nullptr;
  // Starts at -1 so that a getter which never sets the count can't pass for one that returned an
  // empty array.
  int n = -1;
  EXPECT_EQ(a.get(buffer, n, 0), 0) << a.getName;
  Bytes b(static_cast<char*>(buffer),
          static_cast<char*>(buffer) + static_cast<size_t>(n) * kKrTradeSetRecordSize[a.entry]);
  delete[] static_cast<char*>(buffer);
  if (count) *count = n;
  return b;
}

// Copies one array of a table in the same raw form Fetch returns, count times record size, so the
// two can be compared directly. Three 50-byte records give 150 bytes.
Bytes Records(const CKR_TradeSetTable& t, int entry) {
  return Bytes(t.Records(entry), t.Records(entry) + static_cast<size_t>(t.Count(entry)) * kKrTradeSetRecordSize[entry]);
}

class SettingsVaultTest : public ::testing::Test {
 protected:
  // The home folder is set before the store is reset and asked for its path, so everything after
  // that resolves inside this test's own folder and not in a real user's data.
  void SetUp() override {
    char tmp[MAX_PATH] = {};
    GetTempPathA(sizeof(tmp), tmp);
    static int n = 0;
    // Process id plus a running number keeps test runs in parallel processes, and successive tests
    // in one process, out of each other's folders.
    home_ = KrPathJoin(tmp, "KrVaultTest_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++n));
    CreateDirectoryA(home_.c_str(), nullptr);
    ASSERT_EQ(KR_SetHubHomeFolder(home_.c_str()), 0);
    KR_ResetTradeSet();
    KrLogCapture::Start(KR_SETTINGSVAULT_LOG_MODULE);
    char path[MAX_PATH] = {};
    ASSERT_GT(KR_GetTradeSetFilePath(path, sizeof(path)), 0);
    file_ = path;
    data_ = KrPathJoin(home_, "Data");
    ASSERT_EQ(file_, KrPathJoin(data_, "TradeSet.set"));
  }
  // The store and the hub let go of the folder before it is deleted, so no later test starts with
  // settings or a path from this one.
  void TearDown() override {
    KrLogCapture::Stop();
    KR_ResetTradeSet();
    KR_SetHubHomeFolder(nullptr);
    RemoveTree(home_);
  }
  // The file's arrays, as the reader takes them.
  CKR_TradeSetTable FileTable() {
    Bytes b = ReadAll(file_);
    CKR_TradeSetTable t;
    EXPECT_EQ(t.Read(b.data(), b.size()), KR_TSREAD_OK);
    return t;
  }
  // Every getter serves what the table holds.
  void ExpectServes(const CKR_TradeSetTable& t, const char* what) {
    // The count is compared as well as the bytes, so a failure shows whether the getter returned
    // the wrong number of records or the wrong content.
    for (const Accessor& a : kAccessors) {
      int n = -1;
      Bytes got = Fetch(a, &n);
      EXPECT_EQ(n, t.Count(a.entry)) << what << ": " << a.getName;
      EXPECT_EQ(got, Records(t, a.entry)) << what << ": " << a.getName;
    }
  }
  std::string home_, data_, file_;
};

TEST_F(SettingsVaultTest, ExportsEveryAccessorByItsPlainName) {
  // GetModuleHandle finds only a library that is already loaded. The direct calls in kAccessors
  // link the test to it, so it is present before the test starts.
  HMODULE vault = GetModuleHandleA("SettingsVault.dll");
  ASSERT_NE(vault, nullptr);
  // Looked up by name, each pair serves its own array: a record set through the looked-up setter comes
  // back through the looked-up getter and the direct one.
  for (const Accessor& a : kAccessors) {
    // The cast goes through a plain void function type because a direct cast from FARPROC to
    // another signature draws a compiler warning. The call is made through the real signature
    // again.
    auto get = reinterpret_cast<Getter>(reinterpret_cast<void (*)()>(GetProcAddress(vault, a.getName)));
    auto set = reinterpret_cast<Setter>(reinterpret_cast<void (*)()>(GetProcAddress(vault, a.setName)));
    ASSERT_NE(get, nullptr) << a.getName;
    ASSERT_NE(set, nullptr) << a.setName;
    tradeset_image::Section r = tradeset_image::Patterned(a.entry, 1, kKrTradeSetRecordSize[a.entry]);
    ASSERT_EQ(set(r.bytes.data(), 1), 0) << a.setName;
    void* buffer = nullptr;
    int count = 0;
    ASSERT_EQ(get(buffer, count, 0), 0);
    EXPECT_EQ(Bytes(static_cast<char*>(buffer), static_cast<char*>(buffer) + r.bytes.size()), r.bytes) << a.getName;
    EXPECT_EQ(count, 1);
    delete[] static_cast<char*>(buffer);
    EXPECT_EQ(Fetch(a), r.bytes) << a.getName;
  }
}

TEST_F(SettingsVaultTest, ServesTheDefaultsWithoutCreatingAFile) {
  CKR_TradeSetTable defaults;
  // The expected table is filled with the same program folder the store should use, so entries
  // that hold paths match as well.
  defaults.FillDefaults(ProgramFolder());
  ExpectServes(defaults, "no file");
  EXPECT_FALSE(Exists(file_));
  EXPECT_EQ(KR_GetTradeSetWriteCount(), 0);
  EXPECT_TRUE(KrLogCapture::Mentions("默认"));
  auto* dp = reinterpret_cast<const KR_struDefaultParam*>(defaults.Records(KR_TS_DEFAULTPARAM));
  EXPECT_EQ(std::string(dp->soundFillFile), KrPathJoin(ProgramFolder(), "config\\Sound\\cj.wav"));
}

TEST_F(SettingsVaultTest, ServesAWrittenFile) {
  Bytes image = tradeset_image::PatternedImage(
      {{KR_TS_DEFAULTPARAM, 1}, {KR_TS_SHORTCUT, 4}, {KR_TS_HOTKEYSTOCK, 3}, {KR_TS_RATEPARAM, 1}});
  // CreateFile makes no folders, so this relies on the data folder existing once SetUp has asked
  // for the file path.
  WriteAll(data_ + "\\TradeSet.set", image);
  // The same image is parsed into a table of its own, so arrays the image leaves out are expected
  // as the reader leaves them, not as assumed here.
  CKR_TradeSetTable expected;
  ASSERT_EQ(expected.Read(image.data(), image.size()), KR_TSREAD_OK);
  ExpectServes(expected, "written file");
  EXPECT_FALSE(KrLogCapture::Mentions("默认"));
  EXPECT_EQ(ReadAll(file_), image) << "reading leaves the file as it was";
  EXPECT_EQ(KR_GetTradeSetWriteCount(), 0);
}

TEST_F(SettingsVaultTest, SettersRewriteTheWholeFileOrRefuseBadCounts) {
  // Twelve records of 46 bytes cover the largest count below; the smaller steps use the front part
  // of the same bytes.
  tradeset_image::Section records = tradeset_image::Patterned(KR_TS_QXSHORTKEY, 12, 46);
  // The steps build on each other and their order counts. A null pointer is accepted with count 0
  // but refused with count 3.
  const struct {
    int count;
    bool records;
    int result;
  } steps[] = {
      {10, true, 0},   // more than the 6 defaults
      {2, true, 0},    // fewer
      {0, false, 0},   // none
      {-1, true, -1},  // refused, nothing changes
      {3, false, -1}, {12, true, 0},
  };
  // A model kept beside the store: it changes only when a step should succeed, so after a refusal
  // the getters and the file are checked against the previous step's content. The expected write
  // count runs 1, 2, 3, 3, 3, 4.
  CKR_TradeSetTable expected;
  expected.FillDefaults(ProgramFolder());
  int writes = 0;
  for (const auto& s : steps) {
    EXPECT_EQ(KR_SetQXShortKey(s.records ? records.bytes.data() : nullptr, s.count), s.result) << s.count;
    if (s.result == 0) {
      expected.Replace(KR_TS_QXSHORTKEY, records.bytes.data(), s.count);
      ++writes;
    }
    EXPECT_EQ(KR_GetTradeSetWriteCount(), writes) << s.count;
    ExpectServes(expected, "after a setter");
    // All arrays are compared, not just the one set, because each setter writes the whole file and
    // could damage its neighbours.
    CKR_TradeSetTable onDisk = FileTable();
    for (int e = 0; e < KR_TRADESET_ARRAYS; ++e)
      EXPECT_EQ(Records(onDisk, e), Records(expected, e)) << "count " << s.count << ", entry " << e;
  }
  EXPECT_TRUE(KrLogCapture::Mentions("不合法"));
  // Every setter writes its own array.
  for (const Accessor& a : kAccessors) {
    tradeset_image::Section r = tradeset_image::Patterned(a.entry, 2, kKrTradeSetRecordSize[a.entry]);
    ASSERT_EQ(a.set(r.bytes.data(), 2), 0) << a.setName;
    EXPECT_EQ(Records(FileTable(), a.entry), r.bytes) << a.setName;
    EXPECT_EQ(Fetch(a), r.bytes) << a.getName;
  }
}

TEST_F(SettingsVaultTest, ARefusedFileIsKeptUntilASetterSetsItAside) {
  Bytes good = tradeset_image::PatternedImage({{KR_TS_SHORTCUT, 2}});
  // One flipped bit is enough for a refusal. The cut case below drops 10 bytes, less than one
  // 50-byte record, so the last record is incomplete.
  Bytes badMark = good;
  badMark[110] ^= 1;
  const struct {
    const char* what;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"another mark", badMark, "文件标识不符"},
      {"cut short", Bytes(good.begin(), good.end() - 10), "记录超出文件末尾"},
      {"empty", Bytes(), "文件为空"},
  };
  for (const auto& c : cases) {
    KR_ResetTradeSet();
    // The copy set aside by the previous case must go, or the check that getters create none would
    // fail on the leftover.
    DeleteFileA((file_ + ".bad").c_str());
    WriteAll(file_, c.bytes);
    CKR_TradeSetTable defaults;
    defaults.FillDefaults(ProgramFolder());
    ExpectServes(defaults, c.what);
    // The log capture runs on through all the cases, so this check works only because each case
    // has a reason text of its own.
    EXPECT_TRUE(KrLogCapture::Mentions(c.reason)) << c.what;
    EXPECT_EQ(ReadAll(file_), c.bytes) << c.what << ": getters leave the file alone";
    EXPECT_FALSE(Exists(file_ + ".bad")) << c.what;

    tradeset_image::Section rates = tradeset_image::Patterned(KR_TS_RATEPARAM, 1, 56);
    ASSERT_EQ(KR_SetRateParam(rates.bytes.data(), 1), 0) << c.what;
    EXPECT_EQ(ReadAll(file_ + ".bad"), c.bytes) << c.what << ": the refused file is kept aside";
    EXPECT_EQ(Records(FileTable(), KR_TS_RATEPARAM), rates.bytes) << c.what;
    // Only the first write sets it aside: the next ones replace the file written by this run.
    Bytes aside = ReadAll(file_ + ".bad");
    ASSERT_EQ(KR_SetRateParam(rates.bytes.data(), 1), 0);
    EXPECT_EQ(ReadAll(file_ + ".bad"), aside) << c.what;
  }
}

TEST_F(SettingsVaultTest, AFileThatCannotBeReplacedLosesNothing) {
  tradeset_image::Section first = tradeset_image::Patterned(KR_TS_SHORTCUT, 3, 50);
  tradeset_image::Section second = tradeset_image::Patterned(KR_TS_RATEPARAM, 1, 56);
  ASSERT_EQ(KR_SetShortCut(first.bytes.data(), 3), 0);
  // Taken after a successful write, so the comparison after the failed one is against a complete
  // file of this store.
  const Bytes old = ReadAll(file_);
  ASSERT_FALSE(old.empty());

  // Another program holds the file open without letting it be deleted or renamed over.
  HANDLE held =
      CreateFileA(file_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(KR_SetRateParam(second.bytes.data(), 1), -1);
  // Released before the checks, since the later setter can succeed only once nothing blocks the
  // replacement.
  CloseHandle(held);

  EXPECT_EQ(ReadAll(file_), old) << "the old file is intact";
  EXPECT_EQ(FilesIn(data_), std::vector<std::string>{"TradeSet.set"}) << "no temporary file is left";
  // The setter returned -1, yet the getter serves the new record: a failed save is reported but
  // not rolled back in memory.
  EXPECT_EQ(Fetch(kAccessors[12]), second.bytes) << "the change stays in memory";
  EXPECT_TRUE(KrLogCapture::Mentions("未保存"));
  // Only the first setter counts; the failed attempt adds nothing.
  EXPECT_EQ(KR_GetTradeSetWriteCount(), 1);

  // Once the file is free, the next setter writes everything, the earlier change included.
  ASSERT_EQ(KR_SetShortCut(first.bytes.data(), 3), 0);
  CKR_TradeSetTable onDisk = FileTable();
  EXPECT_EQ(Records(onDisk, KR_TS_RATEPARAM), second.bytes);
  EXPECT_EQ(Records(onDisk, KR_TS_SHORTCUT), first.bytes);
}

TEST_F(SettingsVaultTest, NoDataFolderMeansDefaultsAndFailedWrites) {
  // A plain file where the data folder should be: the hub cannot give the folder.
  KR_ResetTradeSet();
  RemoveTree(data_);
  // With a file of that name in place, no folder can be created there, so the path stays unusable
  // for the whole test.
  WriteAll(data_, Bytes{1, 2, 3});
  CKR_TradeSetTable defaults;
  defaults.FillDefaults(ProgramFolder());
  ExpectServes(defaults, "no data folder");
  tradeset_image::Section r = tradeset_image::Patterned(KR_TS_SHORTCUT, 2, 50);
  EXPECT_EQ(KR_SetShortCut(r.bytes.data(), 2), -1);
  // The result -1 concerns the file only; the new array is still served from memory.
  EXPECT_EQ(Fetch(kAccessors[1]), r.bytes);
  EXPECT_TRUE(KrLogCapture::Mentions("没有数据文件夹"));
  DeleteFileA(data_.c_str());
}

// A worker reads two arrays in a loop while this thread replaces them with changing counts; every
// byte of a copy carries the pattern of its count, so a copy torn between two setters shows. The
// order defaults are made large (megabytes) so that copies and replacements take long enough to meet.
TEST_F(SettingsVaultTest, AWorkerAlwaysGetsWholeArrays) {
  // The byte is derived from the count and lies in 1 to 251, never 0, so zeroed memory can't look
  // valid. Count 1500 gives 1500 % 251 + 1 = 246 and count 2499 gives 241.
  auto fill = [](int count, int size) {
    return Bytes(static_cast<size_t>(count) * size, static_cast<unsigned char>(count % 251 + 1));
  };
  Bytes d = fill(7, 880), s = fill(7, 50);
  // Both arrays must hold the pattern before the worker starts, otherwise its first reads would
  // find the defaults and be counted as torn.
  ASSERT_EQ(KR_SetDefaultParam(d.data(), 7), 0);
  ASSERT_EQ(KR_SetShortCut(s.data(), 7), 0);
  HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Resets itself after each successful wait, so every round of the main loop uses up a separate
  // signal from the worker.
  HANDLE progressed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, reads{0};
  std::thread worker([&] {
    // Each array's buffer is handed back to be reused, as a window does.
    void* buffer[2] = {};
    // The capacity in bytes of each buffer, passed to the getter so that it can tell whether the
    // old buffer is large enough.
    int bytes[2] = {};
    SetEvent(started);
    while (!stop) {
      for (int k = 0; k < 2; ++k) {
        const Accessor& a = kAccessors[k];
        const int size = kKrTradeSetRecordSize[a.entry];
        int count = -1;
        a.get(buffer[k], count, bytes[k]);
        // When the array exceeds the known capacity, the buffer is taken to be a new one with room
        // for one record more. Count 7 of 880 bytes is 6160, above 0, so the capacity becomes
        // 7040. A smaller array leaves the capacity as it was.
        if (count * size > bytes[k]) bytes[k] = (count + 1) * size;
        const unsigned char* p = static_cast<unsigned char*>(buffer[k]);
        // A getter that fails without setting the count leaves -1, which is counted as torn and
        // not skipped.
        bool whole = count >= 1;
        for (int i = 0; whole && i < count * size; ++i) whole = p[i] == static_cast<unsigned char>(count % 251 + 1);
        if (!whole) ++torn;
      }
      ++reads;
      // Signalled after the read is counted, so each signal the main thread receives stands for at
      // least one finished pass over both arrays.
      SetEvent(progressed);
    }
    for (void* b : buffer) delete[] static_cast<char*>(b);
  });
  ASSERT_EQ(WaitForSingleObject(started, 10000), WAIT_OBJECT_0);
  for (int round = 0; round < 30; ++round) {
    // Growing and shrinking in turn: new arrays and arrays overwritten in place.
    int count = round % 2 ? 2500 - round : 1500 + round;
    // The counts alternate between about 1500 and 2500: 1500, 2499, 1502, 2497 and so on.
    // Neighbouring rounds therefore differ in both length and fill byte.
    d = fill(count, 880);
    s = fill(count, 50);
    EXPECT_EQ(KR_SetDefaultParam(d.data(), count), 0);
    EXPECT_EQ(KR_SetShortCut(s.data(), count), 0);
    // Holds the setters back until the worker has reported a pass, so they can't finish all the
    // rounds before it has read anything.
    if (WaitForSingleObject(progressed, 10000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the worker stopped reading";
      // Leaves the loop but not the test, because returning with the thread still joinable would
      // end the process through std::terminate.
      break;
    }
  }
  stop = true;
  // The join comes before the events are closed, as the worker may still signal during its last
  // pass. It also makes the counters final.
  worker.join();
  CloseHandle(started);
  CloseHandle(progressed);
  // Thirty successful waits used up thirty separate signals, each set after a counted pass, so
  // fewer reads would mean the threads never really overlapped as intended.
  EXPECT_GE(reads.load(), 30);
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
