// A source of the suite's source check's own small project (scripts/suite-units/project).
#include <gtest/gtest.h>

TEST(SuiteProject, Adds) {
    EXPECT_EQ(4, 2 + 2);
}
