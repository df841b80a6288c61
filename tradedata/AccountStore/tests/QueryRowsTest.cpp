// The change test and the fill merge of the kept queries, on plain rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QueryRows.h"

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

}  // namespace
