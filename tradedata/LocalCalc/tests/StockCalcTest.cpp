// The stock calculator: the bases, the orders of the day from fills and cancellable orders, the ETF
// class of a fill, the holdings update table and the gates.
#include <gtest/gtest.h>

#include "CalcRows.h"

using namespace calc_rows;

namespace {

// Runs the stock calculator through sequences of answers, and checks its fill rules directly in
// tables. StockDay sends holdings, orders, cancellable orders and fills to one calculator and
// records what is handed back. The first answer of each kind sets a base; later fills and
// cancellable lists then change orders and holdings, so many tests send empty first answers before
// the one they are about. For a fill, KR_StockEtfClass picks a class from the fill and its
// neighbours, and KR_ApplyStockFill uses that class to update a holding or make a new one.
const int kMsgHold = 11, kMsgOrder = 12;

struct StockDay {
  CKR_StockCalc calc;
  Recorder rec;
  void Holdings(const std::vector<CKRStockAnsFun0302>& rows) { calc.Process(Answer(110302, kMsgHold, rows), rec.env); }
  void Orders(const std::vector<CKRStockAnsFun0303>& rows) { calc.Process(Answer(110303, kMsgOrder, rows), rec.env); }
  void Cancels(const std::vector<CKRStockAnsFun0304>& rows) { calc.Process(Answer(110304, kMsgOrder, rows), rec.env); }
  void Fills(const std::vector<CKRStockAnsFun0306>& rows) { calc.Process(Answer(110306, kMsgOrder, rows), rec.env); }
  // Compares the code alone, not the market, and returns null when the security is not held. In
  // the tests d.Hold(...) is this look-up, while a plain Hold(...) builds a row.
  const CKRStockAnsFun0302* Hold(const char* code) const {
    for (const auto& h : calc.Holdings())
      if (std::strcmp(h.szSecCode, code) == 0) return &h;
    return nullptr;
  }
  // Returns the first order with the number. A buy and a sell may share one number, so this suits
  // only tests in which the number occurs once.
  const CKRStockAnsFun0303* Order(const char* orderNo) const {
    for (const auto& o : calc.Orders())
      if (std::strcmp(o.szOrderNo, orderNo) == 0) return &o;
    return nullptr;
  }
};

}  // namespace

TEST(StockCalc, FirstAnswersAreTheBaseAndLaterServerAnswersOnlyGiveTheHead) {
  StockDay d;
  EXPECT_FALSE(d.calc.HoldBase());
  EXPECT_FALSE(d.calc.OrderBase());
  d.Holdings({Hold("600000", 1000, 1000)});
  d.Orders({StkOrder("600000", 2, 100, "O1")});
  d.Fills({StkFill("600000", 2, 100, 1000, "O1", "F1")});  // the first fills: stored only
  // The first cancellable list is a base as well, so none of these four answers leads to a
  // hand-back.
  d.Cancels({});
  EXPECT_TRUE(d.calc.HoldBase());
  EXPECT_TRUE(d.calc.OrderBase());
  EXPECT_TRUE(d.rec.backs.empty());
  // The 100 sold in the first fills are not taken off: the holdings of the base are held to
  // include them already.
  EXPECT_EQ(1000, +d.Hold("600000")->llHolding);
  d.Holdings({Hold("600000", 5, 5)});  // never taken again
  // An empty later answer does not clear the orders either; O1 is still there below.
  d.Orders({});
  EXPECT_EQ(1000, +d.Hold("600000")->llHolding);
  EXPECT_EQ(1u, d.calc.Orders().size());
  EXPECT_TRUE(d.rec.backs.empty());
}

