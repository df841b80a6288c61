// The query windows' portable rules, by table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrQueryKitCore.h"
#include "KrQueryTestRows.h"

using namespace krquery;

namespace {

// The record comes in as void pointer so tests can pass structs, vectors and single ints alike.
// The EXPECT_TRUE doesn't stop the test, so after a refusal the caller goes on to compare an
// untouched Cell. A code that must be refused therefore calls FormatCell directly.
Cell Fmt(int kind, int code, const void* rec, int size, int offset, int length) {
  Cell c;
  EXPECT_TRUE(FormatCell(kind, code, static_cast<const char*>(rec), size, offset, length, c));
  return c;
}

// A record of one field of value v at offset 0.
template <class T>
std::vector<char> One(T v, int size = 16) {
  // The type of v decides how many bytes are written: One('B') sets one byte, One(0) sets four.
  // The rest stays zero, so a text read from the record ends after v. The size must be at least
  // sizeof v, or the memcpy runs past the vector.
  std::vector<char> r((size_t)size, 0);
  std::memcpy(r.data(), &v, sizeof v);
  return r;
}

// One expected cell. The colour is a small number rather than kRed or kGreen, so that 0 can mean
// that the cell must not be coloured at all.
struct Want {
  const char* text;
  int colour;  // 0 none, 1 red, 2 green
};
void Expect(const Cell& c, const Want& w, const std::string& what) {
  EXPECT_EQ(w.text, c.text) << what;
  // The flag is checked for every cell, the colour value just for cells expected to have one. With
  // colour 0, whatever c.colour holds goes unchecked.
  EXPECT_EQ(w.colour != 0, c.coloured) << what;
  if (w.colour == 1) {
    EXPECT_EQ(kRed, c.colour) << what;
  }
  if (w.colour == 2) {
    EXPECT_EQ(kGreen, c.colour) << what;
  }
}

}  // namespace

TEST(QueryCellFormat, CodedFieldsGiveTheirTextsAndColours) {
  struct Case {
    int code;
    int intValue;  // the field as an int (chars: the character)
    bool isChar;
    Want want;
  };
  // A known code with an unknown value, such as 31201 with 23, is still accepted and gives an
  // empty text; that differs from an unknown code, which is refused below. The leading spaces of
  // the sell texts are part of the expected result. For 31206 and 31207 the byte is tested against
  // zero, not against a digit: the character '0' (48) reads as yes and the byte 0 as no. 31210
  // gives one space although its field holds 12345.
  const Case cases[] = {
      {31201, 3, false, {"ETF申购", 0}},       {31201, 4, false, {"ETF赎回", 0}},
      {31201, 11, false, {"融资买入", 0}},     {31201, 12, false, {"融券卖出", 0}},
      {31201, 13, false, {"买券还券", 0}},     {31201, 14, false, {"卖券还款", 0}},
      {31201, 15, false, {"直接还券", 0}},     {31201, 16, false, {"直接还款", 0}},
      {31201, 21, false, {"担保品划入", 0}},   {31201, 22, false, {"担保品划出", 0}},
      {31201, 1, false, {"", 0}},              {31201, 23, false, {"", 0}},
      {31202, '0', true, {"普通成交", 0}},     {31202, '1', true, {"撤单成交", 0}},
      {31202, '2', true, {"废单成交", 0}},     {31202, '3', true, {"", 0}},
      {31203, '0', true, {"未报", 0}},         {31203, '1', true, {"正报", 0}},
      {31203, '2', true, {"已报", 0}},         {31203, '3', true, {"已报待撤", 0}},
      {31203, '4', true, {"部成待撤", 0}},     {31203, '5', true, {"部撤", 0}},
      {31203, '6', true, {"已撤", 0}},         {31203, '7', true, {"部成", 0}},
      {31203, '8', true, {"已成", 0}},         {31203, '9', true, {"废单", 0}},
      {31203, 'a', true, {"待报", 0}},         {31203, 'b', true, {"场内拒绝", 0}},
      {31203, 'c', true, {"", 0}},             {31204, 1, false, {"买", 1}},
      {31204, 2, false, {"      卖", 2}},      {31204, 3, false, {"", 0}},
      {31205, 1, false, {"买入", 1}},          {31205, 2, false, {"      卖出", 2}},
      {31205, 0, false, {"", 0}},              {31206, 'x', true, {"是", 0}},
      {31206, 0, true, {"否", 0}},             {31207, '0', true, {"是", 0}},
      {31207, 0, true, {"否", 0}},             {31208, '0', true, {"权利仓", 0}},
      {31208, '1', true, {"义务仓", 0}},       {31208, '2', true, {"备兑仓", 0}},
      {31208, '3', true, {"", 0}},             {31209, '0', true, {"买", 1}},
      {31209, '1', true, {"      卖", 2}},      {31209, '2', true, {" 卖(备)", 2}},
      {31209, '3', true, {"", 0}},             {31210, 12345, false, {" ", 0}},
      {31211, '0', true, {"风险仓", 0}},       {31211, '1', true, {"备兑仓", 0}},
      {31211, '2', true, {"", 0}},             {31215, '0', true, {"非备兑", 0}},
      {31215, '1', true, {"非备兑", 0}},       {31215, '2', true, {"备兑", 0}},
      {31215, '3', true, {"", 0}},
  };
  for (const Case& c : cases) {
    // The record must be built with the width that is passed as the length below: one byte for the
    // character codes, four for the int codes.
    std::vector<char> rec = c.isChar ? One<char>((char)c.intValue) : One<int32_t>(c.intValue);
    Expect(Fmt(3, c.code, rec.data(), 16, 0, c.isChar ? 1 : 4), c.want,
           std::to_string(c.code) + "/" + std::to_string(c.intValue));
  }
  // 31216 keeps the raw field; codes outside 31201-31218 are not the list's.
  const char text[16] = "HT0042";
  // The zero-filled array ends the text after six characters although the length given is 16. This
  // holds for the ordinary panes; under kPaneComboLedger the same code reads a side letter, tested
  // further down.
  Expect(Fmt(2, 31216, text, 16, 0, 16), {"HT0042", 0}, "31216");
  Cell c;
  // 31200 and 31219 are the direct neighbours of the range, so a limit moved by one shows here.
  EXPECT_FALSE(FormatCell(3, 31200, text, 16, 0, 16, c));
  EXPECT_FALSE(FormatCell(3, 31219, text, 16, 0, 16, c));
  EXPECT_FALSE(FormatCell(3, 31005, text, 16, 0, 16, c));
}

