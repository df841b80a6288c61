// The change test and the fill merge of the kept queries, on plain rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QueryRows.h"
#include "TradeRecCreditQuery.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockQuery.h"

namespace {

const int kRow = 32;
// text at 0 (8 bytes), int32 at 8, int64 at 12, double at 20, byte at 28; byte 30 is never compared.
const KR_RowField kFields[] = {{0, 8, KR_ROWFIELD_TEXT}, {8, 0, KR_ROWFIELD_INT32}, {12, 0, KR_ROWFIELD_INT64},
                               {20, 0, KR_ROWFIELD_DOUBLE}, {28, 0, KR_ROWFIELD_BYTE}};

struct R {
  const char* text;
  int i;
  long long q;
  double d;
  char b;
  char other;
};

std::vector<char> Rows(std::initializer_list<R> rs) {
  std::vector<char> v;
  for (const R& r : rs) {
    char row[kRow] = {};
    std::strncpy(row, r.text, 8);
    std::memcpy(row + 8, &r.i, 4);
    std::memcpy(row + 12, &r.q, 8);
    std::memcpy(row + 20, &r.d, 8);
    row[28] = r.b;
    row[30] = r.other;
    v.insert(v.end(), row, row + kRow);
  }
  return v;
}

int Count(const std::vector<char>& v) { return static_cast<int>(v.size() / kRow); }

TEST(QueryRowsTest, ChangeTestLooksOnlyAtTheComparedFields) {
  const std::vector<char> base = Rows({{"510050", 1, 100, 1.5, '0', 'x'}, {"510300", 2, 200, 2.5, '1', 'x'}});
  struct Case {
    const char* what;
    std::vector<char> next;
    bool changed;
  } cases[] = {
      {"same rows", base, false},
      {"same rows in another order", Rows({{"510300", 2, 200, 2.5, '1', 'x'}, {"510050", 1, 100, 1.5, '0', 'x'}}), false},
      {"a field not compared", Rows({{"510050", 1, 100, 1.5, '0', 'y'}, {"510300", 2, 200, 2.5, '1', 'z'}}), false},
      {"bytes behind the text's end", [] { auto v = Rows({{"510050", 1, 100, 1.5, '0', 'x'}, {"510300", 2, 200, 2.5, '1', 'x'}}); v[7] = 'Z'; return v; }(), false},
      {"text", Rows({{"510051", 1, 100, 1.5, '0', 'x'}, {"510300", 2, 200, 2.5, '1', 'x'}}), true},
      {"int32", Rows({{"510050", 9, 100, 1.5, '0', 'x'}, {"510300", 2, 200, 2.5, '1', 'x'}}), true},
      {"int64", Rows({{"510050", 1, 101, 1.5, '0', 'x'}, {"510300", 2, 200, 2.5, '1', 'x'}}), true},
      {"double", Rows({{"510050", 1, 100, 1.25, '0', 'x'}, {"510300", 2, 200, 2.5, '1', 'x'}}), true},
      {"byte", Rows({{"510050", 1, 100, 1.5, '0', 'x'}, {"510300", 2, 200, 2.5, '2', 'x'}}), true},
      {"one row fewer", Rows({{"510050", 1, 100, 1.5, '0', 'x'}}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKR_RowSnapshot snap;
    ASSERT_TRUE(snap.Changed(base.data(), Count(base), kRow, kFields)) << "first rows differ from none";
    EXPECT_EQ(c.changed, snap.Changed(c.next.data(), Count(c.next), kRow, kFields));
    // A change becomes the new snapshot: the same rows again are no change.
    EXPECT_FALSE(snap.Changed(c.next.data(), Count(c.next), kRow, kFields));
  }
}

// The option orders of the day and the cancellable orders: a cancel, whole or in part, changes only the status
// and the cancelled quantity of its row, and is a change the windows hear of; so is the remark, which the order
// lists show.
TEST(QueryRowsTest, AnOptionOrdersCancelIsAChange) {
  CKROptionAnsFun0303 rows[2];
  std::memset(rows, 0, sizeof rows);
  for (int i = 0; i < 2; ++i) {
    std::strcpy(rows[i].szSecCode, "510050");
    std::strcpy(rows[i].szOrderNo, i ? "1002" : "1001");
    rows[i].cOrderStatus = '2';  // 已报
    rows[i].nTradeType = 1;
    rows[i].nOrderTime = 93000 + i;
    rows[i].llOrderQty = 3;
    rows[i].llOrderPrice = 2300;
  }
  struct Case {
    const char* what;
    char status;
    long long cancelled, filled;
    const char* remark;
    bool changed;
  } cases[] = {
      {"cancelled", '6', 3, 0, "", true},          {"partly filled, the rest cancelled", '5', 2, 1, "", true},
      {"the status alone", '8', 0, 0, "", true},   {"the cancelled quantity alone", '2', 1, 0, "", true},
      {"the remark alone", '2', 0, 0, "撤单", true},
  };
  for (int fun : {140303, 140304}) {
    const KR_RowFields fields = KR_QueryFields(fun);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(fun) + " " + c.what);
      CKR_RowSnapshot snap;
      ASSERT_TRUE(snap.Changed(reinterpret_cast<const char*>(rows), 2, sizeof rows[0], fields));
      CKROptionAnsFun0303 next[2];
      std::memcpy(next, rows, sizeof rows);
      next[1].cOrderStatus = c.status;
      next[1].llCancelledQty = c.cancelled;
      next[1].llFilledQty = c.filled;
      std::strcpy(next[1].szRemark, c.remark);
      EXPECT_EQ(c.changed, snap.Changed(reinterpret_cast<const char*>(next), 2, sizeof next[0], fields));
    }
  }
}

TEST(QueryRowsTest, ChangeTestWithoutRowsOrWithAPartnerOfItsOwnForEveryOldRow) {
  CKR_RowSnapshot snap;
  EXPECT_FALSE(snap.Changed(nullptr, 0, kRow, kFields)) << "no rows, none before";
  // Every old row needs a current row of its own: two old A and one current A is a row gone and one come.
  const std::vector<char> two = Rows({{"A", 1, 1, 1, '0', 0}, {"B", 1, 1, 1, '0', 0}});
  const std::vector<char> twoA = Rows({{"A", 1, 1, 1, '0', 0}, {"A", 1, 1, 1, '0', 0}});
  ASSERT_TRUE(snap.Changed(twoA.data(), 2, kRow, kFields));
  EXPECT_FALSE(snap.Changed(twoA.data(), 2, kRow, kFields)) << "the same twins";
  EXPECT_TRUE(snap.Changed(two.data(), 2, kRow, kFields)) << "one A went, B came";
  EXPECT_TRUE(snap.Changed(twoA.data(), 2, kRow, kFields)) << "B went, an A came";
  EXPECT_TRUE(snap.Changed(nullptr, 0, kRow, kFields)) << "emptied";
  EXPECT_EQ(0, snap.Count());
  // Doubles by value: minus zero is zero.
  const std::vector<char> zero = Rows({{"A", 1, 1, 0.0, '0', 0}});
  const std::vector<char> minusZero = Rows({{"A", 1, 1, -0.0, '0', 0}});
  ASSERT_TRUE(snap.Changed(zero.data(), 1, kRow, kFields));
  EXPECT_FALSE(snap.Changed(minusZero.data(), 1, kRow, kFields));
}

// Every kept query with a change test, against the fields its windows show (the columns of the query panes, the
// order boxes' fund and position reads, the credit strips): a change of any one of them in one row, a row
// added, a row gone and a row that came while its twin went each make a notice; the same rows in another order
// and a change of the position string alone (the server's place mark, shown nowhere) do not.
enum ShownKind { kText, kByte, kInt32, kInt64, kDouble };
struct Shown {
  const char* name;
  int offset;
  int size;  // bytes of a text
  ShownKind kind;
};
#define SHOWN_TEXT(Rec, f) {#f, static_cast<int>(offsetof(Rec, f)), static_cast<int>(sizeof(Rec::f)), kText}
#define SHOWN(Rec, f, k) {#f, static_cast<int>(offsetof(Rec, f)), 0, k}

// A field set to a value of the row's own (row 0 and row 1 differ in every field), or moved on from it.
void SetField(char* row, const Shown& f, int rowNo, bool moved) {
  char* p = row + f.offset;
  switch (f.kind) {
    case kText: {
      const std::string t = (moved ? "CHG" : "T") + std::to_string(rowNo) + f.name;
      std::memset(p, 0, static_cast<size_t>(f.size));
      std::memcpy(p, t.data(), std::min(t.size(), static_cast<size_t>(f.size) - 1));
      break;
    }
    case kByte: *p = static_cast<char>((moved ? 'a' : '0') + rowNo); break;
    case kInt32: {
      const int32_t v = 10 + rowNo + (moved ? 1000 : 0);
      std::memcpy(p, &v, sizeof v);
      break;
    }
    case kInt64: {
      const int64_t v = 100 + rowNo + (moved ? 1000 : 0);
      std::memcpy(p, &v, sizeof v);
      break;
    }
    case kDouble: {
      const double v = 1.5 + rowNo + (moved ? 0.25 : 0);
      std::memcpy(p, &v, sizeof v);
      break;
    }
  }
}

TEST(QueryRowsTest, EveryKeptQueryTellsOfEachFieldItsWindowsShowAndOfRowsComeAndGone) {
  typedef CKRStockAnsFun0303 SO;
  typedef CKROptionAnsFun0303 OO;
  typedef CKRStockAnsFun0302 SH;
  typedef CKROptionAnsFun0302 OH;
  typedef CKRStockAnsFun0301 SF;
  typedef CKROptionAnsFun0301 OF;
  typedef CKRCreditAnsFun0300 CL;
  typedef CKRCreditAnsFun0302 CA;
  const std::vector<Shown> stockOrder = {
      SHOWN(SO, nMarket, kInt32),     SHOWN_TEXT(SO, szHolderAccount), SHOWN_TEXT(SO, szSecCode),
      SHOWN_TEXT(SO, szSecName),      SHOWN_TEXT(SO, szOrderNo),       SHOWN(SO, cOrderStatus, kByte),
      SHOWN(SO, nKind, kInt32),       SHOWN(SO, nDate, kInt32),        SHOWN(SO, nTime, kInt32),
      SHOWN(SO, llOrderQty, kInt64),  SHOWN(SO, llOrderPrice, kInt64), SHOWN(SO, llFilledQty, kInt64),
      SHOWN(SO, llAvgPrice, kInt64),  SHOWN(SO, llCancelledQty, kInt64)};
  const std::vector<Shown> optionOrder = {
      SHOWN(OO, nMarket, kInt32),      SHOWN_TEXT(OO, szHolderAccount), SHOWN_TEXT(OO, szContractCode),
      SHOWN_TEXT(OO, szTradeCode),     SHOWN_TEXT(OO, szContractName),  SHOWN_TEXT(OO, szSecCode),
      SHOWN_TEXT(OO, szUnderlyingName), SHOWN_TEXT(OO, szOrderNo),      SHOWN(OO, cOrderStatus, kByte),
      SHOWN(OO, nTradeType, kInt32),   SHOWN(OO, cOpenClose, kByte),    SHOWN(OO, cCovered, kByte),
      SHOWN(OO, nPriceType, kInt32),   SHOWN(OO, nOrderDate, kInt32),   SHOWN(OO, nOrderTime, kInt32),
      SHOWN(OO, llOrderQty, kInt64),   SHOWN(OO, llOrderPrice, kInt64), SHOWN(OO, llFilledQty, kInt64),
      SHOWN(OO, llAvgPrice, kInt64),   SHOWN(OO, llCancelledQty, kInt64), SHOWN_TEXT(OO, szRemark)};
  const std::vector<Shown> stockHold = {
      SHOWN(SH, nMarket, kInt32),        SHOWN_TEXT(SH, szHolderAccount),  SHOWN_TEXT(SH, szSecCode),
      SHOWN_TEXT(SH, szSecName),         SHOWN(SH, llShareBalance, kInt64), SHOWN(SH, llSellable, kInt64),
      SHOWN(SH, llCreateRedeem, kInt64), SHOWN(SH, llHolding, kInt64),    SHOWN(SH, llFrozen, kInt64),
      SHOWN(SH, llCostPrice, kInt64),    SHOWN(SH, dMarketValue, kDouble), SHOWN(SH, dFloatProfit, kDouble)};
  const std::vector<Shown> optionHold = {
      SHOWN(OH, nMarket, kInt32),         SHOWN_TEXT(OH, szHolderAccount),    SHOWN_TEXT(OH, szContractCode),
      SHOWN_TEXT(OH, szTradeCode),        SHOWN_TEXT(OH, szContractName),     SHOWN_TEXT(OH, szSecCode),
      SHOWN_TEXT(OH, szUnderlyingName),   SHOWN(OH, cPositionSide, kByte),    SHOWN(OH, llPrevPosition, kInt64),
      SHOWN(OH, llQuantity2, kInt64),     SHOWN(OH, llAvailable, kInt64),     SHOWN(OH, llTotalPosition, kInt64),
      SHOWN(OH, llQuantity5, kInt64),     SHOWN(OH, llQuantity6, kInt64),     SHOWN(OH, llCurPrice, kInt64),
      SHOWN(OH, llOpenedToday, kInt64),   SHOWN(OH, llClosedToday, kInt64),   SHOWN(OH, dMargin, kDouble),
      SHOWN(OH, llCostPrice, kInt64),     SHOWN(OH, dContractCost, kDouble),  SHOWN(OH, dMarketValue, kDouble),
      SHOWN(OH, dFloatProfit, kDouble),   SHOWN(OH, dExerciseProfit, kDouble)};
  const std::vector<Shown> stockFunds = {
      SHOWN_TEXT(SF, szAccText3),   SHOWN(SF, cCurrency, kByte),      SHOWN(SF, dAvailable, kDouble),
      SHOWN(SF, dAmount2, kDouble), SHOWN(SF, dAmount3, kDouble),     SHOWN(SF, dMarketValue, kDouble),
      SHOWN(SF, dAmount5, kDouble), SHOWN(SF, dTotalAssets, kDouble), SHOWN(SF, dAmount7, kDouble)};
  const std::vector<Shown> optionFunds = {
      SHOWN_TEXT(OF, szFundAccount),    SHOWN(OF, cCurrency, kByte),     SHOWN(OF, dAvailable, kDouble),
      SHOWN(OF, dWithdrawable, kDouble), SHOWN(OF, dAmount3, kDouble),   SHOWN(OF, dOptionMarketValue, kDouble),
      SHOWN(OF, dAmount5, kDouble),     SHOWN(OF, dDynamicEquity, kDouble), SHOWN(OF, dAmount7, kDouble),
      SHOWN(OF, dAmount8, kDouble),     SHOWN(OF, dMarginFrozen, kDouble), SHOWN(OF, dAmount10, kDouble),
      SHOWN(OF, dRiskDegree1, kDouble), SHOWN(OF, dRiskDegree2, kDouble)};
  // The lendable securities' local row is 100 bytes: its amount is the 64-bit value at 92.
  const std::vector<Shown> loan = {SHOWN(CL, nMarket, kInt32), SHOWN_TEXT(CL, szSecCode), SHOWN_TEXT(CL, szSecName),
                                   {"amount", 92, 0, kInt64}};
  const std::vector<Shown> credit = {
      SHOWN_TEXT(CA, szAccText3),    SHOWN(CA, cCurrency, kByte),   SHOWN(CA, dAvailable, kDouble),
      SHOWN(CA, dAmount2, kDouble),  SHOWN(CA, dAmount3, kDouble),  SHOWN(CA, dAmount4, kDouble),
      SHOWN(CA, dAmount5, kDouble),  SHOWN(CA, dAmount6, kDouble),  SHOWN(CA, dAmount7, kDouble),
      SHOWN(CA, dAmount8, kDouble),  SHOWN(CA, dAmount9, kDouble),  SHOWN(CA, dAmount10, kDouble),
      SHOWN(CA, dAmount11, kDouble), SHOWN(CA, dAmount12, kDouble), SHOWN(CA, dAmount13, kDouble),
      SHOWN(CA, dAmount14, kDouble), SHOWN(CA, dAmount15, kDouble), SHOWN(CA, dAmount16, kDouble)};
  struct Kind {
    int funNo;
    int rowSize;
    const std::vector<Shown>* shown;
    int positionAt;  // -1: the row has no position string
  } kinds[] = {
      {110303, sizeof(SO), &stockOrder, offsetof(SO, szPosition)},
      {110304, sizeof(SO), &stockOrder, offsetof(SO, szPosition)},
      {140303, sizeof(OO), &optionOrder, offsetof(OO, szPosition)},
      {140304, sizeof(OO), &optionOrder, offsetof(OO, szPosition)},
      {110302, sizeof(SH), &stockHold, offsetof(SH, szPosition)},
      {140302, sizeof(OH), &optionHold, offsetof(OH, szPosition)},
      {110301, sizeof(SF), &stockFunds, -1},
      {140301, sizeof(OF), &optionFunds, -1},
      {120301, 100, &loan, offsetof(CL, szPosition)},
      {120302, sizeof(CA), &credit, -1},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.funNo);
    const KR_RowFields fields = KR_QueryFields(k.funNo);
    ASSERT_GT(fields.count, 0u);
    const size_t size = static_cast<size_t>(k.rowSize);
    // Three rows that differ in every shown field.
    std::vector<char> rows(3 * size, 0);
    for (int r = 0; r < 3; ++r)
      for (const Shown& f : *k.shown) SetField(&rows[r * size], f, r, false);
    auto rowsOf = [&](std::initializer_list<int> which) {
      std::vector<char> v;
      for (int r : which) v.insert(v.end(), rows.begin() + r * size, rows.begin() + (r + 1) * size);
      return v;
    };
    auto changedFrom = [&](const std::vector<char>& before, const std::vector<char>& after) {
      CKR_RowSnapshot snap;
      snap.Changed(before.data(), static_cast<int>(before.size() / size), k.rowSize, fields);
      return snap.Changed(after.data(), static_cast<int>(after.size() / size), k.rowSize, fields);
    };
    const std::vector<char> base = rowsOf({0, 1});
    for (const Shown& f : *k.shown) {
      std::vector<char> next = base;
      SetField(&next[size], f, 1, true);
      EXPECT_TRUE(changedFrom(base, next)) << f.name << " changed";
    }
    EXPECT_TRUE(changedFrom(base, rowsOf({0, 1, 2}))) << "a row added";
    EXPECT_TRUE(changedFrom(base, rowsOf({0}))) << "a row gone";
    EXPECT_TRUE(changedFrom(rowsOf({0, 0}), base)) << "a row came while its twin went";
    EXPECT_FALSE(changedFrom(base, rowsOf({1, 0}))) << "the same rows in another order";
    if (k.positionAt >= 0) {
      std::vector<char> next = base;
      std::memcpy(&next[size + k.positionAt], "KRCD_9", 6);
      EXPECT_FALSE(changedFrom(base, next)) << "the position string alone";
    }
  }
}

