// The source a self-test row drops from the small project's list of its binary's sources.
#include <gtest/gtest.h>

TEST(SuiteProject, Multiplies) {
    EXPECT_EQ(6, 2 * 3);
}