TEST(StockCalc, BuyFillOnAndOffTheT0List) {
  struct Case {
    const char* code;
    int64_t sellable;
  } cases[] = {{"511880", 600}, {"600000", 500}};
  for (const Case& c : cases) {
    StockDay d;
    // Only 511880 is on the list, so the two cases differ in nothing but T+0 and the sellable
    // quantity shows its effect.
    const std::string list = "{\r\nSH511880   货币ETF\r\n}\r\n";
    d.rec.t0 = KR_ParseT0List(list.data(), list.size());
    d.Holdings({Hold(c.code, 1000, 500, 200)});
    d.Orders({});
    // Uses up the first fills answer. Without it the buy below would become part of the base and
    // change nothing.
    d.Fills({});
    d.Fills({StkFill(c.code, 1, 100, 1000, "O1", "F1")});
    const CKRStockAnsFun0302* h = d.Hold(c.code);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(1100, +h->llHolding) << c.code;
    EXPECT_EQ(300, +h->llCreateRedeem) << c.code;
    // Holding and create/redeem quantity rise by 100 for both codes. The sellable quantity goes
    // from 500 to 600 only on the T+0 list; otherwise the bought shares stay out of it.
    EXPECT_EQ(c.sellable, +h->llSellable) << c.code;
    // Orders then holdings go back, each with the head and message of its last server answer.
    ASSERT_EQ(2u, d.rec.backs.size());
    EXPECT_EQ(110303, +d.rec.backs[0].head.nFunNo);
    // The two message numbers differ so that a mix-up of the orders' and the holdings' stored
    // answer would show here.
    EXPECT_EQ(kMsgOrder, d.rec.backs[0].msg);
    EXPECT_EQ(318, +d.rec.backs[0].head.nItemSize[0]);
    EXPECT_EQ(110302, +d.rec.backs[1].head.nFunNo);
    EXPECT_EQ(kMsgHold, d.rec.backs[1].msg);
    EXPECT_EQ(237, +d.rec.backs[1].head.nItemSize[0]);
    EXPECT_EQ(1, +d.rec.backs[1].head.nItemCount[0]);
    EXPECT_EQ(0, +d.rec.backs[1].head.nResult);
  }
}

TEST(StockCalc, OrderFilledThenCancelledAndTheWeightedAverage) {
  StockDay d;
  d.Holdings({});
  d.Orders({StkOrder("600000", 1, 1000, "O1")});
  d.Fills({});
  // The steps build on each other within one day. After F2 the average is (100 * 1000 + 300 *
  // 1003) / 400 = 1002.25, kept as 1002. The cancel of 600 completes the order, 400 + 600 = 1000,
  // and its price of 0 must not enter the average.
  struct Step {
    CKRStockAnsFun0306 fill;
    char status;
    int64_t filled, cancelled, average;
  } steps[] = {
      {StkFill("600000", 1, 100, 1000, "O1", "F1", 1, 1000), '7', 100, 0, 1000},
      {StkFill("600000", 1, 300, 1003, "O1", "F2", 1, 1000), '7', 400, 0, 1002},  // 1002.25
      {StkFill("600000", 1, 0, 0, "O1", "F3", 1, 1000, 600, '1'), '5', 400, 600, 1002},
      {StkFill("600000", 1, 50, 999, "O1", "F4", 1, 1000), '5', 400, 600, 1002},  // complete: ignored
  };
  for (const Step& s : steps) {
    d.Fills({s.fill});
    const CKRStockAnsFun0303* o = d.Order("O1");
    ASSERT_NE(nullptr, o);
    EXPECT_EQ(s.status, +o->cOrderStatus) << s.fill.szText4;
    EXPECT_EQ(s.filled, +o->llFilledQty) << s.fill.szText4;
    EXPECT_EQ(s.cancelled, +o->llCancelledQty) << s.fill.szText4;
    EXPECT_EQ(s.average, +o->llAvgPrice) << s.fill.szText4;
  }
  // The fills were matched to the order of the base; none of them made a second one.
  EXPECT_EQ(1u, d.calc.Orders().size());
}

TEST(StockCalc, CancelOnlyRecordKeepsTheAveragePrice) {
  StockDay d;
  d.Holdings({});
  CKRStockAnsFun0303 o = StkOrder("600000", 2, 500, "O1");
  // A value no fill could produce here, so that any new calculation of the average would be
  // noticed. The record below has quantity 0 and so nothing to weigh.
  o.llAvgPrice = 777;
  d.Orders({o});
  d.Fills({});
  d.Fills({StkFill("600000", 2, 0, 0, "O1", "F1", 1, 500, 500, '1')});
  // Cancelled without any fill ends in '6', where the partly filled order of the test before ended
  // in '5'.
  EXPECT_EQ('6', +d.Order("O1")->cOrderStatus);
  EXPECT_EQ(777, +d.Order("O1")->llAvgPrice);
  EXPECT_EQ(500, +d.Order("O1")->llCancelledQty);
}

