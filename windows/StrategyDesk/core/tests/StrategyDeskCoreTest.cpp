// The strategy window's rules: selection lists, code table and quote list, the request head, the legs of
// a row, the kind panel's texts, the grid cell's figures, the confirmation texts, trade codes, leg records,
// the monitor entry's bytes and the row a met condition opens.
#include <gtest/gtest.h>

#include <cstring>

#include "KrStrategyDeskCore.h"

using namespace krstrategy;

namespace {

// The record is zeroed first, so the fields not set here compare as empty. strncpy leaves no
// terminator when a text fills its field, which Field allows for.
KRMD_struOptionBasicInfo Basic(const char* first, const char* trade, const char* underlying) {
  KRMD_struOptionBasicInfo b;
  std::memset(&b, 0, sizeof b);
  std::strncpy(b.szOptionCode, first, sizeof b.szOptionCode);
  std::strncpy(b.szTradeCode, trade, sizeof b.szTradeCode);
  std::strncpy(b.szUnderlyingName, underlying, sizeof b.szUnderlyingName);
  return b;
}

// The first two arguments fill the two fields by which QuoteList matches a table record; the name
// serves UnderlyingCodes.
CKRDCM_struOptionMarketCode Code(const char* first, const char* trade, const char* name) {
  CKRDCM_struOptionMarketCode c;
  std::memset(&c, 0, sizeof c);
  std::strncpy(c.szOptionCode, first, sizeof c.szOptionCode);
  std::strncpy(c.szTradeCode, trade, sizeof c.szTradeCode);
  std::strncpy(c.szName, name, sizeof c.szName);
  return c;
}

// Only the trade codes and the quantity vary. Names and option codes are fixed, so a row with an
// empty second trade code still carries a second name and option code.
KR_struPolicyCode Row(const char* trade1, const char* trade2, long long qty = 1) {
  KR_struPolicyCode r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.arrLeg[0].szTradeCode, trade1, sizeof r.arrLeg[0].szTradeCode);
  std::strncpy(r.arrLeg[1].szTradeCode, trade2, sizeof r.arrLeg[1].szTradeCode);
  std::strcpy(r.arrLeg[0].szName, "50ETF购12月2500");
  std::strcpy(r.arrLeg[1].szName, "50ETF沽12月2400");
  std::strcpy(r.arrLeg[0].szOptionCode, "10000001");
  std::strcpy(r.arrLeg[1].szOptionCode, "10000002");
  r.nMarketType = 6;
  r.iQuantity = qty;
  std::strcpy(r.szUnderlyingName, "50ETF");
  return r;
}

// Two underlyings over two months, interleaved.
std::vector<KRMD_struOptionBasicInfo> Chain() {
  // The last record belongs to the first underlying and month, so a result in data order has to
  // reach across the other records to pick it up.
  return {Basic("10000001", "510050C2612M02500", "50ETF"), Basic("10000002", "510050P2612M02500", "50ETF"),
          Basic("10000011", "514812R4900M49757", "300ETF"), Basic("10000003", "510050C2701M02500", "50ETF"),
          Basic("10000012", "516576J3924T09823", "300ETF"), Basic("10000004", "515064M5628G35105", "50ETF")};
}

TEST(StrategyDeskCore, SelectionListsKeepTheFirstOccurrenceInDataOrder) {
  auto c = Chain();
  EXPECT_EQ((std::vector<std::string>{"50ETF", "300ETF"}), Underlyings(c.data(), int(c.size())));
  EXPECT_EQ((std::vector<std::string>{"2612", "2701"}), Months(c.data(), int(c.size())))
      << "every month of the data, whatever the underlying";
  // A null pointer with a positive count and a valid pointer with count 0 test the two halves of
  // the loop condition.
  EXPECT_TRUE(Underlyings(nullptr, 3).empty());
  EXPECT_TRUE(Months(c.data(), 0).empty());
}

