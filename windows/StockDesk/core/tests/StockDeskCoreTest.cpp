// The stock trade window's rules: the small controls' typing, coded texts and colours, query rows, filters,
// the fill book, keep-ticks, the batch cancel plan, the cancel row and head; and three figures printed
// beside their baselines (never asserted).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrStockDeskCore.h"

using namespace krstockdesk;

namespace {

// Builds an order row in the layout the core reads as raw bytes. Zeroing it first ends the texts
// and leaves no stray bytes in fields that are not set. The number, code, type, market and filled
// quantity can be varied; the remaining values are fixed, so two rows differ just where a test
// wants them to.
CKRStockAnsFun0303 Order(const char* number, const char* code, int type, int market = 2, long long filled = 0) {
  CKRStockAnsFun0303 r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szOrderNo, number);
  std::strcpy(r.szSecCode, code);
  std::strcpy(r.szHolderAccount, "A000001");
  std::strcpy(r.szText1, "SEAT1");
  std::strcpy(r.szText2, "D1");
  std::strcpy(r.szText3, "B1");
  r.nMarket = market;
  r.nKind = type;
  r.nInteger = 1;
  r.nDate = 20261214;
  r.nTime = 93001;
  r.llOrderQty = 300;
  r.llOrderPrice = 101230;
  r.llFilledQty = filled;
  return r;
}

// The status is a parameter because it is part of a fill's identity: the same order number with
// status '1' is a second fill, not a repeat.
CKRStockAnsFun0306 Fill(const char* number, const char* code, const char* position, char status = '0') {
  CKRStockAnsFun0306 r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szOrderNo, number);
  std::strcpy(r.szSecCode, code);
  std::strcpy(r.szPosition, position);
  std::strcpy(r.szText4, "F1");
  r.nMarket = 2;
  r.cFillStatus = status;
  r.nKind = 1;
  return r;
}

// Gives the rows as the flat byte array the core functions take, which step through it by row
// size. The pointer belongs to the vector and is valid until the vector is changed or destroyed; a
// temporary vector lives just to the end of the call's full expression.
template <class T>
const char* Bytes(const std::vector<T>& v) {
  return reinterpret_cast<const char*>(v.data());
}

// The steady clock does not jump when the system time is set, so a figure cannot come out
// negative.
double MsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

// ---- small controls -------------------------------------------------------------------------------------

TEST(StockDeskCore, AmountEditTypesWithSeparators) {
  // Typing 1, 2, 3, 4 into an empty edit: each key sets the grouped text with the caret at its end.
  std::string text;
  int caret = 0;
  for (const char* want : {"1", "12", "123", "1,234", "12,345", "123,456", "1,234,567"}) {
    // The key is taken from the last character of the wanted text: "1,234" ends in 4, so the key
    // is kKey0 + 4.
    const int key = kKey0 + (want[std::strlen(want) - 1] - '0');
    const AmountKey k = AmountEditKey(text, caret, caret, key);
    ASSERT_EQ(AmountKey::kSet, k.action) << want;
    EXPECT_EQ(want, k.text);
    EXPECT_EQ((int)k.text.size(), k.caret) << want;
    // The result is fed into the next key press. The caret has to be carried as well, because the
    // fourth digit adds a comma and moves the caret from 3 to 5.
    text = k.text;
    caret = k.caret;
  }
  // start and end are the selection in the text with its commas, equal when there is just a caret.
  // Typing 9 over positions 2 to 5 of "1,234" removes 234, leaves 1 and gives "19" with the caret
  // at 2. The limit is nine digits, but Backspace must still work at that length.
  struct Case {
    const char* text;
    int start, end, key;
    AmountKey::Action action;
    const char* result;
    int caret;
  } cases[] = {
      {"123,456,789", 11, 11, kKey0 + 1, AmountKey::kDrop, "", 0},        // a tenth digit
      {"123,456,789", 11, 11, kKeyBack, AmountKey::kSet, "12,345,678", 10},  // Backspace still works
      {"", 0, 0, kKey0, AmountKey::kDrop, "", 0},                         // no leading zero
      {"12", 0, 0, kKeyPad0, AmountKey::kDrop, "", 0},                    // nor from the pad
      {"12", 2, 2, kKeyPad0, AmountKey::kSet, "120", 3},
      {"1,234", 5, 5, kKeyBack, AmountKey::kSet, "123", 3},
      {"1,234", 0, 0, kKeyBack, AmountKey::kSet, "1,234", 0},             // nothing before the caret
      {"1,234", 2, 5, kKeyBack, AmountKey::kSet, "1", 1},                 // selection deleted
      {"1,234", 2, 5, kKey0 + 9, AmountKey::kSet, "19", 2},               // typed over the selection
      {"1,234", 0, 5, kKey0, AmountKey::kDrop, "", 0},                    // a zero over a selection from 0
      {"9,999,999,999", 1, 1, kKey0 + 1, AmountKey::kDrop, "", 0},        // more than 8 digits
      {"12", 1, 1, kKeyA, AmountKey::kPass, "", 0},
      {"12", 1, 1, kKeyLeft, AmountKey::kPass, "", 0},
      {"12", 1, 1, kKeyDelete, AmountKey::kPass, "", 0},
  };
  for (const Case& c : cases) {
    const AmountKey k = AmountEditKey(c.text, c.start, c.end, c.key);
    EXPECT_EQ(c.action, k.action) << c.text << " key " << c.key;
    // The text and the caret are compared for kSet alone, since the other two actions set no new
    // text.
    if (c.action == AmountKey::kSet) {
      EXPECT_EQ(c.result, k.text) << c.text << " key " << c.key;
      EXPECT_EQ(c.caret, k.caret) << c.text << " key " << c.key;
    }
  }
}

