// The cancellable-order pane's portable rules, by table: the re-order price, the strip's settings, the
// cancel rows and their batches, the re-order step; and the cost of a cancel-all build.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KrQueryCancelCore.h"
#include "KrQueryKitCore.h"
#include "KrQueryTestRows.h"

using namespace krquery;

namespace {

// A snapshot of trade code "10000009" on market 6: asks and bids of five levels (0 = empty), last, close.
KRMD_struOptionSnapshot Snap(std::vector<uint32_t> asks, std::vector<uint32_t> bids, uint32_t last, uint32_t close) {
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.szCode, "10000009");
  std::strcpy(s.szTradeCode, "10000009");
  s.nExchange = 6;
  for (size_t i = 0; i < 5 && i < asks.size(); ++i) s.arrnSide2Price[i] = asks[i];
  for (size_t i = 0; i < 5 && i < bids.size(); ++i) s.arrnSide1Price[i] = bids[i];
  s.nLastPrice = last;
  s.nRefPrice = close;
  return s;
}

KRMD_struOptionBasicInfo Basic(const char* code, const char* underlying, uint32_t upper, uint32_t lower,
                               const char* type = "EBS") {
  KRMD_struOptionBasicInfo b;
  std::memset(&b, 0, sizeof b);
  std::strcpy(b.szOptionCode, code);
  std::strcpy(b.szTradeCode, code);
  std::memcpy(b.szUnderlyingCode, underlying, std::min<size_t>(std::strlen(underlying), 8));
  std::memcpy(b.szUnderlyingType, type, std::min<size_t>(std::strlen(type) + 1, 4));
  b.nHighLimitPrice = upper;
  b.nLowLimitPrice = lower;
  return b;
}

// A cancellable order of the day: number, contract, exchange, side, flags, quantities, status.
CKROptionAnsFun0303 Order(const char* no, const char* code, int exchange, long long qty, long long filled = 0,
                          char status = '2', long long cancelled = 0) {
  CKROptionAnsFun0303 o = OrderRow(1, '0', '0', 1, 1234);
  std::strcpy(o.szOrderNo, no);
  std::strcpy(o.szContractCode, code);
  std::strcpy(o.szHolderAccount, "HOLD1");
  o.nMarket = exchange;
  o.llOrderQty = qty;
  o.llFilledQty = filled;
  o.cOrderStatus = status;
  o.llCancelledQty = cancelled;
  return o;
}

CKROptionAnsFun0306 Fill(const char* no, const char* code, int exchange, char kind, long long cancelled, int side = 2,
                         char oc = '1', char cov = '0') {
  CKROptionAnsFun0306 f;
  std::memset(&f, 0, sizeof f);
  std::strcpy(f.szOrderNo, no);
  std::strcpy(f.szContractCode, code);
  f.nMarket = exchange;
  f.cFillStatus = kind;
  f.llCancelledQty = cancelled;
  f.nTradeType = side;
  f.cOpenClose = oc;
  f.cCovered = cov;
  return f;
}

CKRDCM_struOptionMarketCode Code(const char* code, int market, const char* name) {
  CKRDCM_struOptionMarketCode c;
  std::memset(&c, 0, sizeof c);
  std::strcpy(c.szOptionCode, code);
  std::strcpy(c.szTradeCode, code);
  std::strcpy(c.szName, name);
  c.nMarket = market;
  return c;
}

std::string No(const CKROptionReqFun0201& r) { return FieldText(r.szOrderNo, sizeof r.szOrderNo); }

}  // namespace

