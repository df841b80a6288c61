// LegBook against the engine kit's fakes: the exports and their conventions, position files on disk
// (loading, bad files set aside, interrupted writes, id counter), the market lookups and subscriptions,
// the account registry with its re-binding, the feed worker's pass, a concurrency run and the cost of
// leg lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KrTestClock.h"
#include "KrEngineFakes.h"
#include "LegBookEngine.h"
#include "KrWindowTest.h"
#include "LogSink.h"
#include "ToolBox.h"

namespace {

// Ids under which the tests register servers with the fakes. Trade servers (5, 6) and market
// servers (7, 8) get different numbers, so a check of a recorded request's server field tells
// exactly where it went.
const int kOptionServer = 5;
const int kStockServer = 6;
const int kOptionMarket = 7;
const int kStockMarket = 8;

// Guards g_log. The log hook can be called from a thread other than the one running the test,
// since the feed worker and the positions run beside it, so the capture, the clearing in SetUp and
// the count take this lock.
std::mutex g_logMx;
std::vector<std::string> g_log;
void CaptureLog(int, int, const char* text) {
  std::lock_guard<std::mutex> g(g_logMx);
  g_log.push_back(text);
}
// Counts the captured rows that contain the text. The comparison adds 0 or 1 per row, so a row
// holding the text twice still counts once. Tests compare exact counts, which is why SetUp has to
// clear g_log before each test.
int CountLog(const char* part) {
  std::lock_guard<std::mutex> g(g_logMx);
  int n = 0;
  for (const auto& l : g_log) n += l.find(part) != std::string::npos;
  return n;
}

// Builds one zero-filled login row with the account number at byte 24; the zeros behind it end the
// string. Checks that ask which account a side holds read the same place, as pLoginRows + 24.
std::vector<char> LoginRow(const char* number) {
  std::vector<char> r(KR_ARB_LOGIN_ROW, 0);
  std::strcpy(r.data() + 24, number);
  return r;
}
// Two shareholder rows of one account: the number at byte 24 of each and a four-byte market at
// byte 40. The loop stores market 1 in the first row and market 2 in the second; tests that need
// the option market write 12 there themselves.
std::vector<char> HolderRows(const char* number) {
  std::vector<char> r(2 * KR_ARB_HOLDER_ROW, 0);
  for (int i = 0; i < 2; ++i) {
    std::strcpy(r.data() + i * KR_ARB_HOLDER_ROW + 24, number);
    const int market = i + 1;
    // The rows are plain bytes, so the market is copied in. Writing through an int pointer would
    // assume that each row starts at an aligned address, which the row size need not give.
    std::memcpy(r.data() + i * KR_ARB_HOLDER_ROW + 40, &market, 4);
  }
  return r;
}

// A caller's account record over rows it owns.
struct AccountRec {
  // info points into these two vectors. A copied AccountRec would still point at the rows of its
  // source, and assigning to a vector can move or shorten its buffer, so whoever replaces holders
  // must set pHolderRows and nHolderCount again, as OneOptionLeg does.
  std::vector<char> login, holders;
  CKRZIVeravServerAccountInfo info{};
  AccountRec(int id, int kind, const char* number) : login(LoginRow(number)), holders(HolderRows(number)) {
    info.nServerId = id;
    info.nKind = kind;
    info.pLoginRows = login.data();
    info.nLoginCount = 1;
    info.pHolderRows = holders.data();
    info.nHolderCount = 2;
  }
};

// Makes an account with server id 0. The registry test expects that same id on a loaded side whose
// account no server has offered, so positions prepared with this helper start unbound.
KR_ArbAccount ArbAccount(int kind, const char* number) {
  AccountRec r(0, kind, number);
  return KR_ArbAccountOf(r.info);
}

// GetTempPathA's result ends with a backslash, so the name is appended directly. The process id
// keeps two runs at the same time apart. Within one process the tests share the directory:
// CreateDirectoryA then fails because it exists, which is ignored, and SetUp has to empty it.
std::string TempDir(const char* name) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  std::string dir = std::string(base) + name + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

// Returns plain files only, in the order the file system gives, so callers search the list or rely
// on there being one entry. A directory that cannot be searched gives an empty list, the same
// result as an empty directory.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return names;
}

// All names are collected before the first delete, so deleting does not disturb a running search.
// Subdirectories and the directory itself stay.
void RemoveAll(const std::string& dir) {
  for (const auto& n : FilesIn(dir)) DeleteFileA((dir + "\\" + n).c_str());
}

// ASSERT_TRUE returns from the function it stands in, here just this helper: the failure is
// recorded, but the calling test goes on. Binary mode matters because the position bytes must not
// go through newline translation.
void WriteBytes(const std::string& path, const std::vector<char>& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// A stored position of the given id whose side 0 trades options on `number`.
std::vector<char> StoredPosition(__int64 id, int status, const char* number) {
  KR_ArbPositionData p;
  p.head.nId = id;
  p.head.nCreateDate = 20260105;
  // The time follows from the id so that the content agrees with the file names the tests write:
  // id 3 gives 90003, hence 3_20260105_90003.data.
  p.head.nCreateTime = 90000 + static_cast<int>(id);
  p.head.nStatus = status;
  p.SetAccount(0, ArbAccount(KR_ARB_ACC_OPTION, number));
  // The log row gives the stored file content beyond its fixed part, so the reader has rows to
  // restore and a shortened copy misses bytes it needs.
  p.AddLog(0, 0, "stored", "操作", '0');
  return KR_ArbFileBytes(p);
}

// Looks the id up under the table lock, but the pointer is used after that lock is gone. It stays
// valid only while nothing destroys the position, so fetch it again after OnExitData or OnDelArb.
// The concurrency run, where positions are deleted at any moment, searches the table itself and
// keeps the lock.
CKR_ArbPosition* Position(__int64 id) {
  CKRCriticalLock t(KR_LegBook().table);
  auto it = KR_LegBook().positions.find(id);
  return it == KR_LegBook().positions.end() ? nullptr : it->second;
}

// The definition stands in a later unnamed namespace block. Those blocks of one source file are
// the same namespace, so the declaration and the definition are one function.
void MarketLists(int n);  // the market lists of n options (below)

// A window test: the library's message boxes are answered by the harness (an unanswered one fails).
class LegBookTest : public KrWindowTest {
 protected:
  void SetUp() override {
    // The engine's day and the rows the tests date "today" come from one clock, the tests' exchange time: no
    // midnight falls between them.
    KrHoldTestClock();
    KrWindowTest::SetUp();
    // Install gives a test empty fakes; the monitor test calls it midway to take its servers away.
    // The market server handles must be reset with it, because they are remembered across calls
    // and would still name the servers of the previous test.
    CKR_EngineFakes::Get().Install();
    KR_ResetMarketServerHandles();
    {
      std::lock_guard<std::mutex> g(g_logMx);
      g_log.clear();
    }
    KR_SetLogSinkHook(CaptureLog);
    // The engine is given root_ and keeps its position files in the OPTARBDATA folder below it.
    // The folder must exist and be empty before Init, or the loading would pick up files left by
    // an earlier test of this process.
    root_ = TempDir("legbook");
    dir_ = root_ + "\\OPTARBDATA";
    CreateDirectoryA(dir_.c_str(), nullptr);
    RemoveAll(dir_);
  }
  void TearDown() override {
    // The exit comes first because it writes the positions to disk: files removed before it would
    // come back and be loaded by the next test. The log hook stays until afterwards, so rows
    // logged during the exit still reach CaptureLog.
    OnExitData();
    RemoveAll(dir_);
    KR_SetLogSinkHook(nullptr);
    KrWindowTest::TearDown();
  }
  // Kept apart from SetUp so that a test can first place files and register servers, which the
  // loading and the account binding then find. The const_cast is needed because the export takes a
  // plain char pointer.
  void Init() { OnInitPosit(const_cast<char*>(root_.c_str())); }

  // Returns the new id, or -1 if no head came back, a value the later calls treat as an absent
  // position. The head is allocated by the export and belongs to the caller, so it is deleted here
  // once its id is read.
  __int64 Create(__int64 ref = 11) {
    __KR_ArbPositionHead* head = nullptr;
    EXPECT_EQ(0, OnCreateArb(ref, head));
    const __int64 id = head ? head->nId : -1;
    delete head;
    return id;
  }
  // A position whose side 0 trades one option leg (2 per unit, kind 6) on the fake option server's
  // account "1001"; the option's snapshot has last price 0.1500.
  void OneOptionLeg(__int64& id) {
    CKR_EngineFakes& f = CKR_EngineFakes::Get();
    MarketLists(5);
    KRMD_struOptionSnapshot snap{};
    std::strcpy(snap.szCode, "10000001");
    snap.nLastPrice = 1500;
    // The snapshot is stored under 1104, the number the option quote requests use as well. Order
    // prices are taken from it: 1500 stands for 0.1500, as prices are counted in units of 0.0001.
    f.SetMarketRows(kOptionMarket, 1104, &snap, 1, sizeof snap);
    std::vector<char> holders(KR_ARB_HOLDER_ROW, 0);
    std::strcpy(holders.data() + 24, "1001");
    // Market 12 in the shareholder row marks it as the option market's. HolderRows would give 1
    // and 2, so this helper builds its single row by hand and registers the same bytes with the
    // fake server and with the caller's record.
    const int market = 12;
    std::memcpy(holders.data() + 40, &market, 4);
    f.AddTradeServer(kOptionServer, KR_ARB_ACC_OPTION, LoginRow("1001"), holders);
    Init();
    id = Create();
    AccountRec live(kOptionServer, KR_ARB_ACC_OPTION, "1001");
    // Assigning the vector leaves info with the old address and a count of two, so both are set
    // again on the next lines before the record is passed on.
    live.holders = holders;
    live.info.pHolderRows = live.holders.data();
    live.info.nHolderCount = 1;
    // The server had to be registered before this: an account that the trade layer does not report
    // is accepted with 0 and left unbound. As the assertion leaves just this helper, callers wrap
    // it in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(0, OnSetTradeAcc(id, KR_COMBPOS_FIRST, &live.info));
    // The four values are the price kind (2, the last price), the ticks added to it (0), the trade
    // kind (6, an option buy) and the chase kind (14).
    __KR_TradeType type{2, 0, 6, 14};
    OnSetTradeType(id, KR_COMBPOS_FIRST, KR_OPENCLOSE_OPEN, &type);
    __KR_BasketStock leg{};
    std::strcpy(leg.szCode, "510050C2600000001");
    std::strcpy(leg.szOptionCode, "10000001");
    leg.nMarket = 6;
    leg.nUnitQty = 2;
    // One unit of a leg with 2 per unit gives an order quantity of 2, the number the order tests
    // expect. The legs come last, after the account and the trade type are in place.
    OnSetTradeComb(id, KR_COMBPOS_FIRST, 1.0, nullptr, &leg, 1);
  }
  // The position's first request (an option buy of 10000001) is answered as order C9, which the account's
  // cancellable rows then show as still open; open is that row.
  void FirstOrderOpenAsC9(__int64 id, CKROptionAnsFun0304& open) {
    CKR_EngineFakes& f = CKR_EngineFakes::Get();
    __int64 packId = 0;
    {
      CKR_ArbPosition* p = Position(id);
      CKRCriticalLock g(p->lock);
      ASSERT_FALSE(p->data.requests.empty());
      // Requests are kept by their pack id, and the map is ordered, so begin() is the lowest id.
      // With one request sent, that is the one the answer has to name.
      packId = p->data.requests.begin()->first;
    }
    CKROptionReqFun0200 sent;
    std::memcpy(&sent, f.TradeRequests()[0].body.data(), sizeof sent);
    CKROptionAnsFun0200 ans{};
    // The answer repeats the batch number of the request. Together with the pack id this ties the
    // order number C9 to the leg it was sent for.
    std::memcpy(ans.szBatchNo, sent.szBatchNo, 24);
    std::strcpy(ans.szContractCode, "10000001");
    std::strcpy(ans.szOrderNo, "C9");
    ASSERT_EQ(0, OnSetTradeCombData(packId, nullptr, &ans, 1));
    // The order matters: the answer first makes C9 known to the position, then the account's open
    // rows, listing the same contract and order number, show it on the book. That second step is
    // what settles the pending trace in the unfinished leg test.
    open = CKROptionAnsFun0304{};
    std::strcpy(open.szFundAccount, "1001");
    std::strcpy(open.szContractCode, "10000001");
    std::strcpy(open.szOrderNo, "C9");
    open.nTradeType = 1;
    KRComBaseTool_GetDateMillTime(&open.nOrderDate, nullptr);
    // The export takes a non-const char pointer for the account, so a local array is passed and
    // not a string literal.
    char account[] = "1001";
    ASSERT_EQ(0, OnSetTradeCombData(&open, 1, account));
  }
  std::string root_, dir_;
};

}  // namespace

// ---- start, end and files ---------------------------------------------------------------------------

TEST_F(LegBookTest, InitLoadsOnceAndReloadsAfterExit) {
  // The file is written before Init and a second one after it, so the test can tell loading from
  // not loading: position 3 appears at once, position 20 only after an exit and a fresh Init.
  WriteBytes(dir_ + "\\3_20260105_90003.data", StoredPosition(3, 0, "1001"));
  Init();
  EXPECT_NE(nullptr, Position(3));
  EXPECT_TRUE(KR_FeedWorkerRunning());
  const __int64 id = Create();
  EXPECT_GT(id, 3) << "ids continue above the loaded ones";
  WriteBytes(dir_ + "\\20_20260105_90020.data", StoredPosition(20, 0, "1001"));
  Init();  // a second call before OnExitData changes nothing
  EXPECT_EQ(nullptr, Position(20));

  __KR_TradeType type{2, 1, 6, 14};
  ASSERT_EQ(0, OnSetTradeType(id, KR_COMBPOS_FIRST, KR_OPENCLOSE_OPEN, &type));
  // The exit both saves and destroys. The type set just above has not been written to a file by
  // this test, so finding it after the next Init shows that the exit stored it.
  ASSERT_EQ(0, OnExitData());
  EXPECT_EQ(nullptr, Position(3)) << "exit destroys every position";
  Init();
  ASSERT_NE(nullptr, Position(id)) << "the saved position is loaded again";
  ASSERT_NE(nullptr, Position(20));
  __KR_TradeType types[2] = {};
  ASSERT_EQ(0, OnGetTradeType(id, KR_OPENCLOSE_OPEN, types));
  EXPECT_EQ(6, types[0].nTradeKind);
  // Only an opening type was set, yet the closing one is there after the reload with kind 9, the
  // counterpart of opening kind 6.
  ASSERT_EQ(0, OnGetTradeType(id, KR_OPENCLOSE_CLOSE, types));
  EXPECT_EQ(9, types[0].nTradeKind);
}