// A paste is held to the typing rule: taken whole and grouped, or refused whole (the edit keeps its text).
TEST(StockDeskCore, AmountEditPastesAsTypingAllowsOrNotAtAll) {
  // Positions count the commas, but the insertion works on digits. For "1,000" with the caret at
  // 1, pasting 25 turns 1000 into 125000, regrouped as "125,000", and the caret stands after the
  // three digits that precede it. Commas in the pasted text are accepted, though a paste of a
  // comma alone holds no digit and is refused.
  struct Case {
    const char* text;
    int start, end;
    const char* pasted;
    const char* result;  // null: refused
    int caret;
  } cases[] = {
      {"", 0, 0, "3000", "3,000", 5},
      {"", 0, 0, "1,000,000", "1,000,000", 9},
      {"1,000", 1, 1, "25", "125,000", 3},            // between the digits: the caret after the pasted ones
      {"1,000", 0, 5, "999999999", "999,999,999", 11},  // over the whole text: nine digits
      {"12", 2, 2, "0", "120", 3},
      {"", 0, 0, "3000000000", nullptr, 0},           // ten digits: more than typing gives
      {"1,000", 5, 5, "000000", nullptr, 0},           // nine digits are fine, ten are not
      {"", 0, 0, "99999999999999999999", nullptr, 0},
      {"", 0, 0, "1.5", nullptr, 0},                   // a fraction is not cut to 1
      {"", 0, 0, "-100", nullptr, 0},
      {"", 0, 0, " 100", nullptr, 0},
      {"", 0, 0, "100股", nullptr, 0},
      {"", 0, 0, "", nullptr, 0},
      {"", 0, 0, ",", nullptr, 0},
      {"", 0, 0, "0100", nullptr, 0},                  // no leading zero
      {"1,234", 0, 1, "0", nullptr, 0},                // nor one left by the paste
  };
  for (const Case& c : cases) {
    const AmountKey k = AmountEditPaste(c.text, c.start, c.end, c.pasted);
    if (!c.result) {
      EXPECT_EQ(AmountKey::kDrop, k.action) << c.text << " + " << c.pasted;
      // A refused paste has no text to compare, and comparing a string with the null result would
      // read through a null pointer.
      continue;
    }
    ASSERT_EQ(AmountKey::kSet, k.action) << c.text << " + " << c.pasted;
    EXPECT_EQ(c.result, k.text) << c.text << " + " << c.pasted;
    EXPECT_EQ(c.caret, k.caret) << c.text << " + " << c.pasted;
  }
  // Nine digits need two separators, so the edit's limit is 11 characters, not 9.
  EXPECT_EQ(11, AmountEditTextLimit()) << "999,999,999";
}

TEST(StockDeskCore, AmountTidyLabelGroupingAndCodeEditKeys) {
  // Tidying drops leading zeros and then groups again, so "0,001,000" becomes "1,000". A value of
  // zero leaves the edit empty.
  const char* tidy[][2] = {{"000,012", "12"}, {"0", ""}, {"1234567", "1,234,567"}, {"", ""}, {"0,001,000", "1,000"}};
  for (auto& t : tidy) EXPECT_EQ(t[1], AmountEditTidy(t[0])) << t[0];
  // A label has other rules than the edit: "0" stays, a minus sign stands outside the grouping and
  // text that is not a number is returned unchanged.
  const char* label[][2] = {{"1234", "1,234"}, {"-1234567", "-1,234,567"}, {"0", "0"}, {"abc", "abc"},
                            {"999", "999"}, {"100000", "100,000"}, {"", ""}};
  for (auto& t : label) EXPECT_EQ(t[1], AmountStaticText(t[0])) << t[0];

  // Six characters fill the code edit. From then on another digit is dropped unless a selection is
  // there for it to replace, while Backspace, Tab and Enter get through. Delete is dropped at that
  // length too. Ctrl with a digit of the main row is dropped even in a shorter text, but Ctrl with
  // a pad digit is not.
  struct Key {
    const char* text;
    bool selection;
    int key;
    bool ctrl, dropped;
  } keys[] = {
      {"600000", false, kKey0 + 7, false, true},  {"600000", false, kKeyDelete, false, true},
      {"600000", false, kKeyBack, false, false},  {"600000", false, kKeyTab, false, false},
      {"600000", false, kKeyEnter, false, false}, {"600000", true, kKey0 + 7, false, false},
      {"60000", false, kKey0 + 7, false, false},  {"6000", false, kKey0 + 1, true, true},
      {"6000", false, kKeyPad0 + 1, true, false},
  };
  for (const Key& k : keys)
    EXPECT_EQ(k.dropped, CodeEditDrops(k.text, k.selection, k.key, k.ctrl)) << k.text << " " << k.key;
}

