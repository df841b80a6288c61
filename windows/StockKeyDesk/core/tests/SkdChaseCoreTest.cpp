// The chase rules as tables: the re-order price of every choice with empty levels, bounds and the latest-price
// fallbacks; the re-order search (a cancel or refusal fill wins, then status '5'/'6', '8' leaves without a
// re-order, other statuses wait), indexed and by scans alike, with the two timed side by side; the own-orders
// filter; the snapshot request's code records; the cancel and re-order rows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrSkdChaseCore.h"

using namespace krskd;

namespace {
// Checks the chase rules on hand-made snapshots and order, fill and holder rows. The builders zero
// each struct first, so a field a test does not set is 0. Both re-order searches remove finished
// numbers from the chase list they are given, so each search needs a fresh list, and what is left
// in it is checked along with the work returned. The last test covers the filter for own rows, the
// snapshot codes and the layout of the two request rows.
CKRDCM_struStockMarketData Snap() {
  CKRDCM_struStockMarketData s;
  std::memset(&s, 0, sizeof s);
  s.nPreClose = 100000;
  s.nLastPrice = 101000;
  s.nUpperLimit = 110000;
  s.nLowerLimit = 90000;
  for (int i = 0; i < 5; ++i) {
    s.arrnAskPrice[i] = 101100 + 100 * i;
    s.arrnBidPrice[i] = 100900 - 100 * i;
  }
  return s;
}
// Market 2, kind 1 and mode 1 differ from the values in Fill, so a result shows which sort of row
// it was taken from.
CKRStockAnsFun0303 Order(const char* number, char status, int64_t cancelled, const char* code = "600000") {
  CKRStockAnsFun0303 o;
  std::memset(&o, 0, sizeof o);
  std::strcpy(o.szOrderNo, number);
  std::strcpy(o.szSecCode, code);
  o.cOrderStatus = status;
  o.nMarket = 2;
  o.nKind = 1;
  o.nInteger = 1;
  o.llCancelledQty = cancelled;
  return o;
}
CKRStockAnsFun0306 Fill(const char* number, char status, int64_t cancelled) {
  CKRStockAnsFun0306 f;
  std::memset(&f, 0, sizeof f);
  std::strcpy(f.szOrderNo, number);
  std::strcpy(f.szSecCode, "000001");
  f.cFillStatus = status;
  f.nMarket = 1;
  f.nKind = 2;
  f.nInteger = 5;
  f.llCancelledQty = cancelled;
  return f;
}
}  // namespace