TEST_F(LegBookTest, IdCounterRisesAboveLoadedIds) {
  WriteBytes(dir_ + "\\3_20260105_90003.data", StoredPosition(3, 0, "1001"));
  WriteBytes(dir_ + "\\9_20260105_90009.data", StoredPosition(9, 0, "1001"));
  // The name differs, but the content has id 9 again. It must not become a third position: the
  // count below stays 2, for ids 3 and 9.
  WriteBytes(dir_ + "\\9_20260105_90099.data", StoredPosition(9, 0, "1002"));  // a second file of id 9
  // Earlier tests of the process have already used ids, so the counter is put back to 1. Loading 3
  // and 9 then has to raise it, and the next id is exactly 10; without the reset a high old
  // counter would hide a missing raise.
  KR_LegBook().nextId = 1;
  Init();
  __KR_ArbPositionHead* heads = nullptr;
  // The count starts at -1, so a call that returned 0 without setting it would fail the check. The
  // array that comes back belongs to the caller and is freed with delete[].
  int count = -1;
  ASSERT_EQ(0, OnGetArbPosit(heads, count));
  EXPECT_EQ(2, count);
  delete[] heads;
  EXPECT_EQ(10, Create());
}

TEST_F(LegBookTest, BadFilesAreSetAsideAndTheRestLoads) {
  const std::vector<char> good = StoredPosition(4, 0, "1001");
  WriteBytes(dir_ + "\\4_20260105_90004.data", good);
  // Ten bytes short, so the file ends before the content its header announces. The next case has
  // the full length and a wrong first byte, which a check of the size alone would let through.
  std::vector<char> cut(good.begin(), good.end() - 10);
  WriteBytes(dir_ + "\\5_20260105_90005.data", cut);
  std::vector<char> badHead = StoredPosition(6, 0, "1001");
  badHead[0] = 7;
  WriteBytes(dir_ + "\\6_20260105_90006.data", badHead);
  WriteBytes(dir_ + "\\8_20260105_90008.data.tmp", StoredPosition(8, 0, "1001"));  // a write that never renamed
  // Valid bytes under a name that is no position file. Like the .tmp file it has to be left alone,
  // not renamed and not reported, which the exact count of two log rows below depends on.
  WriteBytes(dir_ + "\\notes.txt", good);
  Init();
  EXPECT_NE(nullptr, Position(4));
  EXPECT_EQ(nullptr, Position(5));
  EXPECT_EQ(nullptr, Position(6));
  EXPECT_EQ(nullptr, Position(8)) << "temp files are not position files";
  // Listed after Init because the renaming is part of loading. A bad file keeps its whole name and
  // gets .bad behind it, so its content stays available and the next loading does not meet it
  // again.
  const std::vector<std::string> files = FilesIn(dir_);
  auto has = [&](const std::string& n) { return std::find(files.begin(), files.end(), n) != files.end(); };
  EXPECT_TRUE(has("5_20260105_90005.data.bad"));
  EXPECT_TRUE(has("6_20260105_90006.data.bad"));
  EXPECT_FALSE(has("5_20260105_90005.data"));
  EXPECT_EQ(2, CountLog("组合持仓文件已损坏"));
  __KR_ArbPositionHead* heads = nullptr;
  int count = 0;
  OnGetArbPosit(heads, count);
  EXPECT_EQ(1, count);
  delete[] heads;
}

// Saves a long version and then a short one over it. If the second save wrote into the old file
// without replacing it, the end of the long version would remain and the size would be too large.
TEST_F(LegBookTest, SaveReplacesTheFileWhole) {
  Init();
  const __int64 id = Create();
  CKR_ArbPosition* p = Position(id);
  ASSERT_NE(nullptr, p);
  {
    CKRCriticalLock g(p->lock);
    for (int i = 0; i < 20; ++i) p->data.AddLog(0, 0, "row", "操作", '0');
  }
  // The save function returns 1 for success and 0 for failure, the other way round from the
  // exports, where 0 is success.
  ASSERT_EQ(1, KR_SaveArbFile(dir_, p));
  {
    CKRCriticalLock g(p->lock);
    // Fixes the number of rows at 3, whatever creation may have logged before the loop added its
    // 20. The expected size depends on this number.
    p->data.side[0].logs.resize(3);
  }
  ASSERT_EQ(1, KR_SaveArbFile(dir_, p));
  const std::string path = KR_ArbFilePath(dir_, p->data.head);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  const DWORD size = GetFileSize(h, nullptr);
  CloseHandle(h);
  // The position has no legs and no order or fill rows, so the file is the fixed 628 bytes plus
  // three log rows.
  EXPECT_EQ(628u + 3 * sizeof(__KR_TradeInfo_Log), size) << "no old tail behind the new content";
  EXPECT_EQ(1u, FilesIn(dir_).size()) << "no temp file left";
  // The directory does not exist, so the file cannot be opened. The failure shows twice: as return
  // value 0 and as one log row, which is counted next.
  EXPECT_EQ(0, KR_SaveArbFile(root_ + "\\missing\\dir", p)) << "a file that cannot be written is reported";
  EXPECT_EQ(1, CountLog("组合持仓文件无法写入"));
}

// ---- exports ------------------------------------------------------------------------------------------

TEST_F(LegBookTest, CreateAndDeleteUseTheStoredHead) {
  Init();
  __KR_ArbPositionHead* head = nullptr;
  ASSERT_EQ(0, OnCreateArb(77, head));
  ASSERT_NE(nullptr, head);
  EXPECT_EQ(77, head->nReference);
  EXPECT_EQ(0, head->nStatus);
  const __int64 id = head->nId;
  // Create is called again while the first head is still in use: ids are consecutive, and both
  // positions are needed so that the delete below can be seen to remove one and leave the other.
  EXPECT_EQ(id + 1, Create()) << "new ids";
  ASSERT_EQ(0, OnExitData());  // writes both files
  Init();
  ASSERT_EQ(2u, FilesIn(dir_).size());

  __KR_ArbPositionHead stale = *head;
  // A path built from this copy would name a file that does not exist. The delete must therefore
  // take only the id from the caller and find the file through the head it stores; otherwise the
  // position would go and its file stay, to be loaded again.
  stale.nCreateTime = 1;  // the caller's copy names another file
  __KR_ArbPositionHead absent = *head;
  absent.nId = 999;
  EXPECT_EQ(-1, OnDelArb(&absent));
  EXPECT_EQ(-1, OnDelArb(nullptr));
  EXPECT_EQ(2u, FilesIn(dir_).size());
  EXPECT_EQ(0, OnDelArb(&stale));
  EXPECT_EQ(nullptr, Position(id));
  const std::vector<std::string> left = FilesIn(dir_);
  ASSERT_EQ(1u, left.size());
  // find returning 0 means that the remaining name begins with the second id and its underscore,
  // so the file of the other position was not touched.
  EXPECT_EQ(0u, left[0].find(std::to_string(id + 1) + "_"));
  // A single head comes from OnCreateArb and is freed with delete, unlike the arrays of the list
  // queries, which need delete[]. It is kept this long because the copies above were made from it
  // after the exit.
  delete head;
}

TEST_F(LegBookTest, QueriesKeepTheirConventions) {
  Init();
  const __int64 id = Create();
  CKR_ArbPosition* p = Position(id);
  {
    // Side 0 gets an option account with one order row, side 1 a stock account with one log row.
    // Each query below can then be asked once of the side that answers it and once of the side
    // that refuses.
    CKRCriticalLock g(p->lock);
    p->data.SetAccount(0, ArbAccount(KR_ARB_ACC_OPTION, "1001"));
    p->data.SetAccount(1, ArbAccount(KR_ARB_ACC_STOCK, "2002"));
    CKROptionAnsFun0303 row{};
    std::strcpy(row.szFundAccount, "1001");
    p->data.MergeOptionOrders(0, &row, 1, 0);
    p->data.AddLog(1, 0, "visible", "操作", '0');
  }
  // the account type decides which row kinds a side answers
  CKROptionAnsFun0303* opt = nullptr;
  int n = -1;
  EXPECT_EQ(0, OnGetArbCombData(id, KR_COMBPOS_FIRST, opt, n));
  ASSERT_EQ(1, n);
  // Remembers the address so the refused call can be checked: it must return -1 without freeing or
  // replacing the array, which the caller still owns.
  CKROptionAnsFun0303* keep = opt;
  EXPECT_EQ(-1, OnGetArbCombData(id, KR_COMBPOS_SECOND, opt, n));
  EXPECT_EQ(keep, opt) << "a refused call leaves the caller's array";
  EXPECT_EQ(0, OnGetArbCombData(id, KR_COMBPOS_FIRST, opt, n));  // the earlier array is taken back
  CKRStockAnsFun0303* stock = nullptr;
  EXPECT_EQ(-1, OnGetArbCombData(id, KR_COMBPOS_FIRST, stock, n));
  EXPECT_EQ(0, OnGetArbCombData(id, KR_COMBPOS_SECOND, stock, n));
  EXPECT_EQ(0, n);
  // No rows means count 0 together with a null pointer and return value 0. An empty result is
  // therefore told from a refused call by the return value.
  EXPECT_EQ(nullptr, stock);
  CKROptionAnsFun0304* cancellable = nullptr;
  // The extra argument asks for the cancellable rows. The row merged above is an order row and not
  // one of these, so the count is 0 although the same side answers.
  EXPECT_EQ(0, OnGetArbCombData(id, KR_COMBPOS_FIRST, cancellable, n, KR_ARB_CANCELLABLE));
  EXPECT_EQ(0, n);
  __KR_TradeInfo_Log* logs = nullptr;
  EXPECT_EQ(0, OnGetArbCombData(id, KR_COMBPOS_SECOND, logs, n));
  ASSERT_EQ(1, n) << "visible rows only";
  EXPECT_STREQ("visible", logs[0].szText);
  delete[] logs;
  delete[] opt;

  CKRZIVeravServerAccountInfo accounts[2] = {};
  ASSERT_EQ(0, OnGetArbTrade(id, accounts));
  EXPECT_EQ(KR_ARB_ACC_OPTION, accounts[0].nKind);
  EXPECT_STREQ("2002", accounts[1].pLoginRows + 24);
  // Each account record comes back with three arrays of its own that the caller must free.
  // delete[] accepts a null pointer, so a side without rows needs no special case.
  for (auto& a : accounts) {
    delete[] a.pLoginRows;
    delete[] a.pHolderRows;
    delete[] a.pItems;
  }
  // absent ids
  __KR_BasketStock* legs = nullptr;
  EXPECT_EQ(-1, OnGetArbComb(4242, KR_COMBPOS_FIRST, legs, n));
  EXPECT_EQ(-1, OnGetArbTrade(4242, accounts));
  // opt was freed above and is set to null within the call. The query takes back an array handed
  // in, so a stale pointer here would be freed a second time if the call got that far.
  EXPECT_EQ(-1, OnGetArbCombData(4242, KR_COMBPOS_FIRST, opt = nullptr, n));
  __KR_ArbPositionHead h{};
  h.nId = 55;
  // The head query answers 0 for an absent id, while the queries around it answer -1. A caller can
  // see the difference only in the head, so it is filled with 55 first and must still hold it.
  EXPECT_EQ(0, OnGetArbPosit(4242, h));
  EXPECT_EQ(55, h.nId) << "an absent id leaves the head";
  __KR_Unfinish* rows = nullptr;
  EXPECT_EQ(-1, OnGetArbUnfinishComb(4242, KR_COMBPOS_FIRST, rows, n));
}

TEST_F(LegBookTest, TradeAccountsBindOnlyWhenLoggedInAndNew) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  f.AddTradeServer(kOptionServer, KR_ARB_ACC_OPTION, LoginRow("1001"), HolderRows("1001"));
  // Status 3 means opening has begun. The account 9999 is known to no server here, which makes it
  // easy to see whether the later call replaced it.
  WriteBytes(dir_ + "\\3_20260105_90003.data", StoredPosition(3, 3, "9999"));  // already opening
  Init();
  const __int64 id = Create();
  AccountRec live(kOptionServer, KR_ARB_ACC_OPTION, "1001");
  AccountRec unknown(44, KR_ARB_ACC_OPTION, "4444");
  // Returns 0 although nothing is bound: the return value says only that the position exists.
  // Whether the account was taken must be read back, as is done with OnGetArbTrade below.
  EXPECT_EQ(0, OnSetTradeAcc(id, KR_COMBPOS_SECOND, &unknown.info));
  EXPECT_EQ(0, OnSetTradeAcc(id, KR_COMBPOS_FIRST, &live.info));
  EXPECT_EQ(0, OnSetTradeAcc(3, KR_COMBPOS_FIRST, &live.info));
  EXPECT_EQ(-1, OnSetTradeAcc(4242, KR_COMBPOS_FIRST, &live.info));
  CKRZIVeravServerAccountInfo accounts[2] = {};
  ASSERT_EQ(0, OnGetArbTrade(id, accounts));
  EXPECT_EQ(kOptionServer, accounts[0].nServerId);
  EXPECT_EQ(0, accounts[1].nLoginCount) << "an account the layer does not report is not bound";
  // One statement for the loop body, with the three frees joined by commas. The arrays must go
  // before accounts is filled again for position 3, or the first set would be lost.
  for (auto& a : accounts) delete[] a.pLoginRows, delete[] a.pHolderRows, delete[] a.pItems;
  ASSERT_EQ(0, OnGetArbTrade(3, accounts));
  EXPECT_STREQ("9999", accounts[0].pLoginRows + 24) << "a started position keeps its account";
  for (auto& a : accounts) delete[] a.pLoginRows, delete[] a.pHolderRows, delete[] a.pItems;
}

// Three files: accounts 1001 at status 0 and at status 8, and 1002 at status 0. The server known
// at Init offers 1001, so positions 3 and 4 get server 5 whatever their status, and position 5
// keeps 0.
TEST_F(LegBookTest, RegistryRebindsLoadedSidesOnce) {
  WriteBytes(dir_ + "\\3_20260105_90003.data", StoredPosition(3, 0, "1001"));
  WriteBytes(dir_ + "\\4_20260105_90004.data", StoredPosition(4, 8, "1001"));
  WriteBytes(dir_ + "\\5_20260105_90005.data", StoredPosition(5, 0, "1002"));
  CKR_EngineFakes::Get().AddTradeServer(kOptionServer, KR_ARB_ACC_OPTION, LoginRow("1001"), HolderRows("1001"));
  Init();
  for (__int64 id : {3, 4, 5}) {
    CKR_ArbPosition* p = Position(id);
    ASSERT_NE(nullptr, p);
    CKRCriticalLock g(p->lock);
    EXPECT_EQ(id == 5 ? 0 : kOptionServer, p->data.side[0].account.serverId) << id;
  }
  // the same server offered again with other rows changes nothing
  AccountRec again(kOptionServer, KR_ARB_ACC_OPTION, "1002");
  // Server 5 is already registered with account 1001. Offering it with 1002 is answered with 0 but
  // not taken up, so position 5, which waits for 1002, stays unbound. A server is thus read once,
  // by its id.
  EXPECT_EQ(0, OnSetAccInfo(&again.info));
  EXPECT_EQ(-1, OnSetAccInfo(nullptr));
  {
    CKR_ArbPosition* p = Position(5);
    CKRCriticalLock g(p->lock);
    EXPECT_EQ(0, p->data.side[0].account.serverId);
  }
  // a new server of the same type and account re-binds
  AccountRec other(12, KR_ARB_ACC_OPTION, "1002");
  // Server 12 is new and has the option type and the number 1002, both of which must match before
  // the side of position 5 takes its id.
  EXPECT_EQ(0, OnSetAccInfo(&other.info));
  CKR_ArbPosition* p = Position(5);
  CKRCriticalLock g(p->lock);
  EXPECT_EQ(12, p->data.side[0].account.serverId);
}

