// The exercise rules by table: pages by setting, the estimated profit, the kept rows, the contract lookup,
// the request rows byte for byte, the grid's cell texts, menus, clicks and header-click rule, and the answer
// texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "KrExerciseCore.h"

using namespace krexercise;

namespace {

// A stand-out pattern for the common block: neighbouring bytes differ by 3 and no value repeats
// within 256 bytes, so a block copied to a shifted place fails the byte comparison.
std::vector<char> Common() {
  std::vector<char> c(kCommonSize);
  for (int i = 0; i < kCommonSize; ++i) c[i] = static_cast<char>(i * 3 + 7);
  return c;
}
// A shareholder row of nonzero filler, 0x40 to 0x71, with the market as a 4-byte integer at 40.
// Filler copied into a request can thus be told from the zeros the request leaves unset.
std::vector<char> Holder(int market) {
  std::vector<char> h(kHolderRowSize);
  for (int i = 0; i < kHolderRowSize; ++i) h[i] = static_cast<char>(0x40 + i % 50);
  std::memcpy(&h[40], &market, 4);
  return h;
}
// The whole object as a string, zero bytes included. Comparing two of these checks the size of the
// record as well as its contents.
template <typename T>
std::string Bytes(const T& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}
// Writes through memcpy because the offsets need not suit the type: the 8-byte quantity at 322,
// for one, is not aligned. The caller keeps at + sizeof v within the string.
template <typename T>
void Put(std::string& b, size_t at, T v) {
  std::memcpy(&b[at], &v, sizeof v);
}
// Copies no terminator; the zeros already in the expected row end the text. Bytes with zeros among
// them need PutBytes, as strlen would stop at the first one.
void PutText(std::string& b, size_t at, const char* t) { std::memcpy(&b[at], t, std::strlen(t)); }
void PutBytes(std::string& b, size_t at, const char* p, size_t n) { std::memcpy(&b[at], p, n); }

// Only setting 1 brings the automatic exercise page; 2 gives the same pages as 0.
TEST(ExerciseCore, PagesBySetting) {
  struct Case {
    int setting;
    std::vector<std::string> titles;
  } cases[] = {
      {0, {"行权", "撤消行权"}},
      {1, {"行权", "自动行权", "撤消行权"}},
      {2, {"行权", "撤消行权"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const Page& p : Pages(c.setting)) got.push_back(p.title);
    EXPECT_EQ(c.titles, got) << c.setting;
  }
  // A missing key reads as its default, 1.
  EXPECT_EQ(32003, Pages(1)[1].id);
  // The id belongs to the page and not to its place: the second page is 32003 with the automatic
  // page shown and 32002 without it.
  EXPECT_EQ(32002, Pages(0)[1].id);
}

// A position row, zeroed first so that fields not set here are 0. The profit starts at 55.5, a
// value none of the estimates gives, so a test can tell a row left alone from one that was
// computed.
CKROptionAnsFun0302 Position(const char* code, const char* under, char side, int64_t total, int market = 12) {
  CKROptionAnsFun0302 r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.szContractCode, code, sizeof r.szContractCode);
  std::strncpy(r.szTradeCode, code, sizeof r.szTradeCode);
  std::strncpy(r.szSecCode, under, sizeof r.szSecCode);
  std::strncpy(r.szUnderlyingName, "标的", sizeof r.szUnderlyingName);
  r.cPositionSide = side;
  r.llTotalPosition = total;
  r.nMarket = market;
  r.dExerciseProfit = 55.5;
  return r;
}
// The strike is in ten-thousandths, like the snapshot prices: 35000 stands for 3.5.
KRMD_struOptionBasicInfo Basic(const char* code, char type, uint32_t strike, int64_t unit) {
  KRMD_struOptionBasicInfo b;
  std::memset(&b, 0, sizeof b);
  std::strncpy(b.szOptionCode, code, sizeof b.szOptionCode);
  b.cCallOrPut = type;
  b.nExercisePrice = strike;
  b.iContractUnit = unit;
  return b;
}
CKRDCM_struStockMarketData Stock(const char* code, int32_t last, int32_t close) {
  CKRDCM_struStockMarketData s;
  std::memset(&s, 0, sizeof s);
  std::strncpy(s.szCode, code, sizeof s.szCode);
  s.nLastPrice = last;
  s.nPreClose = close;
  return s;
}
KRMD_struOptionSnapshot Snap(const char* code, uint32_t last, uint32_t close) {
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  std::strncpy(s.szCode, code, sizeof s.szCode);
  s.nLastPrice = last;
  s.nRefPrice = close;
  return s;
}

// The expected figure is (underlying - strike - option price) / 10000 x unit x total for a call:
// (40000 - 35000 - 1000) / 10000 x 10000 x 2 = 8000. For a put the first two change places: (35000
// - 40000 - 1000) gives -12000. Where last prices are set the close is 1, so a close taken by
// mistake would give a far different figure. An underlying price missing and taken as 0 would show
// the put a profit of 68000.
TEST(ExerciseCore, EstimatedExerciseProfit) {
  const double none = std::numeric_limits<double>::quiet_NaN();  // shown "-"
  struct Case {
    const char* what;
    char type;
    uint32_t strike;
    const char* stockCode;  // the underlying snapshot's code ("" for no snapshot at all)
    int32_t uLast, uClose;
    const char* optionCode;  // the option snapshot's code ("" for none)
    uint32_t oLast, oClose;
    int64_t total;
    double want;
  } cases[] = {
      {"call", 'C', 35000, "510050", 40000, 1, "10000001", 1000, 1, 2, 8000.0},
      {"put", 'P', 35000, "510050", 40000, 1, "10000001", 1000, 1, 2, -12000.0},
      {"closes when no last price", 'C', 35000, "510050", 0, 40000, "10000001", 0, 1000, 2, 8000.0},
      {"at the money", 'C', 39000, "510050", 40000, 1, "10000001", 1000, 1, 3, 0.0},
      {"another type keeps the value", 'X', 35000, "510050", 40000, 1, "10000001", 1000, 1, 2, 55.5},
      // A price the window does not have is never taken as 0: a long put would show K x unit of profit.
      {"put, its underlying without a snapshot", 'P', 35000, "510300", 40000, 1, "10000001", 1000, 1, 2, none},
      {"put, no underlying snapshots at all", 'P', 35000, "", 0, 0, "10000001", 1000, 1, 2, none},
      {"call, an underlying snapshot without a price", 'C', 35000, "510050", 0, 0, "10000001", 1000, 1, 2, none},
      {"call, its option without a snapshot", 'C', 35000, "510050", 40000, 1, "10000009", 1000, 1, 2, none},
      {"put, no option snapshots at all", 'P', 35000, "510050", 40000, 1, "", 0, 0, 2, none},
      {"put, an option snapshot without a price", 'P', 35000, "510050", 40000, 1, "10000001", 0, 0, 2, none},
  };
  for (const Case& c : cases) {
    CKROptionAnsFun0302 rows[] = {Position("10000001", "510050", '0', c.total)};
    const KRMD_struOptionBasicInfo basics[] = {Basic("10000001", c.type, c.strike, 10000)};
    const CKRDCM_struStockMarketData stocks[] = {Stock(c.stockCode, c.uLast, c.uClose)};
    const KRMD_struOptionSnapshot opts[] = {Snap(c.optionCode, c.oLast, c.oClose)};
    // The arrays hold one row even when the code is blank, so the count of 0 is what says that
    // there are no snapshots.
    EstimateExerciseProfit(rows, 1, basics, 1, stocks, *c.stockCode ? 1 : 0, opts, *c.optionCode ? 1 : 0);
    const double got = rows[0].dExerciseProfit;
    // NaN equals nothing, itself included, so a missing figure needs its own check.
    if (std::isnan(c.want))
      EXPECT_TRUE(std::isnan(got)) << c.what << ": " << got;
    else
      EXPECT_DOUBLE_EQ(c.want, got) << c.what;
  }
  EXPECT_TRUE(std::isnan(kNoFigure));
  // Values within 0.000001 of 0 are stored as 0.
  EXPECT_EQ(0.0, ClampTiny(0.0000004));
  // The bound is strict: 0.0000009 on either side of 0 becomes 0, while 0.000001 itself is kept.
  EXPECT_EQ(0.0, ClampTiny(-0.0000009));
  EXPECT_EQ(0.000001, ClampTiny(0.000001));
  EXPECT_EQ(-0.5, ClampTiny(-0.5));
  // No basic record: the value stays.
  {
    // A missing basic record differs from a missing price: without the record the row keeps the
    // profit it came with, while a missing price turns it into NaN.
    CKROptionAnsFun0302 rows[] = {Position("10000002", "510050", '0', 2)};
    const KRMD_struOptionBasicInfo basics[] = {Basic("10000001", 'C', 35000, 10000)};
    const CKRDCM_struStockMarketData stocks[] = {Stock("510050", 40000, 0)};
    const KRMD_struOptionSnapshot opts[] = {Snap("10000002", 1000, 0)};
    EstimateExerciseProfit(rows, 1, basics, 1, stocks, 1, opts, 1);
    EXPECT_EQ(55.5, double(rows[0].dExerciseProfit)) << "no record";
    // The same row again, now with a basic count of 0; it still holds 55.5 only because the call
    // before left it alone.
    EstimateExerciseProfit(rows, 1, basics, 0, stocks, 1, opts, 1);
    EXPECT_EQ(55.5, double(rows[0].dExerciseProfit)) << "no basic information";
  }
  // Out of the money: a call below the strike, a put above; unknown without data.
  const KRMD_struOptionBasicInfo basics[] = {Basic("C1", 'C', 35000, 10000), Basic("P1", 'P', 35000, 10000)};
  const CKRDCM_struStockMarketData stocks[] = {Stock("510050", 34000, 0)};
  // The return value alone cannot tell "not out of the money" from "no data", as both are false;
  // callers must read known as well.
  bool known = false;
  EXPECT_TRUE(OutOfTheMoney("C1", "510050", basics, 2, stocks, 1, &known));
  EXPECT_TRUE(known);
  // At 34000 against a strike of 35000 the put is in the money, where the call with the same
  // figures was out of it.
  EXPECT_FALSE(OutOfTheMoney("P1", "510050", basics, 2, stocks, 1, &known));
  // known was true after the first call, so the false expected next shows that it is written when
  // the data do not tell, and not just left as the caller set it.
  EXPECT_FALSE(OutOfTheMoney("C1", "600000", basics, 2, stocks, 1, &known));
  EXPECT_FALSE(known);
  EXPECT_FALSE(OutOfTheMoney("X9", "510050", basics, 2, stocks, 1, &known));
  EXPECT_FALSE(known);
}

// Rows are filtered in place and keep their order. Side '0' stays, '1' and '2' go, so the five
// rows become A with 2, C with 4 and D with 5, and the code records are then made from those
// three.
TEST(ExerciseCore, KeptRowsAndCodeRecords) {
  CKROptionAnsFun0302 rows[] = {Position("A", "U1", '1', 1), Position("A", "U1", '0', 2), Position("B", "U2", '2', 3),
                                Position("C", "U1", '0', 4, 11), Position("D", "U3", '0', 5, 99)};
  // ASSERT and not EXPECT, because the checks below index the kept rows.
  ASSERT_EQ(3, KeepLongPositions(rows, 5));
  EXPECT_STREQ("A", rows[0].szContractCode);
  EXPECT_EQ(2, int64_t(rows[0].llTotalPosition)) << "a short and a long of one contract give the long";
  EXPECT_STREQ("C", rows[1].szContractCode);
  EXPECT_STREQ("D", rows[2].szContractCode);
  std::vector<CKRDCM_struOptionMarketCode> options;
  std::vector<CKRDCM_struStockMarketCode> under;
  AddCodeRecords(rows, 3, options, under);
  AddCodeRecords(rows, 3, options, under);  // nothing twice
  // One record per contract: A, C and D. The dropped B leaves neither an option record nor its
  // underlying U2.
  ASSERT_EQ(3u, options.size());
  // Market 12 becomes 6 in an option record and 11 becomes 7; TradeMarketOf, tested below, maps
  // them back.
  EXPECT_EQ(6, int(options[0].nMarket));
  EXPECT_EQ(7, int(options[1].nMarket));
  EXPECT_EQ(0, int(options[2].nMarket)) << "a market neither 12 nor 11";
  // A and C share U1, so three positions give two underlyings. C being on market 11 does not add a
  // second U1.
  ASSERT_EQ(2u, under.size());
  EXPECT_STREQ("U1", under[0].szCode);
  EXPECT_EQ(1, int(under[0].nMarket));
  // U3 comes from the row with market 99, which has no stock market to map to.
  EXPECT_EQ(0, int(under[1].nMarket));

  CKROptionAnsFun0304 orders[4];
  std::memset(orders, 0, sizeof orders);
  // Ordinary trade types 1 and 2 are mixed between the exercise types, so the kept rows have to
  // move forward: 31 from place 1 to 0 and 32 from place 3 to 1.
  const int types[] = {1, 31, 2, 32};
  for (int i = 0; i < 4; ++i) orders[i].nTradeType = types[i];
  ASSERT_EQ(2, KeepExerciseOrders(orders, 4));
  EXPECT_EQ(31, int(orders[0].nTradeType));
  EXPECT_EQ(32, int(orders[1].nTradeType));
}

// One key is matched against both the contract code and the trade code, each up to its own
// compared length, and the result is the index in the list or -1.
TEST(ExerciseCore, ContractLookupMarketAndTradeType) {
  std::vector<CKRDCM_struOptionMarketCode> list(2);
  std::memset(list.data(), 0, sizeof(CKRDCM_struOptionMarketCode) * 2);
  std::strcpy(list[0].szOptionCode, "100000011234567");  // 15 characters
  std::strcpy(list[0].szTradeCode, "510050C2606M03000");
  std::strcpy(list[1].szOptionCode, "10000002");
  std::strcpy(list[1].szTradeCode, "51005000P2606M0300012345");  // 24 characters: 23 compared
  EXPECT_EQ(0, LookupContract(list.data(), 2, "100000011234567"));
  EXPECT_EQ(0, LookupContract(list.data(), 2, "100000011234567XYZ")) << "15 characters compared";
  // The key has 23 characters and the stored trade code 24; they match because the last stored one
  // is not compared.
  EXPECT_EQ(1, LookupContract(list.data(), 2, "51005000P2606M030001234"));
  EXPECT_EQ(1, LookupContract(list.data(), 2, "10000002"));
  EXPECT_EQ(-1, LookupContract(list.data(), 2, "99999999"));
  EXPECT_EQ(-1, LookupContract(list.data(), 2, ""));
  // A P after the six digits, in either case, gives 32. All else gives 31, even "5100", which is
  // too short to have a type letter, so 31 is also the fallback and does not prove a call.
  struct Type {
    const char* code;
    int want;
  } types[] = {{"510050P2606M03000", 32}, {"510050p2606", 32}, {"510050C2606", 31}, {"5100", 31}};
  for (const Type& t : types) EXPECT_EQ(t.want, ExerciseTypeOf(t.code, std::strlen(t.code))) << t.code;
  EXPECT_EQ(12, TradeMarketOf(6, 0));
  EXPECT_EQ(11, TradeMarketOf(7, 0));
  EXPECT_EQ(11, TradeMarketOf(3, 11)) << "another kind keeps the market";
}

// Each expected row is built by hand at fixed offsets and compared whole, so a byte set in a place
// not named here fails as surely as a wrong value.
TEST(ExerciseCore, RequestRowsByteForByte) {
  const std::vector<char> c = Common();
  const std::vector<char> h = Holder(12);
  // A zeroed row of the given size with the common block at its start.
  auto base = [&](size_t size) {
    std::string b(size, '\0');
    PutBytes(b, 0, c.data(), c.size());
    return b;
  };
  // Must run after base, since both write from offset 0 and the shareholder's first 40 bytes have
  // to win. Bytes 60 to 83 of the shareholder row are not carried over.
  auto holderFields = [&](std::string& b) {
    PutBytes(b, 0, h.data(), 8);
    PutBytes(b, 8, h.data() + 8, 16);
    PutBytes(b, 24, h.data() + 24, 16);
    PutBytes(b, 220, h.data() + 40, 4);
    PutBytes(b, 224, h.data() + 44, 16);
    PutBytes(b, 240, h.data() + 84, 32);
  };
  {
    std::string want = base(306);
    // The character '0' (0x30) and not a zero byte; the same holds for the other single-byte
    // fields set below.
    want[261] = '0';
    EXPECT_EQ(want, Bytes(PositionQueryRow(c.data())));
    std::string orders = base(353);
    orders[308] = '0';
    EXPECT_EQ(orders, Bytes(OpenOrderQueryRow(c.data())));
    std::string contracts = base(314);
    // The contract query puts a number at 220, the place where the quantity and exercise rows
    // carry their market.
    Put<int32_t>(contracts, 220, 5);
    EXPECT_EQ(contracts, Bytes(ContractQueryRow(c.data())));
  }
  {
    std::string want = base(330);
    holderFields(want);
    PutText(want, 272, "10000001");
    PutText(want, 288, "ABCD\x1a\x0c\x0f");
    Put<int32_t>(want, 312, 32);
    want[317] = '0';
    EXPECT_EQ(want, Bytes(QuantityRow(c.data(), 12, "10000001", 32, h.data(), "ABCD\x1a\x0c\x0f")));
    // Without a shareholder row the market comes from the argument alone, and the reference is
    // left out although "REF" is passed: the bytes at 288 stay zero.
    std::string none = base(330);
    Put<int32_t>(none, 220, 11);
    PutText(none, 272, "10000001");
    Put<int32_t>(none, 312, 31);
    none[317] = '0';
    EXPECT_EQ(none, Bytes(QuantityRow(c.data(), 11, "10000001", 31, nullptr, "REF")));
  }
  {
    std::string want = base(338);
    holderFields(want);
    // The 18-character code is cut to 16, which fills its field exactly. The reference starts
    // right behind it at 288, so a terminator written there would damage it.
    PutText(want, 272, "1000000199999999");  // 16 characters, no terminator
    PutText(want, 288, "REF1");
    Put<int32_t>(want, 312, 31);
    want[316] = '0';
    // The exercise row sets both 316 and 317, while the quantity row sets 317 only.
    want[317] = '0';
    Put<int32_t>(want, 318, 1);
    Put<int64_t>(want, 322, 2);
    EXPECT_EQ(want, Bytes(ExerciseRow(c.data(), 12, "1000000199999999XX", 31, 2, h.data(), "REF1")));
  }
  {
    // The cancel copies every field of the 464-byte order row to its place.
    CKROptionAnsFun0304 order;
    char* o = reinterpret_cast<char*>(&order);
    // Values run from 1 to 251 and are never zero. Equal bytes lie a multiple of 251 apart, so a
    // field read from a nearby wrong offset shows up.
    for (size_t i = 0; i < sizeof order; ++i) o[i] = static_cast<char>(i % 251 + 1);
    const int32_t market = 12;
    // The market is set after the fill, which would otherwise leave arbitrary bytes in it.
    std::memcpy(o + 40, &market, 4);
    std::string want = base(402);
    // Only these first 40 bytes come from the shareholder row. The market at 220 and the fields at
    // 224 and 240, which an exercise takes from the shareholder, come from the order here.
    PutBytes(want, 0, h.data(), 8);
    PutBytes(want, 8, h.data() + 8, 16);
    PutBytes(want, 24, h.data() + 24, 16);
    // The targets join without a gap from 220 to the end at 402. The sources do not: after 308 +
    // 24 = 332 the next one starts at 334.
    const struct {
      size_t to, from, n;
    } moves[] = {{220, 40, 4},   {224, 44, 16},  {240, 60, 32},  {272, 92, 16}, {288, 260, 24}, {312, 284, 24},
                 {336, 308, 24}, {360, 334, 4},  {364, 338, 1},  {365, 339, 1}, {366, 340, 4},  {370, 344, 32}};
    for (const auto& m : moves) PutBytes(want, m.to, o + m.from, m.n);
    const CKROptionReqFun0201 row = CancelRow(c.data(), order, h.data());
    EXPECT_EQ(want, Bytes(row));
    // Both fields lie inside the last 32-byte move: 374 is fed from order offset 348 and 378 from
    // 352. Checking them by name ties the offsets to the struct's members.
    EXPECT_EQ(int32_t(order.nOrderTime), int32_t(row.nOrderTime)) << "the order time lands at 374";
    EXPECT_EQ(int64_t(order.llOrderQty), int64_t(row.llQuantity)) << "the quantity at 378";
    EXPECT_EQ(base(402), Bytes(CancelRow(c.data(), order, nullptr))) << "no shareholder: the common block alone";
  }
}

// These codes need only the field, so they are called with a null record of size 0.
TEST(ExerciseCore, GridCellTexts) {
  struct Case {
    int code;
    // A string and not a char pointer, since code 31028 takes a 4-byte integer and its zero bytes
    // must be kept; 1 is "\x01\0\0\0", low byte first.
    std::string field;
    // True with an empty text means that the code is handled and the cell is blanked, as for 31012
    // with "3". False means that no text was put in, as for 31030 or for 31028 with 5.
    bool changed;
    std::string text;
    uint32_t colour;  // 0: none
  } cases[] = {
      {31012, "0", true, "普通成交", 0}, {31012, "1", true, "撤单成交", 0}, {31012, "2", true, "废单成交", 0},
      {31012, "3", true, "", 0},
      {31013, "0", true, "未报", 0},     {31013, "3", true, "已报待撤", 0}, {31013, "9", true, "废单", 0},
      {31013, "a", true, "待报", 0},     {31013, "b", true, "场内拒绝", 0}, {31013, "c", true, "", 0},
      {31018, "0", true, "权利仓", 0},   {31215, "1", true, "义务仓", 0},   {31018, "2", true, "备兑仓", 0},
      {31215, "3", true, "", 0},
      {31019, "0", true, "买", 0x0000FF}, {31019, "1", true, "      卖", 0x008000},
      {31019, "2", true, "      卖", 0x008000}, {31019, "x", true, "", 0},
      {31027, "510050C2606", true, "认购", 0}, {31027, "510050P2606", true, "认沽", 0},
      {31027, "510050X2606", true, "", 0},
      {31028, std::string("\x01\0\0\0", 4), true, "实值X元即行权", 0},
      {31028, std::string("\x04\0\0\0", 4), true, "亏损百分比即行权", 0},
      {31028, std::string("\x05\0\0\0", 4), false, "", 0},
      {31030, "0", false, "", 0},
  };
  for (const Case& c : cases) {
    CellText out;
    EXPECT_EQ(c.changed, GridCellText(c.code, c.field.data(), c.field.size(), nullptr, 0, out)) << c.code << c.field;
    EXPECT_EQ(c.text, out.text) << c.code << " " << c.field;
    // A 0 in the table asks for no colour at all, so black could not be listed as an expected
    // colour.
    EXPECT_EQ(c.colour != 0, out.coloured) << c.code << " " << c.field;
    if (c.colour) EXPECT_EQ(c.colour, out.colour);
  }
  // Trade types with the flags of their row: 31022 reads 362/363 of a 424-byte row, 31023/31024 338/339 of 464.
  struct Trade {
    // Type 1 buys and 2 sells; the two flags then choose the wording. An open/close flag that is
    // neither '0' nor '1' falls back to plain 买入 or 卖出. Types 31 to 34 have one text whatever the
    // flags, and 7 is not handled.
    int code, type;
    char openClose, covered;
    bool changed;
    // The leading spaces are part of the text: sells get four under 31022 and 31023 but six under
    // 31024, while buys get none.
    std::string text;
  } trades[] = {
      {31023, 1, '0', '0', true, "买开"},      {31023, 1, '1', '0', true, "买平"},
      {31023, 1, '1', '1', true, "备平"},      {31023, 1, '9', '0', true, "买入"},
      {31023, 2, '0', '0', true, "    卖开"},  {31023, 2, '0', '1', true, "    备开"},
      {31023, 2, '1', '0', true, "    卖平"},  {31022, 2, '7', '0', true, "    卖出"},
      {31024, 2, '0', '0', true, "      卖开"}, {31024, 2, '0', '1', true, "      备开"},
      {31024, 2, '1', '0', true, "      卖平"}, {31024, 2, '5', '0', true, "      卖出"},
      {31024, 31, '0', '0', true, "行权"},     {31022, 32, '0', '0', true, "行权"},
      {31023, 33, '0', '0', true, "锁定"},     {31023, 34, '0', '0', true, "解锁"},
      {31023, 7, '0', '0', false, ""},
  };
  for (const Trade& t : trades) {
    // The flags stand side by side, open/close first. 338 and 339 in the 464-byte row are the same
    // two bytes that CancelRow copies to 364 and 365.
    const int size = t.code == 31022 ? 424 : 464, at = t.code == 31022 ? 362 : 338;
    std::vector<char> record(size, 0);
    record[at] = t.openClose;
    record[at + 1] = t.covered;
    CellText out;
    // The type is passed as the field in its 4 raw bytes, while the flags are found through the
    // record.
    EXPECT_EQ(t.changed, GridCellText(t.code, reinterpret_cast<const char*>(&t.type), 4, record.data(), size, out))
        << t.code << "/" << t.type << t.openClose << t.covered;
    EXPECT_EQ(t.text, out.text) << t.code << "/" << t.type << t.openClose << t.covered;
    // Colour is checked for buys and sells only; the table says nothing about the colour of the
    // other types.
    if (t.type == 1) EXPECT_EQ(0x0000FFu, out.colour);
    if (t.type == 2) EXPECT_EQ(0x008000u, out.colour);
  }
}

// The grid kind selects the behaviour in all three tables, so a new kind needs its rows in each of
// them.
TEST(ExerciseCore, GridMenusClicksAndSorting) {
  struct Menu {
    int kind;
    std::vector<unsigned> ids;
  } menus[] = {
      {1, {32500, 32501, 32502, 32503, 32504, 32505}}, {2, {32500, 32506}}, {3, {32500, 32507}},
      {4, {32500, 32508, 32509, 32510}}, {5, {32500, 32511, 32512, 32513}}, {6, {32500, 32514}},
      {7, {32500, 32515}}, {8, {32500, 32516, 32517}}, {9, {32500, 32508}}, {10, {32500, 32501}}, {11, {}},
  };
  for (const Menu& m : menus) {
    // Order counts: the ids are compared as a sequence. Each menu that is not empty begins with
    // 32500, and kind 11 has no menu.
    std::vector<unsigned> got;
    for (const MenuItem& i : GridMenu(m.kind)) got.push_back(i.id);
    EXPECT_EQ(m.ids, got) << m.kind;
  }
  EXPECT_STREQ("复制", GridMenu(10)[0].caption);
  EXPECT_STREQ("撤销自动行权", GridMenu(8)[2].caption);
  struct Click {
    int kind;
    bool dbl;
    int row, col;
    bool data;
    // The message to post, or 0 for none. On a data row, kind 1 posts a click from column 0, or
    // from a double click in column 1. Kind 4 answers a double click outside column 0, and kinds 9
    // and 10 turn one into a pick even in column 0. Row 0 without data posts nothing.
    unsigned want;
  } clicks[] = {
      {1, false, 2, 0, true, kWmGridClick}, {1, false, 2, 1, true, 0},       {8, false, 1, 0, true, kWmGridClick},
      {8, false, 0, 0, false, 0},           {9, false, 1, 0, true, 0},       {1, true, 2, 1, true, kWmGridClick},
      {4, true, 2, 1, true, kWmGridDblClick}, {4, true, 2, 0, true, 0},      {9, true, 1, 3, true, kWmGridPick},
      {10, true, 1, 0, true, kWmGridPick},  {10, true, 0, 0, false, 0},     {2, true, 1, 1, true, 0},
  };
  for (const Click& c : clicks)
    EXPECT_EQ(c.want, GridClickMessage(c.kind, c.dbl, c.row, c.col, c.data)) << c.kind << c.dbl << c.row << c.col;
  // With 6 columns, 5 is the last. Kind 1 refuses both its first and last column, kind 2 its last
  // and kind 4 its first, while 3, 9 and 10 sort by those tried here.
  struct Sort {
    int kind, column;
    bool want;
  } sorts[] = {{1, 0, false}, {1, 5, false}, {1, 2, true}, {2, 5, false}, {3, 0, true},
               {4, 0, false}, {4, 5, true},  {9, 0, true}, {10, 5, true}};
  for (const Sort& s : sorts) EXPECT_EQ(s.want, GridSortsBy(s.kind, s.column, 6)) << s.kind << "/" << s.column;
}

// The texts are compared exactly, down to the space that ends the log line of a failed exercise.
TEST(ExerciseCore, AnswerTexts) {
  CKROptionAnsFun0200 rows[2];
  std::memset(rows, 0, sizeof rows);
  std::strcpy(rows[0].szContractCode, "10000001");
  std::strcpy(rows[1].szContractCode, "10000002");
  // The result decides between success at level 2 and failure at level 7. The first row stays 0
  // from the memset, so one answer gives a line of each sort, in row order.
  rows[1].nResult = -1;
  std::strcpy(rows[1].szErrText, "可行权数量不足");
  const std::vector<AnswerLine> lines = ExerciseAnswerLines(rows, 2);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(2, lines[0].level);
  EXPECT_EQ("合约编码:10000001 行权委托已发送", lines[0].log);
  EXPECT_EQ("合约编码:[10000001],行权委托已发送", lines[0].box);
  EXPECT_EQ(7, lines[1].level);
  EXPECT_EQ("委托失败,合约编码:10000002,可行权数量不足 ", lines[1].log);
  EXPECT_EQ("合约编码:[10000002]行权失败\n失败原因[可行权数量不足]", lines[1].box);

  CKROptionAnsFun0201 c;
  std::memset(&c, 0, sizeof c);
  // The contract and the result come from the arguments, as the answer row here is all zeros. The
  // box writes 撤销 and the log 撤消, so the two texts cannot share one string.
  std::vector<AnswerLine> ok = CancelAnswerLines("10000001", 0, "", &c, 1);
  ASSERT_EQ(1u, ok.size());
  EXPECT_EQ("合约编码:[10000001]撤销行权成功", ok[0].box);
  EXPECT_EQ("合约编码:10000001 撤消行权成功", ok[0].log);
  // A refused cancel may bring no rows at all; it still has to give one line, made from the
  // contract and the error text passed in.
  std::vector<AnswerLine> refused = CancelAnswerLines("10000001", -3, "委托不存在", nullptr, 0);
  ASSERT_EQ(1u, refused.size());
  EXPECT_EQ(7, refused[0].level);
  EXPECT_EQ("合约编码:[10000001]撤销行权失败\n失败原因:[委托不存在]", refused[0].box);
}

}  // namespace