// The colour follows the value and not the printed text: 0.000001 prints as 0.00 and is red,
// 0.0000005 prints the same and has no colour. The two sides aren't symmetric: -0.000001 and
// -0.000005 stay plain, and green begins just below that, at -0.0000051 here. The minus sign
// survives rounding, so such values print as -0.00.
TEST(QueryCellFormat, MoneyColoursAtTheirThresholds) {
  struct Case {
    double v;
    Want want;
  } cases[] = {
      {0.000001, {"0.00", 1}},   {0.0000005, {"0.00", 0}}, {0.0, {"0.00", 0}},
      {-0.000001, {"-0.00", 0}}, {-0.000005, {"-0.00", 0}}, {-0.0000051, {"-0.00", 2}},
      {1234.565, {"1234.57", 1}}, {-88.1, {"-88.10", 2}},
  };
  for (const Case& c : cases) {
    std::vector<char> rec = One<double>(c.v);
    // The label comes from std::to_string, which prints six decimals, so the rows -0.000005 and
    // -0.0000051 both appear as -0.000005 in a failure message; tell them apart by the colour.
    Expect(Fmt(4, 31218, rec.data(), 16, 0, 8), c.want, std::to_string(c.v));
  }
}

// The covered flag changes a buy just when it closes and a sell just when it opens: side 1 with
// '1','1' is a covered close, side 2 with '0','1' a covered open, while side 1 with '0','1' stays
// a plain open. On a closing buy 'x' counts as covered just like '1'. An open/close flag other
// than '0' and '1' gives the plain buy or sell word. Sides 31 to 34 ignore both flags and have no
// colour.
TEST(QueryCellFormat, DirectionTableOfOrderAndFillRows) {
  struct Case {
    int side;
    char oc, cov;
    Want want;
  } cases[] = {
      {1, '0', '0', {"买开", 1}},     {1, '0', '1', {"买开", 1}},     {1, '1', '0', {"买平", 1}},
      {1, '1', '1', {"备平", 1}},     {1, '1', 'x', {"备平", 1}},     {1, '2', '0', {"买入", 1}},
      {2, '0', '0', {"    卖开", 2}}, {2, '0', '1', {"    备开", 2}}, {2, '1', '0', {"    卖平", 2}},
      {2, '1', '1', {"    卖平", 2}}, {2, 'x', '0', {"    卖出", 2}}, {31, '0', '0', {"行权", 0}},
      {32, '1', '1', {"行权", 0}},     {33, '0', '0', {"锁定", 0}},     {34, '0', '0', {"解锁", 0}},
  };
  for (const Case& c : cases) {
    // order rows: flags at 338/339 (31213 and 31214)
    CKROptionAnsFun0303 o = OrderRow(c.side, c.oc, c.cov);
    // The side is the four bytes at 334, so the two flags follow it directly: 334 + 4 = 338. Both
    // codes must give the same cell for the same row.
    for (int code : {31213, 31214})
      Expect(Fmt(3, code, &o, sizeof o, 334, 4), c.want, "order " + std::to_string(c.side) + c.oc + c.cov);
    // fill rows: flags at 362/363 (31212)
    CKROptionAnsFun0306 f;
    // Zeroing the whole row first keeps bytes the test doesn't set from reaching the result. The
    // side of a fill row is at 358, and its flags again follow at 358 + 4 = 362.
    std::memset(&f, 0, sizeof f);
    f.nTradeType = c.side;
    f.cOpenClose = c.oc;
    f.cCovered = c.cov;
    Expect(Fmt(2, 31212, &f, sizeof f, 358, 4), c.want, "fill " + std::to_string(c.side) + c.oc + c.cov);
  }
  // another side keeps the raw field: here the bytes of side 7 up to the first zero
  CKROptionAnsFun0303 o = OrderRow(7, '0', '0');
  Expect(Fmt(3, 31213, &o, sizeof o, 334, 4), {"\x07", 0}, "side 7");
  // a row too short for its flags reads them as zero: side 1 with no flag is a plain buy
  int32_t side = 1;
  // The size of 4 says that the record ends with the side. The local is a single int, so reading
  // the flags without checking the size would go past it.
  Expect(Fmt(3, 31213, &side, 4, 0, 4), {"买入", 1}, "short row");
}