TEST_F(LegBookTest, AnswersReachThePositionThatSentTheRequest) {
  Init();
  const __int64 a = Create(), b = Create();
  // Both positions have the same account on side 1, so the account cannot decide who gets the
  // answer. Only b holds the request mark 901, and the row must end up there and nowhere else.
  for (__int64 id : {a, b}) {
    CKR_ArbPosition* p = Position(id);
    CKRCriticalLock g(p->lock);
    p->data.SetAccount(1, ArbAccount(KR_ARB_ACC_OPTION, "1001"));
    if (id == b) p->data.requests[901] = __KR_RequestMark{901, {}, {}};
  }
  CKROptionAnsFun0200 row{};
  row.nResult = 0;
  // The batch number is ten raw bytes, copied by length. The literal is split before 01 because a
  // hex escape takes every hex digit that follows: written together, the last escape and 01 would
  // be read as one value.
  std::memcpy(row.szBatchNo,
              "KR\x1a\x01\x05\x0a\x1f\x06"
              "01",
              10);
  std::strcpy(row.szContractCode, "10000001");
  std::strcpy(row.szOrderNo, "C9");
  __KR_AnsHead_Normal head{};
  // A key that no position holds is no error for the caller: the answer is dropped with 0. A null
  // row pointer with a count of 1 is refused with -1.
  EXPECT_EQ(0, OnSetTradeCombData(900, &head, &row, 1)) << "a key no position holds";
  EXPECT_EQ(-1, OnSetTradeCombData(901, &head, static_cast<CKROptionAnsFun0200*>(nullptr), 1));
  EXPECT_EQ(0, OnSetTradeCombData(901, &head, &row, 1));
  {
    CKRCriticalLock g(Position(a)->lock);
    EXPECT_TRUE(Position(a)->data.side[1].optAnsKeeps.empty());
  }
  CKRCriticalLock g(Position(b)->lock);
  // The position was found by the key and the side by what the side holds: the option account is
  // on side 1. One kept answer and a log row naming the contract and order number are the trace
  // left behind.
  ASSERT_EQ(1u, Position(b)->data.side[1].optAnsKeeps.size());
  EXPECT_STREQ("品种:10000001, 委托成功,合同号:C9.", Position(b)->data.side[1].logs.back().szText);
  CKRStockAnsFun0200 stockRow{};
  EXPECT_EQ(0, OnSetTradeCombData(901, &stockRow, 1)) << "stock order answers are accepted";
}

// ---- market lookups and subscriptions --------------------------------------------------------------------

namespace {

// The codes follow from the row number, so tests can compute them: row 7 has option code 10000007
// and trading code 510050C2600000007. That makes either code of any row available without a
// search.
CKRDCM_struOptionMarketCode CodeRow(int i) {
  CKRDCM_struOptionMarketCode r{};
  std::snprintf(r.szOptionCode, sizeof r.szOptionCode, "%08d", 10000000 + i);
  std::snprintf(r.szTradeCode, sizeof r.szTradeCode, "510050C26%08d", i);
  r.nMarket = 6;
  return r;
}
// Has the same two codes as CodeRow(i), so a code found in one list can be looked up in the other.
// The upper limit is 10000 + i, a different value in each row, which shows by itself which record
// a lookup returned.
KRMD_struOptionBasicInfo BasicRow(int i) {
  KRMD_struOptionBasicInfo r;
  std::memset(&r, 0, sizeof r);
  const CKRDCM_struOptionMarketCode c = CodeRow(i);
  // Whole fields are copied, 16 and 24 bytes, with the zeros behind the text, so both records hold
  // identical bytes there.
  std::memcpy(r.szOptionCode, c.szOptionCode, 16);
  std::memcpy(r.szTradeCode, c.szTradeCode, 24);
  r.nHighLimitPrice = static_cast<uint32_t>(10000 + i);
  r.nRefPrice = 5000;
  return r;
}
// Registers one option and one stock market server and fills the two option lists, codes under
// 1012 and basic information under 1032. Tests that need other rows set them again afterwards
// under the same number; the tests that call Init do so after this.
void MarketLists(int n) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  f.AddMarketServer(kOptionMarket, 10213);
  f.AddMarketServer(kStockMarket, 10211);
  std::vector<CKRDCM_struOptionMarketCode> codes;
  std::vector<KRMD_struOptionBasicInfo> basics;
  for (int i = 0; i < n; ++i) codes.push_back(CodeRow(i)), basics.push_back(BasicRow(i));
  f.SetMarketRows(kOptionMarket, 1012, codes.data(), n, sizeof codes[0]);
  f.SetMarketRows(kOptionMarket, 1032, basics.data(), n, sizeof basics[0]);
}

}  // namespace

// The index of a pass's copy answers as the scan does: the first record matching either code, also when a
// code is listed twice or one record's option code is another's trading code.
TEST_F(LegBookTest, IndexedLookupAnswersAsTheScan) {
  MarketLists(1);
  std::vector<CKRDCM_struOptionMarketCode> codes;
  for (int i = 0; i < 20; ++i) codes.push_back(CodeRow(i));
  codes.push_back(CodeRow(5));
  // The changed market is what tells the two records of code 10000005 apart: a result with market
  // 7 would mean that the later one won.
  codes.back().nMarket = 7;  // a second record of code 5: never found
  // These become rows 21 to 24 of the list. X1 is an option code in row 21 and a trading code in
  // row 22; for X2 it is the reverse, trading code in row 23 and option code in row 24. An index
  // that tried one kind of code first would get one of the two wrong.
  const char* crossed[][2] = {{"X1", "T21"}, {"O22", "X1"}, {"O23", "X2"}, {"X2", "T24"}};
  for (auto& c : crossed) {
    CKRDCM_struOptionMarketCode r{};
    std::strcpy(r.szOptionCode, c[0]);
    std::strcpy(r.szTradeCode, c[1]);
    codes.push_back(r);
  }
  CKR_EngineFakes::Get().SetMarketRows(kOptionMarket, 1012, codes.data(), static_cast<int>(codes.size()),
                                       sizeof codes[0]);
  // Besides the crossed codes there are lookups that should miss. The last is 28 characters long,
  // longer than the 24-byte trading code field, and begins with a listed code, so the scan and the
  // index must treat the excess alike.
  std::vector<std::string> queries = {"X1", "X2", "T21", "O22", "none", "", "510050C2600000005ABCDEFGHIJK"};
  for (int i = 0; i < 20; ++i) queries.push_back(codes[i].szOptionCode), queries.push_back(codes[i].szTradeCode);
  CKR_LegLookup indexed;
  for (int i = 0; i < 9; ++i) indexed.FindCode("warm");  // the index is built from the ninth lookup on
  for (const std::string& q : queries) {
    // A lookup made with false stays with the plain scan and serves as the reference. It is new
    // for every query and lives to the end of the loop body, so its record can still be compared
    // with the indexed one.
    CKR_LegLookup scan(false);
    const CKRDCM_struOptionMarketCode* a = scan.FindCode(q.c_str());
    const CKRDCM_struOptionMarketCode* b = indexed.FindCode(q.c_str());
    // Both must find something or both nothing, before either pointer is read. The records are
    // then compared byte by byte, so a different record with the same code would also be noticed.
    ASSERT_EQ(a == nullptr, b == nullptr) << q;
    if (a) {
      EXPECT_EQ(0, std::memcmp(a, b, sizeof *a)) << q;
    }
  }
  const CKRDCM_struOptionMarketCode* five = indexed.FindCode("10000005");
  ASSERT_NE(nullptr, five);
  EXPECT_EQ(6, +five->nMarket) << "the first record of a code";
  const CKRDCM_struOptionMarketCode* x1 = indexed.FindCode("X1");
  ASSERT_NE(nullptr, x1);
  EXPECT_STREQ("T21", x1->szTradeCode) << "option code X1 comes before trading code X1";
  const CKRDCM_struOptionMarketCode* x2 = indexed.FindCode("X2");
  ASSERT_NE(nullptr, x2);
  EXPECT_STREQ("O23", x2->szOptionCode) << "trading code X2 comes before option code X2";
}

TEST_F(LegBookTest, LookupsFindByEitherCode) {
  MarketLists(50);
  CKRDCM_struOptionMarketCode code;
  EXPECT_EQ(1, KR_FindOptionCode("10000007", &code));
  EXPECT_STREQ("510050C2600000007", code.szTradeCode);
  EXPECT_EQ(1, KR_FindOptionCode("510050C2600000009", &code));
  EXPECT_STREQ("10000009", code.szOptionCode);
  // The return value 1 means the search was carried out, not that it found something. Callers have
  // to look at the record, which is zeroed on a miss; 0 is returned here for a null code.
  EXPECT_EQ(1, KR_FindOptionCode("nothing", &code));
  EXPECT_EQ(0, code.szOptionCode[0]) << "not found: zeroed";
  EXPECT_EQ(0, KR_FindOptionCode(nullptr, &code));
  KRMD_struOptionBasicInfo basic;
  EXPECT_EQ(1, KR_FindOptionBasicInfo("10000003", &basic));
  EXPECT_EQ(10003u, basic.nHighLimitPrice);
  CKR_LegLookup lookup;
  ASSERT_NE(nullptr, lookup.FindBasic("510050C2600000004"));
  EXPECT_EQ(10004u, lookup.FindBasic("510050C2600000004")->nHighLimitPrice);
  EXPECT_EQ(nullptr, lookup.FindCode("x"));
  KRMD_struOptionSnapshot snap{};
  // The snapshot has a trading code and no prices, so the upper limit 10004 can only come from row
  // 4 of the basic information, reached through the lookup passed along.
  std::strcpy(snap.szTradeCode, "510050C2600000004");
  EXPECT_EQ(10004 + 10, KR_OptionPriceByKind(0, snap, 4, &lookup)) << "upper limit plus 4 steps of 0.0001 x 1";

  // keyed snapshot reads
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  KRMD_struOptionSnapshot os{};
  // The stored snapshot is keyed by the option code, while the read below passes the trading code.
  // It succeeds only if the trading code is first translated through the code list.
  std::strcpy(os.szCode, "10000003");
  os.nLastPrice = 1234;
  f.SetMarketRows(kOptionMarket, 1104, &os, 1, sizeof os);
  KRMD_struOptionSnapshot got{};
  EXPECT_EQ(0, KR_GetOptionSnapshot("510050C2600000003", &got, 6));
  EXPECT_EQ(1234u, got.nLastPrice);
  KRMD_struStockSnapshot ss{};
  std::strcpy(ss.szCode, "510050");
  ss.nLastPrice = 25000;
  f.SetMarketRows(kStockMarket, 1101, &ss, 1, sizeof ss);
  KRMD_struStockSnapshot gotStock{};
  EXPECT_EQ(0, KR_GetStockSnapshot("510050", &gotStock, 1));
  EXPECT_EQ(25000u, gotStock.nLastPrice);
}

TEST_F(LegBookTest, LegsSubscribeQuotesAndIndicators) {
  MarketLists(5);
  Init();
  const __int64 id = Create();
  // Three option legs on two underlyings, 510050 twice and 510300 once. The repeat is there to
  // show that an underlying is subscribed once: three options, but two stock codes.
  __KR_BasketStock legs[3] = {};
  std::strcpy(legs[0].szCode, "510050C2600000001");
  std::strcpy(legs[0].szOptionCode, "10000001");
  std::strcpy(legs[1].szCode, "510050P2600000002");
  std::strcpy(legs[1].szOptionCode, "10000002");
  std::strcpy(legs[2].szCode, "510300C2600000003");
  std::strcpy(legs[2].szOptionCode, "10000003");
  for (auto& l : legs) l.nMarket = 6, l.nUnitQty = 1;
  ASSERT_EQ(0, OnSetTradeComb(id, KR_COMBPOS_FIRST, 2.0, nullptr, legs, 3));
  const auto reqs = CKR_EngineFakes::Get().MarketRequests();
  // One call for the legs sends three requests in a fixed order: option quotes (1104), quotes of
  // the underlyings (1101) and option indicators (1105). The arrays below give the row count and
  // the server expected for each.
  ASSERT_EQ(3u, reqs.size());
  const int kinds[3] = {1104, 1101, 1105};
  const int counts[3] = {3, 2, 3};
  const int servers[3] = {kOptionMarket, kStockMarket, kOptionMarket};
  for (int i = 0; i < 3; ++i) {
    __KR_ReqHead_Normal h;
    // The recorded header is a byte vector, so it is copied into a struct before its fields are
    // read.
    std::memcpy(&h, reqs[i].head.data(), sizeof h);
    EXPECT_EQ(101, h.nHeadSize);
    EXPECT_EQ(1000000, h.nServiceType);
    EXPECT_EQ(kinds[i], h.nFunNo);
    EXPECT_EQ(1, h.nItemGroups);
    EXPECT_EQ(counts[i], h.nItemCount[0]);
    EXPECT_EQ(1925, h.nAnsMsg);
    EXPECT_EQ(0, h.nWnd);
    EXPECT_EQ(2000000, h.nReqClass);
    EXPECT_EQ(servers[i], reqs[i].server);
  }
  const CKRDCM_struOptionMarketCode* o = reinterpret_cast<const CKRDCM_struOptionMarketCode*>(reqs[0].body.data());
  EXPECT_STREQ("10000002", o[1].szOptionCode);
  EXPECT_STREQ("510050P2600000002", o[1].szTradeCode);
  EXPECT_EQ(6, o[1].nMarket);
  const CKRDCM_struStockMarketCode* s = reinterpret_cast<const CKRDCM_struStockMarketCode*>(reqs[1].body.data());
  // The underlying is the first six characters of the trading code, and it is subscribed with
  // stock market 1 although the legs themselves have market 6.
  EXPECT_STREQ("510050", s[0].szCode);
  EXPECT_STREQ("510300", s[1].szCode);
  EXPECT_EQ(1, s[1].nMarket);

  // stock legs: 1101 only, with every code subscribed so far (the market layer keeps one list for the
  // library, which has no window), each code once
  const __int64 id2 = Create();
  __KR_BasketStock stocks[2] = {};
  std::strcpy(stocks[0].szCode, "600000");
  stocks[0].nMarket = 1;
  std::strcpy(stocks[1].szCode, "600000");
  stocks[1].nMarket = 1;
  ASSERT_EQ(0, OnSetTradeComb(id2, KR_COMBPOS_SECOND, 1.0, nullptr, stocks, 2));
  const auto more = CKR_EngineFakes::Get().MarketRequests();
  // Three requests from before plus one. Its list holds 510050, 510300 and the new 600000: the
  // earlier codes are sent again, and the code that appears in both legs is listed once.
  ASSERT_EQ(4u, more.size());
  __KR_ReqHead_Normal h;
  std::memcpy(&h, more[3].head.data(), sizeof h);
  EXPECT_EQ(1101, h.nFunNo);
  ASSERT_EQ(3, h.nItemCount[0]);
  s = reinterpret_cast<const CKRDCM_struStockMarketCode*>(more[3].body.data());
  EXPECT_STREQ("510050", s[0].szCode);
  EXPECT_STREQ("600000", s[2].szCode);
  // more option legs: the earlier ones stay in the list
  __KR_BasketStock another = legs[0];
  std::strcpy(another.szCode, "510050C2600000004");
  std::strcpy(another.szOptionCode, "10000004");
  ASSERT_EQ(0, OnSetTradeComb(id2, KR_COMBPOS_FIRST, 1.0, nullptr, &another, 1));
  const auto last = CKR_EngineFakes::Get().MarketRequests();
  // Option legs send three requests again, at indexes 4 to 6. The option list now has 4 rows,
  // three from the first position and one from this one, since the subscriptions are kept for the
  // library as a whole and not per position.
  ASSERT_EQ(7u, last.size());
  std::memcpy(&h, last[4].head.data(), sizeof h);
  EXPECT_EQ(1104, h.nFunNo);
  EXPECT_EQ(4, h.nItemCount[0]);
  std::memcpy(&h, last[6].head.data(), sizeof h);
  EXPECT_EQ(1105, h.nFunNo);
  EXPECT_EQ(4, h.nItemCount[0]);
}

