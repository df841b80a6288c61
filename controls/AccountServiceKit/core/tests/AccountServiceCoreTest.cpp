// The account service rules by table: the plug-in rows, the answer head read by name (an error text that
// fills its 128 bytes), record choices, the four allocation rows byte for byte and the pages' choices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrAccountServiceCore.h"

using namespace krservice;

namespace {

std::vector<char> Common() {
  std::vector<char> c(kCommonSize);
  for (int i = 0; i < kCommonSize; ++i) c[i] = static_cast<char>(i * 7 + 3);
  return c;
}

// Takes the object's whole memory, so a comparison with an expected string checks the struct's
// size and any padding as well as its fields.
template <typename T>
std::string Bytes(const T& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Copies through memcpy because the wire offsets used here, such as 13, 21 and 222, are not
// aligned for their types. The string must already hold sizeof v bytes from at on; it isn't grown.
template <typename T>
void Put(std::string& b, size_t at, T v) {
  std::memcpy(&b[at], &v, sizeof v);
}

TEST(AccountServiceCore, PlugInRowsAndWhatRegistrationReturns) {
  struct Case {
    const char* lib;
    int group, id, kind, module;
    bool dump;
    // What RegistResult must give when the hub answered 7: 7 for a row that passes the answer on,
    // 0 for one that hides it.
    int fromHub7;
  } cases[] = {
      {"ComboMarginDesk", 40000, 40015, 10114, 40015, true, 7},
      {"ExerciseDesk", 40000, 40006, 10114, 40006, true, 0},
      {"AllocationDesk", 40000, 50011, 10111, 50011, false, 0},
      {"BankLinkDesk", 50000, 50006, 10114, 50006, false, 0},
  };
  for (const Case& c : cases) {
    const PlugInRow* r = PlugInOf(c.lib);
    // ASSERT rather than EXPECT, since the lines below dereference the row.
    ASSERT_NE(nullptr, r) << c.lib;
    EXPECT_EQ(c.group, r->group);
    EXPECT_EQ(c.id, r->wndId);
    EXPECT_EQ(c.kind, r->tradeType);
    EXPECT_EQ(c.module, r->logModule);
    EXPECT_EQ(c.dump, r->crashDump);
    EXPECT_EQ(c.fromHub7, RegistResult(*r, 7)) << c.lib;
  }
  EXPECT_STREQ("资金股份调拨", PlugInOf("AllocationDesk")->title);
  EXPECT_EQ(nullptr, PlugInOf("QueryDeck"));
  EXPECT_EQ(nullptr, PlugInOf(nullptr));
}

TEST(AccountServiceCore, HeadIsReadByNameAndTheErrorTextStaysInItsField) {
  std::string head(kAnsHeadSize, '\0');
  Put<int32_t>(head, 8, 110404);
  // The value needs 33 bits, so a pack id read as 32 bits would come back as 0x23456789 and fail.
  Put<int64_t>(head, 13, 0x123456789LL);
  Put<int32_t>(head, 21, -3);
  std::memset(&head[25], 'x', kAnsErrorSize);  // no terminator inside the field
  head[25 + kAnsErrorSize] = 'Y';              // the next field's byte must not join the text
  AnsHead h;
  ASSERT_TRUE(ReadAnsHead(head.data(), head.size(), h));
  EXPECT_EQ(110404, h.funNo);
  EXPECT_EQ(0x123456789LL, h.packId);
  EXPECT_EQ(-3, h.result);
  EXPECT_EQ(std::string(kAnsErrorSize, 'x'), h.error);

  const std::string reason = "可划转资金不足";
  // The + 1 copies the terminator too; the text must end there although 'x' bytes follow it inside
  // the field.
  std::memcpy(&head[25], reason.c_str(), reason.size() + 1);  // the rest of the field keeps its 'x's
  ASSERT_TRUE(ReadAnsHead(head.data(), head.size(), h));
  EXPECT_EQ("可划转资金不足", h.error);
  // One byte short of a full head is refused, as is a null pointer with a full size.
  EXPECT_FALSE(ReadAnsHead(head.data(), kAnsHeadSize - 1, h));
  EXPECT_FALSE(ReadAnsHead(nullptr, kAnsHeadSize, h));
  EXPECT_TRUE(Sent(1));
  EXPECT_FALSE(Sent(0));
  EXPECT_FALSE(Sent(-1));
}

// The lines are compared whole, punctuation included: the one for 1200 ends without the
// exclamation mark the others carry, and a kind outside these four gives an empty line.
TEST(AccountServiceCore, MarketFailureLinesOfTheExerciseKinds) {
  EXPECT_EQ("函数名:CKRWnd_Exercise::SendMarketRequest 代码行号:42 错误日志:发送现货行情快照请求失败!",
            MarketFailureLine(1101, "CKRWnd_Exercise::SendMarketRequest", 42));
  EXPECT_EQ("函数名:P 代码行号:1 错误日志:发送期权行情快照请求失败!", MarketFailureLine(1104, "P", 1));
  EXPECT_EQ("函数名:P 代码行号:1 错误日志:发送期权指标数据请求失败!", MarketFailureLine(1105, "P", 1));
  EXPECT_EQ("函数名:P 代码行号:1 错误日志:发送期权走势图数据请求失败", MarketFailureLine(1200, "P", 1));
  EXPECT_EQ("", MarketFailureLine(1012, "P", 1));
}

TEST(AccountServiceCore, RecordChoices) {
  // The result is a position, not a kind: 10111 stands at 2 and 3, and the first of them, 2, is
  // taken. A missing kind or an empty list gives -1.
  const int kinds[] = {10114, 10112, 10111, 10111};
  EXPECT_EQ(2, FirstOfKind(kinds, 4, 10111));
  EXPECT_EQ(0, FirstOfKind(kinds, 4, 10114));
  EXPECT_EQ(-1, FirstOfKind(kinds, 4, 10113));
  EXPECT_EQ(-1, FirstOfKind(nullptr, 0, 10111));

  char block[kCommonSize];
  // Filled with ones first, so the zeros expected next can only come from CommonBlock clearing the
  // output when there are no login rows.
  std::memset(block, 1, sizeof block);
  CommonBlock(nullptr, 0, block);
  EXPECT_EQ(std::string(kCommonSize, '\0'), std::string(block, kCommonSize));
  std::vector<char> login(kLoginRowSize * 2, 'L');
  // Marks the start of the first login row; the second row starts with 'L', so finding 'F' in the
  // block proves the first row was taken.
  login[0] = 'F';
  CommonBlock(login.data(), 2, block);
  EXPECT_EQ('F', block[0]);
  EXPECT_EQ('L', block[kCommonSize - 1]);

  std::vector<char> holders(kHolderRowSize * 3, 0);
  const int markets[] = {1, 0, 1};
  const char* codes[] = {"A111", "0222", "A333"};
  for (int i = 0; i < 3; ++i) {
    // Within a shareholder row the exchange is a 4-byte integer at 40 and the code starts at 44.
    // Rows are packed, so with 119-byte rows the second row's exchange lies at 159, unaligned,
    // hence memcpy.
    std::memcpy(&holders[i * kHolderRowSize + 40], &markets[i], 4);
    std::strcpy(&holders[i * kHolderRowSize + 44], codes[i]);
  }
  EXPECT_EQ(0, HolderRowOf(holders.data(), 3, 1));
  EXPECT_EQ(1, HolderRowOf(holders.data(), 3, 0));
  EXPECT_EQ(-1, HolderRowOf(holders.data(), 3, 2));
  EXPECT_EQ("0222", HolderCode(&holders[kHolderRowSize]));
  std::memset(&holders[44], 'H', 20);  // a code longer than its field: 15 characters
  EXPECT_EQ(std::string(15, 'H'), HolderCode(holders.data()));
}

TEST(AccountServiceCore, AllocationRowsByteForByte) {
  const std::vector<char> c = Common();
  {
    // 220 common bytes, the direction at 220, the currency character at 221 and the 8-byte amount
    // from 222 make 230 with no padding; a changed packing breaks this comparison.
    std::string want(230, '\0');
    std::memcpy(&want[0], c.data(), 220);
    want[220] = 1;
    want[221] = '2';
    Put<double>(want, 222, 1000.5);
    EXPECT_EQ(want, Bytes(FundAllocationRow(c.data(), 1, '2', 1000.5)));
  }
  {
    // The direction is one byte at 220, the market four bytes from 221, the shareholder code
    // starts at 225, the security code at 241 and the quantity fills 289 to 296. Byte 297 and the
    // unused ends of the text fields must stay zero.
    std::string want(298, '\0');
    std::memcpy(&want[0], c.data(), 220);
    want[220] = 0;
    Put<int32_t>(want, 221, 1);
    std::memcpy(&want[225], "A123456789012345", 15);  // cut to 15 characters
    std::memcpy(&want[241], "600000", 6);
    Put<int64_t>(want, 289, 100);
    EXPECT_EQ(want, Bytes(StockAllocationRow(c.data(), 0, 1, "A1234567890123456789", "600000", 100)));
  }
  {
    // The byte after the direction is 0 in the first call and the character '1' in the second, so
    // it is passed through as given.
    std::string want(222, '\0');
    std::memcpy(&want[0], c.data(), 220);
    want[220] = 1;
    EXPECT_EQ(want, Bytes(CentreFundsRow(c.data(), 1, 0)));
    want[221] = '1';
    EXPECT_EQ(want, Bytes(CentreFundsRow(c.data(), 1, '1')));
  }
  {
    // Here the direction sits at 224, not 220 as in the other rows; the four bytes between the
    // common block and it stay zero.
    std::string want(293, '\0');
    std::memcpy(&want[0], c.data(), 220);
    want[224] = 1;
    EXPECT_EQ(want, Bytes(CentreStocksRow(c.data(), 1)));
    std::string zero(293, '\0');
    EXPECT_EQ(zero, Bytes(CentreStocksRow(nullptr, 0)));  // no login rows: a zero block
  }
}

// Zeroed first, so fields a test doesn't set have a known value. The system number goes into the
// leading byte, which the plan compares with the direction.
CKRStockAnsFun0406 FundRow(int system, char currency, double amount) {
  CKRStockAnsFun0406 r;
  std::memset(&r, 0, sizeof r);
  r.cLeading = static_cast<char>(system);
  r.cCurrency = currency;
  r.dAvailable = amount;
  return r;
}

TEST(AccountServiceCore, FundAnswersChooseListRowAndTexts) {
  const CKRStockAnsFun0406 fc[] = {FundRow(1, '0', 1234.5), FundRow(1, '2', 88)};
  const CKRStockAnsFun0406 odd[] = {FundRow(2, '0', 1)};
  // In the expectations list is the system whose list is filled, -1 for none; form says whether
  // the entry form is updated, and row is the source row, -1 when no row fits. So form can be true
  // with row -1: the form is then set to "0.00".
  struct Case {
    const CKRStockAnsFun0406* rows;
    int count, direction;
    char currency;
    int list;
    bool form;
    int row;
  } cases[] = {
      {fc, 2, 1, '0', 1, true, 0},     // currency present, direction is FC: the form takes row 0
      {fc, 2, 1, '2', 1, true, 1},     // the first row of the selected currency
      {fc, 2, 1, '1', 1, true, -1},    // currency missing: "0.00"
      {fc, 2, 0, '0', 1, false, -1},   // FC answer while the direction is NC to FC: the list only
      {odd, 1, 0, '0', -1, false, -1}, // a system byte other than 0 or 1 drops the answer
      {fc, 0, 1, '0', -1, false, -1},  // no rows: nothing
  };
  for (const Case& c : cases) {
    const FundAnswerPlan p = PlanFundAnswer(c.rows, c.count, c.direction, c.currency);
    EXPECT_EQ(c.list, p.list) << c.currency << c.direction;
    EXPECT_EQ(c.form, p.form) << c.currency << c.direction;
    EXPECT_EQ(c.row, p.row) << c.currency << c.direction;
  }
  FundForm f = FundFormOf(&fc[0], '0');
  EXPECT_EQ(1, f.direction);
  EXPECT_EQ("1234.50", f.available);
  EXPECT_TRUE(f.focusAmount);
  // 0.004 shows that the amount is rounded to two decimals, giving "0.00" even though a matching
  // row was found.
  const CKRStockAnsFun0406 nc = FundRow(0, '1', 0.004);
  f = FundFormOf(&nc, '1');
  EXPECT_EQ(0, f.direction);  // direction follows the row's system
  EXPECT_EQ("0.00", f.available);
  f = FundFormOf(&nc, '0');  // another currency: "0.00", direction untouched
  EXPECT_EQ(-1, f.direction);
  EXPECT_EQ("0.00", f.available);
  EXPECT_FALSE(f.focusAmount);
  EXPECT_EQ("0.00", FundFormOf(nullptr, '0').available);

  EXPECT_STREQ("人民币", CurrencyText('0'));
  EXPECT_STREQ("港币", CurrencyText('1'));
  EXPECT_STREQ("美元", CurrencyText('2'));
  EXPECT_STREQ("", CurrencyText('3'));
  EXPECT_STREQ("", CurrencyText(0));
  EXPECT_EQ(2, CurrencyIndex('2'));
  EXPECT_EQ(-1, CurrencyIndex('9'));
  EXPECT_EQ('1', CurrencyChar(1));
}

TEST(AccountServiceCore, AllocationAnswersAreJudgedRowByRow) {
  CKRStockAnsFun0404 rows[3];
  std::memset(rows, 0, sizeof rows);
  EXPECT_EQ(-1, FirstFailedRow(rows, 3));
  // Two rows fail, with codes 5 and 6. The answer must be 1, the index of the first failure, not
  // its code.
  rows[1].nResult = 5;
  // Fills the whole 96-byte message so that RowText has to stop at the field's end; reading on for
  // a terminator would run into the next row.
  std::memset(rows[1].szResultMsg, 'z', sizeof rows[1].szResultMsg);  // unterminated
  rows[2].nResult = 6;
  EXPECT_EQ(1, FirstFailedRow(rows, 3));
  EXPECT_EQ(std::string(96, 'z'), RowText(rows[1]));
  EXPECT_EQ(-1, FirstFailedRow(nullptr, 0));
}

// The texts are copied with strcpy, so code and name must fit their fields with a terminator. The
// market defaults to 1.
CKRStockAnsFun0407 StockRow(int system, const char* code, const char* name, long long qty, int market = 1) {
  CKRStockAnsFun0407 r;
  std::memset(&r, 0, sizeof r);
  r.cLeading = static_cast<char>(system);
  std::strcpy(r.szSecCode, code);
  std::strcpy(r.szSecName, name);
  r.nInteger = market;
  r.llTransferableQty = qty;
  return r;
}

TEST(AccountServiceCore, StockAnswersChooseListRowAndTexts) {
  const CKRStockAnsFun0407 nc[] = {StockRow(0, "600000", "浦发银行", 500), StockRow(0, "000001", "平安银行", 300, 0)};
  const CKRStockAnsFun0407 odd[] = {StockRow(7, "600000", "x", 1)};
  // pending is the code of a move just made. It is looked up, and used up (clear), when the
  // answer's system matches the direction: "000001" gives row 1, "300001" gives -1 but is cleared
  // too. With no pending code row 0 is taken. empty is set for an answer without rows.
  struct Case {
    const CKRStockAnsFun0407* rows;
    int count, direction;
    const char* pending;
    bool empty;
    int list;
    bool form;
    int row;
    bool clear;
  } cases[] = {
      {nc, 2, 0, "", false, 0, true, 0, false},
      {nc, 2, 0, "000001", false, 0, true, 1, true},   // the code just moved is taken again
      {nc, 2, 0, "300001", false, 0, true, -1, true},  // pending code no longer held: used up, form left
      {nc, 2, 1, "000001", false, 0, false, -1, false},  // the other system: the list only, code kept
      {odd, 1, 0, "", false, -1, false, -1, false},
      {nc, 0, 0, "", true, -1, false, -1, false},
  };
  for (const Case& c : cases) {
    const StockAnswerPlan p = PlanStockAnswer(c.rows, c.count, c.direction, c.pending);
    EXPECT_EQ(c.empty, p.emptyForm) << c.pending << c.direction;
    EXPECT_EQ(c.list, p.list) << c.pending << c.direction;
    EXPECT_EQ(c.form, p.form) << c.pending << c.direction;
    EXPECT_EQ(c.row, p.row) << c.pending << c.direction;
    EXPECT_EQ(c.clear, p.clearPending) << c.pending << c.direction;
  }
  StockForm f = StockFormOf(&nc[1]);
  EXPECT_TRUE(f.hasRow);
  EXPECT_EQ("000001", f.code);
  EXPECT_EQ(0, f.market);
  EXPECT_EQ(0, f.direction);
  EXPECT_EQ("300", f.quantity);
  EXPECT_EQ("平安银行", f.name);
  const CKRStockAnsFun0407 fast = StockRow(1, "510050", "50ETF", 1000000);
  EXPECT_EQ(1, StockFormOf(&fast).direction);
  // Without a row the form still carries displayable texts, "0" and an empty name, and hasRow
  // tells it apart from a real holding of 0.
  f = StockFormOf(nullptr);
  EXPECT_FALSE(f.hasRow);
  EXPECT_EQ("0", f.quantity);
  EXPECT_EQ("", f.name);
  // An empty code matches no row here, although PlanStockAnswer with an empty pending code picks
  // row 0: that default belongs to the plan, not to the lookup.
  EXPECT_EQ(-1, StockRowOf(nc, 2, ""));
}

}  // namespace

// Amounts are parsed to whole cents, with -1 as the refusal. "1.5" gives 150 and "1.05" gives 105,
// while "0.234" is refused rather than rounded. Empty text counts as 0 but a lone "." doesn't.
// Signs, blanks, separators, exponents and full-width digits are refused, and the largest accepted
// amount here has 13 digits before the point.
TEST(AccountServiceCore, TypedMoneyIsTakenWholeOrRefused) {
  const struct {
    const char* text;
    long long cents;
  } cases[] = {{"", 0},           {"0", 0},          {"1", 100},        {"1.5", 150},     {"1.05", 105},
               {"12.", 1200},     {".5", 50},        {"0.01", 1},       {"0.234", -1},    {"0.23456", -1},
               {"1,000", -1},     {"-1", -1},        {"+1", -1},        {" 1", -1},       {"1 ", -1},
               {".", -1},         {"1.2.3", -1},     {"1e3", -1},       {"abc", -1},      {"１", -1},
               {"9999999999999.99", 999999999999999LL},                 {"10000000000000", -1}};
  for (const auto& c : cases) EXPECT_EQ(c.cents, krservice::MoneyCents(c.text)) << c.text;
  EXPECT_DOUBLE_EQ(1.05, krservice::MoneyOfCents(105));
}
