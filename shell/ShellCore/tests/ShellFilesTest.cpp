// The record files on disk for every kind, the settings-file helper on a GBK file, and the locked map.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "KrPath.h"
#include "KrShellFiles.h"
#include "LogSink.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The name depends only on the tag and the process id, so tests with the same tag in one run share
// a folder. An existing folder is reused, since the result of creating it is not looked at.
std::string TempFolder(const char* tag) {
  char base[MAX_PATH];
  ::GetTempPathA(MAX_PATH, base);
  std::string dir = KrPathJoin(base, std::string("KrShell-") + tag + "-" + std::to_string(::GetCurrentProcessId()));
  ::CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

// A missing file reads as no bytes, just like an empty one, so comparing against a non-empty
// expectation also shows that the file exists.
Bytes ReadBytes(const std::string& path) {
  Bytes out;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    // Kept as int so that the byte 0xFF stays distinct from EOF.
    int c;
    while ((c = fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    fclose(f);
  }
  return out;
}

void WriteBytes(const std::string& path, const Bytes& b) {
  FILE* f = fopen(path.c_str(), "wb");
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_NE(f, nullptr);
  fwrite(b.data(), 1, b.size(), f);
  fclose(f);
}

// True for folders as well as files.
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// One record kind with its writer and reader behind a byte-level face.
struct Kind {
  const char* name;
  int size;
  std::function<int(int, const void*, LPCSTR)> write;
  std::function<int(void*&, int&, LPCSTR)> read;
};

// The record type is erased so that one test body can run over all kinds; sizeof(T) is kept
// because the byte-level callers can no longer derive it.
template <typename T>
Kind MakeKind(const char* name, int (*w)(int, const T*, LPCSTR), int (*r)(T*&, int&, LPCSTR)) {
  return {name, static_cast<int>(sizeof(T)),
          [w](int n, const void* p, LPCSTR path) { return w(n, static_cast<const T*>(p), path); },
          [r](void*& list, int& n, LPCSTR path) {
            // A void*& cannot bind to the reader's T*&, so a typed local stands in. It is copied
            // back whatever rc says, which lets a test see whether a refused read touched the
            // caller's pointer.
            T* typed = static_cast<T*>(list);
            int rc = r(typed, n, path);
            list = typed;
            return rc;
          }};
}

// The order matters: the quick-window copy test takes its kind as Kinds()[1]. The two site kinds
// share a record type and differ only in their writer and reader.
std::vector<Kind> Kinds() {
  return {MakeKind<KR_struWndLayout>("layout", WriteLayoutFile, ReadLayoutFile),
          MakeKind<KR_struQuickWnd>("quick", WriteQuickWndFile, ReadQuickWndFile),
          MakeKind<KR_struLoginAccount>("account", WriteAccountFile, ReadAccountFile),
          MakeKind<KR_struSiteRecord>("marketsite", WriteMarketSiteFile, ReadMarketSiteFile),
          MakeKind<KR_struSiteRecord>("tradesite", WriteTradeSiteFile, ReadTradeSiteFile)};
}

// n records of the kind's size, record i filled with the byte 'a' + i.
Bytes Records(int size, int n) {
  Bytes b;
  // Size 4 and n 2 give "aaaabbbb"; the different fill per record makes a swapped or shifted
  // record show up in a comparison.
  for (int i = 0; i < n; ++i) b.insert(b.end(), static_cast<size_t>(size), static_cast<uint8_t>('a' + i));
  return b;
}

// The first three fields are left to the caller so that damaged heads can be built too; a sound
// file carries 20 as headSize.
Bytes Head(int32_t headSize, int32_t recSize, int32_t count) {
  KR_struDataFileHead h = {headSize, recSize, count, 0, KR_DATAFILE_MAGIC};
  Bytes b(sizeof h);
  memcpy(b.data(), &h, sizeof h);
  return b;
}

struct ReadResult {
  int rc;
  int count;
  Bytes list;
  bool listNull;
};

// Runs the kind's reader and copies its result into a ReadResult, so tests own no raw memory. The
// initial pointer is only compared, never followed, so a made-up address will do.
ReadResult Read(const Kind& k, const std::string& path, void* initial = nullptr, int initialCount = 0) {
  void* list = initial;
  int count = initialCount;
  ReadResult r;
  r.rc = k.read(list, count, path.c_str());
  r.count = count;
  r.listNull = list == nullptr;
  // A list the reader made belongs to the caller, and is copied and then freed here. A pointer
  // still equal to initial was not allocated by the reader and must not be freed; r.list then
  // stays empty.
  if (list != nullptr && list != initial) {
    r.list.assign(static_cast<uint8_t*>(list), static_cast<uint8_t*>(list) + static_cast<size_t>(count) * k.size);
    delete[] static_cast<char*>(list);
  }
  return r;
}

class RecordFiles : public ::testing::Test {
protected:
  // Each test writes the quick-window kind under its own names, so the process copy of one test
  // never answers for another's file.
  std::string dir = TempFolder("rec");
  // Kind, tag and test name together keep files apart in the shared folder. Works only while a
  // test is running, because current_test_info() is null otherwise.
  std::string PathOf(const Kind& k, const char* tag) {
    return KrPathJoin(dir, std::string(k.name) + "-" + tag + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".data");
  }
};

TEST_F(RecordFiles, EveryKindRoundTripsAndAnEmptyListIsTheHeadAlone) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    std::string path = PathOf(k, "rt");
    Bytes recs = Records(k.size, 3);
    ASSERT_EQ(k.write(3, recs.data(), path.c_str()), 0);
    // The raw bytes are checked apart from the read below, because a quick-window read can be
    // answered from the process copy without touching the file.
    Bytes file = ReadBytes(path);
    Bytes expect = Head(20, k.size, 3);
    expect.insert(expect.end(), recs.begin(), recs.end());
    EXPECT_EQ(file, expect);
    // Writing goes through path + ".tmp", which must not be left behind after a success.
    EXPECT_FALSE(Exists(path + ".tmp"));
    ReadResult r = Read(k, path);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.list, recs);

    std::string empty = PathOf(k, "empty");
    // A null record pointer is accepted when the count is 0.
    ASSERT_EQ(k.write(0, nullptr, empty.c_str()), 0);
    EXPECT_EQ(ReadBytes(empty), Head(20, k.size, 0));
    // Starting from a non-null pointer and a count of 7 proves that the reader itself sets null
    // and 0.
    r = Read(k, empty, reinterpret_cast<void*>(0x10), 7);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.count, 0);
    EXPECT_TRUE(r.listNull);
  }
}