TEST(StockCalc, OrdersMadeFromFillsAndFromTheCancellableList) {
  struct Case {
    // For a fill of status '0' the order is '7' while the quantity is below the ordered one and
    // '8' when it reaches it: 100 of 300, then 300 of 300. Status '1' gives '5' and '6' by the
    // same comparison, and status '2' gives '9'.
    char fillStatus;
    int64_t filled, ordered;
    char status;
  } cases[] = {{'0', 100, 300, '7'}, {'0', 300, 300, '8'}, {'1', 0, 300, '5'}, {'1', 300, 300, '6'}, {'2', 0, 300, '9'}};
  for (const Case& c : cases) {
    StockDay d;
    d.Holdings({});
    d.Orders({});
    d.Fills({});
    // N1 is not among the orders, so the order has to be built from this record: quantities,
    // price, market, kind and time are all taken from it.
    CKRStockAnsFun0306 f = StkFill("600036", 1, c.filled, 3500, "N1", "F1", 2, c.ordered, 0, c.fillStatus);
    Put(f.szText3, "TEXT228-ABCDEFG");
    f.nTime = 101500;
    d.Fills({f});
    const CKRStockAnsFun0303* o = d.Order("N1");
    ASSERT_NE(nullptr, o);
    EXPECT_EQ(c.status, +o->cOrderStatus) << c.fillStatus << c.filled;
    EXPECT_EQ(c.ordered, +o->llOrderQty);
    EXPECT_EQ(c.filled, +o->llFilledQty);
    // The price is that of the record even in the rows with nothing filled.
    EXPECT_EQ(3500, +o->llAvgPrice);
    EXPECT_EQ(2, +o->nMarket);
    EXPECT_EQ(1, +o->nKind);
    EXPECT_EQ(101500, +o->nTime);
    // The first eight characters of the longer text; memcmp does not rely on a terminating zero
    // after them.
    EXPECT_EQ(0, std::memcmp(o->szAccText1, "TEXT228-", 8));
  }
  StockDay d;
  d.Holdings({});
  d.Orders({StkOrder("600000", 2, 100, "O1")});
  // The first list is only a base, so an empty one is sent before the list that must add orders.
  d.Cancels({});
  // An order is known by its number together with its direction.
  d.Cancels({StkOrder("600000", 2, 100, "O1"), StkOrder("600000", 2, 100, "O2"), StkOrder("600000", 1, 100, "O1")});
  EXPECT_EQ(3u, d.calc.Orders().size());  // O1 sell was known; O2 and the O1 buy are new
}

TEST(StockCalc, CancellableSellsFreezeTheirQuantity) {
  StockDay d;
  d.Holdings({Hold("600000", 1000, 1000)});
  d.Orders({});
  d.Cancels({});
  // Only the sell freezes shares: 300 frozen and 1000 - 300 = 700 sellable. The buy of 200 leaves
  // the holding alone.
  d.Cancels({StkOrder("600000", 2, 300, "O1"), StkOrder("600000", 1, 200, "O2")});
  EXPECT_EQ(300, +d.Hold("600000")->llFrozen);
  EXPECT_EQ(700, +d.Hold("600000")->llSellable);
  const size_t backs = d.rec.backs.size();
  // The orders come in another sequence but are the same, so nothing is handed back.
  d.Cancels({StkOrder("600000", 1, 200, "O2"), StkOrder("600000", 2, 300, "O1")});  // same list
  EXPECT_EQ(backs, d.rec.backs.size());
  // O1 freezes its whole 300 although 100 are filled, and O3 adds 50. The new sum replaces the old
  // one: 1000 - 350 = 650 sellable, not 700 - 350.
  d.Cancels({StkOrder("600000", 2, 300, "O1", '7', 100), StkOrder("600000", 2, 50, "O3")});
  EXPECT_EQ(350, +d.Hold("600000")->llFrozen);
  EXPECT_EQ(650, +d.Hold("600000")->llSellable);
  // With no order pending, all frozen shares become sellable again.
  d.Cancels({});
  EXPECT_EQ(0, +d.Hold("600000")->llFrozen);
  EXPECT_EQ(1000, +d.Hold("600000")->llSellable);
}

