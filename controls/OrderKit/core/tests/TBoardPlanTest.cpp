// The T-boards' selection rules: the entry a refilled drop-down takes (with and without keeping what was
// shown), a month's requests, strike entries, expiry and underlying option, and the underlying's request row.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrQuoteBoardRows.h"
#include "KrTBoardPlan.h"

namespace {

using namespace krtboard;

KRMD_struOptionBasicInfo Basic(char side, const char* month, char letter, uint32_t strike, int expiry) {
  KRMD_struOptionBasicInfo r;
  std::memset(&r, 0, sizeof r);
  char trade[32];
  std::snprintf(trade, sizeof trade, "510050%c%s%c%05u", side, month, letter, strike / 10);
  std::memcpy(r.szTradeCode, trade, std::strlen(trade));
  std::memcpy(r.szUnderlyingCode, "51005099", 8);  // all eight characters used: no terminator in the field
  std::memcpy(r.szUnderlyingName, "50ETF-UNDERLYING", 16);
  std::memcpy(r.szUnderlyingType, "EBS", 3);
  r.cCallOrPut = side;
  r.nExercisePrice = strike;
  r.nExpireDate = expiry;
  return r;
}

CKRDCM_struOptionMarketCode Code(const KRMD_struOptionBasicInfo& b, int market) {
  CKRDCM_struOptionMarketCode c;
  std::memset(&c, 0, sizeof c);
  std::memcpy(c.szTradeCode, b.szTradeCode, sizeof c.szTradeCode);
  c.nMarket = market;
  return c;
}

TEST(TBoardPlan, PickEntryTakesShownThenSavedThenFallbackThenFirst) {
  const std::vector<std::string> list = {"300ETF", "50ETF2", "50ETF", "500ETF"};
  struct Case {
    const char* shown;
    const char* saved;
    const char* fallback;
    int want;
  } cases[] = {
      {"", "", "50ETF", 1},            // the first that begins with the fallback, not the exact one
      {"", "50etf", "", 1},            // beginnings without regard to case
      {"", "500", "50ETF", 3},         // saved before fallback
      {"", "1000ETF", "50ETF", 1},     // a saved text no entry begins with: the fallback
      {"", "1000ETF", "科创", 0},      // neither: the first entry
      {"50ETF", "300", "50ETF", 2},    // a board keeping what it showed: the exact entry first
      {"50ETF3", "300", "50ETF", 0},   // what it showed is gone: the saved one
      {"50etf", "", "", 0},            // shown compares exactly
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, PickEntry(list, c.shown, c.saved, c.fallback)) << c.shown << "|" << c.saved << "|" << c.fallback;
  EXPECT_EQ(-1, PickEntry({}, "50ETF", "50ETF", "50ETF"));
}

TEST(TBoardPlan, PlanMonthCollectsCodesStrikesExpiryAndTheUnderlyingOption) {
  const KRMD_struOptionBasicInfo b[] = {
      Basic('C', "2503", 'M', 25000, 20250326),  // 0: code with market -1: requested, but asks no underlying
      Basic('P', "2504", 'M', 25000, 20250423),  // 1: another month
      Basic('P', "2503", 'M', 25000, 20250326),  // 2: the first with a market: the underlying's
      Basic('C', "2503", 'A', 25000, 20250327),  // 3: adjusted, no code record
      Basic('C', "2503", 'M', 26000, 20250328),  // 4: the last of the month: its expiry
  };
  std::vector<const KRMD_struOptionBasicInfo*> records;
  for (const auto& r : b) records.push_back(&r);
  // The code table in another order than the basic list: the plan keeps the basic list's.
  const CKRDCM_struOptionMarketCode codes[] = {Code(b[4], 7), Code(b[1], 6), Code(b[2], 6), Code(b[0], -1)};
  const MonthPlan plan = PlanMonth(records, "2503", reinterpret_cast<const char*>(codes), 4);
  ASSERT_EQ(3u, plan.codes.size());
  EXPECT_EQ(0, std::memcmp(plan.codes[0].szTradeCode, b[0].szTradeCode, 24));
  EXPECT_EQ(0, std::memcmp(plan.codes[1].szTradeCode, b[2].szTradeCode, 24));
  EXPECT_EQ(0, std::memcmp(plan.codes[2].szTradeCode, b[4].szTradeCode, 24));
  EXPECT_EQ(&b[2], plan.underlyingFrom);
  EXPECT_EQ(6, plan.optionMarket);
  EXPECT_EQ(20250328, plan.expiry);
  ASSERT_EQ(4u, plan.strikes.size());  // every record of the month, the code table aside
  EXPECT_STREQ("2.5000", plan.strikes[0].szExercisePrice);
  EXPECT_EQ('A', plan.strikes[2].cContractFlag);
  EXPECT_STREQ("2.6000", plan.strikes[3].szExercisePrice);

  // A month without code records asks nothing; an unknown month has no entries and no expiry.
  const MonthPlan none = PlanMonth(records, "2504", reinterpret_cast<const char*>(codes), 0);
  EXPECT_TRUE(none.codes.empty());
  EXPECT_EQ(nullptr, none.underlyingFrom);
  EXPECT_EQ(1u, none.strikes.size());
  const MonthPlan unknown = PlanMonth(records, "2612", reinterpret_cast<const char*>(codes), 4);
  EXPECT_TRUE(unknown.strikes.empty() && unknown.codes.empty());
  EXPECT_EQ(-1, unknown.expiry);
}

TEST(TBoardPlan, UnderlyingRowTakesEightAndSixteenCharacters) {
  const KRMD_struOptionBasicInfo r = Basic('C', "2503", 'M', 25000, 20250326);
  CKRDCM_struStockMarketCode row = UnderlyingRow(r, 1);
  EXPECT_EQ(std::string("51005099"), std::string(row.szCode));
  EXPECT_EQ(std::string("50ETF-UNDERLYING"), std::string(row.szName, 16));
  EXPECT_EQ('\0', row.szName[16]);
  EXPECT_EQ(1, row.nMarket);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&row);
  int nonZeroTail = 0;
  for (size_t i = 8; i < 24; ++i) nonZeroTail += bytes[i] != 0;
  EXPECT_EQ(0, nonZeroTail);
}

}  // namespace
