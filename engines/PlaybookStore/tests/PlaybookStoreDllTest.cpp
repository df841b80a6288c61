// The PlaybookStore DLL through its exports, bound to the real layers: no market server is set up, so the
// catalogue is served, curves come out empty and candidate rows carry no prices.
#include <gtest/gtest.h>

#include <cstring>

#include "KrPlaybookStore.h"

TEST(PlaybookStoreDll, ExportsWithoutAMarketServer) {
  char* buf = nullptr;
  int count = 0;
  // A null buffer with capacity 0 makes the call allocate, so the test frees what comes back.
  EXPECT_EQ(0, OnGetPolicy(-1, buf, count, 0));
  ASSERT_EQ(9, count);
  const KR_struPolicyInfo* info = reinterpret_cast<const KR_struPolicyInfo*>(buf);
  EXPECT_EQ(1, +info[0].iPolicyId);
  EXPECT_EQ(0, +info[8].nPolicyKind);
  delete[] buf;

  KRMD_struOptionBasicInfo recs[2];
  std::memset(recs, 0, sizeof recs);
  // Only the fields set here are non-zero. The call and the put share strike 25000, which lets the
  // two records form one pair for id 7 below.
  std::strcpy(recs[0].szTradeCode, "510050C2506M02500");
  recs[0].cCallOrPut = 'C';
  recs[0].nExercisePrice = 25000;
  recs[0].arrcStatus[0] = '0';
  recs[1] = recs[0];
  std::strcpy(recs[1].szTradeCode, "510050P2506M02500");
  recs[1].cCallOrPut = 'P';
  char* pts = nullptr;
  count = -1;
  EXPECT_EQ(0, OnGetPolicyData(1, reinterpret_cast<char*>(recs), 6, pts, count, 0));
  EXPECT_EQ(0, count);
  // Id 10 is refused with -1, while id 1 without prices succeeds with count 0. Neither call
  // allocates, so pts is still null.
  EXPECT_EQ(-1, OnGetPolicyData(10, reinterpret_cast<char*>(recs), 6, pts, count, 0));
  EXPECT_EQ(nullptr, pts);

  char leg[KR_POLICYLEG_SIZE] = {};
  std::strcpy(leg + KR_POLICYLEG_TRADECODE, "510050C2506M02500");
  leg[KR_POLICYLEG_SIDE] = 'B';
  leg[KR_POLICYLEG_QUANTITY] = 1;
  EXPECT_EQ(-1, OnGetPolicyData(static_cast<const char*>(leg), 1, pts, count, 0));
  EXPECT_EQ(0, count);

  char* rows = nullptr;
  EXPECT_EQ(0, OnGetPolicyCodeTable(7, reinterpret_cast<char*>(recs), 2, rows, count, 0));
  ASSERT_EQ(1, count);
  const KR_struPolicyCode* row = reinterpret_cast<const KR_struPolicyCode*>(rows);
  // The unlimited marker belongs to the strategy and does not depend on prices. The maximum loss
  // is the premium paid, so it falls to 0 without snapshots.
  EXPECT_EQ(KR_POLICY_UNLIMITED, row->dMaxProfit);
  EXPECT_EQ(0.0, row->dMaxLoss);
  EXPECT_EQ(0, OnGetPolicyRisk(7, rows, count));
  delete[] rows;
}
