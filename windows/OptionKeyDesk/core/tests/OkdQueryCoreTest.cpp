// The query panes' rules as tables: coded cells, the price of a chase re-order and of a close, cancel rows and
// their batches, the chase passes (indexed and scanned alike) and the log lines; with the figures of a chase
// tick and of cancel-all builds printed beside plain passes over the same rows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "KrOkdQueryCore.h"

namespace {

using namespace okdq;

// Clears the full byte image, padding included, which plain member assignment would not promise. T
// must be trivially copyable, as the wire records here are. Fields a test leaves unset therefore
// read as zero or as empty text.
template <class T>
T Zero() {
  T v;
  std::memset(&v, 0, sizeof v);
  return v;
}
// strncpy fills the rest of the field with zeros, so a shorter text leaves nothing of an earlier
// one behind. A text of n or more characters ends up without a terminator, so such a field has to
// be read by its width, as krquery::FieldText is called here.
void Put(char* field, size_t n, const char* text) { std::strncpy(field, text, n); }

// Builds an order row of market 12 with price, dates, holder and seat left at zero. The cancel
// tests use the result as a CKROptionAnsFun0304 as well, so both record types have to stay
// interchangeable here.
CKROptionAnsFun0303 Order(const char* no, const char* code, int kind, char oc, char covered, char status,
                          long long qty, long long filled, long long cancelled) {
  CKROptionAnsFun0303 o = Zero<CKROptionAnsFun0303>();
  Put(o.szOrderNo, sizeof o.szOrderNo, no);
  Put(o.szContractCode, sizeof o.szContractCode, code);
  o.nMarket = 12;
  o.nTradeType = kind;
  o.cOpenClose = oc;
  o.cCovered = covered;
  o.cOrderStatus = status;
  o.llOrderQty = qty;
  o.llFilledQty = filled;
  o.llCancelledQty = cancelled;
  return o;
}
// Builds a fill row of market 12, uncovered. In the chase tests it is status '1' that makes a fill
// a cancel confirmation, and its cancelled quantity becomes the quantity of the re-order; a row
// with status '0' serves no entry.
CKROptionAnsFun0306 Fill(const char* no, const char* code, int kind, char oc, char status, long long cancelled) {
  CKROptionAnsFun0306 f = Zero<CKROptionAnsFun0306>();
  Put(f.szOrderNo, sizeof f.szOrderNo, no);
  Put(f.szContractCode, sizeof f.szContractCode, code);
  f.nMarket = 12;
  f.nTradeType = kind;
  f.cOpenClose = oc;
  f.cCovered = '0';
  f.cFillStatus = status;
  f.llCancelledQty = cancelled;
  return f;
}

// Writes one value and its neighbouring flags into a blank record per table row and compares what
// CodedCell makes of them. A null text means the function must return false, which differs from an
// empty text: an unknown status letter such as 'z' is still written, as "".
TEST(OkdQueryCore, CodedCellsGiveTheTextAndColourOfEveryCode) {
  // Colours are in the Windows COLORREF order 0x00BBGGRR, so 0x0000FF is red. The value none is
  // only this table's mark for a cell that must stay uncoloured.
  const uint32_t red = 0x0000FF, green = 0x008000, none = 0xFFFFFFFF;
  struct Row {
    int kind, code;
    int offset;
    int32_t value;  // written at offset (1 byte for the character codes)
    char oc, covered;
    int32_t priceType;
    const char* text;  // null: nothing written
    uint32_t colour;
  };
  // For trade kinds 1 and 2 the wording hangs on the two flag characters. With kind 1, '0' gives
  // 买开, '1' gives 买平, '1' with covered '1' gives 备平, and an unlisted flag such as '9' falls back
  // to the plain 买入. Kinds 31 to 34 ignore the flags and carry no colour.
  const Row rows[] = {
      {2, 31202, 357, '0', 0, 0, 0, "普通成交", none},    {2, 31202, 357, '1', 0, 0, 0, "撤单成交", none},
      {2, 31202, 357, '2', 0, 0, 0, "废单成交", none},    {2, 31202, 357, '7', 0, 0, 0, "", none},
      {3, 31203, 333, '0', 0, 0, 0, "未报", none},        {3, 31203, 333, '3', 0, 0, 0, "已报待撤", none},
      {3, 31203, 333, '4', 0, 0, 0, "部成待撤", none},    {3, 31203, 333, '5', 0, 0, 0, "部撤", none},
      {3, 31203, 333, '6', 0, 0, 0, "已撤", none},        {3, 31203, 333, '8', 0, 0, 0, "已成", none},
      {3, 31203, 333, 'a', 0, 0, 0, "待报", none},        {3, 31203, 333, 'b', 0, 0, 0, "场内拒绝", none},
      {3, 31203, 333, 'z', 0, 0, 0, "", none},            {4, 31208, 10, '0', 0, 0, 0, "权利仓", none},
      {4, 31208, 10, '1', 0, 0, 0, "义务仓", none},       {4, 31208, 10, '2', 0, 0, 0, "备兑仓", none},
      {4, 31209, 10, '0', 0, 0, 0, "买", red},            {4, 31209, 10, '1', 0, 0, 0, "      卖", green},
      {4, 31209, 10, '2', 0, 0, 0, "      卖", green},    {4, 31209, 10, '9', 0, 0, 0, "", none},
      {1, 31214, 334, 1, '0', '0', 0, "买开", red},       {1, 31214, 334, 1, '1', '0', 0, "买平", red},
      {1, 31214, 334, 1, '1', '1', 0, "备平", red},       {1, 31214, 334, 1, '9', '0', 0, "买入", red},
      {1, 31214, 334, 2, '0', '0', 0, "      卖开", green}, {1, 31214, 334, 2, '0', '1', 0, "      备开", green},
      {3, 31213, 334, 2, '1', '0', 0, "      卖平", green}, {3, 31213, 334, 2, '7', '0', 0, "      卖出", green},
      {3, 31213, 334, 31, '0', '0', 0, "行权", none},     {3, 31213, 334, 32, '0', '0', 0, "行权", none},
      {3, 31213, 334, 33, '0', '0', 0, "锁定", none},     {3, 31213, 334, 34, '0', '0', 0, "解锁", none},
      {3, 31213, 334, 7, '0', '0', 0, nullptr, none},     {1, 31216, 360, 12345, 0, 0, 1, "1.2345", none},
      {1, 31216, 360, 12345, 0, 0, 4, "市价FAK", none},   {3, 31216, 360, 12345, 0, 0, 6, "市价FOK", none},
      {3, 31216, 360, 12345, 0, 0, 8, "市价GFD", none},   {2, 31216, 360, 12345, 0, 0, 6, nullptr, none},
      {4, 31216, 360, 12345, 0, 0, 1, nullptr, none},     {1, 31005, 92, 1, 0, 0, 0, nullptr, none},
  };
  for (const Row& r : rows) {
    std::vector<char> rec(464, 0);
    // Codes from 31212 up hold a four-byte integer, the lower ones a single character. Copying one
    // byte of the int32 takes its low byte, which relies on a little-endian machine.
    const bool wide = r.code >= 31212;
    std::memcpy(rec.data() + r.offset, &r.value, wide ? 4 : 1);
    const int flags = r.code == 31212 ? 362 : 338;
    // The open/close flag and the covered flag are adjacent bytes, and the price type follows at
    // 340. With the offsets in the table none of these writes touches the value already stored.
    rec[flags] = r.oc;
    rec[flags + 1] = r.covered;
    std::memcpy(rec.data() + 340, &r.priceType, 4);
    krquery::Cell cell;
    // The price cell is read as eight bytes although only four were written. The zeroed record
    // supplies the upper half, so 12345 stays 12345 and shows as 1.2345 with price type 1; types
    // 4, 6 and 8 show the market wording instead.
    const int length = r.code == 31216 ? 8 : wide ? 4 : 1;
    const bool wrote = CodedCell(r.kind, r.code, rec.data(), 464, r.offset, length, cell);
    SCOPED_TRACE(std::to_string(r.code) + " " + std::to_string(r.value));
    ASSERT_EQ(r.text != nullptr, wrote);
    // A refused cell has no text or colour to compare, so the row ends here.
    if (!wrote) continue;
    EXPECT_EQ(r.text, cell.text);
    EXPECT_EQ(r.colour != none, cell.coloured);
    if (cell.coloured) {
      EXPECT_EQ(r.colour, cell.colour);
    }
  }
  // A fill row's flags sit at 362: the same kind reads another flag there.
  std::vector<char> fill(424, 0);
  // The integer fills bytes 358 to 361, directly before the two flags. Bytes 338 and 339 stay zero
  // in this record, so reading the order row's flag position would not produce 备平.
  const int32_t buy = 1;
  std::memcpy(fill.data() + 358, &buy, 4);
  fill[362] = '1';
  fill[363] = '1';
  krquery::Cell cell;
  ASSERT_TRUE(CodedCell(2, 31212, fill.data(), 424, 358, 4, cell));
  EXPECT_EQ("备平", cell.text);
  EXPECT_EQ(6u, MenuOfKind(1).size());
  EXPECT_EQ(32506u, MenuOfKind(2)[1].id);
  EXPECT_EQ(1u, MenuOfKind(0).size());
  // The results are Windows virtual-key codes: 18 Alt, 16 Shift, 17 Ctrl. When several are held
  // the earlier argument wins, so one code comes back and not a combination.
  EXPECT_EQ(18, KeyModifier(true, true, true));
  EXPECT_EQ(16, KeyModifier(false, true, true));
  EXPECT_EQ(17, KeyModifier(false, false, true));
  EXPECT_EQ(0, KeyModifier(false, false, false));
}

// Asks go to the side 2 array and bids to side 1, best level first. Levels not passed stay zero,
// which is how a missing quote looks to the price rules. The vectors must not be longer than the
// record's arrays; the tests pass five levels at most.
KRMD_struOptionSnapshot Snap(const char* code, const char* trade, std::vector<uint32_t> asks, std::vector<uint32_t> bids,
                             uint32_t last, uint32_t close, uint32_t high, uint32_t low) {
  KRMD_struOptionSnapshot s = Zero<KRMD_struOptionSnapshot>();
  Put(s.szCode, sizeof s.szCode, code);
  Put(s.szTradeCode, sizeof s.szTradeCode, trade);
  for (size_t i = 0; i < asks.size(); ++i) s.arrnSide2Price[i] = asks[i];
  for (size_t i = 0; i < bids.size(); ++i) s.arrnSide1Price[i] = bids[i];
  s.nLastPrice = last;
  s.nRefPrice = close;
  s.nHighPrice = high;
  s.nLowPrice = low;
  return s;
}
// A limit of zero stands for no limit. The reference price here is a separate field from the
// snapshot's nRefPrice, and the tests below give the two different values to tell which one was
// used.
KRMD_struOptionBasicInfo Basic(const char* code, uint32_t up, uint32_t down, uint32_t ref) {
  KRMD_struOptionBasicInfo b = Zero<KRMD_struOptionBasicInfo>();
  Put(b.szOptionCode, sizeof b.szOptionCode, code);
  b.nHighLimitPrice = up;
  b.nLowLimitPrice = down;
  b.nChartRefPrice = ref;
  return b;
}

// Choices 0 to 4 are ask levels, 10 to 14 bid levels, 1000 the upper limit, 1001 the lower limit
// and 1002 the last price. Numbers outside these groups, such as 5, 15 or 1003, must give 0.
TEST(OkdQueryCore, ChoosePriceOverEveryChoiceWithMissingLevelsAndBounds) {
  const KRMD_struOptionBasicInfo basics[] = {Basic("10000001", 9000, 100, 4000)};
  const auto full = Snap("10000001", "510050C", {1010, 1020, 1030, 1040, 1050}, {990, 980, 970, 960, 950}, 1000,
                         995, 5000, 500);
  // Levels 4 and 5 on the ask side and 2 to 5 on the bid side are missing. A deeper choice falls
  // back to the deepest quoted level: choice 4 gives 1030 and choice 12 gives 990.
  const auto three = Snap("10000001", "510050C", {1010, 1020, 1030}, {990}, 1000, 995, 5000, 500);
  // With no quotes and no last price, level choices and the last-price choice both end at the
  // snapshot's reference price, 995.
  const auto empty = Snap("10000001", "510050C", {}, {}, 0, 995, 5000, 500);
  const auto bare = Snap("10000001", "510050C", {}, {}, 0, 0, 5000, 0);
  // The only ask, 6000, is above the snapshot's high of 5000 though below the limit of 9000. The
  // expected result is the upper limit, 9000, not the quote and not the high.
  const auto high = Snap("10000001", "510050C", {6000}, {}, 1000, 995, 5000, 500);
  // The mirror case: a bid of 300 under the snapshot's low of 500 gives the lower limit, 100.
  const auto low = Snap("10000001", "510050C", {}, {300}, 1000, 995, 5000, 500);
  // No basic record carries this code, so even the limit choice finds nothing and gives 0.
  const auto other = Snap("10000099", "510050C", {}, {}, 0, 0, 5000, 0);
  struct Row {
    const KRMD_struOptionSnapshot* s;
    int choice;
    int64_t price;
  };
  const Row rows[] = {
      {&full, 0, 1010},   {&full, 1, 1020},    {&full, 4, 1050},   {&full, 10, 990},   {&full, 14, 950},
      {&full, 1002, 1000}, {&full, 1000, 9000}, {&full, 1001, 100}, {&three, 4, 1030},  {&three, 3, 1030},
      {&three, 12, 990},   {&empty, 2, 995},    {&empty, 12, 995},  {&empty, 1002, 995}, {&bare, 1000, 9000},
      {&full, -1, 0},      {&full, 5, 0},       {&full, 15, 0},     {&full, 1003, 0},   {&bare, 1002, 0},
      {&high, 0, 9000},    {&low, 10, 100},     {&other, 1000, 0},  {&other, 0, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(r.price, ChoosePrice(r.choice, *r.s, basics, 1)) << "choice " << r.choice << " " << r.s->nLastPrice;
  // 1000 without a limit takes the last price, then the reference price.
  const KRMD_struOptionBasicInfo noLimit[] = {Basic("10000001", 0, 0, 4000)};
  // The missing upper limit gives way to the last price, 1000, ahead of either reference price.
  EXPECT_EQ(1000, ChoosePrice(1000, full, noLimit, 1));
  // This snapshot has neither a last price nor a reference price of its own, so 4000 can only come
  // from the basic record.
  EXPECT_EQ(4000, ChoosePrice(1001, Snap("10000001", "x", {}, {}, 0, 0, 5000, 0), noLimit, 1));
  EXPECT_EQ(9000, LimitPrice(basics, 1, full, 0));
  // Selector 2 reads the reference price of the basic record, where selector 0 reads the upper
  // limit. A null table with count 0 is accepted and gives 0.
  EXPECT_EQ(4000, LimitPrice(basics, 1, full, 2));
  EXPECT_EQ(0, LimitPrice(nullptr, 0, full, 0));
}

// Prices are integers in ten-thousandths. The trade code sets the decimals, and one unit is one
// step of the last decimal: ask 1234 plus 2 units is 1236, shown as 0.1236, while on the
// three-decimal code ask 1230 plus 2 units is 1250, shown as 0.125.
TEST(OkdQueryCore, ClosePriceOverChoicesOffsetsAndTradeCodes) {
  const KRMD_struOptionBasicInfo b = Basic("10000001", 9000, 100, 4000);
  const auto etf = Snap("10000001", "510050C2512M03000", {1234, 1300}, {1200, 1100}, 1250, 1240, 0, 0);
  const auto sz = Snap("90000001", "159325P1416I68681", {1234}, {}, 0, 1240, 0, 0);
  const auto stock = Snap("10000002", "600000C2512M01000", {1230}, {1200}, 1250, 1240, 0, 0);
  struct Row {
    const KRMD_struOptionSnapshot* s;
    const KRMD_struOptionBasicInfo* basic;
    int choice, units;
    const char* text;
    int decimals;
  };
  // Unlike ChoosePrice, a missing level goes straight to a reference price. The snapshot 90000001
  // has no last price, so choice 1002 takes 1240 and 10 units make 0.1250. Where no price is found
  // at all the offset is not applied: 5 units on nothing still show 0.0000.
  const Row rows[] = {
      {&etf, &b, 0, 2, "0.1236", 4},     // 卖1 and two units up at four decimals
      {&etf, &b, 2, 0, "0.4000", 4},     // 卖3 with two asks quoted: the reference price, not ask 2
      {&etf, &b, 1, -1, "0.1299", 4},    {&etf, &b, 11, 0, "0.1100", 4},  {&etf, &b, 1000, 0, "0.9000", 4},
      {&etf, &b, 1001, 20, "0.0120", 4}, {&etf, &b, 1002, 0, "0.1250", 4}, {&etf, &b, 77, 0, "0.4000", 4},
      {&sz, &b, 1002, 10, "0.1250", 4},  {&sz, nullptr, 4, 5, "0.0000", 4},
      {&stock, &b, 0, 2, "0.125", 3},    {&stock, &b, 10, -5, "0.115", 3}, {&stock, nullptr, 77, 3, "0.000", 3},
  };
  for (const Row& r : rows) {
    // Both outputs start at values no row expects, so an output the function leaves unwritten
    // shows up as a failure.
    int64_t price = -1;
    int decimals = 0;
    ClosePrice(r.choice, r.units, *r.s, r.basic, price, decimals);
    EXPECT_EQ(r.decimals, decimals) << r.choice;
    EXPECT_EQ(r.text, PriceText(price, decimals)) << r.s->szTradeCode << " choice " << r.choice << " units " << r.units;
  }
}

// Lays out one 119-byte account record by hand: a letter pattern in bytes 0 to 39, the market at
// 40, the holder at 44 for 16 bytes and the text at 84 for 32 bytes. Records are placed end to
// end, so the length must stay 119 or the second one is read from the wrong place.
std::vector<char> Account(int market, const char* holder, const char* text) {
  std::vector<char> a(119, 0);
  for (int i = 0; i < 40; ++i) a[i] = (char)('A' + i % 26);
  std::memcpy(a.data() + 40, &market, 4);
  std::strncpy(a.data() + 44, holder, 16);
  std::strncpy(a.data() + 84, text, 32);
  return a;
}

// Checks where the parts of a cancel row come from. The first 220 bytes start as the login block,
// the account record of the order's market replaces the first 40 and supplies the seat text, and
// the remaining fields, holder included, come from the order.
TEST(OkdQueryCore, CancelRowBytesWithAndWithoutAnAccountOfTheMarket) {
  std::vector<char> login(220, 'L');
  std::vector<char> accounts = Account(11, "SZHOLDER", "SZTEXT");
  const std::vector<char> sh = Account(12, "SHHOLDER", "SHTEXT");
  // The record of market 11 comes first, so the right one is found only by comparing markets, not
  // by taking the first.
  accounts.insert(accounts.end(), sh.begin(), sh.end());
  CKROptionAnsFun0304 o = Order("N0001", "10000009", 2, '1', '1', '2', 7, 3, 0);
  Put(o.szHolderAccount, sizeof o.szHolderAccount, "ROWHOLDER");
  Put(o.szSeat, sizeof o.szSeat, "ROWSEAT");
  Put(o.szDeclareNo, sizeof o.szDeclareNo, "D284");
  Put(o.szBatchNo, sizeof o.szBatchNo, "B308");
  o.nPriceType = 1;
  o.nOrderDate = 20261214;
  o.nOrderTime = 93001;
  o.llOrderPrice = 1234;
  CKROptionReqFun0201 row;
  MakeCancelRow(o, login.data(), accounts.data(), 2, row);
  const char* r = reinterpret_cast<const char*>(&row);
  EXPECT_EQ(0, std::memcmp(r, sh.data(), 40)) << "bytes 0-39 of the account record of market 12";
  // The other 180 bytes of the 220-byte block must still be the login's, which shows that the
  // account copy ends at byte 40.
  EXPECT_EQ(std::string(40 * 0 + 180, 'L'), std::string(r + 40, 180));
  EXPECT_EQ(12, +(row.nMarket));
  EXPECT_EQ("ROWHOLDER", krquery::FieldText(row.szHolderAccount, 16));
  EXPECT_EQ("SHTEXT", krquery::FieldText(row.szSeat, 32));
  EXPECT_EQ("10000009", krquery::FieldText(row.szContractCode, 16));
  EXPECT_EQ("N0001", krquery::FieldText(row.szOrderNo, 24));
  EXPECT_EQ("D284", krquery::FieldText(row.szDeclareNo, 24));
  EXPECT_EQ("B308", krquery::FieldText(row.szBatchNo, 24));
  EXPECT_EQ(2, +(row.nTradeType));
  EXPECT_EQ('1', +(row.cOpenClose));
  EXPECT_EQ('1', +(row.cCovered));
  EXPECT_EQ(1, +(row.nPriceType));
  EXPECT_EQ(20261214, +(row.nOrderDate));
  EXPECT_EQ(93001, +(row.nOrderTime));
  EXPECT_EQ(7, +(row.llQuantity));
  EXPECT_EQ(1234, +(row.llPrice));
  EXPECT_EQ(3, +(row.llFilledQuantity));
  // The line gives the quantity still open, 7 ordered less 3 filled, so 4, although the row itself
  // carries 7 and 3 separately.
  EXPECT_EQ("撤单:  合同号: N0001 合约编码: 10000009 撤单数量: 4张  委托价格: 0.1234元", CancelLine(row));

  // An empty account text takes the order's; no account of the market keeps the login block.
  std::vector<char> blank = Account(12, "SHHOLDER", "");
  MakeCancelRow(o, login.data(), blank.data(), 1, row);
  EXPECT_EQ("ROWSEAT", krquery::FieldText(row.szSeat, 32));
  MakeCancelRow(o, login.data(), accounts.data(), 1, row);  // only the market 11 record
  // With no account of market 12 in reach nothing replaces the login bytes, yet the order's own
  // fields are still filled in.
  EXPECT_EQ(std::string(220, 'L'), std::string(reinterpret_cast<const char*>(&row), 220));
  EXPECT_EQ(12, +(row.nMarket));
  EXPECT_EQ("N0001", krquery::FieldText(row.szOrderNo, 24));
}

// Checks the cut into batches: 10001 rows at 10000 give 10000 and 1, 5 rows at 2 give 2, 2 and 1,
// and no rows give no call of the sender. The return value counts the rows that were sent.
TEST(OkdQueryCore, CancelAllBatchesAtTenThousandInAscendingOrder) {
  struct Case {
    int rows, batch;
    std::vector<int> sizes;
  };
  const Case cases[] = {{10001, 10000, {10000, 1}}, {10000, 10000, {10000}}, {5, 2, {2, 2, 1}}, {0, 10000, {}}};
  for (const Case& c : cases) {
    std::vector<CKROptionAnsFun0304> rows;
    std::set<std::string> numbers;
    // Rows are laid down from the highest number to the lowest, so the ascending order seen by the
    // sender must come from the ordered set of numbers and not from the row order. Zero padding to
    // six digits makes text order equal number order.
    for (int i = c.rows - 1; i >= 0; --i) {
      char no[24];
      std::snprintf(no, sizeof no, "N%06d", i);
      rows.push_back(Order(no, "10000009", 1, '0', '0', '2', 1, 0, 0));
      numbers.insert(no);
    }
    std::vector<int> sizes;
    std::string lastNo;
    bool ascending = true;
    const int sent = BuildCancelAll(rows.data(), (int)rows.size(), numbers, nullptr, nullptr, 0, c.batch,
                                    [&](const CKROptionReqFun0201* r, int n) {
                                      sizes.push_back(n);
                                      for (int i = 0; i < n; ++i) {
                                        const std::string no = krquery::FieldText(r[i].szOrderNo, 24);
                                        ascending &= no > lastNo;
                                        lastNo = no;
                                      }
                                      // Returning true lets the build go on to the next batch.
                                      return true;
                                    });
    EXPECT_EQ(c.sizes, sizes) << c.rows;
    EXPECT_EQ(c.rows, sent);
    EXPECT_TRUE(ascending);
  }
  // A number no row carries adds nothing; a duplicate row number gives its first row once; a refused batch
  // stops the build.
  std::vector<CKROptionAnsFun0304> rows = {Order("B", "c1", 1, '0', '0', '2', 1, 0, 0),
                                           Order("B", "c2", 1, '0', '0', '2', 1, 0, 0),
                                           Order("A", "c3", 1, '0', '0', '2', 1, 0, 0)};
  std::vector<std::string> codes;
  EXPECT_EQ(2, BuildCancelAll(rows.data(), 3, {"A", "B", "Z"}, nullptr, nullptr, 0, 10000,
                              [&](const CKROptionReqFun0201* r, int n) {
                                for (int i = 0; i < n; ++i) codes.push_back(r[i].szContractCode);
                                return true;
                              }));
  // A comes first although its row is the last one, and B yields c1, the earlier of its two rows.
  EXPECT_EQ((std::vector<std::string>{"c3", "c1"}), codes);
  // The sender refuses the first batch of one row, so the second is not attempted and the refused
  // row is not counted.
  EXPECT_EQ(0, BuildCancelAll(rows.data(), 3, {"A", "B"}, nullptr, nullptr, 0, 1,
                              [](const CKROptionReqFun0201*, int) { return false; }));
}

// Both chase forms on the same rows from the same list: identical results.
ChaseResult BothChase(ChaseList& chase, const ChaseRows& rows, int type, const PriceOf& price) {
  // The copy has to be taken before the first run, because RunChase removes the entries it serves
  // and the scan would otherwise start from a shorter list.
  ChaseList copy = chase;
  ChaseResult a = RunChase(chase, rows, type, price);
  ChaseResult b = RunChaseScan(copy, rows, type, price);
  EXPECT_EQ(chase.size(), copy.size());
  EXPECT_EQ(a.unpriced, b.unpriced);
  EXPECT_EQ(a.made.size(), b.made.size());
  // The size checks above do not stop the test, so the loop is bounded by both lists.
  for (size_t i = 0; i < a.made.size() && i < b.made.size(); ++i) {
    EXPECT_EQ(a.made[i].orderNo, b.made[i].orderNo);
    // Compares raw bytes, padding included, so both forms must build the row from the same cleared
    // state and not merely set equal fields.
    EXPECT_EQ(0, std::memcmp(&a.made[i].row, &b.made[i].row, sizeof a.made[i].row));
  }
  // The caller's list has been advanced by the indexed run, so calling again with it is the next
  // tick.
  return a;
}

// Follows one waiting list over several ticks. The callback returns 0 for the code NOQUOTE, which
// the chase takes as having no price yet, and 1500 otherwise.
TEST(OkdQueryCore, ChasePassesFillsFirstCancelledQuantityAndWaitingEntries) {
  const PriceOf price = [](const char* code, int) -> int64_t { return std::strcmp(code, "NOQUOTE") == 0 ? 0 : 1500; };
  // A fill confirmation of A and only a status change of B: the first tick re-orders A alone, the next B.
  std::vector<CKROptionAnsFun0306> fills = {Fill("A", "10000009", 1, '0', '0', 0),
                                            Fill("A", "10000009", 1, '0', '1', 3)};
  std::vector<CKROptionAnsFun0303> orders = {Order("A", "10000009", 1, '0', '0', '5', 5, 2, 3),
                                             Order("B", "10000010", 2, '1', '1', '6', 4, 1, 3)};
  // ChaseRows only points at the vectors' storage and holds the counts separately, so both must be
  // kept in step with the vectors by hand.
  ChaseRows rows{fills.data(), 2, orders.data(), 2};
  ChaseList chase = {{"A", {}}, {"B", {}}, {"C", {}}};
  ChaseResult r = BothChase(chase, rows, 9, price);
  ASSERT_EQ(1u, r.made.size());
  EXPECT_EQ("A", r.made[0].orderNo);
  EXPECT_EQ(3, +(r.made[0].row.llQuantity)) << "the cancelled quantity, not the order's";
  EXPECT_EQ(1500, +(r.made[0].row.llPrice));
  EXPECT_EQ(9, +(r.made[0].row.nPriceType));
  EXPECT_EQ(12, +(r.made[0].row.nMarket));
  EXPECT_EQ('0', +(r.made[0].row.cOpenClose));
  EXPECT_EQ(2u, chase.size());
  // A has left the list, so no fill serves a waiting entry and the order rows are consulted: B has
  // status '6' with 3 cancelled. In the tick before, the served fill had kept that second pass
  // from running.
  r = BothChase(chase, rows, 6, price);
  ASSERT_EQ(1u, r.made.size());
  EXPECT_EQ("B", r.made[0].orderNo);
  EXPECT_EQ(3, +(r.made[0].row.llQuantity));
  EXPECT_EQ(2, +(r.made[0].row.nTradeType));
  EXPECT_EQ('1', +(r.made[0].row.cOpenClose));
  EXPECT_EQ('1', +(r.made[0].row.cCovered));
  EXPECT_EQ(1500, +(r.made[0].row.llPrice)) << "a market type keeps the chosen price";
  EXPECT_EQ((ChaseList::size_type)1, chase.size());
  // C is never reported cancelled: it waits, tick after tick.
  r = BothChase(chase, rows, 1, price);
  EXPECT_TRUE(r.made.empty());
  EXPECT_EQ(1u, chase.count("C"));
  // An entry without a price stays waiting and is named; served once priced.
  fills.push_back(Fill("C", "NOQUOTE", 1, '0', '1', 2));
  // push_back may have moved the vector's storage, so the pointer is taken again along with the
  // new count.
  rows.fills = fills.data();
  rows.fillCount = 3;
  r = BothChase(chase, rows, 1, price);
  EXPECT_TRUE(r.made.empty());
  EXPECT_EQ(std::vector<std::string>{"C"}, r.unpriced);
  EXPECT_EQ(1u, chase.count("C"));
  // The code is rewritten in place, which leaves the storage where it was, so the rows need no new
  // pointer.
  Put(fills[2].szContractCode, 16, "10000011");
  r = BothChase(chase, rows, 1, price);
  ASSERT_EQ(1u, r.made.size());
  EXPECT_TRUE(chase.empty());
  // Several at once come newest row first.
  ChaseList two = {{"X", {}}, {"Y", {}}};
  // Later rows are newer: X sits in the last row and is therefore expected first. The missing
  // order table is passed as null with count 0.
  std::vector<CKROptionAnsFun0306> f2 = {Fill("Y", "1", 1, '0', '1', 1), Fill("X", "2", 1, '0', '1', 1)};
  ChaseRows rows2{f2.data(), 2, nullptr, 0};
  r = BothChase(two, rows2, 1, price);
  ASSERT_EQ(2u, r.made.size());
  EXPECT_EQ("X", r.made[0].orderNo);
  EXPECT_EQ("Y", r.made[1].orderNo);
}

// Compares the two chase forms on generated rows. The fixed seed makes a failing round repeat when
// the same build is run again.
TEST(OkdQueryCore, IndexedChaseEqualsTheScanOnRandomDays) {
  std::mt19937 rng(7);
  for (int round = 0; round < 30; ++round) {
    std::vector<CKROptionAnsFun0306> fills;
    std::vector<CKROptionAnsFun0303> orders;
    ChaseList chase;
    const int n = 1 + (int)(rng() % 60);
    for (int i = 0; i < n; ++i) {
      // Drawing up to 60 rows and the waiting entries from the same 40 numbers produces repeated
      // numbers, entries with several matching rows and entries with none, which is where an index
      // could differ from a scan.
      const std::string no = "N" + std::to_string(rng() % 40);
      // About one row in five has no price, so entries that must stay waiting occur among those
      // that are served.
      const std::string code = rng() % 5 ? "1000000" + std::to_string(rng() % 9) : "NOQUOTE";
      fills.push_back(Fill(no.c_str(), code.c_str(), 1 + (int)(rng() % 2), '0', "0127"[rng() % 4], (long long)(rng() % 9)));
      orders.push_back(Order(no.c_str(), code.c_str(), 1 + (int)(rng() % 2), '1', '0', "25689"[rng() % 5], 9, 1,
                             (long long)(rng() % 9)));
      // The bare index expression is enough to insert an entry with default contents.
      if (rng() % 3 == 0) chase["N" + std::to_string(rng() % 40)];
    }
    ChaseRows rows{fills.data(), (int)fills.size(), orders.data(), (int)orders.size()};
    const PriceOf price = [](const char* code, int) -> int64_t { return std::strcmp(code, "NOQUOTE") == 0 ? 0 : 1000; };
    // The list is carried from tick to tick while the rows stay the same, so later ticks run on
    // what the earlier ones left, including entries passed on from fills to orders.
    for (int tick = 0; tick < 3; ++tick) BothChase(chase, rows, 1, price);
  }
}

TEST(OkdQueryCore, LogLinesOfReorders) {
  CKROptionReqFun0200 row = Zero<CKROptionReqFun0200>();
  Put(row.szContractCode, 16, "10000009");
  row.llQuantity = 3;
  // Printed with three decimals, 1236 rounds up to 0.124.
  row.llPrice = 1236;
  struct Row {
    int kind;
    char oc;
    int type;
    const char* line;
  };
  // Types 1 and 9 are limit orders and show a price; 4, 6 and 8 are market orders and show FAK,
  // FOK or GFD instead. Kind 33 prints its word without an open/close part, an unlisted kind such
  // as 7 leaves the direction blank, and an unlisted type such as 2 gives an empty line.
  const Row rows[] = {
      {1, '0', 1, "重下限价单:  买入开仓 10000009 50ETF购 委托数量:3张  委托价格:0.124元"},
      {1, '1', 9, "重下限价FOK下单:  买入平仓 10000009 50ETF购 委托数量:3张  委托价格:0.124元"},
      {2, '0', 4, "重下市价单:  卖出开仓 10000009 50ETF购 委托数量:3张  委托方式:FAK"},
      {2, '1', 6, "重下市价单:  卖出平仓 10000009 50ETF购 委托数量:3张  委托方式:FOK"},
      {33, '0', 8, "重下市价单:  锁定 10000009 50ETF购 委托数量:3张  委托方式:GFD"},
      {7, '0', 1, "重下限价单:   10000009 50ETF购 委托数量:3张  委托价格:0.124元"},
      {1, '0', 2, ""},
  };
  for (const Row& r : rows) {
    row.nTradeType = r.kind;
    row.cOpenClose = r.oc;
    row.nPriceType = r.type;
    EXPECT_EQ(r.line, ReorderLine(row, "50ETF购"));
  }
  // The re-order's account fields and reference.
  std::vector<char> login(220, 'L');
  const std::vector<char> acc = Account(12, "SHHOLDER", "SHTEXT");
  row.nMarket = 12;
  char ref[24] = "ABCD0123456";
  EXPECT_TRUE(FillReorderAccount(row, login.data(), acc.data(), 1, ref));
  EXPECT_EQ("SHHOLDER", krquery::FieldText(row.szHolderAccount, 16));
  EXPECT_EQ("SHTEXT", krquery::FieldText(row.szSeat, 32));
  // The reference is read by position, 24 bytes at offset 288 of the request row.
  EXPECT_EQ("ABCD0123456", krquery::FieldText(reinterpret_cast<const char*>(&row) + 288, 24));
  row.nMarket = 11;
  // The successful call above left SHHOLDER in the row. Clearing it first lets the last check show
  // that a call without a matching account writes no holder.
  std::memset(row.szHolderAccount, 0, 16);
  EXPECT_FALSE(FillReorderAccount(row, login.data(), acc.data(), 1, ref));
  EXPECT_EQ("", krquery::FieldText(row.szHolderAccount, 16));
}

// The second row's position text carries the layer's mark and is dropped; a mere beginning of the
// mark, as in the third row, does not count. The result is whole records as raw bytes, the last
// input row first.
TEST(OkdQueryCore, FillsLeaveOutTheLayersOwnRowsNewestFirst) {
  std::vector<CKROptionAnsFun0306> fills = {Fill("F1", "1", 1, '0', '0', 0), Fill("F2", "2", 1, '0', '0', 0),
                                            Fill("F3", "3", 1, '0', '0', 0)};
  Put(fills[1].szPosition, sizeof fills[1].szPosition, "KRCD_0001");
  Put(fills[2].szPosition, sizeof fills[2].szPosition, "KRC");  // not the whole mark
  const std::vector<char> shown = NewestKeptFills(reinterpret_cast<const char*>(fills.data()), 3);
  ASSERT_EQ(2 * sizeof(CKROptionAnsFun0306), shown.size());
  // The order number sits 260 bytes into a fill record, and the second kept record starts one full
  // record size later.
  EXPECT_EQ("F3", krquery::FieldText(shown.data() + 260, 24));
  EXPECT_EQ("F1", krquery::FieldText(shown.data() + sizeof(CKROptionAnsFun0306) + 260, 24));
  // A count of zero and a null pointer with a nonzero count must both give an empty result.
  EXPECT_TRUE(NewestKeptFills(reinterpret_cast<const char*>(fills.data()), 0).empty());
  EXPECT_TRUE(NewestKeptFills(nullptr, 3).empty());
}

// Figures, printed, never asserted.
double Ms(const std::function<void()>& f, int reps) {
  // The steady clock is not moved by changes of the system time. The result is the mean of the
  // repetitions in milliseconds, without a warm-up run.
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / reps;
}

TEST(OkdQueryCore, FiguresOfAChaseTickAndOfCancelAllBuilds) {
  std::vector<CKROptionAnsFun0306> fills;
  std::vector<CKROptionAnsFun0303> orders;
  for (int i = 0; i < 5000; ++i) {
    const std::string no = "T" + std::to_string(100000 + i);
    // Half of the day's rows are cancels of orders no entry waits for: the walks read their numbers.
    fills.push_back(Fill(no.c_str(), "10000009", 1, '0', i % 2 ? '1' : '0', 1));
    orders.push_back(Order(no.c_str(), "10000009", 1, '0', '0', i % 2 ? '6' : '2', 1, 0, 1));
  }
  ChaseList waiting;
  for (int i = 0; i < 200; ++i) waiting["W" + std::to_string(i)];  // never confirmed: every tick scans them all
  ChaseRows rows{fills.data(), 5000, orders.data(), 5000};
  const PriceOf price = [](const char*, int) -> int64_t { return 1000; };
  // Results are added to a volatile so that the optimiser cannot drop the measured work.
  volatile size_t sink = 0;
  // The baseline reads the number and status of the 10000 rows once, which is the least a tick
  // over them can cost when nothing is kept between ticks.
  const double pass = Ms(
      [&] {
        size_t s = 0;
        for (const auto& f : fills) s += krquery::FieldText(f.szOrderNo, 24).size() + (f.cFillStatus == '1');
        for (const auto& o : orders) s += krquery::FieldText(o.szOrderNo, 24).size() + (o.cOrderStatus == '6');
        sink = sink + s;
      },
      20);
  // Each repetition works on a fresh copy of the list, since a chase may change it; the cost of
  // that copy is part of the figure.
  const double tick = Ms([&] { ChaseList c = waiting; sink = sink + RunChase(c, rows, 1, price).made.size(); }, 20);
  // Two repetitions are enough for the slow form: 200 entries against 10000 rows come to as many
  // as 2000000 row visits per run.
  const double scan = Ms([&] { ChaseList c = waiting; sink = sink + RunChaseScan(c, rows, 1, price).made.size(); }, 2);
  std::printf("chase tick, 5000 orders, 5000 fills, 200 waiting: indexed %.3f ms, scan per entry %.3f ms, "
              "plain pass %.3f ms (indexed/pass %.2f)\n",
              tick, scan, pass, tick / pass);
  // The sizes are ten times apart, so a build whose cost grows with the rows keeps a similar ratio
  // to the plain copy, and steeper growth shows as a rising ratio.
  for (int n : {2000, 20000}) {
    std::vector<CKROptionAnsFun0304> cancellable;
    std::set<std::string> numbers;
    for (int i = 0; i < n; ++i) {
      const std::string no = "C" + std::to_string(1000000 + i);
      cancellable.push_back(Order(no.c_str(), "10000009", 1, '0', '0', '2', 1, 0, 0));
      numbers.insert(no);
    }
    const double copy = Ms(
        [&] {
          std::vector<CKROptionAnsFun0304> c(cancellable);
          sink = sink + c.size();
        },
        10);
    const double build = Ms(
        [&] {
          sink = sink + BuildCancelAll(cancellable.data(), n, numbers, nullptr, nullptr, 0, kCancelBatch,
                                       [](const CKROptionReqFun0201*, int) { return true; });
        },
        5);
    std::printf("cancel all of %d rows: build %.3f ms, copy of the rows %.3f ms (ratio %.2f)\n", n, build, copy,
                build / copy);
  }
}

}  // namespace
