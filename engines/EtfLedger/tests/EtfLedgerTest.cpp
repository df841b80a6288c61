// The ETF positions against the engine kit's fakes: copy-outs, setters and the operation log, the
// stage rules of both classes, the families' registries, exports and files, the position worker, the
// feeds and their per-account stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EtfLedgerCore.h"
#include "EtfOrderPrice.h"
#include "KrEngineFakes.h"
#include "KrHeads.h"
#include "KrWindowTest.h"
#include "ToolBox.h"

namespace {

// Runs positions, families and feeds against fakes of the trade and quote layers, on a clock that
// stands still at the value kept here. Tests typically give a position an ETF and basket, send a
// leg, hand answers and fills back through the fakes, and compare stage, plans, progress, log text
// and money figures. The fixtures build on one another: library state and folder, then quotes,
// then a trade account, then a complete family run. Most tests call the steps by hand; those with
// running workers poll for results and take the position's locks to read shared rows.
SYSTEMTIME g_now;
// Installed as the library's clock hook. A test moves time by changing fields of g_now, which lets
// it hit limits such as the 20-second cancel time-out to the millisecond. Real pauses and waits
// are not affected by it.
void FixedClock(SYSTEMTIME* now) {
  *now = g_now;
}

// For the plain C records of the trade interface, whose text fields and padding should start as
// zero bytes. T must not hold members with constructors, such as a vector, because memset would
// overwrite their state.
template <class T>
T Zero() {
  T t;
  std::memset(&t, 0, sizeof t);
  return t;
}

// Builds the raw account block of a login, with the id text at byte 24 and a marker at the start
// that later shows up in sent requests. The id is the key under which logins and stores are found;
// an empty one makes a block that the setters refuse with -2.
std::vector<char> Account(const char* id) {
  std::vector<char> a(KR_ETF_ACCOUNT_BYTES, 0);
  std::memcpy(a.data() + 24, id, std::strlen(id));
  std::memcpy(a.data(), "ACCOUNTBLOCK", 12);
  return a;
}

// An ETF record and its basket rows as the market data layer hands them out.
struct EtfInfo {
  std::vector<char> rec = std::vector<char>(KR_ETFINFO_BYTES, 0);
  std::vector<char> rows;
  // Row i gets a quantity of 100 x (i + 1) shares a unit and a cash amount of 1,000 x (i + 1). The
  // third row therefore has 300 shares and 3,000, whatever its code, and the expected sums of the
  // tests below rest on this. The character in each pair becomes the row's cash substitution flag.
  EtfInfo(const char* code, const char* exCode, int market, int minUnit, double cashDiff,
          std::vector<std::pair<const char*, char>> basket) {
    std::memcpy(&rec[KR_ETFINFO_CODE_AT], code, std::strlen(code));
    std::memcpy(&rec[KR_ETFINFO_MARKET_AT], &market, 4);
    std::memcpy(&rec[KR_ETFINFO_EXCODE_AT], exCode, std::strlen(exCode));
    std::memcpy(&rec[KR_ETFINFO_MINUNIT_AT], &minUnit, 4);
    std::memcpy(&rec[KR_ETFINFO_CASHDIFF_AT], &cashDiff, 8);
    // The row count stored in the record is what SetETFInfo goes by; the row block itself carries
    // no length. An empty basket gives 0 here, which is refused.
    const int n = static_cast<int>(basket.size());
    std::memcpy(&rec[KR_ETFINFO_COUNT_AT], &n, 4);
    rows.assign(static_cast<size_t>(n) * KR_ETFBASKET_ROW_BYTES, 0);
    for (int i = 0; i < n; ++i) {
      char* r = &rows[static_cast<size_t>(i) * KR_ETFBASKET_ROW_BYTES];
      std::memcpy(r, basket[i].first, std::strlen(basket[i].first));
      std::memcpy(r + 24, "成分", 4);
      const int qty = 100 * (i + 1);
      std::memcpy(r + 56, &qty, 4);
      r[60] = basket[i].second;
      const double amount = 1000.0 * (i + 1);
      // The amount is a double at the odd offset 69. Writing it through a pointer cast would be an
      // unaligned access, so the fields go in by memcpy.
      std::memcpy(r + 69, &amount, 8);
    }
  }
};

// Four rows with four different flags. The amounts of rows '2' and '4' are 2,000 and 3,000, so the
// cash that must be paid is 5,000 a unit, and 000001 lies in the other market than the fund, which
// makes the position a cross-market one.
EtfInfo Sample50() {
  return EtfInfo("510050", "510051", 2, 900000, 1234.5,
                 {{"600000", '1'}, {"000001", '2'}, {"601318", '4'}, {"600036", '0'}});
}

// Binary mode keeps the carriage returns, so log texts can be compared byte by byte. A file that
// cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Log rows end in a line feed, so this is the number of complete rows; a last row without its end
// would not be counted.
int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The test's name and the process id make the folder unique, so position files of one test are not
// loaded by the Init of another. A path too long for the buffer is cut by snprintf, not written
// past its end.
std::string TempDir(const char* name) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  char dir[MAX_PATH];
  std::snprintf(dir, sizeof dir, "%setf_%s_%lu", base, name, GetCurrentProcessId());
  return dir;
}

// Empties the folder depth first, because RemoveDirectoryA takes away empty folders only. A folder
// that does not exist is no error: the search finds nothing and the removal fails without effect.
void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = fd.cFileName;
      // Both names match the pattern in each folder. Following them would enter the same folder
      // again without end, or climb into the parent and delete there.
      if (name == "." || name == "..") continue;
      const std::string path = dir + "\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(h, &fd));
    // The search has to be closed before the folder is removed, since an open search handle keeps
    // the folder in use.
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

// Returns bare names without the folder. They are sorted because the order in which the file
// system lists them is not fixed, and tests compare by index.
std::vector<std::string> FilesIn(const std::string& dir, const char* pattern) {
  std::vector<std::string> out;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\" + pattern).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do out.push_back(fd.cFileName);
  while (FindNextFileA(h, &fd));
  FindClose(h);
  std::sort(out.begin(), out.end());
  return out;
}

// The state under test is largely process-wide: two family objects, the login list, the row
// stores, the quote server, the sell lot and the quote tags. The fixture therefore resets it
// before each test, as a value left by one test would change the next.
class EtfLedgerTest : public KrWindowTest {
 protected:
  CKR_EngineFakes& fakes = CKR_EngineFakes::Get();
  std::string dir;

  void SetUp() override {
    KrWindowTest::SetUp();
    fakes.Install();
    // The third member of SYSTEMTIME is the day of the week, so this is Monday, 14 December 2026,
    // 09:30:15.123. Stamps appear as the numbers 20261214 and 93015123; the leading zero of the
    // hour is lost in the second.
    g_now = SYSTEMTIME{2026, 12, 1, 14, 9, 30, 15, 123};
    KRComBaseTool_SetClockHook(FixedClock);
    // The next position created by a family gets id 1. Tests rely on it when they expect ids such
    // as 30 or file names that start with 1.
    KrEtfResetIds(1);
    KrEtfClearLoginAccounts();
    KrEtfClearStores();
    KrEtfSetQuoteServer(0);
    KrEtfSetSellLot(1);
    KrEtfClearQuoteTags();
    dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Files left by a run that broke off would be loaded by the next Init as positions, so the
    // folder is cleared before the test as well as after it.
    RemoveTree(dir);
  }
  void TearDown() override {
    // The families end first: their workers, feeds and answer thread still use the folder, the
    // fakes and the clock hook. Removing the files or the hook earlier would pull them away from
    // running threads.
    CKRETFFamily::Arbitrage().Exit();
    CKRETFFamily::SelfHelp().Exit();
    KrEtfSetQuoteServer(0);
    RemoveTree(dir);
    KRComBaseTool_SetClockHook(nullptr);
    KrWindowTest::TearDown();
  }

  // A position without a worker, its files under dir.
  void Files(CKRETFPosBase& p) {
    // A family's Init prepares these folders. A position built by hand has no family, so they must
    // exist before its files are named and its log is written.
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA((dir + "\\ETFLog").c_str(), nullptr);
    // A failed ASSERT ends this helper only, not the test that called it. Callers that cannot go
    // on have to ask HasFatalFailure themselves.
    ASSERT_EQ(0, p.MakeFileNames(dir.c_str(), "data"));
  }
  std::string LogText(CKRETFPosBase& p) {
    // Log rows wait in memory until a flush, so reading the file without one would miss the latest
    // rows.
    p.FlushLog();
    return ReadAll(p.m_szLogPath);
  }
};

// ---- copy-outs ----------------------------------------------------------------------------------------

TEST_F(EtfLedgerTest, CopyOutsReuseOrReplaceTheCallersArrayAndCountTheStoredRows) {
  CKRETFPosManage p(1);
  Files(p);
  EtfInfo e = Sample50();
  ASSERT_EQ(0, p.SetETFInfo(e.rec.data(), e.rows.data(), "上证50ETF"));

  // R: a caller array that holds the rows is reused; a smaller one is replaced; no rows leaves it be.
  __KR_ETFBasketStock* rows = new __KR_ETFBasketStock[6]();
  __KR_ETFBasketStock* held = rows;
  int count = 6;
  // The count is also an input: it says how many rows the caller's array can hold. Six places are
  // enough for four rows, so the pointer stays and the count drops to 4.
  ASSERT_EQ(0, p.GetBasketInfo(rows, count));
  EXPECT_EQ(held, rows);
  EXPECT_EQ(4, count);
  EXPECT_STREQ("601318", rows[2].szCode);
  count = 2;  // too small: replaced by an array of the stored rows
  ASSERT_EQ(0, p.GetBasketInfo(rows, count));
  EXPECT_EQ(4, count);
  EXPECT_STREQ("600036", rows[3].szCode);
  // The unary plus makes a temporary of the field. The macros take their arguments by reference,
  // and a reference must not be bound to a field of a packed record. A value of 4 is the state of
  // a row that has no quote.
  EXPECT_EQ(4, +rows[3].nQuoteState);
  delete[] rows;
  CKRStockAnsFun0306* fills = nullptr;
  count = 9;
  // With no fills stored the null pointer stays null, but the count still falls from 9 to 0, so
  // the count alone tells a caller how much to read.
  ASSERT_EQ(0, p.GetBusiness(fills, count));
  EXPECT_EQ(nullptr, fills);
  EXPECT_EQ(0, count);

  // The trade log newest first when asked; stored order otherwise.
  p.AddLog(1, "操作信息", "第一", '0');
  // A row of type 2 goes to the file and not into the trade log, which is why the count below is 3
  // although four rows were logged by hand or by the ETF with this one.
  p.AddLog(2, "操作信息", "只进文件", '0');
  p.AddLog(1, "操作信息", "第三", '1');
  __KR_ETFTradeLog* logs = nullptr;
  count = 0;
  ASSERT_EQ(0, p.GetTradeLog(logs, count, 1));
  ASSERT_EQ(3, count);  // the ETF's type-1 row, then the two above
  EXPECT_STREQ("第三", logs[0].szText);
  EXPECT_STREQ("第一", logs[1].szText);
  // The array and the count of 3 from the call before are passed in again, so the rows fit and
  // only their order changes: the newest row is now the last.
  ASSERT_EQ(0, p.GetTradeLog(logs, count, 0));
  EXPECT_STREQ("第三", logs[2].szText);
  delete[] logs;

  // A: always a new array; plan copies own their pieces.
  KrEtfPlan plan;
  // One plan with three pieces, put straight into the position. The middle piece gets a result so
  // that a change made through the copy could be seen in the original.
  std::strcpy(plan.rec.szCode, "600000");
  plan.pieces.resize(3);
  plan.pieces[1].nResult = 5;
  p.m_plans.push_back(plan);
  KrEtfPlan* plans = nullptr;
  ASSERT_EQ(0, p.CopyPlans(plans, count));
  ASSERT_EQ(1, count);
  ASSERT_EQ(3u, plans[0].pieces.size());
  // The piece arrays must be different memory. If the copy shared them, the 9 written next would
  // show up in the position, and deleting the copy would free the position's pieces.
  EXPECT_NE(p.m_plans[0].pieces.data(), plans[0].pieces.data());
  plans[0].pieces[1].nResult = 9;
  EXPECT_EQ(5, +p.m_plans[0].pieces[1].nResult);
  delete[] plans;
  __KR_ETFSentEntrust* sent = new __KR_ETFSentEntrust[4]();
  count = 4;
  ASSERT_EQ(0, p.CopySentEntrust(sent, count));
  // Here an empty store sets the caller's pointer to null, unlike the other style above, which
  // leaves a given array in place. A caller must not go on using the old pointer.
  EXPECT_EQ(nullptr, sent);
  EXPECT_EQ(0, count);
}

// ---- setters and the operation log --------------------------------------------------------------------

TEST_F(EtfLedgerTest, SettersChangeLogAndRefuseAsTheirRulesSay) {
  CKRETFPosManage p(1);
  Files(p);
  p.LogCreate(0);
  EtfInfo e = Sample50();
  ASSERT_EQ(0, p.SetETFInfo(e.rec.data(), e.rows.data(), "上证50ETF"));
  // The starting point for counting. From here on a step is judged by how many rows it adds to the
  // file, not by the file's total.
  int lines = Lines(LogText(p));
  int kept = p.TradeLogCount();
  // The second value differs from the first in its third member only, which does not count as a
  // change. The third lies outside the known price types: it is accepted and logged with empty
  // names.
  const __KR_ETFTradeType t1 = {13, 2, 0}, t1third = {13, 2, 99}, t2 = {99, 7, 0};
  // The steps run in order on one position, and several rest on the one before: setting the same
  // value again has to find it already stored, and then returns 0 without a log row.
  struct Step {
    const char* what;
    std::function<int()> call;
    int result;
    int newLines;
    const char* lastText;
  } steps[] = {
      {"same units", [&] { return p.SetUnit(1); }, 0, 0, nullptr},
      {"units 3", [&] { return p.SetUnit(3); }, 0, 1, "设置单位份数为3"},
      {"use store", [&] { return p.SetUseStoreFlag(1); }, 0, 1, "设置为使用库存"},
      {"use store again", [&] { return p.SetUseStoreFlag(1); }, 0, 0, nullptr},
      {"no use store", [&] { return p.SetUseStoreFlag(0); }, 0, 1, "设置为不使用库存"},
      {"limit orders", [&] { return p.SetUpDownFlag(1); }, 0, 1, "设置为涨跌停委托"},
      {"price setting", [&] { return p.SetETFTradeType(&t1); }, 0, 1, "设置价格类型是卖一价，浮动类型是上浮2个单位"},
      {"third value only", [&] { return p.SetETFTradeType(&t1third); }, 0, 0, nullptr},
      {"values outside the table", [&] { return p.SetETFTradeType(&t2); }, 0, 1, "设置价格类型是，浮动类型是"},
      {"null price setting", [&] { return p.SetETFTradeType(nullptr); }, -1, 0, nullptr},
      {"row out of the basket", [&] { return p.SetUnTradeFlag(4, 1); }, -1, 0, nullptr},
      {"row 1 not traded", [&] { return p.SetUnTradeFlag(1, 1); }, 0, 1, "设置为不交易，证券代码是000001"},
      {"row 1 again", [&] { return p.SetUnTradeFlag(1, 1); }, 0, 0, nullptr},
      {"same ETF", [&] { return p.SetETFInfo(e.rec.data(), e.rows.data(), "x"); }, 0, 0, nullptr},
      {"account without handle", [&] { return p.SetAccount(0, Account("A").data(), nullptr, 0); }, -1, 0, nullptr},
      {"account without id", [&] { return p.SetAccount(5, Account("").data(), nullptr, 0); }, -2, 0, nullptr},
      {"eleven holder rows", [&] { return p.SetAccount(5, Account("A").data(), nullptr, 11); }, -3, 0, nullptr},
      {"account", [&] { return p.SetAccount(5, Account("A").data(), nullptr, 0); }, 0, 0, nullptr},
  };
  for (Step& s : steps) {
    EXPECT_EQ(s.result, s.call()) << s.what;
    const std::string text = LogText(p);
    EXPECT_EQ(lines + s.newLines, Lines(text)) << s.what;
    if (s.lastText) {
      // The text is compared together with the tab before it and the line end after it, so it has
      // to be the complete last column of the last row and not just part of it.
      const std::string tail = std::string("\t") + s.lastText + "\r\n";
      EXPECT_EQ(tail, text.substr(text.size() - tail.size())) << s.what;
    }
    lines = Lines(text);
    EXPECT_EQ(kept, p.TradeLogCount()) << s.what << ": type-2 rows stay out of the trade log";
  }
  EXPECT_EQ(3, p.m_info.nUnits);
  // The record's figures are for one unit and the position's are multiplied by the units: 3 x
  // 1,234.5 = 3,703.5 of cash difference, and 3 x 5,000 = 15,000 of cash that must be paid.
  EXPECT_DOUBLE_EQ(3 * 1234.5, p.m_info.dCashDiff);
  EXPECT_DOUBLE_EQ(3 * (2000.0 + 3000.0), p.m_info.dMustCash);  // rows flagged '2' and '4'
  EXPECT_EQ(5, p.m_login.nTradeHandle);

  // Past its first stage the basket of a premium position is fixed and its ETF stays.
  p.SetStage(1);
  // The call answers 0 but leaves the row as it was. A caller cannot tell from the result that the
  // flag was ignored, so the next line looks at the row itself.
  EXPECT_EQ(0, p.SetUnTradeFlag(2, 1));
  EXPECT_EQ(0, p.m_basket[2].nUnTrade);
  EXPECT_EQ(-1, p.SetETFInfo(nullptr, nullptr, nullptr));
  EXPECT_EQ(0, p.SetUnit(4));  // still accepted
  p.SetStage(0);
  // Back at stage 0, three null arguments mean clearing the ETF: basket, code and progress are
  // emptied together. The same call was refused with -1 one stage later.
  EXPECT_EQ(0, p.SetETFInfo(nullptr, nullptr, nullptr));
  EXPECT_EQ(0u, p.m_basket.size());
  EXPECT_STREQ("", p.m_info.szEtfCode);
  EXPECT_EQ(0, p.m_info.nProgress);
  const int cleared = Lines(LogText(p));
  EXPECT_EQ(0, p.SetETFInfo(nullptr, nullptr, nullptr));  // nothing to clear: nothing logged
  EXPECT_EQ(cleared, Lines(LogText(p)));
}

TEST_F(EtfLedgerTest, CreationAndEtfRowsShareOneStampPerBatchAndTheFileLineFormat) {
  CKRETFPosManage p(1);
  Files(p);
  // 100 stands for a kind that has not been chosen yet. LogCreate sets it to the 0 or 1 it is
  // given.
  EXPECT_EQ(100, p.m_info.nKind);
  EXPECT_EQ(1, p.m_info.nUnits);
  EXPECT_EQ(93015123, p.m_info.nCreateTime);
  p.LogCreate(1);
  EXPECT_EQ(1, p.m_info.nKind);
  // The clock moves between the two batches, so the stamps in the file show which rows were made
  // together: .123 for the three creation rows and .456 for the two of the ETF.
  g_now.wMilliseconds = 456;
  EtfInfo e = Sample50();
  ASSERT_EQ(0, p.SetETFInfo(e.rec.data(), e.rows.data(), "上证50ETF"));
  EXPECT_EQ(1, p.m_nCrossMarket);  // 000001 is a Shenzhen code in a Shanghai fund
  // Setting a basket puts the progress at 10000, its full value, because no order is open yet;
  // clearing the ETF puts it back to 0.
  EXPECT_EQ(10000, p.m_info.nProgress);
  const std::string text = LogText(p);
  const std::string want =
      "2026-12-14\t09:30:15.123\t操作信息\t成功\t新建折价套利头寸\r\n"
      "2026-12-14\t09:30:15.123\t操作信息\t成功\t头寸ID是1，创建日期是2026-12-14，创建时间是09:30:15.123\r\n"
      "2026-12-14\t09:30:15.123\t操作信息\t成功\t单位份数是1，不使用库存，涨跌停不委托\r\n"
      "2026-12-14\t09:30:15.456\t操作信息\t成功\t设置ETF代码为510050，申赎代码是510051，名称是上证50ETF，市场是2\r\n"
      "2026-12-14\t09:30:15.456\t操作信息\t成功\t成分股数量是4，最小申赎单位是900000，预估现金差额是1234.50\r\n";
  EXPECT_EQ(want, text);
  // Five rows are in the file but two in the trade log: one of the creation and one of the ETF are
  // type 1, the rest are details of type 2.
  EXPECT_EQ(2, p.TradeLogCount());
  // A second flush appends only what came since.
  p.AddLog(1, "委托信息", "再来一行", '1');
  // The result column follows the last argument: '0' is written as success, as in the rows above,
  // and '1' as failure. The earlier text must come back unchanged in front of the new row.
  EXPECT_EQ(want + "2026-12-14\t09:30:15.456\t委托信息\t失败\t再来一行\r\n", LogText(p));
  // Batch rows: a full batch refuses more, a null batch is refused.
  __KR_ETFTradeLog rows[2];
  // AddLogRow moves this counter on itself. The array holds two rows, so the third call returns -2
  // instead of writing behind it.
  int n = 0;
  EXPECT_EQ(0, p.AddLogRow(rows, n, 2, 1, "a", "b", '0'));
  EXPECT_EQ(0, p.AddLogRow(rows, n, 2, 1, "a", "b", '0'));
  EXPECT_EQ(-2, p.AddLogRow(rows, n, 2, 1, "a", "b", '0'));
  EXPECT_EQ(-1, p.AddLogRow(nullptr, n, 2, 1, "a", "b", '0'));
  EXPECT_EQ(-1, p.AddLogRows(nullptr, 1));
  EXPECT_EQ(-1, p.AddLogRows(new __KR_ETFTradeLog[1], 0));
}

// ---- stage rules --------------------------------------------------------------------------------------

