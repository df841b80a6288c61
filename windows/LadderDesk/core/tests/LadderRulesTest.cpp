// The ladder's pure rules of the contract: titles with a fixed clock, both phase tables, the price types by
// market and their reselection, the moneyness, price texts and bid share, and the saved record both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>
#include <string>

#include "KrLadderRules.h"
#include "KrLayoutRecords.h"

using namespace krladder;

namespace {

// The clock is passed in as the yyyymmdd number 20261214, so the day counts hold whenever the test
// runs. 20270127 is 17 days to the end of December plus 27 in January, 44 in all. The expiry day
// itself and days already past have texts of their own instead of a count. A number that is no
// calendar date drops only the day text: with expiry 0 the 限开仓 suffix still follows the name.
TEST(LadderRules, TitlesWithAFixedClockForEveryDayCaseAndBothPhaseTables) {
  struct Case {
    int expiry;
    bool restrict;
    const char* title;
  } cases[] = {
      {20261217, false, "50ETF购1月2500-剩余3天-"},
      {20261214, false, "50ETF购1月2500-到期日-"},
      {20261213, true, "50ETF购1月2500-已过期-限开仓"},
      {20270127, true, "50ETF购1月2500-剩余44天-限开仓"},
      {20261340, false, "50ETF购1月2500-"},  // not a date: no day text
      {0, true, "50ETF购1月2500-限开仓"},
      {20270229, false, "50ETF购1月2500-"},  // 2027 is no leap year
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(c.title), TitleBase("50ETF购1月2500", c.expiry, 20261214, c.restrict)) << c.expiry;

  // The two tables differ in one letter: 'P' gives 停牌 after a contract switch and 临时停牌 after a
  // change. The letters '0' and 'D' and a zero byte give no suffix.
  struct Phase {
    char c;
    const char* afterSwitch;
    const char* afterChange;
  } phases[] = {{'0', "", ""},          {'B', "-休市", "-休市"},         {'C', "-集合竞价", "-集合竞价"},
                {'E', "-闭市", "-闭市"}, {'P', "-停牌", "-临时停牌"},     {'S', "-开市前", "-开市前"},
                {'T', "-连续交易", "-连续交易"}, {'U', "-收盘集合竞价", "-收盘集合竞价"},
                {'V', "-波动性中断", "-波动性中断"}, {'D', "", ""},       {'\0', "", ""}};
  for (const Phase& p : phases) {
    // EXPECT_STREQ tells a null pointer from an empty text, so a phase without a suffix must
    // return "" and not null.
    EXPECT_STREQ(p.afterSwitch, SwitchPhaseSuffix(p.c)) << p.c;
    EXPECT_STREQ(p.afterChange, SnapshotPhaseSuffix(p.c)) << p.c;
  }
}

// MarketPriceTypes returns the count and points items at the market's list; market 1 has none and
// returns 0. The counts are asserted, not just expected, because the next line indexes the list by
// them.
TEST(LadderRules, PriceTypesByMarketAndTheirReselection) {
  const char* const* items = nullptr;
  ASSERT_EQ(3, MarketPriceTypes(6, &items));
  EXPECT_STREQ("GFD", items[2]);
  ASSERT_EQ(5, MarketPriceTypes(7, &items));
  EXPECT_STREQ("五档FAK", items[4]);
  EXPECT_EQ(0, MarketPriceTypes(1, &items));
  ASSERT_EQ(6, AllMarketPriceTypes(&items));
  // The text chosen before a contract switch is looked up in the new market's list. An empty or
  // null text selects item 0, so a market with a list has a selection. Markets 8 and 0 give -1,
  // which is no index and must be tested before use.
  struct Case {
    int market;
    const char* before;
    int selected;
  } cases[] = {{6, "GFD", 2}, {7, "GFD", 0}, {7, "FOK", 0}, {6, "FAK", 1}, {7, "对方最优", 3},
               {6, "本方最优", 0}, {7, "", 0},   {6, nullptr, 0}, {8, "FOK", -1}, {0, "FAK", -1}};
  for (const Case& c : cases)
    EXPECT_EQ(c.selected, ReselectPriceType(c.market, c.before)) << c.market << " " << (c.before ? c.before : "null");
}

TEST(LadderRules, MoneynessLabelsPriceTextsAndTheBidShare) {
  // A call is in the money when its strike lies below the underlying price, a put when it lies
  // above. The flag is true for out of the money alone: equal prices give 平值期权 and false for both
  // kinds.
  struct Case {
    bool call;
    long long strike, under;
    const char* label;
    bool out;
  } cases[] = {{true, 24000, 24500, "实值期权", false},  {false, 24000, 24500, "虚值期权", true},
               {true, 24500, 24500, "平值期权", false},  {false, 24500, 24500, "平值期权", false},
               {true, 25000, 24500, "虚值期权", true},   {false, 25000, 24500, "实值期权", false}};
  for (const Case& c : cases) {
    // Start from the opposite of the expected flag, so a call that leaves it unwritten fails.
    bool out = !c.out;
    EXPECT_STREQ(c.label, Moneyness(c.call, c.strike, c.under, &out)) << c.call << " " << c.strike;
    EXPECT_EQ(c.out, out) << c.call << " " << c.strike;
  }
  // Prices are integers in units of 0.0001, so 24500 is 2.45. The flag picks the number of
  // decimals: three or two for the underlying, four or three for an option price.
  EXPECT_EQ("2.450", UnderlyingPriceText(24500, true));
  EXPECT_EQ("2.45", UnderlyingPriceText(24500, false));
  EXPECT_EQ("0.0600", PriceText(600, true));
  EXPECT_EQ("0.150", PriceText(1500, false));
  // The whole part is 0 here and cannot carry the minus, so the sign has to be written separately.
  EXPECT_EQ("-0.0001", PriceText(-1, true));

  // The expected share is bid / (bid + ask) plus 0.0000005: for 1 to 2 it is 0.3333333 + 0.0000005
  // = 0.3333338. With no volume on either side the text is 50:50 but the share is 0 without the
  // addition. A negative volume counts as 0, so -5 against 10 reads 0:100. Two volumes of
  // INT64_MAX must still give one half, although their sum does not fit in 64 bits.
  struct Share {
    long long bid, ask;
    const char* text;
    float share;
  } shares[] = {{0, 0, "50:50", 0.0f}, {1, 2, "33:67", 0.3333338f}, {3, 1, "75:25", 0.7500005f},
                {1, 0, "100:0", 1.0000005f}, {0, 7, "0:100", 0.0000005f}, {2, 1, "67:33", 0.6666672f},
                // Volumes no book holds: the share stays within its cell.
                {-5, 10, "0:100", 0.0000005f}, {10, -5, "100:0", 1.0000005f}, {-5, -5, "50:50", 0.0f},
                {INT64_MAX, INT64_MAX, "50:50", 0.5000005f}};
  for (const Share& c : shares) {
    // No case expects -1, so a share that was never written shows up.
    float r = -1.0f;
    EXPECT_EQ(std::string(c.text), BidShareText(c.bid, c.ask, &r)) << c.bid << ":" << c.ask;
    EXPECT_NEAR(c.share, r, 1e-6) << c.bid << ":" << c.ask;
  }
}

TEST(LadderRules, SavedRecordBothWaysWithEveryBoxItemQuantityZeroAndOldFiles) {
  // The six passes put each place of the six-item list in the buy box once, while the sell box
  // runs backwards, so swapped fields would show. At sel 3 the record holds covered 1, bilateral
  // 0, shortcut on, quantity 20, buy 3 and sell 2.
  for (int sel = 0; sel < 6; ++sel) {
    SavedSettings s;
    s.contract = "510050C2701M02500";
    s.covered = sel % 2;
    s.bilateral = 1 - sel % 2;
    s.shortcut = sel > 2;
    s.quantity = 17 + sel;
    s.marketBuy = sel;
    s.marketSell = 5 - sel;
    // The record is not initialised here; WriteSavedRecord gets it as plain bytes and has to fill
    // the fields read below. Reading them through the struct ties the writer's byte positions to
    // the struct's layout.
    KR_QuicklyTradeSaveData rec;
    WriteSavedRecord(s, reinterpret_cast<char*>(&rec));
    EXPECT_STREQ("510050C2701M02500", rec.szContract);
    EXPECT_EQ(s.covered, rec.nCovered);
    EXPECT_EQ(s.bilateral, rec.nBilateral);
    EXPECT_EQ(s.quantity, rec.nQuantity);
    EXPECT_EQ(sel, rec.nMarketBuyPrice);
    EXPECT_EQ(5 - sel, rec.nMarketSellPrice);
    EXPECT_EQ(s.shortcut, rec.nShortCut);
    const SavedSettings back = ReadSavedRecord(reinterpret_cast<const char*>(&rec));
    EXPECT_EQ(s.contract, back.contract);
    EXPECT_EQ(sel, SavedSelection(back.marketBuy));
    EXPECT_EQ(5 - sel, SavedSelection(back.marketSell));
    EXPECT_EQ(s.quantity, back.quantity);
    EXPECT_EQ(s.shortcut, back.shortcut);
  }
  // Every type of both markets' lists comes back as saved: the box's text saved as its place in the six-item
  // list, restored as that item, kept by the contract switch in the market's list.
  const char* const* all = nullptr;
  ASSERT_EQ(6, AllMarketPriceTypes(&all));
  // A box's place differs from market to market, so the file holds the place in the common
  // six-item list. The way back goes through the text: saved place, text in that list, place in
  // the market's own list. Reordering the common list would change the meaning of files already
  // saved.
  for (int market : {6, 7}) {
    const char* const* items = nullptr;
    const int n = MarketPriceTypes(market, &items);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
      SavedSettings s;
      s.marketBuy = SavedPriceType(items[i]);
      s.marketSell = SavedPriceType(items[n - 1 - i]);
      KR_QuicklyTradeSaveData rec;
      WriteSavedRecord(s, reinterpret_cast<char*>(&rec));
      const SavedSettings back = ReadSavedRecord(reinterpret_cast<const char*>(&rec));
      // SavedSelection may return -1, which would index in front of the list two lines below, so
      // the test has to stop here in that case.
      ASSERT_GE(SavedSelection(back.marketBuy), 0) << items[i];
      ASSERT_GE(SavedSelection(back.marketSell), 0) << items[n - 1 - i];
      EXPECT_EQ(i, ReselectPriceType(market, all[SavedSelection(back.marketBuy)])) << market << " " << items[i];
      EXPECT_EQ(n - 1 - i, ReselectPriceType(market, all[SavedSelection(back.marketSell)])) << market << " " << items[n - 1 - i];
    }
  }
  EXPECT_EQ(1, SavedPriceType("")) << "an empty box saves FAK";
  EXPECT_EQ(1, SavedPriceType(nullptr));
  // A text that is in no list is saved like an empty one.
  EXPECT_EQ(1, SavedPriceType("限价"));
  // Old files hold 0 ("FOK") or 1 (any other): they come back as FOK and FAK. Values outside keep the box.
  for (int v : {0, 1}) EXPECT_EQ(v, SavedSelection(v));
  // -1 means no selection to restore; 6 is the first value past the six items.
  for (int v : {-1, 6, 1000}) EXPECT_EQ(-1, SavedSelection(v));
  // A stored quantity of 0 is shown as 1, the other values as they are.
  EXPECT_EQ("1", SavedQuantityText(0));
  EXPECT_EQ("250", SavedQuantityText(250));
  // A contract text is cut to 23 characters and the 24th byte stays its end.
  SavedSettings longer;
  // 30 characters do not fit the 24-byte contract field, whose last byte is kept for the
  // terminator.
  longer.contract = std::string(30, '9');
  char raw[52];
  WriteSavedRecord(longer, raw);
  EXPECT_EQ(std::string(23, '9'), ReadSavedRecord(raw).contract);
  EXPECT_EQ(0, raw[23]);
}