TEST(QueryCancelPrice, PriceChoiceByCodeAndBook) {
  const std::vector<KRMD_struOptionBasicInfo> basics = {Basic("10000009", "510050", 3100, 900)};
  const std::vector<KRMD_struOptionBasicInfo> sz = {Basic("10000009", "159919", 3100, 900)};
  struct Case {
    const char* what;
    KRMD_struOptionSnapshot snap;
    int choice;
    const std::vector<KRMD_struOptionBasicInfo>* basics;
    int64_t want;
  };
  const std::vector<uint32_t> asks = {2010, 2020, 2030, 2040, 2050}, bids = {1990, 1980, 1970, 1960, 1950};
  const Case cases[] = {
      {"ask 1", Snap(asks, bids, 2000, 1900), 0, &basics, 2010},
      {"ask 5", Snap(asks, bids, 2000, 1900), 4, &basics, 2050},
      {"ask 3 empty: ask 2", Snap({2010, 2020, 0, 0, 0}, bids, 2000, 1900), 2, &basics, 2020},
      {"ask 5 empty down to 1", Snap({2010, 0, 0, 0, 0}, bids, 2000, 1900), 4, &basics, 2010},
      {"no asks: last", Snap({}, bids, 2000, 1900), 0, &basics, 2000},
      {"no asks, no last: close", Snap({}, bids, 0, 1900), 3, &basics, 1900},
      {"bid 1", Snap(asks, bids, 2000, 1900), 10, &basics, 1990},
      {"bid 5", Snap(asks, bids, 2000, 1900), 14, &basics, 1950},
      {"bid 4 empty: bid 2", Snap(asks, {1990, 1980, 0, 0, 0}, 2000, 1900), 13, &basics, 1980},
      {"no bids: last", Snap(asks, {}, 2000, 1900), 12, &basics, 2000},
      {"upper limit", Snap(asks, bids, 2000, 1900), 1000, &basics, 3100},
      {"lower limit", Snap(asks, bids, 2000, 1900), 1001, &basics, 900},
      {"limit without basic record: last", Snap(asks, bids, 2000, 1900), 1000, nullptr, 2000},
      {"limit of a record on the other market (159919 is 7): last", Snap(asks, bids, 2000, 1900), 1000, &sz, 2000},
      {"last", Snap(asks, bids, 2000, 1900), 1002, &basics, 2000},
      {"last 0: close", Snap(asks, bids, 0, 1900), 1002, &basics, 1900},
      {"unknown code: close", Snap(asks, bids, 2000, 1900), 7, &basics, 1900},
      {"unknown code 999: close", Snap(asks, bids, 2000, 1900), 999, &basics, 1900},
      {"everything empty: 0", Snap({}, {}, 0, 0), 0, &basics, 0},
  };
  for (const Case& c : cases) {
    const KRMD_struOptionBasicInfo* b = c.basics ? c.basics->data() : nullptr;
    const int n = c.basics ? (int)c.basics->size() : 0;
    EXPECT_EQ(c.want, PriceChoice(c.snap, c.choice, b, n)) << c.what;
  }
  // A limit of 0 in the record counts as none.
  const std::vector<KRMD_struOptionBasicInfo> zero = {Basic("10000009", "510050", 0, 0)};
  EXPECT_EQ(2000, PriceChoice(Snap(asks, bids, 2000, 1900), 1001, zero.data(), 1));
  // The record is found by its code too when its trade code differs, and "600" underlyings are market 6.
  KRMD_struOptionBasicInfo byCode = Basic("10000009", "600000", 3300, 800);
  std::strcpy(byCode.szTradeCode, "OTHER");
  EXPECT_EQ(3300, PriceChoice(Snap(asks, bids, 2000, 1900), 1000, &byCode, 1));
  EXPECT_EQ(6, BasicInfoMarket(Basic("x", "510300", 0, 0)));
  EXPECT_EQ(7, BasicInfoMarket(Basic("x", "159919", 0, 0)));
  EXPECT_EQ(7, BasicInfoMarket(Basic("x", "5", 0, 0)));
}

TEST(QueryCancelStrip, KindsAndChoicesGiveTypeAndChoice) {
  ASSERT_EQ(3u, StripKinds().size());
  ASSERT_EQ(13u, StripLimitChoices().size());
  EXPECT_STREQ("最新价", StripLimitChoices()[kStripLimitChoiceAtStart].caption);
  StripPrice s;
  EXPECT_EQ(1, s.priceType);
  EXPECT_EQ(1002, s.choice);
  bool market = true;
  int select = -1;
  StripChoiceChanged(s, 0, 5);  // "卖1"
  EXPECT_EQ(0, s.choice);
  EXPECT_EQ(1, s.priceType);
  StripKindChanged(s, 1, market, select);  // "限价FOK": the last price again
  EXPECT_FALSE(market);
  EXPECT_EQ(6, select);
  EXPECT_EQ(9, s.priceType);
  EXPECT_EQ(1002, s.choice);
  StripChoiceChanged(s, 1, 0);  // "涨停价"
  EXPECT_EQ(1000, s.choice);
  // The market kind takes FAK and keeps the choice last set for the limit kinds.
  StripKindChanged(s, 2, market, select);
  EXPECT_TRUE(market);
  EXPECT_EQ(0, select);
  EXPECT_EQ(4, s.priceType);
  EXPECT_EQ(1000, s.choice);
  StripChoiceChanged(s, 2, 1);  // "FOK"
  EXPECT_EQ(6, s.priceType);
  EXPECT_EQ(1000, s.choice);
  StripChoiceChanged(s, 2, 2);  // "GFD"
  EXPECT_EQ(8, s.priceType);
  StripChoiceChanged(s, 2, 7);  // outside the list
  EXPECT_EQ(8, s.priceType);
  StripKindChanged(s, 0, market, select);
  EXPECT_EQ(1, s.priceType);
  EXPECT_EQ(1002, s.choice);
  StripChoiceChanged(s, 0, 12);  // "跌停价"
  EXPECT_EQ(1001, s.choice);
}

