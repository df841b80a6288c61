// The portable part of LegBook: position file bytes (writer, bounded reader, applying a file to a fresh
// position), the bookkeeping of a position's own rows and answers, the side operations and the price rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrLegBookData.h"

namespace {

// The moment the fixed clock reports, as yyyymmdd and hhmmssmmm: 93005123 is 09:30:05.123. Other
// records hold the time differently, so tests convert it: g_time / 1000 gives 93005 as hhmmss,
// while traces count 9 x 3600 + 30 x 60 + 5 = 34205 seconds of the day.
int g_date = 20260105;
int g_time = 93005123;
void FixedClock(int* date, int* timeMs) {
  *date = g_date;
  *timeMs = g_time;
}

// Every test that fixes the clock starts at the same moment, whatever an earlier test set it to.
struct ClockGuard {
  // The values are set before the clock is installed, and the destructor takes it out again on
  // each way out of a test, including the early return of a failed ASSERT.
  ClockGuard() {
    g_date = 20260105;
    g_time = 93005123;
    KR_ArbSetClock(FixedClock);
  }
  ~ClockGuard() { KR_ArbSetClock(nullptr); }
};

void Put(char* field, const char* text) {
  std::strcpy(field, text);
}

// Builds the raw account rows a position keeps: one login row with the number at offset 24, and
// two shareholder rows with the number at 24 and the market code at 40 (1, then 2). The rows start
// as zeros, so the strings are terminated and unused parts save the same bytes each time. The
// round-trip test looks for items again after loading.
KR_ArbAccount Account(int type, const char* number, int serverId = 0) {
  KR_ArbAccount a;
  a.serverId = serverId;
  a.type = type;
  a.login.assign(KR_ARB_LOGIN_ROW, 0);
  std::strcpy(a.login.data() + 24, number);
  a.holders.assign(2 * KR_ARB_HOLDER_ROW, 0);
  for (int i = 0; i < 2; ++i) {
    std::strcpy(a.holders.data() + i * KR_ARB_HOLDER_ROW + 24, number);
    const int market = i == 0 ? 1 : 2;
    std::memcpy(a.holders.data() + i * KR_ARB_HOLDER_ROW + 40, &market, 4);
  }
  a.items = {7, 8, 9};
  return a;
}

// For an option leg szCode holds the trading code, such as 510050C2603M02500, and szOptionCode the
// number by which order rows, traces and re-send entries name it, such as 10000001. Market 6 makes
// a leg an option. Targets, fills and prices start at 0, so a test that wants SendSideOrders to
// send rows has to set prices itself.
__KR_BasketStock Leg(const char* code, const char* optionCode, const char* name, int market, int unit) {
  __KR_BasketStock l;
  std::memset(&l, 0, sizeof l);
  Put(l.szCode, code);
  Put(l.szOptionCode, optionCode);
  Put(l.szName, name);
  l.nMarket = market;
  l.nUnitQty = unit;
  return l;
}

// Account, contract code, order number and date decide in the tests below whether a side takes the
// row; the time also separates two rows of one order. The same builder serves cancellable rows,
// which are assigned from its result.
CKROptionAnsFun0303 OptOrder(const char* acc, const char* code, const char* contract, int date, int time, char status) {
  CKROptionAnsFun0303 r;
  std::memset(&r, 0, sizeof r);
  Put(r.szFundAccount, acc);
  Put(r.szContractCode, code);
  Put(r.szTradeCode, "510050C2603M02500");
  Put(r.szOrderNo, contract);
  r.nOrderDate = date;
  r.nOrderTime = time;
  r.cOrderStatus = status;
  return r;
}

// kind '0' is a trade and '1' a withdrawal. Trades enter the average price; a withdrawal does not,
// but it settles a pending cancel.
CKROptionAnsFun0306 OptFill(const char* acc, const char* code, const char* contract, int date, char kind, int qty) {
  CKROptionAnsFun0306 r;
  std::memset(&r, 0, sizeof r);
  Put(r.szFundAccount, acc);
  Put(r.szContractCode, code);
  Put(r.szOrderNo, contract);
  r.nFillDate = date;
  r.cFillStatus = kind;
  r.llFilledQty = qty;
  return r;
}

// The account number goes into szAccText3, the field for it in stock rows, where option rows use
// szFundAccount.
CKRStockAnsFun0303 StockOrder(const char* acc, const char* code, const char* contract, int date, int time,
                              char status) {
  CKRStockAnsFun0303 r;
  std::memset(&r, 0, sizeof r);
  Put(r.szAccText3, acc);
  Put(r.szSecCode, code);
  Put(r.szOrderNo, contract);
  r.nDate = date;
  r.nTime = time;
  r.cOrderStatus = status;
  return r;
}

CKRStockAnsFun0306 StockFill(const char* acc, const char* code, const char* contract, int date, char kind) {
  CKRStockAnsFun0306 r;
  std::memset(&r, 0, sizeof r);
  Put(r.szAccText3, acc);
  Put(r.szSecCode, code);
  Put(r.szOrderNo, contract);
  r.nDate = date;
  r.cFillStatus = kind;
  return r;
}

// A kept answer is the position's evidence that it placed an order itself. At run time an option
// row is taken when its code, order number and date match one, so tests put these in place before
// they merge rows.
__KR_OptionAnsKeep OptKeep(const char* code, const char* contract, int date) {
  __KR_OptionAnsKeep k;
  std::memset(&k, 0, sizeof k);
  Put(k.row.szContractCode, code);
  Put(k.row.szOrderNo, contract);
  k.nDate = date;
  return k;
}

__KR_StockAnsKeep StockKeep(const char* code, const char* contract, int date) {
  __KR_StockAnsKeep k;
  std::memset(&k, 0, sizeof k);
  Put(k.row.szSecCode, code);
  Put(k.row.szOrderNo, contract);
  k.nDate = date;
  return k;
}

// A request still on its way: kind '0' for an order, '1' for a cancel. The reference is copied
// without a terminator, which the zeroed record supplies. An empty contract stands for an order
// whose number is not known yet.
__KR_OrderTrace Trace(char kind, const char* code, const char* ref, const char* contract) {
  __KR_OrderTrace t;
  std::memset(&t, 0, sizeof t);
  t.cKind = kind;
  Put(t.szCode, code);
  std::memcpy(t.szOrderRef, ref, std::strlen(ref));
  Put(t.szContract, contract);
  return t;
}

// Side 0 trades options on account 1001, side 1 stocks on account 2002.
KR_ArbPositionData TwoSided() {
  KR_ArbPositionData p;
  p.head.nId = 7;
  p.head.nCreateDate = 20150727;
  p.head.nCreateTime = 93005;
  p.SetAccount(0, Account(KR_ARB_ACC_OPTION, "1001"));
  p.SetAccount(1, Account(KR_ARB_ACC_STOCK, "2002"));
  return p;
}

// A position with every block of the file populated.
KR_ArbPositionData Populated() {
  KR_ArbPositionData p = TwoSided();
  p.head.nStatus = 8;
  p.head.dOpenProgress = 100.0;
  p.head.dIndicators[3] = 0.25;
  // The closing kind is not set here: SetTradeType derives 9 from opening kind 6, and the
  // round-trip test expects that 9 after loading.
  __KR_TradeType t0{2, 1, 6, 14}, t1{8, -2, 0, 3};
  p.SetTradeType(0, 0, t0);
  p.SetTradeType(0, 1, t1);
  std::vector<__KR_BasketStock> legs0 = {Leg("510050C2603M02500", "10000001", "50购3月2500", 6, 1),
                                         Leg("510050P2603M02500", "10000010", "50沽3月2500", 6, 2)};
  std::vector<__KR_BasketStock> legs1 = {Leg("510050", "", "50ETF", 1, 10000)};
  p.SetLegs(0, 3.0, 2, 1, "", legs0.data());
  p.SetLegs(1, 2.0, 1, 1, "现货", legs1.data());
  // The kept answers must be in place before the merges below, which pass 1 as their last
  // argument: an option row that arrives at run time without a matching answer is dropped, and the
  // file would then lack the rows to check. 10000001 with A1 pairs with both the option order and
  // the option fill.
  p.side[0].optAnsKeeps = {OptKeep("10000001", "A1", 20260105), OptKeep("10000010", "A2", 20260105)};
  p.side[1].stockAnsKeeps = {StockKeep("510050", "S1", 20260105)};
  // Visible rows (second argument 0), one per side. SetLegs has already added a hidden row to each
  // side, so a saved count of 1 shows that hidden rows stay out of the file.
  p.AddLog(0, 0, "期权开仓:一", "发送交易数据", '0');
  p.AddLog(1, 0, "现货买入", "发送交易数据", '1');
  CKROptionAnsFun0303 oo = OptOrder("1001", "10000001", "A1", 20260105, 93010, '8');
  CKROptionAnsFun0306 of = OptFill("1001", "10000001", "A1", 20260105, '0', 3);
  CKRStockAnsFun0303 so = StockOrder("2002", "510050", "S1", 20260105, 93011, '8');
  CKRStockAnsFun0306 sf = StockFill("2002", "510050", "S1", 20260105, '0');
  p.MergeOptionOrders(0, &oo, 1, 1);
  p.MergeOptionFills(0, &of, 1, 1);
  p.MergeStockOrders(1, &so, 1, 1);
  p.MergeStockFills(1, &sf, 1, 1);
  return p;
}

int32_t IntAt(const std::vector<char>& b, size_t off) {
  int32_t v;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}

void SetIntAt(std::vector<char>& b, size_t off, int32_t v) {
  std::memcpy(b.data() + off, &v, 4);
}

}  // namespace

// ---- files ------------------------------------------------------------------------------------------

TEST(LegBookFile, EmptyPositionIs628BytesWithTheHeadAsLaidOut) {
  KR_ArbPositionData p;
  const std::vector<char> b = KR_ArbFileBytes(p);
  // An empty position still writes its row sizes: the leg count at offset 60 is 0 while the leg
  // size at 68 is 268. The length is asserted first, because the table below reads offsets up to
  // 176.
  ASSERT_EQ(628u, b.size());
  // offset -> value of every size field and of the counts of an empty position
  const std::pair<int, int> fields[] = {
      {0, 264},   {4, 292},   {8, 16},    {12, 0},   {16, 244},  {20, 0},    {24, 119},  {28, 0},  {32, 4},
      {36, 0},    {40, 244},  {44, 0},    {48, 119}, {52, 0},    {56, 4},    {60, 0},    {64, 0},  {68, 268},
      {72, 0},    {76, 0},    {80, 344},  {84, 0},   {88, 318},  {92, 0},    {96, 342},  {100, 0}, {104, 318},
      {108, 0},   {112, 342}, {116, 0},   {120, 0},  {124, 464}, {128, 424}, {132, 0},   {136, 0}, {140, 464},
      {144, 424}, {148, 0},   {152, 220}, {156, 0},  {160, 220}, {164, 0},   {168, 216}, {172, 0}, {176, 216}};
  for (const auto& f : fields) EXPECT_EQ(f.second, IntAt(b, static_cast<size_t>(f.first))) << "offset " << f.first;
  // The signature's 21 characters fill offsets 180 to 200, so the loop from 201 checks the
  // terminator and the zero padding up to the end of the 264-byte head.
  EXPECT_STREQ("KROptDataFile20140418", b.data() + 180);
  for (size_t i = 180 + 21; i < 264; ++i) EXPECT_EQ(0, b[i]);
}

// The numbers go into the name without leading zeros: the time 09:30:05 is stored as 93005 and
// appears so, not as 093005.
TEST(LegBookFile, FileNameUsesIdDateAndTime) {
  __KR_ArbPositionHead h{};
  h.nId = 7;
  h.nCreateDate = 20150727;
  h.nCreateTime = 93005;
  EXPECT_EQ("7_20150727_93005.data", KR_ArbFileName(h));
}

// Saves a populated position, applies the file to a fresh one and saves that again. Equal bytes
// alone would miss a mistake that saving and loading share, such as side 1's stock rows landing on
// side 0 both ways, so single fields and counts are checked as well.
TEST(LegBookFile, PopulatedPositionRoundTripsThroughItsFile) {
  ClockGuard clock;
  const KR_ArbPositionData p = Populated();
  const std::vector<char> bytes = KR_ArbFileBytes(p);
  // counts as laid out: one option order and fill on side 0, one stock order and fill on side 1
  EXPECT_EQ(1, IntAt(bytes, 116));
  EXPECT_EQ(1, IntAt(bytes, 120));
  EXPECT_EQ(1, IntAt(bytes, 100));
  EXPECT_EQ(1, IntAt(bytes, 108));
  EXPECT_EQ(0, IntAt(bytes, 84));
  EXPECT_EQ(2, IntAt(bytes, 164));
  EXPECT_EQ(1, IntAt(bytes, 72)) << "the hidden setting rows are not saved";

  KR_ArbFileImage image;
  std::string why;
  ASSERT_EQ(0, KR_ArbFileRead(bytes.data(), bytes.size(), image, &why)) << why;
  KR_ArbPositionData q;
  KR_ArbApplyImage(q, image);
  EXPECT_EQ(bytes, KR_ArbFileBytes(q)) << "a loaded position saves the same bytes";
  EXPECT_EQ(7, q.head.nId);
  EXPECT_EQ(8, q.head.nStatus);
  EXPECT_STREQ("50购3月2500", q.head.szName0);
  EXPECT_STREQ("现货", q.head.szName1);
  ASSERT_EQ(1u, q.side[1].stockOrders.size()) << "side-1 stock rows load into side 1";
  EXPECT_TRUE(q.side[0].stockOrders.empty());
  EXPECT_EQ(1u, q.side[0].optFills.size());
  EXPECT_EQ(9, q.side[0].close.nTradeKind) << "the closing kind follows the opening kind";
  EXPECT_EQ(1u, q.VisibleLogs(0).size());
  EXPECT_STREQ("期权开仓:一", q.VisibleLogs(0)[0].szText);
  EXPECT_EQ(std::vector<int32_t>({7, 8, 9}), q.side[0].account.items);
  EXPECT_EQ(0, q.side[0].account.serverId);
}

// Plays a shorter save over a longer file: side 0's log is removed, and the tail of the longer
// version fills up the old length. The reader has to stop by its counts and not at the end of the
// buffer, or the surplus would turn up as rows.
TEST(LegBookFile, SurplusBytesBehindTheContentAreIgnored) {
  ClockGuard clock;
  KR_ArbPositionData p = Populated();
  std::vector<char> longer = KR_ArbFileBytes(p);
  p.side[0].logs.clear();
  std::vector<char> bytes = KR_ArbFileBytes(p);
  bytes.insert(bytes.end(), longer.begin() + static_cast<long>(bytes.size()), longer.end());
  KR_ArbFileImage image;
  ASSERT_EQ(0, KR_ArbFileRead(bytes.data(), bytes.size(), image, nullptr));
  EXPECT_TRUE(image.logs[0].empty());
  EXPECT_EQ(1u, image.logs[1].size());
}

