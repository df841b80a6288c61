// Local order files in a temporary hub folder: what is recorded, read, fetched and written.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <malloc.h>
#include <iterator>
#include <memory>

#include "AccountTestKit.h"
#include "KrAfx.h"
#include "KrPath.h"
#include "KrWindowHubHost.h"
#include "ToolBox.h"

namespace {

// Runs the local order store in a new temporary home folder, with the clock fixed and two
// registered servers that map shareholder codes to accounts. Recorded rows are filed under the
// account of their shareholder code and come back through KR_ZIVeravGetLocalData.
// SaveLocalOrderFiles writes them below Data, in a folder for their kind, and KR_ResetLocalOrders
// empties the memory so that the next read has to use the file. The stores, clock hook and home
// folder are shared by the whole process, so the fixture sets them up before each test and resets
// them after it.
const int kToday = 20261212;
// Has to give the same day as kToday: the store takes its date from this hook, while the tests put
// kToday into file heads and expect it there.
void FixedDay(SYSTEMTIME* st) {
  *st = SYSTEMTIME{};
  st->wYear = 2026;
  st->wMonth = 12;
  st->wDay = 12;
  st->wHour = 10;
}

std::string MakeTempFolder() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  // A folder no earlier run has used (process ids come round again).
  for (unsigned n = GetTickCount();; ++n) {
    std::string folder = KrPathJoin(base, "kr-orders-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n));
    // CreateDirectoryA fails when the name exists, so this one call both tests for the folder and
    // claims it; a separate check could lose the name to another run in between.
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
  }
}

// A file that cannot be opened gives an empty vector, so a missing file shows up as a wrong size
// in the comparisons.
std::vector<char> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The head is filled in here and not by KR_BuildLocalOrderFile, so the store is also tested on
// files its own builder did not make. A negative count goes into the head as given but stores no
// rows.
void WriteOrderFile(const std::string& path, int date, int count, int rowSize, char fill, int extraBytes = 0,
               int headSize = 116) {
  KR_struLocalTradeHead h;
  std::memset(&h, 0, sizeof h);
  h.nDate = date;
  h.nHeadSize = headSize;
  h.nCount = count;
  h.nRowSize = rowSize;
  std::strcpy(h.szMark, "KRTRADELOCALDATA20150304");
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<char*>(&h), sizeof h);
  std::vector<char> rows(static_cast<size_t>(count > 0 ? count : 0) * rowSize + extraBytes, fill);
  f.write(rows.data(), rows.size());
}

// An order answer row of the kind: result 0 (or given), shareholder code at +152, a marker byte.
std::vector<char> OrderRow(int rowSize, const char* holder, char marker, int result = 0) {
  std::vector<char> r(rowSize, 0);
  std::memcpy(r.data(), &result, 4);
  // At most 15 characters are copied into a zeroed row, so a zero byte follows the code even when
  // it is cut.
  std::strncpy(r.data() + 152, holder, 15);
  // The last byte is marked as well as offset 4, so a row that lost its end differs from the one
  // recorded when whole rows are compared.
  r[rowSize - 1] = marker;
  r[4] = marker;
  return r;
}