// ---- the list ----------------------------------------------------------------------------------------------

TEST(StockDeskCore, CodedTextsRowColoursAndMenus) {
  // Formats 31201 and 31202 read a four-byte integer and the next table's formats a single
  // character, so the length passed has to match the format. A value without a text makes
  // CodedText return false, and the caller must then show the field in another way.
  struct IntCase {
    int format, value;
    const char* text;
  } ints[] = {{31201, 1, "买入"},    {31201, 2, "卖出"},      {31201, 3, "ETF申购"},   {31201, 11, "融资买入"},
              {31201, 14, "卖券还款"}, {31201, 22, "担保品划出"}, {31201, 5, nullptr},      {31202, 1, "深A"},
              {31202, 2, "沪A"},     {31202, 6, "特转B"},      {31202, 7, nullptr}};
  for (const IntCase& c : ints) {
    std::string t;
    const bool ok = CodedText(c.format, reinterpret_cast<const char*>(&c.value), 4, &t);
    EXPECT_EQ(c.text != nullptr, ok) << c.format << " " << c.value;
    if (c.text) {
      EXPECT_EQ(c.text, t);
    }
  }
  // The codes of 31204 run on from '9' to 'a' and 'b', so they are characters and not digits to be
  // converted. Format 31009 is refused for having no coded texts here, whatever its value.
  struct CharCase {
    int format;
    char value;
    const char* text;
  } chars[] = {{31203, '0', "普通成交"}, {31203, '1', "撤单成交"}, {31203, '2', "废单成交"}, {31203, '3', nullptr},
               {31204, '0', "未报"},     {31204, '3', "已报待撤"}, {31204, '9', "废单"},     {31204, 'a', "待报"},
               {31204, 'b', "场内拒绝"}, {31204, 'c', nullptr},    {31009, '1', nullptr}};
  for (const CharCase& c : chars) {
    std::string t;
    EXPECT_EQ(c.text != nullptr, CodedText(c.format, &c.value, 1, &t)) << c.format << " " << c.value;
    if (c.text) {
      EXPECT_EQ(c.text, t);
    }
  }

  // The low byte is the red part, as in a Windows COLORREF, so 0x1E00FF is red with a little blue.
  const uint32_t red = 0x1E00FF, green = 0x008000;
  // The direction decides the colour: types 1, 11 and 13 are red and 2, 12 and 14 green. A type
  // outside these, such as 3, leaves the row uncoloured, and so do kinds 0 and 4 even for type 1.
  struct Colour {
    int kind, type;
    bool coloured;
    uint32_t colour;
  } colours[] = {{1, 1, true, red},   {3, 11, true, red},  {3, 13, true, red}, {1, 2, true, green},
                 {3, 12, true, green}, {1, 14, true, green}, {3, 3, false, 0},  {2, 1, true, red},
                 {2, 12, true, green}, {4, 1, false, 0},    {0, 1, false, 0}};
  for (const Colour& c : colours) {
    std::vector<char> row(kFillRowSize, 0);
    // Fill rows, kind 2, keep the type at byte 278 and the order rows at 254. Reading one layout
    // with the other's offset would colour rows by an unrelated field.
    std::memcpy(&row[c.kind == 2 ? 278 : 254], &c.type, 4);
    uint32_t got = 0;
    EXPECT_EQ(c.coloured, RowTextColour(c.kind, row.data(), c.kind == 2 ? kFillRowSize : kOrderRowSize, &got))
        << c.kind << " " << c.type;
    if (c.coloured) {
      EXPECT_EQ(c.colour, got);
    }
  }

  // The second entry has a different id for each pane, 32506, 32507 and 32508, so the command
  // alone tells which list it belongs to. The cancel pane adds a third entry, and without a pane
  // one entry remains.
  const std::vector<MenuEntry> fills = ListMenu(kPaneFills), cancel = ListMenu(kPaneCancel);
  ASSERT_EQ(2u, fills.size());
  EXPECT_EQ(32500u, fills[0].id);
  EXPECT_STREQ("复制", fills[0].caption);
  EXPECT_EQ(32506u, fills[1].id);
  EXPECT_STREQ("刷新", fills[1].caption);
  ASSERT_EQ(3u, cancel.size());
  EXPECT_EQ(32502u, cancel[2].id);
  EXPECT_EQ(32507u, ListMenu(kPaneOrders)[1].id);
  EXPECT_EQ(32508u, ListMenu(kPanePositions)[1].id);
  EXPECT_EQ(1u, ListMenu(kPaneNone).size());
}