TEST(QueryCancelRows, CancelRowByteByByte) {
  char login[220];
  std::memset(login, 'L', sizeof login);
  const std::vector<char> accounts = AccountRecordsOf({1, 12, 11});
  CKROptionAnsFun0303 o = Order("N0007", "10000009", 11, 5, 2);
  std::strcpy(o.szSeat, "SEAT-OF-ORDER");
  std::strcpy(o.szDeclareNo, "DECL");
  std::strcpy(o.szBatchNo, "BATCH");
  o.nTradeType = 2;
  o.cOpenClose = '1';
  o.cCovered = '1';
  o.nPriceType = 9;
  o.nOrderDate = 20261214;
  o.nOrderTime = 93001;
  o.llOrderPrice = 523400;
  CKROptionReqFun0201 r;
  ASSERT_TRUE(MakeCancelRow(o, login, accounts.data(), 3, r));
  const char* p = reinterpret_cast<const char*>(&r);
  EXPECT_STREQ("A2", p + 0);
  EXPECT_STREQ("B2", p + 8);
  EXPECT_STREQ("C2", p + 24);
  EXPECT_EQ('L', p[40]);
  EXPECT_EQ('L', p[219]);
  int v;
  std::memcpy(&v, p + 220, 4);
  EXPECT_EQ(11, v);
  EXPECT_STREQ("HOLD1", p + 224);
  EXPECT_STREQ("SEAT-OF-ORDER", p + 240);
  EXPECT_STREQ("10000009", p + 272);
  EXPECT_STREQ("N0007", p + 288);
  EXPECT_STREQ("DECL", p + 312);
  EXPECT_STREQ("BATCH", p + 336);
  std::memcpy(&v, p + 360, 4);
  EXPECT_EQ(2, v);
  EXPECT_EQ('1', p[364]);
  EXPECT_EQ('1', p[365]);
  std::memcpy(&v, p + 366, 4);
  EXPECT_EQ(9, v);
  std::memcpy(&v, p + 370, 4);
  EXPECT_EQ(20261214, v);
  std::memcpy(&v, p + 374, 4);
  EXPECT_EQ(93001, v);
  long long q;
  std::memcpy(&q, p + 378, 8);
  EXPECT_EQ(5, q);
  std::memcpy(&q, p + 386, 8);
  EXPECT_EQ(523400, q);
  std::memcpy(&q, p + 394, 8);
  EXPECT_EQ(2, q);
  EXPECT_EQ("撤单:  合同号: N0007 合约编码: 10000009 撤单数量: 3张  委托价格: 52.3400元", CancelLogLine(r, 4));
  EXPECT_EQ("撤单:  合同号: N0007 合约编码: 10000009 撤单数量: 3张  委托价格: 52.340元", CancelLogLine(r, 3));

  // An empty account field at 60 takes the record's field at 84.
  o.szSeat[0] = 0;
  ASSERT_TRUE(MakeCancelRow(o, login, accounts.data(), 3, r));
  EXPECT_STREQ("S2", r.szSeat);
  // No record of the order's exchange: no row.
  o.nMarket = 7;
  std::memset(&r, 0x5A, sizeof r);
  EXPECT_FALSE(MakeCancelRow(o, login, accounts.data(), 3, r));
  EXPECT_EQ(0x5A, (unsigned char)reinterpret_cast<const char*>(&r)[0]);
  EXPECT_FALSE(MakeCancelRow(Order("N1", "x", 12, 1), nullptr, accounts.data(), 3, r));

  EXPECT_EQ(4, PriceDecimals(nullptr));
  const KRMD_struOptionBasicInfo ebs = Basic("a", "510050", 0, 0, "EBS"), t30 = Basic("a", "510050", 0, 0, "30"),
                                 other = Basic("a", "510050", 0, 0, "A");
  EXPECT_EQ(4, PriceDecimals(&ebs));
  EXPECT_EQ(4, PriceDecimals(&t30));
  EXPECT_EQ(3, PriceDecimals(&other));
}