TEST(StockCalc, RepeatedFillAcrossAnswersCountsOnce) {
  StockDay d;
  d.Holdings({Hold("600000", 1000, 1000)});
  d.Orders({});
  CKRStockAnsFun0306 base = StkFill("600000", 2, 100, 1000, "O1", "F1");
  // Stored as the base but not applied, so that its later repeats are recognised.
  d.Fills({base});
  d.Fills({base});  // part of the base: nothing
  EXPECT_TRUE(d.rec.backs.empty());
  CKRStockAnsFun0306 f = StkFill("600000", 2, 200, 1000, "O2", "F2");
  d.Fills({f});
  // Both rows are known by now, one from the base and one from the answer before.
  d.Fills({f, base});
  // Only F2 counts: 1000 - 200 = 800. The two hand-backs are the orders and the holdings of that
  // one change.
  EXPECT_EQ(800, +d.Hold("600000")->llHolding);
  EXPECT_EQ(2, d.calc.StoredFills());
  EXPECT_EQ(2u, d.rec.backs.size());
}

TEST(StockCalc, EtfClassOfAFill) {
  struct Case {
    const char* code;
    int direction, market;
    const char* otherCode;  // the other fill of the answer (null: none), another order number
    int otherMarket;
    bool inStored;  // the other fill is among the stored fills instead
    int cls;
    // In these rows s goes with direction 3 and r with direction 4, when a fill of another
    // security is found; x says that the two markets differ. A different market also moves the
    // ETF's own class, from 2 to 4 for 510050 and from 1 to 3 for 159919. A stock gets its class
    // from the ETF beside it, and 0 if there is none.
    bool s, r, x;
  } cases[] = {
      {"510050", 1, 1, nullptr, 0, false, 2, false, false, false},
      {"510050", 3, 1, "600000", 2, false, 4, true, false, true},
      {"510050", 4, 1, "600000", 1, false, 2, false, true, false},
      {"159919", 1, 2, nullptr, 0, false, 1, false, false, false},
      {"159919", 4, 2, "000001", 1, false, 3, false, true, true},
      {"600000", 1, 1, nullptr, 0, false, 0, false, false, false},
      {"600000", 3, 1, "510050", 1, false, 5, true, false, false},
      {"600000", 4, 1, "510050", 2, false, 7, false, true, true},
      {"000001", 3, 2, "159919", 2, false, 6, true, false, false},
      {"000001", 4, 2, "510050", 1, false, 8, false, true, true},
      {"000001", 4, 2, "510050", 1, true, 8, false, true, true},  // found among the stored fills
      {"000001", 4, 2, "000001", 1, false, 0, false, false, false},  // same security: not looked at
  };
  for (const Case& c : cases) {
    CKRStockAnsFun0306 f = StkFill(c.code, c.direction, 100, 1000, "O1", "F1", c.market);
    std::vector<CKRStockAnsFun0306> answer{f}, stored;
    // The other fill goes into just one of the two lists, so the stored fills are shown to be
    // searched on their own.
    if (c.otherCode) (c.inStored ? stored : answer).push_back(StkFill(c.otherCode, 1, 100, 1000, "O2", "F2", c.otherMarket));
    // The fill is classified as an element of the answer that is searched, so it meets itself
    // there; a row of the same security is passed over.
    const KR_EtfClass k = KR_StockEtfClass(answer[0], answer.data(), answer.size(), stored.data(), stored.size());
    EXPECT_EQ(c.cls, k.cls) << c.code << " " << c.direction << " " << (c.otherCode ? c.otherCode : "-");
    EXPECT_EQ(c.s, k.s) << c.code;
    EXPECT_EQ(c.r, k.r) << c.code;
    EXPECT_EQ(c.x, k.x) << c.code;
  }
}