// The lines of the shell's log while it is alive (GBK texts as written).
std::vector<std::string>* g_shellLog = nullptr;
// The hook is a plain function without a context argument, so it reaches the living ShellLog
// through g_shellLog. Lines of other modules are dropped, and the earlier hook is not called on.
void CatchShellLog(int module, int, const char* text) {
  if (g_shellLog != nullptr && module == KR_SHELL_LOG_MODULE) g_shellLog->push_back(text);
}
// Collects log lines for the length of a scope. Two must not be nested: the inner destructor
// clears g_shellLog, and the outer one would catch nothing more.
struct ShellLog {
  std::vector<std::string> lines;
  KR_LogSinkHookFun before;
  ShellLog() {
    // Set before the hook goes in; the destructor undoes both in reverse order, so the hook is not
    // left with a pointer to a dead vector.
    g_shellLog = &lines;
    before = KR_SetLogSinkHook(CatchShellLog);
  }
  ~ShellLog() {
    KR_SetLogSinkHook(before);
    g_shellLog = nullptr;
  }
};

TEST_F(RecordFiles, RefusalsLeaveFilesAndCallersAlone) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    std::string path = PathOf(k, "keep");
    Bytes recs = Records(k.size, 2);
    ASSERT_EQ(k.write(2, recs.data(), path.c_str()), 0);
    Bytes before = ReadBytes(path);

    // A negative count does nothing and says done.
    EXPECT_EQ(k.write(-1, recs.data(), path.c_str()), 0);
    EXPECT_EQ(ReadBytes(path), before);

    // An empty path: -4, the caller's list and count untouched.
    EXPECT_EQ(k.write(1, recs.data(), ""), -4);
    // An address that is never followed; it only has to be non-null and recognisable.
    void* marker = reinterpret_cast<void*>(0x10);
    ReadResult r = Read(k, "", marker, 7);
    EXPECT_EQ(r.rc, -4);
    EXPECT_EQ(r.count, 7);

    // A missing file: -2, untouched, and no file made.
    std::string missing = PathOf(k, "missing");
    r = Read(k, missing, marker, 7);
    EXPECT_EQ(r.rc, -2);
    EXPECT_EQ(r.count, 7);
    EXPECT_FALSE(r.listNull);
    EXPECT_FALSE(Exists(missing));

    // A folder that does not exist: every writer reports the failure.
    std::string nowhere = KrPathJoin(dir, "no-such-folder", std::string(k.name) + ".data");
    EXPECT_EQ(k.write(2, recs.data(), nowhere.c_str()), -2);
    EXPECT_FALSE(Exists(nowhere));

    // A write that cannot finish leaves the previous file as it was and says so in the log, naming the file.
    ASSERT_TRUE(::CreateDirectoryA((path + ".tmp").c_str(), nullptr));
    // Five records against the stored two, so even a partial overwrite would change the bytes
    // compared below.
    Bytes other = Records(k.size, 5);
    {
      // The folder just made at the ".tmp" name blocks the writer's temporary file, which forces
      // the failure. The inner block takes the hook out again before the cleanup.
      ShellLog log;
      EXPECT_EQ(k.write(5, other.data(), path.c_str()), -2);
      ASSERT_EQ(log.lines.size(), 1u);
      // The text is matched only up to the error code, whose value is left open.
      EXPECT_NE(log.lines[0].find("文件" + path + "保存失败(错误码:"), std::string::npos) << log.lines[0];
    }
    ::RemoveDirectoryA((path + ".tmp").c_str());
    EXPECT_EQ(ReadBytes(path), before);

    // A read-only file still reads.
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // For the quick-window kind this also shows that the failed write of five records did not
    // replace the process copy.
    r = Read(k, path);
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.list, recs);
  }
}