// ---- the feed worker's pass ------------------------------------------------------------------------------

TEST_F(LegBookTest, FeedPassFetchesOptionAccountsOnly) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  f.AddTradeServer(kStockServer, KR_ARB_ACC_STOCK, LoginRow("2002"), HolderRows("2002"));
  Init();
  // The worker would make passes of its own between the two readings of the call counter. With it
  // stopped, the difference comes from the KR_FeedPass call alone.
  ASSERT_TRUE(KR_StopFeedWorker(5000)) << "this test runs the passes itself";
  const int before = f.CallCount(KR_FAKE_TRADE_ROWS);
  KR_FeedPass();
  EXPECT_EQ(before, f.CallCount(KR_FAKE_TRADE_ROWS)) << "no option account: nothing fetched";

  // an option account: fills, orders, cancellables fetched and offered to its side
  f.AddTradeServer(kOptionServer, KR_ARB_ACC_OPTION, LoginRow("1001"), HolderRows("1001"));
  // The option server was added after Init and the worker is stopped, so the registry has to be
  // brought up to date by hand. Without this the account could not be bound below.
  KR_SyncTradeAccounts();
  const __int64 id = Create();
  AccountRec live(kOptionServer, KR_ARB_ACC_OPTION, "1001");
  ASSERT_EQ(0, OnSetTradeAcc(id, KR_COMBPOS_FIRST, &live.info));
  int today = 0;
  KRComBaseTool_GetDateMillTime(&today, nullptr);
  {
    CKR_ArbPosition* p = Position(id);
    CKRCriticalLock g(p->lock);
    // A kept answer for order A1 of today. The three rows prepared below have the same contract,
    // order number and date, so they belong to an order this side has sent.
    __KR_OptionAnsKeep k{};
    std::strcpy(k.row.szContractCode, "10000001");
    std::strcpy(k.row.szOrderNo, "A1");
    k.nDate = today;
    p->data.side[0].optAnsKeeps.push_back(k);
  }
  CKROptionAnsFun0306 fill{};
  std::strcpy(fill.szFundAccount, "1001");
  std::strcpy(fill.szContractCode, "10000001");
  std::strcpy(fill.szOrderNo, "A1");
  fill.nFillDate = today;
  CKROptionAnsFun0303 order{};
  std::strcpy(order.szFundAccount, "1001");
  std::strcpy(order.szContractCode, "10000001");
  std::strcpy(order.szOrderNo, "A1");
  order.nOrderDate = today;
  f.SetTradeRows(kOptionServer, 140306, &fill, 1, sizeof fill);
  f.SetTradeRows(kOptionServer, 140303, &order, 1, sizeof order);
  f.SetTradeRows(kOptionServer, 140304, &order, 1, sizeof order);
  const int calls = f.CallCount(KR_FAKE_TRADE_ROWS);
  KR_FeedPass();
  // Three calls for the one option account: fills, orders and cancellables. The stock server,
  // though registered, adds none.
  EXPECT_EQ(calls + 3, f.CallCount(KR_FAKE_TRADE_ROWS));
  CKR_ArbPosition* p = Position(id);
  CKRCriticalLock g(p->lock);
  EXPECT_EQ(1u, p->data.side[0].optFills.size());
  EXPECT_EQ(1u, p->data.side[0].optOrders.size());
  EXPECT_EQ(1u, p->data.side[0].optCancellables.size());
}

// ---- concurrency --------------------------------------------------------------------------------------------

TEST_F(LegBookTest, ExportsFeedSavesAndDeletesRunTogether) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  f.AddTradeServer(kOptionServer, KR_ARB_ACC_OPTION, LoginRow("1001"), HolderRows("1001"));
  CKROptionAnsFun0306 fill{};
  std::strcpy(fill.szFundAccount, "1001");
  f.SetTradeRows(kOptionServer, 140306, &fill, 1, sizeof fill);
  // Orders and cancellables are registered with no rows but with their row size of 464, so the
  // feed's queries for them succeed and bring nothing. The pointer only has to be there.
  f.SetTradeRows(kOptionServer, 140303, &fill, 0, 464);
  f.SetTradeRows(kOptionServer, 140304, &fill, 0, 464);
  MarketLists(5);  // the legs' order prices: the option's last price
  KRMD_struOptionSnapshot snap{};
  std::strcpy(snap.szCode, "10000001");
  snap.nLastPrice = 1500;
  f.SetMarketRows(kOptionMarket, 1104, &snap, 1, sizeof snap);
  Init();
  // Nothing below reads the captured rows. Without the hook, the threads do not queue for g_logMx
  // and the list does not grow through the run.
  KR_SetLogSinkHook(nullptr);
  const int kOps = 300;
  std::atomic<int> created(0), deleted(0), done(0);
  std::atomic<bool> creatorDone(false);
  // A manual-reset event, initially not set: once the last thread sets it, it stays set, so it
  // does not matter whether the main thread is waiting already.
  HANDLE finished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto finish = [&] {
    // The 5 is the number of threads started below and has to change with it. The atomic increment
    // gives each thread a different result, so exactly one of them sets the event.
    if (++done == 5) SetEvent(finished);
  };
  std::thread creator([&] {
    AccountRec live(kOptionServer, KR_ARB_ACC_OPTION, "1001");
    const int optionMarket = 12;  // the second shareholder row is the option market's
    // HolderRows gives market 2 in the second row. It is changed to 12 here, so the account has a
    // row for the option market as well as one for a stock market.
    std::memcpy(live.holders.data() + KR_ARB_HOLDER_ROW + 40, &optionMarket, 4);
    __KR_TradeType type{2, 0, 6, 2};
    __KR_BasketStock leg{};
    std::strcpy(leg.szCode, "510050C2600000001");
    leg.nMarket = 6;
    leg.nUnitQty = 1;
    for (int i = 0; i < kOps; ++i) {
      const __int64 id = Create();
      // Counted right after creation, and a deletion is counted only when it succeeded. The number
      // of positions left at the end must then be the difference of the two.
      ++created;
      OnSetTradeAcc(id, KR_COMBPOS_FIRST, &live.info);
      OnSetTradeType(id, KR_COMBPOS_FIRST, KR_OPENCLOSE_OPEN, &type);
      OnSetTradeComb(id, KR_COMBPOS_FIRST, 1.0, nullptr, &leg, 1);
    }
    // Set before finish(), as the deleter and the runner use it as their signal to stop. Their own
    // iteration limits are the second way out.
    creatorDone = true;
    finish();
  });
  std::thread deleter([&] {
    // deletes the middle position whenever there are three, until the creator is done
    for (int i = 0; i < 100 * kOps && !creatorDone.load(); ++i) {
      __KR_ArbPositionHead* heads = nullptr;
      int n = 0;
      OnGetArbPosit(heads, n);
      // With three positions the one at index 1 goes. The first and the last of the list are left,
      // and those are the ones the runner picks; at least two positions always remain for it. The
      // head is a copy, so the call looks the position up again by its id.
      if (n > 2 && OnDelArb(&heads[n / 2]) == 0) ++deleted;
      delete[] heads;
      if (n <= 2) std::this_thread::yield();
    }
    finish();
  });
  std::thread saver([&] {
    for (int i = 0; i < kOps / 20; ++i) {
      // The saver takes the table lock itself before saving, so no position can be added or
      // destroyed while the pass walks over them.
      CKRCriticalLock t(KR_LegBook().table);
      KR_SaveAllArb(dir_);
    }
    finish();
  });
  std::thread feeder([&] {
    for (int i = 0; i < kOps / 10; ++i) {
      KR_FeedPass();
      CKROptionAnsFun0303 row{};
      std::strcpy(row.szFundAccount, "1001");
      OnSetTradeCombData(&row, 1);
      CKRStockAnsFun0201 cancel{};
      // The cast picks the overload that takes a request key. The keys 0 to 29 mostly match no
      // request, so this keeps the search over the positions busy while others are created and
      // deleted.
      OnSetTradeCombData(static_cast<__int64>(i), &cancel, 1);
    }
    finish();
  });
  // The runs and cancels of the windows, while the positions' own threads run their fill and chase passes:
  // a position opened on side 0 gets its targets cleared, so its next fill pass completes the side and
  // saves every position from that thread; a cancel with re-send and a proof of the withdrawal give its
  // chase an order to send.
  std::thread runner([&] {
    __KR_Unfinish u{};
    std::strcpy(u.szCode, "510050C2600000001");
    u.nRemain = 1;
    const __KR_TradeType fak{2, 0, 6, 14};
    CKROptionAnsFun0304 open{};
    std::strcpy(open.szFundAccount, "1001");
    std::strcpy(open.szContractCode, "10000001");
    std::strcpy(open.szOrderNo, "C1");
    open.nTradeType = 1;
    // The order row that proves a withdrawal: the same contract and order number C1 as the open
    // row, status '6' and one cancelled. It is added further down, after the cancel with re-send
    // for the same order.
    CKROptionAnsFun0303 withdrawn = open;
    withdrawn.cOrderStatus = '6';
    withdrawn.llCancelledQty = 1;
    // Ends after 75 positions handled, or when the creator is done. Even rounds take the first
    // position of the list and odd rounds the last one, so both an old position and a recent one
    // are worked on.
    for (int i = 0, acted = 0; acted < kOps / 4 && !creatorDone.load(); ++i) {
      __KR_ArbPositionHead* heads = nullptr;
      int n = 0;
      OnGetArbPosit(heads, n);
      const __int64 id = n > 0 ? heads[i % 2 == 0 ? 0 : n - 1].nId : 0;
      delete[] heads;
      if (n == 0) {
        std::this_thread::yield();
        continue;
      }
      // Status 1 opens side 0 alone; side 1 has no legs in this run. The position may be gone by
      // now, or not have its legs yet, so the result is not checked here but read from the head.
      OnSendData(id, nullptr, static_cast<PRJSTATUS>(1), 2100);
      __KR_ArbPositionHead head{};
      OnGetArbPosit(id, head);
      if (head.nStatus <= 0) continue;  // not opened (no legs yet): the unfinished forms would ask the user
      OnReSendData(id, KR_COMBPOS_FIRST, nullptr, 2100, fak, &u, 1);
      OnCancelData(id, KR_COMBPOS_FIRST, nullptr, 2100, &u, 1);
      OnReSendData(id, KR_COMBPOS_FIRST, nullptr, 2100, fak, &open, 1);
      ++acted;
      // The table lock is taken first and the position's lock second, the same order as in the
      // final checks. Holding the table lock from the search to the end of the changes keeps the
      // deleter from destroying the position in between, which is also why the id is searched
      // again.
      CKRCriticalLock t(KR_LegBook().table);
      auto it = KR_LegBook().positions.find(id);
      if (it == KR_LegBook().positions.end()) continue;
      CKRCriticalLock g(it->second->lock);
      KR_ArbPositionData& d = it->second->data;
      // With a target of 0 nothing is missing any more, so the next fill pass of the position's
      // own thread sees side 0 as complete.
      for (auto& leg : d.side[0].legs) leg.nOpenTarget = 0;
      if (d.side[0].optOrders.empty()) d.side[0].optOrders.push_back(withdrawn);
    }
    finish();
  });
  // Two minutes at most for the five threads. The joins come before the assertion on the result:
  // an assertion leaves the function, and destroying a std::thread that has not been joined ends
  // the whole process.
  const DWORD waited = WaitForSingleObject(finished, 120000);
  creator.join();
  deleter.join();
  saver.join();
  feeder.join();
  runner.join();
  CloseHandle(finished);
  ASSERT_EQ(WAIT_OBJECT_0, waited) << "the run ended in time";
  __KR_ArbPositionHead* heads = nullptr;
  int n = 0;
  OnGetArbPosit(heads, n);
  delete[] heads;
  EXPECT_EQ(created.load() - deleted.load(), n);
  EXPECT_GT(deleted.load(), 0);
  // the files on disk are exactly the positions left after a last save
  {
    // The table stays locked while the directory is read, so the set of positions cannot change
    // between listing a file and looking up its id.
    CKRCriticalLock t(KR_LegBook().table);
    for (const auto& name : FilesIn(dir_)) {
      // _atoi64 reads the digits up to the first other character, so a name beginning with 12_
      // gives id 12.
      const __int64 id = _atoi64(name.c_str());
      EXPECT_TRUE(KR_LegBook().positions.count(id)) << "file of a deleted position left: " << name;
    }
  }
  // The positions' threads run their passes beside the exports: a side completed by a fill pass (which
  // saves every position from that thread) and a chase sent, here or within a few of their cycles.
  int completed = 0, chased = 0;
  PumpUntil(
      [&] {
        // The predicate is called repeatedly, so both counters start again at zero each time.
        // Otherwise the same position would be counted once per call.
        completed = chased = 0;
        CKRCriticalLock t(KR_LegBook().table);
        for (const auto& e : KR_LegBook().positions) {
          CKRCriticalLock g(e.second->lock);
          completed += e.second->data.head.nStatus >= 3;  // the runs ask for 1 only: 1 -> 4 -> 3 -> 5 -> 8
          for (const auto& l : e.second->data.side[0].logs) chased += std::strncmp(l.szText, "追单:", 5) == 0;
        }
        return completed > 0 && chased > 0;
      },
      15000);
  // Either counter can still be 0 if the 15 seconds ran out. PumpUntil's result is not used; these
  // two checks decide, and each tells which of the passes was missing.
  EXPECT_GT(completed, 0) << "a fill pass of a position's thread completed its side";
  EXPECT_GT(chased, 0) << "a chase pass sent an order again";
  std::printf("concurrency run: %d created, %d deleted, %d left; %d completed by a fill pass, %d chase rows\n",
              created.load(), deleted.load(), n, completed, chased);
}