TEST(StockDeskCore, QueryRowsCarryTheLoginBlockDirectionAndPositionText) {
  char login[220];
  // Each byte has its own nonzero value, so a login block copied with a shift or cut short fails
  // the comparison.
  for (int i = 0; i < 220; ++i) login[i] = (char)(i + 1);
  const CKRStockReqFun0303 fills = OrderQueryRow(login, '1', "POS-0000000042");
  const char* b = reinterpret_cast<const char*>(&fills);
  EXPECT_EQ(0, std::memcmp(b, login, 220));
  EXPECT_EQ(0, KR_ReadInt32At(b, 220));
  // The rows go out as raw bytes, so the offsets are checked and not just the field names: the
  // direction is at 292 and the position text at 297.
  EXPECT_EQ('1', b[292]);
  EXPECT_STREQ("POS-0000000042", b + 297);
  // A 60-character text is cut to 40 instead of running into the bytes behind the field. The
  // comparison gives its length because a full field need not end in a zero.
  const std::string longText(60, 'x');
  const CKRStockReqFun0303 cut = OrderQueryRow(login, '1', longText);
  EXPECT_EQ(std::string(40, 'x'), std::string(cut.szPosition, 40));  // at most 40 characters
  // With direction '0' the position text is left out even when one is passed in.
  const CKRStockReqFun0303 orders = OrderQueryRow(login, '0', "IGNORED");
  EXPECT_EQ('0', orders.cDirection);
  EXPECT_EQ(0, orders.szPosition[0]);
  const CKRStockReqFun0302 pos = PositionQueryRow(login);
  EXPECT_EQ('0', reinterpret_cast<const char*>(&pos)[268]);
  EXPECT_EQ(0, std::memcmp(&pos, login, 220));
}

// ---- filters and the fill book ---------------------------------------------------------------------------

TEST(StockDeskCore, FiltersByCodeAnywhereAndTheSevenTypes) {
  // The codes hold "60" at the start (600000), in the middle (000601) and after the first digit
  // (160600), so a filter that matched prefixes would lose rows 2 and 4.
  const std::vector<CKRStockAnsFun0303> rows = {Order("1", "600000", 1), Order("2", "000601", 2),
                                                Order("3", "000001", 11), Order("4", "160600", 12),
                                                Order("5", "300750", 13)};
  // Joins the order numbers of the rows that were kept, which checks in one string both which rows
  // passed and that they kept their order.
  auto numbers = [](const std::vector<char>& v) {
    std::string s;
    for (size_t i = 0; i < v.size() / kOrderRowSize; ++i) s += ContractNumber(v.data() + i * kOrderRowSize);
    return s;
  };
  EXPECT_EQ("124", numbers(FilterRows(Bytes(rows), 5, kOrderRowSize, 254, "60", 0)));
  EXPECT_EQ("3", numbers(FilterRows(Bytes(rows), 5, kOrderRowSize, 254, "", TypeFilterOf(3))));
  // Both filters must hold: "60" leaves rows 1, 2 and 4, and type 12 then leaves row 4.
  EXPECT_EQ("4", numbers(FilterRows(Bytes(rows), 5, kOrderRowSize, 254, "60", TypeFilterOf(4))));
  EXPECT_EQ("12345", numbers(FilterRows(Bytes(rows), 5, kOrderRowSize, 254, "", 0)));
  EXPECT_EQ("", numbers(FilterRows(Bytes(rows), 5, kOrderRowSize, 254, "999", 0)));
  // A list position is not the type itself: position 3 stands for type 11. Position 0 and
  // positions outside the list give 0, which FilterRows takes as no type filter.
  const int types[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 11}, {4, 12}, {5, 13}, {6, 14}, {7, 0}, {-1, 0}};
  for (auto& t : types) EXPECT_EQ(t[1], TypeFilterOf(t[0])) << t[0];
  EXPECT_EQ(7u, TypeListEntries(true).size());
  EXPECT_EQ("卖券还款", TypeListEntries(true)[6]);
  EXPECT_EQ(3u, TypeListEntries(false).size());
  char login[220] = {};
  EXPECT_FALSE(IsCreditLogin(login));
  // The byte has to equal 1; treating any nonzero value as a credit login would offer this account
  // the longer type list.
  login[216] = 2;  // the stock part of an option account
  EXPECT_FALSE(IsCreditLogin(login));
  login[216] = 1;
  EXPECT_TRUE(IsCreditLogin(login));
}