// ---- the account view ----------------------------------------------------------------------------------------

TEST(LadderAccount, QueryRowsByteByByte) {
  char login[244];
  // Byte i holds i + 1, so a copy shifted by one byte fails, and none of the bytes copied is zero
  // and mistaken for cleared space.
  for (int i = 0; i < 244; ++i) login[i] = char(i + 1);
  char orders[kOrderQueryRowSize], positions[kPositionQueryRowSize];
  // Fill both rows with a non-zero pattern first: a byte the fill functions leave alone then
  // differs from the expected zero.
  std::memset(orders, 0x5a, sizeof orders);
  std::memset(positions, 0x5a, sizeof positions);
  FillOrderQueryRow(login, orders);
  FillPositionQueryRow(login, positions);
  // The row is the first 220 login bytes, then zeros, with a single character '0' at byte 308. The
  // last 24 of the 244 login bytes must not be copied.
  for (int i = 0; i < kOrderQueryRowSize; ++i)
    EXPECT_EQ(i < 220 ? char(i + 1) : i == 308 ? '0' : '\0', orders[i]) << "140304/140306 byte " << i;
  // The same layout for positions, but the '0' stands at byte 261.
  for (int i = 0; i < kPositionQueryRowSize; ++i)
    EXPECT_EQ(i < 220 ? char(i + 1) : i == 261 ? '0' : '\0', positions[i]) << "140302 byte " << i;
  // Without a login the row is still cleared and marked. Byte 0 held 1 from the call above, so the
  // zero shows that the old copy is gone.
  FillOrderQueryRow(nullptr, orders);
  EXPECT_EQ('\0', orders[0]);
  EXPECT_EQ('0', orders[308]);
}