namespace {

// Uses the steady clock, which does not jump when the system time is set and is not the clock the
// tests hold still.
double MsSince(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// The best of five bare copies of the code list and the basic information (other work shares the machine).
double BareCopyMs() {
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    const auto t = std::chrono::steady_clock::now();
    char* rows = nullptr;
    int n = 0;
    KR_Kit().RADorivuGetMaintianData(kOptionMarket, 1012, rows, n, 0, nullptr, 0, 0);
    delete[] rows;
    // The kit allocates the rows and the caller frees them. The pointer is set to null again
    // because the second call must not be handed an array that has just been freed.
    rows = nullptr;
    KR_Kit().RADorivuGetMaintianData(kOptionMarket, 1032, rows, n, 0, nullptr, 0, 0);
    delete[] rows;
    best = std::min(best, MsSince(t));
  }
  return best;
}

}  // namespace

// ---- cost of leg lookups -------------------------------------------------------------------------------------

TEST_F(LegBookTest, LegLookupCostAgainstBareCopies) {
  const int kRows = 5000, kLegs = 400;
  MarketLists(kRows);
  // Init is not called here, so the market server handles have to be loaded explicitly before the
  // first copy.
  KR_LoadMarketServerHandles();
  const double bare = BareCopyMs();
  auto t0 = std::chrono::steady_clock::now();
  int found = 0;
  for (int i = 0; i < kLegs; ++i) {
    CKRDCM_struOptionMarketCode c;
    KRMD_struOptionBasicInfo b;
    // Takes every twelfth row: the last key is row 399 x 12 = 4788, still inside the list of 5000.
    // The keys spread over the whole list, so the average position found is near the middle.
    const CKRDCM_struOptionMarketCode key = CodeRow(i * 12);
    // Two steps per leg, trading code to option code and option code to basic record. The number
    // found checks the result through the upper limit, so a fast but wrong lookup would not pass.
    KR_FindOptionCode(key.szTradeCode, &c);
    KR_FindOptionBasicInfo(c.szOptionCode, &b);
    found += b.nHighLimitPrice == static_cast<uint32_t>(10000 + i * 12);
  }
  const double perCall = MsSince(t0);
  EXPECT_EQ(kLegs, found);
  double perPass = 1e9;
  for (int run = 0; run < 5; ++run) {
    t0 = std::chrono::steady_clock::now();
    found = 0;
    // A new lookup in every run, so that the time includes copying the lists and building the
    // index, and not just the searches.
    CKR_LegLookup lookup;
    for (int i = 0; i < kLegs; ++i) {
      const CKRDCM_struOptionMarketCode key = CodeRow(i * 12);
      const CKRDCM_struOptionMarketCode* c = lookup.FindCode(key.szTradeCode);
      const KRMD_struOptionBasicInfo* b = c ? lookup.FindBasic(c->szOptionCode) : nullptr;
      found += b && b->nHighLimitPrice == static_cast<uint32_t>(10000 + i * 12);
    }
    perPass = std::min(perPass, MsSince(t0));
  }
  EXPECT_EQ(kLegs, found);
  // The times are printed and not compared with a limit, because they depend on the machine. What
  // the test can fail on are the two counts of records found.
  std::printf(
      "leg lookups (%d legs, lists of %d rows): bare copy of both lists %.2f ms; copy per lookup %.1f ms; "
      "one indexed copy per pass %.2f ms (%.1f bare copies)\n",
      kLegs, kRows, bare, perCall, perPass, bare > 0 ? perPass / bare : 0.0);
}

// ---- side orders through the trade data layer ------------------------------------------------------------

TEST_F(LegBookTest, SideOrdersGoToTheSideAccountsServer) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  __int64 id = 0;
  ASSERT_NO_FATAL_FAILURE(OneOptionLeg(id));  // the order price comes from the option's snapshot: last 0.1500
  CKR_ArbPosition* p = Position(id);
  // The window handle is an invented number. It is only carried in the request header, so that the
  // answer could be sent to the caller's window, and the test looks for the same number there.
  const HWND wnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
  __int64 packIdSent = 0;
  CKROptionAnsFun0200 answer{};
  {
    CKRCriticalLock g(p->lock);
    // Called with the position's lock held. The result is the number of requests sent, 1 for the
    // single leg, and 0 further down when the send is refused.
    EXPECT_EQ(1, p->SendSideOrders(0, 0, wnd, 2001));
  }
  const auto reqs = f.TradeRequests();
  ASSERT_EQ(1u, reqs.size());
  EXPECT_EQ(kOptionServer, reqs[0].server);
  __KR_ReqHead_Normal h;
  std::memcpy(&h, reqs[0].head.data(), sizeof h);
  // The unary plus makes a copy of the field. EXPECT_EQ binds its arguments by reference, and a
  // field of a packed message struct may not lie at an address suited to its type.
  EXPECT_EQ(101, +h.nHeadSize);
  EXPECT_EQ(2000000, +h.nServiceType);
  EXPECT_EQ(140200, +h.nFunNo);
  EXPECT_EQ(1, +h.nItemCount[0]);
  EXPECT_EQ(338, +h.nItemSize[0]);
  EXPECT_EQ(2001, +h.nAnsMsg);
  EXPECT_EQ(0x1234, +h.nWnd);
  EXPECT_EQ(2000000, +h.nReqClass);
  int today = 0;
  KRComBaseTool_GetDateMillTime(&today, nullptr);
  EXPECT_EQ(today, +h.nDate);
  ASSERT_EQ(338u, reqs[0].body.size());
  CKROptionReqFun0200 row;
  std::memcpy(&row, reqs[0].body.data(), sizeof row);
  // 1 unit times 2 per unit. The price on the next line, 1500, is the snapshot's 0.1500 without an
  // addition, since the trade type has 0 ticks.
  EXPECT_EQ(2, +row.llQuantity);
  EXPECT_EQ(1500, +row.llPrice);
  {
    CKRCriticalLock g(p->lock);
    ASSERT_EQ(1u, p->data.requests.size());
    // A request is marked in the position when it is sent, under a pack id greater than 0. That id
    // is the key with which the answer comes back.
    const __int64 packId = p->data.requests.begin()->first;
    EXPECT_GT(packId, 0);
    // the answer of that request finds the position
    CKROptionAnsFun0200 ans{};
    std::memcpy(ans.szBatchNo, row.szBatchNo, 24);
    std::strcpy(ans.szContractCode, "10000001");
    std::strcpy(ans.szOrderNo, "C5");
    packIdSent = packId;
    ans.nResult = 0;
    answer = ans;
  }
  EXPECT_EQ(0, OnSetTradeCombData(packIdSent, nullptr, &answer, 1));
  {
    CKRCriticalLock g(p->lock);
    // Until the account's own rows show the order, it is kept as pending. The order number C5 from
    // the answer is noted there, so the later rows can be matched to it.
    ASSERT_EQ(1u, p->data.side[0].pending.size());
    EXPECT_STREQ("C5", p->data.side[0].pending.begin()->second.szContract);
  }
  // a refused send records nothing
  f.FailNext(KR_FAKE_TRADE_SEND, -1);
  CKRCriticalLock g(p->lock);
  EXPECT_EQ(0, p->SendSideOrders(0, 0, wnd, 2001));
  EXPECT_EQ(1u, p->data.requests.size());
}

TEST_F(LegBookTest, RunsAndCancelsThroughTheExports) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  __int64 id = 0;
  ASSERT_NO_FATAL_FAILURE(OneOptionLeg(id));
  const HWND wnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x2345));
  // Collects the function numbers of all requests so far and checks on the way that each names the
  // caller's window and message. Comparing the whole list shows the order of the requests and that
  // none was added unnoticed.
  auto functions = [&] {
    std::vector<int> fns;
    for (const auto& r : f.TradeRequests()) {
      __KR_ReqHead_Normal h;
      std::memcpy(&h, r.head.data(), sizeof h);
      fns.push_back(h.nFunNo);
      EXPECT_EQ(0x2345, +h.nWnd);
      EXPECT_EQ(2002, +h.nAnsMsg);
    }
    return fns;
  };
  __KR_ArbPositionHead head{};
  EXPECT_EQ(-1, OnSendData(id + 100, wnd, KR_PRJ_OPEN_START, 2002)) << "absent position";
  ASSERT_EQ(0, OnSendData(id, wnd, KR_PRJ_OPEN_START, 2002));
  ASSERT_EQ(0, OnGetArbPosit(id, head));
  EXPECT_EQ(3, head.nStatus);
  EXPECT_EQ(std::vector<int>{140200}, functions());
  // The position is at status 3, both sides opening, so starting one side again is refused with
  // -1, the same value as for an absent position.
  EXPECT_EQ(-1, OnSendData(id, wnd, static_cast<PRJSTATUS>(2), 2002)) << "already opening both";

  // The order is accepted as C9 and still open on the account: closing early cancels it first.
  {
    CKR_ArbPosition* p = Position(id);
    CKRCriticalLock g(p->lock);
    ASSERT_EQ(1u, p->data.requests.size());
  }
  CKROptionAnsFun0304 open{};
  ASSERT_NO_FATAL_FAILURE(FirstOrderOpenAsC9(id, open));
  // Status 9 starts the closing while the opening order is still on the book. That order has to be
  // withdrawn first, or it could fill after the closing has begun; with nothing filled so far, no
  // closing order follows.
  ASSERT_EQ(0, OnSendData(id, wnd, static_cast<PRJSTATUS>(9), 2002));
  EXPECT_EQ((std::vector<int>{140200, 140201}), functions()) << "nothing filled, so nothing to close";
  ASSERT_EQ(0, OnGetArbPosit(id, head));
  EXPECT_EQ(9, head.nStatus);
  CKROptionReqFun0201 cancel;
  // The size is checked before the copy: a shorter body would otherwise be read beyond its end.
  ASSERT_EQ(sizeof cancel, f.TradeRequests()[1].body.size());
  std::memcpy(&cancel, f.TradeRequests()[1].body.data(), sizeof cancel);
  EXPECT_STREQ("C9", cancel.szOrderNo);

  // Cancels of given rows: the side's kind only, re-send entries with the caller's window and type.
  CKRStockAnsFun0304 stock{};
  EXPECT_EQ(-1, OnCancelData(id, KR_COMBPOS_FIRST, wnd, 2002, static_cast<CKROptionAnsFun0304*>(nullptr), 1));
  EXPECT_EQ(-1, OnCancelData(id + 100, KR_COMBPOS_FIRST, wnd, 2002, &open, 1));
  // The result is 0 although nothing was sent: a row kind that does not suit the side is passed
  // over without an error. Only the request count shows it.
  EXPECT_EQ(0, OnCancelData(id, KR_COMBPOS_FIRST, wnd, 2002, &stock, 1));
  EXPECT_EQ(2u, f.TradeRequests().size()) << "a stock cancel on an option side sends nothing";
  EXPECT_EQ(0, OnCancelData(id, KR_COMBPOS_FIRST, wnd, 2002, &open, 1));
  __KR_TradeType again{3, 1, 6, 13};
  EXPECT_EQ(0, OnReSendData(id, KR_COMBPOS_FIRST, wnd, 2002, again, &open, 1));
  EXPECT_EQ((std::vector<int>{140200, 140201, 140201, 140201}), functions());
  CKR_ArbPosition* p = Position(id);
  CKRCriticalLock g(p->lock);
  ASSERT_EQ(1u, p->data.side[0].optReSends.size());
  // The entry keeps what the later order will need, the window to notify and the new type. The
  // window is stored as a 64-bit number, hence the cast in the comparison.
  const KR_ArbReSend& e = p->data.side[0].optReSends.begin()->second;
  EXPECT_EQ(reinterpret_cast<uint64_t>(wnd), e.notify);
  EXPECT_EQ(13, e.type.nChaseKind);
  // One order and three cancels: from the early closing, from OnCancelData and from OnReSendData.
  EXPECT_EQ(4u, p->data.requests.size()) << "every request sent is marked";
}

