// The ladder's row model at both precisions: levels from limits, the price of a row and the row of a price
// across the range, the row count and the rows that show a price.
#include <gtest/gtest.h>

#include "KrLadderRows.h"

using namespace krladderrows;

namespace {

TEST(LadderRows, LevelsAndRowCountsFromLimits) {
  struct Case {
    int64_t upper, lower;
    bool four;
    int64_t levels;
    int rows;
  } cases[] = {
      {1500, 500, false, 101, 103},  // 0.15 to 0.05 by 0.001
      {1500, 500, true, 1001, 1003},
      {600, 1, true, 600, 602},
      {25, 1, true, 25, 30},         // the minimum of 30 rows
      {5300, 10, false, 530, 532},
      {500, 500, true, 1, 30},       // one level: no range
      {0, 0, false, 1, 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.levels, Levels(c.upper, c.lower, c.four)) << c.upper << "/" << c.lower << " " << c.four;
    EXPECT_EQ(c.rows, RowCount(c.levels)) << c.upper << "/" << c.lower;
  }
  EXPECT_EQ(1, Tick(true));
  EXPECT_EQ(10, Tick(false));
}

TEST(LadderRows, PriceOfRowAndRowOfPriceAreInversesAcrossTheRange) {
  for (bool four : {false, true}) {
    const int64_t upper = four ? 600 : 5300, lower = four ? 1 : 10;
    const int rows = RowCount(Levels(upper, lower, four));
    for (int r = kFirstPriceRow; r < rows; ++r) {
      const int64_t p = PriceOfRow(upper, r, four);
      ASSERT_EQ(r, RowOfPrice(upper, p, four)) << four << " row " << r;
    }
    EXPECT_EQ(upper, PriceOfRow(upper, 2, four));
    EXPECT_EQ(lower, PriceOfRow(upper, rows - 1, four)) << four << ": the last row is the lower limit";
  }
  EXPECT_EQ(1, PriceOfRow(600, 601, true));
  // A price between two ticks belongs to the row above; a price above the upper limit comes before row 2.
  EXPECT_EQ(2 + 10, RowOfPrice(5300, 5195, false));
  EXPECT_EQ(1, RowOfPrice(5300, 5310, false));
  EXPECT_EQ(2, RowOfPrice(5300, 5305, false)) << "towards zero";
}

TEST(LadderRows, RowsBelowTheLowerLimitShowNoPrice) {
  // Limits 0.0025 and 0.0001: 25 levels in rows 2..26; rows 27..29 of the 30 stay empty.
  for (int r = 0; r < 30; ++r)
    EXPECT_EQ(r >= 2 && r <= 26, RowHasPrice(25, 1, r, true)) << r;
  EXPECT_EQ(1, PriceOfRow(25, 26, true));
  EXPECT_FALSE(RowHasPrice(100, -50, 12, false)) << "price 0 never shows";
  EXPECT_TRUE(RowHasPrice(100, -50, 11, false));
}

}  // namespace
