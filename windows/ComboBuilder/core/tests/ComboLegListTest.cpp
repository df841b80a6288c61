// The leg list: leg grid rows and payoff rows byte by byte, legs entering and leaving the list, and the
// steps of the copies box, the quantity cell and the price cell.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrComboLegList.h"

using namespace krbuilder;

namespace {

// The record is zeroed first, so each field that is not set here reads as 0 and the text fields
// stay padded with zeros. The default quantity 3, quote row 5 and price mode 2 differ from one
// another, so a value that lands in the wrong place of a grid row shows up in the byte checks.
KR_struStrategyLeg Leg(const char* trade, int side, int column, int64_t price = 0) {
  KR_struStrategyLeg l;
  std::memset(&l, 0, sizeof l);
  std::strncpy(l.szContractCode, "10004512", sizeof l.szContractCode);
  std::strncpy(l.szTradeCode, trade, sizeof l.szTradeCode);
  std::strncpy(l.szName, "50ETF购12月2450", sizeof l.szName);
  std::strncpy(l.szUnderlyingText, "510050 50ETF", sizeof l.szUnderlyingText);
  std::strncpy(l.szUnderlyingCode, "510050", sizeof l.szUnderlyingCode);
  l.nSide = side;
  l.nPrice = price;
  l.nQuantity = 3;
  l.nFourDecimals = 1;
  l.nQuoteRow = 5;
  l.nQuoteCol = column;
  l.nPriceMode = 2;
  return l;
}

// Copies the bytes out with memcpy instead of casting the pointer, because some offsets read
// below, such as 84 and 97, are not multiples of 8 and a cast would be a misaligned read.
template <class T>
T Read(const void* row, size_t at) {
  T v;
  std::memcpy(&v, static_cast<const char*>(row) + at, sizeof v);
  return v;
}

}  // namespace