class LocalOrdersTest : public ::testing::Test {
protected:
  void SetUp() override {
    KR_ResetAccountStore();
    KR_ResetLocalOrders();
    // The earlier hook is kept for TearDown; without that, later tests in the process would go on
    // living on the fixed day.
    previousClock = KRComBaseTool_SetClockHook(FixedDay);
    home = MakeTempFolder();
    KR_SetHubHomeFolder(home.c_str());
    // Only the path is formed here. The folder does not exist until a test or a save makes it,
    // which AMissingDataFolderIsCreated relies on.
    data = KrPathJoin(home, "Data");
    // Two servers know shareholder A1 under different accounts: the later server wins.
    KR_RegisterServer(1, std::make_shared<HolderServer>(1, std::vector<std::pair<std::string, std::string>>{
                                                               {"A1", "ACC9"}, {"B1", "ACCB"}, {"X1", "../evil"}}));
    KR_RegisterServer(2, std::make_shared<HolderServer>(2, std::vector<std::pair<std::string, std::string>>{
                                                               {"A1", "ACC1"}, {"O1", "OPT1"}}));
  }
  // The temporary folder stays on disk, which is why MakeTempFolder has to look for an unused
  // name.
  void TearDown() override {
    KR_ResetAccountStore();
    KR_ResetLocalOrders();
    KRComBaseTool_SetClockHook(previousClock);
    KR_SetHubHomeFolder(nullptr);
  }
  // RecordLocalOrders takes a row count and one block but no row size, so the rows are joined
  // without gaps and must have the size of their kind: 216 bytes for 110200, 210 for 140200 and
  // 218 for 130200.
  void Record(int funNo, const std::vector<std::vector<char>>& rows) {
    std::vector<char> all;
    for (auto& r : rows) all.insert(all.end(), r.begin(), r.end());
    RecordLocalOrders(static_cast<int>(rows.size()), funNo, all.data());
  }
  // <data>\stockdata, made as an earlier run would have left it.
  std::string MakeStockFolder() {
    CreateDirectoryA(data.c_str(), nullptr);
    const std::string folder = KrPathJoin(data, "stockdata");
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
  }
  KR_ClockHookFun previousClock = nullptr;
  std::string home, data;
};

TEST_F(LocalOrdersTest, RecordedOrdersAreWrittenWithTheirHeadAndReadBack) {
  // One call carries rows of several accounts, and each row is filed by its own shareholder code:
  // 'a' ends up in ACC1 and 'd' in ACCB.
  Record(110200, {OrderRow(216, "A1", 'a'), OrderRow(216, "A1", 'b', -5), OrderRow(216, "ZZ", 'c'),
                  OrderRow(216, "B1", 'd')});
  Record(140200, {OrderRow(210, "O1", 'o')});
  char* buf = nullptr;
  int count = -1;
  EXPECT_EQ(0, KR_ZIVeravGetLocalData(110200, const_cast<char*>("ACC1"), buf, count, 0));
  ASSERT_EQ(1, count) << "a rejected row and one of an unknown shareholder are not recorded";
  EXPECT_EQ('a', buf[4]);
  delete[] buf;
  EXPECT_EQ(0, SaveLocalOrderFiles());

  const std::string stock = KrPathJoin(data, "stockdata", "ACC1.data");
  EXPECT_EQ(stock, KR_LocalOrderPath(110200, "ACC1"));
  const std::vector<char> row = OrderRow(216, "A1", 'a');
  EXPECT_EQ(KR_BuildLocalOrderFile(kToday, 1, 216, row.data()), ReadAll(stock)) << "head of today and the one row";
  EXPECT_EQ(116u + 216u, ReadAll(KrPathJoin(data, "stockdata", "ACCB.data")).size());
  EXPECT_EQ(116u + 210u, ReadAll(KrPathJoin(data, "optiondata", "OPT1.data")).size());

  // A new run reads the day's file.
  KR_ResetLocalOrders();
  // The block was freed above, and a pointer that is not null would be taken for a caller's
  // buffer.
  buf = nullptr;
  EXPECT_EQ(0, KR_ZIVeravGetLocalData(110200, const_cast<char*>("ACC1"), buf, count, 0));
  ASSERT_EQ(1, count);
  EXPECT_EQ(OrderRow(216, "A1", 'a'), std::vector<char>(buf, buf + 216));
  delete[] buf;
}