// Tries each length from 0 to one byte short of the full file. Even the longest cut must fail, so
// the file's last byte has to belong to counted content, which Populated provides. A rejection
// also has to come with a reason.
TEST(LegBookFile, EveryCutOfAFileIsRejected) {
  ClockGuard clock;
  const std::vector<char> bytes = KR_ArbFileBytes(Populated());
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    std::vector<char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));  // exact size: ASan sees overreads
    KR_ArbFileImage image;
    std::string why;
    ASSERT_EQ(-1, KR_ArbFileRead(part.data(), part.size(), image, &why)) << "cut at " << cut;
    EXPECT_FALSE(why.empty());
  }
}

// Each case changes one 32-bit field of a good file, so the rejection can be put down to that
// field. A count of 0x7fffffff times a row size of several hundred bytes is far more than 32 bits
// hold, so the bounds check must not let the product wrap. The last call passes no data and no
// place for a reason and is refused too.
TEST(LegBookFile, BadHeadsAndCountsAreRejected) {
  ClockGuard clock;
  const std::vector<char> good = KR_ArbFileBytes(Populated());
  struct Case {
    const char* what;
    size_t offset;
    int32_t value;
  } cases[] = {
      {"head size 263", 0, 263},
      {"head size 265", 0, 265},
      {"negative login count", 12, -1},
      {"negative leg count", 60, -5},
      {"negative leg size", 68, -268},
      {"log rows of size 0", 80, 0},
      {"count times size beyond the file", 116, 0x7fffffff},
      {"huge row size", 128, 0x7fffffff},
      {"kept answers past the end", 172, 3},
      {"position head past the end", 4, 100000},
  };
  for (const Case& c : cases) {
    std::vector<char> b = good;
    SetIntAt(b, c.offset, c.value);
    KR_ArbFileImage image;
    std::string why;
    EXPECT_EQ(-1, KR_ArbFileRead(b.data(), b.size(), image, &why)) << c.what;
  }
  KR_ArbFileImage image;
  EXPECT_EQ(-1, KR_ArbFileRead(nullptr, 0, image, nullptr));
}

TEST(LegBookFile, SmallerAndLargerStoredSizesReadTheKnownPart) {
  // A file whose legs were stored with 300 bytes each (a newer writer): the first 268 bytes are the leg.
  ClockGuard clock;
  KR_ArbPositionData p;
  std::vector<__KR_BasketStock> legs = {Leg("600000", "", "浦发", 1, 100)};
  p.SetLegs(0, 1.0, 1, 0, "", legs.data());
  std::vector<char> b = KR_ArbFileBytes(p);
  // This file ends with its single leg, so the leg starts 268 bytes before the end. Adding 32
  // filler bytes and setting the size field at 68 to 300 makes a row of 268 + 32 bytes. The reader
  // has to accept the stored 300 and take the first 268 as the leg.
  const size_t legAt = b.size() - sizeof(__KR_BasketStock);
  b.insert(b.begin() + static_cast<long>(legAt + sizeof(__KR_BasketStock)), 32, 'x');
  SetIntAt(b, 68, 300);
  KR_ArbFileImage image;
  ASSERT_EQ(0, KR_ArbFileRead(b.data(), b.size(), image, nullptr));
  ASSERT_EQ(1u, image.legs[0].size());
  EXPECT_STREQ("600000", image.legs[0][0].szCode);
  EXPECT_EQ(100, image.legs[0][0].nUnitQty);
}

// ---- side operations --------------------------------------------------------------------------------

TEST(LegBookSide, ClosingKindFollowsOpeningKind) {
  // Pairs of opening kind and resulting closing kind: 0 to 1, 2 to 5, 3 to 4, 6 to 9, 7 to 8. The
  // other kinds tried, among them 1, 4 and 9, which are closing kinds themselves, give -1. That
  // kind has no direction, so no closing order is sent for it.
  const std::pair<int, int> table[] = {{0, 1}, {2, 5}, {3, 4}, {6, 9}, {7, 8}, {4, -1}, {1, -1}, {9, -1}, {12, -1}};
  for (const auto& c : table) {
    KR_ArbPositionData p;
    __KR_TradeType open{2, 0, c.first, 0};
    // The closing type is set first, with kind 3, and the opening type after it, which proves that
    // setting the opening type overwrites the closing kind. SetTradeType takes which (0 opening, 1
    // closing) before the side, and side 0 has to stay untouched.
    __KR_TradeType close{2, 0, 3, 0};
    p.SetTradeType(1, 1, close);
    p.SetTradeType(0, 1, open);
    EXPECT_EQ(c.second, p.side[1].close.nTradeKind) << "opening kind " << c.first;
    EXPECT_EQ(0, p.side[0].close.nTradeKind);
  }
  KR_ArbPositionData p;
  __KR_TradeType t{};
  EXPECT_EQ(-1, p.SetTradeType(0, 2, t));
}

TEST(LegBookSide, LegsNameTheSideAndSettingRowsStayHidden) {
  ClockGuard clock;
  KR_ArbPositionData p;
  std::strcpy(p.head.szName0, "左");
  std::vector<__KR_BasketStock> legs = {Leg("510050C2603M02500", "10000001", "50购3月2500", 6, 1),
                                        Leg("510050P2603M02500", "10000010", "50沽3月2500", 6, 1)};
  // With an empty name the side takes the first leg's name; a given name is used as it is. The
  // fourth argument 1 brings a hidden setting row with name, multiple and leg count. It is left
  // out of the file, which therefore grows by two legs of 268 bytes and nothing else.
  p.SetLegs(1, 2.5, 2, 1, "", legs.data());
  EXPECT_STREQ("50购3月2500", p.head.szName1);
  EXPECT_STREQ("左", p.head.szName0);
  const double multiple = p.head.dMultiple1;
  EXPECT_EQ(2.5, multiple);
  ASSERT_EQ(1u, p.side[1].logs.size());
  EXPECT_NE(0, p.side[1].logs[0].nHidden);
  EXPECT_STREQ("设置样本：50购3月2500 份数:2.5 样本个数:2", p.side[1].logs[0].szText);
  EXPECT_TRUE(p.VisibleLogs(1).empty());
  EXPECT_TRUE(KR_ArbFileBytes(p).size() == 628 + 2 * sizeof(__KR_BasketStock));
}

TEST(LegBookSide, UnfinishedLegsByStatus) {
  KR_ArbPositionData p = TwoSided();
  std::vector<__KR_BasketStock> legs = {Leg("510050C2603M02500", "10000001", "甲", 6, 1),
                                        Leg("510050P2603M02500", "10000010", "乙", 6, 1)};
  // Leg 0 lacks 3 - 1 = 2 of its opening target and leg 1 has reached its own, so status 3 lists
  // one row. For the close leg 0 has target 0 and leg 1 lacks 2, so at status 11 the list turns
  // round. nNoCancellable is 0 for leg 0, whose option code has an open order, and 1 for leg 1.
  legs[0].nOpenTarget = 3;
  legs[0].nOpenFilled = 1;
  legs[1].nOpenTarget = 2;
  legs[1].nOpenFilled = 2;
  legs[1].nCloseTarget = 2;
  __KR_TradeType open{2, 0, 6, 0};
  p.SetTradeType(0, 0, open);
  p.SetLegs(0, 1.0, 2, 0, "", legs.data());
  // a cancellable order of the first leg (by option code)
  p.side[0].optCancellables.push_back(OptOrder("1001", "10000001", "A1", 1, 1, '2'));

  p.head.nStatus = 3;
  std::vector<__KR_Unfinish> u = p.ListUnfinished(0);
  ASSERT_EQ(1u, u.size());
  EXPECT_STREQ("510050C2603M02500", u[0].szCode);
  EXPECT_EQ(3, u[0].nTarget);
  EXPECT_EQ(2, u[0].nRemain);
  EXPECT_EQ(0, u[0].nNoCancellable);
  EXPECT_EQ('B', u[0].cDirection) << "opening kind 6, bought";

  p.head.nStatus = 11;
  u = p.ListUnfinished(0);
  ASSERT_EQ(1u, u.size()) << "closing: only the leg with a closing target left";
  EXPECT_STREQ("乙", u[0].szName);
  EXPECT_EQ(1, u[0].nNoCancellable);
  EXPECT_EQ('S', u[0].cDirection) << "closing kind 9, sold";

  // An opened (8) or closed (16) position lists nothing, even though targets and fills still
  // differ here.
  for (int st : {8, 16}) {
    p.head.nStatus = st;
    EXPECT_TRUE(p.ListUnfinished(0).empty()) << st;
  }
  p.head.nStatus = 3;
  EXPECT_TRUE(p.ListUnfinished(1).empty()) << "a side without legs";
}

TEST(LegBookSide, OrderReferenceAndTraces) {
  ClockGuard clock;
  g_time = 5;  // 00:00:00.005
  char ref[24];
  // A reference is KR, then year, month and day as 26, 1, 5, three time bytes, the request kind
  // and the digit of the side. Just after midnight the time bytes are 1, 1, 1 and not 0, so the
  // reference read as text does not end at its sixth byte. The remaining 14 bytes are 0.
  KR_MakeOrderRef(ref, '2', 1);
  const char expect[10] = {'K', 'R', 26, 1, 5, 1, 1, 1, '2', '1'};
  EXPECT_EQ(0, std::memcmp(ref, expect, 10));
  for (int i = 10; i < 24; ++i) EXPECT_EQ(0, ref[i]);
  g_time = 93005123;

  // A raw option cancel row of 402 bytes with the two fields the trace takes from it: the code at
  // 272 and the order number at 288. The clock is back at 09:30:05.123 by now; the trace counts
  // whole seconds, 34205, and drops the milliseconds.
  char cancel[402] = {};
  std::strcpy(cancel + 272, "10000001");
  std::strcpy(cancel + 288, "C77");
  __KR_OrderTrace t;
  KR_MakeOrderTrace(t, KR_TRACE_OPTION_CANCEL, cancel, ref);
  EXPECT_EQ('1', t.cKind);
  EXPECT_STREQ("10000001", t.szCode);
  EXPECT_STREQ("C77", t.szContract);
  EXPECT_EQ(9 * 3600 + 30 * 60 + 5, t.nSeconds);
  EXPECT_EQ(150, t.nLife);

  KR_ArbPositionData p;
  EXPECT_TRUE(p.AddPending(0, t));
  EXPECT_FALSE(p.AddPending(0, t)) << "one trace per code";
}

// ---- bookkeeping --------------------------------------------------------------------------------------