TEST_F(EtfLedgerTest, StageRulesOfBothClasses) {
  // Per case: the stored stage, kind and progress, then GetStage and the rule flags in the order
  // basket 0/1, ETF 0/1, exchange 0/1, fixed, sell from units, self trade step, leg done.
  struct Case {
    // The first value selects the class: 0 the arbitrage position with stages from 0 to 7, 1 the
    // self-help position, whose stored stages begin at 8.
    int self, stage, kind, progress, getStage;
    // The 0 or 1 in the rule names is the kind of arbitrage, not buy or sell. Basket 0 is a
    // purchase and basket 1 a sale, while ETF 0 is a sale and ETF 1 a purchase. That is why stage
    // 0 shows 1001: the basket or the ETF may be bought first.
    const char* flags;
  } cases[] = {
      {0, 0, 0, 0, 0, "1001000000"},      {0, 0, 1, 0, 0, "1001000100"},     {0, 1, 0, 0, 1, "0000101000"},
      {0, 2, 1, 0, 2, "0000010100"},      {0, 3, 0, 0, 3, "0010001000"},     {0, 4, 1, 0, 4, "0100000100"},
      {0, 4, 1, 10000, 4, "0100000000"},  {0, 5, 0, 10000, 5, "0000001001"}, {0, 6, 1, 10000, 6, "0000001001"},
      {0, 6, 1, 0, 6, "0000001000"},      {0, 7, 1, 10000, 7, "0000001000"}, {0, 100, 0, 0, 0, "0000001000"},
      {0, 0, 100, 0, 0, "1001000000"},    {1, 8, 100, 0, 0, "1111110100"},   {1, 9, 0, 10000, 1, "0000001011"},
      {1, 11, 0, 0, 3, "0000001000"},     {1, 13, 1, 0, 5, "0000001010"},    {1, 14, 1, 10000, 6, "0000001011"},
      {1, 15, 1, 10000, 7, "0000001000"}, {1, 21, 1, 0, 7, "0000001000"},    {1, 22, 1, 0, 0, "0000001000"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CKRETFPosBase> p(c.self ? static_cast<CKRETFPosBase*>(new CKRETFSP1Manage(0))
                                            : static_cast<CKRETFPosBase*>(new CKRETFPosManage(0)));
    p->m_info.nStage = c.stage;
    p->m_info.nKind = c.kind;
    p->m_info.nProgress = c.progress;
    // The order of these ten calls has to match the characters of the flags text. A new rule goes
    // at the end, or the table above has to be changed throughout.
    const bool got[10] = {p->CanOrderBasket(0), p->CanOrderBasket(1), p->CanOrderEtf(0),  p->CanOrderEtf(1),
                          p->CanExchange(0),    p->CanExchange(1),    p->IsBasketFixed(), p->IsSellFromUnits(),
                          p->IsSelfTradeStep(), p->IsLegDone()};
    std::string flags;
    for (bool g : got) flags += g ? '1' : '0';
    // For the self-help class the stored stage is mapped: 8 to 15 lose 8, so 11 reads as 3; 16 to
    // 21 read as 7, complete; 22 is outside and reads as 0. The arbitrage class turns an unknown
    // 100 into 0 as well.
    EXPECT_EQ(c.getStage, p->GetStage()) << c.self << "/" << c.stage;
    EXPECT_EQ(c.flags, flags) << c.self << "/" << c.stage << "/" << c.kind;
  }
  // SetStage, UndoExchange, the sides and the captions.
  struct Move {
    // Steps outside 0 to 7 are ignored. The self-help class stores 8 + step, so 6 becomes 14. Step
    // 7 also keeps which leg was completed: from 9, that is 8 + 1, it gives 15 + 1 = 16, and from
    // 14 it gives 21. From 8 or from 16 it gives plain 15.
    int self, from, step, to;
  } moves[] = {{0, 0, 3, 3},   {0, 3, 8, 3},  {0, 3, -1, 3},  {1, 8, 0, 8},   {1, 8, 6, 14}, {1, 8, 7, 15},
               {1, 12, 7, 19}, {1, 9, 7, 16}, {1, 14, 7, 21}, {1, 16, 7, 15}, {1, 9, 8, 9}};
  for (const Move& m : moves) {
    std::unique_ptr<CKRETFPosBase> p(m.self ? static_cast<CKRETFPosBase*>(new CKRETFSP1Manage(0))
                                            : static_cast<CKRETFPosBase*>(new CKRETFPosManage(0)));
    p->m_info.nStage = m.from;
    p->SetStage(m.step);
    EXPECT_EQ(m.to, p->m_info.nStage) << m.self << ": " << m.from << " + " << m.step;
  }
  CKRETFPosManage a(0);
  CKRETFSP1Manage s(0);
  int bb, bs, eb, es;
  a.m_info.nKind = 0;
  a.GetTradeSides(bb, bs, eb, es);
  // The four digits are basket buy, basket sell, ETF buy and ETF sell. Premium uses the first and
  // last, discount the two in the middle, an arbitrage position without a kind none, and the
  // self-help position has them all.
  EXPECT_EQ("1001", std::to_string(bb) + std::to_string(bs) + std::to_string(eb) + std::to_string(es));
  a.m_info.nKind = 1;
  a.GetTradeSides(bb, bs, eb, es);
  EXPECT_EQ("0110", std::to_string(bb) + std::to_string(bs) + std::to_string(eb) + std::to_string(es));
  a.m_info.nKind = 100;
  a.GetTradeSides(bb, bs, eb, es);
  EXPECT_EQ("0000", std::to_string(bb) + std::to_string(bs) + std::to_string(eb) + std::to_string(es));
  s.GetTradeSides(bb, bs, eb, es);
  EXPECT_EQ("1111", std::to_string(bb) + std::to_string(bs) + std::to_string(eb) + std::to_string(es));
  // The old text shows that GetCaption overwrites its argument: a position without a kind gives an
  // empty caption, not an untouched one.
  std::string caption = "old";
  a.GetCaption(caption);
  EXPECT_EQ("", caption);
  a.m_info.nKind = 0;
  a.GetCaption(caption);
  EXPECT_EQ("新建溢价套利头寸", caption);
  s.GetCaption(caption);
  EXPECT_EQ("新建自助套利头寸", caption);
  a.m_info.nStage = 4;
  a.m_info.nKind = 1;
  // A redemption taken back returns from stage 4 to stage 2, where the ETF had been bought, and
  // the kind is open again. The self-help position below goes from 12 back to its starting stage
  // 8.
  a.UndoExchange();
  EXPECT_EQ(2, a.m_info.nStage);
  EXPECT_EQ(100, a.m_info.nKind);
  s.m_info.nStage = 12;
  s.m_info.nKind = 0;
  s.UndoExchange();
  EXPECT_EQ(8, s.m_info.nStage);
  EXPECT_EQ(100, s.m_info.nKind);
}

// ---- families: registries and exports -----------------------------------------------------------------

TEST_F(EtfLedgerTest, CreateAtTheLimitShowsItsBoxAndTheOtherFamilyGoesOn) {
  CKRETFFamily& arb = CKRETFFamily::Arbitrage();
  CKRETFFamily& self = CKRETFFamily::SelfHelp();
  ASSERT_EQ(0, arb.Init(dir.c_str()));
  ASSERT_EQ(0, self.Init(dir.c_str()));
  __KR_ETFPosInfo* info = nullptr;
  // A kind other than 0 or 1 is refused before anything is allocated, so the pointer is still null
  // and no id is used up: the first real position below gets id 1.
  EXPECT_EQ(-1, arb.Create(2, info));
  EXPECT_EQ(nullptr, info);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(0, arb.Create(i % 2, info)) << i;
  // Ids run from 1, so the thirtieth position has id 30, and its kind is 29 % 2 = 1. The same info
  // block is filled again by each call.
  EXPECT_EQ(30, info->llPosID);
  EXPECT_EQ(1, info->nKind);
  // The answer is set up before the call, because Create shows its message box from inside and
  // returns after the box has been answered.
  AnswerMessageBox("", IDOK);
  EXPECT_EQ(-2, arb.Create(0, info));
  ASSERT_EQ(1u, ModalLog().size());
  EXPECT_EQ("头寸数量上限为 30 ，无法新建！", ModalLog()[0].text);
  EXPECT_TRUE(ModalLog()[0].answered);
  // The limit of 30 is counted for each family, but ids come from one common counter: the second
  // family starts at 31 and ends at 60.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(0, self.Create(0, info)) << i;
  EXPECT_EQ(60, info->llPosID);
  EXPECT_EQ(8, info->nStage);
  // The kind given to a self-help Create is not stored. It stays 100 until the first leg is sent.
  EXPECT_EQ(100, info->nKind);
  delete info;
  __KR_ETFPosInfo* list = new __KR_ETFPosInfo[1];
  // A count of 0 says the array of one element may hold nothing, so it is replaced by one large
  // enough for the 30 rows. After DeleteAll the pointer comes back null.
  int count = 0;
  ASSERT_EQ(0, arb.GetAllPosInfo(list, count));
  ASSERT_EQ(30, count);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(i + 1, list[i].llPosID);
  ASSERT_EQ(0, arb.DeleteAll());
  ASSERT_EQ(0, arb.GetAllPosInfo(list, count));
  EXPECT_EQ(nullptr, list);
  EXPECT_EQ(0, count);
}

TEST_F(EtfLedgerTest, ExportResultCodes) {
  CKRETFFamily& arb = CKRETFFamily::Arbitrage();
  ASSERT_EQ(0, arb.Init(dir.c_str()));
  __KR_ETFPosInfo* info = nullptr;
  ASSERT_EQ(0, arb.Create(0, info));
  const int64_t id = info->llPosID, unknown = 77;
  delete info;
  EtfInfo e = Sample50();
  const __KR_ETFTradeType tt = {3, 1, 0};
  __KR_ETFTradeType out;
  __KR_ETFBasketStock* rows = nullptr;
  int count = 0, n = 0;
  std::vector<char> acc = Account("A1");
  std::vector<char> none = Account("");
  // A record whose stored row count is 0. It is passed with the valid rows of the other ETF, so
  // the refusal can only come from the count.
  EtfInfo empty("510300", "510301", 2, 900000, 0, {});
  // For the setters on a position, -1 is a bad argument, -2 an unknown id and -3 a refusal by the
  // position itself or an account that is not logged in. The getters for information, basket and
  // fill count give -1 for an unknown id.
  struct Case {
    const char* what;
    std::function<int()> call;
    int want;
  } cases[] = {
      {"trade type, null out", [&] { return arb.GetETFTradeType(id, nullptr); }, -1},
      {"trade type, unknown id", [&] { return arb.GetETFTradeType(unknown, &out); }, -2},
      {"pos info, unknown id", [&] { return arb.GetPosInfo(unknown, nullptr); }, -1},
      {"basket, unknown id", [&] { return arb.GetBasketInfo(unknown, rows, count); }, -1},
      {"fill count, unknown id", [&] { return arb.GetBusinessCount(unknown, &n); }, -1},
      {"units below 1", [&] { return arb.SetUnit(id, 0); }, -1},
      {"units, unknown id", [&] { return arb.SetUnit(unknown, 2); }, -2},
      {"ETF without rows", [&] { return arb.SetETFInfo(id, e.rec.data(), nullptr, "n"); }, -1},
      {"ETF without name", [&] { return arb.SetETFInfo(id, e.rec.data(), e.rows.data(), nullptr); }, -1},
      {"ETF of no constituents", [&] { return arb.SetETFInfo(id, empty.rec.data(), e.rows.data(), "n"); }, -1},
      {"ETF, unknown id", [&] { return arb.SetETFInfo(unknown, e.rec.data(), e.rows.data(), "n"); }, -2},
      {"ETF", [&] { return arb.SetETFInfo(id, e.rec.data(), e.rows.data(), "上证50ETF"); }, 0},
      {"price setting null", [&] { return arb.SetETFTradeType(id, nullptr); }, -3},
      {"price setting", [&] { return arb.SetETFTradeType(id, &tt); }, 0},
      {"row flag out of range", [&] { return arb.SetUnTradeFlag(id, 9, 1); }, -3},
      {"account null", [&] { return arb.SetAccount(id, nullptr); }, -1},
      {"account not logged in", [&] { return arb.SetAccount(id, acc.data()); }, -3},
      {"login without handle", [&] { return arb.SetLoginAccInfo(0, acc.data(), nullptr, 0); }, -1},
      {"login without account", [&] { return arb.SetLoginAccInfo(3, nullptr, nullptr, 0); }, -1},
      {"login of an empty id", [&] { return arb.SetLoginAccInfo(3, none.data(), nullptr, 0); }, -2},
      {"login of 11 holder rows", [&] { return arb.SetLoginAccInfo(3, acc.data(), nullptr, 11); }, -3},
      {"delete null", [&] { return arb.Delete(nullptr); }, -1},
      {"delete unknown", [&] { return arb.Delete(&unknown); }, -2},
      {"entrust store, null rows", [&] { return KrEtfSetEntrust(nullptr, 3); }, -1},
      {"entrust store, negative count", [&] { return KrEtfSetEntrust(nullptr, -1); }, -1},
  };
  for (Case& c : cases) EXPECT_EQ(c.want, c.call()) << c.what;
  // The refused null setting came before the valid one and other refusals after it. The stored
  // price type is still the 3 of the one call that succeeded.
  ASSERT_EQ(0, arb.GetETFTradeType(id, &out));
  EXPECT_EQ(3, out.nPriceType);
  ASSERT_EQ(0, arb.GetBasketInfo(id, rows, count));
  EXPECT_EQ(4, count);
  delete[] rows;
  // The 11-holder login stored nothing: the account is still unknown.
  EXPECT_EQ(-3, arb.SetAccount(id, acc.data()));
  // SetUp had emptied the stores, and both refused calls must leave this one unset instead of
  // publishing an empty list.
  EXPECT_FALSE(KrEtfGetEntrustStore());
}

TEST_F(EtfLedgerTest, LoginKeepsItsAccountsPositionsAndSavesTheOthersAway) {
  CKRETFFamily& arb = CKRETFFamily::Arbitrage();
  ASSERT_EQ(0, arb.Init(dir.c_str()));
  __KR_ETFPosInfo* info = nullptr;
  std::vector<char> a = Account("A1"), b = Account("B2");
  ASSERT_EQ(0, arb.Create(0, info));
  const int64_t idA = info->llPosID;
  ASSERT_EQ(0, arb.Create(1, info));
  const int64_t idB = info->llPosID;
  delete info;
  // Neither position has an account yet, so neither belongs to A1 and both leave memory. The
  // second login finds no position and must work just as well.
  ASSERT_EQ(0, arb.SetLoginAccInfo(11, a.data(), nullptr, 0));  // an empty position is dropped too
  ASSERT_EQ(0, arb.SetLoginAccInfo(11, a.data(), nullptr, 0));
  __KR_ETFPosInfo got;
  EXPECT_EQ(-1, arb.GetPosInfo(idA, &got));
  ASSERT_EQ(2u, FilesIn(dir, "*.data").size());  // both saved on their way out
  ASSERT_EQ(0, arb.Exit());
  // Loading from the folder is the way back for positions that a login has dropped. Both return
  // with their old ids, so idA and idB stay usable.
  ASSERT_EQ(0, arb.Init(dir.c_str()));
  ASSERT_EQ(0, arb.GetPosInfo(idA, &got));
  // SetAccount works now because the logins above registered A1. For an account that is not
  // registered it returns -3.
  ASSERT_EQ(0, arb.SetAccount(idA, a.data()));
  ASSERT_EQ(0, arb.SetAccount(idB, a.data()));
  // Logging A in again keeps A's positions and gives them the new handle and shareholder rows.
  std::vector<char> holders(2 * KR_ETF_HOLDER_BYTES, 'h');
  // Same account, new handle: the two positions stay in memory, and their login record is
  // exchanged for handle 21 with two shareholder rows.
  ASSERT_EQ(0, arb.SetLoginAccInfo(21, a.data(), holders.data(), 2));
  for (int64_t id : {idA, idB})
    EXPECT_EQ(0, arb.WithPosition(id, [](CKRETFPosBase& p) {
      return p.m_login.nTradeHandle == 21 && p.m_login.nHolderCount == 2 ? 0 : 1;
    }));
  __KR_ETFLoginAcc stored;
  // The registered login must have been updated too, not just the positions, since a later
  // SetAccount takes its data from there.
  ASSERT_EQ(0, FindLoginAccount(a.data(), stored));
  EXPECT_EQ(21, stored.nTradeHandle);
  EXPECT_EQ(2, stored.nHolderCount);
  // B's login saves A's positions away (with A's account in their files) and drops them.
  ASSERT_EQ(0, arb.SetLoginAccInfo(12, b.data(), nullptr, 0));
  EXPECT_EQ(-1, arb.GetPosInfo(idA, &got));
  EXPECT_EQ(-1, arb.GetPosInfo(idB, &got));
  ASSERT_EQ(0, arb.Exit());
  // The reload shows what the files contain: the account was saved with the position, so after B's
  // login a position of A can still be told to be A's.
  ASSERT_EQ(0, arb.Init(dir.c_str()));
  EXPECT_EQ(
      0, arb.WithPosition(idB, [](CKRETFPosBase& p) { return KrEtfAccountText(p.m_login.szAccount) == "A1" ? 0 : 1; }));
}

// ---- files --------------------------------------------------------------------------------------------

TEST_F(EtfLedgerTest, PositionsOfBothFamiliesSurviveSaveKillAndReload) {
  CKRETFFamily& arb = CKRETFFamily::Arbitrage();
  CKRETFFamily& self = CKRETFFamily::SelfHelp();
  ASSERT_EQ(0, arb.Init(dir.c_str()));
  ASSERT_EQ(0, self.Init(dir.c_str()));
  __KR_ETFPosInfo* info = nullptr;
  ASSERT_EQ(0, arb.Create(0, info));
  const int64_t idA = info->llPosID;
  ASSERT_EQ(0, self.Create(0, info));
  const int64_t idS = info->llPosID;
  delete info;
  EtfInfo e = Sample50();
  ASSERT_EQ(0, arb.SetETFInfo(idA, e.rec.data(), e.rows.data(), "上证50ETF"));
  ASSERT_EQ(0, arb.SetUnit(idA, 5));
  ASSERT_EQ(0, arb.SetUnTradeFlag(idA, 3, 1));
  ASSERT_EQ(0, self.SetUnit(idS, 2));
  // Rows of every block the file keeps.
  arb.WithPosition(idA, [](CKRETFPosBase& p) {
    // The position's worker is running, so the rows of each block are changed under that block's
    // lock. The locks are held to the end of the lambda, which keeps the worker from reading a
    // block that is half filled.
    CKRCriticalLock entrust(p.m_locks[KR_ETFLOCK_ENTRUST]);
    CKRCriticalLock business(p.m_locks[KR_ETFLOCK_BUSINESS]);
    CKRCriticalLock plans(p.m_locks[KR_ETFLOCK_PLAN]);
    CKRCriticalLock sums(p.m_locks[KR_ETFLOCK_TRADESUM]);
    p.m_entrust.assign(3, Zero<CKRStockAnsFun0303>());
    p.m_business.assign(2, Zero<CKRStockAnsFun0306>());
    p.m_business[1].llFillQty = 700;
    KrEtfPlan plan;
    plan.rec.llOrderQty = 300;
    // State 7 and two pieces are set so that the reload can be told from a plain copy: neither of
    // them comes back in this form.
    plan.rec.nState = 7;
    plan.pieces.resize(2);
    p.m_plans.assign(2, plan);
    p.m_exchange.llQty = 4500000;
    p.m_tradeSum.assign(5, Zero<__KR_ETFTradeSum>());
    p.m_nSumFlag = 1;
    CKRCriticalLock lock(p.m_locks[KR_ETFLOCK_SENT]);
    p.m_sent.assign(2, Zero<__KR_ETFSentEntrust>());  // last: the worker saves once it sees them
    return 0;
  });
  // The worker saves once the sent orders differ from the last save.
  ASSERT_TRUE(PumpUntil([&] { return FilesIn(dir, "*.data").size() == 1; }, 5000));
  ASSERT_EQ(0, arb.Exit());
  ASSERT_EQ(0, self.Exit());
  const std::vector<std::string> saved = FilesIn(dir, "*.data");
  ASSERT_EQ(1u, saved.size());
  // The file name is id, date and creation time, with the time padded to nine digits. The two
  // families share the folder and are kept apart by the extension, .data and .dat1.
  EXPECT_EQ("1_20261214_093015123.data", saved[0]);
  ASSERT_EQ(1u, FilesIn(dir, "*.dat1").size());
  const std::string path = dir + "\\" + saved[0];
  const std::string good = ReadAll(path);
  // Killed in the middle of a later save: a torn temp file beside the last committed file.
  {
    std::ofstream torn(path + ".tmp", std::ios::binary);
    // Half of a valid file makes the worst kind of leftover, because its beginning looks right.
    // Init has to load the committed file and must not take this one for a position.
    torn.write(good.data(), static_cast<std::streamsize>(good.size() / 2));
  }
  ASSERT_EQ(0, arb.Init(dir.c_str()));
  ASSERT_EQ(0, self.Init(dir.c_str()));
  __KR_ETFPosInfo got;
  ASSERT_EQ(0, arb.GetPosInfo(idA, &got));
  EXPECT_EQ(5, got.nUnits);
  EXPECT_STREQ("510050", got.szEtfCode);
  EXPECT_DOUBLE_EQ(5 * 1234.5, got.dCashDiff);
  __KR_ETFBasketStock* rows = nullptr;
  int count = 0;
  ASSERT_EQ(0, arb.GetBasketInfo(idA, rows, count));
  ASSERT_EQ(4, count);
  EXPECT_EQ(1, +rows[3].nUnTrade);
  // A row that comes from a file has quote state 3, while a row just set from an ETF record has 4
  // until it is quoted. No quote server is set here, so no valuation changes it.
  EXPECT_EQ(3, +rows[0].nQuoteState);
  delete[] rows;
  CKRStockAnsFun0306* fills = nullptr;
  ASSERT_EQ(0, arb.GetBusiness(idA, fills, count));
  ASSERT_EQ(2, count);
  EXPECT_EQ(700, +fills[1].llFillQty);
  delete[] fills;
  int logs = 0;
  ASSERT_EQ(0, arb.GetTradeLogCount(idA, &logs));
  // Two rows of the creation and the ETF setting are of the kind that is kept. The changes of
  // units and row flag were written to the log file only.
  EXPECT_EQ(2, logs);
  arb.WithPosition(idA, [](CKRETFPosBase& p) {
    EXPECT_EQ(2u, p.m_plans.size());
    // Pieces are not restored. A plan of any later state comes back in this test as 2, and its
    // remaining quantity reads 300 although only the ordered quantity had been set.
    EXPECT_TRUE(p.m_plans[0].pieces.empty());
    EXPECT_EQ(2, p.m_plans[0].rec.nState);
    EXPECT_EQ(300, +p.m_plans[0].rec.llRemainQty);
    EXPECT_EQ(4500000, +p.m_exchange.llQty);
    EXPECT_EQ(5u, p.m_tradeSum.size());
    EXPECT_EQ(1, p.m_nSumFlag);
    EXPECT_EQ(1, p.m_nCrossMarket);
    return 0;
  });
  ASSERT_EQ(0, self.GetPosInfo(idS, &got));
  EXPECT_EQ(2, got.nUnits);
  EXPECT_EQ(8, got.nStage);
  // Ids go on after the loaded ones; delete removes the file but keeps the log.
  info = nullptr;
  ASSERT_EQ(0, arb.Create(1, info));
  // The loaded positions have ids 1 and 2, one in each family, so the common counter goes on with
  // 3.
  EXPECT_EQ(3, info->llPosID);
  delete info;
  const int64_t del = idA;
  ASSERT_EQ(0, arb.Delete(&del));
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(FilesIn(dir + "\\ETFLog", "1_*.log").empty());
  ASSERT_EQ(0, self.DeleteAll());
  EXPECT_TRUE(FilesIn(dir, "*.dat1").empty());
  EXPECT_EQ(-1, self.GetPosInfo(idS, &got));
}

TEST_F(EtfLedgerTest, LoadingSetsBadFilesAsideGivesDuplicatesNewIdsAndMovesTheCounter) {
  CreateDirectoryA(dir.c_str(), nullptr);
  // The file is built with the library's own writer, so it passes as a valid position and only the
  // ids are in conflict.
  auto write = [&](const char* name, int64_t id, int units) {
    KrEtfPositionImage im;
    im.info.llPosID = id;
    im.info.nUnits = units;
    im.info.nCreateDate = 20261214;
    // The number of units is hidden in the creation time. File names contain that time, so the
    // name of a moved file will tell which of the two duplicates it was.
    im.info.nCreateTime = 93000000 + units;
    const std::vector<uint8_t> b = KrEtfWritePositionBytes(im);
    std::ofstream f(dir + "\\" + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  };
  write("5_a.data", 5, 1);
  write("9_a.data", 9, 2);
  write("9_b.data", 9, 3);
  {
    std::ofstream bad(dir + "\\7_bad.data", std::ios::binary);
    bad << "not a position file at all";
  }
  CKRETFFamily& arb = CKRETFFamily::Arbitrage();
  ASSERT_EQ(0, arb.Init(dir.c_str()));
  __KR_ETFPosInfo* list = nullptr;
  int count = 0;
  ASSERT_EQ(0, arb.GetAllPosInfo(list, count));
  ASSERT_EQ(3, count);
  EXPECT_EQ(5, list[0].llPosID);
  EXPECT_EQ(9, list[1].llPosID);
  // The new id is one above the highest in the folder, 9 + 1 = 10, and the counter then stands at
  // 11 for the next Create.
  EXPECT_EQ(10, list[2].llPosID);  // the second file of id 9, whichever came second
  // Which file of id 9 is read first is not fixed. The two have 2 and 3 units, so the sum 5 shows
  // that both were kept without fixing the order.
  EXPECT_EQ(5, list[1].nUnits + list[2].nUnits);
  const int movedUnits = list[2].nUnits;
  delete[] list;
  // An unreadable file is renamed and not deleted. It no longer matches the pattern, so the next
  // Init does not try it again, and its content is still there.
  EXPECT_TRUE(Exists(dir + "\\7_bad.data.bad"));
  EXPECT_FALSE(Exists(dir + "\\7_bad.data"));
  // The renamed duplicate is kept under its new id only.
  EXPECT_EQ(3u, FilesIn(dir, "*.data").size());
  // If the file with 2 units was moved, the time is 93000002, written as 093000002 in the name.
  // The old file must be gone, or the next start would load the position twice.
  EXPECT_TRUE(Exists(dir + "\\10_20261214_09300000" + std::to_string(movedUnits) + ".data"));
  __KR_ETFPosInfo* info = nullptr;
  ASSERT_EQ(0, arb.Create(0, info));
  EXPECT_EQ(11, info->llPosID);
  delete info;
}

// ---- threads and feeds --------------------------------------------------------------------------------

TEST_F(EtfLedgerTest, APositionStoppedMidCycleFinishesItWithoutPauses) {
  CKRETFPosManage p(1);
  Files(p);
  // With 13 steps and five seconds between them an ordinary cycle would take about a minute. A
  // stop that returns within two seconds has to have skipped the remaining pauses.
  p.m_dwStepWait = 5000;
  ASSERT_EQ(0, p.StartPositionThread());
  // One finished step puts the worker into its first long pause, which is the moment the stop has
  // to interrupt.
  ASSERT_TRUE(PumpUntil([&] { return p.m_nSteps.load() >= 1; }, 8000));
  const ULONGLONG t0 = GetTickCount64();
  ASSERT_EQ(0, p.StopPositionThread());
  EXPECT_LT(GetTickCount64() - t0, 2000u);
  EXPECT_EQ(1, p.m_nCycles.load());
  // All 13 steps of the one cycle ran although the stop came after the first. The cycle is
  // finished and not broken off, so the saving and logging at its end are not lost.
  EXPECT_EQ(13, p.m_nSteps.load());
  // A cycle run by hand (no worker): no pauses, the log reaches its file.
  p.AddLog(1, "操作信息", "手动", '0');
  const ULONGLONG t1 = GetTickCount64();
  // Without a worker thread the same cycle runs on the caller's thread and does not pause, in
  // spite of the five seconds still set.
  p.RunCycle();
  EXPECT_LT(GetTickCount64() - t1, 1000u);
  EXPECT_NE(std::string::npos, ReadAll(p.m_szLogPath).find("手动"));
}

// A worker that stops inside a step, half way through writing the position's information: the copy handed
// out meanwhile waits for the step's end and holds the step's final values.
class StoppedInAStep : public CKRETFPosManage {
 public:
  // Both events are manual-reset and start unset. Once set they stay set, so it does not matter
  // whether a thread begins to wait before or after the signal.
  StoppedInAStep() : CKRETFPosManage(1), inStep(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
                     goOn(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  // The order matters. The worker is let go first, or the stop would wait for a thread that is
  // itself waiting. The thread must end while this object is still complete, since it calls the
  // GetStage below, and the events may be closed only after that.
  ~StoppedInAStep() override {
    SetEvent(goOn);
    StopPositionThread();
    CloseHandle(inStep);
    CloseHandle(goOn);
  }
  // The worker calls this virtual method in the middle of a step, which makes it a place to stop
  // it with the lock held. The values 1 and 1, then 2 and 2, let a reader tell a half-finished
  // step from a finished one.
  int GetStage() override {
    // The thread is tested first, so calls from the test's own thread do not use up the one stop.
    // The exchange then lets the first call of the worker through to the stop and later ones past
    // it.
    if (GetCurrentThreadId() != tester || stopped.exchange(true)) return CKRETFPosManage::GetStage();
    m_info.nProgress = 1;  // the first of two writes
    m_info.nUnits = 1;
    SetEvent(inStep);
    // The limit of 20 seconds keeps a failing test from hanging for good; in a good run the event
    // is set long before.
    WaitForSingleObject(goOn, 20000);
    m_info.nProgress = 2;
    m_info.nUnits = 2;
    return CKRETFPosManage::GetStage();
  }
  // Another thread waits for the info lock the worker holds (Wine's count: -1 free, 0 held, 1 and more
  // held with waiters).
  bool InfoWaited() { return Lock(KR_ETFLOCK_INFO).LockCount > 0; }
  HANDLE inStep, goOn;
  DWORD tester = 0;  // the worker's thread (any other than the test's)
  std::atomic<bool> stopped{false};
};

TEST_F(EtfLedgerTest, APositionsInformationIsCopiedBetweenTheWorkersSteps) {
  StoppedInAStep p;
  Files(p);
  // Without pauses the cycles follow each other quickly. The worker may pass through GetStage
  // before its thread id is stored below, and then the next cycle comes soon enough to be stopped.
  p.m_dwStepWait = 0;
  ASSERT_EQ(0, p.StartPositionThread());
  p.tester = GetThreadId(p.m_hThread);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(p.inStep, 20000)) << "the worker in its step";
  // The copy is asked for on a thread of its own while the worker is inside the step.
  __KR_ETFPosInfo copy{};
  std::atomic<bool> copied{false};
  // The copy cannot be asked for on the test's thread: it would block on the lock there, and
  // nobody would be left to set the event that frees the worker.
  std::thread reader([&] {
    p.CopyInfo(copy);
    copied = true;
  });
  // Either the copy came back at once (while the step was half done) or it waits for the step's end.
  const bool waited = PumpUntil([&] { return copied.load() || p.InfoWaited(); }, 20000);
  // The event has to be set before the join, because the reader waits for the lock and the worker
  // holds it until this signal.
  SetEvent(p.goOn);
  reader.join();
  // Checked after the join and not before: a return with the thread still joinable would end the
  // whole program in the destructor of std::thread.
  ASSERT_TRUE(waited);
  EXPECT_EQ(2, copy.nProgress) << "not the step's first write";
  EXPECT_EQ(2, copy.nUnits);
  ASSERT_EQ(0, p.StopPositionThread());
}

// The setters of a position write its information under the info lock the worker's steps hold: a setter called
// while the worker is inside a step (stopped there half way through its own writes) waits for the step's end
// and its value is the one that stays. A setter that wrote without the lock would return while the step is
// held, and the step's second write would then overwrite the units.
TEST_F(EtfLedgerTest, ThePositionsSettersWaitForTheWorkersStep) {
  // Each case names a setter, the stage it needs beforehand and the test for its value afterwards.
  // UndoExchange starts from 3 because only an exchange can be taken back; it ends at stage 1 with
  // an open kind.
  const struct Case {
    const char* what;
    int stage;  // before the worker starts
    std::function<void(CKRETFPosBase&)> set;
    std::function<bool(const __KR_ETFPosInfo&)> holds;
  } cases[] = {
      {"SetUnit", 0, [](CKRETFPosBase& p) { p.SetUnit(5); }, [](const __KR_ETFPosInfo& i) { return i.nUnits == 5; }},
      {"SetUseStoreFlag", 0, [](CKRETFPosBase& p) { p.SetUseStoreFlag(1); },
       [](const __KR_ETFPosInfo& i) { return i.nUseStore == 1; }},
      {"SetUpDownFlag", 0, [](CKRETFPosBase& p) { p.SetUpDownFlag(1); },
       [](const __KR_ETFPosInfo& i) { return i.nUpDown == 1; }},
      {"SetStage", 0, [](CKRETFPosBase& p) { p.SetStage(2); }, [](const __KR_ETFPosInfo& i) { return i.nStage == 2; }},
      {"UndoExchange", 3, [](CKRETFPosBase& p) { p.UndoExchange(); },
       [](const __KR_ETFPosInfo& i) { return i.nStage == 1 && i.nKind == 100; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoppedInAStep p;
    Files(p);
    p.m_dwStepWait = 0;
    // Written directly and without the lock, which is possible only because the worker has not
    // been started yet.
    p.m_info.nStage = c.stage;
    p.m_info.nKind = 0;
    ASSERT_EQ(0, p.StartPositionThread());
    p.tester = GetThreadId(p.m_hThread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(p.inStep, 20000)) << "the worker in its step";
    std::atomic<bool> set{false};
    std::thread setter([&] {
      c.set(p);
      set = true;
    });
    const bool waiting = PumpUntil([&] { return set.load() || p.InfoWaited(); }, 20000);
    // Read before the worker is released. A moment later the setter may finish rightly, and the
    // flag would no longer say whether it had waited.
    const bool setInTheStep = set.load();
    SetEvent(p.goOn);
    setter.join();
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(setInTheStep) << "written while the worker's step held the information";
    __KR_ETFPosInfo info{};
    p.CopyInfo(info);
    // The worker wrote 2 units at the end of its step. Finding 5 shows that the setter's write
    // came after it and was not overwritten.
    EXPECT_TRUE(c.holds(info)) << "units " << info.nUnits << ", stage " << info.nStage << ", kind " << info.nKind;
    ASSERT_EQ(0, p.StopPositionThread());
  }
}

// One holding row. The sellable and creatable quantities stay 0, and a test that needs them sets
// them itself.
std::vector<CKRStockAnsFun0302> Holdings(const char* code, int64_t qty) {
  CKRStockAnsFun0302 h = Zero<CKRStockAnsFun0302>();
  KrEtfCopyText(h.szSecCode, 24, code);
  h.llHolding = qty;
  return {h};
}

// Gives -1 both when the call fails and when there is not exactly one row, so polling can go on
// until the expected quantity appears. The row array is allocated for the caller and freed here;
// delete[] on null does nothing.
int64_t HeldQty(CKRETFFamily& fam, int64_t id) {
  CKRStockAnsFun0302* rows = nullptr;
  int count = 0;
  int64_t q = -1;
  if (fam.GetHold(id, rows, count) == 0 && count == 1) q = rows[0].llHolding;
  delete[] rows;
  return q;
}

TEST_F(EtfLedgerTest, FeedsKeepEachAccountsRowsAndOutliveTheFirstFamilysExit) {
  std::vector<char> a = Account("A1"), b = Account("B2");
  fakes.AddTradeServer(1, KRZIVERAV_STOCK, {}, {});
  fakes.AddTradeServer(2, KRZIVERAV_STOCK, {}, {});
  // Replaces the single holding row a trade server reports. 110302 is the function number under
  // which the feeds ask for holdings.
  auto hold = [&](int server, const char* code, int64_t qty) {
    const auto rows = Holdings(code, qty);
    fakes.SetTradeRows(server, 110302, rows.data(), 1, sizeof rows[0]);
  };
  hold(1, "510050", 100);
  hold(2, "510300", 200);
  CKRETFFamily& arb = CKRETFFamily::Arbitrage();
  CKRETFFamily& self = CKRETFFamily::SelfHelp();
  ASSERT_EQ(0, arb.Init(dir.c_str()));
  ASSERT_EQ(0, self.Init(dir.c_str()));
  __KR_ETFPosInfo* info = nullptr;
  ASSERT_EQ(0, arb.Create(0, info));
  const int64_t idA = info->llPosID;
  ASSERT_EQ(0, self.Create(0, info));
  const int64_t idB = info->llPosID;
  delete info;
  // The accounts are registered directly and not through a family's login, because a login saves
  // away the positions of other accounts and two accounts are needed side by side.
  ASSERT_EQ(0, AddLoginAccount(a.data(), 1, nullptr, 0));
  ASSERT_EQ(0, AddLoginAccount(b.data(), 2, nullptr, 0));
  ASSERT_EQ(0, arb.SetAccount(idA, a.data()));
  ASSERT_EQ(0, self.SetAccount(idB, b.data()));
  // The feeds run on threads of their own, so the test waits for the result. The two families look
  // at different accounts, and each must get its own account's quantity.
  ASSERT_TRUE(PumpUntil([&] { return HeldQty(arb, idA) == 100 && HeldQty(self, idB) == 200; }, 5000));
  // The stores of the other two feeds, per account.
  std::vector<CKRStockAnsFun0306> fillsA(3, Zero<CKRStockAnsFun0306>()), fillsB(1, Zero<CKRStockAnsFun0306>());
  fakes.SetTradeRows(1, 110306, fillsA.data(), 3, sizeof fillsA[0]);
  fakes.SetTradeRows(2, 110306, fillsB.data(), 1, sizeof fillsB[0]);
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Different row counts, 3 and 1, show that the stores are kept by account id. A null
        // pointer means that nothing has been fetched for the account yet.
        KrEtfRowsPtr sa = KrEtfGetStoreRows(KR_ETFSTORE_BUSINESS, "A1");
        KrEtfRowsPtr sb = KrEtfGetStoreRows(KR_ETFSTORE_BUSINESS, "B2");
        return sa && sb && sa->count == 3 && sb->count == 1;
      },
      5000));
  // The arbitrage family ends; the self-help family is still fed.
  ASSERT_EQ(0, arb.Exit());
  EXPECT_TRUE(KrEtfFeedsRunning());
  // A new quantity is needed here. The old 200 is already in the position and would also be seen
  // if the feeds had stopped.
  hold(2, "510300", 250);
  ASSERT_TRUE(PumpUntil([&] { return HeldQty(self, idB) == 250; }, 5000));
  ASSERT_EQ(0, self.Exit());
  EXPECT_FALSE(KrEtfFeedsRunning());
}

TEST_F(EtfLedgerTest, AFailedFetchKeepsTheStoreAndNoAccountFetchesNothing) {
  // The argument selects the feed: 0 holdings, 1 cancellable orders, 2 fills. The result is the
  // number of accounts whose rows were fetched, here 0 because nobody is logged in, and the next
  // line makes sure that no request went out either.
  EXPECT_EQ(0, KrEtfFeedPass(1));
  EXPECT_EQ(0, fakes.CallCount(KR_FAKE_TRADE_ROWS));
  std::vector<char> a = Account("A1");
  fakes.AddTradeServer(4, KRZIVERAV_STOCK, {}, {});
  std::vector<CKRStockAnsFun0304> rows(2, Zero<CKRStockAnsFun0304>());
  fakes.SetTradeRows(4, 110304, rows.data(), 2, sizeof rows[0]);
  ASSERT_EQ(0, AddLoginAccount(a.data(), 4, nullptr, 0));
  ASSERT_EQ(1, KrEtfFeedPass(1));
  const KrEtfRowsPtr first = KrEtfGetStoreRows(KR_ETFSTORE_REVOC, "A1");
  ASSERT_TRUE(first);
  EXPECT_EQ(2, first->count);
  // The version begins at 1 and goes up with each successful fetch, even if the rows are the same.
  // Positions can tell from it that a list is new.
  EXPECT_EQ(1, first->version);
  fakes.FailNext(KR_FAKE_TRADE_ROWS, -1, 1);
  EXPECT_EQ(0, KrEtfFeedPass(1));
  // Comparing the pointers is stricter than comparing rows: a failed fetch must not publish
  // anything, not even an equal copy, and readers keep the snapshot they have.
  EXPECT_EQ(first, KrEtfGetStoreRows(KR_ETFSTORE_REVOC, "A1"));
  ASSERT_EQ(1, KrEtfFeedPass(1));
  EXPECT_EQ(2, KrEtfGetStoreRows(KR_ETFSTORE_REVOC, "A1")->version);
  EXPECT_FALSE(KrEtfGetStoreRows(KR_ETFSTORE_REVOC, "B2"));
}

// ---- requests and notifications ----------------------------------------------------------------------

TEST_F(EtfLedgerTest, TradeRequestsCarryTheirHeadAndBatchReferencesTheClock) {
  fakes.AddTradeServer(6, KRZIVERAV_STOCK, {}, {});
  CKRStockReqFun0200 rows[2] = {};
  rows[1].llQuantity = 1000000;
  // An impossible value, so the checks can tell a pack id that was written from one that was left
  // alone.
  int64_t packId = -5;
  // Not a real window. The handle is only carried through the request head, and no message is sent
  // to it.
  HWND wnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
  ASSERT_EQ(0, SendTradeRequest(6, WM_USER + 801, 110200, 2, sizeof rows[0], wnd, reinterpret_cast<const char*>(rows),
                                packId));
  EXPECT_EQ(1, packId);
  const auto sent = fakes.TradeRequests();
  ASSERT_EQ(1u, sent.size());
  __KR_ReqHead_Normal head;
  ASSERT_EQ(sizeof head, sent[0].head.size());
  std::memcpy(&head, sent[0].head.data(), sizeof head);
  EXPECT_EQ(101, head.nHeadSize);
  EXPECT_EQ(2000000, head.nServiceType);
  EXPECT_EQ(110200, head.nFunNo);
  // One group of rows is sent, with its count of 2 and its row size of 344 bytes in the first
  // places of the two arrays. The body is then 2 x 344 bytes, the rows one behind the other.
  EXPECT_EQ(1, head.nItemGroups);
  EXPECT_EQ(2, head.nItemCount[0]);
  EXPECT_EQ(344, head.nItemSize[0]);
  EXPECT_EQ(WM_USER + 801, head.nAnsMsg);
  EXPECT_EQ(0x1234, head.nWnd);
  EXPECT_EQ(20261214, head.nDate);
  EXPECT_EQ(93015123, head.nTime);
  EXPECT_EQ(1000000, head.nReqClass);
  ASSERT_EQ(2u * 344, sent[0].body.size());
  EXPECT_EQ(0, std::memcmp(rows, sent[0].body.data(), sent[0].body.size()));
  packId = -5;
  // Server 99 does not exist. The send fails with -1 and leaves the pack id at -5, so a caller
  // must not look for answers to it.
  EXPECT_EQ(-1, SendTradeRequest(99, 0, 110200, 1, 344, nullptr, reinterpret_cast<const char*>(rows), packId));
  EXPECT_EQ(-5, packId);

  // 2026-12-14 09:30:15.123, a Monday: the reference's bytes, the counter running on from 1.
  KrEtfResetBatchCounter();
  char ref[24];
  ASSERT_EQ(0, MakeBatchReference(ref, '3'));
  const unsigned char want[17] = {'K', 'R', 'E', 'T', 'F', 21, 27, 12, 14, 10, 31, 16, 2, 24, 2, 2, '3'};
  EXPECT_EQ(0, std::memcmp(want, ref, 17));
  // The reference is a text of 17 bytes, with the caller's mark as its last, followed by the
  // closing zero.
  EXPECT_EQ(0, ref[17]);
  ASSERT_EQ(0, MakeBatchReference(ref, '0'));
  // The clock has not moved, so a second reference would be equal to the first without the
  // counter. It has gone from 2 to 3 in this byte, which keeps two batches of the same millisecond
  // apart.
  EXPECT_EQ(3, ref[15]);
  EXPECT_EQ(-1, MakeBatchReference(nullptr, '0'));
}

std::vector<std::string> g_notes;
// The window procedure that plays the host. The first message parameter carries a text allocated
// with new[], and its ownership passes to the window with the message; other messages get the
// default handling.
LRESULT CALLBACK NoteProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 77) {
    char* text = reinterpret_cast<char*>(wp);
    g_notes.push_back(text);
    delete[] text;  // the receiver frees the text
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// A notice has to be allocated with new[], because its receiver, or the position if there is no
// window, frees it with delete[]. A literal must not be posted.
char* NewText(const char* t) {
  char* p = new char[std::strlen(t) + 1];
  std::strcpy(p, t);
  return p;
}

TEST_F(EtfLedgerTest, NotificationsReachTheirFamilysWindowOnly) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = NoteProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "EtfNoteTestWnd";
  RegisterClassA(&wc);
  // A message-only window: it is not shown and gets no broadcasts, but messages posted to it
  // arrive as soon as the test pumps.
  HWND wnd = CreateWindowExA(0, "EtfNoteTestWnd", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(nullptr, wnd);
  g_notes.clear();
  CKRETFFamily& arb = CKRETFFamily::Arbitrage();
  CKRETFFamily& self = CKRETFFamily::SelfHelp();
  arb.SetMainHwnd(wnd, WM_USER + 77);
  // The family objects live as long as the process, so a window left by another test is cleared
  // here to make sure that this family has none.
  self.SetMainHwnd(nullptr, 0);
  CKRETFPosManage a(0);
  CKRETFSP1Manage s(0);
  // These positions were made without a family. The pointer is set by hand, because a notice goes
  // to the window of the family the position belongs to.
  a.m_pFamily = &arb;
  s.m_pFamily = &self;
  EXPECT_EQ(0, a.PostNotify(reinterpret_cast<INT_PTR>(NewText("申购成功"))));
  EXPECT_EQ(0, s.PostNotify(reinterpret_cast<INT_PTR>(NewText("无人接收"))));  // freed by the position
  ASSERT_TRUE(PumpUntil([] { return !g_notes.empty(); }, 3000));
  PumpFor(50);  // time for the self-help family's notice, which must reach no window
  ASSERT_EQ(1u, g_notes.size());
  EXPECT_EQ("申购成功", g_notes[0]);
  // Cleared before the window is destroyed, as otherwise the family would keep a handle that no
  // longer exists and post later notices to it.
  arb.SetMainHwnd(nullptr, 0);
  DestroyWindow(wnd);
}

// ---- quote subscriptions -----------------------------------------------------------------------------

TEST_F(EtfLedgerTest, QuoteSubscriptionsNameTheBasketAndTheEtfUnderThePositionsTag) {
  CKRETFFamily& arb = CKRETFFamily::Arbitrage();
  ASSERT_EQ(0, arb.Init(dir.c_str()));
  __KR_ETFPosInfo* info = nullptr;
  ASSERT_EQ(0, arb.Create(0, info));
  const int64_t id1 = info->llPosID;
  ASSERT_EQ(0, arb.Create(1, info));
  const int64_t id2 = info->llPosID;
  delete info;
  EtfInfo e = Sample50();
  // Without a quote server the ETF is stored all the same. Only the subscription cannot go out, as
  // the -1 of the next call shows, so it has to be made up for when a server is set.
  ASSERT_EQ(0, arb.SetETFInfo(id1, e.rec.data(), e.rows.data(), "上证50ETF"));  // no quote server yet
  EXPECT_EQ(-1, arb.WithPosition(id1, [](CKRETFPosBase& p) { return p.SubscribeQuotes(); }));
  fakes.AddMarketServer(9, KRRADORIVU_STOCK);
  EXPECT_EQ(-1, arb.SetMarketServerID(0));
  EXPECT_TRUE(fakes.MarketRequests().empty());
  // Setting the server subscribes for the positions that already have a basket. The first one does
  // and sends one request; the second has none and is passed over.
  ASSERT_EQ(0, arb.SetMarketServerID(9));
  EXPECT_EQ(-2, arb.WithPosition(id2, [](CKRETFPosBase& p) { return p.SubscribeQuotes(); }));  // no basket
  auto requests = fakes.MarketRequests();
  ASSERT_EQ(1u, requests.size());  // the position without a basket sent nothing
  __KR_ReqHead_Normal head;
  std::memcpy(&head, requests[0].head.data(), sizeof head);
  EXPECT_EQ(9, requests[0].server);
  EXPECT_EQ(101, head.nHeadSize);
  EXPECT_EQ(1000000, head.nServiceType);
  EXPECT_EQ(1101, head.nFunNo);
  EXPECT_EQ(1, head.cTag);
  EXPECT_EQ(1, head.nItemGroups);
  // Four constituents and the fund itself, which comes last, make five rows of 60 bytes.
  EXPECT_EQ(5, head.nItemCount[0]);
  EXPECT_EQ(60, head.nItemSize[0]);
  EXPECT_EQ(0, head.nAnsMsg);
  EXPECT_EQ(0, head.nWnd);
  EXPECT_EQ(20261214, head.nDate);
  ASSERT_EQ(5u * 60, requests[0].body.size());
  const char* rows = requests[0].body.data();
  const char* codes[5] = {"600000", "000001", "601318", "600036", "510050"};
  // The market is sent with each code: 1 for 000001 and 2 for the codes that begin with 6 or 5. It
  // stands at byte 56 of the row.
  const int markets[5] = {2, 1, 2, 2, 2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(codes[i], rows + i * 60) << i;
    int market;
    std::memcpy(&market, rows + i * 60 + 56, 4);
    EXPECT_EQ(markets[i], market) << i;
  }
  // A new ETF subscribes at once, under the position's own tag.
  EtfInfo e300("510300", "510301", 2, 900000, 0, {{"600519", '1'}});
  ASSERT_EQ(0, arb.SetETFInfo(id2, e300.rec.data(), e300.rows.data(), "沪深300ETF"));
  requests = fakes.MarketRequests();
  ASSERT_EQ(2u, requests.size());
  std::memcpy(&head, requests[1].head.data(), sizeof head);
  EXPECT_EQ(2, head.cTag);
  EXPECT_EQ(2, head.nItemCount[0]);
  // The second row begins at byte 60. With one constituent the fund is row 2, in the last place
  // again.
  EXPECT_STREQ("510300", requests[1].body.data() + 60);
}

TEST_F(EtfLedgerTest, SeventyQuoteTagsAndTheSeventyFirstPositionSendsTagZero) {
  fakes.AddMarketServer(9, KRRADORIVU_STOCK);
  KrEtfSetQuoteServer(9);
  std::vector<std::unique_ptr<CKRETFPosManage>> positions;
  for (int i = 0; i < 71; ++i) {
    positions.emplace_back(new CKRETFPosManage(0));
    // One empty row is enough, since a subscription is refused for an empty basket only and the
    // codes do not matter for the tags.
    positions.back()->m_basket.assign(1, Zero<__KR_ETFBasketStock>());
    ASSERT_EQ(0, positions.back()->SubscribeQuotes());
  }
  // Tags are given out from 1 upwards, in the order of the first subscriptions. The 71st position
  // gets none and sends 0, but its subscription still succeeds.
  for (int i = 0; i < 70; ++i) EXPECT_EQ(i + 1, positions[i]->m_quoteTag);
  EXPECT_EQ(0, positions[70]->m_quoteTag);
  __KR_ReqHead_Normal head;
  std::memcpy(&head, fakes.MarketRequests().back().head.data(), sizeof head);
  EXPECT_EQ(0, head.cTag);
  // Destroying a position gives its tag back. The fifth position had tag 5, which is the only free
  // one and goes to the next position that asks.
  positions[4].reset();  // its tag is free again
  CKRETFPosManage next(0);
  next.m_basket.assign(1, Zero<__KR_ETFBasketStock>());
  ASSERT_EQ(0, next.SubscribeQuotes());
  EXPECT_EQ(5, next.m_quoteTag);
  ASSERT_EQ(0, next.SubscribeQuotes());  // a position keeps its tag
  EXPECT_EQ(5, next.m_quoteTag);
}

// ---- basket valuation ---------------------------------------------------------------------------------

KRMD_struStockSnapshot Quote(const char* code, uint32_t last, uint32_t pre, uint32_t ask, uint32_t askVol, uint32_t bid,
                             uint32_t bidVol) {
  KRMD_struStockSnapshot s = Zero<KRMD_struStockSnapshot>();
  KrEtfCopyText(s.szCode, 24, code);
  s.nPrecision = 3;
  s.nLastPrice = last;
  s.nPreClose = pre;
  s.arrnAskPrice[0] = ask;
  s.arrnAskVolume[0] = askVol;
  s.arrnBidPrice[0] = bid;
  s.arrnBidVolume[0] = bidVol;
  // Limits of ten per cent around the previous close. For 601318 this gives 100,000 x 11 / 10 =
  // 110,000, equal to its last price, so the row counts as being at its limit. The division drops
  // any remainder.
  s.nUpperLimit = pre * 11 / 10;
  s.nLowerLimit = pre * 9 / 10;
  return s;
}

class EtfValuationTest : public EtfLedgerTest {
 protected:
  std::vector<KRMD_struStockSnapshot> quotes;
  // Has to be called after each change of the list. It hands the rows over together with their
  // number and the row size of 324 bytes.
  void SetQuotes() { fakes.SetMarketRows(9, 1101, quotes.data(), static_cast<int>(quotes.size()), 324); }
  void SetUp() override {
    EtfLedgerTest::SetUp();
    fakes.AddMarketServer(9, KRRADORIVU_STOCK);
    // Prices are in ten-thousandths, so 100000 is 10.0000. The rows cover the cases that matter:
    // an ordinary book, a code at its limit with nothing offered, and the fund itself; 600519 is
    // left out on purpose so that one constituent has no quote.
    quotes = {Quote("600000", 100000, 99000, 100000, 1000, 99900, 1000),
              Quote("600036", 200000, 200000, 200100, 1000, 200000, 1000),
              Quote("000001", 50000, 50000, 50010, 1000, 50000, 1000),
              Quote("601318", 110000, 100000, 0, 0, 109900, 1000),  // at its limit up, nothing offered
              Quote("601988", 30000, 30000, 30010, 1000, 30000, 1000),
              Quote("510050", 120000, 120000, 120100, 5000, 120000, 5000)};
    // The fund's reference value is set on the last row of the list, which at this point has to be
    // the ETF.
    quotes.back().nFundValue = 119950;
    SetQuotes();
  }
  // Units 1, 1,000 ETF shares per unit, no cash difference; 000001 must be paid in cash (3,000 a unit),
  // 601988 is a refund row (6,000 a unit), 600519 has no quote.
  EtfInfo Basket() {
    return EtfInfo(
        "510050", "510051", 2, 1000, 0,
        {{"600000", '1'}, {"600036", '1'}, {"000001", '2'}, {"601318", '1'}, {"600519", '1'}, {"601988", '3'}});
  }
  // A position over Basket(), valued once by its quote server 9.
  void OpenWithQuotes(CKRETFPosManage& p) {
    // The server is set before the ETF, so SetETFInfo values the basket at once and the tests
    // start with figures in place.
    KrEtfSetQuoteServer(9);
    Files(p);
    p.LogCreate(0);
    EtfInfo e = Basket();
    ASSERT_EQ(0, p.SetETFInfo(e.rec.data(), e.rows.data(), "上证50ETF"));
  }
};

TEST_F(EtfValuationTest, BasketAndEtfValuedPerShareForBothKinds) {
  CKRETFPosManage p(1);
  Files(p);
  p.LogCreate(0);
  EtfInfo e = Basket();
  ASSERT_EQ(0, p.SetETFInfo(e.rec.data(), e.rows.data(), "上证50ETF"));
  const auto etfHold = Holdings("510050", 0);
  std::vector<CKRStockAnsFun0302> hold = etfHold;
  hold[0].llSellable = 3000;
  hold[0].llCreateRedeem = 2000;
  p.SetHold(hold.data(), 1);
  // Without a quote server the call does nothing and still returns 0. The figures, not the result,
  // show whether a valuation took place.
  EXPECT_EQ(0, p.RecalcBasket(0));  // no quote server: nothing
  EXPECT_EQ(0, +p.m_tradeInfo.llEtfLast);
  KrEtfSetQuoteServer(9);
  ASSERT_EQ(0, p.RecalcBasket(0));
  const __KR_ETFPosTradeInfo& t = p.m_tradeInfo;
  EXPECT_STREQ("510050", t.szEtfCode);
  EXPECT_DOUBLE_EQ(9400.0, t.dBasketValue);  // 10 x 100 + 20 x 200 + 11 x 400
  // Buys: 600000 and 600036 from the book, 601318 (not ordered at its limit) at its last price, the
  // refund row's cash, the must-substitute cash: (10,000,000 + 40,020,000 + 44,000,000 + 60,000,000 +
  // 30,000,000) / 1,000 shares.
  EXPECT_EQ(184020, +t.llBasketBuy);
  EXPECT_EQ(0, +t.llBasketSell);  // not a side of a premium position
  EXPECT_EQ(120000, +t.llEtfSell);
  EXPECT_EQ(0, +t.llEtfBuy);
  EXPECT_EQ(120000, +t.llEtfLast);
  EXPECT_EQ(119950, +t.nRefValue);
  EXPECT_EQ(3000, +t.llEtfAvail);
  EXPECT_EQ(2000, +t.llEtfCreatable);
  // One constituent, 601318, is at its limit up and one, 600519, has no quote. These counters let
  // a host warn without going through the basket rows.
  EXPECT_EQ(1, +t.nUpLimit);
  EXPECT_EQ(0, +t.nDownLimit);
  EXPECT_EQ(1, +t.nNoQuote);
  const __KR_ETFBasketStock& r0 = p.m_basket[0];
  EXPECT_EQ(0, +r0.nQuoteState);
  // The change is in per cent of the previous close: (100,000 - 99,000) / 99,000 is 1.0101 per
  // cent, the same as 1,000 / 990.
  EXPECT_NEAR(1000.0 / 990.0, +r0.dChange, 1e-9);
  EXPECT_EQ(100, +r0.llBuyQty);
  EXPECT_EQ(100000, +r0.llBuyPrice);
  EXPECT_EQ(10000, +r0.nBuyPercent);
  EXPECT_EQ(0, +r0.llSellQty);  // nothing held to sell
  EXPECT_EQ(1, +p.m_basket[3].nQuoteState);
  // A buyer finds nothing offered at the limit up, so no quantity is planned for this row although
  // its value still counts in the basket's price.
  EXPECT_EQ(0, +p.m_basket[3].llBuyQty);
  EXPECT_EQ(4, +p.m_basket[4].nQuoteState);

  // A discount position values the sell side from its units and buys the ETF from the book.
  p.m_info.nKind = 1;
  ASSERT_EQ(0, p.RecalcBasket(0));
  // (99,900 x 100 + 200,000 x 200 + 109,900 x 400 + 60,000,000 + 30,000,000) / 1,000
  EXPECT_EQ(183950, +p.m_tradeInfo.llBasketSell);
  EXPECT_EQ(0, +p.m_tradeInfo.llBasketBuy);
  EXPECT_EQ(120100, +p.m_tradeInfo.llEtfBuy);
  // With held stock used, the ETF holding covers 2,000 of the 1,000 shares: nothing bought, the shares
  // valued at the last price.
  ASSERT_EQ(0, p.SetUseStoreFlag(1));
  EXPECT_EQ(120000, +p.m_tradeInfo.llEtfBuy);
  // Complete: no more valuation.
  p.m_info.nStage = 7;
  quotes.back().nLastPrice = 130000;
  SetQuotes();
  ASSERT_EQ(0, p.RecalcBasket(0));
  EXPECT_EQ(120000, +p.m_tradeInfo.llEtfLast);
}

TEST_F(EtfValuationTest, SellSideValuesTheRequiredQuantityWhateverTheSellLot) {
  CKRETFPosManage p(1);
  OpenWithQuotes(p);
  if (HasFatalFailure()) return;
  p.m_info.nKind = 1;   // discount: the basket is sold
  p.m_info.nStage = 5;  // past the redemption: valued from the holdings, not from the units
  // The usual 100 shares would fit any lot. With 150 the rounding to hundreds and the correction
  // of the excess become visible.
  p.m_basket[0].llUnitQty = 150;
  // The other rows: 600036 not held (200 x 200,000), 601318 at its limit (400 x 110,000), the refund row
  // 60,000,000 and the must-substitute cash 30,000,000: 174,000,000. 600000 needs 150 at the bid 99,900
  // (last 100,000); a sell lot of 100 raises the order, the excess is taken off at the last price.
  struct Case {
    // A lot setting of 1 sells single shares, 2 rounds up to hundreds. In the second case 200 are
    // sold for 150 needed, so 50 at the last price come off: 19,980,000 - 5,000,000 = 14,980,000,
    // and with the 174,000,000 of the other rows 188,980 a share.
    int lot;
    int64_t avail, sellQty, basketSell;
  } cases[] = {
      {1, 1000, 150, 188985},  // 150 x 99,900
      {2, 1000, 200, 188980},  // 200 x 99,900 - 50 x 100,000 (was 193,980: 50 shares too many)
      {2, 180, 180, 188982},   // rounded to 200, capped at the 180 held: 180 x 99,900 - 30 x 100,000
      {2, 100, 100, 188990},   // short of the holding: 100 x 99,900 + 50 x 100,000
  };
  for (const Case& c : cases) {
    KrEtfSetSellLot(c.lot);
    std::vector<CKRStockAnsFun0302> hold = Holdings("600000", c.avail);
    hold[0].llSellable = c.avail;
    p.SetHold(hold.data(), 1);
    ASSERT_EQ(0, p.RecalcBasket(0));
    EXPECT_EQ(c.sellQty, +p.m_basket[0].llSellQty) << c.lot << "/" << c.avail;
    EXPECT_EQ(c.basketSell, +p.m_tradeInfo.llBasketSell) << c.lot << "/" << c.avail;
    EXPECT_EQ(0, +p.m_basket[0].llBuyQty) << "the basket buy side is not traded by a discount position";
  }
  // A premium position buys the basket: its rows order nothing on the sell side, held or not.
  p.m_info.nKind = 0;
  ASSERT_EQ(0, p.RecalcBasket(0));
  EXPECT_EQ(150, +p.m_basket[0].llBuyQty);
  EXPECT_EQ(0, +p.m_basket[0].llSellQty);
  // The sell lot is one setting for the whole library and not a member of the position, so it is
  // put back after the last case.
  KrEtfSetSellLot(1);
}

TEST_F(EtfValuationTest, OrderFiguresFreezeAfterAnOrderWhileQuotesGoOn) {
  CKRETFPosManage p(1);
  OpenWithQuotes(p);
  if (HasFatalFailure()) return;
  // Price type 13 takes the best ask, and one step upwards adds 10 ten-thousandths to it: 100,000
  // becomes 100,010 here, and 100,600 becomes 100,610 further down.
  const __KR_ETFTradeType best = {13, 1, 0};
  ASSERT_EQ(0, p.SetETFTradeType(&best));  // valued again at once
  EXPECT_EQ(100010, +p.m_basket[0].llBuyPrice);
  EXPECT_EQ(13, +p.m_basket[0].nBuyPriceType);
  // The argument 1 values everything once more and then freezes the order figures, as is done for
  // an order that goes out. A call with 0 may refresh the quotes afterwards but not quantity and
  // price.
  ASSERT_EQ(0, p.RecalcBasket(1));
  EXPECT_EQ(1, p.m_nOrderFrozen);
  quotes[0].nLastPrice = 100500;
  quotes[0].arrnAskPrice[0] = 100600;
  SetQuotes();
  ASSERT_EQ(0, p.RecalcBasket(0));
  EXPECT_EQ(100500, +p.m_basket[0].llLast);      // quotes follow
  EXPECT_EQ(100010, +p.m_basket[0].llBuyPrice);  // order figures stay
  // Another call with 1 does take the new ask, so the freeze holds against ordinary passes and not
  // against the next order.
  ASSERT_EQ(0, p.RecalcBasket(1));
  EXPECT_EQ(100610, +p.m_basket[0].llBuyPrice);
  // Units change: valued again with twice the quantities, the frozen order figures kept.
  const double before = p.m_tradeInfo.dBasketValue;
  ASSERT_EQ(0, p.SetUnit(2));
  EXPECT_DOUBLE_EQ(2 * before, +p.m_tradeInfo.dBasketValue);
  // The quantity is still that of one unit, since the order it describes was made for one unit.
  // The basket value on the line before has doubled because it follows the units.
  EXPECT_EQ(100, +p.m_basket[0].llBuyQty);
  EXPECT_EQ(100610, +p.m_basket[0].llBuyPrice);
}

TEST_F(EtfValuationTest, OneCodesOrderTakesHeldStockAndTheSellLotIntoAccount) {
  CKRETFPosManage p(1);
  CKRETFPosBase::OrderFigures out{};
  const __KR_ETFTradeType best = {13, 0, 0};
  CKRStockReqFun0200 req = Zero<CKRStockReqFun0200>();
  KrEtfCopyText(req.szSecCode, 24, "600000");
  req.nMarket = 2;
  // The price setting is checked before the quote server: both are missing here and the result is
  // -1, not the -2 of the next call.
  EXPECT_EQ(-1, p.CalcEtfOrder(nullptr, req, &out));
  EXPECT_EQ(-2, p.CalcEtfOrder(&best, req, &out));  // no quote server
  KrEtfSetQuoteServer(9);
  std::vector<CKRStockAnsFun0302> hold = Holdings("600000", 1000);
  hold[0].llSellable = 1000;
  hold[0].llCreateRedeem = 800;
  p.SetHold(hold.data(), 1);
  struct Case {
    // Direction 1 buys and 2 sells. A sale is rounded up by the lot, 350 to 400, and capped by the
    // 1,000 sellable. A purchase with held stock in use is lowered by the 800 that can be used for
    // creation: 1,500 gives 700, and 500 gives 0 with no price.
    int dir, useStore, lot;
    int64_t wanted, qty;
  } cases[] = {{2, 0, 2, 350, 400},  {2, 0, 2, 950, 1000},  {2, 0, 1, 350, 350}, {2, 0, 1, 5000, 1000},
               {1, 1, 1, 1500, 700}, {1, 0, 1, 1500, 1500}, {1, 1, 1, 500, 0}};
  for (const Case& c : cases) {
    p.m_info.nUseStore = c.useStore;
    KrEtfSetSellLot(c.lot);
    req.nTradeType = c.dir;
    req.llQuantity = c.wanted;
    ASSERT_EQ(0, p.CalcEtfOrder(&best, req, &out));
    EXPECT_EQ(c.qty, out.quantity) << c.dir << "/" << c.wanted;
    EXPECT_EQ(1000, out.available);
    EXPECT_EQ(800, out.creatable);
    EXPECT_EQ(0, out.quoteState);
    EXPECT_EQ(c.qty ? 100000 : 0, out.price);  // the best ask
  }
  KrEtfSetSellLot(1);
  KrEtfCopyText(req.szSecCode, 24, "600519");  // not quoted
  // The marker shows that a failed calculation leaves the output alone. A caller that ignores the
  // -2 would go on with the figures of the code before.
  out.quantity = -7;
  EXPECT_EQ(-2, p.CalcEtfOrder(&best, req, &out));
  EXPECT_EQ(-7, out.quantity);
}

// ---- own rows from the shared stores ----------------------------------------------------------------

__KR_ETFSentEntrust SentOrder(const char* contract, const char* code) {
  // The record of an order the position has sent. Date, contract number and code are filled as in
  // the two row helpers below, so that a shared row can be matched to it.
  __KR_ETFSentEntrust e = Zero<__KR_ETFSentEntrust>();
  e.nDate = 20261214;
  KrEtfCopyText(e.ans.szOrderNo, 24, contract);
  KrEtfCopyText(e.ans.szSecCode, 24, code);
  return e;
}

CKRStockAnsFun0303 OrderRow(const char* contract, const char* code, int64_t filled) {
  // An order row as the trade server lists it, with the same date as the sent orders. The
  // cancellable rows of other tests are built from it too.
  CKRStockAnsFun0303 r = Zero<CKRStockAnsFun0303>();
  r.nDate = 20261214;
  KrEtfCopyText(r.szOrderNo, 24, contract);
  KrEtfCopyText(r.szSecCode, 24, code);
  r.llFilledQty = filled;
  return r;
}

CKRStockAnsFun0306 FillRow(const char* contract, const char* code, const char* fillNo) {
  CKRStockAnsFun0306 r = Zero<CKRStockAnsFun0306>();
  r.nDate = 20261214;
  KrEtfCopyText(r.szOrderNo, 24, contract);
  KrEtfCopyText(r.szSecCode, 24, code);
  KrEtfCopyText(r.szPosition, 24, fillNo);  // the fill number
  return r;
}

// Joins fill number and contract of each row into one text, so a single comparison covers which
// fills were collected, their order and whether one came twice.
std::string Contracts(const std::vector<CKRStockAnsFun0306>& rows) {
  std::string s;
  for (const auto& r : rows) s += std::string(r.szPosition) + ":" + r.szOrderNo + " ";
  return s;
}

TEST_F(EtfLedgerTest, OwnOrderAndCancellableRowsAreThoseOfTheSentOrders) {
  CKRETFPosManage p(1);
  std::vector<char> acc = Account("A1");
  ASSERT_EQ(0, p.SetAccount(5, acc.data(), nullptr, 0));
  // The two own orders are recorded with C2 first. The own rows come out as C1 and C2 all the
  // same, the order of the shared list, and C9 belongs to somebody else.
  p.m_sent = {SentOrder("C2", "600036"), SentOrder("C1", "600000")};
  std::vector<CKRStockAnsFun0303> shared = {OrderRow("C1", "600000", 0), OrderRow("C9", "600000", 0),
                                            OrderRow("C2", "600036", 0)};
  ASSERT_EQ(0, KrEtfSetEntrust(shared.data(), 3));
  ASSERT_EQ(0, p.RefreshEntrust());
  ASSERT_EQ(2u, p.m_entrust.size());
  EXPECT_STREQ("C1", p.m_entrust[0].szOrderNo);
  EXPECT_STREQ("C2", p.m_entrust[1].szOrderNo);
  // Nothing changed: nothing done (rows taken away by hand stay away).
  p.m_entrust.pop_back();
  ASSERT_EQ(0, p.RefreshEntrust());
  EXPECT_EQ(1u, p.m_entrust.size());
  // A new list replaces the own rows of its orders.
  shared[0].llFilledQty = 300;
  // Publishing again makes a new version of the list, which is what RefreshEntrust looks at. The
  // row taken away above returns with it.
  ASSERT_EQ(0, KrEtfSetEntrust(shared.data(), 3));
  ASSERT_EQ(0, p.RefreshEntrust());
  ASSERT_EQ(2u, p.m_entrust.size());
  EXPECT_EQ(300, +p.m_entrust[0].llFilledQty);
  // Frozen: the rows stay as they are.
  p.m_nFrozen = 1;
  shared[0].llFilledQty = 500;
  ASSERT_EQ(0, KrEtfSetEntrust(shared.data(), 3));
  ASSERT_EQ(0, p.RefreshEntrust());
  EXPECT_EQ(300, +p.m_entrust[0].llFilledQty);
  p.m_nFrozen = 0;

  // Cancellable rows come from the account's store and are rebuilt each time.
  fakes.AddTradeServer(5, KRZIVERAV_STOCK, {}, {});
  ASSERT_EQ(0, AddLoginAccount(acc.data(), 5, nullptr, 0));
  fakes.SetTradeRows(5, 110304, shared.data(), 3, sizeof shared[0]);
  ASSERT_EQ(1, KrEtfFeedPass(1));
  ASSERT_EQ(0, p.RefreshRevocEntrust());
  ASSERT_EQ(2u, p.m_revoc.size());
  EXPECT_STREQ("C1", p.m_revoc[0].szOrderNo);
  // A count of 0 is a valid answer and not a failure, so the store becomes empty and the
  // position's cancellable rows with it. Own orders that have ended would otherwise stay open to
  // cancelling.
  fakes.SetTradeRows(5, 110304, shared.data(), 0, sizeof shared[0]);
  ASSERT_EQ(1, KrEtfFeedPass(1));
  ASSERT_EQ(0, p.RefreshRevocEntrust());
  EXPECT_TRUE(p.m_revoc.empty());
}

TEST_F(EtfLedgerTest, OwnFillsComeLateOrAfterAStartOverWithoutDuplicates) {
  CKRETFPosManage p(1);
  std::vector<char> acc = Account("A1");
  ASSERT_EQ(0, p.SetAccount(5, acc.data(), nullptr, 0));
  fakes.AddTradeServer(5, KRZIVERAV_STOCK, {}, {});
  ASSERT_EQ(0, AddLoginAccount(acc.data(), 5, nullptr, 0));
  // Sets the complete list of fills the server reports and runs one pass of the fill feed, as the
  // position reads the account's store and not the server.
  auto publish = [&](const std::vector<CKRStockAnsFun0306>& rows) {
    fakes.SetTradeRows(5, 110306, rows.data(), static_cast<int>(rows.size()), sizeof(CKRStockAnsFun0306));
    ASSERT_EQ(1, KrEtfFeedPass(2));
  };
  p.m_sent = {SentOrder("C1", "600000")};
  std::vector<CKRStockAnsFun0306> fills = {FillRow("C1", "600000", "11"), FillRow("C9", "600000", "12"),
                                           FillRow("C2", "600036", "13")};
  publish(fills);
  ASSERT_EQ(0, p.RefreshBusiness());
  EXPECT_EQ("11:C1 ", Contracts(p.m_business));
  // The order C2 is recorded after its fill came: the fill is collected now, nothing twice.
  p.m_sent.push_back(SentOrder("C2", "600036"));
  ASSERT_EQ(0, p.RefreshBusiness());
  EXPECT_EQ("11:C1 13:C2 ", Contracts(p.m_business));
  // New rows behind the examined ones.
  fills.push_back(FillRow("C1", "600000", "14"));
  publish(fills);
  ASSERT_EQ(0, p.RefreshBusiness());
  EXPECT_EQ("11:C1 13:C2 14:C1 ", Contracts(p.m_business));
  // The list starts over shorter: examined from its first row.
  publish({FillRow("C2", "600036", "15")});
  ASSERT_EQ(0, p.RefreshBusiness());
  EXPECT_EQ("11:C1 13:C2 14:C1 15:C2 ", Contracts(p.m_business));
  // Another order recorded: the examined rows again, nothing twice.
  p.m_sent.push_back(SentOrder("C3", "600000"));
  ASSERT_EQ(0, p.RefreshBusiness());
  EXPECT_EQ(4u, p.m_business.size());
  // The restart of the list is counted once. The later pass after C3 goes through the rows again
  // for another reason and does not count.
  EXPECT_EQ(1, p.m_nBusinessPastEnd);
}

KrEtfPlan Plan(const char* code, int side, int64_t order, int64_t price) {
  KrEtfPlan p;
  KrEtfCopyText(p.rec.szCode, 24, code);
  p.rec.nSide = side;
  p.rec.llOrderQty = order;
  p.rec.llRemainQty = order;
  p.rec.llPrice = price;
  // The price is in ten-thousandths and the amount in whole currency units: 1,000 shares at
  // 100,000 are 10,000.
  p.rec.dAmount = static_cast<double>(price) * order / 10000.0;
  return p;
}

CKRStockAnsFun0306 Fill(const char* code, int side, char status, int64_t qty) {
  CKRStockAnsFun0306 r = Zero<CKRStockAnsFun0306>();
  KrEtfCopyText(r.szSecCode, 24, code);
  r.nKind = side;
  r.cFillStatus = status;
  r.llFillQty = qty;
  return r;
}

TEST_F(EtfLedgerTest, ProgressByValueIdleFlagsAndUnfinishedRows) {
  CKRETFPosManage p(1);
  p.m_info.nStage = 1;
  EXPECT_EQ(-1, p.UpdateProgress());  // no quote server
  KrEtfSetQuoteServer(9);
  // With nothing planned there is nothing left to do, so the progress is full. This also avoids a
  // division by a total of 0.
  ASSERT_EQ(0, p.UpdateProgress());
  EXPECT_EQ(10000, p.m_info.nProgress);  // nothing planned
  p.m_plans = {Plan("600000", 1, 1000, 100000), Plan("600036", 1, 500, 200000), Plan("601318", 1, 100, 500000)};
  p.m_business = {Fill("600000", 1, '0', 400), Fill("600036", 1, '0', 499), Fill("600000", 1, '0', 600),
                  Fill("600036", 1, '1', 1), Fill("601318", 2, '0', 100)};  // a withdrawal; another side
  CKRStockAnsFun0304 working = Zero<CKRStockAnsFun0304>();
  KrEtfCopyText(working.szSecCode, 24, "600036");
  p.m_revoc = {working};
  // Rows with status '1' are withdrawals, and a sale does not count for a planned purchase. So
  // 600000 has 400 + 600 filled, 600036 has 499 of 500, and 601318 none.
  ASSERT_EQ(0, p.UpdateProgress());
  // Total 10,000 + 10,000 + 5,000; left 1 x 20 + 100 x 50 = 5,020.
  EXPECT_EQ(static_cast<int>(10000.0 * (25000 - 5020) / 25000), p.m_info.nProgress);
  EXPECT_EQ(1000, +p.m_plans[0].rec.llFilledQty);
  EXPECT_EQ(0, +p.m_plans[0].rec.llRemainQty);
  EXPECT_EQ(1, +p.m_plans[1].rec.llRemainQty);
  // Idle means that an unfinished record has no cancellable order at work. 600036 has one, 601318
  // has not and needs to be ordered again.
  EXPECT_EQ(0, +p.m_plans[1].rec.nIdle);  // a cancellable order of its code is still working
  EXPECT_EQ(1, +p.m_plans[2].rec.nIdle);
  ASSERT_EQ(2u, p.m_unfinish.size());
  EXPECT_STREQ("600036", p.m_unfinish[0].szCode);
  EXPECT_EQ(499, +p.m_unfinish[0].llFilledQty);
  EXPECT_STREQ("601318", p.m_unfinish[1].szCode);
  // Only the last share of 600036 left, then none.
  p.m_business.push_back(Fill("601318", 1, '0', 100));
  ASSERT_EQ(0, p.UpdateProgress());
  EXPECT_EQ(9992, p.m_info.nProgress);  // 20 of 25,000 left
  EXPECT_EQ(1u, p.m_unfinish.size());
  p.m_business.push_back(Fill("600036", 1, '0', 1));
  ASSERT_EQ(0, p.UpdateProgress());
  EXPECT_EQ(10000, p.m_info.nProgress);
  EXPECT_TRUE(p.m_unfinish.empty());
  // 99.99 % of the value filled shows 9999, not 10000.
  p.m_info.nStage = 6;
  p.m_plans = {Plan("510050", 2, 10000, 100000)};
  p.m_business = {Fill("510050", 2, '0', 9999)};
  ASSERT_EQ(0, p.UpdateProgress());
  // The result is cut and not rounded. Rounding a nearly full leg up to 10000 would count it as
  // done while one share is still missing.
  EXPECT_EQ(9999, p.m_info.nProgress);
  // Outside the stages of a leg nothing moves; a plan of no value gives 0.
  p.m_info.nStage = 3;
  p.m_info.nProgress = 1234;
  ASSERT_EQ(0, p.UpdateProgress());
  EXPECT_EQ(1234, p.m_info.nProgress);
  p.m_info.nStage = 5;
  // A price of 0 makes the total value 0 although shares are missing. The result is 0 and not
  // full, so the leg does not look complete for want of a price.
  p.m_plans = {Plan("600000", 2, 100, 0)};
  ASSERT_EQ(0, p.UpdateProgress());
  EXPECT_EQ(0, p.m_info.nProgress);
}

__KR_ETFTradeSum SumRow(const char* code, int market, int side, int64_t ordered, int64_t remaining) {
  // A row of the trade summary. Ordered and unfilled start equal, as nothing is filled yet;
  // remaining is what is still required beyond the orders.
  __KR_ETFTradeSum r = Zero<__KR_ETFTradeSum>();
  KrEtfCopyText(r.szCode, 24, code);
  r.nMarket = market;
  r.nSide = side;
  r.llOrdered = ordered;
  r.llUnfilled = ordered;
  r.llRemaining = remaining;
  return r;
}

CKRStockAnsFun0306 PricedFill(const char* code, int side, char status, int64_t qty, int64_t price) {
  CKRStockAnsFun0306 f = Fill(code, side, status, qty);
  f.llFillPrice = price;
  return f;
}

TEST_F(EtfValuationTest, TradeSummaryValuesBothSidesFromFillsAndPrices) {
  CKRETFPosManage p(1);
  p.m_info.nUnits = 1;
  p.m_info.nMinUnit = 1000;
  p.m_nSumFlag = 1;
  // The rows stand for one case each: filled at two prices, filled with 50 still to buy, a cash
  // substitute, a row without a code that has to be skipped, and the ETF on the other side.
  p.m_tradeSum = {SumRow("600000", 2, 1, 100, 0), SumRow("600036", 2, 1, 200, 50), SumRow("000001", 1, 1, 0, 0),
                  SumRow("", 0, 1, 70, 0), SumRow("510050", 2, 2, 1000, 0)};
  p.m_tradeSum[0].dCash = 500;
  p.m_tradeSum[2].dSubst = 3000;
  EXPECT_EQ(-1, p.UpdateTradeSum(0));  // no quote server
  KrEtfSetQuoteServer(9);
  // The call succeeds but computes nothing before the first fill, so the buying value is still 0
  // even though prices are known.
  ASSERT_EQ(0, p.UpdateTradeSum(0));  // no fills: nothing recomputed
  EXPECT_EQ(0, +p.m_info.llBuyValue);
  p.m_business = {PricedFill("600000", 1, '0', 60, 100000), PricedFill("600000", 1, '1', 60, 90000),
                  PricedFill("600000", 1, '0', 60, 101000), PricedFill("600036", 1, '0', 200, 200000),
                  PricedFill("600036", 2, '0', 5, 1)};
  ASSERT_EQ(0, p.UpdateTradeSum(0));
  // 600000: 10 x 60 + 10.1 x 40 (the last fill counted whole in the quantity only); 600036: 20 x 200
  // and 50 still to buy at 20; the cash row 3,000 and the cash difference 500; the row without a code
  // left out: 9,504 per 1,000 shares.
  EXPECT_EQ(95040, +p.m_info.llBuyValue);
  // The two fills add up to 120 for an order of 100. The quantity shows them in full, but the
  // amount counts only up to the order: 60 x 10 + 40 x 10.1 = 1,004.
  EXPECT_EQ(120, +p.m_tradeSum[0].llFilled);
  EXPECT_EQ(0, +p.m_tradeSum[0].llUnfilled);
  EXPECT_DOUBLE_EQ(1004.0, +p.m_tradeSum[0].dFilledAmount);
  EXPECT_EQ(200000, +p.m_tradeSum[1].llPrice);
  // The ETF row, nothing of it filled yet, is valued at its market price: the selling side and the profit.
  EXPECT_EQ(120000, +p.m_info.llSellValue);
  EXPECT_DOUBLE_EQ(12000.0 - 9504.0, +p.m_info.dProfit);
  // The final pass clears the flag; later passes change nothing.
  p.m_business.push_back(PricedFill("510050", 2, '0', 1000, 121000));
  // The argument 1 marks the last pass. It takes in the ETF's fill at 12.1 and then closes the
  // summary, so the changed price below has no effect.
  ASSERT_EQ(0, p.UpdateTradeSum(1));
  EXPECT_EQ(121000, +p.m_info.llSellValue);
  EXPECT_DOUBLE_EQ(12100.0 - 9504.0, +p.m_info.dProfit);
  EXPECT_EQ(0, p.m_nSumFlag);
  p.m_business.back().llFillPrice = 130000;
  p.m_tradeSum.back().llUnfilled = 1000;
  ASSERT_EQ(0, p.UpdateTradeSum(0));
  EXPECT_EQ(121000, +p.m_info.llSellValue);
  // A selling side without value (an ETF without quote) leaves its figure and the profit as they were.
  p.m_nSumFlag = 1;
  p.m_tradeSum.back() = SumRow("510999", 2, 2, 1000, 0);
  p.m_tradeSum[1].llRemaining = 100;
  ASSERT_EQ(0, p.UpdateTradeSum(0));
  // The remaining 50 more shares at 20 add 1,000, which is 1.0000 for each of the 1,000 ETF
  // shares: 95,040 becomes 105,040. The profit is not recomputed, as that would need both sides.
  EXPECT_EQ(105040, +p.m_info.llBuyValue);  // 50 more to buy at 20
  EXPECT_EQ(121000, +p.m_info.llSellValue);
  EXPECT_DOUBLE_EQ(12100.0 - 9504.0, +p.m_info.dProfit);
}

TEST_F(EtfValuationTest, ALegDoneCompletesThePositionAndItsRowsFreezeTenMinutesLater) {
  KrEtfSetQuoteServer(9);
  CKRETFPosManage p(1);
  p.m_info.nKind = 0;
  p.m_info.nStage = 5;
  // One step below full. A leg at 9999 must not complete the position, and its unfinished rows
  // must stay as well.
  p.m_info.nProgress = 9999;
  p.m_unfinish.resize(1);
  ASSERT_EQ(0, p.CheckFinished());
  EXPECT_EQ(5, p.m_info.nStage);
  p.m_info.nProgress = 10000;
  p.m_nSumFlag = 1;
  // Completion does several things in one call: stage 7, the time stamp, clearing of the
  // unfinished rows and a last pass of the summary, which puts the flag back to 0.
  ASSERT_EQ(0, p.CheckFinished());
  EXPECT_EQ(7, p.m_info.nStage);
  EXPECT_EQ(20261214, p.m_info.nDoneDate);
  EXPECT_EQ(93015123, p.m_info.nDoneTime);
  EXPECT_TRUE(p.m_unfinish.empty());
  EXPECT_EQ(0, p.m_nSumFlag);  // the final summary pass ran
  struct Later {
    // The position was completed at 09:30:15.123. Exactly ten minutes later it is not frozen yet,
    // 877 milliseconds after that second's stamp and one second on it is. The last case is a new
    // day, where the time of day alone would look earlier.
    WORD day, hour, minute, second;
    int frozen;
  } laters[] = {{14, 9, 40, 15, 0}, {14, 9, 40, 16, 1}, {15, 0, 0, 1, 1}};
  for (const Later& l : laters) {
    // The flag is cleared by hand for each case, because nothing else here takes it back and the
    // first freeze would hide the later results.
    p.m_nFrozen = 0;
    g_now.wDay = l.day;
    g_now.wHour = l.hour;
    g_now.wMinute = l.minute;
    g_now.wSecond = l.second;
    ASSERT_EQ(0, p.CheckFinished());
    EXPECT_EQ(l.frozen, p.m_nFrozen) << l.day << " " << l.hour << ":" << l.minute << ":" << l.second;
  }
}

// ---- cost of the shared stores, and a large sort on a worker's stack -----------------------------------

TEST_F(EtfLedgerTest, SixtyReadersShareOneSnapshotOfAFiftyThousandRowStore) {
  const int n = 50000;
  std::vector<CKRStockAnsFun0306> rows(n, Zero<CKRStockAnsFun0306>());
  fakes.AddTradeServer(3, KRZIVERAV_STOCK, {}, {});
  fakes.SetTradeRows(3, 110306, rows.data(), n, sizeof rows[0]);
  std::vector<char> a = Account("A1");
  ASSERT_EQ(0, AddLoginAccount(a.data(), 3, nullptr, 0));
  LARGE_INTEGER f, t0, t1, t2, t3;
  // The times are printed and not checked, so a slow machine cannot fail the test. What is checked
  // is that the readers share one snapshot.
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  ASSERT_EQ(1, KrEtfFeedPass(2));
  QueryPerformanceCounter(&t1);
  std::vector<KrEtfRowsPtr> readers;
  for (int i = 0; i < 60; ++i) readers.push_back(KrEtfGetStoreRows(KR_ETFSTORE_BUSINESS, "A1"));
  QueryPerformanceCounter(&t2);
  const char* stored = readers[0]->rows.get();
  // A plain copy of the same rows, made for the comparison in the printed line: it is what each
  // reader would have to pay without sharing.
  std::vector<char> copy(stored, stored + static_cast<size_t>(n) * sizeof(CKRStockAnsFun0306));
  QueryPerformanceCounter(&t3);
  for (const KrEtfRowsPtr& r : readers) ASSERT_EQ(readers[0].get(), r.get());  // shared, never copied
  EXPECT_EQ(n, readers[0]->count);
  EXPECT_EQ(static_cast<size_t>(n) * sizeof(CKRStockAnsFun0306), copy.size());
  auto us = [&](LARGE_INTEGER a, LARGE_INTEGER b) { return (b.QuadPart - a.QuadPart) * 1e6 / f.QuadPart; };
  std::printf(
      "[figures] one fill feed pass of %d rows: %.0f us; 60 readers take the snapshot: %.1f us; "
      "one bare copy of the store: %.0f us\n",
      n, us(t0, t1), us(t1, t2), us(t2, t3));
}

// Thread procedure that sorts the vector it is given. The vector lives in the test's frame, which
// stays until the thread has been waited for.
DWORD WINAPI SortOnWorker(void* arg) {
  auto* rows = static_cast<std::vector<CKRStockAnsFun0306>*>(arg);
  KrEtfSortFillRowsByOrder(rows->data(), static_cast<int>(rows->size()));
  return 0;
}

TEST_F(EtfLedgerTest, AHundredThousandRowSortRunsOnAWorkersDefaultStack) {
  const int n = 100000;
  std::vector<CKRStockAnsFun0306> rows(n, Zero<CKRStockAnsFun0306>());
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  // The fixed seed gives the same shuffled order in each run, so a failure can be repeated.
  std::shuffle(order.begin(), order.end(), std::mt19937(11));
  for (int i = 0; i < n; ++i) {
    // The date is the same in all rows, so the order depends on the contract number alone.
    rows[i].nDate = 20261214;
    char no[24];
    std::snprintf(no, sizeof no, "%d", order[i]);
    KrEtfCopyText(rows[i].szOrderNo, 24, no);
  }
  // A stack size of 0 asks for the default size, and this is the point of the test: a sort that
  // goes one level deeper for each row would run out of stack at 100,000 rows.
  HANDLE h = CreateThread(nullptr, 0, SortOnWorker, &rows, 0, nullptr);
  ASSERT_NE(nullptr, h);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, 60000));
  CloseHandle(h);
  for (int i = 0; i < n; ++i) {
    char no[24];
    std::snprintf(no, sizeof no, "%d", i);
    ASSERT_STREQ(no, rows[i].szOrderNo) << i;  // shorter numbers first, then by their digits
  }
}

