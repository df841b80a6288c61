// The risk alert rules by table: basic alerts per status character, position alerts per position kind,
// moneyness, the selection by kind, remaining days, assignment rows across position passes, the underlying
// subscription records and the 140308 request row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrRiskNoticeCore.h"

namespace {

// Seven days before the default exercise date of Basic(), which is where the expected 7 remaining
// days come from.
const int kToday = 20270120;

// Makes one basic record, zeroed first so that fields not set here are 0. The status argument
// holds the flags from byte 1 on, in the order suspended, near expiry, adjusted, listing; byte 0
// stays '0'.
KRMD_struOptionBasicInfo Basic(const char* contract, const char* status, char cp = 'C', uint32_t strike = 25000,
                               int exercise = 20270127) {
  KRMD_struOptionBasicInfo b;
  std::memset(&b, 0, sizeof b);
  std::strcpy(b.szOptionCode, contract);
  // The trade code carries a tenth of the strike in five digits: 26000 for a put gives
  // 510050P2701M02600.
  std::snprintf(b.szTradeCode, sizeof b.szTradeCode, "510050%c2701M%05u", cp, strike / 10);
  std::memcpy(b.szContractName, "50ETF购1月2500XXXXXXXXXXXXXX", 24);  // fills its field: no terminator
  std::strcpy(b.szUnderlyingCode, "510050");
  b.cCallOrPut = cp;
  b.nExercisePrice = strike;
  b.nExerciseDate = exercise;
  // Plain integer addition, good for dates inside a month: 20270127 gives 20270128, which the rows
  // show as the delivery date.
  b.nDate4 = exercise + 1;
  b.nExpireDate = exercise;
  std::memcpy(b.arrcStatus, "00000000", 8);
  // Lays the flags over the '0' characters without a terminator, so "0100" leaves the field as
  // "00100000". A status may have at most seven characters.
  std::memcpy(b.arrcStatus + 1, status, std::strlen(status));
  return b;
}

// Makes one position. The default trade code stays the same whatever the contract, so a test that
// depends on the trade code has to pass its own.
CKROptionAnsFun0302 Position(const char* contract, char side, const char* underlying = "510050",
                             const char* trade = "510050C2701M02500") {
  CKROptionAnsFun0302 p;
  std::memset(&p, 0, sizeof p);
  std::strcpy(p.szContractCode, contract);
  std::strcpy(p.szTradeCode, trade);
  std::strcpy(p.szSecCode, underlying);
  p.cPositionSide = side;
  return p;
}

// The default side '1' is the short side, the one that yields an assignment alert; '0' is for the
// row that must be dropped.
CKROptionAnsFun0308 Assignment(const char* contract, char side = '1') {
  CKROptionAnsFun0308 a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.szContractCode, contract);
  a.cPositionSide = side;
  return a;
}

// Reduces rows to their texts so that a whole result, order included, compares in one step. The
// length is bounded by 64, so a text without a terminator does not run on into the next field.
std::vector<std::string> Texts(const std::vector<KrRiskAlertRow>& rows) {
  std::vector<std::string> out;
  for (const KrRiskAlertRow& r : rows) out.push_back(std::string(r.szText, strnlen(r.szText, 64)));
  return out;
}

