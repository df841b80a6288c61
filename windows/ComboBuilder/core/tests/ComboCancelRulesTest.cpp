// The cancellable-order view's snapshot items: one per distinct code and exchange, in order of first
// appearance, with the market data's exchange; and the comparison that decides whether to ask again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrComboCancelRules.h"

namespace {

// The row is zeroed first, so fields not set here hold zeros instead of leftover stack bytes. The
// trade code is the code behind a "T", which lets a test tell the two fields apart.
CKROptionAnsFun0304 Order(const char* code, int exchange, const char* name) {
  CKROptionAnsFun0304 r;
  std::memset(&r, 0, sizeof r);
  std::snprintf(r.szContractCode, sizeof r.szContractCode, "%s", code);
  std::snprintf(r.szTradeCode, sizeof r.szTradeCode, "T%s", code);
  std::snprintf(r.szContractName, sizeof r.szContractName, "%s", name);
  r.nMarket = exchange;
  return r;
}

TEST(ComboCancelRules, SnapshotItemsOnePerCodeAndExchangeInFirstOrder) {
  // The third row repeats the first one's code and exchange under another name: it is dropped and
  // the first name stays. The fourth has the same code on another exchange and is kept, so five
  // rows give four items.
  const std::vector<CKROptionAnsFun0304> rows = {
      Order("10000001", 12, "50ETF购1月2500"), Order("90000002", 11, "300ETF沽"), Order("10000001", 12, "again"),
      Order("10000001", 11, "other exchange"), Order("90000003", 5, "unknown exchange")};
  const auto items = krbuilder::SnapshotItems(rows.data(), (int)rows.size());
  ASSERT_EQ(4u, items.size());
  // The market is translated from the row's exchange: 12 becomes 6, 11 becomes 7, and 5 becomes 0
  // with its item still kept.
  struct Want {
    const char* code;
    const char* trade;
    const char* name;
    int market;
  } want[] = {{"10000001", "T10000001", "50ETF购1月2500", 6},
              {"90000002", "T90000002", "300ETF沽", 7},
              {"10000001", "T10000001", "other exchange", 7},
              {"90000003", "T90000003", "unknown exchange", 0}};
  for (size_t i = 0; i < items.size(); ++i) {
    // strnlen stops at the field's width, so a text that fills it without a terminator is not read
    // past its end.
    EXPECT_EQ(want[i].code, std::string(items[i].szOptionCode, strnlen(items[i].szOptionCode, 16))) << i;
    EXPECT_EQ(want[i].trade, std::string(items[i].szTradeCode, strnlen(items[i].szTradeCode, 24))) << i;
    EXPECT_EQ(want[i].name, std::string(items[i].szName, strnlen(items[i].szName, 32))) << i;
    EXPECT_EQ(want[i].market, items[i].nMarket) << i;
  }
  // A null array yields no items even when the count says 3.
  EXPECT_TRUE(krbuilder::SnapshotItems(nullptr, 3).empty());
  EXPECT_TRUE(krbuilder::SnapshotItems(rows.data(), 0).empty());
}

TEST(ComboCancelRules, ItemsCompareByContentAndOrder) {
  const std::vector<CKROptionAnsFun0304> ab = {Order("1", 12, "a"), Order("2", 12, "b")};
  const std::vector<CKROptionAnsFun0304> ba = {Order("2", 12, "b"), Order("1", 12, "a")};
  // The third row folds into the first, leaving the same two items as ab.
  const std::vector<CKROptionAnsFun0304> abDup = {Order("1", 12, "a"), Order("2", 12, "b"), Order("1", 12, "a")};
  const auto i1 = krbuilder::SnapshotItems(ab.data(), 2);
  EXPECT_TRUE(krbuilder::SameSnapshotItems(i1, krbuilder::SnapshotItems(abDup.data(), 3)));
  EXPECT_FALSE(krbuilder::SameSnapshotItems(i1, krbuilder::SnapshotItems(ba.data(), 2)));
  EXPECT_FALSE(krbuilder::SameSnapshotItems(i1, krbuilder::SnapshotItems(ab.data(), 1)));
  EXPECT_TRUE(krbuilder::SameSnapshotItems({}, {}));
}

}  // namespace