// ---- trading ------------------------------------------------------------------------------------------

// Shareholder rows (119 bytes) of the given markets: holder "H<market>", second account "S<market>".
std::vector<char> HolderRows(std::vector<int> markets) {
  // Builds the rows as one byte block, since that is how a login hands them over. The market
  // number is part of both account texts, so a request shows which shareholder was chosen.
  std::vector<char> rows(markets.size() * KR_ETF_HOLDER_BYTES, 0);
  for (size_t i = 0; i < markets.size(); ++i) {
    CKRStockAnsFun0300 h = Zero<CKRStockAnsFun0300>();
    h.nMarket = markets[i];
    std::snprintf(h.szHolderAccount, sizeof h.szHolderAccount, "H%d", markets[i]);
    std::snprintf(h.szSeat, sizeof h.szSeat, "S%d", markets[i]);
    std::memcpy(&rows[i * KR_ETF_HOLDER_BYTES], &h, sizeof h);
  }
  return rows;
}

// Turns the bytes of a recorded request back into records. They are copied, because a cast would
// assume an alignment the byte vector does not promise; a rest shorter than one record is dropped.
template <class T>
std::vector<T> RowsOf(const std::vector<char>& body) {
  std::vector<T> rows(body.size() / sizeof(T));
  if (!rows.empty()) std::memcpy(rows.data(), body.data(), rows.size() * sizeof(T));
  return rows;
}