TEST(ComboLegList, GridAndPayoffRowsByteByByte) {
  KR_struStrategyLeg leg = Leg("510050C2612M02450", 1, 11, 0);
  std::memset(leg.szName, 'N', sizeof leg.szName);  // a full name field: no terminator
  const LegQuote quote{1234, 1200}, noLast{0, 1200};
  // Five different values, one of them negative, so two figures that changed places or lost their
  // sign would fail a check.
  const LegFigures figures{2512, 5500, -310, 120, 80};
  // The cases walk down the price fallback: a leg price other than 0 wins, then the quote's last
  // price, then its previous settlement, and without a quote the row carries 0. With the leg price
  // at 0, quote {1234, 1200} gives 1234, while {0, 1200} gives 1200.
  struct Case {
    const char* what;
    int64_t legPrice;
    const LegQuote* quote;
    int64_t price;
  } cases[] = {
      {"the leg's price", 1500, &quote, 1500},
      {"the last price", 0, &quote, 1234},
      {"the previous settlement", 0, &noLast, 1200},
      {"no price row", 0, nullptr, 0},
  };
  // One leg serves all cases and only its price changes, so the checks without a case label must
  // hold whatever the price source was.
  for (const Case& c : cases) {
    leg.nPrice = c.legPrice;
    const KR_struLegGridRow row = LegGridRowOf(leg, c.quote, &figures);
    const char* b = reinterpret_cast<const char*>(&row);
    EXPECT_EQ(std::string(b, 8), "10004512") << c.what;
    EXPECT_EQ(std::string(b + 16), "510050C2612M02450") << c.what;
    EXPECT_EQ(std::string(b + 40, 24), std::string(24, 'N')) << c.what;
    // The name starts at byte 40 and its source holds 24 characters without a terminator, so 40 +
    // 24 = 64 is the first byte that must be zero. A copy that looked for a terminator would run
    // on into the field after the name.
    EXPECT_EQ(b[64], 0) << c.what << ": the name read within its 24 bytes";
    EXPECT_EQ(Read<int64_t>(b, 72), 3);
    EXPECT_EQ(Read<int32_t>(b, 80), 2);
    // The 8-byte price sits at 84, straight after the 4-byte price mode at 80. The row therefore
    // has no alignment padding there, and a change of packing moves the fields behind it.
    EXPECT_EQ(Read<int64_t>(b, 84), c.price) << c.what;
    // Offset 92 is the one the head with id 10088 points to in LegGridColumnsByKind, so moving
    // this field means changing that head too.
    EXPECT_EQ(Read<int32_t>(b, 92), 1);
    EXPECT_EQ(Read<int64_t>(b, 96), 2512);
    EXPECT_EQ(Read<int64_t>(b, 104), 5500);
    EXPECT_EQ(Read<int64_t>(b, 112), -310);
    EXPECT_EQ(Read<int64_t>(b, 120), 120);
    EXPECT_EQ(Read<int64_t>(b, 128), 80);
    EXPECT_EQ(Read<int32_t>(b, 136), 5);
    EXPECT_EQ(Read<int32_t>(b, 140), 11);
    EXPECT_EQ(Read<int32_t>(b, 144), 1);
  }
  // Null figures are allowed and leave 0 in the row, the same as a missing quote does for the
  // price.
  const KR_struLegGridRow bare = LegGridRowOf(leg, &quote, nullptr);
  EXPECT_EQ(Read<int64_t>(&bare, 104), 0) << "no figure rows";

  struct Side {
    int side;
    // The payoff row carries the side as a letter, 'B' for the leg's side 0 and 'S' for side 1.
    char mark;
  } sides[] = {{0, 'B'}, {1, 'S'}};
  for (const Side& s : sides) {
    leg.nSide = s.side;
    const KR_struPayoffLegRow p = PayoffRowOf(leg);
    const char* b = reinterpret_cast<const char*>(&p);
    EXPECT_EQ(std::string(b, 24), std::string(24, 'N'));
    // The payoff name field is wider than the leg's: it runs from 0 to 35, and the 24 characters
    // leave bytes 24 to 35, which must be zero rather than leftovers.
    EXPECT_EQ(std::string(b + 24, 12), std::string(12, '\0')) << "24 characters of the name";
    EXPECT_EQ(std::string(b + 36), "510050C2612M02450");
    EXPECT_EQ(std::string(b + 60), "10004512");
    EXPECT_EQ(b[96], s.mark);
    // The quantity starts at the odd offset 97, right behind the one-byte side mark at 96. The
    // record must stay packed, since default alignment would push the quantity to a multiple of
    // its own alignment.
    EXPECT_EQ(Read<int64_t>(b, 97), 3);
  }
}

// AddBoardLeg returns the index at which the leg now stands. With the flag false, a leg on a
// column already in the list takes over that place, otherwise it goes to the end. The legs here
// share quote row 5, so only the column tells them apart.
TEST(ComboLegList, LegsEnterAndLeave) {
  std::vector<KR_struStrategyLeg> legs;
  EXPECT_EQ(AddBoardLeg(legs, Leg("A", 1, 10, 100), false), 0u);
  EXPECT_EQ(AddBoardLeg(legs, Leg("B", 0, 11, 200), false), 1u);
  KR_struStrategyLeg moved = Leg("C", 1, 10, 300);
  // A quantity unlike the default 3 shows that the whole record is replaced, and that the old
  // leg's quantity is not kept or added to.
  moved.nQuantity = 1;
  EXPECT_EQ(AddBoardLeg(legs, moved, false), 0u) << "the leg on the same column is replaced";
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_STREQ(legs[0].szTradeCode, "C");
  EXPECT_EQ(int64_t(legs[0].nQuantity), 1);
  EXPECT_EQ(int64_t(legs[0].nPrice), 300);
  // The custom kind appends every choice.
  EXPECT_EQ(AddBoardLeg(legs, Leg("C", 1, 10), true), 2u);
  // Column 11 is already taken by "B" at index 1, yet the leg is appended as index 3, because the
  // flag true turns the column match off.
  EXPECT_EQ(AddBoardLeg(legs, Leg("C", 0, 11), true), 3u);
  EXPECT_TRUE(HasTradeCode(legs, "C"));
  EXPECT_FALSE(HasTradeCode(legs, "D"));
  // The list now holds C/1, B/0, C/1 and C/0. Removing "C" with side 1 takes the first and third
  // and returns how many went. B/0 and C/0 stay in their order, so the C of the other side
  // survives.
  EXPECT_EQ(RemoveLegsOf(legs, "C", 1), 2u) << "every leg of that trade code and side";
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_STREQ(legs[0].szTradeCode, "B");
  EXPECT_EQ(int(legs[1].nSide), 0);
  EXPECT_EQ(RemoveLegsOf(legs, "C", 1), 0u);
  // A null trade code matches nothing, even though both remaining legs have side 0.
  EXPECT_EQ(RemoveLegsOf(legs, nullptr, 0), 0u);
}