// Prices are whole numbers of ten-thousandths: 523400 / 10000 prints as 52.3400, and 1 as 0.0001.
// Price types 1, 7 and 9 show the number. Types 2, 3, 4, 5, 6 and 8 show a word instead and ignore
// the price, as the first type 4 row shows with the same 523400. Kinds 1 and 3 share this rule.
TEST(QueryCellFormat, OrderPriceByPriceTypeAndPaneKind) {
  struct Case {
    int kind, priceType;
    long long price;
    const char* text;
  } cases[] = {
      {3, 1, 523400, "52.3400"}, {3, 9, 1, "0.0001"},     {3, 7, 0, "0.0000"},      {1, 1, 5000, "0.5000"},
      {3, 4, 523400, "市价FAK"}, {3, 6, 0, "市价FOK"},    {3, 8, 0, "市价GFD"},     {3, 3, 0, "本方最优"},
      {3, 2, 0, "对方最优"},     {3, 5, 0, "五档FAK"},    {1, 4, 100, "市价FAK"},   {1, 2, 0, "对方最优"},
  };
  for (const Case& c : cases) {
    CKROptionAnsFun0303 o = OrderRow(1, '0', '0', c.priceType, c.price);
    Expect(Fmt(c.kind, 31217, &o, sizeof o, 360, 8), {c.text, 0},
           std::to_string(c.kind) + "/" + std::to_string(c.priceType));
  }
  // other kinds keep the raw field
  CKROptionAnsFun0303 o = OrderRow(1, '0', '0', 4, 0x41424344);
  // On a little-endian machine 0x41424344 lies in memory as 44 43 42 41, which reads "DCBA", and
  // the zero upper half of the eight bytes ends the text. Price type 4 is chosen because kinds 1
  // and 3 would turn it into a word, so a kind wrongly treated like them can't pass.
  for (int kind : {2, 4, 5, 6, 7, 8, 0}) Expect(Fmt(kind, 31217, &o, sizeof o, 360, 8), {"DCBA", 0}, "raw");
}

// Copy has the same id, 32500, in each menu, but refresh has a different id per kind (32501,
// 32506, 32507 and so on), so a command id alone tells which pane it is for. Kinds 0 and 9 have no
// commands of their own and get copy alone.
TEST(QueryMenus, EachKindHasItsCommandsAfterCopy) {
  struct Case {
    int kind;
    std::vector<unsigned> ids;
    std::vector<std::string> captions;
  } cases[] = {
      {1, {32500, 32501, 32502, 32503, 32504, 32505}, {"复制", "刷新", "撤单", "全撤", "追单", "全追"}},
      {2, {32500, 32506}, {"复制", "刷新"}},
      {3, {32500, 32507}, {"复制", "刷新"}},
      {4, {32500, 32508, 32509, 32510}, {"复制", "刷新", "平仓", "全平"}},
      {5, {32500, 32511, 32512, 32513}, {"复制", "刷新", "撤单", "全撤"}},
      {6, {32500, 32514}, {"复制", "刷新"}},
      {7, {32500, 32515}, {"复制", "刷新"}},
      {8, {32500, 32516}, {"复制", "刷新"}},
      {0, {32500}, {"复制"}},
      {9, {32500}, {"复制"}},
  };
  for (const Case& c : cases) {
    const std::vector<MenuItem> m = MenuOf(c.kind);
    // The assertion ends the test on a wrong count, because the loop below indexes the expected
    // lists by the menu's size. Ids and captions of a case must have equal lengths; nothing checks
    // that.
    ASSERT_EQ(c.ids.size(), m.size()) << c.kind;
    for (size_t i = 0; i < m.size(); ++i) {
      EXPECT_EQ(c.ids[i], m[i].id) << c.kind;
      EXPECT_EQ(c.captions[i], m[i].caption) << c.kind;
    }
  }
}

// The condition flag adds pane 4 and the shortage setting adds pane 7, each without moving the
// order of the others. The setting must be exactly 1: with 2 the tab is absent, as with 0. Tab
// order isn't pane order, since pane 2 comes before pane 1, so a tab index must go through its
// pane field before it is used as a pane number.
TEST(QueryDeckTabs, TheConditionFlagAndShortageSettingChooseTheTabs) {
  struct Case {
    bool condition;
    int shortage;
    std::vector<std::string> captions;
    std::vector<int> panes;
  } cases[] = {
      {true, 1, {"可撤单", " 委托 ", " 成交 ", " 持仓 ", "条件单 ", "交易统计", "行权指派", "备兑补足"},
       {0, 2, 1, 3, 4, 5, 6, 7}},
      {false, 1, {"可撤单", " 委托 ", " 成交 ", " 持仓 ", "交易统计", "行权指派", "备兑补足"}, {0, 2, 1, 3, 5, 6, 7}},
      {true, 0, {"可撤单", " 委托 ", " 成交 ", " 持仓 ", "条件单 ", "交易统计", "行权指派"}, {0, 2, 1, 3, 4, 5, 6}},
      {false, 2, {"可撤单", " 委托 ", " 成交 ", " 持仓 ", "交易统计", "行权指派"}, {0, 2, 1, 3, 5, 6}},
  };
  for (const Case& c : cases) {
    const std::vector<TabRow> tabs = DeckTabs(c.condition, c.shortage);
    ASSERT_EQ(c.captions.size(), tabs.size());
    for (size_t i = 0; i < tabs.size(); ++i) {
      EXPECT_EQ(c.captions[i], tabs[i].caption);
      EXPECT_EQ(c.panes[i], tabs[i].pane);
    }
  }
  // the pane table: ids 32011.. in order, the shortage pane created hidden
  const std::vector<PaneRow>& panes = DeckPanes();
  ASSERT_EQ(8u, panes.size());
  for (size_t i = 0; i < panes.size(); ++i) EXPECT_EQ(32011 + (int)i, panes[i].id);
  EXPECT_FALSE(panes[7].visible);
  // The two kinds confirm the swap in the tab order above: the tab captioned for orders leads to
  // pane 2 and the one for fills to pane 1.
  EXPECT_EQ(kPaneOrder, panes[2].kind);
  EXPECT_EQ(kPaneFill, panes[1].kind);
  // The positions tab stands at index 3 in all four tab rows above, before the optional ones, so
  // one fixed index serves whatever the flag and the setting are.
  EXPECT_EQ(" 持仓 ", std::string(DeckTabs(true, 1)[kActiveTabAfterCreate].caption));
}

