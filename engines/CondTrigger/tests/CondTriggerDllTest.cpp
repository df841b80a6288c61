// The CondTrigger DLL as a program loads it: its deferred start runs the engine on the calling thread,
// the exports reach the one table, a second start makes no second engine, and the stop ends in time.
#include <gtest/gtest.h>

#include <cstring>

#include "KrAfx.h"
#include "KrCondTrigger.h"

namespace {

KR_struCondTrigger Cond(const char* code, int kind, int64_t trigger, int64_t qty) {
  KR_struCondTrigger c = {};
  c.nKind = kind;
  c.nTwoWay = 1;
  std::strncpy(c.szOptionCode, code, 16);
  c.llQuantity = qty;
  c.llTriggerPrice = trigger;
  return c;
}

TEST(CondTriggerDll, ExportsShareOneTableAcrossStartsAndStopInTime) {
  ASSERT_EQ(0, KR_SetCondTriggerRun());
  ASSERT_EQ(0, KR_SetCondTriggerRun());  // a second start changes nothing
  KR_struCondTrigger recs[2] = {Cond("10000001", 1, 5000, 3), Cond("10000002", 2, 4000, 4)};
  EXPECT_EQ(2, KR_SetCondTrigger(recs, 2));
  KR_struCondTrigger* buf = nullptr;
  int count = 0;
  ASSERT_EQ(0, KR_GetCondTrigger(buf, count, 0));
  ASSERT_EQ(2, count);
  EXPECT_STREQ("10000002", buf[1].szOptionCode);
  EXPECT_EQ(-1, KR_CondTriggerCancel(const_cast<char*>("10000002"), 2, 4001));
  EXPECT_EQ(0, KR_CondTriggerCancel(const_cast<char*>("10000002"), 2, 4000));
  ASSERT_EQ(0, KR_GetCondTrigger(buf, count, count * 116));
  EXPECT_EQ(1, count);

  const ULONGLONG t0 = GetTickCount64();
  EXPECT_EQ(0, KR_ExitCondTriggerRun());
  EXPECT_LT(GetTickCount64() - t0, 2000u);
  // Stopped: the conditions went with the engine; a new start begins with an empty table.
  ASSERT_EQ(0, KR_GetCondTrigger(buf, count, count * 116));
  EXPECT_EQ(nullptr, buf);
  EXPECT_EQ(0, count);
  EXPECT_EQ(-1, KR_SetCondTrigger(recs, 1));
  ASSERT_EQ(0, KR_SetCondTriggerRun());
  ASSERT_EQ(0, KR_GetCondTrigger(buf, count, 0));
  EXPECT_EQ(0, count);
  EXPECT_EQ(1, KR_SetCondTrigger(recs, 1));
  EXPECT_EQ(0, KR_CondTriggerCancelAll());
  EXPECT_EQ(0, KR_ExitCondTriggerRun());
}

}  // namespace
