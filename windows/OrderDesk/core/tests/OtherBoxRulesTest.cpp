// The other-edition box's rules: the price of each picked kind, the limit price text, the held figure per side
// over the position read's outcomes, and the first-quote flag over the paths that clear and use it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KrOtherBoxRules.h"

namespace {

// Covers both ends of each index range, the kinds just outside them and zero prices, since
// PickedPrice answers false for an unknown kind and for an empty value alike.
TEST(OtherBoxRules, ThePriceOfEachPickedKind) {
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  // Each level gets its own price, so a swapped side or an index off by one shows: kind 14 must
  // give 900 - 4 = 896.
  for (int i = 0; i < 5; ++i) {
    s.arrnSide1Price[i] = 900 - i;  // bids
    s.arrnSide2Price[i] = 1000 + i;  // asks
  }
  s.nHighPrice = 1500;  // the day's high and low are no footer price
  s.nLowPrice = 500;
  s.nLastPrice = 950;
  s.arrnSide2Price[3] = 0;  // an empty level
  struct Case {
    int kind;
    uint32_t up, down;  // the limits the window shows
    bool taken;
    uint32_t price;
  } const cases[] = {{0, 2000, 100, true, 1000},    {4, 2000, 100, true, 1004},    {3, 2000, 100, false, 0},
                     {10, 2000, 100, true, 900},    {14, 2000, 100, true, 896},    {1000, 2000, 100, true, 2000},
                     {1001, 2000, 100, true, 100},  {1000, 0, 0, false, 0},        {1001, 0, 0, false, 0},
                     {1002, 2000, 100, true, 950},  {5, 2000, 100, false, 0},      {9, 2000, 100, false, 0},
                     {15, 2000, 100, false, 0},     {-1, 2000, 100, false, 0},     {1003, 2000, 100, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Starts at 7, so a refused kind passes only if the call itself writes 0.
    uint32_t price = 7;
    EXPECT_EQ(c.taken, krother::PickedPrice(s, c.kind, c.up, c.down, price));
    EXPECT_EQ(c.price, price);
  }
  EXPECT_EQ("0.2300", krother::LimitPriceText(2300, true));
  EXPECT_EQ("0.230", krother::LimitPriceText(2300, false));
  EXPECT_EQ("0.124", krother::LimitPriceText(1235, false)) << "half a unit rounds up";
}

// Side 1 expects the last '0' row, 12, and not 10 + 12; side 2 expects 3 + 4 = 7. The 99 under
// another contract would stand out if it were matched by mistake.
TEST(OtherBoxRules, HeldFigurePerSideOverThePositionRead) {
  std::vector<CKROptionAnsFun0302> rows(5);
  std::memset(rows.data(), 0, rows.size() * sizeof rows[0]);
  auto set = [&](int i, const char* code, char kind, long long qty) {
    std::strcpy(rows[i].szContractCode, code);
    rows[i].cPositionSide = kind;
    rows[i].llTotalPosition = qty;
  };
  set(0, "10000009", '0', 10);
  set(1, "10000009", '1', 3);
  set(2, "10000009", '2', 4);
  set(3, "10000012", '0', 99);
  set(4, "10000009", '0', 12);  // a later long row of the contract wins
  // The same filled rows are passed for read results 0 and -1, which shows that the result decides
  // before the rows are looked at.
  struct Case {
    const char* name;
    int read;
    const char* contract;
    int side;
    bool shown;
    long long figure;
  } const cases[] = {
      {"long while buying", 1, "10000009", 1, true, 12},
      {"short plus covered while selling", 1, "10000009", 2, true, 7},
      {"rows without the contract", 1, "10000001", 1, true, 0},
      {"a prefix is another contract", 1, "1000000", 2, true, 0},
      {"nothing held", 0, "10000009", 1, true, 0},
      {"a failed read keeps the figure", -1, "10000009", 1, false, -5},
      {"no contract keeps the figure", 1, "", 1, false, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No combination of these quantities gives -5, so finding it afterwards proves that figure was
    // not written.
    long long figure = -5;
    EXPECT_EQ(c.shown, krother::HeldFigure(c.read, rows.data(), int(rows.size()), c.contract, c.side, figure));
    EXPECT_EQ(c.figure, figure);
  }
}

// StepFirstQuote keeps its whole state in the caller's flag, so each step checks both the answer
// and the flag it leaves behind.
TEST(OtherBoxRules, TheFirstQuoteFlagOverItsPaths) {
  using krother::QuoteEvent;
  struct Step {
    QuoteEvent e;
    bool fills;
    int flag;
  };
  // The script about keeping the flag first raises it to 1 with a quote, because at 0 a kept flag
  // and a cleared one look the same.
  struct Script {
    const char* name;
    std::vector<Step> steps;
  } const scripts[] = {
      {"a pick: the first quote fills, the next ones leave the typed price",
       {{krother::kContractPicked, false, 0}, {krother::kQuoteArrived, true, 1}, {krother::kQuoteArrived, false, 1}}},
      {"a limit type chosen again fills with the next quote",
       {{krother::kQuoteArrived, true, 1}, {krother::kLimitTypeChosen, false, 0}, {krother::kQuoteArrived, true, 1}}},
      {"a market type or a pick with the price edit disabled keeps the flag",
       {{krother::kQuoteArrived, true, 1}, {krother::kMarketTypeChosen, false, 1},
        {krother::kContractPickedFixed, false, 1}, {krother::kQuoteArrived, false, 1}}},
      {"the chooser and a fallback to the limit type clear it",
       {{krother::kQuoteArrived, true, 1}, {krother::kChooserContract, false, 0}, {krother::kQuoteArrived, true, 1},
        {krother::kFallbackToLimit, false, 0}, {krother::kQuoteArrived, true, 1}}},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    // Each script gets a fresh 0, the cleared state, which is why a script may open with a quote
    // that fills.
    int flag = 0;
    for (size_t i = 0; i < s.steps.size(); ++i) {
      SCOPED_TRACE(i);
      // This call changes flag, so it has to run before flag is compared, and each step builds on
      // the one before.
      EXPECT_EQ(s.steps[i].fills, krother::StepFirstQuote(flag, s.steps[i].e));
      EXPECT_EQ(s.steps[i].flag, flag);
    }
  }
}

}  // namespace
