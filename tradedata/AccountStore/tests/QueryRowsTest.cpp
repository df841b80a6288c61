// The change test and the fill merge of the kept queries, on plain rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QueryRows.h"
#include "TradeRecOptionQuery.h"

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
// and the cancelled quantity of its row, and is a change the windows hear of; the remark is not compared.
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
      {"the remark alone", '2', 0, 0, "撤单", false},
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

TEST(QueryRowsTest, ChangeTestWithoutRowsOrWithAPartnerForEveryOldRow) {
  CKR_RowSnapshot snap;
  EXPECT_FALSE(snap.Changed(nullptr, 0, kRow, kFields)) << "no rows, none before";
  // Every old row finds an equal current row; the two current rows need not be distinct partners.
  const std::vector<char> two = Rows({{"A", 1, 1, 1, '0', 0}, {"B", 1, 1, 1, '0', 0}});
  const std::vector<char> twoA = Rows({{"A", 1, 1, 1, '0', 0}, {"A", 1, 1, 1, '0', 0}});
  ASSERT_TRUE(snap.Changed(twoA.data(), 2, kRow, kFields));
  EXPECT_FALSE(snap.Changed(two.data(), 2, kRow, kFields)) << "each old A finds the current A";
  EXPECT_TRUE(snap.Changed(nullptr, 0, kRow, kFields)) << "emptied";
  EXPECT_EQ(0, snap.Count());
  // Doubles by value: minus zero is zero.
  const std::vector<char> zero = Rows({{"A", 1, 1, 0.0, '0', 0}});
  const std::vector<char> minusZero = Rows({{"A", 1, 1, -0.0, '0', 0}});
  ASSERT_TRUE(snap.Changed(zero.data(), 1, kRow, kFields));
  EXPECT_FALSE(snap.Changed(minusZero.data(), 1, kRow, kFields));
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