// Files are put on disk byte by byte rather than through the writer, so the quick-window reader
// has no process copy for these paths and must parse the file.
TEST_F(RecordFiles, StoredFilesByTable) {
  struct Case {
    const char* tag;
    // Built from the record size, because each row runs for every kind.
    std::function<Bytes(int)> file;  // from the kind's size
    int count;
    std::function<Bytes(int)> list;
    const char* reported;  // a text of the log line about the damaged file; null: none
  };
  // A wrong head size, a record size of 0 or one above the kind's gives no records. A smaller one
  // is accepted: records of s - 8 bytes are widened to s with the last 8 bytes zero. In "cut in a
  // record" the head says 3 but 2 * s - 5 bytes follow: one whole record, one completed with 5
  // zero bytes, one dropped, so the count is 2. The rows need a kind's size to be above 8.
  const Case cases[] = {
      {"head21", [](int s) { Bytes b = Head(21, s, 2); Bytes r = Records(s, 2); b.insert(b.end(), r.begin(), r.end()); return b; },
       0, [](int) { return Bytes(); }, "文件头损坏),其中的记录全部丢弃"},
      {"larger", [](int s) { Bytes b = Head(20, s + 4, 1); Bytes r = Records(s + 4, 1); b.insert(b.end(), r.begin(), r.end()); return b; },
       0, [](int) { return Bytes(); }, "文件头损坏),其中的记录全部丢弃"},
      {"smaller", [](int s) { Bytes b = Head(20, s - 8, 2); Bytes r = Records(s - 8, 2); b.insert(b.end(), r.begin(), r.end()); return b; },
       2, [](int s) { Bytes l(2 * s, 0); memset(&l[0], 'a', s - 8); memset(&l[s], 'b', s - 8); return l; }, nullptr},
      {"size0", [](int) { return Head(20, 0, 3); }, 0, [](int) { return Bytes(); }, "文件头损坏),其中的记录全部丢弃"},
      {"cut", [](int s) { Bytes b = Head(20, s, 4); Bytes r = Records(s, 2); b.insert(b.end(), r.begin(), r.end()); return b; },
       2, [](int s) { return Records(s, 2); }, "文件头记4条,完整读出2条,丢弃2条;"},
      {"cut in a record", [](int s) { Bytes b = Head(20, s, 3); Bytes r = Records(s, 2); b.insert(b.end(), r.begin(), r.end() - 5); return b; },
       2, [](int s) { Bytes l = Records(s, 2); memset(&l[2 * s - 5], 0, 5); return l; },
       "文件头记3条,完整读出1条,丢弃1条,另有1条被截断(缺少的字节按0读出);"},
      {"empty", [](int) { return Bytes(); }, 0, [](int) { return Bytes(); }, "文件头损坏),其中的记录全部丢弃"},
      {"whole", [](int s) { Bytes b = Head(20, s, 2); Bytes r = Records(s, 2); b.insert(b.end(), r.begin(), r.end()); return b; },
       2, [](int s) { return Records(s, 2); }, nullptr},
  };
  for (const Kind& k : Kinds()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k.name) + " " + c.tag);
      std::string path = PathOf(k, c.tag);
      const Bytes file = c.file(k.size);
      WriteBytes(path, file);
      ::DeleteFileA((path + ".bad").c_str());
      // Opened after the setup, so the lines counted come from the read.
      ShellLog log;
      ReadResult r = Read(k, path);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.count, c.count);
      // No records must come back as a null list, not as an allocated empty one.
      EXPECT_EQ(r.listNull, c.count == 0);
      EXPECT_EQ(r.list, c.list(k.size));
      // A damaged file is reported with what was dropped and kept aside whole; a sound one is neither.
      if (c.reported == nullptr) {
        // The streamed lines[0] is evaluated only when the check fails, that is, when there is a
        // line to show.
        EXPECT_TRUE(log.lines.empty()) << log.lines[0];
        EXPECT_FALSE(Exists(path + ".bad"));
        continue;
      }
      // Fatal, because the checks below index lines[0].
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].find(path), std::string::npos) << log.lines[0];
      EXPECT_NE(log.lines[0].find(c.reported), std::string::npos) << log.lines[0];
      EXPECT_NE(log.lines[0].find("原文件已保留为" + path + ".bad"), std::string::npos) << log.lines[0];
      EXPECT_EQ(ReadBytes(path + ".bad"), file);
    }
  }
}

