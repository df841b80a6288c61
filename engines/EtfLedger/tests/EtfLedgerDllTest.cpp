// The EtfLedger DLL as a host loads it: its exports by name, and one position of each family made,
// changed, saved by Exit and found again by the next Init, through the exports alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "KrEtfLedger.h"

namespace {

// Both tests follow one path: look exports up by name in the loaded module, initialise the two
// families on one temp folder named after the process, create a position in each and check the
// codes that come back. The ids read from the info block tie the steps together, because later
// calls, even those after a new Init, find a position by its id. DeleteAll comes before the last
// Exit, so no saved position is left for a later Init. Result codes belong to the single export:
// the same negative number has other meanings elsewhere.
TEST(EtfLedgerDll, ExportsByNameAndAPositionOfEachFamilyAcrossExitAndInit) {
  // GetModuleHandleA finds a module that is already in the process and takes no reference on it,
  // so there is nothing to free and the DLL must have been loaded before the test starts.
  HMODULE dll = GetModuleHandleA("EtfLedger.dll");
  ASSERT_NE(nullptr, dll);
  const char* names[] = {"KR_ETFBASEPOS_Init",
                         "KR_ETFBASESP1_Init",
                         "KR_ETFBASEPOS_SetMarketServerID",
                         "KR_ETFBASEPOS_Create",
                         "KR_ETFBASESP1_Create",
                         "KR_ETFBASESP1_GetTradeLogByPrjID",
                         "KR_ETFBASEPOS_SetUpDownFlagByPrjID",
                         "KR_ETFBASESP1_SetEntrust"};
  for (const char* n : names) EXPECT_NE(nullptr, GetProcAddress(dll, n)) << n;
  EXPECT_EQ(nullptr, GetProcAddress(dll, "KR_ETFBASESP1_SetMarketServerID"));

  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  // GetTempPathA returns a path that ends in a backslash, so the folder name can be appended
  // directly. The process id keeps two runs at the same time out of each other's files.
  const std::string dir = std::string(base) + "etf_dll_" + std::to_string(GetCurrentProcessId());
  ASSERT_EQ(-1, KR_ETFBASEPOS_Init(nullptr));
  ASSERT_EQ(0, KR_ETFBASEPOS_Init(const_cast<char*>(dir.c_str())));
  ASSERT_EQ(0, KR_ETFBASESP1_Init(const_cast<char*>(dir.c_str())));
  __KR_ETFPosInfo* info = nullptr;
  ASSERT_EQ(0, KR_ETFBASEPOS_Create(1, info));
  // The next Create is handed the same variable, so this id has to be copied out first. The info
  // block belongs to the caller, who deletes it once after both calls.
  const __int64 idA = info->llPosID;
  ASSERT_EQ(0, KR_ETFBASESP1_Create(info));
  const __int64 idS = info->llPosID;
  delete info;
  EXPECT_EQ(0, KR_ETFBASEPOS_SetUnitByPrjID(idA, 4));
  EXPECT_EQ(-2, KR_ETFBASEPOS_SetUnitByPrjID(idS, 4));  // another family's id
  EXPECT_EQ(0, KR_ETFBASESP1_SetUnitByPrjID(idS, 6, 0));
  EXPECT_EQ(0, KR_ETFBASESP1_SetUnitByPrjID(idS, 9, 1));  // selector 1 changes nothing
  int value = 300;
  EXPECT_EQ(-1, KR_ETFBASEPOS_SetInfo(1, nullptr));
  EXPECT_EQ(0, KR_ETFBASESP1_SetInfo(1, &value));
  EXPECT_EQ(-1, KR_ETFBASEPOS_SetMarketServerID(0));
  EXPECT_EQ(0, KR_ETFBASEPOS_Exit());
  EXPECT_EQ(0, KR_ETFBASESP1_Exit());

  ASSERT_EQ(0, KR_ETFBASEPOS_Init(const_cast<char*>(dir.c_str())));
  ASSERT_EQ(0, KR_ETFBASESP1_Init(const_cast<char*>(dir.c_str())));
  // Left unset on purpose of the checks below: the values can come from nowhere but the files the
  // two Exits wrote.
  __KR_ETFPosInfo got;
  ASSERT_EQ(0, KR_ETFBASEPOS_GetPosInfoByPrjID(idA, &got));
  EXPECT_EQ(4, got.nUnits);
  EXPECT_EQ(1, got.nKind);
  ASSERT_EQ(0, KR_ETFBASESP1_GetPosInfoByPrjID(idS, &got));
  // The 6 of the selector 0 call came back from the file, so the later call with 9 and selector 1
  // left no trace there either.
  EXPECT_EQ(6, got.nUnits);
  // With a null array and a count of 0 the export allocates the rows itself, and the caller frees
  // them with delete[]. One row is expected: the creation is kept, the unit change is not part of
  // the trade log.
  __KR_ETFTradeLog* logs = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_ETFBASEPOS_GetTradeLogByPrjID(idA, logs, count));
  ASSERT_EQ(1, count);
  EXPECT_STREQ("新建折价套利头寸", logs[0].szText);
  delete[] logs;
  EXPECT_EQ(0, KR_ETFBASEPOS_DeleteAll());
  EXPECT_EQ(0, KR_ETFBASESP1_DeleteAll());
  EXPECT_EQ(0, KR_ETFBASEPOS_Exit());
  EXPECT_EQ(0, KR_ETFBASESP1_Exit());
  RemoveDirectoryA((dir + "\\ETFLog").c_str());  // the log files stay after a delete; left to the temp folder
}