__KR_ReqHead_Normal HeadOf(const CKR_EngineFakes::Request& r) {
  __KR_ReqHead_Normal h;
  std::memcpy(&h, r.head.data(), sizeof h);
  return h;
}

// The answer to one order or one exchange. With a result other than 0 it also carries an error
// text, which the position puts into its log and its notice.
CKRStockAnsFun0200 OrderAns(const char* code, const char* contract, int kind, int64_t qty, int result = 0) {
  CKRStockAnsFun0200 a = Zero<CKRStockAnsFun0200>();
  a.nResult = result;
  if (result) KrEtfCopyText(a.szErrText, 96, "资金不足");
  KrEtfCopyText(a.szOrderNo, 24, contract);
  KrEtfCopyText(a.szSecCode, 24, code);
  a.nMarket = 2;
  a.nTradeType = kind;
  a.llQuantity = qty;
  a.llPrice = 100000;
  return a;
}

// A refused creation or redemption is marked answered before its notice leaves: the window that gets the
// notice reads the position on its own thread.
class AnsweredAtNotice : public CKRETFPosManage {
 public:
  AnsweredAtNotice() : CKRETFPosManage(0) {}
  // Takes the place of posting to a window. It looks at the exchange record at the moment of the
  // notice, and since it acts as the receiver it has to free the text. A null text becomes an
  // empty one, as a string cannot be made from null.
  int PostNotify(INT_PTR code) override {
    const char* text = reinterpret_cast<const char*>(code);
    notes.push_back({text ? text : "", m_exchange.nAnswered});
    delete[] text;
    return 0;
  }
  std::vector<std::pair<std::string, int>> notes;
};