// Each flag alone gives one row, and a character outside the known ones, such as '2', gives none.
// The second half sets all flags at once to fix the order of rows within a record and between
// records.
TEST(RiskNoticeCore, BasicAlertsPerStatusInTheirOrder) {
  struct Case {
    const char* status;  // bytes 213..216
    std::vector<std::string> texts;
    int suspended, near, adjusted;
    char listing;
  } cases[] = {
      {"0000", {}, 0, 0, 0, 0},
      {"1000", {krrisk::kTextSuspended}, 1, 0, 0, 0},
      {"0100", {krrisk::kTextNearExpiry}, 0, 1, 0, 0},
      {"0010", {krrisk::kTextAdjusted}, 0, 0, 1, 0},
      {"000D", {krrisk::kTextDelisted}, 0, 0, 0, 'D'},
      {"000A", {krrisk::kTextListed}, 0, 0, 0, 'A'},
      {"2222", {}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const KRMD_struOptionBasicInfo b = Basic("10000001", c.status);
    const std::vector<KrRiskAlertRow> rows = krrisk::BuildBasicAlerts(&b, 1, kToday);
    // An ASSERT, because rows[0] is read below: a wrong count has to end the test here, and the
    // cases that expect no rows leave on the next line.
    ASSERT_EQ(c.texts, Texts(rows));
    if (rows.empty()) continue;
    // The unary plus hands gtest a promoted copy instead of a reference to the row's field, and a
    // char-sized field prints as a number.
    EXPECT_EQ(c.suspended, +rows[0].nSuspended);
    EXPECT_EQ(c.near, +rows[0].nNearExpiry);
    EXPECT_EQ(c.adjusted, +rows[0].nAdjusted);
    EXPECT_EQ(c.listing, +rows[0].cListing);
    EXPECT_EQ(0, +rows[0].nPosition);
  }

  // One record with every flag gives its rows in order; the fields come from the record.
  const KRMD_struOptionBasicInfo all[] = {Basic("10000001", "111A", 'P', 26000), Basic("10000002", "111D")};
  // Each record gives four rows, so rows 0 to 3 belong to the put 10000001 and rows 4 to 7 to the
  // call 10000002.
  const std::vector<KrRiskAlertRow> rows = krrisk::BuildBasicAlerts(all, 2, kToday);
  EXPECT_EQ((std::vector<std::string>{krrisk::kTextSuspended, krrisk::kTextNearExpiry, krrisk::kTextAdjusted,
                                      krrisk::kTextListed, krrisk::kTextSuspended, krrisk::kTextNearExpiry,
                                      krrisk::kTextAdjusted, krrisk::kTextDelisted}),
            Texts(rows));
  const KrRiskAlertRow& r = rows[0];
  EXPECT_STREQ("510050P2701M02600", r.szTradeCode);
  EXPECT_STREQ("10000001", r.szContractNo);
  // The record's name has no terminator, but this reads the row's name up to one, so the builder
  // has to add it after the 24 bytes.
  EXPECT_EQ(std::string("50ETF购1月2500XXXXXXXXXXXXXX", 24), std::string(r.szName));
  // The row stores the characters '1' for a put and '0' for a call, not the numbers and not the
  // record's 'P' and 'C'.
  EXPECT_EQ('1', +r.nCallPut);
  EXPECT_EQ('0', +rows[4].nCallPut);
  EXPECT_EQ(20270128, +r.nDeliveryDate);
  EXPECT_EQ(20270127, +r.nExpireDate);
  EXPECT_EQ(7, +r.nRemainDays);
  EXPECT_EQ(26000u, +r.nStrike);
}

// The record's near-expiry flag decides, not its date: 10000002 has the same exercise date seven
// days ahead, but with the flag clear its short position gives no row. A suspended flag beside it,
// as on 10000003, adds nothing to a position's rows.
TEST(RiskNoticeCore, PositionAlertsPerKindOnlyNearExpiry) {
  const KRMD_struOptionBasicInfo infos[] = {Basic("10000001", "0100"), Basic("10000002", "0000"),
                                            Basic("10000003", "1100", 'P', 26000)};
  const krrisk::BasicIndex index = krrisk::IndexBasics(infos, 3);
  struct Case {
    const char* contract;
    char side;
    int money;  // what the moneyness gives
    std::vector<std::string> texts;
  } cases[] = {
      {"10000001", '1', 0, {krrisk::kTextShortExpiry}},
      {"10000001", '0', 0, {krrisk::kTextLongExpiry}},
      {"10000001", '0', 1, {krrisk::kTextLongInMoney}},
      {"10000001", '0', -1, {krrisk::kTextLongExpiry}},  // not known: never in the money
      {"10000003", '0', 1, {krrisk::kTextLongInMoney}},
      {"10000001", '2', 1, {}},                          // covered
      {"10000002", '1', 0, {}},                          // not within 10 days
      {"10000009", '1', 0, {}},                          // no basic record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.contract) + " " + c.side + " " + std::to_string(c.money));
    const CKROptionAnsFun0302 p = Position(c.contract, c.side);
    int asked = 0;
    const krrisk::MoneyFn money = [&](const KRMD_struOptionBasicInfo&) { return ++asked, c.money; };
    std::vector<KrRiskAlertRow> rows;
    krrisk::AddPositionAlerts(rows, &p, 1, infos, index, money, kToday);
    EXPECT_EQ(c.texts, Texts(rows));
    // A position row is told from a basic one by nPosition, which is 1 here and 0 in the rows of
    // BuildBasicAlerts.
    for (const KrRiskAlertRow& r : rows) {
      EXPECT_EQ(1, +r.nPosition);
      EXPECT_STREQ(c.contract, r.szContractNo);
    }
    std::vector<KrRiskAlertRow> scanned;
    // The same position goes through the plain scan, which serves as the reference for the index,
    // also where the contract has no record.
    krrisk::AddPositionAlertsScan(scanned, &p, 1, infos, 3, money, kToday);
    EXPECT_EQ(Texts(rows), Texts(scanned)) << "the index and the scan agree";
  }
}

// A call is in the money above its strike and a put below it; at the strike neither is. The last
// price counts only when positive, otherwise the previous close does: the put at 25000 with last
// -5 and close 24000 gives 1. With neither price the answer is -1, and a type other than 'C' or
// 'P' gives 0.
TEST(RiskNoticeCore, InTheMoneyForCallsAndPuts) {
  struct Case {
    char cp;
    uint32_t strike;
    int last, preClose;
    int expected;
  } cases[] = {
      {'C', 25000, 25500, 0, 1},  {'C', 25000, 24500, 0, 0},  {'C', 25000, 25000, 0, 0},
      {'P', 25000, 24500, 0, 1},  {'P', 25000, 25500, 0, 0},  {'P', 25000, 25000, 0, 0},
      {'C', 25000, 0, 26000, 1},  {'P', 25000, 0, 26000, 0},  {'P', 25000, -5, 24000, 1},
      {'C', 25000, 0, 0, -1},     {'P', 25000, 0, 0, -1},      {'X', 25000, 30000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.cp) + " " + std::to_string(c.last) + " " + std::to_string(c.preClose));
    const KRMD_struOptionBasicInfo b = Basic("10000001", "0100", c.cp, c.strike);
    CKRDCM_struStockMarketData s;
    std::memset(&s, 0, sizeof s);
    s.nLastPrice = c.last;
    s.nPreClose = c.preClose;
    EXPECT_EQ(c.expected, krrisk::IsInTheMoney(b, &s));
  }
  // Without a snapshot it is not known: a put is not marked.
  EXPECT_EQ(-1, krrisk::IsInTheMoney(Basic("10000001", "0100", 'P', 25000), nullptr));
}