// Each cell of the update table on a holding Q 1000, A 800, B 300, Z 0 and a fill of 300 (free = 200,
// take = 100).
TEST(StockCalc, UpdateTableWithAHolding) {
  // For the redemption (class 2, direction 4), 1000 - 800 = 200 shares are not sellable and are
  // used first; the other 100 come out of the sellable 800, leaving 700. The holding falls to 700
  // and the create/redeem quantity from 300 to 0. An ordinary buy (class 0, direction 1) adds 300
  // to holding and create/redeem, and to sellable only with T+0.
  struct Case {
    int cls;
    bool s, r;
    int direction;
    bool t0;
    int64_t q, a, b, z;
  } cases[] = {
      {0, 0, 0, 1, false, 1300, 800, 600, 0},  {0, 0, 0, 1, true, 1300, 1100, 600, 0},
      {0, 0, 0, 2, false, 700, 500, 300, 0},   {0, 0, 0, 3, false, 1000, 800, 300, 0},
      {0, 0, 0, 4, false, 1000, 800, 300, 0},  {2, 0, 0, 1, false, 1300, 800, 600, 0},
      {2, 0, 0, 2, false, 700, 500, 300, 0},   {1, 0, 0, 3, false, 1300, 1100, 300, 0},
      {2, 0, 0, 4, false, 700, 700, 0, 0},  // the worked redemption on a "51" code
      {4, 0, 0, 4, false, 700, 700, 0, 0},     {3, 0, 0, 1, false, 1300, 800, 300, 0},
      {3, 0, 0, 1, true, 1300, 1100, 300, 0},  {3, 0, 0, 2, false, 700, 500, -400, 0},
      {3, 0, 0, 3, false, 1000, 800, 300, 0},  {3, 0, 0, 4, false, 700, 700, 0, 0},
      {5, 1, 0, 1, false, 700, 700, 0, 0},     {6, 0, 1, 2, false, 1300, 1100, 300, 0},
      {8, 0, 0, 3, false, 1000, 800, 300, 0},  {7, 1, 0, 2, false, 700, 700, 0, 300},
      {7, 1, 1, 2, false, 1000, 800, 300, 0},  {7, 0, 1, 4, false, 1000, 800, 300, 0},
  };
  for (const Case& c : cases) {
    // Built anew for each case because the function changes the holding in place.
    CKRStockAnsFun0302 h = Hold("510050", 1000, 800, 300);
    KR_EtfClass k;
    k.cls = c.cls;
    k.s = c.s;
    k.r = c.r;
    CKRStockAnsFun0302 made;
    // False means that no new holding was made: the result is in h, and made is not read.
    EXPECT_FALSE(KR_ApplyStockFill(&h, StkFill("510050", c.direction, 300, 1000, "O", "F"), k, c.t0, &made));
    const std::string at = std::to_string(c.cls) + "/" + std::to_string(c.direction) + (c.s ? " S" : "") + (c.r ? " R" : "");
    EXPECT_EQ(c.q, +h.llHolding) << at;
    EXPECT_EQ(c.a, +h.llSellable) << at;
    EXPECT_EQ(c.b, +h.llCreateRedeem) << at;
    EXPECT_EQ(c.z, +h.llFrozen) << at;
  }
}