using Cells = std::vector<std::pair<int, int64_t>>;

// A record is price, side and quantity; side 1 goes to index 0 of cells and total, side 2 to index
// 1. With the limit at 3000, price 2990 stands on row 2 + 10 = 12, and two records of 2 add up to
// 4 there. In a grid of 100 rows, 2903 gives row 99 and fits, while 2902 gives row 100 and is left
// out of cells, rows and totals alike. A quantity of 0 adds its row but no cell.
TEST(LadderAccount, DefaultLadderPlacementAccumulatesAndSkipsRecordsOutsideTheRows) {
  // Upper limit 0.3000, four decimals: price p stands on row 2 + (3000 - p).
  struct Case {
    const char* what;
    std::vector<OverlayRecord> records;
    int gridRows;
    Cells buy, sell;
    std::vector<int> rows;
    int64_t buyTotal, sellTotal;
  } cases[] = {
      {"3 and 2 at one price, the 3 partly filled by 1", {{2990, 1, 2}, {2990, 1, 2}}, 100, {{12, 4}}, {}, {12}, 4, 0},
      {"filled order: nothing written, the row joins", {{2995, 2, 0}}, 100, {}, {}, {7}, 0, 0},
      {"outside the rows: not counted", {{1000, 1, 5}, {3001, 2, 7}, {2999, 2, 1}}, 100, {}, {{3, 1}}, {3}, 0, 1},
      {"other sides ignored", {{2990, 0, 5}, {2990, 3, 5}, {2990, 2, 5}}, 100, {}, {{12, 5}}, {12}, 0, 5},
      {"last row of the grid", {{2903, 1, 1}, {2902, 1, 1}}, 100, {{99, 1}}, {}, {99}, 1, 0},
      {"both sides on a row", {{2980, 1, 1}, {2980, 2, 2}, {2970, 1, 3}}, 100, {{22, 1}, {32, 3}}, {{22, 2}}, {22, 32},
       4, 2},
  };
  for (const Case& c : cases) {
    const OverlayPlan p = PlanOnLadder(c.records, 3000, true, c.gridRows);
    EXPECT_EQ(c.buy, p.cells[0]) << c.what;
    EXPECT_EQ(c.sell, p.cells[1]) << c.what;
    EXPECT_EQ(c.rows, p.rows) << c.what;
    EXPECT_EQ(c.buyTotal, p.total[0]) << c.what;
    EXPECT_EQ(c.sellTotal, p.total[1]) << c.what;
  }
  // Three decimals: a tick is 10; a price between two ticks stands on the row above it.
  const OverlayPlan p = PlanOnLadder({{2985, 1, 1}}, 3000, false, 100);
  // (3000 - 2985) / 10 is 1 in whole ticks, hence row 2 + 1 = 3.
  EXPECT_EQ(std::vector<int>{3}, p.rows);
}