TEST_F(EtfLedgerTest, ARefusedExchangeIsMarkedAnsweredBeforeItsNotice) {
  // Kind 3 is a creation at stage 3 and kind 4 a redemption at stage 4. The head is the beginning
  // of the notice for each.
  const struct {
    int stage, kind;
    const char* head;
  } cases[] = {{3, 3, "申购失败:"}, {4, 4, "赎回失败: "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    AnsweredAtNotice p;
    p.m_info.nStage = c.stage;
    KrEtfCopyText(p.m_exchange.szEtfCode, sizeof p.m_exchange.szEtfCode, "510050");
    KrEtfCopyText(p.m_exchange.szExCode, sizeof p.m_exchange.szExCode, "510051");
    p.m_exchange.nKind = c.kind;
    p.m_exchange.llQty = 900000;
    // The record waits for the answer to request 77. The answer is given under the same number;
    // under another one it would not be taken for this exchange.
    p.m_exchange.llPackID = 77;
    const CKRStockAnsFun0200 refused = OrderAns("510051", "C1", c.kind, 900000, 9);
    ASSERT_EQ(0, p.OnPlanEntrustAns(77, &refused, 1));
    ASSERT_EQ(1u, p.notes.size());
    // A find result of 0 means that the notice begins with this text, and not merely that it
    // contains it somewhere.
    EXPECT_EQ(0u, p.notes[0].first.find(c.head)) << p.notes[0].first;
    EXPECT_EQ(1, p.notes[0].second) << "answered when told";
    EXPECT_EQ(9, p.m_exchange.nResult);
  }
}

CKRStockAnsFun0201 CancelAnswer(const char* contract, int result = 0) {
  CKRStockAnsFun0201 a = Zero<CKRStockAnsFun0201>();
  a.nResult = result;
  KrEtfCopyText(a.szText1, 24, contract);
  KrEtfCopyText(a.szText2, 24, "100");
  return a;
}

// A cancellable order row of the position's own order.
CKRStockAnsFun0304 Working(const char* contract, const char* code, int64_t qty) {
  // Fills in what a cancel request has to repeat from the order: shareholder, second account,
  // declaration number, market, date and time. The test of the cancels looks for these same values
  // in the rows that are sent.
  CKRStockAnsFun0304 r = OrderRow(contract, code, 0);
  r.nMarket = 2;
  KrEtfCopyText(r.szHolderAccount, 16, "H2");
  KrEtfCopyText(r.szText1, 32, "S2");
  KrEtfCopyText(r.szText2, 24, "D1");
  r.nKind = 1;
  r.nInteger = 1;
  r.nTime = 93000000;
  r.llOrderQty = qty;
  r.llOrderPrice = 100000;
  return r;
}

// A fill row of an order: status '0' (filled) or another status (cancelled).
CKRStockAnsFun0306 Done(const char* contract, const char* code, int side, int64_t order, int64_t filled, int64_t price,
                        char status = '0') {
  // The number runs on through the whole program, so no two fills share one. Positions recognise a
  // fill they already have, and a number used twice would make a real fill disappear as a
  // duplicate.
  static int number = 0;
  char no[24];
  std::snprintf(no, sizeof no, "F%d", ++number);
  CKRStockAnsFun0306 f = FillRow(contract, code, no);
  f.nKind = side;
  f.cFillStatus = status;
  f.llOrderQty = order;
  f.llFillQty = filled;
  f.llFillPrice = price;
  return f;
}

// Adds what a leg needs to go out: an account, trade server 6 and quote server 9, and a suspended
// stock, which has a previous close but neither trades nor a book.
class EtfTradeTest : public EtfValuationTest {
 protected:
  std::vector<char> acc = Account("A1");
  __KR_ETFTradeType p3 = {3, 0, 0};
  void SetUp() override {
    EtfValuationTest::SetUp();
    fakes.AddTradeServer(6, KRZIVERAV_STOCK, {}, {});
    KrEtfSetQuoteServer(9);
    quotes.push_back(Quote("600029", 0, 50000, 0, 0, 0, 0));  // suspended: no trade, nothing offered or bid
    SetQuotes();
  }
  // The position's account (holders of the given markets), its ETF and basket, units and the price
  // setting "last price".
  void Ready(CKRETFPosBase& p, const EtfInfo& e, int units, std::vector<int> markets = {1, 2}) {
    // Brings a position to the point where a leg can be sent. Units and price setting are written
    // straight into the members, so no further log rows or valuations come from them. The list of
    // markets decides for which codes a shareholder is found.
    Files(p);
    const std::vector<char> h = HolderRows(markets);
    ASSERT_EQ(0, p.SetAccount(6, acc.data(), h.data(), static_cast<int>(markets.size())));
    ASSERT_EQ(0, p.SetETFInfo(e.rec.data(), e.rows.data(), "50ETF"));
    p.m_info.nUnits = units;
    p.m_tradeType = {3, 0, 0};
  }
  std::string Log(CKRETFPosBase& p) { return LogText(p); }
};

TEST_F(EtfTradeTest, BasketLegSkipsRowsForTheirReasonsAndSendsTheRestSplitAndRecorded) {
  CKRETFPosManage p(1);
  p.m_info.nKind = 0;
  // The first two rows are to be ordered, and each of the others has its own reason to be left
  // out. The quantities follow the place in the list: with 25,000 units the first row needs
  // 2,500,000 shares and the second 5,000,000.
  EtfInfo e("510050", "510051", 2, 1000, 0,
            {{"601988", '1'},
             {"600000", '1'},
             {"600036", '1'},
             {"000001", '1'},
             {"601318", '1'},
             {"600519", '1'},
             {"600016", '2'},
             {"600028", '3'},
             {"600027", '9'},
             {"600029", '0'}});
  // Only a shareholder of market 2 is given, which is why 000001 of market 1 cannot be ordered.
  Ready(p, e, 25000, {2});
  p.m_info.nUseStore = 1;
  std::vector<CKRStockAnsFun0302> hold = Holdings("601988", 70);
  // Of the 70 held, 50 can be used for creation, and only these lower the order: 2,499,950 are
  // missing, and rounding up to hundreds gives 2,500,000 again.
  hold[0].llCreateRedeem = 50;
  p.SetHold(hold.data(), 1);
  ASSERT_EQ(0, p.SetUnTradeFlag(2, 1));
  const HWND wnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4321));
  ASSERT_EQ(0, p.SendBasketEntrust(wnd, WM_USER + 900, 0));

  const auto sent = fakes.TradeRequests();
  ASSERT_EQ(1u, sent.size());
  const __KR_ReqHead_Normal head = HeadOf(sent[0]);
  EXPECT_EQ(110200, head.nFunNo);
  EXPECT_EQ(8, head.nItemCount[0]);
  EXPECT_EQ(344, head.nItemSize[0]);
  EXPECT_EQ(WM_USER + 900, head.nAnsMsg);
  EXPECT_EQ(0x4321, head.nWnd);
  const auto rows = RowsOf<CKRStockReqFun0200>(sent[0].body);
  // 601988: 2,500,000 less 50 held for creation, rounded up to 2,500,000, in three pieces; 600000:
  // 5,000,000 in five.
  const int64_t want[8] = {1000000, 1000000, 500000, 1000000, 1000000, 1000000, 1000000, 1000000};
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(i < 3 ? "601988" : "600000", rows[i].szSecCode) << i;
    EXPECT_EQ(want[i], rows[i].llQuantity) << i;
    EXPECT_EQ(i < 3 ? 30000 : 100000, rows[i].llPrice) << i;
    EXPECT_EQ(1, rows[i].nTradeType);
    EXPECT_EQ(1, rows[i].nPriceType);
    EXPECT_EQ(2, rows[i].nMarket);
    EXPECT_STREQ("H2", rows[i].szHolderAccount);
    EXPECT_STREQ("S2", rows[i].szSeat);
    EXPECT_EQ(0, std::memcmp(acc.data(), rows[i].Common, 220));
    // The pieces of one leg share one batch reference. Its 17th byte tells what the batch is for:
    // '0' a leg here, '1' an exchange, '2' a cancel and '3' a resend in the tests below.
    EXPECT_EQ(0, std::memcmp(rows[0].szBatchNo, rows[i].szBatchNo, 24));
  }
  EXPECT_EQ(0, std::memcmp("KRETF", rows[0].szBatchNo, 5));
  EXPECT_EQ('0', rows[0].szBatchNo[16]);

  // Plan records by code, with their expected pieces; the stage and the unfinished rows follow.
  ASSERT_EQ(2u, p.m_plans.size());
  // The plan records are ordered by code, so 600000 comes first although 601988 stands first in
  // the basket. A record stands for a code and counts its pieces, not for a single order.
  EXPECT_STREQ("600000", p.m_plans[0].rec.szCode);
  EXPECT_EQ(5, p.m_plans[0].rec.nPiecesExpected);
  EXPECT_EQ(5000000, p.m_plans[0].rec.llOrderQty);
  EXPECT_STREQ("601988", p.m_plans[1].rec.szCode);
  EXPECT_EQ(3, p.m_plans[1].rec.nPiecesExpected);
  EXPECT_EQ(2500000, p.m_plans[1].rec.llOrderQty);
  EXPECT_DOUBLE_EQ(7500000.0, p.m_plans[1].rec.dAmount);
  for (const KrEtfPlan& plan : p.m_plans) {
    // State 1 means sent and not answered yet. The pack id of the request is stored with the
    // record, and the answers find their plan through it.
    EXPECT_EQ(1, plan.rec.nState);
    EXPECT_EQ(1, plan.rec.llPackID);
    EXPECT_EQ(20261214, plan.rec.nSendDate);
  }
  EXPECT_EQ(1, p.m_info.nStage);
  EXPECT_EQ(0, p.m_info.nProgress);
  EXPECT_EQ(20261214, p.m_info.nLeg1Date);
  EXPECT_EQ(2u, p.m_unfinish.size());
  int kind = 0;
  char c1[24] = "x", c2[24] = "x";
  // For a leg both codes come back empty, as they are filled for exchanges only. An unknown pack
  // gives 0, and the outputs may then be null, as below.
  EXPECT_EQ(1, p.FindSentPack(1, &kind, c1, c2));
  EXPECT_EQ(1, kind);
  EXPECT_STREQ("", c1);
  EXPECT_STREQ("", c2);
  EXPECT_EQ(0, p.FindSentPack(2, &kind, nullptr, nullptr));

  // The summary: every constituent, then the ETF.
  ASSERT_EQ(11u, p.m_tradeSum.size());
  EXPECT_EQ(0, p.m_tradeSum[0].nNothing);
  EXPECT_EQ(2500000, p.m_tradeSum[0].llOrdered);
  EXPECT_EQ(0, p.m_tradeSum[0].llRemaining);
  EXPECT_EQ(1, p.m_tradeSum[2].nNothing);
  // The row excluded by hand still needs its 300 shares for each of the 25,000 units. The quantity
  // stays open in the summary, so the cost of the basket does not look too low.
  EXPECT_EQ(25000 * 300, p.m_tradeSum[2].llRemaining);
  // The seventh row has an amount of 7,000 a unit and must be paid in cash, so it enters the
  // summary as money and not as shares.
  EXPECT_DOUBLE_EQ(25000 * 7000.0, p.m_tradeSum[6].dSubst);
  EXPECT_EQ(1, p.m_tradeSum[6].nSide);

  const std::string log = Log(p);
  const char* texts[] = {"开始买入篮子",
                         "已勾选不交易，代码是600036",
                         "找不到股东，代码是000001，市场是1",
                         "已涨停不委托，代码是601318",
                         "没有此股票的行情，不委托，代码是600519",
                         "必须现金替代，代码是600016",
                         "退补，不交易，代码是600028",
                         "未知的现金替代标志，不交易，代码是600027",
                         "已停牌不委托，代码是600029",
                         "证券买入，代码是601988，市场是2，数量是2500000，价格是3.0000，使用库存，库存量是70",
                         "证券买入，代码是600000，市场是2，数量是5000000，价格是10.0000",
                         "完成买入篮子，共下单8笔"};
  for (const char* t : texts) EXPECT_NE(std::string::npos, log.find(t)) << t;
}

