// The frame's layout and the order box's rules: price sources and their menus, prices of snapshot indexes
// with fallbacks and limits, board clicks, the spin, decimals, buyable quantity, splits, market-order lists
// and the confirmation and limit texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrStockDeskBoxCore.h"
#include "KrStockOrderLines.h"

using namespace krstockdesk;

namespace {

// Prices are held in ten-thousandths, so 101100 stands for 10.11 and the step of 100 between
// levels is one cent. The struct is zeroed first because the price rules read 0 as an empty level
// or a missing limit; a field left with stray bytes would act as a quote. The struct is returned
// by value, so a test can empty or move single levels without touching another test.
CKRDCM_struStockMarketData Snapshot() {
  CKRDCM_struStockMarketData s;
  std::memset(&s, 0, sizeof s);
  s.nDecimals = 2;
  s.nPreClose = 100000;
  s.nLastPrice = 101000;
  for (int i = 0; i < 10; ++i) {
    s.nAskPrice[i] = 101100 + i * 100;  // 10.11 .. 10.20
    s.nBidPrice[i] = 100900 - i * 100;  // 10.09 .. 10.00
  }
  // The limits lie outside both ladders, whose ends are 102000 and 100000, so no level is held at
  // a limit until a test moves one past it.
  s.nUpperLimit = 110000;
  s.nLowerLimit = 90000;
  return s;
}

}  // namespace

// The arguments are left, top, right and bottom. The second frame is offset to prove it: 1010 - 10
// leaves 1000, less 507 gives 493, whereas taking 1010 as a width would give 503. Heights are the
// frame's height less 5.
TEST(StockDeskBoxCore, FrameLayoutPlacesBoardBoxAndQueryWindow) {
  const FrameLayout f = FrameLayoutOf(0, 0, 700, 400);
  EXPECT_EQ(500, f.query.x);
  EXPECT_EQ(193, f.query.width);  // 700 - 507
  EXPECT_EQ(395, f.query.height);
  EXPECT_EQ(5, f.board.x);
  EXPECT_EQ(220, f.board.width);
  // The panes touch without overlapping: the board ends at 5 + 220 = 225 where the box starts, and
  // the box ends at 225 + 275 = 500 where the query window starts.
  EXPECT_EQ(225, f.box.x);
  EXPECT_EQ(275, f.box.width);
  const FrameLayout g = FrameLayoutOf(10, 20, 1010, 420);
  EXPECT_EQ(510, g.query.x);
  EXPECT_EQ(20, g.query.y);
  EXPECT_EQ(493, g.query.width);
  EXPECT_EQ(395, g.box.height);
}

// A source is a signed level: 1 to 10 for asks, -1 to -10 for bids, 0 for the last price and 11 or
// -11 for the limits. Ask n becomes index n - 1 and bid n becomes index 9 + n, so -10 gives 19;
// the limits and the last price use 1000 to 1002. Sources past either end give an empty label and
// index -1.
TEST(StockDeskBoxCore, PriceSourcesMenusLabelsAndIndexes) {
  struct Case {
    int source;
    const char* label;
    int index;
  } cases[] = {{11, "涨停价", 1000}, {10, "卖10", 9}, {5, "卖5", 4},  {1, "卖1", 0},     {0, "最新", 1002},
               {-1, "买1", 10},     {-10, "买10", 19}, {-11, "跌停价", 1001}, {12, "", -1}, {-12, "", -1}};
  for (const Case& c : cases) {
    EXPECT_STREQ(c.label, PriceSourceLabel(c.source)) << c.source;
    EXPECT_EQ(c.index, SnapshotIndexOfSource(c.source)) << c.source;
  }
  // Two id ranges lead to the same sources: 32777 to 32789 for the five-level menu and 32807 to
  // 32829 for the ten-level one. In the longer range the source is 11 less the offset, so 32818
  // gives 0 and 32828 gives -10. Negative sources are stored as unsigned beside the ids and turn
  // negative again in the cast to int.
  const unsigned commands[][2] = {{32777, 11},  {32778, 5},  {32782, 1},  {32783, 0},   {32784, (unsigned)-1},
                                  {32788, (unsigned)-5}, {32789, (unsigned)-11}, {32807, 11}, {32808, 10},
                                  {32818, 0},   {32828, (unsigned)-10}, {32829, (unsigned)-11}};
  for (auto& c : commands) EXPECT_EQ((int)c[1], PriceSourceOfCommand(c[0])) << c[0];
  // These ids sit just after the short range and just before the long one; the gap must not run on
  // into a neighbouring source.
  EXPECT_EQ(kNoSource, PriceSourceOfCommand(32790));
  EXPECT_EQ(kNoSource, PriceSourceOfCommand(32806));
  // The counts are the levels of both sides plus the last price and two limits: 5 + 5 + 3 = 13 and
  // 10 + 10 + 3 = 23.
  const std::vector<SourceItem> five = PriceSourceMenu(false), ten = PriceSourceMenu(true);
  ASSERT_EQ(13u, five.size());
  ASSERT_EQ(23u, ten.size());
  EXPECT_STREQ("涨停价", five[0].caption);
  EXPECT_STREQ("卖5", five[1].caption);
  EXPECT_STREQ("最新", five[6].caption);
  EXPECT_STREQ("买5", five[11].caption);
  EXPECT_STREQ("跌停价", five[12].caption);
  EXPECT_STREQ("卖10", ten[1].caption);
  EXPECT_STREQ("买10", ten[21].caption);
}

