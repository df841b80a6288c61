// The stock cancellable-order window's rows and log texts, byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrCancelBoardCore.h"

using namespace krcancel;

namespace {

// A login block whose bytes are their offsets' low bytes, with the account text at 24.
std::vector<char> Login() {
  std::vector<char> b(kLoginBlockSize);
  // The values run from 1 to 200 and start again at offset 200, so no byte is zero: a part of the
  // block that was not copied, or was cleared by mistake, shows up in a comparison.
  for (int i = 0; i < kLoginBlockSize; ++i) b[(size_t)i] = (char)(i % 200 + 1);
  // Clears all 16 bytes first, so that the account text ends in zeros and not in the pattern.
  std::memset(b.data() + 24, 0, 16);
  std::strcpy(b.data() + 24, "10000001");
  return b;
}

// Only the market, holder account and seat vary between rows; the account texts are the same in
// each, so a test tells which shareholder row was used by its seat.
CKRStockAnsFun0300 Holder(int market, const char* holder, const char* seat) {
  CKRStockAnsFun0300 h;
  std::memset(&h, 0, sizeof h);
  std::strcpy(h.szAccText1, "0001");
  std::strcpy(h.szAccText2, "10000001");
  std::strcpy(h.szAccText3, "10000001");
  h.nMarket = market;
  std::strcpy(h.szHolderAccount, holder);
  std::strcpy(h.szSeat, seat);
  return h;
}

// The kind (1) and the integer (7) differ, as do date and time, so two fields swapped on the way
// into the cancel row are noticed.
CKRStockAnsFun0304 Order(int market, const char* code, const char* number, long long qty, long long price,
                         long long filled) {
  CKRStockAnsFun0304 o;
  std::memset(&o, 0x5A, sizeof o);  // every byte the row does not name set, so a stray copy shows
  o.nMarket = market;
  std::strcpy(o.szHolderAccount, "A10000001");
  std::strcpy(o.szSecCode, code);
  // strcpy writes a single zero after the text and leaves 0x5A behind it, so a copy that runs past
  // the terminator carries those bytes into the cancel row.
  std::strcpy(o.szOrderNo, number);
  std::strcpy(o.szText2, "D-7");
  o.nKind = 1;
  o.nInteger = 7;
  o.nDate = 20261214;
  o.nTime = 93015;
  o.llOrderQty = qty;
  o.llOrderPrice = price;
  o.llFilledQty = filled;
  return o;
}

// Lays the rows end to end as the core functions read them, which step through a plain byte buffer
// by the fixed row size.
template <class T>
std::vector<char> Bytes(const std::vector<T>& v) {
  std::vector<char> b(v.size() * sizeof(T));
  // An empty vector may have a null data pointer, which memcpy must not be given.
  if (!v.empty()) std::memcpy(b.data(), v.data(), b.size());
  return b;
}

TEST(CancelBoardCore, QueryRowIsTheLoginBlockWithModeAndDirection) {
  const std::vector<char> login = Login();
  const CKRStockReqFun0303 row = QueryRow(login.data());
  const char* p = reinterpret_cast<const char*>(&row);
  EXPECT_EQ(0, std::memcmp(p, login.data(), kLoginBlockSize));
  int32_t at220;
  std::memcpy(&at220, p + 220, 4);
  EXPECT_EQ(0, at220);
  EXPECT_EQ('0', p[292]);
  // With the login block, the four bytes at 220 and the '0' at 292 checked above, this loop
  // accounts for the rest of the 337 bytes.
  for (int i = 224; i < 337; ++i) {
    if (i != 292) EXPECT_EQ(0, p[i]) << i;
  }
}

TEST(CancelBoardCore, CancelRowByteByByte) {
  const std::vector<char> login = Login();
  // The order is on market 2, so the second row has to be chosen and its seat "10002-seat" appear.
  // Its holder account "010000001" differs from the order's "A10000001", which shows that the
  // account is taken from the order.
  const std::vector<CKRStockAnsFun0300> holders = {Holder(1, "A10000001", "10001-seat"),
                                                   Holder(2, "010000001", "10002-seat")};
  const std::vector<char> h = Bytes(holders);
  const std::vector<CKRStockAnsFun0304> orders = {Order(2, "000001", "100007", 500, 118500, 200)};
  const std::vector<char> o = Bytes(orders);
  std::vector<CKRStockReqFun0201> rows;
  std::vector<int> missing;
  ASSERT_TRUE(CancelRows(o.data(), 1, login.data(), h.data(), 2, &rows, &missing));
  ASSERT_EQ(1u, rows.size());
  EXPECT_TRUE(missing.empty());

  // The expected row, written out field by field from the offsets.
  char want[kCancelRowSize] = {};
  std::memcpy(want, login.data(), kLoginBlockSize);
  // The two shareholder texts replace the first 24 login bytes, zero padding included; without
  // this the login pattern would remain behind "0001" and the comparison would fail.
  std::memset(want, 0, 24);
  std::strcpy(want + 0, "0001");          // shareholder text at 0 (8)
  std::strcpy(want + 8, "10000001");      // shareholder text at 8 (16)
  int32_t market = 2;
  std::memcpy(want + 220, &market, 4);
  std::strcpy(want + 224, "A10000001");   // the order's holder account
  std::strcpy(want + 240, "10002-seat");  // the shareholder row's seat of market 2
  std::strcpy(want + 272, "000001");
  std::strcpy(want + 296, "100007");
  std::strcpy(want + 320, "D-7");
  std::strcpy(want + 344, "10000001");    // the login's account text
  int32_t kind = 1, priceType = 7, date = 20261214, time = 93015;
  std::memcpy(want + 368, &kind, 4);
  std::memcpy(want + 372, &priceType, 4);
  std::memcpy(want + 376, &date, 4);
  std::memcpy(want + 380, &time, 4);
  long long qty = 500, price = 118500, filled = 200;
  std::memcpy(want + 384, &qty, 8);
  std::memcpy(want + 392, &price, 8);  // as it stands, in 1/10000 yuan
  std::memcpy(want + 400, &filled, 8);
  const char* got = reinterpret_cast<const char*>(&rows[0]);
  // Compared one byte at a time so that a failure names its offset. Bytes not set in want must be
  // zero, which also catches any 0x5A brought over from the order.
  for (int i = 0; i < kCancelRowSize; ++i) EXPECT_EQ(want[i], got[i]) << "byte " << i;
}

TEST(CancelBoardCore, ShareholderByMarketAndTheOrdersLeftOut) {
  const std::vector<char> login = Login();
  const std::vector<char> h = Bytes(std::vector<CKRStockAnsFun0300>{Holder(1, "A1", "S1")});
  // Markets 1, 2 and 1 against a single shareholder row for market 1: the order in the middle is
  // left out, and the one after it must still get its row.
  const std::vector<char> o = Bytes(std::vector<CKRStockAnsFun0304>{
      Order(1, "600000", "1", 100, 90000, 0), Order(2, "000001", "2", 100, 110000, 0),
      Order(1, "510050", "3", 100, 25000, 0)});
  struct Case {
    const char* login;
    const char* holders;
    int holderCount;
    bool ok;
    std::vector<std::string> numbers;
    std::vector<int> missing;
  } cases[] = {
      {login.data(), h.data(), 1, true, {"1", "3"}, {2}},  // market 2 has no shareholder row
      {nullptr, h.data(), 1, false, {}, {}},               // no login rows
      {login.data(), nullptr, 0, false, {}, {}},           // no shareholder rows
      {login.data(), h.data(), 0, false, {}, {}},
  };
  for (const Case& c : cases) {
    // Starts with five rows so that the failing cases prove the list is emptied, not merely left
    // untouched.
    std::vector<CKRStockReqFun0201> rows(5);
    std::vector<int> missing;
    EXPECT_EQ(c.ok, CancelRows(o.data(), 3, c.login, c.holders, c.holderCount, &rows, &missing));
    std::vector<std::string> numbers;
    for (const auto& r : rows) numbers.push_back(r.szOrderNo);
    EXPECT_EQ(c.numbers, numbers);
    EXPECT_EQ(c.missing, missing);
  }
  // The same orders with a null missing list, which is allowed; both rows made must carry the seat
  // of market 1.
  for (const CKRStockReqFun0201& r :
       [&] {
         std::vector<CKRStockReqFun0201> rows;
         CancelRows(o.data(), 3, login.data(), h.data(), 1, &rows, nullptr);
         return rows;
       }())
    EXPECT_STREQ("S1", r.szSeat);
}

TEST(CancelBoardCore, LongTextsStayTerminatedInsideTheirFields) {
  std::vector<char> login = Login();
  std::memset(login.data() + 24, 'N', 16);  // an account text without its zero
  CKRStockAnsFun0300 holder = Holder(1, "A1", "S");
  // Neither this text nor the seat has a terminator now, so the copy has to stop at the field's
  // own size.
  std::memset(holder.szAccText1, 'X', sizeof holder.szAccText1);
  std::memset(holder.szSeat, 'S', sizeof holder.szSeat);
  CKRStockAnsFun0304 order = Order(1, "600000", "1", 1, 1, 0);
  std::memset(order.szSecCode, 'C', sizeof order.szSecCode);
  std::vector<CKRStockReqFun0201> rows;
  ASSERT_TRUE(CancelRows(reinterpret_cast<const char*>(&order), 1, login.data(),
                         reinterpret_cast<const char*>(&holder), 1, &rows, nullptr));
  const CKRStockReqFun0201& r = rows[0];
  // All 16 characters fit, as the target field is 24 bytes wide. The login byte after them is 41,
  // not zero, so a read not limited to 16 would make the text longer.
  EXPECT_EQ(std::string(16, 'N'), std::string(r.szBatchNo));
  // The field at the start of Common is 8 bytes, leaving room for 7 characters and the zero; the
  // next text begins right behind it at byte 8.
  EXPECT_EQ(std::string(7, 'X'), std::string(r.Common, strnlen(r.Common, 8)));
  // The seat field is 32 bytes and the code field 24, each giving up its last byte to the
  // terminator.
  EXPECT_EQ(std::string(31, 'S'), std::string(r.szSeat));
  EXPECT_EQ(std::string(23, 'C'), std::string(r.szSecCode));
}

// The row showing a clicked order in a list built again since the click: by market and order number.
TEST(CancelBoardCore, TheClickedOrderIsFoundByMarketAndNumberInTheRowsOfNow) {
  // Number 100007 stands on both markets, at index 1 for market 2 and index 2 for market 1, so a
  // search by number alone would return the wrong order for one of them.
  const std::vector<CKRStockAnsFun0304> now = {Order(1, "600000", "100012", 300, 93000, 0),
                                               Order(2, "000001", "100007", 500, 118500, 0),
                                               Order(1, "600000", "100007", 100, 93100, 0)};
  const std::vector<char> rows = Bytes(now);
  // Begins with the listed number 100007, so comparing only the listed number's length would
  // wrongly find it.
  CKRStockAnsFun0304 longer = Order(1, "600000", "1000071", 100, 93100, 0);
  CKRStockAnsFun0304 unnumbered = Order(1, "600000", "", 100, 93100, 0);
  // The order's other fields may have changed since the click (a part filled): they are not compared.
  CKRStockAnsFun0304 filledSince = Order(2, "000001", "100007", 500, 118500, 200);
  CKRStockAnsFun0304 full = Order(1, "600000", "", 1, 1, 0);
  // With no zero in the field the length is the field's full size, and the comparison must not
  // look for an end beyond it.
  std::memset(full.szOrderNo, '9', sizeof full.szOrderNo);  // a number filling its field, unterminated
  const struct {
    const char* name;
    CKRStockAnsFun0304 clicked;
    int n;
    int want;
  } cases[] = {
      {"the same number on the other market", Order(1, "600000", "100007", 100, 93100, 0), 3, 2},
      {"first row", Order(1, "600000", "100012", 300, 93000, 0), 3, 0},
      {"fields changed since", filledSince, 3, 1},
      {"gone from the list", Order(1, "600000", "100099", 100, 93100, 0), 3, -1},
      {"a longer number", longer, 3, -1},
      {"no number", unnumbered, 3, -1},
      {"a full-width number", full, 3, -1},
      {"no rows", Order(1, "600000", "100012", 300, 93000, 0), 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.want, FindOrderRow(rows.data(), c.n, reinterpret_cast<const char*>(&c.clicked))) << c.name;
  // A null list or a null order gives -1 even though the count says 3.
  EXPECT_EQ(-1, FindOrderRow(nullptr, 3, reinterpret_cast<const char*>(&now[0])));
  EXPECT_EQ(-1, FindOrderRow(rows.data(), 3, nullptr));
}

TEST(CancelBoardCore, LogTexts) {
  CKRStockReqFun0201 row;
  std::memset(&row, 0, sizeof row);
  std::strcpy(row.szOrderNo, "100007");
  std::strcpy(row.szSecCode, "600000");
  // The quantity logged is what is still open, 500 - 200 = 300, and the price 91230 in 1/10000
  // yuan reads 9.123.
  row.llQuantity = 500;
  row.llFilledQuantity = 200;
  row.llPrice = 91230;
  EXPECT_EQ("股票撤单:  合同号: 100007 代码: 600000 撤单数量: 300  委托价格: 9.123", CancelSentLine(row));

  // Result 0 alone decides that a row was accepted, whatever its error text says. For a refused
  // row a new number also changes the punctuation before the error text, and an empty error text
  // still leaves the closing space.
  struct Case {
    int result;
    const char* error;
    const char* number;
    const char* fresh;
    const char* line;
  } cases[] = {
      {0, "", "100007", "200001", "合同号:100007 新合同号:200001 股票撤单指令已发送"},
      {0, "", "100007", "", "合同号:100007 股票撤单指令已发送"},
      {0, "撤单成功", "100007", "", "合同号:100007 股票撤单指令已发送"},  // the text of an accepted row
      {-9003, "订单已成交", "100007", "", "股票撤单失败,合同号:100007,订单已成交 "},
      {-9003, "订单已成交", "100007", "200001", "股票撤单失败,合同号:100007,新合同号:200001,:订单已成交 "},
      {-1, "", "100007", "", "股票撤单失败,合同号:100007, "},
  };
  std::vector<CKRStockAnsFun0201> answers;
  std::vector<std::string> want;
  for (const Case& c : cases) {
    CKRStockAnsFun0201 a;
    std::memset(&a, 0, sizeof a);
    a.nResult = c.result;
    std::strcpy(a.szErrText, c.error);
    std::strcpy(a.szText1, c.number);
    std::strcpy(a.szText2, c.fresh);
    answers.push_back(a);
    want.push_back(c.line);
  }
  // The answers go in together and the whole lists are compared, so the lines must come one per
  // row and in the order of the rows.
  EXPECT_EQ(want, CancelAnswerLines(answers.data(), (int)answers.size()));
  // Null rows yield no lines, whatever the count.
  EXPECT_TRUE(CancelAnswerLines(nullptr, 3).empty());
  EXPECT_EQ("函数名:CancelBoard::AllCancelEntrust 代码行号:42 错误日志:委托撤单数据准备失败",
            ErrorLine("CancelBoard::AllCancelEntrust", 42, "委托撤单数据准备失败"));
}

}  // namespace
