#include <gtest/gtest.h>
#include "KrStrategyDesk.h"
TEST(StrategyDeskBuild, Links) { EXPECT_EQ(1u, KR_StrategyDeskContext().kind); }
