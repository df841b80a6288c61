// The contract-list edition's cell texts and menu, by table; the deck's formats stay as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrQueryContractEdition.h"

using namespace krquery;

namespace {

// The value takes the first four of eight bytes, in the machine's own byte order, and the rest
// stay zero. The tests therefore read it at offset 0 with length 4.
std::vector<char> IntRecord(int32_t v) {
  std::vector<char> r(8, 0);
  std::memcpy(r.data(), &v, sizeof v);
  return r;
}
std::vector<char> CharRecord(char c) { return std::vector<char>{c, 0, 0, 0, 0, 0, 0, 0}; }

// Each code is tried with the values it knows and, for many, with one it doesn't. An unknown value
// still counts as handled and gives an empty text, unlike an unknown code, which the formatter
// refuses.
TEST(ContractEdition, CodesGiveTheEditionsTextsWithoutColours) {
  struct Case {
    int code;
    std::vector<char> record;
    int length;
    const char* text;
  } cases[] = {
      {31201, IntRecord(1), 4, "普通买入"},       {31201, IntRecord(2), 4, "普通卖出"},
      {31201, IntRecord(22), 4, "担保品划出"},    {31201, IntRecord(31), 4, "认购行权"},
      {31201, IntRecord(32), 4, "认沽行权"},      {31201, IntRecord(33), 4, "证券锁定"},
      {31201, IntRecord(34), 4, "证券解锁"},      {31201, IntRecord(35), 4, ""},
      {31201, IntRecord(0), 4, ""},               {31202, CharRecord('1'), 1, "撤单成交"},
      {31202, CharRecord('3'), 1, ""},            {31203, CharRecord('a'), 1, "待报"},
      {31203, CharRecord('b'), 1, "场内拒绝"},      {31204, IntRecord(2), 4, "卖"},
      {31204, IntRecord(3), 4, ""},               {31205, IntRecord(1), 4, "买入"},
      {31205, IntRecord(2), 4, "卖出"},           {31206, CharRecord('x'), 1, "是"},
      {31207, CharRecord(0), 1, "否"},            {31208, CharRecord('0'), 1, "风险仓"},
      {31208, CharRecord('1'), 1, "备兑仓"},      {31208, CharRecord('2'), 1, ""},
      {31209, CharRecord('0'), 1, "买"},          {31209, CharRecord('1'), 1, "卖"},
      {31209, CharRecord('2'), 1, "卖"},          {31209, CharRecord('3'), 1, ""},
      {31210, CharRecord('x'), 1, ""},            {31211, IntRecord(20270127), 4, "2027年1月27日"},
      {31213, IntRecord(20261231), 4, "2026年12月31日"}, {31213, IntRecord(0), 4, ""},
      {31213, IntRecord(-5), 4, ""},              {31212, IntRecord(12), 4, "12日"},
      {31212, IntRecord(0), 4, "0日"},            {31212, IntRecord(-3), 4, "0日"},
      {31214, CharRecord('0'), 1, "认购"},        {31214, CharRecord('1'), 1, "认沽"},
      {31214, CharRecord('2'), 1, ""},
  };
  for (const Case& c : cases) {
    Cell cell;
    // Set beforehand so that the last check proves the formatter clears the flag, rather than
    // finding it false from the start.
    cell.coloured = true;
    ASSERT_TRUE(FormatContractEditionCell(c.code, c.record.data(), (int)c.record.size(), 0, c.length, cell))
        << c.code;
    EXPECT_EQ(c.text, cell.text) << c.code;
    EXPECT_FALSE(cell.coloured) << c.code;
  }
}

// Two kinds of miss are kept apart: a code outside the edition's table returns false, while a
// known code whose bytes are missing returns true and formats a zero.
TEST(ContractEdition, OtherCodesAreLeftToTheListAndFieldsOutsideTheRecordReadZero) {
  const std::vector<char> r = IntRecord(20270127);
  Cell cell;
  // 31200 and 31215 lie just outside the codes 31201 to 31214 that the edition formats, so they
  // pin both ends of the range.
  for (int code : {31000, 31005, 31200, 31215, 31217, 31218})
    EXPECT_FALSE(FormatContractEditionCell(code, r.data(), (int)r.size(), 0, 4, cell)) << code;
  // A date half outside the record reads only the bytes inside (here zeros above them): 0x7127 = 28967.
  const std::vector<char> half = {0x27, 0x71};
  // Length 4 is asked of a 2-byte record. 28967 then splits as a date without any calendar check:
  // 28967 / 10000 = 2, the next two digits are 89 and the last two 67.
  ASSERT_TRUE(FormatContractEditionCell(31213, half.data(), 2, 0, 4, cell));
  EXPECT_EQ("2年89月67日", cell.text);
  // Offset 8 is the first byte past the 8-byte record. The flag reads as a zero byte, which is
  // neither '0' nor '1', so the text is empty.
  ASSERT_TRUE(FormatContractEditionCell(31214, r.data(), (int)r.size(), 8, 1, cell));
  EXPECT_EQ("", cell.text);
  // A null record of size 0 must not be touched; its day count reads 0.
  ASSERT_TRUE(FormatContractEditionCell(31212, nullptr, 0, 0, 4, cell));
  EXPECT_EQ("0日", cell.text);
}

// Both formatters get the same row, offset and length, so any difference in the text comes from
// their tables alone.
TEST(ContractEdition, TheEditionsOwnTableLeavesTheDecksFormatsAlone) {
  // 31213 is a date here and a direction in the deck; 31204 has no padding or colour here.
  std::vector<char> row(464, 0);
  const int32_t side = 2;
  // The side takes bytes 334 to 337, so the two flags set next follow it directly at 338 and 339.
  std::memcpy(row.data() + 334, &side, 4);
  row[338] = '0';
  row[339] = '1';
  Cell deck;
  ASSERT_TRUE(FormatCell(kPaneOrder, 31213, row.data(), 464, 334, 4, deck));
  EXPECT_EQ("    备开", deck.text);
  EXPECT_TRUE(deck.coloured);
  Cell edition;
  // The four bytes hold 2, which splits into year 0, month 0 and day 2; the flags after them play
  // no part.
  ASSERT_TRUE(FormatContractEditionCell(31213, row.data(), 464, 334, 4, edition));
  EXPECT_EQ("0年0月2日", edition.text);  // any value above 0 is read as a date
  // Six spaces and one wide character here, four spaces and two above: the deck pads both to eight
  // columns. The first test expects the edition's 31204 without padding.
  ASSERT_TRUE(FormatCell(kPaneOrder, 31204, row.data(), 464, 334, 4, deck));
  EXPECT_EQ("      卖", deck.text);
}

// Kinds 8 and 4 get the second entry; 1, 0 and 7 stand for the kinds that only copy.
TEST(ContractEdition, MenuHasRefreshForTheContractAndRiskKindsOnly) {
  struct Case {
    int kind;
    std::vector<unsigned> ids;
  } cases[] = {{8, {32500, 32501}}, {4, {32500, 32501}}, {1, {32500}}, {0, {32500}}, {7, {32500}}};
  for (const Case& c : cases) {
    std::vector<unsigned> ids;
    std::vector<std::string> captions;
    for (const MenuItem& m : ContractEditionMenu(c.kind)) {
      ids.push_back(m.id);
      captions.push_back(m.caption);
    }
    // Whole lists are compared, so an extra entry or a changed order fails too.
    EXPECT_EQ(c.ids, ids) << c.kind;
    EXPECT_EQ("复制", captions[0]);
    if (captions.size() > 1) EXPECT_EQ("刷新", captions[1]);
  }
}

}  // namespace