TEST_F(LegBookTest, UnfinishedLegsThroughTheExports) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  __int64 id = 0;
  ASSERT_NO_FATAL_FAILURE(OneOptionLeg(id));  // opening kind 6 (buy), the option's last price 0.1500
  const HWND wnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4567));
  __KR_Unfinish u{};
  std::strcpy(u.szCode, "510050C2600000001");
  std::strcpy(u.szOptionCode, "10000001");
  u.nRemain = 2;
  const __KR_TradeType atLast{2, 0, 6, 2};

  // Not opened yet: the box on the caller's thread, -1, nothing sent.
  AnswerMessageBox("", IDOK);
  EXPECT_EQ(-1, OnReSendData(id, KR_COMBPOS_FIRST, wnd, 2004, atLast, &u, 1));
  AnswerMessageBox("", IDOK);
  EXPECT_EQ(-1, OnCancelData(id, KR_COMBPOS_FIRST, wnd, 2004, &u, 1));
  ASSERT_EQ(2u, ModalLog().size());
  EXPECT_EQ(AFX_MODAL_MESSAGEBOX, ModalLog()[0].kind);
  EXPECT_EQ("对冲未开仓不能进行撤单重下", ModalLog()[0].text);
  EXPECT_EQ("对冲未开仓不能进行撤单", ModalLog()[1].text);
  EXPECT_TRUE(f.TradeRequests().empty());
  EXPECT_EQ(-1, OnCancelData(id + 100, KR_COMBPOS_FIRST, wnd, 2004, &u, 1)) << "absent position";

  ASSERT_EQ(0, OnSendData(id, wnd, KR_PRJ_OPEN_START, 2004));
  ASSERT_EQ(1u, f.TradeRequests().size());
  CKR_ArbPosition* p = Position(id);
  {
    CKRCriticalLock g(p->lock);
    // Set directly, to reach a state in which side 0 is opening and side 1 is not. A re-send for
    // side 1 must then be refused without a request, although the position as a whole has left
    // status 0.
    p->data.head.nStatus = 1;  // only side 0 opening: side 1 has not been started
  }
  EXPECT_EQ(-1, OnReSendData(id, KR_COMBPOS_SECOND, wnd, 2004, atLast, &u, 1));
  EXPECT_EQ(1u, f.TradeRequests().size());

  // The opening order is answered as C9 and shows on the book (its trace settles): the unfinished leg's
  // order is cancelled.
  {
    CKRCriticalLock g(p->lock);
    // Back to the status the run had set, so the steps below continue from a position that is
    // opening both sides.
    p->data.head.nStatus = 3;
  }
  CKROptionAnsFun0304 open{};
  ASSERT_NO_FATAL_FAILURE(FirstOrderOpenAsC9(id, open));
  {
    CKRCriticalLock g(p->lock);
    // Empty because the open row of C9 has reached the position. The order is now known from the
    // account's rows, and the pending trace is no longer needed.
    EXPECT_TRUE(p->data.side[0].pending.empty());
  }
  __KR_Unfinish* listed = nullptr;
  int n = 0;
  ASSERT_EQ(0, OnGetArbUnfinishComb(id, KR_COMBPOS_FIRST, listed, n));
  ASSERT_EQ(1, n);
  // Nothing of the target of 2 is filled, so all of it is unfinished. The array belongs to the
  // caller and is handed straight to the re-send before it is freed.
  EXPECT_EQ(2, listed[0].nRemain);
  ASSERT_EQ(0, OnReSendData(id, KR_COMBPOS_FIRST, wnd, 2004, atLast, listed, n));
  delete[] listed;
  auto reqs = f.TradeRequests();
  ASSERT_EQ(2u, reqs.size());
  __KR_ReqHead_Normal h;
  std::memcpy(&h, reqs[1].head.data(), sizeof h);
  EXPECT_EQ(140201, +h.nFunNo);
  EXPECT_EQ(0x4567, +h.nWnd);
  EXPECT_EQ(2004, +h.nAnsMsg);
  CKROptionReqFun0201 cancel;
  ASSERT_EQ(sizeof cancel, reqs[1].body.size());
  std::memcpy(&cancel, reqs[1].body.data(), sizeof cancel);
  EXPECT_STREQ("C9", cancel.szOrderNo);
  {
    CKRCriticalLock g(p->lock);
    // While the old order is on the book, the re-send only cancels and notes an entry for the
    // contract. Ordering at once could fill both the old order and the new one.
    EXPECT_EQ(1u, p->data.side[0].optReSends.count("10000001")) << "the chase orders it again once withdrawn";
    EXPECT_EQ('1', p->data.side[0].pending.at("10000001").cKind);
    p->data.side[0].pending.clear();  // the cancel went through and nothing is left on the book
  }
  // Nothing left to cancel: the leg is ordered again at the new type's price from its snapshot.
  ASSERT_EQ(0, OnReSendData(id, KR_COMBPOS_FIRST, wnd, 2004, atLast, &u, 1));
  reqs = f.TradeRequests();
  ASSERT_EQ(3u, reqs.size());
  std::memcpy(&h, reqs[2].head.data(), sizeof h);
  EXPECT_EQ(140200, +h.nFunNo);
  CKROptionReqFun0200 order;
  ASSERT_EQ(sizeof order, reqs[2].body.size());
  std::memcpy(&order, reqs[2].body.data(), sizeof order);
  EXPECT_STREQ("10000001", order.szContractCode);
  EXPECT_EQ(2, +order.llQuantity);
  EXPECT_EQ(1500, +order.llPrice) << "kind 2: the last price";
  EXPECT_EQ(1, +order.nTradeType);
  // The order just sent has no answer yet and so no order number to cancel. The call succeeds,
  // sends nothing and writes the log row checked at the end.
  EXPECT_EQ(0, OnCancelData(id, KR_COMBPOS_FIRST, wnd, 2004, &u, 1)) << "on its way again: skipped";
  EXPECT_EQ(3u, f.TradeRequests().size());
  CKRCriticalLock g(p->lock);
  EXPECT_EQ(3u, p->data.requests.size()) << "one mark per request sent";
  const std::vector<__KR_TradeInfo_Log> logs = p->data.VisibleLogs(0);
  ASSERT_GE(logs.size(), 2u);
  EXPECT_STREQ("没有需要撤单数据", logs.back().szText);
}

TEST_F(LegBookTest, StockReOrderRowsTakeTheSnapshotPrice) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  MarketLists(5);
  KRMD_struStockSnapshot stock{};
  std::strcpy(stock.szCode, "600036");
  stock.nLastPrice = 50000;
  stock.nUpperLimit = 55000;
  stock.nLowerLimit = 45000;
  stock.arrnAskPrice[0] = 50100;
  stock.arrnAskVolume[0] = 300;
  f.SetMarketRows(kStockMarket, 1101, &stock, 1, sizeof stock);
  // A position of its own, outside the table and without Init. The row builders are called on it
  // directly, so no account server is needed and nothing is sent.
  CKR_ArbPosition p(0);
  CKRCriticalLock g(p.lock);
  p.data.SetAccount(1, ArbAccount(KR_ARB_ACC_STOCK, "2002"));
  __KR_BasketStock leg{};
  std::strcpy(leg.szCode, "600036");
  leg.nMarket = 1;
  p.data.SetLegs(1, 1.0, 1, 0, "", &leg);
  const __KR_TradeType buy{0, 0, 0, 0};
  p.data.SetTradeType(0, 1, buy);
  p.data.head.nStatus = 3;
  __KR_Unfinish u{};
  std::strcpy(u.szCode, "600036");
  u.nRemain = 150;
  const __KR_TradeType ask{0, 2, 0, 0};  // best ask and two ticks
  CKRStockReqFun0200 row;
  ASSERT_EQ(0, p.BuildStockReOrderRow(&row, &u, 1, &ask));
  // A remainder of 150 is ordered as 200: stock orders go out in whole lots of 100, rounded up.
  EXPECT_EQ(200, +row.llQuantity);
  // Best ask 50100 plus two ticks of 100 each gives 50300, which is below the upper limit of 55000
  // and so is not cut back.
  EXPECT_EQ(50100 + 2 * 100, +row.llPrice) << "a stock's tick is 0.01";
  EXPECT_EQ(2, +row.nMarket);
  CKROptionReqFun0200 none;
  EXPECT_EQ(-1, p.BuildOptionReOrderRow(&none, &u, 0, &ask)) << "side 0 has no legs";
}

TEST_F(LegBookTest, ChaseOrdersAgainAtTheSnapshotPrice) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  __int64 id = 0;
  ASSERT_NO_FATAL_FAILURE(OneOptionLeg(id));
  const HWND wnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x3456));
  CKROptionAnsFun0304 open{};
  std::strcpy(open.szContractCode, "10000001");
  std::strcpy(open.szOrderNo, "C9");
  __KR_TradeType limitAtLast{2, 0, 6, 2};
  // This form takes order rows, not unfinished legs, and works on a position that has not been
  // opened: it sends the cancel and leaves an entry for the chase, without a message box.
  ASSERT_EQ(0, OnReSendData(id, KR_COMBPOS_FIRST, wnd, 2003, limitAtLast, &open, 1));
  ASSERT_EQ(1u, f.TradeRequests().size());
  CKR_ArbPosition* p = Position(id);
  // Held to the end of the test, so the position's own thread cannot run a chase between two
  // checks and send the order first.
  CKRCriticalLock g(p->lock);
  EXPECT_EQ(0, p->ChaseOrders());
  // The chase returns 0 whether it sent something or not, so the number of requests has to tell.
  // It waits here because an order that may still fill must not be placed a second time.
  EXPECT_EQ(1u, f.TradeRequests().size()) << "nothing proves the withdrawal yet";
  CKROptionAnsFun0303 withdrawn = open;
  // The proof has two parts: a withdrawn status, '6', for the same contract and order number, and
  // the cancelled quantity. That quantity, 2, is what is ordered again.
  withdrawn.cOrderStatus = '6';
  withdrawn.llCancelledQty = 2;
  p->data.side[0].optOrders.push_back(withdrawn);
  EXPECT_EQ(0, p->ChaseOrders());
  const auto reqs = f.TradeRequests();
  ASSERT_EQ(2u, reqs.size());
  __KR_ReqHead_Normal h;
  std::memcpy(&h, reqs[1].head.data(), sizeof h);
  EXPECT_EQ(140200, +h.nFunNo);
  EXPECT_EQ(0x3456, +h.nWnd);
  EXPECT_EQ(2003, +h.nAnsMsg);
  CKROptionReqFun0200 row;
  ASSERT_EQ(sizeof row, reqs[1].body.size());
  std::memcpy(&row, reqs[1].body.data(), sizeof row);
  EXPECT_EQ(2, +row.llQuantity);
  EXPECT_EQ(1500, +row.llPrice) << "the last price of the option's snapshot";
  // The entry is removed once the order is out. If it stayed, the same withdrawn row would make
  // the next chase order the quantity again.
  EXPECT_TRUE(p->data.side[0].optReSends.empty());
}

// ---- the monitor condition -----------------------------------------------------------------------------------

TEST_F(LegBookTest, MonitorConditionsOverKindsAndComparisons) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  f.AddMarketServer(kOptionMarket, 10213);
  f.AddMarketServer(kStockMarket, 10211);
  CKRDCM_struOptionMarketCode codes[2] = {CodeRow(1), CodeRow(2)};
  codes[0].nMarket = 11;
  KRMD_struOptionBasicInfo basics[2] = {BasicRow(1), BasicRow(2)};
  // The first leg is a put with exercise price 2.3000 and the underlying stands at 2.2500, so its
  // intrinsic value is 0.0500. The second option is a call and supplies the other price for the
  // spread.
  std::strcpy(basics[0].szUnderlyingCode, "510050");
  basics[0].cCallOrPut = 'P';
  basics[0].nExercisePrice = 23000;
  std::strcpy(basics[1].szUnderlyingCode, "510050");
  basics[1].cCallOrPut = 'C';
  basics[1].nExercisePrice = 25000;
  f.SetMarketRows(kOptionMarket, 1012, codes, 2, sizeof codes[0]);
  f.SetMarketRows(kOptionMarket, 1032, basics, 2, sizeof basics[0]);
  KRMD_struStockSnapshot under{};
  std::strcpy(under.szCode, "510050");
  under.nLastPrice = 22500;
  under.nPreClose = 22000;
  f.SetMarketRows(kStockMarket, 1101, &under, 1, sizeof under);
  KRMD_struOptionSnapshot snaps[2] = {};
  std::memcpy(snaps[0].szCode, codes[0].szOptionCode, 16);
  snaps[0].nLastPrice = 1500;
  std::memcpy(snaps[1].szCode, codes[1].szOptionCode, 16);
  snaps[1].nLastPrice = 1000;
  f.SetMarketRows(kOptionMarket, 1104, snaps, 2, sizeof snaps[0]);

  __KR_BasketStock legs[2] = {};
  for (int i = 0; i < 2; ++i) {
    std::memcpy(legs[i].szCode, codes[i].szTradeCode, 24);
    std::memcpy(legs[i].szOptionCode, codes[i].szOptionCode, 16);
    legs[i].nMarket = 6;
  }
  // Kind 0 compares the first leg's intrinsic value, kind 1 the underlying's price and kind 2 the
  // first leg's price minus the second's. A result of 0 means the condition holds and -1 that it
  // does not, so 0 is the positive answer here.
  struct Case {
    int kind;
    const char* compare;
    double threshold;
    int expected;
  } cases[] = {
      {0, ">", 0.04, 0},  // put: 2.3000 - 2.2500 = 0.0500
      {0, "<", 0.04, -1},
      {0, "\xA1\xDD", 0.05, 0},     // at least
      {0, "\xA1\xDC", 0.0499, -1},  // at most
      {0, "\xA1\xDC", 0.05, 0},
      {1, "=", 2.25, 0},
      {1, "=", 2.2501, -1},
      {1, ">", 2.2499, 0},
      {2, "=", 0.05, 0},  // 0.1500 - 0.1000
      {2, "<", 0.05, -1},
      {2, "!=", 0.05, -1},  // not one of the five
      {2, "", 0.0, -1},
      {7, ">", -1.0, 0},  // another kind: 0 against the threshold
  };
  for (const Case& c : cases) {
    KR_PolicyMonitorParam p{};
    p.nQuantityKind = c.kind;
    // Copies the text with its closing zero. The two-byte signs are written as hex escapes, so
    // they do not depend on the encoding of the source file.
    std::memcpy(p.szCompare, c.compare, std::strlen(c.compare) + 1);
    p.dThreshold = c.threshold;
    EXPECT_EQ(c.expected, OnGetPolicyMonitor(legs, 2, &p)) << c.kind << " " << c.compare << " " << c.threshold;
  }
  // Thresholds that are not exact doubles count at their nearest unit: 2.01 is 20100, not 20099.
  under.nLastPrice = 20100;
  f.SetMarketRows(kStockMarket, 1101, &under, 1, sizeof under);
  struct Near {
    const char* compare;
    double threshold;
    int expected;
  } nears[] = {{">", 2.01, -1}, {"\xA1\xDD", 2.01, 0}, {"<", 2.01, -1}, {"\xA1\xDC", 2.01, 0}, {">", 2.0099, 0}};
  for (const Near& c : nears) {
    KR_PolicyMonitorParam p{};
    p.nQuantityKind = 1;
    std::memcpy(p.szCompare, c.compare, std::strlen(c.compare) + 1);
    p.dThreshold = c.threshold;
    EXPECT_EQ(c.expected, OnGetPolicyMonitor(legs, 2, &p)) << c.compare << " " << c.threshold;
  }
  under.nLastPrice = 22500;
  f.SetMarketRows(kStockMarket, 1101, &under, 1, sizeof under);
  KR_PolicyMonitorParam spread{};
  spread.nQuantityKind = 2;
  std::strcpy(spread.szCompare, ">");
  spread.dThreshold = 0.01;
  EXPECT_EQ(-1, OnGetPolicyMonitor(legs, 1, &spread)) << "a spread needs two legs";
  EXPECT_EQ(-1, OnGetPolicyMonitor(legs, 2, nullptr));
  EXPECT_EQ(-1, OnGetPolicyMonitor(nullptr, 2, &spread));
  // Without a last price the reference price 999 is used. The spread is then 1500 - 999 = 501, one
  // unit away from the threshold of 500, so the equality fails; with the earlier price of 1000 it
  // would have held.
  snaps[1].nLastPrice = 0;
  snaps[1].nRefPrice = 999;
  f.SetMarketRows(kOptionMarket, 1104, snaps, 2, sizeof snaps[0]);
  spread.dThreshold = 0.05;
  std::strcpy(spread.szCompare, "=");
  EXPECT_EQ(-1, OnGetPolicyMonitor(legs, 2, &spread)) << "501 is not 0.0500";
  f.SetMarketRows(kOptionMarket, 1104, snaps, 1, sizeof snaps[0]);
  std::strcpy(spread.szCompare, ">");
  // A missing snapshot has a result of its own, different from -1, so a caller can tell "not met"
  // from "cannot be judged".
  EXPECT_EQ(KR_MONITOR_NO_DATA, OnGetPolicyMonitor(legs, 2, &spread)) << "no snapshot of the second leg";
  // no trade yet in the underlying: its previous close
  under.nLastPrice = 0;
  f.SetMarketRows(kStockMarket, 1101, &under, 1, sizeof under);
  KR_PolicyMonitorParam last{};
  last.nQuantityKind = 1;
  std::strcpy(last.szCompare, "=");
  last.dThreshold = 2.2;
  // The last price is 0, so the previous close of 22000 takes its place and equals the threshold
  // of 2.2.
  EXPECT_EQ(0, OnGetPolicyMonitor(legs, 2, &last));
  // no market servers: no market data
  f.Install();
  // Install has removed the servers, but the handles found earlier are still remembered. They are
  // reset so that the call has to search again and finds none.
  KR_ResetMarketServerHandles();
  EXPECT_EQ(-1, OnGetPolicyMonitor(legs, 2, &last));
}