TEST(StockDeskBoxCore, PriceFromSnapshotFallsBackAndKeepsWithinTheLimits) {
  CKRDCM_struStockMarketData s = Snapshot();
  // With every level filled, each index gives its own field. An index outside the levels and the
  // three special values gives 0, so callers can tell it from a price.
  struct Case {
    int index;
    int64_t price;
  } full[] = {{0, 101100}, {9, 102000}, {10, 100900}, {19, 100000}, {1000, 110000},
              {1001, 90000}, {1002, 101000}, {20, 0}, {-1, 0}, {999, 0}};
  for (const Case& c : full) EXPECT_EQ(c.price, PriceFromSnapshot(c.index, s)) << c.index;

  // Empty levels fall back towards level 1, then to the last price, then to the previous close.
  s.nAskPrice[6] = s.nAskPrice[5] = 0;
  EXPECT_EQ(101500, PriceFromSnapshot(6, s));  // level 7 -> level 5
  for (int i = 0; i < 10; ++i) s.nAskPrice[i] = s.nBidPrice[i] = 0;
  EXPECT_EQ(101000, PriceFromSnapshot(3, s));
  EXPECT_EQ(101000, PriceFromSnapshot(13, s));
  s.nLastPrice = 0;
  EXPECT_EQ(100000, PriceFromSnapshot(3, s));
  // Index 1002 does not fall back to the previous close as a level does. The 0 goes straight to
  // the limits and is raised to 90000, while level index 3 gives 100000 from the same snapshot.
  EXPECT_EQ(90000, PriceFromSnapshot(1002, s)) << "a last price of 0 is held at the limit-down price";

  // Both limits hold the price; a limit of 0 holds nothing.
  s = Snapshot();
  s.nAskPrice[0] = 120000;
  s.nBidPrice[0] = 80000;
  EXPECT_EQ(110000, PriceFromSnapshot(0, s));
  EXPECT_EQ(90000, PriceFromSnapshot(10, s));
  // A limit of 0 has to be recognised before it is applied, since an upper bound of 0 would pull
  // each price down to 0. The same two quotes that were held above now come through unchanged.
  s.nUpperLimit = s.nLowerLimit = 0;
  EXPECT_EQ(120000, PriceFromSnapshot(0, s));
  EXPECT_EQ(80000, PriceFromSnapshot(10, s));
  EXPECT_EQ(101000, PriceFromSnapshot(1000, s)) << "no limit-up price: the last price";

  // The last argument sets how many decimals are printed and does not scale the value: 24500 is
  // 2.45 and prints as 2.450 with three.
  EXPECT_EQ("10.11", BoxPriceText(101100, 2));
  EXPECT_EQ("2.450", BoxPriceText(24500, 3));
}