TEST(StrategyDeskCore, CodeTableQuoteListAndUnderlyingCodes) {
  auto c = Chain();
  struct Case {
    const char* underlying;
    const char* month;
    std::vector<std::string> firsts;
  } cases[] = {
      {"50ETF", "2612", {"10000001", "10000002", "10000004"}},
      {"300ETF", "2701", {"10000011"}},
      {"50ETF", "2702", {}},
      {"", "2612", {}},
  };
  for (const Case& k : cases) {
    auto t = CodeTable(c.data(), int(c.size()), k.underlying, k.month);
    std::vector<std::string> firsts;
    for (auto& b : t) firsts.push_back(Field(b.szOptionCode, 16));
    EXPECT_EQ(k.firsts, firsts) << k.underlying << " " << k.month;
  }
  // A table record matched by trade code or by first text; the first matching code record wins; none: skipped.
  std::vector<CKRDCM_struOptionMarketCode> codes = {
      Code("x", "510050C2612M02500", "50ETF购A"), Code("10000002", "other", "50ETF沽B"),
      Code("10000001", "dup", "50ETF购C"), Code("10000011", "514812R4900M49757", "300ETF购D")};
  auto t = CodeTable(c.data(), int(c.size()), "50ETF", "2612");
  // 10000001 meets record "x" by trade code before the later record with its own first text, so A
  // wins over C. 10000002 matches B by first text alone, as B's trade code is "other".
  auto q = QuoteList(codes.data(), int(codes.size()), t.data(), int(t.size()));
  ASSERT_EQ(2u, q.size()) << "10000004 has no code record";
  EXPECT_EQ("50ETF购A", Field(q[0].szName, 32));
  EXPECT_EQ("50ETF沽B", Field(q[1].szName, 32));
  // A, B and C contain the name; D does not, because "300ETF" has no "50ETF" in it.
  EXPECT_EQ(3u, UnderlyingCodes(codes.data(), int(codes.size()), "50ETF").size());
  EXPECT_EQ(1u, UnderlyingCodes(codes.data(), int(codes.size()), "300ETF").size());
  EXPECT_TRUE(UnderlyingCodes(codes.data(), int(codes.size()), "").empty());
}

TEST(StrategyDeskCore, QuoteHeadCarriesEveryFieldOfTheRequest) {
  const __KR_ReqHead_Normal h = QuoteHead(1104, 7, 0x12345678, 20261215, 102030);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&h);
  // Copies the bytes out because many of the offsets, such as 13 and 17, are not aligned for an
  // int32_t.
  auto i32 = [&](int off) { int32_t v; std::memcpy(&v, p + off, 4); return v; };
  EXPECT_EQ(101, i32(0));
  EXPECT_EQ(1000000, i32(4));
  EXPECT_EQ(1104, i32(8));
  EXPECT_EQ(0, p[12]);
  EXPECT_EQ(1, i32(13));
  EXPECT_EQ(7, i32(17));
  // Five counts stand at 17 to 33 and five sizes at 37 to 53. Only the first of each is used: 7
  // records of 76 bytes.
  for (int k = 1; k < 5; ++k) EXPECT_EQ(0, i32(17 + 4 * k));
  EXPECT_EQ(76, i32(37));
  for (int k = 1; k < 5; ++k) EXPECT_EQ(0, i32(37 + 4 * k));
  EXPECT_EQ(1925, i32(69));
  EXPECT_EQ(0x12345678, i32(73)) << "the window in its 32-bit slot";
  int64_t pack;
  // This field is eight bytes wide, from 77 up to the date at 85.
  std::memcpy(&pack, p + 77, 8);
  EXPECT_EQ(0, pack);
  EXPECT_EQ(20261215, i32(85));
  EXPECT_EQ(102030, i32(89)) << "the local time itself, no offset added";
  EXPECT_EQ(2000000, i32(93));
  for (int off = 97; off < 101; ++off) EXPECT_EQ(0, p[off]);
}