TEST(StockDeskCore, FillBookKeepsDistinctFillsInOrderAndThePositionText) {
  FillBook book;
  book.BeforeQuery(14);
  EXPECT_EQ("", book.Position());
  const std::vector<CKRStockAnsFun0306> first = {Fill("1", "600000", "P1"), Fill("2", "600000", "P2")};
  // Take returns how many rows were new, not how many it received, and the position text comes
  // from the last row of the answer.
  EXPECT_EQ(2, book.Take(Bytes(first), 2));
  EXPECT_EQ("P2", book.Position());
  // A repeated fill adds nothing; a cancel fill of the same order (status '1') is another fill.
  const std::vector<CKRStockAnsFun0306> second = {Fill("2", "600000", "P2"), Fill("2", "600000", "P3", '1'),
                                                  Fill("3", "000001", "P4"), Fill("3", "000001", "P4")};
  // Two of the four rows are new: the cancel fill of order 2 and the first copy of fill 3. Its
  // second copy shows that repeats within one answer are dropped as well, yet as the last row
  // received it still supplies the position text P4.
  EXPECT_EQ(2, book.Take(Bytes(second), 4));
  ASSERT_EQ(4, book.Count());
  std::string order;
  for (int i = 0; i < book.Count(); ++i) order += ContractNumber(book.Rows().data() + (size_t)i * kFillRowSize);
  EXPECT_EQ("1223", order);
  EXPECT_EQ("P4", book.Position());
  // A last row the client's layer made leaves no position text.
  const std::vector<CKRStockAnsFun0306> made = {Fill("4", "600000", "P5"), Fill("5", "600000", "KRCD_00001")};
  // Both rows are kept as fills. The last one's position text, KRCD_00001, clears the stored text,
  // so the next query does not carry it as a position.
  EXPECT_EQ(2, book.Take(Bytes(made), 2));
  EXPECT_EQ("", book.Position());
  // An empty answer changes nothing; a new day clears the text, the same day keeps it.
  EXPECT_EQ(1, book.Take(Bytes(first), 0) + 1);
  EXPECT_EQ(1, book.Take(Bytes(std::vector<CKRStockAnsFun0306>{Fill("6", "600000", "P6")}), 1));
  book.BeforeQuery(14);
  EXPECT_EQ("P6", book.Position());
  book.BeforeQuery(15);
  EXPECT_EQ("", book.Position());
  EXPECT_EQ(15, book.Day());
  // The count adds up the new rows of the answers: 2 + 2 + 2 + 1. The change of day clears the
  // position text but not these rows.
  EXPECT_EQ(7, book.Count());  // the rows stay for the pane's life
}

TEST(StockDeskCore, KeepTicksComparesTheKeyFieldsOfEveryPreviousRow) {
  const std::vector<CKRStockAnsFun0303> a = {Order("1", "600000", 1), Order("2", "000001", 2)};
  // The rows are swapped, so the comparison has to find each previous row by its key and cannot go
  // by index.
  std::vector<CKRStockAnsFun0303> b = {a[1], a[0]};
  EXPECT_TRUE(SameCancelRows(Bytes(a), 2, Bytes(b), 2));  // same rows in another order
  b[0].llOrderPrice = 1;                                   // not a key field
  EXPECT_TRUE(SameCancelRows(Bytes(a), 2, Bytes(b), 2));
  // A part fill changes the quantity still open to cancel, so ticks set before it must not carry
  // over.
  b[0].llFilledQty = 100;  // a part fill
  EXPECT_FALSE(SameCancelRows(Bytes(a), 2, Bytes(b), 2));
  // Each row of the second list is in the first, so it is the differing count that gives false
  // here.
  EXPECT_FALSE(SameCancelRows(Bytes(a), 2, Bytes(a), 1));
  b = {a[0], Order("3", "000001", 1)};
  EXPECT_FALSE(SameCancelRows(Bytes(a), 2, Bytes(b), 2));  // another type
  // Two empty lists are the same, and the null pointers are not read when the counts are 0.
  EXPECT_TRUE(SameCancelRows(nullptr, 0, nullptr, 0));
  // One order cancelled and another of the same stock, kind and shareholder placed between two answers: the
  // list shows the new order, not the cancelled one under its row.
  b = {a[0], Order("4", "000001", 2)};
  // The two rows agree in code, type and shareholder and differ in the order number, 2 against 4,
  // so the number must be part of the key.
  EXPECT_FALSE(SameCancelRows(Bytes(a), 2, Bytes(b), 2));
}

// ---- cancels ---------------------------------------------------------------------------------------------------

