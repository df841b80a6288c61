// The bid/ask window's rows: labels, figures and price codes of each drawn row, the geometry of the rows that
// fit and of the footer halves (the limit-up half wins their overlap), and the price and volume texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KrBidAskRows.h"

namespace {

TEST(BidAskRows, EachRowsLabelFiguresAndPriceCode) {
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  for (int i = 0; i < 5; ++i) {
    s.arrnSide1Price[i] = 1000 - 10 * i;  // bids
    s.arriSide1Volume[i] = 100 + i;
    s.arrnSide2Price[i] = 1010 + 10 * i;  // asks
    s.arriSide2Volume[i] = 200 + i;
  }
  s.nLastPrice = 1005;
  s.iTotalVolume = 777;
  struct Case {
    int row;
    const char* label;
    int code;
    uint32_t price;
    int64_t volume;
  } const cases[] = {
      {5, "卖 ⑤", 4, 1050, 204}, {6, "卖 ④", 3, 1040, 203}, {8, "卖 ②", 1, 1020, 201},  {9, "卖 ①", 0, 1010, 200},
      {10, "最 新", 1002, 1005, 777}, {11, "买 ①", 10, 1000, 100}, {12, "买 ②", 11, 990, 101},
      {15, "买 ⑤", 14, 960, 104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_STREQ(c.label, krbook::RowLabel(c.row));
    EXPECT_EQ(c.code, krbook::PriceCodeOfRow(c.row));
    uint32_t price = 0;
    int64_t volume = 0;
    ASSERT_TRUE(krbook::RowFigures(s, c.row, price, volume));
    EXPECT_EQ(c.price, price);
    EXPECT_EQ(c.volume, volume);
  }
  for (int row : {-1, 0, 4, 16, 23, 24}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(krbook::kCodeNone, krbook::PriceCodeOfRow(row));
    EXPECT_STREQ("", krbook::RowLabel(row));
    uint32_t price = 0;
    int64_t volume = 0;
    EXPECT_FALSE(krbook::RowFigures(s, row, price, volume));
  }
}

TEST(BidAskRows, RowsThatFitAndTheFooterHalves) {
  // cy 12: each row 21 pixels apart from y = top + 12.
  const std::vector<krbook::Box> tall = krbook::RowBoxes(4, 0, 215, 320, 12);
  ASSERT_EQ(24u, tall.size());
  for (int row = 0; row < 24; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(row >= 5 && row <= 15, !tall[row].Empty());
  }
  EXPECT_EQ((krbook::Box{4, 11, 215, 31}), tall[5]);
  EXPECT_EQ((krbook::Box{4, 11 + 5 * 21, 215, 31 + 5 * 21}), tall[10]);
  EXPECT_EQ(krbook::RowTextTop(0, 12, 15) + 12 + 8 - 1, tall[15].bottom);
  // A low window keeps the rows that fit: the 4th row ends at 12+3*21+20 = 95, which must stay below 100 - 8.
  const std::vector<krbook::Box> low = krbook::RowBoxes(4, 0, 215, 100, 12);
  int drawn = 0;
  for (const krbook::Box& b : low) drawn += !b.Empty();
  EXPECT_EQ(3, drawn);
  EXPECT_TRUE(low[8].Empty());

  krbook::Box up, down;
  krbook::FooterBoxes(220, 322, up, down);
  EXPECT_EQ((krbook::Box{0, 294, 110, 322}), up);
  EXPECT_EQ((krbook::Box{100, 294, 220, 322}), down);
  struct Hit {
    int x, y, code;
  } const hits[] = {
      {50, 20, 4},      {50, 12 + 4 * 21, 0},  {50, 12 + 5 * 21, 1002}, {50, 12 + 6 * 21, 10},
      {20, 300, 1000},  {105, 300, 1000},      {110, 300, 1001},        {200, 321, 1001},
      {50, 5, -1},      {50, 280, -1},         {300, 300, -1},
  };
  for (const Hit& h : hits) {
    SCOPED_TRACE(std::to_string(h.x) + "," + std::to_string(h.y));
    EXPECT_EQ(h.code, krbook::CodeAt(tall, up, down, h.x, h.y));
  }
  // Rows never drawn cannot be hit; an empty footer neither.
  EXPECT_EQ(-1, krbook::CodeAt(low, krbook::Box(), krbook::Box(), 50, 12 + 6 * 21));
}

TEST(BidAskRows, PriceAndVolumeTexts) {
  EXPECT_EQ("0.2300", krbook::PriceText(2300, 4));
  EXPECT_EQ("0.230", krbook::PriceText(2300, 3));
  EXPECT_EQ("0.2300", krbook::PriceText(2300, 0)) << "4 decimals when the snapshot gives none";
  EXPECT_EQ("0.2300", krbook::PriceText(2300, -2));
  EXPECT_EQ("", krbook::PriceText(0, 4));
  EXPECT_EQ("12", krbook::VolumeText(12));
  EXPECT_EQ("", krbook::VolumeText(0));
  EXPECT_EQ("", krbook::VolumeText(-5));
  EXPECT_EQ("5", krbook::VolumeText((int64_t(1) << 32) + 5)) << "the low 32 bits";
  EXPECT_EQ(1, krbook::Compare(101, 100));
  EXPECT_EQ(-1, krbook::Compare(99, 100));
  EXPECT_EQ(0, krbook::Compare(100, 100));
}

// The footer's limit prices: the basic record with the snapshot's code and name (a record of the same code under
// another name, as after an adjustment, is not it); none found gives 0 and 0.
TEST(BidAskRows, FooterLimitsComeFromTheBasicRecordOfTheSnapshot) {
  KRMD_struOptionBasicInfo rows[3];
  std::memset(rows, 0, sizeof rows);
  const struct {
    const char* code;
    const char* name;
    uint32_t up, down;
  } kRows[] = {{"10000009", "50ETF购3月2800A", 4100, 10}, {"10000009", "50ETF购3月2800", 4500, 20},
               {"10000012", "50ETF沽3月2800", 3900, 30}};
  for (int i = 0; i < 3; ++i) {
    std::strcpy(rows[i].szOptionCode, kRows[i].code);
    std::strcpy(rows[i].szContractName, kRows[i].name);
    rows[i].nHighLimitPrice = kRows[i].up;
    rows[i].nLowLimitPrice = kRows[i].down;
  }
  const struct {
    const char* code;
    const char* name;
    int count;
    bool found;
    uint32_t up, down;
  } cases[] = {{"10000009", "50ETF购3月2800", 3, true, 4500, 20}, {"10000012", "50ETF沽3月2800", 3, true, 3900, 30},
               {"10000012", "50ETF沽3月2800", 2, false, 0, 0},     {"10000013", "50ETF沽3月2800", 3, false, 0, 0},
               {"10000009", "", 3, false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.name);
    KRMD_struOptionSnapshot s;
    std::memset(&s, 0, sizeof s);
    std::strcpy(s.szCode, c.code);
    std::strcpy(s.szName, c.name);
    uint32_t up = 7, down = 7;
    EXPECT_EQ(c.found, krbook::LimitPrices(rows, c.count, s, up, down));
    EXPECT_EQ(c.up, up);
    EXPECT_EQ(c.down, down);
  }
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  uint32_t up = 7, down = 7;
  EXPECT_FALSE(krbook::LimitPrices(nullptr, 3, s, up, down));
  EXPECT_EQ(0u, up + down);
}

}  // namespace