TEST(StrategyDeskCore, LegsOfARow) {
  auto c = Chain();
  const int n = int(c.size());
  // The second row's leg expires in 2701, while every call below passes the selection 2612. It
  // must still be found, since a row's legs come from its own codes.
  KR_struPolicyCode rows[2] = {Row("510050C2612M02500", "515064M5628G35105"), Row("510050C2701M02500", "")};
  struct Case {
    const KR_struPolicyCode* rows;
    int nRows, r;
    std::vector<std::string> firsts;
  } cases[] = {
      {rows, 2, 0, {"10000001", "10000004"}},  // two legs, in data order
      {rows, 2, 1, {"10000003"}},              // one leg
      {rows, 2, 2, {}},                        // at the row count: nothing
      {rows, 2, -1, {}},
      {nullptr, 0, 0, {"10000001"}},           // no rows: the selection's first record
  };
  for (const Case& k : cases) {
    auto legs = LegsOfRow(k.rows, k.nRows, k.r, c.data(), n, "50ETF", "2612");
    std::vector<std::string> firsts;
    for (auto& b : legs) firsts.push_back(Field(b.szOptionCode, 16));
    EXPECT_EQ(k.firsts, firsts) << "row " << k.r << " of " << k.nRows;
  }
  // Duplicated records stop after the second kept.
  std::vector<KRMD_struOptionBasicInfo> dup = {c[0], c[0], c[0]};
  EXPECT_EQ(2u, LegsOfRow(rows, 2, 0, dup.data(), 3, "50ETF", "2612").size());
}

TEST(StrategyDeskCore, KindTextsAndCellFigures) {
  EXPECT_EQ("》最大获利: 12.35", GainText(12.345));
  EXPECT_EQ("》最大获利: 无限", GainText(KR_POLICY_UNLIMITED));
  EXPECT_EQ("》最大亏损: -3.00", LossText(-3));
  EXPECT_EQ("》最大亏损: 无限", LossText(KR_POLICY_UNLIMITED));
  // The literal fixes the marker's value independently of the constant used above.
  EXPECT_EQ("∞", LimitText(2147483647.0));
  EXPECT_EQ("-∞", LimitText(-2147483647.0));
  // One below the marker is an ordinary figure, so the test is for equality and not for a
  // threshold.
  EXPECT_EQ("2147483646.00", LimitText(2147483646.0));
  EXPECT_EQ(50, RowHeightOf(5));
  EXPECT_EQ(28, RowHeightOf(4));
  KR_struPolicyCode r = Row("a", "b", 3);
  // Neighbours belong together, one value per leg. Column 10 takes the second pair: -0.1 and -0.2
  // make -0.3, times 3 gives -0.9.
  const double g[10] = {0.5, -0.25, -0.1, -0.2, 0.01, 0.02, 0.3, 0.4, 0.05, -0.07};
  std::memcpy(r.arrdGreeks, g, sizeof g);
  const double want[5] = {0.75, -0.9, 0.09, 2.1, -0.06};  // (leg 1 + leg 2) x 3
  // Compared with a tolerance because these decimal fractions have no exact binary form.
  for (int col = 9; col <= 13; ++col) EXPECT_NEAR(want[col - 9], GreekFigure(r, col), 1e-12) << col;
  // Column 8 lies just below the first Greek column and gives 0 although the row holds values.
  EXPECT_EQ(0, GreekFigure(r, 8));
  r.arrLeg[0].nLastPrice = 1234;
  // Five digits show that the whole part comes through as well: 56789 / 10000 is 5.6789.
  r.arrLeg[1].nLastPrice = 56789;
  EXPECT_EQ(std::make_pair(std::string("0.1234"), std::string("5.6789")), TwoLines(r, 4));
  EXPECT_EQ(std::make_pair(std::string("50ETF购12月2500"), std::string("50ETF沽12月2400")), TwoLines(r, 2));
}

