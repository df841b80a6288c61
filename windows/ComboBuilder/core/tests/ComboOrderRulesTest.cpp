// The builder's order roads: the one-click checks and their rows, the triggered batch and its prices, the
// order row of one leg and the answers' boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrComboOrderRules.h"
#include "KrOrderRowCheck.h"
#include "KrQueryKitCore.h"

using namespace krbuilder;

namespace order_rules_test {

// Reads a fixed field up to its terminator or its end, whichever comes first, so a full field is
// not overrun.
std::string Text(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// Clears the whole field and copies at most n - 1 characters, so the text is cut if need be and
// always ends in a zero. Clearing matters for the tests that compare records byte by byte.
void Put(char* dst, size_t n, const char* src) {
  std::memset(dst, 0, n);
  std::strncpy(dst, src, n - 1);
}

// Two option markets' worth of contracts: three Shanghai legs (market 6) and one of Shenzhen (market 7).
struct Market {
  // codes and basics are filled together, so the same index means the same contract in both. The
  // failure cases rely on this when they spoil codes[1] or basics[2] to hit a certain leg.
  std::vector<CKRDCM_struOptionMarketCode> codes;
  std::vector<KRMD_struOptionBasicInfo> basics;
  std::vector<char> login = std::vector<char>(220);
  std::vector<char> holders;
  Market() {
    Add("10000001", "510050C2412M02400", "50ETF购12月2400", 6, "EBS");
    Add("10000002", "510050P2412M02400", "50ETF沽12月2400", 6, "EBS");
    Add("10000003", "510050C2412M02500", "50ETF购12月2500", 6, "EBS");
    Add("90000001", "153149C9617H59930", "300ETF购12月3800", 7, "EBS");
    // The letters repeat only after 26 bytes, so a login block copied with a small shift would not
    // compare equal.
    for (size_t i = 0; i < login.size(); ++i) login[i] = char('a' + i % 26);
    // Contract market 6 trades under market 12, and this is the only shareholder row at the start.
    // Market 7 needs a row for market 11, which a test has to add itself. Without it the Shenzhen
    // contract serves as the case with no shareholder.
    Holder(12, "A123456789", "SEAT-SH");
  }
  void Add(const char* contract, const char* trade, const char* name, int market, const char* kind) {
    CKRDCM_struOptionMarketCode c;
    std::memset(&c, 0, sizeof c);
    Put(c.szOptionCode, sizeof c.szOptionCode, contract);
    Put(c.szTradeCode, sizeof c.szTradeCode, trade);
    Put(c.szName, sizeof c.szName, name);
    c.nMarket = market;
    codes.push_back(c);
    KRMD_struOptionBasicInfo b;
    std::memset(&b, 0, sizeof b);
    Put(b.szOptionCode, sizeof b.szOptionCode, contract);
    Put(b.szTradeCode, sizeof b.szTradeCode, trade);
    Put(b.szContractName, sizeof b.szContractName, name);
    // The underlying type is a four-byte field that may be used in full, so it is copied with a
    // length and without adding a terminator.
    std::memcpy(b.szUnderlyingType, kind, strnlen(kind, 4));
    b.iContractUnit = 10000;
    b.nHighLimitPrice = 5000;
    b.nLowLimitPrice = 100;
    basics.push_back(b);
  }
  // Builds one 119-byte shareholder row by offset: three texts at 0, 8 and 24, the trade market at
  // 40, the account at 44 and the seat at 84. Rows are put one behind the other without gaps, so
  // the size divided by 119 gives their number.
  void Holder(int market, const char* account, const char* seat) {
    std::vector<char> r(119);
    Put(&r[0], 8, "H0");
    Put(&r[8], 16, "H8-text");
    Put(&r[24], 16, "H24-text");
    std::memcpy(&r[40], &market, 4);
    Put(&r[44], 16, account);
    Put(&r[84], 32, seat);
    holders.insert(holders.end(), r.begin(), r.end());
  }
  // Data and Account hand out pointers into this object's vectors. Take them after the last
  // change, since Add and Holder can move the storage, and don't use them after the Market is
  // gone.
  OrderMarketData Data() const { return {codes.data(), int(codes.size()), basics.data(), int(basics.size())}; }
  OrderAccount Account() const { return {login.data(), holders.data(), int(holders.size() / 119)}; }
};

// Price modes 0 and 2 take the price from the text, while mode 1 takes the market price type and
// ignores the text. The defaults make a leg with a valid typed price.
LegOrderInput Leg(const char* contract, const char* trade, const char* name, int64_t qty, int side, int mode = 0,
                  const char* price = "0.2345", int marketType = 0) {
  LegOrderInput in;
  Put(in.row.szContractCode, sizeof in.row.szContractCode, contract);
  Put(in.row.szTradeCode, sizeof in.row.szTradeCode, trade);
  Put(in.row.szName, sizeof in.row.szName, name);
  in.row.nQuantity = qty;
  in.row.nSide = side;
  in.row.nPriceMode = mode;
  in.priceText = price;
  in.marketPriceType = marketType;
  return in;
}

// One leg for each price mode, with quantities 1, 2 and 3 so that rows in the wrong order would
// show. The second leg sells at market price type 4 with an empty price text, which is valid only
// in its mode.
std::vector<LegOrderInput> ThreeLegs() {
  return {Leg("10000001", "510050C2412M02400", "50ETF购12月2400", 1, 0),
          Leg("10000002", "510050P2412M02400", "50ETF沽12月2400", 2, 1, 1, "", 4),
          Leg("10000003", "510050C2412M02500", "50ETF购12月2500", 3, 0, 2, "0.0512")};
}

// The counter belongs to the caller, so a test can read how many references were made. It must
// outlive the returned function, which keeps only the pointer. The references come out as MAC11,
// MAC12, MAC13.
OrderReferenceMaker Refs(int* made) {
  return [made] { return "MAC1" + std::to_string(++*made); };
}

TEST(ComboOrderRules, OneClickRefusesTheWholeBatchAtTheFirstFailingStep) {
  const Market m;
  struct Case {
    const char* what;
    // Each case gets a valid batch and spoils one thing in it, so the expected box can come only
    // from that step. Leg -1 means that the batch as a whole was refused and the box names no
    // contract.
    std::function<void(std::vector<LegOrderInput>&, std::string&, Market&)> change;
    int leg;
    std::string box;
    BoxIcon icon;
  };
  const std::string leg2 = "合约编码:10000002\n合约名称:50ETF沽12月2400\n";
  const std::string leg3 = "合约编码:10000003\n合约名称:50ETF购12月2500\n";
  // The cases cover the batch itself, then quantity, price, price mode, side, the market lookup,
  // the basic row and the shareholder. The largest quantity, INT64_MAX / 2 + 1, is refused because
  // multiplying it by the 2 copies would overflow 64 bits, so that test has to come before the
  // multiplication. Market 9 is in the code list but has no trade market, and it gets the same
  // text as a contract that isn't listed.
  const std::vector<Case> cases = {
      {"no legs", [](auto& l, auto&, auto&) { l.clear(); }, -1, "请选择合约进行交易", kBoxWarning},
      {"empty copies", [](auto&, auto& c, auto&) { c = ""; }, -1, "请输入正确的份数", kBoxError},
      {"0 copies", [](auto&, auto& c, auto&) { c = "0"; }, -1, "请输入正确的份数", kBoxError},
      {"negative copies", [](auto&, auto& c, auto&) { c = "-2"; }, -1, "请输入正确的份数", kBoxError},
      {"copies no number", [](auto&, auto& c, auto&) { c = "2x"; }, -1, "请输入正确的份数", kBoxError},
      {"quantity 0 in the middle", [](auto& l, auto&, auto&) { l[1].row.nQuantity = 0; }, 1, leg2 + "委托数量不合法",
       kBoxError},
      {"negative quantity", [](auto& l, auto&, auto&) { l[1].row.nQuantity = -1; }, 1, leg2 + "委托数量不合法",
       kBoxError},
      {"price 0", [](auto& l, auto&, auto&) { l[2].priceText = "0"; }, 2, leg3 + "委托价格不合法", kBoxError},
      {"price -0.1", [](auto& l, auto&, auto&) { l[2].priceText = "-0.1"; }, 2, leg3 + "委托价格不合法", kBoxError},
      {"price empty", [](auto& l, auto&, auto&) { l[2].priceText = ""; }, 2, leg3 + "委托价格不合法", kBoxError},
      {"price no number", [](auto& l, auto&, auto&) { l[2].priceText = "0.1a"; }, 2, leg3 + "委托价格不合法", kBoxError},
      // Above 0.0000001, but (0.00001 + 0.000005) x 10000 is no price: a limit order at 0 is never sent.
      {"price rounds to 0", [](auto& l, auto&, auto&) { l[2].priceText = "0.00001"; }, 2, leg3 + "委托价格不合法",
       kBoxError},
      {"market mode without a market type", [](auto& l, auto&, auto&) { l[1].marketPriceType = 1; }, 1,
       leg2 + "委托价格方式不支持", kBoxError},
      {"price mode 3", [](auto& l, auto&, auto&) { l[1].row.nPriceMode = 3; }, 1, leg2 + "委托价格方式不支持", kBoxError},
      {"side 5", [](auto& l, auto&, auto&) { l[1].row.nSide = 5; }, 1, leg2 + "买卖方向不支持", kBoxError},
      {"quantity beyond what the copies can hold", [](auto& l, auto&, auto&) { l[1].row.nQuantity = INT64_MAX / 2 + 1; }, 1,
       leg2 + "委托数量不合法", kBoxError},
      {"price text beyond any price", [](auto& l, auto&, auto&) { l[2].priceText = "999999999999999"; }, 2,
       leg3 + "委托价格不合法", kBoxError},
      {"not in the code list", [](auto&, auto&, auto& mk) { mk.codes[1].szTradeCode[0] = 'X'; }, 1,
       leg2 + "在代码表中找不到该合约的市场类型！", kBoxError},
      {"market -1", [](auto&, auto&, auto& mk) { mk.codes[1].nMarket = -1; }, 1,
       leg2 + "在代码表中找不到该合约的市场类型！", kBoxError},
      {"market without a trade market", [](auto&, auto&, auto& mk) { mk.codes[1].nMarket = 9; }, 1,
       leg2 + "在代码表中找不到该合约的市场类型！", kBoxError},
      {"no basic row", [](auto&, auto&, auto& mk) { mk.basics[2].szTradeCode[0] = 'X'; }, 2,
       leg3 + "选择的合约已获取到的期权基本信息不符,禁止下单", kBoxError},
      {"no shareholder of the leg's market",
       [](auto& l, auto&, auto&) { l[1] = Leg("90000001", "153149C9617H59930", "300ETF购12月3800", 1, 0); }, 1,
       "合约编码:90000001\n合约名称:300ETF购12月3800\n获取股东信息失败,禁止委托下单", kBoxError},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy of the market, so the damage done by one does not reach the
    // next.
    Market mk = m;
    std::vector<LegOrderInput> legs = ThreeLegs();
    std::string copies = "2";
    c.change(legs, copies, mk);
    int refs = 0, risks = 0;
    const LegCheckResult r = CheckLegsForOrder(legs, copies, mk.Data(), mk.Account(),
                                               [&](const KRMD_struOptionBasicInfo&, int64_t, int, int64_t) {
                                                 ++risks;
                                                 return std::string();
                                               },
                                               Refs(&refs));
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(c.leg, r.failedLeg) << c.what;
    EXPECT_EQ(c.box, r.box) << c.what;
    EXPECT_EQ(c.icon, r.icon) << c.what;
    EXPECT_TRUE(r.rows.empty() && r.confirm.empty()) << c.what << ": nothing to confirm or send";
    // This also covers the batch refusals: with leg -1 the limit is 0, so no risk check may run
    // before the leg list and the copies have passed.
    EXPECT_LE(risks, c.leg + 1) << c.what << ": no leg after the failing one is looked at";
  }
  // The shareholder refusal writes the row preparation's two failure lines.
  Market mk = m;
  std::vector<LegOrderInput> legs = {Leg("90000001", "153149C9617H59930", "300ETF购12月3800", 1, 0)};
  int refs = 0;
  // A null risk function is allowed and means that no risk text can stop the batch.
  const LegCheckResult r = CheckLegsForOrder(legs, "1", mk.Data(), mk.Account(), nullptr, Refs(&refs));
  ASSERT_EQ(2u, r.logs.size());
  EXPECT_NE(std::string::npos, r.logs[0].find("错误日志:获取操作股东失败![11]")) << r.logs[0];
  // Finding the text at position 0 checks that the log line begins with the function's name, not
  // merely that it holds it.
  EXPECT_EQ(0u, r.logs[0].find("函数名:CKR_SelfHelpStrategy::PrepareData0200Single 代码行号:"));
  EXPECT_NE(std::string::npos, r.logs[1].find("错误日志:封装数据过程中失败!")) << r.logs[1];
}

TEST(ComboOrderRules, OneClickRiskTextRefusesWithTheLegNamed) {
  const Market m;
  std::vector<std::string> seen;
  int refs = 0;
  // The risk function gets the values of the order, not those on screen: the quantity is already
  // multiplied by the 3 copies, and side 0 or 1 has become 1 or 2. An empty text lets the leg
  // pass. The second call returns a text, so the third leg is never asked about, and the box shows
  // that text under the leg's code and name.
  const LegCheckResult r = CheckLegsForOrder(
      ThreeLegs(), "3", m.Data(), m.Account(),
      [&](const KRMD_struOptionBasicInfo& b, int64_t q, int side, int64_t unit) {
        seen.push_back(Text(b.szTradeCode, 24) + "/" + std::to_string(q) + "/" + std::to_string(side) + "/" +
                       std::to_string(unit));
        return seen.size() == 2 ? std::string("超出单笔委托上限") : std::string();
      },
      Refs(&refs));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(1, r.failedLeg);
  EXPECT_EQ("合约编码:10000002\n合约名称:50ETF沽12月2400\n超出单笔委托上限", r.box);
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ("510050C2412M02400/3/1/10000", seen[0]) << "order quantity, side 1 buy, contract unit";
  EXPECT_EQ("510050P2412M02400/6/2/10000", seen[1]);
}

TEST(ComboOrderRules, OneClickRowsByteByByte) {
  const Market m;
  int refs = 0;
  const LegCheckResult r = CheckLegsForOrder(ThreeLegs(), "2", m.Data(), m.Account(), nullptr, Refs(&refs));
  ASSERT_TRUE(r.ok) << r.box;
  ASSERT_EQ(3u, r.rows.size());
  ASSERT_EQ(3u, r.confirm.size());
  EXPECT_EQ(3, refs) << "one reference per row";
  struct Want {
    const char* contract;
    const char* name;
    const char* trade;
    int side, priceType;
    int64_t qty, price;
  };
  // The quantities are the legs' 1, 2 and 3 times 2 copies. A typed price becomes whole
  // ten-thousandths: (0.0512 + 0.000005) x 10000 = 512.05, cut to 512. The market order carries
  // its own price type 4 and price 0.
  const Want want[3] = {{"10000001", "50ETF购12月2400", "510050C2412M02400", 1, 1, 2, 2345},
                        {"10000002", "50ETF沽12月2400", "510050P2412M02400", 2, 4, 4, 0},
                        {"10000003", "50ETF购12月2500", "510050C2412M02500", 1, 1, 6, 512}};
  for (int i = 0; i < 3; ++i) {
    const KR_struLegConfirm& c = r.confirm[i];
    EXPECT_EQ(want[i].contract, Text(c.szCode, 16));
    EXPECT_EQ(want[i].name, Text(c.szName, 32));
    EXPECT_EQ(want[i].trade, Text(c.szTradeCode, 24));
    // The confirmation row keeps the contract's market 6, while the request built for the same leg
    // carries the trade market 12.
    EXPECT_EQ(6, int64_t(c.nExchange));
    EXPECT_EQ(want[i].qty, int64_t(c.nQuantity)) << "copies x quantity per copy";
    EXPECT_EQ(want[i].priceType, int64_t(c.nPriceType));
    EXPECT_EQ(want[i].price, int64_t(c.nPrice));
    EXPECT_EQ(10000, int64_t(c.nUnit));
    EXPECT_EQ(want[i].side, int64_t(c.nSide));
    EXPECT_EQ(0, c.szMessage[0]);

    const CKROptionReqFun0200& o = r.rows[i];
    const char* b = reinterpret_cast<const char*>(&o);
    const char* holder = m.holders.data();
    // The first 220 bytes of a request come from two sources: bytes 0 to 39 from the shareholder
    // row and 40 to 219 from the login block. The shareholder's texts have to win where both have
    // data, so they must not be overwritten by the login copy.
    EXPECT_EQ(0, std::memcmp(b, holder, 40)) << "the shareholder row's three texts over the account block";
    EXPECT_EQ(0, std::memcmp(b + 40, m.login.data() + 40, 180)) << "the rest of the login block";
    EXPECT_EQ(12, int64_t(o.nMarket));
    EXPECT_EQ("A123456789", Text(o.szHolderAccount, 16));
    EXPECT_EQ("SEAT-SH", Text(o.szSeat, 32));
    EXPECT_EQ(want[i].contract, Text(o.szContractCode, 16));
    // References are handed out in row order, so row i carries number i + 1 and the batch never
    // uses one twice.
    EXPECT_EQ("MAC1" + std::to_string(i + 1), Text(o.szBatchNo, 24));
    EXPECT_EQ(want[i].side, int64_t(o.nTradeType));
    EXPECT_EQ('0', o.cOpenClose);
    EXPECT_EQ('0', o.cCovered);
    EXPECT_EQ(want[i].priceType, int64_t(o.nPriceType));
    EXPECT_EQ(want[i].qty, int64_t(o.llQuantity));
    EXPECT_EQ(want[i].price, int64_t(o.llPrice));
  }
}

TEST(ComboOrderRules, OrderRowOfOneLegAndItsShareholder) {
  Market m;
  // The added row has index 1, which the FindShareholder checks below rely on.
  m.Holder(11, "SZ0001", "SEAT-SZ");
  CKROptionReqFun0200 row;
  // Market 8 has no trade market, and this is reported apart from a missing shareholder. A missing
  // login block gives the same result as a missing shareholder, even though the row for market 12
  // is there.
  EXPECT_EQ(kPrepareNoMarket, PrepareLegOrderRow(8, "10000001", 1, 1, 1, 100, m.Account(), "R", row));
  EXPECT_EQ(kPrepareNoHolder, PrepareLegOrderRow(6, "10000001", 1, 1, 1, 100, OrderAccount{nullptr, m.holders.data(), 2},
                                                 "R", row))
      << "no login block";
  ASSERT_EQ(kPrepared, PrepareLegOrderRow(7, "90000001", 2, 6, 5, 0, m.Account(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ", row));
  EXPECT_EQ(11, int64_t(row.nMarket));
  EXPECT_EQ("SZ0001", Text(row.szHolderAccount, 16));
  // The 26-letter reference is longer than the 24-byte field. It is cut to 23 characters, so the
  // last byte stays zero.
  EXPECT_EQ(23u, strnlen(row.szBatchNo, 24)) << "the reference ends in a zero";
  EXPECT_EQ(0, FindShareholder(m.Account(), 12));
  EXPECT_EQ(1, FindShareholder(m.Account(), 11));
  EXPECT_EQ(-1, FindShareholder(m.Account(), 2));
  EXPECT_EQ(-1, FindShareholder(OrderAccount{}, 12));
}

// Index 0 is price level 1. Asks go into the side 2 array and bids into the side 1 array, and
// levels that are not given stay 0, which the price rules read as an empty level.
KRMD_struOptionSnapshot Snap(uint32_t last, uint32_t settle, std::vector<uint32_t> asks, std::vector<uint32_t> bids) {
  KRMD_struOptionSnapshot s;
  std::memset(&s, 0, sizeof s);
  s.nLastPrice = last;
  s.nRefPrice = settle;
  for (size_t i = 0; i < asks.size() && i < 5; ++i) s.arrnSide2Price[i] = asks[i];
  for (size_t i = 0; i < bids.size() && i < 5; ++i) s.arrnSide1Price[i] = bids[i];
  return s;
}

// The basis uses the codes of the monitor's price list: 0 and 1 for the limits, 2 for the last
// price, 3 to 7 for ask 5 to ask 1, and 8 to 12 for bid 1 to bid 5.
TEST(ComboOrderRules, MonitorOrderPriceOfEveryBasis) {
  KRMD_struOptionBasicInfo basic;
  std::memset(&basic, 0, sizeof basic);
  basic.nHighLimitPrice = 4000;
  basic.nLowLimitPrice = 200;
  KRMD_struOptionBasicInfo noLimits = basic;
  noLimits.nHighLimitPrice = noLimits.nLowLimitPrice = 0;
  const KRMD_struOptionSnapshot full = Snap(2500, 2400, {2510, 2520, 2530, 2540, 2550}, {2490, 2480, 2470, 2460, 2450});
  // Only ask 3 and bid 2 have a price here, so it can be seen in which direction an empty level is
  // replaced.
  const KRMD_struOptionSnapshot thin = Snap(2500, 2400, {0, 0, 2530, 0, 0}, {0, 2480, 0, 0, 0});
  const KRMD_struOptionSnapshot noAsk1 = Snap(2500, 2400, {0, 2520}, {});
  const KRMD_struOptionSnapshot lastOnly = Snap(2500, 2400, {}, {});
  const KRMD_struOptionSnapshot settleOnly = Snap(0, 2400, {}, {});
  struct Case {
    const char* what;
    int basis, ticks;
    const KRMD_struOptionSnapshot* snap;
    const KRMD_struOptionBasicInfo* basic;
    int64_t want;
  };
  // An empty level falls back towards level 1: ask 5 finds 2530 at ask 3, and ask 2 finds nothing
  // at ask 1 and takes the last price. The offset is added to whatever price was found. Limit-up
  // takes only offsets down and limit-down only offsets up, and this holds after a fallback too:
  // limit-up at 0 with 5 ticks up gives 2500, not 2505. An unknown basis gives the bare
  // settlement, 2400 and not 2405.
  const Case cases[] = {
      {"limit-up, offset up ignored", 0, 20, &full, &basic, 4000},
      {"limit-up, 5 ticks down", 0, -5, &full, &basic, 3995},
      {"limit-down, offset down ignored", 1, -20, &full, &basic, 200},
      {"limit-down, 10 ticks up", 1, 10, &full, &basic, 210},
      {"limit-up without a basic row: the last price", 0, -2, &full, nullptr, 2498},
      {"limit-up at 0: the last price", 0, 5, &full, &noLimits, 2500},
      {"limit-down at 0, no last: the settlement", 1, 1, &settleOnly, &noLimits, 2401},
      {"last", 2, 2, &full, &basic, 2502},
      {"last 0: settlement plus offset", 2, -1, &settleOnly, &basic, 2399},
      {"ask 5", 3, 0, &full, &basic, 2550},
      {"ask 1", 7, 1, &full, &basic, 2511},
      {"ask 5 at 0 falls to ask 3", 3, 0, &thin, &basic, 2530},
      {"ask 1 at 0 with last 0.2500, 2 ticks up", 7, 2, &noAsk1, &basic, 2502},
      {"ask 2 at 0 and ask 1 at 0: last", 6, 0, &thin, &basic, 2500},
      {"bid 1", 8, -1, &full, &basic, 2489},
      {"bid 5", 12, 0, &full, &basic, 2450},
      {"bid 4 at 0 falls to bid 2", 11, 0, &thin, &basic, 2480},
      {"bids all 0, no last: settlement plus offset", 12, 5, &settleOnly, &basic, 2405},
      {"basis 13", 13, 5, &full, &basic, 2400},
      {"basis -1", -1, 5, &full, &basic, 2400},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, GetMonitorOrderPrice(c.basis, c.ticks, *c.snap, c.basic)) << c.what;
  const KRMD_struOptionSnapshot cheap = Snap(15, 2400, {}, {10});
  // When the offset brings the price to 0 or below, the settlement is used without the offset, so
  // the result is 2400 and not 2380. Exactly 0 counts as no price as well.
  EXPECT_EQ(2400, GetMonitorOrderPrice(2, -20, cheap, &basic)) << "15 - 20 is no price: the settlement";
  EXPECT_EQ(2400, GetMonitorOrderPrice(8, -10, cheap, &basic)) << "10 - 10 is no price";
  KRMD_struOptionBasicInfo lowLimit = basic;
  // A limit price is treated in the same way: 10 - 20 is below 0, so the settlement is taken.
  lowLimit.nHighLimitPrice = 10;
  EXPECT_EQ(2400, GetMonitorOrderPrice(0, -20, settleOnly, &lowLimit)) << "limit-up 10, 20 ticks down";
}

TEST(ComboOrderRules, OffsetTicks) {
  // Settings from -5 to 5 map to 20, 10, 5, 2 and 1 ticks with their sign. Anything outside that
  // range gives 0, so an invalid setting means no offset rather than the largest one.
  const int settings[] = {-6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 100};
  const int ticks[] = {0, -20, -10, -5, -2, -1, 0, 1, 2, 5, 10, 20, 0, 0};
  for (size_t i = 0; i < sizeof settings / sizeof settings[0]; ++i)
    EXPECT_EQ(ticks[i], GetPriceOffsetTicks(settings[i])) << settings[i];
}

TEST(ComboOrderRules, TriggeredBatchIsAllOrNothing) {
  Market m;
  m.Holder(11, "SZ0001", "SEAT-SZ");
  const KRMD_struOptionSnapshot s1 = Snap(2500, 2400, {2510}, {2490});
  const KRMD_struOptionSnapshot s2 = Snap(1200, 1100, {1210}, {1190});
  // The third leg has no ask 1, which doesn't matter here because the batch is priced from the
  // bids.
  const KRMD_struOptionSnapshot s3 = Snap(800, 700, {0}, {790});
  const std::vector<const KRMD_struOptionSnapshot*> snaps = {&s1, &s2, &s3};
  std::vector<LegOrderInput> legs = ThreeLegs();
  int refs = 0;
  // Bid 1 with one tick up: every leg a limit order, whatever its price mode on screen.
  MonitoredOrderPlan p = PlanMonitoredOrder(legs, "2", snaps, 8, 1, m.Data(), m.Account(), Refs(&refs));
  ASSERT_TRUE(p.ok) << p.box;
  ASSERT_EQ(3u, p.rows.size());
  // Each leg is priced from its own snapshot: 2490, 1190 and 790 plus one tick. snaps therefore
  // has to stay in the same order as the legs.
  const int64_t prices[3] = {2491, 1191, 791};
  const int64_t qty[3] = {2, 4, 6};
  const int sides[3] = {1, 2, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(1, int64_t(p.rows[i].nPriceType));
    EXPECT_EQ(prices[i], int64_t(p.rows[i].llPrice));
    EXPECT_EQ(qty[i], int64_t(p.rows[i].llQuantity));
    EXPECT_EQ(sides[i], int64_t(p.rows[i].nTradeType));
    EXPECT_EQ(12, int64_t(p.rows[i].nMarket));
    EXPECT_EQ("A123456789", Text(p.rows[i].szHolderAccount, 16));
  }
  // The finished rows are also passed to the row check from KrOrderRowCheck.h, so the planner and
  // that check must agree on what a complete row is.
  EXPECT_TRUE(KrOptionOrderRowsSendable(p.rows.data(), int(p.rows.size())));

  struct Case {
    const char* what;
    std::function<void(std::vector<LegOrderInput>&, std::string&, std::vector<const KRMD_struOptionSnapshot*>&,
                       Market&)>
        change;
    int leg;
    const char* reason;
  };
  // Unlike the one-click check, a wrong number of copies is reported on leg 0, so the box always
  // names a contract. In the last case, cutting the shareholder data to 119 bytes leaves only the
  // row for market 12, and the third leg is moved to market 7, which needs market 11.
  const Case cases[] = {
      {"no copies", [](auto&, auto& c, auto&, auto&) { c = ""; }, 0, "份数不正确"},
      {"quantity 0", [](auto& l, auto&, auto&, auto&) { l[1].row.nQuantity = 0; }, 1, "委托数量不合法"},
      {"no quote", [](auto&, auto&, auto& s, auto&) { s[2] = nullptr; }, 2, "没有可用的委托价格"},
      {"quote without prices", [](auto&, auto&, auto& s, auto&) {
         // The snapshot is static because the list keeps only a pointer to it, and a local one
         // would be gone when the function returns.
         static const KRMD_struOptionSnapshot none = Snap(0, 0, {}, {});
         s[1] = &none;
       }, 1, "没有可用的委托价格"},
      {"unknown market", [](auto&, auto&, auto&, auto& mk) { mk.codes[0].nMarket = -1; }, 0,
       "在代码表中找不到该合约的市场类型"},
      {"no shareholder", [](auto&, auto&, auto&, auto& mk) { mk.holders.resize(119); mk.codes[2].nMarket = 7; }, 2,
       "获取股东信息失败"},
  };
  for (const Case& c : cases) {
    std::vector<LegOrderInput> l = ThreeLegs();
    std::string copies = "2";
    std::vector<const KRMD_struOptionSnapshot*> s = snaps;
    Market mk = m;
    c.change(l, copies, s, mk);
    const MonitoredOrderPlan q = PlanMonitoredOrder(l, copies, s, 8, 1, mk.Data(), mk.Account(), Refs(&refs));
    EXPECT_FALSE(q.ok) << c.what;
    // Earlier legs may have passed before the failure, but their rows must not be left in the
    // plan, since a part of the combination must not be ordered alone.
    EXPECT_TRUE(q.rows.empty()) << c.what << ": nothing is sent";
    EXPECT_EQ(c.leg, q.failedLeg) << c.what;
    // The box must begin with the notice that nothing was sent, then name the leg and give the
    // reason.
    EXPECT_EQ(0u, q.box.find(kMonitorNotSent)) << c.what;
    const KR_struLegGridRow& g = l[size_t(c.leg)].row;
    EXPECT_NE(std::string::npos, q.box.find(Text(g.szContractCode, 16))) << c.what;
    EXPECT_NE(std::string::npos, q.box.find(Text(g.szName, 32))) << c.what;
    EXPECT_NE(std::string::npos, q.box.find(c.reason)) << c.what << ": " << q.box;
    EXPECT_NE(std::string::npos, q.log.find("错误日志:")) << c.what;
  }
}

// The defaults describe a buy of 3 contracts at 2345, which is 0.2345. A result of 0 means
// accepted and the negative ones used below mean refused.
CKROptionAnsFun0200 Answer(int result, const char* error, const char* orderNo, int priceType, int side = 1,
                           char oc = '0', long long qty = 3, long long price = 2345) {
  CKROptionAnsFun0200 a;
  std::memset(&a, 0, sizeof a);
  a.nResult = result;
  Put(a.szErrText, sizeof a.szErrText, error);
  Put(a.szOrderNo, sizeof a.szOrderNo, orderNo);
  Put(a.szContractCode, sizeof a.szContractCode, "10000001");
  a.nTradeType = side;
  a.cOpenClose = oc;
  a.cCovered = '0';
  a.nPriceType = priceType;
  a.llQuantity = qty;
  a.llPrice = price;
  return a;
}

TEST(ComboOrderRules, AnswerTextsAndBoxes) {
  EXPECT_EQ("下单成功,返回合同号[O-17]", SuccessTipText(Answer(0, "", "O-17", 1)));
  // The price line appears only for a limit order. The market order in the next check has the same
  // price in its row, but its text goes straight from the quantity to the closing line.
  EXPECT_EQ("\r\n委托失败:资金不足\r\n价格类型:限价\r\n交易方式:买开\r\n合约编码:10000001\r\n委托数量:3\r\n"
            "委托价格:0.2345元\n-------------------------------\n",
            FailureBoxText(Answer(-1, "资金不足", "", 1)));
  EXPECT_EQ("\r\n委托失败:不在交易时间\r\n价格类型:市价FAK\r\n交易方式:卖开\r\n合约编码:10000001\r\n委托数量:3\r\n"
            "-------------------------------\n",
            FailureBoxText(Answer(-2, "不在交易时间", "", 4, 2)));
  // An empty error text is replaced by the result code, so the box never shows a refusal without a
  // reason.
  EXPECT_NE(std::string::npos, FailureBoxText(Answer(-7, "", "", 6)).find("委托失败:错误代码[-7]"));

  // Two refused rows stand around an accepted one, so the captions also show that the boxes keep
  // the order of the rows.
  const CKROptionAnsFun0200 rows[3] = {Answer(-1, "资金不足", "", 1), Answer(0, "", "O-2", 1),
                                       Answer(-3, "价格超出涨跌停", "", 1)};
  struct Case {
    const char* what;
    int head;
    bool tip;
    int sound;
    std::vector<std::string> captions;
  };
  // The head decides only the sound. Each row's box follows from its own result, so a success head
  // still shows the refused rows and a failure head still shows the accepted one. Turning tips off
  // hides accepted rows but never a refusal.
  const Case cases[] = {
      {"failure head: a box per refused row, a tip per accepted one", -1, true, krquery::kSoundOrderFailed,
       {"委托失败", "提示", "委托失败"}},
      {"failure head without tips", -1, false, krquery::kSoundOrderFailed, {"委托失败", "委托失败"}},
      {"success with tips: a tip per accepted row, a box per refused one", 0, true, krquery::kSoundOrderSent,
       {"委托失败", "提示", "委托失败"}},
      {"success without tips", 0, false, krquery::kSoundOrderSent, {"委托失败", "委托失败"}},
  };
  for (const Case& c : cases) {
    const AnswerPlan p = PlanOrderAnswer(c.head, rows, 3, c.tip);
    EXPECT_EQ(c.sound, p.sound) << c.what;
    std::vector<std::string> captions;
    for (const AnswerBox& b : p.boxes) captions.push_back(b.caption);
    EXPECT_EQ(c.captions, captions) << c.what;
  }
  // Passing rows + 1 with count 1 hands over the accepted row alone.
  const AnswerPlan tips = PlanOrderAnswer(0, rows + 1, 1, true);
  ASSERT_EQ(1u, tips.boxes.size());
  EXPECT_EQ("下单成功,返回合同号[O-2]", tips.boxes[0].text);
  EXPECT_FALSE(tips.boxes[0].error);
  EXPECT_TRUE(PlanOrderAnswer(0, nullptr, 0, true).boxes.empty());
  // With no rows, a failure head makes one box of its own from the given error text, or from the
  // code -9 when that text is empty. A success head without rows shows nothing.
  const AnswerPlan refused = PlanOrderAnswer(-9, nullptr, 0, true, "账户已冻结");
  ASSERT_EQ(1u, refused.boxes.size()) << "a refused request without rows is not silent";
  EXPECT_EQ("委托失败:账户已冻结", refused.boxes[0].text);
  EXPECT_EQ("委托失败:错误代码[-9]", PlanOrderAnswer(-9, nullptr, 0, true, "").boxes[0].text);
}

TEST(ComboOrderRules, OrderLineFactsOfASentRow) {
  Market m;
  // These types cover both ends of the match: "30" gives four decimals like "EBS", while "301"
  // begins the same way and gives three.
  std::memcpy(m.basics[3].szUnderlyingType, "30\0\0", 4);
  std::memcpy(m.basics[0].szUnderlyingType, "301\0", 4);
  CKROptionReqFun0200 row;
  std::memset(&row, 0, sizeof row);
  struct Case {
    const char* contract;
    int market;
    bool found;
    const char* name;
    int decimals;
  };
  // A row is found only when both the contract and its trade market fit. The rows carry 12 or 11
  // while the code list holds 6 or 7, so the market is translated before it is compared. 90000001
  // is found under 11 but not under 12.
  const Case cases[] = {{"10000001", 12, true, "50ETF购12月2400", 3},
                        {"10000002", 12, true, "50ETF沽12月2400", 4},
                        {"90000001", 11, true, "300ETF购12月3800", 4},
                        {"90000001", 12, false, "", 0},
                        {"10000001", 2, false, "", 0},
                        {"99999999", 12, false, "", 0}};
  for (const Case& c : cases) {
    Put(row.szContractCode, sizeof row.szContractCode, c.contract);
    row.nMarket = c.market;
    // The outputs start fresh in each round, so a contract that is not found can't pass or fail on
    // the name of the one before it.
    std::string name;
    int decimals = 0;
    EXPECT_EQ(c.found, OrderLineFacts(row, m.Data(), &name, &decimals)) << c.contract << " " << c.market;
    EXPECT_EQ(c.name, name) << c.contract;
    EXPECT_EQ(c.decimals, decimals) << c.contract;
  }
}

}  // namespace order_rules_test