TEST(StockDeskCore, CancelPlanWalksNumbersInOrderInRequestsOfTenThousand) {
  // A request covers 10,000 walked numbers, whether or not a row is held for them. With 20,000
  // numbers and every second one held, the result is two requests of 5,000 and not one of 10,000.
  // With no numbers there is no request at all.
  struct Case {
    int numbers, heldEvery;  // numbers walked; every heldEvery-th one is held
    std::vector<size_t> sizes;
  } cases[] = {{25000, 1, {10000, 10000, 5000}}, {10000, 1, {10000}}, {10001, 1, {10000, 1}},
               {20000, 2, {5000, 5000}},         {3, 4, {1}},         {0, 1, {}}};
  for (const Case& c : cases) {
    std::set<std::string> numbers;
    std::vector<CKRStockAnsFun0303> rows;
    char n[24];
    for (int i = 0; i < c.numbers; ++i) {
      // The number is padded with zeros so that the set's byte order equals the counting order;
      // unpadded, N10 would come before N2.
      std::snprintf(n, sizeof n, "N%06d", i);
      numbers.insert(n);
      if (i % c.heldEvery == 0) rows.push_back(Order(n, "600000", 1));
    }
    const auto plan = CancelPlan(numbers, Bytes(rows), (int)rows.size());
    std::vector<size_t> sizes;
    for (auto& r : plan) sizes.push_back(r.size());
    EXPECT_EQ(c.sizes, sizes) << c.numbers << "/" << c.heldEvery;
  }
  // Two held rows with one number give one cancel row, the first; numbers go in ascending byte order.
  const std::vector<CKRStockAnsFun0303> rows = {Order("B", "600000", 1), Order("A", "000001", 2),
                                                Order("B", "600001", 1)};
  const auto plan = CancelPlan({"B", "A", "Z"}, Bytes(rows), 3);
  ASSERT_EQ(1u, plan.size());
  // The plan holds row indexes, not numbers: A is row 1 and B is row 0, while Z has no row and is
  // left out. The indexes are valid just for the row array that was passed in, so that array must
  // not be replaced before the cancel rows are built.
  EXPECT_EQ((std::vector<int>{1, 0}), plan[0]);
  EXPECT_EQ(0, FirstRowOf("B", Bytes(rows), 3));
  EXPECT_EQ(-1, FirstRowOf("Z", Bytes(rows), 3));
}

TEST(StockDeskCore, CancelRowAndHeadBytes) {
  char login[220];
  for (int i = 0; i < 220; ++i) login[i] = (char)('a' + i % 26);
  CKRStockAnsFun0300 holder;
  std::memset(&holder, 0, sizeof holder);
  std::strcpy(holder.szAccText1, "0001");
  std::strcpy(holder.szAccText2, "10000001");
  // The third text differs from the second by its last letter, so swapping the two would be
  // noticed.
  std::strcpy(holder.szAccText3, "10000001X");
  holder.nMarket = 2;
  const CKRStockAnsFun0303 o = Order("C42", "600000", 1, 2, 100);
  const CKRStockReqFun0201 r = CancelRow(login, reinterpret_cast<const char*>(&holder), reinterpret_cast<const char*>(&o));
  const char* b = reinterpret_cast<const char*>(&r);
  // The block is joined from two sources: 40 bytes of the shareholder row, then the login block
  // from byte 40 on. Taking the whole block from the login would lose the shareholder's account
  // texts.
  EXPECT_EQ(0, std::memcmp(b, &holder, 40));
  EXPECT_EQ(0, std::memcmp(b + 40, login + 40, 180));
  // From here the values come from the order being cancelled and are checked at their byte
  // offsets, because the row is sent as raw bytes. A field inserted or moved in the struct would
  // shift the ones after it and fail here.
  EXPECT_EQ(2, KR_ReadInt32At(b, 220));
  EXPECT_STREQ("A000001", b + 224);
  EXPECT_STREQ("SEAT1", b + 240);
  EXPECT_STREQ("600000", b + 272);
  EXPECT_STREQ("C42", b + 296);
  EXPECT_STREQ("D1", b + 320);
  EXPECT_STREQ("B1", b + 344);
  EXPECT_EQ(1, KR_ReadInt32At(b, 368));
  EXPECT_EQ(1, KR_ReadInt32At(b, 372));
  EXPECT_EQ(20261214, KR_ReadInt32At(b, 376));
  EXPECT_EQ(93001, KR_ReadInt32At(b, 380));
  EXPECT_EQ(300, r.llQuantity);
  EXPECT_EQ(101230, r.llPrice);
  EXPECT_EQ(100, r.llFilledQuantity);
  // The line shows what is left to cancel, 300 ordered less 100 filled, and not the ordered
  // quantity. The price 101230 is printed with three decimals.
  EXPECT_EQ("股票撤单:  合同号: C42 代码: 600000 撤单数量: 200  委托价格: 10.123", CancelRequestLine(r));
  // Without a login block and a shareholder row the block stays zero.
  const CKRStockReqFun0201 bare = CancelRow(nullptr, nullptr, reinterpret_cast<const char*>(&o));
  EXPECT_EQ(std::string(220, '\0'), std::string(bare.Common, 220));

  // The head repeats values from the call at fixed offsets: the row count 3 at 17, the request
  // number 0x1234 at 73, and the date and time at 85 and 89. Offsets such as 17 are not multiples
  // of four, so the integers are read through KR_ReadInt32At and not through an int pointer.
  const __KR_ReqHead_Normal h = CancelHead(3, reinterpret_cast<const char*>(&holder), 0x1234, 20261214, 93005);
  const char* hb = reinterpret_cast<const char*>(&h);
  EXPECT_EQ(101, KR_ReadInt32At(hb, 0));
  EXPECT_EQ(2000000, KR_ReadInt32At(hb, 4));
  EXPECT_EQ(110201, KR_ReadInt32At(hb, 8));
  EXPECT_EQ(3, KR_ReadInt32At(hb, 17));
  EXPECT_EQ(408, KR_ReadInt32At(hb, 37));
  // The account text from the shareholder row is compared over all 8 bytes, so its zero padding
  // counts too.
  EXPECT_EQ(std::string("0001\0\0\0\0", 8), std::string(hb + 57, 8));
  EXPECT_EQ(1825, KR_ReadInt32At(hb, 69));
  EXPECT_EQ(0x1234, KR_ReadInt32At(hb, 73));
  EXPECT_EQ(20261214, KR_ReadInt32At(hb, 85));
  EXPECT_EQ(93005, KR_ReadInt32At(hb, 89));
  EXPECT_EQ(2000000, KR_ReadInt32At(hb, 93));
  EXPECT_EQ(0, KR_ReadInt32At(hb, 97));
}