TEST(StockCalc, UpdateTableWithoutAHolding) {
  // Only a fill that brings shares in makes a holding; a plain sell or a redemption of something
  // not held returns false. A class 0 buy of 300 gives 300 held and 300 for create/redeem,
  // sellable only with T+0, whereas a class 1 creation is sellable at once and adds nothing to
  // create/redeem.
  struct Case {
    int cls;
    bool r;
    int direction;
    bool t0, made;
    int64_t q, a, b;
  } cases[] = {
      {0, 0, 1, false, true, 300, 0, 300},  {0, 0, 1, true, true, 300, 300, 300}, {0, 0, 2, false, false, 0, 0, 0},
      {0, 0, 3, false, false, 0, 0, 0},     {1, 0, 3, false, true, 300, 300, 0},  {2, 0, 1, false, true, 300, 0, 300},
      {4, 0, 4, false, false, 0, 0, 0},     {3, 0, 1, true, true, 300, 300, 0},   {3, 0, 1, false, true, 300, 0, 0},
      {3, 0, 3, false, false, 0, 0, 0},     {5, 1, 2, false, true, 300, 300, 0},  {8, 0, 1, false, false, 0, 0, 0},
      {7, 1, 1, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    KR_EtfClass k;
    k.cls = c.cls;
    k.r = c.r;
    CKRStockAnsFun0306 f = StkFill("510050", c.direction, 300, 1000, "O", "F", 2);
    Put(f.szText3, "T228-XYZ");
    // Zeroed beforehand, so that the fields read below start from a known value.
    CKRStockAnsFun0302 made = Zero<CKRStockAnsFun0302>();
    const std::string at = std::to_string(c.cls) + "/" + std::to_string(c.direction);
    ASSERT_EQ(c.made, KR_ApplyStockFill(nullptr, f, k, c.t0, &made)) << at;
    // Without a new holding there is no row to compare.
    if (!c.made) continue;
    EXPECT_EQ(c.q, +made.llHolding) << at;
    EXPECT_EQ(c.a, +made.llSellable) << at;
    EXPECT_EQ(c.b, +made.llCreateRedeem) << at;
    EXPECT_EQ(0, +made.llFrozen) << at;
    EXPECT_STREQ("510050", made.szSecCode);
    EXPECT_EQ(2, +made.nMarket);
    EXPECT_EQ(0, std::memcmp(made.szAccText1, "T228-XYZ", 8));
  }
}

TEST(StockCalc, RedemptionOnA51CodeThroughTheCalculator) {
  StockDay d;
  d.Holdings({Hold("510050", 1000, 800, 500)});
  d.Orders({});
  d.Fills({});
  // The same redemption with 500 for create/redeem: 500 - 300 = 200. Sellable loses only the 100
  // that the 200 unsellable shares do not cover, 800 - 100 = 700.
  d.Fills({StkFill("510050", 4, 300, 0, "R1", "F1")});
  const CKRStockAnsFun0302* h = d.Hold("510050");
  EXPECT_EQ(700, +h->llHolding);
  EXPECT_EQ(200, +h->llCreateRedeem);
  EXPECT_EQ(700, +h->llSellable);
  // A sell of a stock not held makes nothing; a buy makes a holding.
  d.Fills({StkFill("600036", 2, 100, 0, "S1", "F2"), StkFill("000001", 1, 100, 0, "B1", "F3", 2)});
  EXPECT_EQ(nullptr, d.Hold("600036"));
  ASSERT_NE(nullptr, d.Hold("000001"));
  EXPECT_EQ(100, +d.Hold("000001")->llHolding);
}

TEST(LocalCalcTake, ResultOfEveryFunction) {
  struct Case {
    // The stock holdings (110302) and orders (110303) give -1 until the base is held and 0 from
    // then on. The option holdings (140302) give 0 even without a base, and the other functions
    // that have a worker give -1 in both states.
    int funNo;
    KR_CalcWorker worker;
    int before, after;  // result without and with the base held
  } cases[] = {
      {110302, KR_CALC_STOCK, -1, 0},  {110303, KR_CALC_STOCK, -1, 0},  {110304, KR_CALC_STOCK, -1, -1},
      {110306, KR_CALC_STOCK, -1, -1}, {140302, KR_CALC_OPTION, 0, 0},  {140304, KR_CALC_OPTION, -1, -1},
      {140306, KR_CALC_OPTION, -1, -1}, {140505, KR_CALC_OPTION, -1, -1}, {140303, KR_CALC_NONE, -1, -1},
      {110305, KR_CALC_NONE, -1, -1},  {130302, KR_CALC_NONE, -1, -1},  {130306, KR_CALC_NONE, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.worker, KR_CalcWorkerOf(c.funNo)) << c.funNo;
    // With no worker to take the answer, only the choice of worker is checked.
    if (c.worker == KR_CALC_NONE) continue;
    EXPECT_EQ(c.before, KR_CalcTakeResult(c.funNo, false, false)) << c.funNo;
    EXPECT_EQ(c.after, KR_CalcTakeResult(c.funNo, true, true)) << c.funNo;
  }
}
