// The contract list's rules, by table: the request row, the dates from the basic information, the filter
// choices, the cascade and the filter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrContractBoardCore.h"
#include "TradeRecOptionOrder.h"

using namespace krcontract;

namespace {

// The core addresses rows by plain byte numbers; these checks tie them to the structures, so a
// changed layout stops the build instead of letting the functions read the wrong bytes.
static_assert(sizeof(CKROptionAnsFun0122) == kRowSize, "the answer row");
static_assert(sizeof(CKROptionReqFun0122) == kRequestSize, "the request row");
static_assert(sizeof(KRMD_struOptionBasicInfo) == kBasicInfoSize, "the basic information");
// The month and flag offsets have no check of their own because they lie inside this code: 27 - 20
// = 7 and 31 - 20 = 11, which in "510050C2701M02500" are "2701" and 'M'.
static_assert(offsetof(CKROptionAnsFun0122, szTradeCode) == kCodeAt, "code");
static_assert(offsetof(CKROptionAnsFun0122, szUnderlying) == kUnderlyingAt, "underlying");
static_assert(offsetof(CKROptionAnsFun0122, cCallPut) == kCallPutAt, "call or put");
static_assert(offsetof(CKROptionAnsFun0122, nContractUnit) == kUnitAt, "unit");
static_assert(offsetof(CKROptionAnsFun0122, nDeliveryDate) == kDeliveryAt, "delivery");
static_assert(offsetof(CKROptionAnsFun0122, nLastTradeDate) == kLastTradeAt, "last trade");
static_assert(offsetof(CKROptionAnsFun0122, nExpireDate) == kExpireAt, "expiry");
static_assert(offsetof(CKROptionAnsFun0122, nExerciseDate) == kExerciseAt, "exercise");

CKROptionAnsFun0122 Row(const char* code, const char* underlying, char callPut, int unit = 10000) {
  CKROptionAnsFun0122 r;
  std::memset(&r, 0, sizeof r);
  // The whole field size is given on purpose: a 24-character code fills the field without a
  // closing zero, and a shorter one is padded with zeros.
  std::strncpy(r.szTradeCode, code, sizeof r.szTradeCode);
  std::strncpy(r.szUnderlying, underlying, sizeof r.szUnderlying);
  r.cCallPut = callPut;
  r.nContractUnit = unit;
  // The dates start as a nonzero value, so a 0 found after the fill proves that it cleared them.
  r.nDeliveryDate = r.nLastTradeDate = r.nExpireDate = r.nExerciseDate = 19990101;
  return r;
}

// The date arguments run expiry, last trade, delivery, exercise, the same order as the expected
// values in the fill test, not the order of the record's fields.
KRMD_struOptionBasicInfo Info(const char* code, int64_t unit, int expire, int last, int delivery, int exercise) {
  KRMD_struOptionBasicInfo b;
  std::memset(&b, 0, sizeof b);
  std::strncpy(b.szTradeCode, code, sizeof b.szTradeCode);
  b.iContractUnit = unit;
  b.nExpireDate = expire;
  b.nDate2 = last;
  b.nDate4 = delivery;
  b.nExerciseDate = exercise;
  return b;
}

// Packs the structures end to end, the form in which the core functions take their rows.
std::vector<char> Rows(const std::vector<CKROptionAnsFun0122>& v) {
  std::vector<char> out(v.size() * sizeof(CKROptionAnsFun0122));
  if (!v.empty()) std::memcpy(out.data(), v.data(), out.size());
  return out;
}
// A 32-bit field of row i (the rows are packed: read by copy).
int IntAt(const std::vector<char>& rows, int i, int at) {
  int32_t v;
  std::memcpy(&v, rows.data() + (size_t)i * kRowSize + at, 4);
  return v;
}
// Names the rows by their codes in order, so a test can compare both which rows passed and their
// order. The length is limited to 24 because a full code has no closing zero.
std::vector<std::string> Codes(const std::vector<char>& rows) {
  std::vector<std::string> v;
  for (size_t i = 0; i < rows.size() / kRowSize; ++i)
    v.push_back(std::string(rows.data() + i * kRowSize + kCodeAt, strnlen(rows.data() + i * kRowSize + kCodeAt, 24)));
  return v;
}

TEST(ContractBoardCore, RequestCarriesTheLoginBlockAndFive) {
  std::vector<char> login(220);
  // The bytes run from 1 to 220, all different and none zero, so a shifted or shortened copy can't
  // go unnoticed.
  for (size_t i = 0; i < login.size(); ++i) login[i] = char(i + 1);
  std::vector<char> row = ContractRequest(login.data());
  ASSERT_EQ(314u, row.size());
  EXPECT_EQ(0, std::memcmp(row.data(), login.data(), 220));
  CKROptionReqFun0122 req;
  // Copying into the structure reads the mode through its own layout, which checks that byte 220
  // is where that field lies.
  std::memcpy(&req, row.data(), sizeof req);
  EXPECT_EQ(5, req.nMode);
  // The value ends at byte 224, which leaves 314 - 224 = 90 zero bytes.
  EXPECT_EQ(std::vector<char>(90, 0), std::vector<char>(row.begin() + 224, row.end()));
  row = ContractRequest(nullptr);
  EXPECT_EQ(std::vector<char>(220, 0), std::vector<char>(row.begin(), row.begin() + 220));
}

TEST(ContractBoardCore, BasicInformationGivesDatesAndUnitByTheFullCode) {
  // The second row's code is a 24-character code equal to the first record's for 23 characters only; the
  // third has no record. Two records match the fourth: the first one counts.
  const char full[] = "510050C2701M0250000000AB";
  // Differs from the code above only in its 24th character, so a comparison one character short
  // would wrongly give this row the other's dates.
  const char near[] = "510050C2701M0250000000AC";
  std::vector<char> rows = Rows({Row("510050C2701M02500", "50ETF", '0', 10000), Row(near, "50ETF", '1', 10000),
                                 Row("510050P9999M00001", "50ETF", '1', 5000), Row(full, "50ETF", '0', 10000)});
  // The first unit has 7 in its upper 32 bits; the expected 10100 shows that only the low half
  // reaches the row. The last record repeats a code with values of 1, which would appear if a
  // later match replaced the first.
  std::vector<KRMD_struOptionBasicInfo> infos = {
      Info("510050C2701M02500", (int64_t(7) << 32) | 10100, 20270127, 20270101, 20270128, 20270126),
      Info(full, 9000, 20270224, 20270201, 20270225, 20270223), Info(full, 1, 1, 1, 1, 1)};
  FillFromBasicInfo(rows.data(), 4, reinterpret_cast<const char*>(infos.data()), (int)infos.size());
  // One line for each row, in row order. The second and third have no matching record, so they
  // expect zero dates and the units they were built with, 10000 and 5000.
  struct Want {
    int unit, expire, last, delivery, exercise;
  } want[] = {{10100, 20270127, 20270101, 20270128, 20270126},
              {10000, 0, 0, 0, 0},
              {5000, 0, 0, 0, 0},
              {9000, 20270224, 20270201, 20270225, 20270223}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(want[i].unit, IntAt(rows, i, kUnitAt)) << i;
    EXPECT_EQ(want[i].expire, IntAt(rows, i, kExpireAt)) << i;
    EXPECT_EQ(want[i].last, IntAt(rows, i, kLastTradeAt)) << i;
    EXPECT_EQ(want[i].delivery, IntAt(rows, i, kDeliveryAt)) << i;
    EXPECT_EQ(want[i].exercise, IntAt(rows, i, kExerciseAt)) << i;
  }
  // Without basic information every date is cleared and the units stay.
  rows = Rows({Row("510050C2701M02500", "50ETF", '0', 10000)});
  // A null record pointer with a count of 0 must still clear the dates, since that step comes
  // before the records are looked at.
  FillFromBasicInfo(rows.data(), 1, nullptr, 0);
  EXPECT_EQ(0, IntAt(rows, 0, kExpireAt));
  EXPECT_EQ(0, IntAt(rows, 0, kDeliveryAt));
  EXPECT_EQ(10000, IntAt(rows, 0, kUnitAt));
}

TEST(ContractBoardCore, ChoicesAccumulateInOrderWithoutRepeatsAcrossAnswers) {
  FilterChoices c;
  std::vector<char> first = Rows({Row("510050C2701M02500", "50ETF", '0'), Row("510050P2702A02500", "50ETF", '1'),
                                  Row("159919C2701M04000", "300ETF", '0')});
  AddChoices(c, first.data(), 3);
  // The second answer repeats the underlying and the flag and brings only a new month, so "2706"
  // is the one choice it may add, at the end of its list.
  std::vector<char> second = Rows({Row("159919C2706M04000", "300ETF", '0')});
  AddChoices(c, second.data(), 1);
  // An empty answer must leave the earlier choices as they are.
  AddChoices(c, nullptr, 0);
  EXPECT_EQ((std::vector<std::string>{"50ETF", "300ETF"}), c.underlyings);
  EXPECT_EQ((std::vector<char>{'M', 'A'}), c.flags);
  EXPECT_EQ((std::vector<std::string>{"2701", "2702", "2706"}), c.months);
  EXPECT_EQ((std::vector<std::string>{"全部", "50ETF", "300ETF"}), UnderlyingItems(c));
  EXPECT_EQ((std::vector<std::string>{"全部", "M", "A"}), FlagItems(c));
  EXPECT_EQ((std::vector<std::string>{"全部", "2701", "2702", "2706"}), MonthItems(c));
  EXPECT_EQ((std::vector<std::string>{"全部", "认购", "认沽"}), CallPutItems());
}

// The cases 4 and -1 lie outside the four lists and must reset nothing; 3 is a valid list, but
// none comes after it.
TEST(ContractBoardCore, EachListResetsTheListsAfterIt) {
  struct Case {
    int changed;
    std::vector<int> reset;
  } cases[] = {{0, {1, 2, 3}}, {1, {2, 3}}, {2, {3}}, {3, {}}, {4, {}}, {-1, {}}};
  for (const Case& c : cases) EXPECT_EQ(c.reset, ListsResetBy(c.changed)) << c.changed;
}

// The last case has a selection index of -1 and an empty flag text; both must become blanks, which
// let every row pass.
TEST(ContractBoardCore, ReadFilterTurnsSelectionsIntoCharacters) {
  struct Case {
    std::string u;
    int cp;
    std::string flag, month;
    char wantCp, wantFlag;
  } cases[] = {{"全部", 0, "全部", "全部", ' ', ' '},
               {"50ETF", 1, "A", "2701", '0', 'A'},
               {"50ETF", 2, "M", "全部", '1', 'M'},
               {"50ETF", -1, "", "全部", ' ', ' '}};
  for (const Case& c : cases) {
    const Filter f = ReadFilter(c.u, c.cp, c.flag, c.month);
    EXPECT_EQ(c.u, f.underlying);
    EXPECT_EQ(c.wantCp, f.callPut) << c.cp;
    EXPECT_EQ(c.wantFlag, f.flag) << c.flag;
    EXPECT_EQ(c.month, f.month);
  }
}

TEST(ContractBoardCore, ApplyFilterNarrowsStepByStep) {
  const char longName[] = "ABCDEFGHIJKLMNOPQRSTUVWX";  // fills the whole 24-character field
  // The fifth row's "50ETF2" begins with "50ETF", so choosing "50ETF" must leave it out: the
  // underlyings are compared whole, not by their beginning.
  std::vector<char> rows = Rows({Row("510050C2701M02500", "50ETF", '0'), Row("510050P2701M02500", "50ETF", '1'),
                                 Row("510050P2706A02450", "50ETF", '1'), Row("159919C2701M04000", "300ETF", '0'),
                                 Row("510050C2702M02600", "50ETF2", '0'),
                                 Row("510500C2701M05000", longName, '0')});
  struct Case {
    const char* name;
    Filter f;
    std::vector<std::string> codes;
  };
  // Filter has its own constructor and can't be filled from a braced list of values, so this
  // builds one for each line of the table.
  auto F = [](const char* u, char cp, char flag, const char* m) {
    Filter f;
    f.underlying = u;
    f.callPut = cp;
    f.flag = flag;
    f.month = m;
    return f;
  };
  // The default filter is expected to return all six codes in their original order.
  std::vector<std::string> all = Codes(rows);
  const Case cases[] = {
      {"nothing chosen", Filter(), all},
      {"underlying", F("50ETF", ' ', ' ', "全部"),
       {"510050C2701M02500", "510050P2701M02500", "510050P2706A02450"}},
      {"underlying and call", F("50ETF", '0', ' ', "全部"), {"510050C2701M02500"}},
      {"adjusted", F("全部", ' ', 'A', "全部"), {"510050P2706A02450"}},
      {"month exactly four characters", F("全部", ' ', ' ', "2701"),
       {"510050C2701M02500", "510050P2701M02500", "159919C2701M04000", "510500C2701M05000"}},
      {"a longer month text matches nothing", F("全部", ' ', ' ', "27010"), {}},
      {"a shorter month text matches nothing", F("全部", ' ', ' ', "270"), {}},
      {"underlying is no prefix", F("50ETF2", ' ', ' ', "全部"), {"510050C2702M02600"}},
      {"a full-width underlying", F(longName, ' ', ' ', "全部"), {"510500C2701M05000"}},
      {"put of 300ETF", F("300ETF", '1', ' ', "全部"), {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.codes, Codes(ApplyFilter(rows.data(), (int)(rows.size() / kRowSize), c.f))) << c.name;
  EXPECT_TRUE(ApplyFilter(nullptr, 0, Filter()).empty());
}

TEST(ContractBoardCore, LadderCodeIsACleared24ByteBufferOfAtMost23Characters) {
  char out[24];
  // The buffer starts full of 'x', so a byte that LadderCode fails to clear shows up in the check
  // of the tail.
  std::memset(out, 'x', sizeof out);
  LadderCode("510050C2701M02500", out);
  EXPECT_STREQ("510050C2701M02500", out);
  // The code has 17 characters, so the remaining 24 - 17 = 7 bytes must be zero.
  EXPECT_EQ(std::vector<char>(24 - 17, 0), std::vector<char>(out + 17, out + 24));
  // Thirty characters are cut to 23. Reading the buffer back as a string also relies on the zero
  // left in its last byte.
  LadderCode(std::string(30, '9'), out);
  EXPECT_EQ(std::string(23, '9'), std::string(out));
}

}  // namespace