TEST(StockDeskCore, CancelAnswerLinesByResultCode) {
  // A result other than 0 is a failure and shows the error text. With 0 the error text is ignored,
  // even when the server fills it with a success message. The new order number appears only when
  // it is not empty, which also changes the punctuation of the failure line.
  struct Case {
    int result;
    const char *error, *number, *fresh, *line;
  } cases[] = {
      {5, "已成交", "C1", "C9", "股票撤单失败,合同号:C1,新合同号:C9,:已成交 "},
      {5, "已成交", "C1", "", "股票撤单失败,合同号:C1,已成交 "},
      {0, "", "C1", "C9", "合同号:C1 新合同号:C9 股票撤单指令已发送"},
      {0, "撤单成功", "C1", "", "合同号:C1 股票撤单指令已发送"},
  };
  for (const Case& c : cases) {
    CKRStockAnsFun0201 a;
    std::memset(&a, 0, sizeof a);
    a.nResult = c.result;
    std::strcpy(a.szErrText, c.error);
    std::strcpy(a.szText1, c.number);
    std::strcpy(a.szText2, c.fresh);
    EXPECT_EQ(c.line, CancelAnswerLine(a));
  }
  EXPECT_EQ("函数名:F 代码行号:7 错误日志:x", ErrorLine("F", 7, "x"));
}

// ---- figures (printed, never asserted) ----------------------------------------------------------------------