// A price that is not there is no price of zero: conditions that zero would meet ("underlying below 2.0",
// "put intrinsic value above 0.04") are not met without the underlying's snapshot or the option's record.
TEST_F(LegBookTest, MonitorConditionsWithoutPricesAreNotMet) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  f.AddMarketServer(kOptionMarket, 10213);
  f.AddMarketServer(kStockMarket, 10211);
  CKRDCM_struOptionMarketCode codes[2] = {CodeRow(1), CodeRow(2)};
  KRMD_struOptionBasicInfo basics[2] = {BasicRow(1), BasicRow(2)};
  for (KRMD_struOptionBasicInfo& b : basics) {
    std::strcpy(b.szUnderlyingCode, "510050");
    b.cCallOrPut = 'P';
    b.nExercisePrice = 23000;
  }
  KRMD_struStockSnapshot under{};
  std::strcpy(under.szCode, "510050");
  under.nLastPrice = 22500;
  KRMD_struOptionSnapshot snaps[2] = {};
  for (int i = 0; i < 2; ++i) {
    std::memcpy(snaps[i].szCode, codes[i].szOptionCode, 16);
    // Prices 1000 and 1500, so the spread is -0.0500 and "below 0" holds when both are there. If
    // the second price were missing and counted as 0, the spread would be positive.
    snaps[i].nLastPrice = 1000 + 500 * i;
  }
  __KR_BasketStock legs[2] = {};
  for (int i = 0; i < 2; ++i) {
    std::memcpy(legs[i].szCode, codes[i].szTradeCode, 24);
    std::memcpy(legs[i].szOptionCode, codes[i].szOptionCode, 16);
  }
  // Asks one condition about the same two legs. The market rows change from case to case while the
  // question stays the same, so a different result can come only from the data.
  auto ask = [&](int kind, const char* compare, double threshold) {
    KR_PolicyMonitorParam p{};
    p.nQuantityKind = kind;
    std::strcpy(p.szCompare, compare);
    p.dThreshold = threshold;
    return OnGetPolicyMonitor(legs, 2, &p);
  };
  // Each case takes away one source. With all of them, 2.2500 is not below 2.0 and 2.3000 - 2.2500
  // = 0.0500 is above 0.04. Without the option record the underlying cannot be judged either, as
  // its code comes from that record; the spread needs neither of the two.
  struct Case {
    const char* what;
    bool underlying, basics, secondPrice;
    int below2, putAbove004, spread;  // underlying < 2.0, intrinsic > 0.04, spread < 0
  } cases[] = {
      {"all there", true, true, true, -1, 0, 0},
      {"no underlying snapshot", false, true, true, KR_MONITOR_NO_DATA, KR_MONITOR_NO_DATA, 0},
      {"no option record", true, false, true, KR_MONITOR_NO_DATA, KR_MONITOR_NO_DATA, 0},
      {"no price of the second leg", true, true, false, -1, 0, KR_MONITOR_NO_DATA},
  };
  for (const Case& c : cases) {
    // All four sets are written again for every case, so what the previous case left out is back.
    // A count of 0 or 1 is how a record is made to be missing.
    f.SetMarketRows(kOptionMarket, 1012, codes, 2, sizeof codes[0]);
    f.SetMarketRows(kOptionMarket, 1032, basics, c.basics ? 2 : 0, sizeof basics[0]);
    f.SetMarketRows(kStockMarket, 1101, &under, c.underlying ? 1 : 0, sizeof under);
    f.SetMarketRows(kOptionMarket, 1104, snaps, c.secondPrice ? 2 : 1, sizeof snaps[0]);
    EXPECT_EQ(c.below2, ask(1, "<", 2.0)) << c.what;
    EXPECT_EQ(c.putAbove004, ask(0, ">", 0.04)) << c.what;
    EXPECT_EQ(c.spread, ask(2, "<", 0.0)) << c.what;
  }
}

// ---- the fill pass of the position's thread -------------------------------------------------------------

TEST_F(LegBookTest, FillPassAdvancesAndSavesAllPositions) {
  Init();
  const __int64 other = Create();
  const __int64 id = Create();
  CKR_ArbPosition* p = Position(id);
  {
    CKRCriticalLock g(p->lock);
    p->data.SetAccount(0, ArbAccount(KR_ARB_ACC_OPTION, "1001"));
    __KR_TradeType open{2, 0, 6, 0};
    p->data.SetTradeType(0, 0, open);
    __KR_BasketStock leg{};
    std::strcpy(leg.szCode, "510050C2600000001");
    std::strcpy(leg.szOptionCode, "10000001");
    leg.nMarket = 6;
    leg.nUnitQty = 1;
    // The target of 2 is one per unit times two units, and the single fill below has quantity 2,
    // so side 0 is complete with it.
    leg.nOpenTarget = 2;
    p->data.SetLegs(0, 2.0, 1, 0, "", &leg);
    p->data.head.nStatus = 3;
    CKROptionAnsFun0306 fill{};
    std::strcpy(fill.szContractCode, "10000001");
    fill.cFillStatus = '0';
    fill.nTradeType = 1;
    fill.llFilledQty = 2;
    fill.llAvgPrice = 1000;
    p->data.side[0].optFills.push_back(fill);
  }
  EXPECT_TRUE(FilesIn(dir_).empty());
  // Called without the position's lock, unlike the set-up above. The pass also saves the other
  // positions, so it needs more than this one.
  EXPECT_EQ(0, p->RunFillPass());
  {
    CKRCriticalLock g(p->lock);
    // From 3 straight to 8: side 0 is complete by its fill, and side 1 has no legs to wait for.
    EXPECT_EQ(8, +p->data.head.nStatus);
  }
  // There was no file before the pass, as creating a position does not write one. Two files now
  // show that the other position was saved too, although only this one changed.
  EXPECT_EQ(2u, FilesIn(dir_).size()) << "reaching 8 saves every position";
  CKR_ArbPosition* q = Position(other);
  EXPECT_EQ(-1, q->RunFillPass()) << "a position without legs";
}

TEST_F(LegBookTest, TwoSidedPositionOpensFillsClosesAndReloads) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  __int64 id = 0;
  ASSERT_NO_FATAL_FAILURE(OneOptionLeg(id));  // side 0: 10000001, 2 per unit, kind 6
  KRMD_struOptionSnapshot snaps[2] = {};
  std::strcpy(snaps[0].szCode, "10000001");
  snaps[0].nLastPrice = 1500;
  std::strcpy(snaps[1].szCode, "10000002");
  snaps[1].nLastPrice = 800;
  f.SetMarketRows(kOptionMarket, 1104, snaps, 2, sizeof snaps[0]);
  CKRZIVeravServerAccountInfo accounts[2] = {};
  ASSERT_EQ(0, OnGetArbTrade(id, accounts));
  // Side 1 gets the account read back from side 0, so both sides trade through the same server and
  // every fill row of account 1001 is offered to both. The contract and order number have to
  // decide which side it belongs to.
  ASSERT_EQ(0, OnSetTradeAcc(id, KR_COMBPOS_SECOND, &accounts[0]));
  for (CKRZIVeravServerAccountInfo& a : accounts) {
    delete[] a.pLoginRows;
    delete[] a.pHolderRows;
    delete[] a.pItems;
  }
  __KR_TradeType sellOpen{2, 0, 7, 14};
  ASSERT_EQ(0, OnSetTradeType(id, KR_COMBPOS_SECOND, KR_OPENCLOSE_OPEN, &sellOpen));
  __KR_BasketStock leg{};
  std::strcpy(leg.szCode, "510050C2600000002");
  std::strcpy(leg.szOptionCode, "10000002");
  leg.nMarket = 6;
  leg.nUnitQty = 1;
  ASSERT_EQ(0, OnSetTradeComb(id, KR_COMBPOS_SECOND, 1.0, nullptr, &leg, 1));
  const HWND wnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4567));
  CKR_ArbPosition* p = Position(id);
  int today = 0;
  KRComBaseTool_GetDateMillTime(&today, nullptr);
  std::vector<CKROptionAnsFun0306> fills;
  // Answers every order request from `from` on (order numbers O<n>) and returns how many there were.
  auto answer = [&](size_t from) {
    const auto reqs = f.TradeRequests();
    for (size_t i = from; i < reqs.size(); ++i) {
      CKROptionReqFun0200 row;
      std::memcpy(&row, reqs[i].body.data(), sizeof row);
      __int64 key = 0;  // the latest request of that reference
      {
        CKRCriticalLock g(p->lock);
        // The loop does not stop at the first match. The map is ordered by pack id, so the last
        // match is the latest request with that order reference.
        for (const auto& e : p->data.requests)
          if (std::memcmp(e.second.szOrderRef, row.szBatchNo, 24) == 0) key = e.first;
      }
      CKROptionAnsFun0200 ans{};
      std::memcpy(ans.szBatchNo, row.szBatchNo, 24);
      std::memcpy(ans.szContractCode, row.szContractCode, 16);
      // The order number is the request's index among all requests sent. That is why the fills
      // below can name their order: O0 and O1 for the opening, O2 and O3 for the closing.
      std::snprintf(ans.szOrderNo, sizeof ans.szOrderNo, "O%zu", i);
      OnSetTradeCombData(key, nullptr, &ans, 1);
    }
    return reqs.size() - from;
  };
  auto fill = [&](const char* code, size_t order, int direction, int64_t qty, int64_t price, char kind = '0') {
    CKROptionAnsFun0306 r{};
    std::strcpy(r.szFundAccount, "1001");
    std::strcpy(r.szContractCode, code);
    std::snprintf(r.szOrderNo, sizeof r.szOrderNo, "O%zu", order);
    r.cFillStatus = kind;
    r.nTradeType = direction;
    r.llFilledQty = qty;
    r.llAvgPrice = price;
    r.nFillDate = today;
    fills.push_back(r);
    // The whole list of fills so far is offered each time, as a server reports its rows again on
    // every query. Rows seen before must not be counted twice, or a side would complete too early.
    f.SetTradeRows(kOptionServer, 140306, fills.data(), static_cast<int>(fills.size()), sizeof r);
    KR_FeedPass();
    // The feed pass brings the row into the position, then the fill pass counts it and moves the
    // status. Calling both here makes the status returned independent of when the worker threads
    // run.
    p->RunFillPass();
    __KR_ArbPositionHead h{};
    OnGetArbPosit(id, h);
    return h.nStatus;
  };
  // Reads the status from the file, not from memory. It gives -1 if there is not exactly one file
  // or it cannot be read, a value none of the expected states has.
  auto storedStatus = [&] {
    const std::vector<std::string> files = FilesIn(dir_);
    if (files.size() != 1) return -1;
    std::vector<char> bytes;
    FILE* in = std::fopen((dir_ + "\\" + files[0]).c_str(), "rb");
    if (!in) return -1;
    char buf[4096];
    size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.insert(bytes.end(), buf, buf + got);
    std::fclose(in);
    KR_ArbFileImage image;
    return KR_ArbFileRead(bytes.data(), bytes.size(), image, nullptr) == 0 ? image.head.nStatus : -1;
  };

  ASSERT_EQ(0, OnSendData(id, wnd, KR_PRJ_OPEN_START, 2004));
  ASSERT_EQ(2u, answer(0)) << "one order request per side";
  const int buy = KR_TradeKindDirection(6), sell = KR_TradeKindDirection(7);
  EXPECT_EQ(3, fill("10000001", 0, buy, 1, 1500));
  EXPECT_EQ(3, fill("10000001", 0, buy, 1, 1500, '1')) << "a withdrawal row does not count";
  // The second fill makes 2 of 2 on side 0, while side 1 is still open, which is status 5. The
  // withdrawal row in between had a quantity of 1 and would have completed the side already if it
  // counted.
  EXPECT_EQ(5, fill("10000001", 0, buy, 1, 1520)) << "side 0 complete";
  EXPECT_EQ(8, fill("10000002", 1, sell, 1, 800));
  EXPECT_EQ(8, storedStatus()) << "reaching 8 saves the position";

  ASSERT_EQ(0, OnSendData(id, wnd, KR_PRJ_CLOSE_START, 2004));
  ASSERT_EQ(2u, answer(2));
  const int buyClose = KR_TradeKindDirection(KR_ArbPositionData::ClosingKindOf(7));
  const int sellClose = KR_TradeKindDirection(KR_ArbPositionData::ClosingKindOf(6));
  // The sides may finish in either order. Here side 1 comes first and gives 15, and the fill of
  // side 0 then ends the position at 16.
  EXPECT_EQ(15, fill("10000002", 3, buyClose, 1, 700)) << "side 1 closed; side 0 still closing";
  EXPECT_EQ(16, fill("10000001", 2, sellClose, 2, 1600));
  EXPECT_EQ(16, storedStatus()) << "reaching 16 saves the position";

  __KR_BasketStock* before = nullptr;
  int n = 0;
  ASSERT_EQ(0, OnGetArbComb(id, KR_COMBPOS_FIRST, before, n));
  ASSERT_EQ(1, n);
  EXPECT_EQ(2, before[0].nOpenFilled);
  // The average of one at 1500 and one at 1520. The withdrawal row has no part in it.
  EXPECT_EQ(1510, before[0].nOpenAvgPrice);
  EXPECT_EQ(2, before[0].nCloseFilled);
  CKROptionAnsFun0306* keptBefore = nullptr;
  int keptCount = 0;
  ASSERT_EQ(0, OnGetArbCombData(id, KR_COMBPOS_SECOND, keptBefore, keptCount));
  // The exit destroys the position, so p and the lambdas that use it must not be touched from here
  // on. The arrays fetched above are the caller's copies and stay valid for the comparison.
  EXPECT_EQ(0, OnExitData());
  Init();
  __KR_ArbPositionHead h{};
  ASSERT_EQ(0, OnGetArbPosit(id, h));
  EXPECT_EQ(16, h.nStatus);
  __KR_BasketStock* after = nullptr;
  ASSERT_EQ(0, OnGetArbComb(id, KR_COMBPOS_FIRST, after, n));
  ASSERT_EQ(1, n);
  // Compares the bytes in front of dFloatProfit. From that member on, the fields are left out of
  // the comparison, since the profit is a value worked out from market prices.
  EXPECT_EQ(0, std::memcmp(&before[0], &after[0], offsetof(__KR_BasketStock, dFloatProfit)));
  CKROptionAnsFun0306* keptAfter = nullptr;
  int afterCount = 0;
  ASSERT_EQ(0, OnGetArbCombData(id, KR_COMBPOS_SECOND, keptAfter, afterCount));
  ASSERT_EQ(keptCount, afterCount);
  EXPECT_GT(afterCount, 0);
  // The count was checked to be above 0 just before, so this comparison cannot pass on an empty
  // list.
  EXPECT_EQ(0, std::memcmp(keptBefore, keptAfter, sizeof *keptAfter * afterCount)) << "the same fill rows";
  delete[] before;
  delete[] after;
  delete[] keptBefore;
  delete[] keptAfter;
}

