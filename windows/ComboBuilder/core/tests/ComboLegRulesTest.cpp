// The leg confirmation's totals and the two leg grids' texts.
#include <gtest/gtest.h>

#include <cstring>

#include "KrComboLegRules.h"

using namespace krbuilder;

namespace {

// Confirmation rows count sides from 1, with 1 for buy and 2 for sell, while the legs of the list
// use 0 and 1. The default price type 1 is a limit order.
KR_struLegConfirm Row(int side, int64_t qty, int64_t unit, int priceType = 1, int64_t price = 1000) {
  KR_struLegConfirm r;
  std::memset(&r, 0, sizeof r);
  r.nSide = side;
  r.nQuantity = qty;
  r.nUnit = unit;
  r.nPriceType = priceType;
  r.nPrice = price;
  return r;
}

TEST(ComboLegRules, PremiumOfBuyLegsWithEachSnapshotFallBack) {
  // PremiumPrice takes the first price that is not 0, in the order ask 1, latest, reference.
  // Prices are whole ten-thousandths, so 1250 means 0.125.
  const SnapshotPrices ask{1250, 1200, 1100}, last{0, 1200, 1100}, ref{0, 0, 1100}, none{0, 0, 0};
  EXPECT_EQ(1250, PremiumPrice(ask));
  EXPECT_EQ(1200, PremiumPrice(last));
  EXPECT_EQ(1100, PremiumPrice(ref));
  EXPECT_EQ(0, PremiumPrice(none));
  // rows and snaps run in parallel, one snapshot pointer for each row. The contract count adds up
  // both sides, but only buy rows cost premium: a buy of 1 and a sell of 2 give 3 contracts and
  // 125.00. A null snapshot adds nothing to the premium, yet its contracts still count.
  struct Case {
    const char* what;
    std::vector<KR_struLegConfirm> rows;
    std::vector<const SnapshotPrices*> snaps;
    int64_t contracts;
    const char* premium;
  } cases[] = {
      {"one buy leg at ask 1", {Row(1, 2, 1000)}, {&ask}, 2, "250.00"},  // (0.125 + 0.0000005) x 2 x 1000
      {"buy at the latest price", {Row(1, 1, 1000)}, {&last}, 1, "120.00"},
      {"buy at the reference price", {Row(1, 3, 1000)}, {&ref}, 3, "330.00"},
      {"sell legs only", {Row(2, 4, 10000), Row(2, 1, 10000)}, {&ask, &ask}, 5, "0.00"},
      {"a buy and a sell", {Row(1, 1, 1000), Row(2, 2, 1000)}, {&ask, &last}, 3, "125.00"},
      {"contract unit 10000", {Row(1, 2, 10000)}, {&ask}, 2, "2500.01"},  // 0.1250005 x 20000
      {"snapshot not read", {Row(1, 2, 10000)}, {nullptr}, 2, "0.00"},
      {"no legs", {}, {}, 0, "0.00"},
  };
  for (const Case& c : cases) {
    const ConfirmTotals t = LegConfirmTotals(c.rows, c.snaps);
    EXPECT_EQ(c.contracts, t.contracts) << c.what;
    EXPECT_EQ(c.premium, PremiumText(t.premium)) << c.what;
  }
  EXPECT_EQ("12", ContractCountText(12));
}

// A null result from the text functions means that they have no text of their own, as for a price
// type or side they don't know. A price of 0 is shown as "-".
TEST(ComboLegRules, ConfirmationAndLegGridTexts) {
  struct Case {
    int column;
    KR_struLegConfirm row;
    const char* text;  // null: the grid's own text
  } cases[] = {
      {10088, Row(1, 1, 1), "买入"},       {10088, Row(2, 1, 1), "卖出"},     {10088, Row(0, 1, 1), nullptr},
      {10090, Row(1, 1, 1, 1), "限价"},    {10090, Row(1, 1, 1, 4), "市价FAK"}, {10090, Row(1, 1, 1, 6), "市价FOK"},
      {10090, Row(1, 1, 1, 2), nullptr},   {10089, Row(1, 1, 1, 1, 0), "-"},  {10089, Row(1, 1, 1, 1, 5), nullptr},
      {10087, Row(1, 1, 1), nullptr},
  };
  for (const Case& c : cases) {
    const char* t = ConfirmCellText(c.column, c.row);
    if (!c.text)
      EXPECT_EQ(nullptr, t) << c.column;
    else
      EXPECT_STREQ(c.text, t) << c.column;
  }
  EXPECT_STREQ("买", LegSideText(0));
  EXPECT_STREQ("卖", LegSideText(1));
  EXPECT_EQ(nullptr, LegSideText(2));
  for (int id : {601, 602, 603, 604, 608}) EXPECT_TRUE(IsGreekColumn(id)) << id;
  for (int id : {600, 605, 607, 609, 10087}) EXPECT_FALSE(IsGreekColumn(id)) << id;
  // A value is shown as a dash when its size is below 0.000001, whatever its sign. 0.000001 itself
  // is still shown as a number.
  struct Greek {
    double v;
    bool dash;
  } greeks[] = {{0.0, true}, {0.0000004, true}, {-0.0000009, true}, {0.000001, false}, {-0.000001, false}, {0.5, false}};
  for (const Greek& g : greeks) EXPECT_EQ(g.dash, GreekShownAsDash(g.v)) << g.v;
}

}  // namespace