// Here the rows are the distinct prices themselves, highest first from row 2, with the reference
// price merged in. Unlike on the full ladder, a record that gets no row still counts in the total
// of its side.
TEST(LadderAccount, CompactRowsSortedWithTheReferenceAndTotalsOfEveryRecord) {
  std::vector<int64_t> prices;
  // Orders at 0.1000 and 0.1200 around a last price of 0.1100: three rows, the reference in the middle.
  OverlayPlan p = PlanCompactRows({{1000, 1, 2}, {1200, 2, 3}, {1000, 1, 1}}, 1100, 30, &prices);
  EXPECT_EQ((std::vector<int64_t>{1200, 1100, 1000}), prices);
  // The two buy records at 1000 share row 4 and add up to 2 + 1 = 3.
  EXPECT_EQ((Cells{{4, 3}}), p.cells[0]);
  EXPECT_EQ((Cells{{2, 3}}), p.cells[1]);
  EXPECT_EQ((std::vector<int>{2, 3, 4}), p.rows);
  EXPECT_EQ(3, p.total[0]);
  EXPECT_EQ(3, p.total[1]);

  // The reference already in the list stays once; a price-0 record counts but gets no row; other sides give
  // a row without a quantity.
  p = PlanCompactRows({{1100, 1, 1}, {0, 2, 4}, {900, 7, 5}}, 1100, 30, &prices);
  EXPECT_EQ((std::vector<int64_t>{1100, 900}), prices);
  // The 4 come from the sell record with price 0, which has no row. That is also why the sell
  // cells below are empty.
  EXPECT_EQ(4, p.total[1]);
  EXPECT_EQ(1, p.total[0]);
  EXPECT_EQ((std::vector<int>{2, 3}), p.rows);
  EXPECT_TRUE(p.cells[1].empty());

  // Nothing to show: no records, or only records without a price.
  p = PlanCompactRows({}, 1100, 30, &prices);
  // The reference alone makes no list. The vector still held two prices from the call before, so
  // PlanCompactRows must empty it and not append.
  EXPECT_TRUE(prices.empty());
  EXPECT_TRUE(p.rows.empty());
  p = PlanCompactRows({{0, 1, 2}}, 1100, 30, &prices);
  EXPECT_TRUE(prices.empty());
  EXPECT_EQ(2, p.total[0]);

  // More prices than rows: the list keeps them all, the rows stop at the grid.
  p = PlanCompactRows({{10, 1, 1}, {20, 1, 1}, {30, 1, 1}}, 40, 4, &prices);
  EXPECT_EQ(4u, prices.size());
  // The prices are 40, 30, 20 and 10, and a grid of 4 has only rows 2 and 3 for them. The records
  // at 20 and 10 have no row, yet the total is 3.
  EXPECT_EQ((std::vector<int>{2, 3}), p.rows);
  EXPECT_EQ(3, p.total[0]);
}