TEST(StrategyDeskCore, ConfirmationTextsAndTradeCodesPerKind) {
  const KR_struPolicyCode r = Row("510050C2612M02500", "515064M5628G35105", 4);
  // The line shows the option code that Row sets, not the trade code passed to it, and quantity 4
  // appears in both lines.
  const char* line1 = "10000001   50ETF购12月2500   单位: 4";
  const char* line2 = "10000002   50ETF沽12月2400   单位: 4";
  struct Case {
    int kind;
    const char* action;
    int code, legs;
    bool second;
  } cases[] = {{1, "买入开仓", 6, 1, false}, {2, "卖出开仓", 7, 1, false}, {3, "买入开仓", 6, 1, false},
               {4, "卖出开仓", 7, 1, false}, {5, "卖出开仓", 7, 2, true},  {6, "卖出开仓", 7, 2, true},
               {7, "买入开仓", 6, 2, true},  {8, "买入开仓", 6, 2, true}};
  for (const Case& k : cases) {
    const Confirmation c = ConfirmTexts(k.kind, r);
    EXPECT_EQ(k.action, c.action) << k.kind;
    EXPECT_EQ(line1, c.first) << k.kind;
    // The row has a second leg in every case, so an empty second line comes from the kind and not
    // from missing data.
    EXPECT_EQ(k.second ? line2 : "", c.second) << k.kind;
    // 99 is the code of no kind, so a kind that fell through to the default would show up here.
    EXPECT_EQ(k.code, OrderCodeOf(k.kind, 99));
    EXPECT_EQ(k.legs, LegCountOf(k.kind));
  }
  EXPECT_EQ(99, OrderCodeOf(9, 99)) << "another kind keeps the code";
  EXPECT_EQ(99, OrderCodeOf(0, 99));
}

TEST(StrategyDeskCore, LegRecordsOfARowByteByByte) {
  KR_struPolicyCode r = Row("510050C2612M02500", "515064M5628G35105");
  // Bytes 20 to 35 are filled, right up to the code at 36, so no terminator is left in the name
  // field.
  std::memset(r.arrLeg[0].szName + 20, 'N', 16);  // a name that fills its field runs on into the code
  r.nMarketType = 7;
  __KR_BasketStock legs[2];
  // Filling the records with a nonzero byte first makes the zero checks below prove that OrderLegs
  // clears them.
  std::memset(legs, 0xCC, sizeof legs);
  OrderLegs(r, legs);
  const char* row = reinterpret_cast<const char*>(&r);
  for (int i = 0; i < 2; ++i) {
    const char* leg = reinterpret_cast<const char*>(&legs[i]);
    EXPECT_EQ(0, std::memcmp(leg, row + (i ? 189 : 36), 32)) << "code of leg " << i;
    for (int b = 32; b < 48; ++b) EXPECT_EQ(0, leg[b]);
    // All 64 bytes are compared raw, so the part that runs on into the code is checked too.
    EXPECT_EQ(0, std::memcmp(leg + 48, row + (i ? 153 : 0), 64)) << "name of leg " << i;
    EXPECT_EQ(7, legs[i].nMarket);
    EXPECT_EQ(1, legs[i].nUnitQty);
    // ASSERT ends the test at the first nonzero byte; EXPECT could report each of the 148 bytes.
    for (int b = 120; b < 268; ++b) ASSERT_EQ(0, leg[b]) << "byte " << b << " of leg " << i;
  }
}

TEST(StrategyDeskCore, MonitorEntryImage) {
  const KR_struPolicyCode r = Row("510050C2612M02500", "515064M5628G35105");
  struct Case {
    int compare;
    const char* sign;
    double typed, threshold;
  } cases[] = {{1, ">", 2.5, 2.5 + 1e-7}, {2, "\xA1\xDD", 2.5, 2.5 + 1e-7}, {3, "=", 2.5, 2.5},
               {4, "\xA1\xDC", -1, -1 + 1e-7}, {5, "<", 0, 1e-7}};
  for (const Case& k : cases) {
    krcombo::MonitorSettings s;
    s.priceType = 8;
    s.priceOffset = -3;
    s.quantityKind = 1;
    s.compare = k.compare;
    // Every comparison but "=" expects the typed value plus 1e-7: -1 becomes -0.9999999, while 2.5
    // with "=" stays 2.5.
    ASSERT_TRUE(krcombo::ParseThreshold(std::to_string(k.typed).c_str(), k.compare, &s.threshold));
    const MonitorEntry e = MakeEntry(s, &r, 5);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&e.image);
    int32_t v;
    std::memcpy(&v, p, 4);
    EXPECT_EQ(8, v);
    std::memcpy(&v, p + 4, 4);
    EXPECT_EQ(-3, v);
    std::memcpy(&v, p + 8, 4);
    EXPECT_EQ(1, v);
    // The zeroed sixth byte terminates the five copied ones, as EXPECT_STREQ needs.
    char sign[6] = {};
    std::memcpy(sign, p + 12, 5);
    EXPECT_STREQ(k.sign, sign);
    double t;
    std::memcpy(&t, p + 17, 8);
    EXPECT_DOUBLE_EQ(k.threshold, t) << k.compare;
    // The rest of the 57-byte condition stays zero; the first leg's code follows directly, and 57
    // + 32 makes the 89 bytes of the image.
    for (int b = 25; b < 57; ++b) EXPECT_EQ(0, p[b]);
    // memcmp looks at the full 32 bytes, including those behind the terminator that a string
    // comparison would skip.
    EXPECT_EQ(0, std::memcmp(p + 57, reinterpret_cast<const char*>(&r) + 36, 32));
    EXPECT_EQ(0, std::memcmp(e.secondCode, reinterpret_cast<const char*>(&r) + 189, 32));
    EXPECT_EQ(5, e.strategyId);
  }
  const MonitorEntry none = MakeEntry(krcombo::MonitorSettings(), nullptr, 1);
  EXPECT_EQ("", Field(none.image.szCode, 32)) << "no row: an empty code, never met";
}