TEST_F(RecordFiles, TheQuickWindowCopyAnswersOnlyForThePathItWasWrittenTo) {
  const Kind quick = Kinds()[1];
  std::string keyWnd = PathOf(quick, "KeyWnd");
  std::string initKeyWnd = PathOf(quick, "Init_KeyWnd");
  Bytes init = Records(quick.size, 1);
  // Written by hand, since a call to quick.write would make a process copy for this path and the
  // read below would prove nothing about the file.
  WriteBytes(initKeyWnd, [&] { Bytes b = Head(20, quick.size, 1); b.insert(b.end(), init.begin(), init.end()); return b; }());

  Bytes recs = Records(quick.size, 2);
  ASSERT_EQ(quick.write(2, recs.data(), keyWnd.c_str()), 0);
  ASSERT_TRUE(::DeleteFileA(keyWnd.c_str()));
  ReadResult r = Read(quick, keyWnd);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.list, recs);  // from the copy: the file is gone

  r = Read(quick, initKeyWnd);  // another path reads its own file
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.list, init);

  // The empty list must displace the two records remembered for this path.
  ASSERT_EQ(quick.write(0, nullptr, keyWnd.c_str()), 0);
  r = Read(quick, keyWnd);
  EXPECT_EQ(r.count, 0);
  EXPECT_TRUE(r.listNull);
}

// ---- the settings file

class IniFile : public ::testing::Test {
protected:
  std::string dir = TempFolder("ini");
  // Uses dir, so it has to stay declared after it.
  std::string path = KrPathJoin(dir, "UserConfig.ini");
  // Every test of the fixture shares one file name, so the contents are written afresh before
  // each.
  void SetUp() override {
    // The odd entries are deliberate inputs: a port with a trailing letter, an empty name, a
    // backup without an address, backups out of numeric order, and a value of 300 characters.
    std::string text =
        "[TradeServerOne]\r\nType=Option\r\nIP=127.0.0.1\r\nPort=9x\r\nSiteName=上海电信主站\r\nName=\r\n"
        "[TradeServerOneBack3]\r\nIP=10.0.0.3\r\nPort=7003\r\n"
        "[TradeServerOneBack2]\r\nPort=7002\r\n"
        "[TradeServerOneBack]\r\nIP=10.0.0.1\r\nPort=7000\r\n"
        "[TradeServerOneBack101]\r\nIP=10.0.1.1\r\nPort=7101\r\n"
        "[SYSTEM]\r\nLong=" + std::string(300, 'x') + "\r\n";
    WriteBytes(path, Bytes(text.begin(), text.end()));
  }
};