// Text i stands on row 2 + i, and a record joins the rows whose text reads as its price. The price
// 1100 is on row 8, the marked last price, and on row 9, the first bid. While it equals the
// reference the marked row is passed over and the quantity shows on row 9 only; with reference
// 1099 both rows get it. The total counts a record once however many rows it matches, or none.
TEST(LadderAccount, OtherModesMatchByPriceTextAndTheMarkedRowGivesWay) {
  // A five-level book: asks 0.1105..0.1101 over the last 0.1100 (marked), bids 0.1100..0.1096 under it.
  const std::vector<std::string> texts = {"0.2000", "0.1105", "0.1104", "0.1103", "0.1102", "0.1101", "0.1100",
                                          "0.1100", "0.1099", "0.1098", "0.1097", "0.1096", "0.0100"};
  std::vector<bool> marked(texts.size(), false);
  marked[6] = true;  // row 8
  struct Case {
    const char* what;
    std::vector<OverlayRecord> records;
    int64_t reference;
    Cells buy, sell;
    std::vector<int> rows;
    int64_t buyTotal;
  } cases[] = {
      {"at the reference on the bid row only", {{1100, 1, 2}}, 1100, {{9, 2}}, {}, {9}, 2},
      {"another reference: both rows", {{1100, 1, 2}}, 1099, {{8, 2}, {9, 2}}, {}, {8, 9}, 2},
      {"no row: counted all the same", {{1234, 1, 5}, {1103, 2, 1}}, 1100, {}, {{5, 1}}, {5}, 5},
      {"limit rows match too", {{2000, 1, 1}, {100, 1, 1}}, 1100, {{2, 1}, {14, 1}}, {}, {2, 14}, 2},
  };
  for (const Case& c : cases) {
    const OverlayPlan p = PlanOnRows(c.records, c.reference, texts, marked, 30);
    EXPECT_EQ(c.buy, p.cells[0]) << c.what;
    EXPECT_EQ(c.sell, p.cells[1]) << c.what;
    EXPECT_EQ(c.rows, p.rows) << c.what;
    EXPECT_EQ(c.buyTotal, p.total[0]) << c.what;
  }
  // Rows beyond the grid join the set but get no quantity.
  const OverlayPlan p = PlanOnRows({{100, 1, 1}}, 1100, texts, marked, 10);
  // The text 0.0100 is on row 14, outside a grid of 10. Unlike the other two plans, this one still
  // reports the row, so a caller must check it against the grid before using it.
  EXPECT_TRUE(p.cells[0].empty());
  EXPECT_EQ(std::vector<int>{14}, p.rows);

  // Texts are compared as numbers in units of 0.0001, so three and four decimals of one price
  // match. A text that is no price gives -1.
  EXPECT_EQ(1100, PriceOfText("0.1100"));
  EXPECT_EQ(1100, PriceOfText("0.110"));
  EXPECT_EQ(-1, PriceOfText(""));
  EXPECT_EQ(-1, PriceOfText("涨停"));
  EXPECT_EQ(-1, PriceOfText(nullptr));
}

TEST(LadderAccount, TotalsHeadsAveragePricesLabelsAndTips) {
  // Deals of 2 at 0.1000 and 3 at 0.2000 on the buy side; a skipped record counts nowhere.
  const OverlayPlan p = PlanOnLadder({{1000, 1, 2}, {2000, 1, 3}, {9999, 1, 4}}, 3000, true, 2100);
  EXPECT_EQ("买成(5)", DealHeadText(true, p.total[0]));
  // The amount is 2 * 1000 + 3 * 2000 = 8000; divided by 5 that is 1600, shown with five decimals
  // as 0.16000.
  EXPECT_EQ("0.16000", AveragePriceText(p.amount[0], p.total[0]));
  EXPECT_EQ("卖成(0)", DealHeadText(false, p.total[1]));
  // No quantity means no division: the text is zero.
  EXPECT_EQ("0.00000", AveragePriceText(p.amount[1], p.total[1]));
  EXPECT_EQ("0.00000", AveragePriceText(0, 5));
  EXPECT_EQ("卖成(-1)", DealHeadText(false, 0xffffffffLL)) << "the head shows 32 bits";
  EXPECT_EQ("0", QuantityText(0));
  EXPECT_EQ("123456789012", QuantityText(123456789012LL));

  // Kind '0' is a long, '1' a short and '2' a covered position. The third row has no number and
  // the last no code, yet both count for C1: a match on either one is enough. The C2 row matches
  // neither and is skipped.
  struct Row {
    const char* number;
    const char* code;
    char kind;
    int64_t held, avail;
  } fixture[] = {{"10000001", "C1", '0', 5, 3}, {"10000001", "C1", '1', 4, 2}, {"", "C1", '2', 6, 6},
                 {"10000002", "C2", '0', 9, 9}, {"10000001", "", '0', 7, 1}};
  // The zero fill also ends the two texts, which are copied in without their terminators.
  std::vector<char> rows(sizeof fixture / sizeof fixture[0] * 359, 0);
  for (size_t i = 0; i < sizeof fixture / sizeof fixture[0]; ++i) {
    char* r = rows.data() + i * 359;
    std::memcpy(r + 60, fixture[i].number, std::strlen(fixture[i].number));
    std::memcpy(r + 76, fixture[i].code, std::strlen(fixture[i].code));
    r[230] = fixture[i].kind;
    // The quantities lie at odd offsets in the 359-byte row, so they are copied as bytes and not
    // written through an int64_t pointer.
    std::memcpy(r + 247, &fixture[i].avail, 8);
    std::memcpy(r + 255, &fixture[i].held, 8);
  }
  const LabelQuantities q = LabelQuantitiesOf(rows.data(), 5, "C1", "10000001");
  EXPECT_EQ(7, q.longHeld) << "the later long row replaces the first";
  EXPECT_EQ(1, q.longAvail);
  EXPECT_EQ(4, q.shortHeld);
  EXPECT_EQ(2, q.shortAvail);
  EXPECT_EQ(6, q.coveredHeld);
  // The buy label is what can be opened, the short quantity available to buy back, and the long
  // quantity held.
  EXPECT_EQ("12/2/7", BuyLabelText(12, q));
  // The sell label mirrors it, and its last figure adds covered to short positions: 4 + 6 = 10.
  EXPECT_EQ("8/1/10", SellLabelText(8, q));
  EXPECT_EQ("可买开:12/可买平:2/持买:7", BuyTipText(12, q));
  EXPECT_EQ("可卖开:8/可卖平:1/持卖:10", SellTipText(8, q));
  const LabelQuantities none = LabelQuantitiesOf(rows.data(), 5, "C9", "10000009");
  EXPECT_EQ("0/0/0", BuyLabelText(0, none));
}

