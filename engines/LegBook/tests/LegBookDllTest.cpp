// The LegBook DLL as a program loads it: the exports start the module (binding the real layers, which
// have no servers here), a position created and configured in one run is saved at exit and loaded in the
// next, and the monitor finds no market data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KrAfx.h"
#include "KrLegBook.h"

TEST(LegBookDll, PositionsSurviveARestartOfTheLibrary) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  const std::string root = std::string(base) + "legbookdll" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(root.c_str(), nullptr);
  ASSERT_EQ(0, OnInitPosit(const_cast<char*>(root.c_str())));
  __KR_ArbPositionHead* head = nullptr;
  ASSERT_EQ(0, OnCreateArb(5, head));
  ASSERT_NE(nullptr, head);
  const __int64 id = head->nId;
  __KR_TradeType type{2, 1, 7, 13};
  ASSERT_EQ(0, OnSetTradeType(id, KR_COMBPOS_SECOND, KR_OPENCLOSE_OPEN, &type));
  __KR_BasketStock leg{};
  std::strcpy(leg.szCode, "510050C2603M02500");
  std::strcpy(leg.szOptionCode, "10000001");
  std::strcpy(leg.szName, "50购3月2500");
  leg.nMarket = 6;
  leg.nUnitQty = 1;
  ASSERT_EQ(0, OnSetTradeComb(id, KR_COMBPOS_SECOND, 2.0, nullptr, &leg, 1));
  ASSERT_EQ(0, OnExitData());
  __KR_ArbPositionHead* heads = nullptr;
  int count = -1;
  ASSERT_EQ(0, OnGetArbPosit(heads, count));
  EXPECT_EQ(0, count) << "exit ends every position";

  ASSERT_EQ(0, OnInitPosit(const_cast<char*>(root.c_str())));
  ASSERT_EQ(0, OnGetArbPosit(heads, count));
  ASSERT_EQ(1, count);
  EXPECT_EQ(id, heads[0].nId);
  EXPECT_STREQ("50购3月2500", heads[0].szName1);
  __KR_BasketStock* legs = nullptr;
  int n = 0;
  ASSERT_EQ(0, OnGetArbComb(id, KR_COMBPOS_SECOND, legs, n));
  ASSERT_EQ(1, n);
  EXPECT_STREQ("10000001", legs[0].szOptionCode);
  KR_PolicyMonitorParam p{};
  p.nQuantityKind = 1;
  std::strcpy(p.szCompare, ">");
  EXPECT_EQ(-1, OnGetPolicyMonitor(&leg, 1, &p)) << "no market data without market servers";
  EXPECT_EQ(0, OnDelArb(&heads[0]));
  delete[] legs;
  delete[] heads;
  delete head;
  EXPECT_EQ(0, OnExitData());
  RemoveDirectoryA((root + "\\OPTARBDATA").c_str());
  RemoveDirectoryA(root.c_str());
}