// Six rows go in: two for 10000001, two for 10000002, one for 10000003 and the position row. Each
// kind must pick the row with its own text, so near expiry returns 10000001 once, although that
// contract also has a suspended row and a position row.
TEST(RiskNoticeCore, SelectionByKindCarriesTheKindsText) {
  const KRMD_struOptionBasicInfo infos[] = {Basic("10000001", "1100"), Basic("10000002", "001A"),
                                            Basic("10000003", "000D")};
  std::vector<KrRiskAlertRow> rows = krrisk::BuildBasicAlerts(infos, 3, kToday);
  const CKROptionAnsFun0302 p = Position("10000001", '1');
  // Passes an empty moneyness function; the position is short and its expected text is the
  // short-expiry one.
  krrisk::AddPositionAlerts(rows, &p, 1, infos, krrisk::IndexBasics(infos, 3), nullptr, kToday);
  struct Case {
    int kind;
    std::vector<std::string> contracts;
    const char* text;  // every selected row's, or null: their own
  } cases[] = {
      {krrisk::kAll, {"10000001", "10000001", "10000002", "10000002", "10000003", "10000001"}, nullptr},
      {krrisk::kNearExpiry, {"10000001"}, krrisk::kTextNearExpiry},
      {krrisk::kAdjusted, {"10000002"}, krrisk::kTextAdjusted},
      {krrisk::kSuspended, {"10000001"}, krrisk::kTextSuspended},
      {krrisk::kListed, {"10000002"}, krrisk::kTextListed},
      {krrisk::kDelisted, {"10000003"}, krrisk::kTextDelisted},
      {krrisk::kPositions, {"10000001"}, krrisk::kTextShortExpiry},
      {99, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // An unknown kind such as 99 selects nothing and does not fall back to all rows.
    const std::vector<KrRiskAlertRow> got = krrisk::SelectKind(rows, c.kind);
    std::vector<std::string> contracts;
    for (const KrRiskAlertRow& r : got) {
      contracts.push_back(r.szContractNo);
      // A null text leaves the check out, since the rows of kAll keep their different texts.
      if (c.text) EXPECT_STREQ(c.text, r.szText);
    }
    EXPECT_EQ(c.contracts, contracts);
  }
  EXPECT_TRUE(krrisk::SelectKind({}, krrisk::kAll).empty());
}

// Counts calendar days, negative for a past date. Subtracting the numbers would not do: 20270301
// less 20270227 is 74, but the days between are 2. If either date is 0, negative or not a calendar
// date, as 20270230 is not, the result is 0, so 0 does not only mean today.
TEST(RiskNoticeCore, RemainDays) {
  struct Case {
    int date, today, expected;
  } cases[] = {
      {20270120, 20270120, 0},  {20270127, 20270120, 7},   {20270110, 20270120, -10},
      {20280120, 20270120, 365}, {20270301, 20270227, 2},  {0, 20270120, 0},
      {-5, 20270120, 0},        {20271341, 20270120, 0},   {20270230, 20270120, 0},
      {18991231, 20270120, 0},  {20270127, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, krrisk::RemainDays(c.date, c.today)) << c.date << " " << c.today;
  // An exercise date that is no calendar date still gives its row, with 0 days.
  const KRMD_struOptionBasicInfo b = Basic("10000001", "0100", 'C', 25000, 20271399);
  // The near-expiry flag is set, so the row must come in spite of the impossible month 13.
  const std::vector<KrRiskAlertRow> rows = krrisk::BuildBasicAlerts(&b, 1, kToday);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(0, +rows[0].nRemainDays);
}

// Only the first of the three assignments makes a row: the second is on side '0' and the third has
// no basic record. The basic rows come first, then the position rows, then the assignment rows.
TEST(RiskNoticeCore, AssignmentRowsSurvivePositionPasses) {
  const KRMD_struOptionBasicInfo infos[] = {Basic("10000001", "1000"), Basic("10000002", "0100")};
  const krrisk::BasicIndex index = krrisk::IndexBasics(infos, 2);
  std::vector<KrRiskAlertRow> rows = krrisk::BuildBasicAlerts(infos, 2, kToday);
  const std::vector<CKROptionAnsFun0308> assigned = {Assignment("10000001"), Assignment("10000002", '0'),
                                                     Assignment("10000099")};
  const CKROptionAnsFun0302 p = Position("10000002", '1');
  // Repeated to show that a pass replaces the rows of the one before: if it only appended, the
  // second pass would end with six rows instead of four.
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    krrisk::RebuildPositionAlerts(rows, &p, 1, assigned, infos, index, nullptr, kToday);
    EXPECT_EQ((std::vector<std::string>{krrisk::kTextSuspended, krrisk::kTextNearExpiry, krrisk::kTextShortExpiry,
                                        krrisk::kTextAssigned}),
              Texts(rows));
  }
  // Assignment rows are added last, so back() is the one for 10000001.
  const KrRiskAlertRow& a = rows.back();
  EXPECT_STREQ("10000001", a.szContractNo);
  EXPECT_EQ(1, +a.nPosition);
  EXPECT_EQ(0, a.nSuspended + a.nNearExpiry + a.nAdjusted + 0);
  // A new answer without assignments replaces them; the basic rows keep their order.
  krrisk::RebuildPositionAlerts(rows, &p, 1, {}, infos, index, nullptr, kToday);
  EXPECT_EQ((std::vector<std::string>{krrisk::kTextSuspended, krrisk::kTextNearExpiry, krrisk::kTextShortExpiry}),
            Texts(rows));
}

// Five positions give three records, in order of first appearance: the second 510050 is a
// duplicate, and 588000, with an empty trade code, gives none. The market comes from the option
// code with the same trade code, 6 becoming 1 and 7 becoming 0; without a match, as for the last
// position, it is 0.
TEST(RiskNoticeCore, UnderlyingCodesAndTheirLookup) {
  CKRDCM_struOptionMarketCode codes[2];
  std::memset(codes, 0, sizeof codes);
  std::strcpy(codes[0].szTradeCode, "510050C2701M02500");
  codes[0].nMarket = 6;
  std::strcpy(codes[1].szTradeCode, "159919C2701M04000");
  codes[1].nMarket = 7;
  const CKROptionAnsFun0302 positions[] = {
      Position("10000001", '0', "510050", "510050C2701M02500"), Position("10000002", '1', "510050", "x"),
      Position("10000073", '0', "159919", "159919C2701M04000"), Position("10000099", '0', "588000", ""),
      Position("10000098", '0', "51005012345", "nomatch")};
  const std::vector<CKRDCM_struStockMarketCode> recs = krrisk::UnderlyingCodes(positions, 5, codes, 2);
  ASSERT_EQ(3u, recs.size());
  EXPECT_STREQ("510050", recs[0].szCode);
  EXPECT_EQ(1, recs[0].nMarket);
  EXPECT_STREQ("159919", recs[1].szCode);
  EXPECT_EQ(0, recs[1].nMarket);
  EXPECT_STREQ("51005012", recs[2].szCode) << "eight characters";
  EXPECT_EQ(0, recs[2].nMarket);

  CKRDCM_struStockMarketCode found;
  EXPECT_TRUE(krrisk::FindUnderlying(recs, Basic("10000001", "0100"), &found));
  EXPECT_STREQ("510050", found.szCode);
  EXPECT_EQ(1, found.nMarket);
  // 588000 was held as a position but got no record above, so the lookup has to report failure.
  KRMD_struOptionBasicInfo other = Basic("10000001", "0100");
  std::strcpy(other.szUnderlyingCode, "588000");
  EXPECT_FALSE(krrisk::FindUnderlying(recs, other, &found));
}

// Checks the layout of the 306-byte row: the login block in bytes 0 to 219, a 32-bit mode at 220,
// and the account at 228, taken from offset 44 of the holder block.
TEST(RiskNoticeCore, AssignmentRequestRow) {
  char login[220], holder[119];
  // Fills all 220 bytes with letters and no terminator, so a copy that stopped at a string end or
  // came up short would fail the comparison.
  for (int i = 0; i < 220; ++i) login[i] = char('a' + i % 26);
  std::memset(holder, 0, sizeof holder);
  std::strcpy(holder + 44, "A123456789");
  std::vector<char> row = krrisk::AssignmentRequest(login, holder);
  ASSERT_EQ(306u, row.size());
  EXPECT_EQ(0, std::memcmp(row.data(), login, 220));
  EXPECT_STREQ("A123456789", row.data() + 228);
  // Starts at -1 so that the 0 must come from the row; memcpy reads it without relying on the char
  // buffer's alignment.
  int32_t mode = -1;
  std::memcpy(&mode, row.data() + 220, 4);
  EXPECT_EQ(0, mode);
  // With both blocks missing the row keeps its full length and is all zero bytes.
  row = krrisk::AssignmentRequest(nullptr, nullptr);
  EXPECT_EQ(std::vector<char>(306, 0), row);
}

}  // namespace