// ---- trading ----------------------------------------------------------------------------------------------------

TEST(LadderTrading, MarketTypesTradeWaysAndClickedPrices) {
  // An empty or null text gives 0, an unknown one -1, so a caller can tell no choice from a wrong
  // one. The comparison is case-sensitive: fok is unknown.
  const struct {
    const char* text;
    int type;
  } types[] = {{"FOK", 6}, {"FAK", 4}, {"GFD", 8}, {"本方最优", 3}, {"对方最优", 2}, {"五档FAK", 5},
               {"", 0},    {nullptr, 0}, {"限价", -1}, {"fok", -1}};
  for (const auto& t : types) EXPECT_EQ(t.type, MarketTypeOfText(t.text)) << (t.text ? t.text : "null");
  EXPECT_STREQ("限价买入", ConfirmTradeWay(1, 1));
  EXPECT_STREQ("限价卖出", ConfirmTradeWay(1, 2));
  EXPECT_STREQ("市卖本方最优价", ConfirmTradeWay(3, 2));
  EXPECT_STREQ("市买五档FAK", ConfirmTradeWay(5, 1));
  EXPECT_STREQ("市卖GFD", ConfirmTradeWay(8, 2));
  // Types without a text return a null pointer, which must be tested before the result is used as
  // a string.
  EXPECT_EQ(nullptr, ConfirmTradeWay(9, 1)) << "limit FOK is refused";
  EXPECT_EQ(nullptr, ConfirmTradeWay(7, 1));

  // Only a positive plain decimal number with at most four decimals is taken, scaled by 10000:
  // 1.2345 becomes 12345. Signs, separators, exponents and a fifth decimal are refused instead of
  // being rounded or cut.
  const struct {
    const char* text;
    bool ok;
    int64_t price;
  } prices[] = {{"1.2345", true, 12345}, {"0.0001", true, 1}, {"0.300", true, 3000}, {"", false, 0},
                {"0.000005", false, 0},  {"-0.5", false, 0},  {"无", false, 0},        {nullptr, false, 0},
                {"0.23456", false, 0},   {"1,000", false, 0}, {"0.0000", false, 0},   {"1e3", false, 0},
                {"12345678901.5", false, 0}};
  for (const auto& p : prices) {
    int64_t v = -1;
    EXPECT_EQ(p.ok, ClickedPrice(p.text, &v)) << (p.text ? p.text : "null");
    if (p.ok) {
      EXPECT_EQ(p.price, v) << p.text;
    }
  }
}