// ---- values from market data -----------------------------------------------------------------------------

TEST_F(LegBookTest, ValuesFromMarketData) {
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  MarketLists(5);
  KRMD_struOptionBasicInfo basics[5];
  for (int i = 0; i < 5; ++i) basics[i] = BasicRow(i), basics[i].iContractUnit = 10000;
  f.SetMarketRows(kOptionMarket, 1032, basics, 5, sizeof basics[0]);
  KRMD_struOptionSnapshot snap{};
  std::strcpy(snap.szCode, "10000001");
  std::strcpy(snap.szName, "50购");
  snap.nLastPrice = 2200;
  snap.nRefPrice = 2100;
  f.SetMarketRows(kOptionMarket, 1104, &snap, 1, sizeof snap);
  KRMD_struStockSnapshot stocks[2] = {};
  std::strcpy(stocks[0].szCode, "600000");
  stocks[0].nLastPrice = 110000;
  stocks[0].nUpperLimit = 110000;
  stocks[0].arrnBidVolume[0] = 500;         // at the upper limit with no sellers
  std::strcpy(stocks[1].szCode, "600036");  // suspended: no price, no quotes
  f.SetMarketRows(kStockMarket, 1101, stocks, 2, sizeof stocks[0]);
  // A record of 92 bytes: the option code at 20, the indicator type at 80 and a 64-bit value at
  // 84. The fakes are told where the code stands so that they can find the record by it.
  char indicator[92] = {};  // the fakes hand out one record per key
  std::strcpy(indicator + 20, "10000001");
  const int type = 604;
  const int64_t value = -1234;
  std::memcpy(indicator + 80, &type, 4);
  std::memcpy(indicator + 84, &value, 8);
  f.SetMarketRows(kOptionMarket, 1105, indicator, 1, 92);
  f.SetMarketKey(1105, 20, 0, 16);

  CKR_ArbPosition p(0);
  CKRCriticalLock g(p.lock);
  __KR_BasketStock option{};
  std::strcpy(option.szCode, "510050C2600000001");
  option.nMarket = 6;
  // Ten bought at 0.2000, four of them sold at 0.2500. The profit has a realised part, 4 x 500,
  // and an open part at the last price of 2200, 6 x 200.
  option.nOpenFilled = 10;
  option.nOpenAvgPrice = 2000;
  option.nCloseFilled = 4;
  option.nCloseAvgPrice = 2500;
  __KR_BasketStock stock[2] = {};
  std::strcpy(stock[0].szCode, "600000");
  std::strcpy(stock[1].szCode, "600036");
  for (auto& s : stock) s.nMarket = 1;
  __KR_TradeType buy{2, 0, 6, 0}, sell{8, 1, 7, 0}, stockBuy{0, 2, 0, 0};
  p.data.SetTradeType(0, 0, buy);
  p.data.SetTradeType(0, 1, stockBuy);
  p.data.SetLegs(0, 1.0, 1, 0, "", &option);
  p.data.SetLegs(1, 1.0, 2, 0, "", stock);
  p.data.head.nStatus = 8;
  ASSERT_EQ(0, p.RefreshValues());
  const __KR_BasketStock& o = p.data.side[0].legs[0];
  EXPECT_STREQ("10000001", o.szOptionCode) << "filled from the snapshot";
  EXPECT_STREQ("50购", o.szName);
  EXPECT_EQ(2200, +o.nLastPrice);
  EXPECT_EQ(2100, +o.nPrevPrice);
  const double profit = o.dFloatProfit;
  EXPECT_DOUBLE_EQ(3200.0, profit) << "buy side: 10000 x (4 x 500 + 6 x 200) / 10000";
  EXPECT_EQ(10001, +o.nClosePrice) << "closing prices are refreshed until closing starts (kind 0: upper limit)";
  EXPECT_EQ(0, +o.nOpenPrice) << "opening prices are not refreshed once opened";
  // State 1 is the stock at its upper limit without sellers, state 3 the one without prices and
  // quotes.
  EXPECT_EQ(1, +p.data.side[1].legs[0].nState);
  EXPECT_EQ(3, +p.data.side[1].legs[1].nState);
  const double delta = p.data.head.dIndicators[0], vega = p.data.head.dIndicators[6];
  EXPECT_DOUBLE_EQ(0.0, delta);
  EXPECT_DOUBLE_EQ(-0.1234, vega) << "604 of side 0 is the seventh value";

  p.data.SetTradeType(0, 0, sell);
  ASSERT_EQ(0, p.RefreshValues());
  const double sold = p.data.side[0].legs[0].dFloatProfit;
  EXPECT_DOUBLE_EQ(-3200.0, sold) << "the same leg on a sell side";

  // status 5: no opening price of either side is refreshed, closing prices of both are
  p.data.head.nStatus = 5;
  // The 7 is a marker that no price calculation here would give. Where it is still there after the
  // refresh, the price was left alone; where it is gone, it was worked out.
  p.data.side[0].legs[0].nOpenPrice = 7;
  p.data.side[1].legs[0].nOpenPrice = 7;
  p.data.side[1].legs[0].nClosePrice = 7;
  ASSERT_EQ(0, p.RefreshValues());
  EXPECT_EQ(7, +p.data.side[0].legs[0].nOpenPrice);
  EXPECT_EQ(7, +p.data.side[1].legs[0].nOpenPrice);
  EXPECT_EQ(110000, +p.data.side[1].legs[0].nClosePrice) << "bid 1 missing: the last price";
  // status 0: opening prices from the trade type (stock: ask 1 missing, last price, 2 ticks up, held at the limit)
  p.data.head.nStatus = 0;
  ASSERT_EQ(0, p.RefreshValues());
  // The last price of 110000 plus two ticks of 100 would be 110200, above the upper limit, so it
  // is held at 110000.
  EXPECT_EQ(110000, +p.data.side[1].legs[0].nOpenPrice);
  EXPECT_EQ(2200 + 1, +p.data.side[0].legs[0].nOpenPrice) << "kind 8 falls back to the last price, 1 step of 0.0001";
  // status 16: legs untouched, indicators still refreshed
  p.data.head.nStatus = 16;
  // A last price of 1 and an indicator of 0 are markers again: the first has to survive the
  // refresh, the second has to be replaced.
  p.data.side[0].legs[0].nLastPrice = 1;
  p.data.head.dIndicators[6] = 0;
  ASSERT_EQ(0, p.RefreshValues());
  EXPECT_EQ(1, +p.data.side[0].legs[0].nLastPrice);
  const double again = p.data.head.dIndicators[6];
  EXPECT_DOUBLE_EQ(-0.1234, again);
}

TEST_F(LegBookTest, ValuationPassOverTheTable) {
  __int64 id = 0;
  ASSERT_NO_FATAL_FAILURE(OneOptionLeg(id));  // status 0: the position's own thread values nothing
  KRMD_struOptionSnapshot moved{};
  std::strcpy(moved.szCode, "10000001");
  // The price moves from 0.1500 to 0.1600 after the legs were set, so 1600 in the leg can come
  // only from a valuation made after this point.
  moved.nLastPrice = 1600;
  CKR_EngineFakes::Get().SetMarketRows(kOptionMarket, 1104, &moved, 1, sizeof moved);
  // Returns the number of positions valued. The position's lock is taken only afterwards, to read
  // the result.
  EXPECT_EQ(1, KR_RefreshAllValues());
  CKR_ArbPosition* p = Position(id);
  ASSERT_NE(nullptr, p);
  CKRCriticalLock g(p->lock);
  EXPECT_EQ(1600, +p->data.side[0].legs[0].nLastPrice) << "the pass values every position of the table";
}

TEST_F(LegBookTest, ValuationAndMonitorCostAgainstBareCopies) {
  const int kRows = 5000, kPositions = 50, kMonitorCalls = 1000;
  MarketLists(kRows);
  CKR_EngineFakes& f = CKR_EngineFakes::Get();
  std::vector<KRMD_struOptionSnapshot> snaps(kRows);
  for (int i = 0; i < kRows; ++i) {
    const CKRDCM_struOptionMarketCode c = CodeRow(i);
    std::memcpy(snaps[i].szCode, c.szOptionCode, 16);
    snaps[i].nLastPrice = static_cast<uint32_t>(1000 + i);
  }
  f.SetMarketRows(kOptionMarket, 1104, snaps.data(), kRows, sizeof snaps[0]);
  KR_LoadMarketServerHandles();
  double bare = BareCopyMs();  // best of all bare copies of the run (other work shares the machine)
  std::vector<std::unique_ptr<CKR_ArbPosition>> positions;
  for (int i = 0; i < kPositions; ++i) {
    positions.emplace_back(new CKR_ArbPosition(0));
    __KR_BasketStock legs[4] = {};
    for (int k = 0; k < 4; ++k) {
      // Every leg gets its own option, 20 rows apart. The last is row (49 x 4 + 3) x 20 = 3980, so
      // all of them lie inside the list of 5000.
      const CKRDCM_struOptionMarketCode c = CodeRow((i * 4 + k) * 20);
      std::memcpy(legs[k].szCode, c.szTradeCode, 24);
      legs[k].nMarket = 6;
      legs[k].nUnitQty = 1;
    }
    __KR_TradeType buy{2, 0, 6, 0};
    positions.back()->data.SetTradeType(0, 0, buy);
    positions.back()->data.SetLegs(0, 1.0, 4, 0, "", legs);
    positions.back()->data.head.nStatus = 3;
  }
  // Each position alone (its own copy of the lists), then one valuation pass sharing one copy: the same values.
  CKR_EngineFakes& calls = CKR_EngineFakes::Get();
  int before = calls.CallCount(KR_FAKE_MARKET_ROWS);
  auto t0 = std::chrono::steady_clock::now();
  for (auto& p : positions) {
    CKRCriticalLock g(p->lock);
    p->RefreshValues();
  }
  const double alone = MsSince(t0);
  // Counts the fetches of the run in which each position is valued alone. It is the basis for the
  // exact check below, which does not depend on the speed of the machine.
  const int aloneCalls = calls.CallCount(KR_FAKE_MARKET_ROWS) - before;
  // The second leg of the first position is row 20 of the list, whose price is 1000 + 20.
  EXPECT_EQ(1000 + 20, +positions[0]->data.side[0].legs[1].nLastPrice);
  std::vector<std::vector<__KR_BasketStock>> valued;
  for (auto& p : positions) {
    valued.push_back(p->data.side[0].legs);
    // The values are kept for comparison and then wiped in the legs. The pass has to work them out
    // again; otherwise the comparison would pass on the old ones.
    for (auto& leg : p->data.side[0].legs) leg.nLastPrice = 0, leg.nOpenPrice = 0, leg.szName[0] = 0;
  }
  std::vector<CKR_ArbPosition*> all;
  for (auto& p : positions) all.push_back(p.get());
  double pass = 1e9;
  int passCalls = 0;
  for (int run = 0; run < 3; ++run) {
    bare = std::min(bare, BareCopyMs());  // next to each pass
    before = calls.CallCount(KR_FAKE_MARKET_ROWS);
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(kPositions, KR_RefreshValuesPass(all.data(), kPositions));
    pass = std::min(pass, MsSince(t0));
    passCalls = calls.CallCount(KR_FAKE_MARKET_ROWS) - before;
  }
  // Alone, 50 positions fetch both lists 50 times, 100 copies. The pass needs 2, which is 98 or 2
  // x 49 fewer; the other fetches are the same in both ways.
  EXPECT_EQ(aloneCalls - 2 * (kPositions - 1), passCalls) << "both lists are copied once for the whole pass";
  for (int i = 0; i < kPositions; ++i) {
    const auto& legs = positions[i]->data.side[0].legs;
    ASSERT_EQ(valued[i].size(), legs.size());
    EXPECT_EQ(0, std::memcmp(valued[i].data(), legs.data(), sizeof legs[0] * legs.size()))
        << "position " << i << " is valued in the pass as alone";
  }
  __KR_BasketStock pair[2] = {};
  for (int k = 0; k < 2; ++k) {
    // Rows 0 and 7 with prices 1000 and 1007, so the spread is always -7 and the condition "below
    // 0" holds in every call.
    const CKRDCM_struOptionMarketCode c = CodeRow(k * 7);
    std::memcpy(pair[k].szCode, c.szTradeCode, 24);
    std::memcpy(pair[k].szOptionCode, c.szOptionCode, 16);
    pair[k].nMarket = 6;
  }
  KR_PolicyMonitorParam spread{};
  spread.nQuantityKind = 2;
  std::strcpy(spread.szCompare, "<");
  spread.dThreshold = 0;
  t0 = std::chrono::steady_clock::now();
  int holds = 0;
  // Each call stands alone and shares nothing with the one before, which is the way a caller
  // checking a condition repeatedly would use it. The count makes sure that the time measured is
  // for calls that gave the right answer.
  for (int i = 0; i < kMonitorCalls; ++i) holds += OnGetPolicyMonitor(pair, 2, &spread) == 0;
  const double monitor = MsSince(t0);
  EXPECT_EQ(kMonitorCalls, holds) << "0.1000 - 0.1007 < 0";
  std::printf(
      "valuation: bare copy of both lists (%d rows) %.2f ms; %d positions of 4 option legs each alone %.1f ms "
      "(%.1f bare copies); one pass sharing one copy %.1f ms (%.2f bare copies per pass, %.3f per position); "
      "%d monitor calls %.1f ms (%.2f ms, %.1f bare copies per call)\n",
      kRows, bare, kPositions, alone, alone / bare, pass, pass / bare, pass / kPositions / bare, kMonitorCalls, monitor,
      monitor / kMonitorCalls, monitor / kMonitorCalls / bare);
}