TEST(StockDeskBoxCore, BoardClicksWithAndWithoutTenLevels) {
  // Without ten levels a click beyond level 5 is held at level 5 of its own side: index 6 becomes
  // 4 and index 17 becomes 14. The source is derived from the held index, so index 14 gives -5,
  // not the -8 of the row that was clicked.
  struct Case {
    int index;
    bool ten, taken;
    int shown, source;
    const char* label;
  } cases[] = {
      {0, false, true, 0, 1, "卖1"},     {6, false, true, 4, 5, "卖5"},   {6, true, true, 6, 7, "卖7"},
      {9, true, true, 9, 10, "卖10"},    {10, false, true, 10, -1, "买1"}, {17, false, true, 14, -5, "买5"},
      {19, true, true, 19, -10, "买10"}, {1002, false, true, 1002, 0, "最新价"},
      {1000, false, true, 1000, kNoSource, ""}, {-1, false, false, -1, kNoSource, ""},
  };
  // Being taken and having a source are separate results: index 1000 is taken but has no source
  // and no label, while -1 is not taken at all. A caller must check both before it uses the
  // source.
  for (const Case& c : cases) {
    const BoardClick b = BoardClickOf(c.index, c.ten);
    EXPECT_EQ(c.taken, b.taken) << c.index;
    EXPECT_EQ(c.shown, b.index) << c.index << " " << c.ten;
    EXPECT_EQ(c.source, b.source) << c.index << " " << c.ten;
    EXPECT_EQ(c.label, b.label) << c.index << " " << c.ten;
  }
  // The price and the label agree: ask level 7 without ten levels shows the price of level 5.
  const CKRDCM_struStockMarketData s = Snapshot();
  EXPECT_EQ(101500, PriceFromSnapshot(BoardClickOf(6, false).index, s));
}

TEST(StockDeskBoxCore, SpinStepsDecimalsBuyableAndSplits) {
  // A positive delta lowers the price and a negative one raises it, one smallest step for each
  // unit: 5 steps down from 10.00 at two decimals give 9.95. The result stops at one step above
  // zero, so 0.05 less 9 steps is 0.01. An empty text counts as 0, which makes one step up 0.01.
  struct Spin {
    const char* text;
    int decimals, delta;
    const char* result;
  } spins[] = {{"10.00", 2, 1, "9.99"},  {"10.00", 2, -1, "10.01"}, {"0.01", 2, 1, "0.01"}, {"0.001", 3, 1, "0.001"},
               {"2.450", 3, -1, "2.451"}, {"10.00", 2, 5, "9.95"},   {"10.00", 2, -3, "10.03"}, {"", 2, -1, "0.01"},
               {"0.05", 2, 9, "0.01"}};
  for (const Spin& s : spins) EXPECT_EQ(s.result, SpinPrice(s.text, s.decimals, s.delta)) << s.text << " " << s.delta;

  // 159901 and 150001 both start with 15 yet differ in decimals, so the first two digits alone do
  // not decide the result.
  const std::pair<const char*, int> decimals[] = {{"600000", 2}, {"510050", 3}, {"159901", 3}, {"000001", 2}, {"150001", 2}};
  for (auto& d : decimals) EXPECT_EQ(d.second, CodeDecimals(d.first)) << d.first;

  // A funds row is 98 bytes, with the currency character at 40 and the amount as a double at 42.
  // That offset is not aligned for a double, hence memcpy. The larger amount in the other currency
  // comes first, so a lookup that ignored the currency would return a far larger quantity.
  std::vector<char> funds(98 * 2, 0);
  funds[40] = '1';  // another currency first
  double other = 99999999, cny = 100000.0;
  std::memcpy(&funds[42], &other, 8);
  funds[98 + 40] = '0';
  std::memcpy(&funds[98 + 42], &cny, 8);
  // 9900 shares at 10.101 cost 99,999.90; one more would pass the 100,000 held, so the quotient is
  // rounded down.
  EXPECT_EQ(9900, BuyableQuantity(funds.data(), 2, 101010));  // 100000 / 10.101
  // A price of 0 gives no quantity instead of reaching the division.
  EXPECT_EQ(0, BuyableQuantity(funds.data(), 2, 0));
  EXPECT_EQ(0, BuyableQuantity(funds.data(), 1, 101010)) << "no row of the currency";
  // An overdrawn balance gives 0, never a negative quantity.
  cny = -5;
  std::memcpy(&funds[98 + 42], &cny, 8);
  EXPECT_EQ(0, BuyableQuantity(funds.data(), 2, 101010));

  // Full rows of 1,000,000 come first and the remainder last. An exact multiple ends without an
  // empty row, and 1,000,001 keeps its single left-over share as a row of its own.
  struct Split {
    int64_t quantity;
    std::vector<int64_t> rows;
  } splits[] = {{2500000, {1000000, 1000000, 500000}}, {2000000, {1000000, 1000000}}, {1000000, {1000000}},
                {1000001, {1000000, 1}},                 {300, {300}}};
  for (const Split& s : splits) EXPECT_EQ(s.rows, SplitQuantity(s.quantity)) << s.quantity;
  // Up to 1,000 rows; a quantity that would need more (a pasted 3,000,000,000, the largest the record holds)
  // is refused, no row built.
  const std::vector<int64_t> most = SplitQuantity(1000000000);
  EXPECT_EQ(1000u, most.size());
  EXPECT_EQ(std::vector<int64_t>(1000, 1000000), most);
  // 1,000,000,001 is one share past 1,000 full rows. INT64_MAX guards the row count itself:
  // rounding up by adding to the quantity would overflow there. Callers have to read an empty
  // result as a refusal.
  for (int64_t q : {int64_t(1000000001), int64_t(3000000000), INT64_MAX})
    EXPECT_TRUE(SplitQuantity(q).empty()) << q;
}