TEST(QueryRowsTest, FillBookDropsRowsHeldBeforeAndKeepsTwinsOfOneAnswer) {
  const KR_RowField key[] = {{0, 8, KR_ROWFIELD_TEXT}, {8, 0, KR_ROWFIELD_INT32}};
  CKR_FillBook book;
  const std::vector<char> first = Rows({{"F1", 1, 0, 0, 0, 'a'}, {"F2", 1, 0, 0, 0, 'a'}});
  EXPECT_EQ(2, book.Merge(first.data(), 2, kRow, key));
  // F1 again (other bytes differ outside the key): dropped. F3 twice in one answer: both kept.
  const std::vector<char> second = Rows({{"F1", 1, 0, 0, 0, 'b'}, {"F3", 1, 0, 0, 0, 'a'}, {"F3", 1, 0, 0, 0, 'a'}});
  EXPECT_EQ(2, book.Merge(second.data(), 3, kRow, key));
  ASSERT_EQ(4, book.Count());
  EXPECT_EQ('a', book.Rows()[30]) << "the row held first stays";
  EXPECT_EQ(std::string("F3"), std::string(book.Rows() + 3 * kRow));
  // Now both F3 are held: a third one is a duplicate.
  const std::vector<char> third = Rows({{"F3", 1, 0, 0, 0, 'c'}, {"F3", 2, 0, 0, 0, 'c'}});
  EXPECT_EQ(1, book.Merge(third.data(), 2, kRow, key));
  EXPECT_EQ(5, book.Count());
  EXPECT_EQ(0, book.Merge(nullptr, 3, kRow, key));
  book.Clear();
  EXPECT_EQ(0, book.Count());
  EXPECT_EQ(2, book.Merge(first.data(), 2, kRow, key)) << "after a clear nothing is held";
}