TEST(SkdChase, PriceOfEveryChoice) {
  const CKRDCM_struStockMarketData s = Snap();
  // Choices 0 to 4 are the asks and 10 to 14 the bids: choice 4 is 101100 + 400 = 101500. Choices
  // 5 and 15 ask for a sixth level, which the snapshot leaves at 0, and fall back to the fifth.
  // Choices 1000 to 1002 are upper limit, lower limit and latest; unknown choices give 0.
  const struct {
    int choice;
    uint32_t want;
  } cases[] = {{0, 101100}, {4, 101500}, {10, 100900}, {14, 100500}, {1000, 110000}, {1001, 90000}, {1002, 101000},
               {5, 101500}, {15, 100500}, {20, 0},      {999, 0},      {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.want, ChasePrice(c.choice, s)) << c.choice;
  CKRDCM_struStockMarketData e = s;
  // Indexes count from 0, so this empties the second and third levels, and choice 2 has to walk
  // back to the first.
  e.arrnAskPrice[2] = e.arrnAskPrice[1] = 0;
  EXPECT_EQ(101100u, ChasePrice(2, e)) << "卖3 with levels 3 and 2 empty: level 1";
  for (int i = 0; i < 10; ++i) e.arrnAskPrice[i] = 0;
  EXPECT_EQ(101000u, ChasePrice(2, e)) << "all sell levels empty: the latest";
  e.nLastPrice = 0;
  EXPECT_EQ(100000u, ChasePrice(2, e)) << "no latest: the previous close";
  // A limit of 0 is no limit data: it bounds nothing (it used to clamp every price to 0, and the pane then
  // re-ordered at the previous close).
  e.nUpperLimit = 0;
  EXPECT_EQ(100000u, ChasePrice(1000, e)) << "limit-up without data: the latest, here the previous close";
  // A fresh copy that still has its latest price, so the missing upper limit is the one difference
  // from the table's snapshot.
  CKRDCM_struStockMarketData z = s;
  z.nUpperLimit = 0;
  for (const auto& c : cases)
    if (c.choice != 1000) EXPECT_EQ(c.want, ChasePrice(c.choice, z)) << "no limit-up, choice " << c.choice;
  EXPECT_EQ(101000u, ChasePrice(1000, z)) << "limit-up without data: the latest";
  // Above the old upper limit of 110000; with that limit at 0 the price must pass unchanged, while
  // the copy b below keeps its limits and is clamped.
  z.arrnAskPrice[0] = 120000;
  EXPECT_EQ(120000u, ChasePrice(0, z)) << "no limit-up holds the price";
  z.nLowerLimit = 0;
  z.arrnBidPrice[0] = 80000;
  EXPECT_EQ(80000u, ChasePrice(10, z)) << "no limit-down holds the price";
  EXPECT_EQ(101000u, ChasePrice(1001, z)) << "limit-down without data: the latest";
  CKRDCM_struStockMarketData b = s;
  b.arrnBidPrice[0] = 80000;
  EXPECT_EQ(90000u, ChasePrice(10, b)) << "kept at the limit-down price";
  b.arrnAskPrice[0] = 120000;
  EXPECT_EQ(110000u, ChasePrice(0, b)) << "kept at the limit-up price";
}

TEST(SkdChase, ReorderSearchBothWays) {
  // A has a cancel fill followed by a plain one, so the search must not stop at the later '0'. B
  // has just a plain fill, which leaves the decision to its order row.
  const std::vector<CKRStockAnsFun0306> fills = {Fill("A", '1', 300), Fill("B", '0', 0), Fill("C", '2', 500),
                                                 Fill("A", '0', 0)};
  // The row for A with 999 is a decoy: its fill's 300 must win. F has a waiting status, and G has
  // no row at all.
  const std::vector<CKRStockAnsFun0303> orders = {Order("B", '6', 700), Order("D", '5', 200), Order("D", '2', 0),
                                                  Order("E", '8', 0),   Order("F", '2', 0),   Order("A", '6', 999)};
  // The list is built again for each search, because the search takes numbers out of it.
  for (bool indexed : {true, false}) {
    std::vector<std::string> chase;
    for (const char* n : {"F", "E", "D", "C", "B", "A", "G"}) AddToChase(&chase, n);
    // A second add of the same number must leave one entry; the numbers went in mostly backwards
    // and are expected sorted.
    AddToChase(&chase, "A");
    ASSERT_EQ((std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G"}), chase);
    const std::vector<ReorderWork> w =
        indexed ? FindReorders(&chase, fills.data(), (int)fills.size(), orders.data(), (int)orders.size())
                : FindReordersByScan(&chase, fills.data(), (int)fills.size(), orders.data(), (int)orders.size());
    ASSERT_EQ(4u, w.size()) << indexed;
    EXPECT_EQ("A", w[0].number);
    EXPECT_EQ(300, w[0].quantity) << "a cancel fill wins over the order row";
    // Kind 2 and mode 5 come from Fill; the order row for A would have given 1 for both.
    EXPECT_EQ(2, w[0].kind);
    EXPECT_EQ(5, w[0].priceMode);
    EXPECT_EQ("000001", w[0].code);
    // Work found through fills is expected ahead of work found through orders, so C comes before B
    // although the chase list is sorted.
    EXPECT_EQ("C", w[1].number);
    EXPECT_EQ(500, w[1].quantity);
    EXPECT_EQ("B", w[2].number);
    EXPECT_EQ(700, w[2].quantity);
    EXPECT_EQ("D", w[3].number) << "the later '2' row is passed over for the earlier '5'";
    EXPECT_EQ(200, w[3].quantity);
    EXPECT_EQ((std::vector<std::string>{"F", "G"}), chase) << "E filled leaves without a re-order; F and G wait";
  }
  // Null rows with a count of 0 are allowed, and the number goes on waiting.
  std::vector<std::string> chase = {"A"};
  EXPECT_TRUE(FindReorders(&chase, nullptr, 0, nullptr, 0).empty());
  EXPECT_EQ(1u, chase.size());
}

TEST(SkdChase, SearchIndexedAgainstScans) {
  std::vector<CKRStockAnsFun0306> fills;
  std::vector<CKRStockAnsFun0303> orders;
  std::vector<std::string> chase;
  char n[24];
  for (int i = 0; i < 5000; ++i) {
    std::snprintf(n, sizeof n, "%07d", i);
    // Multiples of 7 are cancelled, other multiples of 11 are filled, and the rest wait. Number 77
    // divides by both and counts as cancelled.
    orders.push_back(Order(n, i % 7 == 0 ? '6' : i % 11 == 0 ? '8' : '2', i));
    fills.push_back(Fill(n, i % 13 == 0 ? '1' : '0', i));
  }
  for (int i = 0; i < 200; ++i) {
    // The largest number is 199 * 24 + 3 = 4779, below 5000, so each one has an order and a fill.
    // Zero padding makes text order match number order.
    std::snprintf(n, sizeof n, "%07d", i * 24 + 3);
    AddToChase(&chase, n);
  }
  std::vector<std::string> a = chase, b = chase;
  auto t0 = std::chrono::steady_clock::now();
  const std::vector<ReorderWork> fast = FindReorders(&a, fills.data(), 5000, orders.data(), 5000);
  auto t1 = std::chrono::steady_clock::now();
  const std::vector<ReorderWork> slow = FindReordersByScan(&b, fills.data(), 5000, orders.data(), 5000);
  auto t2 = std::chrono::steady_clock::now();
  // Must stop the test on a mismatch, since the loop indexes both results by the size of one.
  ASSERT_EQ(slow.size(), fast.size());
  for (size_t i = 0; i < fast.size(); ++i) {
    EXPECT_EQ(slow[i].number, fast[i].number);
    EXPECT_EQ(slow[i].quantity, fast[i].quantity);
  }
  // The numbers still waiting must match too, not just the work found.
  EXPECT_EQ(b, a);
  const double msFast = std::chrono::duration<double, std::milli>(t1 - t0).count();
  const double msSlow = std::chrono::duration<double, std::milli>(t2 - t1).count();
  // The times are printed and not compared, so a slow or busy machine cannot fail the test.
  std::printf("re-order search, 5000 orders, 5000 fills, 200 waiting: indexed %.3f ms, backward scans %.3f ms\n", msFast,
              msSlow);
}

TEST(SkdChase, OwnRowsCodesAndRows) {
  const std::vector<CKRStockAnsFun0303> rows = {Order("1", '2', 0, "600000"), Order("2", '2', 0, "000001"),
                                                Order("3", '2', 0, "600000")};
  CKRStockAnsFun0200 local[2];
  std::memset(local, 0, sizeof local);
  // The local numbers are given in reverse, so the checks below show that the result follows the
  // rows and not this list.
  std::strcpy(local[0].szOrderNo, "3");
  std::strcpy(local[1].szOrderNo, "1");
  const std::vector<const char*> own = OwnRows(reinterpret_cast<const char*>(rows.data()), 3, (int)sizeof(CKRStockAnsFun0303),
                                               180, LocalNumbers(local, 2));
  ASSERT_EQ(2u, own.size());
  // Compares addresses: the result points into the caller's rows, which must therefore outlive it.
  EXPECT_EQ(reinterpret_cast<const char*>(&rows[0]), own[0]) << "kept in the rows' order";
  EXPECT_EQ(reinterpret_cast<const char*>(&rows[2]), own[1]);
  EXPECT_TRUE(OwnRows(reinterpret_cast<const char*>(rows.data()), 3, (int)sizeof(CKRStockAnsFun0303), 180,
                      LocalNumbers(nullptr, 0)).empty())
      << "no local rows: none";

  std::vector<CKRStockAnsFun0303> named = rows;
  std::strcpy(named[0].szSecName, "浦发");
  std::strcpy(named[2].szSecName, "浦发银行");
  // Both rows of 600000 become one entry that takes its name and market from the later row; the -1
  // replaces the 2 of the first row and comes out as 0.
  named[2].nMarket = -1;
  const std::vector<CKRDCM_struStockMarketCode> codes = SnapshotCodes(named.data(), 3);
  ASSERT_EQ(2u, codes.size());
  EXPECT_STREQ("600000", codes[0].szCode);
  EXPECT_STREQ("浦发银行", codes[0].szName) << "the last row's name";
  EXPECT_EQ(0, codes[0].nMarket) << "market -1 gives 0";
  EXPECT_STREQ("000001", codes[1].szCode);
  EXPECT_EQ(2, codes[1].nMarket);

  char login[220], holder[119];
  // A filler that is easy to recognise: 'L' at Common[40] shows bytes taken from the login, while
  // the parts before it come from the holder.
  std::memset(login, 'L', sizeof login);
  std::memset(holder, 0, sizeof holder);
  std::strcpy(holder, "H1");
  std::strcpy(holder + 8, "H2");
  std::strcpy(holder + 24, "H3");
  // The text at 44 must arrive as the holder account and the text at 84 as the seat, in both the
  // cancel and the re-order row.
  std::strcpy(holder + 44, "A123456789");
  std::strcpy(holder + 84, "SEAT");
  CKRStockAnsFun0303 o = Order("100123", '2', 0);
  std::strcpy(o.szHolderAccount, "A123456789");
  std::strcpy(o.szText2, "D1");
  std::strcpy(o.szText3, "B1");
  o.nDate = 20261214;
  o.nTime = 93000;
  // Quantity, price and filled quantity all differ, so a swap between two fields of the cancel row
  // would show.
  o.llOrderQty = 1000;
  o.llOrderPrice = 101200;
  o.llFilledQty = 300;
  const CKRStockReqFun0201 c = CancelRow(login, holder, o);
  EXPECT_STREQ("H1", c.Common);
  EXPECT_STREQ("H2", c.Common + 8);
  EXPECT_STREQ("H3", c.Common + 24);
  EXPECT_EQ('L', c.Common[40]);
  EXPECT_EQ(2, c.nMarket);
  EXPECT_STREQ("A123456789", c.szHolderAccount);
  EXPECT_STREQ("SEAT", c.szSeat);
  EXPECT_STREQ("600000", c.szSecCode);
  EXPECT_STREQ("100123", c.szOrderNo);
  EXPECT_STREQ("D1", c.szDeclareNo);
  EXPECT_STREQ("B1", c.szBatchNo);
  EXPECT_EQ(20261214, c.nOrderDate);
  EXPECT_EQ(1000, c.llQuantity);
  EXPECT_EQ(300, c.llFilledQuantity);
  EXPECT_EQ(101200, c.llPrice);

  ReorderWork w;
  w.code = "000001";
  w.market = 1;
  w.kind = 2;
  w.quantity = 700;
  // The reference has control bytes but no zero byte, so it must be copied by length or up to its
  // end, not stopped at an unprintable character.
  const CKRStockReqFun0200 r = ReorderRow(login, holder, w, "ABCD\x7a\x0c\x0e\x0a\x1f\x01\x2a", 7, 0);
  EXPECT_STREQ("H1", r.Common);
  EXPECT_EQ(1, r.nMarket);
  EXPECT_STREQ("A123456789", r.szHolderAccount);
  EXPECT_STREQ("SEAT", r.szSeat);
  EXPECT_STREQ("000001", r.szSecCode);
  // The bounded length keeps the check inside the field even if no zero follows the text.
  EXPECT_EQ(11u, strnlen(r.szBatchNo, sizeof r.szBatchNo)) << "all eleven reference bytes";
  EXPECT_EQ(2, r.nTradeType);
  // The price kind comes from the argument 7; the work's own price mode is not set in this test.
  EXPECT_EQ(7, r.nPriceType) << "the strip's price kind";
  EXPECT_EQ(700, r.llQuantity);
  EXPECT_EQ(0, r.llPrice);
}