TEST(StockDeskBoxCore, MarketListsConfirmationsAndLimitTexts) {
  EXPECT_EQ((std::vector<std::string>{"对方最优价格", "本方最优价格", "即时成交剩余撤销", "最优五档剩余撤销", "全额成交或撤销"}),
            MarketOrderList(0));
  EXPECT_EQ((std::vector<std::string>{"最优五档剩余撤销", "最优五档剩余转限价"}), MarketOrderList(1));
  EXPECT_TRUE(MarketOrderList(2).empty());
  // Each row is market, list position and the price type to send. The same position means
  // different types: 0 gives 2 in market 0 and 5 in market 1, so a position must be read with the
  // market whose list was shown. A position past the list, or a market without one, gives 0.
  const int types[][3] = {{0, 0, 2}, {0, 4, 6}, {0, 5, 0}, {1, 0, 5}, {1, 1, 7}, {1, 2, 0}, {3, 0, 0}};
  for (auto& t : types) EXPECT_EQ(t[2], MarketOrderType(t[0], t[1])) << t[0] << "/" << t[1];

  // A limit order shows its price with the given decimals, so 100100 reads 10.01 or 10.010. A
  // market order shows the text of its type instead, and the price passed in does not appear.
  struct Case {
    int side;
    bool limit;
    int decimals, type;
    const char *title, *text;
  } cases[] = {
      {1, true, 2, 1, "普通买入", "普通买入:600000\r\n买入数量:300股\r\n委托价格:10.01元\r\n\r\n确定是否下单?"},
      {1, true, 3, 1, "普通买入", "普通买入:600000\r\n买入数量:300股\r\n委托价格:10.010元\r\n\r\n确定是否下单?"},
      {2, true, 2, 1, "普通卖出", "普通卖出:600000\r\n卖出数量:300股\r\n委托价格:10.01元\r\n\r\n确定是否下单?"},
      {1, false, 2, 7, "市价买入", "市价买入:600000\r\n买入数量:300股\r\n市价方式:最优五档剩余转限价\r\n\r\n确定是否下单?"},
      {2, false, 2, 2, "市价卖出", "市价卖出:600000\r\n卖出数量:300股\r\n市价方式:对方最优价格\r\n\r\n确定是否下单?"},
  };
  for (const Case& c : cases) {
    const Confirmation k = ConfirmationOf(c.side, c.limit, "600000", 300, 100100, c.decimals, c.type);
    EXPECT_EQ(c.title, k.title);
    EXPECT_EQ(c.text, k.text);
  }
  // The shares shown are the shares sent, beyond 32 bits too.
  EXPECT_EQ("普通买入:600000\r\n买入数量:3000000000股\r\n委托价格:10.01元\r\n\r\n确定是否下单?",
            ConfirmationOf(1, true, "600000", 3000000000LL, 100100, 2, 1).text);
  EXPECT_EQ("市价卖出:600000\r\n卖出数量:1000000000股\r\n市价方式:对方最优价格\r\n\r\n确定是否下单?",
            ConfirmationOf(2, false, "600000", 1000000000LL, 0, 2, 2).text);
  // An empty string means the price may go. The price and the limit are printed with the same
  // decimals, so the trader can compare them: 89990 against 90000 reads 8.999 and 9.000.
  EXPECT_EQ("委托价格[11.01]大于涨停价[11.00]", LimitRefusal(110100, 110000, 90000, 2));
  EXPECT_EQ("委托价格[8.999]小于跌停价[9.000]", LimitRefusal(89990, 110000, 90000, 3));
  EXPECT_EQ("", LimitRefusal(100000, 110000, 90000, 2));
  EXPECT_EQ("", LimitRefusal(200000, 0, 0, 2)) << "no limit data";
}