TEST_F(EtfTradeTest, BasketLegRefusalsAndAFailedOrEmptySendKeepOrMoveTheStageAsTheyShould) {
  EtfInfo e("510050", "510051", 2, 1000, 0, {{"600000", '1'}, {"600036", '1'}});
  {  // refusals: stage, quote server, trade handle, empty basket
    CKRETFPosManage p(1);
    p.m_info.nKind = 0;
    Files(p);
    // No account has been set yet, so there is no trade handle. The stage is the right one and the
    // quote server is set, which leaves -3 as the only reason.
    EXPECT_EQ(-3, p.SendBasketEntrust(nullptr, 0, 0));
    Ready(p, e, 1);
    p.m_info.nStage = 1;
    // The stage is checked first: 1 means that the basket has already been ordered. The following
    // lines take away the quote server and then the basket, each time with the other conditions
    // met.
    EXPECT_EQ(-1, p.SendBasketEntrust(nullptr, 0, 0));
    p.m_info.nStage = 0;
    KrEtfSetQuoteServer(0);
    EXPECT_EQ(-2, p.SendBasketEntrust(nullptr, 0, 0));
    KrEtfSetQuoteServer(9);
    p.m_basket.clear();
    EXPECT_EQ(-4, p.SendBasketEntrust(nullptr, 0, 0));
    const std::string log = Log(p);
    for (const char* t : {"交易实例句柄为空，无法下单！", "行情实例句柄为空，无法下单！", "没有篮子信息，无法下单！"})
      EXPECT_NE(std::string::npos, log.find(t)) << t;
    EXPECT_TRUE(fakes.TradeRequests().empty());
    EXPECT_EQ(0, p.m_info.nStage);
  }
  {  // the pipe refuses: only the failure row, nothing moves; then a basket covered by held stock
    CKRETFPosManage p(1);
    p.m_info.nKind = 0;
    Ready(p, e, 1);
    fakes.FailNext(KR_FAKE_TRADE_SEND);
    // The result is 0 although the request could not be sent, so the caller sees the failure in
    // the log and in the unchanged stage. No plan or summary may remain, or the position would
    // wait for answers that cannot come.
    ASSERT_EQ(0, p.SendBasketEntrust(nullptr, 0, 0));
    EXPECT_EQ(0, p.m_info.nStage);
    EXPECT_TRUE(p.m_plans.empty());
    EXPECT_TRUE(p.m_tradeSum.empty());
    std::string log = Log(p);
    EXPECT_NE(std::string::npos, log.find("买入篮子的下单指令发送失败！"));
    EXPECT_EQ(std::string::npos, log.find("开始买入篮子"));
    p.m_info.nUseStore = 1;
    std::vector<CKRStockAnsFun0302> hold = Holdings("600000", 100);
    // The usable stock is 100 of 100 and 300 of 200 needed, so no row has anything left to buy.
    // The leg still has to move on, because the creation can start only from the next stage.
    hold[0].llCreateRedeem = 100;
    hold.push_back(Holdings("600036", 200)[0]);
    hold[1].llCreateRedeem = 300;
    p.SetHold(hold.data(), 2);
    ASSERT_EQ(0, p.SendBasketEntrust(nullptr, 0, 0));
    EXPECT_EQ(1, p.m_info.nStage);  // nothing to order: the leg is done all the same
    EXPECT_TRUE(p.m_unfinish.empty());
    log = Log(p);
    EXPECT_NE(std::string::npos, log.find("买入数量100，不大于库存数量100，不委托，代码是600000"));
    EXPECT_NE(std::string::npos, log.find("完成买入篮子，共下单0笔"));
    EXPECT_TRUE(fakes.TradeRequests().empty());  // the refused send recorded nothing, the empty run sent nothing
  }
}

TEST_F(EtfTradeTest, EtfLegRoundsBuysNeverSellsAboveTheHoldingAndCreationRecordsItsRequest) {
  EtfInfo same("510050", "510051", 2, 1000, 0, {{"600000", '1'}, {"600036", '1'}});
  EtfInfo cross("510050", "510051", 2, 1000, 0, {{"600000", '1'}, {"000001", '1'}});
  CKRETFPosManage p(1);
  p.m_info.nKind = 1;
  Ready(p, same, 2);
  p.m_info.nUseStore = 1;
  std::vector<CKRStockAnsFun0302> hold = Holdings("510050", 1550);
  hold[0].llCreateRedeem = 150;
  hold[0].llSellable = 1550;
  p.SetHold(hold.data(), 1);
  // Discount: buy the ETF, 2,000 less 150 usable = 1,850, rounded up to 1,900.
  ASSERT_EQ(0, p.SendETFEntrust(nullptr, WM_USER + 1, 1));
  auto rows = RowsOf<CKRStockReqFun0200>(fakes.TradeRequests().back().body);
  ASSERT_EQ(1u, rows.size());
  EXPECT_STREQ("510050", rows[0].szSecCode);
  EXPECT_EQ(1, rows[0].nTradeType);
  EXPECT_EQ(1900, rows[0].llQuantity);
  EXPECT_EQ(120000, rows[0].llPrice);
  EXPECT_EQ(2, p.m_info.nStage);
  // Two constituents and the fund. In a discount the sides are turned round: the fund is bought
  // and the basket will be sold.
  ASSERT_EQ(3u, p.m_tradeSum.size());
  EXPECT_STREQ("510050", p.m_tradeSum[2].szCode);
  EXPECT_EQ(1, p.m_tradeSum[2].nSide);
  EXPECT_EQ(2, p.m_tradeSum[0].nSide);  // the basket will be sold
  // 2,000 shares are needed and 1,900 were ordered. The open 100 come from held stock.
  EXPECT_EQ(100, p.m_tradeSum[2].llRemaining);

  // Redemption from stage 2: business kind 4, or 6 across markets; refused in another stage.
  EXPECT_EQ(-1, p.SendExchangeEntrust(nullptr, 0, 0));
  fakes.FailNext(KR_FAKE_TRADE_SEND);
  ASSERT_EQ(0, p.SendExchangeEntrust(nullptr, 0, 1));
  // After a failed send the stage stays at 2 and no pack id is recorded, so the same redemption
  // can simply be asked for again.
  EXPECT_EQ(2, p.m_info.nStage);
  EXPECT_EQ(0, p.m_exchange.llPackID);
  const HWND wnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x77));
  // The exchange sets the progress to 0 for its own use and keeps the old value in its record. A
  // refused exchange gets it back from there.
  p.m_info.nProgress = 4321;
  ASSERT_EQ(0, p.SendExchangeEntrust(wnd, WM_USER + 5, 1));
  rows = RowsOf<CKRStockReqFun0200>(fakes.TradeRequests().back().body);
  ASSERT_EQ(1u, rows.size());
  EXPECT_STREQ("510051", rows[0].szSecCode);
  // The kind of the request depends on direction and markets: redemption is 4 within one market
  // and 6 across, creation 3 and 5. The request names the creation code 510051, and not the code
  // the fund trades under.
  EXPECT_EQ(4, rows[0].nTradeType);
  EXPECT_EQ(2000, rows[0].llQuantity);
  EXPECT_EQ(10000, rows[0].llPrice);
  EXPECT_EQ('1', rows[0].szBatchNo[16]);
  EXPECT_EQ(4, p.m_info.nStage);
  EXPECT_EQ(0, p.m_info.nProgress);
  EXPECT_EQ(4321, p.m_exchange.nProgress);
  EXPECT_EQ(4, p.m_exchange.nKind);
  EXPECT_EQ(2000, p.m_exchange.llQty);
  EXPECT_EQ(0x77, p.m_exchange.hWnd);
  int kind = 0;
  char etf[24], ex[24];
  // For an exchange the pack also gives back both codes of the fund. The answer comes under one of
  // them, and the position has to know the two belong together.
  ASSERT_EQ(1, p.FindSentPack(p.m_exchange.llPackID, &kind, etf, ex));
  EXPECT_EQ(4, kind);
  EXPECT_STREQ("510050", etf);
  EXPECT_STREQ("510051", ex);
  const std::string log = Log(p);
  EXPECT_NE(std::string::npos, log.find("ETF赎回指令发送失败！"));
  EXPECT_NE(std::string::npos, log.find("ETF赎回指令已发，代码是510051，市场是2，数量是2000"));

  CKRETFPosManage q(1);
  q.m_info.nKind = 0;
  Ready(q, cross, 3);
  // The stage is set as though the basket had been bought, so the exchange can be tried without
  // running the first leg.
  q.m_info.nStage = 1;
  ASSERT_EQ(0, q.SendExchangeEntrust(nullptr, 0, 0));
  EXPECT_EQ(5, RowsOf<CKRStockReqFun0200>(fakes.TradeRequests().back().body)[0].nTradeType);
  EXPECT_EQ(3000, RowsOf<CKRStockReqFun0200>(fakes.TradeRequests().back().body)[0].llQuantity);
  EXPECT_EQ(3, q.m_info.nStage);

  // Premium: sell the ETF from stage 3. 3,000 wanted, 1,550 available: sold as 1,550, not rounded up.
  q.m_info.nUseStore = 0;
  q.SetHold(hold.data(), 1);
  ASSERT_EQ(0, q.SendETFEntrust(nullptr, 0, 0));
  rows = RowsOf<CKRStockReqFun0200>(fakes.TradeRequests().back().body);
  EXPECT_EQ(2, rows[0].nTradeType);
  // A purchase may be rounded up, a sale must not exceed what is held. Of the 3,000 wanted the
  // 1,550 available are sold, without rounding to 1,600.
  EXPECT_EQ(1550, rows[0].llQuantity);
  EXPECT_EQ(5, q.m_info.nStage);
}

// Answers reach the position that sent the request (the second in id order here) through the queue.
// A lost link and a new login on a new server: server 6 ends. While no server holds the account's login no order
// goes out; once server 8 does, the position's order goes there, and the feeds read server 8's rows (not the
// ended one's) and the registration takes it.
TEST_F(EtfTradeTest, AfterANewLoginOnANewServerTheFeedsAndOrdersGoToIt) {
  EtfInfo same("510050", "510051", 2, 1000, 0, {{"600000", '1'}, {"600036", '1'}});
  CKRETFPosManage p(1);
  p.m_info.nKind = 1;
  Ready(p, same, 2);  // a discount position: its ETF leg buys the ETF
  // The account is registered with server 6, which then ends. The position and the login list both
  // still hold the old number, and neither may be trusted from then on.
  ASSERT_EQ(0, AddLoginAccount(acc.data(), 6, nullptr, 0));
  std::vector<CKRStockAnsFun0304> cancellable(3, Zero<CKRStockAnsFun0304>());
  fakes.SetTradeRows(6, 110304, cancellable.data(), 1, sizeof cancellable[0]);
  fakes.EndTradeServer(6);

  EXPECT_EQ(-3, p.SendETFEntrust(nullptr, WM_USER + 1, 1)) << "no server holds the account's login";
  EXPECT_TRUE(fakes.TradeRequests().empty());
  EXPECT_EQ(0, KrEtfFeedPass(1));

  // A login record as the trade server keeps it, with the account block at its start. By this
  // block the library finds out which server holds the account's login.
  std::vector<char> login(sizeof(CKRStockAnsFun0100), 0);
  std::memcpy(login.data(), acc.data(), KR_ETF_ACCOUNT_BYTES);
  // Taking the first server in the list would send the order under another account. The empty
  // login data of server 7 must not match.
  fakes.AddTradeServer(7, KRZIVERAV_STOCK, {}, {});  // another account's server comes first in the list
  fakes.AddTradeServer(8, KRZIVERAV_STOCK, login, {});
  fakes.SetTradeRows(8, 110304, cancellable.data(), 3, sizeof cancellable[0]);
  ASSERT_EQ(0, p.SendETFEntrust(nullptr, WM_USER + 1, 1));
  ASSERT_EQ(1u, fakes.TradeRequests().size());
  EXPECT_EQ(8, fakes.TradeRequests().back().server);

  ASSERT_EQ(1, KrEtfFeedPass(1));
  const KrEtfRowsPtr rows = KrEtfGetStoreRows(KR_ETFSTORE_REVOC, "A1");
  ASSERT_TRUE(rows);
  // Server 6 had been given one row and server 8 three, so the count tells where the rows came
  // from.
  EXPECT_EQ(3, rows->count);
  __KR_ETFLoginAcc registered;
  ASSERT_EQ(0, FindLoginAccount(acc.data(), registered));
  EXPECT_EQ(8, registered.nTradeHandle);
}

TEST_F(EtfTradeTest, AnswersReachTheSendingPositionAndMovePlansAndTheCreationRecord) {
  CKRETFFamily& arb = CKRETFFamily::Arbitrage();
  ASSERT_EQ(0, arb.Init(dir.c_str()));
  // The answer thread is stopped so that queued answers wait until the test applies them, and the
  // queue can be counted in between.
  ASSERT_EQ(0, arb.StopAnswerThread());  // applied by hand below
  const std::vector<char> h = HolderRows({1, 2});
  // The login comes before the positions are created. Afterwards it would save them away, as they
  // do not have an account yet.
  ASSERT_EQ(0, arb.SetLoginAccInfo(6, acc.data(), h.data(), 2));
  __KR_ETFPosInfo* info = nullptr;
  ASSERT_EQ(0, arb.Create(0, info));
  const int64_t first = info->llPosID;
  ASSERT_EQ(0, arb.Create(0, info));
  const int64_t second = info->llPosID;
  delete info;
  CKRETFPosBase* pos[2] = {};
  for (int i = 0; i < 2; ++i)
    arb.WithPosition(i == 0 ? first : second, [&](CKRETFPosBase& p) {
      // With the workers stopped nothing but the test changes the positions. The pointers kept
      // here stay good as long as no position is deleted.
      p.StopPositionThread();
      pos[i] = &p;
      return 0;
    });
  EtfInfo e("510050", "510051", 2, 1000, 0, {{"600000", '1'}, {"600036", '1'}});
  ASSERT_EQ(0, arb.SetAccount(second, acc.data()));
  ASSERT_EQ(0, arb.SetETFInfo(second, e.rec.data(), e.rows.data(), "50ETF"));
  ASSERT_EQ(0, arb.SetETFTradeType(second, &p3));
  ASSERT_EQ(0, arb.SetUnit(second, 15000));  // 600036: 3,000,000 in three pieces
  // With -1 as the side the position's own kind decides what is bought: the basket for a premium
  // position, as here, and the ETF for a discount position.
  ASSERT_EQ(0, arb.Buy(second, nullptr, 0, -1));
  CKRETFPosBase& p = *pos[1];
  ASSERT_EQ(2u, p.m_plans.size());
  const int64_t pack = p.m_plans[0].rec.llPackID;

  std::vector<CKRStockAnsFun0200> ans = {OrderAns("600000", "C1", 1, 1500000), OrderAns("600000", "C2", 1, 1500000),
                                         OrderAns("600036", "C3", 1, 1000000), OrderAns("600036", "C4", 1, 1000000, 7),
                                         OrderAns("600036", "C5", 1, 1000000)};
  ASSERT_EQ(-1, arb.QueueAnswer(pack, 110200, ans.data(), 0, sizeof ans[0]));
  // Queuing does not look for the owner. The answer is accepted and dropped later, when the
  // dispatch finds no position that sent this pack.
  ASSERT_EQ(0, arb.QueueAnswer(pack + 100, 110200, ans.data(), 1, sizeof ans[0]));  // nobody's: dropped
  ASSERT_EQ(0, arb.QueueAnswer(pack, 110200, ans.data(), 5, sizeof ans[0]));
  ASSERT_EQ(0, arb.QueueAnswer(pack, 110200, ans.data(), 1, sizeof ans[0]));  // C1 again
  ASSERT_EQ(3u, arb.QueuedAnswers());
  ASSERT_EQ(3, arb.DispatchAnswers());
  EXPECT_EQ(0u, arb.QueuedAnswers());
  EXPECT_TRUE(pos[0]->m_sent.empty());
  // Five answers with one refusal leave four records. The repeated C1 is logged a second time, as
  // the count of 2 below shows, but it does not add another record.
  ASSERT_EQ(4u, p.m_sent.size());  // the failed answer leaves no record, the repeated one no second
  std::string log = Log(p);
  size_t at = 0;
  int repeats = 0;
  while ((at = log.find("证券买入成功，合同号是C1，代码是600000，市场是2，数量是1500000，价格是10.0000", at)) !=
         std::string::npos) {
    ++repeats;
    ++at;
  }
  EXPECT_EQ(2, repeats);
  EXPECT_NE(std::string::npos, log.find("证券买入失败，代码是600036，市场是2，数量是1000000，价格是10.0000，资金不足"));
  // 600000's two pieces (1,500,000 shares each) and 600036's three are all answered, one of them refused.
  EXPECT_EQ(2, p.m_plans[0].rec.nPiecesExpected);
  EXPECT_EQ(2, p.m_plans[0].rec.nState);
  EXPECT_EQ(2, p.m_plans[1].rec.nState);
  // The answers of a code fill its pieces in the order they come. The refusal was the second one
  // for 600036 and is therefore found at index 1.
  EXPECT_EQ(7, p.m_plans[1].pieces[1].nResult);

  // Settling: a failed piece goes, a working order goes, a finished fill goes, a part-filled one stays.
  fakes.SetTradeRows(6, 110304, std::vector<CKRStockAnsFun0304>{Working("C1", "600000", 1500000)}.data(), 1,
                     sizeof(CKRStockAnsFun0304));
  std::vector<CKRStockAnsFun0306> fills = {Done("C2", "600000", 1, 1500000, 1500000, 100000),
                                           Done("C3", "600036", 1, 1000000, 400000, 200000),
                                           Done("C5", "600036", 1, 1000000, 1000000, 200000)};
  fakes.SetTradeRows(6, 110306, fills.data(), 3, sizeof fills[0]);
  // Settling looks at the rows the position has collected, so the order is fixed: the feeds fill
  // the stores, the refreshes take the own rows from them, and then the pieces are judged.
  KrEtfFeedPass(1);
  KrEtfFeedPass(2);
  p.RefreshRevocEntrust();
  p.RefreshBusiness();
  ASSERT_EQ(0, p.SettlePieces());
  EXPECT_EQ(3, p.m_plans[0].rec.nState);
  // C3 has 400,000 of 1,000,000 filled and is not among the cancellable rows, so its end cannot be
  // told yet. That one piece keeps the record at state 2, while 600000 has no piece left and goes
  // on to 3.
  EXPECT_EQ(2, p.m_plans[1].rec.nState);
  EXPECT_EQ(1, p.m_plans[1].rec.nPiecesFilled);
  EXPECT_STREQ("C3", p.m_plans[1].pieces[0].szContract);

  // A creation answer under the creation code is recorded under the ETF code as well; a refused one
  // is told to the family's window and undone on the next cycle.
  p.m_info.nStage = 1;
  p.m_info.nProgress = 10000;
  ASSERT_EQ(0, arb.Exchange(second, nullptr, 0, -1));
  const int64_t exPack = p.m_exchange.llPackID;
  std::vector<CKRStockAnsFun0200> exAns = {OrderAns("510051", "C9", 3, 15000000)};
  ASSERT_EQ(0, arb.QueueAnswer(exPack, 110200, exAns.data(), 1, sizeof exAns[0]));
  arb.DispatchAnswers();
  EXPECT_EQ(1, p.m_exchange.nAnswered);
  EXPECT_STREQ("C9", p.m_exchange.szContract);
  __KR_ETFSentEntrust* sentRows = nullptr;
  int n = 0;
  p.CopySentEntrust(sentRows, n);
  int found = 0;
  for (int i = 0; i < n; ++i)
    if (std::strcmp(sentRows[i].ans.szOrderNo, "C9") == 0)
      found |= std::strcmp(sentRows[i].ans.szSecCode, "510051") == 0 ? 1 : 2;
  delete[] sentRows;
  EXPECT_EQ(3, found);

  p.m_info.nStage = 1;
  p.m_info.nProgress = 10000;
  ASSERT_EQ(0, arb.Exchange(second, nullptr, 0, -1));
  EXPECT_EQ(0, p.m_info.nProgress);
  exAns[0] = OrderAns("510051", "C10", 3, 15000000, 9);
  ASSERT_EQ(0, arb.QueueAnswer(p.m_exchange.llPackID, 110200, exAns.data(), 1, sizeof exAns[0]));
  arb.DispatchAnswers();
  // The refusal was noted when the answer came, but the position is moved back here. Stage 1 and
  // the progress of 10000 return, so the creation can be tried again without buying the basket a
  // second time.
  ASSERT_EQ(0, p.CheckExchangeDone());
  EXPECT_EQ(1, p.m_info.nStage);
  EXPECT_EQ(10000, p.m_info.nProgress);
  EXPECT_NE(std::string::npos, Log(p).find("申购失败:资金不足，代码是510050，单位是15000"));
}