TEST(StrategyDeskCore, TriggeredRowByLegsAndStrategy) {
  const KR_struPolicyCode a = Row("A1", "A2"), b = Row("B1", "B2"), c = Row("C1", "");
  const MonitorEntry eb = MakeEntry(krcombo::MonitorSettings(), &b, 5);
  // B stands at index 1, then at index 0, then is gone.
  const KR_struPolicyCode same[3] = {a, b, c}, moved[3] = {b, c, a}, shrunk[1] = {a};
  struct Case {
    const KR_struPolicyCode* rows;
    int n;
    int64_t strategy;
    int want;
  } cases[] = {{same, 3, 5, 1}, {moved, 3, 5, 0}, {shrunk, 1, 5, -1}, {same, 3, 6, -1}, {nullptr, 0, 5, -1}};
  // The key is 2 throughout. In same it hits B at once; in moved, rows[1] is C and the scan finds
  // B at 0; in shrunk, key 2 lies past the single row and the scan finds nothing. Strategy 6 is
  // refused before any legs are compared.
  for (const Case& k : cases) EXPECT_EQ(k.want, TriggeredRow(k.rows, k.n, k.strategy, 2, eb)) << k.n << " " << k.strategy;
  // The entry's first code is empty, so the answer is -1 before key 9 is weighed against the row
  // count.
  EXPECT_EQ(-1, TriggeredRow(same, 3, 5, 9, MakeEntry(krcombo::MonitorSettings(), nullptr, 5)));
  EXPECT_EQ("触发自动监控，50ETF盘整策略\n", TriggerText(6, "50ETF"));
  EXPECT_EQ("触发自动监控，50ETF看涨策略\n", TriggerText(1, "50ETF"));
  EXPECT_EQ("", TriggerText(9, "50ETF"));
}

TEST(StrategyDeskCore, MonitorMapTakesMetEntriesInKeyOrderOnce) {
  MonitorMap m;
  const KR_struPolicyCode r = Row("X", "");
  // The strategy id repeats the key, so the predicate below can record which entry it is shown.
  // The keys go in unsorted to tell key order from insertion order.
  for (int key : {7, 2, 5}) m.Put(key, MakeEntry(krcombo::MonitorSettings(), &r, key));
  EXPECT_EQ(3, m.Count());
  std::vector<int> tested;
  auto met = m.TakeMet([&](const MonitorEntry& e) {
    tested.push_back(int(e.strategyId));
    // Entry 5 is refused and must stay in the map, while 2 and 7 are taken out.
    return e.strategyId != 5;
  });
  EXPECT_EQ((std::vector<int>{2, 5, 7}), tested);
  ASSERT_EQ(2u, met.size());
  EXPECT_EQ(2, met[0].first);
  EXPECT_EQ(7, met[1].first);
  EXPECT_EQ(1, m.Count());
  EXPECT_TRUE(m.Has(5));
  // A pass in which nothing is met removes nothing, so key 5 is still there for the first Remove,
  // and only the second one fails.
  EXPECT_TRUE(m.TakeMet([](const MonitorEntry&) { return false; }).empty());
  EXPECT_TRUE(m.Remove(5));
  EXPECT_FALSE(m.Remove(5));
}

}  // namespace