TEST(QueryRows, QueryRowAndFillFilter) {
  char login[220];
  // The 220 bytes are all different and none is zero, so a login block copied short or shifted by
  // a byte fails the comparison.
  for (int i = 0; i < 220; ++i) login[i] = (char)(i + 1);
  const CKROptionReqFun0303 q = QueryRow(login, 5);
  EXPECT_EQ(0, std::memcmp(q.Common, login, 220));
  // The unary plus passes a copy of the field. EXPECT_EQ binds its arguments by reference, which a
  // field of a packed record may not allow.
  EXPECT_EQ(5, +q.nQueryMode);
  const char* p = reinterpret_cast<const char*>(&q);
  // The login takes bytes 0 to 219 and the query mode 220 to 223; everything from 224 on must be
  // zero.
  for (size_t i = 224; i < sizeof q; ++i) EXPECT_EQ(0, p[i]) << i;

  // Rows whose position text starts with "KRCD_" are dropped, here indexes 0 and 3. The match is
  // case-sensitive, so "krcd_x" stays, and an empty text stays too. Each row keeps its index in
  // nTradeType, which lets the checks below see that rows 1, 2, 4 and 5 remain in their old order.
  const char* positions[] = {"KRCD_1", "KRCD1", "ABC", "KRCD_", "krcd_x", ""};
  std::vector<CKROptionAnsFun0306> rows(6);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::memset(&rows[i], 0, sizeof rows[i]);
    std::strcpy(rows[i].szPosition, positions[i]);
    rows[i].nTradeType = (int)i;
  }
  const std::vector<char> shown = ShownFills(reinterpret_cast<const char*>(rows.data()), (int)rows.size());
  // The result is a byte buffer of whole rows, so its size is the row count times the row size.
  ASSERT_EQ(4 * sizeof(CKROptionAnsFun0306), shown.size());
  const CKROptionAnsFun0306* s = reinterpret_cast<const CKROptionAnsFun0306*>(shown.data());
  EXPECT_EQ(1, +s[0].nTradeType);  // "KRCD" without the underscore is kept
  EXPECT_EQ(2, +s[1].nTradeType);
  EXPECT_EQ(4, +s[2].nTradeType);
  EXPECT_EQ(5, +s[3].nTradeType);
  // A null pointer gives an empty result even with a count of 3, so the pointer has to be tested
  // before the count is used.
  EXPECT_TRUE(ShownFills(nullptr, 3).empty());
  EXPECT_TRUE(ShownFills(reinterpret_cast<const char*>(rows.data()), 0).empty());
}

TEST(QueryOrderRows, AccountFieldsComeFromTheRecordOfTheRowsExchange) {
  char login[220];
  std::memset(login, 'L', sizeof login);
  // The wanted market, 11, is put last, at index 2. The texts expected below all end in 2, so
  // taking the first record, or using the market number as an index, would fail.
  std::vector<char> records = AccountRecordsOf({1, 12, 11});
  CKROptionReqFun0200 row;
  std::memset(&row, 0, sizeof row);
  row.nMarket = 11;
  // The batch text contains bytes that aren't printable: four letters and digits plus seven
  // escaped bytes make the length of 11 checked below.
  ASSERT_TRUE(FillOrderAccount(row, login, records.data(), 3, "4D5E\x11\x02\x02\x01\x01\x01\x01"));
  const char* p = reinterpret_cast<const char*>(&row);
  EXPECT_STREQ("A2", p + 0);
  EXPECT_STREQ("B2", p + 8);
  EXPECT_STREQ("C2", p + 24);
  // The account texts replace the login bytes at offsets 0, 8 and 24, while byte 40 and the last
  // byte, 219, still hold the login. Copying the login block after the account texts would wipe
  // them out.
  EXPECT_EQ('L', p[40]);
  EXPECT_EQ('L', p[219]);
  EXPECT_EQ(11, +row.nMarket);
  EXPECT_STREQ("H2", row.szHolderAccount);
  EXPECT_STREQ("S2", row.szSeat);
  EXPECT_EQ(11u, std::strlen(row.szBatchNo));

  CKROptionReqFun0200 none;
  std::memset(&none, 0, sizeof none);
  none.nMarket = 7;
  EXPECT_FALSE(FillOrderAccount(none, login, records.data(), 3, "x"));
  // A market without a record must fail before anything is written: the first login byte would be
  // 'L' had the block been copied already.
  EXPECT_EQ(0, none.Common[0]);
  EXPECT_EQ(nullptr, MatchAccount(records.data(), 0, 12));
}

// The short words use one word for sides 31 and 32, the other sets tell them apart. The log words
// differ from the ledger words just for sides 33 and 34. The trade words know only opening or not:
// any flag but '0' reads as closing, even 'x' or 0, and the covered flag has no effect. An unknown
// side gives an empty string and not null. Unlike the cell texts, these words carry no leading
// spaces.
TEST(QuerySideWords, EachSideInEachWordSet) {
  const struct {
    int side;
    char openClose, covered;
    const char* shortWord;
    const char* ledgerWord;
    const char* logWord;
    const char* tradeWord;
  } cases[] = {
      {1, '0', '0', "买开", "买开", "买开", "买入开仓"},          {1, '1', '0', "买平", "买平", "买平", "买入平仓"},
      {1, '1', '1', "备平", "备平", "备平", "买入平仓"},          {1, 'x', '0', "买入", "买入", "买入", "买入平仓"},
      {2, '0', '0', "卖开", "卖开", "卖开", "卖出开仓"},          {2, '0', '1', "备开", "备开", "备开", "卖出开仓"},
      {2, '1', '1', "卖平", "卖平", "卖平", "卖出平仓"},          {2, 0, 0, "卖出", "卖出", "卖出", "卖出平仓"},
      {31, '0', '0', "行权", "认购行权", "认购行权", "认购行权"}, {32, '0', '0', "行权", "认沽行权", "认沽行权", "认沽行权"},
      {33, 0, 0, "锁定", "锁定", "证券锁定", "锁定"},             {34, 0, 0, "解锁", "解锁", "证券解锁", "解锁"},
      {3, '0', '0', "", "", "", ""},                             {0, '0', '0', "", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.shortWord, SideWord(c.side, c.openClose, c.covered, kShortWords)) << c.side;
    EXPECT_STREQ(c.ledgerWord, SideWord(c.side, c.openClose, c.covered, kLedgerWords)) << c.side;
    EXPECT_STREQ(c.logWord, DirectionText(c.side, c.openClose, c.covered)) << c.side;
    EXPECT_STREQ(c.tradeWord, SideWord(c.side, c.openClose, c.covered, kTradeWords)) << c.side << c.openClose;
  }
}