TEST(QueryRowsTest, TextsEqualUpToTheirEndHashAlikeWhateverTheirWidth) {
  // Texts of a field of each width class (part of a word, one word, words and a tail), with the bytes
  // behind a text's end and behind the field differing.
  struct Case {
    int size;
    const char* a;  // raw bytes, 24 of them, '~' standing for a zero byte
    const char* b;
    bool equal;
  } cases[] = {
      {3, "AB~xxxxxxxxxxxxxxxxxxxxx", "AB~yyyyyyyyyyyyyyyyyyyyy", true},
      {3, "ABCxxxxxxxxxxxxxxxxxxxxx", "ABCyyyyyyyyyyyyyyyyyyyyy", true},  // no end within the field
      {3, "ABCxxxxxxxxxxxxxxxxxxxxx", "ABDxxxxxxxxxxxxxxxxxxxxx", false},
      {8, "ABCDEFGHxxxxxxxxxxxxxxxx", "ABCDEFGHyyyyyyyyyyyyyyyy", true},
      {8, "ABCDEFG~xxxxxxxxxxxxxxxx", "ABCDEFGHxxxxxxxxxxxxxxxx", false},
      {8, "~BCDEFGHxxxxxxxxxxxxxxxx", "~xxxxxxxxxxxxxxxxxxxxxxx", true},  // empty texts
      {11, "ABCDEFGHIJ~xxxxxxxxxxxxx", "ABCDEFGHIJ~yyyyyyyyyyyyy", true},
      {11, "ABCDEFGHIJKxxxxxxxxxxxxx", "ABCDEFGHIJK~yyyyyyyyyyyy", true},
      {11, "ABCDEFGHIJ~xxxxxxxxxxxxx", "ABCDEFGHIJKxxxxxxxxxxxxx", false},
      {20, "ABCDEFGHIJKLMNOPQRS~xxxx", "ABCDEFGHIJKLMNOPQRS~yyyy", true},
      {20, "ABCDEFGHIJKLMNOPQRSTxxxx", "ABCDEFGHIJKLMNOPQRSTyyyy", true},
      {20, "ABCDEFGHIJKLMNOPQRST~xxx", "ABCDEFGHZJKLMNOPQRST~xxx", false},
      {20, "ABCDEFGH~JKLMNOPQRSTxxxx", "ABCDEFGH~xxxxxxxxxxxxxxx", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b + " in " + std::to_string(c.size));
    char a[24], b[24];
    for (int i = 0; i < 24; ++i) {
      a[i] = c.a[i] == '~' ? 0 : c.a[i];
      b[i] = c.b[i] == '~' ? 0 : c.b[i];
    }
    const KR_RowField field[] = {{0, c.size, KR_ROWFIELD_TEXT}};
    EXPECT_EQ(c.equal, KR_RowsEqualOn(a, b, field));
    if (c.equal) EXPECT_EQ(KR_RowHashOn(a, field), KR_RowHashOn(b, field));
  }
}

