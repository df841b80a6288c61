// The leg list: leg grid rows and payoff rows byte by byte, legs entering and leaving the list, and the
// steps of the copies box, the quantity cell and the price cell.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrComboLegList.h"

using namespace krbuilder;

namespace {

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
  const LegFigures figures{2512, 5500, -310, 120, 80};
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
  for (const Case& c : cases) {
    leg.nPrice = c.legPrice;
    const KR_struLegGridRow row = LegGridRowOf(leg, c.quote, &figures);
    const char* b = reinterpret_cast<const char*>(&row);
    EXPECT_EQ(std::string(b, 8), "10004512") << c.what;
    EXPECT_EQ(std::string(b + 16), "510050C2612M02450") << c.what;
    EXPECT_EQ(std::string(b + 40, 24), std::string(24, 'N')) << c.what;
    EXPECT_EQ(b[64], 0) << c.what << ": the name read within its 24 bytes";
    EXPECT_EQ(Read<int64_t>(b, 72), 3);
    EXPECT_EQ(Read<int32_t>(b, 80), 2);
    EXPECT_EQ(Read<int64_t>(b, 84), c.price) << c.what;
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
  const KR_struLegGridRow bare = LegGridRowOf(leg, &quote, nullptr);
  EXPECT_EQ(Read<int64_t>(&bare, 104), 0) << "no figure rows";

  struct Side {
    int side;
    char mark;
  } sides[] = {{0, 'B'}, {1, 'S'}};
  for (const Side& s : sides) {
    leg.nSide = s.side;
    const KR_struPayoffLegRow p = PayoffRowOf(leg);
    const char* b = reinterpret_cast<const char*>(&p);
    EXPECT_EQ(std::string(b, 24), std::string(24, 'N'));
    EXPECT_EQ(std::string(b + 24, 12), std::string(12, '\0')) << "24 characters of the name";
    EXPECT_EQ(std::string(b + 36), "510050C2612M02450");
    EXPECT_EQ(std::string(b + 60), "10004512");
    EXPECT_EQ(b[96], s.mark);
    EXPECT_EQ(Read<int64_t>(b, 97), 3);
  }
}

TEST(ComboLegList, LegsEnterAndLeave) {
  std::vector<KR_struStrategyLeg> legs;
  EXPECT_EQ(AddBoardLeg(legs, Leg("A", 1, 10, 100), false), 0u);
  EXPECT_EQ(AddBoardLeg(legs, Leg("B", 0, 11, 200), false), 1u);
  KR_struStrategyLeg moved = Leg("C", 1, 10, 300);
  moved.nQuantity = 1;
  EXPECT_EQ(AddBoardLeg(legs, moved, false), 0u) << "the leg on the same column is replaced";
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_STREQ(legs[0].szTradeCode, "C");
  EXPECT_EQ(int64_t(legs[0].nQuantity), 1);
  EXPECT_EQ(int64_t(legs[0].nPrice), 300);
  // The custom kind appends every choice.
  EXPECT_EQ(AddBoardLeg(legs, Leg("C", 1, 10), true), 2u);
  EXPECT_EQ(AddBoardLeg(legs, Leg("C", 0, 11), true), 3u);
  EXPECT_TRUE(HasTradeCode(legs, "C"));
  EXPECT_FALSE(HasTradeCode(legs, "D"));
  EXPECT_EQ(RemoveLegsOf(legs, "C", 1), 2u) << "every leg of that trade code and side";
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_STREQ(legs[0].szTradeCode, "B");
  EXPECT_EQ(int(legs[1].nSide), 0);
  EXPECT_EQ(RemoveLegsOf(legs, "C", 1), 0u);
  EXPECT_EQ(RemoveLegsOf(legs, nullptr, 0), 0u);
}

TEST(ComboLegList, CopiesQuantityAndPriceSteps) {
  struct Copies {
    const char* text;
    int delta;
    const char* want;
  } copies[] = {{"5", -1, "6"}, {"5", 1, "4"}, {"999", -1, "999"}, {"1", 1, "1"},
                {"", -1, "1"},  {"", 1, "1"},  {"abc", 1, "1"},    {"5000", 1, "999"}};
  for (const Copies& c : copies) EXPECT_EQ(CopiesAfterStep(c.text, c.delta), c.want) << c.text << " " << c.delta;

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

  struct Edit {
    const char* text;
    int64_t quantity;
    int state;
  } edits[] = {{"", 1, 0x4101}, {"1", 1, 0x4101}, {"12", 12, 0x4001}, {"0", 1, 0x4101},
               {"-3", 1, 0x4101}, {"x", 1, 0x4101}, {"9000000000", 9000000000LL, 0x4001}};
  for (const Edit& e : edits) {
    const QuantityEdit r = QuantityFromText(e.text);
    EXPECT_EQ(r.quantity, e.quantity) << e.text;
    EXPECT_EQ(r.state, e.state) << e.text;
  }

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
  };
  for (const Price& p : prices) {
    const PriceStep r = PriceSpin(p.text, p.four, p.disabled, p.up);
    EXPECT_EQ(r.text, p.want) << p.text << " " << p.up;
    EXPECT_EQ(r.downDisabled, p.wantDisabled) << p.text << " " << p.up;
  }
}