// Each row carries the function to call, so one loop serves all four tables. Character codes are
// passed as ints: '0' gives a text for a fill kind or an order status. A code within the range but
// without a meaning, such as business kind 5, gives an empty string.
TEST(QueryCodedTexts, BusinessMarketFillAndStatusTexts) {
  const struct {
    const char* (*text)(int);
    int code;
    const char* want;
  } cases[] = {
      {BusinessKindText, 1, "买入"},        {BusinessKindText, 2, "卖出"},         {BusinessKindText, 4, "ETF赎回"},
      {BusinessKindText, 12, "融券卖出"},   {BusinessKindText, 22, "担保品划出"}, {BusinessKindText, 5, ""},
      {BusinessKindText, 0, ""},            {StockMarketText, 1, "深A"},          {StockMarketText, 6, "特转B"},
      {StockMarketText, 7, ""},             {StockMarketText, 0, ""},             {FillKindText, '0', "普通成交"},
      {FillKindText, '2', "废单成交"},      {FillKindText, '3', ""},              {OrderStatusText, '0', "未报"},
      {OrderStatusText, '9', "废单"},       {OrderStatusText, 'a', "待报"},       {OrderStatusText, 'b', "场内拒绝"},
      {OrderStatusText, 'c', ""},           {OrderStatusText, 0, ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.want, c.text(c.code)) << c.code;
}

// The way back isn't the inverse for every type: types 2 to 5 give 100 to 103, but those four
// numbers map back to -1. Types 0, 1, 6 and 7 survive the round trip, for example 6 to 12 and back
// to 6.
TEST(QueryMarkets, TradeMarketsBothWaysAndTheShanghaiUnderlyings) {
  const struct {
    int marketType, tradeMarket;
    bool back;  // whether the trade market maps back to the type
  } markets[] = {{0, 1, true},     {1, 2, true},     {2, 100, false}, {3, 101, false}, {4, 102, false},
                 {5, 103, false}, {6, 12, true},     {7, 11, true},   {8, -1, false},  {-1, -1, false}};
  for (const auto& m : markets) {
    EXPECT_EQ(m.tradeMarket, TradeMarketOf(m.marketType)) << m.marketType;
    // Types 8 and -1 have no trade market, so there is nothing to map back and the check is
    // skipped.
    if (m.tradeMarket >= 0) EXPECT_EQ(m.back ? m.marketType : -1, MarketTypeOf(m.tradeMarket)) << m.tradeMarket;
  }
  EXPECT_EQ(-1, MarketTypeOf(0));
  EXPECT_EQ(-1, MarketTypeOf(3));
  const struct {
    const char* code;
    bool shanghai;
  } codes[] = {{"600000", true}, {"510050", true}, {"51", true},     {"5", false},
               {"601318", false}, {"159919", false}, {"000001", false}, {"", false}};
  // The codes match by the prefixes "600" and "51": "601318" fails at its third character and "5"
  // is too short. The literals are shorter than the stated length of 8, so the reading must stop
  // at the terminating zero.
  for (const auto& c : codes) EXPECT_EQ(c.shanghai, ShanghaiUnderlying(c.code, 8)) << c.code;
  const char noZero[8] = {'5', '1', '0', '0', '5', '0', 'x', 'y'};
  EXPECT_TRUE(ShanghaiUnderlying(noZero, sizeof noZero));
  EXPECT_FALSE(ShanghaiUnderlying(nullptr, 8));
  // With a length of 2 just "60" may be looked at, which isn't enough for the prefix.
  EXPECT_FALSE(ShanghaiUnderlying("600", 2)) << "read within the field";
}

// The whole four-byte field has to match, including the zeros after the text: "EBSX" and "300"
// fail although they begin like accepted kinds, and "E\0BS" ends after its first letter. The
// default rule takes "EBS" and "30"; kEbsOnly refuses "30". Case matters.
TEST(QueryPriceDecimals, FourDecimalKindsUnderEitherRule) {
  const struct {
    const char* kind4;  // four bytes, as the basic record holds them
    bool eitherRule, ebsOnly;
  } cases[] = {{"EBS\0", true, true},   {"30\0\0", true, false}, {"EBSX", false, false}, {"300\0", false, false},
               {"3\0\0\0", false, false}, {"\0\0\0\0", false, false}, {"ebs\0", false, false}, {"E\0BS", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.eitherRule, FourDecimalKind(c.kind4)) << c.kind4;
    EXPECT_EQ(c.ebsOnly, FourDecimalKind(c.kind4, kEbsOnly)) << c.kind4;
  }
  const char unterminated[5] = {'3', '0', 'x', 'y', '\0'};  // read within the four bytes only
  EXPECT_FALSE(FourDecimalKind(unterminated));
  EXPECT_FALSE(FourDecimalKind(nullptr));
}

TEST(QueryServerLinks, OnlyTheStatesThatCarryRequestsAreLinked) {
  const struct {
    // The linked states 1, 2 and 7 don't form a range, as 5 and 6 lie between them and aren't
    // linked, so a greater-than test couldn't replace the list.
    int state;
    bool linked;
  } cases[] = {{-1, false}, {0, false}, {1, true}, {5, false}, {6, false}, {2, true}, {7, true}};
  for (const auto& c : cases) EXPECT_EQ(c.linked, ServerLinked(c.state)) << c.state;
}

TEST(QuerySounds, FlagAndPathOfEachKind) {
  std::vector<char> rec(kDefaultParamSize, 0);
  // Each sound has a four-byte flag with its path right behind it: 600 and 604, 72 and 76, 336 and
  // 340. Clearing 32 bytes first leaves no tail of an earlier path, and a path given here must fit
  // them with its zero.
  auto set = [&](int flagAt, int flag, int pathAt, const char* path) {
    std::memcpy(rec.data() + flagAt, &flag, 4);
    std::memset(rec.data() + pathAt, 0, 32);
    std::strcpy(rec.data() + pathAt, path);
  };
  set(600, 1, 604, "fill.wav");
  set(72, 1, 76, "");
  set(336, 0, 340, "fail.wav");
  EXPECT_EQ("fill.wav", SoundPath(rec.data(), 1000));
  EXPECT_EQ("", SoundPath(rec.data(), 1001));  // flag set, path empty
  EXPECT_EQ("", SoundPath(rec.data(), 1002));  // path set, flag off
  EXPECT_EQ("", SoundPath(rec.data(), 1003));
  set(72, 2, 76, "sent.wav");
  // Kind 1001 had flag 1 and no path before. A flag of 2 counts as on, so any test for exactly 1
  // would fail here.
  EXPECT_EQ("sent.wav", SoundPath(rec.data(), 1001));
  // a path that runs to the end of the record stops there
  std::memset(rec.data() + 604, 'p', kDefaultParamSize - 604);
  // The flag at 600 is still set from the first call, as the fill starts at 604. No zero is left
  // behind the path, so the reader has to stop at the record's end by its size.
  EXPECT_EQ(std::string(kDefaultParamSize - 604, 'p'), SoundPath(rec.data(), 1000));
}

namespace {
// Builds a zeroed order with a fixed contract code and the fields that the log lines below use.
// The price is in ten-thousandths, so 1235 stands for 0.1235.
CKROptionReqFun0200 Order(int side, char oc, char cov, int priceType, long long qty, long long price) {
  CKROptionReqFun0200 o;
  std::memset(&o, 0, sizeof o);
  std::strcpy(o.szContractCode, "10002001");
  o.nTradeType = side;
  o.cOpenClose = oc;
  o.cCovered = cov;
  o.nPriceType = priceType;
  o.llQuantity = qty;
  o.llPrice = price;
  return o;
}
}  // namespace

// Types 1 and 9 print the price, where 1235 gives 0.1235 with four decimals and 0.123 with three.
// The market types print a word, and the decimals have no effect. Types 7 and 0 give an empty
// line, even though an order cell shows a price for type 7. The two text sets differ just in the
// opening words.
TEST(QueryLogLines, OrderLinesPerPriceTypeAndTextSet) {
  struct Case {
    int priceType, decimals;
    const char* close;
    const char* reorder;
  } cases[] = {
      {1, 4, "限价下单:  卖平 10002001 50ETF购 3 委托数量:5张  委托价格:0.1235元",
       "重下限价单:  卖平 10002001 50ETF购 3 委托数量:5张  委托价格:0.1235元"},
      {1, 3, "限价下单:  卖平 10002001 50ETF购 3 委托数量:5张  委托价格:0.123元",
       "重下限价单:  卖平 10002001 50ETF购 3 委托数量:5张  委托价格:0.123元"},
      {9, 4, "限价FOK下单:  卖平 10002001 50ETF购 3 委托数量:5张  委托价格:0.1235元",
       "重下限价FOK下单:  卖平 10002001 50ETF购 3 委托数量:5张  委托价格:0.1235元"},
      {9, 3, "限价FOK下单:  卖平 10002001 50ETF购 3 委托数量:5张  委托价格:0.123元",
       "重下限价FOK下单:  卖平 10002001 50ETF购 3 委托数量:5张  委托价格:0.123元"},
      {4, 4, "市价下单:  卖平 10002001 50ETF购 3 委托数量:5张  委托方式:FAK",
       "重下市价单:  卖平 10002001 50ETF购 3 委托数量:5张  委托方式:FAK"},
      {6, 4, "市价下单:  卖平 10002001 50ETF购 3 委托数量:5张  委托方式:FOK",
       "重下市价单:  卖平 10002001 50ETF购 3 委托数量:5张  委托方式:FOK"},
      {8, 3, "市价下单:  卖平 10002001 50ETF购 3 委托数量:5张  委托方式:GFD",
       "重下市价单:  卖平 10002001 50ETF购 3 委托数量:5张  委托方式:GFD"},
      {3, 4, "市价下单:  卖平 10002001 50ETF购 3 委托数量:5张  委托方式:本方最优",
       "重下市价单:  卖平 10002001 50ETF购 3 委托数量:5张  委托方式:本方最优"},
      {2, 4, "市价下单:  卖平 10002001 50ETF购 3 委托数量:5张  委托方式:对方最优",
       "重下市价单:  卖平 10002001 50ETF购 3 委托数量:5张  委托方式:对方最优"},
      {5, 4, "市价下单:  卖平 10002001 50ETF购 3 委托数量:5张  委托方式:五档FAK",
       "重下市价单:  卖平 10002001 50ETF购 3 委托数量:5张  委托方式:五档FAK"},
      {7, 4, "", ""},
      {0, 4, "", ""},
  };
  for (const Case& c : cases) {
    const CKROptionReqFun0200 o = Order(2, '1', '0', c.priceType, 5, 1235);
    EXPECT_EQ(c.close, EntrustOrderLine(o, "50ETF购 3", c.decimals, kCloseOrderSet)) << c.priceType;
    EXPECT_EQ(c.reorder, EntrustOrderLine(o, "50ETF购 3", c.decimals, kReorderSet)) << c.priceType;
    // The same line from its parts, with the caller's direction word.
    EXPECT_EQ(c.close, OrderLineText("卖平", "10002001", "50ETF购 3", 5, c.priceType, 1235, c.decimals, kCloseOrderSet))
        << c.priceType;
  }
  // Null direction and name count as empty texts, but the spaces around them stay: three before
  // the contract code and two after it.
  EXPECT_EQ("限价下单:   10002001  委托数量:5张  委托价格:0.1235元",
            OrderLineText(nullptr, "10002001", nullptr, 5, 1, 1235, 4, kCloseOrderSet));
  EXPECT_EQ(40009, ModuleOf(kCloseOrderSet));
  EXPECT_EQ(50001, ModuleOf(kReorderSet));
}

TEST(QueryLogLines, DirectionWordsOfTheLogLines) {
  struct Case {
    int side;
    char oc, cov;
    const char* text;
  } cases[] = {
      {1, '0', '1', "买开"}, {1, '1', '0', "买平"}, {1, '1', '1', "备平"}, {1, 'x', '0', "买入"},
      {2, '0', '0', "卖开"}, {2, '0', '1', "备开"}, {2, '1', '1', "卖平"}, {2, 'x', '0', "卖出"},
      {31, '0', '0', "认购行权"}, {32, '0', '0', "认沽行权"}, {33, '0', '0', "证券锁定"}, {34, '0', '0', "证券解锁"},
      {35, '0', '0', ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.text, DirectionText(c.side, c.oc, c.cov)) << c.side << c.oc << c.cov;
}

// The expected texts must match byte for byte. Types 1 and 9 use a full-width comma after the
// opening words and show the price; the others use a plain comma and a word, and of those just FAK
// ends in a space. Market 12 prints as SH and 11 as SZ. Side 7 reads as a sell, so whatever isn't
// 1 takes the sell word here.
TEST(QueryLogLines, OrderAnswerLines) {
  struct Case {
    const char* err;
    int side, priceType, market;
    const char* line;  // empty: none
  } cases[] = {
      {"资金不足", 1, 1, 12, "委托失败,合约编码:10002001,市场:SH,资金不足 "},
      {"价格超限", 2, 4, 11, "委托失败,合约编码:10002001,市场:SZ,价格超限 "},
      {"", 1, 1, 12, "委托成功，合同号:HT9 买开,合约编码:10002001,市场:SH,数量:3,价格:0.1235元 "},
      {"", 2, 9, 11, "委托成功，合同号:HT9 卖开,合约编码:10002001,市场:SZ,数量:3,价格(限价FOK):0.1235元 "},
      {"", 1, 2, 11, "委托成功,合同号:HT9 买开 ,合约编码:10002001,市场:SZ,数量:3,价格:对方最优"},
      {"", 1, 3, 11, "委托成功,合同号:HT9 买开 ,合约编码:10002001,市场:SZ,数量:3,价格:本方最优"},
      {"", 7, 4, 12, "委托成功,合同号:HT9 卖开 ,合约编码:10002001,市场:SH,数量:3,价格:FAK "},
      {"", 1, 5, 11, "委托成功,合同号:HT9 买开 ,合约编码:10002001,市场:SZ,数量:3,价格:五档FAK"},
      {"", 1, 6, 12, "委托成功,合同号:HT9 买开 ,合约编码:10002001,市场:SH,数量:3,价格:FOK"},
      {"", 1, 8, 12, "委托成功,合同号:HT9 买开 ,合约编码:10002001,市场:SH,数量:3,价格:GFD"},
      {"", 1, 7, 12, ""},
  };
  std::vector<CKROptionAnsFun0200> rows;
  std::vector<std::string> want;
  for (const Case& c : cases) {
    CKROptionAnsFun0200 a;
    std::memset(&a, 0, sizeof a);
    std::strcpy(a.szErrText, c.err);
    a.nResult = c.err[0] ? -9003 : 0;
    std::strcpy(a.szOrderNo, "HT9");
    std::strcpy(a.szContractCode, "10002001");
    a.nMarket = c.market;
    a.nTradeType = c.side;
    a.cOpenClose = '0';
    a.cCovered = '0';
    a.nPriceType = c.priceType;
    a.llQuantity = 3;
    a.llPrice = 1235;
    rows.push_back(a);
    // A taken row of type 7 has no line, so the eleven rows give ten lines and the indexes of the
    // two lists needn't agree.
    if (c.line[0]) want.push_back(c.line);
  }
  EXPECT_EQ(want, EntrustAnswerLines(rows.data(), (int)rows.size()));
  EXPECT_EQ(want, EntrustAnswerLines(rows.data(), (int)rows.size(), kEveryPriceTypeLine));
  EXPECT_TRUE(EntrustAnswerLines(nullptr, 3).empty());
  // The ladder's rule: the same lines but none for a taken row of type 2, 3 or 5 (a failed one keeps its line).
  std::vector<std::string> ladder;
  for (const Case& c : cases)
    if (c.line[0] && (c.err[0] || (c.priceType != 2 && c.priceType != 3 && c.priceType != 5))) ladder.push_back(c.line);
  // Makes sure that the ladder's rule really removes something: the taken rows of types 2, 3 and 5
  // go, leaving seven of ten lines.
  EXPECT_LT(ladder.size(), want.size());
  EXPECT_EQ(ladder, EntrustAnswerLines(rows.data(), (int)rows.size(), kLadderLines));
  // The failed rows of the table have types 1 and 4, so the exception for failures is tried here
  // with the three suppressed types. The loop variable is a copy, which leaves the rows as they
  // were for the check that follows.
  for (CKROptionAnsFun0200 r : rows) {
    if (r.nPriceType != 2 && r.nPriceType != 3 && r.nPriceType != 5) continue;
    r.nResult = -9003;
    std::strcpy(r.szErrText, "资金不足");
    EXPECT_EQ(1u, EntrustAnswerLines(&r, 1, kLadderLines).size()) << "a failed row of type " << r.nPriceType;
  }
  // A row is judged by its result code, not its text: a taken order that says "委托成功" is a success.
  rows[2].nResult = 0;
  std::strcpy(rows[2].szErrText, "委托成功");
  EXPECT_EQ(std::vector<std::string>{cases[2].line}, EntrustAnswerLines(&rows[2], 1));
}

// A failed cancel with a new number has a colon of its own before the error text, and both failure
// lines end in a space. Without a new number the part naming it is left out completely.
TEST(QueryLogLines, CancelAnswerLines) {
  struct Case {
    const char* err;
    const char* newNo;
    const char* line;
  } cases[] = {
      {"", "N2", "合同号:HT1 新合同号:N2 撤单指令已发送"},
      {"", "", "合同号:HT1 撤单指令已发送"},
      {"已成交", "", "撤单失败,合同号:HT1,已成交 "},
      {"已成交", "N2", "撤单失败,合同号:HT1,新合同号:N2,:已成交 "},
  };
  for (const Case& c : cases) {
    CKROptionAnsFun0201 a;
    std::memset(&a, 0, sizeof a);
    std::strcpy(a.szErrText, c.err);
    a.nResult = c.err[0] ? -9003 : 0;
    std::strcpy(a.szText1, "HT1");
    std::strcpy(a.szText2, c.newNo);
    EXPECT_EQ(std::vector<std::string>{c.line}, CancelAnswerLines(&a, 1)) << c.line;
  }
  // Judged by the result code: a taken cancel that says "撤单成功" is a success.
  CKROptionAnsFun0201 taken;
  std::memset(&taken, 0, sizeof taken);
  std::strcpy(taken.szErrText, "撤单成功");
  std::strcpy(taken.szText1, "HT1");
  EXPECT_EQ(std::vector<std::string>{"合同号:HT1 撤单指令已发送"}, CancelAnswerLines(&taken, 1));
  // texts that fill their fields without a zero stay inside them
  CKROptionAnsFun0201 full;
  std::memset(&full, 'z', sizeof full);
  const std::vector<std::string> lines = CancelAnswerLines(&full, 1);
  ASSERT_EQ(1u, lines.size());
  // Filling with 'z' also makes the result code nonzero, and positive, so the row counts as
  // failed. Exactly 24 letters must come before the next words: that is the width of the first
  // text, and one more would mean reading into the field behind it.
  EXPECT_EQ(0u, lines[0].find("撤单失败,合同号:" + std::string(24, 'z') + ",新合同号:"));
}

// Under this kind the sell words lose their leading spaces, and sides 31 and 32 get separate words
// instead of the shared one. The flag rules and colours are those of the ordinary panes, and side
// 7 still shows its raw byte.
TEST(QueryCellFormat, ComboLedgerVariantOfDirectionsSidesAndLegStates) {
  struct Case {
    int side;
    char oc, cov;
    Want want;
  } cases[] = {
      {1, '0', '0', {"买开", 1}},     {1, '0', '1', {"买开", 1}}, {1, '1', '0', {"买平", 1}}, {1, '1', '1', {"备平", 1}},
      {1, '2', '0', {"买入", 1}},     {2, '0', '0', {"卖开", 2}}, {2, '0', '1', {"备开", 2}}, {2, '1', '0', {"卖平", 2}},
      {2, '1', '1', {"卖平", 2}},     {2, 'x', '0', {"卖出", 2}}, {31, '0', '0', {"认购行权", 0}},
      {32, '1', '1', {"认沽行权", 0}}, {33, '0', '0', {"锁定", 0}}, {34, '0', '0', {"解锁", 0}},
      {7, '0', '0', {"\x07", 0}},
  };
  for (const Case& c : cases) {
    CKROptionAnsFun0303 o = OrderRow(c.side, c.oc, c.cov);
    Expect(Fmt(kPaneComboLedger, 31213, &o, sizeof o, 334, 4), c.want, "order " + std::to_string(c.side) + c.oc + c.cov);
    // the fill row's flags are read at 362/363, not at the order row's 338/339
    CKROptionAnsFun0306 f;
    std::memset(&f, 0, sizeof f);
    f.nTradeType = c.side;
    f.cOpenClose = c.oc;
    f.cCovered = c.cov;
    // These two bytes are a trap: if the flags were read at the order row's offsets, 'x' would
    // turn the first case from an opening buy into a plain one. The real flags at 362 and 363
    // aren't touched.
    reinterpret_cast<char*>(&f)[338] = 'x';
    reinterpret_cast<char*>(&f)[339] = 'x';
    Expect(Fmt(kPaneComboLedger, 31212, &f, sizeof f, 358, 4), c.want, "fill " + std::to_string(c.side) + c.oc + c.cov);
  }
  // the unfinished legs' side letter and order state
  const struct {
    // 31216 and 31217 change meaning under this kind. 31216 is a single letter, where one other
    // than B and S is shown as it stands; 31217 is a four-byte int, where in kinds 1 and 3 it is
    // the order price.
    int code;
    std::vector<char> rec;
    Want want;
  } cells[] = {
      {31216, One('B'), {"买入", 0}}, {31216, One('S'), {"卖出", 0}}, {31216, One('Z'), {"Z", 0}},
      {31217, One(0), {"已委托", 0}}, {31217, One(1), {"未委托", 0}},
  };
  for (const auto& c : cells)
    Expect(Fmt(kPaneComboLedger, c.code, c.rec.data(), (int)c.rec.size(), 0, c.code == 31216 ? 1 : 4), c.want,
           std::to_string(c.code) + " " + c.want.text);
  // the codes this variant does not change read as in the other panes
  const std::vector<char> status = One('6');
  Expect(Fmt(kPaneComboLedger, 31203, status.data(), 16, 0, 1), {"已撤", 0}, "order status");
  const std::vector<char> fill = One('1');
  Expect(Fmt(kPaneComboLedger, 31202, fill.data(), 16, 0, 1), {"撤单成交", 0}, "fill kind");
}
