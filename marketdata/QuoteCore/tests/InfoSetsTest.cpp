// The request-served sets: ETF answers cut into baskets and kept by code, basic information handed out in
// full or by codes, option code records translated into contract numbers, and statistic rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrInfoSets.h"

namespace {

// Checks how ETF answers are cut and kept in a book, how basic information is handed out by code,
// how option code records become contract numbers, and how statistic ids and values are paired.
// Small builders make zeroed records with telling values, and the tests pass them as raw bytes
// with a count and, where taken, a row width. Arrays from the New functions belong to the caller,
// so the tests free them with delete[].
KRMD_struETFInfo Etf(const char* code, int baskets, double cash = 0) {
  KRMD_struETFInfo e;
  std::memset(&e, 0, sizeof e);
  std::strncpy(e.szETFCode, code, sizeof e.szETFCode - 1);
  e.nBasketCount = baskets;
  e.dEstimatedCash = cash;
  return e;
}

// The number goes into both the code and the quantity, so a basket row can be recognised later by
// its quantity alone.
KRMD_struETFBasket Part(int n) {
  KRMD_struETFBasket b;
  std::memset(&b, 0, sizeof b);
  std::snprintf(b.szStockCode, sizeof b.szStockCode, "S%d", n);
  b.nQuantity = n;
  return b;
}

std::vector<KRMD_struETFBasket> Parts(int from, int to) {
  std::vector<KRMD_struETFBasket> v;
  for (int i = from; i <= to; ++i) v.push_back(Part(i));
  return v;
}

std::vector<int> Quantities(const KR_EtfEntry& e) {
  std::vector<int> q;
  for (const auto& b : e.basket) q.push_back(int(b.nQuantity));
  return q;
}

// With no basket rows a null pointer is passed along with a count of 0, so the cut also has to
// accept that pair.
KR_EtfCut Cut(const std::vector<KRMD_struETFInfo>& r, const std::vector<KRMD_struETFBasket>& b) {
  return KR_CutEtfAnswer(reinterpret_cast<const char*>(r.data()), int(r.size()), int(sizeof(KRMD_struETFInfo)),
                         b.empty() ? nullptr : reinterpret_cast<const char*>(b.data()), int(b.size()),
                         int(sizeof(KRMD_struETFBasket)));
}

// Basket rows carry no owner; they are dealt out in record order by each record's count. Counts 3
// and 5 over 6 rows give 1 to 3 and 4 to 6, and the second record is counted as short. A negative
// count takes nothing and is not short, and rows left over are dropped without being reported.
TEST(EtfListTest, EachRecordOwnsTheNextRowsItsCountSays) {
  struct Case {
    const char* name;
    std::vector<int> counts;
    int rows;
    std::vector<std::vector<int>> want;
    int shortRecords;
  } cases[] = {
      {"3 and 5 over 8", {3, 5}, 8, {{1, 2, 3}, {4, 5, 6, 7, 8}}, 0},
      {"count past the rows", {3, 5}, 6, {{1, 2, 3}, {4, 5, 6}}, 1},
      {"no basket rows", {2, 1}, 0, {{}, {}}, 2},
      {"negative count owns nothing", {-4, 2}, 2, {{}, {1, 2}}, 0},
      {"rows left over", {1}, 3, {{1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KRMD_struETFInfo> recs;
    for (size_t i = 0; i < c.counts.size(); ++i)
      recs.push_back(Etf(("51000" + std::to_string(i)).c_str(), c.counts[i]));
    KR_EtfCut cut = Cut(recs, Parts(1, c.rows));
    // Stops the test on a size mismatch, since the loop below indexes both lists.
    ASSERT_EQ(cut.etfs.size(), c.want.size());
    EXPECT_EQ(cut.shortRecords, c.shortRecords);
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(cut.etfs[i].first, "51000" + std::to_string(i));
      EXPECT_EQ(Quantities(cut.etfs[i].second), c.want[i]);
      // The count is rewritten to the rows really owned: the record that asked for 5 and got 3
      // ends with 3, and the one with -4 ends with 0.
      EXPECT_EQ(int(cut.etfs[i].second.info.nBasketCount), int(c.want[i].size())) << "the count says the rows it owns";
    }
  }
}

TEST(EtfListTest, AnAnswerReplacesTheEtfsItCarriesAndHandsOutInCodeOrder) {
  CKR_EtfBook book;
  EXPECT_EQ(book.NewRecords(), nullptr);
  EXPECT_EQ(book.NewBaskets(), nullptr);
  // Rows 1 and 2 go to 510300 and row 3 to 510050, because the cut follows the order of the
  // records and not of the codes.
  book.Apply(Cut({Etf("510300", 2, 1.5), Etf("510050", 1, 2.5)}, Parts(1, 3)));
  ASSERT_EQ(book.Count(), 2);
  EXPECT_EQ(book.BasketTotal(), 3);
  // A second answer with a new cash component and basket for 510050 only.
  book.Apply(Cut({Etf("510050", 2, 9.5)}, Parts(7, 8)));
  EXPECT_EQ(book.Count(), 2);
  ASSERT_NE(book.Find("510050"), nullptr);
  EXPECT_EQ(double(book.Find("510050")->info.dEstimatedCash), 9.5);
  EXPECT_EQ(Quantities(*book.Find("510050")), (std::vector<int>{7, 8}));
  // 510300 was not in the second answer and keeps its first basket.
  EXPECT_EQ(Quantities(*book.Find("510300")), (std::vector<int>{1, 2}));
  EXPECT_EQ(book.Find("159919"), nullptr);

  char* recs = book.NewRecords();
  const KRMD_struETFInfo* r = reinterpret_cast<const KRMD_struETFInfo*>(recs);
  // 510050 comes first although it arrived second.
  EXPECT_STREQ(r[0].szETFCode, "510050");
  EXPECT_STREQ(r[1].szETFCode, "510300");
  const KRMD_struETFInfo zero = {};
  EXPECT_EQ(std::memcmp(&r[2], &zero, sizeof zero), 0) << "two zero records follow";
  delete[] recs;
  char* bs = book.NewBaskets();
  const KRMD_struETFBasket* b = reinterpret_cast<const KRMD_struETFBasket*>(bs);
  std::vector<int> q;
  // Reads six rows: four baskets in the same code order as the records, then two zero rows behind
  // them.
  for (int i = 0; i < 6; ++i) q.push_back(int(b[i].nQuantity));
  EXPECT_EQ(q, (std::vector<int>{7, 8, 1, 2, 0, 0}));
  delete[] bs;
}

// Copies up to the full field width, so a code of 16 characters is stored without a closing zero
// byte. The hand-out test needs such a code to show that the comparison stops at the field's end.
KRMD_struOptionBasicInfo Basic(const char* code, uint32_t strike) {
  KRMD_struOptionBasicInfo r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.szOptionCode, code, sizeof r.szOptionCode);
  r.nExercisePrice = strike;
  return r;
}

CKRDCM_struOptionMarketCode CodeRecord(const char* code) {
  CKRDCM_struOptionMarketCode c;
  std::memset(&c, 0, sizeof c);
  std::strncpy(c.szOptionCode, code, sizeof c.szOptionCode);
  return c;
}

// 10000001 occurs twice, with strikes 1 and 3, so the strike tells which of the two records a
// lookup returned.
TEST(BasicInfoSetTest, HandsOutAllOrOneSlotPerCode) {
  std::vector<KRMD_struOptionBasicInfo> rows = {Basic("10000001", 1), Basic("10000002", 2), Basic("10000001", 3),
                                                Basic("1000000000000004", 4)};  // a code of all 16 bytes
  CKR_BasicInfoSet set;
  set.Assign(reinterpret_cast<const char*>(rows.data()), int(rows.size()));
  ASSERT_EQ(set.Count(), 4);
  // Starts at a value the call cannot leave standing if it sets the count, so a count that was not
  // written would show.
  int n = -1;
  char* all = set.NewHandOut(nullptr, 0, n);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(std::memcmp(all, rows.data(), 4 * sizeof rows[0]), 0) << "in the order received";
  delete[] all;

  std::vector<CKRDCM_struOptionMarketCode> codes = {CodeRecord("10000002"), CodeRecord("99999999"),
                                                    CodeRecord("10000001"), CodeRecord("1000000000000004")};
  // Slot i answers code i, so the result has as many slots as codes were asked for, unknown ones
  // included.
  char* out = set.NewHandOut(reinterpret_cast<const char*>(codes.data()), int(codes.size()), n);
  ASSERT_EQ(n, 4);
  const KRMD_struOptionBasicInfo* r = reinterpret_cast<const KRMD_struOptionBasicInfo*>(out);
  EXPECT_EQ(uint32_t(r[0].nExercisePrice), 2u);
  const KRMD_struOptionBasicInfo zero = {};
  EXPECT_EQ(std::memcmp(&r[1], &zero, sizeof zero), 0) << "a missing code is a zero slot";
  EXPECT_EQ(uint32_t(r[2].nExercisePrice), 1u) << "the first record of the code";
  EXPECT_EQ(uint32_t(r[3].nExercisePrice), 4u);
  delete[] out;

  set.Clear();
  // With nothing held there is no array to free, and n is set back from 4 to 0.
  EXPECT_EQ(set.NewHandOut(nullptr, 0, n), nullptr);
  EXPECT_EQ(n, 0);
}

// Each number is the option code times 100 plus a two-digit market, as in 10000001 * 100 + 6 =
// 1000000106. Results follow the order of the codes asked for, and an unknown code is skipped
// instead of leaving a slot, so three codes give two numbers.
TEST(BasicInfoSetTest, CodeRecordsBecomeContractNumbersOfTheCodeTable) {
  std::vector<KRMD_struSecurityCode> rows(3);
  std::memset(rows.data(), 0, rows.size() * sizeof rows[0]);
  const char* firsts[3] = {"10000001", "10000002", "10000073"};
  const int32_t numbers[3] = {1000000106, 1000000206, 1000007307};
  for (int i = 0; i < 3; ++i) {
    rows[size_t(i)].nContractNo = numbers[i];
    std::strcpy(rows[size_t(i)].szCode, firsts[i]);
  }
  auto table = CKR_CodeTable::Build(reinterpret_cast<const char*>(rows.data()), 3);
  std::vector<CKRDCM_struOptionMarketCode> codes = {CodeRecord("10000073"), CodeRecord("nothing"),
                                                    CodeRecord("10000001")};
  EXPECT_EQ(KR_ContractNumbersOf(table.get(), reinterpret_cast<const char*>(codes.data()), 3),
            (std::vector<int32_t>{1000007307, 1000000106}));
  // An option code record is 76 bytes, so this points at the second one, the code the table does
  // not hold.
  EXPECT_TRUE(KR_ContractNumbersOf(table.get(), reinterpret_cast<const char*>(codes.data()) + 76, 1).empty());
  EXPECT_TRUE(KR_ContractNumbersOf(nullptr, reinterpret_cast<const char*>(codes.data()), 3).empty());
}

TEST(StatAnswerTest, RowsAreAsManyAsTheFewerOfIdsAndValues) {
  struct Case {
    int ids, values;
    size_t want;
  } cases[] = {{5, 5, 5}, {5, 3, 3}, {3, 5, 3}, {0, 4, 0}, {4, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ids) + " ids, " + std::to_string(c.values) + " values");
    std::vector<int32_t> numbers = {1000000106, 1000000206}, ids;
    std::vector<int64_t> values;
    for (int i = 0; i < c.ids; ++i) ids.push_back(10 + i);
    // Values start at 1 << 33, beyond 32 bits, so one cut to 32 bits would come out as zero and
    // fail.
    for (int i = 0; i < c.values; ++i) values.push_back(int64_t(1) << (33 + i));
    KR_StatAnswer st;
    // Each of the three lists is passed as pointer, row count and row width.
    st.Read(reinterpret_cast<const char*>(numbers.data()), 2, 4, reinterpret_cast<const char*>(ids.data()), c.ids, 4,
            reinterpret_cast<const char*>(values.data()), c.values, 8);
    EXPECT_EQ(st.numbers, numbers);
    const std::vector<KR_struStatRow> rows = st.Rows();
    // Has to stop the test on failure, because the loop indexes ids and values by the number of
    // rows.
    ASSERT_EQ(rows.size(), c.want);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(int32_t(rows[i].nItemId), ids[i]);
      EXPECT_EQ(int64_t(rows[i].iValue), values[i]);
    }
  }
  KR_StatAnswer narrow;  // rows shorter than their field give no rows
  const char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Numbers come 3 bytes wide and values 4, short of their 4 and 8 byte fields, so both lists stay
  // empty; the ids are a full 4 bytes and are still read.
  narrow.Read(bytes, 4, 3, bytes, 2, 4, bytes, 4, 4);
  EXPECT_TRUE(narrow.numbers.empty());
  EXPECT_EQ(narrow.ids.size(), 2u);
  EXPECT_TRUE(narrow.values.empty());
}

}  // namespace