TEST(QueryCancelRows, CancelAllOf25000OrdersGoesInAscendingBatchesOf10000) {
  char login[220];
  std::memset(login, 'L', sizeof login);
  const std::vector<char> accounts = AccountRecordsOf({12, 11});
  // Numbers whose text order differs from their number order, given shuffled, a few twice.
  std::vector<CKROptionAnsFun0303> orders;
  std::vector<std::string> chosen;
  for (int i = 0; i < 25000; ++i) {
    const int k = (i * 7919) % 25000;
    char no[24];
    std::snprintf(no, sizeof no, "%d", k + 1);
    orders.push_back(Order(no, "10000009", 12, 3));
    chosen.push_back(no);
  }
  chosen.push_back("17");
  chosen.push_back("24999");
  chosen.push_back("no-such-order");
  std::vector<int> sizes;
  std::vector<std::string> sent;
  const int n = BuildCancelBatches(orders.data(), (int)orders.size(), chosen, login, accounts.data(), 2,
                                   kCancelBatchRows, [&](const CKROptionReqFun0201* rows, int count) {
                                     sizes.push_back(count);
                                     for (int i = 0; i < count; ++i) sent.push_back(No(rows[i]));
                                     return true;
                                   });
  EXPECT_EQ(25000, n);
  EXPECT_EQ((std::vector<int>{10000, 10000, 5000}), sizes);
  ASSERT_EQ(25000u, sent.size());
  EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
  EXPECT_EQ(sent.end(), std::adjacent_find(sent.begin(), sent.end()));  // each once
  EXPECT_EQ("1", sent.front());
  EXPECT_EQ("10", sent[1]);

  // An order without an account record of its exchange gives no row; a refused batch ends the work.
  orders[0].nMarket = 7;
  sizes.clear();
  const int m = BuildCancelBatches(orders.data(), 3, {orders[0].szOrderNo, orders[1].szOrderNo, orders[2].szOrderNo},
                                   login, accounts.data(), 2, 1, [&](const CKROptionReqFun0201*, int count) {
                                     sizes.push_back(count);
                                     return sizes.size() < 2;
                                   });
  EXPECT_EQ(1, m);
  EXPECT_EQ((std::vector<int>{1, 1}), sizes);
  // Of two orders with one number, the first gives the row.
  std::vector<CKROptionAnsFun0303> twins = {Order("5", "A", 12, 1), Order("5", "B", 12, 1)};
  std::string code;
  BuildCancelBatches(twins.data(), 2, {"5"}, login, accounts.data(), 2, 10, [&](const CKROptionReqFun0201* rows, int) {
    code = rows[0].szContractCode;
    return true;
  });
  EXPECT_EQ("A", code);
}

// A re-order step's source over a code table and basic list (kept by the caller).
static ReorderSource SourceOver(const std::vector<CKRDCM_struOptionMarketCode>& codes,
                                const std::vector<KRMD_struOptionBasicInfo>& basics) {
  ReorderSource src;
  src.codes = codes.data();
  src.codeCount = (int)codes.size();
  src.basics = basics.data();
  src.basicCount = (int)basics.size();
  return src;
}