TEST_F(LocalOrdersTest, FilesOfAnotherDayOrThatDoNotFitGiveNoRows) {
  const std::string folder = MakeStockFolder();
  struct {
    const char* name;
    int date, count, rowSize, extra, headSize;
    int expect;
    char first;  // first byte of row 0 when rows are expected
  } cases[] = {
      {"today's file", kToday, 2, 216, 0, 116, 2, 'f'},
      {"shorter stored rows are padded", kToday, 2, 200, 0, 116, 2, 'f'},
      {"yesterday's file", kToday - 1, 2, 216, 0, 116, 0, 0},
      {"a count beyond the file", kToday, 3, 216, -1, 116, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, rows kept from the previous case could be answered in place of those in the
    // new file.
    KR_ResetLocalOrders();
    WriteOrderFile(KrPathJoin(folder, "ACC1.data"), c.date, c.count, c.rowSize, 'f', c.extra < 0 ? 0 : c.extra,
              c.headSize);
    if (c.extra < 0) {  // cut the last byte off
      std::vector<char> b = ReadAll(KrPathJoin(folder, "ACC1.data"));
      // Three rows make 116 + 3 * 216 = 764 bytes, and 763 remain. The two rows that are still
      // whole are not given either: a file that does not fit its head is refused entirely.
      b.pop_back();
      std::ofstream(KrPathJoin(folder, "ACC1.data"), std::ios::binary | std::ios::trunc).write(b.data(), b.size());
    }
    char* buf = nullptr;
    int count = -1;
    EXPECT_EQ(0, KR_ZIVeravGetLocalData(110200, const_cast<char*>("ACC1"), buf, count, 0));
    EXPECT_EQ(c.expect, count);
    if (c.expect > 0) {
      ASSERT_NE(nullptr, buf);
      const int kept = std::min(c.rowSize, 216);
      EXPECT_EQ(std::string(kept, 'f'), std::string(buf, kept));
      EXPECT_EQ(std::string(216 - kept, '\0'), std::string(buf + kept, 216 - kept));
    } else {
      EXPECT_EQ(nullptr, buf) << "buf untouched";
    }
    delete[] buf;
  }
}

TEST_F(LocalOrdersTest, YesterdaysLongerFileIsReplacedAndCut) {
  const std::string path = KrPathJoin(MakeStockFolder(), "ACC1.data");
  WriteOrderFile(path, kToday - 1, 5, 216, 'y');
  Record(110200, {OrderRow(216, "A1", 't')});
  char* buf = nullptr;
  int count = 0;
  KR_ZIVeravGetLocalData(110200, const_cast<char*>("ACC1"), buf, count, 0);
  EXPECT_EQ(1, count) << "the day starts empty";
  delete[] buf;
  SaveLocalOrderFiles();
  std::vector<char> bytes = ReadAll(path);
  // The old file had 116 + 5 * 216 = 1196 bytes and the new one has 332, so writing over it
  // without cutting would leave 864 bytes of yesterday's rows.
  ASSERT_EQ(116u + 216u, bytes.size()) << "the old file's tail is gone";
  EXPECT_EQ(kToday, KR_ReadInt32At(bytes.data(), 0));
  EXPECT_EQ('t', bytes[116 + 4]);
}

TEST_F(LocalOrdersTest, TheCallersBufferIsReusedWhenItHoldsTheRows) {
  Record(110200, {OrderRow(216, "A1", '1'), OrderRow(216, "A1", '2')});
  struct {
    int extra;  // bytes beyond (or short of) 2 × 216
    bool reused;
  } cases[] = {{0, true}, {-1, false}, {100, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.extra);
    const int len = 2 * 216 + c.extra;
    // The blocks are 432, 431 and 532 bytes long for 432 bytes of rows. They must come from new
    // char[], because the call may replace the block and the test releases whatever buf points to
    // with delete[].
    char* mine = new char[len];
    char* buf = mine;
    int count = 0;
    EXPECT_EQ(0, KR_ZIVeravGetLocalData(110200, const_cast<char*>("ACC1"), buf, count, len));
    EXPECT_EQ(2, count);
    if (c.reused) {
      EXPECT_EQ(mine, buf);
    }
    // A buffer one byte short is replaced (the heap may hand out the same address again, so the size
    // of the block tells).
    EXPECT_GE(_msize(buf), static_cast<size_t>(2 * 216));
    EXPECT_EQ('2', buf[216 + 4]);
    delete[] buf;
  }
  char* buf = nullptr;
  int count = 5;
  EXPECT_EQ(0, KR_ZIVeravGetLocalData(110200, const_cast<char*>("NOFILE"), buf, count, 0));
  EXPECT_EQ(0, count);
  EXPECT_EQ(nullptr, buf);
  // Set back to 5 to tell a count that was cleared from one left alone. An account without orders
  // gives 0 and clears it, a missing account gives -1 and leaves it, and a kind that is no order
  // also gives 0 but leaves it.
  count = 5;
  EXPECT_EQ(-1, GetLocalOrders(110200, nullptr, buf, count, 0));
  EXPECT_EQ(5, count);
  EXPECT_EQ(0, KR_ZIVeravGetLocalData(110201, const_cast<char*>("ACC1"), buf, count, 0)) << "not an order kind";
  EXPECT_EQ(5, count);
}

TEST_F(LocalOrdersTest, AnAccountTextThatIsNoSafeNameStaysInMemoryOnly) {
  Record(110200, {OrderRow(216, "X1", 'x')});
  char* buf = nullptr;
  int count = 0;
  KR_ZIVeravGetLocalData(110200, const_cast<char*>("../evil"), buf, count, 0);
  EXPECT_EQ(1, count) << "kept in memory";
  delete[] buf;
  EXPECT_EQ("", KR_LocalOrderPath(110200, "../evil"));
  // The call returns 0 although no file is made, so only the checks on disk below show that the
  // name was refused.
  EXPECT_EQ(0, WriteLocalOrderFile(1, "../evil", 110200, std::vector<char>(216).data()));
  SaveLocalOrderFiles();
  // From stockdata the account text would lead one level up, to evil.data in Data; the home folder
  // above that is checked too.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(KrPathJoin(data, "evil.data").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(KrPathJoin(home, "evil.data").c_str()));
}

TEST_F(LocalOrdersTest, AWriteReplacesTheFileWholeAndAFailedOneLeavesIt) {
  const std::string path = KrPathJoin(MakeStockFolder(), "ACC1.data");
  WriteOrderFile(path, kToday, 2, 216, 'e');
  const std::vector<char> old = ReadAll(path);
  // The write goes through "<path>.tmp": while that cannot be made (here a folder stands in its place, as a
  // full disk or a crash would stop the write) the day's file stays whole; a rewrite in place would have
  // cut it, and lost the day's orders when it stopped.
  ASSERT_TRUE(CreateDirectoryA((path + ".tmp").c_str(), nullptr));
  Record(110200, {OrderRow(216, "A1", 'n')});
  SaveLocalOrderFiles();
  EXPECT_EQ(old, ReadAll(path));
  RemoveDirectoryA((path + ".tmp").c_str());
  // Once it can, the new file takes the old one's place whole and no temporary file stays behind.
  SaveLocalOrderFiles();
  // No row was recorded between the two saves, so the failed one must neither have dropped the new
  // row nor counted it as written.
  const std::vector<char> now = ReadAll(path);
  ASSERT_EQ(116u + 3 * 216u, now.size()) << "the day's two rows and the new one";
  // The new row comes after the two read from the file: it starts at 116 + 2 * 216 = 548, and its
  // marker is at 552.
  EXPECT_EQ('n', now[116 + 2 * 216 + 4]);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((path + ".tmp").c_str()));
}

TEST_F(LocalOrdersTest, AMissingDataFolderIsCreated) {
  // MakeStockFolder is not called here, so the save has to create both Data and futuredata below
  // it.
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(data.c_str()));
  Record(130200, {OrderRow(218, "B1", 'f')});
  SaveLocalOrderFiles();
  EXPECT_EQ(116u + 218u, ReadAll(KrPathJoin(data, "futuredata", "ACCB.data")).size());
}

}  // namespace