TEST_F(IniFile, ReadsGbkTextsNumbersAndCutsLongValues) {
  CKR_IniFile ini(path.c_str());
  EXPECT_STREQ(ini.GetString("TradeServerOne", "SiteName"), "上海电信主站");
  // "9x" gives 9: the number ends at the first character that is no digit. An empty value and a
  // missing key both give 0, so a caller cannot tell them from a stored 0.
  EXPECT_EQ(ini.GetInt("TradeServerOne", "Port"), 9);
  EXPECT_EQ(ini.GetInt("TradeServerOne", "Name"), 0);
  EXPECT_EQ(ini.GetInt("TradeServerOne", "Missing"), 0);
  EXPECT_STREQ(ini.GetString("NoSection", "IP"), "");
  // 300 characters are stored and 254 come back.
  EXPECT_EQ(ini.GetString("SYSTEM", "Long"), CString(std::string(254, 'x').c_str()));

  // The servers come back in the order of their numbers, not of the file, where Back3 stands
  // before Back.
  std::vector<KR_IniServer> backs = KrIniBackupServers(ini, "TradeServerOne");
  ASSERT_EQ(backs.size(), 2u);  // Back and Back3; Back2 has no address, Back101 is never read
  EXPECT_STREQ(backs[0].strAddress, "10.0.0.1");
  EXPECT_EQ(backs[0].nPort, 7000);
  EXPECT_STREQ(backs[1].strAddress, "10.0.0.3");
  EXPECT_EQ(backs[1].nPort, 7003);
}