TEST(QueryRowsTest, FillBookHashingPartOfTheKeyStillComparesAllOfIt) {
  // Only the text is hashed: rows with one text but another number meet in the index and are told
  // apart by the comparison.
  const KR_RowField key[] = {{0, 8, KR_ROWFIELD_TEXT}, {8, 0, KR_ROWFIELD_INT32}};
  const KR_RowFields hashedText(key, 1);
  CKR_FillBook book;
  std::vector<char> day;
  for (int i = 0; i < 200; ++i) {
    const std::vector<char> r = Rows({{"F1", i, 0, 0, 0, 'a'}});
    day.insert(day.end(), r.begin(), r.end());
  }
  EXPECT_EQ(100, book.Merge(day.data(), 100, kRow, hashedText));
  EXPECT_EQ(100, book.Merge(day.data() + 50 * kRow, 150, kRow, hashedText)) << "50 held again, 100 new";
  EXPECT_EQ(200, book.Count());
  for (int i = 0; i < 200; ++i) {
    int n;
    std::memcpy(&n, book.Rows() + i * kRow + 8, 4);
    ASSERT_EQ(i, n) << "rows in order of arrival";
  }
  EXPECT_EQ(0, book.Merge(day.data(), 200, kRow, hashedText));
}

TEST(QueryRowsTest, FillBookOverADayOfAnswersKeepsEachFillOnceInOrderOfArrival) {
  // Answers of 8 rows stepping on by 5: each answer repeats 2 fills held before (one at its front,
  // one in its middle) and brings one new fill twice; the index grows many times past its first
  // size, with duplicates on both sides of each growth.
  const KR_RowField key[] = {{0, 8, KR_ROWFIELD_TEXT}, {8, 0, KR_ROWFIELD_INT32}};
  auto fill = [](int n) {
    const std::string text = "F" + std::to_string(n);
    return Rows({{text.c_str(), n % 3, 0, 0, 0, static_cast<char>('a' + n % 20)}});
  };
  for (const bool reserved : {false, true}) {
    SCOPED_TRACE(reserved ? "room made first" : "grown as it goes");
    CKR_FillBook book;
    if (reserved) book.Reserve(3000, kRow);
    const char* first = nullptr;
    int expected = 0;
    for (int a = 0; a < 500; ++a) {
      std::vector<char> answer;
      const int from = a * 5;
      // held again at the front (a > 0), new fills, held again in the middle, a twin of one answer.
      std::vector<int> numbers = {from - 2, from, from + 1, from - 1, from + 2, from + 3, from + 3, from + 4};
      int fresh = 0;
      for (int n : numbers) {
        if (n < 0) continue;
        const std::vector<char> r = fill(n);
        answer.insert(answer.end(), r.begin(), r.end());
        if (n >= from) ++fresh;
      }
      ASSERT_EQ(fresh, book.Merge(answer.data(), Count(answer), kRow, key)) << "answer " << a;
      expected += fresh;
      if (a == 0) first = book.Rows();
      if (reserved) ASSERT_EQ(first, book.Rows()) << "held rows moved in a book with room, answer " << a;
    }
    ASSERT_EQ(expected, book.Count());
    // Order of arrival: 0 1 2 3 3 4 5 6 7 8 8 9 ...
    std::vector<int> seen;
    for (int i = 0; i < book.Count(); ++i) {
      int n;
      std::memcpy(&n, book.Rows() + i * kRow + 8, 4);
      seen.push_back(std::atoi(book.Rows() + i * kRow + 1));
      ASSERT_EQ(seen.back() % 3, n);
      ASSERT_EQ('a' + seen.back() % 20, book.Rows()[i * kRow + 30]);
    }
    for (size_t i = 1; i < seen.size(); ++i) {
      const bool twin = seen[i] % 5 == 3 && seen[i - 1] == seen[i];
      ASSERT_TRUE(twin || seen[i] == seen[i - 1] + 1) << "at " << i << ": " << seen[i - 1] << " then " << seen[i];
    }
    // The whole day again: every row is held.
    std::vector<char> day(book.Rows(), book.Rows() + static_cast<size_t>(book.Count()) * kRow);
    EXPECT_EQ(0, book.Merge(day.data(), Count(day), kRow, key));
  }
}

}  // namespace