TEST(StockDeskBoxCore, SentOrderLinesByPriceTypeAsTheBoxLogsThem) {
  CKRStockReqFun0200 row;
  std::memset(&row, 0, sizeof row);
  std::strcpy(row.szSecCode, "600000");
  row.nMarket = 2;
  row.llQuantity = 300;
  row.llPrice = 100100;
  // The position in this array is the price type. Type 1 prints the price with four decimals;
  // types 2 to 7 print a text, after 市价 for 5 and 7 and after 价格 for the others. Types 0 and 8 lie
  // outside the range and give no line.
  const char* want[] = {
      "",
      "证券发送委托:代码:600000,市场:SH,数量:300,价格:10.0100",
      "证券发送委托:代码:600000,市场:SH,数量:300,价格:对方最优价格",
      "证券发送委托:代码:600000,市场:SH,数量:300,价格:本方最优价格",
      "证券发送委托:代码:600000,市场:SH,数量:300,价格:即时成交剩余撤销",
      "证券发送委托:代码:600000,市场:SH,数量:300,市价:最优五档剩余撤销",
      "证券发送委托:代码:600000,市场:SH,数量:300,价格:全额成交或撤销",
      "证券发送委托:代码:600000,市场:SH,数量:300,市价:最优五档剩余转限价",
      "",
  };
  for (int type = 0; type <= 8; ++type) {
    row.nPriceType = type;
    EXPECT_EQ(want[type], krstock::OrderSentLineOfType(row)) << type;
  }
  // An unknown market leaves its text empty but does not suppress the line.
  row.nMarket = 9;
  row.nPriceType = 1;
  EXPECT_EQ("证券发送委托:代码:600000,市场:,数量:300,价格:10.0100", krstock::OrderSentLineOfType(row));
}

TEST(StockDeskBoxCore, OrderRowsCarryTheShareholderTextsTheReferenceAndTheSplit) {
  // The login block is filled with letters so that a byte copied from it into the shareholder's
  // part would show up as a letter instead of a zero.
  char login[220];
  for (int i = 0; i < 220; ++i) login[i] = (char)('a' + i % 26);
  CKRStockAnsFun0300 holder;
  std::memset(&holder, 0, sizeof holder);
  std::strcpy(holder.szAccText1, "0001");
  std::strcpy(holder.szAccText2, "10000001");
  std::strcpy(holder.szAccText3, "10000001");
  holder.nMarket = 2;
  std::strcpy(holder.szHolderAccount, "A123456789");
  std::strcpy(holder.szSeat, "20002");
  krstock::OrderFields f;
  f.code = "600000";
  f.market = 2;
  f.tradeType = 1;
  f.priceType = 1;
  f.quantity = 2500000;
  f.price = 100100;
  const std::vector<CKRStockReqFun0200> rows =
      BoxOrderRows(f, login, reinterpret_cast<const char*>(&holder), "ABCD1234567");
  ASSERT_EQ(3u, rows.size());
  const int64_t quantities[] = {1000000, 1000000, 500000};
  // The rows differ in quantity alone. The common block is joined from two sources: its first 40
  // bytes come from the shareholder row and the remaining 180 from the login block, at the same
  // offsets.
  for (size_t i = 0; i < rows.size(); ++i) {
    const CKRStockReqFun0200& r = rows[i];
    EXPECT_EQ(quantities[i], r.llQuantity);
    // The explicit lengths compare the zero padding too, which a comparison ending at the first
    // zero would miss.
    EXPECT_EQ(std::string("0001\0\0\0\0", 8), std::string(r.Common, 8));
    EXPECT_EQ(std::string("10000001\0\0\0\0\0\0\0\0", 16), std::string(r.Common + 8, 16));
    EXPECT_EQ(0, std::memcmp(r.Common + 40, login + 40, 180));
    EXPECT_EQ(2, r.nMarket);
    EXPECT_STREQ("A123456789", r.szHolderAccount);
    EXPECT_STREQ("20002", r.szSeat);
    EXPECT_STREQ("600000", r.szSecCode);
    EXPECT_STREQ("ABCD1234567", r.szBatchNo);
    EXPECT_EQ(1, r.nTradeType);
    EXPECT_EQ(1, r.nPriceType);
    EXPECT_EQ(100100, r.llPrice);
  }
  EXPECT_TRUE(BoxOrderRows(f, login, nullptr, "R").empty()) << "no shareholder row";
  f.quantity = 0;
  EXPECT_TRUE(BoxOrderRows(f, login, reinterpret_cast<const char*>(&holder), "R").empty());
}

