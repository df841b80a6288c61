// The suite's source check's own small unit: `scripts/check-suite.py --self-test` reads a copy of it as it is
// (every test claimed, no fault) and one per row of its table of hurried edits, with the compile command of a
// real unit of a test binary. No binary builds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

int Twice(int v) { return 2 * v; }

class SuiteUnitSign : public ::testing::Test {
  protected:
    void SetUp() override { sign_ = -1; }
    int sign_ = 1;
};

class SuiteUnitParam : public ::testing::TestWithParam<int> {};

}  // namespace

TEST(SuiteUnit, DoublesAValue) {
    const int v = Twice(21);
    EXPECT_EQ(42, v);
}

TEST_F(SuiteUnitSign, KeepsTheSign) {
    EXPECT_EQ(-4, Twice(2 * sign_));
}

TEST_P(SuiteUnitParam, IsEvenWhenDoubled) {
    EXPECT_EQ(0, Twice(GetParam()) % 2);
}

INSTANTIATE_TEST_SUITE_P(Values, SuiteUnitParam, ::testing::Values(1, 2, 3));