TEST(EtfLedgerDll, TradingAndAnswerExportsOfBothFamiliesAndTheirResultCodes) {
  HMODULE dll = GetModuleHandleA("EtfLedger.dll");
  ASSERT_NE(nullptr, dll);
  const char* families[2] = {"KR_ETFBASEPOS_", "KR_ETFBASESP1_"};
  const char* calls[9] = {"SetEntrustAnsByPackID", "SetCancelAnsByPackID", "BuyByPrjID",
                          "SellByPrjID",           "ExchangeByPrjID",      "CancelByPrjID",
                          "CancelUnfinishByPrjID", "ReEntrustByPrjID",     "ReEntrustUnfinishByPrjID"};
  for (const char* f : families)
    for (const char* c : calls) EXPECT_NE(nullptr, GetProcAddress(dll, (std::string(f) + c).c_str())) << f << c;

  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  const std::string dir = std::string(base) + "etf_dll_trade_" + std::to_string(GetCurrentProcessId());
  ASSERT_EQ(0, KR_ETFBASEPOS_Init(const_cast<char*>(dir.c_str())));
  ASSERT_EQ(0, KR_ETFBASESP1_Init(const_cast<char*>(dir.c_str())));
  __KR_ETFPosInfo* info = nullptr;
  ASSERT_EQ(0, KR_ETFBASEPOS_Create(0, info));
  const __int64 idA = info->llPosID;
  ASSERT_EQ(0, KR_ETFBASESP1_Create(info));
  const __int64 idS = info->llPosID;
  delete info;
  CKRStockAnsFun0200 ans = {};
  CKRStockAnsFun0201 cancelAns = {};
  CKRStockAnsFun0304 order = {};
  __KR_ETFUnfinish unfinished = {};
  __KR_ETFTradeType type = {3, 0, 0};
  // An answer needs both rows and a count above 0. This call fails on the count, the next one on
  // the null pointer.
  EXPECT_EQ(-1, KR_ETFBASEPOS_SetEntrustAnsByPackID(1, &ans, 0));
  EXPECT_EQ(-1, KR_ETFBASESP1_SetCancelAnsByPackID(1, nullptr, 1));
  EXPECT_EQ(0, KR_ETFBASEPOS_SetEntrustAnsByPackID(1, &ans, 1));  // nobody's request: dropped
  EXPECT_EQ(0, KR_ETFBASESP1_SetCancelAnsByPackID(1, &cancelAns, 1));
  EXPECT_EQ(-1, KR_ETFBASEPOS_BuyByPrjID(idS, nullptr, 0));   // the other family's id
  EXPECT_EQ(-3, KR_ETFBASEPOS_BuyByPrjID(idA, nullptr, 0));   // no quote server
  EXPECT_EQ(-3, KR_ETFBASEPOS_SellByPrjID(idA, nullptr, 0));  // not the premium's step yet
  EXPECT_EQ(-3, KR_ETFBASEPOS_ExchangeByPrjID(idA, nullptr, 0));
  EXPECT_EQ(-3, KR_ETFBASESP1_BuyByPrjID(idS, nullptr, 0, 5));  // no such side
  EXPECT_EQ(-3, KR_ETFBASESP1_ExchangeByPrjID(idS, nullptr, 0, 1));
  EXPECT_EQ(-3, KR_ETFBASEPOS_CancelByPrjID(idA, nullptr, 0, &order, 0));
  EXPECT_EQ(0, KR_ETFBASEPOS_CancelByPrjID(idA, nullptr, 0, &order, 1));  // nothing of its own to cancel
  EXPECT_EQ(0, KR_ETFBASESP1_CancelUnfinishByPrjID(idS, nullptr, 0, &unfinished, 1));
  EXPECT_EQ(-3, KR_ETFBASEPOS_ReEntrustByPrjID(idA, nullptr, 0, nullptr, &order, 1));
  EXPECT_EQ(0, KR_ETFBASEPOS_ReEntrustByPrjID(idA, nullptr, 0, &type, &order, 1));
  // The id is checked before anything else can matter: idA belongs to the other family, so a
  // complete set of arguments still gives -1, where a known id without a price setting gave -3
  // above.
  EXPECT_EQ(-1, KR_ETFBASESP1_ReEntrustUnfinishByPrjID(idA, nullptr, 0, &type, &unfinished, 1));
  EXPECT_EQ(0, KR_ETFBASEPOS_DeleteAll());
  EXPECT_EQ(0, KR_ETFBASESP1_DeleteAll());
  EXPECT_EQ(0, KR_ETFBASEPOS_Exit());
  EXPECT_EQ(0, KR_ETFBASESP1_Exit());
  RemoveDirectoryA((dir + "\\ETFLog").c_str());
  RemoveDirectoryA(dir.c_str());
}

}  // namespace