TEST_F(EtfTradeTest, TheAnswerThreadAppliesQueuedAnswersAndExitFreesWhatIsLeft) {
  CKRETFFamily& arb = CKRETFFamily::Arbitrage();
  ASSERT_EQ(0, arb.Init(dir.c_str()));
  const std::vector<char> h = HolderRows({1, 2});
  ASSERT_EQ(0, arb.SetLoginAccInfo(6, acc.data(), h.data(), 2));
  __KR_ETFPosInfo* info = nullptr;
  ASSERT_EQ(0, arb.Create(0, info));
  const int64_t id = info->llPosID;
  delete info;
  EtfInfo e("510050", "510051", 2, 1000, 0, {{"600000", '1'}});
  ASSERT_EQ(0, arb.SetAccount(id, acc.data()));
  ASSERT_EQ(0, arb.SetETFInfo(id, e.rec.data(), e.rows.data(), "50ETF"));
  ASSERT_EQ(0, arb.SetETFTradeType(id, &p3));
  ASSERT_EQ(0, arb.Buy(id, nullptr, 0, -1));
  std::vector<CKRStockAnsFun0200> ans = {OrderAns("600000", "C1", 1, 100)};
  // The first request sent through the fresh fakes has pack id 1, so the answer can be addressed
  // without asking the position.
  ASSERT_EQ(0, arb.QueueAnswer(1, 110200, ans.data(), 1, sizeof ans[0]));
  auto sentCount = [&] {
    int n = -1;
    arb.WithPosition(id, [&](CKRETFPosBase& p) {
      // The answer thread may be adding a record at this moment, so the count is read under the
      // lock of the sent orders. The -1 stays if the position is not found.
      CKRCriticalLock lock(p.m_locks[KR_ETFLOCK_SENT]);
      n = static_cast<int>(p.m_sent.size());
      return 0;
    });
    return n;
  };
  ASSERT_TRUE(PumpUntil([&] { return sentCount() == 1; }, 5000));
  ASSERT_EQ(0, arb.StopAnswerThread());
  // Nobody takes this answer any more. It stays in the queue, so the Exit after it has something
  // to free.
  ASSERT_EQ(0, arb.QueueAnswer(1, 110200, ans.data(), 1, sizeof ans[0]));
  EXPECT_EQ(1u, arb.QueuedAnswers());
  ASSERT_EQ(0, arb.Exit());
  EXPECT_EQ(0u, arb.QueuedAnswers());
}

KrEtfPlan StatePlan(const char* code, int side, int64_t order, int state) {
  KrEtfPlan p = Plan(code, side, order, 100000);
  p.rec.nMarket = 2;
  p.rec.nState = state;
  return p;
}

// Moves the time of day and leaves the date alone. The library sees the new time at its next look
// at the clock.
void SetClock(WORD hour, WORD minute, WORD second, WORD millis) {
  g_now.wHour = hour;
  g_now.wMinute = minute;
  g_now.wSecond = second;
  g_now.wMilliseconds = millis;
}

TEST_F(EtfTradeTest, CancelsMovePlanRecordsThroughAnswersSettlingAndTheTimeOut) {
  CKRETFPosManage p(1);
  p.m_info.nKind = 0;
  EtfInfo e("510050", "510051", 2, 1000, 0, {{"600000", '1'}});
  Ready(p, e, 1, {2});
  p.m_info.nStage = 1;
  // The states used here: 1 sent and not answered, 2 answered, 3 working, 5 cancel sent, 6 cancel
  // answered, 7 cancelled, 9 cancel on its way with a resend to follow, 11 ready to be sent again.
  p.m_plans = {StatePlan("600000", 1, 300, 3), StatePlan("600036", 1, 300, 5), StatePlan("601318", 1, 300, 7),
               StatePlan("601988", 1, 300, 1)};
  // Four rows are named, but 999999 has no plan record, so it is logged and left out, and three
  // cancels go out. 600000 has two orders, which both belong to one record.
  std::vector<CKRStockAnsFun0304> rows = {Working("C1", "600000", 100), Working("C2", "600000", 200),
                                          Working("C3", "600036", 300), Working("C7", "999999", 1)};
  const HWND wnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x66));
  EXPECT_EQ(-1, p.CancelEntrust(wnd, 0, nullptr, nullptr, 1, 0, 0));
  EXPECT_EQ(-1, p.CancelEntrust(wnd, 0, nullptr, rows.data(), 0, 0, 0));
  EXPECT_EQ(-1, p.CancelEntrust(wnd, 0, nullptr, rows.data(), 1, 1, 0));  // a resend needs its price setting
  ASSERT_EQ(0, p.CancelEntrust(wnd, WM_USER + 3, nullptr, rows.data(), 4, 0, 0));
  auto sent = fakes.TradeRequests();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(110201, HeadOf(sent[0]).nFunNo);
  EXPECT_EQ(408, HeadOf(sent[0]).nItemSize[0]);
  const auto cancels = RowsOf<CKRStockReqFun0201>(sent[0].body);
  ASSERT_EQ(3u, cancels.size());
  const char* contracts[3] = {"C1", "C2", "C3"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(contracts[i], cancels[i].szOrderNo);
    EXPECT_EQ(0, std::memcmp(acc.data(), cancels[i].Common, 220));
    EXPECT_EQ(2, cancels[i].nMarket);
    EXPECT_STREQ("H2", cancels[i].szHolderAccount);
    EXPECT_STREQ("S2", cancels[i].szSeat);
    EXPECT_STREQ("D1", cancels[i].szDeclareNo);
    EXPECT_EQ('2', cancels[i].szBatchNo[16]);
    EXPECT_EQ(1, cancels[i].nTradeType);
    EXPECT_EQ(20261214, cancels[i].nOrderDate);
    EXPECT_EQ(93000000, cancels[i].nOrderTime);
    // Quantity and price are repeated from the order's row. A cancel therefore describes the order
    // as it was placed, and not what is left of it.
    EXPECT_EQ(rows[i].llOrderQty, cancels[i].llQuantity);
    EXPECT_EQ(100000, cancels[i].llPrice);
  }
  // These references point into the plan vector and hold as long as it is not resized. They are
  // not used again after the last call, which empties it.
  KrEtfPlan& a = p.m_plans[0];
  KrEtfPlan& b = p.m_plans[1];
  const int64_t pack = a.rec.llPackID;
  EXPECT_LT(0, pack);
  EXPECT_EQ(pack, b.rec.llPackID);
  EXPECT_EQ(5, a.rec.nState);
  EXPECT_EQ(2, a.rec.nPiecesExpected);  // both orders of the code keep their cancel piece
  EXPECT_EQ(5, b.rec.nState);           // cancelled again
  EXPECT_EQ(1, b.rec.nPiecesExpected);
  EXPECT_EQ(1, p.m_plans[3].rec.nState);
  int kind = 0;
  EXPECT_EQ(1, p.FindSentPack(pack, &kind, nullptr, nullptr));
  std::string log = Log(p);
  EXPECT_NE(std::string::npos, log.find("在篮子已交易中找不到该证券，代码是999999"));
  EXPECT_NE(std::string::npos, log.find("发送撤单指令，代码是600000，合同号是C2"));
  EXPECT_NE(std::string::npos, log.find("完成委托撤单，共撤单3笔"));

  // Answers: each piece once; an unknown contract changes nothing.
  std::vector<CKRStockAnsFun0201> ans = {CancelAnswer("C99"), CancelAnswer("C1")};
  ASSERT_EQ(0, p.OnCancelAns(pack, ans.data(), 2));
  EXPECT_EQ(5, a.rec.nState);
  EXPECT_EQ(1, a.rec.nPiecesFilled);
  ans = {CancelAnswer("C1"), CancelAnswer("C2", 5)};
  // The contract numbers fit but the pack id does not. Both have to match, or a late answer to an
  // older cancel would be taken for this one.
  ASSERT_EQ(0, p.OnCancelAns(pack + 1, ans.data(), 2));  // another request's answers
  EXPECT_EQ(1, a.rec.nPiecesFilled);
  ASSERT_EQ(0, p.OnCancelAns(pack, ans.data() + 1, 1));
  // C2's cancel was refused with result 5. It still counts as answered, so the record moves to 6;
  // whether the order has really ended is left to the settling.
  EXPECT_EQ(6, a.rec.nState);
  EXPECT_STREQ("100", a.pieces[1].szText);
  EXPECT_NE(std::string::npos, Log(p).find("撤单失败，合同号是C2"));

  // Settling: a cancelled order whose fill row shows it ended goes; one still working stays.
  p.m_sent = {SentOrder("C1", "600000"), SentOrder("C2", "600000")};
  fakes.SetTradeRows(6, 110304, std::vector<CKRStockAnsFun0304>{rows[1]}.data(), 1, sizeof(CKRStockAnsFun0304));
  std::vector<CKRStockAnsFun0306> fills = {Done("C1", "600000", 1, 100, 0, 0, '2')};
  fakes.SetTradeRows(6, 110306, fills.data(), 1, sizeof fills[0]);
  const std::vector<char> h = HolderRows({2});
  AddLoginAccount(acc.data(), 6, h.data(), 1);
  KrEtfFeedPass(1);
  KrEtfFeedPass(2);
  p.RefreshRevocEntrust();
  p.RefreshBusiness();
  ASSERT_EQ(0, p.SettlePieces());
  // C1 is gone: its fill row has a status other than '0' and it is no longer cancellable. C2 can
  // still be cancelled and therefore stays, which keeps the record at 6.
  EXPECT_EQ(6, a.rec.nState);
  EXPECT_EQ(1, a.rec.nPiecesFilled);
  EXPECT_STREQ("C2", a.pieces[0].szContract);
  fakes.SetTradeRows(6, 110304, nullptr, 0, sizeof(CKRStockAnsFun0304));
  // C2 ended with 50 of 200 filled. A cancelled order may be part-filled; what matters is that it
  // is over, and with its last piece gone the record becomes 7.
  fills.push_back(Done("C2", "600000", 1, 200, 50, 100000, '2'));
  fakes.SetTradeRows(6, 110306, fills.data(), 2, sizeof fills[0]);
  KrEtfFeedPass(1);
  KrEtfFeedPass(2);
  p.RefreshRevocEntrust();
  p.RefreshBusiness();
  ASSERT_EQ(0, p.SettlePieces());
  EXPECT_EQ(7, a.rec.nState);

  // The 20-second time-out of an unanswered cancel, measured from its send.
  SetClock(9, 30, 35, 122);
  ASSERT_EQ(0, p.ExpireCancels());
  EXPECT_EQ(5, b.rec.nState);
  SetClock(9, 30, 35, 123);
  ASSERT_EQ(0, p.ExpireCancels());
  EXPECT_EQ(3, b.rec.nState);

  // Cancel and resend: a cancelled record and a working one, with the new price setting.
  const __KR_ETFTradeType resend = {13, 2, 0};
  std::vector<CKRStockAnsFun0304> again = {Working("C5", "600000", 50), Working("C6", "600036", 60)};
  ASSERT_EQ(0, p.CancelEntrust(wnd, WM_USER + 4, &resend, again.data(), 2, 1, 0));
  // The first record was already cancelled and goes straight to 11. The second one is at work and
  // has to be cancelled first, so it waits in 9.
  EXPECT_EQ(11, a.rec.nState);
  EXPECT_EQ(9, b.rec.nState);
  EXPECT_EQ(13, b.rec.tradeType.nPriceType);
  // Window, message and price setting are stored with the record, because the resend happens in a
  // later cycle, when the call that asked for it has long returned.
  EXPECT_EQ(0x66, b.rec.hWnd);
  EXPECT_EQ(WM_USER + 4, b.rec.nMsg);
  EXPECT_NE(std::string::npos, Log(p).find("价格类型是"));

  // A refused send returns every record named to work, its pieces cleared.
  fakes.FailNext(KR_FAKE_TRADE_SEND);
  ASSERT_EQ(0, p.CancelEntrust(wnd, 0, nullptr, again.data(), 2, 0, 0));
  // The failed send puts even the record that was ready for the resend back to 3. It is not left
  // in a state that waits for an answer.
  EXPECT_EQ(3, a.rec.nState);
  EXPECT_EQ(3, b.rec.nState);
  EXPECT_EQ(0, b.rec.nPiecesExpected);
  EXPECT_NE(std::string::npos, Log(p).find("批量撤单指令发送失败！"));

  // Dropping the plan records: resend states fall back first, and nothing is left.
  b.rec.nState = 9;
  // The last argument asks for the plan records to be dropped. They all go, not just the one named
  // in the call.
  ASSERT_EQ(0, p.CancelEntrust(wnd, 0, nullptr, again.data() + 1, 1, 0, 1));
  EXPECT_TRUE(p.m_plans.empty());
}

TEST_F(EtfTradeTest, UnfinishedCancelsRefuseTwiceOrTooEarlyAndResendWhatCannotBeCancelled) {
  CKRETFPosManage p(1);
  p.m_info.nKind = 0;
  EtfInfo e("510050", "510051", 2, 1000, 0, {{"600000", '1'}});
  Ready(p, e, 1, {2});
  p.m_info.nStage = 1;
  p.m_plans = {StatePlan("600000", 1, 3000000, 3), StatePlan("600036", 1, 300, 5), StatePlan("601318", 1, 300, 3),
               StatePlan("601988", 1, 300, 1)};
  // The cancellable rows are put in directly, as RefreshRevocEntrust would have left them. Three
  // of them are the pieces of one split order.
  p.m_revoc = {Working("C1", "600000", 1000000), Working("C2", "600000", 1000000), Working("C3", "600000", 1000000),
               Working("C4", "600036", 300)};
  std::vector<__KR_ETFUnfinish> rows(5, Zero<__KR_ETFUnfinish>());
  const char* codes[5] = {"600000", "600036", "601318", "601988", "000002"};
  // An unfinished row names a code and no contract. The orders to cancel have to be looked up
  // among the cancellable rows by this code.
  for (int i = 0; i < 5; ++i) KrEtfCopyText(rows[i].szCode, 24, codes[i]);
  EXPECT_EQ(-1, p.CancelUnfinishEntrust(nullptr, 0, nullptr, nullptr, 1, 0));
  const __KR_ETFTradeType resend = {3, 0, 0};
  ASSERT_EQ(0, p.CancelUnfinishEntrust(nullptr, 0, &resend, rows.data(), 5, 1));
  const auto sent = fakes.TradeRequests();
  ASSERT_EQ(1u, sent.size());
  const auto cancels = RowsOf<CKRStockReqFun0201>(sent[0].body);
  ASSERT_EQ(3u, cancels.size());  // the split order's three pieces
  for (const auto& c : cancels) EXPECT_STREQ("600000", c.szSecCode);
  EXPECT_EQ(9, p.m_plans[0].rec.nState);
  // One row of the host led to three cancels, and the record waits for three answers before the
  // code is sent again.
  EXPECT_EQ(3, p.m_plans[0].rec.nPiecesExpected);
  EXPECT_EQ(1, p.FindSentPack(p.m_plans[0].rec.llPackID, nullptr, nullptr, nullptr));
  EXPECT_EQ(9, p.m_plans[1].rec.nState);   // its cancel is under way: marked for resend, not sent again
  EXPECT_EQ(11, p.m_plans[2].rec.nState);  // nothing to cancel, unfilled: straight to the resend
  EXPECT_EQ(1, p.m_plans[3].rec.nState);
  const std::string log = Log(p);
  for (const char* t :
       {"该证券的撤单指令已发，不重复发送，代码是600036", "未找到该证券的可撤单，不发送撤单指令，代码是601318",
        "下单指令尚未确认，不发送撤单指令，代码是601988", "在篮子已交易中找不到该证券，代码是000002",
        "完成撤单重下，共撤单3笔"})
    EXPECT_NE(std::string::npos, log.find(t)) << t;
}

TEST_F(EtfTradeTest, ResendSendsWhatIsLeftAtEachRecordsOwnPriceAndSkipsWhatCannotTrade) {
  CKRETFPosManage p(1);
  p.m_info.nKind = 0;
  EtfInfo e("510050", "510051", 2, 1000, 0, {{"600000", '1'}});
  Ready(p, e, 1, {2});
  p.m_info.nStage = 1;
  std::vector<CKRStockAnsFun0302> hold = Holdings("600036", 1000);
  hold[0].llSellable = 1000;
  p.SetHold(hold.data(), 1);
  // All five records wait for their resend. Among them are a code that is suspended, one at its
  // limit up, one to sell and one that is partly filled, so that each rule is met once.
  p.m_plans = {StatePlan("600000", 1, 2500000, 11), StatePlan("600029", 1, 300, 11), StatePlan("600036", 2, 150, 11),
               StatePlan("601318", 1, 300, 11), StatePlan("601988", 1, 250, 11)};
  p.m_plans[4].rec.llFilledQty = 100;  // 150 left, bought as 200
  // The records may come from different calls with different windows, but one request has one
  // head. The first record that is sent gives its window and message.
  p.m_plans[0].rec.hWnd = 0x11;
  p.m_plans[0].rec.nMsg = WM_USER + 11;
  p.m_plans[2].rec.hWnd = 0x22;
  for (KrEtfPlan& plan : p.m_plans) plan.rec.tradeType = {3, 0, 0};
  p.m_plans[2].rec.tradeType = {14, 0, 0};  // the best bid for the sell
  ASSERT_EQ(0, p.ReEntrust());
  auto sent = fakes.TradeRequests();
  ASSERT_EQ(1u, sent.size());
  const __KR_ReqHead_Normal head = HeadOf(sent[0]);
  EXPECT_EQ(0x11, head.nWnd);  // the first record's window
  EXPECT_EQ(WM_USER + 11, head.nAnsMsg);
  const auto rows = RowsOf<CKRStockReqFun0200>(sent[0].body);
  ASSERT_EQ(5u, rows.size());
  const char* codes[5] = {"600000", "600000", "600000", "600036", "601988"};
  // 2,500,000 are split again into three pieces. The sale of 150 is not rounded, while the
  // purchase of 250 - 100 = 150 goes out as 200.
  const int64_t qty[5] = {1000000, 1000000, 500000, 150, 200};
  const int64_t price[5] = {100000, 100000, 100000, 200000, 30000};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(codes[i], rows[i].szSecCode) << i;
    EXPECT_EQ(qty[i], rows[i].llQuantity) << i;
    EXPECT_EQ(price[i], rows[i].llPrice) << i;
    EXPECT_EQ('3', rows[i].szBatchNo[16]);
  }
  EXPECT_EQ(1, p.m_plans[0].rec.nState);
  EXPECT_EQ(3, p.m_plans[0].rec.nPiecesExpected);
  EXPECT_EQ(2500000, p.m_plans[0].rec.llOrderQty);
  EXPECT_EQ(1, p.FindSentPack(p.m_plans[0].rec.llPackID, nullptr, nullptr, nullptr));
  EXPECT_EQ(11, p.m_plans[1].rec.nState);  // suspended
  EXPECT_EQ(11, p.m_plans[3].rec.nState);  // at its limit up
  // What was filled before the cancel stays in the record, so the progress does not fall back when
  // the rest is sent again.
  EXPECT_EQ(100, p.m_plans[4].rec.llFilledQty);
  std::string log = Log(p);
  for (const char* t :
       {"开始重下委托", "已停牌不委托，代码是600029", "已涨停不委托，代码是601318", "完成重下委托，共下单5笔"})
    EXPECT_NE(std::string::npos, log.find(t)) << t;

  // A pass in which everything is skipped sends and writes nothing; the limit flag lets 601318 go.
  ASSERT_EQ(0, p.ReEntrust());
  EXPECT_EQ(1u, fakes.TradeRequests().size());
  EXPECT_EQ(log, Log(p));
  // The flag allows orders at the price limit, so 601318 goes out now. 600029 is suspended, and
  // the flag does not help it.
  p.m_info.nUpDown = 1;
  ASSERT_EQ(0, p.ReEntrust());
  sent = fakes.TradeRequests();
  ASSERT_EQ(2u, sent.size());
  EXPECT_STREQ("601318", RowsOf<CKRStockReqFun0200>(sent[1].body)[0].szSecCode);
  EXPECT_EQ(1, p.m_plans[3].rec.nState);
}
// ---- end to end: premium and discount arbitrage through the family's calls, answers, feeds and cycles ----

class EtfRunTest : public EtfTradeTest {
 protected:
  CKRETFFamily& arb = CKRETFFamily::Arbitrage();
  CKRETFPosBase* pos = nullptr;
  int64_t id = 0;
  // The three lists are what the fake server would report. The test edits them as a real day would
  // go on and calls Feed to pass them on.
  std::vector<CKRStockAnsFun0304> working;
  std::vector<CKRStockAnsFun0306> fills;
  std::vector<CKRStockAnsFun0302> holdings;
  HWND note = nullptr;

