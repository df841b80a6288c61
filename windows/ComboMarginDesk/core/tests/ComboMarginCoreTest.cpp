// The candidate search of the seven strategies over position sets, the row and record look-ups, the strategy
// position look-up, the contract names and the strategy lists' cell texts.
#include <gtest/gtest.h>
#include <limits>
#include <cmath>

#include <cstring>
#include <string>
#include <vector>

#include "KrComboMarginCore.h"

namespace {

using namespace krcombo;

// One position of a case. The side is '0' for long, '1' for short and '2' for covered; a null
// underlying becomes 510050 when Book builds the row, so a case names one only when it has to
// differ.
struct Pos {
  const char* code;
  char side;
  long long available;
  const char* underlying = nullptr;
};
// One basic-information record of a case. Prices are in ten-thousandths, so 25000 is the 2.50 of
// the case names, and a null underlying means 510050 as for positions.
struct Rec {
  const char* code;
  char callPut;
  uint32_t price;
  int date;
  long long unit;
  const char* underlying;
};

// Holds the rows and records of one case.
struct Book {
  std::vector<CKROptionAnsFun0302> rows;
  std::vector<KRMD_struOptionBasicInfo> basics;
  Book(const std::vector<Pos>& ps, const std::vector<Rec>& rs) {
    for (const Pos& p : ps) {
      CKROptionAnsFun0302 r;
      // Zeroing first keeps the unused tail of the text fields and the fields not set here at
      // known values. It also ends the codes, since strncpy adds no zero of its own when a text
      // fills its field.
      std::memset(&r, 0, sizeof r);
      r.nMarket = 12;
      std::strncpy(r.szContractCode, p.code, sizeof r.szContractCode);
      std::snprintf(r.szContractName, sizeof r.szContractName, "名%s", p.code);
      std::strncpy(r.szSecCode, p.underlying ? p.underlying : "510050", sizeof r.szSecCode);
      r.cPositionSide = p.side;
      r.llAvailable = p.available;
      rows.push_back(r);
    }
    for (const Rec& x : rs) {
      KRMD_struOptionBasicInfo b;
      std::memset(&b, 0, sizeof b);
      std::strncpy(b.szOptionCode, x.code, sizeof b.szOptionCode);
      std::strncpy(b.szUnderlyingCode, x.underlying ? x.underlying : "510050", sizeof b.szUnderlyingCode);
      b.cCallOrPut = x.callPut;
      b.nExercisePrice = x.price;
      b.nExerciseDate = x.date;
      b.iContractUnit = x.unit;
      basics.push_back(b);
    }
  }
  // The view only points into the book's two vectors, so the book must outlive it and must not
  // grow while the view is in use.
  HoldView View() const {
    HoldView v;
    v.rows = rows.data();
    v.rowCount = static_cast<int>(rows.size());
    v.basics = basics.data();
    v.basicCount = static_cast<int>(basics.size());
    return v;
  }
};

// The candidates of one strategy as "code1/kind1+code2/kind2:quantity" texts; both searches must agree.
std::vector<std::string> Found(Strategy s, const Book& b) {
  // The two searches are run over the same book into separate arrays, which makes the linear one
  // the check on the other; the texts returned are built from the first alone.
  std::vector<Ans0302Group> fast, linear;
  FindCandidates(s, b.View(), fast);
  FindCandidatesLinear(s, b.View(), linear);
  EXPECT_EQ(fast.size(), linear.size());
  // Byte comparison makes the order of the candidates and their names and exchange codes agree
  // too, not just the parts printed below. It needs equal sizes, or it would read past the shorter
  // array, and the sizes have already been reported if they differ.
  if (fast.size() == linear.size() && !fast.empty()) {
    EXPECT_EQ(0, std::memcmp(fast.data(), linear.data(), fast.size() * sizeof(Ans0302Group)));
  }
  std::vector<std::string> out;
  for (const Ans0302Group& g : fast) {
    std::string t = std::string(g.szCode1) + "/" + g.cKind1;
    // An empty second code marks a single-leg candidate, which prints as "C250/1:0"; a pair prints
    // as "C250/0+C260/1:3".
    if (g.szCode2[0]) t += std::string("+") + g.szCode2 + "/" + g.cKind2;
    out.push_back(t + ":" + std::to_string(g.llQuantity));
  }
  return out;
}

using V = std::vector<std::string>;

TEST(ComboCandidates, SevenStrategiesOverPositionSets) {
  // The shared records differ only in type and strike, so they can be paired freely; a case that
  // needs another date, unit or underlying writes its own record in place.
  const Rec c250{"C250", 'C', 25000, 20270127, 10000, nullptr}, c260{"C260", 'C', 26000, 20270127, 10000, nullptr};
  const Rec p250{"P250", 'P', 25000, 20270127, 10000, nullptr}, p240{"P240", 'P', 24000, 20270127, 10000, nullptr};
  // The wanted texts follow from the strikes and the smaller available quantity. A bull spread is
  // long the lower strike and short the higher one, a bear spread the reverse, for calls as for
  // puts: long 5 of 2.50 with short 3 of 2.60 gives 3. A straddle needs equal strikes, a strangle
  // a put below the call. Zero available rules out a spread or strangle leg and the put of a
  // straddle, but not the straddle's call or a short to covered, which then carry quantity 0.
  struct Case {
    const char* what;
    std::vector<Pos> positions;
    std::vector<Rec> records;
    Strategy strategy;
    V want;
  } cases[] = {
      {"two long calls: no spread", {{"C250", '0', 5}, {"C260", '0', 5}}, {c250, c260}, kCallBullSpread, {}},
      {"long 2.50, short 2.60: bull spread", {{"C250", '0', 5}, {"C260", '1', 3}}, {c250, c260}, kCallBullSpread,
       {"C250/0+C260/1:3"}},
      {"long 2.50, short 2.60: no bear spread", {{"C250", '0', 5}, {"C260", '1', 3}}, {c250, c260}, kCallBearSpread, {}},
      {"long 2.60, short 2.50: bear spread", {{"C260", '0', 2}, {"C250", '1', 3}}, {c250, c260}, kCallBearSpread,
       {"C260/0+C250/1:2"}},
      {"long 2.60, short 2.50: no bull spread", {{"C260", '0', 2}, {"C250", '1', 3}}, {c250, c260}, kCallBullSpread, {}},
      {"equal quantities take leg 2's", {{"C250", '0', 4}, {"C260", '1', 4}}, {c250, c260}, kCallBullSpread,
       {"C250/0+C260/1:4"}},
      {"equal prices: no spread", {{"C250", '0', 5}, {"C251", '1', 3}}, {c250, {"C251", 'C', 25000, 20270127, 10000, nullptr}},
       kCallBullSpread, {}},
      {"different dates: none", {{"C250", '0', 5}, {"C260", '1', 3}}, {c250, {"C260", 'C', 26000, 20270224, 10000, nullptr}},
       kCallBullSpread, {}},
      {"different units: none", {{"C250", '0', 5}, {"C260", '1', 3}}, {c250, {"C260", 'C', 26000, 20270127, 10265, nullptr}},
       kCallBullSpread, {}},
      {"different underlyings: none", {{"C250", '0', 5}, {"C260", '1', 3, "510300"}},
       {c250, {"C260", 'C', 26000, 20270127, 10000, "510300"}}, kCallBullSpread, {}},
      {"a leg without available: no spread", {{"C250", '0', 0}, {"C260", '1', 3}}, {c250, c260}, kCallBullSpread, {}},
      {"put bull and bear spreads", {{"P240", '0', 1}, {"P250", '1', 2}}, {p250, p240}, kPutBullSpread, {"P240/0+P250/1:1"}},
      {"put bear spread", {{"P250", '0', 6}, {"P240", '1', 2}}, {p250, p240}, kPutBearSpread, {"P250/0+P240/1:2"}},
      {"short straddle with a call of 0 available", {{"C250", '1', 0}, {"P250", '1', 2}}, {c250, p250}, kShortStraddle,
       {"C250/1+P250/1:0"}},
      {"short straddle needs the put", {{"C250", '1', 3}, {"P250", '1', 0}}, {c250, p250}, kShortStraddle, {}},
      {"short strangle needs both", {{"C250", '1', 0}, {"P240", '1', 2}}, {c250, p240}, kShortStrangle, {}},
      {"short strangle", {{"C250", '1', 1}, {"P240", '1', 2}}, {c250, p240}, kShortStrangle, {"C250/1+P240/1:1"}},
      {"the put cheaper is no straddle", {{"C250", '1', 1}, {"P240", '1', 2}}, {c250, p240}, kShortStraddle, {}},
      {"short to covered with 0 available", {{"C250", '1', 0}, {"C260", '0', 1}, {"P250", '1', 1}}, {c250, c260, p250},
       kShortToCovered, {"C250/1:0"}},
      {"no basic information: never a leg", {{"C250", '0', 5}, {"C260", '1', 3}, {"C270", '1', 9}}, {c250, c260},
       kCallBullSpread, {"C250/0+C260/1:3"}},
      {"a record of another underlying is not the row's", {{"C250", '0', 5}, {"C260", '1', 3}},
       {c250, {"C260", 'C', 26000, 20270127, 10000, "510300"}}, kCallBullSpread, {}},
      {"covered positions never take part", {{"C250", '0', 5}, {"C260", '2', 3}}, {c250, c260}, kCallBullSpread, {}},
      {"covered calls are not short to covered", {{"C250", '2', 5}}, {c250}, kShortToCovered, {}},
      {"several partners in row order",
       {{"C260", '1', 3}, {"C250", '0', 5}, {"C240", '0', 1}, {"C270", '1', 7}},
       {c250, c260, {"C240", 'C', 24000, 20270127, 10000, nullptr}, {"C270", 'C', 27000, 20270127, 10000, nullptr}},
       kCallBullSpread, {"C250/0+C260/1:3", "C250/0+C270/1:5", "C240/0+C260/1:1", "C240/0+C270/1:1"}},
  };
  // The temporary book lives until the whole expression ends, and Found returns texts of its own,
  // so nothing refers to the book afterwards.
  for (const Case& c : cases) EXPECT_EQ(c.want, Found(c.strategy, Book(c.positions, c.records))) << c.what;

  // A candidate's fields: names, exchange codes and kinds of both legs, zeros for a single leg.
  std::vector<Ans0302Group> out;
  const Book b({{"C250", '0', 5}, {"C260", '1', 3}}, {c250, c260});
  FindCallBullSpread(b.View(), out);
  // The same short C260 serves as leg 2 of the spread and as a single leg here, both with quantity
  // 3, because a search does not use up the positions it pairs.
  FindShortToCovered(b.View(), out);  // appended after what the array holds
  ASSERT_EQ(2u, out.size());
  EXPECT_STREQ("名C250", out[0].szName1);
  EXPECT_STREQ("名C260", out[0].szName2);
  EXPECT_EQ(12, out[0].nExchange1);
  EXPECT_EQ(12, out[0].nExchange2);
  EXPECT_STREQ("C260", out[1].szCode1);
  EXPECT_EQ(3, out[1].llQuantity);
  EXPECT_EQ('\0', out[1].szCode2[0]);
  EXPECT_EQ('\0', out[1].szName2[0]);
  EXPECT_EQ(0, out[1].nExchange2);
  EXPECT_EQ('\0', out[1].cKind2);
  std::vector<Ans0302Group> none;
  FindCandidates(kCallBullSpread, HoldView(), none);
  EXPECT_TRUE(none.empty());
  // The codes stand in the order of the Strategy values, so inserting or reordering a value shifts
  // the pairs and fails here.
  const char* codes[] = {"CNSJC", "CXSJC", "PNSJC", "PXSJC", "KS", "KKS", "ZBD"};
  for (int s = 0; s < kStrategyCount; ++s) EXPECT_STREQ(codes[s], StrategyCode(static_cast<Strategy>(s)));
}

TEST(ComboLookups, HoldRowsRecordsAndStrategyPositions) {
  // C250 is held on both sides and has two records under different underlyings, so a look-up by
  // code alone would be ambiguous; the cases below need side and underlying to pick the right one.
  Book b({{"C250", '1', 1}, {"C250", '0', 2}, {"C260", '0', 3}},
         {{"C250", 'C', 25000, 1, 1, "510300"}, {"C250", 'C', 25000, 1, 1, nullptr}});
  b.rows[2].nMarket = 11;
  const HoldView v = b.View();
  // A blank kind accepts either side and gives the first row in order, here the obligation row.
  EXPECT_EQ(&b.rows[0], FindHoldRow(v, "C250", 12, ' '));
  EXPECT_EQ(&b.rows[1], FindHoldRow(v, "C250", 12, '0')) << "skips the obligation row";
  EXPECT_EQ(nullptr, FindHoldRow(v, "C260", 12, ' '));
  EXPECT_EQ(&b.rows[2], FindHoldRow(v, "C260", 11, '0'));
  EXPECT_EQ(nullptr, FindHoldRow(v, "C25", 12, ' ')) << "whole codes";
  EXPECT_EQ(nullptr, FindHoldRow(HoldView(), "C250", 12, ' '));
  // The record of 510300 comes first in the array, so finding the second one shows that the
  // underlying is compared as well as the option code. Like the codes, underlyings match whole:
  // "5100" finds nothing.
  EXPECT_EQ(&b.basics[1], FindBasicInfo(v, "C250", "510050"));
  EXPECT_EQ(&b.basics[0], FindBasicInfo(v, "C250", "510300"));
  EXPECT_EQ(nullptr, FindBasicInfo(v, "C250", "5100"));

  std::vector<CKROptionAnsFun0510> rows(3);
  std::memset(rows.data(), 0, rows.size() * sizeof rows[0]);
  const char* legs[3][2] = {{"C250", "C260"}, {"C250", "C260"}, {"C250", "C260"}};
  // Sides in these rows are the byte values 0 and 1, whereas the kinds passed to the search are
  // the characters '0' and '1'. The three rows hold the same two contracts, so only the sides tell
  // them apart.
  const char sides[3][2] = {{1, 0}, {0, 1}, {0, 0}};
  for (int i = 0; i < 3; ++i) {
    rows[i].nMarket = 12;
    for (int l = 0; l < 2; ++l) {
      std::strcpy(rows[i].szLegContract[l], legs[i][l]);
      rows[i].cLegSide[l] = sides[i][l];
    }
  }
  const std::string codes[2] = {"C250", "C260"};
  // The wanted number is the row index, or -1. "01" turns into sides 0 and 1 and meets row 1; "0x"
  // meets row 2 because a kind other than '1' counts as side 0. A single leg "1" stops at row 0
  // without looking at its second contract, and leg counts of 0 and 5 lie outside the accepted
  // range.
  struct Case {
    const char* kinds;
    int legs, exchange, want;
  } cases[] = {
      {"01", 2, 12, 1}, {"10", 2, 12, 0}, {"0", 2, 12, 2},  // "0" compares the second leg with kind 0
      {"0x", 2, 12, 2}, {"01", 2, 11, -1}, {"1", 1, 12, 0}, {"01", 0, 12, -1}, {"01", 5, 12, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, FindStrategyPosition(rows.data(), 3, codes, c.kinds, c.legs, c.exchange)) << c.kinds << c.legs;
  EXPECT_EQ(-1, FindStrategyPosition(rows.data(), 3, codes, nullptr, 2, 12));

  CKRDCM_struOptionMarketCode table[3];
  std::memset(table, 0, sizeof table);
  std::strcpy(table[0].szOptionCode, "C250");
  std::strcpy(table[0].szName, "沪购");
  // The table holds market numbers while the look-up is given trade exchange codes: 6 answers to
  // 12, 7 to 11 and 0 to 1. That is how the two C250 rows are told apart.
  table[0].nMarket = 6;
  std::strcpy(table[1].szOptionCode, "C250");
  std::strcpy(table[1].szName, "深购");
  table[1].nMarket = 7;
  std::strcpy(table[2].szOptionCode, "X1");
  std::strcpy(table[2].szName, "零");
  table[2].nMarket = 0;
  const struct {
    const char* code;
    int exchange;
    const char* name;  // nullptr: not found, the name is kept
  } lookups[] = {{"C250", 11, "深购"}, {"C250", 12, "沪购"}, {"X1", 1, "零"},   {"C250", 2, nullptr},
                 {"X1", 100, nullptr}, {"X1", 3, nullptr},  {"X1", -1, nullptr}, {"X1", 0, nullptr}};
  for (const auto& l : lookups) {
    // The preset shows whether a failed look-up touches the caller's text; it has to stay as it
    // was.
    std::string name = "kept";
    EXPECT_EQ(l.name != nullptr, LookupContractName(table, 3, l.code, l.exchange, name)) << l.code << l.exchange;
    EXPECT_EQ(l.name ? l.name : "kept", name) << l.code << l.exchange;
  }
}

TEST(ComboCellTexts, LegSidesSplitFlagsAndStrategyNames) {
  struct Case {
    int code;
    // A string with its own length, since a leg side may be the zero byte: std::string(1, '\0') is
    // a field of one byte, whereas a plain "" would be an empty field, which is refused. The
    // character "2" is neither byte 0 nor byte 1 and gives an empty text.
    std::string field;
    const char* text;
    bool coloured;
    uint32_t colour;
  } cases[] = {
      {31219, std::string(1, '\0'), "买", true, 0x0000FF}, {31219, "\x01", "卖", true, 0x008000},
      {31219, "2", "", false, 0},
      {31220, "F", "拆分", false, 0}, {31220, "H", "合并", false, 0}, {31220, "Z", "Z", false, 0},
      {31221, "CNSJC", "认购牛市价差策略", false, 0}, {31221, "CXSJC", "认购熊市价差策略", false, 0},
      {31221, "PNSJC", "认沽牛市价差策略", false, 0}, {31221, "PXSJC", "认沽熊市价差策略", false, 0},
      {31221, "KS", "跨市空头策略", false, 0}, {31221, "KKS", "宽跨市空头策略", false, 0},
      {31221, "ZBD", "卖开转备兑策略", false, 0}, {31221, "XYZ", "XYZ", false, 0},
  };
  for (const Case& c : cases) {
    CellText out;
    ASSERT_TRUE(CellTextOf(c.code, c.field.data(), c.field.size(), out)) << c.code << c.field;
    EXPECT_EQ(c.text, out.text) << c.code << c.field;
    EXPECT_EQ(c.coloured, out.coloured) << c.code << c.field;
    // The colour means something only when the coloured flag is set, so it is not compared
    // otherwise.
    if (c.coloured) {
      EXPECT_EQ(c.colour, out.colour);
    }
  }
  CellText out;
  // False means the code is not one of the three handled here, or the field has no bytes. An
  // unknown strategy code is different: it succeeds and is shown as it stands, like "XYZ" above.
  EXPECT_FALSE(CellTextOf(31006, "x", 1, out));
  EXPECT_FALSE(CellTextOf(31221, "x", 0, out));
  // A strategy code filling its field is read within it.
  const char full[5] = {'K', 'K', 'S', 'Q', 'Q'};
  ASSERT_TRUE(CellTextOf(31221, full, 3, out));
  EXPECT_EQ("宽跨市空头策略", out.text);
}

}  // namespace

namespace {

// One position valued against one set of market records.
const double kNone = std::numeric_limits<double>::quiet_NaN();  // a figure without its price, shown "-"

// The prices are in ten-thousandths and the wanted amounts in yuan. The wanted reference figure
// takes the bid for a long position and the ask for a short one, as the price at which it could be
// closed.
struct ValueCase {
  const char* what;
  char side;
  uint32_t underLast, underClose;  // of the underlying snapshot
  const char* snapUnder;           // its code
  uint32_t optLast, optClose, bid1, ask1;
  bool withUnderlying, withBasic;
  double wantExercise, wantValue;
  int64_t wantPrice;
  double wantReference;  // with a cost price of 1,000 and no fees
};

TEST(ComboValuation, PositionRowsFromSnapshotsAndBasicInformation) {
  // Every row has 3 contracts of 10000 units and strike 2.50. For the long call the exercise
  // figure is (2.60 - 2.50 - 0.12) x 30000 = -600, the value 0.12 x 30000 = 3600 and the reference
  // (0.115 - 0.10) x 30000 = 450. The short call keeps the -600, turns the value negative and
  // closes at 0.13, giving (0.10 - 0.13) x 30000 = -900. Without a last price or a bid, the
  // option's close of 0.11 serves throughout: -300, 3300 and 300.
  const ValueCase cases[] = {
      {"long call", '0', 26000, 25500, "51005099", 1200, 1100, 1150, 1300, true, true, -600.0, 3600.0, 1200, 450.0},
      {"short call closes at the ask", '1', 26000, 25500, "51005099", 1200, 1100, 1150, 1300, true, true, -600.0, -3600.0,
       1200, -900.0},
      {"underlying last 0 takes its close", '0', 0, 25500, "51005099", 1200, 1100, 1150, 1300, true, true, -2100.0, 3600.0,
       1200, 450.0},
      {"option last 0 takes its close", '0', 26000, 25500, "51005099", 0, 1100, 0, 0, true, true, -300.0, 3300.0, 1100,
       300.0},
      {"underlyings agree over 8 characters", '0', 26000, 25500, "51005099X", 1200, 1100, 1150, 1300, true, true, -600.0,
       3600.0, 1200, 450.0},
      {"an underlying differing in 8 characters is not it", '0', 26000, 25500, "51005098", 1200, 1100, 1150, 1300, true,
       true, kNone, 3600.0, 1200, 450.0},  // no price for U: no figure, never U taken as 0
      {"no underlying snapshot: nothing recalculated", '0', 26000, 25500, "51005099", 1200, 1100, 1150, 1300, false, true,
       11.0, 22.0, 33, 44.0},
      {"no basic record: the server's values", '0', 26000, 25500, "51005099", 1200, 1100, 1150, 1300, true, false, 11.0,
       22.0, 33, 44.0},
  };
  for (const ValueCase& c : cases) {
    krhold::HoldRow row;
    std::memset(&row, 0, sizeof row);
    row.nMarket = 12;
    std::strcpy(row.szContractCode, "10000009");
    std::strcpy(row.szSecCode, "51005099");
    row.cPositionSide = c.side;
    row.llTotalPosition = 3;
    row.llCostPrice = 1000;
    // Recognisable server values: a case that must not recalculate expects exactly these back, so
    // a partial update would show.
    row.dExerciseProfit = 11.0, row.dMarketValue = 22.0, row.llCurPrice = 33, row.dFloatProfit = 44.0;
    krhold::BasicInfo basic;
    std::memset(&basic, 0, sizeof basic);
    // The missing record is made by another option code, not by an empty array, so the search runs
    // and finds no match.
    std::strcpy(basic.szOptionCode, c.withBasic ? "10000009" : "10000010");
    std::memcpy(basic.szUnderlyingCode, "51005099", 8);
    basic.cCallOrPut = 'C';
    basic.iContractUnit = 10000;
    basic.nExercisePrice = 25000;
    krhold::OptionSnap snap;
    std::memset(&snap, 0, sizeof snap);
    std::strcpy(snap.szCode, "10000009");
    // The snapshot carries market 6 while the row carries exchange 12; the two name the same
    // exchange and must correspond for the snapshot to be found.
    snap.nExchange = 6;
    snap.nLastPrice = c.optLast;
    snap.nRefPrice = c.optClose;
    snap.arrnSide1Price[0] = c.bid1;
    snap.arrnSide2Price[0] = c.ask1;
    krhold::StockSnap under;
    std::memset(&under, 0, sizeof under);
    std::strncpy(under.szCode, c.snapUnder, sizeof under.szCode);
    under.nLastPrice = static_cast<int32_t>(c.underLast);
    under.nPreClose = static_cast<int32_t>(c.underClose);
    krhold::HoldMarket m;
    m.basics = &basic, m.basicCount = 1;
    m.options = &snap, m.optionCount = 1;
    // With a count of 0 the valuation leaves the row alone, although the pointer is set. One
    // snapshot of another underlying is a different case: only the exercise figure becomes NaN,
    // and the rest is still calculated.
    m.underlyings = &under, m.underlyingCount = c.withUnderlying ? 1 : 0;
    krcombo::CalcHoldProfit(&row, 1, m);
    if (std::isnan(c.wantExercise))
      EXPECT_TRUE(std::isnan(row.dExerciseProfit)) << c.what;
    else
      EXPECT_NEAR(c.wantExercise, row.dExerciseProfit, 1e-6) << c.what;
    EXPECT_NEAR(c.wantValue, row.dMarketValue, 1e-6) << c.what;
    // EXPECT_EQ binds references to its arguments; the copy gives it a plain int64_t instead of
    // the field inside the row.
    const int64_t price = row.llCurPrice;
    EXPECT_EQ(c.wantPrice, price) << c.what;
    EXPECT_NEAR(c.wantReference, row.dFloatProfit, 1e-6) << c.what;
  }
}

TEST(ComboValuation, CostPriceDerivedFromTheTotalCostUnlessSelfCalculated) {
  // With selfCalc at 0 the cost price is worked out from the total cost; with 1 it stays at the 0
  // left by memset. The other figures are the same in both rounds.
  for (int self : {0, 1}) {
    krhold::HoldRow row;
    std::memset(&row, 0, sizeof row);
    row.nMarket = 11;
    std::strcpy(row.szContractCode, "90000001");
    std::strcpy(row.szSecCode, "159919");
    row.cPositionSide = '0';
    row.llTotalPosition = 4;
    row.dContractCost = 4810.0;  // 4 x 10000 units at 0.12025 yuan
    krhold::BasicInfo basic;
    std::memset(&basic, 0, sizeof basic);
    std::strcpy(basic.szOptionCode, "90000001");
    std::strcpy(basic.szUnderlyingCode, "159919");
    basic.cCallOrPut = 'P';
    basic.iContractUnit = 10000;
    basic.nExercisePrice = 40000;
    krhold::OptionSnap snap;
    std::memset(&snap, 0, sizeof snap);
    std::strcpy(snap.szCode, "90000001");
    snap.nExchange = 7;
    snap.nLastPrice = 1300;
    krhold::StockSnap under;
    std::memset(&under, 0, sizeof under);
    std::strcpy(under.szCode, "159919");
    under.nLastPrice = 38000;
    krhold::HoldMarket m;
    m.basics = &basic, m.basicCount = 1, m.options = &snap, m.optionCount = 1, m.underlyings = &under,
    m.underlyingCount = 1, m.selfCalc = self;
    krcombo::CalcHoldProfit(&row, 1, m);
    const int64_t cost = row.llCostPrice, current = row.llCurPrice;
    EXPECT_EQ(self ? 0 : 1202, cost) << self;  // 4810 x 10000 / 40000, truncated
    // With strike 4.00, underlying 3.80 and option price 0.13 this is (4.00 - 3.80 - 0.13) x 10000
    // x 4 = 2800.
    EXPECT_NEAR(2800.0, row.dExerciseProfit, 1e-6) << "a put: (K - U - P) x M x N";
    EXPECT_EQ(1300, current);
  }
  // Without rows or basic records nothing happens.
  krcombo::CalcHoldProfit(nullptr, 3, krhold::HoldMarket());
}

}  // namespace