TEST(StockDeskCoreFigures, BatchCancelFillsAndKeepTicksBesideTheirBaselines) {
  // 25,000 ticked rows: plan and build the rows of every request, beside one memcpy of the rows.
  const int n = 25000;
  std::vector<CKRStockAnsFun0303> rows;
  std::set<std::string> numbers;
  char num[24];
  for (int i = 0; i < n; ++i) {
    std::snprintf(num, sizeof num, "N%06d", i);
    rows.push_back(Order(num, "600000", 1));
    numbers.insert(num);
  }
  char login[220] = {};
  double build = 0, copy = 0;
  size_t built = 0;
  // Three rounds are timed and their mean is printed, so a single slow round weighs less.
  for (int block = 0; block < 3; ++block) {
    auto t0 = std::chrono::steady_clock::now();
    // Planning and building are timed together, as a batch cancel needs both. The rows of a
    // request are released before the next one is built.
    for (const std::vector<int>& request : CancelPlan(numbers, Bytes(rows), n)) {
      std::vector<CKRStockReqFun0201> out;
      for (int i : request) out.push_back(CancelRow(login, nullptr, Bytes(rows) + (size_t)i * kOrderRowSize));
      built += out.size();
    }
    build += MsSince(t0);
    t0 = std::chrono::steady_clock::now();
    std::vector<char> same(rows.size() * kOrderRowSize);
    std::memcpy(same.data(), rows.data(), same.size());
    // Reading a byte of the copy gives the memcpy a visible use, so an optimiser has less reason
    // to remove it. The amount it may add is far below what is printed.
    copy += MsSince(t0) + (same[5] == 7 ? 1e-9 : 0);
  }
  // This checks the work behind the figure: each of the three rounds must have built a row for
  // every ticked order.
  EXPECT_EQ(3u * n, built);
  std::printf("[figure] batch cancel of %d ticked rows: %.2f ms per build and plan; one memcpy of the rows "
              "%.3f ms\n", n, build / 3, copy / 3);

  // 10,000 fills in answers of 100: hashed de-duplication beside the pairwise compare; ms per answer early
  // and late.
  std::vector<CKRStockAnsFun0306> fills;
  // Each fill has its own number, so no compare ends early on a match and the pairwise search
  // walks the whole list of held rows.
  for (int i = 0; i < 10000; ++i) {
    std::snprintf(num, sizeof num, "F%06d", i);
    fills.push_back(Fill(num, "600000", num));
  }
  FillBook book;
  double hashedFirst = 0, hashedLast = 0, pairFirst = 0, pairLast = 0;
  // The pairwise compare of every received row with every held row, field by field, timed on the first and
  // the last ten answers against the same held rows.
  auto sameFill = [](const char* x, const char* y) {
    return std::strncmp(x + 92, y + 92, 24) == 0 && std::memcmp(x + 40, y + 40, 4) == 0 &&
           std::strncmp(x + 44, y + 44, 16) == 0 && std::strncmp(x + 252, y + 252, 24) == 0 &&
           std::strncmp(x + 204, y + 204, 24) == 0 && std::strncmp(x + 180, y + 180, 24) == 0 && x[277] == y[277];
  };
  int pairAdded = 0;
  for (int a = 0; a < 100; ++a) {
    const char* answer = Bytes(fills) + (size_t)a * 100 * kFillRowSize;
    // The pairwise compare is run on 20 of the 100 answers, since its cost grows with the rows
    // held: from 0 to 900 rows in the first ten and from 9,000 to 9,900 in the last ten. It has to
    // come before Take, because afterwards the book would already hold the answer and each row
    // would be found.
    if (a < 10 || a >= 90) {
      // The pointer is fetched again for each answer, as Take can move the rows when the book
      // grows.
      const char* held = book.Rows().data();
      const int heldCount = book.Count();
      auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < 100; ++i) {
        bool found = false;
        for (int j = 0; j < heldCount && !found; ++j)
          found = sameFill(answer + (size_t)i * kFillRowSize, held + (size_t)j * kFillRowSize);
        pairAdded += !found;
      }
      (a < 10 ? pairFirst : pairLast) += MsSince(t0);
    }
    // All answers are taken so that the book fills up, but the middle eighty add 0 to the totals.
    auto t0 = std::chrono::steady_clock::now();
    book.Take(answer, 100);
    (a < 10 ? hashedFirst : a >= 90 ? hashedLast : hashedFirst) += a < 10 || a >= 90 ? MsSince(t0) : 0;
  }
  // 20 compared answers of 100 rows, none of them held before, give 2,000. A wrong offset in the
  // compare that made rows look alike would lower this count.
  EXPECT_EQ(2000, pairAdded);
  EXPECT_EQ(10000, book.Count());
  std::printf("[figure] 10000 fills in answers of 100, ms per answer (first ten / last ten): hashed %.3f / %.3f; "
              "pairwise %.3f / %.3f\n", hashedFirst / 10, hashedLast / 10, pairFirst / 10, pairLast / 10);

  // Keep-ticks over 10,000 rows beside a plain compare of the two row arrays.
  const std::vector<CKRStockAnsFun0303> prev(rows.begin(), rows.begin() + 10000);
  // The reversed copy holds the same rows, so keep-ticks must answer true although hardly a row is
  // at its old index.
  std::vector<CKRStockAnsFun0303> next(prev.rbegin(), prev.rend());
  double keep = 0, plain = 0;
  for (int block = 0; block < 3; ++block) {
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(SameCancelRows(Bytes(prev), 10000, Bytes(next), 10000));
    keep += MsSince(t0);
    t0 = std::chrono::steady_clock::now();
    // The first compare sets the array against itself and gives 0; the second finds the reversed
    // rows different and adds 1. The check that follows expects that 1 and keeps the results in
    // use.
    const int diff = std::memcmp(prev.data(), prev.data() + 0, prev.size() * sizeof prev[0]) +
                     (std::memcmp(prev.data(), next.data(), prev.size() * sizeof prev[0]) != 0);
    plain += MsSince(t0);
    EXPECT_EQ(1, diff);
  }
  std::printf("[figure] keep-ticks over 10000 rows: %.2f ms; plain compare of the two arrays %.3f ms\n", keep / 3,
              plain / 3);
}
