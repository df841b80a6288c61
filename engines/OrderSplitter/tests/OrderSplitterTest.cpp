// OrderSplitter: the pieces of each row, their order, every other byte, the limits and invalid inputs,
// the ownership of the arrays; and the table of the order row check.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KrOrderRowCheck.h"
#include "KrOrderSplitter.h"

namespace {

// A row whose every byte is set (from its index) so a byte lost or moved in the copy shows.
CKROptionReqFun0200 Row(int index, long long quantity) {
  CKROptionReqFun0200 r;
  unsigned char* p = reinterpret_cast<unsigned char*>(&r);
  for (size_t i = 0; i < sizeof r; ++i) p[i] = static_cast<unsigned char>(i * 7 + index * 31 + 1);
  r.llQuantity = quantity;
  return r;
}

CKROptionReqFun0200* NewRows(const std::vector<long long>& quantities) {
  auto* rows = new CKROptionReqFun0200[quantities.size()];
  for (size_t i = 0; i < quantities.size(); ++i) rows[i] = Row(static_cast<int>(i), quantities[i]);
  return rows;
}

long long Qty(const CKROptionReqFun0200& r) {  // by value: the packed field is not aligned
  return r.llQuantity;
}

bool SameExceptQuantity(const CKROptionReqFun0200& a, const CKROptionReqFun0200& b) {
  const size_t q = offsetof(CKROptionReqFun0200, llQuantity);
  const char* x = reinterpret_cast<const char*>(&a);
  const char* y = reinterpret_cast<const char*>(&b);
  return std::memcmp(x, y, q) == 0 && std::memcmp(x + q + 8, y + q + 8, sizeof a - q - 8) == 0;
}

TEST(OrderSplitter, SplitsRowsAboveTheMaximum) {
  struct {
    std::vector<long long> in;
    long long max;
    std::vector<std::pair<int, long long>> out;  // (source row, quantity)
    bool newArray;
  } cases[] = {
      {{5}, 10, {{0, 5}}, false},                                            // below
      {{10}, 10, {{0, 10}}, false},                                          // at
      {{11}, 10, {{0, 10}, {0, 1}}, true},                                   // just above
      {{25}, 10, {{0, 10}, {0, 10}, {0, 5}}, true},                          // remainder last
      {{30}, 10, {{0, 10}, {0, 10}, {0, 10}}, true},                         // a multiple
      {{3, 25, 10}, 10, {{0, 3}, {1, 10}, {1, 10}, {1, 5}, {2, 10}}, true},  // several rows, order kept
      {{7}, 1, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}, true},
      {{10000}, 1, {}, true},  // 10,000 rows: the greatest number
      {{5000000000LL},
       1000000000LL,
       {{0, 1000000000LL}, {0, 1000000000LL}, {0, 1000000000LL}, {0, 1000000000LL}, {0, 1000000000LL}},
       true},  // 64-bit quantities
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.in.size() * 1000 + c.max);
    CKROptionReqFun0200* rows = NewRows(c.in);
    CKROptionReqFun0200* old = rows;
    int count = static_cast<int>(c.in.size());
    ASSERT_EQ(0, SplitEntrust(rows, count, c.max));
    EXPECT_EQ(c.newArray, rows != old);
    if (c.out.empty()) {  // the big case: 10,000 rows of 1
      ASSERT_EQ(10000, count);
      for (int i = 0; i < count; ++i) ASSERT_EQ(1, Qty(rows[i]));
      EXPECT_TRUE(SameExceptQuantity(rows[count - 1], Row(0, 0)));
    } else {
      ASSERT_EQ(static_cast<int>(c.out.size()), count);
      for (int i = 0; i < count; ++i) {
        EXPECT_EQ(c.out[i].second, Qty(rows[i])) << i;
        EXPECT_TRUE(SameExceptQuantity(rows[i], Row(c.out[i].first, 0))) << i;
      }
    }
    delete[] rows;  // the caller's last array; the old one was freed by the splitter when replaced
  }
}