TEST(LadderTrading, SummariesAndSendLinesOfEachPriceType) {
  // The amount is quantity times price times contract unit: 3 * 0.1235 * 10000 = 3705.00.
  EXPECT_EQ("\r\n交易方式:限价买入\r\n合约编码:10000009\r\n合约简称:50ETF购\r\n委托数量:3\r\n委托价格:0.1235元\n委托金额:3705.00元\n"
            "-------------------------------",
            OrderSummaryText(1, "限价买入", "10000009", "50ETF购", 3, 1235, 10000, true, false));
  // The last flag adds the question about cancelling orders of the same kind. It also changes the
  // line ends after price and amount from \n to \r\n, so both forms are compared whole.
  EXPECT_EQ("\r\n交易方式:限价卖出\r\n合约编码:10000009\r\n合约简称:X\r\n委托数量:2\r\n委托价格:1.235元\r\n委托金额:2470.00元\r\n"
            "---------将同品种,同类型的委托撤单?\n",
            OrderSummaryText(1, "限价卖出", "10000009", "X", 2, 12350, 1000, false, true));
  // A market order has no price and no amount line; an empty line stands in their place.
  EXPECT_EQ("\r\n交易方式:市买FAK\r\n合约编码:1\r\n合约简称:X\r\n委托数量:5\r\n\n-------------------------------",
            OrderSummaryText(4, "市买FAK", "1", "X", 5, 0, 10000, true, false));
  EXPECT_EQ("\r\n交易方式:市买FAK\r\n合约编码:1\r\n合约简称:X\r\n委托数量:5\r\n\r\n---------将同品种,同类型的委托撤单?\n",
            OrderSummaryText(4, "市买FAK", "1", "X", 5, 0, 10000, true, true));
  // A split count above 1 adds its line after the quantity. The amount stays that of the whole
  // order: 25 * 0.123 * 1000 = 3075.00.
  EXPECT_EQ("\r\n交易方式:限价买入\r\n合约编码:10000009\r\n合约简称:X\r\n委托数量:25\r\n拆单笔数:3\r\n委托价格:0.123元\n"
            "委托金额:3075.00元\n-------------------------------",
            OrderSummaryText(1, "限价买入", "10000009", "X", 25, 1230, 1000, false, false, 3));
  EXPECT_EQ(OrderSummaryText(4, "市买FAK", "1", "X", 5, 0, 10000, true, false),
            OrderSummaryText(4, "市买FAK", "1", "X", 5, 0, 10000, true, false, 1))
      << "one order is no split";
  EXPECT_EQ("限价下单:  买开 10000009 50ETF购 委托数量:2张  委托价格:0.1234元",
            SendLogText(1, "买开", "10000009", "50ETF购", 2, 1234, true));
  EXPECT_EQ("限价FOK下单:  卖平 1 X 委托数量:1张  委托价格:1.234元", SendLogText(9, "卖平", "1", "X", 1, 12340, false));
  EXPECT_EQ("市价下单:  备开 1 X 委托数量:4张  委托方式:GFD", SendLogText(8, "备开", "1", "X", 4, 0, true));
  EXPECT_EQ("市价下单:  买平 1 X 委托数量:4张  委托方式:FOK", SendLogText(6, "买平", "1", "X", 4, 0, true));
  // These market types have no send line and return an empty text.
  for (int type : {2, 3, 5}) EXPECT_EQ("", SendLogText(type, "买开", "1", "X", 1, 0, true)) << type;
}

TEST(LadderTrading, CancelChoicesQuestionsAndQuantityLimits) {
  // An order is side, open ('0') or close ('1'), price and quantity; the chosen lists hold indexes
  // into this vector.
  const std::vector<RevokeOrder> orders = {{1, '0', 1000, 3}, {1, '1', 1000, 2}, {1, '0', 1100, 1},
                                           {2, '0', 1000, 4}, {2, '1', 1200, 5}, {3, '0', 1000, 9}};
  // Kinds 0 and 2 take one side at the given price, 1 and 3 the whole side, 4 every order, even
  // the one of side 3. Kinds 5 to 8 combine side with open or close, and 9 takes the closing
  // orders of both sides: 2 + 5 = 7. From 1 on, except for 2, the price is not looked at.
  const struct {
    int kind;
    std::vector<int> chosen;
    int64_t quantity;
  } kinds[] = {{0, {0, 1}, 5},    {1, {0, 1, 2}, 6}, {2, {3}, 4},    {3, {3, 4}, 9},       {4, {0, 1, 2, 3, 4, 5}, 24},
               {5, {0, 2}, 4},    {6, {3}, 4},       {7, {1}, 2},    {8, {4}, 5},          {9, {1, 4}, 7}};
  for (const auto& k : kinds) {
    std::vector<int> chosen;
    int64_t q = -1;
    EXPECT_TRUE(ChooseRevoke(orders, k.kind, 1000, &chosen, &q)) << k.kind;
    EXPECT_EQ(k.chosen, chosen) << k.kind;
    EXPECT_EQ(k.quantity, q) << k.kind;
  }
  std::vector<int> chosen;
  // An unknown kind returns false with an empty list, and the quantity pointer may be null here.
  EXPECT_FALSE(ChooseRevoke(orders, 10, 1000, &chosen, nullptr));
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ("交易代码:C1\n委托价格:0.1000\n撤单数量:5\n交易方向:买入\n-----------------确定进行撤单?",
            RevokeQuestion(0, "C1", 1000, 5, true));
  EXPECT_EQ("交易代码:C1\n委托价格:1.000\n撤单数量:4\n交易方向:卖出\n-----------------确定进行撤单?",
            RevokeQuestion(2, "C1", 10000, 4, false));
  // Only kinds 0 and 2 name a price, so the 0 passed here does not appear.
  EXPECT_EQ("交易代码:C1\n撤单数量:9\n交易方向:卖出\n-----------------确定进行全部撤单?", RevokeQuestion(3, "C1", 0, 9, true));
  EXPECT_EQ("交易代码:C1\n撤单数量:24\n-----------------确定进行全部撤单?", RevokeQuestion(4, "C1", 0, 24, true));
  EXPECT_EQ("交易代码:100\n撤单数量:7\n交易方向:平仓\n-----------------确定进行全部撤单?", RevokeQuestion(9, "100", 0, 7, true));
  EXPECT_EQ("", RevokeQuestion(11, "C1", 0, 1, true));

  // Both limits are inclusive: 10 passes and 11 does not. An empty text means the quantity is
  // allowed.
  const struct {
    int kind;
    int64_t q;
    const char* text;
  } limits[] = {{0, 1, ""},   {0, 10, ""},  {0, 11, "委托数量[11]大于单笔限价委托数量上限[10]"},
                {0, 0, "委托数量[0]小于单笔限价委托数量下限[1]"},
                {1, 5, ""},   {1, 6, "委托数量[6]大于单笔市价委托数量上限[5]"}, {1, 2, "委托数量[2]小于单笔市价委托数量下限[3]"}};
  for (const auto& l : limits)
    EXPECT_EQ(l.text, QuantityLimitText(l.kind, l.q, l.kind == 0 ? 1 : 3, l.kind == 0 ? 10 : 5)) << l.kind << " " << l.q;
}