TEST_F(IniFile, WritesKeepOtherLinesAndRefuseEmptyNames) {
  CKR_IniFile ini(path.c_str());
  EXPECT_TRUE(ini.WriteString("MarketServerOption", "SiteName", "期权行情"));
  EXPECT_TRUE(ini.WriteInt("MarketServerOption", "Port", -7));
  EXPECT_STREQ(ini.GetString("MarketServerOption", "SiteName"), "期权行情");
  EXPECT_EQ(ini.GetInt("MarketServerOption", "Port"), -7);
  EXPECT_STREQ(ini.GetString("TradeServerOne", "IP"), "127.0.0.1");

  // Taken after the two good writes, so any difference could only come from the refused ones.
  Bytes before = ReadBytes(path);
  EXPECT_FALSE(ini.WriteString("", "IP", "1.2.3.4"));
  EXPECT_FALSE(ini.WriteString("TradeServerOne", "", "1.2.3.4"));
  EXPECT_FALSE(ini.WriteInt("", "Port", 1));
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(IniFile, MakesOneMissingFolderLevelOnly) {
  std::string one = KrPathJoin(dir, "level1", "a.ini");
  CKR_IniFile a(one.c_str());
  EXPECT_TRUE(a.WriteString("S", "K", "v"));
  EXPECT_EQ(IsFolderExist(KrPathJoin(dir, "level1").c_str()), 1);
  EXPECT_STREQ(a.GetString("S", "K"), "v");

  // With two levels missing not even deep1 is made, and the value is not stored; the write's own
  // result is left unchecked.
  std::string two = KrPathJoin(dir, "deep1", "deep2", "b.ini");
  CKR_IniFile b(two.c_str());
  b.WriteString("S", "K", "v");
  EXPECT_EQ(IsFolderExist(KrPathJoin(dir, "deep1").c_str()), 0);
  EXPECT_STREQ(b.GetString("S", "K"), "");

  // A name without a folder part has no parent to make, and the answer is 0.
  EXPECT_EQ(EnsureParentFolder("nofolder.ini"), 0);
  EXPECT_EQ(IsFolderExist(path.c_str()), 0);  // a file is no folder
}

TEST(IniFileDefault, WithoutAGivenPathUsesUsercofigBesideTheProgram) {
  char exe[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder(exe, n);
  folder = folder.substr(0, folder.find_last_of('\\'));
  std::string expect = KrPathJoin(folder, "config", "usercofig.ini");
  // Noted before the write, so that the cleanup deletes the file only if this test brought it into
  // being.
  bool existed = Exists(expect);

  CKR_IniFile ini;
  // With FALSE as second argument the given path is not taken up; the write and GetPath below
  // still use the default.
  ini.SetPath("C:\\elsewhere\\UserConfig.ini", FALSE);
  ASSERT_TRUE(ini.WriteString("KrShellTest", "Probe", "1"));
  EXPECT_STREQ(ini.GetPath(), expect.c_str());
  // Read through the system call with the expected path, so the check does not rest on the class
  // under test.
  EXPECT_EQ(::GetPrivateProfileIntA("KrShellTest", "Probe", 0, expect.c_str()), 1);
  ::WritePrivateProfileStringA("KrShellTest", nullptr, nullptr, expect.c_str());
  if (!existed) ::DeleteFileA(expect.c_str());
}

// ---- the locked map

TEST(SiteEntry, MadeFromARecordFieldByField) {
  KR_struSiteRecord r;
  memset(&r, 'z', sizeof r);  // no text field is terminated; bytes past the entry's fields never reach it
  // Nine bytes are the 8 characters and the terminator; without it the text would run on into the
  // 'z' fill.
  memcpy(r.szAddress, "10.1.2.3", 9);
  r.nPort = 7711;
  r.nServerType = 10114;
  memcpy(r.szSecond, "second", 7);
  KR_struSiteEntry e = KrSiteEntryFromRecord(r, 10112);
  EXPECT_STREQ("10.1.2.3", e.szAddress);
  EXPECT_EQ(7711, e.nPort);
  // The marker is set by the conversion, as the record holds nothing but 'z' in the bytes not
  // assigned above.
  EXPECT_EQ('1', e.cMarker);
  EXPECT_EQ(10112, e.nKind) << "the kind given, not the record's";
  EXPECT_EQ(std::string(19, 'z'), e.szName) << "a full field keeps 19 bytes and its terminator";
  EXPECT_EQ(std::string(19, 'z'), e.szSiteName);
  EXPECT_STREQ("second", e.szSecond);
  // Comparing whole strings pins both the size of the spare field, 20 bytes, and its zero
  // contents.
  EXPECT_EQ(std::string(20, '\0'), std::string(e.szSpare, sizeof e.szSpare));
}

// InsertIfAbsent returns 0 when it stored the value and 1 when the key was there already. Lookup
// gives 0 for an absent key, so a stored 0 would look the same.
TEST(LockedIntMap, InsertKeepsTheFirstValueAndAbsentKeysReadZero) {
  CKR_LockedIntMap map;
  EXPECT_EQ(map.InsertIfAbsent(21011, 30001), 0);
  EXPECT_EQ(map.InsertIfAbsent(21011, 40001), 1);
  EXPECT_EQ(map.Lookup(21011), 30001);
  EXPECT_EQ(map.Lookup(21012), 0);
}

TEST(LockedIntMap, EachKeyIsInsertedOnceAcrossThreads) {
  CKR_LockedIntMap map;
  const int threads = 6, keys = 500;
  // Counts the successful inserts per key over all threads; atomic because several threads may add
  // to one element.
  std::vector<std::atomic<int>> inserted(keys);
  std::atomic<int> bad{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      // Every thread tries every key, so each key is contested by all six; the value 1000 + t
      // tells which thread won. t is captured by value because the loop changes it while threads
      // run.
      for (int k = 0; k < keys; ++k) {
        int rc = map.InsertIfAbsent(k, 1000 + t);
        // A return of -1 is tolerated and counts neither as an insert nor as an error; the check
        // below still demands exactly one insert per key.
        if (rc == 0) ++inserted[k];
        else if (rc != 1 && rc != -1) ++bad;
      }
    });
  // All threads must have ended before the counters are judged.
  for (auto& th : pool) th.join();
  EXPECT_EQ(bad.load(), 0);
  for (int k = 0; k < keys; ++k) {
    ASSERT_EQ(inserted[k].load(), 1) << k;
    // Any thread may win, so the value lies between 1000 and 1005; 0 would mean the key is absent.
    EXPECT_GE(map.Lookup(k), 1000);
  }
}

}  // namespace