// In the copies table the delta runs against the number: -1 raises it and 1 lowers it. Results are
// held between 1 and 999, so "5000" with delta 1 goes to 4999 and is cut to 999, and "0" with -1
// becomes "1". An empty or blank text gives "1" in either direction. Spaces around a number are
// dropped, but a tab makes the text a refused one.
TEST(ComboLegList, CopiesQuantityAndPriceSteps) {
  struct Copies {
    const char* text;
    int delta;
    const char* want;
  } copies[] = {{"5", -1, "6"}, {"5", 1, "4"}, {"999", -1, "999"}, {"1", 1, "1"},
                {"", -1, "1"},  {"", 1, "1"},  {"5000", 1, "999"}, {" 7 ", -1, "8"}, {"  ", -1, "1"},
                {"0", -1, "1"},
                // A text the order refuses is left for the trader to mend, never stepped from a number cut
                // out of it ("1.5" was stepped from 1, "+5" from 5, "-3" from -3).
                {"abc", 1, "abc"}, {"1.5", -1, "1.5"}, {"1.5", 1, "1.5"}, {"+5", -1, "+5"}, {"-3", 1, "-3"},
                {"\t5", -1, "\t5"}, {"1,0", -1, "1,0"}};
  for (const Copies& c : copies) EXPECT_EQ(CopiesAfterStep(c.text, c.delta), c.want) << c.text << " " << c.delta;

  // The down arrow's flag follows the new quantity: it is disabled whenever the result is 1 and
  // enabled above that. From 2 a down step gives 1 and disables it, from 1 an up step gives 2 and
  // enables it again, and a down step at 1 stays at 1.
  struct Spin {
    int64_t quantity;
    bool disabled, up;
    int64_t want;
    bool wantDisabled;
  } spins[] = {{1, true, true, 2, false}, {5, false, true, 6, false}, {2, false, false, 1, true},
               {1, true, false, 1, true}, {3, false, false, 2, false}, {1, false, false, 1, true}};
  for (const Spin& s : spins) {
    const QuantityStep r = QuantitySpin(s.quantity, s.disabled, s.up);
    EXPECT_EQ(r.quantity, s.want) << s.quantity << " " << s.up;
    EXPECT_EQ(r.downDisabled, s.wantDisabled) << s.quantity << " " << s.up;
  }

  // An empty text and "0" both become quantity 1. The two accepted states differ only in the bit
  // 0x100, which is set where the quantity is 1, and a refused text gives quantity 0 and state 0.
  // Unlike the copies box, this cell refuses a leading space. The last entry is too large for 32
  // bits, so the quantity has to stay 64 bits wide all the way.
  struct Edit {
    const char* text;
    int64_t quantity;
    int state;
    bool refused;
  } edits[] = {{"", 1, 0x4101, false},        {"1", 1, 0x4101, false},       {"12", 12, 0x4001, false},
               {"0", 1, 0x4101, false},       {"-3", 0, 0, true},            {"x", 0, 0, true},
               {"1.5", 0, 0, true},           {"1,000", 0, 0, true},         {" 2", 0, 0, true},
               {"9000000000", 9000000000LL, 0x4001, false}};
  for (const Edit& e : edits) {
    const QuantityEdit r = QuantityFromText(e.text);
    EXPECT_EQ(e.refused, r.refused) << e.text;
    EXPECT_EQ(r.quantity, e.quantity) << e.text;
    EXPECT_EQ(r.state, e.state) << e.text;
  }

  // One step is 0.001, or 0.0001 when the four-decimals flag is set, and the result is written
  // with that many decimals: "12" less one step becomes "11.9999". A down step never goes below
  // one step and disables the arrow when it lands there, so "0.002" gives "0.001" and disabled. An
  // up step from empty also gives "0.001" but leaves the arrow enabled. A refused text hands back
  // the disabled flag it was given, as "inf" shows.
  struct Price {
    const char* text;
    bool four, disabled, up;
    const char* want;
    bool wantDisabled;
  } prices[] = {
      {"0.002", false, false, false, "0.001", true},   {"0.001", false, true, false, "0.001", true},
      {"0.001", false, true, true, "0.002", false},     {"0.1235", true, false, true, "0.1236", false},
      {"0.1235", true, false, false, "0.1234", false},  {"0.0001", true, false, false, "0.0001", true},
      {"2.450", false, false, false, "2.449", false},   {"", false, false, false, "0.001", true},
      {"", false, false, true, "0.001", false},         {"0.000", false, false, true, "0.001", false},
      {"0.0000", true, false, true, "0.0001", false},   {"2.45", false, false, true, "2.451", false},
      {"12", true, false, false, "11.9999", false},     {".5", false, false, true, "0.501", false},
      // A price the order would refuse stays as typed, whichever arrow: it was read as another number and the
      // stepped price, never typed, was then ordered ("1.2345" at three decimals became 1.235 and then 1.236).
      {"1.2345", false, false, true, "1.2345", false},  {"1.2345", false, false, false, "1.2345", false},
      {"0.00001", true, false, true, "0.00001", false}, {"2.45x", false, false, true, "2.45x", false},
      {"1e1", false, false, true, "1e1", false},        {"-0.5", true, false, true, "-0.5", false},
      {" 2.45", false, false, true, " 2.45", false},    {"inf", true, true, true, "inf", true},
  };
  for (const Price& p : prices) {
    const PriceStep r = PriceSpin(p.text, p.four, p.disabled, p.up);
    EXPECT_EQ(r.text, p.want) << p.text << " " << p.up;
    EXPECT_EQ(r.downDisabled, p.wantDisabled) << p.text << " " << p.up;
  }
}