TEST(LadderTrading, KeysLevelsConditionTextsAndTheLatestOrder) {
  // Two codes are folded onto others before the lookup, so a binding stored as 107 also answers to
  // 187; other codes such as 112 pass unchanged.
  EXPECT_EQ(107, NormaliseKey(187));
  EXPECT_EQ(109, NormaliseKey(189));
  EXPECT_EQ(112, NormaliseKey(112));
  // The place in the table is the action and the value its key. 0 and -1 stand for actions without
  // a key and must not match even when the same value comes in.
  const int keys[kKeyActions] = {112, 114, 112, 115, 0, -1, 90, 67, 80};  // buy and market buy share F1
  EXPECT_EQ(kKeyBuy, ShortcutAction(112, keys)) << "buy is tested before market buy";
  EXPECT_EQ(kKeySell, ShortcutAction(114, keys));
  EXPECT_EQ(kKeyMarketSell, ShortcutAction(115, keys));
  EXPECT_EQ(kKeyCancelAll, ShortcutAction(67, keys));
  EXPECT_EQ(kKeyCloseAll, ShortcutAction(80, keys));
  EXPECT_EQ(kKeyCancelLatest, ShortcutAction(90, keys));
  EXPECT_EQ(-1, ShortcutAction(0, keys)) << "no key matches an unset action";
  EXPECT_EQ(-1, ShortcutAction(-1, keys));
  EXPECT_EQ(-1, ShortcutAction(65, keys));

  const uint32_t bids[5] = {990, 980, 970, 960, 0}, asks[5] = {1010, 1020, 1030, 1040, 1050};
  // Levels run from the top of the book down: the upper limit, asks five to one, the last price,
  // bids one to five, the lower limit. An empty bid level returns its 0, which differs from the -1
  // for a level outside 0 to 12.
  const int64_t want[13] = {3000, 1050, 1040, 1030, 1020, 1010, 1000, 990, 980, 970, 960, 0, 10};
  for (int level = 0; level <= 12; ++level)
    EXPECT_EQ(want[level], LevelPrice(level, 1000, bids, asks, 3000, 10)) << level;
  EXPECT_EQ(-1, LevelPrice(13, 1000, bids, asks, 3000, 10));
  EXPECT_EQ(-1, LevelPrice(-1, 1000, bids, asks, 3000, 10));
  // The stored choice 0 or 1 becomes the type code that MarketTypeOfText gives for FAK or FOK.
  EXPECT_EQ(4, ShortcutMarketType(0));
  EXPECT_EQ(6, ShortcutMarketType(1));
  EXPECT_EQ(-1, ShortcutMarketType(2));

  // For a limit order the third argument is ignored, so 7 does no harm. Combinations without a
  // text give an empty string here, not the null pointer of ConfirmTradeWay.
  EXPECT_EQ("限价买入", ConditionTradeWay(1, 1, 7));
  EXPECT_EQ("市买FOK", ConditionTradeWay(1, 0, 1));
  EXPECT_EQ("市卖FAK", ConditionTradeWay(2, 0, 0));
  EXPECT_EQ("", ConditionTradeWay(2, 0, 2));
  EXPECT_EQ("", ConditionTradeWay(2, 3, 0));
  EXPECT_EQ("\r\n交易方式:限价买入\r\n合约编码:1\r\n合约简称:X\r\n委托数量:2\r\n触发价格:0.1234元\n------------------------------",
            ConditionSummaryText("限价买入", "1", "X", 2, 1234, true));
  EXPECT_EQ("\r\n交易方式:市卖FAK\r\n合约编码:1\r\n合约简称:X\r\n委托数量:2\r\n触发价格:1.234元\n-------------------------------",
            ConditionSummaryText("市卖FAK", "1", "X", 2, 12340, false));

  // Date is compared first, then time, then order number: the row of the 13th loses in spite of
  // its later time and larger number. Identical keys are all returned, so the result may hold
  // several indexes.
  const std::vector<LatestOrderKey> orders = {{20261214, 93000, "000009"}, {20261214, 101500, "000011"},
                                              {20261214, 101500, "000012"}, {20261213, 235959, "000099"},
                                              {20261214, 101500, "000012"}};
  EXPECT_EQ((std::vector<int>{2, 4}), LatestOrders(orders)) << "the latest time, the largest number, every row of it";
  EXPECT_TRUE(LatestOrders({}).empty());
}

}  // namespace