TEST(LegBookBooks, OptionOrdersReplaceByKeyAndTakeOnlyTheirOwnRows) {
  ClockGuard clock;
  KR_ArbPositionData p = TwoSided();
  p.side[0].optAnsKeeps = {OptKeep("10000001", "A1", 20260105)};
  // The cases run in order on one position, so each count builds on the rows before. The same
  // order at 93010 replaces the kept row, at 93020 it is a second one. With loading 1 a row needs
  // a kept answer, so A9 is dropped; with 0, as from a file, A9 is taken and the count goes from 2
  // to 3. The account has to match in both modes.
  struct Case {
    const char* what;
    CKROptionAnsFun0303 row;
    int loading;
    size_t kept;  // rows kept afterwards
    char status;  // status of the first kept row
  } cases[] = {
      {"own order", OptOrder("1001", "10000001", "A1", 20260105, 93010, '2'), 1, 1, '2'},
      {"same key replaces", OptOrder("1001", "10000001", "A1", 20260105, 93010, '8'), 1, 1, '8'},
      {"other time is a new row", OptOrder("1001", "10000001", "A1", 20260105, 93020, '8'), 0, 2, '8'},
      {"no kept answer at run time", OptOrder("1001", "10000002", "A9", 20260105, 93030, '2'), 1, 2, '8'},
      {"no kept answer from the file", OptOrder("1001", "10000002", "A9", 20260105, 93030, '2'), 0, 3, '8'},
      {"answer of another day", OptOrder("1001", "10000001", "A1", 20260106, 93040, '2'), 1, 3, '8'},
      {"foreign account", OptOrder("1009", "10000001", "A1", 20260105, 93050, '2'), 0, 3, '8'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(0, p.MergeOptionOrders(0, &c.row, 1, c.loading)) << c.what;
    ASSERT_EQ(c.kept, p.side[0].optOrders.size()) << c.what;
    EXPECT_EQ(c.status, p.side[0].optOrders[0].cOrderStatus) << c.what;
  }
  // A null list is an error, while rows offered to a side of the other kind are passed over with
  // 0. OfferToAll depends on that: it offers order and fill lists to both sides without asking for
  // their kind.
  EXPECT_EQ(-1, p.MergeOptionOrders(0, nullptr, 1, 1));
  CKROptionAnsFun0303 row = OptOrder("1001", "10000001", "A1", 20260105, 93010, '2');
  EXPECT_EQ(0, p.MergeOptionOrders(1, &row, 1, 0)) << "a stock side takes no option rows";
  EXPECT_TRUE(p.side[1].optOrders.empty());
}

TEST(LegBookBooks, PendingTracesSettleByKindAndStatus) {
  ClockGuard clock;
  // A trace is let go when a row shows that its request took effect. For an order a row with its
  // order number is enough, be it an order, cancellable or trade row. A cancel needs the
  // withdrawal itself: order status 5 or 6, or a fill of kind '1'. A cancellable row settles no
  // cancel, even with status '6'. A trace with no number yet, or another one, waits.
  struct Case {
    const char* what;
    char traceKind;
    const char* traceContract;
    int feed;  // 0 order row, 1 cancellable row, 2 fill row
    char rowStatus;
    bool settled;
  } cases[] = {
      {"order trace, order row", '0', "A1", 0, '2', true},
      {"cancel trace, order row still open", '1', "A1", 0, '2', false},
      {"cancel trace, order row withdrawn (5)", '1', "A1", 0, '5', true},
      {"cancel trace, order row withdrawn (6)", '1', "A1", 0, '6', true},
      {"order trace without contract yet", '0', "", 0, '2', false},
      {"order trace of another contract", '0', "A2", 0, '2', false},
      {"order trace, cancellable row", '0', "A1", 1, '2', true},
      {"cancel trace, cancellable row", '1', "A1", 1, '6', false},
      {"order trace, fill row", '0', "A1", 2, '0', true},
      {"cancel trace, trade fill", '1', "A1", 2, '0', false},
      {"cancel trace, withdrawal fill", '1', "A1", 2, '1', true},
  };
  for (const Case& c : cases) {
    KR_ArbPositionData p = TwoSided();
    p.side[0].optAnsKeeps = {OptKeep("10000001", "A1", 20260105)};
    p.AddPending(0, Trace(c.traceKind, "10000001", "KRref", c.traceContract));
    if (c.feed == 0) {
      CKROptionAnsFun0303 r = OptOrder("1001", "10000001", "A1", 20260105, 1, c.rowStatus);
      p.MergeOptionOrders(0, &r, 1, 1);
    } else if (c.feed == 1) {
      CKROptionAnsFun0304 r = OptOrder("1001", "10000001", "A1", 20260105, 1, c.rowStatus);
      p.MergeOptionCancellables(0, &r, 1);
    } else {
      CKROptionAnsFun0306 r = OptFill("1001", "10000001", "A1", 20260105, c.rowStatus, 1);
      p.MergeOptionFills(0, &r, 1, 1);
    }
    EXPECT_EQ(c.settled, p.side[0].pending.empty()) << c.what;
  }
}

// The cancel of S1 outlives the open order row with status '2' and ends with the withdrawal fill.
// That fill has a second effect: S1 can no longer be cancelled, so a late cancellable row for it
// is dropped. With the fills cleared, the same two rows are taken and leave one entry.
TEST(LegBookBooks, StockRowsSettleByTheirCode) {
  ClockGuard clock;
  KR_ArbPositionData p = TwoSided();
  p.side[1].stockAnsKeeps = {StockKeep("510050", "S1", 20260105)};
  p.AddPending(1, Trace('1', "510050", "KRref", "S1"));
  CKRStockAnsFun0303 open = StockOrder("2002", "510050", "S1", 20260105, 1, '2');
  p.MergeStockOrders(1, &open, 1, 1);
  EXPECT_EQ(1u, p.side[1].pending.size());
  CKRStockAnsFun0306 withdrawn = StockFill("2002", "510050", "S1", 20260105, '1');
  p.MergeStockFills(1, &withdrawn, 1, 1);
  EXPECT_TRUE(p.side[1].pending.empty());
  // a cancellable row whose order has a withdrawal fill is not kept
  CKRStockAnsFun0304 rows[2] = {StockOrder("2002", "510050", "S1", 20260105, 1, '2'),
                                StockOrder("2002", "510050", "S1", 20260105, 1, '2')};
  p.MergeStockCancellables(1, rows, 2);
  EXPECT_TRUE(p.side[1].stockCancellables.empty());
  p.side[1].stockFills.clear();
  p.MergeStockCancellables(1, rows, 2);
  EXPECT_EQ(1u, p.side[1].stockCancellables.size()) << "equal rows are kept once";
}

// Each list of the side's account replaces the one before: three rows leave the two with kept
// answers, a list of one leaves one. A null list returns -1 and still empties the side, which is
// why the exports must pass empty lists on once the account matches.
TEST(LegBookBooks, CancellableFeedsRebuildTheList) {
  ClockGuard clock;
  KR_ArbPositionData p = TwoSided();
  p.side[0].optAnsKeeps = {OptKeep("10000001", "A1", 20260105), OptKeep("10000010", "A2", 20260105)};
  CKROptionAnsFun0304 rows[3] = {OptOrder("1001", "10000001", "A1", 20260105, 1, '2'),
                                 OptOrder("1001", "10000010", "A2", 20260105, 2, '2'),
                                 OptOrder("1001", "10000099", "X", 20260105, 3, '2')};
  EXPECT_EQ(0, p.MergeOptionCancellables(0, rows, 3));
  EXPECT_EQ(2u, p.side[0].optCancellables.size()) << "only rows of kept answers";
  EXPECT_EQ(0, p.MergeOptionCancellables(0, rows + 1, 1));
  EXPECT_EQ(1u, p.side[0].optCancellables.size());
  CKROptionAnsFun0304 foreign = OptOrder("1009", "10000001", "A1", 20260105, 1, '2');
  EXPECT_EQ(0, p.MergeOptionCancellables(0, &foreign, 1));
  EXPECT_EQ(1u, p.side[0].optCancellables.size()) << "another account's feed leaves the list";
  EXPECT_EQ(-1, p.MergeOptionCancellables(0, nullptr, 0));
  EXPECT_TRUE(p.side[0].optCancellables.empty()) << "an empty feed empties it";
}

// Fills arrive as the growing list of the day, and fillRowsSeen remembers how many rows were
// looked at. Of the first two rows Z is dropped for lack of a kept answer; the same count again
// returns -1; then the third row is read alone. A list of 1 is shorter than the 3 seen, so it is
// read from its start. Another account's list must not move the count, or the side's own rows
// would be skipped or read again.
TEST(LegBookBooks, FillListsGrowAndRestartSmaller) {
  ClockGuard clock;
  KR_ArbPositionData p = TwoSided();
  p.side[0].optAnsKeeps = {OptKeep("10000001", "A1", 20260105), OptKeep("10000010", "A2", 20260105)};
  std::vector<CKROptionAnsFun0306> day = {OptFill("1001", "10000001", "A1", 20260105, '0', 1),
                                          OptFill("1001", "10000009", "Z", 20260105, '0', 5),
                                          OptFill("1001", "10000001", "A1", 20260105, '0', 2)};
  EXPECT_EQ(0, p.MergeOptionFills(0, day.data(), 2, 1));
  EXPECT_EQ(1u, p.side[0].optFills.size());
  EXPECT_EQ(-1, p.MergeOptionFills(0, day.data(), 2, 1)) << "the same count changes nothing";
  EXPECT_EQ(0, p.MergeOptionFills(0, day.data(), 3, 1));
  EXPECT_EQ(2u, p.side[0].optFills.size()) << "one more row appends at most that row";
  // a new list (a new link): shorter than the rows seen, its new rows are still taken
  std::vector<CKROptionAnsFun0306> fresh = {OptFill("1001", "10000010", "A2", 20260105, '0', 4)};
  EXPECT_EQ(0, p.MergeOptionFills(0, fresh.data(), 1, 1));
  EXPECT_EQ(3u, p.side[0].optFills.size());
  EXPECT_EQ(1, p.side[0].fillRowsSeen);
  // another account's list does not move this side's count
  CKROptionAnsFun0306 other = OptFill("1009", "10000010", "A2", 20260105, '0', 4);
  EXPECT_EQ(0, p.MergeOptionFills(0, &other, 1, 1));
  EXPECT_EQ(1, p.side[0].fillRowsSeen);
}

TEST(LegBookBooks, OptionAnswersAreKeptAndLoggedOnTheirSide) {
  ClockGuard clock;
  KR_ArbPositionData p = TwoSided();
  p.SetAccount(1, Account(KR_ARB_ACC_OPTION, "3003"));
  const size_t hidden0 = p.side[0].logs.size(), hidden1 = p.side[1].logs.size();
  char ref1[24];
  KR_MakeOrderRef(ref1, '0', 1);
  // Both traces carry one reference, as the rows of one request do, so the reference alone cannot
  // tell the two codes apart.
  p.AddPending(1, Trace('0', "10000010", "", ""));
  std::memcpy(p.side[1].pending.begin()->second.szOrderRef, ref1, 24);
  p.AddPending(1, Trace('0', "10000011", "", ""));
  std::memcpy(p.side[1].pending["10000011"].szOrderRef, ref1, 24);

  // Two answers to one request: the first succeeded with order number C1, the second failed with
  // result 3 and has no number. Both are kept, dated by the clock, and each leaves a log row. The
  // error text is passed once for the whole call and appears in the failed row only.
  CKROptionAnsFun0200 rows[2];
  std::memset(rows, 0, sizeof rows);
  for (auto& r : rows) std::memcpy(r.szBatchNo, ref1, 24);
  rows[0].nResult = 0;
  Put(rows[0].szContractCode, "10000010");
  Put(rows[0].szOrderNo, "C1");
  rows[1].nResult = 3;
  Put(rows[1].szContractCode, "10000011");
  p.OnOptionOrderAnswers(rows, "资金不足", 3, 2);

  ASSERT_EQ(2u, p.side[1].optAnsKeeps.size());
  EXPECT_EQ(20260105, p.side[1].optAnsKeeps[0].nDate);
  EXPECT_TRUE(p.side[0].optAnsKeeps.empty());
  // the first row's contract went into the first trace of that reference, which the failed row then settled
  EXPECT_EQ(1u, p.side[1].pending.size());
  ASSERT_EQ(hidden1 + 2, p.side[1].logs.size());
  EXPECT_STREQ("品种:10000010, 委托成功,合同号:C1.", p.side[1].logs[hidden1].szText);
  EXPECT_EQ('0', p.side[1].logs[hidden1].cResult);
  EXPECT_STREQ("品种:10000011, 委托失败:资金不足.", p.side[1].logs[hidden1 + 1].szText);
  EXPECT_EQ('1', p.side[1].logs[hidden1 + 1].cResult);
  EXPECT_STREQ("数据委托", p.side[1].logs[hidden1 + 1].szCategory);
  EXPECT_EQ(hidden0, p.side[0].logs.size());

  // the same rows again are not kept twice; they log on side 0
  p.OnOptionOrderAnswers(rows, "资金不足", 3, 1);
  EXPECT_EQ(2u, p.side[1].optAnsKeeps.size());
  EXPECT_EQ(hidden0 + 1, p.side[0].logs.size());
}

// The answer names its order in szText1 and the request's reference in szText3. KRref1 leads to
// the mark under 41, whose account 2002 is that of side 1. The pending cancel there is settled
// although the cancel failed with result 5.
TEST(LegBookBooks, StockCancelAnswersFindTheirSideThroughTheRequest) {
  ClockGuard clock;
  KR_ArbPositionData p = TwoSided();
  __KR_RequestMark m{};
  m.nPackId = 41;
  Put(m.szAccount, "2002");
  Put(m.szOrderRef, "KRref1");
  p.requests[41] = m;
  p.AddPending(1, Trace('1', "510050", "KRref1", "S1"));
  CKRStockAnsFun0201 r;
  std::memset(&r, 0, sizeof r);
  r.nResult = 5;
  Put(r.szErrText, "已成交");
  Put(r.szText1, "S1");
  Put(r.szText3, "KRref1");
  const size_t before = p.side[1].logs.size();
  p.OnStockCancelAnswers(&r, 1);
  EXPECT_EQ(1u, p.side[1].stockCancelKeeps.size());
  EXPECT_TRUE(p.side[1].pending.empty());
  ASSERT_EQ(before + 1, p.side[1].logs.size());
  EXPECT_STREQ("合同号:S1  撤单失败:已成交.", p.side[1].logs.back().szText);
  p.OnStockCancelAnswers(&r, 1);
  EXPECT_EQ(before + 1, p.side[1].logs.size()) << "a repeated answer does nothing";
}

// ---- price rules ----------------------------------------------------------------------------------------

TEST(LegBookPrice, OptionPriceByKindAndStep) {
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  Put(s.szTradeCode, "510050C2603M02500");
  s.nLastPrice = 1000;
  s.nRefPrice = 900;
  // Levels with gaps. Kinds 3 to 7 ask for levels 5 down to 1 of the second side, and an empty
  // level gives way to the next lower one: kind 5 wants level 3, finds 0 there and in level 2, and
  // takes 1010 from level 1. Kinds 0 and 1 are the limits of the basic information, so without it
  // kind 0 gives 0.
  const uint32_t side1[5] = {990, 980, 0, 0, 950};
  const uint32_t side2[5] = {1010, 0, 0, 1040, 1050};
  std::memcpy(s.arrnSide1Price, side1, sizeof side1);
  std::memcpy(s.arrnSide2Price, side2, sizeof side2);
  KRMD_struOptionBasicInfo b;
  std::memset(&b, 0, sizeof b);
  b.nHighLimitPrice = 2000;
  b.nLowLimitPrice = 100;
  b.nRefPrice = 950;
  // Steps are codes, not counts of ticks. For this trading code, 3 adds 5, 4 adds 10 and -5 takes
  // off 20; the unknown code 9 changes nothing. No limit is applied afterwards: kind 1 starts at
  // the low limit 100 and with code -5 gives 80.
  struct Case {
    int kind, step;
    bool basic;
    int price;
  } cases[] = {
      {0, 0, true, 2000}, {1, 0, true, 100},  {0, 0, false, 0},   {2, 0, true, 1000}, {3, 0, true, 1050},
      {4, 0, true, 1040}, {5, 0, true, 1010}, {6, 0, true, 1010}, {7, 0, true, 1010}, {8, 0, true, 950},
      {9, 0, true, 980},  {10, 0, true, 980}, {12, 0, true, 990}, {13, 0, true, 950}, {2, 4, true, 1010},
      {2, -5, true, 980}, {2, 3, true, 1005}, {2, 9, true, 1000}, {1, -5, true, 80},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.price, KR_OptionPriceFrom(c.kind, s, c.basic ? &b : nullptr, c.step))
        << "kind " << c.kind << " step " << c.step;
  // kind 5 (second side level 3) with levels 3..1 empty falls back to the last price, then the previous
  std::memset(s.arrnSide2Price, 0, sizeof s.arrnSide2Price);
  EXPECT_EQ(1000, KR_OptionPriceFrom(5, s, &b, 0));
  // Each change removes the source used just before: the last price 1000, the snapshot's reference
  // price 900, then the basic information's 950. In the final call a step of 3 is passed to show
  // that nothing is added to a missing price.
  s.nLastPrice = 0;
  EXPECT_EQ(900, KR_OptionPriceFrom(5, s, &b, 0));
  s.nRefPrice = 0;
  EXPECT_EQ(950, KR_OptionPriceFrom(5, s, &b, 0)) << "the basic information's reference price";
  EXPECT_EQ(0, KR_OptionPriceFrom(5, s, nullptr, 3)) << "nothing found: 0, no steps";
  // ticks by trading code: 10 for other options
  Put(s.szTradeCode, "10000001");
  // Step code 4 stands for 10 ticks. The tick is 10 for this trading code, hence 1000 + 100, and 1
  // for the 159919 option below, hence 1010.
  s.nLastPrice = 1000;
  EXPECT_EQ(1100, KR_OptionPriceFrom(2, s, &b, 4));
  Put(s.szTradeCode, "159919C2603M04000");
  EXPECT_EQ(1010, KR_OptionPriceFrom(2, s, &b, 4));
}

TEST(LegBookPrice, StockStepPriceClampsAtTheLimits) {
  KRMD_struStockSnapshot s;
  std::memset(&s, 0, sizeof s);
  Put(s.szCode, "600000");
  s.arrnAskPrice[0] = 99900;
  s.arrnBidPrice[0] = 99800;
  s.nLastPrice = 99850;
  s.nPreClose = 90000;
  s.nUpperLimit = 100000;
  s.nLowerLimit = 90000;
  // Prices are in 1/10000, so a stock tick of 0.01 is 100. Selector 0 starts at the ask, 1 at the
  // bid; 2 gives 0. Buying adds the steps and selling takes them off: the bid 99800 with 'S' and
  // -3 would be 100100 and is held at 100000, and the ask 99900 with -200 would be 79900 and is
  // held at 90000.
  struct Case {
    int selector;
    char dir;
    int steps;
    int price;
  } cases[] = {
      {0, 'B', 0, 99900},   {0, 'B', 2, 100000}, {1, 'B', -1, 99700},   {1, 'S', 1, 99700},
      {1, 'S', -3, 100000}, {2, 'B', 1, 0},      {0, 'B', -200, 90000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.price, KR_StockStepPrice(c.selector, s, c.dir, c.steps)) << c.selector << c.dir << c.steps;
  s.arrnAskPrice[0] = 0;
  EXPECT_EQ(99850, KR_StockStepPrice(0, s, 'B', 0)) << "no ask: the last price";
  s.nLastPrice = 0;
  EXPECT_EQ(90000, KR_StockStepPrice(0, s, 'B', 0)) << "no trade: the previous close";
  // A fund code such as 510050 has a tick of 10, so 3 steps give 25000 + 30. Taking the zero
  // limits as bounds would press the price down to 0.
  Put(s.szCode, "510050");
  s.arrnAskPrice[0] = 25000;
  s.nUpperLimit = 0;  // limits not known: nothing held
  s.nLowerLimit = 0;
  EXPECT_EQ(25030, KR_StockStepPrice(0, s, 'B', 3)) << "fund tick 0.001";
}

// ---- side orders ---------------------------------------------------------------------------------------

namespace {

// Records what the side send hands to the trade data layer and answers with a scripted result.
struct RecordingSend : KR_ArbSendFun {
  // The members below are mutable because Send is const in the interface. result doubles as the
  // request id, so a test finds the request's mark under 17; a test sets it to -1 to play a
  // refused send.
  int result = 17;
  mutable int calls = 0;
  mutable int function = 0, count = 0, size = 0;
  mutable std::vector<char> rows;
  int Send(const KR_ArbAccount&, int fn, int n, int sz, const char* r, int64_t& packId) const override {
    ++calls;
    function = fn;
    count = n;
    size = sz;
    rows.assign(r, r + static_cast<size_t>(n) * sz);
    packId = result;
    return result;
  }
};

// An account whose shareholder rows carry the market codes 1, 2 and 12 with their own fields.
KR_ArbAccount TradeAccount(int type) {
  // The first and last byte of the login row, 0 and 219, are marked so that a test sees the whole
  // row arrive in a request. Account and seat texts carry the market code, H12 and S12 for 12, so
  // a request built from the wrong shareholder row shows at once.
  KR_ArbAccount a = Account(type, "1001");
  a.login[0] = 'L';
  a.login[219] = 'E';
  a.holders.assign(3 * KR_ARB_HOLDER_ROW, 0);
  const int markets[3] = {1, 2, 12};
  for (int i = 0; i < 3; ++i) {
    char* r = a.holders.data() + i * KR_ARB_HOLDER_ROW;
    std::strcpy(r + 24, "1001");
    std::memcpy(r + 40, &markets[i], 4);
    std::snprintf(r + 44, 16, "H%d", markets[i]);
    std::snprintf(r + 84, 32, "S%d", markets[i]);
  }
  return a;
}

}  // namespace

TEST(LegBookOrders, TradeKindTable) {
  // Even kinds buy and odd ones sell. The direction number depends on the group: 1 and 2 for kinds
  // 0, 1 and 6 to 9, but 11 to 14 for kinds 2 to 5. Kinds outside the table, including the -1 of a
  // missing closing kind, give direction 0 and an empty text.
  const int directions[10] = {1, 2, 11, 12, 13, 14, 1, 2, 1, 2};
  const char sides[10] = {'B', 'S', 'B', 'S', 'B', 'S', 'B', 'S', 'B', 'S'};
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(directions[k], KR_TradeKindDirection(k)) << k;
    EXPECT_EQ(sides[k], KR_TradeKindSide(k)) << k;
    EXPECT_STRNE("", KR_TradeKindText(k)) << k;
  }
  EXPECT_STREQ("买入开仓", KR_TradeKindText(6));
  for (int k : {-1, 10, 12}) {
    EXPECT_EQ(0, KR_TradeKindDirection(k));
    EXPECT_EQ(0, KR_TradeKindSide(k));
    EXPECT_STREQ("", KR_TradeKindText(k));
  }
  // A leg's market number is not the market code of a shareholder row: 0, 1 and 6 become 1, 2 and
  // 12. Using the leg's number directly would pick the row of another market.
  EXPECT_EQ(2, KR_MarketCodeOfLeg(1));
  EXPECT_EQ(12, KR_MarketCodeOfLeg(6));
  EXPECT_EQ(1, KR_MarketCodeOfLeg(0));
}

TEST(LegBookOrders, OptionRowsByteByByte) {
  ClockGuard clock;
  KR_ArbPositionData p;
  p.head.nId = 4;
  p.SetAccount(1, TradeAccount(KR_ARB_ACC_OPTION));
  __KR_TradeType open{2, 0, 7, 0};
  p.SetTradeType(0, 1, open);
  std::vector<__KR_BasketStock> legs = {Leg("510050C2603M02500", "10000001", "甲", 6, 1),
                                        Leg("510050P2603M02500", "10000010", "乙", 6, 2)};
  legs[0].nOpenPrice = 1234;
  legs[1].nOpenPrice = 567;
  p.SetLegs(1, 3.0, 2, 0, "", legs.data());
  RecordingSend send;
  // The quantity is the leg's unit times the side's multiple: 1 x 3 = 3 and 2 x 3 = 6. Opening
  // kind 7 sells, hence direction 2. SendSideOrders takes the side before the flag for opening (0)
  // or closing (1).
  EXPECT_EQ(1, p.SendSideOrders(1, 0, send));
  ASSERT_EQ(1, send.calls);
  EXPECT_EQ(140200, send.function);
  EXPECT_EQ(2, send.count);
  EXPECT_EQ(338, send.size);
  const CKROptionReqFun0200* r = reinterpret_cast<const CKROptionReqFun0200*>(send.rows.data());
  EXPECT_EQ('L', r[0].Common[0]);
  EXPECT_EQ('E', r[0].Common[219]);
  // The unary plus turns the field into a value. EXPECT_EQ binds its arguments to references,
  // which must not refer to misaligned fields of a packed record, and a 338-byte row with 64-bit
  // fields is one.
  EXPECT_EQ(12, +r[0].nMarket);
  EXPECT_STREQ("H12", r[0].szHolderAccount);
  EXPECT_STREQ("S12", r[0].szSeat);
  EXPECT_STREQ("10000001", r[0].szContractCode);
  EXPECT_EQ(2, +r[0].nTradeType);
  EXPECT_EQ('0', +r[0].cOpenClose);
  EXPECT_EQ('0', +r[0].cCovered);
  EXPECT_EQ(1, +r[0].nPriceType);
  EXPECT_EQ(3, +r[0].llQuantity) << "options are not rounded to lots";
  EXPECT_EQ(1234, +r[0].llPrice);
  EXPECT_EQ(6, +r[1].llQuantity);
  EXPECT_EQ('1', r[1].szBatchNo[9]) << "the reference names side 1";
  EXPECT_EQ('0', r[1].szBatchNo[8]);
  EXPECT_EQ(3, +p.side[1].legs[0].nOpenTarget);
  // what the send left behind
  ASSERT_EQ(1u, p.requests.count(17));
  // This is what later answers need: the mark under the id from the send, holding the account and
  // the reference the rows carry, and a pending trace for each code. WithRequestOwner finds the
  // position by that id.
  EXPECT_STREQ("1001", p.requests[17].szAccount);
  EXPECT_EQ(0, std::memcmp(p.requests[17].szOrderRef, r[0].szBatchNo, 24));
  EXPECT_EQ(2u, p.side[1].pending.size());
  EXPECT_EQ(1u, p.side[1].pending.count("10000010"));
  const std::vector<__KR_TradeInfo_Log> logs = p.VisibleLogs(1);
  ASSERT_EQ(2u, logs.size());
  EXPECT_STREQ("期权开仓:卖出开仓:H12,10000001,数量:3,价格:0.1234,1 ", logs[0].szText);
  EXPECT_STREQ("发送交易数据", logs[0].szCategory);
  EXPECT_EQ('0', logs[0].cResult);
}

TEST(LegBookOrders, StockQuantitiesByKind) {
  ClockGuard clock;
  // Opening takes unit x multiple, rounded to the nearest lot of 100 with halves going up: 149
  // gives 100, 150 gives 200, 1250 gives 1300, and 2.5 gives 0 and so no row. Closing starts from
  // the filled quantity instead. The closing kind comes from the opening kind, for instance 4 from
  // 3.
  struct Case {
    const char* what;
    int openClose;
    int openKind;  // the closing kind follows from it
    int unit;
    double multiple;
    int openFilled;
    int64_t quantity;  // of the row sent; -1: no row
  } cases[] = {
      {"149 rounds down to 100", 0, 0, 149, 1.0, 0, 100},
      {"150 rounds up to 200", 0, 0, 150, 1.0, 0, 200},
      {"short sell rounds too", 0, 3, 1250, 1.0, 0, 1300},
      {"2.5 x 1 rounds to 0: no row", 0, 0, 1, 2.5, 0, -1},
      {"closing kind 1 keeps odd lots", 1, 0, 100, 1.0, 250, 250},
      {"closing kind 4 truncates to 200", 1, 3, 100, 1.0, 250, 200},
      {"closing kind 5 keeps odd lots", 1, 2, 100, 1.0, 250, 250},
      {"closing without fills: no row", 1, 0, 100, 1.0, 0, -1},
  };
  for (const Case& c : cases) {
    KR_ArbPositionData p;
    p.SetAccount(0, TradeAccount(KR_ARB_ACC_CREDIT));
    __KR_TradeType open{0, 0, c.openKind, 0};
    p.SetTradeType(0, 0, open);
    std::vector<__KR_BasketStock> legs = {Leg("600000", "", "浦发", 1, c.unit)};
    // Without a price a leg gets no order row, and the cases that expect no row would pass for the
    // wrong reason.
    legs[0].nOpenPrice = legs[0].nClosePrice = 99900;
    legs[0].nOpenFilled = c.openFilled;
    p.SetLegs(0, c.multiple, 1, 0, "", legs.data());
    RecordingSend send;
    const int sent = p.SendSideOrders(0, c.openClose, send);
    if (c.quantity < 0) {
      EXPECT_EQ(0, sent) << c.what;
      EXPECT_EQ(0, send.calls) << c.what;
      continue;
    }
    ASSERT_EQ(1, send.calls) << c.what;
    EXPECT_EQ(110200, send.function);
    const CKRStockReqFun0200* r = reinterpret_cast<const CKRStockReqFun0200*>(send.rows.data());
    EXPECT_EQ(c.quantity, +r->llQuantity) << c.what;
    EXPECT_EQ(KR_TradeKindDirection(c.openClose ? KR_ArbPositionData::ClosingKindOf(c.openKind) : c.openKind),
              r->nTradeType)
        << c.what;
    EXPECT_EQ(2, +r->nMarket);
    EXPECT_STREQ("H2", r->szHolderAccount);
    EXPECT_STREQ("600000", r->szSecCode);
  }
}

TEST(LegBookOrders, RefusalsAndLegsThatCannotBeSent) {
  ClockGuard clock;
  KR_ArbPositionData p;
  KR_ArbAccount a = TradeAccount(KR_ARB_ACC_STOCK);
  a.holders.resize(KR_ARB_HOLDER_ROW);  // market code 1 only
  p.SetAccount(0, a);
  __KR_TradeType open{0, 0, 0, 0};
  p.SetTradeType(0, 0, open);
  std::vector<__KR_BasketStock> legs = {Leg("000001", "", "平安", 0, 100), Leg("600000", "", "浦发", 1, 100),
                                        Leg("000002", "", "万科", 0, 100), Leg("000002", "", "万科", 0, 100)};
  for (auto& l : legs) l.nOpenPrice = l.nClosePrice = 1000, l.nOpenFilled = 100;
  legs[0].nState = 3;
  p.SetLegs(0, 1.0, 4, 0, "", legs.data());
  RecordingSend send;
  send.result = 9;
  // Market code 1 serves the legs of market 0; 600000 with market 1 needs code 2 and is refused.
  // The other three go out, 000001 too although its state is 3. That makes one refusal row ahead
  // of three order rows in the log, and two traces, because the two rows of 000002 share one.
  EXPECT_EQ(1, p.SendSideOrders(0, 0, send));
  EXPECT_EQ(3, send.count) << "suspended legs still open; the leg without a shareholder row is left out";
  EXPECT_EQ(2u, p.side[0].pending.size()) << "two rows of one code keep one trace";
  std::vector<__KR_TradeInfo_Log> logs = p.VisibleLogs(0);
  ASSERT_EQ(4u, logs.size());
  EXPECT_STREQ("品种:600000未找到对应市场的交易账号,无法委托", logs[0].szText);
  EXPECT_EQ('1', logs[0].cResult);

  // closing: the suspended leg gets its row refused
  p.side[0].logs.clear();
  // A new id gives the closing request a mark of its own instead of replacing the one under 9.
  // Closing refuses the suspended 000001 as well as 600000, which leaves the two rows of 000002.
  send.result = 10;
  EXPECT_EQ(1, p.SendSideOrders(0, 1, send));
  EXPECT_EQ(2, send.count);
  logs = p.VisibleLogs(0);
  EXPECT_STREQ("品种:000001停牌,无法委托", logs[0].szText);

  // a refused send records nothing
  p.side[0].logs.clear();
  p.side[0].pending.clear();
  const size_t marks = p.requests.size();
  // The send is refused after the rows were built. No mark and no trace may appear, and no log row
  // may claim success with '0'. Logs and traces of the earlier sends are cleared above so that
  // they cannot hide a mistake.
  send.result = -1;
  EXPECT_EQ(0, p.SendSideOrders(0, 0, send));
  EXPECT_EQ(marks, p.requests.size());
  EXPECT_TRUE(p.side[0].pending.empty());
  for (const auto& l : p.VisibleLogs(0)) EXPECT_NE('0', l.cResult);

  // a closing kind without a direction sends nothing and logs nothing
  __KR_TradeType credit{0, 0, 4, 0};  // closing kind -1
  // Opening kind 4 leads to closing kind -1, whose direction is 0. The call then ends silently,
  // unlike a side whose legs give no row: that one gets a failure row, as the next step shows.
  p.SetTradeType(0, 0, credit);
  p.side[0].logs.clear();
  const int calls = send.calls;
  EXPECT_EQ(0, p.SendSideOrders(0, 1, send));
  EXPECT_EQ(calls, send.calls);
  EXPECT_TRUE(p.side[0].logs.empty());

  // no usable row at all: one log row
  p.side[0].legs.clear();
  __KR_TradeType buy{0, 0, 0, 0};
  p.SetTradeType(0, 0, buy);
  EXPECT_EQ(0, p.SendSideOrders(0, 0, send));
  ASSERT_EQ(1u, p.side[0].logs.size());
  EXPECT_STREQ("没有委托数据.", p.side[0].logs[0].szText);
  EXPECT_EQ('1', p.side[0].logs[0].cResult);

  // a leg without a price: no row, a failure row
  std::vector<__KR_BasketStock> free = {Leg("000001", "", "平安", 0, 100)};
  p.SetLegs(0, 1.0, 1, 0, "", free.data());
  p.side[0].logs.clear();
  EXPECT_EQ(0, p.SendSideOrders(0, 0, send));
  ASSERT_EQ(2u, p.side[0].logs.size());
  EXPECT_EQ('1', p.side[0].logs[0].cResult);
}

// ---- fill accounting and status advance ------------------------------------------------------------------

namespace {

CKROptionAnsFun0306 OptionTrade(const char* code, int direction, char kind, int64_t qty, int64_t price) {
  CKROptionAnsFun0306 r = OptFill("1001", code, "A1", 20260105, kind, 0);
  r.nTradeType = direction;
  r.llFilledQty = qty;
  r.llAvgPrice = price;
  return r;
}

// The direction of a stock fill goes into nKind, where an option fill has nTradeType.
CKRStockAnsFun0306 StockTrade(const char* code, int direction, int64_t qty, int64_t price) {
  CKRStockAnsFun0306 r = StockFill("2002", code, "S1", 20260105, '0');
  r.nKind = direction;
  r.llFillQty = qty;
  r.llFillPrice = price;
  return r;
}

// Side 0: one option leg (opening kind 6 buys, closing 9 sells), target 2; side 1 (when it has legs):
// one stock leg (opening kind 0 buys, closing 1 sells), target 100.
KR_ArbPositionData FillPosition(bool side1Legs) {
  KR_ArbPositionData p = TwoSided();
  __KR_TradeType o0{2, 0, 6, 0}, o1{2, 0, 0, 0};
  p.SetTradeType(0, 0, o0);
  p.SetTradeType(0, 1, o1);
  std::vector<__KR_BasketStock> l0 = {Leg("510050C2603M02500", "10000001", "甲", 6, 1)};
  // Targets are given by hand, because UpdateFills works them out at status 0 and 8 while the
  // tests also start at running statuses and need sides that can complete.
  l0[0].nOpenTarget = 2;
  l0[0].nCloseTarget = 2;
  p.SetLegs(0, 2.0, 1, 0, "", l0.data());
  if (side1Legs) {
    std::vector<__KR_BasketStock> l1 = {Leg("510050", "", "50ETF", 1, 100)};
    l1[0].nOpenTarget = 100;
    l1[0].nCloseTarget = 100;
    p.SetLegs(1, 1.0, 1, 0, "", l1.data());
  }
  return p;
}

}  // namespace

TEST(LegBookFills, AverageOfTheRightDirectionAndKind) {
  KR_ArbPositionData p = FillPosition(false);
  p.head.nStatus = 1;
  p.side[0].legs[0].nOpenTarget = 600;
  // 300 x 1200 + 200 x 1250 = 610000, and over 500 that is 1220. The last three rows must not
  // count, and their price 9999 would shift the average visibly. save starts as true to show that
  // the call writes it even when nothing is to be saved.
  p.side[0].optFills = {OptionTrade("10000001", 1, '0', 300, 1200), OptionTrade("10000001", 1, '0', 200, 1250),
                        OptionTrade("10000001", 2, '0', 50, 9999),   // the other direction
                        OptionTrade("10000001", 1, '1', 70, 9999),   // a withdrawal
                        OptionTrade("10000002", 1, '0', 80, 9999)};  // another leg
  bool save = true;
  EXPECT_EQ(0, p.UpdateFills(&save));
  EXPECT_EQ(500, +p.side[0].legs[0].nOpenFilled);
  EXPECT_EQ(1220, +p.side[0].legs[0].nOpenAvgPrice);
  EXPECT_EQ(1, +p.head.nStatus) << "500 of 600: not complete";
  EXPECT_FALSE(save);
  // progress: done 500 x 0.1220 = 61; remaining 100 at the reference price 0.1300 = 13
  p.side[0].legs[0].nPrevPrice = 1300;
  // The 61 done out of 61 + 13 = 74 make about 82.43 percent. What remains is valued at the
  // reference price, as it has no trade price. Without fills and without a reference price the
  // total is 0, and the progress has to be 0 instead of a division by zero.
  p.UpdateFills(&save);
  const double progress = p.head.dOpenProgress;
  EXPECT_NEAR(61.0 / 74.0 * 100, progress, 1e-9);
  // no prices at all: progress 0
  p.side[0].optFills.clear();
  p.side[0].legs[0].nPrevPrice = 0;
  p.UpdateFills(&save);
  const double none = p.head.dOpenProgress;
  EXPECT_EQ(0.0, none);
  KR_ArbPositionData empty;
  EXPECT_EQ(-1, empty.UpdateFills(&save)) << "no legs";
}

TEST(LegBookFills, AveragePriceIsExactAndTruncatedOnce) {
  // Amounts are summed exactly and divided once: (1 x 1299 + 2 x 1000) / 3 = 3299 / 3 gives 1099.
  // In the second case 200800 / 200 is exactly 1004, so a sum that falls short by the smallest
  // fraction would already truncate to 1003.
  struct Case {
    int64_t q1, p1, q2, p2;
    int average;
  } cases[] = {
      {300, 1200, 200, 1250, 1220},
      {100, 1000, 100, 1008, 1004},  // a floating-point sum gave 1003
      {100, 1000, 100, 1040, 1020},  // and 1019 here
      {100, 1000, 100, 1001, 1000},  // 1000.5 truncated
      {1, 1299, 2, 1000, 1099},      // 1099.67 truncated
  };
  for (const Case& c : cases) {
    KR_ArbPositionData p = FillPosition(false);
    p.head.nStatus = 1;
    p.side[0].optFills = {OptionTrade("10000001", 1, '0', c.q1, c.p1), OptionTrade("10000001", 1, '0', c.q2, c.p2)};
    bool save = false;
    p.UpdateFills(&save);
    EXPECT_EQ(c.average, +p.side[0].legs[0].nOpenAvgPrice) << c.q1 << "@" << c.p1 << " " << c.q2 << "@" << c.p2;
  }
}

// At status 0 the opening target comes from unit and multiple: 1 x 2 = 2 for the option, 150 taken
// up to 200 for the stock. At status 8 the closing target follows the filled quantities set by
// hand, which survive although there are no fill rows. Changing the opening kind to 3 makes the
// closing kind 4, and 250 becomes 300.
TEST(LegBookFills, TargetsAtStatusZeroAndEight) {
  KR_ArbPositionData p = FillPosition(true);
  p.side[1].legs[0].nUnitQty = 150;
  bool save = false;
  p.UpdateFills(&save);
  EXPECT_EQ(2, +p.side[0].legs[0].nOpenTarget) << "option: per-unit x multiple";
  EXPECT_EQ(200, +p.side[1].legs[0].nOpenTarget) << "stock: per-unit rounded up to lots";
  p.head.nStatus = 8;
  p.side[0].legs[0].nOpenFilled = 3;
  p.side[1].legs[0].nOpenFilled = 250;
  p.UpdateFills(&save);
  EXPECT_EQ(3, +p.side[0].legs[0].nCloseTarget);
  EXPECT_EQ(250, +p.side[1].legs[0].nCloseTarget) << "closing kind 1 keeps odd lots";
  __KR_TradeType margin{2, 0, 3, 0};  // short sell: closing kind 4 rounds
  p.SetTradeType(0, 1, margin);
  p.UpdateFills(&save);
  EXPECT_EQ(300, +p.side[1].legs[0].nCloseTarget);
}

TEST(LegBookFills, StatusAdvancesAsSidesComplete) {
  // The statuses as the cases use them: 1 and 2 have side 0 or side 1 sent alone, 4 and 6 that
  // side filled, 3 both sent, 5 and 7 side 0 or side 1 of the two filled, 8 opened. Closing
  // repeats this: 9 and 10, 12 and 14, 11, 13 and 15, and 16 for closed.
  struct Case {
    const char* what;
    bool side1Legs;
    int status;
    bool fill0, fill1;   // the side's fills reach its target
    int after1, after2;  // status after one and after two passes
    bool save1;
  } cases[] = {
      {"3, no side-1 legs, side 0 filled", false, 3, true, false, 8, 8, true},
      {"1, no side-1 legs: 1 -> 4 -> 3, then 3 -> 5 -> 8", false, 1, true, false, 3, 8, false},
      {"3, side 0 filled only", true, 3, true, false, 5, 5, false},
      {"3, both filled", true, 3, true, true, 8, 8, true},
      {"3, side 1 filled only", true, 3, false, true, 7, 7, false},
      {"7, side 0 filled", true, 7, true, true, 8, 8, true},
      {"2, side 1 filled", true, 2, false, true, 6, 6, true},
      {"1, side 0 filled", true, 1, true, false, 4, 4, true},
      {"3, nothing filled", true, 3, false, false, 3, 3, false},
      {"11, both closed", true, 11, true, true, 16, 16, true},
      {"11, side 1 closed", true, 11, false, true, 15, 15, false},
      {"9, side 0 closed", true, 9, true, false, 12, 12, true},
      {"10, side 1 closed", true, 10, false, true, 14, 14, true},
      {"13, side 1 closed", true, 13, true, true, 16, 16, true},
  };
  for (const Case& c : cases) {
    KR_ArbPositionData p = FillPosition(c.side1Legs);
    p.head.nStatus = c.status;
    const bool closing = c.status > 8;
    if (c.fill0) p.side[0].optFills = {OptionTrade("10000001", closing ? 2 : 1, '0', 2, 1000)};
    if (c.fill1) p.side[1].stockFills = {StockTrade("510050", closing ? 2 : 1, 100, 25000)};
    // save is raised when the pass completes the sides that were sent: 3 to 8 and 1 to 4 raise it,
    // 3 to 5 does not, because side 1 is still running.
    bool save = false;
    ASSERT_EQ(0, p.UpdateFills(&save)) << c.what;
    EXPECT_EQ(c.after1, +p.head.nStatus) << c.what;
    EXPECT_EQ(c.save1, save) << c.what;
    // Without new fills the status has to stay, with one exception: without side-1 legs status 1
    // goes to 3 in the first pass and reaches 8 in the second.
    p.UpdateFills(&save);
    EXPECT_EQ(c.after2, +p.head.nStatus) << c.what;
  }
}

// ---- runs and cancels ----------------------------------------------------------------------------------

namespace {

// Records the function of every request; refuses every send when result is 0.
struct ScriptedSend : KR_ArbSendFun {
  // The id grows with the number of requests, 32 for the first and 33 for the second, so a run
  // that sends for two sides leaves two marks instead of one overwritten. A refused send gets id 0
  // and is recorded all the same.
  int result = 31;
  mutable std::vector<int> functions;
  mutable std::vector<std::vector<char>> bodies;
  int Send(const KR_ArbAccount&, int fn, int n, int sz, const char* r, int64_t& packId) const override {
    functions.push_back(fn);
    bodies.emplace_back(r, r + static_cast<size_t>(n) * sz);
    packId = result ? result + static_cast<int>(functions.size()) : 0;
    return result;
  }
};

// The row is written by byte offsets and not by field names, so the tests check the layout
// independently of the record's declaration. Bytes 340 to 375 hold their own offset cut to a char;
// the cancel request has to carry this 36-byte tail at 366 to 401, where a shift by one byte would
// show.
CKROptionAnsFun0304 OptCancellable(const char* code, const char* contract, int direction) {
  CKROptionAnsFun0304 r;
  std::memset(&r, 0, sizeof r);
  char* b = reinterpret_cast<char*>(&r);
  const int market = 12;
  std::memcpy(b + 40, &market, 4);
  std::strcpy(b + 44, "H12");
  std::strcpy(b + 60, "SEAT");
  std::strcpy(b + 92, code);
  std::strcpy(b + 260, contract);
  std::strcpy(b + 284, "D2");
  std::memcpy(b + 334, &direction, 4);
  b[338] = '1';
  b[339] = '0';
  for (int i = 340; i < 376; ++i) b[i] = static_cast<char>(i);
  return r;
}

// The stock row has other offsets: its 40-byte tail from 254 to 293 comes out at 368 to 407 of the
// cancel request. The direction also sits at 254, so a test that depends on it has to overwrite
// the pattern there.
CKRStockAnsFun0304 StockCancellable(const char* code, const char* contract) {
  CKRStockAnsFun0304 r;
  std::memset(&r, 0, sizeof r);
  char* b = reinterpret_cast<char*>(&r);
  const int market = 2;
  std::memcpy(b + 40, &market, 4);
  std::strcpy(b + 44, "H2");
  std::strcpy(b + 60, "SEAT2");
  std::strcpy(b + 92, code);
  std::strcpy(b + 180, contract);
  std::strcpy(b + 204, "D9");
  for (int i = 254; i < 294; ++i) b[i] = static_cast<char>(i);
  return r;
}

// Side 0: an option account with one option leg (kind 6 opens, its closing kind closes); side 1 (when it
// has legs): a stock account with one stock leg (kind 0 opens). Prices set, 100 of each opened.
KR_ArbPositionData RunPosition(bool side1Legs) {
  KR_ArbPositionData p;
  p.head.nId = 3;
  p.SetAccount(0, TradeAccount(KR_ARB_ACC_OPTION));
  p.SetAccount(1, TradeAccount(KR_ARB_ACC_STOCK));
  __KR_TradeType o0{2, 0, 6, 0}, o1{2, 0, 0, 0};
  p.SetTradeType(0, 0, o0);
  p.SetTradeType(0, 1, o1);
  std::vector<__KR_BasketStock> l0 = {Leg("510050C2603M02500", "10000001", "甲", 6, 1)};
  l0[0].nOpenPrice = 1000;
  l0[0].nClosePrice = 900;
  l0[0].nOpenFilled = 100;
  p.SetLegs(0, 1.0, 1, 0, "", l0.data());
  if (side1Legs) {
    std::vector<__KR_BasketStock> l1 = {Leg("510050", "", "50ETF", 1, 100)};
    l1[0].nOpenPrice = 25000;
    l1[0].nClosePrice = 25100;
    l1[0].nOpenFilled = 100;
    p.SetLegs(1, 1.0, 1, 0, "", l1.data());
  }
  return p;
}

}  // namespace

TEST(LegBookRun, StatusRequestsSendsAndMerges) {
  // requested is the status asked for and newStatus the one reached, which can merge both.
  // Requests 1, 2 and 3 open side 0, side 1 or both; 9, 10 and 11 close them. From 1 a request for
  // 2 leads to 3; from 4, where side 0 is already filled, it leads to 5. functions lists the
  // requests in the order sent.
  struct Case {
    int status;
    bool side1Legs;
    bool cancellables;
    int requested;
    int sendResult;
    int result;
    int newStatus;
    std::vector<int> functions;
  };
  // The order functions for options and stocks, then their cancel forms. The early close from 3
  // cancels on both sides before it orders, although side 0 alone is to be closed; open orders
  // left there could still be filled.
  const int kO = 140200, kS = 110200, kOC = 140201, kSC = 110201;
  const Case cases[] = {
      {0, true, false, 3, 31, 0, 3, {kO, kS}},
      {0, false, false, 3, 31, 0, 3, {kO}},  // side 1 without legs is not sent
      {0, true, false, 1, 31, 0, 1, {kO}},
      {1, true, false, 2, 31, 0, 3, {kS}},
      {2, true, false, 1, 31, 0, 3, {kO}},
      {4, true, false, 2, 31, 0, 5, {kS}},
      {6, true, false, 1, 31, 0, 7, {kO}},
      {8, true, false, 1, 31, 0, 1, {kO}},  // an opened position accepts new opening orders
      {8, true, false, 11, 31, 0, 11, {kO, kS}},
      {8, true, true, 9, 31, 0, 9, {kO}},            // opened: no cancels before the close
      {3, true, true, 9, 31, 0, 9, {kOC, kSC, kO}},  // early close: both sides' cancels first
      {3, true, false, 10, 31, 0, 10, {kS}},         // nothing kept to cancel
      {9, true, false, 10, 31, 0, 11, {kS}},         // the other side joins the close
      {10, true, false, 9, 31, 0, 11, {kO}},
      {12, true, false, 10, 31, 0, 13, {kS}},
      {14, true, false, 9, 31, 0, 15, {kO}},
      {9, true, false, 9, 31, 0, 9, {}},  // already closing: log rows only
      {11, true, false, 11, 31, 0, 11, {}},
      {13, true, false, 10, 31, 0, 13, {}},
      {3, true, false, 2, 31, -1, 3, {}},  // refusals
      {9, true, false, 1, 31, -1, 9, {}},
      {16, true, false, 9, 31, -1, 16, {}},
      {0, true, false, -1, 31, -1, 0, {}},
      {0, true, false, 3, 0, -1, 0, {kO, kS}},  // every send refused: the status stays
      {0, true, false, 5, 31, -1, 0, {}},       // a request that sends nothing
      {0, true, false, 8, 31, -1, 0, {}},
  };
  ClockGuard clock;
  for (const Case& c : cases) {
    KR_ArbPositionData p = RunPosition(c.side1Legs);
    p.head.nStatus = c.status;
    if (c.cancellables) {
      const CKROptionAnsFun0304 o = OptCancellable("10000001", "C1", 1);
      p.side[0].optCancellables.push_back(o);
      const CKRStockAnsFun0304 s = StockCancellable("510050", "C2");
      p.side[1].stockCancellables.push_back(s);
    }
    ScriptedSend send;
    send.result = c.sendResult;
    const std::string what = "status " + std::to_string(c.status) + " requested " + std::to_string(c.requested);
    EXPECT_EQ(c.result, p.Run(c.requested, send, 0x1234, 2100)) << what;
    EXPECT_EQ(c.newStatus, p.head.nStatus) << what;
    EXPECT_EQ(c.functions, send.functions) << what;
    const std::vector<__KR_TradeInfo_Log> logs = p.VisibleLogs(0);
    const bool failureRow =
        !logs.empty() && logs.back().cResult == '1' && std::strstr(logs.back().szText, "状态保持") != nullptr;
    // A failure row is expected when a run was tried and nothing went out: refused sends, or the
    // requests 5 and 8. Requests refused beforehand leave none: a closed position, a negative
    // request, opening again at 3, and opening while the close is under way.
    EXPECT_EQ(c.result == -1 && c.status != 16 && c.requested >= 0 && !(c.status == 3 && c.requested <= 3) &&
                  !(c.status > 8 && c.requested <= 3),
              failureRow)
        << what << ": a run that sends nothing says so";
  }
}

TEST(LegBookRun, StartStampsAndTheAlreadyClosingRows) {
  ClockGuard clock;
  KR_ArbPositionData p = RunPosition(true);
  ScriptedSend send;
  // The first run stamps the opening date and time, the second the closing ones, with 93005123 /
  // 1000 = 93005 as hhmmss. The closing date has to stay 0 until then. The third run asks for a
  // close already under way: it still returns 0 but adds one failure row.
  ASSERT_EQ(0, p.Run(3, send, 0, 0));
  EXPECT_EQ(g_date, p.head.nOpenDate);
  EXPECT_EQ(g_time / 1000, p.head.nOpenTime);
  EXPECT_EQ(0, p.head.nCloseDate);
  ASSERT_EQ(0, p.Run(11, send, 0, 0));
  EXPECT_EQ(g_date, p.head.nCloseDate);
  EXPECT_EQ(g_time / 1000, p.head.nCloseTime);
  for (int s = 0; s < 2; ++s) {
    bool open = false, close = false;
    for (const __KR_TradeInfo_Log& l : p.side[s].logs) {
      open |= std::strcmp(l.szText, "开始建仓") == 0 && l.nHidden == 1;
      close |= std::strcmp(l.szText, "开始平仓") == 0 && l.nHidden == 1;
    }
    EXPECT_TRUE(open && close) << s;
  }
  const size_t before = p.side[1].logs.size();
  ASSERT_EQ(0, p.Run(11, send, 0, 0));
  ASSERT_EQ(before + 1, p.side[1].logs.size());
  EXPECT_EQ('1', p.side[1].logs.back().cResult);
  EXPECT_STREQ("已经进行平仓操作，不需要在进行平仓", p.side[1].logs.back().szText);
}

TEST(LegBookCancels, OptionCancelRowsByteByByteWithOneReSendEntryPerCode) {
  ClockGuard clock;
  KR_ArbPositionData p = RunPosition(true);
  // C1 and C3 are orders of one code. Three cancel rows go out, 3 x 402 bytes, but re-send entries
  // are kept by code: two remain, and the one for 10000001 holds the row of C1.
  const CKROptionAnsFun0304 rows[3] = {OptCancellable("10000001", "C1", 1), OptCancellable("10000002", "C2", 2),
                                       OptCancellable("10000001", "C3", 1)};
  ScriptedSend send;
  __KR_TradeType type{4, -2, 6, 14};
  bool sent = false;
  // The result 0 does not tell whether a request left; sent does. The type and the 1 after it ask
  // for re-send entries, which also keep 0xABCD and 2200 as window and message.
  EXPECT_EQ(0, p.CancelOptionOrders(0, rows, 3, &type, 1, send, 0xABCD, 2200, &sent));
  EXPECT_TRUE(sent);
  ASSERT_EQ(std::vector<int>{140201}, send.functions);
  ASSERT_EQ(3u * 402, send.bodies[0].size());
  const char* b = send.bodies[0].data() + 402;  // the second row
  const CKROptionReqFun0201* r = reinterpret_cast<const CKROptionReqFun0201*>(b);
  EXPECT_EQ('L', r->Common[0]);
  EXPECT_EQ('E', r->Common[219]);
  EXPECT_EQ(12, +r->nMarket);
  EXPECT_STREQ("H12", r->szHolderAccount);
  EXPECT_STREQ("SEAT", r->szSeat);
  EXPECT_STREQ("10000002", r->szContractCode);
  EXPECT_STREQ("C2", r->szOrderNo);
  EXPECT_STREQ("D2", r->szDeclareNo);
  EXPECT_EQ('K', r->szBatchNo[0]);
  EXPECT_EQ('1', r->szBatchNo[8]) << "cancel kind";
  EXPECT_EQ('0', r->szBatchNo[9]) << "side 0";
  EXPECT_EQ(2, +r->nTradeType);
  EXPECT_EQ('1', r->cOpenClose);
  EXPECT_EQ('0', r->cCovered);
  for (int i = 366; i < 402; ++i) ASSERT_EQ(static_cast<char>(i - 366 + 340), b[i]) << i;
  ASSERT_EQ(1u, p.requests.size());
  EXPECT_STREQ("1001", p.requests.begin()->second.szAccount);
  EXPECT_EQ(0, std::memcmp(p.requests.begin()->second.szOrderRef, r->szBatchNo, 24));
  ASSERT_EQ(2u, p.side[0].optReSends.size()) << "one entry per code";
  const KR_ArbReSend& e = p.side[0].optReSends.at("10000001");
  EXPECT_EQ(0, std::memcmp(e.cancelRow.data(), send.bodies[0].data(), 402)) << "the first row of a code stays";
  EXPECT_EQ(-2, e.type.nStepCode);
  EXPECT_EQ(14, e.type.nChaseKind);
  EXPECT_EQ(0xABCDu, e.notify);
  EXPECT_EQ(2200, e.message);
  EXPECT_EQ(9 * 3600 + 30 * 60 + 5, e.madeSeconds);
  EXPECT_EQ(150, e.lifetime);
  EXPECT_TRUE(p.VisibleLogs(0).empty()) << "plain cancels write no log row";
}

TEST(LegBookCancels, StockRowsRefusalsAndSidesOfTheOtherKind) {
  ClockGuard clock;
  KR_ArbPositionData p = RunPosition(true);
  const CKRStockAnsFun0304 row = StockCancellable("510050", "C7");
  const CKROptionAnsFun0304 opt = OptCancellable("10000001", "C1", 1);
  ScriptedSend send;
  // A null list or a count of 0 is an error. A side of the other kind, or an unknown side 2, gives
  // 0 without a request, so a caller cannot take 0 as proof that something was sent.
  EXPECT_EQ(-1, p.CancelStockOrders(1, nullptr, 1, nullptr, 0, send, 0, 0));
  EXPECT_EQ(-1, p.CancelStockOrders(1, &row, 0, nullptr, 0, send, 0, 0));
  EXPECT_EQ(0, p.CancelStockOrders(0, &row, 1, nullptr, 0, send, 0, 0)) << "side 0 is an option side";
  EXPECT_EQ(0, p.CancelOptionOrders(1, &opt, 1, nullptr, 0, send, 0, 0)) << "side 1 is a stock side";
  EXPECT_EQ(0, p.CancelStockOrders(2, &row, 1, nullptr, 0, send, 0, 0));
  EXPECT_TRUE(send.functions.empty());
  // sent starts as true to prove that a refused send clears it. ScriptedSend records the refused
  // body too, which is why the accepted one is bodies[1] below.
  send.result = 0;  // refused: nothing recorded
  bool sent = true;
  EXPECT_EQ(0, p.CancelStockOrders(1, &row, 1, nullptr, 1, send, 0, 0, &sent));
  EXPECT_FALSE(sent);
  EXPECT_TRUE(p.requests.empty());
  EXPECT_TRUE(p.side[1].stockReSends.empty());
  send.result = 40;
  EXPECT_EQ(0, p.CancelStockOrders(1, &row, 1, nullptr, 1, send, 0, 0, &sent));
  EXPECT_TRUE(sent);
  ASSERT_EQ(2u, send.bodies.size());
  const char* b = send.bodies[1].data();
  ASSERT_EQ(408u, send.bodies[1].size());
  const CKRStockReqFun0201* r = reinterpret_cast<const CKRStockReqFun0201*>(b);
  EXPECT_EQ(2, +r->nMarket);
  EXPECT_STREQ("H2", r->szHolderAccount);
  EXPECT_STREQ("SEAT2", r->szSeat);
  EXPECT_STREQ("510050", r->szSecCode);
  EXPECT_STREQ("C7", r->szOrderNo);
  EXPECT_STREQ("D9", r->szDeclareNo);
  EXPECT_EQ('1', r->szBatchNo[9]) << "side 1";
  for (int i = 368; i < 408; ++i) ASSERT_EQ(static_cast<char>(i - 368 + 254), b[i]) << i;
  EXPECT_EQ(1u, p.requests.size());
  ASSERT_EQ(1u, p.side[1].stockReSends.count("510050"));
  EXPECT_EQ(0, p.side[1].stockReSends.at("510050").type.nTradeKind) << "no new type: zeros";
}

// ---- chase -------------------------------------------------------------------------------------------------

namespace {

// Price checks its own arguments: it may be asked for 10000003 alone, with price kind 5 and step
// 1, because the market chases need no price. Send keeps the window and message it was given last.
struct ChaseHooks : KR_ArbChaseHooks {
  int price = 1234;
  int result = 51;
  mutable std::vector<std::vector<char>> bodies;
  mutable uint64_t notify = 0;
  mutable int message = 0;
  int Price(const char* code, int kind, int step) const override {
    EXPECT_STREQ("10000003", code);
    EXPECT_EQ(5, kind);
    EXPECT_EQ(1, step);
    return price;
  }
  int Send(const KR_ArbAccount&, uint64_t n, int m, int fn, int count, int size, const char* rows,
           int64_t& packId) const override {
    EXPECT_EQ(140200, fn);
    notify = n;
    message = m;
    bodies.emplace_back(rows, rows + static_cast<size_t>(count) * size);
    packId = result;
    return result;
  }
};

// Fill and order rows share the offsets from 40 to 260 used here and differ behind them, so the
// rest comes as arguments: state, withdrawn quantity and direction at 357, 408 and 358 for a fill,
// at 333, 384 and 334 for an order. Open or close, covered and price type follow the direction at
// +4, +5 and +6.
template <class Row>
Row ProofRow(const char* code, const char* contract, int stateAt, char state, int withdrawnAt, int64_t withdrawn,
             int directionAt) {
  Row r;
  std::memset(&r, 0, sizeof r);
  char* b = reinterpret_cast<char*>(&r);
  const int market = 12, direction = 2, priceType = 1;
  std::memcpy(b + 40, &market, 4);
  std::strcpy(b + 44, "H12");
  std::strcpy(b + 60, "SEAT");
  std::strcpy(b + 92, code);
  std::strcpy(b + 260, contract);
  b[stateAt] = state;
  std::memcpy(b + withdrawnAt, &withdrawn, 8);
  std::memcpy(b + directionAt, &direction, 4);
  b[directionAt + 4] = '1';
  b[directionAt + 5] = '0';
  std::memcpy(b + directionAt + 6, &priceType, 4);
  return r;
}
CKROptionAnsFun0306 FillProof(const char* code, const char* contract, char kind, int64_t withdrawn) {
  return ProofRow<CKROptionAnsFun0306>(code, contract, 357, kind, 408, withdrawn, 358);
}
CKROptionAnsFun0303 OrderProof(const char* code, const char* contract, char state, int64_t withdrawn) {
  return ProofRow<CKROptionAnsFun0303>(code, contract, 333, state, 384, withdrawn, 334);
}

// Side 0 holds four re-send entries: 10000001 (FAK), 10000002 (FOK), 10000003 (limit, kind 5, step 1)
// and 10000004 (limit), cancelled as contracts C1..C4. C1 is proven by a fill row, C2 and C3 by order
// rows; C4 has a trade fill and an order row with nothing withdrawn, which prove nothing.
KR_ArbPositionData ChasePosition() {
  KR_ArbPositionData p = RunPosition(false);
  p.head.nStatus = 3;
  const char* codes[4] = {"10000001", "10000002", "10000003", "10000004"};
  // Chase kinds 14 and 13 go out at market as FAK and FOK; 5 is a price kind for a limit order.
  // The entries are made by real cancel calls with windows 0x100 to 0x103 and messages 3000 to
  // 3003, so a test can tell whose window the chase uses.
  const int kinds[4] = {14, 13, 5, 5};
  ScriptedSend send;
  for (int i = 0; i < 4; ++i) {
    const std::string contract = "C" + std::to_string(i + 1);
    const CKROptionAnsFun0304 row = OptCancellable(codes[i], contract.c_str(), 2);
    __KR_TradeType type{2, 1, 6, kinds[i]};
    p.CancelOptionOrders(0, &row, 1, &type, 1, send, 0x100 + i, 3000 + i);
  }
  p.requests.clear();
  p.side[0].optFills = {FillProof("10000001", "C1", '1', 3), FillProof("10000004", "C4", '0', 9)};
  p.side[0].optOrders = {OrderProof("10000002", "C2", '5', 2), OrderProof("10000003", "C3", '6', 4),
                         OrderProof("10000004", "C4", '6', 0)};
  return p;
}

}  // namespace

TEST(LegBookChase, ProvenEntriesAreOrderedAgainInOneRequest) {
  ClockGuard clock;
  KR_ArbPositionData p = ChasePosition();
  ChaseHooks hooks;
  // An entry is proven by a withdrawal fill, or by an order row with status 5 or 6, that reports a
  // withdrawn quantity above 0. That quantity is ordered again: 3, 2 and 4. C4 has 0 withdrawn in
  // its order row and waits. The three rows share one request, whose window comes from the fourth
  // entry although it gave no row.
  EXPECT_EQ(0, p.ChaseOrders(hooks));
  ASSERT_EQ(1u, hooks.bodies.size());
  ASSERT_EQ(3u * 338, hooks.bodies[0].size());
  EXPECT_EQ(0x103u, hooks.notify) << "the window of the last entry visited";
  EXPECT_EQ(3003, hooks.message);
  const CKROptionReqFun0200* r = reinterpret_cast<const CKROptionReqFun0200*>(hooks.bodies[0].data());
  // The FAK and FOK rows carry price types 4 and 6 with price 0, the limit row type 1 with the
  // price from the hook. Market, account, direction and open or close repeat the cancelled order.
  const struct {
    const char* code;
    int64_t quantity;
    int priceType;
    int64_t price;
  } want[3] = {{"10000001", 3, 4, 0}, {"10000002", 2, 6, 0}, {"10000003", 4, 1, 1234}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(want[i].code, r[i].szContractCode) << i;
    EXPECT_EQ(want[i].quantity, +r[i].llQuantity) << i;
    EXPECT_EQ(want[i].priceType, +r[i].nPriceType) << i;
    EXPECT_EQ(want[i].price, +r[i].llPrice) << i;
    EXPECT_EQ(12, +r[i].nMarket) << i;
    EXPECT_STREQ("H12", r[i].szHolderAccount) << i;
    EXPECT_EQ(2, +r[i].nTradeType) << i;
    EXPECT_EQ('1', r[i].cOpenClose) << i;
    EXPECT_EQ('L', r[i].Common[0]) << i;
    EXPECT_EQ('2', r[i].szBatchNo[8]) << i;
  }
  ASSERT_EQ(1u, p.side[0].optReSends.size());
  EXPECT_EQ(1u, p.side[0].optReSends.count("10000004")) << "an unproven entry waits";
  EXPECT_EQ(1u, p.requests.count(51));
  EXPECT_EQ(3u, p.side[0].pending.size());
  const std::vector<__KR_TradeInfo_Log> logs = p.VisibleLogs(0);
  ASSERT_EQ(3u, logs.size());
  EXPECT_STREQ("追单:买入开仓:H12,10000001,数量:3,市价委托:FAK ", logs[0].szText);
  EXPECT_STREQ("追单:买入开仓:H12,10000002,数量:2,市价委托:FOK ", logs[1].szText);
  EXPECT_STREQ("追单:买入开仓:H12,10000003,数量:4,价格:0.1234,1 ", logs[2].szText);
}

TEST(LegBookChase, LimitChasesWaitForPricesAndRefusedSendsDropTheirEntries) {
  ClockGuard clock;
  KR_ArbPositionData p = ChasePosition();
  ChaseHooks hooks;
  // Two entries stay behind: the limit chase of 10000003 for want of a price, and the unproven
  // 10000004.
  hooks.price = 0;  // no market data: the limit chase waits, the market chases go
  p.ChaseOrders(hooks);
  ASSERT_EQ(1u, hooks.bodies.size());
  EXPECT_EQ(2u * 338, hooks.bodies[0].size());
  EXPECT_EQ(2u, p.side[0].optReSends.size());
  EXPECT_EQ(1u, p.side[0].optReSends.count("10000003"));

  KR_ArbPositionData q = ChasePosition();
  ChaseHooks refused;
  // A refused chase is given up: its three entries are removed and one log row names them, while
  // no mark or trace is written. Had they stayed, they would still be proven and the next call
  // would send them again.
  refused.result = 0;
  q.ChaseOrders(refused);
  EXPECT_EQ(1u, refused.bodies.size());
  EXPECT_TRUE(q.requests.empty());
  EXPECT_TRUE(q.side[0].pending.empty());
  ASSERT_EQ(1u, q.side[0].optReSends.size()) << "the entries of the rows taken are dropped";
  const std::vector<__KR_TradeInfo_Log> logs = q.VisibleLogs(0);
  ASSERT_EQ(1u, logs.size());
  EXPECT_EQ('1', logs[0].cResult);
  EXPECT_STREQ("追单发送失败,放弃追单:10000001,10000002,10000003", logs[0].szText);

  KR_ArbPositionData none = ChasePosition();  // nothing proven: nothing sent, nothing changes
  none.side[0].optFills.clear();
  none.side[0].optOrders.clear();
  ChaseHooks idle;
  none.ChaseOrders(idle);
  EXPECT_TRUE(idle.bodies.empty());
  EXPECT_EQ(4u, none.side[0].optReSends.size());
}

// ---- cancel and re-order of unfinished legs ----------------------------------------------------------------

namespace {

// Order prices of the market: fixed, with every question kept.
struct FixedQuotes : KR_ArbQuoteFun {
  // Each question is kept as code, price kind and step, so a test can check that a price was asked
  // for the right leg and with the new type's values. A price of 0 plays a market without data.
  int option = 1234;
  int stock = 25100;
  mutable std::vector<std::string> asked;  // "<code>:<price kind>:<step code>"
  int OptionPrice(const __KR_BasketStock& leg, int kind, int step) const override {
    asked.push_back(std::string(leg.szCode) + ":" + std::to_string(kind) + ":" + std::to_string(step));
    return option;
  }
  int StockPrice(const __KR_BasketStock& leg, int kind, int step) const override {
    asked.push_back(std::string(leg.szCode) + ":" + std::to_string(kind) + ":" + std::to_string(step));
    return stock;
  }
};

// The two codes find the leg, and nRemain is the quantity a re-order starts from. The other fields
// stay 0, so the tests also show that they are not needed.
__KR_Unfinish Unfinished(const char* code, const char* optionCode, int remain) {
  __KR_Unfinish u;
  std::memset(&u, 0, sizeof u);
  Put(u.szCode, code);
  Put(u.szOptionCode, optionCode);
  u.nRemain = remain;
  return u;
}

// Takes hhmmss and adds the milliseconds as three zeros: 100229 becomes 100229000, which is
// 10:02:29.000. Even 235959000 fits an int.
void SetClock(int hhmmss) {
  g_time = hhmmss * 1000;
}

// Side 0 trades three option legs (kind 6 opens: direction 1); side 1 two stock legs (kind 0 opens).
KR_ArbPositionData UnfinishedPosition(int status) {
  // RunPosition supplies accounts and kinds. Its legs are replaced by legs without prices, since a
  // re-order asks the quotes for its price.
  KR_ArbPositionData p = RunPosition(true);
  std::vector<__KR_BasketStock> l0 = {Leg("510050C2603M02500", "10000001", "甲", 6, 1),
                                      Leg("510050C2603M02600", "10000002", "乙", 6, 1),
                                      Leg("510050C2603M02700", "10000003", "丙", 6, 1)};
  p.SetLegs(0, 1.0, 3, 0, "", l0.data());
  std::vector<__KR_BasketStock> l1 = {Leg("510050", "", "50ETF", 1, 100), Leg("600000", "", "浦发", 1, 100)};
  p.SetLegs(1, 1.0, 2, 0, "", l1.data());
  p.head.nStatus = status;
  return p;
}

}  // namespace

TEST(LegBookUnfinished, RefusedUntilTheSideIsStartedAndUnopenedBeforeAnyRun) {
  ClockGuard clock;
  const __KR_Unfinish u = Unfinished("510050C2603M02500", "10000001", 2);
  const __KR_TradeType type{2, 0, 6, 2};
  // Covers the statuses -1 to 16 for both sides. A side is refused with -1 while the other one
  // alone has been sent: side 1 at 1, 4, 9 and 12, side 0 at 2, 6, 10 and 14. Status 0 and below
  // gives KR_ARB_UNOPENED, which the export turns into a message box. The remaining statuses, 8
  // and 16 among them, return 0 and leave a log row.
  for (int status = -1; status <= 16; ++status)
    for (int s = 0; s < 2; ++s) {
      KR_ArbPositionData p = UnfinishedPosition(status);
      const bool notStarted = s == 1 ? (status == 1 || status == 4 || status == 9 || status == 12)
                                     : (status == 2 || status == 6 || status == 10 || status == 14);
      const int want = notStarted ? -1 : (status <= 0 ? KR_ARB_UNOPENED : 0);
      ScriptedSend send;
      FixedQuotes quotes;
      const size_t logsBefore = p.side[s].logs.size();
      const std::string what = "status " + std::to_string(status) + " side " + std::to_string(s);
      EXPECT_EQ(want, p.CancelUnfinished(s, &u, 1, &type, 1, send, quotes, 0, 0)) << what;
      if (want != 0) {
        EXPECT_TRUE(send.functions.empty()) << what;
        EXPECT_EQ(logsBefore, p.side[s].logs.size()) << what << ": a refusal leaves no row";
      } else {
        EXPECT_LT(logsBefore, p.side[s].logs.size()) << what;
      }
    }
  KR_ArbPositionData p = UnfinishedPosition(3);
  ScriptedSend send;
  FixedQuotes quotes;
  EXPECT_EQ(-1, p.CancelUnfinished(2, &u, 1, &type, 1, send, quotes, 0, 0));
  EXPECT_STREQ("对冲未开仓不能进行撤单重下", KR_ArbUnopenedText(1));
  EXPECT_STREQ("对冲未开仓不能进行撤单", KR_ArbUnopenedText(0));
}

TEST(LegBookUnfinished, OptionLegsAreCancelledOrOrderedAgainAtTheNewPrice) {
  ClockGuard clock;
  SetClock(100000);
  KR_ArbPositionData p = UnfinishedPosition(3);
  // Leg 1 has an open order of the other direction and then one of the side's; leg 2 none; leg 3 an order
  // on its way; the fourth row names no leg of the side.
  p.side[0].optCancellables = {OptCancellable("10000001", "C0", 2), OptCancellable("10000001", "C1", 1)};
  // Leg 3 gets an order on its way. Ordering it again could double the position, so it is neither
  // cancelled nor re-ordered, and its trace with reference R has to survive.
  p.AddPending(0, Trace('0', "10000003", "R", ""));
  const __KR_Unfinish rows[4] = {
      Unfinished("510050C2603M02500", "10000001", 2), Unfinished("510050C2603M02600", "10000002", 7),
      Unfinished("510050C2603M02700", "10000003", 5), Unfinished("510050C2603M09900", "10000099", 1)};
  // Price kind 8 and step -1 serve the new order, chase kind 14 goes into the re-send entry of the
  // cancelled one. The four rows lead to one cancel (C1) and one new order (leg 2, quantity 7);
  // the other two have no effect.
  const __KR_TradeType type{8, -1, 6, 14};
  ScriptedSend send;
  FixedQuotes quotes;
  ASSERT_EQ(0, p.CancelUnfinished(0, rows, 4, &type, 1, send, quotes, 0x77, 2300));
  // The cancel leaves before the new order, and both carry the same reference. Its kind in byte 8
  // is '2' for an option re-send, where a plain cancel has '1'.
  ASSERT_EQ((std::vector<int>{140201, 140200}), send.functions);
  ASSERT_EQ(402u, send.bodies[0].size());
  const CKROptionReqFun0201* c = reinterpret_cast<const CKROptionReqFun0201*>(send.bodies[0].data());
  EXPECT_STREQ("C1", c->szOrderNo) << "the first open order in the side's direction";
  EXPECT_EQ('2', c->szBatchNo[8]) << "re-send kind";
  ASSERT_EQ(338u, send.bodies[1].size());
  const CKROptionReqFun0200* o = reinterpret_cast<const CKROptionReqFun0200*>(send.bodies[1].data());
  EXPECT_EQ('L', o->Common[0]);
  EXPECT_EQ('E', o->Common[219]);
  EXPECT_EQ(12, +o->nMarket);
  EXPECT_STREQ("H12", o->szHolderAccount);
  EXPECT_STREQ("S12", o->szSeat);
  EXPECT_STREQ("10000002", o->szContractCode);
  EXPECT_EQ(0, std::memcmp(o->szBatchNo, c->szBatchNo, 24)) << "one order reference for the call";
  EXPECT_EQ(1, +o->nTradeType);
  EXPECT_EQ('0', o->cOpenClose);
  EXPECT_EQ('0', o->cCovered);
  EXPECT_EQ(1, +o->nPriceType);
  EXPECT_EQ(7, +o->llQuantity) << "the remaining quantity";
  EXPECT_EQ(1234, +o->llPrice);
  // One question is asked, for leg 2. The cancelled leg needs no price yet: a limit chase asks for
  // one when it orders the withdrawn quantity again.
  EXPECT_EQ(std::vector<std::string>{"510050C2603M02600:8:-1"}, quotes.asked) << "the new type's price kind and step";

  EXPECT_EQ(2u, p.requests.size());
  EXPECT_TRUE(p.side[0].optCancellables.empty()) << "the kept cancellable rows are spent";
  ASSERT_EQ(3u, p.side[0].pending.size());
  EXPECT_EQ('1', p.side[0].pending.at("10000001").cKind);
  EXPECT_STREQ("C1", p.side[0].pending.at("10000001").szContract);
  EXPECT_EQ('0', p.side[0].pending.at("10000002").cKind);
  EXPECT_STREQ("R", p.side[0].pending.at("10000003").szOrderRef) << "the leg on its way is left alone";
  const std::vector<__KR_TradeInfo_Log> logs = p.VisibleLogs(0);
  ASSERT_EQ(2u, logs.size());
  EXPECT_STREQ("撤单：合同号:C1,品种:10000001 ", logs[0].szText);
  EXPECT_STREQ("撤单数据", logs[0].szCategory);
  EXPECT_STREQ("补单:买入开仓:H12,10000002,数量:7,价格:0.1234,1 ", logs[1].szText);
  EXPECT_STREQ("发送交易数据", logs[1].szCategory);
  ASSERT_EQ(1u, p.side[0].optReSends.size());
  const KR_ArbReSend& e = p.side[0].optReSends.at("10000001");
  EXPECT_EQ(0, std::memcmp(e.cancelRow.data(), send.bodies[0].data(), 402));
  EXPECT_EQ(14, e.type.nChaseKind);
  EXPECT_EQ(0x77u, e.notify);
  EXPECT_EQ(2300, e.message);
  EXPECT_EQ(36000, e.madeSeconds);

  // Without a new type (the plain cancel): the open order is cancelled, nothing is ordered again, no entry.
  KR_ArbPositionData q = UnfinishedPosition(11);
  // At status 11 the side closes with kind 9, so the open order needs direction 2 to be found. The
  // second row has no open order and, without a new type, is left alone.
  q.side[0].optCancellables = {OptCancellable("10000001", "C5", 2)};  // closing: kind 9 sells
  ScriptedSend plain;
  ASSERT_EQ(0, q.CancelUnfinished(0, rows, 2, nullptr, 0, plain, quotes, 0, 0));
  ASSERT_EQ(std::vector<int>{140201}, plain.functions);
  EXPECT_EQ('1', reinterpret_cast<const CKROptionReqFun0201*>(plain.bodies[0].data())->szBatchNo[8]);
  EXPECT_TRUE(q.side[0].optReSends.empty());

  // Refused sends record nothing; nothing to cancel says so.
  KR_ArbPositionData r = UnfinishedPosition(3);
  ScriptedSend refused;
  // The position has no open orders, so both legs go into one order request, which is refused. The
  // single log row left says that there was nothing to cancel and carries '0'.
  refused.result = 0;
  ASSERT_EQ(0, r.CancelUnfinished(0, rows, 2, &type, 1, refused, quotes, 0, 0));
  EXPECT_EQ(std::vector<int>{140200}, refused.functions);
  EXPECT_TRUE(r.requests.empty());
  EXPECT_TRUE(r.side[0].pending.empty());
  const std::vector<__KR_TradeInfo_Log> none = r.VisibleLogs(0);
  ASSERT_EQ(1u, none.size());
  EXPECT_STREQ("没有需要撤单数据", none[0].szText);
  EXPECT_EQ('0', none[0].cResult);

  // No market price: the leg gets a failure row and no order row leaves.
  KR_ArbPositionData z = UnfinishedPosition(3);
  FixedQuotes dark;
  // With a price of 0 the leg gets a failure row naming its quantity and price, instead of an
  // order at price 0.
  dark.option = 0;
  ScriptedSend idle;
  ASSERT_EQ(0, z.CancelUnfinished(0, rows + 1, 1, &type, 1, idle, dark, 0, 0));
  EXPECT_TRUE(idle.functions.empty());
  const std::vector<__KR_TradeInfo_Log> dim = z.VisibleLogs(0);
  ASSERT_EQ(2u, dim.size());
  EXPECT_EQ('1', dim[0].cResult);
  EXPECT_STREQ("品种:10000002补单数量或价格无效(数量:7,价格:0.0000),无法委托", dim[0].szText);
  // Opened or closed sides have nothing unfinished: nothing is ordered again.
  for (int status : {8, 16}) {
    KR_ArbPositionData done = UnfinishedPosition(status);
    ScriptedSend none2;
    ASSERT_EQ(0, done.CancelUnfinished(0, rows + 1, 1, &type, 1, none2, quotes, 0, 0)) << status;
    EXPECT_TRUE(none2.functions.empty()) << status;
  }
}

TEST(LegBookUnfinished, StockReOrderQuantitiesByKindAndStockCancels) {
  ClockGuard clock;
  // Whole lots are reached by rounding up here: 101 and 150 both give 200. A first send rounds to
  // the nearest lot instead. At status 3 the opening kind decides, at 11 the closing kind derived
  // from it: opening kind 0 closes with 1 and keeps 150, opening kind 3 closes with 4 and gives
  // 200. The direction follows the same kind.
  struct Case {
    int openKind, status, remain;
    int64_t quantity;
    int direction;
  } cases[] = {
      {0, 3, 150, 200, 1},    // whole lots for a buy
      {0, 3, 200, 200, 1},    // already whole
      {2, 3, 101, 200, 11},   // the credit buy rounds too
      {1, 3, 150, 150, 2},    // kinds 1 and 5 keep the quantity
      {5, 3, 150, 150, 14},   // kind 5
      {0, 11, 150, 150, 2},   // closing a buy sells with kind 1
      {2, 11, 150, 150, 14},  // closing kind 5
      {3, 11, 150, 200, 13},  // closing kind 4 rounds
  };
  const __KR_Unfinish u = Unfinished("510050", "", 0);
  for (const Case& c : cases) {
    KR_ArbPositionData p = UnfinishedPosition(c.status);
    const __KR_TradeType open{2, 0, c.openKind, 0};
    p.SetTradeType(0, 1, open);
    __KR_Unfinish row = u;
    row.nRemain = c.remain;
    const __KR_TradeType type{1, 2, 0, 0};
    CKRStockReqFun0200 r;
    FixedQuotes quotes;
    const std::string what = "kind " + std::to_string(c.openKind) + " status " + std::to_string(c.status);
    ASSERT_EQ(0, p.BuildStockReOrderRow(&r, &row, 1, &type, quotes)) << what;
    EXPECT_EQ(c.quantity, +r.llQuantity) << what;
    EXPECT_EQ(c.direction, +r.nTradeType) << what;
    EXPECT_EQ(1, +r.nPriceType) << what;
    EXPECT_EQ(25100, +r.llPrice) << what;
    EXPECT_EQ(2, +r.nMarket) << what;
    EXPECT_STREQ("H2", r.szHolderAccount) << what;
    EXPECT_STREQ("510050", r.szSecCode) << what;
    EXPECT_EQ(std::vector<std::string>{"510050:1:2"}, quotes.asked) << what;
  }
  // Rows that cannot be built.
  KR_ArbPositionData p = UnfinishedPosition(3);
  const __KR_TradeType type{1, 2, 0, 0};
  CKRStockReqFun0200 r;
  CKROptionReqFun0200 o;
  FixedQuotes quotes;
  // Each refusal has one reason: a code outside the side's legs, side 2, no new type, a stock code
  // on the option side, no shareholder row for the market, and kind 42, which has no direction.
  // The holders are cleared after the checks that need them, and the last case takes a new
  // position that has them.
  const __KR_Unfinish stranger = Unfinished("000001", "", 100);
  EXPECT_EQ(-1, p.BuildStockReOrderRow(&r, &stranger, 1, &type, quotes)) << "no leg of that code";
  EXPECT_EQ(-1, p.BuildStockReOrderRow(&r, &u, 2, &type, quotes));
  EXPECT_EQ(-1, p.BuildStockReOrderRow(&r, &u, 1, nullptr, quotes));
  EXPECT_EQ(-1, p.BuildOptionReOrderRow(&o, &u, 0, &type, quotes)) << "an option side has no stock leg";
  p.side[1].account.holders.clear();
  EXPECT_EQ(-1, p.BuildStockReOrderRow(&r, &u, 1, &type, quotes)) << "no shareholder row of the market";
  KR_ArbPositionData k = UnfinishedPosition(3);
  const __KR_TradeType noDirection{1, 2, 42, 0};
  k.SetTradeType(0, 1, noDirection);
  EXPECT_EQ(-1, k.BuildStockReOrderRow(&r, &u, 1, &type, quotes)) << "a kind without a direction";

  // A stock side: the cancel and the re-order carry the kind '3' reference; the cancelled leg keeps an entry.
  KR_ArbPositionData s = UnfinishedPosition(3);
  CKRStockAnsFun0304 open = StockCancellable("510050", "C7");
  const int buy = 1;
  // The direction has to be 1, a buy like the side's opening kind. With the test pattern left at
  // this offset the order would not match the side and C7 would not be cancelled.
  std::memcpy(reinterpret_cast<char*>(&open) + 254, &buy, 4);
  s.side[1].stockCancellables = {open};
  // 510050 has the open order C7 and is cancelled; 600000 has none and is ordered again, with 150
  // rounded up to 200. The references carry kind '3' for stocks where options have '2'.
  const __KR_Unfinish rows[2] = {Unfinished("510050", "", 100), Unfinished("600000", "", 150)};
  ScriptedSend send;
  ASSERT_EQ(0, s.CancelUnfinished(1, rows, 2, &type, 1, send, quotes, 0x55, 2400));
  ASSERT_EQ((std::vector<int>{110201, 110200}), send.functions);
  const CKRStockReqFun0201* c = reinterpret_cast<const CKRStockReqFun0201*>(send.bodies[0].data());
  EXPECT_STREQ("C7", c->szOrderNo);
  EXPECT_EQ('3', c->szBatchNo[8]);
  EXPECT_EQ('1', c->szBatchNo[9]);
  ASSERT_EQ(344u, send.bodies[1].size());
  const CKRStockReqFun0200* o2 = reinterpret_cast<const CKRStockReqFun0200*>(send.bodies[1].data());
  EXPECT_STREQ("600000", o2->szSecCode);
  EXPECT_EQ(200, +o2->llQuantity);
  EXPECT_EQ('3', o2->szBatchNo[8]);
  EXPECT_TRUE(s.side[1].stockCancellables.empty());
  ASSERT_EQ(1u, s.side[1].stockReSends.count("510050"));
  EXPECT_EQ(0x55u, s.side[1].stockReSends.at("510050").notify);
  const std::vector<__KR_TradeInfo_Log> logs = s.VisibleLogs(1);
  ASSERT_EQ(2u, logs.size());
  EXPECT_STREQ("撤单：合同号:C7,品种:510050 ", logs[0].szText);
  EXPECT_STREQ("补单:普通买入:H2,600000,数量:200,价格:2.5100,1 ", logs[1].szText);
}

TEST(LegBookUnfinished, ReSendEntriesExpireAtTheirLifetimeWithinTheDay) {
  ClockGuard clock;
  // 10:00:00 to 10:02:29 is 149 seconds and keeps the entries; 10:02:30 makes 150 and drops them,
  // so the limit itself is too old. Seconds restart at midnight: 23:59:00 is 86340 and 00:01:40 is
  // 100, an age of -86240, which is below 150 and keeps the entry.
  struct Case {
    int made, now;
    bool kept;
  } cases[] = {
      {100000, 100229, true},   // 149 s
      {100000, 100230, false},  // 150 s
      {100000, 110000, false},  // an hour
      {100000, 100000, true},   // age 0
      {235900, 140, true},      // made before midnight, seen after it: the age is negative
  };
  const __KR_TradeType type{2, 0, 6, 2};
  for (const Case& c : cases) {
    KR_ArbPositionData p = UnfinishedPosition(3);
    // The cancels stamp their entries from the clock, so it is set before them and moved on
    // afterwards.
    SetClock(c.made);
    ScriptedSend send;
    const CKROptionAnsFun0304 opt = OptCancellable("10000001", "C1", 1);
    const CKRStockAnsFun0304 stock = StockCancellable("510050", "C2");
    p.CancelOptionOrders(0, &opt, 1, &type, 1, send, 0, 0);
    p.CancelStockOrders(1, &stock, 1, &type, 1, send, 0, 0);
    ASSERT_EQ(1u, p.side[0].optReSends.size());
    ASSERT_EQ(1u, p.side[1].stockReSends.size());
    SetClock(c.now);
    FixedQuotes quotes;
    // No rows are passed: dropping aged entries does not depend on having something to cancel. The
    // call names side 0 and still goes through both sides.
    ASSERT_EQ(0, p.CancelUnfinished(0, nullptr, 0, &type, 1, send, quotes, 0, 0));
    const std::string what = std::to_string(c.made) + " -> " + std::to_string(c.now);
    EXPECT_EQ(c.kept, p.side[0].optReSends.size() == 1) << what;
    EXPECT_EQ(c.kept, p.side[1].stockReSends.size() == 1) << what << ": the other side's entries too";
  }
}