TEST(OrderSplitter, RefusesAndLeavesTheCallersRows) {
  struct {
    std::vector<long long> in;
    int count;  // -1: the vector's size
    long long max;
    bool nullRows;
  } cases[] = {
      {{10}, -1, 0, false},          // maximum 0
      {{10}, -1, -5, false},         // maximum below 0
      {{10}, 0, 5, false},           // count 0
      {{10}, -3, 5, false},          // count below 0
      {{}, 1, 5, true},              // null rows
      {{10, 0}, -1, 5, false},       // a quantity of 0
      {{10, -4}, -1, 5, false},      // a quantity below 0
      {{10001}, -1, 1, false},       // 10,001 rows
      {{5000, 5001}, -1, 1, false},  // 10,001 rows over two
  };
  for (auto& c : cases) {
    CKROptionReqFun0200* rows = c.nullRows ? nullptr : NewRows(c.in);
    CKROptionReqFun0200* old = rows;
    int count = c.count == -1 ? static_cast<int>(c.in.size()) : c.count;
    const int countBefore = count;
    std::vector<char> before(c.in.size() * sizeof(CKROptionReqFun0200));
    if (rows && !before.empty()) std::memcpy(before.data(), rows, before.size());
    EXPECT_NE(0, SplitEntrust(rows, count, c.max));
    EXPECT_EQ(old, rows);
    EXPECT_EQ(countBefore, count);
    if (rows && !before.empty()) EXPECT_EQ(0, std::memcmp(before.data(), rows, before.size()));
    delete[] rows;  // still the caller's: a refusal freed nothing
  }
}

TEST(OrderSplitter, ByteArrayOverload) {
  char* bytes = reinterpret_cast<char*>(NewRows({12}));
  int count = 1;
  ASSERT_EQ(0, SplitEntrust(bytes, count, 5));
  ASSERT_EQ(3, count);
  const auto* rows = reinterpret_cast<CKROptionReqFun0200*>(bytes);
  EXPECT_EQ(2, Qty(rows[2]));
  delete[] rows;
}

TEST(OrderRowCheck, Table) {
  auto good = [] {
    CKROptionReqFun0200 r;
    std::memset(&r, 0, sizeof r);
    r.nTradeType = 1;
    r.cOpenClose = '0';
    r.cCovered = '0';
    r.nPriceType = 1;
    r.llQuantity = 1;
    r.llPrice = 1234;
    return r;
  };
  struct {
    const char* name;
    void (*edit)(CKROptionReqFun0200&);
    bool ok;
  } cases[] = {
      {"good", [](CKROptionReqFun0200&) {}, true},
      {"sell, close, covered", [](CKROptionReqFun0200& r) { r.nTradeType = 2, r.cOpenClose = '1', r.cCovered = '1'; },
       true},
      {"side 0", [](CKROptionReqFun0200& r) { r.nTradeType = 0; }, false},
      {"side 3", [](CKROptionReqFun0200& r) { r.nTradeType = 3; }, false},
      {"open/close 2", [](CKROptionReqFun0200& r) { r.cOpenClose = '2'; }, false},
      {"open/close zero byte", [](CKROptionReqFun0200& r) { r.cOpenClose = 0; }, false},
      {"covered 'Y'", [](CKROptionReqFun0200& r) { r.cCovered = 'Y'; }, false},
      {"quantity 0", [](CKROptionReqFun0200& r) { r.llQuantity = 0; }, false},
      {"quantity below 0", [](CKROptionReqFun0200& r) { r.llQuantity = -1; }, false},
      {"limit price 0", [](CKROptionReqFun0200& r) { r.llPrice = 0; }, false},
      {"limit price below 0", [](CKROptionReqFun0200& r) { r.llPrice = -10; }, false},
      {"price type 9, price 0", [](CKROptionReqFun0200& r) { r.nPriceType = 9, r.llPrice = 0; }, false},
      {"price type 9, price set", [](CKROptionReqFun0200& r) { r.nPriceType = 9; }, true},
      {"market order, price 0", [](CKROptionReqFun0200& r) { r.nPriceType = 2, r.llPrice = 0; }, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    CKROptionReqFun0200 rows[3] = {good(), good(), good()};
    c.edit(rows[2]);  // the bad row last: every row is looked at
    EXPECT_EQ(c.ok, KrOptionOrderRowsSendable(rows, 3));
    EXPECT_EQ(c.ok, KrOptionOrderRowsSendable(rows + 2, 1));
  }
  CKROptionReqFun0200 one = good();
  EXPECT_FALSE(KrOptionOrderRowsSendable(nullptr, 1));
  EXPECT_FALSE(KrOptionOrderRowsSendable(&one, 0));
}

}  // namespace