  void TearDown() override {
    // The family is told to forget the window before it is destroyed, and both happen before the
    // base class ends the families.
    arb.SetMainHwnd(nullptr, 0);
    if (note) DestroyWindow(note);
    EtfTradeTest::TearDown();
  }
  // A position of the kind, its worker stopped so that the test runs its cycles; answers applied by hand.
  void Open(int kind) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = NoteProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "EtfRunNoteWnd";
    // Registering the class again in a later test fails because the name is taken. That does no
    // harm, since the class from the first time is still there.
    RegisterClassA(&wc);
    note = CreateWindowExA(0, "EtfRunNoteWnd", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, note);
    g_notes.clear();
    ASSERT_EQ(0, arb.Init(dir.c_str()));
    ASSERT_EQ(0, arb.StopAnswerThread());
    arb.SetMainHwnd(note, WM_USER + 77);
    const std::vector<char> h = HolderRows({1, 2});
    ASSERT_EQ(0, arb.SetLoginAccInfo(6, acc.data(), h.data(), 2));
    ASSERT_EQ(0, arb.SetMarketServerID(9));
    __KR_ETFPosInfo* info = nullptr;
    ASSERT_EQ(0, arb.Create(kind, info));
    id = info->llPosID;
    delete info;
    EtfInfo e("510050", "510051", 2, 1000, 0, {{"600000", '1'}, {"600036", '1'}});
    ASSERT_EQ(0, arb.SetAccount(id, acc.data()));
    ASSERT_EQ(0, arb.SetETFInfo(id, e.rec.data(), e.rows.data(), "50ETF"));
    ASSERT_EQ(0, arb.SetETFTradeType(id, &p3));
    arb.WithPosition(id, [&](CKRETFPosBase& p) {
      // The worker is stopped at the very end, after the setters, and the pointer is kept for
      // calling cycles and reading members without locks.
      p.StopPositionThread();
      pos = &p;
      return 0;
    });
  }
  // Gives the server its three lists and then runs the three feeds once. A RunCycle afterwards
  // takes the rows into the position.
  void Feed() {
    fakes.SetTradeRows(6, 110302, holdings.data(), static_cast<int>(holdings.size()), sizeof(CKRStockAnsFun0302));
    fakes.SetTradeRows(6, 110304, working.data(), static_cast<int>(working.size()), sizeof(CKRStockAnsFun0304));
    fakes.SetTradeRows(6, 110306, fills.data(), static_cast<int>(fills.size()), sizeof(CKRStockAnsFun0306));
    for (int i = 0; i < 3; ++i) KrEtfFeedPass(i);
  }
  void Answer(int64_t pack, std::vector<CKRStockAnsFun0200> rows) {
    ASSERT_EQ(0, arb.QueueAnswer(pack, 110200, rows.data(), static_cast<int>(rows.size()), sizeof rows[0]));
    // Exactly one answer has to be applied, so the queue must be empty before. Each answer batch
    // is handed on as soon as it is queued.
    ASSERT_EQ(1, arb.DispatchAnswers());
  }
  void Holding(const char* code, int64_t qty) {
    holdings.push_back(Holdings(code, qty)[0]);
    holdings.back().llSellable = qty;
  }
};

TEST_F(EtfRunTest, PremiumArbitrageBuysTheBasketCreatesAndSellsTheEtf) {
  Open(0);
  ASSERT_EQ(0, arb.Buy(id, nullptr, WM_USER + 9, -1));
  ASSERT_EQ(1, pos->m_info.nStage);
  const int64_t pack1 = pos->m_plans[0].rec.llPackID;
  Answer(pack1, {OrderAns("600000", "C1", 1, 100), OrderAns("600036", "C2", 1, 200)});
  working = {Working("C1", "600000", 100), Working("C2", "600036", 200)};
  Feed();
  pos->RunCycle();
  // State 3 after a single cycle: the answers had arrived, and both orders are listed as
  // cancellable, so their pieces settle at once.
  EXPECT_EQ(3, pos->m_plans[0].rec.nState);  // answered, working
  EXPECT_EQ(0, pos->m_info.nProgress);
  ASSERT_EQ(2u, pos->m_unfinish.size());
  EXPECT_EQ(0, pos->m_unfinish[0].nIdle);
  working.clear();
  fills = {Done("C1", "600000", 1, 100, 100, 100000), Done("C2", "600036", 1, 200, 200, 200000)};
  Feed();
  pos->RunCycle();
  ASSERT_EQ(10000, pos->m_info.nProgress);
  // A finished first leg does not move the stage. The position waits at 1 with full progress until
  // the host asks for the creation.
  EXPECT_EQ(1, pos->m_info.nStage);

  ASSERT_EQ(0, arb.Exchange(id, nullptr, WM_USER + 9, -1));
  ASSERT_EQ(3, pos->m_info.nStage);
  Answer(pos->m_exchange.llPackID, {OrderAns("510051", "C3", 3, 1000)});
  pos->RunCycle();
  // An accepted request is not a finished creation. The stage is 3 from the moment of sending, and
  // only the fill brings the progress to 10000.
  EXPECT_EQ(3, pos->m_info.nStage);  // answered, not yet filled
  EXPECT_EQ(0, pos->m_info.nProgress);
  fills.push_back(Done("C3", "510051", 3, 1000, 1000, 10000));
  Feed();
  pos->RunCycle();
  EXPECT_EQ(10000, pos->m_info.nProgress);
  EXPECT_EQ(3, pos->m_info.nStage);
  // The finished exchange empties its record, so the next cycle does not report it again, and the
  // summary is switched on now that both sides have values.
  EXPECT_EQ(0, pos->m_exchange.szExCode[0]);
  EXPECT_EQ(1, pos->m_nSumFlag);
  ASSERT_TRUE(PumpUntil([] { return !g_notes.empty(); }, 3000));
  EXPECT_EQ("申购成功！\r\n代码:510050\r\n单位:1\r\n", g_notes[0]);

  // The sale is limited by the holding, so the created shares have to reach the position before
  // Sell is called.
  Holding("510050", 1000);
  Feed();
  ASSERT_EQ(0, arb.Sell(id, nullptr, WM_USER + 9, -1));
  ASSERT_EQ(5, pos->m_info.nStage);
  const auto etf = RowsOf<CKRStockReqFun0200>(fakes.TradeRequests().back().body);
  ASSERT_EQ(1u, etf.size());
  EXPECT_EQ(2, etf[0].nTradeType);
  EXPECT_EQ(1000, etf[0].llQuantity);
  Answer(pos->m_plans[0].rec.llPackID, {OrderAns("510050", "C4", 2, 1000)});
  fills.push_back(Done("C4", "510050", 2, 1000, 1000, 121000));
  Feed();
  pos->RunCycle();
  // The last leg does complete the position, unlike the first one: full progress at stage 5 leads
  // to 7 in the same cycle.
  EXPECT_EQ(7, pos->m_info.nStage);
  EXPECT_EQ(20261214, pos->m_info.nDoneDate);
  // Bought: 1,000 + 4,000 for the stocks and 3,000 of cash substitution; sold: 12,100.
  EXPECT_EQ(80000, pos->m_info.llBuyValue);
  EXPECT_EQ(121000, pos->m_info.llSellValue);
  EXPECT_DOUBLE_EQ(4100.0, pos->m_info.dProfit);
  EXPECT_EQ(0, pos->m_nSumFlag);
  EXPECT_TRUE(pos->m_unfinish.empty());
  const std::string log = Log(*pos);
  for (const char* t : {"完成买入篮子，共下单2笔", "ETF申购指令已发", "申购成功！，代码是510050，单位是1",
                        "完成卖出ETF，共下单1笔", "证券卖出成功，合同号是C4"})
    EXPECT_NE(std::string::npos, log.find(t)) << t;
}

TEST_F(EtfRunTest, DiscountArbitrageBuysTheEtfRedeemsAndSellsTheBasket) {
  Open(1);
  ASSERT_EQ(0, arb.Buy(id, nullptr, WM_USER + 9, -1));
  // The same Buy call leads to stage 2 here, as a discount position begins with the purchase of
  // the ETF.
  ASSERT_EQ(2, pos->m_info.nStage);
  Answer(pos->m_plans[0].rec.llPackID, {OrderAns("510050", "C1", 1, 1000)});
  fills = {Done("C1", "510050", 1, 1000, 1000, 120000)};
  Feed();
  pos->RunCycle();
  ASSERT_EQ(10000, pos->m_info.nProgress);

  ASSERT_EQ(0, arb.Exchange(id, nullptr, WM_USER + 9, -1));
  ASSERT_EQ(4, pos->m_info.nStage);
  EXPECT_EQ(4, RowsOf<CKRStockReqFun0200>(fakes.TradeRequests().back().body)[0].nTradeType);
  Answer(pos->m_exchange.llPackID, {OrderAns("510051", "C2", 4, 1000)});
  // The redemption's fill comes under the ETF code: it completes all the same.
  fills.push_back(Done("C2", "510050", 4, 1000, 1000, 10000));
  Feed();
  pos->RunCycle();
  // The answer was recorded under both codes of the fund, so the fill under 510050 is recognised
  // although the request named 510051.
  ASSERT_EQ(10000, pos->m_info.nProgress);
  EXPECT_EQ(4, pos->m_info.nStage);
  ASSERT_TRUE(PumpUntil([] { return !g_notes.empty(); }, 3000));
  EXPECT_EQ("赎回成功！\r\n代码:510050\r\n单位:1\r\n", g_notes[0]);

  Holding("600000", 100);
  Holding("600036", 200);
  // The redeemed stocks are now held and sellable. Without this the basket sale would find nothing
  // to order.
  Feed();
  ASSERT_EQ(0, arb.Sell(id, nullptr, WM_USER + 9, -1));
  ASSERT_EQ(6, pos->m_info.nStage);
  const auto basket = RowsOf<CKRStockReqFun0200>(fakes.TradeRequests().back().body);
  ASSERT_EQ(2u, basket.size());
  EXPECT_EQ(2, basket[0].nTradeType);
  EXPECT_EQ(100, basket[0].llQuantity);
  EXPECT_EQ(200, basket[1].llQuantity);
  Answer(pos->m_plans[0].rec.llPackID, {OrderAns("600000", "C3", 2, 100), OrderAns("600036", "C4", 2, 200)});
  fills.push_back(Done("C3", "600000", 2, 100, 100, 100000));
  Feed();
  pos->RunCycle();
  EXPECT_EQ(6, pos->m_info.nStage);
  // The value sold is 100 x 10 = 1,000 out of 1,000 + 4,000, which gives 2000 of 10000, although a
  // third of the shares is gone.
  EXPECT_EQ(2000, pos->m_info.nProgress);  // 1,000 of 5,000 by value
  fills.push_back(Done("C4", "600036", 2, 200, 200, 200000));
  Feed();
  pos->RunCycle();
  EXPECT_EQ(7, pos->m_info.nStage);
  // Bought the ETF for 12,000; the basket sold for 5,000 and 3,000 of cash substitution.
  EXPECT_EQ(120000, pos->m_info.llBuyValue);
  EXPECT_EQ(80000, pos->m_info.llSellValue);
  // The basket brought 5,000 and 3,000 of cash against 12,000 for the ETF. A loss is reported as a
  // negative profit and does not keep the position from completing.
  EXPECT_DOUBLE_EQ(-4000.0, pos->m_info.dProfit);
}
// ---- the work of one cycle at scale ---------------------------------------------------------------------

TEST_F(EtfTradeTest, SixtyPositionsOfThreeHundredConstituentsCycleOverAGrowingFiftyThousandRowFillStore) {
  const int positions = 60, constituents = 300, storeRows = 50000, growth = 100, passes = 5;
  std::vector<std::string> codes;
  std::vector<std::pair<const char*, char>> basket;
  for (int k = 0; k < constituents; ++k) {
    char c[8];
    std::snprintf(c, sizeof c, "6%05d", k);
    codes.push_back(c);
  }
  // The pointers are taken in a second loop, after the vector has its final size. While it still
  // grows the strings may move, and pointers to their characters would be left hanging.
  for (const std::string& c : codes) basket.emplace_back(c.c_str(), '1');
  EtfInfo e("510050", "510051", 2, 1000, 0, basket);
  quotes.clear();
  for (const std::string& c : codes) quotes.push_back(Quote(c.c_str(), 100000, 100000, 100100, 100000, 100000, 100000));
  quotes.push_back(Quote("510050", 120000, 120000, 120100, 5000, 120000, 5000));
  SetQuotes();
  const std::vector<char> h = HolderRows({1, 2});
  ASSERT_EQ(0, AddLoginAccount(acc.data(), 6, h.data(), 2));

  std::vector<std::unique_ptr<CKRETFPosManage>> pos;
  std::vector<CKRStockAnsFun0306> store;
  for (int i = 0; i < positions; ++i) {
    pos.emplace_back(new CKRETFPosManage(1));
    CKRETFPosManage& p = *pos.back();
    p.m_info.nKind = 0;
    Ready(p, e, 1, {2});
    p.m_info.nStage = 1;
    for (int k = 0; k < constituents; ++k) {
      char contract[24];
      std::snprintf(contract, sizeof contract, "P%d-%d", i, k);
      // Each order is for 100 x (k + 1) shares and its first fill brings half of that. The second
      // half comes in the timed passes, so progress has something to compute.
      p.m_plans.push_back(StatePlan(codes[k].c_str(), 1, 100 * (k + 1), 3));
      p.m_sent.push_back(SentOrder(contract, codes[k].c_str()));
      store.push_back(Done(contract, codes[k].c_str(), 1, 100 * (k + 1), 50 * (k + 1), 100000));
    }
    // The orders were added by hand in the order of the codes. They are brought into the library's
    // own order, which goes by the order and not by the code.
    KrEtfSortSentOrders(p.m_sent.data(), 0, constituents - 1);
  }
  // 60 x 300 = 18,000 rows belong to the positions. The other 32,000 have contracts nobody here
  // sent and must be examined and left out.
  while (static_cast<int>(store.size()) < storeRows) {
    char contract[24];
    std::snprintf(contract, sizeof contract, "X%d", static_cast<int>(store.size()));
    store.push_back(Done(contract, "600000", 1, 100, 100, 100000));  // another client's fills
  }
  auto publish = [&] {
    fakes.SetTradeRows(6, 110306, store.data(), static_cast<int>(store.size()), sizeof store[0]);
    ASSERT_EQ(1, KrEtfFeedPass(2));
  };
  publish();
  // Kept out of the measurement, because it does work that later cycles do not repeat.
  for (auto& p : pos) p->RunCycle();  // the first pass examines the whole store and saves each file
  for (auto& p : pos) ASSERT_EQ(constituents, p->BusinessCount());

  LARGE_INTEGER f, t0, t1;
  QueryPerformanceFrequency(&f);
  double cycles = 0;
  for (int pass = 0; pass < passes; ++pass) {
    for (int k = 0; k < growth; ++k) {  // each pass brings the second fill of one order of every position
      // The first 60 rows of a pass go to the 60 positions in turn, and the other 40 to the next
      // order of the first 40. With five passes the orders 0 to 9 are reached, none of them twice.
      const int i = k % positions, c = pass * 2 + k / positions;
      char contract[24];
      std::snprintf(contract, sizeof contract, "P%d-%d", i, c);
      store.push_back(Done(contract, codes[c].c_str(), 1, 100 * (c + 1), 50 * (c + 1), 100000));
    }
    publish();
    // The clock runs around the cycles only. Building the rows and the feed pass are outside of
    // it.
    QueryPerformanceCounter(&t0);
    for (auto& p : pos) p->RunCycle();
    QueryPerformanceCounter(&t1);
    cycles += static_cast<double>(t1.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart;
  }
  // Every new fill reached its position once; the first orders are complete now.
  int collected = 0;
  for (auto& p : pos) collected += p->BusinessCount();
  // 18,000 first fills and 5 x 100 new ones make 18,500. A fill lost or collected twice would
  // change the sum.
  EXPECT_EQ(positions * constituents + passes * growth, collected);
  EXPECT_EQ(pos[0]->m_plans[0].rec.llOrderQty, pos[0]->m_plans[0].rec.llFilledQty);
  const KrEtfRowsPtr snap = KrEtfGetStoreRows(KR_ETFSTORE_BUSINESS, "A1");
  QueryPerformanceCounter(&t0);
  std::vector<char> copy(snap->rows.get(),
                         snap->rows.get() + static_cast<size_t>(snap->count) * sizeof(CKRStockAnsFun0306));
  QueryPerformanceCounter(&t1);
  std::printf(
      "[figures] one cycle of %d positions x %d constituents over a %d-row fill store (+%d rows a pass, pauses "
      "excluded): %.1f ms, %.2f ms per position-cycle; one bare copy of the fill store: %.1f ms\n",
      positions, constituents, snap->count, growth, cycles / passes, cycles / passes / positions,
      static_cast<double>(t1.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart);
  EXPECT_EQ(static_cast<size_t>(snap->count) * sizeof(CKRStockAnsFun0306), copy.size());
}
// ---- a setter that runs while the valuation works --------------------------------------------------------

decltype(KR_EngineCalls::RADorivuGetMaintianData) g_realRows = nullptr;
// Runs in the middle of a valuation, once. It is empty at other times, and then the function below
// only passes the call on.
std::function<void()> g_meanwhile;
// Stands in for the kit's function that delivers quotes. Calling the setter from here puts it at a
// fixed point between the start and the end of a valuation, without a second thread and without
// depending on timing.
int RowsWithASetterMeanwhile(int handle, int kind, char*& rows, int& count, int bufferBytes, char* codes, int codeCount,
                             KR_ENUM_TICKDATA tick) {
  const int r = g_realRows(handle, kind, rows, count, bufferBytes, codes, codeCount, tick);
  if (g_meanwhile) {
    // The action is taken out before it is called. The setter values the basket itself and so
    // comes through this function again; with the action still in place it would call itself
    // without end.
    std::function<void()> once;
    once.swap(g_meanwhile);
    once();  // the setter's own revaluation runs to its end here
  }
  return r;
}

TEST_F(EtfValuationTest, ASetterThatRunsWhileTheBasketIsValuedKeepsItsChange) {
  KrEtfSetQuoteServer(9);
  CKRETFPosManage p(1);
  p.m_info.nKind = 0;
  EtfInfo e = Basket();
  ASSERT_EQ(0, p.SetETFInfo(e.rec.data(), e.rows.data(), "50ETF"));
  ASSERT_EQ(0, p.RecalcBasket(0));
  // The value for one unit, measured before the quote function is replaced, is what the later
  // result is compared with.
  const double oneUnit = p.m_tradeInfo.dBasketValue;
  ASSERT_GT(oneUnit, 0);
  g_realRows = KR_Kit().RADorivuGetMaintianData;
  KR_Kit().RADorivuGetMaintianData = RowsWithASetterMeanwhile;
  g_meanwhile = [&] { p.SetUnit(3); };
  ASSERT_EQ(0, p.RecalcBasket(0));  // valued for one unit; the setter made it three meanwhile
  KR_Kit().RADorivuGetMaintianData = g_realRows;
  EXPECT_EQ(3, p.m_info.nUnits);
  // The outer valuation began with one unit and ended after the setter's. Had it written its
  // figures, the value would be back at one unit while the position says three.
  EXPECT_DOUBLE_EQ(3 * oneUnit, p.m_tradeInfo.dBasketValue);
  const int64_t buyThree = p.m_tradeInfo.llBasketBuy;
  ASSERT_EQ(0, p.RecalcBasket(0));
  // A further undisturbed pass gives the same buying price, so the figures kept from the setter's
  // valuation were complete and not a mixture of the two.
  EXPECT_EQ(buyThree, p.m_tradeInfo.llBasketBuy);
}
// The same premium run with every thread of the library at work: the position's worker, the answer
// thread and the feeds; the test only calls the exports, answers and changes the fake's rows.
TEST_F(EtfRunTest, PremiumArbitrageRunsOnTheLibrarysOwnThreads) {
  Open(0);
  // Open had stopped both threads for the tests that work by hand. They are started again here,
  // and from now on members may be read only through exports or under their locks.
  ASSERT_EQ(0, arb.StartAnswerThread());
  arb.WithPosition(id, [](CKRETFPosBase& p) { return p.StartPositionThread(); });
  auto info = [&] {
    __KR_ETFPosInfo i = Zero<__KR_ETFPosInfo>();
    arb.GetPosInfo(id, &i);
    return i;
  };
  auto answer = [&](int64_t pack, std::vector<CKRStockAnsFun0200> rows) {
    ASSERT_EQ(0, arb.QueueAnswer(pack, 110200, rows.data(), static_cast<int>(rows.size()), sizeof rows[0]));
  };
  auto rows = [&](int fun, const void* r, size_t n, int size) {
    fakes.SetTradeRows(6, fun, r, static_cast<int>(n), size);
  };
  ASSERT_EQ(0, arb.Buy(id, nullptr, WM_USER + 9, -1));
  int64_t pack = 0;
  arb.WithPosition(id, [&](CKRETFPosBase& p) {
    // The worker may be changing the plans at this moment, so the pack id is copied under the plan
    // lock and used after it has been released.
    CKRCriticalLock lock(p.m_locks[KR_ETFLOCK_PLAN]);
    pack = p.m_plans[0].rec.llPackID;
    return 0;
  });
  answer(pack, {OrderAns("600000", "C1", 1, 100), OrderAns("600036", "C2", 1, 200)});
  fills = {Done("C1", "600000", 1, 100, 100, 100000), Done("C2", "600036", 1, 200, 200, 200000)};
  rows(110306, fills.data(), fills.size(), sizeof fills[0]);
  // Several threads in turn have to do their part: the answer is applied, the feed fetches the
  // fills and the worker counts them. The limit is generous because each of them pauses between
  // its rounds.
  ASSERT_TRUE(PumpUntil([&] { return info().nProgress == 10000; }, 15000));

  ASSERT_EQ(0, arb.Exchange(id, nullptr, WM_USER + 9, -1));
  int64_t exPack = 0;
  arb.WithPosition(id, [&](CKRETFPosBase& p) {
    exPack = p.m_exchange.llPackID;
    return 0;
  });
  answer(exPack, {OrderAns("510051", "C3", 3, 1000)});
  fills.push_back(Done("C3", "510051", 3, 1000, 1000, 10000));
  rows(110306, fills.data(), fills.size(), sizeof fills[0]);
  // The notice is the sign that the creation is through. It is posted when the exchange has been
  // found finished, so the progress can be checked right after it.
  ASSERT_TRUE(PumpUntil([] { return !g_notes.empty(); }, 15000));
  EXPECT_EQ(10000, info().nProgress);

  Holding("510050", 1000);
  rows(110302, holdings.data(), holdings.size(), sizeof holdings[0]);
  // Waits until the new holding has reached the position. A Sell before that would find no shares
  // to sell.
  ASSERT_TRUE(PumpUntil([&] { return HeldQty(arb, id) == 1000; }, 15000));
  ASSERT_EQ(0, arb.Sell(id, nullptr, WM_USER + 9, -1));
  ASSERT_EQ(5, info().nStage);
  arb.WithPosition(id, [&](CKRETFPosBase& p) {
    CKRCriticalLock lock(p.m_locks[KR_ETFLOCK_PLAN]);
    pack = p.m_plans[0].rec.llPackID;
    return 0;
  });
  answer(pack, {OrderAns("510050", "C4", 2, 1000)});
  fills.push_back(Done("C4", "510050", 2, 1000, 1000, 121000));
  rows(110306, fills.data(), fills.size(), sizeof fills[0]);
  ASSERT_TRUE(PumpUntil([&] { return info().nStage == 7; }, 15000));
  EXPECT_DOUBLE_EQ(4100.0, info().dProfit);
}
TEST_F(EtfTradeTest, SelfHelpLegsTakeTheirSideAsKindAndStartTheTradeSummary) {
  EtfInfo e("510050", "510051", 2, 1000, 0, {{"600000", '1'}, {"600036", '1'}});
  // For the self-help position the side chosen with the first call becomes its kind. The stage is
  // 8 plus the step: the basket is bought at 9 and sold at 14, the ETF sold at 13 and bought at
  // 10.
  struct Case {
    int etf, side, stage, legDate1;
  } cases[] = {{0, 0, 9, 1}, {0, 1, 14, 0}, {1, 0, 13, 0}, {1, 1, 10, 1}};
  for (const Case& c : cases) {
    CKRETFSP1Manage p(1);
    p.m_info.nStage = 8;
    Ready(p, e, 1);
    std::vector<CKRStockAnsFun0302> hold = Holdings("600000", 100);
    hold.push_back(Holdings("600036", 200)[0]);
    hold.push_back(Holdings("510050", 1000)[0]);
    // All of the stock is made sellable, so that both selling cases have something to order and
    // the four cases differ in their leg only.
    for (auto& h : hold) h.llSellable = h.llHolding;
    p.SetHold(hold.data(), 3);
    ASSERT_EQ(0, c.etf ? p.SendETFEntrust(nullptr, 0, c.side) : p.SendBasketEntrust(nullptr, 0, c.side));
    EXPECT_EQ(c.stage, p.m_info.nStage) << c.etf << "/" << c.side;
    EXPECT_EQ(c.side, p.m_info.nKind);
    EXPECT_EQ(1, p.m_nSumFlag);
    // Purchases are stamped as the first leg and sales as the second, even if the sale is the
    // first thing this position does. The other date stays 0.
    EXPECT_EQ(c.legDate1 ? 20261214 : 0, p.m_info.nLeg1Date);
    EXPECT_EQ(c.legDate1 ? 0 : 20261214, p.m_info.nLeg2Date);
    EXPECT_EQ(-1, p.SendBasketEntrust(nullptr, 0, c.side));  // one leg at a time
  }
}
}  // namespace