namespace {

// The custom kind has one head more, the delete column in front. The other kind must give the same
// heads in the same order, which is why custom[i] is compared with other[i - 1].
TEST(ComboLegList, LegGridColumnsByKind) {
  const std::vector<KRGRIDCTRL_HEAD> custom = LegGridHeads(true), other = LegGridHeads(false);
  ASSERT_EQ(12u, custom.size());
  ASSERT_EQ(11u, other.size());
  const int customIds[] = {10094, 10095, 1, 10087, 10090, 10089, 10088, 608, 601, 602, 603, 604};
  for (size_t i = 0; i < custom.size(); ++i) {
    EXPECT_EQ(customIds[i], custom[i].nId) << i;
    EXPECT_EQ(1, custom[i].nShow);
    // The comparison covers the whole record, including the bytes behind each title's terminator,
    // so both lists have to fill the unused bytes alike.
    if (i) EXPECT_EQ(std::memcmp(&custom[i], &other[i - 1], sizeof custom[i]), 0) << "the same heads without delete";
  }
  // The ids 602 and 603 stay on "Gamma" and "Theta"; the values come from the offsets.
  EXPECT_STREQ("Gamma", custom[9].szTitle);
  // Ids and offsets run in opposite order here: id 602 reads byte 120 and id 603 reads byte 112.
  // An offset can't be worked out from a column's id or its place in the list.
  EXPECT_EQ(120, custom[9].nOffset);
  EXPECT_STREQ("Theta", custom[10].szTitle);
  EXPECT_EQ(112, custom[10].nOffset);
  EXPECT_STREQ("合约名称", custom[2].szTitle);
  EXPECT_EQ(40, custom[2].nOffset);
  EXPECT_EQ(5, custom[2].nAlign);
  EXPECT_EQ(31005, custom[6].nType);
  EXPECT_EQ(92, custom[6].nOffset);
}

// Both lookups find their rows by trade code, fill the output and return true, or return false
// when no row carries the code. An empty table given as null with count 0 counts as not found.
TEST(ComboLegList, MarketRowsOfALegAndOtherContracts) {
  KRMD_struOptionSnapshot prices[2];
  std::memset(prices, 0, sizeof prices);
  std::strcpy(prices[0].szTradeCode, "510050C2701M02400");
  prices[0].nLastPrice = 1234;
  prices[0].nRefPrice = 1200;
  std::strcpy(prices[1].szTradeCode, "510050C2701M02450");
  LegQuote q;
  ASSERT_TRUE(LegQuoteOf(prices, 2, "510050C2701M02400", &q));
  EXPECT_EQ(1234, q.last);
  EXPECT_EQ(1200, q.prevSettle);
  EXPECT_FALSE(LegQuoteOf(prices, 2, "510050C2701M02500", &q));
  EXPECT_FALSE(LegQuoteOf(nullptr, 0, "510050C2701M02400", &q));
  KRMD_struOptionIndicator figures[4];
  std::memset(figures, 0, sizeof figures);
  // The first three rows belong to the call and the last to the put, with values 100 to 103. For
  // the call, id 601 fills delta with 100 and 608 fills impliedVol with 101.
  const int ids[] = {601, 608, 605, 603};
  for (int i = 0; i < 4; ++i) {
    std::strcpy(figures[i].szCode, i < 3 ? "510050C2701M02400" : "510050P2701M02400");
    figures[i].nIndicatorId = ids[i];
    figures[i].iValue = 100 + i;
  }
  LegFigures f;
  // One matching row is enough for success, so a caller may get true with some figures still at 0.
  ASSERT_TRUE(LegFiguresOf(figures, 4, "510050C2701M02400", &f));
  EXPECT_EQ(100, f.delta);
  EXPECT_EQ(101, f.impliedVol);
  EXPECT_EQ(0, f.gamma) << "another contract's figure";
  // The count of 3 ends the table before the put's row at index 3, so the lookup must fail
  // although the row is there in memory. This guards the use of the count.
  EXPECT_FALSE(LegFiguresOf(figures, 3, "510050P2701M02400", &f)) << "only rho of nothing";

  KRMD_struOptionBasicInfo basic;
  std::memset(&basic, 0, sizeof basic);
  std::strcpy(basic.szOptionCode, "90000001");
  std::strcpy(basic.szTradeCode, "159919C2701M03800");
  std::strcpy(basic.szContractName, "300ETF购1月3800");
  std::strcpy(basic.szUnderlyingCode, "159919");
  std::strcpy(basic.szUnderlyingName, "300ETF");
  // The kind has to match as a whole: "30" gives four decimals, but "300", which begins with the
  // same characters, does not.
  const struct {
    const char* kind;
    int four;
  } kinds[] = {{"EBS", 1}, {"30", 1}, {"300", 0}, {"", 0}};
  for (const auto& k : kinds) {
    // The field is cleared before each kind, otherwise a shorter kind would keep characters of the
    // one before it.
    std::memset(basic.szUnderlyingType, 0, sizeof basic.szUnderlyingType);
    std::memcpy(basic.szUnderlyingType, k.kind, std::strlen(k.kind));
    const KR_struStrategyLeg leg = OtherContractLeg(basic);
    // The unary plus makes a temporary value. EXPECT_EQ takes its arguments by reference, which
    // compilers may reject for a field of a packed record.
    EXPECT_EQ(k.four, +leg.nFourDecimals) << k.kind;
    EXPECT_STREQ("90000001", leg.szContractCode);
    EXPECT_STREQ("159919C2701M03800", leg.szTradeCode);
    EXPECT_STREQ("300ETF", leg.szUnderlyingText);
    EXPECT_EQ(std::string("159919"), std::string(leg.szUnderlyingCode, 6));
    EXPECT_EQ(0, +leg.nSide);
    EXPECT_EQ(1, +leg.nQuantity);
    EXPECT_EQ(0, +leg.nPrice);
    EXPECT_EQ(0, +leg.nPriceMode);
    // A leg made from another contract has no cell on the quote board, so its row and column are
    // -1. It starts as one contract on side 0 with price 0.
    EXPECT_EQ(-1, +leg.nQuoteRow);
    EXPECT_EQ(-1, +leg.nQuoteCol);
  }
}

}  // namespace