TEST(QueryCancelReorder, StepOverFillsAndOrdersOfTheDay) {
  const std::vector<CKRDCM_struOptionMarketCode> codes = {Code("10000009", 6, "50ETF购"), Code("10000010", 6, "50ETF沽"),
                                                          Code("10000073", 7, "300ETF购")};
  const std::vector<KRMD_struOptionBasicInfo> basics = {Basic("10000009", "510050", 3100, 900, "A")};
  std::map<std::string, KRMD_struOptionSnapshot> held;  // snapshots by code
  held["10000009"] = Snap({2010}, {1990}, 2000, 1900);
  held["10000010"] = Snap({}, {}, 0, 0);  // an empty book without close
  int reads = 0;
  ReorderSource src = SourceOver(codes, basics);
  src.priceType = 1;
  src.choice = 0;  // "卖1"
  src.snapshot = [&](const CKRDCM_struOptionMarketCode& key, KRMD_struOptionSnapshot& s) {
    ++reads;
    auto it = held.find(key.szOptionCode);
    if (it == held.end()) return false;
    s = it->second;
    return true;
  };

  // Fills first, newest first: the cancel fill of N1 (kind '1', cancelled 3 of 5) re-orders 3 at the ask with
  // the fill's side and flags; an older fill of N1 is not taken again; a normal fill is passed over.
  std::map<std::string, bool> pending = {{"N1", false}, {"N2", false}};
  std::vector<CKROptionAnsFun0306> fills = {Fill("N1", "10000009", 12, '1', 9), Fill("N2", "10000009", 12, '0', 0),
                                            Fill("N1", "10000009", 12, '1', 3, 2, '1', '0')};
  std::vector<CKROptionAnsFun0303> orders = {Order("N2", "10000009", 12, 4, 0, '6', 4)};
  src.fills = fills.data();
  src.fillCount = (int)fills.size();
  src.orders = orders.data();
  src.orderCount = (int)orders.size();
  ReorderPlan p = PlanReorders(pending, src);
  ASSERT_EQ(1u, p.rows.size());
  EXPECT_EQ("N1", p.rows[0].orderNo);
  EXPECT_EQ("50ETF购", p.rows[0].name);
  EXPECT_EQ(3, p.rows[0].decimals);
  const CKROptionReqFun0200& r = p.rows[0].row;
  EXPECT_STREQ("10000009", r.szContractCode);
  EXPECT_EQ(12, +r.nMarket);
  EXPECT_EQ(2, +r.nTradeType);
  EXPECT_EQ('1', r.cOpenClose);
  EXPECT_EQ('0', r.cCovered);
  EXPECT_EQ(1, +r.nPriceType);
  EXPECT_EQ(3, +r.llQuantity);
  EXPECT_EQ(2010, +r.llPrice);
  EXPECT_TRUE(p.dropped.empty());
  // A fill started a re-order, so the orders of the day wait for the next step; N2 is still pending.
  EXPECT_EQ((std::map<std::string, bool>{{"N2", false}}), pending);
  // Next step: no fill of N2 is a cancel fill, so its order status '6' re-orders its cancelled quantity.
  p = PlanReorders(pending, src);
  ASSERT_EQ(1u, p.rows.size());
  EXPECT_EQ("N2", p.rows[0].orderNo);
  EXPECT_EQ(4, +p.rows[0].row.llQuantity);
  EXPECT_EQ(1, +p.rows[0].row.nTradeType);
  EXPECT_TRUE(pending.empty());
  // Nothing pending: nothing read, nothing made.
  reads = 0;
  p = PlanReorders(pending, src);
  EXPECT_TRUE(p.rows.empty() && p.dropped.empty());
  EXPECT_EQ(0, reads);

  // A missing snapshot keeps the entry; the limit price 0 of an empty book drops it (not sent); a quantity
  // of 0 drops it; a contract missing from the code table prices 0 (dropped for a limit type, sent for a
  // market type); a filled and a rejected order are dropped.
  struct Case {
    const char* what;
    CKROptionAnsFun0306 fill;
    CKROptionAnsFun0303 order;
    int priceType;
    int rows;        // re-orders made
    int dropReason;  // 0: none
    bool stays;      // still pending
  };
  const Case cases[] = {
      {"no snapshot held", Fill("M", "10000073", 11, '1', 2), Order("M", "10000073", 11, 2, 0, '6', 2), 1, 0, 0, true},
      {"limit at price 0", Fill("M", "10000010", 12, '1', 2), Order("M", "10000010", 12, 2, 0, '6', 2), 1, 0,
       kDropNoPrice, false},
      {"limit FOK at price 0", Fill("M", "10000010", 12, '5', 2), Order("M", "10000010", 12, 2, 0, '6', 2), 9, 0,
       kDropNoPrice, false},
      {"quantity 0", Fill("M", "10000009", 12, '1', 0), Order("M", "10000009", 12, 2, 2, '8'), 1, 0, kDropNoQuantity,
       false},
      {"not in the code table, limit", Fill("M", "99999999", 12, '1', 2), Order("M", "99999999", 12, 2), 1, 0,
       kDropNoPrice, false},
      {"not in the code table, market FOK", Fill("M", "99999999", 12, '1', 2), Order("M", "99999999", 12, 2), 6, 1, 0,
       false},
      {"filled before the cancel", Fill("X", "10000009", 12, '0', 0), Order("M", "10000009", 12, 2, 2, '8'), 1, 0,
       kDropFilled, false},
      {"rejected", Fill("X", "10000009", 12, '0', 0), Order("M", "10000009", 12, 2, 0, '9'), 1, 0, kDropRejected, false},
      {"rejected on the floor", Fill("X", "10000009", 12, '0', 0), Order("M", "10000009", 12, 2, 0, 'b'), 1, 0,
       kDropRejected, false},
      {"cancel on its way", Fill("X", "10000009", 12, '0', 0), Order("M", "10000009", 12, 2, 0, '3'), 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    std::map<std::string, bool> one = {{"M", false}};
    src.fills = &c.fill;
    src.fillCount = 1;
    src.orders = &c.order;
    src.orderCount = 1;
    src.priceType = c.priceType;
    const ReorderPlan q = PlanReorders(one, src);
    EXPECT_EQ(c.rows, (int)q.rows.size()) << c.what;
    EXPECT_EQ(c.stays, one.count("M") == 1) << c.what;
    if (c.dropReason) {
      ASSERT_EQ(1u, q.dropped.size()) << c.what;
      EXPECT_EQ(c.dropReason, q.dropped[0].reason) << c.what;
      EXPECT_NE(std::string::npos, ReorderDropLine(q.dropped[0]).find("合同号: M")) << c.what;
    } else {
      EXPECT_TRUE(q.dropped.empty()) << c.what;
    }
    if (c.rows) {
      EXPECT_EQ(0, +q.rows[0].row.llPrice) << c.what;
      EXPECT_EQ(6, +q.rows[0].row.nPriceType) << c.what;
    }
  }
}

// The strategy builder's pricing never waits for a snapshot: a market type carries 0 without reading one; a
// limit type takes the snapshot's price, or without one the basic information's limit price for 涨停价 and
// 跌停价, and is dropped otherwise (no price, no market of the exchange, no code-table row).
TEST(QueryCancelReorder, BuilderPricesWithoutWaiting) {
  const std::vector<CKRDCM_struOptionMarketCode> codes = {Code("10000009", 6, "50ETF购"), Code("10000011", 6, "50ETF沽"),
                                                          Code("10000073", 7, "300ETF购")};
  const std::vector<KRMD_struOptionBasicInfo> basics = {Basic("10000009", "510050", 3100, 900, "A"),
                                                        Basic("10000011", "510050", 3300, 800, "A")};
  int reads = 0;
  ReorderSource src = SourceOver(codes, basics);
  src.priceWithoutWaiting = true;
  src.snapshot = [&](const CKRDCM_struOptionMarketCode& key, KRMD_struOptionSnapshot& s) {
    ++reads;
    if (std::strcmp(key.szOptionCode, "10000009") != 0 || key.nMarket != 6) return false;
    s = Snap({2010}, {1990}, 2000, 1900);
    return true;
  };
  const struct {
    const char* what;
    const char* contract;
    int exchange, priceType, choice;
    long long price;  // of the re-order made; -1: none made
    int drop;         // why it was dropped (0: not dropped)
    int snapshotReads;
  } cases[] = {
      {"market FAK, no snapshot held", "10000073", 11, 4, 0, 0, 0, 0},
      {"market FOK, a snapshot held", "10000009", 12, 6, 0, 0, 0, 0},
      {"limit at ask 1 of the snapshot", "10000009", 12, 1, 0, 2010, 0, 1},
      {"limit at the limit-up price of the snapshot's contract", "10000009", 12, 1, 1000, 3100, 0, 1},
      {"limit-up without a snapshot", "10000011", 12, 1, 1000, 3300, 0, 1},
      {"limit FOK at limit-down without a snapshot", "10000011", 12, 9, 1001, 800, 0, 1},
      {"limit at ask 1 without a snapshot", "10000011", 12, 1, 0, -1, kDropNoPrice, 1},
      {"limit-up without a snapshot or basic information", "10000073", 11, 1, 1000, -1, kDropNoPrice, 1},
      {"limit-up without a snapshot or code-table row", "99999999", 12, 1, 1000, -1, kDropNoCode, 1},
      {"limit on an exchange without a market", "10000009", 13, 1, 0, -1, kDropNoMarket, 0},
  };
  for (const auto& c : cases) {
    std::map<std::string, bool> pending = {{"M", false}};
    const CKROptionAnsFun0303 order = Order("M", c.contract, c.exchange, 2, 0, '6', 2);
    src.orders = &order;
    src.orderCount = 1;
    src.priceType = c.priceType;
    src.choice = c.choice;
    reads = 0;
    const ReorderPlan p = PlanReorders(pending, src);
    EXPECT_TRUE(pending.empty()) << c.what << ": never kept waiting";
    EXPECT_EQ(c.snapshotReads, reads) << c.what;
    if (c.price >= 0) {
      ASSERT_EQ(1u, p.rows.size()) << c.what;
      EXPECT_EQ(c.price, +p.rows[0].row.llPrice) << c.what;
      EXPECT_EQ(c.priceType, +p.rows[0].row.nPriceType) << c.what;
      EXPECT_EQ(2, +p.rows[0].row.llQuantity) << c.what;
    } else {
      EXPECT_TRUE(p.rows.empty()) << c.what;
    }
    if (c.drop != 0) {
      ASSERT_EQ(1u, p.dropped.size()) << c.what;
      EXPECT_EQ(c.drop, p.dropped[0].reason) << c.what;
      if (c.drop == kDropNoCode) EXPECT_EQ(6, p.dropped[0].market) << c.what;
    } else {
      EXPECT_TRUE(p.dropped.empty()) << c.what;
    }
  }
}

// The cancel-all build (sorting the numbers, building the rows, batching) of one list of 250,000 rows against
// ten lists of 25,000 rows built one after another, in alternating blocks of one run. Both sides do the same
// amount of work over the same amount of memory in about the same time: ten inputs and ten kept working
// memories of the pane's for the small lists beside one of each for the large one (faulted in by a first build,
// reused after), the caches emptied by a walk over a buffer far larger than them before each timed side. So a
// busy machine, whose lost time slices fall on long measurements more often than on short ones, costs both
// sides alike, and the least of several blocks compares the rows alone. The bound is set from what the linear
// build itself costs and what a build gone wrong costs: the linear build (its sorts' n log n make it 12.3x in
// theory) read 9.8x to 11.7x in most runs, busy machines included, and 15.0x once under a full suite's load,
// where the large list's memory, ten times the small one's, loses more to the caches other programs share; a
// build that went n^1.5 reads about 32x, and a quadratic one 100x. So the bound is 25x: well above anything the
// linear build reads under load, well below the first build gone wrong.
TEST(QueryCancelRows, CancelAllBuildStaysLinear) {
  char login[220];
  std::memset(login, 'L', sizeof login);
  const std::vector<char> accounts = AccountRecordsOf({12});
  auto make = [](int n, std::vector<CKROptionAnsFun0303>& orders, std::vector<std::string>& chosen) {
    for (int i = 0; i < n; ++i) {
      char no[24];
      std::snprintf(no, sizeof no, "%d", (int)(((long long)i * 7919) % n) + 100000);
      orders.push_back(Order(no, "10000009", 12, 3));
      chosen.push_back(no);
    }
  };
  const int kSmallLists = 10;
  std::vector<CKROptionAnsFun0303> big;
  std::vector<std::string> bigNo;
  make(250000, big, bigNo);
  std::vector<std::vector<CKROptionAnsFun0303>> small(kSmallLists);
  std::vector<std::vector<std::string>> smallNo(kSmallLists);
  for (int k = 0; k < kSmallLists; ++k) make(25000, small[k], smallNo[k]);
  using Clock = std::chrono::steady_clock;
  unsigned long long sink = 0;
  std::vector<unsigned char> sweep(64u << 20, 1);
  auto emptyCaches = [&] {
    for (size_t i = 0; i < sweep.size(); i += 64) sweep[i] = (unsigned char)(sweep[i] + 1);
    sink += sweep[sweep.size() / 2];
  };
  CancelBatchBuffers keptBig;
  std::vector<CancelBatchBuffers> keptSmall(kSmallLists);
  auto build = [&](const std::vector<CKROptionAnsFun0303>& o, const std::vector<std::string>& no,
                   CancelBatchBuffers* kept) {
    sink += BuildCancelBatches(
        o.data(), (int)o.size(), no, login, accounts.data(), 1, kCancelBatchRows,
        [&](const CKROptionReqFun0201* rows, int n) {
          sink += (unsigned long long)rows[n - 1].llQuantity;
          return true;
        },
        kept);
  };
  auto timeBig = [&] {
    emptyCaches();
    const Clock::time_point t = Clock::now();
    build(big, bigNo, &keptBig);
    return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
  };
  auto timeSmalls = [&] {
    emptyCaches();
    const Clock::time_point t = Clock::now();
    for (int k = 0; k < kSmallLists; ++k) build(small[k], smallNo[k], &keptSmall[k]);
    return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
  };
  timeBig();  // faults the kept memories in
  timeSmalls();
  // Seven blocks at least; while the least times are still over the bound, more blocks (up to forty): a machine
  // busy with other work for a while has quieter moments within them, and a build gone quadratic stays ten
  // times over in every block.
  double bestBig = 1e30, bestSmalls = 1e30;
  const double kBound = 25;
  for (int block = 0; block < 40 && (block < 7 || bestBig >= kBound * std::max(bestSmalls / kSmallLists, 1.0));
       ++block) {
    bestBig = std::min(bestBig, timeBig());
    bestSmalls = std::min(bestSmalls, timeSmalls());
  }
  const double perSmall = std::max(bestSmalls / kSmallLists, 1.0);
  std::printf("figure cancel-all build: 250000 rows %.0f us vs 25000 rows %.0f us = %.1fx (aim <= %.0fx)\n", bestBig,
              perSmall, bestBig / perSmall, kBound);
  EXPECT_GT(sink, 0u);
  EXPECT_LT(bestBig, kBound * perSmall) << "the build of 250,000 rows is no longer linear";
}

// A view whose server marks cancels with the fill kinds '1' and '2' and that walks the orders of the day in
// the same step as the fills.
TEST(QueryCancelReorder, ViewsOwnCancelKindsAndOneWalkOverBoth) {
  const std::vector<CKRDCM_struOptionMarketCode> codes = {Code("10000009", 6, "50ETF购")};
  ReorderSource base;
  base.codes = codes.data();
  base.codeCount = 1;
  base.priceType = 6;  // market FOK: no snapshot needed
  base.snapshot = [](const CKRDCM_struOptionMarketCode&, KRMD_struOptionSnapshot&) { return true; };
  struct Case {
    const char* what;
    const char* kinds;
    bool after;
    char fillKind;
    std::vector<std::string> reordered;  // in the plan's order
  } cases[] = {
      {"default kinds: '2' is not a cancel", "15", false, '2', {"N2"}},
      {"kinds 12: '2' is a cancel, the orders wait", "12", false, '2', {"N1"}},
      {"kinds 12 with both walks", "12", true, '2', {"N1", "N2"}},
      {"kinds 12: '5' is not a cancel", "12", true, '5', {"N2"}},
      {"no kinds at all", "", true, '1', {"N2"}},
  };
  for (const Case& c : cases) {
    std::map<std::string, bool> pending = {{"N1", false}, {"N2", false}};
    const std::vector<CKROptionAnsFun0306> fills = {Fill("N1", "10000009", 12, c.fillKind, 3)};
    const std::vector<CKROptionAnsFun0303> orders = {Order("N2", "10000009", 12, 4, 0, '6', 4)};
    ReorderSource src = base;
    src.fills = fills.data();
    src.fillCount = 1;
    src.orders = orders.data();
    src.orderCount = 1;
    src.cancelFillKinds = c.kinds;
    src.ordersAfterFills = c.after;
    const ReorderPlan p = PlanReorders(pending, src);
    std::vector<std::string> got;
    for (const ReorderRow& r : p.rows) got.push_back(r.orderNo);
    EXPECT_EQ(c.reordered, got) << c.what;
    for (const std::string& no : got) EXPECT_EQ(0u, pending.count(no)) << c.what;
  }
}
