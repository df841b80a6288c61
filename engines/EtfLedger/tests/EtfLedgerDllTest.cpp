// The EtfLedger DLL as a host loads it: its exports by name, and one position of each family made,
// changed, saved by Exit and found again by the next Init, through the exports alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "KrEtfLedger.h"

namespace {

TEST(EtfLedgerDll, ExportsByNameAndAPositionOfEachFamilyAcrossExitAndInit) {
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
  const std::string dir = std::string(base) + "etf_dll_" + std::to_string(GetCurrentProcessId());
  ASSERT_EQ(-1, KR_ETFBASEPOS_Init(nullptr));
  ASSERT_EQ(0, KR_ETFBASEPOS_Init(const_cast<char*>(dir.c_str())));
  ASSERT_EQ(0, KR_ETFBASESP1_Init(const_cast<char*>(dir.c_str())));
  __KR_ETFPosInfo* info = nullptr;
  ASSERT_EQ(0, KR_ETFBASEPOS_Create(1, info));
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
  __KR_ETFPosInfo got;
  ASSERT_EQ(0, KR_ETFBASEPOS_GetPosInfoByPrjID(idA, &got));
  EXPECT_EQ(4, got.nUnits);
  EXPECT_EQ(1, got.nKind);
  ASSERT_EQ(0, KR_ETFBASESP1_GetPosInfoByPrjID(idS, &got));
  EXPECT_EQ(6, got.nUnits);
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

}  // namespace