// The box's price is taken exactly as shown or refused, with the refusal the trader reads: never cut or rounded.
TEST(StockDeskBoxCore, PricesAreTakenWholeOrRefusedWithTheirText) {
  // Two refusals are kept apart: a number with more decimals than allowed is quoted back, while
  // malformed text, zero and negative numbers get the general request. So 9.775 gives 97750 at
  // three decimals and is refused at two. Empty text gives 0 without a refusal, so a price of 0
  // alone does not mean there is a message to show.
  const struct {
    const char* text;
    int decimals;
    int64_t price;
    const char* refusal;
  } kPrices[] = {
      {"9.775", 3, 97750, ""},
      {"9.775", 2, 0, "委托价格[9.775]超出该证券的价格精度(2位小数),请重新输入"},
      {"0.23456", 3, 0, "委托价格[0.23456]超出该证券的价格精度(3位小数),请重新输入"},
      {"1.5", 2, 15000, ""},
      {"10", 2, 100000, ""},
      {"1,000", 2, 0, "请输入正确的委托价格"},
      {"-1", 2, 0, "请输入正确的委托价格"},
      {"0", 2, 0, "请输入正确的委托价格"},
      {"0.00", 2, 0, "请输入正确的委托价格"},
      {"9.7x", 2, 0, "请输入正确的委托价格"},
      {"", 2, 0, ""},
  };
  for (const auto& k : kPrices) {
    // The starting value shows that the refusal is written on success as well, so a text from an
    // earlier call cannot remain.
    std::string refusal = "unset";
    EXPECT_EQ(k.price, BoxPrice(k.text, k.decimals, &refusal)) << k.text << " at " << k.decimals;
    EXPECT_EQ(k.refusal, refusal) << k.text << " at " << k.decimals;
  }
}

// The confirmation is made from the rows that leave: their code, side, price and the shares they carry, with
// the number of orders when the quantity is split.
TEST(StockDeskBoxCore, TheConfirmationNamesTheRowsThatLeave) {
  krstock::OrderFields f;
  f.code = "510050";
  f.market = 2;
  f.tradeType = 2;
  f.priceType = 1;
  f.quantity = 2500000;
  f.price = 97750;
  char login[220] = {};
  CKRStockAnsFun0300 holder;
  std::memset(&holder, 0, sizeof holder);
  std::vector<CKRStockReqFun0200> rows = BoxOrderRows(f, login, reinterpret_cast<const char*>(&holder), "R");
  ASSERT_EQ(3u, rows.size());
  // The shares are the sum over the rows, 1,000,000 + 1,000,000 + 500,000, and the order count is
  // the number of rows.
  EXPECT_EQ("普通卖出:510050\r\n卖出数量:2500000股\r\n委托价格:9.775元\r\n拆分为3笔委托\r\n\r\n确定是否下单?",
            ConfirmationOfRows(rows, 3).text);
  EXPECT_EQ("普通卖出", ConfirmationOfRows(rows, 3).title);
  // With one row the order-count line disappears and the text equals that of an unsplit order.
  rows.resize(1);
  EXPECT_EQ(ConfirmationOf(2, true, "510050", 1000000, 97750, 3, 1).text, ConfirmationOfRows(rows, 3).text);
  // Any price type other than 1 is not assumed here: type 7 in the row is what switches the text
  // to the market form.
  rows[0].nPriceType = 7;
  rows[0].llPrice = 0;
  EXPECT_EQ(ConfirmationOf(2, false, "510050", 1000000, 0, 3, 7).text, ConfirmationOfRows(rows, 3).text);
  EXPECT_TRUE(ConfirmationOfRows({}, 2).text.empty());
}
